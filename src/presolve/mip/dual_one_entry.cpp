// The one-entry rule of the dual reduction pass: a column whose only live entry lies in
// a set row is compared with the literal costs of the row's other columns.  In a
// covering row it goes to 0 when a cheaper free literal can cover the row, to 1 when
// its literal costs nothing; in a packing row it goes to 0 when it costs something,
// and when it is the cheapest literal and every other literal may drop to 0 it takes
// the row alone.  In a row of 0-1 columns with other weights it goes to 1 where it
// costs nothing and finds room.  In a row of unit literals and one big literal that
// excludes them all it is decided against the big literal or the units, or the units
// become copies of its complement.  Also the row reading and the literal services that
// the one-entry and two-entry rules share.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/dual.h"
#include "presolve/mip/dual_set_rows.h"

int mprb_lock_class(const MipPresolveCtx *ctx, int j) {
  if (!mpre_col_reducible(ctx, j)) return MPRB_LOCK_NONE;
  bool upLocked = false, downLocked = false;
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    const int r = e.index;
    if (e.value == 0.0 || mpre_row_removed(ctx, r)) continue;
    const int s = ctx->lp->rowSense[r];
    if (s == MPRE_SENSE_N) continue;
    if (s == MPRE_SENSE_E) return MPRB_LOCK_NONE;
    if (s * e.value > 0) upLocked = true;
    else downLocked = true;
  }
  if (upLocked == downLocked) return MPRB_LOCK_NONE;
  return upLocked ? MPRB_LOCK_DOWN_FREE : MPRB_LOCK_UP_FREE;
}

bool mprb_read_set_row(const MipPresolveCtx *ctx, int r, int kind, MprbSetRow *out) {
  const BbLpData *lp = ctx->lp;
  if (r < 0 || r >= ctx->m || mpre_row_removed(ctx, r) || (lp->rowFlags[r] & BB_ROW_NONLINEAR)) return false;
  const int s = lp->rowSense[r];
  if (s == MPRE_SENSE_N) return false;
  if (s == MPRE_SENSE_E && kind > 0) return false;
  // Orientation that reads the row as "at most" (packing) or "at least" (covering).
  double o;
  if (kind < 0) o = s == MPRE_SENSE_G ? -1.0 : 1.0;
  else o = s == MPRE_SENSE_L ? -1.0 : 1.0;
  out->row = r;
  out->kind = kind;
  out->equality = s == MPRE_SENSE_E;
  out->lits.clear();
  double b = o * ctx->rhs[r];
  for (const MpreEntry &e : lp->rowMatrix[r]) {
    const int k = e.index;
    if (e.value == 0.0 || ctx->colCount[k] < 0) continue;
    if (!mpre_is_int(ctx, k) || ctx->lb[k] != 0.0 || ctx->ub[k] != 1.0) return false;
    if (std::fabs(std::fabs(e.value) - 1.0) > 1e-12) return false;
    const int sign = o * e.value > 0 ? 1 : -1;
    if (sign < 0) b += 1.0;
    out->lits.push_back({k, sign});
  }
  if (out->lits.empty() || std::fabs(b - 1.0) >= mpre_feas_tol(ctx)) return false;
  // Read against its sense (o = -1) the row must be written negated, every coefficient
  // negative, unless it has two literals (x + y <= 1 is also (1 - x) + (1 - y) >= 1).
  if (o < 0 && out->lits.size() != 2)
    for (const MprbLiteral &l : out->lits)
      if (l.sign < 0) return false;
  return true;
}

int mprb_first_kind(const MipPresolveCtx *ctx, int r) { return ctx->lp->rowSense[r] == MPRE_SENSE_G ? 1 : -1; }

double mprb_literal_cost(const MipPresolveCtx *ctx, const MprbLiteral &l) {
  return ctx->lp->objSign * ctx->cost[l.col] * l.sign;
}

bool mprb_literal_free(const MipPresolveCtx *ctx, const MprbLiteral &l, int kind) {
  // The literal moves x up when (sign +1, covering) or (sign -1, packing).
  const bool xUp = (l.sign > 0) == (kind > 0);
  return mprb_lock_class(ctx, l.col) == (xUp ? MPRB_LOCK_UP_FREE : MPRB_LOCK_DOWN_FREE);
}

