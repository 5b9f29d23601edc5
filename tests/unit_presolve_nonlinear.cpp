// Presolve of models whose nonlinear rows and objective the host evaluates through
// callbacks: the linear part is reduced around the nonlinear columns, which leave only
// when fixed (bounds met, singleton equality) and are then evaluated at their fixed
// values; the reduced model carries the full pattern renumbered, and its forwarded
// callbacks give the full model's values at the expanded point.  A nonlinear row
// (objective) whose nonlinear columns have all left the model becomes linear (a
// constant) through one evaluation of the host's function.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "unit_presolve_support.h"
#include "model/model.h"
#include "model/solution.h"
#include "presolve/presolve_ctx.h"
#include "presolve/presolve_lp.h"
#include "presolve/presolve_nl_forward.h"
#include "presolve/presolve_record.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"

namespace {

constexpr double INF = 1e30;

// Host functions of both sample models.  Only x0 and x1 are nonlinear:
//   row 0:      f(x) = x0^2 + x0 x1
//   objective:  g(x) = (x0 - 1)^2 + x1^2 + x0 x1
struct Host {
  KXmodel full = nullptr;
  int calls = 0, hessCalls = 0;
  int failRow = -9;  // the host reports a failure for this row (-1 objective)
  // Whole values: the row's and the objective's linear terms included (2 x2 + x4 in
  // row 0, x4 in the objective), as the solvers expect of a host.
  bool whole = false;
  std::vector<double> lastX;
  int nCols = 0;
};

double host_value(int row, const double *x) {
  return row < 0 ? (x[0] - 1) * (x[0] - 1) + x[1] * x[1] + x[0] * x[1]
                 : x[0] * x[0] + x[0] * x[1];
}

double host_partial(int row, const double *x, int j) {
  if (row < 0) return j == 0 ? 2 * (x[0] - 1) + x[1] : j == 1 ? 2 * x[1] + x[0] : 0.0;
  return j == 0 ? 2 * x[0] + x[1] : j == 1 ? x[0] : 0.0;
}

int host_fde(KXmodel m, void *data, int base, int row, int mode, double *x, int, int *cols,
             int count, double *value, double *jac, int *errors) {
  Host *h = static_cast<Host *>(data);
  EXPECT_EQ(m, h->full);
  EXPECT_EQ(base, 0);
  ++h->calls;
  h->lastX.assign(x, x + h->nCols);
  if (row == h->failRow) {
    if (errors) ++*errors;
    return 0;
  }
  if (mode != 2 && value)
    *value = host_value(row, x) + (h->whole ? (row < 0 ? x[4] : 2 * x[2] + x[4]) : 0.0);
  if (mode > 1)
    for (int k = 0; k < count; ++k) {
      const int j = cols[k];
      jac[j] = host_partial(row, x, j);
      if (h->whole && (j == 4 || (j == 2 && row >= 0))) jac[j] += j == 2 ? 2.0 : 1.0;
    }
  return 0;
}

// Hessian of the row (objective) times dir, at the listed columns.
int host_hess(KXmodel m, void *data, int row, double *, double *dir, double *, double *, int,
              int count, int *cols, double *out) {
  Host *h = static_cast<Host *>(data);
  EXPECT_EQ(m, h->full);
  ++h->hessCalls;
  for (int k = 0; k < count; ++k) {
    const int j = cols[k];
    double v = 0.0;
    if (row < 0) v = j == 0 ? 2 * dir[0] + dir[1] : j == 1 ? dir[0] + 2 * dir[1] : 0.0;
    else v = j == 0 ? 2 * dir[0] + dir[1] : j == 1 ? dir[0] : 0.0;
    out[k] = v;
  }
  return 0;
}

struct Lp {
  int m = 0, n = 0;
  std::vector<double> c, b, l, u, val;
  std::vector<int> beg, idx;
  std::string types;
};

Lp dense_lp(const std::vector<std::vector<double>> &a, const char *types,
            const std::vector<double> &b, const std::vector<double> &c,
            const std::vector<double> &l, const std::vector<double> &u,
            const std::vector<std::pair<int, int>> &nlPositions) {
  Lp p;
  p.m = static_cast<int>(b.size());
  p.n = static_cast<int>(c.size());
  p.b = b;
  p.c = c;
  p.l = l;
  p.u = u;
  p.types = types;
  p.beg.assign(p.n + 1, 0);
  for (int j = 0; j < p.n; ++j) {
    p.beg[j] = static_cast<int>(p.idx.size());
    for (int i = 0; i < p.m; ++i) {
      bool nl = false;
      for (const auto &q : nlPositions) nl = nl || (q.first == i && q.second == j);
      if (a[i][j] != 0.0 || nl) {
        p.idx.push_back(i);
        p.val.push_back(a[i][j]);
      }
    }
  }
  p.beg[p.n] = static_cast<int>(p.idx.size());
  return p;
}

struct Model {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  Host host;
  Model(const Lp &p, bool hessian) {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    host.full = m;
    host.nCols = p.n;
    EXPECT_EQ(KXloadLPData(m, p.m, p.n, KX_MIN, 0.0, p.c.data(), p.b.data(), p.types.c_str(),
                           p.beg[p.n], p.beg.data(), nullptr, p.val.data(), p.idx.data(),
                           p.l.data(), p.u.data()),
              0);
    // x0 and x1 are nonlinear in row 0 and in the objective.
    std::vector<int> nb(p.n + 1, 0), nl(p.n, 0), nr = {0, 0};
    nl[0] = nl[1] = 1;
    for (int j = 0; j < p.n; ++j) nb[j + 1] = nb[j] + nl[j];
    const int obj[] = {0, 1};
    EXPECT_EQ(KXloadNLPData(m, nb.data(), nl.data(), nullptr, nr.data(), 2, obj, nullptr), 0);
    EXPECT_EQ(KXsetFDECallback(m, host_fde, &host), 0);
    if (hessian) {
      EXPECT_EQ(KXsetHessdccalc(m, host_hess, &host), 0);
    }
  }
  ~Model() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
};

// Columns x0 .. x5:
//   r0 (nonlinear, L): f(x) + 2 x2 + x4            <= 8
//   r1:                2 x5                         = 6      (singleton row: x5 = 3)
//   r2:                x3 + x4 + x5                 = 7      (x3 free column singleton)
//   r3:                x4 + x5                     <= 100    (redundant)
//   r4:                x0 + x1                     >= -50    (redundant)
// objective g(x) + x4; x0, x1 in [-5, 5]; x2 fixed at 1; x3 free; x4, x5 in [0, 10].
Lp linear_part() {
  return dense_lp({{0, 0, 2, 0, 1, 0},
                   {0, 0, 0, 0, 0, 2},
                   {0, 0, 0, 1, 1, 1},
                   {0, 0, 0, 0, 1, 1},
                   {1, 1, 0, 0, 0, 0}},
                  "LEELG", {8, 6, 7, 100, -50}, {0, 0, 0, 0, 1, 0},
                  {-5, -5, 1, -INF, 0, 0}, {5, 5, 1, INF, 10, 10}, {{0, 0}, {0, 1}});
}

struct Presolved {
  Model model;
  KXmodel R = nullptr;
  PresolveRecord *rec = nullptr;
  int status = 0;
  std::vector<int> colMap, rowMap;
  int n = 0, rows = 0;
  explicit Presolved(bool hessian) : Presolved(linear_part(), hessian) {}
  // Presolves p at the full level along the solve path.
  Presolved(const Lp &p, bool hessian) : model(p, hessian) {
    EXPECT_EQ(pre_record_alloc(&rec), 0);
    pre_record_set_path(rec, 1);
    EXPECT_EQ(pre_presolve_lp(model.m, &R, rec, 126, 1000, 0, -1.0, &status, 1, 0, 0), 0);
    if (!R) return;
    EXPECT_EQ(KXgetDimensions(R, &n, &rows, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr),
              0);
    presolvetest::record_maps(rec, n, rows, &colMap, &rowMap);
    // The model keeps the record and the reduced model, as the solve path leaves them.
    model.m->pPresolvedModel = R;
    model.m->pPresolveRecord = rec;
  }
  // With a reduced model the full model owns the record and frees both.
  ~Presolved() {
    if (!R && rec) {
      pre_record_free(rec);
      mem_free(&rec);
    }
  }
  int reduced_col(int full) const {
    for (int t = 0; t < n; ++t)
      if (colMap[t] == full) return t;
    return -1;
  }
  int reduced_row(int full) const {
    for (int t = 0; t < rows; ++t)
      if (rowMap[t] == full) return t;
    return -1;
  }
  // For the linear part: the full point that a reduced point stands for, x2 and x5
  // fixed, x3 from r2.
  std::vector<double> expanded(const std::vector<double> &xr) const {
    std::vector<double> x(6, 0.0);
    for (int t = 0; t < n; ++t)
      if (colMap[t] < 6) x[colMap[t]] = xr[t];
    x[2] = 1.0;
    x[5] = 3.0;
    x[3] = 7.0 - x[4] - x[5];
    return x;
  }
};

}  // namespace

