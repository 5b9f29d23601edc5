// Comparison of instruction-list code spans for the convex relaxation: whether two
// spans are the same expression, and which defining row of a block a span repeats.
#pragma once

#include "nlp/loader/records.h"

// Nonzero when the spans [beginA, endA) of codeA and [beginB, endB) of codeB are equal
// instruction by instruction, EP_NO_OP words skipped and number operands compared by
// value.
int rlx_match_subexpr(const NumberTable *numbers, const double *constants,
                      const StringTable *strings, const int *codeB, const int *codeA, int beginA,
                      int endA, int beginB, int endB);

// *index starts at -1 and receives the variable w of the first row of the block whose
// code, without its closing EP_PUSH_VAR w, EP_MINUS, equals the span [begin, end) of
// words; it stays negative when no row matches.  0 or 2010.
int rlx2_match_subexpr_rows(const NumberTable *numbers, const double *constants,
                            const StringTable *strings, const CodeBlock *rows, const int *words,
                            int begin, int end, int *index);
