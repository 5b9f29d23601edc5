// Shared piece of the IIS unit tests: an environment with one model, both deleted at
// the end of the scope.
#pragma once

#include "kavor.h"

namespace iis_unit {

struct Session {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  Session() {
    int rc = 0;
    env = KXcreateEnv(&rc);
    model = KXcreateModel(env, &rc);
  }
  ~Session() {
    KXdeleteModel(&model);
    KXdeleteEnv(&env);
  }
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;
};

}  // namespace iis_unit
