// Sensitivity ranges of a basic optimal solution of a linear model: right-hand-side
// ranges (KXgetConstraintRanges), cost ranges (KXgetObjectiveRanges) and bound
// ranges (KXgetBoundRanges), all from the basis the model keeps.
//
// Right-hand sides and bounds: moving the right-hand side of row i (or the active
// bound of a nonbasic column j) by t moves the basic variables by -t B^-1 a, with a
// = -e_i (or the column a_j); the ratio test over the basic variables' bounds gives
// how far t may go either way.  Costs: moving the cost of the basic column at basis
// position p by t changes every nonbasic reduced cost by -t alpha_k, alpha being row
// p of the tableau (rho' a_k with B' rho = e_p); the ratio test over the reduced
// costs gives the limits.  A nonbasic column's own cost may move towards entering
// until its reduced cost reaches 0.
//
// Quadratic, conic and nonlinear models are handed to KXgetNLPRanges, which ranges a
// linear model built around their solution; while it runs (KX_IPARAM_NLP_SOLVE_AS_LP
// 1) a model whose only nonlinear part is nonlinear data counts as linear here.  It
// ranges the linearised model through opt_linearised_ranges, which skips the hand-over
// (that model still holds its quadratic terms and cone members); a public range call
// that would hand the model over again while it runs is refused.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "driver/analysis/basis_ops.h"
#include "env/options/mip_options.h"
#include "model/col_infinity.h"
#include "model/model.h"
#include "model/row_infinity.h"
#include "model/queries.h"
#include "model/solution.h"
#include "simplex/simplex_work.h"
#include "env/options/nlp_options.h"
#include "runtime/lmatrix.h"
#include "runtime/lmatrix_model.h"
#include "runtime/guard.h"
#include "env/options/lp_options.h"

int opt_nlp_ranges_active(KXmodel model);

