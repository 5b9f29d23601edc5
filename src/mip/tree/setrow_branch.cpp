// Set-row branching: when the branching column of a shallow node is a binary of a set
// row with several fractional members, the node may be split on the row instead.  The
// probe fixes listed members at their off values and re-solves; members that turn
// fractional, or that are dear to switch on, join the list, each with an estimate of
// the child that switches it on.  The children are made from the list.
//
// A member's estimate is a valid bound of that child: the objective of a probe of its
// on side, or the node objective raised by the cost its reduced cost says the move
// to the on value has at least.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bnb.h"
#include "mip/heur/heur.h"
#include "mip/prop/propagate.h"
#include "mip/tree/branch_driver.h"
#include "mip/tree/tree.h"
#include "model/solution.h"

namespace {

int lit_col(int e) { return e >= 0 ? e : -1 - e; }

double frac_part(double v) { return std::fabs(v - std::floor(v)); }

// The fractional members of set row r at the node's relaxation point.
int fractional_members(const BnbContext *ctx, int r) {
  const BbLpData &lp = ctx->lpdata;
  const double *x = ctx->node_lp.x;
  if (!x || r >= static_cast<int>(lp.rowMatrix.size())) return 0;
  int count = 0;
  for (const BbEntry &e : lp.rowMatrix[r]) {
    if (!branchx::free_binary(ctx, e.index)) continue;
    const double f = frac_part(x[e.index]);
    if (f > ctx->int_tol && f < 1.0 - ctx->int_tol) ++count;
  }
  return count;
}

struct Probe {
  Probe(BnbContext *c, int r, double z0, double h, double sg, std::vector<int> &l, std::vector<double> &f, int *kk)
      : ctx(c), row(r), z(z0), hi(h), s(sg), lits(l), fvals(f), k(kk) {}
  BnbContext *ctx;
  int row;
  double z, hi, s;
  std::vector<int> &lits;
  std::vector<double> &fvals;
  int *k;
  std::vector<int> savedLo, savedUp;
  std::vector<double> point, work;

  // The estimate of the child that switches member c on: the node objective raised by
  // the reduced-cost increase of moving c from its off value (model sense).
  double redcost_value(int c, double a) const {
    const NodeLpSolution &nl = ctx->node_lp;
    const double sg = ctx->lpdata.rowClass[row] == 15 ? -1.0 : 1.0;
    const bool onIsUp = sg * a > 0.0;
    double inc = 0.0;
    if (nl.reduced_costs && nl.x) {
      const double off = onIsUp ? 0.0 : 1.0;
      if (nl.x[c] == off) {
        const double d = s * nl.reduced_costs[c];
        inc = std::max(0.0, onIsUp ? d : -d);
      }
    }
    return z + s * inc;
  }

  // Fixes member e at its off value (or on value) in the context's integer bounds.
  void fix(int e, bool on) {
    BbIpData &ip = ctx->ipdata;
    const int j = lit_col(e), k2 = ip.colToInt[j];
    const bool toLower = (e >= 0) != on;
    if (toLower) {
      prop_int_ub_changed(&ctx->lpdata, j, ip.intUpper[k2], ip.intLower[k2]);
      ip.intUpper[k2] = ip.intLower[k2];
    } else {
      prop_int_lb_changed(&ctx->lpdata, j, ip.intLower[k2], ip.intUpper[k2]);
      ip.intLower[k2] = ip.intUpper[k2];
    }
  }

  // One solve of the probe under its deadline; the status.
  int solve() {
    bool shortDeadline = false;
    const double deadline = branchx::probe_deadline(ctx, &shortDeadline);
    BbIpData &ip = ctx->ipdata;
    heu_reset_int_bounds(ctx, savedLo.data(), savedUp.data(), ip.intLower, ip.intUpper, nullptr, nullptr);
    int status = 0, viol = 0;
    bnb_solve_relaxation(ctx, &status, deadline, -1, 4, work.data(), 1, &viol, 1, mip_best_bound(ctx), 1, 203);
    lastDeadline = deadline;
    return status;
  }
  double lastDeadline = -1.0;

