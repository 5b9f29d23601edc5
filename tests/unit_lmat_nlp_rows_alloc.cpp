// The row-wise pattern of a model's nonlinear entries (util_lmat_nlp_rows) with one
// allocation failing: the pattern comes back whole or not at all, and nothing of a
// pattern that could not be made stays on the heap (the matrix was made before its
// fill positions, and a failure there left it behind).
#include <gtest/gtest.h>

#include <string>

#include "api_alloc_failure.h"
#include "api_instruct_support.h"
#include "api_support.h"
#include "runtime/lmatrix.h"
#include "runtime/lmatrix_model.h"

namespace {

using kxinst::Code;

// min x0 + x1 with x0 x1 >= 1 and sin(x1) + x2 <= 0.5: x0, x1 in row 0, x1 in row 1.
int load_rows(KXmodel m) {
  kxinst::InstModel im;
  im.objective = Code().var(0).var(1).op(EP_PLUS);
  im.rows = {Code().var(0).var(1).op(EP_MULTIPLY).num(0).op(EP_MINUS),
             Code().var(1).op(EP_SIN).var(2).op(EP_PLUS).num(1).op(EP_MINUS)};
  im.rowTypes = "GL";
  im.nVars = 3;
  im.numbers = {1.0, 0.5};
  im.lower = {0, 0, -10};
  im.upper = {10, 10, 10};
  im.start = {1, 1, 0};
  return im.load(m);
}

}  // namespace

TEST(LmatNlpRowsAlloc, AFailedAllocationLeavesNothing) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  EnvModel em;
  ASSERT_EQ(load_rows(em.model), 0);
  long total = 0;
  {
    kxtest::AllocCount count(true);
    LMatrix *p = util_lmat_nlp_rows(em.model, 0);
    total = kxtest::AllocCount::count();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->begin[1] - p->begin[0], 2);  // x0, x1
    EXPECT_EQ(p->begin[2] - p->begin[1], 1);  // x1
    util_lmat_free(&p);
  }
  ASSERT_GT(total, 0);
  std::string left;
  long misses = 0;
  for (long k = 1; k <= total; ++k) {
    long balance = 0;
    bool made = false;
    {
      kxtest::HeapBalance heap;
      LMatrix *p = nullptr;
      {
        kxtest::AllocFailure fail(k, true);
        p = util_lmat_nlp_rows(em.model, 0);
      }
      made = p != nullptr;
      if (p) util_lmat_free(&p);
      balance = heap.bytes();
    }
    if (!made) ++misses;
    if (balance != 0) left += " k" + std::to_string(k) + ": " + std::to_string(balance);
  }
  EXPECT_EQ(left, "") << total << " allocations";
  EXPECT_GT(misses, 0);
}
