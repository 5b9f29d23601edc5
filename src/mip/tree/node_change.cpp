// Applying and undoing one node change on the working model: integer bounds (kept in
// the context's int32 arrays and the row activities at once, sent to the working model
// now or deferred to the pending lists), right-hand sides, row types, pool cuts, f64
// bounds and matrix coefficients.  Every refused edit of the working model is 2015.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/tree/node.h"
#include "model/model.h"

namespace {

const int kIntUpInf = 2147483645;   // int32 upper bounds at or above: none
const int kIntLowInf = -2147483646; // int32 lower bounds at or below: none
const unsigned char kGlobalFixed = 0x20;
// apply_coef sets this rowFlags bit when it first changes a coefficient of the row, and undo_coef
// clears it once a coefficient goes back to the context's own value.
const unsigned kRowCoefChanged = 0x80000u;

// Folds each nonzero return code into the one error that callers here pass on, so the library's
// own code is lost at this point.
int refused(int rc) { return rc ? KXERR_INTERNAL_ERROR : 0; }

// Rounds toward zero, so 3.7 gives 3 and -3.7 gives -3. The range tests come first because casting
// a double outside the int32 range is undefined.
int trunc_clip(double v) {
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(std::trunc(v));
}

// The list holds column numbers while the marks are indexed by integer slot k, so both j and k are
// needed. A clear mark means j is not queued and saves the scan. The last entry fills the hole, so
// order is not kept: removing 4 from {4, 7, 9} leaves {9, 7}.
void drop_pending(int *list, int *count, int *mark, int j, int k) {
  if (!mark[k]) return;
  for (int p = 0; p < *count; ++p)
    if (list[p] == j) {
      list[p] = list[*count - 1];
      *count -= 1;
      break;
    }
  mark[k] = 0;
}

// Moves column j's integer upper bound to n, with the activity update, the fixed count
// and the sending (now or deferred).
int move_upper(BnbContext *ctx, int j, int k, int n, int pending) {
  BbIpData &ip = ctx->ipdata;
  // The column is taken out of the fixed count under its old bounds and put back below under its
  // new ones. That keeps the count right whether the move fixes the column, frees it or leaves its
  // status as it was.
  if (ip.intLower[k] == ip.intUpper[k]) ctx->fixed_int_count -= 1;
  // The activity update is given the old bound as well as the new one, so it has to run before
  // intUpper is overwritten.
  prop_int_ub_changed(&ctx->lpdata, j, ip.intUpper[k], n);
  ip.intUpper[k] = n;
  if (ip.intLower[k] == ip.intUpper[k]) ctx->fixed_int_count += 1;
  if (pending) {
    // The mark keeps a column from being listed twice. Only the column is queued, not the value:
    // after several deferred moves there is one entry, and intUpper holds the latest bound.
    if (!ctx->pend_ub_mark[k]) ctx->pend_ub_list[ctx->pend_ub_count++] = j;
    ctx->pend_ub_mark[k] = 1;
    return 0;
  }
  // The bound is sent right here, so an entry left from an earlier deferred move is taken off the
  // list together with its mark.
  drop_pending(ctx->pend_ub_list, &ctx->pend_ub_count, ctx->pend_ub_mark, j, k);
  const double v = n >= kIntUpInf ? 1e30 : n;
  return refused(KXmodifyUpperBounds(ctx->work_model, 1, &j, &v));
}

// Mirror of move_upper with its own pending list and marks; int32 values that stand for no lower
// bound go out as -1e30.
int move_lower(BnbContext *ctx, int j, int k, int n, int pending) {
  BbIpData &ip = ctx->ipdata;
  if (ip.intLower[k] == ip.intUpper[k]) ctx->fixed_int_count -= 1;
  prop_int_lb_changed(&ctx->lpdata, j, ip.intLower[k], n);
  ip.intLower[k] = n;
  if (ip.intLower[k] == ip.intUpper[k]) ctx->fixed_int_count += 1;
  if (pending) {
    if (!ctx->pend_lb_mark[k]) ctx->pend_lb_list[ctx->pend_lb_count++] = j;
    ctx->pend_lb_mark[k] = 1;
    return 0;
  }
  drop_pending(ctx->pend_lb_list, &ctx->pend_lb_count, ctx->pend_lb_mark, j, k);
  const double v = n <= kIntLowInf ? -1e30 : n;
  return refused(KXmodifyLowerBounds(ctx->work_model, 1, &j, &v));
}

// The integer slot of column j when it is a node-changeable integer column, else -1.
int changeable(const BnbContext *ctx, int j) {
  if (j < 0 || j >= ctx->lpdata.nCols || !ctx->ipdata.colToInt) return -1;
  const int k = ctx->ipdata.colToInt[j];
  if (k < 0) return -1;
  // Columns with this mark are treated like continuous ones: the undo functions skip them, and the
  // set functions only check or tighten the record without moving a bound.
  if (ctx->ipdata.intColMarks && (ctx->ipdata.intColMarks[k] & kGlobalFixed)) return -1;
  return k;
}

// Restores the recorded old bound, but never looser than the column's bound in col_ub: with old =
// 9 and col_ub = 7.0 the column goes back to 7.
int undo_int_ub(BnbChange *c, BnbContext *ctx, int pending, int save) {
  const int j = c->index, k = changeable(ctx, j);
  if (k < 0) return 0;
  int o = c->old;
  if (ctx->col_ub[j] < kIntUpInf) o = std::min(o, trunc_clip(ctx->col_ub[j]));
  // Must run before move_upper overwrites intUpper. If the bound was tightened further while the
  // change was in force, say from 4 to 3, the record keeps 3 and a later apply starts from there.
  if (save) c->new_ = std::min(c->new_, ctx->ipdata.intUpper[k]);
  return move_upper(ctx, j, k, o, pending);
}

int undo_int_lb(BnbChange *c, BnbContext *ctx, int pending, int save) {
  // The column is coded as -1 - index so that column 0 can be expressed too: -1 means column 0 and
  // -4 means column 3. This path uses neither old nor save.
  if (c->index < 0) {
    // A negative index: the column's lower bound goes back to 0, sent at once.
    const int j = -1 - c->index, k = changeable(ctx, j);
    if (k < 0) return 0;
    return move_lower(ctx, j, k, 0, 0);
  }
  const int j = c->index, k = changeable(ctx, j);
  if (k < 0) return 0;
  int o = c->old;
  // For lower bounds the larger value is the tighter one, hence max here and in the save below.
  if (ctx->col_lb[j] > kIntLowInf) o = std::max(o, trunc_clip(ctx->col_lb[j]));
  if (save) c->new_ = std::max(c->new_, ctx->ipdata.intLower[k]);
  return move_lower(ctx, j, k, o, pending);
}

// Row indexes from this count upward do not name model rows: index minus the count is the number
// of a cut in the pool.
int model_rows(const BnbContext *ctx) { return ctx->lpdata.nRows; }

int apply_rhs(const BnbChange *c, BnbContext *ctx) {
  const int i = c->index;
  if (i < 0 || i >= model_rows(ctx)) return 0;
  const double v = c->new_;
  const int sense = ctx->lpdata.rowSense[i];
  // Only a right-hand side that tightens the row against row_rhs is sent. With row_rhs = 3, a row
  // of negative sense (>=) takes 5 but ignores 2, and a row of positive sense takes 2 but ignores
  // 5.
  if ((v > ctx->row_rhs[i] && sense < 0) || (v < ctx->row_rhs[i] && sense > 0))
    return refused(KXmodifyRHS(ctx->work_model, 1, &i, &v));
  return 0;
}

int undo_rhs(const BnbChange *c, BnbContext *ctx) {
  const int i = c->index;
  if (i < 0 || i >= model_rows(ctx)) return 0;
  const int sense = ctx->lpdata.rowSense[i];
  if (sense != BB_SENSE_L && sense != BB_SENSE_G) return 0;
  double v;
  // An aux other than -1 sends the row back to the context's own right-hand side, with no call
  // when the working model already has it. With -1 the recorded old value is restored, limited by
  // row_rhs: for a >= row with old = 2 and row_rhs = 3 the result is 3.
  if (c->aux != -1) {
    if (ctx->row_rhs[i] == ctx->work_model->padB[i]) return 0;
    v = ctx->row_rhs[i];
  } else {
    v = sense == BB_SENSE_G ? std::max<double>(c->old, ctx->row_rhs[i])
                            : std::min<double>(c->old, ctx->row_rhs[i]);
  }
  return refused(KXmodifyRHS(ctx->work_model, 1, &i, &v));
}

// Kind 5: every other column of the row to the value that makes it off.
int row_binaries(BnbChange *c, BnbContext *ctx, int pending, bool apply) {
  const int r = c->aux;
  BbLpData &lp = ctx->lpdata;
  if (r < 0 || r >= lp.nRows || r >= static_cast<int>(lp.rowMatrix.size())) return 0;
  // The sign turns a >= row, or one of class 15, into <= form. In x1 + x2 - x3 <= b with x1 as the
  // record's own column, x2 gets upper bound 0 and x3 gets lower bound 1; in a >= row the two
  // roles swap.
  const int s = (lp.rowClass[r] == 15 || lp.rowSense[r] == BB_SENSE_G) ? -1 : 1;
  for (const BbEntry &e : lp.rowMatrix[r]) {
    const int col = e.index;
    if (col == c->index) continue;
    // A temporary record per column lets the ordinary integer-bound functions do the work,
    // including their skipping of unchangeable columns. It is passed with save = 0, so nothing is
    // written back to the caller's record. On undo, old supplies the bound, 1 for an upper and 0
    // for a lower.
    BnbChange t = BnbChange();
    t.index = col;
    int inf = 0, err;
    if (s * e.value > 0.0) {
      t.kind = CHG_INT_UB;
      t.old = 1;
      t.new_ = 0;
      err = apply ? node_int_ub_set(&t, ctx, pending, 0, &inf) : undo_int_ub(&t, ctx, pending, 0);
    } else {
      t.kind = CHG_INT_LB;
      t.old = 0;
      t.new_ = 1;
      err = apply ? node_int_lb_set(&t, ctx, pending, 0, &inf) : undo_int_lb(&t, ctx, pending, 0);
    }
    if (err) return err;
  }
  return 0;
}

char type_of_code(int code) {
  return code == BB_SENSE_N ? 'N' : code == BB_SENSE_L ? 'L' : code == BB_SENSE_G ? 'G' : 'E';
}

int apply_row_type(const BnbChange *c, BnbContext *ctx) {
  const int i = c->index;
  if (i < 0) return 0;
  // An index past the model rows switches a pool cut on instead of changing a type: with 10 rows,
  // index 12 means cut 2.
  if (i >= model_rows(ctx)) {
    const int cut = i - model_rows(ctx);
    return refused(pool_activate_cuts(ctx->work_model, 1, &cut));
  }
  const char t = type_of_code(c->new_);
  return refused(KXmodifyConstraintType(ctx->work_model, 1, &i, &t));
}

int undo_row_type(const BnbChange *c, BnbContext *ctx) {
  const int i = c->index;
  if (i < 0) return 0;
  if (i >= model_rows(ctx)) {
    const int cut = i - model_rows(ctx);
    return refused(pool_deactivate_cuts(ctx->work_model, 1, &cut));
  }
  const int sense = ctx->lpdata.rowSense[i];
  // The type is rebuilt from the context's row data, not from the record. The equality test has to
  // come first, since a row flagged BB_ROW_TIGHT goes back as 'E' whatever its sense.
  const char t = (sense == BB_SENSE_E || (ctx->lpdata.rowFlags[i] & BB_ROW_TIGHT)) ? 'E'
                 : sense < 0                                                   ? 'G'
                                                                               : 'L';
  return refused(KXmodifyConstraintType(ctx->work_model, 1, &i, &t));
}

// The record keeps this bound as the bits of a float in an integer field; apply passes new_ and
// undo passes old. Either way the result is held within col_ub or col_lb, so neither direction can
// loosen the column beyond those.
int f64_bound(const BnbChange *c, BnbContext *ctx, bool upper, int bits) {
  const int j = c->index;
  if (j < 0 || j >= ctx->lpdata.nCols) return 0;
  const double v = chg_f32(bits);
  if (upper) {
    const double u = std::min(ctx->col_ub[j], v);
    return refused(KXmodifyUpperBounds(ctx->work_model, 1, &j, &u));
  }
  const double l = std::max(ctx->col_lb[j], v);
  return refused(KXmodifyLowerBounds(ctx->work_model, 1, &j, &l));
}

int apply_cut_rhs(const BnbChange *c, BnbContext *ctx) {
  const int i = c->index - model_rows(ctx);
  if (i < 0) return 0;
  const char sense = c->kind == CHG_CUT_L ? 'L' : c->kind == CHG_CUT_G ? 'G' : 'E';
  const double rhs = c->new_;
  KXmodel w = ctx->work_model;
  // The order matters: the cut becomes active only after its right-hand side and sense are in
  // place, and the first refusal skips the remaining calls. new_ is a plain integer here, not
  // float bits.
  if (pool_set_rhs(w, 1, &i, &rhs) || pool_set_senses(w, 1, &i, &sense) ||
      pool_activate_cuts(w, 1, &i))
    return KXERR_INTERNAL_ERROR;
  return 0;
}

// The coefficient of column j in row r of the working model (0 without an entry).
double model_coef(KXmodel w, int j, int r) {
  const int b = w->paiAcols[j];
  // When panAcols is present it gives the column's length; otherwise the column ends where the
  // next one starts.
  const int len = w->panAcols ? w->panAcols[j] : w->paiAcols[j + 1] - b;
  for (int p = b; p < b + len; ++p)
    if (w->paiArows[p] == r) return w->padAcoef[p];
  return 0.0;
}

// Reads the coefficient from the context's matrix, which apply_coef leaves alone, so undo_coef can
// find the value from before any node change. A missing entry counts as 0.
double own_coef(const BnbContext *ctx, int j, int r) {
  const BbLpData &lp = ctx->lpdata;
  const BbMatrix &m = !lp.colMatrix.empty() ? lp.colMatrix : lp.fullColMatrix;
  if (j < static_cast<int>(m.size()))
    for (const BbEntry &e : m[j])
      if (e.index == r) return e.value;
  return 0.0;
}

int apply_coef(BnbChange *c, BnbContext *ctx, int save) {
  // A negative aux codes row -1 - aux, so -4 means row 3. It also marks the record as the one that
  // first changed a coefficient in that row.
  const int j = c->index, r = c->aux >= 0 ? c->aux : -1 - c->aux;
  if (j < 0 || j >= ctx->lpdata.nCols || r >= model_rows(ctx)) return 0;
  KXmodel w = ctx->work_model;
  const double a = model_coef(w, j, r);
  const double nv = chg_f32(c->new_);
  if (save) c->old = chg_bits(static_cast<float>(a));
  const bool raise = c->kind == CHG_COEF_UP;
  // A change never weakens what is already there. If a raise to 4 meets a coefficient of 5, the
  // model is left alone and, with save, the record's new value becomes 5.
  if ((raise && a > nv) || (!raise && a < nv)) {
    if (save) c->new_ = chg_bits(static_cast<float>(a));
    return 0;
  }
  if (a == nv) return 0;
  unsigned &flags = ctx->lpdata.rowFlags[r];
  // The flag has to be tested before it is set below: only a record that finds the row unchanged
  // gets the negative mark, and later ones on the same row keep a plain aux.
  if (!(flags & kRowCoefChanged) && c->aux >= 0) c->aux = -1 - r;
  flags |= kRowCoefChanged;
  return refused(KXmodifyAj(w, j, 1, &r, &nv));
}

int undo_coef(BnbChange *c, BnbContext *ctx, int save) {
  const bool marked = c->aux < 0;
  const int j = c->index, r = marked ? -1 - c->aux : c->aux;
  if (j < 0 || j >= ctx->lpdata.nCols || r >= model_rows(ctx)) return 0;
  KXmodel w = ctx->work_model;
  const double a0 = own_coef(ctx, j, r);
  const double o = chg_f32(c->old), nv = chg_f32(c->new_);
  const bool raise = c->kind == CHG_COEF_UP;
  // An unmarked record steps back only to its saved old value, as long as that still lies beyond
  // the context's coefficient in the record's direction. A marked record, or one whose old value
  // gains nothing, falls through to the context's own coefficient.
  if (!marked && ((raise && a0 < o) || (!raise && a0 > o))) return refused(KXmodifyAj(w, j, 1, &r, &o));
  const int rc = KXmodifyAj(w, j, 1, &r, &a0);
  ctx->lpdata.rowFlags[r] &= ~kRowCoefChanged;
  if (save) {
    c->old = chg_bits(static_cast<float>(a0));
    // If the context's coefficient already reaches the recorded target, the record is reduced to
    // that value and loses its mark. A raise to 4 over an own coefficient of 5 becomes new = 5
    // with a plain row index.
    if ((raise && a0 >= nv) || (!raise && a0 <= nv)) {
      c->new_ = chg_bits(static_cast<float>(a0));
      c->aux = r;
    }
  }
  return refused(rc);
}

}  // namespace

