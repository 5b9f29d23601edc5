// MIP presolve reductions seen from KXsolveMIP: hand models whose optimum must be the
// same with presolve on and off, with the point feasible in the model as loaded, and a
// seeded family of small integer models checked against enumeration.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_mip_support.h"

using namespace mipapi;

namespace {

std::string g_log;
void keep_log(KXmodel, const char *line, void *) { g_log += line; }

// The point meets the loaded rows, bounds and integrality.
::testing::AssertionResult feasible(const kxtest::DenseLp &lp, const std::string &types,
                                    const std::vector<double> &x, double tol = 1e-6) {
  if (static_cast<int>(x.size()) != lp.cols()) return ::testing::AssertionFailure() << "size";
  for (int j = 0; j < lp.cols(); ++j) {
    if (x[j] < lp.l[j] - tol || x[j] > lp.u[j] + tol)
      return ::testing::AssertionFailure() << "bound of column " << j << ": " << x[j];
    if (types[j] == 'I' && std::fabs(x[j] - std::round(x[j])) > tol)
      return ::testing::AssertionFailure() << "column " << j << " not integral: " << x[j];
  }
  for (int i = 0; i < lp.rows(); ++i) {
    double act = 0.0;
    for (int j = 0; j < lp.cols(); ++j) act += lp.a[i][j] * x[j];
    const double b = lp.b[i], t = tol * (1.0 + std::fabs(b));
    const char s = lp.types[i];
    if ((s == 'L' && act > b + t) || (s == 'G' && act < b - t) || (s == 'E' && std::fabs(act - b) > t))
      return ::testing::AssertionFailure() << "row " << i << ": " << act << " " << s << " " << b;
  }
  return ::testing::AssertionSuccess();
}

Result solve_at(const kxtest::DenseLp &lp, const std::string &types, int level, bool log,
                int *branches = nullptr) {
  EnvModel em;
  Result r;
  if (load_mip(em.model, lp, types) != 0) return r;
  if (level >= 0) KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level);
  if (log) {
    g_log.clear();
    KXsetModelLogfunc(em.model, keep_log, nullptr);
    KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREPRINTLEVEL, 1);
  }
  r = solve(em.model);
  if (branches) KXgetInfo(em.model, KX_IINFO_MIP_BRANCHCOUNT, branches);
  return r;
}

// A presolve table line with the tag and the row count.
bool has_line(const std::string &text, const char *tag, int rows) {
  for (size_t p = text.find("\n "); p != std::string::npos; p = text.find("\n ", p + 1)) {
    char t[8] = "";
    unsigned r = 0;
    if (std::sscanf(text.c_str() + p, "\n %3s %u", t, &r) == 2 && std::string(t) == tag &&
        (rows < 0 || static_cast<int>(r) == rows))
      return true;
  }
  return false;
}

struct Hand {
  const char *name;
  kxtest::DenseLp lp;
  std::string types;
  double optimum;
  std::vector<double> point;  // empty: any optimal point
  const char *tag;            // a presolve line expected at the default level
  int tagRows;
};

kxtest::DenseLp make(int sense, std::vector<double> c, std::vector<std::vector<double>> a,
                     std::vector<double> b, const char *rt, std::vector<double> l,
                     std::vector<double> u) {
  kxtest::DenseLp lp;
  lp.sense = sense;
  lp.c = std::move(c);
  lp.a = std::move(a);
  lp.b = std::move(b);
  lp.types = rt;
  lp.l = std::move(l);
  lp.u = std::move(u);
  return lp;
}

}  // namespace

TEST(ApiMipPresolveReductions, HandModelsKeepTheirOptimum) {
  const std::vector<Hand> table = {
      {"singleton row", make(KX_MAX, {3, 2}, {{2, 0}, {1, 1}}, {7, 6}, "LL", {0, 0}, {10, 10}), "II",
       15, {3, 3}, "sp1", 1},
      {"forcing row", make(KX_MAX, {1, 1, 2}, {{1, 1, 0}, {0, 1, 1}}, {0, 1}, "LL", {0, 0, 0}, {1, 1, 1}),
       "III", 2, {0, 0, 1}, nullptr, 0},
      {"doubleton", make(KX_MIN, {-1, 0, -1}, {{1, -3, 0}, {0, 1, 1}}, {0, 4.5}, "EL", {0, 0, 0}, {3, 2, 5}),
       "CCI", -6, {3, 1, 3}, nullptr, 0},
      {"locks", make(KX_MIN, {2, 3, 1}, {{1, 1, 0}, {0, -1, 1}}, {4, 1}, "GL", {0, 0, 0}, {10, 10, 10}),
       "III", 8, {4, 0, 0}, nullptr, 0},
      {"knapsack", make(KX_MAX, {10, 1, 1}, {{5, 4, 4}}, {9}, "L", {0, 0, 0}, {1, 1, 1}), "III", 11, {},
       "spk", -1},
  };
  for (const Hand &h : table) {
    for (int level : {-1, 0}) {
      SCOPED_TRACE(std::string(h.name) + (level < 0 ? " default level" : " level 0"));
      const Result r = solve_at(h.lp, h.types, level, level < 0);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, h.optimum, 1e-9);
      EXPECT_TRUE(feasible(h.lp, h.types, r.x));
      for (size_t j = 0; j < h.point.size(); ++j) EXPECT_NEAR(r.x[j], h.point[j], 1e-9) << j;
      if (level < 0 && h.tag) {
        EXPECT_TRUE(has_line(g_log, h.tag, h.tagRows)) << g_log;
      }
      // x comes back from its row (record 5): exactly 3y.
      if (level < 0 && std::string(h.name) == "doubleton") {
        EXPECT_EQ(r.x[0], 3.0 * r.x[1]);
      }
    }
  }
}

