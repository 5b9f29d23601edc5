// Tests of points that do not trust a local solver's own report: integrality, bounds,
// every row evaluated at the point with a tolerance that adapts to the model, and
// interval evaluation of the rows over a tiny box around the point.  Rows read g(x)
// against 0: 'L' holds for g <= 0, 'G' for g >= 0, 'E' for g = 0.
#include <algorithm>
#include <cmath>
#include <vector>

#include "env/options/gop_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "global/gop.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/loader/records.h"
#include "runtime/mem.h"

namespace {

const NlpVarData *vars_of(KXmodel m) {
  return m && m->pInstructList ? m->pInstructList->pVars : nullptr;
}
const CodeBlock *rows_of(KXmodel m) {
  return m && m->pInstructList ? m->pInstructList->pRows : nullptr;
}
// Unlike the two lookups above, this reads the model without a null test, so callers first make
// sure that vars_of or rows_of found something.
double flttol(KXmodel m) { return m->pGopOptions ? m->pGopOptions->dFltTol : 1e-10; }
double boxtol(KXmodel m) { return m->pGopOptions ? m->pGopOptions->dBoxTol : 1e-6; }

// Rule A: nearest integer with tolerance t.
double nearest_a(double x, double t) {
  if (std::fabs(x) <= t) return 0.0;
  // Adding t before truncating lifts a value just below an integer onto it. Anything farther off
  // is only cut, so 2.7 gives 2; the caller then sees a distance of 0.7 and rejects the point.
  return x > t ? std::trunc(x + t) : std::trunc(x - t);
}

// Rule B: truncation moved by one when the fraction passes one half.
double nearest_b(double x) {
  double r = std::trunc(x);
  const double f = x - r;
  // An exact half stays with the truncated value: 2.5 gives 2 and -2.5 gives -2, while 2.7 gives
  // 3.
  if (f > 0.5) r += 1;
  else if (f < -0.5) r -= 1;
  return r;
}

// The point of a source: 1 the MIP record, 2 the global record, other the LP/NLP record.
const double *source_point(KXmodel m, int src, int *len) {
  if (src == 1 && m->pMipSolution) {
    *len = m->pMipSolution->nXLen;
    return m->pMipSolution->padX;
  }
  if (src == 2 && m->pGopSolution) {
    *len = m->pGopSolution->nXLen;
    return m->pGopSolution->padX;
  }
  // A missing MIP or global record does not fall back to the LP/NLP one: the caller gets null and
  // a length of 0.
  if (src != 1 && src != 2 && m->pSolution) {
    *len = m->pSolution->nVarsCap;
    return m->pSolution->padX;
  }
  *len = 0;
  return nullptr;
}

// Bounds row i over the box from lo to up, leaving the enclosure in *a and *b. A nonzero return
// means the evaluation failed, and the callers here then fail their test.
int row_interval(KXmodel m, int i, const double *lo, const double *up, double *a, double *b) {
  double v = 0.0;
  return KXexecuteInstruct(m, 3, 1, i, 0, 0, 0, lo, lo, up, &v, nullptr, a, b);
}

int row_value(KXmodel m, int i, const double *x, double *v) {
  return KXexecuteInstruct(m, 1, 1, i, 0, 0, 0, x, nullptr, nullptr, v, nullptr, nullptr, nullptr);
}

// True only when the whole enclosure lies on the wrong side of 0 by more than slack. For 'E' with
// no slack, [-0.1, 0.2] passes because it contains 0, while [0.01, 0.2] is a violation.
bool interval_violates(char type, double a, double b, double slack) {
  switch (type) {
    case 'E': return a > slack || b < -slack;
    case 'L': return a > slack;
    case 'G': return b < -slack;
    default: return false;
  }
}

}  // namespace

