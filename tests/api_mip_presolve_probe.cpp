// MIP presolve probing ('pro') seen from KXsolveMIP: hand models whose reductions come
// from probing, checked against their optima at the probing level and at level 0, the
// log line of the pass, families of small models against enumeration, a stop asked
// while presolve runs, and the benchmark models with probing on and off.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"
#include "api_mip_presolve_family_models.h"

using namespace mipapi;
using namespace mipfam;

namespace {

// Binaries only: set rows, implications and a few general rows, so that probing finds
// fixings, equations and implications.
Family binary_model(uint64_t seed) {
  Lcg g(seed * 48271 + 11);
  Family f;
  const int n = g.next(3, 7), m = g.next(2, 6);
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  add_binaries(f, n, [&] { return g.next(-4, 4); });
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    const int kind = g.next(0, 3);
    const int a = g.next(0, n - 1), b = (a + g.next(1, n - 1)) % n;
    if (kind == 0) {
      // x_a + x_b <= 1 or >= 1, possibly on a complement.
      row[a] = 1, row[b] = g.next(0, 1) ? 1 : -1;
      f.lp.types += g.next(0, 1) ? 'L' : 'G';
      f.lp.b.push_back(row[b] > 0 ? 1 : 0);
    } else if (kind == 1) {
      // x_a - x_b <= 0 (an implication), sometimes both ways.
      row[a] = 1, row[b] = -1;
      f.lp.types += g.next(0, 3) ? 'L' : 'E';
      f.lp.b.push_back(0);
    } else {
      double sum = 0;
      for (int j = 0; j < n; ++j)
        if (g.next(0, 2) > 0) row[j] = g.next(-3, 3), sum += std::fabs(row[j]);
      f.lp.types += g.next(0, 2) ? 'L' : 'G';
      f.lp.b.push_back(g.next(-2, static_cast<int>(sum)));
    }
    f.lp.a.push_back(row);
  }
  return f;
}

// Each model at each level against its optimum.
void check_family(Family (*gen)(uint64_t), uint64_t last, const std::vector<int> &levels) {
  int optimal = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = gen(seed);
    dump_if_asked(f, seed);
    // The optimum by enumeration, or at level 0 for a large enumeration space.
    double size = 1.0, best = 0.0;
    for (int j = 0; j < f.lp.cols(); ++j) size *= f.lp.u[j] - f.lp.l[j] + 1.0;
    bool found;
    if (size <= 4e4) {
      found = enumerate(f, &best);
    } else {
      const Result r0 = solve_at(f.lp, f.types, 0, false);
      ASSERT_EQ(r0.rc, 0);
      found = r0.status == KX_STATUS_OPTIMAL;
      if (!found) {
        ASSERT_EQ(r0.status, KX_STATUS_INFEASIBLE);
      }
      best = r0.obj;
    }
    expect_enumerated(f, seed, found, best, levels);
    optimal += found;
  }
  EXPECT_GT(optimal, static_cast<int>(last / 5));
}

// count integer columns on [0, u] with u drawn from uMin..4 and costs from -3..3.
void add_integers(Family &f, Lcg &g, int count, int uMin) {
  for (int i = 0; i < count; ++i) {
    f.lp.l.push_back(0);
    f.lp.u.push_back(g.next(uMin, 4));
    f.lp.c.push_back(g.next(-3, 3));
    f.types += 'I';
  }
}

