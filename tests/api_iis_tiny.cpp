// KXfindIIS on a model without rows: only the crossed bounds of a column make it
// infeasible.  Every filter method reaches its searches (the row search has no row to
// test) and the IIS is the two bounds of that column, each of them sufficient.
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

}  // namespace
