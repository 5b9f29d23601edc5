// Validity of the tableau, knapsack and row cuts on mixed-integer models: on a seeded
// family of small models (integer columns in [0, 3], continuous columns in [0, 10]) the
// optimum comes from enumerating the integer points and solving the LP over the
// continuous columns for each.  After the root rounds with the knapsack cover,
// coefficient-reduction, divisor, Gomory and mixed-integer Gomory families, every cut in
// the pool holds at every optimal point found so, and the whole solve reaches the
// enumerated optimum.  KAVOR_MIXED_VALIDITY_SEEDS lengthens the family.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/prop/bb_lpdata.h"
#include "unit_mip_support.h"

namespace {

constexpr int kCutLevel = 8 | 0x200 | 0x400 | 0x1000 | 0x4000;

struct Lcg {
  uint64_t s;
  explicit Lcg(uint64_t seed) : s(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  int next(int lo, int hi) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + static_cast<int>((s >> 33) % static_cast<uint64_t>(hi - lo + 1));
  }
};

struct Model {
  kxtest::DenseLp lp;
  std::string types;
  std::vector<int> ints;
};

// Up to 8 integer columns (bounds inside [0, 3], at most 512 integer points) and up to 4
// continuous columns in [0, 10]; rows with small coefficients, some of them halves.
Model random_model(uint64_t seed) {
  Lcg g(seed);
  Model md;
  kxtest::DenseLp &lp = md.lp;
  const int ni = g.next(1, 8), nc = g.next(0, 4), m = g.next(1, 5);
  lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  long points = 1;
  for (int j = 0; j < ni + nc; ++j) {
    const bool integer = j < ni;
    lp.l.push_back(0);
    int u = integer ? g.next(1, 3) : 10;
    if (integer) {
      while (u > 1 && points * (u + 1) > 512) --u;
      points *= u + 1;
    }
    lp.u.push_back(u);
    lp.c.push_back(g.next(-5, 5) + (integer ? 0.0 : 0.5 * g.next(-1, 1)));
    md.types += integer ? 'I' : 'C';
    if (integer) md.ints.push_back(j);
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(static_cast<size_t>(ni + nc), 0.0);
    double sum = 0.0;
    for (int j = 0; j < ni + nc; ++j) {
      if (g.next(0, 2) == 0) continue;
      row[j] = g.next(-5, 7) + (g.next(0, 4) == 0 ? 0.5 : 0.0);
      sum += std::fabs(row[j]) * lp.u[j];
    }
    const int s = g.next(0, 9);
    lp.types += s < 2 ? 'E' : s < 7 ? 'L' : 'G';
    lp.b.push_back(g.next(-3, static_cast<int>(sum / 2) + 3) + (g.next(0, 3) == 0 ? 0.5 : 0.0));
    lp.a.push_back(row);
  }
  return md;
}

// The same kind of model with shifted bounds: integer columns start anywhere in
// [-2, 2] (a few with bounds half a unit outside their integer range), continuous
// columns have bounds ending in .5 or whole.  Some continuous columns are in no row,
// others are tied to the integer columns by an equality with integral data, so that they
// take integer values at every integer point.
// With tied set, every continuous column that is in a row is tied so and has bounds
// ending in .5.
Model shifted_bounds_model(uint64_t seed, bool tied) {
  Lcg g(seed + 7919);
  Model md;
  kxtest::DenseLp &lp = md.lp;
  const int ni = g.next(1, 6), nc = g.next(1, 4), m = g.next(1, 4);
  const int n = ni + nc;
  lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  long points = 1;
  std::vector<int> inRows(static_cast<size_t>(n), 1);
  for (int j = 0; j < n; ++j) {
    const bool integer = j < ni;
    if (integer) {
      const int lo = g.next(-2, 2);
      int u = g.next(1, 3);
      while (u > 1 && points * (u + 1) > 512) --u;
      points *= u + 1;
      const double widen = g.next(0, 4) == 0 ? 0.5 : 0.0;
      lp.l.push_back(lo - widen);
      lp.u.push_back(lo + u + widen);
    } else {
      const double lo = g.next(-2, 2) + (g.next(0, 1) || tied ? 0.5 : 0.0);
      lp.l.push_back(lo);
      lp.u.push_back(lo + g.next(1, 8) + (g.next(0, 1) && !tied ? 0.5 : 0.0));
      inRows[j] = g.next(0, 3) != 0;
    }
    lp.c.push_back(g.next(-5, 5) + (integer ? 0.0 : 0.5 * g.next(-1, 1)));
    md.types += integer ? 'I' : 'C';
    if (integer) md.ints.push_back(j);
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(static_cast<size_t>(n), 0.0);
    double lo = 0.0, hi = 0.0;
    for (int j = 0; j < n; ++j) {
      if (!inRows[j] || g.next(0, 2) == 0) continue;
      row[j] = g.next(-5, 7) + (g.next(0, 4) == 0 ? 0.5 : 0.0);
      lo += std::fmin(row[j] * lp.l[j], row[j] * lp.u[j]);
      hi += std::fmax(row[j] * lp.l[j], row[j] * lp.u[j]);
    }
    const int s = g.next(0, 9);
    lp.types += s < 2 ? 'E' : s < 7 ? 'L' : 'G';
    const int mid = static_cast<int>(std::floor((lo + hi) / 2));
    lp.b.push_back(g.next(mid - 3, mid + 3) + (g.next(0, 3) == 0 ? 0.5 : 0.0));
    lp.a.push_back(row);
  }
  // Continuous columns fixed to an integral combination of integer columns.
  for (int j = ni; j < n; ++j) {
    if (!inRows[j] || (g.next(0, 2) != 0 && !tied)) continue;
    std::vector<double> row(static_cast<size_t>(n), 0.0);
    row[j] = 1.0;
    double mid = (lp.l[j] + lp.u[j]) / 2;
    for (int q = 0; q < ni; ++q)
      if (g.next(0, 1)) {
        row[q] = g.next(-2, 2);
        mid += row[q] * (lp.l[q] + lp.u[q]) / 2;
      }
    lp.types += 'E';
    lp.b.push_back(std::round(mid) + g.next(-1, 1));
    lp.a.push_back(row);
  }
  return md;
}

// The first family with some continuous columns tied to a binary from both sides,
// y <= 10 x and y >= L x: such a column is 0 or in [L, 10].
Model linked_model(uint64_t seed) {
  Model md = random_model(seed);
  kxtest::DenseLp &lp = md.lp;
  Lcg g(seed + 104729);
  std::vector<int> binaries;
  for (int j : md.ints)
    if (lp.u[j] == 1.0) binaries.push_back(j);
  if (binaries.empty()) return md;
  const int n = static_cast<int>(lp.c.size());
  for (int j = 0; j < n; ++j) {
    if (md.types[j] != 'C' || g.next(0, 3) == 0) continue;
    const int b = binaries[g.next(0, static_cast<int>(binaries.size()) - 1)];
    std::vector<double> up(static_cast<size_t>(n), 0.0), down(static_cast<size_t>(n), 0.0);
    up[j] = down[j] = 1.0;
    up[b] = -lp.u[j];
    down[b] = -(1.5 + 0.5 * g.next(0, 3));
    lp.a.push_back(up);
    lp.types += 'L';
    lp.b.push_back(0.0);
    lp.a.push_back(down);
    lp.types += 'G';
    lp.b.push_back(0.0);
  }
  return md;
}

Model shifted_model(uint64_t seed) { return shifted_bounds_model(seed, false); }
Model tied_model(uint64_t seed) { return shifted_bounds_model(seed, true); }

// The LP over the continuous columns with the integer columns fixed.
struct Completion {
  miptest::MipWork t;
  const Model &md;
  explicit Completion(const Model &m) : md(m) {
    kxtest::DenseLp lp = m.lp;
    EXPECT_EQ(0, t.load(lp, ""));
  }
  bool solve(const std::vector<double> &y, double *obj, std::vector<double> *x) {
    const int ni = static_cast<int>(md.ints.size());
    EXPECT_EQ(0, KXmodifyLowerBounds(t.m, ni, md.ints.data(), y.data()));
    EXPECT_EQ(0, KXmodifyUpperBounds(t.m, ni, md.ints.data(), y.data()));
    int status = 0;
    if (KXoptimize(t.m, 0, &status) != 0) return false;
    if (status != KX_STATUS_OPTIMAL && status != KX_STATUS_BASIC_OPTIMAL) return false;
    EXPECT_EQ(0, KXgetInfo(t.m, KX_DINFO_POBJ, obj));
    x->assign(md.lp.c.size(), 0.0);
    EXPECT_EQ(0, KXgetPrimalSolution(t.m, x->data()));
    for (int q = 0; q < ni; ++q) (*x)[md.ints[q]] = y[q];
    return true;
  }
};

// The least integer value of integer column q.
double first_value(const Model &md, int q) { return std::ceil(md.lp.l[md.ints[q]] - 1e-9); }

// The optimum and the optimal points (one LP completion per optimal integer point).
bool enumerate(const Model &md, double *best, std::vector<std::vector<double>> *optimal) {
  Completion cp(md);
  const int ni = static_cast<int>(md.ints.size());
  std::vector<double> y(static_cast<size_t>(ni), 0.0);
  for (int q = 0; q < ni; ++q) y[q] = first_value(md, q);
  std::vector<std::pair<double, std::vector<double>>> found;
  for (;;) {
    double obj = 0.0;
    std::vector<double> x;
    if (cp.solve(y, &obj, &x)) found.emplace_back(obj, x);
    int q = 0;
    while (q < ni && y[q] + 1.0 > md.lp.u[md.ints[q]] + 1e-9) y[q] = first_value(md, q), ++q;
    if (q == ni) break;
    y[q] += 1.0;
  }
  if (found.empty()) return false;
  const bool min = md.lp.sense == KX_MIN;
  *best = found[0].first;
  for (const auto &f : found) *best = min ? std::fmin(*best, f.first) : std::fmax(*best, f.first);
  for (const auto &f : found)
    if (std::fabs(f.first - *best) <= 1e-7 * (1.0 + std::fabs(*best))) optimal->push_back(f.second);
  return true;
}

void family_settings(KXmodel m, int cutLevel) {
  KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0);
  KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, 0);
  KXsetModelIntParameter(m, KX_IPARAM_MIP_PREHEU_LEVEL, 0);
  KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TOP, cutLevel);
  int tree = 0;
  KXgetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL_TREE, &tree);
  KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL_TREE, tree & ~32);
}

