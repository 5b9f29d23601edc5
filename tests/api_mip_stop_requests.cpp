// Stop requests of the host during KXsolveMIP.  An incumbent callback that answers
// nonzero stops the solve with 2023, wherever the incumbent comes from: a previous
// solution or a start point, the pre-relaxation heuristic, the rounding of MIP
// presolve, or a heuristic of the root cut loop; the stopped solve reports status 5
// with the incumbent the callback was handed (status 1 when that incumbent closed the
// search).  A progress callback that answers nonzero stops it too, also when the call
// reports the end of a component's sub-solve.  The next solve of the same model reaches
// the known optimum.
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"

using mipapi::Original;

namespace {

struct Stopper {
  const Original *orig = nullptr;
  int stopAt = 1;  // answer 1 at this incumbent (1: the first)
  int calls = 0;
  double stopObj = 0.0;
  std::vector<double> stopX;
};

int stop_at(KXmodel, void *data, double obj, double *x) {
  auto *s = static_cast<Stopper *>(data);
  if (++s->calls != s->stopAt) return 0;
  s->stopObj = obj;
  s->stopX.assign(x, x + s->orig->n);
  return 1;
}

bool close(double a, double b) { return std::fabs(a - b) <= 1e-6 * (1.0 + std::fabs(b)); }

// The solve of em's model has just been stopped by s: it reports the stop and the point
// the callback was handed, a point of the model.
void expect_stopped_at(KXmodel model, int rc, int status, const Stopper &s) {
  EXPECT_EQ(rc, KXERR_USER_INTERRUPT);
  ASSERT_EQ(s.calls, s.stopAt);  // no incumbent after the stop
  EXPECT_EQ(status, KX_STATUS_FEASIBLE);
  int err = 0;
  ASSERT_EQ(KXgetInfo(model, KX_IINFO_ERR_OPTIM, &err), 0);
  EXPECT_EQ(err, KXERR_USER_INTERRUPT);
  const Original &o = *s.orig;
  std::vector<double> x(o.n, 0.0);
  double obj = 0.0;
  ASSERT_EQ(KXgetMIPSolution(model, &obj, x.data()), 0);
  EXPECT_TRUE(close(obj, s.stopObj)) << obj << " vs " << s.stopObj;
  EXPECT_TRUE(close(o.objective(x), obj));
  EXPECT_LE(o.violation(x), 1e-6);
  for (int j = 0; j < o.n; ++j) EXPECT_TRUE(close(x[j], s.stopX[j])) << "column " << j;
}

void expect_optimum(KXmodel model, double optimum, const Original &o) {
  ASSERT_EQ(KXsetMIPCallback(model, nullptr, nullptr), 0);
  int status = -1;
  ASSERT_EQ(KXsolveMIP(model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  std::vector<double> x(o.n, 0.0);
  double obj = 0.0;
  ASSERT_EQ(KXgetMIPSolution(model, &obj, x.data()), 0);
  EXPECT_TRUE(close(obj, optimum)) << obj << " vs " << optimum;
  EXPECT_LE(o.violation(x), 1e-6);
}

struct Case {
  const char *name;
  int stopAt;
};

// The first incumbents of p0033, lseu and mod008 come from the pre-relaxation
// heuristic, the second of mod008 and p0282 from the rounding in MIP presolve, the
// second of bell3a from a rounding in the root cut loop, whose cut clean-up re-solve
// met the stop first.
const Case kCases[] = {{"p0033", 1}, {"lseu", 1},  {"mod008", 1}, {"mod008", 2},
                       {"p0282", 1}, {"p0282", 2}, {"bell3a", 2}};

}  // namespace

TEST(MipIncumbentStop, StopAtAnIncumbentEndsTheSolve) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  for (const Case &k : kCases) {
    SCOPED_TRACE(std::string(k.name) + " stop at incumbent " + std::to_string(k.stopAt));
    const auto it = optima.find(k.name);
    ASSERT_NE(it, optima.end());
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/" + k.name + ".mps").c_str(), 1), 0);
    Original o;
    ASSERT_NO_FATAL_FAILURE(o.read(em.model));
    Stopper s;
    s.orig = &o;
    s.stopAt = k.stopAt;
    ASSERT_EQ(KXsetMIPCallback(em.model, stop_at, &s), 0);
    int status = -1;
    const int rc = KXsolveMIP(em.model, &status);
    ASSERT_NO_FATAL_FAILURE(expect_stopped_at(em.model, rc, status, s));
    ASSERT_NO_FATAL_FAILURE(expect_optimum(em.model, it->second, o));
  }
}

// The point that a solve begins with, the previous solution or a start point, is its
// first incumbent: a stop there ends the solve at once.
TEST(MipIncumbentStop, StopAtTheStartingPoint) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  const double optimum = optima.at("p0033");
  for (int fromStartPoint = 0; fromStartPoint < 2; ++fromStartPoint) {
    SCOPED_TRACE(fromStartPoint ? "start point" : "previous solution");
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/p0033.mps").c_str(), 1), 0);
    Original o;
    ASSERT_NO_FATAL_FAILURE(o.read(em.model));
    int status = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
    std::vector<double> best(o.n, 0.0);
    ASSERT_EQ(KXgetMIPPrimalSolution(em.model, best.data()), 0);
    if (fromStartPoint) {
      KXfreeSolutionMemory(em.model);
      ASSERT_EQ(KXloadMIPVarStartPoint(em.model, best.data()), 0);
    }
    Stopper s;
    s.orig = &o;
    ASSERT_EQ(KXsetMIPCallback(em.model, stop_at, &s), 0);
    const int rc = KXsolveMIP(em.model, &status);
    ASSERT_NO_FATAL_FAILURE(expect_stopped_at(em.model, rc, status, s));
    EXPECT_TRUE(close(s.stopObj, optimum));
    ASSERT_NO_FATAL_FAILURE(expect_optimum(em.model, optimum, o));
  }
}

