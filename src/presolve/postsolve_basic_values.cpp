// Basic values of a postsolved basis recomputed from the full model's rows.
//
// The undo walk computes a removed column from the row it was taken out with, using
// the values of the other columns as they stand at that point.  Where that row holds a
// tiny coefficient, the rounding of those values grows into the computed one (a missed
// 1e-10 in one column becomes 6e-5 in the next through a coefficient of 1.6e-5), and the
// point, while it still meets every row within the tolerance, is no longer the basic
// solution of the basis the walk returns: its objective misses the optimum.  Solving
// B x_B = b - N x_N with the full model's basis puts the values back on the basis.  The
// solved point replaces the walked one when it meets the rows and bounds at least as
// well, or misses them by no more than a thousandth of the feasibility tolerance.  One
// that meets them less well, though within the tolerance, is taken only when it leaves
// the objective where the walked point has it: then the two differ by the rounding of
// the walk alone.  Where the objective moves as well, the basis is too ill-conditioned
// to give its basic values (a column moving by 2e-4 of itself, a row of entries 6e4
// moving by 0.0165), and the solved point trades the walked point's feasibility for
// objective the model does not have (a miss of 4.6e-8 grew to 9.7e-8 and the objective
// fell 1.8e-4 below the walked point's, already 1.6e-5 below the optimum): the walked
// point stays.
#include <cmath>
#include <new>
#include <vector>

#include "env/options/lp_options.h"
#include "factor/lu.h"
#include "model/model.h"
#include "model/queries.h"
#include "model/solution.h"
#include "presolve/presolve_unwind.h"

