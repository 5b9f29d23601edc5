// FTRAN and BTRAN after a change of the basis matrix that no solve has factored yet:
// a loaded basis, a row whose basic logical changes sign with its type, a basic
// column whose only remaining finite bound is its upper one.  The kept factor then
// belongs to the basis matrix as it was, and its solves once came back as if they
// solved with the basis that KXgetBasis reports (B x = e_0 was missed by 2 after the
// row type change).  They are refused instead; the next solve factors again and the
// solves agree with the reported basis.  A change undone before any solve gives the
// factor back its basis matrix, and the solves go on with it.
//
// The model:  min -2 x0 - x1  s.t.  x0 + x1 <= 4,  x0 - x1 <= 2,  x0 >= -10,
// x0 in [0, 5], x1 in [0, 3].  Its optimum is -7 at (3, 1) with x0, x1 and the
// logical of the third row basic.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "api_basis_ops_support.h"

namespace {

using namespace basis_test;

Lp three_row_model() {
  Lp lp;
  lp.sense = KX_MIN;
  lp.c = {-2.0, -1.0};
  lp.l = {0.0, 0.0};
  lp.u = {5.0, 3.0};
  lp.types = "LLG";
  lp.b = {4.0, 2.0, -10.0};
  lp.a = {{1.0, 1.0}, {1.0, -1.0}, {1.0, 0.0}};
  return lp;
}

// Largest residual of B x = e_i and y'B = e_i' over all i, with B built from the basis
// that KXgetBasis reports and from lp; -1 when a solve is refused or the basis is none.
double worst_residual(KXmodel m, const Lp &lp) {
  const int rows = lp.rows(), cols = lp.cols();
  std::vector<int> cs(cols), rs(rows);
  if (KXgetBasis(m, cs.data(), rs.data()) != 0) return -1.0;
  std::vector<std::vector<double>> B(rows, std::vector<double>(rows, 0.0));
  std::vector<int> seen(rows, 0);
  for (int j = 0; j < cols; ++j)
    if (cs[j] >= 0 && cs[j] < rows) {
      ++seen[cs[j]];
      for (int i = 0; i < rows; ++i) B[i][cs[j]] = lp.a[i][j];
    }
  for (int i = 0; i < rows; ++i)
    if (rs[i] >= 0 && rs[i] < rows) {
      ++seen[rs[i]];
      B[i][rs[i]] = lp.types[i] == 'G' ? -1.0 : 1.0;
    }
  for (int p = 0; p < rows; ++p)
    if (seen[p] != 1) return -1.0;
  double worst = 0.0;
  for (int k = 0; k < rows; ++k) {
    int count = 1, index = k, outCount = 0;
    double one = 1.0;
    std::vector<int> oi(rows);
    std::vector<double> ov(rows);
    if (KXdoFTRAN(m, &count, &index, &one, &outCount, oi.data(), ov.data()) != 0) return -1.0;
    std::vector<double> x(rows, 0.0);
    for (int q = 0; q < outCount; ++q) x[oi[q]] += ov[q];
    for (int i = 0; i < rows; ++i) {
      double s = 0.0;
      for (int p = 0; p < rows; ++p) s += B[i][p] * x[p];
      worst = std::max(worst, std::fabs(s - (i == k ? 1.0 : 0.0)));
    }
    if (KXdoBTRAN(m, &count, &index, &one, &outCount, oi.data(), ov.data()) != 0) return -1.0;
    std::vector<double> y(rows, 0.0);
    for (int q = 0; q < outCount; ++q) y[oi[q]] += ov[q];
    for (int p = 0; p < rows; ++p) {
      double s = 0.0;
      for (int i = 0; i < rows; ++i) s += y[i] * B[i][p];
      worst = std::max(worst, std::fabs(s - (p == k ? 1.0 : 0.0)));
    }
  }
  return worst;
}

struct EditCase {
  const char *name;
  // Changes the solved model m and the test's copy lp alike.
  std::function<void(KXmodel m, Lp *lp)> edit;
  double optimumAfter;
};

void PrintTo(const EditCase &c, std::ostream *os) { *os << c.name; }

const EditCase kCases[] = {
    {"LoadTheSlackBasis",
     [](KXmodel m, Lp *) {
       const int cs[] = {KX_BASTYPE_ATLO, KX_BASTYPE_ATLO};
       const int rs[] = {0, 1, 2};
       ASSERT_EQ(KXloadBasis(m, cs, rs), 0);
     },
     -7.0},
    {"FreeTheRowOfABasicLogical",
     [](KXmodel m, Lp *lp) {
       const int row = 2;
       ASSERT_EQ(KXmodifyConstraintType(m, 1, &row, "N"), 0);
       lp->types[2] = 'N';
     },
     -7.0},
    {"DropTheLowerBoundOfABasicBoxedColumn",
     [](KXmodel m, Lp *lp) {
       const int col = 0;
       const double lo = -kInf;
       ASSERT_EQ(KXmodifyLowerBounds(m, 1, &col, &lo), 0);
       lp->l[0] = -kInf;
     },
     -7.0},
};

class BasisSolvesAfterEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(BasisSolvesAfterEdits, AreRefusedUntilTheNextSolveAndThenFitTheReportedBasis) {
  for (int scale = 0; scale < 2; ++scale) {
    SCOPED_TRACE(scale ? "scaled" : "unscaled");
    Session s;
    Lp lp = three_row_model();
    ASSERT_EQ(KXsetModelIntParameter(s.model, KX_IPARAM_LP_SCALE, scale), 0);
    ASSERT_EQ(load(s.model, lp), 0);
    ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(s.model, KX_METHOD_DUAL_SIMPLEX, -7.0, 1e-9));
    std::vector<int> cs(2), rs(3);
    ASSERT_EQ(KXgetBasis(s.model, cs.data(), rs.data()), 0);
    ASSERT_GE(cs[0], 0);
    ASSERT_GE(cs[1], 0);
    ASSERT_GE(rs[2], 0);
    EXPECT_LT(worst_residual(s.model, lp), 1e-12);

