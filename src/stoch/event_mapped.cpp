// Events on the stochastic parameters of an instruction-list core that was mapped onto
// LP elements: each parameter is expanded into the elements it maps to before the
// ordinary adders store anything.
#include "stoch/event_mapped.h"

#include <vector>

#include "stoch/element_locate.h"
#include "stoch/event_add.h"
#include "stoch/stoc_data.h"

namespace {

// Occurrences of parameter k in the working code.
int occurrences(const StocStruct *st, int k) {
  // The map of a parameter must list as many elements as this sum, one for each place the
  // parameter stands in the code.
  const SparEntry &e = st->spar_table->entries[k];
  return e.nobj_occ + e.nrow_occ;
}

// Every element of parameter k's map with value v, with the element's sign unless v is
// a factor.
void add_elements(PendingRealization *z, const SparMap &m, double v, int rule) {
  // Only the side of zero of a map sign counts: anything below 0.0 becomes -1 and the rest 1, so a
  // magnitude stored there never scales the value. The rule then decides whether that sign is
  // applied.
  for (int e = 0; e < m.count; ++e) {
    z->rows.push_back(m.rows[e]);
    z->cols.push_back(m.cols[e]);
    z->values.push_back(v * sp_outcome_sign(m.signs[e] < 0.0 ? -1.0 : 1.0, rule));
  }
}

int elements_of(const PendingBlock &b) {
  int n = 0;
  for (const PendingRealization &z : b.realz) n += static_cast<int>(z.rows.size());
  return n;
}

// Adds the pending block through the ordinary path.
int add_expanded(StocStruct *st, const PendingBlock &b) {
  // While expanding is set, the adders take the elements as they are; without it the elements of a
  // mapped core would be expanded again. It is cleared before rc is returned, so a failed add does
  // not leave it set.
  StocParList *pl = st->back->spars;
  pl->expanding = 1;
  const int rc = sp_add_pending_block(st->back, b);
  pl->expanding = 0;
  return rc;
}

int transcription_failed(StocStruct *st) {
  sp_log(st->back, 1, "\nFailed to transcribe stochastic instructions into LP matrix...\n");
  return KXERR_INTERNAL_ERROR;
}

}  // namespace

// The parameter becomes one joint event because its elements must move together. With values 4 and
// 6 and a map of three positive elements under a replacing rule, realization 0 holds three 4s and
// realization 1 three 6s.
int sp_mapped_discrete(StocStruct *st, EventTree *, int k, int n, const double *probs,
                       const double *values, int rule) {
  const SparTable *t = st->spar_table;
  if (!t) return KXERR_ILLEGAL_NULL_POINTER;
  // k indexes both the parameter table and the maps, so it is checked against both lengths before
  // either is read.
  if (k < 0 || k >= t->count || k >= st->back->spars->nmaps)
    return KXERR_INVALID_STOCHASTIC_PARAMETER_INDEX;
  if (n > 0 && (!probs || !values)) return KXERR_ILLEGAL_NULL_POINTER;
  const int stage = t->entries[k].stage;
  // A parameter without a stage is not refused here: the record is flagged, and the stage value
  // goes on to the adder unchanged.
  if (stage == SP_NO_STAGE) st->sflags |= SP_SF_SPAR_NO_STAGE;
  const SparMap &m = st->back->spars->maps[k];
  // A parameter with one objective and two row occurrences needs a map of three elements. With
  // fewer, part of the model would keep the old value.
  if (m.count != occurrences(st, k)) return transcription_failed(st);
  PendingBlock b;
  b.rule = rule;
  b.type = SP_EVENT_BLOCKS;
  b.stage = stage;
  // A negative n is taken as zero, since the cast to size_t would otherwise ask for a huge vector;
  // the loop below then does nothing.
  b.realz.resize(static_cast<size_t>(n > 0 ? n : 0));
  for (int r = 0; r < n; ++r) {
    b.realz[r].prob = probs[r];
    add_elements(&b.realz[r], m, values[r], rule);
  }
  return add_expanded(st, b);
}

