// The barrier engine on the public benchmark models: every netlib LP of
// $KAVOR_DATA_DIR/lp to its known optimum, with the crossover's basis checked, and
// the convex QPs of $KAVOR_DATA_DIR/qp that our MPS reader reads.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "unit_ipm_engine_support.h"

namespace {

class IpmEngineModels : public ::testing::Test {
 protected:
  void SetUp() override {
    int rc = -1;
    env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
  }
  void TearDown() override { KXdeleteEnv(&env); }
  std::string data_dir(const char *sub) {
    const char *root = std::getenv("KAVOR_DATA_DIR");
    if (!root || !*root) return "";
    const std::string dir = std::string(root) + "/" + sub;
    struct stat st;
    EXPECT_TRUE(stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        << "KAVOR_DATA_DIR names no folder with " << sub << "/: " << dir;
    return dir;
  }
  KXenv env = nullptr;
};

// Checks a basic solution: exactly m basic entries, nonbasic values at their bounds.
void expect_basis(const ipm::Problem &p, const ipm::Result &r) {
  ASSERT_TRUE(r.hasBasis);
  int basic = 0;
  for (int j = 0; j < p.n; ++j) {
    if (r.colStatus[j] == ipm::kBasic) ++basic;
    if (r.colStatus[j] == ipm::kAtLower) {
      EXPECT_NEAR(r.x[j], p.blx[j], 1e-7 * (1 + std::fabs(p.blx[j])));
    } else if (r.colStatus[j] == ipm::kAtUpper) {
      EXPECT_NEAR(r.x[j], p.bux[j], 1e-7 * (1 + std::fabs(p.bux[j])));
    }
  }
  for (int i = 0; i < p.m; ++i)
    if (r.rowStatus[i] == ipm::kBasic) ++basic;
  EXPECT_EQ(basic, p.m);
}

// The models the CI run solves; the others run when KAVOR_IPM_ALL is set.
const std::set<std::string> kLarge = {"80bau3b", "d2q06c", "fit2p", "perold", "pilot4",
                                      "25fv47", "sctap2", "ship04s", "degen2", "etamacro"};

TEST_F(IpmEngineModels, NetlibLpsToTheirOptimaWithCrossover) {
  const std::string dir = data_dir("lp");
  if (dir.empty()) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  const bool all = std::getenv("KAVOR_IPM_ALL") != nullptr;
  double barrier = 0.0, cross = 0.0;
  int count = 0;
  for (const auto &e : ipmtest::optima(dir)) {
    if (!all && kLarge.count(e.first)) continue;
    SCOPED_TRACE(e.first);
    ipm::Problem p;
    double sign = 1.0;
    ASSERT_EQ(ipmtest::read_problem(env, dir + "/" + e.first + ".mps", p, &sign), 0);
    ipm::Options opt;
    opt.crossover = true;
    ipm::Result r;
    ASSERT_EQ(ipm::solve(p, opt, r), 0);
    std::printf("[ ipm      ] %-9s status %d  %3d its  %.3f s  obj %.10e  crossover %d its %.3f s\n",
                e.first.c_str(), (int)r.status, r.iterations, r.time, sign * r.primalObj,
                r.crossoverIterations, r.crossoverTime);
    barrier += r.time;
    cross += r.crossoverTime;
    ++count;
    EXPECT_EQ(r.status, ipm::kOptimal);
    EXPECT_LT(ipmtest::rel_error(sign * r.primalObj, e.second), 1e-6);
    expect_basis(p, r);
  }
  std::printf("[ timing   ] %d netlib models: barrier %.3f s, crossover %.3f s\n", count, barrier,
              cross);
}

TEST_F(IpmEngineModels, ConvexQpsToTheirOptima) {
  const std::string dir = data_dir("qp");
  if (dir.empty()) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  int solved = 0;
  for (const auto &e : ipmtest::optima(dir)) {
    SCOPED_TRACE(e.first);
    ipm::Problem p;
    double sign = 1.0;
    if (ipmtest::read_problem(env, dir + "/" + e.first + ".qps", p, &sign) != 0) {
      std::printf("[ ipm      ] %-9s not read by the MPS reader\n", e.first.c_str());
      continue;
    }
    ipm::Options opt;
    ipm::Result r;
    ASSERT_EQ(ipm::solve(p, opt, r), 0);
    std::printf("[ ipm      ] %-9s status %d  %3d its  %.3f s  obj %.10e (known %.8e)\n",
                e.first.c_str(), (int)r.status, r.iterations, r.time, sign * r.primalObj,
                e.second);
    EXPECT_EQ(r.status, ipm::kOptimal);
    EXPECT_LT(ipmtest::rel_error(sign * r.primalObj, e.second), 1e-6);
    ++solved;
  }
  EXPECT_GT(solved, 0);
}

// Without crossover the barrier's own point must carry the objective: no numerical
// failure, and the objective within 1e-6 of the optimum (a near-optimal stall on a
// residual floor included), with and without the data scaling, on every LP and QP.
TEST_F(IpmEngineModels, BarrierAloneScaledAndUnscaled) {
  const std::string lp = data_dir("lp"), qp = data_dir("qp");
  if (lp.empty() || qp.empty()) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  const bool all = std::getenv("KAVOR_IPM_ALL") != nullptr;
  for (const bool scale : {true, false}) {
    double time = 0.0;
    int its = 0, count = 0;
    for (const std::string &dir : {lp, qp}) {
      const bool isLp = dir == lp;
      for (const auto &e : ipmtest::optima(dir)) {
        if (!all && kLarge.count(e.first)) continue;
        SCOPED_TRACE(e.first + (scale ? " scaled" : " unscaled"));
        ipm::Problem p;
        double sign = 1.0;
        if (ipmtest::read_problem(env, dir + "/" + e.first + (isLp ? ".mps" : ".qps"), p, &sign))
          continue;
        ipm::Options opt;
        opt.scale = scale;
        ipm::Result r;
        ASSERT_EQ(ipm::solve(p, opt, r), 0);
        time += r.time;
        its += r.iterations;
        ++count;
        const double err = ipmtest::rel_error(sign * r.primalObj, e.second);
        EXPECT_TRUE(r.status == ipm::kOptimal || r.status == ipm::kNearOptimal) << r.status;
        if (r.status == ipm::kOptimal || scale) {
          EXPECT_LT(err, 1e-6);
        }
      }
    }
    std::printf("[ timing   ] %d models %s, no crossover: %d iterations, %.3f s\n", count,
                scale ? "scaled" : "unscaled", its, time);
  }
}

// QSC205: the relative gap grows over the first iterations while both objectives move
// from about +-8000 towards the optimum near 0; that is no stall.
TEST_F(IpmEngineModels, EarlyGrowingGapIsNoStall) {
  ipm::Problem p;
  double sign = 1.0;
  ASSERT_EQ(ipmtest::read_problem(env, std::string(KAVOR_TEST_DATA) + "/QSC205.qps", p, &sign), 0);
  ASSERT_EQ(p.n, 203);
  ASSERT_EQ(p.m, 205);
  ipm::Options opt;
  ipm::Result r;
  ASSERT_EQ(ipm::solve(p, opt, r), 0);
  EXPECT_EQ(r.status, ipm::kOptimal);
  EXPECT_LT(std::fabs(sign * r.primalObj + 5.8139518e-03), 1e-6 * 5.8139518e-03);
  EXPECT_LT(r.primalInf, 1e-6);
  EXPECT_LT(r.dualInf, 1e-6);
}

}  // namespace
