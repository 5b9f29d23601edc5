// Start of one call of the dual simplex: the per-call state and arrays, the
// artificial bounds of mode 3, the row-wise copy with its cross-links, the
// initial basis and the row partition that puts the entries of columns that may
// enter first.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/model.h"
#include "simplex/dual_internal.h"
#include "simplex/spx_alloc.h"

void dual_print(const char *fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  std::vprintf(fmt, ap);
  va_end(ap);
  std::fflush(stdout);
}

namespace {

// Gives a work vector room for at least cap entries (contents dropped).
bool ensure_vector(SpxVector *v, int cap) {
  if (v->capacity >= cap && v->indices && v->values) return true;
  int *idx =
      static_cast<int *>(std::realloc(v->indices, sizeof(int) * static_cast<std::size_t>(cap)));
  if (!idx) return false;
  v->indices = idx;
  double *val = static_cast<double *>(
      std::realloc(v->values, sizeof(double) * static_cast<std::size_t>(cap)));
  if (!val) return false;
  v->values = val;
  std::memset(val, 0, sizeof(double) * static_cast<std::size_t>(cap));
  v->capacity = cap;
  v->count = 0;
  return true;
}

// The singleton crash of a slack basis: an equality row whose logical is basic
// takes a column singleton that is unbounded above when doing so removes more
// dual infeasibility in the row than it creates.
void singleton_crash(SimplexWork *w) {
  const int n = w->n, m = w->m;
  const double tb = w->dBndInf;
  double *d = w->padDj;
  for (int i = 0; i < m; ++i) {
    const int basic = w->paiHead[i];
    if (basic < n || w->padLower[basic] != 0.0 || w->padUpper[basic] != 0.0) continue;
    const int beg = w->paiRowStart[i], cnt = w->panRowCount[i];
    int best = -1;
    double bestScore = -0.001;
    for (int p = 0; p < cnt; ++p) {
      const int k = w->paiRowIndex[beg + p];
      if (k >= n || w->padUpper[k] < tb || w->panColCount[k] != 1) continue;
      const double ak = w->padRowValue[beg + p];
      const double ratio = d[k] / ak;
      double score = 0.0;
      for (int q = 0; q < cnt; ++q) {
        if (q == p) continue;
        const int o = w->paiRowIndex[beg + q];
        if (w->padUpper[o] < tb) continue;
        const double dnew = d[o] - w->padRowValue[beg + q] * ratio;
        if (d[o] < 0.0) score += -d[o];
        if (dnew < 0.0) score += dnew;
      }
      if (score > bestScore) {
        bestScore = score;
        best = p;
      }
    }
    if (best < 0) continue;
    const int k = w->paiRowIndex[beg + best];
    const double ratio = d[k] / w->padRowValue[beg + best];
    w->panStatus[k] = i;
    w->paiHead[i] = k;
    w->panStatus[basic] = SPX_FIXED;
    w->nSlackBasis = 0;
    for (int q = 0; q < cnt; ++q) {
      if (q == best) continue;
      const int o = w->paiRowIndex[beg + q];
      d[o] -= w->padRowValue[beg + q] * ratio;
    }
    d[k] = 0.0;
  }
}

// A nonbasic column of a given basis stays on a bound beyond the truncation bound
// when that bound is finite (1e20, say) and the mode has put no artificial bounds
// in place: the bound is the model's own, and the run that left the column there
// chose it.  Moved to the other side or freed at zero, the column would lose
// c_j times that bound from the objective, while its reduced cost, small beside
// the tolerance that large duals raise, would not call it back.
bool keeps_given_bound(const SimplexWork *w, int j, int s) {
  if (w->nDphase == 3) return false;
  if (s == SPX_ATLO) return w->padLower[j] > -w->dInf;
  if (s == SPX_ATUP) return w->padUpper[j] < w->dInf;
  return false;
}

// True when both bounds of structural column j are finite and lie beyond the
// truncation bound in the model's units: column scaling can bring bounds of 1e16,
// say, well below it, while the objective still pays c_j times 1e16 for a column
// left on the wrong one.  Such a column starts free at zero like one whose scaled
// bounds lie beyond the truncation bound, and goes to the bound its reduced cost
// names.
bool far_in_model_units(const SimplexWork *w, int j) {
  const double lo = w->padLower[j], up = w->padUpper[j];
  if (lo <= -w->dInf || up >= w->dInf) return false;
  const double scale = w->padColScale ? w->padColScale[j] : 1.0;
  return std::fabs(lo * scale) >= w->dBndInf && std::fabs(up * scale) >= w->dBndInf;
}

}  // namespace

