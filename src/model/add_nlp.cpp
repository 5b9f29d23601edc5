// Growing the nonlinear pattern of a loaded model: nonlinear entries of one column,
// columns that are nonlinear in the objective, and free room in the per-column lists
// of nonlinear positions.  The lists are rebuilt in fresh arrays, made before the
// model changes, so that a refused or failed call leaves the model as it was.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "model/edit_steps.h"
#include "model/load_common.h"
#include "model/solver_memory.h"
#include "model/sort_columns.h"
#include "runtime/guard.h"
#include "runtime/mem.h"

namespace {

constexpr int kNoMessageOrder = 2063;  // indices not in increasing order

// Checks a strictly ascending index list in [0, limit).
int check_ascending(int n, const int *idx, int limit) {
  // The first offending entry decides the result, and range is tested before order. With limit 10,
  // {2, 5, 5} gives the duplicate code, {2, 5, 4} gives kNoMessageOrder, and an empty list passes.
  for (int k = 0; k < n; ++k) {
    if (idx[k] < 0 || idx[k] >= limit) return KXERR_INDEX_OUT_OF_RANGE;
    if (k > 0 && idx[k] == idx[k - 1]) return KXERR_INDEX_HAS_DUPLICATES;
    if (k > 0 && idx[k] < idx[k - 1]) return kNoMessageOrder;
  }
  return 0;
}

// Owns a fresh set of list arrays until install() swaps them with the model's. After the swap the
// members hold the model's former arrays, so the destructor frees the old set on success and the
// unused new set on an early return.
struct Lists {
  int *starts = nullptr, *counts = nullptr, *pos = nullptr, *rowLen = nullptr;
  int cap = 0;
  ~Lists() {
    mem_free(&starts);
    mem_free(&counts);
    mem_free(&pos);
    mem_free(&rowLen);
  }
  int make(KXmodel m, int cap_) {
    cap = std::max(cap_, 1);
    const int capV = mdl_cap(m->nVarsAlloc, m->nVars), capC = mdl_cap(m->nConsAlloc, m->nCons);
    // The starts need one extra element for the end of the last column. rowLen is made only when
    // the model has no row counts, because install() keeps existing ones.
    if (mem_calloc_ints(&starts, capV + 1, MEM_HERE) || mem_calloc_ints(&counts, capV, MEM_HERE) ||
        mem_calloc_ints(&pos, cap, MEM_HERE) || (!m->panNLPRowLen && mem_calloc_ints(&rowLen, capC + 1, MEM_HERE)))
      return KXERR_NOT_ENOUGH_MEMORY;
    return 0;
  }
  // Copies column j's current positions and `room` free slots after them.
  void install(KXmodel m, const std::vector<std::vector<int>> &cols, const std::vector<int> &room) {
    // The counts and the room together must fit in cap; nothing is checked here. Counts {2, 0, 1}
    // with room {0, 3, 1} give starts {0, 2, 5, 7}: column 1 is empty but has three slots to grow
    // into.
    int w = 0;
    for (int j = 0; j < m->nVars; ++j) {
      starts[j] = w;
      counts[j] = static_cast<int>(cols[j].size());
      std::copy(cols[j].begin(), cols[j].end(), pos + w);
      w += counts[j] + room[j];
    }
    starts[m->nVars] = w;
    std::swap(m->paiNLPcols, starts);
    std::swap(m->panNLPcols, counts);
    std::swap(m->paiNLPpos, pos);
    if (!m->panNLPRowLen) std::swap(m->panNLPRowLen, rowLen);
    m->nNLPnnzAlloc = cap;
  }
};

std::vector<std::vector<int>> current_lists(KXmodel m) {
  std::vector<std::vector<int>> cols(static_cast<size_t>(m->nVars));
  // With any of the three arrays missing, the model counts as having no nonlinear entries: one
  // empty list per column.
  if (!m->paiNLPcols || !m->panNLPcols || !m->paiNLPpos) return cols;
  for (int j = 0; j < m->nVars; ++j)
    cols[j].assign(m->paiNLPpos + m->paiNLPcols[j], m->paiNLPpos + m->paiNLPcols[j] + m->panNLPcols[j]);
  return cols;
}

int add_nlp_aj(KXmodel m, int j, int n, const int *rows, const double *vals) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nQCnnz > 0 || m->nConennz > 0) return KXERR_MODEL_ALREADY_LOADED;
  if (!rows || n < 0) return KXERR_ILLEGAL_NULL_POINTER;
  if (j < 0 || j >= m->nVars) return KXERR_INDEX_OUT_OF_RANGE;
  int rc = 0;
  // The binary search below looks up rows inside column j, so the column entries must be in
  // ascending row order first.
  if (!m->nSortedCols && (rc = mdl_sort_column_entries(m)) != 0) return rc;
  if ((rc = check_ascending(n, rows, m->nCons)) != 0) return rc;
  const bool fresh = !m->paiNLPcols;
  Lists lists;
  long long total = 0;
  for (auto &c : current_lists(m)) total += static_cast<long long>(c.size());
  if (total + n >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  if ((rc = lists.make(m, static_cast<int>(total) + n + 10)) != 0) return rc;
  if ((rc = KXmodifyAj(m, j, n, rows, vals)) != 0) return rc;
  // Positions of the given rows in column j (ascending rows, so ascending positions).
  std::vector<std::vector<int>> cols = current_lists(m);
  // Read after KXmodifyAj, so the positions match the column as it stands now. Each one is an
  // offset from paiAcols[j], not an index into the whole of paiArows.
  std::vector<int> &mine = cols[j];
  const bool hadAny = !mine.empty();
  const int beg = m->paiAcols[j], len = m->panAcols[j];
  std::vector<char> isNlp(static_cast<size_t>(len), 0);
  for (int p : mine) isNlp[p] = 1;
  int *rowLen = m->panNLPRowLen ? m->panNLPRowLen : lists.rowLen;
  int added = 0;
  for (int k = 0; k < n; ++k) {
    const int *r = std::lower_bound(m->paiArows + beg, m->paiArows + beg + len, rows[k]);
    const int p = static_cast<int>(r - (m->paiArows + beg));
    // An entry that is already nonlinear is passed over, so it does not raise the row counts or
    // the total again.
    if (isNlp[p]) continue;
    isNlp[p] = 1;
    // The first nonlinear entry of a row also makes the row count as a nonlinear constraint.
    if (rowLen[rows[k]]++ <= 0) ++m->nNLPCons;
    ++added;
  }
  // Rebuilding from the flags merges old and new positions in ascending order without a sort.
  mine.clear();
  for (int p = 0; p < len; ++p)
    if (isNlp[p]) mine.push_back(p);
  // A column counts once among the nonlinear variables, whether it is nonlinear in rows, in the
  // objective or in both.
  if (!hadAny && added > 0 && !(m->paiNLPobjPos && m->paiNLPobjPos[j] > 0)) ++m->nNLPVars;
  std::vector<int> room(static_cast<size_t>(m->nVars), 0);
  // The free slots all go behind the last column. With total 6, n 3 and added 2, cap is 19 and the
  // room is 11, so the last start is 6 + 2 + 11 = 19, exactly cap.
  room[m->nVars - 1] = lists.cap - static_cast<int>(total) - added;
  lists.install(m, cols, room);
  m->nNLPnnz = static_cast<int>(total) + added;
  if (fresh) mdl_set_nlp_convex(m, 0);
  return 0;
}

