// Correlation measures on given points, the repair of a matrix by alternating
// projections, the correlation differences against a model's target, the statistics
// of KXsampGetInfo, and histograms with and without a stochastic log.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "factor/containers.h"
#include "kavor.h"
#include "model/model.h"
#include "random/corr.h"
#include "random/histogram.h"
#include "random/samp.h"
#include "runtime/mem.h"
#include "stoch/stoc_data.h"

namespace {

// A sample holding the given points (no generator needed).
struct Pts {
  // Owned by the struct and released in the destructor. Tests pass the bare handle on, so the Pts
  // must outlive each call that uses it.
  KXsamp s = nullptr;
  explicit Pts(const std::vector<double> &p, int code = KX_DIST_NORMAL) {
    int err = 0;
    s = KXsampCreate(nullptr, code, &err);
    set(p);
  }
  void set(const std::vector<double> &p) {
    // The old points are released first because a sample may be refilled. With an empty list
    // nothing is allocated afterwards, which is how the tests get a sample without points.
    mem_free(&s->points);
    if (!p.empty()) mem_malloc_doubles(&s->points, static_cast<mem_count_t>(p.size()), MEM_HERE);
    for (std::size_t i = 0; i < p.size(); ++i) s->points[i] = p[i];
    s->npoints = static_cast<int>(p.size());
    // Statistics are cached in the sample, so new points must also clear the flags; otherwise
    // KXsampGetInfo could answer with values of the old points.
    s->stat_flags = 0;
  }
  ~Pts() { KXsampDelete(&s); }
};

// Fetches the 2x2 matrix as triplets and searches them for entry (1,0). A result of 0.0 can mean a
// true zero, which the library leaves out of the list, or a failed call, so a caller that cares
// must look at rc.
double corr_of(KXsamp a, KXsamp b, int type, int *rc = nullptr) {
  KXsamp s[2] = {a, b};
  // Three slots are enough because one triangle of a symmetric 2x2 matrix has the entries (0,0),
  // (1,0) and (1,1).
  int nnz = 0, rows[3] = {-1, -1, -1}, cols[3];
  double vals[3] = {0, 0, 0};
  const int r = KXsampGetCorrelationMatrix(s, 2, 0, type, &nnz, rows, cols, vals);
  if (rc) *rc = r;
  for (int e = 0; e < nnz; ++e)
    if (rows[e] == 1 && cols[e] == 0) return vals[e];
  return 0.0;
}

TEST(CorrMeasure, PerfectAndReversedLinesUnderEveryMeasure) {
  // y is 2x and r is y backwards, so values, ranks and pair orders all agree or all disagree, and
  // each measure must reach exactly 1 or -1.
  Pts x({1, 2, 3, 4}), y({2, 4, 6, 8}), r({8, 6, 4, 2});
  for (int type : {KX_CORR_PEARSON, KX_CORR_KENDALL, KX_CORR_SPEARMAN}) {
    SCOPED_TRACE(type);
    EXPECT_NEAR(corr_of(x.s, y.s, type), 1.0, 1e-14);
    EXPECT_NEAR(corr_of(x.s, r.s, type), -1.0, 1e-14);
  }
}

TEST(CorrMeasure, TiesConstantSamplesAndSinglePoints) {
  Pts x({1, 1, 2}), y({1, 2, 3});
  // Of the three pairs, one is tied in x and two are concordant. The tie correction divides by the
  // root of the untied pairs of x times those of y: 2 / sqrt(2 * 3), about 0.816.
  EXPECT_NEAR(corr_of(x.s, y.s, KX_CORR_KENDALL), 2.0 / std::sqrt(6.0), 1e-14);
  // Spearman ranks x as 0.5, 0.5, 2: the Pearson correlation of those ranks with 0, 1, 2.
  EXPECT_NEAR(corr_of(x.s, y.s, KX_CORR_SPEARMAN), std::sqrt(3.0) / 2.0, 1e-14);
  // A constant sample has no spread, so the usual quotient would be 0/0. The library must report
  // success and a correlation of zero, which leaves the two diagonal entries in the list.
  Pts c({5, 5, 5});
  for (int type : {KX_CORR_PEARSON, KX_CORR_KENDALL, KX_CORR_SPEARMAN}) {
    SCOPED_TRACE(type);
    KXsamp s[2] = {c.s, y.s};
    int nnz = 0, rows[3], cols[3];
    double vals[3];
    ASSERT_EQ(KXsampGetCorrelationMatrix(s, 2, 0, type, &nnz, rows, cols, vals), 0);
    EXPECT_EQ(nnz, 2);  // the zero off-diagonal is not listed
    // One point per sample has no spread either and no pairs to compare, so the outcome must be
    // the same as for the constant sample.
    Pts one({3}), two({7});
    KXsamp p[2] = {one.s, two.s};
    ASSERT_EQ(KXsampGetCorrelationMatrix(p, 2, 0, type, &nnz, rows, cols, vals), 0);
    EXPECT_EQ(nnz, 2);
  }
}

TEST(CorrMeasure, SizesPointSetsAndArguments) {
  // The lengths differ by a single point, which is enough for the refusal: the measures pair the
  // points index by index.
  std::vector<double> p500(500, 1.0), p501(501, 1.0);
  for (int i = 0; i < 500; ++i) p500[i] = i;
  Pts a(p500), b(p501), empty({});
  int rc = 0;
  corr_of(a.s, b.s, KX_CORR_PEARSON, &rc);
  EXPECT_EQ(rc, KXERR_INVALID_SAMPLE_SIZE);
  corr_of(a.s, empty.s, KX_CORR_PEARSON, &rc);
  EXPECT_EQ(rc, KXERR_SAMPLE_POINTS_NOT_GENERATED);
  KXsamp s[2] = {a.s, a.s};
  // A value no call would write, so the check after the refusal shows that the count was left
  // alone.
  int nnz = -5;
  // The third argument picks the matrix: 0 is the one of the generated points, 1 the induced one,
  // which does not exist until KXsampInduceCorrelation has run. 2 is out of range, as are measure
  // 3 and a sample count of 0 in the calls below.
  EXPECT_EQ(KXsampGetCorrelationMatrix(s, 2, 1, KX_CORR_PEARSON, &nnz, nullptr, nullptr, nullptr),
            KXERR_CORRELATION_NOT_INDUCED);
  EXPECT_EQ(nnz, -5);
  EXPECT_EQ(KXsampGetCorrelationMatrix(s, 2, 2, KX_CORR_PEARSON, &nnz, nullptr, nullptr, nullptr),
            KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsampGetCorrelationMatrix(s, 2, 0, 3, &nnz, nullptr, nullptr, nullptr), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsampGetCorrelationMatrix(s, 0, 0, 0, &nnz, nullptr, nullptr, nullptr), KXERR_PARAMETER_OUT_OF_RANGE);
  // These samples do have points, yet a discrete sample is refused as long as no probability table
  // has been loaded into it.
  Pts disc({0, 1, 2}, KX_DIST_DISCRETE);
  KXsamp d[2] = {disc.s, disc.s};
  EXPECT_EQ(KXsampGetCorrelationMatrix(d, 2, 0, 0, &nnz, nullptr, nullptr, nullptr),
            KXERR_DISCRETE_PDF_TABLE_NOT_LOADED);
}

TEST(CorrMeasure, EveryStorageFormHoldsTheSameMatrix) {
  Pts a({1, 2, 3, 4, 5}), b({2, 1, 4, 3, 6}), c({5, 3, 4, 1, 2});
  KXsamp s[3] = {a.s, b.s, c.s};
  std::vector<double> ref;
  // The first form supplies the reference and the others are compared with it, so form 0 is only
  // compared with itself here. The checks after the loop tie the reference to an independent
  // result.
  for (int form : {0, -1, -2}) {
    SCOPED_TRACE(form);
    int err = -1;
    LMatrix *m = samp_corr_pearson_new(s, 3, 0, form, &err);
    ASSERT_EQ(err, 0);
    std::vector<double> full;
    // Expands any storage form to a full 3x3 array, so that the entries can be compared position
    // by position.
    ASSERT_EQ(corr_lmat_dense(m, 3, full), 0);
    util_lmat_free(&m);
    if (ref.empty()) ref = full;
    for (std::size_t e = 0; e < full.size(); ++e) EXPECT_NEAR(full[e], ref[e], 1e-15);
  }
  // With three rows per column, index 1 is the entry of a and b (10 / sqrt(10 * 14.8), about
  // 0.822) and index 4 is the middle diagonal entry.
  EXPECT_NEAR(ref[1], samp_pearson_pair(5, a.s->points, b.s->points), 1e-15);
  EXPECT_DOUBLE_EQ(ref[4], 1.0);
}

// The matrix U'U of a dense full factor.
std::vector<double> product_of(const CholFactor &f) {
  // The factor is stored by columns, U(k,i) at k + i*n. The inner sum stops at min(i, j) because U
  // is zero below its diagonal, so whatever the array holds there is not read.
  const int n = f.order;
  std::vector<double> a(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k <= std::min(i, j); ++k) a[i + j * n] += f.values[k + i * n] * f.values[k + j * n];
  return a;
}

TEST(CorrRepair, ProjectionsBringAnOffDiagonalOf15NearOne) {
  KXenv env = nullptr;
  int err = 0;
  env = KXcreateEnv(&err);
  LMatrix *m = util_lmat_create(2, 2, LMAT_DENSE_FULL);
  // The eigenvalues are 2.5 and -0.5, so this is no correlation matrix. The nearest one has 1 off
  // the diagonal and is singular, with eigenvalues 2 and 0.
  m->value[0] = m->value[3] = 1.0;
  m->value[1] = m->value[2] = 1.5;
  CholFactor f;
  la_chol_init(&f);
  ASSERT_EQ(corr_repair_projections(env, &f, m), 0);
  std::vector<double> a = product_of(f);
  // The singular limit has no ordinary Cholesky factor, so the diagonal is raised by twice this
  // amount before factoring. The product of the factor therefore shows 1.000002 on the diagonal,
  // and the off-diagonal entry must stay below it.
  const double shift = 1e-6;
  EXPECT_NEAR(a[0], 1 + 2 * shift, 1e-12);
  EXPECT_NEAR(a[3], 1 + 2 * shift, 1e-12);
  EXPECT_NEAR(a[1], 1.0, 1e-5);
  EXPECT_LT(a[1], a[0]);
  // A correlation matrix with positive eigenvalues leaves after one round.
  m->value[1] = m->value[2] = 0.3;
  ASSERT_EQ(corr_repair_projections(env, &f, m), 0);
  a = product_of(f);
  EXPECT_NEAR(a[1], 0.3, 1e-12);
  EXPECT_NEAR(a[0], 1 + 2 * shift, 1e-12);
  // With no iterations the input itself, shifted, must factor.
  ASSERT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_CORR_REPAIR_ITLIM, 0), 0);
  m->value[1] = m->value[2] = 1.5;
  // A shift of 2e-6 cannot lift the eigenvalue -0.5 above zero, so the factorization has to fail
  // and the error must reach the caller.
  EXPECT_EQ(corr_repair_projections(env, &f, m), KXERR_MODEL_NOT_CONVEX);
  la_chol_free(&f);
  util_lmat_free(&m);
  KXdeleteEnv(&env);
}

