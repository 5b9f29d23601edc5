// The stages of a global run around its box loop: the initial local search and its
// re-optimisations, the progress table on the log callback, the equation-solving case,
// the unboundedness checks by nested runs, and the model's options left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

using kxinst::dinfo;
using kxinst::iinfo;
using kxinst::point;

using kxinst::Code;
using kxinst::InstModel;

namespace {

struct Case {
  const char *name;
  InstModel model;
  double optimum;
};

InstModel one_var(Code obj, double lo, double up, double start) {
  InstModel im;
  im.nVars = 1;
  im.objective = obj;
  im.lower = {lo};
  im.upper = {up};
  im.start = {start};
  return im;
}

// Small nonconvex models, each started in the basin of a worse local minimum.
std::vector<Case> cases() {
  std::vector<Case> c;
  InstModel quartic = one_var(Code().var(0).op(EP_SQR).op(EP_SQR).num(0).var(0).op(EP_SQR).op(EP_MULTIPLY)
                                  .op(EP_MINUS).num(1).var(0).op(EP_MULTIPLY).op(EP_PLUS),
                              -5, 5, 3);
  quartic.numbers = {16, 5};
  c.push_back({"quartic", quartic, -78.332331});
  InstModel sines = one_var(Code().var(0).op(EP_SIN).num(0).var(0).op(EP_MULTIPLY).num(1).op(EP_DIVIDE).op(EP_SIN)
                                .op(EP_PLUS),
                            2.7, 7.5, 3);
  sines.numbers = {10, 3};
  c.push_back({"sines", sines, -1.899599});
  InstModel xy;
  xy.nVars = 2;
  xy.objective.var(0).var(1).op(EP_MULTIPLY);
  xy.lower = {-1, -2};
  xy.upper = {2, 3};
  c.push_back({"x*y", xy, -4});
  // -x y subject to x + y <= 3 on [0, 3]^2: the optimum -2.25 lies on the row.
  InstModel row;
  row.nVars = 2;
  row.numbers = {3};
  row.objective.var(0).var(1).op(EP_MULTIPLY).op(EP_NEGATE);
  row.rows.push_back(Code().var(0).var(1).op(EP_PLUS).num(0).op(EP_MINUS));
  row.rowTypes = "L";
  row.lower = {0, 0};
  row.upper = {3, 3};
  row.start = {3, 0};
  c.push_back({"-x*y, x+y<=3", row, -2.25});
  return c;
}

void expect_optimum(KXmodel m, double optimum) {
  EXPECT_EQ(iinfo(m, KX_IINFO_GOP_STATUS), KX_STATUS_OPTIMAL);
  EXPECT_NEAR(dinfo(m, KX_DINFO_GOP_OBJ), optimum, 1e-6 * std::max(1.0, std::fabs(optimum)));
}

void collect(KXmodel, const char *line, void *data) { static_cast<std::vector<std::string> *>(data)->push_back(line); }

}  // namespace

TEST(GopSearch, OptimaKeptUnderTheSearchSwitchesAndAsMaximisations) {
  struct Setting {
    int param, value;
  } settings[] = {{-1, 0},
                  {KX_IPARAM_GOP_USE_NLPSOLVE, 0},
                  {KX_IPARAM_GOP_USE_NLPSOLVE, 1},
                  {KX_IPARAM_GOP_SUBOUT_MODE, 0},
                  {KX_IPARAM_GOP_SUBOUT_MODE, 1}};
  for (Case &c : cases()) {
    for (const Setting &s : settings) {
      // Without local solves the sine model's narrow boxes around its optimum are closed
      // one by one without end; it is left out of that setting.
      if (s.param == KX_IPARAM_GOP_USE_NLPSOLVE && s.value == 0 && std::string(c.name) == "sines") continue;
      for (const bool maximise : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + " param " + std::to_string(s.param) + "=" + std::to_string(s.value) +
                     (maximise ? " max" : " min"));
        InstModel im = c.model;
        if (maximise) {
          im.sense = KX_MAX;
          im.objective.op(EP_NEGATE);
        }
        EnvModel e;
        if (s.param >= 0) {
          ASSERT_EQ(KXsetModelIntParameter(e.model, s.param, s.value), 0);
        }
        ASSERT_EQ(im.load(e.model), 0);
        int status = -1;
        ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
        EXPECT_EQ(status, KX_STATUS_OPTIMAL);
        expect_optimum(e.model, maximise ? -c.optimum : c.optimum);
        EXPECT_LE(dinfo(e.model, KX_DINFO_GOP_FIRST_TIME), dinfo(e.model, KX_DINFO_GOP_BEST_TIME));
        if (s.param < 0) {
          EXPECT_GT(iinfo(e.model, KX_IINFO_GOP_NLPCOUNT), 0);
        }
      }
    }
  }
}

