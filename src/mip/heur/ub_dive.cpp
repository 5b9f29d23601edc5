// The upper-bound tightening dive: the root LP point is rounded to a target, the
// integer columns whose LP values sit just above an integer get their upper bounds
// capped at it, and the relaxation is re-solved from the new point, again and again.
// Integral LP points are offered as incumbents, fractional ones go to the rounding
// heuristic.  The caps live in the working model only (the context's integer bounds
// never move) and are taken back, with the basis, on every way out.
#include "mip/heur/ub_dive.h"

#include <cmath>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/heur/pump/pump.h"
#include "mip/heur/pump/pump_loop.h"
#include "mip/mip_pending.h"
#include "mip/tree/node.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "runtime/mem.h"

void (*heu_root_heuristic_watch)(BnbContext *ctx, int which, int phase, int applied) = nullptr;

namespace {

bool stop_code(int c) {
  return c == KXERR_NOT_ENOUGH_MEMORY || c == KXERR_ITERATION_LIMIT_REACHED || c == KXERR_TIME_LIMIT_REACHED ||
         c == KXERR_USER_INTERRUPT || c == KXERR_BRANCH_LIMIT_IN_BRANCH_AND_BOUND;
}

// Offers or rounds x with the pump flag down, as the incumbent routine and the rounding
// heuristic must see a point that no pump made.
class PumpFlagDown {
 public:
  explicit PumpFlagDown(BnbContext *ctx) : ctx_(ctx), kept_(ctx->fp_active) { ctx->fp_active = 0; }
  ~PumpFlagDown() { ctx_->fp_active = kept_; }
  PumpFlagDown(const PumpFlagDown &) = delete;
  PumpFlagDown &operator=(const PumpFlagDown &) = delete;

 private:
  BnbContext *ctx_;
  int kept_;
};

}  // namespace

int heu_dive_resolve(BnbContext *ctx, double deadline, NodeLpSolution *rec, int iteration, int *code) {
  ctx->lp_solution_valid = 2;
  int st = 0, viol = 0;
  bnb_solve_relaxation(ctx, &st, deadline, -1, 4, ctx->fwork, 0, &viol, 0, mip_best_bound(ctx), 0, 352);
  if (st != RELAX_OPTIMAL && st != RELAX_BASIC_OPTIMAL && st != RELAX_UNTRUSTED) {
    *code = st == KXERR_NOT_ENOUGH_MEMORY || st == KXERR_ITERATION_LIMIT_REACHED || st == KXERR_USER_INTERRUPT
                ? st
                : 0;
    return 0;
  }
  if (cut_fetch_lp_solution(rec, ctx, 0, nullptr) != 0) return 0;
  BbIpData &ip = ctx->ipdata;
  int marginal = 0, fixedFrac = 0;
  const int k = prop_int_infeas_count(&ip, rec->x, ip.fracCols, &marginal, &fixedFrac, ctx->int_tol,
                                      ctx->rel_int_tol);
  ip.fracCount = k;
  if (k == 0) {
    // A point of a solve with a recorded violation is not offered; the dive goes on.
    if (!(st == RELAX_UNTRUSTED && !(ctx->lpPrimalInfeas < 10.0 * FP_ZERO_TOL))) {
      PumpFlagDown down(ctx);
      int status = 0;
      (void)bnb_new_solution(ctx, rec->x, rec->objective, -1, 1, 0, 0, -1.0, &status, 12);
      *code = status;
      return 0;
    }
  } else {
    int found = 0, rc = 0;
    {
      PumpFlagDown down(ctx);
      rc = rnd_round_heuristic(ctx, rec->x, rec->objective, k, 100, &found, -1);
    }
    if (stop_code(rc)) {
      *code = rc;
      return 0;
    }
  }
  if (iteration % 10 == 0) {
    double dist = 0.0;
    for (int q = 0; q < ip.nIntCols; ++q) {
      const double v = rec->x[ip.intCols[q]];
      dist += std::fabs(v - std::floor(v + 0.5));
    }
    heu_fp_publish(ctx, 1, iteration, dist);
    ctx->fp_active = 1;
    const int rc = bnb_log_progress(ctx, 0, ctx->has_time_limit ? ctx->time_limit : -1.0, 0);
    ctx->fp_active = 0;
    heu_fp_publish(ctx, 0, iteration, dist);
    if (rc == KXERR_ITERATION_LIMIT_REACHED || rc == KXERR_TIME_LIMIT_REACHED || rc == KXERR_USER_INTERRUPT) {
      *code = rc;
      return 0;
    }
  }
  return 1;
}

