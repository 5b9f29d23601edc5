// The dive's sub-MIP step on a 300-binary hand node after a dive of 40 fixings: the
// incumbent-agreement walk examines only its best candidate, a set-row member whose row
// partners follow it, and the step solves the rest only when that fixes more than
// max(min(300 / 10, 40), 40 / 2) = 30 columns.  Every path leaves the node as it found it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "mip/heur/dive_submip.h"
#include "mip/heur/tree_fixing.h"
#include "mip/node_lp_solution.h"
#include "unit_mip_support.h"

namespace {

constexpr int kCols = 300;
constexpr int kDive = 40;
constexpr int kPricedEnd = 200;  // columns outside the set row and below this one cost -1
constexpr int kA = 150, kB = 151;  // the knapsack pair

// 300 binaries: the set row x0 + x1 + ... + x_partners <= 1 and the knapsack
// 10 x0 + 7 x150 + 7 x151 <= 14; min -11 x0 - 7.5 (x150 + x151) - (the other columns
// from partners + 1 to 199); the partners and columns 200 to 299 cost nothing.  The
// relaxation has x0 = 1 (and x150 + x151 = 4/7).  With x0 fixed at 1 the optimum is
// -11 - (197 - partners); free, x0 = 0 with x150 = x151 = 1 is better by 4.
kxtest::DenseLp set_row_model(int partners) {
  std::vector<double> row(kCols, 0.0), knap(kCols, 0.0), cost(kCols, 0.0);
  for (int j = 0; j <= partners; ++j) row[static_cast<size_t>(j)] = 1.0;
  for (int j = partners + 1; j < kPricedEnd; ++j) cost[static_cast<size_t>(j)] = -1.0;
  cost[0] = -11.0;
  cost[kA] = cost[kB] = -7.5;
  knap[0] = 10.0;
  knap[kA] = knap[kB] = 7.0;
  return miptest::rows({row, knap}, "LL", {1, 14}, cost, std::vector<double>(kCols, 0.0),
                       std::vector<double>(kCols, 1.0));
}

// The hand node: the first row made a set row of class 3 (the knapsack keeps class 0),
// the relaxation solved, and a conflict graph whose chain of edges gives the last
// `implied` columns implications (none of them touches either row, so the walk's count
// is the set row's alone).
struct DiveNode : miptest::HandContext {
  DiveNode(int partners, int implied) : HandContext(set_row_model(partners), std::string(kCols, 'B')) {
    c.lpdata.rowClass[0] = 3;
    const int st = t.solve_root();
    EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
    EXPECT_EQ(cut_fetch_lp_solution(&c.node_lp, &c, 0, nullptr), 0);
    c.conflict_graph = cgraph_create(kCols, 2 * kCols);
    EXPECT_NE(c.conflict_graph, nullptr);
    for (int j = kCols - implied; j + 1 < kCols; ++j) {
      EXPECT_EQ(cgraph_add_edge(c.conflict_graph, j, j + 1, 1, 0), 1);
    }
  }
  ~DiveNode() { cgraph_free(&c.conflict_graph); }
};

struct Activities {
  std::vector<double> mn, mx;
  std::vector<int> nMin, nMax;
  static Activities of(const BnbContext &c) {
    return {c.lpdata.minResidual, c.lpdata.maxResidual, c.lpdata.minCount, c.lpdata.maxCount};
  }
  bool operator==(const Activities &o) const {
    return mn == o.mn && mx == o.mx && nMin == o.nMin && nMax == o.nMax;
  }
};

}  // namespace

TEST(DiveSubmipStep, SolvesOnlyWhenTheWalkFixesMoreThanThirtyOfThreeHundred) {
  struct Case {
    int partners, implied;  // set-row partners of x0; columns with implications
    int wantReturn;
  };
  const Case cases[] = {
      {29, 100, 0},  // 1 + 29 = 30 fixings: not more than 30, everything undone
      {30, 100, 1},  // 1 + 30 = 31: the rest is solved
      {30, 75, 0},   // 4 x 75 = 300 columns with implications is not enough
  };
  for (const Case &tc : cases) {
    SCOPED_TRACE(testing::Message() << "partners " << tc.partners << " implied " << tc.implied);
    DiveNode h(tc.partners, tc.implied);
    BnbContext &c = h.c;
    ASSERT_EQ(c.ipdata.nIntCols, kCols);
    ASSERT_NEAR(c.node_lp.x[0], 1.0, 1e-9);
    std::vector<double> inc(kCols, 0.0);
    inc[0] = 1.0;
    miptest::offer(h.t, inc);
    const double inc0 = c.incumbent_obj;
    ASSERT_NEAR(inc0, -11.0, 1e-9);
    int withImplications = 0;
    for (int j = 0; j < kCols; ++j) withImplications += heu_implication_count(&c, j) > 0;
    ASSERT_EQ(withImplications, tc.implied);

    // The walk with limit 0 as the step runs it: x0 (score 1) comes before the columns
    // without implications (score 0); fixing it at 1 sends its partners to 0.
    {
      const std::vector<int> L0(c.ipdata.intLower, c.ipdata.intLower + kCols);
      const std::vector<int> U0(c.ipdata.intUpper, c.ipdata.intUpper + kCols);
      std::vector<long long> rec(2 * kCols);
      std::vector<HeuFixEntry> list(kCols + 1);
      std::vector<int> marks(kCols, 0);
      int nf = 0, len = 0;
      EXPECT_EQ(heu_fix_by_incumbent(&c, c.node_lp.x, rec.data(), 2 * kCols, &nf, L0.data(), U0.data(), inc.data(),
                                     &len, list.data(), marks.data(), 0),
                1);
      EXPECT_EQ(nf, tc.partners + 1);
      ASSERT_EQ(len, 1);
      EXPECT_EQ(list[0].code, HeuFixEntry::atUpper(0).code);
      for (int j = 1; j <= tc.partners; ++j) EXPECT_EQ(c.ipdata.intUpper[c.ipdata.colToInt[j]], 0) << j;
      heu_restore_int_bounds(&c, L0.data(), U0.data());
    }

    // A dive of 40 fixings among the priced columns outside the row.
    std::vector<HeuFixEntry> dive;
    for (int j = 100; j < 100 + kDive; ++j) dive.push_back(HeuFixEntry::atLower(j));
    const miptest::NodeState before = miptest::NodeState::of(h.t);
    const Activities act = Activities::of(c);
    std::vector<int> marks(kCols, 7), iwork(3 * kCols);
    int status = 0;
    EXPECT_EQ(heu_dive_submip_step(&c, marks.data(), kDive, dive.data(), inc.data(), iwork.data(),
                                   static_cast<int>(iwork.size()), &status),
              tc.wantReturn);
    EXPECT_EQ(status, 0);
    miptest::NodeState::of(h.t).expect_equal(before);
    EXPECT_TRUE(Activities::of(c) == act) << "row activities changed";
    EXPECT_EQ(marks, std::vector<int>(kCols, 0));
    // The sub-MIP saw x0 fixed at 1: the neighbourhood's optimum, not the free one.
    const double want = tc.wantReturn ? -11.0 - (kPricedEnd - 3 - tc.partners) : inc0;
    EXPECT_NEAR(c.incumbent_obj, want, 1e-6);
  }
}
