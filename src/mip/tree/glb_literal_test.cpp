// The rounding conflict test of the branching driver: a handful of nearly integral
// binary candidates are fixed at their rounded values and the relaxation is solved.
// When it is infeasible, the infeasibility certificate of the final basis shows which
// fixings the proof needs; the others are released, so that a small set remains that
// cannot hold together.  A relaxation that does solve offers its point and is rounded.
//
// The certificate: with v the direction of every violated basic variable (+1 above its
// upper bound, -1 below its lower one) and y'B = v', the aggregated row
// sum_j (y'A_j) x_j + sum_i y_i t_i = y'b (t_i the logical of row i) cannot be met
// inside the bounds.  A fixing whose bound the aggregated row does not use can be
// released.  Every release is checked on the aggregated row before it is kept.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "driver/analysis/basis_ops.h"
#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/heur/heur.h"
#include "mip/prop/propagate.h"
#include "mip/tree/branch_driver.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

constexpr double kRelease = 1e-7;

int lit_col(int e) { return e >= 0 ? e : -1 - e; }

// The certificate of one infeasible relaxation and the data its checks read.
struct Certificate {
  BnbContext *ctx = nullptr;
  KXmodel w = nullptr;
  int n = 0, m = 0, R = 0;
  std::vector<int> cstat, rstat;
  std::vector<double> x, act, rhs, y, g;
  std::vector<char> type;  // per LP row: 'L', 'G', 'E' or 'N'
  double yb = 0.0;

  // Reads basis, point and row activities; false when the basis is not usable.
  bool read() {
    n = ctx->lpdata.nCols;
    m = w->nCons;
    R = opt_basis_row_count(w);
    if (R != mdl_lp_row_count(w) || R < m || n != w->nVars) return false;
    const int cuts = R - m;
    cstat.assign(static_cast<size_t>(n) + 1, 0);
    rstat.assign(static_cast<size_t>(R) + 1, 0);
    x.assign(static_cast<size_t>(n) + 1, 0.0);
    act.assign(static_cast<size_t>(R) + 1, 0.0);
    rhs.assign(static_cast<size_t>(R) + 1, 0.0);
    y.assign(static_cast<size_t>(R) + 1, 0.0);
    g.assign(static_cast<size_t>(n) + 1, 0.0);
    type.assign(static_cast<size_t>(R) + 1, 'N');
    if (KXgetBasis(w, cstat.data(), rstat.data()) != 0 || KXgetPrimalSolution(w, x.data()) != 0)
      return false;
    for (int i = 0; i < m; ++i) {
      type[i] = w->pachConTypes[i];
      rhs[i] = w->padB[i];
    }
    if (cuts > 0) {
      std::vector<int> list(static_cast<size_t>(cuts));
      std::vector<signed char> state(static_cast<size_t>(cuts) + 1, 0);
      for (int k = 0; k < cuts; ++k) list[k] = k;
      int count = 0;
      pool_get_count(w, &count, state.data());
      if (count != cuts) return false;
      pool_get_senses(w, cuts, list.data(), type.data() + m);
      pool_get_rhs(w, cuts, list.data(), rhs.data() + m);
      for (int k = 0; k < cuts; ++k)
        if (state[k] != 1) type[m + k] = 'N';
    }
    // Row activities and the aggregated coefficients need the column entries of the
    // model rows and of the pool rows.
    for (int j = 0; j < n; ++j) {
      const double xj = x[j];
      for_entries(j, [&](int i, double a) { act[i] += a * xj; });
    }
    return true;
  }

  template <typename F> void for_entries(int j, F f) {
    const int b = w->paiAcols[j], len = w->panAcols ? w->panAcols[j] : w->paiAcols[j + 1] - b;
    for (int p = b; p < b + len; ++p)
      if (w->paiArows[p] >= 0 && w->paiArows[p] < m) f(w->paiArows[p], w->padAcoef[p]);
    if (R > m) {
      int c = 0;
      const int *rows = nullptr;
      const double *vals = nullptr;
      if (pool_column_entries(w, j, &c, &rows, &vals) == 0 && rows && vals)
        for (int q = 0; q < c; ++q)
          if (rows[q] >= m && rows[q] < R) f(rows[q], vals[q]);
    }
  }