int mprb_set_literal(MipPresolveCtx *ctx, MipPresolveCounts *counts, const MprbLiteral &l, int v) {
  if (ctx->colCount[l.col] < 0) return 1;
  const double x = l.sign > 0 ? v : 1 - v;
  return mpre_fix_at(ctx, l.col, x, counts) ? 1 : MPRE_NO_MEMORY;
}

MprbLiteral mprb_literal_of(const MprbSetRow &row, int j) {
  for (const MprbLiteral &l : row.lits)
    if (l.col == j) return l;
  return {j, 0};
}

namespace {

// Inequality row r over 0-1 columns read as "at most" (a knapsack over literals): j's
// literal goes to 1 when it costs nothing and there is room for it, either because all
// other literals fit beside it once a free column of at least its weight and no lower
// literal cost gives way, or because the free columns together free its weight at a
// price below its own gain.  0 nothing, 1 fixed, 3 memory.
int weighted_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, int r) {
  const BbLpData *lp = ctx->lp;
  const int s = lp->rowSense[r];
  if (s != MPRE_SENSE_L && s != MPRE_SENSE_G) return 0;
  const double o = s == MPRE_SENSE_G ? -1.0 : 1.0;
  double b = o * ctx->rhs[r], aj = 0.0;
  std::vector<MprbLiteral> lits;
  std::vector<double> mags;
  for (const MpreEntry &e : lp->rowMatrix[r]) {
    const int k = e.index;
    if (e.value == 0.0 || ctx->colCount[k] < 0) continue;
    if (!mpre_is_int(ctx, k) || ctx->lb[k] != 0.0 || ctx->ub[k] != 1.0) return 0;
    const int sign = o * e.value > 0 ? 1 : -1;
    if (sign < 0) b += std::fabs(e.value);
    if (k == j) {
      aj = std::fabs(e.value);
      lits.insert(lits.begin(), {k, sign});
      mags.insert(mags.begin(), aj);
    } else {
      lits.push_back({k, sign});
      mags.push_back(std::fabs(e.value));
    }
  }
  if (aj == 0.0 || lits.size() < 2) return 0;
  const double cj = mprb_literal_cost(ctx, lits[0]);
  if (cj > 0) return 0;
  double A = 0.0, M = 0.0, F = 0.0, N = 0.0, best = aj;
  int f = 0;
  bool hasBest = false;
  for (size_t t = 1; t < lits.size(); ++t) {
    const double v = mprb_literal_cost(ctx, lits[t]);
    A += mags[t];
    if (t == 1 || v > M) M = v;
    if (!mprb_literal_free(ctx, lits[t], -1)) continue;
    F += mags[t];
    if (v <= 0) N += v;
    ++f;
    if (mags[t] >= best && v >= cj) best = mags[t], hasBest = true;
  }
  const double room = b + mpre_feas_tol(ctx);
  bool go;
  if (room >= A && M >= cj && f > 0) go = hasBest || (N >= cj && F >= aj);
  else go = hasBest && room >= aj + A - best;
  return go ? mprb_set_literal(ctx, counts, lits[0], 1) : 0;
}

