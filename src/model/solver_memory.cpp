// Release of a model's derived solver data.  After KXfreeSolverMemory the next solve
// starts from the model data and the basis kept in the solution record alone.
#include "model/solver_memory.h"

#include "driver/ext_solver.h"
#include "io/name_hash.h"
#include "model/model.h"
#include "model/solution.h"
#include "platform/msk/msk.h"
#include "presolve/presolve_record.h"
#include "runtime/lmatrix.h"
#include "runtime/mem.h"
#include "simplex/simplex_work.h"
#include "stoch/stoc_free.h"
#include "runtime/guard.h"
#include "model/model_life.h"

namespace {

// Only the installed record knows how to release its per-model data.
void free_ext_solver_data(KXmodel m) {
  if (!m->pExtSolverData) return;
  ExtSolverRecord *ext = m->pEnv ? m->pEnv->extSolver : nullptr;
  // Without an installed record that has a releaseTask, the pointer stays set instead of being
  // nulled, so a later call made with the record in place can still release the data.
  if (!ext || !ext->releaseTask) return;
  ext->releaseTask(&m->pExtSolverData, ext);
  m->pExtSolverData = nullptr;
}

// Only paiColScanPos is freed. panRowNnz is just nulled, so this code treats it as a view and not
// as the owner of a block.
void free_row_lengths(KXmodel m) {
  mem_free(&m->paiColScanPos);
  m->panRowNnz = nullptr;
}

void free_ipm_task(KXmodel m) {
  if (!m->pIpmTask) return;
  MSK_deletetask(&m->pIpmTask);
  // The status of MSK_deletetask is ignored; nulling the link here makes a repeated release stop
  // at the test above.
  m->pIpmTask = nullptr;
}

}  // namespace

void opt_free_simplex_work(KXmodel m) {
  if (!m->pSimplexWork) return;
  spx_free_work(m->pSimplexWork);
  m->pSimplexWork = nullptr;
}

// The NameHash itself is a member of the model, so its contents are released and the record
// cleared, but the table pointer is never freed. The owner arrays go first, while the record still
// holds their pointers. built may be null.
void opt_release_name_table(NameHash *table, int *built) {
  if (!table) return;
  mem_free(&table->names);
  mem_free(&table->text);
  io_hash_free(table);
  io_hash_clear(table);
  if (built) *built = 0;
}

void opt_discard_presolved_model(KXmodel m) {
  if (!m) return;
  if (m->pPresolvedModel) {
    mdl_delete_kept(&m->pPresolvedModel);
    // A reduced model that its environment no longer lists cannot be freed safely;
    // the link is dropped all the same so that no later call reaches it.
    m->pPresolvedModel = nullptr;
  }
  // Tested apart from the presolved model, because either can exist without the other.
  // pre_record_free gets the record by value, so the block itself is freed and its link nulled by
  // the separate mem_free.
  if (m->pPresolveRecord) {
    pre_record_free(m->pPresolveRecord);
    mem_free(&m->pPresolveRecord);
  }
}

void opt_free_solver_work(KXmodel m) {
  if (!m) return;
  opt_free_simplex_work(m);
  free_ext_solver_data(m);
  free_ipm_task(m);
  opt_discard_presolved_model(m);
}

void opt_free_matrix_copies(KXmodel m) {
  if (!m) return;
  util_lmat_free(&m->pNlpMat1);
  util_lmat_free(&m->pNlpMat2);
  util_lmat_free(&m->pNlpMat3);
}

void opt_free_col_name_hash(KXmodel m) {
  if (m) opt_release_name_table(&m->varHash, &m->nVarHashBuilt);
}

void opt_free_row_name_hash(KXmodel m) {
  if (m) opt_release_name_table(&m->conHash, &m->nConHashBuilt);
}

void opt_free_cone_name_hash(KXmodel m) {
  if (m) opt_release_name_table(&m->coneHash, &m->nConeHashBuilt);
}

// Goes together because both describe the rows; the column and cone name tables are untouched.
void opt_free_row_names(KXmodel m) {
  if (!m) return;
  opt_free_row_name_hash(m);
  free_row_lengths(m);
}

// Does all that opt_free_solver_work does and also drops the matrix copies, the row name table and
// the row lengths. The column and cone tables survive; KXfreeHashMemory releases those.
static void free_solver_memory(KXmodel m) {
  if (!m) return;
  opt_free_simplex_work(m);
  free_ext_solver_data(m);
  opt_free_row_names(m);
  opt_free_matrix_copies(m);
  free_ipm_task(m);
  opt_discard_presolved_model(m);
}

// The release runs inside run_model_change, as in the other exported functions here. The lambda's
// 0 is only the status that wrapper expects, and it is discarded because the function returns
// nothing.
KXAPI void KXfreeSolverMemory(KXmodel m) {
  (void)run_model_change(m, [&] {
    free_solver_memory(m);
    return 0;
  });
}

static void free_hash_memory(KXmodel m) {
  if (!m) return;
  opt_free_col_name_hash(m);
  opt_free_row_name_hash(m);
  opt_free_cone_name_hash(m);
  KXfreeStocHashMemory(m);
}

KXAPI void KXfreeHashMemory(KXmodel m) {
  (void)run_model_change(m, [&] {
    free_hash_memory(m);
    return 0;
  });
}

// Passes the address of the link, so the callee can reset the model's pointer itself; the MIP and
// GOP variants below work the same way.
static void free_solution_memory(KXmodel m) {
  if (m) mdl_free_lp_solution(&m->pSolution);
}

KXAPI void KXfreeSolutionMemory(KXmodel m) {
  (void)run_model_change(m, [&] {
    free_solution_memory(m);
    return 0;
  });
}

static void free_mip_solution_memory(KXmodel m) {
  if (m) mdl_free_mip_solution(&m->pMipSolution);
}

KXAPI void KXfreeMIPSolutionMemory(KXmodel m) {
  (void)run_model_change(m, [&] {
    free_mip_solution_memory(m);
    return 0;
  });
}

static void free_gop_solution_memory(KXmodel m) {
  if (m) mdl_free_gop_solution(&m->pGopSolution);
}

KXAPI void KXfreeGOPSolutionMemory(KXmodel m) {
  (void)run_model_change(m, [&] {
    free_gop_solution_memory(m);
    return 0;
  });
}
