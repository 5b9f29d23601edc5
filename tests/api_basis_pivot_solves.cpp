// Pivots on the kept basis and the basis solves around them.  A pivot changes the basis
// that KXgetBasis reports but leaves the factor of the old one; FTRAN and BTRAN once
// went on solving with that factor, so that B x = e_i missed the reported basis by
// about 1.  They are refused (2009) until the next solve factors the new basis, or
// until the pivot is undone, which gives the factor back its basis.  An exchange that
// would make the basis matrix singular is refused (2044) and leaves the basis as it was.
// After a basis load, whose positions the host numbers, the entering variable takes the
// number of the one it replaces (it once took the work's own position, which another
// variable held in the host's numbering, and KXgetBasis reported no basis).
//
// The model:  min -2 x0 - x1  s.t.  x0 + x1 + 2 x2 <= 4,  x0 - x1 + 2 x2 <= 2,
// x0 + 2 x2 >= -10,  x0 in [0, 5], x1 in [0, 3], x2 in [0, 1].  Its optimum is -7 at
// (3, 1, 0) with x0, x1 and the logical of the third row basic; x2 is twice x0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "api_basis_ops_support.h"

namespace {

using namespace basis_test;

Lp parallel_column_model() {
  Lp lp;
  lp.sense = KX_MIN;
  lp.c = {-2.0, -1.0, 0.0};
  lp.l = {0.0, 0.0, 0.0};
  lp.u = {5.0, 3.0, 1.0};
  lp.types = "LLG";
  lp.b = {4.0, 2.0, -10.0};
  lp.a = {{1.0, 1.0, 2.0}, {1.0, -1.0, 2.0}, {1.0, 0.0, 2.0}};
  return lp;
}

Basis basis_of(KXmodel m, const Lp &lp) { return basis_test::basis_of(m, lp.cols(), lp.rows()); }

// Largest residual of B x = e_k and y'B = e_k' over all k with B from the reported
// basis; -1 when a solve is refused or the reported basis is none.
double worst_residual(KXmodel m, const Lp &lp) {
  const int rows = lp.rows();
  const auto B = basis_matrix(lp, basis_of(m, lp));
  if (B.empty()) return -1.0;
  double worst = 0.0;
  std::vector<int> oi(rows);
  std::vector<double> ov(rows);
  for (int k = 0; k < rows; ++k) {
    int count = 1, index = k, outCount = 0;
    double one = 1.0;
    if (KXdoFTRAN(m, &count, &index, &one, &outCount, oi.data(), ov.data()) != 0) return -1.0;
    std::vector<double> x(rows, 0.0);
    for (int q = 0; q < outCount; ++q) x[oi[q]] += ov[q];
    for (int i = 0; i < rows; ++i) {
      double s = i == k ? -1.0 : 0.0;
      for (int p = 0; p < rows; ++p) s += B[i][p] * x[p];
      worst = std::max(worst, std::fabs(s));
    }
    count = 1;
    if (KXdoBTRAN(m, &count, &index, &one, &outCount, oi.data(), ov.data()) != 0) return -1.0;
    std::vector<double> y(rows, 0.0);
    for (int q = 0; q < outCount; ++q) y[oi[q]] += ov[q];
    for (int p = 0; p < rows; ++p) {
      double s = p == k ? -1.0 : 0.0;
      for (int i = 0; i < rows; ++i) s += y[i] * B[i][p];
      worst = std::max(worst, std::fabs(s));
    }
  }
  return worst;
}

// Status a pivot asks for the leaving variable l, at a bound it has.
int leaving_status(const Lp &lp, int l) {
  if (l >= lp.cols()) return KX_BASTYPE_ATLO;
  if (lp.l[l] > -kInf) return KX_BASTYPE_ATLO;
  return lp.u[l] < kInf ? KX_BASTYPE_ATUP : KX_BASTYPE_FNUL;
}

class PivotSolves : public ::testing::Test {
 protected:
  Session s;
  Lp lp = parallel_column_model();
  void SetUp() override {
    ASSERT_EQ(load(s.model, lp), 0);
    ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(s.model, KX_METHOD_DUAL_SIMPLEX, -7.0, 1e-9));
    const Basis b = basis_of(s.model, lp);
    ASSERT_GE(b.cs[0], 0);
    ASSERT_GE(b.cs[1], 0);
    ASSERT_GE(b.rs[2], 0);
    ASSERT_LE(worst_residual(s.model, lp), 1e-12);
  }
};