namespace {

struct ProgressStop {
  int stopAt = 0;  // answer 1 at this call at KX_LOC_MIP
  int calls = 0;
};

int stop_progress(KXmodel, int location, void *data) {
  if (location != KX_LOC_MIP) return 0;
  auto *s = static_cast<ProgressStop *>(data);
  return ++s->calls == s->stopAt ? 1 : 0;
}

// Counts every call, at every location (the LP solver's own reports included).
int stop_at_any_call(KXmodel, int, void *data) {
  auto *s = static_cast<ProgressStop *>(data);
  return ++s->calls == s->stopAt ? 1 : 0;
}

// A solve that a stop request ended: a feasible status comes with a point that meets
// the rows and has the reported objective, else the status is unknown.  With the
// optimum known, the best bound does not pass it and the point is no better than it.
void expect_stopped_honestly(KXmodel m, int status, const Original &o, const double *optimum) {
  const double slack = optimum ? 1e-6 * (1.0 + std::fabs(*optimum)) : 0.0;
  if (optimum) {
    double bound = 0.0;
    ASSERT_EQ(KXgetInfo(m, KX_DINFO_MIP_BESTBOUND, &bound), 0);
    EXPECT_LE(o.sense * bound, o.sense * *optimum + slack);
  }
  if (status == KX_STATUS_FEASIBLE) {
    std::vector<double> x(o.n, 0.0);
    double obj = 0.0;
    ASSERT_EQ(KXgetMIPSolution(m, &obj, x.data()), 0);
    EXPECT_LE(o.violation(x), 1e-6);
    EXPECT_TRUE(close(o.objective(x), obj));
    if (optimum) {
      EXPECT_GE(o.sense * obj, o.sense * *optimum - slack);
    }
  } else {
    EXPECT_EQ(status, KX_STATUS_UNKNOWN);
  }
}

}  // namespace

// flugpl's root splits into components solved as models of their own; some of the
// calls below come from the end of such a sub-solve.  A stop at any of the first calls
// ends the solve.
TEST(MipProgressStop, StopAtEveryEarlyCallEndsTheSolve) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  const double optimum = optima.at("flugpl");
  for (int k = 1; k <= 12; ++k) {
    SCOPED_TRACE("stop at call " + std::to_string(k));
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/flugpl.mps").c_str(), 1), 0);
    Original o;
    ASSERT_NO_FATAL_FAILURE(o.read(em.model));
    ProgressStop s;
    s.stopAt = k;
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
    ASSERT_EQ(KXsetCallback(em.model, stop_progress, &s), 0);
    int status = -1;
    EXPECT_EQ(KXsolveMIP(em.model, &status), KXERR_USER_INTERRUPT);
    EXPECT_NE(status, KX_STATUS_OPTIMAL);
    ASSERT_NO_FATAL_FAILURE(expect_stopped_honestly(em.model, status, o, nullptr));
    ASSERT_EQ(KXsetCallback(em.model, nullptr, nullptr), 0);
    ASSERT_NO_FATAL_FAILURE(expect_optimum(em.model, optimum, o));
  }
}

