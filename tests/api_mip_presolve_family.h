// Helpers of the MIP presolve tests through KXsolveMIP: the feasibility of a point in
// the model as loaded, one solve at a presolve level, the presolve table lines, and a
// seeded generator of small integer models with their optimum by enumeration.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
