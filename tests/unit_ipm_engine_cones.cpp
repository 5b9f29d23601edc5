// The barrier engine on small second-order cone, rotated cone and quadratic-row
// models with hand-derived optima, the Nesterov-Todd scaling identities, and the
// infeasibility and unboundedness certificates of small LPs, QPs and SOCPs.
#include <cmath>
#include <functional>
#include <random>

#include "platform/msk/engine/cones.h"
#include "unit_ipm_engine_support.h"

namespace {

using ipm::BoundType;

// A problem built from dense rows.
struct Dense {
  std::vector<double> c;
  std::vector<std::vector<double>> a;  // rows
  std::vector<BoundType> rt, ct;
  std::vector<double> blc, buc, blx, bux;
  std::vector<std::vector<double>> q;  // dense symmetric objective quadratic (optional)
  std::vector<ipm::Cone> cones;
  std::vector<std::pair<int, std::vector<std::vector<double>>>> qrows;
};

ipm::CscMatrix lower_csc(const std::vector<std::vector<double>> &q, int n) {
  ipm::CscMatrix m;
  m.rows = m.cols = n;
  m.colStart.assign(1, 0);
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i)
      if (q[i][j] != 0.0) {
        m.rowIndex.push_back(i);
        m.value.push_back(q[i][j]);
      }
    m.colStart.push_back((int)m.rowIndex.size());
  }
  return m;
}

ipm::Problem make(const Dense &d) {
  ipm::Problem p;
  p.n = (int)d.c.size();
  p.m = (int)d.a.size();
  p.c = d.c;
  p.a.rows = p.m;
  p.a.cols = p.n;
  p.a.colStart.assign(1, 0);
  for (int j = 0; j < p.n; ++j) {
    for (int i = 0; i < p.m; ++i)
      if (d.a[i][j] != 0.0) {
        p.a.rowIndex.push_back(i);
        p.a.value.push_back(d.a[i][j]);
      }
    p.a.colStart.push_back((int)p.a.rowIndex.size());
  }
  p.rowType = d.rt;
  p.blc = d.blc;
  p.buc = d.buc;
  p.colType = d.ct;
  p.blx = d.blx;
  p.bux = d.bux;
  if (!d.q.empty()) p.q = lower_csc(d.q, p.n);
  p.cones = d.cones;
  for (auto &r : d.qrows) p.qrows.push_back({r.first, lower_csc(r.second, p.n)});
  return p;
}

std::vector<double> times_q(const ipm::CscMatrix &q, int n, const std::vector<double> &x) {
  std::vector<double> y(n, 0.0);
  if (q.colStart.empty()) return y;
  for (int j = 0; j < n; ++j)
    for (int k = q.colStart[j]; k < q.colStart[j + 1]; ++k) {
      y[q.rowIndex[k]] += q.value[k] * x[j];
      if (q.rowIndex[k] != j) y[j] += q.value[k] * x[q.rowIndex[k]];
    }
  return y;
}

bool has_lo(BoundType t) { return t == ipm::kLower || t == ipm::kRanged || t == ipm::kFixed; }
bool has_up(BoundType t) { return t == ipm::kUpper || t == ipm::kRanged || t == ipm::kFixed; }

// Cone membership of v restricted to a cone's members, with slack tol.
bool in_cone(const ipm::Cone &k, const std::vector<double> &v, double tol) {
  double t = 0.0;
  const size_t first = k.type == ipm::kRotatedCone ? 2 : 1;
  for (size_t i = first; i < k.members.size(); ++i) t += v[k.members[i]] * v[k.members[i]];
  if (k.type == ipm::kQuadraticCone) return v[k.members[0]] >= std::sqrt(t) - tol;
  const double a = v[k.members[0]], b = v[k.members[1]];
  return a >= -tol && b >= -tol && 2 * a * b >= t - tol;
}

