// The hyperbolic operators and their inverses keep full relative accuracy over the
// whole range of their argument: far out in the tails, next to zero and next to the
// branch point of ACOSH, with slopes and value ranges that agree with the values.
// Reference values from mpmath at 40 digits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kavor.h"
#include "unit_eval_support.h"

namespace {

using evaltest::cat;
using evaltest::op;
using evaltest::var;
using evaltest::Words;

class Hyperbolic : public evaltest::EvalModel {};

TEST_F(Hyperbolic, ValuesAndSlopesOverTheWholeRange) {
  struct Case {
    int code;
    double x, value, slope;
  };
  const std::vector<Case> cases{
      {EP_ASINH, -1e8, -19.113827924512311, 9.9999999999999995e-9},
      {EP_ASINH, -1e4, -9.903487555036128, 9.9999999500000004e-5},
      {EP_ASINH, 1e-17, 1e-17, 1.0},
      {EP_ASINH, 1e200, 461.21016577936908, 1e-200},
      {EP_ACOSH, 1e200, 461.21016577936908, 1e-200},
      {EP_ACOSH, 1.0000004813521166, 0.00098117488552615231, 1019.1861352149043},
      {EP_ATANH, 1e-12, 1e-12, 1.0},
      {EP_ATANH, -0.0645191403967887, -0.064608889691809308, 1.0041801201450869},
      {EP_TANH, 800.0, 1.0, 0.0},
      {EP_TANH, -720.0, -1.0, 0.0},
      {EP_TANH, 0.3, 0.2913126124515909, 0.91513696182662921},
  };
  std::vector<Words> rows;
  for (const Case &c : cases) rows.push_back(cat({var(0), op(c.code)}));
  ASSERT_EQ(load(cat({var(0), var(1), op(EP_MULTIPLY)}), rows, 2, {}, -1e300, 1e300), 0);
  for (size_t r = 0; r < cases.size(); ++r) {
    const Case &c = cases[r];
    SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.x);
    const std::vector<double> x{c.x, 0.0};
    int rc = -1;
    const double v = value(1, static_cast<int>(r), x, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NEAR(v, c.value, 4e-16 * std::fabs(c.value));
    const double d = forward_partial(1, static_cast<int>(r), x, 0, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NEAR(d, c.slope, 1e-14 * std::fabs(c.slope));
    EXPECT_NEAR(reverse(1, static_cast<int>(r), x, 2)[0], c.slope, 1e-14 * std::fabs(c.slope));
  }
}

TEST_F(Hyperbolic, RangesEncloseTheValuesAtTheEnds) {
  // Each box with its function values at the two ends.
  struct Case {
    int code;
    double lo, up, fLo, fUp;
  };
  const std::vector<Case> cases{
      {EP_ASINH, -1e4, -9150.30234620858, -9.903487555036128, -9.8146893845709364},
      {EP_ASINH, -1e8, -1e7, -19.113827924512311, -16.811242831518268},
      {EP_ACOSH, 1.0000000000001, 1.0000004813521166, 4.4703483581542597e-7,
       0.00098117488552615231},
      {EP_ATANH, -0.1253466329362235, -0.0645191403967887, -0.1260093647019007,
       -0.064608889691809308},
      {EP_ATANH, -1e-12, -5e-13, -1e-12, -5e-13},
      {EP_TANH, 700.0, 900.0, 1.0, 1.0},
  };
  std::vector<Words> rows;
  for (const Case &c : cases) rows.push_back(cat({var(0), op(c.code)}));
  ASSERT_EQ(load(cat({var(0), var(1), op(EP_MULTIPLY)}), rows, 2, {}, -1e300, 1e300), 0);
  for (size_t r = 0; r < cases.size(); ++r) {
    const Case &c = cases[r];
    SCOPED_TRACE(testing::Message() << "code " << c.code << " over [" << c.lo << ", " << c.up << "]");
    const std::vector<double> l{c.lo, 0.0}, u{c.up, 0.0};
    double lo = 0.0, up = 0.0;
    ASSERT_EQ(KXexecuteInstruct(model, 3, 1, static_cast<int>(r), 0, 0, 0, nullptr, l.data(),
                                u.data(), nullptr, nullptr, &lo, &up),
              0);
    EXPECT_LE(lo, c.fLo);
    EXPECT_GE(up, c.fUp);
    // Outward rounding widens by a few units in the last place, not more.
    EXPECT_NEAR(lo, c.fLo, 1e-14 * (1e-12 + std::fabs(c.fLo)));
    EXPECT_NEAR(up, c.fUp, 1e-14 * (1e-12 + std::fabs(c.fUp)));
  }
}

}  // namespace
