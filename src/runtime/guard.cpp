#include "runtime/guard.h"

#include "model/model.h"
#include "stoch/stoc_data.h"

namespace {

// The innermost host call open on this thread.
thread_local HostCallScope *t_innermost = nullptr;

// A host call on a model holds that model and the models it was derived from.  A work
// model of a stochastic solve (a deterministic equivalent, a node or scenario model)
// runs the host's callbacks while the model whose program it serves is being solved:
// that model is held too, so that the callback cannot change, release or delete it.
void hold(KXmodel model, int by) {
  for (KXmodel m = model; m; m = m->pParentModel) {
    m->nHostCallDepth += by;
    const StocData *served = m->pStocServed;
    if (served && served->model && served->model != m) served->model->nHostCallDepth += by;
  }
}

}  // namespace

HostCallScope::HostCallScope(KXmodel model)
    : model_(model), env_(model ? model->pEnv : nullptr), savedLocation_(0), outer_(t_innermost) {
  if (!model_) return;
  savedLocation_ = model_->nCbLocation;
  model_->nCbLocation = model_->nSolverLocation;
  hold(model_, 1);
  t_innermost = this;
}

HostCallScope::HostCallScope(KXenv env)
    : model_(nullptr), env_(env), savedLocation_(0), outer_(t_innermost) {
  if (env_) t_innermost = this;
}

HostCallScope::~HostCallScope() {
  if (model_) {
    hold(model_, -1);
    model_->nCbLocation = savedLocation_;
  }
  if (model_ || env_) t_innermost = outer_;
}

bool guard_host_call_running(KXmodel model) { return model->nHostCallDepth > 0; }

bool guard_env_host_call_running(KXenv env) {
  for (const HostCallScope *s = t_innermost; s; s = s->outer_)
    if (s->env_ == env) return true;
  return false;
}