// starts must hold nRealz + 1 entries and probs nRealz. Realization r owns the entries from
// starts[r] up to, but not including, starts[r + 1]: with starts 0, 2, 3 the first lists two
// parameters and the second one.
int sp_mapped_blocks(StocStruct *st, EventTree *, int stage, int nRealz, const double *probs,
                     const int *starts, const int *stvs, const double *values, int rule) {
  const SparTable *t = st->spar_table;
  if (!t) return KXERR_ILLEGAL_NULL_POINTER;
  PendingBlock b;
  b.rule = rule;
  b.type = SP_EVENT_BLOCKS;
  b.stage = stage;
  b.realz.resize(static_cast<size_t>(nRealz));
  int expected = 0;
  for (int r = 0; r < nRealz; ++r) {
    const int n = starts[r + 1] - starts[r];
    if (n < 0 || starts[r] < 0) return KXERR_PARAMETER_OUT_OF_RANGE;
    if (n > 0 && (!stvs || !values)) return KXERR_ILLEGAL_NULL_POINTER;
    b.realz[r].prob = probs[r];
    for (int e = 0; e < n; ++e) {
      const int k = stvs[starts[r] + e];
      if (k < 0 || k >= t->count || k >= st->back->spars->nmaps) return KXERR_INDEX_OUT_OF_RANGE;
      add_elements(&b.realz[r], st->back->spars->maps[k], values[starts[r] + e], rule);
      // Counted for each listing, so a parameter named in two realizations adds its occurrences
      // twice, just as its elements are added twice to the block.
      expected += occurrences(st, k);
    }
  }
  if (elements_of(b) != expected) return transcription_failed(st);
  return add_expanded(st, b);
}

int sp_mapped_param(StocStruct *st, EventTree *tree, int k, int code, int nParams,
                    const double *params, int rule) {
  const SparTable *t = st->spar_table;
  if (!t) return KXERR_ILLEGAL_NULL_POINTER;
  if (k < 0 || k >= t->count || k >= st->back->spars->nmaps)
    return KXERR_INVALID_STOCHASTIC_PARAMETER_INDEX;
  if (nParams > 3) return KXERR_ERROR_IN_INPUT;
  const SparMap &m = st->back->spars->maps[k];
  if (m.count > 1) {
    sp_log(st->back, 1, "\n*** Warning: Continuous stoc param %d appears in %d places in instruction list.",
           k, m.count);
    sp_log(st->back, 1, "\n*** Warning: Multiple occurences will be treated as independent in matrix model.");
  }
  // The tree length before the first add is the rollback mark. If the tree holds 4 events and the
  // third element fails, the two events already added are dropped and the tree is back at 4.
  StocParList *pl = st->back->spars;
  const int keep = tree->nevents;
  for (int e = 0; e < m.count; ++e) {
    pl->expanding = 1;
    // The element's row and column locate the event, while k stays the parameter it belongs to.
    const int rc = sp_read_param_indep(st, tree, m.rows[e], m.cols[e], k, code, nParams, params, rule);
    pl->expanding = 0;
    if (rc) {
      sp_drop_events_from(tree, keep);
      return rc;
    }
  }
  return 0;
}

// starts gets one entry more than there are realizations: element counts 2, 0 and 1 give 0, 2, 2,
// 3, so an empty realization shows as two equal neighbours.
int sp_add_pending_block(StocData *s, const PendingBlock &block) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  const int n = static_cast<int>(block.realz.size());
  std::vector<int> starts{0}, rows, cols;
  std::vector<double> probs, values;
  for (const PendingRealization &z : block.realz) {
    probs.push_back(z.prob);
    rows.insert(rows.end(), z.rows.begin(), z.rows.end());
    cols.insert(cols.end(), z.cols.begin(), z.cols.end());
    values.insert(values.end(), z.values.begin(), z.values.end());
    starts.push_back(static_cast<int>(rows.size()));
  }
  const bool empty = rows.empty();
  return spc_add_block_event(&s->stoc, &s->tree, block.stage, n, probs.empty() ? nullptr : probs.data(),
                             starts.data(), empty ? nullptr : rows.data(), empty ? nullptr : cols.data(),
                             empty ? nullptr : rows.data(), empty ? nullptr : values.data(), block.rule);
}
