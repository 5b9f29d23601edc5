// Product expansion of instruction-list functions: the scan that finds a product of a
// sum worth distributing, and the expander that rewrites a function's postfix code into
// a sum of products, keeping or rebuilding every other operator around its expanded
// operands.
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "nlp/loader/loader.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/terms.h"

namespace {

// Turns a function's postfix code into a signed sum of products. The scan runs over the code with
// a stack of operand classes and reports whether a product has a sum worth distributing. The
// expander keeps a stack of levels, one per pending operand, each owning a run of terms; a term is
// a sign and a list of factors, stored as positions in the source words rather than as copies.
// Plus and minus merge levels, a product multiplies them out, and other operators close over their
// operands. The finished terms are appended to the target block as new code, which is expanded
// again while powers keep folding.
constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

// Operators whose operand count is the word right after the opcode.
bool counted(int w) {
  switch (w) {
    case EP_USER: case EP_SUM: case EP_AVG: case EP_MIN: case EP_MAX: case EP_NPV:
    case EP_VAND: case EP_VOR: case EP_MULTINV: case EP_MLTNMINV: return true;
    default: return false;
  }
}

bool is_push(int w) {
  return w == EP_PI || w == EP_FALSE || w == EP_TRUE || w == EP_PUSH_NUM || w == EP_PUSH_VAR ||
         w == EP_PUSH_STR || w == EP_PUSH_SPAR;
}

bool is_number_push(int w) { return w == EP_PUSH_NUM || w == EP_PI || w == EP_FALSE || w == EP_TRUE; }

// Accepts 0 and 1001 to 1166 except 1099; any other word is not a known opcode, and both walks
// stop there.
bool outside_table(int w) { return w < 0 || w > 1166 || (w >= 1 && w <= 1000) || w == 1099; }

// Stack operands of the operator at src[p] (-1 for a word that is none); *extra is the
// number of its operand words.
long long operands_of(const int *src, int p, int end, int *extra) {
  const int w = src[p];
  *extra = 0;
  // Past the end a word reads as -1, so a counted operator cut off before its count yields -1,
  // which both callers refuse as less than 1.
  auto word = [&](int k) -> long long { return p + k < end ? src[p + k] : -1; };
  if (counted(w) || w == EP_VMULT) {
    *extra = 1;
    return word(1);
  }
  if (w == EP_SUMIF) {
    *extra = 1;
    // The count covers pairs, and one more operand stands outside them: a count of 3 means 7
    // operands.
    return 2 * word(1) + 1;
  }
  if (w == EP_VLOOKUP) {
    *extra = 2;
    return 2 * word(1) + 1;
  }
  if (w == EP_SUMPROD) {
    *extra = 2;
    // Two vectors of length 3 pop 6 operands. The product is formed in long long, so two large
    // counts cannot overflow before the caller compares the result with its stack.
    return word(1) * word(2);
  }
  const int n = inl_operator_pops(w);
  return n > 0 ? n : -1;
}

// The last word of [a, b) that is not EP_NO_OP is a sum operator at least two words on.
bool ends_in_sum(const int *src, int a, int b) {
  for (int q = b - 1; q >= a; --q) {
    if (src[q] == EP_NO_OP) continue;
    // The distance of two guards against a lone push whose index word happens to equal an operator
    // code: that word sits at a + 1, while the shortest real sum has its operator at a + 2.
    return (src[q] == EP_PLUS || src[q] == EP_MINUS) && q >= a + 2;
  }
  return false;
}

}  // namespace

