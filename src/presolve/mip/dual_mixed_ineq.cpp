// Dual reductions on columns whose inequality rows lock them in both directions and
// that sit in no equality row: bounds from the thresholds of each direction (with the
// dominance test on a single limiting row), two-row integer columns, the lattice of a
// column's binding values, and inequality rows that the column alone makes tight.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "presolve/mip/dual.h"

namespace {

// Every other live row of k leaves it free in direction dir (+1 raising, -1 lowering).
bool free_direction(const MipPresolveCtx *ctx, int k, int skipRow, int dir) {
  for (const MpreEntry &e : ctx->lp->colMatrix[k]) {
    const int r = e.index;
    if (r == skipRow || e.value == 0.0 || mpre_row_removed(ctx, r)) continue;
    if (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR) return false;
    const int s = ctx->lp->rowSense[r];
    if (s == MPRE_SENSE_N) continue;
    if (s == MPRE_SENSE_E) return false;
    if (dir > 0 ? s * e.value > 0 : s * e.value < 0) return false;
  }
  return true;
}


// Dominance on the single up-lock row r of a column that its cost pushes up: columns
// of r that gain at least as much per unit of r's room take it first, and what they
// leave bounds the column.  U is the column's lowest value that its down-lock rows
// allow; the new upper bound is returned (the column's own when nothing follows).
// The argument trades room of the column for room of a dominating k while the column
// stays at or above U.  A continuous column gives an integer k room only a whole unit
// of k at a time, |t| / a' of the column: an optimum may hold the column anywhere
// below U + |t| / a' with k short of its full range, so the bound never falls below
// that (nor above the plain bound from the whole room).  Only when k is the row's one
// other movable column, of finite range, does the row, tight at an optimum, pin the
// column to what the whole units of k leave.
double dominance_bound(MpreDualSweep *S, int j, int r, double U) {
  MipPresolveCtx *ctx = S->ctx;
  const double p = mpre_pref(ctx, j), objSense = ctx->lp->objSign;
  const bool jInt = mpre_is_int(ctx, j);
  const double a = mpre_coef(ctx, r, j);
  const int s = ctx->lp->rowSense[r];
  MpreRowAct act;
  if (a == 0.0 || !mpre_row_act(ctx, r, &act)) return ctx->ub[j];
  mpre_act_exclude(&act, a, ctx->lb[j], ctx->ub[j]);
  // The row as sum sigma a_k x_k + a' x <= X with every other term at its least.
  const int sigma = s == MPRE_SENSE_L ? 1 : -1;
  const double ap = sigma * a;
  if (ap <= 0) return ctx->ub[j];
  if ((sigma > 0 ? mpre_act_open_min(act) : mpre_act_open_max(act)) != 0) return ctx->ub[j];
  const double X = sigma > 0 ? act.rmin : -act.rmax;
  double room = X - ap * U;
  const double fullRoom = room;
  double unitRoom = 0.0;  // the largest whole unit of an integer k, in room
  const auto bound = [&](double left) { return U + std::max(0.0, std::min(fullRoom, std::max(left, unitRoom))) / ap; };
  const int partner = S->partner[r] - 1;
  int movable = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.index != j && e.value != 0.0 && ctx->colCount[e.index] >= 0 &&
        ctx->ub[e.index] - ctx->lb[e.index] > S->ztol)
      ++movable;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    const int k = e.index;
    const double t = sigma * e.value;
    if (k == j || k == partner || t == 0.0 || ctx->colCount[k] < 0 || !mpre_col_reducible(ctx, k)) continue;
    const bool kInt = mpre_is_int(ctx, k);
    const double ck = objSense * ctx->cost[k];
    const int dir = t > 0 ? 1 : -1;  // the move of k that takes room
    if (!free_direction(ctx, k, r, dir)) continue;
    // Gain per unit of room: -ck / t for k (either sign of t), -p / a' for j.
    bool dominates;
    if (kInt) dominates = (t > 0 ? ck <= p : -ck <= p) && std::fabs(t) <= ap;
    else dominates = ck * ap / t <= p;
    if (!dominates) continue;
    const double lk = ctx->lb[k], uk = ctx->ub[k];
    const bool unlimited = !(lk > -1e28 && uk < 1e28);
    if (kInt && !jInt && (movable > 1 || unlimited)) unitRoom = std::max(unitRoom, std::fabs(t));
    if (unlimited) return bound(0.0);  // unlimited room taken first
    const double full = std::fabs(t) * (uk - lk);
    if (kInt && !jInt && room - full < -S->ztol) {
      // An integer k moves by whole units: it takes the whole units that fit and leaves
      // the rest, less than one unit's room, to the continuous column.  (With no whole
      // unit fitting the room stays as it is.)
      const double units = std::floor(room / std::fabs(t) + 1e-9);
      if (units >= 1.0) room = std::max(room - std::fabs(t) * units, 0.0);
    } else {
      room -= full;
    }
    if (room <= S->ztol) return bound(0.0);
  }
  return bound(room);
}