namespace {

constexpr double kInf = 1e30;

// Basis columns of the full model: a structural column j < n as the model stores it,
// the slack of row i (identifier n + i) as the unit column of that row (A x + s = b).
struct BasisColumns {
  KXmodel model;
  int one_row = 0;
  double one = 1.0;
};

int basis_column(void *context, int column, const int **rows, const double **values) {
  BasisColumns *c = static_cast<BasisColumns *>(context);
  const KXmodel model = c->model;
  if (column >= model->nVars) {
    c->one_row = column - model->nVars;
    *rows = &c->one_row;
    *values = &c->one;
    return 1;
  }
  const int beg = model->paiAcols[column];
  *rows = model->paiArows + beg;
  *values = model->padAcoef + beg;
  return mdl_col_length(model, column);
}

// Residual b - A x - s of every row, summed in extended precision.
void row_residuals(KXmodel model, const std::vector<double> &x, const std::vector<double> &s,
                   std::vector<double> &res) {
  const int n = model->nVars, m = model->nCons;
  std::vector<long double> acc(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) acc[i] = static_cast<long double>(model->padB[i]) - s[i];
  for (int j = 0; j < n; ++j) {
    if (x[j] == 0.0) continue;
    for (int q = model->paiAcols[j], e = q + mdl_col_length(model, j); q < e; ++q)
      acc[model->paiArows[q]] -= static_cast<long double>(model->padAcoef[q]) * x[j];
  }
  for (int i = 0; i < m; ++i) res[i] = static_cast<double>(acc[i]);
}

// Worst miss of the point: bounds of the columns, sides of the rows (the slack is
// b_i less the row's activity), and the rows themselves, b - A x - s.
double worst_miss(KXmodel model, const std::vector<double> &x, const std::vector<double> &s) {
  const int n = model->nVars, m = model->nCons;
  double worst = 0.0;
  for (int j = 0; j < n; ++j) {
    const double l = model->padL[j], u = model->padU[j];
    if (!std::isfinite(x[j])) return INFINITY;
    if (l > -kInf && x[j] < l) worst = std::fmax(worst, l - x[j]);
    if (u < kInf && x[j] > u) worst = std::fmax(worst, x[j] - u);
  }
  for (int i = 0; i < m; ++i) {
    const char t = model->pachConTypes[i];
    if (!std::isfinite(s[i])) return INFINITY;
    if ((t == 'G' && s[i] > 0.0) || (t == 'L' && s[i] < 0.0) || (t == 'E' && s[i] != 0.0))
      worst = std::fmax(worst, std::fabs(s[i]));
  }
  std::vector<double> res(static_cast<size_t>(m));
  row_residuals(model, x, s, res);
  for (int i = 0; i < m; ++i)
    if (model->pachConTypes[i] != 'N') worst = std::fmax(worst, std::fabs(res[i]));
  return worst;
}

// Objective terms c x and the size sum |c_j x_j| that their rounding is measured by.
double objective_terms(KXmodel model, const std::vector<double> &x, double *size) {
  double v = 0.0, z = 0.0;
  for (int j = 0; j < model->nVars; ++j) {
    v += model->padC[j] * x[j];
    z += std::fabs(model->padC[j] * x[j]);
  }
  *size = z;
  return v;
}

// B z = rhs into z (by basis position); false when the factor cannot solve it.
bool solve(LuFactor *f, int m, std::vector<double> rhs, std::vector<double> &z) {
  std::vector<int> inIdx(static_cast<size_t>(m) + 1), outIdx(static_cast<size_t>(m) + 1);
  std::vector<double> out(static_cast<size_t>(m) + 1, 0.0);
  rhs.resize(static_cast<size_t>(m) + 1, 0.0);
  LuVector in{-1, inIdx.data(), rhs.data()};
  LuVector res{-1, outIdx.data(), out.data()};
  const int rc = lu_ftran(f, &in, &res, 0);
  if (rc != 0 && rc != LU_EMPTY_RESULT) return false;
  z.assign(static_cast<size_t>(m), 0.0);
  if (rc == LU_EMPTY_RESULT) return true;
  if (res.count >= 0) {
    for (int k = 0; k < res.count; ++k) z[res.indices[k]] = res.values[k];
  } else {
    for (int p = 0; p < m; ++p) z[p] = out[p];
  }
  return true;
}

// True when the walked point, with its nonbasic entries placed where the solve puts
// them (x and s), already is the basic solution of its basis to the rounding of the walk:
// every row's residual b - A x - s is within a hundred units of the last place of the
// row's terms, and the residuals, weighed by the duals, cannot move the objective beyond
// its own rounding.  Solving would then move the point by rounding alone, and the
// factorization of the full model's basis, which on a small model costs more than the
// rest of the postsolve, is skipped.
bool already_basic(KXmodel model, const std::vector<double> &x, const std::vector<double> &s) {
  const LpNlpSolution *sol = model->pSolution;
  const int n = model->nVars, m = model->nCons;
  std::vector<long double> acc(static_cast<size_t>(m)), size(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) {
    acc[i] = static_cast<long double>(model->padB[i]) - s[i];
    size[i] = std::fabs(static_cast<long double>(model->padB[i])) + std::fabs(s[i]);
  }
  double objSize = 0.0;
  for (int j = 0; j < n; ++j) {
    objSize += std::fabs(model->padC[j] * x[j]);
    if (x[j] == 0.0) continue;
    for (int q = model->paiAcols[j], e = q + mdl_col_length(model, j); q < e; ++q) {
      const long double t = static_cast<long double>(model->padAcoef[q]) * x[j];
      acc[model->paiArows[q]] -= t;
      size[model->paiArows[q]] += std::fabs(t);
    }
  }
  long double objMove = 0.0;
  for (int i = 0; i < m; ++i) {
    if (model->pachConTypes[i] == 'N') continue;
    const long double r = std::fabs(acc[i]);
    if (!(r <= 1e-14L * (1.0L + size[i]))) return false;
    const double y = sol->padY ? sol->padY[i] : 0.0;
    if (!std::isfinite(y)) return false;
    objMove += std::fabs(y) * r;
  }
  return objMove <= 1e-12L * (1.0L + objSize);
}

bool resolve(KXmodel model) {
  LpNlpSolution *sol = model->pSolution;
  const int n = model->nVars, m = model->nCons;
  const int *cs = sol->panCstatus, *rs = sol->panRstatus;
  // Only rows of the model itself: the factor and the residuals index them.
  for (int j = 0; j < n; ++j)
    for (int q = model->paiAcols[j], e = q + mdl_col_length(model, j); q < e; ++q)
      if (model->paiArows[q] < 0 || model->paiArows[q] >= m) return false;
  std::vector<int> head;
  head.reserve(static_cast<size_t>(m));
  std::vector<double> x(sol->padX, sol->padX + n), s(sol->padS, sol->padS + m);
  // Nonbasic columns on the bound their status names; a superbasic one keeps its value.
  for (int j = 0; j < n; ++j) {
    const int st = cs[j];
    const double l = model->padL[j], u = model->padU[j];
    if (st >= 0) {
      head.push_back(j);
    } else if (st == KX_BASTYPE_ATLO && l > -kInf) {
      x[j] = l;
    } else if (st == KX_BASTYPE_ATUP && u < kInf) {
      x[j] = u;
    } else if (st == KX_BASTYPE_FNUL && l <= -kInf && u >= kInf) {
      x[j] = 0.0;
    }
  }
  // Nonbasic rows are tight.
  for (int i = 0; i < m; ++i) {
    const char t = model->pachConTypes[i];
    if (rs[i] >= 0)
      head.push_back(n + i);
    else if (t == 'L' || t == 'G' || t == 'E')
      s[i] = 0.0;
  }
  if (static_cast<int>(head.size()) != m) return false;
  if (already_basic(model, x, s)) {
    for (int j = 0; j < n; ++j) sol->padX[j] = x[j];
    for (int i = 0; i < m; ++i) sol->padS[i] = s[i];
    return true;
  }

  BasisColumns columns{model};
  int status = 0;
  // The factor is freed on every way out, also when a vector below cannot be had.
  struct FactorHold {
    LuFactor *f;
    ~FactorHold() { lu_free(&f); }
  } hold{lu_create(m, &columns, basis_column, &status)};
  LuFactor *f = hold.f;
  if (!f || status != LU_OK) return false;
  lu_set_int_param(f, SLU_IPAR_PRINT_LEVEL, 0);
  bool ok = lu_factor(f, head.data()) == LU_OK;
  std::vector<double> res(static_cast<size_t>(m)), z;
  // The basic entries start at zero; the residual of the rows is then b - N x_N, and a
  // second solve with the residual of the first result refines it.
  for (int p = 0; p < m && ok; ++p) {
    if (head[p] < n)
      x[head[p]] = 0.0;
    else
      s[head[p] - n] = 0.0;
  }
  for (int pass = 0; pass < 2 && ok; ++pass) {
    row_residuals(model, x, s, res);
    ok = solve(f, m, res, z);
    for (int p = 0; p < m && ok; ++p) {
      if (head[p] < n)
        x[head[p]] += z[p];
      else
        s[head[p] - n] += z[p];
    }
  }
  if (!ok) return false;

  const std::vector<double> oldX(sol->padX, sol->padX + n), oldS(sol->padS, sol->padS + m);
  const double before = worst_miss(model, oldX, oldS), after = worst_miss(model, x, s);
  const double tolP = model->pLpOptions->dFeasTol;
  if (!(after <= before || after <= tolP)) return false;
  // A miss far inside the tolerance is the rounding of the solve itself.
  if (after > before && after > 1e-3 * tolP) {
    double sizeOld = 0.0, sizeNew = 0.0;
    const double objOld = objective_terms(model, oldX, &sizeOld);
    const double objNew = objective_terms(model, x, &sizeNew);
    if (!(std::fabs(objNew - objOld) <= 1e-9 * (1.0 + std::fmax(sizeOld, sizeNew)))) return false;
  }
  for (int j = 0; j < n; ++j) sol->padX[j] = x[j];
  for (int i = 0; i < m; ++i) sol->padS[i] = s[i];
  return true;
}

}  // namespace

bool pre_resolve_basic_values(KXmodel model) {
  LpNlpSolution *sol = model ? model->pSolution : nullptr;
  if (!sol || !sol->panCstatus || !sol->panRstatus || !sol->padX || !sol->padS ||
      !model->pLpOptions || model->nNLPobj > 0 || model->nNLPnnz > 0 || model->nCons <= 0)
    return false;
  // A host's own LP only: the global search tightens its boxes by the objectives of
  // its relaxations and the branch and bound by those of its nodes, and a point that
  // moves within the tolerance there changes what they cut off; they take the walked
  // point as it stands.
  if (model->nDeriveDepth != 0 || model->gop_top_model || model->pLpOptions->nBnbMode != 0)
    return false;
  int nq = 0;
  if (KXgetDimensions(model, nullptr, nullptr, nullptr, nullptr, &nq, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr) != 0 || nq > 0)
    return false;
  try {
    return resolve(model);
  } catch (const std::bad_alloc &) {
    return false;  // no room to solve: the walked values stay
  }
}
