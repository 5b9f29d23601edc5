// The root improvement search: the fixing neighbourhood search with the time budget of
// its sub-MIPs, exclusion rows that cut settled neighbourhoods off, the root re-solve
// that follows them, and the distance levels of a held exclusion row.
//
// Candidate lists are column codes (HeuColumnCode): j is column j to be fixed at its
// lower bound, -1 - j at its upper bound.  The rate of an entry is the column's up rate
// (up_score) for code j and minus its down rate (down_score) for code -1 - j.
#pragma once

#include "mip/bb_context.h"
#include "mip/heur/tree_fixing.h"
#include "mip/heur/tree_submip.h"

// Tolerance within which a point's value counts as sitting at an integer bound.
constexpr double kHeuIntValueTol = 1e-7;

// Time budget of a sub-MIP with k columns fixed (c: the classed free integers of the
// caller, 0 when it has none): *T the minimum time, *R and *R2 the time left, in
// seconds.  When the model's shape asks for a stronger nested search, the working
// model's KX_IPARAM_MIP_HEULEVEL is raised above the value read on entry.
void heu_submip_time_budget(BnbContext *ctx, double *T, double *R, double *R2, int k, int c);

// Solves the working model as a sub-MIP (heu_run_submip, mode 1) at heuristic level
// level under the overrides that keep it light: strong branching at most 3, no
// strong-branch candidates, aggregation limit 3.  Every override and the heuristic level
// are written back to the values read on entry.
void heu_run_light_submip(BnbContext *ctx, int level, double minTime, double maxTime, double timeLeft, int F,
                          int *status, HeuSubmipFlags *flags, const int *savedLower, const int *savedUpper,
                          const double *refPoint);

// Puts the row sum coef[i] x[idx[i]] >= rhs into the working model and re-solves the
// root.  A one-column row on an integer column (outside a node's cut loop) becomes a
// bound change; any other row a "HEU" pool row, added only while *cutsAdded is below
// cutRoom.  resolve: re-solve the root relaxation afterwards (up to four times with
// propagate: node propagation and probing in between; *fixCount grows by their
// fixings).  noRow: add nothing and only re-solve.  *rowIndex: the pool index of the
// added row, -1 when none; improved: the incumbent improved just before (for the first
// probing).  *finished 1 when the root became infeasible or cannot beat the incumbent;
// *errorCode 2001, 2017 or 2023.  Returns 0 (nothing added, or a re-solve ended
// abnormally), 1 (a bound was tightened) or 2 (a row was added).
int heu_add_exclusion_row(BnbContext *ctx, int cutRoom, int *cutsAdded, int nnz, const int *idx, const double *coef,
                          double rhs, int *errorCode, int *finished, int resolve, int propagate, int *fixCount,
                          int *rowIndex, int improved, int noRow);

// Node propagation at the root with the incumbent's reduced-cost fixings: the number of
// changes, negative when the root cannot beat the incumbent.  A refused change is
// stored in *error (when it holds none yet) and counts as no change.
int heu_root_propagate(BnbContext *ctx, int *error);

// ---- Ranked fixings ------------------------------------------------------------------
// Column codes: j is column j on its lower side (to be fixed at its lower bound), -1 - j
// column j on its upper side.

// Ranks the integer columns with unequal integer bounds by what the root rates say a
// move away from their value at x costs: codes[0 .. *count) best first; *skipped counts
// the columns left out for weak evidence.  work: room for one (int, float) record per
// integer column.  An empty list without the root snapshot.
void heu_rank_fix_candidates(BnbContext *ctx, const double *x, HeuColumnCode *codes, int *count, void *work, int *skipped);

// ---- Fixing neighbourhood search ------------------------------------------------------
// Fixes a leading part of the ranked list at the ranked bounds, solves the rest as a
// sub-MIP and adapts the prefix round by round: a neighbourhood explored completely is
// cut off by an exclusion row and fixings are released from the prefix's end.  Before
// the rounds it may run the reduced-cost fixing neighbourhood (once, *fixingDone), in
// the rounds the binary reduced-cost neighbourhood, after them the distance levels of
// the held exclusion row (*exclRow, in/out, -1 none).  *count is the list's length and
// shrinks when columns get fixed elsewhere.  x: the node relaxation point; idxWork and
// coefWork (one entry per integer column) receive the last exclusion row built.
// Returns 0 (nothing done, an allocation failed or an error was set), 1 (the incumbent
// is proved optimal, *finished set), 5 (columns were fixed: rank again), else
// (fixings found > 0) + (a row is held) + (the round limit was passed and a row is held).
int heu_fixing_search(BnbContext *ctx, int *cutsAdded, int cutRoom, int *count, HeuColumnCode *list, int *exclRow,
                      int *errorCode, int *finished, const double *x, int *idxWork, double *coefWork, int keepBasis,
                      int hasReference, double scaleLarge, double absGap, double scaleSmall, double absBound,
                      double objStep, int callMode, int iteration, int timeFactor, int roundLimit, int *binaryDone,
                      int *fixingDone, double boundFactor);

