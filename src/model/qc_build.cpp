// Building the quadratic storage of a model (see qc_build.h).
#include "model/qc_build.h"

#include <algorithm>

#include "model/load_common.h"
#include "runtime/mem.h"

// Validates terms without changing the model. Run it before qc_group_terms, which uses the row and
// column numbers as indices unchecked.
int qc_check_terms(KXmodel m, int n, const int *rows, const int *cols1, const int *cols2,
                   const double *coef, bool refuseRowsWithTerms, bool *equalityRow) {
  *equalityRow = false;
  for (int k = 0; k < n; ++k) {
    // Row -1 stands for the objective, so the shift by one puts it at index 0 and row 0 at index
    // 1.
    const int r = rows[k] + 1;
    if (r < 0 || r > m->nCons) return KXERR_ROW_INDEX_OUT_OF_RANGE;
    // paiQCRowBlock holds a block number plus one, so a positive value means the row already has
    // quadratic terms.
    if (refuseRowsWithTerms && m->paiQCRowBlock && m->paiQCRowBlock[r] > 0)
      return MDL_ERR_ROW_HAS_QC_TERMS;
    if (cols1[k] < 0 || cols1[k] >= m->nVars || cols2[k] < 0 || cols2[k] >= m->nVars)
      return KXERR_COLUMN_INDEX_OUT_OF_RANGE;
    // Zero coefficients do not count, since the grouping drops them.
    if (coef[k] != 0.0 && r >= 1 && m->pachConTypes && m->pachConTypes[r - 1] == 'E')
      *equalityRow = true;
  }
  return 0;
}

namespace {

// Orders the terms of one block by first column and merges repeated column pairs.
// first, sum and cnt are per-column scratch, -1 / 0 / 0 on entry and on return.
void order_and_merge(QcTerm *t, int len, bool ascendingFirst, std::vector<int> &first,
                     std::vector<double> &sum, std::vector<int> &cnt) {
  if (ascendingFirst) {
    // The sort is stable, so terms with the same first column keep the order in which they were
    // given.
    std::stable_sort(t, t + len, [](const QcTerm &a, const QcTerm &b) { return a.c1 < b.c1; });
  } else {
    // Rank of each first column by first appearance, kept in `first` for the sort.
    int next = 0;
    // First columns 5, 2, 5 get ranks 0, 1, 0 and are sorted to 5, 5, 2.
    for (int k = 0; k < len; ++k)
      if (first[t[k].c1] < 0) first[t[k].c1] = next++;
    std::stable_sort(t, t + len, [&first](const QcTerm &a, const QcTerm &b) {
      return first[a.c1] < first[b.c1];
    });
    // The ranks must be gone before the merge, which uses the same array for second columns.
    for (int k = 0; k < len; ++k) first[t[k].c1] = -1;
  }
  // In each run of one first column, the first term of each second column collects
  // the values of the later ones.
  for (int s = 0; s < len;) {
    int e = s;
    while (e < len && t[e].c1 == t[s].c1) ++e;
    for (int k = s; k < e; ++k) {
      const int c = t[k].c2;
      if (first[c] < 0) {
        first[c] = k;
        sum[c] = t[k].v;
        cnt[c] = 1;
      } else {
        // Later repeats are set to zero here, and qc_group_terms leaves them out when it copies
        // the block.
        sum[c] += t[k].v;
        ++cnt[c];
        t[k].v = 0.0;
      }
    }
    for (int k = s; k < e; ++k) {
      const int c = t[k].c2;
      if (first[c] == k) {
        // A repeated pair ends up with the mean of its values, not the sum: 4 and 2 become 3, and
        // an entry given as 4 in both triangles stays 4.
        if (cnt[c] > 1) t[k].v = sum[c] / cnt[c];
        // Resetting just the columns that were touched restores the scratch arrays without a pass
        // over all columns for each run.
        first[c] = -1;
        sum[c] = 0.0;
        cnt[c] = 0;
      }
    }
    s = e;
  }
}

}  // namespace

