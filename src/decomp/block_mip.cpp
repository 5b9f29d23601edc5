// The MIP solve by total decomposition: the model's independent blocks are found,
// each is solved as a MIP of its own, and the results are combined into the model's
// MIP solution; the driver's own search is then skipped.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <vector>

#include "decomp/block.h"
#include "mip/mip_pending.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "model/queries.h"
#include "model/solution.h"
#include "runtime/timestamp.h"

namespace {

struct Log {
  KXmodel m;
  int level;
  void line(bool always, const char *fmt, ...) const __attribute__((format(printf, 3, 4)));
  void error(int code) const {
    if (!m->pfLogRelay) return;
    char text[512] = {0};
    (void)KXgetErrorMessage(m->pEnv, code, text);
    m->pfLogRelay(m, text, m->pvLogData);
  }
};

void Log::line(bool always, const char *fmt, ...) const {
  if ((!always && level <= 0) || !m->pfLogRelay) return;
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  m->pfLogRelay(m, buf, m->pvLogData);
}

// What one solved block keeps: its MIP status, objective and bound, and its point.
struct BlockRecord {
  int status = 0;
  double objective = 0.0, bound = 0.0;
  std::vector<double> x;
  std::vector<int> colMap;  // block-model column -> source column (-j-1 linking)
};

// A block model made in the model's environment, with its host's callbacks and the
// settings the block solves share with it.
KXmodel new_block_model(KXmodel model, int *err) {
  KXmodel b = KXcreateModel(model->pEnv, err);
  if (!b) return nullptr;
  mdl_forward_hooks(b, model, HOOK_PROGRESS | HOOK_LOG | HOOK_INCUMBENT);
  double d = 0.0;
  int v = 0;
  if (KXgetModelDouParameter(model, KX_DPARAM_OBJPRINTMUL, &d) == 0) (void)KXsetModelDouParameter(b, KX_DPARAM_OBJPRINTMUL, d);
  if (KXgetModelIntParameter(model, KX_IPARAM_LP_PRELEVEL, &v) == 0) (void)KXsetModelIntParameter(b, KX_IPARAM_LP_PRELEVEL, v);
  if (KXgetModelIntParameter(model, KX_IPARAM_SOLVER_PRE_ELIM_FILL, &v) == 0)
    (void)KXsetModelIntParameter(b, KX_IPARAM_SOLVER_PRE_ELIM_FILL, v);
  if (KXgetModelDouParameter(model, KX_DPARAM_MIP_TIMLIM, &d) == 0) (void)KXsetModelDouParameter(b, KX_DPARAM_MIP_TIMLIM, d);
  if (KXgetModelDouParameter(model, KX_DPARAM_NLP_ITRLMT, &d) == 0) (void)KXsetModelDouParameter(b, KX_DPARAM_NLP_ITRLMT, d);
  return b;
}

void add_counters(MipSolution *to, const MipSolution *from) {
  to->nLpCount += from->nLpCount;
  to->nBranchCount += from->nBranchCount;
  to->dSimIter += from->dSimIter;
  to->dBarIter += from->dBarIter;
  to->dNlpIter += from->dNlpIter;
  for (int i = 0; i < 3; ++i) to->anRefactor[i] += from->anRefactor[i];
  to->tsTotTime = tim_add(to->tsTotTime, from->tsTotTime);
  to->tsOptTime = tim_add(to->tsOptTime, from->tsOptTime);
}

void report(KXmodel model, const Log &log, int result) {
  MipSolution *ms = model->pMipSolution;
  const int status = ms ? ms->nMipStatus : KX_STATUS_UNKNOWN;
  const bool P = log.level > 0;
  double pfeas = 0.0, intfeas = 0.0;
  int nerr = 0;
  auto violations = [&](bool always) {
    if (mpre_solution_violations(model, &pfeas, &intfeas, &nerr, 0, 0) == 1) {
      log.line(always, "\nInfeasibility of solution: %2.1e", pfeas);
      log.line(always, "\nInteger infeasibility of solution: %2.1e\n\n", intfeas);
    }
  };
  switch (status) {
    case KX_STATUS_OPTIMAL:
      if (!P) break;
      log.line(false, "\nSolved the original MIP to optimality.");
      log.line(false, "\nObjective value: %f", ms->dMipObj);
      violations(false);
      if (model->nQCnnz == 0 && model->nNLPnnz == 0 && model->nNLPobj == 0)
        log.line(false, "Number of LPs solved      : %d\n", ms->nLpCount);
      else
        log.line(false, "Number of NLPs solved     : %d\n", ms->nLpCount);
      log.line(false, "Number of Branch's solved : %d \n", ms->nBranchCount);
      log.line(false, "Number of simplex iter    : %g\n", ms->dSimIter);
      if (model->pfFuncEval) log.line(false, "Number of nlp     iter    : %g\n", ms->dNlpIter);
      log.line(false, "Total time(seconds) used in BB : %f\n", tim_centiseconds(ms->tsTotTime) / 100.0);
      break;
    case KX_STATUS_INFEASIBLE:
      log.line(false, "\nThe original model is infeasible.\n");
      break;
    case KX_STATUS_UNBOUNDED:
      log.line(false, "\nThe original model is unbounded.\n");
      break;
    case KX_STATUS_FEASIBLE:
      log.line(false, "\nBest IP = %f", ms->dMipObj);
      log.line(false, "\nGlobal bound = %f", ms->dBestBound);
      violations(true);
      break;
    case KX_STATUS_UNKNOWN:
      if (result == KXERR_USER_INTERRUPT) log.line(false, "\nCould not solve the subpoblem.\n ");
      else log.line(false, "\nCould not decompose the original model.\n ");
      break;
    default:
      break;
  }
}

int solve_blocks(KXmodel model, const Log &log, std::vector<BlockRecord> &rec) {
  int n = 0, m = 0, qnnz = 0, conennz = 0, nlp = 0, nlpObj = 0;
  int rc = KXgetDimensions(model, &n, &m, nullptr, nullptr, &qnnz, &conennz, &nlp, &nlpObj, nullptr, nullptr,
                           nullptr);
  if (rc) return rc;
  if (qnnz > 0 || conennz > 0 || nlp > 0 || nlpObj > 0) return 0;
  std::vector<int> rowBlock(static_cast<size_t>(m) + 1), colBlock(static_cast<size_t>(n) + 1);
  // A matrix without entries has no block (the finder refuses to store such a
  // structure): the search of the whole model takes it, as it takes a connected one.
  if (!mdl_matrix_has_entries(model)) return 0;
  rc = KXfindBlockStructure(model, 0, 2);
  if (rc) return rc;
  int nb = 0, type = 0;
  rc = KXgetBlockStructure(model, &nb, rowBlock.data(), colBlock.data(), &type);
  if (rc) return rc;
  if (nb < 2) return 0;
  // Rows of block 0 may not hold entries: they would tie the blocks.
  bool linkingRows = false;
  long long linkingEntries = 0;
  for (int i = 0; i < m; ++i) linkingRows = linkingRows || rowBlock[i] == 0;
  if (linkingRows) {
    for (int j = 0; j < n; ++j) {
      const int b = model->paiAcols[j], len = model->panAcols ? model->panAcols[j] : model->paiAcols[j + 1] - b;
      for (int p = b; p < b + len; ++p) linkingEntries += rowBlock[model->paiArows[p]] == 0 ? 1 : 0;
    }
    if (linkingEntries > 0) return KXERR_INFORMATION_NOT_AVAILABLE;
    log.line(false, "\nWarning: linking rows are empty.\n");
    // No block sees an empty row: one whose right-hand side rules out zero activity
    // makes the whole model infeasible whatever the blocks find, so the search of the
    // whole model settles it.
    for (int i = 0; i < m; ++i) {
      if (rowBlock[i] != 0) continue;
      const char t = model->pachConTypes[i];
      const double r = model->padB[i];
      if ((t == 'E' && r != 0.0) || (t == 'L' && r < 0.0) || (t == 'G' && r > 0.0)) return 0;
    }
  }
  rec.assign(static_cast<size_t>(nb), BlockRecord());
  MipSolution *whole = model->pMipSolution;
  int unboundedStatus = 0;  // unbounded, or infeasible-or-unbounded when a block was; 0 for none
  for (int k = 1; k < nb; ++k) {
    int err = 0;
    KXmodel b = new_block_model(model, &err);
    if (!b) return err ? err : KXERR_NOT_ENOUGH_MEMORY;
    struct Deleter {
      KXmodel *p;
      ~Deleter() {
        if (*p) KXdeleteModel(p);
      }
    } del{&b};
    rc = dec_extract_block_model(model, b, k, 1);
    if (rc) return rc;
    // The maps back are read before the solve, which may drop the block structure.
    BlockRecord &r = rec[static_cast<size_t>(k)];
    const int bn = b->nVars;
    r.colMap.assign(b->pBlockStructure->panColBlock, b->pBlockStructure->panColBlock + bn);
    log.line(false, "\nSolving subproblem %d\n", k);
    int st = 0;
    const int solveRc = KXsolveMIP(b, &st);
    if (solveRc == KXERR_INTERNAL_ERROR || solveRc == KXERR_NOT_ENOUGH_MEMORY) return solveRc;
    const bool stopped = solveRc == KXERR_USER_INTERRUPT || solveRc == KXERR_TIME_LIMIT_REACHED;
    if (stopped && k != nb - 1) return solveRc;
    const MipSolution *bs = b->pMipSolution;
    const int status = bs ? bs->nMipStatus : KX_STATUS_UNKNOWN;
    // An unbounded block settles nothing while a later block may still be infeasible,
    // which makes the whole model infeasible: the other blocks are solved first.
    const bool unbounded = status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB;
    if (unbounded && !stopped) {
      // A block that may be infeasible leaves the whole model the same doubt.
      if (unboundedStatus != KX_STATUS_INFORUNB) unboundedStatus = status;
      continue;
    }
    if (status != KX_STATUS_OPTIMAL && status != KX_STATUS_FEASIBLE) {
      whole->nMipStatus = unboundedStatus && status != KX_STATUS_INFEASIBLE ? unboundedStatus : status;
      if (solveRc) log.error(solveRc);
      return stopped ? solveRc : 0;
    }
    r.status = status;
    r.objective = bs->dMipObj;
    r.bound = bs->dBestBound;
    if (bs->padX) r.x.assign(bs->padX, bs->padX + std::min(bn, bs->nXLen));
    r.x.resize(static_cast<size_t>(bn), 0.0);
    add_counters(whole, bs);
    // A stop in the last block is reported after its record is combined.
    if (stopped) {
      if (unboundedStatus) whole->nMipStatus = unboundedStatus;
      return solveRc;
    }
  }
  if (unboundedStatus) whole->nMipStatus = unboundedStatus;
  return 0;
}

}  // namespace

