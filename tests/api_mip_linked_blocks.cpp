// KXsolveMIP with KX_IPARAM_DECOMPOSITION_TYPE 3 (the linked-blocks run before the
// search).  On models of one or two rows there are no three row blocks to link, so the
// run is left out and the model is solved whole, with or without names, with or without
// MIP presolve (optima enumerated by hand in the comments of each case).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"
#include "api_support.h"
#include "kavor.h"

using namespace mipapi;

namespace {

struct Case {
  const char *name;
  kxtest::DenseLp lp;
  std::string types;
  double optimum;
};

// Two independent blocks in two rows.  max 5a0+4a1+3a2 + 3b0+2b1+y,
// a0+a1+a2 <= 2, b0+b1+y <= 1.5, a, b binary, 0 <= y <= 1.
// Best of block a: a0 = a1 = 1 (9); of block b: b0 = 1, y = 0.5 (3.5); together 12.5.
Case two_blocks() {
  Case c{"two blocks", {}, "BBBBBC", 12.5};
  c.lp.sense = KX_MAX;
  c.lp.c = {5, 4, 3, 3, 2, 1};
  c.lp.a = {{1, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 1}};
  c.lp.b = {2, 1.5};
  c.lp.types = "LL";
  c.lp.l.assign(6, 0.0);
  c.lp.u.assign(6, 1.0);
  return c;
}

// min -4x0 - 3x2 - 2x4 + x6 with x0 in [-3, 1] and x1 in [1, 3] integer, x2 in [-2, 1],
// x4 in [-1, 0], x6 fixed at -2; -3x0 + x2 - 3x4 = 4 and -3x0 + 2x4 - 3x6 >= -1.
// The equation gives x2 = 4 + 3x0 + 3x4, so the cost is -13x0 - 11x4 - 14 with
// x0 + x4 in [-2, -1]: x0 = 1 leaves no x4, x0 = 0 needs x4 = -1 (cost -3), x0 = -1
// costs at least -1.  Optimum -3.
Case equation_and_range() {
  Case c{"equation and range", {}, "IICCC", -3.0};
  c.lp.sense = KX_MIN;
  c.lp.c = {-4, 0, -3, -2, 1};
  c.lp.a = {{-3, 0, 1, -3, 0}, {-3, 0, 0, 2, -3}};
  c.lp.b = {4, -1};
  c.lp.types = "EG";
  c.lp.l = {-3, 1, -2, -1, -2};
  c.lp.u = {1, 3, 1, 0, -2};
  return c;
}

// One row: max 3x1 + 2x2, x1 + x2 <= 1, binary.  Optimum 3.
Case one_row() { return Case{"one row", pick_one(), "BB", 3.0}; }

int load_names(KXmodel m, int rows, int cols) {
  std::vector<std::string> rn, cn;
  for (int i = 0; i < rows; ++i) rn.push_back("R" + std::to_string(i));
  for (int j = 0; j < cols; ++j) cn.push_back("C" + std::to_string(j));
  std::vector<char *> rp, cp;
  for (auto &s : rn) rp.push_back(&s[0]);
  for (auto &s : cn) cp.push_back(&s[0]);
  return KXloadNameData(m, nullptr, nullptr, nullptr, nullptr, nullptr, rp.data(), cp.data(), nullptr);
}

}  // namespace

TEST(ApiMipLinkedBlocks, FewerThanThreeRowsAreSolvedWhole) {
  for (const Case &c : {two_blocks(), equation_and_range(), one_row()})
    for (bool named : {true, false})
      for (int prelevel : {-1, 0}) {
        const std::string where =
            std::string(c.name) + (named ? " named" : " unnamed") + (prelevel ? "" : " presolve off");
        EnvModel em;
        ASSERT_EQ(load_mip(em.model, c.lp, c.types), 0) << where;
        if (named) {
          ASSERT_EQ(load_names(em.model, c.lp.rows(), c.lp.cols()), 0) << where;
        }
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_DECOMPOSITION_TYPE, 3), 0);
        if (prelevel >= 0) {
          ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, prelevel), 0);
        }
        const Result r = solve(em.model);
        EXPECT_EQ(r.rc, 0) << where;
        EXPECT_EQ(r.status, KX_STATUS_OPTIMAL) << where;
        EXPECT_NEAR(r.obj, c.optimum, 1e-6) << where;
        ASSERT_EQ(static_cast<int>(r.x.size()), c.lp.cols()) << where;
        double cost = 0.0;
        for (int j = 0; j < c.lp.cols(); ++j) {
          cost += c.lp.c[j] * r.x[j];
          EXPECT_GE(r.x[j], c.lp.l[j] - 1e-6) << where << " column " << j;
          EXPECT_LE(r.x[j], c.lp.u[j] + 1e-6) << where << " column " << j;
          if (c.types[j] != 'C') {
            EXPECT_NEAR(r.x[j], std::round(r.x[j]), 1e-6) << where << " column " << j;
          }
        }
        EXPECT_NEAR(cost, c.optimum, 1e-6) << where;
        expect_rows_met(c.lp, r.x, where);
      }
}

