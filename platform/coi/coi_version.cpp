#include "platform/coi/coi.h"

// The nonlinear solver layer's own version; the suffix names the variant.
int COI_VERSION(float *version, char *suffix, int len) {
  if (version) *version = 3.14f;
  if (suffix && len > 0) {
    suffix[0] = 'K';
    if (len > 1) suffix[1] = '\0';
  }
  return 0;
}
