// The group extremes and group-wise slacks of a row partitioned into GUB groups and
// groups of their own, computed from scratch once the labels and kinds are set.
#pragma once

#include <vector>

#include "presolve/mip/gub_groups.h"

// b is the right-hand side in literal form.  value(k) is position k's value (its
// literal value, or for an entry switched off by a binary its largest contribution,
// for which linked(k) holds).  Per label the first live entry of the strictly smallest
// and of the strictly largest value become the group's extremes.  A GUB group lowers
// the maximum-side slack by its largest value when that is positive or an equality
// member's, and the minimum-side slack by its smallest when that is negative or an
// equality member's (a linked smallest entry only when negative); a group of its own
// lowers each slack by its bound term on that side while the bound is finite, counted
// in finiteMin / finiteMax.
template <class Value, class Linked>
void gub_group_slacks(const MipPresolveCtx *ctx, GubRowGroups *R, double b, Value value, Linked linked) {
  const int len = static_cast<int>(R->cols.size()), g = R->g, G = R->G;
  R->groupMinPos.assign(static_cast<size_t>(G), -1);
  R->groupMaxPos.assign(static_cast<size_t>(G), -1);
  R->groupValue.assign(static_cast<size_t>(g), 0.0);
  std::vector<double> lo(static_cast<size_t>(G), 1e30), hi(static_cast<size_t>(G), -1e30);
  for (int k = 0; k < len; ++k) {
    const int c = R->cols[static_cast<size_t>(k)], h = R->colPos[c] - 1;
    if (h < 0 || h >= G || ctx->colCount[static_cast<size_t>(c)] < 0) continue;
    const double v = value(k);
    if (v < lo[static_cast<size_t>(h)]) lo[static_cast<size_t>(h)] = v, R->groupMinPos[static_cast<size_t>(h)] = k;
    if (v > hi[static_cast<size_t>(h)]) hi[static_cast<size_t>(h)] = v, R->groupMaxPos[static_cast<size_t>(h)] = k;
  }
  double smax = b, smin = b;
  int fmin = 0, fmax = 0;
  for (int h = 0; h < G; ++h) {
    const int p = R->groupMinPos[static_cast<size_t>(h)], q = R->groupMaxPos[static_cast<size_t>(h)];
    if (p < 0) continue;
    if (h < g) {
      const double vq = value(q), vp = value(p);
      R->groupValue[static_cast<size_t>(h)] = vq;
      if (vq > 0 || R->equality_member(q)) smax -= vq;
      if (vp < 0 || (!linked(p) && R->equality_member(p))) smin -= vp;
      continue;
    }
    const int j = R->cols[static_cast<size_t>(p)];
    const double v = value(p), l = ctx->lb[j], u = ctx->ub[j];
    if (v <= 0) {
      if (u < BB_ACT_INF) ++fmin, smin -= u * v;
      if (l > -BB_ACT_INF) ++fmax, smax -= v * l;
    } else {
      if (u < BB_ACT_INF) ++fmax, smax -= u * v;
      if (l > -BB_ACT_INF) ++fmin, smin -= v * l;
    }
  }
  R->slackMin = smin, R->slackMax = smax;
  R->finiteMin = fmin, R->finiteMax = fmax;
}
