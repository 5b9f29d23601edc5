// Parameter access on a model through the public interface: the model-level ranges
// that differ from the environment's, model-only, environment-only, read-only and
// reserved identifiers, the copies a model takes of its environment's values, the
// conversions between int and double views, the cutoff switches and the typed
// wrappers.
#include <gtest/gtest.h>

#include <climits>

#include "kavor.h"

namespace {

// googletest builds a new object of this fixture for every test, so each test starts from its own
// environment and a model created from it. Values set by one test never reach the next.
class ModelParams : public ::testing::Test {
 protected:
  // A fatal ASSERT here keeps the test body from running with a null handle. err starts at -1 so
  // that the zero check proves that KXcreateEnv wrote its code.
  void SetUp() override {
    int err = -1;
    env = KXcreateEnv(&err);
    ASSERT_NE(env, nullptr);
    ASSERT_EQ(err, 0);
    model = KXcreateModel(env, &err);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(err, 0);
  }
  void TearDown() override {
    EXPECT_EQ(KXdeleteModel(&model), 0);
    EXPECT_EQ(KXdeleteEnv(&env), 0);
  }
  // For reads that must succeed; a test that expects an error code calls the typed getter itself.
  // The preset -12345 comes back if the getter fails without writing, so the caller's comparison
  // fails too. EXPECT is needed because an ASSERT returns without a value and does not compile in
  // a function returning int.
  int getI(int id) {
    int v = -12345;
    EXPECT_EQ(KXgetModelIntParameter(model, id, &v), 0) << id;
    return v;
  }
  double getD(int id) {
    double v = -12345.0;
    EXPECT_EQ(KXgetModelDouParameter(model, id, &v), 0) << id;
    return v;
  }

