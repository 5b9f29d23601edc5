// Least form of the expansion of a reformulation symbol into its defining expression,
// until the reformulation's own symbol tables exist: the defining row of symbol k is
// the last row whose code ends EP_PUSH_VAR k EP_MINUS; the words before those are
// appended to the target, every nested auxiliary variable replaced in turn by its own
// defining expression.
#include <vector>

#include "nlp/reform/builders.h"
#include "nlp/reform/lin_services.h"

namespace {

int defining_row(const CodeBlock *b, int k) {
  for (int i = b->nFuncs - 1; i >= 0; --i) {
    const int e = b->paiEnd[i];
    if (e - b->paiBegin[i] >= 3 && b->paiCode[e - 3] == EP_PUSH_VAR && b->paiCode[e - 2] == k &&
        b->paiCode[e - 1] == EP_MINUS)
      return i;
  }
  return -1;
}

int expand(const CodeBlock *src, CodeBlock *dst, int k, int depth) {
  if (depth > 64) return KXERR_INTERNAL_ERROR;
  const int row = defining_row(src, k);
  if (row < 0) return KXERR_INTERNAL_ERROR;
  // The words are taken out first: the target may be the source block itself.
  const std::vector<int> w(src->paiCode + src->paiBegin[row], src->paiCode + src->paiEnd[row] - 3);
  const int aux = src->nAuxFirst;
  for (size_t p = 0; p < w.size();) {
    const int c = w[p];
    if (lin_has_two_operand_words(c)) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    const int len = lin_instruction_length(w.data(), static_cast<int>(p));
    if (c == EP_PUSH_VAR && aux >= 0 && w[p + 1] >= aux && w[p + 1] != k &&
        defining_row(src, w[p + 1]) >= 0) {
      const int rc = expand(src, dst, w[p + 1], depth + 1);
      if (rc) return rc;
    } else {
      for (int q = 0; q < len; ++q)
        if (lin_emit_word(dst, w[p + q])) return KXERR_NOT_ENOUGH_MEMORY;
    }
    p += len > 0 ? len : 1;
  }
  return 0;
}

}  // namespace

int lin_expand_temp_symbol(const CodeBlock *src, CodeBlock *dst, NumberTable *numbers, int k,
                           int mode) {
  (void)numbers;
  if (!src || !dst) return KXERR_ILLEGAL_NULL_POINTER;
  if (mode != 0 && mode != 1) return KXERR_INTERNAL_ERROR;
  return expand(src, dst, k, 0);
}