// 3x = 7 has no integer point: presolve says so before any branch.  2x + 2z = 5 has
// none either while y, in no row, improves without limit: never optimal or unbounded.
TEST(ApiMipPresolveReductions, InfeasibleOrImprovingDirection) {
  {
    int branches = -1;
    const Result r = solve_at(make(KX_MIN, {1}, {{3}}, {7}, "E", {0}, {10}), "I", -1, false, &branches);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
    EXPECT_EQ(branches, 0);
  }
  for (int level : {-1, 0}) {
    SCOPED_TRACE(level);
    const Result r = solve_at(make(KX_MIN, {1, -1, 1}, {{2, 0, 2}}, {5}, "E", {0, 0, 0}, {10, 1e30, 10}),
                              "ICI", level, false);
    ASSERT_EQ(r.rc, 0);
    EXPECT_TRUE(r.status == KX_STATUS_INFEASIBLE || r.status == KX_STATUS_INFORUNB) << r.status;
  }
}

namespace {

// A small deterministic generator (the family is the same on every run).
struct Lcg {
  uint64_t s;
  explicit Lcg(uint64_t seed) : s(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  int next(int lo, int hi) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + static_cast<int>((s >> 33) % static_cast<uint64_t>(hi - lo + 1));
  }
};

struct Family {
  kxtest::DenseLp lp;
  std::string types;
};

Family random_model(uint64_t seed) {
  Lcg g(seed);
  Family f;
  const int n = g.next(1, 6), m = g.next(1, 5);
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  for (int j = 0; j < n; ++j) {
    int l = g.next(-2, 3), u = g.next(-2, 3);
    if (l > u) std::swap(l, u);
    f.lp.l.push_back(l);
    f.lp.u.push_back(u);
    f.lp.c.push_back(g.next(-4, 4));
    f.types += 'I';
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    const int kind = g.next(0, 9);
    for (int j = 0; j < n; ++j)
      if (g.next(0, 2) > 0) row[j] = g.next(-3, 3);
    // Some rows are singletons, some are doubletons.
    if (kind == 0) {
      std::fill(row.begin(), row.end(), 0.0);
      row[g.next(0, n - 1)] = g.next(1, 3) * (g.next(0, 1) ? 1 : -1);
    } else if (kind == 1 && n >= 2) {
      std::fill(row.begin(), row.end(), 0.0);
      const int a = g.next(0, n - 1), b = (a + g.next(1, n - 1)) % n;
      row[a] = g.next(1, 3);
      row[b] = g.next(-3, 3);
    }
    f.lp.a.push_back(row);
    f.lp.b.push_back(g.next(-4, 6));
    const int s = g.next(0, 5);
    f.lp.types += s < 2 ? 'E' : s < 4 ? 'L' : 'G';
  }
  return f;
}

// Enumerated optimum: found = false when no point is feasible.
bool enumerate(const Family &f, double *best) {
  const kxtest::DenseLp &lp = f.lp;
  const int n = lp.cols();
  std::vector<double> x(lp.l);
  bool found = false;
  for (;;) {
    if (feasible(lp, f.types, x, 1e-9)) {
      double v = 0.0;
      for (int j = 0; j < n; ++j) v += lp.c[j] * x[j];
      if (!found || (lp.sense == KX_MIN ? v < *best : v > *best)) *best = v;
      found = true;
    }
    int j = 0;
    while (j < n && x[j] >= lp.u[j]) x[j] = lp.l[j], ++j;
    if (j == n) break;
    x[j] += 1.0;
  }
  return found;
}

}  // namespace

TEST(ApiMipPresolveReductions, RandomFamilyMatchesEnumeration) {
  int optimal = 0, infeasible = 0;
  // KAVOR_FAMILY_SEEDS runs a longer family while developing.
  const char *env = std::getenv("KAVOR_FAMILY_SEEDS");
  const uint64_t last = env && std::atoi(env) > 0 ? static_cast<uint64_t>(std::atoi(env)) : 400;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = random_model(seed);
    double best = 0.0;
    const bool found = enumerate(f, &best);
    for (int level : {0, -1}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (level < 0 ? " default level" : " level 0"));
      const Result r = solve_at(f.lp, f.types, level, false);
      ASSERT_EQ(r.rc, 0);
      if (!found) {
        EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
        continue;
      }
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, best, 1e-7);
      EXPECT_TRUE(feasible(f.lp, f.types, r.x));
    }
    (found ? optimal : infeasible) += 1;
  }
  // The family holds both kinds.
  EXPECT_GT(optimal, 100);
  EXPECT_GT(infeasible, 20);
}

