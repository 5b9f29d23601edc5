// Crossover of LPs with far column bounds.  Clp takes bounds of 1e20 and more for
// infinite ones, while the model's infinity is 1e30: on the model as given it finds rays
// that such a bound stops, or ends at points beside it, and those ends are no answer.
// Such columns go to Clp scaled by a power of two (x_j = scale_j x'_j), which brings
// their bounds to 1e18 at most, where Clp keeps them.  The scaled data are far from
// those Clp is tuned for (entries grow by the scale), so an end on them is taken only
// when it is an optimum on the model as given: its point within the rows and bounds, its
// duals of the signs its basis asks for.  Any other end, and any verdict, comes from the
// solve on the model as given.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/msk/crossover.h"

namespace ipm {

namespace {

constexpr double kClpInfinite = 1e20;  // Clp's bounds from here on count as infinite
constexpr double kClpBound = 1e18;     // largest bound magnitude after the scaling
// Clp ends the process (an assertion) on a cost of 1e25 or more in its working copy,
// which the column scaling above can also produce (a cost of 1e20 on a column bounded
// at 1e25 grows to 1.7e27).  Costs from kClpCostTop on go to Clp divided by a power of
// two that brings them below it; the solution's duals are multiplied back.
constexpr double kClpCostTop = 1e20;

// Relative tolerance of the checks of a scaled end on the model as given: that of the
// crossover's simplex.
constexpr double kCheckTol = 1e-7;

// Moves res's column values and reduced costs between the columns of the model and the
// scaled ones: x' = x / scale, reduced costs times scale; back when `back`.
void scale_columns(Result &res, const std::vector<double> &scale, bool back) {
  const size_t n = scale.size();
  auto apply = [&](std::vector<double> &v, bool divide) {
    if (v.size() != n) return;
    for (size_t j = 0; j < n; ++j) v[j] = divide ? v[j] / scale[j] : v[j] * scale[j];
  };
  apply(res.x, !back);
  apply(res.slx, back);
  apply(res.sux, back);
  apply(res.snx, back);
}

// Whether v lies within [lo, up] of bound type t up to kCheckTol relative to 1 + size.
bool within(BoundType t, double lo, double up, double v, double size) {
  const double tol = kCheckTol * (1.0 + size);
  if ((t == kLower || t == kRanged || t == kFixed) && v < lo - tol) return false;
  if (t == kFixed) return v <= lo + tol;
  if ((t == kUpper || t == kRanged) && v > up + tol) return false;
  return true;
}

// Whether a dual value d (reduced cost of a column, or row dual y) has the sign its
// basis status allows (minimisation: d >= 0 at a lower bound, <= 0 at an upper one, 0
// when basic or between its bounds), up to kCheckTol relative to 1 + size.
bool dual_sign_ok(BasisStatus s, double d, double size) {
  const double tol = kCheckTol * (1.0 + size);
  switch (s) {
    case kFixedAt: return true;
    case kAtLower: return d >= -tol;
    case kAtUpper: return d <= tol;
    default: return std::fabs(d) <= tol;
  }
}

// An optimal basic end of the scaled solve, mapped back, is an optimum of p.
bool optimum_of(const Problem &p, const Result &r) {
  const size_t n = static_cast<size_t>(p.n), m = static_cast<size_t>(p.m);
  if (r.status != kOptimal || !r.hasBasis || r.x.size() != n || r.y.size() != m ||
      r.colStatus.size() != n || r.rowStatus.size() != m)
    return false;
  std::vector<double> act(m, 0.0), actSize(m, 0.0);
  for (int j = 0; j < p.n; ++j) {
    const double xj = r.x[static_cast<size_t>(j)];
    if (!std::isfinite(xj)) return false;
    if (!within(p.colType[j], p.blx[j], p.bux[j], xj, std::fabs(xj))) return false;
    double d = p.c[j], dSize = std::fabs(p.c[j]);
    if (!p.a.colStart.empty())
      for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
        const size_t i = static_cast<size_t>(p.a.rowIndex[k]);
        act[i] += p.a.value[k] * xj;
        actSize[i] += std::fabs(p.a.value[k] * xj);
        d -= p.a.value[k] * r.y[i];
        dSize += std::fabs(p.a.value[k] * r.y[i]);
      }
    if (!dual_sign_ok(r.colStatus[static_cast<size_t>(j)], d, dSize)) return false;
  }
  for (int i = 0; i < p.m; ++i) {
    const size_t u = static_cast<size_t>(i);
    if (!within(p.rowType[i], p.blc[i], p.buc[i], act[u], actSize[u])) return false;
    if (!dual_sign_ok(r.rowStatus[u], r.y[u], std::fabs(r.y[u]))) return false;
  }
  return true;
}

// Multiplies the duals, dual residual and objectives of res by f: those of a model
// whose costs were divided by f are those of the model as given.
void scale_duals(Result &res, double f) {
  for (std::vector<double> *v : {&res.y, &res.slc, &res.suc, &res.slx, &res.sux, &res.snx})
    for (double &d : *v) d *= f;
  res.dualInf *= f;
  res.primalObj *= f;
  res.dualObj *= f;
}

// The crossover of p with its costs within Clp's range: divided by a power of two when
// the largest reaches kClpCostTop (the basis and point do not change with the scale of
// the objective).  Costs that are not numbers are left to the barrier's answer.
int crossover_costs_in_range(const Problem &p, Result &res, bool fromPoint) {
  double size = 0.0;
  for (double c : p.c) {
    if (!std::isfinite(c)) return 0;
    size = std::max(size, std::fabs(c));
  }
  if (size < kClpCostTop) return crossover_as_given(p, res, fromPoint);
  int e = 0;
  std::frexp(size / kClpCostTop, &e);  // size / kClpCostTop < 2^e
  const double f = std::ldexp(1.0, e);
  Problem q = p;
  for (double &c : q.c) c /= f;
  q.cfix = p.cfix / f;
  scale_duals(res, 1.0 / f);
  if (int rc = crossover_as_given(q, res, fromPoint)) return rc;
  scale_duals(res, f);
  return 0;
}

}  // namespace

