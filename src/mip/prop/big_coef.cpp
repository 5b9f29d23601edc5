// Big-coefficient binaries, the implied-integrality test of the continuous columns and
// the largest coefficient of each row.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/bb_ipdata.h"
#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/root_marks.h"
#include "mip/prop/row_class.h"

namespace {

bool int_binary(const BbIpData *ip, int j) {
  const int k = ip->colToInt ? ip->colToInt[j] : -1;
  return k >= 0 && ip->intLower[k] == 0 && ip->intUpper[k] == 1;
}

bool big_m_row_class(int c) {
  switch (c) {
    case 7: case 8: case 9: case 12: case 17: case 19: case 20: case 21: case 27: case 33:
      return true;
    default: return false;
  }
}

bool integral(double v, double tol) {
  const double a = std::fabs(v);
  return std::fabs(std::trunc(a + 0.5) - a) <= tol;
}

// A row whose other columns are fixed leaves one binary b with a coefficient a so
// large beside the rest r of the row that it asks b >= r / a (or b <= 1 - ...) with
// r / a far below the integrality tolerance: a switch x <= 1e8 b of a set member whose
// x the bounds pin at a positive value.  The plain tolerance takes b = r / a for 0 and
// frees the rest of the set; b is held to the tight tolerance.
template <class Flag>
void singleton_switch(const BbLpData *d, const BbIpData *ip, int i, double ratio, const double *lower,
                      const double *upper, const double *rhs, Flag flag) {
  double r = rhs[i], a = 0.0;
  int open = -1;
  for (const BbEntry &e : d->rowMatrix[i]) {
    if (e.value == 0.0) continue;
    if (lower[e.index] == upper[e.index]) {
      r -= e.value * lower[e.index];
    } else if (open < 0) {
      open = e.index;
      a = e.value;
    } else {
      return;
    }
  }
  const double scale = std::fabs(a) / std::max(1.0, std::fabs(r));
  if (open >= 0 && int_binary(ip, open) && scale >= ratio) flag(open, scale);
}

}  // namespace

