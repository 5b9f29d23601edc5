// A host that clears or replaces its progress, MIP or log callback from inside one of
// its callbacks, while a solve runs on models derived from its own (the reduced model of
// presolve, the sub-searches of the heuristics, the blocks of a decomposition, the
// relaxations of the global solver): the old function must never be called again, and
// never with its old user data, whichever model handle the host used for the change; a
// replacement is called instead.  The solve still reaches the known optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

enum Hook { kProgress, kIncumbent, kLog };
enum Action { kClear, kReplace };

// The host's record of one registration; a call after the host let it go is counted.
struct Registration {
  Hook hook = kProgress;
  Action action = kClear;
  bool onHostHandle = false;  // the change is made on the host's own model handle
  int changeAt = 1;           // at this call of the function
  KXmodel host = nullptr;
  int calls = 0;
  int released = 0;           // 1 once the host has cleared or replaced it
  int callsAfterRelease = 0;
  int replacementCalls = 0;
  int setError = 0;
};

int replacement_progress(KXmodel, int, void *data) {
  ++static_cast<Registration *>(data)[1].replacementCalls;
  return 0;
}
int replacement_incumbent(KXmodel, void *data, double, double *) {
  ++static_cast<Registration *>(data)[1].replacementCalls;
  return 0;
}
void replacement_log(KXmodel, const char *, void *data) {
  ++static_cast<Registration *>(data)[1].replacementCalls;
}

// reg points at a pair: [0] the registration, [1] the replacement's counter, so that
// the replacement's user data differs from the old one.
void on_call(KXmodel m, Registration *reg) {
  if (reg->released) {
    ++reg->callsAfterRelease;
    return;
  }
  if (++reg->calls < reg->changeAt) return;
  KXmodel target = reg->onHostHandle ? reg->host : m;
  const bool replace = reg->action == kReplace;
  if (reg->hook == kProgress)
    reg->setError = KXsetCallback(target, replace ? replacement_progress : nullptr, replace ? reg : nullptr);
  else if (reg->hook == kIncumbent)
    reg->setError = KXsetMIPCallback(target, replace ? replacement_incumbent : nullptr, replace ? reg : nullptr);
  else
    reg->setError = KXsetModelLogfunc(target, replace ? replacement_log : nullptr, replace ? reg : nullptr);
  reg->released = 1;
}

int old_progress(KXmodel m, int, void *data) {
  on_call(m, static_cast<Registration *>(data));
  return 0;
}
int old_incumbent(KXmodel m, void *data, double, double *) {
  on_call(m, static_cast<Registration *>(data));
  return 0;
}
void old_log(KXmodel m, const char *, void *data) { on_call(m, static_cast<Registration *>(data)); }

