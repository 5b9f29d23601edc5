// Integer ranges rounded inward, integer columns of a point rounded to their integers,
// the clamp to the library's infinity, and the width, distance and reduction measures of
// boxes and vectors.
#include <algorithm>
#include <cmath>

#include "global/box_pool.h"
#include "global/gop.h"
#include "model/model.h"
#include "model/solution.h"
#include "env/options/mip_options.h"
#include "nlp/loader/records.h"
#include "env/options/gop_options.h"

namespace {

constexpr double kSlack = 1e-6;

// floor(up), with values within 1e-6 below an integer rounded up to it.
double round_upper(double up) {
  // trunc rounds toward zero, so it is the floor only for positive values. 2.9999995 gives 3 by
  // the slack and 2.5 gives 2; below zero, -2.0000005 snaps up to -2, while -2.5 falls through to
  // trunc(-3.5) = -3.
  const double r = std::trunc(up);
  if (up > 0) return (r + 1) - up < kSlack ? r + 1 : r;
  if (up - (r - 1) < kSlack) return r - 1;
  if (r - up < kSlack) return r;
  return std::trunc(up - 1);
}

// ceil(lo), with values within 1e-6 above an integer rounded down to it.
double round_lower(double lo) {
  // Here trunc is already the ceiling for negative values: -2.3 gives -2, and only a value such as
  // -2.9999995 snaps down to -3. On the positive side 2.0000005 gives 2 and 2.3 gives 3.
  const double r = std::trunc(lo);
  if (lo > 0) return lo - r < kSlack ? r : r + 1;
  return lo - (r - 1) < kSlack ? r - 1 : r;
}

}  // namespace

// Returns 3 when no integer fits and then hands back the unrounded ends: [2.2, 2.8] rounds to 3
// and 2, so the caller gets 2.2 and 2.8. Type 'C' passes unchanged, and either output may be null.
int gop_round_int_range(double lo, double up, double *nlo, double *nup, char type) {
  if (type != 'C') {
    const double a = round_lower(lo), b = round_upper(up);
    if (b >= a) {
      if (nlo) *nlo = a;
      if (nup) *nup = b;
      return 0;
    }
    if (nlo) *nlo = lo;
    if (nup) *nup = up;
    return 3;
  }
  if (nlo) *nlo = lo;
  if (nup) *nup = up;
  return 0;
}

