#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "io/name_hash.h"
#include "kavor.h"
#include "runtime/mem.h"

namespace {

class NameHashTest : public ::testing::Test {
 protected:
  void SetUp() override { io_hash_clear(&t); }
  void TearDown() override {
    EXPECT_EQ(io_hash_free(&t), 0);
    mem_free(&names);
    mem_free(&text);
  }
  int create(std::uint32_t expected) { return io_hash_create(&t, &names, &text, expected); }
  int insert(const std::string &s, int value) {
    return io_hash_insert(&t, s.c_str(), value, &names, &text);
  }
  int lookup(const std::string &s, int *value) { return io_hash_lookup(&t, s.c_str(), value); }

  // The owner's arrays match the table's, and the names lie packed in index order.
  void expect_packed(const std::vector<std::string> &expect) {
    ASSERT_EQ(t.names, names);
    ASSERT_EQ(t.text, text);
    ASSERT_EQ(t.count, expect.size());
    std::size_t off = 0;
    for (std::size_t i = 0; i < expect.size(); ++i) {
      ASSERT_EQ(names[i], text + off) << "name " << i;
      ASSERT_STREQ(names[i], expect[i].c_str());
      off += expect[i].size() + 1;
    }
    EXPECT_EQ(t.text_used, off);
  }

  NameHash t;
  char **names = nullptr;
  char *text = nullptr;
};

TEST_F(NameHashTest, CreateSizes) {
  struct Case {
    std::uint32_t expected, buckets;
    std::int32_t nodes;
  };
  const Case cases[] = {
      {0, 29, 0},       {29, 29, 29},          {30, 229, 30},
      {5000, 8629, 1500}, {9999991, 9999991, 1000999}, {10000000, 9999991, 1001000},
  };
  for (const Case &c : cases) {
    NameHash h;
    io_hash_clear(&h);
    char **nm = nullptr;
    char *tx = nullptr;
    ASSERT_EQ(io_hash_create(&h, &nm, &tx, c.expected), 0) << c.expected;
    EXPECT_EQ(h.bucket_count, c.buckets) << c.expected;
    EXPECT_EQ(h.node_capacity, c.nodes) << c.expected;
    EXPECT_EQ(h.name_capacity, c.buckets);
    EXPECT_EQ(h.text_capacity, 8 * c.buckets);
    EXPECT_EQ(h.count, 0u);
    EXPECT_EQ(h.last_node, -1);
    EXPECT_NE(nm, nullptr);
    EXPECT_NE(tx, nullptr);
    EXPECT_EQ(h.names, nm);
    EXPECT_EQ(h.text, tx);
    EXPECT_EQ(h.heads[0], -1);
    EXPECT_EQ(h.heads[c.buckets - 1], -1);
    EXPECT_EQ(io_hash_free(&h), 0);
    EXPECT_EQ(h.heads, nullptr);
    EXPECT_EQ(h.nodes, nullptr);
    mem_free(&nm);
    mem_free(&tx);
  }
}

TEST_F(NameHashTest, LookupsAndDuplicates) {
  ASSERT_EQ(create(10), 0);
  EXPECT_EQ(insert("x1", 100), 0);
  EXPECT_EQ(insert("X1", 200), 1);  // case matters
  EXPECT_EQ(insert("", 300), 2);    // the empty name is a name
  EXPECT_EQ(t.last_bucket, 0u);
  EXPECT_EQ(insert("x1", 999), IO_HASH_PRESENT);
  EXPECT_EQ(t.count, 3u);
  int v = -7;
  EXPECT_EQ(lookup("x1", &v), 0);
  EXPECT_EQ(v, 100);  // the first value stays
  EXPECT_EQ(lookup("X1", &v), 1);
  EXPECT_EQ(v, 200);
  EXPECT_EQ(lookup("", &v), 2);
  EXPECT_EQ(v, 300);
  v = -7;
  EXPECT_EQ(lookup("x", &v), -1);
  EXPECT_EQ(lookup("x10", &v), -1);
  EXPECT_EQ(io_hash_lookup(&t, nullptr, &v), -1);
  EXPECT_EQ(v, -7);
  EXPECT_EQ(io_hash_insert(&t, nullptr, 0, &names, &text), IO_HASH_BAD_CALL);
  EXPECT_EQ(t.count, 3u);
  expect_packed({"x1", "X1", ""});
}

TEST_F(NameHashTest, BucketsUseSignedBytes) {
  // Buckets of a 29-bucket table, worked out by hand from the hash definition; the
  // second column is what unsigned bytes would give.
  struct Case {
    const char *name;
    std::uint32_t bucket, unsignedBucket;
  };
  const Case cases[] = {
      {"x1", 26, 26}, {"X1", 7, 7}, {"abcdefghij", 8, 8},
      {"\xe9", 2, 1}, {"\xe9t\xe9", 16, 25}, {"caf\xc3\xa9", 15, 17},
  };
  ASSERT_EQ(create(0), 0);
  int index = 0;
  for (const Case &c : cases) {
    EXPECT_EQ(insert(c.name, index), index);
    EXPECT_EQ(t.last_bucket, c.bucket) << c.name;
    ++index;
  }
  for (const Case &c : cases) {
    int v = -1;
    EXPECT_GE(lookup(c.name, &v), 0) << c.name;
  }
}

TEST_F(NameHashTest, CollisionsChainInInsertionOrder) {
  // R1, R38, R55 and R72 share bucket 27 of 29; R2 lies elsewhere.
  ASSERT_EQ(create(0), 0);
  const char *same[] = {"R1", "R38", "R55", "R72"};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(insert(same[i], 10 + i), i);
  EXPECT_EQ(t.last_bucket, 27u);
  ASSERT_EQ(insert("R2", 5), 4);
  // The chain runs in insertion order.
  int node = t.heads[27];
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(node, -1);
    EXPECT_EQ(t.nodes[node].name_index, static_cast<std::uint32_t>(i));
    node = t.nodes[node].next;
  }
  EXPECT_EQ(node, -1);
  const std::uint32_t before = t.collisions;
  int v = 0;
  EXPECT_EQ(lookup("R72", &v), 3);
  EXPECT_EQ(v, 13);
  EXPECT_EQ(t.collisions - before, 3u);  // passed R1, R38 and R55
  EXPECT_EQ(lookup("R1", &v), 0);
  EXPECT_EQ(v, 10);
}

