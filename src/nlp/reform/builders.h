// Builders of instruction lists: appending variables, code words, numbers and whole
// functions to a model's records, compacting the code blocks, and the operand-word
// tables that every walker of the code shares.
#pragma once

#include "kavor.h"
#include "nlp/loader/records.h"

// Appends a variable (start value the midpoint of its bounds, map entry minus the
// number of appended variables).  0 or 2001 with the record as it was.
int lin_add_variable(NlpVarData *vars, double lower, double upper, char type, int *index);
// Appends an operator and, when it carries one, its operand; 2067 with nothing stored
// for EP_SUMPROD and EP_VLOOKUP, whose two operands it cannot write.
int lin_emit(CodeBlock *block, int code, int operand);
// Appends the value to the number table (always stored anew) and its push.  0 or 2001.
int lin_emit_push_number(CodeBlock *block, NumberTable *table, double value);
// Copies the words [from, to) of src to the end of dst operator by operator; 2067, before
// anything of it is written, at an operator with two operand words.
int lin_copy_instructions(const CodeBlock *src, CodeBlock *dst, int from, int to);
// Overwrites the words [from, to) with EP_NO_OP and counts them as blanked.
void lin_blank_code_range(CodeBlock *block, int from, int to);
// Appends one raw word.
int lin_emit_word(CodeBlock *block, int word);
// Appends the words [from, to) of src one by one.
int lin_copy_code_range(const int *src, CodeBlock *block, int from, int to);
// Closes the function of the words emitted since the last close, with its type.
int lin_add_function(CodeBlock *block, char type);
// Rewrites both code blocks of the model without EP_NO_OP words (flag 2: also without
// EP_USRCOD pairs; flag 1: without empty functions).  2033 when the model's instruction
// lists are not the master copy.
int lin_compact_code_blocks(KXmodel model, unsigned flags);

// Appends a number; with an index wanted, 1.0, -1.0 and 0.0 give -6, -7 and -8 and are
// not stored.  0 or 2001 (index -1, table as it was).
int lin_add_number(NumberTable *table, double value, int *index);

// Operand words of an operator: 1 for the one- and two-operand-word operators.
int lin_has_operand_word(int code);
int lin_has_one_operand_word(int code);
int lin_has_two_operand_words(int code);
int lin_is_vector_push(int code);
// Words of the instruction that starts at code[position].
int lin_instruction_length(const int *code, int position);

// Instruction-list rewrites: 1 when every function of the block lies inside the block's
// own code words [0, code length), so that the words can be copied and written again.
int lin_block_code_usable(const CodeBlock *block);
