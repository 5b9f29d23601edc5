// A seeded family of block-diagonal and linked-block integer models solved through
// KXsolveMIP at every decomposition setting and checked against brute force.  The
// blocks are too large for the exact methods of the root, so the search over several
// blocks is exercised as well.  KAVOR_BLOCK_SEEDS sets the number of models of each
// family (default 12); KAVOR_BLOCK_FIRST starts the block-diagonal family at that
// model.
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

int family_size(int fallback) {
  const char *e = std::getenv("KAVOR_BLOCK_SEEDS");
  const int v = e ? std::atoi(e) : 0;
  return v > 0 ? v : fallback;
}

// One block: binaries or small-range integers over up to 6 rows.
kxtest::DenseLp random_block(std::mt19937 &gen, int sense, bool hard, std::string *types) {
  kxtest::DenseLp p;
  p.sense = sense;
  const bool general = gen() % 2 == 0;
  const int n = general ? (hard ? 7 + static_cast<int>(gen() % 2) : 2 + static_cast<int>(gen() % 5))
                        : (hard ? 16 + static_cast<int>(gen() % 2) : 2 + static_cast<int>(gen() % 7));
  const int m = hard ? 5 + static_cast<int>(gen() % 2) : 1 + static_cast<int>(gen() % 3);
  for (int j = 0; j < n; ++j) {
    p.c.push_back(static_cast<double>(static_cast<int>(gen() % 21) - 10));
    p.l.push_back(0.0);
    p.u.push_back(general ? static_cast<double>(2 + gen() % 2) : 1.0);
    types->push_back(general ? 'I' : 'B');
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n);
    double sum = 0.0;
    for (int j = 0; j < n; ++j) {
      row[j] = gen() % 4 == 0 ? 0.0 : static_cast<double>(static_cast<int>(gen() % 13) - 3);
      sum += std::fabs(row[j]) * p.u[j];
    }
    const int kind = static_cast<int>(gen() % 6);
    p.types.push_back(kind < 4 ? 'L' : kind == 4 ? 'G' : 'E');
    p.b.push_back(std::floor(sum * (kind == 4 ? 0.2 : kind == 5 ? 0.3 : 0.45)));
    p.a.push_back(row);
  }
  return p;
}

// The blocks placed side by side in one model.
kxtest::DenseLp join(const std::vector<kxtest::DenseLp> &parts) {
  kxtest::DenseLp lp;
  lp.sense = parts[0].sense;
  int n = 0, m = 0;
  for (const auto &p : parts) {
    n += p.cols();
    m += p.rows();
  }
  lp.a.assign(m, std::vector<double>(n, 0.0));
  int c0 = 0, r0 = 0;
  for (const auto &p : parts) {
    for (int j = 0; j < p.cols(); ++j) {
      lp.c.push_back(p.c[j]);
      lp.l.push_back(p.l[j]);
      lp.u.push_back(p.u[j]);
    }
    for (int i = 0; i < p.rows(); ++i) {
      for (int j = 0; j < p.cols(); ++j) lp.a[r0 + i][c0 + j] = p.a[i][j];
      lp.types.push_back(p.types[i]);
      lp.b.push_back(p.b[i]);
    }
    c0 += p.cols();
    r0 += p.rows();
  }
  return lp;
}

struct Setting {
  int decomposition, prelevel;
};
const Setting kSettings[] = {{0, -1}, {0, 0}, {1, -1}, {2, -1}, {2, 0}, {3, 0}};

void check_all_settings(const kxtest::DenseLp &lp, const std::string &types, bool feasible,
                        double optimum, const std::string &what) {
  for (const Setting &s : kSettings) {
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, types), 0);
    // Names, which the linked-blocks run (type 3) needs.
    std::vector<std::string> rn, cn;
    for (int i = 0; i < lp.rows(); ++i) rn.push_back("r" + std::to_string(i));
    for (int j = 0; j < lp.cols(); ++j) cn.push_back("c" + std::to_string(j));
    std::vector<char *> rp, cp;
    for (auto &t : rn) rp.push_back(&t[0]);
    for (auto &t : cn) cp.push_back(&t[0]);
    ASSERT_EQ(KXloadNameData(em.model, nullptr, nullptr, nullptr, nullptr, nullptr, rp.data(), cp.data(), nullptr), 0);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, s.decomposition), 0);
    if (s.prelevel >= 0) {
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, s.prelevel), 0);
    }
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_TIMLIM, 60.0), 0);
    const Result r = solve(em.model);
    const std::string where = what + " decomposition " + std::to_string(s.decomposition) +
                              " presolve " + std::to_string(s.prelevel);
    // A model of fewer than three rows has no three row blocks: under type 3 it is
    // solved whole, like every other model.
    ASSERT_EQ(r.rc, 0) << where;
    if (!feasible) {
      EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE) << where;
      continue;
    }
    ASSERT_EQ(r.status, KX_STATUS_OPTIMAL) << where;
    EXPECT_NEAR(r.obj, optimum, 1e-6) << where;
    // A proven optimum is its own bound.
    EXPECT_NEAR(r.bound, optimum, 1e-6 * (1.0 + std::fabs(optimum))) << where;
    // The point meets the rows and reaches the objective.
    double obj = lp.objConst;
    for (int j = 0; j < lp.cols(); ++j) obj += lp.c[j] * r.x[j];
    EXPECT_NEAR(obj, optimum, 1e-6) << where;
    expect_rows_met(lp, r.x, where);
  }
}

}  // namespace