// Optimality conditions of a returned solution: primal feasibility, the stationarity
// residual, signs of the bound duals, cone duals in the cone and complementarity.
void expect_kkt(const ipm::Problem &p, const ipm::Result &r, double tol) {
  EXPECT_LT(r.primalInf, tol);
  EXPECT_LT(r.dualInf, tol);
  for (int i = 0; i < p.m; ++i) {
    EXPECT_GE(r.slc[i], -tol);
    EXPECT_GE(r.suc[i], -tol);
    if (has_lo(p.rowType[i])) {
      EXPECT_LT(r.slc[i] * (r.xc[i] - p.blc[i]), tol);
    }
    if (has_up(p.rowType[i])) {
      EXPECT_LT(r.suc[i] * ((p.rowType[i] == ipm::kFixed ? p.blc[i] : p.buc[i]) - r.xc[i]), tol);
    }
  }
  for (int j = 0; j < p.n; ++j) {
    EXPECT_GE(r.slx[j], -tol);
    EXPECT_GE(r.sux[j], -tol);
  }
  for (const ipm::Cone &k : p.cones) {
    EXPECT_TRUE(in_cone(k, r.x, tol));
    EXPECT_TRUE(in_cone(k, r.snx, tol));
    double comp = 0.0;
    for (int j : k.members) comp += r.x[j] * r.snx[j];
    EXPECT_NEAR(comp, 0.0, tol);
  }
  EXPECT_NEAR(r.primalObj, r.dualObj, tol * (1.0 + std::fabs(r.primalObj)));
}

const BoundType F = ipm::kFree, L = ipm::kLower, U = ipm::kUpper, X = ipm::kFixed;

struct ConeCase {
  const char *name;
  std::function<Dense()> build;
  double optimum;
};