  KXenv env = nullptr;
  KXmodel model = nullptr;
};

// Values whose acceptance differs between the levels: what an environment and a
// model answer, and that a refused value leaves the parameter as it was.
TEST_F(ModelParams, RangesThatDifferFromTheEnvironment) {
  // One row drives both levels: the typed functions matching kind are called with value, first on
  // the environment, then on the model, and the two setters must answer envRc and modelRc.
  struct Case {
    const char *name;
    int id;
    char kind;
    double value;
    int envRc;
    int modelRc;
  };
  const int R = KXERR_PARAMETER_OUT_OF_RANGE;
  // The rows run in order on the same environment and model, so a refused value is compared with
  // what earlier rows left. For the dual pricing, the model accepts 5, refuses 6 and so still
  // holds 5, then accepts -1. For the iteration limit, the environment stores -1.5, then -1, and
  // keeps -1 when -2 is refused.
  const Case cases[] = {
      {"dual pricing 5", KX_IPARAM_SPLEX_DPRICING, 'I', 5, R, 0},
      {"dual pricing 6", KX_IPARAM_SPLEX_DPRICING, 'I', 6, R, R},
      {"dual pricing -1", KX_IPARAM_SPLEX_DPRICING, 'I', -1, 0, 0},
      {"iteration limit -1.5", KX_DPARAM_LP_ITRLMT, 'D', -1.5, 0, R},
      {"iteration limit -1", KX_DPARAM_LP_ITRLMT, 'D', -1.0, 0, 0},
      {"iteration limit -2", KX_DPARAM_LP_ITRLMT, 'D', -2.0, R, R},
      {"feasibility tolerance 0", KX_DPARAM_SOLVER_FEASTOL, 'D', 0.0, 0, R},
      {"feasibility tolerance 1e-17", KX_DPARAM_SOLVER_FEASTOL, 'D', 1e-17, 0, R},
      {"feasibility tolerance 1e-16", KX_DPARAM_SOLVER_FEASTOL, 'D', 1e-16, 0, 0},
      {"optimality tolerance 0", KX_DPARAM_SOLVER_OPTTOL, 'D', 0.0, 0, R},
      {"optimality tolerance 1e-16", KX_DPARAM_SOLVER_OPTTOL, 'D', 1e-16, 0, 0},
      {"perturbation tolerance 0", KX_DPARAM_SOLVER_PERT_FEASTOL, 'D', 0.0, 0, R},
      {"restart 2", KX_IPARAM_SOLVER_RESTART, 'I', 2, R, 0},
      {"restart -1", KX_IPARAM_SOLVER_RESTART, 'I', -1, R, R},
      {"feasibility check 3", KX_IPARAM_NLP_FEASCHK, 'I', 3, R, 0},
      {"feasibility check -5", KX_IPARAM_NLP_FEASCHK, 'I', -5, R, 0},
      {"linearisation big-M 0", KX_DPARAM_MIP_LBIGM, 'D', 0.0, R, 0},
      {"linearisation big-M 1e30", KX_DPARAM_MIP_LBIGM, 'D', 1e30, R, 0},
      {"linearisation big-M above 1e30", KX_DPARAM_MIP_LBIGM, 'D', 2e30, R, R},
      {"linearisation delta 0", KX_DPARAM_MIP_DELTA, 'D', 0.0, R, 0},
      {"linearisation delta 1e30", KX_DPARAM_MIP_DELTA, 'D', 1e30, R, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.kind == 'I') {
      int envBefore = 0, envAfter = 0, before = 0, after = 0;
      ASSERT_EQ(KXgetEnvIntParameter(env, c.id, &envBefore), 0);
      EXPECT_EQ(KXsetEnvIntParameter(env, c.id, static_cast<int>(c.value)), c.envRc);
      ASSERT_EQ(KXgetEnvIntParameter(env, c.id, &envAfter), 0);
      // A nonzero code means that nothing may have changed. For dual pricing 5 the environment
      // answers R and must still read envBefore, while the model answers 0 and must read 5.
      EXPECT_EQ(envAfter, c.envRc ? envBefore : static_cast<int>(c.value));
      ASSERT_EQ(KXgetModelIntParameter(model, c.id, &before), 0);
      EXPECT_EQ(KXsetModelIntParameter(model, c.id, static_cast<int>(c.value)), c.modelRc);
      ASSERT_EQ(KXgetModelIntParameter(model, c.id, &after), 0);
      EXPECT_EQ(after, c.modelRc ? before : static_cast<int>(c.value));
      // The generic setter answers the same.
      int v = static_cast<int>(c.value);
      // This repeats the set just made, now with the value passed by address. Just the code is
      // compared.
      EXPECT_EQ(KXsetModelParameter(model, c.id, &v), c.modelRc);
    } else {
      double envBefore = 0, envAfter = 0, before = 0, after = 0;
      ASSERT_EQ(KXgetEnvDouParameter(env, c.id, &envBefore), 0);
      EXPECT_EQ(KXsetEnvDouParameter(env, c.id, c.value), c.envRc);
      ASSERT_EQ(KXgetEnvDouParameter(env, c.id, &envAfter), 0);
      EXPECT_EQ(envAfter, c.envRc ? envBefore : c.value);
      ASSERT_EQ(KXgetModelDouParameter(model, c.id, &before), 0);
      EXPECT_EQ(KXsetModelDouParameter(model, c.id, c.value), c.modelRc);
      ASSERT_EQ(KXgetModelDouParameter(model, c.id, &after), 0);
      EXPECT_EQ(after, c.modelRc ? before : c.value);
      double v = c.value;
      EXPECT_EQ(KXsetModelParameter(model, c.id, &v), c.modelRc);
    }
  }
}

// Which identifiers a model has a handler for, and what it answers for the others.
TEST_F(ModelParams, LevelsOfTheIdentifiers) {
  const int R = KXERR_PARAMETER_OUT_OF_RANGE;
  const int S = KXERR_PARAMETER_CANNOT_BE_SET;
  const int N = KXERR_INFORMATION_NOT_AVAILABLE;
  const int F = KXERR_FEATURE_NOT_YET_SUPPORTED;
  // Each row holds four codes because the typed and the generic functions can differ: the unknown
  // 12345 gives R from both typed wrappers, but S from the generic setter and N from the generic
  // getter.
  struct Case {
    const char *name;
    int id;
    char kind;
    double value;  // set, then expected back when the set succeeds
    int setRc;     // through the typed setter
    int getRc;     // through the typed getter
    int genericSetRc;
    int genericGetRc;
  };
  // In the two version rows the set is refused but the read succeeds, so value is the number the
  // library must report, 7 and 700. These rows have to follow a change of version. In the other
  // rows that refuse the set, the read fails too and value is merely an argument.
  const Case cases[] = {
      // Model-only parameters, held in the model record or in its option copies.
      {"objective sense", KX_IPARAM_OBJSENSE, 'I', -1, 0, 0, 0, 0},
      {"print multiplier", KX_DPARAM_OBJPRINTMUL, 'D', -3.5, 0, 0, 0, 0},
      {"report style", KX_IPARAM_SOL_REPORT_STYLE, 'I', 2, 0, 0, 0, 0},
      {"load type", KX_IPARAM_INSTRUCT_LOADTYPE, 'I', 1, 0, 0, 0, 0},
      {"string length", KX_IPARAM_STRING_LENLMT, 'I', 256, 0, 0, 0, 0},
      {"name data", KX_IPARAM_USE_NAMEDATA, 'I', 0, 0, 0, 0, 0},
      {"decomposition", KX_IPARAM_DECOMPOSITION_TYPE, 'I', 6, 0, 0, 0, 0},
      {"cutoff value", KX_DPARAM_SOLVER_CUTOFFVAL, 'D', 12.5, 0, 0, 0, 0},
      {"objective threshold", KX_DPARAM_MIP_OBJ_THRESHOLD, 'D', 4.25, 0, 0, 0, 0},
      {"partial pricing", KX_IPARAM_LP_PPARTIAL, 'I', 3, 0, 0, 0, 0},
      {"IIS analyze level", KX_IPARAM_IIS_ANALYZE_LEVEL, 'I', 9, 0, 0, 0, 0},
      // Environment-only, read-only, unnamed and reserved identifiers.
      {"correlation 701", KX_IPARAM_CORRIND_701, 'I', 3, S, N, S, N},
      {"correlation 702", KX_DPARAM_CORRIND_702, 'D', 0.5, S, N, S, N},
      {"major version", KX_IPARAM_VER_MAJOR, 'I', 7, S, 0, S, 0},
      {"version number", KX_IPARAM_VER_NUMBER, 'I', 700, S, 0, S, 0},
      {"unnamed 4064", 4064, 'D', 1.0, S, N, S, N},
      {"reserved 4073", 4073, 'I', 1, F, F, F, F},
      {"reserved 4075", 4075, 'I', 1, F, F, F, F},
      {"unknown 12345", 12345, 'I', 1, R, R, S, N},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.kind == 'I') {
      // No int row uses -99 as its value, so a getter that reports success without writing fails
      // the comparison below.
      int v = -99;
      EXPECT_EQ(KXsetModelIntParameter(model, c.id, static_cast<int>(c.value)), c.setRc);
      EXPECT_EQ(KXgetModelIntParameter(model, c.id, &v), c.getRc);
      if (c.getRc == 0) {
        EXPECT_EQ(v, static_cast<int>(c.value));
      }
      int g = static_cast<int>(c.value);
      EXPECT_EQ(KXsetModelParameter(model, c.id, &g), c.genericSetRc);
      EXPECT_EQ(KXgetModelParameter(model, c.id, &g), c.genericGetRc);
      // The double wrappers refuse an int identifier.
      double d = 0.0;
      // The kind is tested before anything else about the identifier: reserved 4073 answers F to
      // the int wrappers, yet R here.
      EXPECT_EQ(KXsetModelDouParameter(model, c.id, 1.0), R);
      EXPECT_EQ(KXgetModelDouParameter(model, c.id, &d), R);
    } else {
      double v = -99.0;
      // 4064 has no name but counts as a double identifier: the double wrappers answer S and N for
      // it, and the int wrappers below answer R.
      EXPECT_EQ(KXsetModelDouParameter(model, c.id, c.value), c.setRc);
      EXPECT_EQ(KXgetModelDouParameter(model, c.id, &v), c.getRc);
      if (c.getRc == 0) {
        EXPECT_EQ(v, c.value);
      }
      double g = c.value;
      EXPECT_EQ(KXsetModelParameter(model, c.id, &g), c.genericSetRc);
      EXPECT_EQ(KXgetModelParameter(model, c.id, &g), c.genericGetRc);
      int i = 0;
      EXPECT_EQ(KXsetModelIntParameter(model, c.id, 1), R);
      EXPECT_EQ(KXgetModelIntParameter(model, c.id, &i), R);
    }
  }
  // A stochastic identifier of the other kind is refused by the typed wrappers.
  int i = 0;
  double d = 0.0;
  EXPECT_EQ(KXsetModelIntParameter(model, KX_DPARAM_STOC_TIME_LIM, 1), R);
  EXPECT_EQ(KXgetModelIntParameter(model, KX_DPARAM_STOC_TIME_LIM, &i), R);
  EXPECT_EQ(KXsetModelDouParameter(model, KX_IPARAM_STOC_METHOD, 1.0), R);
  EXPECT_EQ(KXgetModelDouParameter(model, KX_IPARAM_STOC_METHOD, &d), R);
  // The generic functions do not reach the stochastic data.
  i = 1;
  // S and N are also what the generic functions give for the unknown 12345, so a caller cannot
  // tell the two cases apart.
  EXPECT_EQ(KXsetModelParameter(model, KX_IPARAM_STOC_METHOD, &i), S);
  EXPECT_EQ(KXgetModelParameter(model, KX_IPARAM_STOC_METHOD, &i), N);
}

