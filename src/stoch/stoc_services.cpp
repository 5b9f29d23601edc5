// Stochastic-structure services: preparing the event tree's structure, the per-stage
// arrays, the recorded values of mapped elements, parameter values and SMPS names.
#include "stoch/c_source_export.h"
#include "stoch/stoc_services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "model/model.h"
#include "stoch/element_index.h"
#include "stoch/event_tree_ops.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_pending.h"
#include "stoch/stoc_sort.h"

namespace {

// What a sizing of the event tree makes that a second sizing would find and refuse:
// the level arrays of the explicit scenarios, the stochastic-element lists, the
// elements registered in the parameter list and the per-row slot table.  Taken before
// the sizing starts, so that a sizing that stops part-way (out of memory, say) can take
// back what it made and the next solve sizes the tree afresh.
struct SizingStart {
  // True means that the item existed before the sizing began and must survive an undo.
  bool levels, pairs, misc, slots;
  bool stage[6], stage2[6];
  int nregistered;
};

SizingStart sizing_start(const StocData *s) {
  const StocStruct *st = &s->stoc;
  const ScenarioTable *t = s->tree.scen_table;
  SizingStart m{};
  // Either level array is enough to count as present, so undo_sizing then leaves both alone.
  m.levels = t && (t->level_count || t->level_nodes);
  m.pairs = st->pair_stoc != nullptr;
  m.misc = st->misc_stoc != nullptr;
  m.slots = s->spar_slots && s->spar_slots->slots;
  for (int k = 0; k < 6; ++k) {
    m.stage[k] = st->stage_stoc[k] != nullptr;
    m.stage2[k] = st->stage_stoc2[k] != nullptr;
  }
  // The registered parameters are remembered by count, because sizing adds to a list that may
  // already have entries.
  m.nregistered = s->spars ? s->spars->count : 0;
  return m;
}

void free_lists(StocTripleList **pa, int n) {
  if (!*pa) return;
  for (int k = 0; k < n; ++k) sp_triple_list_free(&(*pa)[k]);
  mem_free(pa);
}

// Takes back just what the sizing added, by comparing the record with the state noted at its
// start. The stage and block counts must still be those the lists were built with.
void undo_sizing(StocData *s, const SizingStart &m) {
  StocStruct *st = &s->stoc;
  ScenarioTable *t = s->tree.scen_table;
  if (t && !m.levels) {
    if (t->level_nodes)
      for (int k = 0; k < st->nstages; ++k) mem_free(&t->level_nodes[k]);
    mem_free(&t->level_nodes);
    mem_free(&t->level_count);
  }
  if (!m.pairs) free_lists(&st->pair_stoc, st->nblocks);
  if (!m.misc) {
    free_lists(&st->misc_stoc, st->nmisc_stoc);
    // Reset only after the release, which needs the old count as the length of the list array.
    st->nmisc_stoc = 0;
  }
  for (int k = 0; k < 6; ++k) {
    if (!m.stage[k]) free_lists(&st->stage_stoc[k], st->nstages);
    if (!m.stage2[k]) free_lists(&st->stage_stoc2[k], st->nstages);
  }
  // Cuts off the newly registered elements: with 5 before the sizing and 12 after it, the count
  // returns to 5. The arrays keep their capacity.
  if (s->spars && s->spars->count > m.nregistered) s->spars->count = m.nregistered;
  SparSlotTable *slots = s->spar_slots;
  if (slots && !m.slots) {
    for (int i = 0; slots->slots && i < slots->nrows; ++i) sp_idxval_free(&slots->slots[i]);
    mem_free(&slots->slots);
    mem_free(&slots->used);
    // The emptied table object stays with the record, as build_record made it, and is ready for
    // the next sizing.
    slots->nrows = slots->nslots = 0;
  }
}

// Runs the sizing steps in a fixed order and stops at the first error, leaving the cleanup to
// spc_size_event_tree. The events are sorted by stage before the later steps see the tree, so
// event indices taken earlier may no longer hold.
int size_event_tree(StocData *s) {
  StocStruct *st = &s->stoc;
  EventTree *tree = &s->tree;
  int rc = spc_explicit_tree_levels(st, tree);
  if (rc) return rc;
  // Events of one stage keep the order they were added in.
  if (tree->nevents > 1)
    std::stable_sort(tree->events, tree->events + tree->nevents,
                     [](const StocEvent &a, const StocEvent &b) { return sp_cmp_event_stage(&a, &b) < 0; });
  rc = spc_resolve_modify_rules(st, tree);
  if (rc) return rc;
  // An instruction-list core and an LP core store their elements differently, so each has its own
  // indexing; the steps that follow are common to both.
  rc = (st->sflags & SP_SF_ILIST) ? spc_index_stoc_elements_ilist(st, tree, s) : spc_index_stoc_elements_lp(st, tree, s);
  if (!rc) rc = spc_check_stage_contents(st, tree, s);
  if (!rc) rc = spc_map_stoc_rows(st, s->spars, s->spar_slots);
  if (!rc) rc = spc_init_event_tree(s);
  return rc;
}

}  // namespace