TEST_F(NameHashTest, GrowthKeepsEveryName) {
  // A table made for 29 names has to grow all three pools: names by 100 entries,
  // text by the name length plus 801 bytes, nodes by a tenth plus 100000.
  ASSERT_EQ(create(29), 0);
  ASSERT_EQ(t.node_capacity, 29);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> lenDist(0, 40);
  std::vector<std::string> all;
  for (int i = 0; i < 3000; ++i) {
    std::string s = "n" + std::to_string(i);
    if (i % 500 == 17) s += std::string(1500, 'z');  // longer than one growth step
    s += std::string(static_cast<std::size_t>(lenDist(rng)), static_cast<char>('a' + i % 26));
    ASSERT_EQ(insert(s, -i), i);
    all.push_back(s);
  }
  EXPECT_EQ(t.node_capacity, 29 + 2 + 100000);
  EXPECT_GE(t.name_capacity, t.count);
  EXPECT_EQ((t.name_capacity - 29) % 100, 0u);
  EXPECT_GT(t.text_capacity, 8u * 29u);
  expect_packed(all);
  for (std::size_t i = 0; i < all.size(); ++i) {
    int v = 1;
    ASSERT_EQ(lookup(all[i], &v), static_cast<int>(i));
    ASSERT_EQ(v, -static_cast<int>(i));
  }
  EXPECT_EQ(insert(all[1234], 0), IO_HASH_PRESENT);
}

TEST_F(NameHashTest, FirstInsertGrowsEmptyNodePool) {
  ASSERT_EQ(create(0), 0);
  EXPECT_EQ(t.node_capacity, 0);
  EXPECT_EQ(t.text_capacity, 232u);
  ASSERT_EQ(insert("only", 4), 0);
  EXPECT_EQ(t.node_capacity, 100000);
  int v = 0;
  EXPECT_EQ(lookup("only", &v), 0);
  EXPECT_EQ(v, 4);
}

