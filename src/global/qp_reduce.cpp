// Linear reductions of the quadratic sub-model and the recovery of the columns they
// eliminate.  The reductions work on copies: the model's data is never changed, only
// its eliminated-column list is replaced.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "global/gop.h"
#include "global/qp_sub.h"
#include "model/model.h"
#include "runtime/mem.h"

namespace {

constexpr double kInf = 1e30;

int col_len(KXmodel m, int j) {
  return m->panAcols ? m->panAcols[j] : m->paiAcols[j + 1] - m->paiAcols[j];
}

// Column-wise and row-wise working lists of the linear matrix: (row or column, value).
struct Pair {
  int k;
  double v;
};

bool is_free(const QsubWork &w, int j) { return w.lb[j] <= -kInf && w.ub[j] >= kInf; }

void remove_from(std::vector<Pair> &list, int k) {
  for (size_t p = 0; p < list.size(); ++p)
    if (list[p].k == k) {
      list.erase(list.begin() + static_cast<long>(p));
      return;
    }
}


// The most eliminated columns whose rows' duals are solved for together.
constexpr int kMaxJointDuals = 400;

// Solves the square system (row-major, k x k) in place by Gaussian elimination with
// partial pivoting; false when a pivot is negligible beside the matrix's largest entry.
bool solve_dense(std::vector<double> &M, std::vector<double> &v, int k) {
  double big = 0.0;
  for (double e : M) big = std::max(big, std::fabs(e));
  if (big == 0.0) return false;
  for (int c = 0; c < k; ++c) {
    int p = c;
    for (int r = c + 1; r < k; ++r)
      if (std::fabs(M[(size_t)r * k + c]) > std::fabs(M[(size_t)p * k + c])) p = r;
    if (std::fabs(M[(size_t)p * k + c]) <= 1e-12 * big) return false;
    if (p != c) {
      for (int t = 0; t < k; ++t) std::swap(M[(size_t)p * k + t], M[(size_t)c * k + t]);
      std::swap(v[p], v[c]);
    }
    for (int r = c + 1; r < k; ++r) {
      const double f = M[(size_t)r * k + c] / M[(size_t)c * k + c];
      if (f == 0.0) continue;
      for (int t = c; t < k; ++t) M[(size_t)r * k + t] -= f * M[(size_t)c * k + t];
      v[r] -= f * v[c];
    }
  }
  for (int c = k - 1; c >= 0; --c) {
    double t = v[c];
    for (int q = c + 1; q < k; ++q) t -= M[(size_t)c * k + q] * v[q];
    v[c] = t / M[(size_t)c * k + c];
  }
  for (double e : v)
    if (!std::isfinite(e)) return false;
  return true;
}

}  // namespace