// A model with stochastic data whose correlation target the test owns.
struct StocModel {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  SparseMat target{};
  std::vector<std::string> log;
  StocModel() {
    int err = 0;
    env = KXcreateEnv(&err);
    model = KXcreateModel(env, &err);
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and gtest does
    // not allow that in a constructor.
    EXPECT_EQ(sp_stoc_create(model), 0);
  }
  void set_target(int d, std::vector<int> rows, std::vector<int> cols, std::vector<double> vals) {
    // The vectors are copied into members because target holds bare pointers into them; pointers
    // into the parameters would dangle as soon as this method returned. A later call replaces the
    // data in the same way.
    rows_ = rows;
    cols_ = cols;
    vals_ = vals;
    target.order = d;
    target.count = static_cast<int>(vals.size());
    target.rows = rows_.data();
    target.cols = cols_.data();
    target.values = vals_.data();
    model->pStocData->corr = &target;
  }
  ~StocModel() {
    // The target must be detached before the model is deleted, so that the model cannot release
    // memory that belongs to this struct. The environment goes last because the model was created
    // in it.
    if (model->pStocData) model->pStocData->corr = nullptr;
    KXdeleteModel(&model);
    KXdeleteEnv(&env);
  }
  std::vector<int> rows_, cols_;
  std::vector<double> vals_;
};

