// Objective tests of the node tightening on single binaries of the objective-impact
// list: a binary whose move (together with everything the move forces through set
// rows) would take the objective past the incumbent, or keep it below the best bound,
// is fixed the other way.  At most one column is fixed by each of the two tests.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "model/model.h"

namespace {

// The objective's minimum and maximum activity over lb/ub (without the constant) and
// whether every term has a finite contribution on that side.
struct ObjRange {
  double mn, mx;
  bool mnFinite, mxFinite;
};

ObjRange objective_range(BnbContext *ctx, const double *lb, const double *ub) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  if (lp.objFlags & BB_ROW_INEXACT)
    prop_objective_activity(&lp, lb, ub, ip.colToInt, ip.intLower, ip.intUpper, nullptr);
  return {-lp.objMinResidual, -lp.objMaxResidual, lp.objMinCount == lp.objTermCount,
          lp.objMaxCount == lp.objTermCount};
}

// Integer slot of column j when it is an open binary (int bounds exactly 0 and 1).
int open_binary(const BnbContext *ctx, int j) {
  const BbIpData &ip = ctx->ipdata;
  const int k = j >= 0 && j < ctx->lpdata.nCols ? ip.colToInt[j] : -1;
  if (k < 0 || ip.intLower[k] != 0 || ip.intUpper[k] != 1) return -1;
  return k;
}

// Fixes binary j (slot k) against the tested move: up true lowers its upper bound.
void fix_against(BnbContext *ctx, int j, int k, bool lowerUpper, double *lb, double *ub) {
  BbIpData &ip = ctx->ipdata;
  if (lowerUpper) {
    prop_int_ub_changed(&ctx->lpdata, j, ip.intUpper[k], ip.intUpper[k] - 1);
    ip.intUpper[k] -= 1;
    ub[j] -= 1.0;
  } else {
    prop_int_lb_changed(&ctx->lpdata, j, ip.intLower[k], ip.intLower[k] + 1);
    ip.intLower[k] += 1;
    lb[j] += 1.0;
  }
}

// The considered entries of the list: open binaries not fixed in lb/ub.
bool considered(const BnbContext *ctx, int j, const double *lb, const double *ub) {
  return open_binary(ctx, j) >= 0 && lb[j] != ub[j];
}

}  // namespace

int prop_obj_implication_test(int column, int up, BnbContext *ctx, const double *lb, const double *ub,
                              double limit, int upperMode, int *queue, int *colMark, int *rowMark) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const double *cost = ctx->work_model ? ctx->work_model->padC : nullptr;
  const int n = lp.nCols;
  if (!cost || column < 0 || column >= n || static_cast<int>(lp.colMatrix.size()) < n) return 0;
  const double sense = lp.objSign, k0 = lp.objConstant, zt = ctx->zero_tol;
  const ObjRange R = objective_range(ctx, lb, ub);
  double s;
  if (upperMode) {
    if (!(sense > 0 ? R.mnFinite : R.mxFinite)) return 0;
    s = sense > 0 ? limit - k0 - R.mn : R.mx + k0 - limit;
  } else {
    if (!(sense > 0 ? R.mxFinite : R.mnFinite)) return 0;
    s = sense > 0 ? limit - k0 - R.mx : R.mn + k0 - limit;
  }
  // The objective change of moving column j in direction raise over width w.
  auto change = [&](int j, bool raise, double w) {
    const double c = cost[j] * sense;
    const bool costly = (c > 0.0 && raise) || (c < 0.0 && !raise);
    if (upperMode) return costly ? w * std::fabs(c) : 0.0;
    return !costly && c != 0.0 ? -w * std::fabs(c) : 0.0;
  };
  // In lower mode the move is refused only when even its most costly completion stays
  // strictly below the best bound: a solution at the bound itself may be optimal.
  auto done = [&](double d) { return upperMode ? d >= s - zt : d < s - zt; };
  const int k = ip.colToInt[column];
  const double w = k >= 0 ? static_cast<double>(ip.intUpper[k]) - ip.intLower[k] : ub[column] - lb[column];
  double d = change(column, up != 0, w);
  int head = 0, tail = 0;
  std::vector<int> rowsMarked;
  queue[tail++] = up ? column + 1 : -(column + 1);
  colMark[column] = 1;
  while (head < tail && !done(d)) {
    const int lit = queue[head++];
    const int j = std::abs(lit) - 1;
    if (open_binary(ctx, j) < 0 || !ctx->obj_impact_pos || !ctx->obj_impact_pos[j]) continue;
    for (const BbEntry &e : lp.colMatrix[j]) {
      const int r = e.index;
      if (r < 0 || r >= lp.nRows || rowMark[r]) continue;
      const int cls = lp.rowClass[r];
      if (cls != ROWCLASS_SETPACK && cls != ROWCLASS_SETPACK_COMP) continue;
      const double sg = cls == ROWCLASS_SETPACK ? 1.0 : -1.0;
      if (sg * e.value == 0.0 || (sg * e.value > 0.0) != (lit > 0)) continue;
      rowMark[r] = 1;
      rowsMarked.push_back(r);
      if (r >= static_cast<int>(lp.rowMatrix.size())) continue;
      for (const BbEntry &f : lp.rowMatrix[r]) {
        const int x = f.index;
        if (x < 0 || x >= n || colMark[x] || ip.colToInt[x] < 0 || lb[x] == ub[x]) continue;
        colMark[x] = 1;
        const bool raise = !(sg * f.value > 0.0);
        queue[tail++] = raise ? x + 1 : -(x + 1);
        d += change(x, raise, 1.0);
        if (done(d)) break;
      }
      if (done(d)) break;
    }
  }
  for (int p = 0; p < tail; ++p) colMark[std::abs(queue[p]) - 1] = 0;
  for (int r : rowsMarked) rowMark[r] = 0;
  return done(d) ? -1 : 0;
}

