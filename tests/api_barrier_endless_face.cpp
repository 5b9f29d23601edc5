// Convex quadratic models whose optimal face has no end: a free column and a column
// bounded on one side move together inside the square of their difference, so the
// objective is constant along (1, 0, 1) or (1, 0, -1) and the barrier iterates run out
// along it.  The reported point must be one whose objective can be read: the value
// evaluated at it is the optimum, and so is the objective the library reports (the
// postsolve of a presolved model evaluates the full model at the returned point).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

const double kInf = 1e30;

struct FaceCase {
  const char *name;
  kxtest::DenseLp lp;
  std::vector<kxtest::QuadTerm> q;  // objective terms, row -1
  double optimum;                   // in the model's own sense
};

// 2 (x0 + x1 - x2)^2 - 32 x0 - 35 x1 + 32 x2, x0 <= 3, x1 = 3 (bound and row 2 x1 = 6),
// x2 free: with u = x0 - x2 the value is 2 (u + 3)^2 - 32 u - 105, least at u = 5: -137.
// Presolved, the barrier ended at x0 = x2 - 5 = -1.3e10 and the value read there was
// 65271.
FaceCase upper_bounded_and_free() {
  return {"upper_bounded_and_free",
          {KX_MIN, 0.0, {-32, -35, 32}, {-kInf, 3, -kInf}, {3, 3, kInf}, {6}, "E", {{0, 2, 0}}},
          {{-1, 0, 0, 4}, {-1, 0, 1, 4}, {-1, 0, 2, -4}, {-1, 1, 1, 4}, {-1, 1, 2, -4}, {-1, 2, 2, 4}},
          -137.0};
}

// 1/2 (2 x0 + x1 + 2 x2)^2 + 10 x0 + 9 x1 + 10 x2, x0 >= -1, x1 >= -1, row -x1 = 1, x2
// free: with s = 2 x0 + x1 + 2 x2 the value is s^2 / 2 + 5 s - 4, least at s = -5: -16.5.
// Presolved, the barrier ended at x0 = 2.9e8 and the value read there was -29.
FaceCase lower_bounded_and_free() {
  return {"lower_bounded_and_free",
          {KX_MIN, 0.0, {10, 9, 10}, {-1, -1, -kInf}, {kInf, kInf, kInf}, {1}, "E", {{0, -1, 0}}},
          {{-1, 0, 0, 4}, {-1, 0, 1, 2}, {-1, 0, 2, 4}, {-1, 1, 1, 1}, {-1, 1, 2, 2}, {-1, 2, 2, 4}},
          -16.5};
}

// 1/2 (x0 - x1)^2 - x0 + x1 + 1/2 x2^2 - 3 x2, x0 and x2 free, x1 >= 0, rows -2 x2 = -4,
// an empty equality, 3 x2 <= 9, x2 >= 2: x2 = 2 and u = x0 - x1 = 1, value -4.5.
// Presolved, the barrier reported -4 (u read as 0 at a point out along (1, 1, 0)).
FaceCase rows_beside_the_face() {
  return {"rows_beside_the_face",
          {KX_MIN, 0.0, {-1, 1, -3}, {-kInf, 0, -kInf}, {kInf, kInf, kInf}, {-4, 0, 9, 2}, "EELG",
           {{0, 0, -2}, {0, 0, 0}, {0, 0, 3}, {0, 0, 1}}},
          {{-1, 0, 0, 1}, {-1, 0, 1, -1}, {-1, 1, 1, 1}, {-1, 2, 2, 1}},
          -4.5};
}

// Maximum of -(4 u^2 + 24 u + 11 x2^2 + 22 x2 - 48) with u = x0 - x1, x1 <= 4, x3 = -3
// from the row -2 x3 = 6: u = -3, x2 = -1, value 95.  Presolved, the barrier ran out to
// 7e15 along (1, 1, 0, 0) and reported 7.7e15 as "optimal".
FaceCase concave_far_out() {
  FaceCase f{"concave_far_out",
             {KX_MAX, 0.0, {30, -30, 43, 25}, {-kInf, -kInf, -kInf, -kInf}, {kInf, 4, kInf, kInf},
              {6, 0}, "EE", {{0, 0, 0, -2}, {0, 0, 0, 0}}},
             {{-1, 0, 0, 8}, {-1, 0, 1, -8}, {-1, 0, 3, 2}, {-1, 1, 1, 8}, {-1, 1, 3, -2},
              {-1, 2, 2, 22}, {-1, 2, 3, 7}, {-1, 3, 3, 6}},
             95.0};
  for (double &c : f.lp.c) c = -c;
  for (auto &t : f.q) t.q = -t.q;
  return f;
}

