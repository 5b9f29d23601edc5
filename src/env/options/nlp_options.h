// The NLP option block: options of the nonlinear solvers (parameters 200 to 229
// except KX_IPARAM_NLP_CONVEX, which lives in MipOptions) and a few internal
// settings.  The environment holds the defaults; each model holds its own copy.
// The block holds no pointers.
#pragma once

struct NlpOptions {
  double dIterLimit;        // KX_DPARAM_NLP_ITRLMT / KX_IPARAM_NLP_ITRLMT (first double)
  int eval_error_allowance; // evaluation errors allowed per row
  int nSolver;              // KX_IPARAM_NLP_SOLVER
  int nPrintLevel;          // KX_IPARAM_NLP_PRINTLEVEL
  int nSolveAsLp;           // KX_IPARAM_NLP_SOLVE_AS_LP
  int nPreLevel;            // KX_IPARAM_NLP_PRELEVEL
  double elastic_penalty;   // cost of the elastic columns of the crash start
  double infinite_bound;    // bound magnitude the crash start treats as absent
  double dPstepFiniteDiff;  // KX_DPARAM_NLP_PSTEP_FINITEDIFF
  double zero_cost_tol;     // cost coefficients not above this count as zero
  int nDerivDiffType;       // KX_IPARAM_NLP_DERIV_DIFFTYPE
  double max_local_passes;  // passes of the local solve (below 1 counts as 1)
  int nSubSolver;           // KX_IPARAM_NLP_SUBSOLVER
  int nUseKavorCrash;       // KX_IPARAM_NLP_USE_KAVOR_CRASH
  int option_countdown;     // options still to hand out by the option callback
  int option_count;         // value the countdown returns to
  double dFeasTol;          // KX_DPARAM_NLP_FEASTOL
  double dRedGTol;          // KX_DPARAM_NLP_REDGTOL
  double rel_obj_tol;       // relative objective tolerance handed to the solver
  int nStallIterLimit;      // KX_IPARAM_NLP_STALL_ITRLMT
  int nUseCrash;            // KX_IPARAM_NLP_USE_CRASH
  int nUseSteepEdge;        // KX_IPARAM_NLP_USE_STEEPEDGE
  int nUseSlp;              // KX_IPARAM_NLP_USE_SLP
  int nUseSelConEval;       // KX_IPARAM_NLP_USE_SELCONEVAL
  int nLinearz;             // KX_IPARAM_NLP_LINEARZ
  int nLinearity;           // KX_IPARAM_NLP_LINEARITY
  int nAutoDeriv;           // KX_IPARAM_NLP_AUTODERIV
  int nAutoHess;            // KX_IPARAM_NLP_AUTOHESS
  int nQuadChk;             // KX_IPARAM_NLP_QUADCHK
  int nStartPoint;          // KX_IPARAM_NLP_STARTPOINT
  int nConvexRelax;         // KX_IPARAM_NLP_CONVEXRELAX
  int nCrAlgReform;         // KX_IPARAM_NLP_CR_ALG_REFORM
  int nMaxLocalSearch;      // KX_IPARAM_NLP_MAXLOCALSEARCH
  int nFeasChk;             // KX_IPARAM_NLP_FEASCHK
  int nConoptVer;           // KX_IPARAM_NLP_CONOPT_VER
  int nMaxSup;              // KX_IPARAM_NLP_MAXSUP
};

// Sets *pOptions to null, allocates an NlpOptions block with every default and stores
// it there.  Returns 0, or 1 when the allocation fails.  The first argument is unused.
int nlp_options_create(void *unused, NlpOptions **pOptions);

// Fills an existing block with the defaults.
void nlp_fill_default_options(NlpOptions *opts);
