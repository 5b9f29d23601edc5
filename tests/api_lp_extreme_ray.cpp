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
// the model: rows 'L' may not rise, 'G' not fall, 'E' not move; no column moves towards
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

}  // namespace
