// Bookkeeping around the dives of the tree heuristics: the basis snapshot, the integer
// bounds pushed into the working model, the time budget of a fix-and-solve sub-MIP,
// and the dive's fixings as a signed list and as a no-good row.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/heur/heur.h"
#include "mip/heur/tree_fixing.h"
#include "mip/prop/propagate.h"
#include "mip/tree/node.h"
#include "model/model.h"

int heu_get_basis(BnbContext *ctx, KXmodel model, int *colStatus, int *rowStatus) {
  const BbLpData &lp = ctx->lpdata;
  // For a convex quadratic or conic model without nonlinear data the function returns 0 and leaves
  // both arrays untouched.
  const bool quadOrCone = (lp.nQuadTerms > 0 || lp.nCones > 0) && !lp.nlpData;
  if (quadOrCone && lp.convex) return 0;
  const int rc = KXgetBasis(model, colStatus, rowStatus);
  // A linear model gets the solver's own code, success or not. For a nonlinear one a failed call
  // is replaced by made-up column statuses and 0; row statuses are not made up.
  if (rc == 0 || !ctx->is_nonlinear) return rc;
  if (!colStatus) return 0;
  // No basis of a nonlinear relaxation: statuses made up from the point and the bounds.
  const int n = lp.nCols;
  const double tau = ctx->feas_tol;
  const double *x = ctx->node_lp.x;
  int basic = 0;
  for (int j = 0; j < n; ++j) {
    const double l = model->padL[j], u = model->padU[j];
    const double v = x ? x[j] : 0.0;
    int s;
    // The order of the tests matters: free columns and then fixed ones are settled before the
    // point is looked at. Bounds beyond 1e28 in size count as infinite.
    if (l < -1e28 && u > 1e28) s = KX_BASTYPE_FNUL;
    else if (l == u) s = KX_BASTYPE_ATLO;
    else if (l + 10 * tau < v && v < u - 10 * tau) s = basic++;
    else if (u > 1e28) s = KX_BASTYPE_ATLO;
    else if (l <= -1e28) s = KX_BASTYPE_ATUP;
    else if (v <= l + tau) s = KX_BASTYPE_ATLO;
    else s = KX_BASTYPE_ATUP;
    colStatus[j] = s;
  }
  return 0;
}

void heu_apply_int_bounds(BnbContext *ctx, const int *lower, const int *upper) {
  const BbIpData &ip = ctx->ipdata;
  const KXmodel w = ctx->work_model;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    // Only bounds that differ are sent to the model. A model bound of 3.0000001 truncates to 3 and
    // matches an integer bound of 3.
    if (std::trunc(w->padL[j]) != static_cast<double>(lower[k])) {
      // Integers below -2147483645 stand for minus infinity. As -1e30 never equals an int, such a
      // bound is sent again on each call.
      const double v = lower[k] < -2147483645 ? -1e30 : static_cast<double>(lower[k]);
      (void)node_modify_lower_bounds(ctx, 1, &j, &v);
    }
    if (std::trunc(w->padU[j]) != static_cast<double>(upper[k])) {
      const double v = heu_int_upper_value(upper[k]);
      (void)node_modify_upper_bounds(ctx, 1, &j, &v);
    }
  }
}

void heu_dive_time_budget(BnbContext *ctx, double *budget) {
  const double R = tim_to_seconds(ctx->root_lp_time);
  const double P = tim_to_seconds(ctx->parent_stamp);
  int c = 0;
  pool_get_count(ctx->work_model, &c, nullptr);
  const long long m = ctx->lpdata.nRows, n = ctx->lpdata.nCols, N = ctx->ipdata.nIntCols;
  const int H = ctx->heu_level;
  // B is kept in hundredths of a second until the final division. With R = 0.5, P = 1, 400 rows,
  // 300 columns, no cuts and level 2, it starts at 350 and gains 150 from P; if the row-count
  // scaling does not apply, the budget is 5 seconds.
  double B = 700.0 * R;
  if (N > 1000 && c + m > 1000 && R > 1) {
    // A large model that fails this inner test keeps its B, since the else branch below belongs to
    // the outer condition.
    if (R < 10 || H > 3) B *= 3;
  } else if (!(m <= 1000 && (m <= 500 || n <= 500))) {
    if (R > 1) B *= 2;
    else if (R == 1) B *= 3;
  }
  // At level 5 this gives at least 3 * 250 = 750, however fast the root LP was.
  if (H > 4) B = std::max(3.0 * std::max(B, 50.0 * H), 100.0);
  if (P > 100) {
    if (100 * (c + m) < n) B *= 2;
    B += 5 * P;
  } else if (P > 10) {
    if (100 * (c + m) < n) B *= 2;
    B += 10 * P;
  } else if (P > 2) {
    B += 50 * P + 50;
  } else {
    B += R < 1 ? 100 * P + 50 : 300 * P;
  }
  const bool mainSearch = !ctx->is_submip || ctx->submip_mode >= 2;
  if (c + m < ctx->extra_nnz && B < 1000 && R < 2) {
    if (B <= 200) {
      // The integer quotient allows for the rows present: a cap of 1000 over 400 rows gives 2, so
      // B = 100 becomes 600. The test on c + m avoids a division by zero. A quotient of 0 makes B
      // zero, and the lower limits further down then set the budget.
      const long long share = c + m > 0 ? ctx->cut_row_cap / (c + m) : 3;
      B = mainSearch ? 3 * B * static_cast<double>(std::min<long long>(share, 3)) : 3 * B;
    } else {
      B *= 2;
    }
  } else if (m < 10LL * c && B < 6000) {
    B *= B < 500 ? 6 : B < 1000 ? 4 : 2;
  }
  // The floor is applied after the cap and wins over it: R = 700 gives 210000, above 180000.
  B = std::max(std::min(B, 180000.0), 300 * R);
  if (R > 10) B = std::min(B, 600 * R + 100 * P);
  *budget = std::max(B / 100.0, 0.1);
}

