// KXsolveSBD: a deterministic model solved by stage-block decomposition.  The stages
// come from the caller's arrays, from the model's staged block structure, or for a
// MIP from the split into integer (stage 0) and continuous (stage 1) columns.
#include <new>
#include <string>
#include <vector>

#include "decomp/block.h"
#include "decomp/sbd.h"
#include "model/model.h"
#include "model/solution.h"
#include "stoch/staged_record.h"
#include "stoch/stoc_data.h"

namespace {

// Turns a deterministic model into a staged one and hands it to the stochastic solver.
// dec_solve_sbd_with picks the route: caller-supplied stages go straight to solve_staged, a MIP
// without a usable staged block structure goes through dec_sbd_two_stage_mip, and the rest go
// through dec_sbd_block_staged. The MIP route derives two stages and ends in solve_staged too,
// whereas the block route loads the stages into the model itself, solves, and copies scenario 0
// back into the ordinary solution record. Progress and warnings go to the model's log relay, if it
// has one.
void log_text(KXmodel m, const char *text) {
  if (m->pfLogRelay) m->pfLogRelay(m, text, m->pvLogData);
}
void log_text(KXmodel m, const std::string &text) { log_text(m, text.c_str()); }

}  // namespace

// Builds the stages from column types and the matrix alone. *status is passed on to solve_staged
// and not written here, so a return before that call leaves it as the caller set it.
int dec_sbd_two_stage_mip(const SbdStocCalls &calls, KXmodel model, int nStages, int *status) {
  try {
    const int n = model->nVars, m = model->nCons;
    std::vector<int> starts(static_cast<size_t>(n) + 1), lengths(static_cast<size_t>(n) + 1),
        rows(static_cast<size_t>(model->nNonz) + 1);
    std::vector<char> types(static_cast<size_t>(n) + 1, 'C');
    int rc = KXgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, starts.data(), lengths.data(), nullptr,
                         rows.data(), nullptr, nullptr);
    if (!rc) rc = KXgetVarType(model, types.data());
    if (rc) return rc;
    // Rows start in stage 0 and move to stage 1 as soon as one continuous column has an entry in
    // them. With x integer and y continuous, a row holding only x stays in stage 0, and a row
    // holding x and y goes to stage 1.
    std::vector<int> colStage(static_cast<size_t>(n) + 1), rowStage(static_cast<size_t>(m) + 1, 0);
    int ints = 0, conts = 0;
    for (int j = 0; j < n; ++j) {
      const bool cont = types[static_cast<size_t>(j)] == 'C';
      colStage[static_cast<size_t>(j)] = cont ? 1 : 0;
      (cont ? conts : ints) += 1;
      if (cont)
        for (int p = starts[static_cast<size_t>(j)]; p < starts[static_cast<size_t>(j)] + lengths[static_cast<size_t>(j)]; ++p)
          rowStage[static_cast<size_t>(rows[static_cast<size_t>(p)])] = 1;
    }
    // The requested count only triggers this warning; the split has two stages whatever nStages
    // says.
    if (nStages != 2) log_text(model, "\nWarning: SBD solver is defaulting to 2 stages for MILPs.");
    for (int t = 0; t < 2; ++t) {
      int r = 0, c = 0;
      for (int i = 0; i < m; ++i) r += rowStage[static_cast<size_t>(i)] == t ? 1 : 0;
      for (int j = 0; j < n; ++j) c += colStage[static_cast<size_t>(j)] == t ? 1 : 0;
      log_text(model, "\nStage " + std::to_string(t) + " has " + std::to_string(r) + " rows, " + std::to_string(c) +
                          " columns...");
    }
    log_text(model, "\n");
    // Without integer columns stage 0 would have no columns, and without continuous ones stage 1
    // would have none, so either case is refused before any solve.
    if (ints == 0) {
      log_text(model, "\nWarning: Model does not have any integer variables in stage-0");
      return KXERR_DECOMPOSITION_STRUCTURE_NOT_COMPATIBLE;
    }
    if (conts == 0) {
      log_text(model, "\nWarning: Model does not have any continuous variables in stage-1");
      return KXERR_DECOMPOSITION_STRUCTURE_NOT_COMPATIBLE;
    }
    // The master keeps the model's truncation of infinite bounds (KX_DPARAM_STOC_INFBND).
    // Without it a master whose first cuts leave its integer columns free to grow has no
    // point to cut at, and a solvable MIP ended with an error; a converged master that
    // still rests on a truncated bound is reported unbounded by the decomposition loop.
    int lpPrint = 0, nlpPrint = 0;
    (void)KXgetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, &lpPrint);
    (void)KXgetModelIntParameter(model, KX_IPARAM_NLP_PRINTLEVEL, &nlpPrint);
    (void)KXsetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, 0);
    (void)KXsetModelIntParameter(model, KX_IPARAM_NLP_PRINTLEVEL, 0);
    int relaxStatus = 0;
    // Printing is silenced just for this solve, and the saved levels are put back before rc is
    // tested, so an error cannot leave the model silent.
    rc = KXoptimize(model, 0, &relaxStatus);
    (void)KXsetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, lpPrint);
    (void)KXsetModelIntParameter(model, KX_IPARAM_NLP_PRINTLEVEL, nlpPrint);
    if (rc) return rc;
    // Only an optimal solve supplies an objective for the cut. With another status the cut
    // settings stay as they were and the decomposition still runs.
    if (relaxStatus == KX_STATUS_OPTIMAL || relaxStatus == KX_STATUS_BASIC_OPTIMAL) {
      double obj = 0.0;
      rc = KXgetInfo(model, KX_DINFO_POBJ, &obj);
      if (!rc) rc = KXsetModelStocIntParameter(model, KX_IPARAM_STOC_SBD_OBJCUTFLAG, 1);
      if (!rc) rc = KXsetModelStocDouParameter(model, KX_DPARAM_STOC_SBD_OBJCUTVAL, obj);
      if (rc) return rc;
    }
    return calls.solve_staged(nullptr, model, 2, rowStage.data(), colStage.data(), status);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

