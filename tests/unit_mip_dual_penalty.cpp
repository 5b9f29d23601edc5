// Dual penalties of branching candidates: on a small model the penalties are the exact
// objective increases of the children; on the root relaxation of p0033 every
// basic fractional candidate's penalties stay at or below the increases of the optima
// of its two children; the evaluation seeds unobserved pseudo-costs and returns a
// candidate whose smaller penalty passes the threshold; a lower bound that the tableau
// row implies under the other columns' bounds is recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "mip/prop/row_class.h"
#include "mip/tree/search.h"
#include "mip/tree/strong_branch.h"
#include "unit_mip_support.h"

using miptest::MipWork;

namespace {

// min 2x + 3y, x + y >= 1.5, x integer in [0, 5], y in [0, 1]: the relaxation has x = 1.5
// basic; x <= 1 costs 0.5 (y rises to 0.5), x >= 2 costs 1 (the surplus opens).
struct Small {
  MipWork t;
  BnbContext &c;
  Small() : c(*t.ctx) {
    EXPECT_EQ(t.load(miptest::rows({{1, 1}}, "G", {1.5}, {2, 3}, {0, 0}, {5, 1}), "IC"), 0);
    EXPECT_EQ(t.setup(), 0);
    EXPECT_EQ(bnb_tree_start(&c, 0), 0);
    const int st = t.solve_root();
    EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
    EXPECT_EQ(cut_fetch_lp_solution(&c.node_lp, &c, 1, c.iwork), 0);
  }
};

// The optimum of the MIP read from file with column j's bounds set to [lo, up]; 1e30 when
// that child has no integer solution.
double child_optimum(const std::string &file, int j, double lo, double up) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  double obj = 1e30;
  EXPECT_EQ(KXreadMPSFile(m, file.c_str(), 0), 0);
  EXPECT_EQ(KXmodifyLowerBounds(m, 1, &j, &lo), 0);
  EXPECT_EQ(KXmodifyUpperBounds(m, 1, &j, &up), 0);
  int st = 0;
  EXPECT_EQ(KXsolveMIP(m, &st), 0);
  if (st == KX_STATUS_OPTIMAL) {
    EXPECT_EQ(KXgetMIPSolution(m, &obj, nullptr), 0);
  }
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
  return obj;
}

}  // namespace

TEST(MipDualPenalty, PenaltiesOfASmallModelAreTheChildIncreases) {
  Small S;
  ASSERT_NEAR(S.c.node_lp.x[0], 1.5, 1e-9);
  double down = -2, up = -2;
  ASSERT_EQ(branch_dual_penalty_pair(&S.c, 0, 0.5, &down, &up), 0);
  EXPECT_NEAR(down, 0.5, 1e-9);
  EXPECT_NEAR(up, 1.0, 1e-9);
  // The evaluation: nothing observed yet, so both pseudo-costs start from the penalties
  // per unit, and without an incumbent a smaller penalty above the threshold settles it.
  BnbContext &c = S.c;
  const int k = c.ipdata.colToInt[0];
  c.ipdata.intColMarks[k] &= static_cast<std::uint8_t>(~15u);
  int col[1] = {0}, fl[1] = {1}, verdict = -1, changes = -1;
  double fr[1] = {0.5};
  float pmin = 0, pmax = 0;
  c.bnb_status = 0;
  c.use_cutoff = 0;
  EXPECT_EQ(branch_dual_penalties(&c, 0, 1, col, fl, fr, 0.4, 1, &pmin, &pmax, &verdict, -1, &changes), 0);
  EXPECT_NEAR(pmin, 0.5, 1e-6);
  EXPECT_NEAR(pmax, 1.0, 1e-6);
  EXPECT_EQ(verdict, 0);
  // The tableau row x + y + s = 1.5 (s <= 0, y <= 1) implies x >= 0.5: the lower bound 1
  // holds globally at the root.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(c.ipdata.intLower[k], 1);
  EXPECT_EQ(c.col_lb[0], 1.0);
  EXPECT_NEAR(c.ipdata.costScoreB[k], 1.0, 1e-6);  // 0.5 over the down distance 0.5
  EXPECT_NEAR(c.ipdata.costScoreA[k], 2.0, 1e-6);  // 1.0 over the up distance 0.5
  EXPECT_TRUE(c.ipdata.intColMarks[k] & 8u);
  // A threshold above the smaller penalty proposes nothing; an observed direction keeps
  // its pseudo-cost.
  c.ipdata.intColMarks[k] = static_cast<std::uint8_t>(1u);
  c.ipdata.costScoreA[k] = 7.0f;
  EXPECT_EQ(branch_dual_penalties(&c, 0, 1, col, fl, fr, 0.6, 1, &pmin, &pmax, &verdict, -1, &changes), -1);
  EXPECT_EQ(c.ipdata.costScoreA[k], 7.0f);
}

