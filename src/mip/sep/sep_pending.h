// Separators and heuristics that the cut rounds call but the library does not provide
// yet.  Each takes the context and one call record; their bodies (sep_pending.cpp) add
// nothing, find nothing and report no error, so that the rounds run soundly with the
// families that exist.
#pragma once

struct BnbContext;
struct CutWorkspace;
struct CutCandidate;
struct CutStats;

struct SepCall {
  int row;              // row index, -1 none
  int len;              // entries of the row vector
  const int *cols;
  const double *coefs;
  double rhs;
  int direction;        // +1 / -1
  const double *x;      // node point
  int *count;           // the caller's running cut count
  int limit;            // cut limit compared with *count
  double tol;
  int mask;
  int mode;
  CutWorkspace *work;
  CutCandidate *cand;
  CutStats *stats;
  int *error;
};

int sep_glb_cuts(BnbContext *ctx, SepCall *call);
int sep_disagg_cuts4(BnbContext *ctx, SepCall *call);
int sep_disagg_cuts3(BnbContext *ctx, SepCall *call);
int sep_wh_cuts(BnbContext *ctx, SepCall *call);
int sep_implication_cuts(BnbContext *ctx, SepCall *call);
int sep_onebin_cuts(BnbContext *ctx, SepCall *call);
int sep_knapsack_cover_row(BnbContext *ctx, SepCall *call);
int sep_coef_cuts(BnbContext *ctx, SepCall *call);
int sep_implication_driver(BnbContext *ctx, SepCall *call);
int sep_disagg_cuts(BnbContext *ctx, SepCall *call);
int sep_disagg_agg_cuts(BnbContext *ctx, SepCall *call);
int sep_disagg_row_cuts(BnbContext *ctx, SepCall *call);
int sep_implied_bound_cuts(BnbContext *ctx, SepCall *call);
int sep_wh_row_cuts(BnbContext *ctx, SepCall *call);
int flow_disagg_flow_cuts(BnbContext *ctx, SepCall *call);
int flow_basis_flow_cuts(BnbContext *ctx, SepCall *call);
int flow_path_flow_cuts2(BnbContext *ctx, SepCall *call);
// The path-flow separator of the row cut pass over row order positions [start, end): a
// positive value when it found cuts, -1 to end the pass.
int flow_path_flow_cuts(BnbContext *ctx, SepCall *call, int start, int end);
// The aggregated-flow family as the dispatcher's loop calls it: level, toggle, hint and
// iteration in, a found value and a trend value out.
struct FlowAggRound {
  int level, toggle, hint, iteration, aggLimit, passFlag;
  double flowRef;
  int found, trend;
};
int flow_aggregated_flow_cuts(BnbContext *ctx, SepCall *call, FlowAggRound *round = nullptr);
// The LP-free rounding of the cut rounds: *found 1 when a rounded point passed the
// final row and integrality check; the point is offered as an incumbent (source code 4)
// when it beats the incumbent and the cutoff.  0, 2001 when memory ran out, or the error
// code of the offer.
int heu_round_and_repair(BnbContext *ctx, const double *x, int *found);
#include "mip/heur/scheduler.h"

// ---- Entry points of the knapsack and single-row separators -----------------------------
// (knap_cover.cpp, cofr_separate.cpp, gcd_cut.cpp, divisor_mir.cpp, cmir.cpp), and the
// flow rewriting that is not provided yet (its least body answers "nothing to do").
struct CutWorkspace;
// The knapsack cover separator ("COV") of the per-row dispatcher: a cut goes to cand;
// the result is the knapsack solver's error code (0 when it was not called or solved).
int knap_separate_cover(BnbContext *ctx, CutWorkspace *work, const double *x, int length, int sense, double rhs,
                        const int *indices, const double *coefs, double *weightWork, int *iwork1, int iwork1Capacity,
                        int *iwork2, int iwork2Capacity, double *dwork1, int dwork1Capacity, double *dwork2,
                        int dwork2Capacity, double cutTol, double minViolation, CutCandidate *cand, int sourceRow);
// A row of the separation chain as its separators receive it; a separator writes its cut
// to cutCoefs, *cutRhs and *sense (+1 '<=', -1 '>=', 0 none).
struct TabChainRow {
  int direction;
  double *coefs;
  double *work1;
  const double *x;
  const double *slack;
  double rhs;
  int length;
  int *indices;
  double *cutCoefs;
  const double *ranges;
  double *work2;
  int freeLength;
  int work2Capacity;
  double minViolation;
  double cutTol;
  int n;
  CutCandidate *cand;
  int sourceRow;
  int variant;
  CutWorkspace *work;
  double *cutRhs;
  int *sense;
};
// Chain modes 3 ("COFR"), 4 ("GCDC") and 5 ("MIGC": divisor MIR, then complemented MIR).
int cofr_separate_row(BnbContext *ctx, TabChainRow *row);
int tab_gcd_cut(BnbContext *ctx, TabChainRow *row);
int tab_divisor_mir_cut(BnbContext *ctx, TabChainRow *row);
// The covering cut of the divisor MIR separator on an equation whose len coefficients c
// (over variables at distance val from their bounds, ranges rho) and right-hand side b
// are integral: sum w v >= 6 or sum w v >= 2 when the LP point violates it by more than
// mu per unit of its right-hand side.  colCount limits the coefficient values (below
// half of it).  true with the weights in out and the right-hand side in *rhsOut.
bool tab_divisor_covering_cut(int len, const double *c, const double *val, const double *rho, double b,
                              double mu, double z, int colCount, double *out, double *rhsOut);
int tab_cmir_cut(BnbContext *ctx, TabChainRow *row);
// The single-node-flow rewriting of a row (attempts 0 and 1; the second routine weighs
// the two attempts the other way round): 0 when the row was rewritten, -1 when there is
// nothing to do (*length 0 when the attempt would repeat the row).  The least body
// leaves the row as it is in attempt 0 and empties it in attempt 1.
int flow_check_flow_row(BnbContext *ctx, CutWorkspace *work, int *length, int direction, int row, int *indices,
                        double *coefs, double *rhs, const double *x, int attempt);
int flow_check_flow_row2(BnbContext *ctx, CutWorkspace *work, int *length, int direction, int row, int *indices,
                         double *coefs, double *rhs, const double *x, int attempt);
