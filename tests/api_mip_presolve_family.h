// Helpers of the MIP presolve tests through KXsolveMIP: the feasibility of a point in
// the model as loaded, one solve at a presolve level, the presolve table lines, and a
// seeded generator of small integer models with their optimum by enumeration.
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

inline Family dual_model(uint64_t seed) {
  Lcg g(seed * 7919 + 13);
  Family f;
  const int n = g.next(2, 5), m = g.next(1, 4);
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  for (int j = 0; j < n; ++j) {
    const bool isInt = g.next(0, 9) < 6;
    double l, u;
    if (isInt) {
      l = g.next(-2, 1);
      u = l + g.next(1, 5);
    } else {
      l = g.next(0, 3) == 0 ? -1 : 0;
      u = g.next(0, 4) == 0 ? 1e30 : l + g.next(1, 6);
    }
    f.lp.l.push_back(l);
    f.lp.u.push_back(u);
    f.lp.c.push_back(g.next(0, 3) == 0 ? 0.0 : g.next(-4, 4));
    f.types += isInt ? 'I' : 'C';
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    const bool even = g.next(0, 9) == 0;
    for (int j = 0; j < n; ++j)
      if (g.next(0, 4) < 3) row[j] = g.next(-3, 3) * (even ? 2 : 1);
    f.lp.a.push_back(row);
    f.lp.b.push_back(g.next(-3, 8));
    const int s = g.next(0, 9);
    f.lp.types += s < 3 ? 'E' : s < 6 ? 'L' : 'G';
  }
  // Continuous singletons, one per row at most, that can absorb the row's slack.
  for (int i = 0; i < m; ++i) {
    if (g.next(0, 1) == 0) continue;
    for (int r = 0; r < m; ++r) f.lp.a[r].push_back(r == i ? g.next(1, 2) * (g.next(0, 1) ? 1 : -1) : 0.0);
    f.lp.l.push_back(0.0);
    f.lp.u.push_back(g.next(0, 3) == 0 ? 1e30 : g.next(1, 6));
    f.lp.c.push_back(g.next(-2, 2));
    f.types += 'C';
  }
  return f;
}


