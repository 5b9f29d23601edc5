// The pre-relaxation heuristic through KXPreRelaxMIP and inside KXsolveMIP: levels 1 to
// 3 on all-binary MIPLIB instances (model data unchanged, stored points feasible with
// LTYPE 9), a refused level, a general integer, and the MIP solve reaching the known
// optima with the pass at its default level and switched off.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_mps_support.h"
#include "api_support.h"

using namespace mpstest;
using namespace mipapi;

namespace {

struct LpSnapshot {
  int sense = 0;
  double constant = 0.0;
  std::vector<double> c, b, a, l, u;
  std::vector<char> types;
  std::vector<int> beg, len, idx;
};

LpSnapshot snapshot(KXmodel m) {
  int n = 0, rows = 0, nz = 0;
  EXPECT_EQ(KXgetDimensions(m, &n, &rows, nullptr, &nz, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr),
            0);
  LpSnapshot s;
  s.c.resize(n);
  s.b.resize(rows);
  s.types.resize(rows);
  s.beg.resize(n + 1);
  s.len.resize(n);
  s.idx.resize(std::max(nz, 1));
  s.a.resize(std::max(nz, 1));
  s.l.resize(n);
  s.u.resize(n);
  EXPECT_EQ(KXgetLPData(m, &s.sense, &s.constant, s.c.data(), s.b.data(), s.types.data(), s.beg.data(),
                        s.len.data(), s.a.data(), s.idx.data(), s.l.data(), s.u.data()),
            0);
  return s;
}

bool bitwise_same(const LpSnapshot &x, const LpSnapshot &y) {
  auto same = [](const std::vector<double> &p, const std::vector<double> &q) {
    return p.size() == q.size() && (p.empty() || std::memcmp(p.data(), q.data(), p.size() * sizeof(double)) == 0);
  };
  return x.sense == y.sense && std::memcmp(&x.constant, &y.constant, sizeof(double)) == 0 && same(x.c, y.c) &&
         same(x.b, y.b) && same(x.a, y.a) && same(x.l, y.l) && same(x.u, y.u) && x.types == y.types &&
         x.beg == y.beg && x.len == y.len && x.idx == y.idx;
}

// Rows within 1e-6, bounds, binaries at 0 or 1; the objective matches.
void expect_valid_point(KXmodel m, const LpSnapshot &s, const std::vector<double> &x, double obj) {
  const int n = static_cast<int>(s.c.size());
  std::vector<char> vt(n, 'C');
  ASSERT_EQ(KXgetVarType(m, vt.data()), 0);
  std::vector<double> act(s.b.size(), 0.0);
  double o = s.constant;
  for (int j = 0; j < n; ++j) {
    EXPECT_GE(x[j], s.l[j] - 1e-6) << j;
    EXPECT_LE(x[j], s.u[j] + 1e-6) << j;
    if (vt[j] != 'C') {
      EXPECT_TRUE(x[j] == 0.0 || x[j] == 1.0) << j << " " << x[j];
    }
    o += s.c[j] * x[j];
    for (int p = s.beg[j]; p < s.beg[j] + s.len[j]; ++p) act[s.idx[p]] += s.a[p] * x[j];
  }
  for (size_t i = 0; i < act.size(); ++i) {
    const char t = s.types[i];
    if (t == 'L' || t == 'E') {
      EXPECT_LE(act[i], s.b[i] + 1e-6) << i;
    }
    if (t == 'G' || t == 'E') {
      EXPECT_GE(act[i], s.b[i] - 1e-6) << i;
    }
  }
  EXPECT_NEAR(o, obj, 1e-6 * std::max(1.0, std::fabs(obj)));
}

struct Log {
  std::string text;
  int calls = 0;
  int firstLtype = -1;
};

void on_log(KXmodel, const char *line, void *data) { static_cast<Log *>(data)->text += line; }

int on_solution(KXmodel m, void *data, double, double *) {
  Log *log = static_cast<Log *>(data);
  if (log->calls++ == 0) (void)KXgetInfo(m, KX_IINFO_MIP_LTYPE, &log->firstLtype);
  return 0;
}

std::string data_dir() {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  return root && *root ? std::string(root) + "/mip" : std::string();
}

}  // namespace

