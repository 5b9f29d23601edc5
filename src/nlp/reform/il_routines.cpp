// The number table's append, the operand-word tables of the operator codes, number
// values, the copy of one instruction, and the operand stack and word buffer of the
// walks over instruction-list functions.
#include "nlp/reform/il_routines.h"
#include "nlp/reform/code_helpers.h"

#include <cstring>

#include "model/model.h"
#include "nlp/reform/builders.h"
#include "runtime/mem.h"

namespace {

// Replaces *p (keep entries in use) by a block of n entries.
int resize_ints(int **p, int keep, long long n) {
  // Callers double their capacity in 64 bits; this limit keeps the result within int, so their
  // later cast to nCap is exact.
  if (n > 0x7ffffff0LL) return KXERR_NOT_ENOUGH_MEMORY;
  int *fresh = nullptr;
  if (mem_calloc_ints(&fresh, static_cast<mem_count_t>(n), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  // The old block is freed only after the copy, so a failed allocation leaves *p and its contents
  // as they were.
  if (*p && keep > 0) std::memcpy(fresh, *p, sizeof(int) * static_cast<size_t>(keep));
  mem_free(p);
  *p = fresh;
  return 0;
}

}  // namespace

// Clears the record without freeing it, so a stack that already owns arrays must go through
// lin_stack_free first.
int lin_stack_create(LinOperandStack *s, int cap) {
  if (!s) return KXERR_ILLEGAL_NULL_POINTER;
  *s = LinOperandStack{};
  if (cap < 1) cap = 1;
  if (resize_ints(&s->paiInput, 0, cap) || resize_ints(&s->panClass, 0, cap) ||
      resize_ints(&s->paiOutput, 0, cap)) {
    lin_stack_free(s);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  s->nCap = cap;
  return 0;
}

void lin_stack_free(LinOperandStack *s) {
  if (!s) return;
  mem_free(&s->paiInput);
  mem_free(&s->panClass);
  mem_free(&s->paiOutput);
  s->nCap = 0;
}

int lin_stack_reserve(LinOperandStack *s, int top) {
  // The margin keeps levels up to top + 4 writable without another check: with nCap 8, top 3
  // returns here and top 4 grows the arrays to 16.
  if (s->nCap > top + 4 && s->paiInput) return 0;
  long long cap = s->nCap < 1 ? 1 : s->nCap;
  while (cap <= top + 4) cap *= 2;
  const int keep = s->nCap;
  // Every array is grown before the capacity changes; a failure leaves the old room.
  if (resize_ints(&s->paiInput, keep, cap) || resize_ints(&s->panClass, keep, cap) ||
      resize_ints(&s->paiOutput, keep, cap))
    return KXERR_NOT_ENOUGH_MEMORY;
  s->nCap = static_cast<int>(cap);
  return 0;
}

int lin_buffer_create(LinWordBuffer *b, int cap) {
  if (!b) return KXERR_ILLEGAL_NULL_POINTER;
  *b = LinWordBuffer{};
  return lin_buffer_reserve(b, cap < 1 ? 1 : cap);
}

void lin_buffer_free(LinWordBuffer *b) {
  if (!b) return;
  mem_free(&b->paiWords);
  b->nCap = b->nUsed = 0;
}

int lin_buffer_reserve(LinWordBuffer *b, long long n) {
  if (b->nCap >= n && b->paiWords) return 0;
  long long cap = b->nCap < 4 ? 4 : b->nCap;
  while (cap < n) cap *= 2;
  if (resize_ints(&b->paiWords, b->nUsed, cap)) return KXERR_NOT_ENOUGH_MEMORY;
  b->nCap = static_cast<int>(cap);
  return 0;
}

int lin_buf_emit_word(LinWordBuffer *b, int word) {
  if (!b) return KXERR_ILLEGAL_NULL_POINTER;
  // Growth starts while up to 3 words are still free, so the store below stays in range: with nCap
  // 8 and nUsed 5 the buffer grows to 16 first.
  if (b->nCap - b->nUsed < 4 && lin_buffer_reserve(b, 2LL * (b->nCap < 4 ? 4 : b->nCap)))
    return KXERR_NOT_ENOUGH_MEMORY;
  b->paiWords[b->nUsed++] = word;
  return 0;
}

int lin_buf_emit_op(LinWordBuffer *b, int code, int operand) {
  int rc = lin_buf_emit_word(b, code);
  // An operator with two operand words gets only its code here, and operand is ignored for one
  // with none.
  if (!rc && lin_has_one_operand_word(code)) rc = lin_buf_emit_word(b, operand);
  return rc;
}

double lin_constant_value(const NumberTable *table, const double *constants, int operand) {
  if (operand == -8) return 0.0;
  if (operand == -7) return -1.0;
  if (operand == -6) return 1.0;
  // Operand -1 reads constants[0] and -5 reads constants[4]; anything below -8 gives 0.0.
  if (operand < 0) return operand >= -5 && constants ? constants[-operand - 1] : 0.0;
  if (!table || !table->padValues || operand >= table->nCount) return 0.0;
  return table->padValues[operand];
}

double lin_constant_value(KXmodel model, int operand) {
  const InstructionList *il = model ? model->pInstructList : nullptr;
  return lin_constant_value(il ? il->pNumbers : nullptr, il ? il->padConstants : nullptr, operand);
}

double lin_operand_value(const NumberTable *table, const double *constants, int operand) {
  return lin_constant_value(table, constants, operand);
}

int lin_emit_instruction(CodeBlock *block, const int *words) {
  return lin_append_instruction(block, words);
}

int lin_add_number(NumberTable *table, double value, int *index) {
  // These three values have fixed operands and take no entry, so table may be null for them.
  // Without index the caller could not receive that operand, and the value is stored instead.
  // Other values are not searched for, so a repeated one gets a second entry.
  if (index && (value == 1.0 || value == -1.0 || value == 0.0)) {
    *index = value == 1.0 ? -6 : (value == -1.0 ? -7 : -8);
    return 0;
  }
  if (!table) return KXERR_ILLEGAL_NULL_POINTER;
  // Grows with one entry still free: nCount 3 with nCap 4 already moves to 8.
  if (table->nCount + 1 >= table->nCap) {
    // Doubling from the current room (at least 2 entries, so that an empty table grows).
    const long long grown = table->nCap >= 1 ? 2LL * table->nCap : 2;
    double *fresh = nullptr;
    if (grown > 0x7ffffffeLL ||
        mem_malloc_doubles(&fresh, static_cast<mem_count_t>(grown), MEM_HERE) != 0) {
      // -1 is also the operand of the first constant, so callers must test the return code, not
      // the index.
      if (index) *index = -1;
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    if (table->nCount > 0)
      std::memcpy(fresh, table->padValues, sizeof(double) * static_cast<size_t>(table->nCount));
    mem_free(&table->padValues);
    table->padValues = fresh;
    table->nCap = static_cast<int>(grown);
  }
  table->padValues[table->nCount] = value;
  ++table->nAdded;
  if (index) *index = table->nCount;
  ++table->nCount;
  return 0;
}

int lin_has_one_operand_word(int code) {
  if (code >= EP_USER && code <= EP_PUSH_VAR) return 1;
  switch (code) {
    case EP_MULTINV:
    case EP_USRCOD:
    case EP_SUMIF:
    case EP_VMULT:
    case EP_PUSH_STR:
    case EP_PUSH_SPAR:
    case EP_MLTNMINV: return 1;
    default: return 0;
  }
}

int lin_has_two_operand_words(int code) { return code == EP_SUMPROD || code == EP_VLOOKUP; }

int lin_has_operand_word(int code) {
  return lin_has_one_operand_word(code) || lin_has_two_operand_words(code);
}

int lin_is_vector_push(int code) {
  return code == EP_VPUSH_NUM || code == EP_VPUSH_VAR || code == EP_VPUSH_STR;
}

// position must be at an operator, since an operand word may equal an operator code; a walk stays
// aligned by advancing by this length.
int lin_instruction_length(const int *code, int position) {
  const int w = code[position];
  if (lin_has_one_operand_word(w)) return 2;
  if (lin_has_two_operand_words(w)) return 3;
  // The word after the operator is a count: 3 gives 5 words.
  if (lin_is_vector_push(w)) return code[position + 1] + 2;
  if (w == EP_LSQ) {
    // The operator and its two counts make 3 words: a = 2 and b = 3 give 2 + 3 * 3 + 3 = 14.
    const long long a = code[position + 1], b = code[position + 2];
    return static_cast<int>(a + (a + 1) * b + 3);
  }
  return 1;
}
