// Column singletons of one row: two singletons whose costs are in the ratio of their
// coefficients merge into one column (record 8), a merged continuous column that its
// equality row leaves free is computed from the row, singletons of an inequality row
// that the objective pushes into the row go to that bound while the row stays
// satisfiable, and a singleton that another singleton of the row dominates goes to its
// bound.  Singletons of one row are parallel by construction, so the class steps of
// the duplicate-column pass serve.
#include <algorithm>
#include <cmath>

#include "presolve/mip/dual.h"
#include "presolve/mip/dup.h"

namespace {

bool single_live_entry(const MipPresolveCtx *ctx, int j, MpreEntry *e) {
  if (ctx->colCount[j] != 1) return false;
  for (const MpreEntry &x : ctx->lp->colMatrix[j])
    if (x.value != 0.0 && !mpre_row_removed(ctx, x.index)) {
      *e = x;
      return true;
    }
  return false;
}

int kernel(MipPresolveCtx *ctx, MipPresolveCounts *counts, int n, const int *cols, bool integer) {
  std::vector<int> cls;
  std::vector<double> acoef;
  int row = -1;
  for (int t = 0; t < n; ++t) {
    MpreEntry e{};
    if (!single_live_entry(ctx, cols[t], &e)) continue;
    if (row < 0) row = e.index;
    if (e.index != row) continue;
    cls.push_back(cols[t]);
    acoef.push_back(e.value);
  }
  if (cls.size() < 2) return 0;
  return integer ? mprb_int_class_reduce(ctx, counts, cls, acoef) : mprb_cont_class_reduce(ctx, counts, cls, acoef);
}

}  // namespace

int mprb_merge_int_singletons(MipPresolveCtx *ctx, MipPresolveCounts *counts, int n, int *cols) {
  return kernel(ctx, counts, n, cols, true);
}

namespace {

// The row of the listed singletons read as "<=": -1 for a 'G' row, else +1.
double le_sign(const MipPresolveCtx *ctx, int row) { return ctx->lp->rowSense[row] == BB_SENSE_G ? -1.0 : 1.0; }

double coef_in(const MipPresolveCtx *ctx, int j, int row) {
  for (const MpreEntry &e : ctx->lp->colMatrix[j])
    if (e.index == row) return e.value;
  return 0.0;
}

// Minimal contribution of a x over [l, u] (false when it is infinite).
bool min_contrib(double a, double l, double u, double *v) {
  const double b = a > 0 ? l : u;
  if (!(std::fabs(b) < 1e28)) return false;
  *v = a * b;
  return true;
}

// Merges, in the order of the cost per unit of row use, each live singleton into the
// first later one of the same key (record 8).  When the merged column is left free by
// its equality row, it is computed from the row, which leaves too: 2.  Otherwise 0, 1
// or 3.
int merge_by_key(MipPresolveCtx *ctx, MipPresolveCounts *counts, int row, std::vector<MprbKeyRec> &recs) {
  const double tol = mpre_zero_tol(ctx);
  int changed = 0;
  for (size_t i = 0; i < recs.size(); ++i) {
    const int j = recs[i].col;
    if (ctx->colCount[j] < 0) continue;
    for (size_t m = i + 1; m < recs.size(); ++m) {
      const int k = recs[m].col;
      if (ctx->colCount[k] < 0 || std::fabs(recs[m].key - recs[i].key) > tol) continue;
      const double r = coef_in(ctx, j, row) / coef_in(ctx, k, row);
      const int s = mprb_merge_into(ctx, counts, j, k, r);
      if (s != 1) return s;
      changed = 1;
      int loNeed, upNeed;
      double il, iu;
      mprb_col_implied_free(ctx, k, &loNeed, &upNeed, &il, &iu);
      if (!loNeed && !upNeed && ctx->lp->rowSense[row] == BB_SENSE_E) {
        if (!pre_push_row_record(ctx, counts, row, k, 0)) return MPRE_NO_MEMORY;
        return 2;
      }
      break;
    }
  }
  return changed;
}

// Lowers (raises) the bounds of the row's other live continuous columns to those their
// rows imply, beyond ftol and within 1e6; whether any moved.
bool tighten_other_columns(MipPresolveCtx *ctx, int row, const std::vector<MprbKeyRec> &recs, double ftol) {
  bool moved = false;
  std::vector<int> others;
  for (const MpreEntry &e : ctx->lp->rowMatrix[row]) {
    const int c = e.index;
    if (e.value == 0.0 || ctx->colCount[c] < 0 || mpre_is_int(ctx, c)) continue;
    if (std::any_of(recs.begin(), recs.end(), [c](const MprbKeyRec &r) { return r.col == c; })) continue;
    others.push_back(c);
  }
  for (int c : others) {
    int hasLo = 0, hasUp = 0, special = 0, sets = 0;
    double L = ctx->lb[c], U = ctx->ub[c];
    pre_col_implied_bounds_rows(ctx, c, 0, 0.0, &hasLo, &hasUp, &L, &U, &special, &sets);
    if (hasUp && U < ctx->ub[c] - ftol && U < 1e6 && U >= ctx->lb[c]) {
      mpre_keep_col_bounds(ctx, c);
      mpre_set_ub(ctx, c, U);
      moved = true;
    }
    if (hasLo && L > ctx->lb[c] + ftol && L > -1e6 && L <= ctx->ub[c]) {
      mpre_keep_col_bounds(ctx, c);
      mpre_set_lb(ctx, c, L);
      moved = true;
    }
  }
  if (moved) ctx->boundsChanged = 1;
  return moved;
}

}  // namespace

