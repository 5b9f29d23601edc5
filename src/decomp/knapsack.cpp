// Front end of the knapsack solver: complements the items of negative weight, fixes the
// obvious items, calls the core and rebuilds and checks the point.
#include "decomp/knapsack.h"

#include <algorithm>
#include <cmath>
#include "runtime/callback.h"

// Folds the dispatcher's signed answer into the codes the solver returns: positive is the time
// limit, negative a user interrupt. Without a model there is nothing to poll, so it reports 0.
int dec_poll(KXmodel model, TimeStamp start, double timeLimit) {
  if (!model) return 0;
  const int r = env_callback_dispatch(model, start, timeLimit, KX_LOC_MIP, 1);
  if (r > 0) return KXERR_TIME_LIMIT_REACHED;
  if (r < 0) return KXERR_USER_INTERRUPT;
  return 0;
}

int dec_solve_knapsack(KXmodel model, int sense, int n, const double *a, double b,
                       const double *c, const int *u, double *x, double *realWork,
                       int *intWork, int realCapacity, int intCapacity, double *objective,
                       int *status, double timeLimit, double zeroTol, double relTol,
                       double roundOff, TimeStamp start, int boundTest, double threshold) {
  if (n < 0) n = 0;
  // 1. Work space: the int part may be carved out of the real array.
  long long D = realCapacity, I = intCapacity;
  const long long n2 = 2LL * n;
  const long long h = (D - n2) / 2;
  // Carving happens only when the int array is too short and half the spare doubles would suffice.
  // With n = 100 and D = 10200, h is 5000: 5000 ints fill the first 2500 doubles, and D drops to
  // 7700.
  if (I < n2 + 100 && n2 + 100 < h) {
    const long long E = h - (h % 2);
    intWork = reinterpret_cast<int *>(realWork);
    realWork += E / 2;
    D -= E / 2;
    I = E;
  }
  // Each array first gives up 2n entries for the item data; the core then needs two entries per
  // slot in both, so S is half the smaller remainder.
  const long long M = std::min(D - n2, I - n2);
  if (M < 100 || !realWork || !intWork) {
    *status = 2;
    return 0;
  }
  const int S = static_cast<int>(std::min<long long>(M / 2, 1LL << 30));
  double *p = realWork, *w = realWork + n, *stateReal = realWork + n2;
  int *xc = intWork, *list = intWork + n, *stateInt = intWork + n2;

  // 2.-3. The sense-adjusted row, complemented items and core data.
  *status = 0;
  *objective = 0.0;
  const double sb = sense < 0 ? -b : b;
  auto sa = [&](int i) { return sense < 0 ? -a[i] : a[i]; };
  auto ub = [&](int i) { return u ? u[i] : 1; };
  double cap = sb;
  double coreThreshold = -threshold;
  for (int i = 0; i < n; ++i) {
    x[i] = 0.0;
    xc[i] = 0;
    const double ai = sa(i);
    const double sign = ai < 0.0 ? -1.0 : 1.0;
    // A negative weight is removed by counting the copies left out, y = u - x. For a = -3, u = 2,
    // b = 4 the row becomes 3y <= 10. The constant cost c * u moves into the threshold, which is
    // now compared with a profit.
    if (ai < 0.0) {
      cap -= ai * ub(i);
      coreThreshold += c[i] * ub(i);
    }
    p[i] = std::fabs(c[i]) > zeroTol ? -sign * c[i] : 0.0;
    w[i] = sign * ai;
    list[i] = i;
  }
  // 4. Obvious items leave the list.
  int open = n;
  // Going backwards matters: the entry swapped into pos comes from the open tail, which has
  // already been examined, so no item is skipped.
  for (int pos = n - 1; pos >= 0; --pos) {
    const int i = list[pos];
    if (w[i] * p[i] > 0.0) continue;
    const long long v = (w[i] == 0.0 && p[i] > 0.0 && ub(i) != 0) ? ub(i) : 0;
    if (std::llabs(v) > 2147482647LL) {
      *status = 8;
      return 0;
    }
    xc[i] = static_cast<int>(v);
    x[i] = static_cast<double>(v);
    cap -= w[i] * static_cast<double>(v);
    coreThreshold -= p[i] * static_cast<double>(v);
    list[pos] = list[open - 1];
    list[open - 1] = i;
    --open;
  }
  // 5. One poll.
  const bool polling = timeLimit > -2.0;
  if (polling) {
    const int r = dec_poll(model, start, timeLimit);
    if (r) return r;
  }
  // 6. The core.
  double best = 0.0, bound = 0.0;
  int flag = boundTest ? 1 : 0;
  const int rc = dec_knapsack_core(model, open, cap, w, p, u, list, xc, &best, &bound, S,
                                   stateReal, stateInt, start, timeLimit, relTol, roundOff,
                                   boundTest ? &flag : nullptr, coreThreshold);
  // 7. The point and its check.
  if (boundTest && flag) {
    *status = 15;
    return rc;
  }
  if (rc) return rc;
  // The core reports failure through this exact value, with a return code of 0.
  if (best == -1.0) {
    *status = 1;
    return 0;
  }
  for (int k = 0; k < open; ++k) x[list[k]] = xc[list[k]];
  double lhs = 0.0, obj = 0.0;
  for (int i = 0; i < n; ++i) {
    // Turns the complemented count back into x = u - y, for open and fixed items alike, so it must
    // follow the copy from xc.
    if (sa(i) < 0.0) x[i] = ub(i) - x[i];
    lhs += sa(i) * x[i];
    obj += c[i] * x[i];
  }
  *objective = obj;
  double feasTol = 1e-7;
  if (model) (void)KXgetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, &feasTol);
  // Scales with the right-hand side up to a ceiling: b = 1000 with the default 1e-7 allows about
  // 2e-4, and no row may be exceeded by more than 0.1.
  const double tau = std::min(2.0 * feasTol * (std::fabs(sb) + 1.0), 0.1);
  if (sb - lhs < -tau) *status = 8;
  return 0;
}
