// KXReformModel: rebuilds every objective and row of an instruction-list model, with
// products of sums multiplied out into sums of products when the algebraic
// reformulation is on, empties the rows marked to become the constant 0, and compacts
// both code blocks.
#include <algorithm>
#include <new>

#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_routines.h"
#include "nlp/reform/terms.h"

namespace {

constexpr int kMarkZeroRow = 0x20;

// Rebuilds the functions of one block from a snapshot of its code.
int rebuild(KXmodel model, CodeBlock *b, int ref, LinOperandStack *stack) {
  InstructionList *il = model->pInstructList;
  LinWordBuffer snap{};
  if (lin_buffer_create(&snap, std::max(b->nCodeUsed + 4, 100))) return KXERR_NOT_ENOUGH_MEMORY;
  std::copy(b->paiCode, b->paiCode + b->nCodeUsed, snap.paiWords);
  snap.nUsed = b->nCodeUsed;
  b->nCodeUsed = 0;
  int rc = 0;
  LinTermLists lists;
  for (int i = 0; i < b->nFuncs && !rc; ++i) {
    const bool nonlinear = b->panNonlinear && b->panNonlinear[i] != 0;
    if (ref != 0 && nonlinear) {
      rc = lin_expand_products(i, LIN_EXP_NEGATE_OP | LIN_EXP_PRODUCTS, &snap, b, il->pNumbers,
                               il->padConstants, il->pStrings, stack, &lists);
      continue;
    }
    const int from = b->paiBegin[i], len = b->panLength[i];
    b->paiBegin[i] = b->nCodeUsed;
    for (int q = 0; q < len && !rc; ++q)
      if (lin_emit_word(b, snap.paiWords[from + q])) rc = KXERR_NOT_ENOUGH_MEMORY;
    b->paiEnd[i] = b->nCodeUsed;
  }
  if (!rc && b->nFuncs < b->nCap) b->paiBegin[b->nFuncs] = b->nCodeUsed;
  lin_buffer_free(&snap);
  return rc;
}

// A row marked to become the constant 0 keeps EP_PUSH_NUM -8 alone.
void zero_rows(CodeBlock *b) {
  if (!b->panMark) return;
  for (int i = 0; i < b->nFuncs; ++i) {
    if (!(b->panMark[i] & kMarkZeroRow) || b->paiEnd[i] - b->paiBegin[i] < 2) continue;
    b->paiCode[b->paiBegin[i]] = EP_PUSH_NUM;
    b->paiCode[b->paiBegin[i] + 1] = -8;
    lin_blank_code_range(b, b->paiBegin[i] + 2, b->paiEnd[i]);
    b->paiEnd[i] = b->paiBegin[i] + 2;
    b->panLength[i] = 2;
  }
}

}  // namespace

KXAPI int KXReformModel(KXmodel pModel) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = pModel->pInstructList;
  if (!il || !pModel->nInstructLoaded || !il->pObjectives || !il->pRows)
    return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  int ref = 0;
  int rc = KXgetModelIntParameter(pModel, KX_IPARAM_NLP_CR_ALG_REFORM, &ref);
  if (rc) return rc;
  LinOperandStack stack{};
  if (lin_stack_create(&stack, 100)) return KXERR_NOT_ENOUGH_MEMORY;
  try {
    rc = rebuild(pModel, il->pObjectives, ref, &stack);
    rc = rc ? rc : rebuild(pModel, il->pRows, ref, &stack);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  lin_stack_free(&stack);
  if (rc) return rc;
  zero_rows(il->pRows);
  return lin_compact_code_blocks(pModel, 3);
}
