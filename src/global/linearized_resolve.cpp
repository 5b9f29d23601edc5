// Duals, reduced costs and a basis for a point of the input model: the model is
// linearised at the point and that LP is solved.  The LP keeps the model's rows, takes
// the gradients at the point as costs and matrix values, and shifts each nonlinear
// row's right-hand side by the row's linearisation constant, so that the point itself
// is feasible for it and, when it is a KKT point of the model, optimal.  Every optimal
// dual of an LP is complementary to every optimal point of it, so the LP's multipliers
// then meet the KKT conditions at the point, whichever vertex the simplex ends at.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "env/options/nlp_options.h"
#include "global/gop.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/reform/il_helpers.h"

namespace {

struct PointLp {
  std::vector<double> c, b, lo, up, val;
  std::vector<int> beg, len, idx;
  std::vector<char> type;
};

// Reduced costs, duals and the basis of one record into another, clipped to the
// smaller sizes and to n columns and m rows.
void copy_multipliers(const LpNlpSolution *from, LpNlpSolution *to, int n, int m) {
  const int nc = std::min({from->nVarsCap, to->nVarsCap, n}),
            nr = std::min({from->nConsCap, to->nConsCap, m});
  if (from->padDj && to->padDj && nc > 0) std::memcpy(to->padDj, from->padDj, sizeof(double) * nc);
  if (from->padY && to->padY && nr > 0) std::memcpy(to->padY, from->padY, sizeof(double) * nr);
  if (from->panCstatus && to->panCstatus && nc > 0)
    std::memcpy(to->panCstatus, from->panCstatus, sizeof(int) * nc);
  if (from->panRstatus && to->panRstatus && nr > 0)
    std::memcpy(to->panRstatus, from->panRstatus, sizeof(int) * nr);
}

bool row_nonlinear(KXmodel R, int i) { return R->panNLPRowLen && R->panNLPRowLen[i] > 0; }

// An infinite bound of a column gets a finite one at a distance 1 + |p_j| from the
// point.  The LP only has to certify p, where that bound is inactive, so the duals are
// the same; without it, a gradient that is zero only up to the point's accuracy along
// a column without that bound makes the LP unbounded and leaves the point without
// multipliers.
void cap_open_bounds(const double *p, PointLp &lp) {
  constexpr double kOpen = 1e20;
  for (size_t j = 0; j < lp.lo.size(); ++j) {
    if (!std::isfinite(p[j]) || std::fabs(p[j]) >= kOpen) continue;
    const double room = 1.0 + std::fabs(p[j]);
    if (lp.lo[j] <= -kOpen) lp.lo[j] = std::min(p[j], lp.up[j]) - room;
    if (lp.up[j] >= kOpen) lp.up[j] = std::max(p[j], lp.lo[j]) + room;
  }
}

// The LP of R linearised at p: R's costs and matrix values, which hold the gradients
// at p, the column bounds lower/upper (integer columns fixed at their values), and
// right-hand sides b_i - f_i(p) + J_i p for the nonlinear rows, whose instruction-list
// value f_i already includes b_i.  False when a row value cannot be evaluated at p.
bool build_point_lp(KXmodel R, const double *p, const double *lower, const double *upper, PointLp &lp) {
  const int n = R->nVars, m = R->nCons;
  lp.c.assign(R->padC, R->padC + n);
  lp.lo.assign(lower, lower + n);
  lp.up.assign(upper, upper + n);
  for (int j = 0; j < n; ++j)
    if (R->pachVarTypes && R->pachVarTypes[j] != 'C') lp.lo[j] = lp.up[j] = p[j];
  cap_open_bounds(p, lp);
  lp.b.assign(R->padB, R->padB + m);
  lp.type.assign(R->pachConTypes, R->pachConTypes + m);
  lp.type.push_back('\0');
  std::vector<double> jp(static_cast<size_t>(m), 0.0);
  for (int j = 0; j < n; ++j) {
    lp.beg.push_back(static_cast<int>(lp.idx.size()));
    for (int k = R->paiAcols[j]; k < R->paiAcols[j] + R->panAcols[j]; ++k) {
      lp.idx.push_back(R->paiArows[k]);
      lp.val.push_back(R->padAcoef[k]);
      jp[R->paiArows[k]] += R->padAcoef[k] * p[j];
    }
    lp.len.push_back(static_cast<int>(lp.idx.size()) - lp.beg.back());
  }
  lp.beg.push_back(static_cast<int>(lp.idx.size()));
  for (int i = 0; i < m; ++i) {
    if (!row_nonlinear(R, i)) continue;
    double f = 0.0;
    if (KXexecuteInstruct(R, 1, 1, i, 0, 0, 0, p, nullptr, nullptr, &f, nullptr, nullptr, nullptr) != 0 ||
        !std::isfinite(f))
      return false;
    lp.b[i] += jp[i] - f;
  }
  return true;
}

// The LP's basis describes the vertex where the simplex ended, which may lie elsewhere
// on its optimal face than p when p is optimal only within the tolerances.  A column or
// inequality row that p holds strictly inside its bounds is not at a bound of p: it is
// reported superbasic, as the local solver reports such a point, instead of at the bound
// of the vertex.  The linearisation is exact at p, so the LP's row activities there are
// the model's.
void statuses_at_point(const PointLp &lp, const double *p, double tol, LpNlpSolution *s, int n, int m) {
  auto inside = [tol](double v, double lo, double up) {
    return v > lo + tol * std::max(1.0, std::fabs(lo)) && v < up - tol * std::max(1.0, std::fabs(up));
  };
  const int nc = std::min(s->nVarsCap, n), nr = std::min(s->nConsCap, m);
  if (s->panCstatus)
    for (int j = 0; j < nc; ++j)
      if ((s->panCstatus[j] == KX_BASTYPE_ATLO || s->panCstatus[j] == KX_BASTYPE_ATUP) &&
          inside(p[j], lp.lo[j], lp.up[j]))
        s->panCstatus[j] = KX_BASTYPE_SBAS;
  if (!s->panRstatus || nr <= 0) return;
  std::vector<double> act(static_cast<size_t>(m), 0.0);
  for (int j = 0; j < n; ++j)
    for (int k = lp.beg[j]; k < lp.beg[j] + lp.len[j]; ++k) act[lp.idx[k]] += lp.val[k] * p[j];
  for (int i = 0; i < nr; ++i) {
    if (s->panRstatus[i] != KX_BASTYPE_ATLO && s->panRstatus[i] != KX_BASTYPE_ATUP) continue;
    const double slack = lp.b[i] - act[i], room = tol * std::max(1.0, std::fabs(lp.b[i]));
    if ((lp.type[i] == 'L' && slack > room) || (lp.type[i] == 'G' && slack < -room))
      s->panRstatus[i] = KX_BASTYPE_SBAS;
  }
}

// Counters of the LP solves, added to the caller's sums.
struct LpSums {
  double *sim, *bar;
  int *luOk, *luStable, *luTotal;
};

// Solves lp (the dimensions, sense and time limit of `like`) and copies its
// multipliers and basis into dst; its counts go to the sums and to dst.  Nothing is
// copied unless the LP ends optimal.  The LP keeps the environment's LP options: those
// of `like` may carry a run's objective cutoff, which would stop it at the point.
// With p given, the basis statuses are those of p (statuses_at_point).  0 or 2001.
int solve_lp(const PointLp &lp, KXmodel like, KXmodel lender, LpNlpSolution *dst, const LpSums &sums,
             const double *p) {
  int err = 0;
  KXmodel L = KXcreateModel(like->pEnv, &err);
  if (!L) return err == KXERR_NOT_ENOUGH_MEMORY ? err : 0;
  if (L->pdTimeLimit && like->pdTimeLimit) *L->pdTimeLimit = *like->pdTimeLimit;
  const int n = like->nVars, m = like->nCons;
  int rc = KXloadLPData(L, m, n, like->nObjSense, 0.0, lp.c.data(), lp.b.data(), lp.type.data(),
                        static_cast<int>(lp.idx.size()), lp.beg.data(), lp.len.data(), lp.val.data(),
                        lp.idx.data(), lp.lo.data(), lp.up.data());
  if (!rc) rc = gopsub_kxoptimize(L, 0, nullptr, lender);
  if (const LpNlpSolution *s = L->pSolution) {
    *sums.bar += s->dBarIter;
    *sums.sim += s->dSimIter;
    *sums.luOk += s->anSpxCount[0];
    *sums.luStable += s->anSpxCount[1];
    *sums.luTotal += s->anSpxCount[2];
    gop_lpsol_add_iters(s, dst);
    const bool optimal = s->nModelStatus == KX_STATUS_OPTIMAL || s->nModelStatus == KX_STATUS_BASIC_OPTIMAL;
    if (rc == 0 && optimal && dst) {
      copy_multipliers(s, dst, n, m);
      if (p) statuses_at_point(lp, p, like->pNlpOptions ? like->pNlpOptions->dFeasTol : 1e-6, dst, n, m);
    }
  }
  KXdeleteModel(&L);
  return rc == KXERR_NOT_ENOUGH_MEMORY ? rc : 0;
}

// The LP of R at p solved for I's record.  A model whose quadratic or conic parts sit
// outside its instruction list has no linearisation here.  0 or 2001.
int solve_point_lp(KXmodel R, KXmodel I, const double *p, const double *lower, const double *upper,
                   const LpSums &sums) {
  if (R->nQCnnz > 0 || R->nCones > 0) return 0;
  PointLp lp;
  if (!build_point_lp(R, p, lower, upper, lp)) return 0;
  return solve_lp(lp, R, I->gop_top_model ? I->gop_top_model : I, I->pSolution, sums, p);
}

// The LP of a model with linear and quadratic parts only, linearised at p: costs
// c + Q0 p, row i with the columns of a_i + Q_i p, and right-hand sides b_i + p'Q_i p/2
// (the linearisation constant of the quadratic part), over the model's bounds.
bool build_quadratic_lp(KXmodel M, const double *p, PointLp &lp) {
  const int n = M->nVars, m = M->nCons;
  std::vector<std::vector<std::pair<int, double>>> cols(static_cast<size_t>(n));
  auto add = [&](int row, int j, double v) {
    for (auto &e : cols[j])
      if (e.first == row) {
        e.second += v;
        return;
      }
    cols[j].emplace_back(row, v);
  };
  lp.c.assign(M->padC, M->padC + n);
  lp.lo.assign(M->padL, M->padL + n);
  lp.up.assign(M->padU, M->padU + n);
  cap_open_bounds(p, lp);
  lp.b.assign(M->padB, M->padB + m);
  lp.type.assign(M->pachConTypes, M->pachConTypes + m);
  lp.type.push_back('\0');
  for (int j = 0; j < n; ++j)
    for (int k = M->paiAcols[j]; k < M->paiAcols[j] + M->panAcols[j]; ++k)
      add(M->paiArows[k], j, M->padAcoef[k]);
  for (int b = 0; b < M->nQCRows; ++b) {
    const int row = M->paiQCBlockRow[b];
    if (row < -1 || row >= m) return false;
    double value = 0.0;
    for (int t = M->paiQCBlockBeg[b]; t < M->paiQCBlockBeg[b] + M->panQCBlockLen[b]; ++t) {
      const int i = M->paiQCcols1[t], j = M->paiQCcols2[t];
      const double q = M->padQCcoef[t];
      if (i < 0 || i >= n || j < 0 || j >= n) return false;
      // A term with i != j stands for the symmetric pair, q x_i x_j.
      value += i == j ? 0.5 * q * p[i] * p[i] : q * p[i] * p[j];
      if (row < 0) {
        lp.c[i] += q * p[j];
        if (i != j) lp.c[j] += q * p[i];
      } else {
        add(row, i, q * p[j]);
        if (i != j) add(row, j, q * p[i]);
      }
    }
    if (row >= 0) lp.b[row] += value;
  }
  for (int j = 0; j < n; ++j) {
    lp.beg.push_back(static_cast<int>(lp.idx.size()));
    for (const auto &e : cols[j]) {
      lp.idx.push_back(e.first);
      lp.val.push_back(e.second);
    }
    lp.len.push_back(static_cast<int>(cols[j].size()));
  }
  lp.beg.push_back(static_cast<int>(lp.idx.size()));
  return true;
}

}  // namespace

