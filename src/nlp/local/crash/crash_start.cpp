// The crash start: a start point for the nonlinear solver, prepared before each pass of
// the local solve.  A model that is linear once some rows are put aside (each solvable
// for a free, cost-free column of its own) is settled by one LP and a back-substitution
// (the LP road).  Any other model gets elastic columns on its nonlinear rows, an LP
// relaxation that detects infeasibility, and the outer procedure of successive
// linearised LPs (the linearisation road); an unconstrained one also a coordinate
// search.  The point is then polished and written to the solution record.  The start
// point, the column count and the right-hand sides are the model's own again on every
// path; the nonlinear coefficients and the costs of nonlinear objective columns keep
// the linearisation the crash start leaves there.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "env/options/lp_options.h"
#include "env/options/nlp_options.h"
#include "model/model.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "nlp/local/crash/crash.h"
#include "nlp/nlp_eval.h"
#include "runtime/lmatrix.h"
#include "runtime/lmatrix_model.h"
#include "runtime/mem.h"

namespace {

bool row_nonlinear(KXmodel m, int i) { return m->panNLPRowLen && m->panNLPRowLen[i] > 0; }

KXfuncEvalFunc_t adapter(KXmodel m) { return reinterpret_cast<KXfuncEvalFunc_t>(m->pfFuncEval); }

// The driver's state across its roads.
struct Crash {
  KXmodel m;
  int *status, *verdict, *errorRow;
  int pass;
  double w, s;
  int n, nc;
  double *start;      // the model's start point on entry (detached on the linearisation road)
  int startCapacity;
  int detached = 0;
  int k = 0;          // elastic columns present
  bool lpRoad = false;
  std::vector<double> x;
};

// Gradients at x into the model's linear data: false on an evaluation error; *D the
// largest derivative.
bool install(KXmodel m, double *x, double *D) {
  std::vector<double> dw(static_cast<size_t>(m->nVars) + 1);
  std::vector<int> iw(static_cast<size_t>(m->nVars) + 1);
  int errors = 0;
  *D = 0.0;
  (void)nlp_install_jacobian(m, x, &errors, dw.data(), iw.data(), D, nullptr);
  return errors == 0;
}

// Moves every x_j <= l_j + 1e-4 up by step (and, with down, every x_j >= u_j - 1e-4
// down by it).
void nudge(KXmodel m, double *x, double step, bool down) {
  for (int j = 0; j < m->nVars; ++j) {
    const double l = m->padL[j], u = m->padU[j];
    if (x[j] <= l + 1e-4) x[j] = std::min(x[j] + step, u);
    if (down && u - 1e-4 <= x[j]) x[j] = std::max(x[j] - 1.0, l);
  }
}

// The polish of the final point and its entry into the solution record.
void finish_point(Crash &c) {
  KXmodel m = c.m;
  if (c.k > 0) {
    (void)nlp_remove_elastic_columns(m, c.k);
    c.k = 0;
  }
  nlp_restore_start_point(m, &c.start, &c.detached, c.startCapacity);
  const int st = *c.status;
  if (!(st == 0 || st == 1 || st == 3 || st == 6 || st == CRASH_READY)) return;
  const int n = m->nVars;
  double *x = c.x.data();
  for (int j = 0; j < n; ++j) {
    const double l = m->padL[j], u = m->padU[j];
    if (x[j] > u) x[j] = std::max(u - 1.0, (u + l) / 2.0);
    else if (x[j] < l) x[j] = std::min((u + l) / 2.0, l + 1.0);
  }
  int errors = 0;
  const double f = nlp_objective_value(m, x, &errors);
  if (errors) return;
  LpNlpSolution *s = m->pSolution;
  if (!s) return;
  (void)nlp_constraint_values(m, x, s->padS, &errors, 0, 0);
  if (errors) return;
  // The LP road still holds the model's start point here; the linearisation road has
  // handed it back already.
  const double *held = c.lpRoad ? m->padVarStartPoint : nullptr;
  double D = 0.0;
  bool ok = install(m, x, &D);
  if (ok && (D >= 1e20 || std::fabs(f) >= 1e20)) {
    if (D < 1e20) {
      nudge(m, x, 0.1234, false);
    } else {
      nudge(m, x, 1.0, true);
    }
    ok = install(m, x, &D);
    if (ok && D >= 1e20) {
      nudge(m, x, 1.0, true);
      ok = install(m, x, &D);
    }
  }
  s = m->pSolution;
  if (ok && (D < 1e20 || !held)) {
    std::memcpy(s->padX, x, sizeof(double) * static_cast<size_t>(n));
  } else {
    std::memcpy(s->padX, held ? held : x, sizeof(double) * static_cast<size_t>(n));
    *c.status = CRASH_START_POINT;
  }
}

// Coordinate search of an unconstrained model from x.
void coordinate_search(Crash &c) {
  KXmodel m = c.m;
  const double s = c.s;
  double *x = c.x.data();
  int errors = 0;
  double f = nlp_objective_value(m, x, &errors);
  if (errors) return;
  auto unbounded = [&]() {
    if (m->pSolution) m->pSolution->dPobj = f;
    *c.verdict = 1;
    *c.status = CRASH_UNBOUNDED;
  };
  if (s * f <= -1e30) return unbounded();
  if (s * f >= 1e10) return;
  double D = 0.0;
  (void)install(m, x, &D);
  for (int j = 0; j < m->nVars; ++j) {
    const double g = s * m->padC[j], l = m->padL[j], u = m->padU[j];
    const double dir = g < -1e5 ? 1.0 : g > 1e5 ? -1.0 : 0.0;
    if (dir == 0.0 || s * f <= -1e30 || (dir > 0 ? x[j] >= 1e20 : x[j] <= -1e20)) continue;
    double step = 0.2 * dir;
    for (int it = 0; it < 100; ++it) {
      double trial = x[j] + step;
      if (dir > 0 && u < 1e30 && trial >= u) {
        step = (u - x[j]) / 2.0;
        trial = x[j] + step;
      } else if (dir < 0 && l > -1e30 && trial <= l) {
        step = (l - x[j]) / 2.0;
        trial = x[j] + step;
      }
      const double kept = x[j];
      x[j] = trial;
      int e = 0;
      const double fn = nlp_objective_value(m, x, &e);
      if (e || s * fn >= s * f) {
        x[j] = kept;
        break;
      }
      f = fn;
      step *= 2.0;
      if (!(dir > 0 ? x[j] < 1e20 : x[j] > -1e20) || s * f <= -1e30) break;
    }
    if (s * f <= -1e30) return unbounded();
  }
}

// The LP road: one LP with the nonlinear coefficients at 1.0, then back-substitution.
int lp_road(Crash &c, int a, const std::vector<int> &order, const std::vector<int> &rowCol) {
  KXmodel m = c.m;
  const int n = c.n, nc = c.nc;
  nlp_reset_nonlinear_coefs(m);
  if (!m->pNlpMat1 && nc > 0) m->pNlpMat1 = util_lmat_nlp_rows(m, 0);
  // Rows whose nonlinear columns are all fixed: their function value at the fixed
  // point moves into the right-hand side for the LP.
  std::vector<int> changedRows;
  std::vector<double> keptB;
  const KXfuncEvalFunc_t f = adapter(m);
  for (int i = 0; i < nc; ++i) {
    if (!row_nonlinear(m, i)) continue;
    int cnt = 0;
    std::vector<int> cols(static_cast<size_t>(n) + 1);
    if (KXgetNLPConstraintDatai(m, i, &cnt, cols.data(), nullptr) != 0) continue;
    bool live = false;
    for (int t = 0; t < cnt && !live; ++t) live = m->padU[cols[t]] != m->padL[cols[t]];
    if (live) continue;
    std::vector<double> pt(static_cast<size_t>(n) + 1, 0.0);
    double ones = 0.0;
    for (int t = 0; t < cnt; ++t) {
      pt[cols[t]] = m->padL[cols[t]];
      ones += m->padL[cols[t]];
    }
    double v = 0.0;
    int e = 0;
    if (f) (void)f(m, m->pvFuncEvalData, 0, i, 1, pt.data(), 1, nullptr, 0, &v, nullptr, &e);
    if (!f || e) {
      *c.errorRow = i + 1;
      *c.status = CRASH_FAILED;
      for (size_t q = 0; q < changedRows.size(); ++q)
        (void)KXmodifyRHS(m, 1, &changedRows[q], &keptB[q]);
      return 0;
    }
    // The LP row holds the fixed columns with coefficient 1.0: their sum moves into the
    // right-hand side with the function value, also when that value is exactly 0.
    const double b = m->padB[i], nb = b - v + ones;
    if (nb != b) {
      changedRows.push_back(i);
      keptB.push_back(b);
      (void)KXmodifyRHS(m, 1, &i, &nb);
    }
  }
  *c.verdict = 1;
  int lpStatus = KX_STATUS_LOADED;
  const int e = nlp_crash_lp_solve(m, &lpStatus, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0);
  nlp_crash_map_status(lpStatus, e, c.status);
  if (!changedRows.empty()) {
    LpNlpSolution *s = m->pSolution;
    m->pSolution = nullptr;
    for (size_t q = 0; q < changedRows.size(); ++q) (void)KXmodifyRHS(m, 1, &changedRows[q], &keptB[q]);
    m->pSolution = s;
  }
  const int st = *c.status;
  if (st == 3 || st == 6 || st == 7 || st == 8 || st == 9) return e;
  LpNlpSolution *s = m->pSolution;
  std::memcpy(c.x.data(), s->padX, sizeof(double) * static_cast<size_t>(n));
  if (st == 4 || st == 5) return 0;
  if (a > 0) {
    std::vector<double> rho(static_cast<size_t>(nc) + 1, 0.0);
    int outcome = 0;
    const int r = nlp_back_substitute(m, rho.data(), c.x.data(), order.data(), a, &outcome,
                                      rowCol.data());
    if (r) return r;
    if (outcome == 1) {
      *c.status = CRASH_FAILED;
      return 0;
    }
    if (outcome >= 2) {
      *c.errorRow = outcome - 1;
      *c.status = CRASH_FAILED;
      return 0;
    }
    nlp_clear_assigned_rows(a, order.data(), s->padY, s->padS);
  }
  if (st == CRASH_READY) {
    std::memcpy(s->padX, c.x.data(), sizeof(double) * static_cast<size_t>(n));
    s->nPrimalStatus = KX_STATUS_OPTIMAL;
    (void)nlp_constraint_values(m, s->padX, s->padS, nullptr, 0, 0);
    if (a > 0) nlp_clear_assigned_rows(a, order.data(), s->padY, s->padS);
    // The LP held the fixed nonlinear columns with placeholder coefficients: their
    // reduced costs come from the terms' partials at the point.
    nlp_fixed_column_reduced_costs(m, s);
    return 0;
  }
  // A usable LP point: the nonlinear solver continues from it.
  *c.verdict = 0;
  *c.status = CRASH_READY;
  finish_point(c);
  return 0;
}

int linearisation_road(Crash &c, const CrashStructure &cs) {
  KXmodel m = c.m;
  const int n = c.n, nc = c.nc;
  const bool hadStart = c.start != nullptr;
  std::vector<double> startCopy;
  if (hadStart) startCopy.assign(c.start, c.start + n);
  m->padVarStartPoint = nullptr;
  c.detached = 1;
  int rc = nlp_add_elastic_columns(m, c.w, &c.k);
  if (rc) {
    if (m->nVars > n) (void)nlp_remove_elastic_columns(m, m->nVars - n);
    c.k = 0;
    nlp_restore_start_point(m, &c.start, &c.detached, c.startCapacity);
    return rc;
  }
  const int N = m->nVars;
  c.k = N - n;
  std::vector<double> l(N), u(N), r(static_cast<size_t>(nc) + 1), alt(N, 0.0);
  std::vector<double> scratch(4 * static_cast<size_t>(nc) + 2 + 6 * static_cast<size_t>(N), 0.0);
  std::vector<int> iw(3 * static_cast<size_t>(nc) + N + std::max(nc, N), 0);
  c.x.assign(N, 0.0);
  std::memcpy(l.data(), m->padL, sizeof(double) * N);
  std::memcpy(u.data(), m->padU, sizeof(double) * N);

  int phase1 = 0;
  if (!hadStart || cs.nNonlinearRows < nc) {
    int lpStatus = KX_STATUS_LOADED;
    int e = nlp_crash_lp_solve(m, &lpStatus, -1, c.k, nullptr, iw.data(), scratch.data(),
                               static_cast<int>(iw.size()), static_cast<int>(scratch.size()), 0);
    if (e == 0 && (lpStatus == KX_STATUS_INFORUNB || lpStatus == KX_STATUS_UNBOUNDED)) {
      phase1 = 1;
      e = nlp_crash_lp_solve(m, &lpStatus, -1, c.k, nullptr, iw.data(), scratch.data(),
                             static_cast<int>(iw.size()), static_cast<int>(scratch.size()), 1);
    }
    nlp_crash_map_status(lpStatus, e, c.status);
    const int st = *c.status;
    if (st == 3 || st == 6 || st == 7 || st == 8 || st == 9) {
      if (st != 6) *c.verdict = 1;
      (void)nlp_remove_elastic_columns(m, c.k);
      c.k = 0;
      nlp_restore_start_point(m, &c.start, &c.detached, c.startCapacity);
      return e;
    }
    if (st == CRASH_INFEASIBLE) {
      *c.verdict = 1;
      (void)nlp_remove_elastic_columns(m, c.k);
      c.k = 0;
      nlp_restore_start_point(m, &c.start, &c.detached, c.startCapacity);
      LpNlpSolution *s = m->pSolution;
      for (int i = 0; s && i < nc; ++i)
        if (row_nonlinear(m, i)) s->padS[i] = 0.0;
      return e;
    }
  }
  for (int j = 0; j < N; ++j) c.x[j] = hadStart ? (j < n ? startCopy[j] : 0.0) : 1.333;
  for (int j = 0; j < n; ++j) c.x[j] = std::max(l[j], std::min(u[j], c.x[j]));
  double big = 1e6;
  (void)KXgetModelDouParameter(m, KX_DPARAM_LP_BIGM, &big);
  rc = nlp_crash_procedure(m, c.k, c.status, c.w, big, r.data(), c.x.data(), l.data(), u.data(),
                           scratch.data(), static_cast<int>(scratch.size()), iw.data(),
                           static_cast<int>(iw.size()), alt.data(), &cs, c.pass, phase1);
  if (nc == 0) {
    // The elastic columns are none here: the search works on the model's own columns.
    coordinate_search(c);
  }
  finish_point(c);
  return rc;
}

// The records kept out of the crash's own column edits and put back afterwards (what
// the edit made in their place is released): the elastic columns live only for the
// crash, the MIP record and the nonlinear matrix copy keep the model's columns, and
// the global record may be one lent by the model this one was reduced from, whose
// point must keep that model's column count.  The start point is kept out of the
// removal.
class RecordsAside {
 public:
  RecordsAside(KXmodel m, bool withStart)
      : m_(m), mip_(m->pMipSolution), gop_(m->pGopSolution), nl_(m->pNlpMat1),
        start_(withStart ? m->padVarStartPoint : nullptr), withStart_(withStart) {
    m->pMipSolution = nullptr;
    m->pGopSolution = nullptr;
    m->pNlpMat1 = nullptr;
    if (withStart) m->padVarStartPoint = nullptr;
  }
  ~RecordsAside() {
    if (withStart_) {
      if (m_->padVarStartPoint) mem_free(&m_->padVarStartPoint);
      m_->padVarStartPoint = start_;
    }
    m_->pMipSolution = mip_;
    if (m_->pGopSolution) mdl_free_gop_solution(&m_->pGopSolution);
    m_->pGopSolution = gop_;
    if (m_->pNlpMat1) util_lmat_free(&m_->pNlpMat1);
    m_->pNlpMat1 = nl_;
  }
  RecordsAside(const RecordsAside &) = delete;
  RecordsAside &operator=(const RecordsAside &) = delete;

