// Column bounds implied by bound propagation over the model's linear rows.  Rows with
// quadratic or nonlinear parts take no part; the model's own bounds are not changed.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/prop/bb_lpdata.h"
#include "model/load_common.h"
#include "model/model.h"
#include "runtime/guard.h"

namespace {

constexpr int kMaxPasses = 11;

// A sum kept as a rounded value and the rounding errors it has dropped, so that
// taking one term back out recovers the rest of the sum even when that term is many
// orders of magnitude larger than the rest (a column bounded at 1e18 beside columns
// bounded at a few units would otherwise leave the rest rounded to 0).
struct ExactSum {
  double hi = 0.0, lo = 0.0;
  void add(double v) {
    const double s = hi + v;
    const double bp = s - hi;
    lo += (hi - (s - bp)) + (v - bp);
    hi = s;
  }
  double without(double v) const {
    ExactSum r = *this;
    r.add(-v);
    return r.hi + r.lo;
  }
};

struct Activity {
  ExactSum minFinite, maxFinite;  // sums of the finite contributions
  int minInf = 0, maxInf = 0;     // terms with an infinite contribution
};

Activity row_activity(const std::vector<BbEntry> &row, const double *lo, const double *up) {
  Activity a;
  for (const BbEntry &e : row) {
    const double l = lo[e.index], u = up[e.index];
    double v;
    if (prop_min_contrib(e.value, l, u, &v)) a.minFinite.add(v);
    else ++a.minInf;
    if (prop_max_contrib(e.value, l, u, &v)) a.maxFinite.add(v);
    else ++a.maxInf;
  }
  return a;
}

// Tightens the bounds of the columns of one row from its activity range: 1 when a
// bound moved by more than tol.  Every entry counts in the activity, but a column
// whose coefficient is at or below zeroTol gets no bound from the row: dividing by
// such a coefficient magnifies the rounding of the rest of the row beyond any use.
int tighten_row(const std::vector<BbEntry> &row, int sense, double b, const char *types,
                double intTol, double zeroTol, double tol, double *lo, double *up) {
  const Activity a = row_activity(row, lo, up);
  int changed = 0;
  for (const BbEntry &e : row) {
    const int j = e.index;
    const double c = e.value;
    if (!(std::fabs(c) > zeroTol)) continue;
    double ownMin, ownMax;
    const bool minOk = prop_min_contrib(c, lo[j], up[j], &ownMin);
    const bool maxOk = prop_max_contrib(c, lo[j], up[j], &ownMax);
    // Rest of the row without column j.
    const bool restMinFinite = a.minInf - (minOk ? 0 : 1) == 0;
    const bool restMaxFinite = a.maxInf - (maxOk ? 0 : 1) == 0;
    const double restMin = a.minFinite.without(minOk ? ownMin : 0.0);
    const double restMax = a.maxFinite.without(maxOk ? ownMax : 0.0);
    double newLo = -BB_INF, newUp = BB_INF;
    // c x_j <= b - restMin for 'L' and 'E' rows; c x_j >= b - restMax for 'G' and 'E'.
    if ((sense == BB_SENSE_L || sense == BB_SENSE_E) && restMinFinite) {
      const double r = (b - restMin) / c;
      if (c > 0) newUp = r;
      else newLo = r;
    }
    if ((sense == BB_SENSE_G || sense == BB_SENSE_E) && restMaxFinite) {
      const double r = (b - restMax) / c;
      if (c > 0) newLo = std::max(newLo, r);
      else newUp = std::min(newUp, r);
    }
    const bool integer = types && types[j] != 'C';
    if (integer) {
      if (newLo > -BB_ACT_INF) newLo = std::ceil(newLo - intTol);
      if (newUp < BB_ACT_INF) newUp = std::floor(newUp + intTol);
    }
    if (newLo > -BB_ACT_INF && newLo > lo[j] + tol) {
      lo[j] = newLo;
      changed = 1;
    }
    if (newUp < BB_ACT_INF && newUp < up[j] - tol) {
      up[j] = newUp;
      changed = 1;
    }
  }
  return changed;
}

int best_bounds(KXmodel model, double *padBestLB, double *padBestUB) {
  const double zeroTol =
      model->pMipOptions && model->pMipOptions->dZeroTol > 0 ? model->pMipOptions->dZeroTol : 1e-10;
  double intTol = 1e-6;
  (void)KXgetModelDouParameter(model, KX_DPARAM_MIP_INTTOL, &intTol);
  BbLpData data;
  // The rows keep all their entries: a coefficient of 1e-11 on a column bounded at
  // -1e12 moves the row's activity by 10, and leaving it out would derive bounds that
  // cut off points satisfying the row.
  int rc = prop_lpdata_build(model, 1, 0, &data, 0, 0, 0, 0.0, 0, 0);
  if (rc == 0) rc = prop_lpdata_mark_quadratic(model, &data);
  if (rc == 0) rc = prop_lpdata_mark_nlp(model, &data);
  if (rc == 0 && !prop_lpdata_ensure_rowmat(&data)) rc = KXERR_NOT_ENOUGH_MEMORY;
  if (rc) {
    prop_lpdata_free(&data);
    return rc;
  }
  const int n = model->nVars, m = data.nRows;
  std::vector<double> lo(data.lower.begin(), data.lower.begin() + n);
  std::vector<double> up(data.upper.begin(), data.upper.begin() + n);
  lo.push_back(0.0);
  up.push_back(0.0);
  const char *types = model->pachVarTypes;
  // Bounds tightened by less than this are left alone, so that the passes end.
  const double moveTol = 1e-9;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    int changed = 0;
    for (int i = 0; i < m; ++i) {
      const int sense = data.rowSense[static_cast<size_t>(i)];
      if (sense == BB_SENSE_N) continue;
      if (data.rowFlags2.size() > static_cast<size_t>(i) && (data.rowFlags2[i] & BB_ROW_NONLINEAR))
        continue;
      changed |= tighten_row(data.rowMatrix[static_cast<size_t>(i)], sense, data.rhs[static_cast<size_t>(i)],
                             types, intTol, zeroTol, moveTol, lo.data(), up.data());
    }
    // Crossing bounds mean the rows cannot be met; that is not reported here, and
    // the passes stop.
    bool crossed = false;
    for (int j = 0; j < n && !crossed; ++j) crossed = lo[j] > up[j] + 1e-6;
    if (!changed || crossed) break;
  }
  prop_lpdata_free(&data);
  if (padBestLB) std::memcpy(padBestLB, lo.data(), sizeof(double) * static_cast<size_t>(n));
  if (padBestUB) std::memcpy(padBestUB, up.data(), sizeof(double) * static_cast<size_t>(n));
  return 0;
}

}  // namespace

int mip_propagated_bounds(KXmodel model, double *lo, double *up) { return best_bounds(model, lo, up); }

KXAPI int KXgetBestBounds(KXmodel pModel, double *padBestLB, double *padBestUB) {
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (!padBestLB && !padBestUB) return 0;
  if (mdl_has_no_data(pModel)) return KXERR_INFORMATION_NOT_AVAILABLE;
  return run_guarded([&] { return best_bounds(pModel, padBestLB, padBestUB); });
}
