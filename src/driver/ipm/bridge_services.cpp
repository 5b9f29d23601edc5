// Services of the interior-point bridge: the layer's bound keys for columns and rows,
// its response codes as error codes, the relays it calls back (log, progress, fatal
// error), a starting basis handed to a task, and live progress items while it solves.
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "io/mps_format.h"
#include "driver/ipm/bridge.h"
#include "env/env.h"
#include "model/model.h"
#include "model/row_infinity.h"
#include "model/solution.h"
#include "runtime/callback.h"
#include "env/options/lp_options.h"

namespace {

// Translates between model and layer conventions and answers the calls that come back from the
// layer. Bounds become integer keys with 1e30 as infinity, and response codes become KXERR_*
// values. The relays get an untyped handle and cast it: a ProgressContext for progress, the model
// itself for the log and the fatal report. Progress items are read from the layer's task, the
// solution record or KXgetInfo, as the location and nIpmState decide.
constexpr double kInf = 1e30;

}  // namespace

// Keys: 2 fixed, 4 both sides finite, 0 lower bound only, 1 upper bound only, 3 free. So (0, 1e30)
// gives 0, (-5, -5) gives 2 and (-1e31, 7) gives 1. Fixed needs exact equality; bounds that differ
// in the last digit are a range.
int opt_mosek_bound_key(double l, double u) {
  if (l > -kInf && u < kInf) return u == l ? 2 : 4;
  if (l > -kInf) return 0;
  if (u < kInf) return 1;
  return 3;
}

// The open side is filled with 1e30 or -1e30. b itself is not tested for infinity, so an 'L' row
// with b = 1e30 still gets key 1; row_bounds in mosek_simplex.cpp turns such rows into free ones.
void opt_mosek_row_bounds(char type, double b, int *key, double *lo, double *up) {
  switch (type) {
    case 'L': *key = 1, *lo = -kInf, *up = b; break;
    case 'G': *key = 0, *lo = b, *up = kInf; break;
    case 'E': *key = 2, *lo = b, *up = b; break;
    default: *key = 3, *lo = -kInf, *up = kInf; break;
  }
}

bool opt_mosek_row_never_met(KXmodel m) {
  if (!m || !m->pachConTypes || !m->padB) return false;
  for (int i = 0; i < m->nCons; ++i)
    if (mdl_row_at_infinity(m, i) < 0) return true;
  return false;
}

// Several responses share one error, for example 1290 and 1500 both mean a model that is not
// convex. As unmapped responses give 0 too, a caller that must tell failure from success has to
// look at the response itself.
int opt_mosek_result_code(int response) {
  switch (response) {
    case 1266: return KXERR_INVALID_BASIS;
    case 4001: return KXERR_TIME_LIMIT_REACHED;
    case 4006: case 4020: case 4025: return KXERR_NUMERICAL_INSTABILITY;
    case 1259: case 1290: case 1291: case 1292: case 1293: case 1294: case 1295: case 1296:
    case 1500: return KXERR_MODEL_NOT_CONVEX;
    case 4000: return KXERR_ITERATION_LIMIT_REACHED;
    case 1051: return KXERR_NOT_ENOUGH_MEMORY;
    case 1415: case 1417: case 3000: return KXERR_INTERNAL_ERROR;
    default: return 0;
  }
}

void opt_mosek_log_relay(void *handle, const char *text) {
  KXmodel m = static_cast<KXmodel>(handle);
  if (m && m->pfLogRelay) m->pfLogRelay(m, text, m->pvLogData);
}