// An integer column that moves at all moves by a whole unit, so the penalties bound the
// children's integer optima (not only their relaxations).
TEST(MipDualPenalty, PenaltiesNeverExceedTheIncreaseOfTheChildOptimaOnP0033) {
  const std::string file = std::string(KAVOR_TEST_DATA) + "/p0033.mps";
  MipWork t;
  ASSERT_EQ(KXreadMPSFile(t.m, file.c_str(), 0), 0);
  ASSERT_EQ(t.setup(), 0);
  BnbContext &c = *t.ctx;
  ASSERT_EQ(bnb_tree_start(&c, 0), 0);
  const int st = t.solve_root();
  ASSERT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
  ASSERT_EQ(cut_fetch_lp_solution(&c.node_lp, &c, 1, c.iwork), 0);
  const int n = c.lpdata.nCols;
  const double z = c.node_lp.objective, tol = 1e-6 * (1.0 + std::fabs(z));
  int checked = 0, positive = 0;
  for (int j = 0; j < n; ++j) {
    if (c.ipdata.colToInt[j] < 0) continue;
    const double xj = c.node_lp.x[j], f = xj - std::floor(xj);
    if (f < 1e-6 || f > 1 - 1e-6) continue;
    double down = -1, up = -1;
    if (branch_dual_penalty_pair(&c, j, f, &down, &up) < 0) continue;
    const double zd = child_optimum(file, j, c.work_model->padL[j], std::floor(xj));
    const double zu = child_optimum(file, j, std::ceil(xj), c.work_model->padU[j]);
    EXPECT_LE(down, zd - z + tol) << "column " << j;
    EXPECT_LE(up, zu - z + tol) << "column " << j;
    positive += (down > tol) + (up > tol);
    ++checked;
  }
  EXPECT_GE(checked, 2);
  EXPECT_GE(positive, 2);
}

// What a globally valid row x0 + sum alpha_k x_k + slack terms = b says everywhere:
// x0 + x1 = 1 over binaries excludes x0 = x1 = 0 and x0 = x1 = 1; x0 + 0.5x1 + 0.5x2
// + s = 1 with s >= 0 excludes x0 = 1 with x1 = 1 or x2 = 1 and nothing at x0 = 0; with
// x0 integer in [0, 10] the row x0 + x1 + s = 3 gives the global bound x0 <= 3, at the
// root and at a node alike.
TEST(MipDualPenalty, GloballyValidRowsGiveConflictEdgesAndRootBounds) {
  struct Case {
    std::vector<double> alpha;
    double b, slackMax, slackMin;
    double u0;
    int node;
    std::vector<std::pair<int, int>> edges;  // expected edges, literals j (x_j = 1), j + 3 (x_j = 0)
    int up0;
  };
  const std::vector<Case> cases = {
      {{1, 1, 0}, 1, 0, 0, 1, -1, {{3, 4}, {0, 1}}, 1},
      {{1, 0.5, 0.5}, 1, 1e30, 0, 1, -1, {{0, 1}, {0, 2}}, 1},
      {{1, 1, 0}, 3, 1e30, 0, 10, -1, {}, 3},
      {{1, 1, 0}, 3, 1e30, 0, 10, 0, {}, 3},
  };
  for (size_t t = 0; t < cases.size(); ++t) {
    const Case &k = cases[t];
    MipWork W;
    ASSERT_EQ(W.load(miptest::rows({{1, 1, 1}}, "L", {20}, {1, 1, 1}, {0, 0, 0}, {k.u0, 1, 1}), "III"), 0);
    ASSERT_EQ(W.setup(), 0);
    BnbContext &c = *W.ctx;
    ASSERT_EQ(bnb_tree_start(&c, 0), 0);
    if (c.conflict_graph) cgraph_free(&c.conflict_graph);
    int edges = -1;
    const int r = branch_row_conflicts(&c, 0, k.node, k.b, 3, k.alpha.data(), k.slackMax, k.slackMin, &edges);
    EXPECT_EQ(r, k.up0 != static_cast<int>(k.u0) ? 1 : 0) << t;
    EXPECT_EQ(edges, static_cast<int>(k.edges.size())) << t;
    EXPECT_EQ(c.ipdata.intUpper[c.ipdata.colToInt[0]], k.up0) << t;
    for (const auto &e : k.edges) {
      ASSERT_NE(c.conflict_graph, nullptr);
      int count = 0;
      std::vector<int> list(6, -1);
      cgraph_neighbours(c.conflict_graph, e.first, &count, list.data());
      EXPECT_NE(std::find(list.begin(), list.begin() + count, e.second), list.begin() + count)
          << t << ": " << e.first << " " << e.second;
    }
  }
}

