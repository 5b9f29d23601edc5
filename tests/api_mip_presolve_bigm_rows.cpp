// MIP presolve on rows whose right-hand side is large only because a big-M binary was
// substituted into them, and on a model whose only feasible points lie on row bounds:
// the point handed back must meet the rows as loaded (in absolute terms), and a
// feasible model must not be called infeasible.
#include <cmath>
#include <string>
#include <vector>

#include "api_mip_support.h"

using namespace mipapi;

namespace {

// min 4 x1 - 4 x2 with columns x0, x1, x2, x3, b1, b2:
//   -3 x0 + 2 x2 - x3 <= -2,  -2 x1 + 2 x3 <= 0,  x0 <= M b1,  x2 <= M b2,  b1 + b2 <= 1,
//   x2 <= u, x3 >= 2, b binary.
// x2 > 0 needs b2 = 1, so b1 = 0 and x0 = 0, and then x1 >= x3 >= 2 + 2 x2: the
// objective is at least 8 + 4 x2.  The optimum is 8 at x2 = 0.  The point x0 = 2u/3,
// b1 = 0 reaches 8 - 4u but breaks x0 <= M b1 by 2u/3.
kxtest::DenseLp switched_pair(double M, double u) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {0, 4, -4, 0, 0, 0};
  lp.l = {0, 0, 0, 2, 0, 0};
  lp.u = {1e30, 1e30, u, 1e30, 1, 1};
  lp.a = {{-3, 0, 2, -1, 0, 0}, {0, -2, 0, 2, 0, 0}, {1, 0, 0, 0, -M, 0},
          {0, 0, 1, 0, 0, -M},  {0, 0, 0, 0, 1, 1}};
  lp.b = {-2, 0, 0, 0, 1};
  lp.types = "LLLLL";
  return lp;
}

}  // namespace

namespace {

// Solves the loaded model at MIP presolve level `level` (-1: the default) and expects
// the optimum with every row of lp met at the point.
void solve_at_level(KXmodel m, const kxtest::DenseLp &lp, int level, double optimum) {
  if (level >= 0) {
    ASSERT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, level), 0);
  }
  const Result r = solve(m);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  if (r.status != KX_STATUS_OPTIMAL) return;
  EXPECT_NEAR(r.obj, optimum, 1e-6);
  expect_rows_met(lp, r.x, "optimum");
}

}  // namespace

TEST(MipPresolveBigMRows, RowWithSubstitutedBinaryIsNotDroppedWithinARelativeTolerance) {
  struct Case {
    double M, u;
  };
  // Presolve makes b1 + b2 <= 1 tight, puts b1 = 1 - b2 into x0 <= M b1 (right-hand side
  // M) and bounds x0 by 2u/3; a redundancy test relative to M then dropped the row.
  const Case cases[] = {{1e8, 0.125}, {1e8, 0.05}, {1e9, 0.5}, {3e8, 0.2}};
  const int levels[] = {2, 766, -1};
  for (const Case &c : cases) {
    for (const int level : levels) {
      SCOPED_TRACE(testing::Message() << "M = " << c.M << " u = " << c.u << " level " << level);
      const kxtest::DenseLp lp = switched_pair(c.M, c.u);
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, "CCCCBB"), 0);
      // Binaries on rows with coefficients this large are held to the tight integrality
      // test, so that the tolerance of the integers does not hide the fault.
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_BIGM_FOR_INTTOL, 1e4), 0);
      solve_at_level(em.model, lp, level, 8.0);
    }
  }
}

namespace {

// min -4 x2 with columns x0 .. x3 continuous and x4 binary:
//   3 x2 <= 2,  -2 x0 + 2 x1 + x2 >= 4,  -2 x0 + 3 x1 <= 5,  x1 - c1 x3 <= 0,
//   x2 - (2/3) x3 <= 0,  x0 - c0 x4 <= 0,  x3 + x4 <= 1.
// x4 = 1 leaves x3 = 0, so x1 = x2 = 0 and the second row fails: x4 = 0, x0 = 0, and
// then 2 x1 + x2 <= 10/3 + 2/3 = 4 meets the second row only at x1 = 5/3, x2 = 2/3,
// x3 = 1.  The optimum is -8/3, on the bounds of four rows at once.
kxtest::DenseLp boundary_only(double c0, double c1) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {0, 0, -4, 0, 0};
  lp.l = {0, 0, 0, 0, 0};
  lp.u = {1e30, 1e30, 1e30, 1e30, 1};
  lp.a = {{0, 0, 3, 0, 0},  {-2, 2, 1, 0, 0},          {-2, 3, 0, 0, 0},  {0, 1, 0, -c1, 0},
          {0, 0, 1, -2.0 / 3.0, 0}, {1, 0, 0, 0, -c0}, {0, 0, 0, 1, 1}};
  lp.b = {2, 4, 5, 0, 0, 0, 1};
  lp.types = "LGLLLLL";
  return lp;
}

}  // namespace

