// Validity of the tableau and row cuts of the root rounds: on a seeded family of small
// pure-integer models the root cut phase runs with the Gomory pass, the rounding chain
// and the lifted covers, and every cut left in the pool must hold at every feasible
// integer point (enumerated); on p0033 and lseu every cut must hold at the optimum of a
// run without cuts.  KAVOR_TABLEAU_VALIDITY_SEEDS lengthens the family.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/cut_rounds.h"
#include "unit_mip_support.h"

namespace {

constexpr int kCutLevel = 0x1000 | 0x100 | 8;

struct Lcg {
  uint64_t s;
  explicit Lcg(uint64_t seed) : s(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  int next(int lo, int hi) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + static_cast<int>((s >> 33) % static_cast<uint64_t>(hi - lo + 1));
  }
};

// Up to ten integer columns in [0, 4], rows with small integer coefficients.
kxtest::DenseLp random_model(uint64_t seed) {
  Lcg g(seed);
  kxtest::DenseLp lp;
  const int n = g.next(2, 10), m = g.next(1, 6);
  lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  for (int j = 0; j < n; ++j) {
    lp.l.push_back(0);
    lp.u.push_back(g.next(1, 4));
    lp.c.push_back(g.next(-5, 5));
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    for (int j = 0; j < n; ++j)
      if (g.next(0, 2) > 0) row[j] = g.next(-6, 9);
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum += std::fabs(row[j]) * lp.u[j];
    const int s = g.next(0, 9);
    lp.types += s < 2 ? 'E' : s < 7 ? 'L' : 'G';
    lp.b.push_back(g.next(-3, static_cast<int>(sum / 2) + 3));
    lp.a.push_back(row);
  }
  return lp;
}

bool row_holds(double act, char type, double b, double tol) {
  if (type == 'L') return act <= b + tol;
  if (type == 'G') return act >= b - tol;
  return std::fabs(act - b) <= tol;
}

bool feasible(const kxtest::DenseLp &lp, const std::vector<double> &x) {
  for (int i = 0; i < lp.rows(); ++i) {
    double act = 0.0;
    for (int j = 0; j < lp.cols(); ++j) act += lp.a[i][j] * x[j];
    if (!row_holds(act, lp.types[i], lp.b[i], 1e-9)) return false;
  }
  return true;
}

double objective(const kxtest::DenseLp &lp, const std::vector<double> &x) {
  double v = 0.0;
  for (int j = 0; j < lp.cols(); ++j) v += lp.c[j] * x[j];
  return v;
}

// x is better than the value v (the model's sense) by more than round-off.
bool better(const kxtest::DenseLp &lp, const std::vector<double> &x, double v) {
  const double o = objective(lp, x);
  return lp.sense == KX_MIN ? o < v - 1e-9 : o > v + 1e-9;
}

// Every feasible integer point of the model's box.
std::vector<std::vector<double>> feasible_points(const kxtest::DenseLp &lp) {
  std::vector<std::vector<double>> out;
  std::vector<double> x(lp.l);
  const int n = lp.cols();
  for (;;) {
    if (feasible(lp, x)) out.push_back(x);
    int j = 0;
    while (j < n && x[j] >= lp.u[j]) x[j] = lp.l[j], ++j;
    if (j == n) break;
    x[j] += 1.0;
  }
  return out;
}

struct PoolCut {
  char sense;
  double rhs;
  std::vector<int> idx;
  std::vector<double> val;
};

std::vector<PoolCut> pool_cuts(BnbContext *ctx) {
  std::vector<PoolCut> cuts;
  for (int k = 0; k < cut_pool_count(ctx); ++k) {
    PoolCut c;
    int nnz = 0;
    const int *pi = nullptr;
    const double *pv = nullptr;
    pool_peek_cut(ctx->work_model, k, nullptr, &c.sense, nullptr, &nnz, &pi, &pv, &c.rhs);
    c.idx.assign(pi, pi + nnz);
    c.val.assign(pv, pv + nnz);
    cuts.push_back(c);
  }
  return cuts;
}

// The first cut violated by x beyond tol, or -1.
int violated_cut(const std::vector<PoolCut> &cuts, const std::vector<double> &x, double tol, double *by) {
  for (size_t k = 0; k < cuts.size(); ++k) {
    const PoolCut &c = cuts[k];
    double act = 0.0;
    for (size_t q = 0; q < c.idx.size(); ++q) act += c.val[q] * x[c.idx[q]];
    const double v = c.sense == 'L' ? act - c.rhs : c.sense == 'G' ? c.rhs - act : std::fabs(act - c.rhs);
    if (v > tol) {
      *by = v;
      return static_cast<int>(k);
    }
  }
  return -1;
}

std::string describe(const kxtest::DenseLp &lp, const PoolCut &cut, const std::vector<double> &x) {
  std::string s = lp.sense == KX_MIN ? "min" : "max";
  char buf[64];
  for (int j = 0; j < lp.cols(); ++j) {
    std::snprintf(buf, sizeof buf, " %+g x%d", lp.c[j], j);
    s += buf;
  }
  for (int i = 0; i < lp.rows(); ++i) {
    s += "\n ";
    for (int j = 0; j < lp.cols(); ++j)
      if (lp.a[i][j] != 0.0) {
        std::snprintf(buf, sizeof buf, " %+g x%d", lp.a[i][j], j);
        s += buf;
      }
    std::snprintf(buf, sizeof buf, " %c %g", lp.types[i], lp.b[i]);
    s += buf;
  }
  s += "\n bounds";
  for (int j = 0; j < lp.cols(); ++j) {
    std::snprintf(buf, sizeof buf, " [0,%g]", lp.u[j]);
    s += buf;
  }
  s += "\n cut";
  for (size_t q = 0; q < cut.idx.size(); ++q) {
    std::snprintf(buf, sizeof buf, " %+g x%d", cut.val[q], cut.idx[q]);
    s += buf;
  }
  std::snprintf(buf, sizeof buf, " %c %g\n point", cut.sense, cut.rhs);
  s += buf;
  for (double v : x) {
    std::snprintf(buf, sizeof buf, " %g", v);
    s += buf;
  }
  return s;
}

// The settings of the family: no presolve, no heuristics, the root cut level, and no
// dual reductions in the node tightening (they keep an optimum only, not every feasible
// point, so every bound change and cut must then hold at every point).
void family_settings(KXmodel m, int cutLevel) {
  KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0);
  KXsetModelIntParameter(m, KX_IPARAM_MIP_HEULEVEL, 0);
  KXsetModelIntParameter(m, KX_IPARAM_MIP_PREHEU_LEVEL, 0);
  KXsetModelIntParameter(m, KX_IPARAM_MIP_CUTLEVEL_TOP, cutLevel);
  int tree = 0;
  KXgetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL_TREE, &tree);
  KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL_TREE, tree & ~32);
}

