// Column locks and tight rows: lock counts of fixed, equality-bound and one-sided
// columns, and the set, binary and mixed rows that some optimal solution meets with
// equality.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit_mip_support.h"
#include "unit_root_support.h"

using miptest::rows;
using roottest::Records;

namespace {

struct Locks {
  std::vector<int> locks;
  int marked = -1;
};

Locks run_locks(Records &r, const std::vector<int> &cand = {}) {
  EXPECT_EQ(r.classify(), 0);
  Locks L;
  L.locks.assign(r.d.nCols, 99);
  std::vector<double> cost(r.d.nCols);
  EXPECT_EQ(KXgetLPData(r.m, nullptr, nullptr, cost.data(), nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr),
            0);
  std::vector<int> cc = cand;
  EXPECT_EQ(prop_column_locks(&r.d, r.d.rowClass.data(), r.d.colClass.data(), &r.ip, 1e-9,
                              static_cast<int>(cc.size()), 0, 0, r.ip.colToInt, cc.data(),
                              &L.marked, nullptr, cost.data(), r.d.lower.data(), r.d.upper.data(),
                              r.d.rhs.data(), L.locks.data()),
            0);
  return L;
}

}  // namespace

TEST(ColumnLocks, SetPackingRowIsTightOnlyForFreeZeroCostColumns) {
  struct Case {
    const char *name;
    double c1;
    bool second;  // x1 also in a second <= row
    bool tight;
  };
  const Case cases[] = {{"zero costs", 0, false, true},
                        {"x1 prefers 0", 1, false, false},
                        {"x1 prefers 1 with no down-lock", -1, false, false},
                        {"x1 in a second row", 0, true, false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::vector<double>> a = {{1, 1, 0}};
    std::vector<double> b = {1};
    std::string t = "L";
    if (k.second) {
      a.push_back({1, 0, 1});
      b.push_back(1);
      t += "L";
    }
    Records r(rows(a, t, b, {k.c1, 0, 0}, {0, 0, 0}, {1, 1, 1}), "BBB");
    const Locks L = run_locks(r);
    EXPECT_EQ(L.locks[0], 0);
    EXPECT_EQ(L.locks[1], 0);
    EXPECT_EQ((r.d.rowFlags[0] & ROWF_TIGHT) != 0, k.tight);
    EXPECT_EQ(L.marked, k.tight ? 1 : 0);
    // A second call clears the marks first and finds the same.
    const Locks again = run_locks(r);
    EXPECT_EQ(again.marked, L.marked);
    EXPECT_EQ((r.d.rowFlags[0] & ROWF_TIGHT) != 0, k.tight);
  }
}

TEST(ColumnLocks, FixedAndEqualityColumns) {
  // Row 0: x0 + x1 + x2 <= 1 (set packing); row 1: x1 + x3 = 1; x2 fixed at 0.
  Records r(rows({{1, 1, 1, 0}, {0, 1, 0, 1}}, "LE", {1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0},
                 {1, 1, 0, 1}),
            "BBBB");
  const Locks L = run_locks(r);
  EXPECT_EQ(L.locks[2], -1);
  EXPECT_EQ(L.locks[1], -2);
  EXPECT_EQ(L.locks[3], -2);
  EXPECT_EQ(L.locks[0], 0);
  EXPECT_FALSE(r.d.rowFlags[0] & ROWF_TIGHT) << "x1 is locked both ways";
  // Down-locks count the rows whose sense and coefficient stop a decrease.
  Records g(rows({{1, 2}, {-1, 1}}, "GL", {1, 3}, {0, 0}, {0, 0}, {5, 5}), "CC");
  const Locks G = run_locks(g);
  EXPECT_EQ(G.locks[0], 2) << "x0: 'G' with +1 and 'L' with -1";
  EXPECT_EQ(G.locks[1], 1);
}

TEST(ColumnLocks, MixedRowWithContinuousSingleton) {
  // x0 + x1 + y <= 3 over zero-cost binaries and a continuous singleton y in [0, 10]:
  // tight when y gains by rising (cost -1), not when it gains by falling (cost 1).
  for (double cy : {-1.0, 1.0}) {
    SCOPED_TRACE(cy);
    Records r(rows({{1, 1, 1}}, "L", {3}, {0, 0, cy}, {0, 0, 0}, {1, 1, 10}), "BBC");
    run_locks(r);
    ASSERT_EQ(r.d.rowClass[0], ROWCLASS_MIXED);
    EXPECT_EQ((r.d.rowFlags[0] & ROWF_TIGHT) != 0, cy < 0.0);
  }
}

TEST(ColumnLocks, CandidateHeldDownByOneSetRow) {
  // Row 0: x0 - x1 <= 0, row 1: x1 + x2 <= 1; x0 has cost -1, x1 cost 1.  Neither row
  // passes the row tests; x1 as candidate has its only down-lock in row 0 and a
  // positive cost, which marks row 0.
  Records r(rows({{1, -1, 0}, {0, 1, 1}}, "LL", {0, 1}, {-1, 1, 0}, {0, 0, 0}, {1, 1, 1}), "BBB");
  Locks L = run_locks(r);
  EXPECT_EQ(L.marked, 0);
  L = run_locks(r, {1});
  EXPECT_EQ(L.marked, 1);
  EXPECT_TRUE(r.d.rowFlags[0] & ROWF_TIGHT);
  EXPECT_FALSE(r.d.rowFlags[1] & ROWF_TIGHT);
}

TEST(ColumnLocks, MixedRowIsTightOnlyWhenTheSingletonCannotStopAtItsBound) {
  // Two binaries of zero cost that only this row locks and a continuous singleton y
  // whose cost moves it towards the row's bound.  The row is tight at every optimum
  // only when y's tight value lies inside its bounds whatever the binaries take.
  struct Case {
    const char *name;
    std::vector<double> a;  // coefficients of x1, x2 and y
    double cy, ly, uy;
    bool tight;
  };
  const Case cases[] = {
      // y rises to (x1 + x2) / 2: x1 = x2 = 1 needs y = 1, so y stops at 0.75.
      {"4y - 2x1 - 2x2 <= 0, y up to 0.75", {-2, -2, 4}, -1, 0, 0.75, false},
      {"4y - 2x1 - 2x2 <= 0, y up to 1", {-2, -2, 4}, -1, 0, 1, true},
      // y falls to x1 + x2, which lies in [0, 2]: a lower bound above 0 can stop it.
      {"x1 + x2 - y <= 0, y down to 0", {1, 1, -1}, 1, 0, 10, true},
      {"x1 + x2 - y <= 0, y down to 0.5", {1, 1, -1}, 1, 0.5, 10, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Records r(rows({k.a}, "L", {0}, {0, 0, k.cy}, {0, 0, k.ly}, {1, 1, k.uy}), "BBC");
    run_locks(r);
    ASSERT_EQ(r.d.rowClass[0], ROWCLASS_MIXED);
    EXPECT_EQ((r.d.rowFlags[0] & ROWF_TIGHT) != 0, k.tight);
  }
}
