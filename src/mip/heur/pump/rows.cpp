// The pump's own pool rows: "HEU" no-good rows that exclude a target on its binary
// columns (a cycling pump must change at least one of them), and the "OBJ" row that
// asks for an objective better than the incumbent.  The pump loop deletes all of them
// when it ends.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/heur/pump/pump.h"
#include "model/model.h"

namespace {

// Builds pool rows for the pump and appends them through cut_add_cut. A no-good row gathers its
// terms from the columns where target and point agree, while the objective row takes its
// right-hand side from the objective grid or from the gap to the best bound. After a successful
// add the work arrays are grown and the row's index is read as the last one in the pool, so
// nothing may be appended in between.
bool agrees(double t, const double *x, const double *x2, int j, int near) {
  if (std::fabs(t - x[j]) <= 1e-5 && (!x2 || std::fabs(t - x2[j]) <= 1e-5)) return true;
  return near && std::fabs(t - x[j]) < 0.002;
}

// Whether the objective's values lie on the grid of step g (so that rounding the
// row's right-hand side to the grid keeps every better point).
bool grid_usable(const BnbContext *ctx, double g) {
  // A step counts when 1000 g is a whole number of at least 1: 0.005 gives 5 and passes, 0.0015
  // gives 1.5 and fails.
  if (!(g > 0.0) || !(ctx->obj_improve_min > 0.0)) return false;
  const double t = 1000.0 * g;
  return t >= 1.0 - 1e-9 && std::fabs(t - std::round(t)) <= 1e-9 * std::max(1.0, t);
}

}  // namespace

void heu_fp_nogood_terms(BnbContext *ctx, const double *target, const double *x,
                         const double *x2, int off, double *rhs, int *count, double *coef,
                         int *cols, int near) {
  *count = 0;
  // With off set, the count is 0 and rhs is left unwritten, so the count must be tested first.
  if (off) return;
  const int nInt = ctx->ipdata.nIntCols;
  const BbLpData &lp = ctx->lpdata;
  *rhs = 1.0;
  std::vector<int> mark(static_cast<size_t>(nInt), 0);
  int nSet = 0;
  const int *sets = fp_set_row_list(ctx, &nSet);
  for (int p = 0; p < nSet; ++p) {
    const int i = sets[p];
    if (i < 0 || i >= lp.nRows) continue;
    const double s = fp_row_class(ctx, i) == 15 ? -1.0 : 1.0;
    int on = 0;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int k = fp_int_index(ctx, e.index);
      if (k < 0 || e.value == 0.0 || fp_fixed(ctx, k)) continue;
      if (!agrees(target[k], x, x2, e.index, near)) continue;
      const double sa = s * e.value;
      if ((sa > 0.0 && target[k] == 1.0) || (sa < 0.0 && target[k] == 0.0)) {
        mark[k] = 1;
        ++on;
      }
    }
    // A single on member keeps the others of its row off, so none of them can change unless it
    // changes too; they are dropped from the no-good row. A column that is on in some row has mark
    // 1 and stays.
    if (on != 1) continue;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int k = fp_int_index(ctx, e.index);
      if (k < 0 || e.value == 0.0 || fp_fixed(ctx, k) || mark[k] != 0) continue;
      const double sa = s * e.value;
      if ((sa > 0.0 && target[k] == 0.0) || (sa < 0.0 && target[k] == 1.0)) mark[k] = -1;
    }
  }
  for (int k = 0; k < nInt; ++k) {
    if (mark[k] == -1 || fp_fixed(ctx, k) || !fp_binary(ctx, k)) continue;
    const int j = fp_col(ctx, k);
    if (!agrees(target[k], x, x2, j, near)) continue;
    const double v = std::trunc(target[k]);
    const int l = fp_lo(ctx, k), u = fp_up(ctx, k);
    if (v != l && v != u) continue;
    cols[*count] = j;
    // With 0/1 columns and target (1, 0) the row becomes -x1 + x2 >= 0: the target itself gives -1
    // and fails, while (0, 0) and (1, 1) give 0 and pass.
    if (v == u) {
      coef[*count] = -1.0;
      *rhs -= u;
    } else {
      coef[*count] = 1.0;
      *rhs += l;
    }
    ++*count;
  }
}

