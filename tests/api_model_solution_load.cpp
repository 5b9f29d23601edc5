// Solutions, status and info records loaded by the host, block structures, and the
// convexity check of quadratic terms; every result read back through the model
// getters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "api_model_load_fixture.h"
#include "kavor.h"

namespace {

using namespace kxload;

// ---- Solutions -------------------------------------------------------------------

// One row x <= 1 ('L'), one column with cost 2.
int load_single(KXmodel m) {
  const double c[1] = {2.0}, b[1] = {1.0}, coef[1] = {1.0};
  const int starts[2] = {0, 1}, rows[1] = {0};
  return KXloadLPData(m, 1, 1, KX_MIN, 0.5, c, b, "L", 1, starts, nullptr, coef, rows, nullptr,
                      nullptr);
}

TEST(ModelSolution, PrimalSolutionComputesSlacksObjectiveAndInfeasibility) {
  Fixture f;
  ASSERT_EQ(0, load_single(f.model));
  ASSERT_EQ(0, KXsetModelDouParameter(f.model, KX_DPARAM_NLP_FEASTOL, 1e-6));
  int status = KX_STATUS_FEASIBLE;
  const double x[1] = {1.5};
  ASSERT_EQ(0, KXloadPrimalSolution(f.model, &status, nullptr, x, nullptr, nullptr));
  double slack = 0, value = 0, pinf = 0;
  ASSERT_EQ(0, KXgetSlacks(f.model, &slack));
  EXPECT_DOUBLE_EQ(-0.5, slack);
  ASSERT_EQ(0, KXgetInfo(f.model, KX_DINFO_PINFEAS, &pinf));
  EXPECT_DOUBLE_EQ(0.5, pinf);
  ASSERT_EQ(0, KXgetInfo(f.model, KX_DINFO_POBJ, &value));
  EXPECT_DOUBLE_EQ(0.5 + 3.0, value);
  int got = 0;
  ASSERT_EQ(0, KXgetInfo(f.model, KX_IINFO_PRIMAL_STATUS, &got));
  EXPECT_EQ(KX_STATUS_FEASIBLE, got);

  // A refused status keeps the stored solution.
  int bad = KX_STATUS_LOCAL_OPTIMAL;
  const double y[1] = {9.0};
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXloadPrimalSolution(f.model, &bad, nullptr, y, nullptr, nullptr));
  double px = 0;
  ASSERT_EQ(0, KXgetPrimalSolution(f.model, &px));
  EXPECT_EQ(1.5, px);

  // Status 13 stores a fresh record without a solution.
  int none = KX_STATUS_UNLOADED;
  ASSERT_EQ(0, KXloadPrimalSolution(f.model, &none, nullptr, y, nullptr, nullptr));
  ASSERT_EQ(0, KXgetInfo(f.model, KX_IINFO_PRIMAL_STATUS, &got));
  EXPECT_EQ(KX_STATUS_UNLOADED, got);
}

