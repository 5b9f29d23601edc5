// The re-solve of a cut round after cuts were added: books the round's new cuts into the
// phase's counters once, refreshes the node point, settles the node when the relaxation
// is cut off or integral, and publishes the root bound.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/vbound.h"
#include "mip/sep/sep_pending.h"
#include "mip/tree/tree.h"
#include "model/model.h"

namespace {

// Books the new cuts of the round that are not booked yet.
void book_cuts(BnbContext *ctx, CutRoundBook *book, int newCuts, int charge, bool addNnz) {
  const int fresh = std::max(0, newCuts - book->booked);
  *book->activeCuts += fresh;
  *book->room -= fresh;
  if (book->booked == 0) {
    *book->reserved = std::max(0, *book->reserved - charge);
    *book->reserveUsed += charge;
  }
  if (addNnz && fresh > 0) {
    const int c = cut_pool_count(ctx);
    for (int k = std::max(0, c - fresh); k < c; ++k) {
      int nnz = 0;
      pool_peek_cut(ctx->work_model, k, nullptr, nullptr, nullptr, &nnz, nullptr, nullptr, nullptr);
      book->poolNnz += nnz;
    }
  }
  book->booked = std::max(book->booked, newCuts);
}

}  // namespace

int cut_round_resolve(BnbContext *ctx, CutRoundBook *book, int *newCuts, int charge, int inTree,
                      int *cutoffMark, int *fracCount, int updateBounds, CutWorkspace *work,
                      CutStats *stats, int cleanup, int *basicOptimal) {
  if (fracCount) *fracCount = 0;
  if (cutoffMark) *cutoffMark = 0;
  if (basicOptimal) *basicOptimal = 0;
  int status = cut_solve(ctx, 106);
  if (status == 2 && basicOptimal) *basicOptimal = 1;
  bool deleteSlack = true;
  if (cleanup && *newCuts > 1 && status == 2 && ctx->cut_node_depth == 0 && work) {
    // Implied-bound cuts at the new point, at most twice, re-solving after each batch.
    for (int pass = 0; pass < 2; ++pass) {
      if (cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr) != 0) break;
      (void)cut_vb_refresh(ctx, work, ctx->node_lp.x);
      int got = 0, err = 0;
      SepCall call{};
      call.row = -1, call.direction = 1, call.x = ctx->node_lp.x, call.count = &got, call.limit = *book->room;
      call.tol = ctx->cut_tol, call.work = work, call.stats = stats, call.error = &err;
      const int r = sep_implied_bound_cuts(ctx, &call);
      if (r == 0) break;
      for (unsigned &f : ctx->lpdata.colFlags) f &= ~0x1000u;
      status = cut_solve(ctx, 110);
      if (status != 2) {
        deleteSlack = false;
        break;
      }
      if (r < 11) break;
    }
  }
  if (cleanup && deleteSlack && *newCuts > 1 && status == 2) {
    int deletedNew = 0;
    const int k = cut_delete_slack_new_cuts(ctx, work, *newCuts, nullptr, stats, &deletedNew);
    if (k > 0) {
      status = cut_solve(ctx, 107);
      *newCuts -= deletedNew;
      book->booked = std::min(book->booked, *newCuts);
      *book->room += k - deletedNew;
    }
  }
  // A stop, a used-up limit or a failed allocation ends the round with its code: none
  // of them says anything about the node, so it must not be settled on it.
  if (status == KXERR_USER_INTERRUPT || status == KXERR_ITERATION_LIMIT_REACHED ||
      status == KXERR_TIME_LIMIT_REACHED || status == KXERR_NOT_ENOUGH_MEMORY) {
    book_cuts(ctx, book, *newCuts, charge, false);
    *book->lpStatus = status;
    *newCuts = 0;
    book->booked = 0;
    return status;
  }
  // Any other status (a cut-off or infeasible relaxation) is the caller's to act on: the
  // status the round holds must not stay that of the solve before.
  if (status != 1 && status != 2 && status != RELAX_UNTRUSTED) {
    *book->lpStatus = status;
    return 0;
  }
  book_cuts(ctx, book, *newCuts, charge, true);
  *book->lpStatus = status;
  const double s = ctx->lpdata.objSign;
  if (status != 1 && status != 2) return 0;
  if (cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr) != 0) return 0;
  const double z = ctx->node_lp.objective;
  if (s * z > ctx->incumbent_val) {
    *book->lpStatus = RELAX_INFEASIBLE;
    *book->result = 1;
    return 0;
  }
  const bool atRoot = ctx->cut_node_depth == 0 && !inTree;
  if (atRoot && updateBounds) (void)mip_set_best_bound(ctx, s * z, ctx->node_lp.x, 0, -1.0, 0, 0, 0);
  int nFrac = 0;
  const int integral = prop_frac_violations(&ctx->ipdata, ctx->node_lp.x, ctx->int_tol, ctx->rel_int_tol, &nFrac);
  if (fracCount) *fracCount = nFrac;
  if (integral) {
    int err = 0;
    (void)bnb_new_solution(ctx, ctx->node_lp.x, z, -1, 1, 0, 0, -1.0, &err, 6);
    *book->result = 1;
    return err;
  }
  return 0;
}
