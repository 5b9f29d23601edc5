// KLU's work record and the symbolic and numeric factors of one sparse matrix, freed
// with it.
#pragma once

#include <klu.h>

struct KluFactor {
  klu_common common;
  klu_symbolic *symbolic = nullptr;
  klu_numeric *numeric = nullptr;
  KluFactor() { klu_defaults(&common); }
  ~KluFactor() {
    if (numeric) klu_free_numeric(&numeric, &common);
    if (symbolic) klu_free_symbolic(&symbolic, &common);
  }
  KluFactor(const KluFactor &) = delete;
  KluFactor &operator=(const KluFactor &) = delete;
};
