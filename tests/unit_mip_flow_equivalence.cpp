// The short cuts of the flow separators against plain evaluations of the same rules, to
// the last bit: the implied column bounds against a reading of both activity sides of
// every row in full (random rows, senses, row flags, integer maps and bound sets), and
// the ratio greedy of the cover against repeated scans for the least ratio.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"
#include "model/model.h"

namespace {

// Every row of column j read in full, both sides summed, the tightest bounds kept.
int direct_implied_bounds(BnbContext *ctx, const double *lb, const double *ub, int j, double *L, double *U) {
  // Both outputs start as the input bounds, so a return of 0 goes with unchanged values in L and
  // U.
  const BbLpData &lp = ctx->lpdata;
  *L = lb[j];
  *U = ub[j];
  if (j < 0 || j >= lp.nCols || !lp.rowMatrixReady) return 0;
  const BbIpData &ip = ctx->ipdata;
  // A column at or past colMapCapacity counts as continuous, whatever the map array holds there.
  auto integer = [&](int k) { return ip.colToInt && k < ip.colMapCapacity && ip.colToInt[k] >= 0; };
  // An integer column has a narrower finite range than a continuous one: a lower bound of -3e9 is
  // a usable number for a continuous column but infinite for an integer one. -1e30 is infinite for
  // both.
  auto lower_finite = [&](int k) { return lb[k] > -1e28 && (!integer(k) || lb[k] >= -2147483646.0); };
  auto upper_finite = [&](int k) { return ub[k] < 1e28 && (!integer(k) || ub[k] <= 2147483645.0); };
  const double *rhs = ctx->work_model->padB;
  double lower = -1e300, upper = 1e300;
  auto visit = [&](int r, double a) {
    // Zero entries are dropped here because the bound is found by dividing by a.
    if (a == 0.0 || r < 0 || r >= lp.nRows || static_cast<int>(lp.rowMatrix.size()) <= r) return;
    // rowFlags may be shorter than the row list; a row past its end has no flags.
    const unsigned fl = r < static_cast<int>(lp.rowFlags.size()) ? lp.rowFlags[static_cast<size_t>(r)] : 0u;
    if (fl & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) return;
    const int sense = lp.rowSense[static_cast<size_t>(r)];
    if (sense == BB_SENSE_N) return;
    // minRest and maxRest are the least and greatest activity of the row without column j. One
    // infinite term makes its side useless, so it is recorded in a flag and not added. The terms
    // are summed in stored order, since another order could round differently and the results are
    // compared bit for bit.
    double minRest = 0.0, maxRest = 0.0;
    bool minInf = false, maxInf = false;
    for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
      const int k = e.index;
      if (k == j || e.value == 0.0 || k < 0 || k >= lp.nCols) continue;
      const double c = e.value;
      if (c > 0.0) {
        if (lower_finite(k)) minRest += c * lb[k];
        else minInf = true;
        if (upper_finite(k)) maxRest += c * ub[k];
        else maxInf = true;
      } else {
        // A negative coefficient swaps the roles: the upper bound gives the least activity and the
        // lower bound the greatest.
        if (upper_finite(k)) minRest += c * ub[k];
        else minInf = true;
        if (lower_finite(k)) maxRest += c * lb[k];
        else maxInf = true;
      }
    }
    const double b = rhs[r];
    // Rows of sense L or E bound a*x by b - minRest. For 2x + 3y <= 12 with y in [2, 5], minRest
    // is 6 and x <= 3. With -2x in place of 2x, the division by a negative number turns this into
    // x >= -3.
    if (sense != BB_SENSE_G && !minInf) {
      const double v = (b - minRest) / a;
      if (a > 0.0) upper = std::fmin(upper, v);
      else lower = std::fmax(lower, v);
    }
    // Rows of sense G or E use the greatest activity. For 2x + 3y >= 25 with y <= 5, maxRest is 15
    // and x >= 5.
    if (sense != BB_SENSE_L && !maxInf) {
      const double v = (b - maxRest) / a;
      if (a > 0.0) lower = std::fmax(lower, v);
      else upper = std::fmin(upper, v);
    }
  };
  // Without the column-wise copy, the column's rows come from the working model's start and count
  // arrays; the row contents are still read from the record.
  if (lp.colMatrixReady && j < static_cast<int>(lp.colMatrix.size())) {
    for (const BbEntry &e : lp.colMatrix[static_cast<size_t>(j)]) visit(e.index, e.value);
  } else {
    KXmodel md = ctx->work_model;
    for (int k = md->paiAcols[j]; k < md->paiAcols[j] + md->panAcols[j]; ++k) visit(md->paiArows[k], md->padAcoef[k]);
  }
  // Bit 4 reports a tighter upper bound and bit 2 a tighter lower one. A gain must exceed 1e-6:
  // with ub 5, an implied 4.9999995 is ignored and U stays 5. If no row gave a bound, the starting
  // 1e300 or -1e300 fails the test by itself.
  int bits = 0;
  if (upper + 1e-6 < ub[j]) {
    *U = upper;
    bits |= 4;
  }
  if (lower - 1e-6 > lb[j]) {
    *L = lower;
    bits |= 2;
  }
  return bits;
}

