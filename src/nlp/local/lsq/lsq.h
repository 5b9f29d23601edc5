// Least-squares solve of instruction-list models of the shape "minimise a sum of
// square columns", and the Levenberg-Marquardt minimiser it runs.
#pragma once

#include "kavor.h"
#include "runtime/timestamp.h"

// What the least-squares solve keeps of a derived model while it minimises: the
// parameter and residual counts and maps, and the time the solve started.
struct LsqRecord {
  KXmodel model;
  int nRecognised;  // 1 once the shape has been recognised
  int n;            // parameters
  int m;            // residual columns
  int *paiParams;   // n column indices, ascending
  int *paiResid;    // m column indices, ascending
  TimeStamp tsStart;
};

// Residual callback: fills fvec (m) at x (n); a negative *flag stops the minimiser.
using LsqResidualFn = void (*)(LsqRecord *rec, const double *x, double *fvec, int *flag);
// Progress hook: event 0 first evaluation, 1 difference, 2 trial, 3 outer iteration.
using LsqProgressFn = void (*)(LsqRecord *rec, const double *x, const double *fvec, int event,
                               int iter);

// Euclidean norm of v[0..len) without overflow or destructive underflow.
double lsq_euclid_norm(int len, const double *v);

// Householder QR with column pivoting of the m by n matrix a (column-major, leading
// dimension lda).
void lsq_qr_factor(int m, int n, double *a, int lda, int pivot, int *ipvt, double *rdiag,
                   double *acnorm, double *wa);

// Solves the damped least-squares system of the factor R (leading dimension ldr).
void lsq_qr_solve(int n, double *r, int ldr, const int *ipvt, const double *diag,
                  const double *qtb, double *x, double *sdiag, double *wa);

// Levenberg-Marquardt parameter for the trust radius delta.
void lsq_lm_parameter(int n, double *r, int ldr, const int *ipvt, const double *diag,
                      const double *qtb, double delta, double *par, double *x, double *sdiag,
                      double *wa1, double *wa2);

// Minimises the sum of squares of the rec->m residuals over rec->n parameters.
// *info receives the termination code (0 improper input, 1-8 as MINPACK's lmdif with
// 5 the iteration limit, negative a callback stop, or -2019 when the residuals at the
// start or a difference column of the Jacobian are not finite), *iter the successful
// steps.
void lsq_lm_solve(LsqRecord *rec, double *x, double *fvec, double tol, int limit,
                  double factor, double *diag, double *fjac, int *ipvt, double *qtf,
                  double *wa1, double *wa2, double *wa3, double *wa4, LsqResidualFn fcn,
                  LsqProgressFn hook, int *info, int *iter);
