// The root-round flag: while a mid-search root round (the cut driver's call for the
// tree, at_root 0) runs the tree heuristics, the context's flag is set, so that their
// sub-MIPs take the longer budgets and the nested searches inherit it; afterwards the
// flag reads as before.  The root's own cut rounds leave it alone.  The flag is read
// by a progress callback that every fix-and-solve run polls at its entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "mip/bb_context.h"
#include "mip/cuts/cut_rounds.h"
#include "unit_mip_support.h"

namespace {

struct Probe {
  const BnbContext *ctx = nullptr;
  int calls = 0, setCalls = 0;
};

int watch(KXmodel, int, void *data) {
  auto *p = static_cast<Probe *>(data);
  ++p->calls;
  if (p->ctx->submip_tag) ++p->setCalls;
  return 0;
}

// The root of mod008 opened as the driver opens it, with the first incumbent a full
// solve finds (worse than the optimum) offered, and the probe installed.
void open_root(miptest::MipWork &w, Probe &probe, const std::string &file) {
  std::vector<double> first;
  {
    mpstest::EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, file.c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    ASSERT_EQ(KXsetMIPCallback(em.model, miptest::keep_first_point, &first), 0);
    int st = 0;
    ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
  }
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(KXreadMPSFile(w.m, file.c_str(), 0), 0);
  w.run_loaded_root();
  miptest::offer(w, first);
  probe.ctx = w.ctx;
  ASSERT_EQ(KXsetModelDouParameter(w.m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  ASSERT_EQ(KXsetCallback(w.m, watch, &probe), 0);
}

}  // namespace

TEST(MipRootRoundFlag, MidSearchRoundSetsItForItsHeuristicsOnly) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  const std::string file = std::string(root) + "/mip/mod008.mps";
  // Flag 0 in the calling search (a top-level search) and 1 (a nested search that
  // inherited it): the round sets it, and puts the caller's value back.
  for (const int before : {0, 1}) {
    miptest::MipWork w;
    Probe probe;
    open_root(w, probe, file);
    BnbContext *ctx = w.ctx;
    ctx->submip_tag = before;
    int added = 0, second = 0, status = 0, result = 0;
    (void)cut_root_cut_driver(ctx, &added, &second, 100, 100, 0, 0, 3, &status, 0, 0, &result);
    EXPECT_EQ(status, 0) << before;
    EXPECT_GT(probe.calls, 0) << before;
    EXPECT_EQ(probe.setCalls, probe.calls) << before;
    EXPECT_EQ(ctx->submip_tag, before);
    KXsetCallback(w.m, nullptr, nullptr);
  }
  // The root's own rounds (at_root 1) run their heuristics with the flag clear.
  miptest::MipWork w;
  Probe probe;
  open_root(w, probe, file);
  int added = 0, second = 0, status = 0, result = 0;
  (void)cut_root_cut_driver(w.ctx, &added, &second, 100, 100, 5, w.ctx->cut_level_top, 3, &status, 1, 1, &result);
  EXPECT_EQ(status, 0);
  EXPECT_GT(probe.calls, 0);
  EXPECT_EQ(probe.setCalls, 0);
  EXPECT_EQ(w.ctx->submip_tag, 0);
  KXsetCallback(w.m, nullptr, nullptr);
}
