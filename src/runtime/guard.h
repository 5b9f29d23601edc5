// Wrappers of the entry points' bodies.  run_guarded keeps exceptions from crossing the
// C boundary (a failed allocation becomes 2001).  run_model_change and run_env_change
// also refuse, with 2015, a call that would change, load, read into, release or solve
// a model while a host callback of that model (or of a model of that environment, on
// this thread) is running: the solver that called the host still works on that data.
// HostCallScope marks such a host call; every place that hands control to the host's
// progress, log or incumbent functions holds one for the length of the call.
#pragma once

#include <new>

#include "kavor.h"
#include "model/reduced_chain.h"

template <typename F>
int run_guarded(F f) {
  try {
    return f();
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

// True while a host callback of the model, or of one of its sub-models, runs on this
// thread.
bool guard_host_call_running(KXmodel model);
// True while a host callback of a model of the environment runs on this thread.
bool guard_env_host_call_running(KXenv env);

// For the length of its life: the model's nCbLocation holds its nSolverLocation, and
// the model and its parent chain are held on this thread.
class HostCallScope {
 public:
  explicit HostCallScope(KXmodel model);
  // A host call of the environment itself (its log function): only the environment's
  // own changes are refused meanwhile.
  explicit HostCallScope(KXenv env);
  ~HostCallScope();
  HostCallScope(const HostCallScope &) = delete;
  HostCallScope &operator=(const HostCallScope &) = delete;

 private:
  KXmodel model_;
  KXenv env_;
  int savedLocation_;
  HostCallScope *outer_;  // the scope open before this one on the same thread
  friend bool guard_host_call_running(KXmodel model);
  friend bool guard_env_host_call_running(KXenv env);
};

// A call on a reduced model also holds the models it was made from for its length
// (ReducedChainHold): a deletion of its source on another thread waits for it to end.
template <typename F>
int run_model_change(KXmodel model, F f) {
  if (model && guard_host_call_running(model)) return KXERR_INTERNAL_ERROR;
  ReducedChainHold hold(model);
  return run_guarded(f);
}

// The deletion of a model: it holds nothing, since it ends the model's chain links.
template <typename F>
int run_model_delete(KXmodel model, F f) {
  if (model && guard_host_call_running(model)) return KXERR_INTERNAL_ERROR;
  return run_guarded(f);
}

template <typename F>
int run_env_change(KXenv env, F f) {
  if (env && guard_env_host_call_running(env)) return KXERR_INTERNAL_ERROR;
  return run_guarded(f);
}