int node_int_ub_set(BnbChange *c, BnbContext *ctx, int pending, int save, int *infeasible) {
  *infeasible = 0;
  const int j = c->index;
  if (j < 0 || j >= ctx->lpdata.nCols) return 0;
  const int k = changeable(ctx, j);
  if (k < 0) {
    // The column is not moved, only checked with a margin of 0.1: with col_lb = 3.0, a new upper
    // bound of 2 is infeasible and 3 is not. The return value is still 0, so the caller has to
    // look at *infeasible.
    if (ctx->col_lb[j] - 0.1 > c->new_) {
      *infeasible = 1;
    } else if (save) {
      const int g = trunc_clip(std::min(ctx->col_ub[j], 2147483647.0));
      c->old = std::min(c->old, g);
      c->new_ = std::min(c->new_, g);
    }
    return 0;
  }
  int n = c->new_, o = c->old;
  if (ctx->col_ub[j] < kIntUpInf) {
    const int g = trunc_clip(ctx->col_ub[j]);
    n = std::min(n, g);
    o = std::min(o, g);
  }
  // With save the record is brought in line with the current state before the move: given new = 6,
  // old = 8 and a current upper bound of 5, both old and new become 5. Without save the current
  // bound sets no limit, so the move can also loosen it.
  if (save) {
    c->old = std::min(o, ctx->ipdata.intUpper[k]);
    n = std::min(n, ctx->ipdata.intUpper[k]);
    c->new_ = n;
  }
  return move_upper(ctx, j, k, n, pending);
}