namespace {

constexpr double kInf = 1e30;
constexpr double kSnap = 1e-6;

enum class Kind { Constraint, Objective, Bound };

double snap(double v) { return std::fabs(v) < kSnap ? 0.0 : v; }

int int_param(KXmodel m, int id) {
  int v = 0;
  return KXgetModelIntParameter(m, id, &v) == 0 ? v : 0;
}

bool uses_external(KXmodel m) { return opt_external_engine(m) != nullptr; }

// The infinity the solve held column bounds against: that of the kept simplex work the
// basis comes from, else the model's setting.  A column bound at or beyond it is no
// bound: it limits neither the column's own bound move nor a move that shifts the
// column while it is basic.
double column_infinity(KXmodel m) {
  if (!uses_external(m) && m->pSimplexWork) return m->pSimplexWork->dInf;
  return m->pLpOptions ? m->pLpOptions->dInfinity : kInf;
}

bool has_nlp_data(KXmodel m) { return m->nNLPnnz + m->nNLPobj > 0; }

bool solve_as_lp(KXmodel m) { return m->pNlpOptions && m->pNlpOptions->nSolveAsLp; }

bool column_nonlinear(KXmodel m, int j) {
  if (solve_as_lp(m)) return false;
  if (m->panNLPcols && m->panNLPcols[j] > 0) return true;
  if (m->paiNLPobj)
    for (int k = 0; k < m->nNLPobj; ++k)
      if (m->paiNLPobj[k] == j) return true;
  return false;
}

// A row that bounds nothing (mdl_row_at_infinity 1) has a free logical, as the simplex
// holds it, and its slack of about the infinity is no finite limit of the moves of
// other rows and columns.
bool row_open(KXmodel m, int i) { return mdl_row_at_infinity(m, i) > 0; }

bool row_nonlinear(KXmodel m, int i) {
  return !solve_as_lp(m) && m->panNLPRowLen && m->panNLPRowLen[i] > 0;
}

// 1 when the model goes to the ranges of a linearised model, -1 when it has none.
int hand_over(KXmodel m) {
  if (m->nQCnnz != 0) return 1;
  if (m->nConennz != 0) return has_nlp_data(m) ? 1 : -1;
  return has_nlp_data(m) && !solve_as_lp(m) ? 1 : 0;
}

// Preamble shared by the three operations: 0 when the ranges can be computed.  The
// linearised model of KXgetNLPRanges is solved as an LP and ranged as one.
int preamble(KXmodel m, Kind kind, bool linearised) {
  if (!linearised && hand_over(m)) return KXERR_INFORMATION_NOT_AVAILABLE;
  const LpNlpSolution *s = m->pSolution;
  // A model without rows (or columns) may have no row (column) statuses at all.
  if (!s || s->nModelStatus != KX_STATUS_BASIC_OPTIMAL ||
      s->nBasisStatus != KX_STATUS_BASIC_OPTIMAL || (!s->panCstatus && m->nVars > 0) ||
      (!s->panRstatus && m->nCons > 0))
    return KXERR_INFORMATION_NOT_AVAILABLE;
  const bool kept = uses_external(m) ? m->pExtSolverData != nullptr : m->pSimplexWork != nullptr;
  // While a host callback of the model runs, its solver still works on the model: the
  // ranges are served from a factor that fits, but neither a new factor nor a solve
  // is made (2015, the answer of every call that would change or solve the model then).
  const bool inCallback = guard_host_call_running(m);
  // The solution's basis may have been loaded into the kept work after its last
  // factorisation (an interior-point re-solve with crossover does so): the ranges must
  // come from a factor of that basis, not of the one before it.
  if (kept) {
    if (uses_external(m)) return 0;
    if (inCallback) return opt_kept_factor_fits(m) ? 0 : KXERR_INTERNAL_ERROR;
    return opt_fit_kept_factor(m);
  }
  if (inCallback) return KXERR_INTERNAL_ERROR;
  // No kept basis factor: rebuild it by a quiet primal solve.
  const int pre = int_param(m, KX_IPARAM_LP_PRELEVEL);
  const int print = int_param(m, KX_IPARAM_LP_PRINTLEVEL);
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, 0);
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, 0);
  const int r = KXoptimize(m, KX_METHOD_PRIMAL_SIMPLEX, nullptr);
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, pre);
  (void)KXsetModelIntParameter(m, KX_IPARAM_LP_PRINTLEVEL, print);
  const bool optimal = m->pSolution && m->pSolution->nModelStatus == KX_STATUS_BASIC_OPTIMAL &&
                       m->pSolution->nBasisStatus == KX_STATUS_BASIC_OPTIMAL;
  const bool accepted =
      optimal && (r == 0 || (kind == Kind::Constraint && r == KXERR_NUMERICAL_INSTABILITY));
  if (!accepted) {
    m->nLastError = KXERR_NUMERICAL_INSTABILITY;
    return KXERR_NUMERICAL_INSTABILITY;
  }
  if (kind == Kind::Constraint) m->nLastError = 0;
  return 0;
}

double pivot_tol(KXmodel m) { return m->pMipOptions ? m->pMipOptions->dPivotTol : 1e-7; }

// Entry p holds the variable basic at position p plus one, 0 when none claims it.
std::vector<int> position_map(KXmodel m, int rows) {
  const LpNlpSolution *s = m->pSolution;
  const int n = m->nVars;
  std::vector<int> map(static_cast<std::size_t>(rows) + 1, 0);
  bool clash = false;
  for (int j = 0; j < n && !clash; ++j) {
    const int p = s->panCstatus[j];
    if (p < 0) continue;
    if (p >= rows || map[p]) clash = true;
    else map[p] = j + 1;
  }
  for (int i = 0; i < m->nCons && !clash; ++i) {
    const int p = s->panRstatus[i];
    if (p < 0) continue;
    if (p >= rows || map[p]) clash = true;
    else map[p] = n + i + 1;
  }
  if (clash) {
    std::fill(map.begin(), map.end(), 0);
    int p = 0;
    for (int j = 0; j < n && p < rows; ++j)
      if (s->panCstatus[j] >= 0) map[p++] = j + 1;
    for (int i = 0; i < m->nCons && p < rows; ++i)
      if (s->panRstatus[i] >= 0) map[p++] = n + i + 1;
  }
  return map;
}