int gop_col_in_constraints(KXmodel model, int j) {
  if (!model || j < 0 || j >= model->nVars) return 0;
  if (model->panAcols && model->panAcols[j] > 0) return 1;
  // A column without a cost is reported as constrained even if it appears nowhere; 0 is left for a
  // column with a cost and no other use, or for an invalid index.
  if (!model->padC || model->padC[j] == 0.0) return 1;
  // A column of the nonlinear rows keeps its integrality too.
  if (model->panNLPcols && model->panNLPcols[j] > 0) return 1;
  if (model->paiNLPobj)
    for (int k = 0; k < model->nNLPobj; ++k)
      if (model->paiNLPobj[k] == j) return 1;
  // So does a column of a quadratic term, of the objective or of a row: quadratic data
  // are kept apart from the nonlinear-column lists, which then leave it out.
  if (model->paiQCcols1 && model->paiQCcols2)
    for (int k = 0; k < model->nQCnnz; ++k)
      if (model->paiQCcols1[k] == j || model->paiQCcols2[k] == j) return 1;
  return 0;
}

// First column of the point outside the model's column bounds by more than tol
// (relative to bounds beyond 1 in magnitude), or -1.  A re-solved point comes from a
// box built around another model's point; when that point lay outside a bound, the box
// lies outside it too, and the row and bound tests of the re-solve only see that box.
int gop_first_col_out_of_bounds(KXmodel model, const double *px, int n, double tol) {
  if (!model->padL || !model->padU) return -1;
  // With tol 1e-6, a bound of 1000 may be passed by 0.001, while a bound of 0.5 may be passed by
  // 1e-6 only.
  for (int j = 0; j < std::min(n, model->nVars); ++j)
    if (px[j] < model->padL[j] - tol * std::max(1.0, std::fabs(model->padL[j])) ||
        px[j] > model->padU[j] + tol * std::max(1.0, std::fabs(model->padU[j])))
      return j;
  return -1;
}

// The verdict goes to *out, and the return value is 0 in either case. Missing variables or bound
// arrays leave the verdict at 1.
int gop_nl_bounds_moderate(KXmodel model, int skip, const double *lower, const double *upper,
                           int *out) {
  const NlpVarData *v = vars_of(model);
  int ok = 1;
  const int n = v ? v->nCount : 0;
  for (int j = 0; j < n && lower && upper; ++j) {
    // Columns past nVars have no entry in panNLPcols, so they are not filtered out and their
    // bounds are tested too.
    if (model->panNLPcols && j < model->nVars && model->panNLPcols[j] <= 0) continue;
    if (j == skip) continue;
    if (std::fabs(lower[j]) > 1e6 || std::fabs(upper[j]) > 1e6) {
      ok = 0;
      break;
    }
  }
  if (out) *out = ok;
  return 0;
}

