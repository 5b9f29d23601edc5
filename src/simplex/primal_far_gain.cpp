// The last look of the primal method before an optimal verdict: nonbasic columns whose
// reduced cost lies inside the optimality tolerance with the improving sign, but whose
// step before a basic column meets a bound is so long that the objective still keeps
// more than the tolerance allows.  A row of terms of 1e19 (a logical with a dual of
// -2.9e-14 whose basic columns may move by 2e19) leaves 5.7e5 of the objective on the
// table against an optimum of 0.02.  The tolerance of the run then drops below the
// largest such reduced cost so that the column can enter.  The basis before is primal
// feasible: a run after the admission that loses that feasibility or ends without an
// optimum (a ray through bounds the scaled work holds as infinite, an infeasibility of
// rounding) goes back to it, with its own tolerance, and ends as it would have.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "driver/spx_checks.h"
#include "model/model.h"
#include "simplex/primal.h"
#include "simplex/scratch_solve.h"

namespace {

// Admissions one primal run may make.  Each one lowers the run's tolerance to reduced
// costs that bounds of 1e19 make worth a step; more of them only chase the rounding
// such bounds leave in the duals.
constexpr int kMaxFarGainAdmits = 1;

// Value of the basic column at position p in absolute terms.
double basic_value(const SimplexWork *w, int p) {
  const int h = w->paiHead[p];
  const double lo = w->padLower[h];
  return w->padXB[p] + (w->nXBRelative && lo > -w->dInf ? lo : 0.0);
}

// Direction (+1 up, -1 down) in which nonbasic column j with reduced cost d improves
// the objective, or 0 when its status and sign allow no such move.
double improving_direction(int st, double d) {
  if (st == SPX_ATLO) return d < 0.0 ? 1.0 : 0.0;
  if (st == SPX_ATUP) return d > 0.0 ? -1.0 : 0.0;
  if (st == SPX_FREE) return d < 0.0 ? 1.0 : d > 0.0 ? -1.0 : 0.0;
  return 0.0;
}

// Room of column j for a move in direction dir: its own range, cut by every basic
// column that meets a bound first.  Only entries of B^-1 a_j above the pivot tolerance
// block, as in the ratio test the column meets once it enters: a move that only tiny
// entries stop would be taken for a ray there.  -1 when the solve fails.
double step_room(SimplexWork *w, int j, double dir, SpxScratchSolve &solve) {
  const int m = w->m;
  const double inf = w->dInf;
  const double lo = w->padLower[j], up = w->padUpper[j];
  const int st = w->panStatus[j];
  const double at = st == SPX_FREE ? 0.0 : st == SPX_ATLO ? lo : up;
  double room = dir > 0.0 ? (up < inf ? up - at : inf) : (lo > -inf ? at - lo : inf);
  room = std::max(0.0, room);
  std::fill(solve.rhs.begin(), solve.rhs.end(), 0.0);
  for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
    solve.rhs[w->paiColIndex[q]] = w->padColValue[q];
  if (solve.ftran(w) != 0) return -1.0;
  for (int p = 0; p < m; ++p) {
    // The basic value at position p moves by -alpha per unit of the step.
    const double a = dir * solve.out[p];
    if (!(std::fabs(a) > w->dPivTol)) continue;
    const int h = w->paiHead[p];
    const double x = basic_value(w, p);
    if (a > 0.0 && w->padLower[h] > -inf)
      room = std::min(room, std::max(0.0, x - w->padLower[h]) / a);
    else if (a < 0.0 && w->padUpper[h] < inf)
      room = std::min(room, std::max(0.0, w->padUpper[h] - x) / -a);
  }
  return room;
}

bool admit(SimplexWork *w) {
  const int nm = w->n + w->m;
  const double inf = w->dInf, tol = w->dOptTol;
  // The objective may keep no more than this, in the work's cost units.
  const double allowed = tol * (1.0 + std::fabs(spx_primal_objective(w))) * w->dCostScale;
  SpxScratchSolve solve;
  bool ready = false;
  double best = 0.0;
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    if (st != SPX_ATLO && st != SPX_ATUP && st != SPX_FREE) continue;
    const double d = spx_primal_reduced_cost(w, j), a = std::fabs(d);
    const double dir = improving_direction(st, d);
    if (dir == 0.0 || a >= tol || a <= best) continue;
    // A reduced cost at the rounding of its own terms says nothing.
    double size = j < w->n ? std::fabs(w->padCost[j]) : 0.0;
    for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
      size += std::fabs(w->padColValue[q] * w->padY[w->paiColIndex[q]]);
    if (a <= 1e-12 * size) continue;
    if (!ready) {
      if (!solve.allocate(w->m)) return false;
      ready = true;
    }
    const double room = step_room(w, j, dir, solve);
    // No block at all is a ray whose reduced cost is within the tolerance: that
    // verdict is not this check's to change.
    if (room < 0.0 || !(room < inf)) continue;
    if (a * room > allowed) best = a;
  }
  if (best == 0.0) return false;
  w->dFarGainTol = w->dOptTol;
  w->dOptTol = 0.5 * best;
  return true;
}

