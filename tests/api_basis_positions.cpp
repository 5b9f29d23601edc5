// The basis that KXgetBasis reports is a basis of the model: m basic statuses, each
// basis position 0 .. m-1 held once, a regular basis matrix, and the point and duals
// it defines are optimal on the model's own data.
// - After a solve with presolve: postsolve made each restored variable basic at
//   position 0 and kept the reduced solve's positions for the others, so two variables
//   shared a position and another was left empty.  The binary basis file carries the
//   positions as they are.  KXgetMIPBasis, which solves the model with the integers
//   fixed at the incumbent through presolve, showed the same.
// - After deleting rows whose slacks are basic: the kept statuses moved to the new row
//   indices with their old positions, leaving holes and positions beyond the rows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_basis_ops_support.h"

namespace {

using basis_test::kInf;
using basis_test::Lp;

// Dense Gaussian elimination with partial pivoting: solves A z = r in place; false
// when a pivot is below 1e-9 of the largest entry of its column.
bool dense_solve(std::vector<std::vector<double>> A, std::vector<double> &r) {
  const int k = static_cast<int>(r.size());
  for (int c = 0; c < k; ++c) {
    int piv = c;
    double colMax = 0.0;
    for (int i = c; i < k; ++i) {
      colMax = std::fmax(colMax, std::fabs(A[i][c]));
      if (std::fabs(A[i][c]) > std::fabs(A[piv][c])) piv = i;
    }
    if (colMax == 0.0 || std::fabs(A[piv][c]) < 1e-9) return false;
    std::swap(A[c], A[piv]);
    std::swap(r[c], r[piv]);
    for (int i = c + 1; i < k; ++i) {
      const double f = A[i][c] / A[c][c];
      for (int q = c; q < k; ++q) A[i][q] -= f * A[c][q];
      r[i] -= f * r[c];
    }
  }
  for (int c = k - 1; c >= 0; --c) {
    for (int q = c + 1; q < k; ++q) r[c] -= A[c][q] * r[q];
    r[c] /= A[c][c];
  }
  return true;
}

// Checks that cs, rs form a basis of lp whose basic solution is optimal there, with
// objective `want`.  The basic columns are fixed by the rows whose logical is
// nonbasic (those rows are tight); the duals by the basic columns, with zero duals on
// the rows whose logical is basic.
void expect_optimal_basis(const Lp &lp, const std::vector<int> &cs, const std::vector<int> &rs,
                          double want) {
  const int n = lp.cols(), m = lp.rows();
  std::vector<int> holders(m, 0), basicCols, tightRows;
  for (int j = 0; j < n; ++j)
    if (cs[j] >= 0) {
      ASSERT_LT(cs[j], m) << "column " << j;
      ++holders[cs[j]];
      basicCols.push_back(j);
    }
  for (int i = 0; i < m; ++i) {
    if (rs[i] >= 0) {
      ASSERT_LT(rs[i], m) << "row " << i;
      ++holders[rs[i]];
    } else {
      tightRows.push_back(i);
    }
  }
  for (int p = 0; p < m; ++p) EXPECT_EQ(holders[p], 1) << "basis position " << p;
  ASSERT_EQ(basicCols.size(), tightRows.size()) << "basic statuses differ from the rows";

  // Primal: nonbasic columns on the bound their status names.
  std::vector<double> x(n, 0.0);
  for (int j = 0; j < n; ++j) {
    if (cs[j] == KX_BASTYPE_ATLO) x[j] = lp.l[j];
    else if (cs[j] == KX_BASTYPE_ATUP) x[j] = lp.u[j];
    else ASSERT_TRUE(cs[j] >= 0 || cs[j] == KX_BASTYPE_FNUL) << "column " << j << " " << cs[j];
  }
  const int k = static_cast<int>(basicCols.size());
  std::vector<std::vector<double>> Bt(k, std::vector<double>(k)), B(k, std::vector<double>(k));
  std::vector<double> rhs(k), cb(k);
  for (int r = 0; r < k; ++r) {
    const int i = tightRows[r];
    rhs[r] = lp.b[i];
    for (int j = 0; j < n; ++j)
      if (cs[j] < 0) rhs[r] -= lp.a[i][j] * x[j];
    for (int q = 0; q < k; ++q) {
      B[r][q] = lp.a[i][basicCols[q]];
      Bt[q][r] = B[r][q];
    }
  }
  for (int q = 0; q < k; ++q) cb[q] = lp.c[basicCols[q]];
  ASSERT_TRUE(dense_solve(B, rhs)) << "the basis matrix is singular";
  for (int q = 0; q < k; ++q) x[basicCols[q]] = rhs[q];
  constexpr double tol = 1e-7;
  for (int j = 0; j < n; ++j) {
    const double scale = 1.0 + std::fabs(x[j]);
    if (lp.l[j] > -kInf) {
      EXPECT_GE(x[j], lp.l[j] - tol * scale) << "column " << j;
    }
    if (lp.u[j] < kInf) {
      EXPECT_LE(x[j], lp.u[j] + tol * scale) << "column " << j;
    }
  }
  double obj = 0.0;
  for (int j = 0; j < n; ++j) obj += lp.c[j] * x[j];
  for (int i = 0; i < m; ++i) {
    double act = 0.0, size = std::fabs(lp.b[i]);
    for (int j = 0; j < n; ++j) {
      act += lp.a[i][j] * x[j];
      size += std::fabs(lp.a[i][j] * x[j]);
    }
    const char t = lp.types[i];
    if (t != 'G') {
      EXPECT_LE(act, lp.b[i] + tol * (1.0 + size)) << "row " << i;
    }
    if (t != 'L') {
      EXPECT_GE(act, lp.b[i] - tol * (1.0 + size)) << "row " << i;
    }
  }
  EXPECT_NEAR(obj, want, 1e-6 * (1.0 + std::fabs(want)));

  // Dual: B'y = c_B on the tight rows, y = 0 elsewhere; signs by the sense.
  ASSERT_TRUE(dense_solve(Bt, cb));
  std::vector<double> y(m, 0.0);
  for (int r = 0; r < k; ++r) y[tightRows[r]] = cb[r];
  const double s = lp.sense == KX_MAX ? -1.0 : 1.0;
  for (int i = 0; i < m; ++i) {
    if (lp.types[i] == 'L') {
      EXPECT_LE(s * y[i], tol * (1.0 + std::fabs(y[i]))) << "row " << i;
    }
    if (lp.types[i] == 'G') {
      EXPECT_GE(s * y[i], -tol * (1.0 + std::fabs(y[i]))) << "row " << i;
    }
  }
  for (int j = 0; j < n; ++j) {
    if (cs[j] >= 0) continue;
    double d = lp.c[j];
    for (int i = 0; i < m; ++i) d -= lp.a[i][j] * y[i];
    const double dt = tol * (1.0 + std::fabs(lp.c[j]));
    if (lp.l[j] == lp.u[j]) continue;  // a fixed column takes either sign
    if (cs[j] == KX_BASTYPE_ATLO) {
      EXPECT_GE(s * d, -dt) << "column " << j;
    }
    if (cs[j] == KX_BASTYPE_ATUP) {
      EXPECT_LE(s * d, dt) << "column " << j;
    }
    if (cs[j] == KX_BASTYPE_FNUL) {
      EXPECT_NEAR(d, 0.0, dt) << "column " << j;
    }
  }
}

struct Solved {
  std::vector<int> cs, rs;
  double obj = 0.0;
};

// A model of s with the default presolve settings.
KXmodel presolving_model(basis_test::Session &s) {
  int rc = 0;
  return KXcreateModel(s.env, &rc);
}

// Solves lp with default presolve and the given method; the basis and objective.
void solve_presolved(basis_test::Session &s, const Lp &lp, int method, Solved *out) {
  KXmodel m = presolving_model(s);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(basis_test::load(m, lp), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(m, method, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  out->cs.assign(lp.cols(), -9);
  out->rs.assign(lp.rows(), -9);
  ASSERT_EQ(KXgetBasis(m, out->cs.data(), out->rs.data()), 0);
  ASSERT_EQ(KXgetObjective(m, &out->obj), 0);
  KXdeleteModel(&m);
}

// Warm start from cs, rs without presolve: the primal simplex starts at the optimum.
void expect_warm_start_at_optimum(basis_test::Session &s, const Lp &lp,
                                  const std::vector<int> &cs, const std::vector<int> &rs,
                                  double want) {
  KXmodel m = s.fresh();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(basis_test::load(m, lp), 0);
  ASSERT_EQ(KXloadBasis(m, cs.data(), rs.data()), 0);
  ASSERT_NO_FATAL_FAILURE(
      basis_test::expect_basic_optimum(m, KX_METHOD_PRIMAL_SIMPLEX, want, 1e-7));
  int iterations = -1;
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_SIM_ITER, &iterations), 0);
  EXPECT_EQ(iterations, 0);
  KXdeleteModel(&m);
}

struct ModelCase {
  unsigned seed;
  const char *types;
  int n, sense;
  double spread;
  int kindOffset;
};

// Random models of several row mixes, with coefficients over 0 to 3 decades, on which
// presolve removes rows and columns and restores some of them as basic.
std::vector<ModelCase> model_cases() {
  const char *mixes[] = {"LLGGE", "LGLGEGL", "GGGLLE", "LGEGLGEL",
                         "GLGLGLGLGL", "EEL", "GGGG", "LEGELEG"};
  std::vector<ModelCase> cases;
  for (unsigned seed = 1; seed <= 3; ++seed)
    for (unsigned t = 0; t < 8; ++t) {
      const int rows = static_cast<int>(std::string(mixes[t]).size());
      cases.push_back({seed * 31 + t, mixes[t], rows + 2 + static_cast<int>(seed % 5),
                       seed % 2 ? KX_MIN : KX_MAX, (seed % 3) * 1.5, static_cast<int>(seed % 11)});
    }
  return cases;
}

Lp make(const ModelCase &c) {
  return basis_test::random_lp(c.seed, c.types, c.n, c.sense, c.spread, c.kindOffset);
}

}  // namespace

