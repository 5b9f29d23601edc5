// Room: the option blocks of the environment (LP, MIP, NLP, global, IIS, stochastic),
// one file each; the environment holds the defaults and every model its own copy.
//
// The LP option block: LP, simplex, interior-point, basis-factor (LU) and general
// solver options.  The environment holds the defaults for new models; every model
// holds its own copy, copied byte for byte.  The block holds no pointers.
//
// Fields set by a parameter name it in their comment; the others are internal state
// that the solvers keep per model.  The layout is fixed: the presolve level and the
// presolve fill limit are the first two ints and are copied together.
#pragma once

struct LpOptions {
  int nPreLevel;               // KX_IPARAM_LP_PRELEVEL
  int nPreElimFill;            // KX_IPARAM_SOLVER_PRE_ELIM_FILL (negative stored as 0)
  double dIterLimit;           // KX_IPARAM_LP_ITRLMT / KX_DPARAM_LP_ITRLMT, -1 none
  int nOprFree;                // KX_IPARAM_LP_OPRFREE
  int nPAlloc;                 // KX_IPARAM_LP_PALLOC
  int nRefacFreq;              // KX_IPARAM_SPLEX_REFACFRQ
  int nScale;                  // KX_IPARAM_LP_SCALE
  int nPrimalPricing;          // KX_IPARAM_SPLEX_PPRICING
  int nDualPricing;            // KX_IPARAM_SPLEX_DPRICING
  int nPartialPricing;         // KX_IPARAM_LP_PPARTIAL
  int nDualPrimalSwitch;       // KX_IPARAM_LP_DPSWITCH
  double dInfinity;            // KX_DPARAM_LP_INFINITY
  double dBoundInf;            // KX_DPARAM_LP_BNDINF
  double dPertFeasTol;         // KX_DPARAM_SOLVER_PERT_FEASTOL
  double dFeasTol;             // KX_DPARAM_SOLVER_FEASTOL
  double dOptTol;              // KX_DPARAM_SOLVER_OPTTOL
  double dMinFeasTol;          // KX_DPARAM_LP_MIN_FEASTOL
  double dMinOptTol;           // KX_DPARAM_LP_MIN_OPTTOL
  double dMaxFeasTol;          // KX_DPARAM_LP_MAX_FEASTOL
  double dMaxOptTol;           // KX_DPARAM_LP_MAX_OPTTOL
  double dPerturbThreshold;    // floor of the pivot zero tolerance in dual phase 2
  double dPivZeroTol;          // KX_DPARAM_LP_PIV_ZEROTOL
  double dPivBigTol;           // KX_DPARAM_LP_PIV_BIGTOL
  double dAijZeroTol;          // KX_DPARAM_LP_AIJ_ZEROTOL
  int nRatioRange;             // KX_IPARAM_LP_RATRANGE
  double dBigM;                // KX_DPARAM_LP_BIGM
  int nSpxTrace;               // KX_IPARAM_LP_PRTFG
  int nIuSol;                  // KX_IPARAM_SOLVER_IUSOL
  int nRestart;                // KX_IPARAM_SOLVER_RESTART
  int nUseCutoff;              // KX_IPARAM_SOLVER_USECUTOFFVAL: 1 while a cutoff is active
  double dCutoff;              // KX_DPARAM_SOLVER_CUTOFFVAL
  int nPrintLevel;             // KX_IPARAM_LP_PRINTLEVEL
  double dCallbackFreq;        // KX_DPARAM_CALLBACKFREQ, seconds; negative: no periodic call
  int nObjScaled;              // set by the scaling step of every simplex set-up
  int nLpDriverActive;         // 1 while the LP driver runs
  int nBnbMode;                // nonzero on the working model of a branch-and-bound solve
  int nNoStats;                // while set, readers and statistics reports log no statistics
  int nNoStats2;               // second statistics-suppression flag
  int nAllowCtrlBreak;         // KX_IPARAM_ALLOW_CNTRLBREAK
  int nIpmSol;                 // KX_IPARAM_SOLVER_IPMSOL
  int nCheckErrors;            // KX_IPARAM_CHECK_FOR_ERRORS
  int nBarrierSolver;          // KX_IPARAM_BARRIER_SOLVER
  int nProbToSolve;            // KX_IPARAM_PROB_TO_SOLVE
  int nSpxNoResult;            // set when a simplex run leaves no result; the LP driver
                               // then frees the kept work context and clears it
  int nDualRatio;              // KX_IPARAM_LP_DRATIO
  int nMpsObjStyle;            // KX_IPARAM_MPS_OBJ_WRITESTYLE
  int nDualPhase;              // KX_IPARAM_SPLEX_DUAL_PHASE
  int nPricingSwitch;          // primal pricing-switch state (1, then 2 after a switch)
  int nConcurrentMode;         // KX_IPARAM_SOLVER_CONCURRENT_OPTMODE
  // Interior-point tolerances, filled from the interior-point library at environment
  // creation.
  double dIpmTolInfeas;        // KX_DPARAM_IPM_TOL_INFEAS
  double dIpmCoTolInfeas;      // KX_DPARAM_IPM_CO_TOL_INFEAS
  double dIpmTolPath;          // KX_DPARAM_IPM_TOL_PATH
  double dIpmCoTolPfeas;       // KX_DPARAM_IPM_CO_TOL_PFEAS
  double dIpmTolPfeas;         // KX_DPARAM_IPM_TOL_PFEAS
  double dIpmTolRelStep;       // KX_DPARAM_IPM_TOL_REL_STEP
  double dIpmTolPsafe;         // KX_DPARAM_IPM_TOL_PSAFE
  double dIpmTolDfeas;         // KX_DPARAM_IPM_TOL_DFEAS
  double dIpmCoTolDfeas;       // KX_DPARAM_IPM_CO_TOL_DFEAS
  double dIpmTolDsafe;         // KX_DPARAM_IPM_TOL_DSAFE
  double dIpmTolMuRed;         // KX_DPARAM_IPM_TOL_MU_RED
  double dIpmCoTolMuRed;       // KX_DPARAM_IPM_CO_TOL_MU_RED
  double dIpmBasisRelTolS;     // KX_DPARAM_IPM_BASIS_REL_TOL_S
  double dIpmBasisTolS;        // KX_DPARAM_IPM_BASIS_TOL_S
  double dIpmBasisTolX;        // KX_DPARAM_IPM_BASIS_TOL_X
  double dIpmBiLuTolRelPiv;    // KX_DPARAM_IPM_BI_LU_TOL_REL_PIV
  int nIpmNumThreads;          // KX_IPARAM_IPM_NUM_THREADS
  int nIpmMaxIterations;       // KX_IPARAM_IPM_MAX_ITERATIONS
  int nIpmOffColTrh;           // KX_IPARAM_IPM_OFF_COL_TRH
  int nIpmCheckConvexity;      // KX_IPARAM_IPM_CHECK_CONVEXITY (-1 during a convexity check)
  // Basis-factor options; -1 (or a negative double) asks the LU package for its own
  // default.
  int nLuNumCandidates;        // KX_IPARAM_LU_NUM_CANDITS
  int nLuMaxUpdates;           // KX_IPARAM_LU_MAX_UPDATES
  int nLuPrintLevel;           // KX_IPARAM_LU_PRINT_LEVEL
  int nLuUpdateType;           // KX_IPARAM_LU_UPDATE_TYPE
  int nLuUsePivCol;            // KX_IPARAM_LU_USE_PIVCOL
  int nLuPivMode;              // KX_IPARAM_LU_PIVMOD (stored only)
  double dLuEpsDiag;           // KX_DPARAM_LU_EPS_DIAG
  double dLuEpsNonz;           // KX_DPARAM_LU_EPS_NONZ
  double dLuEpsPivAbs;         // KX_DPARAM_LU_EPS_PIVABS
  double dLuEpsPivRel;         // KX_DPARAM_LU_EPS_PIVREL
  double dLuIniRcond;          // KX_DPARAM_LU_INI_RCOND
  double dLuSpvTolUpdate;      // KX_DPARAM_LU_SPVTOL_UPDATE
  double dLuSpvTolFtran;       // KX_DPARAM_LU_SPVTOL_FTRAN
  double dLuSpvTolBtran;       // KX_DPARAM_LU_SPVTOL_BTRAN
  int nBnbSetupFlag;           // written and read by the branch-and-bound set-up only
  int nUseExternal;            // KX_IPARAM_SPLEX_USE_EXTERNAL
  int nStocDebugMask;          // KX_IPARAM_STOC_DEBUG_MASK
  int nDecompositionType;      // KX_IPARAM_DECOMPOSITION_TYPE
  int nFmtIsSql;               // KX_IPARAM_FMT_ISSQL
  // Markers of nested solves and of the cut pool, kept per model.
  int nNlpIterMode;            // 1 during a local nonlinear solve, -1 during the
                               // post-solve re-optimisation, else 0
  int nDualSolveMode;          // set while the model is solved through its explicit dual
  int nRandSeeded;             // 1 while a solve that seeded the random generator runs
  int nCutRowsInLp;            // the cut pool's rows are part of the model's LP
  int nTopRelax;               // set while a branch and bound solves its top relaxation
};

// Allocates an LpOptions block with every default and stores it in *pOptions.
// Returns 0, or 1 when the allocation fails (*pOptions is then left untouched).
// The first argument is unused.  The interior-point fields get the fixed values that
// apply without the interior-point library; environment creation overwrites them.
int spx_default_options(void *unused, LpOptions **pOptions);

// Fills an existing block with the defaults.
void spx_fill_default_options(LpOptions *opts);