int prop_obj_cutoff_fixings(BnbContext *ctx, double *lb, double *ub, double U, double L) {
  BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows, count = ctx->obj_impact_count;
  const BnbContext::ObjImpact *list = ctx->obj_impact_list;
  const double *cost = ctx->work_model ? ctx->work_model->padC : nullptr;
  if (count <= 0 || !list || !cost) return 0;
  const double sense = lp.objSign, k0 = lp.objConstant;
  std::vector<int> queue, colMark, rowMark;
  try {
    queue.assign(static_cast<size_t>(n) + m + 1, 0);
    colMark.assign(static_cast<size_t>(n) + 1, 0);
    rowMark.assign(static_cast<size_t>(m) + 1, 0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  auto valid = [&](int j) { return j >= 0 && j < n && considered(ctx, j, lb, ub); };
  int fixed = 0;
  // B: against the upper limit, the least costly entry whose impact exceeds the slack.
  if (sense * U < 1e30) {
    const ObjRange R = objective_range(ctx, lb, ub);
    const double s = sense > 0 ? U - k0 - R.mn : R.mx + k0 - U;
    if ((sense > 0 ? R.mnFinite : R.mxFinite) && s > 0.0) {
      int cand = -1;
      double cv = 0.0;
      for (int p = 0; p < count; ++p) {
        const int j = list[p].column;
        if (!valid(j)) continue;
        const double v = list[p].value, c = cost[j] * sense;
        const double impact = v > 0.0 ? v + c : v - c;
        if (impact <= s) break;
        cand = j;
        cv = v;
      }
      if (cand >= 0 && prop_obj_implication_test(cand, cv >= 0.0, ctx, lb, ub, U, 1, queue.data(), colMark.data(),
                                                 rowMark.data()) < 0) {
        fix_against(ctx, cand, ctx->ipdata.colToInt[cand], cv >= 0.0, lb, ub);
        fixed = 1;
      }
    }
  }
  // C: against the lower limit, the entry after which the moves of the walk overshoot.
  if (sense * L > -1e30) {
    const ObjRange R = objective_range(ctx, lb, ub);
    double t = sense > 0 ? L - k0 - R.mx : -(L - k0 - R.mn);
    if ((sense > 0 ? R.mxFinite : R.mnFinite) && t <= 0.0) {
      int cand = -1;
      double cv = 0.0;
      for (int p = 0; p < count; ++p) {
        const int j = list[p].column;
        if (!valid(j)) continue;
        const double v = list[p].value, c = cost[j] * sense;
        t += v > 0.0 ? c : -c;
        if (t > 0.5) {
          cand = j;
          cv = v;
          break;
        }
      }
      if (cand >= 0 && valid(cand) &&
          prop_obj_implication_test(cand, cv < 0.0, ctx, lb, ub, L, 0, queue.data(), colMark.data(),
                                    rowMark.data()) < 0) {
        fix_against(ctx, cand, ctx->ipdata.colToInt[cand], cv < 0.0, lb, ub);
        fixed = 1;
      }
    }
  }
  return fixed;
}
