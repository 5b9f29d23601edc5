#include "runtime/callback.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "model/hook_forward.h"
#include "model/model.h"
#include "runtime/guard.h"
#include "env/options/lp_options.h"

namespace {

// Written by the signal handler, read and cleared by the solver threads of every
// environment, and cleared by a parameter change on any thread: an atomic, so that
// these meet without a data race.  Lock-free, so the signal handler may store to it.
std::atomic<int> g_userBreak{0};
static_assert(std::atomic<int>::is_always_lock_free, "the break flag must be lock-free");

void install_for_break_signals() {
  std::signal(SIGINT, env_break_handler);
#ifdef SIGBREAK
  std::signal(SIGBREAK, env_break_handler);
#endif
}

}  // namespace

void env_break_handler(int) {
  g_userBreak.store(1);
  // An installation may last for one delivery only.
  install_for_break_signals();
}

void env_install_break_handler(void) {
  g_userBreak.store(0);
  install_for_break_signals();
}

int env_user_break_flag(void) { return g_userBreak.load(); }

int env_callback_dispatch(KXmodel model, TimeStamp start, double timeLimit, int location,
                          int force) {
  const LpOptions *opts = model->pLpOptions;
  bool timeUp = false;
  if (timeLimit >= 0.0) {
    double elapsed = tim_to_seconds(tim_diff(tim_now(), start));
    timeUp = timeLimit <= elapsed;
  }

  const double freq = opts ? opts->dCallbackFreq : -1.0;
  if (freq >= 0.0 || force) {
    const bool bnbMode = opts && opts->nBnbMode != 0;
    if (!(location == KX_LOC_SOLVE_END && bnbMode)) {
      double since = tim_to_seconds(tim_diff(tim_clock_now(), model->tsLastCallback));
      if (since >= freq || force) {
        int r = 0;
        // A derived model calls the progress callback that the model it forwards from
        // holds now: a host that cleared or replaced it is obeyed at once.
        const KXmodel source = mdl_hook_owner(model, HOOK_PROGRESS);
        const KXmdlCallbackFn fn = source->pfCallback;
        void *const data = source->pvCbData;
        if (fn) {
          HostCallScope host(model);
          r = fn(model, location, data);
        }
        if (r > 0) r = -r;
        // The internal slot (of the parent model for a sub-model) follows the host's
        // callback; its answer does not stop the solver.
        KXmodel owner = model->pParentModel ? model->pParentModel : model;
        if (owner->pfProgressSlot) (void)owner->pfProgressSlot(owner, location, data);
        model->tsLastCallback = tim_clock_now();
        if (r != 0) return r;
      }
    }
  }
  if (timeUp) return 1;
  if (!opts || opts->nAllowCtrlBreak == 0) return 0;
  if (g_userBreak.load() == 0) return 0;
  // Taking the flag and clearing it in one step: one break stops one model, the one
  // whose dispatcher takes it first, even when several solves poll at the same time.
  const int flag = g_userBreak.exchange(0);
  if (flag == 0) return 0;
  install_for_break_signals();
  return -std::abs(flag);
}