TEST(MipPresolveBigMRows, ModelFeasibleOnlyOnRowBoundsIsNotCalledInfeasible) {
  struct Case {
    double c0, c1;
  };
  // The forcing row fixes x0 at an implied lower bound of rounding size; the row
  // x0 <= c0 x4, scaled by 1 / c0, then held x0's share times 1 / c0 on its right-hand
  // side once both columns were fixed, past an absolute 1e-7 for a small c0.
  const Case cases[] = {{0.0231220398877769462, 1.6820813599251847048},
                        {0.01, 1.75},
                        {0.003, 2.0},
                        {0.0123, 3.0}};
  for (const Case &c : cases) {
    for (const int level : {2, -1}) {
      SCOPED_TRACE(testing::Message() << "c0 = " << c.c0 << " c1 = " << c.c1 << " level " << level);
      const kxtest::DenseLp lp = boundary_only(c.c0, c.c1);
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, "CCCCB"), 0);
      solve_at_level(em.model, lp, level, -8.0 / 3.0);
    }
  }
}

namespace {

// min 4 x1 - 4 x2 with columns x0 .. x3 continuous (x3 in [2, 3]), x4 .. x7 integer and
// x8, x9 binary:
//   -3 x0 + 2 x2 - x3 <= -2,  -2 x1 + 2 x3 <= 0,  -3 x3 + 2 x4 <= -2,
//   x0 <= M x5,  x2 <= M (x6 + x7),  x5 + x6 + x7 <= 1,  x2 <= M x8,  x8 + x9 <= 1.
// x2 > 0 needs x6 + x7 = 1, then x5 = 0 and x0 = 0, and x1 >= x3 >= 2 + 2 x2: the
// optimum is 8 at x2 = 0.  The general-integer sub-MIP heuristic solves a neighbourhood
// of it whose nested presolve once answered x0 = 1/12 with x5 = 0 (objective 7.5).
kxtest::DenseLp three_switches(double M) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {0, 4, -4, 0, 0, 0, 0, 0, 0, 0};
  lp.l = {0, 0, 0, 2, 0, 0, 0, 0, 0, 0};
  lp.u = {1e30, 1e30, 1e30, 3, 1e30, 1e30, 1e30, 1e30, 1, 1};
  lp.a = {{-3, 0, 2, -1, 0, 0, 0, 0, 0, 0}, {0, -2, 0, 2, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, -3, 2, 0, 0, 0, 0, 0},  {1, 0, 0, 0, 0, -M, 0, 0, 0, 0},
          {0, 0, 1, 0, 0, 0, -M, -M, 0, 0}, {0, 0, 0, 0, 0, 1, 1, 1, 0, 0},
          {0, 0, 1, 0, 0, 0, 0, 0, -M, 0},  {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}};
  lp.b = {-2, 0, -2, 0, 0, 1, 0, 1};
  lp.types = "LLLLLLLL";
  return lp;
}

}  // namespace

TEST(MipPresolveBigMRows, SubMipHeuristicOffersOnlyPointsThatMeetTheRows) {
  // A one-member set on x0 keeps the top-level presolve's column reductions off, so the
  // neighbourhood reaches the nested solve as it stands.
  for (const int level : {4, 2, -1}) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    const kxtest::DenseLp lp = three_switches(1e8);
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, "CCCCIIIIBB"), 0);
    const char type[] = {1, 0};
    const int begin[] = {0, 1}, member[] = {0};
    ASSERT_EQ(KXloadSETSData(em.model, 1, type, nullptr, begin, member), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_BIGM_FOR_INTTOL, 1e4), 0);
    solve_at_level(em.model, lp, level, 8.0);
  }
}

