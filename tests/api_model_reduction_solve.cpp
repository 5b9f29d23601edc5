// The reduced model of an instruction-list model is the caller's: it is solved and
// queried through the public calls like any model the caller loaded, and its solution
// is carried back to the source.  The source is solved directly for comparison; the
// dual of a row that fixed a column is the objective's rate of change with its
// right-hand side in both senses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "kavor.h"

using kxinst::InstModel;

namespace {

struct Models {
  KXenv env = nullptr;
  KXmodel src = nullptr, red = nullptr, direct = nullptr;
  Models() {
    int err = 0;
    env = KXcreateEnv(&err);
    src = KXcreateModel(env, &err);
    direct = KXcreateModel(env, &err);
  }
  ~Models() {
    if (red) KXdeleteModel(&red);
    KXdeleteModel(&src);
    KXdeleteModel(&direct);
    KXdeleteEnv(&env);
  }
  Models(const Models &) = delete;
  Models &operator=(const Models &) = delete;
};

// min (x2 - x1)^2 + x2  s.t.  x0 - 3 = 0,  x0 + x1 - 5 = 0,  exp(x2) - 10 <= 0:
// the two equalities fix x0 = 3 and x1 = 2, and the optimum is x2 = 1.5 (value 1.75).
InstModel fixed_chain() {
  InstModel im;
  im.nVars = 3;
  im.numbers = {3.0, 5.0, 10.0, 2.0};
  im.objective.var(2).var(1).op(EP_MINUS).num(3).op(EP_POWER).var(2).op(EP_PLUS);
  im.rows.resize(3);
  im.rows[0].var(0).num(0).op(EP_MINUS);
  im.rows[1].var(0).var(1).op(EP_PLUS).num(1).op(EP_MINUS);
  im.rows[2].var(2).op(EP_EXP).num(2).op(EP_MINUS);
  im.rowTypes = "EEL";
  im.varTypes = "CCC";
  im.lower = {-10, -10, -5};
  im.upper = {10, 10, 5};
  im.start = {0, 0, 0};
  return im;
}

enum class Solver { Mip, Nlp };

struct Case {
  const char *name;
  bool mpiFile;  // the MPI demo file, else fixed_chain()
  Solver solver;
  std::vector<double> x;  // the optimum (empty: only the objective is checked)
  double obj;
};

// Solves m, returns the call's result; *status and the primal values and objective.
int solve(KXmodel m, Solver s, int *status, std::vector<double> *x, double *obj, int n) {
  x->assign(static_cast<size_t>(n), NAN);
  int rc = s == Solver::Mip ? KXsolveMIP(m, status) : KXoptimize(m, KX_METHOD_NLP, status);
  if (rc) return rc;
  if (s == Solver::Mip) {
    rc = KXgetMIPSolution(m, obj, x->data());
  } else {
    rc = KXgetPrimalSolution(m, x->data());
    if (!rc) rc = KXgetObjective(m, obj);
  }
  return rc;
}

bool solved(int status) {
  return status == KX_STATUS_OPTIMAL || status == KX_STATUS_LOCAL_OPTIMAL ||
         status == KX_STATUS_BASIC_OPTIMAL;
}

// Loads im into ms->src, reduces it, solves the reduced model by the NLP solver and
// carries its solution back to the source; with direct, im is also loaded into
// ms->direct and solved there, for a comparison.
void solve_through_reduction(InstModel &im, Models *ms, bool direct) {
  ASSERT_EQ(im.load(ms->src), 0);
  if (direct) {
    ASSERT_EQ(im.load(ms->direct), 0);
  }
  int st = -1;
  ASSERT_EQ(KXmodelReduction(&ms->red, ms->src, &st), 0);
  ASSERT_EQ(st, KX_STATUS_LOADED);
  std::vector<double> x;
  double obj = NAN;
  ASSERT_EQ(solve(ms->red, Solver::Nlp, &st, &x, &obj, 2), 0);
  ASSERT_TRUE(solved(st)) << st;
  ASSERT_EQ(KXrestoreSolution(ms->red, ms->src), 0);
  if (!direct) return;
  ASSERT_EQ(solve(ms->direct, Solver::Nlp, &st, &x, &obj, 2), 0);
  ASSERT_TRUE(solved(st)) << st;
}

TEST(ReducedModelSolve, PublicSolversAcceptTheReducedModel) {
  const std::string demo = std::string(KAVOR_TEST_DATA) + "/mpi/demo.mpi";
  const std::vector<Case> cases = {
      {"MPI demo, MIP solve", true, Solver::Mip, {}, 1.0},
      {"fixing chain, NLP solve", false, Solver::Nlp, {3.0, 2.0, 1.5}, 1.75},
      {"fixing chain, MIP solve", false, Solver::Mip, {3.0, 2.0, 1.5}, 1.75},
  };
  for (const Case &c : cases) {
    Models ms;
    InstModel im = fixed_chain();
    for (KXmodel m : {ms.src, ms.direct}) {
      if (c.mpiFile) {
        ASSERT_EQ(KXreadMPIFile(m, demo.c_str()), 0) << c.name;
      } else {
        ASSERT_EQ(im.load(m), 0) << c.name;
      }
    }
    int n = 0;
    ASSERT_EQ(KXgetInfo(ms.src, KX_IINFO_NUM_VARS, &n), 0);
    int st = -1;
    ASSERT_EQ(KXmodelReduction(&ms.red, ms.src, &st), 0) << c.name;
    ASSERT_EQ(st, KX_STATUS_LOADED) << c.name;
    ASSERT_NE(ms.red, nullptr);

    std::vector<double> xd, xr;
    double od = NAN, orr = NAN;
    int sd = -1, sr = -1;
    ASSERT_EQ(solve(ms.direct, c.solver, &sd, &xd, &od, n), 0) << c.name;
    ASSERT_TRUE(solved(sd)) << c.name << ": source status " << sd;
    EXPECT_NEAR(od, c.obj, 1e-6) << c.name;
    // The reduced model is solved and read back like the source.
    ASSERT_EQ(solve(ms.red, c.solver, &sr, &xr, &orr, n), 0) << c.name;
    ASSERT_TRUE(solved(sr)) << c.name << ": reduced status " << sr;
    EXPECT_NEAR(orr, c.obj, 1e-6) << c.name;

    ASSERT_EQ(KXrestoreSolution(ms.red, ms.src), 0) << c.name;
    std::vector<double> xs(static_cast<size_t>(n), NAN);
    double os = NAN;
    // The restored solution lands in the MIP record of a source with integer columns,
    // else in its LP/NLP record.
    if (c.mpiFile) {
      ASSERT_EQ(KXgetMIPSolution(ms.src, &os, xs.data()), 0) << c.name;
    } else {
      ASSERT_EQ(KXgetPrimalSolution(ms.src, xs.data()), 0) << c.name;
      ASSERT_EQ(KXgetObjective(ms.src, &os), 0) << c.name;
    }
    EXPECT_NEAR(os, c.obj, 1e-6) << c.name;
    for (size_t j = 0; j < c.x.size(); ++j) {
      EXPECT_NEAR(xr[j], c.x[j], 1e-5) << c.name << " reduced x" << j;
      EXPECT_NEAR(xs[j], c.x[j], 1e-5) << c.name << " restored x" << j;
    }
    // The demo: x0^2 + x1 with x0 + x1 >= 1 and x1 integral.
    if (c.mpiFile) {
      EXPECT_GE(xs[0] + xs[1], 1.0 - 1e-7) << c.name;
      EXPECT_NEAR(xs[1], std::round(xs[1]), 1e-9) << c.name;
      EXPECT_NEAR(xs[0] * xs[0] + xs[1], os, 1e-6) << c.name;
    }
  }
}

// Row 0, 2 x1 - 4 = 0, fixes x1 at 2; row 1, x0 + x1 - 10 <= 0, stays slack; the
// objective is (x0 - 1)^2 plus a term in x1: (x1 - 5)^2, 3 x1 or both, negated for a
// maximisation.  Row 0's dual is dz/db = z'(2) / 2: -3, 1.5 and -1.5 when minimising,
// 3, -1.5 and 1.5 when maximising.
TEST(ReducedModelSolve, DualOfTheFixingRowInBothSenses) {
  struct Case {
    int sense;
    bool square, linear;
    double dual;
  };
  const Case cases[] = {
      {KX_MIN, true, false, -3.0}, {KX_MIN, false, true, 1.5}, {KX_MIN, true, true, -1.5},
      {KX_MAX, true, false, 3.0},  {KX_MAX, false, true, -1.5}, {KX_MAX, true, true, 1.5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "sense " << c.sense << (c.square ? " square" : "")
                                    << (c.linear ? " linear" : ""));
    InstModel im;
    im.sense = c.sense;
    im.nVars = 2;
    im.numbers = {5.0, 2.0, 1.0, 4.0, 10.0, 3.0};
    im.objective.var(0).num(2).op(EP_MINUS).num(1).op(EP_POWER);
    if (c.square) im.objective.var(1).num(0).op(EP_MINUS).num(1).op(EP_POWER).op(EP_PLUS);
    if (c.linear) im.objective.num(5).var(1).op(EP_MULTIPLY).op(EP_PLUS);
    if (c.sense == KX_MAX) im.objective.op(EP_NEGATE);
    im.rows.resize(2);
    im.rows[0].num(1).var(1).op(EP_MULTIPLY).num(3).op(EP_MINUS);
    im.rows[1].var(0).var(1).op(EP_PLUS).num(4).op(EP_MINUS);
    im.rowTypes = "EL";
    im.varTypes = "CC";
    im.lower = {-10, -10};
    im.upper = {10, 10};
    im.start = {0, 0};
    Models ms;
    solve_through_reduction(im, &ms, true);
    if (HasFatalFailure()) return;
    std::vector<double> restored(2, NAN), direct(2, NAN), xs(2, NAN);
    ASSERT_EQ(KXgetPrimalSolution(ms.src, xs.data()), 0);
    EXPECT_NEAR(xs[0], 1.0, 1e-6);
    EXPECT_NEAR(xs[1], 2.0, 1e-9);
    ASSERT_EQ(KXgetDualSolution(ms.src, restored.data()), 0);
    ASSERT_EQ(KXgetDualSolution(ms.direct, direct.data()), 0);
    EXPECT_NEAR(restored[0], c.dual, 1e-6);
    EXPECT_NEAR(direct[0], c.dual, 1e-6);
    EXPECT_NEAR(restored[1], 0.0, 1e-6);
  }
}

// The singleton row x0 <= 3 (as x0 - 3 <= 0 or as -x0 + 3 >= 0) becomes the bound of
// x0 in the reduced model; the objective (x0 - 5)^2 + (x1 - 1)^2, negated for a
// maximisation, holds x0 there.  Carried back, the row has the dual dz/db of a solve of
// the source (-4 minimising, 4 maximising, the sign turned for the 'G' form, whose
// right-hand side is -3) and x0, inside its own bounds, has no reduced cost.
TEST(ReducedModelSolve, BoundFromASingletonRowGivesItsMultiplierBack) {
  struct Case {
    int sense;
    char type;
    double dual;
  };
  const Case cases[] = {
      {KX_MIN, 'L', -4.0}, {KX_MIN, 'G', 4.0}, {KX_MAX, 'L', 4.0}, {KX_MAX, 'G', -4.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "sense " << c.sense << " type " << c.type);
    InstModel im;
    im.sense = c.sense;
    im.nVars = 2;
    im.numbers = {5.0, 2.0, 1.0, 3.0, 10.0};
    im.objective.var(0).num(0).op(EP_MINUS).num(1).op(EP_POWER);
    im.objective.var(1).num(2).op(EP_MINUS).num(1).op(EP_POWER).op(EP_PLUS);
    if (c.sense == KX_MAX) im.objective.op(EP_NEGATE);
    im.rows.resize(2);
    if (c.type == 'L') im.rows[0].var(0).num(3).op(EP_MINUS);
    else im.rows[0].var(0).op(EP_NEGATE).num(3).op(EP_PLUS);
    im.rows[1].var(0).var(1).op(EP_PLUS).num(4).op(EP_MINUS);
    im.rowTypes = std::string(1, c.type) + "L";
    im.varTypes = "CC";
    im.lower = {-10, -10};
    im.upper = {10, 10};
    im.start = {0, 0};
    Models ms;
    solve_through_reduction(im, &ms, true);
    if (HasFatalFailure()) return;
    std::vector<double> xs(2, NAN), ys(2, NAN), djs(2, NAN), yd(2, NAN);
    ASSERT_EQ(KXgetPrimalSolution(ms.src, xs.data()), 0);
    ASSERT_EQ(KXgetDualSolution(ms.src, ys.data()), 0);
    ASSERT_EQ(KXgetReducedCosts(ms.src, djs.data()), 0);
    ASSERT_EQ(KXgetDualSolution(ms.direct, yd.data()), 0);
    EXPECT_NEAR(xs[0], 3.0, 1e-6);
    EXPECT_NEAR(xs[1], 1.0, 1e-6);
    EXPECT_NEAR(ys[0], c.dual, 1e-5);
    EXPECT_NEAR(yd[0], c.dual, 1e-5);
    EXPECT_NEAR(ys[1], 0.0, 1e-6);
    EXPECT_NEAR(djs[0], 0.0, 1e-6);
  }
}

// Columns fixed in the reduction, carried back with the multipliers a solve of the
// source gives: min (x0 - t)^2 + (x1 - 1)^2 with x0 fixed at -2 or 0 and the slack
// row x0 + x1 - 10 <= 0 last.  The dual of a row is dz/db, a reduced cost the gradient
// left after the rows.
TEST(ReducedModelSolve, MultipliersOfFixedColumns) {
  struct Case {
    const char *name;
    double target, lower, upper;
    std::vector<std::vector<int>> singletonRows;  // {1 or -1, k}: (+-x0) - numbers[k]
    std::string types;                             // of the singleton rows
    std::vector<double> dual;                      // every row, the slack one last
    double dj0;
  };
  // numbers: 0: 2, 1: 1, 2: 10, 3: -2, 4: 0, 5: -4, 6: -3
  const Case cases[] = {
      // Its own bounds [-2, -2] hold x0: the gradient 2 (-2 + 4) stays its reduced cost.
      {"fixed by its bounds", -4, -2, -2, {}, "", {0.0}, 4.0},
      // -x0 <= 2 and x0 <= -2 meet: the first, the limit the objective presses on, has
      // dz/db = -4; the fixing row x0 <= -2 has none.
      {"two singleton rows meet", -4, -10, 10, {{-1, 0}, {1, 3}}, "LL", {-4.0, 0.0, 0.0}, 0.0},
      // x0 <= 0 meets the lower bound 0, which the objective presses on: the row has no
      // dual, the bound keeps the gradient 2 (0 + 3) = 6.
      {"row meets its own bound", -3, 0, 10, {{1, 4}}, "L", {0.0, 0.0}, 6.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    InstModel im;
    im.nVars = 2;
    im.numbers = {2.0, 1.0, 10.0, -2.0, 0.0, -4.0, -3.0, c.target};
    im.objective.var(0).num(7).op(EP_MINUS).num(0).op(EP_POWER);
    im.objective.var(1).num(1).op(EP_MINUS).num(0).op(EP_POWER).op(EP_PLUS);
    for (const std::vector<int> &r : c.singletonRows) {
      kxinst::Code row;
      row.var(0);
      if (r[0] < 0) row.op(EP_NEGATE);
      row.num(r[1]).op(EP_MINUS);
      im.rows.push_back(row);
    }
    im.rows.push_back(kxinst::Code().var(0).var(1).op(EP_PLUS).num(2).op(EP_MINUS));
    im.rowTypes = c.types + "L";
    im.varTypes = "CC";
    im.lower = {c.lower, -10};
    im.upper = {c.upper, 10};
    im.start = {0, 0};
    Models ms;
    solve_through_reduction(im, &ms, false);
    if (HasFatalFailure()) return;
    const size_t rows = c.dual.size();
    std::vector<double> xs(2, NAN), ys(rows, NAN), djs(2, NAN);
    ASSERT_EQ(KXgetPrimalSolution(ms.src, xs.data()), 0);
    ASSERT_EQ(KXgetDualSolution(ms.src, ys.data()), 0);
    ASSERT_EQ(KXgetReducedCosts(ms.src, djs.data()), 0);
    EXPECT_NEAR(xs[1], 1.0, 1e-6);
    for (size_t i = 0; i < rows; ++i) EXPECT_NEAR(ys[i], c.dual[i], 1e-6) << "row " << i;
    EXPECT_NEAR(djs[0], c.dj0, 1e-6);
    EXPECT_NEAR(djs[1], 0.0, 1e-6);
  }
}

// x0 fixed at 3 by its bounds and exp(x1) + x0 - 2 <= 0: infeasible, which the
// reduction cannot see through the nonlinear row; the NLP solve and the IIS search on
// the reduced model find it as on the source.
TEST(ReducedModelSolve, IisOfTheReducedModel) {
  InstModel im;
  im.nVars = 2;
  im.numbers = {2.0, 1.0};
  im.objective.var(1);
  im.rows.resize(2);
  im.rows[0].var(1).op(EP_EXP).var(0).op(EP_PLUS).num(0).op(EP_MINUS);
  im.rows[1].var(1).num(1).op(EP_MINUS);
  im.rowTypes = "LL";
  im.varTypes = "CC";
  im.lower = {3, -5};
  im.upper = {3, 5};
  im.start = {3, 0};
  Models ms;
  ASSERT_EQ(im.load(ms.src), 0);
  int st = -1;
  ASSERT_EQ(KXmodelReduction(&ms.red, ms.src, &st), 0);
  ASSERT_EQ(st, KX_STATUS_LOADED);
  ASSERT_EQ(KXoptimize(ms.red, KX_METHOD_NLP, &st), 0);
  EXPECT_TRUE(st == KX_STATUS_INFEASIBLE || st == KX_STATUS_LOCAL_INFEASIBLE) << st;
  ASSERT_EQ(KXfindIIS(ms.red, 1), 0);
  int suf = -1, iis = -1, sc = 0, ic = 0;
  std::vector<int> rows(4, -1), cols(4), bnds(4);
  ASSERT_EQ(KXgetIIS(ms.red, &suf, &iis, rows.data(), &sc, &ic, cols.data(), bnds.data()), 0);
  ASSERT_EQ(suf + iis, 1);
  EXPECT_EQ(rows[0], 0) << "the nonlinear row";
}

}  // namespace
