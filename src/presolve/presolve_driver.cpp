// The LP presolve driver: a working copy of the model, the 'ini' slack pass, the pass
// loop, the 'end' pass and the reduced model, with every reduction on the record's
// undo stack.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "model/model.h"
#include "model/solution.h"
#include "presolve/presolve_ctx.h"
#include "presolve/presolve_lp.h"
#include "runtime/callback.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"

namespace {

// Reads as zero the coefficients at or below dropTol whose term can never reach that size:
// |a| max(|l|, |u|) <= dropTol over the column's finite bounds.  A tiny coefficient of a
// column with a wide or infinite range stays: it may be all that bounds the column, and
// dropping it would make a model with an optimum look unbounded or relax its rows.
void drop_negligible_entries(BbLpData *w, double dropTol) {
  for (int j = 0; j < w->nCols; ++j) {
    const double L = w->lower[j], U = w->upper[j];
    if (L <= -BB_INF || U >= BB_INF) continue;
    const double reach = std::max(std::fabs(L), std::fabs(U));
    for (BbEntry &e : w->colMatrix[j])
      if (std::fabs(e.value) <= dropTol && std::fabs(e.value) * reach <= dropTol) e.value = 0.0;
  }
}

void log_line(KXmodel m, int printLevel, const char *text) {
  if (printLevel != 0 && m->pfLogRelay) m->pfLogRelay(m, text, m->pvLogData);
}

int run(KXmodel model, KXmodel *pReduced, PresolveRecord *record, int level, int elimFill,
        int printLevel, double timeLimit, int *pStatus, int basisMode, int iuSol, int linear) {
  const LpOptions *opt = model->pLpOptions;
  int nCols = 0, nRows = 0, nnz = 0;
  int r = KXgetDimensions(model, &nCols, &nRows, nullptr, &nnz, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr);
  if (r) return r;
  int nIneq = 0;
  for (int i = 0; i < nRows; ++i)
    if (model->pachConTypes[i] != 'E') ++nIneq;

  const double zeroTol = std::max(1e-10, opt->dAijZeroTol);
  BbLpData work;
  LpPresolveCtx ctx{};
  // On the linear path every nonzero is read first and the negligible ones are zeroed
  // after (the passes below compact them away).
  const double dropTol = zeroTol / 100.0;
  r = pre_working_copy(model, &work, nIneq,
                       linear ? std::numeric_limits<double>::denorm_min() : dropTol, &ctx.rhs,
                       &ctx.cost);
  if (r) return r;
  ctx.costSize.resize(ctx.cost.size());
  for (size_t j = 0; j < ctx.cost.size(); ++j) ctx.costSize[j] = std::fabs(ctx.cost[j]);
  if (linear) drop_negligible_entries(&work, dropTol);
  work.coefTol = zeroTol;
  record->objSense = work.objSign;
  // Off the LP road the quadratic terms and the nonlinear pattern are kept: their
  // columns and rows are marked so that no pass removes them.  Cone models are not
  // reduced.
  bool reducible = true;
  // Per row, the nonlinear columns still live, and a scratch list beside it; the record
  // points into them while presolve runs.
  std::vector<int> nlRowCount, nlScratch;
  if (!linear) {
    int nCone = 0, nNl = 0;
    r = KXgetDimensions(model, nullptr, nullptr, nullptr, nullptr, nullptr, &nCone, &nNl, nullptr,
                        nullptr, nullptr, nullptr);
    if (r) return r;
    if (nCone > 0) reducible = false;
    // The build has marked the quadratic terms, cones and the nonlinear pattern.
    if (nNl > 0) {
      nlRowCount.assign(static_cast<size_t>(nRows) + 1, 0);
      nlScratch.assign(static_cast<size_t>(nRows) + 1, 0);
      for (int j = 0; j < nCols; ++j) {
        int cnt = 0;
        r = KXgetNLPVariableDataj(model, j, &cnt, nlScratch.data(), nullptr);
        if (r) return r;
        for (int k = 0; k < cnt; ++k) nlRowCount[nlScratch[k]] += 1;
      }
      record->nlRowCount = nlRowCount.data();
      record->nlScratch = nlScratch.data();
    }
  } else {
    prop_lpdata_clear_nonlinear(&work);
  }

  if (!pre_record_init(record, 3 * (nCols + nIneq + nRows))) return KXERR_NOT_ENOUGH_MEMORY;
  record->nCols = nCols;
  record->nRows = nRows;
  record->model = model;

  const int cap = nCols + nIneq;
  ctx.lb = work.lower.data();
  ctx.ub = work.upper.data();
  ctx.work = &work;
  ctx.isInt = nullptr;
  ctx.colCount.assign(cap, -1);
  ctx.rowSlack.assign(nRows, 0);
  ctx.slackRow.assign(cap, 0);
  ctx.record = record;
  ctx.options = opt;
  ctx.keepBasis = basisMode == 0 || basisMode == 2;
  ctx.protectNonlinear = 1;
  ctx.level = level;
  ctx.feasTol = opt->dFeasTol;
  ctx.optTol = opt->dOptTol;
  ctx.model = model;
  ctx.printLevel = printLevel;
  ctx.timeLimit = timeLimit;
  ctx.startTime = model->pSolution ? model->pSolution->tsSolveStart : tim_now();

  // Basis mode 0 carries the model's basis through presolve; a model without one is
  // presolved without a start basis.
  if (basisMode == 0 && model->pSolution &&
      (model->pSolution->nBasisStatus == KX_STATUS_BASIC_OPTIMAL ||
       model->pSolution->nBasisStatus == KX_STATUS_LOADED)) {
    ctx.colBasis.assign(cap, -1);
    ctx.rowBasis.assign(nRows > 0 ? nRows : 1, -1);
    if (KXgetBasis(model, ctx.colBasis.data(), ctx.rowBasis.data()) != 0) {
      ctx.colBasis.clear();
      ctx.rowBasis.clear();
    }
  }

  for (int j = 0; j < nCols; ++j) ctx.colCount[j] = static_cast<int>(work.colMatrix[j].size());
  pre_compact_matrices(&ctx);
  if (prop_activity_compute(&work, ctx.rhs.data(), ctx.colCount) != 0) return KXERR_INTERNAL_ERROR;
  ctx.counts = {nRows, nCols, 0, 0, 0, 0, model};
  for (int j = 0; j < nCols; ++j) ctx.counts.nnz += ctx.colCount[j];

  if (level == 0 || !reducible) return 0;
  model->nPreActive = 1;
  for (int &v : model->anPreProgress) v = 0;
  model->anPreProgress[2] = ctx.counts.rows;
  model->anPreProgress[3] = ctx.counts.cols;
  model->anPreProgress[4] = ctx.counts.nnz;
  if (printLevel > 0) log_line(model, printLevel, "\n\ntpre       ncons      nvars         nnzA      time");

  if (pre_add_slacks(&ctx, record, &ctx.counts) == PRE_R_NOMEM) return KXERR_NOT_ENOUGH_MEMORY;
  int st = pre_log_pass(&ctx, "ini", 0, 1);
  if (st == PRE_R_TIMELIMIT) return KXERR_TIME_LIMIT_REACHED;
  if (st == PRE_R_INTERRUPT) return KXERR_USER_INTERRUPT;

  int loopChanged = 0, status = 0, changed = 0;
  const int lr = pre_pass_loop(&ctx, level, elimFill, &loopChanged);
  if (lr == PRE_R_INTERRUPT) return KXERR_USER_INTERRUPT;
  if (lr == PRE_R_TIMELIMIT) return KXERR_TIME_LIMIT_REACHED;
  if (lr == PRE_R_NOMEM) return KXERR_NOT_ENOUGH_MEMORY;
  if (lr == PRE_R_UNBOUNDED) status = PRE_STATUS_UNBOUNDED;
  else if (lr < 0) status = PRE_STATUS_INFEASIBLE;
  else changed = lr > 0;
  if (status >= 0 && work.nQuadTerms > 0 && (level & PRE_PASS_ELI)) {
    const int sr = pre_nonlinear_pass(&ctx, model, &ctx.counts, record);
    if (sr == PRE_R_NOMEM) return KXERR_NOT_ENOUGH_MEMORY;
    if (sr == 1) {
      changed = 1;
      st = pre_log_pass(&ctx, "spq", PRE_PASS_SP1, 1);
      if (st == PRE_R_TIMELIMIT) return KXERR_TIME_LIMIT_REACHED;
      if (st == PRE_R_INTERRUPT) return KXERR_USER_INTERRUPT;
    }
  }
  *pStatus = status;

  if (changed || (loopChanged && status < 0 && iuSol)) {
    const int er = pre_end_pass(&ctx, record, &ctx.counts);
    if (er == PRE_R_NOMEM) return KXERR_NOT_ENOUGH_MEMORY;
    if (er > 0) (void)pre_log_pass(&ctx, "end", PRE_PASS_SP1, 1);
    int result = 0;
    r = pre_build_reduced_model(pReduced, model, record, &ctx, &result);
    record->presolveStatus = status;
    if (r) return r;
    if (result < -1) {
      status = PRE_STATUS_OBJ_FAILED;
    } else if (result == -1) {
      status = PRE_STATUS_INFEASIBLE;
    } else if (result == 0) {
      status = status < 0 ? status : PRE_STATUS_NO_REDUCTION;
      record->intTop = record->realTop = 0;
    } else if (result == 1) {
      if (status >= 0) status = PRE_STATUS_REDUCED;
    } else if (result == 2) {
      record->presolvedObj = work.objConstant;
      if (status >= 0) status = PRE_STATUS_SOLVED;
    }
    *pStatus = status;
  }
  record->presolveStatus = *pStatus;
  // Nothing removed: the record keeps no reductions to undo.
  if (*pStatus == PRE_STATUS_NO_REDUCTION) record->intTop = record->realTop = 0;
  return 0;
}

}  // namespace

