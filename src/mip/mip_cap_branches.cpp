// Copies of a model that each hold one part the big-M cap of the set reformulation
// hides: a semicontinuous column of infinite upper level gets a big-M row capped at 1e8,
// and so does a set member whose range reaches past 1e8.  Where such a column is on
// beyond the cap it is an ordinary column from its level upward; where a member of an
// SOS1 (a neighbour pair of an SOS2) is nonzero beyond the cap the set's other members
// are 0 (at most K - 1 of them are nonzero in a cardinality set of bound K).
#include "mip/mip_cap_branches.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/mip_pending.h"
#include "mip/mip_reform.h"
#include "model/model.h"
#include "model/solution.h"

namespace {
constexpr double kInf = 1e30;
}  // namespace

std::vector<MipCapColumn> mip_cap_columns(KXmodel m) {
  std::vector<MipCapColumn> out;
  if (m->nSCVars <= 0 || !m->paiSCvarndx || !m->padSClower || !m->padU) return out;
  for (int k = 0; k < m->nSCVars; ++k) {
    const int j = m->paiSCvarndx[k];
    if (j < 0 || j >= m->nVars || !(m->padSClower[k] > 0.0)) continue;
    if (m->padU[j] >= kInf && m->padSClower[k] < kInf) out.push_back({k, j, m->padSClower[k]});
  }
  return out;
}

int mip_cap_reach(KXmodel m, std::vector<double> *lo, std::vector<double> *up) {
  const size_t n = static_cast<size_t>(m->nVars);
  lo->assign(n + 1, 0.0);
  up->assign(n + 1, 0.0);
  const int rc = mip_propagated_bounds(m, lo->data(), up->data());
  if (rc == KXERR_NOT_ENOUGH_MEMORY) return rc;
  if (rc != 0) {
    // Without propagated bounds the columns' own bounds say how far a member reaches.
    std::copy(m->padL, m->padL + n, lo->begin());
    std::copy(m->padU, m->padU + n, up->begin());
  }
  return 0;
}

int mip_cap_sets(KXmodel m, std::vector<int> *sets, std::vector<MipCapBranch> *branches) {
  if (m->nSets <= 0 || !m->pachSETtype || !m->paiSETbegcol || !m->paiSETvarndx) return 0;
  std::vector<double> lo, up;
  const int rc = mip_cap_reach(m, &lo, &up);
  if (rc) return rc;
  auto far = [&](int j) {
    if (j < 0 || j >= m->nVars) return false;
    const size_t k = static_cast<size_t>(j);
    return up[k] > kMipSetBigM || lo[k] < -kMipSetBigM;
  };
  for (int s = 0; s < m->nSets; ++s) {
    const MipSetSpan set = mip_set_span(m, s);
    if (set.kind == 3 || !mip_set_reformulated(set)) continue;
    // A cardinality set of bound 0 holds every member at 0, capped or not.
    if (set.kind == 4 && set.card <= 0) continue;
    const int *mem = m->paiSETvarndx + set.beg;
    if (!std::any_of(mem, mem + set.len, far)) continue;
    sets->push_back(s);
    for (int t = 0; t < set.len; ++t) {
      MipCapBranch b;
      b.set = s;
      b.free[0] = mem[t];
      if (set.kind == 2) {
        if (t + 1 == set.len) break;
        if (!far(mem[t]) && !far(mem[t + 1])) continue;
        b.free[1] = mem[t + 1];
      } else if (!far(mem[t])) {
        continue;
      }
      branches->push_back(b);
    }
  }
  return 0;
}



namespace {

bool listed(const std::vector<int> &v, int k) { return std::find(v.begin(), v.end(), k) != v.end(); }

}  // namespace

