// Internal side of the model loaders: ranged rows as slack columns, the nonlinear
// pattern routines, compaction before quadratic additions, the solution and block
// records, and the derived data that loads must drop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/info/model_stats.h"
#include "driver/ipm/qc_compact.h"
#include "kavor.h"
#include "model/model.h"
#include "model/nlp_pattern.h"
#include "model/ranged_rows.h"
#include "model/solution.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"

namespace {

// Runs the model loaders through the public KX calls and then reads the model's internal arrays,
// so the expectations depend on how fields are stored as well as on return codes. Each test makes
// its own environment and model through this fixture, loads a small linear model with load_rows,
// and applies the loaders under test to it. The linear load comes first because the later calls
// index the rows and columns it creates. The destructor deletes the model before its environment
// and skips a handle that was not created.
struct Fixture {
  KXenv env = nullptr;
  KXmodel model = nullptr;
  Fixture() {
    int err = -1;
    env = KXcreateEnv(&err);
    model = env ? KXcreateModel(env, &err) : nullptr;
  }
  ~Fixture() {
    if (model) KXdeleteModel(&model);
    if (env) KXdeleteEnv(&env);
  }
};

// nCons rows of the given types, two columns with an entry in every row.
int load_rows(KXmodel m, const std::string &types) {
  const int nc = static_cast<int>(types.size());
  // Column-wise storage with every entry 1: for four rows the starts are 0, 4, 8 and the row
  // indices 0 to 3 appear twice, once per column.
  std::vector<double> c{1.0, 1.0}, b(nc, 10.0), coef(2 * nc, 1.0);
  std::vector<int> starts{0, nc, 2 * nc}, rows;
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < nc; ++i) rows.push_back(i);
  // No bounds are passed, which leaves both columns at the default [0, 1e30]; the binary type test
  // depends on that.
  return KXloadLPData(m, nc, 2, KX_MIN, 0.0, c.data(), b.data(), types.c_str(), 2 * nc,
                      starts.data(), nullptr, coef.data(), rows.data(), nullptr, nullptr);
}

TEST(UnitModelLoad, RangedRowsBecomeEqualitiesWithSlacks) {
  Fixture f;
  KXmodel m = f.model;
  ASSERT_EQ(0, load_rows(m, "LEGEENL"));
  // The linear load passes no ranges, so the array is allocated by hand before values are written
  // into it.
  ASSERT_EQ(0, mem_calloc_doubles(&m->padR, m->nCons, MEM_HERE));
  // Row 0: L, R = -4; row 1: E, R = 0 but marked; row 2: G, R = 0 but marked;
  // row 3: E, R = 3; row 4: E, R = -2; row 5: N, R = 5; row 6: L, no range.
  const double ranges[7] = {-4, 0, 0, 3, -2, 5, 0};
  for (int i = 0; i < 7; ++i) m->padR[i] = ranges[i];
  // A nonzero range counts even without a mark (row 4), and a mark with a zero range counts for
  // the G row 2 but not for the E row 1. The N row 5 gets no slack despite both, which leaves rows
  // 0, 2, 3 and 4.
  const int marks[7] = {1, 1, 1, 1, 0, 1, 0};
  ASSERT_EQ(0, mdl_ranges_to_slack_columns(m, marks));
  EXPECT_EQ(4, m->pModelStats->nConsR);
  ASSERT_EQ(6, m->nVars);
  EXPECT_EQ(std::string("EEEEENL"), std::string(m->pachConTypes, 7));
  const int slackRow[4] = {0, 2, 3, 4};
  // The sign gives the side on which the row is relaxed. Row 0 becomes ax + s = 10 with s in [0,
  // 4], so ax lies in [6, 10]; row 3 becomes ax - s = 10 with s in [0, 3], so ax lies in [10, 13].
  // A zero range on the G row fixes its slack at 0.
  const double slackCoef[4] = {1.0, -1.0, -1.0, 1.0};
  const double slackUp[4] = {4.0, 0.0, 3.0, 2.0};
  char name[32];
  for (int s = 0; s < 4; ++s) {
    // Slacks are appended after the two structural columns, in row order.
    const int j = 2 + s;
    ASSERT_EQ(1, m->panAcols[j]);
    EXPECT_EQ(slackRow[s], m->paiArows[m->paiAcols[j]]);
    EXPECT_EQ(slackCoef[s], m->padAcoef[m->paiAcols[j]]);
    EXPECT_EQ(0.0, m->padL[j]);
    EXPECT_EQ(slackUp[s], m->padU[j]);
    EXPECT_EQ(0.0, m->padC[j]);
    ASSERT_EQ(0, KXgetVariableNamej(m, j, name));
    EXPECT_EQ("slk0000" + std::to_string(s), std::string(name));
  }
  EXPECT_EQ(2 * 7 + 4, m->nNonz);
  // The ranges stay as read.
  double back[7];
  ASSERT_EQ(0, KXgetRangeData(m, back));
  EXPECT_EQ(-4.0, back[0]);
  EXPECT_EQ(5.0, back[5]);
}

