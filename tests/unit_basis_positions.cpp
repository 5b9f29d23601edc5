// Renumbering of basic statuses into distinct basis positions: positions held once
// stay, the first of several claimants keeps its position, the others and those out
// of range take the free positions in ascending order; nonbasic statuses and lists
// with more basic statuses than rows are left alone.
#include <gtest/gtest.h>

#include <vector>

#include "model/solution.h"

namespace {

struct Case {
  const char *what;
  std::vector<int> cs, rs;          // before
  std::vector<int> wantCs, wantRs;  // after
  int basic;
};

}  // namespace

TEST(BasisPositionNumbering, GivesEachBasicStatusItsOwnPosition) {
  const std::vector<Case> cases = {
      {"already a permutation", {2, -1, 0}, {-2, 1, -4}, {2, -1, 0}, {-2, 1, -4}, 3},
      {"restored ones at 0", {0, 0, -1, 1}, {0, -1, -3, -1}, {0, 2, -1, 1}, {3, -1, -3, -1}, 4},
      {"beyond the rows", {5, -1}, {-1, 0}, {1, -1}, {-1, 0}, 2},
      {"hole and duplicate", {1, -2, 1}, {-1, 1, -1}, {1, -2, 0}, {-1, 2, -1}, 3},
      {"fewer basic than rows", {0, 0}, {-1, -1, -1}, {0, 1}, {-1, -1, -1}, 2},
      {"more basic than rows", {0, 0, 0}, {0, -1}, {0, 0, 0}, {0, -1}, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> cs = c.cs, rs = c.rs;
    EXPECT_EQ(mdl_number_basis_positions(cs.data(), static_cast<int>(cs.size()), rs.data(),
                                         static_cast<int>(rs.size())),
              c.basic);
    EXPECT_EQ(cs, c.wantCs);
    EXPECT_EQ(rs, c.wantRs);
  }
}
