// KXReformModel: rebuilds every objective and row of an instruction-list model, with
// products of sums multiplied out into sums of products when the algebraic
// reformulation is on, empties the rows marked to become the constant 0, and compacts
// both code blocks.
#include <algorithm>
#include <new>

#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/factor.h"
#include "nlp/reform/il_routines.h"
#include "nlp/reform/terms.h"

namespace {

constexpr int kMarkFactorable = 4;
constexpr int kMarkAppendedSeen = 8;
constexpr int kMarkZeroRow = 0x20;
constexpr int kMarkExpandAppended = 0x40;

// A row the relaxation builder appended to a derived model, which the factoring
// reformulation rebuilds (unless the row is marked for the product expansion).
bool factored_row(KXmodel model, const CodeBlock *b, int set, int i) {
  const int boundary = model->nAppendedRowBoundary;
  if (set != 1 || boundary >= 0 || i < -boundary) return false;
  return !b->panMark || !(b->panMark[i] & kMarkExpandAppended);
}

// Copies function i back from the snapshot to the end of the block.
int copy_back(CodeBlock *b, const LinWordBuffer &snap, int i) {
  const int from = b->paiBegin[i], len = b->panLength[i];
  b->paiBegin[i] = b->nCodeUsed;
  const int rc = lin_copy_code_range(snap.paiWords, b, from, from + len);
  if (rc) return rc;
  b->paiEnd[i] = b->nCodeUsed;
  return 0;
}

// Rebuilds the functions of one block (set 0 objectives, 1 rows) from a snapshot of
// its code.
int rebuild(KXmodel model, CodeBlock *b, int set, int ref, LinOperandStack *stack) {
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
    if (ref != 0 && nonlinear && factored_row(model, b, set, i)) {
      // The factoring works on the function in its block: copied back first, then
      // rewritten at the block's end when it finds something to take out.
      if (b->panMark) b->panMark[i] &= ~kMarkAppendedSeen;
      rc = copy_back(b, snap, i);
      if (!rc) rc = lin_reform_function(model, set, i, 0, nullptr);
      continue;
    }
    if (ref != 0 && nonlinear) {
      if (set == 1 && b->panMark) b->panMark[i] &= ~kMarkFactorable;
      rc = lin_expand_products(i, LIN_EXP_NEGATE_OP | LIN_EXP_PRODUCTS, &snap, b, il->pNumbers,
                               il->padConstants, il->pStrings, stack, &lists);
      continue;
    }
    rc = copy_back(b, snap, i);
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
    rc = rebuild(pModel, il->pObjectives, 0, ref, &stack);
    rc = rc ? rc : rebuild(pModel, il->pRows, 1, ref, &stack);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  lin_stack_free(&stack);
  if (rc) return rc;
  zero_rows(il->pRows);
  return lin_compact_code_blocks(pModel, 3);
}
