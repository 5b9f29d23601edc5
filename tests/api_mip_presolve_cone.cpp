// Mixed-integer second-order cone models through KXsolveMIP: the cone is kept (or
// checked and dropped) by presolve, and the default presolve level and level 0 give
// the optimum of the model as loaded, at a point that meets its rows and its cone.
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

using namespace mipapi;
using namespace mipfam;

namespace {

struct Cone {
  char type;
  std::vector<int> members;
};

Result solve_cones(const kxtest::DenseLp &lp, const std::string &types, const std::vector<Cone> &cones, int level,
                   bool log = false, int heuLevel = -1) {
  ::EnvModel em;
  Result r;
  if (load_mip(em.model, lp, types) != 0) return r;
  std::string ctypes;
  std::vector<int> starts{0}, members;
  for (const Cone &c : cones) {
    ctypes += c.type;
    members.insert(members.end(), c.members.begin(), c.members.end());
    starts.push_back(static_cast<int>(members.size()));
  }
  if (KXloadConeData(em.model, static_cast<int>(cones.size()), ctypes.c_str(), starts.data(), members.data()) != 0)
    return r;
  if (level >= 0) KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level);
  if (heuLevel >= 0) KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, heuLevel);
  if (log) {
    log_text().clear();
    KXsetModelLogfunc(em.model, keep_log, nullptr);
    KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREPRINTLEVEL, 1);
  }
  return solve(em.model);
}

// The rows, bounds and integrality, and each cone within tol.
::testing::AssertionResult cone_feasible(const kxtest::DenseLp &lp, const std::string &types,
                                         const std::vector<Cone> &cones, const std::vector<double> &x, double tol) {
  if (auto f = feasible(lp, types, x, tol); !f) return f;
  for (const Cone &c : cones) {
    double rest = 0.0;
    const size_t first = c.type == 'Q' ? 1 : 2;
    for (size_t k = first; k < c.members.size(); ++k) rest += x[c.members[k]] * x[c.members[k]];
    const double head = c.type == 'Q' ? x[c.members[0]] : x[c.members[0]] * x[c.members[1]];
    const bool ok = c.type == 'Q' ? head >= -tol && head * head >= rest - tol : head >= -tol && 2 * head >= rest - tol;
    if (!ok) return ::testing::AssertionFailure() << "cone " << c.type << " violated";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// min t s.t. u - x = -1.5, v - y = -0.5, (t, u, v) in a 'Q' cone, x, y integer in
// [0, 3], u, v free: sqrt(0.5) at x = 1 or 2, y = 0 or 1.
TEST(ApiMipPresolveCone, IntegerShiftsOfASecondOrderCone) {
  const double inf = 1e30;
  // Columns t, u, v, x, y.
  const kxtest::DenseLp lp = make(KX_MIN, {1, 0, 0, 0, 0}, {{0, 1, 0, -1, 0}, {0, 0, 1, 0, -1}}, {-1.5, -0.5}, "EE",
                                  {0, -inf, -inf, 0, 0}, {inf, inf, inf, 3, 3});
  const std::vector<Cone> cones{{'Q', {0, 1, 2}}};
  for (int level : {-1, 0}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Result r = solve_cones(lp, "CCCII", cones, level);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, std::sqrt(0.5), 1e-6);
    EXPECT_TRUE(cone_feasible(lp, "CCCII", cones, r.x, 1e-6));
  }
}

// A family: min t + c.z s.t. u_k - x_k = -a_k (k = 0, 1), (t, u0, u1) in a 'Q' cone, a
// knapsack-like row over the integers x0, x1 and a binary z, x in small integer boxes:
// the enumerated optimum over the integer points at both levels.
TEST(ApiMipPresolveCone, ShiftedConeFamilyKeepsTheEnumeratedOptimum) {
  const uint64_t last = family_seeds(60);
  const double inf = 1e30;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Lcg g(seed * 7919 + 3);
    const double a0 = g.next(-4, 12) / 4.0, a1 = g.next(-4, 12) / 4.0, cz = g.next(-3, 3) / 2.0;
    const double w0 = g.next(1, 3), w1 = g.next(1, 3), wz = g.next(0, 3), cap = g.next(2, 6);
    const int u0 = g.next(1, 3), u1 = g.next(1, 3);
    // Columns t, u0, u1, x0, x1, z.
    const kxtest::DenseLp lp =
        make(KX_MIN, {1, 0, 0, 0, 0, cz}, {{0, 1, 0, -1, 0, 0}, {0, 0, 1, 0, -1, 0}, {0, 0, 0, w0, w1, wz}},
             {-a0, -a1, cap}, "EEL", {0, -inf, -inf, 0, 0, 0}, {inf, inf, inf, double(u0), double(u1), 1});
    double best = inf;
    for (int x0 = 0; x0 <= u0; ++x0)
      for (int x1 = 0; x1 <= u1; ++x1)
        for (int z = 0; z <= 1; ++z)
          if (w0 * x0 + w1 * x1 + wz * z <= cap)
            best = std::min(best, std::hypot(x0 - a0, x1 - a1) + cz * z);
    const std::vector<Cone> cones{{'Q', {0, 1, 2}}};
    for (int level : {-1, 0}) {
      SCOPED_TRACE("level " + std::to_string(level));
      const Result r = solve_cones(lp, "CCCIIB", cones, level);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, best, 1e-6);
      EXPECT_TRUE(cone_feasible(lp, "CCCIIB", cones, r.x, 1e-6));
    }
  }
}

