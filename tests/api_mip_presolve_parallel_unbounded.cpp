// Parallel continuous columns in MIP presolve: a class whose members can trade their
// share of the rows without end (a ray of the model) must keep that ray.  The model is
// unbounded, and with an upper bound on the cheap member it has a finite optimum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_mip_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

// Twelve columns, maximised.  Columns 2, 8 and 10 are parallel (6, 6, 0 against
// -1, -1, 0) in two rows that bound the same sum from both sides.  Raising x8 by t and
// x10 by 6t keeps every row and gains 28t: unbounded while x8 has no upper bound.  With
// x8 <= 10 the optimum is 560, with x8 <= 2 it is 336 (both found by enumerating every
// integer assignment and solving the rest with Clp), at x8 on that bound.
kxtest::DenseLp parallel_class(double x8Upper) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {-2, 0, -1, -9, 7, -5, 5, -4, -8, 0, 6, 8};
  lp.l = {0, 0, -1e30, 0, 0, 0, -3, -4, -4, 0, -1e30, 0};
  lp.u = {1, 3, 3, 8, 1, 1, -2, -1, x8Upper, 1, 1e30, 1};
  lp.a = {{6, -6, 6, 0, 0, 0, 4, 0, 6, 0, -1, 0},
          {6, -6, 6, 0, 0, 0, 4, 0, 6, 0, -1, 0},
          {-3, 0, 0, 5, 0, 1, 3, -2, 0, 4, 0, 0}};
  lp.b = {-28, -25, 37};
  lp.types = "GLL";
  return lp;
}

const char *const kTypes = "BICCBBIICBCB";

}  // namespace

TEST(ApiMipPresolveParallelColumns, ClassThatTradesWithoutEndStaysUnbounded) {
  struct Case {
    double x8Upper;
    bool unbounded;
    double optimum;
  };
  const std::vector<Case> cases = {{1e30, true, 0.0}, {10.0, false, 560.0}, {2.0, false, 336.0}};
  // Default presolve, probing only, duplicate columns and rows only, no presolve; each
  // without and with the pre-relaxation pass (which runs a presolve of its own).
  struct Setting {
    int level, preHeu;
  };
  std::vector<Setting> settings;
  for (int level : {-1, 4, 32, 0})
    for (int preHeu : {0, 1}) settings.push_back({level, preHeu});
  for (const Case &k : cases) {
    for (const Setting &g : settings) {
      const std::string x8 = k.x8Upper < 1e30 ? "x8 <= " + std::to_string(k.x8Upper) : "x8 free above";
      SCOPED_TRACE(x8 + " presolve level " + std::to_string(g.level) + (g.preHeu ? " with" : " without") +
                   " the pre-relaxation pass");
      const kxtest::DenseLp lp = parallel_class(k.x8Upper);
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, kTypes), 0);
      Original orig;
      orig.read(em.model);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, g.preHeu), 0);
      if (g.level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, g.level), 0);
      }
      const Result r = solve(em.model);
      ASSERT_EQ(r.rc, 0);
      if (k.unbounded) {
        EXPECT_TRUE(r.status == KX_STATUS_UNBOUNDED || r.status == KX_STATUS_INFORUNB) << r.status;
      } else {
        EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
        EXPECT_NEAR(r.obj, k.optimum, 1e-6);
        EXPECT_LE(orig.violation(r.x), 1e-6);
        EXPECT_NEAR(orig.objective(r.x), r.obj, 1e-6);
      }
    }
  }
}
