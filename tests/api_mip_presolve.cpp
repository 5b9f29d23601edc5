// MIP presolve seen from KXsolveMIP: the presolve table and its progress items, and
// small models whose outcome presolve decides (or prepares) with the host's data left
// as it was.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_mip_support.h"

using namespace mipapi;

namespace {

std::string g_text;
void keep_log(KXmodel, const char *line, void *) { g_text += line; }

// A table line as the presolve log writes it.
std::string table_line(const char *tag, unsigned a, unsigned b, unsigned c, unsigned d,
                       unsigned e) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "\n %s      %6u     %6u     %8u    %6u   %6u ", tag, a, b, c, d, e);
  return buf;
}

// Progress items read at each presolve table line, compared with that line.
struct Progress {
  int lines = 0, mismatches = 0;
  int first[6] = {-1, -1, -1, -1, -1, -1};
  int last[6] = {-1, -1, -1, -1, -1, -1};
  int answer = 0;
  KXmodel host = nullptr;  // relaxation solves report their own presolve
};

int on_progress(KXmodel m, int loc, void *data) {
  Progress *p = static_cast<Progress *>(data);
  if (loc != KX_LOC_PRESOLVE || m != p->host) return 0;
  const size_t at = g_text.rfind("\n ");
  unsigned v[5];
  char tag[8] = "";
  if (at == std::string::npos ||
      std::sscanf(g_text.c_str() + at, "\n %3s %u %u %u %u %u", tag, &v[0], &v[1], &v[2], &v[3],
                  &v[4]) != 6)
    return 0;  // not right after a table line
  int items[6];
  for (int k = 0; k < 6; ++k)
    if (KXgetCallbackInfo(m, loc, KX_IINFO_PRE_PASS + k, &items[k]) != 0) return 0;
  if (p->lines++ == 0) std::copy(items, items + 6, p->first);
  std::copy(items, items + 6, p->last);
  for (int k = 0; k < 4; ++k)
    if (static_cast<unsigned>(items[2 + k]) != v[k]) ++p->mismatches;
  return p->answer;
}

int load_typed(KXmodel m, const kxtest::DenseLp &lp, const std::string &types) {
  return load_mip(m, lp, types);
}

}  // namespace

// p0033: the header, the "ini" line with the loaded sizes, and at every line the
// progress items carry what the line shows; a stop asked there ends with 2023.
TEST(ApiMipPresolve, TableAndProgressItemsOnP0033) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  const std::string path = std::string(root) + "/mip/p0033.mps";
  for (int answer : {0, 1}) {
    SCOPED_TRACE(answer);
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
    g_text.clear();
    ASSERT_EQ(KXsetModelLogfunc(em.model, keep_log, nullptr), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREPRINTLEVEL, 1), 0);
    // The pre-relaxation heuristic, which runs a presolve of its own first, is off: the
    // table and the items are those of the solve's presolve alone.
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
    Progress p;
    p.answer = answer;
    p.host = em.model;
    ASSERT_EQ(KXsetCallback(em.model, on_progress, &p), 0);
    int st = -1;
    const int rc = KXsolveMIP(em.model, &st);
    const size_t h = g_text.find("\n\ntpre       ncons      nvars         nnzA      nint     nbin   ");
    ASSERT_NE(h, std::string::npos);
    EXPECT_NE(g_text.find(table_line("ini", 16, 33, 98, 33, 33), h), std::string::npos) << g_text;
    ASSERT_GE(p.lines, 1);
    EXPECT_EQ(p.mismatches, 0);
    // The "ini" line: code 0, no pass counted, the loaded sizes.
    const int ini[6] = {0, 0, 16, 33, 98, 33};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(p.first[k], ini[k]) << k;
    if (answer) {
      EXPECT_EQ(rc, KXERR_USER_INTERRUPT);
      EXPECT_EQ(p.lines, 1);
    } else {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(st, KX_STATUS_OPTIMAL);
      double obj = 0;
      EXPECT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), 0);
      EXPECT_NEAR(obj, 3089.0, 1e-6);
      EXPECT_GE(p.lines, 2);
      EXPECT_EQ(p.last[0], p.lines - 1);  // every later line has a nonzero code
      EXPECT_EQ(p.last[1], 2);  // the core reductions ("sp1") change the rows last
      // Outside presolve the items are not available.
      int item = 0;
      EXPECT_EQ(KXgetCallbackInfo(em.model, KX_LOC_PRESOLVE, KX_IINFO_PRE_PASS, &item),
                KXERR_INFORMATION_NOT_AVAILABLE);
    }
  }
}

