// Finite-difference gradients of host-evaluated functions: forward differences, or
// central ones with KX_IPARAM_NLP_DERIV_DIFFTYPE 3, over the columns that occur
// nonlinearly in the function; a difference lost in the rounding of a large value is
// taken again over a wider step.  The point is moved in place one column at a time, and
// every trial tells the host which column differs from the base point.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "nlp/local/nlp_local.h"
#include "runtime/lmatrix.h"
#include "runtime/lmatrix_model.h"

namespace {

// A difference of two values resolves the partial when it spans at least this many
// units of the values' rounding.
constexpr double kResolved = 1e3;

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
  bool counting = true;  // failures of the wider trials fall back without counting

  bool eval(int changed, double baseValue, double *value) {
    const int rc = f(m, m->pvFuncalcData, fn, x, changed, baseValue, value, nullptr);
    if (rc != 0 && counting) ++*errors;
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

  // One difference of column j with step h: the forward step turned back at the upper
  // bound, or the central pair with a one-sided fallback at a bound.  *delta gets the
  // difference of the two values, *divisor the step it is divided by.  False when an
  // evaluation failed; *inside false when the step leaves the box on the side it took.
  bool difference(int j, double h, double *delta, double *divisor, bool *inside) {
    const double xj = x[j];
    *inside = true;
    if (central) {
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
      *inside = sides > 0;
      *delta = Fp - Fm;
      *divisor = sides == 2 ? 2.0 * h : h;
      return true;
    }
    const double s = h <= u[j] - xj ? h : -h;
    *inside = s > 0.0 || xj - h >= l[j];
    double F1 = 0.0;
    if (!at(j, s, &F1)) return false;
    *delta = F1 - F0;
    *divisor = s;
    return true;
  }

  // The partial of column j into *g; false when an evaluation failed (g untouched).
  //
  // The step is relative to x_j.  When the function's value is large against its change
  // over that step (a large constant in the objective or a row, 1e9 + g(x)), the two
  // values differ in their last few digits only and their difference is rounding: the
  // partial is then taken again over the step that balances the rounding of the value
  // (DBL_EPSILON |F0|) against the error of the difference itself, estimated from the
  // two differences.
  bool partial(int j, double *g) {
    if (l[j] >= u[j]) {
      *g = 0.0;
      return true;
    }
    const double scale = std::max(1.0, std::fabs(x[j]));
    const double h = central ? std::max(0.1 * step, step * std::fabs(x[j]) / 5.0)
                             : std::max(0.1 * step, step * std::fabs(x[j]));
    double delta = 0.0, div = 1.0;
    bool inside = true;
    if (!difference(j, h, &delta, &div, &inside)) return false;
    const double g0 = delta / div;
    *g = g0;
    const double noise = DBL_EPSILON * std::fabs(F0);
    if (!(std::fabs(delta) < kResolved * noise)) return true;
    // Differences of order q (1 forward, 2 central) err by about a h^q + noise / h.
    const double q = central ? 2.0 : 1.0;
    const double wide = std::min(0.1, std::pow(noise, 1.0 / (q + 1.0))) * scale;
    if (!(wide > h)) return true;
    counting = false;
    widened(j, h, wide, q, noise, g0, g);
    counting = true;
    return true;
  }

  // The wider differences of partial(); *g keeps g0 unless a wider step succeeded.
  void widened(int j, double h, double wide, double q, double noise, double g0, double *g) {
    double delta = 0.0, div = 1.0;
    bool inside = true;
    if (!difference(j, wide, &delta, &div, &inside) || !inside) return;
    const double g1 = delta / div;
    *g = g1;
    // Two differences that part by more than the rounding of the short one tell the
    // error term a; the step where it meets the rounding lies between h and wide.
    if (!(std::fabs(g1 - g0) > 2.0 * noise / h)) return;
    const double a = std::fabs(g1 - g0) / (std::pow(wide, q) - std::pow(h, q));
    if (!(a > 0.0)) return;
    const double best = std::pow(noise / (q * a), 1.0 / (q + 1.0));
    if (!(best < 0.5 * wide)) return;
    if (!(best > h)) {
      *g = g0;
      return;
    }
    if (difference(j, best, &delta, &div, &inside) && inside) *g = delta / div;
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
