// The node loop's state and the steps its files share: the loop of node_loop.cpp, the
// evaluation of one node (node_eval.cpp) and the decomposition-mode steps
// (node_loop_trees.cpp).
#pragma once

#include <vector>

#include "mip/bb_context.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/timestamp.h"

namespace bnb_loop {

enum Flow { kNext, kLeave, kEpilogue };

// Decomposition mode: the bounds at the start of the loop and as saved per tree (four
// column-length parts: start lower, start upper, saved lower, saved upper), the saved
// root basis and the branch count at the last tree switch.
struct TreeArrays {
  std::vector<double> bounds;
  // The set-up bounds of the activity data (lower, then upper) as the loop found them:
  // the tree switch moves each tree's root bounds through them, and the working model
  // is put back from them once the search ends.
  std::vector<double> setupBounds;
  std::vector<int> basis;  // column statuses, then row statuses
  int basisRows = -1;      // rows plus pool cuts when the basis was read; -1 none
  int branchMark = 0;
};

struct Loop {
  BnbContext *ctx;
  KXmodel w;
  double timeLimit;
  int topLevel;
  int rule = 0;
  int logPeriod = 200;
  int diveEnd = 1;
  int diveStartFrac = -1;
  int restart = 0, stop = 0, exhausted = 0, repeat = 0;
  int iter = 0, block = 0;
  int enumCount = 0;
  int heapPicks = 0;
  int result = 0;
  double lastIncumbent = 0.0;
  int lpMark = 0, openMark = 0;
  double boundMark = 0.0;
  // Strategy-switch state.
  int minOpen = -1, switchIter = 0, lpAtSwitch = 0, branchAtSwitch = 0, threshold = 0;
  int switchCount = 0, toggle = 0;
  double gapRatio = 0.1;
  TreeArrays trees;
  // Mid-search cut rounds: rounds made (1 for a round that added, 2 for one that did
  // not), the largest open node count at the end of a round, the LP count then, and
  // the start of the loop (reset after each round).
  int cutRounds = 0, activeMark = 0, lpAtRound = 0;
  TimeStamp loopStart{};
  // The objective-lattice re-solve is made at most once; its state word.
  int latticeDone = 0, resolveState = 0;
};

inline MipSolution *record(Loop &L) { return L.w->pMipSolution; }
inline bool tree_mode(const BnbContext *ctx) { return ctx->tree_count > 0; }
bool single_tree_empty(BnbContext *ctx);
// The root of the search, or of the current tree in decomposition mode.
int current_root(const BnbContext *ctx);
// A dispatcher answer: positive the time limit, negative a stop by the host.
Flow dispatch_stop(Loop &L, int a);
Flow tree_exhausted(Loop &L);
// Step 2.8: the mid-search cut round and the restart test (mid_cut_round.cpp).
Flow mid_search_round(Loop &L);
// Section 4: the objective-lattice re-solve of the root.
Flow lattice_resolve(Loop &L);
// Sections 5 and 6: selecting, entering and evaluating a node.
Flow evaluate_node(Loop &L);

// Decomposition mode.  Set-up of the start bounds and the saved root basis: 0 or 2001.
int trees_start(Loop &L);
// The tree switch: 1 the search goes on, 0 it has ended.
int trees_switch(Loop &L);
// The set-up bounds of the activity data back as the loop found them.
void trees_finish(Loop &L);
// 1 when the current tree's heap and both selected-node lists are empty.
bool current_tree_empty(BnbContext *ctx);
// The saved root basis loaded at a tree's root (rows added since the start basic):
// 1 when loaded, 0 when there is none.
int trees_root_basis(Loop &L);
// The current tree's part of the relaxation objective (internal).
double tree_relaxation_objective(const BnbContext *ctx);

}  // namespace bnb_loop
