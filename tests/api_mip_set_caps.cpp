// MIP solves whose set members or semicontinuous columns have ranges reaching far, up
// to and past the big-M of the set reformulation: a point at that big-M is no optimum of
// the model, so the solve answers unbounded, or the better point beyond it, and leaves
// models whose optimum lies inside untouched; and a binary of such a big-M row slightly
// off 0 does not free its member.  Presolve on and off, both senses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

constexpr double kInf = 1e30;

struct CapCase {
  const char *name;
  std::vector<double> c, l, u;  // in the minimising form; the maximising form negates c
  std::vector<std::vector<double>> a;
  std::vector<double> b;
  std::string rowTypes;
  char setType;  // 0: no set, else its members are setMembers
  std::vector<int> setMembers;
  std::vector<int> scCols;
  std::vector<double> scLow;
  bool unbounded;
  double optimum;  // minimising form, when bounded
  int card = 0;    // the bound of a cardinality set (setType 4)
};

std::vector<CapCase> cap_cases() {
  return {
      // min -x0 - x1, x0 - x1 <= 1, SOS1 {x0, x1}: x1 alone grows without limit.
      {"sos1_ray", {-1, -1}, {0, 0}, {kInf, kInf}, {{1, -1}}, {1}, "L", 1, {0, 1}, {}, {}, true, 0},
      // The same over SOS2 {x0, x2, x1} with x2 <= 3: the neighbours x2, x1 carry the ray.
      {"sos2_ray",
       {-1, -1, -1},
       {0, 0, 0},
       {kInf, kInf, kInf},
       {{1, -1, 0}, {0, 0, 1}},
       {1, 3},
       "LL",
       2,
       {0, 2, 1},
       {},
       {},
       true,
       0},
      // A member of infinite lower bound: min x0 + x1, x0 - x1 <= 1, SOS1, x free: x0 alone
      // falls without limit.
      {"sos1_negative_ray", {1, 1}, {-kInf, -kInf}, {kInf, kInf}, {{1, -1}}, {1}, "L", 1, {0, 1}, {}, {}, true, 0},
      // Semicontinuous x0 in {0} or [2, inf), min -x0, x0 - x1 <= 1.
      {"sc_ray", {-1, 0}, {0, 0}, {kInf, kInf}, {{1, -1}}, {1}, "L", 0, {}, {0}, {2}, true, 0},
      // min -x0 - x1, x0 + x1 <= 3e8, SOS1: the optimum -3e8 lies past the big-M 1e8.
      {"sos1_past_bigm", {-1, -1}, {0, 0}, {kInf, kInf}, {{1, 1}}, {3e8}, "L", 1, {0, 1}, {}, {}, false, -3e8},
      // min -x0 - x1, x0 + x1 <= 5, SOS1: the optimum -5 lies inside.
      {"sos1_inside", {-1, -1}, {0, 0}, {kInf, kInf}, {{1, 1}}, {5}, "L", 1, {0, 1}, {}, {}, false, -5},
  };
}

Result solve_case(const CapCase &c, int sense, bool presolve, const std::string &types = "") {
  kxtest::DenseLp lp;
  lp.sense = sense;
  lp.c = c.c;
  if (sense == KX_MAX)
    for (double &v : lp.c) v = -v;
  lp.l = c.l;
  lp.u = c.u;
  lp.a = c.a;
  lp.b = c.b;
  lp.types = c.rowTypes;
  EnvModel em;
  Result bad;
  if (load_mip(em.model, lp, types.empty() ? std::string(c.c.size(), 'C') : types) != 0) return bad;
  if (c.setType) {
    const int beg[] = {0, static_cast<int>(c.setMembers.size())};
    const char type[] = {c.setType, 0};
    const int card[] = {c.card};
    if (KXloadSETSData(em.model, 1, type, c.setType == 4 ? card : nullptr, beg, c.setMembers.data()) != 0)
      return bad;
  }
  if (!c.scCols.empty()) {
    std::vector<double> up;
    for (int j : c.scCols) up.push_back(c.u[static_cast<size_t>(j)]);
    if (KXloadSemiContData(em.model, static_cast<int>(c.scCols.size()), c.scCols.data(), c.scLow.data(),
                           up.data()) != 0)
      return bad;
  }
  if (!presolve && KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0) != 0) return bad;
  return solve(em.model);
}

}  // namespace