  // Reads the point of a solved relaxation, offers it and rounds it.  2 when an
  // integral point settled the relaxation's region, 1 when an error ends the probe,
  // else 0.  *frac: the fractional integer columns of the point.
  int take_point(int status, double obj, int *frac, int *err) {
    KXmodel w = ctx->work_model;
    if (KXgetPrimalSolution(w, point.data()) != 0) return 0;
    const bool feasible = ctx->lpPrimalInfeas <= ctx->feas_tol;
    const double limit = ctx->has_time_limit ? ctx->time_limit : -1.0;
    if (feasible) (void)bnb_store_incumbent(ctx, point.data(), 0.0, 3, 1, err, limit, 1);
    *frac = prop_is_integral(&ctx->ipdata, point.data(), ctx->int_tol, ctx->rel_int_tol);
    if (*frac == 0 && feasible && status != RELAX_UNTRUSTED) {
      int st = 0;
      (void)bnb_new_solution(ctx, point.data(), obj, -1, 1, 0, 0, limit, &st, 3);
      if (st && !*err) *err = st;
      if (*err) return 1;
      // The region is settled only when the incumbent is at least as good as its point.
      return ctx->incumbent_val <= s * obj + 1e-9 * (std::fabs(obj) + 1.0) ? 2 : 0;
    }
    int found = 0;
    const int r = rnd_round_heuristic(ctx, point.data(), obj, *frac, 20, &found);
    if (r && !*err) *err = r;
    return *err ? 1 : 0;
  }
};

}  // namespace

