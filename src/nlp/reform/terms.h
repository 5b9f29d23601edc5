// Sums of product terms as the product expansion and the factoring reformulation hold
// them while they walk a function's postfix code, their emission back to postfix words,
// and the product expansion itself.
#pragma once

#include <vector>

#include "kavor.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_routines.h"

// Factor-word markers.  Words >= 0 are positions of instructions in the source words.
constexpr int LIN_FW_END = -1;      // ends a factor
constexpr int LIN_FW_REMOVED = -2;  // a removed word
constexpr int LIN_FW_PLUS = -1001;
constexpr int LIN_FW_MINUS = -1002;
constexpr int LIN_FW_MULTIPLY = -1003;
constexpr int LIN_FW_NUMBER = -1062;  // EP_PUSH_NUM with the number operand in the next word

// The level, term and factor lists.  Level l's terms run from levelTerm[l] to the next
// level's first term (the top level's to the term count); term t's words run from
// termFirst[t] to termFirst[t + 1] (termFirst holds one entry more than there are terms).
struct LinTermLists {
  std::vector<int> levelTerm, levelStart, levelClass;
  std::vector<int> termFirst{0}, termSign;
  std::vector<int> factors;

  int levels() const { return static_cast<int>(levelTerm.size()); }
  int terms() const { return static_cast<int>(termSign.size()); }
  // One past the last term of level l.
  int level_end(int l) const { return l + 1 < levels() ? levelTerm[l + 1] : terms(); }
  // Appends a term whose words are given; the term array's end entry follows.
  void add_term(const std::vector<int> &words, int sign);
  // Drops every term from t on (and their words).
  void cut_terms(int t);
};

// Writes the k top levels (from *level, the lowest of them) as postfix words at the end
// of the source words, terms joined by EP_PLUS and EP_MINUS, a first term of minus sign
// followed by EP_PUSH_NUM -7, EP_MULTIPLY.  The factor words from firstFactor on are then
// the positions of the instructions just written.  Emit modes: 0 folds repeated variable
// factors into EP_SQR or EP_POWER, 1 does not, 2 offers each level's terms to the
// polynomial rewrite (and raises *flag when it applies), 3 replaces the base's product
// term by a symbol defined in the temporary block and writes the power as a product,
// 4 uses only symbols that already exist.  Afterwards the k levels are one level (*level)
// holding one term (*term) whose words are the positions of the instructions written.
// 0, 2067 or 2001.
int lin_emit_term_sum(LinTermLists *lists, LinWordBuffer *source, NumberTable *numbers,
                      const double *constants, const StringTable *strings, int *level, int *term,
                      int firstFactor, int k, int mode, CodeBlock *temp, int *flag);

// Writes the words of one term into sink words (positions read from src); folds runs of
// one variable when fold is set and reports a fold in *folded.  0, 2067 or 2001.
int lin_write_term(const LinTermLists &lists, int t, const int *src, NumberTable *numbers,
                   bool fold, std::vector<int> *sink, bool *folded);

// Expansion mode bits.
constexpr int LIN_EXP_NEGATE_OP = 2;
constexpr int LIN_EXP_PRODUCTS = 4;
constexpr int LIN_EXP_VERBATIM = 8;
constexpr int LIN_EXP_SMALL = 16;

// Scans function index (located by the block's begin and end in the source words) for a
// product of a sum that the expansion distributes: *mode is 6 when there is one (mode 0
// continuous variables, 1 binary ones; +64 in continuous mode when the function is a
// single operand over variables of other types), else 0.  0 or 2001.
int lin_scan_function_stack(int index, int mode, const int *source, const CodeBlock *block,
                            const NlpVarData *vars, LinOperandStack *stack, int *outMode);

// Rewrites function index of the source buffer into a sum of products at the end of the
// target block's code and sets its begin, end and length.  0, 2001 or 2067.
int lin_expand_products(int index, int mode, LinWordBuffer *source, CodeBlock *target,
                        NumberTable *numbers, const double *constants, const StringTable *strings,
                        LinOperandStack *stack, LinTermLists *lists);

// Appends the factor words of the product of term a and term b (both already held in
// the two copies) to the factor list.  0 or 2001.
int lin_multiply_terms(const int *source, std::vector<int> *factors,
                       const std::vector<int> &wordsA, const std::vector<int> &wordsB,
                       const NumberTable *numbers, const double *constants);

// Offers the leading run of the terms [firstTerm, endTerm) of one sum for a polynomial
// rewrite: a run of at least two monomials c*x^k in one variable x with largest power
// k >= 2 is written as its own code at the end of the workspace (shifted powers, see
// lin_rewrite_univariate_polynomial), *found = 1 and *nextTerm the term after the run;
// null lists offer nothing (*found = 0).  mode must be 0.  0, 2001, 2015 or 2067.
int lin_rewrite_polynomial_run(int mode, LinWordBuffer *workspace, LinTermLists *lists,
                               int firstTerm, int endTerm, NumberTable *numbers,
                               const double *constants, int *found, int *nextTerm);
