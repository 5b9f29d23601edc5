// One LP step of the feasibility pump: the distance objective (given, or built from the
// target) is loaded, auxiliary columns and the pump's objective row follow the target
// in auxiliary mode, the relaxation is solved with the pump's method and a tight
// tolerance, and its point is offered when integral or handed to the rounding
// heuristics when fractional.  The integral part of the point with the fewest
// fractional columns seen is kept in the context.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/heur/pump/pump.h"
#include "mip/mip_pending.h"
#include "mip/prop/col_access.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "nlp/nlp_eval.h"
#include "runtime/mem.h"

namespace {

// The working model as the incumbent routine must see it while a pump point is offered:
// its own columns, costs and constant, and no pump line in the log.
class OfferView {
 public:
  // Only pointers and scalars are swapped, so c0 must outlive the view. Hiding the columns past
  // nCols works because the auxiliary ones are appended behind the model's own.
  OfferView(BnbContext *ctx, const double *c0)
      : ctx_(ctx), w_(ctx->work_model), nVars_(w_->nVars), cost_(w_->padC), constant_(w_->dObjConst),
        active_(ctx->fp_active) {
    w_->nVars = ctx->lpdata.nCols;
    w_->padC = const_cast<double *>(c0);
    w_->dObjConst = ctx->lpdata.objConstant;
    ctx->fp_active = 0;
  }
  // Running in the destructor, the restore covers every return path of the LP step. It puts the
  // old padC pointer back, so a cost array installed while the view is alive would be lost.
  ~OfferView() {
    w_->nVars = nVars_;
    w_->padC = cost_;
    w_->dObjConst = constant_;
    ctx_->fp_active = active_;
  }
  OfferView(const OfferView &) = delete;
  OfferView &operator=(const OfferView &) = delete;

 private:
  // The declaration order matters: nVars_, cost_ and constant_ are initialised through w_, which
  // must therefore come before them.
  BnbContext *ctx_;
  KXmodel w_;
  int nVars_;
  double *cost_;
  double constant_;
  int active_;
};

// Keeps the integral part of the point when it has no more fractional columns than the
// best one recorded.
void record_integral_part(BnbContext *ctx, const double *x, int k) {
  const int nInt = ctx->ipdata.nIntCols;
  // A count of -1 marks a failed allocation and switches the recording off from then on; the pump
  // itself goes on without it.
  if (ctx->fp_part_count == -1) return;
  // A count of 0 means nothing is recorded, so the next point is taken whatever its k. Ties
  // replace the older point.
  if (ctx->fp_part_count != 0 && k > ctx->fp_part_min_frac) return;
  // The block has two halves of nInt slots: column numbers from 0 and their values from nInt. The
  // extra slot keeps the size above zero.
  if (!ctx->fp_part_block && mem_calloc_ints(&ctx->fp_part_block, 2LL * nInt + 1, MEM_HERE) != 0) {
    ctx->fp_part_count = -1;
    return;
  }
  ctx->fp_part_min_frac = k;
  std::vector<char> frac(static_cast<size_t>(nInt), 0);
  // fracCols must describe this same x; the LP step fills it with prop_int_infeas_count just
  // before the call.
  const int *list = ctx->ipdata.fracCols;
  for (int t = 0; t < k && list; ++t) {
    const int q = fp_int_index(ctx, list[t]);
    if (q >= 0) frac[q] = 1;
  }
  int count = 0;
  for (int q = 0; q < nInt; ++q) {
    if (fp_fixed(ctx, q) || frac[q]) continue;
    const int j = fp_col(ctx, q);
    double v = std::trunc(x[j]);
    v = std::max(v, static_cast<double>(fp_lo(ctx, q)));
    v = std::min(v, static_cast<double>(fp_up(ctx, q)));
    ctx->fp_part_block[count] = j;
    ctx->fp_part_block[nInt + count] = static_cast<int>(v);
    ++count;
  }
  ctx->fp_part_count = count;
}

}  // namespace

