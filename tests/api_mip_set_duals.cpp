// KXgetDualMIPsolution on models with sets and semicontinuous columns: the re-solve
// keeps the structure of the MIP solution (which set members are zero, the integer
// value of a semi-integer column), so its point is the MIP solution's and its duals
// are those of the LP with that structure fixed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

void expect_near(const std::vector<double> &a, const std::vector<double> &b, double tol, const char *what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], tol) << what << " " << k;
}

struct SetDualCase {
  const char *name;
  char setType;
  kxtest::DenseLp lp;
  double optimum;
  std::vector<double> point;
  double rowDual;  // magnitude of the one row's dual
};

kxtest::DenseLp one_row(std::vector<double> c, std::vector<double> row, double rhs, std::vector<double> l,
                        std::vector<double> u) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = std::move(c);
  lp.a = {std::move(row)};
  lp.b = {rhs};
  lp.types = "L";
  lp.l = std::move(l);
  lp.u = std::move(u);
  return lp;
}

// The first member may be negative, and the LP would like it to be: left free below 0
// where the MIP solution has it at 0, it would make a second member nonzero.
std::vector<SetDualCase> cases() {
  return {
      // SOS1 {a, b}, max b - a, a + b <= 3, a in [-2, 2], b in [0, 4]: a nonzero gives
      // 2, b nonzero 3 at (0, 3), where the row prices b at 1.  With a free below 0 the
      // re-solve would give (-2, 4) and a slack row.
      {"sos1", 1, one_row({-1, 1}, {1, 1}, 3, {-2, 0}, {2, 4}), 3.0, {0, 3}, 1.0},
      // SOS2 {a, b, c}, max -a + b + 2c, b + c <= 3, a in [-2, 2], b, c in [0, 4]: the
      // pair (a, b) gives 5, the pair (b, c) 6 at (0, 0, 3), the row pricing c at 2.
      // With a free below 0 the re-solve would give (-2, 0, 3), a and c nonzero.
      {"sos2", 2, one_row({-1, 1, 2}, {0, 1, 1}, 3, {-2, 0, 0}, {2, 4, 4}), 6.0, {0, 0, 3}, 2.0},
  };
}

}  // namespace

TEST(ApiMipSetDuals, ZeroMembersThatMayBeNegativeStayZero) {
  for (const SetDualCase &c : cases()) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    const int n = c.lp.cols();
    ASSERT_EQ(load_mip(em.model, c.lp, std::string(static_cast<size_t>(n), 'C')), 0);
    std::vector<int> members(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) members[static_cast<size_t>(j)] = j;
    const int beg[] = {0, n};
    const char type[] = {c.setType, 0};
    ASSERT_EQ(KXloadSETSData(em.model, 1, type, nullptr, beg, members.data()), 0);
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    ASSERT_NEAR(r.obj, c.optimum, 1e-9);
    expect_near(r.x, c.point, 1e-9, "MIP solution");
    const ModelData before = data_of(em.model);
    std::vector<double> primal(static_cast<size_t>(n), -7), dual(1, -7);
    ASSERT_EQ(KXgetDualMIPsolution(em.model, primal.data(), dual.data(), nullptr, nullptr, nullptr), 0);
    expect_near(primal, c.point, 1e-9, "re-solved point");
    EXPECT_NEAR(std::fabs(dual[0]), c.rowDual, 1e-9);
    expect_same(before, data_of(em.model), "after KXgetDualMIPsolution");
  }
}

// max x + 2s, x + s <= 3.5, x in [0, 10], s integer and 0 or in [2, 3]: optimum 6.5 at
// (0.5, 3).  Fixed at s = 3, the re-solve keeps x = 0.5 with the row pricing x at 1.
TEST(ApiMipSetDuals, SemiIntegerColumnIsFixedAtItsValue) {
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, one_row({1, 2}, {1, 1}, 3.5, {0, 0}, {10, 3}), "CI"), 0);
  const int sc = 1;
  const double scLow = 2, scUp = 3;
  ASSERT_EQ(KXloadSemiContData(em.model, 1, &sc, &scLow, &scUp), 0);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
  ASSERT_NEAR(r.obj, 6.5, 1e-9);
  expect_near(r.x, {0.5, 3}, 1e-9, "MIP solution");
  const ModelData before = data_of(em.model);
  std::vector<double> primal(2, -7), dual(1, -7);
  ASSERT_EQ(KXgetDualMIPsolution(em.model, primal.data(), dual.data(), nullptr, nullptr, nullptr), 0);
  expect_near(primal, {0.5, 3}, 1e-9, "re-solved point");
  EXPECT_NEAR(std::fabs(dual[0]), 1.0, 1e-9);
  expect_same(before, data_of(em.model), "after KXgetDualMIPsolution");
  // The column keeps its semicontinuous domain: a new solve finds the same optimum.
  const Result again = solve(em.model);
  ASSERT_EQ(again.rc, 0);
  EXPECT_NEAR(again.obj, 6.5, 1e-9);
}

namespace {

struct ScMemberCase {
  const char *name;
  char setType;
  double scUpper;  // upper level of the semicontinuous member (level 0)
  kxtest::DenseLp lp;
  double optimum;
  std::vector<double> point;
};

// Set {a, s}, s semicontinuous of level 0 (a plain [0, u] column whose bounds only the
// semicontinuous edits move).  The fixing of the zero member s must hold it at 0 as
// it holds any other member.
std::vector<ScMemberCase> sc_member_cases() {
  return {
      // SOS1, max 2a + s, a + s <= 3, a in [0, 2], s in [0, 4]: a alone gives 4 at
      // (2, 0), s alone 3.  With s left free the re-solve gives (2, 1), 5, both nonzero.
      {"sos1 bounded", 1, 4.0, one_row({2, 1}, {1, 1}, 3, {0, 0}, {2, 4}), 4.0, {2, 0}},
      // Cardinality 1, max 2a + s, -s <= 2, a in [1, 2], s in [0, inf): a is never 0,
      // so s is, optimum 4 at (2, 0).  With s left free the re-solve is unbounded.
      {"cardinality unbounded", 4, 1e30, one_row({2, 1}, {0, -1}, 2, {1, 0}, {2, 1e30}), 4.0, {2, 0}},
  };
}

}  // namespace

TEST(ApiMipSetDuals, SemicontinuousMembersAtZeroStayZero) {
  for (const ScMemberCase &c : sc_member_cases()) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, c.lp, "CC"), 0);
    const int members[] = {0, 1}, beg[] = {0, 2}, card[] = {1};
    const char type[] = {c.setType, 0};
    ASSERT_EQ(KXloadSETSData(em.model, 1, type, c.setType == 4 ? card : nullptr, beg, members), 0);
    const int sc = 1;
    const double scLow = 0, scUp = c.scUpper;
    ASSERT_EQ(KXloadSemiContData(em.model, 1, &sc, &scLow, &scUp), 0);
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    ASSERT_NEAR(r.obj, c.optimum, 1e-9);
    expect_near(r.x, c.point, 1e-9, "MIP solution");
    const ModelData before = data_of(em.model);
    std::vector<double> primal(2, -7), dual(1, -7);
    ASSERT_EQ(KXgetDualMIPsolution(em.model, primal.data(), dual.data(), nullptr, nullptr, nullptr), 0);
    expect_near(primal, c.point, 1e-9, "re-solved point");
    // The row is slack at the point: its dual is 0.
    EXPECT_NEAR(dual[0], 0.0, 1e-9);
    expect_same(before, data_of(em.model), "after KXgetDualMIPsolution");
  }
}
