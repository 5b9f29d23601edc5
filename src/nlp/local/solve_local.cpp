// The local nonlinear solve that KXoptimize runs: up to max_local_passes passes of the
// driver through the nonlinear-solver layer, the best point kept between passes, the
// final point put back or checked for feasibility without scaling, and the statuses,
// iteration counts and objective values of the solution record settled.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "env/options/lp_options.h"
#include "env/options/nlp_options.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/local/nlp_local.h"
#include "nlp/nlp_eval.h"
#include "runtime/callback.h"
#include "runtime/lmatrix.h"
#include "runtime/lmatrix_model.h"
#include "runtime/mem.h"

namespace {

// The inside-a-nonlinear-solve mark of the LP options, put back on every return.
struct NlpMark {
  LpOptions *lp;
  int kept;
  explicit NlpMark(LpOptions *o) : lp(o), kept(o ? o->nNlpIterMode : 0) {
    if (lp) lp->nNlpIterMode = 1;
  }
  ~NlpMark() {
    if (lp) lp->nNlpIterMode = kept;
  }
};

struct Best {
  double *x = nullptr;      // n + 1 doubles
  double infeas = -1.0;     // -1 while there is none
  double obj = 0.0;
  int status = KX_STATUS_FEASIBLE;
  // The duals and reduced costs of the pass that found the point: a point put back
  // with that pass's status carries its multipliers, not those of a later pass.
  std::vector<double> y, d;
  // Whether a pass's final point was taken (the first kept point is the start point).
  bool fromPass = false;
  bool exists() const { return infeas >= 0.0; }
};

void take_point(Best &b, const LpNlpSolution *s, int n, int status) {
  std::memcpy(b.x, s->padX, sizeof(double) * static_cast<size_t>(n));
  b.infeas = s->dPinfeas;
  b.obj = s->dPobj;
  b.status = status;
  b.fromPass = true;
  if (s->padY) std::copy(s->padY, s->padY + b.y.size(), b.y.begin());
  if (s->padDj) std::copy(s->padDj, s->padDj + b.d.size(), b.d.begin());
}

// The best point's multipliers back into the solution record.
void put_multipliers(const Best &b, LpNlpSolution *s) {
  if (s->padY) std::copy(b.y.begin(), b.y.end(), s->padY);
  if (s->padDj) std::copy(b.d.begin(), b.d.end(), s->padDj);
}

// After a pass that ended in a local optimum or a feasible point: a less infeasible
// point replaces the kept one; among points that both meet the tolerance, the better
// objective in the model's sense.
void best_point_rule(KXmodel m, Best &b, const LpNlpSolution *s, double tol) {
  const int n = m->nVars;
  if (!b.exists() || b.infeas > s->dPinfeas) {
    take_point(b, s, n, s->nPrimalStatus);
    return;
  }
  const bool better = m->nObjSense == KX_MAX ? s->dPobj > b.obj : s->dPobj < b.obj;
  if (s->dPinfeas <= tol && b.infeas <= tol && better) take_point(b, s, n, s->nPrimalStatus);
}

// Whether a pass that ended at a feasible point fell back from the kept point: both meet
// the tolerance, the kept one is the feasible final point of an earlier pass (not the
// start point, whose objective may be that of a pole), and its objective is better in
// the model's sense.  A restart from a point next to a bound where the objective has a pole
// (ln x at 1e-12) can stop at a tiny step a little farther from the bound than the pass
// it restarted from, at an objective 5e-6 worse; that point is no answer to prefer.
bool feasible_and_worse(KXmodel m, const Best &b, const LpNlpSolution *s, double tol) {
  if (!b.exists() || !b.fromPass || b.infeas > tol || s->dPinfeas > tol ||
      b.status != KX_STATUS_FEASIBLE || !std::isfinite(b.obj))
    return false;
  return m->nObjSense == KX_MAX ? b.obj > s->dPobj : b.obj < s->dPobj;
}

}  // namespace

