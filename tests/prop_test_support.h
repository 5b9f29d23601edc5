// Shared pieces of the bound-propagation tests: a model loaded from instruction lists
// whose rows from a given index on are atomic rows w = op(operands), and reads of its
// box.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "api_instruct_support.h"
#include "global/box_pool.h"
#include "kavor.h"
#include "model/model.h"
#include "nlp/loader/records.h"

namespace kxprop {

// An environment and one instruction-list model, marked atomic from row firstAtomic on.
struct AtomicModel {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  explicit AtomicModel(kxinst::InstModel &im, int firstAtomic = 0) {
    int err = 0;
    env = KXcreateEnv(&err);
    m = env ? KXcreateModel(env, &err) : nullptr;
    if (!m) return;
    // The functions stay as written (no linearisation on load).
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_LINEARZ, 1), 0);
    // The model keeps its own code, as derived models do.
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    EXPECT_EQ(im.load(m), 0);
    m->relax_atomic_mark = 1;
    m->relax_row_base = firstAtomic;
  }
  ~AtomicModel() {
    if (m) KXdeleteModel(&m);
    if (env) KXdeleteEnv(&env);
  }
  AtomicModel(const AtomicModel &) = delete;
  AtomicModel &operator=(const AtomicModel &) = delete;

  NlpVarData *vars() const { return m->pInstructList->pVars; }
  double lo(int j) const { return vars()->padLower[j]; }
  double up(int j) const { return vars()->padUpper[j]; }
  void set(int j, double l, double u) {
    vars()->padLower[j] = l;
    vars()->padUpper[j] = u;
    m->padL[j] = l;
    m->padU[j] = u;
  }
  char type(int j) const { return vars()->pachType[j]; }
};

// A box over the model's first n columns, from its instruction-list bounds and start.
inline GopBox *box_of(KXmodel m, int n) {
  GopBox *b = gop_boxpool_new(1, n);
  const NlpVarData *v = m->pInstructList->pVars;
  gop_box_init(b, n, nullptr, nullptr, v->padLower, v->padUpper, v->padStart, nullptr, nullptr, nullptr);
  return b;
}

}  // namespace kxprop