// Splits a general integer column so that its distance from an interior target becomes linear. The
// column is held at or above t, and an auxiliary column y with negated coefficients covers the
// part below, so its effective value is x - y. With range [0, 10] and t = 4, x lies in [4, 10] and
// y in [0, 4]: the value 3 is 4 - 1 at distance 1, the value 6 is 6 - 0 at distance 2.
int heu_fp_aux_update(BnbContext *ctx, FpAuxRecord *aux, const double *target, const int *skip) {
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, nInt = ctx->ipdata.nIntCols;
  std::vector<int> rows;
  std::vector<double> vals;
  for (int k = 0; k < nInt; ++k) {
    const long long l = fp_lo(ctx, k), u = fp_up(ctx, k);
    // Binaries and fixed columns need no split, because a target at a bound already has a linear
    // distance.
    if (u - l <= 1) continue;
    const int j = fp_col(ctx, k);
    if (skip && skip[j]) continue;
    const double t = target[k];
    const double lo = static_cast<double>(l);
    // The auxiliary column may take the value down to the lower bound and no further; a lower
    // bound this close to the int minimum counts as unlimited.
    const double room = l < -2147483645LL ? 1e30 : t - lo;
    // State 0 means no auxiliary column yet, 1 means it is in use, and -1 means it exists but is
    // parked at zero. Columns are not removed here, so a parked one can be used again.
    int &state = aux->state[k];
    FpAuxEntry &e = aux->entry[k];
    if (state == 0) {
      // A target at a bound needs no auxiliary column, so one is created only at the first
      // interior target.
      if (!(lo < t && t < static_cast<double>(u))) continue;
      rows.clear();
      vals.clear();
      prop_for_column(&ctx->lpdata, j, [&](int i, double a) {
        rows.push_back(i);
        vals.push_back(-a);
      });
      const char type = 'C';
      const int starts[2] = {0, static_cast<int>(rows.size())};
      const double cost = 0.0, lb = 0.0, ub = room;
      if (const int rc = KXaddVariables(w, 1, &type, nullptr, starts, nullptr, vals.data(), rows.data(),
                                        &cost, &lb, &ub)) {
        // A column that went in before the call ran out of memory is booked all the
        // same, so that the pump's end takes it off the working model again.
        if (w->nVars > n + aux->count) {
          e.col = n + aux->count;
          e.target = static_cast<int>(t);
          e.coef = 0.0;
          ++aux->count;
          state = -1;
        }
        return rc == KXERR_NOT_ENOUGH_MEMORY ? rc : 0;
      }
      // The number is derived rather than asked for: auxiliary columns must stand behind the
      // model's own n in order of creation, with no other columns added in between.
      e.col = n + aux->count;
      e.target = static_cast<int>(t);
      e.coef = 0.0;
      ++aux->count;
      state = 1;
      (void)KXmodifyLowerBounds(w, 1, &j, &t);
      continue;
    }
    // At a bound the plain column is enough. The auxiliary column loses its cost and is fixed at
    // 0, and the real lower bound returns. If the target has not moved since the last call there
    // is nothing to undo.
    if (t == lo || t == static_cast<double>(u)) {
      if (static_cast<double>(e.target) != t) {
        state = -1;
        const double zero = 0.0;
        (void)KXmodifyObjective(w, 1, &e.col, &zero);
        (void)KXmodifyUpperBounds(w, 1, &e.col, &zero);
        e.coef = 0.0;
        const double back = fp_int_lower_value(static_cast<int>(l));
        (void)KXmodifyLowerBounds(w, 1, &j, &back);
      }
      e.target = static_cast<int>(t);
      continue;
    }
    (void)KXmodifyLowerBounds(w, 1, &j, &t);
    // The lower bound is set on every call because the LP step puts it back after solving. The
    // auxiliary column's upper bound stays in the model, so it is written only when the target
    // moves.
    if (static_cast<double>(e.target) != t) (void)KXmodifyUpperBounds(w, 1, &e.col, &room);
    state = 1;
    e.target = static_cast<int>(t);
  }
  return 0;
}