int dec_solve_mip_by_blocks(KXmodel model, int type) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  int level = 0;
  (void)KXgetModelIntParameter(model, KX_IPARAM_MIP_PRINTLEVEL, &level);
  const Log log{model, level};
  int result = 0;
  if (type != 2) {
    result = KXERR_INVALID_DECOMPOSITION_TYPE;
    log.error(result);
    report(model, log, result);
    return result;
  }
  if (!model->pMipSolution && mdl_init_mip_solution(model) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  MipSolution *whole = model->pMipSolution;
  std::vector<BlockRecord> rec;
  try {
    result = solve_blocks(model, log, rec);
  } catch (const std::bad_alloc &) {
    result = KXERR_NOT_ENOUGH_MEMORY;
  }
  whole = model->pMipSolution;
  const bool combine = rec.size() >= 2 && rec[1].status != 0 &&
                       (result == 0 || result == KXERR_USER_INTERRUPT || result == KXERR_TIME_LIMIT_REACHED) &&
                       whole->nMipStatus == KX_STATUS_UNKNOWN;
  if (result && result != KXERR_USER_INTERRUPT && result != KXERR_TIME_LIMIT_REACHED) log.error(result);
  if (combine) {
    // Every block model carries the objective constant and the linking columns: they
    // count once, with the values of block model 1.
    bool all = true;
    for (size_t k = 1; k < rec.size(); ++k) all = all && rec[k].status != 0;
    if (!all) {
      whole->nMipStatus = KX_STATUS_UNKNOWN;
    } else {
      log.line(false, "\n\nBuilding solution for the original model.\n\n");
      const int n = model->nVars;
      const double s = model->nObjSense == KX_MAX ? -1.0 : 1.0;
      if ((whole->nXLen < n || !whole->padX) && mdl_resize_mip_solution(model) != 0) return KXERR_NOT_ENOUGH_MEMORY;
      whole = model->pMipSolution;
      std::vector<double> x(static_cast<size_t>(n), 0.0);
      int status = KX_STATUS_OPTIMAL;
      double obj = model->dObjConst, bound = model->dObjConst;
      for (size_t k = 1; k < rec.size(); ++k) {
        const BlockRecord &r = rec[k];
        double own = 0.0;
        for (size_t p = 0; p < r.colMap.size(); ++p) {
          const int code = r.colMap[p];
          const int j = code >= 0 ? code : -code - 1;
          const double cx = model->padC[j] * r.x[p];
          if (code >= 0) {
            x[static_cast<size_t>(j)] = r.x[p];
          } else {
            own += cx;
            if (k == 1) x[static_cast<size_t>(j)] = r.x[p];
          }
        }
        // The block's own share: its objective less the constant and linking columns.
        const double shared = model->dObjConst + own;
        const double blockObj = r.objective - shared;
        // The bound side in the model's sense; a block proven optimal is bounded by its
        // objective.
        const double side = r.status == KX_STATUS_OPTIMAL ? r.objective
                            : s > 0                        ? std::min(r.bound, r.objective)
                                                           : std::max(r.bound, r.objective);
        const double blockBound = side - shared;
        obj += blockObj;
        bound += blockBound;
        if (k == 1) {
          obj += own;
          bound += own;
        }
        if (status == KX_STATUS_OPTIMAL) status = r.status;
      }
      whole->nMipStatus = status;
      whole->dMipObj = obj;
      whole->dBestBound = bound;
      std::copy(x.begin(), x.end(), whole->padX);
    }
  }
  report(model, log, result);
  return result;
}