namespace {

// min 4.475 x0 with x0 binary and x1 in [0, u]:  x1 - M x0 <= 0,  -0.75 x0 + 1.678 x1 = 2.6.
// x0 = 0 leaves x1 = 2.6 / 1.678 = 1.549, which the big-M row forbids; x0 = 1 gives
// x1 = 3.35 / 1.678 = 1.996, so the optimum is 4.475 when u >= 1.996, and the model is
// infeasible below.
kxtest::DenseLp bigm_doubleton(double M, double u) {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {4.475, 0};
  lp.l = {0, 0};
  lp.u = {1, u};
  lp.a = {{-M, 1}, {-0.75, 1.678}};
  lp.b = {0, 2.6};
  lp.types = "LE";
  return lp;
}

// Columns x0 .. x3 binary, x4 integer in [-2, 0], x5 in [0, 19.738], x6 in
// [-0.349, 12.619], x7 in [0, 3.104]; the rows below, with x5 <= 3232544.43 x2 and
// x5 <= 3217.26 x1 as big-M rows.  The equality row keeps x5 >= 2.53, so x1 = x2 = 1
// at every feasible point: the optimum is -11.1852960347 (every integer assignment
// solved by Clp).
kxtest::DenseLp bigm_eight_columns() {
  kxtest::DenseLp lp;
  lp.sense = KX_MIN;
  lp.c = {0.00347, 0, 0.00923, -1.552, 4.797, -4.413, 0, 0.233};
  lp.l = {0, 0, 0, 0, -2, 0, -0.349, 0};
  lp.u = {1, 1, 1, 1, 0, 19.738, 12.619, 3.104};
  lp.a = {{0, 0, -3232544.4296765117906, 0, 0, 1, 0, 0},
          {0, -3217.255663704566814, 0, 0, 0, 1, 0, 0},
          {0, 0, 0, -10000, 0, 0, 0, 0},
          {0, -2.719, -0.456, 0, -2.376, -2.247, 0, 0},
          {2.19, -3.56, 0.55, 0.77, -2.49, 0, 1.87, 0},
          {3.85, -1.31, 0, 0, -3.47, 0, 0, 0},
          {-3.89, 2.32, 2.51, 1.03, 0, 0, 2.65, -0.16}};
  lp.b = {0, 0, -9993.506, -8.875, -2.38, -4.8, 3.63};
  lp.types = "LLGELGG";
  return lp;
}

}  // namespace

TEST(MipPresolveBigMRows, BinaryBoundOfToleranceSizeIsNotRoundedOffItsBigMRow) {
  // Eliminating x1 through the equality leaves 1.549 + (0.447 - M) x0 <= 0, a lower
  // bound 1.549 / M on x0; for M above 1.549e6 that bound is within the integrality
  // tolerance of 0 and was rounded down to it, so x0 = 0 came back with x1 = 1.549 and
  // the big-M row broken by 1.549 (objective 0, or "optimal" for an infeasible model).
  struct Case {
    double M, u;
    int status;
  };
  const Case cases[] = {{1663062.95, 1e5, KX_STATUS_OPTIMAL},
                        {1e5, 1e5, KX_STATUS_OPTIMAL},
                        {5.2e6, 1.9, KX_STATUS_INFEASIBLE},
                        {8.9e5, 1.9, KX_STATUS_INFEASIBLE}};
  for (const Case &c : cases) {
    for (const int level : {18, -1}) {
      SCOPED_TRACE(testing::Message() << "M = " << c.M << " u = " << c.u << " level " << level);
      const kxtest::DenseLp lp = bigm_doubleton(c.M, c.u);
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, "BC"), 0);
      if (c.status == KX_STATUS_OPTIMAL) {
        solve_at_level(em.model, lp, level, 4.475);
        continue;
      }
      if (level >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
      }
      const Result r = solve(em.model);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_INFEASIBLE);
    }
  }
}

TEST(MipPresolveBigMRows, BinaryInheritingATolerancePartOfItsPivotColumnKeepsItsBigMRow) {
  // The elimination substitutes x5 through x5 <= 3232544.43 x2 (tight at an optimum):
  // x2 inherits the lower bound 2.53 / 3232544.43 = 7.8e-7 from x5, which was rounded to
  // 0 within the integrality tolerance, and x2 = 0 came back with x5 = 2.74
  // (objective -12.09, the big-M row broken by 2.74).
  for (const int level : {82, -1}) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    const kxtest::DenseLp lp = bigm_eight_columns();
    EnvModel em;
    ASSERT_EQ(load_mip(em.model, lp, "BBBBICCC"), 0);
    solve_at_level(em.model, lp, level, -11.1852960347);
  }
}

