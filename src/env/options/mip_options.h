// The MIP option block: limits, tolerances, presolve, cut, heuristic, branching and
// feasibility-pump settings of the mixed-integer solver, and a few internal constants.
// The environment holds the defaults; each model holds its own copy (copied whole).
// The block holds no pointers.
//
// Time limits are one double each with an int and a double parameter; -1.0 means
// no limit.
#pragma once

struct MipOptions {
  double dTimeLimit;              // KX_IPARAM_MIP_TIMLIM / KX_DPARAM_MIP_TIMLIM (first double)
  int nPreLevel;                  // KX_IPARAM_MIP_PRELEVEL
  int nPreElimFill;               // KX_IPARAM_MIP_PRE_ELIM_FILL
  int nPreLevelTree;              // KX_IPARAM_MIP_PRELEVEL_TREE
  int nNodeSelRule;               // KX_IPARAM_MIP_NODESELRULE
  double dIntTol;                 // KX_DPARAM_MIP_INTTOL
  double dRelIntTol;              // KX_DPARAM_MIP_RELINTTOL
  double dRelOptTol;              // KX_DPARAM_MIP_RELOPTTOL
  double dAbsOptTol;              // KX_DPARAM_MIP_ABSOPTTOL
  double dObjThreshold;           // KX_DPARAM_MIP_OBJ_THRESHOLD
  double dMinAbsObjStep;          // KX_DPARAM_MIP_MINABSOBJSTEP
  double dPerOptTol;              // KX_DPARAM_MIP_PEROPTTOL
  double dZeroTol;                // zero tolerance
  double dPivotTol;               // MIP feasibility tolerance, set by the driver for each
                                  // solve; the sensitivity ranges read it as pivot tolerance
  double dBranchFraction;         // branching fraction
  double dPseudocostWeight;       // KX_DPARAM_MIP_PSEUDOCOST_WEIGT
  double dCutTol;                 // cut tolerance of the separators
  double dRedCostFixCutoff;       // KX_DPARAM_MIP_REDCOSTFIX_CUTOFF
  double dRedCostFixCutoffTree;   // KX_DPARAM_MIP_REDCOSTFIX_CUTOFF_TREE
  double dBigMForIntTol;          // KX_DPARAM_MIP_BIGM_FOR_INTTOL
  int nPseudocostRule;            // KX_IPARAM_MIP_PSEUDOCOST_RULE
  double dAoptTimeLimit;          // KX_IPARAM_MIP_AOPTTIMLIM / KX_DPARAM_MIP_AOPTTIMLIM
  double dLastSolTimeLimit;       // KX_IPARAM_MIP_LSOLTIMLIM / KX_DPARAM_MIP_LSOLTIMLIM
  int nNodePoolCapacity;          // initial number of node slots
  int nMaxCutPassTop;             // KX_IPARAM_MIP_MAXCUTPASS_TOP
  int nMaxCutPassTree;            // KX_IPARAM_MIP_MAXCUTPASS_TREE
  int nMakeCutInactiveCount;      // KX_IPARAM_MIP_MAKECUT_INACTIVE_COUNT
  double dAddCutPer;              // KX_DPARAM_MIP_ADDCUTPER
  double dAddCutPerTree;          // KX_DPARAM_MIP_ADDCUTPER_TREE
  double dAddCutObjTol;           // KX_DPARAM_MIP_ADDCUTOBJTOL
  int nTopOpt;                    // KX_IPARAM_MIP_TOPOPT
  int nNodeSolverMode;            // node-solver mode word
  int nConcurrentTopOptMode;      // KX_IPARAM_MIP_CONCURRENT_TOPOPTMODE
  int nReOpt;                     // KX_IPARAM_MIP_REOPT
  int nNodeSolverMode2;           // second mode word, copied into the B&B context
  int nConcurrentReOptMode;       // KX_IPARAM_MIP_CONCURRENT_REOPTMODE
  int nCutLevelTop;               // KX_IPARAM_MIP_CUTLEVEL_TOP
  int nCutLevelTree;              // KX_IPARAM_MIP_CUTLEVEL_TREE
  int nCutDepth;                  // KX_IPARAM_MIP_CUTDEPTH
  int nCutFreq;                   // KX_IPARAM_MIP_CUTFREQ
  int nAggCutLimTop;              // KX_IPARAM_MIP_AGGCUTLIM_TOP
  int nAggCutLimTree;             // KX_IPARAM_MIP_AGGCUTLIM_TREE
  double dCutoffObj;              // KX_DPARAM_MIP_CUTOFFOBJ
  int nUseCutoffObj;              // KX_IPARAM_MIP_USECUTOFFOBJ: 0 off, 1 set by the host,
                                  // 2 set from a known MIP solution
  int nBranchDir;                 // KX_IPARAM_MIP_BRANCHDIR
  int nStrongBranchLevel;         // KX_IPARAM_MIP_STRONGBRANCHLEVEL
  int nStrongBranchDoNum;         // KX_IPARAM_MIP_STRONGBRANCHDONUM
  int nTreeReorderLevel;          // KX_IPARAM_MIP_TREEREORDERLEVEL
  int nLocalBranchNum;            // KX_IPARAM_MIP_LOCALBRANCHNUM
  int nHeuLevel;                  // KX_IPARAM_MIP_HEULEVEL
  int nHeuMode;                   // KX_IPARAM_MIP_HEU_MODE
  int nEnumHeuMode;               // KX_IPARAM_MIP_ENUM_HEUMODE
  int nUseCutsHeu;                // KX_IPARAM_MIP_USE_CUTS_HEU
  int nFpMode;                    // KX_IPARAM_MIP_FP_MODE
  int nFpHeuMode;                 // KX_IPARAM_MIP_FP_HEU_MODE
  double dFpWeight;               // KX_DPARAM_MIP_FP_WEIGTH
  int nFpOptMethod;               // KX_IPARAM_MIP_FP_OPT_METHOD
  double dFpTimeLimit;            // KX_DPARAM_MIP_FP_TIMLIM
  int nFpIterLimit;               // KX_IPARAM_MIP_FP_ITRLIM
  int nMaxNumMipSolStorage;       // KX_IPARAM_MIP_MAXNUM_MIP_SOL_STORAGE
  int nBranchRule;                // KX_IPARAM_MIP_BRANCHRULE
  int nPrintLevel;                // KX_IPARAM_MIP_PRINTLEVEL
  int nPrePrintLevel;             // KX_IPARAM_MIP_PREPRINTLEVEL
  int nSolverType;                // KX_IPARAM_MIP_SOLVERTYPE
  double dHeuMinTimeLimit;        // KX_IPARAM_MIP_HEUMINTIMLIM / KX_DPARAM_MIP_HEUMINTIMLIM
  int nMaxNonImpCutPass;          // KX_IPARAM_MIP_MAXNONIMP_CUTPASS
  double dCutTimeLimit;           // KX_IPARAM_MIP_CUTTIMLIM / KX_DPARAM_MIP_CUTTIMLIM
  int nBranchPrio;                // KX_IPARAM_MIP_BRANCH_PRIO
  int nBranchLimit;               // KX_IPARAM_MIP_BRANCH_LIMIT
  double dIterLimit;              // KX_DPARAM_MIP_ITRLIM
  double dIterLimitSim;           // KX_DPARAM_MIP_ITRLIM_SIM
  double dIterLimitIpm;           // KX_DPARAM_MIP_ITRLIM_IPM
  double dIterLimitNlp;           // KX_DPARAM_MIP_ITRLIM_NLP
  int nScalingBound;              // KX_IPARAM_MIP_SCALING_BOUND
  int nKeepInMem;                 // KX_IPARAM_MIP_KEEPINMEM
  int nNlpConvex;                 // KX_IPARAM_NLP_CONVEX
  double dLBigM;                  // KX_DPARAM_MIP_LBIGM
  double dDelta;                  // KX_DPARAM_MIP_DELTA
  int nDualSolution;              // KX_IPARAM_MIP_DUAL_SOLUTION
  double dSwitchFacSimIpmIter;    // KX_DPARAM_MIP_SWITCHFAC_SIM_IPM_ITER
  double dSwitchFacSimIpmTime;    // KX_DPARAM_MIP_SWITCHFAC_SIM_IPM_TIME
  int nAnodesSwitchDf;            // KX_IPARAM_MIP_ANODES_SWITCH_DF
  int nUseIntZeroTol;             // KX_IPARAM_MIP_USE_INT_ZERO_TOL
  int nPreHeuLevel;               // KX_IPARAM_MIP_PREHEU_LEVEL
  int nPreHeuPreLevel;            // KX_IPARAM_MIP_PREHEU_PRE_LEVEL
  int nPreHeuPrintLevel;          // KX_IPARAM_MIP_PREHEU_PRINT_LEVEL
  int nPreHeuTcIterLim;           // KX_IPARAM_MIP_PREHEU_TC_ITERLIM
  int nPreHeuDfeVstLim;           // KX_IPARAM_MIP_PREHEU_DFE_VSTLIM
  int nPreHeuVarSeq;              // KX_IPARAM_MIP_PREHEU_VAR_SEQ
};

// Sets *pOptions to null, allocates a MipOptions block with every default and stores
// it there.  Returns 0, or 1 when the allocation fails.
int mip_options_create(MipOptions **pOptions);

// Fills an existing block with the defaults.
void mip_fill_default_options(MipOptions *opts);