// The linear part is reduced (fixed column, singleton row, free column singleton,
// redundant slack rows); the nonlinear columns and row stay, and the reduced pattern is
// the full one renumbered.
TEST(PresolveNonlinear, LinearPartReducedPatternRenumbered) {
  Presolved p(true);
  ASSERT_EQ(p.status, PRE_STATUS_REDUCED);
  ASSERT_NE(p.R, nullptr);
  const int t0 = p.reduced_col(0), t1 = p.reduced_col(1), t4 = p.reduced_col(4);
  ASSERT_GE(t0, 0);
  ASSERT_GE(t1, 0);
  ASSERT_GE(t4, 0);
  for (int full : {2, 3, 5}) EXPECT_LT(p.reduced_col(full), 0) << full;
  const int r0 = p.reduced_row(0);
  ASSERT_GE(r0, 0);
  for (int full : {1, 2, 3, 4}) EXPECT_LT(p.reduced_row(full), 0) << full;

  // Nonlinear pattern: x0 and x1 in the row that was r0, and in the objective.
  std::vector<int> nb(p.n + 1), nl(p.n), nr(p.n + 4), obj(p.n);
  int nObj = 0;
  ASSERT_EQ(KXgetNLPData(p.R, nb.data(), nl.data(), nullptr, nr.data(), &nObj, obj.data(),
                         nullptr, nullptr),
            0);
  for (int t = 0; t < p.n; ++t) {
    const bool nonlinear = t == t0 || t == t1;
    ASSERT_EQ(nl[t], nonlinear ? 1 : 0) << t;
    if (nonlinear) {
      EXPECT_EQ(nr[nb[t]], r0);
    }
  }
  ASSERT_EQ(nObj, 2);
  EXPECT_EQ(std::vector<int>(obj.begin(), obj.begin() + 2), (std::vector<int>{t0, t1}));

  // The nonlinear row: x4 keeps its linear coefficient, its right-hand side is 0, and its
  // type is the full row's.
  char type = 0;
  double b = -1;
  int cnt = 0;
  std::vector<int> cols(p.n);
  std::vector<double> vals(p.n);
  ASSERT_EQ(KXgetLPConstraintDatai(p.R, r0, &type, &b, &cnt, cols.data(), vals.data()), 0);
  EXPECT_EQ(type, 'L');
  EXPECT_EQ(b, 0.0);
  bool x4Seen = false;
  for (int k = 0; k < cnt; ++k)
    if (cols[k] == t4) {
      x4Seen = true;
      EXPECT_DOUBLE_EQ(vals[k], 1.0);
    }
  EXPECT_TRUE(x4Seen);

  // Forwarding installed, with the full model's user data.
  EXPECT_EQ(p.R->pfFuncEval, reinterpret_cast<KXmdlAnyFn>(pre_fde_forward));
  EXPECT_EQ(p.R->pvFuncEvalData, &p.model.host);
  EXPECT_EQ(p.R->pfHessdc, reinterpret_cast<KXmdlAnyFn>(pre_hess_forward));
  EXPECT_EQ(p.R->pvHessData, &p.model.host);
}