// Every conflict edge the root evaluation of p0033 (and of lseu with its columns
// reordered, when it draws any) takes from the tableau rows holds for the integer
// points: the MIP with both literals imposed is infeasible.
TEST(MipDualPenalty, ConflictEdgesFromTableauRowsHoldForEveryIntegerPoint) {
  for (const char *name : {"p0033", "lseu_reordered"}) {
    const std::string file = std::string(KAVOR_TEST_DATA) + "/" + name + ".mps";
    MipWork t;
    ASSERT_EQ(KXreadMPSFile(t.m, file.c_str(), 0), 0);
    ASSERT_EQ(t.setup(), 0);
    BnbContext &c = *t.ctx;
    ASSERT_EQ(bnb_tree_start(&c, 0), 0);
    const int st = t.solve_root();
    ASSERT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
    ASSERT_EQ(cut_fetch_lp_solution(&c.node_lp, &c, 1, c.iwork), 0);
    if (c.conflict_graph) cgraph_free(&c.conflict_graph);
    const int n = c.lpdata.nCols;
    std::vector<int> column, floorv;
    std::vector<double> fraction;
    for (int j = 0; j < n; ++j) {
      if (c.ipdata.colToInt[j] < 0) continue;
      const double xj = c.node_lp.x[j], f = xj - std::floor(xj);
      if (f < 1e-6 || f > 1 - 1e-6) continue;
      column.push_back(j);
      floorv.push_back(static_cast<int>(std::floor(xj)));
      fraction.push_back(f);
    }
    ASSERT_FALSE(column.empty());
    float pmin = 0, pmax = 0;
    int verdict = -1, changes = -1;
    (void)branch_dual_penalties(&c, 0, static_cast<int>(column.size()), column.data(), floorv.data(),
                                fraction.data(), 1e30, 1, &pmin, &pmax, &verdict, -1, &changes);
    EXPECT_EQ(verdict, 0);
    const bool first = std::string(name) == "p0033";
    if (!first && !c.conflict_graph) continue;
    ASSERT_NE(c.conflict_graph, nullptr) << name;
    int checked = 0;
    std::vector<int> list(2 * n + 1);
    for (int u = 0; u < 2 * n && checked < 40; ++u) {
      int count = 0;
      cgraph_neighbours(c.conflict_graph, u, &count, list.data());
      for (int q = 0; q < count && checked < 40; ++q) {
        const int v = list[q];
        if (v <= u) continue;
        const int ju = u % n, jv = v % n;
        ASSERT_NE(ju, jv);
        // Impose both literals: x = 1 for j, x = 0 for j + n.
        double lu = u < n ? 1 : 0, lv = v < n ? 1 : 0;
        int err = 0;
        KXenv env = KXcreateEnv(&err);
        KXmodel m = KXcreateModel(env, &err);
        ASSERT_EQ(KXreadMPSFile(m, file.c_str(), 0), 0);
        for (auto [j, val] : {std::pair<int, double>{ju, lu}, {jv, lv}}) {
          EXPECT_EQ(KXmodifyLowerBounds(m, 1, &j, &val), 0);
          EXPECT_EQ(KXmodifyUpperBounds(m, 1, &j, &val), 0);
        }
        int s = 0;
        EXPECT_EQ(KXsolveMIP(m, &s), 0);
        EXPECT_EQ(s, KX_STATUS_INFEASIBLE) << name << ": edge " << u << " " << v;
        KXdeleteModel(&m);
        KXdeleteEnv(&env);
        ++checked;
      }
    }
    if (first) {
      EXPECT_GT(checked, 0) << name;
    }
  }
}