int pre_working_copy(KXmodel model, BbLpData *work, int spareCols, double dropTol,
                     std::vector<double> *rhs, std::vector<double> *cost) {
  int r = prop_lpdata_build(model, 1, 1, work, 0, spareCols, 0, dropTol, 0, 0);
  if (r) return r;
  // The working tolerance of the reductions; the driver sets its own.
  work->coefTol = 1e-10;
  rhs->assign(static_cast<size_t>(work->nRows), 0.0);
  cost->assign(static_cast<size_t>(work->nCols) + spareCols, 0.0);
  r = KXgetLPData(model, nullptr, nullptr, cost->data(), rhs->data(), nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr);
  if (r) prop_lpdata_free(work);
  return r;
}

int pre_presolve_lp(KXmodel model, KXmodel *pReduced, PresolveRecord *record, int level,
                    int elimFill, int printLevel, double timeLimit, int *pStatus,
                    int basisMode, int iuSol, int linear) {
  if (!model || !pReduced || !record || !pStatus || !model->pLpOptions)
    return KXERR_ILLEGAL_NULL_POINTER;
  *pReduced = nullptr;
  *pStatus = 0;
  record->presolveLevel = level;
  record->linearPath = linear;
  record->basisWanted = (basisMode == 0 || basisMode == 2) ? 1 : 0;
  record->driverMode = 1;
  if (!model->pfLogRelay) printLevel = 0;
  int r;
  try {
    r = run(model, pReduced, record, level, elimFill, printLevel, timeLimit, pStatus, basisMode,
            iuSol, linear);
  } catch (const std::bad_alloc &) {
    r = KXERR_NOT_ENOUGH_MEMORY;
  }
  model->nPreActive = 0;
  // The per-row nonlinear counts lived in the run's workspace.
  record->nlRowCount = nullptr;
  record->nlScratch = nullptr;
  if (printLevel > 0 && model->pfLogRelay) model->pfLogRelay(model, "\n\n", model->pvLogData);
  (void)pre_stack_trim_ints(record, record->intTop + 1);
  (void)pre_stack_trim_reals(record, record->realTop + 1);
  return r;
}

int pre_record_alloc(PresolveRecord **pRecord) {
  if (!pRecord) return KXERR_ILLEGAL_NULL_POINTER;
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(PresolveRecord), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  *pRecord = reinterpret_cast<PresolveRecord *>(raw);
  return 0;
}

int pre_record_level(const PresolveRecord *record) { return record ? record->presolveLevel : -1; }
int pre_record_path(const PresolveRecord *record) { return record ? record->nonlinearPath : -1; }
void pre_record_set_path(PresolveRecord *record, int path) {
  if (record) record->nonlinearPath = path;
}
int pre_record_basis_flag(const PresolveRecord *record) {
  return record ? record->basisWanted : 0;
}
