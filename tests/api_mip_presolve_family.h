// Helpers of the MIP presolve tests through KXsolveMIP: the feasibility of a point in
// the model as loaded, one solve at a presolve level, the presolve table lines, and a
// seeded generator of small integer models with their optimum by enumeration (the
// structured generators are in api_mip_presolve_family_models.h).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "api_mip_support.h"

namespace mipfam {

using mipapi::Result;

inline std::string &log_text() {
  static std::string text;
  return text;
}
inline void keep_log(KXmodel, const char *line, void *) { log_text() += line; }

// The first four counts of the presolve log's "New. size" line: rows, columns, nonzeros
// and, for a nonlinear model, the nonlinear nonzeros.  False when the line is missing.
inline bool new_size_counts(const std::string &text, int out[4]) {
  const size_t at = text.find("New. size");
  if (at == std::string::npos) return false;
  const size_t colon = text.find(':', at);
  if (colon == std::string::npos) return false;
  return std::sscanf(text.c_str() + colon + 1, "%d, %d, %d, %d", &out[0], &out[1], &out[2], &out[3]) == 4;
}

// The point meets the loaded rows, bounds and integrality.
inline ::testing::AssertionResult feasible(const kxtest::DenseLp &lp, const std::string &types,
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

inline Result solve_at(const kxtest::DenseLp &lp, const std::string &types, int level, bool log,
                int *branches = nullptr) {
  ::EnvModel em;
  Result r;
  if (mipapi::load_mip(em.model, lp, types) != 0) return r;
  if (level >= 0) KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level);
  if (log) {
    log_text().clear();
    KXsetModelLogfunc(em.model, keep_log, nullptr);
    KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREPRINTLEVEL, 1);
  }
  r = mipapi::solve(em.model);
  if (branches) KXgetInfo(em.model, KX_IINFO_MIP_BRANCHCOUNT, branches);
  return r;
}

// A presolve table line with the tag and the row count.
inline bool has_line(const std::string &text, const char *tag, int rows) {
  for (size_t p = text.find("\n "); p != std::string::npos; p = text.find("\n ", p + 1)) {
    char t[8] = "";
    unsigned r = 0;
    if (std::sscanf(text.c_str() + p, "\n %3s %u", t, &r) == 2 && std::string(t) == tag &&
        (rows < 0 || static_cast<int>(r) == rows))
      return true;
  }
  return false;
}

// The table lines of the presolve log in their order: tag, rows and columns.
struct LogLine {
  std::string tag;
  int rows, cols;
};
inline std::vector<LogLine> log_table(const std::string &text) {
  std::vector<LogLine> out;
  for (size_t p = text.find("\n "); p != std::string::npos; p = text.find("\n ", p + 1)) {
    char t[8] = "";
    unsigned r = 0, c = 0;
    if (std::sscanf(text.c_str() + p, "\n %7s %u %u", t, &r, &c) == 3)
      out.push_back({t, static_cast<int>(r), static_cast<int>(c)});
  }
  return out;
}

// A log level never solved at.
constexpr int kNoLog = -2;

