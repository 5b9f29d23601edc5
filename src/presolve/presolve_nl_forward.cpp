// Point expansion for the evaluation forwarders of a reduced nonlinear model: each
// undo record, newest first, puts back what its reduction took out of the point and
// of the row values.
#include "presolve/presolve_nl_forward.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "model/model.h"
#include "nlp/nlp_eval.h"
#include "presolve/presolve_ctx.h"
#include "runtime/mem.h"
#include "presolve/presolve_start_point.h"

namespace {

constexpr double kInf = 1e30, kBig = 1e28;

struct Point {
  PresolveRecord *rec;
  double *x;
  bool ok(int j) const { return j >= 0 && j < rec->nCols + rec->slackCount; }
  double &X(int j) { return j < rec->nCols ? x[j] : rec->slackValues[j - rec->nCols]; }
};

}  // namespace

int pre_expand_point(PresolveRecord *rec, KXmodel, double *fullPoint, double *fullRowValues,
                     const double *reducedPoint, const double *reducedRowValues) {
  const int n = rec->nCols, m = rec->nRows;
  const int *s = rec->intStack;
  const double *reals = rec->realStack;
  Point p{rec, fullPoint};
  int pos = rec->intTop, rpos = rec->realTop;
  while (pos > 0) {
    int ni = 0, nr = 0;
    if (!pre_record_lengths(s, pos, &ni, &nr) || rpos < nr) return 0;
    const int type = s[pos - 1];
    const int *ib = s + pos - ni;           // first int of the record
    const double *rb = reals + rpos - nr;   // first real of the record
    switch (type) {
      case LPU_ROW_MAP: {
        const int cnt = s[pos - 2];
        for (int i = 0; i < m; ++i) fullRowValues[i] = 0.0;
        for (int t = 0; t < cnt; ++t)
          if (ib[t] >= 0 && ib[t] < m) fullRowValues[ib[t]] = reducedRowValues ? reducedRowValues[t] : 0.0;
        break;
      }
      case LPU_COL_MAP: {
        const int cnt = s[pos - 2];
        for (int j = 0; j < n; ++j) fullPoint[j] = 0.0;
        for (int t = 0; t < cnt; ++t)
          if (p.ok(ib[t])) p.X(ib[t]) = reducedPoint ? reducedPoint[t] : 0.0;
        break;
      }
      case LPU_COL_FROM_ROW:
      case LPU_NL_SUBST: {
        const int j = s[pos - 4], count = s[pos - 6];
        const double l = reals[rpos - 1], u = reals[rpos - 2], r = reals[rpos - 3];
        if (!p.ok(j)) return 0;
        double rest = r, aj = 0.0;
        for (int t = 0; t < count; ++t) {
          if (ib[t] == j) aj = rb[t];
          else if (p.ok(ib[t])) rest -= rb[t] * p.X(ib[t]);
        }
        if (aj != 0.0) p.X(j) = std::fmax(l, std::fmin(rest / aj, u));
        break;
      }
      case LPU_SLACK_REMOVED: {
        const int i = s[pos - 3], sc = s[pos - 2];
        const double v = reals[rpos - 1], a = reals[rpos - 2];
        if (p.ok(sc) && i >= 0 && i < m && a != 0.0) p.X(sc) = (a * v + fullRowValues[i]) / a;
        break;
      }
      case LPU_SLACK_ADDED: {
        const int sense = s[pos - 4], i = s[pos - 3], sc = s[pos - 2];
        if (p.ok(sc) && i >= 0 && i < m) fullRowValues[i] = sense >= 0 ? p.X(sc) : -p.X(sc);
        break;
      }
      case LPU_COLS_MERGED: {
        const int j1 = s[pos - 3], j2 = s[pos - 2];
        if (!p.ok(j1) || !p.ok(j2)) return 0;
        const double L1 = rb[1], U1 = rb[2], L2 = rb[3], U2 = rb[4], alpha = rb[5];
        if (alpha == 0.0) break;
        const double y = p.X(j2);
        double low, high;
        if (alpha > 0.0) {
          low = U1 >= kBig ? -kInf : y - U1 * alpha;
          high = L1 <= -kBig ? kInf : y - L1 * alpha;
        } else {
          high = U1 >= kBig ? kInf : y - U1 * alpha;
          low = L1 <= -kBig ? -kInf : y - L1 * alpha;
        }
        double v;
        if (high <= U2 + 1e-6 && high < kBig) v = high;
        else if (low > L2) v = low;
        else if (L2 > -kBig) v = L2;
        else if (U2 > high) v = high;
        else if (U2 < kBig) v = U2;
        else v = 0.0;
        p.X(j1) = (y - v) / alpha;
        p.X(j2) = v;
        break;
      }
      case LPU_COL_FIXED: {
        const int j = s[pos - 2];
        if (p.ok(j)) p.X(j) = reals[rpos - 1];
        break;
      }
      case LPU_ROW_REMOVED: {
        const int i = s[pos - 2];
        if (i >= 0 && i < m) fullRowValues[i] = 0.0;
        break;
      }
      default:  // dropped and merged rows change no value
        break;
    }
    pos -= ni;
    rpos -= nr;
  }
  return 1;
}

