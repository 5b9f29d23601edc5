// Trial points of the multistart search in the manner of scatter search: a reference
// set of well-spread points in the working box, and in each sampling cycle points on
// the lines through pairs of reference points.  The free columns (unbounded in
// practice) are found here, and the rows ordered so that the evaluation can fix such
// columns from their rows.  All randomness comes from one generator of the module.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <new>

#include "driver/log_relay.h"
#include "env/options/gop_options.h"
#include "env/options/nlp_options.h"
#include "model/model.h"
#include "nlp/local/multistart/msw.h"
#include "runtime/callback.h"

namespace {

// The generator's state: (742938285 * s) mod (2^31 - 1) by two factoring steps.  It is
// shared by every run of the process and never reseeded; a draw is one atomic step.
std::atomic<int32_t> g_state{1109};

// Each step takes s times a factor modulo 2^31 - 1 from quotient and remainder, since 2147483647 =
// 21309 * 100778 + 5245 = 34865 * 61594 + 8837. No product then leaves 32 bits, and a negative
// difference needs one addition of the modulus. From 1109 the first step gives 23631681 and the
// second 1432321264. A state in 1..2147483646 stays there; 0 would repeat for ever.
int32_t advance(int32_t s) {
  s = 21309 * (s % 100778) - 5245 * (s / 100778);
  if (s < 0) s += 2147483647;
  s = 34865 * (s % 61594) - 8837 * (s / 61594);
  if (s < 0) s += 2147483647;
  return s;
}

// Poll of the sampling and reference-set loops: 0, 2023 or 2017.
int poll(MswContext *ctx) {
  const int r = env_callback_dispatch(ctx->model, ctx->start, -1.0, -999, 0);
  return r < 0 ? KXERR_USER_INTERRUPT : r > 0 ? KXERR_TIME_LIMIT_REACHED : 0;
}

bool infinite(double v) { return v <= -1e30 || v >= 1e30; }

}  // namespace

// A failed exchange reloads s with the current state, so the loop advances from there and no two
// threads take the same step. The factor is just under 1 / (2^31 - 1), which keeps the result
// strictly between 0 and 1; state 1432321264 gives about 0.667.
double msw_uniform() {
  int32_t s = g_state.load(std::memory_order_relaxed), next;
  do {
    next = advance(s);
  } while (!g_state.compare_exchange_weak(s, next, std::memory_order_relaxed));
  return next * 4.656612875e-10;
}

// A message appears only when the print level is above its own level, so level 4 needs 5 or more.
// Without a relay or options the call does nothing.
void msw_log(KXmodel m, int level, const char *fmt, ...) {
  if (!m->pfLogRelay || !m->pNlpOptions || m->pNlpOptions->nPrintLevel <= level) return;
  va_list ap;
  va_start(ap, fmt);
  opt_log_vformat(m, fmt, ap);
  va_end(ap);
}

// seeds must point to three vectors: one just above the lower bounds, the centre, one just below
// the upper bounds. A side without a bound gets -sqrt(n) or sqrt(n), so -2 and 2 for n = 4.
int msw_make_seeds(std::vector<double> *seeds, int *count, const double *lower,
                   const double *upper, const double *centre, int n) {
  const double root = std::sqrt(static_cast<double>(n));
  for (int k = 0; k < 3; ++k) seeds[k].assign(static_cast<size_t>(n), 0.0);
  for (int j = 0; j < n; ++j) {
    // Both draws happen even where a bound is infinite, so the generator advances by 2n steps
    // whatever the bounds are.
    const double u1 = msw_uniform(), u2 = msw_uniform();
    seeds[0][j] = lower[j] > -1e30 ? lower[j] + u1 / 100000.0 : -root;
    seeds[1][j] = centre[j];
    seeds[2][j] = upper[j] < 1e30 ? upper[j] - u2 / 100000.0 : root;
  }
  *count = 3;
  return 0;
}