TEST(ModelSolution, StatusDualAndInfoLoaders) {
  Fixture f;
  ASSERT_EQ(0, load_single(f.model));
  int status = 8, code = 0;
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXloadModelStatus(f.model, &status, &code));
  code = 2000;
  status = KX_STATUS_OPTIMAL;
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXloadModelStatus(f.model, &status, &code));
  code = 0;
  ASSERT_EQ(0, KXloadModelStatus(f.model, &status, &code));
  int got = 0;
  ASSERT_EQ(0, KXgetInfo(f.model, KX_IINFO_MODEL_STATUS, &got));
  EXPECT_EQ(KX_STATUS_OPTIMAL, got);

  // The dual getters need a primal solution as well.
  int primal = KX_STATUS_OPTIMAL;
  const double x[1] = {1.0};
  ASSERT_EQ(0, KXloadPrimalSolution(f.model, &primal, nullptr, x, nullptr, nullptr));
  ASSERT_EQ(0, KXloadModelStatus(f.model, &status, &code));
  int dual = KX_STATUS_OPTIMAL;
  const double y[1] = {-2.0}, dj[1] = {0.25};
  double dobj = 4.0;
  ASSERT_EQ(0, KXloadDualSolution(f.model, &dual, &dobj, y, dj, nullptr));
  double yy = 0, dd = 0;
  ASSERT_EQ(0, KXgetDualSolution(f.model, &yy));
  ASSERT_EQ(0, KXgetReducedCosts(f.model, &dd));
  EXPECT_EQ(-2.0, yy);
  EXPECT_EQ(0.25, dd);
  int badDual = 7;
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXloadDualSolution(f.model, &badDual, nullptr, dj, nullptr, nullptr));
  ASSERT_EQ(0, KXgetDualSolution(f.model, &yy));
  EXPECT_EQ(-2.0, yy);

  double before = 0;
  ASSERT_EQ(0, KXgetInfo(f.model, KX_DINFO_DOBJ, &before));
  int sim = 17;
  ASSERT_EQ(0, KXloadSolutionInfo(f.model, nullptr, nullptr, &sim, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  int it = 0;
  ASSERT_EQ(0, KXgetInfo(f.model, KX_IINFO_SIM_ITER, &it));
  EXPECT_EQ(17, it);
  double after = 0;
  ASSERT_EQ(0, KXgetInfo(f.model, KX_DINFO_DOBJ, &after));
  EXPECT_EQ(before, after);
  ASSERT_EQ(0, KXgetInfo(f.model, KX_IINFO_MODEL_STATUS, &got));
  EXPECT_EQ(KX_STATUS_OPTIMAL, got);
}

// ---- Block structures ----------------------------------------------------------

// Five rows and seven columns, one entry per column in row j % 5.
int load_5x7(KXmodel m) {
  std::vector<double> c(7, 1.0), b(5, 1.0), coef(7, 1.0);
  std::vector<int> starts{0, 1, 2, 3, 4, 5, 6, 7}, rows{0, 1, 2, 3, 4, 0, 1};
  return KXloadLPData(m, 5, 7, KX_MIN, 0.0, c.data(), b.data(), "LLLLL", 7, starts.data(), nullptr,
                      coef.data(), rows.data(), nullptr, nullptr);
}

TEST(ModelSolution, BlockStructuresAreCompleteOrNotChanged) {
  Fixture f;
  ASSERT_EQ(0, load_5x7(f.model));
  const int rb[5] = {0, 1, 2, 3, 0};
  const int cb[7] = {0, 1, 2, 0, 1, 2, 0};
  EXPECT_EQ(KXERR_INDEX_OUT_OF_RANGE, KXloadBlockStructure(f.model, 3, rb, cb, 1));
  EXPECT_NE(std::string::npos, f.log().find("Failed to load block stage structure (error: 2012)"));
  int nb = -1;
  EXPECT_EQ(KXERR_INFORMATION_NOT_AVAILABLE, KXgetBlockStructure(f.model, &nb, nullptr, nullptr, nullptr));

  const int firstRows[3] = {0, 2, 5}, firstCols[3] = {0, 3, 7};
  ASSERT_EQ(0, KXloadTemporalBlockStructure(f.model, 2, firstRows, firstCols, 3));
  EXPECT_NE(std::string::npos, f.log().find("Loaded block stage structure..."));
  int rows[5], cols[7], type = -1;
  ASSERT_EQ(0, KXgetBlockStructure(f.model, &nb, rows, cols, &type));
  EXPECT_EQ(2, nb);
  EXPECT_EQ(3, type);
  EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 1}), std::vector<int>(rows, rows + 5));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 1, 1, 1}), std::vector<int>(cols, cols + 7));

  // Refused loads keep the structure in place.
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXloadBlockStructure(f.model, 3, rb, cb, 7));
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXloadBlockStructure(f.model, 0, rb, cb, 1));
  const int gap[3] = {0, 2, 4};  // row 4 lies in no block
  EXPECT_EQ(KXERR_INDEX_OUT_OF_RANGE, KXloadTemporalBlockStructure(f.model, 2, gap, firstCols, 1));
  ASSERT_EQ(0, KXgetBlockStructure(f.model, &nb, rows, cols, &type));
  EXPECT_EQ(2, nb);
  EXPECT_EQ(3, type);
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXloadBlockStructure(f.model, 3, nullptr, cb, 1));
}

