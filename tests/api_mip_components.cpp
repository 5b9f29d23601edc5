// KXsolveMIP on models that fall apart into independent blocks: the root decomposition
// solves the blocks on their own; the optimum must be that of the whole model, and a
// host stop inside a block's solve reaches the caller with the host's model unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

// max 5a + 4b + 3c, 2a + 3b + c <= 4, a + b + c <= 2 and max 6d + 5e + 4f,
// 4d + 3e + 2f <= 5, d + e + f <= 2; all binary.  Optimum 17 at a = c = e = f = 1.
kxtest::DenseLp two_blocks() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {5, 4, 3, 6, 5, 4};
  lp.a = {{2, 3, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0}, {0, 0, 0, 4, 3, 2}, {0, 0, 0, 1, 1, 1}};
  lp.b = {4, 2, 5, 2};
  lp.types = "LLLL";
  lp.l.assign(6, 0.0);
  lp.u.assign(6, 1.0);
  return lp;
}


int stop_always(KXmodel, int, void *) { return 1; }

}  // namespace

TEST(ApiMipComponents, TwoBlocksSolvedAtTheRoot) {
  for (int pre : {0, 1}) {
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, two_blocks(), "BBBBBB"), 0);
    if (!pre) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    }
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 17.0, 1e-9);
    const double expect[6] = {1, 0, 1, 0, 1, 1};
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(r.x[j], expect[j], 1e-9) << j;
    // The blocks were fixed and their rows dropped only inside the solve.
    std::vector<double> l(6), u(6);
    std::vector<char> t(5, 0);
    ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, nullptr, t.data(), nullptr, nullptr,
                          nullptr, nullptr, l.data(), u.data()),
              0);
    for (int j = 0; j < 6; ++j) {
      EXPECT_EQ(l[j], 0.0) << j;
      EXPECT_EQ(u[j], 1.0) << j;
    }
    EXPECT_EQ(std::string(t.data(), 4), "LLLL");
  }
}

// Stops at the n-th progress call: with n past the first block's solve, the second
// block's solve is the one interrupted.
int g_calls = 0, g_stopAt = 0;
int stop_at_count(KXmodel, int, void *) { return ++g_calls >= g_stopAt ? 1 : 0; }

TEST(ApiMipComponents, LaterStopKeepsTheHostModel) {
  // Count the calls of a whole solve, then stop at each call in turn.
  int total = 0;
  {
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, two_blocks(), "BBBBBB"), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    g_calls = 0;
    g_stopAt = 1 << 30;
    ASSERT_EQ(KXsetCallback(em.model, stop_at_count, nullptr), 0);
    int status = 0;
    ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
    total = g_calls;
  }
  for (int stopAt = 1; stopAt <= total; ++stopAt) {
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, two_blocks(), "BBBBBB"), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    g_calls = 0;
    g_stopAt = stopAt;
    ASSERT_EQ(KXsetCallback(em.model, stop_at_count, nullptr), 0);
    int status = 0;
    const int rc = KXsolveMIP(em.model, &status);
    EXPECT_TRUE(rc == 0 || rc == KXERR_USER_INTERRUPT) << rc;
    std::vector<double> l(6), u(6);
    ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, l.data(), u.data()),
              0);
    for (int j = 0; j < 6; ++j) {
      EXPECT_EQ(l[j], 0.0) << j << " stop " << stopAt;
      EXPECT_EQ(u[j], 1.0) << j << " stop " << stopAt;
    }
  }
}

// Block-diagonal binary models of two to six blocks: the optimum is the sum of the
// blocks' optima, each found by brute force.
TEST(ApiMipComponents, BlockDiagonalFamilyMatchesBruteForce) {
  std::mt19937 gen(4242);
  for (int trial = 0; trial < 30; ++trial) {
    const int blocks = 2 + static_cast<int>(gen() % 5);
    std::vector<kxtest::DenseLp> parts;
    int n = 0, m = 0;
    for (int b = 0; b < blocks; ++b) {
      kxtest::DenseLp p;
      p.sense = trial % 2 ? KX_MAX : KX_MIN;
      const int nb = 1 + static_cast<int>(gen() % 8), mb = 1 + static_cast<int>(gen() % 3);
      for (int j = 0; j < nb; ++j) {
        p.c.push_back(static_cast<double>(static_cast<int>(gen() % 21) - 10));
        p.l.push_back(0.0);
        p.u.push_back(1.0);
      }
      for (int i = 0; i < mb; ++i) {
        std::vector<double> row(nb);
        double sum = 0.0;
        for (int j = 0; j < nb; ++j) {
          row[j] = static_cast<double>(static_cast<int>(gen() % 13) - 3);
          sum += std::fabs(row[j]);
        }
        const int kind = static_cast<int>(gen() % 5);
        p.types.push_back(kind < 3 ? 'L' : kind == 3 ? 'G' : 'E');
        p.b.push_back(std::floor(sum * (kind == 3 ? 0.2 : 0.5)));
        p.a.push_back(row);
      }
      n += nb;
      m += mb;
      parts.push_back(p);
    }
    kxtest::DenseLp lp;
    lp.sense = parts[0].sense;
    lp.a.assign(m, std::vector<double>(n, 0.0));
    double total = 0.0;
    bool allFeasible = true;
    int c0 = 0, r0 = 0;
    for (const auto &p : parts) {
      bool feas = false;
      total += kxtest::brute_force_int(p, &feas);
      allFeasible = allFeasible && feas;
      for (int j = 0; j < p.cols(); ++j) {
        lp.c.push_back(p.c[j]);
        lp.l.push_back(0.0);
        lp.u.push_back(1.0);
      }
      for (int i = 0; i < p.rows(); ++i) {
        for (int j = 0; j < p.cols(); ++j) lp.a[r0 + i][c0 + j] = p.a[i][j];
        lp.types.push_back(p.types[i]);
        lp.b.push_back(p.b[i]);
      }
      c0 += p.cols();
      r0 += p.rows();
    }
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, std::string(n, 'B')), 0);
    if (trial % 3 == 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    }
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0) << "trial " << trial;
    if (!allFeasible) {
      EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE) << "trial " << trial;
      continue;
    }
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL) << "trial " << trial;
    EXPECT_NEAR(r.obj, total, 1e-6) << "trial " << trial;
  }
}

