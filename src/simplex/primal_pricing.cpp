// Full pricing of the primal method: dual values of the composite costs, reduced
// costs, candidate ordering by power-of-two buckets, and the verdict when no column
// can enter.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "simplex/primal.h"
#include "simplex/scratch_solve.h"

namespace {

bool priced(int st) { return st == SPX_ATLO || st == SPX_ATUP || st == SPX_FREE; }

bool dual_infeasible(int st, double d, double ceps) {
  switch (st) {
    case SPX_ATLO: return d < -ceps;
    case SPX_ATUP: return d > ceps;
    case SPX_FREE: return std::fabs(d) > ceps;
    default: return false;
  }
}

// Bucket of a reduced cost (modes 1 and 2): 0 .. 100, higher is more attractive.
int bucket12(int st, double d, double ceps) {
  if (!priced(st)) return 0;
  if (st == SPX_FREE) return std::fabs(d) > ceps ? 100 : 99;
  if (st == SPX_ATUP) d = -d;
  const double a = std::fabs(d);
  int e;
  if (a < 2.98023223876953125e-08)  // 2^-25
    e = -25;
  else if (a >= 33554432.0)
    e = 25;
  else
    std::frexp(a, &e);
  return d < 0.0 ? e + 75 : 25 - e;
}

// Bucket of mode 3.
int bucket3(int st, double d) {
  if (!priced(st)) return 0;
  if (st == SPX_FREE) return std::fabs(d) >= 3.051758e-06 ? 100 : 99;
  if (st == SPX_ATUP) d = -d;
  const double a = std::fabs(d);
  int e;
  if (a < 3.051758e-06)
    e = -15;
  else if (a >= 17179500000.0)
    e = 34;
  else
    std::frexp(a, &e);
  return d < 0.0 ? e + 65 : 35 - e;
}

// Orders the variables of cand[0 .. len) by bucket, highest first.  A full list
// takes the higher variable number first within a bucket; a walked prefix keeps its
// stored order reversed within a bucket.
void order_by_bucket(SimplexWork *w, int len, const int *bucketOf) {
  int count[101] = {0};
  for (int k = 0; k < len; ++k) ++count[bucketOf[w->paiCand[k]]];
  int start[101];
  int at = 0;
  for (int b = 100; b >= 0; --b) {
    start[b] = at;
    at += count[b];
  }
  int *tmp = w->paiWork2;  // the first n + m entries; bucketOf lies behind them
  const int nm = w->n + w->m;
  int out = 0;
  if (len == nm) {
    for (int j = nm - 1; j >= 0; --j) tmp[out++] = j;
  } else {
    for (int k = len - 1; k >= 0; --k) tmp[out++] = w->paiCand[k];
  }
  for (int k = 0; k < len; ++k) {
    const int j = tmp[k];
    w->paiCand[start[bucketOf[j]]++] = j;
  }
}

// Count of the listed variables in the seven buckets from the best non-empty one.
int best_seven(const SimplexWork *w, int len, const int *bucketOf) {
  int count[101] = {0};
  for (int k = 0; k < len; ++k) ++count[bucketOf[w->paiCand[k]]];
  int b = 100;
  while (b > 0 && count[b] == 0) --b;
  int total = 0;
  for (int k = 0; k < 7 && b - k >= 0; ++k) total += count[b - k];
  return total;
}

}  // namespace

int spx_bucket_of_rc(double d) {
  const double a = std::fabs(d);
  int e;
  if (a < 3.051758e-06)
    e = -15;
  else if (a >= 17179500000.0)
    e = 34;
  else
    std::frexp(a, &e);
  const int b = (d >= 0.0 ? 35 - e : 65 + e) - 2;
  return b < 1 ? 1 : (b > 100 ? 100 : b);
}

double spx_primal_reduced_cost(const SimplexWork *w, int j) {
  double d = w->padCost[j];
  const double *y = w->padY;
  for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
    d -= w->padColValue[q] * y[w->paiColIndex[q]];
  return d;
}