TEST(BasisPositions, RestoredBasesAreOptimalBasesOfTheFullModel) {
  basis_test::Session s;
  for (const ModelCase &c : model_cases()) {
    const Lp lp = make(c);
    const double want = basis_test::optimum(s, lp, KX_METHOD_DUAL_SIMPLEX);
    ASSERT_FALSE(std::isnan(want));
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER}) {
      SCOPED_TRACE("seed " + std::to_string(c.seed) + " rows " + c.types + " method " +
                   std::to_string(method));
      Solved got;
      ASSERT_NO_FATAL_FAILURE(solve_presolved(s, lp, method, &got));
      EXPECT_NEAR(got.obj, want, 1e-7 * (1.0 + std::fabs(want)));
      ASSERT_NO_FATAL_FAILURE(expect_optimal_basis(lp, got.cs, got.rs, want));
      ASSERT_NO_FATAL_FAILURE(expect_warm_start_at_optimum(s, lp, got.cs, got.rs, want));
    }
  }
}

// x0 + x1 >= 2, x0 <= 10, x1 + x2 <= 8, x >= 0, min x0 + 2 x1 + x2: presolve removes
// every row and column (optimum 2 at x0 = 2), and postsolve alone builds the basis:
// x0 basic, the slacks of the two other rows basic.
TEST(BasisPositions, ABasisBuiltByPostsolveAloneHoldsEachPositionOnce) {
  Lp lp;
  lp.sense = KX_MIN;
  lp.c = {1, 2, 1};
  lp.l = {0, 0, 0};
  lp.u = {kInf, kInf, kInf};
  lp.types = "GLL";
  lp.b = {2, 10, 8};
  lp.a = {{1, 1, 0}, {1, 0, 0}, {0, 1, 1}};
  basis_test::Session s;
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER}) {
    SCOPED_TRACE("method " + std::to_string(method));
    Solved got;
    ASSERT_NO_FATAL_FAILURE(solve_presolved(s, lp, method, &got));
    EXPECT_NEAR(got.obj, 2.0, 1e-9);
    EXPECT_GE(got.cs[0], 0);
    EXPECT_LT(got.rs[0], 0);
    EXPECT_GE(got.rs[1], 0);
    EXPECT_GE(got.rs[2], 0);
    ASSERT_NO_FATAL_FAILURE(expect_optimal_basis(lp, got.cs, got.rs, 2.0));
  }
}

