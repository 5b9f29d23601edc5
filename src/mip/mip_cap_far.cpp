// A MIP optimum found under the big-M cap of the set reformulation is an optimum of the
// model only when no point with a far set member or semicontinuous column beyond the cap
// is better: min 8x0 + 4x1, 3x0 + 2x1 >= 3e8, SOS1 {x0, x1} finds 8e8 at x0 = 1e8 under
// the cap, while x1 = 1.5e8 alone gives 6e8.  Each far column is settled by the cheapest
// test that can: the direction of its cost and coefficients, a relaxation, or copies of
// the model with the column beyond the cap, bounded by the optimum.
#include "mip/mip_cap_far.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

#include "mip/mip_cap_branches.h"
#include "mip/mip_fix_point.h"
#include "mip/mip_pending.h"
#include "mip/mip_reform.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

constexpr double kInf = 1e30;
// Relaxations solved one per far column; past this many the rest count as unsettled.
constexpr int kMaxRelaxations = 64;
// Copies solved for the far columns the relaxation leaves open; past this many the
// optimum stays unproven.  A copy still holds the model's other far sets and judges its
// own optimum in turn, so copies inside copies are not made.
constexpr size_t kMaxCopies = 8;
thread_local int g_depth = 0;

struct DepthScope {
  DepthScope() { ++g_depth; }
  ~DepthScope() { --g_depth; }
  DepthScope(const DepthScope &) = delete;
  DepthScope &operator=(const DepthScope &) = delete;
};

// A column that may pass the cap: above it (side 1) or below its negative (side -1).
struct Far {
  int col, side;
};

int far_columns(KXmodel m, std::vector<Far> *out) {
  const std::vector<MipCapColumn> sc = mip_cap_columns(m);
  for (const MipCapColumn &c : sc) out->push_back({c.col, 1});
  if (m->nSets > 0 && m->pachSETtype && m->paiSETbegcol && m->paiSETvarndx) {
    std::vector<double> lo, up;
    bool read = false;
    for (int s = 0; s < m->nSets; ++s) {
      const MipSetSpan set = mip_set_span(m, s);
      if (set.kind == 3 || !mip_set_reformulated(set) || (set.kind == 4 && set.card <= 0)) continue;
      if (!read) {
        const int rc = mip_cap_reach(m, &lo, &up);
        if (rc) return rc;
        read = true;
      }
      for (int t = 0; t < set.len; ++t) {
        const int j = m->paiSETvarndx[set.beg + t];
        if (j < 0 || j >= m->nVars) continue;
        if (up[static_cast<size_t>(j)] > kMipSetBigM) out->push_back({j, 1});
        if (lo[static_cast<size_t>(j)] < -kMipSetBigM) out->push_back({j, -1});
      }
    }
  }
  std::sort(out->begin(), out->end(), [](const Far &a, const Far &b) {
    return a.col != b.col ? a.col < b.col : a.side < b.side;
  });
  out->erase(std::unique(out->begin(), out->end(),
                         [](const Far &a, const Far &b) { return a.col == b.col && a.side == b.side; }),
             out->end());
  return 0;
}

// Whether every point with the column beyond the cap gives, with the column moved back
// to the cap, a point under the cap that is no worse: its cost does not favour the far
// side, no row pins it ('E', ranged), and every row it enters gets slacker as it moves
// back.  At the cap the column keeps its sets and semicontinuous condition, since it
// stays nonzero and its level (when it has one) is at most the cap.
bool moves_back_to_cap(KXmodel m, const Far &f, double sense) {
  const int j = f.col;
  if (f.side * sense * m->padC[j] < 0.0) return false;
  if (f.side > 0 ? m->padL[j] > kMipSetBigM : m->padU[j] < -kMipSetBigM) return false;
  for (int k = 0; k < m->nSCVars && m->paiSCvarndx && m->padSClower; ++k)
    if (m->paiSCvarndx[k] == j && m->padSClower[k] > kMipSetBigM) return false;
  const int beg = m->paiAcols[j], len = m->panAcols ? m->panAcols[j] : m->paiAcols[j + 1] - beg;
  for (int e = beg; e < beg + len; ++e) {
    const int i = m->paiArows[e];
    const double a = m->padAcoef[e];
    if (a == 0.0 || i < 0 || i >= m->nCons) continue;
    const char type = m->pachConTypes[i];
    if (type == 'N') continue;
    const bool ranged = m->padR && m->padR[i] != 0.0 && std::fabs(m->padR[i]) < kInf;
    if (type == 'E' || ranged) return false;
    // Moving back lowers the activity by |a| when a * side > 0.
    const bool lowers = a * f.side > 0.0;
    if ((type == 'L') != lowers) return false;
  }
  return true;
}

