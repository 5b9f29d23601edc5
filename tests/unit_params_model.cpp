// Model-level parameter side effects that depend on records a solver leaves on the
// model: the kept simplex work context (tolerance clamping and write-through), an
// installed external solver (forwarding by the typed setters), the reduced model of
// presolve, and the objective row of a loaded instruction list.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "driver/ext_solver.h"
#include "env/env.h"
#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "simplex/simplex_work.h"

namespace {

class ModelParamEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    int err = -1;
    env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr);
    model = KXcreateModel(env, &err);
    ASSERT_NE(model, nullptr);
  }
  void TearDown() override {
    // The records below live in the test, not on the heap of the model.
    model->pSimplexWork = nullptr;
    model->pInstructList = nullptr;
    model->pExtSolverData = nullptr;
    if (extSwapped) env->extSolver = savedExt;
    EXPECT_EQ(KXdeleteModel(&model), 0);
    EXPECT_EQ(KXdeleteEnv(&env), 0);
  }
  double getD(KXmodel m, int id) {
    double v = -12345.0;
    EXPECT_EQ(KXgetModelDouParameter(m, id, &v), 0) << id;
    return v;
  }
  int getI(KXmodel m, int id) {
    int v = -12345;
    EXPECT_EQ(KXgetModelIntParameter(m, id, &v), 0) << id;
    return v;
  }

  KXenv env = nullptr;
  KXmodel model = nullptr;
  ExtSolverRecord *savedExt = nullptr;
  bool extSwapped = false;
};

TEST_F(ModelParamEffects, TolerancesAreClampedWhileAWorkContextIsKept) {
  SimplexWork work{};
  model->pSimplexWork = &work;
  struct Case {
    int id;
    double value;
    int rc;
    double used;
  };
  const Case cases[] = {
      {KX_DPARAM_SOLVER_FEASTOL, 1e-3, 0, 1e-4},
      {KX_DPARAM_SOLVER_FEASTOL, 1e-13, 0, 1e-11},
      {KX_DPARAM_SOLVER_FEASTOL, 1e-16, 0, 1e-11},
      {KX_DPARAM_SOLVER_FEASTOL, 5e-7, 0, 5e-7},
      {KX_DPARAM_SOLVER_FEASTOL, 1e-4, 0, 1e-4},
      {KX_DPARAM_SOLVER_FEASTOL, 1e-11, 0, 1e-11},
      {KX_DPARAM_SOLVER_OPTTOL, 2.0, 0, 1e-4},
      {KX_DPARAM_SOLVER_OPTTOL, 1e-12, 0, 1e-11},
      {KX_DPARAM_SOLVER_OPTTOL, 3e-8, 0, 3e-8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    double v = c.value;
    ASSERT_EQ(KXsetModelParameter(model, c.id, &v), c.rc);
    EXPECT_EQ(v, c.used);  // the caller sees the value in use
    EXPECT_EQ(getD(model, c.id), c.used);
    EXPECT_EQ(c.id == KX_DPARAM_SOLVER_FEASTOL ? work.dFeasTol : work.dOptTol, c.used);
  }
  // A value below the model's range is refused before any clamping.
  double v = 1e-17;
  EXPECT_EQ(KXsetModelParameter(model, KX_DPARAM_SOLVER_FEASTOL, &v),
            KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(v, 1e-17);
  EXPECT_EQ(getD(model, KX_DPARAM_SOLVER_FEASTOL), 1e-11);
  EXPECT_EQ(work.dFeasTol, 1e-11);
  // The typed setter clamps the same way.
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_OPTTOL, 0.5), 0);
  EXPECT_EQ(getD(model, KX_DPARAM_SOLVER_OPTTOL), 1e-4);
  // The perturbation tolerance is not one of the clamped ones.
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_PERT_FEASTOL, 0.5), 0);
  EXPECT_EQ(getD(model, KX_DPARAM_SOLVER_PERT_FEASTOL), 0.5);
}

