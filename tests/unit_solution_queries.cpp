// Solution getters on records filled the way the solvers fill them: which status
// makes which answer available, the row counts with cut rows, the interior-point
// selection of KXgetSolution, the integer-solution status rules and the values at the
// incumbent.
#include <gtest/gtest.h>

#include <vector>

#include "kavor.h"
#include "mip/cut_pool.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"

namespace {

// The row and column counts differ on purpose of the checks below: a getter that used the wrong
// dimension would fill 3 entries where 2 are expected, or the reverse.
constexpr int kRows = 2;
constexpr int kCols = 3;

// Builds the solution record by hand instead of running a solver, so every expected value is known
// exactly. Tests change one status or count in the record or the model and then call the public
// getters. A test that resizes the record has to read model->pSolution again before using s.
class FilledSolution : public ::testing::Test {
 protected:
  void SetUp() override {
    int rc = -1;
    env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
    model = KXcreateModel(env, &rc);
    ASSERT_EQ(rc, 0);
    // The dimensions must be in place before mdl_init_lp_solution, which gets nothing but the
    // model and so has to size the arrays from it. The load state is set by hand because no LP
    // data is loaded.
    model->nCons = kRows;
    model->nVars = kCols;
    model->nLoadState = KX_STATUS_LOADED;
    ASSERT_EQ(mdl_init_lp_solution(model), 0);
    s = model->pSolution;
    // An optimal basic solution: simplex arrays 1.x, interior-point arrays 2.x.
    for (int j = 0; j < kCols; ++j) {
      // Each array has its own offset, so the first entry tells which one a getter read: 1.0
      // primal, 1.25 dual, 1.5 reduced cost, 1.75 slack, and one more for each interior-point
      // counterpart. All are exact binary fractions, which lets the tests compare with ==.
      s->padX[j] = 1.0 + j;
      s->padDj[j] = 1.5 + j;
      s->padIpmX[j] = 2.0 + j;
      s->padIpmDj[j] = 2.5 + j;
      // A status >= 0 is a position in the basis. Column 0 takes position 0 and row 0 takes
      // position 1, which gives the two basic variables that two rows need.
      s->panCstatus[j] = j == 0 ? 0 : KX_BASTYPE_ATLO;
    }
    for (int i = 0; i < kRows; ++i) {
      s->padY[i] = 1.25 + i;
      s->padS[i] = 1.75 + i;
      s->padIpmY[i] = 2.25 + i;
      s->padIpmS[i] = 2.75 + i;
      s->panRstatus[i] = i == 0 ? 1 : KX_BASTYPE_ATUP;
    }
    s->dPobj = 42.0;
    // The three statuses gate different getters, so they start out alike and
    // StatusesThatWithholdAnswers changes them one at a time.
    s->nModelStatus = KX_STATUS_BASIC_OPTIMAL;
    s->nPrimalStatus = KX_STATUS_BASIC_OPTIMAL;
    s->nBasisStatus = KX_STATUS_BASIC_OPTIMAL;
  }
  void TearDown() override {
    // The cut row test leaves this flag set; it is cleared here so that the model is deleted
    // without counting cut rows. The model goes before the environment it was created in.
    model->pLpOptions->nCutRowsInLp = 0;
    EXPECT_EQ(KXdeleteModel(&model), 0);
    KXdeleteEnv(&env);
  }
  KXenv env = nullptr;
  KXmodel model = nullptr;
  // Borrowed from the model, which owns the record; not freed here.
  LpNlpSolution *s = nullptr;
};

TEST_F(FilledSolution, LpGettersReturnTheRecord) {
  double v = 0;
  std::vector<double> x(kCols), y(kRows);
  ASSERT_EQ(KXgetObjective(model, &v), 0);
  EXPECT_EQ(v, 42.0);
  ASSERT_EQ(KXgetPrimalSolution(model, x.data()), 0);
  EXPECT_EQ(x, (std::vector<double>{1, 2, 3}));
  ASSERT_EQ(KXgetDualSolution(model, y.data()), 0);
  EXPECT_EQ(y, (std::vector<double>{1.25, 2.25}));
  // y still holds the duals, so 1.75 and 2.75 also show that the slack getter overwrites the
  // buffer.
  ASSERT_EQ(KXgetSlacks(model, y.data()), 0);
  EXPECT_EQ(y, (std::vector<double>{1.75, 2.75}));
  ASSERT_EQ(KXgetReducedCosts(model, x.data()), 0);
  EXPECT_EQ(x, (std::vector<double>{1.5, 2.5, 3.5}));
  // No cones: the cone reduced costs are zeros.
  ASSERT_EQ(KXgetReducedCostsCone(model, x.data()), 0);
  // x held 1.5, 2.5, 3.5 from the call before, so the zeros must have been written by the getter
  // and are not leftovers.
  EXPECT_EQ(x, (std::vector<double>{0, 0, 0}));
  int cs[kCols], rs[kRows], status = 0;
  ASSERT_EQ(KXgetBasis(model, cs, rs), 0);
  EXPECT_EQ(cs[0], 0);
  EXPECT_EQ(cs[2], KX_BASTYPE_ATLO);
  EXPECT_EQ(rs[1], KX_BASTYPE_ATUP);
  ASSERT_EQ(KXgetSolutionStatus(model, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  // A null output pointer is accepted and gives 0, as long as the callback location permits the
  // query.
  EXPECT_EQ(KXgetSolutionStatus(model, nullptr), 0);
}

// Each block changes one field, checks the getters and puts back a value that permits answers, so
// that a refusal in the next block has a single cause.
TEST_F(FilledSolution, StatusesThatWithholdAnswers) {
  double x[kCols], v;
  int cs[kCols];
  // Infeasible or unbounded: no LP answer at all.
  s->nModelStatus = KX_STATUS_INFORUNB;
  EXPECT_EQ(KXgetObjective(model, &v), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetPrimalSolution(model, x), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetDualSolution(model, x), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetSlacks(model, x), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetReducedCosts(model, x), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetSolution(model, KX_SOLUTION_PRIMAL, x), KXERR_INFORMATION_NOT_AVAILABLE);
  s->nModelStatus = KX_STATUS_BASIC_OPTIMAL;

  // A negative callback location refuses data queries, but not the objective's check
  // order: it comes before the record there.
  model->nCbLocation = -1;
  EXPECT_EQ(KXgetObjective(model, &v), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetPrimalSolution(model, x), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetBasis(model, cs, nullptr), KXERR_INFORMATION_NOT_AVAILABLE);
  // The same null pointer call returned 0 at location 0, so the location is checked even when
  // there is nowhere to write.
  EXPECT_EQ(KXgetSolutionStatus(model, nullptr), KXERR_INFORMATION_NOT_AVAILABLE);
  model->nCbLocation = 0;

  // No primal solution: values are withheld, the objective and basis are not.
  s->nPrimalStatus = KX_STATUS_UNLOADED;
  EXPECT_EQ(KXgetPrimalSolution(model, x), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetSlacks(model, x), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetObjective(model, &v), 0);
  EXPECT_EQ(KXgetBasis(model, cs, nullptr), 0);
  s->nPrimalStatus = KX_STATUS_OPTIMAL;

  // No basis: the basis and the simplex arrays of KXgetSolution are withheld.
  s->nBasisStatus = KX_STATUS_UNLOADED;
  EXPECT_EQ(KXgetBasis(model, cs, nullptr), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXgetSolution(model, KX_SOLUTION_PRIMAL, x), KXERR_INFORMATION_NOT_AVAILABLE);
  // The two ways to the primal values differ here: KXgetPrimalSolution does not need a basis,
  // while KXgetSolution with the simplex code does.
  EXPECT_EQ(KXgetPrimalSolution(model, x), 0);
}

TEST_F(FilledSolution, SolutionSelectsSimplexOrInteriorPointArrays) {
  // Three entries are enough for both row-sized and column-sized answers.
  double out[kCols];
  // One request: the code, the three settings that steer the selection, the expected return code
  // and the expected out[0]. A first value of -1 means that the buffer must stay untouched.
  struct Case {
    int code, ipmSol, ipmStatus, nQC;
    int rc;
    double first;
  };
  const Case cases[] = {
      {KX_SOLUTION_PRIMAL, 0, KX_STATUS_UNLOADED, 0, 0, 1.0},
      {KX_SOLUTION_DUAL, 0, KX_STATUS_UNLOADED, 0, 0, 1.25},
      {KX_SOLUTION_SLACK, 0, KX_STATUS_UNLOADED, 0, 0, 1.75},
      {KX_SOLUTION_REDCOST, 0, KX_STATUS_UNLOADED, 0, 0, 1.5},
      {KX_SOLUTION_PRIMAL_IPM, 0, KX_STATUS_UNLOADED, 0, KXERR_INFORMATION_NOT_AVAILABLE, -1},
      {KX_SOLUTION_PRIMAL_IPM, 0, KX_STATUS_OPTIMAL, 0, 0, 2.0},
      {KX_SOLUTION_DUAL_IPM, 0, KX_STATUS_OPTIMAL, 0, 0, 2.25},
      {KX_SOLUTION_SLACK_IPM, 0, KX_STATUS_OPTIMAL, 0, 0, 2.75},
      {KX_SOLUTION_REDCOST_IPM, 0, KX_STATUS_OPTIMAL, 0, 0, 2.5},
      // With the interior-point solution parameter set, the simplex codes are refused
      // and the interior-point codes read the main arrays.
      {KX_SOLUTION_DUAL, 1, KX_STATUS_UNLOADED, 0, KXERR_INFORMATION_NOT_AVAILABLE, -1},
      {KX_SOLUTION_DUAL_IPM, 1, KX_STATUS_UNLOADED, 0, 0, 1.25},
      // Quadratic models report the main arrays under the interior-point codes.
      {KX_SOLUTION_PRIMAL_IPM, 0, KX_STATUS_UNLOADED, 5, 0, 1.0},
      // Unknown codes write nothing.
      {10, 0, KX_STATUS_UNLOADED, 0, 0, -1},
      {19, 1, KX_STATUS_UNLOADED, 0, 0, -1},
  };
  // Every pass sets all three settings, so the cases do not depend on their order. For example,
  // KX_SOLUTION_DUAL_IPM gives padIpmY[0] = 2.25 with an optimal interior-point status, but
  // padY[0] = 1.25 once nIpmSol is 1, even with that status unloaded.
  for (const Case &c : cases) {
    model->pLpOptions->nIpmSol = c.ipmSol;
    s->nIpmStatus = c.ipmStatus;
    model->nQCnnz = c.nQC;
    // The filled arrays hold no negative values, so a remaining -1 proves that nothing was
    // written.
    out[0] = -1;
    EXPECT_EQ(KXgetSolution(model, c.code, out), c.rc) << c.code << "/" << c.ipmSol;
    EXPECT_EQ(out[0], c.first) << c.code << "/" << c.ipmSol;
  }
  model->pLpOptions->nIpmSol = 0;
  model->nQCnnz = 0;
}

TEST_F(FilledSolution, CutRowsCountForDualsAndBasisButNotSlacks) {
  // Only the count is faked; no cuts are stored in the pool. With the flag below it makes 2 model
  // rows + 2 cut rows = 4 LP rows.
  model->pCutPool->count = 2;
  model->pCutPool->capacity = 10;
  model->pLpOptions->nCutRowsInLp = 1;
  // Must follow the count and the flag: the loops below write row entries 0 to 3, which do not fit
  // a record sized for the 2 model rows.
  ASSERT_EQ(mdl_resize_lp_solution(model), 0);
  s = model->pSolution;
  // Set again after the resize, so that the getters do not depend on the status the resize leaves
  // behind.
  s->nModelStatus = KX_STATUS_OPTIMAL;
  for (int i = 0; i < 4; ++i) s->padY[i] = 10 + i;
  for (int i = 0; i < 4; ++i) s->padS[i] = 20 + i;
  for (int i = 0; i < 4; ++i) s->panRstatus[i] = -1;
  // Six entries are more than the 4 LP rows, so the filler -9 at the end shows any write beyond
  // the expected count.
  std::vector<double> out(6, -9);
  ASSERT_EQ(KXgetDualSolution(model, out.data()), 0);
  EXPECT_EQ(out, (std::vector<double>{10, 11, 12, 13, -9, -9}));
  out.assign(6, -9);
  ASSERT_EQ(KXgetSlacks(model, out.data()), 0);
  // padS holds four values, yet the copy stops after the 2 model rows.
  EXPECT_EQ(out, (std::vector<double>{20, 21, -9, -9, -9, -9}));
  // The filler is 5 here because negative numbers are themselves basis statuses.
  std::vector<int> rs(6, 5);
  ASSERT_EQ(KXgetBasis(model, nullptr, rs.data()), 0);
  EXPECT_EQ(rs, (std::vector<int>{-1, -1, -1, -1, 5, 5}));
}

TEST_F(FilledSolution, ConeReducedCostsAndErrorRow) {
  // Set before the resize so that the record has the cone array which the loop below fills.
  model->nCones = 1;
  ASSERT_EQ(mdl_resize_lp_solution(model), 0);
  s = model->pSolution;
  s->nModelStatus = KX_STATUS_OPTIMAL;
  for (int j = 0; j < kCols; ++j) s->padDjCone[j] = -j;
  double out[kCols];
  ASSERT_EQ(KXgetReducedCostsCone(model, out), 0);
  EXPECT_EQ(out[2], -2);
  model->nCones = 0;

  int row = -5;
  // With an optimal status there is no error row: the call is refused and the output keeps its -5.
  EXPECT_EQ(KXgetErrorRowIndex(model, &row), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(row, -5);
  s->nModelStatus = KX_STATUS_NUMERICAL_ERROR;
  s->nErrorRow = 1;
  ASSERT_EQ(KXgetErrorRowIndex(model, &row), 0);
  EXPECT_EQ(row, 1);
}

// Adds a MIP record beside the LP record. The base SetUp has to run first, since it creates the
// model and sets the dimensions. The values 0, 10, 20 and 7.5 differ from the LP's 1, 2, 3 and 42,
// so an answer from the wrong record is noticed.
class FilledMip : public FilledSolution {
 protected:
  void SetUp() override {
    FilledSolution::SetUp();
    ASSERT_EQ(mdl_init_mip_solution(model), 0);
    mip = model->pMipSolution;
    for (int j = 0; j < kCols; ++j) mip->padX[j] = 10.0 * j;
    mip->dMipObj = 7.5;
  }
  MipSolution *mip = nullptr;
};

TEST_F(FilledMip, SolutionExistsForItsStatusesOrSeveralIncumbents) {
  double obj = 0, x[kCols];
  const int statuses[] = {KX_STATUS_OPTIMAL, KX_STATUS_BASIC_OPTIMAL, KX_STATUS_FEASIBLE,
                          KX_STATUS_LOCAL_OPTIMAL};
  for (int st : statuses) {
    mip->nMipStatus = st;
    ASSERT_EQ(KXgetMIPSolution(model, &obj, x), 0) << st;
    EXPECT_EQ(obj, 7.5);
    EXPECT_EQ(x[2], 20.0);
    EXPECT_EQ(KXgetMIPPrimalSolution(model, x), 0);
  }
  for (int st : {KX_STATUS_INFEASIBLE, KX_STATUS_UNKNOWN, KX_STATUS_CUTOFF}) {
    mip->nMipStatus = st;
    EXPECT_EQ(KXgetMIPSolution(model, &obj, x), KXERR_INFORMATION_NOT_AVAILABLE) << st;
    EXPECT_EQ(KXgetMIPPrimalSolution(model, x), KXERR_INFORMATION_NOT_AVAILABLE) << st;
  }
  // The status is still KX_STATUS_CUTOFF from the loop, so the count of 2 alone makes the solution
  // available. A negative callback location overrides even that.
  mip->nSolCount = 2;
  EXPECT_EQ(KXgetMIPSolution(model, nullptr, x), 0);
  model->nCbLocation = -1;
  EXPECT_EQ(KXgetMIPSolution(model, nullptr, x), KXERR_INFORMATION_NOT_AVAILABLE);
  model->nCbLocation = 0;
}

// The steps build on each other and show the precedence: the plain status is reported first, found
// solutions turn unknown into feasible, and a saved status wins over both while nSavedFlag is set.
TEST_F(FilledMip, StatusReportRules) {
  int st = 0;
  mip->nMipStatus = KX_STATUS_UNKNOWN;
  ASSERT_EQ(KXgetMIPSolutionStatus(model, &st), 0);
  EXPECT_EQ(st, KX_STATUS_UNKNOWN);
  mip->nSolCount = 2;
  ASSERT_EQ(KXgetMIPSolutionStatus(model, &st), 0);
  EXPECT_EQ(st, KX_STATUS_FEASIBLE);
  mip->nSavedFlag = 1;
  mip->nSavedStatus = KX_STATUS_OPTIMAL;
  ASSERT_EQ(KXgetMIPSolutionStatus(model, &st), 0);
  EXPECT_EQ(st, KX_STATUS_OPTIMAL);
  EXPECT_EQ(KXgetMIPSolutionStatus(model, nullptr), 0);
}

TEST_F(FilledMip, ValuesAtIncumbentAreKeptOnceMade) {
  mip->nMipStatus = KX_STATUS_OPTIMAL;
  // Computed by a previous request: returned without a new solve.
  ASSERT_EQ(mem_calloc_doubles(&mip->padY, kRows, MEM_HERE), 0);
  ASSERT_EQ(mem_calloc_doubles(&mip->padDj, kCols, MEM_HERE), 0);
  ASSERT_EQ(mem_calloc_ints(&mip->panRstatus, kRows, MEM_HERE), 0);
  ASSERT_EQ(mem_calloc_ints(&mip->panCstatus, kCols, MEM_HERE), 0);
  // The sizes kept with the arrays match the model's 2 rows and 3 columns. The marks 3.0 and 4.0
  // below can come only from these stored arrays.
  mip->nValuesCons = kRows;
  mip->nValuesVars = kCols;
  mip->padY[1] = 3.0;
  mip->padDj[2] = 4.0;
  mip->panCstatus[0] = KX_BASTYPE_ATUP;
  double y[kRows], dj[kCols];
  int cs[kCols];
  ASSERT_EQ(KXgetMIPDualSolution(model, y), 0);
  EXPECT_EQ(y[1], 3.0);
  ASSERT_EQ(KXgetMIPReducedCosts(model, dj), 0);
  EXPECT_EQ(dj[2], 4.0);
  ASSERT_EQ(KXgetMIPBasis(model, cs, nullptr), 0);
  EXPECT_EQ(cs[0], KX_BASTYPE_ATUP);

  // After a new solve re-sized the record they must be computed again; the failing
  // computation leaves no arrays behind.
  ASSERT_EQ(mdl_resize_mip_solution(model), 0);
  // An optimal status lets the request pass the status check and reach the computation. That has
  // to fail, as the model was given dimensions but no LP data; the test requires just a nonzero
  // code.
  mip->nMipStatus = KX_STATUS_OPTIMAL;
  const int rc = KXgetMIPDualSolution(model, y);
  EXPECT_NE(rc, 0);
  EXPECT_EQ(mip->padY, nullptr);
  EXPECT_EQ(mip->padDj, nullptr);
  EXPECT_EQ(mip->panRstatus, nullptr);
  EXPECT_EQ(mip->panCstatus, nullptr);

  mip->nMipStatus = KX_STATUS_INFEASIBLE;
  EXPECT_EQ(KXgetMIPReducedCosts(model, dj), KXERR_INFORMATION_NOT_AVAILABLE);
}

TEST_F(FilledMip, BlockStructureIisAndIus) {
  int nb = -1, type = -1, rb[kRows], cb[kCols];
  EXPECT_EQ(KXgetBlockStructure(model, &nb, rb, cb, &type), KXERR_INFORMATION_NOT_AVAILABLE);
  ASSERT_EQ(mdl_alloc_block_structure(&model->pBlockStructure, kRows, kCols), 0);
  model->pBlockStructure->nBlocks = 2;
  model->pBlockStructure->panRowBlock[1] = 1;
  model->pBlockStructure->panColBlock[2] = 1;
  ASSERT_EQ(KXgetBlockStructure(model, &nb, rb, cb, &type), 0);
  EXPECT_EQ(nb, 2);
  // The test does not set a type, so 1 is what a newly allocated structure reports.
  EXPECT_EQ(type, 1);
  EXPECT_EQ(rb[1], 1);
  EXPECT_EQ(cb[2], 1);
  // The structure still exists, but an unloaded model hides it.
  model->nLoadState = KX_STATUS_UNLOADED;
  EXPECT_EQ(KXgetBlockStructure(model, &nb, rb, cb, &type), KXERR_INFORMATION_NOT_AVAILABLE);
  model->nLoadState = KX_STATUS_LOADED;

  ASSERT_EQ(mdl_alloc_iis_record(model), 0);
  IisResult *r = model->pIisResult;
  // The sufficient and irreducible counts differ, 2 against 1, so that swapping them or copying by
  // the wrong one shows up in rows[1].
  r->nSufRows = 2;
  r->nIisRows = 1;
  r->paiRows[0] = 1;
  r->nSufBnds = 1;
  r->nIisBnds = 1;
  r->paiCols[0] = 2;
  r->panBndTypes[0] = -1;
  int sr = 0, ir = 0, rows[kRows] = {-9, -9}, sb = 0, ib = 0, cols[kCols] = {-9, -9, -9},
      types[kCols] = {-9, -9, -9};
  ASSERT_EQ(KXgetIIS(model, &sr, &ir, rows, &sb, &ib, cols, types), 0);
  EXPECT_EQ(sr, 2);
  EXPECT_EQ(ir, 1);
  EXPECT_EQ(rows[0], 1);
  EXPECT_EQ(rows[1], -9);  // only the irreducible rows are copied
  EXPECT_EQ(cols[0], 2);
  EXPECT_EQ(types[0], -1);
  EXPECT_EQ(types[1], -9);

  ASSERT_EQ(mdl_alloc_ius_record(model), 0);
  model->pIusResult->nSufCols = 3;
  model->pIusResult->nIusCols = 2;
  model->pIusResult->paiCols[1] = 2;
  int sc = 0, ic = 0;
  ASSERT_EQ(KXgetIUS(model, &sc, &ic, cols), 0);
  EXPECT_EQ(sc, 3);
  EXPECT_EQ(ic, 2);
  // cols is reused from the IIS query, where entry 1 kept its -9, so the 2 must come from this
  // call.
  EXPECT_EQ(cols[1], 2);
  // A count beyond the stored array is refused instead of read past it.
  model->pIusResult->nIusCols = kCols + 1;
  EXPECT_EQ(KXgetIUS(model, &sc, &ic, cols), KXERR_INTERNAL_ERROR);
}

}  // namespace
