// Shared pieces of the distribution-function tests: relative comparison, the levels of
// the quantile round trips, a runner for tables of error cases that also checks what
// each failing call wrote, and the prepared CDF tables with their round trips.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kavor.h"

namespace kxdist {

// Written into results before a call, to see whether the call wrote them.
constexpr double kUntouched = -12345.0;
constexpr int kUntouchedInt = INT_MIN + 7;

constexpr double kLevels[] = {0.001, 0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99, 0.999};

inline ::testing::AssertionResult RelNear(double got, double want, double tol) {
  const double err = std::fabs(got - want);
  if (err <= tol * std::fabs(want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got << ", want " << want << " (relative error "
                                       << err / std::fabs(want) << ")";
}

// One failing (or warning) call: it receives a result initialised to kUntouched and
// returns the code; `written` is the value the call must leave in the result
// (kUntouched when it must write nothing).
struct ErrCase {
  std::string name;
  std::function<int(double *)> call;
  int code;
  double written;
};

// Adapts a call with an int result: kUntouchedInt left in place reads as kUntouched.
inline std::function<int(double *)> IntResult(std::function<int(int *)> f) {
  return [f](double *r) {
    int k = kUntouchedInt;
    const int rc = f(&k);
    *r = k == kUntouchedInt ? kUntouched : static_cast<double>(k);
    return rc;
  };
}

inline void RunErrCases(const std::vector<ErrCase> &cases) {
  for (const ErrCase &c : cases) {
    double r = kUntouched;
    EXPECT_EQ(c.call(&r), c.code) << c.name;
    EXPECT_EQ(r, c.written) << c.name;
  }
}

using Fn = std::function<int(double, double *)>;

// cdf(quantile(p)) = p to 1e-10 relative at every level.
inline void CheckRoundTrip(const Fn &quantile, const Fn &cdf) {
  for (double p : kLevels) {
    double x = 0, f = 0;
    ASSERT_EQ(quantile(p, &x), 0) << p;
    ASSERT_EQ(cdf(x, &f), 0) << p;
    EXPECT_TRUE(RelNear(f, p, 1e-10)) << "level " << p;
  }
}

// Over lo..hi, each level q among F(x), the double just above F(x - 1) and their
// midpoint gives the smallest x with F(x) >= q (a level in (F(x - 1), F(x)] gives x
// unless rounding made F flat there); with below_lo, F(lo) / 2 gives lo as well.  `cdf`
// returns F(x) for lo <= x <= hi.
inline void CheckQuantileAgainstCdf(int lo, int hi, const std::function<double(int)> &cdf,
                                    const std::function<int(double, int *)> &quantile,
                                    bool below_lo = true) {
  ASSERT_LE(lo, hi);
  std::vector<double> F;
  for (int x = lo; x <= hi; ++x) F.push_back(cdf(x));
  auto smallest = [&](double q) {
    for (int x = lo; x <= hi; ++x)
      if (F[x - lo] >= q) return x;
    return hi;
  };
  for (int x = lo; x <= hi; ++x) {
    const double fk = F[x - lo];
    std::vector<double> levels = {fk};
    if (x > lo) {
      const double fkm1 = F[x - lo - 1];
      if (fk > fkm1) levels.push_back(std::nextafter(fkm1, 2.0));
      levels.push_back((fkm1 + fk) / 2);
    } else if (below_lo) {
      levels.push_back(fk / 2);
    }
    for (double q : levels) {
      if (q <= 0 || q >= 1) continue;
      int k = -1;
      ASSERT_EQ(quantile(q, &k), 0) << q;
      EXPECT_EQ(k, smallest(q)) << "level " << q << " at " << x;
    }
  }
}

// A prepared caller table of n doubles (its slots before preparation read -3).
inline std::vector<double> Table(int n) {
  std::vector<double> t(n, -3.0);
  EXPECT_EQ(KXinitializeCdfArray(t.data(), n), 0);
  return t;
}

// The same over the stored range of a filled table t (its lowest, highest and offset
// slots), by both quantile forms.
inline void CheckDiscreteRoundTrip(const std::vector<double> &t,
                                   const std::function<int(double, int *)> &single,
                                   const std::function<int(double, int *)> &multi) {
  const int lo = static_cast<int>(t[2]), hi = static_cast<int>(t[3]), off = static_cast<int>(t[4]);
  auto cdf = [&](int x) { return t[off + x - lo]; };
  CheckQuantileAgainstCdf(lo, hi, cdf, single);
  CheckQuantileAgainstCdf(lo, hi, cdf, multi);
}

// Fills a prepared table of n slots by `fill` (which must return fill_rc), then checks
// over its stored range the quantile `single` and the table quantile `multi` on that
// table.  Without `single` the table quantile is checked in its place, a second pass
// over the same table.
inline void CheckTableRoundTrip(int n, const std::function<int(double *table, double *r)> &fill,
                                const std::function<int(double, int *)> &single,
                                const std::function<int(double, double *table, int *)> &multi,
                                int fill_rc = 0) {
  std::vector<double> t = Table(n);
  double r = 0;
  ASSERT_EQ(fill(t.data(), &r), fill_rc);
  const std::vector<double> copy = t;
  const std::function<int(double, int *)> on_table = [&](double q, int *x) {
    return multi(q, t.data(), x);
  };
  CheckDiscreteRoundTrip(copy, single ? single : on_table, on_table);
}

}  // namespace kxdist