TEST(ApiMipSetCaps, PointsAtTheBigMAreJudgedOnTheModelAsGiven) {
  for (const CapCase &c : cap_cases()) {
    for (int sense : {KX_MIN, KX_MAX}) {
      for (bool presolve : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + (sense == KX_MAX ? " max" : " min") +
                     (presolve ? " presolve" : " no presolve"));
        const Result r = solve_case(c, sense, presolve);
        ASSERT_EQ(r.rc, 0);
        if (c.unbounded) {
          EXPECT_EQ(r.status, KX_STATUS_UNBOUNDED);
          continue;
        }
        // Past the big-M the point found is feasible but its optimality is not proven.
        EXPECT_TRUE(r.status == KX_STATUS_OPTIMAL || r.status == KX_STATUS_FEASIBLE) << r.status;
        const double want = sense == KX_MAX ? -c.optimum : c.optimum;
        EXPECT_NEAR(r.obj, want, 1e-9 * std::fabs(want));
        if (std::fabs(c.optimum) < 1e8) {
          EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
        }
        ASSERT_EQ(r.x.size(), c.c.size());
        int nonzero = 0;
        for (int j : c.setMembers) nonzero += r.x[static_cast<size_t>(j)] != 0.0;
        EXPECT_LE(nonzero, 1);
      }
    }
  }
}

// min -3x0 + x1, x0 - x1 <= 0, x0 in [0, 1], x1 in [0, U], SOS1 {x0, x1}: x0 > 0 needs
// x1 > 0, so the optimum is 0; a binary of x1 at x1 / U (integral to the usual tolerance)
// gave -2 at (1, 1).  Semicontinuous x0 in {0} or [2, U], min x0 + 10x1, x0 + x1 >= 0.5:
// 2 at x0 = 2; the same binary gave 0.5 at x0 = 0.5.
TEST(ApiMipSetCaps, BinariesOfLargeBigMRowsDoNotFreeTheirMembers) {
  for (double up : {kInf, 1e8, 5e7, 1e7}) {
    for (bool presolve : {true, false}) {
      SCOPED_TRACE(std::to_string(up) + (presolve ? " presolve" : " no presolve"));
      const CapCase sos{"sos1", {-3, 1}, {0, 0}, {1, up}, {{1, -1}}, {0}, "L", 1, {0, 1}, {}, {}, false, 0};
      const Result r = solve_case(sos, KX_MIN, presolve);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, 0.0, 1e-9);
      ASSERT_EQ(r.x.size(), 2u);
      EXPECT_TRUE(std::fabs(r.x[0]) < 1e-9 || std::fabs(r.x[1]) < 1e-9) << r.x[0] << " " << r.x[1];
      const CapCase sc{"sc", {1, 10}, {0, 0}, {up, kInf}, {{1, 1}}, {0.5}, "G", 0, {}, {0}, {2}, false, 2};
      const Result q = solve_case(sc, KX_MIN, presolve);
      ASSERT_EQ(q.rc, 0);
      EXPECT_EQ(q.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(q.obj, 2.0, 1e-9);
      ASSERT_EQ(q.x.size(), 2u);
      EXPECT_NEAR(q.x[0], 2.0, 1e-9);
    }
  }
}

