// The set-row fix-and-dive that replaces the pump on models whose rows all hold with
// every unfixed column at its bound nearest zero: integer columns that the LP point has
// nearly decided are fixed (set-row binaries first, then general integers lowered),
// the relaxation is re-solved and its point rounded, and every integral LP point and
// successful rounding is offered.  Bounds and basis are put back.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/heur/pump/pump.h"
#include "mip/mip_pending.h"
#include "mip/prop/col_access.h"
#include "mip/tree/node.h"
#include "mip/tree/tree.h"
#include "model/model.h"

namespace {

// Runs a dive in two stages over the work LP. The two fixing functions tighten bounds in the
// context's integer arrays, and after each tightening a round pushes the differences to the LP,
// re-solves, and either stops or leaves the fractional columns for the next tightening. The arrays
// are therefore ahead of the LP between a fix and the next push. The saved bounds serve both as
// the reference for the pushes and, with the saved basis, as the state to return to.
struct Candidate {
  int code;
  float weight;
};

// Values beyond 1e8 in size are treated as having no fraction.
double frac_of(double v) { return std::fabs(v) > 1e8 ? 0.0 : fp_frac(v); }

void set_int_upper(BnbContext *ctx, int k, int v) {
  const int old = ctx->ipdata.intUpper[k];
  if (old == v) return;
  prop_int_ub_changed(&ctx->lpdata, fp_col(ctx, k), old, v);
  ctx->ipdata.intUpper[k] = v;
}
void set_int_lower(BnbContext *ctx, int k, int v) {
  const int old = ctx->ipdata.intLower[k];
  if (old == v) return;
  prop_int_lb_changed(&ctx->lpdata, fp_col(ctx, k), old, v);
  ctx->ipdata.intLower[k] = v;
}

// The first set row of column j with a nonzero sense code, and its coefficient.
bool first_set_row(const BnbContext *ctx, int j, int *row, double *a) {
  bool found = false;
  prop_for_column(&ctx->lpdata, j, [&](int i, double v) {
    // The column walk goes on after a hit, so found keeps the first row from being overwritten.
    if (found || ctx->lpdata.rowSense[i] == BB_SENSE_E) return;
    const int c = fp_row_class(ctx, i);
    if (c != 3 && c != 15) return;
    *row = i;
    *a = v;
    found = true;
  });
  return found;
}

// Pushes the bounds that differ between the two pairs (one call per side).
void push_bounds(BnbContext *ctx, const int *lo, const int *up, const int *refLo, const int *refUp) {
  const int nInt = ctx->ipdata.nIntCols;
  std::vector<int> cols;
  std::vector<double> vals;
  for (int k = 0; k < nInt; ++k)
    if (lo[k] != refLo[k]) {
      cols.push_back(fp_col(ctx, k));
      // Integer bounds at the end of the int range stand for no bound and become -1e30 for the LP.
      vals.push_back(lo[k] < -2147483645 ? -1e30 : static_cast<double>(lo[k]));
    }
  if (!cols.empty()) (void)node_modify_lower_bounds(ctx, static_cast<int>(cols.size()), cols.data(), vals.data());
  cols.clear();
  vals.clear();
  for (int k = 0; k < nInt; ++k)
    if (up[k] != refUp[k]) {
      cols.push_back(fp_col(ctx, k));
      vals.push_back(up[k] >= 2147483645 ? 1e30 : static_cast<double>(up[k]));
    }
  if (!cols.empty()) (void)node_modify_upper_bounds(ctx, static_cast<int>(cols.size()), cols.data(), vals.data());
}

}  // namespace

