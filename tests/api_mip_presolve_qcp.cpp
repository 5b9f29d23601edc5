// MIP presolve through KXsolveMIP on models with quadratic rows: the rows with quadratic
// terms stay as they are, and the optimum of every integer point of the box is kept at
// the default presolve level, at a point feasible in the model as loaded.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_presolve_family_models.h"
#include "api_mip_presolve_quad.h"

using namespace mipapi;
using namespace mipfam;
using namespace mipquad;


// min x + y s.t. x^2 + y^2 <= 8, x - y <= 1, x, y integer in [-3, 3]: -4 at (-2, -2).
namespace {

// Appends the linear part a.x <= b of a quadratic row (a in [-2, 2], b in [2, 12]);
// the row's index.
int add_linear_part(Family &f, Lcg &g) {
  std::vector<double> row(f.lp.cols(), 0.0);
  for (double &a : row) a = g.next(-2, 2);
  f.lp.a.push_back(row);
  f.lp.b.push_back(g.next(2, 12));
  f.lp.types += 'L';
  return f.lp.rows() - 1;
}

}  // namespace

TEST(ApiMipPresolveQcp, HandModelWithAQuadraticRow) {
  const kxtest::DenseLp lp = make(KX_MIN, {1, 1}, {{0, 0}, {1, -1}}, {8, 1}, "LL", {-3, -3}, {3, 3});
  const Quad quad{{0, 0}, {0, 1}, {0, 1}, {2, 2}};
  for (int level : {-1, 0}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Result r = solve_quad(lp, "II", quad, level);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, -4.0, 1e-6);
    EXPECT_TRUE(qc_feasible(lp, "II", quad, r.x, 1e-6));
  }
}

// The integer family with one convex quadratic row sum a_c x_c + (x^T D x) / 2 <= b (a
// positive diagonal, sometimes a cross term), and in one member of three a convex
// quadratic objective: the default level and level 0 against the enumeration.
TEST(ApiMipPresolveQcp, ConvexRowFamilyKeepsTheEnumeratedOptimum) {
  const uint64_t last = mipfam::family_seeds(200);
  int compared = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    Lcg g(seed * 104729 + 11);
    Family f = random_model(seed);
    const int n = f.lp.cols(), qr = add_linear_part(f, g);
    Quad quad;
    const bool objective = g.next(0, 2) == 0;
    if (objective) f.lp.sense = KX_MIN;
    for (int target : {qr, -1}) {
      if (target < 0 && !objective) break;
      std::vector<double> diag(n, 0.0);
      for (int c = 0; c < n; ++c) diag[c] = 2 * g.next(0, 2);
      if (n >= 2 && g.next(0, 1)) {
        const int a = g.next(0, n - 2);
        diag[a] = std::max(diag[a], 2.0), diag[a + 1] = std::max(diag[a + 1], 2.0);
        quad.row.push_back(target), quad.c1.push_back(a), quad.c2.push_back(a + 1), quad.q.push_back(g.next(-2, 2));
      }
      for (int c = 0; c < n; ++c)
        if (diag[c] > 0) quad.row.push_back(target), quad.c1.push_back(c), quad.c2.push_back(c), quad.q.push_back(diag[c]);
    }
    if (quad.row.empty() || quad.row.front() != qr) {
      quad.row.insert(quad.row.begin(), qr), quad.c1.insert(quad.c1.begin(), 0), quad.c2.insert(quad.c2.begin(), 0);
      quad.q.insert(quad.q.begin(), 2.0);
    }
    SCOPED_TRACE("seed " + std::to_string(seed));
    bool found = false;
    double best = 0.0;
    std::vector<double> x(f.lp.l);
    do {
      if (qc_feasible(f.lp, f.types, quad, x, 1e-9)) {
        double v = quad_part(quad, -1, x);
        for (int c = 0; c < n; ++c) v += f.lp.c[c] * x[c];
        if (!found || (f.lp.sense == KX_MIN ? v < best : v > best)) best = v;
        found = true;
      }
    } while (next_point(f.lp, n, x));
    for (int level : {-1, 0}) {
      SCOPED_TRACE("level " + std::to_string(level));
      const Result r = solve_quad(f.lp, f.types, quad, level);
      ASSERT_EQ(r.rc, 0);
      if (!found) {
        EXPECT_NE(r.status, KX_STATUS_OPTIMAL);
        continue;
      }
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, best, 1e-6 * (1.0 + std::fabs(best)));
      EXPECT_TRUE(qc_feasible(f.lp, f.types, quad, r.x, 1e-6));
    }
    if (::testing::Test::HasFatalFailure()) return;
    compared += found;
  }
  EXPECT_GT(compared, static_cast<int>(last / 10));
}

// Mixed models with continuous singletons and one convex quadratic row over the integer
// columns (its linear part over every column): the default level against level 0.
TEST(ApiMipPresolveQcp, MixedRowFamilyAgreesWithLevelZero) {
  const uint64_t last = mipfam::family_seeds(200);
  int compared = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    Lcg g(seed * 15485863 + 5);
    Family f = dual_model(seed);
    const int n = f.lp.cols(), qr = add_linear_part(f, g);
    Quad quad;
    for (int c = 0; c < n; ++c)
      if (f.types[c] == 'I' && g.next(0, 2) > 0)
        quad.row.push_back(qr), quad.c1.push_back(c), quad.c2.push_back(c), quad.q.push_back(2 * g.next(1, 2));
    if (quad.row.empty()) continue;
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Result ref = solve_quad(f.lp, f.types, quad, 0);
    const Result r = solve_quad(f.lp, f.types, quad, -1);
    ASSERT_EQ(ref.rc, 0);
    ASSERT_EQ(r.rc, 0);
    if (ref.status != KX_STATUS_OPTIMAL) {
      // Presolve may know only that no optimum exists.
      EXPECT_TRUE(r.status == ref.status || r.status == KX_STATUS_INFORUNB) << r.status << " " << ref.status;
      continue;
    }
    ASSERT_EQ(r.status, ref.status);
    EXPECT_NEAR(r.obj, ref.obj, 1e-6 * (1.0 + std::fabs(ref.obj)));
    EXPECT_TRUE(qc_feasible(f.lp, f.types, quad, r.x, 1e-6));
    if (::testing::Test::HasFatalFailure()) return;
    ++compared;
  }
  EXPECT_GT(compared, static_cast<int>(last / 5));
}
