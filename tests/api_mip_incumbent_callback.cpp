// What the host sees from inside the MIP callbacks while branch and bound runs with
// MIP presolve: the incumbent callback's model, point and objective agree with each
// other and with the host's model, and the best bound that the progress callback
// reads never lies beyond the incumbent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

using mipapi::Original;

struct Seen {
  const Original *orig = nullptr;
  int incumbents = 0;
  int wrongModel = 0;        // the callback's model is not the host's
  int pointMismatch = 0;     // the model's MIP point differs from the callback's point
  int objMismatch = 0;       // objective of the point, the argument and the getter differ
  double worstViolation = 0.0;
  int boundBeyond = 0;       // progress callback: best bound beyond the incumbent
  double beyondBound = 0.0, beyondIncumbent = 0.0;
  KXmodel host = nullptr;
};

bool close(double a, double b) { return std::fabs(a - b) <= 1e-6 * (1.0 + std::fabs(b)); }

int on_incumbent(KXmodel model, void *data, double obj, double *x) {
  Seen *s = static_cast<Seen *>(data);
  const Original &o = *s->orig;
  ++s->incumbents;
  if (model != s->host) ++s->wrongModel;
  s->worstViolation = std::max(s->worstViolation, o.violation(x));
  if (!close(o.objective(x), obj)) ++s->objMismatch;
  std::vector<double> y(o.n + 16, -777.0);
  double getObj = 0.0;
  if (KXgetMIPSolution(model, &getObj, y.data()) == 0) {
    if (!close(getObj, obj)) ++s->objMismatch;
    for (int j = 0; j < o.n; ++j)
      if (!close(y[j], x[j])) {
        ++s->pointMismatch;
        break;
      }
  }
  return 0;
}

int on_progress(KXmodel model, int loc, void *data) {
  if (loc != KX_LOC_MIP) return 0;
  Seen *s = static_cast<Seen *>(data);
  double bound = 0.0, inc = 0.0;
  if (KXgetCallbackInfo(model, loc, KX_DINFO_MIP_BESTBOUND, &bound) != 0) return 0;
  if (KXgetCallbackInfo(model, loc, KX_DINFO_MIP_OBJ, &inc) != 0) return 0;
  const double sense = s->orig->sense;
  if (sense * (bound - inc) > 1e-6 * (1.0 + std::fabs(inc))) {
    if (s->boundBeyond++ == 0) {
      s->beyondBound = bound;
      s->beyondIncumbent = inc;
    }
  }
  return 0;
}

struct Case {
  const char *file;
  int sense;  // 0: as in the file; -1: maximise the negated objective
  double optimum;
};

// Solves the case with both callbacks registered and checks what they saw.
void run_case(const Case &k) {
  {
    SCOPED_TRACE(std::string(k.file) + (k.sense < 0 ? " (maximised)" : ""));
    EnvModel em;
    const std::string path = std::string(KAVOR_TEST_DATA) + "/" + k.file;
    ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
    Original o;
    o.read(em.model);
    // The maximised form goes into a second model of the same environment.
    KXmodel model = em.model;
    if (k.sense < 0) {
      int err = -1;
      model = KXcreateModel(em.env, &err);
      ASSERT_NE(model, nullptr);
      for (double &v : o.c) v = -v;
      o.c0 = -o.c0;
      o.sense = KX_MAX;
      ASSERT_EQ(KXloadLPData(model, o.m, o.n, o.sense, o.c0, o.c.data(), o.b.data(),
                             o.types.data(), static_cast<int>(o.a.size()), o.starts.data(),
                             o.lens.data(), o.a.data(), o.rows.data(), o.l.data(), o.u.data()),
                0);
      ASSERT_EQ(KXloadVarType(model, o.vtypes.data()), 0);
    }
    Seen s;
    s.orig = &o;
    s.host = model;
    ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
    ASSERT_EQ(KXsetMIPCallback(model, on_incumbent, &s), 0);
    ASSERT_EQ(KXsetCallback(model, on_progress, &s), 0);
    int status = -1;
    const int rc = KXsolveMIP(model, &status);
    double obj = 0.0;
    const int orc = KXgetInfo(model, KX_DINFO_MIP_OBJ, &obj);
    if (model != em.model) KXdeleteModel(&model);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    ASSERT_EQ(orc, 0);
    EXPECT_NEAR(obj, k.optimum, 1e-6 * (1.0 + std::fabs(k.optimum)));

    EXPECT_GT(s.incumbents, 0);
    EXPECT_EQ(s.wrongModel, 0);
    EXPECT_EQ(s.pointMismatch, 0);
    EXPECT_EQ(s.objMismatch, 0);
    EXPECT_LE(s.worstViolation, 1e-6);
    EXPECT_EQ(s.boundBeyond, 0) << "best bound " << s.beyondBound << " beyond incumbent "
                                << s.beyondIncumbent;
  }
}

// A small random MIP (see tests/data/README.md) whose search restarts and finds its
// later incumbents on the presolved working model.
TEST(MipIncumbentCallback, RestartedSearchReportsOnTheHostModel) {
  const Case cases[] = {
      {"mip_restart_incumbent.mps", 0, -458.2261904762},
      {"mip_restart_incumbent.mps", -1, 458.2261904762},
  };
  for (const Case &k : cases) run_case(k);
}

// A small random MIP (see tests/data/README.md) whose root cut rounds move the
// relaxation bound past the incumbent that a heuristic found before them.
TEST(MipIncumbentCallback, BestBoundNeverBeyondTheIncumbent) {
  const Case cases[] = {
      {"mip_root_bound_beyond_incumbent.mps", 0, 47.9375},
      {"mip_root_bound_beyond_incumbent.mps", -1, -47.9375},
  };
  for (const Case &k : cases) run_case(k);
}

}  // namespace
