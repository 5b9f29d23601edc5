// Presolve rounding pieces on hand-built row-activity records: point acceptance (install
// against offer), the feasible range of one column, trial moves and designated repairs,
// the structure code with the zero-point flags, and the set-row start.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/heur/presolve_round/presolve_round.h"
#include "model/model.h"
#include "model/solution.h"
#include "presolve_round_rows.h"
#include "runtime/timestamp.h"

namespace {

using rndtest::Row;

// A record of n columns and the given rows, activity counters left empty.
BbLpData record(int n, const std::vector<Row> &rows) {
  BbLpData lp = rndtest::rows_record(n, rows);
  for (const Row &row : rows) lp.termCount.push_back(static_cast<int>(row.terms.size()) + (row.type == 'E' ? 0 : 1));
  const size_t m = rows.size() + 1;
  lp.maxCount.assign(m, 0);
  lp.minCount.assign(m, 0);
  lp.maxResidual.assign(m, 0.0);
  lp.minResidual.assign(m, 0.0);
  return lp;
}

std::vector<double> residuals(const std::vector<Row> &rows, const std::vector<double> &x) {
  std::vector<double> r;
  for (const Row &row : rows) {
    double a = row.rhs;
    for (const auto &t : row.terms) a -= t.second * x[t.first];
    r.push_back(a);
  }
  return r;
}

struct OneColumnModel {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  OneColumnModel() {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    const double c[] = {1.0}, b[] = {10.0}, a[] = {1.0}, l[] = {0.0}, u[] = {10.0};
    const int beg[] = {0, 1}, len[] = {1}, idx[] = {0};
    const char types[] = "L";
    (void)len;
    EXPECT_EQ(KXloadLPData(m, 1, 1, KX_MIN, 0.0, c, b, types, 1, beg, len, a, idx, l, u), 0);
    EXPECT_EQ(KXloadVarType(m, "I"), 0);
    EXPECT_EQ(mdl_init_mip_solution(m), 0);
  }
  ~OneColumnModel() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
};

}  // namespace