int opt_mosek_progress_relay(MSKtask_t, void *context, int code) {
  ProgressContext *c = static_cast<ProgressContext *>(context);
  if (!c || !c->model) return 0;
  KXmodel m = c->model;
  if (!m->pSolution) return 0;
  // Progress codes in this table are reported as crossover, others as barrier.
  static const int kCrossover[] = {0,  3,  5,  6,  19, 23, 24, 28, 29,  34,  37, 39,
                                   40, 53, 57, 66, 68, 85, 91, 104, 106, 111, 115};
  int loc = KX_LOC_BARRIER;
  for (int k : kCrossover)
    if (k == code) loc = KX_LOC_CROSSOVER;
  const double t = m->pdTimeLimit ? *m->pdTimeLimit : -1.0;
  const int a = env_callback_dispatch(m, m->pSolution->tsSolveStart, t, loc, 0);
  // A result of 0 leaves stop as it was. The value is also returned to the layer, which ends the
  // optimizer on a nonzero return; stop then tells the two reasons apart.
  if (a >= 1) c->stop = 1;
  if (a < 0) c->stop = -1;
  return a;
}

// The library never ends the host's process: the model is written to "ejunk1.mps"
// for diagnosis and the notice printed; the failing call then returns an error code.
void opt_mosek_fatal_exit(void *handle, const char *file, int line, const char *message) {
  KXmodel m = static_cast<KXmodel>(handle);
  if (m) (void)mps_write_file(m, "ejunk1.mps", 0, false);
  std::printf("\nFatal error in BARRIER method ");
  std::printf("\nContact Kavor Systems ");
  std::printf("\n file=%s ", file ? file : "");
  std::printf("\n line=%u ", static_cast<unsigned>(line));
  std::printf("\n msg=%s ", message ? message : "");
  if (m) m->nLastError = KXERR_INTERNAL_ERROR;
}

// work takes the rows first, then the columns from index nCons on, as MSK_putsolution gets them
// below. With 3 rows, column 0 lands in work[3].
int opt_mosek_put_start_basis(KXmodel m, MSKtask_t task, const int *cs, const int *rs,
                              int *work) {
  const int nc = m->nCons, nv = m->nVars;
  for (int j = 0; j < nv; ++j) {
    const int b = cs[j];
    // Basic (0 or more) becomes 1, -2 at the upper bound 4, -3 and -4 become 2, and what is left,
    // such as -1, counts as at the lower bound, 3.
    work[nc + j] = b >= 0 ? 1 : b == -2 ? 4 : (b == -3 || b == -4) ? 2 : 3;
  }
  for (int i = 0; i < nc; ++i) {
    const int r = rs[i];
    int k;
    if (r >= 0) k = 1;
    else if (r == -3 || r == -4) k = 2;
    else {
      const char t = m->pachConTypes[i];
      // A nonbasic row sits at the bound its type has: 'L' at the upper (4), 'E' fixed (5), 'N' at
      // none (2), others at the lower (3).
      k = t == 'N' ? 2 : t == 'E' ? 5 : t == 'L' ? 4 : 3;
    }
    work[i] = k;
  }
  const int r = MSK_putsolution(task, 1, work, work + nc, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr);
  if (r == 0) {
    (void)MSK_putnaintparam(task, "MSK_IPAR_SIM_HOTSTART", 2);
    return 0;
  }
  // An interrupt returns 0 and shows up in nLastError alone, so callers have to check that field
  // as well.
  if (r == 4007) {
    m->nLastError = KXERR_USER_INTERRUPT;
    return 0;
  }
  if (r >= 5000) return 0;
  const int e = opt_mosek_result_code(r);
  if (e == KXERR_NOT_ENOUGH_MEMORY) m->nLastError = e;
  return e;
}

