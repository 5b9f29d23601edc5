// Demand cover cuts of one row on hand data, each cut checked by enumeration: flows
// x1..x3 with capacities u_t, switched off by binaries y1..y3 (x_t <= u_t y_t), supply a
// demand.  Columns: x1 x2 x3 z y1 y2 y3 (z unlinked, in [0, 4]).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/sep/implication.h"
#include "unit_mip_support.h"

namespace {

struct Cut {
  char sense = 0;
  int cls = 0;
  std::vector<int> idx;
  std::vector<double> val;
  double rhs = 0.0;
  double coef(int j) const {
    for (size_t p = 0; p < idx.size(); ++p)
      if (idx[p] == j) return val[p];
    return 0.0;
  }
  bool holds(const std::vector<double> &x) const {
    double l = 0.0;
    for (size_t p = 0; p < idx.size(); ++p) l += val[p] * x[static_cast<size_t>(idx[p])];
    return sense == 'G' ? l >= rhs - 1e-9 : l <= rhs + 1e-9;
  }
};

struct Case {
  const char *name;
  std::vector<double> a;  // row over x1 x2 x3 z
  int sense;              // 1 'L', -1 'G', 0 'E'
  double b;
  std::vector<double> u;  // capacities of x1..x3
  double zUp;             // upper bound of z
  std::vector<double> x;  // the point, all seven columns
  int cofr, ibou;         // cuts expected of each tag
};

// The cuts of the row at the point, with the links x_t -> y_t installed.
std::vector<Cut> run(const Case &c) {
  miptest::MipWork t;
  // A model of the seven columns; its rows do not matter to the routine.
  kxtest::DenseLp lp = miptest::rows({{1, 1, 1, 1, 0, 0, 0}}, "L", {100}, std::vector<double>(7, 0.0),
                                     std::vector<double>(7, 0.0), std::vector<double>(7, 100.0));
  lp.c = {0, 0, 0, 0, 1, 1, 1};
  lp.u = {c.u[0], c.u[1], c.u[2], c.zUp, 1, 1, 1};
  t.m->pLpOptions->nCutRowsInLp = 1;
  t.run_root(lp, "CCCCBBB");
  BnbContext *ctx = t.ctx;
  EXPECT_EQ(ctx->lpdata.nCols, 7);
  if (ctx->lpdata.nCols != 7) return {};
  std::vector<int> link = {5, 6, 7, 0, 0, 0, 0};  // x_t -> literal y_t (code column + 1)
  int *saved = ctx->bin_link;
  ctx->bin_link = link.data();
  EXPECT_TRUE(sepimpl::maps_ready(ctx));
  const std::vector<double> lb(7, 0.0), ub = {c.u[0], c.u[1], c.u[2], c.zUp, 1, 1, 1};
  const int cols[4] = {0, 1, 2, 3};
  int before = 0;
  pool_get_count(t.m, &before, nullptr);
  int count = before;
  (void)cofr_row_cuts(ctx, lb.data(), ub.data(), c.x.data(), &count, 1000, 4, cols, c.a.data(), c.b, c.sense, 1e-4);
  ctx->bin_link = saved;
  int after = 0;
  pool_get_count(t.m, &after, nullptr);
  std::vector<Cut> cuts;
  for (int k = before; k < after; ++k) {
    Cut cut;
    int nnz = 0;
    const int *idx = nullptr;
    const double *val = nullptr;
    pool_peek_cut(t.m, k, nullptr, &cut.sense, &cut.cls, &nnz, &idx, &val, &cut.rhs);
    cut.idx.assign(idx, idx + nnz);
    cut.val.assign(val, val + nnz);
    cuts.push_back(cut);
  }
  return cuts;
}

// Every point of the row on a grid of the flows (steps of 1) with every y: feasible
// points must satisfy every cut.
void check_by_enumeration(const Case &c, const std::vector<Cut> &cuts) {
  for (int ys = 0; ys < 8; ++ys)
    for (double x1 = 0; x1 <= c.u[0]; x1 += 1)
      for (double x2 = 0; x2 <= c.u[1]; x2 += 1)
        for (double x3 = 0; x3 <= c.u[2]; x3 += 1)
          for (double z = 0; z <= c.zUp; z += 1) {
            const std::vector<double> p = {x1, x2, x3, z, double(ys & 1), double((ys >> 1) & 1), double((ys >> 2) & 1)};
            if ((x1 > 0 && !(ys & 1)) || (x2 > 0 && !(ys & 2)) || (x3 > 0 && !(ys & 4))) continue;
            const double act = c.a[0] * x1 + c.a[1] * x2 + c.a[2] * x3 + c.a[3] * z;
            const bool ok = c.sense == 1 ? act <= c.b + 1e-9 : c.sense == -1 ? act >= c.b - 1e-9
                                                                              : std::fabs(act - c.b) <= 1e-9;
            if (!ok) continue;
            for (const Cut &cut : cuts) EXPECT_TRUE(cut.holds(p)) << c.name << ": a cut removes a feasible point";
          }
}

}  // namespace

TEST(MipDemandCover, CutsOfHandRowsHoldAtEveryFeasiblePoint) {
  const Case cases[] = {
      // x1 + x2 + x3 >= 10 with capacities 12, 4, 4: y1 alone covers the demand and gets
      // the coefficient k = ceil(10 / 4) = 3: 3 y1 + y2 + y3 >= 3.
      {"one binary covers the demand", {1, 1, 1, 0}, -1, 10, {12, 4, 4}, 0, {6, 0, 0, 0, 0.5, 0, 0}, 1, 0},
      // x1 + x2 + z <= 10 with z in [0, 4] unlinked: the room left at z's largest value is
      // 6, but x1 reaches 10 with z = 0, so x1 <= 6 y1 would be wrong: no implied bound.
      {"room with an unlinked column", {1, 1, 0, 1}, 1, 10, {12, 4, 0}, 4, {4, 0, 0, 0, 0.4, 0, 0}, 0, 0},
      // x1 + x2 <= 10 without unlinked columns: x1 <= 10 y1 holds.
      {"room of linked flows alone", {1, 1, 0, 0}, 1, 10, {12, 4, 0}, 0, {4, 0, 0, 0, 0.3, 0, 0}, 0, 1},
      // A column at its capacity covers the demand: nothing.
      {"demand met at capacity", {1, 1, 1, 0}, -1, 4, {5, 4, 4}, 0, {5, 0, 0, 0, 1, 0, 0}, 0, 0},
  };
  for (const Case &c : cases) {
    const std::vector<Cut> cuts = run(c);
    int cofr = 0, ibou = 0;
    for (const Cut &cut : cuts) {
      if (cut.cls == CUT_CLASS_COFR) ++cofr;
      if (cut.cls == CUT_CLASS_IBOU) ++ibou;
    }
    EXPECT_EQ(cofr, c.cofr) << c.name;
    EXPECT_EQ(ibou, c.ibou) << c.name;
    check_by_enumeration(c, cuts);
    if (std::string(c.name) == "one binary covers the demand" && cofr == 1) {
      const Cut &cut = cuts[0];
      EXPECT_EQ(cut.sense, 'G');
      EXPECT_NEAR(cut.coef(4), 3.0, 1e-9);
      EXPECT_NEAR(cut.coef(5), 1.0, 1e-9);
      EXPECT_NEAR(cut.coef(6), 1.0, 1e-9);
      EXPECT_NEAR(cut.rhs, 3.0, 1e-9);
    }
  }
}