  // The right-hand vector over basis positions and y'B = v'.  False when no basic
  // variable is violated or the solve fails.
  bool solve(double tau) {
    std::vector<double> v(static_cast<size_t>(R) + 1, 0.0);
    int violated = 0;
    for (int j = 0; j < n; ++j) {
      const int p = cstat[j];
      if (p < 0 || p >= R) continue;
      if (x[j] < w->padL[j] - tau) v[p] = -1.0, ++violated;
      else if (x[j] > w->padU[j] + tau) v[p] = 1.0, ++violated;
    }
    for (int i = 0; i < R; ++i) {
      const int p = rstat[i];
      if (p < 0 || p >= R) continue;
      const double s = rhs[i] - act[i];
      const char t = type[i];
      // The logical of a 'G' row enters the basis as -e_i: its variable is -s.
      double d = 0.0;
      if ((t == 'G' || t == 'E') && s > tau) d = 1.0;
      else if ((t == 'L' || t == 'E') && s < -tau) d = -1.0;
      if (d != 0.0) {
        v[p] = t == 'G' ? -d : d;
        ++violated;
      }
    }
    if (violated == 0) return false;
    if (opt_btran_dense_scaled(w, v.data(), y.data()) != 0) return false;
    yb = 0.0;
    for (int i = 0; i < R; ++i) yb += y[i] * rhs[i];
    std::fill(g.begin(), g.end(), 0.0);
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for_entries(j, [&](int i, double a) { sum += y[i] * a; });
      g[j] = sum;
    }
    return true;
  }

  // The range of the aggregated row's left side with lower/upper bounds lo/up for the
  // columns: true when y'b lies outside it by a clear margin, so that the bounds admit
  // no point of the rows.
  bool proves(const std::vector<double> &lo, const std::vector<double> &up) const {
    double mn = 0.0, mx = 0.0, scale = std::fabs(yb);
    bool mnInf = false, mxInf = false;
    auto add = [&](double c, double l, double u) {
      if (std::fabs(c) <= 1e-11) return;
      const double a = c > 0.0 ? l : u, b = c > 0.0 ? u : l;
      if (std::fabs(a) >= 1e30) mnInf = true;
      else mn += c * a, scale = std::max(scale, std::fabs(c * a));
      if (std::fabs(b) >= 1e30) mxInf = true;
      else mx += c * b, scale = std::max(scale, std::fabs(c * b));
    };
    for (int j = 0; j < n; ++j) add(g[j], lo[j], up[j]);
    for (int i = 0; i < R; ++i) {
      const double h = type[i] == 'G' ? -y[i] : y[i];
      switch (type[i]) {
        case 'E': break;
        case 'L':
        case 'G': add(h, 0.0, 1e30); break;
        default: add(h, -1e30, 1e30); break;
      }
    }
    const double margin = 1e-9 * (1.0 + scale);
    return (!mxInf && yb > mx + margin) || (!mnInf && yb < mn - margin);
  }
};

struct Solver {
  BnbContext *ctx = nullptr;
  int t = 0;
  int *lits = nullptr;
  int *nfix = nullptr;
  std::vector<int> savedLo, savedUp;

  // Releases the literal at position s: its bound comes back from the saved copy.
  void release(int s) {
    BbIpData &ip = ctx->ipdata;
    const int e = lits[s], j = lit_col(e), k = ip.colToInt[j];
    if (e >= 0) {
      const int v = savedUp[k];
      prop_int_ub_changed(&ctx->lpdata, j, ip.intUpper[k], v);
      ip.intUpper[k] = v;
      const double u = std::min(heu_int_upper_value(v), ctx->col_ub[j]);
      (void)node_modify_upper_bounds(ctx, 1, &j, &u);
    } else {
      const int v = savedLo[k];
      prop_int_lb_changed(&ctx->lpdata, j, ip.intLower[k], v);
      ip.intLower[k] = v;
      const double l = std::max(heu_int_lower_value(v), ctx->col_lb[j]);
      (void)node_modify_lower_bounds(ctx, 1, &j, &l);
    }
    *nfix += 1;
    std::swap(lits[s], lits[t - *nfix]);
  }