    ASSERT_NO_FATAL_FAILURE(GetParam().edit(s.model, &lp));
    int count = 1, index = 0, outCount = 0;
    double one = 1.0;
    std::vector<int> oi(3);
    std::vector<double> ov(3);
    EXPECT_EQ(KXdoFTRAN(s.model, &count, &index, &one, &outCount, oi.data(), ov.data()),
              KXERR_INFORMATION_NOT_AVAILABLE);
    EXPECT_EQ(KXdoBTRAN(s.model, &count, &index, &one, &outCount, oi.data(), ov.data()),
              KXERR_INFORMATION_NOT_AVAILABLE);

    ASSERT_NO_FATAL_FAILURE(
        expect_basic_optimum(s.model, KX_METHOD_PRIMAL_SIMPLEX, GetParam().optimumAfter, 1e-9));
    const double r = worst_residual(s.model, lp);
    EXPECT_GE(r, 0.0) << "a solve was refused after the new factorisation";
    EXPECT_LT(r, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Edits, BasisSolvesAfterEdits, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditCase> &i) {
                           return std::string(i.param.name);
                         });

// Loading the basis that the solve left, position for position, changes nothing: the
// kept factor still fits it and the solves go on.
TEST(BasisSolvesAfterEdits, TheSameBasisLoadedBackKeepsTheFactor) {
  Session s;
  const Lp lp = three_row_model();
  ASSERT_EQ(load(s.model, lp), 0);
  ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(s.model, KX_METHOD_DUAL_SIMPLEX, -7.0, 1e-9));
  std::vector<int> cs(2), rs(3);
  ASSERT_EQ(KXgetBasis(s.model, cs.data(), rs.data()), 0);
  // The basis in the order a load assigns positions: columns first, then logicals.
  int pos = 0;
  for (int &v : cs)
    if (v >= 0) v = pos++;
  for (int &v : rs)
    if (v >= 0) v = pos++;
  ASSERT_EQ(KXloadBasis(s.model, cs.data(), rs.data()), 0);
  ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(s.model, KX_METHOD_PRIMAL_SIMPLEX, -7.0, 1e-9));
  ASSERT_EQ(KXloadBasis(s.model, cs.data(), rs.data()), 0);
  const double r = worst_residual(s.model, lp);
  EXPECT_GE(r, 0.0);
  EXPECT_LT(r, 1e-12);
}


