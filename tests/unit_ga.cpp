// The genetic search: one-dimensional Rastrigin with a real and with a 20-bit
// variable, a binary knapsack loaded as a model, the Pareto set of two objectives,
// repeatability by seed, sizes, parameters, the interrupt, crowding distances and
// dominance, report files and the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kavor.h"
#include "random/ga.h"

namespace {

// Evaluation callback shared by the real and the binary tests. It reads the real variable when the
// instance has one and otherwise the value decoded from the bits. Returning 0 lets the search go
// on.
int rastrigin(GaInstance *ga, const double *real, const double *decoded, const std::vector<std::vector<int>> &,
              double *obj, double *, void *) {
  const double x = ga->nreal > 0 ? real[0] : decoded[0];
  // The global minimum is 0 at x = 0, where 0 - 10 + 10 = 0. At x = 1 the value is 1, close to a
  // local minimum, so a search stuck there fails the limits used below.
  obj[0] = x * x - 10 * std::cos(2 * M_PI * x) + 10;
  return 0;
}

int two_objectives(GaInstance *, const double *real, const double *, const std::vector<std::vector<int>> &,
                   double *obj, double *, void *) {
  // Both objectives grow outside [0, 2]. Inside it one falls as the other rises, from (0, 4) at x
  // = 0 to (4, 0) at x = 2, so that interval is the Pareto set.
  obj[0] = real[0] * real[0];
  obj[1] = (real[0] - 2) * (real[0] - 2);
  return 0;
}

int interrupt(GaInstance *, const double *, const double *, const std::vector<std::vector<int>> &, double *obj,
              double *, void *data) {
  // The caller's counter comes in through the user data pointer, so the test can tell how many
  // evaluations took place before the negative return stopped the run.
  ++*static_cast<int *>(data);
  obj[0] = 0;
  return -1;
}

// A quiet instance (no files, no messages) of the given size.
GaInstance *quiet(int pop, int gens, int seed, const char *name = nullptr) {
  // The caller owns the instance and must pass it to ga_free. The checks are EXPECT because ASSERT
  // returns without a value, which does not compile in a function that returns a pointer.
  GaInstance *ga = ga_create(nullptr, name);
  EXPECT_EQ(ga_set_iparam(ga, GA_IPARAM_FILE_LEVEL, 0), 0);
  EXPECT_EQ(ga_set_iparam(ga, GA_IPARAM_VERBOSITY, 0), 0);
  EXPECT_EQ(ga_init(ga, pop, gens, seed), 0);
  return ga;
}

double best_objective(const GaInstance *ga) {
  // Stays at 1e300 when no individual is feasible, so the EXPECT_LT checks of the callers then
  // fail. A violation of 0 means feasible; infeasible individuals carry a negative one.
  double best = 1e300;
  for (const GaIndividual &ind : ga->parent->ind)
    if (ind.violation == 0) best = std::min(best, ind.obj[0]);
  return best;
}

TEST(GaSearch, RastriginWithARealAndWithABinaryVariable) {
  for (int seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    const double lo = -5.12, hi = 5.12;
    GaInstance *ga = quiet(100, 300, seed);
    // The four counts are objectives, constraints, real variables and binary variables. The bounds
    // of the kind that is not used are null.
    ASSERT_EQ(ga_load_data(ga, 1, 0, 1, 0, &lo, &hi, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(ga_set_eval_function(ga, rastrigin, nullptr), 0);
    ASSERT_EQ(ga_run(ga), 0);
    // Near zero the function is about 198 x², so a value below 1e-3 puts x within roughly 0.0022
    // of the optimum.
    EXPECT_LT(best_objective(ga), 1e-3);
    ga_free(&ga);
    EXPECT_EQ(ga, nullptr);

    const int bits = 20;
    ga = quiet(100, 300, seed);
    ASSERT_EQ(ga_load_data(ga, 1, 0, 0, 1, nullptr, nullptr, &lo, &hi, &bits), 0);
    ASSERT_EQ(ga_set_eval_function(ga, rastrigin, nullptr), 0);
    ASSERT_EQ(ga_run(ga), 0);
    // The looser limit of 1e-2 still needs x within roughly 0.007 of zero.
    EXPECT_LT(best_objective(ga), 1e-2);
    ga_free(&ga);
  }
}

TEST(GaSearch, KnapsackModelFindsTheBestFeasibleValue) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  // max 5a + 4b + 3c + 0 f; 2a + 3b + c <= 4; a + b + c <= 2; a, b, c binary; f an
  // integer column held at 3.
  const double c[] = {5, 4, 3, 0}, b[] = {4, 2}, l[] = {0, 0, 0, 3}, u[] = {1, 1, 1, 3};
  // Column f has no entries: its length is 0 and its start equals the end of the entries, 6.
  const int beg[] = {0, 2, 4, 6, 6}, len[] = {2, 2, 2, 0}, rows[] = {0, 1, 0, 1, 0, 1};
  const double a[] = {2, 1, 3, 1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 2, 4, KX_MAX, 0, c, b, "LL", 6, beg, len, a, rows, l, u), 0);
  ASSERT_EQ(KXloadVarType(m, "BBBI"), 0);
  GaInstance *ga = quiet(40, 60, 5);
  ASSERT_EQ(ga_load_model(ga, m), 0);
  // Binary and integer columns all become binary variables, and the fixed column still takes one
  // bit.
  EXPECT_EQ(ga->nbin, 4);
  EXPECT_EQ(ga->nbits[0], 1);
  EXPECT_EQ(ga->nbits[3], 1);
  ASSERT_EQ(ga_run(ga), 0);
  const GaIndividual *best = nullptr;
  for (const GaIndividual &ind : ga->parent->ind) {
    EXPECT_EQ(ind.decoded[3], 3.0);  // the fixed column decodes to its bound
    // Stored objectives are compared as a minimisation, whatever the sense of the model.
    if (ind.violation == 0 && (!best || ind.obj[0] < best->obj[0])) best = &ind;
  }
  ASSERT_NE(best, nullptr);
  // Multiplying by the sense gives back the model's own value. The optimum is a = c = 1 with 5 + 3
  // = 8, using 3 of 4 and 2 of 2; a with b would need 5 of 4, and b with c gives only 7.
  EXPECT_DOUBLE_EQ(best->obj[0] * ga->sense, 8.0);
  EXPECT_EQ(best->decoded[0], 1.0);
  EXPECT_EQ(best->decoded[1], 0.0);
  EXPECT_EQ(best->decoded[2], 1.0);
  // Loading twice is refused.
  EXPECT_EQ(ga_load_model(ga, m), KXERR_MODEL_ALREADY_LOADED);
  ga_free(&ga);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

TEST(GaSearch, ModelRowsBecomeConstraintValuesByType) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  // Rows x = 0.25 ('E'), x >= 1 ('G'), x <= 2 ('L') with x continuous in [0, 0].
  const double c[] = {1}, b[] = {0.25, 1, 2}, l[] = {0}, u[] = {0};
  const int beg[] = {0, 3}, len[] = {3}, rows[] = {0, 1, 2};
  const double a[] = {1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 3, 1, KX_MIN, 0, c, b, "EGL", 3, beg, len, a, rows, l, u), 0);
  // The bounds fix x at 0, so each individual has the same row values and looking at the first is
  // enough.
  GaInstance *ga = quiet(4, 1, 2);
  ASSERT_EQ(ga_load_model(ga, m), 0);
  ASSERT_EQ(ga_run(ga), 0);
  const GaIndividual &ind = ga->parent->ind[0];
  // A negative value marks a broken row: 0 - 0.25 for 'E' and 0 - 1 for 'G'. The 'L' row holds
  // with 2 - 0 = 2 to spare.
  EXPECT_DOUBLE_EQ(ind.con[0], -0.25);
  EXPECT_DOUBLE_EQ(ind.con[1], -1.0);
  EXPECT_DOUBLE_EQ(ind.con[2], 2.0);
  // Only broken rows add up, -0.25 - 1 = -1.25; the slack of the 'L' row does not offset them.
  EXPECT_DOUBLE_EQ(ind.violation, -1.25);
  ga_free(&ga);
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}

