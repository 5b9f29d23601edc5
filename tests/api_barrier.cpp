// KXoptimize with KX_METHOD_BARRIER: linear models end with a basis of exactly m basic
// entries, quadratic and conic models with their optima and optimality conditions,
// infeasible and unbounded models with the statuses their certificates give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

int info_int(KXmodel m, int item) {
  int v = -99;
  EXPECT_EQ(KXgetInfo(m, item, &v), 0);
  return v;
}

double objective(KXmodel m) {
  double v = 0.0;
  EXPECT_EQ(KXgetObjective(m, &v), 0);
  return v;
}

// Loads min/max c'x s.t. rows, bounds, from dense rows.
void load_dense(KXmodel m, int sense, const std::vector<double> &c,
                const std::vector<std::vector<double>> &A, const std::string &types,
                const std::vector<double> &b, const std::vector<double> &l,
                const std::vector<double> &u) {
  const int nc = static_cast<int>(A.size()), nv = static_cast<int>(c.size());
  std::vector<int> beg{0}, rows;
  std::vector<double> vals;
  for (int j = 0; j < nv; ++j) {
    for (int i = 0; i < nc; ++i)
      if (A[i][j] != 0.0) rows.push_back(i), vals.push_back(A[i][j]);
    beg.push_back(static_cast<int>(rows.size()));
  }
  ASSERT_EQ(KXloadLPData(m, nc, nv, sense, 0.0, c.data(), b.data(), types.c_str(),
                         static_cast<int>(rows.size()), beg.data(), nullptr, vals.data(),
                         rows.data(), l.data(), u.data()),
            0);
}

// Reads the residual and gain of the last certificate check the barrier logged.
struct CertificateLog {
  int checks = 0;
  bool verified = false;
  double residual = -1.0, gain = 0.0;
};

void certificate_reader(KXmodel, const char *line, void *data) {
  CertificateLog *c = static_cast<CertificateLog *>(data);
  const char *p = line ? std::strstr(line, "certificate ") : nullptr;
  if (!p || !std::strstr(line, "on the unscaled model")) return;
  const char *r = std::strstr(p, "(residual ");
  if (!r || std::sscanf(r, "(residual %lf, gain %lf)", &c->residual, &c->gain) != 2) return;
  c->checks++;
  c->verified = std::strncmp(p, "certificate verifies", 20) == 0;
}

// Solves with the barrier and checks the status it ends with; an infeasible or
// unbounded verdict is solved once more without presolve, so that the barrier itself
// gives it, and its certificate must have verified on the unscaled model: residual at
// most 1e-8 of the gain (the ray of max-norm 1).
void expect_barrier_status(KXmodel m, int expected) {
  int status = 0;
  EXPECT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
  EXPECT_EQ(status, expected);
  if (expected != KX_STATUS_INFEASIBLE && expected != KX_STATUS_UNBOUNDED) return;
  CertificateLog cert;
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 1), 0);
  ASSERT_EQ(KXsetModelLogfunc(m, certificate_reader, &cert), 0);
  EXPECT_EQ(KXoptimize(m, KX_METHOD_BARRIER, &status), 0);
  EXPECT_EQ(status, expected);
  ASSERT_GE(cert.checks, 1);
  EXPECT_TRUE(cert.verified);
  EXPECT_GT(cert.gain, 0.0);
  EXPECT_GE(cert.residual, 0.0);
  EXPECT_LE(cert.residual, 1e-8 * cert.gain);
  ASSERT_EQ(KXsetModelLogfunc(m, nullptr, nullptr), 0);
}

// Adds x0^2 (the term 2 of 1/2 x'Qx) to the objective.
void load_x0_squared(KXmodel m) {
  const int rows[] = {-1}, c1[] = {0}, c2[] = {0};
  const double q[] = {2};
  ASSERT_EQ(KXloadQCData(m, 1, rows, c1, c2, q), 0);
}

int count_basic(KXmodel m, int nv, int nc) {
  std::vector<int> cs(nv), rs(nc);
  EXPECT_EQ(KXgetBasis(m, cs.data(), rs.data()), 0);
  int k = 0;
  for (int v : cs) k += v >= 0;
  for (int v : rs) k += v >= 0;
  return k;
}

