// KXsolveSP and the driver of a stochastic solve: the event tree, the benchmark and
// wait-and-see solves, the deterministic equivalent or a decomposition, EVPI and EVMU,
// and the closing report.  A tree too large to build exactly is sampled (when a sample
// size is set) and the sampled copy solved instead.
#include <cmath>
#include <vector>

#include "model/model.h"
#include "runtime/guard.h"
#include "stoch/deteq.h"
#include "stoch/event_tree_ops.h"
#include "stoch/scenario_services.h"
#include "stoch/sp_solve.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_services.h"
#include "stoch/wait_see.h"

namespace {

bool solved(int status) { return status == 1 || status == 2 || status == 5 || status == 8; }

int sense_of(const StocData *s) {
  if (s->results.objsense) return s->results.objsense;
  if (s->stoc.objsense) return s->stoc.objsense;
  return s->model && s->model->nObjSense ? s->model->nObjSense : 1;
}

// Stage of stochastic parameter i.
int spar_stage(const StocData *s, int i) {
  const SparTable *t = s->stoc.spar_table;
  if ((s->stoc.sflags & SP_SF_ILIST) && t && i < t->count) return t->entries[i].stage;
  return s->spars && i < s->spars->count ? s->spars->stage[i] : -1;
}

// The counters of one solve start from zero.
void reset_results(StocData *s) {
  StocResults &r = s->results;
  r.status = KX_STATUS_UNKNOWN;
  r.solve_time = 0.0;
  r.sim_iter = r.bar_iter = r.nlp_iter = 0;
  r.sbd_count_a = r.sbd_count_b = r.sbd_count_c = 0;
  r.ws_min = 1e30;
  r.ws_max = -1e30;
  for (int &c : r.ws_counts) c = 0;
}

// Steps 7 to 10 of the driver; *local receives the status.
int run(StocData *s, int *local, int *method) {
  StocStruct *st = &s->stoc;
  StocResults &r = s->results;
  int rc = 0;
  for (int t = 0; t < st->nstages && !rc; ++t) rc = spc_reset_stage_values(st, t);
  if (rc) return rc;
  rc = spc_solve_benchmark(s, s->opt.benchmark_scen);
  if (rc && rc != KXERR_MODEL_ALREADY_LOADED) return rc;
  const bool chance = s->chance.count > 0;
  const int sense = sense_of(s);
  if (s->opt.calc_evpi) {
    rc = spc_solve_wait_see(s);
    if (r.status == KX_STATUS_INFEASIBLE || r.status == KX_STATUS_UNBOUNDED) {
      const bool infeasible = r.status == KX_STATUS_INFEASIBLE;
      r.obj = r.ws_obj = r.ev_obj = (infeasible ? sense : -sense) * 1e30;
      r.dinfeas = infeasible ? 0.0 : 1.0;
      r.pinfeas = infeasible ? 1.0 : 0.0;
      *local = r.status;
      // An infeasible scenario makes the program infeasible.  An unbounded one does
      // not decide it: the first-stage columns that one scenario drives to infinity
      // may be bounded by the rows of another, so the method solves the program and
      // gives its verdict.
      if (!chance && infeasible) return 0;
    } else if (rc == KXERR_ITERATION_LIMIT_REACHED || rc == KXERR_TIME_LIMIT_REACHED || rc == KXERR_USER_INTERRUPT) {
      return rc;
    }
  }
  int m = s->opt.method;
  *method = m;
  s->opt.deteq_method = -1;
  if (chance) {
    if (m == 1) return KXERR_SOLVER_TYPE_NOT_KNOWN;
    if (m == 3) {
      s->opt.deteq_method = 3;
      m = 0;
    }
  }
  if (m == -1) {
    m = 0;
    rc = sp_set_int_option(s, KX_IPARAM_STOC_METHOD, 0);
    if (rc) return rc;
  }
  int status = KX_STATUS_UNKNOWN;
  switch (m) {
    case 0: rc = spc_solve_deteq(s, &status); break;
    case 1: case 3: rc = spc_solve_decomp(s, m, &status); break;
    case 2: rc = KXERR_FEATURE_NOT_YET_SUPPORTED; break;
    default: rc = KXERR_PARAMETER_OUT_OF_RANGE;
  }
  *local = status;
  return rc;
}

}  // namespace