TEST(ApiMipPreRelax, LevelsKeepTheModelAndStoreFeasiblePoints) {
  const std::string dir = data_dir();
  if (dir.empty()) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  for (const char *name : {"p0033", "lseu", "stein27", "p0201", "mod008"}) {
    for (int level : {1, 2, 3}) {
      SCOPED_TRACE(std::string(name) + " level " + std::to_string(level));
      mpstest::EnvModel em;
      ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/" + name + ".mps").c_str(), 0), 0);
      const LpSnapshot before = snapshot(em.model);
      int st = -1;
      ASSERT_EQ(KXPreRelaxMIP(em.model, level, 0, 0, &st), 0);
      EXPECT_TRUE(bitwise_same(before, snapshot(em.model)));
      int status = 0;
      ASSERT_EQ(KXgetMIPSolutionStatus(em.model, &status), 0);
      // Rows of stein27 and mod008 are sums of positive multiples of binaries at least
      // a right-hand side: the one-change search cannot end at an infeasible point.
      const bool covering = !std::strcmp(name, "stein27") || !std::strcmp(name, "mod008");
      if (covering && level != 3) {
        EXPECT_EQ(st, 1);
      }
      if (st != 1) continue;
      EXPECT_TRUE(status == KX_STATUS_FEASIBLE || status == KX_STATUS_OPTIMAL) << status;
      std::vector<double> x(before.c.size());
      double obj = 0;
      ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
      expect_valid_point(em.model, before, x, obj);
      int ltype = 0;
      ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_LTYPE, &ltype), 0);
      EXPECT_EQ(ltype, 9);
    }
  }
}

TEST(ApiMipPreRelax, RefusedLevelAndUnsuitedModels) {
  mpstest::EnvModel em;
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {1, 1};
  lp.a = {{1, 1}};
  lp.b = {1};
  lp.types = "G";
  lp.l = {0, 0};
  lp.u = {2, 1};
  ASSERT_EQ(load_mip(em.model, lp, "IB"), 0);
  Log log;
  ASSERT_EQ(KXsetModelLogfunc(em.model, on_log, &log), 0);
  const LpSnapshot before = snapshot(em.model);
  int st = -1;
  for (int level : {0, 4}) {
    log.text.clear();
    EXPECT_EQ(KXPreRelaxMIP(em.model, level, 0, 0, &st), KXERR_PARAMETER_OUT_OF_RANGE);
    EXPECT_NE(log.text.find("\nHeuristic level must be from 1 to 3\n"), std::string::npos);
  }
  // A general integer column: not suited, nothing stored.
  st = -1;
  EXPECT_EQ(KXPreRelaxMIP(em.model, 1, 0, 1, &st), 0);
  EXPECT_EQ(st, 3);
  EXPECT_NE(log.text.find("Model has illegal integer variables"), std::string::npos);
  int status = 0;
  ASSERT_EQ(KXgetMIPSolutionStatus(em.model, &status), 0);
  EXPECT_NE(status, KX_STATUS_FEASIBLE);
  EXPECT_TRUE(bitwise_same(before, snapshot(em.model)));
}

TEST(ApiMipPreRelax, BinaryFixedByItsBoundsStaysThere) {
  // min -x0 - x1 with x0 + x1 <= 2, both binary but x0 fixed at 0 by its bounds: the
  // heuristic refuses the model rather than move x0 off its bounds.
  mpstest::EnvModel em;
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {-1, -1};
  lp.a = {{1, 1}};
  lp.b = {2};
  lp.types = "L";
  lp.l = {0, 0};
  lp.u = {0, 1};
  ASSERT_EQ(load_mip(em.model, lp, "BB"), 0);
  int st = -1;
  ASSERT_EQ(KXPreRelaxMIP(em.model, 1, 0, 0, &st), 0);
  EXPECT_EQ(st, 3);
}

