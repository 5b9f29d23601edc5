// Solution and result records: creation for the model's size, growth that keeps the
// values already stored, release of records and of derived solver data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/ext_solver.h"
#include "driver/log_relay.h"
#include "io/name_hash.h"
#include "kavor.h"
#include "mip/cut_pool.h"
#include "model/model.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "runtime/lmatrix.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"

namespace {

class SolutionRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starting from -1 makes the assertion fail if creation returns without writing a code.
    int rc = -1;
    env = KXcreateEnv(&rc);
    ASSERT_EQ(rc, 0);
    model = KXcreateModel(env, &rc);
    ASSERT_EQ(rc, 0);
  }
  void TearDown() override {
    // The model goes first, because it was created inside the environment that the next line
    // deletes.
    EXPECT_EQ(KXdeleteModel(&model), 0);
    KXdeleteEnv(&env);
  }
  // Sizes the model as the loaders would, without data arrays.
  void size(int rows, int cols, int cones = 0) {
    // This writes the counts and the load state and allocates nothing, so an existing record keeps
    // its old size until a resize function runs. A call that omits the cones sets their count back
    // to zero.
    model->nCons = rows;
    model->nVars = cols;
    model->nCones = cones;
    model->nLoadState = KX_STATUS_LOADED;
  }
  KXenv env = nullptr;
  KXmodel model = nullptr;
};

TEST_F(SolutionRecords, LpRecordFollowsModelSize) {
  size(3, 4);
  ASSERT_EQ(mdl_init_lp_solution(model), 0);
  LpNlpSolution *s = model->pSolution;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nConsCap, 3);
  EXPECT_EQ(s->nVarsCap, 4);
  EXPECT_EQ(s->nConsHeld, 3);
  EXPECT_EQ(s->nVarsHeld, 4);
  // The dual values start right behind the slacks: with a row capacity of 3, padS covers elements
  // 0 to 2 and padY begins at element 3. The offset is the capacity, not the number of rows held,
  // which matters once the two differ.
  EXPECT_EQ(s->padY, s->padS + 3);
  EXPECT_EQ(s->padX, s->padDj + 4);
  EXPECT_EQ(s->padIpmY, s->padIpmS + 3);
  EXPECT_EQ(s->padIpmX, s->padIpmDj + 4);
  ASSERT_NE(s->panRstatus, nullptr);
  ASSERT_NE(s->panCstatus, nullptr);
  // Without cones the conic array is not made, so code that reads it has to allow for null.
  EXPECT_EQ(s->padDjCone, nullptr);
  EXPECT_EQ(s->nModelStatus, KX_STATUS_UNKNOWN);
  EXPECT_EQ(s->nPrimalStatus, KX_STATUS_UNLOADED);
  EXPECT_EQ(s->nBasisStatus, KX_STATUS_UNLOADED);
  EXPECT_EQ(s->nIpmStatus, KX_STATUS_UNLOADED);
  EXPECT_EQ(s->nNlpStatus, KX_STATUS_UNKNOWN);
  // Every array holds its full size (the sanitizer catches a short one).
  for (int i = 0; i < 3; ++i) s->padS[i] = s->padY[i] = s->panRstatus[i] = i;
  for (int j = 0; j < 4; ++j) s->padDj[j] = s->padX[j] = s->panCstatus[j] = j;
}

TEST_F(SolutionRecords, ZeroColumnsAndCones) {
  size(2, 0);
  ASSERT_EQ(mdl_init_lp_solution(model), 0);
  // Zero columns is a valid size: creation succeeds, and the column arrays are null rather than
  // empty blocks.
  EXPECT_EQ(model->pSolution->nVarsCap, 0);
  EXPECT_EQ(model->pSolution->padX, nullptr);
  EXPECT_EQ(model->pSolution->panCstatus, nullptr);
  // The function takes the address of the model's pointer and nulls it, so the next creation
  // starts with no record.
  mdl_free_lp_solution(&model->pSolution);
  EXPECT_EQ(model->pSolution, nullptr);

  size(2, 5, 1);
  ASSERT_EQ(mdl_init_lp_solution(model), 0);
  ASSERT_NE(model->pSolution->padDjCone, nullptr);
  // The conic array is indexed by column, not by cone: one cone and five columns make 4 the last
  // valid index.
  model->pSolution->padDjCone[4] = 1.0;
}

