// The basis that KXgetBasis gives after a solve with presolve fits the model's own
// bounds: a column reported free at zero (KX_BASTYPE_FNUL) is free, one at a bound has
// that bound.  Presolve may drop a bound that the rows imply, and the reduced model's
// free status of such a column once came back unchanged, so that KXloadBasis refused
// the basis (2042).  The model (a random LP of 5 rows and 7 columns, cut down to the
// fault) has its optimum at -356/7, as Clp finds too.  Free columns that presolve merged
// and postsolve split again keep the free-at-zero status only at zero.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

constexpr double kInf = 1e30;
constexpr double kOptimum = -356.0 / 7.0;

struct Lp {
  std::vector<double> c, b, l, u;
  std::string types;
  std::vector<std::vector<double>> a;  // by row
};

Lp implied_bound_model() {
  Lp p;
  p.c = {-7, -1, 1, 11, -2, -7, 9};
  p.l = {0, 0, -2, -kInf, -kInf, -kInf, -kInf};
  p.u = {kInf, kInf, kInf, kInf, kInf, kInf, kInf};
  p.types = "GLGLG";
  p.b = {-39, -8, 26, -27, 28};
  p.a = {{5, 1, 1, 3, 0, 0, -9},
         {0, 0, 7, 0, 0, 0, 0},
         {0, 1, 0, 0, 0, 0, -3},
         {6, 0, 0, 8, 6, 7, 0},
         {4, 0, 2, -3, 4, 7, 0}};
  return p;
}

// One row 3 x1 - 4 x2 - x3 + x6 >= 5 with x2 in [5, 10] and x3, x6 free (parallel
// columns that presolve merges), x5 in [-5, 2] at a cost of 1, four columns outside the
// row; the optimum is -5.  The split of the merged free column gave x3 = -40 while its
// status stayed free at zero, so the basis placed x3 elsewhere than its value.
Lp merged_free_columns_model() {
  Lp p;
  p.c = {0, 0, 0, 0, 0, 1, 0, 0};
  p.l = {0, 0, 5, -kInf, 0, -5, -kInf, 0};
  p.u = {kInf, kInf, 10, kInf, kInf, 2, kInf, kInf};
  p.types = "G";
  p.b = {5};
  p.a = {{0, 3, -4, -1, 0, 0, 1, 0}};
  return p;
}

int load(KXmodel m, const Lp &p, int sense = KX_MAX) {
  const int rows = static_cast<int>(p.b.size()), cols = static_cast<int>(p.c.size());
  std::vector<int> starts{0}, idx;
  std::vector<double> vals;
  for (int j = 0; j < cols; ++j) {
    for (int i = 0; i < rows; ++i)
      if (p.a[i][j] != 0.0) {
        idx.push_back(i);
        vals.push_back(p.a[i][j]);
      }
    starts.push_back(static_cast<int>(idx.size()));
  }
  return KXloadLPData(m, rows, cols, sense, 0.0, p.c.data(), p.b.data(), p.types.c_str(),
                      static_cast<int>(idx.size()), starts.data(), nullptr, vals.data(),
                      idx.data(), p.l.data(), p.u.data());
}

}  // namespace

TEST(BasisPresolveRoundTrip, StatusesFitTheBoundsAndTheBasisLoadsBack) {
  const Lp p = implied_bound_model();
  for (int method : {KX_METHOD_AUTO, KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX,
                     KX_METHOD_BARRIER}) {
    SCOPED_TRACE("method " + std::to_string(method));
    EnvModel em;
    ASSERT_EQ(load(em.model, p), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, method, &status), 0);  // default presolve
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    EXPECT_NEAR(obj, kOptimum, 1e-7);
    const int n = static_cast<int>(p.c.size()), m = static_cast<int>(p.b.size());
    std::vector<int> cs(n), rs(m);
    std::vector<double> x(n);
    ASSERT_EQ(KXgetBasis(em.model, cs.data(), rs.data()), 0);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    for (int j = 0; j < n; ++j) {
      SCOPED_TRACE("column " + std::to_string(j));
      if (cs[j] == KX_BASTYPE_FNUL) {
        EXPECT_TRUE(p.l[j] <= -kInf && p.u[j] >= kInf);
      }
      if (cs[j] == KX_BASTYPE_ATLO) {
        ASSERT_GT(p.l[j], -kInf);
        EXPECT_NEAR(x[j], p.l[j], 1e-9);
      }
      if (cs[j] == KX_BASTYPE_ATUP) {
        ASSERT_LT(p.u[j], kInf);
        EXPECT_NEAR(x[j], p.u[j], 1e-9);
      }
    }
    // The basis loads into a fresh copy without presolve and is optimal there at once.
    EnvModel again;
    ASSERT_EQ(load(again.model, p), 0);
    ASSERT_EQ(KXsetModelIntParameter(again.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    ASSERT_EQ(KXloadBasis(again.model, cs.data(), rs.data()), 0);
    ASSERT_EQ(KXoptimize(again.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    int iterations = -1;
    ASSERT_EQ(KXgetInfo(again.model, KX_IINFO_SIM_ITER, &iterations), 0);
    EXPECT_EQ(iterations, 0);
    ASSERT_EQ(KXgetObjective(again.model, &obj), 0);
    EXPECT_NEAR(obj, kOptimum, 1e-7);
  }
}

TEST(BasisPresolveRoundTrip, FreeColumnsSplitFromAMergedOneKeepStatusesThatFitTheirValues) {
  const Lp p = merged_free_columns_model();
  const int n = static_cast<int>(p.c.size()), m = static_cast<int>(p.b.size());
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER}) {
    SCOPED_TRACE("method " + std::to_string(method));
    EnvModel em;
    ASSERT_EQ(load(em.model, p, KX_MIN), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, method, &status), 0);  // default presolve
    ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    double obj = 0.0;
    ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
    EXPECT_NEAR(obj, -5.0, 1e-9);
    std::vector<int> cs(n), rs(m);
    std::vector<double> x(n);
    ASSERT_EQ(KXgetBasis(em.model, cs.data(), rs.data()), 0);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    double activity = 0.0;
    for (int j = 0; j < n; ++j) {
      SCOPED_TRACE("column " + std::to_string(j));
      activity += p.a[0][j] * x[j];
      EXPECT_GE(x[j], p.l[j] - 1e-9);
      EXPECT_LE(x[j], p.u[j] + 1e-9);
      // The point the basis gives is the point reported: a nonbasic column sits where
      // its status puts it.
      if (cs[j] == KX_BASTYPE_FNUL) {
        EXPECT_NEAR(x[j], 0.0, 1e-9);
      }
      if (cs[j] == KX_BASTYPE_ATLO) {
        EXPECT_NEAR(x[j], p.l[j], 1e-9);
      }
      if (cs[j] == KX_BASTYPE_ATUP) {
        EXPECT_NEAR(x[j], p.u[j], 1e-9);
      }
    }
    EXPECT_GE(activity, p.b[0] - 1e-9);
    // The basis loads into a fresh copy without presolve and is optimal there at once.
    EnvModel again;
    ASSERT_EQ(load(again.model, p, KX_MIN), 0);
    ASSERT_EQ(KXsetModelIntParameter(again.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    ASSERT_EQ(KXloadBasis(again.model, cs.data(), rs.data()), 0);
    ASSERT_EQ(KXoptimize(again.model, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    ASSERT_EQ(KXgetObjective(again.model, &obj), 0);
    EXPECT_NEAR(obj, -5.0, 1e-9);
  }
}