// Builds c and constant so that, before the cost share is added, c * x + constant equals (1 -
// alpha) times the weighted distance, with the sign of the objective sense. With objSign 1, alpha
// 0.2 and weight 1, a binary with target 1 gets c = -0.8 and constant 0.8, so x = 0.25 costs 0.6,
// which is 0.8 times its distance 0.75.
void heu_fp_distance_objective(BnbContext *ctx, double *c, const double *c0,
                               const double *weights, const double *target, const double *,
                               double alpha, double costNorm, double distNorm, int auxMode,
                               int classFlag, double *constant, FpAuxRecord *aux,
                               const int *skip) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, nInt = ctx->ipdata.nIntCols;
  const double s = lp.objSign;
  for (int j = 0; j < n; ++j) c[j] = 0.0;
  *constant = 0.0;
  const double g = s * (1.0 - alpha);
  for (int k = 0; k < nInt; ++k) {
    const int j = fp_col(ctx, k);
    if (skip && skip[j]) continue;
    const long long l = fp_lo(ctx, k), u = fp_up(ctx, k);
    const bool bin = u == l + 1;
    // Without auxiliary columns a general integer has no linear distance and takes no part here.
    if (!bin && !(auxMode && u - l > 1)) continue;
    // Only an interior target sets this coefficient below, so a value from an earlier target has
    // to be cleared first.
    if (!bin && weights && aux) aux->entry[k].coef = 0.0;
    const double t = target[k], w = weights ? weights[j] : 1.0;
    const int cls = fp_class(ctx, j);
    // With f = -1e-8 the pull towards the target all but vanishes and points slightly the other
    // way, so the column may leave its target at practically no cost. The constant uses the same f
    // and stays consistent.
    double f = 1.0;
    if (weights && classFlag && ((t == l && (cls == 3 || cls == 21)) || (t != l && (cls == 4 || cls == 22))))
      f = -1e-8;
    if (t == static_cast<double>(l)) {
      c[j] = g * w * f;
      *constant -= static_cast<double>(l) * c[j];
    } else if (bin || t == static_cast<double>(u)) {
      c[j] = -g * w * f;
      *constant += static_cast<double>(u) * g * w * f;
    } else {
      c[j] = g * w;
      *constant -= t * g * w;
      // Moving up costs g * w through the column itself, moving down costs the same through its
      // auxiliary column.
      if (aux) aux->entry[k].coef = c[j];
    }
  }
  const bool strict = (lp.objFlags & 0x10u) != 0;
  // The floor of 4 keeps a short distance from inflating the cost share: distNorm 1 gives 4,
  // distNorm 3 gives 9.
  const double d2 = std::max(4.0, distNorm * distNorm);
  if (!strict && std::fabs(alpha) > 1e-30) {
    // The real costs are scaled to compare with the distance part: alpha 0.2, d2 = 9 and costNorm
    // 10 give h = 0.2 / 90, about 0.0022.
    const double h = alpha / (d2 * costNorm);
    auto share = [&](int j, bool skipped) {
      const bool weighted = !weights || weights[j] != 0.0;
      if (skipped) {
        // Columns under the skip mask get a tenth of the usual share, and only once an incumbent
        // exists; before that they carry no cost.
        if (ctx->bnb_status == 3 && weighted) c[j] += c0[j] * h / 10.0;
        return;
      }
      if (weighted) c[j] += c0[j] * h;
    };
    for (int j = 0; j < n; ++j) {
      const int k = fp_int_index(ctx, j);
      const bool skipped = skip && skip[j];
      // Continuous columns, and general integers when there are no auxiliary columns, have only
      // their cost to steer them. Those with 1000 or more entries get none unless they are skipped
      // columns.
      if (k < 0 || (!auxMode && static_cast<long long>(fp_up(ctx, k)) - fp_lo(ctx, k) > 1)) {
        if (skipped) share(j, true);
        else if (prop_col_length(&lp, j) < 1000) share(j, false);
        continue;
      }
      if (auxMode && aux && aux->state[k] == 1) {
        aux->entry[k].coef -= c0[j] * h;
        continue;
      }
      share(j, skipped);
    }
    // This assigns instead of adding, so for continuous columns with a chain entry it overrides
    // both the length limit and the skip rule above.
    if (!auxMode && h < 0.1 && ctx->dup_chain)
      for (int j = 0; j < n; ++j)
        if (fp_int_index(ctx, j) < 0 && (ctx->dup_chain[2 * j] != 0 || ctx->dup_chain[2 * j + 1] != 0))
          c[j] = 10.0 * c0[j] * h;
  } else if (strict) {
    // In this mode the real costs keep their own coefficients and the distance part is divided by
    // h instead. The floor on alpha keeps h above zero when alpha is 0.
    const double h = std::max(1e-30, alpha) / (d2 * costNorm);
    for (int j = 0; j < n; ++j) c[j] = c[j] / h + c0[j];
  }
}

