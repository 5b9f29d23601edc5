// The objective-bound cut from the strong-branching log of the root: with a single
// objective column, a two-term cut links it to a 0/1 branching column (the objective is
// at least the down child's bound at 0 and the up child's at 1); with several objective
// terms the best bound rises to the smaller child bound of the chosen column.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "mip/bnb.h"
#include "mip/sep/objcut.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_util.h"
#include "mip/tree/objective_bound_cut.h"

namespace {

// A child objective (sense-multiplied) raised to the next attainable objective value.
double round_child(const BnbContext *ctx, double o) {
  const double s = ctx->lpdata.objSign, base = ctx->lpdata.objConstant * s;
  if (std::fabs(o) > 1e8 || std::fabs(o - base) > 1e8) return o;
  const double tol = std::max(1e-4, ctx->int_tol);
  double R = o;
  const double period = ctx->obj_step, p1000 = 1000.0 * period;
  if (ctx->obj_improve_min > 0.0 && p1000 > 0.0 && p1000 == std::floor(p1000)) {
    const double d = (o - base) - (std::fabs(o - base) + 1.0) * 1e-6;
    const double k = std::ceil(d / period - tol);
    R = std::max(o, base + k * period);
  }
  if (ctx->objLatticeFlag) {
    const double origin = (ctx->lpdata.objConstant + ctx->objLatticeOffset) * s;
    const double t = o - origin;
    if (t > 0.0) {
      const double L = cut_lattice_ceil2(ctx->objLatticeA, ctx->objLatticeB, t);
      if (t < L) R = std::max(R, origin + L);
    }
  }
  return R;
}

}  // namespace

int bnb_objective_bound_cut(BnbContext *ctx, int node, const SbLog *log, int column, double z,
                            int depth) {
  (void)node;
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.objSign;
  if (!log || log->count <= 0 || (lp.objFlags & 0x10u) || ctx->obj_improve_min == 0.0) return 0;
  const int nObj = static_cast<int>(lp.objIndex.size());
  if (ctx->obj_improve_min > 0.0 && nObj > 1) {
    std::set<double> distinct(lp.objValue.begin(), lp.objValue.end());
    if (distinct.size() == 1) return 0;
  }
  // 2. The log: the chosen column's smaller child, and the leading entries.
  double v = s * z, bestE = 0.0, maxDown = s * z, maxUp = s * z;
  int kb = -1, kd = -1, ku = -1, kc = -1;
  std::vector<double> E(static_cast<size_t>(log->count), 0.0);
  for (int k = 0; k < log->count; ++k) {
    const SbLogEntry &e = log->entries[k];
    const double f = e.fraction;
    if (e.column == column) {
      kc = k;
      double m = 1e300;
      if (e.down.valid) m = std::min(m, s * e.down.objective);
      if (e.up.valid) m = std::min(m, s * e.up.objective);
      if (m < 1e300) v = m;
    }
    double est = 0.0;
    if (e.down.valid) est += (1.0 - f) * (round_child(ctx, e.down.objective * s) * s - z);
    if (e.up.valid) est += f * (round_child(ctx, e.up.objective * s) * s - z);
    E[static_cast<size_t>(k)] = est;
    if (kb < 0 || s * est > bestE) {
      kb = k;
      bestE = s * est;
    }
    if (e.down.valid && s * e.down.objective > maxDown) {
      maxDown = s * e.down.objective;
      kd = k;
    }
    if (e.up.valid && s * e.up.objective > maxUp) {
      maxUp = s * e.up.objective;
      ku = k;
    }
  }
  // 3. A single objective column.
  if (nObj == 1 && std::max(maxDown, maxUp) > s * z + (std::fabs(z) + 1.0) * 1e-5) {
    const double E1 = ku >= 0 ? s * E[static_cast<size_t>(ku)] : 0.0;
    const double E2 = kd >= 0 ? s * E[static_cast<size_t>(kd)] : 0.0;
    const double E3 = kb >= 0 ? s * E[static_cast<size_t>(kb)] : 0.0;
    const double c = lp.objValue[0];
    const double scale = std::fabs(c) > 1.0 ? std::fabs(c) : 1.0;
    if (std::max({E1, E2, E3}) > 0.0055625 * scale) {
      const int use = E1 > E2 && E1 > E3 ? ku : (E1 < E2 && E1 < E3 ? kd : kc);
      if (depth != 0) return 0;
      if (use >= 0) {
        const SbLogEntry &e = log->entries[use];
        const int j = e.column, xo = lp.objIndex[0];
        if (j >= 0 && j != xo && ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0 && e.floor == 0 &&
            e.fraction > 0.0f && e.down.valid && e.up.valid) {
          const double D = round_child(ctx, s * e.down.objective), U = round_child(ctx, s * e.up.objective);
          const double delta = U - D;
          int idx[2];
          double val[2];
          if (xo < j) {
            idx[0] = xo, val[0] = s * c, idx[1] = j, val[1] = -delta;
          } else {
            idx[0] = j, val[0] = -delta, idx[1] = xo, val[1] = s * c;
          }
          // Local guard: each "BOBJ" cut makes the root be solved
          // again; stop once the cuts stop raising the root objective (5 in a row with a
          // gain below 1e-4 relative) or after 100 cuts, so that the root cannot loop.
          const double zs = s * z;
          if (ctx->bobj_count > 0) {
            if (zs - ctx->bobj_last_z < 1e-4 * (std::fabs(zs) + 1.0)) ++ctx->bobj_stall;
            else ctx->bobj_stall = 0;
          }
          ctx->bobj_last_z = zs;
          if (ctx->bobj_stall >= 5 || ctx->bobj_count >= 100) goto several;
          int counter = 0;
          const int r = cut_add_cut(ctx, 1, -1, ctx->zero_tol, D - s * lp.objConstant, 2, idx, val,
                                    &counter, 0, nullptr, 0, "BOBJ");
          if (r == CUT_ADD_ADDED) {
            ++ctx->bobj_count;
            return 1;
          }
        }
      }
    } else if (depth != 0) {
      return 0;
    }
  }
several:
  // 4. Several objective terms: the best bound rises to the chosen column's smaller child.
  if (depth == 0 && std::fabs(v) < 1e8 && v > s * z + 0.01 * (std::fabs(z) + 1.0) && nObj > 1 &&
      ctx->tree_count == 0) {
    if (v > ctx->best_bound)
      (void)mip_set_best_bound(ctx, v, nullptr, 0, ctx->time_limit, 0, 0, 0);
    // The objective cut follows the raised bound; the result is the number it added.
    int one = 1, added = 0;
    (void)sep_objective_cut(ctx, 2, 0, 0, &one, &added, nullptr, nullptr, 0,
                            static_cast<unsigned>(ctx->cut_level_tree), 0, nullptr);
    return added;
  }
  return 0;
}
