// Stand-ins for the linearisation, reformulation and convex-relaxation stages: the
// linearisation adds nothing and the relaxation adds nothing.  The later stages
// replace this file.
#include "model/model.h"
#include "nlp/reform/pending.h"

int KXlinearizeModel(KXmodel model, int) { return model ? 0 : KXERR_ILLEGAL_NULL_POINTER; }

int KXconvexrelaxModel(KXmodel model, int) { return model ? 0 : KXERR_ILLEGAL_NULL_POINTER; }

int rlx2_reform_semicont(KXmodel model) { return model ? 0 : KXERR_ILLEGAL_NULL_POINTER; }
