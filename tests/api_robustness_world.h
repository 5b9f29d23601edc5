// The handles a robustness case starts from: none, an empty model, a model after a
// failed read, afiro loaded, afiro solved.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kavor.h"

namespace kxrobust {

inline std::string data_path(const char *name) { return std::string(KAVOR_TEST_DATA) + "/" + name; }

enum class Fixture { kNone, kEmpty, kFailedRead, kAfiro, kAfiroSolved };

struct World {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  explicit World(Fixture f) {
    if (f == Fixture::kNone) return;
    int err = 0;
    env = KXcreateEnv(&err);
    model = KXcreateModel(env, &err);
    if (f == Fixture::kAfiro || f == Fixture::kAfiroSolved) {
      EXPECT_EQ(KXreadMPSFile(model, data_path("afiro.mps").c_str(), 1), 0);
      int st = 0;
      if (f == Fixture::kAfiroSolved) {
        EXPECT_EQ(KXoptimize(model, KX_METHOD_PRIMAL_SIMPLEX, &st), 0);
      }
    } else if (f == Fixture::kFailedRead) {
      EXPECT_NE(KXreadMPSFile(model, data_path("host/truncated.mps").c_str(), 1), 0);
    }
  }
  ~World() {
    if (model) KXdeleteModel(&model);
    if (env) KXdeleteEnv(&env);
  }
  World(const World &) = delete;
  World &operator=(const World &) = delete;
};

}  // namespace kxrobust
