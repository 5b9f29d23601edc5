// The compact basis store when its growth runs out of memory: whichever of the store's
// reallocations fails, the allocation of a slot gives -1 and the store keeps every
// basis packed before (its arrays, counts and free stacks), in both forms; a later
// growth without the failure succeeds and the store goes on as if nothing happened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_alloc_failure.h"
#include "mip/tree/basis_store.h"

namespace {

const int LO = KX_BASTYPE_ATLO, UP = KX_BASTYPE_ATUP;

// A basis of `rows` rows over `cols` columns: basic columns 0 .. basicCols-1, then the
// first slacks; the other columns alternate between the bounds, shifted by `shift`.
struct Basis {
  std::vector<int> cs, rs;
  Basis(int cols, int rows, int basicCols, int shift) : cs(cols), rs(rows, LO) {
    for (int j = 0; j < cols; ++j) cs[j] = j < basicCols ? j : ((j + shift) % 2 ? UP : LO);
    for (int i = 0; i < rows - basicCols; ++i) rs[i] = basicCols + i;
  }
};

struct Case {
  const char *name;
  int cols, rows, mode;
};

class BasisStoreAlloc : public ::testing::TestWithParam<Case> {};

TEST_P(BasisStoreAlloc, FailedGrowthKeepsThePackedBases) {
  if (!kxtest::alloc_failure_available()) GTEST_SKIP() << "no failing allocations here";
  const Case &c = GetParam();
  for (long k = 1; k <= 4; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k));
    BnbBasisStore s = BnbBasisStore();
    ASSERT_EQ(node_basis_store_init(&s, 2, c.cols, c.rows, 0), 0);
    ASSERT_EQ(s.mode, c.mode);
    const int basicCols = c.rows / 2;
    // A list-form run: the two header words, the basic list and the columns at lower
    // bound (about half of the nonbasic ones).
    const int run = c.rows + 2 + (c.cols - basicCols + 1) / 2;
    std::vector<Basis> bases;
    std::vector<int> slots;
    // Two bases (growing the store when it must), then more until the store is full.
    for (int b = 0;; ++b) {
      const int slot = node_basis_slot_alloc(&s, run, b < 2 ? 1 : 0);
      if (b >= 2 && slot < 0) break;
      ASSERT_GE(slot, 0);
      bases.emplace_back(c.cols, c.rows, basicCols, b);
      int atLower = 0;
      for (int v : bases[b].cs) atLower += v == LO;
      ASSERT_GE(node_basis_pack(&s, slot, bases[b].cs.data(), bases[b].rs.data(), c.rows, c.cols,
                                c.rows + 2 + atLower, 0),
                0);
      slots.push_back(slot);
    }
    const BnbBasisStore before = s;
    int grown;
    bool fired;
    {
      kxtest::AllocFailure fail(k, true);
      grown = node_basis_slot_alloc(&s, run, 1);
      fired = kxtest::AllocFailure::fired();
    }
    if (fired) {
      EXPECT_EQ(grown, -1);
      EXPECT_EQ(s.dense_capacity, before.dense_capacity);
      EXPECT_EQ(s.list_capacity, before.list_capacity);
      // (The list data may have doubled before the slot tables failed to.)
      EXPECT_GE(s.list_int_capacity, before.list_int_capacity);
      ASSERT_TRUE(c.mode == 1 ? s.dense_bytes && s.dense_free && s.dense_rows
                              : s.list_data && s.slot_table && s.list_free && s.list_refs);
      grown = node_basis_slot_alloc(&s, run, 1);
    }
    ASSERT_GE(grown, 0);
    // The bases packed before the failure come back as packed.
    for (size_t b = 0; b < slots.size(); ++b) {
      std::vector<int> cs(c.cols), rs(c.rows);
      int stored = 0;
      ASSERT_TRUE(node_basis_unpack(&s, slots[b], cs.data(), rs.data(), c.rows, c.cols, &stored, nullptr));
      EXPECT_EQ(stored, c.rows);
      for (int j = basicCols; j < c.cols; ++j) EXPECT_EQ(cs[j], bases[b].cs[j]) << "column " << j;
      for (int i = 0; i < c.rows; ++i) EXPECT_EQ(rs[i] >= 0, bases[b].rs[i] >= 0) << "row " << i;
    }
    // A released slot goes back on the free stack and is handed out again.
    node_basis_slot_free(&s, slots[0]);
    EXPECT_EQ(node_basis_slot_alloc(&s, run, 0), slots[0]);
    node_basis_store_free(&s);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, BasisStoreAlloc,
                         ::testing::Values(Case{"dense", 8, 4, 1}, Case{"list", 400, 10, 0}),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

}  // namespace