TEST(Barrier, SmallLpBasicOptimalWithDuals) {
  // max 3x + 2y  s.t. x + y <= 4, x + 3y <= 6, x <= 3.5, x, y >= 0: optimum 11.5 at
  // (3.5, 0.5) with row duals (2, 0) and reduced costs (1, 0).
  for (int sense : {1, -1}) {
    EnvModel f;
    const double s = sense == -1 ? 1.0 : -1.0;
    load_dense(f.model, sense, {3 * s, 2 * s}, {{1, 1}, {1, 3}}, "LL", {4, 6}, {0, 0}, {3.5, 1e30});
    int status = 0;
    ASSERT_EQ(KXoptimize(f.model, KX_METHOD_BARRIER, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_NEAR(objective(f.model), 11.5 * (sense == -1 ? 1 : -1), 1e-7);
    std::vector<double> x(2), y(2), dj(2);
    ASSERT_EQ(KXgetPrimalSolution(f.model, x.data()), 0);
    EXPECT_NEAR(x[0], 3.5, 1e-7);
    EXPECT_NEAR(x[1], 0.5, 1e-7);
    ASSERT_EQ(KXgetDualSolution(f.model, y.data()), 0);
    ASSERT_EQ(KXgetReducedCosts(f.model, dj.data()), 0);
    // c = A'y + dj in the model's own sense.
    EXPECT_NEAR(3 * s, y[0] + y[1] + dj[0], 1e-7);
    EXPECT_NEAR(2 * s, y[0] + 3 * y[1] + dj[1], 1e-7);
    EXPECT_NEAR(std::fabs(y[0]), 2.0, 1e-7);
    EXPECT_EQ(count_basic(f.model, 2, 2), 2);
    EXPECT_EQ(info_int(f.model, KX_IINFO_BASIC_STATUS), KX_STATUS_BASIC_OPTIMAL);
  }
}

TEST(Barrier, InfeasibleAndUnboundedLp) {
  {
    EnvModel f;  // x + y >= 5, x + y <= 3
    load_dense(f.model, 1, {1, 1}, {{1, 1}, {1, 1}}, "GL", {5, 3}, {0, 0}, {1e30, 1e30});
    expect_barrier_status(f.model, KX_STATUS_INFEASIBLE);
  }
  {
    EnvModel f;  // min -x - y, x - y <= 1
    load_dense(f.model, 1, {-1, -1}, {{1, -1}}, "L", {1}, {0, 0}, {1e30, 1e30});
    expect_barrier_status(f.model, KX_STATUS_UNBOUNDED);
  }
}

TEST(Barrier, CrossingColumnBoundsAreInfeasible) {
  // x0 in [2, 1] crosses; x0 + x1 >= 1 with x1 in [0, 5].  Every method, with presolve
  // and without it (the barrier then sees the bounds as loaded), reports infeasibility,
  // in both senses.
  for (int sense : {1, -1}) {
    for (int pre : {-1, 0}) {
      for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER}) {
        EnvModel f;
        load_dense(f.model, sense, {1, 1}, {{1, 1}}, "G", {1}, {2, 0}, {1, 5});
        if (pre == 0) {
          ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
        }
        int status = -1;
        EXPECT_EQ(KXoptimize(f.model, method, &status), 0)
            << "sense " << sense << " presolve " << pre << " method " << method;
        EXPECT_EQ(status, KX_STATUS_INFEASIBLE)
            << "sense " << sense << " presolve " << pre << " method " << method;
      }
    }
  }
}

