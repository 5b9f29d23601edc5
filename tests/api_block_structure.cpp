// KXfindBlockStructure: independent blocks, the angular forms from the hypergraph
// partition, the staged numbering, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "api_support.h"
#include "block_test_support.h"
#include "kavor.h"

namespace {

using blocktest::named_model;

struct Blocks {
  int n = 0, type = -1;
  std::vector<int> rows, cols;
};

Blocks get_blocks(KXmodel m, int rows, int cols) {
  Blocks b;
  b.rows.assign(rows, -9);
  b.cols.assign(cols, -9);
  EXPECT_EQ(KXgetBlockStructure(m, &b.n, b.rows.data(), b.cols.data(), &b.type), 0);
  return b;
}

// Three blocks of 20 columns and 8 rows each (dense enough to be connected), tied by two
// linking rows over every column.
kxtest::DenseLp planted(std::mt19937 &gen) {
  kxtest::DenseLp lp;
  const int nb = 3, cpb = 20, rpb = 8;
  const int n = nb * cpb, m = nb * rpb + 2;
  lp.c.assign(n, 1.0);
  lp.l.assign(n, 0.0);
  lp.u.assign(n, 1.0);
  lp.a.assign(m, std::vector<double>(n, 0.0));
  for (int b = 0; b < nb; ++b)
    for (int i = 0; i < rpb; ++i)
      for (int j = 0; j < cpb; ++j)
        if (gen() % 3 == 0 || j % rpb == i) lp.a[b * rpb + i][b * cpb + j] = 1.0 + gen() % 3;
  for (int j = 0; j < n; ++j) lp.a[m - 2][j] = lp.a[m - 1][j] = 1.0;
  lp.b.assign(m, 10.0);
  lp.types.assign(m, 'L');
  return lp;
}

}  // namespace

TEST(ApiBlockStructure, IndependentBlocksOfTheNamedModel) {
  EnvModel em;
  ASSERT_EQ(kxtest::load(em.model, named_model()), 0);
  ASSERT_EQ(KXfindBlockStructure(em.model, 0, 2), 0);
  const Blocks b = get_blocks(em.model, 4, 5);
  EXPECT_EQ(b.n, 3);
  EXPECT_EQ(b.type, 2);
  EXPECT_EQ(b.cols, (std::vector<int>{1, 1, 2, 2, 0}));
  EXPECT_EQ(b.rows, (std::vector<int>{1, 1, 2, 2}));
  // The automatic type finds the same split and stores type 0.
  ASSERT_EQ(KXfindBlockStructure(em.model, 2, 0), 0);
  const Blocks a = get_blocks(em.model, 4, 5);
  EXPECT_EQ(a.n, 3);
  EXPECT_EQ(a.type, 0);
  EXPECT_EQ(a.cols, b.cols);
}