int mprb_singleton_row_dual_fix(MipPresolveCtx *ctx, MipPresolveCounts *counts, int n, MprbKeyRec *work) {
  if (n < 2) return 0;
  const double ftol = std::max(1e-5, mpre_feas_tol(ctx)), sigma = ctx->lp->objSign;
  MpreEntry e0{};
  if (!single_live_entry(ctx, work[0].col, &e0)) return 0;
  const int row = e0.index;
  const int sense = ctx->lp->rowSense[row];
  if (sense != BB_SENSE_L && sense != BB_SENSE_G) return 0;
  if (ctx->lp->rowFlags[row] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) return 0;
  // The row as sum s a x <= s b.  Its other columns must have a finite largest
  // activity: then restMax is what the listed columns may use whatever the others take.
  const double s = le_sign(ctx, row);
  std::vector<MprbKeyRec> recs(work, work + n);
  int changed = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    double restMax = s * ctx->rhs[row];
    bool restFinite = true;
    for (const MpreEntry &e : ctx->lp->rowMatrix[row]) {
      const int c = e.index;
      if (e.value == 0.0 || ctx->colCount[c] < 0) continue;
      if (std::any_of(recs.begin(), recs.end(), [c](const MprbKeyRec &r) { return r.col == c; })) continue;
      double l, u, v;
      mprb_col_bounds(ctx, c, &l, &u);
      if (!min_contrib(-s * e.value, l, u, &v)) {
        restFinite = false;
        break;
      }
      restMax += v;  // minus the largest contribution
    }
    if (!restFinite) return changed;
    // Minimal contributions of the listed columns.
    std::vector<double> a(recs.size()), mc(recs.size());
    std::vector<char> fin(recs.size());
    double sumMin = 0.0;
    int nFin = 0, nLive = 0;
    for (size_t t = 0; t < recs.size(); ++t) {
      const int c = recs[t].col;
      if (ctx->colCount[c] < 0) continue;
      ++nLive;
      a[t] = s * coef_in(ctx, c, row);
      fin[t] = min_contrib(a[t], ctx->lb[c], ctx->ub[c], &mc[t]);
      if (fin[t]) sumMin += mc[t], ++nFin;
    }
    if (nLive == 0) return changed;
    // Walk in key order: a column whose cost gains from using the row goes to its
    // largest use while the row holds with every other listed column at its least use;
    // in any solution the dearer listed columns can give the row back what it takes.
    // The last record stays, so the row keeps a column to absorb the rest.
    size_t stop = 0;
    for (size_t t = 0; t + 1 < recs.size(); ++t) {
      stop = t;
      const int j = recs[t].col;
      if (ctx->colCount[j] < 0) continue;
      if (recs[t].key > 0) break;
      const double v = a[t] > 0 ? ctx->ub[j] : ctx->lb[j];
      if (!(std::fabs(v) < 1e28)) break;
      const double sumOthers = sumMin - (fin[t] ? mc[t] : 0.0);
      const int finOthers = nFin - (fin[t] ? 1 : 0);
      if (finOthers >= nLive - 1 && a[t] * v + sumOthers > restMax) break;
      const double cs = ctx->cost[j] * sigma;
      if (!((a[t] < 0 && cs >= 0) || (a[t] > 0 && cs <= 0))) continue;
      const int r = mprb_fix_at_bound(ctx, counts, j, v);
      if (r != 1) return r;
      changed = 1;
      sumMin = sumOthers + a[t] * v;
      nFin = finOthers + 1;
      fin[t] = 1;
      mc[t] = a[t] * v;
      stop = t + 1;
    }
    // Stopped at once by a row that the listed columns cannot meet at their least use
    // under the others' largest: tighter bounds of the others may open the walk.
    if (attempt > 0 || stop != 0 || changed || nFin != nLive || !(restMax < sumMin)) return changed;
    if (!tighten_other_columns(ctx, row, recs, ftol)) return changed;
    changed = 1;
  }
  return changed;
}

