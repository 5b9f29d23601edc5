// The loaded random data read back: events by kind, explicit scenarios and chance
// constraints, with their elements at public locations in the model's own numbering.
#include <vector>

#include "model/model.h"
#include "runtime/guard.h"
#include "stoch/scenario_model.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_query.h"

namespace {


// The k-th event whose data of the kind is set; null when k is out of range.
const StocEvent *kth_event(const EventTree *t, int kind, int k) {
  int seen = 0;
  for (int e = 0; e < t->nevents; ++e) {
    const StocEvent &ev = t->events[e];
    const bool match = kind == 0 ? ev.discrete != nullptr : kind == 1 ? ev.param != nullptr : ev.block != nullptr;
    // The counter advances only on a match, because the left operand is tested first. With events
    // block, discrete, block and kind 2, k = 1, the first block compares 0, the discrete event is
    // passed over and the third event compares 1 and is returned.
    if (match && seen++ == k) return &ev;
  }
  return nullptr;
}

// Tests the model's own record; the getters call it first and then read whichever record
// sampled_or_own hands them.
int check_record(KXmodel m) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (!m->pStocData) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  return 0;
}

// What the two independent-event getters share: the event's rule, type and stage, and
// the public location of the element it changes.
int write_event_fields(const StocData *s, const StocEvent *ev, const ElemLoc &loc, int *piModifyRule,
                       int *pnDistType, int *piStage, int *piRow, int *pjCol, int *piStv) {
  // Rule, type and stage go out before the location is decoded, so they are already written when
  // the decoding fails; row, column and parameter are written only on success.
  if (piModifyRule) *piModifyRule = ev->rule;
  if (pnDistType) *pnDistType = ev->type;
  if (piStage) *piStage = ev->stage;
  int r = 0, c = 0, param = 0;
  const int rc = sp_public_location(&s->stoc, loc.block, loc.pos, loc.kind, &r, &c, &param);
  if (rc) return rc;
  if (piRow) *piRow = r;
  if (pjCol) *pjCol = c;
  if (piStv) *piStv = param;
  return 0;
}

}  // namespace

// Public location of (b, p, kind) mapped back to the model's order; for an
// instruction-list core the column is -8 and *param the parameter index.
int sp_public_location(const StocStruct *st, int b, int p, int kind, int *row, int *col, int *param) {
  int r = 0, c = 0;
  // Occurrence 0 is asked for, so a parameter used in several rows is reported at its first
  // recorded occurrence.
  const int rc = sp_decode_location(st, b, p, kind, 0, &r, &c);
  if (rc) return rc;
  // The decoded position counts in stage order once the core has been reordered; the order arrays
  // lead back to the host's numbering. An unordered core needs no mapping.
  if ((st->sflags & SP_SF_ORDERED) && st->row_order && st->col_order) {
    // Negative values are codes, such as the one for the right-hand side column, and must not be
    // used as an index into the order arrays.
    if (r >= 0) r = st->row_order[r];
    // For an instruction element c holds the parameter index, which the column order must leave
    // alone.
    if (c >= 0 && kind != SP_KIND_INSTRUCTION) c = st->col_order[c];
  }
  // The parameter output is written only for an instruction-list core. Otherwise it keeps what the
  // caller put there, so callers set it beforehand.
  if (st->sflags & SP_SF_ILIST) {
    *param = c;
    c = KX_COL_STOC_PARAM;
  }
  *row = r;
  *col = c;
  return 0;
}

