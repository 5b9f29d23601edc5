// Two-literal set rows merged into clique rows, seen from KXsolveMIP: the ten pair rows
// over five binaries, a seeded family of set-packing and set-partitioning models with
// many pair rows and overlapping set rows against enumeration, and a stop asked while
// the star walk runs.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

using namespace mipapi;
using namespace mipfam;

namespace {

// Pair rows over n binaries: each pair of the list gives x_i + x_j <= 1.
kxtest::DenseLp pair_model(int n, const std::vector<std::pair<int, int>> &pairs, std::vector<double> cost) {
  std::vector<std::vector<double>> a;
  for (const auto &p : pairs) {
    std::vector<double> row(n, 0.0);
    row[p.first] = row[p.second] = 1.0;
    a.push_back(row);
  }
  return make(KX_MAX, std::move(cost), a, std::vector<double>(pairs.size(), 1.0),
              std::string(pairs.size(), 'L').c_str(), std::vector<double>(n, 0.0), std::vector<double>(n, 1.0));
}

// Binaries under many pair rows (some with complemented literals) and a few longer set
// rows of every sense that overlap them.
Family pair_family(uint64_t seed) {
  Lcg g(seed * 40503ULL + 7);
  Family f;
  const int n = g.next(4, 9);
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  add_binaries(f, n, [&] { return g.next(-5, 5); });
  const int pairs = g.next(3, 2 * n), sets = g.next(0, 3);
  for (int i = 0; i < pairs + sets; ++i) {
    std::vector<double> row(n, 0.0);
    const int len = i < pairs ? 2 : g.next(3, std::min(n, 5));
    double b = 1.0;
    for (int t = 0; t < len; ++t) {
      int j = g.next(0, n - 1);
      while (row[j] != 0.0) j = (j + 1) % n;
      const bool comp = g.next(0, 5) == 0;
      row[j] = comp ? -1.0 : 1.0;
      b -= comp;
    }
    const int kind = g.next(0, 9);
    char s = kind < 7 ? 'L' : kind < 9 ? 'E' : 'G';
    if (g.next(0, 4) == 0) negate_row(row, b, s);
    f.lp.a.push_back(row);
    f.lp.b.push_back(b);
    f.lp.types += s;
  }
  return f;
}

// Binaries under ten or more overlapping short set rows (some equalities, a few
// complemented literals), with unit rows, cover rows and a weighted row beside them:
// the seeds of the set-row extension.
Family set_row_family(uint64_t seed) {
  Lcg g(seed * 69069ULL + 11);
  Family f;
  const int n = g.next(6, 10);
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  add_binaries(f, n, [&] { return g.next(-6, 6); });
  const int sets = g.next(10, 14), others = g.next(0, 3);
  for (int i = 0; i < sets + others; ++i) {
    std::vector<double> row(n, 0.0);
    const int kind = i < sets ? 0 : g.next(1, 3);
    const int len = kind == 0 ? g.next(2, 4) : g.next(3, std::min(n, 5));
    double b = kind == 0 ? 1.0 : kind == 1 ? len - 1 : kind == 2 ? 1.0 : 0.0;
    for (int t = 0; t < len; ++t) {
      int j = g.next(0, n - 1);
      while (row[j] != 0.0) j = (j + 1) % n;
      row[j] = kind == 3 ? g.next(2, 4) : 1.0;
      if (kind == 3) b += row[j] / 2;
      if (kind == 0 && g.next(0, 7) == 0) row[j] = -1.0, b -= 1.0;
    }
    char s = kind == 2 ? 'G' : kind == 0 && g.next(0, 5) == 0 ? 'E' : 'L';
    if (kind == 3) b = std::floor(b);
    if (g.next(0, 4) == 0) negate_row(row, b, s);
    f.lp.a.push_back(row);
    f.lp.b.push_back(b);
    f.lp.types += s;
  }
  return f;
}

int stop_at_presolve(KXmodel, int loc, void *) { return loc == KX_LOC_PRESOLVE ? 1 : 0; }

}  // namespace

TEST(ApiMipPresolveGubStars, TenPairRowsBecomeOneClique) {
  std::vector<std::pair<int, int>> all;
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j) all.push_back({i, j});
  const kxtest::DenseLp lp = pair_model(5, all, {1, 2, 3, 4, 5});
  expect_optimum(lp, "IIIII", {0x2, -1, 0}, 0x2, 5.0, 1e-7, [](const Result &r, int level) {
    EXPECT_NEAR(r.x[4], 1.0, 1e-7);
    if (level != 0x2) return;
    // After the set-row group one row is left in place of the ten: the clique row,
    // whose dominated literals the same group then fixes (x5 is the best of them).
    bool found = false;
    for (const LogLine &l : log_table(log_text()))
      if (l.tag == "sgs") found = found || l.rows == 1;
    EXPECT_TRUE(found) << log_text();
  });
}

TEST(ApiMipPresolveGubStars, PairRowFamilyMatchesEnumeration) {
  EXPECT_GT(expect_family_enumerated(pair_family, 300, {0x2, 0x80, -1, 0}), 75);
}

// A cycle of 300 pair rows has 300 star columns; a stop asked at the presolve location
// ends the solve with 2023 and leaves the host's model as loaded.
TEST(ApiMipPresolveGubStars, OverlappingSetRowFamilyMatchesEnumeration) {
  EXPECT_GT(expect_family_enumerated(set_row_family, 300, {0x2, 0x80, -1, 0}), 50);
}

TEST(ApiMipPresolveGubStars, StopDuringTheStarWalkKeepsTheModel) {
  const int n = 300;
  std::vector<std::pair<int, int>> cyc;
  for (int i = 0; i < n; ++i) cyc.push_back({i, (i + 1) % n});
  const kxtest::DenseLp lp = pair_model(n, cyc, std::vector<double>(n, 1.0));
  for (int level : {0x2, -1}) {
    SCOPED_TRACE(level);
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, std::string(n, 'I')), 0);
    if (level >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
    }
    ASSERT_EQ(KXsetCallback(em.model, stop_at_presolve, nullptr), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
    EXPECT_EQ(KXsolveMIP(em.model, nullptr), KXERR_USER_INTERRUPT);
    int rows = 0, cols = 0;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_CONS, &rows), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_VARS, &cols), 0);
    EXPECT_EQ(rows, n);
    EXPECT_EQ(cols, n);
    std::vector<double> l(n), u(n), b(n);
    ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, b.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                          l.data(), u.data()),
              0);
    EXPECT_EQ(l, std::vector<double>(n, 0.0));
    EXPECT_EQ(u, std::vector<double>(n, 1.0));
    EXPECT_EQ(b, std::vector<double>(n, 1.0));
  }
}
