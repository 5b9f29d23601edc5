// Scalar special functions shared by the evaluator's operators and the distribution
// functions.  Each is a plain function of its arguments, without state.
#pragma once

// erf(x) = (2/sqrt(pi)) * integral of exp(-t^2) from 0 to x, for any real x; odd in x
// and within [-1, 1].  A NaN argument gives NaN.
double ev_erf(double x);
