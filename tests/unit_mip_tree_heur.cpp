// Tree heuristics run on small hand models at the root: the general-integer sub-MIP,
// the cheap-side fixing, the incumbent-agreement rule and the scheduler, each checked
// for the incumbent it reaches and for the node it puts back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/workspace.h"
#include "mip/heur/dive_submip.h"
#include "mip/heur/root_improve.h"
#include "mip/heur/scheduler.h"
#include "mip/heur/tree_heur.h"
#include "unit_mip_support.h"

using miptest::MipWork;
using miptest::NodeState;
using miptest::offer;

namespace {

// The set-up and the root relaxation of the loaded model, as the driver runs them.
void root_of_loaded(MipWork &w) { w.run_loaded_root(); }

// The root run without the search's own heuristics, so that the point a test offers is
// the incumbent.
void root_without_heuristics(MipWork &w, const kxtest::DenseLp &lp, const std::string &types) {
  ASSERT_EQ(w.load(lp, types), 0);
  KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, 0);
  root_of_loaded(w);
}


// min -x0 - 0.5 x1 - 2 y, x0 + x1 + y <= 4, y <= 3.5, x binary, y integer in [0, 10]:
// the relaxation sits at y = 3.5, x0 = 0.5, x1 = 0; the optimum -7 at x0 = 1, y = 3.
kxtest::DenseLp genint_model() {
  return miptest::rows({{1, 1, 1}, {0, 0, 1}}, "LL", {4, 3.5}, {-1, -0.5, -2}, {0, 0, 0}, {1, 1, 10});
}

}  // namespace

TEST(MipTreeHeur, GeneralIntSubmipReachesTheOptimumAndPutsTheNodeBack) {
  MipWork w;
  root_without_heuristics(w, genint_model(), "BBI");
  BnbContext &c = *w.ctx;
  ASSERT_NEAR(c.node_lp.x[1], 0.0, 1e-9);
  offer(w, {0, 0, 3});  // x1 agrees with the relaxation
  const NodeState before = NodeState::of(w);
  std::vector<double> dwork(64);
  std::vector<int> iwork(1024);
  int status = 0;
  EXPECT_EQ(heu_general_int_submip(&c, dwork.data(), 64, iwork.data(), 1024, 1, &status), 1);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(c.incumbent_obj, -7.0, 1e-9);
  NodeState::of(w).expect_equal(before);
  // Too small an int work area, or nothing new to find: 0 and the node as it was.
  EXPECT_EQ(heu_general_int_submip(&c, dwork.data(), 64, iwork.data(), 8, 1, &status), 0);
  EXPECT_EQ(heu_general_int_submip(&c, dwork.data(), 64, iwork.data(), 1024, 1, &status), 0);
  NodeState::of(w).expect_equal(before);
}

// min x0 + x1 + x2 - y0 - y1 + z, 2 z - x0 >= 1, binaries x, y and z integer in [0, 5]:
// the relaxation holds every binary on its cheap side and z = 0.5; the optimum is -1.
TEST(MipTreeHeur, CheapFixingSolvesTheCheapNeighbourhoodAndCutsItOff) {
  MipWork w;
  root_without_heuristics(
      w, miptest::rows({{-1, 0, 0, 0, 0, 2}}, "G", {1}, {1, 1, 1, -1, -1, 1}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 5}),
      "BBBBBI");
  BnbContext &c = *w.ctx;
  const NodeState before = NodeState::of(w);
  const int pool0 = miptest::pool_size(w.m);
  std::vector<long long> pairs(16);
  std::vector<int> iwork(1024);
  int cuts = 0, status = 0, flag = -1;
  EXPECT_EQ(heu_cheap_fixing(&c, pairs.data(), iwork.data(), 16, 1024, &cuts, 10, 1, 1, &status, &flag, 0), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(c.bnb_status, 3);
  EXPECT_NEAR(c.incumbent_obj, -1.0, 1e-9);
  EXPECT_GE(cuts, 1);
  EXPECT_GE(miptest::pool_size(w.m), pool0 + 1);
  NodeState after = NodeState::of(w);
  after.rows = before.rows;
  after.pool = before.pool;  // the "HEU" rows stay by design
  after.expect_equal(before);
  // Switched off, or too short a pair buffer: nothing happens.
  EXPECT_EQ(heu_cheap_fixing(&c, pairs.data(), iwork.data(), 16, 1024, &cuts, 10, 0, 1, &status, &flag, 0), 0);
  EXPECT_EQ(heu_cheap_fixing(&c, pairs.data(), iwork.data(), 2, 1024, &cuts, 10, 1, 1, &status, &flag, 0), 0);
}

