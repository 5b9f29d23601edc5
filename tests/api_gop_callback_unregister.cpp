// A host that clears or replaces its new-point callback of the global solver from inside
// that callback: the sub-models of the solve (the box branch and bound's operation model,
// the mixed-integer model of a linearised program) must never call the old function
// again, whichever model handle the host used, and call the replacement instead.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::Code;
using kxinst::InstModel;
using kxinst::quartic;

namespace {

// The host's user data.  A released registration is marked dead instead of freed, so
// that a call with it is counted rather than read from freed memory.
struct Registration {
  bool live = true;
  bool onHostHandle = false;
  bool replace = false;
  int changeAt = 1;
  KXmodel host = nullptr;
  int calls = 0;
  int setError = 0;
};

struct Counts {
  int afterRelease = 0;
  int replacement = 0;
};
Counts g_counts;

int replacement_point(KXmodel, void *, double, double *) {
  ++g_counts.replacement;
  return 0;
}

int old_point(KXmodel m, void *data, double, double *) {
  auto *reg = static_cast<Registration *>(data);
  if (!reg->live) {
    ++g_counts.afterRelease;
    return 0;
  }
  if (++reg->calls < reg->changeAt) return 0;
  reg->setError = KXsetGOPCallback(reg->onHostHandle ? reg->host : m, reg->replace ? replacement_point : nullptr,
                                   nullptr);
  reg->live = false;
  return 0;
}

// min -sum_i (i+1) x_i x_{i+1} + 3 sum_i x_i, sum_i x_i <= 9, x integer in [0, 4]^6:
// linearised into a MIP; -69 at (0, 0, 0, 1, 4, 4) by enumeration.
InstModel integer_chain() {
  InstModel im;
  const int n = 6;
  im.nVars = n;
  im.numbers = {1, 2, 3, 4, 5, 6, 9};
  Code &o = im.objective;
  for (int i = 0; i + 1 < n; ++i) {
    o.num(i).var(i).var(i + 1).op(EP_MULTIPLY).op(EP_MULTIPLY);
    if (i) o.op(EP_PLUS);
  }
  o.op(EP_NEGATE);
  for (int i = 0; i < n; ++i) o.num(2).var(i).op(EP_MULTIPLY).op(EP_PLUS);
  Code row;
  for (int i = 0; i < n; ++i) {
    row.var(i);
    if (i) row.op(EP_PLUS);
  }
  row.num(6).op(EP_MINUS);
  im.rows.push_back(row);
  im.rowTypes = "L";
  im.varTypes = std::string(n, 'I');
  im.lower.assign(n, 0);
  im.upper.assign(n, 4);
  return im;
}

struct Case {
  const char *name;
  InstModel model;
  double optimum;
};

}  // namespace

TEST(GopCallbackUnregister, ReleasedFunctionIsNeverCalledAgain) {
  std::vector<Case> cases = {{"quartic", quartic(), -78.332331}, {"integer chain", integer_chain(), -69}};
  for (Case &c : cases)
    for (bool replace : {false, true})
      for (bool onHost : {false, true})
        for (int at : {1, 2}) {
          SCOPED_TRACE(std::string(c.name) + (replace ? " replaced" : " cleared") +
                       (onHost ? " on the host's handle" : " on the handle passed") + " at call " +
                       std::to_string(at));
          EnvModel em;
          ASSERT_EQ(c.model.load(em.model), 0);
          Registration reg;
          reg.onHostHandle = onHost;
          reg.replace = replace;
          reg.changeAt = at;
          reg.host = em.model;
          g_counts = Counts();
          ASSERT_EQ(KXsetGOPCallback(em.model, old_point, &reg), 0);
          int status = -1;
          ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
          EXPECT_EQ(status, KX_STATUS_OPTIMAL);
          double obj = 0.0;
          ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_GOP_OBJ, &obj), 0);
          EXPECT_NEAR(obj, c.optimum, 1e-6 * std::fabs(c.optimum));
          EXPECT_FALSE(reg.live);
          EXPECT_EQ(reg.setError, 0);
          EXPECT_EQ(g_counts.afterRelease, 0);
          // Both runs find a better point after their first one.
          if (replace && at == 1) {
            EXPECT_GT(g_counts.replacement, 0);
          }
        }
}