// The binary basis file written after a presolved solve reads back into a copy
// without presolve as the same lists, and that basis is optimal there.
TEST(BasisPositions, TheBinaryBasisFileOfAPresolvedSolveReadsBackAsABasis) {
  basis_test::Session s;
  for (const ModelCase &c : {model_cases()[2], model_cases()[12]}) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + " rows " + c.types);
    const Lp lp = make(c);
    KXmodel m = presolving_model(s);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(basis_test::load(m, lp), 0);
    int status = 0;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double want = 0.0;
    ASSERT_EQ(KXgetObjective(m, &want), 0);
    char path[] = "/tmp/kavor_presolved_basis_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(KXwriteBasis(m, path, 1), 0);
    KXdeleteModel(&m);

    KXmodel other = s.fresh();
    ASSERT_EQ(basis_test::load(other, lp), 0);
    const int readRc = KXreadBasis(other, path, 1);
    std::remove(path);
    ASSERT_EQ(readRc, 0);
    std::vector<int> cs(lp.cols()), rs(lp.rows());
    ASSERT_EQ(KXgetBasis(other, cs.data(), rs.data()), 0);
    ASSERT_NO_FATAL_FAILURE(expect_optimal_basis(lp, cs, rs, want));
    ASSERT_NO_FATAL_FAILURE(
        basis_test::expect_basic_optimum(other, KX_METHOD_PRIMAL_SIMPLEX, want, 1e-7));
    int iterations = -1;
    ASSERT_EQ(KXgetInfo(other, KX_IINFO_SIM_ITER, &iterations), 0);
    EXPECT_EQ(iterations, 0);
    KXdeleteModel(&other);
  }
}