// min x0 (+ 0 x1), x0 >= 0.5, x0 semicontinuous in {0} or [1, U]: the optimum is 1 at
// x0 = 1 for every finite and infinite upper level U.  With U far above the big-M cap the
// binary of the row x0 - U b <= 0 sits at x0 / U, below every integrality tolerance, and
// the search took x0 = 0.5 for a point.  Also with x0 a semicontinuous integer column.
TEST(ApiMipSetCaps, FarUpperLevelsKeepSemicontinuousColumnsOffTheGap) {
  struct Far {
    double up;
    bool integer;
  };
  const Far cases[] = {{1e9, false}, {1e12, false}, {1e15, false}, {1e20, false},
                       {1e29, false}, {kInf, false}, {1e12, true},  {1e20, true}};
  for (const Far &f : cases) {
    for (bool presolve : {true, false}) {
      SCOPED_TRACE(std::to_string(f.up) + (f.integer ? " integer" : "") +
                   (presolve ? " presolve" : " no presolve"));
      const CapCase sc{"sc", {1, 0}, {0, 0}, {f.up, 1}, {{1, 0}}, {0.5}, "G", 0, {}, {0}, {1}, false, 1};
      const Result r = solve_case(sc, KX_MIN, presolve, f.integer ? "IC" : "CC");
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, 1.0, 1e-9);
      ASSERT_EQ(r.x.size(), 2u);
      EXPECT_NEAR(r.x[0], 1.0, 1e-9);
    }
  }
}

// Semicontinuous columns with an infinite upper level whose every point lies past the
// big-M of their rows: the search below that big-M finds nothing, which is no proof that
// the model has no point.  min x0, x0 >= 5e8 with x0 in {0} or [1, inf) has x0 = 5e8
// (also as a semi-integer); two such columns held equal with x0 + x1 >= 5e8 both need
// 2.5e8; beside a set the point keeps the set's condition.  Models that are infeasible
// at every size keep that verdict.
TEST(ApiMipSetCaps, NoPointBelowTheBigMIsNoProofOfInfeasibility) {
  struct Case {
    CapCase c;
    std::string types;
    int status;
    std::vector<double> x;  // the optimum, when there is one
  };
  const std::vector<Case> cases = {
      {{"sc_past_bigm", {1}, {0}, {kInf}, {{1}}, {5e8}, "G", 0, {}, {0}, {1}, false, 5e8},
       "C", KX_STATUS_OPTIMAL, {5e8}},
      {{"semi_integer_past_bigm", {1}, {0}, {kInf}, {{1}}, {5e8}, "G", 0, {}, {0}, {1}, false, 5e8},
       "I", KX_STATUS_OPTIMAL, {5e8}},
      {{"two_past_bigm", {1, 1}, {0, 0}, {kInf, kInf}, {{1, 1}, {1, -1}}, {5e8, 0}, "GE", 0, {}, {0, 1}, {1, 1},
        false, 5e8},
       "CC", KX_STATUS_OPTIMAL, {2.5e8, 2.5e8}},
      // Beside a set: min x0 - x1 - x2, x0 >= 5e8, x1 <= 3, x2 <= 4, SOS1 {x1, x2}.
      {{"sc_past_bigm_with_set", {1, -1, -1}, {0, 0, 0}, {kInf, kInf, kInf}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {5e8, 3, 4}, "GLL", 1, {1, 2}, {0}, {1}, false, 5e8 - 4},
       "CCC", KX_STATUS_OPTIMAL, {5e8, 0, 4}},
      // x0 in [0.25, 0.5] meets neither 0 nor [1, inf).
      {{"sc_infeasible", {1}, {0}, {kInf}, {{1}, {1}}, {0.5, 0.25}, "LG", 0, {}, {0}, {1}, false, 0},
       "C", KX_STATUS_INFEASIBLE, {}},
      {{"two_infeasible", {1, 1}, {0, 0}, {kInf, kInf}, {{1, 1}, {1, 1}}, {0.5, 0.25}, "LG", 0, {}, {0, 1}, {1, 1},
        false, 0},
       "CC", KX_STATUS_INFEASIBLE, {}},
  };
  for (const Case &k : cases) {
    for (int sense : {KX_MIN, KX_MAX}) {
      for (bool presolve : {true, false}) {
        SCOPED_TRACE(std::string(k.c.name) + (sense == KX_MAX ? " max" : " min") +
                     (presolve ? " presolve" : " no presolve"));
        const Result r = solve_case(k.c, sense, presolve, k.types);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.status, k.status);
        if (k.x.empty()) continue;
        const double want = sense == KX_MAX ? -k.c.optimum : k.c.optimum;
        EXPECT_NEAR(r.obj, want, 1e-9 * std::fabs(want));
        ASSERT_EQ(r.x.size(), k.x.size());
        for (size_t j = 0; j < k.x.size(); ++j) EXPECT_NEAR(r.x[j], k.x[j], 1e-9 * std::max(1.0, k.x[j])) << j;
      }
    }
  }
}

