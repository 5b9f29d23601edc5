// Sensitivity ranges beside rows whose right-hand side lies at the infinity on their
// open side ('L' at 1e30, 'G' at -1e30).  Such rows bound nothing, so they limit no
// range: the ratio tests once took their slacks of about 1e30 for finite distances
// and answered limits such as 3.3e29 where none exists.  The expected ranges are those
// of the same models without these rows (by hand), for every method and with and
// without presolve,
// with the library's simplex engine and with the external one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "test_paths.h"

namespace {

constexpr double kInf = 1e30;

struct Range {
  double dec, inc;
};

struct RangeCase {
  const char *file;
  double infinity;  // KX_DPARAM_LP_INFINITY
  double objective;
  std::vector<Range> rhs, cost, bound;
};

const RangeCase kCases[] = {
    // min -x0 - 2 x1, x0 + x1 <= 4 (CAP), beside UP at 1e30 and DOWN at -1e30;
    // x = (0, 4).  CAP may rise and x0's lower bound fall without limit.
    {"lp_rows_rhs_at_infinity_capped.mps",
     1e30,
     -8.0,
     {{kInf, kInf}, {kInf, kInf}, {4.0, kInf}},
     {{1.0, kInf}, {kInf, 1.0}},
     {{kInf, 4.0}, {kInf, 4.0}}},
    // x = (0.75, 0, 0.25, 0); R0 and R4 bind, FREEL and FREEG bound nothing.
    {"lp_ranges_rows_at_infinity.mps",
     1e30,
     -4.75,
     {{1.0, 3.0}, {3.5, kInf}, {kInf, kInf}, {kInf, kInf}, {0.25, kInf}},
     {{kInf, 1.0}, {8.0, kInf}, {1.0, 2.0}, {2.0, kInf}},
     {{kInf, 0.75}, {7.0 / 6.0, 0.25}, {kInf, 0.25}, {kInf, 0.25}}},
    // The first model with UP at 1e25 and DOWN at -1e25 under the infinity 1e20: the
    // rows bound nothing, yet their own right-hand sides may move 1e25 - 4 and
    // 1e25 - 12 towards their activities 4 and -12 before they bind.
    {"lp_ranges_rows_at_model_infinity.mps",
     1e20,
     -8.0,
     {{1e25 - 4.0, kInf}, {kInf, 1e25 - 12.0}, {4.0, kInf}},
     {{1.0, kInf}, {kInf, 1.0}},
     {{kInf, 4.0}, {kInf, 4.0}}},
};

void expect_ranges(const char *what, const std::vector<Range> &want, const double *dec,
                   const double *inc) {
  for (std::size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE(std::string(what) + " " + std::to_string(k));
    if (want[k].dec >= kInf) EXPECT_GE(dec[k], kInf);
    else EXPECT_NEAR(want[k].dec, dec[k], 1e-7 * std::max(1.0, want[k].dec));
    if (want[k].inc >= kInf) EXPECT_GE(inc[k], kInf);
    else EXPECT_NEAR(want[k].inc, inc[k], 1e-7 * std::max(1.0, want[k].inc));
  }
}

TEST(RangesRowsAtInfinity, RowsAtInfinityLimitNothing) {
  for (const RangeCase &c : kCases) {
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER}) {
      for (int level : {0, 126}) for (int ext : {0, 1}) {
        SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(method) + " presolve " +
                     std::to_string(level) + " external " + std::to_string(ext));
        EnvModel s;
        ASSERT_NE(s.model, nullptr);
        ASSERT_EQ(0, KXreadMPSFile(s.model, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), 0));
        ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, level));
        ASSERT_EQ(0, KXsetModelDouParameter(s.model, KX_DPARAM_LP_INFINITY, c.infinity));
        ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_SPLEX_USE_EXTERNAL, ext));
        int status = -1;
        ASSERT_EQ(0, KXoptimize(s.model, method, &status));
        ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
        double obj = 0.0;
        EXPECT_EQ(0, KXgetObjective(s.model, &obj));
        EXPECT_NEAR(c.objective, obj, 1e-9);
        std::vector<double> dec(8, -1.0), inc(8, -1.0);
        ASSERT_EQ(0, KXgetConstraintRanges(s.model, dec.data(), inc.data()));
        expect_ranges("row", c.rhs, dec.data(), inc.data());
        ASSERT_EQ(0, KXgetObjectiveRanges(s.model, dec.data(), inc.data()));
        expect_ranges("cost", c.cost, dec.data(), inc.data());
        ASSERT_EQ(0, KXgetBoundRanges(s.model, dec.data(), inc.data()));
        expect_ranges("bound", c.bound, dec.data(), inc.data());
      }
    }
  }
}

}  // namespace