TEST(GaSearch, TwoObjectivesLeaveTheFirstFrontOnTheParetoSet) {
  const double lo = -10, hi = 10;
  GaInstance *ga = quiet(100, 300, 7);
  ASSERT_EQ(ga_load_data(ga, 2, 0, 1, 0, &lo, &hi, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(ga_set_eval_function(ga, two_objectives, nullptr), 0);
  ASSERT_EQ(ga_run(ga), 0);
  int first = 0;
  for (const GaIndividual &ind : ga->parent->ind)
    if (ind.rank == 1) {
      ++first;
      EXPECT_GE(ind.real[0], -0.05);
      EXPECT_LE(ind.real[0], 2.05);
    }
  // Keeps the loop above from passing with few or no members in the first front.
  EXPECT_GT(first, 50);
  ga_free(&ga);
}

std::vector<double> final_reals(int seed) {
  const double lo = -5.12, hi = 5.12;
  GaInstance *ga = quiet(20, 30, seed);
  EXPECT_EQ(ga_load_data(ga, 1, 0, 1, 0, &lo, &hi, nullptr, nullptr, nullptr), 0);
  ga_set_eval_function(ga, rastrigin, nullptr);
  EXPECT_EQ(ga_run(ga), 0);
  // Values are kept in population order, so the comparison of two runs is exact in both value and
  // position.
  std::vector<double> r;
  for (const GaIndividual &ind : ga->parent->ind) r.push_back(ind.real[0]);
  ga_free(&ga);
  return r;
}

TEST(GaSearch, TheSameSeedRepeatsTheFinalPopulation) {
  EXPECT_EQ(final_reals(11), final_reals(11));
  EXPECT_NE(final_reals(11), final_reals(12));
}

TEST(GaInstance, SizesParametersAndTheInterrupt) {
  struct SizeCase {
    int given, kept;
  };
  // Sizes are rounded up to a multiple of four, with 4 as the least: 5 becomes 8 and 9 becomes 12.
  for (SizeCase c : {SizeCase{1, 4}, SizeCase{2, 4}, SizeCase{3, 4}, SizeCase{4, 4}, SizeCase{5, 8}, SizeCase{9, 12}}) {
    GaInstance *ga = quiet(c.given, 1, 1);
    EXPECT_EQ(ga->popsize, c.kept);
    ga_free(&ga);
  }
  GaInstance *ga = quiet(8, 3, 1);
  EXPECT_EQ(ga_set_dparam(ga, GA_DPARAM_PCROSS_REAL, 1.0), KXERR_PARAMETER_OUT_OF_RANGE);
  // A refused value leaves the earlier setting in place.
  EXPECT_DOUBLE_EQ(ga->pcross_real, 0.8);
  EXPECT_EQ(ga_set_dparam(ga, GA_DPARAM_INFINITY, 0.0), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ga_set_dparam(ga, 31010, 0.5), KXERR_PARAMETER_CANNOT_BE_SET);
  EXPECT_EQ(ga_set_iparam(ga, GA_IPARAM_SEED, 0), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ga_run(ga), KXERR_ILLEGAL_NULL_POINTER);  // no populations yet
  const double lo = 0, hi = 1;
  // Neither refused load, without an objective or without bit counts, marks the instance as
  // loaded, so the valid load after them succeeds.
  EXPECT_EQ(ga_load_data(ga, 0, 0, 1, 0, &lo, &hi, nullptr, nullptr, nullptr), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(ga_load_data(ga, 1, 0, 0, 1, nullptr, nullptr, &lo, &hi, nullptr), KXERR_ERROR_IN_INPUT);
  ASSERT_EQ(ga_load_data(ga, 1, 0, 1, 0, &lo, &hi, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ga_run(ga), KXERR_USER_FUNCTION_NOT_SUPPLIED);
  // Size, generations and seed must be set before the data is loaded.
  EXPECT_EQ(ga_init(ga, 8, 3, 1), KXERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(ga_set_eval_function(ga, nullptr, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  int calls = 0;
  ASSERT_EQ(ga_set_eval_function(ga, interrupt, &calls), 0);
  EXPECT_EQ(ga_run(ga), KXERR_USER_INTERRUPT);
  EXPECT_EQ(calls, 1);
  for (const GaIndividual &ind : ga->parent->ind) EXPECT_EQ(ind.rank, 0);  // stopped before any ranking
  ga_free(&ga);
  GaInstance *fresh = ga_create(nullptr, nullptr);
  EXPECT_EQ(ga_load_data(fresh, 1, 0, 1, 0, &lo, &hi, nullptr, nullptr, nullptr), KXERR_GA_INSTANCE_NOT_INITIALIZED);
  EXPECT_STREQ(fresh->name, "NONAME");
  ga_free(&fresh);
  EXPECT_EQ(ga_create(nullptr, std::string(256, 'n').c_str()), nullptr);
}

TEST(GaSort, CrowdingDistancesAndDominance) {
  const double lo = 0, hi = 10;
  GaInstance *ga = quiet(4, 1, 3);
  ASSERT_EQ(ga_load_data(ga, 1, 0, 1, 0, &lo, &hi, nullptr, nullptr, nullptr), 0);
  auto &P = ga->parent->ind;
  P[0].obj[0] = 1;
  P[1].obj[0] = 2;
  P[2].obj[0] = 0;
  std::vector<int> three = {0, 1, 2};
  ga_crowd_dist(ga, ga->parent, three);
  // In objective order the members are 2, 0, 1 with values 0, 1, 2. The lowest gets infinity, the
  // middle one (2 - 0) / (2 - 0) = 1, and the highest keeps 0.
  EXPECT_EQ(P[2].crowd, ga->infinity);
  EXPECT_DOUBLE_EQ(P[0].crowd, 1.0);
  EXPECT_DOUBLE_EQ(P[1].crowd, 0.0);
  std::vector<int> two = {0, 1};
  ga_crowd_dist(ga, ga->parent, two);
  // With only two members both get infinity, whatever their objectives.
  EXPECT_EQ(P[0].crowd, ga->infinity);
  EXPECT_EQ(P[1].crowd, ga->infinity);
  // Dominance: feasible over infeasible, the smaller violation among infeasible ones,
  // equal objectives neither way.
  GaIndividual a = P[0], b = P[0];
  EXPECT_EQ(ga_check_dominance(a, b), 0);
  b.violation = -0.5;
  EXPECT_EQ(ga_check_dominance(a, b), 1);
  EXPECT_EQ(ga_check_dominance(b, a), -1);
  a.violation = -0.2;
  // The far worse objective must not matter: between infeasible individuals the violation nearer
  // to zero, -0.2 against -0.5, decides.
  a.obj[0] = 100;
  EXPECT_EQ(ga_check_dominance(a, b), 1);
  ga_free(&ga);
}

void collect(KXenv, const char *line, void *data) { static_cast<std::string *>(data)->append(line); }

TEST(GaInstance, ReportFilesAndMessagesOnTheEnvironmentLog) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  std::string log;
  // Set before the instance is created, since the message sent on initialisation is looked for
  // below.
  KXsetEnvLogfunc(env, collect, &log);
  // A writable array, because mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/kavor_ga_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string name = std::string(dir) + "/run";
  GaInstance *ga = ga_create(env, name.c_str());
  ASSERT_EQ(ga_set_iparam(ga, GA_IPARAM_FILE_LEVEL, 3), 0);
  ASSERT_EQ(ga_init(ga, 8, 2, 4), 0);
  const double lo = -1, hi = 1;
  ASSERT_EQ(ga_load_data(ga, 1, 0, 1, 0, &lo, &hi, nullptr, nullptr, nullptr), 0);
  ga_set_eval_function(ga, rastrigin, nullptr);
  ASSERT_EQ(ga_report_params(ga), 0);
  ASSERT_EQ(ga_run(ga), 0);
  ga_report_pop(ga, ga->parent, ga->f_final);
  ga_report_feasible(ga, ga->parent, ga->f_best);
  ga_report_counts(ga);
  // Freed before the reports are read back and while the environment it logs to still exists.
  ga_free(&ga);
  EXPECT_NE(log.find("\nInit'd a GA instance..."), std::string::npos);
  EXPECT_NE(log.find("\n gen = 2"), std::string::npos);
  EXPECT_NE(log.find("\nIndividual "), std::string::npos);
  EXPECT_EQ(log.find("\nDecoding population..."), std::string::npos);  // verbosity 2 only
  std::ifstream fin(name + "_final_pop.out"), param(name + "_param.out");
  std::string first;
  std::getline(fin, first);
  EXPECT_EQ(first, "# This file contains the data of final population");
  std::getline(fin, first);
  EXPECT_EQ(first.rfind("# of objectives = 1, # of constraints = 0, # of real_var = 1", 0), 0u);
  int lines = 0;
  while (std::getline(fin, first)) ++lines;
  // The two header lines are already consumed, which leaves one line for each of the 8
  // individuals.
  EXPECT_EQ(lines, 8);
  std::string text((std::istreambuf_iterator<char>(param)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\n Population size = 8"), std::string::npos);
  EXPECT_NE(text.find("\n Number of crossover of real variable = "), std::string::npos);
  std::ifstream initial(name + "_initial_pop.out");
  EXPECT_FALSE(initial.good());  // level 3 opens no initial file
  // The files go first, since rmdir removes only an empty directory.
  for (const char *suffix : {"_final_pop.out", "_best_pop.out", "_param.out"}) std::remove((name + suffix).c_str());
  rmdir(dir);
  KXdeleteEnv(&env);
}

}  // namespace
