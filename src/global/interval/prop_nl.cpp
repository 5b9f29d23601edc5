// Constraint propagation over the atomic model of a box: iterations of four sweeps (the
// objective cut-off, the linear entries of every row, the backward step of every atomic
// row, inward rounding of integer columns) until no column narrows noticeably, and the
// driver that adds the probing passes in its extended mode.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "global/box_pool.h"
#include "global/gop.h"
#include "global/interval/prop.h"
#include "global/interval/prop_ctx.h"
#include "model/model.h"
#include "nlp/loader/records.h"

namespace {

// Propagates over an atomic model until an iteration brings no noticeable change, and wraps that
// loop in a driver with optional probing. The sweeps narrow the instruction list's bounds, while
// the model's own bounds keep the box from the start of the iteration and are overwritten only
// after the change test. A narrowed column from norig on is followed up by a worklist run, so its
// effect spreads before the sweep moves on. Sweeps return 3 for an empty box, which the loop turns
// into the infeasible flag with status 0.
double model_time_limit(KXmodel M) { return M->pdTimeLimit ? *M->pdTimeLimit : -1.0; }

// Copies the final box of the first norig columns into the caller's box.
void copy_to_box(const PropCtx &c, GopBox *box, int norig) {
  if (!box) return;
  // The smallest of the three sizes keeps the copy within both the context's and the box's arrays.
  const int k = std::min({norig, c.n, box->nvars});
  for (int j = 0; j < k; ++j) {
    if (box->lower) box->lower[j] = c.lower[j];
    if (box->upper) box->upper[j] = c.upper[j];
    if (box->point) box->point[j] = c.x[j];
  }
}

// The destructor releases the stack on every way out of prop_nl_box, early returns and exceptions
// included. The stack starts out without storage because setup can return before it is
// initialised.
struct NlBox {
  PropCtx c;
  PropStack stack{0, nullptr};
  std::vector<char> colMark, rowMark;
  ~NlBox() { ia_stack_free(&stack); }
};

// 0 go on, 3 infeasible, or an error status.
int objective_sweep(NlBox &s, KXmodel P, int norig, double sense, double cutoff, double minwidth,
                    TimeStamp start, int *inf) {
  PropCtx &c = s.c;
  const double *cost = c.M->padC;
  if (!cost) return 0;
  for (int j = 0; j < c.ncols; ++j) {
    const double cj = cost[j];
    if (!(std::fabs(cj) > c.eps) || c.nlObj[j] || c.upper[j] - c.lower[j] < minwidth) continue;
    if (const int rc = prop_poll_stop(P, start)) return rc;
    const int rc = prop_narrow_from_objective(c, j, cj, sense, cutoff, true);
    if (rc == 3) return 3;
    // After an evaluator error the column is as it was, so there is nothing to pass on.
    if (rc) continue;
    if (j >= norig) {
      const int prc = prop_from_column(c, &s.stack, norig, j, inf);
      // Apart from infeasibility, only a memory shortage from the worklist ends the sweep; its
      // other codes are dropped.
      if (prc == KXERR_NOT_ENOUGH_MEMORY) return prc;
      if (*inf) return 3;
    }
  }
  return 0;
}

int row_sweep(NlBox &s, KXmodel P, int norig, double minwidth, TimeStamp start, int *inf) {
  PropCtx &c = s.c;
  for (int j = 0; j < c.ncols; ++j) {
    if (c.upper[j] - c.lower[j] < minwidth) continue;
    // The flag is reset for each entry, so after the loop it tells whether the column's last entry
    // was evaluated successfully, not whether any was.
    bool lastDone = false;
    for (int e = c.begin(j); e < c.end(j); ++e) {
      lastDone = false;
      const int i = c.rowIdx[e];
      if (i < 0 || i >= c.m || !s.rowMark[i]) continue;
      const double a = c.linear(e);
      if (!(std::fabs(a) > c.eps) || (c.rows->panMark && (c.rows->panMark[i] & 0x40))) continue;
      if (const int rc = prop_poll_stop(P, start)) return rc;
      // Unlike the sweep over the operation model, this one rounds integer columns at once and
      // joins crossed ends within flttol instead of the feasibility tolerance.
      const int rc = prop_narrow_from_row(c, j, i, a, c.flttol, true);
      if (rc == 3) return 3;
      if (rc) continue;
      lastDone = true;
    }
    if (lastDone && j >= norig) {
      const int prc = prop_from_column(c, &s.stack, norig, j, inf);
      if (prc == KXERR_NOT_ENOUGH_MEMORY) return prc;
      if (*inf) return 3;
    }
  }
  return 0;
}

int atomic_sweep(NlBox &s, KXmodel P, int norig, TimeStamp start, int *inf) {
  PropCtx &c = s.c;
  // Without atomic rows firstAtomic equals the row count and the loop does nothing.
  for (int i = c.firstAtomic; i < c.m; ++i) {
    if (!s.rowMark[i] || !prop_row_nonlinear(c.M, i)) continue;
    if (c.rows->panMark && (c.rows->panMark[i] & 0x40)) continue;
    AtomRow a;
    if (!prop_atom_layout(c.rows, i, &a)) continue;
    if (const int rc = prop_poll_stop(P, start)) return rc;
    (void)prop_bwd_row(c, i, -1, norig, nullptr, nullptr, inf);
    // The backward step's return code is ignored; only its flag stops the sweep.
    if (*inf) return 3;
  }
  return 0;
}

// The change test against the box at the start of the iteration (M's own bounds); marks
// the changed columns and the rows they occur in.  True when something changed.
bool change_test(NlBox &s, double minwidth, int extended) {
  PropCtx &c = s.c;
  KXmodel M = c.M;
  std::fill(s.colMark.begin(), s.colMark.end(), 0);
  std::fill(s.rowMark.begin(), s.rowMark.end(), 0);
  bool any = false;
  const double ft = c.flttol;
  for (int j = 0; j < c.ncols; ++j) {
    const double lb = M->padL[j], ub = M->padU[j];
    // Ends that only crept off zero are put back there (not past a point the box was
    // widened to hold).
    if (lb == 0.0 && c.lower[j] >= 0.0 && c.lower[j] < 10 * ft) c.lower[j] = 0.0;
    // With flttol at 1e-10, an upper end of -5e-10 returns to 0, while one of -2e-9 stays.
    if (ub == 0.0 && c.upper[j] <= 0.0 && c.upper[j] > -10 * ft) c.upper[j] = 0.0;
    // Columns that were already narrow at the start of the iteration, or did not move, cannot
    // trigger another one.
    if (ub - lb <= minwidth || (c.lower[j] == lb && c.upper[j] == ub)) continue;
    const double w = c.upper[j] - c.lower[j];
    // A range that collapsed below flttol counts as changed whatever its ratio. A range widened to
    // hold a point has a ratio above 1 and does not count here.
    bool mark = w < ft || w / (ub - lb) < c.ratio;
    if (!mark && extended) {
      const double lim = 0.1 * c.bndlim;
      mark = (std::fabs(c.lower[j]) < lim && std::fabs(c.lower[j] - lb) > minwidth) ||
             (lb == 0.0 && c.lower[j] != lb) ||
             (std::fabs(c.upper[j]) < lim && std::fabs(c.upper[j] - ub) > minwidth) ||
             (ub == 0.0 && c.upper[j] != ub);
    }
    if (!mark) continue;
    s.colMark[j] = 1;
    any = true;
    // Each row containing a changed column is swept again, since its interval may now be tighter
    // for its other columns.
    for (int e = c.begin(j); e < c.end(j); ++e)
      if (c.rowIdx[e] >= 0 && c.rowIdx[e] < c.m) s.rowMark[c.rowIdx[e]] = 1;
  }
  return any;
}

int prop_nl_box(KXmodel M, KXmodel P, GopBox *box, int norig, double sense, const double *incumbent,
                int *inf, double minwidth, TimeStamp start, int maxiter, int extended) {
  NlBox s;
  // The null arrays bind the context to the instruction list's box. The defining rows and list
  // scratch are requested because the backward step and the worklist need them.
  if (const int rc = prop_ctx_init(s.c, M, nullptr, nullptr, nullptr, nullptr, true, true)) return rc;
  PropCtx &c = s.c;
  if (!M->padL || !M->padU) return KXERR_ILLEGAL_NULL_POINTER;
  s.colMark.assign(static_cast<size_t>(c.n), 1);
  s.rowMark.assign(static_cast<size_t>(c.m), 1);
  if (const int rc = ia_stack_init(&s.stack, 100)) return rc;
  // Without an incumbent and with sense 1, an objective range within plus and minus 1e30 neither
  // fails the cut-off nor asks for an objective sweep.
  const double z = incumbent ? *incumbent : 1e30;
  const double cutoff = sense == 1.0 ? sense * z + c.flttol : sense * z - c.flttol;
  double flo = 0.0, fhi = 0.0;
  int erc = prop_eval_objective(c, &flo, &fhi);
  if (erc == 3) {
    *inf = 1;
    return 0;
  }
  bool objOk = erc == 0, objSweep = true, changed = true;
  for (int iter = 0;;) {
    if (objOk) {
      if (sense == 1.0) {
        if (flo > cutoff) {
          *inf = 1;
          return 0;
        }
        // For an objective range of [2, 8], a cut-off of 1 is infeasible, 5 runs the sweep and 10
        // skips it.
        objSweep = fhi > cutoff;
      } else if (sense == -1.0) {
        if (cutoff > fhi) {
          *inf = 1;
          return 0;
        }
        objSweep = cutoff > flo;
      } else {
        objSweep = false;
      }
    }
    int rc = 0;
    if (objSweep && changed) rc = objective_sweep(s, P, norig, sense, cutoff, minwidth, start, inf);
    if (!rc) rc = row_sweep(s, P, norig, minwidth, start, inf);
    if (!rc) rc = atomic_sweep(s, P, norig, start, inf);
    // The value 3 must be caught before the general return, or an empty box would reach the caller
    // as an error status.
    if (rc == 3) {
      *inf = 1;
      return 0;
    }
    if (rc) return rc;
    // This pass covers all n columns, including those beyond the matrix that the objective and row
    // sweeps do not visit.
    for (int j = 0; j < c.n; ++j)
      if (gop_round_int_range(c.lower[j], c.upper[j], &c.lower[j], &c.upper[j], c.type ? c.type[j] : 'C')) {
        *inf = 1;
        return 0;
      }
    // Widening follows the rounding, so the box holds the point even when rounding had just
    // excluded it.
    if (box && box->boxpttyp && box->boxpttyp[0] == 4 && box->point) {
      for (int j = 0; j < std::min(c.n, box->nvars); ++j) {
        if (box->point[j] > c.upper[j]) c.upper[j] = box->point[j];
        else c.lower[j] = std::min(c.lower[j], box->point[j]);
      }
    }
    if ((rc = gop_fix_start_point(M))) return rc;
    changed = change_test(s, minwidth, extended);
    // This copy becomes the reference for the next change test and includes the ends that
    // change_test put back to zero.
    for (int j = 0; j < c.ncols; ++j) {
      M->padL[j] = c.lower[j];
      M->padU[j] = c.upper[j];
      if (M->padVarStartPoint) M->padVarStartPoint[j] = c.x[j];
    }
    if ((rc = gop_poll_callback(P, M->tsStart, model_time_limit(M)))) return rc;
    ++iter;
    // The limit is tested after the work, so one iteration runs even when maxiter is 0 or less.
    if (!changed || iter >= maxiter) break;
    erc = prop_eval_objective(c, &flo, &fhi);
    if (erc == 3) {
      *inf = 1;
      return 0;
    }
    objOk = erc == 0;
  }
  // The caller's bounds and point are written only on this normal end; infeasible and error exits
  // leave them alone.
  copy_to_box(c, box, norig);
  return 0;
}

}  // namespace

