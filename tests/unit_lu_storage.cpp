// Storage of the basis LU factor: segment growth and compaction, eta file growth.
#include <gtest/gtest.h>

#include "factor/lu_core.h"

namespace {

// A core whose row file holds rows 0 .. m-1 in storage order with the given
// capacities and counts; entry q of row r is column 10 r + q with value r + q / 10.
LuCore *make_rows(const std::vector<int> &caps, const std::vector<int> &counts, int file_cap) {
  LuCore *c = new LuCore;
  const int m = static_cast<int>(caps.size());
  c->m = m;
  c->rfile_cap = file_cap;
  c->max_updates = 1;
  c->eta_cap = m + 1;
  EXPECT_EQ(lu_core_alloc(c), 0);
  c->rnext[m] = c->rprev[m] = m;
  int pos = 0;
  for (int r = 0; r < m; ++r) {
    c->rstart[r] = pos;
    c->rcap[r] = caps[r];
    c->rcount[r] = counts[r];
    for (int q = 0; q < counts[r]; ++q) {
      c->rind[pos + q] = 10 * r + q;
      c->rval[pos + q] = r + q / 10.0;
    }
    pos += caps[r];
    lu_dl_push_back(c->rnext.data(), c->rprev.data(), m, r);
  }
  c->rused = pos;
  return c;
}

void expect_row_intact(const LuCore *c, int r) {
  for (int q = 0; q < c->rcount[r]; ++q) {
    EXPECT_EQ(c->rind[c->rstart[r] + q], 10 * r + q) << "row " << r;
    EXPECT_DOUBLE_EQ(c->rval[c->rstart[r] + q], r + q / 10.0) << "row " << r;
  }
}

TEST(LuStorage, LastRowGrowsInPlaceWhenTheTailHasRoom) {
  LuCore *c = make_rows({2, 2, 2}, {2, 1, 2}, 500);
  ASSERT_EQ(lu_grow_row(c, 2, 5), 0);
  EXPECT_EQ(c->rstart[2], 4);
  EXPECT_EQ(c->rcap[2], 5);
  EXPECT_EQ(c->rused, 9);
  EXPECT_EQ(c->rfile_cap, 500);
  for (int r = 0; r < 3; ++r) expect_row_intact(c, r);
  lu_core_free(&c);
  EXPECT_EQ(c, nullptr);
}

TEST(LuStorage, InnerRowMovesToTheTailAndItsSpaceGoesToItsPredecessor) {
  LuCore *c = make_rows({3, 2, 2}, {1, 2, 2}, 500);
  ASSERT_EQ(lu_grow_row(c, 1, 4), 0);
  EXPECT_EQ(c->rstart[1], 7);
  EXPECT_EQ(c->rcap[1], 4);
  EXPECT_EQ(c->rused, 11);
  EXPECT_EQ(c->rcap[0], 5);       // absorbed row 1's old room
  EXPECT_EQ(c->rprev[c->m], 1);   // row 1 is last in storage order now
  EXPECT_EQ(c->rnext[0], 2);
  for (int r = 0; r < 3; ++r) expect_row_intact(c, r);
  lu_core_free(&c);
}

TEST(LuStorage, CompactionThenGrowthLeavesNoOverlap) {
  // Full file: rows with slack, the last row cannot grow in place.
  LuCore *c = make_rows({4, 4, 4}, {1, 1, 2}, 12);
  ASSERT_EQ(c->rused, 12);
  ASSERT_EQ(lu_grow_row(c, 2, 6), 0);
  // Compaction packed the rows to their counts (used 4); the file became 5 x 4 + 6.
  EXPECT_EQ(c->rfile_cap, 26);
  EXPECT_EQ(c->rstart[0], 0);
  EXPECT_EQ(c->rstart[1], 1);
  EXPECT_EQ(c->rstart[2], 2);
  EXPECT_EQ(c->rcap[0], 1);
  EXPECT_EQ(c->rcap[2], 6);
  EXPECT_EQ(c->rused, 8);
  // The next moved segment lands after row 2's full new capacity.
  ASSERT_EQ(lu_grow_row(c, 0, 3), 0);
  EXPECT_GE(c->rstart[0], c->rstart[2] + c->rcap[2]);
  EXPECT_EQ(c->rstart[0], 8);
  for (int r = 0; r < 3; ++r) expect_row_intact(c, r);
  // Fill row 2 to its new capacity: no other row is touched.
  for (int q = c->rcount[2]; q < 6; ++q) {
    c->rind[c->rstart[2] + q] = 20 + q;
    c->rval[c->rstart[2] + q] = 2 + q / 10.0;
  }
  c->rcount[2] = 6;
  for (int r = 0; r < 3; ++r) expect_row_intact(c, r);
  lu_core_free(&c);
}

TEST(LuStorage, InnerRowGrowthCompactsAndReallocatesWhenFull) {
  LuCore *c = make_rows({3, 3, 3}, {3, 2, 3}, 9);
  ASSERT_EQ(lu_grow_row(c, 1, 5), 0);
  // Compacted used end 8, capacity 5 x 8 + 5.
  EXPECT_EQ(c->rfile_cap, 45);
  EXPECT_EQ(c->rstart[1], 8);
  EXPECT_EQ(c->rused, 13);
  for (int r = 0; r < 3; ++r) expect_row_intact(c, r);
  lu_core_free(&c);
}

TEST(LuStorage, EtaFileGrowsPastItsFirstCapacity) {
  LuCore *c = make_rows({1, 1}, {0, 0}, 10);
  ASSERT_EQ(c->eta_cap, 3);
  c->eta_entry_cap = static_cast<int>(c->eta_ind.size());
  for (int e = 0; e < 7; ++e) {
    int st = lu_new_eta(c, 200, e % 2);
    ASSERT_GE(st, 0);
    EXPECT_EQ(st, 200 * e);
    for (int q = 0; q < 200; ++q) {
      c->eta_ind[st + q] = q % 2;
      c->eta_val[st + q] = e;
    }
  }
  EXPECT_EQ(c->n_etas, 7);
  EXPECT_EQ(c->eta_cap, 103);
  EXPECT_GE(c->eta_entry_cap, 1400);
  for (int e = 0; e < 7; ++e) {
    EXPECT_EQ(c->eta_prow[e], e % 2);
    EXPECT_EQ(c->eta_start[e], 200 * e);
    EXPECT_EQ(c->eta_val[c->eta_start[e] + 199], e);
  }
  EXPECT_EQ(c->eta_start[7], 1400);
  lu_core_free(&c);
}

TEST(LuStorage, ClearWorkVariants) {
  LuCore *c = make_rows({2, 2}, {2, 1}, 10);
  c->rind[0] = 1;
  c->rind[1] = 0;
  std::vector<double> w = {1, 2, 3};
  lu_clear_work(c, w.data(), nullptr, -2, nullptr, 0);
  EXPECT_EQ(w, (std::vector<double>{0, 0, 3}));
  w = {1, 2, 3};
  int list[1] = {1};
  int map[2] = {0, 0};
  lu_clear_work(c, w.data(), map, 1, list, 0);
  EXPECT_EQ(w, (std::vector<double>{0, 2, 3}));
  w = {1, 2, 3};
  lu_clear_work(c, w.data(), nullptr, -1, nullptr, 0);
  EXPECT_EQ(w, (std::vector<double>{0, 0, 3}));
  lu_core_free(&c);
}

}  // namespace

