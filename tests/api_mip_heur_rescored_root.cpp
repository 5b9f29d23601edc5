// The set-row fixing heuristic adds its no-good row at the root and solves the
// relaxation again; the branching scores then keep that relaxation's reduced costs as the
// root's, with its objective, and node tightening bounds continuous columns by them
// against the incumbent.  Reduced costs left over from an earlier relaxation, paired with
// the new objective, cut the optimum off: here x1 <= 0.135 while the optimum has
// x1 = 0.161, and the search answered -3.6678.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api_mip_support.h"

namespace {

// Three set rows over switch binaries (x8..x16) that turn the columns x1..x6 on, with
// x0 in {-1, 0, 1} and x7 in {0, 1, 2}.  Its optimum -3.76357905 (at x1 = 0.1614,
// x4 = 0.7522, x5 = -1) was found by enumerating the integer points with an LP for the
// continuous columns (Clp) of each, on the model's full-precision data.
kxtest::DenseLp switched_sets() {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {-4, 3, 4, 5, 1, 5, 0, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  lp.a = {{0, -1, 0, 1, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {-1, 0, 0, 3, 2, 1, 1, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {1, -2, 3, 0, 0, -2, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {2, 0, 0, 0, 1, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {-2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {3, 0, -2, -3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 1, 0, 0, 0, 0, 0, -1.165201444, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, -2, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, -2, -2, 0, 0, 0, 0, 0},
          {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, -1.165201444, -1.165201444, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0},
          {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1.747802165, 0, 0, 0},
          {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.9478287536, 0, 0},
          {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, -2, 0},
          {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1},
          {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1},
          {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}};
  lp.b = {-2.704422257, 0.2179746215, -2, 1.677184588, 0.3250399296, 1.895657507, -0.4956043309, 1.504395669,
          0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  lp.types = "GGGLGLGELLLLLLLLLLLLLG";
  lp.l = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  lp.u = {1, 1, 4, 4, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  return lp;
}

constexpr double kOptimum = -3.76357905;

}  // namespace

TEST(MipHeurRescoredRoot, TreeBoundsKeepTheOptimum) {
  const kxtest::DenseLp lp = switched_sets();
  const std::string types = "ICCCCCCIIIIIIIIII";
  // Presolve off with the heuristics at work (the fault), and the heuristics off as the
  // reference run.
  struct Run {
    int presolve, heuristics;
  };
  for (const Run run : {Run{0, -1}, Run{0, 0}, Run{-1, -1}}) {
    mpstest::EnvModel em;
    ASSERT_EQ(mipapi::load_mip(em.model, lp, types), 0);
    if (run.presolve >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, run.presolve), 0);
    }
    if (run.heuristics >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, run.heuristics), 0);
    }
    const mipapi::Result r = mipapi::solve(em.model);
    const std::string what =
        "presolve " + std::to_string(run.presolve) + " heuristics " + std::to_string(run.heuristics);
    ASSERT_EQ(r.rc, 0) << what;
    EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << what;
    EXPECT_NEAR(r.obj, kOptimum, 1e-6) << what;
    ASSERT_EQ(r.x.size(), lp.c.size()) << what;
    EXPECT_LE(kxtest::row_relative_miss(lp, r.x), 1e-7) << what;
  }
}
