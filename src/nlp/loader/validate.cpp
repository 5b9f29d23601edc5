// The check that every load and append runs over each function before anything else
// uses it: the stack is simulated word by word, every operand word must lie inside the
// function, variable and number operands must name existing entries, and each entry
// carries a linearity class (0 constant, 1 linear, 2 nonlinear) from which the function
// is classified.  Counts are checked before they move the stack and computed in 64
// bits, and the stack grows to fit whatever a push needs.
#include <algorithm>
#include <cstring>

#include "model/model.h"
#include "nlp/loader/loader.h"
#include "runtime/mem.h"

namespace {

// When this value follows EP_USRCOD, the number indices pushed after it are counted from the start
// of an appended batch and need the offset added.
constexpr int kAppendMarker = 49152;

// Operators in one group share the same effect on the stack and the same rule for the linearity
// class, so run needs one case for each group and not for each operator.
enum Group {
  kInvalid,
  kNoEffect,    // EP_NO_OP, EP_POSATE, EP_NEGATE
  kAdd,         // EP_PLUS, EP_MINUS
  kMultiply,
  kDivide,
  kBinary,
  kUnary,
  kTernary,
  kFour,
  kCondition,   // EP_IF
  kCounted,     // count n: n -> 1, general
  kSums,        // EP_SUM, EP_AVG: max over the operands
  kPush,        // EP_PI, EP_FALSE, EP_TRUE
  kOperandPush, // EP_PUSH_NUM, EP_PUSH_VAR, EP_PUSH_STR, EP_PUSH_SPAR
  kVectorPush,
  kSumProd,
  kSumIf,
  kLookup,
  kVectorMult,
  kLsq,
  kUserCode
};

// An operator without a case here counts as invalid, and a function that uses it is refused. A new
// operator therefore has to be entered in the group whose stack effect and class rule it follows.
Group group_of(int c) {
  switch (c) {
    case EP_NO_OP:
    case EP_POSATE:
    case EP_NEGATE: return kNoEffect;
    case EP_PLUS:
    case EP_MINUS: return kAdd;
    case EP_MULTIPLY: return kMultiply;
    case EP_DIVIDE: return kDivide;
    case EP_POWER: case EP_EQUAL: case EP_NOT_EQUAL: case EP_LTOREQ: case EP_GTOREQ:
    case EP_LTHAN: case EP_GTHAN: case EP_AND: case EP_OR: case EP_ATAN2: case EP_MOD:
    case EP_FPA: case EP_FPL: case EP_PEL: case EP_PEB: case EP_PPS: case EP_PPL:
    case EP_PTD: case EP_PCX: case EP_WRAP: case EP_EXPOINV: case EP_LOGB: case EP_TRUNC:
    case EP_XEXPNAX: case EP_PCXINV: case EP_EXPN: case EP_PGE: case EP_PGEINV: case EP_PLG:
    case EP_PLGINV: case EP_PPSINV: case EP_PTDINV: case EP_EXPNINV: case EP_CXDENS:
    case EP_EXPDENS: case EP_GEDENS: case EP_LGDENS: case EP_PSDENS: case EP_TDENS:
    case EP_ROUND: case EP_ROUNDUP: case EP_ROUNDDOWN: return kBinary;
    case EP_NOT: case EP_PERCENT: case EP_ABS: case EP_SQRT: case EP_LOG: case EP_LN:
    case EP_SIN: case EP_COS: case EP_TAN: case EP_ATAN: case EP_ASIN: case EP_ACOS:
    case EP_EXP: case EP_PSN: case EP_PSL: case EP_LGM: case EP_SIGN: case EP_FLOOR:
    case EP_RAND: case EP_NORMDENS: case EP_SQR: case EP_SINH: case EP_COSH: case EP_TANH:
    case EP_ASINH: case EP_ACOSH: case EP_ATANH: case EP_LOGX: case EP_LNX: case EP_NORMSINV:
    case EP_INT: case EP_LNPSNX: case EP_LNCPSN: case EP_RADIANS: case EP_DEGREES:
    case EP_ERF: return kUnary;
    case EP_PBN: case EP_PFS: case EP_PFD: case EP_NORMINV: case EP_UNIFINV: case EP_NORMPDF:
    case EP_NORMCDF: case EP_PBT: case EP_PBTINV: case EP_PBNINV: case EP_PCC: case EP_PCCINV:
    case EP_PFDINV: case EP_PGA: case EP_PGAINV: case EP_PGU: case EP_PGUINV: case EP_PLA:
    case EP_PLAINV: case EP_LGT: case EP_LGTINV: case EP_LGNM: case EP_LGNMINV: case EP_NGBN:
    case EP_NGBNINV: case EP_NRM: case EP_PPT: case EP_PPTINV: case EP_UNIFM: case EP_PWB:
    case EP_PWBINV: case EP_NRMINV: case EP_UNIFMINV: case EP_BTDENS: case EP_BNDENS:
    case EP_CCDENS: case EP_FDENS: case EP_GADENS: case EP_GUDENS: case EP_LADENS:
    case EP_LGTDENS: case EP_LGNMDENS: case EP_NGBNDENS: case EP_NRMDENS: case EP_PTDENS:
    case EP_UNIFDENS: case EP_WBDENS: return kTernary;
    case EP_PHG: case EP_TRIAINV: case EP_PHGINV: case EP_TRIAN: case EP_TRIANINV:
    case EP_HGDENS: case EP_TRIADENS: return kFour;
    case EP_IF: return kCondition;
    case EP_USER: case EP_MIN: case EP_MAX: case EP_NPV: case EP_VAND: case EP_VOR:
    case EP_MULTINV: case EP_MLTNMINV: return kCounted;
    case EP_SUM:
    case EP_AVG: return kSums;
    case EP_PI:
    case EP_FALSE:
    case EP_TRUE: return kPush;
    case EP_PUSH_NUM:
    case EP_PUSH_VAR:
    case EP_PUSH_STR:
    case EP_PUSH_SPAR: return kOperandPush;
    case EP_VPUSH_NUM:
    case EP_VPUSH_VAR:
    case EP_VPUSH_STR: return kVectorPush;
    case EP_SUMPROD: return kSumProd;
    case EP_SUMIF: return kSumIf;
    case EP_VLOOKUP: return kLookup;
    case EP_VMULT: return kVectorMult;
    case EP_LSQ: return kLsq;
    case EP_USRCOD: return kUserCode;
    default: return kInvalid;
  }
}

// A constant times a linear operand stays linear (0 and 1 give 1), while two linear operands give
// 2. A nonlinear factor always gives 2, even beside a constant.
int product(int a, int b) { return (a == 2 || b == 2 || (a == 1 && b == 1)) ? 2 : std::max(a, b); }
// Division by a constant keeps the class of the numerator; a divisor that depends on a variable
// makes the result nonlinear.
int quotient(int a, int b) { return (a == 2 || b > 0) ? 2 : a; }

// The check of one function, with its stack.
class Checker {
 public:
  // Code, rewrite array and stack are borrowed. The stack may be replaced by a larger one during
  // the check, and the caller then holds the larger one.
  Checker(const int *code, int *rewrite, int end, int nVars, int nNumbers, InlCheckStack *st,
          int offset)
      : code_(code), rewrite_(rewrite), end_(end), nVars_(nVars), nNumbers_(nNumbers), st_(st),
        offset_(offset) {}

