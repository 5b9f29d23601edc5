// Root structure detectors: each looks for one pattern in the rows and columns of the
// branch-and-bound record and leaves its findings as flags or context arrays; none
// changes the model.
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/row_class.h"
#include "mip/root_setup.h"
#include "model/model.h"
#include "runtime/mem.h"

namespace {

bool binary(const BnbContext *ctx, int j) {
  const int t = ctx->ipdata.colToInt[j];
  return t >= 0 && ctx->ipdata.intLower[t] == 0 && ctx->ipdata.intUpper[t] == 1;
}

bool fixed(const BnbContext *ctx, int j) { return ctx->col_lb[j] == ctx->col_ub[j]; }

}  // namespace

bool bnb_row_single_binary(const BnbContext *ctx, int i, int *y, int *x, double *ay, double *ax,
                           double *r) {
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.rowSense[i] == BB_SENSE_G ? -1.0 : 1.0;
  *y = *x = -1;
  *ay = *ax = 0.0;
  double b = ctx->row_rhs[i];
  for (const BbEntry &e : lp.rowMatrix[i]) {
    const int j = e.index;
    if (e.value == 0.0) continue;
    if (fixed(ctx, j)) {
      b -= e.value * ctx->col_lb[j];
      continue;
    }
    if (binary(ctx, j) && *y < 0) {
      *y = j;
      *ay = s * e.value;
    } else if (*x < 0) {
      *x = j;
      *ax = s * e.value;
    } else {
      return false;
    }
  }
  *r = s * b;
  return *y >= 0 && *x >= 0;
}

void bnb_find_single_cont_rows(BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const int m = lp.nRows;
  std::vector<int> found(static_cast<size_t>(m), 0);
  bool any = false;
  const double *c = ctx->work_model->padC;
  for (int i = 0; i < m; ++i) {
    const int cls = lp.rowClass[i];
    if (cls != ROWCLASS_MIXED && cls != ROWCLASS_INT_GENERAL) continue;
    int nBin = 0, x = -1;
    bool reject = false;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index;
      if (fixed(ctx, j)) continue;
      if (binary(ctx, j)) {
        ++nBin;
      } else if (x < 0) {
        x = j;
      } else {
        reject = true;
        break;
      }
    }
    if (reject || x < 0 || nBin < 2) continue;
    if (prop_col_length(&lp, x) > 1 || std::fabs(c[x]) > ctx->zero_tol) {
      found[i] = x + 1;
      any = true;
    }
  }
  if (!any) return;
  mem_free(&ctx->root.singleContCol);
  if (mem_malloc_ints(&ctx->root.singleContCol, m, MEM_HERE) != 0) return;
  for (int i = 0; i < m; ++i) ctx->root.singleContCol[i] = found[i];
}

void bnb_mark_eq_singleton_rows(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols;
  std::vector<int> len(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) len[j] = prop_col_length(&lp, j);
  for (int i = 0; i < lp.nRows; ++i) {
    if (lp.rowSense[i] != BB_SENSE_E || (lp.rowFlags[i] & (ROWF_NONLINEAR | 0x40000u))) continue;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const unsigned f = lp.colFlags[e.index];
      if ((len[e.index] == 1 || (f & COLF_EXCEPTION_ROW)) && !(f & BB_COL_NONLINEAR)) {
        lp.rowFlags[i] |= 0x40000u;
        break;
      }
    }
  }
  for (int j = 0; j < n; ++j) {
    const int cls = lp.colClass[j];
    if ((cls != 7 && cls != 5) || (lp.colFlags[j] & (COLF_EXCEPTION_ROW | BB_COL_NONLINEAR)))
      continue;
    bool all = true;
    prop_for_column(&lp, j, [&](int i, double) {
      const unsigned f = lp.rowFlags[i];
      if (!((f & ROWF_REMOVED) || lp.rowSense[i] != BB_SENSE_E || (f & 0x40000u))) all = false;
    });
    if (all) lp.colFlags[j] |= 0x200000u;
  }
}

// Cone heads that could be dropped are not looked for yet: no flag is set.
void bnb_mark_cone_heads(BnbContext *) {}

void bnb_mark_single_row_cols(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  for (int j = 0; j < lp.nCols; ++j) {
    const int cls = lp.colClass[j];
    if ((cls != 7 && cls != 6 && cls != 5) || (lp.colFlags[j] & BB_COL_NONLINEAR)) continue;
    int sum = 0;
    bool fail = false;
    prop_for_column(&lp, j, [&](int i, double) {
      if (fail || (lp.rowFlags[i] & ROWF_REMOVED)) return;
      sum += 1;
      if (lp.rowSense[i] != BB_SENSE_E && (lp.rowFlags[i] & ROWF_BOUND_REDUNDANT)) sum -= 1;
      if (sum > 1) fail = true;
    });
    if (!fail) lp.colFlags[j] |= 0x800000u;
  }
}

// Network structure over switching rows is not recognised yet.
int bnb_detect_network_sb(BnbContext *) { return 0; }
// Variable-upper-bound links are not built yet: no link arrays.
void bnb_find_vub_links(BnbContext *, int *) {}
// Rows over one GUB are not flagged yet.
int bnb_find_gub_rows(BnbContext *) { return 0; }

int bnb_find_fixed_charge(BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols;
  const double *c = ctx->work_model->padC, tol = ctx->zero_tol;
  int found = 0;
  for (int t = 0; t < ip.nIntCols; ++t) {
    const int y = ip.intCols[t];
    int row = -1, len = 0;
    prop_for_column(&lp, y, [&](int r, double) {
      ++len;
      row = r;
    });
    if (len != 1 || lp.rowClass[row] != ROWCLASS_VARBOUND || lp.rowSense[row] == BB_SENSE_E)
      continue;
    int yy, x;
    double ay, ax, r;
    if (!bnb_row_single_binary(ctx, row, &yy, &x, &ay, &ax, &r) || yy != y) continue;
    const bool xInt = ip.colToInt[x] >= 0 || (lp.colFlags[x] & COLF_COMPLEMENT);
    if (!xInt || !(ax > 0.0) || ctx->col_lb[x] != 0.0 || !(lp.objSense * ay * c[y] < 0.0)) continue;
    if (!((ay < 0.0 && std::fabs(r) < tol) || (ay > 0.0 && std::fabs(r - ay) < tol))) continue;
    BnbRootData &R = ctx->root;
    if (!R.fixedChargeCode) {
      if (mem_calloc_ints(&R.fixedChargeCode, n, MEM_HERE) != 0 ||
          mem_calloc_doubles(&R.fixedChargeThreshold, n, MEM_HERE) != 0) {
        mem_free(&R.fixedChargeCode);
        mem_free(&R.fixedChargeThreshold);
        return 0;
      }
    }
    R.fixedChargeCode[x] = ay < 0.0 ? y + 1 : n + 1 + y;
    R.fixedChargeThreshold[x] = 1.0;
    ++found;
  }
  return found;
}

// The GUB-aware redundancy marks and the GUB sign test are not made yet.
int bnb_mark_gub_dominated_rows(BnbContext *) { return 0; }
// The context keeps no lock-row list: nothing to collect.
void bnb_collect_lock_rows(BnbContext *) {}
// The model structure code is not computed yet.
int bnb_model_structure_code(BnbContext *) { return 0; }

// The zero-fixing heuristic fixes nothing yet.
int bnb_root_zero_heuristic(BnbContext *) { return 0; }

// The knapsack solver reports no solution yet, so no cutoff and no start point come out.
int bnb_knapsack_row_bound(BnbContext *, int *found) {
  if (found) *found = 0;
  return 0;
}