// Loose big-M rows x_i <= M y_i (M beyond x_i's reach), set rows between the switches,
// rows that bound sums of the switched integers and integral rows with a binary, some
// of them negated: rows whose binary coefficients probing can tighten.
Family bigm_model(uint64_t seed) {
  Lcg g(seed * 69621 + 5);
  Family f;
  const int nb = g.next(2, 4), nx = g.next(1, 3), n = nb + nx;
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  add_binaries(f, nb, [&] { return g.next(-4, 4); });
  add_integers(f, g, nx, 1);
  auto add_row = [&](std::vector<double> row, double b, char s) {
    if (g.next(0, 2) == 0) negate_row(row, b, s);
    f.lp.a.push_back(row);
    f.lp.b.push_back(b);
    f.lp.types += s;
  };
  for (int i = 0; i < nx; ++i) {
    std::vector<double> row(n, 0.0);
    row[nb + i] = 1, row[g.next(0, nb - 1)] = -(f.lp.u[nb + i] + g.next(0, 6));
    add_row(row, 0, 'L');
  }
  const int m = g.next(1, 4);
  for (int k = 0; k < m; ++k) {
    std::vector<double> row(n, 0.0);
    const int kind = g.next(0, 2);
    if (kind == 0) {
      const int a = g.next(0, nb - 1), b = (a + g.next(1, nb - 1)) % nb;
      row[a] = 1, row[b] = 1;
      add_row(row, 1, 'L');
    } else if (kind == 1) {
      double sum = 0;
      for (int i = 0; i < nx; ++i)
        if (g.next(0, 1)) row[nb + i] = 1, sum += f.lp.u[nb + i];
      row[g.next(0, nb - 1)] = g.next(1, 8);
      add_row(row, g.next(1, static_cast<int>(sum) + 8), 'L');
    } else {
      double sum = 0;
      for (int j = 0; j < n; ++j)
        if (g.next(0, 1)) row[j] = 2 * g.next(1, 2), sum += row[j] * f.lp.u[j];
      row[g.next(0, nb - 1)] = g.next(1, 5);
      add_row(row, g.next(0, static_cast<int>(sum) + 4), g.next(0, 3) ? 'L' : 'G');
    }
  }
  return f;
}

// Binaries y_i with integer partners p_i on [0, U]: p_i <= U y_i and p_i >= m y_i, rows
// in which a partner's coefficient is larger than the rest of the row needs, and in some
// models an integer z without an upper bound in two rows that only bound it below, whose
// cost keeps it low: the partner step of the coefficient tightening and the dual bound of
// the probing have work to do.
Family partner_model(uint64_t seed) {
  Lcg g(seed * 40503 + 29);
  Family f;
  const int nb = g.next(2, 3);
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  add_binaries(f, nb, [&] { return g.next(-4, 4); });
  add_integers(f, g, nb, 2);
  const bool free = g.next(0, 2) == 0;
  if (free) {
    f.lp.l.push_back(0);
    f.lp.u.push_back(1e30);
    f.lp.c.push_back(f.lp.sense == KX_MIN ? 2 : -2);
    f.types += 'I';
  }
  const int n = static_cast<int>(f.lp.l.size());
  auto add_row = [&](std::vector<double> row, double b, char s) {
    if (g.next(0, 2) == 0) negate_row(row, b, s);
    f.lp.a.push_back(row);
    f.lp.b.push_back(b);
    f.lp.types += s;
  };
  for (int i = 0; i < nb; ++i) {
    std::vector<double> up(n, 0.0), low(n, 0.0);
    up[nb + i] = 1, up[i] = -f.lp.u[nb + i];
    low[nb + i] = 1, low[i] = -g.next(1, static_cast<int>(f.lp.u[nb + i]));
    f.lp.a.push_back(up), f.lp.b.push_back(0), f.lp.types += 'L';
    f.lp.a.push_back(low), f.lp.b.push_back(0), f.lp.types += 'G';
  }
  for (int k = g.next(1, 3); k > 0; --k) {
    std::vector<double> row(n, 0.0);
    const int p = nb + g.next(0, nb - 1);
    for (int j = 0; j < nb; ++j)
      if (g.next(0, 1)) row[j] = g.next(1, 3);
    if (g.next(0, 1)) row[nb + (p - nb + 1) % nb] = 1;
    row[p] = -g.next(2, 6);
    add_row(row, g.next(0, 3), 'L');
  }
  if (free) {
    std::vector<double> lo(n, 0.0), hi(n, 0.0);
    lo[n - 1] = 1, lo[g.next(0, 2 * nb - 1)] = g.next(1, 3);
    add_row(lo, g.next(2, 6), 'G');
    hi[n - 1] = 1, hi[g.next(0, 2 * nb - 1)] = g.next(1, 3);
    add_row(hi, g.next(2, 8), 'G');
  }
  return f;
}