void register_old(KXmodel m, Registration *reg) {
  reg->host = m;
  if (reg->hook == kProgress) {
    ASSERT_EQ(KXsetCallback(m, old_progress, reg), 0);
    ASSERT_EQ(KXsetModelDouParameter(m, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  } else if (reg->hook == kIncumbent) {
    ASSERT_EQ(KXsetMIPCallback(m, old_incumbent, reg), 0);
  } else {
    ASSERT_EQ(KXsetModelLogfunc(m, old_log, reg), 0);
    for (int p : {KX_IPARAM_LP_PRINTLEVEL, KX_IPARAM_MIP_PRINTLEVEL, KX_IPARAM_GOP_PRINTLEVEL})
      ASSERT_EQ(KXsetModelIntParameter(m, p, 1), 0);
  }
}

const char *hook_name(Hook h) { return h == kProgress ? "progress" : h == kIncumbent ? "incumbent" : "log"; }

// Every hook, action and handle, changed at the given calls, on one kind of solve.
// A solve may find a single incumbent: the MIP callback is changed at its first or
// second call, the others also later.
template <typename Load, typename Solve>
void check_every_change(const std::string &what, Load load, Solve solve, std::vector<Hook> hooks) {
  for (Hook hook : hooks)
    for (Action action : {kClear, kReplace})
      for (bool onHost : {false, true})
        for (int at : hook == kIncumbent ? std::vector<int>{1, 2} : std::vector<int>{1, 2, 40}) {
          SCOPED_TRACE(what + " " + hook_name(hook) + (action == kClear ? " cleared" : " replaced") +
                       (onHost ? " on the host's handle" : " on the handle passed") + " at call " +
                       std::to_string(at));
          EnvModel em;
          ASSERT_EQ(load(em.model), 0);
          Registration pair[2];
          pair[0].hook = hook;
          pair[0].action = action;
          pair[0].onHostHandle = onHost;
          pair[0].changeAt = at;
          register_old(em.model, &pair[0]);
          solve(em.model);
          EXPECT_EQ(pair[0].setError, 0);
          EXPECT_EQ(pair[0].callsAfterRelease, 0);
          // The first call releases it: else the case shows nothing.
          if (at == 1) {
            EXPECT_EQ(pair[0].released, 1);
          }
        }
}

}  // namespace

TEST(CallbackUnregister, MipSolvesNeverCallAReleasedFunction) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  // flugpl: presolve and a component sub-search; p0033, egout, lseu, vpm1: presolve
  // rounding, heuristics and the tree search.
  for (const char *name : {"flugpl", "p0033", "egout", "lseu", "vpm1"}) {
    ASSERT_TRUE(optima.count(name)) << name;
    const double opt = optima.at(name);
    const std::string file = dir + "/" + name + ".mps";
    check_every_change(
        name, [&](KXmodel m) { return KXreadMPSFile(m, file.c_str(), 0); },
        [&](KXmodel m) {
          int st = -1;
          ASSERT_EQ(KXsolveMIP(m, &st), 0);
          ASSERT_EQ(st, KX_STATUS_OPTIMAL);
          double obj = 0.0;
          ASSERT_EQ(KXgetMIPSolution(m, &obj, nullptr), 0);
          EXPECT_NEAR(obj, opt, 1e-6 * (1.0 + std::fabs(opt)));
        },
        {kProgress, kIncumbent, kLog});
  }
}

TEST(CallbackUnregister, PresolvedLpSolvesNeverCallAReleasedFunction) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("lp", &dir);
  for (const char *name : {"afiro", "adlittle", "blend"}) {
    ASSERT_TRUE(optima.count(name)) << name;
    const double opt = optima.at(name);
    const std::string file = dir + "/" + name + ".mps";
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_BARRIER})
      check_every_change(
          std::string(name) + " method " + std::to_string(method),
          [&](KXmodel m) { return KXreadMPSFile(m, file.c_str(), 0); },
          [&](KXmodel m) {
            int st = -1;
            ASSERT_EQ(KXoptimize(m, method, &st), 0);
            ASSERT_TRUE(st == KX_STATUS_OPTIMAL || st == KX_STATUS_BASIC_OPTIMAL) << st;
            double obj = 0.0;
            ASSERT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
            EXPECT_NEAR(obj, opt, 1e-6 * (1.0 + std::fabs(opt)));
          },
          {kProgress, kLog});
  }
}

TEST(CallbackUnregister, GlobalSolvesNeverCallAReleasedFunction) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("qp", &dir);
  for (const char *name : {"HS21"}) {
    ASSERT_TRUE(optima.count(name)) << name;
    const double opt = optima.at(name);
    const std::string file = dir + "/" + name + ".qps";
    check_every_change(
        name, [&](KXmodel m) { return KXreadMPSFile(m, file.c_str(), 0); },
        [&](KXmodel m) {
          int st = -1;
          ASSERT_EQ(KXsolveGOP(m, &st), 0);
          ASSERT_EQ(st, KX_STATUS_OPTIMAL);
          double obj = 0.0;
          ASSERT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
          EXPECT_NEAR(obj, opt, 1e-5 * (1.0 + std::fabs(opt)));
        },
        {kProgress, kLog});
  }
}