TEST(ApiMipPreRelax, GroupColumnObjectiveCountsItsLowerBound) {
  // min y + x0 + x1, y continuous in [1, 10] with y >= 3 - 2 x0 and y >= 2 - x1 (a group
  // column): the stored objective is that of the stored point, lower bound included.
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {1, 1, 1};
  lp.a = {{1, 2, 0}, {1, 0, 1}};
  lp.b = {3, 2};
  lp.types = "GG";
  lp.l = {1, 0, 0};
  lp.u = {10, 1, 1};
  for (int level : {1, 2, 3}) {
    SCOPED_TRACE(level);
    mpstest::EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, "CBB"), 0);
    const LpSnapshot before = snapshot(em.model);
    int st = -1;
    ASSERT_EQ(KXPreRelaxMIP(em.model, level, 0, 0, &st), 0);
    ASSERT_EQ(st, 1);
    std::vector<double> x(3);
    double obj = 0;
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    expect_valid_point(em.model, before, x, obj);
    EXPECT_NEAR(obj, 3.0, 1e-9);  // y = 3 alone, or y = 2 with x1 = 1, or y = 1 with both
    EXPECT_TRUE(bitwise_same(before, snapshot(em.model)));
  }
}

TEST(ApiMipPreRelax, SolveReachesTheOptimaWithThePassOnAndOff) {
  const std::string dir = data_dir();
  if (dir.empty()) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  std::string optDir;
  const std::map<std::string, double> optima = data_optima("mip", &optDir);
  for (const char *name : {"stein27", "mod008"}) {
    for (int level : {-1, 0}) {
      SCOPED_TRACE(std::string(name) + " pre-heuristic level " + std::to_string(level));
      mpstest::EnvModel em;
      ASSERT_EQ(KXreadMPSFile(em.model, (dir + "/" + name + ".mps").c_str(), 0), 0);
      if (level != -1) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, level), 0);
      }
      Log log;
      ASSERT_EQ(KXsetModelLogfunc(em.model, on_log, &log), 0);
      ASSERT_EQ(KXsetMIPCallback(em.model, on_solution, &log), 0);
      int useCutoff = -1;
      ASSERT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_MIP_USECUTOFFOBJ, &useCutoff), 0);
      int st = -1;
      ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
      EXPECT_EQ(st, KX_STATUS_OPTIMAL);
      double obj = 0;
      ASSERT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), 0);
      EXPECT_NEAR(obj, optima.at(name), 1e-6 * std::max(1.0, std::fabs(optima.at(name))));
      // The first point found comes from the pre-relaxation store or from presolve
      // rounding, before any relaxation.
      EXPECT_EQ(log.firstLtype, 9);
      if (level == 0) {
        EXPECT_NE(log.text.find("FOUND MIP solution in presolve"), std::string::npos);
      }
      // The cutoff an installed point writes does not outlive the solve.
      int after = -1;
      ASSERT_EQ(KXgetModelIntParameter(em.model, KX_IPARAM_MIP_USECUTOFFOBJ, &after), 0);
      EXPECT_EQ(after, useCutoff);
    }
  }
}

TEST(ApiMipPreRelax, HeldPointMarkedOptimalByThePassStillReachesTheSearch) {
  // min x + y, x integer fixed at 2, x + y >= 3: the second solve holds the optimum,
  // which the pre-relaxation pass's presolve marks optimal; the driver must still take
  // it as known instead of reading the root at its cutoff as infeasibility.
  mpstest::EnvModel em;
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {1, 1};
  lp.a = {{1, 1}};
  lp.b = {3};
  lp.types = "G";
  lp.l = {2, 0};
  lp.u = {2, 10};
  ASSERT_EQ(load_mip(em.model, lp, "IC"), 0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    int st = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
    EXPECT_EQ(st, KX_STATUS_OPTIMAL);
    double obj = 0;
    std::vector<double> x(2);
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    EXPECT_NEAR(obj, 3.0, 1e-9);
    EXPECT_NEAR(x[0], 2.0, 1e-9);
    EXPECT_NEAR(x[1], 1.0, 1e-9);
  }
}

