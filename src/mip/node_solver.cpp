// The node-solver choice made before every relaxation solve: the method (primal or
// dual simplex, barrier, nonlinear solver) from the relaxation's shape and the MIP
// method parameters, the working model's LP options for the solve, and the starting
// pseudocosts of the integer columns.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/bnb.h"
#include "model/model.h"
#include "simplex/simplex.h"

namespace {

// Adds the row lengths in 64 bits and caps the sum at the largest int, so a huge matrix reads as
// very dense instead of wrapping negative. Without a row matrix the stored count stands in.
int row_matrix_nonzeros(const BbLpData &lp) {
  if (lp.rowMatrix.empty()) return lp.nNonzeros;
  long long nz = 0;
  for (const auto &r : lp.rowMatrix) nz += static_cast<long long>(r.size());
  return nz > 2147483647LL ? 2147483647 : static_cast<int>(nz);
}

// Works in 64 bits so that products such as 40 * n cannot overflow. r is the truncated
// columns-per-row ratio, and the + 1 keeps it defined for a model without rows: n = 5500 and m =
// 499 give r = 11, which with m <= 1000 already asks for the barrier.
bool shape_wants_barrier(const BnbContext *ctx) {
  const long long n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  const long long r = n / (m + 1);
  const long long nnz = row_matrix_nonzeros(ctx->lpdata);
  const long long nBin = ctx->ipdata.nBinFirst;
  return (r > 10 && m <= 1000) || (ctx->small_count > 0 && ctx->small_flag) || r > 100 ||
         (m > 10 * n && n <= 2000) || (m > 3 * n && 40 * n >= nnz && m > 10000) ||
         (m < 3 * n && 5 * n >= nnz && std::min(n, m) > 10000) ||
         (n > 3 * m && 40 * m < nnz && ctx->switchfac_sim_ipm_iter < 0.0) ||
         (m < 500 && 2 * nBin > n && r > 7);
}

}  // namespace

// The dual, barrier and nonlinear flags are only ever raised here, so a value the caller left in
// them survives. For a model that is not nonlinear the method is 1 whatever meth became, and the
// choice travels in the flags.
void mip_choose_node_method(BnbContext *ctx, int switchFlag, int, int, int *dualFlag,
                            int *barrierFlag, int *barrierCopy, int *, int *method,
                            int *nlpFlag) {
  const BbLpData &lp = ctx->lpdata;
  const long long n = lp.nCols, m = lp.nRows;
  // States 0, 1 and 5 follow top_opt; the other states follow re_opt.
  const int state = ctx->lp_solution_valid;
  const bool nonlinear = ctx->is_nonlinear != 0;
  const bool quadOrCone = lp.nQuadTerms > 0 || lp.nCones > 0;
  const bool cones = lp.nCones > 0;
  int meth = 2;
  if (state == 0 || state == 1 || state == 5) {
    const int T = ctx->top_opt;
    enum { kDefault, kShape, kBarrier, kStep3 } next = kDefault;
    if (T == 0) {
      // A tall relaxation goes straight to the shape test and so skips the top_opt_aux check
      // below: this path does not raise the dual flag.
      if ((m > 4 * n && ctx->root_lp_obj < ctx->zero_tol) || m > 10 * n) {
        meth = 1;
        next = kShape;
      }
    } else if (T == 2) {
      *dualFlag = 1;
      next = kStep3;
    } else if (T == 1) {
      next = kStep3;
    }
    if (next == kDefault) {
      if (ctx->top_opt_aux == 2) *dualFlag = 1;
      next = T == 3 ? kBarrier : T != 0 ? kStep3 : kShape;
    }
    if (next == kShape) next = shape_wants_barrier(ctx) ? kBarrier : kStep3;
    // State 1 gets the barrier only if re_opt is 3 as well, and without switchFlag this step never
    // raises it.
    if (next == kBarrier && !((state == 1 && ctx->re_opt != 3) || switchFlag == 0))
      *barrierFlag = 1;
    if (nonlinear && T == 4) {
      *nlpFlag = 1;
      meth = 4;
    }
  } else {
    const int R = ctx->re_opt;
    // The dual simplex is taken whenever the re-solve method is not the primal one.
    if (R != 1) *dualFlag = 1;
    if (switchFlag && R == 3) *barrierFlag = 1;
    if (nonlinear && R == 4) {
      *nlpFlag = 1;
      meth = 4;
    }
  }
  // Cones force the barrier even when switchFlag is 0; quadratic terms alone need the switch.
  if ((switchFlag && quadOrCone) || cones) *barrierFlag = 1;
  *barrierCopy = *barrierFlag;
  if (nonlinear) {
    if (!((switchFlag && quadOrCone && lp.convex) || cones)) {
      *method = 4;
      *nlpFlag = 1;
    } else {
      *method = meth;
    }
  } else {
    *method = 1;
  }
  spx_stamp_start_time(ctx->work_model);
}

