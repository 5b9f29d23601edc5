// MIP solves over sets whose members have an infinite bound, so that their big-M rows
// carry coefficients of 1e8: an integer member is not freed by a binary slightly off 0,
// and the tableau cuts derived from those rows keep the optimum.  Checked against
// optima found by hand on the model as given; presolve on and off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

constexpr double kInf = 1e30;

int nonzero_members(const std::vector<double> &x, const std::vector<int> &members) {
  int count = 0;
  for (int j : members) count += std::fabs(x[static_cast<size_t>(j)]) > 1e-9;
  return count;
}

Result solve_with_set(const kxtest::DenseLp &lp, const std::string &types, const std::vector<int> &members,
                      bool presolve) {
  EnvModel em;
  Result bad;
  if (load_mip(em.model, lp, types) != 0) return bad;
  const int beg[] = {0, static_cast<int>(members.size())};
  const char type[] = {1, 0};
  if (KXloadSETSData(em.model, 1, type, nullptr, beg, members.data()) != 0) return bad;
  if (!presolve && KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0) != 0) return bad;
  return solve(em.model);
}

}  // namespace

// min e1 + e2, x1 + 2 x2 - e1 + e2 = -3, SOS1 {x0, x1, x2} of integers, x1 >= -2, x2
// free.  One member alone reaches -3 only as far as x1 = -2 or x2 = -1 or -2, each one
// short by 1: the optimum is 1.  The binaries of x1 and x2 at 1e-8 and 2e-8 (integral
// to the usual tolerance) let both members move and gave 0 at x1 = 1, x2 = -2.
TEST(ApiMipSetFreeMembers, IntegerMembersOfInfiniteRangeMeetTheSet) {
  struct Bounds {
    const char *name;
    double l0, u0, l2;
  };
  const Bounds cases[] = {{"x0 free", -kInf, kInf, -kInf},
                          {"x0 in [-1, 0]", -1, 0, -kInf},
                          {"x2 >= -10", -kInf, kInf, -10},
                          {"x0 in [-1, 0], x2 >= -10", -1, 0, -10}};
  for (const Bounds &b : cases) {
    for (bool presolve : {true, false}) {
      SCOPED_TRACE(std::string(b.name) + (presolve ? " presolve" : " no presolve"));
      kxtest::DenseLp lp;
      lp.c = {0, 0, 0, 1, 1};
      lp.l = {b.l0, -2, b.l2, 0, 0};
      lp.u = {b.u0, kInf, kInf, kInf, kInf};
      lp.a = {{0, 1, 2, -1, 1}};
      lp.b = {-3};
      lp.types = "E";
      const Result r = solve_with_set(lp, "IIICC", {0, 1, 2}, presolve);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, 1.0, 1e-9);
      ASSERT_EQ(r.x.size(), 5u);
      EXPECT_LE(nonzero_members(r.x, {0, 1, 2}), 1) << r.x[0] << " " << r.x[1] << " " << r.x[2];
      expect_rows_met(lp, r.x, "rows");
    }
  }
}

