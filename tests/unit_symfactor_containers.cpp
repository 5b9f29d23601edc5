/*
 * Checks how the vector, matrix and factor containers grow, shrink, clear and free their arrays. A
 * container is initialised first, then resized, then filled through its raw arrays, and freed at
 * the end. Entry counts are partly the caller's job: the tests set them by hand after writing
 * entries, and the resize calls treat them differently by type. Writes to the last slot after a
 * resize show that the room is really there. The factor tests also switch between dense and sparse
 * layouts and transpose a stored pattern.
 */
#include <gtest/gtest.h>

#include <vector>

#include "factor/containers.h"
#include "kavor.h"

TEST(SymFactorContainers, DenseVecResizeAndClear) {
  DenseVec v{0, nullptr};
  ASSERT_EQ(la_dvec_resize(&v, 4), 0);
  ASSERT_NE(v.values, nullptr);
  EXPECT_EQ(v.count, 4);
  v.values[3] = 2.5;
  // Keeping the old address lets the test tell an untouched array from a fresh one with copied
  // contents.
  double *before = v.values;
  ASSERT_EQ(la_dvec_resize(&v, 4), 0);  // same count: untouched
  EXPECT_EQ(v.values, before);
  EXPECT_EQ(v.values[3], 2.5);
  ASSERT_EQ(la_dvec_resize(&v, 0), 0);  // to 0 frees
  EXPECT_EQ(v.values, nullptr);
  EXPECT_EQ(v.count, 0);
  EXPECT_EQ(la_dvec_resize(&v, -1), KXERR_INTERNAL_ERROR);

  double borrowed[2] = {1.0, 2.0};
  // The array lives on the stack, so the vector must be detached with la_triple_clear. Resizing it
  // to 0 would free memory that never came from the heap.
  v.values = borrowed;
  v.count = 2;
  la_triple_clear(&v);  // forgets without freeing
  EXPECT_EQ(v.values, nullptr);
  EXPECT_EQ(v.count, 0);
}

TEST(SymFactorContainers, SparseVecAndMatResize) {
  SparseVec sv;
  la_ivec_init(&sv);
  sv.count = 3;
  ASSERT_EQ(la_ivec_resize(&sv, 8), 0);
  EXPECT_EQ(sv.capacity, 8);
  EXPECT_EQ(sv.count, 3);  // the count is the owner's
  sv.indices[7] = 1;
  sv.values[7] = 1.0;
  ASSERT_EQ(la_ivec_resize(&sv, 16), 0);
  EXPECT_EQ(sv.indices[7], 1);
  la_ivec_free(&sv);
  EXPECT_EQ(sv.indices, nullptr);
  EXPECT_EQ(sv.capacity, 0);

  SparseMat sm;
  la_spmat_init(&sm);
  ASSERT_EQ(la_spmat_resize(&sm, 3), 0);  // from empty: zeroed
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sm.rows[i], 0);
    EXPECT_EQ(sm.cols[i], 0);
    EXPECT_EQ(sm.values[i], 0.0);
  }
  sm.rows[2] = 5;
  sm.count = 3;
  ASSERT_EQ(la_spmat_resize(&sm, 6), 0);
  EXPECT_EQ(sm.rows[2], 5);
  // Shrinking below the entries in use cuts the count from 3 to 2. The sparse vector's resize
  // above leaves its count alone.
  ASSERT_EQ(la_spmat_resize(&sm, 2), 0);
  EXPECT_EQ(sm.count, 2);  // never more entries in use than room
  la_spmat_free(&sm);
  EXPECT_EQ(sm.values, nullptr);
  la_spmat_free(nullptr);
}