void spx_primal_duals(SimplexWork *w, bool devex) {
  const int m = w->m;
  double *y = w->padY;
  if (w->nDualState == 2) {
    SpxVector *chg = devex ? &w->vecRow2 : &w->vecRow1;
    if (devex) {
      // The value update left the dual change itself.
      if (chg->count < 0) {
        for (int i = 0; i < m; ++i) y[i] += chg->values[i];
      } else {
        for (int k = 0; k < chg->count; ++k) y[chg->indices[k]] += chg->values[k];
      }
    } else if (chg->count != 0) {
      SpxVector *out = &w->vecRow3;
      spx_btran_auto(w, chg, out);
      if (out->count < 0) {
        for (int i = 0; i < m; ++i)
          if (std::fabs(out->values[i]) > w->dAijZeroTol) y[i] += out->values[i];
      } else {
        for (int k = 0; k < out->count; ++k) y[out->indices[k]] += out->values[k];
      }
    }
    chg->count = 0;
  } else if (w->nDualState != 1) {
    SpxVector *rhs = &w->vecRow1;
    for (int i = 0; i < m; ++i) {
      double c = w->padCost[w->paiHead[i]];
      if (w->pachCode[i] == 'B')
        c -= w->dBigM;
      else if (w->pachCode[i] == 'A')
        c += w->dBigM;
      rhs->values[i] = c;
    }
    rhs->count = -1;
    SpxVector *out = &w->vecRow3;
    spx_btran(w, rhs, out);
    rhs->count = 0;
    for (int i = 0; i < m; ++i) y[i] = out->values[i];
    out->count = 0;
  }
  w->nDualState = 1;
}

namespace {

// Full pass: reduced costs of every nonbasic variable, count of dual infeasibilities,
// buckets.  Returns the count.
int price_all(SimplexWork *w, int *bucketOf, int mode) {
  const int nm = w->n + w->m;
  const double ceps = w->dOptTol;
  int count = 0;
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    if (priced(st)) {
      const double d = spx_primal_reduced_cost(w, j);
      w->padDj[j] = d;
      if (dual_infeasible(st, d, ceps)) ++count;
      bucketOf[j] = mode == 3 ? bucket3(st, d) : bucket12(st, d, ceps);
    } else {
      if (st >= 0 || st == SPX_FIXED || st == SPX_FREE2) w->padDj[j] = 0.0;
      bucketOf[j] = 0;
    }
  }
  return count;
}

void rebuild_buckets(SimplexWork *w, const int *bucketOf) {
  const int nm = w->n + w->m;
  for (int b = 0; b < 101; ++b) w->aiBucketHead[b] = w->aiBucketTail[b] = -1;
  for (int j = 0; j < nm; ++j) {
    const int b = bucketOf[j];
    if (b == 0) continue;
    w->paiCand[j] = -1;
    if (w->aiBucketTail[b] < 0)
      w->aiBucketHead[b] = j;
    else
      w->paiCand[w->aiBucketTail[b]] = j;
    w->aiBucketTail[b] = j;
  }
}

// One pricing pass of the partial variant; returns the dual-infeasibility count.
int partial_pass(SimplexWork *w, bool forceFull) {
  const int nm = w->n + w->m, m = w->m;
  int *bucketOf = w->paiWork2 + nm + 1;  // second half of the scratch array
  const int mode = w->nPartialMode;
  if (mode == 3) {
    const int count = price_all(w, bucketOf, 3);
    rebuild_buckets(w, bucketOf);
    if (count > 0) {
      w->nWinStart = 0;
      w->nWinEnd = count;
    }
    return count;
  }
  if (mode != 1 && mode != 2) return 0;
  int k = 0;
  if (mode == 2 && !forceFull) {
    const int s = w->nWinStart;
    k = s;
    if (s != 0 && s <= m) k = m;
    k = (3 * w->nPartialPass + 3) * k;
    if (k > nm) {
      w->nPartialPass = 1;
      k = 0;
    } else if (k == 0) {
      w->nPartialPass = 1;
    } else {
      ++w->nPartialPass;
    }
  }
  if (k == 0) {
    const int count = price_all(w, bucketOf, 1);
    order_by_bucket(w, nm, bucketOf);
    w->nWinStart = 0;
    w->nWinEnd = std::max(m, best_seven(w, nm, bucketOf));
    if (w->nWinEnd > nm) w->nWinEnd = nm;
    w->nDinfCount = count;
    return count;
  }
  // Walk the list from its head until k dual infeasibilities are seen.
  const double ceps = w->dOptTol;
  int count = 0, len = 0;
  while (len < nm && count < k) {
    const int j = w->paiCand[len++];
    const int st = w->panStatus[j];
    if (priced(st)) {
      const double d = spx_primal_reduced_cost(w, j);
      w->padDj[j] = d;
      if (dual_infeasible(st, d, ceps)) ++count;
      bucketOf[j] = bucket12(st, d, ceps);
    } else {
      bucketOf[j] = 0;
    }
  }
  order_by_bucket(w, len, bucketOf);
  if (count > 0) {
    w->nWinStart = 0;
    w->nWinEnd = std::min(nm, std::max(m, best_seven(w, len, bucketOf)));
  }
  return count;
}

