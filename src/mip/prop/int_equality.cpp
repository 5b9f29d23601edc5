// Lower bounds from integer equality rows with non-unit coefficients: shifted to
// nonnegative columns, when every coefficient of one side exceeds what the row still
// needs, that side cannot be zero, so the other side must supply at least the smallest
// coefficient minus that need.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/bb_lpdata.h"
#include "mip/prop/propagate.h"
#include "model/model.h"

namespace {

// Each qualifying row is rewritten as P - N = bp, where P and N are the nonnegative sums of its
// positive and negative terms once every open column is measured from its lower bound. The sign of
// bp tells which sum cannot be zero, and the raise lambda then lifts lower bounds on the other
// side. Rows are taken once, in order, and later rows see the bounds raised by earlier ones. The
// result is -1 on infeasibility, 1 if a bound rose and 0 otherwise.
bool up_finite(int v) { return v < 2147483645; }

// Rounds up unless v is within tol above an integer: 2.3 gives 3, while 2.0000001 with tol 1e-6
// gives 2.
int round_up_tol(double v, double tol) {
  double r = std::nearbyint(v);
  if (r < v - tol) r += 1.0;
  return static_cast<int>(r);
}

}  // namespace

int prop_int_equality_tighten(BbLpData *d, KXmodel model, double tol, const int *colToInt,
                              int *intLower, int *intUpper, const double *rhs, double *lb,
                              double *ub, double *work, const int *colStatus,
                              const int *colStatus2, int *nFixed, int writeLb, int modifyModel) {
  if (nFixed) *nFixed = 0;
  const double tolE = std::max(tol, 1e-5);
  const int m = d->nRows, n = d->nCols;
  // If one of the three arrays is absent, all three are reloaded from the model into work, which
  // needs room for m + 2n doubles. With writeLb set, raised bounds then land in that buffer.
  if (!(rhs && lb && ub)) {
    if (!work || !model) return 0;
    if (KXgetLPData(model, nullptr, nullptr, nullptr, work, nullptr, nullptr, nullptr, nullptr, nullptr,
                    work + m, work + m + n) != 0)
      return 0;
    rhs = work;
    lb = work + m;
    ub = work + m + n;
  }
  int changed = 0;
  struct Open {
    int col, k;
    double a;
  };
  std::vector<Open> pos, neg;
  for (int i = 0; i < m; ++i) {
    if (d->rowSense[i] != BB_SENSE_E || i >= static_cast<int>(d->rowClass.size()) ||
        d->rowClass[i] != 25 || (d->rowFlags[i] & (BB_ROW_NONLINEAR | BB_ROW_REMOVED)) ||
        i >= static_cast<int>(d->rowMatrix.size()))
      continue;
    // The row's residuals are read below to get its total width, so an inexact row must be
    // recomputed first.
    if (d->rowFlags[i] & BB_ROW_INEXACT)
      prop_activity_row_recompute(d->model, d, lb, ub, rhs, colToInt, intLower, intUpper, i);
    double b = rhs[i], shift = 0.0, mp = 1e300, mn = 1e300;
    pos.clear();
    neg.clear();
    int posFin = 0, negFin = 0;
    bool ok = true;
    for (const BbEntry &e : d->rowMatrix[i]) {
      const int c = e.index >= 0 ? e.index : -1 - e.index;
      const double a = e.value;
      if (a == 0.0 || (colStatus && colStatus[c] < 0)) continue;
      const int k = colToInt ? colToInt[c] : -1;
      if (k < 0) { ok = false; break; }
      const int lo = intLower[k], up = intUpper[k];
      if (lo == up) { b -= static_cast<double>(lo) * a; continue; }
      // Without a finite lower bound the column cannot be shifted to start at zero, so the row is
      // dropped.
      if (lo < -2147483645) { ok = false; break; }
      if (a > 0) { pos.push_back({c, k, a}); posFin += up_finite(up); mp = std::min(mp, a); }
      else { neg.push_back({c, k, a}); negFin += up_finite(up); mn = std::min(mn, -a); }
      shift -= static_cast<double>(lo) * a;
    }
    if (!ok || pos.empty() || neg.empty()) continue;
    const bool posOk = pos.size() < 11 && posFin == static_cast<int>(pos.size());
    const bool negOk = neg.size() < 11 && negFin == static_cast<int>(neg.size());
    if (!posOk && !negOk) continue;
    const bool sumPos = (posOk && !negOk) || (posOk && negOk && pos.size() <= neg.size());
    auto span = [&](const std::vector<Open> &v) {
      double t = 0.0;
      for (const Open &o : v) t += std::fabs(o.a) * (intUpper[o.k] - intLower[o.k]);
      return t;
    };
    // The difference of the residuals serves as the width of the whole row, so only one side is
    // summed and the other is the remainder. A side's width is used only if all its upper bounds
    // are finite.
    const double total = d->minResidual[i] - d->maxResidual[i];
    double RP, RN;
    if (sumPos) { RP = span(pos); RN = total - RP; }
    else { RN = span(neg); RP = total - RN; }
    double bp = b + shift;
    auto raise = [&](std::vector<Open> &side, double &D, double &R, bool &fixedOne) -> int {
      for (const Open &o : side) {
        if ((colStatus && colStatus[o.col] < 0) || (colStatus2 && colStatus2[o.col] < 0)) continue;
        const int lo = intLower[o.k], up = intUpper[o.k];
        const double aa = std::fabs(o.a), w = aa * (up - lo);
        // R - w is the most the other columns of this side can supply; this column must cover the
        // rest of D. For 3x - 5y = -2 with both in [0, 10], D = 5 - 2 = 3 and R = w = 30, so v = 1
        // and x rises to 1.
        const double v = std::max(0.0, (D - R + w) / aa);
        const int r = round_up_tol(v, tol);
        // The sum is formed in 64 bits so that it cannot overflow before the comparison.
        if (static_cast<long long>(lo) + r > up) return -1;
        if (r > 0) {
          // The need, the width and bp all shrink with each raise, so the next column is measured
          // against what is still missing.
          bp -= o.a * r;
          D -= aa * r;
          R -= aa * r;
          prop_int_lb_changed(d, o.col, lo, lo + r);
          intLower[o.k] = lo + r;
          if (writeLb) lb[o.col] = lo + r;
          if (modifyModel && model) {
            const double val = lo + r;
            (void)KXmodifyLowerBounds(model, 1, &o.col, &val);
          }
          changed = 1;
          if (intLower[o.k] == up) {
            fixedOne = true;
            if (nFixed) *nFixed += 1;
          }
        }
        if (D < tolE) break;
      }
      return 0;
    };
    bool fixedOne = false;
    if (bp < -tolE * (std::fabs(bp) + 1)) {
      double D = mn + bp;
      if (D > tolE && posFin == static_cast<int>(pos.size()) && raise(pos, D, RP, fixedOne) < 0) return -1;
    }
    // Raising positive columns only lowers bp, so at most one of the two blocks raises bounds in a
    // row.
    if (!fixedOne && bp > tolE * (std::fabs(bp) + 1)) {
      double D = mp - bp;
      if (D > tolE && negFin == static_cast<int>(neg.size()) && raise(neg, D, RN, fixedOne) < 0) return -1;
    }
  }
  return changed;
}
