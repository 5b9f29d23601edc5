// List branching: a node is split on several columns at once.  One child keeps every
// listed column at its listed bound, the other activates a "BRANCH" row that makes at
// least one of them leave it.  Also the choice of such a list from the branching
// estimates, and the two children of a set-row split, which fix one part of a set
// row's binaries each.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/tree/branch_driver.h"
#include "mip/tree/strong_branch.h"
#include "model/solution.h"

namespace {

// An entry e >= 0 means column e at its lower bound, a negative one means column -1 - e at its
// upper bound. The shift by one lets column 0 carry both signs: 0 and -1 both decode to 0, and -8
// decodes to 7.
int lit_col(int e) { return e >= 0 ? e : -1 - e; }
short frac_of(int count) { return static_cast<short>(std::min(std::max(count, 0), 32767)); }

// The estimated optimum raised to the user cutoff, and the dive test of the children.
bool child_to_heap(const BnbContext *ctx, int node) {
  const double s = ctx->lpdata.objSign;
  double v = ctx->score_ref;
  if (ctx->use_cutoff && s * ctx->cutoff_value > v) v = s * ctx->cutoff_value;
  double b = ctx->node_pool.nodes[node].bound;
  if (ctx->tree_count > 0) b += bnb_other_trees_objective(ctx, ctx->cur_tree);
  return v < b && v > ctx->best_bound && ctx->bnb_status != 3;
}

}  // namespace

