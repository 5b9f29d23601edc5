// Knapsack equalities: an all-integer equality row splits into a positive and a
// negative side whose totals must match.  Whenever the negative side rises above its
// least total it rises by at least its smallest step, which the positive side must
// then reach (the conditional lower bounds); and when the positive side can never
// cover two steps of the negative side, the negative side takes at most one step, which
// bounds every positive column from above.  The mirror image holds for the other side.
#include <algorithm>
#include <cmath>

#include "presolve/mip/dual.h"

namespace {

bool int_lo_finite(int v) { return v > -2147483646; }
bool int_up_finite(int v) { return v < 2147483645; }

}  // namespace

int mpre_int_row_stats(const MipPresolveCtx *ctx, int row, double scale, MpreIntRowStats *st) {
  *st = MpreIntRowStats();
  st->rhs = ctx->rhs[row] * scale;
  for (const MpreEntry &e : ctx->lp->rowMatrix[row]) {
    const int k = e.index;
    if (e.value == 0.0 || ctx->colCount[k] < 0) continue;
    if (!mpre_is_int(ctx, k)) return 0;
    const int t = ctx->ip->colToInt[k];
    const int il = ctx->ip->intLower[t], iu = ctx->ip->intUpper[t];
    const double a = e.value * scale;
    if (il == iu) {
      st->rhs -= a * il;
      continue;
    }
    MpreIntRowStats::Side &s = a > 0 ? st->pos : st->neg;
    const double m = std::fabs(a);
    s.cols += 1;
    if (il == 0 && iu == 1) s.bins += 1;
    if (int_lo_finite(il)) s.nLo += 1, s.sumLo += m * il;
    if (int_up_finite(iu)) s.nUp += 1, s.sumUp += m * iu;
    if (s.cols == 1) {
      s.minA = s.maxA = m;
    } else {
      // A value below the minimum moves the old minimum into second place; an equal
      // value counts as second smallest.
      if (m < s.minA) {
        s.secA = s.minA;
        s.minA = m;
        s.hasSec = true;
      } else if (!s.hasSec || m < s.secA) {
        s.secA = m;
        s.hasSec = true;
      }
      s.maxA = std::max(s.maxA, m);
    }
  }
  return 1;
}

int mpre_knapsack_equalities(MipPresolveCtx *ctx, MipPresolveCounts *, std::vector<int> *condLower,
                             int *status) {
  *status = 0;
  if (!ctx->ip || ctx->ip->nIntCols == 0) return 0;
  const double zt = mpre_zero_tol(ctx), it5 = std::max(1e-5, mpre_int_tol(ctx));
  condLower->assign(static_cast<size_t>(ctx->n), -2147483647);
  for (int j = 0; j < ctx->n; ++j)
    if (ctx->colCount[j] >= 0 && mpre_is_int(ctx, j)) (*condLower)[j] = ctx->ip->intLower[ctx->ip->colToInt[j]];
  int raised = 0;
  for (int r = 0; r < ctx->m; ++r) {
    if (mpre_row_removed(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) continue;
    if (ctx->lp->rowSense[r] != MPRE_SENSE_E) continue;
    MpreIntRowStats st;
    if (!mpre_int_row_stats(ctx, r, 1.0, &st) || st.pos.cols == 0 || st.neg.cols == 0) continue;
    // The side with sign sg (+1 positive coefficients) against the other one, the row
    // read as sum_P |a| x - sum_N |a| x = c.
    for (int sg : {1, -1}) {
      const MpreIntRowStats::Side &P = sg > 0 ? st.pos : st.neg, &N = sg > 0 ? st.neg : st.pos;
      const double c = sg * st.rhs;
      if (P.bins == P.cols || N.nLo != N.cols || P.nUp != P.cols || !(c > -zt)) continue;
      const double G = N.sumLo + N.minA + c;
      if ((std::fabs(N.sumLo + c) + 1.0) * 1e-5 > G) continue;
      // Room the positive side leaves the negative one above its least total; it takes
      // a single step when two never fit.
      const double cap = P.sumUp - N.sumLo - c;
      bool narrow = N.hasSec && std::fabs(c) <= zt && cap + 0.5 < N.secA + N.minA;
      if (narrow) {
        for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
          const int k = e.index;
          if (e.value == 0.0 || ctx->colCount[k] < 0 || sg * e.value > 0) continue;
          const int t = ctx->ip->colToInt[k];
          const int il = ctx->ip->intLower[t], iu = ctx->ip->intUpper[t];
          if (il != iu && (!int_up_finite(iu) || iu - il >= 2) && 2.0 * std::fabs(e.value) <= cap + 0.5)
            narrow = false;
        }
      }
      for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
        const int k = e.index;
        const double a = std::fabs(e.value);
        if (e.value == 0.0 || ctx->colCount[k] < 0 || sg * e.value < 0) continue;
        const int t = ctx->ip->colToInt[k];
        const int l = ctx->ip->intLower[t], u = ctx->ip->intUpper[t];
        if (!(l < u - 1)) continue;
        // With the negative side above its least, this column must supply what the
        // others of its side cannot.
        const double tt = std::max(0.0, (G - (P.sumUp - a * u)) / a - l);
        int n = static_cast<int>(std::trunc(tt + 0.5));
        if (n < tt - it5) n += 1;
        if (l + n > (*condLower)[k] && l + n > l) {
          (*condLower)[k] = l + n;
          raised = 1;
        }
        if (narrow) {
          const double v = ((N.maxA + N.sumLo + c) - P.sumLo + a * l) / a - l;
          const int m = static_cast<int>(std::floor(v + it5));
          if (l + m < u && l + m >= l) {
            mpre_set_ub(ctx, k, static_cast<double>(l + m));
            ctx->boundsChanged = 1;
            *status = std::max(*status, 1);
          }
        }
      }
    }
  }
  return raised;
}
