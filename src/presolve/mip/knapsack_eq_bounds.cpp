// Knapsack equalities: an all-integer equality row splits into a positive and a
// negative side whose totals must match.  Whenever the negative side rises above its
// least total it rises by at least its smallest step, which the positive side must
// then reach (the conditional lower bounds); and when the positive side can never
// cover two steps of the negative side, the negative side takes at most one step, which
// bounds every positive column from above.  The mirror image holds for the other side.
// A column x that a binary switches (x = 0 or x >= v) and whose conditional lower bound
// is positive is at least v whenever the other side moves: the negative columns whose
// single step cannot reach that are fixed, and the variable lower bound x >= v y takes
// the conditional bound when x at v already lifts the other side off its least total.
#include <algorithm>
#include <cmath>

#include "presolve/mip/dual.h"

namespace {

bool int_lo_finite(int v) { return v > -2147483646; }
bool int_up_finite(int v) { return v < 2147483645; }

// Index of the variable-bound record that switches column k (x_k = 0 when its binary
// is 0, x_k >= value when it is 1) and still holds; -1 when none.
int switched_record(MipPresolveCtx *ctx, int k) {
  VubList &L = ctx->vubList;
  if (!L.records || !L.recordOf || k < 0 || k >= ctx->n) return -1;
  const int t = L.recordOf[k] - 1;
  if (t < 0 || t >= L.count || L.records[t].column != k) return -1;
  for (int r : {L.records[t].lowerRow, L.records[t].upperRow})
    if (r >= 0 && r < ctx->m && (ctx->lp->rowFlags[r] & BB_ROW_INEXACT)) mpre_refresh_row(ctx, r);
  if (!prop_is_vub_pair(t, ctx->lp, ctx->ip, ctx->lb, ctx->ub, ctx->rhs.data(), &L, ctx->colCount.data()))
    return -1;
  return t;
}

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

int mpre_knapsack_equalities(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> *condLower,
                             int *status) {
  *status = 0;
  if (!ctx->ip || ctx->ip->nIntCols == 0) return 0;
  const double zt = mpre_zero_tol(ctx), it5 = std::max(1e-5, mpre_int_tol(ctx));
  condLower->assign(static_cast<size_t>(ctx->n), -2147483647);
  // Per column, the value above which the column lifts the other side of the row that
  // gave its conditional bound off that side's least total.
  std::vector<double> lift(static_cast<size_t>(ctx->n), 1e30);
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
      const std::vector<MpreEntry> entries = ctx->lp->rowMatrix[r];
      for (const MpreEntry &e : entries) {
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
        bool raisedHere = false;
        if (l + n > (*condLower)[k] && l + n > l) {
          (*condLower)[k] = l + n;
          // With the other side at its least this side totals c + N.sumLo.
          lift[k] = l + (c + N.sumLo - P.sumLo) / a;
          raised = 1;
          raisedHere = true;
        }
        // x_k switched by a binary: x_k > l = 0 means x_k >= v.  When a negative column q
        // takes its one step, this side totals c + N.sumLo + |a_q| and x_k is positive,
        // so |a_q| must cover a v and the least of the rest of this side.
        const int rec = raisedHere && narrow && l == 0 ? switched_record(ctx, k) : -1;
        if (rec >= 0) {
          const double need = a * ctx->vubList.records[rec].value + P.sumLo - a * l - N.sumLo - c;
          for (const MpreEntry &q : entries) {
            const int kq = q.index;
            if (q.value == 0.0 || ctx->colCount[kq] < 0 || sg * q.value > 0) continue;
            const int tq = ctx->ip->colToInt[kq];
            if (ctx->ip->intLower[tq] == ctx->ip->intUpper[tq]) continue;
            if (!(std::fabs(q.value) + 0.01 * a < need)) continue;
            if (!mpre_fix_at(ctx, kq, ctx->ip->intLower[tq], counts)) {
              *status = 3;
              return raised;
            }
            *status = std::max(*status, 1);
          }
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
  // Variable lower bounds x >= v y of integer columns: with y = 1 x is at least v, and
  // when x at v lifts the other side of its row off its least total, x is at least its
  // conditional bound too, which becomes the bound's coefficient.
  for (int t = 0; raised && t < ctx->vubList.count; ++t) {
    const VubRecord &R = ctx->vubList.records[t];
    const int x = R.column, y = R.binary, lr = R.lowerRow;
    if (x < 0 || x >= ctx->n || !mpre_is_int(ctx, x) || ctx->colCount[x] < 0 || lr < 0) continue;
    const int cl = (*condLower)[x];
    if (switched_record(ctx, x) != t) continue;
    const double v = R.value;
    if (!(cl > std::trunc(v + 0.5)) || !(std::ceil(v - it5) > lift[x] + it5)) continue;
    if (mpre_row_removed(ctx, lr) || ctx->lp->rowSense[lr] == MPRE_SENSE_E || std::fabs(ctx->rhs[lr]) > zt) continue;
    int others = 0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[lr])
      others += e.value != 0.0 && e.index != x && e.index != y && ctx->colCount[e.index] >= 0;
    const double ax = mpre_coef(ctx, lr, x), ay = mpre_coef(ctx, lr, y);
    if (others || ax == 0.0 || ay == 0.0) continue;
    mpre_set_coef(ctx, counts, lr, y, (ay > 0 ? 1.0 : -1.0) * std::fabs(ax) * cl);
    mpre_refresh_row(ctx, lr);
    (void)prop_is_vub_pair(t, ctx->lp, ctx->ip, ctx->lb, ctx->ub, ctx->rhs.data(), &ctx->vubList,
                           ctx->colCount.data());
    *status = std::max(*status, 2);
  }
  return raised;
}