namespace {

// Moves continuous columns of a locked class towards the bound their cost prefers, as far as the
// rows allow. d is the amount subtracted from x, so it is negative when the column goes up. x, res
// and obj are updated together, so each column sees the room left by the ones before it.
void polish_continuous(BnbContext *ctx, double *x, double *res, double *obj, double tol) {
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.objSign;
  const double *cost = ctx->work_model->padC;
  for (int j = 0; j < lp.nCols; ++j) {
    if (!fp_locked_class(fp_class(ctx, j))) continue;
    double d;
    if (s * cost[j] > 0.0) d = x[j] - ctx->col_lb[j];
    else if (s * cost[j] < 0.0) d = x[j] - ctx->col_ub[j];
    else continue;
    if (!(std::fabs(d) > 1e-6)) continue;
    prop_for_column(&lp, j, [&](int i, double a) {
      const int sense = lp.rowSense[i];
      if (sense == BB_SENSE_N || a == 0.0) return;
      const unsigned f = fp_row_flags(ctx, i);
      // r is the row's direction: r * res may not fall below -tol. The flags override the row's
      // own sense, and 0 leaves equality rows.
      const double r = (f & 0x100u) ? 1.0 : (f & 0x80u) ? -1.0 : static_cast<double>(sense);
      // A column of an equality row stays where it is.
      if (r == 0.0) {
        d = 0.0;
        return;
      }
      const double e = res[i];
      // The move is cut back only if it would break this row. With r = 1, a = 2, res = 3 and d =
      // -4 the residual would be -5, so d becomes -1.5 and the residual ends at 0.
      if (!((d * a + e) * r < -tol)) return;
      if (r * a >= 0.0) {
        d = std::max(d, -e / a);
        // Clipping at 0 stops the limit from reversing the move; where the row is already violated
        // and the move would not heal it, the column stays put.
        if (d > 0.0) d = 0.0;
      } else {
        d = std::min(d, -e / a);
        if (d < 0.0) d = 0.0;
      }
    });
    if (fp_int_index(ctx, j) >= 0 || !(std::fabs(d) > 1e-6)) continue;
    prop_for_column(&lp, j, [&](int i, double a) { res[i] += a * d; });
    *obj -= cost[j] * d;
    x[j] -= d;
  }
}

}  // namespace