// Each call but the last makes one argument null and keeps the identifier valid and of the
// matching kind, so the null test is the one that answers. The typed setters take their value
// directly, which leaves just the handle to test.
TEST_F(ModelParams, NullArguments) {
  int i = 1;
  double d = 1.0;
  const int P = KXERR_ILLEGAL_NULL_POINTER;
  EXPECT_EQ(KXsetModelParameter(nullptr, KX_IPARAM_LP_SCALE, &i), P);
  EXPECT_EQ(KXsetModelParameter(model, KX_IPARAM_LP_SCALE, nullptr), P);
  EXPECT_EQ(KXgetModelParameter(nullptr, KX_IPARAM_LP_SCALE, &i), P);
  EXPECT_EQ(KXgetModelParameter(model, KX_IPARAM_LP_SCALE, nullptr), P);
  EXPECT_EQ(KXsetModelIntParameter(nullptr, KX_IPARAM_LP_SCALE, 1), P);
  EXPECT_EQ(KXsetModelDouParameter(nullptr, KX_DPARAM_SOLVER_FEASTOL, 1e-6), P);
  EXPECT_EQ(KXgetModelIntParameter(nullptr, KX_IPARAM_LP_SCALE, &i), P);
  EXPECT_EQ(KXgetModelIntParameter(model, KX_IPARAM_LP_SCALE, nullptr), P);
  EXPECT_EQ(KXgetModelDouParameter(nullptr, KX_DPARAM_SOLVER_FEASTOL, &d), P);
  EXPECT_EQ(KXgetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, nullptr), P);
  // An unknown identifier is refused by the typed wrappers before the null test.
  EXPECT_EQ(KXsetModelIntParameter(nullptr, 12345, 1), KXERR_PARAMETER_OUT_OF_RANGE);
}

