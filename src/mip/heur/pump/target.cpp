// Rounding of an LP point into a pump target: every integer column gets an integer by
// one of three modes (nearest with a random side on ties, up, down), set-row columns
// that keep sitting at one half are pushed to the other side, and binaries that switch
// a continuous partner follow that partner.
#include <algorithm>
#include <cmath>

#include "mip/heur/pump/pump.h"
#include "mip/prop/col_access.h"

void heu_round_lp_point(const BnbContext *ctx, const double *x, double *target, int all,
                        double theta, int mode, int *counters, const int *skip) {
  const int nInt = ctx->ipdata.nIntCols;
  const double tol = std::min(std::max(FP_ZERO_TOL, 1e-8), 1e-5);
  const bool stallRule = counters && ctx->col_set_row;
  for (int k = 0; k < nInt; ++k) {
    const int j = fp_col(ctx, k);
    const double v = x[j];
    if (skip && skip[j]) {
      target[k] = v;
      continue;
    }
    const int l = fp_lo(ctx, k), u = fp_up(ctx, k);
    if (l == u) {
      target[k] = l;
      continue;
    }
    if (!all && !fp_binary(ctx, k)) {
      target[k] = v;
      continue;
    }
    double c = std::max(v, ctx->col_lb[j]);
    c = std::min(c, ctx->col_ub[j]);
    double r = c >= -tol ? std::trunc(c + 0.5) : std::trunc(c - 0.5);
    const double d = std::fabs(c - r);
    const double f = d > 0.5 ? 1.0 - d : d;
    auto go_up = [&]() {
      if (c > r) r += 1.0;
    };
    auto go_down = [&]() {
      if (r > c) r -= 1.0;
    };
    if (f <= theta) {
      if (f > tol) {
        if (mode == 1) go_up();
        else if (mode == 2) go_down();
      }
    } else if (mode == 1) {
      if (f > tol) go_up();
    } else if (mode == 2) {
      if (f > tol) go_down();
    } else {
      target[k] = v;
      const double rho = fp_draw() - 0.3 + 0.3;
      if (rho >= 0.1) go_up();
      else go_down();
    }
    if (stallRule) {
      if (std::fabs(f - 0.5) <= 0.001 && ctx->col_set_row[j] != 0) {
        int s = counters[j];
        if (s >= 6) {
          if (r > c) r -= 1.0;
          else if (c > r) r += 1.0;
          s = 0;
        }
        counters[j] = s + 1;
      } else {
        counters[j] = 0;
      }
    }
    target[k] = std::min(std::max(r, static_cast<double>(l)), static_cast<double>(u));
  }
  // Binaries that switch a continuous partner follow it.
  const VubList &links = ctx->vub_rows;
  for (int t = 0; t < links.count; ++t) {
    const VubRecord &rec = links.records[t];
    const int y = rec.binary, z = rec.column;
    const int k = fp_int_index(ctx, y);
    if (k < 0 || fp_lo(ctx, k) != 0 || fp_up(ctx, k) != 1 || ctx->col_lb[z] != 0.0) continue;
    if (prop_col_length(&ctx->lpdata, y) != 2) continue;
    const double U = fp_link_bound(ctx, t);
    if (!(U > 0.0) || !(x[z] > tol && x[z] < U - tol)) continue;
    if (x[z] < U / 2.0 && target[k] == 1.0) target[k] = 0.0;
    else if (x[z] > U / 2.0 + tol && target[k] == 0.0) target[k] = 1.0;
  }
}