TEST_F(NameHashTest, OwnerMayShrinkArrays) {
  ASSERT_EQ(create(100), 0);
  std::vector<std::string> all;
  for (int i = 0; i < 50; ++i) {
    all.push_back("col" + std::to_string(i));
    ASSERT_EQ(insert(all.back(), i), i);
  }
  // The owner trims both arrays to their used sizes, as a reader does at the end of
  // a section, and tells the table.
  char *small = nullptr;
  ASSERT_EQ(mem_malloc_chars(&small, t.text_used, MEM_HERE), 0);
  std::memcpy(small, text, t.text_used);
  mem_free(&text);
  ASSERT_EQ(mem_rebase_strings(&names, small, t.count, t.count), 0);
  text = small;
  t.names = names;
  t.text = text;
  t.name_capacity = t.count;
  t.text_capacity = t.text_used;
  for (int i = 50; i < 400; ++i) {
    all.push_back("col" + std::to_string(i));
    ASSERT_EQ(insert(all.back(), i), i);
  }
  expect_packed(all);
  for (int i = 0; i < 400; ++i) {
    int v = -1;
    ASSERT_EQ(lookup(all[static_cast<std::size_t>(i)], &v), i);
    ASSERT_EQ(v, i);
  }
}

// A table built for lookups only may use its own two fields as the owner variables.
TEST(NameHash, TableFieldsAsOwnerVariables) {
  NameHash h;
  io_hash_clear(&h);
  ASSERT_EQ(io_hash_create(&h, &h.names, &h.text, 0), 0);
  for (int i = 0; i < 300; ++i) {
    const std::string s = "row_" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 50), 'q');
    ASSERT_EQ(io_hash_insert(&h, s.c_str(), i, &h.names, &h.text), i);
  }
  int v = -1;
  EXPECT_EQ(io_hash_lookup(&h, "row_299qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq", &v), 299);
  EXPECT_EQ(v, 299);
  EXPECT_EQ(io_hash_lookup(&h, "row_0", &v), 0);
  EXPECT_EQ(io_hash_free(&h), 0);
  mem_free(&h.names);
  mem_free(&h.text);
}

TEST(NameHash, CreateRefusesFilledOwnerAndBadCalls) {
  NameHash h;
  io_hash_clear(&h);
  char *mine = nullptr;
  ASSERT_EQ(mem_calloc_chars(&mine, 4, MEM_HERE), 0);
  char **nm = nullptr;
  EXPECT_EQ(io_hash_create(&h, &nm, &mine, 10), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(nm, nullptr);  // nothing handed out
  EXPECT_NE(mine, nullptr);
  EXPECT_EQ(io_hash_free(&h), 0);
  mem_free(&mine);
  EXPECT_EQ(io_hash_create(nullptr, &nm, &mine, 10), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(io_hash_free(nullptr), KXERR_INTERNAL_ERROR);
  // A cleared table that was never created, or one already freed, finds nothing and
  // takes no names.
  io_hash_clear(&h);
  int v = 0;
  EXPECT_EQ(io_hash_lookup(&h, "a", &v), -1);
  EXPECT_EQ(io_hash_insert(&h, "a", 0, &nm, &mine), IO_HASH_BAD_CALL);
  ASSERT_EQ(io_hash_create(&h, &nm, &mine, 5), 0);
  ASSERT_EQ(io_hash_insert(&h, "a", 0, &nm, &mine), 0);
  ASSERT_EQ(io_hash_free(&h), 0);
  EXPECT_EQ(io_hash_lookup(&h, "a", &v), -1);
  EXPECT_EQ(io_hash_insert(&h, "b", 0, &nm, &mine), IO_HASH_BAD_CALL);
  EXPECT_STREQ(nm[0], "a");  // the owner keeps the names after the table is freed
  mem_free(&nm);
  mem_free(&mine);
}

TEST(NameHash, KeyComparisons) {
  struct Case {
    const char *a, *b;
    int full;
  };
  const Case cases[] = {
      {"abc", "abc", 0}, {"abc", "abd", -1}, {"abd", "abc", 1}, {"ab", "abc", -1},
      {"", "", 0},       {"\x80", "a", 1},   {nullptr, "a", -1}, {"a", nullptr, -1},
      {nullptr, nullptr, -1},
  };
  for (const Case &c : cases) EXPECT_EQ(io_hash_keycmp(c.a, c.b), c.full);
  EXPECT_EQ(io_hash_keycmp_n("ROWS", "ROWSX", 4), 0);
  EXPECT_LT(io_hash_keycmp_n("ROWA", "ROWS", 4), 0);
  EXPECT_GT(io_hash_keycmp_n("ROWS", "ROWA", 4), 0);
  EXPECT_GT(io_hash_keycmp_n("\xff", "a", 1), 0);
  EXPECT_EQ(io_hash_keycmp_n("ab", "ab", 10), 0);  // stops at the zero byte
  EXPECT_NE(io_hash_keycmp_n("ab", "abc", 10), 0);
  EXPECT_EQ(io_hash_keycmp_n(nullptr, "a", 1), -1);
}

}  // namespace
