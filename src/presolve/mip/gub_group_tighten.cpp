// Row tightening with group-wise activity: a row split into GUB groups and groups of
// their own is removed when it cannot be violated, reported when it cannot be met,
// made an equality when its activity is pinned, and used to tighten the bounds of its
// own-group columns, to fix the binaries of GUB groups whose literal cannot take a
// value and to eliminate a column whose bounds the row implies.
#include <cmath>

#include "presolve/mip/gub_group_pass.h"

namespace {

GubGroupTol tolerances(const MipPresolveCtx *ctx) {
  GubGroupTol t;
  t.zt = mpre_zero_tol(ctx);
  t.feas = mpre_feas_tol(ctx);
  t.ftol = std::fmax(1e-6, t.feas);
  t.etol = std::fmin(1e-9, t.feas / 10.0);
  t.itol = std::fmax(1e-6, mpre_int_tol(ctx));
  return t;
}

bool bounded(double b) { return std::fabs(b) < BB_ACT_INF; }

// An integer bound from the quotient q: rounded down (an upper bound) or up.
double round_down(double q, const GubGroupTol &t) {
  double u = std::trunc(q >= 0 ? q + t.itol : q - t.itol);
  if (q + t.ftol > u + 1) u += 1;
  return u;
}
double round_up(double q, const GubGroupTol &t) {
  double u = std::trunc(q >= 0 ? q + t.itol : q - t.itol);
  if (q - t.ftol > u) u += 1;
  return u;
}

int int_lower(const MipPresolveCtx *ctx, int j) { return ctx->ip->intLower[ctx->ip->colToInt[j]]; }
int int_upper(const MipPresolveCtx *ctx, int j) { return ctx->ip->intUpper[ctx->ip->colToInt[j]]; }

}  // namespace

GubGroupPass::GubGroupPass(MipPresolveCtx *ctx, MipPresolveCounts *counts, GubRowGroups *R, int mode)
    : ctx_(ctx), counts_(counts), R_(*R), mode_(mode), t_(tolerances(ctx)) {}

void GubGroupPass::clear_row_marks() {
  for (int c : R_.cols) R_.colPos[c] = 0;
}

int GubGroupPass::run() {
  GubRowGroups &R = R_;
  R.repeat = 0;
  R.entriesChanged = 0;
  const int r = R.r, T = R.G - R.g;
  int s = ctx_->lp->rowSense[static_cast<size_t>(r)];
  const double Smin = R.slackMin, Smax = R.slackMax;
  if (mode_ == 0 && ((s > 0 && Smax >= 0 && R.finiteMax == T) || (s < 0 && Smin <= 0 && R.finiteMin == T))) {
    pre_remove_row(ctx_, r, counts_);
    clear_row_marks();
    return 1;
  }
  if ((s <= 0 && Smax > t_.ftol && R.finiteMax == T) || (s >= 0 && Smin < -t_.ftol && R.finiteMin == T))
    return MPRE_INFEASIBLE;
  if (R.finiteMin == T && R.finiteMax == T &&
      ((s > 0 && std::fabs(Smin - std::fmax(Smax, 0.0)) < t_.etol) ||
       (s < 0 && std::fabs(std::fmin(Smin, 0.0) - Smax) < t_.etol))) {
    mpre_set_sense(ctx_, r, MPRE_SENSE_E);
    s = MPRE_SENSE_E;
    R.changed = 1;
  }
  if (s >= 0 && R.finiteMin >= T - 1) {
    const int st = pass(+1, s);
    if (st != 0) return st;
  }
  if (s > 0) return 0;
  if (s <= 0 && R.finiteMax >= T - 1) return pass(-1, s);
  return 0;
}

void GubGroupPass::list(int j, int bit) {
  if (R_.colMark[j] == 0) R_.touched.push_back(j);
  R_.colMark[j] |= bit;
}

