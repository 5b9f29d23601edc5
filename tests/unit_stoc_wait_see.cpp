// The benchmark and wait-and-see solves of the stochastic solver, the change lists
// that move their work model, and the tree operations under them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "model/model.h"
#include "stoc_bug_support.h"
#include "stoch/change_lists.h"
#include "stoch/event_tree_ops.h"
#include "stoch/scenario_services.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_services.h"
#include "stoc_inv3_support.h"
#include "stoch/wait_see.h"

namespace {

void load_inv3(KXmodel m) { stocinv3::load(m); }

// Builds the tree and returns the model's own data, which callers use but never free. The checks
// are EXPECT because the ASSERT macros return without a value and so compile only in void
// functions.
StocData *built(KXmodel m) {
  StocData *s = m->pStocData;
  EXPECT_NE(s, nullptr);
  EXPECT_EQ(spc_build_event_tree(s), 0);
  return s;
}

TEST(StocWaitSee, InventoryProgramAverageBenchmark) {
  EnvModel em;
  load_inv3(em.model);
  StocData *s = built(em.model);
  int S = 0, N = 0;
  ASSERT_EQ(sp_get_info(s, 2220, -1, &S), 0);
  ASSERT_EQ(sp_get_info(s, 2223, -1, &N), 0);
  // Two outcomes in each of two stages give 4 scenarios, and 1 + 2 + 4 nodes make 7.
  EXPECT_EQ(S, 4);
  EXPECT_EQ(N, 7);
  ASSERT_EQ(spc_solve_benchmark(s, -2), 0);
  EXPECT_NEAR(s->results.bench_obj, 6.0, 1e-9);  // x0 = 5, i1 = 2
  EXPECT_TRUE(s->flags & 0x01);
  ASSERT_EQ(spc_solve_wait_see(s), 0);
  // The mean over the four scenarios equals the benchmark at the average demand. The two extreme
  // scenarios below lie evenly around it: (3.5 + 8.5) / 2 = 6.0.
  EXPECT_NEAR(s->results.ws_obj, 6.0, 1e-9);
  EXPECT_NEAR(s->results.ev_obj, 7.25, 1e-9);
  // The split between the two counters is left open. What must hold is that all four scenarios
  // land in one of them.
  EXPECT_EQ(s->results.ws_counts[1] + s->results.ws_counts[2], 4);
  EXPECT_NEAR(s->results.ws_min, 3.5, 1e-9);   // d = (2, 1)
  EXPECT_NEAR(s->results.ws_max, 8.5, 1e-9);   // d = (4, 3)
  // Each scenario's final basis is kept as the next one's start.
  const int n = 6, m = 3;
  ASSERT_NE(s->basis_ws.data, nullptr);
  int basic = 0;
  // The store holds the column statuses of all scenarios first and then the row statuses. With S =
  // 4, n = 6 and m = 3, scenario 1 has its columns at 6 to 11 and its rows at 24 + 3 = 27 to 29.
  for (int j = 0; j < S; ++j) {
    for (int k = 0; k < n; ++k) basic += s->basis_ws.data[j * n + k] == 1 ? 1 : 0;
    for (int k = 0; k < m; ++k) basic += s->basis_ws.data[S * n + j * m + k] == 1 ? 1 : 0;
  }
  EXPECT_GT(basic, 0);
  // Each scenario's own primal values: scenario 3 is d = (4, 3), x0 = 7.
  EXPECT_NEAR(s->ws_map.data[3 * n + 0], 7.0, 1e-9);
}

TEST(StocWaitSee, PassWithoutBenchmarkMakesItsWorkModel) {
  EnvModel em;
  load_inv3(em.model);
  StocData *s = built(em.model);
  // Choice -5 succeeds but leaves no work model and keeps flag 0x01 clear. The pass that follows
  // has to make the model itself and still reach the same 6.0.
  ASSERT_EQ(spc_solve_benchmark(s, -5), 0);
  EXPECT_EQ(s->stoc.scen_model, nullptr);
  ASSERT_EQ(spc_solve_wait_see(s), 0);
  EXPECT_NEAR(s->results.ws_obj, 6.0, 1e-9);
  EXPECT_EQ(s->results.ws_counts[1] + s->results.ws_counts[2], 4);
  EXPECT_FALSE(s->flags & 0x01);
}

TEST(StocWaitSee, RestartSetSolvesCold) {
  EnvModel em;
  load_inv3(em.model);
  // Set before either solve so that both run under it. A cold start may change the work done, but
  // the objective must stay 6.0.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_SOLVER_RESTART, 1), 0);
  StocData *s = built(em.model);
  ASSERT_EQ(spc_solve_benchmark(s, -2), 0);
  ASSERT_EQ(spc_solve_wait_see(s), 0);
  EXPECT_NEAR(s->results.ws_obj, 6.0, 1e-9);
  // No start is kept: the basis store stays empty.
  for (int k = 0; k < s->basis_ws.count; ++k) EXPECT_EQ(s->basis_ws.data[k], 0);
}

TEST(StocWaitSee, BugBenchmarkAndPass) {
  EnvModel em;
  stocbug::load_program(em.model);
  StocData *s = built(em.model);
  ASSERT_EQ(spc_solve_benchmark(s, -2), 0);
  ASSERT_EQ(spc_solve_wait_see(s), 0);
  EXPECT_NEAR(s->results.ws_obj, 0.5, 1e-9);
  EXPECT_NEAR(s->results.ev_obj, 0.5, 1e-9);
  // A second special scenario into the existing work model is refused.
  double p = 0;
  EXPECT_EQ(spc_make_scenario_model(s, &s->stoc.scen_model, -1, &p), KXERR_MODEL_ALREADY_LOADED);
}

// Every stage of the tree records the scenario last put into a scenario model; a
// refused scenario number leaves the record as it was.
TEST(StocScenarioModel, StagesRecordTheLoadedScenario) {
  EnvModel em;
  load_inv3(em.model);
  // A reference to the live tree, so each check below sees what the latest call recorded. The
  // records exist right after loading, before the event tree is built.
  const EventTree &t = em.model->pStocData->tree;
  ASSERT_NE(t.stage_scen, nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(t.stage_scen[k], -1);
  // Ordinary and special (negative) scenarios alternate, and no value repeats the one before or
  // the initial -1, so a stage that was not updated fails the check.
  for (int j : {2, -2, 0, -3}) {
    int err = -1;
    KXmodel sm = KXgetScenarioModel(em.model, j, &err);
    ASSERT_EQ(err, 0) << j;
    KXdeleteModel(&sm);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t.stage_scen[k], j) << "stage " << k;
  }
  int err = 0;
  // Scenarios run from 0 to 3, so 4 is the first number out of range. The record must still show
  // -3, the last one the loop loaded.
  KXmodel sm = KXgetScenarioModel(em.model, 4, &err);
  EXPECT_EQ(err, KXERR_INDEX_OUT_OF_RANGE);
  KXdeleteModel(&sm);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(t.stage_scen[k], -3);
}

// A nonzero return asks the solver to stop. Calls from other locations get 0 and let the work go
// on.
int stop_at_benchmark(KXmodel, int loc, void *) { return loc == KX_LOC_SP_BENCHMARK ? 1 : 0; }

TEST(StocWaitSee, CallbackStopsTheBenchmark) {
  EnvModel em;
  load_inv3(em.model);
  ASSERT_EQ(KXsetCallback(em.model, stop_at_benchmark, nullptr), 0);
  StocData *s = built(em.model);
  EXPECT_EQ(spc_solve_benchmark(s, -2), KXERR_USER_INTERRUPT);
  EXPECT_EQ(spc_solve_wait_see(s), KXERR_USER_INTERRUPT);
}

TEST(StocWaitSee, SpentIterationBudgetSolvesNothing) {
  EnvModel em;
  load_inv3(em.model);
  StocData *s = built(em.model);
  ASSERT_EQ(spc_solve_benchmark(s, -2), 0);
  // The limit drops only after the benchmark has run, because the call below needs the work model
  // that the benchmark made.
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_STOC_ITER_LIM, 0), 0);
  // With 5 iterations already counted against a limit of 0, the budget is gone before the submodel
  // starts.
  s->results.sim_iter = 5;
  int status = 0, iters = 0;
  double obj = 0, pf = 0;
  EXPECT_EQ(spc_solve_submodel(s, s->stoc.scen_model, 0, &status, &iters, &obj, &pf, nullptr),
            KXERR_ITERATION_LIMIT_REACHED);
  EXPECT_EQ(status, KX_STATUS_UNKNOWN);
  EXPECT_EQ(iters, 0);
}

