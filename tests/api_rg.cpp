// Random generators: first draws of each algorithm, reproducible streams, ranges and
// uniformity of 10^6 draws, streams of generators never seeded and of degenerate
// seeds, integer draws, the attached distribution, and the host-binding slots.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "kavor.h"

namespace {

const int kTypes[] = {KX_RG_SYSTEM,      KX_RG_LEHMER,     KX_RG_LECUYER_SHUFFLE,
                      KX_RG_SUBTRACTIVE, KX_RG_SUBTRACTIVE_DOUBLE, KX_RG_MT19937,
                      KX_RG_MRG32K3A};

// A generator that frees itself.
struct Rg {
  KXrg g;
  explicit Rg(int type) : g(KXcreateRG(nullptr, type)) {}
  ~Rg() { KXdisposeRG(&g); }
};

std::vector<double> Draws(KXrg g, int n) {
  std::vector<double> v(n);
  for (double &x : v) x = KXgetDoubleRV(g);
  return v;
}

TEST(RandomGenerator, FirstDrawsOfTheAlgorithms) {
  {
    Rg r(KX_RG_MT19937);
    EXPECT_EQ(KXgetDoubleRV(r.g), 3499211612.0 / 4294967296.0);  // never seeded: seed 5489
    EXPECT_EQ(KXgetInitSeed(r.g), 0u);
  }
  {
    Rg r(KX_RG_SYSTEM);
    KXsetRGSeed(r.g, 1);
    EXPECT_EQ(KXgetDoubleRV(r.g), 41.0 / 32767.0);
    EXPECT_EQ(KXgetInitSeed(r.g), 1u);
  }
  {
    Rg r(KX_RG_LEHMER);
    KXsetRGSeed(r.g, 1);
    EXPECT_DOUBLE_EQ(KXgetDoubleRV(r.g), 0.345957598326142);
  }
  for (int type : {KX_RG_MRG32K3A, 1, -1, 7, 99}) {
    Rg r(type);
    KXsetRGSeed(r.g, 1);
    EXPECT_DOUBLE_EQ(KXgetDoubleRV(r.g), 0.8151642690341296) << type;
  }
}

TEST(RandomGenerator, ReseedingRepeatsTheStream) {
  for (int type : kTypes) {
    Rg r(type);
    KXsetRGSeed(r.g, 777);
    const std::vector<double> a = Draws(r.g, 2000);
    KXsetRGSeed(r.g, 777);
    EXPECT_EQ(Draws(r.g, 2000), a) << type;
    Rg other(type);
    KXsetRGSeed(other.g, 777);
    EXPECT_EQ(Draws(other.g, 2000), a) << type;
    KXsetRGSeed(other.g, 778);
    EXPECT_NE(Draws(other.g, 2000), a) << type;
  }
}

// 10^6 draws in 100 equal cells: a chi-square below 148.23 (level 0.001, 99 degrees of
// freedom), and every draw inside the type's range.
TEST(RandomGenerator, DrawsAreUniformAndInRange) {
  for (int type : kTypes) {
    for (unsigned seed : {1u, 12345u}) {
      Rg r(type);
      KXsetRGSeed(r.g, seed);
      std::vector<int> cells(100, 0);
      double lo = 2, hi = -1;
      for (int i = 0; i < 1000000; ++i) {
        const double u = KXgetDoubleRV(r.g);
        lo = std::fmin(lo, u);
        hi = std::fmax(hi, u);
        int c = static_cast<int>(u * 100);
        if (c == 100) c = 99;  // a draw of exactly 1
        ++cells[c];
      }
      double chi2 = 0;
      for (int c : cells) chi2 += (c - 10000.0) * (c - 10000.0) / 10000.0;
      EXPECT_LT(chi2, 148.23) << type << "/" << seed;
      EXPECT_GE(lo, 0) << type;
      EXPECT_LE(hi, 1) << type;
      if (type == KX_RG_LEHMER || type == KX_RG_MRG32K3A) {
        EXPECT_GT(lo, 0) << type;
      }
      if (type == KX_RG_LEHMER || type == KX_RG_SUBTRACTIVE_DOUBLE || type == KX_RG_MT19937) {
        EXPECT_LT(hi, 1) << type;
      }
      if (type == KX_RG_LECUYER_SHUFFLE) {
        EXPECT_LE(hi, 0.99999988);
      }
      if (type == KX_RG_SUBTRACTIVE) {
        EXPECT_LE(hi, 0.999999999);
      }
    }
  }
  Rg r(KX_RG_SUBTRACTIVE);
  KXsetRGSeed(r.g, 5);
  for (double u : Draws(r.g, 1000)) EXPECT_EQ(u, std::round(u * 1e9) * 1e-9);
  Rg m(KX_RG_MT19937);
  KXsetRGSeed(m.g, 5);
  for (double u : Draws(m.g, 1000)) EXPECT_EQ(u * 4294967296.0, std::floor(u * 4294967296.0));
}

// Streams that would be constant: generators never seeded, and degenerate seeds.
TEST(RandomGenerator, NoConstantStreams) {
  for (int type : kTypes) {
    if (type == KX_RG_SYSTEM) continue;  // continues the thread's own stream
    Rg fresh(type), seeded(type);
    KXsetRGSeed(seeded.g, 5489);
    const std::vector<double> a = Draws(fresh.g, 100);
    EXPECT_EQ(a, Draws(seeded.g, 100)) << type;  // an unseeded generator seeds with 5489
    EXPECT_NE(a[0], a[1]) << type;
    EXPECT_EQ(KXgetInitSeed(fresh.g), 0u) << type;
  }
  for (unsigned seed : {0u, 2147483647u, 4294967294u, 4294967295u}) {
    Rg r(KX_RG_LEHMER);
    KXsetRGSeed(r.g, seed);
    const std::vector<double> v = Draws(r.g, 100);
    EXPECT_NE(v[0], v[1]) << seed;
    for (double u : v) EXPECT_GT(u, 0) << seed;
  }
  // Type 5 takes its seed modulo 2^31 - 1: large seeds stay in [0, 1).
  for (unsigned seed : {2147483648u, 3000000000u, 4294967295u}) {
    Rg r(KX_RG_SUBTRACTIVE_DOUBLE);
    KXsetRGSeed(r.g, seed);
    for (double u : Draws(r.g, 5000)) {
      ASSERT_GE(u, 0) << seed;
      ASSERT_LT(u, 1) << seed;
    }
  }
  Rg a(KX_RG_SUBTRACTIVE_DOUBLE), b(KX_RG_SUBTRACTIVE_DOUBLE);
  KXsetRGSeed(a.g, 0);
  KXsetRGSeed(b.g, 2147483647u);
  EXPECT_EQ(Draws(a.g, 200), Draws(b.g, 200));
  // Types 3 and 4 with seeds whose 32 bits read as the most negative int.
  for (int type : {KX_RG_LECUYER_SHUFFLE, KX_RG_SUBTRACTIVE}) {
    Rg r(type);
    KXsetRGSeed(r.g, 2147483648u);
    for (double u : Draws(r.g, 1000)) {
      ASSERT_GE(u, 0) << type;
      ASSERT_LT(u, 1) << type;
    }
  }
}

TEST(RandomGenerator, DefaultTypeSeedTable) {
  // Seeds above 67108864 that differ only in their lowest 11 bits give one stream.
  Rg a(KX_RG_MRG32K3A), b(KX_RG_MRG32K3A), c(KX_RG_MRG32K3A);
  KXsetRGSeed(a.g, 100000000u);
  KXsetRGSeed(b.g, 100000000u + 2047u - (100000000u % 2048u));
  KXsetRGSeed(c.g, 100000000u + 2048u);
  const std::vector<double> v = Draws(a.g, 50);
  EXPECT_EQ(Draws(b.g, 50), v);
  EXPECT_NE(Draws(c.g, 50), v);
  // Seed 0 is a stream of its own.
  Rg z(KX_RG_MRG32K3A), one(KX_RG_MRG32K3A);
  KXsetRGSeed(z.g, 0);
  KXsetRGSeed(one.g, 1);
  EXPECT_NE(Draws(z.g, 10), Draws(one.g, 10));
}

TEST(RandomGenerator, IntegerDraws) {
  Rg r(KX_RG_MT19937), twin(KX_RG_MT19937);
  KXsetRGSeed(r.g, 3);
  KXsetRGSeed(twin.g, 3);
  EXPECT_EQ(KXgetInt32RV(r.g, 4, 4), 4);  // no draw
  EXPECT_EQ(KXgetInt32RV(r.g, 9, 2), 9);  // no draw
  EXPECT_EQ(KXgetDoubleRV(r.g), KXgetDoubleRV(twin.g));
  // Uniform over a range that straddles 0, its lowest value included.
  std::vector<int> counts(11, 0);
  for (int i = 0; i < 110000; ++i) {
    const int k = KXgetInt32RV(r.g, -5, 5);
    ASSERT_GE(k, -5);
    ASSERT_LE(k, 5);
    ++counts[k + 5];
  }
  double chi2 = 0;
  for (int c : counts) chi2 += (c - 10000.0) * (c - 10000.0) / 10000.0;
  EXPECT_LT(chi2, 29.59);  // level 0.001, 10 degrees of freedom
  // The whole int range, without overflow.
  for (int i = 0; i < 1000; ++i) {
    const int k = KXgetInt32RV(r.g, INT_MIN, INT_MAX);
    (void)k;
  }
  // A uniform of exactly 1 (type 0 draws 32767 / 32767) gives hi, even at INT_MAX.
  Rg sys(KX_RG_SYSTEM);
  unsigned seed = 0;
  for (unsigned s = 1; s < 10000000u; ++s) {
    KXsetRGSeed(sys.g, s);
    if (KXgetDoubleRV(sys.g) == 1.0) {
      seed = s;
      break;
    }
  }
  ASSERT_NE(seed, 0u);
  KXsetRGSeed(sys.g, seed);
  EXPECT_EQ(KXgetInt32RV(sys.g, 0, INT_MAX), INT_MAX);
  KXsetRGSeed(sys.g, seed);
  EXPECT_EQ(KXgetInt32RV(sys.g, -5, 5), 5);
}

TEST(RandomGenerator, AttachedDistribution) {
  Rg r(KX_RG_MRG32K3A), twin(KX_RG_MRG32K3A);
  KXsetRGSeed(r.g, 42);
  KXsetRGSeed(twin.g, 42);
  double x = -7;
  EXPECT_EQ(KXgetDistrRV(r.g, &x), 2009);  // no distribution: no draw either
  EXPECT_EQ(x, -7);
  EXPECT_EQ(KXsetDistrParamRG(r.g, 0, 1.0), 2010);
  ASSERT_EQ(KXsetDistrRG(r.g, KX_DIST_NORMAL), 0);
  ASSERT_EQ(KXsetDistrRG(r.g, KX_DIST_NORMAL), 0);  // replaces the first sample
  ASSERT_EQ(KXsetDistrParamRG(r.g, 0, 10), 0);
  ASSERT_EQ(KXsetDistrParamRG(r.g, 1, 2), 0);
  EXPECT_EQ(KXsetDistrParamRG(r.g, 5, 2), 2012);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(KXgetDistrRV(r.g, &x), 0);
    double want = 0;
    ASSERT_EQ(KXcalcCdfInverseNormal(KXgetDoubleRV(twin.g), 10, 2, &want), 0);
    EXPECT_EQ(x, want);
  }
  ASSERT_EQ(KXsetDistrRG(r.g, KX_DIST_STABLE_PARETIAN), 0);
  EXPECT_EQ(KXgetDistrRV(r.g, &x), 2029);
  EXPECT_EQ(KXsetDistrRG(nullptr, KX_DIST_NORMAL), 2010);
  EXPECT_EQ(KXsetDistrParamRG(nullptr, 0, 1), 2010);
  EXPECT_EQ(KXgetDistrRV(nullptr, &x), 2010);
}

