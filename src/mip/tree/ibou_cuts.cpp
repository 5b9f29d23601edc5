// Implied-bound cuts at a strong-branching child's point, for a candidate column with a
// single row entry.  Two kinds:
// - a pair cut of the two-column row x_k <= w x_col that links a continuous column to
//   the costly integer column col: at an optimum col is the least integer that covers
//   x_k, so x_k >= w (x_col - 1);
// - cuts of the rows that a linked partner k of col bounds: with the columns near their
//   upper bounds at those bounds, the rest R of the row's capacity is all a column c
//   switched by a binary y may use when y is 1, and nothing when y is 0, so the row's
//   near-upper part plus a_c x_c stays within B + R y.
// Cuts go through the add-cut rules under the tag "IBOU".
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cuts/add_cut.h"
#include "mip/prop/col_access.h"
#include "mip/root_setup.h"
#include "mip/tree/strong_branch.h"
#include "model/model.h"

namespace {

constexpr double kTol = 1e-7;
constexpr double kDrop = 1e-10;
constexpr double kViol = 0.055625;

bool continuous(const BnbContext *ctx, int c) { return ctx->ipdata.colToInt[c] < 0; }

}  // namespace

int node_ibou_pair_cut(BnbContext *ctx, int col, const double *x) {
  const BbLpData &lp = ctx->lpdata;
  KXmodel w = ctx->work_model;
  const int n = lp.nCols;
  const double *W = ctx->root.linkBound;
  if (!lp.rowMatrixReady || !ctx->bin_link || !W || !x || col < 0 || col >= n) return 0;
  if (prop_col_length(&lp, col) != 1 || ctx->col_lb[col] != 0.0) return 0;
  if (static_cast<size_t>(col) >= lp.colClass.size() || lp.colClass[col] != 4) return 0;
  if (!(lp.objSign * w->padC[col] > kDrop)) return 0;
  int added = 0;
  prop_for_column(&lp, col, [&](int r, double) {
    if (added || r >= static_cast<int>(lp.rowMatrix.size())) return;
    const std::vector<BbEntry> &row = lp.rowMatrix[r];
    if (lp.rowClass[r] != 17 || row.size() != 2 || !prop_work_fits(ctx)) return;
    const int k = row[0].index == col ? row[1].index : row[1].index == col ? row[0].index : -1;
    if (k < 0 || k >= n) return;
    if (ctx->col_lb[k] != 0.0 || ctx->col_ub[k] == 0.0) return;
    if (std::abs(ctx->bin_link[k]) - 1 != col || !(W[k] > 0.0)) return;
    // The row must hold with some room at the point.
    double act = 0.0;
    for (const BbEntry &e : row) act += e.value * x[e.index];
    if (!(std::fabs(ctx->row_rhs[r] - act) > 0.001)) return;
    const double wk = W[k];
    if (!(x[k] + 0.0001 < wk * (x[col] - 1.0))) return;
    int idx[2];
    double val[2];
    if (col < k) idx[0] = col, val[0] = wk, idx[1] = k, val[1] = -1.0;
    else idx[0] = k, val[0] = -1.0, idx[1] = col, val[1] = wk;
    int counter = 0;
    if (cut_add_cut(ctx, 1, 1, kDrop, wk, 2, idx, val, &counter, 0, nullptr, 0, "IBOU") == CUT_ADD_ADDED) added = 1;
  });
  return added;
}

