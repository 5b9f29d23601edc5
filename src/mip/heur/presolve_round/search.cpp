// First presolve rounding search: an integer point built column by column from the
// structure of the rows (fixed columns, one-column rows, set rows, one-sided columns),
// then repaired, improved by set-row moves and exchanges, tested, and finally pushed
// column by column toward the cheaper side as far as the rows allow.  It never
// branches: it returns a point that satisfies every row within the feasibility
// tolerance, or gives up.
#include <algorithm>
#include <cmath>

#include "env/options/mip_options.h"
#include "mip/heur/presolve_round/presolve_round.h"
#include "runtime/mem.h"

bool rnd_pre_is_set_row(const BbLpData *lp, int i) { return lp->rowClass[i] == 3 || lp->rowClass[i] == 15; }

// Multiplying a coefficient by this sign gives the orientation the set-row code works with: a
// positive product means the member is on at 1, a negative one that it is on at 0.
double rnd_pre_set_sign(const BbLpData *lp, int i) { return lp->rowClass[i] == 15 ? -1.0 : 1.0; }

// Valid for a column standing at 0 or 1, since the new value is 1 - x.
void rnd_pre_flip(RoundSearchState &s, int k) { rnd_pre_set_value(s.lp, s.x, s.resid, 1.0 - s.x[k], k); }

