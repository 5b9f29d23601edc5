// The lists and work arrays of one call of the set-row overlap phase on a hand-built
// working copy, with the checks every call must pass: the work arrays zero again, both
// matrix copies agreeing and the binary points of the model as built kept.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "presolve/mip/gub_phase_a.h"
#include "unit_mip_presolve_gub_points.h"

namespace mpretest {

struct PhaseA {
  std::vector<int> itemRow, rowItem, colItemBegin, colItems, colPos, itemHits, colWork, rowWork, intWork, touched;
  std::vector<GubExtensionRecord> recs;
  int touchedCount = 0, closing = 0, repeat = -1;
  GubPhaseALists A;
  // stale: the rows are the items; withRows false: no touched list (no group rows).
  PhaseA(Work &w, bool stale, int listKeep = 0, bool withRows = true, int intCap = -1) {
    MipPresolveCtx &c = w.ctx;
    const int m = c.m, n = c.n;
    int total = 0;
    gub_items_build(&c, &total, &itemRow, &colItemBegin);
    gub_items_fill(&c, itemRow, &colItemBegin, &colItems);
    rowItem.assign(static_cast<size_t>(m), 0);
    for (size_t i = 0; i < itemRow.size(); ++i)
      if (itemRow[i] >= 0) rowItem[static_cast<size_t>(itemRow[i])] = static_cast<int>(i) + 1;
    const size_t items = std::max(itemRow.size(), static_cast<size_t>(m)) + 1;
    colPos.assign(static_cast<size_t>(n), 0);
    colWork.assign(static_cast<size_t>(n), 0);
    itemHits.assign(items, 0);
    rowWork.assign(static_cast<size_t>(m), 0);
    intWork.assign(static_cast<size_t>(intCap < 0 ? 4 * n + 2 * m + static_cast<int>(items) + 16 : intCap), -7);
    touched.assign(static_cast<size_t>(n + m), -7);
    recs.assign(100, GubExtensionRecord{});
    A.itemRow = itemRow.data();
    A.itemCount = static_cast<int>(itemRow.size());
    A.rowItem = rowItem.data();
    A.colItemBegin = colItemBegin.data();
    A.colItems = colItems.data();
    A.stale = stale ? 1 : 0;
    A.colPos = colPos.data();
    A.itemHits = itemHits.data();
    A.colWork = colWork.data();
    A.rowWork = rowWork.data();
    A.intWork = intWork.data();
    A.intWorkCap = static_cast<int>(intWork.size());
    A.recs = recs.data();
    A.recCap = 500;
    A.touchedCols = withRows ? touched.data() : nullptr;
    A.touchedCount = &touchedCount;
    A.groupRowCap = m;
    A.listKeep = listKeep;
    A.closingRequest = &closing;
    A.repeat = &repeat;
  }
  int run(Work &w, int g) { return gub_row_overlap_reduce(&w.ctx, &w.counts, g, &A); }
  // The work arrays are zero again.
  ::testing::AssertionResult clean() const {
    auto zero = [](const std::vector<int> &v) { return std::all_of(v.begin(), v.end(), [](int x) { return x == 0; }); };
    if (!zero(colPos)) return ::testing::AssertionFailure() << "colPos";
    if (!zero(colWork)) return ::testing::AssertionFailure() << "colWork";
    if (!zero(itemHits)) return ::testing::AssertionFailure() << "itemHits";
    if (!zero(rowWork)) return ::testing::AssertionFailure() << "rowWork";
    return ::testing::AssertionSuccess();
  }
  std::vector<int> touchedList() const { return {touched.begin(), touched.begin() + touchedCount}; }
};

// Like same_points, for a working copy that may also have computed columns from rows
// (removed with their bounds left apart): the loaded points projected onto the other
// columns are exactly the points of the working copy.
inline ::testing::AssertionResult same_projected_points(const kxtest::DenseLp &lp, const Work &w) {
  const int n = static_cast<int>(lp.c.size());
  const MipPresolveCtx &c = w.ctx;
  int mask = 0;
  for (int j = 0; j < n; ++j)
    if (c.colCount[j] >= 0 || c.lb[j] == c.ub[j]) mask |= 1 << j;
  std::vector<char> loaded(static_cast<size_t>(1) << n, 0), work(static_cast<size_t>(1) << n, 0);
  for (int bits = 0; bits < (1 << n); ++bits) {
    bool orig = true;
    for (size_t i = 0; i < lp.a.size(); ++i) {
      double act = 0.0;
      for (int j = 0; j < n; ++j) act += lp.a[i][j] * ((bits >> j) & 1);
      orig = orig && holds(act, lp.types[i], lp.b[i]);
    }
    if (orig) loaded[static_cast<size_t>(bits & mask)] = 1;
    bool ok = true;
    for (int j = 0; j < n; ++j)
      if (c.colCount[j] < 0 && c.lb[j] == c.ub[j]) ok = ok && c.lb[j] == ((bits >> j) & 1);
    for (int i = 0; i < c.m && ok; ++i) {
      if (mpre_row_removed(&c, i)) continue;
      double act = 0.0;
      for (const MpreEntry &e : c.lp->rowMatrix[i])
        if (c.colCount[e.index] >= 0) act += e.value * ((bits >> e.index) & 1);
      const int s = c.lp->rowSense[i];
      ok = holds(act, s == MPRE_SENSE_E ? 'E' : s == MPRE_SENSE_L ? 'L' : 'G', c.rhs[i]);
    }
    if (ok) work[static_cast<size_t>(bits & mask)] = 1;
  }
  for (int key = 0; key < (1 << n); ++key)
    if (loaded[static_cast<size_t>(key)] != work[static_cast<size_t>(key)])
      return ::testing::AssertionFailure() << "projected point " << key << ": loaded " << int(loaded[key]);
  return ::testing::AssertionSuccess();
}

// The checks after every call that did not fail.
inline ::testing::AssertionResult phase_sound(const kxtest::DenseLp &lp, const Work &w, const PhaseA &P) {
  ::testing::AssertionResult r = P.clean();
  if (!r) return r;
  r = copies_agree(w);
  if (!r) return r;
  // Activity-term counts: live entries plus one for an inequality.
  const BbLpData *d = w.ctx.lp;
  for (int i = 0; i < w.ctx.m && !d->termCount.empty(); ++i)
    if (!mpre_row_removed(&w.ctx, i) &&
        d->termCount[i] != gub_live_length(&w.ctx, i) + (d->rowSense[i] == MPRE_SENSE_E ? 0 : 1))
      return ::testing::AssertionFailure() << "term count of row " << i;
  return same_projected_points(lp, w);
}

}  // namespace mpretest
