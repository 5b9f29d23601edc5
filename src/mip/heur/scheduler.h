// The tree heuristic scheduler that the root cut driver calls before, between and after
// its cut rounds.
#pragma once

struct BnbContext;
struct CutStats;

// Runs the tree heuristics in their fixed order under a time budget.  intWork: its
// first n entries receive the column basis statuses, the rest is the heuristics' work
// area.  *cutsAdded counts the rows and bounds added (up to cutBudget).  lpMode,
// timeFactor and divePref configure the fix-and-solve runs; structEnable opens the
// structure ways; minFrac is the fractionality threshold; cutStats->count[1] counts the
// rows added by heuristics.  *status: 0 or a stop code (2001, 2017, 2023); *stopFlag is
// set when a heuristic found the search finished; roundIndex is 0 around the cut rounds.
// Returns 2 when the relaxation changed by a row or bound, 1 when an improving point
// was found, 0 for nothing and a negative value when the last neighbourhoods were empty.
int heu_tree_scheduler(BnbContext *ctx, int *intWork, int intWorkSize, int *cutsAdded, int cutBudget, int lpMode,
                       int timeFactor, int divePref, int structEnable, double minFrac, CutStats *cutStats,
                       int *status, int *stopFlag, int roundIndex);

// The model shape that favours the reduced-cost ways: many columns per row (r = n/(m+1)
// above 10, and above 100 when m > 1000), or far more rows than columns on a small
// model, or 8 to 10 columns per row on fewer than 500 rows with mostly binary columns.
bool heu_favoured_shape(long long n, long long m, long long nBin);

// Holds the columns of every solved component (tree state 4) of a decomposed search at
// the incumbent's values: an integer column within the fixing tolerance of an integer
// through its integer bounds (row activities follow) and the working model, a
// continuous one in the working model and the context's column bounds.  Each fixing
// counts in the context's fixed-column counters.  The number of columns fixed.
int heu_fix_solved_components(BnbContext *ctx);