TEST_F(ModelParamEffects, LimitsAndCutoffReachTheWorkContext) {
  SimplexWork work{};
  work.dFeasTol = work.dOptTol = -1.0;
  model->pSimplexWork = &work;

  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_ITRLMT, 500), 0);
  EXPECT_EQ(work.nIterLimit, 500);
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_LP_ITRLMT, 1234.9), 0);
  EXPECT_EQ(work.nIterLimit, 1234);
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_LP_ITRLMT, -1.0), 0);
  EXPECT_EQ(work.nIterLimit, INT_MAX);
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_LP_ITRLMT, 1e12), 0);
  EXPECT_EQ(work.nIterLimit, INT_MAX);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_ITRLMT, -1), 0);
  EXPECT_EQ(work.nIterLimit, INT_MAX);

  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_TIMLMT, 30), 0);
  EXPECT_EQ(work.dTimeLimit, 30.0);
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_TIMLMT, -7.5), 0);
  EXPECT_EQ(work.dTimeLimit, -1.0);
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_TIMLMT, 12.25), 0);
  EXPECT_EQ(work.dTimeLimit, 12.25);

  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_CUTOFFVAL, 3.5), 0);
  EXPECT_EQ(work.dCutoff, 3.5);
  EXPECT_EQ(work.nUseCutoff, 1);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_USECUTOFFVAL, 0), 0);
  EXPECT_EQ(work.nUseCutoff, 0);
  // Only switching off has an effect, on the model as in the work.
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_USECUTOFFVAL, 1), 0);
  EXPECT_EQ(work.nUseCutoff, 0);

  // A refused value reaches neither; other parameters leave the work alone.
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_ITRLMT, -2), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(work.nIterLimit, INT_MAX);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, 2), 0);
  EXPECT_EQ(work.dFeasTol, -1.0);
  EXPECT_EQ(work.dOptTol, -1.0);
}

// A fake external solver that records what the typed setters hand it.
struct Forwarded {
  int id;
  double value;
  char kind;
};
std::vector<Forwarded> g_forwarded;
int g_releases = 0;

int fake_set_int(KXmodel, void *data, int id, int value) {
  EXPECT_NE(data, nullptr);
  g_forwarded.push_back({id, static_cast<double>(value), 'I'});
  return 99;  // ignored by the setters
}
int fake_set_dou(KXmodel, void *data, int id, double value) {
  EXPECT_NE(data, nullptr);
  g_forwarded.push_back({id, value, 'D'});
  return 99;
}
void fake_release(void **data, ExtSolverRecord *) {
  ++g_releases;
  *data = nullptr;
}