void qc_group_terms(KXmodel m, int n, const int *rows, const int *cols1, const int *cols2,
                    const double *coef, bool ascendingFirst, std::vector<QcBlock> &blocks,
                    std::vector<QcTerm> &terms) {
  blocks.clear();
  terms.clear();
  // Nonzero terms per row, the objective at index 0.
  std::vector<int> count(static_cast<size_t>(m->nCons) + 1, 0);
  int total = 0;
  for (int k = 0; k < n; ++k)
    if (coef[k] != 0.0) {
      ++count[rows[k] + 1];
      ++total;
    }
  if (total == 0) return;
  // Prefix sums give each row its slice of placed: counts 2, 0, 3 lead to starts 0, 2, 2, 5. The
  // fill array then serves as the write cursor of each row.
  std::vector<int> start(count.size() + 1, 0);
  for (size_t r = 0; r < count.size(); ++r) start[r + 1] = start[r] + count[r];
  std::vector<QcTerm> placed(static_cast<size_t>(total));
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int k = 0; k < n; ++k) {
    if (coef[k] == 0.0) continue;
    const int a = cols1[k], b = cols2[k];
    // Ordering the pair makes (5, 2) and (2, 5) the same term, so that the merge can find both.
    placed[fill[rows[k] + 1]++] = QcTerm{rows[k], std::min(a, b), std::max(a, b), coef[k]};
  }

  const size_t nv = static_cast<size_t>(m->nVars > 0 ? m->nVars : 1);
  std::vector<int> first(nv, -1), cnt(nv, 0);
  std::vector<double> sum(nv, 0.0);
  terms.reserve(static_cast<size_t>(total));
  for (size_t r = 0; r < count.size(); ++r) {
    if (count[r] == 0) continue;
    QcTerm *t = placed.data() + start[r];
    order_and_merge(t, count[r], ascendingFirst, first, sum, cnt);
    const int beg = static_cast<int>(terms.size());
    for (int k = 0; k < count[r]; ++k)
      if (t[k].v != 0.0) terms.push_back(t[k]);
    const int len = static_cast<int>(terms.size()) - beg;
    // A row whose terms all cancel gets no block. The index is shifted back, so the objective is
    // stored as row -1.
    if (len > 0) blocks.push_back(QcBlock{static_cast<int>(r) - 1, beg, len, 0});
  }
}

// Reads the stored terms back into the form that qc_store takes, so that an edit can change the
// lists and store them again.
void qc_read_model(KXmodel m, std::vector<QcBlock> &blocks, std::vector<QcTerm> &terms) {
  blocks.clear();
  terms.clear();
  for (int b = 0; b < m->nQCRows; ++b) {
    const int beg = m->paiQCBlockBeg[b], len = m->panQCBlockLen[b];
    // Starts are taken anew from the output, so they hold even if the stored blocks had gaps.
    const int out = static_cast<int>(terms.size());
    for (int t = beg; t < beg + len; ++t)
      terms.push_back(QcTerm{m->paiQCrows[t], m->paiQCcols1[t], m->paiQCcols2[t], m->padQCcoef[t]});
    blocks.push_back(QcBlock{m->paiQCBlockRow[b], out, len,
                             m->panQCConeClass ? m->panQCConeClass[b] : 0});
  }
}

void qc_release(KXmodel m) {
  mem_free(&m->panQCBlockLen);
  mem_free(&m->paiQCBlockRow);
  mem_free(&m->paiQCBlockBeg);
  mem_free(&m->panQCConeClass);
  mem_free(&m->paiQCRowBlock);
  mem_free(&m->paiQCrows);
  mem_free(&m->paiQCcols1);
  mem_free(&m->paiQCcols2);
  mem_free(&m->padQCcoef);
  mem_free(&m->padQCdiag);
  // The counts are cleared with the arrays, so loops over the blocks find none afterwards.
  m->nQCRows = m->nQCnnz = 0;
  m->nQCRowsAlloc = m->nQCnnzAlloc = 0;
  m->nQCRowCursor = 0;
}

