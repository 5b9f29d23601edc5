// The fix-and-solve framework of the tree heuristics: one configured run fixes a large
// part of the integer columns at values suggested by the relaxation, the incumbent or
// the last pump point, solves the rest as a sub-MIP and cuts off what it settled.
#pragma once

struct BnbContext;
struct CutStats;

// The configuration of one run.
struct FixSolveConfig {
  BnbContext *context;
  double *dwork;        // 3n + m doubles
  int *iwork;           // basis statuses and their saved copies
  int dworkSize;
  int iworkSize;
  int *cutsAdded;
  int cutLimit;         // rows and bounds are added only while *cutsAdded < cutLimit
  int candidateLimit;   // <= 0: n
  int lpLive;
  int timeFactor;
  int retry;
  int fixLevel;
  double fracTol;
  double objTol;
  int *status;
  int *fixedOut;
  CutStats *cutStats;
  int *progressOut;
  int diveFlag;
  int *diveStopOut;
  int *stopFlag;
  int structural;
  int *noPointOut;
  int *incompleteOut;
  int depthHint;
  int rins;
  int submipMode;
  int *target;
  int *setRuleOut;
  int *runCount;
  int *backtrackCount;
  int pumpFirst;
  int *iwork2;          // nInt ints
};

// One run: 0 nothing, 1 an improving point, 2 a row or bound was added; negated
// (-max(value, 1)) when the last sub-MIP proved its neighbourhood empty.
int heu_fix_and_solve(const FixSolveConfig &cfg);