// 2 u^2 - 2 u x2 + x2^2 / 2 - 22 u + 12 x2 with u = x0 - x1 = 6 from the row
// -x0 + x1 = -6 (and -3 x0 + 3 x1 >= -21, two empty rows), x1 >= -5: x2^2 / 2 - 60, least
// -60 at x2 = 0.  Presolved, the barrier stopped near optimal at 4e10 along (1, 1, 0)
// and the value read there was 305248.
FaceCase near_optimal_far_out() {
  return {"near_optimal_far_out",
          {KX_MIN, 0.0, {-22, 22, 12}, {-kInf, -5, -kInf}, {kInf, kInf, kInf}, {0, -6, -21, 0}, "LEGE",
           {{0, 0, 0}, {-1, 1, 0}, {-3, 3, 0}, {0, 0, 0}}},
          {{-1, 0, 0, 4}, {-1, 0, 1, -4}, {-1, 0, 2, -2}, {-1, 1, 1, 4}, {-1, 1, 2, 2}, {-1, 2, 2, 1}},
          -60.0};
}

// The first model negated and maximised: a concave objective of maximum 137.
FaceCase concave_maximised() {
  FaceCase f = upper_bounded_and_free();
  f.name = "concave_maximised";
  f.lp.sense = KX_MAX;
  for (double &c : f.lp.c) c = -c;
  for (auto &t : f.q) t.q = -t.q;
  f.optimum = 137.0;
  return f;
}

double objective(const FaceCase &f, const std::vector<double> &x) {
  double v = f.lp.objConst;
  for (size_t j = 0; j < x.size(); ++j) v += f.lp.c[j] * x[j];
  for (const auto &t : f.q) v += (t.i == t.j ? 0.5 : 1.0) * t.q * x[t.i] * x[t.j];
  return v;
}

double violation(const kxtest::DenseLp &lp, const std::vector<double> &x) {
  double w = 0.0;
  for (int j = 0; j < lp.cols(); ++j) w = std::max({w, lp.l[j] - x[j], x[j] - lp.u[j]});
  for (int i = 0; i < lp.rows(); ++i) {
    double a = 0.0;
    for (int j = 0; j < lp.cols(); ++j) a += lp.a[i][j] * x[j];
    if (lp.types[i] != 'G') w = std::max(w, a - lp.b[i]);
    if (lp.types[i] != 'L') w = std::max(w, lp.b[i] - a);
  }
  return w;
}

TEST(BarrierEndlessFace, OptimumReadAtTheReturnedPoint) {
  enum How { kBarrier, kBarrierNoPresolve, kOptimizeQP };
  const char *howName[] = {"barrier", "barrier without presolve", "KXoptimizeQP"};
  for (const FaceCase &f : {upper_bounded_and_free(), lower_bounded_and_free(), concave_maximised(),
                            rows_beside_the_face(), concave_far_out(), near_optimal_far_out()}) {
    for (const How how : {kBarrier, kBarrierNoPresolve, kOptimizeQP}) {
      SCOPED_TRACE(testing::Message() << f.name << ", " << howName[how]);
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_EQ(kxtest::load(m, f.lp), 0);
      ASSERT_EQ(kxtest::load_quad_terms(m, f.q), 0);
      if (how == kBarrierNoPresolve) {
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
      }
      int status = -1;
      const int rc = how == kOptimizeQP ? KXoptimizeQP(m, &status)
                                        : KXoptimize(m, KX_METHOD_BARRIER, &status);
      ASSERT_EQ(rc, 0);
      ASSERT_EQ(status, KX_STATUS_OPTIMAL);
      double pobj = 0.0;
      ASSERT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &pobj), 0);
      const double tol = 1e-6 * (1.0 + std::fabs(f.optimum));
      EXPECT_NEAR(pobj, f.optimum, tol) << "reported objective";
      std::vector<double> x(static_cast<size_t>(f.lp.cols()), 0.0);
      ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
      EXPECT_NEAR(objective(f, x), f.optimum, tol)
          << "objective at x = (" << x[0] << ", " << x[1] << ", " << x[2] << ", ...)";
      EXPECT_LE(violation(f.lp, x), 1e-6);
    }
  }
}

}  // namespace
