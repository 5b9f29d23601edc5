// Creation, clearing and deletion of models.
#pragma once

#include "model/model.h"

void mdl_reset_fields(KXmodel model);
int mdl_free_contents(KXmodel model);
