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

// The set rows through which column j leaving its preferred value (0 or 1) turns its
// literal on: the column named by such a row's conflict mark must then leave its own
// preferred value, which adds its reduced cost to *cost.  Chained columns get
// chainMark := 1 + the row and are listed in *chained.
void chain_set_rows(const BnbContext *ctx, int j, int preferred, double c0, const double *redCost,
                    const int *rowMark, int *chainMark, std::vector<int> *chained, double *cost) {
  const BbLpData &lp = ctx->lpdata;
  const double os = lp.objSign;
  const double tol = (c0 + 1.0) * 1e-4;
  std::vector<int> rows;
  std::vector<double> coefs;
  prop_col_terms(&lp, j, &rows, &coefs);
  for (size_t t = 0; t < rows.size(); ++t) {
    const int q = rows[t];
    if (q < 0 || q >= lp.nRows || rowMark[q] == 0) continue;
    const int cls = lp.rowClass[q];
    const double sg = cls == ROWCLASS_SETPACK ? 1.0 : cls == ROWCLASS_SETPACK_COMP ? -1.0 : 0.0;
    if (sg == 0.0) continue;
    const double a = sg * coefs[t];
    if (!(preferred == 0 ? a > 0 : a < 0)) continue;
    const int mk = rowMark[q];
    const int mcol = mk > 0 ? mk - 1 : -1 - mk;
    if (mcol == j || mcol < 0 || mcol >= lp.nCols || chainMark[mcol] != 0) continue;
    if (ctx->col_lb[mcol] == ctx->col_ub[mcol]) continue;
    const double dm = os * redCost[mcol];
    if (!(mk > 0 ? dm < -tol : dm > tol)) continue;
    *cost += std::fabs(redCost[mcol]);
    chainMark[mcol] = q + 1;
    chained->push_back(mcol);
  }
}

}  // namespace

int bnb_redcost_fix_row(BnbContext *ctx, double s, int row, double rhs, int n, const int *cols,
                        const double *values, const double *redCost, double lpObjective, double gap,
                        double factor, double *work, int *spare, int *rowMark, int *error) {
  (void)lpObjective;
  (void)work;
  // spare: per-column chain marks (zero on entry and on return), or null: no chaining.
  int *chainMark = spare;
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
  // Members are never chained: meanwhile they carry a mark past every row index.
  for (size_t q = 0; q < e; ++q) {
    const int p = cand[q].pos;
    member[static_cast<size_t>(p)] = q < k || one ? 1 : 2;
    if (chainMark) chainMark[cols[p]] = lp.nRows + 1;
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
      double c = std::fabs(dp);
      const int preferredHere = dp > 0 ? (a < 0 ? 1 : 0) : (a < 0 ? 0 : 1);
      std::vector<int> chained;
      if (rowMark && chainMark && ctx->up_score && ctx->down_score &&
          std::max(std::fabs(ctx->up_score[j]), std::fabs(ctx->down_score[j])) > c + (c + 1.0) * 1e-4)
        chain_set_rows(ctx, j, preferredHere, c, redCost, rowMark, chainMark, &chained, &c);
      // +1: z is chained and must leave 1, -1: must leave 0, 0: not chained.
      auto chainSign = [&](int z) {
        if (chained.empty() || std::find(chained.begin(), chained.end(), z) == chained.end()) return 0;
        return rowMark[chainMark[z] - 1] > 0 ? 1 : -1;
      };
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
        // A chained column is forced off its preferred value; the move uses up room of
        // this row when the value it must leave sits at the row's activity minimum.
        const int cs = chainSign(z);
        const bool usesRoom = cs != 0 && ((cs > 0) == (az < 0));
        if (a2 <= R + tolR - sumFit) {
          if (usesRoom) sumFit += a2;
          else sumCont += a2 * (u - l);
        } else if (usesRoom ||
                   (d2 < 0 && member[static_cast<size_t>(o)] != 2 && cs == 0 && (std::fabs(d2) + c) * f > g)) {
          // The column would have to leave its own preferred value as well.
          fix = true;
        }
      }
      if (!fix) fix = c * f > g || (equality && R - (std::fabs(R) + 1.0) * tolR - sumFit > sumCont);
      for (int z : chained) chainMark[z] = 0;
    }
    if (!fix) continue;
    const int preferred = dp > 0 ? (a < 0 ? 1 : 0) : (a < 0 ? 0 : 1);
    const int rc = fix_binary(ctx, j, preferred);
    if (rc) {
      if (error) *error = rc;
      break;
    }
    fixed += 1;
  }
  if (chainMark)
    for (size_t q = 0; q < e; ++q) chainMark[cols[cand[q].pos]] = 0;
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
  // Conflict marks of the set rows: the first column whose reduced cost wants its
  // literal in the row on (1 + column for its literal at 1, -1 - column at 0).  At most
  // one literal of a set row is on, so any other literal turned on pushes that column
  // off its preferred value.
  std::vector<int> rowMark, chainMark;
  try {
    rowMark.assign(static_cast<size_t>(m) + 1, 0);
    chainMark.assign(static_cast<size_t>(lp.nCols) + 1, 0);
  } catch (const std::bad_alloc &) {
    if (error) *error = KXERR_NOT_ENOUGH_MEMORY;
    return 0;
  }
  const double os = lp.objSign;
  for (int i = 0; i < m; ++i) {
    const int cls = lp.rowClass[i];
    const double sg = cls == ROWCLASS_SETPACK ? 1.0 : cls == ROWCLASS_SETPACK_COMP ? -1.0 : 0.0;
    if (sg == 0.0 || lp.rowSense[i] == BB_SENSE_N) continue;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int c = e.index;
      const double a = sg * e.value, d = os * redCost[c];
      if (ctx->col_lb[c] == ctx->col_ub[c]) continue;
      if ((a < 0 && d > 0.001) || (a > 0 && d < -0.001)) {
        rowMark[static_cast<size_t>(i)] = a > 0 ? c + 1 : -1 - c;
        break;
      }
    }
  }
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
                                        lpObjective, gap, factor, work, chainMark.data(), rowMark.data(),
                                        error);
      if (error && *error) return total;
      if (r < 0) return -1;
      total += r;
    }
  }
  return total;
}
