/*
 * Exercises creating and deleting environments and models through the public handles, and reads
 * back the parameter defaults a new environment carries. Each test creates its own environment and
 * deletes it at the end, so no state passes between tests. Models belong to the environment that
 * created them: they can be deleted one by one first, or go with it.
 */
#include <gtest/gtest.h>

#include "kavor.h"

TEST(Env, CreateAndDelete) {
  int err = -1;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
  EXPECT_EQ(env, nullptr);
  // The first deletion cleared env, so this passes the address of a null handle. That is an error
  // here, while KXdeleteModel returns 0 for the same case.
  EXPECT_EQ(KXdeleteEnv(&env), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXdeleteEnv(nullptr), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXsetEnvExitFunc(nullptr, nullptr, nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

TEST(Env, DefaultsSetAtCreation) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  double d = 0;
  ASSERT_EQ(KXgetEnvDouParameter(env, KX_DPARAM_SOLVER_TIMLMT, &d), 0);
  EXPECT_EQ(d, -1.0);

  const struct {
    int id;
    double value;
    bool isInt;
  } corr[] = {
      {KX_IPARAM_CORRIND_701, 5, true},     {KX_IPARAM_CORRIND_703, -1, true},
      {KX_DPARAM_CORRIND_702, -1e30, false}, {KX_DPARAM_CORRIND_704, 1e-6, false},
      {KX_IPARAM_CORRIND_705, 0, true},     {KX_IPARAM_CORRIND_706, 100, true},
      {KX_DPARAM_CORRIND_707, 1e-7, false},
  };
  for (const auto &c : corr) {
    if (c.isInt) {
      // The start value -99 matches no expected value in the table, so a getter that returned 0
      // without writing would still fail.
      int v = -99;
      ASSERT_EQ(KXgetEnvIntParameter(env, c.id, &v), 0) << c.id;
      EXPECT_EQ(v, static_cast<int>(c.value)) << c.id;
    } else {
      double v = -99;
      ASSERT_EQ(KXgetEnvDouParameter(env, c.id, &v), 0) << c.id;
      EXPECT_EQ(v, c.value) << c.id;
    }
  }
  // Interior-point settings that creation fixes after reading the layer's defaults.
  int it = 0;
  ASSERT_EQ(KXgetEnvIntParameter(env, KX_IPARAM_IPM_MAX_ITERATIONS, &it), 0);
  EXPECT_EQ(it, 1000);
  ASSERT_EQ(KXgetEnvDouParameter(env, KX_DPARAM_IPM_BASIS_TOL_S, &d), 0);
  EXPECT_EQ(d, 1e-7);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
}

TEST(Env, DeletingTheEnvironmentDeletesItsModels) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel models[3];
  for (auto &m : models) {
    m = KXcreateModel(env, &err);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(err, 0);
  }
  // Newest first.
  KXmodel listed[3] = {nullptr, nullptr, nullptr};
  ASSERT_EQ(KXgetEnvModelList(env, listed), 0);
  EXPECT_EQ(listed[0], models[2]);
  EXPECT_EQ(listed[1], models[1]);
  EXPECT_EQ(listed[2], models[0]);
  // All three models are still alive here. The copies in models and listed must not be used
  // afterwards.
  EXPECT_EQ(KXdeleteEnv(&env), 0);  // the sanitizer build checks that nothing leaks
  EXPECT_EQ(env, nullptr);
}

TEST(Env, ModelLifetime) {
  int err = 0;
  EXPECT_EQ(KXcreateModel(nullptr, &err), nullptr);
  EXPECT_EQ(err, KXERR_ILLEGAL_NULL_POINTER);
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel a = KXcreateModel(env, &err);
  KXmodel b = KXcreateModel(env, &err);
  KXmodel c = KXcreateModel(env, &err);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(KXdeleteModel(&b), 0);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(KXdeleteModel(&b), 0);  // a cleared handle is not an error
  EXPECT_EQ(KXdeleteModel(nullptr), 0);
  // The list call takes no length, so the array needs room for every live model: two, once b is
  // gone.
  KXmodel listed[2] = {nullptr, nullptr};
  ASSERT_EQ(KXgetEnvModelList(env, listed), 0);
  EXPECT_EQ(listed[0], c);
  EXPECT_EQ(listed[1], a);
  EXPECT_EQ(KXdeleteModel(&a), 0);
  EXPECT_EQ(KXdeleteModel(&c), 0);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
}
