// Shared pieces of the reformulation tests: the stored code of a function, the value a
// number operand names, evaluation of a function or a code span, and random points.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "nlp/reform/il_routines.h"

namespace reformtest {

inline CodeBlock *block(KXmodel m, int set) {
  return set == 0 ? m->pInstructList->pObjectives : m->pInstructList->pRows;
}

// The words of function i of the set as stored.
inline std::vector<int> stored(KXmodel m, int set, int i) {
  const CodeBlock *b = block(m, set);
  return std::vector<int>(b->paiCode + b->paiBegin[i], b->paiCode + b->paiEnd[i]);
}

inline std::vector<int> words(KXmodel m, int set, int from, int to) {
  const CodeBlock *b = block(m, set);
  return std::vector<int>(b->paiCode + from, b->paiCode + to);
}

inline double number(KXmodel m, int operand) { return lin_constant_value(m, operand); }

// Value of function i (or of the span [from, to) when i is -1) at x; status in *rc.
inline double eval(KXmodel m, int set, int i, const std::vector<double> &x, int *rc = nullptr,
                   int from = 0, int to = 0) {
  double v = 0.0;
  const int r = KXexecuteInstruct(m, 1, set, i, 0, from, to, x.data(), nullptr, nullptr, &v,
                                  nullptr, nullptr, nullptr);
  if (rc) *rc = r;
  return v;
}

inline bool close_rel(double a, double b, double tol = 1e-12) {
  if (a == b) return true;
  return std::fabs(a - b) <= tol * std::max({1.0, std::fabs(a), std::fabs(b)});
}

}  // namespace reformtest
