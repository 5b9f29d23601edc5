// Setting and removing single matrix coefficients of one column.  Columns keep their
// row indices ascending; the positions of a column's nonlinear entries follow the
// entries when they move.  Both edits release the solver memory (an external task
// that takes the edit survives).
#include <algorithm>
#include <utility>
#include <vector>

#include "model/column_space.h"
#include "model/edit_steps.h"
#include "model/instruct_edits.h"
#include "model/load_common.h"
#include "model/solution.h"
#include "model/solver_memory.h"
#include "model/sort_columns.h"
#include "runtime/guard.h"

namespace {

// Position of row r in column j (ascending rows), or -1.
int find_row(const KXmodel m, int j, int r) {
  // The binary search relies on ascending rows, so both edits sort the columns first when
  // nSortedCols is zero.
  const int *b = m->paiArows + m->paiAcols[j];
  const int *e = b + m->panAcols[j];
  const int *p = std::lower_bound(b, e, r);
  // The result counts from the start of the column, so callers add paiAcols[j] to reach the
  // coefficient.
  return (p != e && *p == r) ? static_cast<int>(p - b) : -1;
}

int check_column_rows(KXmodel m, int j, int n, const int *rows) {
  if (j < 0 || j >= m->nVars) return KXERR_INDEX_OUT_OF_RANGE;
  if (n > 0 && !rows) return KXERR_ILLEGAL_NULL_POINTER;
  // The sort works on a copy, because the caller's order is what pairs rows[k] with vals[k].
  std::vector<int> sorted(rows, rows + std::max(n, 0));
  for (int r : sorted)
    if (r < 0 || r >= m->nCons) return KXERR_INDEX_OUT_OF_RANGE;
  std::sort(sorted.begin(), sorted.end());
  // A repeated row that is not yet in the column would be queued twice as new and end up stored
  // twice.
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
    return KXERR_INDEX_HAS_DUPLICATES;
  return 0;
}

void closing_steps(KXmodel m) {
  mdl_cut_pool_stale(m);
  m->nLoadState = KX_STATUS_LOADED;
  mdl_reset_solution(m);
  mdl_drop_presolve(m);
}

// True when position p of column j is a nonlinear entry.
bool nonlinear_entry(const KXmodel m, int j, int p) {
  // Without these three arrays there is no nonlinear pattern, and every entry counts as linear.
  if (!m->panNLPcols || !m->paiNLPcols || !m->paiNLPpos) return false;
  for (int q = m->paiNLPcols[j]; q < m->paiNLPcols[j] + m->panNLPcols[j]; ++q)
    if (m->paiNLPpos[q] == p) return true;
  return false;
}

// Sets the coefficients of the listed rows: stored rows are overwritten, missing ones are inserted
// in one merge. Null vals means zero for each row. A zero is kept as a stored entry like any other
// value; taking entries out is the job of delete_aj.
int modify_aj(KXmodel m, int j, int n, const int *rows, const double *vals) {
  // Null rows are refused even when n is 0, and a negative n gives the same code.
  if (!m || !rows || n < 0) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = check_column_rows(m, j, n, rows);
  if (rc) return rc;
  if (!m->nSortedCols && (rc = mdl_sort_column_entries(m)) != 0) return rc;
  std::vector<std::pair<int, double>> fresh;
  for (int k = 0; k < n; ++k) {
    const double v = vals ? vals[k] : 0.0;
    const int p = find_row(m, j, rows[k]);
    if (p < 0) fresh.emplace_back(rows[k], v);
  }
  if (!fresh.empty()) {
    // Room is requested for column j alone, one place per new row. The column start is read again
    // after this call.
    std::vector<int> want(static_cast<size_t>(m->nVars), 0);
    want[j] = static_cast<int>(fresh.size());
    if ((rc = mdl_reserve_column_space(m, want.data())) != 0) return rc;
  }
  // The rows of a list-built model evaluate their own code: changed linear
  // coefficients go there as terms.  A nonlinear entry holds no coefficient (the local
  // solvers keep derivatives there) and stays out of the code.
  if (n > 0 && mdl_inst_takes_terms(m)) {
    std::vector<double> delta(static_cast<size_t>(n), 0.0);
    const std::vector<int> column(static_cast<size_t>(n), j);
    for (int k = 0; k < n; ++k) {
      const int p = find_row(m, j, rows[k]);
      if (p >= 0 && nonlinear_entry(m, j, p)) continue;
      // The terms carry the change, not the new value: a stored 2.0 set to 5.0 gives 3.0, and a
      // row not yet in the column counts as 0.0 before. Skipped nonlinear entries keep a delta of
      // 0.0, so the three arrays stay n long.
      delta[k] = (vals ? vals[k] : 0.0) - (p >= 0 ? m->padAcoef[m->paiAcols[j] + p] : 0.0);
    }
    if ((rc = mdl_inst_linear_terms(m, false, n, rows, column.data(), delta.data())) != 0)
      return rc;
  }
  // Every check and allocation has passed: the column changes from here on.
  for (int k = 0; k < n; ++k) {
    // Positions are still the old ones here, since the new rows are merged in further down.
    const int p = find_row(m, j, rows[k]);
    if (p >= 0) m->padAcoef[m->paiAcols[j] + p] = vals ? vals[k] : 0.0;
  }
  if (!fresh.empty()) {
    std::sort(fresh.begin(), fresh.end());
    const int beg = m->paiAcols[j], len = m->panAcols[j], add = static_cast<int>(fresh.size());
    // Nonlinear positions move by the number of new rows before their entry.
    if (m->panNLPcols && m->paiNLPcols && m->paiNLPpos)
      for (int q = m->paiNLPcols[j]; q < m->paiNLPcols[j] + m->panNLPcols[j]; ++q) {
        // This reads the row through the old position, so it has to run before the merge shifts
        // the entries.
        const int row = m->paiArows[beg + m->paiNLPpos[q]];
        // With rows 1, 4, 7 and new rows 2 and 9, a nonlinear entry at position 1 (row 4) has one
        // new row before it and moves to position 2.
        const int before = static_cast<int>(
            std::lower_bound(fresh.begin(), fresh.end(), std::make_pair(row, -1e300)) -
            fresh.begin());
        m->paiNLPpos[q] += before;
      }
    // Merging from the back needs no second buffer, because dst stays ahead of src while new rows
    // remain. Rows 1, 4, 7 with 2 and 9 are written as 9, 7, 4, 2, 1 into places 4 down to 0.
    int src = len - 1, nw = add - 1;
    for (int dst = len + add - 1; dst >= 0; --dst) {
      if (nw >= 0 && (src < 0 || fresh[nw].first > m->paiArows[beg + src])) {
        m->paiArows[beg + dst] = fresh[nw].first;
        m->padAcoef[beg + dst] = fresh[nw].second;
        --nw;
      } else {
        m->paiArows[beg + dst] = m->paiArows[beg + src];
        m->padAcoef[beg + dst] = m->padAcoef[beg + src];
        --src;
      }
    }
    m->panAcols[j] += add;
    m->nNonz += add;
  }
  closing_steps(m);
  ExtSolverRecord *ext = mdl_ext_record(m);
  std::vector<double> zeros;
  // The external routine is handed a real array of zeros in place of null values.
  if (!vals) zeros.assign(static_cast<size_t>(n), 0.0);
  const double *v = vals ? vals : zeros.data();
  // The matrix has already changed at this point, so a nonzero rc from here on does not mean that
  // the old column is still in place.
  rc = mdl_release_keep_task(m, ext && ext->setColumnCoefs, [&](ExtSolverRecord *e) {
    return e->setColumnCoefs(m, m->pExtSolverData, j, n, rows, v);
  });
  opt_free_matrix_copies(m);
  mdl_mip_status_unknown(m);
  mdl_release_analyses(m);
  return rc;
}

// Removes the listed rows from column j. Rows that are absent or repeated are tolerated, unlike in
// modify_aj, and a count below 1 changes no entry.
int delete_aj(KXmodel m, int j, int n, const int *rows) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (j < 0 || j >= m->nVars) return KXERR_INDEX_OUT_OF_RANGE;
  if (n > 0 && !rows) return KXERR_ILLEGAL_NULL_POINTER;
  for (int k = 0; k < n; ++k)
    if (rows[k] < 0 || rows[k] >= m->nCons) return KXERR_INDEX_OUT_OF_RANGE;
  int rc = 0;
  if (!m->nSortedCols && (rc = mdl_sort_column_entries(m)) != 0) return rc;
  if (n < 1) return 0;
  const int beg = m->paiAcols[j], len = m->panAcols[j];
  std::vector<char> gone(static_cast<size_t>(len), 0);
  int removed = 0;
  for (int k = 0; k < n; ++k) {
    const int p = find_row(m, j, rows[k]);
    // The flag makes a repeated row count once: rows 3, 3, 8 against a column holding 3 and 5 give
    // removed = 1.
    if (p >= 0 && !gone[p]) {
      gone[p] = 1;
      ++removed;
    }
  }
  // When no listed row is stored, the solution and the solver memory are left alone.
  if (!removed) return 0;
  if (mdl_inst_takes_terms(m)) {
    std::vector<int> lrows, lcols;
    std::vector<double> delta;
    for (int t = 0; t < len; ++t)
      if (gone[t] && !nonlinear_entry(m, j, t)) {
        lrows.push_back(m->paiArows[beg + t]);
        lcols.push_back(j);
        // Adding the negated coefficient cancels the linear term in the row's own code.
        delta.push_back(-m->padAcoef[beg + t]);
      }
    if ((rc = mdl_inst_linear_terms(m, false, static_cast<int>(delta.size()), lrows.data(),
                                    lcols.data(), delta.data())) != 0)
      return rc;
  }
  const bool nlp = m->panNLPcols && m->paiNLPcols && m->paiNLPpos && m->panNLPcols[j] > 0;
  // Rows of removed nonlinear entries lose one nonlinear entry each (read before the
  // column moves down).
  if (nlp && m->panNLPRowLen)
    for (int q = m->paiNLPcols[j]; q < m->paiNLPcols[j] + m->panNLPcols[j]; ++q)
      if (gone[m->paiNLPpos[q]] && --m->panNLPRowLen[m->paiArows[beg + m->paiNLPpos[q]]] == 0)
        --m->nNLPCons;
  // Maps old positions to new ones, -1 for removed entries: rows 1, 4, 7 without 4 give 0, -1, 1.
  // The nonlinear positions are translated through it below.
  std::vector<int> newPos(static_cast<size_t>(len), -1);
  int w = 0;
  for (int t = 0; t < len; ++t) {
    if (gone[t]) continue;
    newPos[t] = w;
    // Copying in place works because w never passes t.
    m->paiArows[beg + w] = m->paiArows[beg + t];
    m->padAcoef[beg + w] = m->padAcoef[beg + t];
    ++w;
  }
  if (nlp) {
    const int nb = m->paiNLPcols[j], had = m->panNLPcols[j];
    int kept = 0;
    for (int q = nb; q < nb + had; ++q)
      if (newPos[m->paiNLPpos[q]] >= 0) m->paiNLPpos[nb + kept++] = newPos[m->paiNLPpos[q]];
    m->panNLPcols[j] = kept;
    // The column stops being a nonlinear variable once its last nonlinear entry is gone, unless it
    // is also listed in the nonlinear objective, where paiNLPobjPos holds its position plus one.
    if (kept == 0 && !(m->paiNLPobjPos && m->paiNLPobjPos[j] > 0)) --m->nNLPVars;
  }
  // Only the length shrinks; the column start stays, and the freed places remain as room at its
  // end.
  m->panAcols[j] = w;
  m->nNonz -= removed;
  mdl_stats_stale(m);
  closing_steps(m);
  ExtSolverRecord *ext = mdl_ext_record(m);
  rc = mdl_release_keep_task(m, ext && ext->deleteColumnCoefs, [&](ExtSolverRecord *e) {
    // The external routine gets the caller's list as given, including rows that were absent or
    // repeated.
    return e->deleteColumnCoefs(m, m->pExtSolverData, j, n, rows);
  });
  opt_free_matrix_copies(m);
  mdl_mip_status_unknown(m);
  mdl_release_analyses(m);
  return rc;
}

}  // namespace

KXAPI int KXmodifyAj(KXmodel pModel, int iVar1, int nRows, const int *paiRows,
                     const double *padAj) {
  return run_model_change(pModel, [&] { return modify_aj(pModel, iVar1, nRows, paiRows, padAj); });
}

KXAPI int KXdeleteAj(KXmodel pModel, int iVar1, int nRows, const int *paiRows) {
  return run_model_change(pModel, [&] { return delete_aj(pModel, iVar1, nRows, paiRows); });
}
