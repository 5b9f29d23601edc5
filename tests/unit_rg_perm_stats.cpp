// Random permutations and the statistics helpers of the sampling code, and the largest
// absolute point that generation keeps in the sample record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kavor.h"
#include "random/rg.h"
#include "random/rg_perm_stats.h"
#include "random/samp.h"

namespace {

TEST(RgPermutation, IsAPermutationAndDrawsOncePerPositionButTheLast) {
  KXrg g = KXcreateRG(nullptr, KX_RG_MT19937), twin = KXcreateRG(nullptr, KX_RG_MT19937);
  KXsetRGSeed(g, 11);
  KXsetRGSeed(twin, 11);
  int one[1] = {0};
  rg_permutation(g, 1, one);
  EXPECT_EQ(one[0], 1);
  EXPECT_EQ(KXgetDoubleRV(g), KXgetDoubleRV(twin));  // n = 1 drew nothing
  int two[2] = {0, 0};
  rg_permutation(g, 2, two);
  KXgetDoubleRV(twin);
  EXPECT_EQ(KXgetDoubleRV(g), KXgetDoubleRV(twin));  // n = 2 drew one uniform
  std::vector<int> p(500), q(500);
  KXsetRGSeed(g, 5);
  KXsetRGSeed(twin, 5);
  rg_permutation(g, 500, p.data());
  rg_permutation(twin, 500, q.data());
  EXPECT_EQ(p, q);
  std::vector<int> sorted = p;
  std::sort(sorted.begin(), sorted.end());
  for (int k = 0; k < 500; ++k) EXPECT_EQ(sorted[k], k + 1);
  int untouched[1] = {42};
  rg_permutation(g, 0, untouched);
  EXPECT_EQ(untouched[0], 42);
  KXdisposeRG(&g);
  KXdisposeRG(&twin);
}

TEST(SampleStatistics, MeanMedianSkewnessKurtosis) {
  const double sorted4[] = {1, 2, 3, 4}, unsorted3[] = {3, 1, 2};
  EXPECT_EQ(stat_mean(4, sorted4), 2.5);
  EXPECT_EQ(stat_median(4, sorted4, 0), 2.5);
  EXPECT_EQ(stat_median(3, unsorted3, 1), 2);
  EXPECT_EQ(stat_median(3, unsorted3, 0), 1);
  EXPECT_EQ(unsorted3[0], 3);  // the caller's array is left alone
  const double huge[] = {1.7e308, 1.75e308, -1.7e308, -1.75e308};
  EXPECT_EQ(stat_median(2, huge, 0), 1.725e308);  // the two-value sum overflows
  EXPECT_EQ(stat_median(2, huge + 2, 0), -1.725e308);
  const double sym[] = {-2, -1, 0, 1, 2};
  EXPECT_EQ(stat_skewness(5, sym, 0, 2), 0);
  const double pm1[] = {-1, 1};
  EXPECT_EQ(stat_kurtosis(2, pm1, 0, 1), -2);
  const double skew[] = {0, 0, 3};  // third moment 2, variance 2: 2 / 2^1.5
  EXPECT_NEAR(stat_skewness(3, skew, 1, 2), 2 / std::pow(2.0, 1.5), 1e-15);
}

TEST(SampleRecord, GenerationRaisesTheLargestAbsolutePoint) {
  int err = 0;
  KXsamp s = KXsampCreate(nullptr, KX_DIST_DISCRETE, &err);
  KXrg g = KXcreateRG(nullptr, KX_RG_MRG32K3A);
  KXsetRGSeed(g, 3);
  ASSERT_EQ(KXsampSetRG(s, g), 0);
  EXPECT_EQ(s->max_abs_point, 1.0);
  const double probs[] = {0.2, 0.3, 0.5}, values[] = {10, -40, 5};
  ASSERT_EQ(KXsampLoadDiscretePdfTable(s, 3, probs, values), 0);
  // The discrete CDF table: header code, length, lowest, highest, offset, then the sums.
  const double table[] = {KX_DIST_DISCRETE, 8, 0, 2, 5, 0.2, 0.5, 1.0};
  ASSERT_EQ(s->cdf_len, 8);
  for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(s->cdf_table[k], table[k]) << k;
  ASSERT_EQ(KXsampGenerate(s, 0, 100), 0);
  EXPECT_EQ(s->max_abs_point, 40);  // the value of entry 1, not the entry
  // Without values nothing is compared; the largest point never falls.
  ASSERT_EQ(KXsampLoadDiscretePdfTable(s, 3, probs, nullptr), 0);
  ASSERT_EQ(KXsampGenerate(s, 0, 100), 0);
  EXPECT_EQ(s->max_abs_point, 40);
  EXPECT_EQ(s->stat_flags, 0);
  EXPECT_EQ(s->varcontrol, 0);
  KXsampDelete(&s);
  KXsamp n = KXsampCreate(nullptr, KX_DIST_NORMAL, &err);
  KXsampSetDistrParam(n, 0, 100);
  KXsampSetDistrParam(n, 1, 1);
  ASSERT_EQ(KXsampSetRG(n, g), 0);
  ASSERT_EQ(KXsampGenerate(n, 2, 10), 0);
  EXPECT_GT(n->max_abs_point, 95);
  EXPECT_EQ(n->varcontrol, 2);
  KXsampDelete(&n);
  KXdisposeRG(&g);
}

}  // namespace
