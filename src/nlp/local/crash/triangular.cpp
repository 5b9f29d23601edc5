// Rows of a nonlinear model that can each be solved exactly for a column of their own
// (free, without cost, occurring linearly in that row), chosen one after the other like
// the rows of a triangular system.  When every nonlinearity lies inside such rows, the
// rest of the model is an LP; after the LP each put-aside row is solved for its column,
// in reverse order of choice.
#include <cmath>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "nlp/local/crash/crash.h"
#include "runtime/lmatrix.h"
#include "runtime/lmatrix_model.h"

namespace {

// Gives 0 for a model without nonlinear entries, so callers looping up to this count never touch
// the other pattern arrays.
int nl_count(KXmodel m, int j) { return m->panNLPcols ? m->panNLPcols[j] : 0; }

// Whether row r is one of column j's nonlinear rows.
bool nonlinear_in(KXmodel m, int j, int r) {
  const int cnt = nl_count(m, j);
  for (int t = 0; t < cnt; ++t)
    if (m->paiArows[m->paiAcols[j] + m->paiNLPpos[m->paiNLPcols[j] + t]] == r) return true;
  return false;
}

bool row_nonlinear(KXmodel m, int i) { return m->panNLPRowLen && m->panNLPRowLen[i] > 0; }

}  // namespace

// Sets bit 2 for columns nonlinear in a row and bit 4 for those nonlinear in the objective; a
// column with both bits counts once in *nCols.
int mark_nlp(KXmodel m, unsigned char *marks, int *nCols, int *nRows, int *objList, int cap) {
  *nCols = 0;
  *nRows = 0;
  int n = 0, nc = 0;
  int rc = KXgetDimensions(m, &n, &nc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr);
  if (rc) return rc;
  int nObj = 0;
  // The objective's list can name up to n columns; with a smaller objList it is not fetched and no
  // column gets bit 4.
  if (cap >= n) {
    rc = KXgetNLPObjectiveData(m, &nObj, objList, nullptr);
    if (rc) return rc;
  }
  for (int i = 0; i < nc; ++i) *nRows += row_nonlinear(m, i);
  for (int j = 0; j < n; ++j) marks[j] = 0;
  for (int j = 0; j < n; ++j) {
    if (nl_count(m, j) > 0) marks[j] |= 2;
  }
  for (int t = 0; t < nObj; ++t)
    if (objList[t] >= 0 && objList[t] < n) marks[objList[t]] |= 4;
  for (int j = 0; j < n; ++j) *nCols += marks[j] != 0;
  return 0;
}

// Indices in order, rowCol and colState are 1-based, with 0 for none; colState is -1 for a column
// that may not be chosen. The last leaveOut columns take no part. A column chosen at some step
// occurs in none of the rows chosen later, which is what lets nlp_back_substitute solve the rows
// in reverse.
int nlp_triangular_assign(KXmodel m, int leaveOut, int *count, int *order, int *rowCol,
                          int *colState, int *roadFlag, int *, const CrashStructure *cs) {
  const int n = m->nVars, nc = m->nCons, np = n - leaveOut;
  const unsigned char *mark = cs->marks;
  const double T = m->pNlpOptions->infinite_bound, eps = m->pNlpOptions->zero_cost_tol;
  *count = 0;
  *roadFlag = 0;
  for (int i = 0; i < nc; ++i) rowCol[i] = 0;
  for (int j = 0; j < np; ++j) {
    const bool eligible = m->padL[j] <= -T && m->padU[j] >= T && std::fabs(m->padC[j]) < eps &&
                          !(mark[j] & 4);
    colState[j] = eligible ? 0 : -1;
  }
  int nonlinearAssigned = 0;
  // Taking a row can free a column passed over earlier, so the passes repeat until one assigns
  // nothing. Let column 3 occur only in row 4 and column 5 in rows 2 and 4: column 3 takes row 4,
  // then column 5 has only row 2 left. Backwards, row 2 yields column 5 before row 4 needs it.
  for (bool more = true; more;) {
    more = false;
    for (int j = 0; j < np; ++j) {
      if (colState[j] != 0 || (mark[j] & 4) || m->panAcols[j] == 0) continue;
      int seen = -1;
      bool blocked = false;
      for (int p = m->paiAcols[j]; p < m->paiAcols[j] + m->panAcols[j] && !blocked; ++p) {
        const int r = m->paiArows[p];
        if (rowCol[r] != 0) continue;
        // Among the rows not yet taken the column must have exactly one, and must be linear in it.
        if (nonlinear_in(m, j, r) || seen >= 0) blocked = true;
        else seen = r;
      }
      if (blocked || seen < 0) continue;
      order[(*count)++] = seen + 1;
      colState[j] = seen + 1;
      rowCol[seen] = j + 1;
      nonlinearAssigned += row_nonlinear(m, seen);
      more = true;
    }
  }
  // A choice of linear rows alone removes no nonlinearity, so it is dropped.
  if (nonlinearAssigned == 0) *count = 0;

  if (np < 1) {
    *roadFlag = *count > 0 ? 1 : 0;
    return 0;
  }
  if (*count > 0) {
    // A nonlinear column blocks the LP road when it stays unassigned and occurs
    // nonlinearly in the objective or in a row that was not put aside.
    int flag = 1;
    for (int j = 0; j < np && flag; ++j) {
      // An assigned column cannot block: all its other rows had been put aside before it was
      // chosen.
      if (!(m->padU[j] > m->padL[j]) || mark[j] == 0 || colState[j] >= 1) continue;
      if (mark[j] & 4) {
        flag = 0;
        break;
      }
      const int cnt = nl_count(m, j);
      for (int t = 0; t < cnt; ++t) {
        const int r = m->paiArows[m->paiAcols[j] + m->paiNLPpos[m->paiNLPcols[j] + t]];
        if (rowCol[r] == 0) {
          flag = 0;
          break;
        }
      }
    }
    *roadFlag = flag;
  } else {
    int flag = 1;
    // With no row put aside, a single nonlinear column that is not fixed closes the LP road.
    for (int j = 0; j < np; ++j)
      if (m->padU[j] > m->padL[j] && mark[j] != 0) flag = 0;
    *roadFlag = flag;
  }
  return 0;
}

