// Pass 'sp4' over equality rows whose coefficients on integer columns are integral: two
// continuous columns that appear in the row as a difference, with costs that cancel,
// merge into one free column (their other rows only bind them from above); such a pair
// leaves other rows in which it appears in the same proportion; the two continuous
// columns of a row take the bounds the row implies; and a multiple of an equality row
// goes into the other row of a column that lies in exactly these two rows, when the
// matrix gets sparser.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "presolve/mip/dual.h"

namespace {

// State of one run of the pass, handed to pair_step and pair_bounds. rhsTol is at most 1e-8 and
// boundTol at least 1e-6, so a right-hand side must be very near an integer to count as one, while
// a bound must improve clearly before it is stored. merged is set where pair_step merges two
// columns or takes a pair out of another row, and changed is then set too.
struct Sp4 {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  int late;
  double ztol, rhsTol, boundTol, itol;
  int changed = 0, merged = 0;
};

// Row classes the pass works on. Rows rewritten here get class 9, which is in this list, so a
// rewritten row with a higher index is still looked at later in the same loop.
bool admitted(int cls) { return cls == 2 || cls == 9 || cls == 16 || cls == 24 || cls == 25 || cls == 33; }
// mpre_combine_rows_on_doubleton leaves the pair alone when either row has one of these classes.
bool set_class(int cls) { return cls == 15 || cls == 3 || cls == 4 || cls == 22; }

// colFlags may be shorter than the column count; a column past its end counts as having no flags.
bool cone(const MipPresolveCtx *ctx, int j) {
  const unsigned f = static_cast<size_t>(j) < ctx->lp->colFlags.size() ? ctx->lp->colFlags[j] : 0u;
  return (f & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER)) != 0;
}

// Also accepts columns marked in impliedInt. pair_step adds such marks, so a column merged in one
// row can count as integral in the rows after it.
bool int_like(const MipPresolveCtx *ctx, int j) {
  return mpre_is_int(ctx, j) || (static_cast<size_t>(j) < ctx->impliedInt.size() && ctx->impliedInt[j]);
}

}  // namespace

// Returns 1 when, in each live row of c other than r, c can sit at its bound (lower for s > 0,
// upper otherwise) whatever the other columns do, and moving away from that bound only tightens
// the row. A nonlinear or equality row, a row that also holds c2, or an infinite bound gives 0.
// With 2c + 3x <= 10, x in [0,2] and s = 1, a lower bound of 1 passes (10 - 6 - 2 = 2), but 3 does
// not (-2).
int mpre_other_rows_hold_at_bound(MipPresolveCtx *ctx, int c, int r, int s, int c2) {
  const double rhsTol = std::min(1e-8, mpre_feas_tol(ctx));
  for (const MpreEntry &e : ctx->lp->colMatrix[c]) {
    const int i = e.index;
    const double a = e.value;
    if (i == r || a == 0.0 || mpre_row_removed(ctx, i)) continue;
    if (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR) return 0;
    const int sg = ctx->lp->rowSense[i];
    if (sg != MPRE_SENSE_L && sg != MPRE_SENSE_G) return 0;
    // s * a * sg is the coefficient in '<=' form, seen in the direction c moves off its bound. A
    // negative one means that the move relaxes the row, so the row could push c away from its
    // bound.
    if (s * a * sg < 0) return 0;
    if (mpre_coef(ctx, i, c2) != 0.0) return 0;
    MpreRowAct act;
    if (!mpre_row_act(ctx, i, &act)) return 0;
    // Takes c's own share out of the activity, so that rmax and rmin describe the rest of the row
    // alone.
    mpre_act_exclude(&act, a, ctx->lb[c], ctx->ub[c]);
    const double at = s > 0 ? ctx->lb[c] : ctx->ub[c];
    if (!(at > -1e28 && at < 1e28)) return 0;
    // 'L': b - max(rest) - a at >= 0; 'G': b - min(rest) - a at <= 0.
    if (sg == MPRE_SENSE_L) {
      if (mpre_act_open_max(act) != 0 || act.rmax - a * at < -rhsTol) return 0;
    } else {
      if (mpre_act_open_min(act) != 0 || act.rmin - a * at > rhsTol) return 0;
    }
  }
  return 1;
}

