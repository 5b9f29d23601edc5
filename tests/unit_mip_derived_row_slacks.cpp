// Cuts from derived rows that carry slack terms: the separators must value a slack at
// its row's slack at the LP point.  Read as zero, the slack of a loose row makes the row
// look violated, and the rounding returns a cut that the point satisfies once the slack
// is written back in columns; such a cut is then added again at every later round.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/vbound.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/flow.h"
#include "unit_mip_support.h"

namespace {

// Columns y, w (integer, [0, 10]) and z (continuous, [0, 10]); rows
//   r0: 2y + w <= 7,  r1: y + z <= rhs1.
// Maximising 2y - w - z puts the root at y = 3.5, w = z = 0, where r0 is tight and r1 has
// slack rhs1 - 3.5.
kxtest::DenseLp two_rows(double rhs1) {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {2, -1, -1};
  lp.l = {0, 0, 0};
  lp.u = {10, 10, 10};
  lp.a = {{2, 1, 0}, {1, 0, 1}};
  lp.types = "LL";
  lp.b = {7, rhs1};
  return lp;
}

struct Root {
  miptest::MipWork t;
  CutWorkspace work{};
  std::vector<int> candIdx = std::vector<int>(64);
  std::vector<double> candVal = std::vector<double>(64);
  CutCandidate cand{};

  explicit Root(const kxtest::DenseLp &lp) {
    t.run_root(lp, "IIC");
    BnbContext *ctx = t.ctx;
    ctx->work_model->pLpOptions->nCutRowsInLp = 1;
    EXPECT_EQ(1, cut_workspace_alloc(&work, ctx, 100));
    EXPECT_EQ(1, cut_rhs_minus_fixed(ctx, work.rhs, work.lb, work.ub));
    cut_vb_build(ctx, &work, ctx->node_lp.x, 0);
    cand.indices = candIdx.data();
    cand.values = candVal.data();
  }
  ~Root() { cut_workspace_free(&work); }
  Root(const Root &) = delete;
  Root &operator=(const Root &) = delete;
};

// Derived rows over the columns and the slacks s0, s1 of r0 and r1, each an equation of
// the model and so valid as a '<=' row:
//   r0 - r1 with both slacks, y + w - z + s0 - s1 = 7 - rhs1, tight at the root only with
//   s1 at its value rhs1 - 3.5.  With rhs1 = 3.5 both rows are tight and the rounding cuts
//   off the point (y = 3.5 against y <= 3); with a loose r1 a cut from the slacks read as
//   0 would not.
// A cut that reaches the pool must cut off the root point and hold on every integer point
// of the model.
TEST(DerivedRowSlacks, PoolCutsOfRowsWithSlackTermsCutOffThePoint) {
  const int n = 3;
  struct Case {
    double rhs1;
    std::vector<int> cols;
    std::vector<double> coefs;
    double rhs;
    bool cutExpected;
  };
  const std::vector<Case> cases = {
      {3.5, {0, 1, 2, n + 0, n + 1}, {1, 1, -1, 1, -1}, 7.0 - 3.5, true},
      {9.5, {0, 1, 2, n + 0, n + 1}, {1, 1, -1, 1, -1}, 7.0 - 9.5, false},
      {8.25, {0, 1, 2, n + 0, n + 1}, {1, 1, -1, 1, -1}, 7.0 - 8.25, false},
      {12.75, {0, 1, 2, n + 0, n + 1}, {1, 1, -1, 1, -1}, 7.0 - 12.75, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "rhs1 " << c.rhs1 << ", terms " << c.cols.size());
    Root r(two_rows(c.rhs1));
    BnbContext *ctx = r.t.ctx;
    const double *x = ctx->node_lp.x;
    ASSERT_NEAR(x[0], 3.5, 1e-9);
    ASSERT_NEAR(x[1], 0.0, 1e-9);
    ASSERT_NEAR(x[2], 0.0, 1e-9);
    const int before = miptest::pool_size(ctx->work_model);
    int added = 0;
    const int res = flow_emit_derived_cut(ctx, &r.work, 1, static_cast<int>(c.cols.size()), c.cols.data(),
                                          c.coefs.data(), c.rhs, x, 0, 1e-4, 0x4000u | 0x100u | 0x200u | 0x400u | 8u,
                                          -1, 100, &added, nullptr, &r.cand, 1, 0);
    const int after = miptest::pool_size(ctx->work_model);
    ASSERT_EQ(after - before, res == 2 ? 1 : 0);
    if (c.cutExpected) {
      ASSERT_EQ(res, 2);
    }
    if (res != 2) continue;
    int nnz = 0;
    char sense = 'N';
    double rhs = 0.0;
    std::vector<int> idx(n);
    std::vector<double> val(n);
    pool_get_cut(ctx->work_model, after - 1, nullptr, nullptr, nullptr, &sense, &nnz, idx.data(), val.data(), &rhs);
    ASSERT_TRUE(sense == 'L' || sense == 'G');
    const double s = sense == 'L' ? 1.0 : -1.0;
    auto excess = [&](const double *at) {
      double act = 0.0;
      for (int k = 0; k < nnz; ++k) act += val[k] * at[idx[k]];
      return s * (act - rhs);
    };
    EXPECT_GT(excess(x), 1e-4) << "a cut that the root point satisfies";
    for (int y = 0; y <= 10; ++y)
      for (int w = 0; w <= 10; ++w) {
        if (2 * y + w > 7) continue;
        // z ranges over [0, min(10, rhs1 - y)]; the cut is linear in z, so its ends decide.
        const double zmax = std::min(10.0, c.rhs1 - y);
        if (zmax < 0.0) continue;
        for (double z : {0.0, zmax}) {
          const double p[3] = {static_cast<double>(y), static_cast<double>(w), z};
          EXPECT_LE(excess(p), 1e-9) << "cuts off y=" << y << " w=" << w << " z=" << z;
        }
      }
  }
}

}  // namespace