TEST_F(SolutionRecords, GrowthKeepsStoredValues) {
  size(5, 3);
  ASSERT_EQ(mdl_init_lp_solution(model), 0);
  LpNlpSolution *s = model->pSolution;
  for (int i = 0; i < 5; ++i) {
    // Each array gets its own range of ten, so a copy that lands at the wrong offset shows up: row
    // 2 holds 12, 22, 32 and 42 in the four arrays. The second half of each block has to move,
    // since it starts at offset 5 before the growth and at the new capacity after it.
    s->padS[i] = 10 + i;
    s->padY[i] = 20 + i;
    s->padIpmS[i] = 30 + i;
    s->padIpmY[i] = 40 + i;
    // The values alternate between -1 and -2 and are never zero, which sets the kept rows apart
    // from the zeroed new ones.
    s->panRstatus[i] = -1 - (i % 2);
  }
  for (int j = 0; j < 3; ++j) {
    s->padX[j] = 1 + j;
    s->padDj[j] = 5 + j;
    s->padIpmX[j] = 7 + j;
    s->panCstatus[j] = j;
  }
  s->nModelStatus = KX_STATUS_OPTIMAL;

  size(15, 6);  // ten rows and three columns added
  ASSERT_EQ(mdl_resize_lp_solution(model), 0);
  // The pointer is fetched again because a resize may leave the record or its arrays at new
  // addresses.
  s = model->pSolution;
  // Growth may reserve more than was asked for, so the capacity has a lower bound here while the
  // held counts must match exactly.
  EXPECT_GE(s->nConsCap, 15);
  EXPECT_GE(s->nVarsCap, 6);
  EXPECT_EQ(s->nConsHeld, 15);
  EXPECT_EQ(s->nVarsHeld, 6);
  // The stored numbers survive, but the optimal status does not: after a size change the record no
  // longer claims a result for the model.
  EXPECT_EQ(s->nModelStatus, KX_STATUS_UNKNOWN);
  EXPECT_EQ(s->padY, s->padS + s->nConsCap);
  EXPECT_EQ(s->padIpmY, s->padIpmS + s->nConsCap);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s->padS[i], 10 + i);
    EXPECT_EQ(s->padY[i], 20 + i);
    EXPECT_EQ(s->padIpmS[i], 30 + i);
    EXPECT_EQ(s->padIpmY[i], 40 + i);
    EXPECT_EQ(s->panRstatus[i], -1 - (i % 2));
  }
  // Rows 5 to 14 are new, and their basis status has to read as zero rather than leftover memory.
  for (int i = 5; i < 15; ++i) EXPECT_EQ(s->panRstatus[i], 0);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(s->padX[j], 1 + j);
    EXPECT_EQ(s->padDj[j], 5 + j);
    EXPECT_EQ(s->padIpmX[j], 7 + j);
    EXPECT_EQ(s->panCstatus[j], j);
  }
  // Writing up to the capacity, not just the held count, checks that the spare room is really
  // allocated.
  for (int i = 0; i < s->nConsCap; ++i) s->padY[i] = s->padIpmY[i] = 0;
  for (int j = 0; j < s->nVarsCap; ++j) s->padX[j] = s->padIpmX[j] = 0;

  // Shrinking keeps the capacity; the row count held follows the model.
  const int cap = s->nConsCap;
  // Four rows fit easily in a capacity of at least 15, so nothing has to shrink.
  size(4, 6);
  ASSERT_EQ(mdl_resize_lp_solution(model), 0);
  EXPECT_EQ(model->pSolution->nConsCap, cap);
  EXPECT_EQ(model->pSolution->nConsHeld, 4);
}