TEST(RandomGenerator, NullHandlesAndDisposal) {
  KXsetRGSeed(nullptr, 3);
  EXPECT_EQ(KXgetInitSeed(nullptr), 0u);
  EXPECT_EQ(KXgetDoubleRV(nullptr), 0.0);
  EXPECT_EQ(KXgetInt32RV(nullptr, 3, 9), 3);
  KXdisposeRG(nullptr);
  KXrg g = nullptr;
  KXdisposeRG(&g);
  g = KXcreateRG(nullptr, KX_RG_LEHMER);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(KXsetDistrRG(g, KX_DIST_POISSON), 0);
  KXdisposeRG(&g);
  EXPECT_EQ(g, nullptr);
}

TEST(RandomGenerator, BindingSlotsOfGeneratorsAndSamples) {
  KXrg g = KXcreateRG(nullptr, KX_RG_MT19937);
  int err = -1;
  KXsamp s = KXsampCreate(nullptr, KX_DIST_NORMAL, &err);
  ASSERT_EQ(err, 0);
  int a = 0, b = 0;
  void *pa = &a, *pb = &b, *got = nullptr;
  EXPECT_EQ(KXgetJavaHandle(g, 3, 7, &got), 2009);
  EXPECT_EQ(KXgetJavaHandle(s, 2, 7, &got), 2009);
  ASSERT_EQ(KXsetJavaHandle(g, 3, 7, &pa), 0);
  ASSERT_EQ(KXsetJavaHandle(s, 2, 99, &pb), 0);
  ASSERT_EQ(KXgetJavaHandle(g, 3, 7, &got), 0);
  EXPECT_EQ(got, pa);
  ASSERT_EQ(KXgetJavaHandle(s, 2, 99, &got), 0);
  EXPECT_EQ(got, pb);
  EXPECT_EQ(KXgetJavaHandle(g, 3, 8, &got), 2009);
  EXPECT_EQ(KXsetJavaHandle(s, 2, 100, &pb), 2012);
  KXsampDelete(&s);  // the tables go with their records
  KXdisposeRG(&g);
}

}  // namespace
