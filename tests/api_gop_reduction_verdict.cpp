// KXsolveGOP on a model that its reduction proves infeasible: a column that can take no
// value (lower bound +1e30 or upper bound -1e30).  The verdict is the model's as a
// whole: the global status, and the status of the record that the model's kind reads
// (the LP record of a continuous model, the MIP record of an integer one), so that
// KXgetInfo and the analyses of the last solve see it.  A row that no finite point
// meets, which the LP and MIP solves judge, is the control.
#include <gtest/gtest.h>

#include <string>

#include "kavor.h"
#include "test_paths.h"

namespace {

TEST(GopReductionVerdict, TheModelsRecordCarriesTheInfeasibleVerdict) {
  const struct {
    const char *file;
    bool integer;
  } cases[] = {
      {"lp_column_without_value.mps", false},
      {"lp_column_without_value_up.mps", false},
      {"mip_column_without_value.mps", true},
      {"lp_rows_rhs_never_met_le.mps", false},
      {"mip_rows_rhs_never_met_le.mps", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    int err = 0;
    KXenv env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr);
    KXmodel m = KXcreateModel(env, &err);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(KXreadMPSFile(m, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), 0), 0);
    int status = -1;
    EXPECT_EQ(KXsolveGOP(m, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
    int gop = -1, own = -1;
    EXPECT_EQ(KXgetInfo(m, KX_IINFO_GOP_STATUS, &gop), 0);
    EXPECT_EQ(gop, KX_STATUS_INFEASIBLE);
    EXPECT_EQ(KXgetInfo(m, c.integer ? KX_IINFO_MIP_STATUS : KX_IINFO_MODEL_STATUS, &own), 0);
    EXPECT_EQ(own, KX_STATUS_INFEASIBLE);
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
}

}  // namespace
