// Cuts never cut off a solution.  A seeded family of small binary models (at most 12
// binaries: set rows, pair rows, knapsack rows beside GUBs, rows of one larger binary
// over unit ones, cardinality rows; integral, two-valued and irrational two-valued
// objectives) is solved by enumeration.  After the root cut rounds with the clique and
// objective bits (cut level 2 | 0x800, no heuristics, no presolve), every pool row and
// the root bounds hold at the optimal points, and every other feasible point satisfies
// every pool row outside the objective classes; KXsolveMIP reaches the enumerated
// optimum with the bits on and off.  KAVOR_CUT_VALIDITY_MODELS sets the number of
// models (default 150), KAVOR_CUT_VALIDITY_SEED the first seed, KAVOR_CUT_VALIDITY_LEVEL
// the root's cut level and KAVOR_CUT_VALIDITY_SOLVE (0) leaves the full solves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cgraph.h"
#include "mip/cuts/cut_rounds.h"
#include "unit_mip_support.h"

namespace {

struct Family {
  kxtest::DenseLp lp;
  int n = 0;
};

int env_int(const char *name, int fallback) {
  const char *v = std::getenv(name);
  if (!v || !*v) return fallback;
  return std::atoi(v);
}

// One random model of the family.
Family generate(unsigned seed) {
  std::mt19937 rng(seed);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Family f;
  const int n = uni(6, 12);
  f.n = n;
  kxtest::DenseLp &lp = f.lp;
  lp.sense = uni(0, 1) ? KX_MAX : KX_MIN;
  auto add_row = [&](const std::vector<double> &row, char type, double rhs) {
    lp.a.push_back(row);
    lp.types += type;
    lp.b.push_back(rhs);
  };
  std::vector<int> perm(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) perm[static_cast<size_t>(j)] = j;
  std::shuffle(perm.begin(), perm.end(), rng);
  // GUBs, a member sometimes complemented, sometimes an equality.
  const int gubs = uni(1, 3);
  for (int g = 0; g < gubs; ++g) {
    std::vector<double> row(static_cast<size_t>(n), 0.0);
    const int size = uni(2, 4);
    int neg = 0;
    for (int k = 0; k < size; ++k) {
      const int j = perm[static_cast<size_t>((g * 3 + k) % n)];
      const bool comp = uni(0, 5) == 0;
      row[static_cast<size_t>(j)] = comp ? -1.0 : 1.0;
      if (comp) ++neg;
    }
    add_row(row, uni(0, 4) == 0 ? 'E' : 'L', 1.0 - neg);
  }
  // Pair rows.
  for (int k = uni(0, 4); k > 0; --k) {
    std::vector<double> row(static_cast<size_t>(n), 0.0);
    const int i = uni(0, n - 1), j = (i + uni(1, n - 1)) % n;
    row[static_cast<size_t>(i)] = 1.0;
    row[static_cast<size_t>(j)] = uni(0, 2) == 0 ? -1.0 : 1.0;
    add_row(row, 'L', row[static_cast<size_t>(j)] > 0 ? 1.0 : 0.0);
  }
  // Knapsack rows over the GUB columns and others; sometimes a negative weight or a
  // covering row.
  for (int k = uni(1, 2); k > 0; --k) {
    std::vector<double> row(static_cast<size_t>(n), 0.0);
    double sum = 0.0;
    const int len = uni(4, std::min(n, 8));
    for (int q = 0; q < len; ++q) {
      const int j = perm[static_cast<size_t>((q * 2 + k) % n)];
      double w = uni(1, 9);
      if (uni(0, 7) == 0) w = -w;
      row[static_cast<size_t>(j)] = w;
      if (w > 0) sum += w;
    }
    if (uni(0, 4) == 0) {
      add_row(row, 'G', std::floor(0.25 * sum));
    } else {
      add_row(row, 'L', std::floor((0.35 + 0.3 * uni(0, 100) / 100.0) * sum));
    }
  }
  // One larger binary over unit ones: sum x_S <= k y.
  if (uni(0, 1)) {
    std::vector<double> row(static_cast<size_t>(n), 0.0);
    const int y = uni(0, n - 1);
    const int size = uni(2, 4);
    int placed = 0;
    for (int q = 0; q < n && placed < size; ++q) {
      const int j = perm[static_cast<size_t>(q)];
      if (j == y) continue;
      row[static_cast<size_t>(j)] = 1.0;
      ++placed;
    }
    row[static_cast<size_t>(y)] = -static_cast<double>(uni(std::max(1, placed - 1), placed));
    add_row(row, 'L', 0.0);
  }
  // A cardinality row.
  if (uni(0, 1)) {
    std::vector<double> row(static_cast<size_t>(n), 0.0);
    for (int q = 0; q < uni(3, n); ++q) row[static_cast<size_t>(perm[static_cast<size_t>(q)])] = uni(0, 4) ? 1.0 : -1.0;
    if (uni(0, 1)) add_row(row, 'L', 2.0);
    else add_row(row, 'G', 1.0);
  }
  // The objective: integral, two magnitudes on a grid, two magnitudes without one, or
  // one value.
  lp.c.assign(static_cast<size_t>(n), 0.0);
  const int kind = uni(0, 3);
  for (int j = 0; j < n; ++j) {
    const double sgn = uni(0, 3) == 0 ? -1.0 : 1.0;
    double v = 0.0;
    switch (kind) {
      case 0: v = uni(-9, 9); break;
      case 1: v = sgn * (uni(0, 1) ? 2.0 : 3.0); break;
      case 2: v = sgn * (uni(0, 1) ? 1.0 : 1.4142136); break;
      default: v = sgn; break;
    }
    lp.c[static_cast<size_t>(j)] = v;
  }
  lp.l.assign(static_cast<size_t>(n), 0.0);
  lp.u.assign(static_cast<size_t>(n), 1.0);
  return f;
}

struct Enumerated {
  std::vector<std::vector<double>> feasible;
  std::vector<std::vector<double>> optima;
  double optimum = 0.0;
};

bool row_holds(const std::vector<double> &a, char type, double b, const std::vector<double> &x) {
  double act = 0.0;
  for (size_t j = 0; j < a.size(); ++j) act += a[j] * x[j];
  if (type == 'L') return act <= b + 1e-9;
  if (type == 'G') return act >= b - 1e-9;
  return std::fabs(act - b) <= 1e-9;
}

Enumerated enumerate(const Family &f) {
  Enumerated e;
  const int n = f.n;
  const double s = f.lp.sense == KX_MAX ? -1.0 : 1.0;
  double best = 1e300;
  for (long p = 0; p < (1L << n); ++p) {
    std::vector<double> x(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) x[static_cast<size_t>(j)] = (p >> j) & 1;
    bool ok = true;
    for (size_t i = 0; i < f.lp.a.size() && ok; ++i) ok = row_holds(f.lp.a[i], f.lp.types[i], f.lp.b[i], x);
    if (!ok) continue;
    double z = 0.0;
    for (int j = 0; j < n; ++j) z += f.lp.c[static_cast<size_t>(j)] * x[static_cast<size_t>(j)];
    e.feasible.push_back(x);
    best = std::min(best, s * z);
  }
  e.optimum = s * best;
  for (const auto &x : e.feasible) {
    double z = 0.0;
    for (int j = 0; j < n; ++j) z += f.lp.c[static_cast<size_t>(j)] * x[static_cast<size_t>(j)];
    if (std::fabs(z - e.optimum) <= 1e-7) e.optima.push_back(x);
  }
  return e;
}

using miptest::PoolRow;

std::string describe(const PoolRow &r, const std::vector<double> &x) {
  std::string t;
  for (size_t k = 0; k < r.idx.size(); ++k) t += " " + std::to_string(r.val[k]) + "*x" + std::to_string(r.idx[k]);
  t += std::string(" ") + r.sense + " " + std::to_string(r.rhs) + " at";
  for (double v : x) t += " " + std::to_string(static_cast<int>(v));
  return t;
}

bool in_bounds(const std::vector<double> &x, const std::vector<double> &lb, const std::vector<double> &ub) {
  for (size_t j = 0; j < x.size(); ++j)
    if (x[j] < lb[j] - 1e-9 || x[j] > ub[j] + 1e-9) return false;
  return true;
}

// Every pair of literals that no feasible point sets true together (literal j: x_j = 1,
// n + j: x_j = 0) becomes an edge of a fresh conflict graph.
void exact_conflicts(BnbContext *ctx, const Family &f, const Enumerated &e) {
  const int n = f.n;
  cgraph_free(&ctx->conflict_graph);
  ctx->conflict_graph = cgraph_create(n, 4 * n * n + 10);
  ASSERT_NE(ctx->conflict_graph, nullptr);
  auto value = [&](const std::vector<double> &x, int l) { return l < n ? x[l] : 1.0 - x[l - n]; };
  for (int u = 0; u < 2 * n; ++u)
    for (int v = u + 1; v < 2 * n; ++v) {
      if (u % n == v % n) continue;
      bool together = false;
      for (const auto &x : e.feasible)
        if (value(x, u) == 1.0 && value(x, v) == 1.0) {
          together = true;
          break;
        }
      if (!together) (void)cgraph_add_edge(ctx->conflict_graph, u, v, 1, 0);
    }
}

// The root with its cut rounds, as the MIP driver runs it, and the checks of the pool.
// The tree presolve level is 0 at the root: probing may add conflicts that hold for
// some optimal point only, which the check of every feasible point cannot accept.  On
// every second seed the clique family works on the exact conflict graph.
void check_root(const Family &f, const Enumerated &e, unsigned seed, int cutLevel, int *withCuts) {
  miptest::MipWork t;
  bool open = false;
  t.open_cut_root(f.lp, std::string(static_cast<size_t>(f.n), 'B'), seed, &open);
  if (!open) return;
  BnbContext *ctx = t.ctx;
  if (seed % 2 == 0) exact_conflicts(ctx, f, e);
  KXmodel w = ctx->work_model;
  int cuts = 0;
  pool_get_count(w, &cuts, nullptr);
  const int room = ctx->cut_row_cap - cuts;
  int added = 0, secondary = 0, status = 0, result = 0;
  // The enumeration heuristic's rows cut off enumerated points by design: the checks
  // below are about the cut separators.
  ctx->enum_heu_mode = 0;
  (void)cut_root_cut_driver(ctx, &added, &secondary, room, std::max(ctx->extra_nnz, 0), ctx->max_cut_pass_top,
                            cutLevel, 0, &status, 1, 1, &result);
  ASSERT_EQ(status, 0) << "seed " << seed;
  const bool incumbent = ctx->bnb_status == 3;
  const bool incumbentOptimal = incumbent && std::fabs(ctx->incumbent_obj - e.optimum) <= 1e-6;
  if (result != 0) {
    // A root proven infeasible or cut off needs an incumbent at the optimum.
    EXPECT_TRUE(incumbentOptimal) << "seed " << seed << " result " << result;
    return;
  }
  const int n = f.n;
  std::vector<double> lb(w->padL, w->padL + n), ub(w->padU, w->padU + n);
  const std::vector<PoolRow> rows = miptest::read_pool_rows(w);
  if (!rows.empty()) *withCuts += 1;
  // The root's reductions may drop feasible points that some optimal point dominates,
  // and the cuts hold under the root bounds: an optimal point lies in those bounds and
  // satisfies every pool row (unless the incumbent already is optimal: the objective
  // rows may then exclude its value) ...
  if (!incumbentOptimal) {
    bool kept = false;
    for (const auto &x : e.optima) {
      if (!in_bounds(x, lb, ub)) continue;
      bool all = true;
      for (size_t k = 0; k < rows.size() && all; ++k) all = miptest::pool_row_violation(rows[k], x) <= 1e-6;
      kept = kept || all;
    }
    EXPECT_TRUE(kept) << "seed " << seed << ": no optimal point survives the root";
  }
  // ... and every feasible point in the root bounds satisfies every cut outside the
  // objective classes.
  for (const auto &x : e.feasible) {
    if (!in_bounds(x, lb, ub)) continue;
    for (size_t k = 0; k < rows.size(); ++k) {
      if (rows[k].cls == CUT_CLASS_OBJ) continue;
      EXPECT_LE(miptest::pool_row_violation(rows[k], x), 1e-6) << "seed " << seed << " cut " << k << " class " << rows[k].cls
                                             << " cuts off a feasible point:" << describe(rows[k], x);
    }
  }
}

double solve_with(const Family &f, int cutLevel, unsigned seed) {
  return miptest::solve_plain_mip(f.lp, std::string(static_cast<size_t>(f.n), 'B'), cutLevel, seed);
}

}  // namespace