int mprb_merge_cont_singletons(MipPresolveCtx *ctx, MipPresolveCounts *counts, int n, int *cols,
                               MprbKeyRec *, int workSize) {
  if (n < 2 || workSize < 2 * n) return 0;
  MpreEntry e0{};
  if (!single_live_entry(ctx, cols[0], &e0)) return 0;
  const int row = e0.index;
  const double s = ctx->lp->rowSense[row] == BB_SENSE_G ? -1.0 : 1.0, sigma = ctx->lp->objSign;
  std::vector<MprbKeyRec> recs;
  for (int t = 0; t < n; ++t) {
    MpreEntry e{};
    if (!single_live_entry(ctx, cols[t], &e) || e.index != row) continue;
    recs.push_back({cols[t], t, ctx->cost[cols[t]] * sigma / (e.value * s)});
  }
  if (recs.size() < 2) return 0;
  std::qsort(recs.data(), recs.size(), sizeof(MprbKeyRec), mprb_cmp_key_asc);
  int changed = merge_by_key(ctx, counts, row, recs);
  if (changed < 0 || changed >= 2) return changed;
  auto compact = [&]() {
    recs.erase(std::remove_if(recs.begin(), recs.end(), [&](const MprbKeyRec &r) { return ctx->colCount[r.col] < 0; }),
               recs.end());
  };
  compact();
  if (recs.size() >= 2) {
    const int d = mprb_singleton_row_dual_fix(ctx, counts, static_cast<int>(recs.size()), recs.data());
    if (d < 0 || d > 2) return d;
    if (d > 0) changed = 1, compact();
  }
  if (recs.size() < 2) return changed;
  std::vector<int> left;
  for (const MprbKeyRec &r : recs) left.push_back(r.col);
  const int k = kernel(ctx, counts, static_cast<int>(left.size()), left.data(), false);
  if (k < 0 || k > 2) return k;
  return std::max(changed, k);
}

int mprb_merge_singleton_cols(MipPresolveCtx *ctx, MipPresolveCounts *counts, int n, int *cols,
                              MprbKeyRec *work, int workSize) {
  // Live singletons that are not nonlinear, integer columns first.
  int kept = 0;
  for (int t = 0; t < n; ++t) {
    const int j = cols[t];
    MpreEntry e{};
    if (j < 0 || j >= ctx->n || !mpre_col_reducible(ctx, j) || !single_live_entry(ctx, j, &e)) continue;
    cols[kept++] = j;
  }
  const int nInt = static_cast<int>(
      std::stable_partition(cols, cols + kept, [ctx](int j) { return mpre_is_int(ctx, j); }) - cols);
  int result = 0;
  if (nInt >= 2) {
    const int r = mprb_merge_int_singletons(ctx, counts, nInt, cols);
    if (r < 0 || r > 2) return r;
    result = r;
  }
  if (kept - nInt >= 2) {
    const int r = mprb_merge_cont_singletons(ctx, counts, kept - nInt, cols + nInt, work, workSize);
    if (r < 0 || r > 2) return r;
    result = std::max(result, r);
  }
  return result;
}
