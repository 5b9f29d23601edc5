// Registration of the host's callbacks in the model, and the function-evaluation
// adapter that turns per-row function and gradient callbacks into the combined
// evaluator that the nonlinear code calls.
#include "driver/info/callbacks.h"

#include <algorithm>

#include "model/hook_forward.h"
#include "model/model.h"
#include "nlp/local/nlp_local.h"
#include "runtime/mem.h"
#include "runtime/guard.h"

namespace {

template <typename F>
KXmdlAnyFn any_fn(F f) {
  return reinterpret_cast<KXmdlAnyFn>(f);
}

template <typename F>
F typed_fn(KXmdlAnyFn f) {
  return reinterpret_cast<F>(f);
}

// The row mask of the gradient callbacks: every listed row from -1 (the objective) to
// nCons-1 is marked at row+1; other entries are skipped.
int build_gradient_mask(KXmodel m, int count, const int *rows) {
  char *mask = nullptr;
  if (mem_calloc_chars(&mask, static_cast<mem_count_t>(m->nCons) + 1, MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  for (int i = 0; i < count; ++i) {
    const int r = rows[i];
    if (r >= -1 && r < m->nCons) mask[r + 1] = 1;
  }
  m->pachGradRows = reinterpret_cast<unsigned char *>(mask);
  return 0;
}

// Shared steps of the two gradient setters; fullPartial selects the slot and the
// count rule.
int set_gradient(KXmodel m, KXmdlAnyFn fn, bool fullPartial, void *data, int count,
                 const int *rows) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  KXmdlAnyFn &slot = fullPartial ? m->pfGradcalcFP : m->pfGradcalc;
  const KXmdlAnyFn other = fullPartial ? m->pfGradcalc : m->pfGradcalcFP;
  slot = fn;
  if (!fn) {
    // The user data and the row mask are shared by both gradient slots: removing one
    // callback leaves them to the other while it is still registered.
    if (!other) {
      mem_free(&m->pachGradRows);
      m->pvGradData = nullptr;
    }
    return 0;
  }
  mem_free(&m->pachGradRows);
  m->pvGradData = data;
  const bool everyRow = !rows || (fullPartial ? count == 0 : count < 0);
  if (everyRow) return 0;
  return build_gradient_mask(m, count, rows);
}

bool row_in_mask(KXmodel m, int r) {
  if (!m->pachGradRows) return true;
  if (r < -1 || r >= m->nCons) return false;
  return m->pachGradRows[r + 1] != 0;
}

int work_capacity(KXmodel m, int count) {
  const long long want = 2LL * count + 1000;
  return static_cast<int>(std::min<long long>(static_cast<long long>(m->nVars) + 1, want));
}

}  // namespace

int nlp_funcalc_adapter(KXmodel model, void *data, int base, int row, int mode, double *x,
                        int newPoint, int *cols, int count, double *value, double *jac,
                        int *errors) {
  int dummy = 0;
  int *err = errors ? errors : &dummy;
  const int r = row - base;
  const int changed = newPoint ? -1 : model->nVars;
  const bool wantValue = mode == 1 || mode == 3;
  if (wantValue) {
    const KXfuncalcFunc_t f = typed_fn<KXfuncalcFunc_t>(model->pfFuncalc);
    const int rc = f ? f(model, model->pvFuncalcData, r, x, changed, 0.0, value, nullptr) : 1;
    if (rc != 0) ++*err;
  }
  if (mode <= 1) return 0;
  (void)data;
  const int gradNewPoint = (!wantValue && newPoint) ? 1 : 0;

  if (model->pfGradcalcFP && row_in_mask(model, r)) {
    if (count > model->nGradWorkLen) {
      mem_free(&model->paiGradWork);
      model->nGradWorkLen = 0;
      const int cap = work_capacity(model, count);
      if (mem_calloc_ints(&model->paiGradWork, cap, MEM_HERE) == 0) model->nGradWorkLen = cap;
    }
    // A list longer than the work arrays (more entries than columns) is left to the
    // difference routine rather than written past their end.
    if (model->paiGradWork && count <= model->nGradWorkLen) {
      for (int i = 0; i < count; ++i) model->paiGradWork[i] = cols[i] - base;
      const KXgradcalcFunc_t g = typed_fn<KXgradcalcFunc_t>(model->pfGradcalcFP);
      *err += g(model, model->pvGradData, r, x, model->padL, model->padU, gradNewPoint, count,
                model->paiGradWork, jac);
      return 0;
    }
  } else if (model->pfGradcalc && row_in_mask(model, r)) {
    if (count > model->nGradWorkLen) {
      mem_free(&model->paiGradWork);
      mem_free(&model->padGradWork);
      model->nGradWorkLen = 0;
      const int cap = work_capacity(model, count);
      if (mem_calloc_doubles(&model->padGradWork, cap, MEM_HERE) == 0 &&
          mem_calloc_ints(&model->paiGradWork, cap, MEM_HERE) == 0) {
        model->nGradWorkLen = cap;
      } else {
        mem_free(&model->paiGradWork);
        mem_free(&model->padGradWork);
      }
    }
    if (model->padGradWork && model->paiGradWork && count <= model->nGradWorkLen) {
      for (int i = 0; i < count; ++i) {
        model->padGradWork[i] = jac[cols[i] - base];
        model->paiGradWork[i] = cols[i] - base;
      }
      const KXgradcalcFunc_t g = typed_fn<KXgradcalcFunc_t>(model->pfGradcalc);
      const int rc = g(model, model->pvGradData, r, x, model->padL, model->padU, gradNewPoint,
                       count, model->paiGradWork, model->padGradWork);
      for (int i = 0; i < count; ++i) jac[cols[i] - base] = model->padGradWork[i];
      *err += rc;
      return 0;
    }
  }

  int failures = 0;
  nlp_fd_gradient(model, newPoint, base, x, model->padL, model->padU, jac, count, cols, row + 1,
                  &failures);
  *err += failures;
  return 0;
}

KXAPI int KXsetCallback(KXmodel pModel, KXcallbackFunc_t pfCallback, void *pvUserData) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  // Given on a derived model from inside a host callback, the registration is the
  // host's for the model it solves: it is stored there, which every model forwarding
  // that model's callback reads, and kept on this model too.
  KXmodel target = mdl_hook_target(pModel, HOOK_PROGRESS);
  target->pfCallback = pfCallback;
  target->pvCbData = pvUserData;
  pModel->pfCallback = pfCallback;
  pModel->pvCbData = pvUserData;
  return 0;
}

