// The MIP presolve driver: the working copy of the loaded model, the pass rounds, the
// closing steps and the reduced model that branch and bound solves instead.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/cuts/cgraph.h"
#include "model/model.h"
#include "mip/heur/presolve_round/presolve_round.h"
#include "mip/prop/col_class.h"
#include "presolve/mip/nonlinear_data.h"

namespace {

int count_ints(const MipPresolveCtx &ctx, int *nbin) {
  int nint = 0;
  *nbin = 0;
  for (int j = 0; j < ctx.n; ++j) {
    if (!mpre_is_int(&ctx, j)) continue;
    ++nint;
    if (ctx.lb[j] == 0.0 && ctx.ub[j] == 1.0) {
      ctx.isBinary[j] = 1;
      ++*nbin;
    }
  }
  return nint;
}

// Everything after the working copy exists; the caller clears the progress flag.
// Hands the working graph to the caller unmapped when no reduced model is made (only a
// graph with more than 10 used edge slots is worth it).  0 or 2001.
int hand_over_unmapped(MipPresolveCtx &ctx, ConflictGraph **graph) {
  if (!graph || !ctx.conflicts || ctx.conflicts->slotsUsed <= 10) return 0;
  cgraph_free(graph);  // a graph handed over before (a step that failed after it) goes
  *graph = cgraph_create(ctx.nL, (ctx.conflicts->slotsUsed + 2) / 2);
  if (!*graph) return KXERR_NOT_ENOUGH_MEMORY;
  cgraph_copy_mapped(*graph, ctx.conflicts, nullptr, 0);
  return 0;
}

// Presolve rounding on the working copy before the pass rounds: an installed point
// becomes the model's MIP solution and its objective the context's cutoff.  0, 2001,
// or the install's 2017 / 2023.
int presolve_rounding(MipPresolveCtx &ctx, KXmodel model, int printLevel) {
  const int n = ctx.lp->nCols, m = ctx.lp->nRows;
  if (n <= 0 || !ctx.options) return 0;
  std::vector<double> dwork(static_cast<size_t>(m) + 4 * static_cast<size_t>(n) + 8, 0.0);
  std::vector<int> iwork(static_cast<size_t>(m) + 4 * static_cast<size_t>(n) + 2 * static_cast<size_t>(std::max(n, m)) + 8, 0);
  std::vector<int> colMark(static_cast<size_t>(n) + 1, 0), rowMark(static_cast<size_t>(m) + 1, 0);
  // The column classes of the working copy are the rounding's own here: classified for
  // it and put back after, with the column flags the classification writes.
  BbLpData *lp = ctx.lp;
  const std::vector<short> classes(lp->colClass.begin(), lp->colClass.begin() + n);
  const std::vector<unsigned> colFlags(lp->colFlags.begin(), lp->colFlags.end());
  std::vector<int> classWork(2 * static_cast<size_t>(n) + 2, 0);
  if (prop_classify_columns(model, lp, lp->colClass.data(), lp->rowClass.data(), ctx.ip->colToInt, nullptr, ctx.lb,
                            ctx.ub, ctx.cost.data(), ctx.rhs.data(), classWork.data(), 0, 0) != 0) {
    std::copy(classes.begin(), classes.end(), lp->colClass.begin());
    std::copy(colFlags.begin(), colFlags.end(), lp->colFlags.begin());
    return 0;
  }
  int found = 0;
  double obj = 0.0;
  const int rc = rnd_presolve_rounding(ctx.lp, ctx.ip, ctx.lb, ctx.ub, ctx.rhs.data(), ctx.cost.data(), ctx.options,
                                       colMark.data(), rowMark.data(), dwork.data(), iwork.data(),
                                       static_cast<int>(dwork.size()), static_cast<int>(iwork.size()), printLevel,
                                       model, &found, &obj, ctx.timeLimit, ctx.start, ctx.topLevel ? 1 : 0, nullptr,
                                       nullptr, nullptr, nullptr);
  std::copy(classes.begin(), classes.end(), lp->colClass.begin());
  std::copy(colFlags.begin(), colFlags.end(), lp->colFlags.begin());
  if (found) {
    ctx.useCutoff = 2;
    ctx.cutoff = obj;
  }
  return rc;
}

// Rows that the reductions left without a live entry: one whose right-hand side the
// empty activity cannot meet makes the model infeasible, the others go.  MPRE_NONE,
// MPRE_REDUCED (rows removed) or MPRE_INFEASIBLE.
int settle_empty_rows(MipPresolveCtx &ctx, MipPresolveCounts *counts) {
  int removed = 0;
  const double t = mpre_feas_tol(&ctx);
  for (int i = 0; i < ctx.m; ++i) {
    // A row with quadratic terms is not empty without linear entries.
    if (mpre_row_removed(&ctx, i) || mpre_row_nonlinear(&ctx, i)) continue;
    bool empty = true;
    for (const MpreEntry &e : ctx.lp->rowMatrix[i])
      if (e.value != 0.0 && ctx.colCount[e.index] >= 0) empty = false;
    if (!empty) continue;
    const int s = ctx.lp->rowSense[i];
    const double b = ctx.rhs[i];
    if ((s == MPRE_SENSE_E && std::fabs(b) > t) || (s == MPRE_SENSE_L && b < -t) || (s == MPRE_SENSE_G && b > t))
      return MPRE_INFEASIBLE;
    pre_remove_row(&ctx, i, counts);
    removed = 1;
  }
  return removed ? MPRE_REDUCED : MPRE_NONE;
}

// The working model refreshed between the pass rounds: MPRE_NONE, MPRE_INFEASIBLE or
// MPRE_NO_MEMORY.
int refresh(MipPresolveCtx &ctx) {
  int infeasible = 0;
  if (mpre_refresh_working_model(&ctx, &infeasible) != 0) return MPRE_NO_MEMORY;
  return infeasible ? MPRE_INFEASIBLE : MPRE_NONE;
}

// After slack columns made inequality rows equalities: the pass loop once more on that
// form (no entry steps, no probing), then 'sp2' on the slacks that stayed plain
// singletons.  The loop's result in 0..2, else the status that ends the rounds (the
// loop's, or a nonzero result of the "sp2" log line).
int follow_up(MipPresolveCtx &ctx, MipPresolveCounts &counts, int level, int *changed, int logFlag) {
  if (const int f = refresh(ctx)) return f;
  int ch = 0;
  ctx.followUp = 1;
  const int r = mpre_pass_loop(&ctx, level, &ch, &counts, 0, 0);
  ctx.followUp = 0;
  if (ch) *changed = 1;
  if (r < 0 || r > 2) return r;
  const int s = mpre_pass_sp2(&ctx, &counts);
  if (s < 0 || s > 2) return s;
  if (s > 0) {
    *changed = 1;
    if (const int l = mpre_log_pass(&ctx, &counts, "sp2", 2, ctx.timeLimit, ctx.start, logFlag)) return l;
  }
  return r;
}

int run(MipPresolveCtx &ctx, KXmodel model, KXmodel *reduced, PresolveRecord *record, int level,
        int *status, int keep, int changed, ConflictGraph *callerGraph, ConflictGraph **graph,
        int withRounding, int printLevel) {
  {
    int infeasible = 0;
    const int e = mpre_setup_analysis(&ctx, callerGraph, &infeasible);
    if (e) return e;
    if (infeasible) {
      *status = -1;
      return 0;
    }
  }
  MipPresolveCounts counts{};
  counts.model = model;
  counts.ncons = ctx.m;
  counts.nvars = ctx.n;
  counts.nint = count_ints(ctx, &counts.nbin);
  for (int j = 0; j < ctx.n; ++j) counts.nnz += static_cast<int>(ctx.lp->colMatrix[j].size());
  if (keep) {
    model->nPreActive = 1;
    model->anPreProgress[0] = model->anPreProgress[1] = 0;
    model->anPreProgress[2] = counts.ncons;
    model->anPreProgress[3] = counts.nvars;
    model->anPreProgress[4] = counts.nnz;
    model->anPreProgress[5] = counts.nint;
  } else {
    model->nPreActive = -1;
  }
  // The rounding values a point by its linear costs alone: a quadratic or nonlinear
  // objective would make that value, and the cutoff taken from it, wrong.
  if (withRounding && counts.nint > 0 && ctx.lp->nNonlinearRows == 0 && !ctx.lp->nlpObjective &&
      ctx.lp->nonlinearObjTerms == 0) {
    const int e = presolve_rounding(ctx, model, printLevel);
    if (e) return e;
  }
  if (level == 0) return hand_over_unmapped(ctx, graph);
  const int logFlag = ctx.printLevel > 0;
  if (logFlag) mpre_log_header(model);
  int result = mpre_log_pass(&ctx, &counts, "ini", 0, ctx.timeLimit, ctx.start, logFlag);
  if (result == 0) {
    if (counts.nint == 0) level &= ~(0x100 | 0x4 | 0x80 | 0x8);
    // Round 0 without the second-round bit, round 1 with the full level word when that
    // bit is set or the follow-up call after the slack columns asks for it.
    bool secondRound = (level & MIP_PRE_SP3) != 0;
    for (int round = 0; round < 2; ++round) {
      if (round == 1) {
        if (!secondRound) break;
        if (const int f = refresh(ctx)) {
          result = f;
          break;
        }
      }
      int ch = 0;
      const int lv = round == 0 ? level & ~MIP_PRE_SP3 : level;
      const int r = mpre_pass_loop(&ctx, lv, &ch, &counts, round == 0, round == 0);
      if (ch) changed = 1;
      if (r < 0 || r > 2) {
        result = r;
        break;
      }
      result = std::max(result, r);
      if (!(result == 1 || result == 2) || !(level & MIP_PRE_SLACK) ||
          !mpre_add_slack_columns(&ctx, &counts, round == 0 ? !(level & MIP_PRE_SP3) : 1))
        continue;
      changed = 1;
      const int follow = follow_up(ctx, counts, lv & ~MIP_PRE_PROBE, &changed, logFlag);
      if (follow < 0 || follow > 2) {
        result = follow;
        break;
      }
      result = std::max(result, follow);
      if (follow > 0) secondRound = true;
    }
    // Closing passes.
    struct Closing {
      int (*pass)(MipPresolveCtx *, MipPresolveCounts *);
      const char *tag;
      bool run;
    };
    // 'sps' counts the rows it turned into equalities; any count is a change, never a
    // status (three rows would read as the memory code).
    auto sps = [](MipPresolveCtx *c, MipPresolveCounts *n) { return mpre_pass_sps(c, n) > 0 ? 1 : 0; };
    const Closing closing[] = {{sps, "sps", true},
                               {mpre_pass_spg_final, "spg", (level & MIP_PRE_GUB) != 0}};
    for (const Closing &c : closing) {
      if (!c.run || result < 0 || result > 2) continue;
      const int r = c.pass(&ctx, &counts);
      if (r < 0 || r > 2) {
        result = r;
        break;
      }
      if (r > 0) {
        changed = 1;
        const int l = mpre_log_pass(&ctx, &counts, c.tag, 2, ctx.timeLimit, ctx.start, logFlag);
        if (l) result = l;
      }
    }
    // The cone and quadratic passes: a change raises the status and logs the pass.
    auto closing_step = [&](int r, const char *tag) {
      if (r < 0 || r > 2) {
        result = r;
      } else if (r > 0) {
        changed = 1;
        result = std::max(result, r);
        if (const int l = mpre_log_pass(&ctx, &counts, tag, 2, ctx.timeLimit, ctx.start, logFlag)) result = l;
      }
    };
    if (model->nCones > 0 && result >= 0 && result <= 2)
      closing_step(mpre_pass_spc(&ctx, model, &counts, &ctx.coneStatus), "spc");
    if (model->nQCnnz > 0 && (level & MIP_PRE_SIMPLE) && result >= 0 && result <= 2)
      closing_step(mpre_pass_spq(&ctx, model, &counts, &ctx.quadTerms), "spq");
    if (result >= 0 && result <= 2) {
      const int e = settle_empty_rows(ctx, &counts);
      if (e < 0) result = e;
      else if (e > 0) changed = 1;
    }
    if (logFlag && model->pfLogRelay) model->pfLogRelay(model, "\n\n", model->pvLogData);
  }
  int err = 0;
  bool fallBack = false;
  switch (result) {
    case MPRE_STOPPED: err = KXERR_USER_INTERRUPT; break;
    case MPRE_TIME_LIMIT:
      if (keep) fallBack = true;
      else err = KXERR_TIME_LIMIT_REACHED;
      break;
    case MPRE_NO_MEMORY: err = KXERR_NOT_ENOUGH_MEMORY; break;
    case MPRE_UNBOUNDED: *status = -2; break;
    default:
      if (result < 0) *status = -1;
      break;
  }
  if (fallBack) {
    // The loaded model is solved as it is.
    record->intTop = record->realTop = 0;
    ctx.rebuild = 0;
    return hand_over_unmapped(ctx, graph);
  }
  if (err || *status < 0) return err ? err : hand_over_unmapped(ctx, graph);
  if ((result > 0 || changed || record->intTop > 0) && keep &&
      mpre_scale_big_costs(&ctx, &counts) > 2)
    return KXERR_NOT_ENOUGH_MEMORY;
  const bool something = result > 0 || changed || record->intTop > 0 || ctx.boundsChanged;
  if (!something) return hand_over_unmapped(ctx, graph);
  int st = 0;
  err = mpre_build_reduced_model(reduced, model, &ctx, changed, &st, graph);
  if (err) {
    if (*reduced) KXdeleteModel(reduced);
    return err;
  }
  if (st == 0) {
    err = hand_over_unmapped(ctx, graph);
    if (err) return err;
  }
  if (st < -1) *status = -3;
  else if (st == -1) *status = -1;
  else if (st == 1) *status = 1;
  else if (st == 2) {
    *status = 3;
    record->presolvedObj = ctx.lp->objConstant;
  }
  return 0;
}

// The reduced model evaluates its nonlinear rows and objective through the loaded
// model's functions at the point that postsolve makes, and takes their derivatives
// with respect to the loaded columns.  That holds only for columns that stay themselves
// or become constants: every column of a nonlinear row, and with a nonlinear objective
// every column with a cost, is kept from the reductions that compute it from others.
void protect_nonlinear_columns(MipPresolveCtx &ctx) {
  BbLpData *lp = ctx.lp;
  for (int i = 0; i < ctx.m; ++i) {
    if (!mpre_row_nonlinear(&ctx, i)) continue;
    for (const MpreEntry &e : lp->rowMatrix[i])
      if (static_cast<size_t>(e.index) < lp->colFlags.size()) lp->colFlags[e.index] |= BB_COL_NONLINEAR;
  }
  if (lp->nonlinearObjTerms > 0)
    for (int j = 0; j < ctx.n && static_cast<size_t>(j) < lp->colFlags.size(); ++j)
      if (ctx.cost[j] != 0.0) lp->colFlags[j] |= BB_COL_NONLINEAR;
}

}  // namespace