// An integer member whose cost pushes it to one end of its box, and cone heads whose
// only other tie is the cone.  Any point that the presolve rounding heuristic builds
// sees the linear row alone, so each case checks that the optimum and a point within
// the cone come back at the default heuristic level.
TEST(ApiMipPresolveCone, RoundingPointsNeverLeaveTheCone) {
  const double inf = 1e30;
  struct Case {
    const char *name;
    char type;
    std::vector<double> c, l, u;
    double optimum;
  };
  // Columns: the heads (one for 'Q', two for 'R'), then the integer y in [-2, -1].
  // Q: min t - y, t >= |y|: 2 at y = -1.  R: min 2b - y, 2ab >= y^2, a <= 6: b = 1/12 at
  // y = -1, 7/6.
  const Case cases[] = {
      {"Q head bounded below", 'Q', {1, -1}, {0, -2}, {6, -1}, 2.0},
      {"Q head free below", 'Q', {1, -1}, {-inf, -2}, {6, -1}, 2.0},
      {"R heads bounded below", 'R', {0, 2, -1}, {0, 0, -2}, {6, 4, -1}, 7.0 / 6.0},
      {"R heads free below", 'R', {0, 2, -1}, {-inf, -inf, -2}, {6, 4, -1}, 7.0 / 6.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const int n = static_cast<int>(k.c.size());
    std::vector<double> row(static_cast<size_t>(n), 0.0);
    row[static_cast<size_t>(n - 1)] = 1.0;  // y <= 0, never binding
    const kxtest::DenseLp lp = make(KX_MIN, k.c, {row}, {0.0}, "L", k.l, k.u);
    const std::string types = std::string(static_cast<size_t>(n - 1), 'C') + "I";
    std::vector<int> members(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) members[static_cast<size_t>(j)] = j;
    const std::vector<Cone> cones{{k.type, members}};
    for (int level : {-1, 0}) {
      SCOPED_TRACE("level " + std::to_string(level));
      const Result r = solve_cones(lp, types, cones, level);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, k.optimum, 1e-6);
      EXPECT_NEAR(r.x[static_cast<size_t>(n - 1)], -1.0, 1e-6);
      EXPECT_TRUE(cone_feasible(lp, types, cones, r.x, 1e-6));
    }
  }
}