// Sizes the tree once per record: a tree already initialized or already found too large is refused
// before anything is touched. Memory exhaustion inside the steps becomes an error code, so that
// the undo below still runs.
int spc_size_event_tree(StocData *s) {
  if (!s) return KXERR_ILLEGAL_NULL_POINTER;
  if (s->flags & SP_F_TREE_INIT) return KXERR_STOCHASTIC_TREE_ALREADY_INITIALIZED;
  if (s->flags & SP_F_TOO_LARGE) return KXERR_TOO_MANY_SCENARIOS_FOR_SOLVER;
  // Has to be taken before the first step, since afterwards old and new lists cannot be told
  // apart.
  const SizingStart start = sizing_start(s);
  int rc = 0;
  try {
    rc = size_event_tree(s);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  // A sizing that completed keeps its lists even when it reports a tree too large.
  if (rc && !(s->flags & SP_F_TREE_INIT)) undo_sizing(s, start);
  return rc;
}

// Creates each per-stage array only when it is missing, so a repeated call keeps the existing
// contents. After a failed allocation the arrays already made stay with the tree, and the next
// call goes on from there.
int spc_init_stage_arrays(StocStruct *st, EventTree *tree) {
  if (!st || !tree) return KXERR_ILLEGAL_NULL_POINTER;
  const int T = st->nstages;
  if (T > 0) {
    if (!tree->path && sp_calloc(&tree->path, T)) return KXERR_NOT_ENOUGH_MEMORY;
    if (!tree->stage_nspar && sp_calloc(&tree->stage_nspar, T)) return KXERR_NOT_ENOUGH_MEMORY;
    if (!tree->last_stage_flag) {
      if (sp_calloc(&tree->last_stage_flag, T)) return KXERR_NOT_ENOUGH_MEMORY;
      // Marks the final stage alone: for three stages the flags are 0, 0, 1. T is at least 1 here,
      // so the index is valid.
      tree->last_stage_flag[T - 1] = 1;
    }
    if (!tree->stage_scen) {
      if (sp_calloc(&tree->stage_scen, T)) return KXERR_NOT_ENOUGH_MEMORY;
      // Zero is a valid scenario index, so the entries are set to -1 instead of keeping the zeros
      // of the allocation.
      for (int k = 0; k < T; ++k) tree->stage_scen[k] = -1;
    }
  }
  return sp_export_c_source(tree->back, 0);
}

// Writes the recorded value of every mapped element into the model. rowPos and colPos translate to
// the model's order; null means that the indices are used as they are. The first failed change
// ends the call, and the changes made before it remain.
int spc_apply_spar_core_values(StocStruct *st, KXmodel model, const int *rowPos, const int *colPos) {
  if (!st) return KXERR_ILLEGAL_NULL_POINTER;
  // A sampled copy of a core mapped onto LP has no maps of its own: its core is the
  // model's LP as well, with the mapped elements at the values the record's maps hold.
  const StocData *s = st->back;
  while (s && !(s->spars && s->spars->maps)) s = s->parent;
  // With no maps on the record or any of its parents there is nothing to write, and even a null
  // model is accepted.
  if (!s) return 0;
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  const StocParList *pl = s->spars;
  for (int k = 0; k < pl->nmaps; ++k) {
    const SparMap &m = pl->maps[k];
    for (int e = 0; e < m.count; ++e) {
      int r = m.rows[e], c = m.cols[e];
      const double v = m.values[e];
      // Only real indices are translated; negative codes for bounds and the like pass through.
      // With r = 2 and rowPos[2] = 5 the change goes to row 5.
      if (rowPos && r >= 0) r = rowPos[r];
      if (colPos && c >= 0) c = colPos[c];
      int rc = 0;
      if (c == KX_COL_RHS) {
        rc = KXmodifyRHS(model, 1, &r, &v);
      } else if (r == KX_ROW_OBJECTIVE) {
        rc = KXmodifyObjective(model, 1, &c, &v);
      } else if (r == KX_ROW_UPPER_BOUND) {
        rc = KXmodifyUpperBounds(model, 1, &c, &v);
      } else if (r == KX_ROW_LOWER_BOUND) {
        rc = KXmodifyLowerBounds(model, 1, &c, &v);
      } else if (r == KX_ROW_FIXED_BOUND) {
        // A fixed bound sets both bounds to the same value, and the lower one is tried only if the
        // upper one was accepted.
        rc = KXmodifyUpperBounds(model, 1, &c, &v);
        if (!rc) rc = KXmodifyLowerBounds(model, 1, &c, &v);
      } else if (r < 0 || c < 0) {
        rc = KXERR_INTERNAL_ERROR;
      } else {
        rc = KXmodifyAj(model, c, 1, &r, &v);
      }
      if (rc) return rc;
    }
  }
  return 0;
}

int spc_get_spar_value(const StocStruct *st, int k, double *value) {
  if (!st || !st->spar_table || !value) return KXERR_ILLEGAL_NULL_POINTER;
  if (k < 0 || k >= st->spar_table->count) return KXERR_INVALID_STOCHASTIC_PARAMETER_INDEX;
  *value = st->spar_table->entries[k].value;
  return 0;
}

namespace {

// True when a stored name fits the callers' SPC_NAME_SIZE bytes.
bool fits(const char *s) { return !s || std::strlen(s) < SPC_NAME_SIZE; }

// Checks a stored name by its place in the text block. Absent names and bad indices count as
// fitting, because the name getter called next reports those cases itself.
bool fits_at(const int *offsets, const char *text, int count, int k) {
  return !offsets || !text || k < 0 || k >= count || fits(text + offsets[k]);
}

}  // namespace

// Gives the name to write for column j, or for the right-hand side when j is KX_COL_RHS. The
// buffer must hold SPC_NAME_SIZE bytes, and a longer stored name is refused rather than cut.
int spc_smps_col_name(KXmodel model, int j, char *name) {
  if (!model || !name) return KXERR_ILLEGAL_NULL_POINTER;
  if (j == KX_COL_RHS) {
    if (!fits(model->pszRhsName)) return KXERR_ERROR_IN_INPUT;
    std::strcpy(name, model->pszRhsName && model->pszRhsName[0] ? model->pszRhsName : "RHS1");
    return 0;
  }
  if (j < 0) return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
  // The length is checked first because the getter below is given no buffer size.
  if (!fits_at(model->paiVarNameOfs, model->pachVarNames, model->nVars, j))
    return KXERR_ERROR_IN_INPUT;
  const int rc = KXgetVariableNamej(model, j, name);
  if (rc == KXERR_INFORMATION_NOT_AVAILABLE) {
    char tmp[16];
    // Without a loaded name the index serves as the name, padded to seven digits: column 12
    // becomes C0000012.
    std::snprintf(tmp, sizeof tmp, "C%07d", j);
    std::strcpy(name, tmp);
    return 0;
  }
  return rc;
}

int spc_smps_row_name(KXmodel model, int i, char *name) {
  if (!model || !name) return KXERR_ILLEGAL_NULL_POINTER;
  // The three bound codes share one name, that of the bound set, since they stand for kinds of
  // bound and not for rows of the model.
  if (i == KX_ROW_FIXED_BOUND || i == KX_ROW_LOWER_BOUND || i == KX_ROW_UPPER_BOUND) {
    if (!fits(model->pszBndName)) return KXERR_ERROR_IN_INPUT;
    std::strcpy(name, model->pszBndName && model->pszBndName[0] ? model->pszBndName : "BND1");
    return 0;
  }
  if (i == KX_ROW_OBJECTIVE) {
    if (!fits(model->pszObjName)) return KXERR_ERROR_IN_INPUT;
    std::strcpy(name, model->pszObjName && model->pszObjName[0] ? model->pszObjName : "OBJ1");
    return 0;
  }
  if (i < 0) return KXERR_ROW_INDEX_OUT_OF_RANGE;
  if (!fits_at(model->paiConNameOfs, model->pachConNames, model->nCons, i))
    return KXERR_ERROR_IN_INPUT;
  const int rc = KXgetConstraintNamei(model, i, name);
  if (rc == KXERR_INFORMATION_NOT_AVAILABLE) {
    char tmp[16];
    std::snprintf(tmp, sizeof tmp, "R%07d", i);
    std::strcpy(name, tmp);
    return 0;
  }
  return rc;
}

// Returns an error when the model or its core has quadratic terms. Both are looked at because
// either may hold them. A null record or an instruction-list core passes.
int spc_refuse_quadratic_core(const StocData *s) {
  if (!s || (s->stoc.sflags & SP_SF_ILIST)) return 0;
  const KXmodel host = s->model, core = s->stoc.core;
  if ((host && host->nQCnnz > 0) || (core && core->nQCnnz > 0)) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  return 0;
}

// Stricter form of the check above: cones are refused as well as quadratic terms, with the same
// exemption for instruction-list cores.
int spc_refuse_core_for_deteq(const StocData *s) {
  const int rc = spc_refuse_quadratic_core(s);
  if (rc || !s || (s->stoc.sflags & SP_SF_ILIST)) return rc;
  const KXmodel host = s->model, core = s->stoc.core;
  if ((host && host->nCones > 0) || (core && core->nCones > 0)) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  return 0;
}