int heu_ub_dive_select(BnbContext *ctx, int *U, const double *x, const double *t, int *count, int *cols,
                       double *vals, const int *marks, int *flags, double tol, int iteration) {
  const BbIpData &ip = ctx->ipdata;
  const int nI = ip.nIntCols;
  auto dist = [&](int k) { return std::fabs(t[k] - x[ip.intCols[k]]); };
  int far = 0, c = 0;
  for (int k = 0; k < nI; ++k)
    if (dist(k) >= tol) ++far;
  auto cap = [&](int k) {
    const int j = ip.intCols[k];
    flags[j] = 1;
    double v = std::trunc(t[k]);
    if (t[k] > x[j] + tol) v -= 1.0;
    U[k] = static_cast<int>(v);
    cols[c] = j;
    vals[c] = v;
    ++c;
  };
  for (int k = 0; k < nI; ++k) {
    const int j = ip.intCols[k];
    const double d = dist(k);
    if (marks[j] != 0 || d > 0.01 || (iteration > 0 && d < tol)) continue;
    if (U[k] - 0.5 > t[k]) cap(k);
  }
  if (far >= 2 * c) {
    for (const double theta : {0.05, 0.1, 0.2, 0.4, 0.8, 1.6}) {
      for (int k = 0; k < nI; ++k) {
        const int j = ip.intCols[k];
        const double d = dist(k);
        if (flags[j] || d < tol || d > theta) continue;
        if (U[k] - 0.5 > t[k]) cap(k);
      }
      if (far < 2 * c) break;
    }
  }
  for (int q = 0; q < c; ++q) flags[cols[q]] = 0;
  *count = c;
  return c;
}