// Gives the continuous columns known to take integer values their loaded bounds back
// (the set-up rounds them onto integers), as a node whose propagation left them.
void restore_loaded_bounds(miptest::MipWork &t, const Model &md) {
  BnbContext *ctx = t.ctx;
  for (int j = 0; j < md.lp.cols(); ++j) {
    if (md.types[j] != 'C' || !(ctx->lpdata.colFlags[j] & 8u)) continue;
    double l = md.lp.l[j], u = md.lp.u[j];
    if (l != ctx->col_lb[j]) {
      prop_lb_changed(&ctx->lpdata, j, ctx->col_lb[j], l);
      ctx->col_lb[j] = l;
      EXPECT_EQ(0, KXmodifyLowerBounds(ctx->work_model, 1, &j, &l));
    }
    if (u != ctx->col_ub[j]) {
      prop_ub_changed(&ctx->lpdata, j, ctx->col_ub[j], u);
      ctx->col_ub[j] = u;
      EXPECT_EQ(0, KXmodifyUpperBounds(ctx->work_model, 1, &j, &u));
    }
  }
}

bool root_cuts(miptest::MipWork &t, int *status, const Model *loaded = nullptr) {
  family_settings(t.m, kCutLevel);
  t.m->pLpOptions->nCutRowsInLp = 1;
  if (t.setup() != 0) return false;
  const int st = t.solve_root();
  if (st != RELAX_OPTIMAL && st != RELAX_BASIC_OPTIMAL) return false;
  int err = 0;
  if (mip_root_status(t.ctx, st, 1, &err, t.buf) != 1 || err != 0) return false;
  if (t.ctx->lpdata.rowMatrix.empty() && mip_rebuild_row_matrix(t.ctx) != 0) return false;
  if (loaded) restore_loaded_bounds(t, *loaded);
  int added = 0, secondary = 0, result = 0;
  *status = 0;
  // The enumeration heuristic's rows cut off enumerated points by design: the checks
  // below are about the cut separators.
  t.ctx->enum_heu_mode = 0;
  (void)cut_root_cut_driver(t.ctx, &added, &secondary, std::max(t.ctx->cut_row_cap, 1), 0,
                            t.ctx->max_cut_pass_top, kCutLevel, 0, status, 1, 1, &result);
  return true;
}