// Models with variable-bound rows x <= u y (or x <= u (1 - y)) over binaries, equality
// knapsacks whose right-hand side some point meets, three-entry equalities whose two
// continuous singletons sum to a bounded column, and a few general rows.  With
// continuous false every column is integer and the optimum is enumerated.
inline Family structured_model(uint64_t seed, bool continuous) {
  Lcg g(seed * 104729 + 7);
  Family f;
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  const int nb = g.next(1, 2), ng = g.next(2, continuous ? 4 : 3);
  auto add_col = [&](double l, double u, char t) {
    f.lp.l.push_back(l);
    f.lp.u.push_back(u);
    f.lp.c.push_back(g.next(0, 4) == 0 ? 0.0 : g.next(-4, 4));
    f.types += t;
    for (auto &row : f.lp.a) row.push_back(0.0);
    return static_cast<int>(f.lp.l.size()) - 1;
  };
  auto add_row = [&](std::vector<double> row, char sense, double b) {
    row.resize(f.lp.l.size(), 0.0);
    f.lp.a.push_back(row);
    f.lp.types += sense;
    f.lp.b.push_back(b);
  };
  std::vector<int> bins, gens;
  for (int k = 0; k < nb; ++k) bins.push_back(add_col(0, 1, 'I'));
  for (int k = 0; k < ng; ++k) {
    const bool c = continuous && g.next(0, 1) == 0;
    const double l = g.next(0, 3) == 0 ? g.next(-1, 1) : 0;
    gens.push_back(add_col(l, l + g.next(1, continuous ? 5 : 3), c ? 'C' : 'I'));
  }
  // A point that the knapsacks and the variable-bound rows are built around.
  std::vector<double> pt(f.lp.l.size());
  for (size_t j = 0; j < pt.size(); ++j) pt[j] = f.lp.l[j] + g.next(0, static_cast<int>(f.lp.u[j] - f.lp.l[j]));
  for (int x : gens) {
    if (g.next(0, 1) == 0) continue;
    const int y = bins[g.next(0, nb - 1)];
    std::vector<double> row(f.lp.l.size(), 0.0);
    const double u = f.lp.u[x];
    row[x] = 1;
    if (g.next(0, 1)) {
      row[y] = -u;
      add_row(row, 'L', 0);
    } else {
      row[y] = u;
      add_row(row, 'L', u);
    }
  }
  for (int t = g.next(0, 2); t > 0; --t) {
    std::vector<double> row(f.lp.l.size(), 0.0);
    double b = 0;
    for (size_t j = 0; j < row.size(); ++j)
      if (g.next(0, 2) == 0) row[j] = g.next(-3, 3), b += row[j] * pt[j];
    add_row(row, 'E', b + (g.next(0, 5) == 0 ? 1 : 0));
  }
  if (continuous && g.next(0, 1) == 0) {
    // x1 + x2 - x3 = 0 with singletons x1, x2 and x3 bounded by a binary.
    const int x3 = add_col(0, g.next(4, 10), 'C');
    const int x1 = add_col(0, g.next(1, 4), 'C'), x2 = add_col(0, g.next(1, 6), 'C');
    std::vector<double> row(f.lp.l.size(), 0.0);
    row[x1] = 1;
    row[x2] = 1;
    row[x3] = -1;
    add_row(row, 'E', 0);
    std::vector<double> vb(f.lp.l.size(), 0.0);
    vb[x3] = 1;
    vb[bins[0]] = -f.lp.u[x3];
    add_row(vb, 'L', 0);
    std::vector<double> other(f.lp.l.size(), 0.0);
    other[x3] = 1;
    other[gens[0]] = g.next(-2, 2);
    add_row(other, g.next(0, 1) ? 'L' : 'G', g.next(0, 6));
  }
  if (continuous && g.next(0, 2) == 0) {
    // x >= u_t y_t (or x <= b_t - a_t y_t) over new binaries that a set row ties.
    const int x = add_col(0, 10, 'C');
    const bool lower = g.next(0, 1) == 0;
    std::vector<int> ys;
    for (int t = g.next(2, 3); t > 0; --t) ys.push_back(add_col(0, 1, 'I'));
    for (int y : ys) {
      std::vector<double> row(f.lp.l.size(), 0.0);
      row[x] = 1;
      if (lower) {
        row[y] = -g.next(1, 6);
        add_row(row, 'G', 0);
      } else {
        row[y] = g.next(1, 4);
        add_row(row, 'L', g.next(5, 9));
      }
    }
    std::vector<double> set(f.lp.l.size(), 0.0);
    for (int y : ys) set[y] = 1;
    const int kind = g.next(0, 2);
    add_row(set, kind == 0 ? 'E' : kind == 1 ? 'G' : 'L', kind == 0 ? 1 : g.next(1, 2));
    std::vector<double> link(f.lp.l.size(), 0.0);
    link[x] = 1;
    link[gens[0]] = g.next(-2, 2);
    add_row(link, g.next(0, 1) ? 'L' : 'G', g.next(0, 8));
  }
  for (int t = g.next(1, 2); t > 0; --t) {
    std::vector<double> row(f.lp.l.size(), 0.0);
    for (size_t j = 0; j < row.size(); ++j)
      if (g.next(0, 2) > 0) row[j] = g.next(-3, 3);
    const int s = g.next(0, 2);
    add_row(row, s == 0 ? 'E' : s == 1 ? 'L' : 'G', g.next(-2, 6));
  }
  return f;
}

