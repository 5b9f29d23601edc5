// Basis operations after a simplex solve: FTRAN and BTRAN with the kept basis solve
// B x = a and y'B = c for the basis matrix built here from the basis statuses and
// the model's matrix (scaled and unscaled work, flipped columns, 'G' rows, both
// methods); inputs outside the dimensions are refused; pivots change the basis as
// documented and a following solve reaches the same optimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "api_basis_ops_support.h"

namespace {

using namespace basis_test;

struct Case {
  unsigned seed;
  const char *types;
  int n;
  int sense;
  double spread;
  int scale;
  int method;
};

class BasisSolves : public ::testing::TestWithParam<Case> {};

TEST_P(BasisSolves, FtranAndBtranSolveWithTheKeptBasis) {
  const Case cs = GetParam();
  const Lp lp = random_lp(cs.seed, cs.types, cs.n, cs.sense, cs.spread);
  Session s;
  ASSERT_EQ(KXsetModelIntParameter(s.model, KX_IPARAM_LP_SCALE, cs.scale), 0);
  ASSERT_EQ(load(s.model, lp), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(s.model, cs.method, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  const int m = lp.rows(), n = lp.cols();
  const Basis b = basis_of(s.model, n, m);
  ASSERT_EQ(b.basic, m);
  const auto B = basis_matrix(lp, b);
  ASSERT_FALSE(B.empty()) << "the reported statuses are not a basis";

  std::mt19937 gen(cs.seed * 7 + 1);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<int> outIdx(m);
  std::vector<double> outVal(m);
  for (int trial = 0; trial < 6; ++trial) {
    // A sparse right-hand side, from one entry up to all m.
    std::vector<int> idx;
    std::vector<double> val;
    const int k = trial == 0 ? 1 : trial == 5 ? m : 1 + static_cast<int>(gen() % m);
    std::vector<int> order(m);
    for (int i = 0; i < m; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), gen);
    for (int q = 0; q < k; ++q) {
      idx.push_back(order[q]);
      val.push_back(unit(gen) * 10.0);
    }
    std::vector<double> dense(m, 0.0);
    for (int q = 0; q < k; ++q) dense[idx[q]] = val[q];

    int inCount = k, outCount = -7;
    ASSERT_EQ(KXdoFTRAN(s.model, &inCount, idx.data(), val.data(), &outCount, outIdx.data(),
                        outVal.data()),
              0);
    ASSERT_GE(outCount, 0);
    ASSERT_LE(outCount, m);
    std::vector<double> x(m, 0.0);
    for (int q = 0; q < outCount; ++q) {
      ASSERT_GE(outIdx[q], 0);
      ASSERT_LT(outIdx[q], m);
      x[outIdx[q]] += outVal[q];
    }
    for (int i = 0; i < m; ++i) {
      double r = -dense[i], size = std::fabs(dense[i]);
      for (int p = 0; p < m; ++p) {
        r += B[i][p] * x[p];
        size = std::max(size, std::fabs(B[i][p] * x[p]));
      }
      EXPECT_LE(std::fabs(r), 1e-10 * std::max(1.0, size)) << "FTRAN row " << i;
    }

    inCount = k;
    outCount = -7;
    ASSERT_EQ(KXdoBTRAN(s.model, &inCount, idx.data(), val.data(), &outCount, outIdx.data(),
                        outVal.data()),
              0);
    ASSERT_GE(outCount, 0);
    std::vector<double> y(m, 0.0);
    for (int q = 0; q < outCount; ++q) y[outIdx[q]] += outVal[q];
    for (int p = 0; p < m; ++p) {
      double r = -dense[p], size = std::fabs(dense[p]);
      for (int i = 0; i < m; ++i) {
        r += y[i] * B[i][p];
        size = std::max(size, std::fabs(y[i] * B[i][p]));
      }
      EXPECT_LE(std::fabs(r), 1e-10 * std::max(1.0, size)) << "BTRAN position " << p;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, BasisSolves,
    ::testing::Values(Case{1, "LLGGE", 8, KX_MIN, 0.0, 0, KX_METHOD_DUAL_SIMPLEX},
                      Case{2, "LGLGEGL", 10, KX_MIN, 3.0, 1, KX_METHOD_DUAL_SIMPLEX},
                      Case{3, "GGGLLE", 9, KX_MAX, 2.0, 1, KX_METHOD_PRIMAL_SIMPLEX},
                      Case{4, "LGEGLGEL", 12, KX_MAX, 3.0, 2, KX_METHOD_DUAL_SIMPLEX},
                      Case{5, "GLGLGLGLGL", 14, KX_MIN, 1.0, 3, KX_METHOD_PRIMAL_SIMPLEX}),
    [](const ::testing::TestParamInfo<Case> &info) {
      return "seed" + std::to_string(info.param.seed);
    });

class BasisOps : public ::testing::Test {
 protected:
  Session s;
  Lp lp;
  int m = 0, n = 0;
  void solve(unsigned seed, const char *types, int cols) {
    lp = random_lp(seed, types, cols, KX_MIN, 0.0);
    m = lp.rows();
    n = lp.cols();
    ASSERT_EQ(load(s.model, lp), 0);
    int status = 0;
    ASSERT_EQ(KXoptimize(s.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  }
};

TEST_F(BasisOps, SolveInputsOutsideTheDimensionsAreRefused) {
  ASSERT_NO_FATAL_FAILURE(solve(11, "LGLE", 6));
  std::vector<int> idx(m + 2, 0), outIdx(m + 2);
  std::vector<double> val(m + 2, 1.0), outVal(m + 2);
  for (int i = 0; i < m + 2; ++i) idx[i] = i % m;
  auto both = [&](int count, int bad) {
    std::vector<int> in = idx;
    if (bad != 0) in[0] = bad;
    int c = count, oc = 0;
    const int f = KXdoFTRAN(s.model, &c, in.data(), val.data(), &oc, outIdx.data(), outVal.data());
    c = count;
    const int b = KXdoBTRAN(s.model, &c, in.data(), val.data(), &oc, outIdx.data(), outVal.data());
    return std::make_pair(f, b);
  };
  EXPECT_EQ(both(m + 1, 0), std::make_pair(KXERR_INDEX_OUT_OF_RANGE, KXERR_INDEX_OUT_OF_RANGE));
  EXPECT_EQ(both(-1, 0), std::make_pair(KXERR_INDEX_OUT_OF_RANGE, KXERR_INDEX_OUT_OF_RANGE));
  EXPECT_EQ(both(1, m), std::make_pair(KXERR_INDEX_OUT_OF_RANGE, KXERR_INDEX_OUT_OF_RANGE));
  EXPECT_EQ(both(1, -1), std::make_pair(KXERR_INDEX_OUT_OF_RANGE, KXERR_INDEX_OUT_OF_RANGE));
  EXPECT_EQ(both(2, 1 << 30), std::make_pair(KXERR_INDEX_OUT_OF_RANGE, KXERR_INDEX_OUT_OF_RANGE));
  // A count of m, and an empty right-hand side, are fine.
  EXPECT_EQ(both(m, 0), std::make_pair(0, 0));
  EXPECT_EQ(both(0, 0), std::make_pair(0, 0));
  int c = 1, oc = 0;
  EXPECT_EQ(KXdoFTRAN(nullptr, &c, idx.data(), val.data(), &oc, outIdx.data(), outVal.data()),
            KXERR_ILLEGAL_NULL_POINTER);
  // Without a kept basis there is nothing to solve with.
  KXmodel other = s.fresh();
  ASSERT_EQ(load(other, lp), 0);
  EXPECT_EQ(KXdoFTRAN(other, &c, idx.data(), val.data(), &oc, outIdx.data(), outVal.data()),
            KXERR_INFORMATION_NOT_AVAILABLE);
  KXdeleteModel(&other);
}

TEST_F(BasisOps, PivotijExchangesOneBasicForOneNonbasic) {
  ASSERT_NO_FATAL_FAILURE(solve(21, "LLGLG", 7));
  double obj0 = 0.0;
  ASSERT_EQ(KXgetObjective(s.model, &obj0), 0);
  Basis b = basis_of(s.model, n, m);
  // Prefer a leaving column with a finite lower and an infinite upper bound.
  int l = -1, e = -1;
  for (int j = 0; j < n; ++j)
    if (b.cs[j] >= 0 && (l < 0 || (lp.l[j] > -kInf && lp.u[j] >= kInf))) l = j;
  ASSERT_GE(l, 0);
  const int p = b.cs[l];
  // The entering logical of row i keeps the basis regular when B^-1 e_i is nonzero at p.
  std::vector<int> oi(m);
  std::vector<double> ov(m);
  for (int i = 0; i < m && e < 0; ++i) {
    if (b.rs[i] >= 0) continue;
    int count = 1, index = i, outCount = 0;
    double one = 1.0;
    ASSERT_EQ(KXdoFTRAN(s.model, &count, &index, &one, &outCount, oi.data(), ov.data()), 0);
    for (int q = 0; q < outCount; ++q)
      if (oi[q] == p && std::fabs(ov[q]) > 1e-9) e = n + i;
  }
  ASSERT_GE(e, 0);

  // Refusals leave the basis as it was.
  EXPECT_EQ(KXdoPivotij(s.model, e, l, -5), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(KXdoPivotij(s.model, e, l, 0), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(KXdoPivotij(s.model, n + m, l, -1), KXERR_COLUMN_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXdoPivotij(s.model, e, -1, -1), KXERR_COLUMN_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(KXdoPivotij(s.model, l, l, -1), KXERR_INVALID_COLUMN_BASIS_STATUS);
  EXPECT_EQ(KXdoPivotij(s.model, e, e, -1), KXERR_INVALID_COLUMN_BASIS_STATUS);
  Basis same = basis_of(s.model, n, m);
  EXPECT_EQ(same.cs, b.cs);
  EXPECT_EQ(same.rs, b.rs);

  // Asked to go to an infinite upper bound, the column is recorded at its finite
  // lower bound (free at zero when both are infinite).
  const bool lf = lp.l[l] > -kInf, uf = lp.u[l] < kInf;
  const int expected = uf ? KX_BASTYPE_ATUP : lf ? KX_BASTYPE_ATLO : KX_BASTYPE_FNUL;
  ASSERT_EQ(KXdoPivotij(s.model, e, l, KX_BASTYPE_ATUP), 0);
  Basis after = basis_of(s.model, n, m);
  EXPECT_EQ(after.basic, m);
  EXPECT_EQ(after.rs[e - n], p);
  EXPECT_EQ(after.cs[l], expected);
  for (int j = 0; j < n; ++j) {
    if (j != l) {
      EXPECT_EQ(after.cs[j], b.cs[j]);
    }
  }

  // The pivoted basis is no longer known to be optimal: no ranges from it.
  std::vector<double> dec(m), inc(m);
  EXPECT_EQ(KXgetConstraintRanges(s.model, dec.data(), inc.data()), KXERR_INFORMATION_NOT_AVAILABLE);

  // A solve from the pivoted basis reaches the same optimum.
  ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(s.model, KX_METHOD_PRIMAL_SIMPLEX, obj0, 1e-8));
}

TEST_F(BasisOps, FlippedColumnLeavesAtItsFiniteBound) {
  // Columns of kind [-inf, 0] and [-inf, 4] (held negated by the simplex); look for
  // one that is basic.
  for (unsigned seed = 31; seed < 60; ++seed) {
    Session t;
    const Lp q = random_lp(seed, "LGLGL", 8, KX_MIN, 0.0, 0);
    ASSERT_EQ(load(t.model, q), 0);
    int status = 0;
    ASSERT_EQ(KXoptimize(t.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    Basis b = basis_of(t.model, q.cols(), q.rows());
    int l = -1, e = -1;
    for (int j = 0; j < q.cols(); ++j)
      if (b.cs[j] >= 0 && q.l[j] <= -kInf && q.u[j] < kInf) l = j;
    for (int i = 0; i < q.rows(); ++i)
      if (b.rs[i] < 0) e = q.cols() + i;
    if (l < 0 || e < 0) continue;
    ASSERT_EQ(KXdoPivotij(t.model, e, l, KX_BASTYPE_ATLO), 0);
    Basis after = basis_of(t.model, q.cols(), q.rows());
    EXPECT_EQ(after.cs[l], KX_BASTYPE_ATUP);  // its lower bound is -inf
    return;
  }
  GTEST_SKIP() << "no model with a basic flipped column";
}

TEST_F(BasisOps, PivotInAndOut) {
  ASSERT_NO_FATAL_FAILURE(solve(41, "LLLGG", 8));
  double obj0 = 0.0;
  ASSERT_EQ(KXgetObjective(s.model, &obj0), 0);
  Basis b = basis_of(s.model, n, m);
  std::vector<int> rows(m);
  EXPECT_EQ(KXdoPivotIn(s.model, rows.data(), m), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(KXdoPivotIn(s.model, rows.data(), -1), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(KXdoPivotIn(s.model, nullptr, 1), KXERR_ILLEGAL_NULL_POINTER);
  int bad = m;
  EXPECT_EQ(KXdoPivotIn(s.model, &bad, 1), KXERR_ROW_INDEX_OUT_OF_RANGE);
  bad = n;
  EXPECT_EQ(KXdoPivotOut(s.model, &bad, 1), KXERR_COLUMN_INDEX_OUT_OF_RANGE);
  std::vector<int> cols(n);
  EXPECT_EQ(KXdoPivotOut(s.model, cols.data(), n), KXERR_ERROR_IN_INPUT);

  // A row whose logical is basic is skipped.
  int basicRow = -1;
  for (int i = 0; i < m; ++i)
    if (b.rs[i] >= 0) basicRow = i;
  if (basicRow >= 0) {
    EXPECT_EQ(KXdoPivotIn(s.model, &basicRow, 1), 0);
    Basis same = basis_of(s.model, n, m);
    EXPECT_EQ(same.cs, b.cs);
    EXPECT_EQ(same.rs, b.rs);
  }
  // A row whose logical is nonbasic while a column holds the position of its number.
  int r = -1, j = -1;
  for (int i = 0; i < m && r < 0; ++i)
    if (b.rs[i] < 0)
      for (int k = 0; k < n; ++k)
        if (b.cs[k] == i) {
          r = i;
          j = k;
        }
  ASSERT_GE(r, 0) << "the model has no column at a nonbasic row's position";
  ASSERT_EQ(KXdoPivotIn(s.model, &r, 1), 0);
  Basis in = basis_of(s.model, n, m);
  EXPECT_EQ(in.basic, m);
  EXPECT_EQ(in.rs[r], r);
  EXPECT_LT(in.cs[j], 0);

  // Columns out: a nonbasic one is skipped, every basic one leaves for a logical.
  std::vector<int> out;
  for (int k = 0; k < n; ++k) out.push_back(k);
  out.pop_back();  // fewer than nVars
  ASSERT_EQ(KXdoPivotOut(s.model, out.data(), static_cast<int>(out.size())), 0);
  Basis gone = basis_of(s.model, n, m);
  EXPECT_EQ(gone.basic, m);
  int basicCols = 0;
  for (int k = 0; k < n; ++k) basicCols += gone.cs[k] >= 0;
  for (int k : out) EXPECT_LT(gone.cs[k], 0) << "column " << k;
  EXPECT_LE(basicCols, 1);

  // The pivoted basis is a start like any other.
  ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(s.model, KX_METHOD_DUAL_SIMPLEX, obj0, 1e-8));
}

}  // namespace