// (a) A fixed column leaves the table and comes back in the point.
TEST(ApiMipPresolve, FixedColumnComesBack) {
  EnvModel em;
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {3, 2, 1};
  lp.a = {{1, 1, 1}, {1, -1, 0}};
  lp.b = {7, 2};
  lp.types = "LL";
  lp.l = {0, 0, 2};
  lp.u = {10, 10, 2};
  ASSERT_EQ(load_typed(em.model, lp, "III"), 0);
  g_text.clear();
  ASSERT_EQ(KXsetModelLogfunc(em.model, keep_log, nullptr), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREPRINTLEVEL, 1), 0);
  const Result r = solve(em.model);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, 15.0, 1e-9);
  ASSERT_EQ(r.x.size(), 3u);
  EXPECT_NEAR(r.x[0], 3.0, 1e-9);
  EXPECT_NEAR(r.x[1], 2.0, 1e-9);
  EXPECT_EQ(r.x[2], 2.0);
  const size_t ini = g_text.find("\n ini");
  ASSERT_NE(ini, std::string::npos);
  // A later line shows the two columns left.
  bool found = false;
  for (size_t p = g_text.find("\n ", ini + 1); p != std::string::npos; p = g_text.find("\n ", p + 1)) {
    unsigned rows = 0, cols = 0;
    char tag[8] = "";
    if (std::sscanf(g_text.c_str() + p, "\n %3s %u %u", tag, &rows, &cols) == 3 && cols == 2) found = true;
  }
  EXPECT_TRUE(found) << g_text;
}

// (b) Every column fixed: solved in presolve with the objective of the fixings.
TEST(ApiMipPresolve, SolvedInPresolve) {
  EnvModel em;
  kxtest::DenseLp lp;
  lp.c = {3, 2};
  lp.a = {{1, 1}};
  lp.b = {5};
  lp.types = "L";
  lp.l = {2, 1};
  lp.u = {2, 1};
  ASSERT_EQ(load_typed(em.model, lp, "II"), 0);
  g_text.clear();
  ASSERT_EQ(KXsetModelLogfunc(em.model, keep_log, nullptr), 0);
  const Result r = solve(em.model);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, 8.0, 1e-12);
  EXPECT_EQ(r.x, (std::vector<double>{2, 1}));
  EXPECT_NE(g_text.find("Model solved to optimality in MIP presolve."), std::string::npos);
}

// Rows and no columns: nothing to decide, the point is empty and the objective is the
// constant.  The solve copied the rebuilt point into the record's point array, which a
// model without columns does not have (a null destination).
TEST(ApiMipPresolve, RowsWithoutColumnsSolveToTheConstant) {
  EnvModel em;
  const int beg[1] = {0};
  const double rhs[2] = {1, -2};
  ASSERT_EQ(KXloadLPData(em.model, 2, 0, KX_MIN, 2.5, nullptr, rhs, "LG", 0, beg, nullptr, nullptr, nullptr,
                         nullptr, nullptr),
            0);
  int status = -1;
  ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_OPTIMAL);
  double obj = 0;
  ASSERT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), 0);
  EXPECT_EQ(obj, 2.5);
}

// (c) and (d): infeasible before any branch, and the host keeps its bounds and its
// integrality tolerance.
TEST(ApiMipPresolve, InfeasibleWithoutBranchingHostDataKept) {
  {
    EnvModel em;
    kxtest::DenseLp lp;
    lp.c = {1, 1};
    lp.a = {{1, 1}};
    lp.b = {3};
    lp.types = "L";
    lp.l = {0.2, 0};
    lp.u = {0.8, 3};
    ASSERT_EQ(load_typed(em.model, lp, "II"), 0);
    const Result r = solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
    int branches = -1;
    EXPECT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_BRANCHCOUNT, &branches), 0);
    EXPECT_EQ(branches, 0);
  }
  {
    EnvModel em;
    kxtest::DenseLp lp;
    lp.c = {1, 1};
    lp.a = {{2, 2}};
    lp.b = {5};
    lp.types = "E";
    lp.l = {0.5, 0};
    lp.u = {3.7, 3};
    ASSERT_EQ(load_typed(em.model, lp, "II"), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_USE_INT_ZERO_TOL, 1), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_INTTOL, 1e-5), 0);
    const Result r = solve(em.model);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
    double l[2] = {0, 0}, u[2] = {0, 0};
    ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, l, u),
              0);
    EXPECT_EQ(l[0], 0.5);
    EXPECT_EQ(u[0], 3.7);
    double tol = 0, rel = 0;
    EXPECT_EQ(KXgetModelDouParameter(em.model, KX_DPARAM_MIP_INTTOL, &tol), 0);
    EXPECT_EQ(tol, 1e-5);
    EXPECT_EQ(KXgetModelDouParameter(em.model, KX_DPARAM_MIP_RELINTTOL, &rel), 0);
    EXPECT_NE(rel, 1e-9);
  }
}