// Errors are carried in rc instead of being returned at once: each later step is skipped when rc
// is set, and control still reaches the end, where the status is written and the changed settings
// are restored.
int dec_sbd_block_staged(const SbdStocCalls &calls, KXmodel model, int nStages, int *status) {
  int stocStatus = KX_STATUS_UNKNOWN;
  if (status) *status = KX_STATUS_UNKNOWN;
  // The program of the blocks is built in a record of its own (a host's program is put
  // back at the end), never on top of an earlier solve's.
  const StagedRecord record(model);
  // The three settings the staged solve changes, and whether each was read.
  const int ids[3] = {KX_IPARAM_STOC_CALC_EVPI, KX_IPARAM_STOC_AUTOAGGR, KX_IPARAM_STOC_BENCHMARK_SCEN};
  const int set[3] = {0, 0, -5};
  int saved[3] = {0, 0, 0};
  bool read[3] = {false, false, false};
  int rc = record.error();
  for (int k = 0; k < 3 && !rc; ++k) {
    rc = KXgetModelStocIntParameter(model, ids[k], &saved[k]);
    if (!rc) {
      // Marked before the new value is set, so a failed set is undone too. A setting that could
      // not be read is never restored, since its saved entry is just the initial 0.
      read[k] = true;
      rc = KXsetModelStocIntParameter(model, ids[k], set[k]);
    }
  }
  if (!rc && model->pStocData) model->pStocData->flags |= 0x40;
  try {
    const int n = model->nVars, m = model->nCons;
    int nb = 0, type = 0;
    if (!rc) {
      // An existing structure is used as it is, and nStages plays no part. Otherwise the model's
      // decomposition type must already ask for the staged form before one is searched for.
      if (model->pBlockStructure) {
        (void)KXgetBlockStructure(model, &nb, nullptr, nullptr, &type);
        if (nb < 2) rc = KXERR_INVALID_TIME_STAGE_NUMBER;
        else if (type != KX_DECOMP_STAGED) rc = KXERR_INVALID_DECOMPOSITION_TYPE;
      } else {
        int want = 0;
        (void)KXgetModelIntParameter(model, KX_IPARAM_DECOMPOSITION_TYPE, &want);
        if (want != KX_DECOMP_STAGED) {
          rc = KXERR_INVALID_DECOMPOSITION_TYPE;
        } else if (nStages >= 2 && m < nStages) {
          // Each stage of the split is a part of the rows, so fewer rows than stages leave
          // a stage without rows: that is the answer, not a failure of the split.
          log_text(model, "\n***Warning: No rows were assigned to stage " + std::to_string(nStages - 1) + ".\n");
          rc = KXERR_NO_ROWS_ASSIGNED_TO_STAGE;
        } else {
          // An nStages below 2 skips the row test above and is left for this call to judge.
          rc = KXfindBlockStructure(model, nStages, KX_DECOMP_STAGED);
        }
      }
    }
    std::vector<int> rowBlock(static_cast<size_t>(m) + 1), colBlock(static_cast<size_t>(n) + 1);
    // Read again with the arrays, for a found structure as well as an existing one. From here on
    // nb, not nStages, is the number of stages.
    if (!rc) rc = KXgetBlockStructure(model, &nb, rowBlock.data(), colBlock.data(), &type);
    if (!rc) {
      std::vector<int> firstRow(static_cast<size_t>(nb) + 1, -1);
      // Going from the last row down leaves the lowest row of each block: for rowBlock 1, 0, 1, 0
      // the result is row 1 for block 0 and row 0 for block 1. A block without rows keeps -1.
      for (int i = m - 1; i >= 0; --i) firstRow[static_cast<size_t>(rowBlock[static_cast<size_t>(i)])] = i;
      // Block numbers serve directly as stage numbers, so block k becomes stage k.
      rc = calls.load_stage_data(model, nb, rowBlock.data(), colBlock.data());
      std::vector<int> spar(static_cast<size_t>(nb));
      for (int k = 0; k < nb; ++k) spar[static_cast<size_t>(k)] = k;
      if (!rc) rc = calls.load_stoc_par_data(model, spar.data(), nullptr);
      // Stage 0 gets no event. Each later stage that has rows gets one, on its first row.
      for (int k = 1; k < nb && !rc; ++k)
        if (firstRow[static_cast<size_t>(k)] >= 0) rc = calls.add_row_rhs_event(model, k, firstRow[static_cast<size_t>(k)]);
    }
    if (!rc) {
      rc = KXsetModelStocIntParameter(model, KX_IPARAM_STOC_METHOD, 3);
      int reopt = 0;
      // Only the value 11 is replaced. If the setting cannot be read, rc stays 0 and the solve
      // goes on.
      if (!rc && KXgetModelStocIntParameter(model, KX_IPARAM_STOC_REOPT, &reopt) == 0 && reopt == 11)
        rc = KXsetModelStocIntParameter(model, KX_IPARAM_STOC_REOPT, 1);
    }
    if (!rc) rc = calls.solve_sp(model, &stocStatus);
    // Runs only after a solve without error, since it reads that solve's results. There is no
    // accumulator, because the counters are already in this model's own stochastic data.
    if (!rc) rc = dec_sbd_copy_solution_with(calls, model, stocStatus, nullptr);
    if (!rc) {
      int nCont = 0;
      (void)KXgetInfo(model, KX_IINFO_NUM_CONT, &nCont);
      LpNlpSolution *ls = model->pSolution;
      // Changes the copied LP record only; the caller's *status still receives stocStatus.
      if (nCont == n && ls && ls->nModelStatus == KX_STATUS_BASIC_OPTIMAL) ls->nModelStatus = ls->nPrimalStatus = KX_STATUS_OPTIMAL;
    }
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (status) *status = stocStatus;
  for (int k = 0; k < 3; ++k)
    if (read[k]) (void)KXsetModelStocIntParameter(model, ids[k], saved[k]);
  // Set only on failure, so a success does not clear an earlier error. Failed restores above are
  // ignored and cannot hide rc.
  if (rc) model->nLastError = rc;
  return rc;
}

int dec_solve_sbd_with(const SbdStocCalls &calls, KXmodel model, int nStages, const int *rowStage,
                       const int *colStage, int *status) {
  // Must come first, because log_text reads through the model.
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  log_text(model, "\nSBD solver is initializing.\n");
  int nlpVars = 0;
  if (KXgetInfo(model, KX_IINFO_NUM_NLP_VARS, &nlpVars) == 0 && nlpVars > 0) {
    log_text(model, "\nWarning: Nonlinear models are currently not supported with SBD solver.");
    return KXERR_DECOMPOSITION_STRUCTURE_NOT_COMPATIBLE;
  }
  int n = 0, m = 0, nCont = 0, nnz = 0;
  int rc = KXgetInfo(model, KX_IINFO_NUM_VARS, &n);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_CONS, &m);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_CONT, &nCont);
  if (!rc) rc = KXgetInfo(model, KX_IINFO_NUM_NONZ, &nnz);
  if (rc) return rc;
  if (rowStage && colStage) return calls.solve_staged(nullptr, model, nStages, rowStage, colStage, status);
  // One array without the other is an input error; the missing half is not derived.
  if (rowStage || colStage) return KXERR_ERROR_IN_INPUT;
  int nb = 0, type = 0;
  if (model->pBlockStructure) (void)KXgetBlockStructure(model, &nb, nullptr, nullptr, &type);
  // With 10 columns, 7 of them continuous, and no structure, the MIP split is used; a staged
  // structure of 3 blocks sends the same model to the block route. With all 10 continuous the
  // block route is taken whatever the structure, and it rejects one of another type.
  if (nCont < n && !(type == KX_DECOMP_STAGED && nb >= 2)) return dec_sbd_two_stage_mip(calls, model, nStages, status);
  return dec_sbd_block_staged(calls, model, nStages, status);
}

// Runs the front end with the library's own calls and turns an allocation failure that escapes the
// routes' own handlers into an error code, so that it does not cross the exported interface.
KXAPI int KXsolveSBD(KXmodel pModel, int nStages, const int *panRowStage, const int *panColStage, int *pnStatus) {
  try {
    return dec_solve_sbd_with(dec_sbd_default_calls(), pModel, nStages, panRowStage, panColStage, pnStatus);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
