// Set-row reductions after probing at the root.  Pass 1 takes columns fixed at 0 or 1
// out of their rows (their share moves into the right-hand side); pass 2 compares set
// rows that share columns, dropping a set row that another implies or fixing the
// literals an equality excludes; pass 3 extends a set row by a column of a neighbouring
// set row whose literal conflicts with all of its own (by a third set row, or by the
// reduced costs against the gap) and applies those records through the row changes.
// Every working-model edit that the model refuses ends the call with 2015.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/prop/set_row_util.h"
#include "mip/tree/node.h"
#include "model/model.h"

namespace {

struct Reducer {
  BnbContext *ctx;
  BbLpData &lp;
  const double *x;
  std::vector<int> cstat, rstat;
  bool basis = false;
  int err = 0;
  int fixings = 0;  // columns fixed so far
  // Gap data of the reduced-cost test of pass 3.
  bool gapData = false;
  double gap = 0.0, factor = 0.0;

  void check(int rc) {
    if (rc && !err) err = prop_edit_code(rc);
  }
  bool col_basic(int j) const { return !basis || j >= static_cast<int>(cstat.size()) || cstat[j] >= 0; }
  bool row_basic(int r) const { return !basis || r >= static_cast<int>(rstat.size()) || rstat[r] >= 0; }
  bool is_free(int r) const { return lp.rowSense[r] == BB_SENSE_N; }
  bool open(int j) const { return ctx->col_lb[j] != ctx->col_ub[j]; }
  int entries(int r) const { return static_cast<int>(lp.rowMatrix[r].size()); }
  bool tight(int r) const { return (lp.rowFlags[r] & ROWF_TIGHT) != 0; }
  bool inequality(int r) const { return lp.rowSense[r] == BB_SENSE_L || lp.rowSense[r] == BB_SENSE_G; }

  // Fixes column j at v (0 or 1) in the integer bounds, the node bounds and the model.
  void fix(int j, int v) {
    BbIpData &ip = ctx->ipdata;
    const int k = ip.colToInt[j];
    double dv = v;
    fixings += 1;
    if (v == 1) {
      if (k >= 0 && ip.intLower[k] < 1) {
        prop_int_lb_changed(&lp, j, ip.intLower[k], 1);
        ip.intLower[k] = 1;
      }
      ctx->col_lb[j] = 1.0;
      check(node_modify_lower_bounds(ctx, 1, &j, &dv));
    } else {
      if (k >= 0 && ip.intUpper[k] > 0) {
        prop_int_ub_changed(&lp, j, ip.intUpper[k], 0);
        ip.intUpper[k] = 0;
      }
      ctx->col_ub[j] = 0.0;
      check(node_modify_upper_bounds(ctx, 1, &j, &dv));
    }
    if (k >= 0 && ip.intLower[k] == ip.intUpper[k]) {
      ctx->probe_fixed_count += 1;
      ctx->fixed_int_count += 1;
    }
  }
  // Fixes column j so that its literal in a set row with sign g and coefficient a is 0.
  void fix_literal_false(int j, int g, double a) { fix(j, g * a > 0.0 ? 0 : 1); }
  void drop(int r) { check(prop_drop_row_in_place(ctx, r)); }
};

double coef_of(const BbLpData &lp, int r, int j) {
  for (const BbEntry &e : lp.rowMatrix[r])
    if (e.index == j) return e.value;
  return 0.0;
}

}  // namespace

