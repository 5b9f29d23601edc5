// The root set-up of branch and bound: after the root relaxation, the context learns
// the model's structure (lock counts, row and column classes and their statistics,
// variable-bound records, big-coefficient binaries, the GUB membership, integral
// slacks, tight rows turned into equalities, the objective step, priorities) and the
// structure detectors, the knapsack-row bound and the zero-fixing heuristic run.
#include "mip/root_setup.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bnb.h"
#include "mip/cuts/implied_int.h"
#include "mip/cuts/row_lists.h"
#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/root_marks.h"
#include "mip/prop/row_class.h"
#include "model/model.h"
#include "model/solution.h"
#include "mip/tree/node.h"
#include "runtime/mem.h"

namespace {

// Step 3: per column, the rows that stop a decrease and those that stop an increase.
void lock_counts(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols;
  lp.downLockCount.assign(static_cast<size_t>(n), 0);
  lp.upLockCount.assign(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j)
    prop_for_column(&lp, j, [&](int i, double a) {
      const int sense = lp.rowSense[i];
      const unsigned f = lp.rowFlags[i];
      const bool counted = sense == BB_SENSE_L || sense == BB_SENSE_G ||
                           (f & (ROWF_EQ_AS_LE | ROWF_EQ_AS_GE));
      if (!counted) return;
      const double s = (sense < 0 || (f & ROWF_EQ_AS_LE)) ? -1.0 : 1.0;
      if (s * a <= 0.0) ++lp.downLockCount[j];
      else ++lp.upLockCount[j];
    });
}

// Step 9: every row into the counter of its class.
void class_statistics(BnbContext *ctx) {
  KXmodel w = ctx->work_model;
  if (!w->pMipSolution || ctx->is_submip) return;
  MipSolution *s = w->pMipSolution;
  int *c = s->anConClassCount;  // GUB, GLB, PLANTLOC, DISAGG, SB, IKNAP, KNAP, NLP, CONT
  for (int k = 0; k < 9; ++k) c[k] = 0;
  int *x = ctx->root.classExtra;  // GKNAP, GINVAR, MIXED
  x[0] = x[1] = x[2] = 0;
  int single = 0;
  for (int i = 0; i < ctx->lpdata.nRows; ++i) {
    switch (ctx->lpdata.rowClass[i]) {
      case 3: case 15: ++c[0]; break;
      case 4: case 22: ++c[1]; break;
      case 6: case 26: ++c[2]; break;
      case 7: case 19: case 27: ++c[3]; break;
      case 12: ++c[4]; break;
      case 1: ++c[5]; single = single == 0 ? i + 1 : -1; break;
      case 2: case 23: ++c[6]; break;
      case 25: ++x[0]; break;
      case 28: ++x[1]; single = single == 0 ? i + 1 : -1; break;
      case 8: case 9: case 17: case 20: case 21: case 33: ++x[2]; break;
      case 16: case 24: ++c[8]; break;
      case 18: ++c[7]; break;
      default: break;
    }
  }
  ctx->root.singleKnapRow = single;
  if (ctx->caller_model && ctx->caller_model->pMipSolution)
    for (int k = 0; k < 9; ++k) ctx->caller_model->pMipSolution->anConClassCount[k] = c[k];
}

// Step 11: column-class counters and the objective range over integer columns.
void column_statistics(BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  BnbRootData &R = ctx->root;
  R.maxIntObj = R.minIntObj = 0.0;
  bool first = true;
  const double *c = ctx->work_model->padC;
  for (int j = 0; j < lp.nCols; ++j) {
    int slot = -1;
    switch (lp.colClass[j]) {
      case 3: case 4: slot = 0; break;
      case 5: slot = 1; break;
      case 6: case 23: case 24: slot = 2; break;
      case 7: slot = 3; break;
      case 9: case 10: case 11: slot = 4; break;
      case 12: case 13: slot = 5; break;
      case 14: case 15: slot = 6; break;
      case 17: case 18: slot = 7; break;
      case 19: case 20: slot = 8; break;
      case 21: case 22: slot = 9; break;
      default: break;
    }
    if (slot >= 0) ++R.colClassCount[slot];
    if (ctx->ipdata.colToInt[j] < 0 || !c) continue;
    const double a = std::fabs(c[j]);
    if (!(a > ctx->zero_tol)) continue;
    if (a >= R.maxIntObj) R.maxIntObj = a;
    if (first || a < R.minIntObj) R.minIntObj = a;
    first = false;
  }
}

// Step 18: GUB numbers, the GUB row list and the signed GUB membership of binaries.
int gub_table(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  BnbRootData &R = ctx->root;
  const int n = lp.nCols, m = lp.nRows;
  if (ctx->ipdata.nBinFirst == 0 || m == 0) return 0;
  if (mem_calloc_ints(&R.gubOfRow, m, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  int k = 0, plant = 0;
  for (int i = 0; i < m; ++i) {
    const int c = lp.rowClass[i];
    if (c == 3 || c == 15) R.gubOfRow[i] = ++k;
    if (c == 6 || c == 26) ++plant;
  }
  R.nGub = k;
  if (k > 0) {
    if (mem_calloc_ints(&R.gubRows, k, MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    for (int i = 0; i < m; ++i)
      if (R.gubOfRow[i] > 0) R.gubRows[R.gubOfRow[i] - 1] = i;
  }
  if (k == 0 && plant == 0) return 0;
  if (!ctx->col_set_row && mem_calloc_ints(&ctx->col_set_row, n, MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  R.gubCovered = 1;
  const BbIpData &ip = ctx->ipdata;
  for (int j = 0; j < n; ++j) {
    const int t = ip.colToInt[j];
    ctx->col_set_row[j] = 0;
    if (t < 0 || ip.intLower[t] != 0 || ip.intUpper[t] != 1) continue;
    int best = -1, bestLen = -1, seen = 0;
    double bestA = 0.0;
    prop_for_column(&lp, j, [&](int i, double a) {
      if (a == 0.0 || R.gubOfRow[i] == 0) return;
      ++seen;
      const int len = static_cast<int>(lp.rowMatrix[i].size());
      if (len > bestLen) {
        best = i;
        bestLen = len;
        bestA = a;
      }
    });
    if (seen >= 2) R.gubCovered = 0;
    if (best < 0) continue;
    const double sgn = lp.rowClass[best] == 15 ? -1.0 : 1.0;
    ctx->col_set_row[j] = bestA * sgn > 0.0 ? best + 1 : -(best + 1);
  }
  return 0;
}

// Step 19: integral slacks of integral rows.
void integer_slacks(BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols;
  for (int i = 0; i < lp.nRows; ++i) {
    ip.colToInt[n + i] = -1;
    if (!(lp.rowFlags[i] & ROWF_INTEGRAL)) continue;
    const int c = lp.rowClass[i];
    bool ok;
    switch (c) {
      case 1: case 2: case 3: case 4: case 5: case 6: case 15: case 22: case 23: case 25: case 28:
        ok = true;
        break;
      case 8: case 12:
        ok = true;
        for (const BbEntry &e : lp.rowMatrix[i])
          if (ip.colToInt[e.index] < 0 && ctx->col_lb[e.index] != ctx->col_ub[e.index]) ok = false;
        break;
      default: ok = false;
    }
    if (!ok) continue;
    // Row flag 1 speaks of the open columns only: a fixed column stays in the row and its
    // share moves the slack, so the test is made on the right-hand side net of it (a
    // fixed binary with coefficient 0.5 leaves a half-integral slack).
    double net = ctx->row_rhs[i];
    for (const BbEntry &e : lp.rowMatrix[i])
      if (ctx->col_lb[e.index] == ctx->col_ub[e.index]) net -= e.value * ctx->col_lb[e.index];
    const double b = std::fabs(net), r = std::round(b);
    if (std::fabs(b - r) < std::min((r + 1.0) * ctx->zero_tol, 1e-8)) ip.colToInt[n + i] = i;
  }
}

// Step 20: rows that some optimal solution meets with equality become 'E' in the
// working model (the restore turns every flagged row back).  0 or 2015.
int tight_rows_to_equalities(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  const int n = lp.nCols;
  for (int j = 0; j < n; ++j) ctx->fwork[j] = w->padC[j];
  int marked = 0;
  prop_column_locks(&lp, lp.rowClass.data(), lp.colClass.data(), &ip, ctx->zero_tol,
                    ip.nIntCols, 0, 0, ip.colToInt, ip.intCols, &marked, nullptr, ctx->fwork,
                    ctx->col_lb, ctx->col_ub, ctx->row_rhs, ctx->iwork);
  if (marked <= 0) return 0;
  for (int i = 0; i < lp.nRows; ++i) {
    if (!(lp.rowFlags[i] & ROWF_TIGHT)) continue;
    const char t = 'E';
    if (KXmodifyConstraintType(w, 1, &i, &t) != 0) return KXERR_INTERNAL_ERROR;
  }
  return 0;
}

// A lower bound of an implied-integer column raised to the next integer, allowing tol.
double round_lower(double lb, double tol) {
  const double f = lb >= 0.0 ? std::floor(lb) : std::floor(lb + tol);
  return lb <= f + tol ? f : f + 1.0;
}
// The upper bound takes the same tolerance on both sides of zero: a bound a rounding
// error below an integer (say -4e-16 after propagation) stays at that integer.
double round_upper(double ub, double tol) {
  return std::floor(ub + tol);
}

// Step 22: continuous columns that are integral at every integer point become implied
// integers (column flag 8) with integral bounds, in the node bounds and in the working
// model; inequality rows over integer and implied-integer columns with integral data
// get integral slacks.  0 or 2015.
int implied_integers(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols, m = lp.nRows;
  std::vector<int> mark(static_cast<size_t>(n) + m + 1), count(2 * static_cast<size_t>(m) + 1);
  std::vector<double> work(3 * static_cast<size_t>(m) + n + 2);
  if (cut_find_implied_integers(ctx, mark.data(), count.data(), work.data(), ctx->zero_tol) == 0)
    return 0;
  const double tol = std::min(std::max(ctx->int_tol, 1e-8), 0.01);
  for (int j = 0; j < n; ++j) {
    // A column of a cone or a nonlinear term takes the values its terms give it, which
    // the linear rows behind the mark do not see.
    if (ip.colToInt[j] >= 0 || mark[j] != 1 || (lp.colFlags[j] & BB_COL_NONLINEAR)) continue;
    lp.colFlags[j] |= COLF_COMPLEMENT;
    const double lb = ctx->col_lb[j], ub = ctx->col_ub[j];
    if (lb > -2147483646.0) {
      const double r = round_lower(lb, tol);
      if (r != lb) {
        prop_lb_changed(&lp, j, lb, r);
        ctx->col_lb[j] = r;
      }
      if (node_modify_lower_bounds(ctx, 1, &j, &ctx->col_lb[j]) != 0) return KXERR_INTERNAL_ERROR;
    }
    if (ub < 2147483645.0) {
      const double r = round_upper(ub, tol);
      if (r != ub) {
        prop_ub_changed(&lp, j, ub, r);
        ctx->col_ub[j] = r;
      }
      if (node_modify_upper_bounds(ctx, 1, &j, &ctx->col_ub[j]) != 0) return KXERR_INTERNAL_ERROR;
    }
  }
  const double itol = ctx->int_tol;
  auto near_int = [itol](double v) { return std::fabs(v - std::round(v)) <= itol; };
  for (int i = 0; i < m; ++i) {
    const int s = lp.rowSense[i];
    if ((s != BB_SENSE_L && s != BB_SENSE_G) || ip.colToInt[n + i] >= 0) continue;
    bool ok = near_int(std::fabs(ctx->row_rhs[i]));
    for (const BbEntry &e : lp.rowMatrix[i]) {
      if (!ok) break;
      const int j = e.index;
      if (ip.colToInt[j] < 0 && !(lp.colFlags[j] & COLF_COMPLEMENT)) ok = false;
      else if (std::fabs(e.value) != 1.0 && !near_int(e.value)) ok = false;
    }
    if (ok) ip.colToInt[n + i] = i;
  }
  return 0;
}

// Step 23: the objective takes integral values at integer points.
void objective_integrality(BnbContext *ctx) {
  if (ctx->integral_objective) return;
  const BbLpData &lp = ctx->lpdata;
  // Quadratic or nonlinear objective terms take any value at integer points.
  if (lp.nonlinearObjTerms != 0) return;
  const double *c = ctx->work_model->padC;
  int counted = 0;
  for (int j = 0; j < lp.nCols; ++j) {
    if (ctx->ipdata.colToInt[j] >= 0 || !(std::fabs(c[j]) > ctx->zero_tol)) continue;
    if (!(lp.colFlags[j] & COLF_COMPLEMENT)) return;
    ++counted;
  }
  ctx->root_flags.word = counted;
  ctx->root.impliedIntCost = counted;
  ctx->integral_objective = 1;
}

// Step 17: a linked model's MIP record receives the semicontinuous and big-M counts.
void copy_column_counts_to_linked_model(BnbContext *ctx) {
  KXmodel linked = ctx->work_model->pLinkedModel;
  if (!linked || !linked->pMipSolution) return;
  linked->pMipSolution->nSemicontVars = ctx->work_model->pMipSolution->nSemicontVars;
  linked->pMipSolution->nBigMVars = ctx->work_model->pMipSolution->nBigMVars;
}

// Step 31: the decomposition code may propose priorities from the model's components
// when the model is not split into components and no rule asks for the host's
// priorities alone.
void component_priorities(BnbContext *ctx) {
  const int n = ctx->lpdata.nCols;
  if (ctx->comp_count >= 2 || ctx->root.prioMode == 2 || ctx->branch_prio == 2) return;
  if (!ctx->iwork || !ctx->fwork || ctx->iwork_size < n || n <= 0) return;
  if (dec_priority_proposal(ctx, ctx->iwork, ctx->iwork + n, ctx->fwork, ctx->iwork_size - n,
                            ctx->fwork_size) == 0)
    return;
  if (!ctx->col_priority && mem_malloc_ints(&ctx->col_priority, n, MEM_HERE) != 0) return;
  for (int j = 0; j < n; ++j) ctx->col_priority[j] = ctx->iwork[j];
  ctx->root.prioMode = 1;
}

// Step 32: the node pool's view of the model (number of binaries, column classes and
// the column-to-integer index).
void hand_node_pool_view(BnbContext *ctx) {
  BnbNodePool &pool = ctx->node_pool;
  pool.binary_count = ctx->ipdata.nBinFirst;
  pool.col_class = ctx->lpdata.colClass.empty() ? nullptr : ctx->lpdata.colClass.data();
  pool.int_index = ctx->ipdata.colToInt;
}

}  // namespace

void bnb_root_data_free(BnbContext *ctx) {
  BnbRootData &R = ctx->root;
  mem_free(&R.gubRows);
  mem_free(&R.gubOfRow);
  mem_free(&R.savedIntLower);
  mem_free(&R.singleContCol);
  mem_free(&R.fixedChargeCode);
  mem_free(&R.fixedChargeThreshold);
  mem_free(&R.lockRows);
  mem_free(&R.binLink2);
  mem_free(&R.linkBound);
  mem_free(&R.linkPairs);
  mem_free(&R.impliedRows);
  mem_free(&ctx->col_priority);
  mem_free(&ctx->col_set_row);
  ctx->col_switch = nullptr;
  mem_free(&ctx->bin_link);
  R = BnbRootData();
}

int prop_classify_root_rows(BnbContext *ctx, int *priority) {
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  int sets = 0, cover = 0, infeasible = 0;
  std::vector<int> setRowOf(static_cast<size_t>(lp.nCols) + 1, 0);
  return prop_classify_all_rows(&lp, ctx->work_model, lp.rowClass.data(), &sets, &cover,
                                ctx->feas_tol, ctx->zero_tol, 0, ip.colToInt, ip.intLower,
                                ip.intUpper, priority, &infeasible, ctx->col_lb, ctx->col_ub,
                                ctx->row_rhs, 0, ctx->fwork, setRowOf.data()) != 0
             ? KXERR_INTERNAL_ERROR
             : 0;
}

int bnb_root_setup(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  const int n = lp.nCols, nInt = ip.nIntCols;
  const double sign = lp.objSense == KX_MAX ? -1.0 : 1.0;
  int result = 0;
  try {
    // The row coefficient maxima the propagation reads, for the rows as they stand.
    if (static_cast<int>(lp.rowMaxCoef.size()) >= lp.nRows && lp.nRows > 0)
      prop_row_max_coef(&lp, lp.rowMaxCoef.data(), nullptr);
    lock_counts(ctx);
    if (nInt > 0 && ctx->fwork && ctx->iwork && ctx->col_lb) {
      if (!prop_activity_recompute(&lp, w, ctx->fwork, 0, ctx->col_lb, ctx->col_ub, ip.colToInt,
                                   ip.intLower, ip.intUpper))
        return KXERR_INTERNAL_ERROR;
      std::vector<int> prio(static_cast<size_t>(n), 0);
      if (prop_classify_root_rows(ctx, prio.data()) != 0) return KXERR_INTERNAL_ERROR;
      bnb_find_single_cont_rows(ctx);
      class_statistics(ctx);
      if (prop_classify_columns(w, &lp, lp.colClass.data(), lp.rowClass.data(), ip.colToInt,
                                nullptr, ctx->col_lb, ctx->col_ub, nullptr, ctx->row_rhs,
                                ctx->iwork, 0, 0) != 0)
        return KXERR_INTERNAL_ERROR;
      bnb_mark_eq_singleton_rows(ctx);
      (void)mip_build_implication_priority(ctx);
      column_statistics(ctx);
      bool pure = true;
      for (int i = 0; i < lp.nRows && pure; ++i)
        pure = (lp.rowFlags[i] & ROWF_INTEGRAL) || lp.rowClass[i] == ROWCLASS_REDUNDANT;
      if (pure && nInt == n) {
        ctx->root_flags.loop = 1;
        if (ctx->max_nonimp_cut_pass > 0) ctx->max_nonimp_cut_pass += 2;
      }
      bnb_mark_cone_heads(ctx);
      (void)prop_mark_bound_rows(w, &lp, lp.colClass.data(), lp.rowClass.data(), nullptr,
                                 ctx->col_lb, ctx->col_ub, nullptr);
      bnb_mark_single_row_cols(ctx);
      const int nVub = prop_collect_vub_rows(w, &lp, &ip, ctx->col_lb, ctx->col_ub, nullptr,
                                             &ctx->vub_rows, ctx->iwork);
      if (!ctx->is_submip) {
        ctx->root.nSemicont = nVub;
        if (w->pMipSolution) w->pMipSolution->nSemicontVars = nVub;
      }
      {
        std::vector<int> lower(static_cast<size_t>(nInt) + 1);
        std::vector<unsigned> mark(static_cast<size_t>(lp.nRows) + 1);
        const double tol = std::min(std::max(ctx->int_tol, 1e-5), 1e-4);
        if (prop_int_bounds_from_eq_rows(&lp, &ip, ctx->row_rhs, &ctx->vub_rows, lower.data(),
                                         nullptr, mark.data(), nullptr, tol) &&
            mem_malloc_ints(&ctx->root.savedIntLower, nInt, MEM_HERE) == 0)
          for (int k = 0; k < nInt; ++k) ctx->root.savedIntLower[k] = lower[k];
      }
      const double ratio = std::max(1e4, ctx->bigm_for_inttol);
      const int big = prop_mark_big_coef_columns(&lp, &ip, ratio, ratio / 100.0, ctx->col_lb,
                                                 ctx->col_ub, ctx->row_rhs, ctx->iwork);
      if (!ctx->is_submip) {
        ctx->root.nBigM = std::max(big - 1, 0);
        if (w->pMipSolution) w->pMipSolution->nBigMVars = ctx->root.nBigM;
      }
      if (w->pMipSolution && !ctx->is_submip) {
        copy_column_counts_to_linked_model(ctx);
        bnb_print_row_stats(ctx);
      }
      int r = gub_table(ctx);
      if (r) return r;
      integer_slacks(ctx);
      r = tight_rows_to_equalities(ctx);
      if (r) return r;
      if (bnb_detect_network_sb(ctx) == 1) {
        ctx->stop_root_loop = 1;
        if (ctx->cut_level_top & 0x1000) {
          ctx->cut_level_top &= ~0x1000;
          int v = 0;
          if (KXgetModelIntParameter(w, KX_IPARAM_MIP_CUTLEVEL_TOP, &v) == 0 && (v & 0x1000))
            (void)KXsetModelIntParameter(w, KX_IPARAM_MIP_CUTLEVEL_TOP, v & ~0x1000);
        }
      }
      r = implied_integers(ctx);
      if (r) return r;
      objective_integrality(ctx);
      if (lp.extraCols == 0 && ctx->integral_objective) bnb_objective_step(ctx, sign);
      bnb_find_vub_links(ctx, prio.data());
      (void)bnb_find_gub_rows(ctx);
      r = bnb_root_priorities(ctx, prio.data());
      if (r) return r;
      if (ctx->obj_step > 0.0) {
        int found = 0;
        result = bnb_knapsack_row_bound(ctx, &found);
      }
      if (ctx->use_cutoff > 0)
        ctx->incumbent_val = std::min(ctx->incumbent_val, ctx->cutoff_value * lp.objSign);
      cut_rowlists_free(&ctx->cut_rows);
      if (cut_rowlists_build(&ctx->cut_rows, &lp) != 0)
        return KXERR_NOT_ENOUGH_MEMORY;
      if (!ctx->is_nonlinear && ctx->use_int_zero_tol && ctx->int_tol > 1e-9 &&
          prop_implied_integral_test(&lp, &ip, w, ctx->col_lb, ctx->col_ub) == 1) {
        (void)KXsetModelDouParameter(w, KX_DPARAM_MIP_INTTOL, 1e-9);
        (void)KXsetModelDouParameter(w, KX_DPARAM_MIP_RELINTTOL, 1e-9);
        ctx->int_tol = ctx->rel_int_tol = 1e-9;
      }
      component_priorities(ctx);
      (void)bnb_find_fixed_charge(ctx);
      if (bnb_mark_gub_dominated_rows(ctx) == 1) ctx->root_flags.round = 1;
      bnb_tighten_slack_bounds(ctx, ctx->col_lb, ctx->col_ub, 1);
      bnb_collect_lock_rows(ctx);
      ctx->root.modelStructure = bnb_model_structure_code(ctx);
      if (result == 0) result = bnb_root_zero_heuristic(ctx);
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  hand_node_pool_view(ctx);
  if (ctx->use_cutoff > 0)
    ctx->incumbent_val = std::min(ctx->incumbent_val, ctx->cutoff_value * lp.objSign);
  return result;
}
