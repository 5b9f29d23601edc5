// Stand-ins for the convex-relaxation stages: the relaxation adds nothing.  The later
// stages replace this file.
#include "model/model.h"
#include "nlp/reform/pending.h"


int KXconvexrelaxModel(KXmodel model, int) { return model ? 0 : KXERR_ILLEGAL_NULL_POINTER; }

int rlx2_reform_semicont(KXmodel model) { return model ? 0 : KXERR_ILLEGAL_NULL_POINTER; }
