// The models that the stochastic code makes for the host, when memory runs out: for
// every failing allocation of KXgetScenarioModel, KXgetDeteqModel, KXgetSBDModel and the
// scenario file writers the call gives 2001 or its clean result, and once the host has
// done what the calls ask of it (a scenario or SBD model that came back is the host's to
// delete, also with an error code; an equivalent stays with the program) and deleted
// the program, the heap is as after a clean call.  The clean results (a model, or the
// file read back) are checked against the known optima.  An SBD model whose assembly
// ran out of memory part-way used to lose its model and its cut matrices, and a writer
// its scenario model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// Newsvendor: order x (cost 2, x <= 5), then buy y (cost 3) with x + y >= d, d = 2, 4, 6
// with probabilities 0.3, 0.3, 0.4 (one outcome d = 4 when single).  A scenario alone
// orders x = min(d, 5) and buys the rest: 4, 8 and 13; the average d = 4.2 gives 8.4,
// the median (cumulative 0.3, 0.6) is d = 4 and 8, the core's d = 0 gives 0.  The
// program: x = 4 and 10.4.
enum Setup { kLoaded, kTreeBuilt, kSbdSolved };

int load_newsvendor(KXmodel m, Setup setup) {
  const bool single = setup == kSbdSolved;
  const double c[2] = {2, 3}, b[2] = {5, 0}, l[2] = {0, 0}, u[2] = {1e30, 1e30};
  const int beg[3] = {0, 2, 3}, idx[3] = {0, 1, 1};
  const double val[3] = {1, 1, 1};
  int rc = KXloadLPData(m, 2, 2, KX_MIN, 0, c, b, "LG", 3, beg, nullptr, val, idx, l, u);
  const int rowStages[2] = {0, 1}, colStages[2] = {0, 1};
  if (!rc) rc = KXloadStageData(m, 2, rowStages, colStages);
  if (!rc) rc = KXloadStocParData(m, nullptr, nullptr);
  const double probs[] = {0.3, 0.3, 0.4}, vals[] = {2, 4, 6}, one[] = {1.0}, four[] = {4.0};
  if (!rc) rc = KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, single ? 1 : 3, single ? one : probs, single ? four : vals,
                                   KX_REPLACE);
  if (!rc && setup == kTreeBuilt) {
    // The writers load from the event tree that a solve or a scenario model built.
    KXmodel s = KXgetScenarioModel(m, 0, &rc);
    if (s) KXdeleteModel(&s);
  }
  if (!rc && single) {
    // The SBD model is the record of a stage-block solve.
    int status = -1;
    rc = KXsetModelStocIntParameter(m, KX_IPARAM_STOC_METHOD, 3);
    if (!rc) rc = KXsolveSP(m, &status);
  }
  return rc;
}

struct Case {
  const char *name;
  Setup setup;
  // Makes the model (or, for a writer, null); the error code goes to *err.
  std::function<KXmodel(KXmodel, int *)> call;
  bool hostDeletes;
  int cleanRc;
  double optimum;  // of the model the clean call gives, when cleanRc is 0
  // A writer's file, read back (free-form MPS or KAVOR format) after the call.
  const char *file;
  // A scenario model that cannot be created is 2015, for KXgetScenarioModel as for
  // the writers.
  int creationRc;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

KXmodel scenario(KXmodel m, int j, int *err) { return KXgetScenarioModel(m, j, err); }

// The scenario writers make a scenario model of their own for the call.
KXmodel write_mps(KXmodel m, int *err) {
  *err = KXwriteScenarioMPSFile(m, 1, "scen1.mps", 0);
  return nullptr;
}
KXmodel write_kavor(KXmodel m, int *err) {
  *err = KXwriteScenarioKAVORFile(m, 1, "scen1.kmf");
  return nullptr;
}

// The file a writer left, as a model in the program's environment.
KXmodel read_back(KXmodel m, const char *file) {
  KXenv env = nullptr;
  int rc = KXgetModelEnv(m, &env);
  KXmodel back = rc ? nullptr : KXcreateModel(env, &rc);
  if (!back) return nullptr;
  const std::string name(file);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".kmf") == 0) rc = KXreadKAVORFile(back, file);
  else rc = KXreadMPSFile(back, file, 0);
  if (rc) KXdeleteModel(&back);
  return back;
}

// 0, or a text saying how the model differs from the clean result.
std::string check_model(KXmodel m, double optimum) {
  if (!m) return "no model";
  int status = -1;
  double obj = NAN;
  int rc = KXoptimize(m, KX_METHOD_AUTO, &status);
  if (!rc) rc = KXgetInfo(m, KX_DINFO_POBJ, &obj);
  if (rc) return "solve rc " + std::to_string(rc);
  return std::fabs(obj - optimum) <= 1e-7 ? "" : "objective " + std::to_string(obj);
}

// The clean result of a model the call gave, or of the file it wrote.
std::string check_result(KXmodel program, KXmodel out, const Case &c) {
  if (!c.file) return check_model(out, c.optimum);
  KXmodel back = read_back(program, c.file);
  const std::string bad = back ? check_model(back, c.optimum) : "file not read";
  if (back) KXdeleteModel(&back);
  std::remove(c.file);
  return bad;
}