int heu_fp_add_nogood_row(BnbContext *ctx, const double *target, const double *x, int *code,
                          int *index, int off, int iteration, double raise) {
  *code = 0;
  *index = -1;
  const int n = ctx->lpdata.nCols;
  std::vector<int> cols(static_cast<size_t>(n) + 1);
  std::vector<double> coef(static_cast<size_t>(n) + 1);
  double rhs = 0.0;
  int count = 0;
  const int near = ctx->fp_distance > 0.5 && iteration >= 71 ? 1 : 0;
  heu_fp_nogood_terms(ctx, target, x, nullptr, off, &rhs, &count, coef.data(), cols.data(), near);
  if (count == 0) return 0;
  int added = 0;
  // With 0/1 columns a raise of 0 asks for one change and a raise of 1 for two.
  if (cut_add_cut(ctx, INT_MAX, -1, FP_CUT_TOL, rhs + raise, count, cols.data(), coef.data(),
                  &added, 0, nullptr, 0, FP_TAG_HEU) != CUT_ADD_ADDED)
    return 0;
  *code = prop_work_grow(ctx);
  int c = 0;
  pool_get_count(ctx->work_model, &c, nullptr);
  *index = c - 1;
  return 1;
}

double heu_fp_grid_rhs(const BnbContext *ctx, double r, double fraction) {
  const double g = ctx->obj_step;
  const double z = ctx->incumbent_val;
  if (!grid_usable(ctx, g) || std::fabs(z) > 1e8) return r;
  const double s = ctx->lpdata.objSign, c0 = ctx->lpdata.objConstant;
  // Objective values (times the sense, without the constant) lie on base + g Z.
  const double base = s * ctx->obj_step_base;
  const double q = (r - base) / g;
  // Together with the next step this is a floor, also below the base: with g = 5 and base 0, r =
  // 17 gives 15, and r = -12 gives q = -2.4, f = -2, then -3 and r = -15.
  double f = r - base < 0.0 ? std::trunc(q - ctx->int_tol) : std::trunc(q);
  if (f > q) f -= 1.0;
  r = base + g * f;
  const double b = ctx->best_bound, v = ctx->incumbent_obj;
  // An incumbent on the grid rounds to itself, so its value is also lowered by a fraction of the
  // gap: 15 with bound 10 and fraction 0.1 gives 14.5.
  if (b > -1e30 && std::fabs(v) < 1e30)
    r = std::min(r, (v - c0) * s - std::max(1e-6, std::fabs(v * s - b)) * fraction);
  return r;
}

// A return of 0 covers both a row added without error and no row at all; *index tells them apart,
// staying -1 when nothing was added.
int heu_fp_add_obj_row(BnbContext *ctx, int *index, double *rhs, double fraction, int zeroMode,
                       int noGridMode) {
  *index = -1;
  const double g = ctx->obj_step, z = ctx->incumbent_val, b = ctx->best_bound;
  const double s = ctx->lpdata.objSign, c0 = ctx->lpdata.objConstant;
  if (fraction == 0.0 && !zeroMode && !(g > 0.0 && std::fabs(z) <= 1e8)) return 0;
  double r = z - s * c0;
  if (g > 0.0 && std::fabs(z) <= 1e8 && !noGridMode && grid_usable(ctx, g)) {
    r = heu_fp_grid_rhs(ctx, r, fraction);
  } else if (!zeroMode) {
    r -= std::max(1e-6, std::fabs(z - b)) * fraction;
  } else {
    r = -s * c0;
  }
  const BbLpData &lp = ctx->lpdata;
  std::vector<int> cols;
  std::vector<double> vals;
  for (size_t p = 0; p < lp.objIndex.size(); ++p) {
    if (lp.objValue[p] == 0.0) continue;
    cols.push_back(lp.objIndex[p]);
    vals.push_back(s * lp.objValue[p]);
  }
  if (cols.empty()) return 0;
  int added = 0;
  if (cut_add_cut(ctx, INT_MAX, 1, FP_CUT_TOL, r, static_cast<int>(cols.size()), cols.data(),
                  vals.data(), &added, 0, nullptr, 0, FP_TAG_OBJ) != CUT_ADD_ADDED)
    return 0;
  const int code = prop_work_grow(ctx);
  int c = 0;
  pool_get_count(ctx->work_model, &c, nullptr);
  *index = c - 1;
  *rhs = r;
  return code;
}

void heu_fp_lower_obj_row(BnbContext *ctx, FpRowRecord *row, double r) {
  if (row->objRow < 0 || !(r < row->rhs)) return;
  // The record follows only after the pool accepts the change, so the two stay equal.
  if (pool_set_rhs(ctx->work_model, 1, &row->objRow, &r) == 0) row->rhs = r;
}