void gop_qsub_reduce(QsubWork &w) {
  KXmodel m = w.model;
  const int n = w.n0, mr = w.m0;
  std::vector<std::vector<Pair>> cols(static_cast<size_t>(n)), rows(static_cast<size_t>(mr));
  for (int j = 0; j < n; ++j) {
    const int e0 = m->paiAcols[j], len = col_len(m, j);
    for (int e = e0; e < e0 + len; ++e)
      if (m->padAcoef[e] != 0.0) cols[j].push_back(Pair{m->paiArows[e], m->padAcoef[e]});
  }
  // Slack elimination: a one-sided continuous column of one equality row turns the row
  // into an inequality.
  gop_trace(w.trace, "%6d: Start modify constraint type, time_used = %f\n", 601, w.trace_time());
  int typeChanges = 0;
  std::vector<char> dropped(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j) {
    if (cols[j].size() != 1 || w.c[j] != 0.0 || w.quadMark[j] || w.ctype[j] != 'C') continue;
    const int r = cols[j][0].k;
    const double a = cols[j][0].v;
    if (w.rtype[r] != 'E') continue;
    if (w.lb[j] == 0.0 && w.ub[j] == kInf) w.rtype[r] = a > 0 ? 'L' : 'G';
    else if (w.lb[j] == -kInf && w.ub[j] == 0.0) w.rtype[r] = a > 0 ? 'G' : 'L';
    else continue;
    w.rowRecord[r] = static_cast<int>(w.recs.size());
    w.recs.push_back(QsubRecord{-2, r, j, a});
    dropped[j] = 1;
    ++typeChanges;
    cols[j].clear();
    // The slack leaves every row: it is held at 0 in the sub-model (the recovery
    // recomputes it), so that no solver meets an empty unbounded column.
    w.lb[j] = w.ub[j] = 0.0;
  }
  gop_trace(w.trace, "%6d: End modify constraint type, time_used = %f\n", 602, w.trace_time());
  gop_trace(w.trace, "%6d: number of constraint type change = %d\n", 603, typeChanges);
  for (int j = 0; j < n; ++j)
    for (const Pair &p : cols[j]) rows[p.k].push_back(Pair{j, p.v});
  const std::vector<std::vector<Pair>> rowCopy = rows;
  // Singleton rows make their bounds explicit.
  gop_trace(w.trace, "%6d: Start modifying variable bound, time_used = %f\n", 604, w.trace_time());
  for (int r = 0; r < mr; ++r) {
    if (w.rowQuad[r] || rows[r].size() != 1) continue;
    const int j = rows[r][0].k;
    const double a = rows[r][0].v, v = w.rhs[r] / a;
    const char t = w.rtype[r];
    const bool raiseLower = t == 'E' || (a > 0 ? t == 'G' : t == 'L');
    const bool lowerUpper = t == 'E' || (a > 0 ? t == 'L' : t == 'G');
    if (raiseLower && v > w.lb[j]) w.lb[j] = v;
    if (lowerUpper && v < w.ub[j]) w.ub[j] = v;
  }
  // A column may stand for an equality row only when the row keeps holding it, or,
  // for a row with quadratic terms (which leaves the sub-model), when it is free.
  auto may_eliminate = [&](int j, int r) { return !w.rowQuad[r] || is_free(w, j); };
  // Consolidation of equality rows into the objective.
  gop_trace(w.trace, "%6d: Start consolidate equality row to objective\n", 605);
  std::vector<int> stack;
  std::vector<char> onList(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j)
    if (w.c[j] != 0.0) {
      stack.push_back(j);
      onList[j] = 1;
    }
  while (!stack.empty()) {
    const int j = stack.back();
    stack.pop_back();
    onList[j] = 0;
    if (w.c[j] == 0.0 || cols[j].size() != 1 || w.quadMark[j] || w.ctype[j] != 'C') continue;
    const int r = cols[j][0].k;
    const double a = cols[j][0].v;
    if (w.rtype[r] != 'E' || w.rowRecord[r] >= 0 || !may_eliminate(j, r)) continue;
    const double ratio = w.c[j] / a;
    w.objConst += w.rhs[r] * ratio;
    for (const Pair &p : rows[r]) {
      if (p.k == j) continue;
      w.c[p.k] -= ratio * p.v;
      remove_from(cols[p.k], r);
      if (w.c[p.k] != 0.0 && !onList[p.k]) {
        stack.push_back(p.k);
        onList[p.k] = 1;
      }
    }
    w.c[j] = 0.0;
    w.rowRecord[r] = static_cast<int>(w.recs.size());
    w.recs.push_back(QsubRecord{-1, r, j, ratio});
  }
  gop_trace(w.trace, "%6d: End consolidate equality row to objective, time_used = %f\n", 606, w.trace_time());
  gop_trace(w.trace, "%6d: qpsub = %d\n", 607, static_cast<int>(w.recs.size()));
  // Consolidation of equality rows into inequality rows; the rows' final entries.
  gop_trace(w.trace, "%6d: Start consolidate equality row to inequality row\n", 608);
  std::vector<double> dense(static_cast<size_t>(n), 0.0);
  for (int r = 0; r < mr; ++r) {
    if (w.rtype[r] == 'E') continue;
    std::vector<int> touched;
    for (const Pair &p : rowCopy[r]) {
      dense[p.k] = p.v;
      touched.push_back(p.k);
      stack.push_back(p.k);
      onList[p.k] = 1;
    }
    while (!stack.empty()) {
      const int j = stack.back();
      stack.pop_back();
      onList[j] = 0;
      if (dense[j] == 0.0 || cols[j].size() != 2 || w.c[j] != 0.0 || w.quadMark[j] || w.ctype[j] != 'C')
        continue;
      const Pair other = cols[j][0].k == r ? cols[j][1] : cols[j][0];
      if (other.k == r) continue;
      const int r2 = other.k;
      if (w.rtype[r2] != 'E' || w.rowRecord[r2] >= 0 || !may_eliminate(j, r2)) continue;
      const double ratio = dense[j] / other.v;
      w.rhs[r] -= ratio * w.rhs[r2];
      for (const Pair &p : rows[r2]) {
        if (p.k == j) continue;
        const bool wasZero = dense[p.k] == 0.0;
        dense[p.k] -= ratio * p.v;
        if (wasZero) touched.push_back(p.k);
        if (dense[p.k] != 0.0 && !onList[p.k]) {
          stack.push_back(p.k);
          onList[p.k] = 1;
        }
        remove_from(cols[p.k], r2);
      }
      dense[j] = 0.0;
      cols[j].clear();
      w.rowRecord[r2] = static_cast<int>(w.recs.size());
      w.recs.push_back(QsubRecord{r, r2, j, ratio});
    }
    for (int k : touched) {
      if (dense[k] != 0.0) w.lin.push_back(QsubEntry{r, k, 0, dense[k]});
      dense[k] = 0.0;
    }
  }
  gop_trace(w.trace, "%6d: End consolidate equality row to inequality row, time_used = %f\n", 609,
            w.trace_time());
  gop_trace(w.trace, "%6d: qpsub = %d\n", 610, static_cast<int>(w.recs.size()));
  // Equality rows keep their own entries, except consolidated rows with quadratic
  // terms, which leave the sub-model as empty rows.
  for (int r = 0; r < mr; ++r) {
    if (w.rtype[r] != 'E') continue;
    if (w.rowRecord[r] >= 0 && w.recs[w.rowRecord[r]].kind != -2 && w.rowQuad[r]) {
      w.rhs[r] = 0.0;
      continue;
    }
    for (const Pair &p : rowCopy[r]) w.lin.push_back(QsubEntry{r, p.k, 0, p.v});
  }
}

