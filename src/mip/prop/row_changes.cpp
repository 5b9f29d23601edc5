// Applying the row changes that probing found to both copies of the rows (the record's
// row-wise matrix, from which the column copy is rebuilt, and the working model):
// right-hand-side shifts, coefficient changes and deletions, new coefficients; every
// changed row is reclassified.  Set rows that received a coefficient are compared with
// the set rows around them: a set row whose literals all lie in another one is dropped,
// and a set row missing one literal of a neighbour is lifted by the literals that
// conflict with all of its own.  Each row takes at most one record per call.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/prop/set_row_util.h"

namespace {

const int kMaxLifts = 500;

bool is_free(const BbLpData &lp, int r) { return lp.rowSense[r] == BB_SENSE_N; }
bool open_col(const BnbContext *ctx, int j) { return ctx->col_lb[j] != ctx->col_ub[j]; }

// The rows of column j: the record's column matrix (rebuilt after every edit here),
// else the working model's column.
void col_rows(const BbLpData &lp, int j, std::vector<int> *rows, std::vector<double> *coefs) {
  prop_col_terms(&lp, j, rows, coefs);
}

// Coefficient of column j in row r (0 when absent).
double coef_in_row(const BbLpData &lp, int r, int j) {
  for (const BbEntry &e : lp.rowMatrix[r])
    if (e.index == j) return e.value;
  return 0.0;
}

struct Applier {
  BnbContext *ctx;
  BbLpData &lp;
  int *rowWork, *colWork;
  int integerBounds;
  int err = 0;

  void check(int rc) {
    if (rc && !err) err = prop_edit_code(rc);
  }
  void touched(int r) {
    ctx->row_slack_mark[r] = 1e30;
    lp.rowFlags[r] |= ROWF_INEXACT;
  }
  void finish_row(int r) {
    check(prop_restore_row_type(ctx, r));
    prop_reclassify_row(ctx, r, integerBounds);
  }
};

// probeMask entries of row `from` among the columns of row `cols` point at row `to`.
void redirect_mask(BnbContext *ctx, int cols, int from, int to) {
  if (!ctx->col_set_row) return;
  for (const BbEntry &e : ctx->lpdata.rowMatrix[cols]) {
    int &v = ctx->col_set_row[e.index];
    if (v == from + 1) v = to + 1;
    else if (v == -(from + 1)) v = -(to + 1);
  }
}

}  // namespace

int prop_drop_row(BnbContext *ctx, int row) {
  BbLpData &lp = ctx->lpdata;
  const int rc = prop_drop_row_in_place(ctx, row);
  if (!ctx->col_set_row || row >= static_cast<int>(lp.rowMatrix.size())) return rc;
  std::vector<int> rows;
  std::vector<double> coefs;
  for (const BbEntry &e : lp.rowMatrix[row]) {
    const int j = e.index;
    int &mask = ctx->col_set_row[j];
    if (std::abs(mask) != row + 1) continue;
    col_rows(lp, j, &rows, &coefs);
    for (size_t t = 0; t < rows.size(); ++t) {
      const int r2 = rows[t];
      const int g = prop_set_row_sign(&lp, r2);
      if (r2 == row || g == 0 || is_free(lp, r2)) continue;
      mask = g * coefs[t] >= 0.0 ? r2 + 1 : -(r2 + 1);
      break;
    }
  }
  return rc;
}