// Classes: 0 is constant for the scan, 1 and 2 are kinds of variables, 3 is the result of another
// operator on something not constant. In mode 1 only type 'B' variables count, as class 1;
// otherwise 'C' gives 1 and other types 2. Code the scan cannot follow returns 0 with *outMode
// still 0, even if a product was found earlier.
int lin_scan_function_stack(int index, int mode, const int *src, const CodeBlock *block,
                            const NlpVarData *vars, LinOperandStack *stack, int *outMode) {
  if (!src || !block || !vars || !stack || !outMode) return KXERR_ILLEGAL_NULL_POINTER;
  *outMode = 0;
  const int from = block->paiBegin[index], to = block->paiEnd[index];
  int top = -1, result = 0;
  int *start = stack->paiInput, *cls = stack->panClass;
  auto push = [&](int pos, int c) {
    if (lin_stack_reserve(stack, top + 1)) return KXERR_NOT_ENOUGH_MEMORY;
    // The reserve call may have moved the arrays, so both pointers are read again before writing.
    start = stack->paiInput;
    cls = stack->panClass;
    ++top;
    start[top] = pos;
    cls[top] = c;
    return 0;
  };
  auto var_class = [&](int v) {
    if (v < 0 || v >= vars->nCount) return 0;
    const char t = vars->pachType[v];
    if (mode == 1) return t == 'B' ? 1 : 0;
    return t == 'C' ? 1 : 2;
  };
  for (int p = from; p < to; ++p) {
    const int w = src[p];
    if (outside_table(w)) return 0;
    int rc = 0;
    if (is_push(w)) {
      rc = push(p, w == EP_PUSH_VAR && p + 1 < to ? var_class(src[p + 1]) : 0);
      if (w != EP_PI && w != EP_FALSE && w != EP_TRUE) ++p;
    } else if (w == EP_VPUSH_NUM || w == EP_VPUSH_VAR || w == EP_VPUSH_STR) {
      const int n = p + 1 < to ? src[p + 1] : 0;
      for (int k = 0; k < n && !rc && p + 2 + k < to; ++k)
        rc = push(p + 2 + k, w == EP_VPUSH_VAR ? var_class(src[p + 2 + k]) : 0);
      // Skips the count and its n values; the loop's own increment skips the opcode. A negative
      // count skips no values.
      p += 1 + std::max(n, 0);
    } else if (w == EP_NO_OP || w == EP_POSATE || w == EP_NEGATE) {
    } else if (w == EP_USRCOD) {
      ++p;
    } else if (w == EP_LSQ) {
      if (top < 0) return 0;
      cls[top] = 3;
      p += std::max(1, lin_instruction_length(src, p)) - 1;
    } else if (w == EP_PLUS || w == EP_MINUS || w == EP_MULTIPLY) {
      if (top < 1) return 0;
      if (w == EP_MULTIPLY && result == 0) {
        const int a = start[top - 1], b = start[top];
        const bool sum = ends_in_sum(src, a, b) || ends_in_sum(src, b, p);
        const int ca = cls[top - 1], cb = cls[top];
        // Mode 1 needs one operand with a counted variable, the other modes need both. So 3 * (x +
        // y) is not reported outside mode 1.
        const bool kinds = mode == 1 ? (ca != 0 || cb != 0) : (ca != 0 && cb != 0);
        if (sum && kinds) result = 6;
      }
      // The higher class wins: a 'C' variable plus an integer one gives 2, and anything combined
      // with class 3 stays 3.
      cls[top - 1] = std::max(cls[top - 1], cls[top]);
      --top;
    } else {
      int extra = 0;
      const long long k = operands_of(src, p, to, &extra);
      // Tested before the cast to int, so a huge count cannot wrap and take top below the stack.
      if (k < 1 || k - 1 > top) return 0;
      int any = 0;
      for (int i = top - static_cast<int>(k) + 1; i <= top; ++i) any = any || cls[i] != 0;
      top -= static_cast<int>(k) - 1;
      cls[top] = any ? 3 : 0;
      p += extra;
    }
    if (rc) return rc;
  }
  // Class 2 survives only if no operator outside sums, products and sign changes touched a
  // variable, and at least one variable is not of type 'C'. The 64 adds to a found product, giving
  // 70.
  if (mode == 0 && top == 0 && cls[0] == 2) result += 64;
  *outMode = result;
  return 0;
}

