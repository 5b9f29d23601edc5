// MIP presolve toolkit and driver: fixing columns, implied bounds and row gcds, the
// integer-row pass and column scaling, the time-limit fall-back, and the solution
// checks that rounding and cones go through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "api_support.h"
#include "env/options/mip_options.h"
#include "mip/cuts/cgraph.h"
#include "mip/mip_pending.h"
#include "mip/mip_round.h"
#include "model/model.h"
#include "model/solution.h"
#include "presolve/mip/mip_presolve.h"

namespace {

struct Model {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  Model() {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
  }
  ~Model() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  int load(const kxtest::DenseLp &lp, const char *types) {
    const int rc = kxtest::load(m, lp);
    return rc ? rc : KXloadVarType(m, types);
  }
};

// A working copy of a loaded model with a record of its own.
struct Work {
  MipPresolveCtx ctx;
  PresolveRecord rec{};
  MipPresolveCounts counts{};
  Work(KXmodel m) {
    int dropped = 0;
    EXPECT_EQ(mpre_ctx_build(&ctx, m, 1e-12, &dropped), 0);
    EXPECT_EQ(pre_record_init(&rec, 8), 1);
    rec.nCols = rec.nReducedCols = ctx.n;
    ctx.record = &rec;
    ctx.options = m->pMipOptions;
    counts = {ctx.m, ctx.n, 0, 0, 0, m};
    for (int j = 0; j < ctx.n; ++j) counts.nint += mpre_is_int(&ctx, j);
    for (auto &c : ctx.lp->colMatrix) counts.nnz += static_cast<int>(c.size());
  }
  ~Work() { pre_record_free(&rec); }
  std::vector<int> ints() const { return {rec.intStack, rec.intStack + rec.intTop}; }
};

kxtest::DenseLp small() {
  kxtest::DenseLp lp;
  lp.c = {1, 2, 3};
  lp.a = {{1, 1, 1}, {2, 0, 4}};
  lp.b = {10, 8};
  lp.types = "LE";
  lp.l = {5, 3e9, 0};
  lp.u = {5, 3e9, 4};
  return lp;
}

}  // namespace

TEST(MipPresolveToolkit, FixingColumnsWritesItsRecordAndUpdatesRows) {
  Model md;
  ASSERT_EQ(md.load(small(), "IIC"), 0);
  Work w(md.m);
  ASSERT_EQ(pre_fix_col_value(&w.ctx, &w.rec, 0, &w.counts), 1);
  EXPECT_EQ(w.ints(), (std::vector<int>{5, 0, 4}));
  // Already removed: nothing more.
  ASSERT_EQ(pre_fix_col_value(&w.ctx, &w.rec, 0, &w.counts), 1);
  EXPECT_EQ(w.rec.intTop, 3);
  // Beyond the integer range the value goes as a real.
  ASSERT_EQ(pre_fix_col_value(&w.ctx, &w.rec, 1, &w.counts), 1);
  EXPECT_EQ(w.ints(), (std::vector<int>{5, 0, 4, 1, 3}));
  EXPECT_EQ(w.rec.realStack[0], 3e9);
  EXPECT_EQ(w.counts.nvars, 1);
  EXPECT_EQ(w.counts.nint, 0);
  EXPECT_EQ(w.counts.nnz, 2);
  EXPECT_DOUBLE_EQ(w.ctx.rhs[0], 10 - 5 - 3e9);
  EXPECT_DOUBLE_EQ(w.ctx.rhs[1], 8 - 10);
  EXPECT_DOUBLE_EQ(w.ctx.lp->objConstant, 5 + 6e9);
  EXPECT_EQ(w.ctx.lp->rowMatrix[0].size(), 1u);
  // Removing a row pushes nothing and takes its entries out of the columns.
  pre_remove_row(&w.ctx, 1, &w.counts);
  EXPECT_EQ(w.rec.intTop, 5);
  EXPECT_EQ(w.ctx.colCount[2], 1);
  EXPECT_EQ(w.counts.ncons, 1);
  EXPECT_EQ(w.counts.nnz, 1);
}

