// The add-cut rules: budget and row limit, one-column rows turned into bound changes at
// the root, and the flags, class and statistics of a new pool cut.
#include "mip/cuts/add_cut.h"

#include <cmath>
#include <cstring>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut_internal.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"
#include "model/model.h"

namespace {

struct TagClass {
  const char *tag;
  int cls;
};

// Several tags may share a class, as FLOS, FLOW and FLOWC do. Tags match whole, so "GMRY RU" and
// "GMRY RD" need entries of their own beside "GMRY"; a tag missing here gives a cut that place_cut
// leaves without a class.
const TagClass kTags[] = {
    {"IBOU", CUT_CLASS_IBOU},   {"FLOS", CUT_CLASS_FLOW},    {"FLOW", CUT_CLASS_FLOW},
    {"FLOWC", CUT_CLASS_FLOW},  {"FLOP", CUT_CLASS_FLOP},    {"GMRY", CUT_CLASS_GMRY},
    {"GMRY RU", CUT_CLASS_GMRY}, {"GMRY RD", CUT_CLASS_GMRY}, {"MIGC", CUT_CLASS_MIGC},
    {"LIFT", CUT_CLASS_LIFT},   {"CARD", CUT_CLASS_CARD},    {"ENUM", CUT_CLASS_CARD},
    {"GLB", CUT_CLASS_GLB},     {"COV", CUT_CLASS_COV},      {"KCOVER", CUT_CLASS_COV},
    {"COFR", CUT_CLASS_COFR},   {"GCDC", CUT_CLASS_GCDC},    {"GUB", CUT_CLASS_GUB},
    {"CLIQUE", CUT_CLASS_GUB},  {"CLIQUE2", CUT_CLASS_GUB},  {"OBJCUT", CUT_CLASS_OBJ},
    {"BOBJ", CUT_CLASS_OBJ},    {"OBJ", CUT_CLASS_OBJ},      {"OBJCUT2", CUT_CLASS_OBJ},
    {"ONEBIN", CUT_CLASS_ONEBIN}, {"BINROW", CUT_CLASS_BINROW}, {"PLANLOC", CUT_CLASS_PLANLOC},
    {"DISAGG", CUT_CLASS_DISAGG}, {"BRANCH", CUT_CLASS_BRANCH}, {"SB", CUT_CLASS_SB},
    {"HEU", CUT_CLASS_HEU},     {"WH", CUT_CLASS_WH}};

// Applies the one-column row a x_j (sense) rhs as a bound change at the node.
int one_column_bound(BnbContext *ctx, int j, double a, int senseCode, double rhs,
                     double *rowShift) {
  KXmodel w = ctx->work_model;
  const double t = std::fmax(1e-6, ctx->feas_tol);
  // Dividing by a negative coefficient turns the row's direction around, which the sign of
  // senseCode * a accounts for: -2x >= -7 gives v = 3.5 and a product above 0, so an upper bound
  // of 3.
  const double v = rhs / a;
  const int k = ctx->ipdata.colToInt[j];
  BnbChange c = BnbChange();
  c.index = j;
  int inf = 0;
  if (senseCode * a > 0.0) {
    // The tolerance keeps a quotient just short of an integer from losing a whole unit: 2.9999999
    // becomes 3, and so does 3.33.
    const double nu = std::trunc(v >= 0.0 ? v + t : v - t);
    if (w->padU[j] > nu && nu >= w->padL[j]) {
      c.kind = CHG_INT_UB;
      // Column bounds are doubles that may lie beyond the int range, where the cast would be
      // undefined, so the old bound is clamped first.
      c.old = static_cast<int>(std::fmin(w->padU[j], 2147483646.0));
      c.new_ = static_cast<int>(nu);
      (void)node_int_ub_set(&c, ctx, 0, 0, &inf);
      if (k >= 0 && ctx->ipdata.intLower[k] == ctx->ipdata.intUpper[k]) ++ctx->cut_fix_count;
    }
  } else {
    const double nl = std::trunc(v > 0.0 ? v + t : v - t);
    if (nl <= w->padU[j] && nl > w->padL[j]) {
      c.kind = CHG_INT_LB;
      c.old = static_cast<int>(std::fmax(w->padL[j], -2147483646.0));
      c.new_ = static_cast<int>(nl);
      (void)node_int_lb_set(&c, ctx, 0, 0, &inf);
      if (k >= 0 && ctx->ipdata.intLower[k] == ctx->ipdata.intUpper[k]) ++ctx->cut_fix_count;
    }
  }
  if (k >= 0 && ctx->ipdata.intLower[k] == ctx->ipdata.intUpper[k] && rowShift)
    cutadd::shift_fixed_column(ctx, j, w->padL[j], rowShift);
  return CUT_ADD_NO_ROW;
}

}  // namespace

