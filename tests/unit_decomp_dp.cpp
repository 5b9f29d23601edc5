// The dynamic-programming component solver on a set-up context: small pure-integer
// models against brute force, the slack of an equality row, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

struct DpRun {
  int rc = -1, status = -1;
  double obj = 0.0;
  std::vector<double> x;
};

DpRun run_dp(const kxtest::DenseLp &lp, const std::string &types, const std::vector<double> *lower = nullptr) {
  MipWork t;
  DpRun r;
  if (t.load(lp, types) != 0 || t.setup() != 0) return r;
  BnbContext *ctx = t.ctx;
  if (ctx->lpdata.rowMatrix.empty() && mip_rebuild_row_matrix(ctx) != 0) return r;
  const int n = lp.cols(), m = lp.rows();
  std::vector<double> rhs(m + 1), lo(n + 1), up(n + 1), c(n + 1);
  if (dec_reduced_rhs_bounds(ctx, rhs.data(), lo.data(), up.data(), c.data()) != 1) return r;
  if (lower) lo = *lower;
  r.x.assign(n + 1, -5.0);
  r.rc = dec_solve_component_dp(ctx, lo.data(), up.data(), rhs.data(), c.data(), r.x.data(), &r.obj, 1,
                                &r.status, -1.0);
  return r;
}

}  // namespace

TEST(DecompDp, SmallIntegerModelsMatchBruteForce) {
  std::mt19937 gen(31);
  int solved = 0;
  for (int trial = 0; trial < 80; ++trial) {
    const int n = 2 + static_cast<int>(gen() % 7), m = 1 + static_cast<int>(gen() % 3);
    kxtest::DenseLp lp;
    lp.sense = trial % 2 ? KX_MAX : KX_MIN;
    for (int j = 0; j < n; ++j) {
      lp.c.push_back(static_cast<double>(static_cast<int>(gen() % 15) - 7));
      lp.l.push_back(0.0);
      lp.u.push_back(static_cast<double>(1 + gen() % 3));
    }
    for (int i = 0; i < m; ++i) {
      std::vector<double> row(n);
      double sum = 0.0;
      for (int j = 0; j < n; ++j) {
        row[j] = gen() % 4 == 0 ? 0.0 : static_cast<double>(static_cast<int>(gen() % 9) - 2);
        sum += std::fabs(row[j]) * lp.u[j];
      }
      const int kind = static_cast<int>(gen() % 6);
      lp.types.push_back(kind < 3 ? 'L' : kind < 5 ? 'G' : 'E');
      lp.b.push_back(std::floor(sum * (kind < 3 ? 0.4 : 0.2)));
      lp.a.push_back(row);
    }
    bool feas = false;
    const double ref = kxtest::brute_force_int(lp, &feas);
    const DpRun r = run_dp(lp, std::string(n, 'I'));
    ASSERT_EQ(r.rc, 0) << trial;
    if (!feas) {
      EXPECT_NE(r.status, 0) << trial;
      continue;
    }
    if (r.status != 0) continue;  // refused (slots, shape): another method's case
    ++solved;
    EXPECT_NEAR(r.obj, ref, 1e-9) << trial;
    for (int i = 0; i < m; ++i) {
      double act = 0.0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * r.x[j];
      const char t = lp.types[i];
      if (t == 'L') {
        EXPECT_LE(act, lp.b[i] + 1e-9);
      } else if (t == 'G') {
        EXPECT_GE(act, lp.b[i] - 1e-9);
      } else {
        EXPECT_NEAR(act, lp.b[i], 1e-9);
      }
    }
  }
  EXPECT_GT(solved, 40);
}

// The 3x3 assignment problem: every column in two equality rows.
TEST(DecompDp, AssignmentProblem) {
  const kxtest::DenseLp lp = kxtest::assignment3();
  const DpRun r = run_dp(lp, "BBBBBBBBB");
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.obj, 5.0, 1e-9);
}

TEST(DecompDp, EdgeCases) {
  // One 'L' row over binaries: the knapsack optimum.
  kxtest::DenseLp knap;
  knap.sense = KX_MAX;
  knap.c = {5, 4, 3, 7};
  knap.a = {{2, 3, 1, 4}};
  knap.b = {5};
  knap.types = "L";
  knap.l.assign(4, 0.0);
  knap.u.assign(4, 1.0);
  {
    const DpRun r = run_dp(knap, "BBBB");
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.obj, 10.0, 1e-9);  // 3 + 7
  }
  {  // An 'N' row joining nothing is skipped.
    kxtest::DenseLp v = knap;
    v.a.push_back({1, 1, 1, 1});
    v.b.push_back(0.0);
    v.types += "N";
    const DpRun r = run_dp(v, "BBBB");
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.obj, 10.0, 1e-9);
  }
  {  // An equality no assignment meets: status 7.
    kxtest::DenseLp v = knap;
    v.a = {{2, 4, 6, 8}};
    v.b = {3};
    v.types = "E";
    EXPECT_EQ(run_dp(v, "BBBB").status, 7);
  }
  {  // A continuous column with two finite bounds: not of the form.
    kxtest::DenseLp v = knap;
    v.c.push_back(1.0);
    v.a[0].push_back(1.0);
    v.l.push_back(0.0);
    v.u.push_back(2.0);
    EXPECT_EQ(run_dp(v, "BBBBC").status, 3);
  }
  {  // The slack of an equality row: x0 + x1 + y = 1.5, y >= 0, costless; max x0 + 2 x1.
    kxtest::DenseLp v;
    v.sense = KX_MAX;
    v.c = {1, 2, 0};
    v.a = {{1, 1, 1}};
    v.b = {1.5};
    v.types = "E";
    v.l = {0, 0, 0};
    v.u = {1, 1, 1e30};
    const DpRun r = run_dp(v, "BBC");
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.obj, 2.0, 1e-9);
    EXPECT_NEAR(r.x[1], 1.0, 1e-12);
    EXPECT_NEAR(r.x[2], 0.5, 1e-12);
  }
  {  // An integer column with lower bound 1: not of the form.
    kxtest::DenseLp v = knap;
    v.u[1] = 3.0;
    std::vector<double> lo{0, 1, 0, 0};
    EXPECT_EQ(run_dp(v, "BIBB", &lo).status, 3);
  }
}
