// Nonbasic columns of a postsolved basis put on the bound their status names.
#include <cmath>

#include "model/model.h"
#include "model/queries.h"
#include "presolve/presolve_unwind.h"

namespace {
constexpr double kInf = 1e30;
}  // namespace

// The undo records classify a column as at its bound when its value lies within tolP
// of the bound presolve held for it, which may be a bound that presolve implied from a
// row.  Moving such a column onto the model's own bound changes each row activity by
// the move times the column's coefficient there: with a large coefficient a move of
// 5e-9 breaks a row by 5.  A column whose move would change some row by more than tolP
// keeps its value and becomes superbasic instead.
void pre_place_nonbasic_columns(KXmodel model, int n, double *x, int *cs, double tolP) {
  for (int j = 0; j < n; ++j) {
    double bound = 0.0;
    if (cs[j] == -1 && model->padL[j] > -kInf) bound = model->padL[j];
    else if (cs[j] == -2 && model->padU[j] < kInf) bound = model->padU[j];
    else continue;
    const double move = std::fabs(x[j] - bound);
    if (move > 0.0) {
      double amax = 0.0;
      const int b = model->paiAcols[j], e = b + mdl_col_length(model, j);
      for (int q = b; q < e; ++q) amax = std::fmax(amax, std::fabs(model->padAcoef[q]));
      if (move * amax > tolP) {
        cs[j] = -4;
        continue;
      }
    }
    x[j] = bound;
  }
}