int node_int_lb_set(BnbChange *c, BnbContext *ctx, int pending, int save, int *infeasible) {
  *infeasible = 0;
  const int j = c->index;
  if (j < 0 || j >= ctx->lpdata.nCols) return 0;
  const int k = changeable(ctx, j);
  if (k < 0) {
    if (c->new_ > ctx->col_ub[j] + 0.1) {
      *infeasible = 1;
    } else if (save) {
      const int g = trunc_clip(std::max(ctx->col_lb[j], -2147483648.0));
      c->old = std::max(c->old, g);
      c->new_ = std::max(c->new_, g);
    }
    return 0;
  }
  int n = c->new_, o = c->old;
  if (ctx->col_lb[j] > kIntLowInf) {
    const int g = trunc_clip(ctx->col_lb[j]);
    n = std::max(n, g);
    o = std::max(o, g);
  }
  if (save) {
    c->old = std::max(o, ctx->ipdata.intLower[k]);
    n = std::max(n, ctx->ipdata.intLower[k]);
    c->new_ = n;
  }
  return move_lower(ctx, j, k, n, pending);
}

// pending affects only the integer bounds, including those set through row_binaries; the other
// kinds reach the working model at once. An unknown kind does nothing and returns 0.
int node_apply_record(BnbChange *c, BnbContext *ctx, int pending, int save, int *infeasible) {
  *infeasible = 0;
  switch (c->kind) {
    case CHG_INT_UB: return node_int_ub_set(c, ctx, pending, save, infeasible);
    case CHG_INT_LB: return node_int_lb_set(c, ctx, pending, save, infeasible);
    case CHG_RHS: return apply_rhs(c, ctx);
    case CHG_ROW_BINARIES: return row_binaries(c, ctx, pending, true);
    case CHG_ROW_TYPE: return apply_row_type(c, ctx);
    case CHG_F64_UB: return f64_bound(c, ctx, true, c->new_);
    case CHG_F64_LB: return f64_bound(c, ctx, false, c->new_);
    case CHG_CUT_L:
    case CHG_CUT_G:
    case CHG_CUT_E: return apply_cut_rhs(c, ctx);
    case CHG_COEF_UP:
    case CHG_COEF_DOWN: return apply_coef(c, ctx, save);
    default: return 0;
  }
}

int node_undo_record(BnbChange *c, BnbContext *ctx, int pending, int save) {
  switch (c->kind) {
    case CHG_INT_UB: return undo_int_ub(c, ctx, pending, save);
    case CHG_INT_LB: return undo_int_lb(c, ctx, pending, save);
    case CHG_RHS: return undo_rhs(c, ctx);
    case CHG_ROW_BINARIES: return row_binaries(c, ctx, pending, false);
    case CHG_ROW_TYPE: return undo_row_type(c, ctx);
    case CHG_F64_UB: return f64_bound(c, ctx, true, c->old);
    case CHG_F64_LB: return f64_bound(c, ctx, false, c->old);
    case CHG_CUT_L:
    case CHG_CUT_G:
    case CHG_CUT_E: {
      // Undo only deactivates the cut. Its right-hand side and sense stay as set, and
      // apply_cut_rhs writes both again before the next activation.
      const int i = c->index - model_rows(ctx);
      return i < 0 ? 0 : refused(pool_deactivate_cuts(ctx->work_model, 1, &i));
    }
    case CHG_COEF_UP:
    case CHG_COEF_DOWN: return undo_coef(c, ctx, save);
    default: return 0;
  }
}
