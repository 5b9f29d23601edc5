// The choice of the fixing prefix of the root improvement search and the operations on
// it: entry rates, the walk that accepts entries while their rates stay large against
// the gap (ties within 1e-5 always together), the agreement with the incumbent, and the
// exclusion row that cuts a settled prefix off.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/heur/root_improve.h"

namespace {

constexpr double kTie = 1e-5;

// Whether point agrees with the bound entry e fixes (within the integer-value tolerance).
bool agrees(const BnbContext *ctx, HeuColumnCode e, const double *point) {
  const BbIpData &ip = ctx->ipdata;
  const int j = e.column();
  const int i = ip.colToInt[j];
  const double b = e.upperSide() ? ip.intUpper[i] : ip.intLower[i];
  return std::fabs(point[j] - b) <= kHeuIntValueTol;
}

// The "small" test of one entry's rate s (s0 the first entry's, k entries accepted).
bool is_small(const BnbContext *ctx, const HeuPrefixArgs &a, double s, double s0, int k) {
  const double F = a.spread, g = a.objStep;
  const long long nInt = ctx->ipdata.nIntCols;
  if (g > 0) {
    if (a.hasReference) return a.absGap > F * s;
    return s < a.scaleLarge * g ||
           (2LL * k > nInt && (s < 20 * a.scaleLarge * g / F || s0 > 5 * F * s)) || s < a.scaleSmall * a.absBound;
  }
  return s < a.scaleSmall * a.absBound || (a.hasReference && a.absGap > F * s) ||
         (!a.hasReference && s0 > F * s && s < 10 * a.scaleSmall * a.absBound);
}

}  // namespace

double heu_candidate_rate(const BnbContext *ctx, HeuColumnCode e) {
  const int j = e.column();
  return e.upperSide() ? -static_cast<double>(ctx->down_score[j]) : static_cast<double>(ctx->up_score[j]);
}

int heu_choose_prefix(const BnbContext *ctx, int count, const HeuColumnCode *list, const HeuPrefixArgs &a,
                      double *lastRate, int *pOut, double *rOut) {
  const long long nInt = ctx->ipdata.nIntCols;
  const double F = a.spread;
  const double last_factor = a.objStep > 0 ? 2.0 : F;
  int k = 0;
  bool lastFlag = false;
  double prev = 0.0, last = 0.0;
  const double s0 = count > 0 ? heu_candidate_rate(ctx, list[0]) : 0.0;
  for (; k < count; ++k) {
    const double s = heu_candidate_rate(ctx, list[k]);
    const bool tied = k > 0 && std::fabs(s - prev) < kTie;
    if (lastFlag) {
      // Past the last ordinary entry only entries close to it follow; an entry equal to
      // the one accepted last goes with it, so that a block of ties is never split.
      if (!(tied || 2 * s > prev || std::fabs(s - last) < kTie)) break;
    } else if (tied) {
      prev = s;
    } else if (!is_small(ctx, a, s, s0, k) || 10LL * k <= nInt) {
      prev = s;
    } else if (last_factor * s > prev) {
      lastFlag = true;
    } else {
      break;
    }
    last = s;
  }
  int p = k;
  double r = last;
  if (k > 0 && F == 2.0) {
    for (int q = k; q < count; ++q) {
      const double s = heu_candidate_rate(ctx, list[q]);
      if (2 * s < last) break;
      p = q + 1;
      r = s;
    }
    if (nInt > 3LL * k && 5LL * p > 6LL * k) {
      k = p;
      last = r;
    }
  }
  *lastRate = last;
  if (pOut) *pOut = p;
  if (rOut) *rOut = r;
  return k;
}

int heu_count_disagreeing(const BnbContext *ctx, int k, const HeuColumnCode *list, const double *point) {
  int d = 0;
  for (int i = 0; i < k; ++i)
    if (!agrees(ctx, list[i], point)) ++d;
  return d;
}

void heu_keep_agreeing(const BnbContext *ctx, int *k, HeuColumnCode *list, const double *point) {
  const HeuColumnCode *end =
      std::stable_partition(list, list + *k, [&](HeuColumnCode e) { return agrees(ctx, e, point); });
  *k = static_cast<int>(end - list);
}

int heu_drop_disagreeing(const BnbContext *ctx, int *k, HeuColumnCode *list, const double *point) {
  const int d = heu_count_disagreeing(ctx, *k, list, point);
  if (d <= 0 || 50LL * d >= *k) return 0;
  heu_keep_agreeing(ctx, k, list, point);
  return 1;
}

void heu_build_exclusion_row(const BnbContext *ctx, int k, const HeuColumnCode *list, const int *savedLower,
                             const int *savedUpper, double *rhs, int *nnz, double *coef, int *idx) {
  const BbIpData &ip = ctx->ipdata;
  double b = 1.0;
  for (int i = 0; i < k; ++i) {
    const int j = list[i].column();
    const int s = ip.colToInt[j];
    idx[i] = j;
    if (list[i].upperSide()) {
      coef[i] = -1.0;
      b -= savedUpper[s];
    } else {
      coef[i] = 1.0;
      b += savedLower[s];
    }
  }
  *rhs = b;
  *nnz = k;
}

int heu_count_classed_free_ints(const BnbContext *ctx) {
  const BbIpData &ip = ctx->ipdata;
  const std::vector<short> &cls = ctx->lpdata.colClass;
  int c = 0;
  for (int i = 0; i < ip.nIntCols; ++i) {
    if (ip.intLower[i] == ip.intUpper[i]) continue;
    const int j = ip.intCols[i];
    if (static_cast<size_t>(j) >= cls.size()) continue;
    switch (cls[static_cast<size_t>(j)]) {
      case 3: case 4: case 17: case 18: case 21: case 22: ++c; break;
      default: break;
    }
  }
  return c;
}