// The copy holds the linear data only: the sets and the semicontinuous columns go over
// with their levels, all but those `drop` lists.  A semicontinuous column held at 0 needs
// its condition no longer.
int mip_cap_load_structure(KXmodel model, KXmodel copy, const MipCapDropped &drop) {
  int rc = 0;
  if (model->nSets > 0) {
    const size_t ns = static_cast<size_t>(model->nSets);
    std::vector<char> type(ns + 1, 0);
    std::vector<int> card(ns), len(ns), beg(ns + 1), idx(static_cast<size_t>(std::max(model->nSETnnz, 1)));
    int nSets = 0, total = 0;
    rc = KXgetSETSData(model, &nSets, &total, type.data(), card.data(), len.data(), beg.data(), idx.data());
    beg[ns] = total;
    // The kept sets are moved to the front, their members with them.
    int kept = 0, at = 0;
    std::vector<int> keptBeg{0};
    for (int s = 0; rc == 0 && s < nSets; ++s) {
      if (listed(drop.sets, s)) continue;
      const size_t k = static_cast<size_t>(s);
      const bool reduced = s == drop.reducedSet;
      for (int e = beg[k]; e < beg[k] + len[k]; ++e) {
        const int j = idx[static_cast<size_t>(e)];
        if (!reduced || j != drop.reducedWithout) idx[static_cast<size_t>(at++)] = j;
      }
      type[static_cast<size_t>(kept)] = type[k];
      card[static_cast<size_t>(kept)] = card[k] - (reduced ? 1 : 0);
      keptBeg.push_back(at);
      ++kept;
    }
    type[static_cast<size_t>(kept)] = 0;
    if (rc == 0 && kept > 0) rc = KXloadSETSData(copy, kept, type.data(), card.data(), keptBeg.data(), idx.data());
  }
  if (rc == 0 && model->nSCVars > 0) {
    const size_t nsc = static_cast<size_t>(model->nSCVars);
    std::vector<int> cols(nsc);
    std::vector<double> lower(nsc), upper(nsc);
    int count = 0;
    rc = KXgetSemiContData(model, &count, cols.data(), lower.data(), upper.data());
    size_t kept = 0;
    for (size_t k = 0; rc == 0 && k < nsc; ++k) {
      if (listed(drop.sc, static_cast<int>(k)) || listed(drop.zero, cols[k])) continue;
      cols[kept] = cols[k];
      lower[kept] = lower[k];
      upper[kept] = upper[k];
      ++kept;
    }
    if (rc == 0 && kept > 0)
      rc = KXloadSemiContData(copy, static_cast<int>(kept), cols.data(), lower.data(), upper.data());
  }
  return rc;
}

// What the copy of a branch leaves out, and holds at 0: none when a member to be held
// there cannot be 0, which leaves the branch without a point (false).
bool mip_cap_branch_drops(KXmodel m, const MipCapBranch &b, MipCapDropped *d) {
  if (b.set < 0) {
    d->sc.push_back(b.sc.pos);
    return true;
  }
  const MipSetSpan set = mip_set_span(m, b.set);
  if (set.kind == 4 && set.card > 1) {
    // The others keep a bound of K - 1, which binds them only while it is below their
    // number.
    if (set.card - 1 < set.len - 1) {
      d->reducedSet = b.set;
      d->reducedWithout = b.free[0];
    } else {
      d->sets.push_back(b.set);
    }
    return true;
  }
  d->sets.push_back(b.set);
  for (int t = 0; t < set.len; ++t) {
    const int j = m->paiSETvarndx[set.beg + t];
    if (j < 0 || j >= m->nVars || j == b.free[0] || j == b.free[1]) continue;
    if (m->padL[j] > 0.0 || m->padU[j] < 0.0) return false;
    d->zero.push_back(j);
  }
  return true;
}

