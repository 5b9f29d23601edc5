// Quadratic evaluators over the model's quadratic blocks.  A term (i, j, q) with i != j
// stands for q x_i x_j counted from both sides, so a block's value is 1/2 x'Qx.
#include "driver/ipm/qp_path_eval.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "model/model.h"
#include "model/nlp_pattern.h"
#include "model/sort_columns.h"
#include "runtime/lmatrix.h"
#include "runtime/lmatrix_model.h"

namespace {

// Block of row r, searched from the kept cursor; -1 when r has none.
int find_block(KXmodel m, int r) {
  const int nb = m->nQCRows;
  int c = m->nQCRowCursor;
  if (c < 0 || c >= nb || m->paiQCBlockRow[c] > r) c = m->nQCRowCursor = 0;
  while (c < nb && m->paiQCBlockRow[c] < r) m->nQCRowCursor = ++c;
  if (c < nb && m->paiQCBlockRow[c] == r) return c;
  if (m->nQCRowCursor > 0) --m->nQCRowCursor;
  return -1;
}

// Scratch of the evaluators: g per column, a mark per column, the touched columns.
struct Scratch {
  std::vector<double> g;
  std::vector<int> mark, list;
};

Scratch *scratch(int n) {
  thread_local Scratch s;
  try {
    if (static_cast<int>(s.g.size()) < n) {
      s.g.assign(static_cast<size_t>(n), 0.0);
      s.mark.assign(static_cast<size_t>(n), 0);
    }
    s.list.reserve(static_cast<size_t>(n));
  } catch (...) {
    return nullptr;
  }
  return &s;
}

// g = Q x over block b; the touched columns end in s.list (marks cleared again).
void block_product(KXmodel m, int b, const double *x, Scratch &s) {
  s.list.clear();
  const int beg = m->paiQCBlockBeg[b], len = m->panQCBlockLen[b];
  auto touch = [&](int k) {
    if (!s.mark[k]) {
      s.mark[k] = 1;
      s.g[k] = 0.0;
      s.list.push_back(k);
    }
  };
  for (int t = beg; t < beg + len; ++t) {
    touch(m->paiQCcols1[t]);
    touch(m->paiQCcols2[t]);
  }
  for (int t = beg; t < beg + len; ++t) {
    const int i = m->paiQCcols1[t], j = m->paiQCcols2[t];
    const double q = m->padQCcoef[t];
    if (i != j) s.g[j] += q * x[i];
    s.g[i] += q * x[j];
  }
  for (int k : s.list) s.mark[k] = 0;
}

}  // namespace

