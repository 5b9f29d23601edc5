// The feasibility pump through KXsolveMIP on dev instances: with the pump off and on
// each reaches its known optimum, every point handed to the host is feasible, the
// model's data equal a fresh read and every parameter reads as before; two runs give
// the same pump counter, incumbents and branch count.  The shared library draws its
// random numbers from its own generator: it imports neither rand nor srand.
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "api_mip_support.h"

using namespace mipapi;

namespace {

// Taken before and after a solve and compared as whole strings, so a parameter that the solve
// changes and leaves changed shows up as a difference.
std::string params_of(KXmodel m) { return mpstest::model_parameter_text(m, "pump"); }

// The incumbents the host sees, with their source type.
struct Seen {
  std::vector<double> objs;
  std::vector<int> types;
  // The callback receives x as a bare pointer, so the number of columns has to travel with it.
  int n = 0;
  // Holds the data of a separate fresh read, so points are judged by the model as loaded and not
  // by the one being solved.
  ModelData data;
  int bad = 0;
};

// Row activities are summed column by column in the same pass that checks bounds and integrality,
// so the rows can only be judged after that loop. The first violation ends the check.
bool feasible(const ModelData &d, const double *x, int n) {
  const mpstest::Snapshot &s = d.s;
  std::vector<double> act(static_cast<size_t>(s.m), 0.0);
  for (int j = 0; j < n; ++j) {
    if (x[j] < s.l[j] - 1e-6 || x[j] > s.u[j] + 1e-6) return false;
    // Every type other than 'C' must be integral: 0.999995 passes as 1, 0.9999 does not.
    if (s.colTypes[j] != 'C' && std::fabs(x[j] - std::round(x[j])) > 1e-5) return false;
    for (const auto &e : d.cols[j]) act[e.first] += e.second * x[j];
  }
  for (int i = 0; i < s.m; ++i) {
    // The row tolerance grows with the right-hand side but never falls below 1e-6: b = 3000 allows
    // 0.003, b = 0.5 allows 1e-6.
    const double tol = 1e-6 * std::max(1.0, std::fabs(s.b[i]));
    const char t = s.rowTypes[i];
    // An 'E' row enters both this test and the next, which holds it from both sides.
    if ((t == 'L' || t == 'E') && act[i] > s.b[i] + tol) return false;
    if ((t == 'G' || t == 'E') && act[i] < s.b[i] - tol) return false;
  }
  return true;
}

int on_incumbent(KXmodel m, void *data, double obj, double *x) {
  Seen *s = static_cast<Seen *>(data);
  // Stays -1 when the query fails; an entry is still pushed, so objs and types keep equal length.
  int type = -1;
  (void)KXgetInfo(m, KX_IINFO_MIP_LTYPE, &type);
  s->objs.push_back(obj);
  s->types.push_back(type);
  if (!feasible(s->data, x, s->n)) ++s->bad;
  return 0;
}

// The -1 starts mark values that were never written: an unread fpIter fails the pump-off check for
// 0 instead of passing it.
struct PumpRun {
  int rc = -1, status = -1, branches = -1, fpIter = -1;
  double obj = 0.0;
  Seen seen;
};

// Each call builds its own environment and model, so two runs share no model state. A negative
// fpMode leaves the parameter at its default.
PumpRun solve_file(const std::string &file, int fpMode, const ModelData &fresh, const std::string &name) {
  PumpRun r;
  mpstest::EnvModel em;
  KXmodel m = em.fresh();
  EXPECT_EQ(KXreadMPSFile(m, file.c_str(), 0), 0);
  if (fpMode >= 0) {
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_FP_MODE, fpMode), 0);
  }
  // Read after the pump mode is set; earlier, the comparison at the end would report the test's
  // own change.
  const std::string params = params_of(m);
  // Must be filled before the solve, because the callback checks each point against it.
  r.seen.data = fresh;
  r.seen.n = fresh.s.n;
  EXPECT_EQ(KXsetMIPCallback(m, on_incumbent, &r.seen), 0);
  r.rc = KXsolveMIP(m, &r.status);
  (void)KXgetMIPSolution(m, &r.obj, nullptr);
  (void)KXgetInfo(m, KX_IINFO_MIP_BRANCHCOUNT, &r.branches);
  (void)KXgetInfo(m, 1356, &r.fpIter);
  // The registered pointer leads into the local r, so it is withdrawn before r is returned.
  EXPECT_EQ(KXsetMIPCallback(m, nullptr, nullptr), 0);
  expect_same(data_of(m), fresh, name);
  EXPECT_EQ(params_of(m), params);
  return r;
}

const char *const kModels[] = {"p0033", "egout", "flugpl", "p0201", "gt2", "p0282", "misc06"};

}  // namespace

