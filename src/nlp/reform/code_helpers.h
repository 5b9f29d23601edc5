// Code helpers of the algebraic reformulation: the polynomial rewrite of a run of
// one-column monomials, the append to a plain word buffer, the expansion of an
// auxiliary column's definition and the append of one instruction to a block.
#pragma once

#include "kavor.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_routines.h"

// Appends code and, for an operator with one operand word, the operand; 2067 (code
// stored alone) for EP_SUMPROD and EP_VLOOKUP.  0, 2001 or 2067.
int lin_buffer_emit(LinWordBuffer *buffer, int code, int operand);
// Appends one instruction with its operand words (count and operands of a vector push).
int lin_append_instruction(CodeBlock *block, const int *instruction);
// Appends to target the defining expression of auxiliary column v of source (mode 1: the
// function v - nAuxFirst; mode 0: the function the block's column map names), nested
// auxiliary columns expanded and runs v*v*...*v written as EP_SQR or a power.
// 0, 2001, 2015 (no definition, other mode, self reference) or 2067.
int lin_expand_definition(const CodeBlock *source, CodeBlock *target, NumberTable *numbers,
                          int column, int mode);
// Rewrites the leading run of the terms [first, end) that are monomials in one column as
// a sum of shifted powers c*(x + d)^k (or completed squares) at the end of buffer.
// items: factor positions into buffer->paiWords, -1 between factors; termFirst[t] the
// first item of term t (termFirst[end] bounds the last); termSign[t] 1 for a subtracted
// term (set to 0 for the covered terms).  0, 2001 or 2067.
int lin_rewrite_univariate_polynomial(LinWordBuffer *buffer, const int *items,
                                      const int *termFirst, int *termSign, int first, int end,
                                      NumberTable *numbers, const double *constants,
                                      int *rewritten, int *next);