int spc_report_sizes(StocData *s) {
  if (!s || !s->log_fn) return 0;
  int nodes = 0, S = 0, ic = 0, ir = 0, er = 0, ec = 0, nac = 0, wc = 0, K = 0, ccRows = 0;
  int rc = sp_get_info(s, 2223, -1, &nodes);
  if (!rc) rc = sp_get_info(s, 2220, -1, &S);
  if (!rc) rc = sp_get_info(s, 2230, -1, &ic);
  if (!rc) rc = sp_get_info(s, 2232, -1, &ir);
  if (!rc) rc = sp_get_info(s, 2236, -1, &er);
  if (!rc) rc = sp_get_info(s, 2234, -1, &ec);
  if (!rc) rc = sp_get_info(s, 2239, -1, &nac);
  if (!rc) rc = sp_get_info(s, 2238, -1, &wc);
  if (!rc) rc = sp_get_info(s, 2299, -1, &K);
  if (!rc) rc = sp_get_info(s, 2300, -1, &ccRows);
  if (rc) return rc;
  sp_log(s, 2, "\nEvent tree has %d scenarios over %d nodes.", S, nodes);
  if (K == 0) {
    sp_log(s, 2, "\nimplicit deteq would have %d cons, %d vars.", ir, ic);
    sp_log(s, 2, "\nwait&see model would have %d cons, %d vars.", er - nac, wc);
    sp_log(s, 2, "\nexplicit deteq would have %d cons, %d vars.", er, ec);
  } else {
    sp_log(s, 2, "\nchance deteq would have %d cons, %d vars.", (S - 1) * ccRows + K + s->stoc.nrows,
           S * K + s->stoc.ncols);
    sp_log(s, 2, "\nwait&see model would have %d cons, %d vars.", er - nac, wc);
  }
  return 0;
}

int spc_solve_main(StocData *s, int *status) {
  if (!s) return KXERR_ILLEGAL_NULL_POINTER;
  StocResults &r = s->results;
  int local = KX_STATUS_UNKNOWN;
  reset_results(s);
  r.clock_start = sp_clock_seconds();
  r.clock_mark = r.clock_start;
  r.start_stamp = tim_now();
  int method = -1;
  spc_write_debug_copies(s);
  int rc = KXgetModelIntParameter(s->model, KX_IPARAM_LP_PRINTLEVEL, &s->opt.lp_print_level);
  if (!rc) rc = KXgetModelIntParameter(s->model, KX_IPARAM_MIP_PRINTLEVEL, &s->opt.mip_print_level);
  if (!rc && !(s->flags & SP_F_TREE_BUILT)) rc = spc_build_event_tree(s);
  if (!rc) {
    (void)spc_report_sizes(s);
    sp_log(s, 1, "\nSP solver is initializing.\n");
    r.clock_start = sp_clock_seconds();
    r.clock_mark = r.clock_start;
    rc = run(s, &local, &method);
  }
  r.clock_end = sp_clock_seconds();
  r.solve_time = r.clock_end - r.clock_mark;
  r.total_time = r.clock_end - r.clock_start;
  r.status = local;
  if (status) *status = local;
  r.read_status = rc;
  const int sense = sense_of(s);
  if (solved(local)) {
    // Without a finite wait-and-see value (the pass was not asked for, or a scenario
    // infeasible, unbounded or undetermined on its own stopped it) there is no EVPI.
    r.evpi = std::fabs(r.ws_obj) < 1e30 ? (r.obj - r.ws_obj) * sense : 1e30;
    // Without a benchmark solution there is no expected result of using it.
    r.evmu = (s->flags & 0x01) ? sense * (r.ev_obj - r.obj) : 1e30;
  } else {
    r.evpi = r.evmu = 0.0;
  }
  if (!(s->flags & 0x20)) (void)spc_report_evpi(s);
  if (method >= 0) s->opt.method = method;
  return rc;
}

