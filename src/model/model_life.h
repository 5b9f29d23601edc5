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
// Frees the option copies, the time-limit copy and the record itself (the last step of
// a deletion, after mdl_free_contents) and clears the handle.
void mdl_free_record(KXmodel *pModel);