std::vector<ConeCase> cone_cases() {
  std::vector<ConeCase> v;
  // min t  s.t. t >= |(x1, x2)|, x1 = 3, x2 = 4: t = 5.  The duals are y = (3, 4)/5 and
  // s = (1, -3/5, -4/5), on the cone's boundary opposite to x.
  v.push_back({"quadratic cone, fixed tail", [] {
                 Dense d;
                 d.c = {1, 0, 0};
                 d.a = {{0, 1, 0}, {0, 0, 1}};
                 d.rt = {X, X};
                 d.blc = d.buc = {3, 4};
                 d.ct = {F, F, F};
                 d.blx = d.bux = {0, 0, 0};
                 d.cones = {{ipm::kQuadraticCone, {0, 1, 2}}};
                 return d;
               },
               5.0});
  // min x1 + x2  s.t. 2 x1 x2 >= x3^2, x3 = 2: x1 x2 >= 2, by symmetry and AM-GM
  // x1 = x2 = sqrt(2), objective 2 sqrt(2).
  v.push_back({"rotated cone", [] {
                 Dense d;
                 d.c = {1, 1, 0};
                 d.a = {{0, 0, 1}};
                 d.rt = {X};
                 d.blc = d.buc = {2};
                 d.ct = {F, F, F};
                 d.blx = d.bux = {0, 0, 0};
                 d.cones = {{ipm::kRotatedCone, {0, 1, 2}}};
                 return d;
               },
               2.0 * std::sqrt(2.0)});
  // Distance from (1, 2) to the line x + y = 0: |1 + 2| / sqrt(2).  Columns t, u, v, x, y
  // with u = x - 1, v = y - 2 and t >= |(u, v)|.
  v.push_back({"distance to a line", [] {
                 Dense d;
                 d.c = {1, 0, 0, 0, 0};
                 d.a = {{0, 1, 0, -1, 0}, {0, 0, 1, 0, -1}, {0, 0, 0, 1, 1}};
                 d.rt = {X, X, X};
                 d.blc = d.buc = {-1, -2, 0};
                 d.ct = {F, F, F, F, F};
                 d.blx = d.bux = {0, 0, 0, 0, 0};
                 d.cones = {{ipm::kQuadraticCone, {0, 1, 2}}};
                 return d;
               },
               3.0 / std::sqrt(2.0)});
  // min -x - y  s.t. x^2 + y^2 <= 2 (row 1/2 x'Qx with Q = 2I): x = y = 1, objective -2;
  // the row's dual is -1/2 (gradient (2, 2) times y equals c).
  v.push_back({"quadratic row", [] {
                 Dense d;
                 d.c = {-1, -1};
                 d.a = {{0, 0}};
                 d.rt = {U};
                 d.blc = {0};
                 d.buc = {2};
                 d.ct = {F, F};
                 d.blx = d.bux = {0, 0};
                 d.qrows = {{0, {{2, 0}, {0, 2}}}};
                 return d;
               },
               -2.0});
  // min 2x + y  s.t. x + y^2/2 ... as a quadratic row with a linear part:
  // x + 1/2 y^2 <= 0 with x >= -2: x = -2 forces |y| <= 2; objective 2x + y at y = -2,
  // x = -2 is -6, and the row x <= -y^2/2 makes any other point worse
  // (2x + y <= -y^2 + y, maximal descent at the bound x = -2 with y = -2).
  v.push_back({"quadratic row with linear part and a bound", [] {
                 Dense d;
                 d.c = {2, 1};
                 d.a = {{1, 0}};
                 d.rt = {U};
                 d.blc = {0};
                 d.buc = {0};
                 d.ct = {L, F};
                 d.blx = {-2, 0};
                 d.bux = {0, 0};
                 d.qrows = {{0, {{0, 0}, {0, 1}}}};
                 return d;
               },
               -6.0});
  // Cone members with bounds and a quadratic objective: min 1/2 (x1^2 + x2^2) + t with
  // t >= |(x1, x2)|, x1 >= 1, x2 >= 1: at the corner t = sqrt(2), objective 1 + sqrt(2)
  // (every term grows with x1, x2).
  v.push_back({"bounded cone members and a quadratic objective", [] {
                 Dense d;
                 d.c = {1, 0, 0};
                 d.a = {};
                 d.rt = {};
                 d.blc = d.buc = {};
                 d.ct = {F, L, L};
                 d.blx = {0, 1, 1};
                 d.bux = {0, 0, 0};
                 d.q = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
                 d.cones = {{ipm::kQuadraticCone, {0, 1, 2}}};
                 return d;
               },
               1.0 + std::sqrt(2.0)});
  // Fixed members put the cone's edge under the start estimate: min 2t - 3w with
  // t >= |(x1, x2)|, x1 = 0, x2 = w = 1 fixed, t in [0, 3] and the row -2w <= 1 over the
  // fixed w: t = 1, objective -1.
  v.push_back({"fixed members on the cone's edge", [] {
                 Dense d;
                 d.c = {2, 0, 0, -3};
                 d.a = {{0, 0, 0, -2}};
                 d.rt = {U};
                 d.blc = {0};
                 d.buc = {1};
                 d.ct = {ipm::kRanged, X, X, X};
                 d.blx = {0, 0, 1, 1};
                 d.bux = {3, 0, 1, 1};
                 d.cones = {{ipm::kQuadraticCone, {0, 1, 2}}};
                 return d;
               },
               -1.0});
  // Every member fixed on the cone's boundary, (t, x1, x2, x3) = (1, 0, 0, 1), with the
  // rows 2t + x3 <= 3 (tight) and -x1 - 2 x3 <= 4: min x1 - x3 = -1 at the only point.
  v.push_back({"every member fixed on the boundary", [] {
                 Dense d;
                 d.c = {0, 1, 0, -1};
                 d.a = {{2, 0, 0, 1}, {0, -1, 0, -2}};
                 d.rt = {U, U};
                 d.blc = {0, 0};
                 d.buc = {3, 4};
                 d.ct = {X, X, X, X};
                 d.blx = d.bux = {1, 0, 0, 1};
                 d.cones = {{ipm::kQuadraticCone, {0, 1, 2, 3}}};
                 return d;
               },
               -1.0});
  return v;
}

