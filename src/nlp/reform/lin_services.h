// Services of the linearisation that the evaluator and its special functions use: the
// integer part of a count and the embedded global solve that tightens the range of a
// power term on the global optimiser's derived models.
#pragma once

#include "kavor.h"

// The integer part of x toward zero, moved one away from zero when the fractional part
// is at least 0.9999999999 in magnitude; 2147483647 when that integer reaches
// 2147483647 in magnitude, 0 for NaN.
int lin_trunc_int(double x);

// Solves a derived model for the auxiliary variable w with the global optimiser; on
// status 0 *lower and *upper hold the range found, on any other status they are left.
int lin_solve_embedded_gop(KXmodel model, int w, double *lower, double *upper);

struct CodeBlock;
struct NumberTable;
// Appends to dst the defining expression of symbol k of src (mode 0 an auxiliary
// variable, 1 a temporary symbol), nested symbols expanded.  2015 when k has no
// defining row, 2067 for an operator with two operand words, 2001.
int lin_expand_temp_symbol(const CodeBlock *src, CodeBlock *dst, NumberTable *numbers, int k,
                           int mode);