int add_nlp_obj(KXmodel m, int n, const int *cols, const double *coef) {
  // Tested before the model pointer, so an empty request succeeds even on a null model.
  if (n == 0) return 0;
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nQCnnz > 0 || m->nConennz > 0) return KXERR_MODEL_ALREADY_LOADED;
  if (!cols || n < 0) return KXERR_ILLEGAL_NULL_POINTER;
  int rc = check_ascending(n, cols, m->nVars);
  if (rc) return rc;
  const int capV = mdl_cap(m->nVarsAlloc, m->nVars);
  // paiNLPobj lists the columns in ascending order; paiNLPobjPos holds each column's place in that
  // list plus one, zero meaning absent. They are only usable as a pair, so if either is missing
  // both are made anew and the list starts empty.
  if (!m->paiNLPobj || !m->paiNLPobjPos) {
    int *list = nullptr, *pos = nullptr;
    if (mem_calloc_ints(&list, capV, MEM_HERE) || mem_calloc_ints(&pos, capV, MEM_HERE)) {
      mem_free(&list);
      mem_free(&pos);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    mem_free(&m->paiNLPobj);
    mem_free(&m->paiNLPobjPos);
    m->paiNLPobj = list;
    m->paiNLPobjPos = pos;
    m->nNLPobj = 0;
  }
  std::vector<int> merged(m->paiNLPobj, m->paiNLPobj + m->nNLPobj);
  const bool wasEmpty = merged.empty();
  for (int k = 0; k < n; ++k) {
    const int c = cols[k];
    if (m->paiNLPobjPos[c] > 0) continue;
    merged.push_back(c);
    if (!(m->panNLPcols && m->panNLPcols[c] > 0)) ++m->nNLPVars;
  }
  std::sort(merged.begin(), merged.end());
  // An inserted column shifts those after it, so every place is written again: adding 3 to {1, 6}
  // gives {1, 3, 6}, and column 6 moves from place 2 to 3.
  for (size_t q = 0; q < merged.size(); ++q) {
    m->paiNLPobj[q] = merged[q];
    m->paiNLPobjPos[merged[q]] = static_cast<int>(q) + 1;
  }
  m->nNLPobj = static_cast<int>(merged.size());
  // The objective counts as one nonlinear constraint, from its first listed column on.
  if (wasEmpty && m->nNLPobj > 0) ++m->nNLPCons;
  mdl_nlp_objective_changed(m);
  if (coef)
    for (int k = 0; k < n; ++k) m->padC[cols[k]] = coef[k];
  return 0;
}

