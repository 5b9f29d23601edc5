// Coefficient strengthening from variable-bound records.  A record says that column o
// is 0 while its binary y is 0 and at least v while y is 1, so o never lies strictly
// between 0 and v: in another inequality row o's coefficient can move toward 0 (the
// row then cuts off the forbidden fractional values), and a 'G' row that is slack
// whenever y is 0 can take a larger coefficient of y with a larger right-hand side.
// Changed rows are flagged inexact, so their activities are rebuilt before they are
// read again.  A working-model edit that the model refuses gives 2015.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/prop/set_row_util.h"

namespace {

struct RowCoef {
  int row;
  double value;
};

// Sends one list of new coefficients of column col: deletions first, then the values.
int send_list(BnbContext *ctx, int col, std::vector<RowCoef> &list) {
  if (list.empty()) return 0;
  ctx->rowChangeCountB += static_cast<int>(list.size());
  std::stable_partition(list.begin(), list.end(), [](const RowCoef &c) { return c.value != 0.0; });
  std::vector<int> rows, zeroRows;
  std::vector<double> vals;
  for (const RowCoef &c : list) {
    if (c.value != 0.0) {
      rows.push_back(c.row);
      vals.push_back(c.value);
    } else {
      zeroRows.push_back(c.row);
    }
  }
  int err = 0;
  if (!zeroRows.empty())
    err = prop_edit_code(prop_delete_col_entries(ctx, col, static_cast<int>(zeroRows.size()), zeroRows.data()));
  if (!rows.empty()) {
    const int e = prop_edit_code(
        prop_modify_row_coefs(ctx, col, static_cast<int>(rows.size()), rows.data(), vals.data(), 1));
    if (e && err != KXERR_NOT_ENOUGH_MEMORY) err = e;
  }
  list.clear();
  return err;
}

BbEntry *row_entry(BbLpData &lp, int r, int j) {
  for (BbEntry &e : lp.rowMatrix[r])
    if (e.index == j) return &e;
  return nullptr;
}

// Acceptance of a coefficient change from A to A' (magnitudes); *out the value to use.
bool accept(double oldV, double newV, int cls, double t100, double t1000, double zeroTol, double *out) {
  const double A = std::fabs(oldV), A2 = std::fabs(newV);
  if (!(A2 < 1e8 || A > 10.0 * A2)) return false;
  const bool ok = std::fabs(A - A2) > t1000 * (1.0 + A2) ||
                  (cls == ROWCLASS_VARBOUND && std::fabs(A - A2) > t100 * (1.0 + A2));
  if (!ok) return false;
  if (A2 < zeroTol) {
    *out = 0.0;
    return true;
  }
  if (A2 < 1000.0 * zeroTol) return false;
  *out = newV;
  return true;
}

}  // namespace

void prop_compact_rows(BnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  for (std::vector<BbEntry> &row : lp.rowMatrix)
    row.erase(std::remove_if(row.begin(), row.end(), [](const BbEntry &e) { return e.value == 0.0; }),
              row.end());
  for (std::vector<BbEntry> &col : lp.colMatrix)
    col.erase(std::remove_if(col.begin(), col.end(), [](const BbEntry &e) { return e.value == 0.0; }),
              col.end());
}

