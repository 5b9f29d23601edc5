// Shared by the rewrite tests: an environment that owns the models a test loads from
// instruction lists, with the code kept in each model's own blocks, as derived models
// keep it (the rewrites change those blocks in place).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "api_instruct_support.h"
#include "kavor.h"

namespace kxreform {

struct Env {
  KXenv env = nullptr;
  std::vector<KXmodel> models;
  Env() {
    int err = 0;
    env = KXcreateEnv(&err);
  }
  ~Env() {
    for (KXmodel &m : models)
      if (m) KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  Env(const Env &) = delete;
  Env &operator=(const Env &) = delete;
  KXmodel load(kxinst::InstModel &im) {
    int err = 0;
    KXmodel m = KXcreateModel(env, &err);
    models.push_back(m);
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
    EXPECT_EQ(im.load(m), 0);
    return m;
  }
  // Takes a model made by the code under test into the environment's care.
  KXmodel keep(KXmodel m) {
    if (m) models.push_back(m);
    return m;
  }
};

// The rows of the IIS left in the model, suffix and irreducible part, in the order
// KXgetIIS gives them.
inline std::vector<int> iis_rows(KXmodel m) {
  int suf = -1, iis = -1, sc = 0, ic = 0;
  std::vector<int> rows(16, -1), cols(16), bnds(16);
  EXPECT_EQ(KXgetIIS(m, &suf, &iis, rows.data(), &sc, &ic, cols.data(), bnds.data()), 0);
  rows.resize(static_cast<size_t>(std::max(0, suf + iis)));
  return rows;
}

}  // namespace kxreform
