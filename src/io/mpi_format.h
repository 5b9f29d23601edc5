// The MPI format's operator table (operator names and codes) and the operand forms of
// the operators, as the MPI reader and writer share them.
#pragma once

#include "kavor.h"

// Buffer size that every operator name fits into, with its terminator.
constexpr int MPI_OPNAME_SIZE = 13;

// Code of an operator name (exact, case-sensitive), or -1 for any other word.
int mpi_opcode_of_name(const char *name);
// Writes the name of a code into buffer (at least MPI_OPNAME_SIZE characters): the
// empty name for 1096 to 1099 and codes outside 1001 to 1166, EP_PUSH_SPAR for 1092.
void mpi_name_of_opcode(int code, char *buffer);

// What follows an operator on its line and in the lines after it.
enum class MpiOperand {
  kNone,       // no operand word
  kNumber,     // EP_PUSH_NUM: a number
  kVariable,   // EP_PUSH_VAR: a variable name
  kString,     // EP_PUSH_STR: a string
  kStocPar,    // EP_PUSH_SPAR (EP_PUSH_SVAR): a stochastic parameter name
  kNumbers,    // EP_VPUSH_NUM: a count n, then n lines of numbers
  kVariables,  // EP_VPUSH_VAR: n, then n lines of variable names
  kStrings,    // EP_VPUSH_STR: n, then n lines of strings
  kTwoInts,    // EP_SUMPROD: two integers
  kLookup,     // EP_VLOOKUP: two integers, the second 0 or 1
  kOneInt,     // one integer (a count or an index)
  kLsq,        // EP_LSQ: a and b, a variable lines, (a + 1) x b number lines
};
MpiOperand mpi_operand_form(int code);
