// Reduced costs of the model's columns from a convex quadratic sub-model's solution.
// The sub-model writes each quadratic block in separable form through columns
// y = F x + shift defined by rows F x - y = -shift, and gives each y the bounds that the
// bounds of x imply.  At an optimum on a bound of x the solver may put that bound's
// multiplier on the implied bound of y instead: the sub-model's reduced costs of x are
// then zero where the model's are not.  Eliminating y through its row gives the
// model's Lagrangian, whose gradient in x_j is the sub-model's reduced cost of x_j plus
// -(a_kj / e_k) times the reduced cost of each defined column y_k, with a_kj the
// entry of x_j and e_k that of y_k in the defining row k.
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
