// KXdoPivotIn and KXdoPivotOut after a solve, one row or column at a time, on random
// models, against the basis matrices built here from the reported statuses.  Both once
// made exchanges that left a singular matrix (a logical in place of a variable that
// the other basic columns need), returned 0 and reported statuses that were no basis.
// KXdoPivotIn, whose exchange is fixed by the row, now refuses such an exchange (2044)
// and leaves the basis as it was.  KXdoPivotOut takes the logical of the column's
// position, or else the first nonbasic logical, as before when that keeps the matrix
// regular, and otherwise the next nonbasic logical that does; so it always moves the
// column out.  Each accepted exchange is undone by the opposite KXdoPivotij.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "api_basis_ops_support.h"

namespace {

using namespace basis_test;

// The positions of the basic variables (-1 for a nonbasic one), columns then rows.
std::vector<int> positions(const Basis &b) {
  std::vector<int> p;
  for (int v : b.cs) p.push_back(v >= 0 ? v : -1);
  for (int v : b.rs) p.push_back(v >= 0 ? v : -1);
  return p;
}

struct Tally {
  int singular = 0, regular = 0;
};

// One exchange asked through `pivot`: slack of row `row` in, column j out, the slack
// taking position p.  Checks the outcome against the regularity of the new matrix and
// undoes an accepted exchange.
template <class Pivot>
void check_exchange(KXmodel m, const Lp &lp, int j, int row, int p, Pivot pivot, Tally *t) {
  const int n = lp.cols();
  const Basis start = basis_of(m, n, lp.rows());
  Basis want = start;
  want.cs[j] = KX_BASTYPE_ATLO;
  want.rs[row] = p;
  const auto B = basis_matrix(lp, want);
  ASSERT_FALSE(B.empty());
  const double piv = smallest_relative_pivot(B);
  if (piv > 1e-13 && piv < 1e-6) return;  // too close to call
  const int rc = pivot();
  const Basis got = basis_of(m, n, lp.rows());
  if (piv <= 1e-13) {
    ++t->singular;
    EXPECT_EQ(rc, KXERR_INVALID_BASIS) << "column " << j << " row " << row;
    EXPECT_EQ(got.cs, start.cs);
    EXPECT_EQ(got.rs, start.rs);
    return;
  }
  ++t->regular;
  ASSERT_EQ(rc, 0) << "column " << j << " row " << row;
  EXPECT_EQ(positions(got), positions(want)) << "column " << j << " row " << row;
  const int back = lp.l[j] > -kInf ? KX_BASTYPE_ATLO
                                   : (lp.u[j] < kInf ? KX_BASTYPE_ATUP : KX_BASTYPE_FNUL);
  ASSERT_EQ(KXdoPivotij(m, j, n + row, back), 0);
  EXPECT_EQ(positions(basis_of(m, n, lp.rows())), positions(start));
}

class PivotInOut : public ::testing::TestWithParam<RandomLpCase> {};

TEST_P(PivotInOut, AreAcceptedExactlyWhenTheNewBasisIsRegular) {
  const RandomLpCase c = GetParam();
  const Lp lp = random_lp(c.seed, c.types, c.n, c.sense, 0.0, c.kindOffset);
  Session s;
  ASSERT_EQ(load(s.model, lp), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(s.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  const int n = lp.cols(), m = lp.rows();
  Tally in, out;
  // The slack of row r replaces the column at position r.
  for (int r = 0; r < m; ++r) {
    const Basis b = basis_of(s.model, n, m);
    if (b.rs[r] >= 0) continue;
    const auto col = std::find(b.cs.begin(), b.cs.end(), r);
    if (col == b.cs.end()) continue;
    const int j = static_cast<int>(col - b.cs.begin());
    ASSERT_NO_FATAL_FAILURE(check_exchange(
        s.model, lp, j, r, r, [&] { return KXdoPivotIn(s.model, &r, 1); }, &in));
  }
  // A basic column at position p goes out for the slack of row p when that slack is
  // nonbasic, else for the first nonbasic slack, or, when that exchange leaves a
  // singular matrix, for the next nonbasic slack that keeps it regular.
  for (int j = 0; j < n; ++j) {
    const Basis b = basis_of(s.model, n, m);
    const int p = b.cs[j];
    if (p < 0) continue;
    std::vector<int> order;
    if (p < m && b.rs[p] < 0) order.push_back(p);
    for (int i = 0; i < m; ++i)
      if (b.rs[i] < 0 && i != p) order.push_back(i);
    int row = -1;
    bool unclear = false;
    for (int i : order) {
      Basis want = b;
      want.cs[j] = KX_BASTYPE_ATLO;
      want.rs[i] = p;
      const double piv = smallest_relative_pivot(basis_matrix(lp, want));
      if (piv > 1e-13 && piv < 1e-6) unclear = true;
      if (piv <= 1e-13) {
        ++out.singular;
        continue;
      }
      row = i;
      break;
    }
    if (row < 0 || unclear) continue;
    ASSERT_NO_FATAL_FAILURE(check_exchange(
        s.model, lp, j, row, p, [&] { return KXdoPivotOut(s.model, &j, 1); }, &out));
  }
  EXPECT_GT(in.regular, 0);
  EXPECT_GT(in.singular, 0);
  EXPECT_GT(out.regular, 0);
  EXPECT_GT(out.singular, 0);
  // The basis is the solved one again, and a solve from it ends optimal.
  ASSERT_EQ(KXoptimize(s.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
}

INSTANTIATE_TEST_SUITE_P(Models, PivotInOut,
                         ::testing::Values(RandomLpCase{7, "LGEGLE", 5, KX_MIN, 7},
                                           RandomLpCase{22, "GLGLGLGL", 6, KX_MAX, 0},
                                           RandomLpCase{24, "LLGGE", 8, KX_MAX, 2},
                                           RandomLpCase{37, "LLLGG", 7, KX_MIN, 4},
                                           RandomLpCase{44, "EEL", 7, KX_MAX, 0}),
                         [](const ::testing::TestParamInfo<RandomLpCase> &info) {
                           return "seed" + std::to_string(info.param.seed);
                         });

}  // namespace