TEST(CorrDiff, EqualMatricesDifferentMatricesAndCodes) {
  StocModel sm;
  Pts a({1, 2, 3, 4}), b({2, 1, 4, 3});  // Pearson correlation 0.6
  KXsamp s[2] = {a.s, b.s};
  double c1 = -9, c2 = -9, c3 = -9;
  EXPECT_EQ(KXsampGetCorrDiff(sm.model, s, 2, KX_DINFO_CORRDIFF_TARGET_GENERATED, &c1, &c2, &c3),
            KXERR_INFORMATION_NOT_AVAILABLE);  // no target yet
  // The lower triangle as triplets (0,0), (1,0), (1,1). With a target present the call gets past
  // its first refusal and now stops at the samples, which have no induced correlation yet.
  sm.set_target(2, {0, 1, 1}, {0, 0, 1}, {1, 0.6, 1});
  EXPECT_EQ(KXsampGetCorrDiff(sm.model, s, 2, KX_DINFO_CORRDIFF_TARGET_GENERATED, &c1, &c2, &c3),
            KXERR_CORRELATION_NOT_INDUCED);
  const int diag[] = {0, 1};
  const double ones[] = {1, 1};
  // Induces the identity, given by its two diagonal entries. The differences from the target 0.6
  // are still zero afterwards, so this code compares the target with the correlation of the
  // generated points and not with the induced one.
  ASSERT_EQ(KXsampInduceCorrelation(s, 2, KX_CORR_PEARSON, 2, diag, diag, ones), 0);
  ASSERT_EQ(KXsampGetCorrDiff(sm.model, s, 2, KX_DINFO_CORRDIFF_TARGET_GENERATED, &c1, &c2, &c3), 0);
  EXPECT_NEAR(c1, 0, 1e-14);
  EXPECT_NEAR(c2, 0, 1e-7);
  EXPECT_NEAR(c3, 0, 1e-14);
  // A target of 0.1 off the diagonal: each column sums 0.5, the total is 1.
  sm.set_target(2, {0, 1, 1}, {0, 0, 1}, {1, 0.1, 1});
  ASSERT_EQ(KXsampGetCorrDiff(sm.model, s, 2, KX_DINFO_CORRDIFF_TARGET_GENERATED, &c1, &c2, &c3), 0);
  // The target lists (1,0) alone, but the difference 0.6 - 0.1 = 0.5 counts at (0,1) too, which
  // makes the total 1. The first and third results are both 0.5, so this case cannot tell them
  // apart.
  EXPECT_NEAR(c1, 0.5, 1e-14);
  EXPECT_NEAR(c2, 1.0, 1e-14);
  EXPECT_NEAR(c3, 0.5, 1e-14);
  EXPECT_EQ(KXsampGetCorrDiff(sm.model, s, 2, 2305, &c1, &c2, &c3), KXERR_ERROR_IN_INPUT);
  sm.set_target(3, {0, 1, 2}, {0, 1, 2}, {1, 1, 1});
  EXPECT_EQ(KXsampGetCorrDiff(sm.model, s, 2, KX_DINFO_CORRDIFF_TARGET_GENERATED, &c1, &c2, &c3),
            KXERR_ERROR_IN_INPUT);  // a target of another dimension
  EXPECT_EQ(KXsampGetCorrDiff(nullptr, s, 2, KX_DINFO_CORRDIFF_TARGET_GENERATED, &c1, &c2, &c3),
            KXERR_ILLEGAL_NULL_POINTER);
}

