// KXgetInfo: one scalar result of a model by item identifier.  The item groups live
// in info_items_*.cpp and info_size.cpp; this file dispatches, and answers the
// parameter items, the descriptive strings, the model class and the last error.
#include <cstring>

#include "driver/info/items.h"
#include "env/options/gop_options.h"
#include "model/model.h"
#include "model/reduced_chain.h"

namespace {

// Copies at most kInfoStringMax characters of a fixed-size text field.
void put_text(void *result, const char *text, std::size_t field) {
  char *out = static_cast<char *>(result);
  std::size_t n = text ? strnlen(text, field) : 0;
  if (n > static_cast<std::size_t>(kInfoStringMax)) n = kInfoStringMax;
  if (n) std::memcpy(out, text, n);
  out[n] = '\0';
}

int model_file_name(KXmodel m, void *result) {
  const int rc = opt_stoc_info(m, 2004, 0, result);
  if (rc != KXERR_INFORMATION_NOT_AVAILABLE) return rc;
  put_text(result, m->szModelFileName, sizeof(m->szModelFileName));
  return 0;
}

// 10 linear, 11 quadratic, 12 conic, 14 nonlinear; 15, 16, 17, 19 with integer columns.
int model_class(KXmodel m, int *result) {
  const int items[] = {KX_IINFO_NUM_BIN,        KX_IINFO_NUM_INT,       KX_IINFO_NUM_QC_NONZ,
                       KX_IINFO_NUM_NLP_NONZ,   KX_IINFO_NUM_NLPOBJ_NONZ, KX_IINFO_NUM_CONE_NONZ,
                       KX_IINFO_NUM_VARS,       KX_IINFO_NUM_CONS};
  int v[8] = {0};
  for (int i = 0; i < 8; ++i) {
    const int rc = KXgetInfo(m, items[i], &v[i]);
    if (rc) return rc;
  }
  const int nBin = v[0], nInt = v[1], nQc = v[2], nNlp = v[3], nNlpObj = v[4], nCone = v[5];
  int cls = 0;  // linear
  if (nQc > 0) cls = 1;
  if (nCone > 0) cls = 2;
  if (nNlp + nNlpObj > 0) cls = 4;
  *result = (nBin > 0 || nInt > 0 ? 15 : 10) + cls;
  return 0;
}

int string_and_class_item(KXmodel m, int item, void *result, int *rc) {
  switch (item) {
    case KX_IINFO_ERR_OPTIM: info_put_int(result, m->nLastError); *rc = 0; return 1;
    case KX_SINFO_MODEL_FILENAME: *rc = model_file_name(m, result); return 1;
    case KX_SINFO_MODEL_SOURCE:
      put_text(result, m->szModelPath, sizeof(m->szModelPath));
      *rc = 0;
      return 1;
    case KX_IINFO_MODEL_TYPE: *rc = model_class(m, static_cast<int *>(result)); return 1;
    case KX_IINFO_MODEL_TYPE_GOP:
      if (m->nGopInfoCache != -1) {
        info_put_int(result, m->nGopInfoCache);
        *rc = 0;
      } else {
        *rc = model_class(m, static_cast<int *>(result));
      }
      return 1;
    default: return 0;
  }
}

int size_and_stats_item(KXmodel m, int item, void *result, int *rc) {
  if (item == KX_IINFO_NUM_SPARS) {
    *rc = opt_stoc_info(m, item, -1, result);
    return 1;
  }
  if (opt_is_size_info_item(item)) {
    *rc = opt_get_size_info(m, item, static_cast<int *>(result));
    return 1;
  }
  if (opt_is_stats_info_item(item)) {
    *rc = opt_get_stats_info(m, item, static_cast<int *>(result));
    return 1;
  }
  return 0;
}

bool gop_working_model(KXmodel m) { return m->pGopOptions && m->pGopOptions->flg_in_gop; }

}  // namespace

double info_primal_bound(KXmodel model) { return model->nObjSense * 1e30; }
double info_dual_bound(KXmodel model) { return -model->nObjSense * 1e30; }

// Items the model does not answer itself go to the stochastic information query.  A
// model without stochastic data has none of them; the query would create the data.
int opt_stoc_info(KXmodel m, int item, int index, void *result) {
  if (!m->pStocData) return KXERR_INFORMATION_NOT_AVAILABLE;
  return KXgetStocInfo(m, item, index, result);
}

KXAPI int KXgetInfo(KXmodel pModel, int nQuery, void *pvResult) {
  if (!pModel || !pvResult) return KXERR_ILLEGAL_NULL_POINTER;
  ReducedChainHold hold(pModel);
  if (nQuery == KX_IINFO_PARENT_MODEL) {
    *static_cast<KXmodel *>(pvResult) = pModel->pParentModel;
    return 0;
  }
  KXmodel m = pModel;
  // A working model of the global optimiser reports its parent's global result.
  if (nQuery >= 1650 && nQuery <= 1699 && gop_working_model(m) && !m->pGopSolution &&
      m->pParentModel)
    m = m->pParentModel;
  if (nQuery == KX_IINFO_OBJSENSE ||
      (nQuery >= KX_IINFO_VER_MAJOR && nQuery <= KX_IINFO_VER_REVISION))
    return KXgetModelIntParameter(m, nQuery, static_cast<int *>(pvResult));

  int rc = 0;
  if (size_and_stats_item(m, nQuery, pvResult, &rc)) return rc;
  if (opt_info_lp(m, nQuery, pvResult, &rc)) return rc;
  if (opt_info_mip(m, nQuery, pvResult, &rc)) return rc;
  if (opt_info_gop(m, nQuery, pvResult, &rc)) return rc;
  if (opt_info_iis(m, nQuery, pvResult, &rc)) return rc;
  if (string_and_class_item(m, nQuery, pvResult, &rc)) return rc;
  return opt_stoc_info(m, nQuery, -1, pvResult);
}
