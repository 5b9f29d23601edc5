// Presolve of models with quadratic terms: columns of quadratic terms leave the model
// only when fixed (bounds met, singleton equality), the reduced model carries the terms
// in its own numbering, the shares of fixed columns
// move into the linear data, postsolve adds the quadratic gradient to the reduced
// costs, and the reduced model inherits the option blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "unit_presolve_support.h"
#include "env/options/mip_options.h"
#include "model/model.h"
#include "env/options/nlp_options.h"
#include "presolve/presolve_ctx.h"
#include "presolve/presolve_lp.h"
#include "presolve/presolve_unwind.h"
#include "runtime/mem.h"

namespace {

struct Env {
  KXenv env = nullptr;
  Env() {
    int err = 0;
    env = KXcreateEnv(&err);
  }
  ~Env() { KXdeleteEnv(&env); }
};

struct Qp {
  std::vector<double> c, b, l, u, val;
  std::vector<int> beg, idx, qr, q1, q2;
  std::vector<double> qv;
  std::string types;
  KXmodel load(KXenv env, int sense = KX_MIN) const {
    int err = 0;
    KXmodel m = KXcreateModel(env, &err);
    const int n = static_cast<int>(c.size()), rows = static_cast<int>(b.size());
    EXPECT_EQ(KXloadLPData(m, rows, n, sense, 1.5, c.data(), b.data(), types.c_str(), beg[n],
                           beg.data(), nullptr, val.data(), idx.data(), l.data(), u.data()),
              0);
    EXPECT_EQ(KXloadQCData(m, static_cast<int>(qr.size()), qr.data(), q1.data(), q2.data(),
                           qv.data()),
              0);
    return m;
  }
};

// Objective and row activities of a model at x from its public data.
struct Eval {
  double obj;
  std::vector<double> act;
};
Eval evaluate(KXmodel m, const std::vector<double> &x) {
  int n = 0, rows = 0, nnz = 0, nq = 0;
  EXPECT_EQ(KXgetDimensions(m, &n, &rows, nullptr, &nnz, &nq, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
            0);
  std::vector<double> c(n), b(rows), l(n), u(n), a(nnz + 1);
  std::vector<int> beg(n + 1), len(n), idx(nnz + 1);
  std::vector<char> t(rows + 1);
  int sense = 0;
  double k = 0.0;
  EXPECT_EQ(KXgetLPData(m, &sense, &k, c.data(), b.data(), t.data(), beg.data(), len.data(),
                        a.data(), idx.data(), l.data(), u.data()),
            0);
  Eval e{k, std::vector<double>(rows, 0.0)};
  for (int j = 0; j < n; ++j) {
    e.obj += c[j] * x[j];
    for (int q = beg[j]; q < beg[j] + len[j]; ++q) e.act[idx[q]] += a[q] * x[j];
  }
  std::vector<int> qr(nq + 1), q1(nq + 1), q2(nq + 1);
  std::vector<double> qv(nq + 1);
  if (nq > 0) {
    EXPECT_EQ(KXgetQCData(m, qr.data(), q1.data(), q2.data(), qv.data()), 0);
  }
  for (int s = 0; s < nq; ++s) {
    const double v = q1[s] == q2[s] ? 0.5 * qv[s] * x[q1[s]] * x[q1[s]]
                                    : qv[s] * x[q1[s]] * x[q2[s]];
    if (qr[s] < 0) e.obj += v;
    else e.act[qr[s]] += v;
  }
  return e;
}

// min 1.5 + x0 + x1 - x2 + x3 + x0^2/2 + x2 x3 + x0 x4
//   r0: x0 + x1 + x2 >= 1
//   r1: x3 = 2               (singleton equality of a quadratic column)
//   r2: x1 + x2 + 0.5 x4^2 <= 50
//   r3: x0 + x1 + x2 + x3 + x4 <= 1e6   (redundant)
// x0, x2 in [0, 10], x1 fixed at 3 (linear), x3 in [0, 5], x4 fixed at 4 (quadratic).
Qp sample() {
  Qp p;
  p.c = {1, 1, -1, 1, 0};
  p.b = {1, 2, 50, 1e6};
  p.types = "GELL";
  p.l = {0, 3, 0, 0, 4};
  p.u = {10, 3, 10, 5, 4};
  p.beg = {0, 2, 5, 8, 10, 11};
  p.idx = {0, 3, 0, 2, 3, 0, 2, 3, 1, 3, 3};
  p.val = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  p.qr = {-1, -1, -1, 2};
  p.q1 = {0, 2, 0, 4};
  p.q2 = {0, 3, 4, 4};
  p.qv = {1, 1, 1, 1};
  return p;
}

}  // namespace

// The linear fixed column, the redundant row, the fixed quadratic column x4 and the
// quadratic column x3 pinned by a singleton equality go; their products become the
// costs of x0 and x2 and a share of the quadratic row's right-hand side, and the
// reduced model agrees with the full model at every point of the fixings.
TEST(PresolveQuad, QuadraticColumnsStayAndTermsFollowTheNumbering) {
  Env e;
  KXmodel m = sample().load(e.env);
  PresolveRecord *rec = nullptr;
  ASSERT_EQ(pre_record_alloc(&rec), 0);
  KXmodel R = nullptr;
  int status = 0;
  ASSERT_EQ(pre_presolve_lp(m, &R, rec, 126, 1000, 0, -1.0, &status, 1, 0, 0), 0);
  ASSERT_EQ(status, PRE_STATUS_REDUCED);
  ASSERT_NE(R, nullptr);
  int n = 0, rows = 0, nq = 0;
  ASSERT_EQ(KXgetDimensions(R, &n, &rows, nullptr, nullptr, &nq, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  std::vector<int> colMap, rowMap;
  presolvetest::record_maps(rec, n, rows, &colMap, &rowMap);
  // Columns 0, 2, 3, 4 hold quadratic terms; the fixed x1, x3 and x4 go, and of the
  // terms only x0^2 / 2 is left.
  std::vector<bool> kept(5, false);
  for (int j : colMap)
    if (j < 5) kept[j] = true;
  EXPECT_FALSE(kept[1] || kept[3] || kept[4]);
  EXPECT_TRUE(kept[0] && kept[2]);
  EXPECT_EQ(nq, 1);
  // The quadratic row keeps its place in the reduced rows.
  bool quadRowKept = false;
  for (int i : rowMap) quadRowKept |= i == 2;
  EXPECT_TRUE(quadRowKept);

  for (const std::vector<double> &pt :
       {std::vector<double>{0.5, 3, 2, 2, 4}, std::vector<double>{7, 3, 0.25, 2, 4}}) {
    std::vector<double> rx(n, 0.0);
    for (int t = 0; t < n; ++t)
      if (colMap[t] < 5) rx[t] = pt[colMap[t]];
    const Eval full = evaluate(m, pt), red = evaluate(R, rx);
    EXPECT_NEAR(full.obj, red.obj, 1e-12);
    for (int t = 0; t < rows; ++t) {
      // Right-hand sides may have taken the fixed shares: compare the slacks.
      double fb = 0.0, rb = 0.0;
      ASSERT_EQ(KXgetLPConstraintDatai(m, rowMap[t], nullptr, &fb, nullptr, nullptr, nullptr), 0);
      ASSERT_EQ(KXgetLPConstraintDatai(R, t, nullptr, &rb, nullptr, nullptr, nullptr), 0);
      EXPECT_NEAR(fb - full.act[rowMap[t]], rb - red.act[t], 1e-12) << "row " << t;
    }
  }
  KXdeleteModel(&R);
  pre_record_free(rec);
  mem_free(&rec);
  KXdeleteModel(&m);
}

// Shares of fixed columns: both fixed (objective constant, right-hand side), one fixed
// (cost, linear row entry; a share within the zero tolerance is dropped), terms of a
// removed row dropped, live pairs kept.
TEST(PresolveQuad, FixedColumnSharesMoveIntoTheLinearData) {
  Env e;
  Qp p;
  p.c = {0, 0, 0, 0};
  p.b = {0, 0};
  p.types = "LL";
  p.l = {3, 0, -1, 0};
  p.u = {3, 10, -1, 10};
  p.beg = {0, 1, 2, 3, 4};
  p.idx = {0, 0, 1, 0};
  p.val = {1, 1, 1, 1};
  p.qr = {-1, -1, 0, 0, 1, 0, 0};
  p.q1 = {0, 0, 1, 0, 1, 1, 3};
  p.q2 = {0, 1, 2, 2, 1, 1, 0};
  p.qv = {2, 4, 5, 1, 7, 6, 1e-13};
  KXmodel m = p.load(e.env);
  BbLpData w;
  LpPresolveCtx ctx{};
  std::vector<double> lb = p.l;
  w.nModelCols = w.nCols = 4;
  w.nRows = 2;
  w.coefTol = 1e-10;
  ctx.work = &w;
  ctx.lb = lb.data();
  const std::vector<int> rowMap = {0, -1}, newIndex = {-1, 0, -1, 1};
  std::vector<double> rhs = {10, 20}, cost = {0, 1, 0, 0};
  double k = 0.5;
  QuadSplit q;
  ASSERT_EQ(pre_split_quad_terms(m, &ctx, rowMap, newIndex, &rhs, &cost, &k, &q), 0);
  EXPECT_DOUBLE_EQ(k, 0.5 + 9.0);          // 2 * 3^2 / 2
  EXPECT_DOUBLE_EQ(cost[1], 1.0 + 12.0);   // 4 * 3
  EXPECT_DOUBLE_EQ(rhs[0], 10.0 + 3.0);    // 1 * 3 * (-1) leaves the activity
  EXPECT_DOUBLE_EQ(rhs[1], 20.0);
  ASSERT_EQ(q.rows.size(), 1u);            // (0, 1, 1, 6) in the new numbering
  EXPECT_EQ(q.rows[0], 0);
  EXPECT_EQ(q.cols1[0], 0);
  EXPECT_EQ(q.cols2[0], 0);
  EXPECT_DOUBLE_EQ(q.values[0], 6.0);
  ASSERT_EQ(q.linearStart.size(), 3u);
  ASSERT_EQ(q.linearStart[1] - q.linearStart[0], 1);
  EXPECT_EQ(q.linearStart[2], q.linearStart[1]);  // x3's share 3e-13 is dropped
  EXPECT_EQ(q.linear[0].index, 0);
  EXPECT_DOUBLE_EQ(q.linear[0].value, -5.0);      // 5 * (-1)
  KXdeleteModel(&m);
}

// Postsolve prices the quadratic terms: d = c + Q x - A^T y with the row terms
// weighted by their duals, and the row activities include the row terms.
TEST(PresolveQuad, PostsolveAddsTheQuadraticGradient) {
  Env e;
  Qp p;
  p.c = {1, 2};
  p.b = {4};
  p.types = "L";
  p.l = {0, 0};
  p.u = {10, 10};
  p.beg = {0, 1, 2};
  p.idx = {0, 0};
  p.val = {1, 1};
  p.qr = {-1, -1, 0};
  p.q1 = {0, 0, 1};
  p.q2 = {0, 1, 1};
  p.qv = {2, 3, 4};
  KXmodel m = p.load(e.env);
  PresolveRecord rec;
  std::memset(&rec, 0, sizeof rec);
  ASSERT_EQ(pre_record_init(&rec, 16), 1);
  rec.nCols = 2;
  rec.nRows = 1;
  rec.objSense = 1.0;
  // Identity maps: columns [0 1 | 2 | 6], rows [0 | 1 | 11].
  int *ip = pre_stack_push_ints(&rec, 7);
  const int st[] = {0, 1, 2, LPU_COL_MAP, 0, 1, LPU_ROW_MAP};
  std::copy(st, st + 7, ip);
  const double rx[] = {1.0, 0.5}, rs[] = {0.0}, ry[] = {-0.25}, rd[] = {0.0, 0.0};
  std::vector<double> x(2), s(1), y(1), d(2);
  ASSERT_EQ(pre_unwind_stack(&rec, m, x.data(), s.data(), y.data(), d.data(), nullptr, nullptr,
                             rx, rs, ry, rd, nullptr, nullptr),
            1);
  // d0 = 1 + 2*1 + 3*0.5 - 1*(-0.25);  d1 = 2 + 3*1 - (-0.25)*(1 + 4*0.5)
  EXPECT_DOUBLE_EQ(d[0], 1 + 2 + 1.5 + 0.25);
  EXPECT_DOUBLE_EQ(d[1], 2 + 3 + 0.25 * 3);
  EXPECT_DOUBLE_EQ(s[0], 4 - (1 + 0.5) - 0.5 * 4 * 0.25);
  // The LP road solves the model as an LP: the terms take no part.
  rec.linearPath = 1;
  ASSERT_EQ(pre_unwind_stack(&rec, m, x.data(), s.data(), y.data(), d.data(), nullptr, nullptr,
                             rx, rs, ry, rd, nullptr, nullptr),
            1);
  EXPECT_DOUBLE_EQ(d[0], 1 + 0.25);
  EXPECT_DOUBLE_EQ(d[1], 2 + 0.25);
  EXPECT_DOUBLE_EQ(s[0], 4 - (1 + 0.5));
  pre_record_free(&rec);
  KXdeleteModel(&m);
}

// The reduced model inherits the model's option blocks and print multiplier.
TEST(PresolveQuad, ReducedModelCopiesTheOptionBlocks) {
  Env e;
  KXmodel m = sample().load(e.env);
  ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_MIP_INTTOL, 3e-5), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_PRELEVEL, 42), 0);
  m->dObjPrintMul = 2.0;
  PresolveRecord *rec = nullptr;
  ASSERT_EQ(pre_record_alloc(&rec), 0);
  KXmodel R = nullptr;
  int status = 0;
  ASSERT_EQ(pre_presolve_lp(m, &R, rec, 126, 1000, 0, -1.0, &status, 1, 0, 0), 0);
  ASSERT_NE(R, nullptr);
  double tol = 0.0;
  int lev = 0;
  EXPECT_EQ(KXgetModelDouParameter(R, KX_DPARAM_MIP_INTTOL, &tol), 0);
  EXPECT_EQ(tol, 3e-5);
  EXPECT_EQ(KXgetModelIntParameter(R, KX_IPARAM_NLP_PRELEVEL, &lev), 0);
  EXPECT_EQ(lev, 42);
  EXPECT_EQ(R->dObjPrintMul, 2.0);
  EXPECT_EQ(R->pParentModel, m);
  KXdeleteModel(&R);
  pre_record_free(rec);
  mem_free(&rec);
  KXdeleteModel(&m);
}

