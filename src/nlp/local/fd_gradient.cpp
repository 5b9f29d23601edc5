// Finite-difference gradients of host-evaluated functions: forward differences, or
// central ones with KX_IPARAM_NLP_DERIV_DIFFTYPE 3, over the columns that occur
// nonlinearly in the function.  The point is moved in place one column at a time, and
// every trial tells the host which column differs from the base point.
#include <algorithm>
#include <cmath>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "nlp/local/nlp_local.h"
#include "runtime/lmatrix.h"
#include "runtime/lmatrix_model.h"

namespace {

struct Differencer {
  KXmodel m;
  KXfuncalcFunc_t f;
  int fn;        // -1 the objective, i row i
  double *x;
  const double *l, *u;
  int *errors;
  double F0 = 0.0;
  double step = 5e-7;
  bool central = false;

  bool eval(int changed, double baseValue, double *value) {
    const int rc = f(m, m->pvFuncalcData, fn, x, changed, baseValue, value, nullptr);
    if (rc != 0) ++*errors;
    return rc == 0;
  }

  // Value at x with column j moved by s; x_j is put back.
  bool at(int j, double s, double *value) {
    const double old = x[j];
    x[j] = old + s;
    const bool ok = eval(j, old, value);
    x[j] = old;
    return ok;
  }

  // The partial of column j into *g; false when an evaluation failed (g untouched).
  bool partial(int j, double *g) {
    if (l[j] >= u[j]) {
      *g = 0.0;
      return true;
    }
    const double xj = x[j];
    if (central) {
      const double h = std::max(0.1 * step, step * std::fabs(xj) / 5.0);
      double Fp = F0, Fm = F0;
      int sides = 0;
      if (xj + h <= u[j]) {
        if (!at(j, h, &Fp)) return false;
        ++sides;
      }
      if (xj - h >= l[j]) {
        if (!at(j, -h, &Fm)) return false;
        ++sides;
      }
      *g = sides == 2 ? (Fp - Fm) / (2.0 * h) : (Fp - Fm) / h;
      return true;
    }
    const double h = std::max(0.1 * step, step * std::fabs(xj));
    const double s = h <= u[j] - xj ? h : -h;
    double F1 = 0.0;
    if (!at(j, s, &F1)) return false;
    *g = (F1 - F0) / s;
    return true;
  }
};

bool in_sorted(const int *list, int len, int j) {
  return std::binary_search(list, list + len, j);
}

// Matrix entry of row i among column j's nonlinear positions, or -1.
int nonlinear_entry(KXmodel m, int j, int i) {
  if (!m->paiNLPcols || !m->panNLPcols || !m->paiNLPpos) return -1;
  for (int k = 0; k < m->panNLPcols[j]; ++k) {
    const int e = m->paiAcols[j] + m->paiNLPpos[m->paiNLPcols[j] + k];
    if (m->paiArows[e] == i) return e;
  }
  return -1;
}

}  // namespace

void nlp_fd_gradient(KXmodel m, int newPoint, int base, double *x, double *l, double *u,
                     double *g, int count, int *cols, int fPlus1, int *errors) {
  int dummy = 0;
  if (!errors) errors = &dummy;
  const KXfuncalcFunc_t f = reinterpret_cast<KXfuncalcFunc_t>(m->pfFuncalc);
  if (!f || !x || !g) {
    ++*errors;
    return;
  }
  Differencer d{m, f, fPlus1 - 1 - base, x, l, u, errors};
  if (m->pNlpOptions) {
    d.step = m->pNlpOptions->dPstepFiniteDiff;
    d.central = m->pNlpOptions->nDerivDiffType == 3;
  }
  // The base value; when it fails the differences still start from what it left.
  (void)d.eval(newPoint ? -1 : m->nVars, 0.0, &d.F0);
  const int n = m->nVars;

  if (d.fn < 0) {
    const int *obj = m->paiNLPobj;
    const int len = obj ? m->nNLPobj : 0;
    for (int k = 0; k < count; ++k) {
      const int j = cols[k] - base;
      if (j < 0 || j >= n || !in_sorted(obj, len, j)) continue;
      double gj = 0.0;
      if (d.partial(j, &gj)) g[j] = gj;
    }
    return;
  }

  const int row = d.fn;
  if (row >= m->nCons) return;
  const bool nonlinearRow = m->panNLPRowLen && m->panNLPRowLen[row] != 0;
  if (!m->pNlpMat1 && m->nCons > 0) m->pNlpMat1 = util_lmat_nlp_rows(m, 0);
  const LMatrix *P = m->pNlpMat1;
  if (P && row < P->count) {
    const int b = P->begin[row], e = P->begin[row + 1];
    if (b == e) return;
    int at = b;  // where the previous column was found
    for (int k = 0; k < count; ++k) {
      const int j = cols[k] - base;
      int found = -1;
      for (int p = at; p < e && found < 0; ++p)
        if (P->index[p] == j) found = p;
      for (int p = b; p < at && found < 0; ++p)
        if (P->index[p] == j) found = p;
      if (found < 0) continue;
      at = found;
      if (!nonlinearRow) {
        g[j] = 0.0;
        continue;
      }
      double gj = 0.0;
      if (d.partial(j, &gj)) g[j] = gj;
    }
    return;
  }
  // Without the row pattern: the row's entry is looked for among each column's
  // nonlinear positions, and the difference also becomes that entry's coefficient.
  for (int k = 0; k < count; ++k) {
    const int j = cols[k] - base;
    if (j < 0 || j >= n) continue;
    const int e = nonlinear_entry(m, j, row);
    if (e < 0) continue;
    double gj = m->padAcoef[e];
    if (nonlinearRow && !d.partial(j, &gj)) continue;
    g[j] = gj;
    m->padAcoef[e] = gj;
  }
}
