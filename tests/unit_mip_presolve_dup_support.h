// Helpers of the duplicate-column and duplicate-row tests on hand-built working copies.
#pragma once

#include <vector>

#include "presolve/mip/dup.h"
#include "unit_mip_presolve_work.h"

namespace mpretest {

inline int live_rows(const MipPresolveCtx &c) {
  int k = 0;
  for (int i = 0; i < c.m; ++i) k += !mpre_row_removed(&c, i);
  return k;
}

// The nonzero entries of column j of the working copy.
inline std::vector<MpreEntry> live_entries(Work &w, int j) {
  std::vector<MpreEntry> e;
  for (const MpreEntry &x : w.ctx.lp->colMatrix[j])
    if (x.value != 0.0) e.push_back(x);
  return e;
}

// The working value of every column after postsolve of a point given on the survivors.
inline std::vector<double> unwind(Work &w, std::vector<double> x) {
  int err = 0;
  mpre_postsolve_mip(&w.rec, w.md.m, x.data(), nullptr, &err);
  EXPECT_EQ(err, 0);
  return x;
}

}  // namespace mpretest
