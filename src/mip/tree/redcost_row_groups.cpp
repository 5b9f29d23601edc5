// Reduced-cost fixing through rows of binaries: in a row whose binaries have large
// reduced costs, at most one of a group can leave its preferred value in a solution
// that beats the objective limit (any two together cost more than the gap).  A member
// that could leave only where the row's capacity no longer allows it, or only by
// pushing another column off its own preferred value, is fixed at its preferred value.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"

namespace {

struct Candidate {
  int pos;
  double d;
};

bool flag8(const BbLpData &lp, int j) {
  return j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & 8u);
}

bool is_bin(const BnbContext *ctx, int j) {
  return (ctx->ipdata.colToInt[j] >= 0 || flag8(ctx->lpdata, j)) && ctx->col_lb[j] == 0.0 &&
         ctx->col_ub[j] == 1.0;
}

// Fixes binary j at value v globally; 0 or the code of a refused change.
int fix_binary(BnbContext *ctx, int j, int v) {
  BbIpData &ip = ctx->ipdata;
  const int k = ip.colToInt[j];
  if (k >= 0) return prop_node_int_change(ctx, k, j, v ? CHG_INT_LB : CHG_INT_UB, v, -1, nullptr, nullptr);
  // An integral-valued continuous column: its double bound, activities and the model.
  double d = v;
  if (v) {
    prop_lb_changed(&ctx->lpdata, j, ctx->col_lb[j], d);
    ctx->col_lb[j] = d;
    return node_modify_lower_bounds(ctx, 1, &j, &d) ? KXERR_INTERNAL_ERROR : 0;
  }
  prop_ub_changed(&ctx->lpdata, j, ctx->col_ub[j], d);
  ctx->col_ub[j] = d;
  return node_modify_upper_bounds(ctx, 1, &j, &d) ? KXERR_INTERNAL_ERROR : 0;
}

}  // namespace

