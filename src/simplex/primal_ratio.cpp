// Two-pass (Harris) ratio tests of the primal method.  The first pass bounds the step
// with bounds relaxed by delta; the second takes, among the rows whose exact ratio
// lies within that bound, the one with the largest pivot (or a random one when asked).
//
// Neither the step nor the ranges stop at the infinity 1e30 of the bounds: a finite
// bound of 9.9e29 reached from the other side of zero lies more than 1e30 away, and so
// may an upper bound from its lower one; a test cut at 1e30 would take such a row for
// one that never blocks and call the LP unbounded.  The step therefore starts without
// a bound, and a range marks a missing upper bound only when it is the infinity itself
// (spx_range_finite).
#include <cmath>
#include <limits>

#include "simplex/primal.h"

namespace {

// Second pass over the candidates collected by the first; clears the buffers.
int second_pass(int k, double T, double tau, const LuVector *alpha, int *idx, double *rat,
                double *theta, int randomTie) {
  int chosen = -1;
  auto absAlpha = [&](int e) { return std::fabs(alpha->values[e]); };
  if (randomTie && k > 0) {
    for (int t = 0; t < 10 * k; ++t) {
      const int g = spx_rand();
      int c = static_cast<int>((static_cast<long long>(g) * k) / 32768);
      if (c > k - 1) c = k - 1;
      if (rat[c] <= T && absAlpha(idx[c]) > 100.0 * tau) {
        chosen = c;
        break;
      }
    }
  }
  if (chosen < 0) {
    double best = -1.0;
    for (int c = 0; c < k; ++c) {
      if (rat[c] <= T) {
        const double a = absAlpha(idx[c]);
        if (a > best) {
          best = a;
          chosen = c;
        }
      }
    }
  }
  int result = -1;
  if (chosen >= 0) {
    result = idx[chosen];
    *theta = rat[chosen];
  }
  for (int c = 0; c < k; ++c) {
    idx[c] = 0;
    rat[c] = 0.0;
  }
  return result;
}

constexpr double kNoBound = std::numeric_limits<double>::infinity();

// Visits the entries of alpha in storage order: f(entry, row, value).
template <typename F> void each_entry(int m, const LuVector *alpha, F f) {
  if (alpha->count < 0) {
    for (int i = 0; i < m; ++i) f(i, i, alpha->values[i]);
  } else {
    for (int e = 0; e < alpha->count; ++e) f(e, alpha->indices[e], alpha->values[e]);
  }
}

}  // namespace

int spx_primal_ratio_phase2(int m, const LuVector *alpha, const double *x, const double *range,
                            const char *code, double delta, double tau, double inf,
                            int *idx, double *rat, double *theta, int randomTie) {
  double T = kNoBound;
  int k = 0;
  each_entry(m, alpha, [&](int e, int i, double a) {
    if (a > tau) {
      if (code[i] == 'F') return;
      const double r = x[i] / a;
      if (r < T) {
        idx[k] = e;
        rat[k] = r;
        ++k;
        T = std::min(T, (x[i] + delta) / a);
      }
    } else if (a < -tau) {
      if (!spx_range_finite(range[i], inf)) return;
      const double r = (x[i] - range[i]) / a;
      if (r < T) {
        idx[k] = e;
        rat[k] = r;
        ++k;
        T = std::min(T, (x[i] - range[i] - delta) / a);
      }
    }
  });
  if (k == 0) {
    for (int c = 0; c < k; ++c) {
      idx[c] = 0;
      rat[c] = 0.0;
    }
    return -1;
  }
  const int r = second_pass(k, T, tau, alpha, idx, rat, theta, randomTie);
  return r < 0 ? -1 : r;
}

int spx_primal_ratio_phase1(int m, const LuVector *alpha, const double *x, const double *range,
                            const char *code, double delta, double tau, double inf,
                            int *idx, double *rat, double *theta, int randomTie) {
  double T = kNoBound;
  int k = 0;
  auto add = [&](int e, double r, double relaxed) {
    if (r < T) {
      idx[k] = e;
      rat[k] = r;
      ++k;
      T = std::min(T, relaxed);
    }
  };
  each_entry(m, alpha, [&](int e, int i, double a) {
    const char c = code[i];
    if (a < -tau) {  // rising
      switch (c) {
        case 'B':
          add(e, x[i] / a, (x[i] - delta) / a);
          break;
        case 'L':
        case 'N':
          if (spx_range_finite(range[i], inf))
            add(e, (x[i] - range[i]) / a, (x[i] - range[i] - delta) / a);
          break;
        case 'U':
        case 'X':
          add(e, (x[i] - range[i]) / a, (x[i] - range[i] - delta) / a);
          break;
        default:
          break;
      }
    } else if (a > tau) {  // falling
      switch (c) {
        case 'L':
        case 'N':
        case 'U':
        case 'X':
          add(e, x[i] / a, (x[i] + delta) / a);
          break;
        case 'A':
          add(e, (x[i] - range[i]) / a, (x[i] - range[i] + delta) / a);
          break;
        default:
          break;
      }
    }
  });
  if (k == 0) {
    for (int c = 0; c < k; ++c) {
      idx[c] = 0;
      rat[c] = 0.0;
    }
    return -2;
  }
  const int r = second_pass(k, T, tau, alpha, idx, rat, theta, randomTie);
  return r < 0 ? -2 : r;
}
