// Shared fixture of the public-interface tests: an environment with one model.
#pragma once

#include "kavor.h"

struct EnvModel {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  EnvModel() {
    int err = -1;
    env = KXcreateEnv(&err);
    model = env ? KXcreateModel(env, &err) : nullptr;
  }
  ~EnvModel() {
    if (model) KXdeleteModel(&model);
    if (env) KXdeleteEnv(&env);
  }
  EnvModel(const EnvModel &) = delete;
  EnvModel &operator=(const EnvModel &) = delete;
};