TEST(IpmEngineCones, HandDerivedOptimaAndConeDuals) {
  for (const ConeCase &k : cone_cases()) {
    SCOPED_TRACE(k.name);
    const ipm::Problem p = make(k.build());
    ipm::Result r;
    ASSERT_EQ(ipm::solve(p, ipm::Options(), r), 0);
    ASSERT_EQ(r.status, ipm::kOptimal);
    EXPECT_NEAR(r.primalObj, k.optimum, 1e-7 * (1 + std::fabs(k.optimum)));
    expect_kkt(p, r, 1e-6);
  }
  // The duals of the first case, derived in its comment.
  ipm::Result r;
  ASSERT_EQ(ipm::solve(make(cone_cases()[0].build()), ipm::Options(), r), 0);
  EXPECT_NEAR(r.y[0], 0.6, 1e-6);
  EXPECT_NEAR(r.y[1], 0.8, 1e-6);
  EXPECT_NEAR(r.snx[0], 1.0, 1e-6);
  EXPECT_NEAR(r.snx[1], -0.6, 1e-6);
  // The quadratic row's dual.
  ASSERT_EQ(ipm::solve(make(cone_cases()[3].build()), ipm::Options(), r), 0);
  EXPECT_NEAR(r.y[0], -0.5, 1e-6);
  EXPECT_NEAR(r.x[0], 1.0, 1e-6);
}

// W z = W^-1 s (= lambda) and H = W W at random interior points of a cone product.
TEST(IpmEngineCones, NesterovToddScalingIdentities) {
  ipm::ConicForm cf;
  cf.nzero = 1;
  cf.nlin = 3;
  cf.socStart = {4, 8, 11};
  cf.rows = 11;
  ipm::Cones K(cf);
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<double> s(11), z(11);
    for (int i = 0; i < 11; ++i) { s[i] = u(gen); z[i] = u(gen); }
    s[0] = z[0] = 0.0;
    for (int i = 1; i < 4; ++i) { s[i] = std::fabs(s[i]) + 0.1; z[i] = std::fabs(z[i]) + 0.1; }
    s[4] = z[4] = 2.0;
    s[8] = z[8] = 1.8;
    ipm::NtScaling nt;
    ASSERT_TRUE(K.scaling(s, z, nt));
    std::vector<double> wz(11), wis(11), back(11);
    K.apply_w(nt, z, wz);
    K.apply_winv(nt, s, wis);
    for (int i = 1; i < 11; ++i) {
      EXPECT_NEAR(wz[i], wis[i], 1e-12);
      EXPECT_NEAR(wz[i], nt.lambda[i], 1e-12);
    }
    K.apply_w(nt, wz, back);  // H z = W W z = s
    for (int i = 1; i < 11; ++i) EXPECT_NEAR(back[i], s[i], 1e-11);
    for (size_t b = 0; b + 1 < cf.socStart.size(); ++b) {
      const int a = cf.socStart[b], d = cf.socStart[b + 1] - a;
      for (int r = 0; r < d; ++r) {
        double hz = 0.0;
        for (int c = 0; c < d; ++c) hz += nt.hsoc[b][(size_t)r * d + c] * z[a + c];
        EXPECT_NEAR(hz, s[a + r], 1e-11);
      }
    }
    // lambda \ (lambda o lambda) = lambda, and the step to the boundary.
    std::vector<double> ll(11), q(11);
    K.product(nt.lambda, nt.lambda, ll);
    K.divide(nt.lambda, ll, q);
    for (int i = 1; i < 11; ++i) EXPECT_NEAR(q[i], nt.lambda[i], 1e-11);
    std::vector<double> d(11), t(11);
    for (int i = 0; i < 11; ++i) d[i] = i ? u(gen) * 5.0 : 0.0;
    const double a = K.max_step(s, d, 1e9);
    if (a < 1e9) {
      for (int i = 0; i < 11; ++i) t[i] = s[i] + a * d[i];
      EXPECT_NEAR(K.min_eig(t), 0.0, 1e-9);
      for (int i = 0; i < 11; ++i) t[i] = s[i] + 0.999 * a * d[i];
      EXPECT_GT(K.min_eig(t), 0.0);
    }
  }
}

