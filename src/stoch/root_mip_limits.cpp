// The root of a decomposition run (the stage-block master, the nested-Benders root) is
// a model of its own, created in the environment: it holds the environment's MIP
// limits, not the calling model's, and the run's passes have no clock of their own.  A
// root whose tree never closes (free integer columns boxed only by the cut-back
// infinite bounds) then runs without end although the host asked for a limit on its
// model.  Before each root solve the root therefore takes the tighter of its own limits
// and the run's: what is left of the calling model's MIP time limit (and, for the
// stage-block method, of the stochastic time limit), counted from the start of the
// stochastic solve, and the calling model's MIP branch limit.
#include <algorithm>

#include "stoch/root_mip_limits.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"

namespace {

double tighter(double a, double b) {
  if (a < 0.0) return b;
  if (b < 0.0) return a;
  return std::min(a, b);
}

int tighter(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

int read_limits(StocData *s, KXmodel root, bool mip, bool stocTime, RootMipLimits *lim) {
  double t = -1.0;
  if (mip) {
    int rc = KXgetModelDouParameter(root, KX_DPARAM_MIP_TIMLIM, &lim->own_time);
    if (!rc) rc = KXgetModelIntParameter(root, KX_IPARAM_MIP_BRANCH_LIMIT, &lim->own_branch);
    if (!rc) rc = KXgetModelDouParameter(s->model, KX_DPARAM_MIP_TIMLIM, &t);
    if (!rc) rc = KXgetModelIntParameter(s->model, KX_IPARAM_MIP_BRANCH_LIMIT, &lim->branch);
    if (rc) return rc;
  }
  lim->budget = stocTime ? tighter(t, s->opt.time_lim) : t;
  lim->read = true;
  return 0;
}

}  // namespace

int root_apply_mip_limits(StocData *s, KXmodel root, bool mip, bool stocTime, RootMipLimits *lim) {
  if (!s || !s->model || !root) return 0;
  if (!lim->read) {
    const int rc = read_limits(s, root, mip, stocTime, lim);
    if (rc) return rc;
  }
  double left = -1.0;
  if (lim->budget >= 0.0) {
    left = lim->budget - (sp_clock_seconds() - s->results.clock_start);
    if (left <= 0.0) return KXERR_TIME_LIMIT_REACHED;
  }
  if (!mip) return 0;
  int rc = KXsetModelDouParameter(root, KX_DPARAM_MIP_TIMLIM, tighter(lim->own_time, left));
  if (!rc) rc = KXsetModelIntParameter(root, KX_IPARAM_MIP_BRANCH_LIMIT, tighter(lim->own_branch, lim->branch));
  return rc;
}
