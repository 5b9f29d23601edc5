// Interval routines of the evaluator: every result encloses the operator's values over
// the operand ranges.  The result cells may be the first operand's own cells.
#pragma once

void ia_add(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_sub(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_mul(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_div(double la, double ua, double lb, double ub, double *lo, double *up);
void ia_neg(double l, double u, double *lo, double *up);
void ia_sqr(double l, double u, double *lo, double *up);