// Rate of one candidate entry (non-negative).
double heu_candidate_rate(const BnbContext *ctx, HeuColumnCode e);
// Thresholds of the prefix choice.
struct HeuPrefixArgs {
  int hasReference;
  double absGap, absBound, objStep;
  double scaleSmall, scaleLarge;
  double spread;  // the spread factor F, 2 or 4
};
// The prefix of the list to fix: its length, *lastRate the rate of its last entry.  *p
// and *r: the length up to the last entry past the prefix whose rate is at least half
// the last rate, and that entry's rate (k and the last rate when none is), the start of
// a later growth of the prefix.
int heu_choose_prefix(const BnbContext *ctx, int count, const HeuColumnCode *list, const HeuPrefixArgs &a,
                      double *lastRate, int *p, double *r);
// Entries among the first k whose value in point is off the bound they fix.
int heu_count_disagreeing(const BnbContext *ctx, int k, const HeuColumnCode *list, const double *point);
// Moves the entries among the first k that agree with point to the front (in order, the
// others after them) and sets *k to their number.
void heu_keep_agreeing(const BnbContext *ctx, int *k, HeuColumnCode *list, const double *point);
// Drops from the prefix the entries the incumbent point disagrees with, when they are
// fewer than 2 % of the prefix; 1 when it did.
int heu_drop_disagreeing(const BnbContext *ctx, int *k, HeuColumnCode *list, const double *point);
// The exclusion row of the first k entries: +1 for a column fixed at its lower bound, -1
// at its upper bound, sum >= *rhs (at least one fixed column leaves its saved bound).
void heu_build_exclusion_row(const BnbContext *ctx, int k, const HeuColumnCode *list, const int *savedLower,
                             const int *savedUpper, double *rhs, int *nnz, double *coef, int *idx);
// Free integer columns (different integer bounds) of the one-sided classes 3, 4, 17, 18,
// 21 and 22.
int heu_count_classed_free_ints(const BnbContext *ctx);

// ---- Neighbourhoods run by the search -------------------------------------------------
// The reduced-cost fixing neighbourhood: a distance row over the candidates whose root
// reduced costs are large against the gap, solved as a sub-MIP; when it is explored
// completely the columns are fixed for the rest of the search.  *status: 0 nothing, 1
// fixed, 2 fixed and the node point lies outside the new bounds, -1 the root became
// infeasible.  rowIdx/rowCoef: one entry per candidate.  The sub-MIP's error code.
int heu_redcost_fix_search(BnbContext *ctx, int *status, int *rowIdx, double *rowCoef, const HeuColumnCode *list,
                           int count, double boundFactor);
// The binary reduced-cost neighbourhood inside the search, after an exclusion row was
// added: an equality row over a leading run of the binary reduced-cost list, solved as a
// sub-MIP; explored completely, its binaries are fixed (savedLower/savedUpper follow).
// *status as above; -1 also when its second sub-MIP explored the rest completely.
// 0, or the error of growing the shared work areas (the sub-MIPs' errors go to
// *errorCode).
int heu_binary_redcost_search(BnbContext *ctx, int *status, int *cutsAdded, int cutRoom, int exclRow, int *errorCode,
                              int *rowIdx, double *rowCoef, int k, int *savedLower, int *savedUpper, HeuBasis *basis,
                              const double *x, double budgetLeft, int classedFree, int *binaryDone);

// ---- Distance levels ------------------------------------------------------------------
// Explores the neighbourhood at exactly the distance the held exclusion row (pool index
// row) asks for, by a sub-MIP with the row made an equality, and moves the row one level
// further each time that neighbourhood is explored completely: at most two levels.  Only
// an active row of at least 10 nonzeros is taken.  budget: the caller's time budget for
// the first level.  *status: the levels completed.  The caller's basis (may be null) is
// reloaded when it is valid.  The sub-MIP's error code, 0 when none.
int heu_exclusion_row_levels(BnbContext *ctx, int row, double budget, int *status, const HeuBasis *basis);

// The same neighbourhood at the end of the root improvement search, for a row of more
// than a tenth of the integer columns and at least 11 binaries.  Returns the sub-MIP's
// error.
int heu_binary_redcost_final(BnbContext *ctx, int *status, int *rowIdx, double *rowCoef);