// Values, partials and Hessian-vector products of the reduced model's callbacks are the
// full model's at the expanded point, for the row and the objective.
TEST(PresolveNonlinear, ForwardedCallbacksGiveTheFullValues) {
  Presolved p(true);
  ASSERT_NE(p.R, nullptr);
  const int r0 = p.reduced_row(0), t0 = p.reduced_col(0), t1 = p.reduced_col(1),
            t4 = p.reduced_col(4);
  auto fde = reinterpret_cast<KXfuncEvalFunc_t>(p.R->pfFuncEval);
  auto hess = reinterpret_cast<KXhessdcFunc_t>(p.R->pfHessdc);
  ASSERT_NE(fde, nullptr);
  ASSERT_NE(hess, nullptr);
  const std::vector<std::vector<double>> points = {{0.5, -2.0, 3.0}, {-4.0, 1.25, 0.0}};
  for (const auto &pt : points) {
    std::vector<double> xr(p.n, 0.0);
    xr[t0] = pt[0];
    xr[t1] = pt[1];
    xr[t4] = pt[2];
    const std::vector<double> x = p.expanded(xr);
    std::vector<int> list(p.n);
    for (int t = 0; t < p.n; ++t) list[t] = t;
    for (int row : {r0, -1}) {
      const int fullRow = row < 0 ? -1 : 0;
      double v = 0;
      int errs = 0;
      std::vector<double> jac(p.n, -7.0);
      ASSERT_EQ(fde(p.R, p.R->pvFuncEvalData, 0, row, 3, xr.data(), 1, list.data(), p.n, &v,
                    jac.data(), &errs),
                0);
      EXPECT_EQ(errs, 0);
      // The host saw the expanded point.
      ASSERT_EQ(p.model.host.lastX.size(), 6u);
      for (int j = 0; j < 6; ++j) EXPECT_DOUBLE_EQ(p.model.host.lastX[j], x[j]) << j;
      double expect = host_value(fullRow, x.data());
      // The objective constants of the two models differ; the forwarder hands over the
      // value the reduced model's own constant completes to the full objective.
      if (row < 0) expect = expect - p.R->dObjConst + p.model.m->dObjConst;
      // A row keeps right-hand side 0 in the reduced model: it gets the value less the
      // full row's right-hand side.
      if (row >= 0) expect -= p.model.m->padB[fullRow];
      EXPECT_DOUBLE_EQ(v, expect);
      EXPECT_DOUBLE_EQ(jac[t0], host_partial(fullRow, x.data(), 0));
      EXPECT_DOUBLE_EQ(jac[t1], host_partial(fullRow, x.data(), 1));
      EXPECT_DOUBLE_EQ(jac[t4], host_partial(fullRow, x.data(), 4));

      // Hessian along a direction over the reduced columns.
      std::vector<double> dir(p.n, 0.0), out(p.n, -7.0);
      dir[t0] = 1.5;
      dir[t1] = -0.5;
      dir[t4] = 2.0;
      std::vector<double> fullDir(6, 0.0);
      fullDir[0] = 1.5;
      fullDir[1] = -0.5;
      fullDir[4] = 2.0;
      int hcols[2] = {t0, t1};
      hess(p.R, p.R->pvHessData, row, xr.data(), dir.data(), nullptr, nullptr, 0, 2, hcols,
           out.data());
      int fcols[2] = {0, 1};
      double want[2];
      std::vector<double> xf = x;
      host_hess(p.model.m, &p.model.host, fullRow, xf.data(), fullDir.data(), nullptr, nullptr,
                1, 2, fcols, want);
      EXPECT_DOUBLE_EQ(out[0], want[0]);
      EXPECT_DOUBLE_EQ(out[1], want[1]);
    }
  }
}