TEST(GopSearch, EquationSystemsAreSolvedOrProvenInfeasible) {
  // x^2 + y^2 = 4, x - y = 0 with a zero objective: |x| = |y| = sqrt(2).
  InstModel eq;
  eq.nVars = 2;
  eq.numbers = {0, 4};
  eq.objective.num(0);
  eq.rows.push_back(Code().var(0).op(EP_SQR).var(1).op(EP_SQR).op(EP_PLUS).num(1).op(EP_MINUS));
  eq.rows.push_back(Code().var(0).var(1).op(EP_MINUS));
  eq.rowTypes = "EE";
  eq.lower = {-5, -5};
  eq.upper = {5, 5};
  eq.start = {0.3, 0.1};
  for (const bool hostMode : {false, true}) {
    SCOPED_TRACE(hostMode ? "KX_IPARAM_GOP_OPT_MODE 0" : "detected");
    EnvModel e;
    if (hostMode) {
      ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_OPT_MODE, 0), 0);
    }
    ASSERT_EQ(eq.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_EQ(iinfo(e.model, KX_IINFO_GOP_STATUS), KX_STATUS_OPTIMAL);
    const std::vector<double> x = point(e.model, 2);
    EXPECT_NEAR(std::fabs(x[0]), std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(std::fabs(x[1]), std::sqrt(2.0), 1e-6);
    EXPECT_LE(std::fabs(x[0] * x[0] + x[1] * x[1] - 4), 1e-6);
    EXPECT_LE(std::fabs(x[0] - x[1]), 1e-6);
  }
  // x^2 = -1 has no solution.
  InstModel none;
  none.nVars = 1;
  none.numbers = {0, -1};
  none.objective.num(0);
  none.rows.push_back(Code().var(0).op(EP_SQR).num(1).op(EP_MINUS));
  none.rowTypes = "E";
  none.lower = {-10};
  none.upper = {10};
  EnvModel e;
  ASSERT_EQ(none.load(e.model), 0);
  int status = -1;
  EXPECT_EQ(KXsolveGOP(e.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  EXPECT_EQ(iinfo(e.model, KX_IINFO_GOP_STATUS), KX_STATUS_INFEASIBLE);
}

TEST(GopSearch, UnboundedObjectiveIsDetected) {
  // min -x^2 over a free x.
  InstModel im = one_var(Code().var(0).op(EP_SQR).op(EP_NEGATE), -1e30, 1e30, 1);
  EnvModel e;
  ASSERT_EQ(im.load(e.model), 0);
  int status = -1;
  EXPECT_EQ(KXsolveGOP(e.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_UNBOUNDED);
  EXPECT_EQ(iinfo(e.model, KX_IINFO_GOP_STATUS), KX_STATUS_UNBOUNDED);
}

TEST(GopSearch, ProgressTableFollowsThePrintLevel) {
  for (const int level : {1, 7, 0}) {
    SCOPED_TRACE(level);
    Case c = cases()[1];
    EnvModel e;
    std::vector<std::string> lines;
    ASSERT_EQ(KXsetModelLogfunc(e.model, collect, &lines), 0);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRINTLEVEL, level), 0);
    ASSERT_EQ(c.model.load(e.model), 0);
    ASSERT_EQ(KXsolveGOP(e.model, nullptr), 0);
    int headers = 0, finals = 0, wide = 0;
    for (const std::string &l : lines) {
      headers += l.find("#NODEs  BOXES") != std::string::npos;
      finals += l.find("(*F)") != std::string::npos;
      wide += l.find("ITERS    LOWER BOUND") != std::string::npos;
    }
    if (level == 0) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(finals, 1);
    EXPECT_EQ(wide, level == 7 ? 1 : 0);
    // The final line shows the reported objective as the upper bound.
    std::string last;
    for (const std::string &l : lines)
      if (l.find("(*F)") != std::string::npos) last = l;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%+8.6e", dinfo(e.model, KX_DINFO_GOP_OBJ));
    EXPECT_NE(last.find(buf), std::string::npos) << last;
  }
}

TEST(GopSearch, OptionsReadAsBeforeTheRun) {
  auto snapshot = [](KXmodel m) {
    std::vector<double> v;
    for (int id = 1; id < 1200; ++id) {
      int i = 0;
      double d = 0;
      if (KXgetModelIntParameter(m, id, &i) == 0) v.push_back(i);
      else if (KXgetModelDouParameter(m, id, &d) == 0) v.push_back(d);
      else v.push_back(-777);
    }
    return v;
  };
  InstModel unb = one_var(Code().var(0).op(EP_SQR).op(EP_NEGATE), -1e30, 1e30, 1);
  std::vector<InstModel> models = {cases()[0].model, cases()[3].model, unb};
  for (size_t k = 0; k < models.size(); ++k) {
    SCOPED_TRACE(k);
    EnvModel e;
    ASSERT_EQ(models[k].load(e.model), 0);
    const std::vector<double> before = snapshot(e.model);
    (void)KXsolveGOP(e.model, nullptr);
    const std::vector<double> after = snapshot(e.model);
    for (size_t id = 0; id < before.size(); ++id) EXPECT_EQ(before[id], after[id]) << "parameter " << id + 1;
  }
}
