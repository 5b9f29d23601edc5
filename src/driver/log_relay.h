// The library's log relay: every message line of a model's solvers goes through it to
// the host's log function.
#pragma once

#include "kavor.h"

// Hands text to the model's host log function with the given user data.  While the
// host function runs, the model's nCbLocation holds its nSolverLocation, so that the
// function may query the running stage; it is 0 afterwards.
void opt_log_relay(KXmodel model, const char *text, void *userData);
