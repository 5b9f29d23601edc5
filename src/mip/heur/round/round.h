// The branch-and-bound rounding heuristic: a relaxation point is rounded column by
// column into an integer point while the row residuals (right-hand side minus
// activity) and the tracked objective c.x follow every move; violated rows are
// repaired, the point is improved and, when it passes the final checks against the
// rows, bounds and integrality, offered as an incumbent.
//
// Shared terms of the methods: the sense code of a row (1 'L', -1 'G', 0 'E', -2 free,
// which every method ignores); its direction d (+1 for an equality measured as 'L'
// from its balancing column, -1 as 'G', else the sense code); a row is satisfied when
// |r| <= tol (d = 0) or d r >= -tol.  Block mode: with decomposition trees and a tree
// selected only the columns of that tree (col_tree counts from 1) take part.  col_mark
// and row_mark of the context are all zero outside the heuristic; every method leaves
// them so.
#pragma once

#include <cmath>

#include "mip/bb_context.h"
#include "mip/prop/col_access.h"
#include "model/model.h"

// ---- Context views --------------------------------------------------------------------

inline int rnd_ncols(const BnbContext *ctx) { return ctx->lpdata.nCols; }
inline int rnd_nrows(const BnbContext *ctx) { return ctx->lpdata.nRows; }
inline double rnd_cost(const BnbContext *ctx, int j) {
  const KXmodel w = ctx->work_model;
  return w && w->padC ? w->padC[j] : 0.0;
}
inline double rnd_lb(const BnbContext *ctx, int j) { return ctx->work_model->padL[j]; }
inline double rnd_ub(const BnbContext *ctx, int j) { return ctx->work_model->padU[j]; }
inline int rnd_int_index(const BnbContext *ctx, int j) {
  return ctx->ipdata.colToInt ? ctx->ipdata.colToInt[j] : -1;
}
inline bool rnd_is_int(const BnbContext *ctx, int j) { return rnd_int_index(ctx, j) >= 0; }
// Integral bounds of an integer column; the int32 encodings of infinity become +-1e30.
inline double rnd_int_lb(const BnbContext *ctx, int j) {
  const int k = rnd_int_index(ctx, j);
  if (k < 0) return rnd_lb(ctx, j);
  const int v = ctx->ipdata.intLower[k];
  return v <= -2147483647 ? -1e30 : static_cast<double>(v);
}
inline double rnd_int_ub(const BnbContext *ctx, int j) {
  const int k = rnd_int_index(ctx, j);
  if (k < 0) return rnd_ub(ctx, j);
  const int v = ctx->ipdata.intUpper[k];
  return v >= 2147483646 ? 1e30 : static_cast<double>(v);
}
inline int rnd_col_class(const BnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  return j < static_cast<int>(lp.colClass.size()) ? lp.colClass[j] : 0;
}
inline unsigned rnd_col_flags(const BnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  return j < static_cast<int>(lp.colFlags.size()) ? lp.colFlags[j] : 0u;
}
inline unsigned rnd_row_flags(const BnbContext *ctx, int i) {
  const BbLpData &lp = ctx->lpdata;
  return i < static_cast<int>(lp.rowFlags.size()) ? lp.rowFlags[i] : 0u;
}
inline int rnd_row_class(const BnbContext *ctx, int i) {
  const BbLpData &lp = ctx->lpdata;
  return i < static_cast<int>(lp.rowClass.size()) ? lp.rowClass[i] : 0;
}
inline int rnd_sense(const BnbContext *ctx, int i) { return ctx->lpdata.rowSense[i]; }
// Row sign: -1 for a 'G' row, +1 otherwise.
inline double rnd_sign(const BnbContext *ctx, int i) {
  return ctx->lpdata.rowSense[i] == BB_SENSE_G ? -1.0 : 1.0;
}
// Row direction: one-sided equality rows take the side of their balancing column.
inline int rnd_dir(const BnbContext *ctx, int i) {
  const unsigned f = rnd_row_flags(ctx, i);
  if (f & 0x100u) return 1;
  if (f & 0x80u) return -1;
  const int s = ctx->lpdata.rowSense[i];
  return s == BB_SENSE_N ? 0 : s;
}
inline bool rnd_row_ok(const BnbContext *ctx, int i, double r, double tol) {
  const int s = rnd_sense(ctx, i);
  if (s == BB_SENSE_N) return true;
  const int d = rnd_dir(ctx, i);
  return d == 0 ? std::fabs(r) <= tol : d * r >= -tol;
}
// Rows in which raising (lowering) the column cannot violate the row, from the locks.
inline int rnd_inc_safe(const BnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  return j < static_cast<int>(lp.downLockCount.size()) ? lp.downLockCount[j] : 0;
}
inline int rnd_dec_safe(const BnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  return j < static_cast<int>(lp.upLockCount.size()) ? lp.upLockCount[j] : 0;
}
inline int rnd_col_len(const BnbContext *ctx, int j) { return prop_col_length(&ctx->lpdata, j); }
template <typename F> inline void rnd_for_col(const BnbContext *ctx, int j, F f) {
  prop_for_column(&ctx->lpdata, j, f);
}
inline const std::vector<BbEntry> &rnd_row(const BnbContext *ctx, int i) {
  return ctx->lpdata.rowMatrix[i];
}
inline bool rnd_block_mode(const BnbContext *ctx) {
  return ctx->tree_count != 0 && ctx->cur_tree >= 0 && ctx->col_tree;
}
inline bool rnd_in_block(const BnbContext *ctx, int j) {
  return !rnd_block_mode(ctx) || ctx->col_tree[j] == ctx->cur_tree + 1;
}
inline double rnd_eps(const BnbContext *ctx) { return ctx->feas_tol > 1e-6 ? ctx->feas_tol : 1e-6; }
inline double rnd_floor(double u) {
  const double k = std::trunc(u);
  return k > u ? k - 1.0 : k;
}
inline double rnd_ceil(double u) {
  const double k = std::trunc(u);
  return u > k ? k + 1.0 : k;
}

