// LP scaling: the power-of-two factors of the geometric and equilibration passes, the
// objective factor, the integer-column guard under branch and bound, exact descaling,
// and what the scaling step records in the model statistics and its log.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "driver/lp_scaling.h"
#include "driver/info/model_stats.h"
#include "kavor.h"
#include "env/options/mip_options.h"
#include "model/model.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"

namespace {

// Bounds at or beyond this magnitude count as infinite and are not scaled.
constexpr double kInf = 1e30;

// frexp returns a mantissa in [0.5, 1), which is exactly 0.5 only for a power of two: 8 = 0.5 *
// 2^4. Zero and negative values are refused first, as a scale factor must be positive.
bool power_of_two(double v) {
  int e = 0;
  return v > 0.0 && std::frexp(v, &e) == 0.5;
}

// A column-wise LP held in flat arrays, as the simplex set-up hands it over.
struct Lp {
  // The caller sets m and fills b with m values itself; add_column maintains n and the other
  // arrays. Column j is found through start[j] and count[j], so there is no closing start.
  int m = 0, n = 0;
  std::vector<int> start, count, row;
  std::vector<double> val, l, u, b, c;

  void add_column(const std::vector<std::pair<int, double>> &entries, double cost, double lo,
                  double up) {
    // Taken before the entries are appended, so it is the position of the column's first entry.
    start.push_back(static_cast<int>(row.size()));
    count.push_back(static_cast<int>(entries.size()));
    for (auto &e : entries) {
      row.push_back(e.first);
      val.push_back(e.second);
    }
    c.push_back(cost);
    l.push_back(lo);
    u.push_back(up);
    ++n;
  }
};

// Owns the factor arrays that opt_scale_lp allocates and frees them at the end of the scope. Pass
// it by reference: a copy would free the same arrays twice. The initial rc of -2 differs from the
// results the tests expect, so a run that never happened shows up.
struct Scaled {
  int rc = -2;
  double *R = nullptr, *S = nullptr;
  double sigma = 0.0, ratio = 0.0;
  ~Scaled() {
    mem_free(&R);
    mem_free(&S);
  }
};

// Scales the LP in place. A test that compares with the unscaled data must copy it first, and a
// second run needs a fresh Lp.
void run(Lp &lp, Scaled &out, int rowFlag = 1, int colFlag = 1, KXmodel model = nullptr,
         int print = 0) {
  out.rc = opt_scale_lp(lp.m, lp.n, lp.start.data(), lp.count.data(), lp.row.data(),
                        lp.val.data(), lp.l.data(), lp.u.data(), lp.b.data(), lp.c.data(),
                        &out.R, &out.S, &out.sigma, kInf, print, rowFlag, colFlag, &out.ratio,
                        model);
}

TEST(LpScaling, SingleLargeCoefficientGoesToOneWithRowFactor) {
  Lp lp;
  lp.m = 1;
  lp.b = {3000.0};
  lp.add_column({{0, 1000.0}}, 5.0, 0.0, 8.0);
  Scaled s;
  run(lp, s);
  ASSERT_EQ(s.rc, 0);
  // q = 1e6, f = 1024 >= sqrt(q): factor 2/1024; the column and the equilibration
  // passes find nothing more to do.
  EXPECT_DOUBLE_EQ(s.R[0], 2.0 / 1024.0);
  EXPECT_DOUBLE_EQ(s.S[0], 1.0);
  // 1000 * 2/1024 = 1.953125 already lies in [1, 2], which is why equilibration leaves it alone.
  EXPECT_DOUBLE_EQ(lp.val[0], 1.953125);
  EXPECT_DOUBLE_EQ(lp.b[0], 3000.0 * 2.0 / 1024.0);
  // The ratio is largest over smallest magnitude before scaling, so a single entry gives 1.
  EXPECT_DOUBLE_EQ(s.ratio, 1.0);
  // Cost 5 is equilibrated into (1, 2]: sigma = 2/8.
  EXPECT_DOUBLE_EQ(s.sigma, 0.25);
  EXPECT_DOUBLE_EQ(lp.c[0], 1.25);
}

TEST(LpScaling, UnitMatrixIsLeftAlone) {
  Lp lp;
  lp.m = 3;
  lp.b = {1.0, 2.0, 3.0};
  // Every column holds one 1 and one -1, so all magnitudes are equal and no pass has a reason to
  // change a factor.
  for (int j = 0; j < 4; ++j) lp.add_column({{j % 3, 1.0}, {(j + 1) % 3, -1.0}}, 1.5, 0.0, 10.0);
  const std::vector<double> before = lp.val;
  Scaled s;
  run(lp, s);
  ASSERT_EQ(s.rc, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.R[i], 1.0);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(s.S[j], 1.0);
  EXPECT_EQ(lp.val, before);
  EXPECT_EQ(s.sigma, 1.0);  // 1.5 lies in [1, 2]
  EXPECT_DOUBLE_EQ(s.ratio, 1.0);
}

TEST(LpScaling, WideCostRangeLeavesObjectiveUnscaled) {
  Lp lp;
  lp.m = 1;
  lp.b = {1.0};
  lp.add_column({{0, 1.0}}, 1e-10, 0.0, 1.0);
  lp.add_column({{0, 1.0}}, 1.0, 0.0, 1.0);
  Scaled s;
  run(lp, s);
  // A result of 1 is not a failure: the matrix is handled, but costs spanning 1e-10 to 1 keep
  // their values and sigma stays 1.
  EXPECT_EQ(s.rc, 1);
  EXPECT_EQ(s.sigma, 1.0);
  EXPECT_EQ(lp.c[0], 1e-10);
  EXPECT_EQ(lp.c[1], 1.0);
}

TEST(LpScaling, RowsOnlyScalesNoColumn) {
  Lp lp;
  lp.m = 2;
  lp.b = {10.0, 0.5};
  lp.add_column({{0, 100.0}, {1, 0.01}}, 1.0, 0.0, 4.0);
  lp.add_column({{0, 3.0}, {1, 0.2}}, 1.0, 0.0, 4.0);
  Scaled s;
  run(lp, s, 1, 0);
  ASSERT_EQ(s.rc, 0);
  EXPECT_EQ(s.S[0], 1.0);
  EXPECT_EQ(s.S[1], 1.0);
  // Bounds change with the column factors only, so they keep their values here.
  EXPECT_EQ(lp.u[0], 4.0);
  // After equilibration the largest entry of each row lies in [1, 2].
  for (int i = 0; i < 2; ++i) {
    // The largest scaled magnitude in row i, gathered by scanning the entries of all columns.
    double hi = 0.0;
    for (size_t k = 0; k < lp.val.size(); ++k)
      if (lp.row[k] == i) hi = std::max(hi, std::fabs(lp.val[k]));
    EXPECT_GE(hi, 1.0);
    EXPECT_LE(hi, 2.0);
    EXPECT_TRUE(power_of_two(s.R[i]));
  }
  // Columns only: the row factors stay 1 and a single geometric pass is made.
  Lp lp2;
  lp2.m = 2;
  lp2.b = {1.0, 1.0};
  lp2.add_column({{0, 100.0}, {1, 400.0}}, 1.0, 0.0, 4.0);
  Scaled s2;
  run(lp2, s2, 0, 1);
  ASSERT_EQ(s2.rc, 0);
  EXPECT_EQ(s2.R[0], 1.0);
  EXPECT_EQ(s2.R[1], 1.0);
  EXPECT_TRUE(power_of_two(s2.S[0]));
  EXPECT_LT(s2.S[0], 1.0);
  // A scaled variable is the original divided by its column factor, so a factor below 1 widens the
  // box.
  EXPECT_DOUBLE_EQ(lp2.u[0], 4.0 / s2.S[0]);
}

TEST(LpScaling, FactorsArePowersOfTwoAndDescalingIsExact) {
  // A fixed seed repeats the same LP from run to run, so a failure can be reproduced.
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  std::uniform_int_distribution<int> expo(-6, 6), pick(0, 3);
  // Entries of magnitude rowMag[i] * colMag[j] (times a mantissa in [1, 10)): badly
  // scaled in a way that row and column factors can undo.
  Lp lp;
  lp.m = 30;
  std::vector<double> rowMag;
  for (int i = 0; i < lp.m; ++i) {
    lp.b.push_back(mant(gen) * std::pow(10.0, expo(gen)));
    rowMag.push_back(std::pow(10.0, expo(gen)));
  }
  for (int j = 0; j < 40; ++j) {
    const double colMag = std::pow(10.0, expo(gen));
    std::vector<std::pair<int, double>> col;
    // An entry is placed with probability 1/4, and a placed entry is negative with probability
    // 1/4.
    for (int i = 0; i < lp.m; ++i)
      if (pick(gen) == 0) col.push_back({i, (pick(gen) ? 1 : -1) * mant(gen) * rowMag[i] * colMag});
    // Every fifth column has no lower bound and every seventh no upper bound; column 0 and column
    // 35 are free on both sides.
    const double lo = j % 5 == 0 ? -kInf : -mant(gen);
    const double up = j % 7 == 0 ? kInf : mant(gen) * 100.0;
    // The integer division cuts the exponent to -3 to 3, which keeps the costs in a much narrower
    // range than the matrix.
    lp.add_column(col, mant(gen) * std::pow(10.0, expo(gen) / 2), lo, up);
  }
  const Lp orig = lp;
  Scaled s;
  run(lp, s);
  // Both 0 and 1 are accepted, since the objective may be left unscaled.
  ASSERT_GE(s.rc, 0);
  EXPECT_TRUE(power_of_two(s.sigma));
  for (int i = 0; i < lp.m; ++i) {
    ASSERT_TRUE(power_of_two(s.R[i]));
    // Exact comparison is intended: a power-of-two factor changes only the exponent, so within the
    // normal range dividing by it restores every bit.
    EXPECT_EQ(lp.b[i] / s.R[i], orig.b[i]);
  }
  for (int j = 0; j < lp.n; ++j) {
    ASSERT_TRUE(power_of_two(s.S[j]));
    EXPECT_EQ(lp.c[j] / (s.sigma * s.S[j]), orig.c[j]);
    // Finite bounds were divided by the column factor, so multiplying restores them; infinite ones
    // are left out of the check.
    EXPECT_EQ(orig.l[j] <= -kInf ? orig.l[j] : lp.l[j] * s.S[j], orig.l[j]);
    EXPECT_EQ(orig.u[j] >= kInf ? orig.u[j] : lp.u[j] * s.S[j], orig.u[j]);
    for (int k = lp.start[j]; k < lp.start[j] + lp.count[j]; ++k)
      EXPECT_EQ(lp.val[k] / (s.R[lp.row[k]] * s.S[j]), orig.val[k]);
  }
  // The scaling reduces the coefficient range and records the unscaled one.
  double mx = 0.0, mn = 0.0, omx = 0.0, omn = 0.0;
  opt_range_columns_cost(lp.n, lp.start.data(), lp.count.data(), lp.val.data(), nullptr, &mx,
                         &mn, nullptr, nullptr);
  opt_range_columns_cost(orig.n, orig.start.data(), orig.count.data(), orig.val.data(), nullptr,
                         &omx, &omn, nullptr, nullptr);
  // The ratio reported by the run must be the range of the untouched copy, not that of the scaled
  // arrays.
  EXPECT_DOUBLE_EQ(s.ratio, omx / omn);
  EXPECT_GT(omx / omn, 1e15);
  EXPECT_LT(mx / mn, 1e3);
}

// Gives a test its own environment and model, so that it can set options and variable types which
// opt_scale_lp reads through the model argument.
class ScalingOnModel : public ::testing::Test {
 protected:
  void SetUp() override {
    int rc = -1;
    env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
    model = KXcreateModel(env, &rc);
    ASSERT_EQ(rc, 0);
  }
  void TearDown() override {
    if (model) {
      // Clears the branch-and-bound mode that a test may have set by hand before the model is
      // deleted.
      model->pLpOptions->nBnbMode = 0;
      KXdeleteModel(&model);
    }
    KXdeleteEnv(&env);
  }
  // Two rows whose binary column 0 has huge entries and continuous column 1 small ones.
  static Lp guard_lp() {
    Lp lp;
    lp.m = 2;
    lp.b = {1.0, 1.0};
    lp.add_column({{0, 1e6}, {1, 1e6}}, 1.0, 0.0, 1.0);
    lp.add_column({{0, 1.0}, {1, 1.0}}, 1.0, 0.0, 10.0);
    return lp;
  }
  // Loads the same LP that guard_lp returns, so the variable types set on the model match, column
  // by column, the arrays passed to run.
  void load_guard_model() {
    const Lp lp = guard_lp();
    std::vector<int> starts = {0, 2, 4};
    ASSERT_EQ(KXloadLPData(model, 2, 2, KX_MIN, 0.0, lp.c.data(), lp.b.data(), "LL", 4,
                           starts.data(), nullptr, lp.val.data(), lp.row.data(), lp.l.data(),
                           lp.u.data()),
              0);
    // The LP loader takes no variable types, so the array is allocated and filled directly.
    ASSERT_EQ(mem_calloc_chars(&model->pachVarTypes, 2, MEM_HERE), 0);
    model->pachVarTypes[0] = 'B';
    model->pachVarTypes[1] = 'C';
  }
  KXenv env = nullptr;
  KXmodel model = nullptr;
};

TEST_F(ScalingOnModel, IntegerColumnsKeepOneSixtyFourthUnderBranchAndBound) {
  load_guard_model();
  // Without branch and bound the binary column is scaled down well below 1/64.
  {
    Lp lp = guard_lp();
    Scaled s;
    run(lp, s, 1, 1, model);
    ASSERT_EQ(s.rc, 0);
    // 0.015625 is 1/64; the entries of 1e6 pull the factor of column 0 below it when nothing holds
    // it back.
    EXPECT_LT(s.S[0], 0.015625);
  }
  model->pLpOptions->nBnbMode = 1;
  // The binary column's box from 0 to 1 lies well within this bound, so the guard applies and its
  // factor stops at exactly 1/64.
  model->pMipOptions->nScalingBound = 1000;
  {
    Lp lp = guard_lp();
    Scaled s;
    run(lp, s, 1, 1, model);
    ASSERT_EQ(s.rc, 0);
    EXPECT_EQ(s.S[0], 0.015625);
    EXPECT_TRUE(power_of_two(s.S[1]));
  }
  // A box wider than the bound is not guarded.
  model->pMipOptions->nScalingBound = 0;
  {
    Lp lp = guard_lp();
    Scaled s;
    run(lp, s, 1, 1, model);
    EXPECT_LT(s.S[0], 0.015625);
  }
}

// Global because the callback is registered without a user pointer; cleared before each run whose
// output is checked.
std::vector<std::string> g_lines;
void capture(KXmodel, const char *line, void *) { g_lines.push_back(line); }

TEST_F(ScalingOnModel, RecordsScaledRangesAndReportsThem) {
  load_guard_model();
  ASSERT_NE(model->pModelStats, nullptr);
  ASSERT_EQ(KXsetModelLogfunc(model, capture, nullptr), 0);
  g_lines.clear();
  Lp lp = guard_lp();
  Scaled s;
  run(lp, s, 1, 1, model, 3);
  ASSERT_EQ(s.rc, 0);
  const ModelStats *st = model->pModelStats;
  EXPECT_LE(st->dAMaxSc, 2.0);
  EXPECT_GE(st->dAMaxSc, 1.0);
  double mx = 0.0, mn = 0.0;
  opt_range_columns_cost(lp.n, lp.start.data(), lp.count.data(), lp.val.data(), nullptr, &mx,
                         &mn, nullptr, nullptr);
  // The recorded extremes must equal those recomputed from the arrays the run has just scaled.
  EXPECT_DOUBLE_EQ(st->dAMaxSc, mx);
  EXPECT_DOUBLE_EQ(st->dAMinSc, mn);
  EXPECT_EQ(st->nBadScaleSc & STATS_BADSCALE_MATRIX, 0);
  // Joined into one string so that the searches do not depend on how the log is split into calls.
  std::string all;
  for (auto &l : g_lines) all += l;
  EXPECT_NE(all.find("\nScaling LP data (c,A,b,l,u)...\n"), std::string::npos);
  EXPECT_NE(all.find("\nScaling geo. (A): "), std::string::npos);
  EXPECT_NE(all.find("\nScaling equ. (A): "), std::string::npos);
  EXPECT_NE(all.find("\nAbs. Ranges (Sc): "), std::string::npos);
  EXPECT_NE(all.find("Condition."), std::string::npos);
  EXPECT_NE(all.find("\nBadScale Measure: "), std::string::npos);
  // Print level 1 reports nothing.
  g_lines.clear();
  Lp lp2 = guard_lp();
  Scaled s2;
  run(lp2, s2, 1, 1, model, 1);
  EXPECT_TRUE(g_lines.empty());
}

TEST(LpScaling, EmptyAndInvalidInput) {
  Lp lp;  // no rows, no columns
  Scaled s;
  run(lp, s);
  // An LP without rows and columns is valid and succeeds with sigma 1.
  EXPECT_EQ(s.rc, 0);
  EXPECT_EQ(s.sigma, 1.0);
  double *R = nullptr;
  // One row but no arrays and no place for the column factors or sigma: the call reports -1 and
  // leaves R null, so there is nothing to free.
  EXPECT_EQ(opt_scale_lp(1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, &R, nullptr, nullptr, kInf, 0, 1, 1, nullptr, nullptr),
            -1);
  EXPECT_EQ(R, nullptr);
}

}  // namespace
