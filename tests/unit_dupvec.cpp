#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "runtime/dupvec.h"
#include "runtime/lmatrix.h"

namespace {

typedef std::vector<std::pair<int, double>> Vec;

LMatrix *make(const std::vector<Vec> &vecs) {
  int nz = 0;
  for (const auto &v : vecs) nz += static_cast<int>(v.size());
  const int n = static_cast<int>(vecs.size());
  LMatrix *m = util_lmat_create(n, n, nz);
  int p = 0;
  for (int j = 0; j < n; ++j) {
    m->begin[j] = p;
    for (const auto &e : vecs[j]) {
      m->index[p] = e.first;
      m->value[p] = e.second;
      ++p;
    }
  }
  m->begin[n] = p;
  return m;
}

struct Result {
  int rc;
  std::vector<int> link;
};

Result find(const std::vector<Vec> &vecs, int m, bool values, double tol = 1e-10,
            const std::vector<int> *trim = nullptr) {
  LMatrix *a = make(vecs);
  const int n = static_cast<int>(vecs.size());
  std::vector<int> work(2 * m + 5 * n + 1, -7);  // contents on entry must not matter
  Result r;
  r.link.assign(n, 12345);
  r.rc = util_lmat_find_duplicates(a, m, work.data(), r.link.data(), trim ? trim->data() : nullptr,
                                   values ? 1 : 0, tol);
  for (int i = 0; i < m; ++i) EXPECT_EQ(work[i], 0) << "counter " << i << " left set";
  util_lmat_free(&a);
  return r;
}

// The groups as lists read from their heads, and the set of ungrouped vectors; checks
// that the chains cover every vector exactly once.
std::vector<std::vector<int>> groups_of(const std::vector<int> &link, std::set<int> *single) {
  std::vector<std::vector<int>> groups;
  std::vector<int> seen(link.size(), 0);
  const int n = static_cast<int>(link.size());
  for (int j = 0; j < n; ++j) {
    if (link[j] == -j - 1) {
      single->insert(j);
      ++seen[j];
    } else if (link[j] < 0) {
      std::vector<int> g{j};
      ++seen[j];
      int k = -link[j] - 1;
      while (true) {
        g.push_back(k);
        ++seen[k];
        if (link[k] == 0) break;
        EXPECT_GT(link[k], 0);
        if (link[k] <= 0) break;
        k = link[k] - 1;
      }
      groups.push_back(g);
    }
  }
  for (int j = 0; j < n; ++j) EXPECT_EQ(seen[j], 1) << "vector " << j;
  return groups;
}

}  // namespace

TEST(DupVec, EmptyVectorsFormOneGroupHeadedByTheLast) {
  std::vector<Vec> v(6);
  v[1] = {{0, 1.0}};
  v[3] = {{1, 1.0}};
  v[4] = {{0, 2.0}, {1, 1.0}};
  Result r = find(v, 2, false);
  EXPECT_EQ(r.rc, 3);  // patterns (0), (1), (0, 1)
  EXPECT_EQ(r.link[0], 0);
  EXPECT_EQ(r.link[2], 1);
  EXPECT_EQ(r.link[5], -3);  // chain 5, 2, 0
  EXPECT_EQ(r.link[1], -2);
  EXPECT_EQ(r.link[3], -4);
  EXPECT_EQ(r.link[4], -5);

  std::vector<Vec> one(3);
  one[0] = {{0, 1.0}};
  one[2] = {{0, 1.0}};
  Result s = find(one, 1, false);
  EXPECT_EQ(s.link[1], -2);  // a single empty vector is no group
  EXPECT_EQ(s.link[0], -3);
  EXPECT_EQ(s.link[2], 0);

  Result all = find(std::vector<Vec>(2), 0, false);  // nothing but empty vectors
  EXPECT_EQ(all.rc, 1);
  EXPECT_EQ(all.link[1], -1);
  EXPECT_EQ(all.link[0], 0);
}

TEST(DupVec, SamePatternGroupsLowestFirst) {
  std::vector<Vec> v(9);
  for (int j = 0; j < 9; ++j) v[j] = {{j % 3, 1.0}, {5, 1.0}, {6, 1.0}};  // distinct fillers
  v[3] = {{1, 1.0}, {4, 9.0}};
  v[7] = {{1, 2.0}, {4, -1.0}};
  v[8] = {{1, 2.0}, {5, -1.0}};
  v[2] = {{4, 1.0}, {1, 1.0}};  // same set, other order: a different sequence
  Result r = find(v, 7, false);
  EXPECT_EQ(r.link[3], -8);
  EXPECT_EQ(r.link[7], 0);
  EXPECT_EQ(r.link[8], -9);
  EXPECT_EQ(r.link[2], -3);
  // Fillers: 0 and 6 share (0, 5, 6); 1, 4 share (1, 5, 6); 5 has (2, 5, 6) alone.
  EXPECT_EQ(r.link[0], -7);
  EXPECT_EQ(r.link[6], 0);
  EXPECT_EQ(r.link[1], -5);
  EXPECT_EQ(r.link[4], 0);
  EXPECT_EQ(r.link[5], -6);
  EXPECT_EQ(r.rc, 6);  // distinct non-empty patterns
}

