// Fix-and-round: an integer point the search already holds is improved by the rounding
// code's passes (pushes to the preferred bound, flips, unit moves, objective moves,
// near-integral rounding, unit pushes against single-entry columns, shift moves), checked
// against every row and offered as an incumbent when it beats the point it came from.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "mip/heur/round/round.h"
#include "mip/heur/round/unit_moves.h"
#include "mip/mip_pending.h"
#include "mip/tree/tree.h"
#include "nlp/nlp_eval.h"
#include "presolve/mip/solution_checks.h"

namespace {

int resid_len(const BnbContext *ctx) {
  const KXmodel w = ctx->work_model;
  return std::max(rnd_nrows(ctx), w ? w->nCons : 0);
}

// One rebased row: ref is the bound that the column is measured from, and a is never zero, since
// it is divided by when the column's value is recovered.
struct Balance {
  int row, col;
  double a, ref;
};

// Equality rows measured from one side, with the first balancing column of each.
std::vector<Balance> balancing_rows(const BnbContext *ctx) {
  std::vector<Balance> out;
  for (int i = 0; i < rnd_nrows(ctx); ++i) {
    const unsigned fl = rnd_row_flags(ctx, i);
    if (!(fl & 0x180u)) continue;
    for (const BbEntry &e : rnd_row(ctx, i)) {
      if (e.index < 0 || !(rnd_col_flags(ctx, e.index) & 0x80u) || e.value == 0.0) continue;
      // With flag 0x100, a coefficient of 2 picks the lower bound and -2 the upper one; flag 0x80
      // reverses the choice. Either way the column has its full range ahead of it to absorb the
      // residual.
      const bool low = ((fl & 0x100u) && e.value > 0.0) || ((fl & 0x80u) && e.value < 0.0);
      out.push_back({i, e.index, e.value, low ? rnd_lb(ctx, e.index) : rnd_ub(ctx, e.index)});
      break;
    }
  }
  return out;
}

bool within_bounds(const BnbContext *ctx, const double *xw) {
  const double tol = ctx->feas_tol;
  for (int j = 0; j < rnd_ncols(ctx); ++j) {
    // A NaN fails both comparisons and so is rejected by the negation.
    if (!(xw[j] >= rnd_lb(ctx, j) - tol && xw[j] <= rnd_ub(ctx, j) + tol)) return false;
    if (rnd_is_int(ctx, j) && !(xw[j] >= rnd_int_lb(ctx, j) - tol && xw[j] <= rnd_int_ub(ctx, j) + tol))
      return false;
  }
  return true;
}

// Row test of one column's move by d (residual r + d a): 'E' within tol, 'L' above -tol,
// 'G' below tol.
bool rows_hold_after(const BnbContext *ctx, int j, double d, const double *r, double tol) {
  // Once a row fails, ok stays false and the rest of the column is skipped. Rows of any other
  // sense do not restrict the move. Here d is the old value minus the new one, so a rise of the
  // column is a negative d.
  bool ok = true;
  rnd_for_col(ctx, j, [&](int i, double a) {
    if (!ok) return;
    const int s = rnd_sense(ctx, i);
    const double rr = r[i] + d * a;
    if (s == BB_SENSE_E) ok = std::fabs(rr) <= tol;
    else if (s == BB_SENSE_L) ok = rr >= -tol;
    else if (s == BB_SENSE_G) ok = rr <= tol;
  });
  return ok;
}

// Near-integral values rounded where every row still holds and the cost does not rise.
void round_near_integral(BnbContext *ctx, double *xw, double *r, double tol) {
  const BbIpData &ip = ctx->ipdata;
  const double tolI2 = std::max(1e-16, std::min(1e-10, ctx->int_tol * ctx->int_tol));
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    // Columns with a negative lower bound are left out, which is what makes trunc(x + 0.5) the
    // nearest integer below.
    if (j < 0 || j >= rnd_ncols(ctx) || rnd_lb(ctx, j) < 0.0 || !rnd_in_block(ctx, j)) continue;
    const double v = std::trunc(xw[j] + 0.5), f = std::fabs(v - xw[j]);
    if (f == 0.0 || f == 0.5) continue;
    const double d = f < 0.5 ? f : 1.0 - f;
    if (!(d <= ctx->int_tol || d / (std::fabs(xw[j]) + 1.0) <= ctx->rel_int_tol)) continue;
    if (ip.intColFlags && (ip.intColFlags[j] & 0x800u) && d > tolI2) continue;
    // A value of 2.9999996 moves to 3 with d = -4e-7, so a coefficient of 5 lowers that row's
    // residual by 2e-6. The move is dropped if this breaks a row.
    if (!rows_hold_after(ctx, j, xw[j] - v, r, tol)) continue;
    if (ctx->lpdata.objSign * (v - xw[j]) * rnd_cost(ctx, j) < ctx->zero_tol) {
      // The shift has to be taken before xw[j] is overwritten, because the residual update needs
      // the old value.
      const double dd = xw[j] - v;
      xw[j] = v;
      rnd_for_col(ctx, j, [&](int i, double a) { r[i] += a * dd; });
    }
  }
}

