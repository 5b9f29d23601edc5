// The chance-constrained equivalent: the checks that the program fits it, the
// realization set of every chance constraint, the scenario builders (linear or
// instruction-list core), the stages of its rows and columns for the staged solve, and
// the timing and polls of the build.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "model/model.h"
#include "runtime/avl.h"
#include "stoch/deteq.h"
#include "stoch/deteq_ilist.h"
#include "stoch/element_locate.h"
#include "stoch/event_tree_ops.h"
#include "stoch/outcome_key.h"
#include "stoch/scenario_services.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_services.h"
#include "model/model_life.h"

// Gathers the current values of the parameters in constraint k's rows, each parameter once, in the
// order the rows and their slots first meet it. That order is the same for every scenario, so two
// keys of one constraint can be compared value by value: slots {4,7} and {7,9} give (v4, v7, v9).
// The scenario must already be set in the core, and marks must come in all zero with an entry for
// each parameter.
int spc_collect_cc_key(StocData *s, int k, std::vector<int> *marks, std::vector<double> *key) {
  const ChanceConstraint &cc = s->chance.items[k];
  StocStruct *st = &s->stoc;
  const StocParList *pl = s->spars;
  const SparSlotTable *slots = s->spar_slots;
  if (!pl || !slots || !slots->slots) return KXERR_INTERNAL_ERROR;
  key->clear();
  std::vector<int> taken;
  int rc = 0;
  for (int p = 0; p < cc.nrows && !rc; ++p) {
    const int r = spc_cc_row(s, cc.rows[p]);
    const IdxValList *l = r >= 0 && r < slots->nrows ? slots->slots[r] : nullptr;
    if (!l) {
      rc = KXERR_INTERNAL_ERROR;
      break;
    }
    for (int e = 0; e < l->count; ++e) {
      const int q = l->idx[e];
      if (q < 0 || q >= pl->count || static_cast<size_t>(q) >= marks->size()) {
        rc = KXERR_INTERNAL_ERROR;
        break;
      }
      if ((*marks)[static_cast<size_t>(q)]) continue;
      double v = 0.0;
      rc = spc_get_core_value(st, pl->block[q], pl->pos[q], pl->kind[q], &v);
      if (rc) break;
      key->push_back(v);
      (*marks)[static_cast<size_t>(q)] = 1;
      taken.push_back(q);
    }
  }
  // Only the marks set here are cleared, and after an error too, because the caller reuses one
  // array for all constraints and scenarios; a mark left at 1 would drop that parameter from the
  // next key.
  for (int q : taken) (*marks)[static_cast<size_t>(q)] = 0;
  return rc;
}

// Drops what a build left in the chance constraints: realization trees, scenario-to-indicator maps
// and counts. It runs before a build fills them and again after a failed one, so it accepts
// constraints that hold no tree.
void spc_reset_chance_work(StocData *s) {
  ChanceSet &c = s->chance;
  for (int k = 0; c.items && k < c.count; ++k) {
    ChanceConstraint &cc = c.items[k];
    if (cc.outcomes) avl_destroy(cc.outcomes);
    cc.outcomes = nullptr;
    mem_free(&cc.scen_col);
    cc.nscen = 0;
    cc.companion_row = 0;
  }
}