// Set members whose range reaches past the big-M of their rows: the search with every
// member below that big-M finds nothing, which is no proof that the model has no point.
// min x0 + x1, x0 + x1 >= 5e8, SOS1 {x0, x1} has 5e8 with one member there; members of
// an SOS2, of a cardinality set or of infinite lower bound likewise.  Models that are
// infeasible for every choice of nonzero members keep that verdict.
TEST(ApiMipSetCaps, NoPointWithMembersBelowTheBigMIsNoProofOfInfeasibility) {
  struct Case {
    CapCase c;
    int status;
    std::vector<double> x;  // the optimum when it is the only one
  };
  const std::vector<Case> cases = {
      {{"sos1_both_far", {1, 1}, {0, 0}, {kInf, kInf}, {{1, 1}}, {5e8}, "G", 1, {0, 1}, {}, {}, false, 5e8},
       KX_STATUS_OPTIMAL, {}},
      {{"sos1_cheaper_member", {2, 1}, {0, 0}, {kInf, kInf}, {{1, 1}}, {5e8}, "G", 1, {0, 1}, {}, {}, false, 5e8},
       KX_STATUS_OPTIMAL, {0, 5e8}},
      // x1 <= 10 stays below the big-M: x0 alone reaches past it.
      {{"sos1_one_far", {1, 1}, {0, 0}, {kInf, 10}, {{1, 1}}, {5e8}, "G", 1, {0, 1}, {}, {}, false, 5e8},
       KX_STATUS_OPTIMAL, {5e8, 0}},
      // min -2x0 - x1, x0 + x1 <= -5e8, both free: x1 = -5e8 alone.
      {{"sos1_negative_far", {-2, -1}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}}, {-5e8}, "L", 1, {0, 1}, {}, {},
        false, 5e8},
       KX_STATUS_OPTIMAL, {0, -5e8}},
      // min 3x0 + x1 + 2x2, x0 + x2 >= 5e8, x1 >= 1, SOS2 {x0, x1, x2}: the pair (x1, x2).
      {{"sos2_pair_far", {3, 1, 2}, {0, 0, 0}, {kInf, kInf, kInf}, {{1, 0, 1}, {0, 1, 0}}, {5e8, 1}, "GG", 2,
        {0, 1, 2}, {}, {}, false, 1e9 + 1},
       KX_STATUS_OPTIMAL, {0, 1, 5e8}},
      // min 2x0 + x1 + x2 + x3, x0 + x1 >= 5e8, x2 + x3 >= 2, at most two of the four
      // nonzero: x1 = 5e8 and one of x2, x3 at 2.
      {{"card2_far", {2, 1, 1, 1}, {0, 0, 0, 0}, {kInf, kInf, kInf, kInf}, {{1, 1, 0, 0}, {0, 0, 1, 1}}, {5e8, 2},
        "GG", 4, {0, 1, 2, 3}, {}, {}, false, 5e8 + 2, 2},
       KX_STATUS_OPTIMAL, {0, 5e8}},
      // The same with x2 >= 1 and x3 >= 1 as rows: three members nonzero, one too many.
      {{"card2_all_needed", {2, 1, 1, 1}, {0, 0, 0, 0}, {kInf, kInf, kInf, kInf},
        {{1, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}}, {5e8, 2, 1, 1}, "GGGG", 4, {0, 1, 2, 3}, {}, {},
        false, 0, 2},
       KX_STATUS_INFEASIBLE, {}},
      // x0 >= 1 and x1 >= 1 need both members nonzero.
      {{"sos1_both_needed", {1, 1}, {0, 0}, {kInf, kInf}, {{1, 1}, {1, 0}, {0, 1}}, {5e8, 1, 1}, "GGG", 1, {0, 1},
        {}, {}, false, 0},
       KX_STATUS_INFEASIBLE, {}},
      // x0 + x2 >= 5e8 with x1 >= 1 and x0, x2 >= 1: no neighbour pair holds all three.
      {{"sos2_all_needed", {1, 1, 1}, {0, 0, 0}, {kInf, kInf, kInf}, {{1, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {5e8, 1, 1, 1}, "GGGG", 2, {0, 1, 2}, {}, {}, false, 0},
       KX_STATUS_INFEASIBLE, {}},
      // x0 + x1 >= 5e8 and x0 + x1 <= 1 have no point with or without the set.
      {{"sos1_rows_infeasible", {1, 1}, {0, 0}, {kInf, kInf}, {{1, 1}, {1, 1}}, {5e8, 1}, "GL", 1, {0, 1}, {}, {},
        false, 0},
       KX_STATUS_INFEASIBLE, {}},
  };
  for (const Case &k : cases) {
    for (int sense : {KX_MIN, KX_MAX}) {
      for (bool presolve : {true, false}) {
        SCOPED_TRACE(std::string(k.c.name) + (sense == KX_MAX ? " max" : " min") +
                     (presolve ? " presolve" : " no presolve"));
        const Result r = solve_case(k.c, sense, presolve);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.status, k.status);
        if (k.status != KX_STATUS_OPTIMAL) continue;
        const double want = sense == KX_MAX ? -k.c.optimum : k.c.optimum;
        EXPECT_NEAR(r.obj, want, 1e-9 * std::fabs(want));
        ASSERT_EQ(r.x.size(), k.c.c.size());
        double lhs = 0.0;
        for (size_t j = 0; j < r.x.size(); ++j) lhs += k.c.a[0][j] * r.x[j];
        EXPECT_NEAR(lhs, k.c.b[0], 1e-9 * std::fabs(k.c.b[0]));
        for (size_t j = 0; j < k.x.size(); ++j)
          EXPECT_NEAR(r.x[j], k.x[j], 1e-9 * std::max(1.0, std::fabs(k.x[j]))) << j;
      }
    }
  }
}

