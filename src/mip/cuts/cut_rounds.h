// The cut rounds of branch and bound: the family dispatcher, the re-solve and pool
// maintenance helpers, the root implication pass, the cut round loop, propagation over
// pool cuts, the root cut driver with its heuristic scheduling, and the drivers of the
// tree nodes.  Every routine works on the context's working model and its cut pool.
#pragma once

#include "kavor.h"
#include "mip/cut_pool.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/workspace.h"
#include "runtime/timestamp.h"

struct BnbContext;

// Cut-level mask bits read by the round loop and the dispatcher.
enum {
  CUT_MASK_CLIQUE = 0x2,
  CUT_MASK_COEF = 0x4,
  CUT_MASK_WH = 0x8,
  CUT_MASK_PLANLOC = 0x10,
  CUT_MASK_IBOU = 0x20,
  CUT_MASK_FLOW1 = 0x40,
  CUT_MASK_FLOW2 = 0x100,
  CUT_MASK_COVER = 0x200,
  CUT_MASK_OBJ = 0x800,
  CUT_MASK_TABLEAU = 0x1000,
  CUT_MASK_CARD = 0x2000
};

// Least violation of the root rounds and the tree-node tolerances.
constexpr double CUT_MIN_VIOL = 0.0055625;
constexpr double CUT_PASS_VIOL = 5.5625e-05;

// ---- Family dispatcher ---------------------------------------------------------------
// One separation pass over the families selected by mask.  *roundCuts counts every
// cut added (compared with *cutLimit less *baseCuts); *extraCuts receives the
// implication and plant-location cuts when *baseCuts > 0.  1 when the mask is exactly
// 2 or the coefficient family added a cut, else 0 (0 whenever *error is set).
int cut_family_dispatcher(BnbContext *ctx, CutScratch *scratch, int *roundCuts, int *extraCuts,
                          int *cutLimit, int *baseCuts, int skipGubCover, int mask, int aggLevel,
                          double minViolation, double gubViolation, CutStats *stats, const double *x,
                          CutWorkspace *work, int *gubCoverCount, int toleranceCut,
                          CutCandidate *cand, int *error, double flowRef, int flowEnabled,
                          int gubEnabled, int pathKeep, int passFlag);

// ---- Pool maintenance ------------------------------------------------------------------
// Removable cuts among the newCuts newest (GUB cuts kept); the number deleted, *deletedNew
// how many of them were new.
int cut_delete_slack_new_cuts(BnbContext *ctx, CutWorkspace *work, int newCuts, int *intArea,
                              CutStats *stats, int *deletedNew);
// Deletes the candidates that are slack at x (all of them when tol is 0), re-solves; the
// number deleted (*countDown lowered, *countUp raised by it).
int cut_delete_keep_basis(BnbContext *ctx, int *list, int *countDown, int *countUp, const double *x,
                          double tol, const int *candidates, int nCandidates);
// Deactivates active slack cuts (the maxCount largest slacks when more are slack but
// fewer than n); the number deactivated.  countUp null: no counter changes.
int cut_deactivate_slack_cuts(BnbContext *ctx, int *list, CutSlackPair *pairs, int *countDown,
                              const double *x, double tol, int maxCount, int *countUp, int minLength);
// room := max(room, limit + start - count + inactive cuts from start on).
void cut_raise_room(BnbContext *ctx, int *room, int limit, int start);
// Applies the candidate record's bound changes; -1 infeasible, else entries plus fixings.
int cut_apply_bound_changes(BnbContext *ctx, CutCandidate *cand, double *rhsVec, int *intArea);
// Writes the pool indices of the k newest cuts into list and deletes them; the
// deletion's result.
int cut_newest_cut_indices(BnbContext *ctx, int k, int *list);
// Renumbers the objective-cut references after a deletion: newPos[k] is the new position
// of cut k, or -1 when it was deleted (its reference is cleared).
void cut_renumber_obj_refs(BnbContext *ctx, const int *newPos, int count);

// The caller's counters of one cut phase, shared by the round loop and the re-solve.
struct CutRoundBook {
  int *activeCuts;
  int *deactivatedCuts;  // may be null
  int *reserveUsed;
  int *room;
  int *reserved;
  int *lpStatus;
  int *result;
  long long poolNnz;     // nonzeros of the pool cuts booked so far
  int booked;            // new cuts of the current round already booked
};

// Re-solve after cuts were added.  newCuts: the round's new cuts (those beyond
// book->booked are charged now); charge: the reserve charge.  0, or 2023, 2016, 2017,
// or the incumbent routine's error.
int cut_round_resolve(BnbContext *ctx, CutRoundBook *book, int *newCuts, int charge, int inTree,
                      int *cutoffMark, int *fracCount, int updateBounds, CutWorkspace *work,
                      CutStats *stats, int cleanup, int *basicOptimal);

// ---- Root implication pass ---------------------------------------------------------------
int cut_implication_pass(BnbContext *ctx, CutWorkspace *work, int *cutsAdded, int *extraAdded,
                         int *cutLimit, int *cutLimit2, int mask, int heuLevel, CutStats *stats,
                         int *outcome, int *lpStatus);
