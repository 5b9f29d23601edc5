// Perturbations of a stalled or cycling pump target: the ranked flip of the most
// fractional columns and the random restart, both of which respect the set rows (a flip
// that puts a column into a set row marks the row, and the row's other members that
// would overfill it are turned off).
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/heur/pump/pump.h"
#include "mip/prop/col_access.h"

namespace {

// The sign turns class 15 rows round, so that in both classes a positive product of sign and
// coefficient means that raising the column raises the signed row activity.
bool set_row(const BnbContext *ctx, int i, double *sign) {
  const int c = fp_row_class(ctx, i);
  if (c != 3 && c != 15) return false;
  *sign = c == 15 ? -1.0 : 1.0;
  return true;
}

// Whether a marked set row of column j forbids its flip (up: its target sits at the
// upper bound and the flip lowers it); flags collects 2 (a marked row the column enters
// from above) and 4 (one it enters from below).
bool blocked_by_marks(const BnbContext *ctx, const FpSetMarks *marks, int j, bool up, int *flags) {
  bool blocked = false;
  prop_for_column(&ctx->lpdata, j, [&](int i, double a) {
    double s = 0.0;
    if (blocked || !set_row(ctx, i, &s) || marks->mark[i] == 0) return;
    const double c = s * a;
    // A marked row forbids a flip that would raise its signed activity again. Since up is the same
    // for the whole walk, flags can gain 2 or 4 but not both.
    if ((c > 0.0 && !up) || (c < 0.0 && up)) blocked = true;
    else if (flags && c > 0.0) *flags |= 2;
    else if (flags && c < 0.0) *flags |= 4;
  });
  return blocked;
}

void clear_marks(FpSetMarks *marks) {
  for (int p = 0; p < marks->count; ++p) marks->mark[marks->list[p]] = 0;
  marks->count = 0;
}

double score_of(const BnbContext *ctx, int k, const double *x, const double *t) {
  const double d = std::fabs(x[fp_col(ctx, k)] - t[k]);
  // The score peaks at 0.5: distances 0.3 and 0.7 both give 0.3, while one above 1 gives a
  // negative score and so no candidate.
  return d <= 0.5 ? d : 1.0 - d;
}

double grown_weight(double w, double score, double r, int iteration) {
  // The cap at 0.499 keeps the divisor above zero. A score of 0.3 gives 0.5 / 0.2 = 2.5; with w =
  // 1, r = 0.5 and iteration 10 the other term is 1.6, so the weight becomes 2.5.
  const double a = std::min(0.499, score);
  const double f = (w == 1.0 && iteration < 30) ? 1.1 : 2.0;
  return w * std::max(std::min(4.0, 0.5 / (0.5 - a)), r + f);
}

// Moves a general integer target by one, away from the side the LP point lies on.
double general_step(double t, double x, int l) {
  // With the LP value at 4.6, a target of 5 becomes 4 and one of 4 becomes 5; a target at l goes
  // up.
  return std::trunc(t) > std::max(x, static_cast<double>(l)) ? t - 1.0 : t + 1.0;
}

}  // namespace

void heu_fp_set_flip_propagate(BnbContext *ctx, FpSetMarks *marks, int j, bool wasUp,
                               int *status, int *flips, double *target) {
  const BbLpData &lp = ctx->lpdata;
  int pos = 0;
  prop_for_column(&lp, j, [&](int i, double a) {
    const int at = pos++;
    double s = 0.0;
    if (!set_row(ctx, i, &s) || marks->mark[i] != 0) return;
    const double c = s * a;
    // Only rows whose signed activity the flip raises are marked; wasUp is the side the column was
    // on before the flip.
    if (c == 0.0 || (c > 0.0 && wasUp) || (c < 0.0 && !wasUp)) return;
    marks->mark[i] = at + 1;
    marks->list[marks->count++] = i;
    if (!status || !target) return;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int k = fp_int_index(ctx, e.index);
      // Only near-integral columns (status 1) give way, and status 3 keeps them from being turned
      // twice. If raising j marks a class 3 row with coefficients 1, such a member at target 1
      // goes to 0 and counts as a flip.
      if (k < 0 || e.index == j || fp_fixed(ctx, k) || status[k] != 1) continue;
      const double sa = s * e.value;
      if ((sa > 0.0 && target[k] == 1.0) || (sa < 0.0 && target[k] == 0.0)) {
        target[k] = 1.0 - target[k];
        if (flips) ++*flips;
        status[k] = 3;
      }
    }
  });
}

