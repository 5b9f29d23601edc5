// Basis factor maintenance of the main loops: applies the last pivot as an LU update,
// or carries out a refactorisation request, repairing a singular basis by putting the
// logicals of unpivoted rows into the basis.
#include <cstdio>

#include "simplex/factor_fit.h"
#include "simplex/simplex.h"

namespace {

void say(const SimplexWork *w, int level, const char *text) {
  if (w->nTrace > level) {
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
}

// Weights of the pricing rules back to their start values.
void reset_weights(SimplexWork *w) {
  const int m = w->m, nm = w->n + w->m;
  if (w->nMethod == 1 && w->nDualRuleInUse == 1 && w->padDualWeight) {
    for (int i = 0; i < m; ++i) w->padDualWeight[i] = 1.0;
  }
  if (w->nMethod == 0 && w->nPricingInForce == 2 && w->padDevex) {
    for (int j = 0; j < nm; ++j) w->padDevex[j] = j < w->n ? 1.0 : 0.0;
  }
}

// Replaces the basic columns of the rejected positions by the logicals of the
// unpivoted rows and factorises again until the factor is regular.
int repair_basis(SimplexWork *w) {
  const int n = w->n, m = w->m, nm = n + m;
  const double inf = w->dInf;
  int st = 1;
  while (st == 1) {
    if (w->nTrace > 0) std::printf("\n%s: Pivoting in artificials...\n", "restore_artbas");
    int k = 0;
    lu_get_num_rejected(w->pLu, &k);
    if (k < 1) {
      if (w->nTrace > 1) {
        std::printf("\n%s: Warning -- no dependent rows/cols were found.\n", "restore_artbas");
        std::printf("%s: Terminating with numerical error.\n", "restore_artbas");
        std::fflush(stdout);
      }
      return 3;
    }
    for (int q = 0; q < k; ++q) {
      int p = -1, r = -1;
      lu_get_rejected(w->pLu, &p, &r, q);
      if (p < 0 || p >= m || r < 0 || r >= m) return 3;
      const int out = w->paiHead[p];
      const int in = n + r;
      if (out >= 0 && out < nm) {
        const double lo = w->padLower[out], up = w->padUpper[out];
        if (lo <= -inf && up >= inf)
          w->panStatus[out] = SPX_FREE;
        else if (lo > -inf)
          w->panStatus[out] = lo == up ? SPX_FIXED : SPX_ATLO;
        else
          w->panStatus[out] = SPX_ATUP;
      }
      w->paiHead[p] = in;
      w->panStatus[in] = p;
      if (w->nTrace > 0)
        std::printf("%s: colout=%6d, colin=%6d at row=%6d (%6d,%6d)\n", "restore_artbas", out, in,
                    r, m, nm);
      if (w->nMethod == 0 && w->padRange) {
        const double lo = w->padLower[in], up = w->padUpper[in];
        w->padRange[p] = spx_basic_range(lo, up, inf);
        w->pachCode[p] = lo > -inf ? 'N' : 'F';
      }
    }
    if (w->nMethod == 1 && w->paiRowStart) spx_partition_rows(w);
    if (w->nTrace > 0) std::printf("%s: Done, pivoted in %d artificals\n", "restore_artbas", k);
    st = spx_factor_basis(w);
    ++w->nFct;
    if (st == 1 && w->nTrace > 1)
      std::printf("\n%s: Repaired basis is still singular... Adding more artificials...\n",
                  "recover_basis1");
  }
  if (st == 3 || st == 4) {
    if (w->nTrace > 1)
      std::printf("\n%s: Numeric error during basis recovery. Quitting...\n", "recover_basis1");
    return 3;
  }
  if (st != 0) {
    if (w->nTrace > 1)
      std::printf("\n%s: Ran out of memory during basis recovery. Quitting...\n", "recover_basis1");
    return 2;
  }
  if (w->nTrace > 1) std::printf("\n%s: Stable basis constructed... \n", "recover_basis1");
  w->pivj = -1;
  w->pivi = 0;
  if (w->nTrace != 0 && w->nPert)
    std::printf("\n%s: Ending perturbation. wfact=%d, stat=%d, npinf=%d\n", "recover_basis1",
                w->nWfact, w->nStat, w->nPinfCount);
  w->nDataChanged = 1;
  w->nPert = 0;
  w->dMaxPinf = 1e30;
  w->dPertObj = 1e30;
  w->dPrimalProgress = 1e30;
  w->dLastPertObj = 1e30;
  w->nWinStart = 0;
  if (w->nMethod == 0 && w->nPricingInForce == 2 && w->padDevex) {
    for (int j = 0; j < nm; ++j) w->padDevex[j] = w->panStatus[j] >= 0 ? 0.0 : 1.0;
  }
  if (w->nTrace > 0) std::fflush(stdout);
  return 0;
}

}  // namespace

int bupdate(SimplexWork *w) {
  if (w->nWfact == 0) {
    if (w->pivi < 0) {
      if (w->nTrace > 1)
        std::printf("The statement should not have been reached @FILE=%s, @LINE=%d\n",
                    "src/simplex/bupdate.cpp", 772);
      return 3;
    }
    if (w->pivj < 0 && w->nTrace > 0) std::printf("Error: KXI_spx_pupdate() pivj=%d", w->pivj);
    const int st = spx_basis_update(w);
    if (st == 0) {
      ++w->nUpdSinceFactor;
      spx_factor_updated(w);
    }
    // A factor that only counted the exchange no longer belongs to the basis: the
    // fresh factorisation is due before the next solve, as at the update limit.
    if (spx_lu_update_count(w) >= w->nRefacFreq || st == 4 ||
        (st == 0 && spx_lu_counts_only(w))) {
      w->nWfact = 11;
      return 4;
    }
    if (st == 1) {
      w->nWfact = 6;
      return 1;
    }
    return st;
  }

  // A fresh factor is requested.
  w->nDevexReset = 1;
  w->nPivSinceFactor = 0;
  w->nPsize = w->nPsizeNominal;
  if (w->nWfact >= 3 && w->nWfact <= 7) w->nRatioType = 3;
  int st = spx_factor_basis(w);
  ++w->nFct;
  w->nUpdSinceFactor = 0;
  int result;
  if (st == 0) {
    w->nColdStart = 0;
    if (w->nDpickrow != 0) {
      if (w->nDpickrow > 1) say(w, 1, "Warning: reset dpickrow = 1 \n");
      w->nDpickrow = 1;
    }
    result = 0;
  } else if (st == 1) {
    // A singular first factor of a cold start: the weights start over as well.
    if (w->nColdStart) reset_weights(w);
    result = repair_basis(w);
    if (result != 0) return result;
  } else {
    return st;
  }
  if (w->m > 0) w->nRefactorCode = lu_get_refactor_code(w->pLu);
  return result;
}
