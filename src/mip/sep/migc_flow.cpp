// Flow cuts from tableau rows whose basic column is controlled by a binary: the summed
// row of the two binaries that switch a continuous column on, the row of a basic binary
// with a single term that can lower it, and the row of a continuous basic column with a
// variable upper bound on a binary.  The cuts are over columns ("FLOW", '<=').
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/flow.h"
#include "mip/sep/knap_cover.h"
#include "mip/sep/migc.h"

namespace {

// 1 for a '>=' slack (its variable is |s|), 0 for a '<=' slack, -1 for a slack that is
// fixed at 0 (equality rows, flagged rows, pool cuts of other senses).
int slack_kind(const BnbContext *ctx, int c) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows, r = c - n;
  if (r < m) {
    const int sc = lp.rowSense[r];
    if (sc == 0 || sc < -1) return -1;
    return sc < 0 ? 1 : 0;
  }
  char s = 'N';
  const int q = r - m;
  int count = 0;
  pool_get_count(ctx->work_model, &count, nullptr);
  if (q >= count) return -1;
  pool_get_senses(ctx->work_model, 1, &q, &s);
  return s == 'G' ? 1 : s == 'L' ? 0 : -1;
}

void store(CutCandidate *cand, const std::vector<int> &cols, const std::vector<double> &coefs, double rhs,
           double eff) {
  const int len = static_cast<int>(cols.size());
  for (int k = 0; k < len; ++k) {
    cand->indices[k] = cols[k];
    cand->values[k] = coefs[k];
  }
  cand->nnz = len;
  cand->rhs = rhs;
  cand->sense = 1;
  cand->violation = eff;
  std::strcpy(cand->tag, "FLOW");
}

// The column that literal code v of a partner list names (|v| - 1), or -1 for none or a
// complemented literal.
int partner_column(const int *list, int j, int n) {
  const int a = std::abs(list[j]);
  return a >= 1 && a <= n ? a - 1 : -1;
}

// Shifts the column term c (coefficient a) to its lower bound, complemented when the LP
// point sits at its finite top, and moves the shift into *R; false for a free column.
bool shift_column(const double *lb, const double *ub, const double *x, int c, double a, double *copy, char *comp,
                  double *R) {
  if (lb[c] <= -1e28) return false;
  *R -= a * lb[c];
  if (ub[c] < 1e30 && x[c] == ub[c]) {
    *copy = -a;
    *comp = 1;
    *R -= a * (ub[c] - lb[c]);
  }
  return true;
}

}  // namespace