TEST(MipPresolveToolkit, ImpliedBoundsAndRowGcd) {
  Model md;
  kxtest::DenseLp lp;
  lp.c = {1, 1, 1};
  // 2x + 4y <= 9 with x, y in [0, 10] integer; 3x + 6y + 0.5z = 4 with z continuous.
  lp.a = {{2, 4, 0}, {3, 6, 0.5}, {4, 6, 0}};
  lp.b = {9, 4, 7};
  lp.types = "LEE";
  lp.l = {0, 0, 0};
  lp.u = {10, 10, 10};
  ASSERT_EQ(md.load(lp, "IIC"), 0);
  Work w(md.m);
  double lo = 0, up = 0;
  const int r = pre_col_implied_bounds(w.ctx.lp, w.ctx.ip, w.ctx.lb, w.ctx.ub, w.ctx.rhs.data(), 1,
                                       nullptr, &lo, &up);
  EXPECT_EQ(r, 4);  // 4y <= 9 - 2*0 and 6y <= 4 - 0: y <= 2/3
  EXPECT_NEAR(up, 4.0 / 6.0, 1e-8);
  EXPECT_EQ(pre_tighten_ub(&w.ctx, 1, up), 1);
  EXPECT_EQ(w.ctx.ub[1], 0.0);  // integer: rounded down
  int g = 0, nCont = 0;
  double rg = 0.0;
  auto gcd = [&](int row) {
    return pre_row_coef_gcd(w.ctx.lp, w.ctx.ip, w.ctx.colCount.data(), &g, &rg, row, 1e-9, 0.5,
                            nullptr, &nCont, nullptr);
  };
  EXPECT_EQ(gcd(0), 1);
  EXPECT_EQ(g, 2);
  EXPECT_EQ(gcd(1), 0);
  EXPECT_EQ(nCont, 1);
  // 4x + 6y = 7 has no integer point: gcd 2 does not divide 7.
  EXPECT_EQ(gcd(2), 1);
  EXPECT_EQ(g, 2);
  EXPECT_EQ(mpre_core_reductions(&w.ctx, &w.counts), MPRE_INFEASIBLE);
}

// Implied bounds from the row counters: one row, a column without a finite partner,
// the objective under a cutoff, and a row whose right-hand side dwarfs the candidate.
TEST(MipPresolveToolkit, ImpliedBoundsFromRowCounters) {
  struct Case {
    const char *name;
    double xCoef, yLo, b, cutoff;
    int useObjective, hasUp;
    double up;
  };
  const Case cases[] = {
      {"row 2x + y <= 10", 2.0, 0.0, 10.0, 0.0, 0, 1, 5.0},
      {"y unbounded below", 2.0, -1e30, 10.0, 0.0, 0, 0, 1e30},
      // 3x + y <= 12 - 0 through the objective: x <= 4 beats the row's 1e9.
      {"objective under cutoff", 2.0, 0.0, 2e9, 12.0, 1, 1, 4.0},
      // 1e9 x + y <= 2e9 would give x <= 2, but 2e9 > 1e8 * 2.
      {"right-hand side too large", 1e9, 0.0, 2e9, 0.0, 0, 0, 1e30},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Model md;
    kxtest::DenseLp lp;
    lp.c = {3, 1};
    lp.a = {{c.xCoef, 1}};
    lp.b = {c.b};
    lp.types = "L";
    lp.l = {0, c.yLo};
    lp.u = {1e30, 4};
    ASSERT_EQ(md.load(lp, "CC"), 0);
    Work w(md.m);
    int hasLo = -1, hasUp = -1, special = -1, allSets = -1;
    double lo = 0, up = 0;
    pre_col_implied_bounds_rows(&w.ctx, 0, c.useObjective, c.cutoff, &hasLo, &hasUp, &lo, &up,
                                &special, &allSets);
    EXPECT_EQ(hasLo, 0);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hasUp, c.hasUp);
    EXPECT_DOUBLE_EQ(up, c.up);
    EXPECT_EQ(special, 0);
    double nl = 0, nu = 0;
    const int r = pre_col_implied_bounds(w.ctx.lp, w.ctx.ip, w.ctx.lb, w.ctx.ub, w.ctx.rhs.data(),
                                         0, nullptr, &nl, &nu);
    // From the rows alone (a right-hand side of 1e8 or more is not read): only the
    // plain row gives a bound.
    EXPECT_EQ(r, c.b == 10.0 && c.yLo == 0.0 ? 4 : 0);
    EXPECT_EQ(pre_mark_col_rows(&w.ctx, 0), 1);
    EXPECT_TRUE(w.ctx.lp->rowFlags[0] & 0x200u);
  }
}

