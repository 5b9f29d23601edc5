// KXfindIIS on models with binary columns under the norms whose sufficiency searches
// keep the bounds that the bound search left (2: largest violation, 3: original rows).
// The bound search treats a binary as an integer whose bounds it may drop; when the
// column turns binary again for the sufficiency searches, its bounds [0, 1] come back
// with the type.  Left free, a binary is an unbounded integer there: the searches then
// test another model than the caller's, and a row of such columns without an integer
// solution (2 x0 + 2 x1 = 3) keeps branch and bound from ever closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_iis_support.h"

namespace {

using namespace iis_test;

// MIP status of the rows of lp (every column binary, its bounds [0, 1]).
int binary_status(KXenv env, const kxtest::DenseLp &lp, const std::vector<int> &rows) {
  kxtest::DenseLp sub;
  sub.c.assign(lp.cols(), 0.0);
  sub.l = lp.l;
  sub.u = lp.u;
  for (int r : rows) {
    sub.b.push_back(lp.b[r]);
    sub.types += lp.types[r];
    sub.a.push_back(lp.a[r]);
  }
  if (rows.empty()) {
    // A model needs a row: 0 <= 0 holds everywhere.
    sub.b.push_back(0.0);
    sub.types += 'L';
    sub.a.push_back(std::vector<double>(lp.cols(), 0.0));
  }
  int err = 0;
  KXmodel m = KXcreateModel(env, &err);
  EXPECT_NE(m, nullptr);
  EXPECT_EQ(kxtest::load(m, sub), 0);
  EXPECT_EQ(KXloadVarType(m, std::string(lp.cols(), 'B').c_str()), 0);
  int status = -1;
  EXPECT_EQ(KXsolveMIP(m, &status), 0);
  KXdeleteModel(&m);
  return status;
}

bool mip_feasible(int status) {
  return status == KX_STATUS_OPTIMAL || status == KX_STATUS_FEASIBLE;
}

struct BinaryCase {
  const char *name;
  kxtest::DenseLp lp;
};

// Two binaries; r1 (3 x0 = 2) is the IIS, found after r0 is dropped.  Without r1 the
// model stays infeasible through r0, so r1 is not sufficient.
std::vector<BinaryCase> cases() {
  kxtest::DenseLp gcd;  // r0: 2 x0 + 2 x1 = 3 has no integer solution at all
  gcd.c = {1, 1};
  gcd.l = {0, 0};
  gcd.u = {1, 1};
  gcd.b = {3, 2};
  gcd.types = "EE";
  gcd.a = {{2, 2}, {3, 0}};
  kxtest::DenseLp cover = gcd;  // r0: x0 + x1 >= 3 has integer solutions beyond [0, 1]
  cover.b = {3, 2};
  cover.types = "GE";
  cover.a = {{1, 1}, {3, 0}};
  return {{"integer-free row", gcd}, {"row beyond the binary bounds", cover}};
}

TEST(IisBinaries, SufficiencySearchesSeeBinariesWithTheirBounds) {
  for (const BinaryCase &c : cases()) {
    for (int norm : {2, 3}) {
      SCOPED_TRACE(std::string(c.name) + ", norm " + std::to_string(norm));
      EnvModel em;
      KXmodel m = em.model;
      ASSERT_EQ(kxtest::load(m, c.lp), 0);
      ASSERT_EQ(KXloadVarType(m, "BB"), 0);
      int status = -1;
      ASSERT_EQ(KXsolveMIP(m, &status), 0);
      ASSERT_EQ(status, KX_STATUS_INFEASIBLE);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_METHOD, 1), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_INFEAS_NORM, norm), 0);
      ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_IIS_PRINT_LEVEL, 0), 0);
      // Necessary rows, necessary bounds and sufficient rows.
      const int rc = KXfindIIS(m, 7);
      EXPECT_EQ(rc, 0);
      if (rc) continue;
      const Iis iis = get_iis(m);
      EXPECT_EQ(iis.rows, std::vector<int>{1});
      EXPECT_EQ(iis.bndsN, 0);
      // r1 alone is infeasible for binaries (and for any integers: x0 = 2/3).
      EXPECT_EQ(binary_status(em.env, c.lp, {1}), KX_STATUS_INFEASIBLE);
      // The caller's model without r1 is still infeasible: r1 is not sufficient.
      EXPECT_EQ(binary_status(em.env, c.lp, {0}), KX_STATUS_INFEASIBLE);
      EXPECT_TRUE(mip_feasible(binary_status(em.env, c.lp, {})));
      EXPECT_EQ(iis.sufRows, 0);

      // The model is the caller's again: binaries with their bounds.
      const kxtest::DenseLp after = read_lp(m);
      EXPECT_EQ(after.l, c.lp.l);
      EXPECT_EQ(after.u, c.lp.u);
      char types[3] = {0, 0, 0};
      ASSERT_EQ(KXgetVarType(m, types), 0);
      EXPECT_EQ(std::string(types, 2), "BB");
    }
  }
}

}  // namespace
