// Shared steps of the probing row edits (see set_row_util.h).
#include "mip/prop/set_row_util.h"

#include <cmath>

#include "mip/prop/row_class.h"
#include "model/model.h"

// The sign orients literals: an entry with sign * value > 0 stands for x, one with sign * value <
// 0 for 1 - x, and 0 means the row is no set row.
int prop_set_row_sign(const BbLpData *lp, int r) {
  const int c = lp->rowClass[r];
  return c == ROWCLASS_SETPACK ? 1 : c == ROWCLASS_SETPACK_COMP ? -1 : 0;
}

// The row keeps its index and entries, so remove_row can still walk them afterwards. The record is
// changed before the model call and stays changed if that call fails.
int prop_drop_row_in_place(BnbContext *ctx, int r) {
  BbLpData &lp = ctx->lpdata;
  lp.rowSense[r] = BB_SENSE_N;
  lp.rowClass[r] = ROWCLASS_REDUNDANT;
  lp.rowFlags[r] |= ROWF_REMOVED;
  const char t = 'N';
  return KXmodifyConstraintType(ctx->work_model, 1, &r, &t) ? KXERR_INTERNAL_ERROR : 0;
}

// Acts only on a row the working model holds as 'N'; otherwise it returns 0 without an edit.
int prop_restore_row_type(BnbContext *ctx, int r) {
  KXmodel w = ctx->work_model;
  if (!w || !w->pachConTypes || r >= w->nCons || w->pachConTypes[r] != 'N') return 0;
  const char t = ctx->lpdata.rowSense[r] == BB_SENSE_L ? 'L' : 'G';
  return KXmodifyConstraintType(w, 1, &r, &t) ? KXERR_INTERNAL_ERROR : 0;
}

void prop_reclassify_row(BnbContext *ctx, int r, int integerBounds) {
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  int infeasible = 0;
  unsigned info = 0;
  const int c =
      integerBounds
          ? prop_classify_row(&lp, r, ctx->feas_tol, ctx->zero_tol, 0, ip.colToInt, ip.intLower,
                              ip.intUpper, &infeasible, ctx->col_lb, ctx->col_ub, ctx->row_rhs,
                              nullptr, &info)
          : prop_classify_row_static(&lp, r, ctx->zero_tol, ip.colToInt, &infeasible, ctx->col_lb,
                                     ctx->col_ub, ctx->row_rhs, nullptr, &info);
  // Class 0 or a negative infeasible flag is stored as mixed, so prop_set_row_sign returns 0 for
  // the row.
  lp.rowClass[r] = static_cast<unsigned char>((c == 0 || infeasible < 0) ? ROWCLASS_MIXED : c);
}

void prop_clear_row_duals(BnbContext *ctx, int r) {
  if (!ctx->row_dual_est) return;
  ctx->row_dual_est[r] = 0.0;
  if (ctx->node_lp.duals && r < ctx->node_lp.m) ctx->node_lp.duals[r] = 0.0;
}

int prop_shift_row_rhs(BnbContext *ctx, int r, double delta) {
  // The record's own rhs copy stays as built: the working-model restore reads it.
  ctx->row_rhs[r] += delta;
  // A shift off the integers leaves the row's slack fractional.
  const BbIpData &ip = ctx->ipdata;
  const int slack = ctx->lpdata.nCols + r;
  // A delta of 2.0 keeps the slack's mapping, while 0.5 lies 0.5 from the nearest integer and
  // clears it. A later whole shift does not bring it back.
  if (ip.colToInt && slack < ip.colMapCapacity && std::fabs(delta - std::round(delta)) > ctx->zero_tol)
    ip.colToInt[slack] = -1;
  return KXmodifyRHS(ctx->work_model, 1, &r, &ctx->row_rhs[r]) ? KXERR_INTERNAL_ERROR : 0;
}

bool prop_set_row_has_true_fixed(const BnbContext *ctx, int r) {
  const BbLpData &lp = ctx->lpdata;
  const int g = prop_set_row_sign(&lp, r);
  // Without stored entries the answer is true, which makes prop_reduce_set_rows pass over the row.
  if (r >= static_cast<int>(lp.rowMatrix.size())) return true;
  for (const BbEntry &e : lp.rowMatrix[r]) {
    const int j = e.index;
    if (e.value == 0.0 || ctx->col_lb[j] != ctx->col_ub[j]) continue;
    const double v = ctx->col_lb[j];
    // With sign 1 and coefficient -1, a column fixed at 0 makes its literal 1.
    if ((g * e.value > 0.0 && v > 0.5) || (g * e.value < 0.0 && v < 0.5)) return true;
  }
  return false;
}
