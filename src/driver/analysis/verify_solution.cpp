// Developer diagnostics: opt_verify_lp_solution checks an optimal basic solution
// against the model data, opt_compare_models prints the first difference between
// two models.  No solve road calls them; they write to standard output.
#include "driver/analysis/verify_solution.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "model/model.h"
#include "model/queries.h"
#include "model/solution.h"
#include "simplex/simplex_work.h"

namespace {

// Two numbers differ when they are unequal or either is not a number.
bool differ(double a, double b) { return !(a == b); }

// Violations are summed as squares into p2 (primal) and d2 (dual), and the roots of those sums are
// compared with 1e-8. What exceeds a tolerance is only printed: the return value is 0 whether or
// not errors were found, and nonzero only when the check could not be made.
int verify(KXmodel m, const double *x, const double *y, const double *s, const double *d) {
  const LpNlpSolution *sol = m->pSolution;
  if (sol->nPrimalStatus != KX_STATUS_BASIC_OPTIMAL) {
    std::printf("solution status=%d\n", sol->nPrimalStatus);
    return KXERR_INFORMATION_NOT_AVAILABLE;
  }
  if (sol->nModelStatus != KX_STATUS_BASIC_OPTIMAL) return KXERR_INFORMATION_NOT_AVAILABLE;
  const int n = m->nVars, rows = m->nCons;
  // These vectors own whatever fetch reads from the model, and x, y, s and d then point into them,
  // so they must live until the end of the function.
  std::vector<double> xv, yv, sv, dv;
  // A vector the caller did not pass is read from the model's solution.
  auto fetch = [m](const double *&p, std::vector<double> &v, int len,
                   int (*get)(KXmodel, double *)) {
    if (p) return true;
    // The extra element keeps data() non-null for a model without rows or columns, where the
    // getter is not called.
    v.assign(static_cast<std::size_t>(len) + 1, 0.0);
    if (len > 0 && get(m, v.data()) != 0) return false;
    p = v.data();
    return true;
  };
  if (!fetch(x, xv, n, KXgetPrimalSolution) || !fetch(y, yv, rows, KXgetDualSolution) ||
      !fetch(s, sv, rows, KXgetSlacks) || !fetch(d, dv, n, KXgetReducedCosts))
    return KXERR_INFORMATION_NOT_AVAILABLE;
  std::vector<double> w(static_cast<std::size_t>(std::max(n, rows)) + 1, 0.0);
  const double inf = m->pEnv ? m->pEnv->infinity : 1e30;
  const char *types = m->pachConTypes;

  // Primal error.
  double p2 = 0.0;
  // No tolerance is applied per column: with a lower bound of 0, x = -0.001 adds 1e-6, whose root
  // 1e-3 is reported.
  for (int j = 0; j < n; ++j) {
    if (x[j] < m->padL[j]) p2 += (m->padL[j] - x[j]) * (m->padL[j] - x[j]);
    else if (x[j] > m->padU[j]) p2 += (x[j] - m->padU[j]) * (x[j] - m->padU[j]);
  }
  // w collects the row activities Ax, column by column, because the matrix is stored by columns.
  for (int j = 0; j < n; ++j)
    for (int q = m->paiAcols[j], e = q + mdl_col_length(m, j); q < e; ++q)
      w[m->paiArows[q]] += m->padAcoef[q] * x[j];
  for (int i = 0; i < rows; ++i) {
    // A slack is b - Ax, so it may not be negative on an 'L' row nor positive on a 'G' row. A 'G'
    // row with activity 5 and right-hand side 3 has slack -2, and 5 - 2 gives back 3, a residual
    // of 0.
    if ((types[i] == 'L' && s[i] < 0.0) || (types[i] == 'G' && s[i] > 0.0)) p2 += s[i] * s[i];
    // The slack of an equality row is left out, so its whole distance from the right-hand side
    // counts as residual.
    if (types[i] != 'E') w[i] += s[i];
    const double r = m->padB[i] - w[i];
    if (std::fabs(r) > 1e-12) p2 += r * r;
  }

  // Dual error.  The sign a row's dual must have depends on the objective sense.
  const double sense = m->nObjSense == KX_MAX ? -1.0 : 1.0;
  double d2 = 0.0;
  for (int j = 0; j < n; ++j) {
    // Stationarity: a column's cost less its reduced cost must equal the duals times its
    // coefficients, so r ends near 0.
    double r = m->padC[j] - d[j];
    for (int q = m->paiAcols[j], e = q + mdl_col_length(m, j); q < e; ++q)
      r -= m->padAcoef[q] * y[m->paiArows[q]];
    d2 += r * r;
  }
  for (int i = 0; i < rows; ++i) {
    const double sy = sense * y[i];
    // When minimising, an 'L' row needs y <= 0 and a 'G' row y >= 0; sense flips both for a
    // maximisation. So y = 2 on an 'L' row counts as an error when minimising but not when
    // maximising.
    if ((types[i] == 'L' && sy > 0.0) || (types[i] == 'G' && sy < 0.0)) d2 += y[i] * y[i];
  }

  // Objectives.  A nonbasic column contributes its bound times its reduced cost; the
  // sign of the reduced cost that says which bound is active depends on the sense.
  double pobj = 0.0, dobj = 0.0;
  for (int j = 0; j < n; ++j) pobj += m->padC[j] * x[j];
  for (int i = 0; i < rows; ++i) dobj += m->padB[i] * y[i];
  for (int j = 0; j < n; ++j) {
    const double l = m->padL[j], u = m->padU[j], dj = sense * d[j];
    // A positive dj picks the lower bound and a negative one the upper. Minimising with bounds [1,
    // 4] and d = -2 adds 4 * -2 = -8. Infinite bounds are skipped, as their product would swamp
    // the sum.
    if (l != 0.0 && l > -inf && dj > 0.0) dobj += l * d[j];
    if (u != 0.0 && u < inf && dj < 0.0) dobj += u * d[j];
  }
  // The gap is relative to the larger objective, and the added 1 keeps the division defined when
  // both are 0: 100 against 99 gives 1/101.
  const double opt = std::fabs(pobj - dobj) / (std::max(std::fabs(pobj), std::fabs(dobj)) + 1.0);
  const double pe = std::sqrt(p2), de = std::sqrt(d2);
  if (pe > 1e-8 || de > 1e-8 || opt > 1e-8) {
    std::printf("Perror=%e  Derror=%e  OPTerror=%e\n", pe, de, opt);
    std::printf("WARNING: Dobj=%e  Pobj=%e\n", dobj, pobj);
  }

  // Complementarity.
  double pc = 0.0, dc = 0.0;
  for (int j = 0; j < n; ++j) {
    // A column at either bound may have a nonzero reduced cost, so only columns away from both
    // bounds are tested.
    if (std::fabs(x[j] - m->padL[j]) <= 1e-13 || std::fabs(x[j] - m->padU[j]) <= 1e-13) continue;
    const double prod = std::fabs(x[j]) * std::fabs(d[j]);
    if (prod > 1e-14) pc += prod;
  }
  // A row with slack left must have a zero dual, so each product should vanish; unlike the column
  // products, small ones are not dropped here.
  for (int i = 0; i < rows; ++i) dc += std::fabs(y[i]) * std::fabs(s[i]);
  if (dc > 1e-8 || pc > 1e-8) std::printf("DC=%e  PC=%e\n", dc, pc);
  std::fflush(stdout);
  return 0;
}

// The index is handed over for messages without a %d too; printf ignores surplus arguments.
void say(const char *format, int index) {
  std::printf(format, index);
  std::fflush(stdout);
}

// The work copies of the data.
bool compare_work(const SimplexWork *a, const SimplexWork *b) {
  // Both sizes must agree before anything else is read, since the loops below index b's arrays
  // with a's counts.
  if (a->m != b->m) {
    say("GError: Number of constraints do not match\n", 0);
    return false;
  }
  if (a->n != b->n) {
    say("GError: Number of variables do not match\n", 0);
    return false;
  }
  // The work arrays are walked over n + m columns, one more per row than the model's own n.
  const int cols = a->n + a->m;
  for (int j = 0; j < cols; ++j) {
    if (a->panColCount[j] != b->panColCount[j]) {
      say("GError: Number of nonzeros in column %d do not match\n", j);
      return false;
    }
    for (int k = 0; k < a->panColCount[j]; ++k) {
      // Column starts may differ between the two; entries are paired by their offset within the
      // column. The same entries stored in another order therefore count as a difference.
      const int qa = a->paiColStart[j] + k, qb = b->paiColStart[j] + k;
      if (a->paiColIndex[qa] != b->paiColIndex[qb]) {
        say("GError: Row indices in column %d do not match\n", j);
        return false;
      }
      if (differ(a->padColValue[qa], b->padColValue[qb])) {
        say("GError: Coefficients in column %d do not match\n", j);
        return false;
      }
    }
  }
  for (int i = 0; i < a->m; ++i)
    if (differ(a->padRhs[i], b->padRhs[i])) {
      say("GError: RHS coefficients do not match for constraint %d\n", i);
      return false;
    }
  for (int j = 0; j < cols; ++j) {
    if (differ(a->padCost[j], b->padCost[j])) {
      say("GError: Objective coefficients differ for column %d\n", j);
      return false;
    }
    if (differ(a->padLower[j], b->padLower[j])) {
      say("GError: Lower bounds differ for column %d\n", j);
      return false;
    }
    if (differ(a->padUpper[j], b->padUpper[j])) {
      say("GError: Upper bounds differ for column %d\n", j);
      return false;
    }
  }
  return true;
}

// Every mismatch returns straight from say, so one message at most is printed here, and later
// checks can rely on the sizes and column lengths already found equal.
void compare(KXmodel a, KXmodel b) {
  if (a->nCons != b->nCons) return say("Error: Number of constraints do not match\n", 0);
  if (a->nVars != b->nVars) return say("Error: Number of variables do not match\n", 0);
  const int n = a->nVars, rows = a->nCons;
  for (int j = 0; j < n; ++j) {
    // Lengths are compared first so that the entry loop stays inside both columns.
    const int la = mdl_col_length(a, j), lb = mdl_col_length(b, j);
    if (la != lb) return say("Error: Number of nonzeros in column %d do not match\n", j);
    for (int k = 0; k < la; ++k) {
      const int qa = a->paiAcols[j] + k, qb = b->paiAcols[j] + k;
      if (a->paiArows[qa] != b->paiArows[qb])
        return say("Error: Row indices in column %d do not match\n", j);
      if (differ(a->padAcoef[qa], b->padAcoef[qb]))
        return say("Error: Coefficients in column %d do not match\n", j);
    }
  }
  for (int i = 0; i < rows; ++i) {
    if (differ(a->padB[i], b->padB[i]))
      return say("Error: RHS coefficients do not match for constraint %d\n", i);
    if (a->pachConTypes[i] != b->pachConTypes[i])
      return say("Error: Constaint types do not match for constraint %d\n", i);
  }
  for (int j = 0; j < n; ++j) {
    if (differ(a->padC[j], b->padC[j]))
      return say("Error: Objective coefficients differ for column %d\n", j);
    if (differ(a->padL[j], b->padL[j])) return say("Error: Lower bounds differ for column %d\n", j);
    if (differ(a->padU[j], b->padU[j])) return say("Error: Upper bounds differ for column %d\n", j);
  }
  // Reached only when the model data agree. The messages of the work comparison start with
  // "GError", which tells them from those above, and its result is not needed.
  if (a->pSimplexWork && b->pSimplexWork) (void)compare_work(a->pSimplexWork, b->pSimplexWork);
}

}  // namespace

int opt_verify_lp_solution(KXmodel model, const double *x, const double *y, const double *s,
                           const double *d) {
  if (!model || !model->pSolution) return KXERR_ILLEGAL_NULL_POINTER;
  // The vectors in verify may throw, and the exception is turned into an error code here so that
  // it does not reach the caller.
  try {
    return verify(model, x, y, s, d);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

void opt_compare_models(KXmodel a, KXmodel b) {
  // With a null model nothing is printed, which looks the same to the caller as two models that
  // agree.
  if (!a || !b) return;
  compare(a, b);
}