uint64_t seeds(uint64_t fallback) {
  const char *env = std::getenv("KAVOR_MIXED_VALIDITY_SEEDS");
  return env && std::atoi(env) > 0 ? static_cast<uint64_t>(std::atoi(env)) : fallback;
}

using Generator = Model (*)(uint64_t);

// Root cut rounds on seeds 1..last of the family: every pool cut holds at every optimal
// point.  Answers the number of models that got cuts.
int check_root_cuts(Generator make, uint64_t last, bool loadedBounds = false) {
  int withCuts = 0, total = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Model md = make(seed);
    double best = 0.0;
    std::vector<std::vector<double>> optimal;
    if (!enumerate(md, &best, &optimal)) continue;
    miptest::MipWork t;
    EXPECT_EQ(0, t.load(md.lp, md.types));
    int status = 0;
    if (!root_cuts(t, &status, loadedBounds ? &md : nullptr)) continue;
    EXPECT_EQ(0, status) << "seed " << seed;
    const int count = cut_pool_count(t.ctx);
    if (count == 0) continue;
    ++withCuts;
    total += count;
    for (int k = 0; k < count; ++k) {
      char sense = 0;
      int nnz = 0;
      const int *pi = nullptr;
      const double *pv = nullptr;
      double rhs = 0.0;
      pool_peek_cut(t.ctx->work_model, k, nullptr, &sense, nullptr, &nnz, &pi, &pv, &rhs);
      for (const std::vector<double> &x : optimal) {
        double act = 0.0;
        for (int q = 0; q < nnz; ++q) act += pv[q] * x[pi[q]];
        const double v = sense == 'L' ? act - rhs : sense == 'G' ? rhs - act : std::fabs(act - rhs);
        if (v > 1e-6) {
          ADD_FAILURE() << "seed " << seed << ": cut " << k << " cuts off an optimal point by " << v;
          return withCuts;
        }
      }
    }
  }
  return withCuts;
}