// A root probe x0 = 1 whose child fixed x1 at 0 and x2 at 1 (x3 was fixed before the
// probe's propagation): the edges x0 = 1 / x1 = 1 and x0 = 1 / x2 = 0; the probe x0 = 0
// with the same fixings gives the edges from literal x0 = 0.
TEST(MipDualPenalty, RootProbeFixingsBecomeConflictEdges) {
  for (int value : {1, 0}) {
    MipWork W;
    ASSERT_EQ(W.load(miptest::rows({{1, 1, 1, 1}}, "L", {3}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}), "IIII"), 0);
    ASSERT_EQ(W.setup(), 0);
    BnbContext &c = *W.ctx;
    ASSERT_EQ(bnb_tree_start(&c, 0), 0);
    if (c.conflict_graph) cgraph_free(&c.conflict_graph);
    BbIpData &ip = c.ipdata;
    std::vector<int> lo(ip.intLower, ip.intLower + 4), up(ip.intUpper, ip.intUpper + 4);
    const int k0 = ip.colToInt[0], k1 = ip.colToInt[1], k2 = ip.colToInt[2], k3 = ip.colToInt[3];
    lo[k0] = up[k0] = value;
    lo[k3] = up[k3] = 0;
    ip.intLower[k0] = ip.intUpper[k0] = value;
    ip.intUpper[k1] = 0;
    ip.intLower[k2] = 1;
    ip.intUpper[k3] = 0;
    EXPECT_EQ(node_probe_implications(&c, 0, value, lo.data(), up.data()), 2);
    ASSERT_NE(c.conflict_graph, nullptr);
    const int probed = value ? 0 : 4;
    int count = 0;
    std::vector<int> list(8, -1);
    cgraph_neighbours(c.conflict_graph, probed, &count, list.data());
    std::sort(list.begin(), list.begin() + count);
    EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + count), (std::vector<int>{1, 6})) << value;
  }
}

// Relation marks: with the set row x0 + x1 <= 1, x0 = 1 forces x1 to 0, so the row
// x0 - 0.5x1 + 0.3x2 + s = 1 (s >= 0) leaves x0 <= 0.7 when x2 = 1: the edge x0 = 1 /
// x2 = 1.  Without the set row's class x1 could be 1 and nothing is excluded.
TEST(MipDualPenalty, RelationMarksSharpenTheRowConflicts) {
  for (bool setRow : {true, false}) {
    MipWork W;
    ASSERT_EQ(W.load(miptest::rows({{1, 1, 0}}, "L", {1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}), "III"), 0);
    ASSERT_EQ(W.setup(), 0);
    BnbContext &c = *W.ctx;
    ASSERT_EQ(bnb_tree_start(&c, 0), 0);
    if (c.lpdata.rowMatrix.empty()) {
      ASSERT_EQ(mip_rebuild_row_matrix(&c), 0);
    }
    c.lpdata.rowClass[0] = setRow ? ROWCLASS_SETPACK : 0;
    if (c.conflict_graph) cgraph_free(&c.conflict_graph);
    std::vector<int> marks(3, 0);
    branch_mark_binary_relations(0, &c, nullptr, marks.data());
    EXPECT_EQ(marks, (std::vector<int>{0, setRow ? 1 : 0, 0}));
    const double alpha[3] = {1, -0.5, 0.3};
    int edges = -1;
    EXPECT_EQ(branch_row_conflicts(&c, 0, 0, 1.0, 3, alpha, 1e30, 0.0, &edges), 0);
    EXPECT_EQ(edges, setRow ? 1 : 0);
    if (setRow) {
      int count = 0;
      std::vector<int> list(6, -1);
      cgraph_neighbours(c.conflict_graph, 0, &count, list.data());
      EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + count), std::vector<int>{2});
    }
  }
}

