// One-binary cuts of hand rows, each cut checked on a grid of the row's points: columns
// x1, x2 (continuous) and y1, y2 (binaries); the routine gets the row, bounds and a
// point, and every cut it adds must hold wherever the row and the bounds hold (columns
// without an upper bound are checked up to 6).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/sep/implication.h"
#include "unit_mip_support.h"

namespace {

struct Cut {
  char sense = 0;
  std::vector<int> idx;
  std::vector<double> val;
  double rhs = 0.0;
  bool holds(const std::vector<double> &p) const {
    double l = 0.0;
    for (size_t k = 0; k < idx.size(); ++k) l += val[k] * p[static_cast<size_t>(idx[k])];
    return sense == 'G' ? l >= rhs - 1e-9 : l <= rhs + 1e-9;
  }
  bool cuts_off(const std::vector<double> &p) const { return !holds(p); }
};

struct Case {
  const char *name;
  std::vector<double> a;  // over x1 x2 y1 y2
  double b;               // a . x <= b
  std::vector<double> u;  // upper bounds of x1, x2
  std::vector<double> x;  // the point
  int result;             // the routine's answer
};

}  // namespace

TEST(MipOnebin, CutsOfHandRowsHoldOnTheRowsPoints) {
  const Case cases[] = {
      // 2 x1 + 8 y1 <= 12, x1 in [0, 5]: with y1 = 1 only 4 is left, 2 x1 + 6 y1 <= 10.
      {"room at the costly value", {2, 0, 8, 0}, 12, {5, 0}, {4, 0, 0.5, 0}, 1},
      // x1 + 5 y1 + 5 y2 <= 5, x1 in [0, 3]: either binary alone uses the room up:
      // x1 + 3 y1 + 3 y2 <= 3.
      {"packing of two binaries", {1, 0, 5, 5}, 5, {3, 0}, {1.5, 0, 0.4, 0.3}, 1},
      // -2 x1 + 6 y1 <= 2, x1 in [0, 4]: y1 = 1 needs x1 >= 2.
      {"negative coefficient", {-2, 0, 6, 0}, 2, {4, 0}, {0.5, 0, 0.5, 0}, 1},
      // x1 + x2 + 3 y1 <= 4: the binary at an integral value gives nothing.
      {"binary at a bound", {1, 1, 3, 0}, 4, {4, 4}, {1, 0, 1, 0}, 0},
      // x1 + x2 <= 4: no binary, nothing.
      {"no binary", {1, 1, 0, 0}, 4, {4, 4}, {2, 2, 0.5, 0}, 0},
      // -x1 - x2 + 4 y1 <= 3, x in [0, 2]: neither column alone is forced, together they
      // give up one unit at y1 = 1: y1 <= x1 + x2.
      {"several columns together", {-1, -1, 4, 0}, 3, {2, 2}, {0, 0, 0.7, 0}, 1},
      // -x1 + x2 + 4 y1 <= 1, x1 without an upper bound: y1 = 1 needs x1 >= 3.
      {"one column without an upper bound", {-1, 1, 4, 0}, 1, {1e30, 2}, {0.5, 0, 0.5, 0}, 1},
      // -x1 - x2 + 4 y1 <= 1, both without upper bounds: y1 = 1 needs x1 + x2 >= 3.
      {"two columns without upper bounds", {-1, -1, 4, 0}, 1, {1e30, 1e30}, {0.5, 0.5, 0.5, 0}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    miptest::MipWork t;
    kxtest::DenseLp lp = miptest::rows({{1, 1, 1, 1}}, "L", {100}, {0, 0, 1, 1}, {0, 0, 0, 0},
                                       {c.u[0], c.u[1], 1, 1});
    t.m->pLpOptions->nCutRowsInLp = 1;
    t.run_root(lp, "CCBB");
    BnbContext *ctx = t.ctx;
    ASSERT_EQ(ctx->lpdata.nCols, 4);
    for (int j = 0; j < 4; ++j) ctx->lpdata.colFlags[j] &= ~0x1000u;
    const std::vector<double> lb(4, 0.0), ub = {c.u[0], c.u[1], 1, 1};
    std::vector<int> cols;
    std::vector<double> vals;
    for (int j = 0; j < 4; ++j)
      if (c.a[j] != 0.0) cols.push_back(j), vals.push_back(c.a[j]);
    int before = 0;
    pool_get_count(t.m, &before, nullptr);
    int count = before;
    const int got = sep_onebin_row(ctx, static_cast<int>(cols.size()), cols.data(), vals.data(), c.b, 1, lb.data(),
                                   ub.data(), c.x.data(), 1e-4, &count, 1000);
    EXPECT_EQ(got, c.result);
    int after = 0;
    pool_get_count(t.m, &after, nullptr);
    std::vector<Cut> cuts;
    for (int k = before; k < after; ++k) {
      Cut cut;
      int nnz = 0;
      const int *idx = nullptr;
      const double *val = nullptr;
      pool_peek_cut(t.m, k, nullptr, &cut.sense, nullptr, &nnz, &idx, &val, &cut.rhs);
      cut.idx.assign(idx, idx + nnz);
      cut.val.assign(val, val + nnz);
      cuts.push_back(cut);
    }
    EXPECT_EQ(static_cast<int>(cuts.size()) > 0, c.result > 0);
    for (const Cut &cut : cuts) EXPECT_TRUE(cut.cuts_off(c.x)) << "a cut that the point satisfies";
    // Every point of the row on a grid of step 0.25 satisfies every cut.
    for (int ys = 0; ys < 4; ++ys)
      for (double x1 = 0; x1 <= std::min(c.u[0], 6.0) + 1e-9; x1 += 0.25)
        for (double x2 = 0; x2 <= std::min(c.u[1], 6.0) + 1e-9; x2 += 0.25) {
          const std::vector<double> p = {x1, x2, double(ys & 1), double(ys >> 1)};
          double act = 0.0;
          for (int j = 0; j < 4; ++j) act += c.a[j] * p[static_cast<size_t>(j)];
          if (act > c.b + 1e-9) continue;
          for (const Cut &cut : cuts) EXPECT_TRUE(cut.holds(p)) << "cuts off x1 " << x1 << " x2 " << x2 << " y " << ys;
        }
  }
}
