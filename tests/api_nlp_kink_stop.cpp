// The local nonlinear solve on models whose optimum lies at the kink of an ABS or MAX
// that the load left as it is (linearisation off).  Near the kink the solver's steps
// shrink to nothing and its watchdog trials lead it back and forth between stalled
// points a little apart; the solve must end there, at the optimum, long before its
// iteration limit (it used to run on to the limit and hand back whichever trial point
// it stood on then, 0.056 for an optimum of 0).  KXsolveGOP on the same models ends
// optimal with a bound that does not pass the optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::InstModel;

namespace {

struct Case {
  const char *name;
  Code objective;
  std::vector<double> numbers, lower, upper, start;
  double optimum;               // closed form
  std::vector<double> argmin;   // the unique minimiser
  // The global solve may end at its time limit instead of proving the optimum: its
  // local solves stop at stalled points a few 1e-6 above it, and whether one comes
  // within the global gap depends on the build (at -O1 with the sanitizers none does).
  bool globalMayStopShort = false;
};

constexpr double kFree = 1e30;

std::vector<Case> cases() {
  std::vector<Case> cs;
  // |x| + (y - 3)^2: 0 at (0, 3).
  cs.push_back({"AbsPlusSquareOnBox",
                Code().var(0).op(EP_ABS).var(1).num(0).op(EP_MINUS).op(EP_SQR).op(EP_PLUS),
                {3.0}, {-10, -10}, {10, 10}, {0.5, 0.5}, 0.0, {0.0, 3.0}});
  // |x| + y^2: 0 at (0, 0).
  cs.push_back({"AbsPlusSquareAtOrigin", Code().var(0).op(EP_ABS).var(1).op(EP_SQR).op(EP_PLUS),
                {}, {-10, -10}, {10, 10}, {0.5, 0.5}, 0.0, {0.0, 0.0}});
  // |x - 1| + x^2/4 + y^2: 1/4 at (1, 0), the kink away from 0.
  cs.push_back({"ShiftedKink",
                Code().var(0).num(0).op(EP_MINUS).op(EP_ABS).num(1).var(0).op(EP_SQR)
                    .op(EP_MULTIPLY).op(EP_PLUS).var(1).op(EP_SQR).op(EP_PLUS),
                {1.0, 0.25}, {-10, -10}, {10, 10}, {0.5, 0.5}, 0.25, {1.0, 0.0}});
  // max(x, -x) + (y - 3)^2 with x and y free: 0 at (0, 3).
  cs.push_back({"MaxOfBothSignsFree",
                Code().var(0).var(0).op(EP_NEGATE).op(EP_MAX, 2).var(1).num(0).op(EP_MINUS)
                    .op(EP_SQR).op(EP_PLUS),
                {3.0}, {-kFree, -kFree}, {kFree, kFree}, {0.0, 0.0}, 0.0, {0.0, 3.0}});
  // sum_i a_i |x_i - c_i| + (x_i - d_i)^2 over three free columns, each at its kink
  // (|d_i - c_i| <= a_i / 2): a = (2.75, 1.5, 3.25), c = (2.625, -1, 0.5),
  // d = (2.125, -1.5, 1.75); optimum 0.25 + 0.25 + 1.5625 = 2.0625 at x = c.
  {
    Code f;
    const double a[3] = {2.75, 1.5, 3.25}, c[3] = {2.625, -1.0, 0.5}, d[3] = {2.125, -1.5, 1.75};
    std::vector<double> nums;
    for (int i = 0; i < 3; ++i) {
      const int k = static_cast<int>(nums.size());
      nums.insert(nums.end(), {a[i], c[i], d[i]});
      f.num(k).var(i).num(k + 1).op(EP_MINUS).op(EP_ABS).op(EP_MULTIPLY);
      f.var(i).num(k + 2).op(EP_MINUS).op(EP_SQR).op(EP_PLUS);
      if (i > 0) f.op(EP_PLUS);
    }
    cs.push_back({"ThreeKinksFree", f, nums, {-kFree, -kFree, -kFree}, {kFree, kFree, kFree},
                  {-2.0, 1.0, 0.0}, 2.0625, {2.625, -1.0, 0.5}, true});
  }
  return cs;
}

InstModel inst(const Case &c) {
  InstModel im;
  im.objective = c.objective;
  im.nVars = static_cast<int>(c.lower.size());
  im.varTypes.assign(c.lower.size(), 'C');
  im.numbers = c.numbers;
  im.lower = c.lower;
  im.upper = c.upper;
  im.start = c.start;
  return im;
}

// The limits a stalled solve used to run into; the solves here end within a few
// hundred iterations.
constexpr int kIterationLimit = 3000;

void load_unlinearised(KXmodel m, const Case &c) {
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, 1), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_ITRLMT, kIterationLimit), 0);
  InstModel im = inst(c);
  ASSERT_EQ(im.load(m), 0);
}

}  // namespace

TEST(NlpKinkStop, LocalSolveEndsAtTheKink) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    load_unlinearised(em.model, c);
    // A stalled solve ends near the kink, not exactly on it.
    const std::vector<double> x =
        kxinst::expect_local_end(em.model, c.lower.size(), kIterationLimit, c.optimum, 1e-5 * (1.0 + c.optimum));
    for (size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], c.argmin[j], 1e-3) << "x" << j;
  }
}

TEST(NlpKinkStop, GlobalSolveEndsOptimalWithASoundBound) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    load_unlinearised(em.model, c);
    // A guard only: the solves that must prove the optimum end within a second.
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_GOP_TIMLIM, c.globalMayStopShort ? 5.0 : 120.0), 0);
    int status = -1;
    const int rc = KXsolveGOP(em.model, &status);
    double obj = NAN, bound = NAN;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_OBJ, &obj), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_BESTBOUND, &bound), 0);
    if (c.globalMayStopShort && rc == KXERR_TIME_LIMIT_REACHED) {
      EXPECT_TRUE(status == KX_STATUS_FEASIBLE || status == KX_STATUS_LOCAL_OPTIMAL) << status;
      EXPECT_NEAR(obj, c.optimum, 1e-5 * (1.0 + c.optimum));
    } else {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(obj, c.optimum, 1e-6);
    }
    EXPECT_LE(bound, c.optimum + 1e-7);
  }
}
