// Node solves of small mixed-integer models with two nearly parallel rows of entries
// 3e14 and 6e14 and right-hand sides of -2.5e28 and -1e29, beside a column with the
// wide bounds [-1e5, 1e5].  The slacks of those rows lie beyond the truncation bound
// that the boxed dual mode of the branch and bound puts in place of their infinite
// bounds; a row leaving over such an artificial bound proves no infeasibility.  A
// feasible root LP was once declared infeasible at iteration 0, so the model came back
// infeasible, or with a worse point from a later node.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"
#include "kavor.h"

namespace {

struct Case {
  const char *file;
  int presolve;
  int treePresolve;
};

// In both models x0 <= 7.5 bounds the objective -x0 from below, and the point
// x = (7.5, 7.5, 0, 1, -23.0232605217, 2.75) meets every row of the first, the
// tangent row R9 within 1e-12 (checked by hand); the second is the same model before
// its root reductions, so -7.5 is the optimum of both.
const Case kCases[] = {
    {"mip_node_huge_rows.mps", 0, 0},
    {"mip_node_huge_rows.mps", 0, -1},
    {"mip_node_huge_rows_2.mps", 0, -1},
    {"mip_node_huge_rows_2.mps", -1, -1},
};
constexpr double kOptimum = -7.5;

}  // namespace

TEST(MipNodeHugeRows, FeasibleNodeKeepsItsOptimum) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " presolve " + std::to_string(c.presolve) + " tree " +
                 std::to_string(c.treePresolve));
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), 0), 0);
    if (c.presolve >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, c.presolve), 0);
    }
    if (c.treePresolve >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL_TREE, c.treePresolve), 0);
    }
    int status = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    double obj = 0.0;
    EXPECT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &obj), 0);
    EXPECT_NEAR(obj, kOptimum, 1e-6);
  }
}
