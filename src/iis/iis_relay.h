// The progress relay that KXfindIIS places in the model's internal progress slot for
// the length of a run.
#pragma once

#include "kavor.h"

// 0 (the trace printer's answer), or -1 for a null model.
int iis_progress_relay(KXmodel model, int location, void *data);
