// Integer equality rows at a node: with every open column integer, an integer step of
// one side overshoots what the row still needs when that need is below the side's
// smallest coefficient, so the other side must rise to absorb the overshoot; and when
// every coefficient but one shares a divisor with the right-hand side, the remaining
// column must satisfy a congruence, stored at the root and used to round its bounds.
// Every change is recorded like node probing's deductions, and the row's columns are
// probed again after a congruence moved a bound.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/ctx_cols.h"
#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/sep/knap_gcd.h"
#include "runtime/mem.h"

namespace {

constexpr int kUpInf = 2147483645;

struct OpenCol {
  int col, k;
  double a;
};

bool whole(double v) { return std::fabs(v - std::nearbyint(v)) <= 1e-9 * std::max(1.0, std::fabs(v)); }

// Ceiling of t with tolerance tolR: the nearest integer, plus 1 when t is clearly above.
int step_up(double t, double tolR) {
  double n = std::nearbyint(t);
  if (t - tolR > n) n += 1.0;
  return static_cast<int>(std::min(n, 2147483646.0));
}

}  // namespace

int prop_probe_row_columns(BnbContext *ctx, int count, const int *columns, int nodeIndex, int *newNodes,
                           int *changes, int *result, int strict, int *lowerChild, int *upperChild,
                           const double *rhs, double *lb, double *ub, int *error) {
  *error = 0;
  const BbIpData &ip = ctx->ipdata;
  for (int q = 0; q < count; ++q) {
    const int j = columns[q];
    if (j < 0 || j >= ctx->lpdata.nCols) continue;
    const int k = ip.colToInt[j];
    if (k < 0 || ip.intLower[k] == ip.intUpper[k]) continue;
    if (!prop_in_current_block(ctx, j)) continue;
    const int r = prop_probe_int_column(ctx, k, j, nodeIndex, strict, rhs, nullptr, lb, ub, lowerChild,
                                        upperChild, newNodes, changes, result, 0, error);
    if (*error) return 0;
    if (r < 0) return -1;
  }
  return 0;
}

