// Rows of one binary and several other columns inside one group of rows with the same
// pattern.  For each value of the binary a row bounds the rest of its terms; one row
// is dropped only when, at both values, the other row implies it over the column
// bounds (the row classes only choose the pairs that are looked at):
// - a row r of class 7, 19 or 27 removes a row s of class 7 or 19 on the same literal
//   that it implies;
// - a row s whose signs agree with r's removes r when s implies it;
// - otherwise s, with the value at the binary's zero literal tightened to "the rest is
//   at most 0" where r forces that, takes r's place when it then implies r.
#include <algorithm>
#include <cmath>

#include "presolve/mip/dup.h"

bool mprb_is_binary_col(const MipPresolveCtx *ctx, int j) {
  return ctx->colCount[j] >= 0 && mpre_is_int(ctx, j) && ctx->lb[j] == 0.0 && ctx->ub[j] == 1.0;
}

void mprb_mark_in_group(std::vector<int> &L, int row) {
  for (int &r : L)
    if (r == row) r = -1 - row;
}

namespace {

constexpr double kInf = 1e30;

// One side of a row, sg * (sum of its terms) <= B, on the group's columns in pattern
// order; y is the binary's position.
struct Side {
  std::vector<double> a;
  double B = 0.0;
};

// Extremes of a * x over [l, u]; +-inf when the bound that matters is infinite.
double term_max(double a, double l, double u) {
  if (a == 0.0) return 0.0;
  const double x = a > 0 ? u : l;
  if (std::fabs(x) >= kInf) return kInf;
  return a * x;
}
double term_min(double a, double l, double u) { return -term_max(-a, l, u); }

struct Pair {
  const MipPresolveCtx *ctx;
  std::vector<int> col;  // the pattern's columns
  int y = -1;            // position of the binary
};

// With the binary at yv, does P (over the column box) imply Q?  True when Q holds on
// the whole box, P cannot hold, P is tight and forces its columns to the bound that
// minimises it and Q holds there, or Q is P scaled by a positive factor with a looser
// right-hand side.
bool side_implies_at(const Pair &g, const Side &P, const Side &Q, double yv) {
  const MipPresolveCtx *ctx = g.ctx;
  const int n = static_cast<int>(g.col.size());
  const double PB = P.B - P.a[g.y] * yv, QB = Q.B - Q.a[g.y] * yv;
  // The rounding allowed grows with the right-hand sides only up to the feasibility
  // tolerance: the implied row goes for good, and on a big-M row 1e-9 |B| is far more
  // than a point may break it by.
  const double ft = mpre_feas_tol(ctx);
  const double tolQ = std::min(1e-9 * (1.0 + std::fabs(QB)), ft), tolP = std::min(1e-9 * (1.0 + std::fabs(PB)), ft);
  double maxQ = 0.0, minP = 0.0;
  for (int k = 0; k < n; ++k) {
    if (k == g.y) continue;
    const int j = g.col[k];
    maxQ += term_max(Q.a[k], ctx->lb[j], ctx->ub[j]);
    minP += term_min(P.a[k], ctx->lb[j], ctx->ub[j]);
    maxQ = std::min(maxQ, kInf);
    minP = std::max(minP, -kInf);
  }
  if (maxQ < kInf && maxQ <= QB + tolQ) return true;
  if (minP > -kInf && minP > PB + tolP) return true;
  if (minP > -kInf && minP >= PB - tolP) {
    double v = 0.0;
    for (int k = 0; k < n && v < kInf; ++k) {
      if (k == g.y) continue;
      const int j = g.col[k];
      if (P.a[k] == 0.0) {
        v += term_max(Q.a[k], ctx->lb[j], ctx->ub[j]);
      } else {
        v += Q.a[k] * (P.a[k] > 0 ? ctx->lb[j] : ctx->ub[j]);
      }
    }
    if (v < kInf && v <= QB + tolQ) return true;
  }
  double lambda = 0.0;
  for (int k = 0; k < n; ++k) {
    if (k == g.y) continue;
    if (P.a[k] == 0.0 || Q.a[k] == 0.0) {
      if (P.a[k] != Q.a[k]) return false;
      continue;
    }
    const double t = Q.a[k] / P.a[k];
    if (lambda == 0.0) lambda = t;
    if (!(t > 0) || std::fabs(t - lambda) > 1e-12 * std::max(1.0, lambda)) return false;
  }
  return lambda > 0 && lambda * PB <= QB + tolQ;
}

// The sides a row states: its sense, both for an equality.
std::vector<Side> sides(const MipPresolveCtx *ctx, const std::vector<MpreEntry> &e, int row) {
  std::vector<Side> s;
  const int sense = ctx->lp->rowSense[row];
  for (double sg : {1.0, -1.0}) {
    if (sense != MPRE_SENSE_E && sg != sense) continue;
    Side h;
    for (const MpreEntry &x : e) h.a.push_back(sg * x.value);
    h.B = sg * ctx->rhs[row];
    s.push_back(h);
  }
  return s;
}

// Does P imply the inequality Q at each listed value of the binary?
bool implies(const Pair &g, const std::vector<Side> &P, const Side &Q, std::initializer_list<double> at) {
  for (double yv : at) {
    bool held = false;
    for (const Side &h : P) held = held || side_implies_at(g, h, Q, yv);
    if (!held) return false;
  }
  return true;
}

bool same_pattern(const std::vector<MpreEntry> &a, const std::vector<MpreEntry> &b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].index != b[k].index) return false;
  return true;
}

