// Release of a branch-and-bound context: everything it owns is freed (whether the run
// ended normally or failed part-way) and the working model's column bounds go back to
// the initial ones that the row-activity record saved.  Every step is skipped when its
// object is absent and every pointer is cleared, so a second call does no harm.
#include <vector>

#include "mip/bnb.h"
#include "mip/sep/pool_lists.h"
#include "runtime/mem.h"

void bnb_context_free(BnbContext *ctx) {
  if (!ctx) return;
  if (ctx->tree_count > 0 && ctx->tree_heaps) {
    for (int t = 0; t < ctx->tree_count; ++t) node_heap_free(&ctx->tree_heaps[t]);
  } else {
    node_heap_free(&ctx->open_heap);
  }
  cgraph_free(&ctx->conflict_graph);
  cut_free_pool_lists(ctx);
  node_pool_free(&ctx->node_pool);
  node_basis_store_free(&ctx->basis_store);
  prop_ipdata_free(&ctx->ipdata);
  mem_free(&ctx->pend_ub_list);
  mem_free(&ctx->congruence_coef);
  ctx->congruence_modulus = nullptr;
  ctx->pend_lb_list = ctx->pend_lb_mark = ctx->pend_ub_mark = nullptr;
  ctx->pend_lb_count = ctx->pend_ub_count = 0;
  // The working model's column bounds back to those the set-up found.
  BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols;
  if (!lp.lower.empty() && ctx->col_lb && ctx->work_model && n > 0 &&
      static_cast<int>(lp.lower.size()) >= n) {
    std::vector<int> cols;
    try {
      cols.resize(static_cast<size_t>(n));
      for (int j = 0; j < n; ++j) cols[j] = j;
    } catch (const std::bad_alloc &) {
      cols.clear();
    }
    for (int j = 0; j < n && cols.empty(); ++j) {
      (void)node_modify_lower_bounds(ctx, 1, &j, &lp.lower[j]);
      (void)node_modify_upper_bounds(ctx, 1, &j, &lp.upper[j]);
    }
    if (!cols.empty()) {
      (void)node_modify_lower_bounds(ctx, n, cols.data(), lp.lower.data());
      (void)node_modify_upper_bounds(ctx, n, cols.data(), lp.upper.data());
    }
  }
  cut_free_node_lp_solution(&ctx->node_lp);
  // Rounding heuristic scratch.
  mem_free(&ctx->col_mark);
  mem_free(&ctx->row_mark);
  mem_free(&ctx->row_cone_col);
  ctx->mark_cols_cap = ctx->mark_rows_cap = 0;
  mem_free(&ctx->iwork);
  mem_free(&ctx->fwork);
  ctx->iwork_size = ctx->fwork_size = 0;
  mem_free(&ctx->down_score);
  ctx->up_score = ctx->row_score = nullptr;
  ctx->col_score = ctx->col_score2 = nullptr;
  prop_lpdata_free(&ctx->lpdata);
  if (ctx->restart_buffer_owned) mem_free(&ctx->restart_buffer);
  ctx->restart_buffer = nullptr;
  ctx->restart_buffer_owned = 0;
  mem_free(&ctx->col_lb);
  ctx->col_ub = ctx->row_rhs = ctx->row_slack_mark = ctx->row_max_abs = nullptr;
  pool_class_rows_free(ctx);
  mem_free(&ctx->gen_int_a);
  mem_free(&ctx->rc_pair_list);
  // Block reduced-cost data.
  mem_free(&ctx->block_best_obj);
  mem_free(&ctx->block_lp_obj);
  mem_free(&ctx->block_gap);
  mem_free(&ctx->block_redcost);
  ctx->blocks_with_incumbent = 0;
  ctx->gen_int_b = ctx->gen_int_c = nullptr;
  mem_free(&ctx->iwork2);
  ctx->iwork2_tail = ctx->row_work_a = ctx->row_work_b = nullptr;
  mem_free(&ctx->iwork3);
  ctx->iwork3_tail = nullptr;
  mem_free(&ctx->tree_heaps);
  mem_free(&ctx->tree_roots);
  mem_free(&ctx->col_tree);
  mem_free(&ctx->tree_fixed_val);
  mem_free(&ctx->hub_cols);
  ctx->hub_count = 0;
  mem_free(&ctx->dup_chain);
  mem_free(&ctx->fp_part_block);
  ctx->fp_part_count = 0;
  mem_free(&ctx->root_redcost);
  // Least levels of switched columns (reduced-cost fixing).
  mem_free(&ctx->switch_lower_bound);
  mem_free(&ctx->switch_lower_literal);
  mem_free(&ctx->small_list);
  prop_vub_list_free(&ctx->vub_rows);
  bnb_root_data_free(ctx);
  mem_free(&ctx->solStoreValues);
  mem_free(&ctx->solStoreObj);
  mem_free(&ctx->solStoreScratch);
  ctx->solStoreCap = ctx->solStoreCount = 0;
  mem_free(&ctx->prio_rank);
  mem_free(&ctx->prio_list);
  ctx->prio_count = 0;
  // Column groups and variable-bound stores of the cut code.
  mem_free(&ctx->int_group_size);
  mem_free(&ctx->cover_keep_value);
  mem_free(&ctx->probe_vlb_coef);
  mem_free(&ctx->probe_vlb_literal);
  mem_free(&ctx->vub_store_literal);
  mem_free(&ctx->vub_store_coef);
  ctx->cut_vub_partner = nullptr;  // a view of the store
  mem_free(&ctx->cut_impl_list);
  ctx->cut_n_impl = 0;
}
