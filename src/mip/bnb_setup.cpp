// The branch-and-bound set-up: a zeroed context and a working model become a context
// ready for the main driver.  It copies the MIP options, sizes the cut storage, builds
// the row-activity and integer-column records, allocates the shared work arrays,
// copies the root bounds, marks equality rows that behave as inequalities, takes
// explicit zero coefficients out of nonlinear models and links duplicate columns.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "env/options/lp_options.h"
#include "env/options/mip_options.h"
#include "mip/bnb.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "model/solution.h"
#include "model/sort_columns.h"
#include "runtime/dupvec.h"
#include "runtime/lmatrix_model.h"
#include "runtime/mem.h"

namespace {

// Plain copies of the options, apart from a few derived values near the end. The set-up calls this
// before it sizes the cut storage, because the row and nonzero capacities read add_cut_per and the
// extra-nonzero estimate reads zero_tol.
void copy_options(BnbContext *ctx, const MipOptions *o) {
  ctx->int_tol = o->dIntTol;
  ctx->rel_int_tol = o->dRelIntTol;
  ctx->rel_opt_tol = o->dRelOptTol;
  ctx->abs_opt_tol = o->dAbsOptTol;
  ctx->obj_threshold = o->dObjThreshold;
  ctx->min_abs_obj_step = o->dMinAbsObjStep;
  ctx->per_opt_tol = o->dPerOptTol;
  ctx->zero_tol = o->dZeroTol;
  ctx->feas_tol = o->dPivotTol;
  ctx->cut_tol = o->dCutTol;
  ctx->aopt_time_limit = o->dAoptTimeLimit;
  ctx->max_cut_pass_top = o->nMaxCutPassTop;
  ctx->max_cut_pass_tree = o->nMaxCutPassTree;
  ctx->max_nonimp_cut_pass = o->nMaxNonImpCutPass;
  ctx->makecut_inactive_count = o->nMakeCutInactiveCount;
  // Rule 0 in the options is replaced by rule 4, so the context does not hold 0 here after the
  // copy.
  ctx->node_sel_rule = o->nNodeSelRule == 0 ? 4 : o->nNodeSelRule;
  ctx->top_opt = o->nTopOpt;
  ctx->top_opt_aux = o->nNodeSolverMode;
  ctx->concurrent_topopt_mode = o->nConcurrentTopOptMode;
  ctx->re_opt = o->nReOpt;
  ctx->re_opt_aux = o->nNodeSolverMode2;
  ctx->concurrent_reopt_mode = o->nConcurrentReOptMode;
  ctx->cut_level_top = o->nCutLevelTop;
  ctx->cut_level_tree = o->nCutLevelTree;
  ctx->cut_depth = o->nCutDepth;
  ctx->cut_freq = o->nCutFreq;
  ctx->agg_cut_lim_top = o->nAggCutLimTop;
  ctx->agg_cut_lim_tree = o->nAggCutLimTree;
  ctx->branch_dir = o->nBranchDir;
  ctx->bigm_for_inttol = o->dBigMForIntTol;
  ctx->add_cut_per_tree = o->dAddCutPerTree;
  ctx->add_cut_per = o->dAddCutPer;
  ctx->branch_score_mix = o->dBranchFraction;
  ctx->redcost_fix_cutoff = o->dRedCostFixCutoff;
  ctx->redcost_fix_cutoff_tree = o->dRedCostFixCutoffTree;
  ctx->add_cut_obj_tol = o->dAddCutObjTol;
  ctx->cutoff_value = o->dCutoffObj;
  ctx->use_cutoff = o->nUseCutoffObj;
  ctx->heu_level = o->nHeuLevel;
  ctx->heu_mode = o->nHeuMode;
  ctx->enum_heu_mode = o->nEnumHeuMode;
  ctx->fp_mode = o->nFpMode;
  ctx->fp_heu_mode = o->nFpHeuMode;
  ctx->fp_weight = o->dFpWeight;
  ctx->fp_opt_method = o->nFpOptMethod;
  ctx->fp_time_limit = o->dFpTimeLimit;
  ctx->fp_iter_limit = o->nFpIterLimit;
  ctx->max_sol_storage = o->nMaxNumMipSolStorage;
  ctx->strong_branch_level = o->nStrongBranchLevel;
  ctx->strong_branch_donum = o->nStrongBranchDoNum;
  ctx->tree_reorder_level = o->nTreeReorderLevel;
  ctx->branch_rule = o->nBranchRule;
  ctx->local_branch_num = o->nLocalBranchNum;
  ctx->solver_type = o->nSolverType;
  ctx->keep_in_mem = o->nKeepInMem;
  ctx->node_pool_cap = o->nNodePoolCapacity;
  ctx->lsol_time_limit = o->dLastSolTimeLimit;
  ctx->branch_prio = o->nBranchPrio;
  ctx->branch_limit = o->nBranchLimit;
  ctx->iter_limit = o->dIterLimit;
  ctx->iter_limit_nlp = o->dIterLimitNlp;
  ctx->iter_limit_sim = o->dIterLimitSim;
  ctx->iter_limit_ipm = o->dIterLimitIpm;
  ctx->cut_time_limit = o->dCutTimeLimit;
  ctx->switchfac_sim_ipm_iter = o->dSwitchFacSimIpmIter;
  ctx->switchfac_sim_ipm_time = o->dSwitchFacSimIpmTime;
  ctx->anodes_switch_df = o->nAnodesSwitchDf;
  ctx->prelevel_tree = static_cast<unsigned>(o->nPreLevelTree);
  ctx->pseudocost_rule = o->nPseudocostRule;
  ctx->use_int_zero_tol = o->nUseIntZeroTol;
  ctx->gap_time_limit = -1.0;
  ctx->half = 0.5;
  ctx->score_factor = 20.0;
  ctx->time_limit = ctx->time_limit_orig = o->dTimeLimit;
  // A limit of exactly -1.0 stands for no limit; another value, 0.0 included, switches the limit
  // on.
  ctx->has_time_limit = o->dTimeLimit != -1.0 ? 1 : 0;
  const double W = o->dPseudocostWeight;
  if (o->nPseudocostRule == 1) {
    ctx->pc_weight_1 = 0.0;
    ctx->pc_weight_2 = 6.25;
  } else if (o->nPseudocostRule == 2) {
    ctx->pc_weight_1 = 6.25;
    ctx->pc_weight_2 = 0.0;
  } else {
    // The larger of the two weights is 6.25 for a non-negative W, and W is their ratio. W = 4
    // gives f = 1.5625 and the weights 1.5625 and 6.25; W = 0.5 leaves f at 6.25 and gives 6.25
    // and 3.125. The max with 1.0 also keeps the division away from zero.
    const double f = 6.25 / std::max(W, 1.0);
    ctx->pc_weight_1 = f;
    ctx->pc_weight_2 = W * f;
  }
}

// A length of zero or less counts as success and leaves the pointer as it was, which is null in a
// freshly reset context. Callers can therefore pass computed lengths without a test of their own,
// but must not take a 0 result as proof that an array exists.
template <typename T> int alloc_zeroed(T **p, long long n);
template <> int alloc_zeroed(double **p, long long n) {
  return n <= 0 ? 0 : mem_calloc_doubles(p, static_cast<mem_count_t>(n), MEM_HERE);
}
template <> int alloc_zeroed(int **p, long long n) {
  return n <= 0 ? 0 : mem_calloc_ints(p, static_cast<mem_count_t>(n), MEM_HERE);
}

// A nonlinear objective alone is enough to make the model nonlinear, even when all its rows are
// linear.
bool model_has_nonlinear_parts(KXmodel m) {
  return m->nQCnnz > 0 || m->nConennz > 0 || m->nNLPnnz > 0 || m->nNLPobj > 0;
}

// Work arrays, score block, pending-bound block and root bounds of a model with integer
// columns.  0 or 2001.
int alloc_integer_arrays(BnbContext *ctx, int n, int m) {
  const long long ni = ctx->ipdata.nIntCols, c3 = ctx->ipdata.nRemovedInts;
  // R is the row capacity of the record, but at least the present row count, so scratch sized by
  // it also has room beyond the model's current rows.
  const long long R = std::max(ctx->lpdata.rowCapacity, m);
  const long long N = n, M = m;
  ctx->fwork_size = static_cast<int>(N + 2 * ni + c3 + 3 * std::max(N, R) + std::max(N, M));
  if (alloc_zeroed(&ctx->fwork, ctx->fwork_size) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  // One block of doubles carries five arrays, two of floats at the front and one at the back. With
  // n = 4 and m = 3 it has 14 doubles: the first 4 hold the 8 floats of down_score and up_score,
  // col_score starts at double 4, col_score2 at 8 and the row floats at 12. The rounding in (M +
  // 1) / 2 gives an odd row count its last float.
  const long long scoreDoubles = ctx->is_nonlinear ? 3 * N : 3 * N + (M + 1) / 2;
  double *score = nullptr;
  if (alloc_zeroed(&score, scoreDoubles) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  // down_score is the start of the block and so the pointer that the release frees; the other four
  // are views that must never be freed by themselves.
  ctx->down_score = reinterpret_cast<float *>(score);
  ctx->up_score = ctx->down_score + n;
  ctx->col_score = score + n;
  ctx->col_score2 = score + 2 * n;
  ctx->row_score = ctx->is_nonlinear ? nullptr : reinterpret_cast<float *>(score + 3 * n);
  ctx->iwork_size = static_cast<int>(std::max(N, R) + std::max(ni, M) + 2 * (ni + N + R + c3) + 8);
  if (alloc_zeroed(&ctx->iwork, ctx->iwork_size) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  // Four consecutive parts: n entries, then m for iwork2_tail, then one per integer column for
  // row_work_a, and the remaining n + 1 for row_work_b. A change of one length has to move the
  // offsets below with it.
  if (alloc_zeroed(&ctx->iwork2, ni + 2 * N + M + 1) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  ctx->iwork2_tail = ctx->iwork2 + n;
  ctx->row_work_a = ctx->iwork2 + n + m;
  ctx->row_work_b = ctx->row_work_a + ni;
  // Four equal parts of one entry per integer column. pend_ub_list comes first and owns the block,
  // although the lower-bound list is the one usually named first.
  if (alloc_zeroed(&ctx->pend_ub_list, 4 * ni) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  ctx->pend_lb_list = ctx->pend_ub_list + ni;
  ctx->pend_lb_mark = ctx->pend_lb_list + ni;
  ctx->pend_ub_mark = ctx->pend_lb_mark + ni;
  // Root bounds and three row arrays share one block owned by col_lb. The release also takes a
  // non-null col_lb as the sign that column bounds may have to be restored, so it must stay null
  // for a model without integer columns.
  if (alloc_zeroed(&ctx->col_lb, 2 * N + 3 * M + 1) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  ctx->col_ub = ctx->col_lb + n;
  ctx->row_rhs = ctx->col_ub + n;
  ctx->row_slack_mark = ctx->row_rhs + m;
  ctx->row_max_abs = ctx->row_slack_mark + m;
  return 0;
}

// Root bounds and right-hand sides from the working model; integer bounds that the
// integer record rounded go into the root bounds and the working model.
int read_root_bounds(BnbContext *ctx, int rounded) {
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  // The right-hand sides and bounds are written straight into the views of the col_lb block, so
  // alloc_integer_arrays must have succeeded first.
  if (KXgetLPData(w, nullptr, nullptr, nullptr, ctx->row_rhs, nullptr, nullptr, nullptr, nullptr,
                  nullptr, ctx->col_lb, ctx->col_ub) != 0)
    return KXERR_INTERNAL_ERROR;
  if (rounded) {
    const BbIpData &ip = ctx->ipdata;
    for (int k = 0; k < ip.nIntCols; ++k) {
      const int j = ip.intCols[k];
      const int lo = ip.intLower[k], up = ip.intUpper[k];
      // The extreme integer values mean that there is no usable bound, and the model's own value
      // then stays. Otherwise a difference above zero_tol updates both copies: with intLower 1 and
      // a root bound of 0.3 the gap is 0.7, and both the root bound and the working model get 1.
      // The two must agree, since the search starts from both.
      if (lo > -2147483647 && std::fabs(lo - ctx->col_lb[j]) > ctx->zero_tol) {
        ctx->col_lb[j] = lo;
        const double v = lo;
        (void)KXmodifyLowerBounds(w, 1, &j, &v);
      }
      if (up < 2147483646 && std::fabs(up - ctx->col_ub[j]) > ctx->zero_tol) {
        ctx->col_ub[j] = up;
        const double v = up;
        (void)KXmodifyUpperBounds(w, 1, &j, &v);
      }
    }
  }
  for (int i = 0; i < m; ++i) {
    double mx = 0.0;
    if (i < static_cast<int>(ctx->lpdata.rowMatrix.size()))
      for (const BbEntry &e : ctx->lpdata.rowMatrix[i]) mx = std::max(mx, std::fabs(e.value));
    // A row without a stored vector or without entries gets 0.0, so code that divides by this
    // value must guard against zero.
    ctx->row_max_abs[i] = mx;
    // An equality starts with slack 0.0; the other senses start at 1e30, meaning that nothing has
    // been recorded yet.
    ctx->row_slack_mark[i] = ctx->lpdata.rowSense[i] == BB_SENSE_E ? 0.0 : 1e30;
  }
  (void)n;
  return 0;
}

// Explicit zero coefficients of a nonlinear model: linear entries of value 0.0 in rows
// where the column has no nonlinear term.  They leave the working model for the run and
// the restore puts them back.  0 or 2001.
int take_explicit_zeros(BnbContext *ctx) {
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  // The buffers hold one column each, hence at most m entries; the extra element keeps data()
  // usable when there are no rows.
  std::vector<int> rows(static_cast<size_t>(m) + 1), nl(static_cast<size_t>(m) + 1);
  std::vector<double> vals(static_cast<size_t>(m) + 1);
  std::vector<std::pair<int, int>> pairs;
  for (int j = 0; j < n; ++j) {
    int cnt = 0, nn = 0;
    if (KXgetLPVariableDataj(w, j, nullptr, nullptr, nullptr, nullptr, &cnt, rows.data(),
                             vals.data()) != 0)
      continue;
    if (KXgetNLPVariableDataj(w, j, &nn, nullptr, nullptr) != 0 || nn > m ||
        (nn > 0 && KXgetNLPVariableDataj(w, j, &nn, nl.data(), nullptr) != 0))
      nn = 0;
    // binary_search needs ascending rows, and the order in which the nonlinear rows arrive is not
    // relied on.
    std::sort(nl.begin(), nl.begin() + nn);
    for (int k = 0; k < cnt; ++k)
      if (vals[k] == 0.0 && !std::binary_search(nl.begin(), nl.begin() + nn, rows[k]))
        pairs.emplace_back(j, rows[k]);
  }
  if (pairs.empty()) return 0;
  BbLpData &lp = ctx->lpdata;
  // The pairs are stored flat as column, row: zeros of column 2 in rows 5 and 7 become 2, 5, 2, 7,
  // with a count of 2. This list is what the restore works from, so it has to be written before
  // the entries are deleted.
  lp.zeroNlPairs.assign(2 * pairs.size() + 1, 0);
  lp.zeroNlPairCount = static_cast<int>(pairs.size());
  size_t p = 0;
  // The pairs were collected column by column, so equal columns are adjacent and one pass gathers
  // all rows of a column for a single delete call.
  while (p < pairs.size()) {
    const int j = pairs[p].first;
    std::vector<int> del;
    for (; p < pairs.size() && pairs[p].first == j; ++p) {
      lp.zeroNlPairs[2 * p] = j;
      lp.zeroNlPairs[2 * p + 1] = pairs[p].second;
      del.push_back(pairs[p].second);
      // The record keeps the entry with value 0.0 instead of dropping it, so its column lengths do
      // not change. The size test covers a column matrix that the set-up emptied because a
      // caller's model exists.
      if (j < static_cast<int>(lp.colMatrix.size()))
        for (BbEntry &e : lp.colMatrix[j])
          if (e.index == pairs[p].second) e.value = 0.0;
    }
    (void)KXdeleteAj(w, j, static_cast<int>(del.size()), del.data());
  }
  return 0;
}

// Links of duplicate columns (the same rows, proportional coefficients), without cone
// columns.  0 or 2001.
int link_duplicate_columns(BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  // The full copy is preferred when the set-up made one. If the matrix chosen here has been
  // emptied, the size test below ends the function without links, which is not an error.
  const BbMatrix &cols = lp.fullColMatrix.empty() ? lp.colMatrix : lp.fullColMatrix;
  const int n = lp.nCols, m = lp.nRows;
  if (n < 2 || static_cast<int>(cols.size()) < n) return 0;
  std::vector<int> begin(static_cast<size_t>(n) + 1, 0), index;
  std::vector<double> value;
  for (int j = 0; j < n; ++j) {
    // Column j occupies positions begin[j] to begin[j + 1] - 1 of index and value; the entry
    // begin[n] closes the last column.
    begin[j] = static_cast<int>(index.size());
    for (const BbEntry &e : cols[j]) {
      index.push_back(e.index);
      value.push_back(e.value);
    }
  }
  begin[n] = static_cast<int>(index.size());
  if (index.empty()) return 0;
  std::vector<int> work(2 * static_cast<size_t>(m) + 5 * static_cast<size_t>(n) + 1), link(n);
  const DupVectorView view{n, begin.data(), nullptr, index.data(), value.data()};
  if (dup_find_duplicates(&view, m, work.data(), link.data(), nullptr, 1, ctx->zero_tol) <= 1)
    return 0;
  if (alloc_zeroed(&ctx->dup_chain, 2 * static_cast<long long>(n)) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  bool linked = false;
  for (int i = 0; i < n; ++i) {
    // Chains are walked from their heads only. A head carries a negative link; a value of zero or
    // more marks a later member, and -i - 1 a column linked to itself, which has no duplicate.
    // Empty columns are left out as well.
    if (link[i] >= 0 || link[i] == -i - 1 || begin[i + 1] == begin[i]) continue;
    int prev = -1;
    for (int j = i; j >= 0;) {
      // A nonlinear column gets no link, but the walk goes on through it, so the linear columns
      // before and after it are linked directly to each other.
      if (!(lp.colFlags[j] & BB_COL_NONLINEAR)) {
        if (prev >= 0) {
          const int a = prev + 1, b = j + 1;
          // Column j has slot 2j for its predecessor and 2j + 1 for its successor, both counted
          // from 1 so that 0 can mean none. Linking columns 1 and 4 sets dup_chain[3] = 5 and
          // dup_chain[8] = 2.
          ctx->dup_chain[2 * a - 1] = b;
          ctx->dup_chain[2 * b - 2] = a;
          linked = true;
        }
        prev = j;
      }
      const int l = link[j];
      // The head encodes its successor as -l - 1 and later members as l - 1, with 0 ending the
      // chain. For example link[1] = -5 leads to column 4, link[4] = 7 leads to column 6, and
      // link[6] = 0 stops there.
      j = j == i ? -l - 1 : (l == 0 ? -1 : l - 1);
    }
  }
  // Without a single link the array is dropped, so a dup_chain that is present holds at least one
  // pair.
  if (!linked) mem_free(&ctx->dup_chain);
  return 0;
}

}  // namespace

// Works on a temporary record of its own, so the context's record is neither needed nor changed.
// Any failure, or an infeasible outcome of the propagation that is reported as nonzero, gives 0:
// the result only enlarges the cut storage and is no reason to stop the set-up.
int mip_estimate_extra_nonzeros(BnbContext *ctx, KXmodel model) {
  BbLpData lp;
  if (prop_lpdata_build(model, 1, 1, &lp, 0, 0, 0, ctx->zero_tol, 0, 0) != 0) return 0;
  long long sum = 0;
  try {
    std::vector<int> live(static_cast<size_t>(lp.nCols), 1);
    if (prop_activity_compute(&lp, lp.rhs.data(), live) == 0 && prop_propagate_all(&lp) == 0) {
      for (int i = 0; i < lp.nRows; ++i) {
        const int c = lp.rowClass[i];
        const bool counted = c == 6 || c == 7 || c == 19 || c == 20 || c == 27 ||
                             (c == 2 && (lp.rowFlags2[i] & 8u));
        // A counted row of 5 entries adds 3. A row with a single entry adds -1, which is why the
        // total is clamped at 0 before the return.
        if (counted) sum += static_cast<long long>(lp.rowMatrix[i].size()) - 2;
      }
    }
  } catch (const std::bad_alloc &) {
    sum = 0;
  }
  return sum < 0 ? 0 : static_cast<int>(std::min(sum, 2147483647LL));
}

// Looks for an equality with a cost-free continuous column that occurs in no other row and has
// exactly one finite bound. Such a column acts as a slack, and the rest of the row is really an
// inequality. The integer record must exist already, since colToInt tells which columns are
// continuous.
void mip_mark_implied_inequalities(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  const KXmodel w = ctx->work_model;
  std::vector<int> colLen(static_cast<size_t>(lp.nCols), 0);
  for (const auto &r : lp.rowMatrix)
    for (const BbEntry &e : r) ++colLen[e.index];
  for (int i = 0; i < lp.nRows; ++i) {
    if (lp.rowSense[i] != BB_SENSE_E || (lp.rowFlags[i] & BB_ROW_NONLINEAR) ||
        (lp.rowFlags2[i] & BB_ROW_NONLINEAR))
      continue;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index;
      const unsigned f = lp.colFlags[j];
      // Set before the slack test, so a row that gets one of the direction flags below has this
      // flag too.
      if ((colLen[j] == 1 || (f & 2u)) && !(f & BB_COL_NONLINEAR)) lp.rowFlags[i] |= 0x40000u;
      if (colLen[j] != 1 || ctx->ipdata.colToInt[j] >= 0 || e.value == 0.0 || w->padC[j] != 0.0 ||
          (f & BB_COL_NONLINEAR))
        continue;
      const double l = w->padL[j], u = w->padU[j];
      bool belowOnly = u >= 1e30 && l > -1e30, aboveOnly = u < 1e30 && l <= -1e30;
      if (!belowOnly && !aboveOnly) continue;
      // In x + y + s = 10 with s >= 0 the rest of the row is at most 10, which gives 0x100. With
      // -s instead it is at least 10, which gives 0x80. A column bounded only from above swaps the
      // two cases.
      if ((aboveOnly && e.value < 0.0) || (belowOnly && e.value > 0.0)) lp.rowFlags[i] |= 0x100u;
      else lp.rowFlags[i] |= 0x80u;
      // The column is marked as the slack of its row, and the search stops at the first one found,
      // so at most one column per row is marked here.
      lp.colFlags[j] |= 128u;
      break;
    }
  }
}

// A failure returns at once without undoing anything. What has been built so far stays in the
// context, and bnb_context_free copes with such a partly filled one.
int mip_bnb_setup(BnbContext *ctx, KXmodel work, KXmodel full, const MipOptions *,
                  const MipOptions *options, TimeStamp start, int printLevel, int isSubmip,
                  TimeStamp parentStamp, ConflictGraph *graph, char *logBuffer) {
  // On this return the context is untouched and the graph has not been taken over.
  if (!ctx || !work || !options) return KXERR_ILLEGAL_NULL_POINTER;
  *ctx = BnbContext();
  // The context owns the graph from here on, also when the set-up fails below.
  ctx->conflict_graph = graph;
  if (!work->nSortedCols) {
    const int r = mdl_sort_column_entries(work);
    if (r) return r;
  }
  ctx->cut_effort = 100;
  ctx->log_buffer = logBuffer;
  ctx->seven = 7;
  ctx->print_level = printLevel;
  ctx->is_submip = isSubmip;
  ctx->parent_stamp = parentStamp;
  ctx->root_node = ctx->last_lp_status = ctx->cur_node = ctx->last_node = -1;
  ctx->trace_index = ctx->tree_mark = ctx->tree_state_a = ctx->tree_state_b = -1;
  ctx->basis_store.mode = -1;
  ctx->pool_enlarge_mode = 0;
  ctx->firstMethod = -1;
  ctx->incumbentTimeSet = -1;
  ctx->cur_tree = -1;
  copy_options(ctx, options);
  ctx->lp_opt_tol = work->pLpOptions->dOptTol;
  ctx->start_stamp = start;
  // Callbacks belong to the caller's model when there is one; the working model is used only in
  // its absence.
  KXmodel cbModel = full ? full : work;
  ctx->mip_callback = reinterpret_cast<BnbMipCallback>(cbModel->pfMIPCallback);
  ctx->mip_callback_data = cbModel->pvMIPCbData;
  ctx->mip_callback_model = cbModel;
  ctx->work_model = work;
  ctx->caller_model = full;
  if (!work->pMipSolution) {
    const int r = mdl_init_mip_solution(work);
    if (r) return r;
  }
  int n = 0, m = 0, z = 0;
  int r = KXgetDimensions(work, &n, &m, nullptr, &z, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr);
  if (r) return r;
  // With m = 100 and add_cut_per = 0.5 this gives 105, doubled to 210 because m is small. With m =
  // 1000 and n = 60000 it gives 1005, raised to 1507 because the model is very wide.
  int cr = static_cast<int>(std::trunc(2.0 * m * ctx->add_cut_per)) + 5;
  cr = std::max(cr, 10);
  if (m < 200) cr *= 2;
  else if (n > 50LL * m) cr = cr * 3 / 2;
  ctx->cut_row_cap = cr;
  if (!isSubmip) {
    const int e = mip_estimate_extra_nonzeros(ctx, work);
    // Small estimates are ignored: at a capacity of 210 an estimate of 21 changes nothing, while
    // 22 raises the capacity to 232.
    if (e > cr / 10) {
      ctx->cut_row_cap = cr + e;
      ctx->extra_nnz = e;
    }
  }
  ctx->cut_nnz_cap = std::max(1000, static_cast<int>(std::trunc(z * ctx->add_cut_per)) + m + n);
  r = prop_lpdata_build(work, 1, 1, &ctx->lpdata, 0, 0, 0, 0.0, 0, 1);
  if (r) return r;
  // With a caller's model the working model's own columns serve.
  if (full) BbMatrix().swap(ctx->lpdata.colMatrix);
  const bool nonlinear = model_has_nonlinear_parts(work);
  r = cut_alloc_node_lp_solution(&ctx->node_lp, n, m, nonlinear ? 0 : 1);
  if (r) return r;
  ctx->lpdata.coefTol = ctx->zero_tol;
  // is_nonlinear has to be set before alloc_integer_arrays, which chooses the layout of the score
  // block by it. The looser tolerance replaces the value copied from the options.
  if (nonlinear) {
    ctx->rel_int_tol *= 10.0;
    ctx->is_nonlinear = 1;
  }
  int rounded = 0;
  r = prop_ipdata_build(work, &ctx->lpdata, 1, ctx->cut_row_cap, 0, ctx->zero_tol, ctx->int_tol,
                        &ctx->ipdata, 1, &rounded);
  if (r) return r;
  const int nInt = ctx->ipdata.nIntCols, nBin = ctx->ipdata.nBinFirst;
  {
    int k = 0;
    for (int t = 0; t < nInt; ++t) {
      const int j = ctx->ipdata.intCols[t];
      if (work->panAcols[j] < 3) ++k;
    }
    // Holds when integer columns with fewer than three entries make up over nine tenths of all
    // columns and the model has more than twice as many columns as rows. With m = 40 the limit L
    // is 200: a smaller row capacity is doubled together with the nonzero capacity, a larger one
    // only sets the mode.
    if (nInt < 2 * k && 10LL * k > 9LL * n && !isSubmip && n > 2LL * m) {
      const int L = std::min(5 * m, 500);
      if (ctx->cut_row_cap < L) {
        ctx->pool_enlarge_mode = 2;
        ctx->cut_row_cap *= 2;
        ctx->cut_nnz_cap *= 2;
      } else {
        ctx->pool_enlarge_mode = 1;
      }
    }
  }
  // A view into the other record, valid while colFlags is not resized. The release frees the
  // integer record first.
  ctx->ipdata.intColFlags = ctx->lpdata.colFlags.data();
  ctx->ipdata.bigCoefScale = nullptr;  // measured with the big-coefficient marks
  // Without integer columns the work arrays stay null, and the later tests of iwork and fwork rely
  // on that to skip their steps.
  if (nInt == 0) {
    if (printLevel > 0 && !isSubmip && work->pfLogRelay) {
      const bool quadCone = work->nQCnnz > 0 || work->nConennz > 0;
      const char *line = !nonlinear   ? "\n\nThe problem is an LP.\n\n"
                         : !quadCone ? "\n\nThe problem is an NLP (with out any integers).\n\n"
                                     : "\n\nThe problem is an QP/QC/CONE (with out any integers).\n\n";
      work->pfLogRelay(work, line, work->pvLogData);
    }
  } else {
    r = alloc_integer_arrays(ctx, n, m);
    if (r == 0) r = read_root_bounds(ctx, rounded);
    if (r) return r;
  }
  if (nInt - nBin > 0) {
    if (alloc_zeroed(&ctx->gen_int_a, 3LL * (nInt - nBin)) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    ctx->gen_int_b = ctx->gen_int_a + (nInt - nBin);
    ctx->gen_int_c = ctx->gen_int_b + (nInt - nBin);
  }
  if (nBin > 0) {
    if (alloc_zeroed(&ctx->iwork3, static_cast<long long>(n) + m + 1) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
    ctx->iwork3_tail = ctx->iwork3 + n;
  }
  // The worst value in the direction of optimisation, so that the first solution found improves on
  // it.
  ctx->incumbent_obj = ctx->lpdata.objSense == KX_MAX ? -1e30 : 1e30;
  ctx->incumbent_val = ctx->incumbent_val2 = ctx->incumbent_obj * ctx->lpdata.objSign;
  ctx->best_bound = -1e30;
  ctx->bound_cap = ctx->tree_aux_bound = 1e30;
  ctx->cut_class_mark = -1;
  ctx->rowmat_rows = static_cast<int>(ctx->lpdata.rowMatrix.size());
  if (nInt > 0) {
    mip_mark_implied_inequalities(ctx);
    ctx->int_count_at_setup = nInt;
    if (alloc_zeroed(&ctx->root_redcost, n) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    try {
      ctx->lpdata.rowMaxCoef.assign(static_cast<size_t>(m), 0.0);
    } catch (const std::bad_alloc &) {
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  // A full copy of the linear matrix puts the coefficients back after the search.
  if (!full && !nonlinear && n > 0) {
    int dropped = 0;
    // The matrix is a temporary that the context does not own, so both the normal path and the
    // failing one must free it.
    LMatrix *mat = util_lmat_from_model(work, 0, 0.0, 0, 0, 0, &dropped);
    if (!mat) return KXERR_NOT_ENOUGH_MEMORY;
    try {
      ctx->lpdata.fullColMatrix.assign(static_cast<size_t>(n), {});
      for (int j = 0; j < n; ++j)
        for (int q = mat->begin[j]; q < mat->begin[j + 1]; ++q)
          ctx->lpdata.fullColMatrix[j].push_back({mat->index[q], mat->value[q]});
    } catch (const std::bad_alloc &) {
      util_lmat_free(&mat);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    util_lmat_free(&mat);
  }
  // Explicit zeros go first, so that the duplicate test sees the coefficients as the search will.
  // The vectors in both helpers may throw, and the exception is turned into an error code here.
  try {
    if (nonlinear && ctx->iwork) {
      r = take_explicit_zeros(ctx);
      if (r) return r;
    }
    if (ctx->fwork) {
      r = link_duplicate_columns(ctx);
      if (r) return r;
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

// Asks the model at each call when one is known, instead of relying on the pointer and data copied
// at set-up; those copies serve only a context without a callback model.
BnbMipCallback bnb_mip_callback_now(const BnbContext *ctx, void **data) {
  if (!ctx->mip_callback_model) {
    *data = ctx->mip_callback_data;
    return ctx->mip_callback;
  }
  return reinterpret_cast<BnbMipCallback>(mdl_incumbent_hook(ctx->mip_callback_model, data));
}
