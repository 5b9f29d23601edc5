// Pool maintenance of the cut rounds: deletion of removable or slack cuts with the
// per-cut records that follow pool positions (integer-slack map entries, objective-cut
// references, counted totals, statistics), deactivation of slack cuts, the room of a
// phase, and the bound changes that separators record.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/cut_util.h"
#include "mip/prop/propagate.h"
#include "mip/tree/node.h"
#include "mip/tree/tree.h"
#include "model/model.h"

namespace {

// The statistics counter lowered when a new cut of class cls is deleted (-1 none).
int stats_index(int cls, bool counted) {
  switch (cls) {
    case CUT_CLASS_FLOW: return counted ? 20 : 4;
    case CUT_CLASS_LIFT: return counted ? 19 : 3;
    case CUT_CLASS_DISAGG:
    case CUT_CLASS_IBOU: return 13;
    case CUT_CLASS_GMRY: return counted ? 7 : 8;
    case CUT_CLASS_COFR: return counted ? 24 : 16;
    case CUT_CLASS_GCDC: return counted ? 22 : 10;
    case CUT_CLASS_MIGC: return counted ? 18 : 9;
    case CUT_CLASS_COV: return counted ? 25 : 17;
    case CUT_CLASS_FLOP: return 6;
    default: return -1;
  }
}

// Deletes the listed cuts and moves the records that follow pool positions.
int delete_listed(BnbContext *ctx, int nList, const int *list) {
  KXmodel w = ctx->work_model;
  const int c = cut_pool_count(ctx);
  if (nList <= 0 || c == 0) return 0;
  std::vector<int> newPos(static_cast<size_t>(c), 0);
  for (int i = 0; i < nList; ++i)
    if (list[i] >= 0 && list[i] < c) newPos[list[i]] = -1;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  BbIpData &ip = ctx->ipdata;
  int q = 0;
  for (int k = 0; k < c; ++k) {
    if (newPos[k] < 0) continue;
    newPos[k] = q;
    if (ip.colToInt && n + m + k < ip.colMapCapacity && q != k) {
      const int v = ip.colToInt[n + m + k];
      ip.colToInt[n + m + q] = v >= 0 ? q : -1;
    }
    ++q;
  }
  if (ip.colToInt)
    for (int k = q; k < c && n + m + k < ip.colMapCapacity; ++k) ip.colToInt[n + m + k] = -1;
  cut_renumber_obj_refs(ctx, newPos.data(), c);
  const int rc = pool_delete_cuts(w, nList, list);
  ctx->cut_pool_deleted = 1;
  ctx->cut_resolve_mode = 1;
  return rc;
}

void lower_counted(BnbContext *ctx, int k) {
  int flags = 0;
  pool_get_flags(ctx->work_model, 1, &k, &flags);
  if (!(flags & CUT_FLAG_COUNTED)) return;
  int nnz = 0;
  pool_peek_cut(ctx->work_model, k, nullptr, nullptr, nullptr, &nnz, nullptr, nullptr, nullptr);
  ctx->counted_cut_nnz -= nnz;
  ctx->counted_cuts -= 1;
}

}  // namespace

void cut_renumber_obj_refs(BnbContext *ctx, const int *newPos, int count) {
  int *refs[8] = {&ctx->obj_cut_ref};
  for (int i = 0; i < 7; ++i) refs[i + 1] = &ctx->obj_cut2_refs[i];
  for (int *r : refs) {
    if (*r == 0) continue;
    const int old = std::abs(*r) - 1;
    if (old < 0 || old >= count) continue;
    // A reference to a deleted cut names nothing any more: it is cleared.
    if (newPos[old] < 0) *r = 0;
    else *r = (*r > 0 ? 1 : -1) * (newPos[old] + 1);
  }
}

int cut_newest_cut_indices(BnbContext *ctx, int k, int *list) {
  const int c = cut_pool_count(ctx);
  k = std::min(k, c);
  for (int i = 0; i < k; ++i) list[i] = c - k + i;
  const int rc = k > 0 ? delete_listed(ctx, k, list) : 0;
  ctx->cut_pool_deleted = 1;
  return rc;
}

