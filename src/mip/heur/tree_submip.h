// Pieces that the tree heuristics share around one sub-MIP of a neighbourhood: the
// time left, the kind of search, a basis snapshot, the time budget of a fixed
// neighbourhood and the sub-MIP call with the heuristic level set for it.
#pragma once

#include <vector>

#include "kavor.h"

struct BnbContext;

// Seconds left of the search's time limit, at least 0; 36000 without a limit.
double heu_time_left(const BnbContext *ctx);
// The top-level search, or a sub-search that continues its parent's (mode 2 or more).
bool heu_main_search(const BnbContext *ctx);
// Nesting depth of sub-MIP solves: 0 for the top-level search, its parent's + 1 for a
// nested one.
int heu_nesting_depth(const BnbContext *ctx);

// Basis of the working model, rows including merged pool rows, with room for one new
// pool row.
struct HeuBasis {
  std::vector<int> cols, rows;
  bool valid = false;
  void save(BnbContext *ctx);
  // Marks the row at position rowIndex (a newly added pool row) basic.
  void mark_basic(int rowIndex);
  // Reloads the snapshot when it is valid.
  void load(BnbContext *ctx) const;
};

// Time budget of the sub-MIP of a neighbourhood with F columns fixed: *T the minimum
// time, *R the time left.  countSwitch, twice and twiceMore are the caller's switches
// (a count and two doubling switches).  *lightOrDense: the model is light or set-row
// dense (the test that also raises the nested heuristic level).
void heu_setrow_budget(BnbContext *ctx, int F, int countSwitch, int twice, int twiceMore, double *T,
                       double *R, bool *lightOrDense);

// Flags of one sub-MIP solve.
struct HeuSubmipFlags {
  int finish = 0, optimal = 0, incomplete = 0, empty = 0, improved = 0, progress = 0, extra = 0;
};
// Solves the working model as the caller restricted it with the heuristic level set to
// level for the nested search and written back afterwards.  Errors come back through
// *status.
void heu_run_submip(BnbContext *ctx, int level, double minTime, double maxTime, double timeLeft, int F,
                    int *status, HeuSubmipFlags *flags, const int *savedLower, const int *savedUpper,
                    const double *refPoint, int mode);
// The set-row heuristic's sub-MIP step: budget, fixings pushed into the working model,
// the nested solve at heuristic level 1; *z0 receives the incumbent before the solve.
void heu_setrow_submip(BnbContext *ctx, const int *savedLower, const int *savedUpper, double *z0,
                       HeuSubmipFlags *flags, int *status, const double *refPoint, int F, int countSwitch,
                       int twice, int twiceMore);
// Pushes the context's integer bounds into the working model where they differ from the
// reference pair, and the other way round.
void heu_push_fixings(BnbContext *ctx, const int *savedLower, const int *savedUpper);
void heu_pull_saved(BnbContext *ctx, const int *savedLower, const int *savedUpper);