int opt_qp_funcalc(KXmodel m, void *, int r, double *x, int, double, double *value, void *) {
  const int b = find_block(m, r);
  if (b < 0) {
    std::printf("\n fault in QP funccalc 222 ");
    *value = 0.0;
    return 0;
  }
  double v = 0.0;
  if (r >= 0) {
    v = -m->padB[r];
    const LMatrix *L = m->pNlpMat1;
    if (L && r < L->count)
      for (int p = L->begin[r]; p < L->begin[r + 1]; ++p) v += L->value[p] * x[L->index[p]];
  } else {
    for (int j = 0; j < m->nVars; ++j) v += m->padC[j] * x[j];
  }
  // Without its scratch the quadratic part cannot be formed: a value of the linear part
  // alone would be wrong, so the evaluation fails instead.
  Scratch *s = scratch(m->nVars);
  if (!s) {
    std::printf("\n fault in QP funccalc 111 ");
    *value = v;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  block_product(m, b, x, *s);
  double q = 0.0;
  for (int k : s->list) q += x[k] * s->g[k];
  v += 0.5 * q;
  *value = v;
  return 0;
}

int opt_qp_gradcalc(KXmodel m, void *, int r, double *x, double *l, double *u, int, int count,
                    int *cols, double *partial) {
  const int b = find_block(m, r);
  for (int k = 0; k < count; ++k) partial[cols[k]] = 0.0;
  if (b < 0) {
    std::printf("\n fault in QP gradcalc 333 inrow=%u", static_cast<unsigned>(r));
    std::printf("\n QClist[0]=%u ",
                static_cast<unsigned>(m->nQCRows > 0 ? m->paiQCBlockRow[0] : 0));
    return 0;
  }
  // Zero partials are no gradient: without the scratch the evaluation fails.
  Scratch *s = scratch(m->nVars);
  if (!s) return KXERR_NOT_ENOUGH_MEMORY;
  block_product(m, b, x, *s);
  // g holds Q x on the block's columns and is stale elsewhere: read it through marks.
  for (int k : s->list) s->mark[k] = 1;
  auto qx = [&](int k) { return s->mark[k] ? s->g[k] : 0.0; };
  const LMatrix *L = r >= 0 ? m->pNlpMat1 : nullptr;
  int p = L && r < L->count ? L->begin[r] : 0;
  const int pe = L && r < L->count ? L->begin[r + 1] : 0;
  for (int k = 0; k < count; ++k) {
    const int j = cols[k];
    if (l[j] == u[j]) continue;
    double d = qx(j);
    if (r < 0) {
      d += m->padC[j];
    } else {
      while (p < pe && L->index[p] < j) ++p;
      if (p < pe && L->index[p] == j) d += L->value[p];
    }
    partial[j] = d;
  }
  for (int k : s->list) s->mark[k] = 0;
  return 0;
}

int opt_qp_build_structures(KXmodel m) {
  if (m->pNlpMat2) return 0;
  int sortErr = 0;
  if (m->nSortedCols == 0) sortErr = mdl_sort_column_entries(m);
  const int nb = m->nQCRows, n = m->nVars;
  std::vector<int> mark, list;
  try {
    mark.assign(static_cast<size_t>(n), 0);
    list.reserve(static_cast<size_t>(n));
  } catch (...) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  auto columns_of = [&](int b) {
    list.clear();
    for (int t = m->paiQCBlockBeg[b]; t < m->paiQCBlockBeg[b] + m->panQCBlockLen[b]; ++t)
      for (int c : {m->paiQCcols1[t], m->paiQCcols2[t]})
        if (!mark[c]) mark[c] = 1, list.push_back(c);
  };
  int total = 0;
  bool rowBlock = false;
  for (int b = 0; b < nb; ++b) {
    columns_of(b);
    total += static_cast<int>(list.size());
    for (int c : list) mark[c] = 0;
  }
  LMatrix *m2 = util_lmat_create_pattern(nb, nb, total + 1);
  if (!m2) return KXERR_NOT_ENOUGH_MEMORY;
  int pos = 0;
  for (int b = 0; b < nb; ++b) {
    columns_of(b);
    if (list.size() < 1000 && static_cast<int>(list.size()) < n / 10) {
      for (int c : list) mark[c] = 0;
      std::qsort(list.data(), list.size(), sizeof(int), mdl_cmp_int);
    } else {
      list.clear();
      for (int c = 0; c < n; ++c)
        if (mark[c]) mark[c] = 0, list.push_back(c);
    }
    m2->begin[b] = pos;
    for (int c : list) m2->index[pos++] = c;
    if (m->panQCBlockLen[b] > 0 && m->paiQCrows[m->paiQCBlockBeg[b]] >= 0) rowBlock = true;
  }
  m2->begin[nb] = pos;
  LMatrix *m3 = util_lmat_create_pattern(n, n, total + 1);
  if (!m3 || util_lmat_transpose(m2, m3) != 0) {
    util_lmat_free(&m2);
    util_lmat_free(&m3);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  for (int p = 0; p < m3->begin[m3->count]; ++p) m3->index[p] = m->paiQCBlockRow[m3->index[p]];
  LMatrix *m1 = nullptr;
  if (rowBlock) {
    m1 = util_lmat_rows_from_model(m, 0, 0, 1, 0.0, 0);
    if (!m1) {
      util_lmat_free(&m2);
      util_lmat_free(&m3);
      return KXERR_NOT_ENOUGH_MEMORY;
    }
    // Keep the linear entries of rows that have a block, empty every other row.
    int out = 0, b = 0;
    for (int i = 0; i < m1->count; ++i) {
      while (b < nb && m->paiQCBlockRow[b] < i) ++b;
      const bool keep = b < nb && m->paiQCBlockRow[b] == i;
      const int s0 = m1->begin[i], s1 = m1->begin[i + 1];
      m1->begin[i] = out;
      if (keep)
        for (int p = s0; p < s1; ++p) {
          m1->index[out] = m1->index[p];
          m1->value[out++] = m1->value[p];
        }
    }
    m1->begin[m1->count] = out;
    (void)util_lmat_grow_nonzeros(m1, out);
  }
  m->pNlpMat1 = m1;
  m->pNlpMat2 = m2;
  m->pNlpMat3 = m3;
  return sortErr;
}