// A semicontinuous x in {0} or [2, 5] with x >= 1, min x: the bound that presolve
// takes from the linking row is the row's own value, so the point is 2 exactly, not a
// value relaxed below it.
TEST(ApiMipPresolve, BoundFromASingletonRowReachesThePointExactly) {
  EnvModel em;
  kxtest::DenseLp lp;
  lp.c = {1};
  lp.a = {{1}};
  lp.b = {1};
  lp.types = "G";
  lp.l = {0};
  lp.u = {5};
  ASSERT_EQ(load_typed(em.model, lp, "C"), 0);
  const int col = 0;
  const double lo = 2, up = 5;
  ASSERT_EQ(KXloadSemiContData(em.model, 1, &col, &lo, &up), 0);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  ASSERT_EQ(r.x.size(), 1u);
  EXPECT_NEAR(r.x[0], 2.0, 1e-12);
  EXPECT_NEAR(r.obj, 2.0, 1e-12);
}

// egout (from the public MIP set): continuous flows whose bound rows carry a binary at
// 117.04.  The point handed back, with the full presolve and with its simple passes
// alone, meets the loaded rows and bounds to 1e-9 relative: presolve must not leave a
// flow rescaled by that factor, which would widen every tolerance of the reduced solve
// by it in the loaded model's units.
TEST(ApiMipPresolve, RescaledFlowsComeBackOnTheLoadedRows) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  const std::string path = std::string(root) + "/mip/egout.mps";
  for (int level : {-1, 2}) {
    SCOPED_TRACE(level);
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
    if (level >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
    }
    int n = 0, m = 0, nz = 0;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_CONS, &m), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_NONZ, &nz), 0);
    std::vector<double> b(m), l(n), u(n), a(nz), x(n);
    std::vector<int> start(n + 1), row(nz);
    std::vector<char> sense(m);
    ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, b.data(), sense.data(), start.data(), nullptr,
                          a.data(), row.data(), l.data(), u.data()),
              0);
    start[n] = nz;
    int st = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
    double obj = 0.0;
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &obj), 0);
    EXPECT_NEAR(obj, 568.1007, 1e-4);
    ASSERT_EQ(KXgetMIPPrimalSolution(em.model, x.data()), 0);
    std::vector<double> act(m, 0.0), mag(m, 1.0);
    for (int j = 0; j < n; ++j) {
      EXPECT_GE(x[j], l[j] - 1e-9 * std::max(1.0, std::fabs(l[j]))) << j;
      EXPECT_LE(x[j], u[j] + 1e-9 * std::max(1.0, std::fabs(u[j]))) << j;
      for (int p = start[j]; p < start[j + 1]; ++p) {
        act[row[p]] += a[p] * x[j];
        mag[row[p]] = std::max(mag[row[p]], std::fabs(a[p] * x[j]));
      }
    }
    for (int i = 0; i < m; ++i) {
      const double tol = 1e-9 * std::max(mag[i], std::fabs(b[i]));
      if (sense[i] == 'E') {
        EXPECT_NEAR(act[i], b[i], tol) << i;
      } else if (sense[i] == 'L') {
        EXPECT_LE(act[i], b[i] + tol) << i;
      } else if (sense[i] == 'G') {
        EXPECT_GE(act[i], b[i] - tol) << i;
      }
    }
  }
}

// A free continuous column with a cost and no entry makes the model unbounded.  The
// rounding that presolve runs first must not take the column's infinite bound for a
// value: that "point" was installed with objective -2e30 and reported optimal at the
// presolve levels that do not remove the column themselves.  Heuristics on; both
// senses.  Rows: -5 x0 - 4 x1 >= -8, x0 + x2 = 1 over binaries x0, x2 and x1 in [-1, 0].
TEST(ApiMipPresolve, EmptyFreeColumnWithACostIsUnbounded) {
  for (int sense : {KX_MIN, KX_MAX}) {
    kxtest::DenseLp lp;
    lp.sense = sense;
    lp.c = {-3, 5, -5, sense == KX_MIN ? -2.0 : 2.0};
    lp.a = {{-5, -4, 0, 0}, {1, 0, 1, 0}};
    lp.b = {-8, 1};
    lp.types = "GE";
    lp.l = {0, -1, 0, -1e30};
    lp.u = {1, 0, 1, 1e30};
    for (int level : {4, 8, 0x20, 0x80, -1}) {
      SCOPED_TRACE("sense " + std::to_string(sense) + " level " + std::to_string(level));
      EnvModel em;
      ASSERT_EQ(load_typed(em.model, lp, "IIIC"), 0);
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
      }
      const Result r = solve(em.model);
      EXPECT_EQ(r.rc, 0);
      EXPECT_TRUE(r.status == KX_STATUS_UNBOUNDED || r.status == KX_STATUS_INFORUNB) << r.status << " " << r.obj;
    }
  }
}