int heu_ub_dive(BnbContext *ctx, double timeLimit, int, int *result, int *, double *, int, int, int *applied) {
  // 1. The structural test: mostly general integers, rows that mostly hold at zero.
  const TimeStamp t0 = tim_now();
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols, m = lp.nRows, nI = ip.nIntCols;
  long long b1 = 0, g = 0;
  for (int k = 0; k < nI; ++k) {
    const long long range = static_cast<long long>(ip.intUpper[k]) - ip.intLower[k];
    if (range == 1) ++b1;
    else if (range > 1) ++g;
  }
  long long e = 0, z = 0;
  for (int i = 0; i < m; ++i) {
    const unsigned f = lp.rowFlags[i];
    if (lp.rowClass[i] == 10 || (f & 0x2000u) || (f & 0x200u)) ++e;
    else if (f & 0x400000u) ++z;
  }
  if (!(z > 0 && g > 0 && g > 10 * b1 && 10 * z > 9 * (m - e))) return 0;
  *result = 0;
  *applied = 0;
  if (ctx->is_nonlinear) return 0;
  // 2. The blocks of the call.
  KXmodel w = ctx->work_model;
  int p = 0;
  pool_get_count(w, &p, nullptr);
  double *dblock = nullptr;
  int *iblock = nullptr;
  if (mem_calloc_doubles(&dblock, 1LL * n + m + 3LL * nI + 1, MEM_HERE) != 0 ||
      mem_calloc_ints(&iblock, 2LL * nI + 5LL * n + m + p + 1, MEM_HERE) != 0) {
    mem_free(&dblock);
    mem_free(&iblock);
    heu_fp_book_time(ctx, t0);
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  double *x = dblock, *act = x + n, *target = act + m, *t = target + nI, *vals = t + nI;
  int *L0 = iblock, *U = L0 + nI, *cand = U + nI, *cols = cand + n, *flags = cols + n, *marks = flags + n,
      *colB = marks + n, *rowB = colB + n;
  const bool basisSaved = KXgetBasis(w, colB, rowB) == 0;
  // 3.
  for (int k = 0; k < nI; ++k) {
    L0[k] = ip.intLower[k];
    U[k] = ip.intUpper[k];
  }
  // 4. Candidates: the lone column on one side of a zero right-hand-side row of class 28.
  int nCand = 0;
  auto mark = [&](int j) {
    if (marks[j]++ == 0) cand[nCand++] = j;
  };
  for (int r = 0; r < m; ++r) {
    const int s = lp.rowSense[r];
    if (s == BB_SENSE_N || lp.rowClass[r] != 28 || ctx->row_rhs[r] != 0.0) continue;
    const double sigma = s == BB_SENSE_G ? -1.0 : 1.0;
    int nP = 0, nN = 0, pCol = -1, nCol = -1;
    for (const BbEntry &en : lp.rowMatrix[r]) {
      const int j = en.index;
      if (ctx->col_lb[j] == ctx->col_ub[j]) continue;
      if (en.value * sigma > 0.0) {
        ++nP;
        pCol = j;
      } else {
        ++nN;
        nCol = j;
      }
    }
    if (nP == 1 && nN >= 1) {
      mark(pCol);
      if (s == BB_SENSE_E && nN == 1) mark(nCol);
    } else if (nN == 1 && s == BB_SENSE_E && nP >= 1) {
      mark(nCol);
    }
  }
  int code = 0;
  if (nCand > 0) {
    // 5.
    *applied = 1;
    const double tol = FP_ZERO_TOL;
    for (int j = 0; j < n; ++j) x[j] = ctx->node_lp.x[j];
    heu_round_lp_point(ctx, x, target, 1, 0.49999999, 0, nullptr, nullptr);
    NodeLpSolution rec{};
    rec.n = n;
    rec.m = m;
    rec.x = x;
    rec.slacks = act;
    const double deadline = heu_fp_deadline(ctx, t0, timeLimit);
    const int limit = ctx->fp_iter_limit;
    for (int i = 0;;) {
      // 6.1.
      for (int k = 0; k < nI; ++k) t[k] = target[k] > x[ip.intCols[k]] + tol ? target[k] - 1.0 : target[k];
      // 6.2.-6.3.
      int c = 0;
      if (heu_ub_dive_select(ctx, U, x, t, &c, cols, vals, marks, flags, tol, i) == 0) break;
      ++i;
      (void)node_modify_upper_bounds(ctx, c, cols, vals);
      // 6.4.-6.9.
      if (!heu_dive_resolve(ctx, deadline, &rec, i, &code)) break;
      // 6.10.
      heu_round_lp_point(ctx, x, target, 1, 0.49999999, 0, nullptr, nullptr);
      if (i >= limit) break;
    }
    // 7.-10. The context's integer bounds back into the working model: the lower bounds
    // that moved and the caps.
    int c = 0;
    for (int k = 0; k < nI; ++k)
      if (ip.intLower[k] != L0[k]) {
        cols[c] = ip.intCols[k];
        vals[c++] = fp_int_lower_value(ip.intLower[k]);
      }
    if (c > 0) (void)node_modify_lower_bounds(ctx, c, cols, vals);
    c = 0;
    for (int k = 0; k < nI; ++k)
      if (ip.intUpper[k] != U[k]) {
        cols[c] = ip.intCols[k];
        vals[c++] = fp_int_upper_value(ip.intUpper[k]);
      }
    if (c > 0) (void)node_modify_upper_bounds(ctx, c, cols, vals);
  }
  // 11.
  heu_fp_reload_basis(ctx, w, basisSaved, colB, rowB);
  // 12.
  mem_free(&dblock);
  mem_free(&iblock);
  heu_fp_book_time(ctx, t0);
  return code;
}
