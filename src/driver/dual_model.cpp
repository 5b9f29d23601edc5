// KXgetDualModel: the explicit dual model is not built yet.  Until it is, the call
// checks its arguments and reports the feature as missing.
#include "driver/dual_model.h"

#include "model/model.h"

KXAPI int KXgetDualModel(KXmodel pModel, KXmodel pDualModel) {
  if (!pModel || !pDualModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (pModel->nLoadState == KX_STATUS_UNLOADED) return KXERR_INFORMATION_NOT_AVAILABLE;
  return KXERR_FEATURE_NOT_YET_SUPPORTED;
}