// Without a second-derivative callback on the full model the reduced model gets none.
TEST(PresolveNonlinear, NoHessianCallbackNoHessianForwarder) {
  Presolved p(false);
  ASSERT_NE(p.R, nullptr);
  EXPECT_EQ(p.R->pfFuncEval, reinterpret_cast<KXmdlAnyFn>(pre_fde_forward));
  EXPECT_EQ(p.R->pfHessdc, nullptr);
}

// Through the solve path: the reduced model is solved by the local nonlinear solve and
// its point mapped back (the optimum: x0 = 4/3, x1 = -2/3, x4 = 0, objective -1/3); the
// model keeps its record and reduced model, reuses them on the next solve, and releases
// everything when deleted.
TEST(PresolveNonlinear, SolvePathKeepsTheReducedModel) {
  Model mdl(linear_part(), true);
  mdl.host.whole = true;
  auto expect_optimum = [&] {
    ASSERT_NE(mdl.m->pSolution, nullptr);
    const LpNlpSolution *s = mdl.m->pSolution;
    EXPECT_TRUE(s->nModelStatus == KX_STATUS_LOCAL_OPTIMAL || s->nModelStatus == KX_STATUS_OPTIMAL);
    EXPECT_NEAR(s->dPobj, -1.0 / 3.0, 1e-6);
    EXPECT_NEAR(s->padX[0], 4.0 / 3.0, 1e-5);
    EXPECT_NEAR(s->padX[1], -2.0 / 3.0, 1e-5);
    EXPECT_NEAR(s->padX[4], 0.0, 1e-6);
    EXPECT_NEAR(s->padX[5], 3.0, 1e-6);
  };
  int status = 0;
  ASSERT_EQ(KXoptimize(mdl.m, KX_METHOD_NLP, &status), 0);
  expect_optimum();
  ASSERT_NE(mdl.m->pPresolvedModel, nullptr);
  ASSERT_NE(mdl.m->pPresolveRecord, nullptr);
  EXPECT_EQ(mdl.m->pPresolveRecord->presolveStatus, PRE_STATUS_REDUCED);
  EXPECT_EQ(mdl.m->pPresolveRecord->nlRowCount, nullptr);
  const KXmodel R = mdl.m->pPresolvedModel;
  // The host's functions were asked through the full model only (host_fde checks it).
  EXPECT_GT(mdl.host.calls, 0);
  ASSERT_EQ(KXoptimize(mdl.m, KX_METHOD_NLP, &status), 0);
  EXPECT_EQ(mdl.m->pPresolvedModel, R);
  expect_optimum();
  // An edit of the data drops the reduced model and the record.
  const int col = 4;
  const double u = 9.0;
  ASSERT_EQ(KXmodifyUpperBounds(mdl.m, 1, &col, &u), 0);
  EXPECT_EQ(mdl.m->pPresolvedModel, nullptr);
  EXPECT_EQ(mdl.m->pPresolveRecord, nullptr);
  ASSERT_EQ(KXoptimize(mdl.m, KX_METHOD_NLP, &status), 0);
  EXPECT_NE(mdl.m->pPresolvedModel, nullptr);
  expect_optimum();
}