class StocModelHandoutAllocFailure : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(StocModelHandoutAllocFailure, Gives2001OrTheModelAndLeavesNothing) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  const ScratchFolder folder;
  ASSERT_TRUE(folder.ok());
  const EnvModel env;
  long total = 0, cleanBalance = 0;
  // Twice: what the first call of the process sets up once is not counted.
  for (int run = 0; run < 2; ++run) {
    int err = -1;
    std::string bad;
    {
      kxtest::HeapBalance heap;
      {
        ModelIn em(env.env);
        ASSERT_EQ(load_newsvendor(em.model, c.setup), 0);
        KXmodel out = nullptr;
        {
          kxtest::AllocCount count(true);
          out = c.call(em.model, &err);
          total = kxtest::AllocCount::count();
        }
        if (err == 0) bad = check_result(em.model, out, c);
        if (out && c.hostDeletes) KXdeleteModel(&out);
      }
      cleanBalance = heap.bytes();
    }
    ASSERT_EQ(err, c.cleanRc);
    ASSERT_EQ(bad, "");
  }
  ASSERT_GT(total, 0);
  long failures = 0;
  std::string wrong, left;
  for (long k = 1; k <= total; ++k) {
    int err = -1;
    std::string bad;
    long balance = 0;
    {
      kxtest::HeapBalance heap;
      {
        ModelIn em(env.env);
        ASSERT_EQ(load_newsvendor(em.model, c.setup), 0);
        KXmodel out = nullptr;
        {
          kxtest::AllocFailure fail(k, true);
          out = c.call(em.model, &err);
        }
        if (err == 0 && c.cleanRc == 0) bad = check_result(em.model, out, c);
        if (out && c.hostDeletes) KXdeleteModel(&out);
      }
      balance = heap.bytes();
    }
    const std::string at = " k" + std::to_string(k);
    if (err != c.cleanRc) {
      ++failures;
      const bool creation = c.creationRc != 0 && err == c.creationRc;
      if (err != KXERR_NOT_ENOUGH_MEMORY && !creation) wrong += at + ": rc " + std::to_string(err);
    }
    if (!bad.empty()) wrong += at + ": " + bad;
    if (balance != cleanBalance) left += at + ": " + std::to_string(balance - cleanBalance);
  }
  EXPECT_EQ(wrong, "") << total << " allocations";
  EXPECT_EQ(left, "") << "bytes left on the heap";
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, StocModelHandoutAllocFailure,
    ::testing::Values(
        Case{"scenario_0", kLoaded, [](KXmodel m, int *e) { return scenario(m, 0, e); }, true, 0, 4.0, nullptr,
             KXERR_INTERNAL_ERROR},
        Case{"scenario_2", kLoaded, [](KXmodel m, int *e) { return scenario(m, 2, e); }, true, 0, 13.0, nullptr,
             KXERR_INTERNAL_ERROR},
        Case{"scenario_core", kLoaded, [](KXmodel m, int *e) { return scenario(m, -1, e); }, true, 0, 0.0, nullptr,
             KXERR_INTERNAL_ERROR},
        Case{"scenario_average", kLoaded, [](KXmodel m, int *e) { return scenario(m, -2, e); }, true, 0, 8.4, nullptr,
             KXERR_INTERNAL_ERROR},
        Case{"scenario_median", kLoaded, [](KXmodel m, int *e) { return scenario(m, -3, e); }, true, 0, 8.0, nullptr,
             KXERR_INTERNAL_ERROR},
        Case{"scenario_past_the_last", kLoaded, [](KXmodel m, int *e) { return scenario(m, 3, e); }, true,
             KXERR_INDEX_OUT_OF_RANGE, 0.0, nullptr, KXERR_INTERNAL_ERROR},
        Case{"deteq_implicit", kLoaded, [](KXmodel m, int *e) { return KXgetDeteqModel(m, 0, e); }, false, 0, 10.4,
             nullptr, 0},
        Case{"deteq_explicit", kLoaded, [](KXmodel m, int *e) { return KXgetDeteqModel(m, 1, e); }, false, 0, 10.4,
             nullptr, 0},
        Case{"sbd", kSbdSolved, [](KXmodel m, int *e) { return KXgetSBDModel(m, e); }, true, 0, 8.0, nullptr, 0},
        Case{"scenario_mps_file", kTreeBuilt, write_mps, false, 0, 8.0, "scen1.mps", KXERR_INTERNAL_ERROR},
        Case{"scenario_kavor_file", kTreeBuilt, write_kavor, false, 0, 8.0, "scen1.kmf", KXERR_INTERNAL_ERROR}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// A scenario model that cannot be created is 2015, as for the scenario writers: the
// heap running out inside the creation is not handed on as the caller's 2001.
TEST(StocScenarioModelCreation, FailedCreationGives2015AndNoModel) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const EnvModel env;
  ModelIn em(env.env);
  ASSERT_EQ(load_newsvendor(em.model, kTreeBuilt), 0);
  long total = 0;
  {
    int err = -1;
    kxtest::AllocCount count(true);
    KXmodel out = KXgetScenarioModel(em.model, 1, &err);
    total = kxtest::AllocCount::count();
    ASSERT_EQ(err, 0);
    ASSERT_EQ(check_model(out, 8.0), "");
    KXdeleteModel(&out);
  }
  long creations = 0;
  std::string wrong;
  for (long k = 1; k <= total; ++k) {
    int err = -1;
    KXmodel out = nullptr;
    {
      kxtest::AllocFailure fail(k, true);
      out = KXgetScenarioModel(em.model, 1, &err);
    }
    if (out) {
      // Created: the load either ran out of memory or went through.
      if (err != 0 && err != KXERR_NOT_ENOUGH_MEMORY)
        wrong += " k" + std::to_string(k) + ": rc " + std::to_string(err);
      KXdeleteModel(&out);
      continue;
    }
    ++creations;
    if (err != KXERR_INTERNAL_ERROR) wrong += " k" + std::to_string(k) + ": no model, rc " + std::to_string(err);
  }
  EXPECT_GT(creations, 0);
  EXPECT_EQ(wrong, "");
}