TEST(PresolveRoundAccept, InstallIsStrictOfferIsNotAndEqualObjectivesStay) {
  OneColumnModel om;
  MipOptions *mo = om.m->pMipOptions;
  mo->dPivotTol = 1e-7;
  mo->nUseCutoffObj = 0;
  BbLpData lp = record(1, {{'L', 10.0, {{0, 1.0}}}});
  const double x[] = {3.0};
  double save[1] = {0.0}, obj = 0.0, violBb = 0.0, objBb = 0.0, xOut[1] = {0.0};
  const double atTol[] = {-1e-7}, within[] = {-0.5e-7};
  int found = 0, foundBb = 0;
  TimeStamp now = tim_now();
  // A violation equal to the tolerance: the install rejects, the offer accepts.
  EXPECT_EQ(rnd_install_incumbent(&lp, mo, 0, om.m, &found, &obj, -1.0, now, x, atTol, 3.0, 0, save, 0.0), 0);
  EXPECT_EQ(found, 0);
  EXPECT_NE(om.m->pMipSolution->nMipStatus, KX_STATUS_FEASIBLE);
  EXPECT_EQ(rnd_offer_point(&lp, mo, x, atTol, 3.0, &objBb, xOut, &violBb, &foundBb), 0);
  EXPECT_EQ(foundBb, 1);
  EXPECT_EQ(xOut[0], 3.0);
  EXPECT_DOUBLE_EQ(violBb, 1e-7);
  // Within tolerance and with nothing held: installed, cutoff set to it.
  EXPECT_EQ(rnd_install_incumbent(&lp, mo, 0, om.m, &found, &obj, -1.0, now, x, within, 3.0, 0, save, 0.0), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(obj, 3.0);
  const MipSolution *s = om.m->pMipSolution;
  EXPECT_EQ(s->nMipStatus, KX_STATUS_FEASIBLE);
  EXPECT_EQ(s->nLType, 9);
  EXPECT_EQ(mo->nUseCutoffObj, 2);
  EXPECT_EQ(mo->dCutoffObj, 3.0);
  // The same objective again, with the cutoff cleared: the held point stays.
  mo->nUseCutoffObj = 0;
  found = 0;
  const double y[] = {4.0};
  EXPECT_EQ(rnd_install_incumbent(&lp, mo, 0, om.m, &found, &obj, -1.0, now, y, within, 3.0, 0, save, 0.0), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(s->padX[0], 3.0);
  // An active cutoff rejects the offer of a point that does not beat it.
  mo->nUseCutoffObj = 1;
  mo->dCutoffObj = 3.0;
  EXPECT_EQ(rnd_offer_point(&lp, mo, x, within, 3.0, &objBb, xOut, &violBb, &foundBb), 0);
  EXPECT_EQ(foundBb, 0);
}

TEST(PresolveRoundRange, FeasibleIntervalOfOneColumn) {
  // x0 in [0, 10]: 2 x0 + x1 <= 8 with x1 = 2; x0 - x2 = 1 with x2 = 0.5.
  const std::vector<Row> rows = {{'L', 8.0, {{0, 2.0}, {1, 1.0}}}, {'E', 1.0, {{0, 1.0}, {2, -1.0}}}};
  BbLpData lp = record(3, rows);
  const std::vector<double> lb = {0, 0, 0}, ub = {10, 10, 10}, x = {0, 2, 0.5};
  std::vector<double> R = residuals(rows, x);
  double lo = 0, hi = 0;
  // Without the equality row: [0, 3].
  ASSERT_EQ(rnd_pre_feasible_range(&lp, nullptr, lb.data(), ub.data(), x.data(), R.data(), 0, &lo, &hi, 1e-7, 0, 1),
            1);
  EXPECT_DOUBLE_EQ(lo, 0.0);
  EXPECT_DOUBLE_EQ(hi, 3.0);
  // The equality row pins the value.
  ASSERT_EQ(rnd_pre_feasible_range(&lp, nullptr, lb.data(), ub.data(), x.data(), R.data(), 0, &lo, &hi, 1e-7, 0, -1),
            1);
  EXPECT_DOUBLE_EQ(lo, 1.5);
  EXPECT_DOUBLE_EQ(hi, 1.5);
  // A removed 'L' row, an 'N' row and a class-10 row change nothing.
  for (int variant = 0; variant < 3; ++variant) {
    BbLpData v = record(3, rows);
    if (variant == 0) v.rowFlags[0] |= BB_ROW_REMOVED;
    if (variant == 1) v.rowSense[0] = BB_SENSE_N;
    if (variant == 2) v.rowClass[0] = BB_ROWCLASS_REMOVED;
    ASSERT_EQ(rnd_pre_feasible_range(&v, nullptr, lb.data(), ub.data(), x.data(), R.data(), 0, &lo, &hi, 1e-7, 0, 1),
              1);
    EXPECT_DOUBLE_EQ(lo, 0.0);
    EXPECT_DOUBLE_EQ(hi, 10.0);
  }
  // In mode 0 an always-satisfiable 'L' row is ignored, an equality row so flagged pins.
  BbLpData f = record(3, rows);
  f.rowFlags[0] |= 0x2000u;
  f.rowFlags[1] |= 0x2000u;
  ASSERT_EQ(rnd_pre_feasible_range(&f, nullptr, lb.data(), ub.data(), x.data(), R.data(), 0, &lo, &hi, 1e-7, 0, -1),
            1);
  EXPECT_DOUBLE_EQ(lo, 1.5);
  EXPECT_DOUBLE_EQ(hi, 1.5);
  // In mode 1 an equality row with side flags limits the value from one side only:
  // flag 2 (only its <= side) with a > 0 from above, flag 4 from below, both from above.
  // Mode 0 still pins the value.
  struct Side {
    unsigned flags;
    int mode;
    double lo, hi;
  };
  for (const Side &c : std::vector<Side>{{2, 1, 0.0, 1.5}, {4, 1, 1.5, 3.0}, {6, 1, 0.0, 1.5}, {2, 0, 1.5, 1.5}}) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " mode " << c.mode);
    BbLpData v = record(3, rows);
    v.rowFlags2[1] = c.flags;
    ASSERT_EQ(rnd_pre_feasible_range(&v, nullptr, lb.data(), ub.data(), x.data(), R.data(), 0, &lo, &hi, 1e-7,
                                     c.mode, -1),
              1);
    EXPECT_DOUBLE_EQ(lo, c.lo);
    EXPECT_DOUBLE_EQ(hi, c.hi);
  }
  // A row that cannot be met: 0 with the column's own bounds.
  const std::vector<double> xb = {0, 12, 0.5};
  std::vector<double> Rb = residuals(rows, xb);
  EXPECT_EQ(rnd_pre_feasible_range(&lp, nullptr, lb.data(), ub.data(), xb.data(), Rb.data(), 0, &lo, &hi, 1e-7, 0, 1),
            0);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 10.0);
}

