#include "env/options/nlp_options.h"

#include <cstring>

#include "runtime/mem.h"

void nlp_fill_default_options(NlpOptions *o) {
  std::memset(o, 0, sizeof(*o));
  o->dIterLimit = 20000.0;
  o->eval_error_allowance = 5;
  o->nSolver = 7;
  o->nPrintLevel = 1;
  o->nSolveAsLp = 0;
  o->nPreLevel = 126;
  o->elastic_penalty = 256.0;
  o->infinite_bound = 1e20;
  o->dPstepFiniteDiff = 5e-7;
  o->zero_cost_tol = 1e-10;
  o->nDerivDiffType = 0;
  o->max_local_passes = 5.0;
  o->nSubSolver = 0;
  o->nUseKavorCrash = 1;
  o->option_countdown = 12;
  o->option_count = 12;
  o->dFeasTol = 1e-6;
  o->dRedGTol = 1e-7;
  o->rel_obj_tol = 1e-8;
  o->nStallIterLimit = 100;
  o->nUseCrash = 0;
  o->nUseSteepEdge = 0;
  o->nUseSlp = 0;
  o->nUseSelConEval = 0;
  o->nLinearz = 0;
  o->nLinearity = 0;
  o->nAutoDeriv = 0;
  o->nAutoHess = 0;
  o->nQuadChk = 0;
  o->nStartPoint = 1;
  o->nConvexRelax = 0;
  o->nCrAlgReform = 0;
  o->nMaxLocalSearch = 5;
  o->nFeasChk = 1;
  o->nConoptVer = 3;
  o->nMaxSup = -1;
}

int nlp_options_create(void * /*unused*/, NlpOptions **pOptions) {
  if (!pOptions) return 1;
  *pOptions = nullptr;
  char *block = nullptr;
  if (mem_calloc_chars(&block, sizeof(NlpOptions), MEM_HERE) != 0 || !block) return 1;
  NlpOptions *opts = reinterpret_cast<NlpOptions *>(block);
  nlp_fill_default_options(opts);
  *pOptions = opts;
  return 0;
}