// Changes of the basis matrix undone before any solve: the kept factor fits the matrix
// again and the solves go on with it (they were refused until the next solve).  A change
// that is only partly undone still leaves the factor behind.
struct UndoCase {
  const char *name;
  std::function<void(KXmodel m, Lp *lp)> edit;
  bool fitsAfter;
};

void PrintTo(const UndoCase &c, std::ostream *os) { *os << c.name; }

void load_slack_basis(KXmodel m) {
  const int cs[] = {KX_BASTYPE_ATLO, KX_BASTYPE_ATLO};
  const int rs[] = {0, 1, 2};
  ASSERT_EQ(KXloadBasis(m, cs, rs), 0);
}

// The optimal basis x0, x1, logical of row 2 in the positions a load gives it.
void load_optimal_basis(KXmodel m) {
  const int cs[] = {0, 1};
  const int rs[] = {KX_BASTYPE_ATLO, KX_BASTYPE_ATLO, 2};
  ASSERT_EQ(KXloadBasis(m, cs, rs), 0);
}

void set_row_type(KXmodel m, Lp *lp, char t) {
  const int row = 2;
  const char types[] = {t, '\0'};
  ASSERT_EQ(KXmodifyConstraintType(m, 1, &row, types), 0);
  lp->types[2] = t;
}

const UndoCase kUndoCases[] = {
    {"SlackBasisThenTheOptimalOneBack",
     [](KXmodel m, Lp *) {
       load_slack_basis(m);
       load_optimal_basis(m);
     },
     true},
    {"RowFreedThenBackToItsType",
     [](KXmodel m, Lp *lp) {
       set_row_type(m, lp, 'N');
       set_row_type(m, lp, 'G');
     },
     true},
    {"RowFreedAndBasisLoadedBack",
     [](KXmodel m, Lp *lp) {
       set_row_type(m, lp, 'N');
       load_slack_basis(m);
       load_optimal_basis(m);
     },
     false},
    {"RowFreedSlackBasisThenBothUndone",
     [](KXmodel m, Lp *lp) {
       set_row_type(m, lp, 'N');
       load_slack_basis(m);
       set_row_type(m, lp, 'G');
       load_optimal_basis(m);
     },
     true},
};

class BasisSolvesAfterUndoneEdits : public ::testing::TestWithParam<UndoCase> {};

TEST_P(BasisSolvesAfterUndoneEdits, UseTheFactorExactlyWhenItFitsAgain) {
  for (int scale = 0; scale < 2; ++scale) {
    SCOPED_TRACE(scale ? "scaled" : "unscaled");
    Session s;
    Lp lp = three_row_model();
    ASSERT_EQ(KXsetModelIntParameter(s.model, KX_IPARAM_LP_SCALE, scale), 0);
    ASSERT_EQ(load(s.model, lp), 0);
    // The factor is made for the optimal basis in load order.
    ASSERT_NO_FATAL_FAILURE(load_optimal_basis(s.model));
    ASSERT_NO_FATAL_FAILURE(expect_basic_optimum(s.model, KX_METHOD_PRIMAL_SIMPLEX, -7.0, 1e-9));
    ASSERT_LT(worst_residual(s.model, lp), 1e-12);

    ASSERT_NO_FATAL_FAILURE(GetParam().edit(s.model, &lp));
    const double r = worst_residual(s.model, lp);
    if (GetParam().fitsAfter) {
      EXPECT_GE(r, 0.0) << "the solves were refused with a factor that fits";
      EXPECT_LT(r, 1e-12);
    } else {
      EXPECT_EQ(r, -1.0) << "the solves used a factor of another basis matrix";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Edits, BasisSolvesAfterUndoneEdits, ::testing::ValuesIn(kUndoCases),
                         [](const ::testing::TestParamInfo<UndoCase> &i) {
                           return std::string(i.param.name);
                         });
}  // namespace
