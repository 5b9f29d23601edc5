// State of one fix-and-solve run, shared by its selection stage and the rest of the run.
#pragma once

#include <vector>

#include "mip/heur/fix_and_solve.h"
#include "mip/heur/tree_submip.h"

struct BnbContext;

struct FixSolveRun {
  const FixSolveConfig &cfg;
  BnbContext *ctx;
  int n = 0, m = 0, nI = 0;
  double s = 1.0;                    // objective sense multiplier
  const double *x = nullptr;         // node relaxation point
  std::vector<double> v;             // column scores
  std::vector<int> savedLB, savedUB;
  std::vector<int> colStatus, rowStatus;
  HeuBasis basis;
  bool hasBasis = false;
  int basisOk = 0;
  const double *inc = nullptr;       // incumbent point (first reference)
  const double *alt = nullptr;       // stored alternative point (second reference)
  int HL0 = 0;
  double fracTol = 0.0;
  int c = 0;                         // candidate limit
  int cCls = 0, c5 = 0, c716 = 0, nFrac = 0, cPos = 0, cBig = 0;
  double t = 0.0;                    // sub-MIP time
  double zRef = 0.0, delta = 0.0, vMax = 0.0;
  int cutoffFlag = 0;
  bool manyClasses = false;
  int T = 0, F = 0, Fset = 0, Fimp = 0, fixedEmpty = 0;
  int attempt = 0, used = 0, fail = 0, raise = 0, bonus = 0;
  bool levelSettled = false, resolved = false, secondAttempt = false;
  std::vector<long long> records;    // 8-byte candidate records (and the mark array)
  std::vector<int> list;

  FixSolveRun(const FixSolveConfig &c0, BnbContext *c1) : cfg(c0), ctx(c1) {}
  bool incumbent() const;
  bool mainSearch() const;
  bool heurSub() const { return !mainSearch(); }
  bool linear() const;
  // Node relaxation solve at a location; refreshes the node point on an optimal status
  // and copies a time limit or an interrupt into the run's status.  The solve status.
  int resolve(int site);
  // Selection: fixes columns in the context's integer bounds.
  void select();
};

// The reference objective of a run in the minimisation form: the incumbent's objective
// when the search has one (haveInc), else the context's objective target; lowered to the
// cutoff when the cutoff is in use.  Sets *cutoffFlag when the value is an objective
// bound from an incumbent or the cutoff; leaves it alone otherwise.
double fs_reference_objective(const BnbContext *ctx, bool haveInc, int *cutoffFlag);

// Whether the set-row rule, having fixed more than ten columns, ends the selection.  In
// the outer searches it does; two or more nested solves down, a run whose fixings are
// still short of its working target goes on with the bound-row rules and the dive.
bool fs_set_rule_ends_selection(int nestDepth, int target, int fixed);

// What decides the heuristic level of a run's sub-MIP.
struct FsLevelInputs {
  double rootLpSeconds = 0.0;  // L, the root relaxation time
  int HL0 = 0;                 // the working model's level at entry
  int nI = 0, m = 0, setRows = 0, fixed = 0;
  int raise = 0, bonus = 0, structural = 0, backtracks = 0;
  bool mainSearch = true, levelSettled = false;
  int nestDepth = 0, depthLimit = 0;  // depthLimit 0: none
};

// The heuristic level the run's sub-MIP is solved with.  A run whose working model has
// reached its nesting-depth limit solves with level 1.
int fs_submip_heuristic_level(const FsLevelInputs &in);
