// Creation, clearing and deletion of models.
#pragma once

#include "model/model.h"

void mdl_reset_fields(KXmodel model);
int mdl_free_contents(KXmodel model);
// Marks a working model that a record of the library keeps past the call that made it
// (the stochastic core copy, deterministic equivalents, node and block models, a
// presolved copy; origin 'K'): the environment lists it, but the host's KXdeleteModel
// refuses it, since its keeper would free it again.  A null model is ignored.
void mdl_mark_kept(KXmodel model);
// Deletes a model as KXdeleteModel does, also one marked as kept: the keeper's release.
int mdl_delete_kept(KXmodel *pModel);
// Puts a reduced model at the head of its source's chain of reduced models, under the
// environment's model-list guard (a deletion of another reduced model of the source may
// run on another thread).  Both models belong to one environment.
void mdl_link_reduced(KXmodel reduced, KXmodel source);