TEST_F(SolutionRecords, RowCapacityTakesModelCapacityAndPoolRoom) {
  size(2, 2);
  ASSERT_EQ(mdl_init_lp_solution(model), 0);
  // The model's own row allocation of 50 exceeds the 3 rows in use, and the record takes the
  // larger figure.
  model->nConsAlloc = 50;
  size(3, 2);
  ASSERT_EQ(mdl_resize_lp_solution(model), 0);
  EXPECT_EQ(model->pSolution->nConsCap, 50);

  // Pool rows in the LP count as rows and bring room for further cuts.
  model->pCutPool->count = 60;
  // The pool's free room is 200 - 60 = 140 rows, which is added on top of the rows already in the
  // LP.
  model->pCutPool->capacity = 200;
  model->pLpOptions->nCutRowsInLp = 1;
  // With the flag set, the 60 pool rows count too: 3 + 60 = 63.
  EXPECT_EQ(mdl_lp_row_count(model), 63);
  ASSERT_EQ(mdl_resize_lp_solution(model), 0);
  // The sum is 203, which now outweighs the model's allocation of 50.
  EXPECT_EQ(model->pSolution->nConsCap, 63 + 140);
  model->pLpOptions->nCutRowsInLp = 0;
}

TEST_F(SolutionRecords, InteriorPointArraysAppearWhenRowsOrColumnsAreAddedLater) {
  // An empty model still gets a record, but its interior-point pointers are null, so the later
  // calls have nothing to copy from and must create the arrays.
  size(0, 0);
  ASSERT_EQ(mdl_init_lp_solution(model), 0);
  EXPECT_EQ(model->pSolution->padIpmS, nullptr);
  EXPECT_EQ(model->pSolution->padIpmDj, nullptr);
  size(4, 3, 1);
  ASSERT_EQ(mdl_resize_lp_solution(model), 0);
  ASSERT_EQ(mdl_alloc_ipm_solution_arrays(model), 0);
  LpNlpSolution *s = model->pSolution;
  ASSERT_NE(s->padIpmS, nullptr);
  ASSERT_NE(s->padIpmDj, nullptr);
  ASSERT_NE(s->padDjCone, nullptr);
  EXPECT_EQ(s->nIpmStatus, KX_STATUS_UNLOADED);
  // These writes reach the last row and the last column, so an array sized for the earlier empty
  // model would be overrun.
  for (int i = 0; i < 4; ++i) s->padIpmY[i] = 1;
  for (int j = 0; j < 3; ++j) s->padIpmX[j] = s->padDjCone[j] = 1;

  // Further growth carries the interior-point arrays along.
  size(9, 8, 1);
  ASSERT_EQ(mdl_resize_lp_solution(model), 0);
  s = model->pSolution;
  for (int i = 0; i < 9; ++i) s->padIpmY[i] = 2;
  for (int j = 0; j < 8; ++j) s->padIpmX[j] = s->padDjCone[j] = 2;
  EXPECT_EQ(s->padDjCone[2], 2);
}

TEST_F(SolutionRecords, InitOnExistingRecordResetsStatuses) {
  size(2, 2);
  ASSERT_EQ(mdl_init_lp_solution(model), 0);
  model->pSolution->nPrimalStatus = KX_STATUS_OPTIMAL;
  model->pSolution->nBasisStatus = KX_STATUS_BASIC_OPTIMAL;
  model->pSolution->padX[1] = 4.0;
  // A second creation at the same size resets the statuses but leaves the stored point alone. A
  // caller that needs zeroed values cannot get them by calling it again.
  ASSERT_EQ(mdl_init_lp_solution(model), 0);
  EXPECT_EQ(model->pSolution->nPrimalStatus, KX_STATUS_UNLOADED);
  EXPECT_EQ(model->pSolution->nBasisStatus, KX_STATUS_UNLOADED);
  EXPECT_EQ(model->pSolution->padX[1], 4.0);
}

TEST_F(SolutionRecords, MipRecordBoundFollowsSense) {
  size(2, 3);
  // The starting bound is the weakest one for the sense: +1e30 when maximising and -1e30 when
  // minimising, so any real bound improves on it.
  model->nObjSense = KX_MAX;
  ASSERT_EQ(mdl_init_mip_solution(model), 0);
  MipSolution *s = model->pMipSolution;
  EXPECT_EQ(s->dBestBound, 1e30);
  EXPECT_EQ(s->nMipStatus, KX_STATUS_UNKNOWN);
  EXPECT_EQ(s->nLastBranchStatus, -1);
  EXPECT_EQ(s->dTimeToStop, -1.0);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(s->padX[j], 0.0);
  // Releasing the record first makes the second half check a newly made record rather than one
  // that is reset.
  mdl_free_mip_solution(&model->pMipSolution);

  model->nObjSense = KX_MIN;
  ASSERT_EQ(mdl_init_mip_solution(model), 0);
  EXPECT_EQ(model->pMipSolution->dBestBound, -1e30);
}