int heu_fp_fix_set_binaries(BnbContext *ctx, const double *x, const int *skip, int k,
                            const int *fracList) {
  if (!ctx->col_set_row) return 0;
  const double tol = std::min(ctx->int_tol, std::max(1e-6, FP_ZERO_TOL));
  const int nInt = ctx->ipdata.nIntCols;
  std::vector<Candidate> cand;
  // The code holds column + 1 with a sign, so that column 0 can carry one too: positive fixes to
  // 1, negative to 0. With a positive coefficient x = 0.8 gives d = 0.8 and weight 0.2; with a
  // negative one x = 0.1 gives d = 0.9 and weight 0.1, which sorts ahead.
  auto consider = [&](int j, double threshold, bool signByClass) {
    int row = -1;
    double a = 0.0;
    if (!first_set_row(ctx, j, &row, &a)) return;
    const double f = std::fabs(frac_of(x[j]));
    if (signByClass && fp_row_class(ctx, row) == 15) a = -a;
    const double d = a >= 0.0 ? f : 1.0 - f;
    if (d >= threshold) cand.push_back({a > 0.0 ? j + 1 : -(j + 1), static_cast<float>(1.0 - d)});
  };
  // With k = 0 there is no list, so the scan looks for columns of range 1 strictly between their
  // bounds. Otherwise the k columns of fracList are used and the threshold drops to 0.49.
  if (k == 0) {
    for (int q = 0; q < nInt; ++q) {
      const int j = fp_col(ctx, q);
      if (skip && skip[j]) continue;
      const double l = fp_lo(ctx, q), u = fp_up(ctx, q);
      if (u - l != 1.0 || ctx->col_set_row[j] == 0 || !(l + tol < x[j] && x[j] < u - tol)) continue;
      consider(j, 0.5, false);
    }
  } else {
    for (int t = 0; t < k; ++t) {
      const int j = fracList[t];
      if (skip && skip[j]) continue;
      consider(j, 0.49, true);
    }
  }
  const int q = static_cast<int>(cand.size());
  // One candidate is too few to act on, and 0 ends the caller's stage.
  if (q <= 1) return 0;
  std::stable_sort(cand.begin(), cand.end(), [](const Candidate &a, const Candidate &b) { return a.weight < b.weight; });
  // A quarter is taken, but at least two: q = 3 takes 2, q = 20 takes 5.
  const int take = std::min(q, std::max(2, q / 4));
  for (int t = 0; t < take; ++t) {
    const int j = std::abs(cand[t].code) - 1, kk = fp_int_index(ctx, j);
    const int v = cand[t].code > 0 ? 1 : 0;
    if (v < fp_up(ctx, kk)) set_int_upper(ctx, kk, v);
    else set_int_lower(ctx, kk, v);
  }
  return take;
}

int heu_fp_bound_general_ints(BnbContext *ctx, const double *x, const int *skip, int k,
                              const int *fracList) {
  const double tol = std::min(ctx->int_tol, std::max(1e-6, FP_ZERO_TOL));
  const int nInt = ctx->ipdata.nIntCols;
  int count = 0;
  std::vector<Candidate> cand;
  if (k == 0) {
    for (int q = 0; q < nInt; ++q) {
      const int j = fp_col(ctx, q);
      if (skip && skip[j]) continue;
      // long long keeps u - l from overflowing when a bound lies at the end of the int range.
      const long long l = fp_lo(ctx, q), u = fp_up(ctx, q);
      if (u - l > 1 && l + tol < x[j] && x[j] < u - tol) {
        const double f = std::fabs(frac_of(x[j]));
        if (f > ctx->int_tol) cand.push_back({j, static_cast<float>(f)});
      } else if (u > 0 && l == 0 && x[j] == 0.0) {
        // A column resting at 0 with lower bound 0 is closed at once; the count makes the caller
        // re-solve even when too few candidates remain below.
        set_int_upper(ctx, q, 0);
        ++count;
      }
    }
  } else {
    for (int t = 0; t < k; ++t) {
      const int j = fracList[t];
      if (skip && skip[j]) continue;
      cand.push_back({j, static_cast<float>(std::fabs(frac_of(x[j])))});
    }
  }
  const int q = static_cast<int>(cand.size());
  if (q <= 1) return count;
  // The smallest fractions come first, as those columns move least when they go down to the floor.
  std::stable_sort(cand.begin(), cand.end(), [](const Candidate &a, const Candidate &b) { return a.weight < b.weight; });
  const int take = std::min(q, std::max(10, q / 4));
  for (int t = 0; t < take; ++t) {
    const int j = cand[t].code, kk = fp_int_index(ctx, j);
    // x = 3.2 with bounds 0 and 9 gets upper bound 3; the maximum with the lower bound keeps the
    // pair from crossing.
    const double v = std::max(std::floor(x[j]), static_cast<double>(fp_lo(ctx, kk)));
    if (v < fp_up(ctx, kk)) {
      set_int_upper(ctx, kk, static_cast<int>(v));
      ++count;
    }
  }
  return count;
}

