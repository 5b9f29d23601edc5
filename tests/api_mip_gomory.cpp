// The tableau cuts of the root rounds through KXsolveMIP: on p0033 and p0201 the Gomory
// pass adds cuts that raise the bound the root ends with and the search still reaches
// the optimum; the "cuts added" report and the Gomory item of KXgetInfo agree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "api_mip_support.h"
#include "api_mps_support.h"

namespace {

struct MipRun {
  mpstest::EnvModel em;
  std::string log;
  mipapi::Result r;
  int gomory = -1;
  MipRun(const std::string &file, int cutLevel, int branchLimit) {
    EXPECT_EQ(KXreadMPSFile(em.model, file.c_str(), 0), 0);
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, cutLevel), 0);
    if (branchLimit >= 0) {
      EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_BRANCH_LIMIT, branchLimit), 0);
    }
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRINTLEVEL, 3), 0);
    EXPECT_EQ(KXsetModelLogfunc(em.model, on_log, &log), 0);
    r = mipapi::solve(em.model);
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_GOMORY_CUTS, &gomory), 0);
  }
  static void on_log(KXmodel, const char *line, void *data) { *static_cast<std::string *>(data) += line; }
};

long reported(const std::string &text, const std::string &label) {
  long sum = 0;
  for (size_t p = text.find(label); p != std::string::npos; p = text.find(label, p + 1)) {
    const size_t colon = text.find(':', p);
    if (colon != std::string::npos) sum += std::strtol(text.c_str() + colon + 1, nullptr, 10);
  }
  return sum;
}

}  // namespace

TEST(ApiMipGomory, RootGomoryCutsRaiseTheBoundAndKeepTheOptimum) {
  // One branch: the bound the root cut phase leaves.
  MipRun plain(mpstest::data_path("p0033.mps"), 0, 1), cut(mpstest::data_path("p0033.mps"), 0x1000, 1);
  EXPECT_EQ(plain.gomory, 0);
  EXPECT_GT(cut.gomory, 0);
  EXPECT_GT(cut.r.bound, plain.r.bound + 1.0) << plain.r.bound << " " << cut.r.bound;
  EXPECT_LE(cut.r.bound, 3089.0 + 1e-6);
  EXPECT_EQ(reported(cut.log, "Gomory cuts added"), cut.gomory) << cut.log;
  // The whole search.
  MipRun full(mpstest::data_path("p0033.mps"), 0x1000, -1);
  ASSERT_EQ(full.r.rc, 0);
  EXPECT_EQ(full.r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(full.r.obj, 3089.0, 1e-6);
  EXPECT_GT(full.gomory, 0);
}

TEST(ApiMipGomory, P0201RootBoundRisesWithTableauCuts) {
  // On p0201 every plain Gomory row is long (about 150 terms) and weak (efficacy about
  // 0.02), so the plain generator keeps none of them and the cuts come from the
  // mixed-integer Gomory family (0x4000), which forms its rounding through the per-row
  // dispatcher; that dispatcher runs only the families in the mask.
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  (void)mpstest::data_optima("mip", &dir);
  const std::string file = dir + "/p0201.mps";
  MipRun plain(file, 0, 0), cut(file, 0x1000 | 0x4000, 0);
  EXPECT_EQ(plain.gomory, 0);
  EXPECT_GT(cut.gomory, 0);
  EXPECT_GT(cut.r.bound, plain.r.bound + 1.0) << plain.r.bound << " " << cut.r.bound;
  EXPECT_LE(cut.r.bound, 7615.0 + 1e-6);
  for (int level : {0, 0x1000 | 0x4000}) {
    MipRun full(file, level, -1);
    ASSERT_EQ(full.r.rc, 0);
    EXPECT_EQ(full.r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(full.r.obj, 7615.0, 1e-6) << level;
  }
}
