// KXreadMPIFile when memory runs out: every failing allocation of the read gives 2001
// with the model still empty (the same read then loads it) or the model as a clean read
// loads it.  A failure in the steps after the load (the functions' properties, the
// names) used to give 2001 with the model loaded, so that the read could not be
// repeated (model already loaded); failures in the linearisation's expansion and in the
// nonlinear pattern's load left blocks on the heap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// Sizes, column types and the linear data of the model: what a read gives it.
std::vector<double> loaded_form(KXmodel m) {
  int n = -1, r = -1, nz = -1;
  if (KXgetDimensions(m, &n, &r, nullptr, &nz, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr) != 0)
    return {-1};
  std::vector<double> sig = {static_cast<double>(n), static_cast<double>(r), static_cast<double>(nz)};
  if (n <= 0) return sig;
  const size_t N = static_cast<size_t>(n), R = static_cast<size_t>(r), NZ = static_cast<size_t>(nz);
  std::string types(N + 1, '\0'), rowTypes(R + 1, '\0');
  if (KXgetVarType(m, &types[0]) != 0) return {-2};
  for (size_t j = 0; j < N; ++j) sig.push_back(types[j]);
  std::vector<double> c(N + 1), b(R + 1), val(NZ + 1), lo(N + 1), up(N + 1);
  std::vector<int> beg(N + 1), len(N + 1), idx(NZ + 1);
  int sense = 0;
  double constant = 0;
  if (KXgetLPData(m, &sense, &constant, c.data(), b.data(), &rowTypes[0], beg.data(), len.data(),
                  val.data(), idx.data(), lo.data(), up.data()) != 0)
    return {-3};
  sig.push_back(sense);
  for (size_t j = 0; j < N; ++j) sig.insert(sig.end(), {c[j], lo[j], up[j], static_cast<double>(len[j])});
  for (size_t i = 0; i < R; ++i) sig.insert(sig.end(), {b[i], static_cast<double>(rowTypes[i])});
  for (size_t k = 0; k < NZ; ++k) sig.insert(sig.end(), {val[k], static_cast<double>(idx[k])});
  return sig;
}

class MpiReadAllocFailure : public ::testing::TestWithParam<const char *> {};

}  // namespace

TEST_P(MpiReadAllocFailure, Gives2001WithTheModelEmptyOrTheModel) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const std::string path = std::string(KAVOR_TEST_DATA) + "/mpi/" + GetParam();
  std::vector<double> clean;
  long total = 0, cleanBalance = 0;
  // One environment for all runs: a model the call made and left behind in its list
  // shows as heap that the model's deletion did not give back.
  const EnvModel env;
  // Twice: what the first read of the process sets up once is not counted.
  for (int run = 0; run < 2; ++run) {
    kxtest::HeapBalance heap;
    {
      ModelIn em(env.env);
      kxtest::AllocCount count(true);
      ASSERT_EQ(KXreadMPIFile(em.model, path.c_str()), 0);
      total = kxtest::AllocCount::count();
      clean = loaded_form(em.model);
    }
    cleanBalance = heap.bytes();
  }
  ASSERT_GT(clean.size(), 3u);
  ASSERT_GT(clean[0], 0);
  long failures = 0;
  std::string wrong, left;
  for (long k = 1; k <= total; ++k) {
    // The findings of this k: kept in plain values while the heap is watched.
    int rc = 0, again = 0;
    bool sameAsClean = false, emptyOn2001 = false, sameAgain = false;
    long balance = 0;
    {
      kxtest::HeapBalance heap;
      {
        ModelIn em(env.env);
        const std::vector<double> before = loaded_form(em.model);
        {
          kxtest::AllocFailure fail(k, true);
          rc = KXreadMPIFile(em.model, path.c_str());
        }
        if (rc == 0) sameAsClean = loaded_form(em.model) == clean;
        if (rc == KXERR_NOT_ENOUGH_MEMORY) {
          emptyOn2001 = loaded_form(em.model) == before;
          again = KXreadMPIFile(em.model, path.c_str());
          sameAgain = again == 0 && loaded_form(em.model) == clean;
        }
      }
      balance = heap.bytes();
    }
    const std::string at = " k" + std::to_string(k);
    if (rc == 0) {
      if (!sameAsClean) wrong += at + ": another model";
    } else if (rc != KXERR_NOT_ENOUGH_MEMORY) {
      wrong += at + ": rc " + std::to_string(rc);
    } else {
      ++failures;
      if (!emptyOn2001) wrong += at + ": 2001 with data";
      if (!sameAgain) wrong += at + ": read again rc " + std::to_string(again);
    }
    // What the failed read made went with the model.
    if (balance != cleanBalance) left += at + ": " + std::to_string(balance - cleanBalance);
  }
  EXPECT_EQ(wrong, "") << total << " allocations";
  EXPECT_EQ(left, "") << "bytes left on the heap";
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, MpiReadAllocFailure, ::testing::Values("demo.mpi", "operands.mpi"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                           std::string s = i.param;
                           return s.substr(0, s.find('.'));
                         });
