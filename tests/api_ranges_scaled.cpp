// Sensitivity ranges of a badly scaled model, with the kept work scaled or not: a column measured in millionths (y in
// [-1e-6, 1e-6]) moves by 1e-8 per unit of the right-hand side of row 0, of the lower
// bound of z and (as a dual) of the cost of y.  Those tableau entries are far below
// the pivot tolerance in the model's units but of ordinary size in the scaled problem
// the simplex factor belongs to, and they are what limits the ranges:
//
//   min z   s.t.  r0: x = 0,  r1: y - 1e-8 x - 1e-8 z = 0,
//                 x in [-1000, 1000], y in [-1e-6, 1e-6], z >= 0.
//
// The optimal basis (x, y basic, z at 0) is unique and nondegenerate; by hand:
//   - b0 may move by +-100 (y = 1e-8 b0 reaches +-1e-6; x's bounds allow 1000);
//   - z's lower bound may move by +-100 (y = 1e-8 z);
//   - c_y may fall by 1e8 and rise without limit (d_z = 1 + 1e-8 dc_y >= 0);
//   - c_x and c_z (reduced cost 1) as for any nondegenerate column.
#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

constexpr double kInf = 1e30;

kxtest::DenseLp micro_column_lp() {
  kxtest::DenseLp lp;
  lp.c = {0.0, 0.0, 1.0};
  lp.l = {-1000.0, -1e-6, 0.0};
  lp.u = {1000.0, 1e-6, kInf};
  lp.b = {0.0, 0.0};
  lp.types = "EE";
  lp.a = {{1.0, 0.0, 0.0}, {-1e-8, 1.0, -1e-8}};
  return lp;
}

struct ScaledCase {
  int method;
  int prelevel;     // -1 keeps the default (presolve on)
  int paramId = 0;  // a further model parameter set before the solve (0: none)
  int paramValue = 0;
};

class RangesScaled : public ::testing::TestWithParam<ScaledCase> {};

void expect_rel(double got, double want, const char *what) {
  if (want >= kInf) {
    EXPECT_GE(got, kInf) << what;
  } else {
    EXPECT_NEAR(got, want, 1e-6 * want) << what;
  }
}

TEST_P(RangesScaled, TinyEntriesOfAMicroColumnLimitTheRanges) {
  const ScaledCase c = GetParam();
  EnvModel em;
  ASSERT_NE(em.model, nullptr);
  ASSERT_EQ(kxtest::load(em.model, micro_column_lp()), 0);
  if (c.prelevel >= 0) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, c.prelevel), 0);
  }
  if (c.paramId != 0) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, c.paramId, c.paramValue), 0);
  }
  int status = 0;
  ASSERT_EQ(KXoptimize(em.model, c.method, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);

  double rdec[2], rinc[2], odec[3], oinc[3], bdec[3], binc[3];
  ASSERT_EQ(KXgetConstraintRanges(em.model, rdec, rinc), 0);
  ASSERT_EQ(KXgetObjectiveRanges(em.model, odec, oinc), 0);
  ASSERT_EQ(KXgetBoundRanges(em.model, bdec, binc), 0);
  int cs[3], rs[2];
  ASSERT_EQ(KXgetBasis(em.model, cs, rs), 0);
  ASSERT_GE(cs[0], 0);
  ASSERT_GE(cs[1], 0);
  ASSERT_EQ(cs[2], KX_BASTYPE_ATLO);

  expect_rel(rdec[0], 100.0, "b0 decrease");
  expect_rel(rinc[0], 100.0, "b0 increase");
  expect_rel(bdec[2], 100.0, "z lower bound decrease");
  expect_rel(binc[2], 100.0, "z lower bound increase");
  expect_rel(bdec[0], 1000.0, "x upper bound decrease");
  expect_rel(binc[0], 1000.0, "x lower bound increase");
  expect_rel(odec[1], 1e8, "c_y decrease");
  expect_rel(oinc[1], kInf, "c_y increase");
  expect_rel(odec[0], kInf, "c_x decrease");
  expect_rel(oinc[0], kInf, "c_x increase");
  expect_rel(odec[2], 1.0, "c_z decrease");
  expect_rel(oinc[2], kInf, "c_z increase");
}

INSTANTIATE_TEST_SUITE_P(Methods, RangesScaled,
                         ::testing::Values(ScaledCase{KX_METHOD_PRIMAL_SIMPLEX, 0},
                                           ScaledCase{KX_METHOD_DUAL_SIMPLEX, 0},
                                           ScaledCase{KX_METHOD_BARRIER, 0},
                                           ScaledCase{KX_METHOD_PRIMAL_SIMPLEX, -1},
                                           ScaledCase{KX_METHOD_DUAL_SIMPLEX, -1},
                                           ScaledCase{KX_METHOD_BARRIER, -1}));

// The same ranges when the kept work holds no scale factors, or none for its columns:
// scaling switched off or done on the rows only, or the explicit dual, whose road
// ends on an unscaled work.  The entries are just as
// small in the model's units there, and they still limit the ranges.
INSTANTIATE_TEST_SUITE_P(
    UnscaledWork, RangesScaled,
    ::testing::Values(ScaledCase{KX_METHOD_PRIMAL_SIMPLEX, 0, KX_IPARAM_LP_SCALE, 0},
                      ScaledCase{KX_METHOD_DUAL_SIMPLEX, 0, KX_IPARAM_LP_SCALE, 0},
                      ScaledCase{KX_METHOD_BARRIER, 0, KX_IPARAM_LP_SCALE, 0},
                      ScaledCase{KX_METHOD_PRIMAL_SIMPLEX, -1, KX_IPARAM_LP_SCALE, 0},
                      ScaledCase{KX_METHOD_PRIMAL_SIMPLEX, 0, KX_IPARAM_LP_SCALE, 2},
                      ScaledCase{KX_METHOD_DUAL_SIMPLEX, 0, KX_IPARAM_LP_SCALE, 2},
                      ScaledCase{KX_METHOD_PRIMAL_SIMPLEX, 0, KX_IPARAM_PROB_TO_SOLVE, 2},
                      ScaledCase{KX_METHOD_DUAL_SIMPLEX, 0, KX_IPARAM_PROB_TO_SOLVE, 2},
                      ScaledCase{KX_METHOD_DUAL_SIMPLEX, -1, KX_IPARAM_PROB_TO_SOLVE, 2}));

}  // namespace
