// The tree heuristic scheduler changes parameters of the working model for its sub-MIPs
// and dives and borrows the context's mark arrays: after every call at the root each
// parameter reads as before and every mark is zero, on hand models and on dev
// instances of $KAVOR_DATA_DIR/mip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "mip/cuts/workspace.h"
#include "mip/heur/scheduler.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// The parameter file's lines, less the convexity check that every relaxation solve
// sets for itself on entry.
std::string params_of(KXmodel m) {
  std::istringstream in(mpstest::model_parameter_text(m, "sched"));
  std::string line, kept;
  while (std::getline(in, line))
    if (line.find("KX_IPARAM_IPM_CHECK_CONVEXITY") == std::string::npos) kept += line + "\n";
  return kept;
}

// Two scheduler calls (first-time flag on, then off), each checked.
void run_and_check(MipWork &w, const std::string &what) {
  BnbContext &c = *w.ctx;
  const std::string params = params_of(c.work_model);
  EXPECT_FALSE(params.empty());
  std::vector<int> work(static_cast<size_t>(8 * (c.lpdata.nCols + c.lpdata.nRows) + 4096));
  CutStats stats{};
  int cuts = 0, status = 0, stop = 0;
  for (int round : {0, 1}) {
    (void)heu_tree_scheduler(&c, work.data(), static_cast<int>(work.size()), &cuts, 50, 1, 1, 1, round == 0,
                             0.001, &stats, &status, &stop, round);
    EXPECT_EQ(status, 0) << what;
    EXPECT_EQ(params_of(c.work_model), params) << what << ", round " << round;
    int marked = 0;
    for (int j = 0; j < c.mark_cols_cap && c.col_mark; ++j) marked += c.col_mark[j] != 0;
    for (int i = 0; i < c.mark_rows_cap && c.row_mark; ++i) marked += c.row_mark[i] != 0;
    EXPECT_EQ(marked, 0) << what << ", round " << round;
  }
}

// The first incumbent that a full solve of the file hands to the MIP callback: a
// feasible point, worse than the optimum on these instances, for the scheduler to
// improve on.
std::vector<double> first_incumbent(const std::string &file) {
  mpstest::EnvModel em;
  std::vector<double> first;
  EXPECT_EQ(KXreadMPSFile(em.model, file.c_str(), 0), 0);
  EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  EXPECT_EQ(KXsetMIPCallback(em.model, miptest::keep_first_point, &first), 0);
  int st = 0;
  EXPECT_EQ(KXsolveMIP(em.model, &st), 0);
  return first;
}

}  // namespace

TEST(MipSchedParams, HandModelsKeepParametersAndMarks) {
  struct Hand {
    kxtest::DenseLp lp;
    const char *types;
  };
  const Hand models[] = {
      // min -x0 - 0.5 x1 - 2 y, x0 + x1 + y <= 4, y <= 3.5: a general integer to fix.
      {miptest::rows({{1, 1, 1}, {0, 0, 1}}, "LL", {4, 3.5}, {-1, -0.5, -2}, {0, 0, 0}, {1, 1, 10}), "BBI"},
      // Two set-partition rows over six binaries.
      {miptest::rows({{1, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 1}}, "EE", {1, 1}, {3, 1, 2, 2, 5, 1},
                     {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}),
       "BBBBBB"},
      // A covering row with a cheap side and a general integer.
      {miptest::rows({{-1, 0, 0, 0, 0, 2}}, "G", {1}, {1, 1, 1, -1, -1, 1}, {0, 0, 0, 0, 0, 0},
                     {1, 1, 1, 1, 1, 5}),
       "BBBBBI"}};
  int k = 0;
  for (const Hand &h : models) {
    MipWork w;
    w.run_root(h.lp, h.types);
    run_and_check(w, "hand model " + std::to_string(k++));
  }
}

TEST(MipSchedParams, DevInstancesKeepParametersAndMarks) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  for (const char *name : {"p0033", "p0201", "misc03"}) {
    const std::string file = std::string(root) + "/mip/" + name + ".mps";
    const std::vector<double> x = first_incumbent(file);
    ASSERT_FALSE(x.empty()) << name;
    MipWork w;
    ASSERT_EQ(KXreadMPSFile(w.m, file.c_str(), 0), 0) << name;
    w.run_loaded_root();
    // The ways that improve on an incumbent need one: without it most gates stay shut.
    miptest::offer(w, x);
    run_and_check(w, name);
  }
}
