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

struct Capped {
  int pos;  // position in the semicontinuous list
  int col;
  double level;
};

std::vector<Capped> capped_columns(KXmodel m) {
  std::vector<Capped> out;
  if (m->nSCVars <= 0 || !m->paiSCvarndx || !m->padSClower || !m->padU) return out;
  for (int k = 0; k < m->nSCVars; ++k) {
    const int j = m->paiSCvarndx[k];
    if (j < 0 || j >= m->nVars || !(m->padSClower[k] > 0.0)) continue;
    if (m->padU[j] >= kInf && m->padSClower[k] < kInf) out.push_back({k, j, m->padSClower[k]});
  }
  return out;
}

// One part of the model the capped search did not see, solved in a copy: a
// semicontinuous column on from its level upward (set < 0), or the members free[0..1]
// of set `set` left as they are while its other members are 0 and the set is dropped
// (free[1] < 0 for a single member).  For a cardinality set of bound K, the member
// free[0] is left out of the set instead, whose bound becomes K - 1 for the others
// (all 0 when K is 1).
struct Branch {
  int set = -1;
  int free[2] = {-1, -1};
  Capped sc{};
};

// The capped sets: those whose members get a big-M row in the reformulation and one of
// which may reach past the cap on either side, by the bounds propagated over the rows
// as the reformulation reads them.  An SOS1 or a cardinality set gets a branch per such
// member, an SOS2 one per pair of neighbours holding one.  Returns an error code (2001).
int capped_sets(KXmodel m, std::vector<int> *sets, std::vector<Branch> *branches) {
  if (m->nSets <= 0 || !m->pachSETtype || !m->paiSETbegcol || !m->paiSETvarndx) return 0;
  const size_t n = static_cast<size_t>(m->nVars);
  std::vector<double> lo(n + 1), up(n + 1);
  const int rc = mip_propagated_bounds(m, lo.data(), up.data());
  if (rc == KXERR_NOT_ENOUGH_MEMORY) return rc;
  if (rc != 0) {
    // Without propagated bounds the columns' own bounds say how far a member reaches.
    std::copy(m->padL, m->padL + n, lo.begin());
    std::copy(m->padU, m->padU + n, up.begin());
  }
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
      Branch b;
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

struct Result {
  int status = KX_STATUS_UNKNOWN;
  double obj = 0.0;
  std::vector<double> x;
};

// What a copy leaves out of the model's structure: the sets listed, the semicontinuous
// entries listed (by position), and the columns held at 0.
struct Dropped {
  std::vector<int> sets, sc, zero;
  // A cardinality set that keeps all but one member, with its bound one less.
  int reducedSet = -1, reducedWithout = -1;
};

bool listed(const std::vector<int> &v, int k) { return std::find(v.begin(), v.end(), k) != v.end(); }

// The copy holds the linear data only: the sets and the semicontinuous columns go over
// with their levels, all but those `drop` lists.  A semicontinuous column held at 0 needs
// its condition no longer.
int load_structure(KXmodel model, KXmodel copy, const Dropped &drop) {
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
bool branch_drops(KXmodel m, const Branch &b, Dropped *d) {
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

// Solves a copy of the model without the structure `drop` lists; with `on` set, the
// semicontinuous column of `on` is held at its level or above.
int solve_copy(KXmodel model, const Dropped &drop, const Capped *on, double timeLeft, Result *out) {
  int err = 0;
  KXmodel copy = KXcopyModel(model, &err);
  if (!copy) return err == KXERR_NOT_ENOUGH_MEMORY ? err : 0;
  // The host hears of the caller's solve only.
  copy->pfCallback = nullptr;
  copy->pvCbData = nullptr;
  copy->pfMIPCallback = nullptr;
  copy->pfLogFunc = nullptr;
  copy->pfLogRelay = nullptr;
  copy->pvLogData = nullptr;
  int rc = load_structure(model, copy, drop);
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
bool time_left(KXmodel model, TimeStamp start, double *left) {
  const double limit = model->pMipOptions ? model->pMipOptions->dTimeLimit : -1.0;
  *left = -1.0;
  if (!(limit > 0.0)) return true;
  *left = limit - tim_to_seconds(tim_diff(tim_now(), start));
  return *left > 0.0;
}

void set_open(MipSolution *s) { s->nMipStatus = KX_STATUS_UNKNOWN; }

int judge(KXmodel model, TimeStamp start) {
  MipSolution *s = model->pMipSolution;
  if (!s || s->nMipStatus != KX_STATUS_INFEASIBLE) return 0;
  if (model->nNLPnnz > 0 || model->nNLPobj > 0) return 0;
  const std::vector<Capped> capped = capped_columns(model);
  std::vector<Branch> branches;
  for (const Capped &c : capped) {
    Branch b;
    b.sc = c;
    branches.push_back(b);
  }
  std::vector<int> cappedSets;
  const int src = capped_sets(model, &cappedSets, &branches);
  if (src) return src;
  if (capped.empty() && cappedSets.empty()) return 0;
  const double sense = model->nObjSense == KX_MAX ? -1.0 : 1.0;
  if (branches.size() > 1) {
    // Without those columns' and sets' conditions the model is a relaxation of itself:
    // no point there proves the verdict at once.
    double left = -1.0;
    if (!time_left(model, start, &left)) {
      set_open(s);
      return 0;
    }
    Dropped all;
    for (const Capped &c : capped) all.sc.push_back(c.pos);
    all.sets = cappedSets;
    Result r;
    const int rc = solve_copy(model, all, nullptr, left, &r);
    if (rc) return rc;
    if (r.status == KX_STATUS_INFEASIBLE) return 0;
    if (capped.size() + cappedSets.size() > kMaxCappedItems || branches.size() > kMaxBranches) {
      set_open(model->pMipSolution);
      return 0;
    }
  }
  bool proven = true, unbounded = false, found = false;
  Result best;
  for (const Branch &b : branches) {
    Dropped drop;
    // A branch whose zero members cannot be 0 has no point.
    if (!branch_drops(model, b, &drop)) continue;
    double left = -1.0;
    if (!time_left(model, start, &left)) {
      proven = false;
      break;
    }
    Result r;
    const int rc = solve_copy(model, drop, b.set < 0 ? &b.sc : nullptr, left, &r);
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
  if (found && s->padX && s->nXLen >= model->nVars) {
    std::memcpy(s->padX, best.x.data(), sizeof(double) * static_cast<size_t>(model->nVars));
    s->dMipObj = best.obj;
    s->nMipStatus = proven ? KX_STATUS_OPTIMAL : KX_STATUS_FEASIBLE;
    s->dBestBound = proven ? best.obj : -sense * kInf;
    // The search that ended infeasible measured no point: the figures are this one's.
    double pf = 0.0, pi = 0.0;
    int nerr = 0;
    if (mpre_solution_violations(model, &pf, &pi, &nerr, 0, 0) && nerr == 0) {
      s->dPfeas = pf;
      s->dIntPfeas = pi;
    }
    s->dMipObj = best.obj;
    return 0;
  }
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