// The relaxation of the model (its rows and bounds, no integrality, sets or
// semicontinuous conditions) with each open column in turn held beyond the cap: no
// point, or none better than the optimum by more than the tolerance, settles it.
int relaxation_settles(KXmodel m, const std::vector<Far> &open, double best, double sense,
                       std::vector<char> *settled) {
  int rc = 0;
  KXmodel copy = mip_cap_quiet_copy(m, &rc);
  if (!copy) return rc;
  const int n = copy->nVars;
  if (copy->pachVarTypes) {
    std::vector<int> cols(static_cast<size_t>(n));
    std::iota(cols.begin(), cols.end(), 0);
    const std::vector<char> types(static_cast<size_t>(n), 'C');
    rc = KXmodifyVariableType(copy, n, cols.data(), types.data());
  }
  (void)KXsetModelIntParameter(copy, KX_IPARAM_LP_PRINTLEVEL, 0);
  const double tol = 1e-9 * std::max(1.0, std::fabs(best));
  for (size_t k = 0; rc == 0 && k < open.size() && static_cast<int>(k) < kMaxRelaxations; ++k) {
    int j = open[k].col;
    const double lo = copy->padL[j], up = copy->padU[j];
    double v = open[k].side > 0 ? std::max(lo, kMipSetBigM) : std::min(up, -kMipSetBigM);
    rc = open[k].side > 0 ? KXmodifyLowerBounds(copy, 1, &j, &v) : KXmodifyUpperBounds(copy, 1, &j, &v);
    if (rc) break;
    int st = KX_STATUS_UNKNOWN;
    double obj = 0.0;
    const int src = KXoptimize(copy, KX_METHOD_AUTO, &st);
    if (src == KXERR_NOT_ENOUGH_MEMORY) rc = src;
    if (src == 0 && st == KX_STATUS_INFEASIBLE) (*settled)[k] = 1;
    if (src == 0 && (st == KX_STATUS_OPTIMAL || st == KX_STATUS_BASIC_OPTIMAL) &&
        KXgetInfo(copy, KX_DINFO_POBJ, &obj) == 0 && sense * (obj - best) >= -tol)
      (*settled)[k] = 1;
    v = open[k].side > 0 ? lo : up;
    const int brc = open[k].side > 0 ? KXmodifyLowerBounds(copy, 1, &j, &v) : KXmodifyUpperBounds(copy, 1, &j, &v);
    if (rc == 0) rc = brc;
  }
  KXdeleteModel(&copy);
  return rc == KXERR_NOT_ENOUGH_MEMORY ? rc : 0;
}

// The copies that cover every point with the column beyond the cap: one per branch of
// its sets that leaves it nonzero, or the branch of its semicontinuous condition that
// has it on; a column in no set or condition of that kind needs the plain copy.
void copies_for(const Far &f, const std::vector<MipCapBranch> &branches, std::vector<const MipCapBranch *> *out,
                bool *plain) {
  *plain = true;
  for (const MipCapBranch &b : branches) {
    const bool holds = b.set < 0 ? b.sc.col == f.col : (b.free[0] == f.col || b.free[1] == f.col);
    if (holds) {
      out->push_back(&b);
      *plain = false;
    }
  }
}

void set_unproven(MipSolution *s, double sense) {
  s->nMipStatus = KX_STATUS_FEASIBLE;
  s->dBestBound = -sense * kInf;
}