// Expects both columns to have lower bound 0, opposite coefficients in r, cancelling costs, and
// other rows that pass mpre_other_rows_hold_at_bound. Then one of the two can be 0 in a solution:
// x_k >= 0 means y_k = x_k, and x_k < 0 means y_q = -x_k. A row 3 y_q + z <= 7 becomes -3 x_k + z
// <= 7, which at x_k = -2 again reads 6 + z <= 7, and at x_k > 0 is slack by the precondition.
int mpre_merge_continuous_pair(MipPresolveCtx *ctx, MipPresolveCounts *counts, int k, int q, int r) {
  // x_k stands for y_k - y_q from now on; y_q leaves at 0.
  if (!pre_push_aggregate(ctx->record, q, k, k, ctx->lb[q], ctx->ub[q], ctx->lb[k], ctx->ub[k], -1.0))
    return MPRE_NO_MEMORY;
  mpre_keep_col_bounds(ctx, k);
  mpre_keep_col_bounds(ctx, q);
  std::vector<MpreEntry> moved;
  // Runs over a copy, because mpre_set_coef changes the column being read. Row r is left out: x_k
  // already has the right coefficient there, and y_q's entry goes when the column is fixed.
  for (const MpreEntry &e : std::vector<MpreEntry>(ctx->lp->colMatrix[q])) {
    const int i = e.index;
    if (i == r || e.value == 0.0 || mpre_row_removed(ctx, i)) continue;
    const int sg = ctx->lp->rowSense[i];
    // In these rows y_q has the sign of sg, so this is its coefficient negated.
    moved.push_back({i, -sg * std::fabs(e.value)});
    mpre_set_coef(ctx, counts, i, q, 0.0);
  }
  mpre_set_ub(ctx, q, ctx->lb[q]);
  if (!pre_fix_col_real(ctx, ctx->record, q, counts)) return MPRE_NO_MEMORY;
  // Only now may x_k go below 0, where it takes over the part of y_q.
  mpre_set_lb(ctx, k, -1e30);
  for (const MpreEntry &m : moved) {
    mpre_set_coef(ctx, counts, m.index, k, m.value);
    mpre_refresh_row(ctx, m.index);
  }
  mpre_refresh_row(ctx, r);
  return 0;
}