TEST(UnitModelLoad, NoRangedRowsChangesNothing) {
  Fixture f;
  KXmodel m = f.model;
  ASSERT_EQ(0, load_rows(m, "EL"));
  const int marks[2] = {1, 0};  // an 'E' row's mark alone makes no range
  ASSERT_EQ(0, mdl_ranges_to_slack_columns(m, marks));
  EXPECT_EQ(2, m->nVars);
  EXPECT_EQ(0, m->pModelStats->nConsR);
}

TEST(UnitModelLoad, NonlinearEntriesSortByPosition) {
  Fixture f;
  KXmodel m = f.model;
  ASSERT_EQ(0, load_rows(m, "LLLL"));
  // Column 0: nonlinear rows {3, 1}; column 1: {2, 0}.
  const int starts[2] = {0, 2}, lens[2] = {2, 2}, rows[4] = {3, 1, 2, 0};
  ASSERT_EQ(0, KXloadNLPData(m, starts, lens, nullptr, rows, 0, nullptr, nullptr));
  // Sorting stays within each column: {3, 1} becomes 1, 3 and {2, 0} becomes 0, 2. Every column
  // holds all rows in order here, so row number and offset within the column coincide.
  EXPECT_EQ((std::vector<int>{1, 3, 0, 2}), std::vector<int>(m->paiNLPpos, m->paiNLPpos + 4));
  // Out of order again, then sorted back.
  std::swap(m->paiNLPpos[0], m->paiNLPpos[1]);
  std::swap(m->paiNLPpos[2], m->paiNLPpos[3]);
  ASSERT_EQ(0, mdl_sort_nlp_entries(m, 4));
  EXPECT_EQ((std::vector<int>{1, 3, 0, 2}), std::vector<int>(m->paiNLPpos, m->paiNLPpos + 4));
  EXPECT_EQ(2, m->panNLPcols[0]);
  EXPECT_EQ(2, m->panNLPcols[1]);

  const int obj[3] = {1, 0, 1};
  const double val[3] = {4.0, 5.0, 6.0};
  // starts + 1 points at the value 2, one past the last column index of this two-column model.
  EXPECT_EQ(KXERR_INDEX_OUT_OF_RANGE, mdl_load_nlp_objective_columns(m, 1, starts + 1, val));
  // Column 1 is named twice: it is listed once, the list comes out ascending, and the later value
  // 6 replaces 4 as its cost.
  ASSERT_EQ(0, mdl_load_nlp_objective_columns(m, 3, obj, val));
  EXPECT_EQ(0, m->paiNLPobj[0]);
  EXPECT_EQ(1, m->paiNLPobj[1]);
  // The position map holds the list index plus one, so 0 can mean that a column is not in the
  // list.
  EXPECT_EQ(1, m->paiNLPobjPos[0]);
  EXPECT_EQ(2, m->paiNLPobjPos[1]);
  EXPECT_EQ(6.0, m->padC[1]);
  // A zero count accepts null arrays and clears both the list and the position map.
  ASSERT_EQ(0, mdl_load_nlp_objective_columns(m, 0, nullptr, nullptr));
  EXPECT_EQ(0, m->nNLPobj);
  EXPECT_EQ(0, m->paiNLPobjPos[1]);
}

