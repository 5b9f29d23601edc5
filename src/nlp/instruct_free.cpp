// Release of a model's instruction lists.  The loader that makes them is not part of
// the library yet, so no model can hold one; the pointer is only cleared.
#include "model/model.h"
#include "nlp/instruct.h"

void inl_free_nlp_record(InstructionList **pList) {
  if (pList) *pList = nullptr;
}
