// Rows of one model appended to another: the two halves of an equality, other rows as
// they stand, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "decomp/block.h"
#include "kavor.h"

namespace {

// Row 0 is the equality x0 + 2x1 = 5 and row 1 is x1 + 3x2 >= 4, one row for each way the
// appending treats a row.
kxtest::DenseLp rows_model() {
  kxtest::DenseLp lp;
  lp.c = {1, 1, 1};
  lp.a = {{1, 2, 0}, {0, 1, 3}};
  lp.b = {5, 4};
  lp.types = "EG";
  lp.l.assign(3, 0.0);
  lp.u.assign(3, 10.0);
  return lp;
}

struct Row {
  char type = 0;
  double rhs = 0.0;
  std::vector<int> idx;
  std::vector<double> val;
  std::string name;
};

Row row_of(KXmodel m, int i) {
  Row r;
  int nnz = 0;
  // The models read here have three columns, so three slots hold any row; both vectors are cut to
  // the reported length afterwards.
  r.idx.resize(3);
  r.val.resize(3);
  EXPECT_EQ(KXgetLPConstraintDatai(m, i, &r.type, &r.rhs, &nnz, r.idx.data(), r.val.data()), 0);
  r.idx.resize(nnz);
  r.val.resize(nnz);
  char name[64] = {0};
  if (KXgetConstraintNamei(m, i, name) == 0) r.name = name;
  return r;
}

}  // namespace

TEST(DecompAppendRows, HalvesOfEqualitiesAndOtherRows) {
  EnvModel src, dst;
  ASSERT_EQ(kxtest::load(src.model, rows_model()), 0);
  // Keeps the columns and drops the rows, since the target must have as many columns as the
  // source.
  kxtest::DenseLp empty = rows_model();
  empty.a.clear();
  empty.b.clear();
  empty.types.clear();
  ASSERT_EQ(kxtest::load(dst.model, empty), 0);
  std::string a = "a", g = "g";
  char *names[2] = {&a[0], &g[0]};
  // Room for a built name such as a_E and its terminating zero.
  char buffer[16];
  const int list[2] = {0, 1};
  // A list of length 0 succeeds and leaves the target unchanged.
  ASSERT_EQ(dec_append_rows_from_model(dst.model, src.model, list, 0, names, 0, buffer), 0);
  int m = -1;
  ASSERT_EQ(KXgetInfo(dst.model, KX_IINFO_NUM_CONS, &m), 0);
  EXPECT_EQ(m, 0);
  ASSERT_EQ(dec_append_rows_from_model(dst.model, src.model, list, 2, names, 0, buffer), 0);
  // The last mode appends just the second halves of equalities, so the 'G' row is not added again
  // and the total is 2 + 1 = 3.
  ASSERT_EQ(dec_append_rows_from_model(dst.model, src.model, list, 2, names, 2, buffer), 0);
  ASSERT_EQ(KXgetInfo(dst.model, KX_IINFO_NUM_CONS, &m), 0);
  ASSERT_EQ(m, 3);  // 'E' as its <= half, the 'G' row, the >= half of the 'E'
  const Row le = row_of(dst.model, 0), ge = row_of(dst.model, 1), half = row_of(dst.model, 2);
  EXPECT_EQ(le.type, 'L');
  EXPECT_EQ(le.rhs, 5.0);
  EXPECT_EQ(le.val, (std::vector<double>{1, 2}));
  EXPECT_EQ(le.name, "a");
  EXPECT_EQ(ge.type, 'G');
  EXPECT_EQ(ge.rhs, 4.0);
  EXPECT_EQ(half.type, 'L');
  // x0 + 2x1 >= 5 is stored negated, as -x0 - 2x1 <= -5.
  EXPECT_EQ(half.rhs, -5.0);
  EXPECT_EQ(half.val, (std::vector<double>{-1, -2}));
  EXPECT_EQ(half.name, "a_E");
  // Different column counts, null models.
  EnvModel other;
  kxtest::DenseLp two = empty;
  // Two columns remain against three in the source.
  two.c.pop_back();
  two.l.pop_back();
  two.u.pop_back();
  ASSERT_EQ(kxtest::load(other.model, two), 0);
  EXPECT_EQ(dec_append_rows_from_model(other.model, src.model, list, 2, nullptr, 0, nullptr),
            KXERR_COLUMN_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(dec_append_rows_from_model(nullptr, src.model, list, 2, nullptr, 0, nullptr), KXERR_ILLEGAL_NULL_POINTER);
}
