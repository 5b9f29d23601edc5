// The verdict on a MIP solution found at the big-M cap of the set reformulation: the
// cap bounds the reformulated model only, so a point there says nothing about the
// optimum of the model as given until the continuous problem at its structure is
// solved without the cap.
#include "mip/mip_cap_verdict.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mip/mip_fix_point.h"
#include "mip/mip_reform.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

constexpr double kInf = 1e30;

// Calls f(set) for each set whose members get binaries and big-M rows in the
// reformulation (an SOS3's members are binaries of their own).
template <class F>
void for_each_big_m_set(KXmodel m, F f) {
  if (m->nSets <= 0 || !m->pachSETtype || !m->paiSETbegcol || !m->paiSETvarndx) return;
  for (int s = 0; s < m->nSets; ++s) {
    const MipSetSpan set = mip_set_span(m, s);
    if (set.kind != 3 && mip_set_reformulated(set)) f(set);
  }
}

template <class F>
void for_each_set_member(KXmodel m, F f) {
  for_each_big_m_set(m, [&](const MipSetSpan &set) {
    for (int t = 0; t < set.len; ++t) {
      const int j = m->paiSETvarndx[set.beg + t];
      if (j >= 0 && j < m->nVars) f(j);
    }
  });
}

template <class F>
void for_each_semicontinuous(KXmodel m, F f) {
  if (m->nSCVars <= 0 || !m->paiSCvarndx || !m->padSClower) return;
  for (int k = 0; k < m->nSCVars; ++k) {
    const int j = m->paiSCvarndx[k];
    if (j >= 0 && j < m->nVars && m->padSClower[k] > 0.0) f(j, m->padSClower[k]);
  }
}

// Every set member and semicontinuous column: the columns whose big-M cap the verdict
// looks at.
template <class F>
void for_each_capped_kind(KXmodel m, F f) {
  for_each_set_member(m, f);
  for_each_semicontinuous(m, [&](int j, double) { f(j); });
}

// The size below which a member counts as 0 when the point is judged: the search holds
// a member at 0 through its row x - u b <= 0 only to the feasibility tolerance, so a
// member with a binary of 0 may sit just past that tolerance.
double member_zero_tol(KXmodel m) { return 10.0 * mip_feas_tol(m); }

// Whether the nonzero members of every set and the semicontinuous columns at x form a
// structure the model allows; only then does fixing that structure restrict the model.
bool structure_allowed(KXmodel m, const double *x, double eps) {
  bool ok = true;
  for_each_big_m_set(m, [&](const MipSetSpan &set) {
    int nonzero = 0, first = -1, last = -1;
    for (int t = 0; t < set.len; ++t) {
      const int j = m->paiSETvarndx[set.beg + t];
      if (j < 0 || j >= m->nVars || std::fabs(x[j]) <= eps) continue;
      ++nonzero;
      if (first < 0) first = t;
      last = t;
    }
    const int most = set.kind == 1 ? 1 : set.kind == 2 ? 2 : set.card;
    if (nonzero > most || (set.kind == 2 && nonzero == 2 && last != first + 1)) ok = false;
  });
  for_each_semicontinuous(m, [&](int j, double level) { ok = ok && (x[j] <= eps || x[j] >= level - eps); });
  return ok;
}

// A value at or beyond the cap while the column's own bound on that side lies further out.
bool at_cap(double v, double lo, double up) {
  const double edge = kMipSetBigM * (1.0 - 1e-6);
  if (v >= edge) return up > v * (1.0 + 1e-6);
  if (v <= -edge) return lo < v * (1.0 + 1e-6);
  return false;
}

// Bounds that fix the integer columns and the structure of the sets and semicontinuous
// columns at x: a zero member stays 0, a semicontinuous column stays off or on.  Every
// point within them meets the sets as x does.
void fixing_bounds(KXmodel m, const double *x, const IntFixing &fix, double eps, std::vector<double> &lo,
                   std::vector<double> &up) {
  lo.assign(fix.lb.begin(), fix.lb.begin() + m->nVars);
  up.assign(fix.ub.begin(), fix.ub.begin() + m->nVars);
  for (size_t t = 0; t < fix.cols.size(); ++t) {
    lo[static_cast<size_t>(fix.cols[t])] = fix.lower[t];
    up[static_cast<size_t>(fix.cols[t])] = fix.upper[t];
  }
  auto fix_zero = [&](int j) {
    const size_t k = static_cast<size_t>(j);
    if (lo[k] <= 0.0 && up[k] >= 0.0) lo[k] = up[k] = 0.0;
  };
  // An integer column at the cap keeps its own range: fixed there, it would hide the
  // part of the model the cap cut off.
  auto release_capped = [&](int j) {
    const size_t k = static_cast<size_t>(j);
    if (at_cap(x[j], m->padL[j], m->padU[j])) {
      lo[k] = fix.lb[k];
      up[k] = fix.ub[k];
    }
  };
  for_each_capped_kind(m, release_capped);
  for_each_set_member(m, [&](int j) {
    if (std::fabs(x[j]) <= eps) fix_zero(j);
  });
  for_each_semicontinuous(m, [&](int j, double level) {
    if (x[j] >= level - eps) lo[static_cast<size_t>(j)] = std::max(lo[static_cast<size_t>(j)], level);
    else fix_zero(j);
  });
}

// Sets all column bounds, semicontinuous columns included (the edits refuse those
// outside their loader); lower bounds first when fixing, upper bounds first when putting
// back, so that no pair crosses on the way.
void set_all_bounds(KXmodel m, std::vector<int> &cols, std::vector<double> &lo, std::vector<double> &up,
                    bool lowerFirst) {
  const int n = static_cast<int>(cols.size());
  const MipScBoundEdits scEdits(m);
  if (lowerFirst) {
    (void)KXmodifyLowerBounds(m, n, cols.data(), lo.data());
    (void)KXmodifyUpperBounds(m, n, cols.data(), up.data());
  } else {
    (void)KXmodifyUpperBounds(m, n, cols.data(), up.data());
    (void)KXmodifyLowerBounds(m, n, cols.data(), lo.data());
  }
}