TEST_F(PivotSolves, AreRefusedAfterAPivotUntilItIsUndoneOrTheModelIsSolved) {
  // The logical of row 0 for x1: the basis x0, logical 0, logical 2 is regular.
  const int e = lp.cols() + 0, l = 1;
  const Basis before = basis_of(s.model, lp);
  ASSERT_EQ(KXdoPivotij(s.model, e, l, KX_BASTYPE_ATLO), 0);
  const Basis after = basis_of(s.model, lp);
  EXPECT_EQ(after.rs[0], before.cs[1]);
  EXPECT_LT(after.cs[1], 0);
  EXPECT_EQ(worst_residual(s.model, lp), -1.0);

  // Pivoted back, the basis is the factored one again.
  ASSERT_EQ(KXdoPivotij(s.model, l, e, KX_BASTYPE_ATLO), 0);
  const Basis back = basis_of(s.model, lp);
  EXPECT_EQ(back.cs, before.cs);
  EXPECT_EQ(back.rs, before.rs);
  const double r = worst_residual(s.model, lp);
  EXPECT_GE(r, 0.0);
  EXPECT_LE(r, 1e-12);

  // Pivoted again and solved from there: the solves fit the basis of that solve.
  ASSERT_EQ(KXdoPivotij(s.model, e, l, KX_BASTYPE_ATLO), 0);
  ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(s.model, KX_METHOD_PRIMAL_SIMPLEX, -7.0, 1e-9));
  const double solved = worst_residual(s.model, lp);
  EXPECT_GE(solved, 0.0);
  EXPECT_LE(solved, 1e-12);
}

TEST_F(PivotSolves, AreRefusedAfterAColumnIsPivotedOut) {
  const Basis before = basis_of(s.model, lp);
  const int col = 0;
  ASSERT_EQ(KXdoPivotOut(s.model, &col, 1), 0);
  const Basis after = basis_of(s.model, lp);
  EXPECT_LT(after.cs[0], 0);
  EXPECT_NE(after.rs, before.rs);
  EXPECT_EQ(worst_residual(s.model, lp), -1.0);
  ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(s.model, KX_METHOD_DUAL_SIMPLEX, -7.0, 1e-9));
  const double solved = worst_residual(s.model, lp);
  EXPECT_GE(solved, 0.0);
  EXPECT_LE(solved, 1e-12);
}

TEST_F(PivotSolves, ASingularExchangeIsRefusedAndKeepsTheBasis) {
  // x2 for x1 makes x0 and x2 basic together: parallel columns.
  const Basis before = basis_of(s.model, lp);
  EXPECT_EQ(KXdoPivotij(s.model, 2, 1, KX_BASTYPE_ATLO), KXERR_INVALID_BASIS);
  const Basis after = basis_of(s.model, lp);
  EXPECT_EQ(after.cs, before.cs);
  EXPECT_EQ(after.rs, before.rs);
  const double r = worst_residual(s.model, lp);
  EXPECT_GE(r, 0.0);
  EXPECT_LE(r, 1e-12);
  ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(s.model, KX_METHOD_PRIMAL_SIMPLEX, -7.0, 1e-9));
}

// The optimal basis loaded with the host's numbering of the positions, not the load
// order (x0, x1, logical 2 at 2, 0, 1); then pivots.
TEST_F(PivotSolves, KeepTheHostsNumberingOfALoadedBasis) {
  const int n = lp.cols();
  const int cs[] = {2, 0, KX_BASTYPE_ATLO};
  const int rs[] = {KX_BASTYPE_ATLO, KX_BASTYPE_ATLO, 1};
  ASSERT_EQ(KXloadBasis(s.model, cs, rs), 0);
  ASSERT_EQ(KXdoPivotij(s.model, n + 0, 1, KX_BASTYPE_ATLO), 0);
  Basis b = basis_of(s.model, lp);
  EXPECT_EQ(b.cs, (std::vector<int>{2, KX_BASTYPE_ATLO, KX_BASTYPE_ATLO}));
  EXPECT_EQ(b.rs, (std::vector<int>{0, KX_BASTYPE_ATLO, 1}));
  // Column 0 out for the logical of a row: the reported list stays a basis.
  const int col = 0;
  ASSERT_EQ(KXdoPivotOut(s.model, &col, 1), 0);
  b = basis_of(s.model, lp);
  EXPECT_LT(b.cs[0], 0);
  EXPECT_FALSE(basis_matrix(lp, b).empty());
  ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(s.model, KX_METHOD_DUAL_SIMPLEX, -7.0, 1e-9));
}

