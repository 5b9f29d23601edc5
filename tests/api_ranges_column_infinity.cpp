// Sensitivity ranges beside column bounds of 1e25, under the infinity 1e30 (real bounds)
// and under the infinity 1e20 (no bounds: the simplex holds them infinite, and so must
// the ranges).  The ranges once compared column bounds with 1e30 whatever the setting
// and reported 1e25 - 7 as finite limits that the solve never had.
//
// min -x0 - 2 x1 - x2, CAP: x0 + x1 - x2 <= 4, 0 <= x0, 0 <= x1 <= 1e25,
// -1e25 <= x2 <= 3.  Optimum x = (0, 7, 3), objective -17, dual of CAP -2, reduced
// costs (1, 0, -3); x1 is basic, x0 at its lower and x2 at its upper bound.  The only
// limits the 1e25 bounds set come from x1 reaching its upper bound.
//
// The simplex methods and the barrier, with and without presolve, with the library's
// simplex engine and with the external one.  Every limit is checked by re-solves of the
// moved model: inside it (half the limit, or 1e3 when there is none) the objective
// moves linearly with the dual, reduced cost or value; 1.5 times past a finite limit
// it no longer does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

constexpr double kInf = 1e30;
constexpr double kBig = 1e25;
constexpr double kObjective = -17.0;
const double kX[] = {0.0, 7.0, 3.0};
const double kReducedCost[] = {1.0, 0.0, -3.0};
constexpr double kDual = -2.0;

kxtest::DenseLp model() {
  return kxtest::dense_lp(KX_MIN, {-1.0, -2.0, -1.0}, {{1.0, 1.0, -1.0}}, {4.0}, "L",
                          {0.0, 0.0, -kBig}, {kInf, kBig, 3.0});
}

enum class What { Rhs, Cost, Bound };

struct Limit {
  double dec, inc;
};

// The expected limits; "far" stands for x1's distance to its upper bound, 1e25 - 7
// under the infinity 1e30 and none under 1e20.
struct Expected {
  std::vector<Limit> rhs, cost, bound;
};

Expected expected(double far) {
  return {{{7.0, far}},
          {{1.0, kInf}, {kInf, 1.0}, {kInf, 3.0}},
          {{far, 7.0}, {far, 7.0}, {7.0, far}}};
}

// The model moved by t (signed) in the item's right-hand side, cost, or bound: the
// active bound of a nonbasic column, the lower bound of the basic x1 when rising and its
// upper bound when falling.
kxtest::DenseLp moved(What what, int k, double t) {
  kxtest::DenseLp lp = model();
  if (what == What::Rhs) lp.b[k] += t;
  else if (what == What::Cost) lp.c[k] += t;
  else if (k == 0) lp.l[0] += t;
  else if (k == 2) lp.u[2] += t;
  else if (t > 0.0) lp.l[1] += t;
  else lp.u[1] += t;
  return lp;
}

double slope(What what, int k) {
  if (what == What::Rhs) return kDual;
  if (what == What::Cost) return kX[k];
  return kReducedCost[k];
}

struct Setting {
  double infinity;
  int method, preLevel, external;
  std::string name() const {
    return "infinity " + std::to_string(infinity) + " method " + std::to_string(method) +
           " presolve " + std::to_string(preLevel) + " external " + std::to_string(external);
  }
  int apply(KXmodel m) const {
    int rc = KXsetModelDouParameter(m, KX_DPARAM_LP_INFINITY, infinity);
    if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, preLevel);
    if (!rc) rc = KXsetModelIntParameter(m, KX_IPARAM_SPLEX_USE_EXTERNAL, external);
    return rc;
  }
};

// Solves lp under the setting; false when the solve does not end optimal.
bool solve(const kxtest::DenseLp &lp, const Setting &s, double *obj) {
  EnvModel em;
  if (!em.model || kxtest::load(em.model, lp)) return false;
  if (s.apply(em.model)) return false;
  int status = -1;
  if (KXoptimize(em.model, s.method, &status) || status != KX_STATUS_BASIC_OPTIMAL) return false;
  return KXgetObjective(em.model, obj) == 0;
}

bool linear(double obj, double predicted) {
  return std::fabs(obj - predicted) <= 1e-9 * std::max(1.0, std::fabs(predicted));
}

// Re-solves inside the limit lim in direction sign, and past it when it is finite.
void check_by_resolves(What what, int k, double sign, double lim, const Setting &s) {
  const double inside = lim >= kInf ? 1e3 : lim / 2.0;
  double obj = 0.0;
  ASSERT_TRUE(solve(moved(what, k, sign * inside), s, &obj)) << "inside " << inside;
  EXPECT_TRUE(linear(obj, kObjective + slope(what, k) * sign * inside))
      << "inside " << inside << ": objective " << obj;
  if (lim >= kInf) return;
  const double past = 1.5 * lim;
  if (solve(moved(what, k, sign * past), s, &obj)) {
    EXPECT_FALSE(linear(obj, kObjective + slope(what, k) * sign * past))
        << "past " << past << ": objective " << obj;
  }
}

void expect_limit(double want, double got) {
  if (want >= kInf) EXPECT_GE(got, kInf);
  else EXPECT_NEAR(want, got, 1e-9 * std::max(1.0, want));
}

void expect_limits(What what, const char *name, const std::vector<Limit> &want,
                   const std::vector<double> &dec, const std::vector<double> &inc,
                   const Setting &s, bool resolve) {
  for (std::size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE(std::string(name) + " " + std::to_string(k));
    expect_limit(want[k].dec, dec[k]);
    expect_limit(want[k].inc, inc[k]);
    if (!resolve) continue;
    check_by_resolves(what, static_cast<int>(k), -1.0, want[k].dec, s);
    check_by_resolves(what, static_cast<int>(k), 1.0, want[k].inc, s);
  }
}

TEST(RangesColumnInfinity, ColumnBoundsReadAsTheSolveDid) {
  for (const double infinity : {1e30, 1e20}) {
    const Expected want = expected(infinity > kBig ? kBig - 7.0 : kInf);
    for (const int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER}) {
      for (const int preLevel : {0, 126}) for (const int external : {0, 1}) {
        const Setting s{infinity, method, preLevel, external};
        SCOPED_TRACE(s.name());
        EnvModel em;
        ASSERT_NE(em.model, nullptr);
        ASSERT_EQ(kxtest::load(em.model, model()), 0);
        ASSERT_EQ(s.apply(em.model), 0);
        int status = -1;
        ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
        ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
        double obj = 0.0;
        ASSERT_EQ(KXgetObjective(em.model, &obj), 0);
        EXPECT_NEAR(obj, kObjective, 1e-9);
        // The re-solves check the table once per infinity and method.
        const bool resolve = preLevel == 0 && external == 0;
        std::vector<double> dec(3, -1.0), inc(3, -1.0);
        ASSERT_EQ(KXgetConstraintRanges(em.model, dec.data(), inc.data()), 0);
        expect_limits(What::Rhs, "rhs", want.rhs, dec, inc, s, resolve);
        ASSERT_EQ(KXgetObjectiveRanges(em.model, dec.data(), inc.data()), 0);
        expect_limits(What::Cost, "cost", want.cost, dec, inc, s, resolve);
        ASSERT_EQ(KXgetBoundRanges(em.model, dec.data(), inc.data()), 0);
        expect_limits(What::Bound, "bound", want.bound, dec, inc, s, resolve);
      }
    }
  }
}

}  // namespace