// The incumbent-agreement rule collects no more records than its area holds.
TEST(MipTreeHeur, IncumbentAgreementStopsAtItsRecordRoom) {
  MipWork w;
  // Ten binaries in a loose row; no implications, so every column at an incumbent
  // bound is a candidate.
  root_without_heuristics(w,
                          miptest::rows({std::vector<double>(10, 1.0)}, "L", {10}, std::vector<double>(10, 1.0),
                                        std::vector<double>(10, 0.0), std::vector<double>(10, 1.0)),
                          std::string(10, 'B'));
  BnbContext &c = *w.ctx;
  ConflictGraph *graph = c.conflict_graph;
  c.conflict_graph = nullptr;  // no implications: every column at a bound is a candidate
  const std::vector<int> L0(c.ipdata.intLower, c.ipdata.intLower + 10), U0(c.ipdata.intUpper, c.ipdata.intUpper + 10);
  std::vector<double> y(10, 0.0), x(10, 0.0);
  std::vector<HeuFixEntry> list(11);
  std::vector<int> marks(10, 0);
  struct Case {
    int room, limit, wantFixed;
  };
  // Three records of room with a high limit fix three columns; no room fixes nothing;
  // limit 0 examines the best candidate only.
  for (const Case &t : {Case{3, 100, 3}, Case{0, 100, 0}, Case{10, 0, 1}}) {
    std::vector<long long> rec(static_cast<size_t>(t.room) + 1, -1);
    const long long guard = 0x5a5a5a5a5a5a5a5aLL;
    rec[static_cast<size_t>(t.room)] = guard;
    int nf = 0, len = -1;
    EXPECT_EQ(heu_fix_by_incumbent(&c, y.data(), rec.data(), t.room, &nf, L0.data(), U0.data(), x.data(), &len,
                                   list.data(), marks.data(), t.limit),
              1);
    EXPECT_EQ(len, t.wantFixed) << t.room << " " << t.limit;
    EXPECT_EQ(nf, t.wantFixed);
    EXPECT_EQ(rec[static_cast<size_t>(t.room)], guard) << "record beyond the room written";
    for (int k = 0; k < len; ++k) EXPECT_FALSE(list[static_cast<size_t>(k)].upperSide());
    heu_restore_int_bounds(&c, L0.data(), U0.data());
  }
  for (int v : marks) EXPECT_EQ(v, 0);
  c.conflict_graph = graph;
}

// A scheduler call on small models leaves the node as it found it, apart from the
// "HEU" rows, and keeps the incumbent feasible.
TEST(MipTreeHeur, SchedulerPutsTheNodeBack) {
  const kxtest::DenseLp models[] = {genint_model(),
                                    miptest::rows({{-1, 0, 0, 0, 0, 2}}, "G", {1}, {1, 1, 1, -1, -1, 1},
                                                  {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 5})};
  const std::string types[] = {"BBI", "BBBBBI"};
  for (int t = 0; t < 2; ++t) {
    MipWork w;
    root_without_heuristics(w, models[t], types[t]);
    BnbContext &c = *w.ctx;
    if (t == 0) offer(w, {0, 0, 3});
    const NodeState before = NodeState::of(w);
    const int sb = c.strong_branch_level;
    // The caller's block keeps the cut rounds' own data: the scheduler leaves it alone.
    std::vector<int> work(4096);
    for (size_t i = 0; i < work.size(); ++i) work[i] = static_cast<int>(i * 7 + 3);
    const std::vector<int> work0 = work;
    CutStats stats{};
    int cuts = 0, status = 0, stop = -1;
    for (int round : {0, 1}) {
      const int r = heu_tree_scheduler(&c, work.data(), 4096, &cuts, 10, 1, 1, 1, round == 0, 0.001, &stats, &status,
                                       &stop, round);
      EXPECT_LE(r, 2);
      EXPECT_EQ(work, work0);
      EXPECT_EQ(status, 0);
      NodeState after = NodeState::of(w);
      after.rows = before.rows;
      after.pool = before.pool;
      if (r == 2) {
        // A settled neighbourhood may leave a root fixing: bounds only tighten.
        for (size_t k = 0; k < before.lo.size(); ++k) {
          EXPECT_GE(after.lo[k], before.lo[k]);
          EXPECT_LE(after.up[k], before.up[k]);
        }
        for (size_t j = 0; j < before.l.size(); ++j) {
          EXPECT_GE(after.l[j], before.l[j]);
          EXPECT_LE(after.u[j], before.u[j]);
        }
        after.lo = before.lo;
        after.up = before.up;
        after.l = before.l;
        after.u = before.u;
      }
      after.expect_equal(before);
      EXPECT_EQ(c.strong_branch_level, sb);
      EXPECT_EQ(c.heu_obj_target, 0.0);
    }
  }
}