// The later assignment wins: method starts at 1, the dual flag makes it 2 and the barrier flag
// makes it 3 over either.
void mip_choose_node_solver(BnbContext *ctx, int dualFlag, int barrierFlag, int dualPricing,
                            int *method, int *restart, int coldStart) {
  KXmodel w = ctx->work_model;
  *method = 1;
  (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_CONCURRENT_OPTMODE, 0);
  (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_RESTART, 0);
  *restart = 0;
  (void)KXsetModelIntParameter(w, KX_IPARAM_LP_PRELEVEL, ctx->nodeLpPreLevel);
  const int a = ctx->boundViolCount, b = ctx->relaxCallCount;
  // State 2 is sticky, since nothing in this function leaves it. With 1000 relaxations, 334
  // violations suffice: 2 * 334 is below 1000, but 3 * 334 = 1002 is above it.
  if (ctx->node_solver_state != 2 && (2 * a > std::max(b, 20) || 3 * a > std::max(b, 500)))
    ctx->node_solver_state = 2;
  int scale = -1;
  if (ctx->node_solver_state == 0 && coldStart == 0) scale = 1;
  else if (ctx->node_solver_state == 1 && coldStart == 0) scale = 2;
  if (scale >= 0) {
    (void)KXsetModelIntParameter(w, KX_IPARAM_LP_SCALE, scale);
  } else {
    (void)KXsetModelIntParameter(w, KX_IPARAM_LP_SCALE, 0);
    KXfreeSolverMemory(w);
  }
  const int state = ctx->lp_solution_valid;
  // The parameter and the output are opposites: states 0 and 5 set the parameter to 1 and leave
  // *restart at 0, the others do the reverse.
  if (state == 0 || state == 5) (void)KXsetModelIntParameter(w, KX_IPARAM_SOLVER_RESTART, 1);
  else *restart = 1;
  if (!dualFlag) {
    (void)KXsetModelIntParameter(w, KX_IPARAM_SPLEX_PPRICING, -1);
  } else {
    *method = 2;
    (void)KXsetModelIntParameter(w, KX_IPARAM_SPLEX_DPRICING, -1);
    const long long n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, r = n / (m + 1);
    const long long nBin = ctx->ipdata.nBinFirst;
    if (dualPricing && ((r > 10 && (m <= 1000 || r > 100)) || (m > 10 * n && n <= 2000) ||
                        (m < 500 && 2 * nBin > n && r > 7)))
      (void)KXsetModelIntParameter(w, KX_IPARAM_SPLEX_DPRICING, 2);
  }
  if (barrierFlag) *method = 3;
}

// Both directions of a column start from the same absolute reduced cost, so -3.5 gives 3.5 twice.
// The root values are preferred, then those of the node record, and 0 when neither exists. The
// reduced costs are indexed by model column j, the scores by integer slot k.
void bnb_init_pseudocosts(BnbContext *ctx) {
  BbIpData &ip = ctx->ipdata;
  if (!ip.costScoreA || !ip.costScoreB) return;
  const double *rc = ctx->root_redcost_valid && ctx->root_redcost ? ctx->root_redcost
                                                                  : ctx->node_lp.reduced_costs;
  const float none[2] = {-1.0f, -1.0f};
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    const float v = rc ? static_cast<float>(std::fabs(rc[j])) : 0.0f;
    ip.costScoreA[k] = ip.costScoreB[k] = v;
    if (ip.branchIntA) ip.branchIntA[k] = 0;
    if (ip.branchIntB) ip.branchIntB[k] = 0;
    // Each history slot holds the last two observations of one direction.
    if (ip.branchDblA) std::memcpy(&ip.branchDblA[k], none, sizeof none);
    if (ip.branchDblB) std::memcpy(&ip.branchDblB[k], none, sizeof none);
  }
}