int prop_reduce_set_rows(BnbContext *ctx, const double *x, ChangeRecord *changes, int capacity,
                         int *, int *) {
  BbLpData &lp = ctx->lpdata;
  if (!ctx->caller_model && lp.fullColMatrix.empty()) return 0;
  const int n = lp.nCols, m = lp.nRows;
  if (static_cast<int>(lp.rowMatrix.size()) < m) return 0;
  Reducer R{ctx, lp, x, {}, {}};
  const double s = lp.objSign;
  if ((lp.nonlinearMarked == 0 || lp.convex != 0) && ctx->bnb_status == 3 &&
      ctx->root_redcost_valid && ctx->root_redcost) {
    R.gap = std::fabs(s * ctx->incumbent_obj - s * ctx->root_redcost_obj);
    const double rel = R.gap / (std::fabs(ctx->incumbent_obj) + 1.0);
    double f;
    if (ctx->obj_step <= 0.0)
      f = rel < 1e-4 ? 0.9 : rel < 1e-3 ? 0.99 : rel < 1e-2 ? 0.999 : 0.9999;
    else
      f = rel < 1e-4 ? 0.99 : rel < 1e-3 ? 0.999 : 0.9999;
    if (lp.nonlinearMarked && f > 0.3) f -= 0.2;
    R.factor = std::min(f, ctx->redcost_fix_cutoff);
    R.gapData = true;
  }
  KXmodel w = ctx->work_model;
  if (!ctx->is_nonlinear) {
    int cuts = 0;
    pool_get_count(w, &cuts, nullptr);
    R.cstat.assign(static_cast<size_t>(w->nVars) + 1, 0);
    R.rstat.assign(static_cast<size_t>(std::max(w->nCons, m) + cuts) + 1, 0);
    if (KXgetBasis(w, R.cstat.data(), R.rstat.data()) != 0) return 0;
    R.basis = true;
  }
  if (n < 1) return 0;
  int *rowScratch = ctx->iwork2_tail;
  if (!rowScratch) return 0;
  std::vector<int> listed;
  int removed = 0;
  // Pass 1: columns fixed at 0 or 1 leave their rows.
  std::vector<int> rows, takenRows;
  std::vector<double> coefs, takenRhs;
  for (int j = 0; j < n; ++j) {
    const double v = ctx->col_lb[j];
    if (v != ctx->col_ub[j] || (v != 0.0 && v != 1.0) || (R.basis && R.col_basic(j))) continue;
    // The node bounds may be tighter than the working model's, where a row holds the
    // bound instead (a variable-bound row, say): taken out of its rows, such a column
    // would be free in the relaxation within its model bounds.
    if (j < w->nVars && (w->padL[j] != v || w->padU[j] != v)) continue;
    prop_col_terms(&lp, j, &rows, &coefs);
    takenRows.clear();
    takenRhs.clear();
    for (size_t t = 0; t < rows.size(); ++t) {
      const int r = rows[t];
      const double a = coefs[t];
      if (a == 0.0 || r >= m || (lp.rowFlags[r] & ROWF_NONLINEAR) || (v == 1.0 && std::fabs(a) >= 1e8))
        continue;
      const int g = prop_set_row_sign(&lp, r);
      if (g != 0 && ((g * a > 0.0 && v == 1.0) || (g * a < 0.0 && v == 0.0)))
        lp.rowClass[r] = ROWCLASS_BIN_UNIT;
      ctx->row_rhs[r] -= v * a;
      for (BbEntry &e : lp.rowMatrix[r])
        if (e.index == j) e.value = 0.0;
      lp.rowFlags[r] |= ROWF_INEXACT;
      prop_clear_row_duals(ctx, r);
      if (prop_set_row_sign(&lp, r) != 0) {
        if (rowScratch[r] == 0) listed.push_back(r);
        rowScratch[r] += 1;
      }
      takenRows.push_back(r);
      takenRhs.push_back(ctx->row_rhs[r]);
    }
    if (takenRows.empty()) continue;
    const int k = static_cast<int>(takenRows.size());
    R.check(KXmodifyRHS(w, k, takenRows.data(), takenRhs.data()));
    R.check(prop_delete_col_entries(ctx, j, k, takenRows.data()));
    removed += k;
    if (R.err) break;
  }
  if (removed > 0) {
    for (std::vector<BbEntry> &row : lp.rowMatrix)
      row.erase(std::remove_if(row.begin(), row.end(), [](const BbEntry &e) { return e.value == 0.0; }),
                row.end());
    if (!lp.colMatrix.empty()) prop_cols_from_rows(&lp);
  }
  auto clear_listed = [&]() {
    for (int r : listed) rowScratch[r] = 0;
  };
  if (R.err) {
    clear_listed();
    return R.err;
  }
  if (listed.empty()) return removed;
  // Pass 2 and pass 3.
  std::vector<int> count(static_cast<size_t>(m), 0), map(static_cast<size_t>(n), 0), touched;
  const bool lift = capacity != 0 && (ctx->prelevel_tree & 0x200u) != 0;
  int nRec = 0;
  std::vector<int> rowsJ, rowsCol, rowsC;
  std::vector<double> coefsJ, coefsCol, coefsC;
  // A set row with a literal fixed true is a set row of its open literals only (its
  // right-hand side may exceed 1 by that literal's share): the subset tests below read
  // every entry as a literal of a row with right-hand side 1, so such rows take no part.
  // The answers are kept until the next fixing.
  std::vector<int> trueFixedAt(static_cast<size_t>(m), -1);
  std::vector<char> trueFixed(static_cast<size_t>(m), 0);
  auto has_true_fixed = [&](int r) {
    if (trueFixedAt[r] != R.fixings) {
      trueFixedAt[r] = R.fixings;
      trueFixed[r] = prop_set_row_has_true_fixed(ctx, r) ? 1 : 0;
    }
    return trueFixed[r] != 0;
  };
  for (int r : listed) {
    const int g = prop_set_row_sign(&lp, r);
    if (R.entries(r) < 2 || R.entries(r) > 49 || R.is_free(r) || g == 0 || has_true_fixed(r)) continue;
    touched.clear();
    bool working = true;
    for (size_t p = 0; p < lp.rowMatrix[r].size() && working; ++p) {
      const int j = lp.rowMatrix[r][p].index;
      const double a = lp.rowMatrix[r][p].value;
      prop_col_terms(&lp, j, &rowsJ, &coefsJ);
      for (size_t t = 0; t < rowsJ.size() && working; ++t) {
        const int r2 = rowsJ[t];
        const int g2 = r2 < m ? prop_set_row_sign(&lp, r2) : 0;
        if (r2 == r || g2 == 0 || R.is_free(r2) || g * a * g2 * coefsJ[t] <= 0.0 || has_true_fixed(r2)) continue;
        if (count[r2] == 0) touched.push_back(r2);
        count[r2] += 1;
        if (count[r2] == R.entries(r2)) {
          // Every column of r2 lies in r with the same orientation.
          if (R.inequality(r2) && R.row_basic(r2) && !R.tight(r2)) {
            R.drop(r2);
            count[r2] = 0;
            continue;
          }
          if (!(R.inequality(r2) && !R.row_basic(r2))) {
            for (const BbEntry &e : lp.rowMatrix[r2]) map[e.index] = 1;
            for (const BbEntry &e : lp.rowMatrix[r])
              if (!map[e.index] && R.open(e.index)) R.fix_literal_false(e.index, g, e.value);
            for (const BbEntry &e : lp.rowMatrix[r2]) map[e.index] = 0;
            if (R.row_basic(r)) R.drop(r);
            count[r] = 0;
            working = false;
            continue;
          }
        }
        if (count[r2] == R.entries(r)) {
          // Every column of r lies in r2 with the same orientation.
          if (R.inequality(r) && !R.row_basic(r)) continue;
          if (R.inequality(r) && !R.tight(r)) {
            R.drop(r);
            working = false;
            continue;
          }
          for (const BbEntry &e : lp.rowMatrix[r]) map[e.index] = 1;
          for (const BbEntry &e : lp.rowMatrix[r2])
            if (!map[e.index] && R.open(e.index)) R.fix_literal_false(e.index, g2, e.value);
          for (const BbEntry &e : lp.rowMatrix[r]) map[e.index] = 0;
          if (R.row_basic(r2)) R.drop(r2);
          count[r2] = 0;
        }
      }
    }
    if (working && lift && R.inequality(r) && !R.tight(r)) {
      for (int r2 : touched) {
        if (!R.inequality(r) || R.is_free(r2) || count[r2] < 2 || count[r2] != R.entries(r) - 1) continue;
        const int g2 = prop_set_row_sign(&lp, r2);
        if (g2 == 0) continue;
        for (const BbEntry &e : lp.rowMatrix[r2]) map[e.index] = g2 * e.value > 0.0 ? 1 : -1;
        int col = -1;
        bool walked = true;
        for (const BbEntry &e : lp.rowMatrix[r]) {
          const int sv = map[e.index];
          if (sv == 0) col = e.index;
          else if (sv * g * e.value < 0.0) {
            walked = false;
            break;
          }
          map[e.index] = g * e.value <= 0.0 ? sv - 1 : sv + 1;
        }
        bool done = false;
        if (walked && col >= 0 && R.open(col)) {
          const double aCol = coef_of(lp, r, col);
          const int sigma = g * aCol > 0.0 ? 1 : -1;
          if (R.entries(r2) == count[r2] + 1) {
            int c = -1;
            double a2c = 0.0;
            for (const BbEntry &e : lp.rowMatrix[r2])
              if (std::abs(map[e.index]) == 1) {
                c = e.index;
                a2c = e.value;
                break;
              }
            if (c >= 0 && R.open(c)) {
              const int tau = g2 * a2c > 0.0 ? 1 : -1;
              const ChangeRecord rec = tau <= 0 ? ChangeRecord{c, r, -1.0 * g, -1.0 * g}
                                                : ChangeRecord{c, r, 1.0 * g, 0.0};
              bool conflict = false;
              if (R.gapData) {
                const double rc1 = s * ctx->root_redcost[col], rc2 = s * ctx->root_redcost[c];
                conflict = sigma * rc1 > 0.0 && tau * rc2 > 0.0 &&
                           (std::fabs(rc1) + std::fabs(rc2)) * R.factor >= R.gap;
              }
              if (conflict) {
                if (!R.inequality(r2)) {
                  R.fix_literal_false(col, g, aCol);
                  R.drop(r);
                  count[r] = 0;
                } else if (nRec < capacity) {
                  changes[nRec++] = rec;
                }
                done = true;
              } else {
                // A third set row holding both c's literal and col's literal.
                prop_col_terms(&lp, c, &rowsC, &coefsC);
                prop_col_terms(&lp, col, &rowsCol, &coefsCol);
                size_t cur = 0;
                for (size_t t = 0; t < rowsC.size() && !done; ++t) {
                  const int r4 = rowsC[t];
                  if (r4 == r || r4 == r2 || r4 >= m || coefsC[t] == 0.0 || lp.rowSense[r4] < 0) continue;
                  const int g4 = prop_set_row_sign(&lp, r4);
                  if (g4 == 0 || tau * g4 * coefsC[t] <= 0.0) continue;
                  while (cur < rowsCol.size() && rowsCol[cur] < r4) ++cur;
                  if (cur >= rowsCol.size()) break;
                  if (rowsCol[cur] != r4 || g4 * sigma * coefsCol[cur] <= 0.0) continue;
                  if (!R.inequality(r2) || R.tight(r2)) {
                    R.fix_literal_false(col, g, aCol);
                    R.drop(r);
                    count[r] = 0;
                  } else if (nRec < capacity) {
                    changes[nRec++] = rec;
                  }
                  done = true;
                }
              }
            }
          } else {
            // Columns of r2 outside r that a set row through col's literal excludes.
            prop_col_terms(&lp, col, &rowsCol, &coefsCol);
            for (size_t t = 0; t < rowsCol.size() && !done; ++t) {
              const int r3 = rowsCol[t];
              if (r3 == r || r3 == r2 || r3 >= m || coefsCol[t] == 0.0 || lp.rowSense[r3] < 0) continue;
              const int g3 = prop_set_row_sign(&lp, r3);
              if (g3 == 0 || g * g3 * aCol * coefsCol[t] <= 0.0) continue;
              double sum = 0.0;
              int made = 0;
              bool ok = true;
              for (const BbEntry &e : lp.rowMatrix[r3]) {
                const int c3 = e.index;
                const int mv = map[c3];
                if (c3 == col || std::abs(mv) != 1 || g3 * e.value * mv <= 0.0 || !R.open(c3)) continue;
                if (nRec + made >= capacity) {
                  ok = false;
                  break;
                }
                sum += mv > 0 ? (x ? x[c3] : 0.0) : 1.0 - (x ? x[c3] : 1.0);
                changes[nRec + made++] = mv > 0 ? ChangeRecord{c3, r, 1.0 * g, 0.0}
                                                : ChangeRecord{c3, r, -1.0 * g, -1.0 * g};
              }
              if (ok && sum > 1e-5 && made > 0) {
                nRec += made;
                done = true;
              }
            }
          }
        }
        for (const BbEntry &e : lp.rowMatrix[r2]) map[e.index] = 0;
        for (const BbEntry &e : lp.rowMatrix[r]) map[e.index] = 0;
        if (done || R.err) break;
      }
    }
    for (int r2 : touched) count[r2] = 0;
    count[r] = 0;
    if (R.err) break;
  }
  clear_listed();
  if (R.err) return R.err;
  if (nRec > 0) {
    int k = 0;
    for (int q = 0; q < nRec; ++q) {
      const ChangeRecord &c = changes[q];
      if (R.open(c.col) && !R.tight(c.row) && !R.is_free(c.row)) changes[k++] = c;
    }
    if (k > 0 && lp.nonlinearMarked == 0 && (ctx->prelevel_tree & 0x200u)) {
      std::vector<int> rowWork(static_cast<size_t>(m), 0), colWork(static_cast<size_t>(n), 0),
          rowOut(static_cast<size_t>(m), 0);
      const int rc = prop_apply_row_changes(ctx, k, changes, rowWork.data(), colWork.data(), 1,
                                            rowOut.data());
      if (rc > 1) return rc;
      if (rc == 1) return 2;
    }
  }
  return removed;
}