bool any_dual_infeasible(const SimplexWork *w) {
  const int nm = w->n + w->m;
  for (int j = 0; j < nm; ++j)
    if (dual_infeasible(w->panStatus[j], w->padDj[j], w->dOptTol)) return true;
  return false;
}

}  // namespace

// Relative size of a dual of the infeasibility below which it is rounding of the
// largest one: beside duals of 1, a dual of 5e-16 against a free column would reach
// any infeasibility.
constexpr double kDualRoundingRel = 1e-12;

static bool infeasibility_proven(SimplexWork *w, double yRel);

// Whether a nonbasic column with status st and reduced cost d, formed from terms of
// total size `size`, lowers the infeasibility: above the rounding of its terms and with
// the sign its bound allows.
static bool improving(int st, double d, double size) {
  if (std::fabs(d) <= 1e-12 * size) return false;
  if (st == SPX_ATLO) return d < 0.0;
  if (st == SPX_ATUP) return d > 0.0;
  return true;
}

// The part of the infeasibility sum that a move must remove for the point to be
// feasible: each infeasible basic value may stay within the tolerance of its bound.
static double removable_infeasibility(const SimplexWork *w) {
  return w->dPinf - std::max(0, w->nPinfCount) * w->dFeasTol;
}

// Raises M when the costs would dominate the penalty; false when M is already large
// enough (the infeasibility stands).
static bool raise_big_m(SimplexWork *w) {
  const double cmax = w->dCostMax, M = w->dBigM, ceps = w->dOptTol;
  if (cmax > ceps * M / 10.0 || (M < 1e10 && cmax > ceps * M / 100.0)) {
    if (M < 1e8) {
      w->dBigM = 1000.0 * M;
      return true;
    }
    if (M < 1e15) {
      w->dBigM = 100.0 * M;
      return true;
    }
  }
  return false;
}

// With no reduced cost outside the optimality tolerance and infeasibility left, a
// column whose reduced cost lies inside the tolerance but clearly above rounding,
// with the improving sign, can still remove the whole infeasibility when its room is
// wide enough (badly scaled rows, wide or missing bounds).  The tolerance of this run
// then drops below that reduced cost so that the column can enter; true when it did.
// Rounding: below 1e-12 of the largest dual times the column's largest entry.
static bool admit_wide_columns(SimplexWork *w) {
  const int m = w->m, nm = w->n + w->m;
  const double inf = w->dInf;
  double ymax = 0.0;
  for (int i = 0; i < m; ++i) ymax = std::max(ymax, std::fabs(w->padY[i]));
  double best = 0.0;
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    if (!priced(st)) continue;
    const double d = w->padDj[j], a = std::fabs(d);
    if (a >= w->dOptTol || a <= best) continue;
    const double lo = w->padLower[j], up = w->padUpper[j];
    double room;
    if (st == SPX_ATLO && d < 0.0)
      room = up < inf ? up - lo : inf;
    else if (st == SPX_ATUP && d > 0.0)
      room = lo > -inf ? up - lo : inf;
    else if (st == SPX_FREE)
      room = inf;
    else
      continue;
    if (room < inf && a * room < removable_infeasibility(w)) continue;
    double amax = 0.0;
    for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
      amax = std::max(amax, std::fabs(w->padColValue[q]));
    if (a <= 1e-12 * ymax * std::max(1.0, amax)) continue;
    best = a;
  }
  if (best == 0.0) return false;
  w->dOptTol = 0.5 * best;
  return true;
}

// Size of the model's bound of column j whose scaled value is v: a structural column is
// measured in units of its column scale, a logical one in those of its row scale.
static double model_bound_size(const SimplexWork *w, int j, double v) {
  if (j < w->n) return std::fabs(w->padColScale ? v * w->padColScale[j] : v);
  return std::fabs(w->padRowScale ? v / w->padRowScale[j - w->n] : v);
}