// Two-row integer column j: one of its rows (r) locks it in the direction its cost
// prefers to leave, the other (o) in the direction it prefers.  Rows are read in their
// less-or-equal orientation, t_k = sense * a_k.  When one unit of j against its cost
// already violates r with every other column at its lower bound, some column of r
// with t_k < 0 has risen by a whole unit; all of them are integer and shared with o,
// where raising them gives o at least mu of room.  Then o asks at most (d - mu) / |c_o|
// units of j, d being o's largest excess with j at its near bound, and j pushed by its
// cost stops there.  A shared column that rises to help r but tightens o (t_k > 0 in
// o) gives o no room, so its presence voids mu.
struct TwoRow {
  int row;
  double c;  // the column's coefficient times the row's sense
  int sense;
};

template <class F>
void other_cols(const MipPresolveCtx *ctx, int row, int j, F f) {
  for (const MpreEntry &e : ctx->lp->rowMatrix[row])
    if (e.index != j && e.value != 0.0 && ctx->colCount[e.index] >= 0) f(e.index, e.value);
}

// One tightening from row r with o the other row: 0, 1 (a bound moved) or 3.
int two_row_from(MpreDualSweep *S, int j, const TwoRow &r, const TwoRow &o) {
  MipPresolveCtx *ctx = S->ctx;
  std::vector<int> &mark = S->mark;
  const double l = ctx->lb[j], u = ctx->ub[j], p = mpre_pref(ctx, j), zt = S->ztol;
  // Usable: the columns that can loosen r are shared integer columns, every lower
  // bound is finite; v is r's excess with everything at its lower bound.
  bool usable = true;
  double v = r.c * l - r.sense * ctx->rhs[r.row];
  other_cols(ctx, r.row, j, [&](int k, double a) {
    const double t = r.sense * a;
    if (t <= 0 && (mark[k] < 2 || !mpre_is_int(ctx, k))) usable = false;
    if (!(ctx->lb[k] > -1e30)) usable = false;
    v += t * ctx->lb[k];
  });
  if (!usable) return 0;
  const bool caseA = r.c > 0 && r.c + v > 1e-4 && p >= -zt;
  const bool caseB = r.c < 0 && (u - 1.0 - l) * r.c + v > 1e-4 && p <= zt;
  if (!caseA && !caseB) return 0;
  std::vector<int> raised;
  other_cols(ctx, r.row, j, [&](int k, double a) {
    if (mark[k] == 2 && r.sense * a < 0) {
      mark[k] = 3;
      raised.push_back(k);
    }
  });
  double mu = 1e30, sum = 0.0;
  bool ok = true;
  other_cols(ctx, o.row, j, [&](int k, double a) {
    const double t = o.sense * a;
    if (t > 0) {
      if (mark[k] == 3) ok = false;  // rises for r, tightens o
      if (!(ctx->ub[k] < 1e30)) ok = false;
      else sum += t * ctx->ub[k];
    } else {
      if (!(ctx->lb[k] > -1e30)) ok = false;
      else sum += t * ctx->lb[k];
      if (mark[k] == 3 && mpre_is_int(ctx, k)) mu = std::min(mu, -t);
    }
  });
  for (int k : raised) mark[k] = 2;
  if (!ok || mu >= 1e30) return 0;
  const double d = sum + o.c * l - o.sense * ctx->rhs[o.row];
  const double range = u - l;
  auto units = [&](double x) {
    x = std::min(std::max(x, 0.0), range);
    double w = std::trunc(S->itol5 + x);
    if (w < x) w += 1.0;
    return w;
  };
  if (caseA) {
    const double w = units(mu < d ? (d - mu) / -o.c : 0.0);
    if (w < range) return mpre_dual_apply_ub(S, j, l + w, true);
    return 0;
  }
  const double d2 = d + range * o.c;
  const double w = units(mu < d2 ? (d2 - mu) / o.c : 0.0);
  if (range - w > 0) return mpre_dual_apply_lb(S, j, u - w, true);
  return 0;
}