int cut_delete_slack_new_cuts(BnbContext *ctx, CutWorkspace *, int newCuts, int *, CutStats *stats,
                              int *deletedNew) {
  if (deletedNew) *deletedNew = 0;
  const int c = cut_pool_count(ctx);
  if (c == 0) return 0;
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  const int age = ctx->cut_node_depth == 0 && !ctx->tree_started ? 3 : -1;
  const int limit = std::max(n, m);
  std::vector<int> list(static_cast<size_t>(std::max(limit, c)) + 1);
  int count = 0;
  (void)pool_list_removable(w, c - newCuts, list.data(), &count, limit, 5, 50, age, ctx->node_lp.x, 0.001);
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    int cls = 0;
    pool_peek_cut(w, list[i], nullptr, nullptr, &cls, nullptr, nullptr, nullptr, nullptr);
    if (cls != CUT_CLASS_GUB) list[kept++] = list[i];
  }
  if (kept == 0) return 0;
  for (int i = 0; i < kept; ++i) {
    const int k = list[i];
    lower_counted(ctx, k);
    if (k >= c - newCuts) {
      if (deletedNew) ++*deletedNew;
      if (stats) {
        int cls = 0, flags = 0;
        pool_peek_cut(w, k, nullptr, nullptr, &cls, nullptr, nullptr, nullptr, nullptr);
        pool_get_flags(w, 1, &k, &flags);
        const int s = stats_index(cls, (flags & CUT_FLAG_COUNTED) != 0);
        const bool onlyPositive = cls == CUT_CLASS_FLOW;
        if (s >= 0 && (!onlyPositive || stats->count[s] > 0) && stats->count[s] > 0) stats->count[s] -= 1;
      }
    }
  }
  (void)delete_listed(ctx, kept, list.data());
  return kept;
}

int cut_delete_keep_basis(BnbContext *ctx, int *list, int *countDown, int *countUp, const double *x,
                          double tol, const int *candidates, int nCandidates) {
  KXmodel w = ctx->work_model;
  int count = 0;
  for (int i = 0; i < nCandidates; ++i) {
    const int k = candidates[i];
    if (tol == 0.0 || pool_cut_is_slack(w, x, k, 1, tol, 0.0)) list[count++] = k;
  }
  if (count == 0) return 0;
  for (int i = 0; i < count; ++i) lower_counted(ctx, list[i]);
  (void)delete_listed(ctx, count, list);
  // The re-solve takes a stop that an earlier dispatcher or incumbent callback answered
  // and returns it instead of solving; it goes back, so that the next stop test ends
  // the search.
  const int st = cut_solve(ctx, 103);
  if (st == KXERR_USER_INTERRUPT || st == KXERR_TIME_LIMIT_REACHED) bnb_keep_stop(ctx, st);
  if (countUp) *countUp += count;
  if (countDown) *countDown -= count;
  return count;
}

int cut_deactivate_slack_cuts(BnbContext *ctx, int *list, CutSlackPair *pairs, int *countDown,
                              const double *x, double tol, int maxCount, int *countUp, int minLength) {
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  int k = 0;
  (void)pool_list_slack_active(w, x, w->padL, w->padU, pairs, &k, n + m, tol, minLength, nullptr);
  if (k == 0) return 0;
  ctx->cut_slack_list_flag = 0;
  int first = 0, kept = k;
  if (maxCount >= 0 && k > maxCount && k < n) {
    std::qsort(pairs, static_cast<size_t>(k), sizeof(CutSlackPair), cut_cmp_dval_asc);
    first = k - maxCount;
    kept = maxCount;
  }
  for (int i = 0; i < kept; ++i) list[i] = pairs[first + i].index;
  (void)pool_deactivate_cuts(w, kept, list);
  if (countUp) {
    if (countDown) *countDown -= kept;
    *countUp += kept;
  }
  return kept;
}