// Small pure-binary and small-range integer models, not split into blocks on purpose:
// the solve matches brute force.
TEST(ApiMipComponents, SmallIntegerFamilyMatchesBruteForce) {
  std::mt19937 gen(99);
  for (int trial = 0; trial < 40; ++trial) {
    const bool general = trial % 2 == 1;
    const int n = general ? 2 + static_cast<int>(gen() % 6) : 2 + static_cast<int>(gen() % 15);
    const int m = 1 + static_cast<int>(gen() % 4);
    kxtest::DenseLp lp;
    lp.sense = trial % 4 < 2 ? KX_MIN : KX_MAX;
    std::string types;
    for (int j = 0; j < n; ++j) {
      lp.c.push_back(static_cast<double>(static_cast<int>(gen() % 19) - 9));
      lp.l.push_back(0.0);
      lp.u.push_back(general ? static_cast<double>(1 + gen() % 3) : 1.0);
      types.push_back(general ? 'I' : 'B');
    }
    for (int i = 0; i < m; ++i) {
      std::vector<double> row(n);
      double sum = 0.0;
      for (int j = 0; j < n; ++j) {
        row[j] = (gen() % 3 == 0) ? 0.0 : static_cast<double>(static_cast<int>(gen() % 11) - 2);
        sum += std::fabs(row[j]) * lp.u[j];
      }
      const int kind = static_cast<int>(gen() % 6);
      lp.types.push_back(kind < 4 ? 'L' : kind == 4 ? 'G' : 'E');
      lp.b.push_back(std::floor(sum * (kind == 4 ? 0.25 : 0.4)));
      lp.a.push_back(row);
    }
    bool feas = false;
    const double ref = kxtest::brute_force_int(lp, &feas);
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, types), 0);
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0) << "trial " << trial;
    if (!feas) {
      EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE) << "trial " << trial;
      continue;
    }
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL) << "trial " << trial;
    EXPECT_NEAR(r.obj, ref, 1e-6) << "trial " << trial;
  }
}

// A progress callback that stops the solve, met inside a block's own solve: the solve
// returns the interrupt and the host's bounds are those it loaded.
TEST(ApiMipComponents, StopInsideABlockKeepsTheHostModel) {
  for (int pre : {0, 1}) {
    EnvModel em;
    const kxtest::DenseLp lp = two_blocks();
    ASSERT_EQ(load_mip(em.model, lp, "BBBBBB"), 0);
    if (!pre) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    }
    ASSERT_EQ(KXsetCallback(em.model, stop_always, nullptr), 0);
    int status = 0;
    EXPECT_EQ(KXsolveMIP(em.model, &status), KXERR_USER_INTERRUPT);
    std::vector<double> l(6), u(6), b(4);
    std::vector<char> t(5, 0);
    ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, b.data(), t.data(), nullptr, nullptr,
                          nullptr, nullptr, l.data(), u.data()),
              0);
    for (int j = 0; j < 6; ++j) {
      EXPECT_EQ(l[j], 0.0) << j;
      EXPECT_EQ(u[j], 1.0) << j;
    }
    EXPECT_EQ(std::string(t.data(), 4), "LLLL");
    EXPECT_EQ(b, lp.b);
  }
}

// min 4y - 4z over x, y >= 0, z in [0, 0.125], w >= 2, a, b integer >= 0 (and a binary in
// no row, which makes the model two blocks, and an empty row, which presolve removes):
//   -3x + 2z - w <= -2,  w <= y,  x <= 1e8 a,  z <= 1e8 b,  a + b <= 1
// (the big-M rows of a set reformulation).  With b = 1, x is 0 and w >= 2 + 2z, so the
// objective is 8 + 4z; with a = 1, z is 0: the optimum is 8.  The block's own solve may
// leave a at 8e-10, which carries x = 1/12 and z = 1/8; rounding a to 0 as the block is
// fixed broke the row x <= 1e8 a by 1/12 and gave 7.5.
TEST(ApiMipComponents, BlockPointWithRoundedBigMBinaryMustMeetItsRows) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {0, 4, -4, 0, 0, 0, 0};
  lp.a = {{-3, 0, 2, -1, 0, 0, 0}, {0, -2, 0, 2, 0, 0, 0}, {1, 0, 0, 0, -1e8, 0, 0}, {0, 0, 1, 0, 0, -1e8, 0},
          {0, 0, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 0}};
  lp.b = {-2, 0, 0, 0, 1, 0};
  lp.types = "LLLLLG";
  lp.l = {0, 0, 0, 2, 0, 0, 0};
  lp.u = {1e30, 1e30, 0.125, 1e30, 1e30, 1e30, 1};
  for (int pre : {1, 4}) {
    SCOPED_TRACE(pre);
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, "CCCCIIB"), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_BIGM_FOR_INTTOL, 1e4), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, pre), 0);
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 8.0, 1e-7);
    expect_rows_met(lp, r.x, "MIP solution");
  }
}
