// Rows and columns named by the words of a text file that splits its lines at blanks
// (block and time structure files, start-point and priority files).
#pragma once

#include "kavor.h"

// The index of the column (row) that the word `token` names, as KXgetVariableIndex
// (KXgetConstraintIndex) gives it: 0 and the index, or that function's error.  A name
// read from a fixed-form MPS file keeps the blanks that fill its 8-character field
// ("X01" is held as "X01" and five blanks), which a word of such a file cannot carry;
// a word of fewer than 8 characters that names no column (row) as it stands is
// looked up once more filled with blanks to 8 characters.
int io_column_of_token(KXmodel model, const char *token, int *index);
int io_row_of_token(KXmodel model, const char *token, int *index);
