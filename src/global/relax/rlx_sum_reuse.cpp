// Reuse of defined sums and differences: at the atomic level a sum or difference of
// two column-dependent operands that an earlier defining row already names becomes
// that row's column; any other one stays as it is and its operand entries merge.
#include "global/relax/relax.h"
#include "model/model.h"

namespace {

// The column of the first defining row from the first atomic row on (the row being
// relaxed and rows flagged 2 skipped) whose expression equals code[begin, end); -1.
int defining_column(KXmodel m, int set, int index, const int *code, int begin, int end) {
  const InstructionList *il = m->pInstructList;
  const CodeBlock *rows = il->pRows;
  for (int i = m->relax_row_base; i < rows->nFuncs; ++i) {
    if (set == 1 && i == index) continue;
    if (rows->panMark && (rows->panMark[i] & 2)) continue;
    const int rb = rows->paiBegin[i], re = rows->paiEnd[i];
    if (re - rb < 4 || rows->paiCode[re - 3] != EP_PUSH_VAR || rows->paiCode[re - 1] != EP_MINUS) continue;
    const int w = rows->paiCode[re - 2];
    if (w < 0 || w >= il->pVars->nCount) continue;
    if (rlx_match_subexpr(il->pNumbers, il->padConstants, il->pStrings, code, rows->paiCode, rb, re - 3, begin, end))
      return w;
  }
  return -1;
}

}  // namespace

int rlx_plus_minus(KXmodel m, int set, int index, int pos, RlxOperandStack *st, int *top, int mode) {
  const int t = *top;
  const int s = st->start[t - 1];
  *top = t - 1;
  st->nvars[t - 1] = 2;
  if (mode != -1 || m->relax_row_base == 0) return 0;
  CodeBlock *block = rlx_block(m, set);
  int *code = block->paiCode;
  const bool operRows = m->nGopFuncCount != 0;
  int w = -1;
  if (operRows) {
    if (pos + 2 < block->nCodeUsed && code[pos + 1] == EP_PUSH_VAR) w = code[pos + 2];
  } else {
    w = defining_column(m, set, index, code, s, pos + 1);
  }
  if (w < 0) return 0;
  if (operRows) {
    rlx_blank(block, s, block->paiEnd[index]);
    st->nvars[t - 1] = 0;
    return 0;
  }
  code[s] = EP_PUSH_VAR;
  code[s + 1] = w;
  rlx_blank(block, s + 2, pos + 1);
  st->nvars[t - 1] = 1;
  return 0;
}