TEST(ApiMipPreRelax, EnumerationWithRowsLinkedToAnEqualityOwnedColumn) {
  // Level 3 on models whose continuous column y is settled by its equality row and also
  // lies in a second row (linked to y).  The enumeration looks for one assignment that
  // every row accepts; partial assignments are pruned once a linked row whose columns
  // all have values fails.  Columns x0, x1, x2 binary, then y.
  struct Case {
    const char *what;
    kxtest::DenseLp lp;
    int vstlim;  // -1: the default
    bool stored;
    double obj;
  };
  auto model = [](std::vector<double> c, std::vector<std::vector<double>> a, std::vector<double> b,
                  const char *types, double yl, double yu) {
    kxtest::DenseLp lp;
    lp.sense = KX_MIN;
    lp.c = std::move(c);
    lp.a = std::move(a);
    lp.b = std::move(b);
    lp.types = types;
    lp.l = {0, 0, 0, yl};
    lp.u = {1, 1, 1, yu};
    return lp;
  };
  // y = x0 + x1, 2 x2 + y <= 2, x0 + x1 + x2 >= 2: only (1, 1, 0, 2) holds; a vote that
  // starts with x2 = 1 must be undone through the linked row.
  const kxtest::DenseLp only = model({1, 1, 1, 0}, {{-1, -1, 0, 1}, {0, 0, 2, 1}, {1, 1, 1, 0}}, {0, 2, 2}, "ELG", 0, 2);
  // The same with 2 x2 + y <= 1: no assignment holds.
  const kxtest::DenseLp none = model({1, 1, 1, 0}, {{-1, -1, 0, 1}, {0, 0, 2, 1}, {1, 1, 1, 0}}, {0, 1, 2}, "ELG", 0, 2);
  // y in [1, 3] with y = 1 + x0 + x1, y - x2 >= 2, x0 + x1 + x2 <= 1 and negative costs
  // (complemented binaries): one of x0, x1 at 1, objective -1.
  const kxtest::DenseLp shifted =
      model({-1, -1, -1, 0}, {{-1, -1, 0, 1}, {0, 0, -1, 1}, {1, 1, 1, 0}}, {1, 2, 1}, "EGL", 1, 3);
  const std::vector<Case> cases = {
      {"one feasible assignment", only, -1, true, 2.0},
      {"no feasible assignment", none, -1, false, 0.0},
      {"lower bound and complemented binaries", shifted, -1, true, -1.0},
      {"visit limit 0", only, 0, false, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    mpstest::EnvModel em;
    ASSERT_EQ(load_mip(em.model, c.lp, "BBBC"), 0);
    if (c.vstlim >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_DFE_VSTLIM, c.vstlim), 0);
    }
    const LpSnapshot before = snapshot(em.model);
    int st = -1;
    ASSERT_EQ(KXPreRelaxMIP(em.model, 3, 0, 0, &st), 0);
    EXPECT_TRUE(bitwise_same(before, snapshot(em.model)));
    EXPECT_EQ(st, c.stored ? 1 : 2);
    int status = 0;
    ASSERT_EQ(KXgetMIPSolutionStatus(em.model, &status), 0);
    if (!c.stored) {
      EXPECT_NE(status, KX_STATUS_FEASIBLE);
      continue;
    }
    std::vector<double> x(4);
    double obj = 0;
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    expect_valid_point(em.model, before, x, obj);
    EXPECT_NEAR(obj, c.obj, 1e-9);
  }
}

TEST(ApiMipPreRelax, GroupColumnOfCostZeroStaysWithinItsBounds) {
  // min -x0 - x1 with y + x0 <= 5, y + x1 <= 5 (a group column of cost 0 that its rows
  // limit), x0 + x1 <= 1 and y in [0, 10] (or [2, 10]): after every flip y follows its
  // rows within its bounds, so the stored point is feasible with objective -1.
  for (double yl : {0.0, 2.0}) {
    kxtest::DenseLp lp;
    lp.sense = KX_MIN;
    lp.c = {0, -1, -1};
    lp.a = {{1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    lp.b = {5, 5, 1};
    lp.types = "LLL";
    lp.l = {yl, 0, 0};
    lp.u = {10, 1, 1};
    for (int level : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "lower bound " << yl << " level " << level);
      mpstest::EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, "CBB"), 0);
      const LpSnapshot before = snapshot(em.model);
      int st = -1;
      ASSERT_EQ(KXPreRelaxMIP(em.model, level, 0, 0, &st), 0);
      ASSERT_EQ(st, 1);
      std::vector<double> x(3);
      double obj = 0;
      ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
      expect_valid_point(em.model, before, x, obj);
      EXPECT_NEAR(obj, -1.0, 1e-9);
      EXPECT_TRUE(bitwise_same(before, snapshot(em.model)));
    }
  }
}