// Tries to bring the listed rows back within tol by moving single columns, then checks all rows.
// Returns 0 if a violation remains, and by then rec->x may already have been changed. Listed
// equality rows are passed over.
int heu_fp_repair_rows(BnbContext *ctx, NodeLpSolution *rec, int count, const int *rows,
                       double tol) {
  const BbLpData &lp = ctx->lpdata;
  const int m = lp.nRows, n = lp.nCols;
  const double s = lp.objSign;
  const double *cost = ctx->work_model->padC;
  std::vector<double> res(static_cast<size_t>(m) + 1, 0.0);
  int nerr = 0;
  prop_row_residuals(ctx, rec->x, res.data(), &nerr, 0, 1);
  double *x = rec->x;
  for (int p = 0; p < count; ++p) {
    const int i = rows[p];
    if (i < 0 || i >= m) continue;
    const int sense = lp.rowSense[i];
    auto violated = [&]() { return (sense == BB_SENSE_L && res[i] < -tol) || (sense == BB_SENSE_G && res[i] > tol); };
    if (!violated()) continue;
    struct Cand {
      int j;
      double a;
      double ratio;
    };
    std::vector<Cand> cand;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index;
      // Fixed columns cannot move and a zero coefficient cannot help; it would also divide by zero
      // below.
      if (j < 0 || j >= n || e.value == 0.0 || ctx->col_lb[j] == ctx->col_ub[j]) continue;
      const int cls = fp_class(ctx, j);
      if (!fp_locked_class(cls)) continue;
      // The sign flips for the classes that may only move up, so one ratio serves both directions.
      // With s = 1, cost 6, a = -2 and class 4 it is -6 / 2 = -3.
      const double cj = (cls == 4 || cls == 22) ? -cost[j] : cost[j];
      cand.push_back({j, e.value, s * cj / std::fabs(e.value)});
    }
    // Every pass removes one candidate, so the loop ends. The lowest negative ratio goes first,
    // and columns with a ratio of 0 or more are not moved.
    while (violated() && !cand.empty()) {
      size_t best = cand.size();
      for (size_t q = 0; q < cand.size(); ++q)
        if (cand[q].ratio < 0.0 && (best == cand.size() || cand[q].ratio < cand[best].ratio)) best = q;
      if (best == cand.size()) break;
      const Cand cd = cand[best];
      cand.erase(cand.begin() + static_cast<long>(best));
      const int j = cd.j, cls = fp_class(ctx, j);
      // This value brings the row's residual to exactly 0: res = -3, a = 2 and x = 5 give 7 / 2 =
      // 3.5.
      double v = (res[i] + cd.a * x[j]) / cd.a;
      v = std::min(std::max(v, ctx->col_lb[j]), ctx->col_ub[j]);
      if (fp_int_index(ctx, j) >= 0) {
        // Integer columns round on in their direction of travel, so the row is overshot, not left
        // short. From x = 5 the value 3.5 becomes 3 and the residual goes from -3 to 1.
        v = (cls == 4 || cls == 22) ? std::ceil(v) : std::floor(v);
        v = std::min(std::max(v, ctx->col_lb[j]), ctx->col_ub[j]);
      }
      const bool upOnly = cls == 4 || cls == 22;
      // A candidate that would have to move against its class, or not at all, is dropped.
      if ((upOnly && !(v > x[j])) || (!upOnly && !(v < x[j]))) continue;
      const double dv = v - x[j];
      prop_for_column(&lp, j, [&](int q, double a) { res[q] -= a * dv; });
      x[j] = v;
    }
  }
  // Helping one row may have hurt another, so the verdict covers all rows and not just the listed
  // ones.
  if (mpre_max_row_violation(res.data(), &lp, 0) > tol) return 0;
  // x has moved, so the LP's objective no longer fits. It is computed afresh here, because
  // polish_continuous only adjusts it by differences.
  rec->objective = heu_fp_objective_value(ctx, cost, x);
  ctx->lpPrimalInfeas = tol;
  polish_continuous(ctx, x, res.data(), &rec->objective, tol);
  return 1;
}

