// Nested Benders on programs far from the origin: feasibility cuts built at a truncated
// infinite bound, and programs whose converged tree rests on such a bound.
#include <gtest/gtest.h>

#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "stoc_nbd_run_support.h"

namespace {

using stocnbd::Loader;
using stocnbd::solve;
using stocnbd::SpRun;

// Stage 0: x in [0, inf) at cost -1 (row x >= 0); stage 1: y in [0, 1] at cost 1 and
// a x + y <= b with b in {b1, b1 + 1}.  The optimum is x = b1 / a, y = 0, objective
// -b1 / a.  The first master solve puts x at the truncated bound 1e9, where the child's
// phase-one value is about a * 1e9: the feasibility cut built there must still put the
// master exactly on a x = b1, not a round-off step outside, where every further cut
// repeats the same row and the method ended with 2331.
TEST(StocNbd, FeasibilityCutFromTheTruncatedBoundIsExact) {
  const double cases[][2] = {{10.383, 4.0886}, {3.777, 4.6915}, {7.649, 5.1421}, {6.211, 10.5368}};
  for (const auto &c : cases) {
    const double a = c[0], b1 = c[1];
    SCOPED_TRACE(a);
    const Loader load = [a, b1](KXmodel m) {
      const double cost[] = {-1, 1}, rhs[] = {0, b1}, lb[] = {0, 0}, ub[] = {1e30, 1};
      const int starts[] = {0, 2, 3}, rows[] = {0, 1, 1};
      const double v[] = {1, a, 1};
      ASSERT_EQ(KXloadLPData(m, 2, 2, KX_MIN, 0.0, cost, rhs, "GL", 3, starts, nullptr, v, rows, lb, ub), 0);
      const int rs[] = {0, 1}, cs[] = {0, 1};
      ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
      ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
      const double p[] = {0.5, 0.5}, d[] = {b1, b1 + 1};
      ASSERT_EQ(KXaddDiscreteIndep(m, 1, KX_COL_RHS, -1, 2, p, d, KX_REPLACE), 0);
    };
    const SpRun de = solve(load, 0);
    ASSERT_EQ(de.rc, 0);
    EXPECT_NEAR(de.obj, -b1 / a, 1e-9);
    const SpRun r = solve(load, 1);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, KX_STATUS_BASIC_OPTIMAL);
    EXPECT_NEAR(r.obj, -b1 / a, 1e-7);
    EXPECT_GE(r.fcuts, 1);
    ASSERT_EQ(r.x0.size(), 2u);
    EXPECT_NEAR(r.x0[0], b1 / a, 1e-7);
  }
}


// Stage 0: a in [0, 7] at cost -2, b (2b <= 4), c free upwards; stage 1: d in [-1, 2],
// e at cost 6, f, g, h >= 0 with -2a + 3c + 2d - e + f + t g = -5 (t in {1, -1.2219,
// 1.4345, 0.7943, 2}), -4c + 4e - 3f - 2h = 4 and e - 4h >= 2.  The first master point
// has c at the truncated bound 1e9; a child solved there in its phase-one form and
// then in its normal form came back with reduced costs of about 3.5e10 that do not fit
// its duals.  The optimality cut built from them missed the child's value by 1e10 and
// cut nothing off: the run repeated it without end (or ended 2331).  The optimum is 2.
TEST(StocNbd, CutConstantFromReducedCostsThatFitTheDuals) {
  const Loader load = [](KXmodel m) {
    const double c[] = {-2, 0, 0, 0, 6, 0, 0, 0}, b[] = {4, -5, 4, 2};
    const double lb[] = {0, 0, 0, -1, 0, 0, 0, 0}, ub[] = {7, 1e30, 1e30, 2, 1e30, 1e30, 1e30, 1e30};
    const int starts[] = {0, 1, 2, 4, 5, 8, 10, 11, 13};
    const int rows[] = {1, 0, 1, 2, 1, 1, 2, 3, 1, 2, 1, 2, 3};
    const double a[] = {-2, 2, 3, -4, 2, -1, 4, 1, 1, -3, -2, -2, -4};
    ASSERT_EQ(KXloadLPData(m, 4, 8, KX_MIN, 0.0, c, b, "LEEG", 13, starts, nullptr, a, rows, lb, ub), 0);
    const int rs[] = {0, 1, 1, 1}, cs[] = {0, 0, 0, 1, 1, 1, 1, 1};
    ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
    ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
    const double p[] = {0.4, 0.1, 0.2, 0.2, 0.1}, t[] = {1, -1.221865616, 1.4344634725, 0.7942740829, 2};
    ASSERT_EQ(KXaddDiscreteIndep(m, 1, 6, -1, 5, p, t, KX_REPLACE), 0);
  };
  const SpRun de = solve(load, 0);
  ASSERT_EQ(de.rc, 0);
  EXPECT_NEAR(de.obj, 2.0, 1e-9);
  const SpRun r = solve(load, 1, 3);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_NEAR(r.obj, 2.0, 1e-7);
}