// An optimum under the big-M is the model's only when no member past it does better.
// min 8x0 + 4x1, 3x0 + 2x1 >= 3e8, SOS1 {x0, x1}: under the big-M x0 = 1e8 gives 8e8,
// past it x1 = 1.5e8 alone gives 6e8; the same over a cardinality set of bound 1, over
// SOS2 {x0, x2, x1} (x0 and x1 no neighbours), with members of infinite lower bound
// (the rows and costs mirrored), and with x1 semicontinuous in {0} or [1.6e8, inf)
// beside x0 of its own range (6.4e8).  A point moved past the big-M from the optimum
// under it (min -x0 - x1/2, x0 + x1 <= 3e8: x0 = 3e8) is optimal once no member past the
// big-M does better.  Members past the big-M that cannot help
// (x1 costs 9), or can only take values that do not help (x1 = 2e8 z, z binary: 8e8),
// leave the optimum 8e8 optimal.
TEST(ApiMipSetCaps, OptimaUnderTheBigMAreCheckedAgainstMembersPastIt) {
  struct Case {
    CapCase c;
    std::vector<double> x;
    std::string types = "";
  };
  const std::vector<double> zero2{0, 0}, inf2{kInf, kInf}, free2{-kInf, -kInf};
  const std::vector<Case> cases = {
      {{"sos1", {8, 4}, zero2, inf2, {{3, 2}}, {3e8}, "G", 1, {0, 1}, {}, {}, false, 6e8}, {0, 1.5e8}},
      {{"card1", {8, 4}, zero2, inf2, {{3, 2}}, {3e8}, "G", 4, {0, 1}, {}, {}, false, 6e8, 1}, {0, 1.5e8}},
      {{"sos2", {8, 4, 1}, {0, 0, 0}, {kInf, kInf, kInf}, {{3, 2, 0}}, {3e8}, "G", 2, {0, 2, 1}, {}, {}, false,
        6e8},
       {0, 1.5e8, 0}},
      {{"sos1_negative", {-8, -4}, free2, inf2, {{3, 2}}, {-3e8}, "L", 1, {0, 1}, {}, {}, false, 6e8},
       {0, -1.5e8}},
      {{"sc_level_past_bigm", {8, 4}, zero2, inf2, {{3, 2}}, {3e8}, "G", 0, {}, {1}, {1.6e8}, false, 6.4e8},
       {0, 1.6e8}},
      {{"sos1_far_member_dearer", {8, 9}, zero2, inf2, {{3, 2}}, {3e8}, "G", 1, {0, 1}, {}, {}, false, 8e8},
       {1e8, 0}},
      {{"sos1_moved_past_bigm", {-1, -0.5}, zero2, inf2, {{1, 1}}, {3e8}, "L", 1, {0, 1}, {}, {}, false, -3e8},
       {3e8, 0}},
      {{"sos1_far_member_in_steps", {8, 4, 0}, {0, 0, 0}, {kInf, kInf, 1}, {{3, 2, 0}, {0, 1, -2e8}}, {3e8, 0},
        "GE", 1, {0, 1}, {}, {}, false, 8e8},
       {1e8, 0, 0},
       "CCB"},
  };
  for (const Case &k : cases) {
    for (int sense : {KX_MIN, KX_MAX}) {
      for (bool presolve : {true, false}) {
        SCOPED_TRACE(std::string(k.c.name) + (sense == KX_MAX ? " max" : " min") +
                     (presolve ? " presolve" : " no presolve"));
        const Result r = solve_case(k.c, sense, presolve, k.types);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
        const double want = sense == KX_MAX ? -k.c.optimum : k.c.optimum;
        EXPECT_NEAR(r.obj, want, 1e-9 * std::fabs(want));
        ASSERT_EQ(r.x.size(), k.x.size());
        for (size_t j = 0; j < k.x.size(); ++j)
          EXPECT_NEAR(r.x[j], k.x[j], 1e-9 * std::max(1.0, std::fabs(k.x[j]))) << j;
      }
    }
  }
}

