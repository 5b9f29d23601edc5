// Stand-in for the reformulation of semicontinuous columns and sets for the global
// optimiser: it adds nothing until that stage exists.
#include "model/model.h"
#include "nlp/reform/pending.h"

int rlx2_reform_semicont(KXmodel model) { return model ? 0 : KXERR_ILLEGAL_NULL_POINTER; }