// The block searches against the plain loops, on every length up to a few blocks,
// every key position, repeated keys (first and last differ) and a missing key.
TEST(LuStorage, IndexSearchMatchesPlainLoops) {
  auto last = [](const std::vector<int> &a, int key) {
    for (int q = static_cast<int>(a.size()) - 1; q >= 0; --q)
      if (a[q] == key) return q;
    return -1;
  };
  auto first = [](const std::vector<int> &a, int key) {
    for (int q = 0; q < static_cast<int>(a.size()); ++q)
      if (a[q] == key) return q;
    return -1;
  };
  for (int n = 0; n <= 27; ++n) {
    std::vector<int> a(n);
    for (int q = 0; q < n; ++q) a[q] = (q * 7) % 5;  // keys 0 .. 4, each repeated
    for (int key : {-1, 0, 1, 2, 3, 4, 9}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " key " << key);
      EXPECT_EQ(lu_find_last(a.data(), n, key), last(a, key));
      EXPECT_EQ(lu_find_first(a.data(), n, key), first(a, key));
    }
    for (int q = 0; q < n; ++q) {  // a unique key at every position
      std::vector<int> b(n, 7);
      b[q] = 8;
      EXPECT_EQ(lu_find_last(b.data(), n, 8), q);
      EXPECT_EQ(lu_find_first(b.data(), n, 8), q);
    }
  }
}