// ---- Root improvement search ----------------------------------------------------------
// Every nested search these parts start ends well inside its time and node limits; what
// they cost is those searches themselves (each re-solves a large part of the model, with
// its own presolve, cut rounds and tree).
//
// The fixing neighbourhood search is held off.  Where it runs (11 of the 27 benchmark
// models that solve) it nearly always ends the solve at the root: its sub-MIPs, the
// exclusion rows and the binary neighbourhood prove the incumbent optimal, and the tree
// never starts.  It therefore wins where the tree is long and loses where the tree after
// the root is short: on fixnet6 the tree takes 0.24 s while each of its five sub-MIPs
// takes 0.45 to 0.8 s (most of it the nested search's own root cut rounds).  Runs started
// together, same build, search on against off, all 28 models: solved 27 of 28 in every
// run, same optima; blend2 3264 -> 1016 branches, 2.2 -> 0.65 s; gesa2 4.3 -> 2.8 s;
// l152lav 6.4 -> 2.8 s; fixnet6 1.35 -> 4.3-4.5 s; qnet1 1.4 -> 2.2-2.4 s; fiber 0.3 ->
// 0.55 s; misc03 0.47 -> 0.68 s; misc06 0.63 -> 0.8 s; p0282, rgn slightly slower;
// simplex iterations without pk1 1.08M -> 0.83M.  The ratio of the shifted means 0.993,
// 0.992 and 0.996 in three runs, but that gain rests on l152lav: its off-build branch
// count changes from run to run (499, 744 or 901 branches, through the relaxation
// budget's wall-clock rules), and in a run where it took 499 the ratio is 1.039; on the
// 27 models without pk1 1.024 and 1.025.  With the heuristic level raised round by round (put back only
// when the search ends), measured the same way: all 28 solved with the same optima,
// ratio 1.005 and 1.000 (l152lav off 744 branches), on the 27 0.984 and 1.009 (off 901),
// simplex iterations without pk1 1.08M -> 0.85M; against the search with the level put
// back after every round only blend2 moves (1016 -> 1018 branches), because the budget
// extension sets the level to 1 in most rounds that have a reference value.  l152lav
// (1479 or 2063 branches) and qnet1 (194 or 205) vary from run to run with the search on.
constexpr bool kHeuFixingSearchInSolves = false;
// The final binary neighbourhood: its sub-MIP is the whole model plus one equality row
// (exactly one binary of the leading run of the reduced-cost list leaves its cheap
// bound; two would cost more than the gap), with nothing fixed.  That sub-MIP is a
// search of its own over one flip of each row binary, and a flip's reduced cost (about
// half the gap or more) seldom prunes it: l152lav 559 binaries, 1499 sub-MIP
// branches and 36179 iterations (the incumbent 4745 -> 4731, optimum 4722) against 499
// branches for the whole search without it, the search after its fixings 198; rgn 45
// binaries, 118 branches against 2 for the whole search.  With an incumbent that is
// already close it settles at once (lseu, misc06, qnet1: 0-2 branches) but costs its
// presolve, root and cut rounds (1263-3987 iterations) and its fixings do not shorten
// the search that follows (misc06 11722 -> 14311 iterations, qnet1 53193 -> 59540; lseu
// 88 -> 83 branches).  Held off.  Six side-by-side runs on the 28 models, the order
// swapped in every second: the shifted mean 0.956 s against 0.942 s on average (higher
// in four, equal in one, lower in one, where l152lav took its slower path without it:
// 901 branches, 298100 iterations); simplex iterations without pk1 (stopped by the time
// limit) 974314 against 955326-955444, lower only with that slower path; 27 of 28
// solved with the same optima in every run.  The branch counts of l152lav (499 or 901
// without it, 1697 or 1766 with it) and qnet1 (92 or 104 with it) vary from run to run.
constexpr bool kHeuFinalBinaryNeighbourhood = false;
// The slack cuts leave the root relaxation also for the sub-MIPs of the fixing search.
// Held off with the search.  Search and slack cuts on, run together with both off (all
// 28 models, same build): the shifted mean 0.925 s against 0.909 s (ratio 1.017, where
// the search alone gave 0.992 to 0.996), solved 27 of 28 in both; against the search
// alone more branches on lseu (539 -> 807), l152lav (1479 -> 1867) and qnet1 (194 ->
// 222), fewer on p0282 (272 -> 117).
constexpr bool kHeuSlackCutsOutBeforeSearch = false;

// Ranks the integer columns by the root rates, runs the fixing neighbourhood search on
// the ranking (re-ranking once after reduced-cost fixings) and ends with the binary
// reduced-cost neighbourhood.  *cutsAdded: pool rows the call left (set to 0 first);
// cutRoom: rows the pool may still take; keepBasis: save and reload the root basis;
// timeFactor: multiplier of the longer sub-MIP budgets; callMode 0 right after the root
// cut rounds, 1 inside the root improvement loop.  *errorCode 0, 2001, 2017, 2023 or a
// sub-MIP's stop code; *finished 1 when nothing better than the incumbent exists, 2 when
// the gap closed.
void heu_root_improve(BnbContext *ctx, int *cutsAdded, int cutRoom, int keepBasis, int timeFactor, int *errorCode,
                      int *finished, int callMode);