// A model copies its environment's values when it is created; later changes on
// either side stay on that side.  One parameter of every record a model copies.
TEST_F(ModelParams, ModelsCopyTheEnvironmentAtCreation) {
  // The three values of a row must differ from one another. Otherwise a model that shared storage
  // with its environment could pass.
  struct Case {
    const char *name;
    int id;
    char kind;
    double first, second, onModel;
  };
  const Case cases[] = {
      {"LP options", KX_IPARAM_LP_SCALE, 'I', 1, 2, 3},
      {"time limit", KX_DPARAM_SOLVER_TIMLMT, 'D', 10.5, 20.5, 30.5},
      {"MIP options", KX_IPARAM_MIP_NODESELRULE, 'I', 1, 2, 3},
      {"NLP options", KX_IPARAM_NLP_PRINTLEVEL, 'I', 1, 2, 3},
      {"GOP options", KX_DPARAM_GOP_OPTTOL, 'D', 0.25, 0.5, 0.75},
      {"IIS options", KX_IPARAM_IIS_PRINT_LEVEL, 'I', 1, 2, 3},
  };
  auto setEnv = [&](const Case &c, double v) {
    return c.kind == 'I' ? KXsetEnvIntParameter(env, c.id, static_cast<int>(v))
                         : KXsetEnvDouParameter(env, c.id, v);
  };
  auto setModel = [&](KXmodel m, const Case &c, double v) {
    return c.kind == 'I' ? KXsetModelIntParameter(m, c.id, static_cast<int>(v))
                         : KXsetModelDouParameter(m, c.id, v);
  };
  // The int branch casts to double because every return of a lambda without a declared return type
  // must give the same type.
  auto getEnv = [&](const Case &c) {
    if (c.kind == 'I') {
      int v = 0;
      EXPECT_EQ(KXgetEnvIntParameter(env, c.id, &v), 0);
      return static_cast<double>(v);
    }
    double v = 0;
    EXPECT_EQ(KXgetEnvDouParameter(env, c.id, &v), 0);
    return v;
  };
  auto getModel = [&](KXmodel m, const Case &c) {
    if (c.kind == 'I') {
      int v = 0;
      EXPECT_EQ(KXgetModelIntParameter(m, c.id, &v), 0);
      return static_cast<double>(v);
    }
    double v = 0;
    EXPECT_EQ(KXgetModelDouParameter(m, c.id, &v), 0);
    return v;
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int err = -1;
    ASSERT_EQ(setEnv(c, c.first), 0);
    // For the LP options, early is created while the environment holds 1, and late after it was
    // raised to 2. Reading early after that second set is what shows that it holds a copy: a
    // shared value would read 2.
    KXmodel early = KXcreateModel(env, &err);
    ASSERT_NE(early, nullptr);
    ASSERT_EQ(setEnv(c, c.second), 0);
    KXmodel late = KXcreateModel(env, &err);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(getModel(early, c), c.first);
    EXPECT_EQ(getModel(late, c), c.second);

    // Now the other direction: early is set to 3, and both late and the environment must still
    // read 2.
    ASSERT_EQ(setModel(early, c, c.onModel), 0);
    EXPECT_EQ(getModel(early, c), c.onModel);
    EXPECT_EQ(getModel(late, c), c.second);
    EXPECT_EQ(getEnv(c), c.second);
    EXPECT_EQ(KXdeleteModel(&early), 0);
    EXPECT_EQ(KXdeleteModel(&late), 0);
  }
}

