// BTRAN and FTRAN with the basis that a simplex solve keeps in the model.
//
// The factor of the kept work belongs to the scaled and flipped work problem
// B_w = R B D, where R holds the row scales and D, per basis position, the factor
// s(b) of the variable b basic there: the column scale of a column (negated for a
// flipped column) or 1 / row scale for a logical.  So B x = a is solved as
// x = D B_w^-1 (R a) and y'B = c' as y = R B_w^-T (D c).  The host's solves refuse
// a factor that may not fit the basis the work holds (2009).  Inputs are checked against
// the work's dimensions before anything is read through them, and the solves use
// scratch vectors of their own, so the work's state is left as it was.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "driver/analysis/basis_ops.h"
#include "driver/ext_solver.h"
#include "mip/cut_pool.h"
#include "model/model.h"
#include "env/options/lp_options.h"
#include "simplex/simplex.h"
#include "simplex/simplex_work.h"
#include "runtime/guard.h"

ExtSolverRecord *opt_external_engine(KXmodel m) {
  if (!m->pLpOptions || !m->pLpOptions->nUseExternal || !m->pEnv) return nullptr;
  return m->pEnv->extSolver;
}

namespace {

// Cut-pool rows held apart from a branch-and-bound working model.
int pool_rows_apart(KXmodel m) {
  if (!m->pLpOptions || !m->pLpOptions->nBnbMode || !m->pCutPool || m->nCutPoolMerged) return 0;
  return m->pCutPool->count > 0 ? m->pCutPool->count : 0;
}

// Raises nCons by the pool rows for the duration of an external solve.
struct PoolRowRaise {
  KXmodel m;
  int saved;
  explicit PoolRowRaise(KXmodel model) : m(model), saved(model->nCons) {
    m->nCons += pool_rows_apart(m);
  }
  ~PoolRowRaise() { m->nCons = saved; }
  PoolRowRaise(const PoolRowRaise &) = delete;
  PoolRowRaise &operator=(const PoolRowRaise &) = delete;
};

// The kept work when it fits the model; null otherwise.
SimplexWork *kept_work(KXmodel m) {
  SimplexWork *w = m->pSimplexWork;
  if (!w || w->n != m->nVars || w->m < 0 || !w->panStatus || !w->paiHead) return nullptr;
  return w;
}

double row_factor(const SimplexWork *w, int i) {
  return w->padRowScale ? w->padRowScale[i] : 1.0;
}

// s(b) of the variable basic at position p (1 for a position no valid variable holds).
double position_factor(const SimplexWork *w, int p) {
  const int b = w->paiHead[p];
  if (b < 0 || b >= w->n + w->m) return 1.0;
  if (b < w->n) {
    double s = w->padColScale ? w->padColScale[b] : 1.0;
    if (w->paiFlipped && w->paiFlipped[b]) s = -s;
    return s;
  }
  const double r = row_factor(w, b - w->n);
  return r != 0.0 ? 1.0 / r : 1.0;
}

bool factor_usable(const SimplexWork *w) { return w->m == 0 || w->pLu != nullptr; }

// The host's solves use the factor only while it is known to fit the basis the work
// holds.  Not after a basis load or an edit that changed the basis matrix since the
// factor was made.  (The pivots of the model interface leave the factor as it is on
// purpose; the fit record tells when they are undone.)  Not while a solve of the model
// is running, as in a callback: the primal method applies a pivot to the factor only
// at the start of the next iteration, so between iterations the factor is that of the
// basis before the last pivot.  And not after a run that stopped before a verdict (an
// iteration or time limit, an interruption, a cutoff or numerical trouble): such a run
// may stop with that last pivot still to be applied.  The library's own callers solve
// right after their LP solves.
bool host_solve_refused(KXmodel model) {
  if (opt_external_engine(model)) return false;
  const SimplexWork *w = kept_work(model);
  if (!w || w->m == 0) return false;
  if (w->nFactorStale) return true;
  if (w->nStat == SPX_STAT_RUNNING) return guard_host_call_running(model);
  return w->nStat < SPX_STAT_RUNNING || w->nStat > SPX_STAT_UNBOUNDED;
}

// One solve with the work's factor: dense input of m values (consumed), result in
// *x (dense, m values).  The factor is the one the work holds; the pivots of the
// model interface leave it as it was.
int work_solve(SimplexWork *w, bool ftran, std::vector<double> &input, std::vector<double> *x) {
  const int m = w->m;
  x->assign(static_cast<std::size_t>(m) + 1, 0.0);
  if (m == 0) return 0;
  // Sparse input for the factor's sparse solve.
  std::vector<int> idx(static_cast<std::size_t>(m) + 1, 0);
  std::vector<double> val(static_cast<std::size_t>(m) + 1, 0.0);
  int k = 0;
  for (int i = 0; i < m; ++i)
    if (input[i] != 0.0) {
      idx[k] = i;
      val[k] = input[i];
      ++k;
    }
  if (k == 0) return 0;
  std::vector<int> oi(static_cast<std::size_t>(m) + 1, 0);
  std::vector<double> ov(static_cast<std::size_t>(m) + 1, 0.0);
  LuVector in{k, idx.data(), val.data()};
  LuVector out{0, oi.data(), ov.data()};
  const int st = ftran ? lu_ftran(w->pLu, &in, &out, 0) : lu_btran(w->pLu, &in, &out);
  if (st != LU_OK && st != LU_EMPTY_RESULT) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (st == LU_EMPTY_RESULT) return 0;
  if (out.count < 0) {
    for (int i = 0; i < m; ++i) (*x)[i] = ov[i];
  } else {
    for (int q = 0; q < out.count; ++q) {
      const int p = oi[q];
      if (p < 0 || p >= m) return KXERR_INFORMATION_NOT_AVAILABLE;
      (*x)[p] += ov[q];
    }
  }
  return 0;
}

int internal_sparse(KXmodel model, bool ftran, int count, const int *index, const double *value,
                    int *outCount, int *outIndex, double *outValue) {
  SimplexWork *w = kept_work(model);
  if (!w || !factor_usable(w)) return KXERR_INFORMATION_NOT_AVAILABLE;
  const int m = w->m;
  if (count < 0 || count > m) return KXERR_INDEX_OUT_OF_RANGE;
  if (count > 0 && (!index || !value)) return KXERR_ILLEGAL_NULL_POINTER;
  for (int k = 0; k < count; ++k)
    if (index[k] < 0 || index[k] >= m) return KXERR_INDEX_OUT_OF_RANGE;
  std::vector<double> input(static_cast<std::size_t>(m) + 1, 0.0);
  for (int k = 0; k < count; ++k) {
    const int i = index[k];
    input[i] += value[k] * (ftran ? row_factor(w, i) : position_factor(w, i));
  }
  std::vector<double> x;
  const int rc = work_solve(w, ftran, input, &x);
  if (rc) return rc;
  int n = 0;
  for (int p = 0; p < m; ++p) {
    if (x[p] == 0.0) continue;
    outIndex[n] = p;
    outValue[n] = x[p] * (ftran ? position_factor(w, p) : row_factor(w, p));
    ++n;
  }
  *outCount = n;
  return 0;
}

int external_sparse(KXmodel model, ExtSolverRecord *ext, bool ftran, int count,
                    const int *index, const double *value, int *outCount, int *outIndex,
                    double *outValue) {
  auto op = ftran ? ext->ftranSparse : ext->btranSparse;
  if (!model->pExtSolverData || !op) return KXERR_INFORMATION_NOT_AVAILABLE;
  const int m = opt_basis_row_count(model);
  if (count < 0 || count > m) return KXERR_INDEX_OUT_OF_RANGE;
  if (count > 0 && (!index || !value)) return KXERR_ILLEGAL_NULL_POINTER;
  for (int k = 0; k < count; ++k)
    if (index[k] < 0 || index[k] >= m) return KXERR_INDEX_OUT_OF_RANGE;
  int inCount = count;
  int r;
  {
    PoolRowRaise raise(model);
    r = op(model, model->pExtSolverData, &inCount, index, value, outCount, outIndex, outValue);
  }
  if (r) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (*outCount < 0) *outCount = 0;
  if (*outCount > m) return KXERR_INFORMATION_NOT_AVAILABLE;
  return 0;
}

int sparse_solve(KXmodel model, bool ftran, int count, const int *index, const double *value,
                 int *outCount, int *outIndex, double *outValue) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (!outCount || !outIndex || !outValue) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    if (ExtSolverRecord *ext = opt_external_engine(model))
      return external_sparse(model, ext, ftran, count, index, value, outCount, outIndex,
                             outValue);
    return internal_sparse(model, ftran, count, index, value, outCount, outIndex, outValue);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

int dense_solve(KXmodel model, bool ftran, double *in, double *out) {
  if (!model || !in || !out) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    if (ExtSolverRecord *ext = opt_external_engine(model)) {
      auto op = ftran ? ext->ftranDense : ext->btranDense;
      if (!model->pExtSolverData || !op) return KXERR_INFORMATION_NOT_AVAILABLE;
      PoolRowRaise raise(model);
      return op(model, model->pExtSolverData, in, out) ? KXERR_INFORMATION_NOT_AVAILABLE : 0;
    }
    SimplexWork *w = kept_work(model);
    if (!w || !factor_usable(w)) return KXERR_INFORMATION_NOT_AVAILABLE;
    const int m = w->m;
    // The scaled input is a copy: the caller's array reads as it was in every case.
    std::vector<double> input(static_cast<std::size_t>(m) + 1, 0.0);
    for (int i = 0; i < m; ++i) input[i] = in[i] * (ftran ? row_factor(w, i) : position_factor(w, i));
    std::vector<double> x;
    const int rc = work_solve(w, ftran, input, &x);
    if (rc) return rc;
    for (int p = 0; p < m; ++p) out[p] = x[p] * (ftran ? position_factor(w, p) : row_factor(w, p));
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace

int opt_basis_row_count(KXmodel model) {
  if (!model) return 0;
  if (opt_external_engine(model)) return model->nCons + pool_rows_apart(model);
  const SimplexWork *w = model->pSimplexWork;
  return w ? w->m : model->nCons;
}

double opt_basis_var_scale(KXmodel model, int v) {
  if (!model || opt_external_engine(model)) return 1.0;
  const SimplexWork *w = kept_work(model);
  if (!w || v < 0) return 1.0;
  double s = 1.0;
  if (v < w->n) {
    s = w->padColScale ? w->padColScale[v] : 1.0;
  } else if (v < w->n + w->m) {
    const double r = row_factor(w, v - w->n);
    s = r != 0.0 ? 1.0 / r : 1.0;
  }
  s = std::fabs(s);
  return s > 0.0 && std::isfinite(s) ? s : 1.0;
}

bool opt_kept_factor_fits(KXmodel model) {
  if (!model || opt_external_engine(model)) return true;
  const SimplexWork *w = kept_work(model);
  return !w || w->m == 0 || !w->pLu || w->nFactorStale == 0;
}

int opt_fit_kept_factor(KXmodel model) {
  if (opt_kept_factor_fits(model)) return 0;
  SimplexWork *w = kept_work(model);
  // The factor belongs to an earlier basis list: factor the one the work holds now.  A
  // later solve from this work refactors on its own (the load marked its data changed).
  // The factorisation is this call's own: the factor counts that the next solve
  // reports leave it out.
  static const int kCountItems[3] = {21500, 21501, 21502};
  int before[3] = {0, 0, 0};
  bool counted[3];
  for (int k = 0; k < 3; ++k) counted[k] = spx_get_lu_stat(w, kCountItems[k], &before[k]) == 0;
  const int st = spx_factor_basis(w);
  for (int k = 0; k < 3; ++k) {
    int after = 0;
    if (counted[k] && spx_get_lu_stat(w, kCountItems[k], &after) == 0)
      w->anLuCounted[k] += after - before[k];
  }
  w->nUpdSinceFactor = 0;
  w->nPivSinceFactor = 0;
  return st == 0 ? 0 : KXERR_INFORMATION_NOT_AVAILABLE;
}

int opt_ftran_sparse(KXmodel model, int count, const int *index, const double *value,
                     int *outCount, int *outIndex, double *outValue) {
  return sparse_solve(model, true, count, index, value, outCount, outIndex, outValue);
}

int opt_btran_sparse(KXmodel model, int count, const int *index, const double *value,
                     int *outCount, int *outIndex, double *outValue) {
  return sparse_solve(model, false, count, index, value, outCount, outIndex, outValue);
}

int opt_btran_dense_scaled(KXmodel model, double *in, double *out) {
  return dense_solve(model, false, in, out);
}

int opt_ftran_dense_scaled(KXmodel model, double *in, double *out) {
  return dense_solve(model, true, in, out);
}

KXAPI int KXdoBTRAN(KXmodel pModel, int *pnInCount, int *paiInIndex, double *padInValue,
                    int *pnOutCount, int *paiOutIndex, double *padOutValue) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (!pnInCount) return KXERR_ILLEGAL_NULL_POINTER;
  if (host_solve_refused(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  return opt_btran_sparse(pModel, *pnInCount, paiInIndex, padInValue, pnOutCount, paiOutIndex,
                          padOutValue);
}

KXAPI int KXdoFTRAN(KXmodel pModel, int *pnInCount, int *paiInIndex, double *padInValue,
                    int *pnOutCount, int *paiOutIndex, double *padOutValue) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (!pnInCount) return KXERR_ILLEGAL_NULL_POINTER;
  if (host_solve_refused(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  return opt_ftran_sparse(pModel, *pnInCount, paiInIndex, padInValue, pnOutCount, paiOutIndex,
                          padOutValue);
}
