// The crash start's status of an LP sub-solve, and the crash start on a model without
// nonlinear entries.
#include <gtest/gtest.h>

#include "kavor.h"
#include "nlp/local/nlp_local.h"

// Checks how the outcome of an LP sub-solve becomes a crash status, and how the crash start leaves
// early when it has nothing to work on. The first test runs a table through nlp_crash_map_status;
// the second calls nlp_crash_start with a null model and then with a purely linear one.
TEST(NlpCrashStatus, LpOutcomes) {
  struct Case {
    int modelStatus, error, expected;
  };
  // With error 0 the model status decides; in the rows with an error code the code overrides it.
  // OPTIMAL, for example, gives READY alone but TIME_LIMIT with 2017, and INFEASIBLE with 2019 is
  // still USABLE.
  const Case cases[] = {
      {KX_STATUS_OPTIMAL, 0, CRASH_READY},           {KX_STATUS_BASIC_OPTIMAL, 0, CRASH_READY},
      {7, 0, CRASH_READY},                           {KX_STATUS_INFEASIBLE, 0, CRASH_INFEASIBLE},
      {KX_STATUS_INFORUNB, 0, CRASH_INFEASIBLE},     {KX_STATUS_CUTOFF, 0, CRASH_INFEASIBLE},
      {KX_STATUS_UNBOUNDED, 0, CRASH_UNBOUNDED},     {KX_STATUS_FEASIBLE, 0, CRASH_USABLE},
      {KX_STATUS_UNKNOWN, 0, CRASH_USABLE},          {KX_STATUS_LOADED, 0, CRASH_USABLE},
      {KX_STATUS_LOCAL_OPTIMAL, 0, CRASH_FAILED},    {KX_STATUS_OPTIMAL, 2001, CRASH_MEMORY},
      {KX_STATUS_OPTIMAL, 2016, CRASH_ITERATIONS},   {KX_STATUS_OPTIMAL, 2017, CRASH_TIME_LIMIT},
      {KX_STATUS_INFEASIBLE, 2019, CRASH_USABLE},    {KX_STATUS_UNBOUNDED, 2021, CRASH_USABLE},
      {KX_STATUS_OPTIMAL, 2023, CRASH_INTERRUPT},    {KX_STATUS_OPTIMAL, 2015, CRASH_FAILED},
  };
  for (const Case &c : cases) {
    int status = -1;
    nlp_crash_map_status(c.modelStatus, c.error, &status);
    EXPECT_EQ(status, c.expected) << c.modelStatus << " " << c.error;
  }
}

TEST(NlpCrashStatus, CrashStartOnAModelWithoutNonlinearEntries) {
  // Verdict 5 and row 3 differ from the expected -1 and 0, so both must be written by the call.
  int status = 0, verdict = 5, row = 3;
  EXPECT_EQ(nlp_crash_start(nullptr, &status, &verdict, &row, 0), KXERR_ILLEGAL_NULL_POINTER);
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  const double c[] = {1}, b[] = {1}, l[] = {0}, u[] = {10}, a[] = {1};
  const int beg[] = {0, 1}, idx[] = {0};
  ASSERT_EQ(KXloadLPData(m, 1, 1, KX_MIN, 0.0, c, b, "G", 1, beg, nullptr, a, idx, l, u), 0);
  // Nothing nonlinear: verdict -1, the entry status, no error row.
  EXPECT_EQ(nlp_crash_start(m, &status, &verdict, &row, 0), 0);
  EXPECT_EQ(status, CRASH_FAILED);
  EXPECT_EQ(verdict, -1);
  EXPECT_EQ(row, 0);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}