TEST(SampInfo, StatisticsOfThePointsAndTheirCache) {
  Pts a({4, 1, 3, 2});
  double v = 0;
  ASSERT_EQ(KXsampGetInfo(a.s, KX_DINFO_SAMP_MEAN, &v), 0);
  EXPECT_DOUBLE_EQ(v, 2.5);
  ASSERT_EQ(KXsampGetInfo(a.s, KX_DINFO_SAMP_STD, &v), 0);
  // The squared deviations from 2.5 sum to 5 and are divided by n - 1 = 3, not by n.
  EXPECT_DOUBLE_EQ(v, std::sqrt(5.0 / 3.0));
  // The points are not in order, so the median has to sort or select: the middle values 2 and 3
  // average to 2.5.
  ASSERT_EQ(KXsampGetInfo(a.s, KX_DINFO_SAMP_MEDIAN, &v), 0);
  EXPECT_DOUBLE_EQ(v, 2.5);
  ASSERT_EQ(KXsampGetInfo(a.s, KX_DINFO_SAMP_SKEWNESS, &v), 0);
  EXPECT_NEAR(v, 0.0, 1e-15);
  // The second request comes from the cache: a change of the points behind the
  // sample's back does not show.
  a.s->points[0] = 100;
  ASSERT_EQ(KXsampGetInfo(a.s, KX_DINFO_SAMP_MEAN, &v), 0);
  EXPECT_DOUBLE_EQ(v, 2.5);
  Pts one({7});
  ASSERT_EQ(KXsampGetInfo(one.s, KX_DINFO_SAMP_MEAN, &v), 0);
  EXPECT_DOUBLE_EQ(v, 7);
  // With one point the divisor n - 1 is 0, so the deviation must be set to 0 instead of being
  // divided out.
  ASSERT_EQ(KXsampGetInfo(one.s, KX_DINFO_SAMP_STD, &v), 0);
  EXPECT_DOUBLE_EQ(v, 0);
  ASSERT_EQ(KXsampGetInfo(one.s, KX_DINFO_SAMP_KURTOSIS, &v), 0);  // no spread: 0, not a division by 0
  EXPECT_DOUBLE_EQ(v, 0);
  Pts pair({-1, 1});
  ASSERT_EQ(KXsampGetInfo(pair.s, KX_DINFO_SAMP_KURTOSIS, &v), 0);
  // The fourth powers sum to 2, and n times the squared variance is 2 * 4, so the excess kurtosis
  // is 0.25 - 3 = -2.75.
  EXPECT_NEAR(v, 2.0 / (2 * 4.0) - 3, 1e-14);  // about the sample variance 2
}