// Replaces the whole quadratic storage. The new arrays are filled completely before the old ones
// go, so a failed allocation leaves the model as it was.
int qc_store(KXmodel m, const std::vector<QcBlock> &blocks, const std::vector<QcTerm> &terms,
             int rowsCap, int nnzCap, bool freshDiag) {
  const int nb = static_cast<int>(blocks.size());
  int nnz = 0;
  for (const QcBlock &b : blocks) nnz += b.len;
  // An empty list releases everything, the diagonal included, whatever capacities were asked for.
  if (nb == 0) {
    qc_release(m);
    return 0;
  }
  rowsCap = std::max(rowsCap, nb);
  nnzCap = std::max(nnzCap, nnz);
  int *len = nullptr, *row = nullptr, *beg = nullptr, *cls = nullptr, *map = nullptr;
  int *trow = nullptr, *tc1 = nullptr, *tc2 = nullptr;
  double *tv = nullptr, *diag = nullptr;
  // The map is sized by the row capacity, plus one place for the objective.
  const mem_count_t mapLen = static_cast<mem_count_t>(mdl_cap(m->nConsAlloc, m->nCons)) + 1;
  const bool makeDiag = freshDiag || !m->padQCdiag;
  int rc = 0;
  // In this chain the first failure skips the later allocations and keeps its code.
  rc = rc ? rc : mem_calloc_ints(&len, rowsCap, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&row, rowsCap, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&beg, rowsCap, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&cls, rowsCap, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&map, mapLen, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&trow, nnzCap, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&tc1, nnzCap, MEM_HERE);
  rc = rc ? rc : mem_calloc_ints(&tc2, nnzCap, MEM_HERE);
  rc = rc ? rc : mem_calloc_doubles(&tv, nnzCap, MEM_HERE);
  if (!rc && makeDiag)
    rc = mem_calloc_doubles(&diag, 2 * static_cast<mem_count_t>(mdl_cap(m->nVarsAlloc, m->nVars)),
                            MEM_HERE);
  if (rc) {
    for (int **p : {&len, &row, &beg, &cls, &map, &trow, &tc1, &tc2}) mem_free(p);
    mem_free(&tv);
    mem_free(&diag);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  int w = 0;
  for (int b = 0; b < nb; ++b) {
    const QcBlock &blk = blocks[b];
    len[b] = blk.len;
    row[b] = blk.row;
    beg[b] = w;
    cls[b] = blk.coneClass;
    // Block numbers are stored plus one, which leaves 0 for rows without quadratic terms.
    map[blk.row + 1] = b + 1;
    for (int k = 0; k < blk.len; ++k, ++w) {
      // Terms are fetched through the block's own start, so the blocks need not be adjacent in the
      // input.
      const QcTerm &t = terms[static_cast<size_t>(blk.beg) + k];
      trow[w] = t.row;
      tc1[w] = t.c1;
      tc2[w] = t.c2;
      tv[w] = t.v;
    }
  }
  double *keepDiag = makeDiag ? diag : m->padQCdiag;
  if (makeDiag) mem_free(&m->padQCdiag);
  // A kept diagonal has to be detached here, or qc_release would free the array that is put back
  // below.
  m->padQCdiag = nullptr;
  qc_release(m);
  m->panQCBlockLen = len;
  m->paiQCBlockRow = row;
  m->paiQCBlockBeg = beg;
  m->panQCConeClass = cls;
  m->paiQCRowBlock = map;
  m->paiQCrows = trow;
  m->paiQCcols1 = tc1;
  m->paiQCcols2 = tc2;
  m->padQCcoef = tv;
  m->padQCdiag = keepDiag;
  m->nQCRows = nb;
  m->nQCnnz = nnz;
  m->nQCRowsAlloc = rowsCap;
  m->nQCnnzAlloc = nnzCap;
  return 0;
}

// Counts the columns that occur in quadratic terms, each once: terms (3, 3) and (3, 5) give 2.
int qc_distinct_columns(KXmodel m) {
  if (m->nQCnnz < 1 || m->nVars < 1) return 0;
  std::vector<char> seen(static_cast<size_t>(m->nVars), 0);
  int count = 0;
  for (int b = 0; b < m->nQCRows; ++b) {
    const int beg = m->paiQCBlockBeg[b];
    for (int t = beg; t < beg + m->panQCBlockLen[b]; ++t)
      for (int c : {m->paiQCcols1[t], m->paiQCcols2[t]})
        if (!seen[c]) {
          seen[c] = 1;
          ++count;
        }
  }
  return count;
}