// Programs whose first-stage (or middle-stage) column has an infinite bound that the
// objective pulls on.  Nodes with later stages are solved with such bounds cut back to
// 1e9, so the converged tree rests on the cut-back bound: the run must end unbounded
// (2328), not optimal at about -1e9, as the deterministic equivalent is unbounded.
// Two programs are bounded: x is free upwards at cost 1 and x + y >= b, y in [0, 1],
// b in {1, 2}, has its optimum at x = 1, y = 1, value 0.  With an integer x the root is
// solved as a MIP, which has no reduced costs; the same programs must still end so, also
// when the direction runs through an integer column.
struct LeaningProgram {
  const char *name;
  int sense;
  std::vector<double> cost, lb, ub;
  const char *types;
  std::vector<double> rhs;
  std::vector<int> starts, rows;
  std::vector<double> vals;
  std::vector<int> rowStage, colStage;
  std::vector<int> stocRows;  // right-hand sides b of these rows take b or b + 1
  bool unbounded;
  std::vector<int> scheme;  // stages kept apart (no automatic aggregation) when given
  const char *ctypes;       // column types (integer first stage: a MIP root) or none
  double optimum, x0;       // of a bounded program
};

// The code and status of a run alone (an unbounded run has no solution to read).
SpRun run_status(const Loader &load, int method, const std::vector<int> &scheme) {
  SpRun r;
  EnvModel em;
  load(em.model);
  if (::testing::Test::HasFatalFailure()) return r;
  EXPECT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_METHOD, method), 0);
  if (method == 1 && !scheme.empty()) {
    EXPECT_EQ(KXsetModelStocIntParameter(em.model, KX_IPARAM_STOC_AUTOAGGR, 0), 0);
    EXPECT_EQ(KXaggregateStages(em.model, scheme.data(), static_cast<int>(scheme.size())), 0);
  }
  r.rc = KXsolveSP(em.model, &r.status);
  return r;
}