// Models built around the structures of the variable-bound group and its neighbours,
// each placed at random around a point that satisfies it: switching rows of a binary
// that share columns with each other and with bound rows x <= u y; unit binaries
// bounded by a larger one; a binary in its bound row and a three-entry set row only; a
// bound by the complement of a binary; variable lower bounds over a set row (some on
// complements); two-column rows bounding one column from the same side; an equality
// with two continuous singletons; an equality knapsack over a switched column; a general
// integer tied to a binary and a partner column; and a few general rows.  With
// integers set, every column is integer on a small range (the optimum is enumerated).
inline Family vb_group_model(uint64_t seed, bool integers) {
  Lcg g(seed * 2654435761ULL + 17);
  Family f;
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  std::vector<double> pt;
  auto col = [&](double l, double u, char t, double v) {
    if (integers) t = 'I';
    f.lp.l.push_back(l);
    f.lp.u.push_back(u);
    f.lp.c.push_back(g.next(0, 3) == 0 ? 0.0 : g.next(-4, 4));
    f.types += t;
    for (auto &row : f.lp.a) row.push_back(0.0);
    pt.push_back(v);
    return static_cast<int>(pt.size()) - 1;
  };
  auto bin = [&]() { return col(0, 1, 'I', g.next(0, 1)); };
  // Adds a row that pt meets: 'E' exactly, an inequality with a random slack unless tight.
  auto row = [&](std::vector<std::pair<int, double>> terms, char sense, bool tight, double b = 0.0, bool useB = false) {
    std::vector<double> r(pt.size(), 0.0);
    double act = 0.0;
    for (auto &t : terms) r[t.first] += t.second, act += t.second * pt[t.first];
    if (!useB) {
      b = act;
      if (!tight && sense == 'L') b += g.next(0, 2);
      if (!tight && sense == 'G') b -= g.next(0, 2);
    }
    f.lp.a.push_back(r);
    f.lp.types += sense;
    f.lp.b.push_back(b);
  };
  const int parts = g.next(2, 4);
  for (int part = 0; part < parts; ++part) {
    switch (g.next(0, 10)) {
      case 0: {
        // Switching rows of y sharing columns, and bound rows of some of them.
        const int y = bin();
        std::vector<int> xs;
        for (int t = g.next(2, 4); t > 0; --t) {
          const double u = g.next(1, 3);
          xs.push_back(col(0, u, g.next(0, 1) ? 'C' : 'I', pt[y] ? g.next(0, static_cast<int>(u)) : 0));
        }
        for (int q = g.next(1, 2); q > 0; --q) {
          std::vector<std::pair<int, double>> t;
          double M = 0;
          for (int x : xs)
            if (g.next(0, 2) > 0) t.push_back({x, 1.0}), M += f.lp.u[x];
          if (t.empty()) continue;
          t.push_back({y, -(M + g.next(0, 1))});
          row(t, 'L', true, 0.0, true);
        }
        for (int x : xs)
          if (g.next(0, 1)) row({{x, 1.0}, {y, -f.lp.u[x]}}, 'L', true, 0.0, true);
        break;
      }
      case 1: {
        // Unit binaries bounded by a larger binary, in two overlapping rows.
        const int w = bin();
        std::vector<int> ys;
        for (int t = g.next(3, 4); t > 0; --t) ys.push_back(col(0, 1, 'I', pt[w] ? g.next(0, 1) : 0));
        for (int q = 0; q < 2; ++q) {
          std::vector<std::pair<int, double>> t;
          for (size_t i = q; i < ys.size(); ++i) t.push_back({ys[i], 1.0});
          t.push_back({w, -static_cast<double>(t.size())});
          row(t, 'L', true, 0.0, true);
        }
        // One of them cannot be 1 with another: a pair row.
        row({{ys[0], 1.0}, {ys[1], 1.0}}, 'L', false, 1.0 + (pt[ys[0]] + pt[ys[1]] > 1 ? 1 : 0), true);
        break;
      }
      case 2: {
        // A binary in its bound row and a three-entry set row only.
        const int c1 = bin(), c2 = col(0, 1, 'I', pt[c1] ? 0 : g.next(0, 1));
        const int y = col(0, 1, 'I', 1 - pt[c1] - pt[c2]);
        f.lp.c[y] = 0.0;
        const double u = g.next(1, 4);
        const int x = col(0, u, g.next(0, 1) ? 'C' : 'I', pt[y] ? g.next(0, static_cast<int>(u)) : 0);
        row({{x, 1.0}, {y, -u}}, 'L', true, 0.0, true);
        row({{y, 1.0}, {c1, 1.0}, {c2, 1.0}}, 'E', true, 1.0, true);
        row({{c1, 1.0}, {x, g.next(-1, 1)}}, g.next(0, 1) ? 'L' : 'G', false);
        break;
      }
      case 3: {
        // x <= u (1 - y), y in one more row with a binary.
        const int y = bin(), w = bin();
        const double u = g.next(1, 5);
        const int x = col(0, u, g.next(0, 1) ? 'C' : 'I', pt[y] ? 0 : g.next(0, static_cast<int>(u)));
        row({{x, 1.0}, {y, u}}, 'L', true, u, true);
        row({{y, 1.0}, {w, 1.0}}, 'L', false, 1.0 + (pt[y] + pt[w] > 1 ? 1 : 0), true);
        break;
      }
      case 4: {
        // Variable lower bounds x >= u y (or u (1 - y)) over binaries of a set row.
        std::vector<int> ys;
        std::vector<double> us;
        std::vector<bool> comp;
        double need = 0;
        for (int t = g.next(2, 3); t > 0; --t) {
          ys.push_back(bin());
          us.push_back(g.next(1, 6));
          comp.push_back(g.next(0, 3) == 0);
          need = std::max(need, us.back() * (comp.back() ? 1 - pt[ys.back()] : pt[ys.back()]));
        }
        const int x = col(0, 8, g.next(0, 2) ? 'C' : 'I', std::min(8.0, need + g.next(0, 1)));
        for (size_t t = 0; t < ys.size(); ++t) {
          if (us[t] > f.lp.u[x]) us[t] = f.lp.u[x];
          if (comp[t]) row({{x, 1.0}, {ys[t], us[t]}}, 'G', true, us[t], true);
          else row({{x, 1.0}, {ys[t], -us[t]}}, 'G', true, 0.0, true);
        }
        std::vector<std::pair<int, double>> set;
        for (int y : ys) set.push_back({y, 1.0});
        const int k = g.next(0, 2);
        row(set, k == 0 ? 'E' : k == 1 ? 'G' : 'L', k == 0);
        break;
      }
      case 5: {
        // Two-column rows x <= b - a y over binaries on one column, a set row over them
        // and a row that links x with them.
        const int x = col(0, 10, g.next(0, 2) ? 'C' : 'I', 0);
        std::vector<int> ys;
        double cap = 10;
        for (int t = g.next(2, 3); t > 0; --t) {
          const int y = bin();
          ys.push_back(y);
          const double a = g.next(1, 4), b = g.next(5, 9);
          cap = std::min(cap, b - a * pt[y]);
          row({{x, 1.0}, {y, a}}, 'L', false, b, true);
        }
        pt[x] = std::max(0.0, std::floor(cap));
        std::vector<std::pair<int, double>> set, link = {{x, 1.0}};
        for (int y : ys) set.push_back({y, 1.0}), link.push_back({y, static_cast<double>(g.next(-3, 3))});
        row(set, g.next(0, 1) ? 'G' : 'L', false);
        row(link, g.next(0, 1) ? 'L' : 'G', false);
        break;
      }
      case 6: {
        // An equality with two continuous singletons and a general rest.
        const int z = col(0, 3, 'I', g.next(0, 3));
        const double u1 = g.next(1, 4), u2 = g.next(1, 4);
        const int x1 = col(0, u1, 'C', 0), x2 = col(0, u2, 'C', 0);
        const double a1 = g.next(0, 1) ? 1.5 : -1, a2 = g.next(0, 1) ? 0.7 : -2;
        pt[x1] = integers ? g.next(0, static_cast<int>(u1)) : u1 * 0.5;
        pt[x2] = integers ? g.next(0, static_cast<int>(u2)) : u2 * 0.25;
        row({{x1, a1}, {x2, a2}, {z, 1.0}}, 'E', true);
        row({{z, 1.0}, {0, g.next(-1, 1)}}, g.next(0, 1) ? 'L' : 'G', false);
        break;
      }
      case 7: {
        // An equality knapsack x + x2 = 3 y1 + a y2 over a column that a binary switches
        // (x = 0 or x >= v); the positive side never covers both steps.
        const int b = bin();
        const double v = g.next(1, 4), a = g.next(4, 5);
        const int x = col(0, 5, 'I', 0), x2 = col(0, 1, 'I', g.next(0, 1));
        const int y1 = col(0, 1, 'I', 0), y2 = col(0, 1, 'I', 0);
        // One of the steps, when x can take what x2 leaves of it.
        const int pick = g.next(0, 2);
        const double need = pick == 1 ? 3 : pick == 2 ? a : 0;
        if (need > 0 && need - pt[x2] >= v) {
          pt[x] = need - pt[x2];
          pt[b] = 1;
          pt[pick == 1 ? y1 : y2] = 1;
        } else {
          pt[x2] = 0;
          pt[b] = 0;
        }
        row({{x, 1.0}, {b, -5.0}}, 'L', true, 0.0, true);
        row({{x, 1.0}, {b, -v}}, 'G', true, 0.0, true);
        row({{x, 1.0}, {x2, 1.0}, {y1, -3.0}, {y2, -a}}, 'E', true, 0.0, true);
        break;
      }
      case 8: {
        // A general integer x <= 3 c1 tied to c2: x <= c2 and c2 <= x + 1 - c1.
        const int c1 = bin();
        const int x = col(0, 3, 'I', pt[c1] ? g.next(0, 3) : 0);
        const int c2 = col(0, 3, 'I', pt[c1] ? pt[x] : g.next(0, 1));
        row({{x, 1.0}, {c1, -3.0}}, 'L', true, 0.0, true);
        row({{x, 1.0}, {c2, -1.0}}, 'L', true, 0.0, true);
        row({{x, -1.0}, {c2, 1.0}, {c1, 1.0}}, 'L', true, 1.0, true);
        break;
      }
      case 9: {
        // x = min(l1, l2) through x <= l1, x <= l2 and x >= l1 + l2 - 1, l a binary or
        // its complement.
        const int y1 = bin(), y2 = bin();
        const bool c1 = g.next(0, 1), c2 = g.next(0, 1);
        const double l1 = c1 ? 1 - pt[y1] : pt[y1], l2 = c2 ? 1 - pt[y2] : pt[y2];
        const int x = col(0, 1, g.next(0, 1) ? 'C' : 'I', std::min(l1, l2));
        if (g.next(0, 2)) f.lp.c[x] = 0.0;
        // l = y: x - y <= 0; l = 1 - y: x + y <= 1.
        row({{x, 1.0}, {y1, c1 ? 1.0 : -1.0}}, 'L', true, c1 ? 1.0 : 0.0, true);
        row({{x, 1.0}, {y2, c2 ? 1.0 : -1.0}}, 'L', true, c2 ? 1.0 : 0.0, true);
        // x - l1 - l2 >= -1.
        row({{x, 1.0}, {y1, c1 ? 1.0 : -1.0}, {y2, c2 ? 1.0 : -1.0}}, 'G', true, -1.0 + (c1 ? 1 : 0) + (c2 ? 1 : 0),
            true);
        row({{y1, 1.0}, {y2, static_cast<double>(g.next(-2, 2))}}, g.next(0, 1) ? 'L' : 'G', false);
        break;
      }
      default: {
        // x in [0, 3] stopped at 0 or 3 by x - 3z >= 0 rows, and a row the other way.
        const int z1 = bin(), z2 = bin();
        const int x = col(0, 3, 'I', pt[z1] || pt[z2] ? 3 : 0);
        const int w1 = bin(), w2 = bin();
        if (pt[x] > 0) pt[w2] = 1;
        row({{x, 1.0}, {z1, -3.0}}, 'G', true, 0.0, true);
        row({{x, 1.0}, {z2, -3.0}}, 'G', true, 0.0, true);
        row({{x, 1.0}, {w1, -1.0}, {w2, -static_cast<double>(g.next(3, 5))}}, 'L', true, 0.0, true);
        break;
      }
    }
  }
  // General rows over everything.
  for (int t = g.next(0, 2); t > 0; --t) {
    std::vector<std::pair<int, double>> terms;
    for (size_t j = 0; j < pt.size(); ++j)
      if (g.next(0, 3) == 0) terms.push_back({static_cast<int>(j), static_cast<double>(g.next(-3, 3))});
    const int s = g.next(0, 2);
    row(terms, s == 0 ? 'E' : s == 1 ? 'L' : 'G', false);
  }
  return f;
}

}  // namespace mipfam