int prop_apply_row_changes(BnbContext *ctx, int n, ChangeRecord *changes, int *rowWork,
                           int *colWork, int integerBounds, int *rowOut) {
  if (n <= 0) return 0;
  BbLpData &lp = ctx->lpdata;
  const int nr = lp.nRows, nc = lp.nCols;
  std::fill(rowWork, rowWork + nr, 0);
  std::fill(colWork, colWork + nc, 0);
  if (rowOut) std::fill(rowOut, rowOut + nr, 0);
  int k = 0;
  for (int q = 0; q < n; ++q)
    if (open_col(ctx, changes[q].col)) changes[k++] = changes[q];
  n = k;
  if (n == 0) return 0;
  Applier A{ctx, lp, rowWork, colWork, integerBounds};
  bool changed = false, removed = false;
  int kept = 0;
  const double ztol = ctx->zero_tol;
  for (int q = 0; q < n; ++q) {
    const ChangeRecord c = changes[q];
    const int r = c.row, j = c.col;
    if (r < 0 || r >= nr || r >= static_cast<int>(lp.rowMatrix.size())) continue;
    const double da = c.dCoef, db = c.dRhs;
    if (std::fabs(da) < ztol) {
      if (std::fabs(db) > ctx->feas_tol && rowWork[r] == 0 && !is_free(lp, r)) {
        A.check(prop_shift_row_rhs(ctx, r, db));
        A.touched(r);
        rowWork[r] = -1;
        prop_clear_row_duals(ctx, r);
        A.finish_row(r);
        changed = true;
      }
    } else if (std::fabs(da) > 1e-4 && rowWork[r] == 0 && !is_free(lp, r) &&
               lp.rowClass[r] != ROWCLASS_VARBOUND) {
      BbEntry *hit = nullptr;
      for (BbEntry &e : lp.rowMatrix[r])
        if (e.index == j) {
          hit = &e;
          break;
        }
      if (!hit) {
        rowWork[r] = 1;
        colWork[j] += 1;
        changes[kept++] = c;
        continue;
      }
      prop_clear_row_duals(ctx, r);
      const double a = hit->value, v = a + da;
      if (std::fabs(v) < ztol) {
        hit->value = 0.0;
        A.touched(r);
        rowWork[r] = -1;
        if (db != 0.0) A.check(prop_shift_row_rhs(ctx, r, db));
        A.check(prop_delete_col_entries(ctx, j, 1, &r));
        ctx->rowChangeCountA += 1;
        ctx->rowChangeCountB += 1;
        A.finish_row(r);
        changed = removed = true;
      } else if (std::fabs(v) > 1e-4 && std::fabs(da) > 1e-5 * (std::fabs(a) + 1.0)) {
        ctx->row_slack_mark[r] = 1e30;
        rowWork[r] = -1;
        hit->value = v;
        if (db != 0.0) A.check(prop_shift_row_rhs(ctx, r, db));
        A.check(prop_modify_row_coefs(ctx, j, 1, &r, &v, 1));
        ctx->rowChangeCountB += 1;
        lp.rowFlags[r] |= ROWF_INEXACT;
        A.finish_row(r);
        changed = true;
      }
    }
    if (A.err) return A.err;
  }
  // New coefficients, row by row.
  int nNewSet = 0;
  bool inserted = false;
  if (kept > 0) {
    std::stable_sort(changes, changes + kept,
                     [](const ChangeRecord &x, const ChangeRecord &y) { return x.row < y.row; });
    bool room = true;
    try {
      for (int q = 0; q < kept; ++q) lp.rowMatrix[changes[q].row].reserve(lp.rowMatrix[changes[q].row].size() + 1);
    } catch (const std::bad_alloc &) {
      room = false;
    }
    for (int q = 0; room && q < kept; ++q) {
      const ChangeRecord c = changes[q];
      const int r = c.row, j = c.col;
      ctx->row_slack_mark[r] = 1e30;
      prop_clear_row_duals(ctx, r);
      if (c.dRhs != 0.0) A.check(prop_shift_row_rhs(ctx, r, c.dRhs));
      lp.rowFlags[r] |= ROWF_INEXACT;
      lp.termCount[r] += 1;
      std::vector<BbEntry> &row = lp.rowMatrix[r];
      auto at = std::lower_bound(row.begin(), row.end(), j,
                                 [](const BbEntry &e, int col) { return e.index < col; });
      row.insert(at, BbEntry{j, c.dCoef});
      double v = c.dCoef;
      A.check(prop_modify_row_coefs(ctx, j, 1, &r, &v, 0));
      ctx->rowChangeCountB += 1;
      A.finish_row(r);
      lp.rowFlags[r] &= ~0x10000u;
      if (prop_set_row_sign(&lp, r) != 0) changes[nNewSet++] = ChangeRecord{j, r, 0.0, 0.0};
      inserted = changed = true;
      if (A.err) return A.err;
    }
  }
  // Rebuild the column copy from the rows.
  if (removed) {
    for (int r = 0; r < nr && r < static_cast<int>(lp.rowMatrix.size()); ++r) {
      std::vector<BbEntry> &row = lp.rowMatrix[r];
      row.erase(std::remove_if(row.begin(), row.end(), [](const BbEntry &e) { return e.value == 0.0; }),
                row.end());
    }
  }
  if ((removed || inserted) && !lp.colMatrix.empty()) prop_cols_from_rows(&lp);
  if (nNewSet > 0) {
    const int rc = prop_merge_set_rows(ctx, nNewSet, changes, rowWork, colWork, integerBounds, rowOut);
    if (rc > 1) return rc;
  }
  return changed ? 1 : 0;
}

