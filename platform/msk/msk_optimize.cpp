// Optimisation of a task: the convexity check of its quadratic parts, the hand-over to
// the barrier engine (in minimisation form, quadratic rows as upper-bounded rows) and
// the solutions stored back in the task's own sense.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "factor/containers.h"
#include "factor/ldlt.h"
#include "platform/msk/engine/ipm.h"
#include "platform/msk/msk.h"
#include "platform/msk/msk_internal.h"
#include "runtime/lmatrix.h"

namespace {

constexpr double kInf = 1e30;

// Q of the terms as the engine takes it: lower triangle by columns, repeated entries
// added up, every value times sign.
void lower_triangle(const std::vector<MskQuadTerm> &terms, int n, double sign,
                    ipm::CscMatrix &q) {
  q.rows = q.cols = n;
  std::vector<MskQuadTerm> t(terms);
  std::sort(t.begin(), t.end(), [](const MskQuadTerm &a, const MskQuadTerm &b) {
    return a.j != b.j ? a.j < b.j : a.i < b.i;
  });
  q.colStart.assign(static_cast<size_t>(n) + 1, 0);
  for (size_t k = 0; k < t.size(); ++k) {
    if (!q.rowIndex.empty() && k > 0 && t[k - 1].i == t[k].i && t[k - 1].j == t[k].j) {
      q.value.back() += sign * t[k].v;
      continue;
    }
    q.rowIndex.push_back(t[k].i);
    q.value.push_back(sign * t[k].v);
    q.colStart[t[k].j + 1]++;
  }
  for (int j = 0; j < n; ++j) q.colStart[j + 1] += q.colStart[j];
}

// Whether sign * Q is positive semidefinite, Q given by lower-triangle terms (repeated
// entries add up).  *ok is false when Q is not; the result is a response code.
MSKrescodee semidefinite(const std::vector<MskQuadTerm> &terms, double sign, bool *ok) {
  *ok = true;
  if (terms.empty()) return MSK_RES_OK;
  // The test runs on the columns the terms use, numbered locally.
  std::vector<int> local;
  for (const auto &e : terms) {
    local.push_back(e.i);
    local.push_back(e.j);
  }
  std::sort(local.begin(), local.end());
  local.erase(std::unique(local.begin(), local.end()), local.end());
  const int n = static_cast<int>(local.size());
  auto num = [&](int c) {
    return static_cast<int>(std::lower_bound(local.begin(), local.end(), c) - local.begin());
  };
  std::vector<MskQuadTerm> t(terms);
  for (auto &e : t) {
    e.i = num(e.i);
    e.j = num(e.j);
  }
  ipm::CscMatrix q;
  lower_triangle(t, n, sign, q);
  // A column with no positive diagonal but an off-diagonal entry cannot belong to a
  // semidefinite matrix.
  std::vector<double> diag(static_cast<size_t>(n), 0.0);
  std::vector<char> offd(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j)
    for (int p = q.colStart[j]; p < q.colStart[j + 1]; ++p) {
      const int i = q.rowIndex[p];
      if (i == j)
        diag[i] = q.value[p];
      else if (q.value[p] != 0.0)
        offd[i] = offd[j] = 1;
    }
  for (int k = 0; k < n; ++k) {
    if (diag[k] < 0.0 || (diag[k] == 0.0 && offd[k])) {
      *ok = false;
      return MSK_RES_OK;
    }
  }
  // The factorization tells a zero pivot from a negative one by an absolute margin,
  // while a semidefinite Q of entries 1e10 (a row scaled by its units) leaves the
  // pivots of its null directions at +-1e-5 from rounding alone.  S Q S with S the
  // inverse square roots of the diagonal is semidefinite exactly when Q is, and has a
  // unit diagonal: its pivots are measured against entries of one.
  std::vector<double> inv(static_cast<size_t>(n), 1.0);
  for (int k = 0; k < n; ++k)
    if (diag[k] > 0.0) inv[k] = 1.0 / std::sqrt(diag[k]);
  for (int j = 0; j < n; ++j)
    for (int p = q.colStart[j]; p < q.colStart[j + 1]; ++p) q.value[p] *= inv[q.rowIndex[p]] * inv[j];
  const int nnz = q.colStart[n];
  LMatrix *M = util_lmat_create(n, n, nnz);
  if (!M) return MSK_RES_ERR_SPACE;
  std::copy(q.colStart.begin(), q.colStart.end(), M->begin);
  std::copy(q.rowIndex.begin(), q.rowIndex.end(), M->index);
  std::copy(q.value.begin(), q.value.end(), M->value);
  int cls = CHOL_POSITIVE_DEFINITE;
  const int rc = chol_psd_class_of(&M, n, &cls);
  if (rc) return rc == 2001 ? MSK_RES_ERR_SPACE : MSK_RES_ERR_INTERNAL;
  *ok = cls != CHOL_NOT_PSD;
  return MSK_RES_OK;
}

bool has_upper(int bk) { return bk == 1 || bk == 2 || bk == 4; }
bool has_lower(int bk) { return bk == 0 || bk == 2 || bk == 4; }

ipm::BoundType engine_type(int bk, double l, double u) {
  switch (bk) {
    case 0: return ipm::kLower;
    case 1: return ipm::kUpper;
    case 2: return ipm::kFixed;
    case 4: return l == u ? ipm::kFixed : ipm::kRanged;
    default: return ipm::kFree;
  }
}

bool all_zero(const std::vector<MskQuadTerm> &terms) {
  for (const auto &e : terms)
    if (e.v != 0.0) return false;
  return true;
}

double quad_value(const std::vector<MskQuadTerm> &terms, const std::vector<double> &x) {
  double v = 0.0;
  for (const auto &e : terms) v += (e.i == e.j ? 0.5 : 1.0) * e.v * x[e.i] * x[e.j];
  return v;
}

// The task's objective (its own sense) at x.
double objective_at(const MskTask &task, const std::vector<double> &x) {
  double v = task.cfix + quad_value(task.qobj, x);
  for (size_t j = 0; j < x.size() && j < task.c.size(); ++j) v += task.c[j] * x[j];
  return v;
}

int engine_progress(const ipm::Progress &p, void *user) {
  MskTask *t = static_cast<MskTask *>(user);
  const double s = t->sense == 2 ? -1.0 : 1.0;
  t->intpntIter = p.iteration;
  t->liveObj[0] = s * p.primalObj;
  t->liveObj[1] = s * p.dualObj;
  t->liveInf[0] = p.primalInf;
  t->liveInf[1] = p.dualInf;
  if (!t->callback) return 0;
  return t->callback(t, t->callbackHandle, 1) != 0 ? 1 : 0;
}

void engine_log(const char *line, void *user) {
  MskTask *t = static_cast<MskTask *>(user);
  std::string s(line ? line : "");
  s += "\n";
  msk_task_log(t, s.c_str());
}

int status_key(ipm::BasisStatus b) {
  switch (b) {
    case ipm::kBasic: return 1;
    case ipm::kAtLower: return 3;
    case ipm::kAtUpper: return 4;
    case ipm::kFixedAt: return 5;
    default: return 2;
  }
}

// Keys of an interior point: at a bound within a small distance, else superbasic.
int interior_key(int bk, double v, double l, double u) {
  const double tol = 1e-7;
  if (bk == 2) return 5;
  if (has_lower(bk) && std::fabs(v - l) <= tol * (1.0 + std::fabs(l))) return 3;
  if (has_upper(bk) && std::fabs(v - u) <= tol * (1.0 + std::fabs(u))) return 4;
  return 2;
}

// A column whose ranged bounds cross (lower above upper) admits no point.  The task
// takes such bounds as they are given, so the optimizer reports primal infeasibility
// with the certificate of the crossing pair itself: both bound duals 1, everything else
// 0, which makes the dual residual zero and the certificate's value lower - upper > 0.
// Returns false when no column bound crosses.
bool crossing_bound_certificate(MskTask &t, ipm::Result &res) {
  const int m = t.numCon, n = t.numVar;
  int col = -1;
  for (int j = 0; j < n && col < 0; ++j)
    if (t.bkx[j] == 4 && t.blx[j] > t.bux[j]) col = j;
  if (col < 0) return false;
  res = ipm::Result{};
  res.status = ipm::kPrimalInfeasible;
  res.certificate = true;
  for (auto *v : {&res.xc, &res.y, &res.slc, &res.suc}) v->assign(static_cast<size_t>(m), 0.0);
  for (auto *v : {&res.x, &res.slx, &res.sux, &res.snx}) v->assign(static_cast<size_t>(n), 0.0);
  res.slx[col] = res.sux[col] = 1.0;
  res.dualObj = t.blx[col] - t.bux[col];
  if (t.int_param("MSK_IPAR_LOG_INTPNT", 0) > 0) {
    char line[160];
    std::snprintf(line, sizeof line, "Bounds of column %d cross (%.10g > %.10g): primal infeasible",
                  col, t.blx[col], t.bux[col]);
    engine_log(line, &t);
  }
  return true;
}

}  // namespace

