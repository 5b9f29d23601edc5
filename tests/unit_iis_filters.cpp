// Pieces of the elastic filter, the fast scan and the generalized binary search on their
// own: the two searches that would repeat the same solve for ever end with 2019, the
// check of the binary search's sets reports through the log and never waits for input,
// a group that the sensitivity pass emptied gives no row, and the simplex work context
// shows the ray of an unbounded primal solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_support.h"
#include "iis/iis_row_sets.h"
#include "iis/iis_work.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "simplex/ray_view.h"
#include "runtime/timestamp.h"

namespace {

constexpr double kInf = 1e30;

// An environment with one model, both deleted at the end of the scope.
using Session = EnvModel;

// A record of a running analysis, so that the sub-solves count somewhere.
void start_record(KXmodel m) {
  ASSERT_EQ(mdl_alloc_iis_record(m), 0);
  m->pIisResult->tsStart = tim_now();
  m->pIisResult->nIsLp = 1;
  m->pIisResult->nDone = 1;
}

// A working state for an LP of m rows and n columns, solved by the primal simplex.
void lp_state(IisWork *w, int m, int n, const char *types) {
  w->n_rows = m;
  w->n_cols = n;
  w->is_pure_lp = 1;
  w->norm = IIS_NORM_ONE_OBJ;
  w->feas_tol = 1e-6;
  w->elastic_weight = 1.0;
  w->first_solve = 1;
  w->top_method = w->reopt_method = KX_METHOD_PRIMAL_SIMPLEX;
  w->top_fallback = w->reopt_fallback = KX_METHOD_PRIMAL_SIMPLEX;
  w->saved_row_types = const_cast<char *>(types);
}

// x >= 1, x in [0, 10], and the row's elastic column e (cost 1): the augmented model of
// a feasible row, whose optimum carries no violation.  A pass that fixes nothing ends
// the elastic step with 2019 instead of solving the same model again.
TEST(IisFilters, ElasticStepWithoutViolationEnds2019) {
  Session s;
  const double c[] = {0, 1}, b[] = {1}, l[] = {0, 0}, u[] = {10, kInf};
  const int starts[] = {0, 1, 2}, rows[] = {0, 0};
  const double vals[] = {1, 1};
  ASSERT_EQ(KXloadLPData(s.model, 1, 2, KX_MIN, 0.0, c, b, "G", 2, starts, nullptr, vals, rows, l, u),
            0);
  ASSERT_EQ(KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  start_record(s.model);
  IisWork w{};
  lp_state(&w, 1, 1, "G");
  IisRankEntry entry{0, 0, -1};
  w.row_list = &entry;
  w.aug_cols = 2;
  IisResult *r = s.model->pIisResult;
  EXPECT_EQ(iis_elastic_step(s.model, &w, &r->nSufRows, &r->nIisRows, r->paiRows, &r->nSufBnds,
                             &r->nIisBnds),
            KXERR_NUMERICAL_INSTABILITY);
  EXPECT_EQ(r->nIisRows, 0);
  EXPECT_EQ(w.n_solves, 1);
  // Under any other norm the step does nothing.
  w.norm = IIS_NORM_ONE_BND;
  EXPECT_EQ(iis_elastic_step(s.model, &w, &r->nSufRows, &r->nIisRows, r->paiRows, &r->nSufBnds,
                             &r->nIisBnds),
            0);
  EXPECT_EQ(w.n_solves, 1);
}

// A "dual model" whose only solution is zero: x0 + x1 = 0 with both columns fixed at
// 0.  The scan solves it, gives every column the cost -1.0, solves once more and ends
// with 2019.
TEST(IisFilters, FastScanOnAZeroDualSolutionEnds2019) {
  Session caller;
  const double cc[] = {1}, cb[] = {1}, cl[] = {0}, cu[] = {1};
  const int cs[] = {0, 1}, cr[] = {0};
  const double cv[] = {1};
  ASSERT_EQ(KXloadLPData(caller.model, 1, 1, KX_MIN, 0.0, cc, cb, "G", 1, cs, nullptr, cv, cr, cl, cu), 0);
  start_record(caller.model);
  int rc = 0;
  KXmodel dual = KXcreateModel(caller.env, &rc);
  const double c[] = {1, 1}, b[] = {0}, l[] = {0, 0}, u[] = {0, 0};
  const int starts[] = {0, 1, 2}, rows[] = {0, 0};
  const double vals[] = {1, 1};
  ASSERT_EQ(KXloadLPData(dual, 1, 2, KX_MAX, 0.0, c, b, "E", 2, starts, nullptr, vals, rows, l, u), 0);
  ASSERT_EQ(mdl_alloc_iis_record(dual), 0);
  dual->pIisResult->tsStart = tim_now();
  IisWork S{}, D{};
  lp_state(&S, 1, 1, "L");
  lp_state(&D, 1, 2, "E");
  IisResult *r = caller.model->pIisResult;
  EXPECT_EQ(iis_fast_scan_rows(caller.model, &S, dual, &D, &r->nIisRows, r->paiRows),
            KXERR_NUMERICAL_INSTABILITY);
  EXPECT_EQ(D.n_solves, 2);
  EXPECT_EQ(r->nIisRows, 0);
  double cost[2] = {0, 0};
  ASSERT_EQ(KXgetLPData(dual, nullptr, nullptr, cost, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(cost[0], -1.0);
  EXPECT_EQ(cost[1], -1.0);
  KXdeleteModel(&dual);
}

std::vector<std::string> g_log;
void keep_log(KXmodel, const char *line, void *) { g_log.push_back(line); }

// Three rows and their elastic columns 3, 4, 5 under the bound norm: enforced columns
// have upper bound 0, relaxed ones 1e30; costs 0.
struct BinaryFixture : Session {
  IisWork w{};
  IisBinarySearch s;
  BinaryFixture() {
    const double c[] = {0, 0, 0, 0, 0, 0}, b[] = {1, 1, 1};
    const double l[] = {0, 0, 0, 0, 0, 0}, u[] = {1, 1, 1, 0, 0, kInf};
    const int starts[] = {0, 1, 2, 3, 4, 5, 6}, rows[] = {0, 1, 2, 0, 1, 2};
    const double vals[] = {1, 1, 1, -1, -1, -1};
    EXPECT_EQ(KXloadLPData(model, 3, 6, KX_MIN, 0.0, c, b, "LLL", 6, starts, nullptr, vals, rows,
                           l, u),
              0);
    lp_state(&w, 3, 3, "LLL");
    w.norm = IIS_NORM_ONE_BND;
    w.elastic_weight = 0.0;
    s.w = &w;
    EXPECT_EQ(s.add_group(), 0);
    EXPECT_EQ(s.check(), 0);
    EXPECT_EQ(KXsetModelLogfunc(model, keep_log, nullptr), 0);
  }
};

TEST(IisFilters, BinarySearchSetCheck) {
  BinaryFixture f;
  // Row 2 dropped (relaxed), rows 0 and 1 in group 0: consistent.
  ASSERT_EQ(f.s.groups[0]->insert(iis_row_item(&f.w, 0)), 0);
  ASSERT_EQ(f.s.groups[0]->insert(iis_row_item(&f.w, 1)), 0);
  ASSERT_EQ(f.s.dropped.insert(iis_row_item(&f.w, 2)), 0);
  f.s.group_sizes[0] = 2;
  g_log.clear();
  EXPECT_EQ(iis_gbs_verify(f.model, f.s), 0);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0], " |ravl|=1, |mavl|=0 (0), |davl[0]|=2 (2)");
  // The dropped row under test again, and a group row whose elastic column is open;
  // row 1 is lost from every set.
  ASSERT_EQ(f.s.relaxed.insert(iis_row_item(&f.w, 2)), 0);
  f.s.groups[0]->erase(1);
  const int e0 = 3;
  const double open = kInf;
  ASSERT_EQ(KXmodifyUpperBounds(f.model, 1, &e0, &open), 0);
  g_log.clear();
  EXPECT_EQ(iis_gbs_verify(f.model, f.s), KXERR_INTERNAL_ERROR);
  ASSERT_EQ(g_log.size(), 1u);
  const std::string &t = g_log[0];
  EXPECT_NE(t.find("\nerror: found a T1 member in R. (row 2)"), std::string::npos);
  EXPECT_NE(t.find("\nerror: step 0: tavl verify failed. row=0"), std::string::npos);
  EXPECT_NE(t.find("\nerror: verify failed, total rows 2 don't match 3\n"), std::string::npos);
}

// Two rows that share a key cannot be ordered by it: the split says so in the log and
// falls back to the default rule for the rest of the run (every other row from the
// highest index down is relaxed, starting with the second).
TEST(IisFilters, SplitFallsBackWhenKeysRepeat) {
  BinaryFixture f;
  f.w.rank_mode = 1;
  f.w.print_level = 1;
  for (int r : {0, 1, 2}) {
    IisRowItem it = iis_row_item(&f.w, r);
    it.key = r == 2 ? 5 : 9;
    ASSERT_EQ(f.s.groups[0]->insert(it), 0);
  }
  f.s.test = f.s.groups[0].get();
  f.s.test_index = 0;
  f.s.largest_size = 3;
  g_log.clear();
  ASSERT_EQ(iis_gbs_split(f.model, f.s), 0);
  EXPECT_EQ(f.w.rank_mode, 0);
  EXPECT_EQ(g_log, std::vector<std::string>({"\nResetting to default selection rule\n"}));
  std::vector<int> kept, relaxed;
  for (const IisRowItem &it : f.s.kept.items()) kept.push_back(it.row);
  for (const IisRowItem &it : f.s.relaxed.items()) relaxed.push_back(it.row);
  EXPECT_EQ(kept, std::vector<int>({2, 0}));
  EXPECT_EQ(relaxed, std::vector<int>({1}));
  // With distinct keys the larger half of the keys is kept.
  f.w.rank_mode = 1;
  f.s.groups[0]->clear();
  for (int r : {0, 1, 2}) {
    IisRowItem it = iis_row_item(&f.w, r);
    it.key = 10 - r;
    ASSERT_EQ(f.s.groups[0]->insert(it), 0);
  }
  g_log.clear();
  ASSERT_EQ(iis_gbs_split(f.model, f.s), 0);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(f.w.rank_mode, 1);
  kept.clear();
  relaxed.clear();
  for (const IisRowItem &it : f.s.kept.items()) kept.push_back(it.row);
  for (const IisRowItem &it : f.s.relaxed.items()) relaxed.push_back(it.row);
  EXPECT_EQ(kept, std::vector<int>({0}));
  EXPECT_EQ(relaxed, std::vector<int>({2, 1}));
}

TEST(IisFilters, EmptiedGroupGivesNoRow) {
  BinaryFixture f;
  ASSERT_EQ(f.s.add_group(), 0);
  ASSERT_EQ(f.s.add_group(), 0);
  // Group 0 was emptied by the sensitivity pass; groups 1 and 2 hold one row each.
  ASSERT_EQ(f.s.groups[1]->insert(iis_row_item(&f.w, 2)), 0);
  ASSERT_EQ(f.s.groups[2]->insert(iis_row_item(&f.w, 0)), 0);
  int rows[3] = {-1, -1, -1}, count = -1;
  iis_gbs_write_result(f.s, &count, rows);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(rows[0], 2);
  EXPECT_EQ(rows[1], 0);
}

TEST(IisFilters, RowSetsWalkFromTheTopAndKeepOneItemPerKey) {
  BinaryFixture f;
  IisRowSet byRow, byKey(true);
  for (int r : {1, 0, 2}) ASSERT_EQ(byRow.insert(iis_row_item(&f.w, r)), 0);
  ASSERT_EQ(byRow.insert(iis_row_item(&f.w, 1)), 0);
  std::vector<int> order;
  for (const IisRowItem &it : byRow.items()) order.push_back(it.row);
  EXPECT_EQ(order, std::vector<int>({2, 1, 0}));
  EXPECT_TRUE(byRow.erase(1));
  EXPECT_FALSE(byRow.erase(1));
  EXPECT_EQ(byRow.size(), 2);
  IisRowItem a = iis_row_item(&f.w, 0), b = iis_row_item(&f.w, 1);
  a.key = b.key = 7;
  ASSERT_EQ(byKey.insert(a), 0);
  ASSERT_EQ(byKey.insert(b), 0);
  EXPECT_EQ(byKey.size(), 1);
  EXPECT_TRUE(byKey.contains(0));
  // Rows 2 and 0 carry their own keys 2 and 0.
  ASSERT_EQ(byRow.move_all_to(&byKey), 0);
  EXPECT_EQ(byRow.size(), 0);
  EXPECT_EQ(byKey.size(), 3);
  std::vector<int> keys;
  for (const IisRowItem &it : byKey.items()) keys.push_back(it.key);
  EXPECT_EQ(keys, std::vector<int>({7, 2, 0}));
}

// min -x0 - x2, x0 - x1 <= 1, x2 <= 3, x >= 0, solved by the primal simplex without
// presolve: x1 enters last and nothing blocks it; x0 is basic where its transformed
// column is not zero.
TEST(IisFilters, RayOfAnUnboundedPrimalSolve) {
  Session s;
  const double c[] = {-1, 0, -1}, b[] = {1, 3}, l[] = {0, 0, 0}, u[] = {kInf, kInf, kInf};
  const int starts[] = {0, 1, 2, 3}, rows[] = {0, 0, 1};
  const double vals[] = {1, -1, 1};
  ASSERT_EQ(KXloadLPData(s.model, 2, 3, KX_MIN, 0.0, c, b, "LL", 3, starts, nullptr, vals, rows, l, u),
            0);
  SpxRayView view;
  EXPECT_EQ(spx_ray_view(s.model, &view), KXERR_INFORMATION_NOT_AVAILABLE);
  ASSERT_EQ(KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(s.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_UNBOUNDED);
  ASSERT_EQ(spx_ray_view(s.model, &view), 0);
  EXPECT_EQ(view.nStruct, 3);
  EXPECT_EQ(view.nEnter, 1);
  ASSERT_EQ(view.head.size(), 2u);
  std::vector<int> basic;
  for (int p : view.positions) basic.push_back(view.head[p]);
  EXPECT_EQ(basic, std::vector<int>({0}));
}

}  // namespace