namespace {

// Reads the model `file` of the test data folder, solves it at MIP presolve level
// `level` (-1: the default) and expects the optimum with every row met at the point.
void solve_file_at_level(const char *file, int level, double optimum, double intTol) {
  EnvModel em;
  const std::string path = std::string(KAVOR_TEST_DATA) + "/" + file;
  ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
  if (intTol > 0.0) {
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_INTTOL, intTol), 0);
    ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_RELINTTOL, intTol), 0);
  }
  if (level >= 0) {
    ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, level), 0);
  }
  const mpstest::Snapshot s = mpstest::take(em.model);
  const Result r = solve(em.model);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_OPTIMAL);
  EXPECT_NEAR(r.obj, optimum, 1e-6);
  ASSERT_EQ(static_cast<int>(r.x.size()), s.n);
  std::vector<double> act(s.m, 0.0);
  for (int j = 0; j < s.n; ++j)
    for (const auto &e : mpstest::column(s, j)) act[e.first] += e.second * r.x[j];
  for (int i = 0; i < s.m; ++i) {
    if (s.rowTypes[i] == 'E') EXPECT_NEAR(act[i], s.b[i], 1e-6) << "row " << i;
    else if (s.rowTypes[i] == 'G') EXPECT_GE(act[i], s.b[i] - 1e-6) << "row " << i;
    else EXPECT_LE(act[i], s.b[i] + 1e-6) << "row " << i;
  }
}

}  // namespace

TEST(MipPresolveBigMRows, CutBinaryRowKeepsItsRightHandSideExact) {
  struct Case {
    const char *file;
    double optimum, intTol;
    std::vector<int> levels;
  };
  const Case cases[] = {
      // Two binaries z0, z1 switch rows with coefficients -1e7, and z0/3 + 2 z1/3 <= 0.98
      // keeps one of them at 0.  Presolve cuts that row's coefficients to its slack
      // 0.02, makes the row z0 + z1 = 1 and puts z0 = 1 - z1 into the big-M rows.  A
      // right-hand side left at 0.02 (1 - 5e-15) moved those rows by 5e-8 each and cut
      // off z1 = 1, where x0 + x1 = 3 is needed: the solve answered 2 at z = (1, 0).  The
      // optimum is -2 at x = (0, 3, 4, 5), z = (0, 1).  The integrality tests at 1e-12
      // keep a binary at 1e-6, which switches a row by 10, from reaching below it.
      {"mip_bigm_cut_knapsack.mps", -2.0, 1e-12, {-1, 2 | 16 | 32, 1022, 1023}},
      // Presolve shifts x3 by a bound that holds only to 5e-9 and makes x3 a binary w
      // through x3 = 4 + 3.5 w, so that -1e6 x1 - 3 x3 <= -12 reads
      // 1e6 x1 + 10.5 w >= 1.5e-8.  The 1.5e-8 is the rounding of the shift, and
      // x1 = w = 0 meets the row to it; cut to the right-hand side the row became
      // x1 + w >= 1, and with it x0 = 1 and the answer 4.5.  The optimum is 1 at
      // x = (0, 0, -1, 4, -1, 2, 1).
      {"mip_bigm_shifted_residue.mps", 1.0, 0.0, {-1, 2 | 8, 1022}},
      // max 3 x1 - 4 x4 with x4 >= 4 when the binary x0 is 1, written as
      // -630738.0144 x0 + x4 >= -630734.0144.  Probing left x4 >= 3.9996 and then took
      // the row for redundant, 4e-4 short but within 1e-9 of its right-hand side: the
      // answer -8.9984 at x4 = 3.9996.  The optimum is -9 at x4 = 4.
      {"mip_bigm_probe_redundant.mps", -9.0, 1e-12, {-1, 4}},
      // max with big-M rows of 1e7: the elimination puts x0 = 1 - x1 into them, which
      // gives them right-hand sides of 1e7, and probing then dropped
      // -1e7 x0 - x4 + 2 x5 <= 0 while the bounds still broke it by 1e-4 (answer
      // 36.0001 at x0 = 0).  The optimum is 36.
      {"mip_bigm_eliminated_redundant.mps", 36.0, 1e-12, {-1, 2 | 4 | 16 | 32}},
      // The same drop with probing and the duplicate-row pass only: 52.0039 at a point
      // that breaks a big-M row by 2e-3, where the optimum is 52.
      {"mip_bigm_probe_redundant_dup.mps", 52.0, 1e-12, {4 | 32}},
  };
  for (const Case &c : cases) {
    for (const int level : c.levels) {
      SCOPED_TRACE(testing::Message() << c.file << " level " << level);
      solve_file_at_level(c.file, level, c.optimum, c.intTol);
    }
  }
}

