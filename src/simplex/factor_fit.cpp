// The record of the basis list a factor fits, kept while loads and edits change the
// context's basis (see factor_fit.h).  nFactorStale is 0 while the factor fits, 1 while
// nFactorMismatch positions of the list differ from the record in paiFactorHead, and 2
// when no record can tell (no factor yet, a failed factorisation, an update of a factor
// that did not fit, no memory for the record).
#include "simplex/factor_fit.h"

#include <cstdlib>

#include "simplex/simplex_work.h"

namespace {

// Variable b of position p as b + 1, or -(b + 1) while its column is negated in the
// context (a flipped column, the logical of a 'G' row).
int signed_entry(const SimplexWork *w, int p) {
  const int b = w->paiHead[p];
  bool negated = false;
  if (b >= 0 && b < w->n)
    negated = w->paiFlipped && w->paiFlipped[b];
  else if (b >= w->n && b < w->n + w->m)
    negated = w->padColValue[w->nNonzStruct + (b - w->n)] < 0.0;
  return negated ? -(b + 1) : b + 1;
}

// Records the list when the factor fits it; false when no record is there to compare with.
bool ensure_record(SimplexWork *w) {
  if (w->m <= 0 || w->nFactorStale == 2) return false;
  if (w->nFactorStale == 1) return w->paiFactorHead != nullptr;
  if (!w->paiFactorHead) {
    w->paiFactorHead = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(w->m)));
    if (!w->paiFactorHead) {
      w->nFactorStale = 2;
      return false;
    }
  }
  for (int p = 0; p < w->m; ++p) w->paiFactorHead[p] = signed_entry(w, p);
  w->nFactorMismatch = 0;
  return true;
}

}  // namespace

void spx_factor_load_begin(SimplexWork *w) {
  if (w) (void)ensure_record(w);
}

void spx_factor_load_end(SimplexWork *w) {
  if (!w || w->m <= 0 || w->nFactorStale == 2 || !w->paiFactorHead) return;
  int count = 0;
  for (int p = 0; p < w->m; ++p) count += w->paiFactorHead[p] != signed_entry(w, p);
  w->nFactorMismatch = count;
  w->nFactorStale = count > 0 ? 1 : 0;
}

int spx_factor_sign_begin(SimplexWork *w, int b) {
  if (!w || b < 0 || b >= w->n + w->m) return 0;
  const int p = w->panStatus[b];
  if (p < 0 || p >= w->m || !ensure_record(w)) return 0;
  return w->paiFactorHead[p] == signed_entry(w, p);
}

void spx_factor_sign_end(SimplexWork *w, int b, int matchedBefore) {
  if (!w || b < 0 || b >= w->n + w->m) return;
  const int p = w->panStatus[b];
  if (p < 0 || p >= w->m || w->nFactorStale == 2 || !w->paiFactorHead) return;
  const int matched = w->paiFactorHead[p] == signed_entry(w, p);
  w->nFactorMismatch += matchedBefore - matched;
  w->nFactorStale = w->nFactorMismatch > 0 ? 1 : 0;
}

void spx_factor_updated(SimplexWork *w) {
  if (w && w->nFactorStale == 1) w->nFactorStale = 2;
}
