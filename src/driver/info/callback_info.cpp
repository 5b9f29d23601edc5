// Queries from inside a callback: the information items corrected for the work that
// runs at the callback's location (KXgetCallbackInfo, KXgetMIPCallbackInfo), and the
// current-progress items of whichever solver runs (KXgetQuickbackInfo,
// KXgetProgressInfo, opt_get_cur_progress_info).
//
// The outer solvers (global optimiser, branch and bound, IIS/IUS analysis, multistart
// search) keep iteration totals per finished sub-solve, so the count of the sub-solve
// that runs is added; the simplex and interior-point stages report live values.
#include <algorithm>
#include <climits>
#include <cstring>

#include "driver/info/callbacks.h"
#include "driver/ipm/bridge.h"
#include "driver/ext_solver.h"
#include "driver/info/items.h"
#include "driver/info/names.h"
#include "driver/info/progress_rules.h"
#include "env/env.h"
#include "env/options/gop_options.h"
#include "model/model.h"
#include "model/reduced_chain.h"
#include "model/solution.h"
#include "runtime/timestamp.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "env/options/lp_options.h"

namespace {

using namespace info_progress;

// ---------------------------------------------------------------------------------
// Values of either kind.

bool item_is_double(int item) {
  // The name table is ordered by identifier: a binary search finds the item's name (the
  // kind is asked on every progress query, one per factorisation in a search).
  int n = 0;
  const InfoName *names = opt_info_names(&n);
  const InfoName *end = names + n;
  const InfoName *it =
      std::lower_bound(names, end, item, [](const InfoName &rec, int id) { return rec.id < id; });
  if (it != end && it->id == item) return std::strstr(it->name, "DINFO") != nullptr;
  switch (item) {
    case KX_DINFO_MIP_FP_DIST:
    case KX_DINFO_MIP_RELGAP:
    case KX_DINFO_MIP_TIME_ROOT:
    case KX_DINFO_MIP_TIME_PRE:
    case KX_DINFO_MIP_SIM_ITER:
    case KX_DINFO_MIP_BAR_ITER:
    case KX_DINFO_MIP_NLP_ITER:
    case KX_DINFO_BAR_ITER:
    case KX_DINFO_SIM_ITER:
    case KX_DINFO_NLP_ITER:
    case KX_DINFO_MIP_TIME_HEU:
    case KX_DINFO_GOP_PFEAS:
    case KX_DINFO_GOP_INTPFEAS:
    case KX_DINFO_CUR_ITER:
    case KX_DINFO_IIS_BAR_ITER:
    case KX_DINFO_IIS_SIM_ITER:
    case KX_DINFO_IIS_NLP_ITER:
    case KX_DINFO_IUS_BAR_ITER:
    case KX_DINFO_IUS_SIM_ITER:
    case KX_DINFO_IUS_NLP_ITER:
    case KX_DINFO_SPX_ITER:
    case KX_DINFO_SPX_POBJ:
    case KX_DINFO_SPX_DOBJ:
    case KX_DINFO_SPX_PINFEAS:
    case KX_DINFO_SPX_DINFEAS:
    case KX_DINFO_MSW_SIM_ITER:
    case KX_DINFO_MSW_BAR_ITER:
    case KX_DINFO_MSW_NLP_ITER: return true;
    default: return false;
  }
}

struct Num {
  bool isDouble = false;
  int i = 0;
  double d = 0.0;
  double value() const { return isDouble ? d : static_cast<double>(i); }
};

// Room for any item's result, a text item included.
struct ResultBuffer {
  alignas(double) char bytes[kInfoStringMax + 1];
};

// Truncation toward zero into the int range; NaN gives INT_MIN.
int clamp_to_int(long double v) {
  if (v != v) return INT_MIN;
  if (v >= static_cast<long double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<long double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// result += addend; a double addend is truncated toward zero for an int result.
void add_to(void *result, bool resultIsDouble, const Num &addend) {
  if (resultIsDouble) {
    *static_cast<double *>(result) += addend.value();
    return;
  }
  int *r = static_cast<int *>(result);
  const long double a = addend.isDouble ? static_cast<long double>(info_trunc(addend.d))
                                        : static_cast<long double>(addend.i);
  *r = clamp_to_int(static_cast<long double>(*r) + a);
}

void put(void *result, int item, const Num &v) {
  if (item_is_double(item))
    info_put_double(result, v.value());
  else
    info_put_int(result, v.isDouble ? info_trunc(v.d) : v.i);
}

// ---------------------------------------------------------------------------------
// Working states.

struct Flags {
  bool G, M, N, S, I, L, X;
};

bool iis_running(KXmodel m) { return m && m->pIisResult && m->pIisResult->nDone; }
bool ius_running(KXmodel m) { return m && m->pIusResult && m->pIusResult->nDone; }

Flags flags_of(KXmodel m) {
  Flags f{};
  const LpOptions *lp = m->pLpOptions;
  f.G = m->pGopOptions && m->pGopOptions->flg_in_gop;
  f.M = lp && lp->nBnbMode;
  f.N = lp && lp->nNlpIterMode != 0;
  f.S = m->nInMultistart != 0;
  f.I = iis_running(m) || iis_running(m->pParentModel);
  f.L = m->pSolution && m->pSolution->nFinalCallback;
  f.X = m->pExtSolverData && lp && lp->nUseExternal;
  return f;
}

// ---------------------------------------------------------------------------------
// Location groups and iteration triples.

enum Group {
  kOther,
  kSimplex,
  kBarrier,
  kCrossover,
  kLocalNlp,
  kMip,
  kMultistart,
  kLoading,
  kPresolve
};

Group group_of(int loc) {
  switch (loc) {
    case KX_LOC_PRIMAL:
    case KX_LOC_DUAL: return kSimplex;
    case KX_LOC_BARRIER: return kBarrier;
    case KX_LOC_CROSSOVER: return kCrossover;
    case KX_LOC_LOCAL_NLP:
    case KX_LOC_NLP_EVAL: return kLocalNlp;
    case KX_LOC_MIP: return kMip;
    case KX_LOC_MULTISTART:
    case KX_LOC_NLP_DRIVER: return kMultistart;
    case KX_LOC_INSTR_LOAD_BEGIN:
    case KX_LOC_LRW_BUILD:
    case KX_LOC_INSTR_LOAD_END: return kLoading;
    case KX_LOC_PRESOLVE: return kPresolve;
    default: return kOther;
  }
}

// Position of an item in an iteration triple (info_progress): simplex, barrier, nonlinear.
int pos_in(const int (&triple)[3], int item) {
  for (int p = 0; p < 3; ++p)
    if (triple[p] == item) return p;
  return -1;
}

// The external engine's value of an item.
int ext_info(KXmodel m, int item, void *result) {
  const ExtSolverRecord *rec = m->pEnv ? m->pEnv->extSolver : nullptr;
  if (!rec || !rec->getInfo) return KXERR_INFORMATION_NOT_AVAILABLE;
  return rec->getInfo(m, m->pExtSolverData, item, result);
}

// Reads an item into a Num: through KXgetCallbackInfo at the location (live), through
// KXgetInfo (stored), or from the interior-point bridge.
enum Source { kLive, kStored, kIpm };

int read_item(KXmodel m, int loc, Source src, int item, Num *out) {
  ResultBuffer buf;
  std::memset(buf.bytes, 0, sizeof(buf.bytes));
  int rc;
  switch (src) {
    case kLive: rc = KXgetCallbackInfo(m, loc, item, buf.bytes); break;
    case kStored: rc = KXgetInfo(m, item, buf.bytes); break;
    default: rc = opt_mosek_callback_info(m, loc, item, buf.bytes); break;
  }
  out->isDouble = item_is_double(item);
  if (out->isDouble)
    std::memcpy(&out->d, buf.bytes, sizeof(double));
  else
    std::memcpy(&out->i, buf.bytes, sizeof(int));
  return rc;
}

// Adds item X to the result; on failure the result keeps its value.
int add_item(KXmodel m, int loc, Source src, int x, int item, void *result) {
  Num v;
  const int rc = read_item(m, loc, src, x, &v);
  if (rc) return rc;
  add_to(result, item_is_double(item), v);
  return 0;
}

// The count of the sub-solve that runs, at triple position p: the MIP double count
// while branch and bound runs, else the model's own LP count outside a multistart
// search, else the multistart total.
int running_item(const Flags &f, int p) {
  if (f.M) return kMipDbl[p];
  if (!f.S) return kOwnLp[p];
  return kMsw[p];
}

// At the crossover an addend of the own barrier count comes from the interior-point
// bridge.
Source source_for(Group g, int x) {
  return (g == kCrossover && x == KX_IINFO_BAR_ITER) ? kIpm : kLive;
}

// The clamp of KX_IINFO_MIP_SIM_ITER, whose stored value can be negative before the
// first LP.
int add_mip_sim_iter(KXmodel m, int loc, Group g, int x, void *result) {
  int *r = static_cast<int *>(result);
  const int stored = *r;
  Num v;
  const int rc = read_item(m, loc, source_for(g, x), x, &v);
  if (rc) return rc;
  const long double a = v.isDouble ? static_cast<long double>(info_trunc(v.d))
                                   : static_cast<long double>(v.i);
  if (g == kBarrier || g == kCrossover) {
    *r = clamp_to_int((stored < 1 ? 0.0L : static_cast<long double>(stored)) + a);
    return 0;
  }
  if (g == kLocalNlp && stored >= INT_MAX) return 0;
  const int sum = clamp_to_int(static_cast<long double>(stored) + a);
  *r = sum < 1 ? 0 : sum;
  return 0;
}

// Corrections of the simplex, barrier, crossover and local NLP groups.
int correct_solver_stage(KXmodel m, int loc, Group g, const Flags &f, int item, void *result) {
  int p;
  if (f.G && (p = pos_in(kGop, item)) >= 0) {
    const int x = running_item(f, p);
    return add_item(m, loc, source_for(g, x), x, item, result);
  }
  if (f.I && (p = pos_in(kIis, item)) >= 0)
    return add_item(m, loc, kLive, running_item(f, p), item, result);
  if (f.M && (p = pos_in(kMipInt, item)) >= 0) {
    const int x = f.S ? kMsw[p] : kOwnLp[p];
    if (item == KX_IINFO_MIP_SIM_ITER) return add_mip_sim_iter(m, loc, g, x, result);
    return add_item(m, loc, source_for(g, x), x, item, result);
  }
  if (f.M && (p = pos_in(kMipDbl, item)) >= 0) {
    const int x = f.S ? kMsw[p] : kOwnLp[p];
    return add_item(m, loc, source_for(g, x), x, item, result);
  }
  if ((p = pos_in(kMsw, item)) >= 0) {
    const bool applies = g == kLocalNlp ? (f.S && f.N) : f.S;
    if (!applies) return 0;
    const int x = kOwnLp[p];
    return add_item(m, loc, source_for(g, x), x, item, result);
  }

  if (item == KX_IINFO_MODEL_STATUS) {
    if (!f.S) return 0;
    return KXgetInfo(m, KX_IINFO_NLP_LAST_STATUS, result);
  }

  const bool objItem = item >= KX_DINFO_POBJ && item <= KX_DINFO_DINFEAS;
  switch (g) {
    case kSimplex:
      if (item == KX_IINFO_SIM_ITER) {
        if (f.L) return 0;
        if (!f.X) return KXgetInfo(m, KX_IINFO_SPX_ITER, result);
        // The engine's count plus the count carried over from earlier stages.
        ResultBuffer buf;
        std::memset(buf.bytes, 0, sizeof(buf.bytes));
        const int rc = ext_info(m, item, buf.bytes);
        if (rc) return rc;
        int engine = 0;
        std::memcpy(&engine, buf.bytes, sizeof(int));
        long double total = engine;
        if (m->pSolution) total += info_trunc(m->pSolution->dSimIterSum);
        info_put_int(result, clamp_to_int(total));
        return 0;
      }
      if (objItem) {
        if (f.L) return 0;
        if (!f.X) return KXgetInfo(m, KX_DINFO_SPX_POBJ + (item - KX_DINFO_POBJ), result);
        return ext_info(m, item, result);
      }
      if (item == KX_IINFO_ELAPSED_TIME && !f.L && m->pSolution) {
        // The record's elapsed time is written when the solve ends; while it runs the
        // time since its start is the elapsed time.
        info_put_int(result, tim_seconds(tim_diff(tim_now(), m->pSolution->tsSolveStart)));
        return 0;
      }
      return 0;
    case kBarrier:
      if (item == KX_IINFO_BAR_ITER || objItem) return opt_mosek_callback_info(m, loc, item, result);
      return 0;
    case kCrossover:
      if (item == KX_IINFO_SIM_ITER || objItem) return opt_mosek_callback_info(m, loc, item, result);
      return 0;
    case kLocalNlp:
      if ((p = pos_in(kOwnLp, item)) >= 0 && m->pSolution && f.N) {
        const LpNlpSolution *s = m->pSolution;
        const double carried[3] = {s->dSimIterSum, s->dBarIterSum, s->dNlpIterSum};
        Num v;
        v.isDouble = true;
        v.d = carried[p];
        add_to(result, false, v);
      }
      return 0;
    default: return 0;
  }
}

// Corrections of the MIP group: the global and IIS totals take the MIP counts.
int correct_mip(KXmodel m, int loc, const Flags &f, int item, void *result) {
  if (!f.M) return 0;
  int p = pos_in(kGop, item);
  if (p < 0) p = pos_in(kIis, item);
  if (p < 0) return 0;
  return add_item(m, loc, kStored, kMipDbl[p], item, result);
}

// Corrections of the multistart group.
int correct_multistart(KXmodel m, int loc, const Flags &f, int item, void *result) {
  int p;
  if ((f.G && (p = pos_in(kGop, item)) >= 0) || (f.I && (p = pos_in(kIis, item)) >= 0)) {
    if (f.M) return add_item(m, loc, kLive, kMipDbl[p], item, result);
    if (f.S) return add_item(m, loc, kLive, kMsw[p], item, result);
    return 0;
  }
  if (f.M && f.S) {
    if ((p = pos_in(kMipInt, item)) >= 0) {
      if (item == KX_IINFO_MIP_SIM_ITER)
        return add_mip_sim_iter(m, loc, kMultistart, kMsw[p], result);
      return add_item(m, loc, kLive, kMsw[p], item, result);
    }
    if ((p = pos_in(kMipDbl, item)) >= 0) return add_item(m, loc, kLive, kMsw[p], item, result);
  }
  return 0;
}

// The instruction-list loader's progress.  The loader keeps no progress figures in
// the model yet, so only the nonlinear row and column counts are known.
int loading_item(KXmodel m, int item, void *result) {
  switch (item) {
    case KX_DINFO_GEN_PERCENT: info_put_double(result, m->dGenPercent); return 0;
    case KX_IINFO_GEN_NONZ_TTL: info_put_int(result, m->nGenNonzTotal); return 0;
    case KX_IINFO_GEN_NONZ_NL: info_put_int(result, m->nGenNonzNl); return 0;
    case KX_IINFO_GEN_ROW_NL: info_put_int(result, m->nNLPCons); return 0;
    case KX_IINFO_GEN_VAR_NL: info_put_int(result, m->nNLPVars); return 0;
    default: return KXERR_INFORMATION_NOT_AVAILABLE;
  }
}

// Presolve progress, only while presolve runs.
int presolve_item(KXmodel m, int item, void *result) {
  if (m->nPreActive != 1 || item < KX_IINFO_PRE_PASS || item > KX_IINFO_PRE_NUM_AUX)
    return KXERR_INFORMATION_NOT_AVAILABLE;
  *static_cast<int *>(result) = m->anPreProgress[item - KX_IINFO_PRE_PASS];
  return 0;
}

// Applies a rule for `item` into result, reading through `src`.
int apply_rule(KXmodel m, int loc, Source src, const Rule &rule, int item, void *result) {
  switch (rule.kind) {
    case kNotAvail: return KXERR_INFORMATION_NOT_AVAILABLE;
    case kPass: return KXgetInfo(m, item, result);
    case kConst: {
      Num v;
      v.isDouble = true;
      v.d = rule.constant;
      put(result, item, v);
      return 0;
    }
    case kItem: return src == kLive ? KXgetCallbackInfo(m, loc, rule.items[0], result)
                                    : KXgetInfo(m, rule.items[0], result);
    case kOneThen:
      info_put_double(result, 1.0);
      return KXgetInfo(m, rule.items[0], result);
    case kParamMinus: {
      int maxSearch = 0;
      int rc = KXgetModelIntParameter(m, KX_IPARAM_NLP_MAXLOCALSEARCH, &maxSearch);
      if (rc) return rc;
      Num pass;
      rc = read_item(m, loc, src, rule.items[0], &pass);
      if (rc) return rc;
      info_put_int(result, clamp_to_int(static_cast<long double>(maxSearch) - pass.i));
      return 0;
    }
    case kSum:
    case kSeqSum: {
      long double sum = 0.0L;
      int code = 0;
      for (int k = 0; k < rule.count; ++k) {
        Num v;
        const int rc = read_item(m, loc, src, rule.items[k], &v);
        if (rule.kind == kSeqSum && rc) return rc;
        if (k == 0 || rc < code) code = rc;
        sum += v.value();
      }
      if (item_is_double(item)) {
        info_put_double(result, static_cast<double>(sum));
      } else {
        // A sum of doubles is truncated toward zero; every int total saturates.
        info_put_int(result, clamp_to_int(sum));
      }
      return code;
    }
  }
  return KXERR_INFORMATION_NOT_AVAILABLE;
}

}  // namespace

KXAPI int KXgetCallbackInfo(KXmodel pModel, int nLocation, int nQuery, void *pvResult) {
  if (!pModel || !pvResult) return KXERR_ILLEGAL_NULL_POINTER;
  ReducedChainHold hold(pModel);
  const Group g = group_of(nLocation);
  if (g == kLoading) return loading_item(pModel, nQuery, pvResult);
  if (g == kPresolve) return presolve_item(pModel, nQuery, pvResult);
  const int r = KXgetInfo(pModel, nQuery, pvResult);
  if (r) return r;
  const Flags f = flags_of(pModel);
  switch (g) {
    case kSimplex:
    case kBarrier:
    case kCrossover:
    case kLocalNlp: return correct_solver_stage(pModel, nLocation, g, f, nQuery, pvResult);
    case kMip: return correct_mip(pModel, nLocation, f, nQuery, pvResult);
    case kMultistart: return correct_multistart(pModel, nLocation, f, nQuery, pvResult);
    default: return r;
  }
}

KXAPI int KXgetMIPCallbackInfo(KXmodel pModel, int nQuery, void *pvResult) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  const bool served = nQuery == KX_DINFO_PINFEAS ||
                      (nQuery >= KX_IINFO_MIP_STATUS && nQuery <= KX_IINFO_MIP_NUM_TOTAL_CUTS) ||
                      nQuery == KX_IINFO_MIP_SOLSTATUS_LAST_BRANCH ||
                      nQuery == KX_DINFO_MIP_SOLOBJVAL_LAST_BRANCH ||
                      (nQuery >= KX_DINFO_MIP_SIM_ITER && nQuery <= KX_DINFO_MIP_NLP_ITER);
  if (!served) return KXERR_INFORMATION_NOT_AVAILABLE;
  return KXgetCallbackInfo(pModel, KX_LOC_MIP, nQuery, pvResult);
}

int opt_get_cur_progress_info(KXmodel model, int item, void *result) {
  if (!model || !result) return KXERR_ILLEGAL_NULL_POINTER;
  int modelClass = 0;
  const int rc = KXgetInfo(model, KX_IINFO_MODEL_TYPE, &modelClass);
  if (rc) return rc;
  Mapping map = kPlain;
  if (model->pGopSolution)
    map = kMapGop;
  else if (model->pMipSolution)
    map = kMapMip;
  else if (model->pSolution && model->pSolution->nMswGlobalEst)
    map = kMapLpMsw;
  else if (model->pIisResult)
    map = kMapIis;
  else if (model->pIusResult)
    map = kMapIus;
  if (!is_progress_item(item)) return KXgetInfo(model, item, result);
  return apply_rule(model, 0, kStored, stored_rule(map, item), item, result);
}

KXAPI int KXgetQuickbackInfo(KXmodel pModel, int nLocation, int nQuery, void *pvResult) {
  if (!pModel || !pvResult) return KXERR_ILLEGAL_NULL_POINTER;
  ReducedChainHold hold(pModel);
  // A sub-model of a running stochastic solve: the stochastic record answers.
  StocData *served = pModel->pStocServed;
  if (!served && pModel->pParentModel) served = pModel->pParentModel->pStocServed;
  if (served && served->results.in_cb_query == 0)
    return sp_callback_info(served, pModel, nLocation, nQuery, pvResult);
  const Flags f = flags_of(pModel);
  const LpOptions *lp = pModel->pLpOptions;
  const bool ownAnalysis = iis_running(pModel) || ius_running(pModel);
  const bool driverMarked = lp && (lp->nDualSolveMode || lp->nLpDriverActive);
  if (!f.G && !ownAnalysis && !f.M && !f.N && !f.S && !driverMarked && pModel->nIpmState == 0)
    return opt_get_cur_progress_info(pModel, nQuery, pvResult);

  Mapping map = kPlain;
  if (iis_running(pModel) || iis_running(pModel->pParentModel))
    map = kMapIis;
  else if (ius_running(pModel) || ius_running(pModel->pParentModel))
    map = kMapIus;
  else if (f.G)
    map = kMapGop;
  else if (f.M)
    map = kMapMip;
  else if (f.S)
    map = kMapMultistart;
  if (!is_progress_item(nQuery)) return KXERR_INFORMATION_NOT_AVAILABLE;
  return apply_rule(pModel, nLocation, kLive, live_rule(map, nQuery, nLocation), nQuery, pvResult);
}

KXAPI int KXgetProgressInfo(KXmodel pModel, int nLocation, int nQuery, void *pvResult) {
  return KXgetQuickbackInfo(pModel, nLocation, nQuery, pvResult);
}
