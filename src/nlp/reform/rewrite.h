// Storing one instruction-list function into its code block: the scan that decides
// whether a function needs rewriting, the rewriter itself, and its two companions (the
// expansion of EP_LSQ and the test of two proportional linear spans).
#pragma once

#include "kavor.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_routines.h"

#include <vector>

// Puts function index of the set (0 objectives, 1 rows) into its block: copied word for
// word, or rewritten when the parameters and the scan ask for it; rows that can never
// be violated are emptied.  0 or an error code.
int lin_linearize_function(KXmodel model, int index, int set, const int *code, int from, int to,
                           LinOperandStack *stack, LinWordBuffer *scratch);

// *needs = 1 when code[from, to) holds a construct the rewriter changes.  0 or 2001.
int lin_needs_rewrite(KXmodel model, const int *code, int from, int to, LinOperandStack *stack,
                      int mark, int *needs);

// Stores code[from, to) as function index of the set while rewriting it.  0, 2067, 2001
// or an evaluator error.
int lin_rewrite_function(KXmodel model, int index, int set, const int *code, int from, int to,
                         LinOperandStack *stack, LinWordBuffer *scratch, int mark);

// Expands the EP_LSQ instruction at code[*pos] on the operand whose output starts at
// stack->paiOutput[top]; *pos becomes the instruction's last word.  0, 2067 or 2001.
int lin_expand_lsq(KXmodel model, CodeBlock *block, LinOperandStack *stack, int top,
                   const int *code, int *pos, int to);

// 1 when the spans [fromA, toA) of codeA and [fromB, toB) of codeB are linear and
// B = *ratio × A, else 0.
int lin_spans_proportional(KXmodel model, const int *codeA, const int *codeB, int fromA, int toA,
                           int fromB, int toB, double *ratio);

// Shared by the rewriter's files: the walk's state.
struct LinRewrite {
  KXmodel model;
  InstructionList *il;
  CodeBlock *block;
  int set;
  LinOperandStack *stack;
  LinWordBuffer *scratch;
  const int *code;
  int from, to, p, top;
  int cr, ref, subout;
  double flttol;
};

// Appends one word to the output.  0 or 2001.
int lin_rw_word(LinRewrite &r, int word);
// Appends a push of a new number.  0 or 2001.
int lin_rw_number(LinRewrite &r, double value);
// Output span of entry k: [start, end).
int lin_rw_span_end(const LinRewrite &r, int k);
// Copies the output spans of entries first .. top into the scratch buffer and cuts the
// output back to the first one's start; offsets[k - first] and offsets[n] locate them.
int lin_rw_take_operands(LinRewrite &r, int first, std::vector<int> *offsets);
// Appends scratch words [a, b) to the output.
int lin_rw_put(LinRewrite &r, int a, int b);
// The vector, lookup and product expansions at r.p (EP_VMULT, EP_SUMPROD, EP_SUMIF,
// EP_VLOOKUP).  0, 2067 or 2001.
int lin_rw_expand_vector_op(LinRewrite &r, int word);