void spx_dual_initial_basis(SimplexWork *w, const int *given) {
  const int n = w->n, m = w->m, nm = n + m;
  const double tb = w->dBndInf;
  int *st = w->panStatus;
  if (given) {
    w->nSlackBasis = 0;
    // The work's own basis keeps its positions when they are consistent, so
    // that a factor kept from an earlier call still describes it.
    if (given == st) {
      int basic = 0;
      bool same = true;
      for (int j = 0; j < nm && same; ++j) {
        const int s = st[j];
        if (s < 0) continue;
        ++basic;
        same = s < m && w->paiHead[s] == j;
      }
      if (same && basic == m) {
        for (int j = 0; j < nm; ++j) {
          if (st[j] >= 0) continue;
          const double lo = w->padLower[j], up = w->padUpper[j];
          int s = st[j];
          if (lo == up) {
            s = SPX_FIXED;
          } else if (keeps_given_bound(w, j, s)) {
            // s stays.
          } else if (lo > -tb || up < tb) {
            if (s == SPX_ATUP && up >= tb) s = SPX_ATLO;
            if (s == SPX_ATLO && lo <= -tb) s = SPX_ATUP;
            if (s != SPX_ATLO && s != SPX_ATUP) s = lo > -tb ? SPX_ATLO : SPX_ATUP;
          } else {
            s = SPX_FREE;
          }
          st[j] = s;
        }
        return;
      }
    }
    int k = 0;
    for (int j = 0; j < nm; ++j) {
      const double lo = w->padLower[j], up = w->padUpper[j];
      int s = given[j];
      if (s >= 0 && k < m) {
        st[j] = k;
        w->paiHead[k++] = j;
        continue;
      }
      // Nonbasic, or basic beyond the m-th basic column.
      if (lo == up) {
        s = SPX_FIXED;
      } else if (keeps_given_bound(w, j, s)) {
        // s stays.
      } else if (lo > -tb || up < tb) {
        // Keep the given side, but never a side whose bound is infinite.
        if (s >= 0 || s == SPX_FIXED) s = lo > -tb ? SPX_ATLO : SPX_ATUP;
        if (s == SPX_ATUP && up >= tb) s = SPX_ATLO;
        if (s == SPX_ATLO && lo <= -tb) s = SPX_ATUP;
        if (s != SPX_ATLO && s != SPX_ATUP) s = lo > -tb ? SPX_ATLO : SPX_ATUP;
      } else {
        s = SPX_FREE;
      }
      st[j] = s;
    }
    if (k < m) {
      // Too few basic columns: fill the open positions with nonbasic logicals;
      // the factorisation repairs a basis that comes out singular.
      for (int j = nm - 1; j >= n && k < m; --j) {
        if (st[j] < 0) {
          st[j] = k;
          w->paiHead[k++] = j;
        }
      }
    }
    return;
  }

  w->nSlackBasis = 1;
  for (int j = 0; j < n; ++j) {
    const double lo = w->padLower[j], up = w->padUpper[j];
    if (lo == up)
      st[j] = SPX_FIXED;
    else if (((lo > -tb || up < tb) && !far_in_model_units(w, j)) || w->nDphase == 3)
      st[j] = SPX_ATLO;
    else
      st[j] = SPX_FREE;
    w->padDj[j] = w->padCost[j];
  }
  for (int i = 0; i < m; ++i) {
    st[n + i] = i;
    w->paiHead[i] = n + i;
    w->padDj[n + i] = 0.0;
  }
  singleton_crash(w);
}

