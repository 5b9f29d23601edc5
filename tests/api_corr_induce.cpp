// Correlation induction through the public interface: Pearson, Kendall and Spearman
// targets on Latin hypercube samples of 1,000 points reach the target and keep every
// sample's points; the identity target, either triangle, matrices that need repair,
// the argument checks; and the distribution median of KXsampGetInfo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kavor.h"

namespace {

struct Env {
  KXenv env = nullptr;
  Env() {
    int err = 0;
    env = KXcreateEnv(&err);
  }
  ~Env() { KXdeleteEnv(&env); }
};

// A sample with its own type-6 generator seeded with seed, holding n Latin hypercube
// points.
struct Samp {
  KXsamp s = nullptr;
  KXrg g = nullptr;  // owned when the sample has a generator of its own
  Samp(KXenv env, int code, std::vector<double> params, int n, unsigned seed, KXrg shared = nullptr) {
    int err = -1;
    s = KXsampCreate(env, code, &err);
    for (size_t i = 0; i < params.size(); ++i) KXsampSetDistrParam(s, static_cast<int>(i), params[i]);
    if (!shared) {
      g = KXcreateRG(env, KX_RG_MT19937);
      KXsetRGSeed(g, seed);
    }
    KXsampSetRG(s, shared ? shared : g);
    EXPECT_EQ(KXsampGenerate(s, KX_VARCONTROL_LATIN_HYPERCUBE, n), 0);
  }
  ~Samp() {
    KXsampDelete(&s);
    KXdisposeRG(&g);
  }
  std::vector<double> points() const {
    int n = 0;
    EXPECT_EQ(KXsampGetPoints(s, &n, nullptr), 0);
    std::vector<double> p(n);
    KXsampGetPoints(s, &n, p.data());
    return p;
  }
  std::vector<double> induced() const {
    int n = 0;
    double *p = nullptr;
    if (KXsampGetCIPointsPtr(s, &n, &p) != 0 || !p) return {};
    return std::vector<double>(p, p + n);
  }
};

std::vector<double> sorted(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The off-diagonal entry of a 2 x 2 correlation of the points (flag 0) or the induced
// points (flag 1).
double pair_corr(KXsamp a, KXsamp b, int flag, int type) {
  KXsamp s[2] = {a, b};
  int nnz = 0, rows[3], cols[3];
  double vals[3];
  EXPECT_EQ(KXsampGetCorrelationMatrix(s, 2, flag, type, &nnz, rows, cols, vals), 0);
  for (int e = 0; e < nnz; ++e)
    if (rows[e] == 1 && cols[e] == 0) return vals[e];
  return 0.0;
}

struct InduceCase {
  const char *name;
  int type;
  double target;
  int secondCode;  // of the second sample: normal or uniform
};

TEST(CorrInduce, LatinHypercubeSamplesReachTheTargetAndKeepTheirPoints) {
  const InduceCase cases[] = {
      {"spearman normal-uniform", KX_CORR_SPEARMAN, 0.8, KX_DIST_UNIFORM},
      {"pearson normal-normal", KX_CORR_PEARSON, 0.8, KX_DIST_NORMAL},
      {"kendall normal-normal", KX_CORR_KENDALL, 0.5, KX_DIST_NORMAL},
  };
  for (const InduceCase &c : cases) {
    SCOPED_TRACE(c.name);
    Env e;
    KXrg g = KXcreateRG(e.env, KX_RG_MT19937);
    KXsetRGSeed(g, 1);
    Samp a(e.env, KX_DIST_NORMAL, {0, 1}, 1000, 0, g);
    Samp b(e.env, c.secondCode, {0, 1}, 1000, 0, g);
    std::unique_ptr<KXrgRec, void (*)(KXrgRec *)> own(g, [](KXrgRec *p) { KXdisposeRG(&p); });
    const std::vector<double> pa = a.points(), pb = b.points();
    KXsamp s[2] = {a.s, b.s};
    const int rows[] = {0, 1, 1};
    const int cols[] = {0, 0, 1};
    const double vals[] = {1.0, c.target, 1.0};
    ASSERT_EQ(KXsampInduceCorrelation(s, 2, c.type, 3, rows, cols, vals), 0);
    EXPECT_NEAR(pair_corr(a.s, b.s, 1, c.type), c.target, 0.02);
    EXPECT_NEAR(pair_corr(a.s, b.s, 0, c.type), 0.0, 0.1);  // the generated points stay independent
    EXPECT_EQ(a.points(), pa);
    EXPECT_EQ(b.points(), pb);
    EXPECT_EQ(sorted(a.induced()), sorted(pa));
    EXPECT_EQ(sorted(b.induced()), sorted(pb));
  }
}

// Samples of different spreads (a gamma sample of standard deviation 2.45 between two
// standard normal ones): every pair comes near its own Pearson target, not a mixture of
// the targets.
TEST(CorrInduce, PearsonTargetOfSamplesWithDifferentSpreads) {
  Env e;
  KXrg g = KXcreateRG(e.env, KX_RG_MT19937);
  KXsetRGSeed(g, 11);
  std::unique_ptr<KXrgRec, void (*)(KXrgRec *)> own(g, [](KXrgRec *p) { KXdisposeRG(&p); });
  Samp a(e.env, KX_DIST_NORMAL, {0, 1}, 2000, 0, g);
  Samp b(e.env, KX_DIST_GAMMA, {2, 1.5}, 2000, 0, g);
  Samp c(e.env, KX_DIST_NORMAL, {0, 1}, 2000, 0, g);
  KXsamp s[3] = {a.s, b.s, c.s};
  const int rows[] = {0, 1, 2, 1, 2, 2}, cols[] = {0, 1, 2, 0, 0, 1};
  const double vals[] = {1, 1, 1, 0.6, -0.3, 0.2};
  ASSERT_EQ(KXsampInduceCorrelation(s, 3, KX_CORR_PEARSON, 6, rows, cols, vals), 0);
  int nnz = 0, r[6], k[6];
  double v[6];
  ASSERT_EQ(KXsampGetCorrelationMatrix(s, 3, 1, KX_CORR_PEARSON, &nnz, r, k, v), 0);
  for (int i = 0; i < nnz; ++i)
    for (int t = 3; t < 6; ++t)
      if (r[i] == rows[t] && k[i] == cols[t]) {
        // The normal pair reaches its target closely; a pair with the skewed gamma
        // sample falls somewhat short of it, as rank reordering of skewed values does.
        const double tol = r[i] == 2 && k[i] == 0 ? 0.02 : 0.1;
        EXPECT_NEAR(v[i], vals[t], tol) << r[i] << "," << k[i];
      }
  EXPECT_EQ(sorted(b.induced()), sorted(b.points()));
}

// Scaling each sample's values by its largest absolute point + 1 before the transform
// (option 705) must not change what the induction reaches: samples of very different
// magnitudes take the same target and the same induced points as without the scaling.
TEST(CorrInduce, ScaledValuesReachTheSameTarget) {
  for (int type : {KX_CORR_PEARSON, KX_CORR_SPEARMAN}) {
    SCOPED_TRACE(type);
    Env e;
    KXrg g = KXcreateRG(e.env, KX_RG_MT19937);
    KXsetRGSeed(g, 5);
    std::unique_ptr<KXrgRec, void (*)(KXrgRec *)> own(g, [](KXrgRec *p) { KXdisposeRG(&p); });
    Samp a(e.env, KX_DIST_NORMAL, {0, 1}, 2000, 0, g);
    Samp b(e.env, KX_DIST_NORMAL, {50, 1}, 2000, 0, g);
    Samp c(e.env, KX_DIST_NORMAL, {-5, 3}, 2000, 0, g);
    KXsamp s[3] = {a.s, b.s, c.s};
    const int rows[] = {0, 1, 2, 1, 2, 2}, cols[] = {0, 1, 2, 0, 0, 1};
    const double vals[] = {1, 1, 1, 0.6, -0.3, 0.2};
    ASSERT_EQ(KXsampInduceCorrelation(s, 3, type, 6, rows, cols, vals), 0);
    const std::vector<std::vector<double>> plain = {a.induced(), b.induced(), c.induced()};
    ASSERT_EQ(KXsetEnvIntParameter(e.env, KX_IPARAM_CORR_SCALE, 1), 0);
    ASSERT_EQ(KXsampInduceCorrelation(s, 3, type, 6, rows, cols, vals), 0);
    int nnz = 0, r[6], k[6];
    double v[6];
    ASSERT_EQ(KXsampGetCorrelationMatrix(s, 3, 1, type, &nnz, r, k, v), 0);
    for (int i = 0; i < nnz; ++i)
      for (int t = 3; t < 6; ++t) {
        if (r[i] == rows[t] && k[i] == cols[t]) {
          EXPECT_NEAR(v[i], vals[t], 0.03) << r[i] << "," << k[i];
        }
      }
    EXPECT_EQ(a.induced(), plain[0]);
    EXPECT_EQ(b.induced(), plain[1]);
    EXPECT_EQ(c.induced(), plain[2]);
  }
}

TEST(CorrInduce, IdentityTargetPermutesAndEitherTriangleGivesTheSamePoints) {
  Env e;
  Samp a(e.env, KX_DIST_NORMAL, {0, 1}, 200, 3), b(e.env, KX_DIST_UNIFORM, {0, 1}, 200, 4),
      c(e.env, KX_DIST_EXPONENTIAL, {2}, 200, 5);
  KXsamp s[3] = {a.s, b.s, c.s};
  const int diag[] = {0, 1, 2};
  const double ones[] = {1, 1, 1};
  ASSERT_EQ(KXsampInduceCorrelation(s, 3, KX_CORR_PEARSON, 3, diag, diag, ones), 0);
  for (const Samp *x : {&a, &b, &c}) EXPECT_EQ(sorted(x->induced()), sorted(x->points()));

  const int lowRows[] = {0, 1, 2, 1, 2, 2}, lowCols[] = {0, 1, 2, 0, 0, 1};
  const double vals[] = {1, 1, 1, 0.5, -0.3, 0.2};
  ASSERT_EQ(KXsampInduceCorrelation(s, 3, KX_CORR_SPEARMAN, 6, lowRows, lowCols, vals), 0);
  std::vector<std::vector<double>> lower = {a.induced(), b.induced(), c.induced()};
  // The same entries in the upper triangle and in another order.
  const int upRows[] = {1, 0, 0, 2, 1, 0}, upCols[] = {2, 2, 1, 2, 1, 0};
  const double upVals[] = {0.2, -0.3, 0.5, 1, 1, 1};
  ASSERT_EQ(KXsampInduceCorrelation(s, 3, KX_CORR_SPEARMAN, 6, upRows, upCols, upVals), 0);
  EXPECT_EQ(a.induced(), lower[0]);
  EXPECT_EQ(b.induced(), lower[1]);
  EXPECT_EQ(c.induced(), lower[2]);
}

TEST(CorrInduce, ATargetThatIsNotSemidefiniteIsRepairedOnlyWhenAsked) {
  Env e;
  Samp a(e.env, KX_DIST_NORMAL, {0, 1}, 300, 7), b(e.env, KX_DIST_NORMAL, {0, 1}, 300, 8),
      c(e.env, KX_DIST_NORMAL, {0, 1}, 300, 9);
  KXsamp s[3] = {a.s, b.s, c.s};
  const int rows[] = {0, 1, 2, 1, 2, 2}, cols[] = {0, 1, 2, 0, 0, 1};
  const double vals[] = {1, 1, 1, 0.9, 0.9, -0.9};
  // The default dense form, then the sparse form (0), then 1, which stands for dense.
  for (int form : {-2, 0, 1}) {
    SCOPED_TRACE(form);
    if (form >= 0) {
      ASSERT_EQ(KXsetEnvIntParameter(e.env, KX_IPARAM_CORR_MATRIX_FORM, form), 0);
    }
    ASSERT_EQ(KXsetEnvIntParameter(e.env, KX_IPARAM_CORR_REPAIR, 0), 0);
    EXPECT_EQ(KXsampInduceCorrelation(s, 3, KX_CORR_PEARSON, 6, rows, cols, vals), KXERR_MODEL_NOT_CONVEX);
    EXPECT_TRUE(a.induced().empty());  // a failed induction leaves no induced points
    ASSERT_EQ(KXsetEnvIntParameter(e.env, KX_IPARAM_CORR_REPAIR, 4), 0);
    ASSERT_EQ(KXsampInduceCorrelation(s, 3, KX_CORR_PEARSON, 6, rows, cols, vals), 0);
    EXPECT_EQ(sorted(c.induced()), sorted(c.points()));
    // The repaired target keeps the signs of the requested correlations.
    EXPECT_GT(pair_corr(a.s, b.s, 1, KX_CORR_PEARSON), 0.3);
    EXPECT_LT(pair_corr(b.s, c.s, 1, KX_CORR_PEARSON), -0.3);
  }
  // The auxiliary model alone, and after projections that give up (no iterations).
  ASSERT_EQ(KXsetEnvIntParameter(e.env, KX_IPARAM_CORR_REPAIR, 16), 0);
  EXPECT_EQ(KXsampInduceCorrelation(s, 3, KX_CORR_PEARSON, 6, rows, cols, vals), 0);
  ASSERT_EQ(KXsetEnvIntParameter(e.env, KX_IPARAM_CORR_REPAIR_ITLIM, 0), 0);
  ASSERT_EQ(KXsetEnvIntParameter(e.env, KX_IPARAM_CORR_REPAIR, 4), 0);
  EXPECT_EQ(KXsampInduceCorrelation(s, 3, KX_CORR_PEARSON, 6, rows, cols, vals), KXERR_MODEL_NOT_CONVEX);
  ASSERT_EQ(KXsetEnvIntParameter(e.env, KX_IPARAM_CORR_REPAIR, 20), 0);
  EXPECT_EQ(KXsampInduceCorrelation(s, 3, KX_CORR_PEARSON, 6, rows, cols, vals), 0);
  EXPECT_LT(pair_corr(b.s, c.s, 1, KX_CORR_PEARSON), -0.3);
}

TEST(CorrInduce, ArgumentChecks) {
  Env e;
  Samp a(e.env, KX_DIST_NORMAL, {0, 1}, 4, 1), b(e.env, KX_DIST_NORMAL, {0, 1}, 4, 2),
      c(e.env, KX_DIST_NORMAL, {0, 1}, 4, 3), d(e.env, KX_DIST_NORMAL, {0, 1}, 4, 4),
      f(e.env, KX_DIST_NORMAL, {0, 1}, 4, 5);
  KXsamp five[5] = {a.s, b.s, c.s, d.s, f.s};
  const int diag[] = {0, 1, 2, 3, 4};
  const double ones[] = {1, 1, 1, 1, 1};
  EXPECT_EQ(KXsampInduceCorrelation(five, 5, KX_CORR_PEARSON, 5, diag, diag, ones), KXERR_SAMPLE_SIZES_TOO_SMALL);
  EXPECT_EQ(KXsampInduceCorrelation(five, 2, 3, 2, diag, diag, ones), KXERR_INVALID_CORRELATION_TYPE);
  EXPECT_TRUE(a.induced().empty());
  EXPECT_EQ(KXsampInduceCorrelation(nullptr, 2, KX_CORR_PEARSON, 2, diag, diag, ones), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXsampInduceCorrelation(five, 2, KX_CORR_PEARSON, 2, nullptr, diag, ones), KXERR_ILLEGAL_NULL_POINTER);
  const int bad[] = {0, 7};
  EXPECT_EQ(KXsampInduceCorrelation(five, 2, KX_CORR_PEARSON, 2, bad, diag, ones), KXERR_ERROR_IN_INPUT);
  Samp g(e.env, KX_DIST_NORMAL, {0, 1}, 100, 6), h(e.env, KX_DIST_NORMAL, {0, 1}, 101, 7);
  KXsamp uneven[2] = {g.s, h.s};
  EXPECT_EQ(KXsampInduceCorrelation(uneven, 2, KX_CORR_PEARSON, 2, diag, diag, ones), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(KXsampGetCorrelationMatrix(uneven, 2, 0, KX_CORR_PEARSON, nullptr, nullptr, nullptr, nullptr),
            KXERR_INVALID_SAMPLE_SIZE);
}

// A target entry that is no number is refused for every type: NaN passed the
// factorisation's pivot tests, and the call succeeded without the target.
TEST(CorrInduce, NonFiniteTargetEntriesAreRefused) {
  Env e;
  Samp a(e.env, KX_DIST_NORMAL, {0, 1}, 50, 1), b(e.env, KX_DIST_NORMAL, {0, 1}, 50, 2),
      c(e.env, KX_DIST_NORMAL, {0, 1}, 50, 3);
  KXsamp s[3] = {a.s, b.s, c.s};
  const int rows[] = {0, 1, 2, 1}, cols[] = {0, 1, 2, 0};
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    SCOPED_TRACE(bad);
    for (int type : {KX_CORR_PEARSON, KX_CORR_KENDALL, KX_CORR_SPEARMAN}) {
      SCOPED_TRACE(type);
      const double vals[] = {1, 1, 1, bad};
      EXPECT_EQ(KXsampInduceCorrelation(s, 3, type, 4, rows, cols, vals), KXERR_ERROR_IN_INPUT);
      EXPECT_TRUE(a.induced().empty());
      const double diag[] = {bad, 1, 1, 0.5};
      EXPECT_EQ(KXsampInduceCorrelation(s, 3, type, 4, rows, cols, diag), KXERR_ERROR_IN_INPUT);
      EXPECT_TRUE(c.induced().empty());
    }
  }
}

TEST(CorrInduce, DiscreteSamplesRearrangeTheirEntryIndices) {
  Env e;
  int err = 0;
  KXsamp disc = KXsampCreate(e.env, KX_DIST_DISCRETE, &err);
  const double probs[] = {0.25, 0.25, 0.25, 0.25}, values[] = {5, 1, 9, 7};
  ASSERT_EQ(KXsampLoadDiscretePdfTable(disc, 4, probs, values), 0);
  KXrg g = KXcreateRG(e.env, KX_RG_MT19937);
  KXsetRGSeed(g, 11);
  KXsampSetRG(disc, g);
  ASSERT_EQ(KXsampGenerate(disc, KX_VARCONTROL_LATIN_HYPERCUBE, 400), 0);
  Samp norm(e.env, KX_DIST_NORMAL, {0, 1}, 400, 12);
  KXsamp s[2] = {disc, norm.s};
  const int rows[] = {0, 1, 1}, cols[] = {0, 0, 1};
  const double vals[] = {1, 0.7, 1};
  ASSERT_EQ(KXsampInduceCorrelation(s, 2, KX_CORR_PEARSON, 3, rows, cols, vals), 0);
  int n = 0;
  std::vector<double> pts(400), ind(400);
  KXsampGetPoints(disc, &n, pts.data());
  KXsampGetCIPoints(disc, &n, ind.data());
  EXPECT_EQ(sorted(ind), sorted(pts));  // entry indices, each as often as generated
  EXPECT_GT(pair_corr(disc, norm.s, 1, KX_CORR_PEARSON), 0.5);  // measured on the table values

  double median = 0;
  EXPECT_EQ(KXsampGetInfo(disc, KX_DINFO_DIST_MEDIAN, &median), 0);
  EXPECT_DOUBLE_EQ(median, 6.0);
  EXPECT_EQ(KXsampGetInfo(norm.s, KX_DINFO_DIST_MEDIAN, &median), 0);
  EXPECT_NEAR(median, 0.0, 1e-12);
  KXsampDelete(&disc);
  KXdisposeRG(&g);
}

TEST(SampInfo, DistributionMedianSizesAndCodes) {
  Env e;
  Samp a(e.env, KX_DIST_NORMAL, {3, 2}, 10, 1);
  double v = 0;
  int i = 0;
  EXPECT_EQ(KXsampGetInfo(a.s, KX_DINFO_DIST_MEDIAN, &v), 0);
  EXPECT_NEAR(v, 3.0, 1e-12);
  EXPECT_EQ(KXsampGetInfo(a.s, KX_IINFO_SAMP_SIZE, &i), 0);
  EXPECT_EQ(i, 10);
  EXPECT_EQ(KXsampGetInfo(a.s, KX_IINFO_DIST_TYPE, &i), 0);
  EXPECT_EQ(i, KX_DIST_NORMAL);
  EXPECT_EQ(KXsampGetInfo(a.s, KX_IINFO_DIST_NARG, &i), 0);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(KXsampGetInfo(a.s, KX_IINFO_SAMP_VARCONTROL, &i), 0);
  EXPECT_EQ(i, KX_VARCONTROL_LATIN_HYPERCUBE);
  EXPECT_EQ(KXsampGetInfo(a.s, 9999, &v), KXERR_INFORMATION_NOT_AVAILABLE);
  // After a new generation with new parameters the mean is computed again.
  double before = 0, after = 0;
  EXPECT_EQ(KXsampGetInfo(a.s, KX_DINFO_SAMP_MEAN, &before), 0);
  KXsampSetDistrParam(a.s, 0, 100.0);
  ASSERT_EQ(KXsampGenerate(a.s, KX_VARCONTROL_LATIN_HYPERCUBE, 10), 0);
  EXPECT_EQ(KXsampGetInfo(a.s, KX_DINFO_SAMP_MEAN, &after), 0);
  EXPECT_NEAR(after - before, 97.0, 2.0);
  int err = 0;
  KXsamp empty = KXsampCreate(e.env, KX_DIST_NORMAL, &err);
  EXPECT_EQ(KXsampGetInfo(empty, KX_DINFO_SAMP_MEAN, &v), KXERR_INFORMATION_NOT_AVAILABLE);
  KXsampDelete(&empty);
  KXsamp block = KXsampCreate(e.env, KX_DIST_DISCRETE_BLOCK, &err);
  EXPECT_EQ(KXsampGetInfo(block, KX_DINFO_DIST_MEDIAN, &v), KXERR_INFORMATION_NOT_AVAILABLE);
  KXsampDelete(&block);
}

}  // namespace
