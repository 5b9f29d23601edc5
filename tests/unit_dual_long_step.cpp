// The long-step ratio test of dual phase 2 against a plain reading of it: every
// breakpoint of the pivot row sorted (ratio, then larger |alpha|, then position) and
// passed in that order while the leaving row's infeasibility lasts.  The rows hold
// columns of huge range, which end the pass and let the test leave out the
// breakpoints beyond them, and breakpoints whose ratios equal such a column's ratio
// or lie a few units of the last place from it.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "simplex/dual_internal.h"
#include "unit_dual_support.h"

namespace {

struct Entry {
  int pos;  // position in the pivot row
  int col;
  double alpha, ratio, range;
};

class DualLongStep : public dualtest::DualFixture {};

TEST_F(DualLongStep, ChoiceMatchesTheSortedPass) {
  const dualtest::Result r = solve(dualtest::random_lp(21, 12, 400, 0.2));
  ASSERT_EQ(r.rc, 0);
  SimplexWork *w = model->pSimplexWork;
  ASSERT_NE(w, nullptr);
  const int n = w->n;
  std::vector<int> free_cols;
  for (int j = 0; j < n; ++j)
    if (w->panStatus[j] < 0) free_cols.push_back(j);
  ASSERT_GT(free_cols.size(), 300u);
  w->dPivBigTol = 0.0;  // no safeguard move: the pass alone decides
  const double ceps = w->dOptTol, t = 0.995 * ceps, inf = w->dInf;
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  int checked = 0, tiesChosen = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::shuffle(free_cols.begin(), free_cols.end(), gen);
    std::vector<Entry> e;
    SpxVector &row = w->vecPivRow;
    int k = 0;
    auto add = [&](int s, double alpha, double d, double lo, double up) {
      const int j = free_cols[k];
      w->panStatus[j] = s;
      w->padDj[j] = d;
      w->padLower[j] = lo;
      w->padUpper[j] = up;
      row.indices[k] = j;
      row.values[k] = alpha;
      ++k;
    };
    // Boxed columns at either bound with feasible reduced costs, some of huge range.
    const int big = 1 + round % 3;
    for (int q = 0; q < 200; ++q) {
      const bool atLo = q < big || uni(gen) < 0.5;
      const double a = (0.1 + uni(gen)) * (q >= big && uni(gen) < 0.5 ? -1.0 : 1.0);
      const double d = (atLo ? 1.0 : -1.0) * uni(gen) * 0.01;
      const double up = q < big ? inf : 0.2 + uni(gen);
      add(atLo ? SPX_ATLO : SPX_ATUP, a, d, 0.0, up);
    }
    // Ties and near-ties with the smallest ratio of the huge-range columns (all at
    // their lower bounds with alpha > 0).
    double s0 = inf, a0 = 1.0;
    for (int q = 0; q < big; ++q) {
      const double ratio = (w->padDj[row.indices[q]] + t) / row.values[q];
      if (ratio < s0) {
        s0 = ratio;
        a0 = row.values[q];
      }
    }
    {
      for (int step = -3; step <= 3; ++step) {
        double target = s0;
        for (int u = 0; u < std::abs(step); ++u)
          target = std::nextafter(target, step < 0 ? -inf : inf);
        const double a = a0 * (step == 0 ? 2.0 : 0.5 + uni(gen));
        double d = target * a - t;
        for (int tries = 0; tries < 64 && (d + t) / a != target; ++tries)
          d = std::nextafter(d, (d + t) / a < target ? inf : -inf);
        if ((d + t) / a == target) add(SPX_ATLO, a, d, 0.0, 0.5);
      }
    }
    row.count = k;
    // The reference: every breakpoint, as the rules define them, sorted.
    for (int q = 0; q < k; ++q) {
      const int j = row.indices[q], s = w->panStatus[j];
      const double a = row.values[q], d = w->padDj[j];
      if (std::fabs(a) <= w->dPivTol) continue;
      double ratio;
      if (s == SPX_ATLO) {
        if (a > 0.0)
          ratio = d >= -ceps ? (d + t) / a : 0.0;
        else if (d < -ceps)
          ratio = 0.0;
        else
          continue;
      } else {
        if (a > 0.0) {
          if (d > ceps)
            ratio = 0.0;
          else
            continue;
        } else {
          ratio = d <= ceps ? (d - t) / a : 0.0;
        }
      }
      e.push_back({q, j, a, ratio, w->padUpper[j] - w->padLower[j]});
    }
    std::sort(e.begin(), e.end(), [](const Entry &x, const Entry &y) {
      if (x.ratio != y.ratio) return x.ratio < y.ratio;
      if (std::fabs(x.alpha) != std::fabs(y.alpha)) return std::fabs(x.alpha) > std::fabs(y.alpha);
      return x.pos < y.pos;
    });
    ASSERT_FALSE(e.empty());
    // The leaving row above its upper bound by delta0, chosen to end the pass anywhere
    // up to the first huge-range column.
    double before = 0.0;
    size_t firstBig = 0;
    for (; firstBig < e.size() && e[firstBig].range < 1e20; ++firstBig)
      before += std::fabs(e[firstBig].alpha) * e[firstBig].range;
    const double delta0 = (round % 4 == 0 ? 1.5 : uni(gen)) * before + 1e-3;
    const int leave = w->paiHead[0];
    w->pivi = 0;
    w->nLeaveDir = 1;
    w->padLower[leave] = -inf;
    w->padUpper[leave] = 0.0;
    w->padXB[0] = delta0;
    double delta = delta0;
    size_t at = 0;
    for (;; ++at) {
      const double x = std::fabs(delta / e[at].alpha);
      if (x <= e[at].range && (x != e[at].range || at + 1 == e.size())) break;
      delta -= std::fabs(e[at].alpha) * e[at].range;
      if (!(delta > w->dFeasTol) || at + 1 == e.size()) break;
    }
    ASSERT_EQ(dual_long_step_phase2(w, 0), 0);
    EXPECT_EQ(w->pivj, e[at].col);
    EXPECT_EQ(w->dDstep, e[at].ratio);
    ASSERT_EQ(w->nSwing, static_cast<int>(at) + 1);
    // The columns passed before the entering one, in the order passed.
    for (size_t q = 0; q < at; ++q)
      EXPECT_EQ(dual_break_column(w, w->pHeap[w->nBreakCount - 1 - q].index), e[q].col) << q;
    tiesChosen += e[at].pos >= 200;
    ++checked;
  }
  EXPECT_EQ(checked, 200);
  EXPECT_GT(tiesChosen, 0);
}

