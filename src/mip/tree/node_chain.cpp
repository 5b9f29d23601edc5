// A node's changes as a whole: its bin chain of binary fixings and its change record,
// applied and undone in reverse orders; the sending of deferred integer bounds; the
// small tree-link routines of branching; global bound changes, probe children and the
// equality rows that branching relaxes.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/tree/node.h"
#include "model/model.h"

namespace {

// A bin entry as a change record; *isRow is set for a row entry.
BnbChange decode_bin(const BnbContext *ctx, int value, bool *isRow) {
  BnbChange c = BnbChange();
  const int n = ctx->lpdata.nCols;
  int idx;
  // The sign picks the fixing and the complement keeps index 0 usable on both sides. With 10
  // columns, 3 raises column 3 to 1, -4 (~-4 = 3) lowers column 3 to 0, and 12 or -13 both mean
  // row 2.
  if (value >= 0) {
    idx = value;
    c.kind = CHG_INT_LB;
    c.old = 0;
    c.new_ = 1;
  } else {
    idx = ~value;
    c.kind = CHG_INT_UB;
    c.old = 1;
    c.new_ = 0;
  }
  *isRow = idx >= n;
  if (*isRow) {
    c.kind = CHG_ROW_TYPE;
    c.index = idx - n;
    c.new_ = 0;
  } else {
    c.index = idx;
  }
  return c;
}

// Row entries act only on inequality rows that are not kept as equalities.
bool row_entry_applies(const BnbContext *ctx, int row) {
  const BbLpData &lp = ctx->lpdata;
  if (row < 0 || row >= lp.nRows) return false;
  const int s = lp.rowSense[row];
  return (s == BB_SENSE_L || s == BB_SENSE_G) && !(lp.rowFlags[row] & BB_ROW_TIGHT);
}

// Rebuilds the record from the entry alone, so the value restored is the fixed 0 or 1 of
// decode_bin, not one saved when the entry was applied. A row entry skipped on the way in is
// skipped here by the same test.
int undo_bin(int entry, BnbContext *ctx, int pending, int save) {
  bool isRow = false;
  BnbChange c = decode_bin(ctx, ctx->node_pool.bins[entry].value, &isRow);
  if (isRow && !row_entry_applies(ctx, c.index)) return 0;
  return node_undo_record(&c, ctx, pending, save);
}

// Sends one list of deferred bounds in a single call. A given work array must hold *count doubles;
// with null a local one is allocated, and if that fails the list and its marks are still
// untouched.
int send_list(BnbContext *ctx, int *list, int *count, int *mark, bool lower, double *work) {
  const int n = *count;
  if (n <= 0) return 0;
  KXmodel w = ctx->work_model;
  const BbIpData &ip = ctx->ipdata;
  std::vector<double> local;
  if (!work) {
    try {
      local.assign(static_cast<size_t>(n), 0.0);
    } catch (const std::bad_alloc &) {
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    work = local.data();
  }
  // The list is compacted in place: kept never passes p, so no unread entry is overwritten.
  int kept = 0;
  for (int p = 0; p < n; ++p) {
    const int j = list[p];
    const int k = j >= 0 && j < ctx->lpdata.nCols ? ip.colToInt[j] : -1;
    if (k < 0) continue;
    // The mark goes down even when the bound turns out to need no sending, since the column leaves
    // the list either way.
    mark[k] = 0;
    double v;
    if (lower) {
      // Integer sentinels become the model's infinity, and the result is never weaker than col_lb.
      // An intLower of -2147483646 with col_lb -5 sends -5.
      v = ip.intLower[k] <= -2147483646 ? -1e30 : ip.intLower[k];
      v = std::max(v, ctx->col_lb[j]);
      // A bound changed and then undone since the last flush is back at the model's value and
      // costs no call.
      if (v == w->padL[j]) continue;
    } else {
      v = ip.intUpper[k] >= 2147483645 ? 1e30 : ip.intUpper[k];
      v = std::min(v, ctx->col_ub[j]);
      if (v == w->padU[j]) continue;
    }
    list[kept] = j;
    work[kept] = v;
    ++kept;
  }
  *count = 0;
  if (kept == 0) return 0;
  const int rc = lower ? KXmodifyLowerBounds(w, kept, list, work)
                       : KXmodifyUpperBounds(w, kept, list, work);
  if (rc) {
    // The refused changes stay listed.
    *count = kept;
    // Marks were cleared during the scan, so they are set again for the kept columns to agree with
    // the list that a later flush retries.
    for (int p = 0; p < kept; ++p) mark[ip.colToInt[list[p]]] = 1;
    return KXERR_INTERNAL_ERROR;
  }
  return 0;
}

}  // namespace

int node_fix_binary(int entry, BnbContext *ctx, int pending, int save, int *infeasible,
                    int *unchanged) {
  *infeasible = 0;
  *unchanged = 0;
  bool isRow = false;
  BnbChange c = decode_bin(ctx, ctx->node_pool.bins[entry].value, &isRow);
  if (isRow) {
    if (!row_entry_applies(ctx, c.index)) return 0;
    return node_apply_record(&c, ctx, pending, save, infeasible);
  }
  const int j = c.index;
  // A column whose col_lb and col_ub already meet has nothing left to fix, and the entry stays in
  // the chain because *unchanged remains 0.
  if (j < 0 || j >= ctx->lpdata.nCols || ctx->col_lb[j] == ctx->col_ub[j]) return 0;
  const int err = node_apply_record(&c, ctx, pending, save, infeasible);
  // Saving clips the local record, not the bin entry. An entry that changed nothing must therefore
  // be reported, because undoing it later would restore its nominal old value and loosen a bound
  // it never moved.
  if (save && c.old == c.new_) *unchanged = 1;
  return err;
}

int node_apply_binchain(int node, BnbContext *ctx, int pending, int save, int *infeasible) {
  BnbNodePool *pool = &ctx->node_pool;
  *infeasible = 0;
  int prev = -1;
  for (int e = pool->nodes[node].bin_head; e >= 0;) {
    // The successor is read first, because the entry may go back to the pool below.
    const int next = pool->bins[e].next;
    int inf = 0, unchanged = 0;
    const int err = node_fix_binary(e, ctx, pending, save, &inf, &unchanged);
    if (err) return err;
    *infeasible += inf;
    // prev stays on the last kept entry, so several dropped in a row are all bypassed. In a chain
    // a, b, c with b and c unchanged, a ends up linked to what followed c.
    if (unchanged) {
      if (prev < 0) pool->nodes[node].bin_head = next;
      else pool->bins[prev].next = next;
      node_binpool_release(pool, e);
    } else {
      prev = e;
    }
    e = next;
  }
  return 0;
}

int node_undo_binchain(int node, BnbContext *ctx, int pending, int save) {
  BnbNodePool *pool = &ctx->node_pool;
  for (int e = pool->nodes[node].bin_head; e >= 0; e = pool->bins[e].next) {
    const int err = undo_bin(e, ctx, pending, save);
    if (err) return err;
  }
  return 0;
}

int node_apply_changes(int node, BnbContext *ctx, int pending, int save, int chain,
                       int *infeasible) {
  *infeasible = 0;
  if (chain) {
    const int err = node_apply_binchain(node, ctx, pending, save, infeasible);
    if (err) return err;
  }
  BnbNode *nd = &ctx->node_pool.nodes[node];
  // A node without a parent has no change in force; only its bin chain counts.
  if (nd->parent < 0) return 0;
  int inf = 0;
  const int err = node_apply_record(&nd->chg, ctx, pending, save, &inf);
  if (nd->chg.kind == CHG_INT_UB || nd->chg.kind == CHG_INT_LB) *infeasible += inf;
  return err;
}

// Takes back the node's own change before its bin chain, the opposite of node_apply_changes, so
// that the record's old value is restored while the chain's fixings still hold.
int node_undo_change(int node, BnbContext *ctx, int pending, int save, int chain) {
  BnbNode *nd = &ctx->node_pool.nodes[node];
  if (nd->parent >= 0) {
    const int err = node_undo_record(&nd->chg, ctx, pending, save);
    if (err) return err;
  }
  return chain ? node_undo_binchain(node, ctx, pending, save) : 0;
}

// Undoes just the integer changes of one column at this node. The record is undone without a look
// at the parent, so the caller must know that it is in force.
int node_undo_column_changes(int node, BnbContext *ctx, int pending, int save, int chain,
                             int index) {
  BnbNodePool *pool = &ctx->node_pool;
  BnbNode *nd = &pool->nodes[node];
  if ((nd->chg.kind == CHG_INT_UB || nd->chg.kind == CHG_INT_LB) && nd->chg.index == index) {
    const int err = node_undo_record(&nd->chg, ctx, pending, save);
    if (err) return err;
  }
  if (!chain) return 0;
  for (int e = pool->nodes[node].bin_head; e >= 0; e = pool->bins[e].next) {
    const int v = pool->bins[e].value;
    // Both signs of a column's entry match. Row entries decode to nCols or more and so never match
    // a column index.
    if ((v >= 0 ? v : ~v) != index) continue;
    const int err = undo_bin(e, ctx, pending, save);
    if (err) return err;
  }
  return 0;
}

int node_flush_bounds(BnbContext *ctx, double *work) {
  if (!ctx->pend_lb_list || !ctx->ipdata.colToInt) {
    ctx->pend_lb_count = ctx->pend_ub_count = 0;
    return 0;
  }
  // A refused lower list returns at once and leaves the upper list pending with its marks.
  int err = send_list(ctx, ctx->pend_lb_list, &ctx->pend_lb_count, ctx->pend_lb_mark, true, work);
  if (err) return err;
  err = send_list(ctx, ctx->pend_ub_list, &ctx->pend_ub_count, ctx->pend_ub_mark, false, work);
  return err;
}

// The child flags, not the indices, say which links are valid. Children get d as parent but keep
// their depth, and whatever child links d had before are overwritten.
void node_set_children(int s, int d, BnbContext *ctx) {
  BnbNodePool *pool = &ctx->node_pool;
  BnbNode *S = &pool->nodes[s], *D = &pool->nodes[d];
  D->child1 = S->child1;
  D->child2 = S->child2;
  for (int which = 1; which <= 2; ++which) {
    const unsigned char bit = which == 1 ? NODE_CHILD1 : NODE_CHILD2;
    if (S->flags & bit) {
      const int c = which == 1 ? S->child1 : S->child2;
      pool->nodes[c].parent = d;
      if (which == 1) S->child1 = -1;
      else S->child2 = -1;
      S->flags &= static_cast<unsigned char>(~bit);
      D->flags |= bit;
    } else {
      D->flags &= static_cast<unsigned char>(~bit);
    }
  }
}

int node_make_change_global(int node, BnbContext *ctx) {
  const BnbChange c = ctx->node_pool.nodes[node].chg;
  if (c.kind != CHG_INT_UB && c.kind != CHG_INT_LB) return 0;
  const int j = c.index;
  if (j < 0 || j >= ctx->lpdata.nCols || !ctx->ipdata.colToInt) return 0;
  const int k = ctx->ipdata.colToInt[j];
  if (k < 0) return 0;
  BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  const int b = c.new_;
  const double v = b;
  int rc = 0;
  // The column is taken out of the fixed count before the change and counted again after it, so
  // the total holds in every case. Bounds 2..3 cut to 2 add one; a column already fixed that stays
  // fixed adds nothing.
  if (ip.intLower[k] == ip.intUpper[k]) ctx->fixed_int_count -= 1;
  if (c.kind == CHG_INT_UB) {
    // Propagation needs the old bound, so it is told before intUpper is overwritten.
    prop_int_ub_changed(&ctx->lpdata, j, ip.intUpper[k], b);
    ip.intUpper[k] = b;
    // The model is called only when its own bound is looser than the new one.
    if (v < w->padU[j]) rc = KXmodifyUpperBounds(w, 1, &j, &v);
    ctx->col_ub[j] = v;
  } else {
    prop_int_lb_changed(&ctx->lpdata, j, ip.intLower[k], b);
    ip.intLower[k] = b;
    if (v > w->padL[j]) rc = KXmodifyLowerBounds(w, 1, &j, &v);
    ctx->col_lb[j] = v;
  }
  if (ip.intLower[k] == ip.intUpper[k]) ctx->fixed_int_count += 1;
  if (ip.intColMarks)
    ip.intColMarks[k] |= ctx->col_lb[j] == ctx->col_ub[j] && ctx->tree_count == 0 ? 0x20 : 0x40;
  return rc ? KXERR_INTERNAL_ERROR : 0;
}

int node_attach_probe_child(int node, BnbContext *ctx, int *child, int depthStep,
                            int keepOutcome) {
  BnbNodePool *pool = &ctx->node_pool;
  const int k = *child;
  BnbNode *N = &pool->nodes[node], *K = &pool->nodes[k];
  const bool sameKind = (K->chg.kind == CHG_INT_UB || K->chg.kind == CHG_INT_LB) &&
                        K->chg.kind == N->chg.kind && K->chg.index == N->chg.index;
  int inf = 0;
  if (sameKind) {
    // Two changes of the same bound collapse into one record. The node's old value stays, so a
    // single undo returns to the state before both; the probe node is freed and *child then names
    // the node itself.
    N->chg.new_ = K->chg.new_;
    N->chg.aux = 0;
    node_free(pool, k);
    *child = node;
    return node_apply_record(&pool->nodes[node].chg, ctx, 1, 0, &inf);
  }
  K->depth = N->depth + depthStep;
  K->parent = node;
  // The basis slot moves to the child and the parent's is cleared below, so the number of holders
  // is the same and no reference count changes.
  K->basis_slot = N->basis_slot;
  K->estimate_inc = N->estimate_inc;
  K->frac_count = N->frac_count;
  K->bound = N->bound;
  K->outcome = keepOutcome ? N->outcome : static_cast<unsigned char>(N->outcome & ~2u);
  N->child1 = k;
  N->flags |= NODE_CHILD1;
  N->basis_slot = -1;
  ctx->last_node = node;
  ctx->cur_node = k;
  // Bounds are deferred, so the model sees them at the next flush. The infeasibility count is
  // dropped here; callers get only the error code.
  return node_apply_changes(k, ctx, 1, 0, 1, &inf);
}

int node_modify_lower_bounds(BnbContext *ctx, int n, const int *cols, const double *values) {
  return KXmodifyLowerBounds(ctx->work_model, n, cols, values);
}

int node_modify_upper_bounds(BnbContext *ctx, int n, const int *cols, const double *values) {
  return KXmodifyUpperBounds(ctx->work_model, n, cols, values);
}

void node_restore_equalities(BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  for (int i = 0; i < lp.nRows; ++i) {
    const int s = lp.rowSense[i];
    if (!(lp.rowFlags[i] & BB_ROW_TIGHT) || (s != BB_SENSE_L && s != BB_SENSE_G)) continue;
    // Only the model's row becomes an equality. rowSense keeps L or G, which is what
    // node_relax_equalities reads to turn the row back.
    const char t = 'E';
    (void)KXmodifyConstraintType(ctx->work_model, 1, &i, &t);
  }
}

int node_relax_equalities(BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  int changed = 0;
  for (int i = 0; i < lp.nRows; ++i) {
    const int s = lp.rowSense[i];
    if (!(lp.rowFlags[i] & BB_ROW_TIGHT) || (s != BB_SENSE_L && s != BB_SENSE_G)) continue;
    const char t = s == BB_SENSE_L ? 'L' : 'G';
    // The result is 1 once at least one row was accepted; a refused row does not stop the others.
    if (KXmodifyConstraintType(ctx->work_model, 1, &i, &t) == 0) changed = 1;
  }
  return changed;
}