// Independent blocks, some too large for the exact methods: the optimum is the sum of
// the blocks' optima.
TEST(ApiMipBlockFamily, BlockDiagonalModelsMatchBruteForce) {
  const int count = family_size(12);
  const char *first = std::getenv("KAVOR_BLOCK_FIRST");
  std::vector<int> trials;
  for (int trial = first ? std::atoi(first) : 0; trial < count; ++trial) trials.push_back(trial);
  // Beyond the range: models whose search over one tree per block once lost the
  // optimum (a strong-branching fixing made global at a tree's root, 426, 481, 608,
  // 779, 942; the reduced-cost pass at a stale tree root, 409; a node bound with the
  // other trees' share taken for the tree's own, 18581, twice), and 16038, whose first
  // block lost it to a void branching turned into a fixing; 38 and 204 lost it in an
  // earlier form of that search, 375 to the objective cut, a row over every tree that
  // let a tree's LP part exceed what its tree can reach; 198 and 220 once ended optimal
  // with a stale bound; 216 ended optimal with the
  // root's bound after a restarted search proved the held point optimal without
  // improving it.
  if (!first)
    for (int trial : {426, 481, 608, 779, 942, 409, 18581, 16038, 38, 204, 375, 198, 220, 216})
      trials.push_back(trial);
  for (int trial : trials) {
    std::mt19937 gen(7000 + trial);
    const int sense = trial % 2 ? KX_MAX : KX_MIN;
    const int blocks = 2 + static_cast<int>(gen() % 3);
    std::vector<kxtest::DenseLp> parts;
    std::string types;
    double total = 0.0;
    bool feasible = true;
    for (int b = 0; b < blocks; ++b) {
      parts.push_back(random_block(gen, sense, b == 0 || gen() % 3 != 0, &types));
      bool f = false;
      total += kxtest::brute_force_int(parts.back(), &f);
      feasible = feasible && f;
    }
    check_all_settings(join(parts), types, feasible, total, "seed " + std::to_string(7000 + trial));
  }
}

// Small blocks tied by a linking row or a linking column: brute force over the whole.
TEST(ApiMipBlockFamily, LinkedBlockModelsMatchBruteForce) {
  const int count = family_size(12);
  for (int trial = 0; trial < count; ++trial) {
    std::mt19937 gen(9000 + trial);
    const int sense = trial % 2 ? KX_MAX : KX_MIN;
    std::vector<kxtest::DenseLp> parts;
    std::string types;
    // Blocks whose whole box stays small enough for brute force.
    double box = 0.0;
    do {
      parts.clear();
      types.clear();
      box = 2.0;
      const int blocks = 2 + static_cast<int>(gen() % 2);
      for (int b = 0; b < blocks; ++b) {
        parts.push_back(random_block(gen, sense, false, &types));
        for (int j = 0; j < parts.back().cols(); ++j) box *= parts.back().u[j] + 1.0;
      }
    } while (box > 4e5);
    kxtest::DenseLp lp = join(parts);
    const int n = lp.cols();
    if (trial % 2 == 0) {
      // A linking row over every column.
      std::vector<double> row(n);
      double sum = 0.0;
      for (int j = 0; j < n; ++j) {
        row[j] = static_cast<double>(1 + gen() % 4);
        sum += row[j] * lp.u[j];
      }
      lp.a.push_back(row);
      lp.types.push_back('L');
      lp.b.push_back(std::floor(sum * 0.4));
    } else {
      // A linking binary column with an entry in one row of every block.
      lp.c.push_back(static_cast<double>(static_cast<int>(gen() % 11) - 5));
      lp.l.push_back(0.0);
      lp.u.push_back(1.0);
      types.push_back('B');
      int r0 = 0;
      for (auto &row : lp.a) row.push_back(0.0);
      for (const auto &p : parts) {
        lp.a[r0][n] = static_cast<double>(static_cast<int>(gen() % 7) - 3);
        r0 += p.rows();
      }
    }
    bool feasible = false;
    const double opt = kxtest::brute_force_int(lp, &feasible);
    check_all_settings(lp, types, feasible, opt, "seed " + std::to_string(9000 + trial));
  }
}