// Every kind of pivot-row entry the test meets: columns at either bound, free, fixed
// or basic, entries at or below the pivot tolerance, reduced costs on either side of
// the optimality tolerance and on it, both leaving directions.  The choice, the step
// and the columns passed must be those of the rules read one case at a time.
struct MixCase {
  const char *name;
  int leaveDir;
  double freeShare, wrongShare;  // free columns; reduced costs beyond the tolerance
};

class DualLongStepMix : public dualtest::DualFixture,
                        public ::testing::WithParamInterface<MixCase> {};

TEST_P(DualLongStepMix, ChoiceMatchesTheCaseRules) {
  const MixCase mc = GetParam();
  const dualtest::Result r = solve(dualtest::random_lp(23, 12, 400, 0.2));
  ASSERT_EQ(r.rc, 0);
  SimplexWork *w = model->pSimplexWork;
  ASSERT_NE(w, nullptr);
  std::vector<int> cols;
  for (int j = 0; j < w->n; ++j)
    if (w->panStatus[j] < 0) cols.push_back(j);
  ASSERT_GT(cols.size(), 300u);
  w->dPivBigTol = 0.0;
  const double ceps = w->dOptTol, t = 0.995 * ceps, inf = w->dInf, pv = w->dPivTol;
  const double sg = mc.leaveDir == 0 ? -1.0 : 1.0;
  std::mt19937 gen(11 + mc.leaveDir);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  int checked = 0, zeroSteps = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    std::shuffle(cols.begin(), cols.end(), gen);
    SpxVector &row = w->vecPivRow;
    const int k = 250;
    for (int q = 0; q < k; ++q) {
      const int j = cols[q];
      const double u = uni(gen);
      int s = uni(gen) < 0.5 ? SPX_ATLO : SPX_ATUP;
      if (u < mc.freeShare) s = SPX_FREE;
      else if (u < mc.freeShare + 0.05) s = SPX_FIXED;
      else if (u < mc.freeShare + 0.08) s = 0;  // basic: never a breakpoint
      double a = (0.05 + uni(gen)) * (uni(gen) < 0.5 ? -1.0 : 1.0);
      if (uni(gen) < 0.05) a = (uni(gen) < 0.5 ? 0.5 : 1.0) * pv;  // at or below the tolerance
      // Reduced costs: feasible for the bound, beyond the tolerance, or on it.
      double d = uni(gen) * 0.01 * (s == SPX_ATUP ? -1.0 : 1.0);
      if (s == SPX_FREE) d = (uni(gen) - 0.5) * 1.5 * ceps;
      const double v = uni(gen);
      if (v < mc.wrongShare) d = (uni(gen) < 0.5 ? -1.0 : 1.0) * (ceps + uni(gen) * 1e-3);
      else if (v < mc.wrongShare + 0.03) d = uni(gen) < 0.5 ? -ceps : ceps;
      w->panStatus[j] = s;
      w->padDj[j] = d;
      w->padLower[j] = s == SPX_FREE ? -inf : 0.0;
      w->padUpper[j] = s == SPX_FREE ? inf : s == SPX_FIXED ? 0.0 : 0.05 + uni(gen);
      row.indices[q] = j;
      row.values[q] = a;
    }
    row.count = k;
    // The reference: the rules case by case, every breakpoint sorted.
    std::vector<Entry> e;
    for (int q = 0; q < k; ++q) {
      const int j = row.indices[q], s = w->panStatus[j];
      if (s != SPX_ATLO && s != SPX_ATUP && s != SPX_FREE) continue;
      const double a = sg * row.values[q], d = w->padDj[j];
      if (std::fabs(a) <= pv) continue;
      double ratio;
      if (s == SPX_ATLO) {
        if (a > 0.0)
          ratio = d >= -ceps ? (d + t) / a : 0.0;
        else if (d < -ceps)
          ratio = 0.0;
        else
          continue;
      } else if (s == SPX_ATUP) {
        if (a > 0.0) {
          if (d > ceps)
            ratio = 0.0;
          else
            continue;
        } else {
          ratio = d <= ceps ? (d - t) / a : 0.0;
        }
      } else {
        ratio = std::fabs(d) > ceps ? 0.0 : a > 0.0 ? (d + t) / a : (d - t) / a;
      }
      e.push_back({q, j, a, ratio, w->padUpper[j] - w->padLower[j]});
    }
    std::sort(e.begin(), e.end(), [](const Entry &x, const Entry &y) {
      if (x.ratio != y.ratio) return x.ratio < y.ratio;
      if (std::fabs(x.alpha) != std::fabs(y.alpha)) return std::fabs(x.alpha) > std::fabs(y.alpha);
      return x.pos < y.pos;
    });
    ASSERT_FALSE(e.empty());
    // The infeasibility to remove: up to a little past the flips before the first
    // column without a second bound.
    double flips = 0.0;
    for (size_t q = 0; q < e.size() && e[q].range < 1e20; ++q)
      flips += std::fabs(e[q].alpha) * e[q].range;
    const double delta0 = uni(gen) * 1.2 * flips + 1e-3;
    const int leave = w->paiHead[0];
    w->pivi = 0;
    w->nLeaveDir = mc.leaveDir;
    if (mc.leaveDir == 1) {
      w->padLower[leave] = -inf;
      w->padUpper[leave] = 0.0;
      w->padXB[0] = delta0;
    } else {
      w->padLower[leave] = 0.0;
      w->padUpper[leave] = inf;
      w->padXB[0] = -delta0;
    }
    double delta = delta0;
    size_t at = 0;
    for (;; ++at) {
      if (!(e[at].range < 1e20)) break;
      const double x = std::fabs(delta / e[at].alpha);
      if (x <= e[at].range && (x != e[at].range || at + 1 == e.size())) break;
      delta -= std::fabs(e[at].alpha) * e[at].range;
      if (!(delta > w->dFeasTol) || at + 1 == e.size()) break;
    }
    ASSERT_EQ(dual_long_step_phase2(w, 0), 0);
    EXPECT_EQ(w->pivj, e[at].col);
    EXPECT_EQ(w->dDstep, mc.leaveDir == 0 ? -e[at].ratio : e[at].ratio);
    ASSERT_EQ(w->nSwing, static_cast<int>(at) + 1);
    for (size_t q = 0; q < at; ++q)
      EXPECT_EQ(dual_break_column(w, w->pHeap[w->nBreakCount - 1 - q].index), e[q].col) << q;
    zeroSteps += e[at].ratio == 0.0;
    ++checked;
  }
  EXPECT_EQ(checked, 150);
  if (mc.wrongShare > 0.0) {
    EXPECT_GT(zeroSteps, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DualLongStepMix,
    ::testing::Values(MixCase{"bounded_up", 1, 0.0, 0.0}, MixCase{"bounded_down", 0, 0.0, 0.0},
                      MixCase{"free_up", 1, 0.1, 0.0}, MixCase{"free_down", 0, 0.1, 0.0},
                      MixCase{"wrong_side_up", 1, 0.05, 0.1},
                      MixCase{"wrong_side_down", 0, 0.05, 0.1}),
    [](const ::testing::TestParamInfo<MixCase> &i) { return std::string(i.param.name); });

}  // namespace
