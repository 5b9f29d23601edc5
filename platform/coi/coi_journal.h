// The journal of the nonlinear-solver layer: the solver's output as MESSAGE lines.
#pragma once

#include "platform/coi/coi_internal.h"

namespace Ipopt {
class IpoptApplication;
}

// Adds a journal to the application that hands its lines to the MESSAGE callback (none
// when the callback is missing).
void coi_attach_journal(Ipopt::IpoptApplication &app, const CoiControl &c);
