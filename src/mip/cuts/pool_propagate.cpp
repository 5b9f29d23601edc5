// Propagation over the pool's inequality cuts: the minimum and maximum activity of each
// cut over the current bounds detect infeasibility, list cuts that can no longer be
// violated, give tighter column bounds and tighter coefficients of integer columns.
// Redundant cuts are deleted afterwards.  The scratch lists are sized to the pool.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/prop/propagate.h"
#include "mip/tree/node.h"
#include "model/model.h"

namespace {

bool is_int(const BnbContext *ctx, int j) {
  const BbIpData &ip = ctx->ipdata;
  return ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
}

bool finite_bound(const BnbContext *ctx, int j, double v) {
  if (is_int(ctx, j)) return v > -2147483646.0 && v < 2147483645.0;
  return std::fabs(v) < 1e28;
}

// Minimum and maximum side residuals of one cut: R = rhs - side, with the counts of
// finite terms.
struct Sides {
  double RL, RU;
  int N, NL, NU;
};

Sides residuals(const BnbContext *ctx, int nnz, const int *idx, const double *val, double rhs) {
  const KXmodel w = ctx->work_model;
  Sides s{rhs, rhs, 0, 0, 0};
  for (int q = 0; q < nnz; ++q) {
    const int j = idx[q];
    const double a = val[q], lb = w->padL[j], ub = w->padU[j];
    if (lb == ub) {
      s.RL -= a * lb;
      s.RU -= a * lb;
      continue;
    }
    ++s.N;
    const bool lf = finite_bound(ctx, j, lb), uf = finite_bound(ctx, j, ub);
    if (a > 0 ? lf : uf) {
      s.RL -= a * (a > 0 ? lb : ub);
      ++s.NL;
    }
    if (a >= 0 ? uf : lf) {
      s.RU -= a * (a >= 0 ? ub : lb);
      ++s.NU;
    }
  }
  return s;
}

// An upper bound q of an integer column rounded down; a q just below an integer (by
// rounding error, as 0.99999999999999944) keeps that integer on either side of zero.
double round_down(double q, double tolB, double intTol) {
  const double f = std::floor(q + intTol);
  return q <= f - tolB ? f - 1.0 : f;
}

double round_up(double q, double tolB, double intTol) {
  const double f = q >= 0 ? std::floor(q) : std::floor(q + intTol);
  return f + tolB <= q ? f + 1.0 : f;
}

}  // namespace

int cut_pool_tighten_bound(BnbContext *ctx, int code, double value, int *, int *fixed) {
  KXmodel w = ctx->work_model;
  const bool upper = code >= 0;
  const int j = upper ? code : -code - 1;
  if (j < 0 || j >= ctx->lpdata.nCols) return 1;
  const double tolU = std::max(1e-5, ctx->feas_tol);
  const double lb = w->padL[j], ub = w->padU[j];
  if (is_int(ctx, j)) {
    BnbChange c = BnbChange();
    c.index = j;
    int inf = 0;
    if (upper && value < ub && value >= lb) {
      c.kind = CHG_INT_UB;
      c.old = static_cast<int>(std::fmin(ub, 2147483646.0));
      c.new_ = static_cast<int>(value);
      (void)node_int_ub_set(&c, ctx, 0, 0, &inf);
      *fixed = 1;
    } else if (!upper && value > lb && value <= ub) {
      c.kind = CHG_INT_LB;
      c.old = static_cast<int>(std::fmax(lb, -2147483646.0));
      c.new_ = static_cast<int>(value);
      (void)node_int_lb_set(&c, ctx, 0, 0, &inf);
      *fixed = 1;
    } else {
      return 1;
    }
    if (w->padL[j] == w->padU[j]) ctx->cut_fix_count += 1;
    return inf ? -1 : 1;
  }
  // Continuous columns: only a bound that meets the other one is sent to the working
  // model; a smaller move is within the relaxation's own reach and is left out.  The
  // row activities follow the context's bounds, which propagation may have tightened
  // below the working model's: the activity update starts from those, and they take
  // the new bound too.
  if (upper) {
    if (value >= ub - tolU && value != lb) return 1;
    const double v = std::max(value, lb);
    if (v != lb || v < ctx->col_lb[j]) return 1;
    if (v < ctx->col_ub[j]) {
      prop_ub_changed(&ctx->lpdata, j, ctx->col_ub[j], v);
      ctx->col_ub[j] = v;
    }
    (void)node_modify_upper_bounds(ctx, 1, &j, &v);
  } else {
    if (value <= lb + tolU && value != ub) return 1;
    const double v = std::min(value, ub);
    if (v != ub || v > ctx->col_ub[j]) return 1;
    if (v > ctx->col_lb[j]) {
      prop_lb_changed(&ctx->lpdata, j, ctx->col_lb[j], v);
      ctx->col_lb[j] = v;
    }
    (void)node_modify_lower_bounds(ctx, 1, &j, &v);
  }
  *fixed = 1;
  return 1;
}

