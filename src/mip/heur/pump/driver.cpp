// The feasibility pump at the root: chooses the form that fits the working model (the
// set-row fix-and-dive, the main loop with the implied rows switched off, or the usual
// start with one LP step under a distance objective, an LP re-solve at a new incumbent
// and the loop in its improvement form) and puts back the objective, its constant, row
// types, its "OBJ" row and the basis.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/heur/pump/pump.h"
#include "mip/prop/col_access.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/mem.h"

// Adds the time since start to the running total and writes that total, not the increment, to the
// solution records. In a sub-MIP the caller's model is left alone.
void heu_fp_book_time(BnbContext *ctx, TimeStamp start) {
  ctx->fp_time_total = tim_add(ctx->fp_time_total, tim_diff(tim_now(), start));
  for (KXmodel m : {ctx->work_model, ctx->is_submip ? nullptr : ctx->caller_model})
    if (m && m->pMipSolution) m->pMipSolution->tsHeu = ctx->fp_time_total;
}

// Without a saved basis the stored LP solution is marked invalid, since the pump's LPs have
// replaced the state it belonged to.
void heu_fp_reload_basis(BnbContext *ctx, KXmodel w, bool basisSaved, int *colB, int *rowB) {
  if (basisSaved) {
    (void)KXloadBasis(w, colB, rowB);
    ctx->lp_solution_valid = 1;
  } else {
    ctx->lp_solution_valid = 0;
  }
}

// At most half of the overall limit goes to the pump: an overall limit of 100 with an own limit of
// 80 gives 50. A negative value means no limit, so an own limit of -1 gives 50 as well.
double heu_fp_time_limit(const BnbContext *ctx) {
  const double fp = ctx->fp_time_limit;
  if (!ctx->has_time_limit || ctx->time_limit < 0.0) return fp;
  const double part = ctx->time_limit / 2.0;
  return fp < 0.0 ? part : std::min(fp, part);
}

// Two hundred times the root LP time, but at least one second: 0.02 seconds gives 4, 0.001 gives
// 1.
double heu_fp_second_limit(const BnbContext *ctx) {
  return std::max(1.0, 200.0 * tim_to_seconds(ctx->root_lp_time));
}

namespace {

// x is indexed by column and target by integer position, hence the lookup through fp_col. Fixed
// columns are left out.
double start_distance(const BnbContext *ctx, const double *x, const double *target) {
  double d = 0.0;
  for (int k = 0; k < ctx->ipdata.nIntCols; ++k)
    if (!fp_fixed(ctx, k)) d += std::fabs(x[fp_col(ctx, k)] - target[k]);
  return d;
}

}  // namespace