// On a return of 3 the columns before the empty one are already rounded, while that column and the
// later ones keep their old bounds.
int gop_box_round_int(GopBox *box, const char *types, int n) {
  if (!box || !types || box->nvars <= 0 || n <= 0) return 0;
  const int m = std::min(n, box->nvars);
  for (int j = 0; j < m; ++j) {
    if (types[j] == 'C') continue;
    const double a = round_lower(box->lower[j]), b = round_upper(box->upper[j]);
    if (b < a) return 3;
    double p = box->point[j];
    // A point inside the rounded range is left alone, even when fractional; one that misses an end
    // by less than 1e-10 is moved onto that end.
    if (a <= p && p <= b) {
    } else if (b < p && p < b + 1e-10) {
      p = b;
    } else if (a - 1e-10 < p && p < a) {
      p = a;
    } else {
      // A point clearly outside is replaced: [3, 7] gives 5, while [3, 4] gives its upper end 4.
      // Such a move also lowers the point type from 4 to 3 or from 2 to 1, which the tiny moves
      // above do not.
      p = b - a > 1 ? std::trunc(0.5 * (a + b)) : b;
      if (box->boxpttyp[0] == 4) box->boxpttyp[0] = 3;
      else if (box->boxpttyp[0] == 2) box->boxpttyp[0] = 1;
    }
    box->lower[j] = a;
    box->upper[j] = b;
    box->point[j] = p;
  }
  return 0;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double gop_round_nearest(double x) {
  const double r = std::trunc(x), f = x - r;
  if (std::fabs(f) < 0.5) return r;
  return x >= 0 ? r + 1 : r - 1;
}

void gop_round_nearest_vec(double *x, const char *types, int n, int m) {
  if (!x || !types || n <= 0 || m <= 0) return;
  for (int j = 0; j < n; ++j)
    if (types[j] != 'C') x[j] = gop_round_nearest(x[j]);
}

void gop_clamp_infinite(double lo, double up, double *olo, double *oup) {
  double a = lo, b = up;
  // A range wholly beyond one infinity collapses onto it: (-3e30, -2e30) becomes -1e30 at both
  // ends.
  if (lo < -1e30 && up < -1e30) {
    a = b = -1e30;
  } else if (lo < -1e30) {
    a = -1e30;
  } else if (lo <= 1e30 && up > 1e30) {
    b = 1e30;
  } else if (lo > 1e30 && up > 1e30) {
    a = b = 1e30;
  }
  if (olo) *olo = a;
  if (oup) *oup = b;
}

// With no entries or a null vector the results are 0 for the largest and 1e30 for the smallest.
void gop_absminmax(int n, const double *v, double *largest, double *smallest) {
  double big = 0.0, small = 1e30;
  for (int i = 0; i < n && v; ++i) {
    big = std::max(big, std::fabs(v[i]));
    small = std::min(small, std::fabs(v[i]));
  }
  if (largest) *largest = big;
  if (smallest) *smallest = small;
}

double gop_rms_reldiff(int n, const double *a, const double *b) {
  if (n < 1) return 0.0;
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    const double d = a[i] - b[i], m = std::max(std::fabs(a[i]), std::fabs(b[i]));
    // Of the relative and the absolute difference the smaller counts: 1000 against 1001 gives
    // 1/1001, but 0.1 against 0.2 gives 0.1, not 0.5. Below 1e-10 the division is skipped, which
    // also covers two zeros.
    const double q = m >= 1e-10 ? d / m : d;
    const double t = std::fabs(q) <= std::fabs(d) ? q : d;
    s += t * t;
  }
  return std::sqrt(s / n);
}

void gop_vec_distance(const double *a, const double *b, int n, double *rms, double *largest) {
  double s = 0.0, big = 0.0;
  for (int i = 0; i < n; ++i) {
    const double d = std::fabs(a[i] - b[i]);
    s += d * d;
    big = std::max(big, d);
  }
  if (rms) *rms = n >= 1 ? std::sqrt(s / n) : 0.0;
  if (largest) *largest = big;
}

int gop_box_mean_width(const GopBox *box, double *out) {
  double s = 0.0;
  for (int j = 0; j < box->nvars; ++j) s += box->upper[j] - box->lower[j];
  if (out) *out = box->nvars > 0 ? s / box->nvars : 0.0;
  return 0;
}

// Fixed columns, with width 0, are passed over, and a tie keeps the first column. If no column
// qualifies, the width is 1e30 and *index is not written, so the caller must preset it.
static int min_width(const GopBox *box, const int *mask, double *width, int *index) {
  double w = 1e30;
  for (int j = 0; j < box->nvars; ++j) {
    if (mask && !mask[j]) continue;
    const double d = box->upper[j] - box->lower[j];
    if (d != 0.0 && d < w) {
      w = d;
      if (index) *index = j;
    }
  }
  if (width) *width = w;
  return 0;
}

int gop_box_min_width(const GopBox *box, double *width, int *index) {
  return min_width(box, nullptr, width, index);
}
int gop_box_min_width_masked(const GopBox *box, const int *mask, double *width, int *index) {
  return min_width(box, mask, width, index);
}

// The same skipping rules hold here, but the value that signals no column is -1e30.
int gop_box_max_width_masked(const GopBox *box, const int *mask, double *width, int *index) {
  double w = -1e30;
  for (int j = 0; j < box->nvars; ++j) {
    if (mask && !mask[j]) continue;
    const double d = box->upper[j] - box->lower[j];
    if (d != 0.0 && d > w) {
      w = d;
      if (index) *index = j;
    }
  }
  if (width) *width = w;
  return 0;
}

