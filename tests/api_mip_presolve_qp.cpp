// MIP presolve through KXsolveMIP on models with quadratic objectives: the known optimum
// at the default presolve level (and at 0), the point feasible in the model as loaded.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

using namespace mipapi;
using namespace mipfam;

namespace {

struct Quad {
  std::vector<int> row, c1, c2;
  std::vector<double> q;
};

Result solve_quad(const kxtest::DenseLp &lp, const std::string &types, const Quad &quad, int level,
                  bool log = false) {
  ::EnvModel em;
  Result r;
  if (load_mip(em.model, lp, types) != 0) return r;
  if (!quad.row.empty() && KXloadQCData(em.model, static_cast<int>(quad.row.size()), quad.row.data(),
                                        quad.c1.data(), quad.c2.data(), quad.q.data()) != 0)
    return r;
  if (level >= 0) KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level);
  if (log) {
    log_text().clear();
    KXsetModelLogfunc(em.model, keep_log, nullptr);
    KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREPRINTLEVEL, 1);
  }
  return solve(em.model);
}

double quad_value(const Quad &quad, const std::vector<double> &x) {
  double v = 0.0;
  for (size_t t = 0; t < quad.row.size(); ++t)
    if (quad.row[t] < 0) v += (quad.c1[t] == quad.c2[t] ? 0.5 : 1.0) * quad.q[t] * x[quad.c1[t]] * x[quad.c2[t]];
  return v;
}

}  // namespace

TEST(ApiMipPresolveQp, FixedColumnOfACrossTermBecomesACost) {
  // min (y + z)^2 + (x - 2.6)^2 s.t. x + y <= 4, x integer in [0, 5], y in [-10, 10],
  // z fixed at 2: 0.16 at x = 3, y = -2.  Columns x, y, z.
  kxtest::DenseLp lp = make(KX_MIN, {-5.2, 0, 0}, {{1, 1, 0}}, {4}, "L", {0, -10, 2}, {5, 10, 2});
  lp.objConst = 6.76;
  const Quad quad{{-1, -1, -1, -1}, {0, 1, 1, 2}, {0, 1, 2, 2}, {2, 2, 2, 2}};
  for (int level : {0, -1}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Result r = solve_quad(lp, "ICC", quad, level, level != 0);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 0.16, 1e-6);
    EXPECT_TRUE(feasible(lp, "ICC", r.x));
    EXPECT_NEAR(r.x[0], 3.0, 1e-6);
    EXPECT_NEAR(r.x[1], -2.0, 1e-5);
    EXPECT_NEAR(lp.objConst + lp.c[0] * r.x[0] + quad_value(quad, r.x), 0.16, 1e-6);
    if (level != 0) {
      // Presolve built a reduced model without z: "New. size (m, n, ...):  1,  2, ...".
      const std::string &text = log_text();
      const size_t at = text.find("New. size");
      ASSERT_NE(at, std::string::npos) << text;
      int rows = 0, cols = 0;
      ASSERT_EQ(std::sscanf(text.c_str() + text.find("):", at) + 2, " %d, %d", &rows, &cols), 2);
      EXPECT_EQ(cols, 2);
    }
  }
}

// Small convex integer QPs: a positive diagonal, sometimes with a cross term, over the
// random enumerable family; the default level against the optimum of every integer point
// of the box.
TEST(ApiMipPresolveQp, ConvexFamilyKeepsTheEnumeratedOptimum) {
  const uint64_t last = mipfam::family_seeds(200);
  int compared = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    Lcg g(seed * 31337 + 7);
    Family f = random_model(seed);
    f.lp.sense = KX_MIN;
    const int n = f.lp.cols();
    // Each pair once: the loader keeps one term per pair.
    std::vector<double> diag(n, 0.0);
    for (int j = 0; j < n; ++j) diag[j] = g.next(0, 2) == 0 ? 0.0 : 2 * g.next(2, 4);
    Quad quad;
    int a = -1;
    if (n >= 2 && g.next(0, 1)) {
      // A cross term w x_a x_b beside diagonals of at least 4: convex for |w| <= 2.
      a = g.next(0, n - 2);
      diag[a] = std::max(diag[a], 4.0), diag[a + 1] = std::max(diag[a + 1], 4.0);
      quad.row.push_back(-1), quad.c1.push_back(a), quad.c2.push_back(a + 1), quad.q.push_back(g.next(-2, 2));
    }
    for (int j = 0; j < n; ++j)
      if (diag[j] > 0) quad.row.push_back(-1), quad.c1.push_back(j), quad.c2.push_back(j), quad.q.push_back(diag[j]);
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Every integer point of the box.
    bool found = false;
    double best = 0.0;
    std::vector<double> x(f.lp.l);
    for (;;) {
      if (feasible(f.lp, f.types, x, 1e-9)) {
        double v = quad_value(quad, x);
        for (int j = 0; j < n; ++j) v += f.lp.c[j] * x[j];
        if (!found || v < best) best = v;
        found = true;
      }
      int k = 0;
      while (k < n && x[k] >= f.lp.u[k]) x[k] = f.lp.l[k], ++k;
      if (k == n) break;
      x[k] += 1;
    }
    expect_reference(f, solve_quad(f.lp, f.types, quad, -1), found, best, 1e-6);
    if (::testing::Test::HasFatalFailure()) return;
    compared += found;
  }
  EXPECT_GT(compared, static_cast<int>(last / 5));
}
