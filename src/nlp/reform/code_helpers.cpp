// Code helpers of the algebraic reformulation (see code_helpers.h).
#include "nlp/reform/code_helpers.h"

#include <cmath>
#include <new>
#include <vector>

#include "nlp/reform/builders.h"
#include "nlp/reform/lin_services.h"
#include "nlp/reform/terms.h"

namespace {

// Makes room for need more words and keeps the capacity strictly above the used count plus need.
// The size doubles from the present one, or from 16: with 14 words used and 5 needed, 16 fails
// against 19 and 32 is taken. On failure the block is left as it was.
int grow_block(CodeBlock *b, int need) {
  if (b->nCodeCap > b->nCodeUsed + need && b->paiCode) return 0;
  long long cap = b->nCodeCap > 0 ? b->nCodeCap : 16;
  while (cap <= b->nCodeUsed + need) cap *= 2;
  if (cap > 0x7ffffff0LL) return KXERR_NOT_ENOUGH_MEMORY;
  int *fresh = nullptr;
  if (mem_malloc_ints(&fresh, static_cast<mem_count_t>(cap), MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  for (int k = 0; k < b->nCodeUsed; ++k) fresh[k] = b->paiCode[k];
  // A borrowed array is not this block's to free. Clearing the flag below makes the block the
  // owner of its new copy, which the next growth then frees.
  if (!b->nCodeBorrowed) mem_free(&b->paiCode);
  b->paiCode = fresh;
  b->nCodeBorrowed = 0;
  b->nCodeCap = static_cast<int>(cap);
  return 0;
}

// The function of the source block that defines column v (ends EP_PUSH_VAR v EP_MINUS).
bool defines(const CodeBlock *b, int f, int v) {
  if (f < 0 || f >= b->nFuncs) return false;
  const int s = b->paiBegin[f], e = b->paiEnd[f];
  return e - s >= 3 && b->paiCode[e - 3] == EP_PUSH_VAR && b->paiCode[e - 2] == v &&
         b->paiCode[e - 1] == EP_MINUS;
}

// The computed index is a guess that defines() has to confirm. Failing that, all functions are
// scanned and the last one that defines v wins; -1 means that none does. With nAuxFirst 100, mode
// 1 first tries function 3 for column 103.
int defining_function(const CodeBlock *b, int v, int mode) {
  int f = -1;
  if (mode == 1) {
    f = b->nAuxFirst >= 0 ? v - b->nAuxFirst : -1;
  } else {
    const int *map = static_cast<const int *>(b->apvReform[0]);
    const int base = b->nAuxMark >= 0 ? b->nAuxMark : b->nAuxFirst;
    f = map && base >= 0 && v >= base ? map[v - base] : -1;
  }
  if (defines(b, f, v)) return f;
  f = -1;
  for (int i = 0; i < b->nFuncs; ++i)
    if (defines(b, i, v)) f = i;
  return f;
}

// First column number that expand() treats as auxiliary. The mark counts in mode 0 when a column
// map is present; a negative result turns the expansion of nested columns off.
int base_of(const CodeBlock *b, int mode) {
  if (mode == 0 && b->nAuxMark >= 0 && b->apvReform[0]) return b->nAuxMark;
  return b->nAuxFirst;
}

int expand(const CodeBlock *src, CodeBlock *dst, NumberTable *numbers, int v, int mode,
           std::vector<int> *path) {
  // path holds the columns whose definitions are open at this depth, so a cycle such as 5, 7, 5
  // ends in an error instead of endless recursion. A column used twice side by side is allowed,
  // because it is popped after each expansion.
  for (int u : *path)
    if (u == v) return KXERR_INTERNAL_ERROR;  // a definition that refers to itself
  const int f = defining_function(src, v, mode);
  if (f < 0) return KXERR_INTERNAL_ERROR;
  // The last three words tie the expression to v and are not part of its value, so they are cut
  // off; a definition with nothing in front of them is an error.
  const int s = src->paiBegin[f], e = src->paiEnd[f] - 3;
  if (e <= s) return KXERR_INTERNAL_ERROR;
  // The words are taken out first: the target may be the source block itself.
  const std::vector<int> w(src->paiCode + s, src->paiCode + e);
  const int base = base_of(src, mode);
  path->push_back(v);
  for (size_t p = 0; p < w.size();) {
    const int c = w[p];
    if (c == EP_SUMPROD || c == EP_VLOOKUP) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
    if (c == EP_PUSH_VAR && p + 1 < w.size()) {
      const int x = w[p + 1];
      int r = 1;
      size_t q = p + 2;
      // Counts the factors of a postfix run: x x * x * gives r = 3 and leaves q just behind the
      // last multiply.
      while (q + 2 < w.size() && w[q] == EP_PUSH_VAR && w[q + 1] == x && w[q + 2] == EP_MULTIPLY) {
        ++r;
        q += 3;
      }
      int rc = 0;
      if (base >= 0 && x >= base) {
        // A nested definition is written once and the square or power below is applied to its
        // result, so a repeated auxiliary column is not expanded r times.
        rc = expand(src, dst, numbers, x, mode, path);
      } else {
        rc = lin_emit(dst, EP_PUSH_VAR, x);
      }
      if (!rc && r == 2) rc = lin_emit(dst, EP_SQR, 0);
      if (!rc && r >= 3) {
        int k = -1;
        rc = lin_add_number(numbers, r, &k);
        rc = rc ? rc : lin_emit(dst, EP_PUSH_NUM, k);
        rc = rc ? rc : lin_emit(dst, EP_POWER, 0);
      }
      if (rc) return rc;
      p = q;
      continue;
    }
    if (lin_has_one_operand_word(c) && p + 1 < w.size()) {
      if (lin_emit(dst, c, w[p + 1])) return KXERR_NOT_ENOUGH_MEMORY;
      p += 2;
      continue;
    }
    if (lin_emit_word(dst, c)) return KXERR_NOT_ENOUGH_MEMORY;
    ++p;
  }
  path->pop_back();
  return 0;
}

// Multiplying before dividing keeps each partial result a whole number: binom(4, 2) goes 1, 3, 6.
double binom(int n, int k) {
  double r = 1.0;
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}

struct Writer {
  LinWordBuffer *buf;
  NumberTable *numbers;
  // The first error sticks and turns the later calls into no-ops, so a whole expression can be
  // written without checks and rc tested once at the end.
  int rc = 0;
  void op(int code, int operand = 0) {
    if (!rc) rc = lin_buffer_emit(buf, code, operand);
  }
  void num(double v) {
    int k = -1;
    if (!rc) rc = lin_add_number(numbers, v, &k) ? KXERR_NOT_ENOUGH_MEMORY : 0;
    op(EP_PUSH_NUM, k);
  }
  void var(int x) { op(EP_PUSH_VAR, x); }
  // c*x^k as a plain term.
  void plain(int x, int k, double c) {
    var(x);
    if (k != 1) {
      num(k);
      op(EP_POWER);
    }
    num(c);
    op(EP_MULTIPLY);
  }
};

// Pairs of completed squares (and plain terms where no pair forms) for a_1..a_n.
void write_fallback(Writer &wr, int x, const std::vector<double> &a, int n) {
  std::vector<int> nz;  // nonzero degrees >= 1, from the top
  for (int k = n; k >= 1; --k)
    if (a[k] != 0.0) nz.push_back(k);
  int written = 0, pairs = 0;
  size_t i = 0;
  while (i < nz.size()) {
    const int k = nz[i];
    const int k2 = i + 1 < nz.size() ? nz[i + 1] : 0;
    const int m = k - k2, s = k2 - m;
    // Uses a*x^k + a2*x^k2 = a*x^s*((x^m + b)^2 - b^2) with b = a2/(2a). For 2x^4 + 8x^2, m = 2, s
    // = 0 and b = 2, which gives 2*((x^2 + 2)^2 - 4). For degrees 5 and 2, s would be -1, so the
    // fifth power goes out alone and degree 2 is tried with the next one.
    if (k2 >= 1 && s >= 0) {
      const double b = a[k2] / (2.0 * a[k]);
      // Tells whether a factor already stands on the stack in front of the square. The closing
      // multiply needs it; with coefficient 1 and s = 0 there is none.
      bool before = false;
      if (a[k] == -1.0) {
        wr.op(EP_PUSH_NUM, -7);
        before = true;
      } else if (a[k] != 1.0) {
        wr.num(a[k]);
        before = true;
      }
      if (s != 0) {
        wr.var(x);
        if (s != 1) {
          wr.num(s);
          wr.op(EP_POWER);
        }
        if (before) wr.op(EP_MULTIPLY);
        before = true;
      }
      wr.var(x);
      if (m != 1) {
        wr.num(m);
        wr.op(EP_POWER);
      }
      wr.num(b);
      wr.op(EP_PLUS);
      wr.op(EP_SQR);
      wr.num(b * b);
      wr.op(EP_MINUS);
      if (before) wr.op(EP_MULTIPLY);
      ++pairs;
      i += 2;
    } else {
      // A term without a partner (or one whose pair would divide by x) is written as a
      // plain term of the sum, so that no term is lost.
      wr.plain(x, k, a[k]);
      i += 1;
    }
    // From the second piece on, the sum so far and the new piece are both on the stack, and one
    // plus joins them.
    if (written++ > 0) wr.op(EP_PLUS);
  }
  // Index -6 stands for 1.0, so both endings raise the sum to the power 1 and leave its value
  // unchanged.
  if (pairs == 0) {
    wr.op(EP_PUSH_NUM, -6);
    wr.op(EP_PUSH_NUM, -6);
    wr.op(EP_MULTIPLY);
    wr.op(EP_POWER);
  } else if (n > 2) {
    wr.op(EP_PUSH_NUM, -6);
    wr.op(EP_POWER);
  }
}

}  // namespace

int lin_buffer_emit(LinWordBuffer *buffer, int code, int operand) {
  if (!buffer) return KXERR_ILLEGAL_NULL_POINTER;
  if (buffer->nCap < buffer->nUsed + 4 || !buffer->paiWords) {
    long long cap = buffer->nCap > 0 ? buffer->nCap : 4;
    while (cap < buffer->nUsed + 4) cap *= 2;
    if (lin_buffer_reserve(buffer, cap)) return KXERR_NOT_ENOUGH_MEMORY;
  }
  buffer->paiWords[buffer->nUsed++] = code;
  if (code == EP_SUMPROD || code == EP_VLOOKUP) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  if (lin_has_one_operand_word(code)) buffer->paiWords[buffer->nUsed++] = operand;
  return 0;
}

// The instruction must not point into the block's own array, since growing the block may free that
// array before the words are copied.
int lin_append_instruction(CodeBlock *block, const int *instruction) {
  if (!block || !instruction) return KXERR_ILLEGAL_NULL_POINTER;
  const int c = instruction[0];
  int len = 1;
  // The word after a vector push is its operand count: a count of 3 makes an instruction of 5
  // words.
  if (lin_is_vector_push(c)) {
    len = instruction[1] + 2;
  } else if (lin_has_two_operand_words(c)) {
    len = 3;
  } else if (lin_has_one_operand_word(c)) {
    len = 2;
  }
  if (len < 1 || grow_block(block, len + 3)) return KXERR_NOT_ENOUGH_MEMORY;
  for (int k = 0; k < len; ++k) block->paiCode[block->nCodeUsed++] = instruction[k];
  return 0;
}

// On an error the words appended so far stay in target, so a caller that goes on using the block
// has to cut them off itself.
int lin_expand_definition(const CodeBlock *source, CodeBlock *target, NumberTable *numbers,
                          int column, int mode) {
  if (!source || !target) return KXERR_ILLEGAL_NULL_POINTER;
  if (mode != 0 && mode != 1) return KXERR_INTERNAL_ERROR;
  try {
    std::vector<int> path;
    return expand(source, target, numbers, column, mode, &path);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

// Adds the monomials up by degree in a[], solves for the shifted powers from the top degree down
// and writes them in postfix order. For example, x^2 + 6x becomes (x + 3)^2 - 9.
int lin_rewrite_univariate_polynomial(LinWordBuffer *buffer, const int *items,
                                      const int *termFirst, int *termSign, int first, int end,
                                      NumberTable *numbers, const double *constants,
                                      int *rewritten, int *next) {
  if (rewritten) *rewritten = 0;
  if (next) *next = first;
  if (!buffer || !items || !termFirst || !termSign || first < 0 || end <= first) return 0;
  try {
    std::vector<double> a(12, 0.0);
    int x = -1, n = 0, covered = 0, last = -1;
    for (int t = first; t < end; ++t) {
      double prod = 1.0;
      int deg = 0;
      bool ok = true;
      for (int it = termFirst[t]; it < termFirst[t + 1] && ok; ++it) {
        const int pos = items[it];
        if (pos == -1) continue;
        // A factor is an operator with its operand in the next word, so that word must lie inside
        // the used part too.
        if (pos < 0 || pos + 1 >= buffer->nUsed) {
          ok = false;
          break;
        }
        const int w = buffer->paiWords[pos];
        if (w == EP_PUSH_NUM) {
          prod *= lin_constant_value(numbers, constants, buffer->paiWords[pos + 1]);
        } else if (w == EP_PUSH_VAR && (x < 0 || buffer->paiWords[pos + 1] == x)) {
          x = buffer->paiWords[pos + 1];
          ++deg;
        } else {
          ok = false;
        }
      }
      if (!ok) break;
      if (deg == 0) continue;
      while (static_cast<int>(a.size()) < deg + 2) a.resize(a.size() * 2, 0.0);
      a[deg] += termSign[t] == 1 ? -prod : prod;
      n = std::max(n, deg);
      ++covered;
      last = t;
    }
    // A single monomial or a purely linear run is not rewritten: the buffer and the signs are
    // untouched and next still equals first.
    if (n < 2 || covered < 2) return 0;
    for (int t = first; t <= last; ++t) termSign[t] = 0;
    while (n >= 1 && a[n] == 0.0) --n;  // cancelled top degrees
    Writer wr{buffer, numbers};
    // For x^2 - x^2 no degree is left, but the run must still put a value on the stack; index -8
    // pushes 0.0.
    if (n < 1) {  // the covered terms cancel
      wr.op(EP_PUSH_NUM, -8);
      if (wr.rc) return wr.rc;
      if (rewritten) *rewritten = 1;
      if (next) *next = last + 1;
      return 0;
    }
    std::vector<double> c(static_cast<size_t>(n) + 2, 0.0), d(static_cast<size_t>(n) + 2, 0.0);
    std::vector<int> degs;
    bool fallback = false;
    // Each step fits c[k]*(x + d[k])^k to what the higher powers leave over at degrees k and k-1,
    // hence the step of two. For x^3 + 3x^2: c[3] = 1 and d[3] = 1, then c[1] = -3 and d[1] = 1/3,
    // which gives (x + 1)^3 - 3(x + 1/3).
    for (int k = n; k >= 0 && !fallback; k -= 2) {
      double ck = a[k];
      for (int m : degs) ck -= c[m] * binom(m, k) * std::pow(d[m], m - k);
      c[k] = ck;
      if (k >= 1) {
        // Coefficients of this size would have to cancel against each other, and doubles near 1e15
        // are already 0.125 apart, so the completed squares are used instead.
        if (std::fabs(ck) >= 1e15) {
          fallback = true;
          break;
        }
        double r = a[k - 1];
        for (int m : degs) r -= c[m] * binom(m, k - 1) * std::pow(d[m], m - k + 1);
        if (ck != 0.0) {
          // The power contributes k*c[k]*d[k] at degree k-1, which must equal the rest r. With
          // c[k] zero no shift can produce a nonzero r, and the fallback takes over.
          d[k] = r / (k * ck);
        } else if (r != 0.0) {
          fallback = true;
          break;
        }
      }
      degs.push_back(k);
    }
    if (fallback) {
      write_fallback(wr, x, a, n);
    } else {
      int written = 0;
      bool oneSign = true;
      int sign = 0;
      for (int k : degs) {
        if (k == 0 || c[k] == 0.0) continue;
        // Postfix order is coefficient, shifted x, power, multiply. With the constant below, x^2 +
        // 6x is written as 1 x 3 + 2 ^ * 9 -.
        wr.num(c[k]);
        wr.var(x);
        if (d[k] != 0.0) {
          wr.num(std::fabs(d[k]));
          wr.op(d[k] > 0 ? EP_PLUS : EP_MINUS);
        }
        if (k > 1) {
          wr.num(k);
          wr.op(EP_POWER);
        }
        wr.op(EP_MULTIPLY);
        if (written++ > 0) wr.op(EP_PLUS);
        // The linear term has no curvature, so its sign is left out of the comparison.
        if (k >= 2) {
          const int s = c[k] > 0 ? 1 : -1;
          if (sign != 0 && s != sign) oneSign = false;
          sign = s;
        }
      }
      // An odd n has no step for degree 0, as its constant went into d[1]. The minus or plus has a
      // left operand because c[n] is nonzero here.
      if (n % 2 == 0 && c[0] != 0.0) {
        wr.num(std::fabs(c[0]));
        wr.op(c[0] > 0 ? EP_PLUS : EP_MINUS);
      }
      // Even powers with coefficients of one sign form a convex or concave sum and stay bare.
      // Other sums are raised to the power 1, which keeps their value.
      if (n % 2 == 1 || !oneSign) {
        wr.op(EP_PUSH_NUM, -6);
        wr.op(EP_POWER);
      }
    }
    // On an error rewritten stays 0, yet signs are already cleared and words may have been
    // appended, so the caller cannot carry on with the old terms.
    if (wr.rc) return wr.rc;
    if (rewritten) *rewritten = 1;
    if (next) *next = last + 1;
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

// The names the linearisation code calls these helpers by.
int lin_expand_temp_symbol(const CodeBlock *src, CodeBlock *dst, NumberTable *numbers, int k,
                           int mode) {
  return lin_expand_definition(src, dst, numbers, k, mode);
}

int lin_rewrite_polynomial_run(int mode, LinWordBuffer *workspace, LinTermLists *lists,
                               int firstTerm, int endTerm, NumberTable *numbers,
                               const double *constants, int *found, int *nextTerm) {
  if (found) *found = 0;
  if (nextTerm) *nextTerm = firstTerm;
  if (mode != 0 || !found || !nextTerm || firstTerm < 0 || endTerm < firstTerm)
    return KXERR_INTERNAL_ERROR;
  // Absent lists or an end beyond the stored terms count as nothing found, not as an error; found
  // and nextTerm were set for that case above.
  if (!lists || !workspace || endTerm > lists->terms()) return 0;
  return lin_rewrite_univariate_polynomial(workspace, lists->factors.data(),
                                           lists->termFirst.data(), lists->termSign.data(),
                                           firstTerm, endTerm, numbers, constants, found,
                                           nextTerm);
}
