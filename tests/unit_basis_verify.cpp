// Internal checks of the basis operations and the developer diagnostics: a pivot
// failure inside KXdoPivotOut is the call's result even when later columns pivot
// well; the dense scaled solves leave the caller's input as given; the verification
// of an LP solution is silent on a correct solution and reports a tampered one; the
// model comparison prints the first difference.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_basis_ops_support.h"
#include "driver/analysis/basis_ops.h"
#include "driver/analysis/verify_solution.h"
#include "model/model.h"
#include "model/solution.h"
#include "simplex/simplex_work.h"

namespace {

using namespace basis_test;

class Solved : public ::testing::Test {
 protected:
  Session s;
  Lp lp;
  void SetUp() override {
    lp = random_lp(77, "LGLGL", 9, KX_MIN, 2.0);
    ASSERT_EQ(load(s.model, lp), 0);
    int status = 0;
    ASSERT_EQ(KXoptimize(s.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  }
};

TEST_F(Solved, PivotOutReturnsTheFirstErrorAndHandlesTheOtherColumns) {
  KXmodel m = s.model;
  const int n = m->nVars;
  std::vector<int> basic;
  for (int j = 0; j < n; ++j)
    if (m->pSolution->panCstatus[j] >= 0) basic.push_back(j);
  ASSERT_GE(basic.size(), 2u);
  SimplexWork *w = m->pSimplexWork;
  ASSERT_NE(w, nullptr);
  // The basis list no longer confirms the first column's position.
  const int p = w->panStatus[basic[0]];
  const int keep = w->paiHead[p];
  w->paiHead[p] = -1;
  const int list[2] = {basic[0], basic[1]};
  EXPECT_EQ(KXdoPivotOut(m, list, 2), KXERR_INVALID_BASIS);
  EXPECT_GE(m->pSolution->panCstatus[basic[0]], 0);  // left as it was
  EXPECT_LT(m->pSolution->panCstatus[basic[1]], 0);  // pivoted out
  w->paiHead[p] = keep;
}

TEST_F(Solved, DenseScaledSolvesLeaveTheInputAsGiven) {
  KXmodel m = s.model;
  const int rows = m->nCons;
  std::vector<double> in(rows), keep, out(rows, 0.0), back(rows, 0.0);
  for (int i = 0; i < rows; ++i) in[i] = 1.0 + i;
  keep = in;
  ASSERT_EQ(opt_ftran_dense_scaled(m, in.data(), out.data()), 0);
  EXPECT_EQ(in, keep);
  // FTRAN and BTRAN agree with the sparse forms.
  std::vector<int> idx(rows), oi(rows);
  std::vector<double> ov(rows);
  for (int i = 0; i < rows; ++i) idx[i] = i;
  int oc = 0;
  ASSERT_EQ(opt_ftran_sparse(m, rows, idx.data(), in.data(), &oc, oi.data(), ov.data()), 0);
  std::vector<double> sparse(rows, 0.0);
  for (int k = 0; k < oc; ++k) sparse[oi[k]] = ov[k];
  for (int i = 0; i < rows; ++i) EXPECT_NEAR(sparse[i], out[i], 1e-12 * (1 + std::fabs(out[i])));
  ASSERT_EQ(opt_btran_dense_scaled(m, in.data(), back.data()), 0);
  EXPECT_EQ(in, keep);
  // Without a kept work the input stays too.
  KXfreeSolverMemory(m);
  EXPECT_EQ(opt_btran_dense_scaled(m, in.data(), back.data()), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(in, keep);
}

TEST_F(Solved, VerificationIsSilentOnTheSolutionAndReportsATamperedOne) {
  KXmodel m = s.model;
  testing::internal::CaptureStdout();
  EXPECT_EQ(opt_verify_lp_solution(m, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  const int n = m->nVars, rows = m->nCons;
  std::vector<double> x(n), y(rows);
  ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  ASSERT_EQ(KXgetDualSolution(m, y.data()), 0);
  x[0] += 0.5;  // moves the point off the rows and changes the objective
  testing::internal::CaptureStdout();
  EXPECT_EQ(opt_verify_lp_solution(m, x.data(), nullptr, nullptr, nullptr), 0);
  const std::string text = testing::internal::GetCapturedStdout();
  EXPECT_NE(text.find("Perror="), std::string::npos) << text;
  EXPECT_NE(text.find("WARNING: Dobj="), std::string::npos) << text;

  // Duals of the wrong sign are a dual error.
  for (double &v : y) v = -v - 1.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(opt_verify_lp_solution(m, nullptr, y.data(), nullptr, nullptr), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Derror="), std::string::npos);

  // A solution that is not basic optimal is not verified.
  m->pSolution->nPrimalStatus = KX_STATUS_OPTIMAL;
  testing::internal::CaptureStdout();
  EXPECT_EQ(opt_verify_lp_solution(m, nullptr, nullptr, nullptr, nullptr),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "solution status=1\n");
  EXPECT_EQ(opt_verify_lp_solution(nullptr, nullptr, nullptr, nullptr, nullptr),
            KXERR_ILLEGAL_NULL_POINTER);
}

TEST_F(Solved, VerificationOfAMaximisationModel) {
  Session t;
  const Lp q = random_lp(78, "GLEGL", 8, KX_MAX, 1.0);
  ASSERT_EQ(load(t.model, q), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(t.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  testing::internal::CaptureStdout();
  EXPECT_EQ(opt_verify_lp_solution(t.model, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(Solved, ComparisonPrintsTheFirstDifference) {
  KXmodel a = s.fresh(), b = s.fresh();
  ASSERT_EQ(load(a, lp), 0);
  ASSERT_EQ(load(b, lp), 0);
  testing::internal::CaptureStdout();
  opt_compare_models(a, b);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  b->padU[5] += 1.0;
  testing::internal::CaptureStdout();
  opt_compare_models(a, b);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Upper bounds differ for column 5\n");
  b->padU[5] = a->padU[5];
  b->padB[1] += 1.0;
  testing::internal::CaptureStdout();
  opt_compare_models(a, b);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: RHS coefficients do not match for constraint 1\n");
  KXdeleteModel(&a);
  KXdeleteModel(&b);
}

}  // namespace