TEST(Barrier, ZeroObjectiveBasisGivesAFeasibleVertex) {
  // min 0 s.t. x0 + x1 + x2 = 1, x0 + x1 <= 1.5, x in [0, 1]: every feasible point is
  // optimal, the interior point is central (about 1/3 each), and the crossover must end
  // at a vertex its basis stands for: rows and bounds hold, m basic entries.
  for (int pre : {-1, 0}) {
    EnvModel f;
    load_dense(f.model, 1, {0, 0, 0}, {{1, 1, 1}, {1, 1, 0}}, "EL", {1, 1.5}, {0, 0, 0}, {1, 1, 1});
    if (pre == 0) {
      ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    }
    int status = 0;
    ASSERT_EQ(KXoptimize(f.model, KX_METHOD_BARRIER, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    std::vector<double> x(3);
    ASSERT_EQ(KXgetPrimalSolution(f.model, x.data()), 0);
    for (double v : x) {
      EXPECT_GE(v, -1e-9);
      EXPECT_LE(v, 1 + 1e-9);
    }
    EXPECT_NEAR(x[0] + x[1] + x[2], 1.0, 1e-9) << "presolve " << pre;
    EXPECT_LE(x[0] + x[1], 1.5 + 1e-9);
    EXPECT_EQ(count_basic(f.model, 3, 2), 2);
  }
}

constexpr double kInf = 1e30;

void load_cones(KXmodel m, const std::string &types, const std::vector<int> &beg,
                const std::vector<int> &cols) {
  ASSERT_EQ(KXloadConeData(m, static_cast<int>(types.size()), types.c_str(), beg.data(),
                           cols.data()),
            0);
}

// Checks c - A'y - dj - snx = 0, snx in the cone of the members and x'snx = 0.
void check_cone_duals(KXmodel m, const std::vector<double> &c,
                      const std::vector<std::vector<double>> &A, bool rotated,
                      const std::vector<int> &members) {
  const size_t nv = c.size(), nc = A.size();
  std::vector<double> x(nv), y(nc), dj(nv), sn(nv);
  ASSERT_EQ(KXgetPrimalSolution(m, x.data()), 0);
  ASSERT_EQ(KXgetDualSolution(m, y.data()), 0);
  ASSERT_EQ(KXgetReducedCosts(m, dj.data()), 0);
  ASSERT_EQ(KXgetReducedCostsCone(m, sn.data()), 0);
  for (size_t j = 0; j < nv; ++j) {
    double r = c[j] - dj[j] - sn[j];
    for (size_t i = 0; i < nc; ++i) r -= A[i][j] * y[i];
    EXPECT_NEAR(r, 0.0, 1e-6) << "column " << j;
  }
  double tail = 0.0, comp = 0.0;
  for (size_t k = rotated ? 2 : 1; k < members.size(); ++k) tail += sn[members[k]] * sn[members[k]];
  for (int j : members) comp += x[j] * sn[j];
  if (rotated)
    EXPECT_GE(2 * sn[members[0]] * sn[members[1]] - tail, -1e-6);
  else
    EXPECT_GE(sn[members[0]] - std::sqrt(tail), -1e-6);
  EXPECT_NEAR(comp, 0.0, 1e-6);
}

TEST(Barrier, SecondOrderConeWithDuals) {
  // min x0 s.t. x1 = 3, x2 = 4, x0 >= ||(x1, x2)||: optimum 5, duals y = (0.6, 0.8),
  // cone duals (1, -0.6, -0.8).
  EnvModel f;
  const std::vector<double> c{1, 0, 0};
  const std::vector<std::vector<double>> A{{0, 1, 0}, {0, 0, 1}};
  load_dense(f.model, 1, c, A, "EE", {3, 4}, {-kInf, -kInf, -kInf}, {kInf, kInf, kInf});
  load_cones(f.model, "Q", {0, 3}, {0, 1, 2});
  int status = 0;
  ASSERT_EQ(KXoptimize(f.model, KX_METHOD_BARRIER, &status), 0);
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
  EXPECT_NEAR(objective(f.model), 5.0, 1e-6);
  std::vector<double> y(2);
  ASSERT_EQ(KXgetDualSolution(f.model, y.data()), 0);
  EXPECT_NEAR(y[0], 0.6, 1e-6);
  EXPECT_NEAR(y[1], 0.8, 1e-6);
  check_cone_duals(f.model, c, A, false, {0, 1, 2});
}

// Fixed cone members put the cone's edge under the barrier's start: each model has its
// optimum on the boundary (the first only there, every column fixed), found with the
// optimality conditions holding.
TEST(Barrier, ConesWithFixedMembersOnTheirBoundary) {
  struct Case {
    const char *name;
    int sense;
    std::vector<double> c, l, u;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    std::vector<int> members;
    double optimum;
  };
  const Case cases[] = {
      // (t, x1, x2, x3) = (1, 0, 0, 1) fixed, 2t + x3 <= 3 tight, -x1 - 2 x3 <= 4.
      {"every column fixed", -1, {0, -1, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {{2, 0, 0, 1}, {0, -1, 0, -2}},
       {3, 4}, {0, 1, 2, 3}, 1.0},
      // max -2t - 2 x1 + 3 x2 - 3 w, t >= |(x1, x2)|, x1 = 0, x2 = w = 1, -2w <= 1: t = 1.
      {"free head, fixed members", -1, {-2, -2, 3, -3}, {0, 0, 1, 1}, {3, 0, 1, 1}, {{0, 0, 0, -2}}, {1},
       {0, 1, 2}, -2.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    EnvModel f;
    load_dense(f.model, k.sense, k.c, k.a, std::string(k.b.size(), 'L'), k.b, k.l, k.u);
    load_cones(f.model, "Q", {0, static_cast<int>(k.members.size())}, k.members);
    int status = 0;
    ASSERT_EQ(KXoptimize(f.model, KX_METHOD_BARRIER, &status), 0);
    EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL) << status;
    EXPECT_NEAR(objective(f.model), k.optimum, 1e-6);
    std::vector<double> x(k.c.size());
    ASSERT_EQ(KXgetPrimalSolution(f.model, x.data()), 0);
    for (size_t i = 0; i < k.a.size(); ++i) {
      double r = 0.0;
      for (size_t j = 0; j < x.size(); ++j) r += k.a[i][j] * x[j];
      EXPECT_LE(r, k.b[i] + 1e-7) << "row " << i;
    }
    double tail = 0.0;
    for (size_t m = 1; m < k.members.size(); ++m) tail += x[k.members[m]] * x[k.members[m]];
    EXPECT_GE(x[k.members[0]] - std::sqrt(tail), -1e-7);
  }
}

TEST(Barrier, RotatedConeWithDuals) {
  // min x1 + x2 s.t. x3 = 2, 2 x1 x2 >= x3^2: optimum 2 sqrt(2) at x1 = x2 = sqrt(2);
  // the row dual is sqrt(2).  The same model as a maximisation of -(x1 + x2).
  for (int sense : {1, -1}) {
    EnvModel f;
    const double sg = sense;
    const std::vector<double> c{sg, sg, 0};
    const std::vector<std::vector<double>> A{{0, 0, 1}};
    load_dense(f.model, sense, c, A, "E", {2}, {0, 0, -kInf}, {kInf, kInf, kInf});
    load_cones(f.model, "R", {0, 3}, {0, 1, 2});
    int status = 0;
    ASSERT_EQ(KXoptimize(f.model, KX_METHOD_BARRIER, &status), 0);
    EXPECT_NEAR(objective(f.model), sg * 2 * std::sqrt(2.0), 1e-6);
    std::vector<double> x(3), y(1);
    ASSERT_EQ(KXgetPrimalSolution(f.model, x.data()), 0);
    EXPECT_NEAR(x[0], std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(x[1], std::sqrt(2.0), 1e-5);
    ASSERT_EQ(KXgetDualSolution(f.model, y.data()), 0);
    EXPECT_NEAR(y[0], sg * std::sqrt(2.0), 1e-6);
    check_cone_duals(f.model, c, A, true, {0, 1, 2});
  }
}

TEST(Barrier, InfeasibleAndUnboundedCones) {
  {
    EnvModel f;  // x0 >= |x1|, x0 <= 1, x1 = 2
    load_dense(f.model, 1, {1, 0}, {{1, 0}, {0, 1}}, "LE", {1, 2}, {-kInf, -kInf}, {kInf, kInf});
    load_cones(f.model, "Q", {0, 2}, {0, 1});
    expect_barrier_status(f.model, KX_STATUS_INFEASIBLE);
  }
  {
    EnvModel f;  // min x1 + 0 x0, x0 >= |x1|, x0 - x2 = 0 with x2 free
    load_dense(f.model, 1, {0, 1, 0}, {{1, 0, -1}}, "E", {0}, {-kInf, -kInf, -kInf},
               {kInf, kInf, kInf});
    load_cones(f.model, "Q", {0, 2}, {0, 1});
    expect_barrier_status(f.model, KX_STATUS_UNBOUNDED);
  }
}

// min x^2 + y^2 - 2x - 4y s.t. x + y <= 1: optimum -3 at (0, 1), row dual -2.
void load_small_qp(KXmodel m) {
  load_dense(m, 1, {-2, -4}, {{1, 1}}, "L", {1}, {-kInf, -kInf}, {kInf, kInf});
  const int rows[] = {-1, -1}, c1[] = {0, 1}, c2[] = {0, 1};
  const double q[] = {2, 2};
  ASSERT_EQ(KXloadQCData(m, 2, rows, c1, c2, q), 0);
}

TEST(Barrier, ConvexQpAndItsDuals) {
  EnvModel f;
  load_small_qp(f.model);
  int status = 0;
  ASSERT_EQ(KXoptimize(f.model, KX_METHOD_BARRIER, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(objective(f.model), -3.0, 1e-7);
  std::vector<double> x(2), y(1), dj(2);
  ASSERT_EQ(KXgetPrimalSolution(f.model, x.data()), 0);
  EXPECT_NEAR(x[0], 0.0, 1e-6);
  EXPECT_NEAR(x[1], 1.0, 1e-6);
  ASSERT_EQ(KXgetDualSolution(f.model, y.data()), 0);
  EXPECT_NEAR(y[0], -2.0, 1e-6);
  EXPECT_EQ(KXcheckConvexity(f.model), 0);
}

TEST(Barrier, QuadraticConstraintRows) {
  // max x + y s.t. x^2 + y^2 <= 2 (row 0, 'L') and -(x^2) - y^2 >= -8 (row 1, 'G'):
  // optimum 2 at (1, 1); the 'G' row is slack.
  EnvModel f;
  load_dense(f.model, -1, {1, 1}, {{0, 0}, {0, 0}}, "LG", {2, -8}, {-kInf, -kInf},
             {kInf, kInf});
  const int rows[] = {0, 0, 1, 1}, c1[] = {0, 1, 0, 1}, c2[] = {0, 1, 0, 1};
  const double q[] = {2, 2, -2, -2};
  ASSERT_EQ(KXloadQCData(f.model, 4, rows, c1, c2, q), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(f.model, KX_METHOD_BARRIER, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(objective(f.model), 2.0, 1e-6);
  std::vector<double> x(2), s(2);
  ASSERT_EQ(KXgetPrimalSolution(f.model, x.data()), 0);
  EXPECT_NEAR(x[0], 1.0, 1e-5);
  EXPECT_NEAR(x[1], 1.0, 1e-5);
  ASSERT_EQ(KXgetSlacks(f.model, s.data()), 0);
  EXPECT_NEAR(s[0], 0.0, 1e-6);  // b - (x^2 + y^2)
  EXPECT_NEAR(s[1], -6.0, 1e-5);  // -8 - (-(x^2 + y^2))
  EXPECT_EQ(KXcheckConvexity(f.model), 0);
}

TEST(Barrier, InfeasibleAndUnboundedQp) {
  {
    EnvModel f;  // min x^2 s.t. x >= 2, x <= 1
    load_dense(f.model, 1, {0}, {{1}, {1}}, "GL", {2, 1}, {-kInf}, {kInf});
    load_x0_squared(f.model);
    expect_barrier_status(f.model, KX_STATUS_INFEASIBLE);
  }
  {
    EnvModel f;  // min x^2 - y s.t. x + y >= 0
    load_dense(f.model, 1, {0, -1}, {{1, 1}}, "G", {0}, {-kInf, -kInf}, {kInf, kInf});
    load_x0_squared(f.model);
    expect_barrier_status(f.model, KX_STATUS_UNBOUNDED);
  }
}

// Models without a feasible point that still have a ray of unboundedness (primal and
// dual infeasible): the ray alone, found by the barrier or by a presolve reduction,
// must not make them unbounded.
TEST(Barrier, InfeasibleModelsWithARayAreInfeasible) {
  {
    // Three cones and one row a'x >= 0.074 with a'x <= 0 on every cone point (-a lies in
    // each cone, on the boundary of the second); the second cone's ray (1, -1) keeps
    // a'x = 0 and lowers the objective by 1.265 per unit.  Reduced from a random sweep.
    for (int sense : {1, -1}) {
      EnvModel f;
      std::vector<double> c{-0.9524, 0.4879, -0.3178, -0.5923, 0.7341,
                            -0.6367, 0.6284,  -0.2570, -0.0397, 0.0099};
      for (double &v : c) v *= sense;
      load_dense(f.model, sense, c,
                 {{-3.62, -1.706, 1.905, 2.314, 0.0296, -1.25, -1.25, -4.457, -2.207, 1.965}},
                 "G", {0.074}, std::vector<double>(10, -kInf), std::vector<double>(10, kInf));
      load_cones(f.model, "QQQ", {0, 5, 7, 10}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
      expect_barrier_status(f.model, KX_STATUS_INFEASIBLE);
    }
  }
  {
    // min x^2 - y s.t. x + y >= 0 (unbounded along y), and z0 + z1 >= 2 with
    // z0 + 2 z1 <= 1, z >= 0, which no point meets.
    EnvModel f;
    load_dense(f.model, 1, {0, -1, 0, 0}, {{1, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 2}}, "GGL",
               {0, 2, 1}, {-kInf, -kInf, 0, 0}, {kInf, kInf, kInf, kInf});
    load_x0_squared(f.model);
    expect_barrier_status(f.model, KX_STATUS_INFEASIBLE);
  }
  {
    // min -y s.t. x^2 + z^2 <= 1 and z >= 2, y free.
    EnvModel f;
    load_dense(f.model, 1, {0, -1, 0}, {{0, 0, 0}, {0, 0, 1}}, "LG", {1, 2},
               {-kInf, -kInf, -kInf}, {kInf, kInf, kInf});
    const int rows[] = {0, 0}, c1[] = {0, 2}, c2[] = {0, 2};
    const double q[] = {2, 2};
    ASSERT_EQ(KXloadQCData(f.model, 2, rows, c1, c2, q), 0);
    expect_barrier_status(f.model, KX_STATUS_INFEASIBLE);
  }
}

TEST(Barrier, NonConvexQuadraticTerms) {
  // min -x^2 + y on [0, 1]^2 with x + y >= 0: not convex.
  auto load = [](KXmodel m, int sense, double q0) {
    load_dense(m, sense, {0, 1}, {{1, 1}}, "G", {0}, {0, 0}, {1, 1});
    const int rows[] = {-1}, c1[] = {0}, c2[] = {0};
    const double q[] = {q0};
    ASSERT_EQ(KXloadQCData(m, 1, rows, c1, c2, q), 0);
  };
  {
    EnvModel f;
    load(f.model, 1, -2);
    int before = 0, after = 0;
    ASSERT_EQ(KXgetModelIntParameter(f.model, KX_IPARAM_IPM_CHECK_CONVEXITY, &before), 0);
    EXPECT_EQ(KXcheckConvexity(f.model), KXERR_MODEL_NOT_CONVEX);
    ASSERT_EQ(KXgetModelIntParameter(f.model, KX_IPARAM_IPM_CHECK_CONVEXITY, &after), 0);
    EXPECT_EQ(after, before);
    int status = 0;
    EXPECT_EQ(KXoptimize(f.model, KX_METHOD_BARRIER, &status), KXERR_MODEL_NOT_CONVEX);
    EXPECT_EQ(info_int(f.model, KX_IINFO_MODEL_STATUS), KX_STATUS_NUMERICAL_ERROR);
    int convex = -1;
    ASSERT_EQ(KXgetModelIntParameter(f.model, KX_IPARAM_NLP_CONVEX, &convex), 0);
    EXPECT_EQ(convex, 0);
    // The automatic method hands the model to the nonlinear solver, which finds the
    // local minimum at x = 1, y = 0.
    ASSERT_EQ(KXoptimize(f.model, KX_METHOD_AUTO, &status), 0);
    EXPECT_EQ(status, KX_STATUS_LOCAL_OPTIMAL);
    EXPECT_NEAR(objective(f.model), -1.0, 1e-6);
  }
  {
    EnvModel f;  // the same terms maximised are concave, so convex in the model's sense
    load(f.model, -1, -2);
    EXPECT_EQ(KXcheckConvexity(f.model), 0);
    int status = 0;
    ASSERT_EQ(KXoptimize(f.model, KX_METHOD_BARRIER, &status), 0);
    // max -x^2 + y: x = 0, y = 1.
    EXPECT_NEAR(objective(f.model), 1.0, 1e-6);
  }
}

TEST(Barrier, ConvexityCheckWithoutQuadraticTerms) {
  EnvModel f;
  EXPECT_EQ(KXcheckConvexity(f.model), KXERR_MODEL_DATA_NOT_LOADED);
  load_dense(f.model, 1, {1, 1}, {{1, 1}}, "G", {1}, {0, 0}, {kInf, kInf});
  EXPECT_EQ(KXcheckConvexity(f.model), 0);
  load_cones(f.model, "Q", {0, 2}, {0, 1});
  EXPECT_EQ(KXcheckConvexity(f.model), 0);
}

TEST(Barrier, IpmSolutionKeepsTheInteriorPoint) {
  EnvModel f;
  load_dense(f.model, 1, {-3, -2}, {{1, 1}, {1, 3}}, "LL", {4, 6}, {0, 0}, {3.5, kInf});
  ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_SOLVER_IPMSOL, 1), 0);
  int status = 0;
  ASSERT_EQ(KXoptimize(f.model, KX_METHOD_BARRIER, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(objective(f.model), -11.5, 1e-6);
  EXPECT_EQ(info_int(f.model, KX_IINFO_BASIC_STATUS), KX_STATUS_UNLOADED);
}

}  // namespace

namespace {

TEST(BarrierExternalSimplex, InstalledEngineSolvesWithABasis) {
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    EnvModel f;
    load_dense(f.model, -1, {3, 2}, {{1, 1}, {1, 3}}, "LL", {4, 6}, {0, 0}, {3.5, 1e30});
    ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_SPLEX_USE_EXTERNAL, 1), 0);
    int status = 0;
    ASSERT_EQ(KXoptimize(f.model, method, &status), 0);
    EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_NEAR(objective(f.model), 11.5, 1e-7);
    EXPECT_EQ(count_basic(f.model, 2, 2), 2);
    std::vector<double> y(2), s(2);
    ASSERT_EQ(KXgetDualSolution(f.model, y.data()), 0);
    EXPECT_NEAR(y[0], 2.0, 1e-7);
    EXPECT_NEAR(y[1], 0.0, 1e-7);
    ASSERT_EQ(KXgetSlacks(f.model, s.data()), 0);
    EXPECT_NEAR(s[1], 1.0, 1e-7);  // 6 - (3.5 + 1.5)
  }
}

}  // namespace

namespace {

struct Calls {
  int barrier = 0, other = 0, answer = 0, liveIter = -1;
};

int on_progress(KXmodel model, int location, void *data) {
  Calls *c = static_cast<Calls *>(data);
  if (location == KX_LOC_BARRIER) {
    ++c->barrier;
    int it = -1;
    if (KXgetCallbackInfo(model, location, KX_IINFO_BAR_ITER, &it) == 0) c->liveIter = it;
  } else {
    ++c->other;
  }
  return c->answer;
}

TEST(BarrierProgress, EndOfStageCallAndStopRequest) {
  for (int answer : {0, -1}) {
    EnvModel f;
    load_dense(f.model, 1, {-3, -2}, {{1, 1}, {1, 3}}, "LL", {4, 6}, {0, 0}, {3.5, 1e30});
    Calls calls;
    calls.answer = answer;
    ASSERT_EQ(KXsetCallback(f.model, on_progress, &calls), 0);
    ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    int status = 0;
    const int rc = KXoptimize(f.model, KX_METHOD_BARRIER, &status);
    EXPECT_GE(calls.barrier, 1);
    EXPECT_GT(calls.liveIter, 0);  // the running task's iteration count
    if (answer == 0) {
      EXPECT_EQ(rc, 0);
      EXPECT_NEAR(objective(f.model), -11.5, 1e-7);
    } else {
      EXPECT_EQ(rc, KXERR_USER_INTERRUPT);
    }
  }
}

}  // namespace