namespace {

// A stochastic parameter in the objective: the equivalent keeps the first scenario's
// objective, so such a program does not fit it.
int objective_check(const StocData *s) {
  // When the parameter table exists it decides alone; the parameter list is consulted only without
  // it.
  const SparTable *t = s->stoc.spar_table;
  if (t) {
    for (int k = 0; k < t->count; ++k)
      if (t->entries[k].nobj_occ > 0) return KXERR_MODEL_DATA_INCONSISTENT;
    return 0;
  }
  const StocParList *pl = s->spars;
  for (int k = 0; pl && k < pl->count; ++k)
    if (pl->kind[k] == SP_KIND_OBJECTIVE) return pl->block[k] < 0 ? KXERR_INTERNAL_ERROR : KXERR_MODEL_DATA_INCONSISTENT;
  return 0;
}

// The realization sets and per-scenario indicator columns, fresh.
int prepare_constraints(StocData *s, int S) {
  // Earlier trees must go first, or their weights would be added to those of the new build.
  spc_reset_chance_work(s);
  const SparSlotTable *slots = s->spar_slots;
  for (int k = 0; k < s->chance.count; ++k) {
    ChanceConstraint &cc = s->chance.items[k];
    for (int p = 0; p < cc.nrows; ++p) {
      const int r = spc_cc_row(s, cc.rows[p]);
      // spc_collect_cc_key needs a slot list for every row of the constraint, so a missing one
      // ends the build before any scenario is written.
      if (!slots || !slots->slots || r < 0 || r >= slots->nrows || !slots->slots[r]) return KXERR_INTERNAL_ERROR;
    }
    cc.outcomes = avl_create(sp_outcome_key_cmp, sp_outcome_key_id, sp_outcome_key_copy, sp_outcome_key_release,
                             sp_outcome_key_dup, sp_outcome_key_alloc, sp_outcome_key_free);
    if (!cc.outcomes || sp_calloc(&cc.scen_col, S > 0 ? S : 1)) return KXERR_NOT_ENOUGH_MEMORY;
    cc.nscen = S;
  }
  return 0;
}

int ensure_cc_pool_values(StocData *s) {
  for (int k = 0; k < s->chance.count; ++k) {
    const int rc = spc_pool_add_value(&s->stoc, 1.0 - s->chance.items[k].prob);
    if (rc) return rc;
  }
  return 0;
}

int load_ilist(StocData *s, DeteqIlist *d) {
  KXmodel e = s->tree.deteqc_model;
  int rc = KXloadInstruct(e, d->nCons, d->nObjs, d->nVars, d->nNumbers, d->objSense, d->conType, d->varType, d->code,
                          d->codeLength, nullptr, d->numbers, nullptr, d->objBegin, d->objLength, d->conBegin,
                          d->conLength, d->lower, d->upper);
  return rc;
}

// Names the loaded equivalent; a core titled PLAN with tag CCDETEQ becomes PLAN_CCDETEQ, cut at
// 511 characters. The name lists were sized for the largest possible model, so they are brought to
// the actual counts before the pointers are taken.
int load_names(StocData *s, DeteqNames *names, const char *tag) {
  KXmodel core = s->model, e = s->tree.deteqc_model;
  char title[512];
  std::snprintf(title, sizeof title, "%s_%s", core->pszTitle ? core->pszTitle : "", tag);
  names->rows.resize(static_cast<size_t>(e->nCons));
  names->cols.resize(static_cast<size_t>(e->nVars));
  std::vector<char *> rows = names->row_ptrs(), cols = names->col_ptrs();
  return KXloadNameData(e, title, core->pszObjName, core->pszRhsName, core->pszRngName, core->pszBndName,
                        e->nCons > 0 ? rows.data() : nullptr, e->nVars > 0 ? cols.data() : nullptr, nullptr);
}

// Gives the core columns and the rows before the last K stage 1, and the rest stage 0. This relies
// on the builders appending indicators after the core columns and probability rows at the very
// end: with n = 3, 6 columns, 10 rows and K = 1, columns 3 to 5 and row 9 are in stage 0.
int set_stages(StocData *s) {
  KXmodel e = s->tree.deteqc_model;
  ChanceSet &c = s->chance;
  const int rows = e->nCons, cols = e->nVars, n = s->stoc.ncols, K = c.count;
  mem_free(&c.deteqc_row_stage);
  mem_free(&c.deteqc_col_stage);
  c.deteqc_nrows = c.deteqc_ncols = 0;
  if (sp_calloc(&c.deteqc_row_stage, rows > 0 ? rows : 1) || sp_calloc(&c.deteqc_col_stage, cols > 0 ? cols : 1))
    return KXERR_NOT_ENOUGH_MEMORY;
  for (int q = 0; q < cols; ++q) c.deteqc_col_stage[q] = q < n ? 1 : 0;
  for (int r = 0; r < rows; ++r) c.deteqc_row_stage[r] = r < rows - K ? 1 : 0;
  // The sizes are set only once both arrays are filled. solve_staged compares them with the model
  // it is given and refuses one of other dimensions.
  c.deteqc_nrows = rows;
  c.deteqc_ncols = cols;
  return 0;
}

// Steps 6 to 15 of the build; *built tells whether the scenario builders finished.
int build(StocData *s, DeteqNames *names, bool *polled, bool *built) {
  StocStruct *st = &s->stoc;
  int S = 0, R1 = 0, R2 = 0, T = 0, stocRows = 0;
  int rc = sp_get_info(s, 2220, -1, &S);
  if (!rc) rc = sp_get_info(s, 2300, -1, &R1);
  if (!rc) rc = sp_get_info(s, 2310, -1, &stocRows);
  // A mismatch is refused before the clock starts and before the first poll, so the caller then
  // makes no closing poll either.
  if (!rc && stocRows != R1) rc = KXERR_STOCHASTIC_ROWS_NOT_IN_CHANCE_CONSTRAINTS;
  if (!rc) rc = sp_get_info(s, 2309, -1, &R2);
  if (!rc) rc = sp_get_info(s, 2222, -1, &T);
  if (rc) return rc;
  // The stamp has to be taken before polled is set, since the caller measures the build time from
  // it whenever polled is true.
  s->results.start_stamp = tim_now();
  *polled = true;
  rc = spc_build_poll(s, s->model, KX_LOC_SP_DETEQ);
  for (int t = 0; !rc && t < T; ++t) rc = spc_reset_stage_values(st, t);
  int cls = 0;
  if (!rc) rc = KXgetInfo(s->model, 2002, &cls);
  if (rc) return rc;
  const int K = s->chance.count, n = st->ncols, m = st->nrows;
  // The m core rows already hold the R1 rows once, hence S - 1 further copies. With S = 100, R1 =
  // 2, R2 = 1, m = 5 and K = 1 this gives 198 + 100 + 5 + 1 = 304 rows. Scenarios that share a
  // realization share its rows and indicator, so the model can turn out smaller. The 64-bit
  // products let the int limit be tested before the casts below.
  const long long M = static_cast<long long>(S - 1) * R1 + static_cast<long long>(S) * R2 + m + K;
  const long long N = K + static_cast<long long>(S) * K + n;
  if (M > 0x7fffffff || N > 0x7fffffff) return KXERR_NOT_ENOUGH_MEMORY;
  // The builders store names by row and column index without growing the lists, so the sizing
  // comes before the first scenario.
  if (s->opt.namedata_level > 2) names->size_to(static_cast<int>(M), static_cast<int>(N));
  sp_log(s, 1, "\nBuilding chance-constrained deterministic equivalent (deteqc)... ");
  std::vector<int> marks(static_cast<size_t>(s->spars ? s->spars->count : 0) + 1, 0);
  if (K > 0) {
    sp_log(s, 1, "\nBuilding spar list for each chance-constraint... ");
    rc = prepare_constraints(s, S);
    if (rc) return rc;
    sp_log(s, 1, "Ok. ");
  }
  if (!(st->sflags & SP_SF_ILIST)) {
    for (int j = 0; j < S && !rc; ++j) rc = spc_build_deteqc_lp(s, j, names, &marks);
    if (rc) return rc;
  } else {
    sp_log(s, 1, "\nConstructing master instruction list (deteqc-ilist)... ");
    rc = ensure_cc_pool_values(s);
    if (rc) return rc;
    DeteqIlist *d = spc_new_deteq_ilist(s, &rc);
    if (!rc && d) rc = spc_pool_index(st, s->opt.bigm, &d->bigMIndex);
    // Scenarios must run in ascending order: number 0 writes the shared part and number S - 1 the
    // probability rows.
    for (int j = 0; j < S && !rc; ++j) rc = spc_build_deteqc_ilist(s, j, d, names, &marks);
    if (!rc) rc = load_ilist(s, d);
    // The record is released before rc is tested, so a failed scenario or load frees it as well.
    spc_free_deteq_ilist(&d);
    if (rc) return rc;
  }
  *built = true;
  // The model now counts as built: an error from the names or stages, other than lack of memory,
  // is reported but leaves the model in its slot.
  if (st->sflags & SP_SF_ILIST && s->opt.namedata_level > 2) {
    rc = load_names(s, names, "CCDETEQ");
    if (rc) return rc;
  }
  rc = set_stages(s);
  if (rc) return rc;
  s->results.cur_stamp = tim_now();
  s->results.build_time = tim_to_seconds(tim_diff(s->results.cur_stamp, s->results.start_stamp));
  sp_log(s, 1, "\nDone building deterministic equivalent, time: %.2f secs \n", s->results.build_time);
  return 0;
}

}  // namespace

