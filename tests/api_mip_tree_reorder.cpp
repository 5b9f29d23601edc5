// The tree reorder through KXsolveMIP: seeded small integer models solved with the
// reorder off, at level 2 and at its default, each against the optimum found by
// enumerating every integer point.  The root cuts and the heuristics are off so that
// the tree does the work and closes many nodes.  KAVOR_REORDER_SEEDS sets the number
// of models (120 by default), KAVOR_REORDER_FIRST the first seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

int env_int(const char *name, int fallback) {
  const char *e = std::getenv(name);
  const int v = e ? std::atoi(e) : 0;
  return v > 0 ? v : fallback;
}

struct Family {
  kxtest::DenseLp lp;
  std::string types;
  std::vector<int> range;  // upper bound of each integer column (lower bound 0)
};

// Binaries and a few integers in [0, 3] under knapsack-like rows of both senses, with
// costs of mixed signs; every row keeps the origin's side open often enough that many
// models are feasible.
Family random_model(unsigned seed) {
  std::mt19937 gen(seed);
  Family f;
  const int n = 10 + static_cast<int>(gen() % 4);
  const int m = 4 + static_cast<int>(gen() % 4);
  f.lp.sense = gen() % 2 ? KX_MIN : KX_MAX;
  for (int j = 0; j < n; ++j) {
    const int u = gen() % 6 == 0 ? 3 : 1;
    f.range.push_back(u);
    f.lp.l.push_back(0);
    f.lp.u.push_back(u);
    f.types += 'I';
  }
  f.lp.c.assign(n, 0.0);
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    double sum = 0.0;
    for (int j = 0; j < n; ++j) {
      if (gen() % 3 == 0) continue;
      row[j] = static_cast<double>(1 + static_cast<int>(gen() % 9));
      sum += row[j] * f.range[j];
    }
    const bool le = gen() % 3 != 0;
    // Costs that follow the rows' weights make the relaxation's choice a close one.
    for (int j = 0; j < n; ++j) f.lp.c[j] += (le ? 1.0 : -0.5) * row[j];
    f.lp.a.push_back(row);
    f.lp.types += le ? 'L' : 'G';
    f.lp.b.push_back(std::floor(sum * (le ? 0.45 : 0.3)) + 0.5);
  }
  for (int j = 0; j < n; ++j) {
    f.lp.c[j] += static_cast<double>(static_cast<int>(gen() % 7) - 3);
    if (f.lp.sense == KX_MIN) f.lp.c[j] = -f.lp.c[j];
  }
  return f;
}

// Set covering with unit costs: min sum x over rows sum_{j in S_i} x_j >= 1 (or >= 2),
// whose relaxations are so degenerate that node bounds stay equal down long paths.
Family covering_model(unsigned seed) {
  std::mt19937 gen(seed);
  Family f;
  const int n = 10 + static_cast<int>(gen() % 5);
  const int m = 8 + static_cast<int>(gen() % 8);
  f.lp.sense = KX_MIN;
  f.lp.c.assign(n, 1.0);
  f.lp.l.assign(n, 0.0);
  f.lp.u.assign(n, 1.0);
  f.range.assign(n, 1);
  f.types.assign(n, 'I');
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    int size = 0;
    for (int j = 0; j < n; ++j)
      if (gen() % 4 == 0) {
        row[j] = 1.0;
        ++size;
      }
    if (size < 3) continue;
    f.lp.a.push_back(row);
    f.lp.types += 'G';
    f.lp.b.push_back(size >= 5 && gen() % 3 == 0 ? 2.0 : 1.0);
  }
  return f;
}

// The optimum over every integer point (user sense); false when there is none.
bool enumerate(const Family &f, double *best) {
  const kxtest::DenseLp &lp = f.lp;
  const size_t n = lp.c.size();
  std::vector<int> x(n, 0);
  bool found = false;
  for (;;) {
    bool ok = true;
    for (size_t i = 0; i < lp.a.size() && ok; ++i) {
      double act = 0.0;
      for (size_t j = 0; j < n; ++j) act += lp.a[i][j] * x[j];
      ok = lp.types[i] == 'L' ? act <= lp.b[i] : act >= lp.b[i];
    }
    if (ok) {
      double obj = 0.0;
      for (size_t j = 0; j < n; ++j) obj += lp.c[j] * x[j];
      if (!found || (lp.sense == KX_MIN ? obj < *best : obj > *best)) *best = obj;
      found = true;
    }
    size_t j = 0;
    while (j < n && x[j] == f.range[j]) x[j++] = 0;
    if (j == n) break;
    ++x[j];
  }
  return found;
}

}  // namespace

TEST(ApiMipTreeReorder, OptimaWithTheReorderOffAndOnMatchEnumeration) {
  const int first = env_int("KAVOR_REORDER_FIRST", 1);
  const int count = env_int("KAVOR_REORDER_SEEDS", 120);
  int feasible = 0;
  for (int seed = first; seed < first + count; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Family f = seed % 2 ? random_model(static_cast<unsigned>(seed)) : covering_model(static_cast<unsigned>(seed));
    double want = 0.0;
    const bool has = enumerate(f, &want);
    feasible += has ? 1 : 0;
    for (int level : {0, 2, -1}) {
      SCOPED_TRACE("reorder level " + std::to_string(level));
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, f.lp, f.types), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_TREEREORDERLEVEL, level), 0);
      }
      const Result r = solve(em.model);
      ASSERT_EQ(r.rc, 0);
      if (!has) {
        EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
        continue;
      }
      ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NEAR(r.obj, want, 1e-6);
    }
  }
  EXPECT_GT(feasible, count / 3);
}

// Two equality rows over six integer and two continuous columns (the optimum -9, by
// enumerating the integer points and solving the two rows for the continuous pair),
// presolve off.  With the tableau cuts in the tree the search closes nodes whose
// decisions the reorder's exchange phase then found unneeded; it dropped them also
// where their parent's other side was already closed, so the open nodes covered that
// side again, the tree was rebuilt over it after every such close and never ran empty
// (the branch limit ended it with best bound -9.0839).
TEST(ApiMipTreeReorder, TheSearchEndsWhenTheExchangeMeetsASettledSide) {
  kxtest::DenseLp lp;
  lp.c = {3, -6, -3, 5, -3, -3, 2, 2};
  lp.l = {-1, 0, 1, -1, -2, 0, 0, -1};
  lp.u = {2, 1, 4, 1, 0, 1, 1e30, 1e30};
  lp.a = {{0, 0, -4, 1, 0, 0, -2, 4}, {-5, 0, 3, 4, 5, 0, -2, 1}};
  lp.types = "EE";
  lp.b = {-10, -11};
  for (int treeLevel : {24574, 0x1000 | 0x4000, -1}) {
    SCOPED_TRACE("tree cut level " + std::to_string(treeLevel));
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, "IIIIIICC"), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
    if (treeLevel >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_CUTLEVEL_TREE, treeLevel), 0);
    }
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_RELOPTTOL, 1e-12), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_ABSOPTTOL, 1e-9), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_PEROPTTOL, 1e-12), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_BRANCH_LIMIT, 5000), 0);
    const Result r = solve(em.model);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL);
    EXPECT_NEAR(r.obj, -9.0, 1e-9);
    EXPECT_NEAR(r.bound, -9.0, 1e-9);
    expect_rows_met(lp, r.x, "optimum");
  }
}
