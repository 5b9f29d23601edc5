// KXLtf: the greedy lower-triangular order of rows and columns on small patterns, and
// its refusals.
#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"

namespace {

struct Order {
  std::vector<int> colOrder, rowOrder, colPos, rowPos;
};

int run(KXmodel m, int n, int rows, Order *o) {
  o->colOrder.assign(n, -9);
  o->rowOrder.assign(rows, -9);
  o->colPos.assign(n, -9);
  o->rowPos.assign(rows, -9);
  return KXLtf(m, o->colOrder.data(), o->rowOrder.data(), o->colPos.data(), o->rowPos.data());
}

kxtest::DenseLp pattern(const std::vector<std::vector<double>> &a, int n) {
  kxtest::DenseLp lp;
  lp.c.assign(n, 0.0);
  lp.l.assign(n, 0.0);
  lp.u.assign(n, 1e30);
  lp.a = a;
  lp.b.assign(a.size(), 1.0);
  lp.types.assign(a.size(), 'L');
  return lp;
}

struct LtfCase {
  const char *name;
  int n;
  std::vector<std::vector<double>> a;
  std::vector<int> rowOrder, colOrder, colPos;
};

const LtfCase kCases[] = {
    // Rows {c0, c1, c2}, {c0}, {c0, c1}: the row with one column first.
    {"staircase", 3, {{1, 1, 1}, {1, 0, 0}, {1, 1, 0}}, {1, 2, 0}, {0, 1, 2}, {0, 1, 2}},
    // An empty row comes first and brings in no column; column 3 no row reaches.
    {"empty row and column", 4, {{1, 1, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 0}}, {1, 0, 2},
     {0, 1, 2, 3}, {0, 1, 2, -1}},
    // Of two rows with one column each, the one whose column holds more entries (the
    // larger weight) goes first.
    {"weight decides", 3, {{0, 0, 1}, {1, 0, 0}, {1, 1, 0}}, {1, 0, 2}, {0, 2, 1}, {0, 2, 1}},
    // A tiny coefficient is no entry of the pattern.
    {"tiny entry", 2, {{1, 1e-12}, {0, 1}}, {0, 1}, {0, 1}, {0, 1}},
};

TEST(IisLtf, OrdersOfSmallPatterns) {
  for (const LtfCase &c : kCases) {
    SCOPED_TRACE(c.name);
    EnvModel em;
    ASSERT_EQ(kxtest::load(em.model, pattern(c.a, c.n)), 0);
    Order o;
    ASSERT_EQ(run(em.model, c.n, static_cast<int>(c.a.size()), &o), 0);
    EXPECT_EQ(o.rowOrder, c.rowOrder);
    EXPECT_EQ(o.colOrder, c.colOrder);
    EXPECT_EQ(o.colPos, c.colPos);
    for (size_t k = 0; k < c.rowOrder.size(); ++k) EXPECT_EQ(o.rowPos[c.rowOrder[k]], static_cast<int>(k));
  }
}

TEST(IisLtf, NoRowsAndRefusals) {
  EnvModel em;
  Order o;
  EXPECT_EQ(run(em.model, 0, 0, &o), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXLtf(nullptr, nullptr, nullptr, nullptr, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  // Columns without rows: every column in order, none reached.
  ASSERT_EQ(kxtest::load(em.model, pattern({}, 3)), 0);
  ASSERT_EQ(run(em.model, 3, 0, &o), 0);
  EXPECT_EQ(o.colOrder, std::vector<int>({0, 1, 2}));
  EXPECT_EQ(o.colPos, std::vector<int>({-1, -1, -1}));
  // A model without columns has no pattern.
  EnvModel empty;
  const double b[] = {1.0};
  const int starts[] = {0};
  ASSERT_EQ(KXloadLPData(empty.model, 1, 0, KX_MIN, 0.0, nullptr, b, "L", 0, starts, nullptr,
                         nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(run(empty.model, 0, 1, &o), KXERR_NOT_ENOUGH_MEMORY);
  // Arrays may be null only where their count is 0.
  EXPECT_EQ(KXLtf(empty.model, nullptr, nullptr, nullptr, nullptr), KXERR_ILLEGAL_NULL_POINTER);
}

}  // namespace