bool ends_without_optimum(int stat) {
  return stat == SPX_STAT_INFEASIBLE || stat == SPX_STAT_NUMERIC || stat == SPX_STAT_UNBOUNDED;
}

}  // namespace

bool spx_primal_admit_far_gain(SimplexWork *w) {
  if (!w || w->m <= 0 || w->nPinfCount != 0 || !w->padY) return false;
  if (w->nFarGainAdmits >= kMaxFarGainAdmits) return false;
  // The node solves of a branch and bound keep the verdicts their tolerance gives, except
  // beside far data: there the driver's check of the optimum judges node solves by the
  // plain share as well, and a node run that may not admit the step it asks for ends
  // every recovery pass at the same optimum (-1470 against -3000 beside a right-hand
  // side of 1e15 and entries of 2e12) and the solve in 2019.
  if (w->pModel && w->pModel->pLpOptions && w->pModel->pLpOptions->nBnbMode != 0 &&
      !opt_lp_far_data(w->pModel))
    return false;
  try {
    if (!admit(w)) return false;
    ++w->nFarGainAdmits;
    return true;
  } catch (const std::bad_alloc &) {
    return false;  // no room for the measure: the verdict stands
  }
}

bool spx_primal_far_gain_save(SimplexWork *w, SpxPrimalFarGainState *s) {
  try {
    s->status.assign(w->panStatus, w->panStatus + w->n + w->m);
    s->head.assign(w->paiHead, w->paiHead + w->m);
  } catch (const std::bad_alloc &) {
    return false;
  }
  s->tol = w->dFarGainTol;
  s->saved = true;
  return true;
}

int spx_primal_far_gain_undo(SimplexWork *w, SpxPrimalFarGainState *s) {
  // From a feasible basis the primal method loses feasibility only through rounding,
  // which at such bounds comes back as often as it is repaired.
  if (!s->saved || !(ends_without_optimum(w->nStat) || w->nPinfCount > 0)) return 0;
  std::copy(s->status.begin(), s->status.end(), w->panStatus);
  std::copy(s->head.begin(), s->head.end(), w->paiHead);
  s->saved = false;
  s->spent = true;
  w->nFarGainAdmits = kMaxFarGainAdmits;
  w->dOptTol = s->tol;
  if (w->nTrace >= 1) {
    std::printf("\nBack to the basis before the column admitted for a long step (stat=%d).",
                w->nStat);
    std::fflush(stdout);
  }
  if (plpini(w, w->panStatus) != 0) return 1;
  w->nWfact = 5;
  w->nDataChanged = 1;
  w->pivi = -1;
  w->pivj = -1;
  w->nStat = SPX_STAT_RUNNING;
  return 0;
}
