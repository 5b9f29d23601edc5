// The quadratic-mode reformulation of a relaxation pass: constant folding, factorable
// decomposition into products of degree at most two and single-variable operators,
// lifting of quadratic functions to product variables, and the completion of the
// products of each connected group of variables on the atomic model.
#pragma once

#include <vector>

#include "kavor.h"
#include "nlp/loader/records.h"

// Operand stack of the folding and decomposition walks: where each entry's span starts
// and its tag (folding: 1 depends on a variable, 0 constant; decomposition: degree).
struct ExprStack {
  std::vector<int> start, tag;
  int top = -1;
  ExprStack() : start(100), tag(100) {}
  void push(int s, int t) {
    if (top + 2 >= static_cast<int>(start.size())) {
      start.resize(start.size() * 2);
      tag.resize(tag.size() * 2);
    }
    ++top;
    start[top] = s;
    tag[top] = t;
  }
};

// The whole reformulation (called by a relaxation pass of mode 1); 0 or an error code:
// 2033 no instruction list, 2067 a code it rejects, 2001, or the evaluator's error.
int lin_reform_quadratic_mode(KXmodel model);

// Operands an operator pops (list operators: from their operand words at code[pos]);
// -1 for a code the folding rejects, -2 for a skipped code, -3 for a push.
int lin_operator_stack_kind(const int *code, int pos);

int lin_fold_constants(KXmodel model);
int lin_fold_function(KXmodel model, int set, CodeBlock *block, const int *oldCode, int from,
                      int to, ExprStack *stack);

int lin_factor_functions(KXmodel model);
int lin_factor_function(KXmodel model, int set, int index, ExprStack *stack);
int lin_atomize_span(KXmodel model, CodeBlock *block, int set, int *degree, int begin, int end,
                     int *isConst, int *index);
int lin_atomize_result(KXmodel model, CodeBlock *block, int set, int last, ExprStack *stack,
                       int entry);
int lin_factor_divide(KXmodel model, CodeBlock *block, int set, int pos, ExprStack *stack,
                      int entry);
int lin_factor_power(KXmodel model, CodeBlock *block, int set, int pos, ExprStack *stack,
                     int entry);
int lin_factor_vmult(KXmodel model, CodeBlock *block, int set, int n, int pos, ExprStack *stack,
                     int entry);
int lin_factor_sumprod(KXmodel model, CodeBlock *block, int set, int a, int pos,
                       ExprStack *stack, int entry);

// The shared pieces of the decomposition: the fixed-range test, the single-push test of
// a span, the replacement of a span by one push, and the append of a definition row.
bool lin_range_fixed(KXmodel model, double lo, double hi);
bool lin_single_push(const CodeBlock *block, int begin, int end, int code);
int lin_replace_span(CodeBlock *block, int begin, int end, int code, int operand);
int lin_define_span(KXmodel model, const CodeBlock *block, int begin, int end, double lo,
                    double hi, double start, int cls, int *w);
int lin_add_product_row(KXmodel model, int a, int b, double lo, double hi, int *w);

int lin_lift_quadratic(KXmodel model, int set, int index);
int lin_complete_products(KXmodel model);
int lin_find_product_row(const CodeBlock *rows, int i, int j, int *w);
