// An infeasible primal has an unbounded explicit dual, and the extreme ray of that dual,
// read over its first m columns (the multipliers of the primal's rows), proves the
// primal infeasible: with the row bounds chosen by the multipliers' signs, y'A x stays
// above a level that no x within the column bounds reaches.  The proof is checked here
// from the primal's data alone, for both objective senses and every row type, with
// free, one-sided, fixed and negative bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_basis_ops_support.h"

namespace {

using namespace basis_test;

// True when y proves lp infeasible: for every x meeting the rows, y'A x >= floor, where
// each row contributes y_i times the bound that its sign selects; the largest y'A x
// over the column box stays below that floor.
bool proves_infeasible(const Lp &lp, const std::vector<double> &y) {
  const int m = static_cast<int>(lp.b.size()), n = static_cast<int>(lp.c.size());
  double size = 0.0;
  for (double v : y) size = std::max(size, std::fabs(v));
  if (size == 0.0) return false;
  const double tol = 1e-9 * size;
  double floor = 0.0;
  for (int i = 0; i < m; ++i) {
    const char t = lp.types[i];
    if (y[i] > tol) {
      if (t == 'L' || t == 'N') return false;  // no lower limit on the row
      floor += y[i] * lp.b[i];
    } else if (y[i] < -tol) {
      if (t == 'G' || t == 'N') return false;  // no upper limit on the row
      floor += y[i] * lp.b[i];
    }
  }
  double reach = 0.0;
  for (int j = 0; j < n; ++j) {
    double r = 0.0;
    for (int i = 0; i < m; ++i) r += y[i] * lp.a[i][j];
    if (r > tol) {
      if (lp.u[j] >= kInf) return false;
      reach += r * lp.u[j];
    } else if (r < -tol) {
      if (lp.l[j] <= -kInf) return false;
      reach += r * lp.l[j];
    }
  }
  return reach < floor - 1e-7 * (1.0 + std::fabs(floor));
}

struct InfeasibleCase {
  const char *what;
  Lp lp;
};

std::vector<InfeasibleCase> cases() {
  std::vector<InfeasibleCase> v;
  {  // x1 + x2 >= 5 with both columns in [0, 2].
    Lp p;
    p.c = {1, -1};
    p.b = {5};
    p.types = "G";
    p.a = {{1, 1}};
    p.l = {0, 0};
    p.u = {2, 2};
    v.push_back({"G row beyond the box", p});
  }
  {  // x1 + x2 <= 1 and x1 + x2 >= 3 with free columns.
    Lp p;
    p.c = {1, 1};  // a dual-feasible cost: the dual is unbounded, not infeasible
    p.b = {1, 3};
    p.types = "LG";
    p.a = {{1, 1}, {1, 1}};
    p.l = {-kInf, -kInf};
    p.u = {kInf, kInf};
    v.push_back({"L and G rows in conflict", p});
  }
  {  // x1 - x2 = 4 with x1 in [-3, 1] and x2 in [-1, 2]: at most 2.
    Lp p;
    p.c = {1, 1};
    p.b = {4};
    p.types = "E";
    p.a = {{1, -1}};
    p.l = {-3, -1};
    p.u = {1, 2};
    v.push_back({"E row with negative bounds", p});
  }
  {  // A free row beside x1 - x3 >= 1 and x2 + x3 <= 0.5, with x1 <= 0, x2 fixed at 2
     // and x3 >= -1: the last row needs x3 <= -1.5.
    Lp p;
    p.c = {1, 3, -1};
    p.b = {0, 1, 0.5};
    p.types = "NGL";
    p.a = {{1, 1, 1}, {1, 0, -1}, {0, 1, 1}};
    p.l = {-kInf, 2, -1};
    p.u = {0, 2, kInf};
    v.push_back({"free row, fixed and one-sided columns", p});
  }
  return v;
}

TEST(DualRayCertificate, RayOfTheDualProvesThePrimalInfeasible) {
  for (const InfeasibleCase &k : cases())
    for (int sense : {KX_MIN, KX_MAX}) {
      SCOPED_TRACE(std::string(k.what) + (sense == KX_MIN ? ", min" : ", max"));
      Session s;
      Lp lp = k.lp;
      lp.sense = sense;
      ASSERT_EQ(load(s.model, lp), 0);
      int status = 0;
      ASSERT_EQ(KXoptimize(s.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
      ASSERT_TRUE(status == KX_STATUS_INFEASIBLE || status == KX_STATUS_INFORUNB) << status;

      Session t;
      ASSERT_EQ(load(t.model, lp), 0);
      KXmodel d = t.fresh();
      ASSERT_EQ(KXgetDualModel(t.model, d), 0);
      int dn = 0;
      ASSERT_EQ(KXgetDimensions(d, &dn, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr),
                0);
      ASSERT_EQ(KXoptimize(d, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
      ASSERT_EQ(status, KX_STATUS_UNBOUNDED);
      std::vector<double> ray(dn, 0.0);
      int index = 0;
      ASSERT_EQ(KXgetExtremeRay(d, &index, ray.data(), nullptr), 0);
      // The dual of a maximising primal holds the multipliers mirrored (a 'G' row's
      // multiplier is nonpositive there), so its ray proves infeasibility negated.
      std::vector<double> y(ray.begin(), ray.begin() + static_cast<long>(lp.b.size()));
      if (sense == KX_MAX)
        for (double &v : y) v = -v;
      EXPECT_TRUE(proves_infeasible(lp, y));
      KXdeleteModel(&d);
    }
}

}  // namespace