int prop_int_equality_rows(BnbContext *ctx, int nodeIndex, int *newNodes, int *changes, int *result,
                           int strict, int *lowerChild, int *upperChild, const double *rhs, double *lb,
                           double *ub) {
  if (strict) return 0;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  if (!rhs) rhs = ctx->row_rhs;
  const int n = lp.nCols;
  const double tolR = std::max(1e-4, 10.0 * ctx->int_tol);
  const double tolI = std::max(1e-5, ctx->int_tol);
  const bool blocks = ctx->comp_mode && ctx->col_tree && ctx->cur_tree >= 0;
  const int m = std::min(lp.nRows, static_cast<int>(lp.rowMatrix.size()));
  std::vector<OpenCol> P, N;
  std::vector<int> cols;
  // Raises slot k (column j) from its lower bound by steps; false when it passes the
  // upper bound (the node is infeasible).
  auto raise = [&](int k, int j, int steps, double implied, int *err) -> bool {
    const int lo = ip.intLower[k], up = ip.intUpper[k];
    const long long nl = static_cast<long long>(lo) + steps;
    if (nl > up) return false;
    if (nl > lo)
      *err = prop_record_node_bound(ctx, k, j, 1, 1, lo, implied, lo, static_cast<int>(nl), 0, 0, 0.0, 0.0, up,
                                    up, nodeIndex, newNodes, changes, result, strict, lowerChild, upperChild,
                                    lb, ub);
    return true;
  };
  for (int r = 0; r < m; ++r) {
    if ((lp.rowFlags[r] & (BB_ROW_NONLINEAR | BB_ROW_REMOVED)) || lp.rowSense[r] != BB_SENSE_E ||
        lp.rowClass[r] != ROWCLASS_INT_GENERAL)
      continue;
    bool inBlock = true;
    if (blocks)
      for (const BbEntry &e : lp.rowMatrix[r])
        if (ctx->col_tree[e.index] != ctx->cur_tree + 1) inBlock = false;
    if (!inBlock) continue;
    if (lp.rowFlags[r] & BB_ROW_INEXACT)
      prop_activity_row_recompute(ctx->work_model, &lp, lb, ub, rhs, ip.colToInt, ip.intLower, ip.intUpper, r);
    // 2. The open part of the row.
    double R = rhs[r], L = 0.0;
    P.clear();
    N.clear();
    bool usable = true, finP = true, finN = true;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int j = e.index;
      const double a = e.value;
      const int k = ip.colToInt[j];
      if (ctx->col_lb[j] == ctx->col_ub[j] || (k >= 0 && ip.intLower[k] == ip.intUpper[k])) {
        R -= a * (k >= 0 ? ip.intLower[k] : ctx->col_lb[j]);
        continue;
      }
      if (a == 0.0) continue;
      if (k < 0 || ip.intLower[k] < -2147483645) {
        usable = false;
        break;
      }
      (a > 0 ? P : N).push_back({j, k, a});
      if (ip.intUpper[k] >= kUpInf) (a > 0 ? finP : finN) = false;
      L += a * ip.intLower[k];
    }
    if (!usable) continue;
    auto span = [&](const std::vector<OpenCol> &v) {
      double t = 0.0;
      for (const OpenCol &o : v) t += std::fabs(o.a) * (static_cast<double>(ip.intUpper[o.k]) - ip.intLower[o.k]);
      return t;
    };
    double pmin = 1e300, nmin = 1e300;
    for (const OpenCol &o : P) pmin = std::min(pmin, o.a);
    for (const OpenCol &o : N) nmin = std::min(nmin, -o.a);
    double RL = R - L;
    const double tol = tolI * (std::fabs(RL) + 1.0);
    bool fixedOne = false;
    // 5. The activity at the lower bounds is too large: N must rise by at least one
    // step of at least nmin, and P must make up the overshoot.
    if (RL < -tol && finP && !N.empty() && !P.empty()) {
      double spanP = span(P), e = nmin + RL;
      for (const OpenCol &o : P) {
        if (!(e > tolI)) break;
        const double w = (static_cast<double>(ip.intUpper[o.k]) - ip.intLower[o.k]) * o.a;
        const double t = std::max(0.0, (e - spanP + w) / o.a);
        const int steps = step_up(t, tolR);
        int err = 0;
        if (!raise(o.k, o.col, steps, ip.intLower[o.k] + t, &err)) {
          *result = -1;
          return 0;
        }
        if (err) return err;
        if (steps > 0) {
          RL -= o.a * steps;
          e -= o.a * steps;
          spanP -= o.a * steps;
          if (ip.intLower[o.k] == ip.intUpper[o.k]) fixedOne = true;
        }
      }
    }
    // 6. The activity at the lower bounds is too small: P must rise by at least pmin,
    // and N must absorb the overshoot.
    // (The bound of each column of N is what the others of N cannot absorb, as in 5.)
    if (!fixedOne && RL > tol && finN && !N.empty() && !P.empty()) {
      double spanN = span(N), e = pmin - RL;
      if (e > tolI) {
        for (const OpenCol &o : N) {
          const double aa = -o.a;
          const double w = (static_cast<double>(ip.intUpper[o.k]) - ip.intLower[o.k]) * aa;
          const double t = std::max(0.0, (e - spanN + w) / aa);
          const int steps = step_up(t, tolR);
          int err = 0;
          if (!raise(o.k, o.col, steps, ip.intLower[o.k] + t, &err)) {
            *result = -1;
            return 0;
          }
          if (err) return err;
          if (steps > 0) {
            e -= aa * steps;
            spanN -= aa * steps;
            if (!(e > tolI)) break;
          }
        }
      }
    }
    // 7. Congruences, for rows with an integral slack and whole coefficients.
    if (ip.colToInt[n + r] < 0) continue;
    double R2 = ctx->row_rhs[r];
    struct Member {
      int col, k;
      long long u;
    };
    std::vector<Member> g1, g2;
    long long g = 0, h = 0;
    bool ok = true;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int j = e.index;
      const int k = ip.colToInt[j];
      if (k < 0) {
        R2 -= e.value * ctx->col_lb[j];
        if (ctx->col_lb[j] != ctx->col_ub[j]) ok = false;
        continue;
      }
      if (ip.intLower[k] == ip.intUpper[k]) {
        R2 -= e.value * ip.intLower[k];
        continue;
      }
      if (e.value == 0.0) continue;
      if (!whole(e.value)) {
        ok = false;
        break;
      }
      const long long u = static_cast<long long>(std::trunc(std::fabs(e.value) + ctx->zero_tol));
      if (g1.empty()) {
        g1.push_back({j, k, u});
        g = u;
      } else if (knap_gcd_int(g, u) > 1) {
        g = knap_gcd_int(g, u);
        g1.push_back({j, k, u});
      } else {
        const long long h2 = g2.empty() ? u : knap_gcd_int(h, u);
        if (h2 <= 1) {
          ok = false;
          break;
        }
        h = h2;
        g2.push_back({j, k, u});
      }
    }
    if (!ok || !whole(R2) || g2.empty() || g1.size() + g2.size() < 2) continue;
    const long long rr = static_cast<long long>(std::trunc(std::fabs(R2) + ctx->zero_tol));
    bool moved = false;
    // Column `c` (slot k) with coefficient divisor `coef` must satisfy coef x = 0 (mod d).
    auto congruence = [&](int c, int k, long long coef, long long d, int *err) -> bool {
      if (d < 2 || coef < 1 || coef > 2147483647LL || d > 2147483647LL) return true;
      if (prop_node_is_root(ctx, nodeIndex) && (!ctx->congruence_tried || ctx->congruence_coef)) {
        ctx->congruence_tried = 1;
        if (!ctx->congruence_coef) {
          if (mem_calloc_ints(&ctx->congruence_coef, 2 * static_cast<mem_count_t>(n), MEM_HERE) == 0)
            ctx->congruence_modulus = ctx->congruence_coef + n;
          else
            ctx->congruence_modulus = nullptr;
        }
        if (ctx->congruence_coef) {
          ctx->congruence_coef[c] = static_cast<int>(coef);
          ctx->congruence_modulus[c] = static_cast<int>(d);
        }
      }
      const int lo = ip.intLower[k], up = ip.intUpper[k];
      int nl = lo, nu = up;
      const bool lf = lo >= -2147483645, uf = up < kUpInf;
      if (lf && (coef * lo) % d != 0) prop_round_bounds_to_divisor2(ctx, c, static_cast<int>(coef), static_cast<int>(d), &nl, nullptr);
      if (uf && (coef * up) % d != 0) prop_round_bounds_to_divisor2(ctx, c, static_cast<int>(coef), static_cast<int>(d), nullptr, &nu);
      if ((lf && nl > up) || (uf && nu < lo) || nu < nl) return false;
      if (nl > lo || nu < up) {
        *err = prop_record_node_bound(ctx, k, c, nl > lo, lf, lo, nl, lo, nl, nu < up, uf, up, nu, up, nu,
                                      nodeIndex, newNodes, changes, result, strict, lowerChild, upperChild,
                                      lb, ub);
        moved = true;
      }
      return true;
    };
    int err = 0;
    bool feasible = true;
    if (g2.size() == 1) {
      const long long d = rr != 0 ? knap_gcd_int(g, rr) : g;
      feasible = congruence(g2[0].col, g2[0].k, h, d, &err);
    }
    if (feasible && !err && g1.size() == 1) {
      const long long d = rr != 0 ? knap_gcd_int(h, rr) : h;
      feasible = congruence(g1[0].col, g1[0].k, g, d, &err);
    }
    if (!feasible) {
      *result = -1;
      return 0;
    }
    if (err) return err;
    if (moved) {
      cols.clear();
      for (const BbEntry &e : lp.rowMatrix[r]) cols.push_back(e.index);
      const int t = prop_probe_row_columns(ctx, static_cast<int>(cols.size()), cols.data(), nodeIndex, newNodes,
                                           changes, result, strict, lowerChild, upperChild, rhs, lb, ub, &err);
      if (err) return err;
      if (t < 0) {
        *result = -1;
        return 0;
      }
    }
  }
  return 0;
}