// The item decides the type behind result: 1259 and 1260 write an int, the other items handled
// here a double. The caller must pass storage to match.
int opt_mosek_callback_info(KXmodel m, int location, int item, void *result) {
  if (!m || !result) return KXERR_ILLEGAL_NULL_POINTER;
  LpNlpSolution *s = m->pSolution;
  MSKtask_t task = m->pIpmTask;
  auto putI = [&](int v) { *static_cast<int *>(result) = v; };
  auto putD = [&](double v) { *static_cast<double *>(result) = v; };
  auto inf_i = [&](const char *n) {
    int v = 0;
    if (task) (void)MSK_getnaintinf(task, n, &v);
    return v;
  };
  auto inf_d = [&](const char *n) {
    double v = 0.0;
    if (task) (void)MSK_getnadouinf(task, n, &v);
    return v;
  };
  // Primal and dual iterations are added, since a solve may use both simplex methods.
  auto sim_iter = [&]() {
    int a = 0, b = 0;
    if (task) (void)MSK_getnaintinf(task, "MSK_IINF_SIM_PRIMAL_ITER", &a);
    if (task && MSK_getnaintinf(task, "MSK_IINF_SIM_DUAL_ITER", &b) == 0) a += b;
    return a;
  };
  // Live simplex values come from the task, with the sums of earlier runs added: 12 iterations now
  // and dBarIterSum 30 report 42. An item without a case leaves result untouched and still returns
  // 0.
  if (s && s->nConcurrentWinner < 0 && (location == KX_LOC_PRIMAL || location == KX_LOC_DUAL)) {
    switch (item) {
      case 1259: putI(inf_i("MSK_IINF_INTPNT_ITER") + static_cast<int>(s->dBarIterSum)); break;
      case 1365: putD(inf_i("MSK_IINF_INTPNT_ITER") + s->dBarIterSum); break;
      case 1260: putI(sim_iter() + static_cast<int>(s->dSimIterSum)); break;
      case 1366: putD(sim_iter() + s->dSimIterSum); break;
      case 1251: putD(inf_d("MSK_DINF_SOL_BAS_PRIMAL_OBJ")); break;
      case 1252: putD(inf_d("MSK_DINF_SOL_BAS_DUAL_OBJ")); break;
      case 1253: putD(inf_d("MSK_DINF_SOL_BAS_MAX_PBI")); break;
      case 1254: putD(inf_d("MSK_DINF_SOL_BAS_MAX_DPI")); break;
      default: break;
    }
    return 0;
  }
  if (m->nIpmState == 0) return KXgetInfo(m, item, result);
  // In state 2 the values come from the solution record, no longer from the task.
  if (m->nIpmState == 2 && s) {
    switch (item) {
      case 1251: putD(s->dPobj); return 0;
      case 1252: putD(s->dDobj); return 0;
      case 1253: putD(s->dPinfeas); return 0;
      case 1254: putD(s->dDinfeas); return 0;
      case 1259: putI(static_cast<int>(s->dBarIter + s->dBarIterSum)); return 0;
      case 1365: putD(s->dBarIter + s->dBarIterSum); return 0;
      default: return KXgetInfo(m, item, result);
    }
  }
  if (location == KX_LOC_BARRIER) {
    switch (item) {
      case 1251: putD(inf_d("MSK_DINF_INTPNT_PRIMAL_OBJ")); return 0;
      case 1252: putD(inf_d("MSK_DINF_INTPNT_DUAL_OBJ")); return 0;
      case 1253: putD(inf_d("MSK_DINF_INTPNT_PRIMAL_FEAS")); return 0;
      case 1254: putD(inf_d("MSK_DINF_INTPNT_DUAL_FEAS")); return 0;
      case 1259: putI(inf_i("MSK_IINF_INTPNT_ITER") + (s ? static_cast<int>(s->dBarIterSum) : 0)); return 0;
      case 1365:
        if (s) putD(inf_i("MSK_IINF_INTPNT_ITER") + s->dBarIterSum);
        return 0;
      default: return KXgetInfo(m, item, result);
    }
  }
  if (location == KX_LOC_CROSSOVER) {
    switch (item) {
      case 1259: putI(inf_i("MSK_IINF_INTPNT_ITER")); return 0;
      case 1260: putI(inf_i("MSK_IINF_BI_ITER")); return 0;
      case 1365: putD(inf_i("MSK_IINF_INTPNT_ITER")); return 0;
      case 1366: putD(inf_i("MSK_IINF_BI_ITER")); return 0;
      default: return KXgetInfo(m, item, result);
    }
  }
  return 0;
}
