// The 'spg' item lists of a hand-built working copy, lent to a per-row phase as the
// driver lends them, and the comparison of every integer point of the loaded box with
// the working copy after the phase.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "presolve/mip/gub.h"
#include "presolve/mip/gub_item_work.h"
#include "unit_mip_presolve_gub_points.h"

namespace mpretest {

struct ItemWork {
  int nItems = 0, total = 0;
  std::vector<int> itemRow, colItemBegin, colItems, itemBuf, colPos, itemHits, colMark, colWork, vubLink, touched;
  std::vector<double> realWork;
  std::vector<int> scratch;
  GubItemWork W;
  // Builds the lists of w as it stands (refreshed by the caller); links when asked.
  ItemWork(Work &w, bool links) {
    const size_t n = static_cast<size_t>(w.ctx.n);
    nItems = gub_items_build(&w.ctx, &total, &itemRow, &colItemBegin);
    gub_items_fill(&w.ctx, itemRow, &colItemBegin, &colItems);
    vubLink.assign(n + 1, 0);
    if (links) gub_vub_links_build(&w.ctx, &vubLink, colItemBegin);
    colPos.assign(n, 0), colMark.assign(n, 0), colWork.assign(n, 0);
    itemHits.assign(std::max<size_t>(itemRow.size(), static_cast<size_t>(w.ctx.m)), 0);
    realWork.assign(4 * n + 16, 0.0);
    scratch.assign(4 * n + 16, 0);
    W.nItems = nItems;
    W.itemRow = &itemRow;
    W.colItemBegin = &colItemBegin;
    W.colItems = &colItems;
    W.itemBuf = &itemBuf;
    W.colPos = colPos.data();
    W.itemHits = itemHits.data();
    W.realWork = realWork.data();
    W.realWorkCap = static_cast<int>(realWork.size());
    W.scratch = scratch.data();
    W.scratchCap = static_cast<int>(scratch.size());
    W.touched = &touched;
    W.colMark = colMark.data();
    W.colWork = colWork.data();
    W.vubLink = vubLink.data();
  }
  // Every per-column and per-item mark is zero again.
  ::testing::AssertionResult clean() const {
    for (size_t j = 0; j < colPos.size(); ++j)
      if (colPos[j] != 0 || colWork[j] != 0) return ::testing::AssertionFailure() << "column " << j << " marked";
    for (size_t t = 0; t < itemHits.size(); ++t)
      if (itemHits[t] != 0) return ::testing::AssertionFailure() << "item " << t << " hit";
    return ::testing::AssertionSuccess();
  }
};

// Every integer point of the loaded box (small integer bounds) meets the loaded rows
// exactly when it meets the working copy: the working bounds of the live columns, the
// values of the columns that left and the live rows.
inline ::testing::AssertionResult same_int_points(const kxtest::DenseLp &lp, const Work &w) {
  const int n = lp.cols();
  const MipPresolveCtx &c = w.ctx;
  std::vector<double> x(lp.l.begin(), lp.l.end());
  for (long count = 0;; ++count) {
    bool orig = true;
    for (int i = 0; i < lp.rows() && orig; ++i) {
      double act = 0.0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * x[j];
      orig = holds(act, lp.types[i], lp.b[i]);
    }
    bool work = true;
    for (int j = 0; j < n && work; ++j) work = x[j] >= c.lb[j] - 1e-9 && x[j] <= c.ub[j] + 1e-9;
    work = work && working_rows_hold(c, x);
    if (orig != work) {
      ::testing::AssertionResult f = ::testing::AssertionFailure() << "point";
      for (double v : x) f << ' ' << v;
      return f << ": loaded " << orig;
    }
    int j = 0;
    while (j < n && x[j] >= lp.u[j]) x[j] = lp.l[j], ++j;
    if (j == n) break;
    x[j] += 1;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace mpretest