TEST(StocTreeOps, NodeOutcomesAndChangeLists) {
  EnvModel em;
  load_inv3(em.model);
  StocData *s = built(em.model);
  StocStruct *st = &s->stoc;
  EventTree *t = &s->tree;
  // Nodes: 0 | 1 2 | 3 4 5 6; leaf 3 + j is scenario j.
  EXPECT_EQ(t->node_parent[5], 2);
  EXPECT_EQ(t->first_child[1], 3);
  // Index 7 is one past the last node and holds the end marker -99.
  EXPECT_EQ(t->node_parent[7], -99);
  int next = -1;
  // The next scenario wraps round within its group. After 1 in the group {0, 1} comes 0, and at
  // stage 0, where all four share the root, 3 is followed by 0.
  ASSERT_EQ(spc_scenario_group_next(s, 1, 1, &next), 0);
  EXPECT_EQ(next, 0);  // scenarios 0 and 1 share stage-1 node 1
  ASSERT_EQ(spc_scenario_group_next(s, 3, 0, &next), 0);
  EXPECT_EQ(next, 0);
  double p = 0;
  ASSERT_EQ(sp_set_node_outcomes(st, t, 2, &p), 0);
  EXPECT_DOUBLE_EQ(p, 0.5);
  const int d = 2;  // diagonal block of stage 1 (1 * 2 / 2 + 1)
  EXPECT_EQ(st->blocks[d].rhs[0], 4.0);
  // Clearing a stage also sets cur_scen to -1, since the blocks no longer hold a complete
  // scenario.
  ASSERT_EQ(spc_reset_stage_values(st, 1), 0);
  EXPECT_EQ(st->blocks[d].rhs[0], 0.0);
  EXPECT_EQ(st->cur_scen, -1);
  // Recording: the same node twice records once; another node of the stage marks it.
  for (int k = 0; k < st->nstages; ++k) s->node_work[k] = -1;
  sp_clear_change_lists(s);
  ASSERT_EQ(sp_record_node_outcomes(s, st, t, 1, &p), 0);
  ASSERT_EQ(sp_record_node_outcomes(s, st, t, 1, &p), 0);
  // The repeat gives back 1.0 instead of 0.5, a neutral factor, so a product of probabilities
  // counts the node once.
  EXPECT_DOUBLE_EQ(p, 1.0);
  ASSERT_NE(s->tree_lists[1], nullptr);
  EXPECT_EQ(s->tree_lists[1]->count, 1);
  ASSERT_EQ(sp_record_node_outcomes(s, st, t, 2, &p), 0);
  EXPECT_EQ(s->node_work2[1], 1);
  EXPECT_EQ(s->node_work[1], 2);
  ASSERT_EQ(sp_scenario_changes(s, st, t, 3, &p), 0);
  // Scenario 3 runs through nodes 2 and 6, so its probability is 0.5 * 0.5 = 0.25. Node 2 still
  // counts here although it was recorded just before.
  EXPECT_DOUBLE_EQ(p, 0.25);
  EXPECT_EQ(sp_record_change(s, st, 1, 4, -6, 0, 1.0), KXERR_INTERNAL_ERROR);
  // The build has already sized the tree, and sizing works only once.
  EXPECT_EQ(spc_size_event_tree(s), KXERR_STOCHASTIC_TREE_ALREADY_INITIALIZED);
}