int judge(KXmodel model, TimeStamp start, int searchStatus) {
  MipSolution *s = model->pMipSolution;
  const int n = model->nVars;
  // The search proved its point optimal under the cap; the judge of points at the cap
  // may since have put a better one in its place (status 5), or found a better point
  // it cannot use and left the status at 5.
  if (searchStatus != KX_STATUS_OPTIMAL || !s || !s->padX || s->nXLen < n) return 0;
  if (s->nMipStatus != KX_STATUS_OPTIMAL && s->nMipStatus != KX_STATUS_FEASIBLE) return 0;
  if (n <= 0 || !model->padL || !model->padU || !model->padC || !mip_model_is_linear(model)) return 0;
  std::vector<Far> far;
  int rc = far_columns(model, &far);
  if (rc || far.empty()) return rc;
  const double sense = model->nObjSense == KX_MAX ? -1.0 : 1.0;
  const double best = s->dMipObj;
  const bool wasOptimal = s->nMipStatus == KX_STATUS_OPTIMAL;
  std::vector<Far> open;
  for (const Far &f : far)
    if (!moves_back_to_cap(model, f, sense)) open.push_back(f);
  std::vector<char> settled(open.size(), 0);
  if (!open.empty()) rc = relaxation_settles(model, open, best, sense, &settled);
  if (rc) return rc;
  std::vector<Far> left;
  for (size_t k = 0; k < open.size(); ++k)
    if (!settled[k]) left.push_back(open[k]);
  s = model->pMipSolution;
  // Every point under the cap is no better than the search's optimum, and the point
  // held is no worse than that; when no point past the cap is better either, the point
  // held is the optimum (an optimal search keeps its own bound).
  auto proven_optimal = [&]() {
    if (wasOptimal) return;
    s->nMipStatus = KX_STATUS_OPTIMAL;
    s->dBestBound = s->dMipObj;
  };
  if (left.empty()) {
    proven_optimal();
    return 0;
  }
  if (g_depth > 0) {
    set_unproven(s, sense);
    return 0;
  }
  // The branches of the far sets and semicontinuous columns, and those each open column
  // needs.
  std::vector<MipCapBranch> branches;
  for (const MipCapColumn &c : mip_cap_columns(model)) {
    MipCapBranch b;
    b.sc = c;
    branches.push_back(b);
  }
  std::vector<int> sets;
  rc = mip_cap_sets(model, &sets, &branches);
  if (rc) return rc;
  struct Copy {
    Far f;
    const MipCapBranch *b;  // null: the plain copy
  };
  std::vector<Copy> copies;
  for (const Far &f : left) {
    std::vector<const MipCapBranch *> bs;
    bool plain = false;
    copies_for(f, branches, &bs, &plain);
    if (plain) copies.push_back({f, nullptr});
    for (const MipCapBranch *b : bs) copies.push_back({f, b});
  }
  if (copies.size() > kMaxCopies) {
    set_unproven(s, sense);
    return 0;
  }
  bool proven = true, found = false;
  MipCopyResult better;
  for (const Copy &c : copies) {
    MipCapDropped drop;
    if (c.b && !mip_cap_branch_drops(model, *c.b, &drop)) continue;
    drop.pastCol = c.f.col;
    drop.pastSide = c.f.side;
    drop.useCutoff = true;
    drop.cutoff = found ? better.obj : best;
    double timeLeft = -1.0;
    if (!mip_cap_time_left(model, start, &timeLeft)) {
      proven = false;
      break;
    }
    MipCopyResult r;
    {
      DepthScope scope;
      rc = mip_cap_solve_copy(model, drop, c.b && c.b->set < 0 ? &c.b->sc : nullptr, timeLeft, &r);
    }
    if (rc) return rc;
    // With the cutoff, no point better than it leaves the copy infeasible.
    if (r.status == KX_STATUS_INFEASIBLE || r.status == KX_STATUS_CUTOFF) continue;
    if (r.status != KX_STATUS_OPTIMAL) proven = false;
    if (mdl_mip_status_has_point(r.status) && sense * (r.obj - (found ? better.obj : best)) < 0.0) {
      better = r;
      found = true;
    }
  }
  s = model->pMipSolution;
  if (found && mip_cap_store_point(model, better.x, better.obj, proven, sense)) return 0;
  if (!proven) {
    set_unproven(s, sense);
  } else {
    proven_optimal();
  }
  return 0;
}

}  // namespace

int mip_judge_far_members(KXmodel model, TimeStamp start, int searchStatus) {
  if (!model) return 0;
  try {
    return judge(model, start, searchStatus);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