TEST_F(ModelParams, ConversionsBetweenViews) {
  // -5 is accepted but stored as 0, so a return code of 0 does not prove that the value was kept
  // as given.
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_PRE_ELIM_FILL, -5), 0);
  EXPECT_EQ(getI(KX_IPARAM_SOLVER_PRE_ELIM_FILL), 0);

  // The int and the double identifier are two views of one stored limit. -7 is accepted but
  // becomes -1, which both views then show.
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_TIMLMT, -7), 0);
  EXPECT_EQ(getI(KX_IPARAM_SOLVER_TIMLMT), -1);
  EXPECT_EQ(getD(KX_DPARAM_SOLVER_TIMLMT), -1.0);
  // The int view cuts off the fraction instead of rounding: 42.9 reads as 42, not 43.
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_TIMLMT, 42.9), 0);
  EXPECT_EQ(getI(KX_IPARAM_SOLVER_TIMLMT), 42);

  // 1e9 is below INT_MAX, so it converts exactly. A stored -1 is not passed on as a negative
  // number but reads as INT_MAX in the int view.
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_LP_ITRLMT, 1e9), 0);
  EXPECT_EQ(getI(KX_IPARAM_LP_ITRLMT), 1000000000);
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_LP_ITRLMT, -1.0), 0);
  EXPECT_EQ(getI(KX_IPARAM_LP_ITRLMT), INT_MAX);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_ITRLMT, 77), 0);
  EXPECT_EQ(getD(KX_DPARAM_LP_ITRLMT), 77.0);

  // The superbasic limit reads as stored at model level, but as INT_MAX on an
  // environment while negative.
  ASSERT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_NLP_MAXSUP, -1), 0);
  int envValue = 0;
  ASSERT_EQ(KXgetEnvIntParameter(env, KX_IPARAM_NLP_MAXSUP, &envValue), 0);
  EXPECT_EQ(envValue, INT_MAX);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_NLP_MAXSUP, -1), 0);
  EXPECT_EQ(getI(KX_IPARAM_NLP_MAXSUP), -1);

  // Without a kept simplex context a tolerance is stored as given.
  double tol = 1e-3;
  EXPECT_EQ(KXsetModelParameter(model, KX_DPARAM_SOLVER_FEASTOL, &tol), 0);
  // The generic setter gets a pointer to the caller's variable, so this checks that the call did
  // not write an adjusted tolerance back into it.
  EXPECT_EQ(tol, 1e-3);
  EXPECT_EQ(getD(KX_DPARAM_SOLVER_FEASTOL), 1e-3);
  // 1e-14 is tiny but still inside the model's range, which accepts 1e-16 for this tolerance and
  // refuses 0.
  tol = 1e-14;
  EXPECT_EQ(KXsetModelParameter(model, KX_DPARAM_SOLVER_OPTTOL, &tol), 0);
  EXPECT_EQ(tol, 1e-14);
  EXPECT_EQ(getD(KX_DPARAM_SOLVER_OPTTOL), 1e-14);
}