// Integer columns of class 3 or 4 pushed one unit the way their cost prefers, rows they
// break put right by the single-entry continuous column the row holds.
void unit_pushes(BnbContext *ctx, double *xw, double *r, double *v, double tol) {
  const int n = rnd_ncols(ctx);
  // A scratch array shared with other methods: it is expected to be all zero on entry and is
  // cleared again at the end.
  int *mark = ctx->row_mark;
  bool any = false;
  for (int c = 0; c < n; ++c) {
    if (rnd_col_len(ctx, c) != 1) continue;
    rnd_for_col(ctx, c, [&](int i, double) {
      if (mark[i] == 0) {
        // Stored as column plus one, so that 0 can mean that the row has no such column; column 0
        // is stored as 1. The first single-entry column of a row wins, and if it is an integer
        // column the row cannot be repaired.
        mark[i] = c + 1;
        any = true;
      }
    });
  }
  if (any) {
    const BbIpData &ip = ctx->ipdata;
    for (int k = 0; k < ip.nIntCols; ++k) {
      const int j = ip.intCols[k];
      const int cls = rnd_col_class(ctx, j);
      if (j < 0 || j >= n || (cls != 3 && cls != 4)) continue;
      const double w = ctx->lpdata.objSign * rnd_cost(ctx, j);
      if (w == 0.0) continue;
      // One unit against the cost, stopped by the integral bound: 5 goes to 4, but a value of 3
      // with lower bound 3 stays, giving delta 0 and no move.
      const double t = w > 0 ? std::max(rnd_int_lb(ctx, j), std::trunc(xw[j] - 1.0))
                             : std::min(rnd_int_ub(ctx, j), std::trunc(xw[j] + 1.0));
      const double delta = xw[j] - t;
      if (std::fabs(delta) <= 1e-6) continue;
      struct Fix {
        int m;
        double d;
      };
      std::vector<Fix> fixes;
      bool fail = false;
      double A = 0.0;
      rnd_for_col(ctx, j, [&](int q, double a) {
        if (fail || rnd_sense(ctx, q) == BB_SENSE_N) return;
        const int sq = rnd_dir(ctx, q);
        // The row's residual after the push, signed so that a negative value means violated. Rows
        // that still hold need no repair.
        const double u = (delta * a + r[q]) * sq;
        if (!(u < -tol)) return;
        const int m = mark[q] - 1;
        if (m < 0 || m == j || rnd_is_int(ctx, m) || sq == 0) {
          fail = true;
          return;
        }
        double am = 0.0;
        rnd_for_col(ctx, m, [&](int i, double val) {
          if (i == q) am = val;
        });
        if (am == 0.0) {
          fail = true;
          return;
        }
        // The step that brings the row's residual back to zero. If the push leaves -3 in a row
        // with sq = 1 and am = -1, then d = 3, and -3 - (-1 * 3) = 0. If this would take the
        // column past a bound, the whole push is given up.
        const double d = u / (sq * am);
        if (xw[m] + d < rnd_lb(ctx, m) - ctx->zero_tol || xw[m] + d > rnd_ub(ctx, m) + ctx->zero_tol) {
          fail = true;
          return;
        }
        A += rnd_cost(ctx, m) * d;
        fixes.push_back({m, d});
      });
      if (fail) continue;
      const double cj = rnd_cost(ctx, j);
      // A push that needs repairs must lower the objective by a clear margin, repairs included.
      // With cj = 5 and delta = 1, repairs costing 4.9 give -0.1, below the -0.006 required;
      // repairs costing 5 give 0 and are refused. A push without repairs skips this test.
      if (!fixes.empty() && !(A - delta * cj < -0.001 * (std::fabs(delta * cj) + 1.0))) continue;
      // Each repair column has a single row, so none appears twice in the list and the steps
      // worked out before the push remain right when applied one after another.
      for (const Fix &f : fixes) rnd_move_column(f.m, xw[f.m] + f.d, ctx, xw, r, v);
      rnd_move_column(j, xw[j] - delta, ctx, xw, r, v);
    }
  }
  for (int i = 0; i < rnd_nrows(ctx); ++i) mark[i] = 0;
}

}  // namespace

