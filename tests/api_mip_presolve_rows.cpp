// MIP presolve through KXsolveMIP on models built for the variable-bound, equality
// knapsack, divisor and continuous-pair passes: the same optimum at the default level
// and at 0, with the point feasible in the model as loaded.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"
#include "api_mip_presolve_family_models.h"

using namespace mipapi;
using namespace mipfam;

namespace {

struct Case {
  const char *name;
  kxtest::DenseLp lp;
  std::string types;
  int status;
  double optimum;
  std::vector<double> point;  // empty: any optimal point
};

kxtest::DenseLp aggregated(int K) {
  // max sum x_k - 60y + 10w, x_k - 5y <= 0 (x_k continuous in [0, 5]), y + w <= 1.
  std::vector<std::vector<double>> a;
  for (int k = 0; k < K; ++k) {
    std::vector<double> row(K + 2, 0.0);
    row[k] = 1;
    row[K] = -5;
    a.push_back(row);
  }
  std::vector<double> last(K + 2, 0.0);
  last[K] = last[K + 1] = 1;
  a.push_back(last);
  std::vector<double> c(K + 2, 1.0), l(K + 2, 0.0), u(K + 2, 5.0), b(K + 1, 0.0);
  c[K] = -60;
  c[K + 1] = 10;
  u[K] = u[K + 1] = 1;
  b[K] = 1;
  return make(KX_MAX, c, a, b, std::string(K + 1, 'L').c_str(), l, u);
}

}  // namespace

TEST(ApiMipPresolveRows, HandModelsKeepTheirOptimum) {
  const std::vector<Case> table = {
      {"3y + 2x = 6", make(KX_MAX, {1, 1}, {{2, 3}}, {6}, "E", {0, 0}, {10, 1}), "II", KX_STATUS_OPTIMAL, 3, {3, 0}},
      {"2y + x = 7", make(KX_MAX, {1, 0}, {{1, 2}}, {7}, "E", {0, 0}, {10, 1}), "II", KX_STATUS_OPTIMAL, 7, {7, 0}},
      {"2y + x = 7, x <= 6", make(KX_MAX, {1, 0}, {{1, 2}}, {7}, "E", {0, 0}, {6, 1}), "II", KX_STATUS_OPTIMAL, 5,
       {5, 1}},
      {"2y + x = 6.5", make(KX_MIN, {1, 0}, {{1, 2}}, {6.5}, "E", {0, 0}, {10, 1}), "II", KX_STATUS_INFEASIBLE, 0, {}},
      {"2x + 4z = 7", make(KX_MIN, {1, 1}, {{2, 4}}, {7}, "E", {0, 0}, {10, 10}), "II", KX_STATUS_INFEASIBLE, 0, {}},
      {"2x + 4z <= 7", make(KX_MAX, {1, 1}, {{2, 4}}, {7}, "L", {0, 0}, {10, 10}), "II", KX_STATUS_OPTIMAL, 3, {}},
      {"x1 - x2 + 2z = 4", make(KX_MIN, {3, -3, 0}, {{1, -1, 2}}, {4}, "E", {0, 0, 0}, {1e30, 1e30, 3}), "CCI",
       KX_STATUS_OPTIMAL, -6, {}},
      {"25 variable upper bounds", aggregated(25), std::string(25, 'C') + "II", KX_STATUS_OPTIMAL, 65, {}},
  };
  for (const Case &c : table) {
    for (int level : {-1, 0}) {
      SCOPED_TRACE(std::string(c.name) + (level < 0 ? " default level" : " level 0"));
      int branches = -1;
      const Result r = solve_at(c.lp, c.types, level, false, &branches);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, c.status);
      if (c.status != KX_STATUS_OPTIMAL) {
        if (level < 0) {
          EXPECT_EQ(branches, 0);
        }
        continue;
      }
      EXPECT_NEAR(r.obj, c.optimum, 1e-7);
      EXPECT_TRUE(feasible(c.lp, c.types, r.x));
      for (size_t j = 0; j < c.point.size(); ++j) EXPECT_NEAR(r.x[j], c.point[j], 1e-9) << j;
      if (std::string(c.name) == "x1 - x2 + 2z = 4") {
        EXPECT_NEAR(r.x[2], 3.0, 1e-9);
        EXPECT_GE(r.x[0], 0.0);
        EXPECT_GE(r.x[1], 0.0);
      }
      if (std::string(c.name) == "25 variable upper bounds") {
        EXPECT_NEAR(r.x[25], 1.0, 1e-9);
        for (int k = 0; k < 25; ++k) EXPECT_NEAR(r.x[k], 5.0, 1e-7) << k;
      }
    }
  }
}

