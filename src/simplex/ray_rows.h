// Whether a direction of the scaled model moves the rows and columns of the unscaled
// one.
//
// A logical's scaled value carries its row's scale factor (s'_i = R_i s_i): a row
// scaled down by 1e-10 moves its logical by 1e-14 where its unscaled terms change by
// units, and an absolute tolerance on that move takes the row for one the direction
// leaves alone.  The same holds for a basic column with a large scale factor.  A move
// counts when, unscaled, it passes the feasibility tolerance along one unit of the
// direction's largest column move, and when dropping it would change a row of the
// direction by more than rounding of the row's terms (the row scale is common to a
// row's terms, so that ratio reads the same scaled and unscaled).
#pragma once

#include <cmath>

#include "env/options/lp_options.h"
#include "model/model.h"
#include "simplex/simplex_work.h"

// Whether no entry of a transformed column, sparse or held dense over the m rows
// (count < 0), lies above the tolerance: a column without a block and without such an
// entry is a ray whatever its entries below the tolerance say.
inline bool spx_column_empty(int m, const SpxVector *a, double tau) {
  const int len = a->count < 0 ? m : a->count;
  for (int k = 0; k < len; ++k)
    if (std::fabs(a->values[k]) > tau) return false;
  return true;
}

// Relative size of a move against its row's terms beyond rounding.
constexpr double kSpxRayRowRelTol = 1e-9;

// The terms a direction moves in each row (acc, m entries, zero at the start) and
// the largest unscaled move of its structural columns.
struct SpxRayRows {
  double *acc;
  double largest = 0.0;
};

// Unscaled move of column j (structural or logical) for a scaled move.
inline double spx_ray_unscaled_move(const SimplexWork *w, int j, double move) {
  if (j < w->n) return w->padColScale ? move * w->padColScale[j] : move;
  return w->padRowScale ? move / w->padRowScale[j - w->n] : move;
}

// Records a column the direction moves by step (scaled, step >= 0).
inline void spx_ray_add_column(const SimplexWork *w, int j, double step, SpxRayRows *rows) {
  const int beg = w->paiColStart[j], end = beg + w->panColCount[j];
  for (int q = beg; q < end; ++q) rows->acc[w->paiColIndex[q]] += std::fabs(w->padColValue[q]) * step;
  if (j < w->n) rows->largest = std::fmax(rows->largest, std::fabs(spx_ray_unscaled_move(w, j, step)));
}

// The model's feasibility tolerance: the run's own may have been raised to the
// rounding of huge right-hand sides, which says nothing of a direction's moves.
inline double spx_ray_feas_tol(const SimplexWork *w) {
  return w->pModel && w->pModel->pLpOptions ? w->pModel->pLpOptions->dFeasTol : w->dMinFeasTol;
}

// True when the scaled move of basic column j changes some row it enters by more than
// rounding of that row's terms along the direction.
inline bool spx_ray_move_beyond_rounding(const SimplexWork *w, int j, double move, const SpxRayRows &rows) {
  if (move == 0.0) return false;
  const int beg = w->paiColStart[j], end = beg + w->panColCount[j];
  for (int q = beg; q < end; ++q)
    if (std::fabs(w->padColValue[q] * move) > kSpxRayRowRelTol * rows.acc[w->paiColIndex[q]]) return true;
  return false;
}

// True when the scaled move of basic column j is neither below the tolerance along
// the direction nor rounding of the terms of every row the column enters.
inline bool spx_ray_move_matters(const SimplexWork *w, int j, double move, const SpxRayRows &rows) {
  if (move == 0.0 || !(std::fabs(spx_ray_unscaled_move(w, j, move)) > spx_ray_feas_tol(w) * rows.largest))
    return false;
  return spx_ray_move_beyond_rounding(w, j, move, rows);
}