// Turns a stored element address into row and column in the core's stored order. Kind decides how
// p is read: parameter index, entry number within the block, row within the stage or column within
// the stage. The occurrence q matters only for instruction elements.
int sp_decode_location(const StocStruct *st, int b, int p, int kind, int q, int *row, int *col) {
  if (!st || !row || !col) return KXERR_ILLEGAL_NULL_POINTER;
  // An invalid block is not an error yet: the stage offsets just become 0, and only matrix entries
  // insist on a real block.
  const bool validBlock = st->blocks && b >= 0 && b < st->nblocks;
  const int rs = validBlock ? st->blocks[b].rstage : 0, cs = validBlock ? st->blocks[b].cstage : 0;
  const int rbeg = st->stage_row_beg && validBlock ? st->stage_row_beg[rs] : 0;
  const int cbeg = st->stage_col_beg && validBlock ? st->stage_col_beg[cs] : 0;
  if (kind == SP_KIND_INSTRUCTION) {
    const SparTable *t = st->spar_table;
    if (!t || p < 0 || p >= t->count) return KXERR_INVALID_STOCHASTIC_PARAMETER_INDEX;
    const SparEntry &e = t->entries[p];
    if (e.nrow_occ <= -999) return KXERR_PARAMETER_OUT_OF_RANGE;
    *col = p;
    if (e.nrow_occ <= 0) {
      // A parameter of the objective alone.
      *row = KX_ROW_OBJECTIVE;
      return 0;
    }
    // Any q below 1 means the first occurrence; valid values end at nrow_occ - 1.
    const int occ = q < 1 ? 0 : q;
    if (occ >= e.nrow_occ) return KXERR_PARAMETER_OUT_OF_RANGE;
    const int pos = e.row_occ[occ];
    // Instruction positions below icode_len belong to the objective's code; the rows' programs are
    // searched only from there on.
    if (pos < st->icode_len) {
      *row = KX_ROW_OBJECTIVE;
      return 0;
    }
    // Picks the first row whose program ends beyond pos, which relies on the programs lying in row
    // order. With begins 10 and 16 and lengths 6 and 4, pos 17 fails 17 < 16 for row 0 and passes
    // 17 < 20 for row 1.
    for (int r = 0; st->iprog_beg && st->iprog_b && r < st->nrows; ++r)
      if (pos < st->iprog_beg[r] + st->iprog_b[r]) {
        *row = r;
        return 0;
      }
    return KXERR_INSTRUCTION_LIST_INCORRECT_ELEMENTS;
  }
  // A kind of 0 or more is a matrix entry. Its indices are local to the block, so the first row
  // and column of the block's stages are added: local row 2 in a stage starting at row 3 gives row
  // 5.
  if (kind >= 0) {
    if (!validBlock || p < 0 || p >= st->blocks[b].nnz) return KXERR_INTERNAL_ERROR;
    *row = st->blocks[b].ent_row[p] + rbeg;
    *col = st->blocks[b].ent_col[p] + cbeg;
    return 0;
  }
  if (kind == SP_KIND_RHS) {
    *row = p + rbeg;
    *col = KX_COL_RHS;
    return 0;
  }
  if (kind == SP_KIND_OBJECTIVE && b < 0) {
    *row = b;
    *col = p;
    return KXERR_INTERNAL_ERROR;
  }
  *row = kind;
  *col = p + cbeg;
  // The other negative kinds serve as their own row code, beside a column shifted to the start of
  // its stage.
  return 0;
}

// iBlock counts block events alone, not positions in the event list. Every output is optional, so
// a first call with padProbs null can fetch the number of realizations that sizes the array for a
// second.
KXAPI int KXgetDiscreteBlocks(KXmodel pModel, int iBlock, int *pnDistType, int *piStage, int *pnRealzBlock,
                              double *padProbs, int *piModifyRule) {
  return run_guarded([&] {
    int rc = check_record(pModel);
    if (rc) return rc;
    const EventTree *t = &sampled_or_own(pModel)->tree;
    if (!t->events) return KXERR_INFORMATION_NOT_AVAILABLE;
    if (iBlock < 0 || iBlock >= t->n_block) return KXERR_INDEX_OUT_OF_RANGE;
    const StocEvent *ev = kth_event(t, 2, iBlock);
    // Guards against a block count that disagrees with the events actually holding block data.
    if (!ev || !ev->block) return KXERR_INTERNAL_ERROR;
    if (pnDistType) *pnDistType = ev->type;
    if (piStage) *piStage = ev->stage;
    if (pnRealzBlock) *pnRealzBlock = ev->block->nrealz;
    for (int r = 0; padProbs && r < ev->block->nrealz; ++r) padProbs[r] = ev->block->probs[r];
    if (piModifyRule) *piModifyRule = ev->rule;
    return 0;
  });
}