int nlp_solve_local(KXmodel m, int, int, int *pStatus, int *pVerdict, int *pErrorRow) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  int localStatus = 0, localVerdict = 0, localRow = 0;
  int *status = pStatus ? pStatus : &localStatus;
  int *verdict = pVerdict ? pVerdict : &localVerdict;
  int *errorRow = pErrorRow ? pErrorRow : &localRow;
  *verdict = 0;
  NlpMark mark(m->pLpOptions);

  if (!m->pSolution) {
    const int e = mdl_init_lp_solution(m);
    if (e) return e;
  }
  LpNlpSolution *s = m->pSolution;
  s->dPinfeas = 0.0;
  if (!m->pNlpMat1 && m->nCons > 0) m->pNlpMat1 = util_lmat_nlp_rows(m, 0);
  const NlpOptions *o = m->pNlpOptions;
  int solver = 7;
  if (KXgetModelIntParameter(m, KX_IPARAM_NLP_SOLVER, &solver) != 0) solver = 7;
  s->nErrorRow = -1;
  if (solver != 9) s->dNlpIter = s->dSimIter = s->dBarIter = 0.0;

  const int n = m->nVars;
  const double tol = o->dFeasTol;
  // A column whose lower bound lies above its upper bound leaves no point at all.  The
  // solver layer refuses such data outright, which would surface as an internal error;
  // the model's answer is that it is infeasible.
  if (m->padL && m->padU)
    for (int j = 0; j < n; ++j)
      if (m->padL[j] > m->padU[j] + tol) {
        s->nModelStatus = s->nPrimalStatus = KX_STATUS_INFEASIBLE;
        if (!m->nInMultistart) s->nNlpStatus = s->nModelStatus;
        return 0;
      }
  Best best;
  double *startCopy = nullptr;
  bool multipliers = true;
  try {
    best.y.assign(static_cast<size_t>(m->nCons), 0.0);
    best.d.assign(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc &) {
    multipliers = false;
  }
  if (!multipliers || mem_calloc_doubles(&best.x, static_cast<mem_count_t>(n) + 1, MEM_HERE) != 0 ||
      (m->padVarStartPoint &&
       mem_calloc_doubles(&startCopy, static_cast<mem_count_t>(n) + 1, MEM_HERE) != 0)) {
    mem_free(&best.x);
    m->nLastError = KXERR_NOT_ENOUGH_MEMORY;
    s->nModelStatus = KX_STATUS_LOADED;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (startCopy) std::memcpy(startCopy, m->padVarStartPoint, sizeof(double) * static_cast<size_t>(n));

  const double passes = std::max(1.0, o->max_local_passes);
  int improvements = 0, useSaved = 0, ready = 0, r = 0;
  bool ran = false, fellBack = false;
  for (int p = 0; p < passes; ++p) {
    *verdict = p;
    ran = true;
    const int ms0 = s->nModelStatus;
    if (p > 0 && best.exists() && !useSaved &&
        (ms0 == KX_STATUS_NUMERICAL_ERROR || ms0 == KX_STATUS_UNKNOWN || ms0 == KX_STATUS_LOADED) &&
        best.infeas < tol) {
      std::memcpy(s->padX, best.x, sizeof(double) * static_cast<size_t>(n));
      s->dPinfeas = best.infeas;
      s->dPobj = best.obj;
      s->nModelStatus = s->nPrimalStatus = best.status;
      put_multipliers(best, s);
      useSaved = 1;
    } else {
      useSaved = 0;
    }
    if (p > 0 && m->padVarStartPoint) {
      if (p == 3) std::fill(m->padVarStartPoint, m->padVarStartPoint + n, 0.0);
      else std::memcpy(m->padVarStartPoint, s->padX, sizeof(double) * static_cast<size_t>(n));
    }
    r = nlp_conopt_solve(m, status, verdict, errorRow, best.x, &best.infeas, &best.obj, useSaved,
                         &ready);
    s = m->pSolution;
    s->dNlpIterSum += s->dNlpIter;
    s->dNlpIter = 0.0;

    const int ms = s->nModelStatus;
    if (r != 0 || m->nLastError != 0 || ms == KX_STATUS_OPTIMAL) break;
    if (ready && (ms == KX_STATUS_LOCAL_INFEASIBLE || ms == KX_STATUS_LOCAL_OPTIMAL)) break;
    bool stop = false;
    switch (ms) {
      case KX_STATUS_CUTOFF:
      case KX_STATUS_UNBOUNDED: stop = true; break;
      case KX_STATUS_INFEASIBLE:
      case KX_STATUS_INFORUNB:
      case KX_STATUS_LOCAL_INFEASIBLE:
      case KX_STATUS_UNKNOWN:
      case KX_STATUS_LOADED:
        if (*verdict == 1) {
          stop = true;
        } else if (s->nPrimalStatus == KX_STATUS_UNKNOWN &&
                   (!best.exists() || (best.infeas > tol && best.infeas > s->dPinfeas))) {
          // The point of a pass that ended without an answer stands in only for a kept
          // point that misses the tolerance: one that meets it came from a pass that
          // ended feasible or optimal, and a failed pass's point that measures as less
          // infeasible is no better (a run that went off to 1e17 meets its rows up to
          // rounding there, at an objective that is rounding too).
          take_point(best, s, n, KX_STATUS_FEASIBLE);
        }
        break;
      case KX_STATUS_LOCAL_OPTIMAL:
        if (*verdict == 1) {
          stop = true;
        } else {
          best_point_rule(m, best, s, tol);
          ++improvements;
        }
        break;
      case KX_STATUS_FEASIBLE:
        if (improvements != 0 || *verdict == 1) {
          stop = true;
          fellBack = improvements != 0 && feasible_and_worse(m, best, s, tol);
        } else {
          best_point_rule(m, best, s, tol);
          ++improvements;
        }
        break;
      case KX_STATUS_NUMERICAL_ERROR: stop = *verdict == 1; break;
      default: stop = true; break;
    }
    if (stop) break;
  }

  const int ms = s->nModelStatus;
  if (ran && best.exists() &&
      (ms == KX_STATUS_NUMERICAL_ERROR || (ms == KX_STATUS_FEASIBLE && fellBack) ||
       ((ms == KX_STATUS_UNKNOWN || ms == KX_STATUS_LOADED) && best.infeas < tol))) {
    // The best point of the passes is put back.
    std::memcpy(s->padX, best.x, sizeof(double) * static_cast<size_t>(n));
    (void)nlp_constraint_values(m, s->padX, s->padS, nullptr, 0, 0);
    s->dPinfeas = best.infeas;
    s->dPobj = best.obj;
    if (best.infeas <= tol) {
      s->nModelStatus = s->nPrimalStatus = best.status;
      put_multipliers(best, s);
    } else {
      const int st = ms == KX_STATUS_NUMERICAL_ERROR ? KX_STATUS_NUMERICAL_ERROR : KX_STATUS_UNKNOWN;
      s->nModelStatus = s->nPrimalStatus = s->nDualStatus = st;
    }
    s->nBasisStatus = KX_STATUS_LOADED;
    for (int j = 0; j < n; ++j) {
      const double x = s->padX[j];
      s->panCstatus[j] = std::fabs(x - m->padL[j]) < tol   ? KX_BASTYPE_ATLO
                         : std::fabs(x - m->padU[j]) < tol ? KX_BASTYPE_ATUP
                                                           : KX_BASTYPE_SBAS;
    }
    for (int i = 0; i < m->nCons; ++i) {
      const char t = m->pachConTypes[i];
      const bool sided = t == 'E' || t == 'L' || t == 'G';
      s->panRstatus[i] = sided && std::fabs(s->padS[i]) <= tol ? KX_BASTYPE_ATLO : KX_BASTYPE_SBAS;
    }
  } else if (*status == CRASH_READY &&
             (ms == KX_STATUS_OPTIMAL || ms == KX_STATUS_FEASIBLE || ms == KX_STATUS_LOCAL_OPTIMAL)) {
    // The point is checked once more without the solver's scaling.
    const double v0 = s->dPinfeas;
    int failed = 0;
    (void)nlp_constraint_values(m, s->padX, s->padS, &failed, 0, 0);
    const double v = nlp_max_row_violation(m, s->padS, nullptr);
    s->dPinfeas = v;
    const int check = o->nFeasChk;
    if (failed > 0) {
      // A row that cannot be evaluated at the point leaves it unproven, as in the
      // solver's own report of the point.
      s->nModelStatus = KX_STATUS_NUMERICAL_ERROR;
      s->nPrimalStatus = s->nDualStatus = KX_STATUS_UNKNOWN;
    } else if (check == 1) {
      if (v > std::max(1e-8, 10.0 * tol)) s->nModelStatus = s->nPrimalStatus = KX_STATUS_UNKNOWN;
      else if (v0 > std::max(1e-8, tol)) s->nModelStatus = s->nPrimalStatus = KX_STATUS_FEASIBLE;
    } else if (check != 0) {
      s->nModelStatus = s->nPrimalStatus = KX_STATUS_UNKNOWN;
    }
  }
  if (*verdict == 1 && *status == CRASH_FAILED && *errorRow > 0) {
    s->nModelStatus = KX_STATUS_NUMERICAL_ERROR;
    s->nErrorRow = *errorRow - 1;
  }

  int result = r;
  if (r != 0) {
    if (m->nLastError == 0) m->nLastError = r;
  } else {
    result = m->nLastError;
  }
  if (startCopy) std::memcpy(m->padVarStartPoint, startCopy, sizeof(double) * static_cast<size_t>(n));

  s->dNlpIter = s->dNlpIterSum;
  s->dNlpIterSum = 0.0;
  s->dBarIter += s->dBarIterSum;
  s->dSimIter += s->dSimIterSum;
  s->dBarIterSum = s->dSimIterSum = 0.0;
  if (!m->nInMultistart) s->nNlpStatus = s->nModelStatus;
  if (s->dPinfeas <= tol && s->nModelStatus == KX_STATUS_INFEASIBLE)
    s->dPinfeas = nlp_max_row_violation(m, s->padS, nullptr);
  if (o->nPrintLevel >= 1 && m->pfLogRelay) m->pfLogRelay(m, "\n", m->pvLogData);
  if (env_callback_dispatch(m, s->tsSolveStart, -1.0, KX_LOC_LOCAL_NLP, 1) < 0)
    result = KXERR_USER_INTERRUPT;

  mem_free(&best.x);
  mem_free(&startCopy);
  const int fs = s->nModelStatus;
  if (fs == KX_STATUS_OPTIMAL || fs == KX_STATUS_BASIC_OPTIMAL || fs == KX_STATUS_FEASIBLE ||
      fs == KX_STATUS_LOCAL_OPTIMAL) {
    int errors = 0;
    const double f = nlp_objective_value(m, s->padX, &errors);
    if (errors == 0 && std::isfinite(f)) {
      s->dPobj = f;
    } else {
      // The host's routine gives no objective value at the final point (an error, or
      // a value that is not finite): the point is not a feasible or optimal one the
      // caller can use.  The value the solver kept stays; the statuses tell of the
      // evaluation failure.
      s->nModelStatus = s->nPrimalStatus = KX_STATUS_NUMERICAL_ERROR;
      if (!m->nInMultistart) s->nNlpStatus = s->nModelStatus;
    }
  }
  s->dDobj = s->dPobj;
  return result;
}