TEST(ApiBlockStructure, EdgeCasesOfTheTypes) {
  EnvModel em;
  ASSERT_EQ(kxtest::load(em.model, named_model()), 0);
  // Type 1 leaves a structure without blocks.
  ASSERT_EQ(KXfindBlockStructure(em.model, 2, 1), 0);
  int nb = -1;
  ASSERT_EQ(KXgetBlockStructure(em.model, &nb, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(nb, 0);
  EXPECT_EQ(KXfindBlockStructure(em.model, 2, 7), KXERR_INVALID_DECOMPOSITION_TYPE);
  EXPECT_EQ(KXfindBlockStructure(em.model, 1, 3), KXERR_ERROR_IN_INPUT);
  EXPECT_EQ(KXfindBlockStructure(em.model, 2, 5), KXERR_INFORMATION_NOT_AVAILABLE);
  // More row blocks than rows.
  EXPECT_EQ(KXfindBlockStructure(em.model, 5, 3), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(KXfindBlockStructure(nullptr, 2, 2), KXERR_ILLEGAL_NULL_POINTER);
  // Type 6 with two blocks: exactly two blocks, numbered from 0.
  ASSERT_EQ(KXfindBlockStructure(em.model, 2, 6), 0);
  const Blocks s = get_blocks(em.model, 4, 5);
  EXPECT_EQ(s.n, 2);
  EXPECT_EQ(s.type, 6);
  for (int v : s.rows) EXPECT_TRUE(v == 0 || v == 1);
  // Under type 3 the empty column e lies in a row block, not in block 0.
  ASSERT_EQ(KXfindBlockStructure(em.model, 2, 3), 0);
  const Blocks d = get_blocks(em.model, 4, 5);
  EXPECT_EQ(d.n, 3);
  EXPECT_EQ(d.cols[4], 1);
  // A connected model is one block; a model without nonzeros has none.
  EnvModel one;
  kxtest::DenseLp c = named_model();
  c.a[0][2] = 1.0;
  ASSERT_EQ(kxtest::load(one.model, c), 0);
  ASSERT_EQ(KXfindBlockStructure(one.model, 0, 2), 0);
  const Blocks o = get_blocks(one.model, 4, 5);
  EXPECT_EQ(o.n, 1);
  EXPECT_EQ(o.cols, (std::vector<int>(5, 0)));
  EnvModel empty;
  kxtest::DenseLp z = named_model();
  for (auto &row : z.a) row.assign(5, 0.0);
  ASSERT_EQ(kxtest::load(empty.model, z), 0);
  EXPECT_EQ(KXfindBlockStructure(empty.model, 0, 2), KXERR_ERROR_IN_INPUT);
  EnvModel unloaded;
  EXPECT_EQ(KXfindBlockStructure(unloaded.model, 0, 2), KXERR_MODEL_DATA_NOT_LOADED);
}

// A planted block-angular model: under types 3, 4 and 6 every row (type 4) or column
// (types 3, 6) outside block 0 lies in a single block, and the parts keep the balance.
TEST(ApiBlockStructure, AngularFormsOfAPlantedModel) {
  std::mt19937 gen(31);
  const kxtest::DenseLp lp = planted(gen);
  const int n = lp.cols(), m = lp.rows();
  EnvModel em;
  ASSERT_EQ(kxtest::load(em.model, lp), 0);
  for (int type : {3, 4, 6}) {
    ASSERT_EQ(KXfindBlockStructure(em.model, 3, type), 0) << type;
    const Blocks b = get_blocks(em.model, m, n);
    EXPECT_EQ(b.n, type == 6 ? 3 : 4);
    // Cells: rows (types 3, 6) or columns (type 4); each part holds about a third.
    const std::vector<int> &cells = type == 4 ? b.cols : b.rows;
    std::vector<int> size(4, 0);
    for (int v : cells) ++size[v];
    const int total = static_cast<int>(cells.size());
    for (int p = type == 6 ? 0 : 1; p < (type == 6 ? 3 : 4); ++p) {
      EXPECT_LE(size[p], static_cast<int>(1.1 * total / 3 + 1)) << type;
      EXPECT_GE(size[p], static_cast<int>(0.9 * total / 3 - 1)) << type;
    }
    int linking = 0;
    for (int v : type == 4 ? b.rows : b.cols) linking += v == 0 ? 1 : 0;
    if (std::getenv("KAVOR_BLOCK_REPORT")) std::printf("type %d: %d linking of %d\n", type, linking, type == 4 ? m : n);
    // Every edge outside block 0 has all its pins in its block.
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < m; ++i) {
        if (lp.a[i][j] == 0.0) continue;
        if (type == 4 && b.rows[i] != 0) {
          EXPECT_EQ(b.rows[i], b.cols[j]) << "row " << i;
        } else if (type == 3 && b.cols[j] != 0) {
          EXPECT_EQ(b.cols[j], b.rows[i]) << "col " << j;
        }
      }
  }
}

// A search that fails after its checks (a partition into more parts than there are
// cells, however many more, the reserved type, a model without entries) gives its code
// and leaves the structure the model held before; a model that held none holds none.
TEST(ApiBlockStructure, AFailedSearchKeepsTheStructureHeldBefore) {
  struct Case {
    const char *what;
    int nBlock, type, code;
    bool noEntries;
  };
  const std::vector<Case> cases = {
      {"more row blocks than rows", 9, 3, KXERR_INTERNAL_ERROR, false},
      {"more column blocks than columns", 9, 4, KXERR_INTERNAL_ERROR, false},
      {"more stages than rows", 9, 6, KXERR_INTERNAL_ERROR, false},
      {"a row block count near the int range", INT_MAX, 3, KXERR_INTERNAL_ERROR, false},
      {"a column block count near the int range", INT_MAX / 2, 4, KXERR_INTERNAL_ERROR, false},
      {"a stage count of 2^30", 1 << 30, 6, KXERR_INTERNAL_ERROR, false},
      {"reserved type", 2, 5, KXERR_INFORMATION_NOT_AVAILABLE, false},
      {"no entries to decompose", 0, 2, KXERR_ERROR_IN_INPUT, true},
  };
  const std::vector<int> rows = {1, 1, 2, 2}, cols = {1, 1, 2, 2, 0};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    kxtest::DenseLp lp = named_model();
    if (c.noEntries)
      for (auto &row : lp.a) row.assign(5, 0.0);
    for (bool held : {true, false}) {
      EnvModel em;
      ASSERT_EQ(kxtest::load(em.model, lp), 0);
      if (held) {
        ASSERT_EQ(KXloadBlockStructure(em.model, 3, rows.data(), cols.data(), 4), 0);
      }
      EXPECT_EQ(KXfindBlockStructure(em.model, c.nBlock, c.type), c.code);
      if (held) {
        const Blocks b = get_blocks(em.model, 4, 5);
        EXPECT_EQ(b.n, 3);
        EXPECT_EQ(b.type, 4);
        EXPECT_EQ(b.rows, rows);
        EXPECT_EQ(b.cols, cols);
      } else {
        EXPECT_EQ(KXgetBlockStructure(em.model, nullptr, nullptr, nullptr, nullptr),
                  KXERR_INFORMATION_NOT_AVAILABLE);
      }
    }
  }
}

// A model without rows, or without columns, still has cells to partition on its other
// side: two empty columns split into two column blocks (type 4), two rows without
// entries into two row blocks (types 3 and 6).  Each block then holds exactly one of
// them, and the empty side needs no labels at all.
TEST(ApiBlockStructure, ModelsWithoutRowsOrWithoutColumns) {
  struct Case {
    const char *what;
    int rows, cols, type, blocks;
    std::vector<int> cellBlocks;  // the labels of the non-empty side, as a set
  };
  const std::vector<Case> cases = {
      {"two empty columns, no rows, column blocks", 0, 2, 4, 3, {1, 2}},
      {"two rows, no columns, row blocks", 2, 0, 3, 3, {1, 2}},
      {"two rows, no columns, stages", 2, 0, 6, 2, {0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const kxtest::DenseLp lp = kxtest::empty_entries_lp(c.rows, c.cols);
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    const int rc = KXfindBlockStructure(em.model, 2, c.type);
    EXPECT_EQ(rc, 0);
    if (rc) continue;
    const Blocks b = get_blocks(em.model, c.rows, c.cols);
    EXPECT_EQ(b.n, c.blocks);
    EXPECT_EQ(b.type, c.type);
    std::vector<int> cells = c.rows > 0 ? b.rows : b.cols;
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, c.cellBlocks);
  }
  // With nothing to join, independent blocks are refused as for any model without
  // entries.
  for (int side = 0; side < 2; ++side) {
    const int rows = side ? 2 : 0, cols = side ? 0 : 2;
    const kxtest::DenseLp lp = kxtest::empty_entries_lp(rows, cols);
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, lp), 0);
    EXPECT_EQ(KXfindBlockStructure(em.model, 0, 2), KXERR_ERROR_IN_INPUT) << side;
  }
}