TEST(PresolveRoundMoves, TestedRowsSideFlagsAndBlockingRows) {
  // x0 in 2 x0 + x1 <= 8, x0 - x2 = 1 (side flags varied) and x0 <= 1 (flagged always
  // satisfiable), at x = (0, 2, 0.5): residuals 6, 1.5, 1.
  std::vector<Row> rows = {{'L', 8.0, {{0, 2.0}, {1, 1.0}}},
                           {'E', 1.0, {{0, 1.0}, {2, -1.0}}},
                           {'L', 1.0, {{0, 1.0}}, 9, 0x2000u}};
  const std::vector<double> x = {0, 2, 0.5};
  const std::vector<double> R = residuals(rows, x);
  struct Case {
    unsigned side;
    int strict;
    double v;
    int ok;
  };
  const std::vector<Case> cases = {
      {0, 0, 1.5, 0},  // the flagged row counts without strict
      {0, 1, 1.5, 1},  // and is ignored with it
      {2, 1, 1.0, 1},  // activity below the right-hand side: only the <= side is enforced
      {2, 0, 1.0, 0},  // side flags need strict
      {2, 1, 2.0, 0},  // activity above it by more than tol
      {4, 1, 2.0, 1},
      {4, 1, 1.0, 0},
      {6, 1, 1.0, 1},  // both flags: never tested
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " strict " << c.strict << " v " << c.v);
    BbLpData lp = record(3, rows);
    lp.rowFlags2[1] = c.side;
    EXPECT_EQ(rnd_pre_move_ok(&lp, x.data(), R.data(), c.v, 0, -1, 1e-7, c.strict), c.ok);
    // The blocking-row test treats neither side flags nor the flagged row specially.
    double coef = 0.0;
    const int block = rnd_pre_blocking_row(&lp, x.data(), R.data(), c.v, 0, -1, 1e-7, &coef, nullptr);
    // 1.0 breaks row 1 alone, 1.5 row 2 alone, 2.0 both (the coefficient is row 1's).
    EXPECT_EQ(block, c.v == 1.0 ? 1 : c.v == 1.5 ? 2 : -2);
    EXPECT_EQ(coef, 1.0);
  }
  // A column whose rows are all removed may move anywhere; the residuals of removed
  // rows still follow every move, and a move to the current value changes nothing.
  BbLpData gone = record(3, rows);
  for (int i = 0; i < 3; ++i) gone.rowFlags[i] |= BB_ROW_REMOVED;
  EXPECT_EQ(rnd_pre_move_ok(&gone, x.data(), R.data(), 9.0, 0, -1, 1e-7, 0), 1);
  EXPECT_EQ(rnd_pre_blocking_row(&gone, x.data(), R.data(), 9.0, 0, -1, 1e-7, nullptr, nullptr), -1);
  std::vector<double> xm = x, Rm = R;
  rnd_pre_set_value(&gone, xm.data(), Rm.data(), 0.0, 0);
  EXPECT_EQ(Rm, R);
  rnd_pre_set_value(&gone, xm.data(), Rm.data(), 1.0, 0);
  EXPECT_EQ(xm[0], 1.0);
  EXPECT_EQ(Rm, residuals(rows, xm));
}