MSKrescodee MSK_checkconvexity(MSKtask_t task) {
  if (!task) return MSK_RES_ERR_NULL_TASK;
  bool ok = true;
  MSKrescodee r = semidefinite(task->qobj, task->sense == 2 ? -1.0 : 1.0, &ok);
  if (r) return r;
  if (!ok) return MSK_RES_ERR_QOBJ_NOT_CONVEX;
  for (int i = 0; i < task->numCon && i < static_cast<int>(task->qcon.size()); ++i) {
    const auto &q = task->qcon[i];
    if (q.empty()) continue;
    const int bk = task->bkc[i];
    if (bk == 3) continue;  // a free row constrains nothing
    if (bk == 2 || bk == 4) {
      if (!all_zero(q)) return MSK_RES_ERR_QCON_TWO_SIDED;
      continue;
    }
    r = semidefinite(q, bk == 1 ? 1.0 : -1.0, &ok);
    if (r) return r;
    if (!ok) return MSK_RES_ERR_QCON_NOT_CONVEX;
  }
  return MSK_RES_OK;
}

MSKrescodee MSK_optimize(MSKtask_t task) {
  if (!task) return MSK_RES_ERR_NULL_TASK;
  task->drop_results();
  task->intpntIter = task->biIter = task->simPrimalIter = task->simDualIter = 0;
  task->fastestOptimizer = 0;
  const int m = task->numCon, n = task->numVar;
  bool quadRows = false;
  for (const auto &q : task->qcon) quadRows = quadRows || !q.empty();
  const bool quadratic = !task->qobj.empty() || quadRows;
  const bool conic = !task->cones.empty();
  if (quadratic) {
    // The engine needs convex quadratic parts, so they are always checked.
    const MSKrescodee r = MSK_checkconvexity(task);
    if (r) return r;
  }
  const int optimizer = task->int_param("MSK_IPAR_OPTIMIZER", 0);
  const bool simplex = optimizer == 4 || optimizer == 5 || optimizer == 6 || optimizer == 7;
  const bool linear = !quadratic && !conic;
  const bool wantBasis =
      linear && (simplex || task->int_param("MSK_IPAR_INTPNT_BASIS", 1) != 0);
  const double sgn = task->sense == 2 ? -1.0 : 1.0;

  ipm::Problem p;
  ipm::Options opt;
  ipm::Result res;
  std::vector<char> flipped(static_cast<size_t>(m), 0);
  try {
    p.n = n;
    p.m = m;
    p.cfix = sgn * task->cfix;
    p.c.resize(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) p.c[j] = sgn * task->c[j];
    // A quadratic row with only a lower bound is handed over negated, as an upper row.
    for (int i = 0; i < m; ++i)
      if (!task->qcon[i].empty() && task->bkc[i] == 0) flipped[i] = 1;
    p.a.rows = m;
    p.a.cols = n;
    p.a.colStart.assign(static_cast<size_t>(n) + 1, 0);
    for (int j = 0; j < n; ++j) {
      std::vector<std::pair<int, double>> col(task->cols[j]);
      std::sort(col.begin(), col.end());
      for (size_t k = 0; k < col.size(); ++k) {
        if (k > 0 && col[k].first == col[k - 1].first) {
          p.a.value.back() = col[k].second * (flipped[col[k].first] ? -1.0 : 1.0);
          continue;
        }
        p.a.rowIndex.push_back(col[k].first);
        p.a.value.push_back(col[k].second * (flipped[col[k].first] ? -1.0 : 1.0));
      }
      p.a.colStart[j + 1] = static_cast<int>(p.a.rowIndex.size());
    }
    p.rowType.resize(static_cast<size_t>(m));
    p.blc.resize(static_cast<size_t>(m));
    p.buc.resize(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
      if (flipped[i]) {
        p.rowType[i] = ipm::kUpper;
        p.blc[i] = -kInf;
        p.buc[i] = -task->blc[i];
      } else {
        p.rowType[i] = engine_type(task->bkc[i], task->blc[i], task->buc[i]);
        p.blc[i] = task->blc[i];
        p.buc[i] = task->buc[i];
      }
    }
    p.colType.resize(static_cast<size_t>(n));
    p.blx = task->blx;
    p.bux = task->bux;
    for (int j = 0; j < n; ++j) p.colType[j] = engine_type(task->bkx[j], task->blx[j], task->bux[j]);
    if (!task->qobj.empty()) lower_triangle(task->qobj, n, sgn, p.q);
    for (int i = 0; i < m; ++i) {
      if (task->qcon[i].empty() || task->bkc[i] == 3) continue;
      if (all_zero(task->qcon[i])) continue;
      ipm::QuadRow qr;
      qr.row = i;
      lower_triangle(task->qcon[i], n, flipped[i] ? -1.0 : 1.0, qr.q);
      p.qrows.push_back(std::move(qr));
    }
    for (const auto &k : task->cones) {
      ipm::Cone cn;
      cn.type = k.first == 1 ? ipm::kRotatedCone : ipm::kQuadraticCone;
      cn.members = k.second;
      p.cones.push_back(std::move(cn));
    }
    const std::string co = conic ? "MSK_DPAR_INTPNT_CO_TOL_" : "MSK_DPAR_INTPNT_TOL_";
    opt.tolPfeas = task->dou_param((co + "PFEAS").c_str(), 1e-8);
    opt.tolDfeas = task->dou_param((co + "DFEAS").c_str(), 1e-8);
    opt.tolRelGap = task->dou_param((co + "REL_GAP").c_str(), 1e-8);
    opt.tolInfeas = task->dou_param((co + "INFEAS").c_str(), 1e-10);
    opt.tolNearRel = task->dou_param("MSK_DPAR_INTPNT_CO_TOL_NEAR_REL", 1e3);
    opt.maxIterations = task->int_param("MSK_IPAR_INTPNT_MAX_ITERATIONS", 400);
    if (opt.maxIterations > 10000) opt.maxIterations = 10000;
    opt.maxTime = task->dou_param("MSK_DPAR_OPTIMIZER_MAX_TIME", -1.0);
    opt.crossover = wantBasis;
    const int logLevel = task->int_param("MSK_IPAR_LOG_INTPNT", 0);
    opt.verbosity = logLevel >= 10 ? 2 : logLevel > 0 ? 1 : 0;
    opt.log = engine_log;
    opt.logUser = task;
    opt.progress = engine_progress;
    opt.progressUser = task;
  } catch (...) {
    return MSK_RES_ERR_SPACE;
  }

  task->inOptimize = true;
  int rc = 0;
  try {
    if (!crossing_bound_certificate(*task, res)) rc = ipm::solve(p, opt, res);
  } catch (...) {
    rc = 2001;
  }
  task->inOptimize = false;
  if (rc == 2001) return MSK_RES_ERR_SPACE;
  task->intpntIter = res.iterations;
  task->biIter = res.crossoverIterations;
  if (simplex) task->simPrimalIter = res.crossoverIterations;
  task->fastestOptimizer = simplex ? optimizer : 1;

  MSKrescodee response = MSK_RES_OK;
  int solsta = 0, prosta = 0;
  switch (res.status) {
    case ipm::kOptimal: solsta = 1, prosta = 1; break;
    case ipm::kNearOptimal: solsta = 8, prosta = 1; break;
    case ipm::kPrimalInfeasible: solsta = 5, prosta = 4; break;
    case ipm::kDualInfeasible:
      // Primal and dual infeasible: no certificate of either kind is claimed.
      if (res.primalInfeasibleToo)
        solsta = 0, prosta = 6;
      else
        solsta = 6, prosta = 5;
      break;
    case ipm::kIterationLimit: response = MSK_RES_TRM_MAX_ITERATIONS; break;
    case ipm::kTimeLimit: response = MSK_RES_TRM_MAX_TIME; break;
    case ipm::kStopped: response = MSK_RES_TRM_USER_CALLBACK; break;
    case ipm::kNumericalFailure: response = MSK_RES_TRM_STALL; break;
    default: return MSK_RES_ERR_INTERNAL;
  }

  try {
    MskSolution s;
    s.defined = true;
    s.solsta = solsta;
    s.prosta = prosta;
    auto sized = [](std::vector<double> v, int k) {
      v.resize(static_cast<size_t>(k), 0.0);
      return v;
    };
    s.xx = sized(res.x, n);
    s.xc = sized(res.xc, m);
    s.y = sized(res.y, m);
    s.slc = sized(res.slc, m);
    s.suc = sized(res.suc, m);
    s.slx = sized(res.slx, n);
    s.sux = sized(res.sux, n);
    s.snx = sized(res.snx, n);
    for (int i = 0; i < m; ++i) {
      if (!flipped[i]) continue;
      s.xc[i] = -s.xc[i];
      s.y[i] = -s.y[i];
      std::swap(s.slc[i], s.suc[i]);
    }
    if (!res.certificate) {
      // Row activities with their quadratic parts, from the returned point.
      for (int i = 0; i < m; ++i) s.xc[i] = 0.0;
      for (int j = 0; j < n; ++j)
        for (const auto &e : task->cols[j]) s.xc[e.first] += e.second * s.xx[j];
      for (int i = 0; i < m; ++i)
        if (!task->qcon[i].empty()) s.xc[i] += quad_value(task->qcon[i], s.xx);
    }
    if (sgn < 0.0) {
      for (auto *v : {&s.y, &s.slc, &s.suc, &s.slx, &s.sux, &s.snx})
        for (double &d : *v) d = -d;
    }
    // A certificate is returned as the point: its objective is the objective at the
    // ray, not the value of the last iterate the ray came from.
    s.pobj = res.certificate ? objective_at(*task, s.xx) : sgn * res.primalObj;
    s.dobj = sgn * res.dualObj;
    s.pinf = res.primalInf;
    s.dinf = res.dualInf;
    s.skc.assign(static_cast<size_t>(m), 0);
    s.skx.assign(static_cast<size_t>(n), 0);
    for (int j = 0; j < n; ++j) s.skx[j] = interior_key(task->bkx[j], s.xx[j], task->blx[j], task->bux[j]);
    for (int i = 0; i < m; ++i) s.skc[i] = interior_key(task->bkc[i], s.xc[i], task->blc[i], task->buc[i]);
    task->sol[0] = s;
    if (linear && wantBasis && (res.hasBasis || solsta == 5 || solsta == 6)) {
      MskSolution b = s;
      if (res.hasBasis) {
        for (int j = 0; j < n; ++j) b.skx[j] = status_key(res.colStatus[j]);
        for (int i = 0; i < m; ++i) b.skc[i] = status_key(res.rowStatus[i]);
      } else {
        // A certificate carries no basis.
        std::fill(b.skx.begin(), b.skx.end(), 0);
        std::fill(b.skc.begin(), b.skc.end(), 0);
      }
      task->sol[1] = b;
    }
  } catch (...) {
    return MSK_RES_ERR_SPACE;
  }
  return response;
}
