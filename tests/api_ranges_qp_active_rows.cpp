// Cost ranges of a quadratic solution whose active rows are of both inequality types.
// The linear model around the solution holds the active rows as equalities; the cost
// ranges read the sign of each active row's dual by the row's own type, so the rows
// must get back 'G' and 'L' as they were.
//
// min x0 + 2x1 + x2 + x2^2  s.t.  r0: x0 + x1 >= 2,  r1: x0 - x1 <= 1,  0 <= x <= 5.
// The optimum (1.5, 0.5, 0) is a vertex: both rows active, x0 and x1 basic, x2 at its
// lower bound with gradient 1.  Duals y0 = 1.5 (r0), y1 = -0.5 (r1).  By hand, the
// vertex stays optimal while y0 = (c0 + c1)/2 >= 0 and y1 = (c0 - c1)/2 <= 0:
//   c0 in [-2, 2]: down 3, up 1;   c1 >= 1: down 1, up without limit;
//   x2 may get cheaper by its reduced cost 1, dearer without limit.
// The same model maximising the negated objective has the same optimum and the
// mirrored ranges (down and up exchanged).  The bound ranges are those of the vertex:
// x2, fixed at 0 only for the solve of the linear model, keeps the room of its bounds.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kavor.h"

namespace {

constexpr double kInf = 1e30;

struct ActiveRowsCase {
  const char *name;
  int sense;
};

void PrintTo(const ActiveRowsCase &c, std::ostream *os) { *os << c.name; }

class RangesQpActiveRows : public ::testing::TestWithParam<ActiveRowsCase> {};

TEST_P(RangesQpActiveRows, CostRangesKeepTheRowTypes) {
  const ActiveRowsCase cs = GetParam();
  int rc = 0;
  KXenv env = KXcreateEnv(&rc);
  ASSERT_NE(env, nullptr);
  KXmodel m = KXcreateModel(env, &rc);
  ASSERT_NE(m, nullptr);
  const double s = cs.sense == KX_MAX ? -1.0 : 1.0;
  const double c[] = {s * 1, s * 2, s * 1}, b[] = {2, 1}, l[] = {0, 0, 0}, u[] = {5, 5, 5};
  const double a[] = {1, 1, 1, -1};
  const int beg[] = {0, 2, 4, 4}, rows[] = {0, 1, 0, 1};
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0), 0);
  ASSERT_EQ(KXloadLPData(m, 2, 3, cs.sense, 0, c, b, "GL", 4, beg, nullptr, a, rows, l, u), 0);
  const int qr[] = {-1}, q1[] = {2}, q2[] = {2};
  const double qv[] = {s * 2};
  ASSERT_EQ(KXloadQCData(m, 1, qr, q1, q2, qv), 0);
  ASSERT_EQ(KXoptimize(m, KX_METHOD_NLP, nullptr), 0);
  std::vector<double> x(3);
  ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  ASSERT_NEAR(x[0], 1.5, 1e-6);
  ASSERT_NEAR(x[1], 0.5, 1e-6);
  ASSERT_NEAR(x[2], 0.0, 1e-6);

  std::vector<double> cd(2, -1), ci(2, -1), od(3, -1), oi(3, -1), bd(3, -1), bi(3, -1);
  int status = 0;
  ASSERT_EQ(KXgetNLPRanges(m, &status, cd.data(), ci.data(), od.data(), oi.data(), bd.data(),
                           bi.data()),
            0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  // Minimisation: (down, up) per column; maximisation the mirror.
  const double down[] = {3, 1, 1}, up[] = {1, kInf, kInf};
  for (int j = 0; j < 3; ++j) {
    const double wantDec = cs.sense == KX_MAX ? up[j] : down[j];
    const double wantInc = cs.sense == KX_MAX ? down[j] : up[j];
    if (wantDec >= kInf) EXPECT_GE(od[j], kInf) << "column " << j;
    else EXPECT_NEAR(od[j], wantDec, 1e-6) << "column " << j;
    if (wantInc >= kInf) EXPECT_GE(oi[j], kInf) << "column " << j;
    else EXPECT_NEAR(oi[j], wantInc, 1e-6) << "column " << j;
  }
  // The right-hand sides by hand: x0 = (b0 + b1)/2 and x1 = (b0 - b1)/2 stay in
  // [0, 5]: r0 may fall by 1 and rise by 7, r1 fall by 3 and rise by 1.
  EXPECT_NEAR(cd[0], 1, 1e-6);
  EXPECT_NEAR(ci[0], 7, 1e-6);
  EXPECT_NEAR(cd[1], 3, 1e-6);
  EXPECT_NEAR(ci[1], 1, 1e-6);

  // Bound ranges: x0 and x1 are basic (their distances to the bounds); x2 may have its
  // lower bound raised to its upper bound 5 (it is in no row) and lowered freely.
  const double bdWant[] = {3.5, 4.5, kInf}, biWant[] = {1.5, 0.5, 5};
  for (int j = 0; j < 3; ++j) {
    if (bdWant[j] >= kInf) EXPECT_GE(bd[j], kInf) << "column " << j;
    else EXPECT_NEAR(bd[j], bdWant[j], 1e-6) << "column " << j;
    EXPECT_NEAR(bi[j], biWant[j], 1e-6) << "column " << j;
  }

  // The model keeps its own row types.
  std::string types(3, '\0');
  ASSERT_EQ(KXgetLPData(m, nullptr, nullptr, nullptr, nullptr, &types[0], nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(types.substr(0, 2), "GL");
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

INSTANTIATE_TEST_SUITE_P(Senses, RangesQpActiveRows,
                         ::testing::Values(ActiveRowsCase{"minimise", KX_MIN},
                                           ActiveRowsCase{"maximise", KX_MAX}),
                         [](const ::testing::TestParamInfo<ActiveRowsCase> &i) {
                           return std::string(i.param.name);
                         });

}  // namespace