// Many far members, few that can carry the rows: min 5x0 + 5x1 + 8x2 + 6x3 + x4 + 7x5,
// 2x0 + 5x4 + 2x5 >= 9e8, SOS1 {x3, x0, x5, x1, x4} and SOS1 {x0, x2, x3, x5, x1}, all
// columns in [0, inf).  No point lies under the big-M; ten members could pass it, but
// with x3, x1 or x2 the one nonzero member of its set nothing meets the row, so the
// branches left are few enough to solve: 1.8e8 at x4 = 1.8e8 (once answered 12).
TEST(ApiMipSetCaps, BranchesPastTheBigMWithoutPointsAreLeftOut) {
  for (int sense : {KX_MIN, KX_MAX}) {
    for (bool presolve : {true, false}) {
      SCOPED_TRACE(std::string(sense == KX_MAX ? "max" : "min") + (presolve ? " presolve" : " no presolve"));
      kxtest::DenseLp lp;
      lp.sense = sense;
      lp.c = {5, 5, 8, 6, 1, 7};
      if (sense == KX_MAX)
        for (double &v : lp.c) v = -v;
      lp.l.assign(6, 0.0);
      lp.u.assign(6, kInf);
      lp.a = {{2, 0, 0, 0, 5, 2}};
      lp.b = {9e8};
      lp.types = "G";
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, "CCCCCC"), 0);
      const char types[] = {1, 1, 0};
      const int beg[] = {0, 5, 10}, members[] = {3, 0, 5, 1, 4, 0, 2, 3, 5, 1};
      ASSERT_EQ(KXloadSETSData(em.model, 2, types, nullptr, beg, members), 0);
      if (!presolve) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      }
      const Result r = solve(em.model);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, sense == KX_MAX ? -1.8e8 : 1.8e8, 1e-9 * 1.8e8);
      ASSERT_EQ(r.x.size(), 6u);
      EXPECT_NEAR(r.x[4], 1.8e8, 1e-9 * 1.8e8);
    }
  }
}