TEST(DupVec, ValueStageKeepsOnlyParallelVectors) {
  // (2, 4) and (1, 2) are parallel; (1, 3) is not parallel to (2, 4).
  Result par = find({{{0, 2.0}, {3, 4.0}}, {{0, 1.0}, {3, 2.0}}}, 4, true);
  EXPECT_EQ(par.link[0], -2);
  EXPECT_EQ(par.link[1], 0);
  EXPECT_EQ(par.rc, 2);  // one grouped non-head, plus 1
  Result non = find({{{0, 2.0}, {3, 4.0}}, {{0, 1.0}, {3, 3.0}}}, 4, true);
  EXPECT_EQ(non.link[0], -1);
  EXPECT_EQ(non.link[1], -2);

  // Single entries at one index group whatever their values, even with tolerance 0.
  Result single = find({{{2, 5.0}}, {{2, -1e-3}}, {{2, 7.0}}}, 3, true, 0.0);
  std::set<int> alone;
  auto g = groups_of(single.link, &alone);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].size(), 3u);
  EXPECT_TRUE(alone.empty());

  // Empty vectors end up ungrouped once values are compared.
  Result empties = find({Vec{}, Vec{}, {{0, 1.0}}}, 1, true);
  EXPECT_EQ(empties.link[0], -1);
  EXPECT_EQ(empties.link[1], -2);
}

TEST(DupVec, VectorsFailingAtTheSamePositionAreComparedWithEachOther) {
  // Equal keys (second over first value) put all three in one run; a is not parallel
  // to b or c, both fail against a at position 2, and c = 2 b.
  const Vec a = {{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 1.0}};
  const Vec b = {{0, 1.0}, {1, 1.0}, {2, 2.0}, {3, 2.0}};
  const Vec c = {{0, 2.0}, {1, 2.0}, {2, 4.0}, {3, 4.0}};
  const Vec d = {{0, 3.0}, {1, 3.0}, {2, 3.0}, {3, 3.0}};  // parallel to a
  Result r = find({a, b, c, d}, 4, true);
  std::set<int> alone;
  auto g = groups_of(r.link, &alone);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(std::set<int>(g[0].begin(), g[0].end()), (std::set<int>{0, 3}));
  EXPECT_EQ(std::set<int>(g[1].begin(), g[1].end()), (std::set<int>{1, 2}));
  EXPECT_EQ(r.rc, 4);  // three grouped vectors that are not the head found on entry, plus 1

  // Small values get the wider limit: a deviation of 2e-9 passes below 1 (30 tol)
  // but fails at magnitude 1 and above (10 tol).
  const double t = 1e-10;
  Result smallVals = find({{{0, 0.5}, {1, 0.5}, {2, 0.5}}, {{0, 0.5}, {1, 0.5}, {2, 0.5 + 1e-9}}}, 3, true, t);
  EXPECT_EQ(smallVals.link[0], -2);
  Result bigVals = find({{{0, 5.0}, {1, 5.0}, {2, 5.0}}, {{0, 5.0}, {1, 5.0}, {2, 5.0 + 1e-8}}}, 3, true, t);
  EXPECT_EQ(bigVals.link[0], -1);
}

TEST(DupVec, TrimIgnoresTrailingEntries) {
  const std::vector<Vec> v = {{{0, 1.0}, {1, 2.0}, {2, 3.0}}, {{0, 2.0}, {1, 4.0}}, {{0, 1.0}, {1, 2.0}, {3, 9.0}}};
  const std::vector<int> trim = {1, 0, 1};
  Result r = find(v, 4, true, 1e-10, &trim);
  std::set<int> alone;
  auto g = groups_of(r.link, &alone);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(std::set<int>(g[0].begin(), g[0].end()), (std::set<int>{0, 1, 2}));
  Result untrimmed = find(v, 4, false);
  EXPECT_EQ(untrimmed.rc, 3);
}

TEST(DupVec, LongRunsOfLongVectorsAreNotCompared) {
  for (int n : {999, 1000}) {
    std::vector<Vec> v(n, Vec{{0, 1.0}, {1, 1.0}, {2, 1.0}});
    Result r = find(v, 3, true);
    std::set<int> alone;
    auto g = groups_of(r.link, &alone);
    if (n == 999) {
      ASSERT_EQ(g.size(), 1u);
      EXPECT_EQ(static_cast<int>(g[0].size()), n);
    } else {
      EXPECT_TRUE(g.empty());
      EXPECT_EQ(static_cast<int>(alone.size()), n);
    }
  }
}

