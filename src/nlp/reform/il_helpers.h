// Shared tests of the code that reads and rewrites instruction lists: operator classes,
// the model statuses and error codes a caller accepts, the variable-type test, the
// clamp to the library's infinity, a tolerant truncation, and the implied-integer test
// of an equality row.  (The operand-word tests and the number table are in builders.h,
// lin_trunc_int in lin_services.h.)
#pragma once

#include "kavor.h"

// Operators that make a function nonlinear (1003-1005, 1019-1021, 1023-1029, 1031,
// 1035-1037, 1039-1054, 1064-1069, 1077-1089, 1093, 1094, 1096-1098, 1100-1160,
// 1163-1166).
int lin_is_nonlinear_op(int code);
// Operators an exact linearisation handles (comparisons, logic, ABS, IF, SIGN, FLOOR,
// MIN, MAX, VAND, VOR, INT, and -EP_MULTIPLY).
int lin_is_logical_op(int code);
// Operators whose value jumps.
int lin_is_discontinuous_op(int code);
// The queueing operators PEL, PEB, PPS, PPSINV, PSDENS.
int lin_is_queue_op(int code);
// Operators periodic or saturating in their operand.
int lin_is_periodic_op(int code);

// Model statuses with a usable point (1, 2, 5, 7, 8), optimal ones (1, 2), and every
// finished outcome (1, 2, 3, 5, 7, 8, 9).
int lin_status_has_solution(int status);
int lin_status_is_1_or_2(int status);
int lin_status_is_solved(int status);
// Errors after which a sub-solve's result may still be used.
int lin_is_tolerated_error(int error);

// 1 for 'I' and 'B'.
int lin_is_integer_type(char type);
// Clamps *value into [-1e30, 1e30]; null and NaN are left alone.
void lin_clamp_infinity(double *value);
// The integer part of x toward zero, moved to the next whole number away from zero
// when the fractional part is at least 1 - tol in magnitude.
double lin_trunc_tol(double x, double tol);

// 1 when the equality row, with a whole constant, has linear terms only, integer
// columns with whole coefficients and exactly one continuous column with coefficient
// 1 or -1: that column must then take whole values.  *column receives it and *type
// 'B' for bounds exactly [0, 1], else 'I' (either may be null).  Every failure is 0.
int lin_eval_subexpression(KXmodel model, int row, int *column, char *type);
