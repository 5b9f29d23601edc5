// Model reduction of instruction-list models and its code copy (see reduction.cpp).
#pragma once

#include <vector>

#include "kavor.h"

// Appends the code words [from, to) to out, each EP_PUSH_VAR of a column whose
// substitution operand is set (sub[v] != kNoSubstitution) written as EP_PUSH_NUM of it;
// EP_NO_OP words are dropped.
constexpr int kNoSubstitution = -1000000;
void lin_copy_code_with_fixings(std::vector<int> *out, const int *code, int from, int to,
                                const std::vector<int> &sub);
