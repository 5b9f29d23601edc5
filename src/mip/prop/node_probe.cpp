// Node probing over the integer columns: each open integer column's bounds implied by
// its rows and, with an objective limit, by the objective, rounded to integers (and to
// the column's congruence) and recorded where they hold: directly at the root,
// as bin-node entries or change nodes below it; then the integer equality rows, and the
// columns with a single row that is not redundant at the node are fixed by dual and
// dominance arguments.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/ctx_cols.h"
#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "model/model.h"
#include "mip/tree/node.h"

namespace {

bool lo_finite(int v) { return v >= -2147483645; }
bool up_finite(int v) { return v < 2147483645; }

}  // namespace

// The probe of one open integer column (slot k, column j): its implied bounds from the
// rows (those not marked redundant) and the objective limit, rounded, and the deduction
// recorded.  -1 when its bounds cross, else 0; *error 0 or a recording's code.
int prop_probe_int_column(BnbContext *ctx, int k, int j, int nodeIndex, int strict, const double *rhs,
                          const int *rowRedundant, double *lb, double *ub, int *lowerChild,
                          int *upperChild, int *newNodes, int *changes, int *result,
                          int implications, int *error) {
  *error = 0;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  if (!rhs) rhs = ctx->row_rhs;
  const int lo = ip.intLower[k], up = ip.intUpper[k];
  if (lo == up) return 0;
  const double s = lp.objSign;
  const bool limit = ctx->bnb_status == 3 || ctx->use_cutoff;
  const double high = ctx->bnb_status == 3 ? ctx->incumbent_val * s
                      : ctx->use_cutoff    ? ctx->cutoff_value
                                           : 0.0;
  const bool linearObj = lp.nonlinearObjTerms == 0 || (lp.convex && lp.nQuadTerms != 0);
  const double tolR = std::max(1e-4, 10.0 * ctx->int_tol);
  std::vector<int> rows;
  std::vector<double> coefs;
  prop_col_terms(&lp, j, &rows, &coefs);
  if (rowRedundant) {
    const size_t all = rows.size();
    size_t w = 0;
    for (size_t q = 0; q < all; ++q)
      if (rowRedundant[rows[q]] <= 0) {
        rows[w] = rows[q];
        coefs[w++] = coefs[q];
      }
    rows.resize(w);
    coefs.resize(w);
    if (w == 0 && all > 0) return 0;
  }
  const int lf = lo_finite(lo), uf = up_finite(up);
  const double lower = lf ? lo : -1e30, upper = uf ? up : 1e30;
  const int useObj = limit && linearObj;
  int haveL, haveU, rowL, rowU;
  double tL, tU;
  const double cj = ctx->work_model->padC[j];
  const int start = useObj && std::fabs(cj) > ctx->zero_tol ? -1 : 0;
  int fromSet;
  prop_row_bound_step(start, cj, high, ctx, lb, ub, rhs, static_cast<int>(rows.size()), rows.data(),
                      coefs.data(), lf, uf, lower, upper, &haveL, &haveU, &rowL, &rowU, &tL, &tU, &fromSet);
  prop_row_bound_recheck(ctx, lb, ub, rhs, &haveL, &haveU, &tL, &tU, j, rowL, rowU, lf, uf, lower, upper, cj,
                         high);
  // A variable-bound record whose binary is on lifts the column to the record's level.
  if (ctx->vub_rows.count > 0 && ctx->vub_rows.recordOf && j < static_cast<int>(lp.colFlags.size()) &&
      (lp.colFlags[j] & 0x2000u) && ctx->vub_rows.recordOf[j] > 0) {
    const VubRecord &v = ctx->vub_rows.records[ctx->vub_rows.recordOf[j] - 1];
    const int kb = v.binary >= 0 ? ip.colToInt[v.binary] : -1;
    if (kb >= 0 && ip.intLower[kb] == 1 && (!haveL || tL < v.value)) {
      tL = v.value;
      haveL = 1;
    }
  }
  // Lower bound.
  int newLo = lf ? lo : -2147483647 - 1;
  bool hasL = false;
  if (haveL && (!lf || tL > lower)) {
    const double f = std::floor(tL);
    const double q = f < tL - tolR * (std::fabs(tL) + 1) ? f + 1 : f;
    if (q >= -2147483646.0) {
      newLo = static_cast<int>(std::min(q, 2147483646.0));
      hasL = true;
    }
  }
  if (ctx->congruence_coef && ctx->congruence_coef[j] >= 1) {
    const int before = newLo;
    prop_round_bounds_to_divisor2(ctx, j, ctx->congruence_coef[j], ctx->congruence_modulus[j], &newLo,
                                  nullptr);
    if (!hasL && newLo > before && lf) hasL = true;
  }
  // Upper bound.
  int newUp = uf ? up : 2147483647;
  bool hasU = false;
  if (haveU && (!uf || tU < upper)) {
    const double f = std::floor(tU);
    const double q = f + 1 < tU + tolR * (std::fabs(tU) + 1) ? f + 1 : f;
    if (q <= 2147483645.0) {
      newUp = static_cast<int>(std::max(q, -2147483646.0));
      hasU = true;
    }
  }
  if (ctx->congruence_coef && ctx->congruence_coef[j] >= 1) {
    const int before = newUp;
    prop_round_bounds_to_divisor2(ctx, j, ctx->congruence_coef[j], ctx->congruence_modulus[j], nullptr,
                                  &newUp);
    if (!hasU && newUp < before && uf) hasU = true;
  }
  if ((hasL || lf) && (hasU || uf) && newUp < newLo) return -1;
  if (!hasL && !hasU) return 0;
  const int rc = prop_record_node_bound(ctx, k, j, hasL, lf, lower, haveL ? tL : lower, lo, newLo, hasU,
                                        uf, upper, haveU ? tU : upper, up, newUp, nodeIndex, newNodes,
                                        changes, result, strict, lowerChild, upperChild, lb, ub);
  if (rc) {
    *error = rc;
    return 0;
  }
  if (ip.intLower[k] > ip.intUpper[k]) return -1;
  if (implications && ip.intLower[k] == ip.intUpper[k] && (ctx->prelevel_tree & 128u)) {
    int c = 0;
    *error = prop_fix_implications(ctx, j, nullptr, nodeIndex, &c, lb, ub, nullptr, nullptr, nullptr,
                                   nullptr);
    if (*error) return 0;
    if (c < 0) return -1;
    if (c > 0) *result += c;
  }
  return 0;
}

