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
  // The basic values B^-1 (b + shift - N x_N) of the current basis into out, with every
  // nonbasic column at the bound its status names (shift may be null); spx_ftran's code.
  int basic_values(SimplexWork *w, const double *shift = nullptr);
  // The row prices c_B' B^-1 of the current basis into out; spx_btran's code, -1 for a
  // basis head that names no column.
  int basic_prices(SimplexWork *w);

 private:
  int solve(SimplexWork *w, bool transposed);
  std::vector<int> rhsIdx_, outIdx_;
  int m_ = 0;
};
