// The rows of a hand-built working copy as one duplicate-row group: every row's
// entries form its pattern, none are singleton entries.
#pragma once

#include "presolve/mip/dup.h"
#include "unit_mip_presolve_work.h"

namespace mpretest {

inline MprbRowParts whole_rows(const Work &w) {
  MprbRowParts p;
  p.pattern.resize(w.ctx.m);
  p.singles.resize(w.ctx.m);
  p.ns.assign(w.ctx.m, 0);
  for (int i = 0; i < w.ctx.m; ++i) p.pattern[i] = w.ctx.lp->rowMatrix[i];
  return p;
}

}  // namespace mpretest
