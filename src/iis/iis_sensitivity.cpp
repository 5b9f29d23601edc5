// The sensitivity filter of the deletion filter: rows whose dual price at the current
// optimal solution of the (still infeasible) working model is zero do not take part
// in the infeasibility and are dropped without a solve.  Under the largest violation norm a
// first pass also drops rows whose violation lies clearly below the largest one.
#include <algorithm>
#include <cmath>
#include <vector>

#include "iis/iis_work.h"
#include "model/solution.h"

namespace {

bool solution_covers(const LpNlpSolution *s, int rows, int cols) {
  return s && s->padY && s->padS && s->padDj && s->nConsHeld >= rows && s->nVarsHeld >= cols;
}

}  // namespace

// A row written with large coefficients carries a dual price smaller by the same
// factor, so a price is judged against the row's size: a row scaled by 1e4 whose price
// is 1e-8 still decides the infeasibility.
std::vector<double> iis_row_sizes(KXmodel model, int m, int n) {
  std::vector<double> size(static_cast<size_t>(m), 1.0);
  if (!model->paiAcols || !model->paiArows || !model->padAcoef) return size;
  for (int j = 0; j < n && j < model->nVars; ++j) {
    const int beg = model->paiAcols[j];
    const int end = model->panAcols ? beg + model->panAcols[j] : model->paiAcols[j + 1];
    for (int p = beg; p < end; ++p) {
      const int i = model->paiArows[p];
      if (i >= 0 && i < m) size[i] = std::max(size[i], std::fabs(model->padAcoef[p]));
    }
  }
  return size;
}

int iis_sensitivity_filter(KXmodel model, IisWork *w, int start, int *n_dropped) {
  IisResult *r = iis_result_of(model);
  const LpNlpSolution *s = model->pSolution;
  const int m = w->n_rows, n = w->n_cols;
  const int rowsNeeded = w->norm == IIS_NORM_INF_OBJ ? m + w->n_added_rows : m;
  if (!r || !solution_covers(s, rowsNeeded, n + w->n_added_cols)) return 0;
  // Zero prices prove a row free only at an optimal solution of the working model; the
  // prices a solver leaves at an infeasible end (the original-row and bound norms)
  // prove nothing, and dropping by them could leave a feasible set.
  if (!iis_solution_is_optimal(w)) return 0;
  double tol = 0.0;
  (void)KXgetModelDouParameter(model, KX_DPARAM_SOLVER_FEASTOL, &tol);
  int dropped = 0;

  if (w->norm == IIS_NORM_INF_OBJ && w->n_added_rows > 0) {
    for (int k = start; k < m; ++k) {
      IisRankEntry &e = w->row_list[k];
      if (e.state != -1) continue;
      const int row = e.index;
      const double d = std::fabs(s->padS[m + row]);
      const int pos = w->saved_row_types[row] == 'E' ? iis_eq_position(w, row) : -1;
      const bool eqFar = pos < 0 || std::fabs(s->padS[2 * m + pos]) > 10.0 * tol;
      if (!(d > 10.0 * tol && eqFar)) continue;
      (void)iis_drop_row(model, w, row);
      e.state = 0;
      ++dropped;
      --r->nActiveNodes;
      if (iis_logs_at(model, w, 3))
        iis_log(model, "\nNF-DELE_R(%07d), con_type=%c, senstv=%f, zstar=%f", row,
                w->saved_row_types[row], d, s->dPobj);
    }
  }

  // The dual pass; measure(k) gives the measure of entry k.
  std::vector<int> passDrops;
  auto dual_pass = [&](auto measure) -> int {
    for (int k = start; k < m; ++k) {
      IisRankEntry &e = w->row_list[k];
      if (e.state != -1 || measure(e.index) > tol) continue;
      e.state = 0;
      passDrops.push_back(k);
      --r->nActiveNodes;
      if (iis_drop_row(model, w, e.index)) return KXERR_INTERNAL_ERROR;
      if (iis_logs_at(model, w, 3)) iis_log(model, "\nSF-DELE_R(%7d)", e.index);
    }
    return 0;
  };
  int undecided = 0;
  for (int k = start; k < m; ++k)
    if (w->row_list[k].state == -1) ++undecided;
  const std::vector<double> size = iis_row_sizes(model, m, n);
  int rc = dual_pass([&](int row) { return size[row] * std::fabs(s->padY[row]); });
  const bool all = undecided > 0 && static_cast<int>(passDrops.size()) == undecided;
  if (!rc && all && (w->norm == IIS_NORM_ONE_BND || w->norm == IIS_NORM_ONE_ORG)) {
    // Every undecided row looked free: the prices say nothing here.  Undo the pass and
    // judge by a measure that also sees the elastic columns.
    for (int k : passDrops) {
      IisRankEntry &e = w->row_list[k];
      (void)iis_enforce_row(model, w, e.index);
      e.state = -1;
      ++r->nActiveNodes;
    }
    passDrops.clear();
    if (w->norm == IIS_NORM_ONE_ORG) {
      rc = dual_pass([](int) { return 1.0; });
    } else {
      rc = dual_pass([&](int row) {
        const char t = w->saved_row_types[row];
        double v = std::fabs(s->padY[row]);
        if ((t == 'L' || t == 'G' || t == 'E') && w->n_added_cols > 0) v += std::fabs(s->padDj[n + row]);
        if (t == 'E' && w->n_added_cols > 0) {
          const int pos = iis_eq_position(w, row);
          if (pos >= 0) v += std::fabs(s->padDj[n + m + pos]);
        }
        return size[row] * v;
      });
    }
  }
  dropped += static_cast<int>(passDrops.size());
  if (n_dropped) *n_dropped += dropped;
  return rc;
}