KXAPI int KXgetDiscreteBlockOutcomes(KXmodel pModel, int iBlock, int iRealz, int *pnRealz, int *paiArows,
                                     int *paiAcols, int *paiStvs, double *padVals) {
  return run_guarded([&] {
    int rc = check_record(pModel);
    if (rc) return rc;
    const StocData *s = sampled_or_own(pModel);
    const EventTree *t = &s->tree;
    if (!t->events) return KXERR_INFORMATION_NOT_AVAILABLE;
    if (iBlock < 0 || iBlock >= t->n_block) return KXERR_INDEX_OUT_OF_RANGE;
    const StocEvent *ev = kth_event(t, 2, iBlock);
    if (!ev || !ev->block) return KXERR_INTERNAL_ERROR;
    if (iRealz < 0 || iRealz >= ev->block->nrealz) return KXERR_INDEX_OUT_OF_RANGE;
    const BlockRealization &z = ev->block->realz[iRealz];
    // The size is written before the elements are decoded, so it is available even when a later
    // element fails; the array entries before the failing one are then filled too.
    if (pnRealz) *pnRealz = z.n;
    for (int k = 0; k < z.n; ++k) {
      // The preset -99 is what paiStvs receives for a core without an instruction list, where the
      // location call leaves the parameter untouched.
      int r = 0, c = 0, param = -99;
      rc = sp_public_location(&s->stoc, z.blocks[k], z.positions[k], z.kinds[k], &r, &c, &param);
      if (rc) return rc;
      if (paiArows) paiArows[k] = r;
      if (paiAcols) paiAcols[k] = c;
      if (paiStvs) paiStvs[k] = param;
      if (padVals) padVals[k] = z.values[k];
    }
    return 0;
  });
}

// iEvent counts only the events with discrete data. Probabilities and values share one index, and
// both arrays need room for the count given in pnRealizations.
KXAPI int KXgetDiscreteIndep(KXmodel pModel, int iEvent, int *pnDistType, int *piStage, int *piRow,
                             int *pjCol, int *piStv, int *pnRealizations, double *padProbs, double *padVals,
                             int *piModifyRule) {
  return run_guarded([&] {
    int rc = check_record(pModel);
    if (rc) return rc;
    const StocData *s = sampled_or_own(pModel);
    const EventTree *t = &s->tree;
    if (!t->events) return KXERR_INFORMATION_NOT_AVAILABLE;
    if (iEvent < 0 || iEvent >= t->n_indep) return KXERR_INDEX_OUT_OF_RANGE;
    const StocEvent *ev = kth_event(t, 0, iEvent);
    if (!ev || !ev->discrete) return KXERR_INTERNAL_ERROR;
    const DiscreteIndepData *d = ev->discrete;
    if (pnRealizations) *pnRealizations = d->n;
    for (int k = 0; k < d->n; ++k) {
      if (padProbs) padProbs[k] = d->probs[k];
      if (padVals) padVals[k] = d->values[k];
    }
    return write_event_fields(s, ev, d->loc, piModifyRule, pnDistType, piStage, piRow, pjCol, piStv);
  });
}

KXAPI int KXgetParamDistIndep(KXmodel pModel, int iEvent, int *pnDistType, int *piStage, int *piRow,
                              int *pjCol, int *piStv, int *pnParams, double *padParams, int *piModifyRule) {
  return run_guarded([&] {
    int rc = check_record(pModel);
    if (rc) return rc;
    const StocData *s = sampled_or_own(pModel);
    const EventTree *t = &s->tree;
    if (!t->events) return KXERR_INFORMATION_NOT_AVAILABLE;
    if (iEvent < 0 || iEvent >= t->n_cont) return KXERR_INDEX_OUT_OF_RANGE;
    const StocEvent *ev = kth_event(t, 1, iEvent);
    if (!ev || !ev->param) return KXERR_INTERNAL_ERROR;
    const ParamIndepData *d = ev->param;
    if (pnParams) *pnParams = d->nparams;
    // At most three parameters are copied, whatever count pnParams reports, so room for three is
    // enough.
    for (int k = 0; padParams && k < d->nparams && k < 3; ++k) padParams[k] = d->params[k];
    return write_event_fields(s, ev, d->loc, piModifyRule, pnDistType, piStage, piRow, pjCol, piStv);
  });
}

