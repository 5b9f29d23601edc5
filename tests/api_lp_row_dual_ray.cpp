// Unbounded LPs whose ray starts from the logical of a row with a right-hand side of
// 4.4e8 or -6.3e9.  Both simplex methods once stopped at a basis where that logical
// is nonbasic with a wrong-signed dual of 1.05e-4 or 3.4e-6 and no basic variable
// blocks its move, and answered "optimal": the write-back relaxed a row's dual
// infeasibility by 1e-12 times the row's right-hand side (4.4e-4 and 6.3e-3 here), so
// the check of the descaled solution saw a dual-feasible basis and ran no further
// pass.  The verdicts come from an exact rational simplex.
#include <gtest/gtest.h>

#include <string>

#include "kavor.h"
#include "test_paths.h"

namespace {

struct RowDualRayCase {
  const char *file;
  int method;
  int presolve;
};

class LpRowDualRay : public ::testing::TestWithParam<RowDualRayCase> {};

TEST_P(LpRowDualRay, EndsUnbounded) {
  const RowDualRayCase &c = GetParam();
  const std::string path = std::string(KAVOR_TEST_DATA) + "/" + c.file;
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(0, KXreadMPSFile(m, path.c_str(), 0));
  ASSERT_EQ(0, KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, c.presolve));
  int status = -1;
  ASSERT_EQ(0, KXoptimize(m, c.method, &status));
  EXPECT_EQ(KX_STATUS_UNBOUNDED, status);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

const char *const kRanged = "lp_row_dual_big_rhs_m6368.mps";
const char *const kOneRow = "lp_row_dual_big_rhs_m27891.mps";

INSTANTIATE_TEST_SUITE_P(
    Runs, LpRowDualRay,
    ::testing::Values(RowDualRayCase{kRanged, KX_METHOD_PRIMAL_SIMPLEX, 0},
                      RowDualRayCase{kRanged, KX_METHOD_PRIMAL_SIMPLEX, 126},
                      RowDualRayCase{kRanged, KX_METHOD_DUAL_SIMPLEX, 0},
                      RowDualRayCase{kRanged, KX_METHOD_DUAL_SIMPLEX, 126},
                      RowDualRayCase{kOneRow, KX_METHOD_PRIMAL_SIMPLEX, 0},
                      RowDualRayCase{kOneRow, KX_METHOD_PRIMAL_SIMPLEX, 126},
                      RowDualRayCase{kOneRow, KX_METHOD_DUAL_SIMPLEX, 0},
                      RowDualRayCase{kOneRow, KX_METHOD_DUAL_SIMPLEX, 126}),
    [](const ::testing::TestParamInfo<RowDualRayCase> &i) {
      const std::string f = i.param.file == kRanged ? "ThreeRows" : "OneRow";
      const std::string meth = i.param.method == KX_METHOD_PRIMAL_SIMPLEX ? "Primal" : "Dual";
      return f + meth + "Presolve" + std::to_string(i.param.presolve);
    });

}  // namespace
