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
// keeps its value and becomes superbasic instead.  A status taken over from a partner
// column may name the other bound than the one the value sits on (at upper with the
// value on the lower bound), and a superbasic value may lie on a bound: such a column
// is nonbasic at the bound it is on.  Nor may the move change the objective by more
// than the tolerance allows for a move of tolP: a row coefficient of 4e-9 lets a value
// of 6.2 move 1.2 onto its bound within tolP of every row, and a cost of 11.65 then
// pays 14 more than the optimum.
void pre_place_nonbasic_columns(KXmodel model, int n, double *x, int *cs, double tolP) {
  for (int j = 0; j < n; ++j) {
    if (cs[j] != -1 && cs[j] != -2 && cs[j] != -4) continue;
    const double L = model->padL[j], U = model->padU[j];
    // A status naming a bound the column does not have is left as it is.
    if ((cs[j] == -1 && L <= -kInf) || (cs[j] == -2 && U >= kInf)) continue;
    double amax = 0.0;
    const int b = model->paiAcols[j], e = b + mdl_col_length(model, j);
    for (int q = b; q < e; ++q) amax = std::fmax(amax, std::fabs(model->padAcoef[q]));
    const double cj = model->padC ? std::fabs(model->padC[j]) : 0.0;
    auto reaches = [&](double bound) {
      const double move = std::fabs(x[j] - bound);
      return move * amax <= tolP && move * cj <= tolP * (1.0 + cj);
    };
    // Another bound than the named one only when the value itself is on it.
    auto on = [&](double bound) {
      return reaches(bound) && std::fabs(x[j] - bound) <= tolP * std::fmax(1.0, std::fabs(bound));
    };
    int st = -4;
    if (cs[j] == -1 && reaches(L)) st = -1;
    else if (cs[j] == -2 && reaches(U)) st = -2;
    else if (L > -kInf && on(L)) st = -1;
    else if (U < kInf && on(U)) st = -2;
    cs[j] = st;
    if (st == -1) x[j] = L;
    if (st == -2) x[j] = U;
  }
}