struct Scratch {
  std::vector<int> outIndex;
  std::vector<double> outValue;
  explicit Scratch(int rows)
      : outIndex(static_cast<std::size_t>(rows) + 1), outValue(static_cast<std::size_t>(rows) + 1) {}
};

// One right-hand-side range (index i >= 0) or bound range (index -1-j); scale holds
// the weighing scales of opt_basis_weigh_scales.
int ratio_test(KXmodel m, int index, double *dec, double *inc, const std::vector<int> &map,
               Scratch &w, double tau, const std::vector<double> &scale) {
  const LpNlpSolution *s = m->pSolution;
  const double *x = s->padX, *slack = s->padS;
  const int n = m->nVars;
  const double colInf = column_infinity(m);
  double up = kInf, down = kInf;
  std::vector<int> ri;
  std::vector<double> rv;
  *dec = *inc = 0.0;
  if (index >= 0) {
    ri.push_back(index);
    rv.push_back(-1.0);
  } else {
    const int j = -1 - index;
    const double l = m->padL[j], u = m->padU[j];
    const bool noLower = l <= -colInf, noUpper = u >= colInf;
    const int st = s->panCstatus[j];
    if (st >= 0 || st == KX_BASTYPE_FNUL) {
      // A value beyond its bound within the feasibility tolerance is at that bound.
      *inc = noLower ? kInf : std::max(0.0, x[j] - l);
      *dec = noUpper ? kInf : std::max(0.0, u - x[j]);
      return 0;
    }
    if (st == KX_BASTYPE_ATLO) {
      up = noUpper ? kInf : u - l;
    } else if (st == KX_BASTYPE_ATUP) {
      down = noLower ? kInf : u - l;
    }
    const int b = m->paiAcols[j];
    const int len = mdl_col_length(m, j);
    for (int q = b; q < b + len; ++q) {
      ri.push_back(m->paiArows[q]);
      rv.push_back(m->padAcoef[q]);
    }
  }
  // Entries are weighed against the pivot tolerance as entries of a well-scaled
  // problem (the one the factor belongs to, or the scaling of an unscaled work): in
  // the model's terms an entry shrinks or grows with the scales of the entering and
  // the basic variable, and a badly scaled model would otherwise lose entries that
  // limit the move.  An entry above the tolerance in the model's own terms limits the
  // move as well, however small it is in the scaled problem.
  const double enterScale = scale[index >= 0 ? n + index : -1 - index];
  int cnt = 0;
  const int rc = opt_ftran_sparse(m, static_cast<int>(ri.size()), ri.data(), rv.data(), &cnt,
                                  w.outIndex.data(), w.outValue.data());
  if (rc) {
    *inc = up;
    *dec = down;
    return rc;
  }
  const int rows = static_cast<int>(map.size()) - 1;
  for (int k = 0; k < cnt; ++k) {
    const int p = w.outIndex[k];
    double d = w.outValue[k];
    if (p < 0 || p >= rows || map[p] == 0) continue;
    const int v = map[p] - 1;
    if (std::fabs(d) <= tau && std::fabs(d) * enterScale <= tau * scale[v]) continue;
    double lo, hi, value;
    if (v < n) {
      if (column_nonlinear(m, v)) {
        up = down = 0.0;
        break;
      }
      lo = mdl_lower_bound(m->padL[v], colInf);
      hi = mdl_upper_bound(m->padU[v], colInf);
      value = x[v];
    } else {
      const int r = v - n;
      if (row_nonlinear(m, r)) {
        up = down = 0.0;
        break;
      }
      // The row's own logical keeps its distance: the row's right-hand side may move
      // towards the row's activity until the row binds.
      switch (r != index && row_open(m, r) ? 'N' : m->pachConTypes[r]) {
        case 'L': lo = 0.0; hi = kInf; break;
        case 'G': lo = -kInf; hi = 0.0; d = -d; break;
        case 'N': lo = -kInf; hi = kInf; break;
        default: up = down = 0.0; continue;  // a basic logical of an equality row
      }
      value = slack[r];
    }
    if (lo <= -kInf && hi >= kInf) continue;
    // A basic value may lie beyond its bound by up to the feasibility tolerance; such
    // a variable is at its bound and allows no move towards it, never a negative one.
    const double t1 = lo > -kInf ? std::max(0.0, value - lo) / std::fabs(d) : kInf;
    const double t2 = hi < kInf ? std::max(0.0, hi - value) / std::fabs(d) : kInf;
    if (d > 0.0) {
      up = std::min(up, t1);
      down = std::min(down, t2);
    } else {
      down = std::min(down, t1);
      up = std::min(up, t2);
    }
  }
  *inc = up;
  *dec = down;
  return 0;
}

