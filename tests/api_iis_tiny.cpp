// KXfindIIS on tiny models.  A model without rows: only the crossed bounds of a column
// make it infeasible.  Every filter method reaches its searches (the row search has no
// row to test) and the IIS is the two bounds of that column, each of them sufficient.
// An IIS that needs both bounds of several columns: listed whole when the model has
// room for it, else the search fails instead of passing a cut-down, feasible set.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

struct NoRowCase {
  const char *types;  // column types, or nullptr for a pure LP
  std::vector<int> methods;
};

TEST(IisTiny, ModelWithoutRowsListsBothCrossedBounds) {
  // x0 in [3, 1], x1 in [0, 2]; no rows.
  const std::vector<double> c = {1, 1}, l = {3, 0}, u = {1, 2};
  const int starts[3] = {0, 0, 0};
  const NoRowCase cases[] = {{nullptr, {0, 1, 3, 4, 5, 6}}, {"IC", {0, 1, 3, 4, 6}}};
  for (const NoRowCase &nc : cases) {
    for (int method : nc.methods) {
      for (int level : {1, 3, 7, 11, 15}) {
        SCOPED_TRACE(std::string(nc.types ? nc.types : "LP") + ", method " +
                     std::to_string(method) + ", level " + std::to_string(level));
        EnvModel em;
        KXmodel m = em.model;
        ASSERT_EQ(KXloadLPData(m, 0, 2, KX_MIN, 0.0, c.data(), nullptr, nullptr, 0, starts,
                               nullptr, nullptr, nullptr, l.data(), u.data()),
                  0);
        int status = -1;
        if (nc.types) {
          ASSERT_EQ(KXloadVarType(m, nc.types), 0);
          ASSERT_EQ(KXsolveMIP(m, &status), 0);
        } else {
          ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
        }
        ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, method), 0);
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
        const int rc = KXfindIIS(m, level);
        EXPECT_EQ(rc, 0);
        if (rc) continue;
        const Iis iis = get_iis(m);
        EXPECT_EQ(iis.rowsN, 0);
        if (!(level & 2)) {
          // Bounds not analysed: they all stay, and no row is needed beside them.
          EXPECT_EQ(iis.bndsN, 0);
          continue;
        }
        std::vector<std::pair<int, int>> bounds;
        for (int k = 0; k < iis.bndsN; ++k) bounds.emplace_back(iis.cols[k], iis.types[k]);
        std::sort(bounds.begin(), bounds.end());
        EXPECT_EQ(bounds, (std::vector<std::pair<int, int>>{{0, -1}, {0, 1}}));
        // Either bound dropped alone leaves x0 a range: both are sufficient.
        EXPECT_EQ(iis.sufBnds, (level & 8) ? 2 : 0);
      }
    }
  }
}

// x0, x1 continuous fixed at 0, x2 binary, then `spare` continuous columns in [0, 1]
// that no row uses; r0: x0 + x1 + 2 x2 = 1 asks x2 = 1/2.  Either bound of x0 or x1
// dropped alone lets x0 + x1 reach -1 or 1 (x2 = 1 or 0), so every IIS is r0 and all
// four bounds of x0 and x1.  Solved by branch and bound (infeasible).
void load_two_fixed_columns(KXmodel m, int spare) {
  const int n = 3 + spare;
  std::vector<double> c(n, 0.0), l(n, 0.0), u(n, 1.0), v = {1, 1, 2};
  u[0] = u[1] = 0.0;
  std::vector<int> starts(n + 1, 3), idx = {0, 0, 0};
  for (int j = 0; j < 3; ++j) starts[j] = j;
  const double b[1] = {1};
  ASSERT_EQ(KXloadLPData(m, 1, n, KX_MIN, 0.0, c.data(), b, "E", 3, starts.data(), nullptr,
                         v.data(), idx.data(), l.data(), u.data()),
            0);
  ASSERT_EQ(KXloadVarType(m, ("CCB" + std::string(spare, 'C')).c_str()), 0);
  int status = -1;
  ASSERT_EQ(KXsolveMIP(m, &status), 0);
  ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
}

using BoundList = std::vector<std::pair<int, int>>;

// The bounds KXgetIIS lists, read into buffers of one entry per column with a guard
// entry behind each, which must stay untouched.
BoundList listed_bounds(KXmodel m, int n) {
  constexpr int kGuard = -777;
  std::vector<int> cols(n + 1, kGuard), types(n + 1, kGuard), rows(2, kGuard);
  int sufR = -1, nRows = -1, sufB = -1, nBnds = -1;
  EXPECT_EQ(KXgetIIS(m, &sufR, &nRows, rows.data(), &sufB, &nBnds, cols.data(), types.data()), 0);
  EXPECT_EQ(cols[n], kGuard);
  EXPECT_EQ(types[n], kGuard);
  EXPECT_LE(nBnds, n);
  BoundList out;
  for (int k = 0; k < nBnds && k < n; ++k) out.emplace_back(cols[k], types[k]);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(IisTiny, BothBoundsOfTwoColumnsAreListedWholeOrTheSearchFails) {
  const BoundList all = {{0, -1}, {0, 1}, {1, -1}, {1, 1}};
  for (int spare : {0, 1}) {
    for (int method : {0, 1, 3, 4, 6}) {
      for (int level : {3, 7, 11, 15}) {
        SCOPED_TRACE("spare columns " + std::to_string(spare) + ", method " +
                     std::to_string(method) + ", level " + std::to_string(level));
        EnvModel em;
        KXmodel m = em.model;
        load_two_fixed_columns(m, spare);
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, method), 0);
        ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
        const int rc = KXfindIIS(m, level);
        const BoundList got = listed_bounds(m, 3 + spare);
        if (spare == 0) {
          // Four bounds, three entries of room: no honest list fits.
          EXPECT_EQ(rc, KXERR_FEATURE_NOT_YET_SUPPORTED);
          for (const auto &b : got)
            EXPECT_TRUE(std::find(all.begin(), all.end(), b) != all.end())
                << "column " << b.first << " type " << b.second;
        } else {
          EXPECT_EQ(rc, 0);
          EXPECT_EQ(got, all);
        }
      }
    }
  }
}

TEST(IisTiny, CrossedBoundsOfTheOnlyColumnAreNotCutToOne) {
  // x0 in [3, 1]; r0: x0 <= 5.  The IIS is both bounds of x0, which one entry of room
  // cannot hold; listing only one of them would report a feasible set.
  const double c[1] = {1}, b[1] = {5}, v[1] = {1}, l[1] = {3}, u[1] = {1};
  const int starts[2] = {0, 1}, idx[1] = {0};
  for (int method : {0, 1, 3, 4, 5, 6}) {
    for (int level : {3, 7, 11, 15}) {
      SCOPED_TRACE("method " + std::to_string(method) + ", level " + std::to_string(level));
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_EQ(KXloadLPData(m, 1, 1, KX_MIN, 0.0, c, b, "L", 1, starts, nullptr, v, idx, l, u),
                0);
      int status = -1;
      ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
      ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, method), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
      EXPECT_EQ(KXfindIIS(m, level), KXERR_FEATURE_NOT_YET_SUPPORTED);
      const BoundList got = listed_bounds(m, 1);
      EXPECT_LE(got.size(), 1u);
    }
  }
}

}  // namespace