// With an incumbent: penalties 0.5 and 1.0 against the gap 0.8 (the larger exceeds it
// and the smaller is positive) return the candidate at once, whatever the threshold;
// against the gap 5 the same candidate is neither taken at once nor kept as the best
// (its smaller penalty is below half the gap and the threshold).
TEST(MipDualPenalty, ALargerPenaltyBeyondTheGapReturnsTheCandidateAtOnce) {
  for (double gap : {0.8, 5.0}) {
    Small S;
    BnbContext &c = S.c;
    const int k = c.ipdata.colToInt[0];
    c.ipdata.intColMarks[k] &= static_cast<std::uint8_t>(~15u);
    int col[1] = {0}, fl[1] = {1}, verdict = -1, changes = -1;
    double fr[1] = {0.5};
    float pmin = 0, pmax = 0;
    c.bnb_status = 3;
    c.use_cutoff = 0;
    c.incumbent_val = c.node_lp.objective + gap;
    const int r = branch_dual_penalties(&c, 0, 1, col, fl, fr, 1e30, 1, &pmin, &pmax, &verdict, -1, &changes);
    EXPECT_EQ(r, gap < 1.0 ? 0 : -1) << gap;
    EXPECT_EQ(verdict, 0);
    if (gap < 1.0) {
      EXPECT_NEAR(pmin, 0.5, 1e-6);
      EXPECT_NEAR(pmax, 1.0, 1e-6);
    }
  }
}

// The row x0 + x1 + s = 2.5 (s >= 0) over integers x0 in [0, 10] and x1 in [0, 3]
// bounds both everywhere: x0 <= 2 and, with x0 >= 0, x1 <= 2, at the root and below it.
// A node whose own bound on x1 is already tighter keeps it; the global bound still moves.
TEST(MipDualPenalty, GloballyValidRowsBoundTheOtherColumnsAtTheRootAndBelow) {
  struct Case {
    int node;
    int nodeUp1;  // the node's own integer upper bound of x1 before the call
  } cases[] = {{-1, 3}, {0, 3}, {0, 1}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.node);
    MipWork W;
    ASSERT_EQ(W.load(miptest::rows({{1, 1, 1}}, "L", {20}, {1, 1, 1}, {0, 0, 0}, {10, 3, 1}), "III"), 0);
    ASSERT_EQ(W.setup(), 0);
    BnbContext &c = *W.ctx;
    ASSERT_EQ(bnb_tree_start(&c, 0), 0);
    const int k1 = c.ipdata.colToInt[1];
    c.ipdata.intUpper[k1] = k.nodeUp1;
    const double alpha[3] = {1, 1, 0};
    int edges = -1;
    EXPECT_EQ(branch_row_conflicts(&c, 0, k.node, 2.5, 3, alpha, 1e30, 0.0, &edges), 2);
    EXPECT_EQ(c.ipdata.intUpper[c.ipdata.colToInt[0]], 2);
    EXPECT_EQ(c.ipdata.intUpper[k1], std::min(2, k.nodeUp1));
    EXPECT_EQ(c.col_ub[0], 2.0);
    EXPECT_EQ(c.col_ub[1], 2.0);
  }
}

// Below the root the row x0 + x1 + x2 + s = 4 (s >= 0) bounds the other columns at the
// node by the node's bounds: with x0 >= 2 there, x1 and x2 are at most 2; with x0 >= 0
// nothing follows.  The row's slack is unbounded above, so the lower side says nothing.
TEST(MipDualPenalty, TableauRowsBoundTheOtherColumnsAtTheNode) {
  for (int lo0 : {2, 0}) {
    SCOPED_TRACE(lo0);
    MipWork W;
    ASSERT_EQ(W.load(miptest::rows({{1, 1, 1}}, "L", {20}, {1, 1, 1}, {0, 0, 0}, {3, 3, 3}), "III"), 0);
    ASSERT_EQ(W.setup(), 0);
    BnbContext &c = *W.ctx;
    ASSERT_EQ(bnb_tree_start(&c, 0), 0);
    // A child of the root whose change raises x0's lower bound to lo0.
    int node = -1;
    ASSERT_EQ(node_add_int_bound_change(c.root_node, 0, 0, lo0, &c, &node, 1, 1, 1, 0, 0.0), 0);
    ASSERT_NE(node, c.root_node);
    ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
    ASSERT_EQ(c.ipdata.intLower[c.ipdata.colToInt[0]], lo0);
    const double alpha[3] = {1, 1, 1}, rho[1] = {1.0}, slo[1] = {0.0}, shi[1] = {1e30};
    EXPECT_EQ(branch_row_node_bounds(&c, 0, node, 3, alpha, 1, rho, slo, shi, 4.0), lo0 == 2 ? 2 : 0);
    ASSERT_EQ(node_flush_bounds(&c, c.fwork), 0);
    for (int j : {1, 2}) {
      EXPECT_EQ(c.work_model->padU[j], lo0 == 2 ? 2.0 : 3.0) << j;
      EXPECT_EQ(c.ipdata.intUpper[c.ipdata.colToInt[j]], lo0 == 2 ? 2 : 3) << j;
      EXPECT_EQ(c.col_ub[j], 3.0) << "the global bound of " << j << " stays";
    }
  }
}

