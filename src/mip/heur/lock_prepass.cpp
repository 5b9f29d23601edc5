// Pre-rounding passes of the LP-free rounding: class-12 columns are rounded down (or up
// where that fits) with their partners in the hurt rows pushed to their free bounds,
// and lock-free fractional columns are shifted by one step.  Both keep R = b - A.x.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mip/heur/lpfree_round.h"
#include "mip/prop/col_access.h"

namespace {

template <typename F> void col_entries(const LpFreeRound &w, int j, F f) { prop_for_column(&w.ctx->lpdata, j, f); }

// The integer floor of both passes, one lower when x_j sits on its upper bound.
double floor_of(const LpFreeRound &w, int j) {
  // x = 2.5 gives 2. For x = -2.5 truncation gives -2, above x, so the result is -3. With x at an
  // upper bound of 3 it is 2, which keeps the result plus one inside the bound.
  const double x = w.x[j], t = std::trunc(x);
  if (t > x || t == w.ub[j]) return t - 1.0;
  return t;
}

// Whether the hurt rows of column j (sense times coefficient negative) hold only
// partners with a finite bound on their free side; adds their objective share to gain.
bool partners_free(const LpFreeRound &w, int j, double *gain) {
  // The entry walks cannot be left early, so ok turns the remaining calls into no-ops. On false,
  // gain may hold part of the sum; the caller then drops the column and its gain.
  bool ok = true;
  col_entries(w, j, [&](int r, double a) {
    const int sn = w.sense(r);
    if (!ok || sn == BB_SENSE_N || sn * a >= 0) return;
    w.for_row(r, [&](int k, double) {
      if (!ok || k == j) return;
      const int c = w.cls(k);
      if (heu_cls_down(c) && w.lb[k] > -1e30) *gain += -w.c[k] * (w.x[k] - w.lb[k]);
      else if (heu_cls_up(c) && w.ub[k] < 1e30) *gain += -w.c[k] * (w.ub[k] - w.x[k]);
      else ok = false;
    });
  });
  return ok;
}

}  // namespace

// Moving x_j to v + 1 turns the residual into R + a * (x_j - (v + 1)). With x_j = 2.5, v = 2, a =
// 2 and R = 0.5 that is -0.5, which fails in a row of sense 1.
int heu_round_up_fits(const LpFreeRound &w, int j, double v) {
  bool fits = true;
  col_entries(w, j, [&](int r, double a) {
    const int sn = w.sense(r);
    if (!fits || sn == BB_SENSE_N) return;
    if (sn * (w.R[r] + a * (w.x[j] - (v + 1.0))) < -w.tol) fits = false;
  });
  return fits ? 1 : 0;
}

// R must belong to the current x on entry. A move down pushes partners, so partners_free must have
// held, or a target could be infinite; a move up pushes none.
void heu_round_move_push(LpFreeRound &w, int j, double v) {
  const double xj = w.x[j];
  col_entries(w, j, [&](int r, double a) {
    const int sn = w.sense(r);
    if (sn == BB_SENSE_N) return;
    w.R[r] += (xj - v) * a;
    if (!(xj > v && a * sn < 0)) return;
    w.for_row(r, [&](int k, double) {
      if (k == j) return;
      const double target = heu_cls_down(w.cls(k)) ? w.lb[k] : w.ub[k];
      const double step = w.x[k] - target;
      // A pushed partner changes the residual of each of its rows, not just row r. One met again
      // in a second hurt row is already at its target and has step 0.
      if (step != 0.0) col_entries(w, k, [&](int r2, double a2) { w.R[r2] += step * a2; });
      w.x[k] = target;
    });
  });
  w.x[j] = v;
}