// Two binaries, min or max of x0 + x1 (as -x0 - x1 for min) with quadratic terms that the
// heuristic's linear search does not see: at (1, 1) either the row
// x0 + x1 + x0^2 + x1^2 <= 3 fails, or the objective term 2 x0 x1 (negated for max) makes
// the point worse than (0, 1).  The heuristic's point, measured on the linear data, may be
// neither the solution nor the cutoff, and the host hears only points that satisfy the
// model with their objective on the whole model; the optimum is 1 in size.  The bilinear
// objective term leaves a relaxation that is not convex, solved by the local solver, so
// that result is reported as locally optimal; the convex row keeps the proven optimum.
TEST(ApiMipPreRelax, QuadraticTermsDecideWhetherTheHeuristicsPointIsTaken) {
  struct Case {
    int sense;
    bool quadraticRow;
  };
  for (const Case &k : {Case{KX_MIN, true}, Case{KX_MAX, true}, Case{KX_MIN, false}, Case{KX_MAX, false}}) {
    SCOPED_TRACE(std::string(k.sense == KX_MIN ? "min" : "max") + (k.quadraticRow ? " row" : " objective"));
    mpstest::EnvModel em;
    const double s = k.sense == KX_MIN ? 1.0 : -1.0;
    const std::vector<double> c = {-s, -s}, b = {3}, l = {0, 0}, u = {1, 1}, val = {1, 1};
    const std::vector<int> beg = {0, 1, 2}, idx = {0, 0};
    ASSERT_EQ(KXloadLPData(em.model, 1, 2, k.sense, 0.0, c.data(), b.data(), "L", 2, beg.data(), nullptr,
                           val.data(), idx.data(), l.data(), u.data()),
              0);
    if (k.quadraticRow) {
      const std::vector<int> rows = {0, 0}, c1 = {0, 1}, c2 = {0, 1};
      const std::vector<double> q = {2, 2};
      ASSERT_EQ(KXloadQCData(em.model, 2, rows.data(), c1.data(), c2.data(), q.data()), 0);
    } else {
      const std::vector<int> rows = {-1}, c1 = {0}, c2 = {1};
      const std::vector<double> q = {2 * s};
      ASSERT_EQ(KXloadQCData(em.model, 1, rows.data(), c1.data(), c2.data(), q.data()), 0);
    }
    ASSERT_EQ(KXloadVarType(em.model, "BB"), 0);
    struct Heard {
      std::vector<std::vector<double>> points;
    } heard;
    auto cb = [](KXmodel, void *u, double obj, double *x) -> int {
      static_cast<Heard *>(u)->points.push_back({obj, x[0], x[1]});
      return 0;
    };
    ASSERT_EQ(KXsetMIPCallback(em.model, cb, &heard), 0);
    int st = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
    EXPECT_EQ(st, k.quadraticRow ? KX_STATUS_OPTIMAL : KX_STATUS_LOCAL_OPTIMAL);
    double obj = 0, bound = 0;
    std::vector<double> x(2, -1.0);
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_BESTBOUND, &bound), 0);
    EXPECT_NEAR(obj, -s, 1e-7);
    EXPECT_NEAR(bound, -s, 1e-6);
    EXPECT_NEAR(x[0] + x[1], 1.0, 1e-7);
    // Every point the host hears satisfies the model, comes with its own objective and
    // improves on the one before.
    double last = s * 1e30;
    for (const std::vector<double> &p : heard.points) {
      const double x0 = p[1], x1 = p[2];
      SCOPED_TRACE("heard (" + std::to_string(x0) + ", " + std::to_string(x1) + ")");
      const double row = x0 + x1 + (k.quadraticRow ? x0 * x0 + x1 * x1 : 0.0);
      EXPECT_LE(row, 3.0 + 1e-7);
      EXPECT_NEAR(p[0], -s * (x0 + x1) + (k.quadraticRow ? 0.0 : 2.0 * s * x0 * x1), 1e-7);
      EXPECT_LT(s * p[0], s * last);
      last = p[0];
    }
  }
}

