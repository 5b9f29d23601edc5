// Reduced costs of the fixed columns, which Ipopt does not report.
#include <cmath>
#include <vector>

#include "platform/coi/coi_internal.h"

// Marginals of the fixed columns at the final point x.  Ipopt takes fixed columns out
// of its problem and hands back no bound multipliers for them, which left their reduced
// costs at 0; the marginal is the column's entry of the Lagrangian's gradient,
// d_j = dobj/dx_j - sum_i y_i dg_i/dx_j with the duals y of the model's rows (ymar,
// 0 for rows that Ipopt did not see).
void coi_fixed_column_marginals(CoiModel &M, const std::vector<double> &x,
                                const std::vector<double> &ymar, std::vector<double> *xmar) {
  const std::vector<int> &cs = M.colStart(), &rows = M.rowOf();
  M.setPoint(x.data());
  for (int j = 0; j < M.n(); ++j) {
    if (M.lower(j) != M.upper(j)) continue;
    double d = 0.0;
    bool ok = true;
    for (int e = cs[j]; e < cs[j + 1] && ok; ++e) {
      const int r = rows[e], p = M.nlPosOfEntry(e);
      const double weight = r == M.objRow() ? 1.0 : -ymar[r];
      if (weight == 0.0) continue;
      double v = M.linearValue(e);
      if (p >= 0) {
        const double *der = nullptr;
        ok = M.rowDerivatives(r, &der);
        v = ok ? der[p - M.nlBegin(r)] : 0.0;
      }
      d += weight * v;
    }
    if (ok && std::isfinite(d)) (*xmar)[j] = d;
  }
}
