#include "env/options/mip_options.h"

#include <cstring>

#include "runtime/mem.h"

void mip_fill_default_options(MipOptions *o) {
  std::memset(o, 0, sizeof(*o));
  o->dTimeLimit = -1.0;
  o->nPreLevel = 1022;
  o->nPreElimFill = 100;
  o->nPreLevelTree = 686;
  o->nNodeSelRule = 4;
  o->dIntTol = 1e-6;
  o->dRelIntTol = 8e-6;
  o->dRelOptTol = 1e-6;
  o->dAbsOptTol = 0.0;
  o->dObjThreshold = -1e30;
  o->dMinAbsObjStep = 0.0;
  o->dPerOptTol = 1e-5;
  o->dZeroTol = 1e-10;
  o->dPivotTol = 1e-7;
  o->dBranchFraction = 0.5;
  o->dPseudocostWeight = 6.25;
  o->dCutTol = 1e-6;
  o->dRedCostFixCutoff = 0.99;
  o->dRedCostFixCutoffTree = 0.9;
  o->dBigMForIntTol = 1e8;
  o->nPseudocostRule = 0;
  o->dAoptTimeLimit = 100.0;
  o->dLastSolTimeLimit = -1.0;
  o->nNodePoolCapacity = 32000;
  o->nMaxCutPassTop = 100;
  o->nMaxCutPassTree = 2;
  o->nMakeCutInactiveCount = 20;
  o->dAddCutPer = 0.75;
  o->dAddCutPerTree = 0.75;
  o->dAddCutObjTol = 1.5625e-5;
  o->nTopOpt = 0;
  o->nNodeSolverMode = 2;
  o->nConcurrentTopOptMode = 0;
  o->nReOpt = 0;
  o->nNodeSolverMode2 = 2;
  o->nConcurrentReOptMode = 0;
  o->nCutLevelTop = 24574;
  o->nCutLevelTree = 20478;
  o->nCutDepth = 5;
  o->nCutFreq = 10;
  o->nAggCutLimTop = -1;
  o->nAggCutLimTree = 3;
  o->dCutoffObj = 0.0;
  o->nUseCutoffObj = 0;
  o->nBranchDir = 0;
  o->nStrongBranchLevel = 10;
  o->nStrongBranchDoNum = 3;
  o->nTreeReorderLevel = 10;
  o->nLocalBranchNum = 0;
  o->nHeuLevel = 3;
  o->nHeuMode = 0;
  o->nEnumHeuMode = 4;
  o->nUseCutsHeu = -1;
  o->nFpMode = 1;
  o->nFpHeuMode = 0;
  o->dFpWeight = 1.0;
  o->nFpOptMethod = 0;
  o->dFpTimeLimit = 1800.0;
  o->nFpIterLimit = 500;
  o->nMaxNumMipSolStorage = 0;
  o->nBranchRule = 0;
  o->nPrintLevel = 2;
  o->nPrePrintLevel = 0;
  o->nSolverType = 0;
  o->dHeuMinTimeLimit = 0.0;
  o->nMaxNonImpCutPass = 3;
  o->dCutTimeLimit = -1.0;
  o->nBranchPrio = 0;
  o->nBranchLimit = -1;
  o->dIterLimit = -1.0;
  o->dIterLimitSim = -1.0;
  o->dIterLimitIpm = -1.0;
  o->dIterLimitNlp = -1.0;
  o->nScalingBound = 10000;
  o->nKeepInMem = 1;
  o->nNlpConvex = 1;
  o->dLBigM = 100000.0;
  o->dDelta = 1e-6;
  o->nDualSolution = 0;
  o->dSwitchFacSimIpmIter = -1.0;
  o->dSwitchFacSimIpmTime = -1.0;
  o->nAnodesSwitchDf = 50000;
  o->nUseIntZeroTol = 0;
  o->nPreHeuLevel = -1;
  o->nPreHeuPreLevel = 10;
  o->nPreHeuPrintLevel = 0;
  o->nPreHeuTcIterLim = 20000000;
  o->nPreHeuDfeVstLim = 200;
  o->nPreHeuVarSeq = -1;
}

int mip_options_create(MipOptions **pOptions) {
  if (!pOptions) return 1;
  *pOptions = nullptr;
  char *block = nullptr;
  if (mem_calloc_chars(&block, sizeof(MipOptions), MEM_HERE) != 0 || !block) return 1;
  MipOptions *opts = reinterpret_cast<MipOptions *>(block);
  mip_fill_default_options(opts);
  *pOptions = opts;
  return 0;
}
