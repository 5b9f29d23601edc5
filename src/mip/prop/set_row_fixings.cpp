// Set-type rows after a binary was fixed: the other members that the row now forces,
// the signs in which a column appears in marked set rows, and whether a column can be
// fixed at a bound because nothing in the objective, its rows or the conflict graph
// pulls it the other way.
#include <cmath>
#include <utility>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/cgraph.h"
#include "mip/prop/col_access.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/tree/node.h"

namespace {

double set_sign(const BbLpData &lp, int r) {
  // Multiplying by this sign puts the row in <= form. A G row of packing type already has class
  // 15, so the sense test matters for class 6, which does not record the direction.
  return lp.rowClass[r] == ROWCLASS_SETPACK_COMP || lp.rowSense[r] == BB_SENSE_G ? -1.0 : 1.0;
}

// Both integer bounds of slot k (column z) set to v, with the activities, the double
// bounds and the working model.  0 or 2015.
int fix_global(BnbContext *ctx, int k, int z, int v, int *loOut, int *upOut) {
  BbIpData &ip = ctx->ipdata;
  double d = v;
  if (ip.intLower[k] < v) {
    // The old bound is passed to the activity update, so this call must come before intLower is
    // overwritten. Only a side that differs from v moves: fixing a 0-1 column at 1 changes the
    // lower bound alone.
    prop_int_lb_changed(&ctx->lpdata, z, ip.intLower[k], v);
    ip.intLower[k] = v;
    ctx->col_lb[z] = d;
    if (node_modify_lower_bounds(ctx, 1, &z, &d)) return KXERR_INTERNAL_ERROR;
  }
  if (ip.intUpper[k] > v) {
    prop_int_ub_changed(&ctx->lpdata, z, ip.intUpper[k], v);
    ip.intUpper[k] = v;
    ctx->col_ub[z] = d;
    if (node_modify_upper_bounds(ctx, 1, &z, &d)) return KXERR_INTERNAL_ERROR;
  }
  if (loOut) loOut[k] = v;
  if (upOut) upOut[k] = v;
  return 0;
}

}  // namespace

// Returns the number of columns fixed, or -1 on a contradiction. When an update fails, *error is
// set and the count so far is returned, with the fixings already made left in place.
int prop_fix_set_row_partners(int column, BnbContext *ctx, int *queue, int *loOut, int *upOut,
                              int *error) {
  if (error) *error = 0;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  if (column < 0 || column >= lp.nCols) return 0;
  const int ky = ip.colToInt[column];
  if (ky < 0 || ip.intLower[ky] != ip.intUpper[ky]) return 0;
  const int v = ip.intLower[ky];
  int count = 0;
  std::vector<std::pair<int, double>> rows;
  // The rows are collected first so that the loop below can leave the whole function; a return
  // inside the lambda would end only one visit.
  prop_for_column(&lp, column, [&](int r, double a) { rows.emplace_back(r, a); });
  for (const auto &ra : rows) {
    const int r = ra.first;
    const double a = ra.second;
    const int cls = lp.rowClass[r];
    if (cls != ROWCLASS_SETPACK && cls != ROWCLASS_BIN_VUB && cls != ROWCLASS_SETPACK_COMP) continue;
    if (r >= static_cast<int>(lp.rowMatrix.size())) continue;
    const double s = set_sign(lp, r);
    const bool small = cls == ROWCLASS_BIN_VUB && std::fabs(a) < 1.5;
    // The row forces something only if the fixed column uses up its single unit: value 1 with a
    // positive normalised coefficient, or value 0 with a negative one.
    if (!((v == 1 && s * a > 0) || (v == 0 && s * a < 0))) continue;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int z = e.index;
      if (z == column || z < 0 || z >= lp.nCols) continue;
      const int kz = ip.colToInt[z];
      if (kz < 0) continue;
      const double b = e.value;
      // In a class-6 row, unit columns do not exclude each other. For x1 + x2 - 2y <= 0, x1 = 1
      // raises y to 1 but leaves x2 open, while y = 0 fixes both x1 and x2 at 0.
      const bool skip = small && std::fabs(b) <= 1.5;
      if (ip.intLower[kz] < ip.intUpper[kz] && !skip) {
        // The partner goes to the bound where its normalised term is least: the upper bound for a
        // negative coefficient, the lower one otherwise.
        const int target = s * b < 0 ? ip.intUpper[kz] : ip.intLower[kz];
        const int rc = fix_global(ctx, kz, z, target, loOut, upOut);
        if (rc) {
          if (error) *error = rc;
          return count;
        }
        ctx->probe_fixed_count += 1;
        ctx->fixed_int_count += 1;
        count += 1;
        if (ctx->prelevel_tree & 128u) {
          int c = 0;
          const int rc2 = prop_fix_implications(ctx, z, queue, -1, &c, ctx->col_lb, ctx->col_ub, loOut,
                                                upOut, nullptr, nullptr);
          if (rc2) {
            if (error) *error = rc2;
            return count;
          }
          // A negative count from the implications reports a contradiction and must not be added
          // to the total.
          if (c < 0) return -1;
          count += c;
        }
      } else if (ctx->col_lb[z] != ctx->col_ub[z] && !skip) {
        if ((ip.intUpper[kz] == 0 && s * b < 0) || (ip.intLower[kz] == 1 && s * b > 0)) return -1;
      }
    }
  }
  return count;
}

