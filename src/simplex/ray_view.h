// What the analysis of an unbounded LP reads of the simplex work context that a
// primal solve ending unbounded leaves in the model: the column that entered last
// (the direction of the ray), the basis positions of its transformed column, and the
// basis header.
#pragma once

#include <vector>

#include "kavor.h"

struct SpxRayView {
  int nStruct = 0;             // structural columns; column nStruct + i is the logical of row i
  int nEnter = -1;             // the column that entered last
  std::vector<int> positions;  // basis positions where B^-1 a_enter is not zero, ascending
  std::vector<int> head;       // the column basic at each position (one per row)
};

// Fills the view from the model's kept work context.  0; 2009 when the model keeps no
// context of a primal solve that ended unbounded on the model's own rows and columns,
// or its factor cannot be used; 2001 when memory runs out.
int spx_ray_view(KXmodel model, SpxRayView *view);
