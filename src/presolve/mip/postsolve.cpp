// MIP postsolve: a point of the reduced model becomes a point of the model as loaded
// by undoing the recorded reductions from the newest to the oldest.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/model.h"
#include "presolve/mip/mip_presolve.h"

namespace {

// Values of the working columns: loaded columns live in x, added columns in the
// record's added-column values.
struct Slots {
  double *x;
  PresolveRecord *rec;
  // Target for an index that is negative or beyond the added columns, so callers need no range
  // checks of their own.
  double spare = 0.0;
  // Index j below nCols is a loaded column and the following indices are added columns. Any other
  // index, or an added one without a value array, reads as 0 and a write to it is dropped, because
  // spare is cleared on each such access.
  double &operator[](int j) {
    if (j >= 0 && j < rec->nCols) return x[j];
    const int k = j - rec->nCols;
    if (j >= 0 && rec->slackValues && k < rec->slackCount) return rec->slackValues[k];
    spare = 0.0;
    return spare;
  }
};

// An integer column also counts as unbounded near the ends of the int range, where its bound is a
// sentinel and not a number to compute with.
bool inf_up(double v, bool isInt) { return v >= 1e28 || (isInt && v >= 2147483645.0); }
bool inf_lo(double v, bool isInt) { return v <= -1e28 || (isInt && v <= -2147483646.0); }

// Record 8: x_j = x_u + a x_w split back into u and w.
void undo_aggregate(Slots &s, const int *ip, const double *rp) {
  const int w = ip[0], u = ip[1], c = ip[2];
  const bool isInt = c < 0;
  // The sign of c carries the integrality: c = 5 is the continuous column 5, c = -6 the integer
  // column 5.
  const int j = c >= 0 ? c : -c - 1;
  const double lw = rp[0], uw = rp[1], lu = rp[2], uu = rp[3], a = rp[4];
  // Read before u and w are written, so the result stays right even if j is one of them.
  const double X = s[j];
  double lo, hi;
  // The bounds of w, carried over to u through x_u = X - a x_w. With X = 7, a = 2 and w in [0, 3],
  // u must lie in [1, 7]; a negative a swaps the ends.
  if (a > 0) {
    lo = inf_up(uw, isInt) ? -1e30 : X - a * uw;
    hi = inf_lo(lw, isInt) ? 1e30 : X - a * lw;
  } else {
    lo = inf_lo(lw, isInt) ? -1e30 : X - a * lw;
    hi = inf_up(uw, isInt) ? 1e30 : X - a * uw;
  }
  double xu;
  // The first two choices put w on one of its own bounds. For the range [1, 7] above, uu = 10
  // gives u = 7 and w = 0, while lu = 0 and uu = 5 give u = 1 and w = 3. The later ones fall back
  // to a finite bound of u, then to 0.
  if (hi <= uu + 1e-6 && hi < 1e28 && (!isInt || hi <= 2147483645.0)) xu = hi;
  else if (lo > lu) xu = lo;
  else if (lu > -1e28 && (!isInt || lu >= -2147483646.0)) xu = lu;
  else if (uu > hi) xu = hi;
  else if (uu < 1e28 && (!isInt || uu <= 2147483645.0)) xu = uu;
  else xu = 0.0;
  s[w] = a != 0.0 ? (X - xu) / a : 0.0;
  s[u] = xu;
}

}  // namespace

