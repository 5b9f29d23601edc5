// The simplex recovery passes after a failed re-solve: fffff800 (from KAVOR_DATA_DIR's
// lp-more folder) with a row that cuts off its optimum is infeasible, and a warm primal
// re-solve from the optimal basis meets numerical instability in its scaled run and
// again in its unscaled retry.  The last remedy (scaled, cold start, dual simplex) must
// still run and give the verdict of a cold solve, not the instability error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

std::string lp_more_model(const char *name) {
  const char *d = std::getenv("KAVOR_DATA_DIR");
  if (!d || !*d) return "";
  const std::string p = std::string(d) + "/lp-more/" + name;
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? p : "";
}

// The row sum of the listed columns <= 0.9 times its value at the optimum.
void add_cutting_row(KXmodel m, const std::vector<int> &cols) {
  int nv = 0;
  KXgetDimensions(m, &nv, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  std::vector<double> x(static_cast<size_t>(nv));
  ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  double s = 0.0;
  for (int j : cols) s += x[j];
  ASSERT_GT(s, 0.0);
  const std::vector<double> ones(cols.size(), 1.0);
  const int beg[] = {0, static_cast<int>(cols.size())};
  const double rhs = 0.9 * s;
  ASSERT_EQ(KXaddConstraints(m, 1, "L", nullptr, beg, ones.data(), cols.data(), &rhs), 0);
}

TEST(LpRecovery, WarmPrimalAfterUnstableRunsGivesTheColdVerdict) {
  const std::string path = lp_more_model("fffff800.mps");
  if (path.empty()) GTEST_SKIP() << "no lp-more folder under KAVOR_DATA_DIR";
  // Columns whose sum the cutting row bounds (two rows found by a seeded search of
  // warm re-solves against cold ones).
  const std::vector<std::vector<int>> rows = {
      {23, 91, 162, 201, 241, 326, 561, 674, 716, 768},
      {53, 94, 147, 216, 271, 419, 425, 504, 785, 831},
  };
  for (const auto &cols : rows) {
    EnvModel warm, cold;
    ASSERT_EQ(KXreadMPSFile(warm.model, path.c_str(), 1), 0);
    int status = 0;
    ASSERT_EQ(KXoptimize(warm.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    add_cutting_row(warm.model, cols);
    EXPECT_EQ(KXoptimize(warm.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
    const int warmStatus = status;

    ASSERT_EQ(KXreadMPSFile(cold.model, path.c_str(), 1), 0);
    ASSERT_EQ(KXoptimize(cold.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    add_cutting_row(cold.model, cols);
    ASSERT_EQ(KXsetModelIntParameter(cold.model, KX_IPARAM_SOLVER_RESTART, 1), 0);
    EXPECT_EQ(KXoptimize(cold.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
    EXPECT_EQ(warmStatus, status);
  }
}

}  // namespace