TEST(PresolveRoundTrialMoves, SideFlaggedRowsAreExcused) {
  // x0 - x1 = 1 at x = (0, 0): residual 1, activity below the right-hand side.
  const std::vector<Row> rows = {{'E', 1.0, {{0, 1.0}, {1, -1.0}}, 9}};
  const std::vector<double> lb = {0, 0}, ub = {3, 3};
  const std::vector<int> fixer = {0};
  for (unsigned side : {0u, 2u, 4u}) {
    SCOPED_TRACE(side);
    BbLpData lp = record(2, rows);
    lp.rowFlags2[0] = side;
    std::vector<double> x = {0, 0};
    std::vector<double> R = residuals(rows, x);
    int rep = -1;
    // Flag 2 excuses the residual 1 (only the <= side is enforced); flag 4 does not.
    EXPECT_EQ(rnd_pre_eval_move(&lp, x.data(), R.data(), 0.0, 0, -1, 1e-7, &rep, 1), side == 2 ? 0 : 1);
    // The pair shift passes over side-flagged rows and then needs no move; the plain
    // equality row stops it.
    EXPECT_EQ(rnd_pre_shift_pair(0, &lp, lb.data(), ub.data(), 1e-7, x.data(), R.data(), fixer.data()),
              side ? 1 : 0);
    EXPECT_EQ(x, (std::vector<double>{0, 0}));
  }
}

TEST(PresolveRoundTrialMoves, EvaluationRejectionsAndDesignatedRepairs) {
  // Row 0 (class 1): x0 + x1 = 1; row 1 (class 15): x0 + x2 <= 1.
  const std::vector<Row> rows = {{'E', 1.0, {{0, 1.0}, {1, 1.0}}, 1}, {'L', 1.0, {{0, 1.0}, {2, 1.0}}, 15}};
  BbLpData lp = record(3, rows);
  std::vector<double> x = {0, 0, 2};
  std::vector<double> R = residuals(rows, x);  // row 0 violated by 1, row 1 by 1
  int rep = -1;
  // No move: every violated row counts, none is repaired.
  EXPECT_EQ(rnd_pre_eval_move(&lp, x.data(), R.data(), 0.0, 0, -1, 1e-7, &rep, 1), 2);
  EXPECT_EQ(rep, 0);
  // Shrinking the class-1 violation never rejects: x0 = 1 repairs row 0 (row 1 left out).
  EXPECT_EQ(rnd_pre_eval_move(&lp, x.data(), R.data(), 1.0, 0, 1, 1e-7, &rep, 0), 0);
  EXPECT_EQ(rep, 1);
  // Growing |residual| of the class-1 row by 0.6 rejects, even when it would hold.
  std::vector<double> xs = {0.3, 0.7, 0};
  std::vector<double> Rs = residuals(rows, xs);
  EXPECT_EQ(rnd_pre_eval_move(&lp, xs.data(), Rs.data(), 0.9, 0, -1, 1.0, &rep, 1), -1);
  // A violated class-15 row grown by 0.4 is accepted, by 0.6 rejected.
  EXPECT_GE(rnd_pre_eval_move(&lp, x.data(), R.data(), 0.4, 0, 0, 1e-7, &rep, 1), 0);
  EXPECT_EQ(rnd_pre_eval_move(&lp, x.data(), R.data(), 0.6, 0, 0, 1e-7, &rep, 1), -1);
  // Designated repairs: row 0's designated column is x1 (entry 2), row 1's is x0 itself.
  const std::vector<double> lb = {0, 0, 0}, ub = {1, 1, 2};
  std::vector<int> fixer = {2, 1};
  EXPECT_EQ(rnd_pre_fix_by_designated(&lp, lb.data(), ub.data(), x.data(), R.data(), 0, 1e-7, fixer.data()), 0);
  EXPECT_EQ(x, (std::vector<double>{0, 0, 2}));
  // Row 0 repaired by x1 (exactly onto its upper bound 1), row 1 by x2 (down to 1).
  fixer = {2, 3};
  EXPECT_EQ(rnd_pre_fix_by_designated(&lp, lb.data(), ub.data(), x.data(), R.data(), 0, 1e-7, fixer.data()), 1);
  EXPECT_DOUBLE_EQ(x[1], 1.0);
  EXPECT_DOUBLE_EQ(x[2], 1.0);
  // A designated move beyond its bound by less than the tolerance fails the check.
  std::vector<double> x2 = {0, 0, 2};
  std::vector<double> R2 = residuals(rows, x2);
  const std::vector<double> ub2 = {1, 1 - 1e-8, 2};
  EXPECT_EQ(rnd_pre_fix_by_designated(&lp, lb.data(), ub2.data(), x2.data(), R2.data(), 0, 1e-7, fixer.data()), 0);
}