int node_setrow_probe(BnbContext *ctx, int row, double z, double hi, int *k, std::vector<int> &lits,
                      std::vector<double> &fvals, double *objOut, int *fracCount, int *solved, int *err) {
  BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, nint = ip.nIntCols;
  *objOut = z;
  *fracCount = 0;
  *solved = 0;
  Probe P(ctx, row, z, hi, lp.objSign, lits, fvals, k);
  try {
    P.point.assign(static_cast<size_t>(n) + 1, 0.0);
    P.work.assign(static_cast<size_t>(2 * n + mdl_lp_row_count(ctx->work_model)) + 2, 0.0);
  } catch (const std::bad_alloc &) {
    *err = KXERR_NOT_ENOUGH_MEMORY;
    return -3;
  }
  if (node_flush_bounds(ctx, P.work.data()) != 0) return -3;
  P.savedLo.assign(ip.intLower, ip.intLower + nint);
  P.savedUp.assign(ip.intUpper, ip.intUpper + nint);
  const auto &entries = lp.rowMatrix[row];
  const double sg = lp.rowClass[row] == 15 ? -1.0 : 1.0;
  int F = 0;
  for (const BbEntry &e : entries)
    if (branchx::free_binary(ctx, e.index)) ++F;
  int status = 0, done = 0;
  bool havePoint = false;
  const double s = lp.objSign;
  if (*k >= 1 && F > 2 * *k) {
    for (;;) {
      // a. The new literals at their off values.
      for (int i = done; i < *k; ++i) P.fix(lits[i], false);
      done = *k;
      // b. Row checks.
      if (prop_rows_pass(ctx, &ctx->lpdata, ctx->feas_tol, ctx->zero_tol, nullptr, ctx->col_lb, ctx->col_ub) < 0) {
        status = RELAX_INFEASIBLE;
        break;
      }
      if (prop_rows_pass(ctx, &ctx->lpdata, ctx->feas_tol, ctx->zero_tol, nullptr, ctx->col_lb, ctx->col_ub) >= 0) {
        // c. The all-off relaxation.
        status = P.solve();
        *solved = 1;
      }
      // d.
      if (status != RELAX_OPTIMAL && status != RELAX_BASIC_OPTIMAL && status != RELAX_UNTRUSTED) break;
      double obj = 0.0;
      if (KXgetObjective(ctx->work_model, &obj) != 0) break;
      // e. Its point.
      if (status != RELAX_UNTRUSTED) *objOut = obj;
      const int tp = P.take_point(status, obj, fracCount, err);
      havePoint = true;
      if (tp != 0) break;
      // f. Members the fixings made fractional.
      const int before = *k;
      const double *x0 = ctx->node_lp.x;
      for (const BbEntry &e : entries) {
        const int c = e.index;
        if (!branchx::free_binary(ctx, c)) continue;
        const double f = frac_part(P.point[c]);
        if (!(f > 0.001 && f < 0.999) || !x0 || !(x0[c] == 0.0 || x0[c] == 1.0)) continue;
        lits.push_back(sg * e.value >= 0.0 ? c : -1 - c);
        fvals.push_back(P.redcost_value(c, e.value));
        ++*k;
      }
      // g. Otherwise one more member: a dear one listed at once, or a cheap one probed.
      if (*k == before) {
        int cheap = -1, dear = -1;
        double cheapV = 0.0, dearV = 0.0, cheapA = 0.0, dearA = 0.0;
        const double *rc = ctx->node_lp.reduced_costs;
        for (const BbEntry &e : entries) {
          const int c = e.index;
          if (!branchx::free_binary(ctx, c)) continue;
          const double f = frac_part(P.point[c]);
          if (!(f > 0.001 && f < 0.999)) continue;
          const double v = sg * e.value >= 0.0 ? P.point[c] : 1.0 - P.point[c];
          const double d = rc ? std::fabs(rc[c]) : 0.0;
          if (2.0 * d <= hi) {
            if (cheap < 0 || v < cheapV) cheap = c, cheapV = v, cheapA = e.value;
          } else if (dear < 0 || v > dearV) {
            dear = c, dearV = v, dearA = e.value;
          }
        }
        if (dear >= 0) {
          lits.push_back(sg * dearA >= 0.0 ? dear : -1 - dear);
          fvals.push_back(P.redcost_value(dear, dearA));
          ++*k;
        } else if (cheap >= 0) {
          const int lit = sg * cheapA >= 0.0 ? cheap : -1 - cheap;
          P.fix(lit, true);
          int st = status;
          if (prop_rows_pass(ctx, &ctx->lpdata, ctx->feas_tol, ctx->zero_tol, nullptr, ctx->col_lb, ctx->col_ub) < 0) {
            // The rows alone rule the member's on side out.
            st = RELAX_INFEASIBLE;
          } else {
            st = P.solve();
            *solved = 1;
          }
          status = st;
          if (st != RELAX_OPTIMAL && st != RELAX_BASIC_OPTIMAL && st != RELAX_UNTRUSTED && st != RELAX_INFEASIBLE &&
              st != RELAX_CUTOFF)
            break;
          double o = z;
          if (st != RELAX_INFEASIBLE && st != RELAX_CUTOFF) {
            if (KXgetObjective(ctx->work_model, &o) != 0) break;
            int frac = 0;
            const int tp2 = P.take_point(st, o, &frac, err);
            *fracCount = frac;
            if (tp2 == 1) break;
            if (tp2 == 2) st = RELAX_INFEASIBLE;
          }
          if (st == RELAX_INFEASIBLE || st == RELAX_CUTOFF) {
            lits.push_back(lit);
            fvals.push_back(s * 1e30);
            ++*k;
            break;
          }
          if (s * (o - z) * 5.0 <= hi) break;
          lits.push_back(lit);
          fvals.push_back(st == RELAX_UNTRUSTED ? z : o);
          ++*k;
          // The member's on fixing is undone; it is fixed off with the next round.
          const int j = cheap, kk = ip.colToInt[j];
          if (lit >= 0) {
            prop_int_lb_changed(&ctx->lpdata, j, ip.intLower[kk], P.savedLo[kk]);
            ip.intLower[kk] = P.savedLo[kk];
            const double v = 0.0;
            (void)node_modify_lower_bounds(ctx, 1, &j, &v);
          } else {
            prop_int_ub_changed(&ctx->lpdata, j, ip.intUpper[kk], P.savedUp[kk]);
            ip.intUpper[kk] = P.savedUp[kk];
            const double v = 1.0;
            (void)node_modify_upper_bounds(ctx, 1, &j, &v);
          }
        } else {
          break;
        }
      }
      // h.
      if (!(*k > done && F > 2 * *k)) break;
    }
  }
  (void)havePoint;
  // 4. The bounds as on entry.
  std::vector<int> idx(static_cast<size_t>(nint) + 1);
  std::vector<double> val(static_cast<size_t>(nint) + 1);
  (void)prop_apply_int_bounds(ctx, P.savedLo.data(), P.savedUp.data(), idx.data(), val.data(), 1);
  switch (status) {
    case RELAX_INFEASIBLE:
    case RELAX_CUTOFF: return -1;
    case RELAX_UNBOUNDED:
    case RELAX_NO_ANSWER: return -2;
    case KXERR_NOT_ENOUGH_MEMORY:
      *err = KXERR_NOT_ENOUGH_MEMORY;
      return -3;
    case KXERR_ITERATION_LIMIT_REACHED:
    case KXERR_USER_INTERRUPT:
      *err = status;
      return 0;
    case KXERR_TIME_LIMIT_REACHED:
      return ctx->has_time_limit && P.lastDeadline >= ctx->time_limit ? -3 : -4;
    default: return 0;
  }
}

