// The pseudo-random integers of the simplex perturbations and tie-breaks: the linear
// congruential generator x := 214013 x + 2531011 (mod 2^32), value bits 16 to 30.
// Each thread has its own state, starting at 1, so that solves on different threads
// draw from separate sequences.
#include "simplex/simplex.h"

namespace {
thread_local unsigned int t_state = 1u;
}

int spx_rand(void) {
  t_state = t_state * 214013u + 2531011u;
  return static_cast<int>((t_state >> 16) & 0x7fffu);
}

void spx_srand(unsigned int seed) { t_state = seed; }
