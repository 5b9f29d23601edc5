/*
 * Builds small sparse matrices by hand and checks how the util_lmat_* functions create, transpose,
 * grow, open up and compact them. Vector j occupies positions begin[j] up to, but not including,
 * begin[j + 1] of index and value, so begin holds one start more than there are vectors. The
 * helper make writes that layout directly, and indices_of and values_of copy one vector out of it
 * so that it can be compared as a whole. Transposing and compacting return 0 on success, while
 * setting the count, growing and making room return 1 on success and 0 on refusal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kavor.h"
#include "runtime/lmatrix.h"

namespace {

// Builds a sparse matrix from per-vector (index, value) lists.
LMatrix *make(const std::vector<std::vector<std::pair<int, double>>> &vecs, int extraNz = 0,
              bool pattern = false) {
  int nz = 0;
  for (const auto &v : vecs) nz += static_cast<int>(v.size());
  const int n = static_cast<int>(vecs.size());
  // Count and capacity are both the number of vectors, so a test that needs more vectors has to
  // grow the matrix first; extraNz leaves unused entries behind the last vector.
  LMatrix *m = pattern ? util_lmat_create_pattern(n, n, nz + extraNz) : util_lmat_create(n, n, nz + extraNz);
  if (!m) return nullptr;
  int p = 0;
  for (int j = 0; j < n; ++j) {
    m->begin[j] = p;
    for (const auto &e : vecs[j]) {
      m->index[p] = e.first;
      // A pattern has no value array; its entry values are ignored.
      if (m->value) m->value[p] = e.second;
      ++p;
    }
  }
  // The closing start: it ends the last vector and is also the number of entries in use.
  m->begin[n] = p;
  return m;
}

std::vector<int> indices_of(const LMatrix *m, int j) {
  return std::vector<int>(m->index + m->begin[j], m->index + m->begin[j + 1]);
}

// Needs a matrix with values; for a pattern the pointer arithmetic would start from null.
std::vector<double> values_of(const LMatrix *m, int j) {
  return std::vector<double>(m->value + m->begin[j], m->value + m->begin[j + 1]);
}

}  // namespace

TEST(LMatrix, CreateChecksSizesAndBuildsEveryForm) {
  // Three vectors do not fit a capacity of two.
  EXPECT_EQ(util_lmat_create(3, 2, 5), nullptr);
  EXPECT_EQ(util_lmat_create(-1, 2, 5), nullptr);
  // The entry count shares its argument with the LMAT_DENSE_* codes used below, so a negative
  // number that selects no form has to be refused.
  EXPECT_EQ(util_lmat_create(1, 2, -3), nullptr);
  EXPECT_EQ(util_lmat_create_pattern(2, 2, -1), nullptr);

  LMatrix *m = util_lmat_create(2, 4, 0);  // one-entry arrays, zeroed
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->count, 2);
  EXPECT_EQ(m->capacity, 4);
  EXPECT_EQ(m->nzCapacity, 0);
  ASSERT_NE(m->begin, nullptr);
  ASSERT_NE(m->index, nullptr);
  ASSERT_NE(m->value, nullptr);
  // The starts are zeroed up to the capacity, not just up to the count of 2.
  for (int j = 0; j <= 4; ++j) EXPECT_EQ(m->begin[j], 0);
  EXPECT_EQ(m->index[0], 0);
  EXPECT_EQ(m->value[0], 0.0);
  util_lmat_free(&m);
  EXPECT_EQ(m, nullptr);
  util_lmat_free(&m);  // a null matrix is left alone

  LMatrix *p = util_lmat_create_pattern(1, 1, 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->value, nullptr);
  util_lmat_free(&p);

  // Dense forms: only the values, sized by the layouts (the sanitizer build checks
  // the last element of each is inside the block).
  LMatrix *full = util_lmat_create(3, 3, LMAT_DENSE_FULL);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->begin, nullptr);
  EXPECT_EQ(full->index, nullptr);
  // Position 9 lies one past the nine elements of a 3 x 3 array, so the full form holds at least
  // ten values.
  full->value[3 * 3] = 1.0;
  util_lmat_free(&full);
  LMatrix *packed = util_lmat_create(3, 3, LMAT_DENSE_PACKED);
  ASSERT_NE(packed, nullptr);
  // Packed columns place element (i, j) at i + j(j + 1)/2, here 2 + 3 = 5.
  packed->value[2 + 2 * 3 / 2] = 1.0;  // element (2, 2)
  packed->value[3 * 4 - 1] = 0.0;      // last of the n(n+1) doubles
  util_lmat_free(&packed);
}

TEST(LMatrix, TransposeTwiceRestoresAndSortsVectors) {
  // 2 columns over 3 rows; column 1 lists its rows out of order.
  LMatrix *a = make({{{2, 1.0}, {0, 2.0}}, {{1, 3.0}, {2, 4.0}, {0, 5.0}}});
  ASSERT_NE(a, nullptr);
  // Row indices 0 to 2 become three vectors, and the five entries need five positions.
  LMatrix *t = util_lmat_create(3, 3, 5);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(util_lmat_transpose(a, t), 0);
  EXPECT_EQ(indices_of(t, 0), (std::vector<int>{0, 1}));
  EXPECT_EQ(values_of(t, 0), (std::vector<double>{2.0, 5.0}));
  EXPECT_EQ(indices_of(t, 1), (std::vector<int>{1}));
  EXPECT_EQ(indices_of(t, 2), (std::vector<int>{0, 1}));
  EXPECT_EQ(values_of(t, 2), (std::vector<double>{1.0, 4.0}));
  // The source is reused as the target; its old contents are replaced, and column 1 comes back in
  // row order 0, 1, 2 instead of 1, 2, 0.
  ASSERT_EQ(util_lmat_transpose(t, a), 0);
  EXPECT_EQ(indices_of(a, 0), (std::vector<int>{0, 2}));
  EXPECT_EQ(values_of(a, 0), (std::vector<double>{2.0, 1.0}));
  EXPECT_EQ(indices_of(a, 1), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(values_of(a, 1), (std::vector<double>{5.0, 3.0, 4.0}));
  util_lmat_free(&a);
  util_lmat_free(&t);
}

TEST(LMatrix, TransposeDecodesMarkedIndicesAndHandlesEmptyAndPatterns) {
  // A marked index i is stored as -1 - i, which is negative even for i = 0, so the transpose can
  // recover the row: -1 - (-2) = 1.
  LMatrix *a = make({{{-1 - 1, 7.0}}, {{0, 8.0}}});  // entry (1, 0) marked as -2
  LMatrix *t = util_lmat_create_pattern(2, 2, 2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(util_lmat_transpose(a, t), 0);  // pattern target: indices only
  EXPECT_EQ(indices_of(t, 0), (std::vector<int>{1}));
  EXPECT_EQ(indices_of(t, 1), (std::vector<int>{0}));
  util_lmat_free(&a);
  util_lmat_free(&t);

  LMatrix *empty = util_lmat_create(3, 3, 0);
  LMatrix *et = util_lmat_create(4, 4, 0);
  // The target has more vectors than the source has, and all five of its starts must be reset, not
  // only those that receive entries.
  et->begin[2] = 9;  // stale starts are cleared
  ASSERT_EQ(util_lmat_transpose(empty, et), 0);
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(et->begin[i], 0);
  util_lmat_free(&empty);
  util_lmat_free(&et);
}

TEST(LMatrix, TransposeReportsBrokenInvariantsInsteadOfWriting) {
  LMatrix *a = make({{{0, 1.0}, {1, 2.0}}, {{1, 3.0}}});
  LMatrix *small = util_lmat_create(2, 2, 2);  // room for 2 of 3 entries
  EXPECT_EQ(util_lmat_transpose(a, small), KXERR_INTERNAL_ERROR);
  LMatrix *fewRows = util_lmat_create(1, 1, 3);  // index 1 has no target vector
  EXPECT_EQ(util_lmat_transpose(a, fewRows), KXERR_INTERNAL_ERROR);
  // The starts stay zero after the refusal, so the target still reads as an empty matrix.
  EXPECT_EQ(fewRows->begin[0], 0);
  EXPECT_EQ(fewRows->begin[1], 0);
  // Source and target must be different matrices, and below, a dense target is refused because it
  // has no start or index arrays to fill.
  EXPECT_EQ(util_lmat_transpose(a, a), KXERR_INTERNAL_ERROR);
  LMatrix *dense = util_lmat_create(2, 2, LMAT_DENSE_FULL);
  EXPECT_EQ(util_lmat_transpose(a, dense), KXERR_INTERNAL_ERROR);
  util_lmat_free(&a);
  util_lmat_free(&small);
  util_lmat_free(&fewRows);
  util_lmat_free(&dense);
}

TEST(LMatrix, SetCountAndGrowVectors) {
  LMatrix *m = make({{{0, 1.0}}, {{1, 2.0}, {2, 3.0}}});
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(util_lmat_set_count(m, 5), 0);  // capacity is 2
  // Growing never shrinks: a capacity of 1 below the present 2 is refused.
  EXPECT_EQ(util_lmat_grow_vectors(m, 1), 0);
  ASSERT_EQ(util_lmat_grow_vectors(m, 6), 1);
  EXPECT_EQ(m->capacity, 6);
  EXPECT_EQ(m->begin[1], 1);
  EXPECT_EQ(m->begin[2], 3);
  ASSERT_EQ(util_lmat_set_count(m, 5), 1);
  for (int j = 2; j < 5; ++j) {
    // Added vectors are empty, so their starts all repeat the old end, 3.
    EXPECT_EQ(m->begin[j], 3);
    EXPECT_EQ(m->begin[j + 1], 3);
  }
  EXPECT_EQ(util_lmat_set_count(m, -1), 0);
  ASSERT_EQ(util_lmat_set_count(m, 1), 1);
  EXPECT_EQ(m->count, 1);
  util_lmat_free(&m);
}

TEST(LMatrix, GrowNonzerosKeepsEntriesAndGivesPatternsValues) {
  LMatrix *m = make({{{0, 1.0}, {1, 2.0}}, {{1, 3.0}}});
  // A refused request must leave the capacity as it was.
  EXPECT_EQ(util_lmat_grow_nonzeros(m, 2), 0);  // below the 3 entries in use
  EXPECT_EQ(m->nzCapacity, 3);
  ASSERT_EQ(util_lmat_grow_nonzeros(m, 10), 1);
  EXPECT_EQ(m->nzCapacity, 10);
  EXPECT_EQ(indices_of(m, 0), (std::vector<int>{0, 1}));
  EXPECT_EQ(values_of(m, 1), (std::vector<double>{3.0}));
  m->index[9] = 4;  // the whole new room is usable
  m->value[9] = 4.0;
  util_lmat_free(&m);

  LMatrix *p = make({{{2, 0.0}}}, 0, true);
  ASSERT_EQ(p->value, nullptr);
  ASSERT_EQ(util_lmat_grow_nonzeros(p, 4), 1);
  // Growing a pattern also gives it a value array, with zeros for the entries it already had.
  ASSERT_NE(p->value, nullptr);
  EXPECT_EQ(p->index[0], 2);
  EXPECT_EQ(p->value[0], 0.0);
  util_lmat_free(&p);
}

TEST(LMatrix, MakeRoomOpensTrailingEntries) {
  LMatrix *m = make({{{4, 1.0}, {5, 2.0}}, {{6, 3.0}}, {{7, 4.0}}});
  ASSERT_NE(m, nullptr);
  const int extra[] = {1, 0, 2};
  // The new positions go to the end of their vector as zero index and zero value: 4 entries plus 1
  // + 0 + 2 make 7.
  ASSERT_EQ(util_lmat_make_room(m, extra), 1);
  EXPECT_EQ(m->nzCapacity, 7);  // grown to exactly the new total
  EXPECT_EQ(indices_of(m, 0), (std::vector<int>{4, 5, 0}));
  EXPECT_EQ(values_of(m, 0), (std::vector<double>{1.0, 2.0, 0.0}));
  EXPECT_EQ(indices_of(m, 1), (std::vector<int>{6}));
  EXPECT_EQ(indices_of(m, 2), (std::vector<int>{7, 0, 0}));
  EXPECT_EQ(values_of(m, 2), (std::vector<double>{4.0, 0.0, 0.0}));

  // Negative requests ask for nothing; enough room means no re-size.
  ASSERT_EQ(util_lmat_grow_nonzeros(m, 20), 1);
  const int more[] = {-3, 2, 0};
  // The -3 counts as 0, so only vector 1 gains room: starts 0, 3, 4, 7 become 0, 3, 6, 9, and the
  // entries of vector 2 must move up by two unharmed.
  ASSERT_EQ(util_lmat_make_room(m, more), 1);
  EXPECT_EQ(m->nzCapacity, 20);
  EXPECT_EQ(indices_of(m, 0), (std::vector<int>{4, 5, 0}));
  EXPECT_EQ(indices_of(m, 1), (std::vector<int>{6, 0, 0}));
  EXPECT_EQ(indices_of(m, 2), (std::vector<int>{7, 0, 0}));
  EXPECT_EQ(values_of(m, 2), (std::vector<double>{4.0, 0.0, 0.0}));
  const int none[] = {0, 0, 0};
  EXPECT_EQ(util_lmat_make_room(m, none), 1);
  util_lmat_free(&m);
}

TEST(LMatrix, CompactDropsExactZerosKeepsNaN) {
  const double nan = std::nan("");
  LMatrix *m = make({{{0, 0.0}, {1, 1.5}, {2, 0.0}}, {{0, 0.0}}, {{1, nan}, {3, -2.0}}}, 4);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(util_lmat_compact(m), 0);
  // Six entries were stored with room for ten; the three kept ones set the new capacity, so the
  // spare room goes too.
  EXPECT_EQ(m->nzCapacity, 3);
  EXPECT_EQ(indices_of(m, 0), (std::vector<int>{1}));
  EXPECT_EQ(values_of(m, 0), (std::vector<double>{1.5}));
  EXPECT_TRUE(indices_of(m, 1).empty());
  EXPECT_EQ(indices_of(m, 2), (std::vector<int>{1, 3}));
  // NaN compares unequal to itself, so this vector cannot be checked with values_of.
  EXPECT_TRUE(std::isnan(m->value[m->begin[2]]));
  EXPECT_EQ(m->value[m->begin[2] + 1], -2.0);
  util_lmat_free(&m);

  LMatrix *p = make({{{0, 0.0}}}, 0, true);
  // Without values there is nothing to test for zero, so a pattern is an error.
  EXPECT_EQ(util_lmat_compact(p), KXERR_INTERNAL_ERROR);
  util_lmat_free(&p);
}