// ref must be the objective of x: the running value v starts from it and the improved point has to
// beat it. dwork holds the point in its first n values and the residuals behind them.
int rnd_fix_and_round(BnbContext *ctx, const double *x, double ref, int *found, double *dwork,
                      int *iwork, int ndwork, int niwork, int) {
  *found = 0;
  const int n = rnd_ncols(ctx), m = rnd_nrows(ctx);
  const KXmodel w = ctx->work_model;
  if (!w || !x || !dwork || ndwork < n + resid_len(ctx)) return 0;
  if (static_cast<int>(ctx->lpdata.rowMatrix.size()) < m || !rnd_ensure_marks(ctx)) return 0;
  const double tol = ctx->feas_tol, tolE = rnd_eps(ctx);
  const double objTol = (std::fabs(ref) + 1.0) * 1e-6;
  const double so = ctx->lpdata.objSign;
  if (ctx->bnb_status == 12 && niwork > 0) {
    (void)rnd_cover_row_pass(ctx, x, nullptr, ref, 0, 0, 0, nullptr, found, iwork, dwork, niwork,
                             ndwork, tolE);
    if (*found) return 0;
  }
  // Columns that could still move the way they prefer.
  int pushCount = 0, flipCount = 0, pairCount = 0, objCount = 0;
  const BbIpData &ip = ctx->ipdata;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    if (j < 0 || j >= n || !rnd_in_block(ctx, j)) continue;
    const int cls = rnd_col_class(ctx, j);
    const double lb = rnd_lb(ctx, j), ub = rnd_ub(ctx, j), c = rnd_cost(ctx, j);
    // Each column is counted once, under the first test it meets. The half unit separates integer
    // values despite tolerances: with an upper bound of 5, a value of 4 counts and 5 does not. The
    // counts later decide which passes run.
    if (((cls == 3 || cls == 21) && x[j] < ub - 0.5) || ((cls == 4 || cls == 22) && x[j] > lb + 0.5)) {
      ++pushCount;
    } else if (lb == 0.0 && ub == 1.0 &&
               (((cls == 18 || cls == 20) && x[j] - 0.5 > lb) || ((cls == 17 || cls == 19) && x[j] + 0.5 < ub))) {
      ++flipCount;
    } else if (rnd_col_len(ctx, j) == 2 && (cls == 6 || cls == 7)) {
      ++pairCount;
    } else if (((c > objTol && x[j] > lb + tol) || (c < -objTol && x[j] < ub)) && cls != 2 && cls != 5 &&
               cls != 7) {
      ++objCount;
    }
  }
  // No column has anything to gain, so the call ends before a working point is built.
  if (pushCount + flipCount + pairCount + objCount == 0) return 0;

  // The working point, fixed columns at their bounds.
  double *xw = dwork, *r = dwork + n;
  std::memcpy(xw, x, sizeof(double) * static_cast<size_t>(n));
  double v = ref;
  for (int j = 0; j < n; ++j) {
    if (w->pachVarTypes && w->pachVarTypes[j] == 'C') continue;
    if (!w->pachVarTypes && !rnd_is_int(ctx, j)) continue;
    const double lb = rnd_lb(ctx, j);
    if (lb == rnd_ub(ctx, j) && xw[j] != lb) {
      // The objective follows the value here, so v stays comparable with ref.
      v += rnd_cost(ctx, j) * (lb - xw[j]);
      xw[j] = lb;
    }
  }
  int nErr = 0;
  prop_row_residuals(ctx, xw, r, &nErr, 0, 0);
  // The starting point may break a row slightly, as the passes might mend it: a feas_tol of 1e-9
  // allows 1e-7, and the allowance never exceeds 1e-4. Anything worse is not worth improving.
  if (nErr || mpre_max_row_violation(r, &ctx->lpdata, 0) > std::min(1e-4, 100.0 * ctx->feas_tol)) return 0;

  const std::vector<Balance> bal = balancing_rows(ctx);
  // From here until the columns are recovered, these rows count their balancing column as sitting
  // at ref, and the passes between see its range as residual.
  for (const Balance &b : bal) r[b.row] += b.a * (xw[b.col] - b.ref);

  rnd_push_to_bound(ctx, xw, r, &v, x);
  if (flipCount) (void)rnd_flip_repair(ctx, xw, r, &v, tol);
  if (pushCount + pairCount + objCount) {
    // The second round runs only if the first reported a move, since one move can open the way for
    // another.
    if (rnd_unit_moves(ctx, xw, r, &v, tol)) (void)rnd_unit_moves(ctx, xw, r, &v, tol);
  }
  if (iwork && niwork >= n) (void)rnd_improve_objective(ctx, xw, r, &v, ctx->col_mark, iwork);

  for (const Balance &b : bal) {
    // The inverse of the rebasing above: with ref = 0, a = 2 and a residual of 6 the column
    // becomes 3. If that lies outside its bounds, the row cannot be balanced and the point is
    // dropped.
    const double xk = b.ref + r[b.row] / b.a;
    if (xk > rnd_ub(ctx, b.col) + tol || xk < rnd_lb(ctx, b.col) - tol) return 0;
    xw[b.col] = xk;
    r[b.row] = 0.0;
  }

  // Better than the point it came from and than the incumbent.
  bool blockBetter = false;
  if (rnd_block_mode(ctx)) {
    const int b = ctx->cur_tree;
    // In block mode a tree of type 0, or one whose stored best is worse than this point's block
    // objective, lets the point skip the comparisons with the incumbent and the cutoff. It must
    // still beat ref.
    blockBetter = !ctx->tree_type || ctx->tree_type[b] == 0 ||
                  (ctx->block_best_obj && so * ctx->block_best_obj[b] > so * bnb_block_objective(ctx, b, xw));
  }
  if (!(so * v < so * ref)) return 0;
  if (!blockBetter) {
    if (ctx->bnb_status != 0 && !(so * v < so * ctx->incumbent_obj)) return 0;
    if (ctx->use_cutoff && !(so * v <= so * ctx->cutoff_value)) return 0;
  }
  round_near_integral(ctx, xw, r, tol);
  if (pushCount >= 2) unit_pushes(ctx, xw, r, &v, tol);
  rnd_shift_moves(ctx, xw, &v, r, tolE);

  // Final checks on fresh residuals, bounds and integrality.
  if (!(mpre_max_row_violation(r, &ctx->lpdata, 0) < tolE)) return 0;
  // The passes only updated the residuals step by step, so the deciding tests use values computed
  // anew from the point.
  prop_row_residuals(ctx, xw, r, &nErr, 0, 0);
  if (nErr) return 0;
  double rel = 0.0;
  if (!(mpre_row_violation_norms(w, r, &ctx->lpdata, &rel, 0) < tolE)) return 0;
  if (!within_bounds(ctx, xw)) return 0;
  if (w->nCones > 0 && !(mpre_cone_distance_violation(w, xw) < tolE)) return 0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    if (j < 0 || j >= n || !rnd_in_block(ctx, j)) continue;
    const double d = std::fabs(xw[j] - std::floor(xw[j] + 0.5));
    if (!(d <= ctx->int_tol || d / (std::fabs(xw[j]) + 1.0) <= ctx->rel_int_tol)) return 0;
  }

  int result = 0;
  if (rnd_block_mode(ctx)) {
    (void)bnb_store_incumbent(ctx, xw, 0.0, 4, 1, &result, ctx->time_limit, 1);
  } else {
    int err = 0;
    const double val = nlp_objective_value(w, xw, &err);
    if (err) return 0;
    // The point must beat the reference by its recomputed objective too.
    if (!(so * val < so * ref)) return 0;
    (void)bnb_new_solution(ctx, xw, val, -1, 1, 0, 0, -1.0, &result, 4);
  }
  // Read from the tree's state after the offer, not from what the offer returned.
  if (ctx->solution_count != 0 || ctx->bnb_status == 3) *found = 1;
  return result;
}

int rnd_fix_and_round(BnbContext *ctx, double *point) {
  if (!ctx || !point || !ctx->work_model || ctx->heu_level <= 0) return 0;
  const int n = rnd_ncols(ctx);
  int err = 0;
  // The reference is evaluated from the point itself, so the caller need not know its objective.
  const double ref = nlp_objective_value(ctx->work_model, point, &err);
  if (err) return 0;
  std::vector<double> dw;
  std::vector<int> iw;
  try {
    dw.assign(static_cast<size_t>(n) + static_cast<size_t>(resid_len(ctx)) + 1, 0.0);
    // At least n ints, which the objective moves require; with fewer they would be skipped without
    // notice.
    iw.assign(static_cast<size_t>(n) + static_cast<size_t>(rnd_nrows(ctx)) + 64, 0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  int found = 0;
  return rnd_fix_and_round(ctx, point, ref, &found, dw.data(), iw.data(), static_cast<int>(dw.size()),
                           static_cast<int>(iw.size()), 1);
}
