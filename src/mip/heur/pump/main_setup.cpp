// The pump loop's set-up (modes, limits, weights, the saved objective and basis, the
// start point), its first "OBJ" row, and the small operations the loops share: the
// published pump figures, the deadlines of a stage, the poll of the MIP's time limit
// and one LP step on the loop's target.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/heur/pump/pump_loop.h"
#include "mip/prop/col_access.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"

namespace {

bool has_incumbent(const BnbContext *ctx) { return ctx->bnb_status == 3; }

double cutoff_gap(const BnbContext *ctx) { return std::fabs(ctx->incumbent_val - ctx->best_bound); }

}  // namespace

// The distance goes to the context, and all three figures go to the solution record of the working
// model and, outside a sub-MIP, of the caller's model; a model without a record is passed over.
void heu_fp_publish(BnbContext *ctx, int active, int iteration, double dist) {
  ctx->fp_distance = dist;
  for (KXmodel m : {ctx->work_model, ctx->is_submip ? nullptr : ctx->caller_model}) {
    if (!m || !m->pMipSolution) continue;
    m->pMipSolution->nFpMark = active;
    m->pMipSolution->nFpIter = iteration;
    m->pMipSolution->dFpDist = dist;
  }
}

// The result counts seconds from the context's start stamp, and -1 means no deadline. A stage that
// begins 40 s after that stamp with 30 s of its own ends at 70, or at 60 when the MIP's limit is
// 60. A negative stage length leaves only the MIP's limit.
double heu_fp_deadline(const BnbContext *ctx, TimeStamp since, double seconds) {
  double d = -1.0;
  if (seconds >= 0.0) d = tim_to_seconds(tim_diff(since, ctx->start_stamp)) + seconds;
  if (ctx->has_time_limit && ctx->time_limit >= 0.0 && (d < 0.0 || ctx->time_limit < d))
    d = ctx->time_limit;
  return d;
}

// The stage mark is 12 only while the callback runs and goes to 0 afterwards, whatever the answer.
// A negative answer becomes a user interrupt, a positive one the time limit, and 0 lets the pump
// go on.
int heu_fp_poll_mip(BnbContext *ctx) {
  MipSolution *ms = ctx->work_model->pMipSolution;
  if (ms) ms->nFpStage = 12;
  const int a = env_callback_dispatch(ctx->work_model, ctx->start_stamp,
                                      ctx->has_time_limit ? ctx->time_limit : -1.0, KX_LOC_MIP, 0);
  if (ms) ms->nFpStage = 0;
  if (a < 0) return KXERR_USER_INTERRUPT;
  if (a > 0) return KXERR_TIME_LIMIT_REACHED;
  return 0;
}

int heu_fp_loop_step(FpLoop &L, FpAuxRecord *aux, double deadline) {
  BnbContext *ctx = L.ctx;
  FpStepArgs a;
  a.rec = &L.rec;
  a.aux = aux;
  a.row = &L.objRow;
  a.target = L.target.data();
  a.c0 = L.savedCost.data();
  a.c = L.obj.data();
  a.weights = L.weights.data();
  a.costNorm = L.scale;
  a.alpha = L.alpha;
  a.distNorm = L.d;
  a.classFlag = L.setMode ? 1 : 0;
  a.build = 1;
  a.timeLimit = deadline;
  a.index = L.index.data();
  a.repairCount = L.rowCount;
  a.repairRows = L.rowList;
  a.skip = L.useMask ? L.mask.data() : nullptr;
  const double before = ctx->incumbent_obj;
  const int hadInc = ctx->bnb_status == 3;
  const int rc = heu_fp_lp_step(ctx, &a);
  L.status = a.status;
  L.nFrac = a.nFrac;
  L.nearFeasible = a.nearFeasible;
  // A changed objective shows a replaced incumbent; the status test catches a first incumbent
  // whose objective happens to equal the old field value.
  L.newIncumbent = ctx->incumbent_obj != before || (!hadInc && ctx->bnb_status == 3);
  if (L.newIncumbent) L.foundSinceStart = true;
  for (int j = 0; j < L.n; ++j) L.x[j] = L.rec.x[j];
  // Codes below 2000 are folded into 0, so the caller has to read the step's outcome from
  // L.status.
  return rc >= 2000 ? rc : 0;
}

