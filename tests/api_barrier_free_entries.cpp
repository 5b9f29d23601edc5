// LPs whose simplex end after the barrier leaves a free column in the way.
//
// m5394: a free column through an entry of -1.3e-9 in an equality row; the crossover's
// simplex ended "optimal" with it nonbasic at a reduced cost of 1.6e-11, at -180369223.4
// (the exact rational optimum is -180369232.3967978), or with a "ray" that moved a
// column 1.2e-11 against its bound, which no check passes (no answer, 2019).  m101705,
// m110585 and m106390 ended so, short of their optima by 5e-8 and 7e-7 of them, or 2019.
//
// m11725, m107502, m40025: unbounded.  The simplex's rays lean on a column whose share
// of an equality row lies at the rounding level (an entry of 6.5e-10, or 1.9e-10), so
// they break that row with all their terms and are refused; another ray goes without
// those columns (x1 up, x3 with it, for m107502), or a completion at rounding level
// cancels the miss without undoing a component (m40025: x3 of -3.5e-12 beside x1 of
// -1.5e-9 per unit of x0).  Each answer must be a ray that holds on
// the model as given: no column against a finite bound, every row's change within its
// bounds' recession to the rounding of its terms, and a negative cost.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_barrier_support.h"
#include "api_support.h"

namespace {

TEST(BarrierFreeEntries, ANonbasicFreeColumnIsPricedIntoTheBasis) {
  const struct {
    const char *file;
    int pre;
    double optimum;  // exact rational simplex
  } cases[] = {
      {"lp_barrier_simplex_ray_m5394.mps", 0, -180369232.3967978},
      {"lp_barrier_simplex_ray_m5394.mps", 126, -180369232.3967978},
      {"lp_barrier_free_column_m101705.mps", 0, -87741151.72619683},
      {"lp_barrier_free_column_m101705.mps", 126, -87741151.72619683},
      {"lp_barrier_free_column_m110585.mps", 0, -191294081766.6444},
      {"lp_barrier_free_column_m106390.mps", 0, -4.044027290074813e+17},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " presolve " + std::to_string(c.pre));
    EnvModel em;
    int status = -1;
    const int rc = solve_data_file(em.model, c.file, KX_METHOD_BARRIER, c.pre, &status);
    EXPECT_EQ(rc, 0);
    const bool optimal = status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL;
    EXPECT_TRUE(optimal) << status;
    if (rc != 0 || !optimal) continue;
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &obj), 0);
    // The vertex's objective, to far better than the 4.4 to 1.4e5 (5e-8 to 7e-7 of it)
    // that a nonbasic free column leaves.
    EXPECT_NEAR(obj, c.optimum, 1e-10 * std::fabs(c.optimum));
  }
}

// Whether x (of the model's columns as KXgetLPData gives them) is a ray of
// unboundedness of the model: sums in long double.
void expect_ray(KXmodel m, const std::vector<double> &x) {
  int n = 0, rows = 0, nz = 0, sense = 0;
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_CONS, &rows), 0);
  ASSERT_EQ(KXgetInfo(m, KX_IINFO_NUM_NONZ, &nz), 0);
  ASSERT_EQ(x.size(), static_cast<size_t>(n));
  std::vector<double> c(n), l(n), u(n), b(rows), val(nz);
  std::vector<int> beg(n + 1), cnt(n), idx(nz);
  std::vector<char> types(rows + 1);
  double cst = 0.0;
  ASSERT_EQ(KXgetLPData(m, &sense, &cst, c.data(), b.data(), types.data(), beg.data(), cnt.data(),
                        val.data(), idx.data(), l.data(), u.data()),
            0);
  constexpr double kInf = 1e20;
  long double cx = 0.0L, cterms = 0.0L;
  std::vector<long double> act(rows, 0.0L), terms(rows, 0.0L);
  for (int j = 0; j < n; ++j) {
    if (l[j] > -kInf) {
      EXPECT_GE(x[j], 0.0) << "column " << j;
    }
    if (u[j] < kInf) {
      EXPECT_LE(x[j], 0.0) << "column " << j;
    }
    cx += static_cast<long double>(c[j]) * x[j];
    cterms += std::fabs(static_cast<long double>(c[j]) * x[j]);
    for (int k = beg[j]; k < beg[j] + cnt[j]; ++k) {
      act[idx[k]] += static_cast<long double>(val[k]) * x[j];
      terms[idx[k]] += std::fabs(static_cast<long double>(val[k]) * x[j]);
    }
  }
  EXPECT_LT(cx * sense, -1e-9L * cterms);
  for (int i = 0; i < rows; ++i) {
    const long double tol = 1e-12L * terms[i];
    if (types[i] == 'E' || types[i] == 'L') {
      EXPECT_LE(act[i], tol) << "row " << i;
    }
    if (types[i] == 'E' || types[i] == 'G') {
      EXPECT_GE(act[i], -tol) << "row " << i;
    }
  }
}

TEST(BarrierFreeEntries, ARayThatBreaksARowGivesWayToOneThatHolds) {
  const struct {
    const char *file;
    int pre;
  } cases[] = {
      {"lp_barrier_broken_ray_m11725.mps", 0},
      {"lp_barrier_broken_ray_m107502.mps", 0},
      {"lp_barrier_broken_ray_m107502.mps", 126},
      {"lp_barrier_broken_ray_m40025.mps", 0},
      {"lp_barrier_broken_ray_m40025.mps", 126},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " presolve " + std::to_string(c.pre));
    EnvModel em;
    int status = -1;
    const int rc = solve_data_file(em.model, c.file, KX_METHOD_BARRIER, c.pre, &status);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
    if (rc != 0 || status != KX_STATUS_UNBOUNDED) continue;
    int n = 0;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n), 0);
    std::vector<double> x(n);
    ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
    expect_ray(em.model, x);
  }
}

}  // namespace
