// The kept simplex context's side of basis loads: the given statuses become the
// context's basis header and list, so that the next re-optimisation factors that
// basis and starts from it.
#include "simplex/basis_install.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "simplex/factor_fit.h"
#include "simplex/simplex_work.h"

int spx_work_cannot_patch(const SimplexWork *work) { return work && work->nCannotPatch ? 1 : 0; }

int spx_work_check_basis(const SimplexWork *w, int nVars, int m, const int *cs, const int *rs) {
  if (!w || nVars != w->n) return KXERR_INVALID_BASIS;
  const int n = w->n;
  int basic = 0;
  for (int j = 0; j < n; ++j) {
    const int c = cs[j];
    if (c < 0 && c != KX_BASTYPE_ATLO && c != KX_BASTYPE_ATUP && c != KX_BASTYPE_FNUL &&
        c != KX_BASTYPE_SBAS)
      return KXERR_INVALID_COLUMN_BASIS_STATUS;
    if (c >= 0) ++basic;
  }
  const int rows = m < w->m ? m : w->m;
  for (int i = 0; i < rows; ++i) {
    const int c = rs[i];
    if (c < 0 && c != KX_BASTYPE_ATLO && c != KX_BASTYPE_FNUL && c != KX_BASTYPE_SBAS)
      return KXERR_INVALID_SLACK_BASIS_STATUS;
    if (c >= 0) ++basic;
  }
  return basic == w->m ? 0 : KXERR_INVALID_BASIS;
}

int spx_work_load_basis(SimplexWork *w, int nVars, int m, const int *cs, const int *rs) {
  // Statuses are checked and counted before the header changes, so that a refused
  // basis leaves the context's own basis in place (it is marked invalid instead).
  const int checked = spx_work_check_basis(w, nVars, m, cs, rs);
  if (checked == KXERR_INVALID_COLUMN_BASIS_STATUS || checked == KXERR_INVALID_SLACK_BASIS_STATUS)
    w->nBasisInvalid = 1;
  if (checked) return checked;
  const int n = w->n;
  const int rows = m < w->m ? m : w->m;

  // The factor fits the new list only where it equals the one the factor was made for.
  spx_factor_load_begin(w);
  int pos = 0;
  for (int j = 0; j < n; ++j) {
    const bool flipped = w->paiFlipped && w->paiFlipped[j];
    switch (cs[j]) {
      case KX_BASTYPE_ATLO: w->panStatus[j] = flipped ? SPX_ATUP : SPX_ATLO; break;
      case KX_BASTYPE_ATUP: w->panStatus[j] = flipped ? SPX_ATLO : SPX_ATUP; break;
      case KX_BASTYPE_FNUL:
      case KX_BASTYPE_SBAS: w->panStatus[j] = SPX_FREE; break;
      default:
        w->panStatus[j] = pos;
        w->paiHead[pos++] = j;
    }
  }
  for (int i = 0; i < w->m; ++i) {
    const int s = n + i;
    const int c = i < rows ? rs[i] : 0;
    if (c >= 0) {
      w->panStatus[s] = pos;
      w->paiHead[pos++] = s;
    } else {
      w->panStatus[s] = c == KX_BASTYPE_ATLO ? SPX_ATLO : SPX_FREE;
    }
  }
  spx_factor_load_end(w);
  w->nBasisInvalid = 0;
  w->nBasisFlag = 0;
  w->nBoundsChanged = 1;
  w->nRhsChanged = 1;
  w->nDataChanged = 1;
  w->nColdStart = 0;
  w->nSlackBasis = 0;
  w->nOptRefactor = 0;
  w->nStat = SPX_STAT_RUNNING;
  spx_work_set_preferred_positions(w);
  return 0;
}

int spx_work_preferred_position(const SimplexWork *w, int j) {
  const double l = w->padLower[j], u = w->padUpper[j], inf = w->dInf;
  if (l <= -inf && u >= inf) return SPX_FREE;
  return std::fabs(u) > std::fabs(l) ? SPX_ATLO : SPX_ATUP;
}

void spx_work_set_preferred_positions(SimplexWork *w) {
  if (!w->paiPrefPos) return;
  const int n = w->n;
  for (int j = 0; j < n; ++j) w->paiPrefPos[j] = spx_work_preferred_position(w, j);
  for (int i = 0; i < w->m; ++i) w->paiPrefPos[n + i] = i;
}

void spx_work_mark_basis_invalid(SimplexWork *work) {
  if (work) work->nBasisInvalid = 1;
}