// Four rows over x0 >= 0 and x1 free (integers), x2 <= 2, x3 >= -1, with elastic columns
// on every row (a second one on the equalities); only the two of row 1 cost.  SOS1
// {x0, x1}.  x0 = 0, x1 = -3 meets row 1 exactly, and rows 0, 2, 3, 4 then hold with
// x2 = -8/3, x3 = -1 and free elastic columns: the optimum is 0.  A mixed-integer cut
// from the tableau of the big-M rows of x1 had coefficients of 1e-8 on the free x1, at
// the size of the rounding error of those rows, and cut that point off: 1 was reported
// with presolve off.  The same as a plain MIP (the set's rows written out) is solved too.
TEST(ApiMipSetFreeMembers, TableauCutsOfBigMRowsKeepTheOptimum) {
  const std::vector<std::vector<double>> a0 = {
      {0, 3, 3, -2}, {-3, -1, 0, 0}, {0, 0, -3, 3}, {0, -3, 0, -2}, {2, 3, 3, 2}};
  const std::string rowTypes = "GEGEL";
  kxtest::DenseLp lp;
  lp.b = {0, 3, 5, -3, 1};
  lp.types = rowTypes;
  lp.c = {0, 0, 0, 0};
  lp.l = {0, -kInf, -kInf, -1};
  lp.u = {kInf, kInf, 2, kInf};
  lp.a = a0;
  auto add_column = [&](int row, double v, double cost) {
    for (size_t i = 0; i < lp.a.size(); ++i) lp.a[i].push_back(static_cast<int>(i) == row ? v : 0.0);
    lp.c.push_back(cost);
    lp.l.push_back(0);
    lp.u.push_back(kInf);
  };
  for (int k = 0; k < 5; ++k) add_column(k, rowTypes[static_cast<size_t>(k)] == 'G' ? 1 : -1, k == 1 ? 1 : 0);
  for (int k : {1, 3}) add_column(k, 1, k == 1 ? 1 : 0);
  const std::string types = "IICC" + std::string(7, 'C');
  for (bool presolve : {true, false}) {
    SCOPED_TRACE(presolve ? "presolve" : "no presolve");
    const Result r = solve_with_set(lp, types, {0, 1}, presolve);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 0.0, 1e-9);
    ASSERT_EQ(r.x.size(), lp.c.size());
    EXPECT_LE(nonzero_members(r.x, {0, 1}), 1);
    expect_rows_met(lp, r.x, "rows");
  }
  // The reformulated model as a plain MIP: binaries b0, b1 with x0 <= 1e8 b0,
  // x1 <= 1e8 b1, x1 >= -1e8 b1, b0 + b1 <= 1.
  kxtest::DenseLp plain = lp;
  for (auto &row : plain.a) row.insert(row.end(), {0.0, 0.0});
  plain.c.insert(plain.c.end(), {0, 0});
  plain.l.insert(plain.l.end(), {0, 0});
  plain.u.insert(plain.u.end(), {1, 1});
  const size_t n = plain.c.size();
  auto add_row = [&](std::vector<std::pair<size_t, double>> terms, char type, double rhs) {
    std::vector<double> row(n, 0.0);
    for (auto &t : terms) row[t.first] = t.second;
    plain.a.push_back(row);
    plain.types.push_back(type);
    plain.b.push_back(rhs);
  };
  add_row({{0, 1}, {n - 2, -1e8}}, 'L', 0);
  add_row({{1, 1}, {n - 1, -1e8}}, 'L', 0);
  add_row({{n - 2, 1}, {n - 1, 1}}, 'L', 1);
  add_row({{1, 1}, {n - 1, 1e8}}, 'G', 0);
  EnvModel em;
  ASSERT_EQ(load_mip(em.model, plain, types + "BB"), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, 0.0, 1e-9);
}

// An integer member at the big-M 1e8 of its set row, with its own range going on: the
// solve fixed it there to judge the point and reported that cap as the optimum.  max x0
// + x1, x1 <= 5, SOS1 {x0, x1}, x0 integer >= -1 without upper bound: unbounded.  min
// -x0 - x1, x0 + x1 <= R: the optimum -R lies past the cap (for R = 3e8 + 0.5 with the
// continuous x1), and is proven once no member past the cap can do better.
TEST(ApiMipSetFreeMembers, IntegerMemberAtTheBigMIsNotTakenAsOptimal) {
  for (bool presolve : {true, false}) {
    SCOPED_TRACE(presolve ? "presolve" : "no presolve");
    kxtest::DenseLp ray;
    ray.sense = KX_MAX;
    ray.c = {1, 1};
    ray.l = {-1, 0};
    ray.u = {kInf, kInf};
    ray.a = {{0, 1}};
    ray.b = {5};
    ray.types = "L";
    const Result r = solve_with_set(ray, "IC", {0, 1}, presolve);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_UNBOUNDED);
    for (double rhs : {3e8, 3e8 + 0.5}) {
      SCOPED_TRACE(rhs);
      kxtest::DenseLp past;
      past.c = {-1, -1};
      past.l = {0, 0};
      past.u = {kInf, kInf};
      past.a = {{1, 1}};
      past.b = {rhs};
      past.types = "L";
      const Result q = solve_with_set(past, "IC", {0, 1}, presolve);
      ASSERT_EQ(q.rc, 0);
      EXPECT_EQ(q.status, KX_STATUS_OPTIMAL);
      ASSERT_EQ(q.x.size(), 2u);
      EXPECT_LE(nonzero_members(q.x, {0, 1}), 1);
      expect_rows_met(past, q.x, "rows");
      EXPECT_NEAR(q.obj, -rhs, 1e-6);
    }
  }
}