// Runs one step and reports through a->status: 2 for an integral point, 1 when rounding improved
// the incumbent, 0 for neither, negative when the LP gave no usable point. The return value is an
// error code or the stored flag, so nonzero alone does not mean failure.
int heu_fp_lp_step(BnbContext *ctx, FpStepArgs *a) {
  KXmodel w = ctx->work_model;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows, nInt = ctx->ipdata.nIntCols;
  // 1.
  a->status = 0;
  a->nFrac = -1;
  a->nearFeasible = 0;
  FpAuxRecord *aux = a->aux;
  // 2.
  if (aux) {
    if (const int e = heu_fp_aux_update(ctx, aux, a->target, a->skip)) return e;
    FpRowRecord *row = a->row;
    // auxAtUpdate counts the auxiliary columns the objective row already knows. Without this
    // catch-up the row would measure x instead of x - y for newly split columns.
    if (row && row->objRow >= 0 && aux->count > row->auxAtUpdate) {
      struct Pair {
        int col;
        double value;
      };
      std::vector<Pair> add;
      for (int k = 0; k < nInt; ++k) {
        if (aux->state[k] == 0) continue;
        const FpAuxEntry &e = aux->entry[k];
        if (e.col - n < row->auxAtUpdate) continue;
        const int j = fp_col(ctx, k);
        if (std::fabs(a->c0[j]) > FP_CUT_TOL) add.push_back({e.col, -a->c0[j]});
      }
      if (add.size() > 1)
        std::stable_sort(add.begin(), add.end(), [](const Pair &p, const Pair &q) { return p.col > q.col; });
      if (!add.empty()) {
        int state = 0, cls = 0, nnz = 0;
        char sense = 'L';
        const int *idx = nullptr;
        const double *val = nullptr;
        double rhs = 0.0;
        pool_peek_cut(w, row->objRow, &state, &sense, &cls, &nnz, &idx, &val, &rhs);
        // The row is copied out because the pool is widened and the row replaced before these
        // entries have served their purpose.
        std::vector<int> cols(idx, idx + nnz);
        std::vector<double> vals(val, val + nnz);
        // The auxiliary column carries the column's cost with the opposite sign, so the
        // row measures the objective at the effective values.
        const double sg = lp.objSign;
        for (const Pair &p : add) {
          cols.push_back(p.col);
          vals.push_back(sg * p.value);
        }
        int pc = 0;
        pool_get_count(w, &pc, nullptr);
        // One count per pool row, all zero except the objective row, which alone needs room for
        // the new entries.
        std::vector<int> extra(static_cast<size_t>(pc), 0);
        extra[row->objRow] = static_cast<int>(add.size());
        const int grown = pool_widen_cuts(w, extra.data());
        if (grown) return grown;
        (void)pool_replace_cut(w, row->objRow, static_cast<int>(cols.size()), rhs, cols.data(),
                               vals.data(), sense, cls);
      }
      row->auxAtUpdate = aux->count;
    }
  }
  // 3.
  double constant = 0.0;
  // Without build the caller's c is loaded as it stands, with constant 0.
  if (a->build)
    heu_fp_distance_objective(ctx, a->c, a->c0, a->weights, a->target, nullptr, a->alpha, a->costNorm,
                              a->distNorm, aux ? 1 : 0, a->classFlag, &constant, aux, a->skip);
  // 4.
  (void)KXmodifyObjective(w, n, a->index, a->c);
  (void)KXmodifyObjConstant(w, a->build ? constant : 0.0);
  if (aux)
    for (int k = 0; k < nInt; ++k)
      if (aux->state[k] == 1) (void)KXmodifyObjective(w, 1, &aux->entry[k].col, &aux->entry[k].coef);
  // 5.-9.
  ctx->lp_solution_valid = 2;
  const bool linear = !ctx->is_nonlinear;
  const int savedMethod = ctx->re_opt;
  // The pump's own method applies to linear models only; 1 is the choice while none has been
  // settled.
  if (linear) ctx->re_opt = ctx->fp_opt_method != 0 ? ctx->fp_opt_method : 1;
  const double savedTol = ctx->lp_opt_tol;
  ctx->lp_opt_tol = 1e-7;
  // The preset value is what gets written back should the parameter not be readable.
  double optTol = 1e-7;
  (void)KXgetModelDouParameter(w, KX_DPARAM_SOLVER_OPTTOL, &optTol);
  (void)KXsetModelDouParameter(w, KX_DPARAM_SOLVER_OPTTOL, 1e-7);
  int st = 0, viol = 0;
  bnb_solve_relaxation(ctx, &st, a->timeLimit, -1, 4, ctx->fwork, 0, &viol, 0, mip_best_bound(ctx), 0,
                       350);
  // If the solver ended up with method 2 while the choice was open, later steps start with it
  // directly.
  if (ctx->fp_opt_method == 0 && linear && ctx->lastMethod == 2) ctx->fp_opt_method = 2;
  (void)KXsetModelDouParameter(w, KX_DPARAM_SOLVER_OPTTOL, optTol);
  // Method and tolerances are restored before the status is looked at, because many of the cases
  // below return at once.
  ctx->re_opt = savedMethod;
  ctx->lp_opt_tol = savedTol;
  // 10.
  switch (st) {
    case RELAX_OPTIMAL:
    case RELAX_BASIC_OPTIMAL: break;
    case RELAX_UNTRUSTED:
      if (ctx->lpDualInfeas > 0.001) a->nearFeasible = 1;
      break;
    case RELAX_INFEASIBLE:
    case RELAX_CUTOFF:
    case 12:
    case RELAX_NO_ANSWER:
    case RELAX_SOLVER_FAILED:
    case RELAX_NOT_CONVEX: a->status = -1; return 0;
    case RELAX_UNBOUNDED: a->status = -2; return 0;
    case KXERR_TIME_LIMIT_REACHED: a->status = -3; return 0;
    // These are returned as codes, unlike the time limit, which becomes status -3 with return
    // value 0.
    case KXERR_ITERATION_LIMIT_REACHED:
    case KXERR_USER_INTERRUPT:
    case KXERR_NOT_ENOUGH_MEMORY: return st;
    default: a->status = -4; return 0;
  }
  NodeLpSolution *rec = a->rec;
  // 11.
  if (!aux) {
    if (cut_fetch_lp_solution(rec, ctx, 0, nullptr) != 0) {
      a->status = -4;
      return 0;
    }
  } else {
    // The vector must hold the auxiliary columns as well, while rec->x receives just the model's
    // own n.
    std::vector<double> full(static_cast<size_t>(std::max(w->nVars, n)) + 1, 0.0);
    (void)KXgetPrimalSolution(w, full.data());
    (void)KXgetObjective(w, &rec->objective);
    for (int j = 0; j < n; ++j) rec->x[j] = full[j];
    // From here on rec->x holds the effective values x - y. A column at 4 with its auxiliary
    // column at 1 counts as 3.
    for (int k = 0; k < nInt; ++k)
      if (aux->state[k] == 1) rec->x[fp_col(ctx, k)] -= full[aux->entry[k].col];
    if (w->pSolution && w->pSolution->padS)
      for (int i = 0; i < m && i < w->pSolution->nConsCap; ++i) rec->slacks[i] = w->pSolution->padS[i];
    // The raised lower bounds were meant for this LP alone; the repair and the roundings below
    // work within the real ones. Parked columns are included.
    for (int k = 0; k < nInt; ++k) {
      if (aux->state[k] == 0) continue;
      const int j = fp_col(ctx, k);
      const double v = fp_int_lower_value(fp_lo(ctx, k));
      (void)KXmodifyLowerBounds(w, 1, &j, &v);
    }
  }
  // 12.
  if (a->repairCount > 0 && a->repairRows &&
      !heu_fp_repair_rows(ctx, rec, a->repairCount, a->repairRows, FP_ZERO_TOL))
    return 0;
  // 13.
  BbIpData &ip = ctx->ipdata;
  int marginal = 0, fixedFrac = 0;
  // Fills fracCols with the k fractional columns, which record_integral_part reads, so this has to
  // come first.
  const int k = prop_int_infeas_count(&ip, rec->x, ip.fracCols, &marginal, &fixedFrac, ctx->int_tol,
                                      ctx->rel_int_tol);
  a->nFrac = k;
  ip.fracCount = k;
  // 14.
  record_integral_part(ctx, rec->x, k);
  // 15.-17.
  OfferView view(ctx, a->c0);
  // The view stays in force until the function returns, so both the direct offer and the roundings
  // work with the real costs and without auxiliary columns.
  if (k == 0) {
    // An untrusted answer is offered only if its rows hold closely enough. After a successful
    // repair lpPrimalInfeas equals FP_ZERO_TOL and passes.
    if (st == RELAX_UNTRUSTED && ctx->lpPrimalInfeas >= 10.0 * FP_ZERO_TOL) return 0;
    int err = 0;
    const double z = nlp_objective_value(w, rec->x, &err);
    if (err) return 0;
    int stored = 0;
    const int os = heu_fp_offer(ctx, rec->x, z, 12, &stored);
    ++ctx->fp_int_points;
    a->status = 2;
    if (os == KXERR_USER_INTERRUPT || os == KXERR_NOT_ENOUGH_MEMORY) return os;
    return stored;
  }
  int sst = 0;
  // The fractional point itself is tried first. Success shows only in the return value, not in
  // a->status.
  const int stored = bnb_store_incumbent(ctx, rec->x, 0.0, 200, 1, &sst,
                                         ctx->has_time_limit ? ctx->time_limit : -1.0, 1) != 0;
  const double z = heu_fp_objective_value(ctx, a->c0, rec->x);
  // Read after the attempt above, so status 1 reflects what the rounding heuristics gained and
  // nothing else.
  const double before = ctx->incumbent_val;
  int found = 0;
  const int rc = rnd_round_heuristic(ctx, rec->x, z, k, 100, &found, 12);
  if (found && ctx->incumbent_val < before) a->status = 1;
  if (rc == KXERR_USER_INTERRUPT || rc == KXERR_NOT_ENOUGH_MEMORY) return rc;
  return stored;
}