namespace {

enum FixKind { kUnchanged, kUp, kDown, kPartial };

// With saved bounds (0, 3), the pair (3, 3) is up, (0, 0) is down, and (1, 1) or (0, 2) is
// partial. Testing for no change first keeps a column that was already fixed in the saved bounds
// from counting as a fixing.
FixKind fix_kind(int lo, int up, int sLo, int sUp) {
  if (lo == sLo && up == sUp) return kUnchanged;
  if (lo == up && lo == sUp) return kUp;
  if (lo == up && up == sLo) return kDown;
  return kPartial;
}

// Marks the set-row implied members with -1: in a set row with exactly one column that
// the dive fixed at its one side, the other columns it fixed at their zero side.
// Columns fixed at their one side are marked +1.  Every marked column goes to touched,
// so that the caller can clear the marks.
void mark_implied_members(const BnbContext *ctx, const int *lower, const int *upper, const int *sLo,
                          const int *sUp, int *marks, std::vector<int> *touched) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  if (lp.rowMatrix.empty()) return;
  for (int i = 0; i < lp.nRows; ++i) {
    const int cls = lp.rowClass[static_cast<size_t>(i)];
    if (cls != 3 && cls != 15) continue;
    const int t = heu_row_orientation(&lp, i);
    const std::vector<BbEntry> &row = lp.rowMatrix[static_cast<size_t>(i)];
    int ones = 0;
    for (const BbEntry &e : row) {
      const int k = ip.colToInt[e.index];
      if (k < 0 || lower[k] != upper[k] || sLo[k] == sUp[k]) continue;
      const double at = e.value * t;
      if (!((lower[k] == 1 && at > 0) || (lower[k] == 0 && at < 0))) continue;
      ++ones;
      if (marks[e.index] == 0) {
        marks[e.index] = 1;
        touched->push_back(e.index);
      }
    }
    // With x1 + x2 + x3 = 1 and x1 = 1, x2 = x3 = 0 fixed, x1 gets +1 and the others -1, since x1
    // alone forces them. With no column or several at the one side, nothing is inferred from the
    // row.
    if (ones != 1) continue;
    for (const BbEntry &e : row) {
      const int k = ip.colToInt[e.index];
      if (k < 0 || lower[k] != upper[k] || sLo[k] == sUp[k] || marks[e.index] != 0) continue;
      const double at = e.value * t;
      if (lower[k] == (at >= 0 ? sLo[k] : sUp[k])) {
        marks[e.index] = -1;
        touched->push_back(e.index);
      }
    }
  }
}

void clear_marks(int *marks, const std::vector<int> &touched) {
  for (int j : touched) marks[j] = 0;
}

// Changes the integer array and the working model together, so that the two do not drift apart.
void set_lower_both(BnbContext *ctx, int k, int v) {
  heu_set_int_lower(ctx, k, v);
  const int j = ctx->ipdata.intCols[k];
  const double d = heu_int_lower_value(v);
  (void)node_modify_lower_bounds(ctx, 1, &j, &d);
}

void set_upper_both(BnbContext *ctx, int k, int v) {
  heu_set_int_upper(ctx, k, v);
  const int j = ctx->ipdata.intCols[k];
  const double d = heu_int_upper_value(v);
  (void)node_modify_upper_bounds(ctx, 1, &j, &d);
}

// Gives back the partial tightenings to the finite saved bounds; answers the number of
// fixings to a saved bound.
int undo_partial(BnbContext *ctx, const int *sLo, const int *sUp) {
  BbIpData &ip = ctx->ipdata;
  int fixings = 0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const FixKind f = fix_kind(ip.intLower[k], ip.intUpper[k], sLo[k], sUp[k]);
    if (f == kUp || f == kDown) ++fixings;
    if (f != kPartial) continue;
    // Saved (0, 5) and current (2, 5) go back to (0, 5). An infinite saved bound is not restored,
    // so a column may still be partial afterwards.
    if (ip.intLower[k] != sLo[k] && sLo[k] > -2147483646) set_lower_both(ctx, k, sLo[k]);
    if (ip.intUpper[k] != sUp[k] && sUp[k] < 2147483645) set_upper_both(ctx, k, sUp[k]);
  }
  return fixings;
}

}  // namespace