// Row gcds and integral scales over integer and continuous columns.
TEST(MipPresolveToolkit, RowGcdAndIntegralScale) {
  Model md;
  kxtest::DenseLp lp;
  lp.c = {0, 0, 0};
  lp.a = {{2, 4, -6}, {2, 4.5, 0}, {2, 0, 4}, {0.5, 1.5, 0}, {0.5, -0.5, 0}, {3, 6, 0}};
  lp.b = {0, 0, 0, 0, 0, 0};
  lp.types = "LLLLLL";
  lp.l = {0, 0, 0};
  lp.u = {10, 10, 10};
  ASSERT_EQ(md.load(lp, "IIC"), 0);
  Work w(md.m);
  const char asInt[3] = {0, 0, 1};  // z taken as integer
  struct Case {
    int row;
    const char *isInt;
    int gcdResult, igcd;
    double rgcd;
    int nCont;
  };
  const Case gcds[] = {{0, asInt, 1, 2, 2.0, 0}, {1, nullptr, -1, 1, 0.5, 0}, {2, nullptr, 0, 2, 2.0, 1}};
  for (const Case &c : gcds) {
    SCOPED_TRACE(c.row);
    int g = 0, nCont = -1;
    double rg = -1;
    EXPECT_EQ(pre_row_coef_gcd(w.ctx.lp, w.ctx.ip, w.ctx.colCount.data(), &g, &rg, c.row, 1e-9,
                               0.5, nullptr, &nCont, c.isInt),
              c.gcdResult);
    if (c.gcdResult >= 0) {
      EXPECT_EQ(g, c.igcd);
      EXPECT_NEAR(rg, c.rgcd, 1e-9);
    }
    EXPECT_EQ(nCont, c.nCont);
  }
  struct Scale {
    int row, result;
    double scale;
  };
  const Scale scales[] = {{3, 1, 0.5}, {4, 2, 0.5}, {5, 1, 1.0}};
  for (const Scale &c : scales) {
    SCOPED_TRACE(c.row);
    double sc = 0;
    int flagged = -1;
    EXPECT_EQ(pre_row_integral_scale(w.ctx.lp, w.ctx.ip, nullptr, w.ctx.colCount.data(), &sc, c.row,
                                     -1, 1e-9, 0.5, &flagged),
              c.result);
    EXPECT_EQ(sc, c.scale);
    EXPECT_EQ(flagged, 0);
  }
}

TEST(MipPresolveToolkit, IntegerRowsMarkAndScaleShift) {
  Model md;
  kxtest::DenseLp lp;
  lp.c = {1, 1, 1};
  // x + 2y - z = 3: z = x + 2y - 3 is integral at every point; z in [0.5, 7.5].
  lp.a = {{1, 2, -1}, {1, 1, 0.5}};
  lp.b = {3, 9};
  lp.types = "EL";
  lp.l = {0, 0, 0.5};
  lp.u = {4, 4, 7.5};
  ASSERT_EQ(md.load(lp, "IIC"), 0);
  Work w(md.m);
  EXPECT_EQ(pre_integer_row_pass(&w.ctx, &w.counts, 1), 1);
  EXPECT_TRUE(w.ctx.sp0Done);
  EXPECT_EQ(w.ctx.impliedInt[2], 1);
  EXPECT_EQ(w.ctx.lb[2], 1.0);
  EXPECT_EQ(w.ctx.ub[2], 7.0);
  // Marked once: a second run reports nothing new.
  EXPECT_EQ(pre_integer_row_pass(&w.ctx, &w.counts, 1), 0);
  // x = -1 * y' + 4 for x: bounds swap, rhs and costs follow, record 10 written.
  ASSERT_EQ(pre_scale_shift_col(&w.ctx, 0, 4.0, -1.0), 0);
  EXPECT_EQ(w.ctx.lb[0], 0.0);
  EXPECT_EQ(w.ctx.ub[0], 4.0);
  EXPECT_EQ(w.ctx.rhs[0], -1.0);
  // x + y + 0.5z <= 9 was doubled by the pass (its slack is integral): 18 - 2 * 4.
  EXPECT_EQ(w.ctx.rhs[1], 10.0);
  EXPECT_EQ(w.ctx.cost[0], -1.0);
  EXPECT_EQ(w.ctx.lp->objConstant, 4.0);
  EXPECT_EQ(w.ctx.lp->colMatrix[0][0].value, -1.0);
  EXPECT_EQ(w.ctx.lp->rowMatrix[0][0].value, -1.0);
  EXPECT_EQ(w.ints(), (std::vector<int>{0, 10}));
  std::vector<double> x = {1.0, 0, 0};
  int err = -1;
  mpre_postsolve_mip(&w.rec, nullptr, x.data(), nullptr, &err);
  EXPECT_EQ(x[0], 3.0);
}