// Returns the kept equivalent or builds one. The error and the model are separate results: a late
// error can come back together with a model, so callers have to test both.
KXmodel spc_build_deteqc(StocData *s, int *error) {
  int dummy = 0;
  int &err = error ? *error : dummy;
  err = 0;
  if (!s) {
    err = KXERR_ILLEGAL_NULL_POINTER;
    return nullptr;
  }
  if (s->chance.count == 0) {
    err = KXERR_NO_CHANCE_CONSTRAINTS_LOADED;
    return nullptr;
  }
  if (s->chance.ntype1 > 0) sp_log(s, 2, "\nDetected %d probabilistic objective(s)...", s->chance.ntype1);
  int rc = spc_refuse_core_for_deteq(s);
  if (!rc) rc = objective_check(s);
  if (!rc && !(s->flags & SP_F_TREE_BUILT)) rc = spc_build_event_tree(s);
  if (rc) {
    err = rc;
    return nullptr;
  }
  // The checks above run even when an equivalent is kept; only the build is skipped.
  if (s->tree.deteqc_model) return s->tree.deteqc_model;
  KXenv env = nullptr;
  int linearz = 0;
  bool haveLinearz = KXgetModelEnv(s->model, &env) == 0 && KXgetEnvIntParameter(env, KX_IPARAM_NLP_LINEARZ, &linearz) == 0;
  // The environment's setting is changed for the build alone and put back after the try block,
  // which a caught memory failure reaches too.
  if (haveLinearz) (void)KXsetEnvIntParameter(env, KX_IPARAM_NLP_LINEARZ, 1);
  DeteqNames names;
  bool polled = false, built = false;
  // Running out of memory part-way, in the build or in the steps after it (names,
  // stages), must reach the clean-up below: a partly made model left in its slot would
  // be taken for the equivalent by the next solve.
  try {
    rc = build(s, &names, &polled, &built);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (haveLinearz) (void)KXsetEnvIntParameter(env, KX_IPARAM_NLP_LINEARZ, linearz);
  if (!built || rc == KXERR_NOT_ENOUGH_MEMORY) {
    // A build that stopped part-way leaves nothing behind: the next request builds anew.
    mdl_delete_kept(&s->tree.deteqc_model);
    spc_reset_chance_work(s);
  } else if (polled && s->tree.deteqc_model) {
    s->results.cur_stamp = tim_now();
    s->results.build_time = tim_to_seconds(tim_diff(s->results.cur_stamp, s->results.start_stamp));
    const int end = spc_build_poll(s, s->tree.deteqc_model, KX_LOC_SP_DETEQ_END);
    // An error of the build outranks the answer of the closing poll.
    if (!rc) rc = end;
  }
  spc_forget_cached_slacks(s);
  err = rc;
  return s->tree.deteqc_model;
}
