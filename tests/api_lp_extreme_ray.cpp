// Extreme rays of unbounded LPs: the direction KXgetExtremeRay returns must keep every
// row and bound satisfiable at any step and improve the objective.  The basis a primal
// solve ends with when it finds a ray is not optimal, so columns other than the one
// that runs away may price attractively while a basic variable stops them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

// The largest relative violation of the ray conditions by the column part d of a ray of
// the model: rows 'L' may not rise, 'G' not fall, 'E' not move (a row whose right-hand
// side lies at the infinity on its open side bounds nothing); no column moves towards
// a finite bound.  *gain is c'd in the sense that improves (positive when it does).
double ray_violation(KXmodel m, const std::vector<double> &d, double *gain) {
  int n = 0, rows = 0, nz = 0, sense = 1;
  KXgetDimensions(m, &n, &rows, nullptr, &nz, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  std::vector<double> c(n + 1), b(rows + 1), a(nz + 1), l(n + 1), u(n + 1);
  std::vector<int> beg(n + 1), cnt(n + 1), idx(nz + 1);
  std::vector<char> types(rows + 1);
  EXPECT_EQ(KXgetLPData(m, &sense, nullptr, c.data(), b.data(), types.data(), beg.data(),
                        cnt.data(), a.data(), idx.data(), l.data(), u.data()),
            0);
  double size = 0;
  for (int j = 0; j < n; ++j) size = std::max(size, std::fabs(d[j]));
  if (size == 0) return 1.0;
  double worst = 0, cd = 0;
  std::vector<double> act(rows, 0.0), mag(rows, 0.0);
  for (int j = 0; j < n; ++j) {
    const double dj = d[j] / size;
    cd += c[j] * dj;
    if (dj > 0 && u[j] < 1e30) worst = std::max(worst, dj);
    if (dj < 0 && l[j] > -1e30) worst = std::max(worst, -dj);
    for (int k = beg[j]; k < beg[j] + cnt[j]; ++k) {
      act[idx[k]] += a[k] * dj;
      mag[idx[k]] += std::fabs(a[k] * dj);
    }
  }
  for (int i = 0; i < rows; ++i) {
    if ((types[i] == 'L' && b[i] >= 1e30) || (types[i] == 'G' && b[i] <= -1e30)) continue;
    const double v = types[i] == 'L' ? act[i] : types[i] == 'G' ? -act[i]
                     : types[i] == 'E' ? std::fabs(act[i]) : 0.0;
    worst = std::max(worst, v / std::max(1.0, mag[i]));
  }
  *gain = sense == KX_MAX ? cd : -cd;
  return worst;
}

TEST(LpExtremeRay, BlockedAttractiveColumnIsNotTheRay) {
  // min -x0 - 2 x1 s.t. x0 <= 1, x1 - x2 >= -1, x >= 0: x1 runs away; x0 still prices
  // attractively at the end but its row stops it.
  EnvModel f;
  const double c[3] = {-1, -2, 0}, b[2] = {1, -1}, l[3] = {0, 0, 0}, u[3] = {1e30, 1e30, 1e30};
  const int beg[4] = {0, 1, 2, 3}, rows[3] = {0, 1, 1};
  const double a[3] = {1, 1, -1};
  ASSERT_EQ(KXloadLPData(f.model, 2, 3, KX_MIN, 0, c, b, "LG", 3, beg, nullptr, a, rows, l, u), 0);
  ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int st = 0;
  KXoptimize(f.model, KX_METHOD_PRIMAL_SIMPLEX, &st);
  ASSERT_EQ(st, KX_STATUS_UNBOUNDED);
  int index = -99;
  std::vector<double> d(3), r(2);
  ASSERT_EQ(KXgetExtremeRay(f.model, &index, d.data(), r.data()), 0);
  double gain = 0;
  EXPECT_LE(ray_violation(f.model, d, &gain), 1e-12);
  EXPECT_GT(gain, 0);
  EXPECT_EQ(index, 1);
  EXPECT_NEAR(d[0], 0, 1e-12);
}

TEST(LpExtremeRay, NetlibModelsMaximisedGiveRays) {
  // Netlib models with the objective negated are unbounded; on these the first column
  // that prices attractively at the primal simplex's end is blocked (scrs8: every one
  // is, and the ray is the ratio test's own column).
  if (!std::getenv("KAVOR_DATA_DIR")) GTEST_SKIP() << "KAVOR_DATA_DIR not set";
  const std::string root = std::getenv("KAVOR_DATA_DIR");
  const std::pair<const char *, const char *> models[] = {
      {"lp", "blend"},        {"lp", "israel"},        {"lp", "sctap2"},
      {"lp", "scagr7"},       {"lp-more", "scsd1"},    {"lp-more", "standata"},
      {"lp-more", "scrs8"}};
  for (const auto &[sub, name] : models) {
    SCOPED_TRACE(name);
    const std::string path = root + "/" + sub + "/" + name + ".mps";
    struct stat sb;
    if (stat(path.c_str(), &sb) != 0) {
      // lp-more is optional; the lp folder is not.
      EXPECT_STREQ(sub, "lp-more") << path;
      continue;
    }
    EnvModel f;
    ASSERT_EQ(KXreadMPSFile(f.model, path.c_str(), 1), 0);
    int n = 0;
    KXgetDimensions(f.model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr);
    std::vector<double> c(n);
    std::vector<int> cols(n);
    ASSERT_EQ(KXgetLPData(f.model, nullptr, nullptr, c.data(), nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    for (int j = 0; j < n; ++j) {
      cols[j] = j;
      c[j] = -c[j];
    }
    ASSERT_EQ(KXmodifyObjective(f.model, n, cols.data(), c.data()), 0);
    ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    int st = 0;
    KXoptimize(f.model, KX_METHOD_PRIMAL_SIMPLEX, &st);
    ASSERT_EQ(st, KX_STATUS_UNBOUNDED);
    int index = 0;
    std::vector<double> d(n);
    ASSERT_EQ(KXgetExtremeRay(f.model, &index, d.data(), nullptr), 0);
    double gain = 0;
    EXPECT_LE(ray_violation(f.model, d, &gain), 1e-9);
    EXPECT_GT(gain, 0);
  }
}

// The row part r of a ray must be the move of each row's logical: for an 'L' row
// r = -(A d), for a 'G' row r = A d (its surplus), 0 for an equality row.  Returns the
// largest mismatch relative to the row's entry sizes.
double row_part_mismatch(KXmodel m, const std::vector<double> &d, const std::vector<double> &r) {
  int n = 0, rows = 0, nz = 0;
  KXgetDimensions(m, &n, &rows, nullptr, &nz, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  std::vector<double> a(nz + 1);
  std::vector<int> beg(n + 1), cnt(n + 1), idx(nz + 1);
  std::vector<char> types(rows + 1);
  EXPECT_EQ(KXgetLPData(m, nullptr, nullptr, nullptr, nullptr, types.data(), beg.data(),
                        cnt.data(), a.data(), idx.data(), nullptr, nullptr),
            0);
  std::vector<double> act(rows, 0.0), mag(rows, 0.0);
  for (int j = 0; j < n; ++j)
    for (int k = beg[j]; k < beg[j] + cnt[j]; ++k) {
      act[idx[k]] += a[k] * d[j];
      mag[idx[k]] += std::fabs(a[k] * d[j]);
    }
  double worst = 0;
  for (int i = 0; i < rows; ++i) {
    const double want = types[i] == 'L' ? -act[i] : types[i] == 'G' ? act[i] : 0.0;
    worst = std::max(worst, std::fabs(r[i] - want) / std::max(1.0, mag[i]));
  }
  return worst;
}

TEST(LpExtremeRay, RayImprovesAndKeepsRowsAndBounds) {
  // Small LPs on which the primal simplex (presolve off) ends unbounded where the ray
  // comes from a free nonbasic column (seeds 50 and 222: no column at a bound prices
  // attractively, so the ray was refused with 2015), or where a 'G' row's surplus
  // with a positive dual value in a minimisation (a negative one in a maximisation)
  // was taken as the ray although raising it worsens the objective (seeds 45, 393).
  // Rows and columns as the random generator of the ray sweep made them.
  constexpr double kInf = 1e30;
  struct Case {
    const char *name;
    int sense;
    const char *types;
    std::vector<double> b, c, l, u;
    std::vector<int> beg, idx;
    std::vector<double> a;
  };
  const Case cases[] = {
      {"seed 45", KX_MIN, "GLGLLG", {-3, -8, 6, 4, -8, -8}, {1, -1, 1, 5, 5, -2}, {-kInf, -kInf, -kInf, 0, 0, 0}, {-2, kInf, -1, kInf, kInf, kInf}, {0, 2, 5, 8, 10, 14, 18}, {0, 4, 0, 4, 5, 0, 1, 2, 2, 4, 0, 2, 3, 5, 0, 1, 3, 5}, {3, 1, 1, -2, 3, -3, 1, 1, 4, 2, 1, 1, 4, 2, 4, 1, 1, 1}},
      {"seed 50", KX_MIN, "E", {-4}, {-5, 0, 1, 4, -5, 0}, {-kInf, 0, 0, -kInf, -3, 0}, {kInf, kInf, 1, kInf, -1, 1}, {0, 1, 1, 2, 3, 3, 4}, {0, 0, 0, 0}, {4, -4, -2, -1}},
      {"seed 222", KX_MAX, "GEGE", {-5, 4, 7, 5}, {1, 4, 4, -2}, {0, -kInf, -kInf, 0}, {kInf, kInf, kInf, kInf}, {0, 1, 2, 3, 5}, {1, 3, 2, 1, 3}, {1, 3, 1, 1, 4}},
      {"seed 393", KX_MAX, "EEGLL", {-1, 2, -3, -8, 11}, {-3, 3, 1, -3, 2, 1, 5}, {-2, -kInf, -kInf, 0, -kInf, -kInf, -kInf}, {2, kInf, -2, kInf, -1, kInf, kInf}, {0, 3, 5, 7, 11, 13, 16, 18}, {0, 1, 4, 1, 4, 1, 3, 0, 1, 3, 4, 2, 3, 0, 1, 3, 1, 2}, {1, 4, -4, -1, 4, 2, 2, -4, 4, 1, 2, -4, -1, 3, -2, -1, 4, -2}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const int rows = static_cast<int>(k.b.size()), n = static_cast<int>(k.c.size());
    EnvModel f;
    ASSERT_EQ(KXloadLPData(f.model, rows, n, k.sense, 0, k.c.data(), k.b.data(), k.types,
                           static_cast<int>(k.a.size()), k.beg.data(), nullptr, k.a.data(),
                           k.idx.data(), k.l.data(), k.u.data()),
              0);
    ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    int st = 0;
    ASSERT_EQ(KXoptimize(f.model, KX_METHOD_PRIMAL_SIMPLEX, &st), 0);
    ASSERT_EQ(st, KX_STATUS_UNBOUNDED);
    int index = -99;
    std::vector<double> d(n), r(rows);
    const int rc = KXgetExtremeRay(f.model, &index, d.data(), r.data());
    EXPECT_EQ(rc, 0);
    if (rc != 0) continue;
    double gain = 0;
    EXPECT_LE(ray_violation(f.model, d, &gain), 1e-9);
    EXPECT_GT(gain, 1e-9);
    EXPECT_LE(row_part_mismatch(f.model, d, r), 1e-9);
    // The index names the entering column or row, whose own component is +-1.
    EXPECT_GE(index, -rows);
    EXPECT_LT(index, n);
    if (index >= -rows && index < n) {
      EXPECT_EQ(std::fabs(index >= 0 ? d[index] : r[-1 - index]), 1.0);
    }
  }
}

TEST(LpExtremeRay, BoxedColumnIsNotTakenAsTheRay) {
  // The primal simplex ends unbounded (presolve off) on this badly scaled LP (seed 1304
  // of the ray sweep) with the boxed column 6 ([0, 40000]) pricing attractively first;
  // the ray is row 1's surplus with column 7 (free) running away.  The boxed column was
  // returned.  (The sweep's model also had an entry of -9e-8 of column 7 in row 3,
  // beside the row's -4e8: that entry stops column 7 after a long step, and the model
  // then has an optimum, -7.5556e26 by an exact rational simplex; it is left out here.)
  constexpr double kInf = 1e30;
  const int rows = 5, n = 9;
  const double b[rows] = {6, 9, 3, 9, 0.002};
  const double c[n] = {-5, 0.0005, -4, -200000, 1, 2, 0, 1, 3};
  const double l[n] = {-3, 0, 0, 0, 2, -1e+10, 0, -kInf, 0};
  const double u[n] = {-3, 0, kInf, kInf, kInf, 7e+10, 40000, kInf, 0.09};
  const int beg[n + 1] = {0, 4, 7, 11, 12, 14, 17, 19, 21, 23};
  const int idx[23] = {0, 2, 3, 4, 0, 2, 4, 0, 2, 3, 4, 4, 2, 3, 1, 3, 4, 0, 4, 1, 4, 2, 3};
  const double a[23] = {20,   -6,   2,      -0.007, 4,      -4,     0.005,     8,
                        9,    9,    -0.003, 100,    -1.56,  -7,     -1,        -4e+08,
                        0.001, -0.000219, -1e-06, 400, -0.009, 0.443571, -0.7};
  EnvModel f;
  ASSERT_EQ(KXloadLPData(f.model, rows, n, KX_MIN, 0, c, b, "GGLGL", 23, beg, nullptr, a, idx, l, u), 0);
  ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int st = 0;
  ASSERT_EQ(KXoptimize(f.model, KX_METHOD_PRIMAL_SIMPLEX, &st), 0);
  ASSERT_EQ(st, KX_STATUS_UNBOUNDED);
  int index = -99;
  std::vector<double> d(n), r(rows);
  ASSERT_EQ(KXgetExtremeRay(f.model, &index, d.data(), r.data()), 0);
  double size = 0, cd = 0;
  for (int j = 0; j < n; ++j) size = std::max(size, std::fabs(d[j]));
  ASSERT_GT(size, 0);
  std::vector<double> act(rows, 0.0), big(rows, 0.0);
  for (int j = 0; j < n; ++j) {
    SCOPED_TRACE(j);
    cd += c[j] * d[j];
    if (u[j] < kInf) {
      EXPECT_LE(d[j] / size, 1e-9);
    }
    if (l[j] > -kInf) {
      EXPECT_GE(d[j] / size, -1e-9);
    }
    for (int k = beg[j]; k < beg[j + 1]; ++k) {
      act[idx[k]] += a[k] * d[j];
      big[idx[k]] = std::max(big[idx[k]], std::fabs(a[k]));
    }
  }
  EXPECT_LT(cd, 0);
  const char *types = "GGLGL";
  for (int i = 0; i < rows; ++i) {
    SCOPED_TRACE(i);
    const double v = types[i] == 'L' ? act[i] : -act[i];
    EXPECT_LE(v, 1e-9 * big[i] * size);
  }
  EXPECT_LE(row_part_mismatch(f.model, d, r), 1e-9);
}

TEST(LpExtremeRay, NoFalseRayAfterAnOptimalOrInfeasibleVerdict) {
  // After an optimal verdict no ray exists: the call reports 2015 (no improving
  // direction).  After an infeasible one a direction may still prove the dual
  // infeasible, but whatever is returned with 0 must be a ray.  Random LPs of the
  // ray sweep (class 0, seeds 10 and 3): on the first a 'G' row's surplus was returned
  // as a ray of the optimal LP, on the second a blocked direction after the dual
  // simplex's infeasible verdict.
  constexpr double kInf = 1e30;
  struct Case {
    const char *name;
    int method, status;
    const char *types;
    std::vector<double> b, c, l, u;
    std::vector<int> beg, idx;
    std::vector<double> a;
  };
  const Case cases[] = {
      {"seed 10", KX_METHOD_PRIMAL_SIMPLEX, KX_STATUS_BASIC_OPTIMAL, "LLGEGL",
       {1.3000000000000003e-07, 7000, -0.059999999999999998, 1, 0.001, 3.0000000000000004},
       {0.040000000000000001, 1, -2.0000000000000002e-05, 5, 2, 4, -5},
       {-kInf, -kInf, 0, 0, -kInf, -kInf, 1},
       {kInf, kInf, kInf, 8, 3, kInf, 1.00007},
       {0, 3, 6, 7, 11, 14, 16, 21},
       {2, 4, 5, 1, 2, 4, 0, 0, 1, 3, 5, 0, 4, 5, 2, 4, 0, 1, 2, 4, 5},
       {5, -200, 10, -5000, -9, 0.059999999999999998, 1.0000000000000001e-09,
        -0.00060000000000000006, -4822.8571428571431, 100, 12.657142857142858,
        -0.00080000000000000004, 0.040000000000000001, -30, 2, -0.019285714285714285, -0.0001,
        -7000, 10, 0.036600000000000001, -60}},
      {"seed 3", KX_METHOD_DUAL_SIMPLEX, KX_STATUS_INFEASIBLE, "GLLL",
       {80, -50, -0.5, 5000000},
       {-4, 0.002, -0.001, 4, -0.029999999999999999, -4000, 5, 3.0000000000000004e-05},
       {-kInf, -99999.999999999985, 0, 0, 0, 0, 0, 0},
       {5, 300000, 80, 4.0000000000000001e-10, 8, kInf, 9, kInf},
       {0, 3, 5, 6, 8, 9, 13, 14, 16},
       {0, 2, 3, 2, 3, 0, 0, 2, 0, 0, 1, 2, 3, 0, 0, 2},
       {-10, 6, 0.60000000000000009, 3.0000000000000004e-05, 3.0000000000000004e-05, 100000000,
        -70, -10, 10, -86628.571428571435, 60000, 7000, 6000, 50, 0.0040000000000000001,
        -0.40000000000000002}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const int rows = static_cast<int>(k.b.size()), n = static_cast<int>(k.c.size());
    EnvModel f;
    ASSERT_EQ(KXloadLPData(f.model, rows, n, KX_MIN, 0, k.c.data(), k.b.data(), k.types,
                           static_cast<int>(k.a.size()), k.beg.data(), nullptr, k.a.data(),
                           k.idx.data(), k.l.data(), k.u.data()),
              0);
    ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
    int st = 0;
    ASSERT_EQ(KXoptimize(f.model, k.method, &st), 0);
    ASSERT_EQ(st, k.status);
    int index = -99;
    std::vector<double> d(n), r(rows);
    const int rc = KXgetExtremeRay(f.model, &index, d.data(), r.data());
    if (k.status == KX_STATUS_BASIC_OPTIMAL) {
      EXPECT_EQ(rc, KXERR_INTERNAL_ERROR);
    }
    if (rc != 0) continue;
    double gain = 0;
    EXPECT_LE(ray_violation(f.model, d, &gain), 1e-9);
    EXPECT_GT(gain, 1e-9);
  }
}

TEST(LpExtremeRay, EnteringColumnNeverMovesTowardsItsOwnBound) {
  // The ray's index names the column that enters; it moves by exactly 1, so a finite
  // bound of its own in that direction stops the ray however large the basic
  // components beside it are (here near 2e9, which made the move look like rounding).
  EnvModel f;
  const std::string path = std::string(KAVOR_TEST_DATA) + "/lp_scaled_boxed_entering_ray.mps";
  ASSERT_EQ(KXreadMPSFile(f.model, path.c_str(), 0), 0);
  int n = 0, rows = 0;
  KXgetDimensions(f.model, &n, &rows, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr);
  std::vector<double> l(n), u(n);
  ASSERT_EQ(KXgetLPData(f.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, l.data(), u.data()),
            0);
  ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  int st = 0;
  ASSERT_EQ(KXoptimize(f.model, KX_METHOD_PRIMAL_SIMPLEX, &st), 0);
  ASSERT_EQ(st, KX_STATUS_UNBOUNDED);
  int index = -99;
  std::vector<double> d(n), r(rows);
  ASSERT_EQ(KXgetExtremeRay(f.model, &index, d.data(), r.data()), 0);
  ASSERT_GE(index, -rows);
  ASSERT_LT(index, n);
  if (index >= 0) {
    EXPECT_EQ(std::fabs(d[index]), 1.0);
    if (d[index] > 0) {
      EXPECT_GE(u[index], 1e30) << "column " << index;
    }
    if (d[index] < 0) {
      EXPECT_LE(l[index], -1e30) << "column " << index;
    }
  }
  double gain = 0;
  EXPECT_LE(ray_violation(f.model, d, &gain), 1e-9);
  EXPECT_GT(gain, 0);
  EXPECT_LE(row_part_mismatch(f.model, d, r), 1e-9);
}

// Row FAR ('L' at 1e30) bounds nothing, yet rays that raise it were measured as
// blocked by it.  With every candidate "blocked" the least blocked one was returned:
// x1 with the basic x10 running down to its bound 0 in row R3.  The model is
// unbounded (Clp): x3 = t / 3 with row R0's surplus at t keeps every row and lowers
// the objective by t.  Each method and presolve level must give the verdict, and an
// unbounded one a ray.
TEST(LpExtremeRay, RowAtInfinityDoesNotBlockTheRay) {
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}) {
    for (int level : {0, -1}) {
      SCOPED_TRACE("method " + std::to_string(method) + " presolve " + std::to_string(level));
      EnvModel f;
      const std::string path = std::string(KAVOR_TEST_DATA) + "/lp_ray_row_at_infinity.mps";
      ASSERT_EQ(KXreadMPSFile(f.model, path.c_str(), 0), 0);
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(f.model, KX_IPARAM_LP_PRELEVEL, level), 0);
      }
      int st = 0;
      ASSERT_EQ(KXoptimize(f.model, method, &st), 0);
      ASSERT_TRUE(st == KX_STATUS_UNBOUNDED || st == KX_STATUS_INFORUNB) << "status " << st;
      if (st != KX_STATUS_UNBOUNDED) continue;
      int index = -99;
      std::vector<double> d(4), r(4);
      ASSERT_EQ(KXgetExtremeRay(f.model, &index, d.data(), r.data()), 0);
      double gain = 0;
      EXPECT_LE(ray_violation(f.model, d, &gain), 1e-9);
      EXPECT_GT(gain, 0);
      EXPECT_LE(row_part_mismatch(f.model, d, r), 1e-9);
    }
  }
}

}  // namespace