TEST_F(SolutionRecords, MipResizeDropsIncumbentValuesAndKeepsPoint) {
  size(2, 3);
  ASSERT_EQ(mdl_init_mip_solution(model), 0);
  MipSolution *s = model->pMipSolution;
  s->padX[2] = 7.0;
  s->nMipStatus = KX_STATUS_OPTIMAL;
  s->dBestBound = 3.0;
  // The test allocates these four arrays itself so that the resize has something to release. From
  // here on the record owns them.
  ASSERT_EQ(mem_calloc_doubles(&s->padY, 2, MEM_HERE), 0);
  ASSERT_EQ(mem_calloc_doubles(&s->padDj, 3, MEM_HERE), 0);
  ASSERT_EQ(mem_calloc_ints(&s->panRstatus, 2, MEM_HERE), 0);
  ASSERT_EQ(mem_calloc_ints(&s->panCstatus, 3, MEM_HERE), 0);

  // Only the column count changes, from 3 to 5, yet the row arrays are dropped as well: the whole
  // set belongs to the old incumbent.
  size(2, 5);
  ASSERT_EQ(mdl_resize_mip_solution(model), 0);
  s = model->pMipSolution;
  EXPECT_EQ(s->padY, nullptr);
  EXPECT_EQ(s->padDj, nullptr);
  EXPECT_EQ(s->panRstatus, nullptr);
  EXPECT_EQ(s->panCstatus, nullptr);
  EXPECT_EQ(s->nMipStatus, KX_STATUS_UNKNOWN);
  EXPECT_EQ(s->dBestBound, 3.0);  // only initialisation resets the bound
  EXPECT_EQ(s->nXLen, 5);
  // The old entry stays at its index, and column 4, which is new, starts at zero.
  EXPECT_EQ(s->padX[2], 7.0);
  EXPECT_EQ(s->padX[4], 0.0);

  // Initialising over the existing record does replace the bound of 3.0 that the resize had kept.
  ASSERT_EQ(mdl_init_mip_solution(model), 0);
  EXPECT_EQ(model->pMipSolution->dBestBound, -1e30);
}

TEST_F(SolutionRecords, GopRecordStatusAndResize) {
  size(1, 2);
  ASSERT_EQ(mdl_resize_gop_solution(model), 0);  // made when missing
  GopSolution *g = model->pGopSolution;
  EXPECT_EQ(g->nGopStatus, KX_STATUS_UNKNOWN);
  g->padX[1] = 3.0;
  g->nGopStatus = KX_STATUS_OPTIMAL;
  size(1, 4);
  ASSERT_EQ(mdl_resize_gop_solution(model), 0);
  // Unlike the LP and MIP resizes, this one keeps the status along with the point.
  EXPECT_EQ(model->pGopSolution->nGopStatus, KX_STATUS_OPTIMAL);
  EXPECT_EQ(model->pGopSolution->padX[1], 3.0);
  model->pGopSolution->padX[3] = 1.0;
  // Allocating over an existing record is what sets the status back to unknown.
  ASSERT_EQ(mdl_alloc_gop_solution(model), 0);
  EXPECT_EQ(model->pGopSolution->nGopStatus, KX_STATUS_UNKNOWN);
  KXfreeGOPSolutionMemory(model);
  EXPECT_EQ(model->pGopSolution, nullptr);
}

