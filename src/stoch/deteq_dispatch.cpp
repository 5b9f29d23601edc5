// The deterministic equivalent of a requested kind: built on first use and kept in the
// event tree, timed, named, and polled at its start and end.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "model/model.h"
#include "stoch/deteq.h"
#include "stoch/deteq_ilist.h"
#include "stoch/event_tree_ops.h"
#include "stoch/scenario_services.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_services.h"
#include "model/model_life.h"

namespace {

// Returns a reference, so the caller sees the model that a builder stores in the tree and can
// delete it there. Any kind other than the first two gives the chance slot, so the kind must be
// checked beforehand.
KXmodel &slot_of(StocData *s, int kind) {
  EventTree &t = s->tree;
  return kind == SP_DETEQ_IMPLICIT ? t.deteqi_model : kind == SP_DETEQ_EXPLICIT ? t.deteqe_model : t.deteqc_model;
}

int build_implicit(StocData *s, DeteqNames *names) {
  StocStruct *st = &s->stoc;
  const EventTree *tree = &s->tree;
  int cols = 0, rows = 0;
  int rc = sp_get_info(s, 2230, -1, &cols);
  if (!rc) rc = sp_get_info(s, 2232, -1, &rows);
  if (rc) return rc;
  sp_log(s, 1, "\nBuilding implicit deterministic equivalent (deteqi)... ");
  // Instruction-list cores are refused here; of the two builders in this unit, build_explicit is
  // the one that handles them.
  if (st->sflags & SP_SF_ILIST) return KXERR_FEATURE_NOT_YET_SUPPORTED;
  if (!tree->node_parent || !tree->stage_node_beg) return KXERR_INFORMATION_NOT_AVAILABLE;
  std::vector<int> path;
  // Stage by stage from the root, because the root's call creates the model that later nodes add
  // their rows to.
  for (int t = 0; t < st->nstages; ++t)
    for (int k = tree->stage_node_beg[t]; k < tree->stage_node_beg[t + 1]; ++k) {
      path.clear();
      // Climbs from the node to the root, whose parent is negative. The length limit ends the walk
      // if the parent links form a loop.
      for (int q = k; q >= 0 && static_cast<int>(path.size()) <= st->nstages; q = tree->node_parent[q]) path.push_back(q);
      // A node of stage t has t + 1 nodes on its path, itself included: 3 for stage 2. Another
      // length means the tree is inconsistent.
      if (static_cast<int>(path.size()) != t + 1) return KXERR_INTERNAL_ERROR;
      rc = spc_build_deteqi(s, t, path.data(), static_cast<int>(path.size()), names);
      if (rc) return rc;
    }
  return 0;
}

int load_master(StocData *s, DeteqIlist *d) {
  return KXloadInstruct(s->tree.deteqe_model, d->nCons, d->nObjs, d->nVars, d->nNumbers, d->objSense, d->conType,
                        d->varType, d->code, d->codeLength, nullptr, d->numbers, nullptr, d->objBegin, d->objLength,
                        d->conBegin, d->conLength, d->lower, d->upper);
}

int build_explicit(StocData *s, DeteqNames *names) {
  StocStruct *st = &s->stoc;
  int cols = 0, rows = 0, S = 0;
  int rc = sp_get_info(s, 2234, -1, &cols);
  if (!rc) rc = sp_get_info(s, 2236, -1, &rows);
  if (rc) return rc;
  sp_log(s, 1, "\nBuilding explicit deterministic equivalent (deteqe)... ");
  rc = sp_get_info(s, 2220, -1, &S);
  if (rc) return rc;
  if (!(st->sflags & SP_SF_ILIST)) {
    for (int j = 0; j < S && !rc; ++j) rc = spc_build_deteqe_lp(s, j, names);
    // The non-anticipativity rows follow all S copies of the core; load_names relies on this order
    // when it numbers them.
    return rc ? rc : spc_add_nac_rows(s);
  }
  // With add_mpi at 0 the copies are gathered in one list and loaded in a single call; otherwise
  // scenario after scenario is built by its own call.
  if (s->opt.add_mpi == 0) {
    sp_log(s, 1, "\nConstructing master instruction list (deteqe)... ");
    DeteqIlist *d = spc_new_deteq_ilist(s, &rc);
    for (int j = 0; j < S && !rc; ++j) rc = spc_build_deteqe_master(s, j, d, names);
    if (!rc) rc = load_master(s, d);
    // Reached after a failure as well, so the list is released on both paths.
    spc_free_deteq_ilist(&d);
  } else {
    for (int j = 0; j < S && !rc; ++j) rc = spc_build_deteqe_ilist(s, j, names);
  }
  if (rc) return rc;
  // Variables can be tied by column range when the stages have column starts; without them the
  // rows are built from the stage membership.
  return st->stage_col_beg ? spc_add_nac_instr_by_range(s) : spc_add_nac_instr_by_stage(s);
}

int load_names(StocData *s, KXmodel e, int kind, DeteqNames *names) {
  if (kind == SP_DETEQ_EXPLICIT) {
    int S = 0;
    const int rc = sp_get_info(s, 2220, -1, &S);
    if (rc) return rc;
    // The copies fill the first S * nrows rows. With S = 3 and 4 core rows, row 12 is named
    // NAC00000000 and row 13 NAC00000001.
    const int first = S * s->stoc.nrows;
    names->rows.resize(static_cast<size_t>(e->nCons));
    for (int i = first; i < e->nCons; ++i) {
      char b[32];
      std::snprintf(b, sizeof b, "NAC%08d", i - first);
      names->rows[static_cast<size_t>(i)] = b;
    }
  }
  // Resized before the pointers are taken, since a later resize could move the strings they point
  // to. Entries still empty are passed as null.
  names->rows.resize(static_cast<size_t>(e->nCons));
  names->cols.resize(static_cast<size_t>(e->nVars));
  KXmodel core = s->model;
  const std::string title = std::string(core->pszTitle ? core->pszTitle : "") + "_DETEQ";
  std::vector<char *> rows = names->row_ptrs(), cols = names->col_ptrs();
  return KXloadNameData(e, title.c_str(), core->pszObjName, core->pszRhsName, core->pszRngName, core->pszBndName,
                        e->nCons > 0 ? rows.data() : nullptr, e->nVars > 0 ? cols.data() : nullptr, nullptr);
}

}  // namespace

