// Coefficient tightening of rows over binaries.  Written in greater-or-equal form
// (t = -1 for an 'L' row, +1 for a 'G' row; c = t a), a row has the complemented
// right-hand side d (t b plus the magnitudes of its negative c) and the slack P (the
// sum of all |a| less d).  A coefficient above d can be cut to d, a column whose
// coefficient exceeds P cannot leave its favourable value, and a row whose largest
// coefficient equals P with small coefficients that fit into P says "a big literal
// excludes every other literal", which k big + small literals say with unit weights.
#include <cmath>

#include "presolve/mip/gub.h"
#include "mip/prop/row_class.h"

namespace {

struct LiveEntry {
  int col;
  double a;
};

std::vector<LiveEntry> live_entries(const MipPresolveCtx *ctx, int i) {
  std::vector<LiveEntry> v;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0) v.push_back({e.index, e.value});
  return v;
}

// a(i, j) becomes v in both matrices; a value below the zero tolerance leaves the row.
void write_coef(MipPresolveCtx *ctx, MipPresolveCounts *counts, int i, int j, double v) {
  if (std::fabs(v) < mpre_zero_tol(ctx)) v = 0.0;
  mpre_set_coef(ctx, counts, i, j, v);
}

}  // namespace

int gub_row_coef_tighten(MipPresolveCtx *ctx, MipPresolveCounts *counts, int i, std::vector<int> *fixed) {
  BbLpData *lp = ctx->lp;
  const int s = lp->rowSense[i];
  if (s != MPRE_SENSE_L && s != MPRE_SENSE_G) return 0;
  const double eps = mpre_feas_tol(ctx), t = s == MPRE_SENSE_L ? -1.0 : 1.0;
  const std::vector<LiveEntry> row = live_entries(ctx, i);
  double m = 0.0, d = t * ctx->rhs[i], P = -t * ctx->rhs[i];
  for (const LiveEntry &e : row) {
    const double c = t * e.a;
    m = std::fmax(m, std::fabs(e.a));
    if (c < 0) d -= c;
    else P += c;
  }
  int changed = 0;
  // Coefficients above the complemented right-hand side.  Cutting them leaves the
  // complemented right-hand side at d, so the new right-hand side is taken from d and
  // the new coefficients rather than from the running differences rhs - (a - a'): those
  // differences of nearly equal values leave a row such as 1/3 x + 2/3 y <= 0.98 as
  // 0.02 x + 0.02 y <= 0.02 (1 - 5e-15), and that relative error, small as it is, is
  // multiplied by every big-M coefficient the row is later substituted into.
  // A complemented right-hand side within the feasibility tolerance of 0 asks for
  // nothing that a point within the tolerance must give: 1e6 x + 10.5 y >= 1.5e-8 holds
  // at x = y = 0 to 1.5e-8, and cut to 1.5e-8 x + 1.5e-8 y >= 1.5e-8 it would say
  // x + y >= 1.  Such a row is cut with d taken as 0, which leaves it empty.
  if (m > d + eps && d >= 0.0) {
    const double cut = d <= eps ? 0.0 : d;
    double lowSum = 0.0;
    for (const LiveEntry &e : row) {
      double a2 = e.a;
      if (std::fabs(e.a) > d + eps * (std::fabs(d) + 1.0)) {
        a2 = e.a > 0 ? cut : -cut;
        write_coef(ctx, counts, i, e.col, a2);
        changed = 1;
        if (std::fabs(a2) < mpre_zero_tol(ctx)) a2 = 0.0;
      }
      if (t * a2 < 0) lowSum += t * a2;
    }
    if (changed) ctx->rhs[i] = t * (cut + lowSum);
  }
  if (!changed && m > P + eps * (std::fabs(P) + 1.0)) {
    // A column whose coefficient exceeds the slack keeps its favourable value.
    int last = -1;
    for (const LiveEntry &e : row) {
      if (!(std::fabs(e.a) > P + eps * (std::fabs(P) + 1.0)) || ctx->colCount[e.col] < 0) continue;
      if (gub_fix(ctx, counts, e.col, t * e.a > 0 ? ctx->ub[e.col] : ctx->lb[e.col]) != 1) return MPRE_NO_MEMORY;
      last = e.col;
    }
    if (fixed && last >= 0) fixed->push_back(last);
    return last >= 0 ? 1 : 0;
  }
  if (!changed && std::fabs(m - P) < eps) {
    const double theta = m - eps * (std::fabs(m) + 1.0);
    int k = 0, g = 0, u = 0;
    double sigma = 0.0;
    for (const LiveEntry &e : row) {
      if (std::fabs(e.a) < theta) ++k, sigma += std::fabs(e.a);
      else ++g, u += std::fabs(e.a) == 1.0;
    }
    if (k > 1 && sigma <= P && (u == g || sigma > k)) {
      lp->rowSense[i] = MPRE_SENSE_L;
      double b = k;
      for (const LiveEntry &e : row) {
        const double w = std::fabs(e.a) < theta ? 1.0 : k;
        const bool up = -t * e.a >= 0;
        if (!up) b -= w;
        write_coef(ctx, counts, i, e.col, up ? w : -w);
      }
      ctx->rhs[i] = b;
      changed = 1;
    }
  }
  if (changed) mpre_refresh_row(ctx, i);
  return changed;
}

int gub_single_coef_reduce(MipPresolveCtx *ctx, MipPresolveCounts *counts, int i) {
  BbLpData *lp = ctx->lp;
  const int s = lp->rowSense[i];
  if (s != MPRE_SENSE_L && s != MPRE_SENSE_G) return 0;
  const double eps = mpre_feas_tol(ctx), tol = mpre_zero_tol(ctx), t = s == MPRE_SENSE_L ? -1.0 : 1.0;
  double r = t * ctx->rhs[i], a = 0.0;
  int special = -1, w = 0;
  for (const LiveEntry &e : live_entries(ctx, i)) {
    if (std::fabs(e.a) != 1.0) {
      if (special >= 0) return 0;
      special = e.col, a = e.a;
      continue;
    }
    const double c = t * e.a;
    if (c < 0) r -= c;
    ++w;
  }
  if (special < 0) return 0;
  const double c = t * a, d = c < 0 ? r - c : r;
  if (!(std::fabs(a) > d + eps && d >= 0.0)) return 0;
  if (std::fabs(d - w) < tol)
    lp->rowClass[i] = w == 1 ? (s == MPRE_SENSE_L ? ROWCLASS_SETPACK : ROWCLASS_SETPACK_COMP) : ROWCLASS_BIN_VUB;
  const double a2 = a > 0 ? d : -d;
  if (c < 0) ctx->rhs[i] -= a - a2;
  write_coef(ctx, counts, i, special, a2);
  mpre_refresh_row(ctx, i);
  return 1;
}