namespace {

struct Pm {
  BbLpData lp;
  BbIpData ip{};
  std::vector<double> lb, ub, rhs, cost;
  std::vector<int> colToInt, intCols, intLo, intUp;
  MipOptions opts{};
  PresolveRoundModel model() {
    opts.dZeroTol = 1e-10;
    opts.dPivotTol = 1e-7;
    return PresolveRoundModel{&lp, &ip, lb.data(), ub.data(), rhs.data(), cost.data(), &opts, lp.nCols, lp.nRows,
                              1.0, 1e-10, 1e-7};
  }
};

Pm binary_model(const std::vector<Row> &rows, int n, const std::vector<double> &cost) {
  Pm p;
  p.lp = record(n, rows);
  p.lb.assign(n, 0.0);
  p.ub.assign(n, 1.0);
  p.cost = cost;
  for (const Row &r : rows) p.rhs.push_back(r.rhs);
  for (int j = 0; j < n; ++j) {
    p.colToInt.push_back(j);
    p.intCols.push_back(j);
    p.intLo.push_back(0);
    p.intUp.push_back(1);
  }
  p.ip.nIntCols = n;
  p.ip.intCols = p.intCols.data();
  p.ip.colToInt = p.colToInt.data();
  p.ip.colMapCapacity = n;
  p.ip.intLower = p.intLo.data();
  p.ip.intUpper = p.intUp.data();
  return p;
}

}  // namespace

TEST(PresolveRoundStructure, CodesAndZeroPointFlags) {
  std::vector<int> colMark(4, 0), rowMark(4, 0);
  // No rows: code 0.
  {
    Pm p = binary_model({}, 2, {1, 1});
    EXPECT_EQ(rnd_structure_code(p.model(), colMark.data(), rowMark.data()), 0);
  }
  // Set rows only, each column in rows of one orientation, no equality row: code 5;
  // with one equality row per column: code 8.
  {
    Pm p = binary_model({{'L', 1.0, {{0, 1.0}, {1, 1.0}}, 3}, {'L', 1.0, {{1, 1.0}, {2, 1.0}}, 3}}, 3, {-1, -1, -1});
    EXPECT_EQ(rnd_structure_code(p.model(), colMark.data(), rowMark.data()), 5);
    Pm q = binary_model({{'E', 1.0, {{0, 1.0}, {1, 1.0}}, 3}, {'L', 1.0, {{2, 1.0}, {3, 1.0}}, 3}}, 4, {1, 1, 1, 1});
    EXPECT_EQ(rnd_structure_code(q.model(), colMark.data(), rowMark.data()), 8);
  }
  for (int v : colMark) EXPECT_EQ(v, 0);
  for (int v : rowMark) EXPECT_EQ(v, 0);
  // A row with a column in [2, 5] (coefficient 1) has zero-point value 2: the 'G' row
  // x0 >= 2 holds there and is flagged, x0 >= 3 does not.
  {
    Pm p = binary_model({{'G', 2.0, {{0, 1.0}}, 9}, {'G', 3.0, {{0, 1.0}}, 9}}, 1, {1});
    p.lb[0] = 2.0;
    p.ub[0] = 5.0;
    p.lp.colClass[0] = 4;
    std::vector<int> iwork(16, 0);
    EXPECT_EQ(rnd_extend_one_direction(p.model(), iwork.data(), 16), 1);
    EXPECT_TRUE(p.lp.rowFlags[0] & PRND_ROW_ZERO_POINT);
    EXPECT_FALSE(p.lp.rowFlags[1] & PRND_ROW_ZERO_POINT);
    // With cones the extension leaves the model alone.
    Pm c = binary_model({{'G', 2.0, {{0, 1.0}}, 9}}, 1, {1});
    c.lb[0] = 2.0;
    c.ub[0] = 5.0;
    c.lp.nCones = 1;
    EXPECT_EQ(rnd_extend_one_direction(c.model(), iwork.data(), 16), 0);
    EXPECT_FALSE(c.lp.rowFlags[0] & PRND_ROW_ZERO_POINT);
  }
}

