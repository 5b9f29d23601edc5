// Basket sizing and the pricing passes of the file-based LP method.
#include "sprint/sprint_baskets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>

#include "runtime/mem.h"
#include "runtime/util.h"

namespace {

int clamp_int(double v) { return v >= INT_MAX ? INT_MAX : static_cast<int>(v); }

// State of a pass that carries over from basket to basket.
struct PassState {
  SprintReader *reader = nullptr;
  int column = 0;      // MPS index of the next column
  int cursor = 0;      // presence cursor in the working set
  int ended = 0;       // the COLUMNS section has ended
  // The entries of the column being read.
  int *rows = nullptr;
  double *coef = nullptr;
  int capacity = 0;
  ~PassState() {
    mem_free(&rows);
    mem_free(&coef);
  }
};

// Reviews up to B columns into `basket`, which keeps at most S candidates (plus one
// per must-add column) by the bounded heap.
int sprint_review_basket(const SprintPricing &p, PassState *st, SprintColumnSet *basket,
                         std::int64_t *errorLine) {
  // Every must-add column raises the limit by one, on top of any selection count.
  std::int64_t limit = p.selectCount;
  for (int taken = 0; taken < p.basketSize && !st->ended; ++taken) {
    char name[50];
    double cost = 0.0;
    int entries = 0, got = 0;
    int rc = sprint_read_column(st->reader, p.rows, p.objName, name, &cost, &entries, &st->rows,
                                &st->coef, &st->capacity, &got, &st->ended, errorLine);
    if (rc) return rc;
    if (!got) {
      st->ended = 1;
      break;
    }
    SprintBound bound;
    if (p.bounds && p.bounds->loaded) {
      try {
        const auto it = p.bounds->columns.find(name);
        if (it != p.bounds->columns.end()) bound = it->second;
      } catch (const std::bad_alloc &) {
        return KXERR_NOT_ENOUGH_MEMORY;
      }
    }
    double d = p.weight * cost;
    for (int k = 0; k < entries; ++k) d -= p.duals[st->rows[k]] * st->coef[k];
    const int column = st->column++;
    if (sprint_is_present(p.workIndex, p.workCount, column, &st->cursor)) continue;
    if (!(d < SPRINT_NEGATIVE) && !bound.mustAdd) continue;
    if (bound.mustAdd) {
      d = SPRINT_MUST_ADD_COST;
      ++limit;
    }
    if (basket->count < limit) {
      rc = sprint_set_append(basket, column, name, entries, st->rows, st->coef, cost, bound.lower,
                             bound.upper, d);
      if (rc) return rc;
      basket->heap[basket->count - 1] = basket->count - 1;
      sprint_heap_push(basket->count, basket->heap, basket->redCost);
    } else if (basket->count > 0 && d < basket->redCost[basket->heap[0]]) {
      // A full basket: the candidate displaces the least attractive column kept.  With
      // no column kept (a selection count of 0) nothing is taken.
      rc = sprint_set_replace(basket, basket->heap[0], column, name, entries, st->rows, st->coef,
                              cost, bound.lower, bound.upper);
      if (rc) return rc;
      sprint_heap_replace_top(basket->count, basket->heap, basket->redCost, d);
    }
  }
  return basket->count > 0 ? sprint_sort_set(basket) : 0;
}

}  // namespace

int sprint_basket_size(std::int64_t n, std::int64_t nonzeros, int rowCount, int *basketSize,
                       int *selectCount) {
  if (rowCount <= 0 || nonzeros <= 0 || n <= 0) return KXERR_ERROR_IN_INPUT;
  int B = clamp_int(std::ceil(static_cast<double>(nonzeros) / rowCount));
  const double K = static_cast<double>(n) / B;
  int S = std::min(B, clamp_int(std::ceil(75000.0 / K)));
  if (K > 200.0) {
    const int oldB = B;
    B = clamp_int(std::ceil(static_cast<double>(n) / 200.0));
    // The share S/B of the old baskets applied to the new ones, multiplied first so
    // that whole shares stay exact.
    S = clamp_int(std::ceil(static_cast<double>(S) * B / oldB));
  }
  *basketSize = B;
  *selectCount = S;
  return 0;
}

int sprint_price_baskets(const SprintPricing &p, SprintColumnSet *fresh, std::int64_t *errorLine) {
  if (p.basketSize <= 0) return KXERR_ERROR_IN_INPUT;
  const std::int64_t total = (p.columnCount + p.basketSize - 1) / p.basketSize;
  if (p.boundsFlag && p.bounds && !p.bounds->loaded) {
    const int rc = sprint_load_bounds(p.path, p.bounds, errorLine);
    if (rc) return rc;
  }
  int rc = 0;
  UtilFile f(util_fopen(p.path, "r", &rc));
  if (!f) return rc;
  PassState st;
  st.reader = sprint_reader_open(f.get(), &rc);
  if (!rc) rc = sprint_skip_past(st.reader, "COLUMNS");
  for (std::int64_t b = 0; !rc && !st.ended; ++b) {
    SprintColumnSet *basket = nullptr;
    rc = sprint_set_create(&basket);
    if (!rc) rc = sprint_review_basket(p, &st, basket, errorLine);
    if (!rc && basket->count > 0) rc = sprint_merge_sets(fresh, basket);
    sprint_set_free(&basket);
    if (!rc && (b % 100 == 0 || b == total - 1))
      sprint_print(p.log, "Reviewed %d out of %d baskets\n", static_cast<int>(b + 1),
                   static_cast<int>(total));
  }
  sprint_reader_free(st.reader);
  return rc;
}
