// MIP presolve through KXsolveMIP on models whose inequality rows with continuous
// columns get slack columns between the pass rounds: the same optimum at the default
// level, without the slack bit and at level 0, the point feasible in the model as loaded.
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_presolve_family.h"

using namespace mipapi;
using namespace mipfam;

namespace {

constexpr int kNoSlacks = 1022 & ~0x40;

// Integer and continuous columns under mixed 'L' and 'G' rows (each with a continuous
// column, so that it takes a slack), equality rows beside them, and a column fixed by
// its bounds, so that the first pass round always reduces the model.
Family slack_model(uint64_t seed) {
  Lcg g(seed * 7919 + 5);
  Family f;
  f.lp.sense = g.next(0, 1) ? KX_MIN : KX_MAX;
  const int n = g.next(5, 9), m = g.next(3, 6);
  for (int j = 0; j < n; ++j) {
    const bool cont = j % 2 == 1;
    const int l = g.next(-1, 1);
    f.lp.l.push_back(l);
    f.lp.u.push_back(j == 0 ? l : l + g.next(1, 3));
    f.lp.c.push_back(g.next(-5, 5) + (cont ? 0.5 * g.next(-1, 1) : 0.0));
    f.types += cont ? 'C' : 'I';
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    for (int j = 0; j < n; ++j)
      if (j == 0 || g.next(0, 2) > 0) row[j] = g.next(-4, 4);
    row[1 + 2 * g.next(0, (n - 2) / 2)] = g.next(1, 3) * (g.next(0, 1) ? 1 : -1);
    const int s = g.next(0, 6);
    f.lp.types += s < 3 ? 'L' : s < 6 ? 'G' : 'E';
    f.lp.b.push_back(g.next(-3, 6) + (g.next(0, 2) == 0 ? 0.5 : 0.0));
    f.lp.a.push_back(row);
  }
  return f;
}

}  // namespace

TEST(ApiMipPresolveSlacks, MixedRowsKeepTheirOptimum) {
  // max 2.5x1 + 2x2 - 3x3 - 3x4 - 3x5 + 3x6 over x0 fixed at 1, x2 in [0, 3], x4 in
  // [1, 2], x6 in [-1, 2] integer, x1, x3 in [0, 1], x5 in [1, 4] continuous; the first
  // and the last row take slacks.  71/48 at x = (1, 19/24, 1, 5/6, 1, 1, 2), found by
  // enumerating the integer columns and the vertices of each remaining LP.
  const kxtest::DenseLp lp =
      make(KX_MAX, {0, 2.5, 2, -3, -3, -3, 3},
           {{4, 0, 3, -3, -1, 2, -2}, {-4, 0, 3, 0, -3, -3, 0}, {1, 4, 0, -2, -2, 0, 3}}, {1.5, 4, 6.5}, "LLL",
           {1, 0, 0, 0, 1, 1, -1}, {1, 1, 3, 1, 2, 4, 2});
  expect_optimum(lp, "ICICICI", {0, kNoSlacks, -1}, kNoLog, 71.0 / 48.0, 1e-7);
}

// The family against level 0: no optimum where level 0 has none, else the same optimum
// to 1e-7 at a point feasible as loaded, at the default level and without slacks.
TEST(ApiMipPresolveSlacks, MixedFamilyAgreesWithLevel0) {
  const uint64_t last = mipfam::family_seeds(300);
  int compared = 0;
  for (uint64_t seed = 1; seed <= last; ++seed) {
    const Family f = slack_model(seed);
    dump_if_asked(f, seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Result r0 = solve_at(f.lp, f.types, 0, false);
    ASSERT_EQ(r0.rc, 0);
    for (int level : {-1, kNoSlacks}) {
      SCOPED_TRACE("level " + std::to_string(level));
      expect_reference(f, solve_at(f.lp, f.types, level, false), r0.status == KX_STATUS_OPTIMAL, r0.obj, 1e-7);
      if (::testing::Test::HasFatalFailure()) return;
    }
    compared += r0.status == KX_STATUS_OPTIMAL;
  }
  EXPECT_GT(compared, static_cast<int>(last / 5));
}

// The closing slack pass turns three rows into equalities here; the driver read that
// count as a result code and three as the memory code, so a small feasible model ended
// with error 2001.  Maximise 4x0 + 6x2 + 0.5x3 + 3.25x4 + 2.75x5 - 4x6 with x0, x1
// binary, x2 in [0, 2], x3 in [-3, 1], x4 in [-2, 1] integer, x5, x7 free and x6 >= 0:
// 5.45, for one at x = (1, 0, 2, 1, 1, -5.2, 0, -12.0625), from enumerating the integer columns
// and solving each remaining LP.
TEST(ApiMipPresolveSlacks, ThreeSlackRowsAreNoMemoryFailure) {
  const kxtest::DenseLp lp = make(KX_MAX, {4, 0, 6, 0.5, 3.25, 2.75, -4, 0},
                                  {{2.5, -2.5, 0, 3, 0, 0, 0, 1}, {0, 0, 0, 0, -3, 5, 0, -4}, {1, 5, 3.5, 0, 0, 2.5, -0.5, 0}},
                                  {-2.25, 19.25, -5}, "LGL", {0, 0, 0, -3, -2, -1e30, 0, -1e30},
                                  {1, 1, 2, 1, 1, 1e30, 1e30, 1e30});
  expect_optimum(lp, "BBIIICCC", {2, -1, 0}, kNoLog, 5.45, 1e-7);
}
