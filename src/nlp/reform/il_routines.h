// The work records of the walks over instruction-list functions (the operand stack and
// the word buffer) and the small services shared by the loader's function storage, the
// rewriter, the product expansion and the cut builders: number values, copying one
// instruction, appending an operator to a word buffer.
#pragma once

#include "kavor.h"
#include "nlp/loader/records.h"

// One entry per operand-stack level: where its sub-expression starts in the input, its
// class or mark, and where its code starts in the output.  All three arrays hold nCap
// entries and grow together.
struct LinOperandStack {
  int nCap;
  int *paiInput;
  int *panClass;
  int *paiOutput;
};

// A growable buffer of code words.
struct LinWordBuffer {
  int nCap;
  int nUsed;
  int *paiWords;
};

// Sizes the stack to cap entries per array (0 or 2001; a failure frees everything).
int lin_stack_create(LinOperandStack *stack, int cap);
void lin_stack_free(LinOperandStack *stack);
// Doubles all three arrays while the capacity is not above top + 4.  0 or 2001.
int lin_stack_reserve(LinOperandStack *stack, int top);

int lin_buffer_create(LinWordBuffer *buffer, int cap);
void lin_buffer_free(LinWordBuffer *buffer);
// Gives the buffer room for at least n words (contents kept).  0 or 2001.
int lin_buffer_reserve(LinWordBuffer *buffer, long long n);
// Appends one word (doubling when fewer than 4 words are free).  0 or 2001.
int lin_buf_emit_word(LinWordBuffer *buffer, int word);
// Appends an operator and, when it carries one operand word, the operand.  0 or 2001.
int lin_buf_emit_op(LinWordBuffer *buffer, int code, int operand);

// The value of a number operand: -8, -7, -6 are 0, -1, 1; -5 .. -1 the five constants;
// other operands index the table (0.0 for an operand the table does not hold).
double lin_constant_value(const NumberTable *table, const double *constants, int operand);
double lin_constant_value(KXmodel model, int operand);
// The same value under the builders' name.
double lin_operand_value(const NumberTable *table, const double *constants, int operand);

// Appends the instruction at words[0] with its operand words to the block's code (the
// growth of lin_emit_word).  0 or 2001.
int lin_emit_instruction(CodeBlock *block, const int *words);