bool mip_cap_store_point(KXmodel model, const std::vector<double> &x, double obj, bool proven, double sense) {
  MipSolution *s = model->pMipSolution;
  const int n = model->nVars;
  if (!s || !s->padX || s->nXLen < n || x.size() < static_cast<size_t>(n)) return false;
  std::memcpy(s->padX, x.data(), sizeof(double) * static_cast<size_t>(n));
  s->dMipObj = obj;
  s->nMipStatus = proven ? KX_STATUS_OPTIMAL : KX_STATUS_FEASIBLE;
  s->dBestBound = proven ? obj : -sense * kInf;
  // The search that judged the model measured another point (or none): the figures
  // are this one's.
  double pf = 0.0, pi = 0.0;
  int nerr = 0;
  if (mpre_solution_violations(model, &pf, &pi, &nerr, 0, 0) && nerr == 0) {
    s->dPfeas = pf;
    s->dIntPfeas = pi;
  }
  s->dMipObj = obj;
  return true;
}

KXmodel mip_cap_quiet_copy(KXmodel model, int *rc) {
  int err = 0;
  KXmodel copy = KXcopyModel(model, &err);
  *rc = !copy && err == KXERR_NOT_ENOUGH_MEMORY ? err : 0;
  if (!copy) return nullptr;
  copy->pfCallback = nullptr;
  copy->pvCbData = nullptr;
  copy->pfMIPCallback = nullptr;
  copy->pfLogFunc = nullptr;
  copy->pfLogRelay = nullptr;
  copy->pvLogData = nullptr;
  return copy;
}

// Solves a copy of the model without the structure `drop` lists; with `on` set, the
// semicontinuous column of `on` is held at its level or above.
int mip_cap_solve_copy(KXmodel model, const MipCapDropped &drop, const MipCapColumn *on, double timeLeft,
                       MipCopyResult *out) {
  int rc = 0;
  KXmodel copy = mip_cap_quiet_copy(model, &rc);
  if (!copy) return rc;
  rc = mip_cap_load_structure(model, copy, drop);
  if (rc == 0 && on) {
    int j = on->col;
    double lo = std::max(copy->padL[j], on->level);
    rc = KXmodifyLowerBounds(copy, 1, &j, &lo);
  }
  if (rc == 0 && !drop.zero.empty()) {
    std::vector<int> cols(drop.zero);
    const std::vector<double> zero(cols.size(), 0.0);
    rc = KXmodifyUpperBounds(copy, static_cast<int>(cols.size()), cols.data(), zero.data());
    if (rc == 0) rc = KXmodifyLowerBounds(copy, static_cast<int>(cols.size()), cols.data(), zero.data());
  }
  if (rc == 0 && drop.pastCol >= 0) {
    int j = drop.pastCol;
    double v = drop.pastSide > 0 ? std::max(copy->padL[j], kMipSetBigM) : std::min(copy->padU[j], -kMipSetBigM);
    rc = drop.pastSide > 0 ? KXmodifyLowerBounds(copy, 1, &j, &v) : KXmodifyUpperBounds(copy, 1, &j, &v);
  }
  if (rc == 0 && drop.useCutoff) rc = KXsetModelDouParameter(copy, KX_DPARAM_MIP_CUTOFFOBJ, drop.cutoff);
  (void)KXsetModelIntParameter(copy, KX_IPARAM_MIP_PRINTLEVEL, 0);
  (void)KXsetModelIntParameter(copy, KX_IPARAM_MIP_PREPRINTLEVEL, 0);
  (void)KXsetModelIntParameter(copy, KX_IPARAM_LP_PRINTLEVEL, 0);
  if (timeLeft > 0.0) (void)KXsetModelDouParameter(copy, KX_DPARAM_MIP_TIMLIM, timeLeft);
  if (rc == 0) {
    int st = KX_STATUS_UNKNOWN;
    rc = KXsolveMIP(copy, &st);
    const MipSolution *s = copy->pMipSolution;
    if (rc == 0 && s) {
      out->status = s->nMipStatus;
      if (mdl_mip_status_has_point(out->status) && s->padX && s->nXLen >= model->nVars) {
        out->x.assign(s->padX, s->padX + model->nVars);
        out->obj = s->dMipObj;
      } else if (mdl_mip_status_has_point(out->status)) {
        out->status = KX_STATUS_UNKNOWN;
      }
    }
    // A limit or a failure of the copy leaves the verdict open; memory is the caller's.
    if (rc != KXERR_NOT_ENOUGH_MEMORY) rc = 0;
  } else if (rc != KXERR_NOT_ENOUGH_MEMORY) {
    rc = 0;
  }
  KXdeleteModel(&copy);
  return rc;
}

