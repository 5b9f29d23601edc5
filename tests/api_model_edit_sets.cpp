// Sets under column deletions: a deletion renumbers the members of every set and
// removes only the sets that it left too small for their type; sets whose members all
// stay are kept as they are, also when the deletion is the undo of the rows and
// binaries that a MIP solve appends for sets and semicontinuous columns.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

struct SetData {
  int type = 0, card = 0;
  std::vector<int> members;
  bool operator==(const SetData &o) const {
    return type == o.type && card == o.card && members == o.members;
  }
};

std::ostream &operator<<(std::ostream &os, const SetData &s) {
  os << "type " << s.type << " card " << s.card << " {";
  for (int j : s.members) os << ' ' << j;
  return os << " }";
}

std::vector<SetData> sets_of(KXmodel m) {
  std::vector<SetData> out;
  int nsets = 0, ntnz = 0;
  if (KXgetSETSData(m, &nsets, &ntnz, nullptr, nullptr, nullptr, nullptr, nullptr) != 0) return out;
  for (int k = 0; k < nsets; ++k) {
    char type = 0;
    int card = 0, nnz = 0;
    std::vector<int> cols(32);
    EXPECT_EQ(KXgetSETSDatai(m, k, &type, &card, &nnz, cols.data()), 0);
    cols.resize(static_cast<size_t>(nnz));
    out.push_back({type, card, cols});
  }
  return out;
}

// 2 rows, 6 columns in [0, 4]: x0 + ... + x5 <= 10 and x0 + x2 + x4 >= 1.
void load_six(KXmodel m, const double *c) {
  const double b[2] = {10, 1};
  const double l[6] = {0, 0, 0, 0, 0, 0};
  const double u[6] = {4, 4, 4, 4, 4, 4};
  const int beg[7] = {0, 2, 3, 5, 6, 8, 9};
  const int rows[9] = {0, 1, 0, 0, 1, 0, 0, 1, 0};
  const double val[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 2, 6, KX_MIN, 0.0, c, b, "LG", 9, beg, nullptr, val, rows, l, u), 0);
}

// A type-2 set of two members, a type-1 set of one member, a cardinality set of two
// members and a type-3 set of one member: each as small as its type allows.
void load_small_sets(KXmodel m) {
  const char types[4] = {2, 1, 4, 3};
  const int card[4] = {0, 0, 1, 0};
  const int beg[5] = {0, 2, 3, 5, 6};
  const int cols[6] = {0, 1, 2, 3, 4, 5};
  ASSERT_EQ(KXloadSETSData(m, 4, types, card, beg, cols), 0);
}

TEST(ModelEditSets, DeletingColumnsKeepsTheSetsWhoseMembersAllStay) {
  struct Case {
    int column;                    // the column deleted
    std::vector<SetData> expected;  // the sets afterwards, renumbered
  };
  // Types as KXgetSETSDatai writes them; cardinality 1 for type 1, the bound for type 4.
  const std::vector<Case> cases = {
      // A column in no set: every set stays, members past it move down by one.
      {5, {{2, 0, {0, 1}}, {1, 1, {2}}, {4, 1, {3, 4}}}},
      // A member of the type-2 set: that set is left with one member and goes.
      {1, {{1, 1, {1}}, {4, 1, {2, 3}}, {3, 0, {4}}}},
      // The only member of the type-1 set: it goes; the others stay.
      {2, {{2, 0, {0, 1}}, {4, 1, {2, 3}}, {3, 0, {4}}}},
      // A member of the cardinality set: it keeps its other member.
      {3, {{2, 0, {0, 1}}, {1, 1, {2}}, {4, 1, {3}}, {3, 0, {4}}}},
  };
  const double c[6] = {1, 1, 1, 1, 1, 1};
  for (const Case &k : cases) {
    EnvModel f;
    load_six(f.model, c);
    load_small_sets(f.model);
    ASSERT_EQ(KXdeleteVariables(f.model, 1, &k.column), 0);
    EXPECT_EQ(sets_of(f.model), k.expected) << "column " << k.column << " deleted";
  }
}

TEST(ModelEditSets, MipSolveLeavesTheSetsAndSemicontinuousColumnsAsLoaded) {
  // The semicontinuous column makes the solve append a binary and two rows, which it
  // deletes again before it returns.
  EnvModel f;
  const double c[6] = {-1, -2, 1, 1, 1, 1};
  load_six(f.model, c);
  const char types[2] = {2, 1};
  const int beg[3] = {0, 2, 3};
  const int cols[3] = {0, 1, 2};
  ASSERT_EQ(KXloadSETSData(f.model, 2, types, nullptr, beg, cols), 0);
  const int sc = 4;
  const double scl = 1, scu = 3;
  ASSERT_EQ(KXloadSemiContData(f.model, 1, &sc, &scl, &scu), 0);
  const std::vector<SetData> before = sets_of(f.model);
  ASSERT_EQ(before.size(), 2u);

  int status = -1;
  ASSERT_EQ(KXsolveMIP(f.model, &status), 0);
  ASSERT_EQ(status, KX_STATUS_OPTIMAL);
  // min -x0 - 2 x1 + x2 + x3 + x4 + x5 with x0 + x2 + x4 >= 1 and x0, x1, x2 <= 4:
  // x0 = x1 = 4 is allowed by the type-2 set (adjacent members), objective -12.
  double obj = 0;
  ASSERT_EQ(KXgetInfo(f.model, KX_DINFO_MIP_OBJ, &obj), 0);
  EXPECT_NEAR(obj, -12.0, 1e-6);

  EXPECT_EQ(sets_of(f.model), before);
  int nsc = 0, scx[2] = {-1, -1};
  double lo[2] = {0, 0}, up[2] = {0, 0};
  ASSERT_EQ(KXgetSemiContData(f.model, &nsc, scx, lo, up), 0);
  ASSERT_EQ(nsc, 1);
  EXPECT_EQ(scx[0], 4);
  EXPECT_EQ(lo[0], 1.0);
  EXPECT_EQ(up[0], 3.0);
  int n = 0, m = 0;
  ASSERT_EQ(KXgetDimensions(f.model, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(m, 2);
}

}  // namespace