  // One analysis of an infeasible relaxation: releases the fixings the certificate does
  // not use.  *best: the position of the candidate to release by force, or -1.  False
  // when the analysis aborts (nothing released).
  bool analyse(int *best) {
    *best = -1;
    KXmodel w = ctx->work_model;
    if (!mdl_simplex_basis_available(w)) return false;
    Certificate c;
    c.ctx = ctx;
    c.w = w;
    const double tau = std::max(1e-7, ctx->feas_tol), eps = 1e-6;
    try {
      if (!c.read() || !c.solve(tau)) return false;
    } catch (const std::bad_alloc &) {
      return false;
    }
    // Sign check: a nonbasic variable whose multiplier points the wrong way makes the
    // certificate useless.
    int wrong = 0;
    for (int j = 0; j < c.n; ++j) {
      if (w->padL[j] == w->padU[j]) continue;
      const double d = -c.g[j];
      switch (c.cstat[j]) {
        case KX_BASTYPE_ATLO: wrong += d < -eps; break;
        case KX_BASTYPE_ATUP: wrong += d > eps; break;
        case KX_BASTYPE_FNUL: wrong += std::fabs(d) > eps; break;
        default: break;
      }
    }
    for (int i = 0; i < c.R; ++i) {
      if (c.rstat[i] >= 0 || std::fabs(c.y[i]) <= eps) continue;
      if (c.type[i] == 'G') wrong += c.y[i] < -eps;
      else if (c.type[i] == 'L') wrong += c.y[i] > eps;
    }
    if (wrong) return false;
    // The bounds of the aggregated row's test: the working model's, with the literals
    // that the pass releases widened to their saved bounds.
    std::vector<double> lo(w->padL, w->padL + c.n), up(w->padU, w->padU + c.n);
    if (!c.proves(lo, up)) return false;
    const BbIpData &ip = ctx->ipdata;
    const double zt = ctx->zero_tol;
    // Release pass over the literals still fixed.
    const int active = t - *nfix;
    std::vector<char> take(static_cast<size_t>(active) + 1, 0);
    for (int s = 0; s < active; ++s) {
      const int e = lits[s], j = lit_col(e), k = ip.colToInt[j];
      const double d = -c.g[j];
      bool rel;
      if (c.cstat[j] >= 0) rel = std::fabs(c.x[j] - ip.intLower[k]) < kRelease;
      else if (std::fabs(d) < kRelease) rel = true;
      else rel = e >= 0 ? d >= -zt : d <= zt;
      if (!rel) continue;
      take[s] = 1;
      if (e >= 0) up[j] = std::min(heu_int_upper_value(savedUp[k]), ctx->col_ub[j]);
      else lo[j] = std::max(heu_int_lower_value(savedLo[k]), ctx->col_lb[j]);
    }
    // The releases must keep the certificate's proof: otherwise none is made.
    if (!c.proves(lo, up)) return false;
    // The kept literals first, in order, the released ones behind them; each release
    // then takes the last position of the fixed range.
    std::vector<int> keep, drop;
    for (int s = 0; s < active; ++s) (take[s] ? drop : keep).push_back(lits[s]);
    int q = 0;
    for (int e : keep) lits[q++] = e;
    for (int e : drop) lits[q++] = e;
    for (int s = active - 1; s >= static_cast<int>(keep.size()); --s) release(s);
    // The candidate to release by force: the kept literal at its bound with the
    // smallest multiplier (the first on ties).
    double bestD = 0.0;
    for (int s = 0; s < static_cast<int>(keep.size()); ++s) {
      const int j = lit_col(lits[s]), k = ip.colToInt[j];
      const double d = std::fabs(c.g[j]);
      if (std::fabs(c.x[j] - ip.intLower[k]) < ctx->feas_tol && (*best < 0 || d < bestD)) {
        *best = s;
        bestD = d;
      }
    }
    return true;
  }

};