// Binaries in overlapping set rows (some on a complemented literal, some equalities)
// with a few knapsack rows: probe sides set whole set rows to 0, which set rows of the
// probed binary may hold alone or between two of them.
Family set_row_model(uint64_t seed) {
  Lcg g(seed * 16807 + 3);
  Family f;
  const int n = g.next(5, 8);
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  add_binaries(f, n, [&] { return g.next(-4, 4); });
  for (int i = g.next(3, 7); i > 0; --i) {
    std::vector<double> row(n, 0.0);
    double b = 1.0;
    for (int k = g.next(2, 5); k > 0; --k) {
      const int c = g.next(0, n - 1);
      if (row[c] != 0.0) continue;
      row[c] = g.next(0, 4) ? 1 : -1;
      if (row[c] < 0) b -= 1.0;
    }
    const int kind = g.next(0, 5);
    char s = kind == 0 ? 'E' : 'L';
    if (kind == 1) negate_row(row, b, s);
    f.lp.a.push_back(row), f.lp.b.push_back(b), f.lp.types += s;
  }
  for (int i = g.next(0, 2); i > 0; --i) {
    std::vector<double> row(n, 0.0);
    double sum = 0;
    for (int j = 0; j < n; ++j)
      if (g.next(0, 1)) row[j] = g.next(1, 4), sum += row[j];
    f.lp.a.push_back(row), f.lp.b.push_back(g.next(0, static_cast<int>(sum))), f.lp.types += 'L';
  }
  return f;
}

// Binaries x_i and c_i, integer columns k_i on [0, U] that variable-bound rows tie to an
// x and to a c (k <= U x, k <= U c or k <= U (1 - c), some of them loose), set rows and
// knapsack rows between the binaries that make one value of x fix c, and switch rows
// y1 + y2 <= A x over integers y: the rows of a column that a probe side fixes at 0,
// and the switch rows of the probed binary that can take it.
Family switched_model(uint64_t seed) {
  Lcg g(seed * 22695477 + 1);
  Family f;
  const int nx = g.next(1, 2), nc = g.next(1, 2), nk = g.next(1, 2), ny = g.next(0, 2);
  // (ny switched integers y and, in the switch row, some of the k.)
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  add_binaries(f, nx + nc, [&] { return g.next(-4, 4); });
  add_integers(f, g, nk + ny, 1);
  // A general integer h on [0, 2] that x_0 = 0 keeps at 0 and that bounds some k.
  const bool withH = g.next(0, 1) != 0;
  if (withH) f.lp.l.push_back(0), f.lp.u.push_back(2), f.lp.c.push_back(g.next(-2, 2)), f.types += 'I';
  const int n = nx + nc + nk + ny + (withH ? 1 : 0);
  auto add_row = [&](std::vector<double> row, double b, char s) {
    if (g.next(0, 3) == 0) negate_row(row, b, s);
    f.lp.a.push_back(row);
    f.lp.b.push_back(b);
    f.lp.types += s;
  };
  for (int i = 0; i < nk; ++i) {
    const int k = nx + nc + i;
    const double U = f.lp.u[k];
    std::vector<double> toX(n, 0.0), toC(n, 0.0);
    toX[k] = g.next(1, 2), toX[g.next(0, nx - 1)] = -(U + g.next(0, 1)) * toX[k];
    if (g.next(0, 1)) add_row(toX, 0, 'L');
    if (withH && g.next(0, 1)) {
      std::vector<double> toH(n, 0.0);
      toH[k] = 1, toH[n - 1] = -U;
      add_row(toH, 0, 'L');
      // A second row of k, on another x.
      std::vector<double> toLast(n, 0.0);
      toLast[k] = 1, toLast[nx - 1] = -U;
      add_row(toLast, 0, 'L');
      continue;
    }
    const int c = nx + g.next(0, nc - 1);
    toC[k] = g.next(0, 3) ? 1 : 2;
    const double M = U + g.next(-1, 1);
    if (g.next(0, 1)) toC[c] = -M, add_row(toC, 0, 'L');
    else toC[c] = M, add_row(toC, M, 'L');
  }
  for (int t = g.next(1, 3); t > 0; --t) {
    std::vector<double> row(n, 0.0);
    const int x = g.next(0, nx - 1), c = nx + g.next(0, nc - 1);
    const int kind = g.next(0, 2);
    if (kind == 0) row[x] = 1, row[c] = g.next(0, 1) ? 1 : -1, add_row(row, row[c] > 0 ? 1 : 0, 'L');
    else if (kind == 1) row[x] = 2, row[c] = 2, add_row(row, 3, 'L');
    else row[x] = -2, row[c] = 2, add_row(row, 1, 'L');
  }
  if (withH) {
    std::vector<double> row(n, 0.0);
    row[n - 1] = 1, row[0] = -2;
    add_row(row, 0, 'L');
  }
  if (ny > 0) {
    std::vector<double> row(n, 0.0);
    double sum = 0;
    for (int i = 0; i < ny; ++i) row[nx + nc + nk + i] = 1, sum += f.lp.u[nx + nc + nk + i];
    // Some k switched by the same row.
    for (int i = 0; i < nk; ++i)
      if (g.next(0, 1)) row[nx + nc + i] = 1, sum += f.lp.u[nx + nc + i];
    const int x = withH ? 0 : g.next(0, nx - 1);
    if (withH || g.next(0, 1)) row[x] = -(sum + (withH ? 0 : g.next(-1, 0))), add_row(row, 0, 'L');
    else row[x] = sum, add_row(row, sum, 'L');
  }
  for (int t = g.next(0, 2); t > 0; --t) {
    std::vector<double> row(n, 0.0);
    double sum = 0;
    for (int j = 0; j < n; ++j)
      if (g.next(0, 2) == 0) row[j] = g.next(1, 3), sum += row[j] * f.lp.u[j];
    add_row(row, g.next(0, static_cast<int>(sum)), 'L');
  }
  return f;
}