// Solves a hand model at each presolve level (-1: the default; the log kept at logLevel
// only) and checks the optimum obj at a point feasible in the loaded model; more(r, level)
// adds the checks of the model.  A fatal failure ends the loop.
template <class More>
void expect_optimum(const kxtest::DenseLp &lp, const std::string &types, std::initializer_list<int> levels,
                    int logLevel, double obj, double tol, More more) {
  for (int level : levels) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Result r = solve_at(lp, types, level, level == logLevel);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, obj, tol);
    EXPECT_TRUE(feasible(lp, types, r.x));
    more(r, level);
    if (::testing::Test::HasFatalFailure()) return;
  }
}
inline void expect_optimum(const kxtest::DenseLp &lp, const std::string &types, std::initializer_list<int> levels,
                           int logLevel, double obj, double tol) {
  expect_optimum(lp, types, levels, logLevel, obj, tol, [](const Result &, int) {});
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

inline kxtest::DenseLp make(int sense, std::vector<double> c, std::vector<std::vector<double>> a,
                     std::vector<double> b, const char *rt, std::vector<double> l,
                     std::vector<double> u) {
  return kxtest::dense_lp(sense, std::move(c), std::move(a), std::move(b), rt, std::move(l),
                         std::move(u));
}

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
// Appends n binary columns whose costs cost() draws in column order.
template <class Cost>
void add_binaries(Family &f, int n, Cost cost) {
  for (int j = 0; j < n; ++j) {
    f.lp.l.push_back(0);
    f.lp.u.push_back(1);
    f.lp.c.push_back(cost());
    f.types += 'I';
  }
}
// The row a.x (s) b multiplied by -1: its right-hand side and sense follow.
inline void negate_row(std::vector<double> &row, double &b, char &s) {
  for (double &v : row) v = -v;
  b = -b;
  s = s == 'L' ? 'G' : s == 'G' ? 'L' : s;
}

inline Family random_model(uint64_t seed) {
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
inline bool enumerate(const Family &f, double *best) {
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

// Solves f at each presolve level (-1: the default) and checks it against its
// enumeration: infeasible when nothing was found, else the optimum best at a point
// feasible in the loaded model.
// r against a reference solve or enumeration: no optimum where the reference has none
// (found false), else the optimum best to tol (relative) at a point feasible as loaded,
// with the status `solved` (a relaxation solved only locally gives
// KX_STATUS_LOCAL_OPTIMAL).
inline void expect_reference(const Family &f, const Result &r, bool found, double best, double tol,
                             int solved = KX_STATUS_OPTIMAL) {
  ASSERT_EQ(r.rc, 0);
  if (!found) {
    EXPECT_NE(r.status, KX_STATUS_OPTIMAL);
    return;
  }
  ASSERT_EQ(r.status, solved);
  EXPECT_NEAR(r.obj, best, tol * (1.0 + std::fabs(best)));
  EXPECT_TRUE(feasible(f.lp, f.types, r.x));
}

inline void expect_enumerated(const Family &f, uint64_t seed, bool found, double best,
                              const std::vector<int> &levels) {
  for (int level : levels) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " level " + std::to_string(level));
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
}

// Solves f without MIP presolve and at each of the levels (the default level unless
// given): where the first finds an optimum each other finds the same one at a point
// feasible in the model as loaded, and where it finds none the others do not either.
// *compared counts the seeds whose optimum was compared.
inline void expect_same_as_level_zero(const Family &f, uint64_t seed, int *compared,
                                      std::initializer_list<int> levels = {-1}) {
  const Result r0 = solve_at(f.lp, f.types, 0, false);
  SCOPED_TRACE("seed " + std::to_string(seed));
  ASSERT_EQ(r0.rc, 0);
  for (int level : levels) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Result r1 = solve_at(f.lp, f.types, level, false);
    ASSERT_EQ(r1.rc, 0);
    if (r0.status != KX_STATUS_OPTIMAL) {
      EXPECT_NE(r1.status, KX_STATUS_OPTIMAL) << r0.status;
      continue;
    }
    ASSERT_EQ(r1.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r1.obj, r0.obj, 1e-6 * (1.0 + std::fabs(r0.obj)));
    EXPECT_TRUE(feasible(f.lp, f.types, r1.x));
  }
  *compared += r0.status == KX_STATUS_OPTIMAL;
}

inline void dump_if_asked(const Family &f, uint64_t seed);

// The seed count of a family test: KAVOR_FAMILY_SEEDS when it holds a positive number
// (a longer run while developing), else the test's own count.
inline uint64_t family_seeds(uint64_t fallback) {
  const char *env = std::getenv("KAVOR_FAMILY_SEEDS");
  return env && std::atoi(env) > 0 ? static_cast<uint64_t>(std::atoi(env)) : fallback;
}

// The members 1 .. KAVOR_FAMILY_SEEDS (fallback seeds) of gen, each checked against its
// enumeration at the levels; the number of feasible members.
template <class Gen>
int expect_family_enumerated(Gen gen, uint64_t seeds, const std::vector<int> &levels) {
  const uint64_t last = family_seeds(seeds);
  int feasible = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = gen(seed);
    dump_if_asked(f, seed);
    double best = 0.0;
    const bool found = enumerate(f, &best);
    expect_enumerated(f, seed, found, best, levels);
    if (::testing::Test::HasFatalFailure()) break;
    feasible += found;
  }
  return feasible;
}

// With KAVOR_FAMILY_DUMP set to the seed, the model goes to stderr (for tracing a
// family member by hand).
inline void dump_if_asked(const Family &f, uint64_t seed) {
  const char *d = std::getenv("KAVOR_FAMILY_DUMP");
  if (!d || std::strtoull(d, nullptr, 10) != seed) return;
  for (int j = 0; j < f.lp.cols(); ++j)
    std::fprintf(stderr, "x%d %c [%g, %g] c %g\n", j, f.types[j], f.lp.l[j], f.lp.u[j], f.lp.c[j]);
  for (int i = 0; i < f.lp.rows(); ++i) {
    for (int j = 0; j < f.lp.cols(); ++j) std::fprintf(stderr, " %g", f.lp.a[i][j]);
    std::fprintf(stderr, " %c %g\n", f.lp.types[i], f.lp.b[i]);
  }
  std::fprintf(stderr, "sense %d\n", f.lp.sense);
}

}  // namespace mipfam
