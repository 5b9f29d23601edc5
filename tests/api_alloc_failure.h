// A failing allocation on demand for the public-interface tests: while armed, the
// k-th use of operator new in the arming thread throws std::bad_alloc, as an exhausted
// heap would; in the mode that also counts the C heap, malloc, calloc and realloc
// (which the library's allocation helpers use) count too, and the k-th of them returns
// null.  The replacements live in api_alloc_failure.cpp (linked into both test
// programs); under the address and thread sanitizers, which keep their own heaps,
// nothing fails and alloc_failure_available() is false.
#pragma once

#include <cmath>

#include "kavor.h"

namespace kxtest {

bool alloc_failure_available();

// Arms the failure of the k-th allocation (k >= 1) of this thread for its lifetime.
class AllocFailure {
 public:
  explicit AllocFailure(long k, bool cHeapToo = false);
  ~AllocFailure();
  AllocFailure(const AllocFailure &) = delete;
  AllocFailure &operator=(const AllocFailure &) = delete;
  // True once the armed allocation has failed.
  static bool fired();
};

// Counts the allocations of this thread for its lifetime (none fail).
class AllocCount {
 public:
  explicit AllocCount(bool cHeapToo = false);
  ~AllocCount();
  AllocCount(const AllocCount &) = delete;
  AllocCount &operator=(const AllocCount &) = delete;
  // The allocations of the most recent count, so far or at its end.
  static long count();
};

// The bytes of the C heap (malloc, calloc, realloc, operator new) that this thread
// took and did not give back during the object's lifetime: with every object made
// inside the window deleted inside it, what a call left behind.  0 where
// alloc_failure_available() is false.
class HeapBalance {
 public:
  HeapBalance();
  ~HeapBalance();
  HeapBalance(const HeapBalance &) = delete;
  HeapBalance &operator=(const HeapBalance &) = delete;
  // The balance so far.
  long bytes() const;
};

// What a MIP solve under failing allocations returned: its code, status and objective.
struct MipOutcome {
  int rc = -1, status = -1;
  double obj = NAN;
};

inline MipOutcome solve_mip_outcome(KXmodel m) {
  MipOutcome o;
  o.rc = KXsolveMIP(m, &o.status);
  (void)KXgetInfo(m, KX_DINFO_MIP_OBJ, &o.obj);
  return o;
}

}  // namespace kxtest