void clear_marks(MpreDualSweep *S, int j, int row) {
  other_cols(S->ctx, row, j, [&](int k, double) { S->mark[k] = 0; });
}

int two_row_int(MpreDualSweep *S, int j) {
  MipPresolveCtx *ctx = S->ctx;
  TwoRow rows[2];
  int n = 0;
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    if (e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
    if (n == 2) return 0;
    const int s = ctx->lp->rowSense[e.index];
    rows[n++] = {e.index, s * e.value, s};
  }
  if (n != 2 || rows[0].c * rows[1].c >= 0) return 0;
  if ((ctx->lp->rowFlags[rows[0].row] | ctx->lp->rowFlags[rows[1].row]) & BB_ROW_NONLINEAR) return 0;
  std::vector<int> &mark = S->mark;
  bool clash = false;
  other_cols(ctx, rows[0].row, j, [&](int k, double) {
    if (mark[k]) clash = true;
    mark[k] = 1;
  });
  if (clash) {
    clear_marks(S, j, rows[0].row);
    return 0;
  }
  int shared = 0;
  other_cols(ctx, rows[1].row, j, [&](int k, double) { shared += ++mark[k] == 2; });
  int res = 0;
  if (shared >= 2) {
    res = two_row_from(S, j, rows[0], rows[1]);
    if (res != 3 && ctx->colCount[j] >= 0 && ctx->ub[j] - ctx->lb[j] > S->ztol) {
      const int r2 = two_row_from(S, j, rows[1], rows[0]);
      res = r2 == 3 ? 3 : std::max(res, r2);
    }
  }
  clear_marks(S, j, rows[0].row);
  clear_marks(S, j, rows[1].row);
  return res == 3 ? 3 : 0;
}

// gcd of the coefficients of row r other than column j, all integral and on integer
// columns; 0 when the row has another kind of entry.
long long other_gcd(const MipPresolveCtx *ctx, int r, int j) {
  long long g = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    if (e.index == j || e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    if (!mpre_is_int(ctx, e.index) || !mpre_near_integral(e.value) || std::fabs(e.value) > 1e8) return 0;
    long long a = std::llabs(static_cast<long long>(std::llround(e.value)));
    while (a) {
      const long long t = g % a;
      g = a;
      a = t;
    }
  }
  return g;
}