TEST(StocTreeOps, ConsistencyLinesGoToTheLog) {
  EnvModel em;
  load_inv3(em.model);
  StocData *s = built(em.model);
  std::vector<std::string> lines;
  // The callback is a plain function pointer, so the lambda can capture nothing and reaches the
  // vector through log_data. The vector must outlive every call that may log.
  s->log_fn = [](StocData *, const char *line, void *data) {
    static_cast<std::vector<std::string> *>(data)->push_back(line);
  };
  s->log_data = &lines;
  // A right-hand side of stage 1 written through the block of stage 0.
  EXPECT_EQ(sp_write_stoc_value(&s->stoc, 1, 0, 0, KX_COL_RHS, 3.0), KXERR_INTERNAL_ERROR);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Unexpected block index.\n");
  // Block 2 is the diagonal block of stage 1, so this one is accepted. The column comes before the
  // row here, while sp_write_stoc_value takes the row first.
  EXPECT_EQ(sp_record_change(s, &s->stoc, 1, 2, KX_COL_RHS, 0, 3.0), 0);
}

TEST(StocTreeOps, MultiplyRuleAndLimits) {
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_EQ(stocbug::load_core(m), 0);
  // Gives the row a base value of 10, which the multiply rule needs: the outcomes 0.5 and 2 become
  // 10 * 0.5 = 5 and 10 * 2 = 20 when the tree is built.
  ASSERT_EQ(KXmodifyRHS(m, 1, std::vector<int>{1}.data(), std::vector<double>{10}.data()), 0);
  ASSERT_EQ(stocbug::load_stages(m), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
  const double p[] = {0.5, 0.5}, v[] = {0.5, 2};
  ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 2, p, v, KX_MULTIPLY), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_STOC_MAX_NUMSCENS, 1), 0);
  StocData *s = m->pStocData;
  // Two outcomes exceed the limit of one scenario. The refused build must leave the data fit for
  // another try, which succeeds once -1 lifts the limit.
  EXPECT_EQ(spc_build_event_tree(s), KXERR_EVENT_TREE_EXCEEDS_MAXIMUM_SCENARIOS);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_STOC_MAX_NUMSCENS, -1), 0);
  ASSERT_EQ(spc_build_event_tree(s), 0);
  EXPECT_EQ(s->tree.events[0].discrete->values[0], 5.0);
  EXPECT_EQ(s->tree.events[0].discrete->values[1], 20.0);
  // The values are now absolute, so the rule changes to replace. Left at multiply, it would ask
  // for the base value to be applied a second time.
  EXPECT_EQ(s->tree.events[0].rule, KX_REPLACE);
}

