// Loading a stochastic program through the interface: the refusals of the stage
// loaders, the event, scenario and chance-constraint adders, and the release of a
// model holding data of every kind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "stoc_bug_support.h"

namespace {

// Rows C0..C3 are 0..3, columns x01..x06 are 0..5; C0 and x01..x03 are stage 0.
constexpr int C0 = 0, C1 = 1, C2 = 2, C3 = 3;
constexpr int X01 = 0, X03 = 2, X04 = 3;

// The bug program's core and stages, set up for events.
void load_staged_core(KXmodel m) {
  // The order matters: the stages need a core, and KXloadStocParData comes last because the adders
  // answer KXERR_STOCHASTIC_DATA_NOT_LOADED until it has succeeded.
  ASSERT_EQ(stocbug::load_core(m), 0);
  ASSERT_EQ(stocbug::load_stages(m), 0);
  ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
}

TEST(StocLoadErrors, AddersRefuseWithTheirCodes) {
  const double half[] = {0.5, 0.5}, vals[] = {1.0, 2.0};
  // These bracket the tolerance on the sum of the probabilities: a sum off by 0.0005 (0.9995 here,
  // 1.0005 below) is accepted, one off by 0.001 is refused.
  const double p9995[] = {0.5, 0.4995}, p999[] = {0.5, 0.499};
  // Both pairs add to 1, so a check of the sum alone would let them through; the negative value
  // stands first in one and last in the other.
  const double pNeg[] = {-0.3, 1.3}, pNegBlock[] = {1.3, -0.3}, p10005[] = {1.0005};
  const double one[] = {1.0}, seven[] = {7.0};
  // The parameters of a normal are its mean and its deviation, so normalBad fails by its values
  // and normal3 by its length.
  const double normalBad[] = {0.0, -1.0}, normal3[] = {0.0, 1.0, 2.0};
  const struct Case {
    const char *what;
    // The lambdas hold the arrays above by reference and run in the loop at the end of this test,
    // so those arrays must stay in the same scope as the loop.
    std::function<int(KXmodel)> call;
    int code;
  } cases[] = {
      {"probabilities adding to 0.9995",
       [&](KXmodel m) { return KXaddDiscreteIndep(m, C1, KX_COL_RHS, -1, 2, p9995, vals, KX_REPLACE); }, 0},
      {"probabilities adding to 0.999",
       [&](KXmodel m) { return KXaddDiscreteIndep(m, C1, KX_COL_RHS, -1, 2, p999, vals, KX_REPLACE); },
       KXERR_STOCHASTIC_STRUCTURE_INVALID_CDF},
      // A negative probability is refused even when the sum is 1: it would weigh a
      // scenario negatively in the equivalent.
      {"probabilities -0.3 and 1.3",
       [&](KXmodel m) { return KXaddDiscreteIndep(m, C1, KX_COL_RHS, -1, 2, pNeg, vals, KX_REPLACE); },
       KXERR_STOCHASTIC_STRUCTURE_INVALID_CDF},
      {"block realizations of probability 1.3 and -0.3",
       [&](KXmodel m) {
         // starts has one entry more than there are realizations: realization q owns the elements
         // from starts[q] up to, not including, starts[q + 1]. Here realization 0 sets the
         // right-hand side of C2 to 1 and realization 1 sets it to 2.
         const int starts[] = {0, 1, 2}, rows[] = {C2, C2}, cols[] = {KX_COL_RHS, KX_COL_RHS};
         return KXaddDiscreteBlocks(m, 1, 2, pNegBlock, starts, rows, cols, nullptr, vals, KX_REPLACE);
       },
       KXERR_STOCHASTIC_STRUCTURE_INVALID_CDF},
      {"one realization of probability 1.0005",
       [&](KXmodel m) { return KXaddDiscreteIndep(m, C1, KX_COL_RHS, -1, 1, p10005, seven, KX_REPLACE); }, 0},
      {"KX_DIVIDE",
       [&](KXmodel m) { return KXaddDiscreteIndep(m, C1, KX_COL_RHS, -1, 2, half, vals, KX_DIVIDE); },
       KXERR_PARAMETER_OUT_OF_RANGE},
      {"KX_MULTIPLY on a block",
       [&](KXmodel m) {
         const int starts[] = {0, 1}, rows[] = {C2}, cols[] = {KX_COL_RHS};
         // Scaling is a valid rule, unlike the KX_DIVIDE of the case before, so this case expects
         // 0.
         return KXaddDiscreteBlocks(m, 1, 1, one, starts, rows, cols, nullptr, seven, KX_MULTIPLY);
       },
       0},
      {"a coefficient the core does not hold",
       [&](KXmodel m) { return KXaddDiscreteIndep(m, C1, X03, -1, 1, one, seven, KX_REPLACE); },
       KXERR_STOC_FILE_PARAMETER_NOT_FOUND},
      {"a coefficient whose column stage is later than its row's",
       [&](KXmodel m) { return KXaddDiscreteIndep(m, C0, X04, -1, 1, one, seven, KX_REPLACE); },
       KXERR_STOC_FILE_PARAMETER_NOT_FOUND},
      {"a block element of another stage",
       [&](KXmodel m) {
         const int starts[] = {0, 1}, rows[] = {C1}, cols[] = {KX_COL_RHS};
         // The block is declared for stage 0 while its only element, the right-hand side of C1,
         // lies in stage 1.
         return KXaddDiscreteBlocks(m, 0, 1, one, starts, rows, cols, nullptr, seven, KX_REPLACE);
       },
       KXERR_INDEX_OUT_OF_RANGE},
      {"a block of a stage beyond the last",
       [&](KXmodel m) {
         const int starts[] = {0, 1}, rows[] = {C1}, cols[] = {KX_COL_RHS};
         // Stages count from 0 and the program has two, so 2 is the first index past the end.
         return KXaddDiscreteBlocks(m, 2, 1, one, starts, rows, cols, nullptr, seven, KX_REPLACE);
       },
       KXERR_INDEX_OUT_OF_RANGE},
      {"an invalid location pair",
       [&](KXmodel m) { return KXaddDiscreteIndep(m, KX_ROW_OBJECTIVE, KX_COL_RHS, -1, 1, one, seven, KX_REPLACE); },
       KXERR_INDEX_OUT_OF_RANGE},
      {"a normal with deviation -1",
       [&](KXmodel m) { return KXaddParamDistIndep(m, C1, KX_COL_RHS, -1, KX_DIST_NORMAL, 2, normalBad, KX_REPLACE); },
       KXERR_INVALID_DISTRIBUTION_PARAMETERS},
      {"a normal with three parameters",
       [&](KXmodel m) { return KXaddParamDistIndep(m, C1, KX_COL_RHS, -1, KX_DIST_NORMAL, 3, normal3, KX_REPLACE); },
       KXERR_INVALID_DISTRIBUTION_PARAMETER_NUMBER},
      {"scenario probability 1.5",
       [&](KXmodel m) {
         const int rows[] = {C1}, cols[] = {KX_COL_RHS};
         // The arguments after the model are the scenario's index, its parent (-1 for none), the
         // stage where it branches, its probability and the number of changed elements.
         return KXaddScenario(m, 0, -1, 1, 1.5, 1, rows, cols, nullptr, one, KX_REPLACE);
       },
       KXERR_PARAMETER_OUT_OF_RANGE},
      {"scenario 1 before scenario 0",
       [&](KXmodel m) {
         const int rows[] = {C1}, cols[] = {KX_COL_RHS};
         // Scenarios must arrive in index order, starting at 0, and this model holds none yet.
         return KXaddScenario(m, 1, -1, 1, 0.5, 1, rows, cols, nullptr, one, KX_REPLACE);
       },
       KXERR_SCENARIO_INDEX_OUT_OF_SEQUENCE},
      {"a chance constraint with sense 'E'",
       [&](KXmodel m) {
         const int rows[] = {C1};
         // The senses taken are 'G' and 'L', as the later chance-constraint tests show.
         return KXaddChanceConstraint(m, 'E', 1, rows, 0.9, 0);
       },
       KXERR_INVALID_CONSTRAINT_TYPE},
      {"a chance constraint with level 1.2",
       [&](KXmodel m) {
         const int rows[] = {C1};
         return KXaddChanceConstraint(m, 'G', 1, rows, 1.2, 0);
       },
       KXERR_INVALID_PROBABILITY_VALUE},
      {"a chance constraint listing a row twice",
       [&](KXmodel m) {
         const int rows[] = {C1, C1};
         // A row repeated within one constraint gives the same code as a row that an earlier
         // constraint holds.
         return KXaddChanceConstraint(m, 'G', 2, rows, 0.9, 0);
       },
       KXERR_ROWS_BELONG_TO_ANOTHER_CHANCE_CONSTRAINT},
  };
  for (const Case &c : cases) {
    // Each case gets a model of its own, since an accepted event would otherwise stay behind and
    // could change the answer to the next case.
    EnvModel em;
    load_staged_core(em.model);
    EXPECT_EQ(c.call(em.model), c.code) << c.what;
  }
}

// One model is taken through two states in turn, a bare core and then a core with a stage record,
// and the adders must refuse in both because KXloadStocParData is never called.
TEST(StocLoadErrors, NoStochasticDataAndStageLoading) {
  EnvModel em;
  ASSERT_EQ(stocbug::load_core(em.model), 0);
  const double one[] = {1.0};
  const int rows[] = {C1}, cols[] = {KX_COL_RHS}, starts[] = {0, 1};
  EXPECT_EQ(KXaddDiscreteIndep(em.model, C1, KX_COL_RHS, -1, 1, one, one, KX_REPLACE),
            KXERR_STOCHASTIC_DATA_NOT_LOADED);
  EXPECT_EQ(KXaddDiscreteBlocks(em.model, 1, 1, one, starts, rows, cols, nullptr, one, KX_REPLACE),
            KXERR_STOCHASTIC_DATA_NOT_LOADED);
  EXPECT_EQ(KXaddScenario(em.model, 0, -1, 1, 1.0, 1, rows, cols, nullptr, one, KX_REPLACE),
            KXERR_STOCHASTIC_DATA_NOT_LOADED);
  EXPECT_EQ(KXaddChanceConstraint(em.model, 'G', 1, rows, 0.9, 0), KXERR_STOCHASTIC_DATA_NOT_LOADED);
  EXPECT_EQ(KXaddDiscreteIndep(nullptr, C1, KX_COL_RHS, -1, 1, one, one, KX_REPLACE), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXsetNumStages(em.model, 0), KXERR_INVALID_CORE_STAGE_NUMBER);
  // A column stage equal to the stage count: the stage count is set, the rows are not.
  const int rowStages[] = {0, 1, 1, 1}, colStages[] = {0, 0, 0, 1, 1, 2};
  EXPECT_EQ(KXloadStageData(em.model, 2, rowStages, colStages), KXERR_INVALID_STAGE_INDEX);
  // The -2 for row C2 tests the lower end of the stage range, as the 2 for x06 did the upper end.
  const int below[] = {0, 1, -2, 1};
  EXPECT_EQ(KXloadConstraintStages(em.model, below), KXERR_INVALID_STAGE_INDEX);
  // The record exists now, but nothing is set up for events.
  EXPECT_EQ(KXaddDiscreteIndep(em.model, C1, KX_COL_RHS, -1, 1, one, one, KX_REPLACE),
            KXERR_STOCHASTIC_DATA_NOT_LOADED);
}

// KXloadStageData accepts all three assignments because every index is in range; it is
// KXloadStocParData, which builds the stage structure, that must find them unusable.
TEST(StocLoadErrors, CoreSetUpRefusals) {
  // A stage without columns.
  {
    EnvModel em;
    ASSERT_EQ(stocbug::load_core(em.model), 0);
    // Stage 1 gets the rows C1 to C3 but none of the six columns.
    const int rs[] = {0, 1, 1, 1}, cs[] = {0, 0, 0, 0, 0, 0};
    ASSERT_EQ(KXloadStageData(em.model, 2, rs, cs), 0);
    EXPECT_EQ(KXloadStocParData(em.model, nullptr, nullptr), KXERR_NO_COLUMNS_ASSIGNED_TO_STAGE);
  }
  // A stage-0 row (C1) with coefficients in stage-1 columns (x04, x05).
  {
    EnvModel em;
    ASSERT_EQ(stocbug::load_core(em.model), 0);
    // A row may use columns of its own stage or of earlier ones; C1 in stage 0 would depend on
    // decisions made after it.
    const int rs[] = {0, 0, 1, 1}, cs[] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(KXloadStageData(em.model, 2, rs, cs), 0);
    EXPECT_EQ(KXloadStocParData(em.model, nullptr, nullptr), KXERR_INVALID_TOTAL_NONZEROES);
    // The refused build leaves the core without blocks: events are still refused.
    const double one[] = {1.0};
    // C2 is still a stage-1 row in this assignment, so the refusal comes from the state of the
    // core and not from the element.
    EXPECT_EQ(KXaddDiscreteIndep(em.model, C2, KX_COL_RHS, -1, 1, one, one, KX_REPLACE),
              KXERR_STOCHASTIC_DATA_NOT_LOADED);
  }
  // A later stage without rows.
  {
    EnvModel em;
    ASSERT_EQ(stocbug::load_core(em.model), 0);
    const int rs[] = {0, 0, 0, 0}, cs[] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(KXloadStageData(em.model, 2, rs, cs), 0);
    // C1 is again a stage-0 row with coefficients in the stage-1 columns x04 and x05, as in the
    // block before, yet the code is that of the empty stage: a stage without rows is reported
    // ahead of misplaced coefficients.
    EXPECT_EQ(KXloadStocParData(em.model, nullptr, nullptr), KXERR_NO_ROWS_ASSIGNED_TO_STAGE);
  }
}

TEST(StocLoadErrors, ChanceConstraintsKeepOneRowInOne) {
  EnvModel em;
  load_staged_core(em.model);
  // first and second overlap in C2 alone, which leaves C3 to show whether a refused constraint
  // keeps any of its rows.
  const int first[] = {C1, C2}, second[] = {C2, C3}, third[] = {C3};
  EXPECT_EQ(KXaddChanceConstraint(em.model, 'G', 2, first, 0.9, 0), 0);
  EXPECT_EQ(KXaddChanceConstraint(em.model, 'L', 2, second, 0.8, 1), KXERR_ROWS_BELONG_TO_ANOTHER_CHANCE_CONSTRAINT);
  // Row C3 was not taken by the refused constraint.
  EXPECT_EQ(KXaddChanceConstraint(em.model, 'L', 1, third, 0.8, 1), 0);
  // The rows are 0 to 3, so 4 is the first index past the last.
  const int outside[] = {4};
  EXPECT_EQ(KXaddChanceConstraint(em.model, 'G', 1, outside, 0.5, 0), KXERR_ROW_INDEX_OUT_OF_RANGE);
  // The last argument takes 0 or 1, as in the calls above. C3 already belongs to a constraint by
  // now, so the expected code also shows that this argument is checked before the rows.
  EXPECT_EQ(KXaddChanceConstraint(em.model, 'G', 1, third, 0.5, 2), KXERR_ERROR_IN_INPUT);
}

// Scenario 0 is loaded once, then index 1 is tried with one mistake after another. The closing
// call with the same index must succeed, which shows that no refused attempt used up the index.
TEST(StocLoadErrors, ScenarioRefusals) {
  EnvModel em;
  load_staged_core(em.model);
  const int rows[] = {C1, C2, C3}, cols[] = {KX_COL_RHS, KX_COL_RHS, KX_COL_RHS};
  const double v0[] = {1, 1, 0}, v1[] = {0, 1, 0};
  ASSERT_EQ(KXaddScenario(em.model, 0, -1, 1, 0.5, 3, rows, cols, nullptr, v0, KX_REPLACE), 0);
  // A later scenario branching at stage 0 would share no node with its parent.
  EXPECT_EQ(KXaddScenario(em.model, 1, 0, 0, 0.5, 3, rows, cols, nullptr, v1, KX_REPLACE), KXERR_INTERNAL_ERROR);
  // A change in stage 0 (row C0) of a scenario branching at stage 1.
  const int early[] = {C1, C0}, earlyCols[] = {KX_COL_RHS, KX_COL_RHS};
  const double ev[] = {5, 6};
  EXPECT_EQ(KXaddScenario(em.model, 1, -1, 1, 0.5, 2, early, earlyCols, nullptr, ev, KX_REPLACE),
            KXERR_INTERNAL_ERROR);
  // A refused scenario whose first elements were fine.
  const int bad[] = {C1, C1}, badCols[] = {KX_COL_RHS, X03};
  EXPECT_EQ(KXaddScenario(em.model, 1, -1, 1, 0.5, 2, bad, badCols, nullptr, ev, KX_REPLACE),
            KXERR_STOC_FILE_PARAMETER_NOT_FOUND);
  // Parent 2 does not exist, as scenario 0 is the only one loaded so far.
  EXPECT_EQ(KXaddScenario(em.model, 1, 2, 1, 0.5, 3, rows, cols, nullptr, v1, KX_REPLACE), KXERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXaddScenario(em.model, 1, -1, 1, 0.5, -1, rows, cols, nullptr, v1, KX_REPLACE),
            KXERR_PARAMETER_OUT_OF_RANGE);
  // Had a refused attempt advanced the count of scenarios, index 1 would be out of sequence here.
  // With this one the probabilities add to 0.5 + 0.5 = 1.
  EXPECT_EQ(KXaddScenario(em.model, 1, -1, 1, 0.5, 3, rows, cols, nullptr, v1, KX_REPLACE), 0);
}

TEST(StocLoad, BugProgramLoadsThroughTheInterface) {
  EnvModel em;
  stocbug::load_program(em.model);
  // Events of every kind, a second stage-1 block and chance constraints on top.
  const double half[] = {0.5, 0.5}, vals[] = {1.0, 2.0}, normal[] = {1.0, 0.5};
  EXPECT_EQ(KXaddDiscreteIndep(em.model, C3, X01, -1, 2, half, vals, KX_ADD), 0);
  // KX_ROW_OBJECTIVE paired with a column makes the cost of x04 random; paired with KX_COL_RHS it
  // is the invalid location refused in the table of cases above.
  EXPECT_EQ(KXaddParamDistIndep(em.model, KX_ROW_OBJECTIVE, X04, -1, KX_DIST_NORMAL, 2, normal, KX_REPLACE), 0);
  EXPECT_EQ(KXaddParamDistIndep(em.model, KX_ROW_UPPER_BOUND, X04, -1, KX_DIST_NORMAL, 2, normal, KX_REPLACE), 0);
  // Each realization changes two elements: the first subtracts 1 from the right-hand side of C2
  // and 2 from that of C3, the second subtracts 3 and 4.
  const int starts[] = {0, 2, 4}, rows[] = {C2, C3, C2, C3};
  const int cols[] = {KX_COL_RHS, KX_COL_RHS, KX_COL_RHS, KX_COL_RHS};
  const double bv[] = {1, 2, 3, 4};
  EXPECT_EQ(KXaddDiscreteBlocks(em.model, 1, 2, half, starts, rows, cols, nullptr, bv, KX_SUB), 0);
  const int cc[] = {C1, C3};
  EXPECT_EQ(KXaddChanceConstraint(em.model, 'G', 2, cc, 0.75, 0), 0);
  // The record goes with the model (the sanitizer build checks that nothing leaks);
  // freeing it first, twice, is harmless.
  EXPECT_EQ(KXfreeStocMemory(em.model), 0);
  EXPECT_EQ(KXfreeStocMemory(em.model), 0);
  // Freeing also undoes the set-up for events, so the model is back to refusing them.
  EXPECT_EQ(KXaddDiscreteIndep(em.model, C2, KX_COL_RHS, -1, 2, half, vals, KX_REPLACE),
            KXERR_STOCHASTIC_DATA_NOT_LOADED);
  // The first model gave up its stochastic data before its deletion. This one still holds events
  // and a chance constraint when KXdeleteModel runs, so the deletion itself has to release them.
  KXmodel second = KXcreateModel(em.env, nullptr);
  ASSERT_NE(second, nullptr);
  stocbug::load_program(second);
  EXPECT_EQ(KXaddChanceConstraint(second, 'L', 2, cc, 0.5, 1), 0);
  EXPECT_EQ(KXaddParamDistIndep(second, C2, KX_COL_RHS, -1, KX_DIST_NORMAL, 2, normal, KX_REPLACE), 0);
  EXPECT_EQ(KXdeleteModel(&second), 0);
  EXPECT_EQ(second, nullptr);
}

// min x0 + x1 + x2 s.t. x0 >= 1 (stage 0), x0 + x1 + x2 >= 1 (stage 1), x1 and x2 in
// stage 1, with one quadratic cone over the given members.
int load_cone_core(KXmodel m, const int members[2]) {
  const double c[] = {1, 1, 1}, b[] = {1, 1}, vals[] = {1, 1, 1, 1};
  // Column j owns the entries from starts[j] up to starts[j + 1]: x0 has entries 0 and 1, in rows
  // 0 and 1, while x1 and x2 have one entry each, in row 1.
  const int starts[] = {0, 2, 3, 4}, rows[] = {0, 1, 1, 1};
  int rc = KXloadLPData(m, 2, 3, KX_MIN, 0.0, c, b, "GG", 4, starts, nullptr, vals, rows, nullptr, nullptr);
  const int beg[] = {0, 2};
  // Each step runs only if those before it gave 0, so the caller gets the first error code.
  if (!rc) rc = KXloadConeData(m, 1, "Q", beg, members);
  const int rs[] = {0, 1}, cs[] = {0, 1, 1};
  if (!rc) rc = KXloadStageData(m, 2, rs, cs);
  return rc;
}

// data is the address of the test's string. Lines are appended, so a message is found even if it
// arrives in several calls.
void collect(KXmodel, const char *line, void *data) { *static_cast<std::string *>(data) += line; }

TEST(StocLoad, ConeStagesGoToTheLog) {
  {
    EnvModel em;
    std::string log;
    ASSERT_EQ(KXsetModelLogfunc(em.model, collect, &log), 0);
    // x1 and x2 are both in stage 1, so the cone has a single stage and the set-up goes through.
    const int members[] = {1, 2};
    ASSERT_EQ(load_cone_core(em.model, members), 0);
    ASSERT_EQ(KXloadStocParData(em.model, nullptr, nullptr), 0);
    EXPECT_NE(log.find("\nCone 0 belongs to stage: 1"), std::string::npos) << log;
  }
  {
    EnvModel em;
    std::string log;
    ASSERT_EQ(KXsetModelLogfunc(em.model, collect, &log), 0);
    // x0 is in stage 0 and x1 in stage 1, so no single stage holds the cone; the log shows this as
    // stage -1.
    const int members[] = {0, 1};
    ASSERT_EQ(load_cone_core(em.model, members), 0);
    EXPECT_EQ(KXloadStocParData(em.model, nullptr, nullptr), KXERR_FEATURE_NOT_YET_SUPPORTED);
    // The stage is logged although the call fails, so the log tells the user which cone caused the
    // refusal.
    EXPECT_NE(log.find("\nCone 0 belongs to stage: -1"), std::string::npos) << log;
  }
}

}  // namespace
