// The records of one cut-generation phase: the workspace (sized once for the phase and
// filled by the variable-bound analysis and the separators), the growable scratch pair
// and the counters of cuts added per family.
#pragma once

#include <cstdint>

#include "kavor.h"

struct BnbContext;
struct CutImpliedBounds;

struct CutWorkspace {
  std::uint8_t *rowMark;   // m + n: row marks, then the column marks (own allocation)
  int *colAux;             // n
  std::uint8_t *colMark;   // rowMark + m
  int *vlbLiteral;         // n + m, start of the int block
  int *vubLiteral;         // n + m
  int *extraList;          // set by other routines; freed here
  int *vubSetRow;          // n
  int *rowBinaryPos;       // m
  int *rowAux;             // m
  int *rowLiteral;         // m
  double *vlbCoef;         // n, own allocation (may be freed by the variable-bound build)
  double *vubCoef;         // n, own allocation
  int *rowOrder;           // m + 1
  int *rowUsed;            // rest of the int block
  int nOtherRows, nBoundRows, nFlowRows;
  double *rhs;             // m, start of the double block
  double *colScore;        // n
  const double *lb;        // borrowed: the current column bounds
  const double *ub;
  int *intBlock;
  double *dblBlock;        // m + n
  int tailLength;          // p + k + m + 1
  int intBlockLength;
  int rowColCount;         // m + n
  CutImpliedBounds *boundChangeList;
  int *intArea;            // max(m, n) + m + 2n, own allocation
  int *intArea2;           // intArea + m
  double *dblArea;         // max(2m, n), own allocation
  double *dblArea2;        // dblArea + m
  int *intArea3;           // intArea2 + n
  int selectedCount;
  int pathFlag;
  int *selectedRows;
  int cliqueCutCount;
  int cliqueCutNonzeros;
  int *cliqueCutList;
  int candidateLimit;
  int treeBounds;          // 1: the bound views are the tree-wide bounds, else the working model's
  double dualNorm;
};

struct CutScratch {
  int *ints;
  double *doubles;
  int intCapacity;
  int doubleCapacity;
};

constexpr int CUT_STATS_COUNT = 28;
struct CutStats {
  unsigned count[CUT_STATS_COUNT];
};

// 1, or 0 when an allocation failed (the caller then calls cut_workspace_free).
int cut_workspace_alloc(CutWorkspace *work, BnbContext *ctx, int k);
void cut_workspace_free(CutWorkspace *work);

// The root's variable lower bounds x_B >= coef * x_A with a plain literal become the
// implication list of the node cut passes (the old list goes).
void cut_keep_root_implications(BnbContext *ctx, const CutWorkspace *work);
// Points the borrowed bound views at the current bound arrays (the working model's, or
// the tree-wide ones for a workspace with treeBounds set).  A heuristic that adds
// columns to the working model (the pump's auxiliary columns) reallocates its arrays,
// so the cut rounds and the variable-bound builds bind them again before reading.
void cut_workspace_bind_bounds(CutWorkspace *work, const BnbContext *ctx);
// Chooses the flow rows of the phase; returns the count of chosen equality rows with a
// same-signed pair of kinds.
int cut_select_flow_rows(CutWorkspace *work, BnbContext *ctx);
// 1, or 0 when an allocation failed (the old arrays stay).
int cut_scratch_reserve(BnbContext *ctx, CutScratch *scratch, int k, int candidates, int L1, int L2);
void cut_scratch_free(CutScratch *scratch);
// The "cuts added" report through the model's log relay.
void cut_stats_report(const CutStats *stats, KXmodel model);
// Adds the counters to the model's MIP solution record.
void cut_stats_to_mip_solution(const CutStats *stats, KXmodel model);
