// The primal ratio test's checks of an unbounded direction: whether the entering
// column's ray really descends, and whether a basic column the ratio test passes over
// (an entry below the pivot tolerance) still ends it.
#include <algorithm>
#include <cmath>

#include "simplex/primal.h"
#include "simplex/ray_rows.h"

namespace {

// Visits the entries of a transformed column, dense or sparse: f(row, value).
template <typename F> void each_alpha(int m, const SpxVector *alpha, F f) {
  if (alpha->count < 0) {
    for (int i = 0; i < m; ++i) f(i, alpha->values[i]);
  } else {
    for (int e = 0; e < alpha->count; ++e) f(alpha->indices[e], alpha->values[e]);
  }
}

}  // namespace

// Whether the ray of the entering column really descends: its cost, recomputed from
// the transformed column as c_q - sum c_B(i) alpha_i (alpha negated for a column that
// enters downwards), must have the sign of the priced reduced cost, exceed the
// tolerance and exceed the rounding of that sum.  Beside costs of 1e15 and more the
// updated reduced costs drift by more than the tolerance, and a direction that
// does not descend at all would otherwise pass for a ray.
//
// The rounding counts the error of the entries, not only that of the products: an
// entry that cancelled to 4e-16 beside entries of 1 is noise of the solve, and times
// a basic cost of 1e9 it gives a descent of 4e-7 to a column whose ray costs nothing.
// Any nonzero entry may be off by a fraction of the largest one, so each basic cost
// on the column counts at that size.
bool spx_primal_ray_descends(const SimplexWork *w, int q, const SpxVector *a, double tiny) {
  double sum = 0.0, largest = 0.0, basicCosts = 0.0;
  each_alpha(w->m, a, [&](int i, double v) {
    if (v == 0.0) return;
    const double c = w->padCost[w->paiHead[i]];
    sum += c * v;
    largest = std::fmax(largest, std::fabs(v));
    basicCosts += std::fabs(c);
  });
  const double d = w->nEnterDir == 1 ? w->padCost[q] + sum : w->padCost[q] - sum;
  if (w->dEnterRc < 0.0 ? d >= -tiny : d <= tiny) return false;
  return std::fabs(d) > 1e-11 * (std::fabs(w->padCost[q]) + largest * basicCosts);
}

// The ratio test passes over entries up to tau.  A basic column whose entry lies
// below it still blocks the direction when it meets a bound on the way and its move
// counts on the unscaled model (spx_ray_move_matters: the logical of a row scaled
// down by 2.3e-10 moves by 4.4e-14 where the row's terms change by units).  The
// direction is then no ray.
//
// A basic column whose entry passes only the rounding of its rows' terms meets its
// bound as well, after a long step: the direction is no ray either.  *first receives
// the row of such a column met first, with its step in *step (-1 when there is none).
// The bounds met are those of the ratio test of the current phase: a column below its
// lower bound meets it rising, one above its upper bound meets that falling, and
// neither meets anything moving away (no such column exists without infeasibilities).
bool spx_primal_ray_blocked(SimplexWork *w, int q, const SpxVector *alpha, double tau, int *first,
                            double *step) {
  SpxRayRows rows{w->padAccum};
  spx_ray_add_column(w, q, 1.0, &rows);
  each_alpha(w->m, alpha, [&](int i, double a) {
    const int j = w->paiHead[i];
    if (j < w->n && a != 0.0) spx_ray_add_column(w, j, std::fabs(a), &rows);
  });
  bool blocked = false;
  *first = -1;
  *step = w->dInf;
  each_alpha(w->m, alpha, [&](int i, double a) {
    if (std::fabs(a) > tau || a == 0.0) return;
    const char code = w->pachCode[i];
    const bool meets = a > 0.0 ? code != 'F' && code != 'B'
                               : code == 'B' || (code != 'A' && spx_range_finite(w->padRange[i], w->dInf));
    if (!meets) return;
    const int j = w->paiHead[i];
    if (spx_ray_move_matters(w, j, a, rows)) blocked = true;
    if (!spx_ray_move_beyond_rounding(w, j, a, rows)) return;
    const bool toLower = a > 0.0 ? code != 'A' : code == 'B';
    const double r = std::max(0.0, toLower ? w->padXB[i] / a : (w->padXB[i] - w->padRange[i]) / a);
    if (r < *step) {
      *step = r;
      *first = i;
    }
  });
  for (int i = 0; i < w->m; ++i) rows.acc[i] = 0.0;
  return blocked || spx_primal_ray_lost_move(w, q, alpha);  // a move the solve dropped
}