// Cones that integer heads squeeze onto their boundary: at the optimum, or in the
// relaxation of every node below a branching, the cone has no interior point, which
// interior-point relaxations reach only in the limit.  Each case gives its optimum, at a
// point within the cone, with status optimal at both levels.
TEST(ApiMipPresolveCone, ConesWithoutInteriorKeepTheOptimum) {
  struct Case {
    const char *name;
    int sense;
    std::vector<double> c, l, u;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    std::string types;
    Cone cone;
    double optimum;
  };
  const Case cases[] = {
      // h >= |y|, h binary, y in [1, 6]: only h = y = 1.
      {"Q binary head, min member", KX_MIN, {0, 1}, {0, 1}, {1, 6}, {{1, 1}}, {20}, "BC", {'Q', {0, 1}}, 1.0},
      {"Q binary head, max head + member", KX_MAX, {1, 1}, {0, 1}, {1, 6}, {{1, 1}}, {20}, "BC", {'Q', {0, 1}}, 2.0},
      // h >= |y|, h integer in [0, 3], y in [3, 8]: only h = y = 3.
      {"Q integer head", KX_MAX, {1, 1}, {0, 3}, {3, 8}, {{1, 1}}, {20}, "IC", {'Q', {0, 1}}, 6.0},
      // h >= |(y, z)|, max y + z: the root relaxation gives sqrt(2) at y = z = sqrt(1/2);
      // the branch y >= 1 leaves only h = y = 1, z = 0.
      {"Q member branched onto the boundary", KX_MAX, {0, 1, 1}, {0, 0, 0}, {1, 3, 3}, {{1, 1, 1}}, {20},
       "BIC", {'Q', {0, 1, 2}}, 1.0},
      // h >= |(y, z)| over binaries, rows 2h + w <= 3 (tight at the optimum) and
      // -y - 2w <= 4: h = w = 1, max w - y = 1.
      {"Q binaries, tight row", KX_MAX, {0, -1, 0, 1}, {0, 0, 0, 0}, {1, 1, 1, 1},
       {{2, 0, 0, 1}, {0, -1, 0, -2}}, {3, 4}, "BBBB", {'Q', {0, 1, 2, 3}}, 1.0},
      // 2 a b >= y^2, a integer in [0, 2], b binary, y in [2, 5]: only a = 2, b = 1, y = 2.
      {"R integer heads, max", KX_MAX, {1, 1, 1}, {0, 0, 2}, {2, 1, 5}, {{1, 1, 1}}, {20}, "IBC",
       {'R', {0, 1, 2}}, 5.0},
      {"R integer heads, min member", KX_MIN, {0, 0, 1}, {0, 0, 2}, {2, 1, 5}, {{1, 1, 1}}, {20}, "IBC",
       {'R', {0, 1, 2}}, 2.0},
      // 2 a b >= y^2 + z^2, a, b binary, y in [1, 3], z in [1, 3]: a = b = 1, y = z = 1.
      {"R binary heads, two members", KX_MIN, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 3, 3}, {{1, 1, 1, 1}}, {20},
       "BBCC", {'R', {0, 1, 2, 3}}, 2.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp =
        make(k.sense, k.c, k.a, k.b, std::string(k.b.size(), 'L').c_str(), k.l, k.u);
    const std::vector<Cone> cones{k.cone};
    for (int level : {-1, 0}) {
      SCOPED_TRACE("level " + std::to_string(level));
      const Result r = solve_cones(lp, k.types, cones, level);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, k.optimum, 1e-6);
      EXPECT_TRUE(cone_feasible(lp, k.types, cones, r.x, 1e-6));
    }
  }
}