TEST_F(SolutionRecords, BlockStructureFreshAndFreedWithBlockLists) {
  ASSERT_EQ(mdl_alloc_block_structure(&model->pBlockStructure, 3, 4), 0);
  BlockStructure *b = model->pBlockStructure;
  EXPECT_STREQ(b->pszTitle, "NO_TITLE");
  EXPECT_STREQ(b->pszPath, "");
  EXPECT_STREQ(b->pszFileName, "");
  EXPECT_EQ(b->nBlocks, 0);
  EXPECT_EQ(b->nLinkType, 1);
  // This array covers rows and columns together, hence 3 + 4 = 7 entries.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(b->panRowColBlock[i], 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(b->panRowBlock[i] + b->panRowMap[i], 0);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(b->panColBlock[j] + b->panColMap[j], 0);

  // Blocks with their lists, as the decomposition code leaves them.
  b->nBlocks = 2;
  // The outer arrays have one pointer per block, and each inner list is a separate allocation, so
  // a full release must free the lists before the arrays that point to them.
  ASSERT_EQ(mem_malloc_int_arrays(&b->ppaiBlockRows, 2, MEM_HERE), 0);
  ASSERT_EQ(mem_malloc_int_arrays(&b->ppaiBlockCols, 2, MEM_HERE), 0);
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(mem_calloc_ints(&b->ppaiBlockRows[k], 2, MEM_HERE), 0);
    ASSERT_EQ(mem_calloc_ints(&b->ppaiBlockCols[k], 2, MEM_HERE), 0);
  }
  ASSERT_EQ(mem_calloc_ints(&b->panBlockNnz, 2, MEM_HERE), 0);

  // Replacing frees the old record whole.
  ASSERT_EQ(mdl_alloc_block_structure(&model->pBlockStructure, 0, 0), 0);
  // A size of zero columns gives a null array here too.
  EXPECT_EQ(model->pBlockStructure->panColBlock, nullptr);
  EXPECT_EQ(mdl_free_block_structure(&model->pBlockStructure), 0);
  EXPECT_EQ(model->pBlockStructure, nullptr);
  // Releasing an already null pointer counts as success.
  EXPECT_EQ(mdl_free_block_structure(&model->pBlockStructure), 0);
}

TEST_F(SolutionRecords, IisAndIusRecords) {
  size(3, 2);
  ASSERT_EQ(mdl_alloc_iis_record(model), 0);
  IisResult *r = model->pIisResult;
  EXPECT_EQ(r->nSufRows + r->nIisRows + r->nSufBnds + r->nIisBnds, 0);
  // The indices are the last valid ones: rows are sized by the 3 rows, while columns and bound
  // types are sized by the 2 columns.
  r->paiRows[2] = r->paiCols[1] = r->panBndTypes[1] = 1;
  ASSERT_EQ(mdl_alloc_iis_record(model), 0);  // replaced
  EXPECT_EQ(model->pIisResult->paiRows[2], 0);

  ASSERT_EQ(mdl_alloc_ius_record(model), 0);
  EXPECT_EQ(model->pIusResult->nAnalysisLevel, 551);
  EXPECT_EQ(model->pIusResult->nSufCols + model->pIusResult->nIusCols, 0);
  model->pIusResult->paiCols[1] = 1;
  EXPECT_EQ(mdl_free_ius_record(&model->pIusResult), 0);
  EXPECT_EQ(model->pIusResult, nullptr);
}

TEST_F(SolutionRecords, BindingHandleBlockAndFreeAndNull) {
  ASSERT_EQ(mdl_alloc_java_handles(model), 0);
  // The model's address serves merely as a non-null value, so the zeroed replacement can be told
  // from the old block.
  model->pBindingHandles[11] = model;
  ASSERT_EQ(mdl_alloc_java_handles(model), 0);  // replaced by a zeroed block
  EXPECT_EQ(model->pBindingHandles[11], nullptr);

  void *block = nullptr;
  ASSERT_EQ(mem_calloc_words(&block, 4), 0);
  EXPECT_EQ(mdl_free_and_null(&block), 0);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(mdl_free_and_null(&block), 0);
  EXPECT_EQ(mdl_free_and_null(nullptr), 0);
}