// The unit columns k of row r (orientation o) become copies of j's complement
// literal: x_k = x_j when their literal signs differ, else x_k = 1 - x_j (record 13).
// Their entries in other rows and their costs move to j, and r, always satisfied now,
// goes.  1, or 3 when a record cannot be pushed.
int merge_units(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, int signJ, int r, double o) {
  BbLpData *lp = ctx->lp;
  std::vector<int> units;
  for (const MpreEntry &e : lp->rowMatrix[r])
    if (e.index != j && e.value != 0.0 && ctx->colCount[e.index] >= 0 && std::fabs(e.value) <= 1.0)
      units.push_back(e.index);
  std::vector<int> touched;
  for (int k : units) {
    const int signK = o * mpre_coef(ctx, r, k) > 0 ? 1 : -1;
    const bool same = signK * signJ < 0;  // x_k = x_j
    if (!pre_push_complement(ctx, ctx->record, same ? ~k : k, j)) return MPRE_NO_MEMORY;
    const std::vector<MpreEntry> entries = lp->colMatrix[k];
    for (const MpreEntry &e : entries) {
      const int i = e.index;
      if (i == r || e.value == 0.0 || mpre_row_removed(ctx, i)) continue;
      mpre_set_coef(ctx, counts, i, j, mpre_coef(ctx, i, j) + (same ? e.value : -e.value));
      if (!same) ctx->rhs[i] -= e.value;
      if (std::find(touched.begin(), touched.end(), i) == touched.end()) touched.push_back(i);
    }
    if (same) {
      ctx->cost[j] += ctx->cost[k];
    } else {
      ctx->cost[j] -= ctx->cost[k];
      lp->objConstant += ctx->cost[k];
    }
    ctx->cost[k] = 0.0;
    pre_remove_fixed_col_mip(ctx, k, 0.0, counts);
    counts->nvars -= 1, counts->nint -= 1;
    if (ctx->isBinary[k]) counts->nbin -= 1;
    ctx->isBinary[k] = 0;
  }
  // Coefficients that cancelled leave their rows.
  const double zt = mpre_zero_tol(ctx);
  for (int i : touched) {
    const double a = mpre_coef(ctx, i, j);
    if (a != 0.0 && std::fabs(a) <= zt) mpre_set_coef(ctx, counts, i, j, 0.0);
    if (static_cast<size_t>(i) < lp->rowClass.size()) lp->rowClass[i] = 9;
    prop_activity_reset_row(lp, i, ctx->rhs.data(), ctx->colCount);
  }
  pre_remove_row(ctx, r, counts);
  if (static_cast<size_t>(j) < lp->colClass.size()) lp->colClass[j] = 6;
  return 1;
}

// A row of 0-1 columns read as "at most": unit literals and one big literal whose
// weight equals the literal right-hand side and is at most the number of units, so
// that the big literal at 1 keeps every unit at 0 and at 0 leaves room for that many
// units.  j's literal is decided against the big one (j a unit) or against the units
// (j the big one).  -1 when the row is of another form, else 0 nothing, 1 fixed, 3
// memory.
int unit_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, int r) {
  const BbLpData *lp = ctx->lp;
  const int s = lp->rowSense[r];
  if (s != MPRE_SENSE_L && s != MPRE_SENSE_G && s != MPRE_SENSE_E) return -1;
  const double o = s == MPRE_SENSE_G ? -1.0 : 1.0, tol = mpre_feas_tol(ctx);
  double b = o * ctx->rhs[r];
  int units = 0, bigs = 0;
  MprbLiteral big{-1, 0}, lj{-1, 0};
  double bigA = 0.0, aj = 0.0;
  for (const MpreEntry &e : lp->rowMatrix[r]) {
    const int k = e.index;
    if (e.value == 0.0 || ctx->colCount[k] < 0) continue;
    if (!mpre_is_int(ctx, k) || ctx->lb[k] != 0.0 || ctx->ub[k] != 1.0) return -1;
    const int sign = o * e.value > 0 ? 1 : -1;
    const double a = std::fabs(e.value);
    if (sign < 0) b += a;
    if (k == j) lj = {k, sign}, aj = a;
    if (std::fabs(a - 1.0) <= 1e-12) {
      ++units;
    } else {
      ++bigs;
      big = {k, sign};
      bigA = a;
    }
  }
  if (bigs != 1 || lj.col < 0 || !(std::fabs(b - bigA) < tol && bigA <= units + tol)) return -1;
  if (s == MPRE_SENSE_E) return 0;
  const double cj = mprb_literal_cost(ctx, lj);
  if (big.col != j) {
    // j a unit: the big literal at 0 gives all units room, and at 1 would keep j at 0.
    if (!(aj <= 1.0) || bigA <= 1.5 || !mprb_literal_free(ctx, big, -1)) return 0;
    const double ck = mprb_literal_cost(ctx, big);
    if (!(cj >= 0 && units <= b + tol) && !(cj < 0 && ck >= cj)) return 0;
    if (cj < 0) {
      const int st = mprb_set_literal(ctx, counts, big, 0);
      if (st != 1) return st;
    }
    // With the big literal at 0 (or j's literal costing) j's literal is decided.
    if (cj >= 0 || units <= b + tol) return mprb_set_literal(ctx, counts, lj, cj < 0 ? 1 : 0);
    return 1;
  }
  // j the big literal: against the units, each of which can give way alone.
  if (aj - tol > b) return 0;
  int u = 0, P = 0;
  double mn = 0.0, mx = 0.0, N = 0.0;
  bool free = true;
  for (const MpreEntry &e : lp->rowMatrix[r]) {
    const int k = e.index;
    if (k == j || e.value == 0.0 || ctx->colCount[k] < 0) continue;
    const MprbLiteral l{k, o * e.value > 0 ? 1 : -1};
    const double v = mprb_literal_cost(ctx, l);
    if (u == 0 || v < mn) mn = v;
    if (u == 0 || v > mx) mx = v;
    if (v <= 0) N += v;
    else ++P;
    ++u;
    if (!mprb_literal_free(ctx, l, -1)) free = false;
  }
  const bool fix = (free && (cj >= 0 || cj <= N)) ||
                   (free && cj < 0 && cj > N && u > b + tol && cj <= N - mx && P == 0) || (!free && cj >= 0);
  if (fix) {
    if (u == 0) return 0;
    const int st = mprb_set_literal(ctx, counts, lj, cj < 0 ? 1 : 0);
    if (st == 1 && static_cast<size_t>(r) < ctx->lp->rowClass.size()) ctx->lp->rowClass[r] = 2;
    return st;
  }
  // Every unit fits beside j's literal at 0, and a point with some unit at 0 is no
  // better than j's literal at 1 with all units at 0: each unit literal is the
  // complement of j's.
  if (!(free && cj < 0 && u > 0 && std::fabs(b - u) < tol && cj <= N - mx && P == 0 && cj <= N - mn)) return 0;
  return merge_units(ctx, counts, j, lj.sign, r, o);
}

}  // namespace