namespace {

// Exact equality is enough here because fix_at writes the same value into both working bounds.
bool fixed_col(const RoundSearchState &s, int k) { return s.work_lb[k] == s.work_ub[k]; }

// Cost with the objective sense folded in: a negative result means that raising the column
// improves the objective.
double cmin(const RoundSearchState &s, int k) { return s.cost[k] * s.sigma; }

// Fixes column k at v: the value enters both the point's residuals and the residuals
// of the fixed columns alone, and the working bounds close on it.
void fix_at(RoundSearchState &s, int k, double v) {
  rnd_pre_set_value(s.lp, s.x, s.resid, v, k);
  // The first call has already moved x to v. Going back to zero makes the second call charge the
  // whole of v, not a zero change, to base_resid.
  s.x[k] = 0.0;
  rnd_pre_set_value(s.lp, s.x, s.base_resid, v, k);
  s.work_lb[k] = s.work_ub[k] = v;
  s.col_mark[k] = -2;
}

bool fixed_columns(RoundSearchState &s, const double *lb, const double *ub) {
  for (int j = 0; j < s.n; ++j) {
    // Zero for every column matches the residuals, which start as plain copies of the right-hand
    // side.
    s.x[j] = 0.0;
    s.work_lb[j] = lb[j];
    s.work_ub[j] = ub[j];
    if (lb[j] == ub[j]) fix_at(s, j, lb[j]);
  }
  return true;
}

// Rows with one live column bound or fix that column.
bool one_column_rows(RoundSearchState &s) {
  const BbLpData *lp = s.lp;
  for (int i = 0; i < s.m; ++i) {
    if (!rnd_pre_counted_row(lp, i)) {
      s.row_mark[i] = -1;
      continue;
    }
    if (lp->rowClass[i] != 11) {
      s.row_mark[i] = 0;
      continue;
    }
    // The row is about to be turned into a bound, so -1 keeps it out of the lock counts and the
    // set-row seeding.
    s.row_mark[i] = -1;
    int k = -1;
    double a = 0.0;
    for (const BbEntry &e : lp->rowMatrix[i])
      if (e.value != 0.0 && !fixed_col(s, e.index)) {
        k = e.index;
        a = e.value;
        break;
      }
    // With every column already fixed there is nothing to bound; whether the row holds is left to
    // final_test.
    if (k < 0) continue;
    // base_resid is the right-hand side less the fixed columns' share, so the quotient is the
    // limit on the remaining column. With 2x + 3y <= 12 and y fixed at 2, it is 6 / 2 = 3.
    double v = s.base_resid[i] / a;
    const bool isInt = rnd_int_index(s.ip, k) >= 0;
    const int sense = lp->rowSense[i];
    if (sense == BB_SENSE_E) {
      // Absolute values make the whole-number test symmetric, so -3 is treated like 3. A
      // fractional quotient for an integer column ends the search.
      if (isInt && std::fabs(std::floor(std::fabs(v) + s.tol_int) - std::fabs(v)) > s.tol_zero) return false;
      if (v < s.work_lb[k] - s.tol_feas || v > s.work_ub[k] + s.tol_feas) return false;
      // Sense and coefficient together decide which bound the row gives: a <= row with a positive
      // coefficient, or a >= row with a negative one, limits the column from above.
      fix_at(s, k, v);
    } else if (sense * a > 0.0) {
      if (v < s.work_ub[k] - s.tol_zero) {
        if (isInt) v = std::floor(v + s.tol_int);
        if (v < s.work_lb[k] - s.tol_feas) return false;
        s.work_ub[k] = v;
        if (std::fabs(v - s.work_lb[k]) <= s.tol_zero) fix_at(s, k, v);
      }
    } else if (v > s.work_lb[k] + s.tol_zero) {
      // A lower limit rounds up: -2x <= -5 gives v = 2.5, hence x >= 3 for an integer column.
      // tol_int keeps 3.000001 from becoming 4.
      if (isInt) v = std::ceil(v - s.tol_int);
      if (v > s.work_ub[k] + s.tol_feas) return false;
      s.work_lb[k] = v;
      if (std::fabs(s.work_ub[k] - v) <= s.tol_zero) fix_at(s, k, v);
    }
  }
  return true;
}

// Needs the marks left by the two fixing steps: fixed columns and rows marked -1 are passed over.
// flagged_rows is not cleared here and relies on its block arriving zeroed.
void lock_counts(RoundSearchState &s) {
  const BbLpData *lp = s.lp;
  std::fill(s.down_locks, s.down_locks + s.n, 0);
  std::fill(s.up_locks, s.up_locks + s.n, 0);
  std::fill(s.row_count, s.row_count + s.n, 0);
  for (int j = 0; j < s.n; ++j) {
    if (s.col_mark[j] < 0) continue;
    for (const BbEntry &e : lp->colMatrix[j]) {
      const int i = e.index;
      if (!rnd_pre_counted_row(lp, i) || s.row_mark[i] < 0) continue;
      // Equality rows raise this total without adding a lock, so the seeding can recognise a
      // column free of them by locks plus flagged rows equalling row_count.
      ++s.row_count[j];
      const int sense = lp->rowSense[i];
      if (lp->rowFlags[i] & PRND_ROW_BOUND_OK)
        ++s.flagged_rows[j];
      else if (sense == BB_SENSE_L || sense == BB_SENSE_G)
        ++(sense * e.value > 0.0 ? s.up_locks[j] : s.down_locks[j]);
    }
  }
}

// Sets member k on or off in a set row of sign sig.
void set_member(RoundSearchState &s, int k, double ap, bool on) {
  const double v = (ap > 0.0) == on ? 1.0 : 0.0;
  rnd_pre_set_value(s.lp, s.x, s.resid, v, k);
}

// Each set row gets at most one member on: the one its locks or its cost choose.
bool seed_set_rows(RoundSearchState &s) {
  const BbLpData *lp = s.lp;
  for (int i = 0; i < s.m; ++i) {
    if (!rnd_pre_counted_row(lp, i) || s.row_mark[i] < 0 || !rnd_pre_is_set_row(lp, i)) continue;
    const double sig = rnd_pre_set_sign(lp, i);
    const bool eq = lp->rowSense[i] == BB_SENSE_E;
    int onCount = 0, settled = 0, lockPick = -1, costPick = -1;
    double lockKey = 0.0, costKey = 0.0;
    for (const BbEntry &e : lp->rowMatrix[i]) {
      const int k = e.index;
      const double ap = sig * e.value;
      if (e.value == 0.0) continue;
      const int cm = s.col_mark[k];
      // Marks 0 and 1 are still open: 1 means switched off by a row that chose nobody, so a later
      // row may still choose the column. Other marks are binding and are read, not changed.
      if (fixed_col(s, k) || (cm != 0 && cm != 1)) {
        const bool on = (ap < 0.0 ? 1.0 - s.x[k] : s.x[k]) == 1.0;
        if ((cm < 0 || cm == 2) && on) {
          // Two settled members on in one set row cannot be undone at this stage, so the search
          // gives up.
          if (++onCount > 1) return false;
          settled = cm < 0 ? -1 : 2;
        }
        continue;
      }
      const double c = cmin(s, k);
      bool considered = eq;
      // In an inequality row nobody has to be on, so a member is considered when no equality row
      // holds it and switching it on helps other rows: two down locks, or one together with a
      // favourable cost, for a positive orientation.
      if (!eq && s.down_locks[k] + s.up_locks[k] + s.flagged_rows[k] == s.row_count[k]) {
        considered = (ap > 0.0 && (s.down_locks[k] >= 2 || (s.down_locks[k] == 1 && c < -s.tol_zero))) ||
                     (ap < 0.0 && (s.up_locks[k] >= 2 || (s.up_locks[k] == 1 && c < -s.tol_zero)));
      }
      if (!considered) continue;
      double key = 0.0;
      bool competes = false;
      if (ap > 0.0 && s.down_locks[k] > 0) key = c, competes = true;
      if (ap < 0.0 && s.up_locks[k] > 0) key = -c, competes = true;
      if (competes && (lockPick < 0 || key < lockKey)) lockPick = k, lockKey = key;
      if (eq && (costPick < 0 || c < costKey)) costPick = k, costKey = c;
    }
    // A member already on rules out a new choice. Otherwise a lock-based pick beats the purely
    // cost-based one, which exists for equality rows alone. In x1 + x2 + x3 = 1 with minimised
    // costs 4, 2, 3 and no locks, x2 goes on and the others off.
    const int pick = onCount > 0 ? -1 : (lockPick >= 0 ? lockPick : costPick);
    // The state is given to every open member, not just the pick: 2 closes them to later rows,
    // while 1 leaves them open because this row has nobody on.
    const int state = onCount > 0 ? settled : (pick >= 0 ? 2 : 1);
    s.row_mark[i] = onCount > 0 ? 3 : (pick >= 0 ? 2 : 1);
    for (const BbEntry &e : lp->rowMatrix[i]) {
      const int k = e.index;
      const int cm = s.col_mark[k];
      if (e.value == 0.0 || fixed_col(s, k) || (cm != 0 && cm != 1)) continue;
      set_member(s, k, sig * e.value, k == pick);
      if (k == pick) s.chosen[k] = 1;
      s.col_mark[k] = state;
    }
  }
  return true;
}

// Free columns go to the side their locks allow, cheapest first.
bool one_sided_rounding(RoundSearchState &s) {
  const BbLpData *lp = s.lp;
  int cnt = 0;
  for (int j = 0; j < s.n; ++j) {
    if (s.col_mark[j] != 0) continue;
    const double c = cmin(s, j);
    // No counted row restrains the column, so it keeps its value here; closing_push may still move
    // it once the marks are reset.
    if (s.row_count[j] == 0) {
      s.col_mark[j] = -1;
      continue;
    }
    if (s.down_locks[j] == 0) {
      // The index is stored one-based so that column 0 can carry a sign too; the placing loop
      // strips it again with abs.
      if (s.up_locks[j] != 0 || c < 0.0)
        s.entries[cnt++] = PresolveRoundEntry{j + 1, s.row_count[j], c};
      else
        s.entries[cnt++] = PresolveRoundEntry{-(j + 1), s.row_count[j], -c};
    } else if (s.up_locks[j] > 0) {
      // A column locked both ways has no free side, and one such column ends the whole search.
      return false;
    } else {
      s.entries[cnt++] = PresolveRoundEntry{-(j + 1), s.row_count[j], -c};
    }
  }
  if (cnt >= 2) std::sort(s.entries, s.entries + cnt, rnd_cmp_value_count);
  const double tol = s.tol_feas;
  for (int e = 0; e < cnt; ++e) {
    const int j = std::abs(s.entries[e].index) - 1;
    double L = 0.0, U = 0.0;
    // The range comes from the current residuals, so columns placed earlier narrow it and the sort
    // order affects the result.
    if (!rnd_pre_feasible_range(lp, s.ip, s.work_lb, s.work_ub, s.x, s.resid, j, &L, &U, tol, 0, -1)) return false;
    // The cap replaces an infinite end without leaving the range: L = 0 with U infinite gives 1e6,
    // while L = 2e6 gives 2e6.
    double v = s.cost[j] < 0.0 ? std::max(L, std::min(U, 1e6)) : std::min(U, std::max(L, -1e6));
    if (rnd_int_index(s.ip, j) >= 0) {
      const double f = std::floor(v + tol);
      // Rounding down may fall below L, in which case the next integer is taken: L = 2.3 gives 3.
      // If U is 2.8, the check below then rejects it.
      v = L - tol > f ? f + 1.0 : (f > U + tol ? f - 1.0 : f);
    }
    if (v < L - tol || v > U + tol) return false;
    rnd_pre_set_value(lp, s.x, s.resid, v, j);
  }
  return true;
}

// Covers the rows earlier steps passed over as well. It trusts the running residuals, so every
// change to x must go through rnd_pre_set_value.
bool final_test(const RoundSearchState &s) {
  for (int i = 0; i < s.m; ++i) {
    const int sense = s.lp->rowSense[i];
    if (sense == BB_SENSE_N) continue;
    if (!rnd_pre_row_ok(sense, s.resid[i], s.tol_feas)) return false;
  }
  return true;
}

bool push_eligible(const RoundSearchState &s, int j) {
  // The marks were wiped before the closing push, so fixed columns are recognised by their working
  // bounds; mark 1 now means already pushed.
  if (s.col_mark[j] != 0 || fixed_col(s, j)) return false;
  switch (s.lp->colClass[j]) {
    case 3: case 4: case 6: case 12: case 13: case 14: case 15: case 17: case 18: case 19: case 20:
    case PRND_CLASS_DOWN: case PRND_CLASS_UP:
      break;
    default:
      return false;
  }
  const double c = cmin(s, j);
  return (c < -s.tol_zero && s.x[j] + s.tol_feas < s.work_ub[j]) ||
         (c > s.tol_zero && s.x[j] - s.tol_feas > s.work_lb[j]);
}

// Pushes an eligible column toward its cheaper side; appends it to the push list.
void push_column(RoundSearchState &s, int j, int *list, int *len) {
  const double tol = s.tol_feas;
  double L = 0.0, U = 0.0;
  if (!rnd_pre_feasible_range(s.lp, s.ip, s.work_lb, s.work_ub, s.x, s.resid, j, &L, &U, tol, 1, -1)) return;
  const double c = cmin(s, j);
  double t = c < s.tol_zero ? std::min(U, 1e12) : std::max(L, -1e12);
  if (rnd_int_index(s.ip, j) >= 0) {
    // Shrinks the range to its integers, so 1.4 to 3.7 becomes 2 to 3; an empty result leaves the
    // column alone.
    U = std::floor(U + tol);
    double f = std::floor(L + tol);
    L = L - tol > f ? f + 1.0 : f;
    if (U < L) return;
    f = std::floor(t + tol);
    t = L - tol > f ? f + 1.0 : (f > U + tol ? f - 1.0 : f);
  }
  if (!(L - tol <= t && t <= U + tol)) return;
  if (!((c > 0.0 && t < s.x[j] - tol) || (c < 0.0 && t > s.x[j] + tol))) return;
  // Marking before listing allows one push per column, which keeps the list within n entries and
  // makes the loop in closing_push end.
  s.col_mark[j] = 1;
  rnd_pre_set_value(s.lp, s.x, s.resid, t, j);
  list[(*len)++] = j;
}

void closing_push(RoundSearchState &s, int *list) {
  const BbLpData *lp = s.lp;
  int len = 0;
  for (int j = 0; j < s.n; ++j)
    if (push_eligible(s, j)) push_column(s, j, list, &len);
  // len can grow inside this loop, since columns pushed here are appended and then have their own
  // rows examined.
  for (int l = 0; l < len; ++l) {
    const int j = list[l];
    const double c = cmin(s, j);
    for (const BbEntry &e : lp->colMatrix[j]) {
      const int r = e.index;
      const int sense = lp->rowSense[r];
      if ((sense != BB_SENSE_L && sense != BB_SENSE_G) || lp->rowMatrix[r].size() > 50) continue;
      const double g = sense * e.value;
      // Keeps the rows that gained slack from the push, where other columns may now have room.
      // Lowering a column by 2 with coefficient 3 in a <= row frees 6.
      if (!((g < 0.0 && c <= 0.0) || (g > 0.0 && c > 0.0))) continue;
      for (const BbEntry &f : lp->rowMatrix[r])
        if (push_eligible(s, f.index)) push_column(s, f.index, list, &len);
    }
  }
}

int search(RoundSearchState &s, const double *lb, const double *ub, int *iwork) {
  if (!fixed_columns(s, lb, ub) || !one_column_rows(s)) return 0;
  lock_counts(s);
  if (!seed_set_rows(s) || !one_sided_rounding(s)) return 0;
  if (!rnd_pre_repair_passes(s)) return 0;
  rnd_pre_empty_rows(s);
  rnd_pre_best_swap(s);
  rnd_pre_chain_swap(s);
  if (s.repair_moves > 0) rnd_pre_exchanges(s);
  // closing_push needs zero column marks, or the columns settled by the seeding would be
  // ineligible.
  std::fill(s.chosen, s.chosen + s.n, 0);
  std::fill(s.col_mark, s.col_mark + s.n, 0);
  std::fill(s.row_mark, s.row_mark + s.m, 0);
  rnd_pre_conflict_swap(s);
  if (!final_test(s)) return 0;
  // The list overwrites the lock counts at the front of iwork, which are no longer needed. Pushes
  // stay within the range the rows allow, so the point is not tested again.
  closing_push(s, iwork);
  return 1;
}

}  // namespace

