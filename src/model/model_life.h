// Creation, clearing and deletion of models.
#pragma once

#include "model/model.h"

void mdl_reset_fields(KXmodel model);
int mdl_free_contents(KXmodel model);
// Puts a reduced model at the head of its source's chain of reduced models, under the
// environment's model-list guard (a deletion of another reduced model of the source may
// run on another thread).  Both models belong to one environment.
void mdl_link_reduced(KXmodel reduced, KXmodel source);