// The return value is an error or LP code; success is told through *result, which stays 0 when
// nothing was found. Changes to the working model are undone on the common path at the end, so a
// new exit after the first change must go through it.
int heu_feaspump(BnbContext *ctx, int *result, double timeLimit, double secondLimit) {
  // 1.
  const TimeStamp t0 = tim_now();
  // Kept for comparison: an incumbent objective that differs from z0 means that this call found a
  // solution.
  const double z0 = ctx->incumbent_obj;
  *result = 0;
  KXmodel w = ctx->work_model;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows, nInt = ctx->ipdata.nIntCols;
  const double s = lp.objSign;
  // 2.
  if (ctx->is_nonlinear && lp.nCones == 0) return 0;
  // 3.
  if (ctx->root.zeroHeuristicDone) {
    (void)heu_fp_set_dive(ctx);
    if (ctx->incumbent_obj != z0) *result = 1;
    return 0;
  }
  // 4.
  int Ku = 0, Ka = 0;
  for (int k = 0; k < nInt; ++k) {
    if (fp_fixed(ctx, k)) continue;
    ++Ku;
    if (fp_locked_class(fp_class(ctx, fp_col(ctx, k)))) ++Ka;
  }
  // 5. The two blocks of the call.
  int p = 0;
  pool_get_count(w, &p, nullptr);
  double *dblock = nullptr;
  int *iblock = nullptr;
  // The doubles hold cost, dist and y (n each), target (nInt) and ys (m). The integers hold index
  // and colB (n each) and rowB, which gets m + p entries because the model's basis also covers the
  // pool's rows.
  if (mem_calloc_doubles(&dblock, 3LL * n + m + nInt + 1, MEM_HERE) != 0 ||
      mem_calloc_ints(&iblock, 2LL * n + m + p + 1, MEM_HERE) != 0) {
    mem_free(&dblock);
    mem_free(&iblock);
    heu_fp_book_time(ctx, t0);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  double *cost = dblock, *dist = dblock + n, *target = dblock + 2 * n, *y = target + nInt, *ys = y + n;
  int *index = iblock, *colB = iblock + n, *rowB = iblock + 2 * n;
  NodeLpSolution rec{};
  rec.n = n;
  rec.m = m;
  rec.x = y;
  rec.slacks = ys;
  // 6.-7.
  const bool linear = !ctx->is_nonlinear;
  // A basis is saved only for linear models; if that fails, the end marks the LP solution invalid
  // instead of loading one.
  const bool basisSaved = linear && KXgetBasis(w, colB, rowB) == 0;
  double c0 = 0.0;
  (void)KXgetLPData(w, nullptr, &c0, cost, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr);
  for (int j = 0; j < n; ++j) index[j] = j;
  // 8.
  const double *x = ctx->node_lp.x;
  heu_round_lp_point(ctx, x, target, 1, 0.49999999, 0, nullptr, nullptr);
  // The distance before the LP step, compared with D2 afterwards to judge whether the main loop is
  // worth starting.
  const double D1 = start_distance(ctx, x, target);
  // 9.
  int F = 0;
  for (int i = 0; i < m; ++i)
    if ((fp_row_flags(ctx, i) & 0x2000u) || lp.rowSense[i] == BB_SENSE_N) ++F;
  int ret = 0, objRow = -1;
  // Deadlines count from ctx->start_stamp, not from this call. Starting at second 30 with
  // timeLimit 50 and an overall limit of 60 gives min(80, 60) = 60; -1 means none.
  auto step_deadline = [&]() {
    double d = -1.0;
    if (timeLimit >= 0.0) d = tim_to_seconds(tim_diff(t0, ctx->start_stamp)) + timeLimit;
    if (ctx->has_time_limit && ctx->time_limit >= 0.0 && (d < 0.0 || ctx->time_limit < d)) d = ctx->time_limit;
    return d;
  };
  const bool cones = lp.nCones > 0;
  // 10.
  if (!(cones && 2 * ctx->vub_rows.count < nInt)) {
    int eqSet15 = 0;
    for (int i = 0; i < m; ++i)
      if (fp_row_class(ctx, i) == 15 && lp.rowSense[i] == BB_SENSE_E) ++eqSet15;
    // F must exceed half of the rows, or a quarter when more than 10 class 15 equalities exist: m
    // = 100 and F = 30 qualifies only in the second case.
    const bool implied = F < m && ((eqSet15 > 10 && m < 4 * F) || m < 2 * F);
    if (implied && cones) {
      // 12.-15. The implied rows switched off for the loop.
      std::vector<int> off;
      std::vector<char> types;
      for (int i = 0; i < m; ++i)
        if ((fp_row_flags(ctx, i) & 0x2000u) && !(fp_row_flags(ctx, i) & 0x20u) && lp.rowSense[i] != BB_SENSE_N)
          off.push_back(i);
      types.assign(off.size(), 'N');
      if (!off.empty()) (void)KXmodifyConstraintType(w, static_cast<int>(off.size()), off.data(), types.data());
      int st = 0;
      ret = heu_fp_main(ctx, &st, nullptr, timeLimit, secondLimit, 1, 0, 0, static_cast<int>(off.size()),
                        off.data(), 1, &t0);
      if (st != 0) *result = st;
      if ((*result == 0 && ctx->bnb_status == 3 && ctx->incumbent_obj != z0) || *result > 0) *result = 2;
      for (size_t q = 0; q < off.size(); ++q) types[q] = lp.rowSense[off[q]] == BB_SENSE_G ? 'G' : 'L';
      if (!off.empty()) (void)KXmodifyConstraintType(w, static_cast<int>(off.size()), off.data(), types.data());
    } else {
      int P = 0;
      FpRowRecord row;
      FpStepArgs a;
      a.rec = &rec;
      a.row = &row;
      a.target = target;
      a.c0 = cost;
      a.c = dist;
      a.costNorm = 1.0;
      a.alpha = 0.0;
      a.index = index;
      if (!cones) {
        // 18.-21.
        heu_fp_start_objective(ctx, x, dist, cost, &P);
      } else {
        // 22.-24.
        for (int j = 0; j < n; ++j) dist[j] = 0.0;
        for (int k = 0; k < nInt; ++k) {
          const int j = fp_col(ctx, k);
          // The sign pulls each binary toward its rounded value: -1 rewards reaching 1, and +1
          // rewards reaching 0.
          if (ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0) dist[j] = target[k] == 1.0 ? -1.0 : 1.0;
        }
        for (int t = 0; t < ctx->vub_rows.count; ++t) {
          const VubRecord &v = ctx->vub_rows.records[t];
          const int yb = v.binary, z = v.column, ky = fp_int_index(ctx, yb);
          const double U = fp_link_bound(ctx, t);
          if (ky < 0 || ctx->col_lb[z] != 0.0 || prop_col_length(&lp, yb) != 2 || !(x[z] > FP_ZERO_TOL) ||
              fp_lo(ctx, ky) != 0 || fp_up(ctx, ky) != 1 || !(U > 0.0))
            continue;
          // Replaces the plain sign for a binary that bounds a positive column. If z is at its
          // bound U the binary is pulled to 1; otherwise opening costs 1 to 5, for instance 3 when
          // z is half of U.
          dist[yb] = x[z] >= U - 100.0 * FP_ZERO_TOL ? -1.0 : 1.0 + 4.0 * x[z] / U;
        }
      }
      a.timeLimit = step_deadline();
      ret = heu_fp_lp_step(ctx, &a);
      int st = a.status;
      if (ret == 0 && st == -2) {
        // 20. The unbounded distance LP gets an objective row.
        const double B = ctx->best_bound, b = B - s * c0;
        std::vector<int> cols;
        std::vector<double> vals;
        for (int j = 0; j < n; ++j)
          if (cost[j] != 0.0) {
            cols.push_back(j);
            vals.push_back(s * cost[j]);
          }
        int added = 0;
        if (!cols.empty() &&
            cut_add_cut(ctx, INT_MAX, 1, FP_CUT_TOL, b + std::max(100.0, 5.0 * std::fabs(b)),
                        static_cast<int>(cols.size()), cols.data(), vals.data(), &added, 0, nullptr, 0,
                        FP_TAG_OBJ) == CUT_ADD_ADDED) {
          int c = 0;
          pool_get_count(w, &c, nullptr);
          objRow = c - 1;
          // The added row enlarges the model, so the step is repeated only if the work arrays
          // could be extended.
          if (prop_work_grow(ctx) == 0) {
            ret = heu_fp_lp_step(ctx, &a);
            st = a.status;
          }
        }
      }
      // 25.
      double D2 = 0.0;
      // D2 stays 0 when all unfixed integer columns are of locked classes, or when the step failed
      // or set P.
      if (ret == 0 && st >= 0 && P == 0 && Ka != Ku) {
        heu_round_lp_point(ctx, y, target, 1, 0.49999999, 0, nullptr, nullptr);
        D2 = start_distance(ctx, y, target);
      }
      bool stop = false;
      // 26.
      if (st > 0 || (st <= 0 && ctx->bnb_status == 3 && ctx->incumbent_obj != z0)) {
        *result = 1;
        if (ctx->incumbent_obj != z0) {
          if (ret >= 2000) stop = true;
          else if (linear) {
            (void)heu_fp_restore_objective(ctx, cost, index, c0);
            int out = 0;
            ret = heu_fp_incumbent_resolve(ctx, step_deadline(), 1, &out, ctx->iwork, ctx->fwork,
                                           ctx->iwork_size, ctx->fwork_size);
          }
        }
      }
      // 27.-28.
      double gap = 1e30, tts = -1.0;
      if (!stop && (ret >= 2000 || ret == 1 || st < 0 || P == 1 || bnb_current_gap(ctx, &gap, &tts) != 0))
        stop = true;
      if (!stop && D2 <= FP_ZERO_TOL && ctx->bnb_status == 3) stop = true;
      // The loop is started only if the LP step cut the distance to less than half: D1 = 12 and D2
      // = 5 continue, D1 = 10 and D2 = 5 stop.
      if (!stop && !(D1 > 2.0 * D2)) stop = true;
      // 29.
      if (!stop) {
        (void)heu_fp_restore_objective(ctx, cost, index, c0);
        int lst = 0;
        // Starts from y, the point of the LP step, with the original objective back in the model.
        ret = heu_fp_main(ctx, &lst, y, timeLimit, secondLimit, 2, 0, 0, 0, nullptr, 1, &t0);
        if (lst != 0) *result = lst;
        if (*result == 0 && ctx->bnb_status == 3 && ctx->incumbent_obj != z0) *result = 1;
      }
    }
  }
  // 30.-33.
  if (objRow >= 0) {
    int one = 0;
    (void)cut_newest_cut_indices(ctx, 1, &one);
  }
  (void)heu_fp_restore_objective(ctx, cost, index, c0);
  // Comes before the blocks are freed, since colB and rowB lie in iblock.
  heu_fp_reload_basis(ctx, w, basisSaved, colB, rowB);
  mem_free(&dblock);
  mem_free(&iblock);
  heu_fp_book_time(ctx, t0);
  return ret;
}