int prop_mark_big_coef_columns(BbLpData *d, BbIpData *ip, double ratio, double ratio2,
                               double *lower, double *upper, double *rhs, int *) {
  if (ip->nIntCols == 0 || d->colFlags.empty() || ratio >= 1e30) return 0;
  const int n = d->nCols;
  int flagged = 0;
  // The scale of a flagged binary: its coefficient over the row's continuous scale, the
  // largest over the rows that flag it (0 when only the cost flags it).
  d->bigCoefScale.assign(d->colFlags.size(), 0.0);
  ip->bigCoefScale = d->bigCoefScale.data();
  auto flag = [&](int j, double scale) {
    if (static_cast<size_t>(j) < d->bigCoefScale.size())
      d->bigCoefScale[j] = std::max(d->bigCoefScale[j], scale);
    if (!(d->colFlags[j] & BB_COLF_BIG_COEF)) {
      d->colFlags[j] |= BB_COLF_BIG_COEF;
      ++flagged;
    }
  };
  std::vector<int> cand;
  for (int i = 0; i < d->nRows; ++i) {
    if (d->rowFlags[i] & ROWF_REMOVED) continue;
    if (d->rowClass[i] == ROWCLASS_SINGLETON) {
      singleton_switch(d, ip, i, ratio, lower, upper, rhs, flag);
      continue;
    }
    if (!big_m_row_class(d->rowClass[i])) continue;
    // The scale the binaries are measured against: the continuous columns of the row,
    // or, in a row of integer columns only, its open general integers.  A binary of
    // coefficient 1e8 next to an integer x (x <= 1e8 b, a set member of infinite bound)
    // lets x reach 1 from b = 1e-8, which the plain tolerance counts as 0.
    double s2 = 0.0, s2Int = 0.0;
    int nc = 0, nInt = 0;
    for (const BbEntry &e : d->rowMatrix[i]) {
      if (e.value == 0.0) continue;
      if (ip->colToInt[e.index] < 0) {
        s2 += e.value * e.value;
        ++nc;
      } else if (!int_binary(ip, e.index) && lower[e.index] != upper[e.index]) {
        s2Int += e.value * e.value;
        ++nInt;
      }
    }
    if (nc == 0 && nInt == 0) continue;
    const double w = nc > 0 ? std::sqrt(s2) / nc : std::sqrt(s2Int) / nInt;
    double r = rhs[i], amax = 0.0;
    int terms = 0;
    cand.clear();
    for (const BbEntry &e : d->rowMatrix[i]) {
      const int j = e.index;
      const double aa = std::fabs(e.value);
      if (e.value == 0.0) continue;
      ++terms;
      if (lower[j] == upper[j]) {
        r -= e.value * lower[j];
        continue;
      }
      if (int_binary(ip, j) && aa / w >= ratio) cand.push_back(j);
      else amax = std::max(amax, aa);
    }
    if (cand.empty() || static_cast<int>(cand.size()) == terms) continue;
    for (int k : cand) {
      if (d->colFlags[k] & BB_COLF_BIG_COEF) continue;
      double ak = 0.0;
      for (const BbEntry &e : d->rowMatrix[i])
        if (e.index == k) ak = e.value;
      const double t = std::max({1.0, amax, std::min(std::fabs(r - ak), std::fabs(r))}) / 100.0;
      if (std::fabs(ak) / w >= std::max(1.0, t) * ratio) flag(k, std::fabs(ak) / w);
    }
  }
  const double *cost = d->objModel && d->objModel->padC ? d->objModel->padC
                       : d->model && d->model->padC   ? d->model->padC
                                                      : nullptr;
  for (int t = 0; t < ip->nIntCols && cost; ++t) {
    const int j = ip->intCols[t];
    if (j >= n || (d->colFlags[j] & BB_COLF_BIG_COEF) || ip->intLower[t] != 0) continue;
    if (!(cost[j] * d->objSign > d->coefTol)) continue;
    int row = -1, terms = 0;
    double aj = 0.0;
    prop_for_column(d, j, [&](int r, double a) {
      if (a == 0.0) return;
      ++terms;
      row = r;
      aj = a;
    });
    if (terms != 1) continue;
    const int s = d->rowSense[row];
    if (d->termCount[row] != 3 || (s != 1 && s != -1)) continue;
    for (const BbEntry &e : d->rowMatrix[row]) {
      if (e.index == j || ip->colToInt[e.index] >= 0 || e.value == 0.0) continue;
      const double v = s * e.value, ap = s * aj;
      if (ap < 0.0 && std::fabs(ap / v) >= ratio2) flag(j, 0.0);
      break;
    }
  }
  return 1 + flagged;
}

int prop_implied_integral_test(BbLpData *d, BbIpData *ip, KXmodel, double *lower, double *upper) {
  if (d->nonlinearMarked) return 0;
  const int n = d->nCols;
  const double tol = std::max(d->coefTol, 1e-10);
  for (int i = 0; i < d->nRows; ++i) {
    switch (d->rowClass[i]) {
      case 1: case 3: case 4: case 6: case 15: case 22: case 26: case 28: continue;
      default: break;
    }
    if (d->rowSense[i] == BB_SENSE_N || ip->colToInt[n + i] >= 0) continue;
    if (!(d->rowFlags[i] & ROWF_INTEGRAL)) return 0;
    for (const BbEntry &e : d->rowMatrix[i]) {
      const int j = e.index;
      if (ip->colToInt[j] >= 0 || (d->colFlags[j] & COLF_COMPLEMENT)) continue;
      if (prop_col_length(d, j) != 1 || std::fabs(e.value) != 1.0) return 0;
      if (!(lower[j] <= -2147483646.0 || integral(lower[j], tol))) return 0;
      if (!(upper[j] >= 2147483645.0 || integral(upper[j], tol))) return 0;
    }
  }
  return 1;
}

void prop_row_max_coef(BbLpData *d, double *maxCoef, int *colMask) {
  for (int i = 0; i < d->nRows; ++i) {
    double mx = 0.0;
    for (const BbEntry &e : d->rowMatrix[i])
      if (e.value != 0.0 && !(colMask && colMask[e.index] < 0)) mx = std::max(mx, std::fabs(e.value));
    maxCoef[i] = mx;
  }
}
