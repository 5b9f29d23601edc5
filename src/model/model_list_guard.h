// The guard of an environment's model list.
#pragma once

#include "env/env.h"
#include "runtime/lock.h"

// Takes the environment's model-list lock for its life when the lock was initialised;
// without a lock object the list is used unguarded.
struct ModelListGuard {
  explicit ModelListGuard(KXenv env) : lock(env->modelLockReady ? env->modelLock : nullptr) {
    locked = lock && thr_lock(lock) == 0;
  }
  ~ModelListGuard() {
    if (locked) thr_unlock(lock);
  }
  ModelListGuard(const ModelListGuard &) = delete;
  ModelListGuard &operator=(const ModelListGuard &) = delete;
  Lock *lock;
  bool locked = false;
};
