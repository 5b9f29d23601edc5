/*
 * Keeps, for each of four callback slots, copied callback fields and a link to the model they were
 * taken from. A call walks the links to the end of the chain and uses the function and user data
 * held there, but passes on the handle of the model it was made for. Registration follows the same
 * links: the target functions tell on which model a new callback belongs. When a model is deleted,
 * links to it are cleared and the copied fields take over.
 */
#include "model/hook_forward.h"

#include "runtime/guard.h"

namespace {

// A chain of derived models is short; the bound only keeps a broken chain from looping.
constexpr int kMaxChain = 64;

// Takes one slot value, not a mask: HOOK_LOG | HOOK_GOP is 10, which matches none of the tests and
// ends up at the progress link.
KXmodel *link_of(KXmodel m, int slot) {
  if (slot == HOOK_LOG) return &m->pLogFrom;
  if (slot == HOOK_INCUMBENT) return &m->pIncumbentFrom;
  if (slot == HOOK_GOP) return &m->pGopFrom;
  return &m->pProgressFrom;
}

KXmodel link_value(KXmodel m, int slot) { return mdl_link_load(link_of(m, slot)); }

// Clears one link when it points to `from`.
void drop_link(KXmodel *p, KXmodel from) {
  // The exchange clears the link only while it still equals from, so a link that another thread
  // has just set to a different model stays.
  KXmodel expected = from;
  (void)__atomic_compare_exchange_n(p, &expected, nullptr, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED);
}

}  // namespace

void mdl_forward_hooks(KXmodel dst, KXmodel src, int slots) {
  if (!dst || !src || dst == src) return;
  if (slots & HOOK_PROGRESS) {
    dst->pfCallback = src->pfCallback;
    dst->pvCbData = src->pvCbData;
    mdl_link_store(&dst->pProgressFrom, src);
  }
  if (slots & HOOK_LOG) {
    dst->pfLogRelay = src->pfLogRelay;
    dst->pfLogFunc = src->pfLogFunc;
    dst->pvLogData = src->pvLogData;
    mdl_link_store(&dst->pLogFrom, src);
  }
  if (slots & HOOK_INCUMBENT) {
    dst->pfMIPCallback = src->pfMIPCallback;
    dst->pvMIPCbData = src->pvMIPCbData;
    mdl_link_store(&dst->pIncumbentFrom, src);
  }
  if (slots & HOOK_GOP) {
    dst->pfGOPCallback = src->pfGOPCallback;
    dst->pvGOPCbData = src->pvGOPCbData;
    mdl_link_store(&dst->pGopFrom, src);
  }
}

KXmodel mdl_hook_owner(KXmodel m, int slot) {
  for (int i = 0; i < kMaxChain && m; ++i) {
    const KXmodel from = link_value(m, slot);
    if (!from) break;
    m = from;
  }
  return m;
}

KXmodel mdl_hook_target(KXmodel m, int slot) {
  if (!link_value(m, slot)) return m;
  if (guard_host_call_running(m)) return mdl_hook_owner(m, slot);
  // Outside a host call the link is cut, so this lookup changes m: its own fields count from here
  // on, even before the caller stores anything in them.
  mdl_link_store(link_of(m, slot), nullptr);
  return m;
}

KXmdlAnyFn mdl_incumbent_hook(KXmodel m, void **data) {
  const KXmodel owner = mdl_hook_owner(m, HOOK_INCUMBENT);
  *data = owner->pvMIPCbData;
  return owner->pfMIPCallback;
}

KXmdlAnyFn mdl_gop_hook(KXmodel m, void **data) {
  const KXmodel owner = mdl_hook_owner(m, HOOK_GOP);
  *data = owner->pvGOPCbData;
  return owner->pfGOPCallback;
}

void mdl_call_gop_hook(KXmodel m, double objective, double *x) {
  typedef int (*Fn)(KXmodel, void *, double, double *);
  void *data = nullptr;
  const KXmdlAnyFn fn = mdl_gop_hook(m, &data);
  if (fn) (void)reinterpret_cast<Fn>(fn)(m, data, objective, x);
}

namespace {

// The MIP callback of a global solve's mixed-integer sub-model: the host's new-point
// callback as the model the sub-model forwards it from holds it now.  Its user data is
// the sub-model; the handle passed on is the model whose search found the point.
int gop_incumbent_relay(KXmodel m, void *sub, double objective, double *x) {
  typedef int (*Fn)(KXmodel, void *, double, double *);
  void *data = nullptr;
  const KXmdlAnyFn fn = mdl_gop_hook(static_cast<KXmodel>(sub), &data);
  return fn ? reinterpret_cast<Fn>(fn)(m, data, objective, x) : 0;
}

}  // namespace

void mdl_relay_gop_as_incumbent(KXmodel sub, KXmodel from) {
  mdl_forward_hooks(sub, from, HOOK_GOP);
  sub->pfMIPCallback = reinterpret_cast<KXmdlAnyFn>(gop_incumbent_relay);
  sub->pvMIPCbData = sub;
  // A link left here would lead mdl_hook_owner past sub, and the relay just installed would not be
  // called.
  mdl_link_store(&sub->pIncumbentFrom, nullptr);
}

KXmodel mdl_gop_hook_target(KXmodel m) {
  if (!link_value(m, HOOK_GOP) && link_value(m, HOOK_INCUMBENT)) {
    // A model that forwards only the incumbent slot reaches the new-point callback through the
    // model that holds the relay, so the walk goes on from there.
    const KXmodel relay = mdl_hook_owner(m, HOOK_INCUMBENT);
    if (relay && relay->pfMIPCallback == reinterpret_cast<KXmdlAnyFn>(gop_incumbent_relay) &&
        link_value(relay, HOOK_GOP))
      m = relay;
  }
  return mdl_hook_owner(m, HOOK_GOP);
}

int mdl_call_incumbent_hook(KXmodel m, double objective, double *x) {
  typedef int (*Fn)(KXmodel, void *, double, double *);
  void *data = nullptr;
  const KXmdlAnyFn fn = mdl_incumbent_hook(m, &data);
  return fn ? reinterpret_cast<Fn>(fn)(m, data, objective, x) : 0;
}

OwnIncumbentHook::OwnIncumbentHook(KXmodel model, KXmdlAnyFn fn, void *data)
    : model_(model), fn_(model->pfMIPCallback), data_(model->pvMIPCbData),
      from_(mdl_link_load(&model->pIncumbentFrom)) {
  model_->pfMIPCallback = fn;
  model_->pvMIPCbData = data;
  // fn counts only while the link is empty. The initialisers saved the old fields and link before
  // this, so nested objects on one model must end in reverse order.
  mdl_link_store(&model_->pIncumbentFrom, nullptr);
}

OwnIncumbentHook::~OwnIncumbentHook() {
  model_->pfMIPCallback = fn_;
  model_->pvMIPCbData = data_;
  mdl_link_store(&model_->pIncumbentFrom, from_);
}

void mdl_drop_hook_links(KXmodel deleted) {
  for (const ModelListNode *n = deleted->pEnv->models; n; n = n->pNext) {
    KXmodel m = n->pModel;
    drop_link(&m->pProgressFrom, deleted);
    drop_link(&m->pLogFrom, deleted);
    drop_link(&m->pIncumbentFrom, deleted);
    drop_link(&m->pGopFrom, deleted);
  }
}