namespace {

// A working context over a model, set up as the presolve driver does it, for the
// reductions that act once nonlinear columns have left the model.
struct Work {
  Model model;
  BbLpData w;
  PresolveRecord rec;
  LpPresolveCtx ctx{};
  std::vector<int> nlRowCount;
  int nIneq = 0;
  explicit Work(const Lp &p) : model(p, false) {
    KXmodel m = model.m;
    for (char t : p.types) nIneq += t != 'E';
    EXPECT_EQ(pre_working_copy(m, &w, nIneq, 0.0, &ctx.rhs, &ctx.cost), 0);
    EXPECT_EQ(prop_lpdata_mark_nlp(m, &w), 0);
    std::memset(&rec, 0, sizeof rec);
    EXPECT_EQ(pre_record_init(&rec, 64), 1);
    rec.model = m;
    rec.nCols = p.n;
    rec.nRows = p.m;
    nlRowCount.assign(p.m, 0);
    nlRowCount[0] = 2;
    rec.nlRowCount = nlRowCount.data();
    const int cap = p.n + nIneq;
    ctx.lb = w.lower.data();
    ctx.ub = w.upper.data();
    ctx.work = &w;
    ctx.colCount.assign(cap, -1);
    for (int j = 0; j < p.n; ++j) ctx.colCount[j] = static_cast<int>(w.colMatrix[j].size());
    ctx.rowSlack.assign(p.m, 0);
    ctx.slackRow.assign(cap, 0);
    ctx.record = &rec;
    ctx.options = m->pLpOptions;
    ctx.protectNonlinear = 1;
    ctx.level = 126;
    ctx.feasTol = 1e-7;
    ctx.optTol = 1e-7;
    ctx.model = m;
    ctx.timeLimit = -1.0;
    ctx.counts = {p.m, p.n, 0, 0, 0, p.beg[p.n], m};
    pre_compact_matrices(&ctx);
    EXPECT_EQ(prop_activity_compute(&w, ctx.rhs.data(), ctx.colCount), 0);
  }
  ~Work() { pre_record_free(&rec); }
  // Column j fixed at v and taken out, as a pass does it.
  void fix(int j, double v) {
    const double L = ctx.lb[j], U = ctx.ub[j];
    ctx.lb[j] = ctx.ub[j] = v;
    prop_lb_changed(&w, j, L, v);
    prop_ub_changed(&w, j, U, v);
    ASSERT_EQ(pre_fix_col_lp(&ctx, &rec, j, &ctx.counts, -1, -1, L, U, 0, -1), 1);
  }
};

// Columns x0 .. x2:
//   r0 (nonlinear, L): f(x) + 3 x2 <= 12
//   r1:                x0 + x2     >= -20
// objective g(x) + 5 x2; x0, x1 in [-5, 5], x2 in [0, 10].
Lp small_model() {
  return dense_lp({{0, 0, 3}, {1, 0, 1}}, "LG", {12, -20}, {0, 0, 5}, {-5, -5, 0},
                  {5, 5, 10}, {{0, 0}, {0, 1}});
}

}  // namespace