int ratio_ranges(KXmodel m, Kind kind, double *dec, double *inc) {
  const int count = kind == Kind::Constraint ? m->nCons : m->nVars;
  const int rows = opt_basis_row_count(m);
  const std::vector<int> map = position_map(m, rows);
  Scratch w(rows);
  const double tau = pivot_tol(m);
  const std::vector<double> scale = opt_basis_weigh_scales(m);
  for (int k = 0; k < count; ++k) {
    dec[k] = inc[k] = 0.0;
    const int rc =
        ratio_test(m, kind == Kind::Constraint ? k : -1 - k, &dec[k], &inc[k], map, w, tau, scale);
    if (rc) return rc;
    dec[k] = snap(dec[k]);
    inc[k] = snap(inc[k]);
  }
  return 0;
}

int objective_ranges(KXmodel m, double *dec, double *inc) {
  const LpNlpSolution *sol = m->pSolution;
  const int n = m->nVars, rows = m->nCons;
  const double s = int_param(m, KX_IPARAM_OBJSENSE) == KX_MAX ? -1.0 : 1.0;
  const double tau = pivot_tol(m);
  const double *y = sol->padY;
  const int *cs = sol->panCstatus, *rs = sol->panRstatus;

  double zeroTol = 0.0;
  (void)KXgetModelDouParameter(m, KX_DPARAM_LP_AIJ_ZEROTOL, &zeroTol);
  LMatrix *rowCopy = rows > 0 ? util_lmat_rows_from_model(m, 0, 0, 1, zeroTol, 1) : nullptr;
  struct Release {
    LMatrix **p;
    ~Release() { util_lmat_free(p); }
  } release{&rowCopy};

  // Reduced costs of the nonbasic columns: the full column sums for a column's own
  // range, and the sums over the row copy (rows with a vanishing dual left out) for
  // the scans.
  std::vector<double> d(static_cast<std::size_t>(n) + 1, 0.0), dScan;
  for (int j = 0; j < n; ++j) {
    if (cs[j] >= 0) continue;
    double v = m->padC[j];
    const int b = m->paiAcols[j];
    const int len = mdl_col_length(m, j);
    for (int q = b; q < b + len; ++q) v -= m->padAcoef[q] * y[m->paiArows[q]];
    d[j] = v;
  }
  if (rowCopy) {
    dScan.assign(static_cast<std::size_t>(n) + 1, 0.0);
    for (int j = 0; j < n; ++j)
      if (cs[j] < 0) dScan[j] = m->padC[j];
    for (int i = 0; i < rows; ++i) {
      if (std::fabs(y[i]) <= 1e-14) continue;
      for (int q = rowCopy->begin[i]; q < rowCopy->begin[i + 1]; ++q) {
        const int j = rowCopy->index[q];
        if (j >= 0 && j < n && cs[j] < 0) dScan[j] -= rowCopy->value[q] * y[i];
      }
    }
  } else {
    dScan = d;
  }

  // Nonbasic list: columns, then logicals (as n + i).
  std::vector<int> L;
  for (int j = 0; j < n; ++j)
    if (cs[j] < 0) L.push_back(j);
  for (int i = 0; i < rows; ++i)
    if (rs[i] < 0) L.push_back(n + i);

  const int basisRows = opt_basis_row_count(m);
  std::vector<int> oi(static_cast<std::size_t>(basisRows) + 1);
  std::vector<double> ov(static_cast<std::size_t>(basisRows) + 1);
  std::vector<double> rho(static_cast<std::size_t>(std::max(basisRows, rows)) + 1, 0.0);
  std::vector<double> alpha(static_cast<std::size_t>(n) + 1, 0.0);
  // Scales of the variables in a well-scaled form of the problem: tableau entries are
  // weighed against the pivot tolerance as entries of that problem (see ratio_test).
  const std::vector<double> scale = opt_basis_weigh_scales(m);

  for (int j = 0; j < n; ++j) {
    dec[j] = inc[j] = 0.0;
    const int st = cs[j];
    // A nonbasic column between its bounds (superbasic, or free at zero) stays out of
    // the basis only while its reduced cost is exactly 0: any change of its cost
    // makes it enter, in one direction or the other.
    if (st == KX_BASTYPE_SBAS || st == KX_BASTYPE_FNUL) continue;
    if (st < 0) {
      const double r = s * d[j];
      double v = st == KX_BASTYPE_ATLO ? r : -r;
      if (m->padL[j] == m->padU[j]) v = std::fabs(v);
      // A reduced cost of the wrong sign within the optimality tolerance: the column
      // is dual degenerate and enters at once when its cost moves that way.
      else if (v < 0.0) v = 0.0;
      if ((s < 0 && st == KX_BASTYPE_ATLO) || (s > 0 && st <= KX_BASTYPE_ATUP)) {
        inc[j] = v;
        dec[j] = kInf;
      } else {
        inc[j] = kInf;
        dec[j] = v;
      }
    } else {
      if (basisRows <= 0) return KXERR_INDEX_OUT_OF_RANGE;
      int pos = st, cnt = 0;
      const double one = 1.0;
      const int rc = opt_btran_sparse(m, 1, &pos, &one, &cnt, oi.data(), ov.data());
      if (rc) return rc;
      for (int k = 0; k < cnt; ++k)
        if (oi[k] >= 0 && oi[k] < basisRows) rho[oi[k]] = ov[k];
      // Tableau row entries of the columns.
      if (rowCopy) {
        for (int k = 0; k < cnt; ++k) {
          const int i = oi[k];
          if (i < 0 || i >= rows || rho[i] == 0.0) continue;
          for (int q = rowCopy->begin[i]; q < rowCopy->begin[i + 1]; ++q) {
            const int c = rowCopy->index[q];
            if (c >= 0 && c < n) alpha[c] += rowCopy->value[q] * rho[i];
          }
        }
      } else {
        for (int c = 0; c < n; ++c) {
          if (cs[c] >= 0) continue;
          double a = 0.0;
          const int b = m->paiAcols[c];
          const int len = mdl_col_length(m, c);
          for (int q = b; q < b + len; ++q) a += m->padAcoef[q] * rho[m->paiArows[q]];
          alpha[c] = a;
        }
      }
      double down = -kInf, up = kInf;
      bool zero = false;
      for (const int v : L) {
        double a, r;
        // The pivot tolerance for this entry in the model's terms.
        const double tol = tau * scale[j] / scale[v];
        if (v < n) {
          const int sk = cs[v];
          a = alpha[v];
          r = s * dScan[v];
          if (sk == KX_BASTYPE_SBAS || sk == KX_BASTYPE_FNUL) {
            // Its reduced cost must stay 0: a nonzero tableau entry allows no move.
            if (std::fabs(a) >= tol) {
              zero = true;
              break;
            }
            a = r = 0.0;
          } else if (sk == KX_BASTYPE_ATUP) {
            a = -a;
            r = -r;
          } else if (m->padL[v] == m->padU[v] && r < 0.0) {
            a = -a;
            r = -r;
          }
        } else {
          const int i = v - n;
          const char t = m->pachConTypes[i];
          const int si = rs[i];
          const double f = t == 'E' ? 0.0 : 1.0;
          a = rho[i] * f;
          r = -s * y[i] * f;
          if (t == 'G' && si == KX_BASTYPE_ATLO) {
            a = -a;
            r = -r;
          } else if (t == 'E' && si == KX_BASTYPE_ATLO) {
            if (r <= 0.0) {
              a = -a;
              r = -r;
            }
          } else if (si == KX_BASTYPE_SBAS || si == KX_BASTYPE_FNUL || t == 'N') {
            // A logical that may move both ways (a free row's, whatever its recorded
            // status) must keep a zero dual: a nonzero entry allows no move.
            if (std::fabs(rho[i]) >= tol) {
              zero = true;
              break;
            }
            a = r = 0.0;
          }
        }
        // At an optimal basis r is never below 0 for a column that can enter; a
        // reduced cost of the wrong sign within the solver's optimality tolerance
        // counts as 0 (the column is dual degenerate), so that a tiny r over a small
        // tableau entry does not turn into a negative limit.
        if (r < 0.0) r = 0.0;
        if (a > tol) up = std::min(up, r / a);
        else if (a < -tol) down = std::max(down, r / a);
        if (down > -kSnap && up < kSnap) break;
      }
      // Clear the scratch for the next basic column.
      for (int k = 0; k < cnt; ++k)
        if (oi[k] >= 0 && oi[k] < basisRows) rho[oi[k]] = 0.0;
      std::fill(alpha.begin(), alpha.end(), 0.0);
      if (zero) continue;
      down = -down;
      if (up >= -1e-4 && up < 0.0) up = 0.0;
      if (down >= -1e-4 && down < 0.0) down = 0.0;
      if (s > 0) {
        inc[j] = up;
        dec[j] = down;
      } else {
        inc[j] = down;
        dec[j] = up;
      }
    }
    dec[j] = snap(dec[j]);
    inc[j] = snap(inc[j]);
  }
  return 0;
}