// Lattice step.  A column pushed down (p >= 0) stops at its lower bound or where one
// of its down-lock rows binds; when the other terms of every such row move in steps of
// g and the row binds at the lower bound, the stopping values lie on the lower bound
// plus multiples of s = g / |a|.  With a range of exactly one step some optimal point
// has the column at one of its two bounds.  Then the single row r* that locks it the
// other way needs, at the far bound, A = s |a| more room than at the near one: columns
// of r* that cannot give that room, even all of them together, are never what lets
// the column reach its far bound, and leave r* at the bound hardest for it (every
// column left in r* is integer, so any help it gives is a whole step, at least what it
// gives by itself).  A binary left alone with the column in r* then switches it
// between its two bounds.  Pushed up (p <= 0) the mirror image holds from the upper
// bound; that variant also replaces the column by its lower bound plus s times a
// binary.
int lattice_step(MpreDualSweep *S, int j) {
  MipPresolveCtx *ctx = S->ctx;
  const double l = ctx->lb[j], u = ctx->ub[j], zt = S->ztol;
  if (!mpre_is_int(ctx, j) || !(l > -1e8) || !(u < 1e8) || u - l <= 1.5) return 0;
  const double p = mpre_pref(ctx, j);
  // The examined rows lock the column in the direction it is pushed.
  auto rows_of = [&](int dir, std::vector<int> *rows) {
    rows->clear();
    int entries = 0;
    for (const MpreEntry &ce : ctx->lp->colMatrix[j]) {
      const int r = ce.index, s = ctx->lp->rowSense[r];
      if (ce.value == 0.0 || mpre_row_removed(ctx, r) || (s != MPRE_SENSE_L && s != MPRE_SENSE_G)) continue;
      if ((s * ce.value < 0 ? -1 : 1) != dir) continue;
      rows->push_back(r);
      entries += static_cast<int>(ctx->lp->rowMatrix[r].size());  // entry count less one
    }
    const int cnt = static_cast<int>(rows->size());
    return cnt >= 2 && cnt <= 20 && entries < 10 * cnt;
  };
  std::vector<int> rows;
  int variant = 0;
  if (p >= 0 && rows_of(-1, &rows)) variant = 1;
  else if (p <= 0 && rows_of(1, &rows)) variant = 2;
  if (!variant) return 0;
  const double anchor = variant == 1 ? l : u;
  double step = 0.0;
  for (int r : rows) {
    const double a = mpre_coef(ctx, r, j);
    if (!mpre_near_integral(a)) return 0;
    const long long g = other_gcd(ctx, r, j);
    if (g < 2) return 0;
    const double d = ctx->rhs[r] - a * anchor;
    if (!(std::fabs(d) < zt) && (!mpre_near_integral(d) || std::llabs(std::llround(d)) % g != 0)) return 0;
    // Every row must give the same step: a row of a smaller one binds in between.
    const double sr = static_cast<double>(g) / std::fabs(a);
    if (step != 0.0 && std::fabs(sr - step) > 1e-9) return 0;
    step = sr;
  }
  if (!(step > 1.5)) return 0;
  const bool oneStep = std::fabs(l + step - u) < zt;
  int removedHere = 0;
  const int rs = variant == 1 ? (S->U == 1 ? S->lastU : -1) : (S->D == 1 ? S->lastD : -1);
  if (variant == 1 && S->U != 1) return 0;
  if (oneStep && rs >= 0 && ctx->lp->rowMatrix[rs].size() < 49 && !(ctx->lp->rowFlags[rs] & BB_ROW_NONLINEAR)) {
    const int sg = ctx->lp->rowSense[rs] == MPRE_SENSE_L ? 1 : -1;
    const double aj = mpre_coef(ctx, rs, j), A = step * std::fabs(aj);
    // Room of r* with the column at its anchor and every other column at its hardest
    // bound.
    double Sroom = sg * (ctx->rhs[rs] - aj * anchor);
    bool ok = true;
    struct Other { int k; double a, hard; };
    std::vector<Other> others;
    for (const MpreEntry &e : ctx->lp->rowMatrix[rs]) {
      const int k = e.index;
      if (k == j || e.value == 0.0 || ctx->colCount[k] < 0) continue;
      if (!(ctx->lb[k] >= 0.0) || !(ctx->ub[k] <= 1000.0)) ok = false;
      const double hard = sg * e.value > 0 ? ctx->ub[k] : ctx->lb[k];
      Sroom -= sg * e.value * hard;
      others.push_back({k, e.value, hard});
    }
    double total = Sroom;
    std::vector<Other> gone;
    for (const Other &o : others) {
      if (Sroom + std::fabs(o.a) < A - zt) {
        gone.push_back(o);
        total += std::fabs(o.a) * (ctx->ub[o.k] - ctx->lb[o.k]);
      } else if (!mpre_is_int(ctx, o.k)) {
        ok = false;
      }
    }
    if (ok && Sroom >= -zt && !gone.empty() && total <= A - (A + 1.0) * S->ktol) {
      mpre_keep_col_bounds(ctx, j);
      mpre_keep_row_bounds(ctx, rs);
      for (const Other &o : gone) {
        ctx->rhs[rs] -= o.a * o.hard;
        mpre_set_coef(ctx, S->counts, rs, o.k, 0.0);
      }
      mpre_refresh_row(ctx, rs);
      removedHere = static_cast<int>(gone.size());
      S->changed = 1;
      S->removed = 1;
      // A binary alone with the column: at most the whole step, and the row an
      // equality when the column without cost may as well follow the binary.
      if (others.size() - gone.size() == 1 && p == 0.0 && std::fabs(Sroom) < zt) {
        Other k{-1, 0.0, 0.0};
        for (const Other &o : others)
          if (std::find_if(gone.begin(), gone.end(), [&](const Other &q) { return q.k == o.k; }) == gone.end()) k = o;
        if (k.k >= 0 && mpre_is_int(ctx, k.k) && ctx->lb[k.k] == 0.0 && ctx->ub[k.k] == 1.0) {
          double ak = k.a;
          if (std::fabs(ak) > zt + A) {
            const double na = ak > 0 ? A : -A;
            ctx->rhs[rs] += (na - ak) * k.hard;
            mpre_set_coef(ctx, S->counts, rs, k.k, na);
            ak = na;
          }
          if (std::fabs(Sroom - A + std::fabs(ak)) < zt) {
            ctx->lp->rowSense[rs] = MPRE_SENSE_E;
            if (static_cast<size_t>(j) < ctx->lp->colClass.size()) ctx->lp->colClass[j] = 7;
          }
          mpre_refresh_row(ctx, rs);
        }
      }
    }
  }
  // The column takes its lower bound plus s times a binary.
  if (variant == 2 && oneStep && !removedHere && std::fabs(step - 1.0) > 1e-12) {
    if (pre_scale_shift_col(ctx, j, l, step) != 0) return 3;
    S->changed = 1;
  }
  return 0;
}

