// The objective value that KXsolveGOP reports with its point is the model's objective at
// that point.  The box search carries the objective as a column whose defining row holds
// only within the feasibility tolerance, and on these small convex MIQPs its value lay
// 1e-6 to 2.5e-6 below the objective of the point reported with it (0.99999905 at an
// integer point whose objective is 1).
//
// How near the point lies to the optimum follows the search's own tolerances: it proves
// the objective column's value within KX_DPARAM_GOP_OPTTOL of its bound, and the point
// meets that column's defining row, like the model's rows, only within the feasibility
// tolerance of the local solves.  Which point a run ends with depends on how far its
// time-capped sub-solves got: on a loaded machine the objective at the point has been
// seen 1.75e-6 above the optimum and 1.1e-6 below it, and the bound 2.8e-6 below it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// c'x + sum of q x_i x_j over the terms, a diagonal term counted half (the models'
// quadratic sections hold each pair once).
struct Term {
  int i, j;
  double q;
};

struct Case {
  const char *file;
  double optimum;
  std::vector<double> c;
  std::vector<Term> q;
};

double objective(const Case &t, const std::vector<double> &x) {
  double v = 0.0;
  for (size_t j = 0; j < t.c.size(); ++j) v += t.c[j] * x[j];
  for (const Term &e : t.q) v += (e.i == e.j ? 0.5 : 1.0) * e.q * x[e.i] * x[e.j];
  return v;
}

// Optima by enumerating the integer columns, each continuous part solved by an
// interior-point method from three starts: -1/4 at (1, -2, -3, 1.5), and 1 at the integer
// point (1, 1, 1, 1) of the second model, whose columns are all integer.
const Case kCases[] = {
    {"gop_miqp_objective_at_point.mps",
     -0.25,
     {-4, 7, -2, -7},
     {{0, 0, 6}, {0, 1, 1}, {0, 2, -2}, {0, 3, -4}, {1, 1, 5}, {1, 3, -3}, {2, 2, 1}, {2, 3, 2}, {3, 3, 6}}},
    {"gop_miqp_objective_at_point_2.mps",
     1.0,
     {1, -3, 2, 0},
     {{0, 0, 5}, {0, 1, -2}, {0, 2, 2}, {0, 3, -4}, {1, 1, 1}, {1, 3, 1}, {2, 2, 5}, {2, 3, -4}, {3, 3, 5}}},
};

}  // namespace

TEST(GopObjectiveAtPoint, ReportedObjectiveIsThatOfThePoint) {
  for (const Case &t : kCases) {
    SCOPED_TRACE(t.file);
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/" + t.file).c_str(), 0), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    std::vector<double> x(t.c.size(), 0.0);
    ASSERT_EQ(KXgetMIPPrimalSolution(em.model, x.data()), 0);
    const double atPoint = objective(t, x);
    double optTol = 0.0, feasTol = 0.0;
    ASSERT_EQ(KXgetModelDouParameter(em.model, KX_DPARAM_GOP_OPTTOL, &optTol), 0);
    ASSERT_EQ(KXgetModelDouParameter(em.model, KX_DPARAM_NLP_FEASTOL, &feasTol), 0);
    // The gap tolerance plus the infeasibility that the search accepts in a point whose
    // objective improves on the incumbent's by less than ten gap tolerances.
    const double scale = 1.0 + std::fabs(t.optimum);
    const double pointTol = (optTol + 10 * feasTol) * scale;
    EXPECT_NEAR(atPoint, t.optimum, pointTol);
    double obj = 0.0, mipObj = 0.0, bound = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_OBJ, &obj), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &mipObj), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_BESTBOUND, &bound), 0);
    const double tol = 1e-9 * (1.0 + std::fabs(atPoint));
    EXPECT_NEAR(obj, atPoint, tol);
    EXPECT_NEAR(mipObj, atPoint, tol);
    EXPECT_LE(bound, obj + tol);
    // The bound is a lower bound of the optimum, and the gap between the point's
    // objective and the bound closes within the same tolerances.
    EXPECT_LE(bound, t.optimum + optTol * scale);
    EXPECT_LE(obj - bound, pointTol);
  }
}
