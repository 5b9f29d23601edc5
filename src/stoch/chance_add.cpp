// Chance constraints: groups of core rows that need only hold with a given probability.
// A row belongs to at most one of them.
#include <vector>

#include "model/model.h"
#include "runtime/guard.h"
#include "stoch/event_add.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"

namespace {

// Adds a chance constraint in two steps: check_chance tests the input without changing anything,
// then store_chance records it, so rejected input leaves the chance set as it was. The steps share
// row_cc, which holds for each core row the index of its constraint, or -99 for none. An n of 0
// passes, and the negated range test also rejects a probability that is not a number.
int check_chance(const StocData *s, int sense, int n, const int *rows, double prob, int type) {
  if (!rows) return KXERR_ILLEGAL_NULL_POINTER;
  if (sense != 'G' && sense != 'L') return KXERR_INVALID_CONSTRAINT_TYPE;
  if (type != 0 && type != 1) return KXERR_ERROR_IN_INPUT;
  if (!(prob >= 0.0 && prob <= 1.0)) return KXERR_INVALID_PROBABILITY_VALUE;
  const int nrows = s->model ? s->model->nCons : 0;
  if (n < 0 || n > nrows) return KXERR_PARAMETER_OUT_OF_RANGE;
  for (int k = 0; k < n; ++k)
    if (rows[k] < 0 || rows[k] >= nrows) return KXERR_ROW_INDEX_OUT_OF_RANGE;
  // Every row is tested before any is marked, a row listed twice included.
  std::vector<char> listed(static_cast<size_t>(nrows), 0);
  for (int k = 0; k < n; ++k) {
    const int r = rows[k];
    if (listed[r] || (s->chance.row_cc && s->chance.row_cc[r] != -99))
      return KXERR_ROWS_BELONG_TO_ANOTHER_CHANCE_CONSTRAINT;
    listed[r] = 1;
  }
  return 0;
}

int store_chance(StocData *s, int sense, int n, const int *rows, double prob, int type) {
  ChanceSet &c = s->chance;
  const int nrows = s->model->nCons;
  if (!c.row_cc) {
    if (sp_calloc(&c.row_cc, nrows > 0 ? nrows : 1)) return KXERR_NOT_ENOUGH_MEMORY;
    // Zero is a valid constraint index, so the zeroed array must be filled with -99 before any
    // lookup.
    for (int i = 0; i < nrows; ++i) c.row_cc[i] = -99;
  }
  if (c.count >= c.cap) {
    const int cap = c.cap == 0 ? 100 : c.cap + 100;
    if (sp_grow(&c.items, c.cap, cap)) return KXERR_NOT_ENOUGH_MEMORY;
    c.cap = cap;
  }
  ChanceConstraint cc{};
  // cc starts zeroed, so after a failure mem_free gets null for the arrays not reached.
  if (sp_calloc(&cc.rows, n) || sp_calloc(&cc.ordinal, n) || sp_calloc(&cc.position, n)) {
    mem_free(&cc.rows);
    mem_free(&cc.ordinal);
    mem_free(&cc.position);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  cc.sense = sense;
  cc.type = type;
  cc.prob = prob;
  // Taken before count rises, the index equals the slot in items, so row_cc leads back to the
  // constraint.
  cc.index = c.count;
  for (int k = 0; k < n; ++k) {
    c.row_cc[rows[k]] = cc.index;
    cc.rows[k] = rows[k];
    // ordinal runs on across constraints while position restarts: after a first constraint of 3
    // rows, the next one's rows get ordinals 3, 4 and positions 0, 1.
    cc.ordinal[k] = c.nrows_total++;
    cc.position[k] = cc.nrows++;
  }
  if (type != 0) ++c.ntype1;
  c.items[c.count++] = cc;
  return 0;
}

}  // namespace

int spc_add_chance_constraint(StocData *s, int sense, int n, const int *rows, double prob, int type) {
  if (!s) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  int rc = check_chance(s, sense, n, rows, prob, type);
  if (!rc) rc = store_chance(s, sense, n, rows, prob, type);
  if (rc) sp_log(s, 1, "\nFailed to add chance-constraint data...\n");
  return rc;
}

KXAPI int KXaddChanceConstraint(KXmodel pModel, int iSense, int nCons, const int *paiRows,
                                double dProb, int nType) {
  return run_model_change(pModel, [&] {
    if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
    return spc_add_chance_constraint(pModel->pStocData, iSense, nCons, paiRows, dProb, nType);
  });
}