// The minimum-side pass (side +1, slack S-) or the maximum-side pass (side -1, S+).
int GubGroupPass::pass(int side, int sense) {
  GubRowGroups &R = R_;
  const int g = R.g, T = R.G - R.g;
  if (R.groupValue.size() < static_cast<size_t>(g)) R.groupValue.resize(static_cast<size_t>(g));
  for (int h = 0; h < g; ++h) {
    const int p = side > 0 ? R.groupMinPos[static_cast<size_t>(h)] : R.groupMaxPos[static_cast<size_t>(h)];
    double c = 0.0;
    if (p >= 0 && (side < 0 || in_mode(h)))
      c = eq_kind(p) ? value(p) : side > 0 ? std::fmin(0.0, value(p)) : std::fmax(0.0, value(p));
    R.groupValue[static_cast<size_t>(h)] = c;
  }
  const int len = static_cast<int>(R.cols.size());
  for (int k = 0; k < len; ++k) {
    const int j = R.cols[static_cast<size_t>(k)];
    const double a = R.coefs[static_cast<size_t>(k)];
    if (ctx_->colCount[static_cast<size_t>(j)] < 0) continue;
    const int label = R.colPos[j];
    int rj = 0, mark = 0;
    if (label > g && a != 0.0 && (side < 0 || std::fabs(a) > 1e-6)) {
      const int st = own_entry(side, k, j, a, &rj, &mark);
      if (st != 0) return st;
    } else if (label >= 1 && label <= g && a != 0.0 && (side < 0 || std::fabs(a) > 1e-6) &&
               (side > 0 ? R.finiteMin : R.finiteMax) == T && in_mode(label - 1)) {
      if (!linked(k)) {
        rj = member_test(side, k, j, label - 1);
      } else {
        const int st = linked_member(side, k, j, a, label - 1, &rj);
        if (st != 0) return st;
      }
    }
    if (rj != 0) {
      const int st = fixed_column(k, j, label, rj);
      if (st != 0) return st;
      continue;
    }
    if (mark != 0 && label > g && sense == MPRE_SENSE_E) {
      const int st = eliminate(k, j, a, mark);
      if (st != 0) return st;
    }
  }
  return 0;
}

// An own-group entry: the bound its residual implies; *rj set when the column ends
// up fixed, *mark to 4 (2) when the row implies its upper (lower) bound.
int GubGroupPass::own_entry(int side, int k, int j, double a, int *rj, int *mark) {
  GubRowGroups &R = R_;
  const int T = R.G - R.g;
  const double l = ctx_->lb[j], u = ctx_->ub[j];
  // The own term on this side: a l or a u, whichever gives the side's extreme.
  const double b = (a > 0) == (side > 0) ? l : u;
  const bool fin = bounded(b);
  const int F = side > 0 ? R.finiteMin : R.finiteMax;
  if (F != (fin ? T : T - 1)) return 0;
  const double res = (side > 0 ? R.slackMin : R.slackMax) + (fin ? a * b : 0.0);
  const double t = res / a;
  // The implied bound is an upper bound when a and the side agree in sign.
  const bool upper = (a > 0) == (side > 0);
  if (ctx_->colCount[static_cast<size_t>(j)] <= 2) {
    if (upper && t <= 1e8 && t <= u + t_.zt && u < BB_INF) *mark = 4;
    if (!upper && side < 0 && t >= -1e8 && t >= l - t_.zt && l > -BB_INF) *mark = 2;
  }
  if (upper ? !(u > t + t_.ftol) : !(l < t - t_.ftol)) return 0;
  const int kind = R.entryKind[static_cast<size_t>(k)];
  if (kind == GUB_KIND_CONTINUOUS) {
    const bool implied = !ctx_->impliedInt.empty() && ctx_->impliedInt[static_cast<size_t>(j)];
    const double other = upper ? l : u;
    const double gap = std::fabs(t - other);
    // The minimum-side pass takes an upper bound within zt of the lower one as equal;
    // elsewhere only closer than zt, or exactly zt for an implied-integer column.
    const bool close = side > 0 && upper ? gap <= t_.zt : gap < t_.zt || (implied && gap <= t_.zt);
    double nb = NAN;
    if (close) nb = other;
    else if (implied) nb = t;
    else if (side > 0 && upper && u < 1e8 && t < u - 1e-6 - t_.feas &&
             ((ctx_->lp->colFlags[static_cast<size_t>(j)] & GUB_COL_TIGHTEN_BOUNDS) || gub_col_in_class_rows(j, ctx_))) {
      nb = t;
      R.changed = 1;
    }
    if (!std::isnan(nb)) move_bound(side, j, a, upper, nb);
  } else {
    // The tolerance loosens the implied bound before it is rounded: the minimum side
    // bounds a x by R from above (x <= (R + ftol) / a for a > 0, x >= (R + ftol) / a for
    // a < 0), the maximum side from below.  With R - ftol for a < 0 on the minimum side
    // an exact bound such as x >= -30 came out as x >= -29.99999, rounded up to -29.
    const double q = (res + (side > 0 ? t_.ftol : -t_.ftol)) / a;
    if (upper && q < 1e8) {
      const double nb = round_down(q, t_);
      if (nb < int_upper(ctx_, j)) move_bound(side, j, a, true, nb), list(j, 4), R.changed = 1;
    } else if (!upper && q > -1e8) {
      const double nb = round_up(q, t_);
      if (nb > int_lower(ctx_, j)) move_bound(side, j, a, false, nb), list(j, 2), R.changed = 1;
    }
  }
  if (ctx_->lb[j] == ctx_->ub[j]) *rj = a > 0 ? j + 1 : -(j + 1);
  return 0;
}