  int run(int begin, int *outClass);

 private:
  // Room for `more` pushes beyond the top (and the usual margin).
  int reserve(long long more);
  // Writes without testing the room, so reserve must have been called for at least as many pushes.
  int push(int pos, int cls) {
    st_->paiPos[top_ + 1] = pos;
    st_->panClass[top_ + 1] = cls;
    ++top_;
    return 0;
  }
  // Indices from -8 to -1 are accepted whatever the size of the table; others must lie below the
  // number count.
  bool number_ok(long long w) const { return w >= 0 ? w < nNumbers_ : w >= -8; }
  bool var_ok(long long w) const { return w >= 0 && w < nVars_; }
  int &cls(long long i) { return st_->panClass[i]; }

  const int *code_;
  int *rewrite_;
  int end_, nVars_, nNumbers_;
  InlCheckStack *st_;
  int offset_;
  // Index of the top entry, -1 for an empty stack. It is 64 bits wide so that comparisons with
  // operand counts and their products cannot overflow.
  long long top_ = -1;
};

int Checker::reserve(long long more) {
  // With room for 100 and an empty stack, 97 pushes still fit, while 98 need 100 > 100 and make
  // the stack double to 200.
  if (st_->nCap > top_ + 3 + more && st_->paiPos && st_->panClass) return 0;
  long long cap = std::max<long long>(st_->nCap, 1);
  while (cap <= top_ + 3 + more) cap *= 2;
  // The capacity is stored as an int, so the doubling stops with an error before it can exceed
  // one.
  if (cap > 0x3fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  InlCheckStack grown{static_cast<int>(cap), nullptr, nullptr};
  if (mem_malloc_ints(&grown.paiPos, static_cast<mem_count_t>(cap), MEM_HERE) != 0 ||
      mem_malloc_ints(&grown.panClass, static_cast<mem_count_t>(cap), MEM_HERE) != 0) {
    inl_free_check_stack(&grown);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // Only the live entries are moved. The old arrays are released after both new ones exist, so a
  // failure leaves the stack usable.
  if (top_ >= 0) {
    std::memcpy(grown.paiPos, st_->paiPos, sizeof(int) * static_cast<size_t>(top_ + 1));
    std::memcpy(grown.panClass, st_->panClass, sizeof(int) * static_cast<size_t>(top_ + 1));
  }
  inl_free_check_stack(st_);
  *st_ = grown;
  return 0;
}

// Walks the code once and keeps only the classes of the operands, never their values. For 2*x + 3
// the pushes give 0 and 1, the product gives 1, the next push 0 and the sum max(1, 0) = 1, leaving
// one linear entry.
int Checker::run(int begin, int *outClass) {
  constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  if (begin >= end_) return kBad;
  bool stochastic = false, marker = false;
  long long p = begin;
  // Each case moves p by at least one word, so the loop ends. A case that reads operand words
  // first makes sure that they lie before end_.
  while (p < end_) {
    const int w = code_[p];
    const Group g = group_of(w);
    // Operand words the operator needs, as far as they are known from its first ones.
    auto operand = [&](int k) -> long long { return code_[p + k]; };
    auto have = [&](long long words) { return p + words <= end_; };
    switch (g) {
      case kInvalid: return kBad;
      case kNoEffect: p += 1; break;
      case kAdd:
      case kMultiply:
      case kDivide:
      case kBinary: {
        if (top_ < 1) return kBad;
        // The right operand is on top, so for a division b is the divisor.
        const int a = cls(top_ - 1), b = cls(top_);
        int r = 0;
        if (g == kAdd) r = std::max(a, b);
        else if (g == kMultiply) r = product(a, b);
        else if (g == kDivide) r = quotient(a, b);
        else r = (a > 0 || b > 0) ? 2 : 0;
        --top_;
        cls(top_) = r;
        p += 1;
        break;
      }
      case kUnary:
        if (top_ < 0) return kBad;
        // A general function of anything but a constant is nonlinear; of a constant it stays
        // constant.
        cls(top_) = cls(top_) > 0 ? 2 : 0;
        p += 1;
        break;
      case kTernary:
      case kFour: {
        const int k = g == kTernary ? 3 : 4;
        if (top_ < k - 1) return kBad;
        int r = 0;
        for (int i = 0; i < k; ++i) r = std::max(r, cls(top_ - i) > 0 ? 2 : 0);
        // The k arguments are replaced by one result, which takes the place of the lowest.
        top_ -= k - 1;
        cls(top_) = r;
        p += 1;
        break;
      }
      case kCondition: {
        if (top_ < 2) return kBad;
        // The condition lies below its two branches. If it depends on a variable the result is
        // nonlinear; if it is constant the result is as difficult as the harder branch.
        const int r = cls(top_ - 2) > 0 ? 2 : std::max(cls(top_ - 1), cls(top_));
        top_ -= 2;
        cls(top_) = r;
        p += 1;
        break;
      }
      case kCounted:
      case kSums: {
        if (!have(2)) return kBad;
        const long long n = operand(1);
        // The count comes from the code itself, so it is compared with the entries present before
        // the stack moves.
        if (n < 1 || top_ - n + 1 < 0) return kBad;
        int r = 0;
        for (long long i = 0; i < n; ++i) {
          const int c = cls(top_ - i);
          // A sum or average of linear operands stays linear. For the other counted operators a
          // single operand that is not constant makes the result nonlinear.
          r = std::max(r, g == kSums ? c : (c > 0 ? 2 : 0));
        }
        // With n = 3 and top_ = 4, entries 2 to 4 are combined and the result lands in entry 2.
        top_ -= n - 1;
        cls(top_) = r;
        p += 2;
        break;
      }
      case kPush:
        if (reserve(1)) return KXERR_NOT_ENOUGH_MEMORY;
        push(static_cast<int>(p), 0);
        p += 1;
        break;
      case kOperandPush: {
        if (!have(2)) return kBad;
        long long k = operand(1);
        if (w == EP_PUSH_VAR && !var_ok(k)) return kBad;
        if (w == EP_PUSH_NUM) {
          // After the append marker a number index is relative to the appended batch: with offset
          // 10, index 2 becomes 12 and is stored back if the code may be rewritten. Negative
          // indices are not shifted. The range test follows, so it sees the final index.
          if (marker && k >= 0) {
            k += offset_;
            if (k > 0x7fffffffLL) return kBad;
            if (rewrite_) rewrite_[p + 1] = static_cast<int>(k);
          }
          if (!number_ok(k)) return kBad;
        }
        // A stochastic parameter is pushed with class 0, as it does not depend on a variable; the
        // flag alone remembers it for the final class.
        if (w == EP_PUSH_SPAR) stochastic = true;
        if (reserve(1)) return KXERR_NOT_ENOUGH_MEMORY;
        push(static_cast<int>(p), w == EP_PUSH_VAR ? 1 : 0);
        p += 2;
        break;
      }
      case kVectorPush: {
        if (!have(2)) return kBad;
        const long long n = operand(1);
        // Each pushed item needs its own word inside the function, so the code length bounds n
        // before room is reserved for it.
        if (n < 1 || !have(2 + n)) return kBad;
        if (reserve(n)) return KXERR_NOT_ENOUGH_MEMORY;
        for (long long i = 0; i < n; ++i) {
          const long long k = operand(static_cast<int>(2 + i));
          if (w == EP_VPUSH_VAR && !var_ok(k)) return kBad;
          if (w == EP_VPUSH_NUM && !number_ok(k)) return kBad;
          push(static_cast<int>(p), w == EP_VPUSH_VAR ? 1 : 0);
        }
        p += 2 + n;
        break;
      }
      case kSumProd: {
        if (!have(3)) return kBad;
        const long long n = operand(1), m = operand(2);
        if (n < 1 || m < 1 || top_ < n * m - 1) return kBad;
        // The stack holds m vectors of n entries one after the other, and term i multiplies the
        // entries at base + i + n * j. With n = 2 and m = 3, term 1 uses base + 1, base + 3 and
        // base + 5. The terms are then added, so the hardest one decides.
        const long long base = top_ - n * m + 1;
        int r = 0;
        for (long long i = 0; i < n; ++i) {
          int c = cls(base + i);
          for (long long j = 1; j < m; ++j) c = product(c, cls(base + i + n * j));
          r = std::max(r, c);
        }
        top_ = base;
        cls(top_) = r;
        p += 3;
        break;
      }
      case kSumIf:
      case kLookup: {
        const int words = g == kLookup ? 3 : 2;
        if (!have(words)) return kBad;
        const long long n = operand(1);
        // The operator uses 2n + 1 entries: one at the base, then two vectors of n each. An index
        // of at least 2n for the top guarantees them.
        if (n < 1 || top_ < 2 * n) return kBad;
        if (g == kLookup && operand(2) != 0 && operand(2) != 1) return kBad;
        const long long base = top_ - 2 * n;
        const int first = cls(base);
        int r = 0;
        if (g == kSumIf) {
          for (long long i = 0; i < n; ++i) {
            // Whether a term is counted depends on the base entry and the key. If either contains
            // a variable the term is nonlinear; if both are constant, the term has the class of
            // its value.
            const int x = (cls(base + 1 + i) > 0 || first > 0) ? 2 : cls(base + 1 + i);
            r = std::max(r, product(x, cls(base + 1 + n + i)));
          }
        } else {
          // With a constant base entry and constant keys, the result has the class of the hardest
          // value in the second vector. A variable in the base entry or in any key makes it
          // nonlinear.
          r = first > 0 ? 2 : first;
          for (long long i = 0; i < n; ++i) {
            const int key = cls(base + 1 + i) > 0 ? 2 : cls(base + 1 + i);
            r = std::max(r, std::max(key, cls(base + 1 + n + i)));
          }
        }
        top_ = base;
        cls(top_) = r;
        p += words;
        break;
      }
      case kVectorMult: {
        if (!have(2)) return kBad;
        const long long n = operand(1);
        if (n < 1 || top_ < n - 1) return kBad;
        // A single factor is already its own product, so for n = 1 the stack stays as it is.
        if (n >= 2) {
          const long long base = top_ - n + 1;
          int r = cls(base);
          for (long long i = 1; i < n; ++i) r = product(r, cls(base + i));
          top_ = base;
          cls(top_) = r;
        }
        p += 2;
        break;
      }
      case kLsq: {
        if (!have(3)) return kBad;
        const long long a = operand(1), b = operand(2);
        if (a < 0 || b < 0) return kBad;
        // The length depends on both counts: a = 2 and b = 5 give 3 + 2 + 3 * 5 = 20 words. All of
        // them must lie inside the function, and they are skipped without being looked at. The
        // result replaces the top entry and is always nonlinear.
        const long long words = 3 + a + (a + 1) * b;
        if (!have(words) || top_ < 0) return kBad;
        cls(top_) = 2;
        p += words;
        break;
      }
      case kUserCode:
        if (!have(2)) return kBad;
        // Both marker words are replaced by EP_NO_OP when rewriting is allowed, so a later check
        // of the stored code does not add the offset a second time.
        if (operand(1) == kAppendMarker) {
          if (rewrite_) rewrite_[p] = rewrite_[p + 1] = EP_NO_OP;
          marker = true;
        }
        p += 2;
        break;
    }
  }
  // A complete function leaves exactly one value; leftover operands are as wrong as none.
  if (top_ != 0) return kBad;
  // The numbering changes here: the entry classes 0, 1, 2 become 1 for nonlinear, 2 for stochastic
  // but not nonlinear, and 0 otherwise. Nonlinear wins when both apply.
  if (outClass) *outClass = cls(0) == 2 ? 1 : (stochastic ? 2 : 0);
  return 0;
}

// Checks count functions, taken either from code with begins and lengths or, if code is null, from
// what the block has stored. The class found is merged into modelClass, which the caller must set
// to 0 before the first block.
int check_block(KXmodel model, const int *code, const int *begins, const int *lengths,
                CodeBlock *block, int count, int failIndexBase, InlCheckStack *stack, int offset,
                int *modelClass) {
  InstructionList *il = model->pInstructList;
  const int nVars = il->pVars ? il->pVars->nCount : 0;
  const int nNumbers = il->pNumbers ? il->pNumbers->nCount : 0;
  for (int i = 0; i < count; ++i) {
    const int *src = code ? code : block->paiCode;
    // Only code that the block stores and owns may be changed. Code passed in or borrowed from the
    // caller is checked without rewriting.
    int *rewrite = code || block->nCodeBorrowed ? nullptr : block->paiCode;
    const long long begin = code ? begins[i] : block->paiBegin[i];
    const long long end = code ? begin + lengths[i] : block->paiEnd[i];
    int cls = 0;
    // A stored function emptied at load (a row that can never be violated) is the
    // constant 0.
    if (!code && end == begin) {
      if (block->panNonlinear && i < block->nCap) block->panNonlinear[i] = 0;
      continue;
    }
    // A range that is not empty but has no code is reported as a syntax error, not as a null
    // pointer.
    int rc = end > begin && !src ? KXERR_INSTRUCTION_LIST_SYNTAX_ERROR
                                 : inl_check_function(src, rewrite, static_cast<int>(begin),
                                                      static_cast<int>(end), nVars, nNumbers,
                                                      stack, offset, &cls);
    if (rc) {
      // The index is recorded only for errors that belong to one function: -1 for the objective,
      // the row index otherwise. Running out of memory leaves it unchanged.
      if (rc == KXERR_INSTRUCTION_LIST_SYNTAX_ERROR || rc == KXERR_ILLEGAL_STRING_OPERATION ||
          rc == 11)
        il->nFailingFunc = failIndexBase < 0 ? -1 : i;
      return rc;
    }
    if (block->panNonlinear && i < block->nCap) block->panNonlinear[i] = cls == 1 ? 1 : 0;
    // One nonlinear function makes the whole model nonlinear, and a later stochastic one does not
    // lower that again.
    if (cls == 1)
      *modelClass = 1;
    else if (cls == 2 && *modelClass != 1)
      *modelClass = 2;
  }
  return 0;
}

}  // namespace

int inl_alloc_check_stack(InlCheckStack *st, int capacity) {
  st->nCap = 0;
  st->paiPos = st->panClass = nullptr;
  if (mem_malloc_ints(&st->paiPos, capacity, MEM_HERE) != 0 ||
      mem_malloc_ints(&st->panClass, capacity, MEM_HERE) != 0) {
    inl_free_check_stack(st);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // Set only when both arrays exist, so a failed allocation leaves a stack with capacity 0.
  st->nCap = capacity;
  return 0;
}

void inl_free_check_stack(InlCheckStack *st) {
  mem_free(&st->paiPos);
  mem_free(&st->panClass);
  st->nCap = 0;
}

// Returns how many entries an operator takes from the stack, or -1 if it is unknown. 0 also covers
// the operators whose number of operands stands in the words after them, so a caller cannot read
// it as "takes nothing".
int inl_operator_pops(int code) {
  switch (group_of(code)) {
    case kInvalid: return -1;
    case kAdd:
    case kMultiply:
    case kDivide:
    case kBinary: return 2;
    case kUnary:
    case kLsq: return 1;
    case kTernary:
    case kCondition: return 3;
    case kFour: return 4;
    default: return 0;
  }
}

int inl_check_function(const int *code, int *rewrite, int begin, int end, int nVars,
                       int nNumbers, InlCheckStack *stack, int offset, int *outClass) {
  if (!stack) return KXERR_ILLEGAL_NULL_POINTER;
  // Tested before the code pointer, so an empty range is always a syntax error, even without code.
  if (begin >= end) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  if (!code) return KXERR_ILLEGAL_NULL_POINTER;
  // Each check starts with an empty stack of its own, so one InlCheckStack can serve many
  // functions in turn and keeps the size it has grown to.
  Checker c(code, rewrite, end, nVars, nNumbers, stack, offset);
  return c.run(begin, outClass);
}

int inl_validate_functions(KXmodel model, const int *code, const int *objBeg, const int *objLen,
                           const int *conBeg, const int *conLen, int offset, int *modelClass) {
  if (!model || !model->pInstructList) return KXERR_ILLEGAL_NULL_POINTER;
  InstructionList *il = model->pInstructList;
  InlCheckStack stack{};
  if (inl_alloc_check_stack(&stack, 100)) return KXERR_NOT_ENOUGH_MEMORY;
  int cls = 0;
  // The objective goes first, and the rows are looked at only if it passes. Both calls share the
  // stack and the class, so the result describes the whole model.
  int rc = check_block(model, code, objBeg, objLen, il->pObjectives, il->pObjectives->nFuncs, -1,
                       &stack, offset, &cls);
  if (!rc)
    rc = check_block(model, code, conBeg, conLen, il->pRows, il->pRows->nFuncs, 0, &stack, offset,
                     &cls);
  inl_free_check_stack(&stack);
  // Written after a failure too; it then covers only the functions checked before the failing one.
  if (modelClass) *modelClass = cls;
  return rc;
}
