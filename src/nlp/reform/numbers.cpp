// The number table's append and the operand-word tables of the operator codes.
#include <cstring>

#include "nlp/reform/builders.h"
#include "runtime/mem.h"

// Appends constants to the number table and measures instructions in words. The values 1, -1 and 0
// get the fixed operands -6, -7 and -8 without touching the table, provided the caller passes an
// index; other values are named by their position. The operand-word predicates feed
// lin_instruction_length, by which the folding and recoding walks step over instructions.
int lin_add_number(NumberTable *table, double value, int *index) {
  if (index && (value == 1.0 || value == -1.0 || value == 0.0)) {
    *index = value == 1.0 ? -6 : (value == -1.0 ? -7 : -8);
    return 0;
  }
  if (!table) return KXERR_ILLEGAL_NULL_POINTER;
  // The table grows while one slot is still free: 3 entries with room for 4 double it to 8. The
  // old array is released only after the copy, so a failed allocation leaves the table unchanged.
  if (table->nCount + 1 >= table->nCap) {
    // Doubling from the current room (at least 2 entries, so that an empty table grows).
    const long long grown = table->nCap >= 1 ? 2LL * table->nCap : 2;
    double *fresh = nullptr;
    if (grown > 0x7ffffffeLL ||
        mem_malloc_doubles(&fresh, static_cast<mem_count_t>(grown), MEM_HERE) != 0) {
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
  // This range test depends on the numeric order of the operator codes.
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

int lin_instruction_length(const int *code, int position) {
  const int w = code[position];
  if (lin_has_one_operand_word(w)) return 2;
  if (lin_has_two_operand_words(w)) return 3;
  if (lin_is_vector_push(w)) return code[position + 1] + 2;
  if (w == EP_LSQ) {
    // For example, a = 2 and b = 3 give 2 + 3 * 3 + 3 = 14 words.
    const long long a = code[position + 1], b = code[position + 2];
    return static_cast<int>(a + (a + 1) * b + 3);
  }
  return 1;
}
