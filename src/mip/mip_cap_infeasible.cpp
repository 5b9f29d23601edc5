// A semicontinuous column with an infinite upper level gets a big-M row capped at 1e8
// in the reformulation, so a search that finds no point has only shown that no point
// has such columns at 0 or below the cap.  The rest of the model, where one of those
// columns is on beyond any cap, needs a semicontinuous condition no longer: there the
// column is an ordinary one from its level upward, which a copy of the model solves.
#include "mip/mip_cap_infeasible.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/mip_pending.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

constexpr double kInf = 1e30;
// Each copy still holds the other capped columns and may branch on them in turn, so
// the copies multiply with their number; past this many the columns are not branched
// on one by one.
constexpr int kMaxBranchedColumns = 3;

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

struct Result {
  int status = KX_STATUS_UNKNOWN;
  double obj = 0.0;
  std::vector<double> x;
};

// The copy holds the linear data only: the sets go over whole, the semicontinuous
// columns but those at `drop` with their levels.
int load_structure(KXmodel model, KXmodel copy, const std::vector<Capped> &drop) {
  int rc = 0;
  if (model->nSets > 0) {
    const size_t ns = static_cast<size_t>(model->nSets);
    std::vector<char> type(ns + 1, 0);
    std::vector<int> card(ns), len(ns), beg(ns + 1), idx(static_cast<size_t>(std::max(model->nSETnnz, 1)));
    int nSets = 0, total = 0;
    rc = KXgetSETSData(model, &nSets, &total, type.data(), card.data(), len.data(), beg.data(), idx.data());
    beg[ns] = total;
    if (rc == 0) rc = KXloadSETSData(copy, nSets, type.data(), card.data(), beg.data(), idx.data());
  }
  if (rc == 0 && model->nSCVars > 0) {
    const size_t nsc = static_cast<size_t>(model->nSCVars);
    std::vector<int> cols(nsc);
    std::vector<double> lower(nsc), upper(nsc);
    int count = 0;
    rc = KXgetSemiContData(model, &count, cols.data(), lower.data(), upper.data());
    size_t kept = 0;
    for (size_t k = 0; rc == 0 && k < nsc; ++k) {
      const bool dropped =
          std::any_of(drop.begin(), drop.end(), [&](const Capped &c) { return c.pos == static_cast<int>(k); });
      if (dropped) continue;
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

// Solves a copy of the model in which the semicontinuous columns at `drop` lose that
// condition; with `on` set, the single column there is held at its level or above.
int solve_copy(KXmodel model, const std::vector<Capped> &drop, bool on, double timeLeft, Result *out) {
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
    int j = drop.front().col;
    double lo = std::max(copy->padL[j], drop.front().level);
    rc = KXmodifyLowerBounds(copy, 1, &j, &lo);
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
  if (capped.empty()) return 0;
  const double sense = model->nObjSense == KX_MAX ? -1.0 : 1.0;
  if (capped.size() > 1) {
    // Without those columns' conditions the model is a relaxation of itself: no point
    // there proves the verdict at once.
    double left = -1.0;
    if (!time_left(model, start, &left)) {
      set_open(s);
      return 0;
    }
    Result r;
    const int rc = solve_copy(model, capped, false, left, &r);
    if (rc) return rc;
    if (r.status == KX_STATUS_INFEASIBLE) return 0;
    if (static_cast<int>(capped.size()) > kMaxBranchedColumns) {
      set_open(s);
      return 0;
    }
  }
  bool proven = true, unbounded = false, found = false;
  Result best;
  for (const Capped &c : capped) {
    double left = -1.0;
    if (!time_left(model, start, &left)) {
      proven = false;
      break;
    }
    Result r;
    const int rc = solve_copy(model, {c}, true, left, &r);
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
