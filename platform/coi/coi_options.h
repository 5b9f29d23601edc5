// The solver options of one run of the nonlinear-solver layer.
#pragma once

#include "platform/coi/coi_internal.h"

namespace Ipopt {
class IpoptApplication;
}

// Sets the application's options for a run of model M under the control vector c; inf
// is the magnitude from which the solver takes a bound as infinite.
void coi_set_options(Ipopt::IpoptApplication &app, const CoiModel &M, const CoiControl &c,
                     double inf);