// Set-up steps 1-10 after the allocations; false when the loop must not run.
bool heu_fp_loop_setup(FpLoop &L, const double *start) {
  BnbContext *ctx = L.ctx;
  const BbLpData &lp = ctx->lpdata;
  const int n = L.n, m = L.m, nInt = L.nInt;
  L.fpMode = ctx->fp_mode;
  L.quad = lp.nQuadTerms > 0 || lp.nCones > 0;
  L.strict = L.quad && (lp.objFlags & 0x10u) != 0;
  // 2.
  const int itr = ctx->fp_iter_limit;
  // A limit of 30 gives 31, one of 800 is capped at 500, and a negative limit means 500.
  L.L = itr < 0 ? 500 : std::min(itr + 1, 500);
  bool zeroAlpha = false;
  if (L.fpMode != 3) {
    if (L.quad) L.L = 50;
    else if (m <= 2 * fp_set_rows_second(ctx)) {
      L.L = 100;
      // Only noted here, since step 7 assigns alpha several times and the zero has to win at its
      // end.
      zeroAlpha = !has_incumbent(ctx);
    }
  }
  // 3.
  L.delta = L.delta2 = std::max(ctx->rel_opt_tol, 0.01);
  if (L.fpMode != 3 && (L.variant == 2 || L.flag8 == 0)) L.delta = 0.0;
  // 5.
  int cAll = 0, cClass = 0, cGen = 0, cGenClass = 0;
  for (int k = 0; k < nInt; ++k) {
    if (fp_fixed(ctx, k)) continue;
    const int j = fp_col(ctx, k);
    const bool locked = fp_locked_class(fp_class(ctx, j));
    ++cAll;
    if (locked) ++cClass;
    if (fp_binary(ctx, k)) {
      ++L.nBin;
    } else {
      ++cGen;
      ++L.nGen;
      if (locked || (lp.colFlags[j] & 0x8000u)) ++cGenClass;
    }
  }
  for (int j = 0; j < n; ++j)
    if (fp_int_index(ctx, j) < 0 && ctx->col_lb[j] != ctx->col_ub[j]) ++L.nCont;
  // 6.
  L.iterTestLimit = itr;
  if (ctx->root_flags.loop && L.fpMode == 1) {
    double gap = 1e30, tts = -1.0;
    (void)bnb_current_gap(ctx, &gap, &tts);
    if ((cClass == 0 && cGenClass == 0) || (has_incumbent(ctx) && gap < 0.1)) L.iterTestLimit = std::min(itr, 25);
  }
  // 7.
  L.alpha = ctx->fp_weight;
  L.phi = 0.9;
  L.p = 50;
  L.setMode = cAll > 0 && cClass == cAll;
  if (L.setMode) {
    L.startMode = 0;
    int other = 0;
    for (int k = 0; k < nInt; ++k) {
      const int j = fp_col(ctx, k);
      int rows = 0, row = -1;
      prop_for_column(&lp, j, [&](int i, double) {
        ++rows;
        row = i;
      });
      // A column without rows leaves row at -1, and testing rows first keeps that index from being
      // used.
      if (!(rows == 1 && fp_row_class(ctx, row) == 12)) ++other;
    }
    // Fewer than a tenth of the integer columns may miss the single class 12 row: with 200
    // columns, 19 pass and 20 do not. Fixed columns count here too.
    if (10 * other < nInt) {
      L.p = nInt > 100 ? 5 : 50;
      if (nInt > 100) L.alpha = 0.999;
      L.phi = nInt > 100 ? 0.99 : 0.9;
    }
  } else {
    L.startMode = 2;
    if (L.variant == 2) L.alpha = 0.005;
  }
  if ((L.fpMode == 1 && cClass < cAll) || L.fpMode == 2) L.p = (L.flag9 || L.rowCount) ? 5 : 0;
  if (zeroAlpha) L.alpha = 0.0;
  // 8.
  L.genFlag = cGen > 0 && cGen == cGenClass && cGen < cAll;
  L.hasGrid = ctx->obj_step > 0.0;
  L.rowtest = heu_fp_row_structure(ctx);
  // 9.
  KXmodel w = L.w;
  if (KXgetLPData(w, nullptr, &L.constant, L.savedCost.data(), nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr) != 0)
    return false;
  if (!ctx->is_nonlinear && !L.quad) {
    L.basisSaved = KXgetBasis(w, L.colBasis.data(), L.rowBasis.data()) == 0;
  }
  // The constant is taken out of the relaxation objective, and the floor of 1 keeps the cost norm
  // away from zero: 250 with constant 50 gives 200, while 50 gives 1.
  L.scale = std::max(1.0, std::fabs(ctx->node_lp.objective - L.constant));
  // 10.
  const double *x0 = start ? start : ctx->node_lp.x;
  for (int j = 0; j < n; ++j) {
    L.x[j] = x0[j];
    L.startPoint[j] = x0[j];
  }
  if (ctx->node_lp.slacks)
    for (int i = 0; i < m; ++i) L.slacks[i] = ctx->node_lp.slacks[i];
  for (int j = 0; j < n; ++j) L.index[j] = j;
  // Set after the last return of false, so a failed set-up does not newly mark the pump as active.
  ctx->fp_active = 1;
  heu_fp_publish(ctx, 1, 0, 0.0);
  return true;
}

