// The reductions that the finished GUB cover of a set row allows.
#include "presolve/mip/gub_phase_a.h"

int gub_cover_reductions(GubCover *C) {
  C->clear_hits();
  C->clear_g();
  return C->fixed + C->changed;
}