// An external engine that records what is asked of it.
struct FakeEngine {
  // The hooks are plain function pointers without an object, so their counters are static. They
  // outlive a test, which is why each test resets the ones it uses.
  static int released;
  static int basisSolves;
  static int basisResult;
  // The argument is the address of the model's data pointer, and the block must come from the mem
  // functions because it is freed with mem_free.
  static void releaseTask(void **data, ExtSolverRecord *) {
    ++released;
    mem_free(data);
  }
  // One function stands in for both sparse solve directions. It expects an empty input vector and
  // returns whatever code the test has chosen.
  static int btran(KXmodel, void *, int *inCount, const int *, const double *, int *outCount,
                   int *, double *) {
    ++basisSolves;
    EXPECT_EQ(*inCount, 0);
    *outCount = 0;
    return basisResult;
  }
};
int FakeEngine::released = 0;
int FakeEngine::basisSolves = 0;
int FakeEngine::basisResult = 0;

TEST_F(SolutionRecords, SolverMemoryReleaseClearsEverythingDerived) {
  size(3, 2);
  // Row name table, row lengths, matrix copies, presolved model, external data.
  ASSERT_EQ(io_hash_create(&model->conHash, &model->conHash.names, &model->conHash.text, 3), 0);
  ASSERT_GE(io_hash_insert(&model->conHash, "r1", 0, &model->conHash.names, &model->conHash.text), 0);
  model->nConHashBuilt = 1;
  ASSERT_EQ(mem_calloc_ints(&model->paiColScanPos, 5, MEM_HERE), 0);
  // This points into the block above and is not an allocation of its own: 2 column entries
  // followed by 3 row entries make the 5. Only the base pointer may be freed, and both must be
  // nulled together.
  model->panRowNnz = model->paiColScanPos + 2;
  model->pNlpMat1 = util_lmat_create(3, 3, 4);
  model->pNlpMat2 = util_lmat_create(2, 2, 2);
  model->pNlpMat3 = util_lmat_create(2, 2, 2);
  ASSERT_NE(model->pNlpMat3, nullptr);
  int rc = -1;
  // The presolved model is registered in the same environment, so the model count shows whether it
  // was really deleted: 2 before the release and 1 after.
  model->pPresolvedModel = KXcreateModel(env, &rc);
  ASSERT_EQ(rc, 0);
  int count = 0;
  ASSERT_EQ(KXgetEnvModelCount(env, &count), 0);
  EXPECT_EQ(count, 2);

  ExtSolverRecord fake{};
  fake.releaseTask = FakeEngine::releaseTask;
  ExtSolverRecord *installed = env->extSolver;
  env->extSolver = &fake;
  ASSERT_EQ(mem_calloc_words(&model->pExtSolverData, 1), 0);
  FakeEngine::released = 0;

  KXfreeSolverMemory(model);
  EXPECT_EQ(FakeEngine::released, 1);
  EXPECT_EQ(model->pExtSolverData, nullptr);
  EXPECT_EQ(model->nConHashBuilt, 0);
  EXPECT_EQ(model->conHash.heads, nullptr);
  EXPECT_EQ(model->conHash.names, nullptr);
  // A lookup in a released table must report "not found" instead of following the null heads.
  EXPECT_EQ(io_hash_lookup(&model->conHash, "r1", nullptr), -1);
  EXPECT_EQ(model->paiColScanPos, nullptr);
  EXPECT_EQ(model->panRowNnz, nullptr);
  EXPECT_EQ(model->pNlpMat1, nullptr);
  EXPECT_EQ(model->pNlpMat2, nullptr);
  EXPECT_EQ(model->pNlpMat3, nullptr);
  EXPECT_EQ(model->pPresolvedModel, nullptr);
  ASSERT_EQ(KXgetEnvModelCount(env, &count), 0);
  EXPECT_EQ(count, 1);

  // Twice is harmless; so is a null model.
  KXfreeSolverMemory(model);
  KXfreeSolverMemory(nullptr);
  // The first release nulled the external data, so the second has nothing to hand to the engine
  // and the count stays at 1.
  EXPECT_EQ(FakeEngine::released, 1);
  // The fake lives on this test's stack, so the environment must not keep pointing to it.
  env->extSolver = installed;
}