// Returns 1 for a point that passes and 0 for one that fails, lacks data or cannot be evaluated; a
// failed allocation returns its error code instead, so the result is not a plain yes or no.
int gop_check_int_point(KXmodel model, int src) {
  const NlpVarData *v = vars_of(model);
  const CodeBlock *rows = rows_of(model);
  if (!v || !rows) return 0;
  const double t = flttol(model), bt = boxtol(model);
  const int n = v->nCount;
  std::vector<double> lo, up;
  try {
    lo.resize(n);
    up.resize(n);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  int len = 0;
  const double *x = source_point(model, src, &len);
  if (!x || len < std::min(n, model->nVars)) return 0;
  // Integrality is tested for a MIP point, and for a global point if the list has integer
  // variables, but not for an LP/NLP point.
  if (src == 1 || (src == 2 && v->nIntCount > 0)) {
    for (int j = 0; j < n && j < len; ++j) {
      if (v->pachType[j] == 'C') continue;
      const double r = nearest_a(x[j], t);
      if (std::fabs(x[j] - r) > t) return 0;
      if (v->pachType[j] == 'B' && !(r > -t && r < 1 + t)) return 0;
    }
  }
  for (int j = 0; j < n; ++j) {
    const double p = j < len ? x[j] : v->padStart[j];
    // The margin is the larger of a relative and an absolute one: with bt 1e-6, a value of 100
    // gets about 1e-4 each way and 0 still gets 1e-6. Taking the minimum and maximum also puts the
    // ends in order for a negative p, where a exceeds b.
    const double a = p * (1 - bt), b = p * (1 + bt);
    lo[j] = std::min({a, b, p - bt});
    up[j] = std::max({a, b, p + bt});
  }
  for (int i = 0; i < rows->nFuncs; ++i) {
    double a = 0.0, b = 0.0;
    if (row_interval(model, i, lo.data(), up.data(), &a, &b)) return 0;
    if (interval_violates(rows->pachType[i], a, b, 0.0)) return 0;
  }
  return 1;
}

// Returns 1 or 0 and describes the worst finding. *worstIndex is a column when *worst is negative
// and a row when it is positive; -1 with 1e30 means there was no point or no rows to test.
int gop_check_point_feasible(KXmodel model, int src, int *worstIndex, double *worst) {
  int wi = -1;
  double w = 0.0;
  int result = 1;
  const NlpVarData *v = vars_of(model);
  const CodeBlock *rows = rows_of(model);
  int len = 0;
  const double *x = model ? source_point(model, src, &len) : nullptr;
  if (!v || !rows || !x) {
    result = 0;
    w = 1e30;
  } else {
    const double bt = boxtol(model), ft = flttol(model);
    const double it = model->pMipOptions ? model->pMipOptions->dIntTol : 1e-6;
    const double rt = model->pMipOptions ? model->pMipOptions->dRelIntTol : 8e-6;
    const double nt = model->pNlpOptions ? model->pNlpOptions->dFeasTol : 1e-6;
    const bool nonlinear = model->nNLPnnz + model->nNLPobj >= 1;
    // A model without nonlinear terms keeps this huge tolerance and skips the column tests, so its
    // rows are in practice measured rather than judged.
    double tol = 1e30;
    if (nonlinear) {
      double lo = 0.0, hi = 0.0;
      const int erc = gop_objective_interval(model, v->padLower, v->padUpper, &lo, &hi);
      const int bigRow = model->nInstMaxCoefCon;
      const bool bigE = bigRow < 0 || (bigRow < rows->nFuncs && rows->pachType[bigRow] == 'E');
      // The row tolerance is loosest for huge coefficients and tightest for an objective whose
      // interval is a single value; dFeasTol can raise it but not lower it. With dFeasTol 1e-6 the
      // usual case gives 0.005.
      if (model->dInstMaxCoef > 1e10 && bigE) tol = std::max(0.1, nt);
      else if (erc == 0 && lo == hi) tol = std::max(1e-4, nt);
      else tol = std::max(0.005, nt);
      const int nv = std::min(v->nCount, len);
      for (int j = 0; j < nv && result; ++j) {
        const double p = x[j], l = v->padLower[j], u = v->padUpper[j];
        if (p < l - bt || p > u + bt) {
          result = 0;
          wi = j;
          w = p <= l - bt ? -(l - p) : -(p - u);
          break;
        }
        if (v->pachType[j] == 'C') continue;
        const double r = nearest_b(p);
        double d = std::fabs(p - r);
        if (d > it) {
          result = 0; wi = j; w = -d;
          break;
        }
        // A nonzero r is at least 1 in magnitude, so the division cannot enlarge d; the relative
        // test adds something only where dRelIntTol is below dIntTol.
        if (std::fabs(r) > ft) d /= std::fabs(r);
        if (d > rt) {
          result = 0; wi = j; w = -d;
          break;
        }
      }
    }
    if (result) {
      // The evaluator needs the point over every instruction-list variable.
      std::vector<double> pt(v->padStart, v->padStart + v->nCount);
      // Variables beyond the point's length keep their start values.
      for (int j = 0; j < std::min(len, v->nCount); ++j) pt[j] = x[j];
      for (int i = 0; i < rows->nFuncs; ++i) {
        double g = 0.0;
        if (row_value(model, i, pt.data(), &g)) {
          result = 0; w = 1e30; wi = i;
          break;
        }
        const char t = rows->pachType[i];
        double viol = 0.0;
        if (t == 'E') viol = std::fabs(g);
        else if (t == 'L' && g > 0) viol = g;
        else if (t == 'G' && g < 0) viol = -g;
        // The largest residual is recorded even when it is within tolerance, so a passing point
        // still reports its worst row. A failing row ends the loop, and rows after it are not
        // compared.
        if (viol > w) {
          w = viol;
          wi = i;
        }
        if ((t == 'E' && std::fabs(g) > tol) || (t == 'L' && g > tol) || (t == 'G' && g < -tol)) {
          result = 0; w = std::fabs(g); wi = i;
          break;
        }
      }
    }
  }
  if (worstIndex) *worstIndex = wi;
  if (worst) *worst = w;
  return result;
}

// Tells whether a is above b by more than half of dOptTol, both in the mode's measure and
// absolutely; a below b gives 0. In mode 2 with 1e-6, 1000.001 against 1000 passes with a ratio
// near 1e-6, but 1000.0001 does not.
int gop_gap_exceeds(KXmodel model, double a, double b) {
  const GopOptions *o = model ? model->pGopOptions : nullptr;
  const int mode = o ? o->nOptChkMd : 2;
  const double ft = o ? o->dFltTol : 1e-10, opt = o ? o->dOptTol : 1e-6;
  const double d = a - b, m = std::max(std::fabs(a), std::fabs(b));
  double r = 0.0;
  if (mode == 0) {
    r = d;
  } else if (mode == 1 || mode == 2) {
    r = m >= ft ? d / m : d;
    // Mode 2 takes the smaller measure, so values below 1 in magnitude are compared absolutely
    // instead of having their difference blown up.
    if (mode == 2 && std::fabs(r) > std::fabs(d)) r = d;
  }
  return r > opt / 2 && d > opt / 2 ? 1 : 0;
}

int gop_fix_start_point(KXmodel model) {
  if (!model || !model->pInstructList || !model->pInstructList->pVars)
    return KXERR_ILLEGAL_NULL_POINTER;
  NlpVarData *v = model->pInstructList->pVars;
  if (v->nCount <= 0) return 0;
  if (!v->padStart &&
      mem_calloc_doubles(&v->padStart, std::max(v->nCap, v->nCount), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  if (!v->padLower || !v->padUpper) return 0;
  for (int j = 0; j < v->nCount; ++j) {
    const double lo = v->padLower[j], up = v->padUpper[j];
    double &p = v->padStart[j];
    // NaN must be handled first, as the comparisons below are all false for it and would leave it
    // in place.
    if (std::isnan(p)) p = 0.5 * (lo + up);
    // A start less than 1e-10 outside a bound moves onto it, and one farther out goes to the
    // middle. For bounds 0 and 10, -5e-11 becomes 0 and -0.5 becomes 5.
    if (lo > p && p > lo - 1e-10) p = lo;
    else if (up < p && p < up + 1e-10) p = up;
    else if (p > up || p < lo) p = 0.5 * (lo + up);
  }
  return 0;
}

// Measures raw violations without a tolerance. x must be writable because the objective column is
// zeroed for a moment and then restored.
void gop_point_row_violation(KXmodel model, int objcol, int objrow, double *x, double *average,
                             double *largest, int *largestRow, double *objValue) {
  double obj = -1e30;
  if (objrow < 0 && objcol >= 0) obj = x[objcol];
  double sum = 0.0, big = 0.0;
  int bigRow = -1;
  const CodeBlock *rows = rows_of(model);
  const int nr = rows ? rows->nFuncs : 0;
  for (int i = 0; i < nr; ++i) {
    double g = 0.0;
    if (i == objrow && objcol >= 0) {
      const double keep = x[objcol];
      x[objcol] = 0.0;
      // With the objective column at 0, what remains of the row is taken as the objective. If the
      // evaluation fails, obj stays at -1e30; either way the row is left out of the violations.
      if (row_value(model, i, x, &g) == 0) obj = g;
      x[objcol] = keep;
      continue;
    }
    if (row_value(model, i, x, &g)) continue;
    const char t = rows->pachType[i];
    const bool violated = (t == 'E' && g != 0) || (t == 'G' && g < 0) || (t == 'L' && g > 0);
    if (!violated) continue;
    sum += std::fabs(g);
    if (std::fabs(g) > big) {
      big = std::fabs(g);
      bigRow = i;
    }
  }
  // The mean is over all rows, including satisfied ones, the objective row and rows that could not
  // be evaluated: violations of 0.2 and 0.6 among four rows average 0.2. The maximum avoids a
  // division by zero.
  if (average) *average = sum / std::max(nr, 1);
  if (largest) *largest = big;
  if (largestRow) *largestRow = bigRow;
  if (objValue) *objValue = obj;
}

// Reports the largest distance to an integer, at most 0.5, and its column, or 0 and -1 when no
// column is off. Bounds are not looked at.
void gop_point_int_violation(KXmodel model, const double *x, double *largest, int *column) {
  double big = 0.0;
  int col = -1;
  for (int j = 0; model && model->pachVarTypes && j < model->nVars; ++j) {
    if (model->pachVarTypes[j] == 'C') continue;
    const double d = std::fabs(x[j] - nearest_b(x[j]));
    if (d > big) {
      big = d;
      col = j;
    }
  }
  if (largest) *largest = big;
  if (column) *column = col;
}

// A result of 1 means no row was proved violated over the box, not that each point in it is
// feasible. A model without rows passes here, while gop_check_point_ia_tol returns 0 for it.
int gop_check_box_ia(KXmodel model, const double *lower, const double *upper) {
  const CodeBlock *rows = rows_of(model);
  for (int i = 0; rows && i < rows->nFuncs; ++i) {
    double a = 0.0, b = 0.0;
    if (row_interval(model, i, lower, upper, &a, &b)) return 0;
    if (interval_violates(rows->pachType[i], a, b, 0.0)) return 0;
  }
  return 1;
}

// x must cover every instruction-list variable, since no start values fill in here.
int gop_check_point_ia_tol(KXmodel model, const double *x) {
  const NlpVarData *v = vars_of(model);
  const CodeBlock *rows = rows_of(model);
  if (!v || !rows) return 0;
  const double ft = flttol(model);
  std::vector<double> lo(v->nCount), up(v->nCount);
  for (int j = 0; j < v->nCount; ++j) {
    lo[j] = x[j] - ft;
    up[j] = x[j] + ft;
  }
  for (int i = 0; i < rows->nFuncs; ++i) {
    double a = 0.0, b = 0.0;
    if (row_interval(model, i, lo.data(), up.data(), &a, &b)) return 0;
    // The slack of a tenth of the tolerance forgives an enclosure that misses 0 by rounding: with
    // 1e-10, an 'L' row fails only if its lower end is above 1e-11.
    if (interval_violates(rows->pachType[i], a, b, 0.1 * ft)) return 0;
  }
  return 1;
}

// Same evaluation as row_interval, but with 0 in the third argument to pick the objective. The
// ends should be used only when the return value is 0, as gop_check_point_feasible does.
int gop_objective_interval(KXmodel model, const double *lower, const double *upper, double *lo,
                           double *hi) {
  double v = 0.0;
  return KXexecuteInstruct(model, 3, 0, 0, 0, 0, 0, lower, lower, upper, &v, nullptr, lo, hi);
}