// Ranks the unfixed integer columns by the cost of their dearer move and lists the front of that
// ranking if it promises more than a split on col. An early return leaves count 0 and out empty,
// while thr is set in every case.
void branch_redcost_select(BnbContext *ctx, int *count, std::vector<int> &out, int col, double z,
                           const SbChildResult *sb, int isRoot, double *thr) {
  const double s = ctx->lpdata.objSign;
  *thr = s * z;
  *count = 0;
  out.clear();
  const BbIpData &ip = ctx->ipdata;
  // The objective-significant list of the branching selection is not built: below
  // the root nothing is listed.
  if (!isRoot || !ctx->up_score || !ctx->down_score) return;
  const double g = ctx->obj_step;
  const MipSolution *ms = ctx->work_model->pMipSolution;
  // 2. Reference.
  const bool incumbent = ctx->bnb_status == 3 && ms && ms->padX;
  bool ref = incumbent;
  double r = incumbent ? ctx->incumbent_val : ctx->score_ref, G, S;
  if (ctx->use_cutoff && r > s * ctx->cutoff_value) {
    // The cutoff is tighter than r, so it becomes the reference and gap G and scale S coincide.
    // With neither cutoff nor incumbent, S falls back to |z|.
    ref = true;
    G = S = std::fabs(s * ctx->cutoff_value - s * z);
  } else {
    G = std::fabs(r - s * z);
    S = ref ? G : std::fabs(z);
  }
  // 3. Side values of the column split.
  const int kc = ip.colToInt[col];
  float down, up;
  if (sb && sb[0].valid) down = static_cast<float>(std::fabs(sb[0].objective - z));
  else down = kc >= 0 && ip.costScoreB ? ip.costScoreB[kc] : 0.0f;
  if (sb && sb[1].valid) up = static_cast<float>(std::fabs(sb[1].objective - z));
  else up = kc >= 0 && ip.costScoreA ? ip.costScoreA[kc] : 0.0f;
  const double hi = std::max(down, up), lo = std::min(down, up);
  // 5. Pairs from the branching estimates of every unfixed integer column.
  const float mu = static_cast<float>(std::max(std::fabs(hi), 1e-5));
  struct Pair {
    int c;
    float v;
  };
  std::vector<Pair> pairs;
  int F = 0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    if (ip.intLower[k] == ip.intUpper[k]) continue;
    const int c = ip.intCols[k];
    // F also counts col itself and the columns below mu, because the list length is later measured
    // against all unfixed integer columns.
    ++F;
    // The minus sign turns the down estimate into a cost: up 8 and down -3 give w = 8.
    const float w = std::max(ctx->up_score[c], -ctx->down_score[c]);
    if (c != col && w >= mu) pairs.push_back({c, w});
  }
  const int kk = static_cast<int>(pairs.size());
  if (kk < 2) return;
  // 6.
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) { return a.v > b.v; });
  const double f1 = pairs[0].v;
  if (f1 <= hi) return;
  // 7. Threshold.
  double T;
  if (!ref) {
    T = 2.0 * hi;
  } else {
    // With hi = 8, lo = 1 and S = 50: a = max(min(8, 5), 2) = 5, h2 = 5 and T = min(max(1, 1), 10)
    // = 1, so the loop below asks for v >= 2.
    const double a = std::max(std::min(hi, S / 10.0), 2.0 * lo), h2 = std::min(hi, a);
    T = std::min(std::max(lo, S / 50.0), 2.0 * h2);
  }
  // 8. Take the pairs.
  int t = 0;
  double last = 0.0;
  // The pairs are sorted downwards and each failed test ends the loop, so the list is always the
  // first t pairs.
  for (int i = 0; i < kk; ++i) {
    const double v = pairs[i].v;
    if (v < 2.0 * T) break;
    bool doubtful;
    if (ref) {
      // For S = 50 this stops at v = 17 (49.3) but lets v = 18 (52.2) through.
      if (S > 2.9 * v) break;
      if (g > 0.0) doubtful = v < 0.01 * S;
      else doubtful = !(v >= 1e-4 * S && v >= 0.01 * G);
    } else if (g <= 0.0) {
      doubtful = v < 1e-4 * S || (2.0 * v < f1 && v < 0.001 * S);
    } else {
      doubtful = v < 10.0 * g || (F < 2 * t && (v < 100.0 * g || 10.0 * v < f1)) || (v < 1e-4 * S && kk < 10 * t);
    }
    // A doubtful pair is still taken while the list is short. With F = 100 and kk = 20 the list
    // may end here at t = 11 but not at t = 10, where 100 < 10 * t fails.
    if (doubtful && F < 10 * t && (kk < 2 * t || v < 1e-4 * S)) break;
    ++t;
    last = v;
  }
  // 9.
  if (t == 0) return;
  // 10.
  if (!(isRoot && lo < 0.01 * S)) {
    // When even the weaker side of the column split is worth 1% of S, a short list is refused. F =
    // 2000 and kk = 600 ask for t >= 100 here and t >= 150 in the next test.
    if (t < std::max(std::min(F / 10, 100), kk / 10)) return;
    if (lo >= 0.01 * S && t < kk / 4) return;
  }
  // 11. Trim.
  if ((!ref || 10.0 * last < S) && F <= 2 * t && 10.0 * last < S && kk > 10) {
    // Capping both at kk - 1 keeps pairs[p + 1] and pairs[t] in range. With F = 24, kk = 20 and t
    // = 15, p is 12: the list is cut to 12 unless pair 12 is at least twice pair 13, a sharp drop
    // that keeps it at 15.
    const int p = std::min(kk - 1, F / 2), l = std::min(t, kk - 1);
    if (p < l && pairs[p].v >= 2.0 * pairs[p + 1].v) t = l;
    else t = p;
    last = pairs[t].v;
  }
  (void)last;
  // 12. Output: each column at the bound its cheaper move leaves it.
  for (int i = 0; i < t; ++i) {
    const int c = pairs[i].c;
    // With down -3 and up 8 the column is listed at its lower bound, so leaving that bound costs
    // the dearer 8.
    out.push_back(std::fabs(ctx->down_score[c]) <= std::fabs(ctx->up_score[c]) ? c : -1 - c);
  }
  *count = t;
  // 13. Incumbent filter.
  if (incumbent) {
    // Entries that the incumbent contradicts are dropped if they are few, so that the incumbent
    // satisfies every fixing that remains. With 3 of them a list of 31 shrinks to 28, while a list
    // of 30 stays whole.
    const double *x = ms->padX;
    int moved = 0;
    std::vector<char> mv(out.size(), 0);
    for (size_t i = 0; i < out.size(); ++i) {
      const int e = out[i], j = lit_col(e), k = ip.colToInt[j];
      if ((e >= 0 && x[j] > ip.intLower[k] + 0.5) || (e < 0 && x[j] < ip.intUpper[k] - 0.5)) {
        mv[i] = 1;
        ++moved;
      }
    }
    if (moved > 0 && *count > 10 * moved) {
      std::vector<int> kept;
      for (size_t i = 0; i < out.size(); ++i)
        if (!mv[i]) kept.push_back(out[i]);
      out.swap(kept);
      *count = static_cast<int>(out.size());
    }
  }
}

