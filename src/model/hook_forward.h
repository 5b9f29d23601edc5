// Host callbacks that a derived model forwards.  A model that the library makes for the
// solve of another one (a reduced model, a block, a relaxation or reformulation) calls
// the host's progress and log functions of the model it stands for as that model holds
// them at the time of the call, not as they were when the derived model was made.  A
// host that clears or replaces one of them during the solve is then obeyed by every
// derived model at once, and its old function (and user data) is never used again.
#pragma once

#include "model/model.h"

enum {
  HOOK_PROGRESS = 1,  // pfCallback, pvCbData
  HOOK_LOG = 2,       // pfLogFunc, pfLogRelay, pvLogData
  HOOK_INCUMBENT = 4, // pfMIPCallback, pvMIPCbData
  HOOK_GOP = 8,       // pfGOPCallback, pvGOPCbData
};

// The links are read and written atomically: a model being deleted clears the links of
// every model of its environment that forwards from it, under the model list's guard,
// while a solve on another thread may read or set its own model's links.
inline KXmodel mdl_link_load(KXmodel const *link) { return __atomic_load_n(link, __ATOMIC_RELAXED); }
inline void mdl_link_store(KXmodel *link, KXmodel value) { __atomic_store_n(link, value, __ATOMIC_RELAXED); }

// dst takes the hooks named by slots (HOOK_* bits) from src as src holds them now and
// forwards them from then on.
void mdl_forward_hooks(KXmodel dst, KXmodel src, int slots);

// The model whose registration counts for the slot (one HOOK_* value): m itself, or the
// model at the end of the chain of models that m forwards it from.
KXmodel mdl_hook_owner(KXmodel m, int slot);

// The model on which a host's registration for the slot, given on m, is stored: the
// owner when m forwards the slot and a host callback of m runs (the host knows m only
// from that call, and means the model it solves); else m, which then keeps its own.
KXmodel mdl_hook_target(KXmodel m, int slot);

// The MIP callback that counts for m now, and its user data.
KXmdlAnyFn mdl_incumbent_hook(KXmodel m, void **data);

// The global solver's new-point callback that counts for m now, and its user data.
KXmdlAnyFn mdl_gop_hook(KXmodel m, void **data);

// Calls the new-point callback that counts for m now with m, the objective and the
// point (nothing when none is registered).
void mdl_call_gop_hook(KXmodel m, double objective, double *x);

// The model on which a host's new-point callback, given on m, is stored.  The host
// knows a model that forwards the callback only from a call of its own functions, and
// means the model it solves: the owner.  So does a sub-model whose MIP callback relays
// the new-point callback (mdl_relay_gop_as_incumbent) and every model forwarding that.
KXmodel mdl_gop_hook_target(KXmodel m);

// The mixed-integer sub-model of a global solve reports its incumbents to the host's
// new-point callback of `from`, as `from` holds it at each call.
void mdl_relay_gop_as_incumbent(KXmodel sub, KXmodel from);

// Calls the MIP callback that counts for m now with m, the objective and the point: its
// answer, or 0 when none is registered.
int mdl_call_incumbent_hook(KXmodel m, double objective, double *x);

// For the length of its life the model's MIP callback is the one given, its own: a
// solver that installs a relay of its own (or none) on a model that forwards the host's
// callback.  The model's fields and link are put back at the end.
class OwnIncumbentHook {
 public:
  OwnIncumbentHook(KXmodel model, KXmdlAnyFn fn, void *data);
  ~OwnIncumbentHook();
  OwnIncumbentHook(const OwnIncumbentHook &) = delete;
  OwnIncumbentHook &operator=(const OwnIncumbentHook &) = delete;

 private:
  KXmodel model_;
  KXmdlAnyFn fn_;
  void *data_;
  KXmodel from_;
};

// Links of models in the environment's list to a model being deleted are dropped (they
// keep the hooks they hold).  The caller holds the list's guard.
void mdl_drop_hook_links(KXmodel deleted);