TEST(MipCutValidity, RootCutsHoldAtEveryFeasiblePointAndSolvesReachTheOptimum) {
  const int models = std::max(1, env_int("KAVOR_CUT_VALIDITY_MODELS", 150));
  const unsigned first = static_cast<unsigned>(env_int("KAVOR_CUT_VALIDITY_SEED", 30000));
  int tried = 0, withCuts = 0;
  for (unsigned seed = first; tried < models; ++seed) {
    const Family f = generate(seed);
    const Enumerated e = enumerate(f);
    if (e.feasible.empty()) continue;
    ++tried;
    check_root(f, e, seed, env_int("KAVOR_CUT_VALIDITY_LEVEL", 2 | 0x800), &withCuts);
    if (env_int("KAVOR_CUT_VALIDITY_SOLVE", 1)) {
      for (int level : {0, 2, 2 | 0x800, -1})
        EXPECT_NEAR(solve_with(f, level, seed), e.optimum, 1e-6) << "seed " << seed << " cut level " << level;
    }
    if (::testing::Test::HasFailure()) break;
  }
  // The family must exercise the cuts, not only the relaxations: some models end the
  // root with pool rows (a run of a few seeds, as when one seed is replayed, need not).
  if (models >= 20) {
    EXPECT_GT(withCuts, models / 20) << withCuts << " of " << models;
  }
}