TEST(PresolveRoundSetRows, StartNeedsTwoStateTwoColumns) {
  const int n = 3;
  std::vector<double> dwork(64, 0.0);
  std::vector<int> iwork(64, 0);
  // One equality set row: a single state-2 column would do, but the start needs two.
  {
    Pm p = binary_model({{'E', 1.0, {{0, 1.0}}, 3}, {'L', 1.0, {{1, 1.0}, {2, 1.0}}, 3}}, n, {1, 2, 3});
    const PresolveRoundWork w = rnd_carve_work(n, 2, dwork.data(), iwork.data());
    double obj = 0.0;
    EXPECT_EQ(rnd_set_row_start(p.model(), w, &obj), 0);
  }
  // x0 + x1 = 1 and x2 + x3 = 1 as equality set rows, x4 in no row: one true member per
  // row (the cheaper after the exchanges) and x4 at its upper bound from state 1 (its
  // negative cost keeps it there).
  {
    Pm p = binary_model({{'E', 1.0, {{0, 1.0}, {1, 1.0}}, 3}, {'E', 1.0, {{2, 1.0}, {3, 1.0}}, 3}}, 5,
                        {3, 1, 2, 5, -1});
    std::vector<double> d(128, 0.0);
    std::vector<int> iw(128, 0);
    const PresolveRoundWork w = rnd_carve_work(5, 2, d.data(), iw.data());
    double obj = 0.0;
    ASSERT_EQ(rnd_set_row_start(p.model(), w, &obj), 1);
    EXPECT_EQ(w.x[0] + w.x[1], 1.0);
    EXPECT_EQ(w.x[2] + w.x[3], 1.0);
    EXPECT_EQ(w.x[1], 1.0);
    EXPECT_EQ(w.x[2], 1.0);
    EXPECT_EQ(w.x[4], 1.0);
    EXPECT_DOUBLE_EQ(obj, 1.0 + 2.0 - 1.0);
    EXPECT_DOUBLE_EQ(w.row_resid[0], 0.0);
    EXPECT_DOUBLE_EQ(w.row_resid[1], 0.0);
  }
}

TEST(PresolveRoundOneDirection, ColumnPushedToAnInfiniteBoundEndsTheStart) {
  // x0 continuous in (-inf, 5], x1 binary, x0 + x1 <= 4: both columns are one-direction
  // (the row prefers them low).  With a positive cost on x0 the objective pushes it
  // toward its infinite lower bound as well: the start ends unbounded, with no point.
  // With a negative cost the row limits it and the start ends with a point.
  for (double c0 : {1.0, -1.0}) {
    SCOPED_TRACE(c0);
    Pm p = binary_model({{'L', 4.0, {{0, 1.0}, {1, 1.0}}}}, 2, {c0, 1.0});
    p.lb[0] = -1e30;
    p.ub[0] = 5.0;
    p.lp.colClass = {3, 3};
    p.colToInt[0] = -1;
    p.intCols = {1};
    p.ip.nIntCols = 1;
    p.ip.intCols = p.intCols.data();
    std::vector<double> d(64, 0.0);
    std::vector<int> iw(64, 0);
    const PresolveRoundWork w = rnd_carve_work(2, 1, d.data(), iw.data());
    double obj = 0.0;
    const int r = rnd_one_direction_start(p.model(), w, &obj);
    if (c0 > 0) {
      EXPECT_EQ(r, -2);
      continue;
    }
    ASSERT_EQ(r, 1);
    EXPECT_TRUE(std::isfinite(w.x[0]));
    EXPECT_LE(w.x[0], 5.0);
    EXPECT_EQ(w.x[1], 0.0);
    EXPECT_GE(w.row_resid[0], -1e-9);
    EXPECT_DOUBLE_EQ(w.row_resid[0], 4.0 - w.x[0] - w.x[1]);
    EXPECT_DOUBLE_EQ(obj, c0 * w.x[0] + w.x[1]);
  }
}