TEST(MipPresolveBigMRows, LinkingRowOfAVariableBoundFamilyIsKeptWhenItCuts) {
  // min -x over x <= M y1, x <= M y2 and the linking row x + y1 + y2 <= M + 2 - d with
  // binaries y: the optimum is -(M - d) at y = (1, 1).  The family step took the
  // linking row for implied by the two bound rows, as it misses them by d only, within
  // 1e-9 (1 + M) of its right-hand side, and dropped it: -M at x = M.
  struct Case {
    const char *file;
    double optimum;
  };
  const Case cases[] = {
      {"mip_bigm_link_row_1e5.mps", -99999.99995},
      {"mip_bigm_link_row_6e5.mps", -599999.9995},
      {"mip_bigm_link_row_1e8.mps", -99999999.95},
  };
  for (const Case &c : cases) {
    for (const int level : {2, 2 | 256, 510, -1}) {
      SCOPED_TRACE(testing::Message() << c.file << " level " << level);
      solve_file_at_level(c.file, level, c.optimum, 1e-12);
    }
  }
}

TEST(MipPresolveBigMRows, BoundRowOfAVariableBoundFamilyIsKeptWhenTheLinkingRowMissesIt) {
  // min -x + 2M z over x + M y1 <= M, x + M y2 <= M, x + (M - d) y1 + M y2 <= M and
  // y1 + y2 + z >= 1 with binaries y, z: the optimum is 0 with x = 0.  The family step
  // took x + M y1 <= M for implied by the third row, which allows x = d at y1 = 1,
  // within 1e-9 (1 + M) of it, and dropped it: -d at x = d, y1 = 1.
  const char *const files[] = {"mip_bigm_pair_row_1e5.mps", "mip_bigm_pair_row_6e5.mps",
                                "mip_bigm_pair_row_1e8.mps"};
  for (const char *file : files) {
    for (const int level : {2, 2 | 256, 510, -1}) {
      SCOPED_TRACE(testing::Message() << file << " level " << level);
      solve_file_at_level(file, level, 0.0, 1e-12);
    }
  }
}

TEST(MipPresolveBigMRows, ProductColumnIsKeptWhenItsThirdRowFailsAtTheMinimum) {
  // min -y1 + y2 / 2 over x <= y1, x <= y2 and -x + M y1 + (1 - d) y2 <= M - d with
  // binaries y: y = (1, 0) leaves x = 0 and breaks the third row by d, so the optimum
  // is -1/2 at y = (1, 1), x = 1.  Presolve took x for the minimum of y1 and y2, as
  // every row held there to within 1e-9 (1 + M), and removed it with its rows: -1 at
  // y = (1, 0).
  const char *const files[] = {"mip_bigm_product_row_1e5.mps", "mip_bigm_product_row_6e5.mps",
                                "mip_bigm_product_row_1e8.mps"};
  for (const char *file : files) {
    for (const int level : {2, 2 | 256, 510, -1}) {
      SCOPED_TRACE(testing::Message() << file << " level " << level);
      solve_file_at_level(file, level, -0.5, 1e-12);
    }
  }
}

TEST(MipPresolveBigMRows, KnapsackItemPastTheCapacityIsNotFixed) {
  // min -M x1 - (M / 20) x2 over (M + d) x1 + (M / 10) x2 <= M with x1 binary and x2
  // integer in [0, 10]: x1 = 1 breaks the row by d, so the optimum is -M / 2 at
  // x = (0, 10).  The one-row knapsack step filled x1 into the capacity within
  // 1e-9 (1 + M), fixed it at 1 as the greedy's best item and answered -M.
  struct Case {
    const char *file;
    double optimum;
  };
  const Case cases[] = {
      {"mip_bigm_knapsack_row_1e5.mps", -5e4},
      {"mip_bigm_knapsack_row_6e5.mps", -3e5},
      {"mip_bigm_knapsack_row_1e8.mps", -5e7},
  };
  for (const Case &c : cases) {
    for (const int level : {2, 2 | 256, 510, -1}) {
      SCOPED_TRACE(testing::Message() << c.file << " level " << level);
      solve_file_at_level(c.file, level, c.optimum, 1e-12);
    }
  }
}

