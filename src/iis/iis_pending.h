// Routines of the analysis whose own solvers are not part of the library yet.  Each
// answers as its contract allows when the solver is missing and leaves the model
// unchanged.
#pragma once

#include "kavor.h"

// The global solve of a nonlinear sub-problem: the model's GopSolution receives the
// result and *pnStatus its status.  0 or an error code.
int iis_solve_gop(KXmodel model, int *pnStatus);

// The IIS of a nonlinear model written as an instruction-list file.
int iis_write_mpi(KXmodel model, const char *pszFname);
