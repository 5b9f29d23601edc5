// The rounding heuristic at the root of MIPLIB instances whose integer columns can all
// be raised without harming a row: with presolve off and no branching, the search ends
// with an incumbent that the rounding found before the first branch, feasible for the
// loaded data and not better than the known optimum.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "api_mps_support.h"

using namespace mpstest;

namespace {

struct Seen : LoadedRows {
  int points = 0, infeasible = 0, firstBranches = -1, firstType = -1;
};

int on_solution(KXmodel model, void *data, double, double *x) {
  Seen *s = static_cast<Seen *>(data);
  if (s->points++ == 0) {
    if (KXgetInfo(model, KX_IINFO_MIP_BRANCHCOUNT, &s->firstBranches) != 0) s->firstBranches = -2;
    if (KXgetInfo(model, KX_IINFO_MIP_LTYPE, &s->firstType) != 0) s->firstType = -2;
  }
  if (!s->feasible(x)) ++s->infeasible;
  return 0;
}

}  // namespace

TEST(MipRoundingMiplib, RootRoundingGivesAnIncumbentBeforeTheFirstBranch) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = data_optima("mip", &dir);
  ASSERT_FALSE(optima.empty());
  for (const char *name : {"egout", "fixnet6", "khb05250", "mod008", "pp08a", "stein27", "vpm1"}) {
    SCOPED_TRACE(name);
    const auto it = optima.find(name);
    ASSERT_NE(optima.end(), it);
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/" + name + ".mps").c_str(), 0), 0);
    Seen seen;
    ASSERT_TRUE(seen.load(em.model));
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    // The pre-relaxation heuristic would store the first point (type 9) on the
    // all-binary instances: the root's own rounding is what is tested here.
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_BRANCH_LIMIT, 0), 0);
    ASSERT_EQ(KXsetMIPCallback(em.model, on_solution, &seen), 0);
    int st = -1;
    const int rc = KXsolveMIP(em.model, &st);
    ASSERT_TRUE(rc == 0 || rc == KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND) << rc;
    EXPECT_TRUE(st == KX_STATUS_FEASIBLE || st == KX_STATUS_OPTIMAL) << st;
    ASSERT_GT(seen.points, 0);
    EXPECT_EQ(seen.firstBranches, 0);
    EXPECT_EQ(seen.firstType, 4);
    EXPECT_EQ(seen.infeasible, 0);
    double obj = 0.0;
    std::vector<double> x(static_cast<size_t>(seen.n) + 1);
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    EXPECT_TRUE(seen.feasible(x.data()));
    // Every instance minimises: no feasible point lies below the optimum.
    EXPECT_GE(obj, it->second - 1e-6 * std::max(1.0, std::fabs(it->second)));
  }
}