// Bit 4 stands for a positive normalised coefficient and bit 2 for a negative one, so 6 means both
// occur. A coefficient of -1 in a class-15 row gives 4.
int prop_set_row_signs(int column, const BnbContext *ctx, const int *rowMark) {
  if (!rowMark) return 0;
  if (ctx->col_set_row && ctx->col_set_row[column] == 0) return 0;
  const BbLpData &lp = ctx->lpdata;
  int bits = 0;
  prop_for_column(&lp, column, [&](int r, double a) {
    if (!rowMark[r] || lp.rowSense[r] == BB_SENSE_N) return;
    const int cls = lp.rowClass[r];
    if (cls != ROWCLASS_SETPACK_COMP && cls != ROWCLASS_SETPACK) return;
    const double v = (cls == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0) * a;
    bits |= v > 0 ? 4 : 2;
  });
  return bits;
}

bool prop_row_held_tight(const BnbContext *ctx, int r) {
  const BbLpData &lp = ctx->lpdata;
  if (r < 0 || r >= lp.nRows) return false;
  if (lp.rowFlags[r] & BB_ROW_TIGHT) return true;
  // The mark must be exactly zero; without the array only the row flag decides.
  return ctx->row_slack_mark && ctx->row_slack_mark[r] == 0.0;
}

int prop_dual_fix_direction(const BnbContext *ctx, int column, const int *rowMark) {
  const BbLpData &lp = ctx->lpdata;
  if (column < 0 || column >= lp.nCols) return 0;
  if (column < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[column] & BB_COL_NONLINEAR)) return 0;
  const double c = ctx->work_model && ctx->work_model->padC ? ctx->work_model->padC[column] : 0.0;
  int d = 0;
  if (std::fabs(c) > ctx->zero_tol) {
    // 1 means that decreasing the column does no harm, -1 that increasing it does none.
    d = lp.objSign * c < 0 ? -1 : 1;
  } else {
    bool found = false;
    prop_for_column(&lp, column, [&](int r, double a) {
      if (found || (rowMark && rowMark[r] >= 1) || lp.rowSense[r] == BB_SENSE_N) return;
      found = true;
      // Without a cost, the first unmarked row proposes the direction and the later loop checks it
      // against the others. An equality contributes sense 0, which gives no direction.
      d = a < 0 ? -lp.rowSense[r] : lp.rowSense[r];
    });
    if (!found || d == 0) return 0;
    const ConflictGraph *g = ctx->conflict_graph;
    if (g && column < g->n) {
      // One edge at the literal for this direction is enough to give up.
      const int lit = d > 0 ? column + g->n : column;
      if (g->head[lit] >= 0) return 0;
    }
  }
  bool ok = true;
  prop_for_column(&lp, column, [&](int r, double a) {
    if (!ok || (rowMark && rowMark[r] >= 1) || lp.rowSense[r] == BB_SENSE_N) return;
    // Each unmarked row must favour the same direction. With d = -1 and sense 1, a coefficient of
    // -2 gives 2 and passes, while 3 gives -3 and fails; an equality gives 0 and fails too.
    if ((lp.rowFlags[r] & BB_ROW_NONLINEAR) || prop_row_held_tight(ctx, r) || a * d * lp.rowSense[r] <= 0) ok = false;
  });
  if (!ok) return 0;
  return d > 0 ? 1 : -1;
}