// The MIP postsolve (its header shares a record name with this presolve's).
void mpre_postsolve_mip(PresolveRecord *record, KXmodel model, double *out, const double *reduced,
                        int *error);

namespace {

// The full model whose presolve produced R, or null when R is not such a model.
KXmodel full_model_of(KXmodel R) {
  KXmodel F = R ? R->pFullModel : nullptr;
  if (!F || F->pPresolvedModel != R || !F->pPresolveRecord) return nullptr;
  PresolveRecord *rec = F->pPresolveRecord;
  if (!rec->nlFullPoint || !rec->nlRowMap) return nullptr;
  return F;
}

// Reduced row values of the last expanded point: the tail of the full-point block.
double *reduced_rows(PresolveRecord *rec) {
  return rec->nlLastDir + rec->nReducedCols;
}

bool differs(const double *a, const double *b, int n) {
  for (int k = 0; k < n; ++k)
    if (!(a[k] == b[k])) return true;  // NaN (nothing stored yet) always differs
  return false;
}

// Full column of reduced column t, or -1 for an appended slack column or a bad index.
int full_col(const PresolveRecord *rec, int t) {
  if (t < 0 || t >= rec->nReducedCols) return -1;
  const int j = rec->nlColMap[t];
  return j >= 0 && j < rec->nCols ? j : -1;
}

// R's row values at x, one per current row of R, into out (R->nCons + 1 entries).  R's
// callback is this forwarder: it is kept out of the row evaluation so that it cannot
// re-enter itself; only the linear and quadratic parts of R's rows are needed here.
void reduced_row_values(KXmodel R, const double *x, double *out) {
  int failures = 0;
  const KXmdlAnyFn self = R->pfFuncEval;
  R->pfFuncEval = nullptr;
  (void)nlp_constraint_values(R, x, out, &failures, 0, 0);
  R->pfFuncEval = self;
}

// Takes the reduced point x: stores it, computes R's row values there and expands both
// (a MIP record maps the point through the MIP postsolve, which needs no row values).
// R may have gained rows since the forwarders were set up (the cut rows of a MIP solve
// on it): those are evaluated apart, and only the rows presolve made are kept here.
void expand_at(PresolveRecord *rec, KXmodel F, KXmodel R, const double *x, bool mip) {
  std::memcpy(rec->nlLastPoint, x, sizeof(double) * static_cast<std::size_t>(rec->nReducedCols));
  double *rows = reduced_rows(rec);
  if (R->nCons > rec->nReducedRows) {
    std::vector<double> all(static_cast<std::size_t>(R->nCons) + 1);
    reduced_row_values(R, x, all.data());
    std::copy(all.begin(), all.begin() + rec->nReducedRows, rows);
  } else {
    reduced_row_values(R, x, rows);
  }
  if (mip) {
    int err = 0;
    mpre_postsolve_mip(rec, nullptr, rec->nlFullPoint, x, &err);
    return;
  }
  (void)pre_expand_point(rec, F, rec->nlFullPoint, rec->nlFullPoint + rec->nCols, x, rows);
}

}  // namespace

