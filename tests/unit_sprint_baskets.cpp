// Column baskets of the file-based LP method: the automatic sizing, and the pricing
// pass over a small MPS file with the bounded per-basket selection, must-add columns
// and the working set's columns left out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "io/name_hash.h"
#include "sprint/sprint_baskets.h"
#include "sprint/sprint_column_set.h"

namespace {

TEST(SprintBasketSize, SizesFromTheCounts) {
  struct Case {
    std::int64_t n, nonzeros;
    int rows;
    int rc, basket, select;
  } cases[] = {
      // 5 nonzeros per row: B = 5000, K = 200 (not above 200), S = 375.
      {1000000, 5000000, 1000, 0, 5000, 375},
      // K = 400: the baskets grow to n / 200 and keep the share 188 / 5000.
      {2000000, 5000000, 1000, 0, 10000, 376},
      // afiro: B = 4, few baskets, so S is B.
      {32, 83, 27, 0, 4, 4},
      // The sizing divides by the row and nonzero counts.
      {10, 5, 0, 2025, -1, -1},
      {10, 0, 5, 2025, -1, -1},
  };
  for (const Case &c : cases) {
    int basket = -1, select = -1;
    EXPECT_EQ(c.rc, sprint_basket_size(c.n, c.nonzeros, c.rows, &basket, &select)) << c.n;
    EXPECT_EQ(c.basket, basket) << c.n;
    EXPECT_EQ(c.select, select) << c.n;
  }
}

// A file of one row R and columns C0, C1, ... with the given costs (each column has
// coefficient 1 in R), with optional BOUNDS lines; and its row table.
class PricingFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    drop_rows();
    std::remove(path.c_str());
  }
  void drop_rows() {
    if (hashMade) io_hash_free(&rows);
    hashMade = false;
    std::free(rowNames);
    std::free(rowText);
    rowNames = nullptr;
    rowText = nullptr;
  }

  void write_file(const std::vector<double> &costs, const std::string &bounds = "") {
    path = "/tmp/kavor_sprint_unit_" + std::to_string(getpid()) + ".mps";
    std::ofstream out(path);
    out << "NAME T\nROWS\n N OBJ\n L R\nCOLUMNS\n";
    for (std::size_t j = 0; j < costs.size(); ++j)
      out << " C" << j << " OBJ " << costs[j] << " R 1\n";
    out << "RHS\n RHS R 1\n";
    if (!bounds.empty()) out << "BOUNDS\n" << bounds;
    out << "ENDATA\n";
    out.close();
    drop_rows();
    table = SprintBoundsTable();
    io_hash_clear(&rows);
    ASSERT_EQ(0, io_hash_create(&rows, &rowNames, &rowText, 4));
    hashMade = true;
    ASSERT_EQ(0, io_hash_insert(&rows, "R", 0, &rowNames, &rowText));
    columns = static_cast<std::int64_t>(costs.size());
  }

  // One pass with duals 0 and weight 1: the MPS indices taken, in set order.
  std::vector<int> price(int basket, int select, const std::vector<int> &work = {},
                         std::vector<double> *redCosts = nullptr) {
    SprintColumnSet *fresh = nullptr;
    EXPECT_EQ(0, sprint_set_create(&fresh));
    const double dual = 0.0;
    SprintPricing p;
    p.log = nullptr;
    p.path = path.c_str();
    p.rows = &rows;
    p.objName = "OBJ";
    p.duals = &dual;
    p.workCount = static_cast<int>(work.size());
    p.workIndex = work.data();
    p.basketSize = basket;
    p.selectCount = select;
    p.boundsFlag = hasBounds;
    p.bounds = &table;
    p.columnCount = columns;
    p.weight = 1.0;
    std::int64_t line = -1;
    EXPECT_EQ(0, sprint_price_baskets(p, fresh, &line));
    std::vector<int> taken(fresh->index, fresh->index + fresh->count);
    if (redCosts) redCosts->assign(fresh->redCost, fresh->redCost + fresh->count);
    sprint_set_free(&fresh);
    return taken;
  }

  std::string path;
  NameHash rows;
  char **rowNames = nullptr;
  char *rowText = nullptr;
  bool hashMade = false;
  int hasBounds = 0;
  SprintBoundsTable table;
  std::int64_t columns = 0;
};

TEST_F(PricingFixture, BasketKeepsTheMostNegativeAndEarlierTies) {
  // S = 2: -5 and -3 stay; the second -3 does not displace the first.
  write_file({-5, -1, -3, -3});
  std::vector<double> d;
  EXPECT_EQ((std::vector<int>{0, 2}), price(4, 2, {}, &d));
  EXPECT_EQ((std::vector<double>{-5, -3}), d);
  // Columns of the working set are never taken again.
  EXPECT_EQ((std::vector<int>{1, 3}), price(4, 2, {0, 2}));
  // Nothing of non-negative reduced cost enters.
  write_file({0, 2, 1e-16});
  EXPECT_TRUE(price(3, 3).empty());
}

TEST_F(PricingFixture, MustAddColumnsEnterOnTopOfTheSelection) {
  // C1 (fixed at 1, positive cost) and C4 (free) must enter; they do not count
  // against S = 1, and the best ordinary candidate (C3 at -6) keeps its place.
  hasBounds = 1;
  write_file({-5, 2, -4, -6, 3}, " FX BND C1 1\n FR BND C4\n");
  std::vector<double> d;
  EXPECT_EQ((std::vector<int>{1, 3, 4}), price(5, 1, {}, &d));
  EXPECT_EQ(SPRINT_MUST_ADD_COST, d[0]);
  EXPECT_EQ(-6.0, d[1]);
  // A selection count of 0 takes the must-add columns alone.
  EXPECT_EQ((std::vector<int>{1, 4}), price(5, 0));
  // So does any basket size: the must-add columns of every basket enter.
  EXPECT_EQ((std::vector<int>{1, 4}), price(2, 0));
}

TEST_F(PricingFixture, EachBasketKeepsItsSmallestReducedCosts) {
  // 300 columns of distinct costs in baskets of 50: every basket gives its 7 most
  // negative columns, and the pass returns them in ascending column order.
  std::mt19937 gen(7);
  std::vector<double> costs(300);
  for (std::size_t j = 0; j < costs.size(); ++j) costs[j] = static_cast<double>(j) - 200.0;
  std::shuffle(costs.begin(), costs.end(), gen);
  write_file(costs);
  std::vector<int> expected;
  for (int b = 0; b < 6; ++b) {
    std::vector<int> idx;
    for (int j = 50 * b; j < 50 * (b + 1); ++j)
      if (costs[j] < 0) idx.push_back(j);
    std::sort(idx.begin(), idx.end(), [&](int x, int y) { return costs[x] < costs[y]; });
    idx.resize(std::min<std::size_t>(idx.size(), 7));
    expected.insert(expected.end(), idx.begin(), idx.end());
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, price(50, 7));
}

}  // namespace