int migc_flow_cut_two_basic(BnbContext *ctx, CutWorkspace *work, CutCandidate *cand, const double *x, int nnz,
                            const int *indices, const double *coefs, double rhs, int j, int B, int B2) {
  if (!cand || !cand->indices || !cand->values) return 0;
  const int *l1 = ctx->bin_link, *l2 = ctx->root.binLink2;
  const int n = ctx->lpdata.nCols;
  if (!l1 || !l2 || j < 0 || j >= n || B < 0 || B2 < 0 || B == B2) return 0;
  const int p = partner_column(l1, j, n), q = partner_column(l2, j, n);
  if (p < 0 || q < 0 || p == q || !((B == p && B2 == q) || (B == q && B2 == p))) return 0;
  const double zt = ctx->zero_tol;
  const double *lb = work->lb, *ub = work->ub;
  // j is 0 unless both partners are 1.  The cut
  //   x_j <= ub_j (x_p + x_q - R + sum of the other shifted terms y_k, each with weight 1
  //                when its row coefficient is at most 0, else its coefficient)
  // holds: with both partners at 1 the bracket is at least 2 - R >= 1; otherwise x_j = 0,
  // and by the row the bracket is a sum of nonnegative terms less a_j y_j, which is 0
  // when j sits at its lower bound 0 and is not complemented.
  for (int c : {p, q})
    if (lb[c] != 0.0 || ub[c] != 1.0) return 0;
  if (lb[j] != 0.0 || !(ub[j] > 0.0) || ub[j] >= 1e30) return 0;
  double R = rhs, aB = 0.0, aB2 = 0.0;
  std::vector<double> copy(static_cast<size_t>(nnz));
  std::vector<char> complemented(static_cast<size_t>(nnz), 0);
  for (int k = 0; k < nnz; ++k) {
    const int c = indices[k];
    const double a = coefs[k];
    copy[k] = a;
    if (c < n) {
      if (!shift_column(lb, ub, x, c, a, &copy[k], &complemented[k], &R)) return 0;
      if (c == B) aB = copy[k];
      if (c == B2) aB2 = copy[k];
      if (c == j && complemented[k] && copy[k] > 0.0) return 0;
    } else {
      const int kind = slack_kind(ctx, c);
      if (kind == 1) copy[k] = -a;
      double lo, hi;
      migc_entry_range(ctx, lb, ub, c, &lo, &hi);
      // A slack that is fixed at 0 can stay; one of a free row would break the row's
      // sign argument.
      const int r = c - n;
      const bool freeRow = r < ctx->lpdata.nRows ? ctx->lpdata.rowSense[r] < -1 : kind < 0 && lo != hi;
      if (freeRow && std::fabs(a) > zt) return 0;
    }
  }
  if (!(std::fabs(aB - 1.0) < zt) || !(std::fabs(aB2 - 1.0) < zt) || R > 1.0) return 0;
  const double u = ub[j];
  std::vector<int> cols;
  std::vector<double> cut;
  cols.reserve(static_cast<size_t>(std::max(nnz + 1, n)));
  cut.reserve(static_cast<size_t>(std::max(nnz + 1, n)));
  double cutRhs = -R * u;
  bool slacks = false;
  for (int k = 0; k < nnz; ++k) {
    const int c = indices[k];
    if (c == j) continue;
    double lo, hi;
    migc_entry_range(ctx, lb, ub, c, &lo, &hi);
    if (lo == hi) continue;
    const double v = (c == B || c == B2 || copy[k] <= 0.0) ? -u : -copy[k] * u;
    // The shifted term v y_c written over the entry itself.
    const bool comp = c < n ? complemented[k] != 0 : (copy[k] > 0.0) != (coefs[k] > 0.0);
    const double w = comp ? -v : v;
    if (c < n) {
      if (complemented[k]) cutRhs -= (ub[c] - lb[c]) * v;
      if (lb[c] != 0.0) cutRhs += lb[c] * w;
    } else {
      slacks = true;
    }
    cols.push_back(c);
    cut.push_back(w);
  }
  cols.push_back(j);
  cut.push_back(1.0);
  int len = static_cast<int>(cols.size());
  if (slacks) {
    cols.resize(static_cast<size_t>(std::max(len, n)));
    cut.resize(static_cast<size_t>(std::max(len, n)));
    flow_substitute_slack_terms(ctx, work, &cutRhs, &len, cols.data(), cut.data(), nullptr, nullptr, nullptr, 1, x);
    cols.resize(static_cast<size_t>(len));
    cut.resize(static_cast<size_t>(len));
    for (int c : cols)
      if (c < 0 || c >= n) return 0;
  }
  double eff = 0.0;
  knap_cut_violation(len, 1, cut.data(), cutRhs, x, lb, ub, cols.data(), &eff, 0);
  store(cand, cols, cut, cutRhs, eff);
  return 1;
}

