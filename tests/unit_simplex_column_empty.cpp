// The primal ratio test's emptiness check of a transformed column, sparse and dense.
// A dense column (count < 0) was once read as having no entries at all, so an
// attractive column that nothing blocked went straight to "unbounded" past the checks
// that a ray must pass.
#include <gtest/gtest.h>

#include <vector>

#include "simplex/ray_rows.h"

TEST(SimplexColumnEmpty, DenseAndSparseColumnsAreReadAlike) {
  const int m = 4;
  std::vector<double> dense = {0.0, 1e-12, 0.5, 0.0};
  std::vector<int> idx = {2};
  std::vector<double> sparseValues = {0.5};
  SpxVector a{};
  a.capacity = m;

  a.count = -1;  // held dense over the m rows
  a.values = dense.data();
  EXPECT_FALSE(spx_column_empty(m, &a, 1e-9));
  dense[2] = 1e-10;  // only entries below the tolerance are left
  EXPECT_TRUE(spx_column_empty(m, &a, 1e-9));

  a.count = 1;
  a.indices = idx.data();
  a.values = sparseValues.data();
  EXPECT_FALSE(spx_column_empty(m, &a, 1e-9));
  a.count = 0;
  EXPECT_TRUE(spx_column_empty(m, &a, 1e-9));
}