int gop_box_max_relwidth_masked(const GopBox *box, const int *mask, double *width, int *index) {
  double w = -1e30;
  for (int j = 0; j < box->nvars; ++j) {
    if (mask && !mask[j]) continue;
    const double d = box->upper[j] - box->lower[j];
    const double m = std::max(std::fabs(box->upper[j]), std::fabs(box->lower[j]));
    // Large bounds are scaled and small ones are not: [100, 110] counts as 10/110, about 0.09,
    // while [0, 0.5] counts as 0.5 although its relative width is 1.
    const double q = m >= 1e-10 ? d / m : d;
    const double v = std::fabs(q) <= std::fabs(d) ? q : d;
    if (v != 0.0 && v > w) {
      w = v;
      if (index) *index = j;
    }
  }
  if (width) *width = w;
  return 0;
}

// The geometric mean of box width over the model's variable range: widths cut from 10 to 5 and
// from 8 to 1 give the square root of 0.5 * 0.125, which is 0.25. The result is 1 when no column
// counts.
int gop_box_reduce_ratio(KXmodel model, const GopBox *box, const int *mask, double *ratio) {
  const NlpVarData *v = model && model->pInstructList ? model->pInstructList->pVars : nullptr;
  const double bt = model && model->pGopOptions ? model->pGopOptions->dBoxTol : 1e-6;
  double prod = 1.0;
  int count = 0;
  const int n = v ? std::min(v->nCount, box->nvars) : 0;
  for (int j = 0; j < n; ++j) {
    if (mask && !mask[j]) continue;
    const double wm = v->padUpper[j] - v->padLower[j], wb = box->upper[j] - box->lower[j];
    // Columns below the box tolerance on either side are left out; a zero model width would divide
    // by zero, and a zero box width would pull the whole product to 0.
    if (wm >= bt && wb >= bt) {
      prod *= wb / wm;
      ++count;
    }
  }
  if (ratio) *ratio = count > 0 ? std::pow(prod, 1.0 / count) : 1.0;
  return 0;
}

void gop_snap_int_point(KXmodel model, KXmodel typesOf, int source) {
  if (!model) return;
  double *x = nullptr;
  int len = 0;
  if (source == 1 && model->pMipSolution) {
    x = model->pMipSolution->padX;
    len = model->pMipSolution->nXLen;
  } else if (source != 1 && model->pSolution) {
    x = model->pSolution->padX;
    len = model->pSolution->nVarsCap;
  }
  if (!x) return;
  const KXmodel t = typesOf ? typesOf : model;
  const double tol = t->pMipOptions ? t->pMipOptions->dIntTol : 1e-6;
  // The record may be shorter than the model's column count, so the loop stops at the smaller of
  // the two.
  const int n = std::min(len, model->nVars);
  for (int j = 0; j < n; ++j) {
    const auto isInt = [](const char *types, int k) { return types && (types[k] == 'I' || types[k] == 'B'); };
    // A column is integer if either model says so. The index is checked against t because that
    // model may have fewer columns.
    const bool integer = isInt(model->pachVarTypes, j) || (j < t->nVars && isInt(t->pachVarTypes, j));
    if (!integer || !std::isfinite(x[j])) continue;
    // A value an integer column takes within the integrality tolerance is that integer;
    // functions of the column (FLOOR, SIGN, ABS made linear with integer columns, or
    // ATAN2 of the column's negation) are discontinuous there and must see the integer.
    // Adding 0.0 turns a -0 into +0.
    const double k = std::round(x[j]) + 0.0;
    if (std::fabs(x[j] - k) > tol) continue;
    // Rounding must not push the point out of its bounds: with an upper bound of 2.9999995, a
    // value there stays and is not raised to 3.
    if (model->padL && model->padU && (k < model->padL[j] || k > model->padU[j])) continue;
    x[j] = k;
  }
}
