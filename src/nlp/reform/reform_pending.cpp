// Stand-ins for the linearisation, reformulation and convex-relaxation stages: the
// linearisation adds nothing, the relaxation adds nothing, and a function is loaded as
// it stands.  The later stages replace this file.
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/pending.h"

int lin_linearize_function(KXmodel model, int index, int set, const int *code, int from, int to,
                           LinOperandStack *, LinWordBuffer *) {
  if (!model || !model->pInstructList) return KXERR_ILLEGAL_NULL_POINTER;
  CodeBlock *b = set == 0 ? model->pInstructList->pObjectives : model->pInstructList->pRows;
  if (!b || index < 0 || index >= b->nCap) return KXERR_INTERNAL_ERROR;
  b->paiBegin[index] = b->nCodeUsed;
  const int rc = lin_copy_code_range(code, b, from, to);
  if (rc) return rc;
  b->paiEnd[index] = b->nCodeUsed;
  b->panLength[index] = b->paiEnd[index] - b->paiBegin[index];
  return 0;
}

int KXlinearizeModel(KXmodel model, int) { return model ? 0 : KXERR_ILLEGAL_NULL_POINTER; }

int KXconvexrelaxModel(KXmodel model, int) { return model ? 0 : KXERR_ILLEGAL_NULL_POINTER; }

int rlx2_reform_semicont(KXmodel model) { return model ? 0 : KXERR_ILLEGAL_NULL_POINTER; }