// The family built around the variable-bound group's structures: the all-integer form
// against enumeration (when its box is small enough, else against level 0), the mixed
// form against level 0, each at the default level and at the level without the
// group's variant bit; every returned point feasible as loaded.
TEST(ApiMipPresolveRows, VariableBoundFamilies) {
  const uint64_t last = mipfam::family_seeds(100);
  int enumerated = 0, compared = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    for (bool integers : {true, false}) {
      const Family f = vb_group_model(seed, integers);
      dump_if_asked(f, seed);
      SCOPED_TRACE("seed " + std::to_string(seed) + (integers ? " integer" : " mixed"));
      double size = 1.0;
      for (int j = 0; j < f.lp.cols(); ++j) size *= f.lp.u[j] - f.lp.l[j] + 1.0;
      double best = 0.0;
      bool found = false, byEnum = integers && size <= 4e4;
      Result r0;
      if (byEnum) {
        found = enumerate(f, &best);
        ++enumerated;
      } else {
        r0 = solve_at(f.lp, f.types, 0, false);
        ASSERT_EQ(r0.rc, 0);
        found = r0.status == KX_STATUS_OPTIMAL;
        best = r0.obj;
        ++compared;
      }
      for (int level : {-1, 1022 & ~0x100}) {
        SCOPED_TRACE(level);
        const Result r = solve_at(f.lp, f.types, level, false);
        ASSERT_EQ(r.rc, 0);
        if (!found) {
          EXPECT_NE(r.status, KX_STATUS_OPTIMAL);
          if (byEnum) {
            EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
          }
          continue;
        }
        ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
        EXPECT_NEAR(r.obj, best, 1e-6 * (1.0 + std::fabs(best)));
        EXPECT_TRUE(feasible(f.lp, f.types, r.x));
      }
    }
  }
  EXPECT_GT(enumerated, static_cast<int>(last / 10));
  EXPECT_GT(compared, static_cast<int>(last / 2));
}

// A continuous column tied to twice a binary by a pair of opposite inequalities is
// integral at every feasible point; marking it so must keep the optimum, which the
// all-integer form (the same optimum, x3 = 3 x2 at the optimum) gives by enumeration.
// The columns in both orders.
TEST(ApiMipPresolveRows, ImpliedIntegerColumnOfAnInequalityPair) {
  for (bool reversed : {false, true}) {
    Family f;
    f.lp = make(KX_MIN, {4, -5, -2, 1}, {{-2, 1, 0, 0}, {-2, 1, 0, 0}, {0, 0, -3, 1}, {-5, 3, 0, 0}}, {0, 0, 0, 3.5},
                "LGGL", {0, 0, 0, 0}, {1, 2, 1, 4});
    f.types = "ICIC";
    if (reversed) {
      for (auto &row : f.lp.a) std::reverse(row.begin(), row.end());
      std::reverse(f.lp.c.begin(), f.lp.c.end());
      std::reverse(f.lp.u.begin(), f.lp.u.end());
      std::reverse(f.types.begin(), f.types.end());
    }
    SCOPED_TRACE(reversed ? "columns reversed" : "columns in order");
    Family all = f;
    all.types = "IIII";
    double best = 0.0;
    ASSERT_TRUE(enumerate(all, &best));
    EXPECT_NEAR(best, -6.0, 1e-9);
    expect_optimum(f.lp, f.types, {0, 2, -1}, kNoLog, best, 1e-7);
  }
}

// With the heuristics off (their points would hide the presolve verdict), presolve at
// level 2 and at its default must leave the verdict of an unbounded model.
static void expect_unbounded_verdict(const kxtest::DenseLp &lp, const char *types) {
  for (int level : {2, -1}) {
    const Result r = mipapi::solve_without_heuristics(lp, types, level);
    EXPECT_EQ(r.rc, 0) << "level " << level;
    EXPECT_TRUE(r.status == KX_STATUS_UNBOUNDED || r.status == KX_STATUS_INFORUNB)
        << "level " << level << " status " << r.status;
  }
}

// The row combination on an equality doubleton leaves x3, a column of positive cost in
// a maximisation, as a singleton with nothing to stop it: the model is unbounded (x4
// follows x3 down, x0 = x1 = x2 = 0 is one feasible point).  The pass loop reported
// every negative result of that pass as infeasibility.  Maximise 5.75 x3 with x0..x2
// binary, x3 >= 0, x4 free, x1 + x3 + x4 <= 7.75 and x0 + x1 + x3 + x4 = -5.
TEST(ApiMipPresolveRows, RowCombinationKeepsAnUnboundedVerdict) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {0, 0, 0, 5.75, 0};
  lp.l = {0, 0, 0, 0, -1e30};
  lp.u = {1, 1, 1, 1e30, 1e30};
  lp.a = {{0, 1, 0, 1, 1}, {1, 1, 0, 1, 1}};
  lp.types = "LE";
  lp.b = {7.75, -5};
  expect_unbounded_verdict(lp, "BBBCC");
}

