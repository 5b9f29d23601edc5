#include "runtime/guard.h"

#include "model/model.h"

namespace {

// The innermost host call open on this thread.
thread_local HostCallScope *t_innermost = nullptr;

}  // namespace

HostCallScope::HostCallScope(KXmodel model)
    : model_(model), env_(model ? model->pEnv : nullptr), savedLocation_(0), outer_(t_innermost) {
  if (!model_) return;
  savedLocation_ = model_->nCbLocation;
  model_->nCbLocation = model_->nSolverLocation;
  for (KXmodel m = model_; m; m = m->pParentModel) ++m->nHostCallDepth;
  t_innermost = this;
}

HostCallScope::~HostCallScope() {
  if (!model_) return;
  for (KXmodel m = model_; m; m = m->pParentModel) --m->nHostCallDepth;
  model_->nCbLocation = savedLocation_;
  t_innermost = outer_;
}

bool guard_host_call_running(KXmodel model) { return model->nHostCallDepth > 0; }

bool guard_env_host_call_running(KXenv env) {
  for (const HostCallScope *s = t_innermost; s; s = s->outer_)
    if (s->env_ == env) return true;
  return false;
}