TEST(MipPump, DevInstancesReachTheirOptimaWithAndWithoutThePump) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  ASSERT_FALSE(optima.empty());
  int pumped = 0;
  for (const char *name : kModels) {
    const std::string file = dir + "/" + name + ".mps";
    const auto it = optima.find(name);
    ASSERT_NE(it, optima.end()) << name;
    mpstest::EnvModel em;
    KXmodel ref = em.fresh();
    ASSERT_EQ(KXreadMPSFile(ref, file.c_str(), 0), 0);
    const ModelData fresh = data_of(ref);
    for (int fp : {0, -1}) {
      SCOPED_TRACE(std::string(name) + (fp == 0 ? " pump off" : " default"));
      const PumpRun r = solve_file(file, fp, fresh, name);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
      // Relative error with a floor of 1 on the divisor: an optimum of 3089 allows about 0.0031.
      EXPECT_LE(std::fabs(r.obj - it->second) / std::max(1.0, std::fabs(it->second)), 1e-6) << r.obj;
      EXPECT_EQ(r.seen.bad, 0);
      if (fp == 0) {
        EXPECT_EQ(r.fpIter, 0);
      } else if (r.fpIter > 0) {
        // An instance may finish without the pump running, so only the total over all instances
        // has to be positive.
        ++pumped;
      }
    }
  }
  EXPECT_GT(pumped, 0) << "the pump ran on none of the instances";
}

TEST(MipPump, TwoRunsAgree) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  (void)mpstest::data_optima("mip", &dir);
  const std::string file = dir + "/p0201.mps";
  mpstest::EnvModel em;
  KXmodel ref = em.fresh();
  ASSERT_EQ(KXreadMPSFile(ref, file.c_str(), 0), 0);
  const ModelData fresh = data_of(ref);
  const PumpRun a = solve_file(file, -1, fresh, "p0201");
  const PumpRun b = solve_file(file, -1, fresh, "p0201");
  // Without this, two runs that never pumped would agree trivially at 0.
  EXPECT_GT(a.fpIter, 0);
  EXPECT_EQ(a.fpIter, b.fpIter);
  EXPECT_EQ(a.branches, b.branches);
  // Compared with no tolerance: both runs must give the same objectives, bit for bit in effect, in
  // the same order.
  EXPECT_EQ(a.seen.objs, b.seen.objs);
  EXPECT_EQ(a.seen.types, b.seen.types);
}

// The pump's counter, distance and time describe the last solve: a second solve of the
// same model with the pump off reads zeros, and the optimum still holds.
TEST(MipPump, FiguresDescribeTheLastSolve) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string dir;
  const std::map<std::string, double> optima = mpstest::data_optima("mip", &dir);
  mpstest::EnvModel em;
  KXmodel m = em.fresh();
  ASSERT_EQ(KXreadMPSFile(m, (dir + "/p0201.mps").c_str(), 0), 0);
  // The default solve comes first so that the counter is above zero before the second solve has to
  // read zero; in the reverse order a leftover value could not be noticed.
  for (int fp : {-1, 0}) {
    SCOPED_TRACE(fp);
    if (fp == 0) {
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_FP_MODE, 0), 0);
    }
    int st = -1, iter = -1;
    double dist = -1.0, secs = -1.0, obj = 0.0;
    ASSERT_EQ(KXsolveMIP(m, &st), 0);
    EXPECT_EQ(st, KX_STATUS_OPTIMAL);
    ASSERT_EQ(KXgetMIPSolution(m, &obj, nullptr), 0);
    EXPECT_NEAR(obj, optima.at("p0201"), 1e-6);
    ASSERT_EQ(KXgetInfo(m, 1356, &iter), 0);
    ASSERT_EQ(KXgetInfo(m, 1357, &dist), 0);
    ASSERT_EQ(KXgetInfo(m, 1369, &secs), 0);
    if (fp == 0) {
      EXPECT_EQ(iter, 0);
      EXPECT_EQ(dist, 0.0);
      EXPECT_EQ(secs, 0.0);
    } else {
      // The time may measure as zero on a short run, so only the counter must be strictly
      // positive.
      EXPECT_GT(iter, 0);
      EXPECT_GE(secs, 0.0);
    }
  }
}

TEST(MipPump, LibraryImportsNoRand) {
  Dl_info info{};
  // The address of a library function leads to the file it was loaded from, so the listing covers
  // the very binary under test. dladdr returns 0 on failure.
  ASSERT_NE(dladdr(reinterpret_cast<void *>(&KXcreateEnv), &info), 0);
  ASSERT_NE(info.dli_fname, nullptr);
  const std::string cmd = std::string("nm -D --undefined-only '") + info.dli_fname + "' 2>/dev/null";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) GTEST_SKIP() << "nm cannot be run";
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  // popen starts a shell and so can succeed even where nm is absent; the exit status or an empty
  // listing reveals that.
  const int rc = pclose(p);
  if (rc != 0 || out.empty()) GTEST_SKIP() << "nm gave no listing for " << info.dli_fname;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    // A last line without a newline still has to be examined.
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    // The symbol is the last field, and a version suffix is cut off: "U rand@VER" becomes
    // "rand@VER", then "rand".
    const size_t sp = line.find_last_of(' ');
    std::string sym = sp == std::string::npos ? line : line.substr(sp + 1);
    const size_t at = sym.find('@');
    if (at != std::string::npos) sym = sym.substr(0, at);
    // Whole names are compared, so a symbol such as rand_r does not count as rand.
    EXPECT_NE(sym, "rand") << line;
    EXPECT_NE(sym, "srand") << line;
  }
}