TEST(SymFactorContainers, CholResizeDenseAndSparse) {
  CholFactor f;
  la_chol_init(&f);
  EXPECT_EQ(f.denseStart, -1);
  // The last argument is either a dense layout code or the number of sparse entries. Order 3 needs
  // 3 * 4 / 2 = 6 values packed and 3 * 3 = 9 in full.
  ASSERT_EQ(la_chol_resize(&f, 1, 3, CHOL_DENSE_PACKED), 0);
  EXPECT_EQ(f.kind, CHOL_DENSE_PACKED);
  EXPECT_EQ(f.entryCapacity, 6);
  EXPECT_EQ(f.order, 3);
  f.values[5] = 1.0;
  ASSERT_EQ(la_chol_resize(&f, 1, 3, CHOL_DENSE_FULL), 0);
  EXPECT_EQ(f.entryCapacity, 9);
  f.values[8] = 1.0;

  // -3 is no layout: the factor is reset.
  EXPECT_EQ(la_chol_resize(&f, 1, 3, -3), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(f.values, nullptr);
  EXPECT_EQ(f.order, 0);
  EXPECT_EQ(f.entryCapacity, 0);
  EXPECT_EQ(f.denseStart, -1);

  ASSERT_EQ(la_chol_resize(&f, 0, 4, 10), 0);
  EXPECT_EQ(f.dimension, 4);
  EXPECT_EQ(f.entryCapacity, 10);
  EXPECT_EQ(f.values, nullptr);  // not asked for
  ASSERT_NE(f.rowIndex, nullptr);
  ASSERT_NE(f.colStart, nullptr);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(f.zeroPivot[k], 0);
  // For a sparse factor, kind is the number of entries in use. It is set here so that the shrink
  // from 10 to 6 has something to cut.
  f.kind = 10;
  f.rowIndex[9] = 3;
  ASSERT_EQ(la_chol_resize(&f, 1, 4, 6), 0);  // smaller: entries in use are cut
  EXPECT_EQ(f.kind, 6);
  EXPECT_EQ(f.entryCapacity, 6);
  ASSERT_NE(f.values, nullptr);
  f.values[5] = 1.0;
  // The 0 does not ask for values, but the factor already has some, so they must grow along with
  // the pattern and keep their contents.
  ASSERT_EQ(la_chol_resize(&f, 0, 4, 12), 0);  // existing values follow the size
  f.values[11] = 2.0;
  EXPECT_EQ(f.values[5], 1.0);
  ASSERT_EQ(la_chol_resize(&f, 0, 4, 0), 0);
  EXPECT_EQ(f.rowIndex, nullptr);
  EXPECT_EQ(f.values, nullptr);
  EXPECT_EQ(f.kind, 0);
  la_chol_free(&f);
  EXPECT_EQ(f.colStart, nullptr);
  EXPECT_EQ(f.denseStart, -1);
}

TEST(SymFactorContainers, CholSparseAfterDenseHasRoomForItsPattern) {
  CholFactor f;
  la_chol_init(&f);
  ASSERT_EQ(la_chol_resize(&f, 1, 4, 10), 0);
  ASSERT_EQ(la_chol_resize(&f, 1, 4, CHOL_DENSE_FULL), 0);  // 16 elements
  // The pattern was last sized for 10 entries, while the values already number 16. Comparing only
  // the capacity would leave rowIndex too short.
  ASSERT_EQ(la_chol_resize(&f, 1, 4, 16), 0);  // same count as the dense elements
  EXPECT_EQ(f.kind, 0);
  f.rowIndex[15] = 3;  // the sanitizer build checks the pattern really holds 16
  f.values[15] = 1.0;
  la_chol_free(&f);
}

TEST(SymFactorContainers, TransposePatternTwiceSortsColumns) {
  CholFactor f;
  la_chol_init(&f);
  ASSERT_EQ(la_chol_resize(&f, 1, 6, 6), 0);
  // Column 0 holds rows 5, 2, 3; column 4 holds rows 4, 1; column 1 row 1.
  const int start[] = {0, 3, 4, 4, 4, 6, 6};
  const int rows[] = {5, 2, 3, 1, 4, 1};
  // Each value spells its place as row * 10 + column, so 14 is row 1 of column 4, and a value
  // parted from its entry is easy to spot.
  const double vals[] = {50, 20, 30, 11, 44, 14};
  for (int k = 0; k <= 6; ++k) f.colStart[k] = start[k];
  for (int p = 0; p < 6; ++p) {
    f.rowIndex[p] = rows[p];
    f.values[p] = vals[p];
  }
  f.kind = 6;
  ASSERT_EQ(la_chol_transpose_pattern(&f), 0);
  // A transpose walks the columns in order and so writes each new column with ascending indices.
  // The second one restores the orientation and leaves the rows sorted: 5, 2, 3 becomes 2, 3, 5.
  ASSERT_EQ(la_chol_transpose_pattern(&f), 0);
  const int wantStart[] = {0, 3, 4, 4, 4, 6, 6};
  const int wantRows[] = {2, 3, 5, 1, 1, 4};
  const double wantVals[] = {20, 30, 50, 11, 14, 44};  // values travel with their entries
  for (int k = 0; k <= 6; ++k) EXPECT_EQ(f.colStart[k], wantStart[k]);
  for (int p = 0; p < 6; ++p) {
    EXPECT_EQ(f.rowIndex[p], wantRows[p]);
    EXPECT_EQ(f.values[p], wantVals[p]);
  }
  f.rowIndex[0] = 6;  // outside the order
  EXPECT_EQ(la_chol_transpose_pattern(&f), KXERR_INTERNAL_ERROR);
  la_chol_free(&f);
}