// The seconds left of the MIP time limit in *left (-1: no limit); false when none is.
int mip_cap_prune_branches(KXmodel m, std::vector<MipCapBranch> *branches) {
  if (branches->empty()) return 0;
  std::vector<double> reachLo, reachUp;
  int rc = mip_cap_reach(m, &reachLo, &reachUp);
  if (rc) return rc;
  KXmodel copy = mip_cap_quiet_copy(m, &rc);
  if (!copy) return rc;
  const int n = copy->nVars;
  std::vector<int> all(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) all[static_cast<size_t>(j)] = j;
  if (copy->pachVarTypes) {
    const std::vector<char> types(static_cast<size_t>(n), 'C');
    rc = KXmodifyVariableType(copy, n, all.data(), types.data());
  }
  (void)KXsetModelIntParameter(copy, KX_IPARAM_LP_PRINTLEVEL, 0);
  const std::vector<double> lb(copy->padL, copy->padL + n), ub(copy->padU, copy->padU + n);
  std::vector<MipCapBranch> kept;
  for (const MipCapBranch &b : *branches) {
    MipCapDropped d;
    bool none = rc != 0 ? false : !mip_cap_branch_drops(m, b, &d);
    if (rc == 0 && !none) {
      std::vector<double> lo(lb), up(ub);
      for (int j : d.zero) lo[static_cast<size_t>(j)] = up[static_cast<size_t>(j)] = 0.0;
      const int j = b.set < 0 ? b.sc.col : b.free[1] < 0 ? b.free[0] : -1;
      if (j >= 0) {
        const size_t k = static_cast<size_t>(j);
        const bool above = b.set < 0 || reachUp[k] > kMipSetBigM, below = b.set >= 0 && reachLo[k] < -kMipSetBigM;
        if (b.set < 0) lo[k] = std::max(lo[k], b.sc.level);
        if (above && !below) lo[k] = std::max(lo[k], kMipSetBigM);
        if (below && !above) up[k] = std::min(up[k], -kMipSetBigM);
      }
      rc = KXmodifyUpperBounds(copy, n, all.data(), up.data());
      if (rc == 0) rc = KXmodifyLowerBounds(copy, n, all.data(), lo.data());
      int st = KX_STATUS_UNKNOWN;
      if (rc == 0 && KXoptimize(copy, KX_METHOD_AUTO, &st) == 0 && st == KX_STATUS_INFEASIBLE) none = true;
      // The lower bounds go back first: they only fall, so no pair crosses.
      if (rc == 0) rc = KXmodifyLowerBounds(copy, n, all.data(), lb.data());
      if (rc == 0) rc = KXmodifyUpperBounds(copy, n, all.data(), ub.data());
    }
    if (!none) kept.push_back(b);
  }
  KXdeleteModel(&copy);
  if (rc == KXERR_NOT_ENOUGH_MEMORY) return rc;
  branches->swap(kept);
  return 0;
}

bool mip_cap_time_left(KXmodel model, TimeStamp start, double *left) {
  const double limit = model->pMipOptions ? model->pMipOptions->dTimeLimit : -1.0;
  *left = -1.0;
  if (!(limit > 0.0)) return true;
  *left = limit - tim_to_seconds(tim_diff(tim_now(), start));
  return *left > 0.0;
}

