// A proof of infeasibility by one row of the basis alone.  The proof of the primal
// method sums the infeasibilities of every basic column, so a single infeasibility
// that a column without end to its room can remove (an entry of 5.9e-12 against a
// cost of 4, beside rows of 1.7e11) spoils it for all of them, while another basic
// column below its bound by 0.5 may be held there by columns that cannot move at all
// (the row -6 x3 - 4 x5 = 3 over x3, x5 >= 0).  Such a column proves the model
// infeasible by its own row of the basis inverse.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "simplex/primal.h"
#include "simplex/scratch_solve.h"

namespace {

// Rows tried at most, the most infeasible first: each costs two solves.
constexpr int kMaxRowsTried = 20;
// Share of the terms of a row entry that is taken for rounding of it.
constexpr double kEntryRoundingShare = 1e-12;

bool movable(int st) { return st == SPX_ATLO || st == SPX_ATUP || st == SPX_FREE; }

// Whether the basic column at position p, off its bound by gap (dir +1: below its
// lower bound, -1: above its upper bound), stays off it whatever the nonbasic columns
// do within their bounds.  An entry of the row counts with the rounding of its terms
// in the direction that helps, so that a rounding-sized entry against a column
// without end to its room leaves the row unproven.
bool row_proves(SimplexWork *w, int p, int dir, double gap, double tol) {
  const int m = w->m, nm = w->n + w->m;
  const double inf = w->dInf;
  const double floor = spx_row_term_floor(w, p);
  if (!(gap > std::max(floor, tol))) return false;
  SpxScratchSolve bt;
  if (!bt.allocate(m)) return false;
  bt.rhs[p] = 1.0;
  if (bt.btran(w) != 0) return false;
  double reach = 0.0;
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    if (!movable(st)) continue;
    double alpha = 0.0, size = 0.0;
    for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q) {
      const double t = w->padColValue[q] * bt.out[w->paiColIndex[q]];
      alpha += t;
      size += std::fabs(t);
    }
    if (size == 0.0) continue;
    // The basic value moves by -alpha per unit of the column; for dir -1 it must fall.
    const double slack = kEntryRoundingShare * size;
    const double lo = w->padLower[j], up = w->padUpper[j];
    const double room = lo > -inf && up < inf ? up - lo : inf;
    // Rate at which a move up (rateUp) or down (rateDown) of the column helps.
    const double rateUp = -dir * alpha + slack, rateDown = dir * alpha + slack;
    if (st == SPX_ATLO || st == SPX_FREE) {
      if (rateUp > 0.0) {
        if (!(room < inf)) return false;
        reach += rateUp * room;
      }
    }
    if (st == SPX_ATUP || st == SPX_FREE) {
      if (rateDown > 0.0) {
        if (!(room < inf)) return false;
        reach += rateDown * room;
      }
    }
    if (!(gap - reach > std::max(floor, tol))) return false;
  }
  return true;
}

}  // namespace

bool spx_primal_row_infeasibility_proven(SimplexWork *w, double tol) {
  const int m = w->m;
  const double inf = w->dInf;
  if (w->nPert || m == 0) return false;  // a shifted model proves nothing of the model
  // Basic values afresh from the nonbasic columns where they stand.
  SpxScratchSolve ft;
  if (!ft.allocate(m)) return false;
  if (ft.basic_values(w) != 0) return false;
  std::vector<std::pair<double, int>> rows;  // (gap, position), dir in the sign of position
  for (int i = 0; i < m; ++i) {
    const int h = w->paiHead[i];
    const double v = ft.out[i], lo = w->padLower[h], up = w->padUpper[h];
    if (lo > -inf && v < lo - tol)
      rows.emplace_back(lo - v, i + 1);
    else if (up < inf && v > up + tol)
      rows.emplace_back(v - up, -(i + 1));
  }
  std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
  const int tried = std::min(static_cast<int>(rows.size()), kMaxRowsTried);
  for (int k = 0; k < tried; ++k) {
    const int code = rows[k].second, p = std::abs(code) - 1;
    if (row_proves(w, p, code > 0 ? 1 : -1, rows[k].first, tol)) return true;
  }
  return false;
}