// ---- Sort records -------------------------------------------------------------------

struct RoundGroupEntry {
  int column;
  int key;
  float score;
};
struct RoundKeyEntry {  // {column, f32 key}
  int column;
  float key;
};
struct RoundValueEntry {  // {index, count, value}
  int index;
  int count;
  double value;
};
int rnd_cmp_score_key_desc(const void *a, const void *b);
int rnd_cmp_second_desc(const void *a, const void *b);
int rnd_cmp_group_score(const void *a, const void *b);
int rnd_cmp_value_tol_asc(const void *a, const void *b);
int rnd_cmp_key_desc(const void *a, const void *b);  // RoundKeyEntry, key descending
int rnd_cmp_key_asc(const void *a, const void *b);   // RoundKeyEntry, key ascending

// ---- Move primitives ----------------------------------------------------------------

void rnd_move_column(int j, double v, BnbContext *ctx, double *x, double *r, double *obj);
int rnd_column_rows_ok(int j, const BnbContext *ctx, const double *r, double tol);
double rnd_max_step(const BnbContext *ctx, int j, int up, const double *x, const double *r,
                    double tol);
double rnd_objective_step(int j, const BnbContext *ctx, const double *x, const double *r,
                          double tol);
int rnd_eval_flip(const BnbContext *ctx, int m, double from, double to, const double *x,
                  const double *r, const int *rowMark, double *out, double tol, int skipRow);
void rnd_absorb_rows(BnbContext *ctx, int j, double *x, double *r, double *obj, int *rowMark,
                     double tol);

// ---- Repair and improvement ---------------------------------------------------------

int rnd_repair_rows(BnbContext *ctx, double *obj, double *x, double *r, double tol);
void rnd_improve_by_moves(BnbContext *ctx, double *obj, double *x, double *r, double tol, int *mark,
                          int *list);
int rnd_feasible_range(const BnbContext *ctx, const double *x, const double *r, int j, double *lo,
                       double *hi, double tol, int, int);
void rnd_push_to_bound(BnbContext *ctx, double *xw, double *r, double *v, const double *x);
int rnd_flip_repair(BnbContext *ctx, double *xw, double *r, double *v, double tau);
int rnd_improve_objective(BnbContext *ctx, double *xw, double *r, double *v, int *mark, int *list);
void rnd_shift_moves(BnbContext *ctx, double *x, double *obj, double *r, double tol);

// ---- Direction columns, tail and cost moves -----------------------------------------

void rnd_direction_safe_side(BnbContext *ctx, int nlist, int ntail, const int *list, double *xw,
                             double *r, double *v);
int rnd_direction_tail_cost(BnbContext *ctx, int nlist, int ntail, int nextra, const int *list,
                            const double *x, double *xw, double *r, double *v, int *iwork,
                            int niwork);

// ---- Row maps and single-row rounding -----------------------------------------------

int rnd_cone_row_map(BnbContext *ctx, const double *x);
void rnd_pick_repair_cols(BnbContext *ctx, const double *x, int *map);
int rnd_single_row_round(BnbContext *ctx, const double *x, double *xw, int nlist, const int *list,
                         RoundKeyEntry *buf, int buflen);

