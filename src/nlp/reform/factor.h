// The factoring reformulation of instruction-list functions.
#pragma once

#include "kavor.h"
#include "nlp/loader/records.h"

// Takes common factors out of the sums and differences of function index of the
// objective (set 0) or row (set 1) block; a whole power b^k (1 <= k <= 64) of an
// expression with a variable counts as k factors b (an exponent without variables is
// evaluated at the end of the row block, which is cut back afterwards).  mode 0 applies: the terms of every
// sum are also regrouped, those sharing the most frequent lone variable first, and
// factored again; the function's new code is written at the end of the block's code
// (the old words blanked) when a pair was factored.  mode 1 checks: nothing changes.
// *changed (may be null) is 1 when a pair was factored, in mode 1 also when a sum has a
// variable that is a lone factor of two of its terms.  Functions longer than 8000 words
// are left alone; the regrouping also ends after a round that leaves a sum of more than
// 200 terms in which no variable is a lone factor of more than two terms.  The model's
// callback is polled every 100 words.  0, 2067 (operators the walk cannot take, or code
// that leaves more or less than one value), 2001, or the poll's 2017 (time limit) or
// 2023 (interrupt).
int lin_reform_function(KXmodel model, int set, int index, int mode, int *changed);

// The mark-word step that ends an applying run of function index of block b: when no
// pair was factored but the polynomial rewrite took terms, bit 2 of the function's mark
// word is cleared and, when its link word holds c > 0, set in the mark word of function
// c - 2.  Nothing else changes.
void lin_reform_finish_marks(CodeBlock *b, int index, int factored, int polynomial);

// Runs the check over every nonlinear function, setting bit 4 of the mark word of each
// that has something to factor (and clearing it elsewhere); *changed (may be null) is 1
// when any function was marked.  0, 2033 without loaded instruction lists, or the first
// error of a check.
int lin_reform_model_internal(KXmodel model, int *changed);
