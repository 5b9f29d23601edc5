// The stages of a global run around its box loop: the initial local search and its
// re-optimisations, the progress table on the log callback, the equation-solving case,
// the unboundedness checks by nested runs, and the model's options left as they were.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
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

// A run in a fresh working folder with the developer trace on; text() is the outer
// run's trace file.  The folder and its files go with the object.
class TracedRun : public ScratchFolder {
 public:
  static std::string text() {
    std::ifstream in("gopopt_1.log");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

size_t count_of(const std::string &text, const std::string &what, size_t from = 0, size_t to = std::string::npos) {
  size_t n = 0;
  for (size_t p = text.find(what, from); p != std::string::npos && p < to; p = text.find(what, p + 1)) ++n;
  return n;
}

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

TEST(GopSearch, RetryWithMipPresolveSkipsTheGoodPointRun) {
  // min x + y with x integer in [0, 3], y in [0, 1] and x^2 = 2: the relaxation has
  // points, the model none.  Without propagation and the reduced-bound run the first
  // box is searched again with NLP presolve and with MIP presolve switched; the nested
  // good-point run follows the first search and the NLP-presolve retry, never the
  // MIP-presolve retry.
  InstModel im;
  im.nVars = 2;
  im.numbers = {2};
  im.objective.var(0).var(1).op(EP_PLUS);
  im.rows.push_back(Code().var(0).op(EP_SQR).num(0).op(EP_MINUS));
  im.rowTypes = "E";
  im.varTypes = "IC";
  im.lower = {0, 0};
  im.upper = {3, 1};
  TracedRun run;
  ASSERT_TRUE(run.ok());
  {
    EnvModel e;
    int pre = 0, post = 0;
    ASSERT_EQ(KXgetModelIntParameter(e.model, KX_IPARAM_GOP_PRELEVEL, &pre), 0);
    ASSERT_EQ(KXgetModelIntParameter(e.model, KX_IPARAM_GOP_POSTLEVEL, &post), 0);
    ASSERT_EQ(pre & 0x320, 0x320);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRELEVEL, pre & ~(4 | 8 | 16)), 0);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_POSTLEVEL, post & ~4), 0);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_SUBOUT_MODE, 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRINTLEVEL, 0x4000), 0);
    ASSERT_EQ(im.load(e.model), 0);
    int status = -1;
    ASSERT_EQ(KXsolveGOP(e.model, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  }
  const std::string t = TracedRun::text();
  const std::string good = "Start1 reopt by Rmodel for good sol";
  const size_t nlppres = t.find("Reopt1 with nlppres for good sol");
  const size_t mippres = t.find("Reopt1 with mippres for good sol");
  ASSERT_NE(nlppres, std::string::npos);
  ASSERT_NE(mippres, std::string::npos);
  ASSERT_LT(nlppres, mippres);
  const size_t boxEnd = t.find("final obj range check", mippres);
  EXPECT_EQ(count_of(t, good, 0, nlppres), 1u);
  EXPECT_EQ(count_of(t, good, nlppres, mippres), 1u);
  EXPECT_EQ(count_of(t, good, mippres, boxEnd), 0u);
  EXPECT_NE(boxEnd, std::string::npos);
}

TEST(GopSearch, BoxPointsAreReevaluatedOrStandInForTheIncumbent) {
  // quartic: every point that a box gives the incumbent was re-solved over the input
  // model and checked after the box's local search.
  {
    TracedRun run;
    ASSERT_TRUE(run.ok());
    {
      EnvModel e;
      ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRINTLEVEL, 0x4000), 0);
      ASSERT_EQ(cases()[0].model.load(e.model), 0);
      ASSERT_EQ(KXsolveGOP(e.model, nullptr), 0);
      expect_optimum(e.model, cases()[0].optimum);
    }
    const std::string t = TracedRun::text();
    size_t accepted = 0;
    for (size_t p = t.find("1New better solution in box"); p != std::string::npos;
         p = t.find("1New better solution in box", p + 1), ++accepted) {
      const size_t searched = t.rfind("End of local search", p);
      ASSERT_NE(searched, std::string::npos);
      EXPECT_EQ(count_of(t, "Re-eval2 Start Reopt local sol", searched, p), 1u);
      EXPECT_EQ(count_of(t, "Re-check1 better sol by Rmodel: flg_nonc_sol=1", searched, p), 1u);
    }
    EXPECT_GT(accepted, 0u);
  }
  // x^4 - 3 x^3 + 2 on [-3, 3]: a box that holds the incumbent and finds nothing new
  // keeps the incumbent as its point, and nothing is weighed for acceptance.  (Which
  // box's local search finds nothing depends on the local solver's path; on [-2, 3]
  // every box's search has found the incumbent since the solver keeps its bounds.)
  TracedRun run;
  ASSERT_TRUE(run.ok());
  {
    InstModel im = one_var(Code().var(0).num(0).op(EP_POWER).num(1).var(0).num(1).op(EP_POWER).op(EP_MULTIPLY)
                               .op(EP_MINUS).num(2).op(EP_PLUS),
                           -3, 3, 0);
    im.numbers = {4, 3, 2};
    EnvModel e;
    ASSERT_EQ(KXsetModelIntParameter(e.model, KX_IPARAM_GOP_PRINTLEVEL, 0x4000), 0);
    ASSERT_EQ(im.load(e.model), 0);
    ASSERT_EQ(KXsolveGOP(e.model, nullptr), 0);
    expect_optimum(e.model, -6.54296875);
  }
  const std::string t = TracedRun::text();
  const std::string fallback = "End of local search - flg_nonc_sol=0, inf_row=-1, infeas=0.000000e+00\n"
                               "final obj range check flg_nonc_sol=1 objval= -6.54296875";
  const size_t p = t.find(fallback);
  ASSERT_NE(p, std::string::npos);
  const size_t next = t.find("Begin an iter", p);
  EXPECT_EQ(count_of(t, "new pfeas", p, next), 0u);
  EXPECT_EQ(count_of(t, "Reopt1 with", p, next), 0u);
}

// min x  s.t.  x^2 + y^2 = 2,  y - x >= 0,  x in [-2, 1],  y in [-3, -2], loaded as
// quadratic data: y^2 >= 4 leaves no point.  A re-solve of the initial search once came
// back with y = 0, outside its bounds but on both rows, and the run ended "optimal" at
// -sqrt(2) with it.
TEST(GopSearch, InitialPointOutsideTheBoundsIsNotTheIncumbent) {
  EnvModel em;
  const double c[] = {1.0, 0.0}, b[] = {2.0, 0.0}, l[] = {-2.0, -3.0}, u[] = {1.0, -2.0};
  const int beg[] = {0, 1, 2}, rows[] = {1, 1};
  const double coef[] = {-1.0, 1.0};
  ASSERT_EQ(KXloadLPData(em.model, 2, 2, KX_MIN, 0.0, c, b, "EG", 2, beg, nullptr, coef, rows, l, u), 0);
  const int qr[] = {0, 0}, q1[] = {0, 1}, q2[] = {0, 1};
  const double qv[] = {2.0, 2.0};
  ASSERT_EQ(KXloadQCData(em.model, 2, qr, q1, q2, qv), 0);
  int status = -1;
  ASSERT_EQ(KXsolveGOP(em.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  EXPECT_EQ(iinfo(em.model, KX_IINFO_GOP_STATUS), KX_STATUS_INFEASIBLE);
}