int node_ibou_row_cut(BnbContext *ctx, int col, int k, const double *x, double *vals, int *idx, int cap1,
                      int cap2, int nearUpper) {
  (void)col;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols;
  if (ctx->is_nonlinear || !prop_work_fits(ctx) || !lp.rowMatrixReady || !x) return 0;
  const double uk = ctx->col_ub[k];
  const int L = std::min(cap1, cap2);
  int count = 0;
  std::vector<int> rowsOfK;
  prop_for_column(&lp, k, [&](int r, double) { rowsOfK.push_back(r); });
  for (const int r : rowsOfK) {
    if (r >= static_cast<int>(lp.rowMatrix.size()) || !(lp.rowFlags[r] & 0x20000u)) continue;
    const std::vector<BbEntry> &row = lp.rowMatrix[r];
    const int len = static_cast<int>(row.size());
    const int sense = lp.rowSense[r];
    const double s = sense == BB_SENSE_G || (sense == BB_SENSE_E && ctx->row_rhs[r] < 0.0) ? -1.0 : 1.0;
    if (sense == BB_SENSE_N) continue;
    double R = s * ctx->row_rhs[r], ak = 0.0;
    for (const BbEntry &e : row)
      if (e.index == k) ak = s * e.value;
    if (!(ak > 0.0) || (nearUpper && !(R > uk * ak + 0.001)) || len + 1 >= L) continue;
    double B = 0.0, A = 0.0, best = 0.0;
    if (nearUpper) {
      B = uk * ak;
      A = x[k] * ak;
      R -= B;
    }
    // The walk: the columns near their upper bounds are taken there; the linked
    // continuous columns away from their bounds are the candidates.  The cut needs every
    // term non-negative over the box, so a negative coefficient or lower bound ends it.
    bool walked = true;
    for (int t = 0; t < len; ++t) {
      const int c = row[t].index;
      const double ac = s * row[t].value;
      idx[t] = c;
      vals[t] = 0.0;
      int yc = -1;
      bool comp = false;
      if (c < 0 || c >= n || !bnb_link_literal(ctx, c, &yc, &comp) || ac < 0.0 || ctx->col_lb[c] < 0.0) {
        walked = false;
        break;
      }
      if (c == k) {
        vals[t] = nearUpper ? ac : 0.0;
        continue;
      }
      const double xc = x[c], uc = ctx->col_ub[c];
      if (xc >= 0.99 * uc - 0.001) {
        R -= uc * ac;
        if (R < 0.001) {
          walked = false;
          break;
        }
        vals[t] = ac;
        B += uc * ac;
        A += ac * xc;
      } else if (continuous(ctx, c) && xc > 0.001) {
        const double y = comp ? 1.0 - x[yc] : x[yc];
        if (y * uc - xc < 0.1 * uc) best = std::max(best, uc * ac);
      }
    }
    if (!walked || !(best > 0.0)) continue;
    auto violation = [&](int t, double *v, int *yc, bool *comp) {
      const int c = row[t].index;
      const double ac = s * row[t].value, xc = x[c], uc = ctx->col_ub[c];
      if (c == k || vals[t] != 0.0 || !continuous(ctx, c) || !(xc > 0.001) || !(uc * ac > R + 0.001)) return false;
      if (!bnb_link_literal(ctx, c, yc, comp)) return false;
      const double y = *comp ? 1.0 - x[*yc] : x[*yc];
      *v = (xc * ac - B + A) - y * R;
      return true;
    };
    // Greedy extension of the near-upper part of short rows.
    if (len < 50 && R > 0.001) {
      for (;;) {
        bool ready = false;
        for (int t = 0; t < len && !ready; ++t) {
          double v = 0.0;
          int yc = -1;
          bool comp = false;
          if (violation(t, &v, &yc, &comp) && v > kViol) ready = true;
        }
        if (ready) break;
        int pick = -1;
        double ratio = -1.0;
        for (int t = 0; t < len; ++t) {
          const int c = row[t].index;
          const double ac = s * row[t].value, xc = x[c], uc = ctx->col_ub[c];
          if (c == k || vals[t] != 0.0 || !(uc > 0.0) || !(2.0 * xc >= uc) || !(R - ac * uc > 0.001)) continue;
          if (xc / uc > ratio) {
            ratio = xc / uc;
            pick = t;
          }
        }
        if (pick < 0) break;
        const int c = row[pick].index;
        const double ac = s * row[pick].value;
        vals[pick] = ac;
        R -= ctx->col_ub[c] * ac;
        B += ctx->col_ub[c] * ac;
        A += x[c] * ac;
      }
    }
    if (!(best > R + 0.001) || !(R > 0.001)) continue;
    for (int t = 0; t < len; ++t) {
      double v = 0.0;
      int yc = -1;
      bool comp = false;
      if (!violation(t, &v, &yc, &comp) || !(v > kViol)) continue;
      if (ctx->col_lb[yc] != 0.0 || ctx->col_ub[yc] != 1.0 || yc == row[t].index) continue;
      vals[t] = s * row[t].value;
      idx[len] = yc;
      vals[len] = comp ? R : -R;
      const double rhs = comp ? R + B : B;
      // The binary may be a member of the row as well: its coefficients add up.
      int nnz = len + 1;
      for (int q = 0; q < len; ++q)
        if (idx[q] == yc) {
          vals[q] += vals[len];
          nnz = len;
        }
      int counter = 0;
      const int got = cut_add_cut(ctx, 1, 1, kDrop, rhs, nnz, idx, vals, &counter, 0, nullptr, 0, "IBOU");
      for (int q = 0; q < len; ++q)
        if (idx[q] == yc) vals[q] -= comp ? R : -R;
      if (got != CUT_ADD_ADDED) break;
      ++count;
      if (!prop_work_fits(ctx)) return count;
      vals[t] = 0.0;
    }
  }
  return count;
}

int node_ibou_link_rows(BnbContext *ctx, int col, const double *x, double *vals, int *idx, int cap1, int cap2) {
  const BbLpData &lp = ctx->lpdata;
  if (!ctx->bin_link || !x || !lp.rowMatrixReady) return 0;
  int added = 0;
  std::vector<int> rows;
  prop_for_column(&lp, col, [&](int r, double) { rows.push_back(r); });
  for (const int r : rows) {
    if (r >= static_cast<int>(lp.rowMatrix.size()) || lp.rowClass[r] != 12) continue;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int k = e.index;
      if (k == col || k < 0 || k >= lp.nCols || ctx->bin_link[k] == 0) continue;
      if (x[k] > 0.99 * ctx->col_ub[k]) added += node_ibou_row_cut(ctx, col, k, x, vals, idx, cap1, cap2, 1);
      else if (x[k] < kTol) added += node_ibou_row_cut(ctx, col, k, x, vals, idx, cap1, cap2, 0);
    }
  }
  return added;
}
