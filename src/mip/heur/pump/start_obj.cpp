// The objective of the pump's first LP step on a model without cones.  When every
// unfixed integer column has a class whose rows allow rounding one way, the model costs
// are kept and each column is pushed towards its rounding side; otherwise the rows are
// rewarded for slack (integer columns charged by their coefficients, set rows pushing
// their members towards one chosen member).
#include <algorithm>
#include <cmath>

#include "mip/heur/pump/pump.h"

namespace {

bool up_class(int c) { return c == 3 || c == 17 || c == 21; }
bool down_class(int c) { return c == 4 || c == 18 || c == 22; }

}  // namespace

void heu_fp_start_objective(BnbContext *ctx, const double *x, double *c, const double *c0,
                            int *form) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows, nInt = ctx->ipdata.nIntCols;
  const double s = lp.objSign;
  *form = 0;
  for (int j = 0; j < n; ++j) c[j] = 0.0;
  bool allClassed = true;
  for (int k = 0; k < nInt && allClassed; ++k) {
    if (fp_fixed(ctx, k)) continue;
    const int cls = fp_class(ctx, fp_col(ctx, k));
    if (!up_class(cls) && !down_class(cls)) allClassed = false;
  }
  if (allClassed && x) {
    *form = 1;
    for (int k = 0; k < nInt; ++k) {
      if (fp_fixed(ctx, k)) continue;
      const int j = fp_col(ctx, k), cls = fp_class(ctx, j);
      const double f = fp_frac(x[j]);
      if (up_class(cls)) c[j] -= f * s;
      else c[j] += (1.0 - f) * s;
    }
    if (c0)
      for (int j = 0; j < n; ++j) c[j] += c0[j];
    return;
  }
  auto isInt = [&](int j) { return fp_int_index(ctx, j) >= 0; };
  for (int i = 0; i < m; ++i) {
    const int r = lp.rowSense[i], cls = fp_row_class(ctx, i);
    const bool setRow = cls == 3 || cls == 15;
    const auto &row = lp.rowMatrix[i];
    if (r == BB_SENSE_E) {
      if (!setRow || !x || row.empty()) continue;
      const double g = cls == 15 ? -1.0 : 1.0, w = s * g;
      auto dOf = [&](const BbEntry &e) { return g * e.value >= 0.0 ? x[e.index] : 1.0 - x[e.index]; };
      size_t chosen = 0;
      double best = dOf(row[0]);
      for (size_t p = 1; p < row.size(); ++p) {
        const double d = dOf(row[p]);
        if (d > best) {
          best = d;
          chosen = p;
        }
      }
      for (size_t p = 0; p < row.size(); ++p) {
        const int j = row[p].index;
        if (!isInt(j)) continue;
        const double d = dOf(row[p]), a = row[p].value;
        if (p == chosen && d >= 0.5) c[j] -= a * w;
        else if (d < 0.5) c[j] += a * w;
      }
      continue;
    }
    if (r != BB_SENSE_L && r != BB_SENSE_G) continue;
    if (cls == 16 || cls == 18 || cls == 24 || (fp_row_flags(ctx, i) & 0x2000u)) continue;
    if (setRow && x) {
      for (const BbEntry &e : row) {
        if (!isInt(e.index)) continue;
        const double d = r * e.value >= 0.0 ? x[e.index] : 1.0 - x[e.index];
        if (d < 0.5) c[e.index] += e.value * s * r;
      }
      continue;
    }
    double amax = 1.0;
    for (const BbEntry &e : row) amax = std::max(amax, std::fabs(e.value));
    for (const BbEntry &e : row)
      if (isInt(e.index)) c[e.index] += e.value * (r * s / amax);
  }
  if (!x && allClassed && c0)
    for (int j = 0; j < n; ++j) c[j] += c0[j];
}
