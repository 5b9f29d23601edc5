// The file writers and the LP reader when memory runs out: whichever allocation of the
// call fails (the stream the C library opens included), the call gives 2001 or does
// its whole work, and once the environment is deleted nothing it took stays on the
// heap.  A stream that could not be opened for want of memory was reported as a file
// that cannot be opened (2002), and the stochastic writer left its stream open when
// memory ran out part-way through the stoch file.
#include <gtest/gtest.h>

#include <string>

#include "api_alloc_failure.h"
#include "api_instruct_support.h"
#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using mpstest::TempFile;

// Newsvendor with an integer order: order x (cost 2, x <= 5), buy y (cost 3) with
// x + y >= d, d = 2.5, 4, 6 with probabilities 0.3, 0.3, 0.4.
int load_newsvendor(KXmodel m) {
  const double c[2] = {2, 3}, b[2] = {5, 0}, l[2] = {0, 0}, u[2] = {1e30, 1e30};
  const int beg[3] = {0, 2, 3}, idx[3] = {0, 1, 1};
  const double val[3] = {1, 1, 1};
  int rc = KXloadLPData(m, 2, 2, KX_MIN, 0, c, b, "LG", 3, beg, nullptr, val, idx, l, u);
  if (!rc) rc = KXloadVarType(m, "IC");
  const int rowStages[2] = {0, 1}, colStages[2] = {0, 1};
  if (!rc) rc = KXloadStageData(m, 2, rowStages, colStages);
  if (!rc) rc = KXloadStocParData(m, nullptr, nullptr);
  const double probs[] = {0.3, 0.3, 0.4}, vals[] = {2.5, 4, 6};
  if (!rc) rc = KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 3, probs, vals, KX_REPLACE);
  return rc;
}


int load_p0033(KXmodel m) { return KXreadMPSFile(m, mpstest::data_path("p0033.mps").c_str(), 1); }

// The files of one call, for the comparison with the call that nothing disturbed (the
// first line of an instruction-list file names the file, which differs from run to run).
struct Files {
  TempFile a{"a"}, b{"b"}, c{"c"};
  static std::string body(std::string t) {
    if (t.rfind("BEGINMODEL", 0) == 0) t.erase(0, t.find('\n'));
    return t;
  }
  std::string text() const { return body(a.read()) + "|" + b.read() + "|" + c.read(); }
};

struct Case {
  const char *name;
  int (*load)(KXmodel);               // null: the call starts from an empty model
  int (*call)(KXmodel, const Files &);  // 0 or an error code
};

int write_smps(KXmodel m, const Files &f) { return KXwriteSMPSFile(m, f.a.c_str(), f.b.c_str(), f.c.c_str(), 0); }
int write_mps(KXmodel m, const Files &f) { return KXwriteMPSFile(m, f.a.c_str(), 0); }
int write_mpi(KXmodel m, const Files &f) { return KXwriteMPIFile(m, f.a.c_str()); }
// The reader's model, kept in plain ints while the heap is watched.
int g_read[3];
const std::string kAfiro = mpstest::data_path("lp/afiro.lp");
int read_lp(KXmodel m, const Files &) {
  const int rc = KXreadLPFile(m, kAfiro.c_str());
  if (rc) return rc;
  if (KXgetInfo(m, KX_IINFO_NUM_CONS, &g_read[0]) || KXgetInfo(m, KX_IINFO_NUM_VARS, &g_read[1]) ||
      KXgetInfo(m, KX_IINFO_NUM_NONZ, &g_read[2]))
    return -1;
  return 0;
}

class FileAllocFailure : public ::testing::TestWithParam<Case> {};

TEST_P(FileAllocFailure, AFailedAllocationGives2001AndLeavesNothingOnTheHeap) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  // One run in a fresh environment: its result, the files it wrote and the heap it left.
  auto run = [&](long k, long *total, int *rc, std::string *files, long *left) {
    const Files f;
    g_read[0] = g_read[1] = g_read[2] = -1;
    {
      kxtest::HeapBalance heap;
      {
        int err = 0;
        KXenv env = KXcreateEnv(&err);
        KXmodel m = env ? KXcreateModel(env, &err) : nullptr;
        *rc = m && (!c.load || c.load(m) == 0) ? 0 : -2;
        if (*rc == 0) {
          if (k > 0) {
            kxtest::AllocFailure fail(k, true);
            *rc = c.call(m, f);
          } else {
            kxtest::AllocCount count(true);
            *rc = c.call(m, f);
            *total = kxtest::AllocCount::count();
          }
        }
        if (m) KXdeleteModel(&m);
        if (env) KXdeleteEnv(&env);
      }
      *left = heap.bytes();
    }
    *files = f.text() + std::to_string(g_read[0]) + " " + std::to_string(g_read[1]) + " " +
             std::to_string(g_read[2]);
  };
  long total = 0, left = 0;
  int rc = -1;
  std::string want;
  run(0, &total, &rc, &want, &left);  // what the first call of the process sets up once
  run(0, &total, &rc, &want, &left);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(left, 0);
  ASSERT_GT(total, 0);
  std::string wrong, leaks;
  long failures = 0;
  for (long k = 1; k <= total; ++k) {
    std::string got;
    run(k, &total, &rc, &got, &left);
    const std::string at = " k" + std::to_string(k);
    if (rc != 0) {
      ++failures;
      if (rc != KXERR_NOT_ENOUGH_MEMORY) wrong += at + ": rc " + std::to_string(rc);
    } else if (got != want) {
      wrong += at + ": other files";
    }
    if (left != 0) leaks += at + ": " + std::to_string(left);
  }
  EXPECT_EQ(wrong, "") << total << " allocations";
  EXPECT_EQ(leaks, "") << "bytes left on the heap";
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Calls, FileAllocFailure,
                         ::testing::Values(Case{"write_smps", load_newsvendor, write_smps},
                                           Case{"write_mps", load_p0033, write_mps},
                                           Case{"write_mpi", kxinst::load_log_line, write_mpi},
                                           Case{"read_lp", nullptr, read_lp}),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

}  // namespace