int rnd_round_search(BbLpData *lp, BbIpData *ip, double *lb, double *ub, double *rhs, double *cost, MipOptions *opts,
                     double *rowResid, int *iwork, int ndwork, int niwork, int *colMark, int *rowMark, double *x) {
  if (!lp || !ip || !opts || !iwork) return 0;
  const int n = lp->nCols, m = lp->nRows;
  // A model without rows may pass empty row arrays.
  if (!lb || !ub || !cost || !colMark || !x || (m > 0 && (!rhs || !rowResid || !rowMark))) return 0;
  if (niwork < 3LL * n) return 0;
  // Two residual arrays of m, two bound arrays of n, and two doubles per column for the sort
  // entries. With n = 10 and m = 4 that is 48 doubles, the entries starting at 28.
  const long long need = 4LL * n + 2LL * m;
  double *own = nullptr;
  int *iblock = nullptr;
  double *dw = rowResid;
  if (ndwork < need || !rowResid) {
    if (mem_calloc_doubles(&own, static_cast<mem_count_t>(std::max(need, 1LL)), MEM_HERE) != 0) return 0;
    dw = own;
  }
  if (mem_calloc_ints(&iblock, static_cast<mem_count_t>(std::max(2LL * n + m, 1LL)), MEM_HERE) != 0) {
    mem_free(&own);
    return 0;
  }
  RoundSearchState s{};
  s.lp = lp;
  s.ip = ip;
  s.cost = cost;
  s.x = x;
  // The point's residuals come first, so that in the caller's area they are the
  // driver's row residuals, which its acceptance step reads.
  s.resid = dw;
  s.work_lb = dw + m;
  s.work_ub = dw + m + n;
  s.base_resid = dw + m + 2 * n;
  s.entries = reinterpret_cast<PresolveRoundEntry *>(dw + 2 * m + 2 * n);
  s.down_locks = iwork;
  s.up_locks = iwork + n;
  s.row_count = iwork + 2 * n;
  s.chosen = iblock;
  s.flagged_rows = iblock + n;
  s.row_list = iblock + 2 * n;
  s.col_mark = colMark;
  s.row_mark = rowMark;
  s.n = n;
  s.m = m;
  s.sigma = lp->objSign;
  s.tol_zero = opts->dZeroTol;
  s.tol_feas = opts->dPivotTol;
  s.tol_int = std::max(1e-5, opts->dIntTol);
  if (m > 0) {
    // Both residual arrays start at the right-hand side, which is correct for the all-zero point
    // that fixed_columns begins from.
    std::copy(rhs, rhs + m, s.base_resid);
    std::copy(rhs, rhs + m, s.resid);
  }
  const int result = search(s, lb, ub, iwork);
  // A point found in a block of the search's own leaves its residuals where the
  // driver reads them.
  if (result && own && m > 0) std::copy(s.resid, s.resid + m, rowResid);
  mem_free(&iblock);
  mem_free(&own);
  // The marks go back to zero on success and failure alike. After a failure x still holds a
  // partial point, so the return value decides whether it may be used.
  std::fill(colMark, colMark + n, 0);
  if (m > 0) std::fill(rowMark, rowMark + m, 0);
  return result;
}