int heu_fp_ranked_flip(BnbContext *ctx, double *target, const double *x, double *weights,
                       FpSetMarks *marks, int T, int all, int iteration) {
  const int nInt = ctx->ipdata.nIntCols;
  std::vector<int> status(static_cast<size_t>(nInt), 0);
  struct Entry {
    int k;
    float score;
  };
  std::vector<Entry> buf;
  const double least = std::max(ctx->int_tol, 0.002);
  for (int k = 0; k < nInt; ++k) {
    if (fp_fixed(ctx, k) || (!all && !fp_binary(ctx, k))) continue;
    const double sc = score_of(ctx, k, x, target);
    if (sc > least) {
      status[k] = 2;
      buf.push_back({k, static_cast<float>(sc)});
    } else {
      status[k] = 1;
    }
  }
  if (buf.empty()) return 0;
  std::stable_sort(buf.begin(), buf.end(), [](const Entry &a, const Entry &b) { return a.score > b.score; });
  const int m = std::min(static_cast<int>(buf.size()), T);
  int flips = 0, seen = 0;
  // Skipped entries use up the quota as well: with T = 10 and three of them blocked, at most seven
  // entries flip directly. Members turned off in a row count towards T too.
  for (size_t p = 0; p < buf.size() && flips < T && seen < m; ++p, ++seen) {
    const Entry &en = buf[p];
    if (en.score < 0.002f) break;
    const int k = en.k, j = fp_col(ctx, k), l = fp_lo(ctx, k), u = fp_up(ctx, k);
    if (status[k] != 2) continue;
    if (fp_binary(ctx, k)) {
      const bool up = std::trunc(target[k]) != l;
      const bool blocked = blocked_by_marks(ctx, marks, j, up, nullptr);
      const double r = fp_draw() - 0.3 + 0.3;
      if (blocked || !(r > 0.03)) continue;
      target[k] = up ? l : u;
      heu_fp_set_flip_propagate(ctx, marks, j, up, status.data(), &flips, target);
      ++flips;
      if (weights && weights[j] < 10000.0) {
        const int c = fp_class(ctx, j);
        // The weight of a locked class grows only when the flip goes the way its rows tolerate:
        // down for 3 and 21, up for 4 and 22.
        const bool allowed = ((c == 3 || c == 21) && up) || ((c == 4 || c == 22) && !up) ||
                             !fp_locked_class(c);
        if (allowed) weights[j] = grown_weight(weights[j], en.score, r, iteration);
      }
    } else if (all) {
      const double r = fp_draw() - 0.3 + 0.3;
      if (!(r > 0.03)) continue;
      target[k] = general_step(target[k], x[j], l);
      ++flips;
      if (weights && weights[j] < 10000.0) weights[j] = grown_weight(weights[j], en.score, r, iteration);
    }
  }
  // The fallback ignores marks and draws and walks the whole ranking, so with T above 0 at least
  // one target changes.
  if (flips == 0) {
    for (size_t p = 0; p < buf.size() && flips < T; ++p) {
      const Entry &en = buf[p];
      if (en.score < 0.002f) break;
      const int k = en.k, j = fp_col(ctx, k), l = fp_lo(ctx, k), u = fp_up(ctx, k);
      if (fp_binary(ctx, k)) {
        target[k] = std::trunc(target[k]) != l ? l : u;
      } else if (status[k] == 2) {
        target[k] = general_step(target[k], x[j], l);
      } else {
        continue;
      }
      ++flips;
      if (weights && weights[j] < 10000.0) weights[j] *= 2.0;
    }
  }
  clear_marks(marks);
  return flips;
}

void heu_fp_random_restart(BnbContext *ctx, double *target, const double *current,
                           const double *x, FpSetMarks *marks, int all, const int *skip) {
  const int nInt = ctx->ipdata.nIntCols;
  int flips = 0;
  // theta runs through 0.03, 0.06, 0.12 and 0.24, and the first pass that changes anything is the
  // last.
  for (double theta = 0.03; theta < 0.4 && flips == 0; theta = std::min(2.0 * theta, 0.5)) {
    for (int k = 0; k < nInt; ++k) {
      const int j = fp_col(ctx, k), l = fp_lo(ctx, k), u = fp_up(ctx, k);
      const bool bin = fp_binary(ctx, k);
      const bool gen = static_cast<long long>(u) > static_cast<long long>(l) + 1;
      if (!bin && !(gen && all)) continue;
      if (target[k] != current[k] || (skip && skip[j])) continue;
      double tau = 0.0;
      // tau is 0 when the first draw is at most 0.27, and then the positive dist wins. Otherwise,
      // with x 0.2 from the target and theta 0.03, dist wins if the second draw is below 0.5.
      if (fp_draw() - 0.3 + 0.03 > 0.0) tau = fp_draw() - 0.3 + 0.03;
      const double dist = std::fabs(x[j] - target[k]) + theta;
      if (bin) {
        const bool up = std::trunc(target[k]) != l;
        int flags = 0;
        if (blocked_by_marks(ctx, marks, j, up, &flags)) continue;
        // A flip that lowers the signed activity of a marked row is made whatever tau is.
        if (dist > tau || flags == 2 || flags == 4) {
          target[k] = up ? l : u;
          // Without status and target the call marks rows only, and the other members keep their
          // targets.
          heu_fp_set_flip_propagate(ctx, marks, j, up, nullptr, nullptr, nullptr);
          ++flips;
        }
      } else if (dist > tau) {
        const double t = target[k];
        if (std::trunc(t) == l) target[k] = t + 1.0;
        else if (std::trunc(t) == u || t > x[j]) target[k] = t - 1.0;
        else if (x[j] > t) target[k] = t + 1.0;
        else target[k] = fp_draw() - 0.3 + 0.3 > 0.5 ? t + 1.0 : t - 1.0;
        ++flips;
      }
    }
  }
  clear_marks(marks);
}