// The disaggregation cuts x_j <= ub_j * (switch literal) of one variable-bound row, each
// added only when the row itself forces x_j to 0 with the switch off; the result of the
// last add (1 when every cut was added).
// ws (may be null): the statuses the implication pass saved at its entry, adjusted here
// so that the warm start suits the new cuts, and its per-column pair counters.
struct CutVbWarmStart {
  int *colStatus;  // n, or null
  int *rowStatus;  // m + pool, or null
  int *pairs;      // 2n (net count, flag), or null
  int extend;      // nonzero: the extension of the cuts with further switched columns
  int *switchMarks = nullptr;  // n, or null: per column the switch binary + 1 of its chosen
                               // variable-bound row; negated once the column has its cut
};
int cut_vb_disagg_row(BnbContext *ctx, int row, int limit, int *count, CutVbWarmStart *ws = nullptr);
// The pair cuts of one plant-location row (direction d); the count rises per cut.
int cut_planloc_pairs(BnbContext *ctx, int row, int limit, int *count, int direction);

// ---- Round loop --------------------------------------------------------------------------
struct CutRoundArgs {
  int maxRounds;
  int cutMask;
  int aggLimit;
  int heuLevel;
  TimeStamp startTime;
  int tableauAllowed;
  int maxNonImproving;
  int inTree;
  double minTol;
  int tableauLimit;
  int budget;
  int tolEachRound;
  int gubCoverAllowed;
  int warnTimeLimit;
  int roomLimit;
  int phaseStart;
  int updateBounds;
  int minPasses;
};

struct CutRoundState {
  int activeCuts;
  int *deactivatedCuts;  // may be null
  int reserveUsed;
  int *room;
  int *reserved;
  int boundChangesApplied;
  int round;
  int result;
  int timeUp;
  int lpStatus;
  int reactivated;
  int stopReason;
};

int cut_round_loop(BnbContext *ctx, CutStats *stats, CutWorkspace *work, CutScratch *scratch,
                   CutCandidate *cand, CutRoundState *st, const CutRoundArgs &a);

// ---- Propagation over pool cuts -------------------------------------------------------------
// -1 a cut proves infeasibility, 1 a coefficient was tightened or a column fixed, else 0.
int cut_pool_propagate(BnbContext *ctx, int deleteRedundant, int deriveBounds, int *out,
                       int *cutLimit);
// code >= 0: upper bound of column code becomes value; code < 0: lower bound of column
// -code - 1.  1 plus implied fixings, -1 when they are infeasible.
int cut_pool_tighten_bound(BnbContext *ctx, int code, double value, int *workList, int *fixed);

// ---- Drivers ---------------------------------------------------------------------------------
int cut_root_cut_driver(BnbContext *ctx, int *cutsAdded, int *secondaryAdded, int cutLimit,
                        int secondaryLimit, int maxPasses, int cutLevel, int heurLevel, int *status,
                        int atRoot, int runImplications, int *result);
void cut_discard_pool(BnbContext *ctx);
int cut_node_cut_driver(BnbContext *ctx, int *nCuts, int *nSecondary, int cutBudget,
                        int secondaryBudget, int maxPasses, int cutLevel, int *err, int *status,
                        int full);
int cut_tree_cut_driver(BnbContext *ctx, int *nCuts, int *nSecondary, int cutBudget,
                        int secondaryBudget, int maxPasses, int cutLevel, int *err, int *status);
int cut_node_rhs_minus_fixed(BnbContext *ctx, double *rhsOut, const double *lb, const double *ub);
// Activates the pool cuts that x violates (list: scratch of maxCount entries, held in
// doubles for the callers' work areas).  1 when it activated cuts (*nActivatedErr: the
// activation's code), else 0.
int cut_activate_violated(BnbContext *ctx, const double *x, int *nActivatedErr, double *list,
                          int maxCount, double tol);
int cut_node_quick_pass(BnbContext *ctx, int *nCuts, int *nSecondary, int cutBudget,
                        int secondaryBudget, int passes, int cutLevel, int *err, int *status,
                        int whMode);
int cut_node_row_separators(BnbContext *ctx, int *nCuts, int *nSecondary, int cutBudget,
                            int secondaryBudget, int cutLevel);

// ---- Shared small helpers (cut_rounds_util.cpp) ------------------------------------------------
int cut_pool_count(const BnbContext *ctx);
// Log line through the working model's relay when output is allowed at print level > 1.
void cut_log(BnbContext *ctx, const char *text);
int cut_output_allowed(const BnbContext *ctx);
// The node relaxation solve of the cut code; the status.
int cut_solve(BnbContext *ctx, int site);
// Bounds that separators may use: the node's at the root, the tree-wide ones kept by the
// root cut phase below it (null when none were kept: no separation there).
const double *cut_sep_lb(const BnbContext *ctx);
const double *cut_sep_ub(const BnbContext *ctx);
// Depth of the current node (0 before the tree search).
int cut_current_depth(BnbContext *ctx);
// Sets the context's cut depth for a driver call and restores it afterwards.
struct CutDepthScope {
  BnbContext *ctx;
  int saved;
  explicit CutDepthScope(BnbContext *c);
  ~CutDepthScope();
};
// 1 when x is integral on the integer columns.
int cut_point_integral(BnbContext *ctx, const double *x);
// The objective's structure over the integer columns: the number of distinct cost
// magnitudes (counted up to 11) and whether every column with a cost is integer with an
// integral cost.  The objective-cut tests of the drivers read them.
void cut_objective_classes(const BnbContext *ctx, int *classes, bool *allInteger);

// Cardinality cuts (their own separator): at most nMaxCuts passes, each adding at most one
// cut and re-solving; *counter is set to 0 first and counts the cuts added.  0 when every
// pass added a cut, -1 when a pass found none, else an error code.
int sep_card_cuts(BnbContext *ctx, int nBuckets, int nMaxCuts, int *counter, double unused);
