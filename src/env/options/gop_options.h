// The global-optimiser option block (parameters 400 to 433) with the run-time
// bookkeeping fields that the optimiser keeps per model.  The environment holds the
// defaults; each model holds its own copy, and derived models copy their parent's.
// The block holds no pointers.
#pragma once

struct GopOptions {
  double dOptTol;           // KX_DPARAM_GOP_OPTTOL
  double dFltTol;           // KX_DPARAM_GOP_FLTTOL
  double sol_dist_tol;      // two incumbents closer than this count as the same point
  double dBoxTol;           // KX_DPARAM_GOP_BOXTOL
  double dWidTol;           // KX_DPARAM_GOP_WIDTOL
  double dDeltaTol;         // KX_DPARAM_GOP_DELTATOL
  double rep_rat;           // box-reduction ratio; 0 turns the reduction off
  double prop_red_ratio;    // bound propagation counts a width ratio below this as tightened
  double dBndLim;           // KX_DPARAM_GOP_BNDLIM
  int nBndLimMode;          // KX_IPARAM_GOP_BNDLIM_MODE
  double obj_ubn_limit;     // upper limit on the objective of a run
  double obj_lbn_limit;     // lower limit on the objective of a run
  int nPrintLevel;          // KX_IPARAM_GOP_PRINTLEVEL
  int opt_model_mode;       // KX_IPARAM_GOP_OPT_MODE
  int nOptChkMd;            // KX_IPARAM_GOP_OPTCHKMD
  int nBranchMd;            // KX_IPARAM_GOP_BRANCHMD
  int nMaxWidMd;            // KX_IPARAM_GOP_MAXWIDMD
  int nPreLevel;            // KX_IPARAM_GOP_PRELEVEL
  int nCoreLevel;           // KX_IPARAM_GOP_CORELEVEL
  int nPostLevel;           // KX_IPARAM_GOP_POSTLEVEL
  int nBbSrchMd;            // KX_IPARAM_GOP_BBSRCHMD
  int nDecompPtMd;          // KX_IPARAM_GOP_DECOMPPTMD
  int nAlgReformMd;         // KX_IPARAM_GOP_ALGREFORMMD
  int nRelBrndMd;           // KX_IPARAM_GOP_RELBRNDMD
  int lp_solver_type;       // KX_IPARAM_GOP_LPSOPT
  int local_solve_method;   // KXoptimize method of the local sub-solves
  int flg_in_gop;           // nonzero while the model takes part in a global solve
  int seq_no;               // number of main-loop runs started on the model
  int nHeuMode;             // KX_IPARAM_GOP_HEU_MODE
  int nSuboutMode;          // KX_IPARAM_GOP_SUBOUT_MODE
  int nUseNlpSolve;         // KX_IPARAM_GOP_USE_NLPSOLVE
  int nLsolBranLim;         // KX_IPARAM_GOP_LSOLBRANLIM
  int nQuadMd;              // KX_IPARAM_GOP_QUADMD
  int nLimMode;             // KX_IPARAM_GOP_LIM_MODE
  double dTimeLimit;        // KX_IPARAM_GOP_TIMLIM / KX_DPARAM_GOP_TIMLIM
  double dBranchLimit;      // KX_IPARAM_GOP_BRANCH_LIMIT / KX_DPARAM_GOP_BRANCH_LIMIT
  double dIterLimit;        // KX_DPARAM_GOP_ITRLIM
  double dIterLimitSim;     // KX_DPARAM_GOP_ITRLIM_SIM
  double dIterLimitIpm;     // KX_DPARAM_GOP_ITRLIM_IPM
  double dIterLimitNlp;     // KX_DPARAM_GOP_ITRLIM_NLP
};

// Sets *pOptions to null, allocates a GopOptions block with every default and stores
// it there.  Returns 0, or 1 when the allocation fails.
int gop_options_create(GopOptions **pOptions);

// Fills an existing block with the defaults.
void gop_fill_default_options(GopOptions *opts);