int ia_prop_nl_box(KXmodel M, KXmodel P, GopBox *box, int norig, double sense, const double *incumbent,
                   int *infeasible, double minwidth, TimeStamp start, int maxiter, int extended) {
  // The local flag stands in for a null argument, so the code below can write and test the flag
  // without checks.
  int flag = 0;
  int *inf = infeasible ? infeasible : &flag;
  *inf = 0;
  try {
    return prop_nl_box(M, P, box, norig, sense, incumbent, inf, minwidth, start, maxiter, extended);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

int ia_cons_prop_nl(KXmodel M, KXmodel P, GopBox *box, int norig, double sense, const double *incumbent,
                    int *infeasible, double minwidth, TimeStamp start, int extended) {
  if (!M) return KXERR_ILLEGAL_NULL_POINTER;
  // The poll after each iteration measures the limit from M->tsStart, so the clock restarts here
  // when a limit is set.
  if (M->pdTimeLimit && *M->pdTimeLimit > -1.0) M->tsStart = tim_now();
  int flag = 0, rc = 0;
  // Each stage runs only while the status is 0 and the box is not proven empty. Probing of
  // conditions comes before the main propagation, that of integer columns and zero products after
  // it.
  if (extended)
    rc = ia_probe_if_conditions(M, P, box, norig, sense, incumbent, &flag, minwidth, start, 10, 1);
  // The main propagation uses the plain change test even when the driver itself runs in extended
  // mode, with at most 50 iterations.
  if (!rc && !flag) rc = ia_prop_nl_box(M, P, box, norig, sense, incumbent, &flag, minwidth, start, 50, 0);
  if (extended && !rc && !flag)
    rc = ia_probe_int_columns(M, P, box, norig, sense, incumbent, &flag, minwidth, start, 10, 1);
  if (extended && !rc && !flag)
    rc = ia_probe_zero_products(M, P, box, norig, sense, incumbent, &flag, minwidth, start, 10, 1);
  // The flag is handed out even when the status is an error, so a caller should check the status
  // first.
  if (infeasible) *infeasible = flag;
  return rc;
}
