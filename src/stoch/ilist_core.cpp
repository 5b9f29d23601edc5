// Stochastic parameters of an instruction-list core: their stages and values, and the
// set-up of the core.  An LP core is cut into stage blocks; an instruction-list core
// gets a working copy of its programs in which every parameter operand is a number
// operand pointing into value pools owned by the structure, so that giving a parameter
// another value only re-points its operands.
#include "stoch/ilist_core.h"

#include <algorithm>
#include <vector>

#include "driver/info/items.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "runtime/guard.h"
#include "stoch/element_locate.h"
#include "stoch/stage_blocks.h"
#include "stoch/stage_load.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_pending.h"
#include "model/model_life.h"

namespace {

// The parameter table that the instruction-list loader records: its entries with their
// code positions, sorted by parameter.
const VarOccurrenceTable *loader_table(KXmodel m) {
  // A null result also covers a loaded list without parameters. load_stoc_par_data then treats the
  // core as an LP core.
  if (!m->pInstructList || !m->nInstructLoaded) return nullptr;
  const VarOccurrenceTable *t = m->pInstructList->pOccurrences;
  return t && t->paEntries && t->nCount > 0 ? t : nullptr;
}

// Stages deduced for the rows and columns left without one.
int deduce_stages(KXmodel m, StocStruct *st, const int *sparStage) {
  // The deduction works on copies, so its answer can be compared with the stages already given
  // before anything is taken over.
  std::vector<int> rows(st->row_stage, st->row_stage + st->nrow_stage);
  std::vector<int> cols(st->col_stage, st->col_stage + st->ncol_stage);
  int rc = KXdeduceStages(m, st->nstages, rows.data(), cols.data(), sparStage);
  if (rc) return rc;
  // Only entries still at -1 are filled and counted, because stage_nrows already includes the
  // others. A stage that was given must come back unchanged; a different answer is an internal
  // error, not a correction.
  for (int i = 0; i < st->nrow_stage; ++i) {
    if (st->row_stage[i] == -1) {
      if (rows[i] < 0 || rows[i] >= st->nstages) return KXERR_INTERNAL_ERROR;
      st->row_stage[i] = rows[i];
      ++st->stage_nrows[rows[i]];
    } else if (st->row_stage[i] != rows[i]) {
      return KXERR_INTERNAL_ERROR;
    }
  }
  for (int j = 0; j < st->ncol_stage; ++j) {
    if (st->col_stage[j] == -1) {
      if (cols[j] < 0 || cols[j] >= st->nstages) return KXERR_INTERNAL_ERROR;
      st->col_stage[j] = cols[j];
      ++st->stage_ncols[cols[j]];
    } else if (st->col_stage[j] != cols[j]) {
      return KXERR_INTERNAL_ERROR;
    }
  }
  // Cleared only after all rows and columns have passed, so an error return leaves the flag set
  // and the next load deduces again.
  st->sflags &= ~SP_SF_NO_STAGE;
  return 0;
}

// The steps build on each other: the record must exist before the table is stored in it, the
// parameters need their stages before rows and columns can be deduced from them, and the set-up
// needs the final stage counts. The stage arrays come last, for both kinds of core.
int load_stoc_par_data(KXmodel m, const int *sparStage, const double *values) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = sp_ensure_record(m);
  if (rc) return rc;
  StocData *s = m->pStocData;
  StocStruct *st = &s->stoc;
  const VarOccurrenceTable *params = loader_table(m);
  // A core set up before keeps its parameter table: its positions are those of the
  // working code by now.
  if (params && !(st->sflags & SP_SF_FINAL)) {
    st->sflags |= SP_SF_ILIST;
    rc = spc_copy_loader_table(st, params);
    if (!rc) rc = spc_set_spar_stages(st->spar_table, st->nstages, sparStage, values);
    if (rc) return rc;
  }
  if (st->sflags & SP_SF_NO_STAGE) {
    rc = deduce_stages(m, st, sparStage);
    if (rc) return rc;
  }
  // A stage without columns stops the load, while a stage without rows is only reported. The test
  // is skipped when the counts are absent.
  for (int k = 0; st->stage_ncols && st->stage_nrows && k < st->nstages; ++k) {
    if (st->stage_ncols[k] == 0) {
      sp_log(s, 1, "\n***Warning: No columns were assigned to stage %d.\n", k);
      return KXERR_NO_COLUMNS_ASSIGNED_TO_STAGE;
    }
    if (st->stage_nrows[k] == 0) sp_log(s, 1, "\n***Warning: No rows were assigned to stage %d.\n", k);
  }
  // The choice follows the loader's table, not the flags. For a core that is already final the
  // instruction-list set-up returns 0 at once, so repeating the load does not rebuild its code.
  rc = params ? spc_setup_core_mpi(st, m) : spc_build_stage_blocks(st, m);
  if (rc) return rc;
  return spc_init_stage_arrays(st, &s->tree);
}