bool live_ineq(const MipPresolveCtx *ctx, const std::vector<int> &L, int p) {
  return L[p] >= 0 && !mpre_row_removed(ctx, L[p]);
}

}  // namespace

int mprb_one_binary_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &L, int m,
                         MprbRowParts &parts) {
  const double z = mpre_zero_tol(ctx);
  int changed = 0;
  for (int p = 0; p < m; ++p) {
    if (!live_ineq(ctx, L, p)) continue;
    const int r = L[p], cr = ctx->lp->rowClass[r];
    if (ctx->lp->rowSense[r] == MPRE_SENSE_E || (cr != 7 && cr != 19 && cr != 27)) continue;
    const std::vector<MpreEntry> &er = parts.pattern[r];
    Pair g{ctx, {}, -1};
    for (size_t k = 0; k < er.size(); ++k) {
      g.col.push_back(er[k].index);
      if (g.y < 0 && er[k].value != 0.0 && mprb_is_binary_col(ctx, er[k].index)) g.y = static_cast<int>(k);
    }
    if (g.y < 0) continue;
    const double sr = ctx->lp->rowSense[r], ay = er[g.y].value;
    for (int q = 0; q < m && live_ineq(ctx, L, p); ++q) {
      if (q == p || !live_ineq(ctx, L, q)) continue;
      const int s = L[q], cs = ctx->lp->rowClass[s];
      const std::vector<MpreEntry> &es = parts.pattern[s];
      if (!same_pattern(er, es)) continue;
      const double ss = ctx->lp->rowSense[s] == MPRE_SENSE_E ? 1.0 : ctx->lp->rowSense[s], by = es[g.y].value;
      const std::vector<Side> R = sides(ctx, er, r), S = sides(ctx, es, s);
      const bool sIneq = ctx->lp->rowSense[s] != MPRE_SENSE_E;
      // s on r's literal, implied by r at both values of the binary.
      if ((cs == 7 || cs == 19) && ay * sr * by * ss > 0 && sIneq && implies(g, R, S[0], {0.0, 1.0})) {
        pre_remove_row(ctx, s, counts);
        mprb_mark_in_group(L, s);
        changed = 1;
        continue;
      }
      if (cr == 27) continue;
      bool agree = true;
      for (size_t k = 0; k < es.size() && agree; ++k)
        if (es[k].value != 0.0 && ctx->colCount[es[k].index] >= 0) agree = es[k].value * sr * ss * er[k].value > 0;
      if (!agree) continue;
      const double w = ss * by;
      if ((w < 0 && std::fabs(ctx->rhs[s]) < z) || (w > 0 && std::fabs((ctx->rhs[s] - by) * ss) < z)) {
        if (implies(g, S, R[0], {0.0, 1.0})) {
          pre_remove_row(ctx, r, counts);
          mprb_mark_in_group(L, r);
          changed = 1;
        }
        continue;
      }
      if (!sIneq) continue;
      // s' is s with "the rest is at most 0" at the binary's value y0 (0 when w < 0):
      // its coefficient of y becomes v and, for w < 0, its right-hand side 0.
      const double v = w >= 0 ? ctx->rhs[s] : by - ctx->rhs[s], rhs = w >= 0 ? ctx->rhs[s] : 0.0;
      const double y0 = w < 0 ? 0.0 : 1.0;
      Side t;
      for (size_t k = 0; k < es.size(); ++k) t.a.push_back(ss * (static_cast<int>(k) == g.y ? v : es[k].value));
      t.B = ss * rhs;
      if (!implies(g, R, t, {y0}) || !implies(g, {t}, R[0], {0.0, 1.0})) continue;
      ctx->rhs[s] = rhs;
      mpre_set_coef(ctx, counts, s, g.col[g.y], std::fabs(v) < z ? 0.0 : v);
      mpre_refresh_row(ctx, s);
      parts.pattern[s].clear();
      for (const MpreEntry &e : ctx->lp->rowMatrix[s]) parts.pattern[s].push_back(e);
      if (std::fabs(v) < z) mprb_mark_in_group(L, s);
      pre_remove_row(ctx, r, counts);
      mprb_mark_in_group(L, r);
      changed = 1;
    }
  }
  return changed;
}
