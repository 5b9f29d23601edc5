// Sorts, comparisons and the number format of the stochastic code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "stoch/stoc_events.h"
#include "stoch/stoc_sort.h"

namespace {

// Entries 0 and 2 both have first key 2, so the second key decides. Its 3 comes before 5 and
// companion 12 comes before 10. The last two arguments are the first and last index of the range,
// both included.
TEST(StocSort, RangeSortBreaksTiesBySecondKeyAndCarriesTheCompanion) {
  int key[] = {2, 1, 2}, key2[] = {5, 0, 3};
  std::int64_t comp[] = {10, 11, 12};
  sp_qsort_ikey_i_p(comp, key, key2, 0, 2);
  EXPECT_EQ(std::vector<int>(key, key + 3), (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(std::vector<int>(key2, key2 + 3), (std::vector<int>{0, 3, 5}));
  EXPECT_EQ(std::vector<std::int64_t>(comp, comp + 3), (std::vector<std::int64_t>{11, 12, 10}));
}

TEST(StocSort, RangeSortsOrderTheirRangeOnly) {
  int key[] = {9, 4, 3, 8, 1, 0};
  int comp[] = {0, 1, 2, 3, 4, 5};
  sp_qsort_ikey_i(comp, key, 1, 4);  // 9 and 0 stay where they are
  EXPECT_EQ(std::vector<int>(key, key + 6), (std::vector<int>{9, 1, 3, 4, 8, 0}));
  EXPECT_EQ(std::vector<int>(comp, comp + 6), (std::vector<int>{0, 4, 2, 1, 3, 5}));
  double dkey[] = {0.5, -1.0, 0.25};
  int dcomp[] = {0, 1, 2};
  // Companions start as the positions 0, 1, 2 and end as the sorted order of the keys: -1.0 stood
  // at 1, 0.25 at 2 and 0.5 at 0.
  sp_qsort_int_by_dkey(dcomp, dkey, 0, 2);
  EXPECT_EQ(std::vector<int>(dcomp, dcomp + 3), (std::vector<int>{1, 2, 0}));
}

TEST(StocSort, StackSortsSortWithTheirCompanionAndKeepTheStackShallow) {
  // 0 and 1 entries change nothing.
  int one[] = {7};
  int oneComp[] = {3};
  int depth = -1;
  sp_isort_ikey_i(oneComp, one, 1, &depth);
  EXPECT_EQ(one[0], 7);
  EXPECT_EQ(oneComp[0], 3);
  sp_isort_ikey_i(oneComp, one, 0, &depth);
  EXPECT_EQ(one[0], 7);
  // Sorted input never holds more than two ranges.
  std::vector<int> keys(10000), comp(10000);
  for (int i = 0; i < 10000; ++i) keys[i] = comp[i] = i;
  sp_isort_ikey_i(comp.data(), keys.data(), 10000, &depth);
  EXPECT_LE(depth, 2);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(comp[i], i);
  // Random keys with repeats: sorted, and each companion still sits with its key.
  std::srand(7);
  std::vector<double> dk(5000);
  std::vector<std::int64_t> dc(5000);
  for (int i = 0; i < 5000; ++i) {
    // Remainders 0 to 96 are whole numbers that a double holds exactly, so the casts back to
    // integers below lose nothing.
    dk[i] = std::rand() % 97;
    // The key goes into the thousands, so a separated pair shows up after the sort. Key 42 at i =
    // 13 gets companion 42003, and 42003 / 1000 gives 42 again.
    dc[i] = static_cast<std::int64_t>(dk[i]) * 1000 + i % 10;
  }
  sp_isort_dkey_p(dc.data(), dk.data(), 5000, &depth);
  // Halving 5000 entries takes about 12 steps, so 20 leaves some slack, while a stack growing in
  // line with the input would fail.
  EXPECT_LT(depth, 20);
  for (int i = 0; i < 5000; ++i) {
    if (i > 0) {
      ASSERT_LE(dk[i - 1], dk[i]);
    }
    ASSERT_EQ(dc[i] / 1000, static_cast<std::int64_t>(dk[i]));
  }
  int plain[] = {3, -1, 3, 0, 2};
  sp_isort_int(plain, 5);
  EXPECT_EQ(std::vector<int>(plain, plain + 5), (std::vector<int>{-1, 0, 2, 3, 3}));
}

TEST(StocSort, IsSortedAndComparators) {
  const int a[] = {3, 3, 1}, b[] = {1, 3}, c[] = {1, 3, 3};
  // The last argument picks the direction: 0 accepts a non-increasing array and 1 a non-decreasing
  // one. Equal neighbours pass in both, and a single entry counts as sorted.
  EXPECT_EQ(sp_is_sorted(a, 3, 0), 1);
  EXPECT_EQ(sp_is_sorted(b, 2, 0), 0);
  EXPECT_EQ(sp_is_sorted(c, 3, 1), 1);
  EXPECT_EQ(sp_is_sorted(a, 3, 1), 0);
  EXPECT_EQ(sp_is_sorted(b, 1, 0), 1);
  // The extra value pool is searched with the double comparison.
  const double pool[] = {-2.0, 0.5, 1.0, 9.0};
  const double want = 1.0, missing = 2.0;
  EXPECT_EQ(static_cast<const double *>(std::bsearch(&want, pool, 4, sizeof(double), sp_cmp_double)),
            pool + 2);
  EXPECT_EQ(std::bsearch(&missing, pool, 4, sizeof(double), sp_cmp_double), nullptr);
  StocEvent ev[3] = {};
  ev[0].stage = 2;
  ev[1].stage = 0;
  ev[2].stage = 1;
  std::qsort(ev, 3, sizeof(StocEvent), sp_cmp_event_stage);
  EXPECT_EQ(ev[0].stage, 0);
  EXPECT_EQ(ev[2].stage, 2);
}

TEST(StocNumberFormat, WidthStableDecimalsByMagnitude) {
  const struct {
    double v;
    const char *text;
  } cases[] = {
      {0.0, "0.0000000000"},        {12345.0, "12345.000000"},   {-12345.0, "-12345.00000"},
      {5e-5, " 5.00000e-05"},       {-5e-5, " -5.0000e-05"},     {1.5, "1.5000000000"},
      {-1.5, "-1.500000000"},       {1e9, "1000000000.0"},       {2e10, " 2.00000e+10"},
      {-2e9, " -2.0000e+09"},       {-100.0, "-100.0000000"},    {99.5, "99.500000000"},
  };
  // Each text is exactly 12 characters wide. 1e9 just fits as 1000000000.0, but -2e9 would need 13
  // and so takes the exponent form. A minus sign costs one decimal, and ±5e-5 goes to the exponent
  // form to keep its digits.
  for (const auto &c : cases) {
    char buf[32];
    sp_sprint_num(buf, c.v);
    EXPECT_EQ(std::string(buf), c.text) << c.v;
  }
}

}  // namespace
