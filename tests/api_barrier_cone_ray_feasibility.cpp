// A direction along which the objective falls without end makes a cone model unbounded
// only when its constraints have a point.  A rotated cone 2 t1 t2 >= w^2 with t2 fixed
// at 0 and w fixed away from 0, or a cone t >= |(w, v)| with a row t = w and v fixed away
// from 0, is approached as closely as wanted (t1 or t far out) and never met: such a
// model is infeasible, whatever rays its objective has, and must not be called unbounded.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

struct ConeModel {
  const char *what;
  std::vector<double> c, l, u;
  // rows: coefficients (dense, one row after the other), types and right-hand sides
  std::vector<double> rows;
  const char *rowTypes;
  std::vector<double> rhs;
  const char *coneTypes;
  std::vector<int> coneBeg, coneCols;
  // statuses that are right answers
  std::vector<int> right;
};

constexpr double kInf = 1e30;

const ConeModel kCases[] = {
    // Columns x, t1, t2, w: 2 t1 t2 >= w^2 with t2 = 0, w = 2; x is in no row and its
    // cost -2.8 falls without end along +x.
    {"rotated cone with t2 = 0 and w = 2, free column of cost -2.8",
     {-2.8, 2.5, 1.84588, -2.9}, {-kInf, -kInf, 0, 2}, {kInf, kInf, 0, 2}, {}, "", {}, "R",
     {0, 3}, {1, 2, 3}, {KX_STATUS_INFEASIBLE}},
    {"the same constraints without objective", {0, 0, 0, 0}, {-kInf, -kInf, 0, 2},
     {kInf, kInf, 0, 2}, {}, "", {}, "R", {0, 3}, {1, 2, 3}, {KX_STATUS_INFEASIBLE}},
    {"rotated cone with t2 = 0 and w = -1.5, t1 of cost -1", {0, -1, 0, 0},
     {-kInf, -kInf, 0, -1.5}, {kInf, kInf, 0, -1.5}, {}, "", {}, "R", {0, 3}, {1, 2, 3},
     {KX_STATUS_INFEASIBLE}},
    // Columns a1, a2, aw, b1, b2, bw: 2 a1 a2 >= aw^2, all free, whose costs fall along
    // (1, 1, 0); 2 b1 b2 >= bw^2 with b2 = 0 and bw = 1.6.
    {"a free rotated cone with a ray beside one with t2 = 0 and w = 1.6",
     {-0.9, -1.7, -2, -0.3, 1.6, -0.2}, {-kInf, -kInf, -kInf, -kInf, 0, 1.6},
     {kInf, kInf, kInf, kInf, 0, 1.6}, {}, "", {}, "RR", {0, 3, 6}, {0, 1, 2, 3, 4, 5},
     {KX_STATUS_INFEASIBLE}},
    {"the same constraints without objective", {0, 0, 0, 0, 0, 0},
     {-kInf, -kInf, -kInf, -kInf, 0, 1.6}, {kInf, kInf, kInf, kInf, 0, 1.6}, {}, "", {}, "RR",
     {0, 3, 6}, {0, 1, 2, 3, 4, 5}, {KX_STATUS_INFEASIBLE}},
    // Columns t, w, v: t >= |(w, v)|, t - w = 0, v = 1; minimise -t: the ray (1, 1, 0)
    // lies in the cone and the row, but no point does.  There is no certificate of that
    // either, so no verdict is a right answer too.
    {"cone t >= |(w, v)| with t = w and v = 1, cost -t", {-1, 0, 0}, {-kInf, -kInf, 1},
     {kInf, kInf, 1}, {1, -1, 0}, "E", {0}, "Q", {0, 3}, {0, 1, 2},
     {KX_STATUS_INFEASIBLE, KX_STATUS_UNKNOWN}},
    // The same kind of cone (columns 4, 5, 6) beside a rotated cone with rows: the solve
    // of the constraints alone ends near optimal at a point run far out along t = w,
    // which is no point of the model.
    {"cone t >= |(w, v)| with t = w and v = 0.9 beside a rotated cone with rows",
     {0.4, -0.3, 1.3, 1.2, -0.1, 2, 1.4, -1.0291659087401164},
     {-kInf, -kInf, -kInf, 1.5164931812864921, -kInf, -kInf, 0.9, -kInf},
     {kInf, kInf, kInf, 4.5164931812864921, kInf, kInf, 0.9, kInf},
     {1.4, 0, 0, 0, 0, 0, 0, 0, -1.2, -3, 0, -1.9, 0, 0, 0, 0, 0, 0, 0, 0, 1, -1, 0, 0}, "GEE",
     {-2.8, -4.1813370444443354, 0}, "RQ", {0, 4, 7}, {2, 3, 0, 1, 4, 5, 6},
     {KX_STATUS_INFEASIBLE, KX_STATUS_UNKNOWN}},
};