// Bound nb replaces j's upper (lower) bound; the other side's slack follows.
void GubGroupPass::move_bound(int side, int j, double a, bool upper, double nb) {
  GubRowGroups &R = R_;
  const double old = upper ? ctx_->ub[j] : ctx_->lb[j];
  if (upper) mpre_set_ub(ctx_, j, nb);
  else mpre_set_lb(ctx_, j, nb);
  double &S = side > 0 ? R.slackMax : R.slackMin;
  int &F = side > 0 ? R.finiteMax : R.finiteMin;
  if (bounded(old)) S += a * old;
  else F += 1;
  S -= a * nb;
}

// A GUB member: 0, or the fixing its literal must take (j + 1: x_j to its lower
// bound, -(j + 1): to its upper bound).
int GubGroupPass::member_test(int side, int k, int j, int h) const {
  const GubRowGroups &R = R_;
  const double val = v(k), c = R.groupValue[static_cast<size_t>(h)], f = t_.ftol;
  int lit = -1;  // the value the literal must take, -1 none
  if (side > 0) {
    const double S = R.slackMin;
    if (val > 0 && val * (1 - f) > c + S + f) lit = 0;
    else if (val < 0 && f * val > S + f) lit = 1;
    else if (R.groupMinPos[static_cast<size_t>(h)] >= 0) {
      const double Sp = eq_kind(R.groupMinPos[static_cast<size_t>(h)]) || val > 0 ? S - val + c : S - val;
      if (Sp < -f) lit = 0;
    }
  } else {
    const double S = R.slackMax;
    if (val < 0 && c + S - f > val * (1 - f)) lit = 0;
    else if (val > 0 && S - f > f * val) lit = 1;
    else if (R.groupMaxPos[static_cast<size_t>(h)] >= 0) {
      const double Sp = eq_kind(R.groupMaxPos[static_cast<size_t>(h)]) || val < 0 ? c - val + S : S - val;
      if (Sp > f) lit = 0;
    }
  }
  if (lit < 0) return 0;
  const bool plain = R.entryKind[static_cast<size_t>(k)] > 0;
  return (lit == 0) == plain ? j + 1 : -(j + 1);
}

// Column j of position k is fixed (rj as from member_test or own_entry): its group
// loses it, an equality group whose literal became 1 is settled, and the fixing is
// recorded.
int GubGroupPass::fixed_column(int k, int j, int label, int rj) {
  GubRowGroups &R = R_;
  R.colPos[j] = 0;
  if (label >= 1 && label <= R.g) {
    const int h = label - 1;
    if (R.groupMinPos[static_cast<size_t>(h)] >= 0 && R.groupMaxPos[static_cast<size_t>(h)] >= 0)
      group_update(h);
    const int kind = R.entryKind[static_cast<size_t>(k)];
    const bool literalOne = (rj > 0 && kind < 0) || (rj < 0 && kind > 0);
    const int p = R.groupMinPos[static_cast<size_t>(h)], q = R.groupMaxPos[static_cast<size_t>(h)];
    if (std::abs(kind) == 2 && literalOne && p >= 0) {
      R.slackMin += v(p) - v(k);
      R.slackMax += v(q) - v(k);
      R.groupMinPos[static_cast<size_t>(h)] = R.groupMaxPos[static_cast<size_t>(h)] = -1;
      const int len = static_cast<int>(R.cols.size());
      for (int o = 0; o < len; ++o) {
        const int c = R.cols[static_cast<size_t>(o)];
        if (o == k || R.colPos[c] != label || ctx_->colCount[static_cast<size_t>(c)] < 0 || linked(o)) continue;
        const double val = R.entryKind[static_cast<size_t>(o)] > 0 ? ctx_->lb[c] : ctx_->ub[c];
        if (gub_fix(ctx_, counts_, c, val) != 1) return MPRE_NO_MEMORY;
        R.colPos[c] = 0;
        list(c, 1);
      }
    }
  }
  R.changed = 1;
  R.repeat = 1;
  const double val = rj > 0 ? ctx_->lb[j] : ctx_->ub[j];
  if (gub_fix(ctx_, counts_, j, val) != 1) return MPRE_NO_MEMORY;
  list(j, 1);
  return 0;
}

