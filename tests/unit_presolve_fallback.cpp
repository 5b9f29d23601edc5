// A kept presolve record that postsolve cannot read: the solve maps nothing back from
// it, drops it and solves the full model without presolve.
#include <gtest/gtest.h>

#include <cmath>

#include "unit_presolve_support.h"
#include "model/model.h"
#include "presolve/presolve_record.h"

TEST(PresolveFallback, UnreadableRecordResolvesTheFullModel) {
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_NO_FATAL_FAILURE(presolvetest::solve_keeping_reduced(m));
  double obj = 0.0;
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  EXPECT_NEAR(obj, 2.0, 1e-9);

  // Fault injection: the newest record gets a type no postsolve rule knows.
  PresolveRecord *rec = m->pPresolveRecord;
  ASSERT_GT(rec->intTop, 0);
  rec->intStack[rec->intTop - 1] = 99;

  int status = -1;
  ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double obj2 = 0.0;
  ASSERT_EQ(KXgetObjective(m, &obj2), 0);
  EXPECT_NEAR(obj2, obj, 1e-7 * (1 + std::fabs(obj)));
  EXPECT_EQ(m->pPresolveRecord, nullptr);  // the broken record is gone

  // The next solve presolves afresh.
  ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  ASSERT_EQ(KXgetObjective(m, &obj2), 0);
  EXPECT_NEAR(obj2, obj, 1e-7 * (1 + std::fabs(obj)));
}
