// Term lists written back as postfix code: each term's factor words are read as
// instructions, separators (the first of a term writes nothing, every later one a
// product) and operator markers; terms are joined by their signs.
#include <algorithm>
#include <cmath>
#include <new>

#include "global/relax/relax.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/terms.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

// Writes *x only when the instruction is a variable push, so callers preset it.
bool is_var_push(const int *src, int pos, int *x) {
  if (src[pos] != EP_PUSH_VAR) return false;
  *x = src[pos + 1];
  return true;
}

}  // namespace

// The words go in first because the new termFirst entry is the factor count after them; this keeps
// termFirst one entry longer than termSign.
void LinTermLists::add_term(const std::vector<int> &words, int sign) {
  factors.insert(factors.end(), words.begin(), words.end());
  termSign.push_back(sign);
  termFirst.push_back(static_cast<int>(factors.size()));
}

// termFirst[t] survives the cut as the end entry of the last term kept. The level arrays are not
// touched, so the caller must trim them to match.
void LinTermLists::cut_terms(int t) {
  if (t >= terms()) return;
  factors.resize(static_cast<size_t>(termFirst[t]));
  termSign.resize(static_cast<size_t>(t));
  termFirst.resize(static_cast<size_t>(t) + 1);
}

// Only appends to the sink, which may hold part of a term after an error, and only ever sets
// *folded to true, so the caller clears it. The words [a, END, b, END] come out as a, b,
// EP_MULTIPLY: the first separator is silent and the second joins the two factors.
int lin_write_term(const LinTermLists &L, int t, const int *src, NumberTable *numbers, bool fold,
                   std::vector<int> *sink, bool *folded) {
  const int b = L.termFirst[t], e = L.termFirst[t + 1];
  const std::vector<int> &f = L.factors;
  bool sepSeen = false;
  for (int i = b; i < e;) {
    const int w = f[i];
    if (w >= 0) {
      int x = -1;
      // Folding applies only to a factor made of one instruction, with a separator or the term's
      // start before it and a separator after it.
      const bool single = (i == b || f[i - 1] == LIN_FW_END) && i + 1 < e && f[i + 1] == LIN_FW_END;
      if (fold && single && is_var_push(src, w, &x)) {
        int m = 1, j = i + 2, y = -1;
        while (j + 1 < e && f[j] >= 0 && f[j + 1] == LIN_FW_END && is_var_push(src, f[j], &y) &&
               y == x) {
          ++m;
          j += 2;
        }
        if (m >= 2) {
          sink->push_back(EP_PUSH_VAR);
          sink->push_back(x);
          if (m == 2) {
            sink->push_back(EP_SQR);
          } else {
            if (lin_add_number(numbers, m, nullptr)) return KXERR_NOT_ENOUGH_MEMORY;
            sink->push_back(EP_PUSH_NUM);
            // The exponent has just been appended to the number table, so its index is the last
            // one.
            sink->push_back(numbers->nCount - 1);
            sink->push_back(EP_POWER);
          }
          if (folded) *folded = true;
          // Stopping on that separator lets the normal branch decide on the product. For y*x*x*x
          // it follows the power with one EP_MULTIPLY, joining it to y; for x*x*x alone it writes
          // none.
          i = j - 1;  // the separator after the last folded factor
          continue;
        }
      }
      if (lin_has_two_operand_words(src[w])) return kBad;
      const int len = lin_instruction_length(src, w);
      sink->insert(sink->end(), src + w, src + w + len);
      ++i;
    } else if (w == LIN_FW_END) {
      if (sepSeen) sink->push_back(EP_MULTIPLY);
      sepSeen = true;
      ++i;
    } else if (w == LIN_FW_REMOVED) {
      ++i;
    } else if (w == LIN_FW_PLUS || w == LIN_FW_MINUS || w == LIN_FW_MULTIPLY) {
      sink->push_back(-w);
      ++i;
    } else if (w == LIN_FW_NUMBER && i + 1 < e) {
      sink->push_back(EP_PUSH_NUM);
      // The operand is consumed together with its marker, since on its own it would be read as an
      // instruction position or another marker.
      sink->push_back(f[i + 1]);
      i += 2;
    } else {
      return kBad;
    }
  }
  return 0;
}

