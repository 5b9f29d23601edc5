// A row of a hand-built working copy split into GUB groups and groups of their own,
// with its group extremes and group-wise slacks computed from scratch, for the tests of
// the group-wise row routines.
#pragma once

#include <cmath>
#include <vector>

#include "presolve/mip/gub_groups.h"
#include "unit_mip_presolve_work.h"

namespace mpretest {

struct Grouped {
  std::vector<int> colPos, colMark, colWork;
  GubRowGroups R;
};

// Row r with label[j] (0: not grouped, 1..g GUB groups, g+1..G own groups) and
// kind[j] per column; groupRows default to the GUB group's index.
inline void group_row(Work &w, int r, const std::vector<int> &label, const std::vector<int> &kind, int g, int G,
                      Grouped *out) {
  const MipPresolveCtx &c = w.ctx;
  const size_t n = static_cast<size_t>(c.n);
  out->colPos.assign(n, 0);
  out->colMark.assign(n, 0);
  out->colWork.assign(n, 0);
  GubRowGroups &R = out->R;
  R = GubRowGroups();
  R.r = r, R.g = g, R.G = G;
  R.colPos = out->colPos.data();
  R.colMark = out->colMark.data();
  R.colWork = out->colWork.data();
  R.groupMinPos.assign(static_cast<size_t>(G), -1);
  R.groupMaxPos.assign(static_cast<size_t>(G), -1);
  R.groupValue.assign(static_cast<size_t>(g), 0.0);
  for (int h = 0; h < g; ++h) R.groupRows.push_back(h);
  double lit = c.rhs[static_cast<size_t>(r)];
  for (const MpreEntry &e : c.lp->rowMatrix[static_cast<size_t>(r)]) {
    const int k = static_cast<int>(R.cols.size()), j = e.index;
    R.cols.push_back(j);
    R.coefs.push_back(e.value);
    R.entryKind.push_back(kind[static_cast<size_t>(j)]);
    out->colPos[static_cast<size_t>(j)] = label[static_cast<size_t>(j)];
    if (kind[static_cast<size_t>(j)] < 0) lit -= e.value;
    const int h = label[static_cast<size_t>(j)] - 1;
    if (h < 0) continue;
    const double v = kind[static_cast<size_t>(j)] >= 0 ? e.value : -e.value;
    auto val = [&](int p) { return R.entryKind[static_cast<size_t>(p)] >= 0 ? R.coefs[p] : -R.coefs[p]; };
    int &p = R.groupMinPos[static_cast<size_t>(h)], &q = R.groupMaxPos[static_cast<size_t>(h)];
    if (p < 0 || v < val(p)) p = k;
    if (q < 0 || v > val(q)) q = k;
  }
  double mn = 0.0, mx = 0.0;
  for (int h = 0; h < G; ++h) {
    const int p = R.groupMinPos[static_cast<size_t>(h)], q = R.groupMaxPos[static_cast<size_t>(h)];
    if (p < 0) continue;
    if (h < g) {
      const bool eq = std::abs(R.entryKind[static_cast<size_t>(p)]) == 2;
      const double vp = R.entryKind[static_cast<size_t>(p)] >= 0 ? R.coefs[p] : -R.coefs[p];
      const double vq = R.entryKind[static_cast<size_t>(q)] >= 0 ? R.coefs[q] : -R.coefs[q];
      mn += eq ? vp : std::fmin(0.0, vp);
      mx += eq ? vq : std::fmax(0.0, vq);
      continue;
    }
    const int j = R.cols[static_cast<size_t>(p)];
    const double a = R.coefs[static_cast<size_t>(p)], l = c.lb[j], u = c.ub[j];
    const double lo = a > 0 ? l : u, hi = a > 0 ? u : l;
    if (std::fabs(lo) < 1e28) mn += a * lo, R.finiteMin += 1;
    if (std::fabs(hi) < 1e28) mx += a * hi, R.finiteMax += 1;
  }
  R.slackMin = lit - mn;
  R.slackMax = lit - mx;
}

}  // namespace mpretest