// An inequality row that the column, pushed towards it, makes tight in some optimal
// point becomes an equality.
int tight_row(MpreDualSweep *S, int j) {
  MipPresolveCtx *ctx = S->ctx;
  if (mpre_is_int(ctx, j) || ctx->impliedInt[j] || S->D != 1 || S->U != 1) return 0;
  const double p = mpre_pref(ctx, j);
  for (int r : {S->lastD, S->lastU}) {
    const bool down = r == S->lastD;
    if (r < 0 || (down ? p < 0 : p > 0)) continue;
    if (!mpre_row_binds_within_bounds(ctx, j, r)) continue;
    mpre_keep_row_bounds(ctx, r);
    ctx->lp->rowSense[r] = MPRE_SENSE_E;
    prop_activity_reset_row(ctx->lp, r, ctx->rhs.data(), ctx->colCount);
    S->changed = 1;
    return 0;
  }
  return 0;
}

}  // namespace

int mpre_dual_mixed_ineq(MpreDualSweep *S, int j) {
  MipPresolveCtx *ctx = S->ctx;
  const double p = mpre_pref(ctx, j);
  // Thresholds of both directions; a row with an unbounded other term gives none.
  const double Tp = mpre_dual_upper_threshold(ctx, j, S->partner.data());
  const double Tm = mpre_dual_lower_threshold(ctx, j, S->partner.data());
  int res = 0;
  if (p >= 0 && Tp < 1e30) {
    res = mpre_dual_apply_ub(S, j, std::max(ctx->lb[j], Tp), true);
  } else if (p < 0 && S->U == 1 && S->lastU >= 0) {
    const double U = std::max(ctx->lb[j], mpre_dual_upper_threshold(ctx, j, nullptr));
    if (U > -1000.0 && U < ctx->ub[j] - S->ftol && U < 1e6) {
      const double v = dominance_bound(S, j, S->lastU, U);
      if (v < ctx->ub[j]) res = mpre_dual_apply_ub(S, j, std::max(ctx->lb[j], v), true);
    }
  }
  if (res == 3) return 3;
  if (ctx->colCount[j] < 0) return 0;
  if (p <= 0 && Tm > -1e30) {
    res = mpre_dual_apply_lb(S, j, std::min(ctx->ub[j], Tm), true);
    if (res == 3) return 3;
    if (ctx->colCount[j] < 0) return 0;
  }
  // Two-row integer columns.
  if (mpre_is_int(ctx, j) && ctx->colCount[j] == 2 && S->D > 0 && S->U > 0 && !S->mark.empty() &&
      S->mark[j] == 0 && ctx->ub[j] - ctx->lb[j] > 1.0 && ctx->lb[j] > -1e30 && ctx->ub[j] < 1e30)
    return two_row_int(S, j);
  if (mpre_is_int(ctx, j)) return lattice_step(S, j);
  return tight_row(S, j);
}