int bnb_redcost_fix_row(BnbContext *ctx, double s, int row, double rhs, int n, const int *cols,
                        const double *values, const double *redCost, double lpObjective, double gap,
                        double factor, double *work, int *spare, int *rowMark, int *error) {
  (void)lpObjective;
  (void)spare;
  (void)rowMark;
  (void)row;
  (void)work;
  const BbLpData &lp = ctx->lpdata;
  const double os = lp.objSign;
  const double tolZ = std::max(1e-5, ctx->feas_tol);
  const double g = gap, f = factor;
  // 1. Right-hand side less the fixed columns; the two largest reduced costs.
  double r = s * rhs;
  double M1 = 0.0, M2 = 0.0;
  for (int p = 0; p < n; ++p) {
    const int j = cols[p];
    const double a = s * values[p];
    const double l = ctx->col_lb[j], u = ctx->col_ub[j];
    if (std::fabs(l) > 1e8 || std::fabs(u) > 1e8) return 0;
    if (l == u) {
      r -= a * l;
      continue;
    }
    if (!is_bin(ctx, j)) continue;
    const double d = std::fabs(redCost[j]);
    if (!(d > 1e-4)) continue;
    if (d > M1) {
      M2 = M1;
      M1 = d;
    } else if (d > M2) {
      M2 = d;
    }
  }
  if ((M1 + M2) * f < g || M1 <= 0.0 || M2 <= 0.0) return 0;
  // 2. Slack at the activity minimum and the candidates.
  std::vector<Candidate> cand;
  for (int p = 0; p < n; ++p) {
    const int j = cols[p];
    const double a = s * values[p];
    const double l = ctx->col_lb[j], u = ctx->col_ub[j];
    if (l == u) continue;
    r -= a * l;
    if (a < 0) r -= a * (u - l);
    const double d = std::fabs(redCost[j]);
    if (is_bin(ctx, j) && d > 1e-4 && (M1 + d) * f >= g) cand.push_back({p, d});
  }
  if (cand.size() < 2) return 0;
  std::stable_sort(cand.begin(), cand.end(), [](const Candidate &x, const Candidate &y) { return x.d > y.d; });
  // 3. Group 1: any two of its members together exceed the gap; group 2: each of its
  // members with any member of group 1.
  size_t k = 1;
  while (k < cand.size() && (cand[k - 1].d + cand[k].d) * f > g) ++k;
  if (k == 1) return 0;
  size_t e = k;
  while (e < cand.size() && (cand[k - 1].d + cand[e].d) * f > g) ++e;
  const bool one = e == k;
  // 4. Normalised coefficients (a member with a < 0 is complemented), sums of the slack
  // members use at their preferred values, the largest member that prefers 0.
  std::vector<char> member(static_cast<size_t>(n), 0);
  double sumA = 0.0, sumB = 0.0, bigA = -1.0;
  for (size_t q = 0; q < e; ++q) {
    const int p = cand[q].pos;
    member[static_cast<size_t>(p)] = q < k || one ? 1 : 2;
    const double a = s * values[p];
    const double ap = std::fabs(a);
    const double dp = a < 0 ? -os * redCost[cols[p]] : os * redCost[cols[p]];
    if (dp > 0) bigA = std::max(bigA, ap);
    else if (q < k || one) sumA += ap;
    else sumB += ap;
  }
  // 5. The largest coefficient outside group 1.
  double maxOther = 0.0;
  for (int p = 0; p < n; ++p) {
    const int j = cols[p];
    if (ctx->col_lb[j] == ctx->col_ub[j] || member[static_cast<size_t>(p)] == 1) continue;
    if (ctx->ipdata.colToInt[j] >= 0 || flag8(lp, j)) maxOther = std::max(maxOther, std::fabs(values[p]));
  }
  const double R1 = r - sumA, R2 = R1 - sumB, tolR = tolZ * (std::fabs(r) + 1.0);
  if (!(bigA >= 0.0) || !(maxOther > R2 - bigA + tolR)) return 0;
  const bool equality = lp.rowSense[row] == BB_SENSE_E;
  // 6. Each member, last to first.
  int fixed = 0;
  for (size_t q = e; q-- > 0;) {
    const int p = cand[q].pos;
    const int j = cols[p];
    if (ctx->col_lb[j] == ctx->col_ub[j]) continue;
    const double a = s * values[p];
    const double ap = std::fabs(a);
    const double dp = a < 0 ? -os * redCost[j] : os * redCost[j];
    const bool g1 = q < k || one;
    const double R = g1 ? (dp > 0 ? R2 - ap : R2 + ap) : (dp > 0 ? R1 - ap : R1);
    bool fix = R < -tolR;
    if (!fix && R + tolR <= maxOther) {
      // The member leaves its preferred value: what the rest of the row can still do.
      const double c = std::fabs(dp);
      double sumFit = 0.0, sumCont = 0.0;
      for (int o = 0; o < n && !fix; ++o) {
        const int z = cols[o];
        if (o == p || member[static_cast<size_t>(o)] == 1) continue;
        const double l = ctx->col_lb[z], u = ctx->col_ub[z];
        if (l == u) continue;
        const double az = s * values[o];
        if (ctx->ipdata.colToInt[z] < 0 && !flag8(lp, z)) {
          sumCont += std::fabs(az) * (u - l);
          continue;
        }
        const double a2 = std::fabs(az);
        const double d2 = az < 0 ? -os * redCost[z] : os * redCost[z];
        if (a2 <= R + tolR - sumFit) {
          sumCont += a2 * (u - l);
        } else if (d2 < 0 && member[static_cast<size_t>(o)] != 2 && (std::fabs(d2) + c) * f > g) {
          // The column would have to leave its own preferred value as well.
          fix = true;
        }
      }
      if (!fix) fix = c * f > g || (equality && R - (std::fabs(R) + 1.0) * tolR - sumFit > sumCont);
    }
    if (!fix) continue;
    const int preferred = dp > 0 ? (a < 0 ? 1 : 0) : (a < 0 ? 0 : 1);
    const int rc = fix_binary(ctx, j, preferred);
    if (rc) {
      if (error) *error = rc;
      return fixed;
    }
    fixed += 1;
  }
  return fixed;
}

int bnb_redcost_fix_rows(BnbContext *ctx, const double *redCost, double lpObjective, double gap,
                         double factor, double *work, int *error) {
  if (error) *error = 0;
  if (!redCost) return 0;
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  double M1 = 0.0, M2 = 0.0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    if (ip.intLower[k] == ip.intUpper[k]) continue;
    const double d = std::fabs(redCost[ip.intCols[k]]);
    if (d > M1) {
      M2 = M1;
      M1 = d;
    } else if (d > M2) {
      M2 = d;
    }
  }
  if ((M1 + M2) * factor < gap) return 0;
  int total = 0;
  std::vector<int> cols;
  std::vector<double> vals;
  const int m = std::min(lp.nRows, static_cast<int>(lp.rowMatrix.size()));
  for (int i = 0; i < m; ++i) {
    const int sense = lp.rowSense[i];
    const int cls = lp.rowClass[i];
    if (sense == BB_SENSE_N || (cls != ROWCLASS_BIN_KNAP && cls != ROWCLASS_INT_GENERAL)) continue;
    cols.clear();
    vals.clear();
    for (const BbEntry &e : lp.rowMatrix[i]) {
      cols.push_back(e.index);
      vals.push_back(e.value);
    }
    const int len = static_cast<int>(cols.size());
    for (int pass = 0; pass < (sense == BB_SENSE_E ? 2 : 1); ++pass) {
      const double s = pass == 1 || sense == BB_SENSE_G ? -1.0 : 1.0;
      const int r = bnb_redcost_fix_row(ctx, s, i, ctx->row_rhs[i], len, cols.data(), vals.data(), redCost,
                                        lpObjective, gap, factor, work, nullptr, nullptr, error);
      if (error && *error) return total;
      if (r < 0) return -1;
      total += r;
    }
  }
  return total;
}