TEST(UnitModelLoad, QuadraticAdditionAfterDeletedTermsCompactsFirst) {
  Fixture f;
  KXmodel m = f.model;
  ASSERT_EQ(0, load_rows(m, "LLLL"));
  const int r[4] = {-1, 1, 1, 3};
  const int c[4] = {0, 0, 1, 1};
  const double v[4] = {1, 2, 3, 4};
  // Passing the same column array twice makes every term a square. The two terms of row 1 share a
  // block, so four terms give three blocks.
  ASSERT_EQ(0, KXloadQCData(m, 4, r, c, c, v));
  ASSERT_EQ(3, m->nQCRows);
  // A deletion of row 1's terms leaves an empty block and a pending compaction.
  m->panQCBlockLen[1] = 0;
  m->nQCnnz = 2;
  m->nQCCompactPending = 1;
  const int r2[1] = {1};
  const int c2[1] = {1};
  const double v2[1] = {7};
  // Row 1's emptied block must go before its new term is placed. Otherwise the two dead
  // coefficients 2 and 3 would still take up space, and the block starts could not be 0, 1, 2.
  ASSERT_EQ(0, KXaddQCterms(m, 1, r2, c2, c2, v2));
  EXPECT_EQ(0, m->nQCCompactPending);
  ASSERT_EQ(3, m->nQCRows);
  EXPECT_EQ((std::vector<int>{-1, 1, 3}), std::vector<int>(m->paiQCBlockRow, m->paiQCBlockRow + 3));
  EXPECT_EQ((std::vector<int>{0, 1, 2}), std::vector<int>(m->paiQCBlockBeg, m->paiQCBlockBeg + 3));
  EXPECT_EQ((std::vector<double>{1, 7, 4}), std::vector<double>(m->padQCcoef, m->padQCcoef + 3));
  // The map is indexed by row + 1, which gives row -1 slot 0, and stores block + 1, so that 0
  // marks a row without quadratic terms, as row 2 below.
  for (int b = 0; b < 3; ++b) EXPECT_EQ(b + 1, m->paiQCRowBlock[m->paiQCBlockRow[b] + 1]);
  EXPECT_EQ(0, m->paiQCRowBlock[2 + 1]);
  EXPECT_EQ(2, m->nNLPVars);

  // Compaction alone drops an emptied block and renumbers the row map.
  m->panQCBlockLen[0] = 0;
  m->nQCnnz = 2;
  // With the block of row -1 gone, rows 1 and 3 move down to blocks 0 and 1, stored as 1 and 2 in
  // slots 2 and 4.
  opt_compact_qc_terms(m);
  EXPECT_EQ(2, m->nQCRows);
  EXPECT_EQ(0, m->paiQCRowBlock[0]);
  EXPECT_EQ(1, m->paiQCRowBlock[2]);
  EXPECT_EQ(2, m->paiQCRowBlock[4]);
}

