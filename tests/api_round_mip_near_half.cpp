// KXgetRoundMIPsolution rounds each integer column to its nearest integer.  A value just
// below one half, 0.49999999999999994, is nearer 0 than 1; rounding it as floor(x + 0.5)
// takes it to 1, because the sum 0.99999999999999994 rounds to 1.0 in double precision.
#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

// min x0 + 2 x1 + 4 x2  s.t.  x0 + x1 + x2 <= 10,  x0, x1, x2 integer in [-5, 5].
void load_model(KXmodel m) {
  const double c[3] = {1, 2, 4}, b[1] = {10}, l[3] = {-5, -5, -5}, u[3] = {5, 5, 5};
  const double a[3] = {1, 1, 1};
  const int starts[4] = {0, 1, 2, 3}, rows[3] = {0, 0, 0};
  ASSERT_EQ(KXloadLPData(m, 1, 3, KX_MIN, 0.0, c, b, "L", 3, starts, nullptr, a, rows, l, u), 0);
  ASSERT_EQ(KXloadVarType(m, "III"), 0);
}

TEST(RoundMipNearHalf, ValuesJustBelowAHalfRoundToTheNearerInteger) {
  struct Case {
    const char *name;
    std::vector<double> x, rounded;
  };
  // Nearest integers, halves up: 0.49999999999999994 -> 0, 1.4999999999999998 -> 1,
  // 2.5 -> 3, -0.49999999999999994 -> 0, -2.5 -> -2.
  const Case cases[] = {
      {"just below one half", {0.49999999999999994, 1.4999999999999998, 2.5}, {0, 1, 3}},
      {"just below one half, second column", {1.0, 0.49999999999999994, -2.5}, {1, 0, -2}},
      {"just above minus one half", {-0.49999999999999994, 0.49999999999999994, 0.0}, {0, 0, 0}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    EnvModel em;
    load_model(em.model);
    std::vector<double> x(k.x);
    double obj = -1, viol = -1;
    int status = -1;
    ASSERT_EQ(KXgetRoundMIPsolution(em.model, x.data(), nullptr, &obj, &viol, &status, 0), 0);
    EXPECT_EQ(status, KX_STATUS_FEASIBLE);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(k.rounded[j], x[j]) << "column " << j;
    EXPECT_DOUBLE_EQ(k.rounded[0] + 2 * k.rounded[1] + 4 * k.rounded[2], obj);
    EXPECT_EQ(0.0, viol);
  }
}

}  // namespace