int spc_sample_sizes(StocData *s, int *sizes, int fallback) {
  const int T = s->stoc.nstages;
  for (int t = 0; t < T; ++t) sizes[t] = 0;
  int nspars = 0;
  int rc = sp_get_info(s, KX_IINFO_NUM_SPARS, -1, &nspars);
  if (rc) return rc;
  const int t0 = s->chance.count > 0 ? 0 : 1;
  const int perSpar = s->opt.nsample_spar, perStage = s->opt.nsample_stage;
  if (perSpar > 0) {
    if (perStage > 0) return KXERR_DEFAULT_SAMPLE_SIZES_IN_CONFLICT;
    for (int i = 0; i < nspars; ++i) {
      const int t = spar_stage(s, i);
      if (t < t0 || t >= T) continue;
      const long long grown = static_cast<long long>(sizes[t] == 0 ? 1 : sizes[t]) * perSpar;
      if (grown > 0x7fffffff) return KXERR_EVENT_TREE_EXCEEDS_MAXIMUM_SCENARIOS;
      sizes[t] = static_cast<int>(grown);
    }
    return 0;
  }
  if (perStage > 0) {
    for (int t = t0; t < T; ++t) sizes[t] = perStage;
    return 0;
  }
  return fallback;
}

KXAPI int KXsolveSP(KXmodel pModel, int *pnStatus) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  return run_model_change(pModel, [&] {
    // The status is written by the driver (also after a failed solve), not by the
    // checks before it.
    if (!pModel->pStocData) {
      pModel->nLastError = KXERR_STOCHASTIC_DATA_NOT_LOADED;
      return KXERR_STOCHASTIC_DATA_NOT_LOADED;
    }
    int preheu = 0;
    int rc = KXgetModelIntParameter(pModel, KX_IPARAM_MIP_PREHEU_LEVEL, &preheu);
    if (!rc) rc = KXsetModelIntParameter(pModel, KX_IPARAM_MIP_PREHEU_LEVEL, 0);
    if (rc) return rc;
    const int mark = pModel->nStocSubModel;
    pModel->nStocSubModel = 1;
    StocData *s = pModel->pStocData;
    if (s->sampled) {
      spc_copy_options(s->sampled, s);
      rc = spc_solve_main(s->sampled, pnStatus);
    } else {
      rc = spc_solve_main(s, pnStatus);
      if (rc == KXERR_TOO_MANY_SCENARIOS_FOR_SOLVER || rc == KXERR_EVENT_TREE_EXCEEDS_MAXIMUM_SCENARIOS) {
        std::vector<int> sizes(static_cast<size_t>(s->stoc.nstages) + 1, 0);
        rc = spc_sample_sizes(s, sizes.data(), rc);
        if (!rc) rc = spc_set_sample_sizes(s, sizes.data());
        if (!rc) {
          if (s->sampled) {
            spc_copy_options(s->sampled, s);
            rc = spc_solve_main(s->sampled, pnStatus);
          } else {
            // Sampling that ends without a sampled copy solved nothing: not a success.
            if (pnStatus) *pnStatus = KX_STATUS_UNKNOWN;
            rc = KXERR_INTERNAL_ERROR;
          }
        }
      }
    }
    pModel->nStocSubModel = mark;
    (void)KXsetModelIntParameter(pModel, KX_IPARAM_MIP_PREHEU_LEVEL, preheu);
    pModel->nLastError = rc;
    return rc;
  });
}