int prop_vub_coef_strengthen(BnbContext *ctx, double *lb, double *ub, double *rhs, int *, double *,
                             int intSize, int dblSize) {
  const VubList &V = ctx->vub_rows;
  if (V.count <= 0 || !V.records) return 0;
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  if (!ctx->caller_model && lp.fullColMatrix.empty()) return 0;
  const int m = lp.nRows;
  if (static_cast<int>(lp.rowMatrix.size()) < m) return 0;
  const double tol = std::min(1e-6, ctx->feas_tol), t100 = 100 * tol, t1000 = 1000 * tol;
  const size_t h = static_cast<size_t>(std::max(0, std::min(intSize, dblSize) / 2));
  bool changed = false, compact = false;
  int removed = 0, err = 0;
  std::vector<RowCoef> listA, listB;
  std::vector<int> rows;
  std::vector<double> coefs;
  for (int q = 0; q < V.count && !err; ++q) {
    const VubRecord &rec = V.records[q];
    const int y = rec.binary, o = rec.column;
    const double v = rec.value;
    if (y < 0 || o < 0 || y >= lp.nCols || o >= lp.nCols || y == o || !(v > 0.0)) continue;
    const int ko = ip.colToInt[o];
    // The row activities take an integer column at its integer bounds: o's share is
    // taken out below as 0, so its integer lower bound must be 0 as well (a semi-integer
    // column switched on has integer bounds [2, 2] while its floating bounds still read
    // [0, 2], and the row's residual then held o's share of -4).
    if (lb[o] != 0.0 || (ko >= 0 && ip.intLower[ko] != 0) || lb[y] != 0.0 || ub[y] != 1.0 || rec.lowerRow < 0 ||
        rec.upperRow < 0)
      continue;
    const bool upFinite = ko < 0 ? ub[o] < BB_ACT_INF : ip.intUpper[ko] < 2147483645;
    const double uo = ko < 0 ? ub[o] : static_cast<double>(ip.intUpper[ko]);
    prop_col_terms(&lp, o, &rows, &coefs);
    for (size_t t = 0; t < rows.size(); ++t) {
      const int r = rows[t];
      const double a = coefs[t];
      if (a == 0.0 || r >= m || r == rec.lowerRow || r == rec.upperRow) continue;
      const unsigned fl = lp.rowFlags[r];
      const int sense = lp.rowSense[r];
      if ((fl & (ROWF_NONLINEAR | ROWF_TIGHT | ROWF_REMOVED)) || sense == BB_SENSE_E || sense == BB_SENSE_N)
        continue;
      BbEntry *eo = row_entry(lp, r, o);
      if (!eo || eo->value == 0.0) continue;
      BbEntry *ey = row_entry(lp, r, y);
      if (ey && ey->value == 0.0) ey = nullptr;
      if (fl & ROWF_INEXACT)
        prop_activity_row_recompute(ctx->work_model, &lp, lb, ub, rhs, ip.colToInt, ip.intLower, ip.intUpper, r);
      int cmin = lp.minCount[r], cmax = lp.maxCount[r];
      double Rmin = lp.minResidual[r], Rmax = lp.maxResidual[r];
      const int T = lp.termCount[r];
      if (a > 0.0) {
        cmin -= 1;
        if (upFinite) {
          cmax -= 1;
          Rmax += a * uo;
        }
      } else {
        cmax -= 1;
        if (upFinite) {
          cmin -= 1;
          Rmin += a * uo;
        }
      }
      bool toA = false, toB = false;
      double newA = a, newB = 0.0, delta = 0.0;
      if (sense == BB_SENSE_L) {
        if (cmax == T - 2 && a < 0.0 && Rmax <= 0.0) {
          const double qv = Rmax / v;
          if (qv - 1e-5 > a) {
            newA = std::min(qv, 0.0);
            toA = true;
          }
        }
      } else if (cmin == T - 2) {
        if (a > 0.0 && Rmin >= 0.0 && a > 1e-5 + Rmin / v) {
          newA = std::max(Rmin / v, 0.0);
          toA = true;
        } else if (Rmin < -1e-5 && ey) {
          const double b = ey->value;
          if (b > 0.0) {
            newB = b - Rmin;
            delta = -Rmin;
          } else {
            newB = std::max(0.0, b - Rmin);
            delta = newB - b;
          }
          toB = true;
        }
      }
      if (!toA && !toB) continue;
      double use = 0.0;
      const double oldV = toA ? a : ey->value;
      if (!accept(oldV, toA ? newA : newB, lp.rowClass[r], t100, t1000, ctx->zero_tol, &use)) continue;
      std::vector<RowCoef> &L = toA ? listA : listB;
      prop_clear_row_duals(ctx, r);
      if (L.size() >= h) break;
      L.push_back(RowCoef{r, use});
      if (use == 0.0) {
        ++removed;
        compact = true;
      }
      if (ctx->row_slack_mark) ctx->row_slack_mark[r] = 1e30;
      if (toA) {
        eo->value = use;
      } else {
        if (delta != 0.0) {
          rhs[r] += delta;
          if (const int e = prop_edit_code(KXmodifyRHS(ctx->work_model, 1, &r, &rhs[r]))) err = e;
        }
        ey->value = use;
      }
      lp.rowFlags[r] |= ROWF_INEXACT;
      changed = true;
      if (err) break;
    }
    if (!err) err = send_list(ctx, o, listA);
    if (!err) err = send_list(ctx, y, listB);
    listA.clear();
    listB.clear();
  }
  ctx->rowChangeCountA += removed;
  if (compact) prop_compact_rows(ctx);
  if (err) return err;
  return (changed ? 1 : 0) + (compact ? 1 : 0);
}