// Primal infeasibility: A'y + slx - sux + snx = 0 with a positive bound side.
void expect_primal_certificate(const ipm::Problem &p, const ipm::Result &r) {
  ASSERT_EQ(r.status, ipm::kPrimalInfeasible);
  EXPECT_TRUE(r.certificate);
  std::vector<double> res(p.n, 0.0);
  for (int j = 0; j < p.n; ++j) {
    res[j] = r.slx[j] - r.sux[j] + r.snx[j];
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k)
      res[j] += p.a.value[k] * r.y[p.a.rowIndex[k]];
  }
  double scale = 0.0, side = 0.0;
  // One bound pair (a row's or a column's): its duals add to the bound side, and a
  // missing bound carries no dual.
  auto bound_pair = [&](BoundType type, double lo, double up, double sl, double su) {
    scale = std::max({scale, std::fabs(sl), std::fabs(su)});
    if (has_lo(type)) {
      side += lo * sl;
    } else {
      EXPECT_NEAR(sl, 0.0, 1e-9);
    }
    if (has_up(type)) {
      side -= (type == ipm::kFixed ? lo : up) * su;
    } else {
      EXPECT_NEAR(su, 0.0, 1e-9);
    }
  };
  for (int i = 0; i < p.m; ++i) bound_pair(p.rowType[i], p.blc[i], p.buc[i], r.slc[i], r.suc[i]);
  for (int j = 0; j < p.n; ++j) bound_pair(p.colType[j], p.blx[j], p.bux[j], r.slx[j], r.sux[j]);
  for (const ipm::Cone &k : p.cones) EXPECT_TRUE(in_cone(k, r.snx, 1e-9));
  EXPECT_GT(scale, 0.0);
  for (double v : res) EXPECT_LT(std::fabs(v), 1e-7 * scale);
  EXPECT_GT(side, 1e-6 * scale);
}

// Dual infeasibility: c'x < 0, Qx = 0, x a recession direction of rows, bounds, cones.
void expect_dual_certificate(const ipm::Problem &p, const ipm::Result &r) {
  ASSERT_EQ(r.status, ipm::kDualInfeasible);
  EXPECT_TRUE(r.certificate);
  double cx = 0.0, xn = 0.0;
  for (int j = 0; j < p.n; ++j) {
    cx += p.c[j] * r.x[j];
    xn = std::max(xn, std::fabs(r.x[j]));
  }
  ASSERT_GT(xn, 0.0);
  EXPECT_LT(cx, -1e-6 * xn);
  const double tol = 1e-7 * xn;
  for (double v : times_q(p.q, p.n, r.x)) EXPECT_LT(std::fabs(v), tol);
  std::vector<double> ax(p.m, 0.0);
  for (int j = 0; j < p.n; ++j)
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k)
      ax[p.a.rowIndex[k]] += p.a.value[k] * r.x[j];
  for (int i = 0; i < p.m; ++i) {
    if (has_lo(p.rowType[i])) {
      EXPECT_GT(ax[i], -tol);
    }
    if (has_up(p.rowType[i])) {
      EXPECT_LT(ax[i], tol);
    }
  }
  for (int j = 0; j < p.n; ++j) {
    if (has_lo(p.colType[j])) {
      EXPECT_GT(r.x[j], -tol);
    }
    if (has_up(p.colType[j])) {
      EXPECT_LT(r.x[j], tol);
    }
  }
  for (const ipm::Cone &k : p.cones) EXPECT_TRUE(in_cone(k, r.x, tol));
}

