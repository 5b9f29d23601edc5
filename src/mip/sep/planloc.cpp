// Plant-location cuts.  A row s * (sum a_j x_j + a_y y) <= s * b with |a_j| = 1 for the
// assignments and one plant column y implies, for binary literals, that no assignment
// literal can be 1 while the plant literal is 0: l_j + l_y <= 1 with l = x or 1 - x by
// the sign of the coefficient.  For sum x_j <= M y this is x_j <= y.  The argument needs
// every column of a cut in [0, 1] and the plant integral; other rows give no cut.
#include "mip/sep/planloc.h"

#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "model/model.h"

namespace {

bool in_unit_box(const BnbContext *ctx, int j) {
  const double *lb = cut_sep_lb(ctx), *ub = cut_sep_ub(ctx);
  return lb && ub && j >= 0 && j < ctx->lpdata.nCols && lb[j] >= 0.0 && ub[j] <= 1.0;
}

bool is_integer(const BnbContext *ctx, int j) {
  const BbIpData &ip = ctx->ipdata;
  return ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
}

}  // namespace

int sep_planloc_pair_valid(const BnbContext *ctx, int len, const int *cols, const double *coefs, double s,
                           double rhs, int unit, int plant) {
  const double *lbs = cut_sep_lb(ctx), *ubs = cut_sep_ub(ctx);
  if (!lbs || !ubs) return 0;
  double act = 0.0;
  for (int k = 0; k < len; ++k) {
    const double a = s * coefs[k];
    const int j = cols[k];
    if (k == unit || k == plant) {
      act += a >= 0.0 ? a : 0.0;
      continue;
    }
    const double lo = lbs[j], hi = ubs[j];
    const double t = a >= 0.0 ? lo : hi;
    if (std::fabs(t) >= 1e28) return 0;
    act += a * t;
  }
  const double b = s * rhs;
  return act > b + 1e-9 * (1.0 + std::fabs(b)) ? 1 : 0;
}

int sep_planloc_cuts(BnbContext *ctx, int cutLimit, int len, const int *cols, const double *coefs,
                     const double *x, int *count, double vmin, int senseValue, double rhs) {
  if (!ctx || len <= 0 || !cols || !coefs || !x || !count) return 0;
  const double s = senseValue >= 0 ? 1.0 : -1.0;
  int plant = -1, bestUnit = -1;
  double bestLit = -1.0;
  for (int i = 0; i < len; ++i) {
    if (std::fabs(coefs[i]) != 1.0) {
      if (plant >= 0) return 0;  // two plant columns: not a plant-location row
      plant = i;
      continue;
    }
    const int j = cols[i];
    const double lit = s * coefs[i] >= 0.0 ? x[j] : 1.0 - x[j];
    if (lit > bestLit) {
      bestLit = lit;
      bestUnit = i;
    }
  }
  if (plant < 0 || bestUnit < 0) return 0;
  const int y = cols[plant];
  // The literal argument needs 0-1 ranges and an integral plant.
  if (!in_unit_box(ctx, y) || !is_integer(ctx, y)) return 0;
  const bool plainY = s * coefs[plant] >= 0.0;
  const double litY = plainY ? x[y] : 1.0 - x[y];
  if (bestLit + litY <= 1.0 + vmin) return 0;
  const std::vector<unsigned> &flags = ctx->lpdata.colFlags;
  auto inClique = [&](int j) {
    return j >= 0 && j < static_cast<int>(flags.size()) && (flags[j] & SEP_COL_IN_CLIQUE_CUT) != 0;
  };
  int added = 0;
  for (int i = 0; i < len; ++i) {
    if (i == plant || std::fabs(coefs[i]) != 1.0) continue;
    const int j = cols[i];
    if (inClique(j) && inClique(y)) continue;
    if (!in_unit_box(ctx, j) || !sep_planloc_pair_valid(ctx, len, cols, coefs, s, rhs, i, plant)) continue;
    const bool plainJ = s * coefs[i] >= 0.0;
    const double litJ = plainJ ? x[j] : 1.0 - x[j];
    if (litJ + litY <= 1.0 + vmin) continue;
    const double cj = plainJ ? 1.0 : -1.0, cy = plainY ? 1.0 : -1.0;
    const double rhs = 1.0 - (plainJ ? 0.0 : 1.0) - (plainY ? 0.0 : 1.0);
    int idx[2];
    double val[2];
    if (j < y) {
      idx[0] = j, val[0] = cj, idx[1] = y, val[1] = cy;
    } else {
      idx[0] = y, val[0] = cy, idx[1] = j, val[1] = cj;
    }
    const int r = cut_add_cut(ctx, cutLimit, 1, ctx->zero_tol, rhs, 2, idx, val, count, 0, nullptr, 0,
                              "PLANLOC");
    if (r != CUT_ADD_ADDED) return -1;
    ++added;
  }
  return added > 0 ? 1 : 0;
}