int pre_fde_forward_through(KXmodel R, void *data, int base, int row, int mode, double *x,
                            int newPoint, int *cols, int count, double *value, double *jac,
                            int *errors, int mipStack) {
  KXmodel F = full_model_of(R);
  if (!F) return KXERR_ILLEGAL_NULL_POINTER;
  return pre_fde_forward_record(R, F, F->pPresolveRecord, data, base, row, mode, x, newPoint, cols, count, value,
                                jac, errors, mipStack);
}

int pre_fde_forward_record(KXmodel R, KXmodel F, PresolveRecord *rec, void *data, int base, int row, int mode,
                           double *x, int newPoint, int *cols, int count, double *value, double *jac, int *errors,
                           int mipStack) {
  if (!F || !F->pfFuncEval || !x || !rec || !rec->nlFullPoint || !rec->nlRowMap) return KXERR_ILLEGAL_NULL_POINTER;
  const bool derivs = mode > 1 && cols && count > 0 && jac;
  // The work list has one slot per reduced column.
  if (derivs && count > rec->nReducedCols) return KXERR_INDEX_OUT_OF_RANGE;
  // Appended slack columns have no counterpart in the full model's functions: they are
  // left out of the list handed over and their partials are 0.
  int passed = 0;
  if (derivs) {
    for (int k = 0; k < count; ++k) {
      const int j = full_col(rec, cols[k] - base);
      if (j >= 0) rec->nlColList[passed++] = j;
    }
  }
  int r = row;
  if (r >= 0 && base) --r;
  if (r < -1 || r >= R->nCons) return KXERR_ROW_INDEX_OUT_OF_RANGE;
  // A row added to R after presolve (a cut) has no counterpart in the full model.
  const bool added = r >= rec->nReducedRows;
  const int fullRow = r < 0 || added ? -1 : rec->nlRowMap[r];

  if (!newPoint && differs(x, rec->nlLastPoint, rec->nReducedCols)) newPoint = 1;
  if (newPoint) expand_at(rec, F, R, x, mipStack != 0);

  const bool nonlinear =
      r < 0 ? R->nNLPobj > 0 : (!added && R->panNLPRowLen && R->panNLPRowLen[r] > 0);
  if (!nonlinear) {
    // Linear in the reduced model: evaluated from R's own data.
    if (mode == 2) return 0;
    if (value) {
      if (r < 0) {
        double obj = 0.0;
        (void)KXcalcObjFunc(R, x, &obj);
        *value = obj;
      } else if (added) {
        std::vector<double> all(static_cast<std::size_t>(R->nCons) + 1);
        reduced_row_values(R, x, all.data());
        *value = -all[static_cast<std::size_t>(r)];
      } else {
        *value = -reduced_rows(rec)[r];
      }
    }
    return 0;
  }

  if (derivs)
    for (int k = 0; k < passed; ++k) rec->nlDeriv[rec->nlColList[k]] = 0.0;
  const KXfuncEvalFunc_t f = reinterpret_cast<KXfuncEvalFunc_t>(F->pfFuncEval);
  LpNlpSolution *sol = F->pSolution;
  F->pSolution = nullptr;
  const int rc = f(F, data, 0, fullRow, mode, rec->nlFullPoint, newPoint,
                   derivs ? rec->nlColList : nullptr, derivs ? passed : 0, value,
                   rec->nlDeriv, errors);
  F->pSolution = sol;
  // The full model's error code moves to the reduced model.  A stop that the host asked
  // for while the full model's functions ran is the reduced model's stop too: it is the
  // reduced model that the solver works on and that must see it.
  if ((mipStack || F->nLastError == KXERR_USER_INTERRUPT) && F->nLastError) {
    R->nLastError = F->nLastError;
    F->nLastError = 0;
  }

  if (derivs) {
    for (int k = 0; k < count; ++k) {
      const int t = cols[k] - base;
      const int j = full_col(rec, t);
      if (t >= 0 && t < rec->nReducedCols) jac[t] = j >= 0 ? rec->nlDeriv[j] : 0.0;
    }
  }
  if ((mode == 1 || mode == 3) && r < 0 && value && R->dObjConst != F->dObjConst)
    *value = *value - R->dObjConst + F->dObjConst;
  // The host gives a row's whole left-hand side; the reduced model keeps such a row with
  // right-hand side 0, so it is handed the value less the full row's right-hand side.
  if ((mode == 1 || mode == 3) && r >= 0 && value) *value -= F->padB[fullRow];
  return rc;
}

