// The quadratic and conic classification of the global solve and the solvers it leads
// to, as far as they exist: until the classification is built every model counts as
// one without quadratic structure (class 1), and the doubly-nonnegative bound answers
// 2029.
#pragma once

#include "kavor.h"

// Classes: 1 no quadratic terms, 2 convex, 3 second-order cone, 0 other.  *sub receives
// the sub-model in quadratic form when one is made (none for now).
int gopquadsub(KXmodel model, KXmodel *sub, int *cls);
// Recomputes the columns the classification eliminated through equality rows in x.
int gop_qsub_recover_eliminated(KXmodel sub, KXmodel holder, double *x);
// Branch and bound with the doubly-nonnegative bound on a nonconvex quadratic model.
int dnn_bnb_solve(KXmodel sub, int *pnStatus);
// Cone pairs whose head column may take either sign (the union count).
int gop_soc_union_count(KXmodel model);