int migc_flow_cut_one_negative(BnbContext *ctx, CutWorkspace *work, CutCandidate *cand, const double *x, int nnz,
                               const int *indices, const double *coefs, double rhs, int j, double minEff) {
  if (!cand || !cand->indices || !cand->values) return 0;
  const int n = ctx->lpdata.nCols;
  const double zt = ctx->zero_tol;
  const double *lb = work->lb, *ub = work->ub;
  double aj = 0.0, R = rhs;
  int p = -1, lowering = 0;
  for (int k = 0; k < nnz; ++k) {
    const int c = indices[k];
    double a = coefs[k];
    if (c == j) {
      aj = a;
      continue;
    }
    if (std::fabs(a) <= zt) continue;
    if (c < n) {
      if (lb[c] <= -1e28) return 0;
      // Every other term measured from its lower bound, so that it is nonnegative.
      R -= a * lb[c];
    } else {
      const int kind = slack_kind(ctx, c);
      if (kind < 0) continue;
      if (kind == 1) a = -a;
    }
    if (a <= 0.0) {
      ++lowering;
      p = k;
    }
  }
  if (lowering != 1 || p < 0) return 0;
  const int cp = indices[p];
  if (!(std::fabs(aj - 1.0) < zt) || lb[j] != 0.0 || ub[j] != 1.0 || !(R < 0.99)) return 0;
  // The lowering term must be a column: it is written as a term of the cut directly.
  if (cp >= n || !(std::fabs(coefs[p]) >= 0.0001)) return 0;
  const double ap = std::fabs(coefs[p]);
  std::vector<int> cols = {j, cp};
  std::vector<double> cut = {1.0 - R, -ap};
  double cutRhs = 0.0;
  if (lb[cp] != 0.0) cutRhs += lb[cp] * -ap;
  if (j > cp) {
    std::swap(cols[0], cols[1]);
    std::swap(cut[0], cut[1]);
  }
  double eff = 0.0;
  knap_cut_violation(2, 1, cut.data(), cutRhs, x, lb, ub, cols.data(), &eff, 0);
  if (!(eff >= minEff || eff >= 0.0001)) {
    cand->sense = 0;
    cand->nnz = 0;
    return 0;
  }
  store(cand, cols, cut, cutRhs, eff);
  return 1;
}

int migc_flow_cut_vub_column(BnbContext *ctx, CutWorkspace *work, CutCandidate *cand, const double *x, int nnz,
                             const int *indices, const double *coefs, double rhs, int B) {
  if (!cand || !cand->indices || !cand->values || !work->vubLiteral) return 0;
  const int n = ctx->lpdata.nCols;
  const double zt = ctx->zero_tol, ft = ctx->feas_tol;
  const double *lb = work->lb, *ub = work->ub;
  const int link = work->vubLiteral[B];
  if (link <= 0 || link > 2 * n) return 0;
  const bool comp = link > n;
  const int b = comp ? link - n - 1 : link - 1;
  if (b < 0 || b >= n || b == B) return 0;
  double R = rhs, aB = 0.0;
  std::vector<double> copy(static_cast<size_t>(nnz));
  std::vector<char> complemented(static_cast<size_t>(nnz), 0);
  for (int k = 0; k < nnz; ++k) {
    const int c = indices[k];
    double a = coefs[k];
    copy[k] = a;
    if (c == B) {
      aB = a;
      continue;
    }
    if (c < n) {
      if (!shift_column(lb, ub, x, c, a, &copy[k], &complemented[k], &R)) return 0;
    } else if (slack_kind(ctx, c) == 1) {
      copy[k] = -a;
    }
  }
  if (!(std::fabs(aB - 1.0) < zt) || !(std::fabs(R - aB * x[B]) < ft)) return 0;
  std::vector<int> cols = {B};
  std::vector<double> cut = {1.0};
  double cutRhs = 0.0;
  for (int k = 0; k < nnz; ++k) {
    const int c = indices[k];
    if (c == B || !(copy[k] < 0.0) || std::fabs(copy[k]) <= zt) continue;
    double lo, hi;
    migc_entry_range(ctx, lb, ub, c, &lo, &hi);
    if (lo == hi) continue;
    // Slack terms would need their rows substituted; such rows are left alone.
    if (c >= n) return 0;
    const double v = copy[k];
    if (complemented[k]) {
      cutRhs -= (ub[c] - lb[c]) * v;
      cols.push_back(c);
      cut.push_back(-v);
      if (lb[c] != 0.0) cutRhs += lb[c] * -v;
    } else {
      cols.push_back(c);
      cut.push_back(v);
      if (lb[c] != 0.0) cutRhs += lb[c] * v;
    }
  }
  bool present = false;
  for (size_t q = 0; q < cols.size(); ++q)
    if (cols[q] == b) {
      present = true;
      if (comp) {
        cut[q] += R;
        cutRhs += R;
      } else {
        cut[q] -= R;
      }
    }
  if (!present) {
    cols.push_back(b);
    if (comp) {
      cut.push_back(R);
      cutRhs += R;
    } else {
      cut.push_back(-R);
    }
  }
  const double yb = comp ? 1.0 - x[b] : x[b];
  const double eff = (x[B] - R * yb) / std::fmax(1.0, R);
  store(cand, cols, cut, cutRhs, eff);
  return 1;
}