int map_status(BnbContext *ctx, int status, double deadline, int *err) {
  switch (status) {
    case RELAX_INFEASIBLE:
    case RELAX_CUTOFF: return -1;
    case RELAX_UNBOUNDED:
    case RELAX_NO_ANSWER: return -2;
    case KXERR_TIME_LIMIT_REACHED:
      return ctx->has_time_limit && deadline >= ctx->time_limit ? -3 : -4;
    case KXERR_NOT_ENOUGH_MEMORY:
      *err = KXERR_NOT_ENOUGH_MEMORY;
      return -3;
    case KXERR_ITERATION_LIMIT_REACHED:
    case KXERR_USER_INTERRUPT:
      *err = status;
      return 0;
    default: return 0;
  }
}

}  // namespace

int node_fix_literals_solve(BnbContext *ctx, int t, int *lits, int *nfix, double *objOut, int *fracCount,
                            int *solved, int *err, int mode) {
  *nfix = 0;
  *fracCount = 0;
  *solved = 0;
  BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, nint = ip.nIntCols;
  Solver S;
  S.ctx = ctx;
  S.t = t;
  S.lits = lits;
  S.nfix = nfix;
  std::vector<double> work, x;
  std::vector<int> idx;
  std::vector<double> val;
  try {
    work.assign(static_cast<size_t>(2 * n + mdl_lp_row_count(w)) + 2, 0.0);
    x.assign(static_cast<size_t>(n) + 1, 0.0);
    idx.assign(static_cast<size_t>(nint) + 1, 0);
    val.assign(static_cast<size_t>(nint) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    return -3;
  }
  // 2. Pending bounds out, integer bounds saved.
  if (node_flush_bounds(ctx, work.data()) != 0) return -3;
  S.savedLo.assign(ip.intLower, ip.intLower + nint);
  S.savedUp.assign(ip.intUpper, ip.intUpper + nint);
  // 3. The fixings.
  for (int s = 0; s < t; ++s) {
    const int e = lits[s], j = lit_col(e), k = ip.colToInt[j];
    if (e >= 0) {
      prop_int_ub_changed(&ctx->lpdata, j, ip.intUpper[k], ip.intLower[k]);
      ip.intUpper[k] = ip.intLower[k];
    } else {
      prop_int_lb_changed(&ctx->lpdata, j, ip.intLower[k], ip.intUpper[k]);
      ip.intLower[k] = ip.intUpper[k];
    }
  }
  int status = 0;
  double deadline = -1.0;
  // 4. Row check.
  if (prop_rows_pass(ctx, &ctx->lpdata, ctx->feas_tol, ctx->zero_tol, nullptr, ctx->col_lb, ctx->col_ub) < 0) {
    status = RELAX_INFEASIBLE;
  } else {
    // 5. Deadline; 6. the fixings to the working model.
    bool shortDeadline = false;
    deadline = branchx::probe_deadline(ctx, &shortDeadline);
    heu_reset_int_bounds(ctx, S.savedLo.data(), S.savedUp.data(), ip.intLower, ip.intUpper, idx.data(),
                         val.data());
    // 7. Solve, analyse, release.
    int mark = 0;
    for (int round = 0;; ++round) {
      int viol = 0;
      bnb_solve_relaxation(ctx, &status, deadline, -1, 4, work.data(), 1, &viol, 1, mip_best_bound(ctx), 1, 203);
      if (status == RELAX_INFEASIBLE) {
        const int keep = ctx->re_opt;
        ctx->re_opt = 1;
        bnb_solve_relaxation(ctx, &status, deadline, -1, 4, work.data(), 1, &viol, 1, mip_best_bound(ctx), 1, 204);
        ctx->re_opt = keep;
      }
      *solved = 1;
      if (status == RELAX_CUTOFF) break;
      if (status != RELAX_INFEASIBLE) {
        if (round > 0) {
          // The set before the last shrinking is the one the previous solve proved.
          status = RELAX_INFEASIBLE;
          *nfix = mark;
        }
        break;
      }
      mark = *nfix;
      int best = -1;
      if (!S.analyse(&best)) break;
      const int releasedNow = *nfix - mark;
      if (mode != 2) break;
      if (releasedNow == 0) {
        if (t - *nfix > 2 && best >= 0) {
          // Nothing released: the best candidate goes by force, and the re-solve decides.
          std::swap(lits[best], lits[t - *nfix - 1]);
          S.release(t - *nfix - 1);
          continue;
        }
        break;
      }
    }
  }
  // 9. End: the bounds as on entry, in the context and the working model.
  (void)prop_apply_int_bounds(ctx, S.savedLo.data(), S.savedUp.data(), idx.data(), val.data(), 1);
  switch (status) {
    case RELAX_OPTIMAL:
    case RELAX_BASIC_OPTIMAL:
    case RELAX_UNTRUSTED: {
      double obj = 0.0;
      if (KXgetObjective(w, &obj) != 0 || KXgetPrimalSolution(w, x.data()) != 0) return -2;
      const bool feasible = ctx->lpPrimalInfeas <= ctx->feas_tol;
      if (feasible) {
        int st = 0;
        (void)bnb_store_incumbent(ctx, x.data(), 0.0, 3, 1, &st, ctx->has_time_limit ? ctx->time_limit : -1.0, 1);
        if (st) *err = st;
      }
      *objOut = obj;
      *fracCount = prop_is_integral(&ip, x.data(), ctx->int_tol, ctx->rel_int_tol);
      if (*fracCount == 0 && feasible) {
        // The fixings hold at an integral point: it goes to the incumbent routine.
        int st = 0;
        (void)bnb_new_solution(ctx, x.data(), obj, -1, 1, 0, 0, ctx->has_time_limit ? ctx->time_limit : -1.0,
                               &st, 3);
        if (st && !*err) *err = st;
        return 1;
      }
      int found = 0;
      const int r = rnd_round_heuristic(ctx, x.data(), obj, *fracCount, 20, &found);
      if (r && !*err) *err = r;
      return status == RELAX_UNTRUSTED ? 2 : 0;
    }
    default: return map_status(ctx, status, deadline, err);
  }
}

int node_glb_literal_test(BnbContext *ctx, int *count, std::vector<int> &lits, int col, double z,
                          const BranchCandidates &cand, int isRoot, double *boundOut, int node, int *err) {
  const double s = ctx->lpdata.objSign;
  *boundOut = s * z;
  *err = 0;
  *count = 0;
  const BbIpData &ip = ctx->ipdata;
  struct Pair {
    int pos;
    float key;
  };
  std::vector<Pair> pairs;
  // 3. Eligible candidates: binaries of the whole tree other than the branching column.
  for (int i = 0; i < cand.count; ++i) {
    const int c = cand.columns[i];
    if (c == col || c < 0 || c >= ctx->lpdata.nCols) continue;
    const int k = ip.colToInt[c];
    if (k < 0 || ctx->col_lb[c] != 0.0 || ctx->col_ub[c] != 1.0 || ip.intLower[k] != 0 || ip.intUpper[k] != 1)
      continue;
    const double v = std::fabs(cand.fractions[i]);
    const double d = v <= 0.5 ? v : 1.0 - v;
    pairs.push_back({i, static_cast<float>(-d)});
  }
  const int E = static_cast<int>(pairs.size());
  if (E < 2) return 0;
  // 4. The most nearly integral first.
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) { return a.key > b.key; });
  // 5. Take while the distances add up to at most 0.49.
  const int limit = std::max(10, E / 2);
  float sum = 0.0f;
  int taken = 0;
  for (int k = 0; k < E; ++k) {
    sum += -pairs[k].key;
    if (sum > 0.49f || k > limit) break;
    ++taken;
  }
  if (taken < 2) return 0;
  // 6. The literals of the rounded values.
  lits.clear();
  for (int k = 0; k < taken; ++k) {
    const int i = pairs[k].pos, c = cand.columns[i];
    lits.push_back(std::fabs(cand.fractions[i]) <= 0.5 ? c : -1 - c);
  }
  *count = taken;
  // 7. Fix, solve and shrink.
  const branchx::BasisKeeper keeper(ctx);
  int nfix = 0, frac = 0, solved = 0;
  const int r = node_fix_literals_solve(ctx, taken, lits.data(), &nfix, boundOut, &frac, &solved, err,
                                        isRoot ? 2 : 1);
  // 9. The node's basis back after a solve.
  if (solved) keeper.restore(node);
  if (r == -1 && *err == 0) {
    *count = taken - nfix;
    return -1;
  }
  return r >= 0 ? 1 : r;
}
