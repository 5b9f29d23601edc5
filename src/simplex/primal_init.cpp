// Preparation of a primal simplex run: counters and requests, pricing rule, the arrays
// of one run, the devex thresholds, the row-wise copy and the starting basis.
#include <cmath>
#include <cstdlib>

#include "simplex/primal.h"
#include "simplex/simplex.h"
#include "simplex/spx_alloc.h"

// Sets up one primal run: counters and the pricing rule come first, then fresh arrays, the
// row-wise copy and the starting basis. The release routine serves both as cleanup before
// reallocating and on failure, where plpini returns 1 with the arrays given back.
void spx_primal_free_arrays(SimplexWork *w) {
  spx_release(&w->padY);
  spx_release(&w->paiCand);
  spx_release(&w->padRange);
  spx_release(&w->padShift);
  spx_release(&w->padDevex);
  spx_release(&w->padThresh);
}

int plpini(SimplexWork *w, const int *basis) {
  const int m = w->m, n = w->n, nm = n + m;
  w->nWfact = 1;
  w->nPivSinceFactor = 0;
  for (int j = 0; j < nm; ++j) w->padDj[j] = w->padCost[j];
  // Grows as m^0.7 with a floor of 20: m = 1000 gives 125, m = 50 gives 20; the cap below still
  // wins.
  int ps = std::max(20, static_cast<int>(std::floor(std::pow(static_cast<double>(m), 0.7))));
  if (ps > w->nPsizeCap) ps = w->nPsizeCap;
  w->nPsize = ps;
  w->nPsizeNominal = ps;
  w->nWinStart = 0;
  w->nWinEnd = nm;
  w->nPartialPass = 0;
  w->nScanLimit = 10;
  w->nDevexCheck = 1;
  w->nDataChanged = 1;
  w->nNoImp = 0;
  w->nWorse = 0;
  w->nBadNum = 0;
  w->dLastObj = 1e30;
  w->dLastP = 1e30;
  w->dLastD = 1e30;
  w->dBestObj = 1e30;
  w->dBestP = 1e30;
  w->nPartialMode = w->nPartialMode == 0 ? 2 : w->nPartialMode;
  if (w->nPrimalPricing == -1)
    w->nPricingInForce = w->nSwitch < 2 ? 0 : 2;
  else
    w->nPricingInForce = w->nPrimalPricing == 0 ? 0 : 2;
  w->nDevexWork = 0;
  w->nDevexLevel = 0;
  w->nBandCount = 0;
  w->nDevexPreset = -1;
  w->nDualState = 0;

  spx_primal_free_arrays(w);
  if (!spx_alloc(&w->padY, m + 1) || !spx_alloc(&w->paiCand, nm) ||
      !spx_alloc(&w->padRange, m + 1) || !spx_alloc(&w->padShift, m + 1) ||
      !spx_alloc(&w->padDevex, nm) || !spx_alloc(&w->padThresh, 60)) {
    spx_primal_free_arrays(w);
    return 1;
  }
  // The list modes permute this identity list; mode 3 reuses it as next-links of the buckets.
  for (int j = 0; j < nm; ++j) w->paiCand[j] = j;
  for (int b = 0; b < 101; ++b) w->aiBucketHead[b] = w->aiBucketTail[b] = -1;

  int e = 0;
  // The exponent gives the power of two just above the tolerance: 1e-6 yields e = -19, so p is
  // about 1.9e-6, and each later threshold doubles.
  std::frexp(w->dOptTol, &e);
  const double p = std::ldexp(1.0, e);
  w->padThresh[0] = 0.0;
  for (int k = 1; k <= 58; ++k) w->padThresh[k] = std::ldexp(p, k - 1);
  w->padThresh[59] = HUGE_VAL;

  if (spx_build_row_copy(w) != 0) {
    spx_primal_free_arrays(w);
    return 1;
  }
  spx_crash_basis(w, basis);
  if (w->nPricingInForce == 2) spx_devex_reset_weights(w);
  return 0;
}
