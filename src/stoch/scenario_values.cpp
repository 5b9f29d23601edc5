// The values of the stochastic elements in one scenario, and the benchmark values of
// the average and median scenarios written into the core.
#include <vector>

#include "stoch/element_locate.h"
#include "stoch/event_tree_ops.h"
#include "stoch/scenario_model.h"
#include "stoch/scenario_services.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_info.h"
#include "stoch/stoc_mem.h"

namespace {

// Reads what the core holds at the moment, so the wanted scenario has to be applied first. values
// needs one place per registry element.
int read_values(StocData *s, double *values) {
  StocStruct *st = &s->stoc;
  const StocParList *pl = s->spars;
  for (int k = 0; k < pl->count; ++k) {
    const int kind = pl->kind[k];
    if ((kind == SP_KIND_RHS || (kind == SP_KIND_OBJECTIVE && pl->block[k] >= 0)) && !st->stage_row_beg)
      return KXERR_INTERNAL_ERROR;
    const int rc = spc_get_core_value(st, pl->block[k], pl->pos[k], kind, &values[k]);
    if (rc) return rc;
  }
  return 0;
}

// Writes one value per registry element into the core and marks every stage as
// holding benchmark values (code -2 or -3).
int write_values(StocData *s, const double *v, int code) {
  StocStruct *st = &s->stoc;
  const StocParList *pl = s->spars;
  const bool ilist = st->icode != nullptr;
  for (int k = 0; k < pl->count; ++k) {
    const int kind = pl->kind[k];
    // An objective element with a negative block is written through the instruction code, so it is
    // refused for a core that has none.
    if (kind == SP_KIND_OBJECTIVE && pl->block[k] < 0 && !ilist) return KXERR_INTERNAL_ERROR;
    int rc = 0;
    if (kind == SP_KIND_INSTRUCTION || (kind == SP_KIND_OBJECTIVE && pl->block[k] < 0)) {
      // Instruction code refers to numbers by pool index, so the value must be in the pool
      // already; benchmark_values adds its results before it calls here.
      if (spc_pool_find(st, v[k]) < 0) return KXERR_NO_VALID_OUTCOME_VALUE;
    }
    rc = sp_write_stoc_value(st, pl->stage[k], pl->block[k], pl->pos[k], kind, v[k]);
    if (rc) return rc;
  }
  // The negative code matches no node index, and clearing cur_scen keeps spc_set_scenario from
  // taking its shortcut and leaving benchmark values in place of a scenario's.
  for (int t = 0; st->cur_nodes && t < st->nstages; ++t) st->cur_nodes[t] = code;
  st->cur_scen = -1;
  st->cur_scen_prob = -1.0;
  return 0;
}

// Average (code -2) or median (-3) values, kept in bench_values.
int benchmark_values(StocData *s, int code) {
  StocParList *pl = s->spars;
  if (!pl) return KXERR_INTERNAL_ERROR;
  int S = 0;
  int rc = sp_get_info(s, 2220, -1, &S);
  if (rc) return rc;
  // Average and median share one array, with bench_kind telling which it holds, so switching
  // between them computes the values again.
  if (pl->bench_kind == code && pl->bench_values) return write_values(s, pl->bench_values, code);
  const int n = pl->count;
  std::vector<double> sum(static_cast<size_t>(n), 0.0), cur(static_cast<size_t>(n), 0.0);
  double cum = 0.0;
  bool found = false;
  for (int j = 0; j < S && !found; ++j) {
    double p = 0.0;
    rc = spc_get_scenario_outcomes(s, j, cur.data(), &p);
    if (rc) return rc;
    if (code == -2) {
      // The probability-weighted sum: values 4 and 8 with probabilities 0.25 and 0.75 give 1 + 6 =
      // 7.
      for (int k = 0; k < n; ++k) sum[k] += p * cur[k];
    } else {
      cum += p;
      // The median is a whole scenario, not a median per element: the first one, in scenario
      // order, at which the cumulative probability reaches 0.5. With 0.3, 0.3 and 0.4 the sum is
      // 0.6 at scenario 1, and all its values are taken.
      if (cum >= 0.5) {
        sum = cur;
        found = true;
      }
    }
  }
  mem_free(&pl->bench_values);
  if (n > 0 && sp_calloc(&pl->bench_values, n)) return KXERR_NOT_ENOUGH_MEMORY;
  for (int k = 0; k < n; ++k) pl->bench_values[k] = sum[k];
  // Set only once the array is filled, so the kind describes complete values.
  pl->bench_kind = code;
  if (s->stoc.icode)
    for (int k = 0; k < n; ++k) {
      // An average need not equal any outcome, so it may be new to the pool; write_values would
      // reject it without this step.
      rc = spc_pool_add_value(&s->stoc, sum[k]);
      if (rc) return rc;
    }
  // The scenario walk left the last scenario applied: back to core values first.
  for (int t = 0; t < s->stoc.nstages; ++t) {
    rc = spc_reset_stage_values(&s->stoc, t);
    if (rc) return rc;
  }
  return write_values(s, pl->bench_values, code);
}

}  // namespace

int spc_get_scenario_outcomes(StocData *s, int j, double *values, double *prob) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!s->spars) return KXERR_INTERNAL_ERROR;
  if (!(s->flags & SP_F_TREE_BUILT)) return KXERR_INFORMATION_NOT_AVAILABLE;
  double p = 0.0;
  // Leaves scenario j applied to the core, which benchmark_values has to undo after its loop.
  int rc = spc_apply_scenario(s, j, &p);
  if (rc) return rc;
  int S = 0;
  rc = sp_get_info(s, 2220, -1, &S);
  if (rc) return rc;
  // A null values asks for the probability alone. prob is written only when everything has
  // succeeded.
  if (values) {
    rc = read_values(s, values);
    if (rc) return rc;
  }
  if (prob) *prob = p;
  return 0;
}

int spc_load_average_values(StocData *s) { return s ? benchmark_values(s, -2) : KXERR_STOCHASTIC_DATA_NOT_LOADED; }

int spc_load_median_values(StocData *s) { return s ? benchmark_values(s, -3) : KXERR_STOCHASTIC_DATA_NOT_LOADED; }
