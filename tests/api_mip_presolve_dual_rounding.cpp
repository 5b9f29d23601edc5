// The dual sweep lowers an integer column that its cost pushes down to the least value at
// which its rows still hold, rounded up to an integer.  It rounded down whenever that
// value lay within 1e-9 of an integer below, in the column's own units.  Times a big
// coefficient that is a miss of several feasibility tolerances: with the column fixed at
// the rounded value its row could no longer hold, and presolve called the model
// infeasible.  Each case is a small model of one integer w or x forced to 0 by a row with
// a tiny coefficient, an equality choosing one of two binaries, and a big-M row that
// needs the binary the cost pushes down at a value of about 1e-10 or more: that binary
// must be 1.  The optima come from enumerating the eight integer points; each is reached
// at one point only.
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

using namespace mipapi;
using namespace mipfam;

TEST(ApiMipPresolveDualRounding, BigCoefficientThresholdRoundsUp) {
  struct Case {
    const char *name;
    kxtest::DenseLp lp;
    double opt;
    std::vector<double> point;
  };
  std::vector<Case> cases(4);
  {
    Case &c = cases[0];
    c.name = "w - 69646.6 b <= -6.4e-6";
    c.lp.sense = KX_MIN;
    c.lp.c = {3, -2, 0};
    c.lp.l = {-1, 0, 0};
    c.lp.u = {0, 1, 1};
    c.lp.a = {{9.35880075094708275e-5, 0, 0},
              {0, 1, 1},
              {1, 0, 1},
              {1, 0, -69646.599302908725804},
              {1, 0.99999358800750948184, 0}};
    c.lp.types = "GEGLG";
    c.lp.b = {-1.4323327138070219e-18, 1, 0, -6.4119924905195914e-6, -6.4119924905195914e-6};
    c.opt = 0.0;
    c.point = {0, 0, 1};
  }
  {
    Case &c = cases[1];
    c.name = "the same with w >= -0.9999 as the first row";
    c.lp = cases[0].lp;
    c.lp.a[0] = {1, 0, 0};
    c.lp.b[0] = -0.99990641199249048;
    c.opt = 0.0;
    c.point = {0, 0, 1};
  }
  {
    Case &c = cases[2];
    c.name = "x + 3392.3 z >= 2.8e-6";
    c.lp.sense = KX_MIN;
    c.lp.c = {-2, 0, 2};
    c.lp.l = {0, 0, 0};
    c.lp.u = {1, 1, 1};
    c.lp.a = {{9.71857308459389557e-5, 0, 0},
              {0, 1, 1},
              {1, -0.99999718573084595, 0},
              {1, 0, -3312200.9155358793214},
              {1, 0, 3392.29761412113020924}};
    c.lp.types = "LELLG";
    c.lp.b = {-4.289798361369404e-17, 1, 2.81426915400713288e-6, 0, 2.81426915400713288e-6};
    c.opt = 2.0;
    c.point = {0, 0, 1};
  }
  {
    Case &c = cases[3];
    c.name = "w - 36895.2 y <= -2.0e-6";
    c.lp.sense = KX_MIN;
    c.lp.c = {2, 0, -2};
    c.lp.l = {-1, 0, 0};
    c.lp.u = {0, 1, 1};
    c.lp.a = {{9.79730618305696410e-5, 0, 0},
              {0, 1, 1},
              {1, 1, 0},
              {1, -36895.212241136090597, 0},
              {1, 0, 3127957}};
    c.lp.types = "GEGLG";
    c.lp.b = {-4.384666051461886e-18, 1, 0, -2.0269381694237302e-6, -2.0269381694237302e-6};
    c.opt = 0.0;
    c.point = {0, 1, 0};
  }
  for (const Case &c : cases) {
    for (int level : {2, -1}) {
      SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(level));
      const Result r = solve_at(c.lp, "III", level, false);
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      if (r.rc != 0 || r.status != KX_STATUS_OPTIMAL || r.x.size() != 3u) continue;
      EXPECT_NEAR(r.obj, c.opt, 1e-9);
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(r.x[j], c.point[j], 1e-6) << "column " << j;
      EXPECT_TRUE(feasible(c.lp, "III", r.x, 1e-9));
    }
  }
}