// Reduced-cost fixing in a root probe child: min x0 + 10 x1, x0 + x1 >= 0.5 over
// binaries has x0 = 0.5 and x1 at 0 with reduced cost 9.  With the incumbent 1 the
// room is 0.5, so x1 stays at 0; without an incumbent nothing is fixed.
TEST(MipDualPenalty, RootProbeChildFixesColumnsByReducedCosts) {
  for (bool incumbent : {true, false}) {
    SCOPED_TRACE(incumbent);
    MipWork W;
    W.run_root(miptest::rows({{1, 1}}, "G", {0.5}, {1, 10}, {0, 0}, {1, 1}), "BB");
    BnbContext &c = *W.ctx;
    ASSERT_NEAR(c.node_lp.x[0], 0.5, 1e-9);
    if (incumbent) {
      c.bnb_status = 3;
      c.incumbent_val = 1.0;
    }
    const int k1 = c.ipdata.colToInt[1];
    EXPECT_EQ(node_probe_rc_fix(&c, 0, RELAX_OPTIMAL, c.node_lp.x), incumbent ? 1 : 0);
    EXPECT_EQ(c.ipdata.intUpper[k1], incumbent ? 0 : 1);
    EXPECT_EQ(c.ipdata.intLower[c.ipdata.colToInt[0]], 0) << "the probed column is left alone";
  }
}

// A switching binary fixed by its partner's reduced cost in a root probe child: min o +
// p, o - 3b >= 0 and o - 10b <= 0 (b = 1 forces o >= 3, b = 0 forces o = 0), o in
// [0, 10], b and p binary.  The relaxation has o = b = 0 with the cost on o (reduced
// cost 1) and none on b, so b's own reduced cost fixes nothing.  Raising b costs at
// least 3 through o: with the incumbent 1 (room 1) b stays at 0; with 3.5 the room is
// larger than that cost and b stays free.
TEST(MipDualPenalty, RootProbeChildFixesASwitchingBinaryByItsPartnersReducedCost) {
  for (double incumbent : {1.0, 3.5}) {
    SCOPED_TRACE(incumbent);
    MipWork W;
    W.run_root(miptest::rows({{1, -3, 0}, {1, -10, 0}}, "GL", {0, 0}, {1, 0, 1}, {0, 0, 0}, {10, 1, 1}), "CBB");
    BnbContext &c = *W.ctx;
    ASSERT_GT(c.vub_rows.count, 0);
    std::vector<double> d(4, 0.0);
    ASSERT_EQ(KXgetReducedCosts(c.work_model, d.data()), 0);
    ASSERT_NEAR(d[0], 1.0, 1e-9);
    ASSERT_NEAR(d[1], 0.0, 1e-9);
    c.bnb_status = 3;
    c.incumbent_val = incumbent;
    const int kb = c.ipdata.colToInt[1];
    const bool fix = incumbent < 2.0;
    EXPECT_EQ(node_probe_rc_fix(&c, 2, RELAX_OPTIMAL, c.node_lp.x), fix ? 1 : 0);
    EXPECT_EQ(c.ipdata.intUpper[kb], fix ? 0 : 1);
    EXPECT_EQ(c.ipdata.intLower[kb], 0);
  }
}