TEST(StocNbd, TreeOnATruncatedBoundIsNoOptimum) {
  const double inf = 1e30;
  const std::vector<LeaningProgram> programs = {
      {"min -x, x >= 0", KX_MIN, {-1, 1}, {0, 0}, {inf, 1}, "GL", {0, 1}, {0, 1, 2}, {0, 1}, {1, 1}, {0, 1}, {0, 1},
       {1}, true, {}, nullptr, 0, 0},
      {"max x, x >= 0", KX_MAX, {1, -1}, {0, 0}, {inf, 1}, "GL", {0, 1}, {0, 1, 2}, {0, 1}, {1, 1}, {0, 1}, {0, 1},
       {1}, true, {}, nullptr, 0, 0},
      {"min x, x <= 0", KX_MIN, {1, 1}, {-inf, 0}, {0, 1}, "LL", {0, 1}, {0, 1, 2}, {0, 1}, {1, 1}, {0, 1}, {0, 1},
       {1}, true, {}, nullptr, 0, 0},
      // x in [0, 1]; the middle stage's z >= x + b at cost -1 is free upwards; y <= b last.
      {"middle stage", KX_MIN, {0, -1, 1}, {0, 0, 0}, {1, inf, 1}, "LGL", {1, 0, 1}, {0, 2, 3, 4}, {0, 1, 1, 2},
       {1, -1, 1, 1}, {0, 1, 2}, {0, 1, 2}, {1, 2}, true, {1, 1, 1}, nullptr, 0, 0},
      {"bounded", KX_MIN, {1, -1}, {0, 0}, {inf, 1}, "GG", {0, 1}, {0, 2, 3}, {0, 1, 1}, {1, 1, 1}, {0, 1}, {0, 1},
       {1}, false, {}, nullptr, 0, 1},
      {"integer x, min -x", KX_MIN, {-1, 1}, {0, 0}, {inf, 1}, "GL", {0, 1}, {0, 1, 2}, {0, 1}, {1, 1}, {0, 1},
       {0, 1}, {1}, true, {}, "IC", 0, 0},
      // x0 integer and x1 free at cost -1 and 0 (x0 + x1 >= -5), 10.383 x0 - 3.1 x1 + y <=
      // b: x0 grows with x1.  The root rests on x1 = 1e9 with x0 held below 3e8 by the
      // feasibility cut; with x0 fixed its LP has nothing to move, yet the program is
      // unbounded.
      {"integer x0 along a free x1", KX_MIN, {-1, 0, 1}, {-inf, -inf, 0}, {inf, inf, 1}, "GL", {-5, 4.0886},
       {0, 2, 4, 5}, {0, 1, 0, 1, 1}, {1, 10.383, 1, -3.1, 1}, {0, 1}, {0, 0, 1}, {1}, true, {}, "ICC", 0, 0},
      {"integer x0 and x1", KX_MIN, {-1, 0, 1}, {-inf, -inf, 0}, {inf, inf, 1}, "GL", {-5, 4.0886}, {0, 2, 4, 5},
       {0, 1, 0, 1, 1}, {1, 10.383, 1, -3.1, 1}, {0, 1}, {0, 0, 1}, {1}, true, {}, "IIC", 0, 0},
      // x integer, x + y >= b with b in {1.5, 2.5}: x = 2, y = 1, value 1.
      {"bounded, integer x", KX_MIN, {1, -1}, {0, 0}, {inf, 1}, "GG", {0, 1.5}, {0, 2, 3}, {0, 1, 1}, {1, 1, 1},
       {0, 1}, {0, 1}, {1}, false, {}, "IC", 1, 2},
  };
  for (const LeaningProgram &p : programs) {
    SCOPED_TRACE(p.name);
    const Loader load = [&p](KXmodel m) {
      const int nr = static_cast<int>(p.rhs.size()), nc = static_cast<int>(p.cost.size());
      ASSERT_EQ(KXloadLPData(m, nr, nc, p.sense, 0.0, p.cost.data(), p.rhs.data(), p.types,
                             static_cast<int>(p.vals.size()), p.starts.data(), nullptr, p.vals.data(), p.rows.data(),
                             p.lb.data(), p.ub.data()),
                0);
      if (p.ctypes) {
        ASSERT_EQ(KXloadVarType(m, p.ctypes), 0);
      }
      ASSERT_EQ(KXloadStageData(m, p.colStage.back() + 1, p.rowStage.data(), p.colStage.data()), 0);
      ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
      for (int row : p.stocRows) {
        const double b = p.rhs[static_cast<size_t>(row)];
        const double prob[] = {0.5, 0.5}, d[] = {b, b + 1};
        ASSERT_EQ(KXaddDiscreteIndep(m, row, KX_COL_RHS, -1, 2, prob, d, KX_REPLACE), 0);
      }
    };
    const SpRun de = p.unbounded ? run_status(load, 0, {}) : solve(load, 0);
    const SpRun r = p.unbounded ? run_status(load, 1, p.scheme) : solve(load, 1);
    if (p.unbounded) {
      ASSERT_EQ(de.rc, 0);
      ASSERT_TRUE(de.status == KX_STATUS_UNBOUNDED || de.status == KX_STATUS_INFORUNB) << de.status;
      EXPECT_EQ(r.rc, KXERR_NODE_MODEL_UNBOUNDED);
      EXPECT_NE(r.status, KX_STATUS_OPTIMAL);
      EXPECT_NE(r.status, KX_STATUS_BASIC_OPTIMAL);
    } else {
      ASSERT_EQ(de.rc, 0);
      EXPECT_NEAR(de.obj, p.optimum, 1e-9);
      ASSERT_EQ(r.rc, 0);
      EXPECT_EQ(r.status, KX_STATUS_BASIC_OPTIMAL);
      EXPECT_NEAR(r.obj, p.optimum, 1e-7);
      ASSERT_EQ(r.x0.size(), 2u);
      EXPECT_NEAR(r.x0[0], p.x0, 1e-7);
    }
  }
}