// Whether every integer set member and semicontinuous column that sits at the cap in x
// has an integral value in y.
bool capped_integers_integral(KXmodel m, const double *x, const double *y) {
  bool ok = true;
  auto test = [&](int j) {
    const char type = m->pachVarTypes ? m->pachVarTypes[j] : 'C';
    if (type == 'C' || !at_cap(x[j], m->padL[j], m->padU[j])) return;
    const double v = y[j];
    ok = ok && std::fabs(v - std::round(v)) <= std::max(1e-6, 1e-12 * std::fabs(v));
  };
  for_each_capped_kind(m, test);
  return ok;
}

struct Outcome {
  int status = KX_STATUS_UNKNOWN;
  double obj = 0.0;
  std::vector<double> x;
};

// Solves the model within the fixing bounds, with the solution records and bounds put
// back afterwards.
int solve_fixed(KXmodel m, const double *x, Outcome *out) {
  IntFixing fix;
  int rc = mip_read_bounds(m, &fix);
  if (rc) return rc;
  double tolInt = 1e-6;
  (void)KXgetModelDouParameter(m, KX_DPARAM_MIP_INTTOL, &tolInt);
  const double eps = member_zero_tol(m);
  mip_compute_int_fixing(m, x, m->nVars, true, tolInt, eps, &fix);
  std::vector<double> lo, up;
  fixing_bounds(m, x, fix, eps, lo, up);
  std::vector<int> cols(static_cast<size_t>(m->nVars));
  for (int j = 0; j < m->nVars; ++j) cols[static_cast<size_t>(j)] = j;
  std::vector<double> lb(fix.lb.begin(), fix.lb.begin() + m->nVars), ub(fix.ub.begin(), fix.ub.begin() + m->nVars);

  LpNlpSolution *lpSol = m->pSolution;
  MipSolution *mipSol = m->pMipSolution;
  m->pSolution = nullptr;
  m->pMipSolution = nullptr;
  {
    ResolveParams params(m);
    set_all_bounds(m, cols, lo, up, true);
    mip_resolve_linear(m, params, &out->status);
    if (out->status == KX_STATUS_OPTIMAL || out->status == KX_STATUS_BASIC_OPTIMAL) {
      out->x.assign(static_cast<size_t>(m->nVars) + 1, 0.0);
      if (KXgetPrimalSolution(m, out->x.data()) != 0 || KXgetInfo(m, KX_DINFO_POBJ, &out->obj) != 0)
        out->status = KX_STATUS_UNKNOWN;
    }
    KXfreeSolverMemory(m);
    mdl_free_lp_solution(&m->pSolution);
    set_all_bounds(m, cols, lb, ub, false);
  }
  mdl_free_mip_solution(&m->pMipSolution);
  m->pSolution = lpSol;
  m->pMipSolution = mipSol;
  return 0;
}

int judge(KXmodel m) {
  MipSolution *s = m->pMipSolution;
  const int n = m->nVars;
  if (!s || (s->nMipStatus != KX_STATUS_OPTIMAL && s->nMipStatus != KX_STATUS_FEASIBLE)) return 0;
  if (n <= 0 || !s->padX || s->nXLen < n || !m->padL || !m->padU || !mip_model_is_linear(m)) return 0;
  const double *x = s->padX;
  bool capped = false;
  for_each_capped_kind(m, [&](int j) { capped = capped || at_cap(x[j], m->padL[j], m->padU[j]); });
  // A point whose nonzero members the sets do not allow gives no structure to judge by.
  if (!capped || !structure_allowed(m, x, member_zero_tol(m))) return 0;
  const std::vector<double> point(x, x + n);
  Outcome out;
  const int rc = solve_fixed(m, point.data(), &out);
  if (rc) return rc;
  s = m->pMipSolution;
  const double sense = m->nObjSense == KX_MAX ? -1.0 : 1.0;
  if (out.status == KX_STATUS_UNBOUNDED || out.status == KX_STATUS_INFORUNB) {
    // The fixed problem holds the MIP's point, so it is feasible: a ray there is a ray
    // of the model.
    s->nMipStatus = KX_STATUS_UNBOUNDED;
    s->dMipObj = -sense * kInf;
    s->dBestBound = -sense * kInf;
    return 0;
  }
  if (out.status != KX_STATUS_OPTIMAL && out.status != KX_STATUS_BASIC_OPTIMAL) return 0;
  const double tol = 1e-9 * std::max(1.0, std::fabs(s->dMipObj));
  if (sense * (out.obj - s->dMipObj) >= -tol) return 0;
  if (!capped_integers_integral(m, point.data(), out.x.data())) {
    // The better point leaves an integer column at the cap fractional, so it is no
    // solution; but the optimum may lie beyond the cap: the point found stays, unproven.
    s->nMipStatus = KX_STATUS_FEASIBLE;
    s->dBestBound = -sense * kInf;
    return 0;
  }
  // The cap kept the search from a better point: that point stands, and nothing bounds
  // the optimum but the model itself.
  std::memcpy(s->padX, out.x.data(), sizeof(double) * static_cast<size_t>(n));
  s->dMipObj = out.obj;
  s->nMipStatus = KX_STATUS_FEASIBLE;
  s->dBestBound = -sense * kInf;
  return 0;
}

}  // namespace

int mip_judge_capped_solution(KXmodel model) {
  if (!model) return 0;
  try {
    return judge(model);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
