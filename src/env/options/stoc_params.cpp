// Stochastic parameters by identifier.  The stochastic record cannot be made yet, so
// no model holds stochastic data: sets answer that the value cannot be kept, reads
// that no value is available.
#include "env/options/stoc_params.h"

#include "model/model.h"

int sp_is_int_param(int id) {
  if (id == 43) return 1;
  if (id >= 600 && id <= 615) return 1;
  if (id >= 619 && id <= 624) return 1;
  switch (id) {
    case 629: case 632: case 633: case 634: case 636: case 637:
    case 639: case 640: case 642: case 643:
      return 1;
    default:
      return 0;
  }
}

int sp_is_dou_param(int id) {
  if (id >= 616 && id <= 618) return 1;
  if (id >= 625 && id <= 628) return 1;
  return id == 635 || id == 638 || id == 641 ? 1 : 0;
}

int KXsetModelStocParameter(KXmodel model, int id, void *value) {
  if (!model || !value) return KXERR_ILLEGAL_NULL_POINTER;
  if (!sp_is_int_param(id) && !sp_is_dou_param(id)) return KXERR_PARAMETER_OUT_OF_RANGE;
  return KXERR_PARAMETER_CANNOT_BE_SET;
}

int KXgetModelStocParameter(KXmodel model, int id, void *value) {
  if (!model || !value) return KXERR_ILLEGAL_NULL_POINTER;
  if (!sp_is_int_param(id) && !sp_is_dou_param(id)) return KXERR_PARAMETER_OUT_OF_RANGE;
  return KXERR_INFORMATION_NOT_AVAILABLE;
}

int KXsetModelStocIntParameter(KXmodel model, int id, int value) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  if (!sp_is_int_param(id)) return KXERR_PARAMETER_OUT_OF_RANGE;
  return KXsetModelStocParameter(model, id, &value);
}
