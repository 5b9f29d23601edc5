// Bound search of a model with integers whose IIS holds two upper bounds (of columns 3
// and 5) under every row.  Under the L-one norm the test that drops column 5's upper
// bound solves a least-violation model whose optimum is 0; branch and bound answered
// 0.2045 as optimal, so the bound was dropped and the IIS listed column 3's upper bound
// alone, a set that is feasible.  Every norm lists the two bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "api_iis_support.h"
#include "test_paths.h"

namespace {

class IisMipBoundPair : public ::testing::TestWithParam<int> {};

TEST_P(IisMipBoundPair, ListsBothUpperBounds) {
  EnvModel em;
  KXmodel m = em.model;
  const std::string file = std::string(KAVOR_TEST_DATA) + "/iis_mip_two_upper_bounds.mps";
  ASSERT_EQ(KXreadMPSFile(m, file.c_str(), 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
  ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_INFEAS_NORM, GetParam()), 0);
  int status = -1;
  ASSERT_EQ(KXsolveMIP(m, &status), 0);
  ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
  ASSERT_EQ(KXfindIIS(m, 2), 0);
  const iis_test::Iis iis = iis_test::get_iis(m);
  std::vector<std::pair<int, int>> bounds;
  for (size_t k = 0; k < iis.cols.size(); ++k) bounds.emplace_back(iis.cols[k], iis.types[k]);
  std::sort(bounds.begin(), bounds.end());
  EXPECT_EQ(bounds, (std::vector<std::pair<int, int>>{{3, 1}, {5, 1}}));
}

INSTANTIATE_TEST_SUITE_P(IisMip, IisMipBoundPair, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return "norm" + std::to_string(info.param);
                         });

}  // namespace
