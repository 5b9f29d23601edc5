// Names and strings the MPI writer can put into a file so that the reader takes them
// back as the same words.
#pragma once

#include "kavor.h"

// Whether the writer uses the loaded names of the variables and of the constraints.
// A kind keeps its loaded names only when every one of them reads back as itself: one
// word, not an operator name, not a word the reader takes for a section line, and for
// variables distinct from the other variables' names (loaded or generated) without
// regard to the case of A to Z, the way the reader looks them up.  Otherwise every name
// of that kind is generated.  Stochastic parameters keep their loaded names when each
// is one word that fits its line, the names are distinct and none spells the generated
// name of another parameter; the reader tells parameters apart by name only.
struct MpiWriteNames {
  bool vars = false;
  bool cons = false;
  bool spars = false;
};
// nVars is the number of variables of the instruction lists; useNames is the
// KX_IPARAM_USE_NAMEDATA setting.
MpiWriteNames mpi_write_names(KXmodel m, int nVars, bool useNames);

// Whether a string operand reads back as the same string: one word that fits the line
// after `prefix` characters.
bool mpi_string_fits(const char *text, int prefix);
