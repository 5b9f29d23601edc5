#include "env/options/lp_options.h"

#include <cstring>

#include "runtime/mem.h"

void spx_fill_default_options(LpOptions *o) {
  std::memset(o, 0, sizeof(*o));
  o->nPreLevel = 126;
  o->nPreElimFill = 1000;
  o->dIterLimit = -1.0;
  o->nOprFree = 1;
  o->nPAlloc = 5;
  o->nRefacFreq = 200;
  o->nScale = 1;
  o->nPrimalPricing = -1;
  o->nDualPricing = -1;
  o->nPartialPricing = 0;
  o->nDualPrimalSwitch = 1;
  o->dInfinity = 1e30;
  o->dBoundInf = 1e15;
  o->dPertFeasTol = 1e-12;
  o->dFeasTol = 1e-7;
  o->dOptTol = 1e-7;
  o->dMinFeasTol = 5e-9;
  o->dMinOptTol = 5e-9;
  o->dMaxFeasTol = 5e-5;
  o->dMaxOptTol = 5e-5;
  o->dPerturbThreshold = 1e-10;
  o->dPivZeroTol = 1e-8;
  o->dPivBigTol = 1e-5;
  o->dAijZeroTol = 1e-16;
  o->nRatioRange = 7;
  o->dBigM = 1e6;
  o->nSpxTrace = 0;
  o->nIuSol = 0;
  o->nRestart = 0;
  o->nUseCutoff = 0;
  o->dCutoff = -1e30;
  o->nPrintLevel = 0;
  o->dCallbackFreq = 0.5;
  o->nAllowCtrlBreak = 1;
  o->nIpmSol = 0;
  o->nCheckErrors = 0;
  o->nBarrierSolver = 4;
  o->nProbToSolve = 0;
  o->nDualRatio = 1;
  o->nMpsObjStyle = 2;
  o->nDualPhase = 0;
  o->nPricingSwitch = 1;
  o->nConcurrentMode = 0;

  // Interior-point settings as they stand without the interior-point library;
  // environment creation replaces them with the library's own defaults.
  o->dIpmTolInfeas = 1e-8;
  o->dIpmCoTolInfeas = 1e-8;
  o->dIpmTolPath = 1e-8;
  o->dIpmCoTolPfeas = 1e-8;
  o->dIpmTolPfeas = 1e-10;
  o->dIpmTolRelStep = 0.995;
  o->dIpmTolPsafe = 1.0;
  o->dIpmTolDfeas = 1e-10;
  o->dIpmCoTolDfeas = 1e-10;
  o->dIpmTolDsafe = 1.0;
  o->dIpmTolMuRed = 1e-8;
  o->dIpmCoTolMuRed = 1e-8;
  o->dIpmBasisRelTolS = 1e-12;
  o->dIpmBasisTolS = 1e-7;
  o->dIpmBasisTolX = 1e-7;
  o->dIpmBiLuTolRelPiv = 0.9999;
  o->nIpmNumThreads = 1;
  o->nIpmMaxIterations = 1000;
  o->nIpmOffColTrh = 40;
  o->nIpmCheckConvexity = 1;

  o->nLuNumCandidates = 4;
  o->nLuMaxUpdates = 500;
  o->nLuPrintLevel = 2;
  o->nLuUpdateType = 1;
  o->nLuUsePivCol = 0;
  o->nLuPivMode = 0;
  o->dLuEpsDiag = 1e-6;
  o->dLuEpsNonz = 2.22044604925032e-16;
  o->dLuEpsPivAbs = 1e-10;
  o->dLuEpsPivRel = 0.01;
  o->dLuIniRcond = 0.01;
  o->dLuSpvTolUpdate = 0.001;
  o->dLuSpvTolFtran = 0.2;
  o->dLuSpvTolBtran = 0.1;

  o->nUseExternal = 0;
  o->nStocDebugMask = 0;
  o->nDecompositionType = 1;
  o->nFmtIsSql = 0;
}

int spx_default_options(void * /*unused*/, LpOptions **pOptions) {
  if (!pOptions) return 1;
  char *block = nullptr;
  if (mem_calloc_chars(&block, sizeof(LpOptions), MEM_HERE) != 0 || !block) return 1;
  LpOptions *opts = reinterpret_cast<LpOptions *>(block);
  spx_fill_default_options(opts);
  *pOptions = opts;
  return 0;
}