// ---- Convexity of quadratic terms -------------------------------------------------

TEST(ModelQcheck, ClassifiesDefiniteSemidefiniteAndIndefiniteBlocks) {
  Fixture f;
  ASSERT_EQ(0, load_base(f.model));
  // Objective: x0^2 + 2 x0 x1 + x1^2 given with both off-diagonal halves (semidefinite).
  // Row 0: [[2, 1], [1, 2]] on columns 2, 3 (definite).  Row 1: [[1, 2], [2, 1]] on
  // columns 4, 5, given with the larger column's diagonal first (indefinite).
  // Row 2: diagonal 2, 3.  Row 3: diagonal -2, 0.  Row 4: diagonal 2, -1.
  // Row 5: the negated objective (negative semidefinite).
  const std::vector<int> r = {-1, -1, -1, -1, 0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5};
  const std::vector<int> a = {0, 0, 1, 1, 2, 2, 3, 5, 4, 4, 0, 1, 0, 1, 0, 1, 0, 0, 1};
  const std::vector<int> b = {0, 1, 0, 1, 2, 3, 3, 5, 5, 4, 0, 1, 0, 1, 0, 1, 0, 1, 1};
  const std::vector<double> v = {1, 1, 1, 1, 2, 1, 2, 1, 2, 1, 2, 3, -2, 0, 2, -1, -1, -1, -1};
  ASSERT_EQ(0, KXloadQCData(f.model, static_cast<int>(r.size()), r.data(), a.data(), b.data(), v.data()));
  // Row 3's zero diagonal is not stored, leaving x0 alone: negative definite.
  EXPECT_EQ((std::vector<int>{4, 2, 1, 2, 3, 1, 5}), qc_types(f.model, {-1, 0, 1, 2, 3, 4, 5}));

  std::vector<int> types(2, 99);
  const int bad[2] = {0, -2};
  EXPECT_EQ(KXERR_INDEX_OUT_OF_RANGE, KXcheckQterms(f.model, 2, bad, types.data()));
  EXPECT_EQ((std::vector<int>{99, 99}), types);
  const int past[1] = {6};
  EXPECT_EQ(KXERR_INDEX_OUT_OF_RANGE, KXcheckQterms(f.model, 1, past, types.data()));
}

TEST(ModelQcheck, MissingDiagonalsAndUnloadedModels) {
  Fixture f;
  int type = -1;
  const int obj[1] = {-1};
  EXPECT_EQ(KXERR_MODEL_DATA_NOT_LOADED, KXcheckQterms(f.model, 1, obj, &type));
  EXPECT_EQ(KXERR_ILLEGAL_NULL_POINTER, KXcheckQterms(nullptr, 1, obj, &type));
  ASSERT_EQ(0, load_base(f.model));
  EXPECT_EQ((std::vector<int>{0, 0}), qc_types(f.model, {-1, 3}));  // no terms at all
  // Row 0: (x0, x1) only; row 1: (x0, x0), (x0, x1) without (x1, x1); row 2: a 3x3
  // definite tridiagonal block [[4,1,0],[1,4,1],[0,1,4]]; row 3: its chain made
  // indefinite by a large coupling.
  const std::vector<int> r = {0, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3};
  const std::vector<int> a = {0, 0, 0, 0, 0, 1, 1, 2, 0, 0, 1, 1, 2};
  const std::vector<int> b = {1, 0, 1, 0, 1, 1, 2, 2, 0, 1, 1, 2, 2};
  const std::vector<double> v = {1, 1, 1, 4, 1, 4, 1, 4, 1, 1, 1, 5, 1};
  ASSERT_EQ(0, KXloadQCData(f.model, static_cast<int>(r.size()), r.data(), a.data(), b.data(), v.data()));
  EXPECT_EQ((std::vector<int>{1, 1, 2, 1, 0}), qc_types(f.model, {0, 1, 2, 3, 4}));
}

}  // namespace
