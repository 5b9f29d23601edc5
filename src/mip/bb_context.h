// The part of the branch-and-bound context that the shared services of propagation
// read: the working model, its sizes, the integer-column view and node bounds, the
// incumbent state, block numbers of the columns and the shared scratch areas.
#pragma once

#include "kavor.h"
#include "mip/bb_ipdata.h"
#include "mip/bb_lpdata.h"

struct BnbContext {
  KXmodel workModel = nullptr;
  int nCols = 0;
  int nRows = 0;
  int nIntCols = 0;
  int nRemovedInts = 0;
  int *intCols = nullptr;     // slot -> column (views of ipData)
  int *intLower = nullptr;    // node bounds per slot
  int *intUpper = nullptr;
  double *colLower = nullptr; // continuous bounds per column
  double *colUpper = nullptr;
  double *rowRhs = nullptr;   // right-hand sides with the cut rows' changes, may be null
  int mipState = 0;           // 3 once an incumbent exists
  double intTol = 1e-6;       // KX_DPARAM_MIP_INTTOL
  int *colBlock = nullptr;    // block number + 1 per column, may be null
  int currentBlock = 0;
  int lastCutDepth = 0;
  BbLpData lpData;
  BbIpData ipData{};
  int *intWork = nullptr;     // shared scratch areas (allocation helpers)
  int intWorkSize = 0;
  double *dblWork = nullptr;
  int dblWorkSize = 0;
};

// Shared scratch areas sized for the working model and its cut pool: 0 or 2001.
int prop_work_grow(BnbContext *ctx);
// 1 when both areas are large enough, else 0.
int prop_work_fits(const BnbContext *ctx);
// residual[i] := right-hand side minus row i's activity at x.  nErrors, markErrors and
// linearOnly go to the model's row evaluation.
void prop_row_residuals(BnbContext *ctx, const double *x, double *residual, int *nErrors,
                        int markErrors, int linearOnly);
// Integer steps by which the incumbent, clamped into the continuous bounds, lies
// outside the node's integer box; the block variant counts the columns of the block
// after currentBlock only.
int prop_int_bound_excess(const BnbContext *ctx);
int prop_int_bound_excess_block(const BnbContext *ctx);

// Comparators for the library sort (-1: the first record goes first).
int prop_cmp_key_asc(const void *a, const void *b);            // {int32, float}
int prop_cmp_int_desc_f32_asc(const void *a, const void *b);   // {int32, int32, float}
int prop_cmp_probe_candidates(const void *a, const void *b);   // {int32, float, float}
int prop_cmp_f32_desc(const void *a, const void *b);           // {int32, float}
int prop_cmp_f32_asc(const void *a, const void *b);            // {int32, float}
int prop_cmp_fourth_f64_asc(const void *a, const void *b);     // {8, 8, 8 bytes, double}
