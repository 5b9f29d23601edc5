// Shared by the rewrite tests: an environment that owns the models a test loads from
// instruction lists, with the code kept in each model's own blocks, as derived models
// keep it (the rewrites change those blocks in place).
#pragma once

#include <gtest/gtest.h>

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

}  // namespace kxreform
