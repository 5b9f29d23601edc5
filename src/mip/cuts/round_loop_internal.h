// The state of one call of the cut round loop, shared by its round steps
// (round_loop.cpp) and its helpers (round_loop_steps.cpp).
#pragma once

#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/cut_rounds.h"
#include "runtime/timestamp.h"

namespace cutloop {

enum RoomVerdict { kGoOn, kRoundEnd, kStop };

// What a re-solve outside the round's own one (after the single cut, after root probing,
// after a periodic deactivation) leaves for the loop.
enum ExtraSolve { kExtraCode, kExtraStop, kExtraLate, kExtraOptimal, kExtraProgress };

struct Loop {
  BnbContext *ctx;
  CutStats *stats;
  CutWorkspace *work;
  CutScratch *scratch;
  CutCandidate *cand;
  CutRoundState *st;
  const CutRoundArgs &a;
  CutRoundBook book;
  int mask;
  double violTol, slackTol;
  int nonImproving = 0, stallCount = 0, sameObj = 0, lagRounds = 0, extraRounds = 0, tableauCalls = 0;
  int roundsWithCuts = 0, cardCalls = 0, cardMayGo = 1, passCounter = 0;
  int newCut = 1, charge = 0;
  bool justCut = false, ibouRan = false, probed = false;
  int code = 0;
  double g0 = 1e30;
  long long matrixNnz = 0;
  std::vector<int> list;
  std::vector<CutSlackPair> pairs;
  // The basis saved before the round's re-solve (columns, then rows), for a roll-back.
  std::vector<int> savedCols, savedRows;
  bool basisSaved = false;
  int savedRowCount = 0;

  Loop(BnbContext *c, CutStats *s, CutWorkspace *w, CutScratch *sc, CutCandidate *cd, CutRoundState *t,
       const CutRoundArgs &args)
      : ctx(c), stats(s), work(w), scratch(sc), cand(cd), st(t), a(args), book(), mask(args.cutMask),
        violTol(0.0), slackTol(0.00055625) {}

  int n() const { return ctx->lpdata.nCols; }
  int m() const { return ctx->lpdata.nRows; }
  bool rootMode() const { return a.inTree == 0; }
  bool noBasis() const { return ctx->is_nonlinear != 0; }
  double seconds() const { return tim_to_seconds(tim_diff(tim_now(), a.startTime)); }

  void warn_count(unsigned k);
  int purge(double tol, int minLength);
  void count_pass();
  int progress_line(int tag);
  double gap();
  // Saves the working model's basis (unless the relaxation has none).
  void save_basis();
  // Deletes the round's new cuts, reloads the saved basis and solves once more.
  void roll_back(int *roundLimit);
  // The interior-point retry of a root solve; the new status, or status unchanged.
  int ip_retry(int status, int cutoffTested);
  // The re-solve of the loop's own extra steps (no statistics, no clean-up): books the
  // round's cuts once and tells the loop where to go on.
  ExtraSolve extra_resolve(int *status, int *frac);
  // Root probing after the round's re-solve; kExtraCode/kExtraStop end the loop.
  ExtraSolve root_probe(int *status, int *frac);
  // The heuristics of the progress step (rounding and repair, enumeration, rounding).
  int progress_heuristics(int frac);
  // Whether the single new cut of a dispatcher step is re-solved at once.
  bool single_cut_resolve_wanted() const;
  // The bound slack of the pool cuts from index first on.  The pool and the slack ranges
  // the separators read from it serve the whole tree, so below the root the slack is taken
  // over the separators' tree-wide bounds, not over the node's.
  void refresh_new_cut_slacks(int first);
  // Clears the variable-bound literals of integer columns with node bounds [0, 1].
  void clear_binary_literals();

  int run();
};

}  // namespace cutloop
