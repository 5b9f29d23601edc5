// The master of a stage-block run is a model of its own, created in the environment:
// it holds the environment's MIP limits, not the calling model's, and the run's passes
// have no clock of their own.  A master whose tree never closes (free integer columns
// boxed only by the cut-back infinite bounds) then runs without end although the host
// asked for a limit on its model.  Before each master solve the master therefore takes
// the tighter of its own limits and the run's: what is left of the calling model's MIP
// time limit or of the stochastic time limit (both counted from the start of the
// stochastic solve), and the calling model's MIP branch limit.  A limit reached inside
// the master's MIP solve ends the run with that solve's code (2017, 2037).
#include <algorithm>

#include "kavor.h"
#include "stoch/sbd_limits.h"
#include "stoch/sbd_records.h"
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

int read_limits(StocData *s, KXmodel master, bool mip, SbdMasterLimits *lim) {
  double t = -1.0;
  if (mip) {
    int rc = KXgetModelDouParameter(master, KX_DPARAM_MIP_TIMLIM, &lim->own_time);
    if (!rc) rc = KXgetModelIntParameter(master, KX_IPARAM_MIP_BRANCH_LIMIT, &lim->own_branch);
    if (!rc) rc = KXgetModelDouParameter(s->model, KX_DPARAM_MIP_TIMLIM, &t);
    if (!rc) rc = KXgetModelIntParameter(s->model, KX_IPARAM_MIP_BRANCH_LIMIT, &lim->branch);
    if (rc) return rc;
  }
  lim->budget = tighter(t, s->opt.time_lim);
  lim->read = true;
  return 0;
}

}  // namespace

int sbd_apply_master_limits(StocData *s, SbdNode *root, SbdMasterLimits *lim) {
  if (!root->bm || !root->bm->model) return 0;
  KXmodel master = root->bm->model;
  const bool mip = sbd_mip_root(s, root);
  if (!lim->read) {
    const int rc = read_limits(s, master, mip, lim);
    if (rc) return rc;
  }
  double left = -1.0;
  if (lim->budget >= 0.0) {
    left = lim->budget - (sp_clock_seconds() - s->results.clock_start);
    if (left <= 0.0) {
      sbd_log(s, 1, "\nTime limit of %g seconds reached before the master solve", lim->budget);
      return KXERR_TIME_LIMIT_REACHED;
    }
  }
  if (!mip) return 0;
  int rc = KXsetModelDouParameter(master, KX_DPARAM_MIP_TIMLIM, tighter(lim->own_time, left));
  if (!rc) rc = KXsetModelIntParameter(master, KX_IPARAM_MIP_BRANCH_LIMIT, tighter(lim->own_branch, lim->branch));
  return rc;
}