TEST_F(ModelParamEffects, TypedSettersForwardToAnExternalSolver) {
  ExtSolverRecord fake{};
  fake.setIntParam = fake_set_int;
  fake.setDouParam = fake_set_dou;
  fake.releaseTask = fake_release;
  savedExt = env->extSolver;
  extSwapped = true;
  env->extSolver = &fake;
  g_forwarded.clear();
  g_releases = 0;

  // Without per-model data nothing is forwarded.
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, 2), 0);
  EXPECT_TRUE(g_forwarded.empty());

  int token = 0;
  model->pExtSolverData = &token;
  // Forwarded before the check: the solver sees a value the model refuses.
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, 9), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(getI(model, KX_IPARAM_LP_SCALE), 2);
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, 2e-6), 0);
  // Identifiers outside the forwarding set, and the generic setter, forward nothing.
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_CHECK_FOR_ERRORS, 1), 0);
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_OBJPRINTMUL, 2.0), 0);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PPARTIAL, 1), 0);
  int scale = 1;
  EXPECT_EQ(KXsetModelParameter(model, KX_IPARAM_LP_SCALE, &scale), 0);
  // A kind the wrapper refuses is not forwarded either.
  EXPECT_EQ(KXsetModelIntParameter(model, KX_DPARAM_SOLVER_FEASTOL, 1),
            KXERR_PARAMETER_OUT_OF_RANGE);

  ASSERT_EQ(g_forwarded.size(), 2u);
  EXPECT_EQ(g_forwarded[0].id, KX_IPARAM_LP_SCALE);
  EXPECT_EQ(g_forwarded[0].value, 9.0);
  EXPECT_EQ(g_forwarded[0].kind, 'I');
  EXPECT_EQ(g_forwarded[1].id, KX_DPARAM_SOLVER_FEASTOL);
  EXPECT_EQ(g_forwarded[1].value, 2e-6);
  EXPECT_EQ(g_forwarded[1].kind, 'D');

  // A change of the objective sense releases the solver's data for the model, after
  // handing the solver the new sense.
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_OBJSENSE, KX_MIN), 0);
  EXPECT_EQ(g_releases, 0);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_OBJSENSE, KX_MAX), 0);
  EXPECT_EQ(g_releases, 1);
  EXPECT_EQ(model->pExtSolverData, nullptr);
  EXPECT_EQ(g_forwarded.back().id, KX_IPARAM_OBJSENSE);
  EXPECT_EQ(g_forwarded.back().value, -1.0);
}

TEST_F(ModelParamEffects, ReducedModelFollowsItsParent) {
  int err = -1;
  KXmodel reduced = KXcreateModel(env, &err);
  ASSERT_NE(reduced, nullptr);
  model->pPresolvedModel = reduced;

  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, 2), 0);
  EXPECT_EQ(getI(reduced, KX_IPARAM_LP_SCALE), 2);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, 7), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(getI(reduced, KX_IPARAM_LP_SCALE), 2);
  double tol = 2e-9;
  EXPECT_EQ(KXsetModelParameter(model, KX_DPARAM_SOLVER_OPTTOL, &tol), 0);
  EXPECT_EQ(getD(reduced, KX_DPARAM_SOLVER_OPTTOL), 2e-9);

  // With a kept work context the reduced model receives the clamped value.
  SimplexWork work{};
  model->pSimplexWork = &work;
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, 1e-2), 0);
  EXPECT_EQ(getD(reduced, KX_DPARAM_SOLVER_FEASTOL), 1e-4);
  model->pSimplexWork = nullptr;

  // The same sense keeps the reduced model; a new sense releases it with the rest
  // of the solver memory.
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_OBJSENSE, KX_MIN), 0);
  ASSERT_EQ(model->pPresolvedModel, reduced);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_OBJSENSE, KX_MAX), 0);
  EXPECT_EQ(model->pPresolvedModel, nullptr);
  EXPECT_EQ(getI(model, KX_IPARAM_OBJSENSE), KX_MAX);
}

TEST_F(ModelParamEffects, SenseSetsTheObjectiveRowOfAnInstructionList) {
  InstructionList list{};
  CodeBlock objective{};
  char objType[1] = {'L'};
  objective.nFuncs = 1;
  objective.pachType = objType;
  list.pObjectives = &objective;
  model->pInstructList = &list;

  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_OBJSENSE, KX_MAX), 0);
  EXPECT_EQ(objType[0], 'G');
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_OBJSENSE, 0), KXERR_INVALID_OBJECTIVE_SENSE);
  EXPECT_EQ(objType[0], 'G');
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_OBJSENSE, KX_MIN), 0);
  EXPECT_EQ(objType[0], 'L');

  // Automatic derivatives on a model with an instruction list are recorded.
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_NLP_AUTODERIV, 1), 0);
  EXPECT_EQ(getI(model, KX_IPARAM_NLP_AUTODERIV), 1);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_NLP_AUTOHESS, 0), 0);
  EXPECT_EQ(getI(model, KX_IPARAM_NLP_AUTOHESS), 0);
}

}  // namespace