// ---- Class-directed methods ---------------------------------------------------------

int rnd_round_class12(BnbContext *ctx, int nlist, int ntail, const int *list, int nextra,
                      RoundKeyEntry *records, int nrecords, double *xw, double *r, double *v);
int rnd_round_class14_15(BnbContext *ctx, int nlist, int ntail, const int *list, double *xw,
                         double *r, double *v, double tau, const int *repairMap, int *hardCount,
                         int *hard);
int rnd_round_class17_20(BnbContext *ctx, int nlist, int ntail, const int *list, double *xw,
                         double *r, double *v, double tau, RoundKeyEntry *scratch, int scratchLen,
                         const int *repairMap, int *hardCount, int *hard);
double rnd_set_and_settle(BnbContext *ctx, double *xw, double *r, double *v, int j, double t);
int rnd_pair_row_repair(BnbContext *ctx, int j, double *xw, double *r, double *v, double tau);

// ---- One-row repair -----------------------------------------------------------------

int rnd_fix_violated_row(BnbContext *ctx, int i, const int *skip, double *x, double *r,
                         double *obj, double tol);
int rnd_plan_compensation(const BnbContext *ctx, int k, const int *skip, double *target, int i,
                          const double *x, const double *r, int *count, int *planCols,
                          double *planVals);
void rnd_apply_compensation(BnbContext *ctx, double *x, double *r, double *obj, int count,
                            const int *planCols, const double *planVals, double tol);
int rnd_rounding_directions(const BnbContext *ctx, int j, const double *x, const double *r);

// ---- Common row, choice groups, row-guided rounding ---------------------------------

int rnd_round_common_row(BnbContext *ctx, int i, int *count, int *list, int *colMark, double *x,
                         double *r, double *obj, int *scratch, int scratchCap, int rowLimit);
void rnd_push_column(BnbContext *ctx, int m, double *x, double *r, double *obj, double tol,
                     int raise);
int rnd_round_choice_groups(BnbContext *ctx, double *xw, double *r, double *v, int *hard,
                            int *hardCount, int niwork);
int rnd_round_by_rows(BnbContext *ctx, double *x, double *r, double *obj, int *list, int *count,
                      int cap, const int *repairCol, int *coneChanged);

// ---- Methods of later stages (least bodies) -----------------------------------------

int rnd_set_row_pass(BnbContext *ctx, const double *x, const double *resid, void *passArg,
                     double obj, int nlist, int ntail, int nextra, const int *list, int *found,
                     int *iwork, double *dwork, int niwork, int ndwork, double eps);
int rnd_cover_row_pass(BnbContext *ctx, const double *x, const double *resid, double obj,
                       int nlist, int ntail, int nextra, const int *list, int *found, int *iwork,
                       double *dwork, int niwork, int ndwork, double eps);
int rnd_set_row_groups(BnbContext *ctx, const double *x, const double *resid, double obj,
                       int nlist, int ntail, int nextra, const int *list, int *found, int *iwork,
                       double *dwork, int niwork, int ndwork, double eps, int *result);
int rnd_candidate_rounding(BnbContext *ctx, const double *x, int niwork, int ndwork, int *iwork,
                           double *dwork);

// ---- Fix-and-round ------------------------------------------------------------------

// Improves the integer point x (objective ref) by the rounding passes and offers the
// result (source code 4) when it beats ref and the incumbent.  dwork: at least columns
// plus rows entries; tag is the caller's code.  The incumbent routine's status; *found
// is 1 when the context holds an incumbent after an offer.
int rnd_fix_and_round(BnbContext *ctx, const double *x, double ref, int *found, double *dwork,
                      int *iwork, int ndwork, int niwork, int tag);

// ---- Driver -------------------------------------------------------------------------

// The full form: resid may be null (the residuals are then computed); list holds the
// fractional columns (head, then ntail tail columns).  Returns 0 or the stop code of
// the incumbent routines; *found is 1 when an offered point was accepted.
int rnd_round_heuristic(BnbContext *ctx, const double *x, const double *resid, void *passArg,
                        double obj, int nlist, int ntail, int nextra, const int *list, int *found,
                        int *iwork, double *dwork, int niwork, int ndwork, int hardLimit, int tag);
int rnd_round_blocks(BnbContext *ctx, const double *x, const double *resid, double obj, int nlist,
                     int ntail, int nextra, const int *list, int *found, int *iwork, double *dwork,
                     int niwork, int ndwork, int hardLimit, int tag);
// 1 when the context's scratch marks exist (allocated on first use), 0 when memory ran out.
int rnd_ensure_marks(BnbContext *ctx);
