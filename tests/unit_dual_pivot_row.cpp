// The dual's pivot row against its definition: after a solve, for every basis
// position r the row alpha_j = rho^T a_j (rho = e_r^T B^-1, entries of rho at or
// below the coefficient zero tolerance left out) over the columns that may enter,
// with 1 at the leaving column.  Sparse and dense models reach the sparse form
// and the dense form of the row-wise product; every row is then computed once
// more from the same rho held dense, which the product by columns serves, and in
// mode 3, which keeps only the entries above the tolerance.
#include <algorithm>
#include <cmath>
#include <vector>

#include "simplex/dual_internal.h"
#include "unit_dual_support.h"

namespace {

struct PivotRowCase {
  unsigned seed;
  int m, n;
  double density;
  int needs;  // the form some row must take: 0 sparse, 1 dense
};

class DualPivotRow : public dualtest::DualFixture,
                     public ::testing::WithParamInterface<PivotRowCase> {};

bool may_enter(int s) { return s == SPX_ATLO || s == SPX_ATUP || s == SPX_FREE; }

TEST_P(DualPivotRow, EveryRowMatchesItsDefinition) {
  const PivotRowCase c = GetParam();
  const dualtest::Result r = solve(dualtest::random_lp(c.seed, c.m, c.n, c.density));
  ASSERT_EQ(r.rc, 0);
  SimplexWork *w = model->pSimplexWork;
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(spx_build_row_copy(w), 0);
  spx_partition_rows(w);
  w->nDphase = 2;
  w->nLeaveDir = 0;
  const int n = w->n, m = w->m, nm = n + m;
  const double tol = w->dAijZeroTol;
  int reached[2] = {0, 0};
  // Checks the pivot row of position pos against rho as vecBinvi holds it.
  auto check = [&](int pos, int nfl, bool denseForm) {
    const int leave = w->paiHead[pos];
    const bool fixedLeave = leave < n && w->padLower[leave] == w->padUpper[leave];
    // A dense rho takes part only with its entries above the tolerance, a
    // packed one with all it lists.
    std::vector<double> rho(static_cast<size_t>(m), 0.0);
    std::vector<char> used(static_cast<size_t>(m), 0);
    const SpxVector &b = w->vecBinvi;
    if (b.count < 0) {
      for (int i = 0; i < m; ++i)
        if (std::fabs(b.values[i]) > tol) {
          rho[i] = b.values[i];
          used[i] = 1;
        }
    } else {
      for (int k = 0; k < b.count; ++k) {
        rho[b.indices[k]] = b.values[k];
        used[b.indices[k]] = 1;
      }
    }
    double norm = 0.0;
    int fixedLogicals = 0;
    for (int i = 0; i < m; ++i) {
      norm += rho[i] * rho[i];
      if (used[i] && fixedLeave && w->panStatus[n + i] == SPX_FIXED) ++fixedLogicals;
    }
    EXPECT_NEAR(w->dBetaR, norm, 1e-12 * (1.0 + norm)) << "position " << pos;
    EXPECT_EQ(nfl, fixedLogicals) << "position " << pos;
    std::vector<double> want(static_cast<size_t>(nm), 0.0), scale(static_cast<size_t>(nm), 0.0);
    for (int j = 0; j < nm; ++j) {
      if (may_enter(w->panStatus[j])) {
        for (int p = w->paiColStart[j]; p < w->paiColStart[j] + w->panColCount[j]; ++p) {
          want[j] += w->padColValue[p] * rho[w->paiColIndex[p]];
          scale[j] += std::fabs(w->padColValue[p] * rho[w->paiColIndex[p]]);
        }
      } else if (fixedLeave && j >= n && w->panStatus[j] == SPX_FIXED) {
        want[j] = rho[j - n];
      }
    }
    want[leave] = 1.0;
    std::vector<int> seen(static_cast<size_t>(nm), 0);
    const SpxVector &row = w->vecPivRow;
    for (int k = 0; k < row.count; ++k) {
      const int j = row.indices[k];
      ASSERT_TRUE(j >= 0 && j < nm);
      EXPECT_EQ(seen[j]++, 0) << "column " << j << " listed twice";
      EXPECT_NEAR(row.values[k], want[j], 1e-12 * (1.0 + scale[j]))
          << "position " << pos << ", column " << j;
      if (denseForm && k > 0) {
        EXPECT_LT(row.indices[k - 1], j) << "dense form out of column order";
      }
    }
    for (int j = 0; j < nm; ++j) {
      if (std::fabs(want[j]) > 10.0 * tol + 1e-12 * scale[j]) {
        EXPECT_EQ(seen[j], 1) << "position " << pos << ", column " << j << " missing";
      }
    }
  };
  // The mode 3 row against the mode 2 row just computed from the same packed rho:
  // the same magnitudes, and an entry listed exactly when its magnitude is above
  // the tolerance of the call.
  constexpr double kMode3Tol = 0.05;
  int droppedMode3 = 0;
  std::vector<double> mode2(static_cast<size_t>(nm), 0.0);
  std::vector<char> listed2(static_cast<size_t>(nm), 0);
  auto keepMode2 = [&]() {
    std::fill(mode2.begin(), mode2.end(), 0.0);
    std::fill(listed2.begin(), listed2.end(), 0);
    const SpxVector &row = w->vecPivRow;
    for (int k = 0; k < row.count; ++k) {
      mode2[row.indices[k]] = row.values[k];
      listed2[row.indices[k]] = 1;
    }
  };
  auto checkMode3 = [&](int pos) {
    const SpxVector &row = w->vecPivRow;
    std::vector<char> listed3(static_cast<size_t>(nm), 0);
    for (int k = 0; k < row.count; ++k) {
      const int j = row.indices[k];
      listed3[j] = 1;
      EXPECT_TRUE(listed2[j]) << "position " << pos << ", column " << j;
      EXPECT_EQ(std::fabs(row.values[k]), std::fabs(mode2[j])) << "position " << pos;
    }
    for (int j = 0; j < nm; ++j)
      if (listed2[j]) {
        droppedMode3 += !listed3[j];
        EXPECT_EQ(listed3[j] != 0, std::fabs(mode2[j]) > kMode3Tol)
            << "position " << pos << ", column " << j << " value " << mode2[j];
      }
  };
  for (int pos = 0; pos < m; ++pos) {
    w->pivi = pos;
    int nfl = -1;
    int dense0 = w->vecPivRow.nDenseSolves;
    ASSERT_EQ(spx_dual_pivot_row(w, &nfl), 0);
    bool denseForm = w->vecPivRow.nDenseSolves > dense0;
    ++reached[denseForm ? 1 : 0];
    check(pos, nfl, denseForm);
    keepMode2();
    // Mode 3 keeps the same entries up to sign, only those above the tolerance;
    // a tolerance raised for the call leaves many of them at or below it.
    w->nDphase = 3;
    w->dAijZeroTol = kMode3Tol;
    spx_dual_row_product(w, &nfl);
    w->dAijZeroTol = tol;
    w->nDphase = 2;
    checkMode3(pos);
    // The same row of the inverse held dense, as a dense solve leaves it.
    SpxVector &b = w->vecBinvi;
    if (b.count >= 0) {
      std::vector<double> dense(static_cast<size_t>(m), 0.0);
      for (int k = 0; k < b.count; ++k) dense[b.indices[k]] = b.values[k];
      for (int i = 0; i < m; ++i) b.values[i] = dense[i];
      b.count = -1;
    }
    dense0 = w->vecPivRow.nDenseSolves;
    spx_dual_row_product(w, &nfl);
    denseForm = w->vecPivRow.nDenseSolves > dense0;
    EXPECT_TRUE(denseForm);
    check(pos, nfl, denseForm);
  }
  EXPECT_GT(droppedMode3, 0);
  EXPECT_GT(reached[c.needs], 0) << "sparse, dense: " << reached[0] << " " << reached[1];
}

INSTANTIATE_TEST_SUITE_P(Models, DualPivotRow,
                         ::testing::Values(PivotRowCase{11, 80, 160, 0.03, 0},
                                           PivotRowCase{12, 60, 90, 0.12, 1},
                                           PivotRowCase{13, 40, 70, 1.0, 1},
                                           PivotRowCase{14, 30, 25, 0.7, 1}));

}  // namespace