// Overwrites the coefficient of every nonlinear entry with 1; a model with quadratic entries is
// left alone.
void nlp_reset_nonlinear_coefs(KXmodel m) {
  if (m->nQCnnz > 0) return;
  for (int j = 0; j < m->nVars; ++j) {
    const int cnt = nl_count(m, j);
    for (int t = 0; t < cnt; ++t)
      m->padAcoef[m->paiAcols[j] + m->paiNLPpos[m->paiNLPcols[j] + t]] = 1.0;
  }
}

// The return value reports only lack of memory. Other failures go to *outcome: 1 for a missing
// column or coefficient or a bound violated in a linear row, r + 2 when row r could not be
// evaluated. On success *outcome is not written, so the caller must preset it.
int nlp_back_substitute(KXmodel m, double *rho, double *x, const int *order, int count,
                        int *outcome, const int *rowCol) {
  LMatrix *R = util_lmat_rows_from_model(m, 0, 0, 1, 1e-16, 1);
  if (!R) return KXERR_NOT_ENOUGH_MEMORY;
  const KXfuncEvalFunc_t f = reinterpret_cast<KXfuncEvalFunc_t>(m->pfFuncEval);
  for (int k = count - 1; k >= 0; --k) {
    const int r = order[k] - 1, c = rowCol[r] - 1;
    if (c < 0) {
      *outcome = 1;
      break;
    }
    // With x_c at zero, rho is the residual of the rest of the row, and -rho / a closes it. For 2c
    // + 5 = 1, rho is 4 and c becomes -2.
    x[c] = 0.0;
    const bool nonlinear = row_nonlinear(m, r);
    if (nonlinear) {
      double value = 0.0;
      int e = 0;
      if (f) (void)f(m, m->pvFuncEvalData, 0, r, 1, x, 1, nullptr, 0, &value, nullptr, &e);
      if (!f || e > 0) {
        *outcome = r + 2;
        break;
      }
      rho[r] = value - m->padB[r];
    } else {
      double v = -m->padB[r];
      for (int p = R->begin[r]; p < R->begin[r + 1]; ++p) v += R->value[p] * x[R->index[p]];
      rho[r] = v;
    }
    double a = 0.0;
    bool found = false;
    for (int p = m->paiAcols[c]; p < m->paiAcols[c] + m->panAcols[c]; ++p)
      if (m->paiArows[p] == r) {
        a = m->padAcoef[p];
        found = true;
        break;
      }
    if (!found || a == 0.0) {
      *outcome = 1;
      break;
    }
    double v = -rho[r] / a;
    const double l = m->padL[c], u = m->padU[c];
    // The tenth of the width keeps the inset value inside a very narrow box: a width of 1e-12
    // gives 1e-13.
    const double inset = std::fmin(1e-11, (u - l) / 10.0);
    if (v > u) {
      // A linear row fails when its column leaves the bounds; for a nonlinear row the value is
      // moved just inside, and the row keeps a residual.
      if (!nonlinear) {
        *outcome = 1;
        break;
      }
      v = u - inset;
    }
    if (v < l) {
      if (!nonlinear) {
        *outcome = 1;
        break;
      }
      v = l + inset;
    }
    x[c] = v;
  }
  util_lmat_free(&R);
  return 0;
}

// Zeroes the entries of the put-aside rows; either array may be null.
void nlp_clear_assigned_rows(int count, const int *order, double *duals, double *slacks) {
  for (int k = 0; k < count; ++k) {
    const int r = order[k] - 1;
    if (duals) duals[r] = 0.0;
    if (slacks) slacks[r] = 0.0;
  }
}