// A small convex MIQP (x0 integer, x1 binary, x2 and x3 continuous) whose heuristic point,
// the best on the linear part of the objective, is (1, 0, -4, -5/3) with objective
// 114.0556 on the whole model, while the optimum is -3.5.  When the solve starts from a
// known point (the solution of a previous solve, or a start point of objective 2) the
// heuristic's point does not replace it: the host hears only improving points.
TEST(ApiMipPreRelax, HeuristicPointWorseThanTheKnownPointIsNotTaken) {
  const std::vector<double> c = {-4, 1, -1, 5}, b = {-1}, l = {0, 0, -4, -3}, u = {1, 1, 3, 2};
  const std::vector<double> val = {-1, -1, 3};
  const std::vector<int> beg = {0, 0, 1, 2, 3}, idx = {0, 0, 0};
  // Upper triangle of Q in 1/2 x'Qx.
  const std::vector<int> qr = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  const std::vector<int> q1 = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3}, q2 = {0, 1, 2, 3, 1, 2, 3, 2, 3, 3};
  const std::vector<double> qv = {3, 2, -1, -1, 6, -7, -3, 11, 2, 10};
  auto objective = [&](const double *x) {
    const double Q[4][4] = {{3, 2, -1, -1}, {2, 6, -7, -3}, {-1, -7, 11, 2}, {-1, -3, 2, 10}};
    double v = 0;
    for (int i = 0; i < 4; ++i) {
      v += c[i] * x[i];
      for (int j = 0; j < 4; ++j) v += 0.5 * Q[i][j] * x[i] * x[j];
    }
    return v;
  };
  struct Heard {
    std::vector<std::vector<double>> points;
  };
  auto cb = [](KXmodel, void *u, double obj, double *x) -> int {
    static_cast<Heard *>(u)->points.push_back({obj, x[0], x[1], x[2], x[3]});
    return 0;
  };
  const std::vector<double> start = {0, 1, 6.0 / 11.0, 2.0 / 11.0};
  for (int withStart = 0; withStart < 2; ++withStart) {
    SCOPED_TRACE(withStart ? "start point" : "previous solution");
    mpstest::EnvModel em;
    ASSERT_EQ(KXloadLPData(em.model, 1, 4, KX_MIN, 0.0, c.data(), b.data(), "G", 3, beg.data(), nullptr,
                           val.data(), idx.data(), l.data(), u.data()),
              0);
    ASSERT_EQ(KXloadQCData(em.model, 10, qr.data(), q1.data(), q2.data(), qv.data()), 0);
    ASSERT_EQ(KXloadVarType(em.model, "IBCC"), 0);
    int st = -1;
    if (withStart) {
      ASSERT_EQ(KXloadMIPVarStartPoint(em.model, start.data()), 0);
    } else {
      ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
      ASSERT_EQ(st, KX_STATUS_OPTIMAL);
    }
    Heard heard;
    ASSERT_EQ(KXsetMIPCallback(em.model, cb, &heard), 0);
    ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
    EXPECT_EQ(st, KX_STATUS_OPTIMAL);
    double obj = 0;
    std::vector<double> x(4);
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
    EXPECT_NEAR(obj, -3.5, 1e-6);
    ASSERT_FALSE(heard.points.empty());
    double last = 1e30;
    for (const std::vector<double> &p : heard.points) {
      SCOPED_TRACE("heard objective " + std::to_string(p[0]));
      EXPECT_NEAR(p[0], objective(&p[1]), 1e-6);
      EXPECT_LT(p[0], last);
      EXPECT_GE(-p[2] - p[3] + 3 * p[4], -1 - 1e-7);
      last = p[0];
    }
  }
}

