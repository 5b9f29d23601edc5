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
// The aggregated-flow family as the dispatcher's loop calls it: level, toggle, hint and
// iteration in, a found value and a trend value out.
struct FlowAggRound {
  int level, toggle, hint, iteration, aggLimit, passFlag;
  double flowRef;
  int found, trend;
};
int flow_aggregated_flow_cuts(BnbContext *ctx, SepCall *call, FlowAggRound *round = nullptr);
int tab_separate_base_row(BnbContext *ctx, SepCall *call);
int tab_basis_cut_driver(BnbContext *ctx, SepCall *call);
// The Gomory driver of the round loop: the number of cuts added (they go to *call->count),
// negative when it proved the node infeasible.
int tab_gomory_driver(BnbContext *ctx, SepCall *call);
// The extension of a disaggregation cut with further columns of its switch
// (call->mode: the switch column).
int sep_disagg_extend(BnbContext *ctx, SepCall *call);
// Heuristics of the cut rounds: *found 0 (nothing found); 0 or an error code.
int heu_round_and_repair(BnbContext *ctx, const double *x, int *found);
// The heuristic scheduler: its outcome (positive success); *outCode a verdict for the
// driver, *cuts the cuts it added.
int heu_tree_scheduler(BnbContext *ctx, int *buffer, int bufferLength, int *cuts, int cutLimit,
                       int flagA, int flagB, int flagC, int firstTime, double tol, CutStats *stats,
                       int *status, int *outCode, int callIndex);