// Rows without free columns come first, with determined -1. Then a row with one free column left
// fixes that column, which leaves the other rows' lists and may open them in turn. With free
// columns x, y in row 0 and y in row 1, row 1 fixes y, then row 0 fixes x: the order is 1, 0.
int msw_free_column_order(MswContext *ctx, const double *lower, const double *upper) {
  KXmodel m = ctx->model;
  const int n = ctx->n, nc = ctx->m;
  double B = m->pGopOptions ? m->pGopOptions->dBndLim : 1e10;
  (void)KXgetModelDouParameter(m, KX_DPARAM_GOP_BNDLIM, &B);
  try {
    ctx->rowOrder.assign(static_cast<size_t>(nc) + 1, -1);
    ctx->determined.assign(static_cast<size_t>(nc) + 1, -1);
    ctx->colMark.assign(static_cast<size_t>(n) + 1, -1);
    ctx->freeCols = 0;
    std::vector<std::vector<int>> lists(static_cast<size_t>(nc));
    long long total = 0;
    for (int j = 0; j < n; ++j) {
      ctx->colMark[j] = -1;
      if (!(lower[j] <= -B && upper[j] >= B)) continue;
      // A free column without matrix entries keeps this value, so its mark is still nonnegative;
      // the sampling code tests only the sign of the mark.
      int last = 999999;
      for (int p = m->paiAcols[j]; p < m->paiAcols[j] + m->panAcols[j]; ++p) {
        lists[m->paiArows[p]].push_back(j);
        last = m->paiArows[p];
        ++total;
      }
      ctx->colMark[j] = last;
      ++ctx->freeCols;
    }
    int k = 0;
    std::vector<char> placed(static_cast<size_t>(nc), 0);
    for (int i = 0; i < nc; ++i)
      if (lists[i].empty()) {
        ctx->rowOrder[k] = i;
        ctx->determined[k++] = -1;
        placed[i] = 1;
      }
    // total counts the list entries still open. A pass that places no row ends the loop, for
    // instance when two rows share the same two free columns; unused places in rowOrder keep their
    // -1.
    for (bool progress = true; total > 0 && progress;) {
      progress = false;
      for (int i = 0; i < nc && total > 0; ++i) {
        if (placed[i] || lists[i].size() != 1) continue;
        const int c = lists[i][0];
        ctx->rowOrder[k] = i;
        ctx->determined[k++] = c;
        placed[i] = 1;
        progress = true;
        for (int p = m->paiAcols[c]; p < m->paiAcols[c] + m->panAcols[c]; ++p) {
          std::vector<int> &L = lists[m->paiArows[p]];
          const auto it = std::find(L.begin(), L.end(), c);
          if (it != L.end()) {
            L.erase(it);
            --total;
          }
        }
      }
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

// The set is built in unit coordinates, so that wide columns do not dominate the distances, and
// mapped back to the box at the end. Null seeds mean that the leading points already in the set
// serve as seeds, as after msw_update_refset.
int msw_build_refset(MswContext *ctx, const std::vector<double> *seeds, int seedCount,
                     const double *lower, const double *upper) {
  const int n = ctx->n, R = ctx->ref.size;
  if (n <= 0) return -1;
  const int k0 = std::max(seedCount, 3);
  if (seeds)
    for (int k = 0; k < k0 && k < R; ++k) ctx->ref.points[k] = seeds[k];
  msw_log(ctx->model, 4, "\nGenerated a reference set (%d) from the seed set (%d-%d)",
          ctx->populationCounter, R, k0);
  try {
    const int P = ctx->ref.population;
    std::vector<std::vector<double>> cand(static_cast<size_t>(P), std::vector<double>(n, 0.0));
    std::vector<char> chosen(static_cast<size_t>(P), 0);
    for (int c = 0; c < P; ++c)
      for (int j = 0; j < n; ++j) cand[c][j] = ctx->colMark[j] < 0 ? msw_uniform() : 0.0;
    for (int k = 0; k < k0 && k < R; ++k) {
      std::vector<double> &x = ctx->ref.points[k];
      bool allFixed = true;
      for (int j = 0; j < n; ++j) {
        if (lower[j] != upper[j]) allFixed = false;
        // Fixed columns would divide by zero and infinite ones have no width, so both get 0. With
        // bounds 2 and 6 a value of 3 becomes 0.25, and the last loop turns it back into 3.
        if (lower[j] == upper[j] || infinite(lower[j]) || infinite(upper[j])) x[j] = 0.0;
        else x[j] = (x[j] - lower[j]) / (upper[j] - lower[j]);
      }
      if (allFixed) return -1;
    }
    // Each open slot takes the unused candidate whose nearest reference point is farthest away,
    // counting points added in earlier rounds. In one column with points 0, 0.5 and 1, candidate
    // 0.3 (gap 0.2) beats 0.1 (gap 0.1).
    for (int k = k0; k < R; ++k) {
      int win = -1;
      double bestD = -1e30;
      for (int c = 0; c < P; ++c) {
        if (!chosen[c]) {
          double d = 1e300;
          for (int q = 0; q < k; ++q) d = std::min(d, msw_distance(cand[c].data(), ctx->ref.points[q].data(), n));
          if (d > bestD) {
            bestD = d;
            win = c;
          }
        }
        // This return comes before the mapping back, so the points are then still in unit
        // coordinates.
        if (const int e = poll(ctx)) return e;
      }
      if (win < 0) break;
      ctx->ref.points[k] = cand[win];
      chosen[win] = 1;
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  for (int k = 0; k < R; ++k) {
    std::vector<double> &x = ctx->ref.points[k];
    for (int j = 0; j < n; ++j)
      x[j] = ctx->colMark[j] < 0 ? lower[j] + (upper[j] - lower[j]) * x[j] : 0.0;
  }
  if (ctx->model->pfLogRelay && ctx->model->pNlpOptions->nPrintLevel > 6) {
    msw_log(ctx->model, 6, "%s", "\n\nReference points:\n");
    for (int k = 0; k < R; ++k) {
      msw_log(ctx->model, 6, "%s", "R[i,:] = ");
      for (int j = 0; j < n; ++j) msw_log(ctx->model, 6, "%20.15e ", ctx->ref.points[k][j]);
      msw_log(ctx->model, 6, "%s", "\n");
    }
  }
  return 0;
}

// The store starts with the reference points themselves; each pair then adds at most four points.
// It needs room for at least the R reference points, as only the later additions check the
// capacity.
int msw_sample(MswContext *ctx, const double *lower, const double *upper, int *sampleSize) {
  const int n = ctx->n, R = ctx->ref.size;
  MswSampleStore &st = ctx->store;
  for (int k = 0; k < R; ++k) st.points[k] = ctx->ref.points[k];
  st.count = R;
  *sampleSize = R;
  ctx->sampleStopped = false;
  msw_log(ctx->model, 0, "\nSampling for trial solutions (pop=%d, refsize=%d).",
          ctx->populationCounter, R);
  // The scratch array is cut into four slices of n entries, so it must hold 4n.
  double *d = st.scratch.data(), *c1 = d + n, *c2 = c1 + n, *c3 = c2 + n;
  auto inside = [&](const double *c) {
    for (int j = 0; j < n; ++j)
      if (c[j] < lower[j] || c[j] > upper[j]) return false;
    return true;
  };
  // One point base + r * d, a fresh draw per bounded column.
  auto emit = [&](const double *base) {
    std::vector<double> &p = st.points[st.count++];
    for (int j = 0; j < n; ++j) {
      const double r = ctx->colMark[j] < 0 ? msw_uniform() : 0.0;
      p[j] = base[j] + r * d[j];
    }
  };
  for (int a = 0; a + 1 < R; ++a) {
    for (int b = a + 1; b < R; ++b) {
      const double *x = ctx->ref.points[a].data(), *y = ctx->ref.points[b].data();
      // Pairs that nearly coincide are skipped, as their half gap d would only yield copies of the
      // same point.
      if (msw_distance(x, y, n) / std::max(n, 1) >= 0.001) {
        for (int j = 0; j < n; ++j) {
          // With x = 2 and y = 6, d is 2 and the corners are 0, 4 and 8. The four points then fall
          // between 0 and 2, 2 and 4, 4 and 6, and 6 and 8: both halves of the gap and a half gap
          // beyond each end.
          d[j] = ctx->colMark[j] < 0 ? (y[j] - x[j]) / 2.0 : 0.0;
          c1[j] = x[j] - d[j];
          c2[j] = x[j] + d[j];
          c3[j] = y[j] + d[j];
        }
        if (inside(c1) && st.count < st.capacity) emit(c1);
        if (inside(c2) && st.count < st.capacity) emit(x);
        if (st.count < st.capacity) emit(c2);
        if (inside(c3) && st.count < st.capacity) emit(y);
      }
      if (const int e = poll(ctx)) {
        ctx->sampleStopped = true;
        return e;
      }
    }
  }
  int result = KXERR_USER_INTERRUPT;
  // Success needs more than twice the reference set, so 21 points for R = 10. Otherwise the
  // interrupt code is returned with sampleStopped still false, which tells this case from a stop
  // by the poll; sampleSize then stays R.
  if (st.count > 2 * *sampleSize) {
    *sampleSize = st.count;
    result = 0;
  }
  msw_log(ctx->model, 0, "\nCompleted sampling (pop=%d, sample size=%d).", ctx->populationCounter,
          st.count);
  ++ctx->populationCounter;
  return result;
}

// The first R records decide which points survive, so they must be in the wanted order, and at
// least R of them filled, before the call.
int msw_update_refset(MswContext *ctx, double *meanPenalty) {
  const int R = ctx->ref.size;
  MswSampleStore &st = ctx->store;
  double sum = 0.0;
  for (int k = 0; k < R; ++k) {
    ctx->ref.points[k] = st.points[st.records[k].index];
    sum += st.records[k].penalty;
  }
  // The count is cleared only after the copies, since the records refer to points in the store.
  st.count = 0;
  ctx->ref.meanPenalty = R > 0 ? sum / R : 0.0;
  if (meanPenalty) *meanPenalty = ctx->ref.meanPenalty;
  return 0;
}
