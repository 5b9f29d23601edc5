// The knapsack solver: one row, integer items with upper bounds, minimum cost.
#pragma once

#include "kavor.h"
#include "runtime/timestamp.h"

// Minimises sum c_i x_i over integers 0 <= x_i <= u_i (u null: binary items) subject to
// sum a_i x_i <= b (sense >= 0) or >= b (sense < 0).  All work space is lent: realWork
// holds realCapacity doubles and intWork intCapacity ints.  *status: 0 solved, 1 not
// solved (states ran out or the point could not be rebuilt), 2 work space too small,
// 8 a fixed count too large or the point breaks the row, 15 early stop of the bound
// test.  x and *objective are meaningful with status 0 or 8.  A timeLimit of -2.0 or
// below switches polling off (-1.0: poll without a limit).  Returns 0, 2017 or 2023.
// a is read only: its sense-adjusted values are formed on the fly.
int dec_solve_knapsack(KXmodel model, int sense, int n, const double *a, double b,
                       const double *c, const int *u, double *x, double *realWork,
                       int *intWork, int realCapacity, int intCapacity, double *objective,
                       int *status, double timeLimit, double zeroTol, double relTol,
                       double roundOff, TimeStamp start, int boundTest, double threshold);

// Exact bounded knapsack (maximisation, weights >= 0) over the count items of list:
// xOut[i] receives the count of every listed item, *best the value found (-1.0 when the
// states ran out or the point cannot be rebuilt), *bound an upper bound.  stateReal
// holds 2 * slots doubles and stateInt 2 * slots ints.  *boundTest, when given, is the
// request flag on entry and 1 on return when the early stop happened.  Polls when
// timeLimit > -2.0.  Returns 0, 2017 or 2023.
int dec_knapsack_core(KXmodel model, int count, double capacity, const double *w,
                      const double *p, const int *u, int *list, int *xOut, double *best,
                      double *bound, int slots, double *stateReal, int *stateInt,
                      TimeStamp start, double timeLimit, double relTol, double roundOff,
                      int *boundTest, double threshold);

// One forced poll of the host's dispatcher at the MIP location: 0 go on, 2017 or 2023.
int dec_poll(KXmodel model, TimeStamp start, double timeLimit);
