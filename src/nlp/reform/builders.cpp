// Appending variables, code words and functions to instruction lists, and compacting
// the code blocks.  Arrays grow by copy, so a failed growth leaves every array and
// counter as it was.
#include "nlp/reform/builders.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/model.h"
#include "runtime/mem.h"

namespace {

constexpr long long kMaxEntries = 0x7ffffff0LL;

// Moves *p (oldCount entries in use) into a zeroed block of newCount entries.
template <typename T>
int regrow(T **p, long long oldCount, long long newCount) {
  if (newCount > kMaxEntries) return KXERR_NOT_ENOUGH_MEMORY;
  char *raw = nullptr;
  if (newCount > 0 &&
      mem_calloc_chars(&raw, sizeof(T) * static_cast<mem_count_t>(newCount), MEM_HERE) != 0)
    return KXERR_NOT_ENOUGH_MEMORY;
  T *fresh = reinterpret_cast<T *>(raw);
  const long long keep = std::min(oldCount, newCount);
  if (*p && fresh && keep > 0) std::memcpy(fresh, *p, sizeof(T) * static_cast<size_t>(keep));
  mem_free(p);
  *p = fresh;
  return 0;
}

// Gives the code array room for more than used + 3 words; raw words grow by the
// factor 1.1 from 100000 words on, operators always double.
int reserve_code(CodeBlock *b, bool rawWords) {
  if (b->nCodeCap > b->nCodeUsed + 3 && !b->nCodeBorrowed) return 0;
  long long cap = b->nCodeCap;
  while (cap <= b->nCodeUsed + 3) {
    if (cap < 4)
      cap = 8;
    else if (rawWords && cap >= 100000)
      cap = static_cast<long long>(static_cast<double>(cap) * 1.1);
    else
      cap *= 2;
  }
  if (b->nCodeBorrowed) {
    // The words belong to a caller: take a copy before writing.
    int *own = nullptr;
    if (cap > kMaxEntries || mem_malloc_ints(&own, static_cast<mem_count_t>(cap), MEM_HERE) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
    if (b->nCodeUsed > 0) std::memcpy(own, b->paiCode, sizeof(int) * b->nCodeUsed);
    b->paiCode = own;
    b->nCodeBorrowed = 0;
  } else if (regrow(&b->paiCode, b->nCodeUsed, cap) != 0) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  b->nCodeCap = static_cast<int>(cap);
  return 0;
}

// A zeroed copy of src (oldCount entries, may be null) with room for newCount.
template <typename T>
int dup_grow(T **dst, const T *src, long long oldCount, long long newCount) {
  *dst = nullptr;
  if (regrow(dst, 0, newCount) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  const long long keep = std::min(oldCount, newCount);
  if (src && *dst && keep > 0) std::memcpy(*dst, src, sizeof(T) * static_cast<size_t>(keep));
  return 0;
}

// Grows every per-function array of a block to hold cap functions (plus the closing
// begin entry).  Nothing changes when a growth fails.
int grow_functions(CodeBlock *b, long long cap) {
  const long long old = b->nCap + 1, n = cap + 1;
  int *nb = nullptr, *ne = nullptr, *nl = nullptr, *np = nullptr, *nn = nullptr, *nm = nullptr,
      *nk = nullptr;
  char *nt = nullptr;
  double *nc = nullptr;
  int rc = dup_grow(&nb, b->paiBegin, old, n);
  rc = rc ? rc : dup_grow(&ne, b->paiEnd, old, n);
  rc = rc ? rc : dup_grow(&nl, b->panLength, old, n);
  rc = rc ? rc : dup_grow(&nt, b->pachType, old, n);
  rc = rc ? rc : dup_grow(&np, b->panProperty, old, n);
  rc = rc ? rc : dup_grow(&nn, b->panNonlinear, old, n);
  rc = rc ? rc : dup_grow(&nm, b->panMark, old, n);
  rc = rc ? rc : dup_grow(&nk, b->panLink, old, n);
  rc = rc ? rc : dup_grow(&nc, b->padConstant, old, n);
  if (rc) {
    mem_free(&nb);
    mem_free(&ne);
    mem_free(&nl);
    mem_free(&nt);
    mem_free(&np);
    mem_free(&nn);
    mem_free(&nm);
    mem_free(&nk);
    mem_free(&nc);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  mem_free(&b->paiBegin);
  mem_free(&b->paiEnd);
  mem_free(&b->panLength);
  mem_free(&b->pachType);
  mem_free(&b->panProperty);
  mem_free(&b->panNonlinear);
  mem_free(&b->panMark);
  mem_free(&b->panLink);
  mem_free(&b->padConstant);
  b->paiBegin = nb;
  b->paiEnd = ne;
  b->panLength = nl;
  b->pachType = nt;
  b->panProperty = np;
  b->panNonlinear = nn;
  b->panMark = nm;
  b->panLink = nk;
  b->padConstant = nc;
  b->nCap = static_cast<int>(cap);
  return 0;
}

// Copies the functions of a block into its own code array again, without the words
// that compaction drops.  Returns 0 or 2001.
int compact_block(CodeBlock *b, unsigned flags, char fillType, bool alwaysOne, int *mark,
                  int *mark2 = nullptr) {
  const int markAtStart = mark ? *mark : 0;
  const int mark2AtStart = mark2 ? *mark2 : 0;
  const int oldFuncs = b->nFuncs;
  std::vector<int> words(b->paiCode, b->paiCode + (b->paiCode ? b->nCodeUsed : 0));
  std::vector<int> begins(oldFuncs), ends(oldFuncs);
  for (int i = 0; i < oldFuncs; ++i) {
    begins[i] = b->paiBegin[i];
    ends[i] = b->paiEnd[i];
  }
  b->nCodeUsed = 0;
  b->nFuncs = 0;
  for (int i = 0; i < oldFuncs; ++i) {
    const int k = b->nFuncs;
    b->paiBegin[k] = b->nCodeUsed;
    const int e = std::min(ends[i], static_cast<int>(words.size()));
    for (int p = std::max(begins[i], 0); p < e;) {
      const int w = words[p];
      if (w == EP_NO_OP) {
        ++p;
        continue;
      }
      int len = lin_instruction_length(words.data(), p);
      if (len < 1 || p + len > e) len = e - p;
      if (w == EP_USRCOD && (flags & 2u)) {
        p += len;
        continue;
      }
      for (int q = 0; q < len; ++q)
        if (lin_emit_word(b, words[p + q]) != 0) return KXERR_NOT_ENOUGH_MEMORY;
      p += len;
    }
    if ((flags & 1u) && b->nCodeUsed == b->paiBegin[k]) {
      // A dropped row below the relaxation's row mark shortens the marked stretch.
      if (mark && i < markAtStart && *mark > 0) --*mark;
      if (mark2 && i < mark2AtStart && *mark2 > 0) --*mark2;
      continue;
    }
    b->paiEnd[k] = b->nCodeUsed;
    b->panLength[k] = b->paiEnd[k] - b->paiBegin[k];
    if (k != i) {
      b->pachType[k] = b->pachType[i];
      if (b->panNonlinear) b->panNonlinear[k] = b->panNonlinear[i];
      if (b->panMark) b->panMark[k] = b->panMark[i];
    }
    ++b->nFuncs;
  }
  if (b->nFuncs == 0 && (alwaysOne || oldFuncs > 0)) {
    if (lin_emit(b, EP_PUSH_NUM, -8) != 0 || lin_add_function(b, fillType) != 0)
      return KXERR_NOT_ENOUGH_MEMORY;
    --b->nAdded;
  }
  b->nBlanked = 0;
  if (b->paiBegin) b->paiBegin[b->nFuncs] = b->nCodeUsed;
  // Trim the code array to the words in use.
  if (b->nCodeBorrowed) {
    b->paiCode = nullptr;
    b->nCodeBorrowed = 0;
  }
  if (regrow(&b->paiCode, b->nCodeUsed, b->nCodeUsed) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  b->nCodeCap = b->nCodeUsed;
  return 0;
}

}  // namespace

int lin_add_variable(NlpVarData *v, double lower, double upper, char type, int *index) {
  if (!v) return KXERR_ILLEGAL_NULL_POINTER;
  const bool missing = !v->paiMap || !v->padLower || !v->padUpper || !v->padStart || !v->pachType;
  if (v->nCap <= v->nCount + 2 || missing) {
    // Arrays that were never made get the room the record states.
    const long long cap = missing && v->nCap > v->nCount + 2
                              ? v->nCap
                              : std::max(2LL * v->nCap, static_cast<long long>(v->nCount) + 3);
    const long long used = v->nCount;
    // Copies of every array first, so that a failure changes nothing.
    int *map = nullptr;
    double *lo = nullptr, *up = nullptr, *st = nullptr;
    char *ty = nullptr;
    int rc = dup_grow(&map, v->paiMap, used, cap);
    rc = rc ? rc : dup_grow(&lo, v->padLower, used, cap);
    rc = rc ? rc : dup_grow(&up, v->padUpper, used, cap);
    rc = rc ? rc : dup_grow(&st, v->padStart, used, cap);
    rc = rc ? rc : dup_grow(&ty, v->pachType, used, cap);
    if (rc) {
      mem_free(&map);
      mem_free(&lo);
      mem_free(&up);
      mem_free(&st);
      mem_free(&ty);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    mem_free(&v->paiMap);
    mem_free(&v->padLower);
    mem_free(&v->padUpper);
    mem_free(&v->padStart);
    mem_free(&v->pachType);
    v->paiMap = map;
    v->padLower = lo;
    v->padUpper = up;
    v->padStart = st;
    v->pachType = ty;
    v->nCap = static_cast<int>(cap);
  }
  const int j = v->nCount;
  ++v->nAdded;
  ++v->nCount;
  if (type == 'I' || type == 'B') ++v->nIntCount;
  v->paiMap[j] = -v->nAdded;
  v->padLower[j] = lower;
  v->padUpper[j] = upper;
  v->padStart[j] = (lower + upper) * 0.5;
  v->pachType[j] = type;
  if (index) *index = j;
  return 0;
}

int lin_emit(CodeBlock *b, int code, int operand) {
  if (!b) return KXERR_ILLEGAL_NULL_POINTER;
  // An operator with two operand words cannot be written from one operand: nothing of
  // it is stored, so the block stays a valid program.
  if (lin_has_two_operand_words(code)) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  if (reserve_code(b, false) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  b->paiCode[b->nCodeUsed++] = code;
  if (lin_has_one_operand_word(code)) b->paiCode[b->nCodeUsed++] = operand;
  return 0;
}

int lin_emit_push_number(CodeBlock *b, NumberTable *t, double value) {
  if (!b || !t) return KXERR_ILLEGAL_NULL_POINTER;
  int index = -1;
  if (lin_add_number(t, value, nullptr)) return KXERR_NOT_ENOUGH_MEMORY;
  index = t->nCount - 1;
  return lin_emit(b, EP_PUSH_NUM, index);
}

int lin_copy_instructions(const CodeBlock *src, CodeBlock *dst, int from, int to) {
  if (!src || !dst) return KXERR_ILLEGAL_NULL_POINTER;
  for (int p = from; p < to; ++p) {
    const int w = src->paiCode[p];
    if (lin_has_two_operand_words(w)) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    if (lin_has_one_operand_word(w) && p + 1 < to) {
      if (lin_emit(dst, w, src->paiCode[p + 1])) return KXERR_NOT_ENOUGH_MEMORY;
      ++p;
      continue;
    }
    if (reserve_code(dst, false) != 0) return KXERR_NOT_ENOUGH_MEMORY;
    dst->paiCode[dst->nCodeUsed++] = w;
  }
  return 0;
}

void lin_blank_code_range(CodeBlock *b, int from, int to) {
  if (!b || !b->paiCode || to <= from) return;
  for (int p = from; p < to; ++p) b->paiCode[p] = EP_NO_OP;
  b->nBlanked += to - from;
}

int lin_emit_word(CodeBlock *b, int word) {
  if (!b) return KXERR_ILLEGAL_NULL_POINTER;
  if (reserve_code(b, true) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  b->paiCode[b->nCodeUsed++] = word;
  return 0;
}

int lin_copy_code_range(const int *src, CodeBlock *b, int from, int to) {
  if (!b || (!src && to > from)) return KXERR_ILLEGAL_NULL_POINTER;
  for (int p = from; p < to; ++p)
    if (lin_emit_word(b, src[p]) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

int lin_add_function(CodeBlock *b, char type) {
  if (!b) return KXERR_ILLEGAL_NULL_POINTER;
  if (b->nCap <= b->nFuncs + 2 || !b->paiBegin) {
    const long long cap = std::max(2LL * b->nCap, static_cast<long long>(b->nFuncs) + 3);
    if (cap > kMaxEntries || grow_functions(b, cap) != 0) return KXERR_NOT_ENOUGH_MEMORY;
  }
  const int n = b->nFuncs;
  // The first function of a block starts at its first word: a block loaded without
  // functions may carry a stale start (the load's position after the other block).
  if (n == 0) b->paiBegin[0] = 0;
  b->paiEnd[n] = b->nCodeUsed;
  b->paiBegin[n + 1] = b->nCodeUsed;
  b->panLength[n] = b->paiEnd[n] - b->paiBegin[n];
  b->pachType[n] = type;
  b->panNonlinear[n] = 0;
  b->panMark[n] = 0;
  ++b->nAdded;
  ++b->nFuncs;
  return 0;
}

int lin_compact_code_blocks(KXmodel model, unsigned flags) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = model->pInstructList;
  if (!model->nInstructLoaded || !il || !il->pObjectives || !il->pRows)
    return KXERR_INSTRUCTION_LIST_NOT_LOADED;
  int rc = compact_block(il->pObjectives, flags, 'L', true, nullptr);
  // The relaxation's row marks (relaxed-row end, first atomic row) follow the rows.
  if (!rc)
    rc = compact_block(il->pRows, flags, 'E', false, &model->nGopFuncCount,
                       &model->relax_row_base);
  return rc;
}

int lin_block_code_usable(const CodeBlock *b) {
  if (!b) return 0;
  for (int i = 0; i < b->nFuncs; ++i) {
    if (b->paiBegin[i] < 0 || b->paiEnd[i] < b->paiBegin[i] || b->paiEnd[i] > b->nCodeUsed)
      return 0;
    if (b->paiEnd[i] > b->paiBegin[i] && !b->paiCode) return 0;
  }
  return 1;
}
