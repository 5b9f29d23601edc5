// MIP presolve through KXsolveMIP on forcing rows whose limit meets the right-hand side
// only to within the tolerance: the columns fixed there must still meet the rows as
// loaded (not only to the tolerance), and the optimum must be the model's own.
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"

using namespace mipapi;

namespace {

// |x| through a switched split, with x fixed at v: x = p - q, w = p + q, p <= M s,
// q <= M (1 - s), s binary, opt w.  Columns x, p, q, w, s.  The optimum is |v| for
// either sense.  Presolve fixes x, tightens p and q from the split row and then finds
// the split row, or a switch row, forcing at those tightened bounds.
kxtest::DenseLp split_abs(double v, int sense) {
  const double M = 1e5;
  kxtest::DenseLp lp;
  lp.sense = sense;
  lp.c = {0, 0, 0, 1, 0};
  lp.l = {v, 0, 0, 0, 0};
  lp.u = {v, M, M, M, 1};
  lp.a = {{0, -1, -1, 1, 0}, {0, 1, 0, 0, -M}, {0, 0, 1, 0, M}, {1, -1, 1, 0, 0}};
  lp.b = {0, 0, M, 0};
  lp.types = "ELLE";
  return lp;
}

}  // namespace

TEST(MipPresolveForcingRows, SwitchedSplitMeetsItsRowsAtTheOptimum) {
  // Values where the fixings once sat on bounds loosened by 1e-9 (|v| + 1) past the
  // split row, which then missed by that much and gave an optimum past |v|.
  const std::vector<double> values = {4.9298781055740148, -0.018726035906432958, 2.3402534605617333,
                                      -1.144118556847014, 4.7843559247137115,  -2.7877228812305583,
                                      3.2054897646589264, 6.5,                  -3.75,
                                      1234.5678901234};
  for (const int sense : {KX_MIN, KX_MAX}) {
    for (const double v : values) {
      SCOPED_TRACE(testing::Message() << "v = " << v << (sense == KX_MIN ? " min" : " max"));
      const kxtest::DenseLp lp = split_abs(v, sense);
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, "CCCCB"), 0);
      const Result r = solve(em.model);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      const double t = 1e-11 * (1.0 + std::fabs(v));
      EXPECT_NEAR(r.obj, std::fabs(v), t);
      EXPECT_LE(kxtest::row_relative_miss(lp, r.x), 1e-11);
      EXPECT_NEAR(r.x[1] - r.x[2], v, t);
      EXPECT_NEAR(r.x[3], r.x[1] + r.x[2], t);
    }
  }
}