// Presolve of the pass meets a free column of negative cost that no row holds back
// (x2, in an 'L' row with a negative coefficient).  Such a column settles nothing when
// the rest has no integer point: in the first model the equality x0 = 14 + 8 x4 puts
// x0 at 22 or more while the cone x4 >= |(x0, x3)| asks x0 <= 3, so it is infeasible;
// in the second, x0 = 0 and x4 = 2 meet the cone and the model is unbounded.  The pass
// answers the true verdict or "infeasible or unbounded", never unbounded for the first.
TEST(ApiMipPreRelax, FreeImprovingColumnDoesNotMakeAnInfeasibleModelUnbounded) {
  struct Case {
    const char *name;
    double rhs1;
    int verdict;
  };
  const Case cases[] = {{"infeasible", 1.4, KX_STATUS_INFEASIBLE}, {"unbounded", -1.6, KX_STATUS_UNBOUNDED}};
  const double inf = 1e30;
  const std::vector<double> c = {1.7, 2.6, -0.1, -1.4, 3.17535, 0.4};
  const std::vector<double> l = {-inf, -5, -inf, 1, 1, -inf}, u = {inf, 5, inf, 3, 3, inf};
  const std::vector<int> beg = {0, 2, 2, 3, 3, 5, 6}, idx = {0, 1, 0, 0, 1, 0};
  const std::vector<double> a = {0.1, 0.1, -1.2, 0.9, -0.8, 1.8};
  const std::vector<int> coneBeg = {0, 3, 4}, coneCols = {4, 0, 3, 5};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    for (int withPresolve = 0; withPresolve < 2; ++withPresolve) {
      mpstest::EnvModel em;
      const std::vector<double> b = {2.4, k.rhs1};
      ASSERT_EQ(KXloadLPData(em.model, 2, 6, KX_MIN, 0.0, c.data(), b.data(), "LE", 6, beg.data(), nullptr,
                             a.data(), idx.data(), l.data(), u.data()),
                0);
      ASSERT_EQ(KXloadVarType(em.model, "CCCIIC"), 0);
      ASSERT_EQ(KXloadConeData(em.model, 2, "QQ", coneBeg.data(), coneCols.data()), 0);
      if (withPresolve) {
        int heu = -1, status = -1;
        ASSERT_EQ(KXPreRelaxMIP(em.model, -1, 10, 0, &heu), 0);
        ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_STATUS, &status), 0);
        EXPECT_TRUE(status == k.verdict || status == KX_STATUS_INFORUNB) << status;
      } else {
        // The reference: the search without presolve reaches the verdict itself.
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
        int status = -1;
        ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
        EXPECT_EQ(status, k.verdict);
      }
    }
  }
}

// The pass's presolve meets a column y of cost -1 that no row holds back; the pass then
// answers whether the rest has a point.  min -y, x + y >= 1, x integer in [0, 10]: x = 0,
// y >= 1 is a point, so the model is unbounded.  min -y, 6 x1 + 10 x2 + 15 x3 = 7 with
// integers in [0, 10] and y in no row: no integer point, so the model is infeasible.
TEST(ApiMipPreRelax, PresolvesUnlimitedColumnIsSettledByTheSearchForAPoint) {
  struct Case {
    const char *name;
    std::vector<double> c, b, a, u;
    std::vector<int> beg, idx;
    const char *rowTypes, *colTypes;
    int verdict;
  };
  const double inf = 1e30;
  const Case cases[] = {
      {"unbounded", {0, -1}, {1}, {1, 1}, {10, inf}, {0, 1, 2}, {0, 0}, "G", "IC", KX_STATUS_UNBOUNDED},
      {"infeasible", {0, 0, 0, -1}, {7}, {6, 10, 15}, {10, 10, 10, inf}, {0, 1, 2, 3, 3}, {0, 0, 0}, "E", "IIIC",
       KX_STATUS_INFEASIBLE},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    mpstest::EnvModel em;
    const int n = static_cast<int>(k.c.size());
    const std::vector<double> l(k.c.size(), 0.0);
    ASSERT_EQ(KXloadLPData(em.model, 1, n, KX_MIN, 0.0, k.c.data(), k.b.data(), k.rowTypes,
                           static_cast<int>(k.a.size()), k.beg.data(), nullptr, k.a.data(), k.idx.data(), l.data(),
                           k.u.data()),
              0);
    ASSERT_EQ(KXloadVarType(em.model, k.colTypes), 0);
    int heu = -1, status = -1;
    ASSERT_EQ(KXPreRelaxMIP(em.model, -1, 10, 0, &heu), 0);
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_STATUS, &status), 0);
    EXPECT_EQ(status, k.verdict);
  }
}