// Solves d with the default options and hands the problem and result to check.
void solve_and_check(const Dense &d, void (*check)(const ipm::Problem &, const ipm::Result &)) {
  const ipm::Problem p = make(d);
  ipm::Result r;
  ASSERT_EQ(ipm::solve(p, ipm::Options(), r), 0);
  check(p, r);
}

TEST(IpmEngineCones, InfeasibilityCertificates) {
  // LP: x1 + x2 <= 1 and x1 + x2 >= 2, x >= 0.
  {
    Dense d;
    d.c = {1, 1};
    d.a = {{1, 1}, {1, 1}};
    d.rt = {U, L};
    d.blc = {0, 2};
    d.buc = {1, 0};
    d.ct = {L, L};
    d.blx = {0, 0};
    d.bux = {0, 0};
    solve_and_check(d, expect_primal_certificate);
    // The same with a quadratic objective.
    d.q = {{2, 0}, {0, 1}};
    solve_and_check(d, expect_primal_certificate);
  }
  // LP with column bounds only in conflict with an equality: x1 + x2 = 5, 0 <= x <= 2.
  {
    Dense d;
    d.c = {1, -1};
    d.a = {{1, 1}};
    d.rt = {X};
    d.blc = d.buc = {5};
    d.ct = {ipm::kRanged, ipm::kRanged};
    d.blx = {0, 0};
    d.bux = {2, 2};
    solve_and_check(d, expect_primal_certificate);
  }
  // SOCP: t >= |x|, x = 3, t <= 2.
  {
    Dense d;
    d.c = {1, 0};
    d.a = {{0, 1}};
    d.rt = {X};
    d.blc = d.buc = {3};
    d.ct = {U, F};
    d.blx = {0, 0};
    d.bux = {2, 0};
    d.cones = {{ipm::kQuadraticCone, {0, 1}}};
    solve_and_check(d, expect_primal_certificate);
  }
}

TEST(IpmEngineCones, UnboundednessCertificates) {
  // LP: min -x1 s.t. x1 - x2 <= 1, x >= 0.
  {
    Dense d;
    d.c = {-1, 0};
    d.a = {{1, -1}};
    d.rt = {U};
    d.blc = {0};
    d.buc = {1};
    d.ct = {L, L};
    d.blx = {0, 0};
    d.bux = {0, 0};
    solve_and_check(d, expect_dual_certificate);
  }
  // QP: min x1^2 - x2 with x1 + x2 >= 0, x2 free.
  {
    Dense d;
    d.c = {0, -1};
    d.a = {{1, 1}};
    d.rt = {L};
    d.blc = {0};
    d.buc = {0};
    d.ct = {F, F};
    d.blx = d.bux = {0, 0};
    d.q = {{2, 0}, {0, 0}};
    solve_and_check(d, expect_dual_certificate);
  }
  // SOCP: min x s.t. t >= |x|, t free: x -> -inf along (t, x) = (1, -1).
  {
    Dense d;
    d.c = {0, 1};
    d.a = {};
    d.rt = {};
    d.ct = {F, F};
    d.blx = d.bux = {0, 0};
    d.cones = {{ipm::kQuadraticCone, {0, 1}}};
    solve_and_check(d, expect_dual_certificate);
  }
}

// Bad input is reported, not solved: a member in two cones, a row index out of range,
// bounds in the wrong order, a non-convex quadratic row.
TEST(IpmEngineCones, InvalidInput) {
  Dense d = cone_cases()[0].build();
  auto check = [](const ipm::Problem &p) {
    ipm::Result r;
    ASSERT_EQ(ipm::solve(p, ipm::Options(), r), 0);
    EXPECT_EQ(r.status, ipm::kInvalidInput);
  };
  ipm::Problem p = make(d);
  p.cones.push_back({ipm::kQuadraticCone, {1, 2}});
  check(p);
  p = make(d);
  p.a.rowIndex[0] = 7;
  check(p);
  p = make(d);
  p.colType[0] = ipm::kRanged;
  p.blx[0] = 2;
  p.bux[0] = 1;
  check(p);
  Dense e = cone_cases()[3].build();
  e.qrows[0].second = {{-2, 0}, {0, 2}};
  check(make(e));
}

}  // namespace