// The dual reductions find x2 unbounded below (each unit down gains 5 and costs x1 4/3
// units at cost 3, a net gain of 1), and the coefficient pass that ran them reported
// infeasibility.  Maximise 3 x0 - 3 x1 - 5 x2 with x0 binary, x1 and x2 free,
// 2 x0 + x2 <= 6 and 3 x1 + 4 x2 >= 0.5.
TEST(ApiMipPresolveRows, DualReductionsKeepAnUnboundedVerdict) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {3, -3, -5};
  lp.l = {0, -1e30, -1e30};
  lp.u = {1, 1e30, 1e30};
  lp.a = {{2, 0, 1}, {0, 3, 4}};
  lp.types = "LG";
  lp.b = {6, 0.5};
  expect_unbounded_verdict(lp, "BCC");
}

// Rows switched off by a binary times a big M (1e7), as the chance-constrained
// equivalent of a stochastic program builds them.  Once the other columns are fixed, a
// row is left as a singleton of its binary, M z >= 1 or M (1 - z) >= 3.5, whose bound
// lies past the binary's fixed value by less than 1e-6: the row must then prove the
// model infeasible, not vanish as if it held (the point came back optimal with a row
// missed by 1, or by 3.5).  The third model keeps an optimum, which presolve must find.
TEST(ApiMipPresolveRows, BigMRowsLeftAsSingletonsOfTheirBinary) {
  const double M = 1e7;
  // min 4 x0 - x1 with 4 x0 + x1 = d for d in {-3, 2, 1}, row pairs switched off by
  // z2, z4, z3, at most 0.25 (0.5 in the third model) of weight 1/4, 1/4, 1/2 switched
  // off.
  auto equalities = [&](double rhs) {
    return make(KX_MIN, {4, -1, 0, 0, 0},
                {{4, 1, -M, 0, 0},
                 {-4, -1, -M, 0, 0},
                 {4, 1, 0, 0, -M},
                 {-4, -1, 0, 0, -M},
                 {4, 1, 0, -M, 0},
                 {-4, -1, 0, -M, 0},
                 {0, 0, 0.25, 0.25, 0.5}},
                {-3, 3, 2, -2, 1, -1, rhs}, "LLLLLLL", {0, 0, 0, 0, 0}, {9, 10, 1, 1, 1});
  };
  // min x0 - 2 x1 - 2 x2 with x1 + x2 >= 9 and x0 + 4 x1 - 2 x2 <= 0 (so x1 <= 4.5),
  // and two realizations of the pair x1 >= d, 3 x0 - 2 x1 + x2 <= 2 (d = 9 and 8),
  // of which one must hold.
  const kxtest::DenseLp joint =
      make(KX_MIN, {1, -2, -2, 0, 0},
           {{0, 1, 1, 0, 0},
            {0, 1, 0, 0, M},
            {3, -2, 1, 0, -M},
            {1, 4, -2, 0, 0},
            {3, -2, 1, -M, 0},
            {0, 1, 0, M, 0},
            {0, 0, 0, 0.5, 0.5}},
           {9, 9, 2, 0, 2, 8, 0.7}, "GGLLLGL", {0, 0, 0, 0, 0}, {6, 10, 9, 1, 1});
  struct BigMCase {
    const char *name;
    kxtest::DenseLp lp;
    std::string types;
    int status;
    double optimum;
  };
  const std::vector<BigMCase> table = {
      {"two equalities on one row", equalities(0.25), "CCBBB", KX_STATUS_INFEASIBLE, 0.0},
      {"a joint pair per realization", joint, "CCCBB", KX_STATUS_INFEASIBLE, 0.0},
      {"one equality switched off more", equalities(0.5), "CCBBB", KX_STATUS_OPTIMAL, -2.0},
  };
  for (const BigMCase &c : table) {
    for (int level : {-1, 0}) {
      SCOPED_TRACE(std::string(c.name) + (level < 0 ? " default level" : " level 0"));
      ::EnvModel em;
      ASSERT_EQ(mipapi::load_mip(em.model, c.lp, c.types), 0);
      // The tolerance a solve of such rows needs: a binary 1e-7 off 0 moves its rows by 1.
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_INTTOL, 1.0 / M), 0);
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_RELINTTOL, 1.0 / M), 0);
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
      }
      const Result r = mipapi::solve(em.model);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, c.status);
      if (c.status != KX_STATUS_OPTIMAL) continue;
      EXPECT_NEAR(r.obj, c.optimum, 1e-7);
      std::string integral = c.types;
      std::replace(integral.begin(), integral.end(), 'B', 'I');
      EXPECT_TRUE(feasible(c.lp, integral, r.x, 1e-9));
    }
  }
}