// The root as the MIP driver runs it on the loaded model, then the root cut phase with
// the given cut level.  false when the root is settled before any cut round.
bool root_cuts(miptest::MipWork &t, int cutLevel, int *status) {
  family_settings(t.m, cutLevel);
  // As in the MIP solve: the pool's rows join every relaxation solve.
  t.m->pLpOptions->nCutRowsInLp = 1;
  if (t.setup() != 0) return false;
  const int st = t.solve_root();
  if (st != RELAX_OPTIMAL && st != RELAX_BASIC_OPTIMAL) return false;
  int err = 0;
  if (mip_root_status(t.ctx, st, 1, &err, t.buf) != 1 || err != 0) return false;
  if (t.ctx->lpdata.rowMatrix.empty() && mip_rebuild_row_matrix(t.ctx) != 0) return false;
  int added = 0, secondary = 0, result = 0;
  *status = 0;
  // The enumeration heuristic's rows cut off enumerated points by design: the checks
  // below are about the cut separators.
  t.ctx->enum_heu_mode = 0;
  (void)cut_root_cut_driver(t.ctx, &added, &secondary, std::max(t.ctx->cut_row_cap, 1), 0,
                            t.ctx->max_cut_pass_top, cutLevel, 0, status, 1, 1, &result);
  return true;
}

}  // namespace

TEST(UnitMipTableauValidity, RootCutsHoldAtEveryFeasiblePointOfSmallIntegerModels) {
  const char *env = std::getenv("KAVOR_TABLEAU_VALIDITY_SEEDS");
  const uint64_t last = env && std::atoi(env) > 0 ? static_cast<uint64_t>(std::atoi(env)) : 300;
  // KAVOR_TABLEAU_VALIDITY_FIRST starts the family later (to look at one seed).
  const char *first = std::getenv("KAVOR_TABLEAU_VALIDITY_FIRST");
  const uint64_t from = first && std::atoi(first) > 0 ? static_cast<uint64_t>(std::atoi(first)) : 1;
  int withCuts = 0, totalCuts = 0, withIncumbent = 0;
  for (uint64_t seed = from; seed <= last; ++seed) {
    const kxtest::DenseLp lp = random_model(seed);
    const std::vector<std::vector<double>> points = feasible_points(lp);
    if (points.empty()) continue;
    miptest::MipWork t;
    ASSERT_EQ(0, t.load(lp, std::string(lp.c.size(), 'I')));
    int status = 0;
    if (!root_cuts(t, kCutLevel, &status)) continue;
    ASSERT_EQ(0, status) << "seed " << seed;
    const std::vector<PoolCut> cuts = pool_cuts(t.ctx);
    if (cuts.empty()) continue;
    ++withCuts;
    totalCuts += static_cast<int>(cuts.size());
    // The box the root ends with: without an incumbent its reductions keep every
    // feasible point; with one (an integral relaxation ends the rounds) reduced-cost
    // fixing may drop the points that are not better.  Every point in the final box
    // must satisfy every cut.
    const bool incumbent = t.ctx->bnb_status == 3;
    if (incumbent) ++withIncumbent;
    const double *fl = t.ctx->work_model->padL, *fu = t.ctx->work_model->padU;
    for (const std::vector<double> &x : points) {
      bool inside = true;
      for (int j = 0; j < lp.cols(); ++j) inside = inside && x[j] >= fl[j] - 1e-9 && x[j] <= fu[j] + 1e-9;
      if (!incumbent || better(lp, x, t.ctx->incumbent_obj)) {
        ASSERT_TRUE(inside) << "seed " << seed << ": a feasible point left the root's box";
      }
      if (!inside) continue;
      double by = 0.0;
      const int k = violated_cut(cuts, x, 1e-6, &by);
      ASSERT_LT(k, 0) << "seed " << seed << ": cut " << k << " cuts off a feasible point by " << by << "\n"
                      << describe(lp, cuts[k], x);
    }
  }
  EXPECT_GT(withCuts, static_cast<int>((last - from + 1) / 20)) << "cuts on " << withCuts << " models, " << totalCuts << " in all";
  // The mixed-integer Gomory cuts close most of these models at the root (their
  // relaxation turns integral and gives an incumbent), so about one model in a hundred
  // is left with cuts and without an incumbent.
  EXPECT_GT(withCuts - withIncumbent, static_cast<int>((last - from + 1) / 100)) << "models without an incumbent";
}

