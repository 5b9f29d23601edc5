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

// The optimum and the optimal points (one LP completion per optimal integer point).
bool enumerate(const Model &md, double *best, std::vector<std::vector<double>> *optimal) {
  Completion cp(md);
  const int ni = static_cast<int>(md.ints.size());
  std::vector<double> y(static_cast<size_t>(ni), 0.0);
  std::vector<std::pair<double, std::vector<double>>> found;
  for (;;) {
    double obj = 0.0;
    std::vector<double> x;
    if (cp.solve(y, &obj, &x)) found.emplace_back(obj, x);
    int q = 0;
    while (q < ni && y[q] >= md.lp.u[md.ints[q]]) y[q] = 0.0, ++q;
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

bool root_cuts(miptest::MipWork &t, int *status) {
  family_settings(t.m, kCutLevel);
  t.m->pLpOptions->nCutRowsInLp = 1;
  if (t.setup() != 0) return false;
  const int st = t.solve_root();
  if (st != RELAX_OPTIMAL && st != RELAX_BASIC_OPTIMAL) return false;
  int err = 0;
  if (mip_root_status(t.ctx, st, 1, &err, t.buf) != 1 || err != 0) return false;
  if (t.ctx->lpdata.rowMatrix.empty() && mip_rebuild_row_matrix(t.ctx) != 0) return false;
  int added = 0, secondary = 0, result = 0;
  *status = 0;
  (void)cut_root_cut_driver(t.ctx, &added, &secondary, std::max(t.ctx->cut_row_cap, 1), 0,
                            t.ctx->max_cut_pass_top, kCutLevel, 0, status, 1, 1, &result);
  return true;
}

uint64_t seeds(uint64_t fallback) {
  const char *env = std::getenv("KAVOR_MIXED_VALIDITY_SEEDS");
  return env && std::atoi(env) > 0 ? static_cast<uint64_t>(std::atoi(env)) : fallback;
}

}  // namespace

TEST(UnitMipMixedValidity, RootCutsHoldAtEveryOptimalPoint) {
  const uint64_t last = seeds(150);
  int withCuts = 0, total = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Model md = random_model(seed);
    double best = 0.0;
    std::vector<std::vector<double>> optimal;
    if (!enumerate(md, &best, &optimal)) continue;
    miptest::MipWork t;
    ASSERT_EQ(0, t.load(md.lp, md.types));
    int status = 0;
    if (!root_cuts(t, &status)) continue;
    ASSERT_EQ(0, status) << "seed " << seed;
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
        ASSERT_LE(v, 1e-6) << "seed " << seed << ": cut " << k << " cuts off an optimal point";
      }
    }
  }
  EXPECT_GT(withCuts, static_cast<int>(last / 20)) << total << " cuts";
}

TEST(UnitMipMixedValidity, SolvesReachTheEnumeratedOptimum) {
  const uint64_t last = seeds(150);
  int solved = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Model md = random_model(seed);
    double best = 0.0;
    std::vector<std::vector<double>> optimal;
    const bool any = enumerate(md, &best, &optimal);
    miptest::MipWork t;
    ASSERT_EQ(0, t.load(md.lp, md.types));
    family_settings(t.m, kCutLevel);
    int status = 0;
    ASSERT_EQ(0, KXsolveMIP(t.m, &status)) << "seed " << seed;
    if (!any) {
      EXPECT_EQ(KX_STATUS_INFEASIBLE, status) << "seed " << seed;
      continue;
    }
    ASSERT_EQ(KX_STATUS_OPTIMAL, status) << "seed " << seed;
    double obj = 0.0;
    ASSERT_EQ(0, KXgetInfo(t.m, KX_DINFO_MIP_OBJ, &obj));
    EXPECT_NEAR(best, obj, 1e-6 * (1.0 + std::fabs(best))) << "seed " << seed;
    ++solved;
  }
  EXPECT_GT(solved, static_cast<int>(last / 3));
}
