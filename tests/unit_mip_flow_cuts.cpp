// The flow cover separators on small rows and models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/sep/flow/flow.h"
#include "unit_mip_flow_support.h"
#include "unit_mip_support.h"

namespace {

constexpr int kFlowBits = 4 | 64 | 256;

// The root cut phase of a model as the MIP driver runs it; the root relaxation's
// objective afterwards.
double root_with_cuts(miptest::MipWork &t, const kxtest::DenseLp &lp, const std::string &types, int cutLevel,
                      CutStats *statsOut = nullptr) {
  EXPECT_EQ(t.load(lp, types), 0);
  EXPECT_EQ(KXsetModelIntParameter(t.m, KX_IPARAM_MIP_PRELEVEL_TREE, 0), 0);
  t.m->pLpOptions->nCutRowsInLp = 1;
  EXPECT_EQ(t.setup(), 0);
  const int st = t.solve_root();
  EXPECT_TRUE(st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL) << st;
  int err = -1;
  EXPECT_EQ(mip_root_status(t.ctx, st, 1, &err, t.buf), 1);
  BnbContext *ctx = t.ctx;
  if (ctx->lpdata.rowMatrix.empty()) {
    EXPECT_EQ(mip_rebuild_row_matrix(ctx), 0);
  }
  int cuts = 0;
  pool_get_count(ctx->work_model, &cuts, nullptr);
  int added = 0, secondary = 0, status = 0, result = 0;
  (void)cut_root_cut_driver(ctx, &added, &secondary, ctx->cut_row_cap - cuts, std::max(ctx->extra_nnz, 0),
                            ctx->max_cut_pass_top, cutLevel, 0, &status, 1, 1, &result);
  (void)statsOut;
  return ctx->node_lp.objective;
}

kxtest::DenseLp two_arcs() {
  kxtest::DenseLp lp;
  lp.sense = KX_MAX;
  lp.c = {2, 2, -8, -8};
  lp.a = {{1, 1, 0, 0}, {1, 0, -8, 0}, {0, 1, 0, -8}};
  lp.b = {10, 0, 0};
  lp.types = "LLL";
  lp.l = {0, 0, 0, 0};
  lp.u = {1e30, 1e30, 1, 1};
  return lp;
}

TEST(FlowCuts, TwoArcRoot) {
  miptest::MipWork t;
  const double z = root_with_cuts(t, two_arcs(), "CCBB", kFlowBits);
  int count = 0;
  pool_get_count(t.ctx->work_model, &count, nullptr);
  for (int k = 0; k < count; ++k) {
    int nnz = 0;
    const int *idx = nullptr;
    const double *val = nullptr;
    char s = 0;
    double rhs = 0;
    pool_peek_cut(t.ctx->work_model, k, nullptr, &s, nullptr, &nnz, &idx, &val, &rhs);
    std::string d;
    for (int q = 0; q < nnz; ++q) d += " " + std::to_string(val[q]) + "*x" + std::to_string(idx[q]);
    printf("cut %d:%s %c %g\n", k, d.c_str(), s, rhs);
  }
  EXPECT_NEAR(z, 8.0, 1e-6);
}

// Two arcs into a transit node z that passes at most 10 on (x1 + x2 - z <= 0, z <= 10):
// the aggregation of the two rows along z shows the two-arc flow set.  The root LP gives
// 10, the optimum is 8; the flow separators bring the root to 8 with pool rows that hold
// over the flow polytope of every binary point.
TEST(FlowCuts, TransitNodeNeedsTheAggregation) {
  // The aggregation passes over rows whose continuous columns reach a twentieth of all
  // columns: 60 columns fixed at 0 and in no row make the model large enough.
  flowtest::Model md;
  md.lp.sense = KX_MAX;
  md.lp.c = {2, 2, -8, -8, 0};
  md.lp.a = {{1, 1, 0, 0, -1}, {0, 0, 0, 0, 1}, {1, 0, -8, 0, 0}, {0, 1, 0, -8, 0}};
  md.lp.b = {0, 10, 0, 0};
  md.lp.types = "LLLL";
  md.lp.l = {0, 0, 0, 0, 0};
  md.lp.u = {1e30, 1e30, 1, 1, 1e30};
  md.types = "CCBBC";
  md.bins = {2, 3};
  const int pad = 60;
  for (auto &row : md.lp.a) row.resize(row.size() + pad, 0.0);
  md.lp.c.resize(md.lp.c.size() + pad, 0.0);
  md.lp.l.resize(md.lp.l.size() + pad, 0.0);
  md.lp.u.resize(md.lp.u.size() + pad, 0.0);
  md.types += std::string(pad, 'C');
  for (int level : {0, 4 | 64, 4 | 256, 4 | 64 | 256}) {
    SCOPED_TRACE(level);
    miptest::MipWork t;
    const double z = root_with_cuts(t, md.lp, md.types, level);
    if (level == 0) {
      EXPECT_NEAR(z, 10.0, 1e-6);
      continue;
    }
    EXPECT_NEAR(z, 8.0, 1e-6);
    int count = 0;
    pool_get_count(t.ctx->work_model, &count, nullptr);
    EXPECT_GE(count, 1);
    flowtest::FlowLp flp(md);
    for (int k = 0; k < count; ++k) {
      int nnz = 0;
      const int *idx = nullptr;
      const double *val = nullptr;
      char sense = 0;
      double rhs = 0;
      pool_peek_cut(t.ctx->work_model, k, nullptr, &sense, nullptr, &nnz, &idx, &val, &rhs);
      const std::vector<int> i(idx, idx + nnz);
      const std::vector<double> v(val, val + nnz);
      if (sense == 'E') {
        EXPECT_LE(flowtest::worst_excess(md, flp, i, v, rhs, 1), 1e-7) << "pool row " << k;
        EXPECT_LE(flowtest::worst_excess(md, flp, i, v, rhs, -1), 1e-7) << "pool row " << k;
      } else {
        EXPECT_LE(flowtest::worst_excess(md, flp, i, v, rhs, sense == 'G' ? -1 : 1), 1e-7) << "pool row " << k;
      }
    }
  }
}

}  // namespace
