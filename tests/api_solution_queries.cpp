// Solution getters before any solve, their argument checks and check order, the
// environment's model list, binding handles and the release functions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kavor.h"

namespace {

// Each test starts with a fresh environment holding one empty model. Tests call load() themselves
// when they need data, so the same getter can be checked on an unloaded model and on a loaded one.
// No test runs a solve, which is why "not available" is the expected answer throughout.
class SolutionQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    int rc = -1;
    env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
    model = KXcreateModel(env, &rc);
    ASSERT_EQ(rc, 0);
  }
  // The model goes before the environment that owns it. Tests that replace the model must leave a
  // live handle in the member, because its deletion is expected to return 0 here.
  void TearDown() override {
    EXPECT_EQ(KXdeleteModel(&model), 0);
    KXdeleteEnv(&env);
  }
  // min x0 + x1  s.t.  x0 + x1 >= 1, x0 - x1 <= 2,  0 <= x <= 10
  void load() {
    // The matrix is stored by columns: beg {0, 2, 4} gives column 0 the entries 0 and 1 (rows 0
    // and 1, values 1 and 1) and column 1 the entries 2 and 3 (values 1 and -1). The second row is
    // therefore x0 - x1.
    const double c[] = {1, 1}, b[] = {1, 2}, a[] = {1, 1, 1, -1};
    const int beg[] = {0, 2, 4}, rows[] = {0, 1, 0, 1};
    const double lo[] = {0, 0}, up[] = {10, 10};
    // A failed ASSERT returns from load() only; the calling test records the failure but carries
    // on with its next statement.
    ASSERT_EQ(KXloadLPData(model, 2, 2, KX_MIN, 0.0, c, b, "GL", 4, beg, nullptr, a, rows, lo, up),
              0);
  }
  KXenv env = nullptr;
  KXmodel model = nullptr;
};

// One table row per getter, so that a single loop can put all of them through the same argument
// checks. The name serves only to label failures.
struct Getter {
  const char *name;
  // Entries with needsOutput false ignore the flag and always pass real buffers.
  std::function<int(KXmodel, bool)> call;  // (model, pass the required outputs)
  bool needsOutput;                        // a null required output gives 2010
};

std::vector<Getter> solution_getters() {
  // The buffers are static because the lambdas run after this function has returned; it also lets
  // them be used without a capture. All getters share them, and some calls pass &k for several
  // outputs, so only return codes may be checked, not the contents. Eight entries are ample for
  // the model of two rows and two columns.
  static double d[8], v;
  static int n[8], k;
  return {
      {"KXgetObjective", [](KXmodel m, bool o) { return KXgetObjective(m, o ? &v : nullptr); }, true},
      {"KXgetPrimalSolution", [](KXmodel m, bool o) { return KXgetPrimalSolution(m, o ? d : nullptr); }, true},
      {"KXgetDualSolution", [](KXmodel m, bool o) { return KXgetDualSolution(m, o ? d : nullptr); }, true},
      {"KXgetSlacks", [](KXmodel m, bool o) { return KXgetSlacks(m, o ? d : nullptr); }, true},
      {"KXgetReducedCosts", [](KXmodel m, bool o) { return KXgetReducedCosts(m, o ? d : nullptr); }, true},
      {"KXgetReducedCostsCone", [](KXmodel m, bool o) { return KXgetReducedCostsCone(m, o ? d : nullptr); }, true},
      {"KXgetSolution", [](KXmodel m, bool o) { return KXgetSolution(m, KX_SOLUTION_PRIMAL, o ? d : nullptr); }, true},
      {"KXgetErrorRowIndex", [](KXmodel m, bool o) { return KXgetErrorRowIndex(m, o ? &k : nullptr); }, true},
      {"KXgetMIPDualSolution", [](KXmodel m, bool o) { return KXgetMIPDualSolution(m, o ? d : nullptr); }, true},
      {"KXgetMIPReducedCosts", [](KXmodel m, bool o) { return KXgetMIPReducedCosts(m, o ? d : nullptr); }, true},
      {"KXgetMIPBasis", [](KXmodel m, bool o) { return KXgetMIPBasis(m, o ? n : nullptr, o ? n : nullptr); }, true},
      {"KXgetSolutionStatus", [](KXmodel m, bool) { return KXgetSolutionStatus(m, &k); }, false},
      {"KXgetBasis", [](KXmodel m, bool) { return KXgetBasis(m, n, n); }, false},
      {"KXgetMIPSolution", [](KXmodel m, bool) { return KXgetMIPSolution(m, &v, d); }, false},
      {"KXgetMIPPrimalSolution", [](KXmodel m, bool) { return KXgetMIPPrimalSolution(m, d); }, false},
      {"KXgetMIPSolutionStatus", [](KXmodel m, bool) { return KXgetMIPSolutionStatus(m, &k); }, false},
      {"KXgetBlockStructure", [](KXmodel m, bool) { return KXgetBlockStructure(m, &k, n, n, &k); }, false},
      {"KXgetIIS", [](KXmodel m, bool) { return KXgetIIS(m, &k, &k, n, &k, &k, n, n); }, false},
      {"KXgetIUS", [](KXmodel m, bool) { return KXgetIUS(m, &k, &k, n); }, false},
  };
}

