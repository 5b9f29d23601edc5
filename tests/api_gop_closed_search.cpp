// The box search on small convex mixed-integer models that it closes: every box is
// excluded, the final bound meets the incumbent, and the run reports a proven optimum
// (status 1 in the global record, in the integer record and through pnStatus) with its
// point.  In these models the incumbent's integer coordinates carry rounding errors of
// 1e-13 to 1e-11, which keep the point outside every box whose integer bounds were
// rounded to whole numbers, so that no box is closed with the incumbent in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

struct Case {
  const char *file;
  double optimum;
  std::vector<double> point;
};

// Optima and points by enumerating the integer columns, each continuous part solved by
// an interior-point method from three starts; the last case also by hand: with x0 = 0
// the objective -4 x1 + 1.5 x1^2 falls up to the bound x1 <= 1, giving -2.5, and
// x0 = 1 gives 3.
const Case kCases[] = {
    {"gop_miqp_closed_search.mps", 4.011343495, {2, 1, 1.927328158, -0.9273281576, -1}},
    {"gop_miqp_closed_search_2.mps", -1.0, {0, 0, 1}},
    {"gop_miqp_closed_search_3.mps", -2.5, {0, 1}},
};

}  // namespace

TEST(GopClosedSearch, ClosedSearchReportsTheProvenOptimum) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.file);
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), 0), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    int gopStatus = -1, mipStatus = -1;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_GOP_STATUS, &gopStatus), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_STATUS, &mipStatus), 0);
    EXPECT_EQ(gopStatus, KX_STATUS_OPTIMAL);
    EXPECT_EQ(mipStatus, KX_STATUS_OPTIMAL);
    double obj = 0.0, bound = 0.0, mipObj = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_OBJ, &obj), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_BESTBOUND, &bound), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &mipObj), 0);
    const double tol = 1e-6 * (1.0 + std::fabs(c.optimum));
    EXPECT_NEAR(obj, c.optimum, tol);
    EXPECT_NEAR(mipObj, c.optimum, tol);
    EXPECT_NEAR(bound, obj, tol);
    EXPECT_LE(bound, obj + 1e-9);
    std::vector<double> x(c.point.size(), -99.0);
    ASSERT_EQ(KXgetMIPPrimalSolution(em.model, x.data()), 0);
    for (size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], c.point[j], 1e-5) << "column " << j;
  }
}
