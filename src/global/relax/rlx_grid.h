// Disjunctive formulations over a split of the operand box (product and quotient
// over a 2 x 2 grid, a power over two pieces), each nonlinear row relaxed again by the
// dispatcher.  No operator reaches them; callers hand in the result column.
#pragma once

#include "global/relax/relax.h"

int rlx2_product_grid(KXmodel model, RlxOperandStack *stack, int *top, int level, int w, int x,
                      double xs, double xl, double xu, int y, double ys, double yl, double yu);
int rlx2_quotient_grid(KXmodel model, RlxOperandStack *stack, int *top, int level, int w, int x,
                       double xs, double xl, double xu, int y, double ys, double yl, double yu);
int rlx2_power_split(KXmodel model, RlxOperandStack *stack, int *top, int level, int Y, int X,
                     double x0, double lo, double hi, double unused, double p);

// The 2 x 2 grid shared by the product and the quotient: op is EP_MULTIPLY or
// EP_DIVIDE, cell holds the four cell intervals (lower, upper per cell).
int rlx_grid_rows(KXmodel model, RlxOperandStack *stack, int *top, int level, int op, int w,
                  int x, double xl, double xm, double xu, int y, double yl, double ym, double yu,
                  const double cell[4][2]);