uint64_t family_size() {
  return mipfam::family_seeds(200);
}

int stop_at_presolve(KXmodel, int loc, void *) { return loc == KX_LOC_PRESOLVE ? 1 : 0; }

// Counts the calls at the presolve location and asks to stop at call number `stopAt`
// (0: never).
struct PresolveCalls {
  int calls = 0, stopAt = 0;
};
int stop_at_call(KXmodel, int loc, void *data) {
  PresolveCalls *p = static_cast<PresolveCalls *>(data);
  if (loc != KX_LOC_PRESOLVE) return 0;
  return ++p->calls == p->stopAt ? 1 : 0;
}

}  // namespace

// max x2 + x3 + x4 over binaries with x1 + x3 >= 1, x3 + x4 <= 1, x1 + x4 >= 1,
// x1 + x2 <= 1: x1 = 0 would force x3 = x4 = 1 against the second row, so probing fixes
// x1 = 1 and then x2 = 0; the optimum is 1.  The point is feasible in the loaded model.
TEST(ApiMipPresolveProbe, DownSideInfeasibleFixesTheBinary) {
  const kxtest::DenseLp lp = make(KX_MAX, {0, 1, 1, 1}, {{1, 0, 1, 0}, {0, 0, 1, 1}, {1, 0, 0, 1}, {1, 1, 0, 0}},
                                  {1, 1, 1, 1}, "GLGL", {0, 0, 0, 0}, {1, 1, 1, 1});
  expect_optimum(lp, "IIII", {4, -1, 0}, 4, 1.0, 1e-9, [&](const Result &r, int level) {
    EXPECT_NEAR(r.x[0], 1.0, 1e-9);
    EXPECT_NEAR(r.x[1], 0.0, 1e-9);
    if (level == 4) {
      const std::vector<LogLine> lines = log_table(log_text());
      auto it = std::find_if(lines.begin(), lines.end(), [](const LogLine &l) { return l.tag == "pro"; });
      ASSERT_NE(it, lines.end()) << log_text();
      ASSERT_NE(it, lines.begin());
      // x1 and x2 go; the set-up makes x3 + x4 <= 1 an equality (it is tight at some
      // optimum), so probing also finds x4 = 1 - x3.
      EXPECT_GE((it - 1)->cols - it->cols, 2) << log_text();
    }
  });
}