// Unlike ==, this tells 0.0 from -0.0.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A random model: the working model holds the matrix and right-hand sides, the record
// its row- and column-wise copies (with stray zero entries), senses and flags, and the
// integer map covers a prefix of the columns.
struct RandomRecord {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  BnbContext *ctx = new BnbContext();
  // Backing store of ctx->ipdata.colToInt, which only borrows the pointer; it must not be resized
  // once that is set.
  std::vector<int> colToInt;
  int n = 0;

  explicit RandomRecord(std::mt19937 &rng) {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    std::uniform_int_distribution<int> nd(2, 12), md(1, 9), pick(0, 99), cd(-6, 6);
    n = nd(rng);
    const int rows = md(rng);
    kxtest::DenseLp lp;
    lp.c.assign(static_cast<size_t>(n), 0.0);
    lp.l.assign(static_cast<size_t>(n), 0.0);
    lp.u.assign(static_cast<size_t>(n), 10.0);
    lp.a.assign(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(n), 0.0));
    for (int i = 0; i < rows; ++i) {
      // Sevenths are not exact in binary, so a different order of operations can show up in the
      // last bit.
      for (int j = 0; j < n; ++j)
        if (pick(rng) < 55) lp.a[i][j] = pick(rng) < 30 ? cd(rng) / 7.0 : static_cast<double>(cd(rng));
      lp.b.push_back(pick(rng) < 20 ? 0.1 * cd(rng) : static_cast<double>(cd(rng) * 3));
      lp.types.push_back("LGE"[pick(rng) % 3]);
    }
    EXPECT_EQ(kxtest::load(m, lp), 0);
    ctx->work_model = m;
    BbLpData &d = ctx->lpdata;
    d.nCols = n;
    d.nRows = rows;
    d.rowMatrix.assign(static_cast<size_t>(rows), {});
    d.colMatrix.assign(static_cast<size_t>(n), {});
    // About one zero position in twenty is stored as an explicit zero entry, in both copies alike.
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < n; ++j)
        if (lp.a[i][j] != 0.0 || pick(rng) < 5) {
          d.rowMatrix[static_cast<size_t>(i)].push_back({j, lp.a[i][j]});
          d.colMatrix[static_cast<size_t>(j)].push_back({i, lp.a[i][j]});
        }
    for (int i = 0; i < rows; ++i) {
      const int s = pick(rng);
      // Some rows become free in the record only; the working model keeps their L, G or E type.
      d.rowSense.push_back(s < 8 ? BB_SENSE_N : lp.types[i] == 'L' ? BB_SENSE_L : lp.types[i] == 'G' ? BB_SENSE_G : BB_SENSE_E);
    }
    // Flags on all rows but sometimes the last.
    const int flagged = pick(rng) < 20 ? rows - 1 : rows;
    for (int i = 0; i < flagged; ++i) {
      const int s = pick(rng);
      // Removed, nonlinear, inexact.
      d.rowFlags.push_back(s < 6 ? 4u : s < 10 ? 16u : s < 20 ? 2u : 0u);
    }
    d.rowMatrixReady = 1;
    // About a fifth of the records take the path through the working model's column arrays.
    d.colMatrixReady = pick(rng) < 80 ? 1 : 0;
    colToInt.assign(static_cast<size_t>(n), -1);
    int slot = 0;
    for (int j = 0; j < n; ++j)
      if (pick(rng) < 40) colToInt[static_cast<size_t>(j)] = slot++;
    ctx->ipdata.colToInt = colToInt.data();
    // With n = 5 the halved capacity is 2, so columns 2 to 4 are continuous even where colToInt
    // gives them a slot.
    ctx->ipdata.colMapCapacity = pick(rng) < 20 ? n / 2 : n;
  }
  ~RandomRecord() {
    // The vector and the model handle are owned by this struct, so they are detached before the
    // context is freed. The model goes before its environment.
    ctx->ipdata.colToInt = nullptr;
    ctx->ipdata.colMapCapacity = 0;
    ctx->work_model = nullptr;
    bnb_context_free(ctx);
    delete ctx;
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  // A copy would delete the same context, model and environment twice.
  RandomRecord(const RandomRecord &) = delete;
  RandomRecord &operator=(const RandomRecord &) = delete;
};

