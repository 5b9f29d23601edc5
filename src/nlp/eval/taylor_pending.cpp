// Taylor work is not available yet.
#include "nlp/eval/taylor.h"
#include "nlp/eval/evaluator.h"

// Answers the Taylor entry points without computing anything: der_taylor_zero reports success and
// leaves the vector untouched, while the rest return KXERR_FEATURE_NOT_YET_SUPPORTED without
// writing their outputs.
int der_taylor_zero(KXmodel, int) { return 0; }
int der_taylor_unary(KXmodel, int, int, int) { return KXERR_FEATURE_NOT_YET_SUPPORTED; }
int der_taylor_two_arg(KXmodel, int, int, int, int) { return KXERR_FEATURE_NOT_YET_SUPPORTED; }
int der_taylor_const_right(KXmodel, int, double, int, int) { return KXERR_FEATURE_NOT_YET_SUPPORTED; }
int ev_taylor_setup(EvalCall &, int *) { return KXERR_FEATURE_NOT_YET_SUPPORTED; }
int ev_taylor_deliver(EvalCall &, double *) { return KXERR_FEATURE_NOT_YET_SUPPORTED; }