// The LP solves of two root heuristics, the zero-fixing heuristic and the local search
// of the feasibility pump, report to the progress callback as the simplex runs.  A stop
// asked there ended that LP, and the heuristic dropped it: the solve went on to the
// optimum and returned 0 (egout, khb05250 and bell5 in the pump, bell5 and rgn in the
// zero-fixing heuristic).  Every 7th call of each model's stretch of root heuristics is
// tried (egout's last incumbent, at call 344, closes the search by proof: a stop there
// has nothing left to stop).
TEST(MipProgressStop, StopDuringARootHeuristicsLpEndsTheSolve) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  struct Stretch {
    const char *name;
    int first, last;
  };
  const Stretch stretches[] = {{"egout", 197, 288}, {"bell5", 169, 281}, {"rgn", 120, 162},
                               {"khb05250", 344, 407}};
  for (const Stretch &st : stretches) {
    const std::string name = st.name;
    const double optimum = optima.at(name);
    for (int k = st.first; k <= st.last; k += 7) {
      SCOPED_TRACE(name + " stop at call " + std::to_string(k));
      EnvModel em;
      ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/" + name + ".mps").c_str(), 1), 0);
      Original o;
      ASSERT_NO_FATAL_FAILURE(o.read(em.model));
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
      ProgressStop s;
      s.stopAt = k;
      ASSERT_EQ(KXsetCallback(em.model, stop_at_any_call, &s), 0);
      int status = -1;
      const int rc = KXsolveMIP(em.model, &status);
      if (s.calls < k) {
        // The solve ended before that call.
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(status, KX_STATUS_OPTIMAL);
        continue;
      }
      EXPECT_EQ(rc, KXERR_USER_INTERRUPT);
      EXPECT_NE(status, KX_STATUS_OPTIMAL);
      ASSERT_NO_FATAL_FAILURE(expect_stopped_honestly(em.model, status, o, &optimum));
      if (k + 7 > st.last) {
        ASSERT_EQ(KXsetCallback(em.model, nullptr, nullptr), 0);
        ASSERT_NO_FATAL_FAILURE(expect_optimum(em.model, optimum, o));
      }
    }
  }
}

namespace {

struct PresolvedCase {
  const char *name;
  kxtest::DenseLp lp;
  std::string types;
  double optimum;
};

kxtest::DenseLp dense(std::vector<double> c, std::vector<std::vector<double>> a, std::string types,
                      std::vector<double> b, std::vector<double> u) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = std::move(c);
  lp.a = std::move(a);
  lp.types = std::move(types);
  lp.b = std::move(b);
  lp.l.assign(lp.c.size(), 0.0);
  lp.u = std::move(u);
  return lp;
}

// Models that a presolve solves before any search, with the optimum found there.
//  - min -7x0 - 9x1 - 3x2 - 8x3 - 9x4 with x2, x4 integer, 7x1 + 2x2 + 6x3 <= 22,
//    7x0 + 8x3 + 3x4 <= 32 and 0 <= x <= (5, 5, 3, 8, 7): the presolve of the
//    pre-relaxation heuristic solves it, at x = (11/7, 16/7, 3, 0, 7) with value -725/7,
//    and the solve would go on to solve it again.
//  - min -3x0 - 8x1 - 3x2 + 4x3 + 2x4 with x3 continuous and the rest integer,
//    3x0 - 4x1 + 3x2 + 2x4 <= 10, -4x0 - 3x1 + 9x4 = 24, 5x2 - 2x3 + 3x4 <= 26 and
//    0 <= x <= (1, 3, 8, 3, 8): the equality leaves only x0 = 0, x1 = 1, x4 = 3, and MIP
//    presolve solves the rest, at x = (0, 1, 2, 0, 3) with value -8.
std::vector<PresolvedCase> presolved_cases() {
  return {{"pre-relaxation presolve",
           dense({-7, -9, -3, -8, -9}, {{0, 7, 2, 6, 0}, {7, 0, 0, 8, 3}}, "LL", {22, 32},
                 {5, 5, 3, 8, 7}),
           "CCICI", -725.0 / 7.0},
          {"MIP presolve",
           dense({-3, -8, -3, 4, 2}, {{3, -4, 3, 0, 2}, {-4, -3, 0, 0, 9}, {0, 0, 5, -2, 3}}, "LEL",
                 {10, 24, 26}, {1, 3, 8, 3, 8}),
           "IIICI", -8.0}};
}

}  // namespace