// Set-up step 12: the first "OBJ" row when an incumbent exists.
void heu_fp_initial_obj_row(FpLoop &L) {
  BnbContext *ctx = L.ctx;
  if (!has_incumbent(ctx)) return;
  const double gapAbs = cutoff_gap(ctx);
  double gap = 1e30, tts = -1.0;
  (void)bnb_current_gap(ctx, &gap, &tts);
  bool caseC = false;
  // An existing row turns further calls into no-ops, so at most one row is added here. A nonzero
  // growth code is kept, and a later 0 does not erase it.
  auto add = [&](double fraction, int zero, int noGrid) {
    if (L.objRow.objRow >= 0) return;
    int idx = -1;
    double rhs = 0.0;
    const int code = heu_fp_add_obj_row(ctx, &idx, &rhs, fraction, zero, noGrid);
    if (idx >= 0) {
      L.objRow.objRow = idx;
      L.objRow.rhs = rhs;
    }
    if (code) L.code = code;
  };
  if (L.hasGrid && L.flag9 == 0 && !L.strict) {
    add(0.0, 0, 0);
  } else if (!L.hasGrid && L.flag9 == 1 && !L.strict && ctx->best_bound < -1000.0 &&
             ctx->incumbent_val > 1000.0 && gapAbs > 1e5) {
    add(0.0, 1, 0);
  } else if (L.variant == 1 && gapAbs >= 1000.0 && gapAbs <= 1e8 && !L.setMode &&
             ctx->fp_int_points >= 2 && 2 * L.nInt > L.n && gap > 0.5 && L.nCont == 0) {
    add(0.5, 0, 1);
    L.delta2 = 0.1;
    L.forced = true;
    L.L = std::min(L.L, 100);
    caseC = true;
  }
  // When an earlier case has already added a row, the call adds nothing, yet delta2, forced and
  // the cap of 100 still take effect.
  if (!caseC && ctx->lpdata.objCount == 1) {
    add(0.1, 0, 1);
    L.delta2 = 0.1;
    L.forced = true;
    L.L = std::min(L.L, 100);
  }
  // With a step of 1, an absolute gap of 3 sets alpha to 0, while a gap of 4 leaves it.
  if (L.hasGrid && 4.0 * ctx->obj_step > gapAbs) L.alpha = 0.0;
}