KXAPI int KXsetMIPCallback(KXmodel pModel, KXmipCallbackFunc_t pfMIPCallback, void *pvUserData) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  KXmodel target = mdl_hook_target(pModel, HOOK_INCUMBENT);
  target->pfMIPCallback = any_fn(pfMIPCallback);
  target->pvMIPCbData = pvUserData;
  pModel->pfMIPCallback = any_fn(pfMIPCallback);
  pModel->pvMIPCbData = pvUserData;
  return 0;
}

KXAPI int KXsetGOPCallback(KXmodel pModel, KXgopCallbackFunc_t pfGOPCallback, void *pvUserData) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  // Given on a model that a global solve derived (the host has its handle only from a
  // callback), the registration is the host's for the model it solves, which every
  // derived model reads at each call; this model keeps it too.
  KXmodel target = mdl_gop_hook_target(pModel);
  target->pfGOPCallback = any_fn(pfGOPCallback);
  target->pvGOPCbData = pvUserData;
  pModel->pfGOPCallback = any_fn(pfGOPCallback);
  pModel->pvGOPCbData = pvUserData;
  return 0;
}

static int set_usercalc(KXmodel pModel, KXusercalcFunc_t pfUsercalc, void *pvUserData) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  pModel->pfUsercalc = any_fn(pfUsercalc);
  pModel->pvUsercalcData = pvUserData;
  return 0;
}

KXAPI int KXsetUsercalc(KXmodel pModel, KXusercalcFunc_t pfUsercalc, void *pvUserData) {
  return run_model_change(pModel, [&] { return set_usercalc(pModel, pfUsercalc, pvUserData); });
}

static int set_fde_callback(KXmodel pModel, KXfuncEvalFunc_t pfFuncEval, void *pvUserData) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  pModel->pfFuncEval = any_fn(pfFuncEval);
  pModel->pvFuncEvalData = pvUserData;
  return 0;
}

KXAPI int KXsetFDECallback(KXmodel pModel, KXfuncEvalFunc_t pfFuncEval, void *pvUserData) {
  return run_model_change(pModel, [&] { return set_fde_callback(pModel, pfFuncEval, pvUserData); });
}

static int set_hessdccalc(KXmodel pModel, KXhessdcFunc_t pfHessdc, void *pvUserData) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  pModel->pfHessdc = any_fn(pfHessdc);
  pModel->pvHessData = pfHessdc ? pvUserData : nullptr;
  return 0;
}

KXAPI int KXsetHessdccalc(KXmodel pModel, KXhessdcFunc_t pfHessdc, void *pvUserData) {
  return run_model_change(pModel, [&] { return set_hessdccalc(pModel, pfHessdc, pvUserData); });
}

static int set_funcalc(KXmodel pModel, KXfuncalcFunc_t pfFuncalc, void *pvUserData) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  pModel->pfFuncalc = any_fn(pfFuncalc);
  pModel->pvFuncalcData = pvUserData;
  if (pfFuncalc) {
    pModel->pfFuncEval = any_fn(&nlp_funcalc_adapter);
    pModel->pvFuncEvalData = pvUserData;
  } else {
    pModel->pfFuncEval = nullptr;
    pModel->pvFuncEvalData = nullptr;
  }
  return 0;
}

KXAPI int KXsetFuncalc(KXmodel pModel, KXfuncalcFunc_t pfFuncalc, void *pvUserData) {
  return run_model_change(pModel, [&] { return set_funcalc(pModel, pfFuncalc, pvUserData); });
}

KXAPI int KXsetGradcalc(KXmodel pModel, KXgradcalcFunc_t pfGradcalc, void *pvUserData,
                        int nRows, int *paiRows) {
  return run_model_change(pModel, [&] {
    return set_gradient(pModel, any_fn(pfGradcalc), false, pvUserData, nRows, paiRows);
  });
}

KXAPI int KXsetGradcalcFullPartial(KXmodel pModel, KXgradcalcFunc_t pfGradcalc,
                                   void *pvUserData, int nRows, int *paiRows) {
  return run_model_change(pModel, [&] {
    return set_gradient(pModel, any_fn(pfGradcalc), true, pvUserData, nRows, paiRows);
  });
}