// Mixed models (some columns continuous, some costs zero, some bounds infinite): the
// default level must reach the optimum of level 0 with a point feasible as loaded.
TEST(ApiMipPresolveReductions, MixedFamilyMatchesLevelZero) {
  const char *env = std::getenv("KAVOR_FAMILY_SEEDS");
  const uint64_t last = env && std::atoi(env) > 0 ? static_cast<uint64_t>(std::atoi(env)) : 300;
  int compared = 0;
  // Beyond the range: 4852 (a bound pass that read rows stale after a fixing) and
  // 16603 (a forcing row taken over crossed bounds).
  std::vector<uint64_t> seeds;
  for (uint64_t seed = 1; seed <= last; ++seed) seeds.push_back(seed);
  seeds.push_back(4852);
  seeds.push_back(16603);
  for (uint64_t seed : seeds) {
    Family f = random_model(seed + 100000);
    Lcg g(seed + 7);
    for (int j = 0; j < f.lp.cols(); ++j) {
      const int k = g.next(0, 5);
      if (k <= 1) f.types[j] = 'C';
      if (k == 2) f.lp.c[j] = 0.0;
      // Wide ranges; open ones only on continuous columns.
      if (k == 3) f.lp.u[j] = f.types[j] == 'I' ? f.lp.l[j] + 40 : 1e30;
      if (k == 4) f.lp.l[j] = f.lp.l[j] - 0.5 * g.next(0, 1);
    }
    if (const char *t = std::getenv("KAVOR_FAMILY_TRACE")) {
      std::fprintf(stderr, "seed %d\n", static_cast<int>(seed));
      if (std::atoi(t) == static_cast<int>(seed)) {
        for (int j = 0; j < f.lp.cols(); ++j)
          std::fprintf(stderr, "x%d %c [%g, %g] c %g\n", j, f.types[j], f.lp.l[j], f.lp.u[j], f.lp.c[j]);
        for (int i = 0; i < f.lp.rows(); ++i) {
          for (int j = 0; j < f.lp.cols(); ++j) std::fprintf(stderr, " %g", f.lp.a[i][j]);
          std::fprintf(stderr, " %c %g\n", f.lp.types[i], f.lp.b[i]);
        }
        std::fprintf(stderr, "sense %d\n", f.lp.sense);
      }
    }
    const Result r0 = solve_at(f.lp, f.types, 0, false);
    const Result r1 = solve_at(f.lp, f.types, -1, false);
    SCOPED_TRACE("seed " + std::to_string(seed));
    ASSERT_EQ(r0.rc, 0);
    ASSERT_EQ(r1.rc, 0);
    if (r0.status != KX_STATUS_OPTIMAL) {
      EXPECT_NE(r1.status, KX_STATUS_OPTIMAL) << r0.status;
      continue;
    }
    EXPECT_EQ(r1.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r1.obj, r0.obj, 1e-6 * (1.0 + std::fabs(r0.obj)));
    EXPECT_TRUE(feasible(f.lp, f.types, r1.x));
    ++compared;
  }
  EXPECT_GT(compared, 50);
}

// Models the search without presolve once got wrong.  13912: max 2x0 - x1 - 2x2 + 2x3
// with x1 fixed at -1 by the root's dual step, so the objective step 2 came with the
// base 1 of the fixed column (the cutoff after the incumbent -1 then ruled out the
// optimum 1).  364: the same lattice cutoff after a heuristic's incumbent.  Both are
// solved without presolve and at the default level and compared with enumeration.
TEST(ApiMipPresolveReductions, ObjectiveLatticeCutoffKeepsOptimum) {
  {
    const kxtest::DenseLp lp = make(KX_MAX, {2, -1, -2, 2}, {{1, 0, -1, 0}, {0, 2, 3, 0}, {3, 0, -2, -1}},
                                    {0, 3, 3}, "GGE", {1, -1, -1, -1}, {3, 1, 3, 0});
    for (int level : {0, -1}) {
      SCOPED_TRACE(level);
      const Result r = solve_at(lp, "IIII", level, false);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, 1.0, 1e-9);
      EXPECT_TRUE(feasible(lp, "IIII", r.x));
    }
  }
  for (uint64_t seed : {364u, 13912u}) {
    const Family f = random_model(seed);
    double best = 0.0;
    ASSERT_TRUE(enumerate(f, &best));
    for (int level : {0, -1}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " level " + std::to_string(level));
      const Result r = solve_at(f.lp, f.types, level, false);
      ASSERT_EQ(r.rc, 0);
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, best, 1e-7);
      EXPECT_TRUE(feasible(f.lp, f.types, r.x));
    }
  }
}