namespace {

// One factor of a term. The words are positions in the source code, so an opcode is read as
// src[words[0]]; number and zero are set only for a factor that is a single push.
struct Factor {
  std::vector<int> words;
  int var = -1;  // a single EP_PUSH_VAR
  bool number = false, zero = false;
};

std::vector<Factor> split(const int *src, const std::vector<int> &w, const NumberTable *numbers,
                          const double *constants) {
  std::vector<Factor> out;
  Factor cur;
  auto close = [&]() {
    // Consecutive end marks, or factors whose words were all removed, produce no factor.
    if (cur.words.empty()) return;
    if (cur.words.size() == 1 && cur.words[0] >= 0) {
      const int pos = cur.words[0], code = src[pos];
      if (code == EP_PUSH_VAR) cur.var = src[pos + 1];
      if (is_number_push(code)) {
        cur.number = true;
        cur.zero = code == EP_PUSH_NUM && lin_constant_value(numbers, constants, src[pos + 1]) == 0.0;
      }
    }
    out.push_back(cur);
    cur = Factor{};
  };
  for (const int x : w) {
    if (x == LIN_FW_END) {
      close();
    } else if (x != LIN_FW_REMOVED) {
      cur.words.push_back(x);
    }
  }
  close();
  return out;
}

}  // namespace