// Two stages: five stage-0 columns (three free upwards) in one equality row, four
// stage-1 columns in four rows; the coefficient of x1 (stage 0) in the stage-1 row R3
// is random (0.3917 or -2.7621) and so is the upper bound of one stage-1 column.  With
// a stage-0 column at its truncated bound 1e9 the children's right-hand sides b - T x
// cancel terms of about 1e9 and keep their round-off: a
// phase-one value of 1.19e-7 (one unit in the last place of 1e9) proved nothing, yet it
// was taken as infeasibility, and the feasibility cut built from it was met by the
// master's point already; the run ended 2331.  The optimum is 316/9.
TEST(StocNbd, PhaseOneValueAtTheRoundOffOfLargeTermsIsNoInfeasibility) {
  const Loader load = [](KXmodel m) {
    const double c[] = {5, 5, 4, 2, 4, 3, 3, 6, 1}, b[] = {10, 8, -1, -3, -2};
    const double lb[] = {0, 0, 0, 0, 0, 0, 0, 0, -2}, ub[] = {8, 10, 1e30, 1e30, 1e30, 6, 1e30, 4, 5};
    const int starts[] = {0, 3, 4, 7, 10, 13, 15, 16, 17, 20};
    const int rows[] = {0, 1, 2, 3, 0, 3, 4, 0, 3, 4, 0, 3, 4, 1, 2, 4, 2, 1, 3, 4};
    const double a[] = {3, 1, 2, 3, 4, -3, 2, 1, 1, -2, -3, -3, -3, 1, -1, 4, -2, 2, 3, 3};
    ASSERT_EQ(KXloadLPData(m, 5, 9, KX_MIN, 0.0, c, b, "EGGEL", 20, starts, nullptr, a, rows, lb, ub), 0);
    const int rs[] = {0, 1, 1, 1, 1}, cs[] = {0, 0, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_EQ(KXloadStageData(m, 2, rs, cs), 0);
    ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
    const double one[] = {1}, three[] = {3};
    ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_UPPER_BOUND, 6, -1, 1, one, three, KX_ADD), 0);
    ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_UPPER_BOUND, 6, -1, 1, one, three, KX_ADD), 0);
    const double pu[] = {0.5, 0.375, 0.125}, vu[] = {1, 4, 0};
    ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_UPPER_BOUND, 8, -1, 3, pu, vu, KX_ADD), 0);
    const double pt[] = {0.4, 0.6}, vt[] = {0.3916995854820895, -2.7621353821581032};
    ASSERT_EQ(KXaddDiscreteIndep(m, 3, 1, -1, 2, pt, vt, KX_REPLACE), 0);
  };
  const SpRun de = solve(load, 0);
  ASSERT_EQ(de.rc, 0);
  EXPECT_NEAR(de.obj, 316.0 / 9.0, 1e-9);
  const SpRun r = solve(load, 1);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_NEAR(r.obj, 316.0 / 9.0, 1e-7);
}

