// Branching of the box branch and bound: the choice of the variable and point, the split
// into child boxes, and the infeasibility estimate of a child's point.
#pragma once

#include "global/box_pool.h"
#include "kavor.h"

// Chooses the branching variable (*brVar; -1 only when nothing qualifies), and for
// operators whose behaviour changes at a known value the split kind and point.
int gop_select_branch_var(const GopBox *box, int bmode, const GopBox *root, const double *conv,
                          const int *mask, KXmodel omodel, KXmodel amodel, const double *work,
                          int *brVar, int *brType, double *brPoint, int impvd, int onInts,
                          int inBox, double globObj);
// Splits the box on variable j and pushes the children onto the pool; the box gets its
// range back afterwards.  0 or the error of a push.
int gop_branch_box(GopBoxPool *pool, GopBox *box, int j, int brType, double p, int pointMode,
                   double wt, double offset, double deltatol, KXmodel omodel, KXmodel amodel,
                   int convSol, double *work, const GopBox *root, const int *mask, double v);
void gop_point_infeas_measure(KXmodel omodel, KXmodel amodel, const GopBox *root, const int *mask,
                              const double *x, double *result);
// The operation-model column that divides in some quotient row of the atomic model and
// whose box range holds 0 with more than minWidth on either side (the widest relative to
// the root box), or -1.
int gop_crossing_divisor(const GopBox *box, const GopBox *root, KXmodel omodel, KXmodel amodel,
                         double minWidth);