// The same on benchmark models at the root, with the search's own heuristics: every
// scheduler call puts the node back and leaves the context's marks at zero.
TEST(MipTreeHeur, SchedulerPutsTheNodeBackOnBenchmarkModels) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  for (const char *name : {"p0033", "p0201", "misc03"}) {
    MipWork w;
    ASSERT_EQ(KXreadMPSFile(w.m, (std::string(root) + "/mip/" + name + ".mps").c_str(), 0), 0) << name;
    root_of_loaded(w);
    BnbContext &c = *w.ctx;
    const NodeState before = NodeState::of(w);
    const int n = c.lpdata.nCols;
    std::vector<int> work(static_cast<size_t>(8 * (n + c.lpdata.nRows) + 4096));
    CutStats stats{};
    int cuts = 0, status = 0, stop = 0;
    for (int round : {0, 1}) {
      (void)heu_tree_scheduler(&c, work.data(), static_cast<int>(work.size()), &cuts, 50, 1, 1, 1, round == 0,
                               0.001, &stats, &status, &stop, round);
      EXPECT_EQ(status, 0) << name;
      NodeState after = NodeState::of(w);
      after.rows = before.rows;
      after.pool = before.pool;
      after.expect_equal(before);
      for (int j = 0; j < c.mark_cols_cap && c.col_mark; ++j) ASSERT_EQ(c.col_mark[j], 0) << name;
      for (int i = 0; i < c.mark_rows_cap && c.row_mark; ++i) ASSERT_EQ(c.row_mark[i], 0) << name;
    }
  }
}

// The favoured shape that opens the reduced-cost ways and raises the nested heuristic
// level: each branch of the test at its edges, and a short wide model like dcmulti
// (548 columns, 290 rows) outside it.
TEST(MipTreeHeur, FavouredShapeTable) {
  struct Case {
    long long n, m, nBin;
    bool favoured;
  };
  const Case cases[] = {
      {11 * 1001, 1000, 0, true},    // r = 11 on 1000 rows
      {11 * 1002, 1001, 0, false},   // r = 11 on 1001 rows: needs r > 100
      {101 * 2001, 2000, 0, true},   // r = 101 on many rows
      {2000, 20001, 0, true},        // far more rows than columns, n <= 2000
      {2001, 20011, 0, false},       // the same on 2001 columns
      {9 * 400, 399, 1801, true},    // r = 9, fewer than 500 rows, mostly binary
      {9 * 400, 399, 1800, false},   // half binary is not enough
      {9 * 501, 500, 4509, false},   // r = 9 on 500 rows
      {10 * 100, 99, 1000, true},    // r = 10 on 99 rows
      {548, 290, 75, false},         // dcmulti
      {7 * 100, 99, 700, false},     // r = 7
  };
  for (const Case &c : cases)
    EXPECT_EQ(heu_favoured_shape(c.n, c.m, c.nBin), c.favoured) << c.n << " x " << c.m << " nBin " << c.nBin;
}

