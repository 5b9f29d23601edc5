// Point expansion for the evaluation forwarders of a reduced nonlinear model: each
// undo record, newest first, puts back what its reduction took out of the point and
// of the row values.
#include "presolve/presolve_nl_forward.h"

#include <cmath>

#include "presolve/presolve_ctx.h"
#include "presolve/presolve_start_point.h"

namespace {

constexpr double kInf = 1e30, kBig = 1e28;

struct Point {
  PresolveRecord *rec;
  double *x;
  bool ok(int j) const { return j >= 0 && j < rec->nCols + rec->slackCount; }
  double &X(int j) { return j < rec->nCols ? x[j] : rec->slackValues[j - rec->nCols]; }
};

}  // namespace

int pre_expand_point(PresolveRecord *rec, KXmodel, double *fullPoint, double *fullRowValues,
                     const double *reducedPoint, const double *reducedRowValues) {
  const int n = rec->nCols, m = rec->nRows;
  const int *s = rec->intStack;
  const double *reals = rec->realStack;
  Point p{rec, fullPoint};
  int pos = rec->intTop, rpos = rec->realTop;
  while (pos > 0) {
    int ni = 0, nr = 0;
    if (!pre_record_lengths(s, pos, &ni, &nr) || rpos < nr) return 0;
    const int type = s[pos - 1];
    const int *ib = s + pos - ni;           // first int of the record
    const double *rb = reals + rpos - nr;   // first real of the record
    switch (type) {
      case LPU_ROW_MAP: {
        const int cnt = s[pos - 2];
        for (int i = 0; i < m; ++i) fullRowValues[i] = 0.0;
        for (int t = 0; t < cnt; ++t)
          if (ib[t] >= 0 && ib[t] < m) fullRowValues[ib[t]] = reducedRowValues ? reducedRowValues[t] : 0.0;
        break;
      }
      case LPU_COL_MAP: {
        const int cnt = s[pos - 2];
        for (int j = 0; j < n; ++j) fullPoint[j] = 0.0;
        for (int t = 0; t < cnt; ++t)
          if (p.ok(ib[t])) p.X(ib[t]) = reducedPoint ? reducedPoint[t] : 0.0;
        break;
      }
      case LPU_COL_FROM_ROW:
      case LPU_NL_SUBST: {
        const int j = s[pos - 4], count = s[pos - 6];
        const double l = reals[rpos - 1], u = reals[rpos - 2], r = reals[rpos - 3];
        if (!p.ok(j)) return 0;
        double rest = r, aj = 0.0;
        for (int t = 0; t < count; ++t) {
          if (ib[t] == j) aj = rb[t];
          else if (p.ok(ib[t])) rest -= rb[t] * p.X(ib[t]);
        }
        if (aj != 0.0) p.X(j) = std::fmax(l, std::fmin(rest / aj, u));
        break;
      }
      case LPU_SLACK_REMOVED: {
        const int i = s[pos - 3], sc = s[pos - 2];
        const double v = reals[rpos - 1], a = reals[rpos - 2];
        if (p.ok(sc) && i >= 0 && i < m && a != 0.0) p.X(sc) = (a * v + fullRowValues[i]) / a;
        break;
      }
      case LPU_SLACK_ADDED: {
        const int sense = s[pos - 4], i = s[pos - 3], sc = s[pos - 2];
        if (p.ok(sc) && i >= 0 && i < m) fullRowValues[i] = sense >= 0 ? p.X(sc) : -p.X(sc);
        break;
      }
      case LPU_COLS_MERGED: {
        const int j1 = s[pos - 3], j2 = s[pos - 2];
        if (!p.ok(j1) || !p.ok(j2)) return 0;
        const double L1 = rb[1], U1 = rb[2], L2 = rb[3], U2 = rb[4], alpha = rb[5];
        if (alpha == 0.0) break;
        const double y = p.X(j2);
        double low, high;
        if (alpha > 0.0) {
          low = U1 >= kBig ? -kInf : y - U1 * alpha;
          high = L1 <= -kBig ? kInf : y - L1 * alpha;
        } else {
          high = U1 >= kBig ? kInf : y - U1 * alpha;
          low = L1 <= -kBig ? -kInf : y - L1 * alpha;
        }
        double v;
        if (high <= U2 + 1e-6 && high < kBig) v = high;
        else if (low > L2) v = low;
        else if (L2 > -kBig) v = L2;
        else if (U2 > high) v = high;
        else if (U2 < kBig) v = U2;
        else v = 0.0;
        p.X(j1) = (y - v) / alpha;
        p.X(j2) = v;
        break;
      }
      case LPU_COL_FIXED: {
        const int j = s[pos - 2];
        if (p.ok(j)) p.X(j) = reals[rpos - 1];
        break;
      }
      case LPU_ROW_REMOVED: {
        const int i = s[pos - 2];
        if (i >= 0 && i < m) fullRowValues[i] = 0.0;
        break;
      }
      default:  // dropped and merged rows change no value
        break;
    }
    pos -= ni;
    rpos -= nr;
  }
  return 1;
}