// The whole solve with the same settings reaches the enumerated optimum (or reports the
// model infeasible).
TEST(UnitMipTableauValidity, SmallIntegerModelsKeepTheirOptimum) {
  const char *env = std::getenv("KAVOR_TABLEAU_VALIDITY_SEEDS");
  const uint64_t last = env && std::atoi(env) > 0 ? static_cast<uint64_t>(std::atoi(env)) / 2 : 150;
  int optimal = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const kxtest::DenseLp lp = random_model(seed);
    const std::vector<std::vector<double>> points = feasible_points(lp);
    miptest::MipWork t;
    ASSERT_EQ(0, t.load(lp, std::string(lp.c.size(), 'I')));
    family_settings(t.m, kCutLevel);
    int status = 0;
    ASSERT_EQ(0, KXsolveMIP(t.m, &status)) << "seed " << seed;
    if (points.empty()) {
      EXPECT_EQ(KX_STATUS_INFEASIBLE, status) << "seed " << seed;
      continue;
    }
    ASSERT_EQ(KX_STATUS_OPTIMAL, status) << "seed " << seed;
    double best = objective(lp, points[0]);
    for (const std::vector<double> &x : points)
      if (better(lp, x, best)) best = objective(lp, x);
    double obj = 0.0;
    ASSERT_EQ(0, KXgetInfo(t.m, KX_DINFO_MIP_OBJ, &obj));
    EXPECT_NEAR(best, obj, 1e-6) << "seed " << seed;
    ++optimal;
  }
  EXPECT_GT(optimal, static_cast<int>(last / 3));
}

// p0033 and lseu: every cut of the root rounds holds at the optimum of a solve without
// cuts.
TEST(UnitMipTableauValidity, MiplibRootCutsHoldAtTheOptimum) {
  struct Case {
    const char *file;
    double optimum;
  };
  for (const Case &c : {Case{"p0033.mps", 3089.0}, Case{"lseu.mps", 1120.0}}) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(KAVOR_TEST_DATA) + "/" + c.file;
    std::vector<double> best;
    {
      miptest::MipWork t;
      ASSERT_EQ(0, KXreadMPSFile(t.m, path.c_str(), 0));
      family_settings(t.m, 0);
      int status = 0;
      ASSERT_EQ(0, KXsolveMIP(t.m, &status));
      ASSERT_EQ(KX_STATUS_OPTIMAL, status);
      int n = 0;
      ASSERT_EQ(0, KXgetInfo(t.m, KX_IINFO_NUM_VARS, &n));
      best.assign(static_cast<size_t>(n), 0.0);
      double obj = 0.0;
      ASSERT_EQ(0, KXgetMIPSolution(t.m, &obj, best.data()));
      ASSERT_NEAR(c.optimum, obj, 1e-6);
    }
    miptest::MipWork t;
    ASSERT_EQ(0, KXreadMPSFile(t.m, path.c_str(), 0));
    int status = 0;
    ASSERT_TRUE(root_cuts(t, kCutLevel, &status));
    ASSERT_EQ(0, status);
    const std::vector<PoolCut> cuts = pool_cuts(t.ctx);
    EXPECT_GT(cuts.size(), 0u);
    double by = 0.0;
    const int k = violated_cut(cuts, best, 1e-6, &by);
    EXPECT_LT(k, 0) << "cut " << k << " cuts off the optimum by " << by;
  }
}