void mpre_postsolve_mip(PresolveRecord *rec, KXmodel model, double *x, const double *y,
                        int *error) {
  if (error) *error = 0;
  if (!rec || !x) return;
  const int n = rec->nCols;
  if (y && y != x && rec->nCols == rec->nReducedCols) std::memcpy(x, y, sizeof(double) * n);
  // With nothing recorded the point is returned as it stands, without the bound correction at the
  // end.
  if (rec->intTop <= 0 || !rec->intStack) return;
  Slots s{x, rec};
  std::vector<double> ycopy;
  int p = rec->intTop, r = rec->realTop;
  const int *I = rec->intStack;
  const double *R = rec->realStack;
  while (p > 0) {
    // The code is a record's last word, so a record is read from the top down and its length must
    // be known before its start can be found.
    const int code = I[p - 1];
    int ni = 0, nr = 0;
    switch (code) {
      case MIP_UNDO_ROW: ni = 1; break;
      case MIP_UNDO_FIX_REAL:
      case MIP_UNDO_BOUND:
      case MIP_UNDO_SHIFT:
      case MIP_UNDO_SCALE: ni = 2; nr = 1; break;
      case MIP_UNDO_FIX_INT:
      case MIP_UNDO_EQUAL: ni = 3; break;
      case MIP_UNDO_FROM_ROW: {
        if (p < 4) break;
        const int k = I[p - 4];
        ni = k + 4;
        nr = k + 4;
        break;
      }
      case MIP_UNDO_COLMAP: ni = p >= 2 ? I[p - 2] + 2 : 0; break;
      case MIP_UNDO_AGGREGATE: ni = 4; nr = 5; break;
      case MIP_UNDO_SCALE_SHIFT: ni = 2; nr = 2; break;
      case MIP_UNDO_SPLIT: {
        // When the count is missing, k = -1 makes ni 0 and the check below rejects the record.
        const int k = p >= 2 ? I[p - 2] : -1;
        ni = 2 * k + 2;
        nr = 2 * k;
        break;
      }
      case MIP_UNDO_MIN_LITERALS: ni = p >= 3 ? I[p - 3] + 3 : 0; break;
      default: break;
    }
    // An unknown code leaves ni at 0 and ends here too. The records undone so far stay applied to
    // x, so a caller must look at *error before using the point.
    if (ni <= 0 || ni > p || nr < 0 || nr > r) {
      if (error) *error = KXERR_INTERNAL_ERROR;
      return;
    }
    const int *ip = I + (p - ni);
    const double *rp = R + (r - nr);
    switch (code) {
      case MIP_UNDO_ROW: break;
      case MIP_UNDO_FIX_REAL: s[ip[0]] = rp[0]; break;
      case MIP_UNDO_FIX_INT: s[ip[1]] = static_cast<double>(ip[0]); break;
      case MIP_UNDO_FROM_ROW: {
        const int k = ip[ni - 4], f = ip[ni - 3], j = ip[ni - 2];
        // Solves the row for column j: right-hand side minus the other columns' terms, divided by
        // j's coefficient rp[k], then clamped to the two stored bounds.
        double v = rp[k + 1];
        for (int t = 0; t < k; ++t) v -= rp[t] * s[ip[t]];
        v = rp[k] != 0.0 ? v / rp[k] : 0.0;
        v = std::min(std::max(v, rp[k + 2]), rp[k + 3]);
        // A nonzero f forces a fractional value in (0, 1) to an end: 0.4 becomes 1 for negative f
        // and 0 for positive f. Values within 1e-6 of 0 or 1 are kept.
        if (f != 0 && v > 0.0 && v < 1.0) {
          const double t = std::trunc(v + 1e-6);
          if (std::fabs(v - t) > 1e-6) v = f < 0 ? 1.0 : 0.0;
        }
        s[j] = v;
        break;
      }
      case MIP_UNDO_COLMAP: {
        const int cnt = ip[ni - 2];
        const double *src = y;
        // The fill below clears x, so values that live there must be copied out first.
        if (!src || src == x) {
          ycopy.assign(x, x + std::min(cnt, n));
          ycopy.resize(static_cast<size_t>(cnt), 0.0);
          src = ycopy.data();
        }
        std::fill(x, x + n, 0.0);
        for (int k = cnt - 1; k >= 0; --k)
          if (ip[k] >= 0) s[ip[k]] = src[k];
        break;
      }
      case MIP_UNDO_BOUND:
        if (model) {
          // This record changes the model, not the point: c >= 0 restores a lower bound, and c =
          // -4 the upper bound of column 3.
          const int c = ip[0];
          const int col = c >= 0 ? c : -c - 1;
          double v = rp[0];
          if (c >= 0) (void)KXmodifyLowerBounds(model, 1, &col, &v);
          else (void)KXmodifyUpperBounds(model, 1, &col, &v);
        }
        break;
      case MIP_UNDO_AGGREGATE: undo_aggregate(s, ip, rp); break;
      case MIP_UNDO_SHIFT: s[ip[0]] = s[ip[0]] + rp[0]; break;
      case MIP_UNDO_SCALE_SHIFT: s[ip[0]] = rp[1] * s[ip[0]] + rp[0]; break;
      case MIP_UNDO_SCALE: s[ip[0]] = rp[0] * s[ip[0]]; break;
      case MIP_UNDO_EQUAL: {
        const int k = ip[0], c = ip[1];
        if (c >= 0) s[c] = 1.0 - s[k];
        else s[-c - 1] = s[k];
        break;
      }
      case MIP_UNDO_SPLIT: {
        const int k = ip[ni - 2];
        // Pair i sits 2 (k - 1 - i) words above the record's start.
        auto lit = [&](int i) { return ip[2 * (k - 1 - i) + 1]; };
        auto col = [&](int i) { return ip[2 * (k - 1 - i)]; };
        // Both totals are taken before the loop, which overwrites the columns they come from.
        double R0 = s[std::abs(lit(0)) - 1], V = s[col(0)];
        for (int i = 0; i < k; ++i) {
          // The total is dealt out in pair order, at most 1 each: R0 = 2 over three literals gives
          // 1, 1, 0. A negative entry stores the complement.
          const double l = std::min(1.0, R0);
          R0 -= l;
          const int si = lit(i);
          s[std::abs(si) - 1] = si >= 0 ? l : 1.0 - l;
          const double wi = rp[2 * (k - 1 - i)], ui = rp[2 * (k - 1 - i) + 1];
          // Each column takes what its limit allows and the rest moves on: V = 5 with weights 1, 2
          // and limits 3, 10 gives 3, leaves 2, then gives 4 and leaves 0.
          const double v = std::min(V * wi, ui);
          if (wi != 0.0) V -= v / wi;
          s[col(i)] = v;
        }
        break;
      }
      case MIP_UNDO_MIN_LITERALS: {
        const int k = ip[ni - 3], c = ip[ni - 2];
        // Starting at 1 caps the minimum and is the result for an empty list. An entry l >= 0
        // contributes 1 - x_l, a negative one the value of column -l - 1.
        double mval = 1.0;
        for (int t = 0; t < k; ++t) {
          const int l = ip[t];
          mval = std::min(mval, l >= 0 ? 1.0 - s[l] : s[-l - 1]);
        }
        if (c >= 0) s[c] = mval;
        else s[-c - 1] = 1.0 - mval;
        break;
      }
      default: break;
    }
    p -= ni;
    r -= nr;
  }
  // Values just outside their bounds come back onto them: the reduced model may scale a
  // column or turn a row of large coefficients into a bound, and a value within the
  // tolerance of such a bound would break the loaded row by the coefficient times it.
  if (model && model->padL && model->padU) {
    const int cols = std::min(n, model->nVars);
    for (int j = 0; j < cols; ++j) {
      // The tolerance grows with the bound: at u = 1000 it is 0.001, so 1000.0005 becomes 1000
      // while 1000.01 is left alone.
      const double l = model->padL[j], u = model->padU[j];
      if (x[j] < l && l - x[j] <= 1e-6 * std::max(1.0, std::fabs(l))) x[j] = l;
      else if (x[j] > u && x[j] - u <= 1e-6 * std::max(1.0, std::fabs(u))) x[j] = u;
    }
  }
}
