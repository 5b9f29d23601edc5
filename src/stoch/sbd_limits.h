// Limits of a stage-block run that reach its master solves.
#pragma once

struct StocData;
struct SbdNode;

// The master's own MIP limits (the values it took from the environment when it was
// created) and the run's: the calling model's MIP time and branch limits and the
// stochastic time limit.  Negative values stand for no limit.
struct SbdMasterLimits {
  bool read = false;
  double own_time = -1.0;  // master's MIP time limit per solve
  double budget = -1.0;    // seconds for the whole run, from the start of the stochastic solve
  int own_branch = -1;     // master's MIP branch limit
  int branch = -1;         // calling model's MIP branch limit
};

// Before a master solve: ends the run with 2017 when its time budget is spent, and
// gives an integer master the tighter of its own limits and the run's (the time left
// of the budget, the calling model's branch limit).  Errors of the parameter calls are
// returned.
int sbd_apply_master_limits(StocData *s, SbdNode *root, SbdMasterLimits *lim);