namespace {

// Words a term writes (without folding).
int written_words(const LinTermLists &L, int t, const int *src, NumberTable *numbers) {
  std::vector<int> w;
  // A term that cannot be written counts as 0 words, which keeps it below the caller's threshold.
  if (lin_write_term(L, t, src, numbers, false, &w, nullptr)) return 0;
  return static_cast<int>(w.size());
}

// The symbol of a product term: an existing defining row of the temporary block with
// the same code, or (when define is set) a new one.  -1 when there is none.
int symbol_of(const std::vector<int> &words, NumberTable *numbers, const double *constants,
              const StringTable *strings, CodeBlock *temp, bool define, int *rc) {
  int w = -1;
  *rc = rlx2_match_subexpr_rows(numbers, constants, strings, temp, words.data(), 0,
                                static_cast<int>(words.size()), &w);
  if (*rc || w >= 0 || !define) return w;
  // The index is taken before the row is added, because it depends on nFuncs: with nAuxFirst 10
  // and 3 rows the new symbol is 13. The row then reads expression minus symbol as an equality,
  // the ending by which a defining row is recognised.
  w = std::max(temp->nAuxFirst, 0) + temp->nFuncs;
  for (const int x : words)
    if ((*rc = lin_emit_word(temp, x))) return -1;
  if ((*rc = lin_emit(temp, EP_PUSH_VAR, w)) || (*rc = lin_emit(temp, EP_MINUS, 0)) ||
      (*rc = lin_add_function(temp, 'E')))
    return -1;
  return w;
}

// Writes the levels from lowest upwards one after another, each leaving one operand. It only reads
// the lists and the source words; the result is collected in out, while the number table and the
// temporary block may grow.
int write_levels(LinTermLists *L, const int *src, NumberTable *numbers, const double *constants,
                 const StringTable *strings, int lowest, int mode, CodeBlock *temp, int *flag,
                 std::vector<int> *out) {
  const bool fold = mode == 0 || mode == 3 || mode == 4;
  // An integral power of a one-term base: the base's symbol multiplied k times.
  if (mode == 3 && temp && L->levels() - lowest == 2) {
    const int base = lowest, ex = lowest + 1;
    const int tb = L->levelTerm[base], te = L->levelTerm[ex];
    double k = 0.0;
    bool integral = false;
    // The exponent must be a single instruction word without a separator, pushing a number, in a
    // term of plus sign.
    if (L->level_end(base) - tb == 1 && L->level_end(ex) - te == 1 &&
        L->termFirst[te + 1] - L->termFirst[te] == 1 && L->factors[L->termFirst[te]] >= 0 &&
        src[L->factors[L->termFirst[te]]] == EP_PUSH_NUM && L->termSign[te] == 0) {
      k = lin_constant_value(numbers, constants, src[L->factors[L->termFirst[te]] + 1]);
      // The upper bound also limits the code written below, which takes 2 + 3(k - 1) words.
      integral = k >= 1 && k == std::floor(k) && k < 1e6;
    }
    if (integral && L->termSign[tb] == 0) {
      std::vector<int> words;
      int rc = lin_write_term(*L, tb, src, numbers, true, &words, nullptr);
      if (rc) return rc;
      int w = -1;
      // A base that is already a plain variable serves as its own symbol, so no defining row is
      // added.
      if (words.size() == 2 && words[0] == EP_PUSH_VAR) {
        w = words[1];
      } else {
        w = symbol_of(words, numbers, constants, strings, temp, true, &rc);
        if (rc) return rc;
      }
      out->push_back(EP_PUSH_VAR);
      out->push_back(w);
      // For k = 3 this gives w, w, EP_MULTIPLY, w, EP_MULTIPLY.
      for (int j = 1; j < static_cast<int>(k); ++j) {
        out->push_back(EP_PUSH_VAR);
        out->push_back(w);
        out->push_back(EP_MULTIPLY);
      }
      if (flag) *flag = 1;
      return 0;
    }
  }
  for (int l = lowest; l < L->levels(); ++l) {
    const int first = L->levelTerm[l], last = L->level_end(l);
    if (first == last) {
      // An empty level must still leave an operand for the code that follows, so a number push
      // takes its place.
      out->push_back(EP_PUSH_NUM);
      out->push_back(-8);
      continue;
    }
    for (int t = first; t < last; ++t) {
      std::vector<int> words;
      if (int rc = lin_write_term(*L, t, src, numbers, fold, &words, nullptr)) return rc;
      // Mode 4: a product term that already has a symbol is written as that symbol.
      if (mode == 4 && temp && words.size() >= 3 && written_words(*L, t, src, numbers) >= 3) {
        int rc = 0;
        // A plain variable or number push is two words and never gets here, while x*x folds to
        // three and does. The lookup uses the folded words, the same form in which mode 3 defines
        // its symbols.
        const int w = symbol_of(words, numbers, constants, strings, temp, false, &rc);
        if (rc) return rc;
        if (w >= 0) words = {EP_PUSH_VAR, w};
      }
      out->insert(out->end(), words.begin(), words.end());
      if (t == first) {
        // The first term has no left operand for EP_MINUS, so its minus sign becomes a product.
        // Terms a, b, c with signs 1, 0, 1 are written a, EP_PUSH_NUM -7, EP_MULTIPLY, b, EP_PLUS,
        // c, EP_MINUS.
        if (L->termSign[t] == 1) out->insert(out->end(), {EP_PUSH_NUM, -7, EP_MULTIPLY});
      } else {
        out->push_back(L->termSign[t] == 1 ? EP_MINUS : EP_PLUS);
      }
    }
  }
  return 0;
}

}  // namespace