int node_setrow_branch(BnbContext *ctx, int col, double frac, double z, const SbChildResult *sb, double infeasSum,
                       int isRoot, int *nodeIo, int *err) {
  (void)infeasSum;
  *err = 0;
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const double s = lp.objSign;
  const int n = lp.nCols, m = lp.nRows;
  const int node = *nodeIo;
  // 1./2.
  const double gap = std::fabs(s * z - ctx->incumbent_val);
  const float F1 = static_cast<float>(std::min(gap, std::fabs(z) + 1.0));
  const float F2 = static_cast<float>(std::min(0.99 * gap, 0.01 * (std::fabs(z) + 1.0)));
  if (ctx->tree_count != 0 || !ctx->node_lp.x || static_cast<int>(lp.rowMatrix.size()) < m) return 0;
  // 3. Estimates of the column split.
  const int kc = ip.colToInt[col];
  if (kc < 0) return 0;
  float eDown, eUp;
  if (sb && sb[0].valid) eDown = static_cast<float>(std::fabs(sb[0].objective - z));
  else eDown = (ip.costScoreB ? ip.costScoreB[kc] : 0.0f) * static_cast<float>(std::fabs(frac));
  if (sb && sb[1].valid) eUp = static_cast<float>(std::fabs(sb[1].objective - z));
  else eUp = (ip.costScoreA ? ip.costScoreA[kc] : 0.0f) * static_cast<float>(1.0 - std::fabs(frac));
  const float lo = std::min(eDown, eUp), hi = std::max(eDown, eUp);
  // 4. The column split is good enough.
  if ((hi > F2 / 100.0f || ((ctx->bnb_status == 3 || ctx->use_cutoff) && lo >= F1)) && !isRoot && lo >= 1e-6f &&
      ctx->objLatticeFlag == 0)
    return 0;
  // 5. The set row: the last one through col with more than two fractional members.
  if (ctx->root.nGub == 0 || !ctx->root.gubOfRow) return 0;
  int seen = 0, r = -1;
  branchx::for_column(ctx, col, [&](int i, double) {
    const int cls = lp.rowClass[i];
    if (cls != 15 && cls != 3) return;
    ++seen;
    if (ctx->root.gubOfRow[i] > 0 && fractional_members(ctx, i) > 2) r = i;
  });
  if (seen == 0 || r < 0) return 0;
  // 6. The branching column's literal first.
  const double sg = lp.rowClass[r] == 15 ? -1.0 : 1.0;
  const double a = branchx::row_coef(ctx, r, col);
  std::vector<int> lits;
  std::vector<double> fvals;
  try {
    lits.reserve(lp.rowMatrix[r].size() + 2);
    fvals.reserve(lp.rowMatrix[r].size() + 2);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  const bool onIsUp = sg * a > 0.0;
  lits.push_back(onIsUp ? col : -1 - col);
  fvals.push_back(z);
  int k = 1, count = 0, solved = 0;
  double objAll = z;
  const branchx::BasisKeeper keeper(ctx);
  // 7. The probe.
  (void)node_setrow_probe(ctx, r, z, hi, &k, lits, fvals, &objAll, &count, &solved, err);
  // 8.
  if (k <= 1 || *err) {
    if (solved) keeper.restore(node);
    return 0;
  }
  // 9. The column's own child that switches it on, from strong branching.  Strong
  // branching keeps its bound multiplied by the objective sense; the member values are
  // objectives in the model's sense (the leaves take s times them as their bounds), so a
  // maximising model's child would get the bound's negative and be cut off at once.
  const SbChildResult *on = sb ? (onIsUp ? &sb[1] : &sb[0]) : nullptr;
  fvals[0] = on && on->valid ? s * on->objective : z;
  // 10.
  if (solved) keeper.restore(node);
  int rr;
  if (k == 2) {
    rr = node_setrow_literal_children(ctx, node, count, 2, lits.data(), fvals.data(), objAll, z);
  } else {
    // 12. The extra literals: every other free member of the row off, and the slack.
    std::vector<char> mark(static_cast<size_t>(n) + 1, 0);
    for (int i = 0; i < k; ++i) mark[lit_col(lits[i])] = 1;
    std::vector<int> extras;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int c = e.index;
      const int kk = ip.colToInt[c];
      if (kk < 0 || ip.intLower[kk] == ip.intUpper[kk] || mark[c]) continue;
      extras.push_back(sg * e.value > 0.0 ? c : -1 - c);
    }
    const int sense = lp.rowSense[r];
    if ((sense == 1 || sense == -1) && !(lp.rowFlags[r] & 0x20u) && ctx->work_model->pachConTypes[r] != 'E')
      extras.push_back(n + r);
    rr = node_setrow_part_children(ctx, node, count, k, static_cast<int>(extras.size()), lits.data(),
                                   extras.data(), z, r);
  }
  // 13.
  *err = rr;
  if (rr == 0) return 3;
  return 0;
}