// Probing proves x2 = x1 (rows x2 - x1 >= 0 and <= 0) and x3 = 1 - x1 (rows x1 + x3 >= 1
// and <= 1): a column leaves the model through an equation (the other substitution
// would give a negative coefficient in x1 + x2 + x4 <= 2 and is refused), and the point
// comes back through it.  max -2 x1 + x2 + x3 + 3 x4.
TEST(ApiMipPresolveProbe, EquationsBetweenBinaries) {
  const kxtest::DenseLp lp =
      make(KX_MAX, {-2, 1, 1, 3}, {{-1, 1, 0, 0}, {-1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 1}},
           {0, 0, 1, 1, 2}, "GLGLL", {0, 0, 0, 0}, {1, 1, 1, 1});
  Family f{lp, "IIII"};
  double best = 0.0;
  ASSERT_TRUE(enumerate(f, &best));
  expect_optimum(lp, "IIII", {4, -1, 0}, 4, best, 1e-9, [&](const Result &, int level) {
    if (level == 4) {
      const std::vector<LogLine> lines = log_table(log_text());
      auto it = std::find_if(lines.begin(), lines.end(), [](const LogLine &l) { return l.tag == "pro"; });
      ASSERT_NE(it, lines.end()) << log_text();
      EXPECT_EQ(it->cols, 3) << log_text();
    }
  });
}

// k - 3 x_j = 2 with k integer on [0, 10]: probing finds that k takes 2 or 5 only and
// makes it a 0/1 column.  max k + y with k + 2 y <= 6: x_j = 1, k = 5, y = 0 gives 5.
TEST(ApiMipPresolveProbe, TwoValuedIntegerMapsBack) {
  const kxtest::DenseLp lp = make(KX_MAX, {0, 1, 1}, {{-3, 1, 0}, {0, 1, 2}}, {2, 6}, "EL", {0, 0, 0}, {1, 10, 1});
  expect_optimum(lp, "III", {4, -1, 0}, -5, 5.0, 1e-9, [&](const Result &r, int) {
    EXPECT_NEAR(r.x[0], 1.0, 1e-9);
    EXPECT_NEAR(r.x[1], 5.0, 1e-9);
  });
}

// min -5 x0 + 3 x1 + 2 x2 with -5 x0 + 6 x1 = 6 and x0 + x1 + x2 = 1, x0, x1 binary and
// x2 integer on [-1, 3]: the rows fix x1 = 1 and x0 = 0 before probing, and x2 = 0.
// Probing x2 at its upper side must not find that side infeasible through conflict
// edges of x1 taken from its first bounds.  The heuristics are off so that no
// incumbent hides a wrong verdict of presolve.
TEST(ApiMipPresolveProbe, BinaryFixedBeforeProbingKeepsTheOptimum) {
  const kxtest::DenseLp lp = make(KX_MIN, {-5, 3, 2}, {{-5, 6, 0}, {1, 1, 1}}, {6, 1}, "EE", {0, 0, -1}, {1, 1, 3});
  for (int level : {4, 0x24, -1}) {
    SCOPED_TRACE(level);
    const Result r = mipapi::solve_without_heuristics(lp, "III", level);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, 3.0, 1e-9);
    EXPECT_TRUE(feasible(lp, "III", r.x));
  }
}

TEST(ApiMipPresolveProbe, BinaryFamilyMatchesEnumeration) {
  check_family(binary_model, family_size(), {4, 4 | 2, -1, 0});
}

TEST(ApiMipPresolveProbe, GeneralFamilyMatchesEnumeration) {
  check_family(random_model, family_size(), {4, -1});
  check_family([](uint64_t s) { return structured_model(s, false); }, family_size() / 2, {4, -1});
  check_family([](uint64_t s) { return vb_group_model(s, true); }, family_size() / 2, {4, 4 | 0x400, -1});
}