TEST_F(SolutionRecords, HashMemoryReleaseEmptiesAllThreeTables) {
  // The two arrays run in parallel: entry k of the flags belongs to entry k of the tables.
  NameHash *tables[3] = {&model->varHash, &model->conHash, &model->coneHash};
  int *flags[3] = {&model->nVarHashBuilt, &model->nConHashBuilt, &model->nConeHashBuilt};
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(io_hash_create(tables[k], &tables[k]->names, &tables[k]->text, 2), 0);
    ASSERT_GE(io_hash_insert(tables[k], "a", 0, &tables[k]->names, &tables[k]->text), 0);
    *flags[k] = 1;
  }
  KXfreeHashMemory(model);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(*flags[k], 0);
    EXPECT_EQ(tables[k]->names, nullptr);
    EXPECT_EQ(tables[k]->text, nullptr);
    EXPECT_EQ(tables[k]->nodes, nullptr);
  }
  KXfreeHashMemory(model);
}

TEST_F(SolutionRecords, BasisAvailabilityThroughTheExternalEngine) {
  size(2, 2);
  ExtSolverRecord fake{};
  fake.btranSparse = FakeEngine::btran;
  fake.ftranSparse = FakeEngine::btran;
  ExtSolverRecord *installed = env->extSolver;
  env->extSolver = &fake;
  model->pLpOptions->nUseExternal = 1;
  FakeEngine::basisSolves = 0;

  // The preconditions are met one at a time, and each early answer is 0 without a call to the
  // engine.
  EXPECT_EQ(mdl_simplex_basis_available(model), 0);  // no per-model data
  int token = 0;
  // Only a non-null value is needed, because the fake never reads the data.
  model->pExtSolverData = &token;
  EXPECT_EQ(mdl_simplex_basis_available(model), 0);  // no solution record
  ASSERT_EQ(mdl_init_lp_solution(model), 0);
  EXPECT_EQ(mdl_simplex_basis_available(model), 0);  // no basis
  model->pSolution->nBasisStatus = KX_STATUS_BASIC_OPTIMAL;
  FakeEngine::basisResult = 0;
  EXPECT_EQ(mdl_simplex_basis_available(model), 1);
  FakeEngine::basisResult = 2009;
  EXPECT_EQ(mdl_simplex_basis_available(model), 0);
  // Two queries got as far as the engine, with result codes 0 and 2009, and each made one solve.
  EXPECT_EQ(FakeEngine::basisSolves, 2);

  // Without the sparse operations the kept simplex work decides; none is kept.
  fake.ftranSparse = nullptr;
  // Both sparse hooks are required: with one missing the engine is not asked, so the solve count
  // stays at 2.
  EXPECT_EQ(mdl_simplex_basis_available(model), 0);
  EXPECT_EQ(FakeEngine::basisSolves, 2);
  // The pointer refers to a local variable and is cleared so that teardown does not try to release
  // it.
  model->pExtSolverData = nullptr;
  env->extSolver = installed;
}

struct LogSeen {
  int calls = 0;
  // The start value of 99 differs from both -1 and 0, so a location that was never recorded is
  // noticed.
  int location = 99;
  std::string text;
  void *data = nullptr;
};

void record_line(KXmodel m, const char *line, void *data) {
  LogSeen *seen = static_cast<LogSeen *>(data);
  ++seen->calls;
  // The location has to be read inside the callback, because the relay sets it back to 0 before it
  // returns.
  seen->location = m->nCbLocation;
  seen->text += line;
}

TEST_F(SolutionRecords, LogRelayMarksTheRunningStage) {
  LogSeen seen;
  ASSERT_EQ(KXsetModelLogfunc(model, record_line, &seen), 0);
  EXPECT_NE(model->pfLogRelay, nullptr);
  model->nSolverLocation = -1;
  model->pfLogRelay(model, "line one\n", model->pvLogData);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.location, -1);
  EXPECT_EQ(seen.text, "line one\n");
  EXPECT_EQ(model->nCbLocation, 0);

  ASSERT_EQ(KXsetModelLogfunc(model, nullptr, nullptr), 0);
  EXPECT_EQ(model->pfLogRelay, nullptr);
  // Called directly with no user function set, the relay drops the line, even though valid
  // callback data is passed.
  opt_log_relay(model, "dropped", &seen);
  EXPECT_EQ(seen.calls, 1);
}

}  // namespace