// The first phase of the integer-row pass on one row: the marked item, its bounds, the
// shift or scale written as record 10, and the pass result.
TEST(MipPresolveToolkit, IntegerRowCases) {
  struct Case {
    const char *name;
    std::vector<double> row;
    const char *types, *vtypes;
    double rhs, zLo, zUp;
    int allowScale, result, zMarked;
    double newLo, newUp;
    std::vector<int> ints;  // the undo stack
  };
  const Case cases[] = {
      {"residue: odd values", {2, 4, 1}, "E", "IIC", -7, 0, 10, 1, 1, 1, 1, 9, {}},
      {"residue needs t <= 0", {2, 4, 1}, "E", "IIC", 7, 0, 10, 1, 1, 1, 0, 10, {}},
      {"shift by 0.5", {0, 1, 1}, "E", "CIC", 2.5, 0, 10, 1, 1, 1, 0, 9, {2, 10}},
      // Without scaling the first phase leaves the row; the second shifts y by -0.5 and
      // marks nothing, its bounds [0.5, 10.5] not being integral.
      {"second phase shifts only", {0, 1, 1}, "E", "CIC", 2.5, 0, 10, 0, 0, 0, 0.5, 10.5, {2, 10}},
      // y1 + y2 = 3 over continuous columns with integral bounds: both integral at a vertex.
      {"joint marking", {0, 1, 1}, "E", "CCC", 3, 0, 10, 0, 1, 1, 0, 10, {}},
      {"singleton rescaled", {0, 2, 3}, "L", "CIC", 6, 0, 6, 1, 2, 1, 0, 9, {2, 10}},
      // z' = 5z over [0, 0.6] divides out as 2.9999999999999996: the bound snaps to 3.
      {"rescaled bound snaps", {1, 2, 5}, "E", "IIC", 4, 0, 0.6, 1, 2, 1, 0, 3, {2, 10}},
      {"rescaled, bounds not integral", {0, 2, 3}, "L", "CIC", 6, 0, 3, 1, 1, 0, 0, 4.5, {2, 10}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Model md;
    kxtest::DenseLp lp;
    lp.c = {0, 0, 0};
    lp.a = {c.row};
    lp.b = {c.rhs};
    lp.types = c.types;
    lp.l = {0, 0, c.zLo};
    lp.u = {10, 10, c.zUp};
    ASSERT_EQ(md.load(lp, c.vtypes), 0);
    Work w(md.m);
    EXPECT_EQ(pre_integer_row_pass(&w.ctx, &w.counts, c.allowScale), c.result);
    EXPECT_EQ(w.ctx.impliedInt[2], c.zMarked);
    EXPECT_EQ(w.ctx.lb[2], c.newLo);
    EXPECT_EQ(w.ctx.ub[2], c.newUp);
    EXPECT_EQ(w.ints(), c.ints);
  }
  // 0.5x + 1.5y <= 2.5 over integers: the row becomes x + 3y <= 5, the slack integral.
  Model md;
  kxtest::DenseLp lp;
  lp.c = {0, 0};
  lp.a = {{0.5, 1.5}};
  lp.b = {2.5};
  lp.types = "L";
  lp.l = {0, 0};
  lp.u = {10, 10};
  ASSERT_EQ(md.load(lp, "II"), 0);
  Work w(md.m);
  EXPECT_EQ(pre_integer_row_pass(&w.ctx, &w.counts, 1), 0);
  EXPECT_EQ(w.ctx.rhs[0], 5.0);
  EXPECT_EQ(w.ctx.lp->rowMatrix[0][1].value, 3.0);
  EXPECT_EQ(w.ctx.lp->colMatrix[0][0].value, 1.0);
  EXPECT_TRUE(w.ctx.lp->rowFlags[0] & BB_ROW_INEXACT);
  EXPECT_EQ(w.ctx.impliedInt[w.ctx.n + w.ctx.XC], 1);
}

TEST(MipPresolveToolkit, RoomForGrowth) {
  int XR = 0, XC = 0, XNZ = 0;
  mpre_room(1000, 400, 2000, 9000, &XR, &XC, &XNZ);
  EXPECT_EQ(XR, 100);
  EXPECT_EQ(XC, 600);
  EXPECT_EQ(XNZ, 2000 + 1000 + 4500);
  struct E {
    int i, key2;
    double key1;
  };
  const E a{0, 5, 1.0}, b{0, 7, 1.0 + 5e-11}, c{0, 9, 1.0 - 2e-10};
  EXPECT_EQ(mpre_cmp_f64_tol_then_int(&a, &b), -1);
  EXPECT_EQ(mpre_cmp_f64_tol_then_int(&a, &c), 1);
}

// A time limit reached in presolve: with the keep flag the model is solved as loaded
// (no error, status 0, nothing on the stack, no reduced model); without it 2017.
TEST(MipPresolveDriver, TimeLimitFallBack) {
  for (int keep : {1, 0}) {
    Model md;
    ASSERT_EQ(md.load(small(), "IIC"), 0);
    // A feasible model (x + y + z <= 1e10, 2 x + 4 z = 12): the time limit is what
    // ends it.
    const int rows[2] = {0, 1};
    const double b[2] = {1e10, 12};
    ASSERT_EQ(KXmodifyRHS(md.m, 2, rows, b), 0);
    PresolveRecord rec{};
    KXmodel reduced = nullptr;
    int status = -7;
    const int err = mpre_presolve_mip(md.m, &reduced, &rec, 1022, 0, 0, 0.0, &status, 0, 0.0,
                                      nullptr, nullptr, keep, 0, nullptr, 1);
    EXPECT_EQ(err, keep ? 0 : KXERR_TIME_LIMIT_REACHED) << keep;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(rec.intTop, 0);
    EXPECT_EQ(reduced, nullptr);
    EXPECT_EQ(md.m->nPreActive, 0);
    pre_record_free(&rec);
  }
}

// Everything fixed: status 3 with the objective in the record; postsolve restores
// the fixings.
TEST(MipPresolveDriver, EveryColumnRemoved) {
  Model md;
  ASSERT_EQ(md.load(small(), "IIC"), 0);
  double u = 0.5;
  const int c2 = 2;
  // z fixed by x: 2*5 + 4z = 8 -> z = -0.5 below its bound: infeasible.
  PresolveRecord rec{};
  KXmodel reduced = nullptr;
  int status = 0;
  ASSERT_EQ(mpre_presolve_mip(md.m, &reduced, &rec, 1022, 0, 0, -1.0, &status, 0, 0.0, nullptr,
                              nullptr, 1, 0, nullptr, 1),
            0);
  EXPECT_EQ(status, -1);
  pre_record_free(&rec);
  // With rhs 12 the point (5, 3e9, 0.5) is the only one: solved in presolve.
  const int row = 1;
  double b = 12;
  ASSERT_EQ(KXmodifyRHS(md.m, 1, &row, &b), 0);
  ASSERT_EQ(KXmodifyUpperBounds(md.m, 1, &c2, &u), 0);
  double l = 0.5;
  ASSERT_EQ(KXmodifyLowerBounds(md.m, 1, &c2, &l), 0);
  b = 1e10;
  const int row0 = 0;
  ASSERT_EQ(KXmodifyRHS(md.m, 1, &row0, &b), 0);
  status = 0;
  ASSERT_EQ(mpre_presolve_mip(md.m, &reduced, &rec, 1022, 0, 0, -1.0, &status, 0, 0.0, nullptr,
                              nullptr, 1, 0, nullptr, 1),
            0);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(reduced, nullptr);
  EXPECT_DOUBLE_EQ(rec.presolvedObj, 5 + 6e9 + 1.5);
  std::vector<double> x(3, -1.0);
  int err = -1;
  mpre_postsolve_mip(&rec, nullptr, x.data(), nullptr, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(x, (std::vector<double>{5, 3e9, 0.5}));
  pre_record_free(&rec);
}

// Rounding is one step back inside the bounds; a point left outside them is not
// measured there (rows and cones only).  A 'Q' cone with a negative head is violated by
// its size; an 'R' cone needs both heads >= 0.
TEST(MipSolutionChecks, RoundingStepAndCones) {
  Model md;
  kxtest::DenseLp lp;
  lp.c = {0, 0, 0};
  lp.a = {{0, 0, 0}};
  lp.b = {0};
  lp.types = "L";
  lp.l = {2, -10, -10};
  lp.u = {5, 10, 10};
  ASSERT_EQ(md.load(lp, "ICC"), 0);
  double in[3] = {0.2, 1, 2}, out[3] = {0, 0, 0}, obj = 0, viol = 0;
  ASSERT_EQ(mpre_round_mip_solution(md.m, in, out, &obj, &viol), 0);
  EXPECT_EQ(out[0], 1.0);  // one step, not a clamp
  EXPECT_EQ(viol, 0.0);     // 1 below its bound, the row met
  const int beg[2] = {0, 3};
  const int cols[3] = {0, 1, 2};
  ASSERT_EQ(KXloadConeData(md.m, 1, "Q", beg, cols), 0);
  ASSERT_EQ(KXloadVarType(md.m, "CCC"), 0);
  double pt[3] = {-3, 1, 2};
  ASSERT_EQ(mpre_round_mip_solution(md.m, pt, nullptr, &obj, &viol), 0);
  EXPECT_NEAR(viol, 3.0, 1e-12);  // max(-x0, sqrt(5 - 0)); the bound miss (5) is not measured
  Model rm;
  lp.l = {-10, -10, -10};
  ASSERT_EQ(rm.load(lp, "CCC"), 0);
  ASSERT_EQ(KXloadConeData(rm.m, 1, "R", beg, cols), 0);
  double neg[3] = {-1, -2, 1};  // 2 * (-1) * (-2) = 4 >= 1, but both heads negative
  ASSERT_EQ(mpre_round_mip_solution(rm.m, neg, nullptr, &obj, &viol), 0);
  EXPECT_NEAR(viol, 2.0, 1e-12);
  double ok[3] = {1, 2, 1};
  ASSERT_EQ(mpre_round_mip_solution(rm.m, ok, nullptr, &obj, &viol), 0);
  EXPECT_EQ(viol, 0.0);
}

// The caller's conflict graph keeps the edges among binaries with a cost, is handed
// over on the reduced columns, and only when it has more than 10 used edge slots.
TEST(MipPresolveDriver, ConflictGraphHandOver) {
  for (int edges : {6, 5}) {
    SCOPED_TRACE(edges);
    Model md;
    kxtest::DenseLp lp;
    // x0 fixed at 1, x1 a binary without cost, x2..x5 binaries with cost 1.
    lp.c = {1, 0, 1, 1, 1, 1};
    lp.a = {{0, 1, 1, 1, 1, 1}};
    lp.b = {1};
    lp.types = "G";
    lp.l = {1, 0, 0, 0, 0, 0};
    lp.u = {1, 1, 1, 1, 1, 1};
    ASSERT_EQ(md.load(lp, "CBBBBB"), 0);
    ConflictGraph *caller = cgraph_create(6, 16);
    ASSERT_NE(caller, nullptr);
    const int pairs[6][2] = {{2, 3}, {2, 4}, {2, 5}, {3, 4}, {3, 5}, {4, 5}};
    for (int e = 0; e < edges; ++e) ASSERT_EQ(cgraph_add_edge(caller, pairs[e][0], pairs[e][1], 0, 0), 1);
    ASSERT_EQ(cgraph_add_edge(caller, 1, 2, 0, 0), 1);  // x1 has no cost: not kept
    PresolveRecord rec{};
    KXmodel reduced = nullptr;
    ConflictGraph *graph = nullptr;
    int status = 0;
    // Without the simple passes (bit 2) and the dual reductions (bit 32), which would
    // solve this model outright (x1 costs nothing and covers the row).
    ASSERT_EQ(mpre_presolve_mip(md.m, &reduced, &rec, 1020 & ~0x20, 0, 0, -1.0, &status, 0, 0.0, caller,
                                &graph, 1, 0, nullptr, 1),
              0);
    EXPECT_EQ(status, 1);
    ASSERT_NE(reduced, nullptr);
    if (edges == 5) {
      EXPECT_EQ(graph, nullptr);
    } else {
      ASSERT_NE(graph, nullptr);
      EXPECT_EQ(graph->n, 5);  // x0 is gone: x_j is reduced column j - 1
      std::vector<int> nbr(10);
      int cnt = 0;
      cgraph_neighbours(graph, 1, &cnt, nbr.data());  // x2
      std::sort(nbr.begin(), nbr.begin() + cnt);
      EXPECT_EQ(std::vector<int>(nbr.begin(), nbr.begin() + cnt), (std::vector<int>{2, 3, 4}));
      cgraph_neighbours(graph, 0, &cnt, nbr.data());  // x1
      EXPECT_EQ(cnt, 0);
    }
    cgraph_free(&graph);
    cgraph_free(&caller);
    KXdeleteModel(&reduced);
    pre_record_free(&rec);
  }
}

// The reduced model: an integer column on [3, 4] enters as a binary (record 9 below the
// column map, right-hand side and objective constant shifted), and a known feasible
// point of the model is carried over and marked feasible there.
TEST(MipPresolveDriver, ReducedModelShiftsUnitRangeIntegersAndCarriesTheKnownPoint) {
  Model md;
  kxtest::DenseLp lp;
  // min 2x + y, x + y >= 4, x integer in [3, 4], y continuous in [0, 10], z fixed at 1.
  lp.c = {2, 1, 1};
  lp.a = {{1, 1, 0}};
  lp.b = {4};
  lp.types = "G";
  lp.l = {3, 0, 1};
  lp.u = {4, 10, 1};
  ASSERT_EQ(md.load(lp, "ICC"), 0);
  ASSERT_EQ(mdl_init_mip_solution(md.m), 0);
  MipSolution *ms = md.m->pMipSolution;
  ms->padX[0] = 3, ms->padX[1] = 1, ms->padX[2] = 1;
  ms->dMipObj = 8;
  ms->nMipStatus = KX_STATUS_FEASIBLE;
  PresolveRecord rec{};
  KXmodel reduced = nullptr;
  int status = 0;
  // Without the simple passes (bit 2), which would solve this model outright.
  ASSERT_EQ(mpre_presolve_mip(md.m, &reduced, &rec, 1020, 0, 0, -1.0, &status, 0, 0.0, nullptr,
                              nullptr, 1, 0, nullptr, 1),
            0);
  ASSERT_EQ(status, 1);
  ASSERT_NE(reduced, nullptr);
  // Top of the stack: the column map (0, 1, 2, 6) above the shift (0, 9) of x by 3.
  const std::vector<int> ints(rec.intStack, rec.intStack + rec.intTop);
  ASSERT_GE(ints.size(), 6u);
  EXPECT_EQ(std::vector<int>(ints.end() - 6, ints.end()), (std::vector<int>{0, 9, 0, 1, 2, 6}));
  char t[2] = {0, 0};
  ASSERT_EQ(KXgetVarType(reduced, t), 0);
  EXPECT_EQ(t[0], 'B');
  double c[2], b[1], l[2], u[2], k = 0;
  int sense = 0;
  ASSERT_EQ(KXgetLPData(reduced, &sense, &k, c, b, nullptr, nullptr, nullptr, nullptr, nullptr, l, u), 0);
  EXPECT_EQ(b[0], 1.0);  // 4 - 3
  EXPECT_EQ(k, 2 * 3 + 1.0);  // the shift and the fixed z
  EXPECT_EQ(l[0], 0.0);
  EXPECT_EQ(u[0], 1.0);
  ASSERT_NE(reduced->pMipSolution, nullptr);
  EXPECT_EQ(reduced->pMipSolution->nMipStatus, KX_STATUS_FEASIBLE);
  EXPECT_EQ(reduced->pMipSolution->padX[0], 0.0);
  EXPECT_EQ(reduced->pMipSolution->padX[1], 1.0);
  KXdeleteModel(&reduced);
  pre_record_free(&rec);
}