// min 3 x0 + x1 + 2 x2 + 2 x3 + 5 x4 + x5 over two set-partition rows: the relaxation is
// the optimum 2 (x1, x5); the incumbent x0, x3 (5) agrees with it on x2 and x4.
TEST(MipTreeHeur, MarkedBinarySubmipImprovesAndPutsTheNodeBack) {
  MipWork w;
  root_without_heuristics(w,
                          miptest::rows({{1, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 1}}, "EE", {1, 1}, {3, 1, 2, 2, 5, 1},
                                        std::vector<double>(6, 0.0), std::vector<double>(6, 1.0)),
                          "BBBBBB");
  BnbContext &c = *w.ctx;
  ASSERT_NE(c.cut_groups.rowGroups, nullptr);
  ASSERT_EQ(c.cut_groups.grpClass15EqRows + c.cut_groups.grpClass15IneqRows, 2);
  std::vector<int> marks(6, 1);
  std::vector<double> dwork(20);
  std::vector<int> iwork(4096);
  int cuts = 0, status = 0, stop = -1;
  // Without an incumbent, or with too small an int work area: nothing happens.
  const NodeState start = NodeState::of(w);
  EXPECT_EQ(heu_marked_binary_submip(&c, marks.data(), dwork.data(), iwork.data(), 20, 4096, &cuts, 10, 1, 1,
                                     &status, &stop, 0.05, 0),
            0);
  EXPECT_EQ(c.bnb_status, 0);
  offer(w, {1, 0, 0, 1, 0, 0});
  EXPECT_EQ(heu_marked_binary_submip(&c, marks.data(), dwork.data(), iwork.data(), 20, 16, &cuts, 10, 1, 1,
                                     &status, &stop, 0.05, 0),
            0);
  EXPECT_NEAR(c.incumbent_obj, 5.0, 1e-9);
  NodeState::of(w).expect_equal(start);
  const NodeState before = NodeState::of(w);
  EXPECT_EQ(heu_marked_binary_submip(&c, marks.data(), dwork.data(), iwork.data(), 20, 4096, &cuts, 10, 1, 1,
                                     &status, &stop, 0.05, 0),
            0);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(c.incumbent_obj, 2.0, 1e-9);
  EXPECT_EQ(marks, std::vector<int>(6, 1));
  NodeState after = NodeState::of(w);
  after.rows = before.rows;
  after.pool = before.pool;  // "HEU" rows may stay
  after.expect_equal(before);
}

// Without marks a column of several set rows is collected once per row: the records stop
// at the buffer's size.
TEST(MipTreeHeur, MarkedBinarySubmipStopsAtItsRecordRoom) {
  MipWork w;
  // Four binaries, every pair in a packing row; min x0 + x1 + x2 + x3 has the relaxation
  // and the optimum at 0, so every entry of the six rows is a candidate.
  std::vector<std::vector<double>> a;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      std::vector<double> row(4, 0.0);
      row[i] = row[j] = 1.0;
      a.push_back(row);
    }
  root_without_heuristics(w,
                          miptest::rows(a, "LLLLLL", std::vector<double>(6, 1.0), {1, 1, 1, 1},
                                        std::vector<double>(4, 0.0), std::vector<double>(4, 1.0)),
                          "BBBB");
  BnbContext &c = *w.ctx;
  ASSERT_NE(c.cut_groups.rowGroups, nullptr);
  ASSERT_EQ(c.cut_groups.grpClass15EqRows + c.cut_groups.grpClass15IneqRows, 6);
  offer(w, {0, 0, 0, 0});
  const NodeState before = NodeState::of(w);
  const double guard = 12345.678;
  std::vector<double> dwork(5, 0.0);
  dwork[4] = guard;
  std::vector<int> iwork(4096);
  int cuts = 0, status = 0, stop = -1;
  EXPECT_EQ(heu_marked_binary_submip(&c, nullptr, dwork.data(), iwork.data(), 4, 4096, &cuts, 10, 1, 1, &status,
                                     &stop, 0.05, 0),
            0);
  EXPECT_EQ(dwork[4], guard) << "a record beyond the buffer was written";
  EXPECT_EQ(status, 0);
  NodeState after = NodeState::of(w);
  after.rows = before.rows;
  after.pool = before.pool;
  after.expect_equal(before);
}

// The sub-MIP time budget raises the nested heuristic level for a small integer part
// among many columns, only from a low level, gives the whole time left without a time
// limit, and keeps the minimum time of a small model short.
TEST(MipTreeHeur, SubmipTimeBudgetRaisesTheLevelOnlyFromALowOne) {
  struct Case {
    int level, want;
  };
  for (const Case t : {Case{2, 3}, Case{3, 4}, Case{4, 4}}) {
    MipWork w;
    std::vector<double> row(12, 1.0), cost(12, 1.0), lo(12, 0.0), up(12, 1.0);
    root_without_heuristics(w, miptest::rows({row}, "G", {1.5}, cost, lo, up), "B" + std::string(11, 'C'));
    KXsetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, t.level);
    double T = 0, R = 0, R2 = 0;
    heu_submip_time_budget(w.ctx, &T, &R, &R2, 1, 0);
    int level = 0;
    KXgetModelIntParameter(w.m, KX_IPARAM_MIP_HEULEVEL, &level);
    EXPECT_EQ(level, t.want) << t.level;
    EXPECT_EQ(R, 36000.0);
    EXPECT_EQ(R2, R);
    EXPECT_GE(T, 1.0);
    // A model solved in no time at the start of the search: the budget caps the minimum
    // time at 60 s, plus 10 s for the raise (the time before the search is a duration).
    EXPECT_LE(T, 70.0);
  }
}