void load(KXmodel m, const ConeModel &cm) {
  const int n = static_cast<int>(cm.c.size()), rows = static_cast<int>(cm.rhs.size());
  std::vector<int> beg{0}, idx;
  std::vector<double> val;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < rows; ++i)
      if (cm.rows[i * n + j] != 0.0) idx.push_back(i), val.push_back(cm.rows[i * n + j]);
    beg.push_back(static_cast<int>(idx.size()));
  }
  std::vector<double> b(cm.rhs);
  b.push_back(0.0);
  ASSERT_EQ(KXloadLPData(m, rows, n, KX_MIN, 0.0, cm.c.data(), b.data(), cm.rowTypes,
                         static_cast<int>(idx.size()), beg.data(), nullptr, val.data(),
                         idx.data(), cm.l.data(), cm.u.data()),
            0);
  const int cones = static_cast<int>(cm.coneBeg.size()) - 1;
  ASSERT_EQ(KXloadConeData(m, cones, cm.coneTypes, cm.coneBeg.data(), cm.coneCols.data()), 0);
}

TEST(BarrierConeRayFeasibility, ModelsWithoutPointAreNotUnbounded) {
  for (const ConeModel &cm : kCases) {
    for (int presolve : {0, 1}) {
      SCOPED_TRACE(testing::Message() << cm.what << ", presolve " << presolve);
      EnvModel em;
      load(em.model, cm);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, presolve), 0);
      int status = -1;
      const int rc = KXoptimize(em.model, KX_METHOD_BARRIER, &status);
      bool right = false;
      for (int s : cm.right) right = right || s == status;
      EXPECT_TRUE(right) << "status " << status << ", result " << rc;
      if (status == KX_STATUS_INFEASIBLE) {
        EXPECT_EQ(rc, 0);
      }
    }
  }
}

// With v = 0 the same cone and row hold at t = w = 0, and -t falls without end along
// (1, 1, 0): unbounded, and the direction handed back improves the objective and keeps
// to the row and the cone.
TEST(BarrierConeRayFeasibility, ModelWithPointAndRayIsUnbounded) {
  ConeModel cm = kCases[5];
  cm.l[2] = cm.u[2] = 0.0;
  for (int presolve : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "presolve " << presolve);
    EnvModel em;
    load(em.model, cm);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, presolve), 0);
    int status = -1;
    EXPECT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
    ASSERT_EQ(status, KX_STATUS_UNBOUNDED);
    double d[3] = {0, 0, 0};
    ASSERT_EQ(KXgetPrimalSolution(em.model, d), 0);
    const double size = std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]);
    ASSERT_GT(size, 0.0);
    for (double &v : d) v /= size;
    EXPECT_LT(-d[0], -0.1);                                   // the objective falls
    EXPECT_NEAR(d[0] - d[1], 0.0, 1e-7);                      // the row holds
    EXPECT_NEAR(d[2], 0.0, 1e-7);                             // v stays fixed
    EXPECT_GE(d[0] - std::hypot(d[1], d[2]), -1e-7);          // the cone holds
  }
}

}  // namespace