int gop_qsub_store_eliminated(QsubWork &w) {
  if (w.recs.empty()) return 0;
  KXmodel m = w.model;
  int *rows = nullptr, *cols = nullptr;
  const int n = static_cast<int>(w.recs.size());
  if (mem_malloc_ints(&rows, n, MEM_HERE) || mem_malloc_ints(&cols, n, MEM_HERE)) {
    mem_free(&rows);
    mem_free(&cols);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  for (int k = 0; k < n; ++k) {
    rows[k] = w.recs[k].row;
    cols[k] = w.recs[k].col;
  }
  mem_free(&m->paiQsubElimRow);
  mem_free(&m->paiQsubElimCol);
  m->paiQsubElimRow = rows;
  m->paiQsubElimCol = cols;
  m->nQsubElim = n;
  return 0;
}

int gop_qsub_recover_eliminated(KXmodel, KXmodel m, double *x) {
  if (!m || !x || m->nQsubElim <= 0) return 0;
  try {
    std::vector<std::vector<Pair>> rows(static_cast<size_t>(m->nCons));
    for (int j = 0; j < m->nVars; ++j) {
      const int e0 = m->paiAcols[j], len = col_len(m, j);
      for (int e = e0; e < e0 + len; ++e) rows[m->paiArows[e]].push_back(Pair{j, m->padAcoef[e]});
    }
    for (int k = m->nQsubElim - 1; k >= 0; --k) {
      const int r = m->paiQsubElimRow[k], j = m->paiQsubElimCol[k];
      if (r < 0 || r >= m->nCons || j < 0 || j >= m->nVars) continue;
      double v = m->padB[r], a = 0.0;
      for (int t = 0; t < m->nQCnnz; ++t) {
        if (m->paiQCrows[t] != r) continue;
        const int i1 = m->paiQCcols1[t], i2 = m->paiQCcols2[t];
        const double q = m->padQCcoef[t];
        v -= i1 == i2 ? 0.5 * q * x[i1] * x[i1] : q * x[i1] * x[i2];
      }
      for (const Pair &p : rows[r]) {
        if (p.k == j) a += p.v;
        else v -= p.v * x[p.k];
      }
      if (a != 0.0) x[j] = v / a;
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

bool gop_qsub_elim_is_slack(KXmodel m, int j) {
  return col_len(m, j) == 1 && m->padC[j] == 0.0 &&
         ((m->padL[j] == 0.0 && m->padU[j] >= kInf) || (m->padL[j] <= -kInf && m->padU[j] == 0.0));
}

char gop_qsub_slack_row_type(KXmodel m, int j) {
  const double a = m->padAcoef[m->paiAcols[j]];
  return (m->padL[j] == 0.0) == (a > 0) ? 'L' : 'G';
}

int gop_qsub_recover_duals(KXmodel m, const double *x, double *y, double *dj) {
  if (!m || !x || !y || !dj || m->nQsubElim <= 0) return 0;
  try {
    // Gradient of the objective at x (costs and the quadratic terms of row -1), and the
    // part of each column's reduced cost that the quadratic rows carry.
    std::vector<double> grad(m->padC, m->padC + m->nVars);
    for (int t = 0; t < m->nQCnnz; ++t) {
      const int r = m->paiQCrows[t], i1 = m->paiQCcols1[t], i2 = m->paiQCcols2[t];
      const double q = m->padQCcoef[t];
      const double w = r < 0 ? 1.0 : (r < m->nCons ? -y[r] : 0.0);
      if (i1 == i2) {
        grad[i1] += w * q * x[i1];
      } else {
        grad[i1] += w * q * x[i2];
        grad[i2] += w * q * x[i1];
      }
    }
    // An eliminated column keeps the reduced cost that the sub-model gave it, so its
    // equality row's dual is the one that makes that reduced cost hold in the model:
    // the sub-model's dual of that row belongs to the row as the reduction rewrote it.
    // Slack columns (one entry, no cost, a bound at zero) leave their row's dual as it is.
    std::vector<int> slacks, elimRow, elimCol;
    for (int k = 0; k < m->nQsubElim; ++k) {
      const int r = m->paiQsubElimRow[k], j = m->paiQsubElimCol[k];
      if (r < 0 || r >= m->nCons || j < 0 || j >= m->nVars) continue;
      const int e0 = m->paiAcols[j], len = col_len(m, j);
      if (gop_qsub_elim_is_slack(m, j)) {
        slacks.push_back(j);
        continue;
      }
      elimRow.push_back(r);
      elimCol.push_back(j);
      double a = 0.0, v = grad[j] - dj[j];
      for (int e = e0; e < e0 + len; ++e) {
        if (m->paiArows[e] == r) a += m->padAcoef[e];
        else v -= m->padAcoef[e] * y[m->paiArows[e]];
      }
      if (a != 0.0) y[r] = v / a;
    }
    // One column after the other is exact only when no eliminated column also lies in
    // the row of a column eliminated after it, and the reduction can leave such an
    // entry (a column of two equality rows taken out through one of them while a third
    // row's substitution runs): the duals of the eliminated rows then solve the square
    // system of their columns' conditions together.
    const int K = static_cast<int>(elimRow.size());
    if (K > 1 && K <= kMaxJointDuals) {
      std::vector<int> at(static_cast<size_t>(m->nCons), -1);
      for (int k = 0; k < K; ++k) at[elimRow[k]] = k;
      std::vector<double> M(static_cast<size_t>(K) * K, 0.0), v(static_cast<size_t>(K), 0.0);
      for (int k = 0; k < K; ++k) {
        const int j = elimCol[k], e0 = m->paiAcols[j], len = col_len(m, j);
        v[k] = grad[j] - dj[j];
        for (int e = e0; e < e0 + len; ++e) {
          const int r = m->paiArows[e];
          if (at[r] >= 0) M[(size_t)k * K + at[r]] += m->padAcoef[e];
          else v[k] -= m->padAcoef[e] * y[r];
        }
      }
      if (solve_dense(M, v, K))
        for (int k = 0; k < K; ++k) y[elimRow[k]] = v[k];
    }
    // The sub-model held each slack at 0 outside its row, so its reduced cost there is
    // its cost alone; in the model the slack stands in its row, and its reduced cost is
    // its gradient less its entry times the row's dual (nonzero where the row is tight).
    for (int j : slacks) {
      const int e = m->paiAcols[j];
      dj[j] = grad[j] - m->padAcoef[e] * y[m->paiArows[e]];
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}