int pre_hess_forward_through(KXmodel R, void *data, int row, double *x, double *dir,
                             double *arg1, double *arg2, int newPoint, int count, int *cols,
                             double *out, int mipStack) {
  KXmodel F = full_model_of(R);
  if (!F) return KXERR_ILLEGAL_NULL_POINTER;
  return pre_hess_forward_record(R, F, F->pPresolveRecord, data, row, x, dir, arg1, arg2, newPoint, count, cols,
                                 out, mipStack);
}

int pre_hess_forward_record(KXmodel R, KXmodel F, PresolveRecord *rec, void *data, int row, double *x, double *dir,
                            double *arg1, double *arg2, int newPoint, int count, int *cols, double *out,
                            int mipStack) {
  (void)arg1;
  (void)arg2;
  if (!F || !F->pfHessdc || !x || !dir || !rec || !rec->nlFullPoint || !rec->nlHessDir)
    return KXERR_ILLEGAL_NULL_POINTER;
  const int nr = rec->nReducedCols;
  if (row < -1 || row >= R->nCons) return KXERR_ROW_INDEX_OUT_OF_RANGE;
  // The work list has one slot per reduced column.
  if (count > nr) return KXERR_INDEX_OUT_OF_RANGE;
  // A row added to R after presolve (a cut) is linear: no second derivatives.
  if (row >= rec->nReducedRows) {
    for (int k = 0; k < count && out; ++k) out[k] = 0.0;
    return 0;
  }
  int passed = 0;
  for (int k = 0; k < count && cols; ++k) {
    const int j = full_col(rec, cols[k]);
    if (j >= 0) rec->nlColList[passed++] = j;
  }
  // The point cache is the one the function forwarder keeps: a point it has not seen
  // is expanded with R's row values at that point, so the cached full point, row
  // values and reduced point always belong together.
  const bool pointNew = newPoint || differs(x, rec->nlLastPoint, nr);
  if (pointNew) expand_at(rec, F, R, x, mipStack != 0);
  if (pointNew || differs(dir, rec->nlLastDir, nr)) {
    newPoint = 1;
    std::memcpy(rec->nlLastDir, dir, sizeof(double) * static_cast<std::size_t>(nr));
    for (int j = 0; j < rec->nCols; ++j) rec->nlHessDir[j] = 0.0;
    for (int t = 0; t < nr; ++t) {
      const int j = full_col(rec, t);
      if (j >= 0) rec->nlHessDir[j] = dir[t];
    }
  }
  const int fullRow = row < 0 ? -1 : rec->nlRowMap[row];
  const KXhessdcFunc_t h = reinterpret_cast<KXhessdcFunc_t>(F->pfHessdc);
  LpNlpSolution *sol = F->pSolution;
  F->pSolution = nullptr;
  const int rc = h(F, data, fullRow, rec->nlFullPoint, rec->nlHessDir,
                   static_cast<double *>(rec->nlHessArg1), static_cast<double *>(rec->nlHessArg2),
                   newPoint, passed, rec->nlColList, out);
  F->pSolution = sol;
  if (mipStack && F->nLastError) {
    R->nLastError = F->nLastError;
    F->nLastError = 0;
  }
  return rc;
}

