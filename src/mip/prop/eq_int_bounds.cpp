// Integer bounds from equality rows over general integers (class 25).  Written as
// sum(pos) = r + sum(neg), each term of one side is bounded by the other side's range
// less the rest of its own side: a_j x_j >= r + min(neg) - (max(pos) - a_j u_j), and
// a_j x_j <= r + max(neg) - (min(pos) - a_j l_j); symmetrically for the negative side.
// Lower bounds are rounded up, upper bounds down.  The variable-bound records are
// applied last.
#include <cmath>
#include <vector>

#include "mip/prop/bb_ipdata.h"
#include "mip/prop/row_class.h"
#include "mip/prop/vub_records.h"

namespace {

bool lo_finite(int v) { return v > -2147483646; }
bool up_finite(int v) { return v < 2147483645; }

int round_up(double t, double tol) {
  double q = std::trunc(t + 0.5);
  if (t - tol > q) q += 1.0;
  return static_cast<int>(q);
}

int round_down(double t, double tol) { return static_cast<int>(std::floor(t + tol)); }

struct Term {
  int k;       // integer slot
  double a;    // magnitude
  int lo, up;
};

}  // namespace

int prop_int_bounds_from_eq_rows(BbLpData *d, BbIpData *ip, double *rhs, VubList *list,
                                 int *newLower, int *newUpper, unsigned *rowMark,
                                 int *colActive, double tol) {
  const int nInt = ip->nIntCols, m = d->nRows;
  if (nInt == 0) return 0;
  tol = std::max(tol, 1e-5);
  const double zt = d->coefTol;
  for (int k = 0; k < nInt; ++k) {
    newLower[k] = ip->intLower[k];
    if (newUpper) newUpper[k] = ip->intUpper[k];
  }
  for (int i = 0; i < m; ++i) rowMark[i] = 0;
  if (!rhs) rhs = d->rhs.data();
  bool changed = false;
  for (int i = 0; i < m; ++i) {
    if (d->rowSense[i] != BB_SENSE_E || d->rowClass[i] != ROWCLASS_INT_GENERAL ||
        (d->rowFlags[i] & (ROWF_REMOVED | ROWF_NONLINEAR)))
      continue;
    double r = rhs[i];
    std::vector<Term> pos, neg;
    bool skip = false;
    for (const BbEntry &e : d->rowMatrix[i]) {
      const int j = e.index;
      if (e.value == 0.0 || (colActive && colActive[j] < 0)) continue;
      const int k = ip->colToInt[j];
      if (k < 0) {
        skip = true;
        break;
      }
      const int lo = ip->intLower[k], up = ip->intUpper[k];
      if (lo == up) {
        r -= e.value * lo;
        continue;
      }
      (e.value > 0.0 ? pos : neg).push_back({k, std::fabs(e.value), lo, up});
    }
    if (skip || pos.empty() || neg.empty()) continue;
    // Sums and extremes per side over finite bounds.
    auto side = [](const std::vector<Term> &v, double *sumLo, double *sumUp, bool *allLo,
                   bool *allUp, double *amin, double *amax, int *nBin) {
      *sumLo = *sumUp = 0.0;
      *allLo = *allUp = true;
      *amin = 1e300;
      *amax = 0.0;
      *nBin = 0;
      for (const Term &t : v) {
        if (lo_finite(t.lo)) *sumLo += t.a * t.lo;
        else *allLo = false;
        if (up_finite(t.up)) *sumUp += t.a * t.up;
        else *allUp = false;
        *amin = std::min(*amin, t.a);
        *amax = std::max(*amax, t.a);
        if (t.lo == 0 && t.up == 1) ++*nBin;
      }
    };
    double minP, maxP, loN, upN, aminP, amaxP, aminN, amaxN;
    bool posLo, posUp, negLo, negUp;
    int nPosBin, nNegBin;
    side(pos, &minP, &maxP, &posLo, &posUp, &aminP, &amaxP, &nPosBin);
    side(neg, &loN, &upN, &negLo, &negUp, &aminN, &amaxN, &nNegBin);
    // One side's terms: a x >= X + a u and a x <= Y + a l (Y unused when upper is
    // false); bit marks the row when every term of the side was raised.
    auto tighten = [&](const std::vector<Term> &v, double X, double Y, bool upper,
                       unsigned bit) {
      bool all = true;
      for (const Term &t : v) {
        if (!(t.lo < t.up - 1)) {
          all = false;
          continue;
        }
        const double tl = std::max(0.0, (t.up * t.a + X) / t.a - t.lo);
        const int cand = t.lo + round_up(tl, tol);
        if (cand > t.lo) {
          if (cand > newLower[t.k]) {
            newLower[t.k] = cand;
            changed = true;
          }
        } else {
          all = false;
        }
        if (newUpper && upper) {
          const double tu = (t.lo * t.a + Y) / t.a - t.lo;
          const int candU = t.lo + round_down(tu, tol);
          if (candU < newUpper[t.k]) {
            newUpper[t.k] = candU;
            changed = true;
          }
        }
      }
      if (all) rowMark[i] |= bit;
    };
    (void)aminN;
    (void)amaxN;
    (void)aminP;
    (void)amaxP;
    if (nPosBin != static_cast<int>(pos.size()) && r > -zt && negLo && posUp)
      tighten(pos, r + loN - maxP, r + upN - minP, negUp && posLo, 2u);
    if (nNegBin != static_cast<int>(neg.size()) && r <= zt && posLo && negUp)
      tighten(neg, minP - r - upN, maxP - r - loN, posUp && negLo, 4u);
  }
  if (changed && list) {
    for (int q = 0; q < list->count; ++q) {
      const int k = ip->colToInt[list->records[q].column];
      if (k < 0) continue;
      const int v = static_cast<int>(std::trunc(list->records[q].value));
      if (v > newLower[k]) newLower[k] = v;
    }
  }
  return changed ? 1 : 0;
}