// Bounds as the separators see them: finite, past the integer range, or infinite.
void random_bounds(std::mt19937 &rng, int n, std::vector<double> &lb, std::vector<double> &ub) {
  std::uniform_int_distribution<int> pick(0, 99), vd(-8, 8);
  lb.resize(static_cast<size_t>(n));
  ub.resize(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    const int a = pick(rng), b = pick(rng);
    const double lo = a < 12 ? -1e30 : a < 18 ? -3e9 : a < 50 ? 0.0 : a < 60 ? vd(rng) / 3.0 : vd(rng);
    double up = b < 15 ? 1e30 : b < 21 ? 3e9 : b < 27 ? 1e8 : lo + std::abs(vd(rng));
    // Adding a small width to -1e30 leaves it at about -1e30, which is no sensible upper bound, so
    // a small value is drawn instead.
    if (up < -1e29) up = vd(rng);
    lb[static_cast<size_t>(j)] = lo;
    ub[static_cast<size_t>(j)] = up;
  }
}

TEST(FlowShortCuts, MatchesTheFullRowEvaluationOnRandomRecords) {
  std::mt19937 rng(20270104u);
  int upperFound = 0, lowerFound = 0, compared = 0;
  for (int model = 0; model < 120; ++model) {
    RandomRecord rec(rng);
    std::vector<double> lb, ub;
    for (int trial = 0; trial < 25; ++trial) {
      random_bounds(rng, rec.n, lb, ub);
      for (int j = 0; j < rec.n; ++j) {
        SCOPED_TRACE(testing::Message() << "model " << model << " trial " << trial << " column " << j);
        double L0 = 0.0, U0 = 0.0, L1 = 0.0, U1 = 0.0, U2 = 0.0;
        const int want = direct_implied_bounds(rec.ctx, lb.data(), ub.data(), j, &L0, &U0);
        const int got = flow_column_implied_bounds(rec.ctx, lb.data(), ub.data(), j, &L1, &U1);
        // The upper-only variant must return just bit 4 or 0, and the same U as the full
        // evaluation, also when nothing was tightened.
        const int upper = flow_column_implied_upper(rec.ctx, lb.data(), ub.data(), j, &U2);
        ++compared;
        EXPECT_EQ(got, want);
        EXPECT_TRUE(same_bits(L1, L0)) << L1 << " vs " << L0;
        EXPECT_TRUE(same_bits(U1, U0)) << U1 << " vs " << U0;
        EXPECT_EQ(upper, want & 4);
        EXPECT_TRUE(same_bits(U2, U0)) << U2 << " vs " << U0;
        if (want & 4) ++upperFound;
        if (want & 2) ++lowerFound;
      }
    }
  }
  // The draw must exercise both kinds of bound, not just the empty answer.
  EXPECT_GT(compared, 10000);
  EXPECT_GT(upperFound, compared / 20);
  EXPECT_GT(lowerFound, compared / 20);
}