int linear_ranges(KXmodel m, Kind kind, double *dec, double *inc, bool linearised) {
  const int rc = preamble(m, kind, linearised);
  if (rc) return rc;
  if (kind == Kind::Objective) return objective_ranges(m, dec, inc);
  return ratio_ranges(m, kind, dec, inc);
}

int ranges(KXmodel m, Kind kind, double *dec, double *inc) {
  if (!m || !dec || !inc) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    const int h = hand_over(m);
    if (h < 0 || (h > 0 && opt_nlp_ranges_active(m))) return KXERR_INFORMATION_NOT_AVAILABLE;
    if (h > 0) {
      if (kind == Kind::Bound && m->pPresolvedModel && int_param(m, KX_IPARAM_SOLVER_IUSOL) == 0)
        return KXERR_INFORMATION_NOT_AVAILABLE;
      if (kind == Kind::Constraint)
        return KXgetNLPRanges(m, nullptr, dec, inc, nullptr, nullptr, nullptr, nullptr);
      if (kind == Kind::Objective)
        return KXgetNLPRanges(m, nullptr, nullptr, nullptr, dec, inc, nullptr, nullptr);
      return KXgetNLPRanges(m, nullptr, nullptr, nullptr, nullptr, nullptr, dec, inc);
    }
    return linear_ranges(m, kind, dec, inc, false);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace

int opt_linearised_ranges(KXmodel m, int kind, double *dec, double *inc) {
  if (!m || !dec || !inc) return KXERR_ILLEGAL_NULL_POINTER;
  const Kind k = kind == 0 ? Kind::Constraint : kind == 1 ? Kind::Objective : Kind::Bound;
  try {
    return linear_ranges(m, k, dec, inc, true);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

KXAPI int KXgetConstraintRanges(KXmodel pModel, double *padDec, double *padInc) {
  return ranges(pModel, Kind::Constraint, padDec, padInc);
}

KXAPI int KXgetObjectiveRanges(KXmodel pModel, double *padDec, double *padInc) {
  return ranges(pModel, Kind::Objective, padDec, padInc);
}

KXAPI int KXgetBoundRanges(KXmodel pModel, double *padDec, double *padInc) {
  return ranges(pModel, Kind::Bound, padDec, padInc);
}