namespace {

// An LP with the cases a presolve would remove: a free column, a fixed column, an empty
// row, a ranged row, a column without entries and a column in every row.
//   min x1 + 2 x2 - x3 + 10 x6   (x5 has no entries and no cost)
//   r0: x1 + x2 + x3 + x6 in [1, 3],  r1: empty, in [-1, 1],  r2: x3 - x4 + x6 = 0
//   x1 free, x2 >= 0, x3 >= 0, x4 = 1, x5 free, x6 >= 0
// x3 = 1 - x6, so x1 + x2 >= 0 and the objective is x1 + 2 x2 + 11 x6 - 1 with
// x1 >= -x2: x1 = -x2 leaves x2 + 11 x6 - 1, minimal -1 at x2 = x6 = 0.
Dense presolve_free_lp() {
  Dense d;
  d.c = {1, 2, -1, 0, 0, 10};
  d.a = {{1, 1, 1, 0, 0, 1}, {0, 0, 0, 0, 0, 0}, {0, 0, 1, -1, 0, 1}};
  d.rt = {ipm::kRanged, ipm::kRanged, X};
  d.blc = {1, -1, 0};
  d.buc = {3, 1, 0};
  d.ct = {F, L, L, X, F, L};
  d.blx = {0, 0, 0, 1, 0, 0};
  d.bux = {0, 0, 0, 1, 0, 0};
  return d;
}

TEST(IpmEngineLp, FreeFixedEmptyAndRangedParts) {
  const ipm::Problem p = make(presolve_free_lp());
  ipm::Options opt;
  opt.crossover = true;
  ipm::Result r;
  ASSERT_EQ(ipm::solve(p, opt, r), 0);
  ASSERT_EQ(r.status, ipm::kOptimal);
  EXPECT_NEAR(r.primalObj, -1.0, 1e-8);
  EXPECT_NEAR(r.x[2], 1.0, 1e-7);
  EXPECT_NEAR(r.x[3], 1.0, 1e-9);
  ASSERT_TRUE(r.hasBasis);
  int basic = 0;
  for (auto s : r.colStatus) basic += s == ipm::kBasic;
  for (auto s : r.rowStatus) basic += s == ipm::kBasic;
  EXPECT_EQ(basic, p.m);
  // The empty row with 0 outside its range makes the problem infeasible.
  Dense d = presolve_free_lp();
  d.blc[1] = 0.5;
  ASSERT_EQ(ipm::solve(make(d), ipm::Options(), r), 0);
  expect_primal_certificate(make(d), r);
}

int stop_at_two(const ipm::Progress &pg, void *user) {
  ++*static_cast<int *>(user);
  return pg.iteration >= 2;
}
void count_lines(const char *line, void *user) {
  EXPECT_NE(line, nullptr);
  ++*static_cast<int *>(user);
}

// The progress callback sees every iteration and can stop the solve; the log sink
// receives the iteration log.
TEST(IpmEngineLp, ProgressCallbackStopsAndLogLines) {
  const ipm::Problem p = make(cone_cases()[2].build());
  int calls = 0, lines = 0;
  ipm::Options opt;
  opt.progress = stop_at_two;
  opt.progressUser = &calls;
  opt.verbosity = 2;
  opt.log = count_lines;
  opt.logUser = &lines;
  ipm::Result r;
  ASSERT_EQ(ipm::solve(p, opt, r), 0);
  EXPECT_EQ(r.status, ipm::kStopped);
  EXPECT_EQ(calls, 3);
  EXPECT_GE(lines, 4);
  // Without the callback the same problem is solved, with iteration limit 1 it is not.
  opt.progress = nullptr;
  opt.maxIterations = 1;
  ASSERT_EQ(ipm::solve(p, opt, r), 0);
  EXPECT_EQ(r.status, ipm::kIterationLimit);
}

}  // namespace
