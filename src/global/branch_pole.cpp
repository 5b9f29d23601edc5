// The divisor to split at 0: a quotient whose divisor range crosses 0 has no rows in the
// relaxation (the quotient passes every bound near the pole), so a box holding such a
// divisor gets no finite floor however often it is split elsewhere.  Splitting that
// divisor at 0 gives children whose divisor ranges end at 0 or keep away from it, and
// their relaxations have rows again.
#include <algorithm>

#include "global/branch.h"
#include "model/model.h"
#include "nlp/loader/records.h"

int gop_crossing_divisor(const GopBox *box, const GopBox *root, KXmodel omodel, KXmodel amodel,
                         double minWidth) {
  const CodeBlock *rows = amodel && amodel->pInstructList ? amodel->pInstructList->pRows : nullptr;
  if (!box || !root || !rows || !omodel || !omodel->pInstructList || !omodel->pInstructList->pVars)
    return -1;
  const int n = std::min(box->nvars, omodel->pInstructList->pVars->nCount);
  int first = amodel->relax_row_base;
  if (first <= 0 && omodel->pInstructList->pRows) first = omodel->pInstructList->pRows->nFuncs;
  int best = -1;
  double bestScore = 0.0;
  const int *w = rows->paiCode;
  // An atomic quotient row reads PUSH_VAR a, PUSH_VAR d, DIVIDE, PUSH_VAR y, MINUS.
  for (int i = first; i < rows->nFuncs; ++i) {
    const int b = rows->paiBegin[i], e = rows->paiEnd[i] - 3;
    if (e - b < 3 || w[e - 1] != EP_DIVIDE || w[e - 3] != EP_PUSH_VAR) continue;
    const int d = w[e - 2];
    if (d < 0 || d >= n) continue;
    const double l = box->lower[d], u = box->upper[d];
    if (!(l < -minWidth && u > minWidth)) continue;
    const double w0 = root->upper[d] - root->lower[d];
    const double score = w0 > 0 ? (u - l) / w0 : 1.0;
    if (score > bestScore) {
      bestScore = score;
      best = d;
    }
  }
  return best;
}
