// The incumbents of a MIP solve reach the host: every point the solve ends with was
// handed to the MIP callback first (also the point of the pre-relaxation pass, found on
// a presolved model before branch and bound), queries from inside the callback answer
// for the handed point, and the handed objectives never get worse.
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

struct Handover {
  const Original *orig = nullptr;
  KXmodel host = nullptr;
  bool stopAtFirstIncumbent = false;  // progress callback stops once it sees a point
  int handed = 0;
  int wrongModel = 0;
  int worse = 0;         // a handed objective worse than the one handed before
  int infoMismatch = 0;  // KX_DINFO_MIP_OBJ inside the callback differs from the argument
  double worstViolation = 0.0;
  double lastObj = 0.0;
  std::vector<double> lastX;
};

bool close(double a, double b) { return std::fabs(a - b) <= 1e-7 * (1.0 + std::fabs(b)); }

int on_incumbent(KXmodel model, void *data, double obj, double *x) {
  Handover *h = static_cast<Handover *>(data);
  if (model != h->host) ++h->wrongModel;
  if (h->handed > 0 && h->orig->sense * (obj - h->lastObj) > 1e-7 * (1.0 + std::fabs(obj))) ++h->worse;
  double info = 0.0;
  if (KXgetInfo(model, KX_DINFO_MIP_OBJ, &info) != 0 || !close(info, obj)) ++h->infoMismatch;
  h->worstViolation = std::max(h->worstViolation, h->orig->violation(x));
  ++h->handed;
  h->lastObj = obj;
  h->lastX.assign(x, x + h->orig->n);
  return 0;
}

int on_progress(KXmodel model, int loc, void *data) {
  const Handover *h = static_cast<const Handover *>(data);
  if (!h->stopAtFirstIncumbent) return 0;
  double inc = 1e30;
  return KXgetCallbackInfo(model, loc, KX_DINFO_MIP_OBJ, &inc) == 0 && std::fabs(inc) < 1e29 ? 1 : 0;
}

struct Case {
  const char *file;
  bool stop;       // stopped by the progress callback at the first incumbent
  double optimum;  // the optimum reached without a stop
};

void run_case(const Case &k) {
  SCOPED_TRACE(std::string(k.file) + (k.stop ? " (stopped at the first incumbent)" : ""));
  EnvModel em;
  const std::string path = std::string(KAVOR_TEST_DATA) + "/" + k.file;
  ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
  Original o;
  o.read(em.model);
  Handover h;
  h.orig = &o;
  h.host = em.model;
  h.stopAtFirstIncumbent = k.stop;
  ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  ASSERT_EQ(KXsetMIPCallback(em.model, on_incumbent, &h), 0);
  ASSERT_EQ(KXsetCallback(em.model, on_progress, &h), 0);
  int status = -1;
  const int rc = KXsolveMIP(em.model, &status);
  std::vector<double> x(static_cast<size_t>(o.n));
  double obj = 0.0;
  ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
  if (k.stop) {
    EXPECT_EQ(rc, KXERR_USER_INTERRUPT);
    EXPECT_EQ(status, KX_STATUS_FEASIBLE);
  } else {
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(obj, k.optimum, 1e-6 * (1.0 + std::fabs(k.optimum)));
  }
  EXPECT_LE(o.violation(x.data()), 1e-6);
  ASSERT_GT(h.handed, 0) << "the solve ends with objective " << obj << " that the callback never saw";
  EXPECT_TRUE(close(h.lastObj, obj)) << "last handed " << h.lastObj << ", solve ends with " << obj;
  int differ = 0;
  for (int j = 0; j < o.n; ++j) differ += !close(h.lastX[j], x[j]);
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(h.wrongModel, 0);
  EXPECT_EQ(h.worse, 0);
  EXPECT_EQ(h.infoMismatch, 0);
  EXPECT_LE(h.worstViolation, 1e-6);
}

// On both models the pre-relaxation pass finds the first point (3561 and 4202) on the
// presolved model, before branch and bound starts.
TEST(MipIncumbentHandover, EveryFinalPointWasHandedToTheCallback) {
  const Case cases[] = {
      {"p0033.mps", true, 3089.0},
      {"lseu.mps", true, 1120.0},
      {"p0033.mps", false, 3089.0},
      {"lseu.mps", false, 1120.0},
  };
  for (const Case &k : cases) run_case(k);
}

}  // namespace
