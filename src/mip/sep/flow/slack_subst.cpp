// Slack substitution of derived cuts: a cut that holds slack terms b_r - a_r x is
// rewritten over columns.  A term whose sign only loosens the cut is dropped; the others
// are replaced by the definitions of their rows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/strengthen.h"
#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"

using flowsep::View;

void flow_substitute_slack_terms(BnbContext *ctx, CutWorkspace *work, double *rhs, int *count, int *cols,
                                 double *coefs, int *listRows, double *listCoefs, double *dense,
                                 int senseIndicator, const double *x) {
  if (!ctx || !work || !rhs || !count || !cols || !coefs || *count <= 0) return;
  View v(ctx, work);
  const int n = v.n, m = v.m;
  FlowScratch &fs = flowsep::scratch(ctx);
  std::vector<int> &pos = fs.colPos;
  (void)dense;
  const int len = *count;
  // 1. Columns to the front, slack terms to the back.
  int front = 0;
  for (int i = 0; i < len; ++i)
    if (cols[i] < n) {
      std::swap(cols[i], cols[front]);
      std::swap(coefs[i], coefs[front]);
      ++front;
    }
  // 2.-3. Mark the columns; list the slack terms to replace.
  std::vector<int> ownRows;
  std::vector<double> ownCoefs;
  if (!listRows || !listCoefs) {
    ownRows.resize(static_cast<size_t>(len - front) + 1);
    ownCoefs.resize(static_cast<size_t>(len - front) + 1);
    listRows = ownRows.data();
    listCoefs = ownCoefs.data();
  }
  int c = 0;  // columns of the cut, in cols[0 .. c)
  for (int i = 0; i < front; ++i) {
    const int j = cols[i];
    if (pos[static_cast<size_t>(j)] >= 0) {
      coefs[pos[static_cast<size_t>(j)]] += coefs[i];
      continue;
    }
    pos[static_cast<size_t>(j)] = c;
    cols[c] = j;
    coefs[c] = coefs[i];
    ++c;
  }
  int listed = 0;
  const double sense = senseIndicator < 0 ? -1.0 : 1.0;
  for (int i = front; i < len; ++i) {
    const int r = cols[i] - n;
    const double a = coefs[i];
    if (a == 0.0) continue;
    // An equality's slack is zero; an inequality's slack has the sign of its sense, so a
    // term of the other sign only loosens the cut.  A row of no sense keeps its term.
    const int sigma = v.row_sense(r);
    if (sigma == 0 ? !v.row_is_equality(r) : sigma * sense * a < 0.0) {
      listRows[listed] = r;
      listCoefs[listed] = a;
      ++listed;
    }
  }
  // 5. The listed terms: c s_r = c b_r - c a_r x.
  auto add = [&](int k, double a) {
    if (pos[static_cast<size_t>(k)] >= 0) {
      coefs[pos[static_cast<size_t>(k)]] += a;
      return;
    }
    pos[static_cast<size_t>(k)] = c;
    cols[c] = k;
    coefs[c] = a;
    ++c;
  };
  for (int q = 0; q < listed; ++q) {
    const int r = listRows[q];
    const double d = -listCoefs[q];
    if (r < m) {
      *rhs += v.row_rhs(r) * d;
      for (const BbEntry &e : v.lp.rowMatrix[static_cast<size_t>(r)]) {
        const int k = e.index;
        if (k < 0 || k >= n || e.value == 0.0 || v.fixed(k)) continue;
        add(k, e.value * d);
      }
      continue;
    }
    // A pool cut, active or not, is a valid row: its definition replaces the term.
    int nnz = 0;
    const int *idx = nullptr;
    const double *val = nullptr;
    double b = 0.0;
    pool_peek_cut(ctx->work_model, r - m, nullptr, nullptr, nullptr, &nnz, &idx, &val, &b);
    *rhs += b * d;
    for (int k = 0; k < nnz; ++k) {
      const int col = idx[k];
      if (col < 0 || col >= n || val[k] == 0.0) continue;
      if (v.fixed(col)) {
        if (v.lb[col] != 0.0) *rhs -= val[k] * d * v.lb[col];
        continue;
      }
      add(col, val[k] * d);
    }
  }
  // 6. Marks restored, then sorted by column with tiny coefficients dropped.  The
  // marks go back before the sort's buffer is allocated: they live in the separators'
  // shared scratch, and a failed allocation here (absorbed by the caller as "no cut")
  // must not leave columns marked for the next cut.
  for (int i = 0; i < c; ++i) pos[static_cast<size_t>(cols[i])] = -1;
  std::vector<std::pair<int, double>> entries;
  entries.reserve(static_cast<size_t>(c));
  for (int i = 0; i < c; ++i)
    if (std::fabs(coefs[i]) > v.zeroTol) entries.emplace_back(cols[i], coefs[i]);
  std::sort(entries.begin(), entries.end(),
            [](const std::pair<int, double> &p, const std::pair<int, double> &q) { return p.first < q.first; });
  int k = 0;
  for (const auto &e : entries) {
    cols[k] = e.first;
    coefs[k] = e.second;
    ++k;
  }
  *count = k;
  // 7. Strengthening.
  if (k > 0) (void)cut_strengthen_cut(k, coefs, x, nullptr, nullptr, rhs, cols, senseIndicator, v.cutTol,
                                      nullptr, ctx, work, 0);
}
