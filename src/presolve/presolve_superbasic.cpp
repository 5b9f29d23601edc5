// Superbasic columns of a postsolved basis made basic in place of a basic row.
#include <cmath>
#include <new>
#include <vector>

#include "env/options/lp_options.h"
#include "model/model.h"
#include "model/queries.h"
#include "model/solution.h"
#include "presolve/presolve_unwind.h"

namespace {
constexpr double kInf = 1e30;
}  // namespace

// The undo records may leave a column between its bounds (superbasic) while a row it
// meets keeps its slack basic: a merged column split into parts of which one lands off
// its bounds beside a row that the split leaves tight, or a column whose bound presolve
// dropped as implied that the reduced model held free at zero.  The point is then no
// basic solution of the basis.  A superbasic column has a zero reduced cost, as has
// every basic row's dual, so the two may trade statuses without touching the duals:
//  - a row that is tight at the point trades as it is;
//  - a column of that one row alone moves to make the row tight, provided the move
//    keeps it within its bounds and changes the objective within the tolerance.
// Failing both, a column whose rows are all basic moves onto a bound when their slacks
// can take the move.
// The trade keeps the basis regular when the column is the row's only entry among the
// basic and the entering columns, or when the row is the column's only one.
void pre_pivot_superbasics(KXmodel model) {
  LpNlpSolution *sol = model->pSolution;
  if (!sol || !sol->panCstatus || !sol->panRstatus || !sol->padX || !sol->padS ||
      !model->pLpOptions || model->nNLPobj > 0 || model->nNLPnnz > 0)
    return;
  int nq = 0;
  if (KXgetDimensions(model, nullptr, nullptr, nullptr, nullptr, &nq, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr) != 0 || nq > 0)
    return;
  const int n = model->nVars, m = model->nCons;
  const double tolP = model->pLpOptions->dFeasTol, tolD = model->pLpOptions->dOptTol;
  int *cs = sol->panCstatus, *rs = sol->panRstatus;
  double *x = sol->padX, *s = sol->padS;
  std::vector<int> basicIn;
  try {
    basicIn.assign(m, 0);
  } catch (const std::bad_alloc &) {
    return;
  }
  auto col = [&](int j, int *b, int *e) {
    *b = model->paiAcols[j];
    *e = *b + mdl_col_length(model, j);
  };
  for (int j = 0; j < n; ++j) {
    if (cs[j] < 0) continue;
    int b, e;
    col(j, &b, &e);
    for (int q = b; q < e; ++q)
      if (model->padAcoef[q] != 0.0) ++basicIn[model->paiArows[q]];
  }
  for (int j = 0; j < n; ++j) {
    if (cs[j] != KX_BASTYPE_SBAS) continue;
    const double L = model->padL[j], U = model->padU[j], cj = model->padC[j];
    if (sol->padDj && std::fabs(sol->padDj[j]) > tolD) continue;
    int b, e;
    col(j, &b, &e);
    int entries = 0;
    for (int q = b; q < e; ++q)
      if (model->padAcoef[q] != 0.0) ++entries;
    int pick = -1;
    double newX = x[j];
    for (int q = b; q < e && pick < 0; ++q) {
      const int i = model->paiArows[q];
      const double a = model->padAcoef[q];
      const char t = model->pachConTypes[i];
      if (a == 0.0 || rs[i] < 0 || (t != 'L' && t != 'G' && t != 'E')) continue;
      if (entries > 1 && basicIn[i] > 0) continue;
      const double si = s[i];  // b_i less the row's activity
      if (std::fabs(si) <= tolP * std::fmax(1.0, std::fabs(model->padB[i]))) {
        pick = i;
      } else if (entries == 1) {
        const double v = x[j] + si / a;
        const bool inside = (L <= -kInf || v >= L) && (U >= kInf || v <= U);
        if (inside && std::fabs(cj * (v - x[j])) <= tolD) {
          pick = i;
          newX = v;
        }
      }
    }
    if (pick < 0) {
      // All rows basic: the column may instead move onto a bound that keeps each of
      // them within its sides, their slacks taking up the move.
      for (double bound : {std::fabs(x[j] - L) <= std::fabs(x[j] - U) ? L : U,
                           std::fabs(x[j] - L) <= std::fabs(x[j] - U) ? U : L}) {
        if (std::fabs(bound) >= kInf) continue;
        const double move = bound - x[j];
        bool fits = std::fabs(cj * move) <= tolD;
        for (int q = b; q < e && fits; ++q) {
          const int i = model->paiArows[q];
          const double a = model->padAcoef[q];
          if (a == 0.0) continue;
          const double si = s[i] - a * move, tol = tolP * std::fmax(1.0, std::fabs(model->padB[i]));
          const char t = model->pachConTypes[i];
          fits = rs[i] >= 0 && ((t == 'L' && si >= -tol) || (t == 'G' && si <= tol));
        }
        if (!fits) continue;
        for (int q = b; q < e; ++q) s[model->paiArows[q]] -= model->padAcoef[q] * move;
        x[j] = bound;
        cs[j] = bound == L ? KX_BASTYPE_ATLO : KX_BASTYPE_ATUP;
        break;
      }
      continue;
    }
    if (newX != x[j]) {
      s[pick] = 0.0;
      x[j] = newX;
    }
    cs[j] = KX_BASTYPE_BAS;
    rs[pick] = KX_BASTYPE_ATLO;
    for (int q = b; q < e; ++q)
      if (model->padAcoef[q] != 0.0) ++basicIn[model->paiArows[q]];
  }
}
