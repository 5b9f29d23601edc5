// The model's cut pool: cut rows that branch and bound keeps beside the model's own
// rows, merged into the model as extra rows while its LP is solved.
#pragma once

#include "kavor.h"

struct CutPool {
  int nCutRows;      // cut rows held
  int nRowCapacity;  // rows the pool has room for
};

// A new zeroed pool, or null when memory runs out.
CutPool *pool_create();

// Frees the model's pool with all its arrays and clears the model's pointer.
void KXfreeCutpool(KXmodel model);