KXmodel spc_build_deteq(StocData *s, int kind, int *error) {
  int dummy = 0;
  int &err = error ? *error : dummy;
  err = 0;
  if (!s) {
    err = KXERR_ILLEGAL_NULL_POINTER;
    return nullptr;
  }
  int rc = 0;
  // The tree comes first, as the builders take its nodes, scenarios and sizes from it.
  if (!(s->flags & SP_F_TREE_BUILT)) {
    rc = spc_build_event_tree(s);
    if (rc) {
      err = rc;
      return nullptr;
    }
  }
  if (kind < SP_DETEQ_IMPLICIT || kind > SP_DETEQ_CHANCE) {
    err = KXERR_PARAMETER_OUT_OF_RANGE;
    return nullptr;
  }
  KXmodel &slot = slot_of(s, kind);
  // A kept model is returned at once, without polling or timing.
  if (slot) return slot;
  // The chance-constrained kind has its own builder and leaves before the steps below, which serve
  // the other two.
  if (kind == SP_DETEQ_CHANCE) return spc_build_deteqc(s, error);
  rc = spc_refuse_core_for_deteq(s);
  if (rc) {
    err = rc;
    return nullptr;
  }
  StocStruct *st = &s->stoc;
  // Stamped before the first poll, because spc_build_poll passes this stamp to the callback and
  // the build time is measured from it.
  s->results.start_stamp = tim_now();
  rc = spc_build_poll(s, s->model, KX_LOC_SP_DETEQ);
  for (int t = 0; !rc && t < st->nstages; ++t) rc = spc_reset_stage_values(st, t);
  int cls = 0;
  if (!rc) rc = KXgetInfo(s->model, 2002, &cls);
  if (rc) {
    err = rc;
    return nullptr;
  }
  KXenv env = nullptr;
  int linearz = 0;
  const bool haveLinearz =
      KXgetModelEnv(s->model, &env) == 0 && KXgetEnvIntParameter(env, KX_IPARAM_NLP_LINEARZ, &linearz) == 0;
  // Set to 1 for the build alone; the former value is put back below. A return added between the
  // two would leave the host's environment changed.
  if (haveLinearz) (void)KXsetEnvIntParameter(env, KX_IPARAM_NLP_LINEARZ, 1);
  DeteqNames names;
  // Running out of memory part-way must reach the clean-up below like any other
  // failure: a partly built model left in its slot would be taken for the equivalent
  // by the next solve.
  try {
    rc = kind == SP_DETEQ_IMPLICIT ? build_implicit(s, &names) : build_explicit(s, &names);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  KXmodel out = nullptr;
  if (rc) {
    // A build that failed part-way leaves nothing behind: the next request builds anew.
    mdl_delete_kept(&slot);
  } else {
    // The builders stored the model in the tree, so the slot reference now shows it.
    out = slot;
    // Names are loaded at higher name levels only. If this fails, the model stays in its slot and
    // is returned together with the error.
    if (s->opt.namedata_level > 2) rc = load_names(s, out, kind, &names);
    s->results.cur_stamp = tim_now();
    s->results.build_time = tim_to_seconds(tim_diff(s->results.cur_stamp, s->results.start_stamp));
    sp_log(s, 1, "\nDone building deterministic equivalent, time: %.2f secs \n", s->results.build_time);
  }
  if (haveLinearz) (void)KXsetEnvIntParameter(env, KX_IPARAM_NLP_LINEARZ, linearz);
  if (out) {
    s->results.cur_stamp = tim_now();
    s->results.build_time = tim_to_seconds(tim_diff(s->results.cur_stamp, s->results.start_stamp));
    // Polled with the finished model. An interrupt here sets the error but does not discard the
    // model, and an earlier error is not overwritten.
    const int end = spc_build_poll(s, out, KX_LOC_SP_DETEQ_END);
    if (!rc) rc = end;
  }
  // The scenarios' stage values were moved by the build.
  st->cur_scen = -1;
  spc_forget_cached_slacks(s);
  err = rc;
  return out;
}