int add_nlp_space(KXmodel m, const int *want) {
  if (!m) return KXERR_ILLEGAL_NULL_POINTER;
  if (m->nVars < 1) return 0;
  if (!want) return KXERR_ILLEGAL_NULL_POINTER;
  long long total = 0;
  for (int j = 0; j < m->nVars; ++j) total += std::max(want[j], 0);
  if (total == 0) return 0;
  std::vector<std::vector<int>> cols = current_lists(m);
  std::vector<int> room(static_cast<size_t>(m->nVars), 0);
  long long cap = 0;
  for (int j = 0; j < m->nVars; ++j) {
    const int span = m->paiNLPcols ? m->paiNLPcols[j + 1] - m->paiNLPcols[j] : 0;
    const int cnt = static_cast<int>(cols[j].size());
    // The request is a minimum, not an increment. A column with span 5 and 3 entries keeps its 2
    // free slots when 1 is wanted, and gets 4 when 4 are wanted.
    room[j] = std::max(span - cnt, std::max(want[j], 0));
    cap += cnt + room[j];
  }
  if (cap + 1 >= 0x7fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  Lists lists;
  int rc = lists.make(m, std::max(static_cast<int>(cap) + 1, m->nNLPnnzAlloc));
  if (rc) return rc;
  lists.install(m, cols, room);
  return 0;
}

}  // namespace

KXAPI int KXaddNLPAj(KXmodel pModel, int iVar1, int nRows, const int *paiRows,
                     const double *padAj) {
  return run_model_change(pModel, [&] { return add_nlp_aj(pModel, iVar1, nRows, paiRows, padAj); });
}

KXAPI int KXaddNLPobj(KXmodel pModel, int nCols, const int *paiCols, const double *padColj) {
  return run_model_change(pModel, [&] { return add_nlp_obj(pModel, nCols, paiCols, padColj); });
}

// paiColnnz[j] is the number of free slots wanted in column j; negative values count as zero.
KXAPI int KXaddEmptySpacesNLPAcolumns(KXmodel pModel, const int *paiColnnz) {
  return run_model_change(pModel, [&] { return add_nlp_space(pModel, paiColnnz); });
}
