// Mixed-integer rounding of a path row: the aggregated row is put in bound form (every
// column shifted to its lower bound, a column bounded only above reflected, the slacks
// of '>=' rows turned into their non-negative form), rounded by the shared rounding
// routine, and the cut is written back over the row's columns and slacks.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/flow_internal.h"
#include "mip/sep/flow/path_flow.h"
#include "mip/sep/mir.h"
#include "mip/sep/row_sep.h"

int flow_path_mir(BnbContext *ctx, CutWorkspace *work, const PathRow &row, const double *x, const double *slack,
                  double minEff, PathRow *cut) {
  if (!ctx || !work || !x || !cut || !work->lb || !work->ub) return 0;
  flowsep::View v(ctx, work);
  std::vector<int> idx;
  std::vector<double> coefs;
  for (size_t i = 0; i < row.idx.size(); ++i) {
    const int j = row.idx[i];
    if (!(std::fabs(row.coef[i]) > v.zeroTol)) continue;
    if (j >= v.n) {
      // Only model-row slacks have values and bounds at hand here.
      if (j - v.n >= v.m) return 0;
    } else if (v.fixed(j)) {
      continue;
    } else {
      // The rounding is checked on integer columns that start at zero only.
      if (v.integer(j) && v.lb[j] != 0.0) return 0;
      if (v.lb[j] <= -1e28 && !(v.lb[j] <= -1e30 && v.ub[j] < 1e28)) return 0;
    }
    idx.push_back(j);
    coefs.push_back(row.coef[i]);
  }
  const int K = static_cast<int>(idx.size());
  if (K == 0) return 0;
  // Fixed columns of the row leave their share in the right-hand side.
  double rhs = row.rhs;
  for (size_t i = 0; i < row.idx.size(); ++i) {
    const int j = row.idx[i];
    if (j < v.n && v.fixed(j) && std::fabs(row.coef[i]) > v.zeroTol) rhs -= row.coef[i] * v.lb[j];
  }
  std::vector<double> ranges(static_cast<size_t>(K)), out(static_cast<size_t>(K));
  std::vector<double> scratch(static_cast<size_t>(std::max(8 * K, 64)));
  // The bound form moves lower bounds and LP values of reflected columns for the length
  // of the rounding; both are restored before the cut is read back.
  double *lbm = const_cast<double *>(v.lb);
  double *xm = const_cast<double *>(x);
  const int ok = gmry_to_bound_form(ctx, lbm, v.ub, xm, ranges.data(), &rhs, K, idx.data(), coefs.data(), 1, v.n);
  int sense = 0;
  double crhs = 0.0;
  if (ok)
    mir_round_row(ctx, nullptr, K, coefs.data(), xm, slack, lbm, rhs, row.sense, ranges.data(), out.data(), &crhs,
                  idx.data(), &sense, ctx->cut_tol, minEff, scratch.data(), static_cast<int>(scratch.size()), 0, 0);
  gmry_restore_bound_form(ctx, lbm, v.ub, xm, ranges.data(), K, idx.data(), nullptr, v.n);
  if (!ok || sense == 0 || !std::isfinite(crhs)) return 0;
  gmry_from_bound_form(ctx, v.n, v.m, v.lb, v.ub, &crhs, K, idx.data(), out.data());
  if (!std::isfinite(crhs) || std::fabs(crhs) >= 1e28) return 0;
  cut->idx.clear();
  cut->coef.clear();
  for (int i = 0; i < K; ++i)
    if (std::fabs(out[static_cast<size_t>(i)]) > v.zeroTol)
      cut->idx.push_back(idx[static_cast<size_t>(i)]), cut->coef.push_back(out[static_cast<size_t>(i)]);
  cut->rhs = crhs;
  cut->sense = sense > 0 ? 1 : -1;
  return cut->idx.empty() ? 0 : 1;
}