// Appends the factors of A times B in a fixed order: variables by index, then compound factors,
// then numbers. With A = x3 * 2 and B = x1 * x3 the result is x1, x3, x3, 2. Equal variables end
// up side by side, and products of the same variables come out in the same order whichever side
// they were on.
int lin_multiply_terms(const int *src, std::vector<int> *factors, const std::vector<int> &wordsA,
                       const std::vector<int> &wordsB, const NumberTable *numbers,
                       const double *constants) {
  try {
    const std::vector<Factor> fa = split(src, wordsA, numbers, constants);
    const std::vector<Factor> fb = split(src, wordsB, numbers, constants);
    auto put = [&](const Factor &f) {
      factors->insert(factors->end(), f.words.begin(), f.words.end());
      factors->push_back(LIN_FW_END);
    };
    // A zero factor decides the product, so it is written alone and the rest is dropped.
    for (const auto *side : {&fa, &fb})
      for (const Factor &f : *side)
        if (f.zero) {
          put(f);
          return 0;
        }
    // Variables in ascending index, the second term's first on equal indices.
    std::vector<std::pair<std::pair<int, int>, const Factor *>> vars;
    for (const Factor &f : fa)
      if (f.var >= 0) vars.push_back({{f.var, 1}, &f});
    for (const Factor &f : fb)
      if (f.var >= 0) vars.push_back({{f.var, 0}, &f});
    std::stable_sort(vars.begin(), vars.end(),
                     [](const auto &x, const auto &y) { return x.first < y.first; });
    for (const auto &v : vars) put(*v.second);
    for (const auto *side : {&fa, &fb})
      for (const Factor &f : *side)
        if (f.var < 0 && !f.number) put(f);
    for (const auto *side : {&fa, &fb})
      for (const Factor &f : *side)
        if (f.number) put(f);
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

namespace {

// State of one expansion pass. Level i owns the terms from levelTerm[i] up to the next level's
// first term, or to the end for the top level. termFirst has one entry more than there are terms,
// so a term's words end where the next begins.
struct Expander {
  int mode;
  LinWordBuffer *source;
  NumberTable *numbers;
  const double *constants;
  const StringTable *strings;
  LinTermLists &L;

  // Fetched on each use instead of being kept, because the buffer itself is also handed to
  // lin_emit_term_sum.
  const int *src() const { return source->paiWords; }

  void new_level(int pos) {
    // Records the current number of terms as the level's first, so the level must be opened before
    // its terms are added.
    L.levelTerm.push_back(L.terms());
    L.levelStart.push_back(pos);
    L.levelClass.push_back(0);
  }
  void pop_level() {
    // Removes only the level's marks. Its terms stay and so pass to the level below, which is what
    // adds two operands together.
    L.levelTerm.pop_back();
    L.levelStart.pop_back();
    L.levelClass.pop_back();
  }
  void flip_top() {
    for (int t = L.levelTerm.back(); t < L.terms(); ++t) L.termSign[t] ^= 1;
  }
  std::vector<int> words_of(int t) const {
    return std::vector<int>(L.factors.begin() + L.termFirst[t], L.factors.begin() + L.termFirst[t + 1]);
  }

  // The k top operands and the operator at p become one term of their original code.
  int verbatim(int k, int p) {
    // The operands' terms are discarded and the source is read again from the first operand's
    // start. Sign 0 is right because the original words still contain every minus. Only the first
    // word of each instruction is listed.
    const int first = L.levels() - k;
    const int start = L.levelStart[first];
    L.cut_terms(L.levelTerm[first]);
    while (L.levels() > first + 1) pop_level();
    std::vector<int> words;
    for (int q = start; q <= p;) {
      if (src()[q] != EP_NO_OP) words.push_back(q);
      q += std::max(1, lin_instruction_length(src(), q));
    }
    L.add_term(words, 0);
    return 0;
  }

  // The k top operands rebuilt from their terms, then the operator at p.
  int rebuild(int k, int p) {
    const int lowest = L.levels() - k;
    const int start = L.levelStart[lowest];
    int level = 0, term = 0, flag = 0;
    const int rc = lin_emit_term_sum(&L, source, numbers, constants, strings, &level, &term,
                                     L.termFirst[L.levelTerm[lowest]], k, 0, nullptr, &flag);
    if (rc) return rc;
    // The operator joins the last term, so the closing termFirst entry has to move with it, or
    // words_of would cut the operator off.
    L.factors.push_back(p);
    L.termFirst.back() = static_cast<int>(L.factors.size());
    // too_large and verbatim measure from levelStart, so it must again hold the source position of
    // the lowest operand.
    L.levelStart[lowest] = start;
    return 0;
  }

  // Multiplies the two top levels term by term; m and n terms give m * n. Signs add modulo 2: in
  // (x - y) * (u - v), y * v has 1 + 1 and comes out positive.
  int distribute() {
    const int A = L.levels() - 2, B = L.levels() - 1;
    std::vector<std::vector<int>> wa, wb;
    std::vector<int> sa, sb;
    // The words are copied out first, because cut_terms removes both operands' terms before the
    // products are added.
    for (int t = L.levelTerm[A]; t < L.levelTerm[B]; ++t) wa.push_back(words_of(t)), sa.push_back(L.termSign[t]);
    for (int t = L.levelTerm[B]; t < L.terms(); ++t) wb.push_back(words_of(t)), sb.push_back(L.termSign[t]);
    L.cut_terms(L.levelTerm[A]);
    pop_level();
    for (size_t a = 0; a < wa.size(); ++a)
      for (size_t b = 0; b < wb.size(); ++b) {
        std::vector<int> words;
        if (int rc = lin_multiply_terms(src(), &words, wa[a], wb[b], numbers, constants)) return rc;
        L.add_term(words, (sa[a] + sb[b]) % 2);
      }
    return 0;
  }

  // Limits growth by word counts, where a lone two-word push as first operand is never too large.
  // Lengths 12 and 3 are refused, as are 5 and 12, while 5 and 11 are multiplied out. A power
  // directly before the first operand or at the end of the second lifts the limit.
  bool too_large(int p) const {
    const int A = L.levels() - 2, B = L.levels() - 1;
    const int a = L.levelStart[A], b = L.levelStart[B];
    const int lenA = b - a, lenB = p - b;
    const int before = a > 0 ? src()[a - 1] : EP_NO_OP, last = src()[p - 1];
    if (before == EP_POWER || last == EP_POWER) return false;
    return (lenA > 11 && lenB > 2) || (lenA >= 3 && lenA <= 11 && lenB > 11);
  }

  int walk(int from, int to) {
    const bool products = (mode & (LIN_EXP_PRODUCTS | LIN_EXP_SMALL)) != 0;
    for (int p = from; p < to; ++p) {
      const int w = src()[p];
      if (w == EP_NO_OP || w == EP_POSATE) continue;
      if (w == EP_USRCOD) {
        ++p;
        continue;
      }
      if (outside_table(w) || w == EP_LSQ || w == EP_VPUSH_NUM || w == EP_VPUSH_VAR ||
          w == EP_VPUSH_STR)
        return kBad;
      if (is_push(w)) {
        new_level(p);
        L.add_term({p}, 0);
        if (w != EP_PI && w != EP_FALSE && w != EP_TRUE) ++p;
        continue;
      }
      int rc = 0;
      if (w == EP_PLUS || w == EP_MINUS) {
        if (L.levels() < 2) return kBad;
        // Flipping the right operand before the merge is all a minus needs: a - (b - c) has b and
        // c with signs 0 and 1, which become 1 and 0, giving a - b + c.
        if (w == EP_MINUS) flip_top();
        pop_level();
      } else if (w == EP_NEGATE && !((mode & LIN_EXP_NEGATE_OP) && !products)) {
        if (L.levels() < 1) return kBad;
        flip_top();
      } else if (w == EP_MULTIPLY) {
        if (L.levels() < 2) return kBad;
        if (products && !((mode & LIN_EXP_SMALL) && too_large(p)))
          rc = distribute();
        else
          rc = verbatim(2, p);
      } else {
        int extra = 0;
        const long long k = w == EP_NEGATE ? 1 : operands_of(src(), p, to, &extra);
        if (k < 1 || k > L.levels()) return kBad;
        rc = (mode & LIN_EXP_VERBATIM) ? verbatim(static_cast<int>(k), p) : rebuild(static_cast<int>(k), p);
        // The operand words are skipped only now, since the calls above need p at the opcode.
        p += extra;
      }
      if (rc) return rc;
    }
    return 0;
  }
};

int expand(int index, int mode, LinWordBuffer *source, CodeBlock *target, NumberTable *numbers,
           const double *constants, const StringTable *strings, LinOperandStack *stack,
           LinTermLists *lists, int depth) {
  // The range comes from target but indexes the words of source, so source must hold this
  // function's code at the same positions.
  const int from = target->paiBegin[index], to = target->paiEnd[index];
  *lists = LinTermLists{};
  Expander e{mode, source, numbers, constants, strings, *lists};
  int rc = e.walk(from, to);
  if (rc) return rc;
  LinTermLists &L = *lists;
  // Exactly one operand may remain; an empty function is accepted and left unchanged.
  if (L.levels() != 1) return L.levels() == 0 && from == to ? 0 : kBad;
  std::vector<int> out;
  bool folded = false;
  for (int t = 0; t < L.terms(); ++t) {
    if ((rc = lin_write_term(L, t, source->paiWords, numbers, true, &out, &folded))) return rc;
    if (t == 0) {
      // A leading negative term has nothing before it to be subtracted from, so its sign is
      // written as a multiplication; later terms carry theirs in the joining operator.
      if (L.termSign[t] == 1) out.insert(out.end(), {EP_PUSH_NUM, -7, EP_MULTIPLY});
    } else {
      out.push_back(L.termSign[t] == 1 ? EP_MINUS : EP_PLUS);
    }
  }
  if (L.terms() == 0) out.insert(out.end(), {EP_PUSH_NUM, -8});
  // The new code goes after the used words and the function's range is moved there, so the old
  // words are not overwritten.
  target->paiBegin[index] = target->nCodeUsed;
  for (const int w : out)
    if (lin_emit_word(target, w)) return KXERR_NOT_ENOUGH_MEMORY;
  target->paiEnd[index] = target->nCodeUsed;
  target->panLength[index] = target->paiEnd[index] - target->paiBegin[index];
  // The depth limit allows at most nine passes. Stopping there is no error, because each pass
  // leaves complete code in target.
  if (!folded || depth >= 8) return 0;
  // Squares and powers folded: the new code is expanded once more.
  LinWordBuffer again{};
  if (lin_buffer_create(&again, target->nCodeUsed + 4)) return KXERR_NOT_ENOUGH_MEMORY;
  // The whole block is copied, not just this function, so that positions in target and in the new
  // source agree.
  std::copy(target->paiCode, target->paiCode + target->nCodeUsed, again.paiWords);
  again.nUsed = target->nCodeUsed;
  rc = expand(index, mode, &again, target, numbers, constants, strings, stack, lists, depth + 1);
  lin_buffer_free(&again);
  return rc;
}

}  // namespace

int lin_expand_products(int index, int mode, LinWordBuffer *source, CodeBlock *target,
                        NumberTable *numbers, const double *constants, const StringTable *strings,
                        LinOperandStack *stack, LinTermLists *lists) {
  if (!source || !target || !numbers || !lists || index < 0 || index >= target->nCap)
    return KXERR_ILLEGAL_NULL_POINTER;
  try {
    return expand(index, mode, source, target, numbers, constants, strings, stack, lists, 0);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
