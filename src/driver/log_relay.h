// The library's log relay: every message line of a model's solvers goes through it to
// the host's log function.
#pragma once

#include <cstdarg>

#include "kavor.h"

// Hands text to the model's host log function with the given user data.  While the
// host function runs, the model's nCbLocation holds its nSolverLocation, so that the
// function may query the running stage; it is 0 afterwards.
void opt_log_relay(KXmodel model, const char *text, void *userData);

// Formats one message (at most 511 characters, longer ones are cut) and hands it to
// the model's host log function, which must be set.
void opt_log_vformat(KXmodel model, const char *fmt, va_list ap);
void opt_log_format(KXmodel model, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