KXAPI int KXgetScenario(KXmodel pModel, int jScenario, int *piParentScen, int *piBranchStage, double *pdProb,
                        int *pnElems, int *paiRows, int *paiCols, int *paiStvs, double *padVals,
                        int *piModifyRule) {
  return run_guarded([&] {
    int rc = check_record(pModel);
    if (rc) return rc;
    const StocData *s = sampled_or_own(pModel);
    const EventTree *t = &s->tree;
    const StocStruct *st = &s->stoc;
    const ScenarioTable *tab = t->scen_table;
    if (!tab || jScenario < 0 || jScenario >= t->nexplicit) return KXERR_INDEX_OUT_OF_RANGE;
    const int T = st->nstages;
    // Scratch numbers of the leaves: each leaf's scenario.
    auto leaf_scenario = [&](const ScenarioNode *n) {
      for (int i = 0; i < t->nexplicit; ++i)
        if (tab->leaves[i] == n) return i;
      return 0;
    };
    const ScenarioNode *node = tab->leaves[jScenario];
    int stage = T - 1;
    // Climbs while the node is its parent's first child, since that part of the path is this
    // scenario's own. It stops at the branch node, whose parent already belongs to an earlier
    // scenario's path, or at the root.
    while (node->parent && node->parent->children[0] == node) {
      node = node->parent;
      --stage;
    }
    int candidate = 0;
    // The parent scenario is the one ending at the first leaf below the branch node's parent. Take
    // a root with children A and B, two leaves each, scenarios 0 to 3: scenario 2 climbs to B at
    // stage 1 and gets parent 0; scenario 3 stays at its leaf at stage 2 and gets parent 2.
    if (stage > 0 && node->parent) {
      const ScenarioNode *d = node->parent;
      while (d->nchildren > 0) d = d->children[0];
      candidate = leaf_scenario(d);
    } else {
      const ScenarioNode *d = node;
      while (d->nchildren > 0) d = d->children[0];
      candidate = leaf_scenario(d);
    }
    // A branch at or before the table's first stage has no parent scenario, reported as -1.
    if (piParentScen) *piParentScen = stage >= 0 && stage <= tab->first_stage ? -1 : candidate;
    if (piBranchStage) *piBranchStage = jScenario == 0 ? tab->first_stage : stage;
    if (pdProb) *pdProb = tab->leaves[jScenario]->prob;
    if (piModifyRule) *piModifyRule = 0;
    int n = 0;
    // Descending by first children leads back to this scenario's own leaf, because the climb
    // passed only through first children. Only changes from the branch node on are listed; earlier
    // ones belong to the parent scenario.
    for (const ScenarioNode *d = node;; d = d->children[0]) {
      const ScenarioChanges &c = d->changes;
      for (int k = 0; k < c.n; ++k, ++n) {
        // With an instruction list the stored position is already the parameter index, so it goes
        // out undecoded and the row and column arrays stay untouched.
        if (st->sflags & SP_SF_ILIST) {
          if (paiStvs) paiStvs[n] = c.positions[k];
        } else {
          int r = 0, col = 0, param = 0;
          rc = sp_public_location(st, c.blocks[k], c.positions[k], c.kinds[k], &r, &col, &param);
          if (rc) return rc;
          if (paiRows) paiRows[n] = r;
          if (paiCols) paiCols[n] = col;
        }
        if (padVals) padVals[n] = c.values[k];
      }
      if (d->nchildren == 0) break;
    }
    // Written only after the whole walk, so a decoding error leaves it unset. With all arrays null
    // the call serves to size them.
    if (pnElems) *pnElems = n;
    return 0;
  });
}

KXAPI int KXgetChanceConstraint(KXmodel pModel, int iChance, int *piSense, int *pnCons, int *paiCons,
                                double *pdProb, int *pnObjFlag) {
  return run_guarded([&] {
    int rc = check_record(pModel);
    if (rc) return rc;
    const ChanceSet &c = sampled_or_own(pModel)->chance;
    if (!c.items) return KXERR_INFORMATION_NOT_AVAILABLE;
    if (iChance < 0 || iChance >= c.count) return KXERR_INDEX_OUT_OF_RANGE;
    const ChanceConstraint &cc = c.items[iChance];
    if (!cc.rows || cc.nrows < 1) return KXERR_INTERNAL_ERROR;
    if (piSense) *piSense = cc.sense;
    // Fetch this count with paiCons null first: the row array must hold that many entries.
    if (pnCons) *pnCons = cc.nrows;
    for (int k = 0; paiCons && k < cc.nrows; ++k) paiCons[k] = cc.rows[k];
    if (pdProb) *pdProb = cc.prob;
    if (pnObjFlag) *pnObjFlag = cc.type;
    return 0;
  });
}

KXAPI int KXgetStocParOutcomes(KXmodel pModel, int jScenario, double *padVals, double *pdProb) {
  return run_guarded([&] {
    const int rc = check_record(pModel);
    if (rc) return rc;
    // Only the record is checked here; the scenario index and both output pointers are passed on
    // as they came.
    return spc_get_scenario_outcomes(sampled_or_own(pModel), jScenario, padVals, pdProb);
  });
}
