// Deleting an environment whose models are still alive and hold working models of
// their own in their records (stochastic sub-models, deterministic equivalents,
// decomposition models): every model is released once, whichever record owns it, and
// the host cannot delete a working model that a record keeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kavor.h"
#include "stoc_smps_support.h"

namespace {

using stocsmps::read_set;

struct LiveState {
  const char *name;
  std::function<void(KXmodel)> build;
};

int model_count(KXenv env) {
  int n = -1;
  EXPECT_EQ(KXgetEnvModelCount(env, &n), 0);
  return n;
}

void solve_sp(KXmodel m, int method) {
  ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_METHOD, method), 0);
  int status = -1;
  ASSERT_EQ(KXsolveSP(m, &status), 0);
  double obj = 0;
  ASSERT_EQ(KXgetStocInfo(m, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
  EXPECT_NEAR(obj, 44.666666667, 1e-6);  // app0110: known optimum of the sample set
}

const LiveState kStates[] = {
    {"read", [](KXmodel m) { ASSERT_EQ(read_set(m, "app0110"), 0); }},
    {"read_scenario_form", [](KXmodel m) { ASSERT_EQ(read_set(m, "app0110R"), 0); }},
    {"solved_deteq", [](KXmodel m) { ASSERT_EQ(read_set(m, "app0110"), 0); solve_sp(m, 0); }},
    {"solved_nested_benders", [](KXmodel m) { ASSERT_EQ(read_set(m, "app0110"), 0); solve_sp(m, 1); }},
    {"deteq_models_kept",
     [](KXmodel m) {
       ASSERT_EQ(read_set(m, "app0110"), 0);
       int rc = -1;
       EXPECT_NE(KXgetDeteqModel(m, 0, &rc), nullptr);
       EXPECT_EQ(rc, 0);
       EXPECT_NE(KXgetDeteqModel(m, 1, &rc), nullptr);
       EXPECT_EQ(rc, 0);
     }},
};

class EnvWithLiveModels : public ::testing::TestWithParam<LiveState> {};

TEST_P(EnvWithLiveModels, DeletingTheEnvironmentReleasesEachModelOnce) {
  int err = -1;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel before = KXcreateModel(env, &err);
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_TRUE(before && m);
  GetParam().build(m);
  KXmodel after = KXcreateModel(env, &err);
  ASSERT_NE(after, nullptr);
  // The working models the record keeps are listed with the host's three.
  EXPECT_GT(model_count(env), 3);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
  EXPECT_EQ(env, nullptr);
}

TEST_P(EnvWithLiveModels, DeletingTheModelFirstReleasesItsWorkingModels) {
  int err = -1;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_NE(m, nullptr);
  GetParam().build(m);
  EXPECT_EQ(KXdeleteModel(&m), 0);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(KXdeleteModel(&m), 0);  // the cleared handle
  EXPECT_EQ(model_count(env), 0);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
}

// The environment lists the working models with the host's, but only the record that
// keeps one deletes it: the host's deletion is refused and leaves the handle, and the
// model still works for its owner, whose deletion then releases it once.
TEST_P(EnvWithLiveModels, ListedWorkingModelsRefuseTheHostsDeletion) {
  int err = -1;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_NE(m, nullptr);
  GetParam().build(m);
  const int n = model_count(env);
  ASSERT_GT(n, 1);
  std::vector<KXmodel> listed(static_cast<size_t>(n), nullptr);
  ASSERT_EQ(KXgetEnvModelList(env, listed.data()), 0);
  for (KXmodel w : listed) {
    if (w == m) continue;
    KXmodel handle = w;
    EXPECT_EQ(KXdeleteModel(&handle), KXERR_INTERNAL_ERROR);
    EXPECT_EQ(handle, w);
  }
  EXPECT_EQ(model_count(env), n);
  solve_sp(m, 0);
  EXPECT_EQ(KXdeleteModel(&m), 0);
  EXPECT_EQ(model_count(env), 0);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
}

INSTANTIATE_TEST_SUITE_P(Stoch, EnvWithLiveModels, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<LiveState> &i) { return std::string(i.param.name); });

// An LP solve through presolve keeps the presolved copy in the model for the next
// solve; the copy is listed but only the model releases it.  A host that deleted it
// left the model pointing at freed memory, which the next solve read.
TEST(ModelDeletionOrder, PresolvedCopyRefusesTheHostsDeletion) {
  int err = -1;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel m = KXcreateModel(env, &err);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(KXreadMPSFile(m, (std::string(KAVOR_TEST_DATA) + "/afiro.mps").c_str(), 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 126), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  const int n = model_count(env);
  ASSERT_EQ(n, 2);  // the host's model and its presolved copy
  std::vector<KXmodel> listed(2, nullptr);
  ASSERT_EQ(KXgetEnvModelList(env, listed.data()), 0);
  KXmodel copy = listed[0] == m ? listed[1] : listed[0];
  EXPECT_EQ(KXdeleteModel(&copy), KXERR_INTERNAL_ERROR);
  EXPECT_NE(copy, nullptr);
  EXPECT_EQ(model_count(env), 2);
  // The next solve uses the copy; afiro's optimum.
  ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
  double obj = 0;
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  EXPECT_NEAR(obj, -464.753142857, 1e-6);
  EXPECT_EQ(KXdeleteModel(&m), 0);
  EXPECT_EQ(model_count(env), 0);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
}

// The reduced model that KXmodelReduction hands to the host is derived from its source
// and shares the source's binding table while both live; the host may delete the
// source first and keep working with the reduced model.
TEST(ModelDeletionOrder, ReducedModelOutlivesItsSource) {
  int err = -1;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  KXmodel src = KXcreateModel(env, &err);
  ASSERT_NE(src, nullptr);
  ASSERT_EQ(KXreadMPIFile(src, (std::string(KAVOR_TEST_DATA) + "/mpi/demo.mpi").c_str()), 0);
  KXmodel red = nullptr;
  int status = -1;
  ASSERT_EQ(KXmodelReduction(&red, src, &status), 0);
  ASSERT_EQ(status, KX_STATUS_LOADED);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(KXdeleteModel(&src), 0);

  // A model made now may take the freed record's place; it must not see what is
  // stored through the reduced model.
  KXmodel other = KXcreateModel(env, &err);
  ASSERT_NE(other, nullptr);
  static int a = 0;
  void *handle = &a;
  ASSERT_EQ(KXsetJavaHandle(red, 1, 3, &handle), 0);
  void *seen = nullptr;
  ASSERT_EQ(KXgetJavaHandle(red, 1, 3, &seen), 0);
  EXPECT_EQ(seen, handle);
  seen = nullptr;
  EXPECT_EQ(KXgetJavaHandle(other, 1, 3, &seen), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(seen, nullptr);

  EXPECT_EQ(KXdeleteModel(&red), 0);
  EXPECT_EQ(KXdeleteModel(&other), 0);
  EXPECT_EQ(KXdeleteEnv(&env), 0);
}

}  // namespace
