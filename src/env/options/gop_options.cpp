#include "env/options/gop_options.h"

#include <cstring>

#include "runtime/mem.h"

void gop_fill_default_options(GopOptions *o) {
  std::memset(o, 0, sizeof(*o));
  o->dOptTol = 1e-6;
  o->dFltTol = 1e-10;
  o->sol_dist_tol = 0.05;
  o->dBoxTol = 1e-6;
  o->dWidTol = 1e-4;
  o->dDeltaTol = 1e-7;
  o->rep_rat = 0.6;
  o->prop_red_ratio = 0.9999;
  o->dBndLim = 1e10;
  o->nBndLimMode = 2;
  o->obj_ubn_limit = 1e30;
  o->obj_lbn_limit = -1e30;
  o->nPrintLevel = 1;
  o->opt_model_mode = 1;
  o->nOptChkMd = 2;
  o->nBranchMd = 5;
  o->nMaxWidMd = 0;
  o->nPreLevel = 1022;
  o->nCoreLevel = 30;
  o->nPostLevel = 6;
  o->nBbSrchMd = 1;
  o->nDecompPtMd = 1;
  o->nAlgReformMd = 18;
  o->nRelBrndMd = 0;
  o->lp_solver_type = 2;
  o->local_solve_method = 4;
  o->flg_in_gop = 0;
  o->seq_no = 0;
  o->nHeuMode = 0;
  o->nSuboutMode = 1;
  o->nUseNlpSolve = 1;
  o->nLsolBranLim = -1;
  o->nQuadMd = 0;
  o->nLimMode = 1;
  o->dTimeLimit = -1.0;
  o->dBranchLimit = -1.0;
  o->dIterLimit = -1.0;
  o->dIterLimitSim = -1.0;
  o->dIterLimitIpm = -1.0;
  o->dIterLimitNlp = -1.0;
}

int gop_options_create(GopOptions **pOptions) {
  if (!pOptions) return 1;
  *pOptions = nullptr;
  char *block = nullptr;
  if (mem_calloc_chars(&block, sizeof(GopOptions), MEM_HERE) != 0 || !block) return 1;
  GopOptions *opts = reinterpret_cast<GopOptions *>(block);
  gop_fill_default_options(opts);
  *pOptions = opts;
  return 0;
}