// Adds a multiple of an equality row to the other row of a column j with exactly two entries, so
// that j leaves the target. Returns 0 when nothing is done, 1 after a change, and otherwise the
// code pre_col_singleton gave. All tests run on the map comb, so a refusal leaves the problem
// untouched.
int mpre_combine_rows_on_doubleton(MipPresolveCtx *ctx, MipPresolveCounts *counts, int r, int late) {
  const double ztol = mpre_zero_tol(ctx);
  int j = -1;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.value != 0.0 && ctx->colCount[e.index] == 2) j = e.index;
  if (j < 0) return 0;
  int r2 = -1;
  for (const MpreEntry &e : ctx->lp->colMatrix[j])
    if (e.index != r && e.value != 0.0 && !mpre_row_removed(ctx, e.index)) {
      r2 = e.index;
      break;
    }
  if (r2 < 0 || (ctx->lp->rowFlags[r2] & BB_ROW_NONLINEAR)) return 0;
  const bool rE = ctx->lp->rowSense[r] == MPRE_SENSE_E, r2E = ctx->lp->rowSense[r2] == MPRE_SENSE_E;
  if (!rE && !r2E) return 0;
  // The source must be an equality, since only then may any multiple of it be added without
  // changing the target's sense. When both rows are equalities, the one with no more entries is
  // the source, r on a tie, which keeps fill low.
  const int src = rE && (!r2E || ctx->lp->rowMatrix[r].size() <= ctx->lp->rowMatrix[r2].size()) ? r : r2;
  const int tgt = src == r ? r2 : r;
  if (ctx->lp->rowSense[tgt] == MPRE_SENSE_N) return 0;
  const auto &S = ctx->lp->rowMatrix[src], &T = ctx->lp->rowMatrix[tgt];
  if (T.size() <= 2 || T.size() >= 500 || S.size() >= 50) return 0;
  if (set_class(ctx->lp->rowClass[src]) || set_class(ctx->lp->rowClass[tgt])) return 0;
  // With 3j in the target and 2j in the source the factor is -1.5, and 3 - 1.5 * 2 = 0.
  const double factor = -mpre_coef(ctx, tgt, j) / mpre_coef(ctx, src, j);
  std::map<int, double> comb;
  int intBefore = 0, contBefore = 0;
  for (const MpreEntry &e : T) {
    comb[e.index] = e.value;
    (mpre_is_int(ctx, e.index) ? intBefore : contBefore) += 1;
  }
  int fill = 0, cancel = 0;
  std::vector<int> cancelledTwo;
  for (const MpreEntry &e : S) {
    auto it = comb.find(e.index);
    if (it == comb.end()) {
      comb[e.index] = factor * e.value;
      ++fill;
    } else {
      it->second += factor * e.value;
    }
  }
  // Set to exactly 0, so that rounding cannot leave a remnant of j in the target.
  comb[j] = 0.0;
  int intAfter = 0, contAfter = 0;
  bool bad = false;
  for (auto &kv : comb) {
    const double v = kv.second;
    // Target 3j + 3y + w and source 2j + 2y + v give cancel = 2 (j and y) and fill = 1 (v), so net
    // = -1. A source entry that comes out near 0 was counted as fill above and is taken back here.
    if (std::fabs(v) < ztol) {
      if (mpre_coef(ctx, tgt, kv.first) != 0.0) {
        ++cancel;
        if (ctx->colCount[kv.first] == 2) cancelledTwo.push_back(kv.first);
      } else {
        --fill;
      }
      kv.second = 0.0;
      continue;
    }
    // A coefficient this small or this large would hurt the numerics, so a single one rejects the
    // combination.
    if (std::fabs(v) < 1e-5 || std::fabs(v) >= 1e8) bad = true;
    (mpre_is_int(ctx, kv.first) ? intAfter : contAfter) += 1;
  }
  const int net = fill - cancel;
  int bonus = 0;
  if (net == 0 && rE && r2E && late && !cancelledTwo.empty()) {
    // A cancelled continuous column left as a singleton that is free, or whose bound
    // the source row implies, can go later.
    for (int c : cancelledTwo) {
      if (mpre_is_int(ctx, c)) continue;
      const double l = ctx->lb[c], u = ctx->ub[c];
      if (l <= -1e30 || u >= 1e30) {
        bonus = 1;
        break;
      }
      MpreRowAct act;
      if (!mpre_row_act(ctx, src, &act)) continue;
      const double a = mpre_coef(ctx, src, c);
      const bool minC = act.nlo == act.n, maxC = act.nhi == act.n;
      // rmin and rmax still include c, so adding a * l or a * u back leaves b minus the rest, and
      // dividing by a gives the bound the row implies. For 2c + x = 10 with x in [4,8] and c in
      // [0,5], rmin = 6 and (0 + 6) / 2 = 3 <= 5, so the upper bound is implied. One implied side
      // is enough.
      if ((a > 0 && minC && (a * l + act.rmin) / a <= u + ztol) || (a < 0 && maxC && (a * l + act.rmax) / a <= u + ztol) ||
          (a < 0 && minC && (a * u + act.rmin) / a >= l - ztol) || (a > 0 && maxC && (a * u + act.rmax) / a >= l - ztol)) {
        bonus = 1;
        break;
      }
    }
  }
  // The row must get strictly sparser, or break even with the bonus. It must also not gain
  // continuous columns, nor go from at most one integer column to two or more.
  if (!(net - bonus < 0) || contAfter > contBefore || (intBefore <= 1 && intAfter >= 2) || bad) return 0;
  // target += factor * source; the target row's bounds rest on nothing new.
  ctx->rhs[tgt] += factor * ctx->rhs[src];
  for (const auto &kv : comb) mpre_set_coef(ctx, counts, tgt, kv.first, kv.second);
  ctx->lp->rowClass[tgt] = 9;
  mpre_refresh_row(ctx, tgt);
  // Columns of the source row left with one entry.
  std::vector<int> cols;
  for (const MpreEntry &e : ctx->lp->rowMatrix[src]) cols.push_back(e.index);
  // Works from a copied index list, as pre_col_singleton may change the row. Results 0 to 2 are
  // normal; others are passed up as errors.
  for (int c : cols) {
    if (ctx->colCount[c] != 1) continue;
    const int s = pre_col_singleton(ctx, counts, c, late);
    if (s < 0 || s > 2) return s;
  }
  return 1;
}