int lin_emit_term_sum(LinTermLists *L, LinWordBuffer *source, NumberTable *numbers,
                      const double *constants, const StringTable *strings, int *level, int *term,
                      int, int k, int mode, CodeBlock *temp, int *flag) {
  if (!L || !source || !numbers) return KXERR_ILLEGAL_NULL_POINTER;
  if (flag) *flag = 0;
  if (k < 1 || k > L->levels()) return kBad;
  try {
    // With 5 levels and k = 2, levels 3 and 4 are merged into level 3.
    const int lowest = L->levels() - k;
    std::vector<int> out;
    // The lists and the source buffer change only after this has succeeded, since the old terms
    // still refer to positions in the source words.
    int rc = write_levels(L, source->paiWords, numbers, constants, strings, lowest, mode, temp,
                          flag, &out);
    if (rc) return rc;
    const int start = source->nUsed;
    if (lin_buffer_reserve(source, static_cast<long long>(start) + out.size() + 4))
      return KXERR_NOT_ENOUGH_MEMORY;
    // paiWords is read again here because reserving space may have moved the array.
    std::copy(out.begin(), out.end(), source->paiWords + start);
    source->nUsed = start + static_cast<int>(out.size());
    // The k levels become one term pointing at the new instructions.
    const int t0 = L->levelTerm[lowest];
    L->cut_terms(t0);
    std::vector<int> words;
    // Only the position of each instruction is recorded, its operands being skipped; the minimum
    // step of 1 keeps the loop moving.
    for (int p = start; p < source->nUsed;) {
      words.push_back(p);
      p += std::max(1, lin_instruction_length(source->paiWords, p));
    }
    // The merged term has no separators, so writing it again copies its instructions unchanged,
    // and a lone number push still qualifies as a mode 3 exponent.
    L->add_term(words, 0);
    // Level lowest keeps its first term t0, and being the top level now, it ends at the term
    // count.
    L->levelTerm.resize(static_cast<size_t>(lowest) + 1);
    L->levelStart.resize(static_cast<size_t>(lowest) + 1);
    L->levelClass.resize(static_cast<size_t>(lowest) + 1);
    if (level) *level = lowest;
    if (term) *term = t0;
    return 0;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