int pre_fde_forward(KXmodel R, void *data, int base, int row, int mode, double *x,
                    int newPoint, int *cols, int count, double *value, double *jac,
                    int *errors) {
  return pre_fde_forward_through(R, data, base, row, mode, x, newPoint, cols, count, value, jac,
                                 errors, 0);
}

int pre_hess_forward(KXmodel R, void *data, int row, double *x, double *dir, double *arg1,
                     double *arg2, int newPoint, int count, int *cols, double *out) {
  return pre_hess_forward_through(R, data, row, x, dir, arg1, arg2, newPoint, count, cols, out, 0);
}

int pre_nl_forward_setup(PresolveRecord *rec, KXmodel model, KXmodel R, const int *colMap,
                         int newCols, const int *rowMap, int nRows) {
  if (!rec || !model || !R) return 0;
  if ((model->nNLPnnz <= 0 && model->nNLPobj <= 0) || !model->pfFuncEval) return 0;
  if (R->nNLPnnz <= 0 && R->nNLPobj <= 0) return 0;
  const int n = rec->nCols, m = rec->nRows, newRows = R->nCons;
  const bool hess = model->pfHessdc != nullptr;
  mem_free(&rec->nlFullPoint);
  mem_free(&rec->nlRowMap);
  // Full point, full row values, derivatives, last point; with second derivatives the
  // direction in full columns and the last direction; then R's row values (+1).  The
  // direction has its own area: sharing it with the derivatives would let a function
  // evaluation between two second-derivative calls at one point spoil the direction.
  const long long nd = static_cast<long long>(n) + m + n + newCols + (hess ? n + newCols : 0) +
                       newRows + 1 + (hess ? 0 : newCols);
  const long long ni = static_cast<long long>(newRows) + 2LL * newCols + 1;
  if (mem_calloc_doubles(&rec->nlFullPoint, static_cast<mem_count_t>(nd), MEM_HERE) != 0 ||
      mem_calloc_ints(&rec->nlRowMap, static_cast<mem_count_t>(ni), MEM_HERE) != 0) {
    mem_free(&rec->nlFullPoint);
    mem_free(&rec->nlRowMap);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  double *d = rec->nlFullPoint + n + m;
  rec->nlDeriv = d;
  d += n;
  rec->nlLastPoint = d;
  d += newCols;
  rec->nlHessDir = hess ? d : nullptr;
  d += hess ? n : 0;
  rec->nlLastDir = d;  // without second derivatives only the row values follow it
  d += newCols;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int t = 0; t < newCols; ++t) rec->nlLastPoint[t] = rec->nlLastDir[t] = nan;
  rec->nlColMap = rec->nlRowMap + newRows;
  rec->nlColList = rec->nlColMap + newCols;
  rec->nlHessArg1 = rec->nlHessArg2 = nullptr;
  for (int i = 0; i < nRows; ++i)
    if (rowMap[i] >= 0 && rowMap[i] < newRows) rec->nlRowMap[rowMap[i]] = i;
  for (int t = 0; t < newCols; ++t) rec->nlColMap[t] = colMap[t];
  rec->nReducedCols = newCols;
  rec->nReducedRows = newRows;
  return 1;
}

int pre_nl_forward_install(PresolveRecord *rec, KXmodel model, KXmodel R, const int *colMap,
                           int newCols, const int *rowMap, int nRows) {
  const int s = pre_nl_forward_setup(rec, model, R, colMap, newCols, rowMap, nRows);
  if (s != 1) return s;
  (void)KXsetFDECallback(R, pre_fde_forward, model->pvFuncEvalData);
  if (model->pfHessdc) (void)KXsetHessdccalc(R, pre_hess_forward, model->pvHessData);
  return 0;
}