// ---- Histograms ----

struct HistCase {
  const char *name;
  std::vector<double> values;
  // Both ends at 0 leave the range to the library, just as 0 bins leave the count to it.
  double low, high;
  int bins;
  // Its length is also the bin count the call must report; it stays empty for refused cases.
  std::vector<int> counts;
  int rc;
};

TEST(Histogram, BinsOfGivenAndAutomaticRanges) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel model = KXcreateModel(env, &err);
  // A value on an inner edge belongs to the bin on its right: 0.5 falls into the second half of
  // [0, 1]. Five values give floor(1.5 * 5^(1/3) + 0.5) = 3 automatic bins. An overshoot of 5e-14
  // is accepted into the end bin, one of 1e-12 is refused.
  const std::vector<HistCase> cases = {
      {"ten values in five bins", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.5, 10.5, 5, {2, 2, 2, 2, 2}, 0},
      {"zero-one data, automatic", {0, 0, 1, 1, 1}, 0, 0, 0, {2, 3, 0}, 0},
      {"high within tolerance", {0, 0.5, 1 + 5e-14}, 0, 1, 2, {1, 2}, 0},
      {"low within tolerance", {-5e-14, 0.5, 1}, 0, 1, 2, {1, 2}, 0},
      {"outside the range", {-1e-12, 0.5}, 0, 1, 2, {}, KXERR_ERROR_IN_INPUT},
      {"low above high", {0.5}, 1, 0, 2, {}, KXERR_ERROR_IN_INPUT},
      {"given count above n", {0.2, 0.7}, 0, 1, 4, {1, 0, 1, 0}, 0},
  };
  for (const HistCase &c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the call takes the wanted count from k and writes the used count back to it.
    int k = c.bins;
    std::vector<int> counts(16, -1);
    std::vector<double> probs(16), lo(16), hi(16), left(16), right(16);
    const int rc = KXgetHistogram(model, static_cast<int>(c.values.size()), c.values.data(), nullptr, c.low, c.high,
                                  &k, counts.data(), probs.data(), lo.data(), hi.data(), left.data(), right.data());
    ASSERT_EQ(rc, c.rc);
    if (rc) {
      EXPECT_EQ(counts[0], -1);
      continue;
    }
    // Fatal on purpose: a wrong k would make the loop below read past the expected counts.
    ASSERT_EQ(k, static_cast<int>(c.counts.size()));
    for (int i = 0; i < k; ++i) {
      EXPECT_EQ(counts[i], c.counts[i]) << i;
      EXPECT_DOUBLE_EQ(probs[i], static_cast<double>(c.counts[i]) / c.values.size());
      EXPECT_NEAR(right[i] - left[i], right[0] - left[0], 1e-12);
    }
  }
  // The automatic zero-one bins are one unit wide.
  const double z[] = {0, 0, 1, 1, 1};
  int k = 0;
  double left[5], right[5];
  int counts[5];
  ASSERT_EQ(KXgetHistogram(model, 5, z, nullptr, 0, 0, &k, counts, nullptr, nullptr, nullptr, left, right), 0);
  EXPECT_NEAR(right[0] - left[0], 1.0, 1e-15);
  KXdeleteModel(&model);
  KXdeleteEnv(&env);
}