// min 3a + c - y + w, 2ab >= y^2 + c^2 over binaries a, b, c and an integer y in [0, 2],
// rows -a + 2y <= 1 and 2a <= 2, w in [1, 4] outside the cone: 1 at a = y = c = 0, w = 1,
// where the cone 0 >= y^2 + c^2 has no interior.  Without presolve and heuristics the
// search reaches that point through the relaxations alone; each of them must answer.
TEST(ApiMipPresolveCone, RotatedConeClosedByAZeroHead) {
  const kxtest::DenseLp lp = make(KX_MIN, {3, 0, -1, 1, 1}, {{-1, 0, 2, 0, 0}, {2, 0, 0, 0, 0}}, {1, 2}, "LL",
                                  {0, 0, 0, 0, 1}, {1, 1, 2, 1, 4});
  const std::vector<Cone> cones{{'R', {0, 1, 2, 3}}};
  for (int heu : {-1, 0}) {
    SCOPED_TRACE("heuristic level " + std::to_string(heu));
    const Result r = solve_cones(lp, "BBIBC", cones, 0, false, heu);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 1.0, 1e-6);
    EXPECT_TRUE(cone_feasible(lp, "BBIBC", cones, r.x, 1e-6));
  }
}

// Cones whose heads the rows pin below 0, with the other members pinned too or free: the
// square of a 'Q' head and the product of two 'R' heads do not show the sign, and the
// cone was dropped as met (or its tail forced to 0 by a zero product), so that presolve
// answered "optimal" at a point outside it.  A head pinned at
// a positive value is the control.  The same verdict at both levels.
TEST(ApiMipPresolveCone, ConesPinnedBelowTheirHeads) {
  const double inf = 1e30;
  struct Case {
    const char *name;
    std::vector<double> c, l, u;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    std::string types;
    Cone cone;
    int status;
    double optimum;
  };
  const Case cases[] = {
      // -2.4 h = 4.8 pins the one member of {h} at -2; z binary.
      {"Q head pinned at -2", {-3.6, 1}, {-inf, 0}, {inf, 1}, {{-2.4, 0}}, {4.8}, "CB", {'Q', {0}},
       KX_STATUS_INFEASIBLE, 0.0},
      // a = b = -1, y = 1: 2 a b = 2 >= y^2, yet a, b < 0.
      {"R heads pinned at -1", {1, 1, 0, 1}, {-inf, -inf, 1, 0}, {inf, inf, 1, 1}, {{1, 0, 0, 0}, {0, 1, 0, 0}},
       {-1, -1}, "CCCB", {'R', {0, 1, 2}}, KX_STATUS_INFEASIBLE, 0.0},
      // -0.2 a = 4.2 pins a at -21 and b has bounds [0, 0], so 2 a b = 0 and the
      // tail y, integer in [0, 3], goes to 0 with a still below 0.
      {"R heads pinned at -21 and 0, tail free", {1.1, 0.9, 1}, {-inf, 0, 0}, {inf, 3, 0}, {{-0.2, 0, 0}}, {4.2},
       "CII", {'R', {0, 2, 1}}, KX_STATUS_INFEASIBLE, 0.0},
      // 2.4 h = 4.8: h = 2 >= 0, min -3.6 h + z = -7.2.
      {"Q head pinned at 2", {-3.6, 1}, {-inf, 0}, {inf, 1}, {{2.4, 0}}, {4.8}, "CB", {'Q', {0}},
       KX_STATUS_OPTIMAL, -7.2},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const kxtest::DenseLp lp = make(KX_MIN, k.c, k.a, k.b, std::string(k.b.size(), 'E').c_str(), k.l, k.u);
    const std::vector<Cone> cones{k.cone};
    for (int level : {-1, 0}) {
      SCOPED_TRACE("level " + std::to_string(level));
      const Result r = solve_cones(lp, k.types, cones, level);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, k.status);
      if (k.status != KX_STATUS_OPTIMAL || r.status != KX_STATUS_OPTIMAL) continue;
      EXPECT_NEAR(r.obj, k.optimum, 1e-6);
      EXPECT_TRUE(cone_feasible(lp, k.types, cones, r.x, 1e-6));
    }
  }
}
