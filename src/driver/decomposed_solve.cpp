// Decomposed solve of a linear model: the block finder splits the model into
// independent blocks, each block (with the linking columns of block 0) is solved as a
// model of its own, the block solutions go into the full model's solution record, and
// the full model is solved once more with decomposition switched off, starting from
// the basis assembled from the blocks.
#include "model/hook_forward.h"
#include "driver/decomposed_solve.h"

#include <cstdio>
#include <new>
#include <vector>

#include "decomp/block.h"
#include "model/model.h"
#include "model/queries.h"
#include "model/solution.h"

namespace {

// Owns one block model for one turn of the block loop.
struct BlockModel {
  KXmodel m = nullptr;
  ~BlockModel() {
    if (m) KXdeleteModel(&m);
  }
};

void log_line(KXmodel m, int printLevel, const char *text) {
  if (printLevel > 0 && m->pfLogRelay && m->pfLogFunc) m->pfLogRelay(m, text, m->pvLogData);
}

// A full-model index from a block model's back map: k, or -k-1 for a linking entry.
int decode(int k) { return k < 0 ? -k - 1 : k; }

bool usable(int status) {
  return status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL ||
         status == KX_STATUS_FEASIBLE || status == KX_STATUS_LOCAL_OPTIMAL;
}

// Iteration counts of the block solves whose results were kept.
struct Accumulated {
  double barIter = 0.0, simIter = 0.0, nlpIter = 0.0;
  int spxCount[3] = {0, 0, 0};
  void add(const LpNlpSolution *s) {
    barIter += s->dBarIter;
    simIter += s->dSimIter;
    nlpIter += s->dNlpIter;
    for (int k = 0; k < 3; ++k) spxCount[k] += s->anSpxCount[k];
  }
  void into(LpNlpSolution *s) const {
    s->dBarIter += barIter;
    s->dSimIter += simIter;
    s->dNlpIter += nlpIter;
    for (int k = 0; k < 3; ++k) s->anSpxCount[k] += spxCount[k];
  }
};

// Gives the block model what it takes from the full model before the build.
int inherit_settings(KXmodel full, KXmodel block) {
  mdl_forward_hooks(block, full, HOOK_PROGRESS | HOOK_LOG | HOOK_INCUMBENT);
  block->dObjPrintMul = full->dObjPrintMul;
  int v = 0;
  double d = 0.0;
  int rc = KXgetModelIntParameter(full, KX_IPARAM_LP_PRELEVEL, &v);
  if (!rc) rc = KXsetModelIntParameter(block, KX_IPARAM_LP_PRELEVEL, v);
  if (!rc) rc = KXgetModelIntParameter(full, KX_IPARAM_SOLVER_PRE_ELIM_FILL, &v);
  if (!rc) rc = KXsetModelIntParameter(block, KX_IPARAM_SOLVER_PRE_ELIM_FILL, v);
  if (!rc) rc = KXgetModelDouParameter(full, KX_DPARAM_MIP_TIMLIM, &d);
  if (!rc) rc = KXsetModelDouParameter(block, KX_DPARAM_MIP_TIMLIM, d);
  if (!rc) rc = KXgetModelDouParameter(full, KX_DPARAM_NLP_ITRLMT, &d);
  if (!rc) rc = KXsetModelDouParameter(block, KX_DPARAM_NLP_ITRLMT, d);
  return rc;
}

// Carries the solution of a block model into the full model's record.
void copy_block_solution(const BlockModel &b, LpNlpSolution *full) {
  const LpNlpSolution *s = b.m->pSolution;
  const BlockStructure *map = b.m->pBlockStructure;
  for (int j = 0; j < b.m->nVars; ++j) {
    const int o = decode(map->panColBlock[j]);
    full->padX[o] = s->padX[j];
    full->padDj[o] = s->padDj[j];
    full->panCstatus[o] = s->panCstatus[j];
  }
  for (int i = 0; i < b.m->nCons; ++i) {
    const int o = decode(map->panRowBlock[i]);
    full->padS[o] = s->padS[i];
    full->padY[o] = s->padY[i];
    full->panRstatus[o] = s->panRstatus[i];
  }
}

int solve_by_blocks(KXmodel model, int method) {
  int nVars = 0, nCons = 0, nQC = 0, nCone = 0, nNlp = 0, nNlpObj = 0;
  int rc = KXgetDimensions(model, &nVars, &nCons, nullptr, nullptr, &nQC, &nCone, &nNlp, &nNlpObj,
                           nullptr, nullptr, nullptr);
  if (rc) return rc;
  if (nQC > 0 || nCone > 0 || nNlp > 0 || nNlpObj > 0) return 0;
  int P = 0;
  if ((rc = KXgetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, &P)) != 0) return rc;
  std::vector<int> rowBlock(nCons), colBlock(nVars);
  // A matrix without entries has no block at all (the finder refuses to store such a
  // structure): the model goes to the ordinary roads as a connected one does.
  if (!mdl_matrix_has_entries(model)) {
    log_line(model, P, "\nFalling back to the original model...\n");
    return 0;
  }
  int nB = 0, type = 0;
  if ((rc = KXfindBlockStructure(model, 0, 2)) != 0 ||
      (rc = KXgetBlockStructure(model, &nB, rowBlock.data(), colBlock.data(), &type)) != 0)
    return rc;
  if (nB <= 1) {
    log_line(model, P, "\nFalling back to the original model...\n");
    return 0;
  }
  // The record of the full model, sized for it, receives the block solutions.
  if ((rc = mdl_resize_lp_solution(model)) != 0) return rc;
  LpNlpSolution *full = model->pSolution;
  full->dPobj = full->dDobj = full->dPinfeas = full->dDinfeas = 0.0;
  Accumulated acc;
  for (int k = 1; k < nB; ++k) {
    BlockModel b;
    b.m = KXcreateModel(model->pEnv, &rc);
    if (!b.m) return rc ? rc : KXERR_NOT_ENOUGH_MEMORY;
    int nv = 0, nc = 0;
    if ((rc = inherit_settings(model, b.m)) != 0 || (rc = dec_extract_block_model(model, b.m, k, 1)) != 0 ||
        (rc = KXgetDimensions(b.m, &nv, &nc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr)) != 0)
      return rc;
    if (P > 0 && model->pfLogRelay && model->pfLogFunc) {
      char text[64];
      std::snprintf(text, sizeof text, "\n\nSolving subproblem %d\n", k);
      model->pfLogRelay(model, text, model->pvLogData);
    }
    if ((rc = KXsetModelIntParameter(b.m, KX_IPARAM_LP_PRINTLEVEL, P)) != 0) return rc;
    const int r = KXoptimize(b.m, method, nullptr);
    if (r == KXERR_INTERNAL_ERROR || r == KXERR_NOT_ENOUGH_MEMORY) return r;
    if ((r == KXERR_USER_INTERRUPT || r == KXERR_TIME_LIMIT_REACHED) && k != nB - 1) return r;
    const LpNlpSolution *s = b.m->pSolution;
    if (!s) return r ? r : KXERR_INTERNAL_ERROR;
    full->nPrimalStatus = s->nPrimalStatus;
    full->nBasisStatus = s->nBasisStatus;
    full->nDualStatus = s->nDualStatus;
    full->nModelStatus = s->nPrimalStatus;
    if (s->nPrimalStatus == KX_STATUS_UNBOUNDED && !r) {
      // An unbounded block makes the model unbounded only when every other block and
      // every row outside the blocks can be satisfied, which the blocks solved so far
      // do not tell: the ordinary roads decide on the whole model.
      return mdl_init_lp_solution(model);
    }
    if (!usable(s->nPrimalStatus)) return r;
    acc.add(s);
    full->dPobj += s->dPobj;
    full->dDobj += s->dDobj;
    full->dPinfeas += s->dPinfeas;
    full->dDinfeas += s->dDinfeas;
    copy_block_solution(b, full);
  }
  // Linking columns and rows start nonbasic at a finite bound and basic respectively.
  for (int j = 0; j < nVars; ++j) {
    if (colBlock[j] != 0) continue;
    full->padDj[j] = model->padC[j];
    full->panCstatus[j] = model->padL[j] > -1e30  ? KX_BASTYPE_ATLO
                          : model->padU[j] >= 1e30 ? KX_BASTYPE_FNUL
                                                   : KX_BASTYPE_ATUP;
  }
  for (int i = 0; i < nCons; ++i) {
    if (rowBlock[i] != 0) continue;
    full->padS[i] = full->padY[i] = 0.0;
    full->panRstatus[i] = 0;
  }
  log_line(model, P, "\n\nBuilding solution for the original model.\n\n");
  // The final solve must not decompose again: type 1 for its length, whatever happens.
  int kept = 2;
  if ((rc = KXgetModelIntParameter(model, KX_IPARAM_DECOMPOSITION_TYPE, &kept)) != 0) return rc;
  if ((rc = KXsetModelIntParameter(model, KX_IPARAM_DECOMPOSITION_TYPE, 1)) != 0) return rc;
  const int r = KXoptimize(model, KX_METHOD_AUTO, nullptr);
  const int restored = KXsetModelIntParameter(model, KX_IPARAM_DECOMPOSITION_TYPE, kept);
  if (r) return r;
  if (model->pSolution) acc.into(model->pSolution);
  return restored;
}

}  // namespace

int opt_solve_decomposed(KXmodel model, int method, int decompositionType) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (decompositionType != 2) return KXERR_INVALID_DECOMPOSITION_TYPE;
  try {
    return solve_by_blocks(model, method);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
