// One pass of the local solve: the start point prepared in the solution record (with the
// crash start, or an interior-point warm start for a quadratic objective), the model
// described to the nonlinear-solver layer, the callbacks registered with the model as
// user memory, the run, and its outcome as an error code.  The callbacks write the
// solution, statuses and iteration count into the record.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "driver/ipm/bridge.h"
#include "env/options/nlp_options.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/local/nlp_local.h"
#include "nlp/local/nls_callbacks.h"
#include "nlp/nlp_eval.h"
#include "platform/coi/coi.h"
#include "runtime/lmatrix.h"
#include "runtime/mem.h"

namespace {

bool nonlinear_objective_column(KXmodel m, int j) {
  return m->paiNLPobj && m->nNLPobj > 0 &&
         std::binary_search(m->paiNLPobj, m->paiNLPobj + m->nNLPobj, j);
}

int clamp_int(long long v) {
  return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

void set_progress(LpNlpSolution *s, int infeasRows, double infeas) {
  s->dProgressObj = 0.0;
  s->nProgressInfeasRows = infeasRows;
  s->dProgressInfeas = infeas;
  s->dDinfeas = 1.0;
  s->dPobj = 0.0;
  s->dDobj = 0.0;
}

// Counts of the Jacobian entries handed to the layer (NZ, NLNZ) and, for a model with
// quadratic terms, of the second-derivative entries (NUM2D).
struct Counts {
  long long nz = 0, nlnz = 0, num2d = 0;
};

Counts general_counts(KXmodel m, double tol) {
  Counts c;
  for (int j = 0; j < m->nVars; ++j) {
    c.nz += m->panAcols[j];
    if (!nonlinear_objective_column(m, j) && std::fabs(m->padC[j]) > tol) ++c.nz;
    if (m->panNLPcols) c.nlnz += m->panNLPcols[j];
  }
  const int nObj = m->paiNLPobj ? m->nNLPobj : 0;
  c.nz += nObj;
  c.nlnz += nObj;
  return c;
}

Counts quadratic_counts(KXmodel m, double tol) {
  Counts c;
  const LMatrix *P2 = m->pNlpMat2, *P1 = m->pNlpMat1;
  c.nlnz = P2 ? P2->begin[P2->count] : 0;
  for (int j = 0; j < m->nVars; ++j) {
    c.nz += m->panAcols[j];
    if (std::fabs(m->padC[j]) > tol) ++c.nz;
  }
  for (int b = 0; P2 && b < P2->count && b < m->nQCRows; ++b) {
    const int r = m->paiQCBlockRow[b];
    for (int p = P2->begin[b]; p < P2->begin[b + 1]; ++p) {
      const int j = P2->index[p];
      if (r < 0) {
        if (std::fabs(m->padC[j]) > tol) --c.nz;
      } else if (P1 && r < P1->count &&
                 std::binary_search(P1->index + P1->begin[r], P1->index + P1->begin[r + 1], j)) {
        --c.nz;
      }
    }
  }
  c.nz += c.nlnz;
  QpHessianPattern pat;
  c.num2d = nlp_qp_hessian_pattern(m, &pat) ? static_cast<long long>(pat.rows.size()) : m->nQCnnz;
  return c;
}

// Column starts taken back to the start point when the crash start left fewer lively
// derivatives than the start point had.
void restore_nonlinear_columns(KXmodel m, const double *start, double *x) {
  for (int j = 0; j < m->nVars; ++j)
    if ((m->panNLPcols && m->panNLPcols[j] > 0) || nonlinear_objective_column(m, j)) x[j] = start[j];
}

// The interior-point warm start of a quadratic objective: the LP with the objective
// linearised at a simple point.  0 or the solve's error (2019 is dropped).
int warm_start(KXmodel m, LpNlpSolution *s) {
  const int n = m->nVars;
  for (int j = 0; j < n; ++j) {
    const double l = m->padL[j], u = m->padU[j];
    s->padX[j] = l > 0.0 ? std::min(l + 1.0, u) : std::min(0.0, u);
  }
  if (!(m->nQCRows == 1 && m->paiQCBlockRow[0] == -1)) return 0;
  std::vector<double> cost(m->padC, m->padC + n);
  for (int t = m->paiQCBlockBeg[0]; t < m->paiQCBlockBeg[0] + m->panQCBlockLen[0]; ++t)
    cost[m->paiQCcols1[t]] += m->padQCcoef[t] * s->padX[m->paiQCcols2[t]];
  double *kept = m->padC;
  const int ms = s->nModelStatus, ps = s->nPrimalStatus, bs = s->nBasisStatus;
  std::vector<double> simple(s->padX, s->padX + n);
  m->padC = cost.data();
  int r = opt_mosek_optimize(m, 0, m->pNlpOptions->nPreLevel);
  m->padC = kept;
  s = m->pSolution;
  if (s) {
    // Only an optimal point of the linearised LP is a start: an LP that is unbounded
    // without the curvature (a column with no upper bound and a falling cost) leaves
    // the barrier's run-off point, with columns at 1e20, from which the nonlinear
    // solver cannot even evaluate its first derivatives.  The simple point stays.
    const int lps = s->nModelStatus;
    bool usable = lps == KX_STATUS_OPTIMAL || lps == KX_STATUS_BASIC_OPTIMAL;
    for (int j = 0; usable && j < n; ++j) usable = std::fabs(s->padX[j]) < 1e20;
    if (!usable) std::copy(simple.begin(), simple.end(), s->padX);
    s->nModelStatus = ms;
    s->nPrimalStatus = ps;
    s->nBasisStatus = bs;
    s->nDualStatus = KX_STATUS_UNLOADED;
  }
  if (r == KXERR_NUMERICAL_INSTABILITY) {
    r = 0;
    m->nLastError = 0;
  }
  return r;
}

// Definition calls, registrations and the run.  0, 2001 or 2015.
int run_layer(KXmodel m, const Counts &c) {
  const NlpOptions *o = m->pNlpOptions;
  LpNlpSolution *s = m->pSolution;
  const int n = m->nVars, nc = m->nCons;
  const bool quad = m->nQCnnz > 0;
  int *cv = nullptr;
  if (mem_calloc_ints(&cv, COIDEF_SIZE(), MEM_HERE) != 0) return KXERR_NOT_ENOUGH_MEMORY;

  const double lim = o->dIterLimit;
  long long itlim = lim < 0.0 || lim > static_cast<double>(INT_MAX) ? INT_MAX : static_cast<long long>(lim);
  // What earlier passes spent comes off the limit; a limit used up leaves 0.
  itlim = std::max(0LL, itlim - static_cast<long long>(s->dNlpIterSum));
  const int vals[] = {n,
                      nc + 1,
                      clamp_int(c.nz),
                      clamp_int(c.nlnz),
                      0,
                      m->nObjSense == KX_MIN ? -1 : 1,
                      0,
                      static_cast<int>(itlim),
                      clamp_int((static_cast<long long>(nc) + 1) * o->eval_error_allowance),
                      0,
                      0,
                      0,
                      1,
                      1,
                      1,
                      1,
                      0,
                      0,
                      o->nMaxSup < 0 ? std::max(500, (n - nc) / 10) : std::min(o->nMaxSup, (n - nc) / 10),
                      clamp_int(c.num2d)};
  const double reslim = 2147483647.0;
  int sum = COIDEF_INI(cv);
  sum += COIDEF_NUMVAR(cv, &vals[0]) + COIDEF_NUMCON(cv, &vals[1]) + COIDEF_NUMNZ(cv, &vals[2]) +
         COIDEF_NUMNLNZ(cv, &vals[3]) + COIDEF_BASE(cv, &vals[4]) + COIDEF_OPTDIR(cv, &vals[5]) +
         COIDEF_OBJCON(cv, &vals[6]) + COIDEF_ITLIM(cv, &vals[7]) + COIDEF_ERRLIM(cv, &vals[8]) +
         COIDEF_STDOUT(cv, &vals[9]) + COIDEF_INISTAT(cv, &vals[10]) +
         COIDEF_FVFORALL(cv, &vals[11]) + COIDEF_FVINCLIN(cv, &vals[12]) +
         COIDEF_EMPTYROW(cv, &vals[13]) + COIDEF_EMPTYCOL(cv, &vals[14]) +
         COIDEF_DISCONT(cv, &vals[15]) + COIDEF_DEBUG2D(cv, &vals[16]) +
         COIDEF_RESLIM(cv, &reslim) + COIDEF_DEBUGFV(cv, &vals[17]) + COIDEF_MAXSUP(cv, &vals[18]);
  if (quad) sum += COIDEF_NUM2D(cv, &vals[19]);
  int result = 0;
  if (sum != 0) {
    result = KXERR_INTERNAL_ERROR;
  } else {
    const bool ok =
        COIDEF_USRMEM(cv, m) == 0 && COIDEF_MESSAGE(cv, conopt_message) == 0 &&
        COIDEF_ERRMSG(cv, conopt_error_message) == 0 && COIDEF_STATUS(cv, conopt_status) == 0 &&
        COIDEF_SOLUTION(cv, conopt_solution) == 0 &&
        COIDEF_READMATRIX(cv, conopt_read_matrix) == 0 && COIDEF_FDEVAL(cv, conopt_fd_eval) == 0 &&
        (!(quad || m->pfHessdc) || COIDEF_2DDIR(cv, conopt_2d_dir) == 0) &&
        (!quad || COIDEF_2DLAGR(cv, conopt_2d_lagr) == 0) && COIDEF_OPTION(cv, conopt_option) == 0 &&
        COIDEF_PROGRESS(cv, conopt_progress) == 0;
    if (!ok) {
      result = KXERR_INTERNAL_ERROR;
    } else {
      const int r = COI_SOLVE(cv);
      if (r == COI_ERR_MEMORY_MODEL || r == COI_ERR_MEMORY_SOLVER) result = KXERR_NOT_ENOUGH_MEMORY;
      else if (r != 0) result = KXERR_INTERNAL_ERROR;
    }
  }
  mem_free(&cv);
  return result;
}

}  // namespace

int nlp_conopt_solve(KXmodel m, int *status, int *verdict, int *errorRow, double *best,
                     double *bestInfeas, double *bestObj, int useSaved, int *ready) {
  *ready = 0;
  const int pass = *verdict;
  if (!m->pSolution) {
    const int e = mdl_init_lp_solution(m);
    if (e) return e;
  }
  LpNlpSolution *s = m->pSolution;
  *status = CRASH_READY;
  *verdict = 0;
  const NlpOptions *o = m->pNlpOptions;
  const int n = m->nVars;
  const bool quad = m->nQCnnz > 0;
  const double *start = m->padVarStartPoint;
  int result = 0;

  // Start point.
  int e0 = 0, g0 = 0;
  bool toSolver = false;
  if (start) {
    std::memcpy(s->padX, start, sizeof(double) * static_cast<size_t>(n));
    if (pass == 0) {
      try {
        std::vector<double> dwork(static_cast<size_t>(n) + 1);
        std::vector<int> iwork(static_cast<size_t>(n) + 1);
        std::vector<double> x(start, start + n);
        (void)nlp_install_jacobian(m, x.data(), &e0, dwork.data(), iwork.data(), nullptr, &g0);
      } catch (const std::bad_alloc &) {
        e0 = g0 = 0;
      }
    }
    for (int j = 0; j < n; ++j) {
      const double v = s->padX[j];
      s->padX[j] = v < m->padL[j] ? m->padL[j] : std::min(v, m->padU[j]);
    }
    // The first best point is the start point as clamped into the bounds: its
    // infeasibility and objective below are those of the clamped point, and a best
    // point put back at the end must be the point they describe.
    if (pass == 0 && best) std::memcpy(best, s->padX, sizeof(double) * static_cast<size_t>(n));
    int errors = 0, violated = 0;
    (void)nlp_constraint_values(m, s->padX, s->padS, &errors, 0, 0);
    const double v = nlp_max_row_violation(m, s->padS, &violated);
    if (pass == 0 && errors == 0) {
      int oe = 0;
      const double obj = nlp_objective_value(m, s->padX, &oe);
      if (oe == 0) {
        if (bestInfeas) *bestInfeas = v;
        if (bestObj) *bestObj = obj;
      }
    }
    set_progress(s, violated, v);
    toSolver = pass == 0 && v <= 0.1;
  }

  if (!toSolver && !quad && !useSaved && o->nUseKavorCrash) {
    if (!start && pass == 0) set_progress(s, 0, 1.0);
    // Iterations that the crash start spends count with the pass's.
    s->dNlpIter += s->dNlpIterSum;
    s->dNlpIterSum = 0.0;
    const int r = nlp_crash_start(m, status, verdict, errorRow, pass);
    // The crash start hands the start point back regrown when the column capacity grew.
    start = m->padVarStartPoint;
    s = m->pSolution;
    s->dNlpIterSum = s->dNlpIter;
    s->dNlpIter = 0.0;
    if (pass == 0 && start) {
      try {
        std::vector<double> dwork(static_cast<size_t>(n) + 1);
        std::vector<int> iwork(static_cast<size_t>(n) + 1);
        std::vector<double> x(start, start + n);
        int e1 = 0, g1 = 0;
        (void)nlp_install_jacobian(m, x.data(), &e1, dwork.data(), iwork.data(), nullptr, &g1);
        long long N = m->paiNLPobj ? m->nNLPobj : 0;
        for (int j = 0; j < n; ++j) N += m->panNLPcols ? m->panNLPcols[j] : 0;
        if (e0 == 0 && 4LL * g1 < 3 * N && 4 * g1 < 3 * g0) restore_nonlinear_columns(m, start, s->padX);
      } catch (const std::bad_alloc &) {
      }
    }
    if (r) return r;
  } else if (!toSolver && !start && pass == 0 && quad && !useSaved) {
    set_progress(s, 0, 1.0);
    const int keptTerms = m->nQCnnz;
    m->nQCnnz = 0;
    int r = 0;
    try {
      r = warm_start(m, s);
    } catch (const std::bad_alloc &) {
      r = KXERR_NOT_ENOUGH_MEMORY;
    }
    m->nQCnnz = keptTerms;
    s = m->pSolution;
    if (r) return r;
  }

  // A crash start that settled the solve.
  if (*verdict == 1) {
    if (*status == CRASH_UNBOUNDED) {
      s->nPrimalStatus = KX_STATUS_UNBOUNDED;
      s->nDualStatus = KX_STATUS_INFEASIBLE;
      s->nModelStatus = KX_STATUS_UNBOUNDED;
    } else if (*status == CRASH_INFEASIBLE) {
      s->nPrimalStatus = s->nDualStatus = s->nModelStatus = KX_STATUS_INFEASIBLE;
    } else {
      s->dNlpIter = 1.0;
      s->dProgressObj = s->dPobj;
      s->nProgressInfeasRows = 0;
      s->dProgressInfeas = 0.0;
      s->dDinfeas = 0.0;
      s->dDobj = s->dPobj;
      if (*status == CRASH_INTERRUPT) return KXERR_USER_INTERRUPT;
      if (*status == CRASH_MEMORY) return KXERR_NOT_ENOUGH_MEMORY;
      if (*status == CRASH_TIME_LIMIT) return KXERR_TIME_LIMIT_REACHED;
      return 0;
    }
  } else {
    if (*status == CRASH_READY) *ready = 1;
    s->nPrimalStatus = KX_STATUS_LOADED;
    s->nDualStatus = KX_STATUS_UNLOADED;
    s->nModelStatus = KX_STATUS_UNKNOWN;
    const double tol = o->zero_cost_tol;
    Counts c;
    try {
      c = quad ? quadratic_counts(m, tol) : general_counts(m, tol);
      result = run_layer(m, c);
    } catch (const std::bad_alloc &) {
      result = KXERR_NOT_ENOUGH_MEMORY;
    }
    s = m->pSolution;
  }

  // The time-limit mark of the progress callback.
  if (s && s->dNlpIter < 0.0) {
    m->nLastError = KXERR_TIME_LIMIT_REACHED;
    result = KXERR_TIME_LIMIT_REACHED;
    s->nModelStatus = KX_STATUS_LOADED;
    s->dNlpIter = -s->dNlpIter - 1.0;
  }
  return result;
}
