// What the model keeps of the last model file read: where the read stopped (the line
// number and the text of that line, for KXgetFileError) and the file's folder and name.
#pragma once

#include "kavor.h"

// Forgets the recorded line (number 0, no text).
void io_clear_file_error(KXmodel model);

// KXgetFileError hands the text out in the host's buffer of 256 bytes: a recorded
// text holds at most this many characters.
constexpr int IO_FILE_ERROR_TEXT_MAX = 255;

// Records line number `line` with a copy of `text` (null: the empty text), cut to
// IO_FILE_ERROR_TEXT_MAX characters.  Returns 0 or 2001; without memory the number is
// kept and the text stays empty.
int io_record_file_error(KXmodel model, int line, const char *text);

// Records the folder and the name of the file read into the model (cut to the
// model's fields when longer).
void io_record_model_path(KXmodel model, const char *fileName);