 private:
  KXmodel m_;
  MipSolution *mip_;
  GopSolution *gop_;
  LMatrix *nl_;
  double *start_;
  bool withStart_;
};

}  // namespace

int nlp_add_elastic_columns(KXmodel m, double weight, int *count) {
  *count = 0;
  const double s = crash_sense(m);
  const int nc = m->nCons;
  std::vector<int> starts, rows;
  std::vector<double> vals, costs;
  try {
    starts.reserve(2 * static_cast<size_t>(nc) + 1);
    rows.reserve(2 * static_cast<size_t>(nc));
    vals.reserve(2 * static_cast<size_t>(nc));
    costs.reserve(2 * static_cast<size_t>(nc));
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  const double c = std::fabs(weight) * s;
  auto add = [&](int i, double a) {
    starts.push_back(static_cast<int>(rows.size()));
    rows.push_back(i);
    vals.push_back(a);
    costs.push_back(c);
  };
  for (int i = 0; i < nc; ++i) {
    if (!row_nonlinear(m, i)) continue;
    switch (m->pachConTypes[i]) {
      case 'E':
        add(i, 1.0);
        add(i, -1.0);
        break;
      case 'L': add(i, -1.0); break;
      case 'G': add(i, 1.0); break;
      default: break;
    }
  }
  const int k = static_cast<int>(rows.size());
  if (k == 0) return 0;
  starts.push_back(k);
  int rc;
  {
    RecordsAside aside(m, false);
    rc = KXaddVariables(m, k, nullptr, nullptr, starts.data(), nullptr, vals.data(),
                        rows.data(), costs.data(), nullptr, nullptr);
  }
  *count = k;
  return rc;
}

int nlp_remove_elastic_columns(KXmodel m, int count) {
  if (count <= 0) return 0;
  std::vector<int> cols;
  try {
    cols.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  for (int t = 0; t < count; ++t) cols[t] = m->nVars - count + t;
  RecordsAside aside(m, true);
  return KXdeleteVariables(m, count, cols.data());
}

void nlp_restore_start_point(KXmodel m, double **saved, int *detached, int savedCapacity) {
  if (*detached && *saved) {
    const int cap = std::max(m->nVars, m->nVarsAlloc);
    if (cap > savedCapacity) {
      double *p = *saved;
      if (mem_realloc_doubles(&p, cap, MEM_HERE) == 0) *saved = p;
    }
    if (m->padVarStartPoint) mem_free(&m->padVarStartPoint);
    m->padVarStartPoint = *saved;
    *saved = nullptr;
  }
  *detached = 0;
}

int nlp_crash_start(KXmodel m, int *status, int *verdict, int *errorRow, int pass) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  *errorRow = 0;
  if (!m->pSolution) {
    const int e = mdl_init_lp_solution(m);
    if (e) return e;
  }
  *verdict = 0;
  *status = CRASH_FAILED;
  Crash c{m, status, verdict, errorRow, pass, m->pNlpOptions->elastic_penalty, crash_sense(m),
          m->nVars, m->nCons, m->padVarStartPoint, std::max(m->nVars, m->nVarsAlloc), 0, 0, false, {}};
  if (m->nNLPobj <= 0 && m->nNLPnnz <= 0) {
    *verdict = -1;
    return 0;
  }
  int rc = 0;
  try {
    const int n = c.n, nc = c.nc;
    std::vector<unsigned char> marks(static_cast<size_t>(n) + 1, 0);
    std::vector<int> objList(static_cast<size_t>(n) + 1), order(static_cast<size_t>(nc) + 1),
        rowCol(static_cast<size_t>(nc) + 1), colState(static_cast<size_t>(n) + 1),
        work(2 * static_cast<size_t>(nc) + 1);
    CrashStructure cs{0, 0, marks.data()};
    rc = mark_nlp(m, marks.data(), &cs.nNonlinearCols, &cs.nNonlinearRows, objList.data(), n);
    if (rc) return rc;
    int a = 0, flag = 0;
    rc = nlp_triangular_assign(m, 0, &a, order.data(), rowCol.data(), colState.data(), &flag,
                               work.data(), &cs);
    if (rc) return rc;
    c.x.assign(static_cast<size_t>(n) + 1, 0.0);
    if (flag) {
      c.lpRoad = true;
      rc = lp_road(c, a, order, rowCol);
    } else {
      rc = linearisation_road(c, cs);
    }
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
    *status = CRASH_FAILED;
  }
  if (c.k > 0) (void)nlp_remove_elastic_columns(m, c.k);
  nlp_restore_start_point(m, &c.start, &c.detached, c.startCapacity);
  opt_discard_presolved_model(m);
  return rc;
}
