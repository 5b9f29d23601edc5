// The IIS/IUS option block (parameters 550 to 562): seven 8-byte words.  The
// environment holds the defaults; each model holds its own copy.
#pragma once

struct IisOptions {
  int nTopOpt;          // KX_IPARAM_IIS_TOPOPT
  int nReOpt;           // KX_IPARAM_IIS_REOPT
  int nPrintLevel;      // KX_IPARAM_IIS_PRINT_LEVEL
  int nUseSFilter;      // KX_IPARAM_IIS_USE_SFILTER
  int nUseEFilter;      // KX_IPARAM_IIS_USE_EFILTER
  int nInfeasNorm;      // KX_IPARAM_IIS_INFEAS_NORM
  double dIterLimit;    // KX_DPARAM_IIS_ITER_LIMIT / KX_IPARAM_IIS_ITER_LIMIT, -1 none
  int nTimeLimit;       // KX_IPARAM_IIS_TIME_LIMIT, whole seconds, -1 none
  int nIisAnalyzeLevel; // KX_IPARAM_IIS_ANALYZE_LEVEL
  int nIusAnalyzeLevel; // KX_IPARAM_IUS_ANALYZE_LEVEL
  int nMethod;          // KX_IPARAM_IIS_METHOD
  int nUseGop;          // KX_IPARAM_IIS_USE_GOP
};

// Sets *pOptions to null, allocates an IisOptions block with every default and stores
// it there.  Returns 0, or KXERR_NOT_ENOUGH_MEMORY (2001) when the allocation fails.
int iis_options_create(IisOptions **pOptions);

// Fills an existing block with the defaults.
void iis_fill_default_options(IisOptions *opts);
