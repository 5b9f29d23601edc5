/*
 * Checks an integer knapsack solver, which minimises cost over a box under one <= or >= row,
 * against exhaustive enumeration. The random tests draw small instances, run them through one
 * wrapper that supplies output and work arrays, and compare the result with the enumerated
 * optimum. The returned point is also tested by itself for integrality, bounds, the row and its
 * cost. The core routine is called directly as well, as a maximisation of profit, so its reference
 * value is enumerated with negated profits. Weights are copied before a solve wherever the test
 * needs to show that they come back unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "decomp/knapsack.h"
#include "runtime/timestamp.h"

namespace {

// Brute force over every point of the box: the least cost of a point meeting the row,
// +inf when none does.
double brute_force(int sense, const std::vector<double> &a, double b,
                   const std::vector<double> &c, const std::vector<int> &u) {
  const int n = static_cast<int>(a.size());
  std::vector<int> x(n, 0);
  // Stays infinite when no point meets the row; callers use that as the sign of an infeasible
  // instance.
  double best = INFINITY;
  for (;;) {
    double lhs = 0.0, obj = 0.0;
    for (int i = 0; i < n; ++i) {
      lhs += a[i] * x[i];
      obj += c[i] * x[i];
    }
    const bool ok = sense >= 0 ? lhs <= b + 1e-9 : lhs >= b - 1e-9;
    if (ok && obj < best) best = obj;
    // Counts like an odometer: digits at their bound return to 0 and the next one goes up. With u
    // = {1, 2} the points are (0,0), (1,0), (0,1), (1,1), (0,2), (1,2); then k reaches n and the
    // loop ends. An empty u bounds each item by 1.
    int k = 0;
    while (k < n && x[k] == (u.empty() ? 1 : u[k])) x[k++] = 0;
    if (k == n) break;
    ++x[k];
  }
  return best;
}

struct KnapRun {
  int rc = -1, status = -1;
  double obj = 0.0;
  std::vector<double> x;
};

KnapRun solve(int sense, std::vector<double> &a, double b, const std::vector<double> &c,
          const std::vector<int> &u, int realCap = 4000, int intCap = 4000) {
  KnapRun r;
  const int n = static_cast<int>(a.size());
  // -7 can't be a valid item count, so an entry the solver never wrote is recognisable. The extra
  // entry keeps the array non-empty for n = 0.
  r.x.assign(n + 1, -7.0);
  std::vector<double> rw(realCap + 1);
  std::vector<int> iw(intCap + 1);
  r.rc = dec_solve_knapsack(nullptr, sense, n, a.data(), b, c.data(), u.empty() ? nullptr : u.data(),
                            r.x.data(), rw.data(), iw.data(), realCap, intCap, &r.obj, &r.status,
                            -2.0, 1e-10, 1e-7, 1e-6, tim_now(), 0, 0.0);
  return r;
}

// The ASSERT macros return only from this helper, so a calling test carries on after a failure
// here.
void check_point(const KnapRun &r, int sense, const std::vector<double> &a, double b,
                 const std::vector<double> &c, const std::vector<int> &u) {
  double lhs = 0.0, obj = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double xi = r.x[i];
    // Integrality is exact: 2.9999999 fails.
    ASSERT_EQ(xi, std::floor(xi));
    ASSERT_GE(xi, 0.0);
    ASSERT_LE(xi, u.empty() ? 1.0 : u[i]);
    lhs += a[i] * xi;
    obj += c[i] * xi;
  }
  if (sense >= 0) EXPECT_LE(lhs, b + 1e-6);
  else EXPECT_GE(lhs, b - 1e-6);
  EXPECT_NEAR(obj, r.obj, 1e-9);
}

// Random families: binary and bounded items, both senses, negative and zero weights,
// costs inside the zero tolerance; the optimum must equal brute force and the weights
// must come back unchanged.
TEST(Knapsack, SeededFamilyMatchesBruteForce) {
  // The raw generator output is used with %, not a standard distribution, so the fixed seed gives
  // the same instances with every standard library.
  std::mt19937 gen(20261218);
  int solved = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const bool bounded = trial % 3 == 2;
    // Both kinds stay enumerable: at most 4^7 = 16384 bounded points or 2^14 = 16384 binary ones.
    const int n = bounded ? 1 + static_cast<int>(gen() % 7) : 1 + static_cast<int>(gen() % 14);
    const int sense = (gen() % 2) ? 1 : -1;
    std::vector<double> a(n), c(n);
    std::vector<int> u;
    for (int i = 0; i < n; ++i) {
      const int kind = static_cast<int>(gen() % 10);
      // Kinds 1 and 2 give weights from -15 to 5, the others from 0 to 20. The cast to int comes
      // before the subtraction because gen() is unsigned and would wrap.
      a[i] = kind == 0 ? 0.0 : static_cast<double>(static_cast<int>(gen() % 21) - (kind < 3 ? 15 : 0));
      // Quarters are exact in binary and b is whole, so a violated row misses by at least 0.25,
      // far beyond the tolerances used.
      if (trial % 5 == 0) a[i] += 0.25 * static_cast<int>(gen() % 4);
      const int ck = static_cast<int>(gen() % 12);
      c[i] = ck == 0 ? 1e-12 : static_cast<double>(static_cast<int>(gen() % 31) - 20);
    }
    if (bounded) {
      u.resize(n);
      for (int i = 0; i < n; ++i) u[i] = static_cast<int>(gen() % 4);
    }
    double sumPos = 0.0;
    for (double v : a) sumPos += std::fabs(v);
    // The factor runs from -0.3 to 0.69, so some rows can't be met. With sumPos = 50, a draw of 10
    // gives b = -10.
    const double b = std::floor((static_cast<double>(gen() % 100) / 100.0 - 0.3) * sumPos);
    const std::vector<double> a0 = a;
    const KnapRun r = solve(sense, a, b, c, u);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(a, a0) << "trial " << trial;
    const double ref = brute_force(sense, a0, b, c, u);
    if (std::isinf(ref)) {
      EXPECT_EQ(r.status, 8) << "trial " << trial;
      continue;
    }
    ASSERT_EQ(r.status, 0) << "trial " << trial;
    check_point(r, sense, a0, b, c, u);
    // Costs within the zero tolerance count as nothing.
    EXPECT_NEAR(r.obj, ref, 1e-6 * (1 + n)) << "trial " << trial;
    ++solved;
  }
  // Keeps the test from passing on mostly infeasible instances, which skip the comparison of
  // optima.
  EXPECT_GT(solved, 300);
}

TEST(Knapsack, TwentyBinaryItemsMatchBruteForce) {
  std::mt19937 gen(77);
  for (int trial = 0; trial < 6; ++trial) {
    // Enumeration visits 2^20 points, about a million, per trial, hence the few trials.
    const int n = 20;
    std::vector<double> a(n), c(n);
    for (int i = 0; i < n; ++i) {
      a[i] = 1 + static_cast<int>(gen() % 40);
      c[i] = -(1 + static_cast<int>(gen() % 50));
    }
    const double b = 150 + trial * 20;
    const std::vector<double> a0 = a;
    const KnapRun r = solve(1, a, b, c, {});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(a, a0);
    check_point(r, 1, a0, b, c, {});
    EXPECT_NEAR(r.obj, brute_force(1, a0, b, c, {}), 1e-9);
  }
}

// The core directly, with multiplicities: its value equals the best point of the box.
TEST(Knapsack, CoreWithMultiplicitiesMatchesBruteForce) {
  std::mt19937 gen(5);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 1 + static_cast<int>(gen() % 6);
    std::vector<double> w(n), p(n);
    std::vector<int> u(n), list(n), xo(n, -1);
    for (int i = 0; i < n; ++i) {
      w[i] = 1 + static_cast<int>(gen() % 15);
      p[i] = static_cast<int>(gen() % 25);
      u[i] = static_cast<int>(gen() % 5);
      list[i] = i;
    }
    const double cap = static_cast<int>(gen() % 40);
    std::vector<double> sr(2 * 500);
    std::vector<int> si(2 * 500);
    double best = 0, bound = 0;
    const int rc = dec_knapsack_core(nullptr, n, cap, w.data(), p.data(), u.data(), list.data(),
                                     xo.data(), &best, &bound, 500, sr.data(), si.data(),
                                     tim_now(), -2.0, 1e-7, 1e-6, nullptr, 0.0);
    ASSERT_EQ(rc, 0);
    std::vector<double> negw(n), negp(n);
    for (int i = 0; i < n; ++i) negp[i] = -p[i];
    const double ref = -brute_force(1, w, cap, negp, u);
    // Capacity and profits are nonnegative, so taking nothing is feasible and a true optimum is at
    // least 0.
    ASSERT_NE(best, -1.0);
    EXPECT_NEAR(best, ref, 1e-9) << "trial " << trial;
    double wt = 0, pt = 0;
    for (int i = 0; i < n; ++i) {
      ASSERT_GE(xo[i], 0);
      ASSERT_LE(xo[i], u[i]);
      wt += w[i] * xo[i];
      pt += p[i] * xo[i];
    }
    EXPECT_LE(wt, cap + 1e-6);
    EXPECT_NEAR(pt, ref, 1e-9) << "trial " << trial;
    EXPECT_GE(bound, best - 1e-9);
    std::vector<int> sorted = list;
    // The core may reorder the list, but must not lose or repeat an index.
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; ++i) EXPECT_EQ(sorted[i], i);
  }
}

TEST(Knapsack, EdgeCases) {
  {  // no items
    std::vector<double> a;
    EXPECT_EQ(solve(1, a, 0.0, {}, {}).status, 0);
    EXPECT_EQ(solve(1, a, -1.0, {}, {}).status, 8);
  }
  {  // negative-cost items that fit together end at their bounds
    std::vector<double> a{2, 3, 4}, c{-1, 5, -2};
    // Items 0 and 2 weigh 2 + 4 = 6, exactly the capacity, and cost -1 - 2 = -3.
    const KnapRun r = solve(1, a, 6.0, c, {});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.x[0], 1.0);
    EXPECT_EQ(r.x[1], 0.0);
    EXPECT_EQ(r.x[2], 1.0);
    EXPECT_EQ(r.obj, -3.0);
  }
  {  // zero weights: negative cost at the bound, else 0; negative weight with zero cost at u
    std::vector<double> a{0, 0, -2}, c{-3, 0, 1e-12};
    std::vector<int> u{4, 4, 3};
    const KnapRun r = solve(1, a, 1.0, c, u);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.x[0], 4.0);
    EXPECT_EQ(r.x[1], 0.0);
    EXPECT_EQ(r.x[2], 3.0);
  }
  {  // the >= row, a unchanged
    std::vector<double> a{3, 5, 2}, c{4, 6, 3};
    const std::vector<double> a0 = a;
    // The cheapest cover is items 1 and 2: weight 7, cost 9. Items 0 and 2 reach only 5, and items
    // 0 and 1 cost 10.
    const KnapRun r = solve(-1, a, 6.0, c, {});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(a, a0);
    EXPECT_EQ(r.obj, 9.0);
  }
  {  // too little work space: status 2, x untouched
    std::vector<double> a{1, 2}, c{-1, -1};
    const KnapRun r = solve(1, a, 2.0, c, {}, 100, 100);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.x[0], -7.0);
  }
  {  // the int part carved out of the real array
    std::vector<double> a{3, 4, 5, 6}, c{-4, -5, -6, -7};
    // The best choice is weights 4 and 6, which fill the capacity of 10 at cost -5 - 7 = -12.
    const KnapRun r = solve(1, a, 10.0, c, {}, 2000, 10);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.obj, -12.0);
  }
}

// Too few state slots for the dynamic programme: status 1 (not solved).
TEST(Knapsack, TooFewStatesGiveStatusOne) {
  std::mt19937 gen(3);
  const int n = 60;
  std::vector<double> a(n), c(n);
  for (int i = 0; i < n; ++i) {
    a[i] = 1000 + static_cast<int>(gen() % 997) + 0.001 * static_cast<int>(gen() % 1000);
    // Each cost magnitude lies within 25 of its weight, so the items have nearly equal cost per
    // unit of weight and are hard to rank.
    c[i] = -(a[i] + static_cast<int>(gen() % 50) - 25);
  }
  std::vector<double> a1 = a;
  const KnapRun small = solve(1, a1, 20000.5, c, {}, 2 * n + 210, 2 * n + 210);
  EXPECT_EQ(small.rc, 0);
  EXPECT_EQ(small.status, 1);
  EXPECT_EQ(a1, a);
}

}  // namespace