// With the point feasible and no reduced cost outside the optimality tolerance, a
// column that sits on a finite bound beyond the truncation bound (1e20, say) while its
// reduced cost names the other side is not optimal however small that reduced cost:
// the objective keeps d_j times the distance to the other bound, which the size of the
// bound makes large.  The tolerance of this run then drops below the largest such
// reduced cost so that the column can enter; true when it did.  A move worth less than
// the tolerance is left, and so is a reduced cost at the rounding of its own terms
// (1e-12 of |c_j| plus the sum of |a_ij y_i|).
static bool admit_far_bound_columns(SimplexWork *w) {
  const int nm = w->n + w->m;
  const double inf = w->dInf, tb = w->dBndInf;
  double best = 0.0;
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    const double d = w->padDj[j], a = std::fabs(d);
    if (a >= w->dOptTol || a <= best) continue;
    const double lo = w->padLower[j], up = w->padUpper[j];
    double room;
    if (st == SPX_ATLO && d < 0.0 && model_bound_size(w, j, lo) >= tb)
      room = up < inf ? up - lo : inf;
    else if (st == SPX_ATUP && d > 0.0 && model_bound_size(w, j, up) >= tb)
      room = lo > -inf ? up - lo : inf;
    else
      continue;
    if (room < inf && a * room <= w->dOptTol) continue;
    double size = std::fabs(w->padCost[j]);
    for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
      size += std::fabs(w->padColValue[q] * w->padY[w->paiColIndex[q]]);
    if (a <= 1e-12 * size) continue;
    best = a;
  }
  if (best == 0.0) return false;
  w->dOptTol = 0.5 * best;
  return true;
}

int spx_primal_price(SimplexWork *w) {
  const int u = spx_lu_update_count(w);
  w->nDualState = 0;
  int count = 0;
  if (w->nPricingInForce == 0) {
    spx_primal_duals(w, false);
    count = partial_pass(w, false);
    if (count == 0 && w->nPinfCount != 0 && any_dual_infeasible(w)) {
      w->nWinStart = 0;
      count = partial_pass(w, true);
    }
  } else {
    spx_primal_duals(w, true);
    const int nm = w->n + w->m;
    for (int j = 0; j < nm; ++j) {
      const int st = w->panStatus[j];
      if (priced(st)) {
        const double d = spx_primal_reduced_cost(w, j);
        w->padDj[j] = d;
        if (dual_infeasible(st, d, w->dOptTol)) ++count;
      } else {
        w->padDj[j] = 0.0;
      }
    }
  }
  w->nDinfCount = count;
  if (count > 0) return 0;

  // No candidate: the verdict.
  if (w->nPert) {
    if (w->nTrace > 0) {
      std::fputs("Ending primal perturbation\n", stdout);
      std::fflush(stdout);
    }
    w->nWfact = 9;
    w->nPert = 0;
    return 0;
  }
  if (u > 0) {
    w->nWfact = w->nPinfCount != 0 ? 5 : 4;
    return 0;
  }
  if (w->nPinfCount == 0) {
    if (admit_far_bound_columns(w) || spx_primal_admit_far_gain(w) ||
        spx_primal_admit_edited_costs(w)) {
      w->nWinStart = 0;  // the next pass prices every column
      return spx_primal_price(w);
    }
    w->nStat = SPX_STAT_OPTIMAL;
    return 1;
  }
  w->nStat = SPX_STAT_INFEASIBLE;
  if (raise_big_m(w)) {
    w->nStat = SPX_STAT_UNBOUNDED;
    return 0;
  }
  if (!spx_primal_infeasibility_proven(w)) {
    if (admit_wide_columns(w)) {
      w->nStat = SPX_STAT_RUNNING;
      return spx_primal_price(w);
    }
    // The penalty outweighs the costs, yet the basis does not prove the infeasibility:
    // a column whose phase-1 reduced cost is tiny but above rounding can still remove
    // it over its wide room, while its composite reduced cost, ruled by the costs the
    // basis carries, keeps it out (a step through an entry of 6.4e-16 left a row 2.1e8
    // short that way, with the column at a bound of 3.3e23, on a model with an
    // optimum).  That is no verdict, and the basis goes to the dual method, unless
    // the reach comes only from duals at the rounding of the largest one and the
    // edges of the columns they price end before the infeasibility is gone.
    // One row of the basis may still prove it by itself, judged at the run's own
    // tolerance: the raised tolerance of rows of 1e14 would hide a miss of 0.5 on a row
    // of terms of 6.
    if (!infeasibility_proven(w, kDualRoundingRel) &&
        !spx_primal_row_infeasibility_proven(w, std::min(w->dFeasTol, w->dDeltaFeasible))) {
      // The duals the costs give through the basis may outweigh the penalty even
      // where the largest cost does not (duals of 26 beside costs of 1 and a penalty
      // of 1e9 whose phase-1 rates are 1e-9): a larger penalty lets the columns that
      // still remove infeasibility enter, as the weak-penalty rule does, before the
      // basis goes to the dual method.
      if (w->dBigM < 1e15) {
        w->dBigM = 100.0 * w->dBigM;
        w->nStat = SPX_STAT_UNBOUNDED;
        return 0;
      }
      w->nStat = SPX_STAT_NUMERIC;
      ++w->nSwitch;
    }
  }
  return 1;
}

