// The source text the event adders append to addstoc.c under debug bit 4, when the
// file takes no text: an adder whose text is lost stops with 2002 and stores nothing
// (a full device took the text into the stream's buffer and the loss went unseen), and
// a stream that cannot be made for want of memory gives 2001 (it gave 2002, as if the
// file could not be opened).  Either way the event is not stored: adding it again with
// the debug level cleared gives the program its known optimum.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "api_alloc_failure.h"
#include "api_support.h"
#include "kavor.h"
#include "stoc_bug_support.h"

namespace {

// A scratch directory made the working directory for the object's life.
struct InScratchDir {
  std::string dir, old;
  InScratchDir() {
    char tmpl[] = "/tmp/kavor_srctext_XXXXXX";
    dir = mkdtemp(tmpl);
    char buf[4096];
    old = getcwd(buf, sizeof buf);
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~InScratchDir() {
    EXPECT_EQ(chdir(old.c_str()), 0);
    (void)std::system(("rm -rf '" + dir + "'").c_str());
  }
};

std::string read_text(const char *path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

double evobj(KXmodel m) {
  int status = -1;
  double z = 0.0;
  if (KXsolveSP(m, &status) != 0 || KXgetStocInfo(m, KX_DINFO_STOC_EVOBJ, -1, &z) != 0) return -1e30;
  return z;
}

// Newsvendor: order x <= 5 at 2, buy y at 3 with x + y >= d, d = 2.5, 4, 6 with
// probabilities 0.3, 0.3, 0.4 given as one block of stage 1.  Optimum x = 4: 10.4.
int load_newsvendor(KXmodel m) {
  const double c[2] = {2, 3}, b[2] = {5, 0}, l[2] = {0, 0}, u[2] = {1e30, 1e30};
  const int beg[3] = {0, 2, 3}, idx[3] = {0, 1, 1};
  const double val[3] = {1, 1, 1};
  int rc = KXloadLPData(m, 2, 2, KX_MIN, 0, c, b, "LG", 3, beg, nullptr, val, idx, l, u);
  const int rowStages[2] = {0, 1}, colStages[2] = {0, 1};
  if (!rc) rc = KXloadStageData(m, 2, rowStages, colStages);
  if (!rc) rc = KXloadStocParData(m, nullptr, nullptr);
  return rc;
}
int add_demand_block(KXmodel m) {
  const double probs[3] = {0.3, 0.3, 0.4}, vals[3] = {2.5, 4, 6};
  const int starts[4] = {0, 1, 2, 3}, rows[3] = {1, 1, 1}, cols[3] = {KX_COL_RHS, KX_COL_RHS, KX_COL_RHS};
  return KXaddDiscreteBlocks(m, 1, 3, probs, starts, rows, cols, nullptr, vals, KX_REPLACE);
}

// The bug program's core and stages; its two scenarios give 0.5.
int load_bug(KXmodel m) {
  int rc = stocbug::load_core(m);
  if (!rc) rc = stocbug::load_stages(m);
  return rc ? rc : KXloadStocParData(m, nullptr, nullptr);
}
const int kBugRows[3] = {1, 2, 3};
int add_first_scenario(KXmodel m) {
  const double s0[3] = {1, 1, 0};
  return stocbug::add_scenario(m, 0, kBugRows, s0);
}
// The events after the first (none for the newsvendor).
int add_no_more(KXmodel) { return 0; }
int add_second_scenario(KXmodel m) {
  const double s1[3] = {0, 1, 0};
  return stocbug::add_scenario(m, 1, kBugRows, s1);
}

struct Case {
  const char *name;
  int (*load)(KXmodel);
  int (*add)(KXmodel);   // the event whose text is written
  int (*rest)(KXmodel);  // the program's other events
  const char *call;      // what the text holds
  double optimum;
};
const Case kCases[] = {
    {"blocks", load_newsvendor, add_demand_block, add_no_more, "KXaddDiscreteBlocks(pModel", 10.4},
    // (The scenario of a linear core is written as a comment that says so.)
    {"scenario", load_bug, add_first_scenario, add_second_scenario, "// Turn on DEBUG_SAVE_ROWCOL.", 0.5},
};

// Adds the refused event again with the text switched off: the program must then be
// whole, which it is not when the refused call stored its event (a second block of the
// same stage or a scenario out of sequence).
void expect_not_stored(KXmodel m, const Case &c, const std::string &at) {
  ASSERT_EQ(KXsetModelStocIntParameter(m, KX_IPARAM_STOC_DEBUG_LEVEL, 0), 0);
  ASSERT_EQ(c.add(m), 0) << c.name << at;
  ASSERT_EQ(c.rest(m), 0) << c.name << at;
  EXPECT_NEAR(evobj(m), c.optimum, 1e-7) << c.name << at;
}

// addstoc.c on a full device, or a directory of that name: the adder gives 2002.
TEST(StocSourceText, AnAdderWhoseTextIsLostStopsWith2002) {
  struct Target {
    const char *what;
    bool device;  // a link to /dev/full; else a directory
  };
  const Target targets[] = {{"full device", true}, {"directory", false}};
  for (const Case &c : kCases)
    for (const Target &t : targets) {
      if (t.device && access("/dev/full", W_OK) != 0) continue;
      InScratchDir scratch;
      ASSERT_EQ(t.device ? symlink("/dev/full", "addstoc.c") : mkdir("addstoc.c", 0700), 0);
      EnvModel em;
      ASSERT_EQ(c.load(em.model), 0) << c.name;
      ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_DEBUG_LEVEL, 4), 0);
      EXPECT_EQ(c.add(em.model), KXERR_COULD_NOT_OPEN_FILE) << c.name << " " << t.what;
      expect_not_stored(em.model, c, std::string(" ") + t.what);
    }
}

// Each allocation of the adder failed in turn (the stream's own included): 2001 with
// nothing stored and nothing left on the heap, or the whole text and the event.
TEST(StocSourceText, AFailedAllocationGives2001AndStoresNothing) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  InScratchDir scratch;
  for (const Case &c : kCases) {
    // rc of the add, whether its text reached the file, what the heap kept.
    auto run = [&](long k, long *total, int *rc, bool *text, long *left) {
      std::remove("addstoc.c");
      {
        kxtest::HeapBalance heap;
        {
          EnvModel em;
          ASSERT_EQ(c.load(em.model), 0) << c.name;
          ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_DEBUG_LEVEL, 4), 0);
          if (k > 0) {
            kxtest::AllocFailure fail(k, true);
            *rc = c.add(em.model);
          } else {
            kxtest::AllocCount count(true);
            *rc = c.add(em.model);
            *total = kxtest::AllocCount::count();
          }
          *text = read_text("addstoc.c").find(c.call) != std::string::npos;
          const std::string at = " k" + std::to_string(k);
          if (*rc == KXERR_NOT_ENOUGH_MEMORY) {
            expect_not_stored(em.model, c, at);
          } else if (*rc == 0) {
            ASSERT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_DEBUG_LEVEL, 0), 0);
            ASSERT_EQ(c.rest(em.model), 0) << c.name << at;
            EXPECT_NEAR(evobj(em.model), c.optimum, 1e-7) << c.name << at;
          }
        }
        *left = heap.bytes();
      }
    };
    long total = 0, left = 0;
    int rc = -1;
    bool text = false;
    run(0, &total, &rc, &text, &left);  // what the first call of the process sets up once
    run(0, &total, &rc, &text, &left);
    ASSERT_EQ(rc, 0) << c.name;
    ASSERT_TRUE(text) << c.name;
    ASSERT_EQ(left, 0) << c.name;
    ASSERT_GT(total, 0) << c.name;
    std::string wrong, leaks;
    long failures = 0;
    for (long k = 1; k <= total; ++k) {
      run(k, &total, &rc, &text, &left);
      const std::string at = " k" + std::to_string(k);
      if (rc != 0) {
        ++failures;
        if (rc != KXERR_NOT_ENOUGH_MEMORY) wrong += at + ": rc " + std::to_string(rc);
      } else if (!text) {
        wrong += at + ": no text";
      }
      if (left != 0) leaks += at + ": " + std::to_string(left);
    }
    EXPECT_EQ(wrong, "") << c.name << ", " << total << " allocations";
    EXPECT_EQ(leaks, "") << c.name << ": bytes left on the heap";
    EXPECT_GT(failures, 0) << c.name;
  }
}

}  // namespace