int spx_dual_setup(SimplexWork *w, const int *statuses) {
  const int n = w->n, m = w->m, nm = n + m;
  const LpOptions *o = w->pModel ? w->pModel->pLpOptions : nullptr;

  // 1. Per-call state.
  w->nCandBudget = 20;
  w->nWfact = 1;
  w->nCandCounter = w->nPsizeNominal;
  w->nDpickrow = 0;
  w->dPcolal = 0.0;
  w->dLastPertObj = -1e50;
  w->dBestDualObj = -1e50;
  if (o) {
    w->nUseCutoff = o->nUseCutoff;
    w->dCutoff = o->dCutoff;
  }
  w->nLastNpinf = nm;
  w->nLastNdinf = nm;
  w->nWorse = 0;
  w->nNoImp = 0;
  w->nBadNum = 0;
  w->dLastDinf = 1e30;
  w->dLastPinf = 1e30;
  w->dBestPinf = 1e30;
  w->dBestDinf = 1e30;
  w->nLeastNpinfD = nm;
  w->nLeastNdinf = nm;
  w->nPert = 0;
  w->nRetainedRow = -1;
  w->nCandCount = 0;
  w->nCandCursor = 0;
  w->nDegMarker = 0;
  w->nLeaveDir = -1;
  w->vecCol3.count = 0;

  // 2. Dual pricing rule in use.
  switch (w->nDualPricing) {
    case 0:
      w->nDualRuleInUse = 0;
      break;
    case 3:
      w->nDualRuleInUse = 3;
      break;
    case 4:
      w->nDualRuleInUse = 4;
      break;
    default:
      w->nDualRuleInUse = 1;
      break;
  }
  if (o && o->nBnbMode) w->nDualRuleInUse = 3;
  if (w->nDualRuleInUse != 0 && !w->padDualWeight2 && !spx_alloc(&w->padDualWeight2, m)) return 1;

  // 3. Arrays of this call, and those that persist once made.
  spx_release(&w->padDualWeight);
  spx_release(&w->paiCandRows);
  spx_release(&w->padPertAmount);
  if (!spx_alloc(&w->padDualWeight, m) || !spx_alloc(&w->paiCandRows, m) ||
      !spx_alloc(&w->padPertAmount, nm))
    return 1;
  if (!w->padPhase1 && !spx_alloc(&w->padPhase1, m + 1)) return 1;
  if (!w->pHeap && !spx_alloc(&w->pHeap, nm + 1)) return 1;
  // The phase-1 change lists can name every column, logicals included.
  if (!ensure_vector(&w->vecCol1, nm + 1) || !ensure_vector(&w->vecCol2, nm + 1)) return 1;
  w->vecCol1.count = 0;
  w->vecCol2.count = 0;

  // 4. Artificial bounds of mode 3 (the main loop restores the bounds at exit).
  if (w->nDphase == 3) {
    const double tb = w->dBndInf;
    for (int j = 0; j < nm; ++j) {
      if (w->padLower[j] < -tb) w->padLower[j] = -tb;
      if (w->padUpper[j] > tb) w->padUpper[j] = tb;
    }
  }

  // 5 and 7. Row-wise copy, cross-linked with the column records.
  if ((!w->paiRowStart || !w->paiColCross) && spx_build_row_copy(w) != 0) return 1;
  if (!w->panRowActive && !spx_alloc(&w->panRowActive, m)) return 1;

  // 6. Initial basis.
  spx_dual_initial_basis(w, statuses);

  // 8. Entries of nonbasic columns that may enter first in every row.
  spx_partition_rows(w);
  return 0;
}
