// A convex MIQP whose node relaxations go to the barrier: an SOS1 set over two general
// integers and two continuous columns (one without an upper bound, so its big-M row
// carries 1e8), a semicontinuous integer and free integers.  At one leaf the barrier
// leaves a reformulation binary fixed at 0 at 1e-9, and the set member without an upper
// bound takes 0.1 through the 1e8 coefficient: that point is no solution, and the leaf
// (whose fixed integers leave no feasible point) has to be answered by a re-solve that
// holds the fixed columns.  A second model of the same shape (random data, free MPS)
// leaks 1e-7 on a fixed binary.  The optima were found by enumerating the integer
// columns and the set member allowed to be nonzero, the one continuous member solved in
// closed form (a convex quadratic of one variable): -508.125 at (1, 3, 10, 0, 0, 0, 0)
// and -690.806817536173 at (5, 12, 0, 7.31407..., 0, 0, 7).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

const int kSetMembers[] = {2, 3, 4, 5};

struct Case {
  const char *file;
  int format;      // KXreadMPSFile's format
  int nodeMethod;  // KX_IPARAM_MIP_REOPT
  double optimum;
};

const Case kCases[] = {{"mip_set_bigm_fixed_leak.mps", 1, 0, -508.125},
                       {"mip_set_bigm_fixed_leak.mps", 1, 3, -508.125},
                       {"mip_set_bigm_fixed_leak_free.mps", 2, 3, -690.806817536173}};

TEST(MipBarrierFixedLeak, LeafWithLeakingFixedBinaryEndsAtTheOptimum) {
  EnvModel em;
  for (const Case &cs : kCases) {
    const std::string file = std::string(KAVOR_TEST_DATA) + "/" + cs.file;
    const double tol = 1e-6 * (1.0 + std::fabs(cs.optimum));
    // Whether the leaf is reached depends on the strong-branching time test; several
    // fresh solves reach it on most machines.
    for (int run = 0; run < 6; ++run) {
      SCOPED_TRACE(std::string(cs.file) + ", node method " + std::to_string(cs.nodeMethod) + ", run " +
                   std::to_string(run));
      int err = 0;
      KXmodel m = KXcreateModel(em.env, &err);
      ASSERT_NE(m, nullptr);
      ASSERT_EQ(KXreadMPSFile(m, file.c_str(), cs.format), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_REOPT, cs.nodeMethod), 0);
      Original orig;
      orig.read(m);
      const Result r = solve(m);
      EXPECT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, cs.optimum, tol);
      ASSERT_EQ(r.x.size(), 7u);
      // Rows, bounds and integrality; at most one set member away from 0; the
      // objective the point gives.
      EXPECT_LT(orig.violation(r.x), 1e-6);
      int nonzero = 0;
      for (int j : kSetMembers) nonzero += std::fabs(r.x[static_cast<size_t>(j)]) > 1e-6;
      EXPECT_LE(nonzero, 1);
      double f = 0.0;
      ASSERT_EQ(KXcalcObjFunc(m, r.x.data(), &f), 0);
      EXPECT_NEAR(f, cs.optimum, tol);
      KXdeleteModel(&m);
    }
  }
}

}  // namespace