int cut_pool_propagate(BnbContext *ctx, int deleteRedundant, int deriveBounds, int *out, int *cutLimit) {
  if (out) *out = 0;
  KXmodel w = ctx->work_model;
  const int count = cut_pool_count(ctx);
  if (count == 0) return 0;
  const double tol = ctx->feas_tol, tolB = std::max(1e-8, tol), zt = ctx->zero_tol;
  const double intTol = std::max(1e-5, ctx->int_tol);
  // Scratch of the pool's size: the redundant cuts, then the deletion's own list.
  std::vector<int> redundant;
  redundant.reserve(static_cast<size_t>(count));
  std::vector<int> idx;
  std::vector<double> val;
  int result = 0;
  bool zeroMade = false;
  for (int k = 0; k < count; ++k) {
    int flags = 0, state = 0, cls = 0, nnz = 0;
    char sense = 0;
    double rhs = 0.0;
    pool_get_flags(w, 1, &k, &flags);
    const int *pi = nullptr;
    const double *pv = nullptr;
    pool_peek_cut(w, k, &state, &sense, &cls, &nnz, &pi, &pv, &rhs);
    if ((flags & (CUT_FLAG_SKIP | CUT_FLAG_MARKED | CUT_FLAG_CLIQUE)) || cls == CUT_CLASS_OBJ) continue;
    if (sense != 'L' && sense != 'G') continue;
    if (nnz <= 0 || !pi || !pv) continue;
    // Work on an 'L' copy: a 'G' cut is negated.
    const double sg = sense == 'L' ? 1.0 : -1.0;
    idx.assign(pi, pi + nnz);
    val.resize(static_cast<size_t>(nnz));
    for (int q = 0; q < nnz; ++q) val[q] = sg * pv[q];
    double b = sg * rhs;
    Sides sd = residuals(ctx, nnz, idx.data(), val.data(), b);
    const bool minFin = sd.NL == sd.N, maxFin = sd.NU == sd.N;
    if (minFin && sd.RL < -tol) return -1;
    if (minFin && maxFin && sd.RU - (std::fabs(sd.RL) + 1.0) * tol > sd.RL) return -1;
    if (maxFin && ((minFin && std::fabs(sd.RL - sd.RU) < zt) || sd.RU > tol)) {
      redundant.push_back(k);
      continue;
    }
    if (!minFin) continue;
    bool changed = false;
    for (int q = 0; q < nnz; ++q) {
      const int j = idx[q];
      const double a = val[q];
      double lb = w->padL[j], ub = w->padU[j];
      if (lb == ub || std::fabs(a) <= 1e-8) continue;
      const double own = a > 0 ? a * lb : a * ub;
      const double r = sd.RL + own;
      double qv = r / a;
      const bool intCol = is_int(ctx, j) || (ctx->lpdata.colFlags[j] & 8u);
      if (deriveBounds && a > 0) {
        const bool ubFin = finite_bound(ctx, j, ub);
        if ((qv < 1e8 && !ubFin) || qv < ub - (std::fabs(ub) + 1.0) * tol) {
          if (intCol) qv = round_down(qv, tolB, intTol);
          if (qv < lb - (std::fabs(qv) + 1.0) * tolB) return -1;
          if (qv < ub) {
            int fixedNow = 0;
            if (cut_pool_tighten_bound(ctx, j, qv, nullptr, &fixedNow) < 0) return -1;
            if (fixedNow) result = 1;
          }
        }
      } else if (deriveBounds && a < 0) {
        const bool lbFin = finite_bound(ctx, j, lb);
        if ((qv > -1e8 && !lbFin) || qv > lb + (std::fabs(lb) + 1.0) * tol) {
          if (intCol) qv = round_up(qv, tolB, intTol);
          if (qv > ub + (std::fabs(qv) + 1.0) * tolB) return -1;
          if (qv > lb) {
            int fixedNow = 0;
            // A lower bound: code -1 - j.
            if (cut_pool_tighten_bound(ctx, -1 - j, qv, nullptr, &fixedNow) < 0) return -1;
            if (fixedNow) result = 1;
          }
        }
      }
      // The residuals follow the new bounds of column j.
      lb = w->padL[j], ub = w->padU[j];
      sd = residuals(ctx, nnz, idx.data(), val.data(), b);
      if (sd.NL != sd.N) break;
      // Coefficient tightening of an integer column when the maximum side is finite.
      if (!is_int(ctx, j) || lb == ub || sd.NU != sd.N) continue;
      const double otherMax = (b - sd.RU) - (a >= 0 ? a * ub : a * lb);
      const double D = b - otherMax;
      double na = a, nb = b;
      bool cand = false;
      if (a < 0 && finite_bound(ctx, j, lb) && D - a * lb > a) {
        // Fewer negative units: the row at x_j = lb is unchanged, above it implied.
        na = std::min(0.0, D - a * lb);
        nb = b + (na - a) * lb;
        cand = true;
      } else if (a > 0 && finite_bound(ctx, j, ub) && a > a * ub - D) {
        // The row at x_j = ub is unchanged; below ub the rest is bounded by its maximum.
        na = std::max(0.0, a * ub - D);
        nb = b + (na - a) * ub;
        cand = true;
      }
      if (!cand) continue;
      if ((std::fabs(na) >= 1e8 && std::fabs(a) <= 10.0 * std::fabs(na)) ||
          std::fabs(std::fabs(na) - std::fabs(a)) <= (std::fabs(na) + 1.0) * 0.001)
        continue;
      if (std::fabs(na) < zt) na = 0.0;
      else if (std::fabs(na) < 1000.0 * zt) continue;
      if (pool_set_cut_coef(w, k, j, sg * na) != 0) continue;
      val[q] = na;
      if (nb != b) {
        const double stored = sg * nb;
        (void)pool_set_rhs(w, 1, &k, &stored);
        b = nb;
      }
      if (na == 0.0) zeroMade = true;
      changed = true;
      sd = residuals(ctx, nnz, idx.data(), val.data(), b);
    }
    if (changed) {
      pool_refresh_cut(w, k);
      result = 1;
    }
  }
  if (!redundant.empty() && deleteRedundant) {
    std::vector<int> list(redundant.size() + 1);
    int down = 0;
    const int d = cut_delete_keep_basis(ctx, list.data(), &down, cutLimit, ctx->node_lp.x, tol, redundant.data(),
                                        static_cast<int>(redundant.size()));
    if (d > 0 && out) *out = 0;
  }
  (void)zeroMade;  // zero coefficients stay as explicit zeros until the next compaction
  return result;
}