TEST(Histogram, WeightsAndTheirFaults) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel model = KXcreateModel(env, &err);
  const double v[] = {1, 2, 3, 4};
  const double w[] = {1, 1, 2, 4}, zero[] = {0, 0, 0, 0}, neg[] = {1, -1, 1, 1};
  int k = 2, counts[2];
  double probs[2];
  // The edges are 0.5, 2.5 and 4.5. The weights of the two bins are 2 and 6 out of 8, hence shares
  // of 0.25 and 0.75, while counts still holds the plain number of values.
  ASSERT_EQ(KXgetHistogram(model, 4, v, w, 0.5, 4.5, &k, counts, probs, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_DOUBLE_EQ(probs[0], 0.25);
  EXPECT_DOUBLE_EQ(probs[1], 0.75);
  EXPECT_EQ(counts[0], 2);
  // Weights that sum to zero give no total to divide the shares by.
  EXPECT_EQ(KXgetHistogram(model, 4, v, zero, 0.5, 4.5, &k, counts, probs, nullptr, nullptr, nullptr, nullptr),
            KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(KXgetHistogram(model, 4, v, neg, 0.5, 4.5, &k, counts, probs, nullptr, nullptr, nullptr, nullptr),
            KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(KXgetHistogram(model, 4, v, w, 0.5, 4.5, &k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXgetHistogram(model, 0, v, w, 0.5, 4.5, &k, counts, nullptr, nullptr, nullptr, nullptr, nullptr),
            KXERR_ERROR_IN_INPUT);
  // The normal reference rule of the stand-alone binning: trunc(4 * 4^(1/3) / (3.49 * 1.29)) = 1.
  int auto_k = 0;
  int c4[4];
  // The leading 4 in that rule is the range 4.5 - 0.5, and 1.29 is the sample deviation sqrt(5/3).
  // The quotient is about 1.41, so one bin takes all four values.
  ASSERT_EQ(stat_bin_counts(4, v, nullptr, 0.5, 4.5, 2, &auto_k, c4, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(auto_k, 1);
  EXPECT_EQ(c4[0], 4);
  KXdeleteModel(&model);
  KXdeleteEnv(&env);
}

// Ends and values at the edge of the doubles.  A NaN end or value passed every range
// test (the value then fell out of every bin), infinite ends lost values (or gave NaN
// edges), an infinite value or weight gave NaN edges or shares: each is refused.  Finite values near the largest double whose
// range overflows (1e308 - (-1e308)) are binned, none lost, or refused when the range
// itself cannot be held.
TEST(Histogram, EndsValuesAndWeightsBeyondTheDoubles) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel model = KXcreateModel(env, &err);
  const double inf = HUGE_VAL, nan = std::nan("");
  struct Case {
    const char *name;
    std::vector<double> values, weights;
    double low, high;
    std::vector<int> counts;  // empty: refused with 2025
  };
  // The value 0.25 keeps its case from counting as whole-number data. Its range of 2e308
  // overflows, but the middle edge lies at 0, so one value falls left of it and two fall right.
  const std::vector<Case> cases = {
      {"NaN ends", {1, 2}, {}, nan, nan, {}},
      {"infinite high", {1, 2}, {}, 0, inf, {}},
      {"infinite ends", {1, 2}, {}, -inf, inf, {}},
      {"infinite value, automatic range", {1, inf, 2}, {}, 0, 0, {}},
      {"infinite weight", {1, 2, 3}, {1, inf, 1}, 0, 0, {}},
      // A NaN value fell out of every bin while n still counted it.
      {"NaN value, given range", {1, nan, 2}, {}, 0, 3, {}},
      {"NaN value, automatic range", {1, nan, 2}, {}, 0, 0, {}},
      {"NaN value, weighted", {1, 2, nan}, {1, 1, 1}, 0, 0, {}},
      {"range past the largest double", {-1e308, 1e308, 0.25}, {}, 0, 0, {1, 2}},
      // Whole values count as zero-one data; their unit-wide bins would end past it.
      {"whole values past the largest double", {-1e308, 1e308, 0}, {}, 0, 0, {}},
      {"given range past the largest double", {-1e308, 1e308}, {}, -1e308, 1e308, {1, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.values.size());
    int k = 2;
    std::vector<int> counts(2, -1);
    std::vector<double> probs(2, -1.0), left(2), right(2);
    const int rc = KXgetHistogram(model, n, c.values.data(), c.weights.empty() ? nullptr : c.weights.data(), c.low,
                                  c.high, &k, counts.data(), probs.data(), nullptr, nullptr, left.data(), right.data());
    if (c.counts.empty()) {
      EXPECT_EQ(rc, KXERR_ERROR_IN_INPUT);
      continue;
    }
    ASSERT_EQ(rc, 0);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(counts[i], c.counts[i]) << i;
      EXPECT_DOUBLE_EQ(probs[i], static_cast<double>(c.counts[i]) / n);
      // Edges computed from an overflowed width would be infinite or NaN, so finite and increasing
      // edges show that the width was formed without overflow.
      EXPECT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]) && left[i] < right[i]) << i;
    }
  }
  KXdeleteModel(&model);
  KXdeleteEnv(&env);
}

// The automatic count floor(1.5 n^(1/3) + 0.5) for sizes that are cubes, where the
// floating cube root may land just below the whole number (cbrt(3375) < 15).
TEST(Histogram, AutomaticBinCountOfCubeSizes) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel model = KXcreateModel(env, &err);
  // The roots are odd, so 1.5 * root + 0.5 is exactly a whole number: 27 gives 4.5 + 0.5 = 5. A
  // cube root just below 3 would drop the floor to 4.
  const struct {
    int n, bins;
  } cases[] = {{27, 5}, {125, 8}, {3375, 23}, {19683, 41}, {50653, 56}, {300763, 101}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.n);
    std::vector<double> v(c.n);
    // Steps of a half keep the data from being treated as whole numbers, which get unit-wide bins.
    for (int i = 0; i < c.n; ++i) v[i] = 0.5 * i;
    // The bin count is not known before the call, and n slots are more than each of these sizes
    // needs.
    std::vector<int> counts(c.n);
    int k = 0;
    ASSERT_EQ(KXgetHistogram(model, c.n, v.data(), nullptr, 0, 0, &k, counts.data(), nullptr, nullptr, nullptr,
                             nullptr, nullptr),
              0);
    EXPECT_EQ(k, c.bins);
    int total = 0;
    for (int i = 0; i < k; ++i) total += counts[i];
    EXPECT_EQ(total, c.n);
  }
  KXdeleteModel(&model);
  KXdeleteEnv(&env);
}

