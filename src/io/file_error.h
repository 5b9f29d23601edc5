// Where the last read of a model file stopped: the line number and the text of that
// line, kept in the model for KXgetFileError.
#pragma once

#include "kavor.h"

// Forgets the recorded line (number 0, no text).
void io_clear_file_error(KXmodel model);

// Records line number `line` with a copy of `text` (null: the empty text).  Returns 0
// or 2001; without memory the number is kept and the text stays empty.
int io_record_file_error(KXmodel model, int line, const char *text);