TEST(DupVec, MalformedInputFailsWithoutGroups) {
  Result badIndex = find({{{0, 1.0}}, {{3, 1.0}}}, 3, false);
  EXPECT_EQ(badIndex.rc, 0);
  EXPECT_EQ(badIndex.link[0], -1);
  EXPECT_EQ(badIndex.link[1], -2);
  Result tooLong = find({{{0, 1.0}, {0, 1.0}}}, 1, false);
  EXPECT_EQ(tooLong.rc, 0);
  const std::vector<int> trim = {2};
  Result badTrim = find({{{0, 1.0}}}, 1, false, 0.0, &trim);
  EXPECT_EQ(badTrim.rc, 0);

  std::vector<int> link = {-2, -1};  // 0 points at 1, which claims to be alone
  int tag[2], depth[2], members[2];
  DupKeyRecord rec[2];
  LMatrix *a = make({{{0, 1.0}}, {{0, 1.0}}});
  EXPECT_LT(util_dup_refine_values(a, nullptr, 2, link.data(), tag, depth, members, rec, 1e-10), 0);
  util_lmat_free(&a);
}

TEST(DupVec, CompareDoubleDescending) {
  EXPECT_EQ(util_cmp_double_desc(2.0, 1.0), -1);
  EXPECT_EQ(util_cmp_double_desc(1.0, 2.0), 1);
  EXPECT_EQ(util_cmp_double_desc(1.0, 1.0), 0);
}

// Random sets of vectors against a direct grouping: by index sequence without values,
// and by index sequence and exact proportionality (power-of-two multiples, so the
// ratios are exact) with values.
TEST(DupVec, RandomSetsMatchDirectGrouping) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 40; ++round) {
    const int m = 2 + static_cast<int>(rng() % 6);
    const int n = 5 + static_cast<int>(rng() % 60);
    std::vector<std::vector<int>> bases;
    for (int b = 0; b < 4; ++b) {
      std::vector<int> idx;
      const int len = static_cast<int>(rng() % static_cast<unsigned>(std::min(4, m + 1)));
      for (int k = 0; k < len; ++k) idx.push_back(static_cast<int>(rng() % m));
      bases.push_back(idx);
    }
    std::vector<Vec> v(n);
    std::vector<int> shape(n);
    for (int j = 0; j < n; ++j) {
      const int b = static_cast<int>(rng() % bases.size());
      const int valueShape = static_cast<int>(rng() % 2);  // two value profiles per pattern
      shape[j] = b * 2 + valueShape;
      const double scale = std::ldexp(1.0, static_cast<int>(rng() % 7) - 3);
      for (std::size_t k = 0; k < bases[b].size(); ++k)
        v[j].push_back({bases[b][k], scale * (valueShape ? 1.0 + k : 3.0 - k * 0.5)});
    }

    Result pat = find(v, m, false);
    std::map<std::vector<int>, std::vector<int>> expected;
    for (int j = 0; j < n; ++j) {
      std::vector<int> idx;
      for (const auto &e : v[j]) idx.push_back(e.first);
      expected[idx].push_back(j);
    }
    int nonEmpty = 0;
    for (const auto &kv : expected) nonEmpty += kv.first.empty() ? 0 : 1;
    EXPECT_EQ(pat.rc, nonEmpty > 0 ? nonEmpty : 1);
    std::set<int> alone;
    auto groups = groups_of(pat.link, &alone);
    std::size_t expectedGroups = 0;
    for (const auto &kv : expected) {
      const std::vector<int> &members = kv.second;
      if (members.size() == 1) {
        EXPECT_TRUE(alone.count(members[0]));
        continue;
      }
      ++expectedGroups;
      std::vector<int> order = members;  // ascending; empty vectors descending
      if (kv.first.empty()) std::reverse(order.begin(), order.end());
      EXPECT_NE(std::find(groups.begin(), groups.end(), order), groups.end())
          << "round " << round;
    }
    EXPECT_EQ(groups.size(), expectedGroups);

    Result val = find(v, m, true);
    std::map<std::pair<std::vector<int>, int>, std::set<int>> byValue;
    for (int j = 0; j < n; ++j) {
      std::vector<int> idx;
      for (const auto &e : v[j]) idx.push_back(e.first);
      if (idx.empty()) continue;
      // With one entry every value profile is parallel.
      byValue[{idx, idx.size() == 1 ? 0 : shape[j] % 2}].insert(j);
    }
    alone.clear();
    groups = groups_of(val.link, &alone);
    std::set<std::set<int>> got;
    for (const auto &g : groups) got.insert(std::set<int>(g.begin(), g.end()));
    std::set<std::set<int>> want;
    for (const auto &kv : byValue)
      if (kv.second.size() > 1) want.insert(kv.second);
    EXPECT_EQ(got, want) << "round " << round;
  }
}