TEST(MipPresolveBigMRows, SwitchRowIsKeptWhenTheOtherSwitchRowMissesIt) {
  // min -x1 - 1.5 x2 + y over x1 + 2 x2 - M y <= -M / 10 + d, the same row with
  // right-hand side -M / 10, and x2 <= x1, with x1 <= M / 2, x2 <= M / 4 and y binary:
  // y = 1, and the second row leaves x1 + 2 x2 <= 0.9 M, so the optimum is 1 - 0.8 M at
  // x = (M / 2, M / 5).  The duplicate-row step took the second row for implied by the
  // first, which it misses by d only, within 1e-9 (1 + 0.9 M), and dropped it.
  struct Case {
    const char *file;
    double optimum;
  };
  const Case cases[] = {
      {"mip_bigm_switch_rows_1e5.mps", -79999.0},
      {"mip_bigm_switch_rows_6e5.mps", -479999.0},
      {"mip_bigm_switch_rows_1e8.mps", -79999999.0},
  };
  for (const Case &c : cases) {
    for (const int level : {32, 32 | 4, 32 | 16, 32 | 128, -1}) {
      SCOPED_TRACE(testing::Message() << c.file << " level " << level);
      solve_file_at_level(c.file, level, c.optimum, 1e-12);
    }
  }
}

TEST(MipPresolveBigMRows, MergedPairsOfBigMRowsKeepBothValuesOfTheirBinary) {
  // min -3x over 2x <= 9 + 1e7 b, 2x >= 9 - 1e7 b, 2x <= 8 + 1e7 c, 2x >= 8 - 1e7 c,
  // 2x <= 1e7 d - 5, 3x + 1e7 a >= 6 and 0.444.. b + 0.333.. c + 0.222.. d <= 0.8, x on
  // [0, 6], binaries a, b, c, d: d = 1, and b = 0 (x = 4.5) or c = 0 (x = 4), so the
  // optimum is -13.5.  Elimination leaves a right-hand side of the b rows one unit of
  // rounding off; the duplicate rows then merged each direction into one row over x and
  // the binary left for b and c, and the bounds of the two merged rows on x missed each
  // other by that residue where b = 0: the solve ended at -12.
  for (const int level : {0, 18, 34, 48, 50, -1}) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    solve_file_at_level("mip_bigm_pinned_pairs.mps", level, -13.5, 1e-7);
  }
}

TEST(MipPresolveBigMRows, RescaledRowKeepsItsRightHandSideUnderATightIntegralityTolerance) {
  // The product-column model of the test above with a fractional 1 - d: the integer-row
  // pass makes x integer by scaling it with the common divisor of M and 1 - d, which
  // leaves the third row's right-hand side at 20 x 99999.95 = 1999998.9999999998 for
  // M = 1e5, d = 0.05.  Under an integrality tolerance of 1e-12, below that rounding,
  // the divisor pass took it for 1999998 plus a fraction and moved it a whole unit
  // down: y = (1, 1) was cut off and the answer was 0.
  struct Case {
    double M, d;
  };
  const Case cases[] = {{1e5, 0.05}, {1e5, 0.3}, {2e5, 0.1}, {3e5, 0.15}, {6e5, 0.3}};
  for (const Case &c : cases) {
    for (const int level : {2, 2 | 256}) {
      SCOPED_TRACE(testing::Message() << "M = " << c.M << " d = " << c.d << " level " << level);
      kxtest::DenseLp lp;
      lp.sense = KX_MIN;
      lp.c = {0, -1, 0.5};
      lp.l = {0, 0, 0};
      lp.u = {1e30, 1, 1};
      lp.a = {{1, -1, 0}, {1, 0, -1}, {-1, c.M, 1 - c.d}};
      lp.b = {0, 0, c.M - c.d};
      lp.types = "LLL";
      EnvModel em;
      ASSERT_EQ(load_mip(em.model, lp, "CBB"), 0);
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_INTTOL, 1e-12), 0);
      ASSERT_EQ(KXsetModelDouParameter(em.model, KX_DPARAM_MIP_RELINTTOL, 1e-12), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_HEULEVEL, 0), 0);
      ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PREHEU_LEVEL, 0), 0);
      solve_at_level(em.model, lp, level, -0.5);
    }
  }
}
