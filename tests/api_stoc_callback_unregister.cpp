// A host that clears or replaces its progress or log callback from inside one of its
// callbacks while a stochastic program is solved: the deterministic equivalents, the
// node models of nested Benders and the scenario work model of the wait-and-see pass
// are the library's own models, and none may call the old function again (the host
// may have freed its user data), whichever model handle the host used for the change.
// Every call, from any of those models, carries the host's own user data.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "stoc_smps_support.h"

namespace {

enum Hook { kProgress, kLog };
enum Action { kClear, kReplace };

// The host's user data.  A released registration is marked dead instead of freed, so
// that a call with it is counted rather than read from freed memory.
struct Registration {
  static constexpr int kLive = 0x5eed, kDead = -1;
  int state = kLive;
  Hook hook = kProgress;
  Action action = kClear;
  bool onHostHandle = false;
  int changeAt = 1;
  KXmodel host = nullptr;
  int calls = 0;
  int callsAfterRelease = 0;
  int callsWithoutData = 0;
  int replacementCalls = 0;
  int setError = 0;
};

// The data of a call without user data is counted here (the test's registration).
Registration *g_current = nullptr;

void on_replacement_call(void *data) {
  if (data)
    ++static_cast<Registration *>(data)->replacementCalls;
  else
    ++g_current->callsWithoutData;
}
int replacement_progress(KXmodel, int, void *data) {
  on_replacement_call(data);
  return 0;
}
void replacement_log(KXmodel, const char *, void *data) { on_replacement_call(data); }

void on_call(KXmodel m, void *data) {
  auto *reg = static_cast<Registration *>(data);
  if (!reg) {
    ++g_current->callsWithoutData;
    return;
  }
  if (reg->state != Registration::kLive) {
    ++g_current->callsAfterRelease;
    return;
  }
  if (++reg->calls < reg->changeAt) return;
  KXmodel target = reg->onHostHandle ? reg->host : m;
  const bool replace = reg->action == kReplace;
  // The replacement counts into the test's record, under data of its own.
  if (reg->hook == kProgress)
    reg->setError = KXsetCallback(target, replace ? replacement_progress : nullptr, replace ? g_current : nullptr);
  else
    reg->setError = KXsetModelLogfunc(target, replace ? replacement_log : nullptr, replace ? g_current : nullptr);
  reg->state = Registration::kDead;
}

int old_progress(KXmodel m, int, void *data) {
  on_call(m, data);
  return 0;
}
void old_log(KXmodel m, const char *, void *data) { on_call(m, data); }

struct Method {
  const char *name;
  int method, deteqType, evpi;
};

}  // namespace

TEST(StocCallbackUnregister, ReleasedFunctionIsNeverCalledAgain) {
  // app0110: 3 stages, 9 scenarios, expected optimum 44.666666667.
  const Method methods[] = {{"implicit equivalent", 0, 0, 0}, {"explicit equivalent", 0, 1, 0},
                            {"nested Benders", 1, -1, 0},     {"explicit with EVPI", 0, 1, 1},
                            {"nested Benders with EVPI", 1, -1, 1}};
  for (const Method &me : methods)
    for (Hook hook : {kProgress, kLog})
      for (Action action : {kClear, kReplace})
        for (bool onHost : {false, true})
          for (int at : {2, 20}) {
            SCOPED_TRACE(std::string(me.name) + (hook == kProgress ? " progress" : " log") +
                         (action == kClear ? " cleared" : " replaced") +
                         (onHost ? " on the host's handle" : " on the handle passed") + " at call " +
                         std::to_string(at));
            EnvModel em;
            ASSERT_EQ(stocsmps::read_set(em.model, "app0110"), 0);
            ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_STOC_METHOD, me.method), 0);
            if (me.deteqType >= 0) {
              ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_STOC_DETEQ_TYPE, me.deteqType), 0);
            }
            ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_STOC_CALC_EVPI, me.evpi), 0);
            Registration record;  // the test's counters and the replacement's data
            auto reg = std::make_unique<Registration>();
            reg->hook = hook;
            reg->action = action;
            reg->onHostHandle = onHost;
            reg->changeAt = at;
            reg->host = em.model;
            g_current = &record;
            if (hook == kProgress) {
              ASSERT_EQ(KXsetCallback(em.model, old_progress, reg.get()), 0);
              ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
            } else {
              ASSERT_EQ(KXsetModelLogfunc(em.model, old_log, reg.get()), 0);
              ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_STOC_PRINT_LEVEL, 2), 0);
              ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRINTLEVEL, 1), 0);
            }
            int status = -1;
            ASSERT_EQ(KXsolveSP(em.model, &status), 0);
            double obj = 0.0;
            ASSERT_EQ(KXgetStocInfo(em.model, KX_DINFO_STOC_EVOBJ, -1, &obj), 0);
            EXPECT_NEAR(44.666666667, obj, 1e-8 * 44.67);
            EXPECT_EQ(reg->state, Registration::kDead);
            EXPECT_EQ(reg->setError, 0);
            EXPECT_EQ(record.callsAfterRelease, 0);
            EXPECT_EQ(record.callsWithoutData, 0);
            if (action == kReplace) {
              EXPECT_GT(record.replacementCalls, 0);
            }
            g_current = nullptr;
          }
}