void collect(KXmodel, const char *line, void *data) { static_cast<std::string *>(data)->append(line); }

TEST(Histogram, PrintsOnTheStochasticLogOnly) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel plain = KXcreateModel(env, &err);
  // Declared before sm below and therefore destroyed after it, so the log string still exists
  // while the destructor of sm deletes the model that writes to it.
  std::string plainLog, stocLog;
  KXsetModelLogfunc(plain, collect, &plainLog);
  const double v[] = {0, 0, 1, 1, 1};
  int k = 0, counts[5];
  double lo[5], hi[5];
  ASSERT_EQ(KXgetHistogram(plain, 5, v, nullptr, 0, 0, &k, counts, nullptr, lo, hi, nullptr, nullptr), 0);
  EXPECT_EQ(plainLog, "");
  StocModel sm;
  KXsetModelLogfunc(sm.model, collect, &stocLog);
  // The first call left its bin count in k; without the reset this call would take it as a request
  // for that many bins.
  k = 0;
  ASSERT_EQ(KXgetHistogram(sm.model, 5, v, nullptr, 0, 0, &k, counts, nullptr, lo, hi, nullptr, nullptr), 0);
  EXPECT_NE(stocLog.find("Histogram of scenario objectives"), std::string::npos);
  // Bins are numbered from 0, so this is the second one. The brackets show the smallest and
  // largest value that fell into it, and 3 of 5 values make 0.6. An empty bin has dashes there.
  EXPECT_NE(stocLog.find("000001 [            1,            1] : *** (0.6)"), std::string::npos) << stocLog;
  EXPECT_NE(stocLog.find("000002 [            -,            -] :  (0)"), std::string::npos) << stocLog;
  KXdeleteModel(&plain);
  KXdeleteEnv(&env);
}

}  // namespace

