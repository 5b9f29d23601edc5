// A semicontinuous column with an infinite upper level gets a big-M row capped at 1e8
// in the reformulation, and so does a set member whose range reaches past 1e8, so a
// search that finds no point has only shown that no point has such columns at 0 or
// below the cap.  The rest of the model needs those conditions no longer: where a
// semicontinuous column is on beyond any cap it is an ordinary column from its level
// upward, and where a member of an SOS1 (a neighbour pair of an SOS2) is nonzero beyond
// the cap the set's other members are 0 (at most K - 1 of them are nonzero in a
// cardinality set of bound K).  Copies of the model solve those parts.
#include "mip/mip_cap_infeasible.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/mip_cap_branches.h"
#include "mip/mip_pending.h"
#include "mip/mip_reform.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

constexpr double kInf = 1e30;
// Each copy still holds the other capped columns and sets and may branch on them in
// turn, so the copies multiply with their number; past this many columns and sets, or
// past this many branches of them together, the branches are not taken one by one.
constexpr size_t kMaxCappedItems = 3;
constexpr size_t kMaxBranches = 8;

void set_open(MipSolution *s) { s->nMipStatus = KX_STATUS_UNKNOWN; }

int judge(KXmodel model, TimeStamp start) {
  MipSolution *s = model->pMipSolution;
  if (!s || s->nMipStatus != KX_STATUS_INFEASIBLE) return 0;
  if (model->nNLPnnz > 0 || model->nNLPobj > 0) return 0;
  const std::vector<MipCapColumn> capped = mip_cap_columns(model);
  std::vector<MipCapBranch> branches;
  for (const MipCapColumn &c : capped) {
    MipCapBranch b;
    b.sc = c;
    branches.push_back(b);
  }
  std::vector<int> cappedSets;
  int src = mip_cap_sets(model, &cappedSets, &branches);
  if (src) return src;
  if (capped.empty() && cappedSets.empty()) return 0;
  // Branches the relaxation shows empty need no copy; the rest decide the verdict.
  src = mip_cap_prune_branches(model, &branches);
  if (src) return src;
  if (branches.empty()) return 0;
  std::vector<int> open;
  for (const MipCapBranch &b : branches)
    if (b.set < 0 || std::find(open.begin(), open.end(), b.set) == open.end()) open.push_back(b.set);
  const double sense = model->nObjSense == KX_MAX ? -1.0 : 1.0;
  if (branches.size() > 1) {
    // Without those columns' and sets' conditions the model is a relaxation of itself:
    // no point there proves the verdict at once.
    double left = -1.0;
    if (!mip_cap_time_left(model, start, &left)) {
      set_open(s);
      return 0;
    }
    MipCapDropped all;
    for (const MipCapColumn &c : capped) all.sc.push_back(c.pos);
    all.sets = cappedSets;
    MipCopyResult r;
    const int rc = mip_cap_solve_copy(model, all, nullptr, left, &r);
    if (rc) return rc;
    if (r.status == KX_STATUS_INFEASIBLE) return 0;
    if (open.size() > kMaxCappedItems || branches.size() > kMaxBranches) {
      set_open(model->pMipSolution);
      return 0;
    }
  }
  bool proven = true, unbounded = false, found = false;
  MipCopyResult best;
  for (const MipCapBranch &b : branches) {
    MipCapDropped drop;
    // A branch whose zero members cannot be 0 has no point.
    if (!mip_cap_branch_drops(model, b, &drop)) continue;
    double left = -1.0;
    if (!mip_cap_time_left(model, start, &left)) {
      proven = false;
      break;
    }
    MipCopyResult r;
    const int rc = mip_cap_solve_copy(model, drop, b.set < 0 ? &b.sc : nullptr, left, &r);
    if (rc) return rc;
    if (r.status == KX_STATUS_UNBOUNDED) {
      unbounded = true;
      break;
    }
    if (r.status == KX_STATUS_INFEASIBLE) continue;
    if (r.status != KX_STATUS_OPTIMAL) proven = false;
    if (mdl_mip_status_has_point(r.status) && (!found || sense * r.obj < sense * best.obj)) {
      best = r;
      found = true;
    }
  }
  s = model->pMipSolution;
  if (unbounded) {
    // Every point of a copy is a point of the model, and so is each point along its ray.
    s->nMipStatus = KX_STATUS_UNBOUNDED;
    s->dMipObj = -sense * kInf;
    s->dBestBound = -sense * kInf;
    return 0;
  }
  if (found && mip_cap_store_point(model, best.x, best.obj, proven, sense)) return 0;
  if (!proven) set_open(s);
  return 0;
}

}  // namespace

int mip_judge_capped_infeasible(KXmodel model, TimeStamp start) {
  if (!model) return 0;
  try {
    return judge(model, start);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