bool spx_primal_infeasibility_proven(SimplexWork *w) { return infeasibility_proven(w, 0.0); }

// Whether the basis proves the infeasibility left (spx_primal_infeasibility_proven),
// with the duals of the infeasibility up to yRel times the largest one read as zero in
// the reduced costs of columns without end to their room.  A column that reaches the
// infeasibility only through such duals counts with the fall along its edge.
static bool infeasibility_proven(SimplexWork *w, double yRel) {
  const int m = w->m, nm = w->n + w->m;
  const double inf = w->dInf;
  // The basic values come from the nonbasic columns' bounds through the factor, not
  // from the run's running values: right after a bound flip those still describe the
  // column at its former bound, and a proof mixing the two proves nothing (a flip
  // undone at once left an infeasibility of 6.9e6 that only the flipped column's move
  // removes, while its status named the bound it moves away from).
  SpxScratchSolve ft;
  if (!ft.allocate(m)) return true;  // no room for the check: the verdict stands as before
  if (ft.basic_values(w, w->nPert ? w->padShift : nullptr) != 0) return true;
  SpxScratchSolve bt;
  if (!bt.allocate(m)) return true;
  // Duals of the infeasibility alone: -1 for a basic variable below its lower
  // bound, +1 for one above its upper bound.
  double pinf = 0.0;
  int npinf = 0;
  for (int i = 0; i < m; ++i) {
    const int h = w->paiHead[i];
    const double v = ft.out[i], lo = w->padLower[h], up = w->padUpper[h];
    bt.rhs[i] = 0.0;
    if (lo > -inf && v < lo - w->dFeasTol) {
      bt.rhs[i] = -1.0;
      pinf += lo - v;
    } else if (up < inf && v > up + w->dFeasTol) {
      bt.rhs[i] = 1.0;
      pinf += v - up;
    } else {
      continue;
    }
    ++npinf;
  }
  if (npinf == 0) return false;  // nothing left to prove
  const double removable = pinf - npinf * w->dFeasTol;
  if (bt.btran(w) != 0) return true;
  const std::vector<double> &outVal = bt.out;
  double ymax = 0.0;
  for (int i = 0; i < m; ++i) ymax = std::max(ymax, std::fabs(outVal[i]));
  const double yRounding = yRel * ymax;
  // Moving a nonbasic variable within its bounds lowers the sum of infeasibilities by
  // at most its reduced cost times its room; a sum short of the infeasibility left
  // proves that no point is feasible.  Rounding-sized reduced costs are left out.
  double reach = 0.0;
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    if (!priced(st)) continue;
    const double lo = w->padLower[j], up = w->padUpper[j];
    double room;
    if (st == SPX_ATLO)
      room = up < inf ? up - lo : inf;
    else if (st == SPX_ATUP)
      room = lo > -inf ? up - lo : inf;
    else
      room = inf;
    // Rounding-sized duals are read as zero only against a column without end to its
    // room, where any nonzero reduced cost would reach every infeasibility; over a
    // finite room a tiny dual reaches only its own share.
    const bool dropTiny = yRel > 0.0 && !(room < inf);
    double d = 0.0, size = 0.0, dAll = 0.0, sizeAll = 0.0;
    for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q) {
      const double y = outVal[w->paiColIndex[q]];
      const double t = w->padColValue[q] * y;
      dAll -= t;
      sizeAll += std::fabs(t);
      if (dropTiny && std::fabs(y) <= yRounding) continue;
      d -= t;
      size += std::fabs(t);
    }
    if (!improving(st, d, size)) {
      // Reach that only the small duals give: such a dual may be no rounding at all but
      // what a basic column's equation needs (a dual of 2.4e-14 formed as 1.4e-7 times
      // one of 6.3e-7), so the column counts with the fall along its own edge, which
      // the bounds of the basic columns end or not.
      if (!dropTiny || !improving(st, dAll, sizeAll)) continue;
      reach += spx_primal_edge_reach(w, ft.out, j, dAll < 0.0 ? 1 : -1);
      if (reach >= removable) return false;
      continue;
    }
    reach += std::fabs(d) * room;
    if (reach >= removable) return false;
  }
  return true;
}
