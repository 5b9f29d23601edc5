// A BTRAN or FTRAN into arrays of its own, for the checks made at a verdict: they must
// leave the run's work vectors as they are.
#pragma once

#include <vector>

#include "simplex/simplex.h"

struct SpxScratchSolve {
  std::vector<double> rhs, out;  // rhs is set by the caller; out holds the result, dense
  // Room for m rows (and the spare entry the solves use); false without memory.
  bool allocate(int m);
  // Solves y' B = rhs' into out (dense); spx_btran's code.
  int btran(SimplexWork *w);
  // Solves B x = rhs into out (dense); spx_ftran's code.
  int ftran(SimplexWork *w);

 private:
  int solve(SimplexWork *w, bool transposed);
  std::vector<int> rhsIdx_, outIdx_;
  int m_ = 0;
};