// Whole solves on seeds 1..last at the cut level: each reaches the enumerated optimum.
// Answers the number of feasible models.
int check_solves(Generator make, uint64_t last, int cutLevel) {
  int solved = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Model md = make(seed);
    double best = 0.0;
    std::vector<std::vector<double>> optimal;
    const bool any = enumerate(md, &best, &optimal);
    miptest::MipWork t;
    EXPECT_EQ(0, t.load(md.lp, md.types));
    family_settings(t.m, cutLevel);
    int status = 0;
    EXPECT_EQ(0, KXsolveMIP(t.m, &status)) << "seed " << seed;
    if (!any) {
      EXPECT_EQ(KX_STATUS_INFEASIBLE, status) << "seed " << seed;
      continue;
    }
    EXPECT_EQ(KX_STATUS_OPTIMAL, status) << "seed " << seed;
    if (status != KX_STATUS_OPTIMAL) continue;
    double obj = 0.0;
    EXPECT_EQ(0, KXgetInfo(t.m, KX_DINFO_MIP_OBJ, &obj));
    EXPECT_NEAR(best, obj, 1e-6 * (1.0 + std::fabs(best))) << "seed " << seed;
    ++solved;
  }
  return solved;
}

}  // namespace

TEST(UnitMipMixedValidity, RootCutsHoldAtEveryOptimalPoint) {
  const uint64_t last = seeds(150);
  EXPECT_GT(check_root_cuts(random_model, last), static_cast<int>(last / 20));
}

TEST(UnitMipMixedValidity, SolvesReachTheEnumeratedOptimum) {
  const uint64_t last = seeds(150);
  EXPECT_GT(check_solves(random_model, last, kCutLevel), static_cast<int>(last / 3));
}

// Continuous columns linked to binaries from both sides (0 or at least their link
// coefficient), which the coefficient-reduction and complemented MIR cuts read.
TEST(UnitMipMixedValidity, LinkedColumnsRootCutsHoldAtEveryOptimalPoint) {
  const uint64_t last = seeds(300);
  EXPECT_GT(check_root_cuts(linked_model, last), static_cast<int>(last / 20));
  EXPECT_GT(check_solves(linked_model, last, kCutLevel), static_cast<int>(last / 3));
}

// Shifted bounds: integer columns off 0, continuous bounds ending in .5, continuous
// columns in no row and continuous columns that take integer values.  These families
// run 1000 seeds: the faults they were built for first showed at seeds 105 to 892.
TEST(UnitMipMixedValidity, ShiftedBoundsRootCutsHoldAtEveryOptimalPoint) {
  const uint64_t last = seeds(1000);
  EXPECT_GT(check_root_cuts(shifted_model, last), static_cast<int>(last / 20));
}

// The same with the fractional bounds of the continuous columns that take integer
// values left as loaded: their distance from the bound is not integral.
TEST(UnitMipMixedValidity, ShiftedBoundsRootCutsHoldWithIntegerValuedColumnsOnFractionalBounds) {
  const uint64_t last = seeds(1000);
  EXPECT_GT(check_root_cuts(tied_model, last, true), static_cast<int>(last / 20));
}

TEST(UnitMipMixedValidity, ShiftedBoundsSolvesReachTheEnumeratedOptimum) {
  const uint64_t last = seeds(1000);
  for (int level : {kCutLevel, 0})
    EXPECT_GT(check_solves(shifted_model, last, level), static_cast<int>(last / 4)) << "cut level " << level;
}