int prop_node_probe(BnbContext *ctx, int nodeIndex, int strict, const double *rhs,
                    const int *rowRedundant, double *lb, double *ub, int *lowerChild,
                    int *upperChild, int *error) {
  *error = 0;
  BbIpData &ip = ctx->ipdata;
  if (!rhs) rhs = ctx->row_rhs;
  if (nodeIndex >= 0 && (nodeIndex == ctx->root_node || ctx->node_pool.nodes[nodeIndex].parent < 0))
    nodeIndex = -1;
  int result = 0, newNodes = 0, changes = 0;
  if (!(ctx->prelevel_tree & 2u)) return 0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    if (ip.intLower[k] == ip.intUpper[k]) continue;
    if (!prop_in_current_block(ctx, j)) continue;
    const int r = prop_probe_int_column(ctx, k, j, nodeIndex, strict, rhs, rowRedundant, lb, ub, lowerChild,
                                        upperChild, &newNodes, &changes, &result, 1, error);
    if (*error) return result;
    if (r < 0) return -1;
  }
  // Integer equality rows: overshoot and congruences.
  *error = prop_int_equality_rows(ctx, nodeIndex, &newNodes, &changes, &result, strict, lowerChild,
                                  upperChild, rhs, lb, ub);
  if (*error || result < 0) return result < 0 ? -1 : result;
  // Columns with a single active row at this node.
  if (rowRedundant && (ctx->prelevel_tree & 32u)) {
    std::vector<int> colActiveRows(static_cast<size_t>(ctx->lpdata.nCols), -1);
    prop_dominated_columns(ctx, nodeIndex, &newNodes, &changes, &result, strict, lowerChild, upperChild, lb,
                           ub, rowRedundant, colActiveRows.data(), error);
    if (*error) return result;
  }
  return result;
}