// With x0 and x1 fixed the nonlinear row is linear: it gets a slack, becomes an
// equality, and its right-hand side loses f at the fixed values; the host is called
// once, at the fixed point.  The nonlinear objective is then a constant of the reduced
// model, which has no nonlinear data and no forwarders.
TEST(PresolveNonlinear, FixedNonlinearColumnsTurnRowAndObjectiveLinear) {
  Work k(small_model());
  k.fix(0, 2.0);
  k.fix(1, 3.0);
  int rewritten = 0;
  const int r = pre_core_reductions(&k.ctx, &k.rec, &k.ctx.counts, 1, 0, 0, &rewritten);
  ASSERT_GE(r, 1);
  EXPECT_EQ(k.model.host.calls, 1);
  EXPECT_EQ(k.model.host.lastX, (std::vector<double>{2.0, 3.0, 0.0}));
  EXPECT_EQ(k.nlRowCount[0], 0);
  EXPECT_FALSE(k.w.rowFlags[0] & BB_ROW_NONLINEAR);
  EXPECT_EQ(prop_row_type(&k.w, 0), 'E');
  ASSERT_EQ(k.w.addedCols, 1);
  EXPECT_EQ(k.ctx.rowSlack[0], 3 + 1);
  EXPECT_DOUBLE_EQ(k.ctx.rhs[0], 12.0 - (4.0 + 6.0));

  int result = -9;
  KXmodel R = nullptr;
  ASSERT_EQ(pre_build_reduced_model(&R, k.model.m, &k.rec, &k.ctx, &result), 0);
  ASSERT_EQ(result, 1);
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(k.model.host.calls, 2);
  EXPECT_EQ(k.model.host.lastX, (std::vector<double>{2.0, 3.0, 0.0}));
  EXPECT_EQ(R->nNLPnnz, 0);
  EXPECT_EQ(R->nNLPobj, 0);
  EXPECT_EQ(R->pfFuncEval, nullptr);
  // g(2, 3) = 1 + 9 + 6 joins the objective constant; x2 keeps its cost.
  EXPECT_DOUBLE_EQ(R->dObjConst, 16.0);
  int n = 0, m = 0;
  ASSERT_EQ(KXgetDimensions(R, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  std::vector<int> colMap, rowMap;
  presolvetest::record_maps(&k.rec, n, m, &colMap, &rowMap);
  int t2 = -1;
  for (int t = 0; t < n; ++t)
    if (colMap[t] == 2) t2 = t;
  ASSERT_GE(t2, 0);
  EXPECT_DOUBLE_EQ(R->padC[t2], 5.0);
  // The former nonlinear row is an ordinary equality with its lowered right-hand side.
  int i0 = -1;
  for (int t = 0; t < m; ++t)
    if (rowMap[t] == 0) i0 = t;
  ASSERT_GE(i0, 0);
  EXPECT_EQ(R->pachConTypes[i0], 'E');
  EXPECT_DOUBLE_EQ(R->padB[i0], 2.0);
  KXdeleteModel(&R);
}

// A failing host evaluation: of the row, the core reductions report infeasibility; of
// the objective, the reduced model is abandoned and none is returned.
TEST(PresolveNonlinear, HostFailuresWhileFixing) {
  {
    Work k(small_model());
    k.model.host.failRow = 0;
    k.fix(0, 2.0);
    k.fix(1, 3.0);
    int rewritten = 0;
    EXPECT_EQ(pre_core_reductions(&k.ctx, &k.rec, &k.ctx.counts, 1, 0, 0, &rewritten),
              PRE_R_INFEASIBLE);
  }
  {
    Work k(small_model());
    k.model.host.failRow = -1;
    k.fix(0, 2.0);
    k.fix(1, 3.0);
    int rewritten = 0;
    ASSERT_GE(pre_core_reductions(&k.ctx, &k.rec, &k.ctx.counts, 1, 0, 0, &rewritten), 1);
    int result = -9;
    KXmodel R = nullptr;
    ASSERT_EQ(pre_build_reduced_model(&R, k.model.m, &k.rec, &k.ctx, &result), 0);
    EXPECT_EQ(result, -2);
    EXPECT_EQ(R, nullptr);
  }
}

// A row keeps its nonlinear part while one of its nonlinear columns is live: no host
// call, no change of its right-hand side.
TEST(PresolveNonlinear, RowWithALiveNonlinearColumnStaysNonlinear) {
  Work k(small_model());
  k.fix(0, 2.0);
  int rewritten = 0;
  (void)pre_core_reductions(&k.ctx, &k.rec, &k.ctx.counts, 1, 0, 0, &rewritten);
  EXPECT_EQ(k.model.host.calls, 0);
  EXPECT_EQ(k.nlRowCount[0], 1);
  EXPECT_TRUE(k.w.rowFlags[0] & BB_ROW_NONLINEAR);
  EXPECT_EQ(prop_row_type(&k.w, 0), 'L');
  EXPECT_DOUBLE_EQ(k.ctx.rhs[0], 12.0);
}

// A nonlinear equality holding a free column singleton whose cost pushes it down is
// relaxed to an inequality; the reduced model is built although every row and column
// keeps its place, and it still evaluates through the full model.
//   r0 (nonlinear, E): f(x) + x2 = 1;   r1: x0 + x1 <= 3
// objective g(x) + 2 x2; x0, x1 in [-5, 5], x2 free.
TEST(PresolveNonlinear, RelaxedNonlinearEqualityInAReducedModel) {
  Presolved pr(dense_lp({{0, 0, 1}, {1, 1, 0}}, "EL", {1, 3}, {0, 0, 2}, {-5, -5, -INF},
                         {5, 5, INF}, {{0, 0}, {0, 1}}),
                false);
  ASSERT_EQ(pr.status, PRE_STATUS_REDUCED);
  ASSERT_NE(pr.R, nullptr);
  Model &mdl = pr.model;
  KXmodel R = pr.R;
  const int n = pr.n, m = pr.rows;
  ASSERT_EQ(n, 3);
  ASSERT_EQ(m, 2);
  EXPECT_EQ(R->pachConTypes[0], 'G');
  EXPECT_EQ(R->pachConTypes[1], 'L');
  EXPECT_EQ(R->nNLPnnz, 2);
  EXPECT_EQ(R->nNLPobj, 2);
  double x[3] = {1.5, -0.5, 4.0}, v = 0;
  int errs = 0;
  auto fde = reinterpret_cast<KXfuncEvalFunc_t>(R->pfFuncEval);
  ASSERT_NE(fde, nullptr);
  ASSERT_EQ(fde(R, R->pvFuncEvalData, 0, 0, 1, x, 1, nullptr, 0, &v, nullptr, &errs), 0);
  // The row keeps right-hand side 0 in the reduced model: the value less r0's 1.
  EXPECT_DOUBLE_EQ(v, host_value(0, x) - 1.0);
  EXPECT_EQ(mdl.host.lastX, (std::vector<double>{1.5, -0.5, 4.0}));
}

// A full presolve run in which the nonlinear columns leave the model: x0 by its met
// bounds, x1 by the singleton equality r1.  The nonlinear row then turns linear with
// f(2, 3) = 10 off its right-hand side (x0's entry there only holds the place of the
// nonlinear part and moves nothing), and the objective, whose nonlinear columns are
// all fixed, becomes the constant g(2, 3) = 16 (x0's own cost is part of what the host
// gives).  The reduced model is linear and has no forwarders.
//   r0 (nonlinear, L): f(x) + x0 + 3 x2 + x3 <= 12
//   r1:                2 x1                   = 6
//   r2:                x2 + x3               >= 1
// objective g(x) + 7 x0 + 5 x2 + 4 x3; x0 fixed at 2, x1 in [-5, 5], x2, x3 in [0, 10].
TEST(PresolveNonlinear, PresolveRunFixesNonlinearColumns) {
  Model mdl(dense_lp({{1, 0, 3, 1}, {0, 2, 0, 0}, {0, 0, 1, 1}}, "LEG", {12, 6, 1},
                     {7, 0, 5, 4}, {2, -5, 0, 0}, {2, 5, 10, 10}, {{0, 0}, {0, 1}}),
            false);
  PresolveRecord *rec = nullptr;
  ASSERT_EQ(pre_record_alloc(&rec), 0);
  pre_record_set_path(rec, 1);
  KXmodel R = nullptr;
  int status = 0;
  ASSERT_EQ(pre_presolve_lp(mdl.m, &R, rec, 126, 1000, 0, -1.0, &status, 1, 0, 0), 0);
  // The host was asked for the row and the objective, both at the fixed point.
  EXPECT_EQ(mdl.host.calls, 2);
  ASSERT_EQ(mdl.host.lastX.size(), 4u);
  EXPECT_DOUBLE_EQ(mdl.host.lastX[0], 2.0);
  EXPECT_DOUBLE_EQ(mdl.host.lastX[1], 3.0);
  ASSERT_EQ(status, PRE_STATUS_REDUCED);
  ASSERT_NE(R, nullptr);
  mdl.m->pPresolvedModel = R;
  mdl.m->pPresolveRecord = rec;
  EXPECT_EQ(R->nNLPnnz, 0);
  EXPECT_EQ(R->nNLPobj, 0);
  EXPECT_EQ(R->pfFuncEval, nullptr);
  EXPECT_DOUBLE_EQ(R->dObjConst, 16.0);
  int n = 0, m = 0;
  ASSERT_EQ(KXgetDimensions(R, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  std::vector<int> colMap, rowMap;
  presolvetest::record_maps(rec, n, m, &colMap, &rowMap);
  for (int j : colMap) EXPECT_TRUE(j == 2 || j == 3 || j >= 4) << "column " << j;
  int i0 = -1;
  for (int t = 0; t < m; ++t)
    if (rowMap[t] == 0) i0 = t;
  ASSERT_GE(i0, 0);
  EXPECT_DOUBLE_EQ(R->padB[i0], 2.0);
  // The linear columns keep their costs and their coefficients in the former
  // nonlinear row.
  for (int t = 0; t < n; ++t) {
    if (colMap[t] != 2 && colMap[t] != 3) continue;
    EXPECT_DOUBLE_EQ(R->padC[t], colMap[t] == 2 ? 5.0 : 4.0);
    double a = 0.0;
    for (int q = R->paiAcols[t]; q < R->paiAcols[t + 1]; ++q)
      if (R->paiArows[q] == i0) a = R->padAcoef[q];
    EXPECT_DOUBLE_EQ(a, colMap[t] == 2 ? 3.0 : 1.0);
  }
}

// The fixed-column writer on a nonlinear column: its nonlinear row counts one live
// nonlinear column less and keeps its right-hand side (the entry 1.5 x0 there holds the
// place of the nonlinear part), a linear row takes the column's share, and the
// objective constant does not take its cost.  A linear column fixed afterwards moves
// its shares as usual, in the nonlinear row too.
TEST(PresolveNonlinear, FixedColumnWriterOnANonlinearColumn) {
  Work k(dense_lp({{1.5, 0, 3}, {1, 0, 1}}, "LG", {12, -20}, {7, 0, 5}, {-5, -5, 0},
                  {5, 5, 10}, {{0, 0}, {0, 1}}));
  std::vector<int> scratch(3, 0);
  k.rec.nlScratch = scratch.data();
  k.fix(0, 2.0);
  EXPECT_EQ(k.nlRowCount[0], 1);
  EXPECT_DOUBLE_EQ(k.ctx.rhs[0], 12.0);
  EXPECT_DOUBLE_EQ(k.ctx.rhs[1], -22.0);
  EXPECT_DOUBLE_EQ(k.w.objConstant, 0.0);
  k.fix(2, 1.0);
  EXPECT_EQ(k.nlRowCount[0], 1);
  EXPECT_DOUBLE_EQ(k.ctx.rhs[0], 9.0);
  EXPECT_DOUBLE_EQ(k.ctx.rhs[1], -23.0);
  EXPECT_DOUBLE_EQ(k.w.objConstant, 5.0);
  k.fix(1, -1.0);
  EXPECT_EQ(k.nlRowCount[0], 0);
  EXPECT_DOUBLE_EQ(k.ctx.rhs[0], 9.0);
}

// A nonlinear column fixed by its bounds while the other one stays: the row keeps its
// nonlinear part, the reduced pattern holds x1 alone, and the forwarded callbacks
// evaluate the host at the fixed value of x0.
//   r0 (nonlinear, L): f(x) + 3 x2 <= 12;   r1: x1 + x2 >= -20
// objective g(x) + 7 x0 + 5 x2; x0 fixed at 2, x1 in [-5, 5], x2 in [0, 10].
TEST(PresolveNonlinear, ForwardedEvaluationAtTheFixedValue) {
  Presolved pr(dense_lp({{0, 0, 3}, {0, 1, 1}}, "LG", {12, -20}, {7, 0, 5}, {2, -5, 0},
                         {2, 5, 10}, {{0, 0}, {0, 1}}),
                false);
  ASSERT_EQ(pr.status, PRE_STATUS_REDUCED);
  ASSERT_NE(pr.R, nullptr);
  Model &mdl = pr.model;
  KXmodel R = pr.R;
  EXPECT_EQ(mdl.host.calls, 0);
  const int n = pr.n, m = pr.rows;
  const std::vector<int> &colMap = pr.colMap, &rowMap = pr.rowMap;
  int t1 = -1;
  for (int t = 0; t < n; ++t) {
    EXPECT_NE(colMap[t], 0);
    if (colMap[t] == 1) t1 = t;
  }
  ASSERT_GE(t1, 0);
  EXPECT_EQ(R->nNLPnnz, 1);
  EXPECT_EQ(R->nNLPobj, 1);
  int i0 = -1;
  for (int t = 0; t < m; ++t)
    if (rowMap[t] == 0) i0 = t;
  ASSERT_GE(i0, 0);
  std::vector<double> xr(n, 0.0);
  xr[t1] = 0.5;
  for (int t = 0; t < n; ++t)
    if (colMap[t] == 2) xr[t] = 1.25;
  const double full[3] = {2.0, 0.5, 1.25};
  auto fde = reinterpret_cast<KXfuncEvalFunc_t>(R->pfFuncEval);
  ASSERT_NE(fde, nullptr);
  double v = 0.0;
  int errs = 0;
  ASSERT_EQ(fde(R, R->pvFuncEvalData, 0, i0, 1, xr.data(), 1, nullptr, 0, &v, nullptr, &errs), 0);
  // The value less r0's right-hand side 12, which the reduced row does not keep.
  EXPECT_DOUBLE_EQ(v, host_value(0, full) - 12.0);
  ASSERT_EQ(mdl.host.lastX.size(), 3u);
  EXPECT_DOUBLE_EQ(mdl.host.lastX[0], 2.0);
  EXPECT_DOUBLE_EQ(mdl.host.lastX[1], 0.5);
  ASSERT_EQ(fde(R, R->pvFuncEvalData, 0, -1, 1, xr.data(), 0, nullptr, 0, &v, nullptr, &errs), 0);
  EXPECT_DOUBLE_EQ(v, host_value(-1, full));
}
