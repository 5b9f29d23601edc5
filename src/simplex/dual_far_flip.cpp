// The last look of the dual simplex before an optimal verdict: boxed nonbasic columns
// whose reduced cost, though inside the optimality tolerance, has the sign that names
// the other bound.  At bounds of 1e19 or 1e20 such a cost can still leave much of the
// objective on the table (6.6e-13 over a step of 1.3e19 is 8.6e6 against an optimum of
// -1.3e4).  How far the column may move is what the basic columns allow before one
// meets a bound (the primal ratio test), and at most its range.  For a boxed column
// the sign of its reduced cost only decides which bound it rests at, so moving it
// there keeps the duals feasible; the dual then goes on with the primal infeasibility
// the move makes.  The basis before the move is primal feasible: a run after it that
// ends without an optimum (an infeasibility verdict, a hand-over) is rounding at those
// bounds, and the run goes back to that basis and its verdict.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "simplex/dual_internal.h"
#include "simplex/scratch_solve.h"

namespace {

// Rounds of moves one dual run may make: each raises the dual objective by more than
// the tolerance, so only rounding could bring the columns back.
constexpr int kMaxFarFlipRounds = 4;

bool ends_without_optimum(int stat) {
  return stat == SPX_STAT_INFEASIBLE || stat == SPX_STAT_NUMERIC || stat == SPX_STAT_UNBOUNDED ||
         stat == SPX_STAT_INF_OR_UNB;
}

// |d_j| of column j at its bound, or 0 when the sign of d_j suits the bound, the
// column is not boxed, or d_j is no more than the rounding of its terms.
double wrong_sign_cost(const SimplexWork *w, int j) {
  const int st = w->panStatus[j];
  if (st != SPX_ATLO && st != SPX_ATUP) return 0.0;
  const double l = w->padLower[j], u = w->padUpper[j], inf = w->dInf;
  if (!(l > -inf) || !(u < inf) || !(l < u)) return 0.0;
  const double d = w->padDj[j];
  if (st == SPX_ATLO ? !(d < 0.0) : !(d > 0.0)) return 0.0;
  // d_j = c_j - sum_i a_ij y_i, with y_i held as the reduced cost of logical i.
  double size = std::fabs(w->padCost[j]);
  for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
    size += std::fabs(w->padColValue[q] * w->padDj[w->n + w->paiColIndex[q]]);
  if (std::fabs(d) <= 16.0 * DBL_EPSILON * size) return 0.0;
  return std::fabs(d);
}

// How far column j may move from its bound towards the other one before a basic
// column meets one of its bounds, at most its range; -1 when the solve fails.
double step_room(SimplexWork *w, int j, SpxScratchSolve &solve) {
  const int m = w->m;
  const double range = w->padUpper[j] - w->padLower[j];
  const double dir = w->panStatus[j] == SPX_ATLO ? 1.0 : -1.0;
  std::fill(solve.rhs.begin(), solve.rhs.end(), 0.0);
  for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
    solve.rhs[w->paiColIndex[q]] = w->padColValue[q];
  if (solve.ftran(w) != 0) return -1.0;
  const double inf = w->dInf;
  double room = range;
  auto block = [&](int i, double alpha) {
    // The basic value of position i moves by -alpha per unit of the step.  Over a step
    // of 1e18 an entry of 1e-13 still moves a basic value by 1e5: no entry is too
    // small to block.
    const double a = dir * alpha;
    if (a == 0.0) return;
    const int h = w->paiHead[i];
    const double x = w->padXB[i];
    if (a > 0.0 && w->padLower[h] > -inf)
      room = std::min(room, std::max(0.0, x - w->padLower[h]) / a);
    else if (a < 0.0 && w->padUpper[h] < inf)
      room = std::min(room, std::max(0.0, w->padUpper[h] - x) / -a);
  };
  for (int i = 0; i < m; ++i) block(i, solve.out[i]);
  return room;
}

// The columns to move, when together they leave more than the tolerance allows.
bool far_bound_moves(SimplexWork *w, double eps0, std::vector<int> *moving) {
  const int nm = w->n + w->m;
  // The objective may lose no more than this, in the work's cost units.
  const double allowed = eps0 * (1.0 + std::fabs(w->dDualObjDual)) * w->dCostScale;
  std::vector<int> cand;
  double loss = 0.0;
  for (int j = 0; j < nm; ++j) {
    const double d = wrong_sign_cost(w, j);
    if (d > 0.0 && d * (w->padUpper[j] - w->padLower[j]) > allowed / nm) {
      cand.push_back(j);
      loss += d * (w->padUpper[j] - w->padLower[j]);
    }
  }
  if (!(loss > allowed)) return false;
  // The ranges overstate the loss where the rows stop the column early.
  SpxScratchSolve solve;
  if (!solve.allocate(w->m)) return false;
  loss = 0.0;
  for (const int j : cand) {
    const double room = step_room(w, j, solve);
    if (room < 0.0) return false;
    const double gain = wrong_sign_cost(w, j) * room;
    if (gain > allowed / nm) {
      moving->push_back(j);
      loss += gain;
    }
  }
  if (!(loss > allowed)) return false;
  if (w->nTrace != 0)
    dual_print("\nMoving %d columns to the bound their reduced costs name (loss %e).",
               static_cast<int>(moving->size()), loss / w->dCostScale);
  return true;
}

bool optimum_turn(SimplexWork *w, DualFarFlipState *s, double eps0) {
  if (w->nDphase != 2 || w->nPert || s->rounds >= kMaxFarFlipRounds) return false;
  std::vector<int> moving;
  if (!far_bound_moves(w, eps0, &moving)) return false;
  if (!s->saved) {
    s->status.assign(w->panStatus, w->panStatus + w->n + w->m);
    s->head.assign(w->paiHead, w->paiHead + w->m);
    s->saved = true;
  }
  for (const int j : moving) w->panStatus[j] = w->panStatus[j] == SPX_ATLO ? SPX_ATUP : SPX_ATLO;
  ++s->rounds;
  return true;
}

// Back to the basis of the first optimal verdict, for no more moves.
void restore_turn(SimplexWork *w, DualFarFlipState *s) {
  std::copy(s->status.begin(), s->status.end(), w->panStatus);
  std::copy(s->head.begin(), s->head.end(), w->paiHead);
  s->saved = false;
  s->rounds = kMaxFarFlipRounds;
  w->nDphase = 2;
  w->nPert = 0;
  if (w->nTrace != 0) dual_print("\nBack to the basis before the moves to far bounds.");
}

}  // namespace

bool spx_dual_far_bound_turn(SimplexWork *w, DualFarFlipState *s, double eps0) {
  try {
    if (w->nStat == SPX_STAT_OPTIMAL) {
      if (!optimum_turn(w, s, eps0)) return false;
    } else if (s->saved && ends_without_optimum(w->nStat)) {
      restore_turn(w, s);
    } else {
      return false;
    }
  } catch (const std::bad_alloc &) {
    return false;  // no room for the measure or the copy: the verdict stands
  }
  w->nStat = SPX_STAT_RUNNING;
  w->nWfact = 4;  // a fresh factor, duals and basic values for the new bounds
  return true;
}
