// KXgetParamDescription: the description text of a parameter.
#include <cstring>

#include "env/param_table.h"

KXAPI int KXgetParamDescription(void *pHandle, int nParameter, char *pachDescription) {
  if (!pHandle || !pachDescription) return KXERR_ILLEGAL_NULL_POINTER;
  const ParamInfo *table = par_param_table();
  const char *text = nullptr;
  for (int i = 0; table[i].id != 0 || table[i].name != nullptr; ++i) {
    if (table[i].id == nParameter) {
      text = table[i].description;
      break;
    }
  }
  if (!text || !text[0]) text = "NULL";
  std::memcpy(pachDescription, text, std::strlen(text) + 1);
  return 0;
}
