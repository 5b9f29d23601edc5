// The start point of the nonlinear solver on a convex sub-model: the model's columns at
// the model's start point (0 without one), and each column the sub-model appended at
// the value its defining equality row gives there.
//
// The appended columns stand for linear forms of the model's columns (the factors of a
// quadratic part, tied to them by rows of coefficients that can reach 1e4 and more).
// Left at 0, they violate their rows by the size of those forms, and the solver's first
// steps, held back by the bounds of the model's columns, go to a restoration phase that
// lowers the violation by a percent or less per iteration: on a feasible convex model
// it was ended as locally infeasible.  From a point that meets those rows the solver
// keeps them met and solves the model in tens of iterations.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "global/qp_sub.h"
#include "model/model.h"

namespace {

struct Term {
  int col;
  double val;
};

}  // namespace

int gop_qsub_seed_start(KXmodel sub, KXmodel model) {
  if (!sub || !model || sub->nVars <= 0 || !sub->paiAcols || !sub->pachConTypes) return 0;
  try {
    const int n = sub->nVars, rows = sub->nCons, n0 = std::min(model->nVars, n);
    auto clip = [&](int j, double v) { return std::min(std::max(v, sub->padL[j]), sub->padU[j]); };
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    std::vector<char> known(static_cast<size_t>(n), 0);
    for (int j = 0; j < n0; ++j) {
      x[j] = clip(j, model->padVarStartPoint ? model->padVarStartPoint[j] : 0.0);
      known[j] = 1;
    }
    for (int j = n0; j < n; ++j) x[j] = clip(j, 0.0);
    if (n0 == n || rows <= 0) return 0;
    // The equality rows without quadratic terms, row-wise.
    std::vector<char> quadratic(static_cast<size_t>(rows), 0);
    for (int t = 0; t < sub->nQCnnz; ++t) {
      const int r = sub->paiQCrows[t];
      if (r >= 0 && r < rows) quadratic[r] = 1;
    }
    std::vector<std::vector<Term>> row(static_cast<size_t>(rows));
    for (int j = 0; j < n; ++j) {
      const int beg = sub->paiAcols[j], len = sub->panAcols ? sub->panAcols[j] : sub->paiAcols[j + 1] - beg;
      for (int k = beg; k < beg + len; ++k) {
        const int r = sub->paiArows[k];
        if (r < 0 || r >= rows || sub->pachConTypes[r] != 'E' || quadratic[r] || sub->padAcoef[k] == 0.0)
          continue;
        row[r].push_back(Term{j, sub->padAcoef[k]});
      }
    }
    // A row with one column not yet known gives that column its value; each value found
    // may leave another row with one unknown, so the rows are passed over until none is.
    std::vector<char> done(static_cast<size_t>(rows), 0);
    bool found = false;
    for (bool progress = true; progress;) {
      progress = false;
      for (int r = 0; r < rows; ++r) {
        if (done[r] || row[r].empty()) continue;
        int unknown = -1, count = 0;
        double a = 0.0, sum = 0.0;
        for (const Term &t : row[r]) {
          if (known[t.col]) {
            sum += t.val * x[t.col];
          } else if (t.col != unknown) {
            unknown = t.col;
            a += t.val;
            ++count;
          } else {
            a += t.val;
          }
        }
        if (count > 1) continue;
        done[r] = 1;
        if (count == 0 || a == 0.0) continue;
        const double v = (sub->padB[r] - sum) / a;
        if (!std::isfinite(v)) continue;
        x[unknown] = clip(unknown, v);
        known[unknown] = 1;
        found = progress = true;
      }
    }
    if (!found) return 0;
    return KXloadVarStartPoint(sub, x.data());
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
