// Choice of the leaving row of the dual simplex: from the candidate-row list
// (dpickrow 0) or by pricing every row by its squared infeasibility over its
// dual pricing weight (dpickrow nonzero), among the primal-infeasible rows
// (phase 2, mode 3) or the rows infeasible for the auxiliary problem of dual
// phase 1.  Rows rejected for an unreliable pivot carry state '3' and are never
// chosen until they are released.
#include <cmath>
#include <cstring>

#include "simplex/dual_internal.h"

namespace {

constexpr int kGroup = 4;
typedef double Lanes __attribute__((vector_size(16)));
typedef long long LaneMask __attribute__((vector_size(16)));

inline Lanes load_lanes(const double *p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// For the two rows at xb (bounds by position at bb, weights at wts): the lanes where
// delta > 0 and delta^2 >= bound * w, delta and w as full_pricing computes them.  Each
// lane does the scalar code's operations (delta differs at most in the sign of a zero,
// which fails delta > 0 either way); a bound at the infinity inf is never violated.
inline LaneMask pair_may_pass(const double *xb, const double *bb, const double *wts,
                              double ftol, double inf, double bound) {
  const Lanes x = load_lanes(xb), w = load_lanes(wts);
  const Lanes b0 = load_lanes(bb), b1 = load_lanes(bb + 2);
#if defined(__clang__)
  // clang spells the two-vector shuffle with constant lane numbers.
  const Lanes lo = __builtin_shufflevector(b0, b1, 0, 2);
  const Lanes up = __builtin_shufflevector(b0, b1, 1, 3);
#else
  const Lanes lo = __builtin_shuffle(b0, b1, LaneMask{0, 2});
  const Lanes up = __builtin_shuffle(b0, b1, LaneMask{1, 3});
#endif
  const Lanes zero = {0.0, 0.0}, one = {1.0, 1.0}, big = {inf, inf};
  const LaneMask below = (x < lo - ftol) & (lo > -big), above = (x > up + ftol) & (up < big);
  const Lanes delta = below ? lo - x : (above ? x - up : zero);
  const Lanes wt = w > zero ? w : one;
  return (delta * delta >= bound * wt) & (delta > zero);
}

// True when a row of the group of four at xb may pass the first tests of full_pricing.
inline bool group_may_pass(const double *xb, const double *bb, const double *wts, double ftol,
                           double inf, double bound) {
  const LaneMask pass = pair_may_pass(xb, bb, wts, ftol, inf, bound) |
                        pair_may_pass(xb + 2, bb + 4, wts + 2, ftol, inf, bound);
  return (pass[0] | pass[1]) != 0;
}

// Full pricing: the row with the largest score delta^2 / w; the first one on
// ties.  Phase 2 and mode 3 run over the arrays directly (this loop reads every row
// each iteration), with the bounds by position: delta is computed exactly as
// dual_row_infeas computes it.
int full_pricing(const SimplexWork *w) {
  const int m = w->m;
  const char *code = w->pachCode;
  const double *wts = w->padDualWeight;
  int best = -1;
  double bestScore = -w->dInf;
  auto consider = [&](int i, double delta) {
    const double wt = wts[i];
    const double score = delta * delta / (wt > 0.0 ? wt : 1.0);
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  };
  if (w->nDphase == 2 || w->nDphase == 3) {
    const double *xb = w->padXB, *bb = w->padBasBounds;
    const double ftol = w->dFeasTol, inf = w->dInf;
    // Most rows lose against the best so far (a feasible row has delta 0).  They
    // are told apart by a product, delta^2 against bound * w, the bound lying a
    // hair below the best score so that every row the exact quotient would prefer
    // passes; only those rows pay for the division, and the choice is that of the
    // quotients themselves.
    double bound = bestScore;
    auto price = [&](int i) {
      const double delta = dual_infeas_of(xb[i], bb[2 * i], bb[2 * i + 1], ftol, inf);
      const double wt = wts[i] > 0.0 ? wts[i] : 1.0;
      const double d2 = delta * delta;
      if (!(d2 >= bound * wt) || !(delta > 0.0) || code[i] == '3') return;
      const double score = d2 / wt;
      if (score > bestScore) {
        bestScore = score;
        best = i;
        bound = bestScore * (1.0 - 1e-12);
      }
    };
    // Rows go four at a time through the first two tests, against the bound at the
    // start of the group; only a group with a row passing them is priced row by row.
    // The bound only grows, so a row failing against it fails later in the group too,
    // and the choice is that of the row-by-row loop.
    int i = 0;
    for (; i + kGroup <= m; i += kGroup) {
      if (group_may_pass(xb + i, bb + 2 * i, wts + i, ftol, inf, bound))
        for (int k = i; k < i + kGroup; ++k) price(k);
    }
    for (; i < m; ++i) price(i);
    return best;
  }
  for (int i = 0; i < m; ++i) {
    if (code[i] == '3') continue;
    const double delta = dual_row_measure(w, i);
    if (delta <= 0.0) continue;
    consider(i, delta);
  }
  return best;
}

// The next listed row in state '0' (and phase-1 infeasible in modes 0 and 1),
// moving the cursor past every row looked at; -1 at the end of the list.
int scan_from_cursor(SimplexWork *w) {
  const bool phase1 = w->nDphase != 2 && w->nDphase != 3;
  while (w->nCandCursor < w->nCandCount) {
    const int i = w->paiCandRows[w->nCandCursor++];
    if (w->pachCode[i] != '0') continue;
    if (phase1 && !dual_phase1_infeasible(w, i)) continue;
    return i;
  }
  return -1;
}

}  // namespace

int spx_dual_scan_list(SimplexWork *w) {
  int i = scan_from_cursor(w);
  if (i >= 0) return i;
  w->nCandCursor = 0;
  --w->nCandBudget;
  if (w->nCandBudget < 0) return -1;
  w->nCandCounter = w->nPsize;
  spx_dual_list_refresh(w);
  return scan_from_cursor(w);
}

void spx_reset_rejected_rows(SimplexWork *w) {
  SpxVector &rej = w->vecCol3;
  if (rej.count == 0) return;
  if (w->nTrace != 0) dual_print("\nWarning:  reseting %d rejected pivot row(s) .", rej.count);
  for (int k = 0; k < rej.count; ++k) {
    const int i = rej.indices[k];
    if (w->nDpickrow != 0) {
      w->pachCode[i] = '0';
    } else if (dual_row_measure(w, i) > 0.0) {
      w->pachCode[i] = '2';
      --w->nCandCounter;
    } else {
      w->pachCode[i] = '1';
    }
  }
  rej.count = 0;
}

int spx_dual_select_row_artificial(SimplexWork *w) {
  w->pivi = -1;
  w->nLeaveDir = -1;
  int row = -1;
  if (w->nDpickrow == 0) {
    row = scan_from_cursor(w);
    if (row < 0) {
      w->nCandCursor = 0;
      --w->nCandBudget;
      if (w->nCandBudget < 0) {
        w->nWfact = 3;
        return 3;
      }
      w->nCandCounter = w->nPsize;
      spx_dual_list_refresh(w);
      if (w->nCandCount == 0) {
        w->nWfact = 4;
        return 3;
      }
      row = scan_from_cursor(w);
      if (row < 0) {
        w->nWfact = 4;
        return 3;
      }
    }
  } else {
    row = full_pricing(w);
  }
  if (row < 0) {
    if (w->vecCol3.count > 0) {
      spx_reset_rejected_rows(w);
      w->nWfact = 5;
    } else if (spx_lu_update_count(w) == 0) {
      w->nStat = w->nPert ? SPX_STAT_NUMERIC : SPX_STAT_OPTIMAL;
    } else {
      w->nWfact = 4;
    }
    return 3;
  }
  w->pivi = row;
  const int j = w->paiHead[row];
  const double x = w->padXB[row];
  if (x >= w->padUpper[j] + w->dFeasTol && w->padUpper[j] < w->dInf) {
    w->nLeaveDir = 1;
  } else if (x <= w->padLower[j] - w->dFeasTol && w->padLower[j] > -w->dInf) {
    w->nLeaveDir = 0;
  } else {
    return 2;
  }
  return 0;
}

void spx_dual_select_row_phase2(SimplexWork *w) { w->pivi = full_pricing(w); }

void spx_dual_select_row_phase1(SimplexWork *w) { w->pivi = full_pricing(w); }

void spx_dual_select_row_list(SimplexWork *w) { w->pivi = spx_dual_scan_list(w); }
