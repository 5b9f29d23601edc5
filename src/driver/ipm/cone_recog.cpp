// Cone recognition of quadratic rows.  Classes: 1 positive squares in the objective or
// in a row without linear entries, 2 positive squares in a row with linear entries,
// 4 positive squares and one negative square (second-order cone row), 5 positive
// squares and one negative cross product (rotated cone row); 0 anything else.
#include "driver/ipm/cone_recog.h"

#include <cmath>

#include "model/model.h"
#include "runtime/mem.h"

void opt_classify_qc_cones(KXmodel m) {
  if (!m || m->nQCConeRows != 0) return;
  const int nb = m->nQCRows;
  if (nb > 0 && !m->panQCConeClass) {
    if (mem_calloc_ints(&m->panQCConeClass, nb, MEM_HERE) != 0) return;
  }
  // Linear entries per row; without the count array every row counts as having some.
  int *count = nullptr;
  const bool counted = m->nCons > 0 && mem_calloc_ints(&count, 2 * m->nCons, MEM_HERE) == 0;
  if (counted) {
    for (int j = 0; j < m->nVars; ++j)
      for (int p = m->paiAcols[j]; p < m->paiAcols[j] + m->panAcols[j]; ++p) ++count[m->paiArows[p]];
  }
  auto linear = [&](int r) { return r >= 0 && (!counted || count[r] > 0); };
  int found = 0;
  for (int b = 0; b < nb; ++b) {
    const int r = m->paiQCBlockRow[b], beg = m->paiQCBlockBeg[b], len = m->panQCBlockLen[b];
    int cls = 0;
    if (len > 0) {
      int D = 0, N = 0, O = 0, E = 0;
      double a0 = 0.0;
      bool broken = false;
      auto magnitude = [&](double a) {
        if (D + O == 0) {
          a0 = a;
          E = 1;
        } else if (std::fabs(a - a0) < 1e-10) {
          ++E;
        }
      };
      for (int t = beg; t < beg + len; ++t) {
        const int i = m->paiQCcols1[t], j = m->paiQCcols2[t];
        const double q = m->padQCcoef[t];
        if (i == j) {
          magnitude(std::fabs(q));
          ++D;
          if (q < 0.0) ++N;
        } else {
          if (q >= 0.0 || r < 0 || linear(r)) {
            broken = true;
            break;
          }
          magnitude(std::fabs(2.0 * q));
          ++O;
        }
      }
      if (!broken) {
        if (D >= 1 && N == 0 && O == 0)
          cls = (r == -1 || !linear(r)) ? 1 : 2, cls = E == D ? -cls : cls;
        else if (D >= 1 && N == 1 && O == 0 && r >= 0 && !linear(r))
          cls = E == D ? -4 : 4;
        else if (N == 0 && O == 1 && r >= 0 && !linear(r))
          cls = E == D + 1 ? -5 : 5;
      }
    }
    m->panQCConeClass[b] = cls;
    if (cls != 0) ++found;
  }
  mem_free(&count);
  m->nQCConeRows = found > 0 ? found : -1;
}
