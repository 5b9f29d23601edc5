// The state of one pump loop, shared by the main loop, its reactions to a new target
// and the pump on the auxiliary model (which continues the main loop's iteration).
#pragma once

#include <vector>

#include "mip/heur/pump/pump.h"

struct FpLoop {
  BnbContext *ctx = nullptr;
  KXmodel w = nullptr;
  int n = 0, m = 0, nInt = 0;
  // Arguments.
  double hardLimit = -1.0, softLimit = -1.0;
  int variant = 1, flag8 = 0, flag9 = 0, rowCount = 0;
  const int *rowList = nullptr;
  int keepTime = 0;
  // Working data.
  std::vector<double> target, next, savedCost, obj, weights, x, slacks, startPoint, startCopy;
  std::vector<int> index, mask, flipCount, stall, colBasis, rowBasis, work;
  FpSetMarks marks;
  std::vector<int> markRows, markList;
  FpHistory hist;
  NodeLpSolution rec{};
  FpRowRecord objRow;
  bool basisSaved = false, useMask = false, haveCopy = false;
  int maskResult = 0;
  // Modes and counts.
  int fpMode = 0;
  bool quad = false, strict = false, setMode = false, genFlag = false, hasGrid = false;
  int L = 500, iterTestLimit = 0, rowtest = 0;
  int nBin = 0, nGen = 0, nCont = 0;
  double constant = 0.0;
  // Scalars.
  int i = 0, restarts = 0, r = -1, lastRandom = -1000000, randomRestarts = 0, repeats = 0, S = 0;
  int startMode = 0, p = 50, bestIter = 0, bestOverallIter = 0;
  double alpha = 0.0, phi = 0.9, scale = 1.0, delta = 0.0, delta2 = 0.0;
  double d = 0.0, dPrev = 0.0, d0 = 0.0, bestSinceRestart = 0.0, bestOverall = 0.0, minDist = 1e30;
  double bestStartDist = 1e30;
  bool forced = false, objAddedNow = false, restartNow = false;
  int loopHeu = -1;
  bool foundSinceStart = false, runAuxAfter = false, runAuxNow = false;
  int poolAtEntry = 0;
  TimeStamp start{0, 0};
  const TimeStamp *callerStart = nullptr;
  int code = 0;
  // The last LP step.
  int status = 0, nFrac = -1, nearFeasible = 0;
  bool newIncumbent = false;
};

// What a reaction to a new target asks of the loop.
enum FpReaction { FP_REPEAT, FP_ACCEPT, FP_CYCLE_TEST, FP_END };

// Set-up of the main loop after its allocations (false: the loop must not run), and
// its first "OBJ" row when an incumbent exists.
bool heu_fp_loop_setup(FpLoop &L, const double *start);
void heu_fp_initial_obj_row(FpLoop &L);
// The reaction of the main loop to the next target.
FpReaction heu_fp_react(FpLoop &L);
// The "OBJ" row after an LP step with a positive status.
int heu_fp_update_obj_row(FpLoop &L);
// The pump on the auxiliary model, continuing the loop's iteration count.
int heu_fp_aux_pump(FpLoop &L, double timeLimit);
// Publishes the pump's iteration, distance and active flag.
void heu_fp_publish(BnbContext *ctx, int active, int iteration, double dist);
// The MIP-clock deadline of a stage that may run `seconds` from `since` (negative: no
// own limit), never beyond the MIP's own limit; -1 for none.
double heu_fp_deadline(const BnbContext *ctx, TimeStamp since, double seconds);
// Polls the MIP's time limit: 0 go on, 2017 or 2023.
int heu_fp_poll_mip(BnbContext *ctx);
// One LP step of the loop on its current target (auxiliary record in aux mode).
int heu_fp_loop_step(FpLoop &L, FpAuxRecord *aux, double deadline);