// Stage 0: x0..x3 with x3 free upwards (so at its truncated bound in the first master
// solve); stage 1 and 2 with penalty columns of cost 20 and random costs; one theta
// column per child (sweep seed 23348).  The children's duals times x0's linking
// entries cancel to 3.3e-16 in twenty optimality cuts.  Written into the root's rows,
// such residues spoiled the warm re-solve of the scaled root (x3 at 1e9 meets them):
// it came back unbounded and the method ended 2328.  The optimum is the equivalent's.
TEST(StocNbd, CutCoefficientsThatCancelToRoundOffStayOutOfTheRow) {
  const Loader load = [](KXmodel m) {
    const double c[] = {5, 3, -1, 3, -2, 0, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
    const double b[] = {14, -3, -17, 7, 5, -21, -33, -10};
    const double lb[] = {0, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const double inf = 1e30;
    const double ub[] = {8, 2, 1, inf, 9, 6, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf};
    const int starts[] = {0, 5, 6, 11, 16, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    const int rows[] = {0, 1, 2, 4, 6, 0, 0, 1, 2, 3, 6, 1, 2, 4, 6, 7, 4, 5, 6, 3, 6, 7,
                        3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
    const double a[] = {2, 3, -4, 3, -3, 2, -3, -2, 2, 1, -2, -3, 1, -3, -4, -4, 1, -3, 1, 1, 1, 3,
                        1, -1, 1, -1, 1, -1, 1, -1, 1, -1};
    ASSERT_EQ(KXloadLPData(m, 8, 16, KX_MIN, 0.0, c, b, "LGEGLELE", 32, starts, nullptr, a, rows, lb, ub), 0);
    const int rs[] = {0, 0, 0, 1, 1, 1, 2, 2}, cs[] = {0, 0, 0, 0, 1, 2, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2};
    ASSERT_EQ(KXloadStageData(m, 3, rs, cs), 0);
    ASSERT_EQ(KXloadStocParData(m, nullptr, nullptr), 0);
    const double p4[] = {2.0 / 11, 1.0 / 11, 2.0 / 11, 2.0 / 11, 4.0 / 11};
    const double v4[] = {-0.44045543627888972, 1.7826997103725692, -3, -5, -0.27587029868517043};
    const double p13[] = {3.0 / 5, 2.0 / 5}, v13[] = {2, 1};
    const double p6[] = {1.0 / 9, 2.0 / 9, 3.0 / 9, 3.0 / 9}, v6[] = {23, 23, 19.467235184137071, 22};
    const double p5[] = {4.0 / 9, 1.0 / 9, 1.0 / 9, 2.0 / 9, 1.0 / 9};
    const double v5[] = {2.5663512081464348, 0, -2.6388922326926885, -2.7349673461685025, 2.1973080452651876};
    ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_OBJECTIVE, 4, -1, 5, p4, v4, KX_REPLACE), 0);
    ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_UPPER_BOUND, 13, -1, 2, p13, v13, KX_ADD), 0);
    ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_OBJECTIVE, 6, -1, 4, p6, v6, KX_REPLACE), 0);
    ASSERT_EQ(KXaddDiscreteIndep(m, KX_ROW_OBJECTIVE, 5, -1, 5, p5, v5, KX_REPLACE), 0);
  };
  const SpRun de = solve(load, 0);
  ASSERT_EQ(de.rc, 0);
  EXPECT_NEAR(de.obj, 42.6687635, 1e-6);
  const SpRun nbd = solve(load, 1, 1);
  ASSERT_EQ(nbd.rc, 0);
  EXPECT_EQ(nbd.status, KX_STATUS_BASIC_OPTIMAL);
  EXPECT_NEAR(nbd.obj, de.obj, 1e-7 * de.obj);
}

}  // namespace