namespace {

// Bounds of the two continuous columns of equality row r that the rest of the row
// leaves them.
void pair_bounds(Sp4 *P, int r, int c1, int c2) {
  // For 2 x1 + x2 + 3i = 12 with i in [0,2] and both x in [0,10], the pair's sum lies in [6,12].
  // x1 then gets the upper bound (12 - 0) / 2 = 6, while x2 gets 12, which does not improve on 10.
  MipPresolveCtx *ctx = P->ctx;
  MpreRowAct act;
  if (!mpre_row_act(ctx, r, &act)) return;
  const double a1 = mpre_coef(ctx, r, c1), a2 = mpre_coef(ctx, r, c2);
  mpre_act_exclude(&act, a1, ctx->lb[c1], ctx->ub[c1]);
  mpre_act_exclude(&act, a2, ctx->lb[c2], ctx->ub[c2]);
  // a1 x1 + a2 x2 = b - rest lies in [rmax, rmin].
  double lo = mpre_act_open_max(act) == 0 ? act.rmax : -1e28;
  double hi = mpre_act_open_min(act) == 0 ? act.rmin : 1e28;
  // Range of a * x_c, with -1e28 and 1e28 standing for an open end; a negative a swaps which end
  // is open.
  auto term = [&](double a, int c, double *tl, double *th) {
    const double l = ctx->lb[c], u = ctx->ub[c];
    const double p = l > -1e28 ? a * l : (a > 0 ? -1e28 : 1e28), q = u < 1e28 ? a * u : (a > 0 ? 1e28 : -1e28);
    *tl = std::min(p, q);
    *th = std::max(p, q);
  };
  double t1l, t1h, t2l, t2h;
  term(a1, c1, &t1l, &t1h);
  term(a2, c2, &t2l, &t2h);
  if (t1l > -1e28 && t2l > -1e28) lo = std::max(lo, t1l + t2l);
  if (t1h < 1e28 && t2h < 1e28) hi = std::min(hi, t1h + t2h);
  struct One { int c; double a, ol, oh; };
  // Each column is stored with the range of the other column's term, taken before either bound
  // changes.
  const One cols[2] = {{c1, a1, t2l, t2h}, {c2, a2, t1l, t1h}};
  for (const One &o : cols) {
    // a x = pair - other term.
    const double vl = lo > -1e28 && o.oh < 1e28 ? lo - o.oh : -1e30;
    const double vh = hi < 1e28 && o.ol > -1e28 ? hi - o.ol : 1e30;
    // Dividing by a negative coefficient swaps the ends, so the lower bound then comes from vh.
    double nl = o.a > 0 ? (vl > -1e30 ? vl / o.a : -1e30) : (vh < 1e30 ? vh / o.a : -1e30);
    double nu = o.a > 0 ? (vh < 1e30 ? vh / o.a : 1e30) : (vl > -1e30 ? vl / o.a : 1e30);
    // Widened a little, so that rounding in the division cannot cut off a feasible point.
    nl -= 1e-9 * (1.0 + std::fabs(nl));
    nu += 1e-9 * (1.0 + std::fabs(nu));
    // A bound is stored only if it gains more than boundTol, is below 10000 in size on its side,
    // and does not cross the opposite bound.
    if (nl > ctx->lb[o.c] + P->boundTol && nl > -10000.0 && nl <= ctx->ub[o.c]) mpre_set_lb(ctx, o.c, nl);
    if (nu < ctx->ub[o.c] - P->boundTol && nu < 10000.0 && nu >= ctx->lb[o.c]) mpre_set_ub(ctx, o.c, nu);
  }
}

// Pair step on equality row r with two continuous columns.
int pair_step(Sp4 *P, int r, double G) {
  MipPresolveCtx *ctx = P->ctx;
  int c1 = -1, c2 = -1, p = -1, n = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    ++n;
    if (mpre_is_int(ctx, e.index)) p = e.index;
    else if (!cone(ctx, e.index) && mpre_col_reducible(ctx, e.index)) (c1 < 0 ? c1 : c2) = e.index;
  }
  if (c1 < 0 || c2 < 0) return 0;
  const double a1 = mpre_coef(ctx, r, c1), a2 = mpre_coef(ctx, r, c2);
  // -1 for a column bounded only from above, which is then mirrored, and 1 for the others. usable
  // later turns down free and two-sided columns.
  auto dir = [&](int c) { return ctx->lb[c] <= -1e30 && ctx->ub[c] < 1e30 ? -1 : 1; };
  const int s1 = dir(c1), s2 = dir(c2);
  auto usable = [&](int c, int s) {
    if (s > 0) {
      const double l = ctx->lb[c];
      return ctx->ub[c] >= 1e30 && l > -2147483646.0 && l == std::floor(l);
    }
    const double u = ctx->ub[c];
    return u < 2147483645.0 && u == std::floor(u);
  };
  if (std::fabs(a1 * s1 + a2 * s2) < P->ztol && std::fabs(s1 * ctx->cost[c1] + s2 * ctx->cost[c2]) < P->ztol &&
      usable(c1, s1) && usable(c2, s2) && mpre_other_rows_hold_at_bound(ctx, c1, r, s1, c2) &&
      mpre_other_rows_hold_at_bound(ctx, c2, r, s2, c1)) {
    // Puts each column in the form bnd + s * x with x >= 0, as the merge expects. For 2 c1 + 2 c2
    // with c1 >= 3 and c2 <= 5 this gives 2x - 2y. A column already at lower bound 0 needs no
    // change.
    for (int t = 0; t < 2; ++t) {
      const int c = t == 0 ? c1 : c2, s = t == 0 ? s1 : s2;
      const double bnd = s > 0 ? ctx->lb[c] : ctx->ub[c];
      if (s > 0 && bnd == 0.0) continue;
      if (pre_scale_shift_col(ctx, c, bnd, static_cast<double>(s)) != 0) return MPRE_NO_MEMORY;
    }
    P->merged = 1;
    const double b1 = mpre_coef(ctx, r, c1);
    // The signs are now opposite, and the column with the positive coefficient stays.
    const int kept = b1 > 0 ? c1 : c2, gone = kept == c1 ? c2 : c1;
    if (mpre_merge_continuous_pair(ctx, P->counts, kept, gone, r) != 0) return MPRE_NO_MEMORY;
    // The kept column is integral when the row over it is: b and the other
    // coefficients are multiples of its own.
    const double ak = mpre_coef(ctx, r, kept);
    // For 2x + 4i - 6j = 8, x = 4 - 2i + 3j is integral whenever i and j are.
    bool integralRow = std::fabs(ctx->rhs[r] / ak - std::round(ctx->rhs[r] / ak)) <= P->ztol;
    for (const MpreEntry &e : ctx->lp->rowMatrix[r])
      if (e.index != kept && e.value != 0.0 && ctx->colCount[e.index] >= 0 &&
          (!int_like(ctx, e.index) || std::fabs(e.value / ak - std::round(e.value / ak)) > P->ztol))
        integralRow = false;
    if (integralRow && static_cast<size_t>(kept) < ctx->impliedInt.size()) ctx->impliedInt[kept] = 1;
    P->changed = 1;
    return 0;
  }
  // The pair in the same proportion in other rows leaves them through row r.
  if (G > 0 && n == 3 && p >= 0) {
    const double ap = mpre_coef(ctx, r, p), br = ctx->rhs[r];
    for (const MpreEntry &e : std::vector<MpreEntry>(ctx->lp->colMatrix[c1])) {
      const int i = e.index;
      if (i == r || mpre_row_removed(ctx, i) || (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
      const double q1 = e.value, q2 = mpre_coef(ctx, i, c2);
      if (q1 == 0.0 || q2 == 0.0 || std::fabs(q1 / q2 - a1 / a2) >= P->ztol) continue;
      // Row i minus lambda times row r. With 2 c1 - 2 c2 + 6p = 4 and c1 - c2 + p <= 5, lambda is
      // 0.5, p gets 1 - 3 = -2, the right side 5 - 2 = 3, and the row reads -2p <= 3.
      const double lambda = q2 / a2;
      mpre_set_coef(ctx, P->counts, i, c1, 0.0);
      mpre_set_coef(ctx, P->counts, i, c2, 0.0);
      ctx->rhs[i] -= br * lambda;
      const double np = mpre_coef(ctx, i, p) - lambda * ap;
      mpre_set_coef(ctx, P->counts, i, p, std::fabs(np) < P->ztol ? 0.0 : np);
      ctx->lp->rowClass[i] = 9;
      mpre_refresh_row(ctx, i);
      P->merged = 1;
      P->changed = 1;
    }
  }
  return 0;
}

}  // namespace

// Returns 0 for no change, 1 when only row combinations succeeded, 2 when pair_step changed
// something, or an error code.
int mpre_pass_sp4(MipPresolveCtx *ctx, MipPresolveCounts *counts, int late) {
  Sp4 P{ctx, counts, late, mpre_zero_tol(ctx), std::min(1e-8, mpre_feas_tol(ctx)),
        std::max(1e-6, mpre_feas_tol(ctx)), mpre_int_tol(ctx)};
  for (int r = 0; r < ctx->m; ++r) {
    if (mpre_row_removed(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) continue;
    if (!admitted(ctx->lp->rowClass[r]) || ctx->lp->rowSense[r] == MPRE_SENSE_N) continue;
    // Done first, because the tests below read the row's stored data.
    if (ctx->lp->rowFlags[r] & BB_ROW_INEXACT) mpre_refresh_row(ctx, r);
    int g = 0, k = 0;
    double G = 0.0;
    const int v = pre_row_coef_gcd(ctx->lp, ctx->ip, ctx->colCount.data(), &g, &G, r, P.ztol, P.itol, nullptr, &k,
                                   ctx->impliedInt.empty() ? nullptr : ctx->impliedInt.data());
    // f is the distance of |rhs| from the nearest integer: 2.7 gives |2.7 - 3| = 0.3.
    const double ab = std::fabs(ctx->rhs[r]), f = std::fabs(ab - std::trunc(ab + 0.5));
    int res = 0;
    if (v < 0) {
      int twos = 0;
      for (const MpreEntry &e : ctx->lp->rowMatrix[r]) twos += ctx->colCount[e.index] == 2;
      if (twos >= 1 && ctx->lp->rowMatrix[r].size() > 2) res = mpre_combine_rows_on_doubleton(ctx, counts, r, late);
    } else if (ctx->lp->rowSense[r] == MPRE_SENSE_E) {
      const int terms = static_cast<int>(ctx->lp->rowMatrix[r].size());
      if (k == 2 && v == 0 && f < P.rhsTol) {
        const int s = pair_step(&P, r, G);
        if (s != 0) return s;
      } else if ((k == 1 || k == 2) && terms > k && k == 2) {
        int c1 = -1, c2 = -1;
        for (const MpreEntry &e : ctx->lp->rowMatrix[r])
          if (!int_like(ctx, e.index)) (c1 < 0 ? c1 : c2) = e.index;
        if (c1 >= 0 && c2 >= 0 && !cone(ctx, c1) && !cone(ctx, c2)) pair_bounds(&P, r, c1, c2);
      }
      // The pair step may have removed r, so this is checked again before r is combined.
      if (!mpre_row_removed(ctx, r)) res = mpre_combine_rows_on_doubleton(ctx, counts, r, late);
    }
    if (res == 1 || res == 2) P.changed = 1;
    else if (res != 0) return res;
  }
  return P.changed + P.merged;
}
