// The callbacks through which the nonlinear-solver layer reports back: the statuses and
// iteration count, the final point with marginals and basis, journal lines and
// evaluation errors for the log, the progress of each iteration (where the time limit
// and the host's progress callback can stop the run), and the options it asks for.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "env/options/lp_options.h"
#include "env/options/nlp_options.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/local/nlp_local.h"
#include "nlp/local/nls_callbacks.h"
#include "nlp/nlp_eval.h"
#include "platform/coi/coi.h"
#include "presolve/presolve_unwind.h"
#include "runtime/callback.h"

namespace {

KXmodel model_of(void *usrmem) { return static_cast<KXmodel>(usrmem); }

int print_level(KXmodel m) { return m->pNlpOptions ? m->pNlpOptions->nPrintLevel : 0; }

void log_line(KXmodel m, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void log_line(KXmodel m, const char *fmt, ...) {
  if (!m->pfLogRelay) return;
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  m->pfLogRelay(m, buf, m->pvLogData);
}

LpNlpSolution *record(KXmodel m) {
  if (!m->pSolution && mdl_init_lp_solution(m) != 0) return nullptr;
  return m->pSolution;
}

double time_limit(KXmodel m) { return m->pdTimeLimit ? *m->pdTimeLimit : -1.0; }

bool block_row(KXmodel m, int i) {
  for (int b = 0; b < m->nQCRows; ++b)
    if (m->paiQCBlockRow[b] == i) return true;
  return false;
}

}  // namespace

int conopt_status(int modsta, int solsta, int iter, double objval, void *usrmem) {
  KXmodel M = model_of(usrmem);
  LpNlpSolution *s = record(M);
  if (!s) return 0;
  s->dPobj = objval;
  // A positive count is the layer's; the time-limit mark -(k + 1) of the progress
  // callback becomes k + 1.
  if (s->dNlpIter > 0.0) s->dNlpIter = iter;
  else s->dNlpIter = -s->dNlpIter;

  auto set = [&](int model, int primal, int dual) {
    s->nModelStatus = model;
    s->nPrimalStatus = primal;
    s->nDualStatus = dual;
    s->nBasisStatus = KX_STATUS_LOADED;
  };
  const bool done = solsta == 1 || solsta == 4;
  if (modsta == 7 && (done || solsta == 2 || solsta == 8)) {
    set(KX_STATUS_FEASIBLE, KX_STATUS_FEASIBLE, KX_STATUS_UNKNOWN);
  } else if (done) {
    switch (modsta) {
      case 2: set(KX_STATUS_LOCAL_OPTIMAL, KX_STATUS_LOCAL_OPTIMAL, KX_STATUS_UNKNOWN); break;
      case 3: set(KX_STATUS_UNBOUNDED, KX_STATUS_UNBOUNDED, KX_STATUS_INFEASIBLE); break;
      case 4: set(KX_STATUS_INFEASIBLE, KX_STATUS_INFEASIBLE, KX_STATUS_INFEASIBLE); break;
      case 5:
        set(KX_STATUS_LOCAL_INFEASIBLE, KX_STATUS_LOCAL_INFEASIBLE, KX_STATUS_LOCAL_INFEASIBLE);
        break;
      case 6: set(KX_STATUS_UNKNOWN, KX_STATUS_UNKNOWN, KX_STATUS_UNKNOWN); break;
      default:
        if (modsta <= 1) set(KX_STATUS_OPTIMAL, KX_STATUS_OPTIMAL, KX_STATUS_UNKNOWN);
        break;  // 8 and above leave the statuses as they are
    }
  } else if (solsta == 2 || solsta == 8) {
    s->nModelStatus = KX_STATUS_LOADED;
    const int stop = solsta == 8 ? KXERR_USER_INTERRUPT : KXERR_ITERATION_LIMIT_REACHED;
    if (M->nLastError == 0) M->nLastError = stop;
    else if (solsta == 8 && M->nLastError != KXERR_TIME_LIMIT_REACHED)
      M->nLastError = KXERR_USER_INTERRUPT;
  } else if (solsta == 3) {
    s->nModelStatus = KX_STATUS_LOADED;
    M->nLastError = KXERR_NOT_ENOUGH_MEMORY;
  } else if (solsta == 5) {
    set(KX_STATUS_NUMERICAL_ERROR, KX_STATUS_NUMERICAL_ERROR, KX_STATUS_UNKNOWN);
  } else {
    s->nModelStatus = KX_STATUS_LOADED;
  }
  if (!M->nInMultistart) s->nNlpStatus = s->nModelStatus;

  if (M->pfCallback) {
    s->dNlpIter += s->dNlpIterSum;
    (void)env_callback_dispatch(M, s->tsSolveStart, -1.0, KX_LOC_LOCAL_NLP, 1);
    s->dNlpIter -= s->dNlpIterSum;
  }
  return 0;
}

namespace {

// Reduced costs of a model with quadratic terms at (x, y), from the model's own data:
// d = c + Q0 x - sum_i y_i (a_i + Q_i x), each block's Q built from its terms as the
// quadratic evaluators do (a term (i, j, q) with i != j counts from both sides).
void quadratic_reduced_costs(KXmodel M, const double *x, const double *y, double *d) {
  const int n = M->nVars;
  for (int j = 0; j < n; ++j) {
    double v = M->padC[j];
    const int beg = M->paiAcols[j];
    for (int k = beg; k < beg + M->panAcols[j]; ++k) v -= M->padAcoef[k] * y[M->paiArows[k]];
    d[j] = v;
  }
  for (int b = 0; b < M->nQCRows; ++b) {
    const int r = M->paiQCBlockRow[b];
    const double w = r < 0 ? 1.0 : -y[r];
    if (w == 0.0) continue;
    const int beg = M->paiQCBlockBeg[b];
    for (int t = beg; t < beg + M->panQCBlockLen[b]; ++t) {
      const int i = M->paiQCcols1[t], j = M->paiQCcols2[t];
      const double q = w * M->padQCcoef[t];
      d[i] += q * x[j];
      if (i != j) d[j] += q * x[i];
    }
  }
}

}  // namespace

// The solver layer takes the fixed columns' reduced costs from the derivative routines,
// which give no partial for a column whose bounds are equal.  For a quadratic model the
// partials come straight from its terms; otherwise the reduced-cost routine of the
// nonlinear postsolve evaluates them with the fixed columns opened.
void nlp_fixed_column_reduced_costs(KXmodel M, LpNlpSolution *s) {
  const int n = M->nVars;
  const bool quad = M->nQCnnz > 0;
  if (quad ? M->nQCRows <= 0 : !M->pfFuncEval || (M->nNLPobj <= 0 && M->nNLPnnz <= 0)) return;
  bool any = false;
  for (int j = 0; j < n && !any; ++j) any = M->padL[j] == M->padU[j];
  if (!any) return;
  std::vector<double> d;
  try {
    d.assign(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc &) {
    return;
  }
  if (quad) quadratic_reduced_costs(M, s->padX, s->padY, d.data());
  else if (pre_nlp_reduced_costs(M, s->padX, d.data(), s->padY) != 0) return;
  for (int j = 0; j < n; ++j)
    if (M->padL[j] == M->padU[j] && std::isfinite(d[j])) s->padDj[j] = d[j];
}

int conopt_solution(const double *xval, const double *xmar, const int *xbas, const int *,
                    const double *, const double *ymar, const int *ybas, const int *, int n,
                    int m, void *usrmem) {
  KXmodel M = model_of(usrmem);
  LpNlpSolution *s = record(M);
  if (!s || n != M->nVars || m != M->nCons + 1) return 0;
  if (M->pfFuncEval) {
    try {
      std::vector<double> dwork(static_cast<size_t>(n) + 1);
      std::vector<int> iwork(static_cast<size_t>(n) + 1);
      std::vector<double> x(xval, xval + n);
      int errors = 0;
      (void)nlp_install_jacobian(M, x.data(), &errors, dwork.data(), iwork.data(), nullptr, nullptr);
    } catch (const std::bad_alloc &) {
      // The installation only refreshes coefficients; the solution stands without it.
    }
  }
  for (int j = 0; j < n; ++j) {
    s->padX[j] = xval[j];
    s->padDj[j] = xmar[j];
  }
  const int nc = M->nCons;
  for (int i = 0; i < nc; ++i) s->padS[i] = M->padB[i];
  for (int j = 0; j < n; ++j) {
    const int beg = M->paiAcols[j];
    for (int k = beg; k < beg + M->panAcols[j]; ++k) s->padS[M->paiArows[k]] -= M->padAcoef[k] * s->padX[j];
  }

  // Rows with a nonlinear part take their value from the adapter.  A quadratic row's
  // value is already its left-hand side less its right-hand side; any other row's is its
  // whole left-hand side.
  const KXfuncEvalFunc_t f = reinterpret_cast<KXfuncEvalFunc_t>(M->pfFuncEval);
  if (f) {
    const bool quad = M->nQCnnz > 0;
    int newPoint = 1;
    bool failed = false;
    for (int i = 0; i < nc; ++i) {
      const bool nonlinear = quad ? block_row(M, i) : (M->panNLPRowLen && M->panNLPRowLen[i] > 0);
      if (!nonlinear) continue;
      double value = 0.0;
      int errors = 0;
      (void)f(M, M->pvFuncEvalData, 0, i, 1, s->padX, newPoint, nullptr, 0, &value, nullptr, &errors);
      newPoint = 0;
      s->padS[i] = quad ? -value : M->padB[i] - value;
      // A value that is not a number fails like a routine that reports a failure: the
      // point has no row value there, whatever status the solver gave it.
      if (errors > 0 || !std::isfinite(value)) {
        s->nErrorRow = i;
        failed = true;
      }
    }
    const int ms = s->nModelStatus;
    if (failed && (ms == 1 || ms == 3 || ms == 4 || ms == 5 || ms == 8 || ms == 9 || ms == 12)) {
      s->nPrimalStatus = KX_STATUS_UNKNOWN;
      s->nDualStatus = KX_STATUS_UNKNOWN;
      s->nModelStatus = KX_STATUS_NUMERICAL_ERROR;
    }
  }
  s->dPinfeas = nlp_max_row_violation(M, s->padS, nullptr);
  for (int i = 0; i < nc; ++i) s->padY[i] = ymar[i + 1];
  nlp_fixed_column_reduced_costs(M, s);

  const double tol = M->pNlpOptions ? M->pNlpOptions->dFeasTol : 1e-6;
  int basic = 0;
  for (int j = 0; j < n; ++j) {
    switch (xbas[j]) {
      case 2: s->panCstatus[j] = basic++; break;
      case 3: s->panCstatus[j] = KX_BASTYPE_SBAS; break;
      case 0: s->panCstatus[j] = KX_BASTYPE_ATLO; break;
      case 1: s->panCstatus[j] = KX_BASTYPE_ATUP; break;
      default: std::printf("\n fault in conopt solution "); break;
    }
  }
  for (int i = 0; i < nc; ++i) {
    switch (ybas[i + 1]) {
      case 2: s->panRstatus[i] = basic++; break;
      case 3: s->panRstatus[i] = KX_BASTYPE_SBAS; break;
      case 1: s->panRstatus[i] = s->padS[i] > tol ? KX_BASTYPE_SBAS : KX_BASTYPE_ATLO; break;
      case 0: s->panRstatus[i] = s->padS[i] < -tol ? KX_BASTYPE_SBAS : KX_BASTYPE_ATLO; break;
      default: std::printf("\n fault in conopt solution "); break;
    }
  }
  return 0;
}

int conopt_message(int, int dmsg, int nmsg, const int *llen, void *usrmem, const char *msgv,
                   int width) {
  KXmodel M = model_of(usrmem);
  const int level = print_level(M);
  if (level < 2 || !M->pfLogRelay) return 0;
  const int count = level >= 11 ? dmsg : nmsg;
  for (int k = 0; k < count; ++k) {
    const std::string line(msgv + static_cast<size_t>(k) * width, static_cast<size_t>(llen[k]));
    if (level <= 10 && (line.find(COI_BANNER_TITLE) != std::string::npos ||
                        line.find(COI_BANNER_MAKER) != std::string::npos ||
                        line.find(COI_BANNER_PLACE) != std::string::npos))
      continue;
    log_line(M, "\n%s", line.c_str());
  }
  return 0;
}

int conopt_error_message(int rowno, int colno, int, int msglen, void *usrmem, const char *msg) {
  KXmodel M = model_of(usrmem);
  if (print_level(M) < 2 || !M->pfLogRelay) return 0;
  if (rowno == -1) log_line(M, "\nVariable %d : ", colno);
  else if (colno == -1) log_line(M, "\nEquation %d : ", rowno);
  else log_line(M, "\nVariable %d appearing in Equation %d : ", colno, rowno);
  const std::string text(msg, msglen > 0 ? static_cast<size_t>(msglen) : 0);
  log_line(M, "\n%s", text.c_str());
  return 0;
}

int conopt_progress(int, const int *ints, int, const double *reals, const double *, void *usrmem) {
  KXmodel M = model_of(usrmem);
  LpNlpSolution *s = record(M);
  if (!s) return 1;
  const int iter = ints[0], phase = ints[1], ninf = ints[2];
  const double sumInf = reals[0], obj = reals[1], rgmax = reals[2];
  if (print_level(M) >= 1 && M->pfLogRelay) {
    const double k = iter + s->dNlpIterSum;
    if (std::fmod(k, 25.0) == 0.0)
      log_line(M, "\n%6s  %5s  %5s  %16s  %16s  %16s", "Iter", "Phase", "nInf", "Objective",
               "Pinf(sum)", "Dinf(rgmax)");
    log_line(M, "\n%6g  %5u  %5u  %16.8e  %16.8e  %16.8e", k, static_cast<unsigned>(phase),
             static_cast<unsigned>(ninf), obj, sumInf, rgmax);
  }
  s->dNlpIter = iter;
  s->dProgressObj = s->dPobj = s->dDobj = obj;
  s->nProgressInfeasRows = ninf;
  s->dProgressInfeas = s->dPinfeas = sumInf;
  s->dDinfeas = rgmax;
  if (M->nLastError == KXERR_USER_INTERRUPT) return 1;
  const int a = env_callback_dispatch(M, s->tsSolveStart, time_limit(M), KX_LOC_LOCAL_NLP, 1);
  if (a >= 1) {
    M->nLastError = KXERR_TIME_LIMIT_REACHED;
    s->dNlpIter = -(s->dNlpIter + 1.0);
    return 1;
  }
  if (a < 0) {
    // The host asked to stop.  The run may still end at a feasible point, which the
    // status report takes without an error; the stop is kept as the model's last error
    // so that no further pass starts and the solve answers it with 2023.
    if (M->nLastError == 0) M->nLastError = KXERR_USER_INTERRUPT;
    return 1;
  }
  return 0;
}

int conopt_option(int, double *rval, int *ival, int *lval, void *usrmem, char *name) {
  KXmodel M = model_of(usrmem);
  NlpOptions *o = M->pNlpOptions;
  std::memset(name, ' ', 8);
  if (!o) return 0;
  if (o->option_countdown <= 0) {
    o->option_countdown = o->option_count;
    return 0;
  }
  const int k = --o->option_countdown;
  const char *key = "";
  switch (k) {
    case 11: key = "LSSCAL"; *lval = M->pLpOptions ? M->pLpOptions->nScale : 0; break;
    case 10: key = "LSPOST"; *lval = o->nUseSelConEval; break;
    case 9: key = "RTREDG"; *rval = o->dRedGTol; break;
    case 8: key = "LSESLP"; *lval = o->nUseSlp; break;
    case 7: key = "LSANRM"; *lval = o->nUseSteepEdge; break;
    case 6: key = "LSTCRS"; *lval = o->nUseCrash; break;
    case 5: key = "RTOBJR"; *rval = o->rel_obj_tol; break;
    case 4: key = "RTNWMA"; *rval = 2.0 * o->dFeasTol; break;
    case 3: key = "RTNWMI"; *rval = o->dFeasTol; break;
    case 2: key = "LFILOG"; *ival = 1; break;
    case 1: key = "RTMAXJ"; *rval = 1e20; break;
    case 0: key = "RTMAXV"; *rval = 1e20; break;
    default: break;
  }
  std::memcpy(name, key, std::strlen(key));
  return 0;
}