int mpre_presolve_mip(KXmodel model, KXmodel *reduced, PresolveRecord *record, int level, int,
                      int prePrintLevel, double timeLimit, int *status, int useCutoff,
                      double cutoff, ConflictGraph *callerGraph, ConflictGraph **graph, int topLevel,
                      int printLevel, const TimeStamp *start, int withRounding) {
  if (reduced) *reduced = nullptr;
  if (graph) *graph = nullptr;
  if (!model || !record || !status || !reduced) return KXERR_ILLEGAL_NULL_POINTER;
  *status = 0;
  model->nLastError = 0;
  // A model with a nonlinear pattern but no function is solved as loaded: there the
  // value of a nonlinear row is taken as 0 against its loaded right-hand side by the
  // relaxations but as its linear part by the residual check, and no reduced row
  // means both once presolve has changed its right-hand side or its columns.
  const bool nlp = model->nNLPnnz + model->nNLPobj > 0;
  if (nlp && !model->pfFuncEval) return 0;
  // A model whose instruction lists left no nonlinear part (the linear relaxation or
  // linearisation that the global optimiser builds) is solved as loaded: the bounds
  // read from its optimum must hold to about 1e-9 of the functions' values, and the
  // implied bounds that the passes relax outward by about that much can move it so far.
  if (model->pInstructList && !nlp) return 0;
  if (!model->pfLogRelay) prePrintLevel = 0;
  int err = 0;
  try {
    MipPresolveCtx ctx;
    ctx.start = tim_now();
    ctx.options = model->pMipOptions;
    ctx.record = record;
    ctx.keepOnTimeLimit = topLevel;
    ctx.topLevel = topLevel;
    ctx.timeLimit = timeLimit;
    ctx.callerClock = start;
    ctx.level = level;
    ctx.printLevel = prePrintLevel;
    ctx.useCutoff = useCutoff;
    ctx.cutoff = cutoff;
    const double zt = ctx.options ? ctx.options->dZeroTol : 1e-10;
    int dropped = 0;
    err = mpre_ctx_build(&ctx, model, zt / 100.0, &dropped);
    if (err) return err;
    if (nlp) protect_nonlinear_columns(ctx);
    const int m = ctx.m, n = ctx.n;
    pre_record_free(record);
    if (!pre_record_init(record, 3 * (m + n))) return KXERR_NOT_ENOUGH_MEMORY;
    record->nCols = n;
    record->nReducedCols = n;
    record->nRows = m;
    record->model = model;
    record->objSense = ctx.lp->objSign;
    record->touchedCols = ctx.lp->colFlags.data();
    // Per row the columns that occur nonlinearly in it, kept in the record for the run.
    std::vector<int> nlCounts, nlScratch;
    if (model->nNLPnnz > 0) {
      nlCounts.assign(static_cast<size_t>(ctx.lp->nRows) + 1, 0);
      nlScratch.assign(static_cast<size_t>(ctx.lp->nRows) + 1, 0);
      mpre_nlp_row_counts(model, ctx.lp, nlCounts.data(), nlScratch.data());
      record->nlRowCount = nlCounts.data();
      record->nlScratch = nlScratch.data();
    }
    err = run(ctx, model, reduced, record, level, status, topLevel, dropped > 0, callerGraph, graph, withRounding,
              printLevel);
    record->touchedCols = nullptr;
    record->nlRowCount = record->nlScratch = nullptr;
  } catch (const std::bad_alloc &) {
    record->touchedCols = nullptr;
    record->nlRowCount = record->nlScratch = nullptr;
    if (*reduced) KXdeleteModel(reduced);
    err = KXERR_NOT_ENOUGH_MEMORY;
  }
  model->nPreActive = 0;
  if (record->intCapacity > record->intTop + 1) (void)pre_stack_trim_ints(record, record->intTop + 1);
  if (record->realCapacity > record->realTop + 1)
    (void)pre_stack_trim_reals(record, record->realTop + 1);
  if (err) *status = 0;
  return err;
}