namespace {

struct SetCase {
  kxtest::DenseLp lp;
  std::string types;
  std::vector<std::vector<int>> sos1;
  std::vector<int> scCols;
  std::vector<double> scLow, scUp;
};

Result solve_set_case(const SetCase &c, bool presolve) {
  EnvModel em;
  Result bad;
  if (load_mip(em.model, c.lp, c.types) != 0) return bad;
  std::vector<int> beg{0}, members;
  std::string kinds;
  for (const auto &s : c.sos1) {
    members.insert(members.end(), s.begin(), s.end());
    beg.push_back(static_cast<int>(members.size()));
    kinds.push_back(1);
  }
  if (KXloadSETSData(em.model, static_cast<int>(c.sos1.size()), kinds.c_str(), nullptr, beg.data(), members.data()) !=
      0)
    return bad;
  if (KXloadSemiContData(em.model, static_cast<int>(c.scCols.size()), c.scCols.data(), c.scLow.data(),
                         c.scUp.data()) != 0)
    return bad;
  if (!presolve && KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0) != 0) return bad;
  return solve(em.model);
}

}  // namespace

// SOS1 {x0, x3}, x0 free, x3 <= 1, semicontinuous x1 in {0} or [2.5, 3], x2 in {0, 2}.
// The rows pin x0 at 1.7341699803938637, so x3 = 0 and the optimum is 5 x0 - 9 =
// -0.32915009803068 (x1 = 3), found by enumerating the set and semicontinuous structures
// with an LP solver.  With x0 fixed, its row x0 - 1e8 b0 <= 0 asks only b0 >= 1.7e-8,
// which the plain tolerance takes for 0: x3 = 1 came back, -2.329 with presolve off.
TEST(ApiMipSetFreeMembers, MemberPinnedByItsBoundsKeepsItsBinaryOn) {
  SetCase c;
  c.lp.c = {5, -3, 2, -2};
  c.lp.l = {-kInf, 0, 0, -kInf};
  c.lp.u = {kInf, 3, 2, 1};
  c.lp.a = {{-2, 0, 3, 1}, {2, -1, 0, 0}, {-1, 0, 0, 0}, {0, 0, -1, 0},
            {1, -3, -1, 2}, {0, -2, 0, -1}, {0, -1, -2, -2}};
  c.lp.b = {4.531660039212273, -0.3109333027770238, -1.7341699803938637, -4,
            -9.6036498103003911, -5.5585465271295025, -8.7792732635647504};
  c.lp.types = "LGLGGLG";
  c.types = "CCCC";
  c.sos1 = {{0, 3}};
  c.scCols = {2, 1};
  c.scLow = {2, 2.5};
  c.scUp = {2, 3};
  for (bool presolve : {true, false}) {
    SCOPED_TRACE(presolve ? "presolve" : "no presolve");
    const Result r = solve_set_case(c, presolve);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 5 * 1.7341699803938637 - 9, 1e-7);
    ASSERT_EQ(r.x.size(), 4u);
    EXPECT_LE(nonzero_members(r.x, {0, 3}), 1) << r.x[0] << " " << r.x[3];
    expect_rows_met(c.lp, r.x, "rows");
  }
}

// SOS1 {x6, x5} and {x8, x2}, x8 free with cost 2 and only a -2 x8 in a '>=' row: x8 falls
// without limit once x2 = 0, from the point the search finds, so the model is unbounded.
// That point had x8 at the cap -1e8 and x5 = 1e-7 beside x6 = 1.25 (x5 held at 0 by its
// binary to the feasibility tolerance only); judged as two nonzero members, the point was
// left unjudged and reported optimal at -2e8.
TEST(ApiMipSetFreeMembers, MemberAtTheToleranceDoesNotHideTheRay) {
  SetCase c;
  c.lp.c = {2, 3, -5, 5, -3, -5, 3, 0, 2};
  c.lp.l = {0, 0, -kInf, 0, 0, -kInf, -kInf, 0, -kInf};
  c.lp.u = {2, 4, 3, 2, 4, 1, 5, 2, 2};
  c.lp.a = {{2, 0, 0, -2, 2, 0, -1, 0, 0},
            {1, -3, 0, 3, 2, 3, -2, 0, 0},
            {0, 0, 0, 0, -3, 3, -2, 0, 0},
            {0, 0, -3, 0, -1, 0, 0, 0, -2},
            {0, 0, 1, 1, 0, -2, 0, -1, 0}};
  c.lp.b = {7.6012938904892202, 5.1259997354885023, -1.2568287508010818, -1.1817905780614799,
            -4.7840718554729538};
  c.lp.types = "LLLGG";
  c.types = "CCCIICCCC";
  c.sos1 = {{6, 5}, {8, 2}};
  c.scCols = {3, 4};
  c.scLow = {0.5, 2};
  c.scUp = {2, 4};
  for (bool presolve : {true, false}) {
    SCOPED_TRACE(presolve ? "presolve" : "no presolve");
    const Result r = solve_set_case(c, presolve);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_UNBOUNDED);
  }
}