int heu_fp_set_dive(BnbContext *ctx) {
  if (ctx->is_nonlinear) return 0;
  KXmodel w = ctx->work_model;
  BbIpData &ip = ctx->ipdata;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows, nInt = ip.nIntCols;
  int pool = 0;
  pool_get_count(w, &pool, nullptr);
  std::vector<int> savedL(ip.intLower, ip.intLower + nInt), savedU(ip.intUpper, ip.intUpper + nInt);
  std::vector<int> colB(static_cast<size_t>(n)), mask(static_cast<size_t>(n)),
      rowB(static_cast<size_t>(m + pool) + 1), I(static_cast<size_t>(n + 2 * m) + 1);
  std::vector<double> F(static_cast<size_t>(n + m) + 1), W(static_cast<size_t>(std::max(n, w->nVars)) + 1);
  // A zero return means the mask is not to be used, so null is passed on instead.
  const int *skip = heu_fp_set_mask(ctx, mask.data(), ctx->node_lp.x, I.data(), F.data(), 1) != 0 ? mask.data()
                                                                                                : nullptr;
  // The basis is taken before any bound moves, so a failure can return without a restore.
  if (KXgetBasis(w, colB.data(), rowB.data()) != 0) return 0;
  for (int j = 0; j < n; ++j) W[j] = ctx->node_lp.x[j];
  const double s = ctx->lpdata.objSign;
  int stored = 0, lastFrac = 0;
  // One round: 1 go on with the stage, 0 end the stage, -1 end the dive.
  auto round = [&]() -> int {
    // The saved bounds are the reference, so this sends the changes made since the start of the
    // dive, not just the newest.
    push_bounds(ctx, ip.intLower, ip.intUpper, savedL.data(), savedU.data());
    int st = 0, viol = 0;
    bnb_solve_relaxation(ctx, &st, ctx->has_time_limit ? ctx->time_limit : -1.0, -1, 4, ctx->fwork, 0, &viol,
                         0, mip_best_bound(ctx), 1, 352);
    if (st != RELAX_OPTIMAL && st != RELAX_BASIC_OPTIMAL && st != RELAX_UNTRUSTED) return -1;
    double z = 0.0;
    (void)KXgetObjective(w, &z);
    (void)KXgetPrimalSolution(w, W.data());
    // Further fixing cannot improve the LP value, so a point no better than the incumbent ends the
    // stage.
    if (s * z >= s * ctx->incumbent_obj && ctx->bnb_status == 3) return 0;
    int marginal = 0, fixedFrac = 0;
    // Refills ip.fracCols, which the next fixing call reads together with lastFrac.
    const int k = prop_int_infeas_count(&ip, W.data(), ip.fracCols, &marginal, &fixedFrac, ctx->int_tol,
                                        ctx->rel_int_tol);
    ip.fracCount = k;
    lastFrac = k;
    if (k == 0) {
      if (s * z < ctx->incumbent_val) {
        int got = 0;
        (void)heu_fp_offer(ctx, W.data(), z, 1, &got);
        stored = got;
      }
      return 0;
    }
    int found = 0;
    (void)rnd_round_heuristic(ctx, W.data(), z, k, 20, &found, 101);
    if (found) stored = 1;
    return 1;
  };
  bool ended = false;
  if (ctx->col_set_row) {
    int r = heu_fp_fix_set_binaries(ctx, W.data(), skip, 0, ip.fracCols);
    while (r > 0) {
      const int o = round();
      if (o < 0) ended = true;
      if (o <= 0) break;
      r = heu_fp_fix_set_binaries(ctx, W.data(), skip, lastFrac, ip.fracCols);
    }
  }
  if (!ended) {
    // lastFrac is still 0 when no round ran, and the call then scans the integer columns itself.
    int r = heu_fp_bound_general_ints(ctx, W.data(), skip, lastFrac, ip.fracCols);
    while (r > 0) {
      if (round() <= 0) break;
      r = heu_fp_bound_general_ints(ctx, W.data(), skip, lastFrac, ip.fracCols);
    }
  }
  // Restore.
  push_bounds(ctx, savedL.data(), savedU.data(), ip.intLower, ip.intUpper);
  // The push above compares with these arrays, so it has to come before they are reset; afterwards
  // there would be no difference left to send.
  for (int k = 0; k < nInt; ++k) {
    set_int_lower(ctx, k, savedL[k]);
    set_int_upper(ctx, k, savedU[k]);
  }
  (void)KXloadBasis(w, colB.data(), rowB.data());
  ctx->lp_solution_valid = 1;
  return stored;
}