int mprb_dual_col_singleton(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j) {
  int r = -1;
  for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
    if (e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
    r = e.index;
    break;
  }
  if (r < 0 || !mpre_is_int(ctx, j) || !mpre_col_reducible(ctx, j)) return 0;
  MprbSetRow row;
  const int first = mprb_first_kind(ctx, r);
  for (int kind : {first, -first}) {
    if (!mprb_read_set_row(ctx, r, kind, &row)) continue;
    const MprbLiteral lj = mprb_literal_of(row, j);
    if (lj.sign == 0) return 0;
    double m = 0.0;
    int c = 0;
    bool free = true;
    for (const MprbLiteral &l : row.lits) {
      if (l.col == j) continue;
      const double v = mprb_literal_cost(ctx, l);
      if (c == 0 || v < m) m = v;
      ++c;
      if (!mprb_literal_free(ctx, l, kind)) free = false;
    }
    // Every other literal must be able to give way alone.
    if (c == 0 || !free) continue;
    const double cj = mprb_literal_cost(ctx, lj);
    if (kind > 0) {
      // Covering: j's literal at 1 when it costs nothing (j has no other row), at 0
      // when the cheapest other literal costs no more and can take over the row.
      if (cj > 0 && cj < m) continue;
      return mprb_set_literal(ctx, counts, lj, cj > 0 ? 0 : 1);
    }
    // Packing: j's literal at 0 when it costs something and the row lets it go; at 1,
    // with every other literal at 0, when it is the cheapest.
    if (cj >= 0 && !row.equality) return mprb_set_literal(ctx, counts, lj, 0);
    if (!(cj < 0 && cj <= m)) continue;
    const std::vector<MprbLiteral> others = row.lits;
    int st = mprb_set_literal(ctx, counts, lj, 1);
    for (const MprbLiteral &l : others)
      if (st == 1 && l.col != j) st = mprb_set_literal(ctx, counts, l, 0);
    return st;
  }
  const int u = unit_row(ctx, counts, j, r);
  if (u >= 0) return u;
  return weighted_row(ctx, counts, j, r);
}