void cut_raise_room(BnbContext *ctx, int *room, int limit, int start) {
  const int c = cut_pool_count(ctx);
  int inactive = 0;
  if (start < c && start >= 0) {
    std::vector<signed char> states(static_cast<size_t>(c) + 1, 0);
    pool_get_count(ctx->work_model, nullptr, states.data());
    for (int k = start; k < c; ++k)
      if (states[k] == 0) ++inactive;
  }
  const int lifted = limit + start - c + (start < c ? inactive : 0);
  *room = std::max(*room, lifted);
}

int cut_apply_bound_changes(BnbContext *ctx, CutCandidate *cand, double *rhsVec, int *) {
  KXmodel w = ctx->work_model;
  BbIpData &ip = ctx->ipdata;
  const double tolA = std::max(1e-5, ctx->feas_tol);
  int applied = 0, fixedCount = 0;
  bool infeasible = false;
  CutImpliedBounds &list = cand->implied;
  // Below the root a bound change would outlive the node in the working model's bounds:
  // the changes are left out there (leaving out a valid bound is always sound).
  if (ctx->cut_node_depth > 0) return 0;
  for (int e = 0; e < list.count; ++e) {
    const int code = list.codes[e];
    const double v = list.values[e];
    const bool upper = code >= 0;
    const int j = upper ? code : -code - 1;
    if (j < 0 || j >= ctx->lpdata.nCols) continue;
    const int k = ip.colToInt && j < ip.colMapCapacity ? ip.colToInt[j] : -1;
    ++applied;
    const double l = w->padL[j], u = w->padU[j];
    if (k >= 0) {
      int inf = 0;
      BnbChange c = BnbChange();
      c.index = j;
      // The integer bounds are ints: a bound past their range is left out.
      if (!(std::fabs(v) < 2147483645.0)) continue;
      if (upper && v < u) {
        c.kind = CHG_INT_UB;
        c.old = static_cast<int>(std::fmin(u, 2147483646.0));
        c.new_ = static_cast<int>(std::floor(v + tolA));
        if (ctx->cut_node_depth == 0 || c.new_ < c.old) (void)node_int_ub_set(&c, ctx, 0, 0, &inf);
      } else if (!upper && v > l) {
        c.kind = CHG_INT_LB;
        c.old = static_cast<int>(std::fmax(l, -2147483646.0));
        c.new_ = static_cast<int>(std::ceil(v - tolA));
        if (ctx->cut_node_depth == 0 || c.new_ > c.old) (void)node_int_lb_set(&c, ctx, 0, 0, &inf);
      } else {
        continue;
      }
      if (inf || ip.intUpper[k] < ip.intLower[k]) infeasible = true;
      if (w->padL[j] == w->padU[j]) ++fixedCount;
    } else {
      // Continuous columns: a bound that meets the other bound fixes the column; other
      // moves are kept as tight as the working model's own bound copies allow.  The row
      // activities follow the context's bounds, not the working model's (the nodes set
      // the working model's continuous bounds back from the context's): the update
      // starts from those and they take the new bound, or a later change would count
      // the column's share a second time.
      if (upper) {
        if (v >= u || !(v < u - tolA || v <= l)) continue;
        const double nv = std::max(v, l);
        if (nv < ctx->col_ub[j]) {
          prop_ub_changed(&ctx->lpdata, j, ctx->col_ub[j], nv);
          ctx->col_ub[j] = nv;
        }
        (void)node_modify_upper_bounds(ctx, 1, &j, &nv);
      } else {
        if (v <= l || !(v > l + tolA || v >= u)) continue;
        const double nv = std::min(v, u);
        if (nv > ctx->col_lb[j]) {
          prop_lb_changed(&ctx->lpdata, j, ctx->col_lb[j], nv);
          ctx->col_lb[j] = nv;
        }
        (void)node_modify_lower_bounds(ctx, 1, &j, &nv);
      }
      if (w->padL[j] == w->padU[j]) ++fixedCount;
    }
  }
  if (fixedCount > 0 && rhsVec) (void)cut_rhs_minus_fixed(ctx, rhsVec, w->padL, w->padU);
  return infeasible ? -1 : applied + fixedCount;
}
