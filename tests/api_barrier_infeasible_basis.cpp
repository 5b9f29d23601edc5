// An infeasible LP solved by the barrier ends with a certificate and no basis.  The
// basis queries must then refuse (2009) rather than hand out arrays nobody filled (they
// once gave every column and row "basic at position 0"), and a later simplex solve must
// not warm-start from them.  A basis the host loaded before the solve stays available.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "api_support.h"

namespace {

// max -4x0 + 4x1 - 3x2 - 3x3 - 4 over rows N, L, L, E, N: infeasible.
void load_infeasible(KXmodel m) {
  const double c[] = {-4, 4, -3, -3}, l[] = {-1e30, -2, 1, -3}, u[] = {3, 1e30, 1e30, -3};
  const double b[] = {-3, 4, 1, 3, 5};
  const int beg[] = {0, 4, 7, 8, 10};
  const int idx[] = {0, 1, 3, 4, 0, 2, 4, 2, 1, 2};
  const double val[] = {3, 2, 3, -2, -2, -3, 3, 2, -1, -1};
  ASSERT_EQ(KXloadLPData(m, 5, 4, KX_MAX, -4, c, b, "NLLEN", 10, beg, nullptr, val, idx, l, u),
            0);
}

TEST(BarrierInfeasibleBasis, NoBasisIsReportedAfterACertificate) {
  for (const int pre : {0, 126}) {
    SCOPED_TRACE(pre);
    EnvModel em;
    load_infeasible(em.model);
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, pre), 0);
    int status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
    EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
    std::vector<int> cs(4, -9), rs(5, -9);
    EXPECT_EQ(KXgetBasis(em.model, cs.data(), rs.data()), 2009);
    // The dual simplex after it ends as it does on a fresh copy of the model (without
    // presolve it says "infeasible or unbounded" from the slack basis).
    EnvModel fresh;
    load_infeasible(fresh.model);
    ASSERT_EQ(KXsetModelIntParameter(fresh.model, KX_IPARAM_LP_PRELEVEL, pre), 0);
    int freshStatus = -1;
    ASSERT_EQ(KXoptimize(fresh.model, KX_METHOD_DUAL_SIMPLEX, &freshStatus), 0);
    EXPECT_TRUE(freshStatus == KX_STATUS_INFEASIBLE || freshStatus == KX_STATUS_INFORUNB);
    status = -1;
    ASSERT_EQ(KXoptimize(em.model, KX_METHOD_DUAL_SIMPLEX, &status), 0);
    EXPECT_EQ(status, freshStatus);
  }
}

TEST(BarrierInfeasibleBasis, ALoadedBasisStaysAvailable) {
  EnvModel em;
  load_infeasible(em.model);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, 0), 0);
  // The slack basis: every row basic, every column at a bound.
  const int cs0[] = {KX_BASTYPE_ATUP, KX_BASTYPE_ATLO, KX_BASTYPE_ATLO, KX_BASTYPE_ATLO};
  const int rs0[] = {0, 1, 2, 3, 4};
  ASSERT_EQ(KXloadBasis(em.model, cs0, rs0), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_BARRIER, &status), 0);
  EXPECT_EQ(status, KX_STATUS_INFEASIBLE);
  std::vector<int> cs(4, -9), rs(5, -9);
  ASSERT_EQ(KXgetBasis(em.model, cs.data(), rs.data()), 0);
  const int basics = static_cast<int>(std::count_if(cs.begin(), cs.end(), [](int v) { return v >= 0; }) +
                                      std::count_if(rs.begin(), rs.end(), [](int v) { return v >= 0; }));
  EXPECT_EQ(basics, 5);
}

}  // namespace