// Deleting rows whose slacks are basic keeps the optimal basis of the rest: those rows
// do not bind, so the point stays optimal once they are gone.
TEST(BasisPositions, DeletingRowsWithBasicSlacksKeepsABasisOfTheRest) {
  basis_test::Session s;
  int holesLeft = 0;
  for (const ModelCase &c : model_cases()) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + " rows " + c.types);
    const Lp lp = make(c);
    KXmodel m = s.fresh();
    ASSERT_EQ(basis_test::load(m, lp), 0);
    int status = 0;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double want = 0.0;
    ASSERT_EQ(KXgetObjective(m, &want), 0);
    std::vector<int> cs(lp.cols()), rs(lp.rows());
    ASSERT_EQ(KXgetBasis(m, cs.data(), rs.data()), 0);
    // Every other row with a basic slack, from the first one on.
    std::vector<int> rows;
    int basicSlacks = 0;
    for (int i = 0; i < lp.rows(); ++i) {
      if (rs[i] < 0 || basicSlacks++ % 2 != 0) continue;
      rows.push_back(i);
    }
    // A deleted slack at a position below the new row count leaves a hole there.
    for (int i : rows)
      if (rs[i] < lp.rows() - static_cast<int>(rows.size())) ++holesLeft;
    if (rows.empty() || static_cast<int>(rows.size()) == lp.rows()) {
      KXdeleteModel(&m);
      continue;
    }
    ASSERT_EQ(KXdeleteConstraints(m, static_cast<int>(rows.size()), rows.data()), 0);
    Lp rest = lp;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
      rest.a.erase(rest.a.begin() + *it);
      rest.b.erase(rest.b.begin() + *it);
      rest.types.erase(rest.types.begin() + *it);
    }
    std::vector<int> cs2(rest.cols()), rs2(rest.rows());
    ASSERT_EQ(KXgetBasis(m, cs2.data(), rs2.data()), 0);
    ASSERT_NO_FATAL_FAILURE(expect_optimal_basis(rest, cs2, rs2, want));
    KXdeleteModel(&m);
  }
  EXPECT_GT(holesLeft, 0);  // the cases reach the fault
}

// KXgetMIPBasis is the basis of the continuous model with the integer columns fixed at
// the incumbent, solved with presolve: a basis of that model, optimal there.
TEST(BasisPositions, TheMipBasisIsABasisOfTheModelWithTheIncumbentFixed) {
  basis_test::Session s;
  int checked = 0;
  for (const ModelCase &c : model_cases()) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + " rows " + c.types);
    Lp lp = basis_test::random_lp(c.seed, c.types, c.n, c.sense, 0.0, c.kindOffset);
    // Boxed columns, every other one integer.
    for (int j = 0; j < lp.cols(); ++j) {
      if (lp.l[j] <= -kInf) lp.l[j] = -10.0;
      if (lp.u[j] >= kInf) lp.u[j] = lp.l[j] + 10.0;
    }
    std::string kinds(lp.cols(), 'C');
    for (int j = 0; j < lp.cols(); j += 2) kinds[j] = 'I';
    KXmodel m = presolving_model(s);
    ASSERT_EQ(basis_test::load(m, lp), 0);
    ASSERT_EQ(KXloadVarType(m, kinds.c_str()), 0);
    int status = 0;
    ASSERT_EQ(KXsolveMIP(m, &status), 0);
    std::vector<int> cs(lp.cols()), rs(lp.rows());
    std::vector<double> x(lp.cols());
    double obj = 0.0;
    if (KXgetMIPBasis(m, cs.data(), rs.data()) != 0 || KXgetMIPPrimalSolution(m, x.data()) != 0 ||
        KXgetInfo(m, KX_DINFO_MIP_OBJ, &obj) != 0) {
      KXdeleteModel(&m);
      continue;
    }
    KXdeleteModel(&m);
    ++checked;
    // The model the basis belongs to: integer columns fixed at the incumbent, where the
    // basis reports them nonbasic.
    Lp fixed = lp;
    for (int j = 0; j < lp.cols(); j += 2) {
      fixed.l[j] = fixed.u[j] = std::round(x[j]);
      if (cs[j] < 0) cs[j] = KX_BASTYPE_ATLO;
    }
    ASSERT_NO_FATAL_FAILURE(expect_optimal_basis(fixed, cs, rs, obj));
  }
  EXPECT_GT(checked, 12);
}