// max 5x0 - 2x1 - 5x2 - 5x3 + x4 - 3x5, SOS1 {x0, x4, x2}, x4 <= 3 without lower bound,
// x2 >= -3, semicontinuous x5 in {0} or [0.5, 2.5] and integer x3 in {0} or [1, 2].  x2 =
// -3 carries the optimum; x4 = 0 then leaves -3x5 <= -1.91178342002463: 15 -
// 1.9117834200246282.  The pump's re-solve of its point offered x4 = -0.137 with the
// binary of x4 at 1.4e-9 (x4 + 1e8 b >= 0), integral only to the plain tolerance:
// 13.3627 was reported with presolve off.
TEST(ApiMipSetFreeMembers, HeuristicPointsKeepBigMSwitchesIntegral) {
  SetCase c;
  c.lp.sense = KX_MAX;
  c.lp.c = {5, -2, -5, -5, 1, -3};
  c.lp.l = {-2, 0, -3, 0, -kInf, 0};
  c.lp.u = {2, 1, kInf, 2, 3, 2.5};
  c.lp.a = {{0, 0, 3, -1, 0, -1}, {0, -1, 0, 0, 3, -3}, {0, 0, 0, 0, 0, 0}};
  c.lp.b = {-2.3039278066748761, -1.9117834200246282, 2};
  c.lp.types = "LLL";
  c.types = "CBCICC";
  c.sos1 = {{0, 4, 2}};
  c.scCols = {5, 3};
  c.scLow = {0.5, 1};
  c.scUp = {2.5, 2};
  for (bool presolve : {true, false}) {
    SCOPED_TRACE(presolve ? "presolve" : "no presolve");
    const Result r = solve_set_case(c, presolve);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 15 - 1.9117834200246282, 1e-7);
    ASSERT_EQ(r.x.size(), 6u);
    EXPECT_LE(nonzero_members(r.x, {0, 4, 2}), 1) << r.x[0] << " " << r.x[4] << " " << r.x[2];
    expect_rows_met(c.lp, r.x, "rows");
  }
}

// max -x0 + x1 + x2 - 4x3 - 4x4 + 3x5 - x6 - 5x7 - 5x8 + x9 over three rows that split
// into independent parts, SOS1 {x0, x7} with x0 integer in [-3, 1] and x7 free,
// semicontinuous x4 in {0} or [1, 3]: the optimum 16.120416 (x0 = 1, x7 = 0, x5 =
// 3.3735) comes from enumerating both members with an LP solver.  The part with the set
// went to a MIP of its own without the big-M bound for the tight tolerance, which let
// the binary of x7 sit at 2e-9 beside x7 = 0.21: 16.9558 with presolve on.
TEST(ApiMipSetFreeMembers, ComponentSolvesKeepBigMSwitchesIntegral) {
  SetCase c;
  c.lp.sense = KX_MAX;
  c.lp.c = {-1, 1, 1, -4, -4, 3, -1, -5, -5, 1};
  c.lp.l = {-3, 0, 0, 0, 0, 0, 0, -kInf, 0, -3};
  c.lp.u = {1, 1, 3, 5, 3, 4, 1, kInf, 3, 3};
  c.lp.a = {{0, 1, 3, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, -2, 0, 0, 0}, {-2, 0, -2, -1, 0, 1, 0, -3, 3, -1}};
  c.lp.b = {2.6031497725239126, -2, -7.6265278364794442};
  c.lp.types = "GGL";
  c.types = "IICCCCBCCC";
  c.sos1 = {{0, 7}};
  c.scCols = {4};
  c.scLow = {1};
  c.scUp = {3};
  // x0 = 1, x1 = 1, x2 = 3, x9 = 3, and the last row at equality: x5 = 11 - 7.62652783...
  const double optimum = -1 + 1 + 3 + 3 * (11 - 7.6265278364794442) + 3;
  for (bool presolve : {true, false}) {
    SCOPED_TRACE(presolve ? "presolve" : "no presolve");
    const Result r = solve_set_case(c, presolve);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, optimum, 1e-7);
    ASSERT_EQ(r.x.size(), 10u);
    EXPECT_LE(nonzero_members(r.x, {0, 7}), 1) << r.x[0] << " " << r.x[7];
    expect_rows_met(c.lp, r.x, "rows");
  }
}
