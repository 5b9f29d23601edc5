// Convex QPs whose objective falls without limit along a ray d (Q d = 0, c'd < 0, d
// allowed by the rows and bounds), solved by each QP method, beside bounded twins that
// keep their optima.  The verdict must be "unbounded", and the objective reported with
// it must be the model's objective at the point handed back.  The barrier reported the
// value of its last iterate (-3.8e9 beside -4 at the ray it returned), KXoptimizeQP
// the sub-model's value before the eliminated columns were recovered, and the
// nonlinear solver, whose iterations follow the ray out, stopped on its iteration limit
// at a point of norm 3e19, or in a stalled restoration at 2e14, and called it feasible.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "api_support.h"
#include "qp_column_support.h"

namespace {

const double kInf = 1e30;

// One QP in the loader's column form; q holds (i, j, v) with i <= j for 1/2 x'Qx.
struct Qp {
  const char *name;
  double constant;
  std::vector<double> c, b;
  std::string types;
  std::vector<std::vector<std::pair<int, double>>> cols;  // (row, value) per column
  std::vector<double> l, u;
  std::vector<std::tuple<int, int, double>> q;
  int expected;
  double optimum;  // when expected is optimal
};

void load(KXmodel m, const Qp &p) {
  load_qp_columns(m, p.constant, p.c, p.b, p.types, p.cols, p.l, p.u, p.q);
}

// The objective at x and the size of its terms.
std::pair<double, double> objective_at(const Qp &p, const std::vector<double> &x) {
  double f = p.constant, size = std::fabs(p.constant);
  for (size_t j = 0; j < p.c.size(); ++j) {
    f += p.c[j] * x[j];
    size += std::fabs(p.c[j] * x[j]);
  }
  for (const auto &e : p.q) {
    const int i = std::get<0>(e), j = std::get<1>(e);
    const double t = (i == j ? 0.5 : 1.0) * std::get<2>(e) * x[i] * x[j];
    f += t;
    size += std::fabs(t);
  }
  return {f, size};
}

enum Method { kBarrier, kNonlinear, kAuto, kOptimizeQp };

const char *method_name(Method k) {
  switch (k) {
    case kBarrier: return "barrier";
    case kNonlinear: return "nonlinear solver";
    case kAuto: return "automatic";
    default: return "KXoptimizeQP";
  }
}

int solve(KXmodel m, Method k, int *status) {
  switch (k) {
    case kBarrier: return KXoptimize(m, KX_METHOD_BARRIER, status);
    case kNonlinear: return KXoptimize(m, KX_METHOD_NLP, status);
    case kAuto: return KXoptimize(m, KX_METHOD_AUTO, status);
    default: return KXoptimizeQP(m, status);
  }
}

TEST(QpRayObjective, UnboundedVerdictAtThePointAndBoundedTwinsKeepOptima) {
  const Qp cases[] = {
      // min 1/2 (2.4 x0 + x1 - 1.2 x2)^2 + 4 x0 - 3 x2 - 3, 5 x2 >= 14,
      // -x0 + 4 x1 - x2 <= 5, x0 >= -2, 0 <= x1 <= 3, x2 >= 0: along d = (1, 0, 2),
      // on which the square is flat and both rows grow slack, the objective falls by 2
      // a unit.
      {"ray through a rank-one Q",
       -3.0,
       {4, 0, -3},
       {14, 5},
       "GL",
       {{{1, -1}}, {{1, 4}}, {{0, 5}, {1, -1}}},
       {-2, 0, 0},
       {kInf, 3, kInf},
       {{0, 0, 5.76}, {0, 1, 2.4}, {0, 2, -2.88}, {1, 1, 1}, {1, 2, -1.2}, {2, 2, 1.44}},
       KX_STATUS_UNBOUNDED, 0.0},
      // min 1/2 (x0 - x1)^2 - x0 - x1, x0 - x1 <= 3, x >= 0: along (1, 1), the null
      // direction of Q, the objective falls by 2 a unit.
      {"ray along the null direction of Q",
       0.0,
       {-1, -1},
       {3},
       "L",
       {{{0, 1}}, {{0, -1}}},
       {0, 0},
       {kInf, kInf},
       {{0, 0, 1}, {0, 1, -1}, {1, 1, 1}},
       KX_STATUS_UNBOUNDED, 0.0},
      // A model of a random sweep: Q of rank two with d = (-3, 0, 0, -2) in its null
      // space, the equality row flat along d and both other rows growing slack, a
      // gain of 1.87 a unit.  The nonlinear solver's restoration phase stalls at a
      // point of norm 2e14, where the rows hold only up to the rounding in their terms.
      {"ray through a rank-two Q",
       -3.0,
       {3.3551299725899124, -2, 4, -4.096580018273392},
       {-8.8461538461538467, -2, 10},
       "EGG",
       {{{0, -2.3076923076923079}, {1, 1}},
        {{0, -1}, {1, 1}, {2, -2}},
        {{0, 2}, {1, -4}},
        {{0, 3.4615384615384617}, {1, -2}, {2, -5}}},
       {-kInf, -3, 2, -kInf},
       {4, 1, 6, kInf},
       {{0, 0, 12.89940828402367},
        {0, 2, 7.384615384615385},
        {0, 3, -19.349112426035504},
        {2, 2, 9},
        {2, 3, -11.076923076923077},
        {3, 3, 29.023668639053259}},
       KX_STATUS_UNBOUNDED, 0.0},
      // min 1/2 (3 x0 + 2 x2)^2 - x0 - 2 x1 + x2 + 3, -5 x1 <= -12, 2 x0 - x1 <= -3,
      // x0, x1 free, x2 <= 7: x1 outside Q runs to +inf at a gain of 2.  The
      // classification of KXoptimizeQP eliminates columns here, which the recovery
      // puts back beside the ray.  With presolve the nonlinear solver ends at a point
      // of norm 9e16 that has left the null space of Q by rounding (the objective
      // there is +1e26): the fall along its direction is seen from the start.
      {"ray along a free column outside Q",
       3.0,
       {-1, -2, 1},
       {-12, -3},
       "LL",
       {{{1, 2}}, {{0, -5}, {1, -1}}, {}},
       {-kInf, -kInf, -kInf},
       {kInf, kInf, 7},
       {{0, 0, 9}, {0, 2, 6}, {2, 2, 4}},
       KX_STATUS_UNBOUNDED, 0.0},
      // x0 + x1 <= 4 cuts that direction off: optimum -4 on x0 = x1 = 2.
      {"null direction of Q cut off by a row",
       0.0,
       {-1, -1},
       {4},
       "L",
       {{{0, 1}}, {{0, 1}}},
       {0, 0},
       {kInf, kInf},
       {{0, 0, 1}, {0, 1, -1}, {1, 1, 1}},
       KX_STATUS_OPTIMAL, -4.0},
      // The rank-one model with x0 <= 3: with s = 2.4 x0 + x1 - 1.2 x2 the objective
      // is 1/2 s^2 + 2.5 s - 2 x0 - 2.5 x1 - 3, least at s = -2.5, x0 = x1 = 3
      // (x2 = 12.7 / 1.2, both rows slack): -3.125 - 6 - 7.5 - 3 = -19.625.
      {"rank-one Q with the ray cut off by a bound",
       -3.0,
       {4, 0, -3},
       {14, 5},
       "GL",
       {{{1, -1}}, {{1, 4}}, {{0, 5}, {1, -1}}},
       {-2, 0, 0},
       {3, 3, kInf},
       {{0, 0, 5.76}, {0, 1, 2.4}, {0, 2, -2.88}, {1, 1, 1}, {1, 2, -1.2}, {2, 2, 1.44}},
       KX_STATUS_OPTIMAL, -19.625},
  };
  for (const Qp &k : cases)
    for (Method method : {kBarrier, kNonlinear, kAuto, kOptimizeQp})
      for (int presolve : {0, -1}) {
        SCOPED_TRACE(std::string(k.name) + ", " + method_name(method) + ", presolve " +
                     std::to_string(presolve));
        EnvModel em;
        ASSERT_NE(em.model, nullptr);
        load(em.model, k);
        if (presolve == 0) {
          ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
        }
        int status = -1;
        EXPECT_EQ(solve(em.model, method, &status), 0);
        // The nonlinear solver calls its optimum a local one.
        const int found =
            method == kNonlinear && status == KX_STATUS_LOCAL_OPTIMAL ? KX_STATUS_OPTIMAL : status;
        EXPECT_EQ(found, k.expected);
        std::vector<double> x(k.c.size(), 0.0);
        ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
        double reported = 0.0;
        ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_POBJ, &reported), 0);
        const std::pair<double, double> at = objective_at(k, x);
        EXPECT_NEAR(reported, at.first, 1e-9 * (1.0 + at.second));
        if (k.expected == KX_STATUS_OPTIMAL && found == KX_STATUS_OPTIMAL) {
          EXPECT_NEAR(reported, k.optimum, 1e-6 * (1.0 + std::fabs(k.optimum)));
        }
      }
}

}  // namespace