namespace cutadd {

// Takes a fixed column's share out of the per-row array: an entry of 2 with value 3 lowers that
// row's shift by 6. The column-wise copy of the LP is used when ready, else the work model's
// column arrays; entries outside rows 0 to nRows - 1 are skipped.
void shift_fixed_column(BnbContext *ctx, int j, double value, double *rowShift) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.colMatrixReady && j < static_cast<int>(lp.colMatrix.size())) {
    for (const BbEntry &e : lp.colMatrix[j])
      if (e.index >= 0 && e.index < lp.nRows) rowShift[e.index] -= e.value * value;
    return;
  }
  KXmodel w = ctx->work_model;
  const int b = w->paiAcols[j];
  for (int q = b; q < b + w->panAcols[j]; ++q)
    if (w->paiArows[q] >= 0 && w->paiArows[q] < lp.nRows) rowShift[w->paiArows[q]] -= w->padAcoef[q] * value;
}

int basis_row_capacity(const BnbContext *ctx) {
  if (ctx->no_basis_store || ctx->basis_store.mode < 0) return -1;
  return ctx->basis_store.row_capacity;
}

bool is_integer(const BnbContext *ctx, int j) {
  const BbIpData &ip = ctx->ipdata;
  return ip.colToInt && j >= 0 && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
}

int place_cut(BnbContext *ctx, int budget, int senseCode, double rhs, int nnz, const int *indices,
              const double *values, int keepTiny, const char *tag, bool integralSlack,
              bool objective, int flags) {
  KXmodel w = ctx->work_model;
  int c = 0;
  // The count before the addition serves as the new cut's pool index: it places the slack entry
  // and addresses the flags and class set below.
  pool_get_count(w, &c, nullptr);
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  const int L = basis_row_capacity(ctx);
  if (L != -1) {
    if (m + c >= L) return CUT_ADD_REFUSED;
    // The last row of the capacity is kept for an objective cut: with L = 100 and m + c = 99, a
    // cut tagged OBJ still fits and others are refused.
    if (m + c >= L - 1 && !objective) return CUT_ADD_REFUSED;
  }
  // Slack entries follow the n columns and m rows, one per pool cut, so index n + m + c must exist
  // before it is written: n = 10, m = 5, c = 2 needs 18 entries.
  if (!prop_grow_cut_arrays(&ctx->ipdata, n + m + c + 1)) return CUT_ADD_REFUSED;
  // The node pool reads the column-to-integer index through a view that the growth
  // may have moved.
  ctx->node_pool.int_index = ctx->ipdata.colToInt;
  ctx->ipdata.colToInt[n + m + c] = integralSlack ? c : -1;
  const char sense = senseCode == 0 ? 'E' : senseCode < 0 ? 'G' : 'L';
  const int starts[2] = {0, nnz};
  if (pool_add_cuts(w, 1, nullptr, &sense, starts, values, indices, &rhs, keepTiny, budget) != 0)
    return CUT_ADD_REFUSED;
  if (flags) pool_set_flags(w, 1, &c, &flags);
  const int cls = cut_class_of_tag(tag);
  if (cls) pool_set_class(w, 1, &c, &cls);
  return CUT_ADD_ADDED;
}

}  // namespace cutadd

