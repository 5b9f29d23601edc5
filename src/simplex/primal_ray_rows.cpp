// Whether a direction of the primal's ratio test, alpha = B^-1 a_q from the factor, lost
// the move of a basic column that meets a bound: the solve drops values below its
// absolute zero tolerance, and a basic column moved only through such values meets no
// bound in the ratio test although it does move.
#include <cmath>
#include <new>
#include <vector>

#include "simplex/primal.h"
#include "simplex/ray_rows.h"
#include "simplex/scratch_solve.h"

// The direction moves the entering column q by one unit its way and the basic column at
// position p by -alpha_p, so each row's terms should cancel.  Rows left with more than
// the rounding of their terms (summed in long double) hold the part of the direction
// the solve lost; that part, solved again at a scale of its own so that the zero
// tolerance keeps it, moves basic columns alpha left still.  One of them that meets a
// bound ends the direction, however long the step to it: no ray.  (A free column whose
// entry of 1.95e-11 the solve dropped carried a row whose logical it moves by 2.5e-20
// per unit; the LP has an optimum.)
bool spx_primal_ray_lost_move(SimplexWork *w, int q, const SpxVector *alpha) {
  const int m = w->m;
  std::vector<long double> res, size;
  std::vector<double> move;
  try {
    res.assign(static_cast<size_t>(m), 0.0L);
    size.assign(static_cast<size_t>(m), 0.0L);
    move.assign(static_cast<size_t>(m), 0.0);
  } catch (const std::bad_alloc &) {
    return false;  // no room for the check: the direction stands as before
  }
  auto add = [&](int j, long double step) {
    for (int k = w->paiColStart[j], e = k + w->panColCount[j]; k < e; ++k) {
      const long double t = step * w->padColValue[k];
      res[w->paiColIndex[k]] += t;
      size[w->paiColIndex[k]] += std::fabs(t);
    }
  };
  add(q, w->nEnterDir == 1 ? -1.0L : 1.0L);
  const int len = alpha->count < 0 ? m : alpha->count;
  for (int k = 0; k < len; ++k) {
    const int p = alpha->count < 0 ? k : alpha->indices[k];
    const double a = alpha->values[k];
    if (a == 0.0) continue;
    move[p] = a;
    add(w->paiHead[p], -static_cast<long double>(a));
  }
  long double big = 0.0L;
  for (int i = 0; i < m; ++i) {
    if (!(std::fabs(res[i]) > kSpxRayRowRelTol * size[i])) res[i] = 0.0L;
    big = std::fmax(big, std::fabs(res[i]));
  }
  if (big == 0.0L) return false;
  SpxScratchSolve ft;
  if (!ft.allocate(m)) return false;
  for (int i = 0; i < m; ++i) ft.rhs[i] = static_cast<double>(res[i] / big);
  if (ft.ftran(w) != 0) return false;
  for (int p = 0; p < m; ++p) {
    if (move[p] != 0.0 || ft.out[p] == 0.0) continue;
    const double a = static_cast<double>(ft.out[p] * big);
    // The bounds met are those of spx_primal_ray_blocked's ratio test.
    const char code = w->pachCode[p];
    const bool meets = a > 0.0 ? code != 'F' && code != 'B'
                               : code == 'B' || (code != 'A' && spx_range_finite(w->padRange[p], w->dInf));
    if (meets) return true;
  }
  return false;
}