// The marks must be zero on entry, and are zero again on return. Up fixings are listed as j and
// down fixings as -1 - j, which keeps column 0 distinct in both directions.
void heu_list_dive_fixings(BnbContext *ctx, const int *lower, const int *upper, const int *savedLower,
                           const int *savedUpper, int *count, int *list, int *marks) {
  const BbIpData &ip = ctx->ipdata;
  std::vector<int> touched;
  mark_implied_members(ctx, lower, upper, savedLower, savedUpper, marks, &touched);
  int c = 0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    if (marks[j] == -1) continue;
    const FixKind f = fix_kind(lower[k], upper[k], savedLower[k], savedUpper[k]);
    if (f == kUnchanged) continue;
    // A partial tightening ends the walk, and *count then covers the entries before it.
    if (f == kPartial) break;
    list[c++] = f == kUp ? j : -1 - j;
  }
  clear_marks(marks, touched);
  *count = c;
}

// Tests whether the fixings alone explain the other tightenings: these are undone, the rows are
// propagated, and the result is compared with the snapshot. On 0 the bounds stay wherever the test
// stopped, and the caller has the snapshot to go back to.
int heu_reduce_to_fixings(BnbContext *ctx, const int *savedLower, const int *savedUpper, int *snapLower,
                          int *snapUpper) {
  BbIpData &ip = ctx->ipdata;
  const int nInt = ip.nIntCols;
  std::copy(ip.intLower, ip.intLower + nInt, snapLower);
  std::copy(ip.intUpper, ip.intUpper + nInt, snapUpper);
  const int fixings = undo_partial(ctx, savedLower, savedUpper);
  for (int pass = 0; pass < 1000; ++pass) {
    int nFixed = 0;
    const int r = prop_tighten_from_rows(&ctx->lpdata, nullptr, nInt, ctx->int_tol, 0, 0, 0, ip.intCols, ip.colToInt,
                                         ip.intLower, ip.intUpper, ctx->row_rhs, ctx->col_lb, ctx->col_ub, nullptr,
                                         nullptr, nullptr, &nFixed, 0, 0);
    if (r < 0) return 0;
    // Passes repeat until one changes nothing, with 1000 as the limit.
    if (r == 0) break;
  }
  if (fixings == 0) return 0;
  // A bound looser than its snapshot means that propagation did not recover that tightening.
  for (int k = 0; k < nInt; ++k)
    if (ip.intLower[k] < snapLower[k] || ip.intUpper[k] > snapUpper[k]) return 0;
  // Propagation may have gone beyond the snapshot and fixed more columns. Going back to it first
  // matters, because undo_partial would take those for fixings and leave them in place.
  for (int k = 0; k < nInt; ++k) {
    if (ip.intLower[k] != snapLower[k]) set_lower_both(ctx, k, snapLower[k]);
    if (ip.intUpper[k] != snapUpper[k]) set_upper_both(ctx, k, snapUpper[k]);
  }
  (void)undo_partial(ctx, savedLower, savedUpper);
  return 1;
}

// Builds a row whose left side equals rhs - 1 at the dive's fixings and is at least rhs at any
// integer point within the saved bounds that differs in a listed column. For binaries x1 fixed up
// and x2 fixed down it is -x1 + x2 with rhs 0; the dive's point gives -1.
void heu_nogood_row(BnbContext *ctx, const int *lower, const int *upper, const int *savedLower,
                    const int *savedUpper, double *rhs, int *count, double *coefs, int *columns, int *marks) {
  const BbIpData &ip = ctx->ipdata;
  std::vector<int> touched;
  mark_implied_members(ctx, lower, upper, savedLower, savedUpper, marks, &touched);
  double b = 1.0;
  int c = 0;
  bool complete = true;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    // Members forced by a single one-side column are left out, which shortens the row.
    if (marks[j] == -1) continue;
    const FixKind f = fix_kind(lower[k], upper[k], savedLower[k], savedUpper[k]);
    if (f == kUnchanged) continue;
    if (f == kPartial) {
      // A partial tightening cannot be expressed in this form, so the count becomes 0 although
      // *rhs is still written. Callers must look at the count first.
      complete = false;
      break;
    }
    columns[c] = j;
    if (f == kUp) {
      coefs[c] = -1.0;
      b -= savedUpper[k];
    } else {
      coefs[c] = 1.0;
      b += savedLower[k];
    }
    ++c;
  }
  clear_marks(marks, touched);
  *rhs = b;
  *count = complete ? c : 0;
}