// Own-group column j of position k, whose bound (mark) the row implies, leaves the
// model: through another row that implies its other bound, or through r itself.
int GubGroupPass::eliminate(int k, int j, double a, int mark) {
  GubRowGroups &R = R_;
  unsigned w = 0;
  gub_col_implied_bound_flags(j, ctx_, &w);
  const int live = ctx_->colCount[static_cast<size_t>(j)];
  const bool cont = R.entryKind[static_cast<size_t>(k)] == GUB_KIND_CONTINUOUS;
  if ((mark == 4 && (w & 2) && !(w & 4)) || (mark == 2 && (w & 4) && !(w & 2))) {
    int st = 0;
    if (live == 1 && cont) st = eliminate_singleton(j);
    else if (live == 2 && doubletons()) st = gub_col_doubleton_substitute(j, ctx_, counts_, R.colWork, R.colPos, R.r);
    if (st > 2) return st;
    if (st != 0) R.entriesChanged = 1;
    return st;
  }
  if (live != 1 || w != 0 || cont) return 0;
  return eliminate_through_row(j, a, mark);
}

// Integer column j with one live entry, one bound implied by r (mark) and the other
// usable: r of unit-magnitude coefficients computes j, and j's other bound becomes
// r's inequality.
int GubGroupPass::eliminate_through_row(int j, double a, int mark) {
  GubRowGroups &R = R_;
  const int r = R.r;
  const double b = ctx_->rhs[static_cast<size_t>(r)];
  const double q = b / a;
  if (!(std::fabs(q) < 1e8) || std::fabs(q - std::round(q)) > t_.zt || !(std::fabs(b) < 1e8)) return 0;
  double scale = 1.0;
  int flagged = 0;
  const char *isInt = ctx_->impliedInt.empty() ? nullptr : ctx_->impliedInt.data();
  if (pre_row_integral_scale(ctx_->lp, ctx_->ip, isInt, ctx_->colCount.data(), &scale, r, -1, t_.zt,
                             mpre_int_tol(ctx_), &flagged) != 2 ||
      std::fabs(scale - std::fabs(a)) > t_.zt || flagged != 0)
    return 0;
  const double other = mark == 4 ? ctx_->lb[j] : ctx_->ub[j];
  if (mark == 4 ? !(other > -1e8) : !(other < 1e8)) return 0;
  const int sense = (mark == 4) == (a > 0) ? MPRE_SENSE_L : MPRE_SENSE_G;
  if (sense == MPRE_SENSE_L && !(std::fabs(ctx_->cost[static_cast<size_t>(j)]) < 1e8)) return 0;
  // The record computes j from r; j's entry leaves r, whose right-hand side takes
  // j's remaining bound.
  if (!pre_push_row_record(ctx_, counts_, r, j, 1)) return MPRE_NO_MEMORY;
  ctx_->rhs[static_cast<size_t>(r)] -= a * other;
  mpre_set_sense(ctx_, r, sense);
  R.changed = 1;
  R.colPos[j] = 0;
  R.entriesChanged = 1;
  return 1;
}

int gub_row_group_tighten(MipPresolveCtx *ctx, MipPresolveCounts *counts, GubRowGroups *R, int mode) {
  return GubGroupPass(ctx, counts, R, mode).run();
}

void gub_group_minmax_update(int h, GubRowGroups *R) {
  gub_group_extremes_update(h, R, [R](int k) { return R->literal_coef(k); }, [](int) { return true; });
}