// Mode 0 makes A (all fixings) and B (the row); mode 1 makes B alone. branched = 0 means that no
// node was created and the caller still has to branch. replaced = 1 means that col is still to be
// split, below A in mode 0 and below B in mode 1.
int branch_list_children(BnbContext *ctx, int node, double frac, int count, int col, int n, const int *list,
                         int *branched, int *replaced, double thr, int mode, int *outA, int *outB) {
  *branched = 1;
  *outA = *outB = -1;
  *replaced = 0;
  const BbIpData &ip = ctx->ipdata;
  BnbNodePool *pool = &ctx->node_pool;
  KXmodel w = ctx->work_model;
  const int m = ctx->lpdata.nRows;
  // 2. The row: at least one listed column leaves its listed bound.
  std::vector<int> cols;
  std::vector<double> vals;
  // The row sums the distances from the listed bounds and asks for at least 1. The list {3, -8}
  // with lower bound 0 and upper bound 4 gives x3 - x7 >= 1 + 0 - 4 = -3, violated only at x3 = 0,
  // x7 = 4.
  double rhs = 1.0;
  for (int i = 0; i < n; ++i) {
    const int e = list[i], j = lit_col(e), k = ip.colToInt[j];
    cols.push_back(j);
    vals.push_back(e >= 0 ? 1.0 : -1.0);
    if (k < 0) continue;
    rhs += e >= 0 ? ip.intLower[k] : -static_cast<double>(ip.intUpper[k]);
  }
  // 3./4.
  if (n < 1) {
    *branched = 0;
    return 0;
  }
  int counter = 0;
  if (cut_add_cut(ctx, 1, -1, ctx->zero_tol, rhs, n, cols.data(), vals.data(), &counter, 0, nullptr, 0,
                  "BRANCH") != CUT_ADD_ADDED) {
    *branched = 0;
    return 0;
  }
  // The new row is the last one in the pool, so its index is the count less one. It is switched
  // off here and comes to life only through the change stored in B.
  int p = 0;
  pool_get_count(w, &p, nullptr);
  p -= 1;
  const int bits = CUT_FLAG_SKIP;
  pool_set_flags(w, 1, &p, &bits);
  (void)pool_deactivate_cuts(w, 1, &p);
  // 5./6. The nodes.
  int A = -1, B = -1;
  if (mode == 0 && branchx::new_child(ctx, node, &A) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  if (branchx::new_child(ctx, node, &B) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  *outA = A;
  *outB = B;
  ctx->branch_row_nodes += 1;
  {
    BnbNode *nd = &pool->nodes[node];
    if (mode == 0) {
      nd->child1 = A;
      nd->child2 = B;
      nd->flags |= NODE_CHILD1 | NODE_CHILD2;
      ctx->open_nodes += 2;
    } else {
      // In mode 1 B is a mere carrier, so it takes the node's own depth instead of adding a level.
      pool->nodes[B].depth = nd->depth;
      nd->child1 = -1;
      nd->child2 = B;
      nd->flags |= NODE_CHILD2;
      ctx->open_nodes += 1;
    }
  }
  // 7. B's bound.
  if (node != ctx->root_node) pool->nodes[B].bound = std::max(pool->nodes[B].bound, thr);
  // 8. References, counts and changes.
  branchx::basis_ref_inc(ctx, pool->nodes[B].basis_slot);
  if (A >= 0) branchx::basis_ref_inc(ctx, pool->nodes[A].basis_slot);
  {
    BnbNode *b = &pool->nodes[B];
    b->frac_count = frac_of(count);
    b->branch_dist = 0.0f;
    b->chg = BnbChange();
    b->chg.kind = CHG_ROW_TYPE;
    // Pool rows are numbered after the model rows: m = 100 and p = 4 give 104.
    b->chg.index = m + p;
    b->chg.old = -2;
    b->chg.new_ = 0;
  }
  if (A >= 0) {
    BnbNode *a = &pool->nodes[A];
    a->frac_count = frac_of(count);
    a->branch_dist = 0.0f;
    a->chg = BnbChange();
    a->chg.kind = CHG_NONE;
    a->chg.index = -1;
  }
  *replaced = 1;
  // 9. Mode 1: B is the node that carries the row for the column split below it.
  if (mode == 1) {
    BnbNode *b = &pool->nodes[B];
    // B is not queued in this mode, so the basis reference and the open-node count taken above are
    // given back.
    b->flags |= NODE_SETTLED;
    branchx::basis_ref_dec(ctx, b->basis_slot);
    ctx->open_nodes -= 1;
    return 0;
  }
  // 10. Mode 0: A's fixings.
  bool haveChange = false;
  for (int i = 0; i < n; ++i) {
    const int e = list[i], c = lit_col(e), k = ip.colToInt[c];
    if (k < 0 || ip.intLower[k] == ip.intUpper[k]) continue;
    if (ip.intColMarks) ip.intColMarks[k] |= 0x10;
    if (c == col) {
      *replaced = 0;
      // With frac = 0.3, up score 10 and down score 4, up is 7 and dn is 1.2. The child A gets the
      // value of the direction in which col is fixed, B the opposite one.
      const float upPc = ip.costScoreA ? ip.costScoreA[k] : 0.0f, downPc = ip.costScoreB ? ip.costScoreB[k] : 0.0f;
      const float up = upPc * static_cast<float>(std::fabs(1.0 - frac)), dn = downPc * static_cast<float>(std::fabs(frac));
      if (e < 0) {
        pool->nodes[A].estimate_inc = up;
        pool->nodes[B].estimate_inc = dn;
      } else {
        pool->nodes[B].estimate_inc = up;
        pool->nodes[A].estimate_inc = dn;
      }
    }
    // A node holds a single BnbChange, so general columns need one node each, while 0/1 columns
    // share A's list of binaries. That list has the opposite sign rule: c fixes at 1 and -1 - c at
    // 0, so entry 7 is pushed as -8.
    if (ctx->col_lb[c] != 0.0 || ctx->col_ub[c] != 1.0) {
      const BnbChange chg = branchx::fixing_change(ctx, c, k, e < 0);
      if (!haveChange) {
        pool->nodes[A].chg = chg;
        pool->nodes[A].branch_dist = 0.5f;
        haveChange = true;
      } else {
        // A node between the node and its first child carries the further fixing.
        if (branchx::insert_above_first_child(ctx, node, chg) != 0) return KXERR_NOT_ENOUGH_MEMORY;
      }
    } else if (branchx::push_bin(ctx, A, e < 0 ? c : -1 - c) != 0) {
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  // 11. B waits in the heap.
  if (branchx::heap_push(ctx, B) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  // 12. col is not listed: the column split goes on at A.
  if (*replaced) {
    // A now only carries the fixings and is not queued; its basis reference and open count are
    // returned, while B stays open.
    BnbNode *a = &pool->nodes[A];
    a->flags |= NODE_SETTLED;
    branchx::basis_ref_dec(ctx, a->basis_slot);
    ctx->open_nodes -= 1;
    return 0;
  }
  // 13. Both children are queued.
  if (child_to_heap(ctx, node)) {
    if (branchx::heap_push(ctx, A) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  } else if (node_select_append(ctx, A) != 0) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return prop_work_grow(ctx);
}

// Divides the free binaries of the row, except col, between two children. A row out of range
// returns 0 before any node is made.
int branch_setrow_children(BnbContext *ctx, int node, int count, int col, int row, const int *split, double estA,
                           double estB, int side) {
  BnbNodePool *pool = &ctx->node_pool;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  if (row < 0 || row >= static_cast<int>(lp.rowMatrix.size())) return 0;
  // 1. Two children.
  int A = -1, B = -1;
  if (branchx::new_child(ctx, node, &A) != 0 || branchx::new_child(ctx, node, &B) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  ctx->open_nodes += 2;
  {
    BnbNode *nd = &pool->nodes[node];
    nd->child1 = A;
    nd->child2 = B;
    nd->flags |= NODE_CHILD1 | NODE_CHILD2;
  }
  // 2. Queueing.
  if (child_to_heap(ctx, node) || ctx->heldCount1 > 2) {
    if (branchx::heap_push(ctx, A) != 0 || branchx::heap_push(ctx, B) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  } else if (node_select_append(ctx, A) != 0 || node_select_append(ctx, B) != 0) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // 3. References, estimates and changes.
  branchx::basis_ref_inc(ctx, pool->nodes[B].basis_slot);
  branchx::basis_ref_inc(ctx, pool->nodes[A].basis_slot);
  for (int q = 0; q < 2; ++q) {
    BnbNode *c = &pool->nodes[q == 0 ? A : B];
    c->estimate_inc = static_cast<float>(q == 0 ? estA : estB);
    c->branch_dist = 0.5f;
    c->frac_count = frac_of(count);
    c->chg = BnbChange();
    c->chg.kind = CHG_ROW_BRANCH;
    // The index encodes both row and child: with m = 100, row 4 gives -5 for A and -105 for B.
    c->chg.index = q == 0 ? -1 - row : -1 - row - m;
  }
  // 4. The parts.
  const double sg = lp.rowClass[row] == 15 ? -1.0 : 1.0;
  const auto &entries = lp.rowMatrix[row];
  const std::vector<int> &marks = ctx->setrow_split_marks;
  for (int q = 0; q < static_cast<int>(entries.size()); ++q) {
    const int c = entries[q].index;
    if (c == col || !branchx::free_binary(ctx, c)) continue;
    // Each binary is fixed where its signed term is smallest: column 5 with coefficient 1 is
    // pushed as -6 (fixed at 0), with -1 as 5 (fixed at 1). Class 15 swaps the two.
    const int value = entries[q].value * sg <= 0.0 ? c : -1 - c;
    // split is indexed by column, the marks by position in the row; positions past the end of the
    // marks go to B.
    const bool inA = split ? split[c] >= 1 : q < static_cast<int>(marks.size()) && marks[q] == 1;
    if (branchx::push_bin(ctx, inA ? A : B, value) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  }
  // 5. The row as an equality in one child.
  const int sense = lp.rowSense[row];
  if ((sense == 1 || sense == -1) && !(lp.rowFlags[row] & 0x20u) && ctx->work_model->pachConTypes[row] != 'E' &&
      side != 0)
    if (branchx::push_bin(ctx, side > 0 ? A : B, n + row) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}
