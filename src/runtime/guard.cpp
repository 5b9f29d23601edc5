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
// Only the host calls open on this thread hold anything: a callback runs on the thread
// of the solve that made it, and a solve of another model on another thread (a reduced
// model beside its source, say) neither holds this thread's models nor writes theirs.
bool holds(KXmodel held, KXmodel model) {
  for (KXmodel m = held; m; m = m->pParentModel) {
    if (m == model) return true;
    const StocData *served = m->pStocServed;
    if (served && served->model == model) return true;
  }
  return false;
}

}  // namespace

HostCallScope::HostCallScope(KXmodel model)
    : model_(model), env_(model ? model->pEnv : nullptr), savedLocation_(0), outer_(t_innermost) {
  if (!model_) return;
  savedLocation_ = model_->nCbLocation;
  model_->nCbLocation = model_->nSolverLocation;
  t_innermost = this;
}

HostCallScope::HostCallScope(KXenv env)
    : model_(nullptr), env_(env), savedLocation_(0), outer_(t_innermost) {
  if (env_) t_innermost = this;
}

HostCallScope::~HostCallScope() {
  if (model_) model_->nCbLocation = savedLocation_;
  if (model_ || env_) t_innermost = outer_;
}

bool guard_host_call_running(KXmodel model) {
  for (const HostCallScope *s = t_innermost; s; s = s->outer_)
    if (s->model_ && holds(s->model_, model)) return true;
  return false;
}

bool guard_env_host_call_running(KXenv env) {
  for (const HostCallScope *s = t_innermost; s; s = s->outer_)
    if (s->env_ == env) return true;
  return false;
}