TEST(UnitModelLoad, LoadsMarkTheSolutionAndDropDerivedData) {
  Fixture f;
  KXmodel m = f.model;
  ASSERT_EQ(0, load_rows(m, "LL"));
  int status = KX_STATUS_OPTIMAL;
  const double x[2] = {1.0, 2.0};
  ASSERT_EQ(0, KXloadPrimalSolution(m, &status, nullptr, x, nullptr, nullptr));
  // Set by hand to a nonzero value so that the reset by the next load can be seen.
  m->pSolution->nMethodPlus1 = 2;
  ASSERT_EQ(0, mdl_init_mip_solution(m));
  int n = 0;
  // Asking for the entry count of a row leaves column scan positions in the model, derived data
  // that a later load has to release.
  ASSERT_EQ(0, KXgetLPConstraintDatai(m, 0, nullptr, nullptr, &n, nullptr, nullptr));
  ASSERT_NE(nullptr, m->paiColScanPos);

  const char t[1] = {1};
  const int beg[2] = {0, 2}, mem[2] = {0, 1};
  ASSERT_EQ(0, KXloadSETSData(m, 1, t, nullptr, beg, mem));
  // The solution record survives the load; only its status and method are reset, whereas the
  // integer solution is released altogether.
  EXPECT_EQ(KX_STATUS_UNKNOWN, m->pSolution->nPrimalStatus);
  EXPECT_EQ(0, m->pSolution->nMethodPlus1);
  EXPECT_EQ(nullptr, m->pMipSolution);
  EXPECT_EQ(nullptr, m->paiColScanPos);
  EXPECT_EQ(1, m->pModelStats->nSetsStat);

  // While the cut pool's rows are merged the integer solution is kept.
  ASSERT_EQ(0, mdl_init_mip_solution(m));
  m->pLpOptions->nCutRowsInLp = 1;
  const int qr[1] = {-1};
  const double qv[1] = {1.0};
  ASSERT_EQ(0, KXloadQCData(m, 1, qr, mem, mem, qv));
  EXPECT_NE(nullptr, m->pMipSolution);
  // Back to zero so that the next load takes the ordinary path again.
  m->pLpOptions->nCutRowsInLp = 0;
  // A solution record without a solution keeps status 13.
  status = KX_STATUS_UNLOADED;
  ASSERT_EQ(0, KXloadPrimalSolution(m, &status, nullptr, x, nullptr, nullptr));
  ASSERT_EQ(0, KXloadQCData(m, 1, qr, mem, mem, qv));
  EXPECT_EQ(KX_STATUS_UNLOADED, m->pSolution->nPrimalStatus);
}

TEST(UnitModelLoad, SolutionLoadersInsideCallbacksAndStoredErrorCode) {
  Fixture f;
  KXmodel m = f.model;
  ASSERT_EQ(0, load_rows(m, "LL"));
  int status = 8, code = 2017;
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXloadModelStatus(m, &status, &code));
  EXPECT_EQ(2017, m->nLastError);  // stored before the status is checked
  code = 2598;
  status = KX_STATUS_OPTIMAL;
  // Now the status is a valid one and the code itself is refused before it is stored, so the
  // earlier 2017 remains.
  EXPECT_EQ(KXERR_ERROR_IN_INPUT, KXloadModelStatus(m, &status, &code));
  EXPECT_EQ(2017, m->nLastError);

  const double y[2] = {1.0, 2.0};
  int method = KX_METHOD_DUAL_SIMPLEX, bar = 5;
  // A nonzero location makes the model look as if a callback were running, and both loaders refuse
  // to work until it is zero again.
  m->nCbLocation = KX_LOC_PRIMAL + 1;
  EXPECT_EQ(KXERR_INTERNAL_ERROR, KXloadDualSolution(m, &status, nullptr, y, nullptr, nullptr));
  EXPECT_EQ(KXERR_INTERNAL_ERROR, KXloadSolutionInfo(m, &method, nullptr, nullptr, &bar, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr));
  m->nCbLocation = 0;
  ASSERT_EQ(0, KXloadSolutionInfo(m, &method, nullptr, nullptr, &bar, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr));
  // The method is stored plus one, leaving 0 for no method; KXgetInfo takes the one off again.
  EXPECT_EQ(KX_METHOD_DUAL_SIMPLEX + 1, m->pSolution->nMethodPlus1);
  EXPECT_EQ(5.0, m->pSolution->dBarIter);
  int reported = -1;
  ASSERT_EQ(0, KXgetInfo(m, KX_IINFO_METHOD, &reported));
  EXPECT_EQ(KX_METHOD_DUAL_SIMPLEX, reported);
}