int cut_class_of_tag(const char *tag) {
  if (!tag) return CUT_CLASS_NONE;
  for (const TagClass &t : kTags)
    if (std::strcmp(tag, t.tag) == 0) return t.cls;
  return CUT_CLASS_NONE;
}

int cut_add_cut(BnbContext *ctx, int budget, int senseCode, double tol, double rhs, int nnz,
                const int *indices, const double *values, int *counter, int keepTiny,
                double *rowShift, int countFlag, const char *tag) {
  if (!ctx || !ctx->work_model || !counter) return CUT_ADD_REFUSED;
  KXmodel w = ctx->work_model;
  pool_reserve_nnz(w, nnz);
  if (budget <= *counter) return CUT_ADD_REFUSED;

  int kept = 0, integralInts = 0, binaries = 0, lastCol = -1;
  double smallest = 1e300, lastVal = 0.0;
  bool allIntegral = true;
  for (int i = 0; i < nnz; ++i) {
    const double a = values[i];
    if (!(std::fabs(a) > tol)) continue;
    const int j = indices[i];
    ++kept;
    smallest = std::fmin(smallest, std::fabs(a));
    lastCol = j;
    lastVal = a;
    if (cutadd::is_integer(ctx, j)) {
      const double aa = std::fabs(a);
      if (std::fabs(std::trunc(aa + 0.5) - aa) < ctx->zero_tol) ++integralInts;
      else allIntegral = false;
      if (w->padL[j] == 0.0 && w->padU[j] == 1.0) ++binaries;
    } else {
      allIntegral = false;
    }
  }
  // The right-hand side is judged relative to the smallest kept coefficient: with 0.5 as the
  // smallest and a zero_tol of 1e-9, magnitudes under 5e-10 become 0.
  if (kept > 0 && std::fabs(rhs) < smallest * ctx->zero_tol) rhs = 0.0;
  // With one tree per block (from the root cut phase on), a row over two trees is not
  // used: the LP must stay separable by trees for the trees' parts to bound them.
  if (ctx->tree_count > 0 && bnb_row_tree(ctx, nnz, indices) == -2) return CUT_ADD_REFUSED;
  const double ar = std::fabs(rhs);
  // With integer columns, integer coefficients and an integer right-hand side the slack takes
  // integer values, as in 3x + 2y <= 7; a single coefficient of 0.5 or a continuous column rules
  // it out.
  const bool integralSlack = kept > 0 && allIntegral && integralInts == kept && ar < 1e8 &&
                             std::fabs(ar - std::trunc(ar + 0.5)) < ctx->zero_tol;
  // Statistics are taken before the outcome is known, so they include rows that are empty, end as
  // bound changes or are refused by place_cut.
  if (countFlag) {
    ++ctx->counted_cuts;
    ctx->counted_cut_nnz += kept;
  }
  if (kept == 0) return CUT_ADD_NO_ROW;
  if (kept == 1 && ctx->cut_node_depth == 0 && rowShift && cutadd::is_integer(ctx, lastCol))
    return one_column_bound(ctx, lastCol, lastVal, senseCode, rhs, rowShift);

  int flags = 0;
  if (binaries == kept) flags |= CUT_FLAG_BINARY;
  if (countFlag) flags |= CUT_FLAG_COUNTED;
  if (tag && std::strcmp(tag, "CLIQUE") == 0) flags |= CUT_FLAG_CLIQUE;
  const bool objective = tag && std::strcmp(tag, "OBJ") == 0;
  const int r = cutadd::place_cut(ctx, budget, senseCode, rhs, nnz, indices, values, keepTiny, tag,
                                  integralSlack, objective, flags);
  // The counter moves only with a row in the pool, so bound changes and refusals use none of the
  // budget.
  if (r == CUT_ADD_ADDED) ++*counter;
  return r;
}