// The greedy as a scan per pick: the least ratio, the first flow on ties.
bool scanned_greedy(flowsep::FlowSet &fs, double T, double *Q) {
  // A target already reached picks nothing. With ratios 0.25, 0.125, 0.125, caps 3, 4, 5 and T = 8
  // from Q = 0, flow 1 gives 4, flow 2 gives 9, and flow 0 stays out.
  while (*Q < T) {
    int best = -1;
    for (int k = 0; k < fs.K; ++k)
      if (fs.status[k] == 1 && fs.cov[k] == 0 && fs.ratio[k] < 1e8 && (best < 0 || fs.ratio[k] < fs.ratio[best]))
        best = k;
    // When the flows run out, the picks made so far remain in cov and Q.
    if (best < 0) return false;
    fs.cov[best] = 1;
    *Q += fs.cap[best];
  }
  return true;
}

TEST(FlowShortCuts, GreedyCoverTakesFlowsInScanOrder) {
  std::mt19937 rng(4242u);
  std::uniform_int_distribution<int> pick(0, 99), kd(0, 60), rd(0, 6);
  int filled = 0, ranOut = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    flowsep::FlowSet fs;
    // K may be 0; the target is then 0 and the fill succeeds at once.
    const int K = kd(rng);
    fs.resize(K);
    fs.K = K;
    double total = 0.0;
    for (int k = 0; k < K; ++k) {
      fs.status[k] = pick(rng) < 70 ? 1 : pick(rng) % 3;
      fs.cov[k] = pick(rng) < 15 ? 1 : 0;
      // Few distinct ratios, so that ties are common; some at the 1e8 mark.
      const int r = rd(rng);
      // 0.0 and -0.0 compare equal, so they tie and the lower index wins; a ratio of exactly 1e8
      // is not eligible.
      fs.ratio[k] = r == 6 ? 1e8 : r == 5 ? -0.0 : r * 0.125;
      fs.cap[k] = pick(rng) < 30 ? 0.1 * (1 + pick(rng)) : static_cast<double>(1 + pick(rng) % 9);
      total += fs.cap[k];
    }
    // The total also counts flows that cannot be picked, so a target below it can still be out of
    // reach.
    const double T = total * pick(rng) / 120.0;
    const double Q0 = pick(rng) < 20 ? 0.5 : 0.0;
    // Copied before either fill runs, because both write to cov.
    flowsep::FlowSet want = fs;
    double qWant = Q0, qGot = Q0;
    SCOPED_TRACE(trial);
    const bool okWant = scanned_greedy(want, T, &qWant);
    const bool okGot = flowsep::greedy_cover_fill(fs, T, &qGot);
    EXPECT_EQ(okGot, okWant);
    EXPECT_TRUE(same_bits(qGot, qWant)) << qGot << " vs " << qWant;
    EXPECT_EQ(fs.cov, want.cov);
    (okWant ? filled : ranOut) += 1;
  }
  // Both outcomes must occur often enough for the comparison to cover them.
  EXPECT_GT(filled, 300);
  EXPECT_GT(ranOut, 100);
}

}  // namespace