TEST(ApiMipPresolveProbe, SetRowFamilyMatchesEnumeration) {
  check_family(set_row_model, family_size(), {4, 4 | 2, -1, 0});
}

TEST(ApiMipPresolveProbe, BigMFamilyMatchesEnumeration) {
  check_family(bigm_model, family_size(), {4 | 8, 4 | 8 | 2, -1, 0});
}

TEST(ApiMipPresolveProbe, SwitchedFamilyMatchesEnumeration) {
  check_family(switched_model, family_size(), {4, 4 | 0x100, 4 | 0x100 | 2, -1, 0});
}

TEST(ApiMipPresolveProbe, PartnerFamilyMatchesEnumeration) {
  check_family(partner_model, mipfam::family_seeds(300), {4 | 8, 4 | 8 | 2, -1, 0});
}

// The benchmark models at the default level and with probing off (bit 4 clear).
TEST(ApiMipPresolveProbe, BenchmarkOptimaWithAndWithoutProbing) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"p0033", 3089}, {"p0201", 7615}, {"p0548", 8691}};
  for (const auto &c : cases)
    for (int level : {1022, 1018}) {
      SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
      EnvModel em;
      ASSERT_EQ(KXreadMPSFile(em.model, (std::string(root) + "/mip/" + c.name + ".mps").c_str(), 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
      int status = 0;
      ASSERT_EQ(KXsolveMIP(em.model, &status), 0);
      ASSERT_EQ(status, KX_STATUS_OPTIMAL);
      double obj = 0.0;
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &obj), 0);
      EXPECT_NEAR(obj, c.optimum, 1e-6);
    }
}

// A stop asked at the presolve location ends the solve with 2023, and the host's
// bounds are those it loaded.
TEST(ApiMipPresolveProbe, StopDuringPresolveKeepsHostBounds) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  for (int level : {4, -1}) {
    SCOPED_TRACE(level);
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, (std::string(root) + "/mip/p0201.mps").c_str(), 0), 0);
    int n = 0;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n), 0);
    std::vector<double> l0(n), u0(n), l1(n), u1(n);
    ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          l0.data(), u0.data()),
              0);
    if (level >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
    }
    ASSERT_EQ(KXsetCallback(em.model, stop_at_presolve, nullptr), 0);
    EXPECT_EQ(KXsolveMIP(em.model, nullptr), KXERR_USER_INTERRUPT);
    ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          l1.data(), u1.data()),
              0);
    EXPECT_EQ(l0, l1);
    EXPECT_EQ(u0, u1);
  }
}

// A stop asked at any one of the presolve calls of a solve with probing alone (the
// probing pass polls while it sweeps) ends the solve with 2023 and leaves the host's
// bounds as loaded.
TEST(ApiMipPresolveProbe, StopAtEachPresolveCallKeepsHostBounds) {
  const char *root = std::getenv("KAVOR_DATA_DIR");
  if (!root || !*root) GTEST_SKIP() << "KAVOR_DATA_DIR is not set";
  const std::string file = std::string(root) + "/mip/p0201.mps";
  PresolveCalls all;
  {
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, file.c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 4), 0);
    ASSERT_EQ(KXsetCallback(em.model, stop_at_call, &all), 0);
    ASSERT_EQ(KXsolveMIP(em.model, nullptr), 0);
  }
  ASSERT_GT(all.calls, 1);
  for (int k = 1; k <= std::min(all.calls, 40); ++k) {
    SCOPED_TRACE(k);
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, file.c_str(), 0), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 4), 0);
    int n = 0;
    ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n), 0);
    std::vector<double> l0(n), u0(n), l1(n), u1(n);
    ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          l0.data(), u0.data()),
              0);
    PresolveCalls p;
    p.stopAt = k;
    ASSERT_EQ(KXsetCallback(em.model, stop_at_call, &p), 0);
    EXPECT_EQ(KXsolveMIP(em.model, nullptr), KXERR_USER_INTERRUPT);
    ASSERT_EQ(KXgetLPData(em.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          l1.data(), u1.data()),
              0);
    EXPECT_EQ(l0, l1);
    EXPECT_EQ(u0, u1);
  }
}
