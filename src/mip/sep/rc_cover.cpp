// Reduced-cost cover cuts ("COV") of one row c . x <= B.  Candidates are integer
// columns at a bound with a reduced cost that is large against the gap G between the
// incumbent and the relaxation: any two of a group of candidates whose reduced costs
// pairwise exceed G cannot both leave their bounds in a point that beats the incumbent
// (moving them costs more than G).  So at most one member of the group moves; members
// at the end that fills the row keep its room taken, and the other integer columns near
// their upper end form a cover of the room left.  Group members at the other end are
// lifted into the cover inequality: when one of them moves, the others stay and the
// room shrinks by its coefficient.
//
// The reduced costs bound the objective only within the bounds of the relaxation they
// come from, so the cuts are separated at the root only, where those bounds are global.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/implication.h"
#include "mip/sep/sep_pending.h"

using namespace sepimpl;

namespace {

// One entry of the row in normalised form: c >= 0 on X in [0, U] (X = x - l, or
// U - (x - l) when the raw coefficient is negative); rho is the normalised reduced cost.
struct Entry {
  int col;
  bool flip;
  double c, U, X, rho;
  bool eligible;
  bool cand = false, group = false, cover = false;
};

}  // namespace

int sep_redcost_cover_cuts(BnbContext *ctx, int limit, int *count, CutStats *stats, double vmin, int p, int len,
                           double b, const int *cols, const double *coefs, const double *x, const double *redcost,
                           const double *xLp, double lpObj, const double *lb, const double *ub) {
  if (!ctx || !count || !cols || !coefs || !x || !redcost || !xLp || !lb || !ub || len <= 0) return 0;
  if (ctx->tree_started || ctx->cut_node_depth != 0 || ctx->is_submip || !maps_ready(ctx)) return 0;
  const double I = ctx->incumbent_val;  // internal cutoff
  if (!(I < 1e30)) return 0;
  const BbLpData &lp = ctx->lpdata;
  const double sign = lp.objSign;
  Env E(ctx, nullptr, x);
  E.lb = lb;
  E.ub = ub;
  std::vector<Entry> R;
  R.reserve(static_cast<size_t>(len));
  double B = p * b;
  for (int q = 0; q < len; ++q) {
    const int j = cols[q];
    if (j < 0 || j >= E.n) return 0;
    if (lb[j] < -1e8 || ub[j] > 1e8) return 0;
    const double a = p * coefs[q];
    if (a == 0.0) continue;
    Entry e{j, a < 0.0, std::fabs(a), ub[j] - lb[j], x[j] - lb[j], sign * redcost[j], E.integer_like(j)};
    // Slack at minimum activity.
    B -= a * lb[j];
    if (a < 0.0) B -= a * e.U;
    // Candidates: at a bound of the relaxation the reduced costs belong to, with a
    // reduced cost that moving off the bound pays.
    if (e.eligible) {
      const bool atZero = xLp[j] == 0.0 && lb[j] == 0.0 && e.rho > 1e-4;
      const bool atOne = xLp[j] == 1.0 && ub[j] == 1.0 && e.rho < -1e-4;
      e.cand = atZero || atOne;
    }
    if (e.flip) e.X = e.U - e.X, e.rho = -e.rho;
    R.push_back(e);
  }
  std::vector<int> cand;
  double D1 = 0.0, D2 = 0.0;
  for (size_t k = 0; k < R.size(); ++k) {
    if (!R[k].cand) continue;
    cand.push_back(static_cast<int>(k));
    const double d = std::fabs(R[k].rho);
    if (d > D1) D2 = D1, D1 = d;
    else if (d > D2) D2 = d;
  }
  if (cand.size() < 2) return 0;
  const double G = std::fabs(I - sign * lpObj);
  const double phi = ctx->obj_improve_min <= 0.0 && G / (std::fabs(I) + 1.0) < 1e-4 ? 0.9 : 0.99;
  if ((D1 + D2) * phi < G) return 0;
  auto rho = [&](int k) { return std::fabs(R[static_cast<size_t>(k)].rho); };
  // The group: a prefix of the candidates by falling |rho| in which neighbours conflict.
  std::vector<int> order;
  for (int k : cand)
    if ((D1 + rho(k)) * phi >= G) order.push_back(k);
  std::stable_sort(order.begin(), order.end(), [&](int s, int t) { return rho(s) > rho(t); });
  size_t gsize = order.empty() ? 0 : 1;
  while (gsize < order.size() && (rho(order[gsize - 1]) + rho(order[gsize])) * phi > G) ++gsize;
  if (gsize >= 2) {
    // The last member may give its place to a later candidate that still conflicts with
    // it (and so with every member before it).
    for (size_t q = gsize; q < order.size(); ++q) {
      const Entry &t = R[static_cast<size_t>(order[gsize - 1])];
      const Entry &u = R[static_cast<size_t>(order[q])];
      if (!((std::fabs(t.rho) + std::fabs(u.rho)) * phi >= G)) continue;
      if ((t.rho > 0.0 && u.rho < 0.0) || (t.rho < 0.0 && u.rho < 0.0 && t.c < u.c))
        std::swap(order[gsize - 1], order[q]);
    }
  }
  // Members at the end that fills the row (F) and at the other end (Lp).
  int nF = 0;
  double CF = 0.0, cmax = 0.0;
  std::vector<int> F, Lp;
  for (size_t q = 0; q < gsize; ++q) {
    Entry &e = R[static_cast<size_t>(order[q])];
    e.group = true;
    if (e.rho <= 0.0) {
      F.push_back(order[q]);
      ++nF;
      CF += e.c * e.U;
      cmax = std::max(cmax, e.c * e.U);
    } else {
      Lp.push_back(order[q]);
    }
  }
  if (nF <= 1) return 0;
  double Bp = B - CF;
  double XS = 0.0, CU = 0.0, US = 0.0;
  auto join = [&](Entry &e) {
    e.cover = true;
    XS += e.X, CU += e.c * e.U, US += e.U;
  };
  for (Entry &e : R)
    if (!e.group && e.eligible && e.X > 0.5 * e.U) join(e);
  const double tol = std::max(1e-5, ctx->feas_tol);
  const double eps = (std::fabs(Bp) + 1.0) * tol;
  double T = cmax + eps + Bp;
  if (CU < cmax + Bp + eps && nF > 2) {
    // Members of large coefficient join the cover, so that the member that may leave the
    // rest of F is a small one.
    double V = -1.0;
    for (int k : F) {
      const Entry &e = R[static_cast<size_t>(k)];
      const double v = e.c * e.U;
      if (e.rho < 0.0 && Bp + eps + v < CU && v > V) V = v;
    }
    int small = 0;
    for (int k : F)
      if (R[static_cast<size_t>(k)].rho < 0.0 && R[static_cast<size_t>(k)].c * R[static_cast<size_t>(k)].U <= V) ++small;
    if (V >= 0.0 && small >= 2) {
      std::vector<int> keep;
      for (int k : F) {
        Entry &e = R[static_cast<size_t>(k)];
        if (e.rho < 0.0 && e.c * e.U > V) {
          e.group = false;
          join(e);
          Bp += e.c * e.U;
        } else {
          keep.push_back(k);
        }
      }
      F.swap(keep);
      T = V + eps + Bp;
    } else {
      T = cmax + eps + Bp;
    }
  }
  if (CU < T) {
    int best = -1;
    for (size_t k = 0; k < R.size(); ++k) {
      const Entry &e = R[k];
      if (e.group || e.cover || !e.eligible || e.U != 1.0 || !(e.X > tol) || !(T < e.c * e.U + CU)) continue;
      if (best < 0 || e.X - e.U > R[static_cast<size_t>(best)].X - R[static_cast<size_t>(best)].U)
        best = static_cast<int>(k);
    }
    if (best >= 0) join(R[static_cast<size_t>(best)]);
  }
  if (!(T < CU)) return 0;
  double Q = XS + 1.0 - US;
  if (Q < vmin) {
    int drop = -1;
    for (size_t k = 0; k < R.size(); ++k) {
      const Entry &e = R[k];
      if (!e.cover || !(e.X < e.U - tol) || !(T < CU - e.c * e.U)) continue;
      if (drop < 0 || e.X - e.U < R[static_cast<size_t>(drop)].X - R[static_cast<size_t>(drop)].U)
        drop = static_cast<int>(k);
    }
    if (drop >= 0) {
      Entry &e = R[static_cast<size_t>(drop)];
      e.cover = false;
      XS -= e.X, CU -= e.c * e.U, US -= e.U;
      Q = XS + 1.0 - US;
    }
  }
  if (!(Q > vmin)) return 0;
  // The cover inequality sum_C X <= US - 1 on the columns, with the lifted members.
  CutBuilder cut(ctx);
  cut.rhs = US - 1.0;
  auto put = [&](const Entry &e, double a) {
    // a X with X = x - l, or X = u - x for a flipped entry.
    if (e.flip) {
      cut.add(e.col, -a);
      cut.rhs -= a * ub[e.col];
    } else {
      cut.add(e.col, a);
      cut.rhs += a * lb[e.col];
    }
  };
  std::vector<const Entry *> coverCols;
  bool unit = true;
  for (const Entry &e : R)
    if (e.cover) {
      put(e, 1.0);
      coverCols.push_back(&e);
      unit = unit && e.U == 1.0;
    }
  const int nc = static_cast<int>(coverCols.size());
  if (!Lp.empty() && nc >= 2 && nc <= 99 && unit) {
    std::vector<double> w;
    for (const Entry *e : coverCols) w.push_back(e->c * e->U);
    std::sort(w.begin(), w.end());
    std::vector<double> prefix(w.size() + 1, 0.0);
    for (size_t q = 0; q < w.size(); ++q) prefix[q + 1] = prefix[q] + w[q];
    for (int k : Lp) {
      const Entry &e = R[static_cast<size_t>(k)];
      if (e.U != 1.0) continue;  // the lifting below holds for one unit of movement
      int mm = 0;
      while (mm < nc && prefix[static_cast<size_t>(mm) + 1] <= Bp - e.c + eps) ++mm;
      if (mm + 1 < US - 0.5) put(e, US - (mm + 1));
    }
  }
  const double viol = cut.activity(x) - cut.rhs;
  if (!(viol > vmin)) return 0;
  const int got = cut_add_cut(ctx, limit, 1, ctx->zero_tol, cut.rhs, cut.size(), cut.idx.data(), cut.val.data(),
                              count, 0, nullptr, 0, "COV");
  if (got != CUT_ADD_ADDED) return 0;
  stat_add(stats, STAT_COV, 1);
  return 1;
}

int sep_knapsack_cover_row(BnbContext *ctx, SepCall *call) {
  if (!ctx || !call || !call->count || call->len <= 0) return 0;
  const NodeLpSolution &s = ctx->node_lp;
  if (!s.reduced_costs || !s.x || s.n < ctx->lpdata.nCols) return 0;
  Env E(ctx, call->work, call->x);
  if (!E.ok()) return 0;
  return sep_redcost_cover_cuts(ctx, call->limit, call->count, call->stats, call->tol, call->direction < 0 ? -1 : 1,
                                call->len, call->rhs, call->cols, call->coefs, call->x, s.reduced_costs, s.x, s.objective,
                                E.lb, E.ub);
}
