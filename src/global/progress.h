// The progress table of a global run on the log callback.
#pragma once

#include <cstddef>

#include "global/box_pool.h"
#include "kavor.h"

// The new-solution mark of the run's final line: no header, "(*F)".
constexpr int GOP_PROGRESS_FINAL = 99999;

// Prints the progress line of iteration niter when it is due (niter is 1 or a multiple
// of freq, or a mark is set), with the column header first on iteration 1 and every
// freq * headerMult iterations.  upper and lower are in the minimising sense; sense is
// -1 for a maximisation.  Nothing without a log callback or without bit 2 of flags.
void gop_print_progress(KXmodel model, const GopBox *box, int niter, double iterSum, int freq, int flags,
                        int headerMult, int outcome, int newsol, int error, int check, int tree, int seconds,
                        char *text, size_t textSize, char *marks, size_t marksSize, double sense, double upper,
                        double lower);

// The closing statistics of a global solve on the log model's callback, one message per
// line, from the model's global record; nothing without bit 2 of flags, a record or a
// log callback.
void gop_send_statistics(KXmodel model, KXmodel logModel, int flags);
