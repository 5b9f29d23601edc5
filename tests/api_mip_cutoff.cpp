// The objective cutoff of a MIP solve (KX_DPARAM_MIP_CUTOFFOBJ) on a model that MIP
// presolve solves by itself: the one point presolve leaves is a solution only when it
// reaches the cutoff, with the pre-relaxation pass (which runs a presolve of its own) on
// and off, and with presolve off, where branch and bound decides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

int count_solution(KXmodel, void *data, double, double *) {
  *static_cast<int *>(data) += 1;
  return 0;
}

// Five columns (three general integers, two continuous), each cost pushing it to one of
// its bounds; the row 3 x0 + 4 x3 <= 7 holds at those bounds.  Maximising
// -4 x0 - 3 x1 - 4 x2 - x3 - 6 x4 gives 50 at (-2, -3, -2, -1, -4); minimising the
// negated objective gives -50 at the same point.
void load_fixed_by_costs(KXmodel m, int sense) {
  const double f = sense == KX_MAX ? 1.0 : -1.0;
  const std::vector<double> c = {-4 * f, -3 * f, -4 * f, -1 * f, -6 * f}, b = {7};
  const std::vector<double> l = {-2, -3, -2, -1, -4}, u = {2, -2, -1, 4, 3}, val = {3, 4};
  const std::vector<int> beg = {0, 1, 1, 1, 2, 2}, idx = {0, 0};
  ASSERT_EQ(KXloadLPData(m, 1, 5, sense, 0.0, c.data(), b.data(), "L", 2, beg.data(), nullptr, val.data(),
                         idx.data(), l.data(), u.data()),
            0);
  ASSERT_EQ(KXloadVarType(m, "IIICC"), 0);
}

}  // namespace

TEST(ApiMipCutoff, PointLeftByPresolveIsASolutionOnlyWhenItReachesTheCutoff) {
  struct Case {
    int sense;
    double cutoff;
    bool solution;
  };
  const std::vector<Case> cases = {{KX_MAX, 50.5, false}, {KX_MAX, 49.5, true},
                                   {KX_MIN, -50.5, false}, {KX_MIN, -49.5, true}};
  for (const Case &k : cases) {
    for (int preHeu : {-1, 0}) {
      for (int preLevel : {-1, 0}) {
        SCOPED_TRACE(std::string(k.sense == KX_MAX ? "max" : "min") + " cutoff " + std::to_string(k.cutoff) +
                     (preHeu ? " pass on" : " pass off") + (preLevel ? " presolve" : " no presolve"));
        EnvModel em;
        load_fixed_by_costs(em.model, k.sense);
        ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_CUTOFFOBJ, k.cutoff), 0);
        if (preHeu == 0) {
          ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
        }
        if (preLevel == 0) {
          ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
        }
        int heard = 0;
        ASSERT_EQ(KXsetMIPCallback(em.model, count_solution, &heard), 0);
        int st = -1;
        ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
        int infoStatus = -1;
        ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_STATUS, &infoStatus), 0);
        EXPECT_EQ(infoStatus, st);
        if (k.solution) {
          EXPECT_EQ(st, KX_STATUS_OPTIMAL);
          double obj = 0;
          std::vector<double> x(5);
          ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
          EXPECT_NEAR(obj, k.sense == KX_MAX ? 50.0 : -50.0, 1e-9);
          EXPECT_GE(heard, 1);
        } else {
          EXPECT_EQ(st, KX_STATUS_INFEASIBLE);
          EXPECT_EQ(heard, 0);
        }
        // The cutoff reads back as the host set it.
        double cutoff = 0;
        ASSERT_EQ(KXgetModelDouParameter(em.model, KX_DPARAM_MIP_CUTOFFOBJ, &cutoff), 0);
        EXPECT_EQ(cutoff, k.cutoff);
      }
    }
  }
}