TEST(StocServices, SmpsNamesAndReport) {
  EnvModel em;
  stocbug::load_program(em.model);
  char buf[32];
  ASSERT_EQ(spc_smps_row_name(em.model, -2, buf), 0);
  EXPECT_STREQ(buf, "BND1");
  ASSERT_EQ(spc_smps_row_name(em.model, -4, buf), 0);
  EXPECT_STREQ(buf, "OBJ1");
  // An ordinary index is padded to seven digits and not shifted, while certain negative indices
  // name the special bound, objective and right-hand-side entries.
  ASSERT_EQ(spc_smps_col_name(em.model, 7, buf), 0);
  EXPECT_STREQ(buf, "C0000007");
  ASSERT_EQ(spc_smps_col_name(em.model, -5, buf), 0);
  EXPECT_STREQ(buf, "RHS1");
  EXPECT_EQ(spc_smps_col_name(em.model, -1, buf), KXERR_COLUMN_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(spc_smps_row_name(em.model, -6, buf), KXERR_ROW_INDEX_OUT_OF_RANGE);
  // An unsolved program reports only its status and time.
  std::vector<std::string> lines;
  StocData *s = em.model->pStocData;
  s->log_fn = [](StocData *, const char *line, void *data) {
    static_cast<std::vector<std::string> *>(data)->push_back(line);
  };
  s->log_data = &lines;
  // The status is set by hand with no solve behind it, so there are no objective values to report.
  s->results.status = 3;
  ASSERT_EQ(spc_report_evpi(s), 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "\nSP solver is terminating.\n");
}

}  // namespace
