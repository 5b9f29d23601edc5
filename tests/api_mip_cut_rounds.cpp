// The cut rounds of KXsolveMIP: plant-location cuts close the weak linking of a small
// facility-location model, the cut time limit ends the round loop with its warning,
// and the "cuts added" report agrees with the cut counts of KXgetInfo.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_mps_support.h"

namespace {

struct Log {
  std::string text;
};

void on_log(KXmodel, const char *line, void *data) { static_cast<Log *>(data)->text += line; }

// Plants y1, y2 (opening cost 10), customers 1..3 served by x_ij at costs c_1j = (1, 6, 3)
// and c_2j = (6, 1, 4); sum_i x_ij = 1 and sum_j x_ij <= 3 y_i.  The weak relaxation gives
// 15, the disaggregated one (x_ij <= y_i) 20, which is the optimum (plant 1 alone; plant
// 2 alone costs 21, both 25).  The assignments are binary here: with continuous x_ij the
// linking rows are variable-bound rows rather than plant-location rows, and a model of
// two binaries alone is solved without cut rounds.
kxtest::DenseLp facility() {
  kxtest::DenseLp lp;
  lp.c = {10, 10, 1, 6, 3, 6, 1, 4};
  lp.a = {{0, 0, 1, 0, 0, 1, 0, 0},  {0, 0, 0, 1, 0, 0, 1, 0},  {0, 0, 0, 0, 1, 0, 0, 1},
          {-3, 0, 1, 1, 1, 0, 0, 0}, {0, -3, 0, 0, 0, 1, 1, 1}};
  lp.b = {1, 1, 1, 0, 0};
  lp.types = "EEELL";
  lp.l.assign(8, 0.0);
  lp.u.assign(8, 1.0);
  return lp;
}

struct FacilityRun {
  mpstest::EnvModel em;
  Log log;
  mipapi::Result r;
  int branches = -1, planloc = -1;
  explicit FacilityRun(int cutLevel) {
    EXPECT_EQ(mipapi::load_mip(em.model, facility(), "BBBBBBBB"), 0);
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, cutLevel), 0);
    // Presolve would substitute the assignment equalities into the linking rows, which
    // then are plant-location rows no more: the cuts are seen on the model as loaded.
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    // The feasibility pump finds the optimum at the root and closes the gap before the
    // cut rounds: it is off here, so that the cuts are seen.
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_FP_MODE, 0), 0);
    // Plain branch and bound: the root's dynamic programme would settle the model
    // before its relaxation is cut.
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_SOLVERTYPE, 1), 0);
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRINTLEVEL, 3), 0);
    EXPECT_EQ(KXsetModelLogfunc(em.model, on_log, &log), 0);
    r = mipapi::solve(em.model);
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_BRANCHCOUNT, &branches), 0);
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_PLAN_LOC_CUTS, &planloc), 0);
  }
};

// The count printed after a report label, or -1 when the label is missing.
long reported(const std::string &text, const std::string &label) {
  const size_t p = text.find(label);
  if (p == std::string::npos) return -1;
  const size_t colon = text.find(':', p);
  return colon == std::string::npos ? -1 : std::strtol(text.c_str() + colon + 1, nullptr, 10);
}

}  // namespace

TEST(MipCutRounds, PlantLocationCutsCloseTheWeakLinking) {
  FacilityRun plain(0), cut(0x10 | 0x20);
  for (const FacilityRun *f : {&plain, &cut}) {
    ASSERT_EQ(f->r.rc, 0);
    EXPECT_EQ(f->r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(f->r.obj, 20.0, 1e-9);
    ASSERT_EQ(f->r.x.size(), 8u);
    EXPECT_NEAR(f->r.x[0], 1.0, 1e-9);  // plant 1 open, plant 2 closed
    EXPECT_NEAR(f->r.x[1], 0.0, 1e-9);
  }
  EXPECT_GT(reported(cut.log.text, "Planloc cuts added"), 0) << cut.log.text;
  EXPECT_EQ(reported(plain.log.text, "Planloc cuts added"), -1);
  EXPECT_GT(cut.planloc, 0);
  EXPECT_EQ(reported(cut.log.text, "Planloc cuts added"), cut.planloc);
  EXPECT_LE(cut.branches, plain.branches);
}

TEST(MipCutRounds, CutTimeLimitZeroEndsTheLoopAfterOneRound) {
  mpstest::EnvModel em;
  Log log;
  ASSERT_EQ(KXreadMPSFile(em.model, mpstest::data_path("p0033.mps").c_str(), 0), 0);
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_CUTTIMLIM, 0.0), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRINTLEVEL, 2), 0);
  ASSERT_EQ(KXsetModelLogfunc(em.model, on_log, &log), 0);
  const mipapi::Result r = mipapi::solve(em.model);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, 3089.0, 1e-6);
  EXPECT_NE(log.text.find("\n WARNING: The time limit for adding cuts have run out \n"), std::string::npos);
}

namespace {

struct BenchRun {
  mpstest::EnvModel em;
  Log log;
  mipapi::Result r;
  int branches = -1, planloc = -1, total = -1;
  BenchRun(const char *file, int cutLevel) {
    EXPECT_EQ(KXreadMPSFile(em.model, mpstest::data_path(file).c_str(), 0), 0);
    if (cutLevel >= 0) {
      EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, cutLevel), 0);
      EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TREE, cutLevel), 0);
    }
    // Print level 4: the cuts of tree nodes (the objective cuts among them) are reported
    // too, not only counted.
    EXPECT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRINTLEVEL, 4), 0);
    EXPECT_EQ(KXsetModelLogfunc(em.model, on_log, &log), 0);
    r = mipapi::solve(em.model);
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_BRANCHCOUNT, &branches), 0);
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_PLAN_LOC_CUTS, &planloc), 0);
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_NUM_TOTAL_CUTS, &total), 0);
  }
};

// The sum of every count printed after label.
long reported_sum(const std::string &text, const std::string &label) {
  long sum = 0;
  for (size_t p = text.find(label); p != std::string::npos; p = text.find(label, p + 1)) {
    const size_t colon = text.find(':', p);
    if (colon != std::string::npos) sum += std::strtol(text.c_str() + colon + 1, nullptr, 10);
  }
  return sum;
}

}  // namespace

// p0282: the root's cuts (clique cuts of its knapsack rows) shrink the tree, the optimum
// stays, and the "cuts added" reports add up to the cut items of KXgetInfo.
TEST(MipCutRounds, RootCutsShrinkTheTreeAndTheReportMatchesTheInfoItems) {
  BenchRun plain("p0282.mps", 0), cut("p0282.mps", -1);
  for (const BenchRun *b : {&plain, &cut}) {
    ASSERT_EQ(b->r.rc, 0);
    EXPECT_EQ(b->r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(b->r.obj, 258411.0, 1e-6 * 258411.0);
  }
  // Without cut rounds no separator adds a row ("HEU" rows of the tree heuristics still
  // count among the rows added).
  EXPECT_EQ(plain.planloc, 0);
  EXPECT_EQ(reported_sum(plain.log.text, "Planloc cuts added"), 0);
  EXPECT_GT(cut.planloc, 0);
  EXPECT_EQ(reported_sum(cut.log.text, "Planloc cuts added"), cut.planloc);
  EXPECT_EQ(reported_sum(cut.log.text, " cuts added "), cut.total);
  EXPECT_LT(cut.branches, plain.branches);
}