namespace {

TEST(CorrRepair, AuxiliaryModelGivesAFactorableCorrelationMatrix) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  for (int form : {LMAT_DENSE_FULL, LMAT_DENSE_PACKED}) {
    SCOPED_TRACE(form);
    // Off-diagonals 0.9, 0.9, -0.9: not positive semidefinite.
    std::vector<double> a = {1, 0.9, 0.9, 0.9, 1, -0.9, 0.9, -0.9, 1};
    // The eigenvalues are 1.9, 1.9 and -0.8, far enough from semidefinite that a small diagonal
    // shift alone would not make it factorable.
    LMatrix *m = util_lmat_create(3, 3, form);
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j <= k; ++j) {
        if (form == LMAT_DENSE_FULL) {
          m->value[j + 3 * k] = m->value[k + 3 * j] = a[j + 3 * k];
        } else {
          // Packed storage keeps the upper triangle column by column: entry (1,2) goes to 1 + 2 *
          // 3 / 2 = 4. The full form above must fill both triangles.
          m->value[j + k * (k + 1) / 2] = a[j + 3 * k];
        }
      }
    CholFactor f;
    la_chol_init(&f);
    ASSERT_EQ(corr_repair_nlp(env, &f, m), 0);
    EXPECT_EQ(f.kind, form);
    la_chol_free(&f);
    util_lmat_free(&m);
  }
  LMatrix *sparse = util_lmat_create(2, 2, 4);
  CholFactor f;
  la_chol_init(&f);
  // The repair works on the two dense forms; this storage form is refused. The factor was
  // initialized beforehand, so it can be freed although nothing was computed.
  EXPECT_EQ(corr_repair_nlp(env, &f, sparse), KXERR_ERROR_IN_INPUT);
  la_chol_free(&f);
  util_lmat_free(&sparse);
  KXdeleteEnv(&env);
}

}  // namespace
