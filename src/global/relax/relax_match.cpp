// Matching code spans instruction by instruction.
#include "global/relax/relax_match.h"

#include "kavor.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/il_routines.h"

namespace {

// The next instruction at or after p that is not EP_NO_OP.
int skip_blanks(const int *code, int p, int end) {
  while (p < end && code[p] == EP_NO_OP) ++p;
  return p;
}

// Words of the instruction at p, clipped to the span.
int length_in(const int *code, int p, int end) {
  int len = lin_instruction_length(code, p);
  // A length below 1, or one running past the span, counts as the rest of the span, so for p < end
  // the result is at least 1 and the scanning loop moves on.
  if (len < 1 || p + len > end) len = end - p;
  return len;
}

}  // namespace

// codeB comes before codeA, yet A's range comes before B's; swapped arguments would compile and
// compare the wrong words.
int rlx_match_subexpr(const NumberTable *numbers, const double *constants, const StringTable *,
                      const int *codeB, const int *codeA, int beginA, int endA, int beginB,
                      int endB) {
  if (!codeA || !codeB) return 0;
  int a = skip_blanks(codeA, beginA, endA), b = skip_blanks(codeB, beginB, endB);
  while (a < endA && b < endB) {
    if (codeA[a] != codeB[b]) return 0;
    const int la = length_in(codeA, a, endA), lb = length_in(codeB, b, endB);
    if (la != lb) return 0;
    // Number operands are table indices, so two different indices holding equal values still
    // match; requiring la == 2 keeps the operand word inside the span.
    if (codeA[a] == EP_PUSH_NUM && la == 2) {
      if (lin_constant_value(numbers, constants, codeA[a + 1]) !=
          lin_constant_value(numbers, constants, codeB[b + 1]))
        return 0;
    } else {
      for (int k = 1; k < la; ++k)
        if (codeA[a + k] != codeB[b + k]) return 0;
    }
    a = skip_blanks(codeA, a + la, endA);
    b = skip_blanks(codeB, b + lb, endB);
  }
  // Both spans must run out together: a span that is only a prefix of the other differs, while two
  // spans of nothing but EP_NO_OP are equal.
  return a >= endA && b >= endB ? 1 : 0;
}

int rlx2_match_subexpr_rows(const NumberTable *numbers, const double *constants,
                            const StringTable *strings, const CodeBlock *rows, const int *words,
                            int begin, int end, int *index) {
  if (!index) return KXERR_ILLEGAL_NULL_POINTER;
  *index = -1;
  if (!rows || !rows->paiCode || !words) return 0;
  for (int i = 0; i < rows->nFuncs; ++i) {
    const int rb = rows->paiBegin[i];
    int re = rows->paiEnd[i];
    while (re > rb && rows->paiCode[re - 1] == EP_NO_OP) --re;
    // A defining row ends with EP_PUSH_VAR w, EP_MINUS.
    if (re - rb < 4 || rows->paiCode[re - 1] != EP_MINUS || rows->paiCode[re - 3] != EP_PUSH_VAR)
      continue;
    // The closing three words are left out of the comparison: a row at [10, 17) compares words 10
    // to 13 and yields the w at word 15.
    if (rlx_match_subexpr(numbers, constants, strings, rows->paiCode, words, begin, end, rb,
                          re - 3)) {
      *index = rows->paiCode[re - 2];
      return 0;
    }
  }
  return 0;
}