// A copy of n ints into *dst (null for none).  0 or 2001.
int copy_ints(int **dst, const int *src, int n) {
  *dst = nullptr;
  if (n <= 0 || !src) return 0;
  if (sp_calloc(dst, n)) return KXERR_NOT_ENOUGH_MEMORY;
  std::copy(src, src + n, *dst);
  return 0;
}

// The table's entries replaced by `count` fresh ones filled by fill(entry k).
template <typename Fill>
int make_table(SparTable **out, int count, Fill fill) {
  // The new table is completed before *out is touched, so a memory failure leaves the old one in
  // place. This also lets a table be copied onto itself, as the source is released only after it
  // has been read.
  SparTable *t = nullptr;
  if (sp_calloc(&t, 1)) return KXERR_NOT_ENOUGH_MEMORY;
  if (count > 0 && sp_calloc(&t->entries, count)) {
    mem_free(&t);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  // The length is set before filling, so that the clean-up after a failed fill gets a table that
  // knows its size.
  t->count = count;
  for (int k = 0; k < count; ++k) {
    if (fill(t->entries[k], k)) {
      sp_free_spar_entries(t);
      mem_free(&t);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
  }
  if (*out) {
    sp_free_spar_entries(*out);
    mem_free(out);
  }
  *out = t;
  return 0;
}

// Program of a code block that holds word p: its index, -1 for none.
int block_function(const CodeBlock *b, int p) {
  // p counts words within the block's own code, not in the working code. With begins 0 and 5 and
  // lengths 5 and 3, word 6 lies in program 1 and word 8 in none.
  for (int i = 0; i < b->nFuncs; ++i)
    if (p >= b->paiBegin[i] && p < b->paiBegin[i] + b->panLength[i]) return i;
  return -1;
}

// Steps 3 and 6 of the set-up: the working code (objective programs, the three-word
// stub, the row programs) and every parameter operand as a number operand.
int build_working_code(StocStruct *st, const InstructionList *il) {
  // Objective programs come first, then the stub, then the row programs, so any position at or
  // past icode_len belongs to a row; public_location relies on this to tell the two apart. For one
  // objective program of 4 words and one row program of 5, the stub takes words 4 to 6, icode_len
  // is 7, the row program begins at 7 and icode_extra is 5.
  const CodeBlock *obj = il->pObjectives, *rows = il->pRows;
  const int nprogs = obj->nFuncs, nrows = rows ? rows->nFuncs : 0;
  std::vector<int> code;
  mem_free(&st->iprog_a);
  mem_free(&st->iprog_len);
  mem_free(&st->iprog_beg);
  mem_free(&st->iprog_b);
  mem_free(&st->icode);
  if (sp_calloc(&st->iprog_a, std::max(nprogs, 1)) || sp_calloc(&st->iprog_len, std::max(nprogs, 1)) ||
      sp_calloc(&st->iprog_beg, std::max(nrows, 1)) || sp_calloc(&st->iprog_b, std::max(nrows, 1)))
    return KXERR_NOT_ENOUGH_MEMORY;
  for (int k = 0; k < nprogs; ++k) {
    st->iprog_a[k] = static_cast<int>(code.size());
    st->iprog_len[k] = obj->panLength[k];
    code.insert(code.end(), obj->paiCode + obj->paiBegin[k], obj->paiCode + obj->paiBegin[k] + obj->panLength[k]);
  }
  // The stub pushes a number and multiplies by it. Its operand is a placeholder until
  // spc_setup_core_mpi points it at 1.0, which leaves the objective value unchanged.
  code.push_back(EP_PUSH_NUM);
  code.push_back(0);
  code.push_back(EP_MULTIPLY);
  if (nprogs > 0) st->iprog_len[0] += 3;
  st->icode_len = static_cast<int>(code.size());
  for (int i = 0; i < nrows; ++i) {
    st->iprog_beg[i] = static_cast<int>(code.size());
    st->iprog_b[i] = rows->panLength[i];
    code.insert(code.end(), rows->paiCode + rows->paiBegin[i], rows->paiCode + rows->paiBegin[i] + rows->panLength[i]);
  }
  st->icode_extra = static_cast<int>(code.size()) - st->icode_len;
  st->nprogs = nprogs;
  if (sp_calloc(&st->icode, static_cast<long long>(code.size()))) return KXERR_NOT_ENOUGH_MEMORY;
  std::copy(code.begin(), code.end(), st->icode);
  // Occurrence positions of the loader's blocks become positions in the working code.
  SparTable *t = st->spar_table;
  // The positions are overwritten in place, so the table must still hold loader positions here; a
  // second pass would shift them again. An operand at word 12 of a program beginning at 10 moves
  // to 22 when the program's copy begins at 20.
  for (int k = 0; k < t->count; ++k) {
    SparEntry &e = t->entries[k];
    // By now each parameter needs a real stage and an index inside the table.
    if (e.index < 0 || e.index >= t->count || e.stage < 0 || e.stage >= st->nstages)
      return KXERR_INVALID_STOCHASTIC_PARAMETER_INDEX;
    for (int o = 0; o < e.nobj_occ; ++o) {
      const int f = block_function(obj, e.obj_occ[o]);
      if (f < 0) return KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS;
      e.obj_occ[o] = st->iprog_a[f] + e.obj_occ[o] - obj->paiBegin[f];
    }
    for (int o = 0; o < e.nrow_occ; ++o) {
      const int f = rows ? block_function(rows, e.row_occ[o]) : -1;
      if (f < 0) return KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS;
      e.row_occ[o] = st->iprog_beg[f] + e.row_occ[o] - rows->paiBegin[f];
    }
    // Runs after both lists are converted, since it writes to the working code through them.
    for (int which = 0; which < 2; ++which) {
      const int n = which ? e.nrow_occ : e.nobj_occ;
      const int *at = which ? e.row_occ : e.obj_occ;
      for (int o = 0; o < n; ++o) {
        // The instruction word stands directly before its operand, so an operand can never be at
        // position 0. Operand 0 is provisional until spc_bind_spar_value stores the pool position.
        // The loader's own code is not touched.
        if (at[o] < 1) return KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS;
        st->icode[at[o] - 1] = EP_PUSH_NUM;
        st->icode[at[o]] = 0;
      }
    }
  }
  return 0;
}

// Steps 4, 7 and 8: the value pool, the core's bounds, and the diagonal block shells.
int build_pools_and_shells(StocStruct *st, KXmodel model, const InstructionList *il) {
  // The loader's numbers are copied to the same positions, because the number operands in the
  // copied programs refer to them by index.
  const NumberTable *nums = il->pNumbers;
  mem_free(&st->pool);
  // xpool points into the array of pool and owns nothing, so it must be reset along with it and
  // never be freed by itself.
  st->xpool = nullptr;
  st->npool = st->nxpool = st->xpool_cap = 0;
  st->xpool_sorted = 0;
  const int npool = nums ? nums->nCount : 0;
  if (npool > 0) {
    if (sp_calloc(&st->pool, npool)) return KXERR_NOT_ENOUGH_MEMORY;
    std::copy(nums->padValues, nums->padValues + npool, st->pool);
  }
  st->npool = npool;
  st->xpool = st->pool ? st->pool + npool : nullptr;
  const int ns = st->nstages, n = model->nVars;
  // One block for each pair of stages in a triangle, the diagonal included: 3 stages give 6. Only
  // the diagonal ones are filled in below.
  st->nblocks = ns * (ns + 1) / 2;
  if (!st->blocks && sp_calloc(&st->blocks, st->nblocks)) return KXERR_NOT_ENOUGH_MEMORY;
  if (!st->stage_nnz && sp_calloc(&st->stage_nnz, ns)) return KXERR_NOT_ENOUGH_MEMORY;
  if (!st->stage_ones && sp_calloc(&st->stage_ones, ns)) return KXERR_NOT_ENOUGH_MEMORY;
  // The -1 marks are written only when the array is new, so sizes set earlier survive a repeated
  // set-up.
  if (!st->sample_sizes) {
    if (sp_calloc(&st->sample_sizes, ns)) return KXERR_NOT_ENOUGH_MEMORY;
    for (int s = 0; s < ns; ++s) st->sample_sizes[s] = -1;
  }
  // Bounds held by the model go before those of the loader. If neither has them, a column gets 0.0
  // to 1e30.
  const double *upper = model->padU ? model->padU : il->pVars->padUpper;
  const double *lower = model->padL ? model->padL : il->pVars->padLower;
  mem_free(&st->core_vals);
  mem_free(&st->core_vals2);
  if (sp_calloc(&st->core_vals, std::max(n, 1)) || sp_calloc(&st->core_vals2, std::max(n, 1)))
    return KXERR_NOT_ENOUGH_MEMORY;
  // core_vals holds the upper bounds and core_vals2 the lower ones.
  for (int j = 0; j < n; ++j) {
    st->core_vals[j] = upper ? upper[j] : 1e30;
    st->core_vals2[j] = lower ? lower[j] : 0.0;
  }
  // When only the stage begins are known, the stage of each row and column is derived from them.
  // Row begins 0, 2, 5 put rows 0 and 1 in stage 0 and rows 2 to 4 in stage 1. The extra limits
  // keep the writes inside the arrays if a begin exceeds the model's size.
  if (!st->row_stage && !st->col_stage && st->stage_row_beg && st->stage_col_beg) {
    if (sp_calloc(&st->row_stage, std::max(st->nrows, 1)) || sp_calloc(&st->col_stage, std::max(n, 1)))
      return KXERR_NOT_ENOUGH_MEMORY;
    st->nrow_stage = st->nrows;
    st->ncol_stage = n;
    for (int s = 0; s < ns; ++s) {
      for (int i = st->stage_row_beg[s]; i < st->stage_row_beg[s + 1] && i < st->nrows; ++i) st->row_stage[i] = s;
      for (int j = st->stage_col_beg[s]; j < st->stage_col_beg[s + 1] && j < n; ++j) st->col_stage[j] = s;
    }
  }
  for (int s = 0; s < ns; ++s) {
    StageBlock &b = st->blocks[sp_block_index(s, s)];
    b.ncols = st->stage_ncols ? st->stage_ncols[s] : 0;
    b.nrows = st->stage_nrows ? st->stage_nrows[s] : 0;
    b.rstage = b.cstage = s;
    // Bounds are cut out by stage only if the column begins exist: column j of the stage is then
    // core column stage_col_beg[s] + j.
    if (st->stage_col_beg) {
      mem_free(&b.lb);
      mem_free(&b.ub);
      if (sp_calloc(&b.lb, std::max(b.ncols, 1)) || sp_calloc(&b.ub, std::max(b.ncols, 1)))
        return KXERR_NOT_ENOUGH_MEMORY;
      for (int j = 0; j < b.ncols; ++j) {
        b.lb[j] = st->core_vals2[st->stage_col_beg[s] + j];
        b.ub[j] = st->core_vals[st->stage_col_beg[s] + j];
      }
    }
    st->max_stage_rows = std::max(st->max_stage_rows, b.nrows);
    st->max_stage_cols = std::max(st->max_stage_cols, b.ncols);
  }
  return 0;
}

}  // namespace

// stages, and values if given, must have one entry per parameter. Without values each parameter
// gets 0.0, even if the loader's table had supplied another. The entries before an invalid stage
// have already been changed when the error returns.
int spc_set_spar_stages(SparTable *t, int nstages, const int *stages, const double *values) {
  if (!t || t->count <= 0 || !t->entries) return KXERR_NO_STOCHASTIC_PARAMETERS_IN_CORE_FILE;
  if (!stages) return KXERR_ILLEGAL_NULL_POINTER;
  for (int k = 0; k < t->count; ++k) {
    if (stages[k] < 0 || stages[k] >= nstages) return KXERR_INVALID_STAGE_INDEX;
    t->entries[k].stage = stages[k];
    t->entries[k].value = values ? values[k] : 0.0;
  }
  return 0;
}

int spc_copy_loader_table(StocStruct *st, const VarOccurrenceTable *params) {
  if (!st || !params) return KXERR_ILLEGAL_NULL_POINTER;
  return make_table(&st->spar_table, params->nCount, [&](SparEntry &e, int k) {
    const VarOccurrence &o = params->paEntries[k];
    e.index = o.nVar;
    // The loader knows no stages, so the entry stays without one until spc_set_spar_stages runs.
    e.stage = SP_NO_STAGE;
    e.value = o.dValue;
    e.nobj_occ = e.obj_occ_cap = o.nObjOcc;
    e.nrow_occ = e.row_occ_cap = o.nRowOcc;
    return copy_ints(&e.obj_occ, o.paiObjList, o.nObjOcc) || copy_ints(&e.row_occ, o.paiRowList, o.nRowOcc);
  });
}

int spc_copy_spar_table(SparTable **out, const SparTable *src) {
  if (!out || !src) return KXERR_ILLEGAL_NULL_POINTER;
  return make_table(out, src->count, [&](SparEntry &e, int k) {
    const SparEntry &o = src->entries[k];
    e = o;
    // The copied lists are allocated to the used length, so the capacities must follow that and
    // not the spare room of the source.
    e.obj_occ_cap = e.nobj_occ;
    e.row_occ_cap = e.nrow_occ;
    return copy_ints(&e.obj_occ, o.obj_occ, o.nobj_occ) || copy_ints(&e.row_occ, o.row_occ, o.nrow_occ);
  });
}

// v must already be in the pool, since this only looks it up. If it is found at position 7, every
// operand of parameter k becomes 7 and the instruction words stay as they are. The occurrence
// positions must be those of the working code.
int spc_bind_spar_value(StocStruct *st, int k, double v) {
  if (!st || !st->spar_table || !st->icode) return KXERR_ILLEGAL_NULL_POINTER;
  if (k < 0 || k >= st->spar_table->count) return KXERR_INVALID_STOCHASTIC_PARAMETER_INDEX;
  const int p = spc_pool_find(st, v);
  if (p < 0) return KXERR_NO_VALID_OUTCOME_VALUE;
  const SparEntry &e = st->spar_table->entries[k];
  for (int o = 0; o < e.nobj_occ; ++o) st->icode[e.obj_occ[o]] = p;
  for (int o = 0; o < e.nrow_occ; ++o) st->icode[e.row_occ[o]] = p;
  return 0;
}

int spc_setup_core_mpi(StocStruct *st, KXmodel model) {
  if (!st || !model) return KXERR_ILLEGAL_NULL_POINTER;
  const InstructionList *il = model->nInstructLoaded ? model->pInstructList : nullptr;
  if (!il || !il->pObjectives || !il->pObjectives->paiCode || !il->pVars) return KXERR_ILLEGAL_NULL_POINTER;
  // A final core already has converted positions in its table, so running the steps below again
  // would corrupt them.
  if (st->sflags & SP_SF_FINAL) return 0;
  StocData *s = st->back;
  st->objsense = model->nObjSense;
  st->objconst = model->dObjConst;
  st->ncols = model->nVars;
  st->nrows = model->nCons;
  int rc = 0;
  // The copy is made before the previous core is deleted, so a failed copy leaves the record with
  // the core it had.
  KXmodel copy = KXcopyModel(model, &rc);
  if (!copy) return rc ? rc : KXERR_INTERNAL_ERROR;
  mdl_delete_kept(&st->core);
  mdl_mark_kept(copy);
  st->core = copy;
  if (s) {
    rc = KXgetInfo(model, KX_IINFO_MODEL_TYPE, &s->results.model_class);
    if (!rc) rc = KXgetModelIntParameter(model, KX_IPARAM_OBJSENSE, &s->results.objsense);
    if (rc) return rc;
  }
  // This serves callers that come without a table; load_stoc_par_data has normally filled it,
  // stages included.
  if (!st->spar_table) {
    const VarOccurrenceTable *params = loader_table(model);
    if (!params) return KXERR_NO_STOCHASTIC_PARAMETERS_IN_CORE_FILE;
    rc = spc_copy_loader_table(st, params);
    if (rc) return rc;
  }
  rc = build_working_code(st, il);
  if (!rc) rc = build_pools_and_shells(st, model, il);
  if (rc) return rc;
  sp_log(s, 2, "Core model (MPI) has %d time stages.\n", st->nstages);
  for (int k = 0; k < st->nstages; ++k)
    sp_log(s, 2, "Stage %d has %d cons, %d vars.\n", k, st->blocks[sp_block_index(k, k)].nrows,
           st->blocks[sp_block_index(k, k)].ncols);
  // These go into the pool ahead of the parameters' values so that later look-ups find them. The
  // literal limits stand in when there is no owning record to supply its options.
  const double fixed[] = {1.0, 0.0, s ? s->opt.infbnd : 1e9, s ? s->opt.bigm : 1e7, kSparProbeValue};
  for (double v : fixed) {
    rc = spc_pool_add_value(st, v);
    if (rc) return rc;
  }
  const int one = spc_pool_find(st, 1.0);
  if (one < 0) return KXERR_NO_VALID_OUTCOME_VALUE;
  // The operand is the middle word of the three-word stub, hence two before its end.
  st->icode[st->icode_len - 2] = one;
  // Each value is added before it is bound, because the binding fails for a value the pool does
  // not hold.
  for (int k = 0; k < st->spar_table->count; ++k) {
    const double v = st->spar_table->entries[k].value;
    rc = spc_pool_add_value(st, v);
    if (!rc) rc = spc_bind_spar_value(st, k, v);
    if (rc) return rc;
  }
  // Set only now that code, pool and operands agree; the core is usable as an instruction list
  // from here on, whatever the mapping below yields.
  st->sflags |= SP_SF_FINAL | SP_SF_ILIST;
  const int cls = s ? s->results.model_class : 0;
  // Other model classes, or a switched-off option, end here with a plain instruction-list core.
  if ((cls != 10 && cls != 15) || !s || s->opt.map_mpi2lp == 0) return 0;
  rc = spc_map_mpi_to_lp(st, model);
  if (rc) {
    // The adders expand parameters through the maps whenever there are any: a mapping
    // that failed part-way must not be taken for one.
    sp_spar_maps_free(s->spars);
    return rc;
  }
  // Unlike an error code, this outcome is acceptable: the maps go, the flags stay, and the load
  // succeeds with the instruction-list core prepared above.
  if (s->spars->map_failed) {
    sp_spar_maps_free(s->spars);
    sp_log(s, 2, "Falling back to instruction model.\n");
    return 0;
  }
  // With the maps in place the core is cut into stage blocks like an LP core, so the final flag is
  // withdrawn first. SP_SF_ILIST stays set, as events are still given by parameter.
  st->sflags &= ~SP_SF_FINAL;
  return spc_build_stage_blocks(st, model);
}

KXAPI int KXloadStocParData(KXmodel pModel, const int *paiSparStage, const double *padVals) {
  return run_model_change(pModel, [&] { return load_stoc_par_data(pModel, paiSparStage, padVals); });
}

// The same load without the run_model_change wrapper of the public entry.
int spc_load_stoc_par_data(KXmodel model, const int *sparStage, const double *values) {
  return load_stoc_par_data(model, sparStage, values);
}
