// Runs an entry point's body so that no exception crosses the C boundary: a failed
// allocation becomes 2001.
#pragma once

#include <new>

#include "kavor.h"

template <typename F>
int run_guarded(F f) {
  try {
    return f();
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
