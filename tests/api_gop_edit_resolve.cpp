// KXsolveGOP solves a quadratic model through instruction lists it makes from the model's
// data.  After the host edits the data, the next KXsolveGOP must solve the edited model:
// the lists of the first solve are made again, so the answer equals that of a model
// built with the edited data.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kavor.h"

namespace {

// min c0 x0 - x1 + x0^2 s.t. 0.5 x0^2 <= b0, x1 = 1, 0 <= x <= (u0, 10).
struct Data {
  double c0 = -3, b0 = 2, u0 = 10;
  bool objectiveSquare = true;
};

KXmodel build(KXenv env, const Data &d) {
  int err = 0;
  KXmodel m = KXcreateModel(env, &err);
  const double c[2] = {d.c0, -1}, b[2] = {d.b0, 1}, l[2] = {0, 0}, u[2] = {d.u0, 10}, v[1] = {1};
  const int beg[3] = {0, 0, 1}, rows[1] = {1};
  EXPECT_EQ(0, KXloadLPData(m, 2, 2, KX_MIN, 0, c, b, "LE", 1, beg, nullptr, v, rows, l, u));
  std::vector<int> qr, qi;
  std::vector<double> qv;
  if (d.objectiveSquare) qr.push_back(-1), qi.push_back(0), qv.push_back(2);
  qr.push_back(0), qi.push_back(0), qv.push_back(1);
  EXPECT_EQ(0, KXloadQCData(m, static_cast<int>(qr.size()), qr.data(), qi.data(), qi.data(), qv.data()));
  return m;
}

struct Result {
  int status = -1;
  double obj = 0;
  double x[2] = {0, 0};
};

Result solve(KXmodel m) {
  Result r;
  EXPECT_EQ(0, KXsolveGOP(m, &r.status));
  EXPECT_EQ(0, KXgetInfo(m, KX_DINFO_GOP_OBJ, &r.obj));
  EXPECT_EQ(0, KXgetPrimalSolution(m, r.x));
  return r;
}

struct Edit {
  const char *name;
  std::function<int(KXmodel)> apply;
  Data edited;  // the data after the edit
};

TEST(GopEditResolve, SecondSolveSeesTheEditedData) {
  int r0 = 0, j0 = 0, qrow = -1;
  const double halfRhs = 0.5, steeperCost = -8, lowCap = 0.5;
  Data rhs, cost, cap, noSquare;
  rhs.b0 = 0.5;
  cost.c0 = -8;
  cap.u0 = 0.5;
  noSquare.objectiveSquare = false;
  const std::vector<Edit> edits = {
      {"right-hand side", [&](KXmodel m) { return KXmodifyRHS(m, 1, &r0, &halfRhs); }, rhs},
      {"cost", [&](KXmodel m) { return KXmodifyObjective(m, 1, &j0, &steeperCost); }, cost},
      {"upper bound", [&](KXmodel m) { return KXmodifyUpperBounds(m, 1, &j0, &lowCap); }, cap},
      {"objective's quadratic terms deleted", [&](KXmodel m) { return KXdeleteQCterms(m, 1, &qrow); },
       noSquare},
  };
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  ASSERT_NE(env, nullptr);
  for (const Edit &e : edits) {
    SCOPED_TRACE(e.name);
    KXmodel m = build(env, Data{});
    const Result first = solve(m);
    EXPECT_EQ(KX_STATUS_OPTIMAL, first.status);
    EXPECT_NEAR(-3.25, first.obj, 1e-6);
    ASSERT_EQ(0, e.apply(m));
    const Result again = solve(m);
    KXmodel fresh = build(env, e.edited);
    const Result ref = solve(fresh);
    EXPECT_EQ(KX_STATUS_OPTIMAL, again.status);
    EXPECT_EQ(ref.status, again.status);
    EXPECT_NEAR(ref.obj, again.obj, 1e-6 * (1 + std::fabs(ref.obj)));
    // The point meets the edited row and has the reported objective.
    const Data &d = e.edited;
    EXPECT_LE(0.5 * again.x[0] * again.x[0], d.b0 + 1e-6);
    EXPECT_LE(again.x[0], d.u0 + 1e-9);
    const double value = d.c0 * again.x[0] - again.x[1] + (d.objectiveSquare ? again.x[0] * again.x[0] : 0.0);
    EXPECT_NEAR(value, again.obj, 1e-6);
    KXdeleteModel(&fresh);
    KXdeleteModel(&m);
  }
  KXdeleteEnv(&env);
}

}  // namespace