int heu_round_class12_pass(LpFreeRound &w) {
  std::vector<HeuKeyItem> &items = w.items;
  items.clear();
  const int cap = (w.n - 1) / 2;
  for (int j : w.L) {
    if (!w.is_int(j) || w.cls(j) != 12) continue;
    const double x = w.x[j], t = std::trunc(x);
    const double near = x > t + 0.5 ? t + 1.0 : t;
    if (!(std::fabs(x - near) > w.tol / 1000.0)) continue;
    // The key starts with the objective change of lowering x_j to t: x = 2.75, c = 4 and s = 1
    // give -3.
    double gain = (x - t) * -w.c[j];
    if (!partners_free(w, j, &gain)) continue;
    items.push_back({j, static_cast<float>(gain * w.s)});
    if (static_cast<int>(items.size()) == cap) break;
  }
  const int count = static_cast<int>(items.size());
  if (count >= 2) std::qsort(items.data(), items.size(), sizeof(HeuKeyItem), heu_cmp_key_asc);
  int i = 0, k = 0, E = count;
  // Items k to E - 1 are still open, and i moves along with k. A front item that cannot go up goes
  // down at once. Each round raises k or lowers E, so the loop ends.
  while (k < E) {
    const int j = items[i].index;
    const double v = floor_of(w, j);
    if (!heu_round_up_fits(w, j, v)) {
      heu_round_move_push(w, j, v);
      ++i, ++k;
      continue;
    }
    if (k == E - 1) {
      heu_round_move_push(w, j, v + 1.0);
      ++i, ++k;
      continue;
    }
    // Take fitting items from the back while the front item waits.
    const int E0 = E;
    while (k < E) {
      const int h = items[E - 1].index;
      const double hv = floor_of(w, h);
      if (heu_round_up_fits(w, h, hv)) {
        heu_round_move_push(w, h, hv + 1.0);
        --E;
      } else {
        // Nothing was taken from the back, so R is as it was when the front item's test succeeded,
        // and it can go up. Otherwise R has changed and the outer loop tests the front item again.
        if (E == E0) {
          heu_round_move_push(w, j, v + 1.0);
          ++i, ++k;
        }
        break;
      }
    }
  }
  return count;
}

void heu_round_shift_lockfree(LpFreeRound &w, int j) {
  const int k = w.cls(j);
  if (!heu_cls_down(k) && !heu_cls_up(k)) return;
  const double t = w.c[j] * w.s;
  if (t == 0.0) return;
  const double x = w.x[j];
  const double down = std::max(std::trunc(x - 1.0), w.int_lo(j));
  const double up = std::min(std::trunc(x + 1.0), w.int_hi(j));
  const double near = t > 0 ? down : up, far = t > 0 ? up : down;
  if (std::fabs(x - near) <= 1e-6) return;
  // delta is the old minus the new value, so the residual after the move is R + a * delta.
  const double delta = x - far;
  bool blocked = false;
  // Every row is tested before R is touched, so a blocked column leaves R and x as they were.
  col_entries(w, j, [&](int r, double a) {
    const int sn = w.sense(r);
    if (sn == BB_SENSE_N || a == 0.0) return;
    if (sn * (w.R[r] + a * delta) < -w.tol) blocked = true;
  });
  if (blocked || std::fabs(delta) <= 1e-6) return;
  col_entries(w, j, [&](int r, double a) { w.R[r] += a * delta; });
  w.x[j] = far;
}

int heu_round_shift_pass(LpFreeRound &w) {
  std::vector<HeuKeyItem> &items = w.items;
  items.clear();
  const BbIpData &ip = w.ctx->ipdata;
  for (int q = 0; q < ip.nIntCols; ++q) {
    const int j = ip.intCols[q];
    if (j < 0 || j >= w.n) continue;
    double whole;
    const double f = std::fabs(std::modf(w.x[j], &whole));
    const double g = f <= 0.5 ? f : 1.0 - f;
    const bool frac = g == 0.5 || (g > w.intTol && g / (std::fabs(w.x[j]) + 1.0) > w.relIntTol);
    if (!frac) continue;
    const int k = w.cls(j);
    // The first fractional column outside both lock-free classes ends the collection; the ones
    // found before it are still used.
    if (heu_cls_down(k)) items.push_back({j, static_cast<float>(f)});
    else if (heu_cls_up(k)) items.push_back({j, static_cast<float>(1.0 - f)});
    else break;
  }
  if (items.size() < 2) return 0;
  std::qsort(items.data(), items.size(), sizeof(HeuKeyItem), heu_cmp_abs_key_desc);
  for (const HeuKeyItem &it : items) heu_round_shift_lockfree(w, it.index);
  // 1 means that shifts were tried, not that a column moved.
  return 1;
}