// 'spq': min -x0 x1 with 2 x0 + x1 + x2 = 4 (x0 free, alone there) substitutes x0 out:
// the reduced objective is -2 x1 + x1^2/2 + x1 x2/2 and agrees with the full one on the
// row; postsolve of the optimum x1 = 2, x2 = 0 gives x0 = 1, the row's dual -1 and
// reduced costs (0, 0, 1).
TEST(PresolveQuad, ProductColumnSubstitutedThroughItsRow) {
  Env e;
  Qp p;
  p.c = {0, 0, 0};
  p.b = {4, 3};
  p.types = "EL";
  p.l = {-1e30, 0, 0};
  p.u = {1e30, 10, 10};
  p.beg = {0, 1, 3, 5};
  p.idx = {0, 0, 1, 0, 1};
  p.val = {2, 1, 1, 1, 1};
  p.qr = {-1};
  p.q1 = {0};
  p.q2 = {1};
  p.qv = {-1};
  KXmodel m = p.load(e.env);
  PresolveRecord *rec = nullptr;
  ASSERT_EQ(pre_record_alloc(&rec), 0);
  KXmodel R = nullptr;
  int status = 0;
  ASSERT_EQ(pre_presolve_lp(m, &R, rec, 126, 1000, 0, -1.0, &status, 1, 0, 0), 0);
  ASSERT_EQ(status, PRE_STATUS_REDUCED);
  ASSERT_NE(R, nullptr);
  int n = 0, rows = 0;
  ASSERT_EQ(KXgetDimensions(R, &n, &rows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  std::vector<int> colMap, rowMap;
  presolvetest::record_maps(rec, n, rows, &colMap, &rowMap);
  for (int j : colMap) EXPECT_NE(j, 0);
  for (int i : rowMap) EXPECT_NE(i, 0);

  // Reduced point from a full point on row 0; slack columns take their rows' rest.
  auto reduced_point = [&](const std::vector<double> &full) {
    std::vector<double> rx(n, 0.0);
    int slack = -1;
    for (int t = 0; t < n; ++t) {
      if (colMap[t] < 3) rx[t] = full[colMap[t]];
      else slack = t;
    }
    if (slack >= 0) {
      const Eval ev = evaluate(R, rx);
      for (int i = 0; i < rows; ++i) {
        double b = 0.0, a = 0.0;
        int nz = 0;
        std::vector<int> cols(n);
        std::vector<double> vals(n);
        EXPECT_EQ(KXgetLPConstraintDatai(R, i, nullptr, &b, &nz, cols.data(), vals.data()), 0);
        for (int q = 0; q < nz; ++q)
          if (cols[q] == slack) a = vals[q];
        if (a != 0.0) rx[slack] = (b - ev.act[i]) / a;
      }
    }
    return rx;
  };
  std::vector<double> rx;
  for (const std::vector<double> &pt :
       {std::vector<double>{1, 2, 0}, std::vector<double>{-1.5, 0.5, 6.5}}) {
    rx = reduced_point(pt);
    EXPECT_NEAR(evaluate(m, pt).obj, evaluate(R, rx).obj, 1e-12);
  }

  rx = reduced_point({1, 2, 0});
  std::vector<double> ry(rows, 0.0), rs(rows, 0.0), rd(n, 0.0);
  std::vector<double> x(3), s(2), y(2), d(3);
  ASSERT_EQ(pre_unwind_stack(rec, m, x.data(), s.data(), y.data(), d.data(), nullptr, nullptr,
                             rx.data(), rs.data(), ry.data(), rd.data(), nullptr, nullptr),
            1);
  EXPECT_NEAR(x[0], 1.0, 1e-12);
  EXPECT_NEAR(x[1], 2.0, 1e-12);
  EXPECT_NEAR(y[0], -1.0, 1e-12);
  EXPECT_NEAR(d[0], 0.0, 1e-12);
  EXPECT_NEAR(d[1], 0.0, 1e-12);
  EXPECT_NEAR(d[2], 1.0, 1e-12);
  EXPECT_NEAR(s[0], 0.0, 1e-12);
  KXdeleteModel(&R);
  pre_record_free(rec);
  mem_free(&rec);
  KXdeleteModel(&m);
}

// Cases 'spq' refuses: a second product or a square term of the column, a partner
// outside the row, a sign that would make the objective nonconvex; of two candidates
// that are each other's partner only the first is substituted.
TEST(PresolveQuad, SubstitutionRefusals) {
  struct Case {
    const char *name;
    std::vector<int> q1, q2;
    std::vector<double> qv;
    std::vector<double> row0;  // coefficients of x0, x1, x2 in 'E' row 0
    int substituted;           // columns 'spq' takes out
  };
  const std::vector<Case> cases = {
      {"accepted", {0}, {1}, {-1}, {2, 1, 1}, 1},
      {"second_product", {0, 0}, {1, 2}, {-1, -1}, {2, 1, 1}, 0},
      {"own_square", {0, 0}, {0, 1}, {1, -1}, {2, 1, 1}, 0},
      {"partner_outside", {0}, {1}, {-1}, {2, 0, 1}, 0},
      {"nonconvex_sign", {0}, {1}, {1}, {2, 1, 1}, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Env e;
    Qp p;
    p.c = {0, 0, 0};
    p.b = {4, 3};
    p.types = "EL";
    p.l = {-1e30, 0, 0};
    p.u = {1e30, 10, 10};
    p.beg = {0};
    p.idx.clear();
    p.val.clear();
    for (int j = 0; j < 3; ++j) {
      if (k.row0[j] != 0.0) {
        p.idx.push_back(0);
        p.val.push_back(k.row0[j]);
      }
      if (j > 0) {
        p.idx.push_back(1);
        p.val.push_back(1.0);
      }
      p.beg.push_back(static_cast<int>(p.idx.size()));
    }
    p.qr.assign(k.qv.size(), -1);
    p.q1 = k.q1;
    p.q2 = k.q2;
    p.qv = k.qv;
    KXmodel m = p.load(e.env);
    PresolveRecord *rec = nullptr;
    ASSERT_EQ(pre_record_alloc(&rec), 0);
    KXmodel R = nullptr;
    int status = 0;
    ASSERT_EQ(pre_presolve_lp(m, &R, rec, 126, 1000, 0, -1.0, &status, 1, 0, 0), 0);
    int subst = 0;
    for (int t = rec->intTop - 1; t >= 0; --t) subst += rec->intStack[t] == LPU_NL_SUBST;
    EXPECT_EQ(subst, k.substituted);
    if (R) KXdeleteModel(&R);
    pre_record_free(rec);
    mem_free(&rec);
    KXdeleteModel(&m);
  }
}

// The quadratic road keeps the record for the next solve; when postsolve cannot map it
// back (here a broken record type on top of the stack), the model is solved again
// without presolve and the record is dropped.
TEST(PresolveQuad, QuadraticRoadSolvesUnreducedWhenPostsolveFails) {
  Env e;
  // min x0 - 2 x1 + x2 + x0^2 + x0 x1 / 2 + x1^2,  x0 + x1 + x2 >= 3,  x0 - x1 <= 1,
  // x0, x1 in [0, 10], x2 fixed at 1 (linear, removed by presolve).
  Qp p;
  p.c = {1, -2, 1};
  p.b = {3, 1};
  p.types = "GL";
  p.l = {0, 0, 1};
  p.u = {10, 10, 1};
  p.beg = {0, 2, 4, 5};
  p.idx = {0, 1, 0, 1, 0};
  p.val = {1, 1, 1, -1, 1};
  p.qr = {-1, -1, -1};
  p.q1 = {0, 0, 1};
  p.q2 = {0, 1, 1};
  p.qv = {2, 0.5, 2};
  KXmodel ref = p.load(e.env);
  ASSERT_EQ(KXsetModelIntParameter(ref, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(ref, KX_METHOD_BARRIER, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  double want = 0.0;
  ASSERT_EQ(KXgetObjective(ref, &want), 0);

  KXmodel m = p.load(e.env);
  ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  EXPECT_NEAR(obj, want, 1e-6);
  ASSERT_NE(m->pPresolveRecord, nullptr);
  ASSERT_NE(m->pPresolvedModel, nullptr);
  PresolveRecord *rec = m->pPresolveRecord;
  ASSERT_GT(rec->intTop, 0);
  rec->intStack[rec->intTop - 1] = -12345;

  status = -1;
  ASSERT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  EXPECT_EQ(m->pPresolveRecord, nullptr);
  obj = 0.0;
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  EXPECT_NEAR(obj, want, 1e-6);
  std::vector<double> x(3), xr(3);
  ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  ASSERT_EQ(KXgetPrimalSolution(ref, xr.data()), 0);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(x[j], xr[j], 1e-6) << j;
  KXdeleteModel(&m);
  KXdeleteModel(&ref);
}
