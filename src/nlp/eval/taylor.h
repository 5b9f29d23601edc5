// Taylor work: coefficient vectors of the stack levels over the variables of the
// function's pattern, the one- and two-argument rules, the load-time derivative lists,
// the function patterns and the quadratic check.
//
// A vector of order k over n pattern variables has length 2, n + 2, n + 2 + n(n+1)/2 or
// n + 2 + n(n+1)/2 + n(n+1)(n+2)/6: entry 0 the kind, entry 1 the value, then the
// first-, second- (p >= q) and third-order (p >= q >= r) partial derivatives.
#pragma once

#include "nlp/eval/workspace.h"

// The vector length of order k over n variables.
long long der_taylor_length(int order, long long n);
// Index of the second-order coefficient (p >= q) and the third-order one (p >= q >= r).
inline long long der_index2(int n, int p, int q) {
  return 2LL + n + static_cast<long long>(p) * (p + 1) / 2 + q;
}
inline long long der_index3(int n, int p, int q, int r) {
  return 2LL + n + static_cast<long long>(n) * (n + 1) / 2 +
         static_cast<long long>(p) * (p + 1) * (p + 2) / 6 + static_cast<long long>(q) * (q + 1) / 2 + r;
}

// Room for at least rows vectors of max(cols, 10) entries and an output vector as long.
int der_grow_taylor_work(EvalWorkspace *ws, int rows, int cols);

// One coefficient of a level's vector (q < 0: first order; r < 0: second order).
int der_taylor_coef(KXmodel m, int level, int p, int q, int r, double *out);
// The general vector with value 0 and every coefficient 0.
int der_taylor_zero(KXmodel m, int level);
// The vector of g(u) in place of u's.
int der_taylor_unary(KXmodel m, int level, int code, int order);
// The vector of G(u, w) into level L.
int der_taylor_two_arg(KXmodel m, int L, int M, int code, int order);
// The coefficients of G(u, c) and G(c, w) (not the value) into L; order -k forms only
// the order-k coefficients.
int der_taylor_const_right(KXmodel m, int L, double c, int code, int order);
int der_taylor_const_left(KXmodel m, int L, int M, int code, int order);

// --- Load-time lists, patterns and the quadratic check ---------------------------------

int der_size_variable_lists(KXmodel m);
int der_function_hessian_pattern(KXmodel m, int index, int set, int first, int last,
                                 const double *x, int *outCount);
int der_quadratic_check(KXmodel m, int index, int set, int copy, int *outQuadratic);
int der_taylor_gradient_out(KXmodel m, int set, int index, double *gradient);
// The class a symbolic pass wrote for a function (0 when none was written).
int ev_function_class(const EvalWorkspace *ws, int set, int index);
void ev_set_function_class(EvalWorkspace *ws, int set, int index, int cls);

// The Taylor set-up of a call (*done 1 when the quadratic cache answered it) and the
// delivery of its result.
int ev_taylor_setup(EvalCall &c, int *done);
int ev_taylor_deliver(EvalCall &c, double *gradient);