TEST(UnitModelLoad, BlockStructureRecordIsComplete) {
  Fixture f;
  KXmodel m = f.model;
  ASSERT_EQ(0, load_rows(m, "LLL"));  // two columns with 3 entries each
  const int rb[3] = {1, 0, 1}, cb[2] = {1, 0};
  ASSERT_EQ(0, KXloadBlockStructure(m, 2, rb, cb, 4));
  const BlockStructure *b = m->pBlockStructure;
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(2, b->nBlocks);
  EXPECT_EQ(4, b->nLinkType);
  EXPECT_EQ((std::vector<int>{1, 0, 1}), std::vector<int>(b->panRowMap, b->panRowMap + 3));
  EXPECT_EQ((std::vector<int>{1, 0}), std::vector<int>(b->panColMap, b->panColMap + 2));
  EXPECT_EQ(1, b->panBlockRows[0]);
  EXPECT_EQ(2, b->panBlockRows[1]);
  // Entries are counted by the block of their column, whatever block their row is in: each block
  // owns one column of three entries. Counting only matching rows would give 1 and 2.
  EXPECT_EQ(3, b->panBlockNnz[0]);
  EXPECT_EQ(3, b->panBlockNnz[1]);
  EXPECT_EQ((std::vector<int>{0, 2}), std::vector<int>(b->ppaiBlockRows[1], b->ppaiBlockRows[1] + 2));
  EXPECT_EQ(0, b->ppaiBlockCols[1][0]);
  EXPECT_EQ(nullptr, b->paiBlockFirstRow);

  // Block k covers first[k] up to but excluding first[k + 1]: rows 1 and 2 belong to block 1, and
  // the last entry equals the row count.
  const int fr[3] = {0, 1, 3}, fc[3] = {0, 1, 2};
  ASSERT_EQ(0, KXloadTemporalBlockStructure(m, 2, fr, fc, 0));
  // Read again, since the second load may have replaced the record b pointed to.
  b = m->pBlockStructure;
  ASSERT_NE(nullptr, b->paiBlockFirstRow);
  EXPECT_EQ((std::vector<int>{0, 1, 3}), std::vector<int>(b->paiBlockFirstRow, b->paiBlockFirstRow + 3));
  EXPECT_EQ((std::vector<int>{0, 1}), std::vector<int>(b->panColBlock, b->panColBlock + 2));
}

TEST(UnitModelLoad, BinaryTypesReleaseAStaleContextOnlyWhenBoundsMove) {
  Fixture f;
  KXmodel m = f.model;
  ASSERT_EQ(0, load_rows(m, "L"));
  m->padU[0] = 1.0;  // column 0 already within [0, 1]; column 1 is [0, 1e30]
  ASSERT_EQ(0, KXgetLPConstraintDatai(m, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
  int n = 0;
  ASSERT_EQ(0, KXgetLPConstraintDatai(m, 0, nullptr, nullptr, &n, nullptr, nullptr));
  ASSERT_NE(nullptr, m->paiColScanPos);
  // Column 0 already fits a binary's bounds, so nothing moves and the scan positions stay valid.
  ASSERT_EQ(0, KXloadVarType(m, "BC"));
  EXPECT_NE(nullptr, m->paiColScanPos);
  // Column 1's upper bound drops from 1e30 to 1, and that change releases the scan positions.
  ASSERT_EQ(0, KXloadVarType(m, "BB"));
  EXPECT_EQ(1.0, m->padU[1]);
  EXPECT_EQ(nullptr, m->paiColScanPos);
}

}  // namespace
