// Reduced costs and duals of the model's columns and rows from a convex quadratic
// sub-model's solution.
// The sub-model writes each quadratic block in separable form through columns
// y = F x + shift defined by rows F x - y = -shift, and gives each y the bounds that the
// bounds of x imply.  At an optimum on a bound of x the solver may put that bound's
// multiplier on the implied bound of y instead: the sub-model's reduced costs of x are
// then zero where the model's are not.  Eliminating y through its row gives the
// model's Lagrangian, whose gradient in x_j is the sub-model's reduced cost of x_j plus
// -(a_kj / e_k) times the reduced cost of each defined column y_k, with a_kj the
// entry of x_j and e_k that of y_k in the defining row k.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "global/qp_sub.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

struct Entry {
  int col;
  double val;
};

}  // namespace

int gop_qsub_fold_defined_reduced_costs(KXmodel sub, int n, int m, double *dj) {
  const LpNlpSolution *s = sub ? sub->pSolution : nullptr;
  if (!s || !s->padDj || !dj || sub->nCones > 0 || sub->nVars <= n || sub->nCons <= m ||
      s->nVarsCap < sub->nVars)
    return 0;
  try {
    // The appended rows, row-wise.
    std::vector<std::vector<Entry>> rows(static_cast<size_t>(sub->nCons - m));
    for (int j = 0; j < sub->nVars; ++j) {
      const int beg = sub->paiAcols[j], len = sub->panAcols ? sub->panAcols[j] : sub->paiAcols[j + 1] - beg;
      for (int k = beg; k < beg + len; ++k) {
        const int r = sub->paiArows[k];
        if (r >= m && r < sub->nCons && sub->padAcoef[k] != 0.0) rows[r - m].push_back(Entry{j, sub->padAcoef[k]});
      }
    }
    std::vector<double> add(static_cast<size_t>(n), 0.0);
    for (int r = m; r < sub->nCons; ++r) {
      if (sub->pachConTypes[r] != 'E') continue;
      // A defining row holds one appended column; the others are the model's.
      int y = -1, appended = 0;
      double e = 0.0;
      for (const Entry &a : rows[r - m])
        if (a.col >= n) {
          y = a.col;
          e = a.val;
          ++appended;
        }
      if (appended != 1 || s->padDj[y] == 0.0) continue;
      for (const Entry &a : rows[r - m])
        if (a.col < n) add[a.col] -= a.val / e * s->padDj[y];
    }
    for (int j = 0; j < n; ++j) dj[j] += add[j];
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

// A row with one linear entry and no quadratic terms also tightens its column's bound
// in the sub-model, and the solver may put the row's multiplier on that bound: the
// column then shows a reduced cost where the model's own bounds do not hold it, and the
// row a zero dual.  Such a multiplier moves back to the row when the column sits on the
// bound the row implies, the row implies a bound on that side, and the model's own bound
// on that side is not active.
int gop_qsub_singleton_row_duals(KXmodel m, const double *x, double *y, double *dj) {
  if (!m || !x || !y || !dj || m->nCons <= 0) return 0;
  try {
    const int n = m->nVars, rows = m->nCons;
    // An equality row whose slack the sub-model eliminated is there an inequality of its
    // other entries ('L' or 'G' by the slack's bound and sign), so the slack does not
    // count among its entries.
    std::vector<char> type(m->pachConTypes, m->pachConTypes + rows);
    std::vector<char> slack(static_cast<size_t>(n), 0);
    for (int k = 0; k < m->nQsubElim; ++k) {
      const int r = m->paiQsubElimRow[k], j = m->paiQsubElimCol[k];
      if (r < 0 || r >= rows || j < 0 || j >= n || !gop_qsub_elim_is_slack(m, j)) continue;
      type[r] = gop_qsub_slack_row_type(m, j);
      slack[j] = 1;
    }
    std::vector<int> count(static_cast<size_t>(rows), 0), col(static_cast<size_t>(rows), -1);
    std::vector<double> coef(static_cast<size_t>(rows), 0.0);
    for (int j = 0; j < n; ++j) {
      if (slack[j]) continue;
      const int beg = m->paiAcols[j], len = m->panAcols ? m->panAcols[j] : m->paiAcols[j + 1] - beg;
      for (int k = beg; k < beg + len; ++k) {
        const int r = m->paiArows[k];
        if (r < 0 || r >= rows || m->padAcoef[k] == 0.0) continue;
        if (col[r] != j) ++count[r];
        col[r] = j;
        coef[r] += m->padAcoef[k];
      }
    }
    for (int t = 0; t < m->nQCnnz; ++t)
      if (m->paiQCrows[t] >= 0 && m->paiQCrows[t] < rows) count[m->paiQCrows[t]] = 0;
    // Reduced costs are those of a minimisation after this sign.
    const double sg = m->nObjSense == KX_MAX ? -1.0 : 1.0;
    // A point of the barrier sits up to some 1e-7 of its size off the bounds it holds
    // (a column 1.4e-7 from the bound its row implies kept the row's multiplier).
    auto at = [](double v, double b) {
      return std::fabs(v - b) <= 1e-6 * std::max(1.0, std::fabs(b));
    };
    for (int r = 0; r < rows; ++r) {
      const int j = col[r];
      const double a = coef[r];
      if (count[r] != 1 || a == 0.0 || dj[j] == 0.0) continue;
      const char t = type[r];
      if (!at(x[j], m->padB[r] / a)) continue;
      // A positive reduced cost (minimising) holds the column from below.
      const bool fromBelow = sg * dj[j] > 0.0;
      const bool rowSide = t == 'E' || (fromBelow ? (a > 0 ? t == 'G' : t == 'L') : (a > 0 ? t == 'L' : t == 'G'));
      const bool ownBound = fromBelow ? at(x[j], m->padL[j]) : at(x[j], m->padU[j]);
      if (!rowSide || ownBound) continue;
      y[r] += dj[j] / a;
      dj[j] = 0.0;
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}