int prop_merge_set_rows(BnbContext *ctx, int nNew, const ChangeRecord *newSet, int *rowWork,
                        int *colWork, int integerBounds, int *rowOut) {
  BbLpData &lp = ctx->lpdata;
  const int nr = lp.nRows, nc = lp.nCols;
  std::fill(rowWork, rowWork + nr, 0);
  std::fill(colWork, colWork + nc, 0);
  std::vector<int> cols;
  for (int q = 0; q < nNew; ++q) {
    rowWork[newSet[q].row] += 1;
    const int j = newSet[q].col;
    if (colWork[j] == 0) {
      colWork[j] = 1;
      cols.push_back(j);
    }
  }
  for (int j : cols) colWork[j] = 0;
  int *map = colWork;
  std::vector<ChangeRecord> lifts;
  int err = 0;
  auto check = [&](int rc) {
    if (rc && !err) err = KXERR_INTERNAL_ERROR;
  };
  auto openCount = [&](int r) { return lp.termCount[r] - std::abs(lp.rowSense[r]); };
  std::vector<int> rowsJ;
  std::vector<double> coefsJ;
  for (int j : cols) {
    col_rows(lp, j, &rowsJ, &coefsJ);
    for (size_t ip = 0; ip < rowsJ.size(); ++ip) {
      const int p = rowsJ[ip];
      const int gp = prop_set_row_sign(&lp, p);
      if (is_free(lp, p) || gp == 0) continue;
      int nOpenP = 0;
      for (const BbEntry &e : lp.rowMatrix[p])
        if (e.value != 0.0 && open_col(ctx, e.index)) {
          map[e.index] = gp * e.value >= 0.0 ? 1 : -1;
          ++nOpenP;
        }
      const bool pTrueFixed = prop_set_row_has_true_fixed(ctx, p);
      bool pDropped = false;
      for (size_t iq = 0; iq < rowsJ.size() && !pDropped; ++iq) {
        const int q = rowsJ[iq];
        const int gq = prop_set_row_sign(&lp, q);
        if (q == p || is_free(lp, q) || gq == 0 || (rowWork[p] < 1 && rowWork[q] < 1)) continue;
        if (!(openCount(p) > openCount(q) || (openCount(p) == openCount(q) && q > p))) continue;
        // A fixed literal that is true in q makes q stronger than any subset test shows.
        if (prop_set_row_has_true_fixed(ctx, q)) continue;
        int misses = 0, miss = -1, matched = 0;
        bool skip = false;
        for (const BbEntry &e : lp.rowMatrix[q]) {
          if (e.value == 0.0 || !open_col(ctx, e.index)) continue;
          const int mv = map[e.index];
          if (mv == 0) {
            if (++misses > 1) { skip = true; break; }
            miss = e.index;
          } else if ((gq * e.value > 0.0) != (mv > 0)) {
            skip = true;
            break;
          } else {
            ++matched;
          }
        }
        if (skip) continue;
        const bool qEq = lp.rowSense[q] == BB_SENSE_E, pEq = lp.rowSense[p] == BB_SENSE_E;
        if (misses == 0) {
          if (!qEq || (matched == nOpenP && pEq)) {
            check(prop_drop_row_in_place(ctx, q));
            redirect_mask(ctx, q, q, p);
          } else if (matched == nOpenP && !pTrueFixed) {
            check(prop_drop_row_in_place(ctx, p));
            redirect_mask(ctx, q, p, q);
            pDropped = true;
          }
          continue;
        }
        // One literal c of q lies outside p: every other literal of p that shares a set
        // row with c's literal conflicts with all of q, so q can take it (q an inequality).
        if (!rowOut || qEq || rowOut[q] != 0 || static_cast<int>(lifts.size()) >= kMaxLifts - 1)
          continue;
        const double aqc = coef_in_row(lp, q, miss);
        const int sigma = gq * aqc > 0.0 ? 1 : -1;
        for (const BbEntry &e : lp.rowMatrix[q])
          if (e.value != 0.0 && open_col(ctx, e.index) && map[e.index] != 0) map[e.index] *= 2;
        std::vector<int> rowsC;
        std::vector<double> coefsC;
        col_rows(lp, miss, &rowsC, &coefsC);
        for (size_t it = 0; it < rowsC.size(); ++it) {
          const int t = rowsC[it];
          const int gt = prop_set_row_sign(&lp, t);
          if (t == q || gt == 0 || is_free(lp, t) || sigma * gt * coefsC[it] <= 0.0) continue;
          // t holds c's literal of q: its literals that are also literals of p (outside q)
          // conflict with c and with every literal of q inside p.
          for (const BbEntry &e : lp.rowMatrix[t]) {
            const int c5 = e.index;
            if (c5 == miss || e.value == 0.0 || !open_col(ctx, c5) || std::abs(map[c5]) != 1) continue;
            if ((gt * e.value > 0.0) != (map[c5] > 0)) continue;
            bool dup = false;
            for (const ChangeRecord &l : lifts)
              if (l.row == q && l.col == c5) dup = true;
            if (dup || static_cast<int>(lifts.size()) >= kMaxLifts) continue;
            const double s = lp.rowSense[q];
            lifts.push_back(gt * e.value <= 0.0 ? ChangeRecord{c5, q, -s, -s} : ChangeRecord{c5, q, s, 0.0});
            rowOut[q] += 1;
          }
        }
        for (const BbEntry &e : lp.rowMatrix[q])
          if (e.value != 0.0 && open_col(ctx, e.index) && std::abs(map[e.index]) == 2) map[e.index] /= 2;
      }
      for (const BbEntry &e : lp.rowMatrix[p]) map[e.index] = 0;
      if (err) return err;
    }
  }
  // Lifting records: each row takes one per call, so they go in one call per round.
  int changed = 0;
  while (!lifts.empty()) {
    std::vector<ChangeRecord> now, later;
    std::vector<char> seen(static_cast<size_t>(nr), 0);
    for (const ChangeRecord &l : lifts) {
      if (is_free(lp, l.row)) continue;
      if (!seen[l.row]) {
        seen[l.row] = 1;
        now.push_back(l);
      } else {
        later.push_back(l);
      }
    }
    if (now.empty()) break;
    const int rc = prop_apply_row_changes(ctx, static_cast<int>(now.size()), now.data(), rowWork,
                                          colWork, integerBounds, nullptr);
    if (rc > 1) return rc;
    if (rc == 1) changed = 1;
    lifts.swap(later);
  }
  std::fill(rowWork, rowWork + nr, 0);
  std::fill(colWork, colWork + nc, 0);
  return changed;
}