bool clp_scaled(const Problem &p, Problem &out, std::vector<double> &scale) {
  scale.assign(static_cast<size_t>(p.n), 1.0);
  bool any = false;
  for (int j = 0; j < p.n; ++j) {
    const BoundType t = p.colType[j];
    double big = 0.0;
    if (t == kLower || t == kRanged || t == kFixed) big = std::fabs(p.blx[j]);
    if (t == kUpper || t == kRanged) big = std::max(big, std::fabs(p.bux[j]));
    if (!(big >= kClpInfinite) || !std::isfinite(big)) continue;
    int e = 0;
    std::frexp(big / kClpBound, &e);  // big / kClpBound < 2^e
    scale[static_cast<size_t>(j)] = std::ldexp(1.0, e);
    any = true;
  }
  if (!any) return false;
  out = p;
  for (int j = 0; j < p.n; ++j) {
    const double f = scale[static_cast<size_t>(j)];
    if (f == 1.0) continue;
    out.blx[j] = p.blx[j] / f;
    out.bux[j] = p.bux[j] / f;
    out.c[j] = p.c[j] * f;
    if (!p.a.colStart.empty())
      for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) out.a.value[k] *= f;
  }
  return true;
}

int crossover(const Problem &p, const Options &, Result &res, bool fromPoint) {
  try {
    std::vector<double> scale;
    Problem scaled;
    if (!clp_scaled(p, scaled, scale)) return crossover_costs_in_range(p, res, fromPoint);
    Result given = res;
    scale_columns(res, scale, false);
    if (int rc = crossover_costs_in_range(scaled, res, fromPoint)) return rc;
    scale_columns(res, scale, true);
    if (optimum_of(p, res)) return 0;
    res = std::move(given);
    return crossover_costs_in_range(p, res, fromPoint);
  } catch (const std::bad_alloc &) {
    return 2001;
  }
}

}  // namespace ipm