// Every exchange of a basic and a nonbasic variable on random models after a solve:
// KXdoPivotij accepts it exactly when the new basis matrix, built here, is regular;
// an accepted one reports the asked basis and is undone by the opposite exchange.
class PivotExchanges : public ::testing::TestWithParam<RandomLpCase> {};

TEST_P(PivotExchanges, AreAcceptedExactlyWhenTheNewBasisIsRegular) {
  const RandomLpCase c = GetParam();
  const Lp q = random_lp(c.seed, c.types, c.n, c.sense, 0.0, c.kindOffset);
  Session t;
  ASSERT_EQ(load(t.model, q), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(t.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  const int n = q.cols(), m = q.rows();
  const Basis start = basis_of(t.model, q);
  int singular = 0, regular = 0;
  for (int l = 0; l < n + m; ++l) {
    const int pl = l < n ? start.cs[l] : start.rs[l - n];
    if (pl < 0) continue;
    for (int e = 0; e < n + m; ++e) {
      if ((e < n ? start.cs[e] : start.rs[e - n]) >= 0) continue;
      Basis want = start;
      (l < n ? want.cs[l] : want.rs[l - n]) = -1;
      (e < n ? want.cs[e] : want.rs[e - n]) = pl;
      const double piv = smallest_relative_pivot(basis_matrix(q, want));
      if (piv > 1e-13 && piv < 1e-6) continue;  // too close to call
      const Basis current = basis_of(t.model, q);
      const int rc = KXdoPivotij(t.model, e, l, leaving_status(q, l));
      const Basis got = basis_of(t.model, q);
      if (piv <= 1e-13) {
        ++singular;
        EXPECT_EQ(rc, KXERR_INVALID_BASIS) << "enter " << e << " leave " << l;
        EXPECT_EQ(got.cs, current.cs);
        EXPECT_EQ(got.rs, current.rs);
        continue;
      }
      ++regular;
      ASSERT_EQ(rc, 0) << "enter " << e << " leave " << l;
      for (int j = 0; j < n + m; ++j) {
        const int w = j < n ? want.cs[j] : want.rs[j - n];
        const int g = j < n ? got.cs[j] : got.rs[j - n];
        if (w >= 0) EXPECT_EQ(g, w) << "variable " << j;
        else EXPECT_LT(g, 0) << "variable " << j;
      }
      EXPECT_EQ(worst_residual(t.model, q), -1.0);
      ASSERT_EQ(KXdoPivotij(t.model, l, e, leaving_status(q, e)), 0);
      const double r = worst_residual(t.model, q);
      EXPECT_GE(r, 0.0);
      EXPECT_LE(r, 1e-9);
    }
  }
  EXPECT_GT(regular, 0);
  EXPECT_GT(singular, 0);
}

INSTANTIATE_TEST_SUITE_P(Models, PivotExchanges,
                         ::testing::Values(RandomLpCase{3, "LLGGE", 8, KX_MIN, 3},
                                           RandomLpCase{6, "GGGG", 7, KX_MAX, 6},
                                           RandomLpCase{15, "LEGELEG", 10, KX_MIN, 4},
                                           RandomLpCase{4, "LGLGEGL", 10, KX_MAX, 4},
                                           RandomLpCase{11, "EEL", 6, KX_MIN, 0}),
                         [](const ::testing::TestParamInfo<RandomLpCase> &info) {
                           return "seed" + std::to_string(info.param.seed);
                         });

}  // namespace
