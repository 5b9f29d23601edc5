// Our nonlinear-solver layer: the calls the library makes of a nonlinear solver, with
// our own declarations.  The solver behind them is built in this folder.
#pragma once

// Version of the nonlinear solver: number and a suffix text; `len` is the room for the
// suffix.
int COI_VERSION(float *version, char *suffix, int len);