// A stop at the first incumbent, the optimum that a presolve found, ends the solve there
// with 2023 and the proven optimum.
TEST(MipIncumbentStop, StopAtAnOptimumFoundBeforeTheSearch) {
  for (const PresolvedCase &k : presolved_cases()) {
    SCOPED_TRACE(k.name);
    EnvModel em;
    ASSERT_EQ(mipapi::load_mip(em.model, k.lp, k.types), 0);
    Original o;
    ASSERT_NO_FATAL_FAILURE(o.read(em.model));
    Stopper s;
    s.orig = &o;
    ASSERT_EQ(KXsetMIPCallback(em.model, stop_at, &s), 0);
    int status = -1;
    EXPECT_EQ(KXsolveMIP(em.model, &status), KXERR_USER_INTERRUPT);
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    std::vector<double> x(o.n, 0.0);
    double obj = 0.0;
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    EXPECT_TRUE(close(obj, k.optimum)) << obj;
    EXPECT_TRUE(close(s.stopObj, k.optimum)) << s.stopObj;
    EXPECT_LE(o.violation(x), 1e-6);
    ASSERT_NO_FATAL_FAILURE(expect_optimum(em.model, k.optimum, o));
  }
}

namespace {

struct ClosingCase {
  const char *name;
  int prelevel;  // -1 keeps the default
  int stopAt;
};

// The incumbent at which the stop is asked closes the search: enigma's second, without
// presolve, comes from strong branching and has the optimal value 0; flugpl's first
// comes from the restarted search that the stall test starts and is its optimum.
const ClosingCase kClosingCases[] = {{"enigma", 0, 2}, {"flugpl", -1, 1}};

}  // namespace

// A stop asked at an incumbent after which the search has nothing left to do still ends
// the solve with 2023; the search proved the point optimal, and the status says so.
TEST(MipIncumbentStop, StopAtTheIncumbentThatClosesTheSearch) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  for (const ClosingCase &k : kClosingCases) {
    SCOPED_TRACE(std::string(k.name) + " stop at incumbent " + std::to_string(k.stopAt));
    const double optimum = optima.at(k.name);
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/" + k.name + ".mps").c_str(), 1), 0);
    if (k.prelevel >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, k.prelevel), 0);
    }
    Original o;
    ASSERT_NO_FATAL_FAILURE(o.read(em.model));
    Stopper s;
    s.orig = &o;
    s.stopAt = k.stopAt;
    ASSERT_EQ(KXsetMIPCallback(em.model, stop_at, &s), 0);
    int status = -1;
    EXPECT_EQ(KXsolveMIP(em.model, &status), KXERR_USER_INTERRUPT);
    ASSERT_EQ(s.calls, s.stopAt);
    EXPECT_TRUE(close(s.stopObj, optimum)) << s.stopObj;
    EXPECT_EQ(status, KX_STATUS_OPTIMAL);
    int err = 0;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_ERR_OPTIM, &err), 0);
    EXPECT_EQ(err, KXERR_USER_INTERRUPT);
    std::vector<double> x(o.n, 0.0);
    double obj = 0.0, bound = 0.0;
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    EXPECT_TRUE(close(obj, optimum)) << obj;
    EXPECT_TRUE(close(o.objective(x), obj));
    EXPECT_LE(o.violation(x), 1e-6);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_BESTBOUND, &bound), 0);
    EXPECT_LE(o.sense * bound, o.sense * optimum + 1e-6 * (1.0 + std::fabs(optimum)));
    ASSERT_NO_FATAL_FAILURE(expect_optimum(em.model, optimum, o));
  }
}