TEST_F(SolutionQueries, NullModelComesFirst) {
  for (const Getter &g : solution_getters()) {
    // With false, the getters that need an output receive two null pointers; both faults have the
    // same code, so the result does not depend on which is found first.
    EXPECT_EQ(g.call(nullptr, true), KXERR_ILLEGAL_NULL_POINTER) << g.name;
    EXPECT_EQ(g.call(nullptr, false), KXERR_ILLEGAL_NULL_POINTER) << g.name;
  }
}

TEST_F(SolutionQueries, NullRequiredOutputBeatsUnloadedModel) {
  for (const Getter &g : solution_getters()) {
    if (!g.needsOutput) continue;
    EXPECT_EQ(g.call(model, false), KXERR_ILLEGAL_NULL_POINTER) << g.name;
    load();
    EXPECT_EQ(g.call(model, false), KXERR_ILLEGAL_NULL_POINTER) << g.name;
    // load() cannot be undone on the same handle, so a new model is made; otherwise the next
    // getter's first check would meet a loaded model instead of an empty one.
    KXdeleteModel(&model);
    int rc = -1;
    model = KXcreateModel(env, &rc);
    ASSERT_EQ(rc, 0);
  }
}

TEST_F(SolutionQueries, NothingIsAvailableBeforeASolve) {
  for (const Getter &g : solution_getters())
    EXPECT_EQ(g.call(model, true), KXERR_INFORMATION_NOT_AVAILABLE) << g.name << " unloaded";
  load();
  // The value -7 cannot come from the model, whose variables lie in [0, 10], so finding it
  // afterwards shows that the refused call did not write the first entry.
  double sentinel[4] = {-7, -7, -7, -7};
  EXPECT_EQ(KXgetPrimalSolution(model, sentinel), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(sentinel[0], -7);
  for (const Getter &g : solution_getters())
    EXPECT_EQ(g.call(model, true), KXERR_INFORMATION_NOT_AVAILABLE) << g.name << " loaded";
  // Optional outputs may be null, which does not make the record appear.
  EXPECT_EQ(KXgetSolutionStatus(model, nullptr), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetMIPSolutionStatus(model, nullptr), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetBasis(model, nullptr, nullptr), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetSolution(model, 10, sentinel), KXERR_INFORMATION_NOT_AVAILABLE);
}

TEST_F(SolutionQueries, MipBasisWithoutOutputsIsANullArgument) {
  EXPECT_EQ(KXgetMIPBasis(model, nullptr, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  int cs[2];
  // One non-null output is enough to pass the argument check, and the call then gets as far as the
  // missing solution. KXgetBasis differs: it accepts two nulls and reports the missing solution at
  // once.
  EXPECT_EQ(KXgetMIPBasis(model, cs, nullptr), KXERR_INFORMATION_NOT_AVAILABLE);
}

TEST_F(SolutionQueries, ModelEnvironmentAndModelList) {
  KXenv owner = nullptr;
  // A null model gives "not available" here, not the null-pointer code of the solution getters,
  // and a null result pointer is accepted.
  EXPECT_EQ(KXgetModelEnv(nullptr, &owner), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetModelEnv(model, nullptr), 0);
  EXPECT_EQ(KXgetModelEnv(model, &owner), 0);
  EXPECT_EQ(owner, env);

  int count = -1;
  EXPECT_EQ(KXgetEnvModelCount(nullptr, &count), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetEnvModelCount(env, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  // The list call takes no capacity, so the array must hold every model of the environment: three
  // at most here, in four slots.
  KXmodel list[4] = {};
  EXPECT_EQ(KXgetEnvModelList(nullptr, list), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetEnvModelList(env, nullptr), KXERR_ILLEGAL_NULL_POINTER);

  int rc = -1;
  KXmodel second = KXcreateModel(env, &rc);
  KXmodel third = KXcreateModel(env, &rc);
  ASSERT_EQ(KXgetEnvModelCount(env, &count), 0);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(KXgetEnvModelList(env, list), 0);
  EXPECT_EQ(list[0], third);  // most recently created first
  EXPECT_EQ(list[1], second);
  EXPECT_EQ(list[2], model);
  KXdeleteModel(&second);
  KXdeleteModel(&third);

  int rc2 = -1;
  KXenv empty = KXcreateEnv(&rc2);
  ASSERT_EQ(rc2, 0);
  list[0] = model;
  EXPECT_EQ(KXgetEnvModelCount(empty, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(KXgetEnvModelList(empty, list), 0);
  EXPECT_EQ(list[0], model);  // nothing written
  KXdeleteEnv(&empty);
}

TEST_F(SolutionQueries, BindingHandleChecks) {
  int a = 1, b = 2;
  // got starts non-null so that a null written by a getter can be told from an untouched variable.
  void *pa = &a, *pb = &b, *got = &b;
  struct Case {
    void *owner;
    int kind, index;
    int expectSet, expectGet;
  };
  // Each row breaks one rule. Indices -1 and 100 are refused while 0 and 99 are stored further
  // down, so the slots run from 0 to 99. The rows with a bad kind use the valid index 0, which
  // leaves the kind as the only cause.
  const Case cases[] = {
      {nullptr, 0, 0, KXERR_ILLEGAL_NULL_POINTER, KXERR_ILLEGAL_NULL_POINTER},
      {env, 0, -1, KXERR_INDEX_OUT_OF_RANGE, KXERR_INDEX_OUT_OF_RANGE},
      {env, 0, 100, KXERR_INDEX_OUT_OF_RANGE, KXERR_INDEX_OUT_OF_RANGE},
      {model, 1, 100, KXERR_INDEX_OUT_OF_RANGE, KXERR_INDEX_OUT_OF_RANGE},
      {env, 4, 0, KXERR_INFORMATION_NOT_AVAILABLE, KXERR_INFORMATION_NOT_AVAILABLE},
      {model, -1, 0, KXERR_INFORMATION_NOT_AVAILABLE, KXERR_INFORMATION_NOT_AVAILABLE},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(KXsetJavaHandle(c.owner, c.kind, c.index, &pa), c.expectSet) << c.kind << "/" << c.index;
    EXPECT_EQ(KXgetJavaHandle(c.owner, c.kind, c.index, &got), c.expectGet) << c.kind << "/" << c.index;
  }
  // A null value or result pointer is accepted and does nothing.
  EXPECT_EQ(KXsetJavaHandle(model, 1, 100, nullptr), 0);
  // Index 100 is out of range, yet the result is 0: the null pointer is noticed before the index
  // is checked.
  EXPECT_EQ(KXgetJavaHandle(model, 1, 100, nullptr), 0);

  // Before any store no table exists.
  EXPECT_EQ(KXgetJavaHandle(env, 0, 3, &got), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetJavaHandle(model, 1, 3, &got), KXERR_INFORMATION_NOT_AVAILABLE);

  // This must stay below the checks for a missing table, since the first successful store ends
  // that state. The address of pa is passed, but the handle kept is the value of pa, as the
  // comparison after reading shows.
  ASSERT_EQ(KXsetJavaHandle(env, 0, 99, &pa), 0);
  ASSERT_EQ(KXsetJavaHandle(model, 1, 0, &pb), 0);
  ASSERT_EQ(KXgetJavaHandle(env, 0, 99, &got), 0);
  EXPECT_EQ(got, pa);
  ASSERT_EQ(KXgetJavaHandle(model, 1, 0, &got), 0);
  EXPECT_EQ(got, pb);
  // An empty slot: the environment answers with null, a model refuses.
  got = pb;
  EXPECT_EQ(KXgetJavaHandle(env, 0, 5, &got), 0);
  EXPECT_EQ(got, nullptr);
  got = pb;
  EXPECT_EQ(KXgetJavaHandle(model, 1, 5, &got), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(got, pb);
}

TEST_F(SolutionQueries, ModelHandleBlock) {
  void *h[12] = {};
  EXPECT_EQ(KXsetModelJavaHandles(nullptr, &h[0], &h[1], &h[2], &h[3], &h[4], &h[5], &h[6], &h[7],
                                  &h[8], &h[9], &h[10], &h[11]),
            KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXgetModelJavaHandles(model, &h[0], &h[1], &h[2], &h[3], &h[4], &h[5], &h[6], &h[7],
                                  &h[8], &h[9], &h[10], &h[11]),
            KXERR_INFORMATION_NOT_AVAILABLE);
  // Only the addresses of these elements are used as distinct handles; their values are never
  // read.
  int marks[12];
  void *in[12];
  for (int k = 0; k < 12; ++k) in[k] = &marks[k];
  // Only the given slots are stored; the second slot stays empty.
  ASSERT_EQ(KXsetModelJavaHandles(model, &in[0], nullptr, &in[2], &in[3], &in[4], &in[5], &in[6],
                                  &in[7], &in[8], &in[9], &in[10], &in[11]),
            0);
  void *out[12];
  // Every slot is filled with a known non-null address first, so a null in out[1] proves a write
  // and an unchanged out[10] proves that none took place.
  for (void *&p : out) p = &marks[0];
  ASSERT_EQ(KXgetModelJavaHandles(model, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
                                  &out[6], &out[7], &out[8], &out[9], nullptr, &out[11]),
            0);
  EXPECT_EQ(out[1], nullptr);
  EXPECT_EQ(out[10], &marks[0]);  // not asked for
  for (int k : {0, 2, 3, 9, 11}) EXPECT_EQ(out[k], in[k]) << k;
}

TEST_F(SolutionQueries, ReleaseFunctionsAreHarmlessOnEmptyModels) {
  // The cast gives both list elements the type KXmodel, without which the loop's initializer list
  // could not be deduced. The solver memory is released twice in a row to cover a repeated call.
  for (KXmodel m : {static_cast<KXmodel>(nullptr), model}) {
    KXfreeSolverMemory(m);
    KXfreeSolverMemory(m);
    KXfreeHashMemory(m);
    KXfreeSolutionMemory(m);
    KXfreeMIPSolutionMemory(m);
    KXfreeGOPSolutionMemory(m);
  }
  load();
  KXfreeSolverMemory(model);
  KXfreeHashMemory(model);
  double x[2];
  EXPECT_EQ(KXgetPrimalSolution(model, x), KXERR_INFORMATION_NOT_AVAILABLE);
}

TEST_F(SolutionQueries, LogFunctionSetters) {
  // Lambdas without captures convert to plain function pointers, so state can reach a callback
  // only through the last argument, here the fixture itself.
  auto modelLog = [](KXmodel, const char *, void *) {};
  auto envLog = [](KXenv, const char *, void *) {};
  EXPECT_EQ(KXsetModelLogfunc(nullptr, modelLog, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXsetEnvLogfunc(nullptr, envLog, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXsetModelLogfunc(model, modelLog, this), 0);
  EXPECT_EQ(KXsetModelLogfunc(model, nullptr, nullptr), 0);
  EXPECT_EQ(KXsetEnvLogfunc(env, envLog, this), 0);
  EXPECT_EQ(KXsetEnvLogfunc(env, nullptr, nullptr), 0);
}

}  // namespace