int gop_linearized_resolve(KXmodel R, KXmodel I, const double *lower, const double *upper, double *simSum,
                           double *barSum, double *nlpSum, int *luOk, int *luStable, int *luTotal) {
  if (!R || !I || R->nVars != I->nVars || R->nCons != I->nCons) return 0;
  const int n = R->nVars;
  const bool sameNz = R->nNonz == I->nNonz;
  if (I->padC && R->padC) std::memcpy(I->padC, R->padC, sizeof(double) * n);
  if (sameNz && I->padAcoef && R->padAcoef && R->nNonz > 0)
    std::memcpy(I->padAcoef, R->padAcoef, sizeof(double) * R->nNonz);
  // The multipliers of the solve that found the point stand until the LP gives its own.
  const LpNlpSolution *found = R->pSolution;
  if (found && I->pSolution && lin_status_has_solution(found->nPrimalStatus))
    copy_multipliers(found, I->pSolution, n, R->nCons);
  if (!found || !found->padX) return 0;
  std::vector<double> p(found->padX, found->padX + n), grad(static_cast<size_t>(n) + 1, 0.0);
  if (R->paiNLPobj && R->nNLPobj > 0 &&
      KXexecuteInstruct(R, -2, 0, 0, 0, 0, 0, p.data(), nullptr, nullptr, nullptr, grad.data(), nullptr,
                        nullptr) == 0)
    for (int k = 0; k < R->nNLPobj; ++k) {
      const int j = R->paiNLPobj[k];
      if (j >= 0 && j < n) R->padC[j] = I->padC[j] = grad[j];
    }
  if (R->paiNLPcols && R->panNLPcols && R->paiNLPpos)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < R->panNLPcols[j]; ++k) {
        // Positions of the nonlinear entries are offsets into the column's matrix part.
        const int at = R->paiAcols[j] + R->paiNLPpos[R->paiNLPcols[j] + k];
        const int row = R->paiArows[at];
        double v = 0.0;
        if (KXexecuteInstruct(R, 2, 1, row, j, 0, 0, p.data(), nullptr, nullptr, nullptr, &v, nullptr,
                              nullptr) == 0) {
          R->padAcoef[at] = v;
          if (sameNz) I->padAcoef[at] = v;
        }
      }
  std::memcpy(R->padL, I->padL, sizeof(double) * n);
  std::memcpy(R->padU, I->padU, sizeof(double) * n);
  int rc = 0;
  try {
    rc = solve_point_lp(R, I, p.data(), lower ? lower : I->padL, upper ? upper : I->padU,
                        LpSums{simSum, barSum, luOk, luStable, luTotal});
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (GopSolution *g = I->pGopSolution) {
    g->dSimIter = *simSum;
    g->dBarIter = *barSum;
    g->dNlpIter = *nlpSum;
    g->anRefactor[0] = *luOk;
    g->anRefactor[1] = *luStable;
    g->anRefactor[2] = *luTotal;
  }
  return rc;
}

int gop_quadratic_point_duals(KXmodel model, KXmodel data) {
  KXmodel M = data ? data : model;
  LpNlpSolution *s = model ? model->pSolution : nullptr;
  if (!s || !s->padX || s->nVarsCap < M->nVars || !lin_status_has_solution(s->nModelStatus)) return 0;
  if (M->nVars != model->nVars || M->nCons != model->nCons) return 0;
  if (M->nNLPnnz + M->nNLPobj > 0 || M->nCones > 0 || M->nQCCompactPending || gop_count_integers(M) > 0 ||
      (M->nQCnnz > 0 && !(M->nQCRows > 0 && M->paiQCBlockRow)))
    return 0;
  double sim = 0.0, bar = 0.0;
  int ok = 0, stable = 0, total = 0;
  try {
    PointLp lp;
    if (!build_quadratic_lp(M, s->padX, lp)) return 0;
    const std::vector<double> p(s->padX, s->padX + M->nVars);
    return solve_lp(lp, M, nullptr, s, LpSums{&sim, &bar, &ok, &stable, &total}, p.data());
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