// A bad sense has its own error code, not the range code of the other parameters, and leaves the
// sense as it was. A new model starts at KX_MIN, so that is what must remain.
TEST_F(ModelParams, ObjectiveSense) {
  EXPECT_EQ(getI(KX_IPARAM_OBJSENSE), KX_MIN);
  for (int bad : {0, 2, -2}) {
    EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_OBJSENSE, bad),
              KXERR_INVALID_OBJECTIVE_SENSE)
        << bad;
    EXPECT_EQ(getI(KX_IPARAM_OBJSENSE), KX_MIN);
  }
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_OBJSENSE, KX_MAX), 0);
  EXPECT_EQ(getI(KX_IPARAM_OBJSENSE), KX_MAX);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_OBJSENSE, KX_MAX), 0);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_OBJSENSE, KX_MIN), 0);
  EXPECT_EQ(getI(KX_IPARAM_OBJSENSE), KX_MIN);
  // The sense is a model field: an environment has no handler for it.
  for (int any : {1, -1, 0})
    EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_OBJSENSE, any), KXERR_PARAMETER_CANNOT_BE_SET);
}

TEST_F(ModelParams, CutoffSwitches) {
  // Setting the cutoff value switches the cutoff on; the switch only turns it off.
  EXPECT_EQ(getI(KX_IPARAM_SOLVER_USECUTOFFVAL), 0);
  // The call returns 0 although the flag stays 0; a caller that needs to know must read the flag.
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_USECUTOFFVAL, 1), 0);
  EXPECT_EQ(getI(KX_IPARAM_SOLVER_USECUTOFFVAL), 0);
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_SOLVER_CUTOFFVAL, -8.5), 0);
  EXPECT_EQ(getI(KX_IPARAM_SOLVER_USECUTOFFVAL), 1);
  EXPECT_EQ(getD(KX_DPARAM_SOLVER_CUTOFFVAL), -8.5);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_USECUTOFFVAL, 7), 0);
  EXPECT_EQ(getI(KX_IPARAM_SOLVER_USECUTOFFVAL), 1);
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_USECUTOFFVAL, 0), 0);
  EXPECT_EQ(getI(KX_IPARAM_SOLVER_USECUTOFFVAL), 0);

  // The MIP cutoff reads only while its switch is on.
  double d = 0.0;
  EXPECT_EQ(KXgetModelDouParameter(model, KX_DPARAM_MIP_CUTOFFOBJ, &d),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXsetModelDouParameter(model, KX_DPARAM_MIP_CUTOFFOBJ, 3.5), 0);
  EXPECT_EQ(getI(KX_IPARAM_MIP_USECUTOFFOBJ), 1);
  EXPECT_EQ(getD(KX_DPARAM_MIP_CUTOFFOBJ), 3.5);
  // Switching off makes the value unreadable again, with the same code as before it was first set.
  EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_MIP_USECUTOFFOBJ, 0), 0);
  EXPECT_EQ(KXgetModelDouParameter(model, KX_DPARAM_MIP_CUTOFFOBJ, &d),
            KXERR_INFORMATION_NOT_AVAILABLE);
}

}  // namespace
