// Limits of a decomposition run that reach the MIP solves of its root (the master of
// the stage-block method, the root node of nested Benders).
#pragma once

#include "kavor.h"

struct StocData;

// The root model's own MIP limits (the values it took from the environment when it was
// created) and the run's: the calling model's MIP time and branch limits and, when the
// method takes it, the stochastic time limit.  Negative values stand for no limit.
struct RootMipLimits {
  bool read = false;
  double own_time = -1.0;  // root's MIP time limit per solve
  double budget = -1.0;    // seconds for the whole run, from the start of the stochastic solve
  int own_branch = -1;     // root's MIP branch limit
  int branch = -1;         // calling model's MIP branch limit
};

// Before a root solve: 2017 when the run's time budget is spent; otherwise an integer
// root (mip) takes the tighter of its own limits and the run's (the time left of the
// budget, the calling model's branch limit).  stocTime adds the stochastic time limit
// to the budget.  Errors of the parameter calls are returned.
int root_apply_mip_limits(StocData *s, KXmodel root, bool mip, bool stocTime, RootMipLimits *lim);

// Whether a solve's error is a limit the host set (time or branch limit): the run
// ends with it instead of reading the status the stopped solve left.
inline bool root_limit_reached(int rc) {
  return rc == KXERR_TIME_LIMIT_REACHED || rc == KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND;
}
