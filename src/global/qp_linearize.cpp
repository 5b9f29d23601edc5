// The linearised quadratic sub-model: every quadratic term with a binary-like factor
// becomes a new column with linear rows (exact for two binaries, the four McCormick
// rows for a binary-like column times another, the secant and two tangents for the
// square of a binary-like integer); other terms are kept.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "global/qp_linearize.h"
#include "global/qp_sub.h"
#include "model/model.h"

namespace {

// An integer column counts when its bounds span at most 1, wherever they lie: [3, 4] passes, so
// callers must work with lb and ub and not assume 0 and 1.
bool binary_like(KXmodel m, int j) {
  const char t = m->pachVarTypes ? m->pachVarTypes[j] : 'C';
  return t == 'B' || (t == 'I' && m->padU[j] - m->padL[j] <= 1.0);
}

// Stricter than binary_like: [3, 4] fails here. Truncation lets fractional bounds through, so an
// integer column on [-0.5, 1.7] still passes.
bool zero_one(KXmodel m, int j) {
  const char t = m->pachVarTypes ? m->pachVarTypes[j] : 'C';
  return t == 'B' || (t == 'I' && std::trunc(m->padL[j]) == 0.0 && std::trunc(m->padU[j]) == 1.0);
}

int build(KXmodel m, KXmodel *out) {
  const int n = m->nVars, rows = m->nCons;
  QsubWork w;
  w.model = m;
  // The model's columns and rows go in first and in order, so they keep their indices; product
  // columns and their rows come after them.
  for (int j = 0; j < n; ++j)
    w.add_column(m->padC ? m->padC[j] : 0.0, m->padL[j], m->padU[j], m->pachVarTypes ? m->pachVarTypes[j] : 'C');
  for (int i = 0; i < rows; ++i) w.add_row(m->pachConTypes[i], m->padB[i]);
  for (int j = 0; j < n; ++j) {
    const int e0 = m->paiAcols[j], len = m->panAcols ? m->panAcols[j] : m->paiAcols[j + 1] - e0;
    for (int e = e0; e < e0 + len; ++e) w.lin.push_back(QsubEntry{m->paiArows[e], j, 0, m->padAcoef[e]});
  }
  // A negative row index means the objective, so the coefficient goes to the column's cost.
  auto add_term = [&](int r, int col, double v) {
    if (r < 0) w.c[col] += v;
    else w.lin.push_back(QsubEntry{r, col, 0, v});
  };
  // Adds only 'L' rows, so callers negate both sides of a >= relation.
  auto row = [&](std::initializer_list<std::pair<int, double>> entries, double rhs) {
    const int r = w.add_row('L', rhs);
    for (const auto &e : entries) w.lin.push_back(QsubEntry{r, e.first, 0, e.second});
  };
  for (int k = 0; k < m->nQCnnz; ++k) {
    const int r = m->paiQCrows[k], i = m->paiQCcols1[k], j = m->paiQCcols2[k];
    const double q = m->padQCcoef[k];
    const bool bothBinary = (m->pachVarTypes && m->pachVarTypes[i] == 'B' && m->pachVarTypes[j] == 'B') ||
                            (zero_one(m, i) && zero_one(m, j));
    if (bothBinary) {
      if (i == j) {
        // A 0/1 column equals its own square, so 0.5*q*x^2 is linear: q = 6 gives 3x.
        add_term(r, i, 0.5 * q);
        continue;
      }
      const int z = w.add_column(0.0, 0.0, 1.0, 'B');
      add_term(r, z, q);
      // z >= x_i + x_j - 1 forces z to 1 when both are 1; the next two rows force it to 0 when
      // either is 0.
      row({{i, 1.0}, {j, 1.0}, {z, -1.0}}, 1.0);
      row({{i, -1.0}, {z, 1.0}}, 0.0);
      row({{j, -1.0}, {z, 1.0}}, 0.0);
      continue;
    }
    if (!binary_like(m, i) && !binary_like(m, j)) {
      w.quad.push_back(QsubEntry{r, i, j, q});
      continue;
    }
    const int b = binary_like(m, i) ? i : j, y = b == i ? j : i;
    const double lb = m->padL[b], ub = m->padU[b], ly = m->padL[y], uy = m->padU[y];
    // A product over a box has its extremes at the corners: b in [2, 3] and y in [-1, 5] give -2,
    // 10, -3, 15, so z lies in [-3, 15].
    const double p[] = {lb * ly, lb * uy, ub * ly, ub * uy};
    const int z = w.add_column(0.0, *std::min_element(p, p + 4), *std::max_element(p, p + 4),
                               m->pachVarTypes ? m->pachVarTypes[y] : 'C');
    add_term(r, z, i == j ? 0.5 * q : q);
    if (i != j) {
      // With b at ub the first and fourth rows pin z to ub*y; with b at lb the second and third
      // pin it to lb*y.
      row({{b, uy}, {y, ub}, {z, -1.0}}, ub * uy);
      row({{b, ly}, {y, lb}, {z, -1.0}}, lb * ly);
      row({{b, -uy}, {y, -lb}, {z, 1.0}}, -lb * uy);
      row({{b, -ly}, {y, -ub}, {z, 1.0}}, -ub * ly);
    } else {
      // On [3, 4], b = 3 gives z <= 21 - 12 = 9 by the secant and z >= 18 - 9 = 9 by the tangent
      // at 3.
      row({{b, -(lb + ub)}, {z, 1.0}}, -lb * ub);
      row({{b, 2 * ub}, {z, -1.0}}, ub * ub);
      row({{b, 2 * lb}, {z, -1.0}}, lb * lb);
    }
  }
  int err = 0;
  *out = KXcreateModel(m->pEnv, &err);
  if (!*out) return err ? err : KXERR_NOT_ENOUGH_MEMORY;
  KXmodel s = *out;
  gop_qsub_copy_options(s, m);
  w.objConst = m->dObjConst;
  return gop_qsub_load(s, m, w, QSUB_CLASS_OTHER);
}

}  // namespace

int gop_quad_linearize_submodel(KXmodel model, KXmodel *sub) {
  if (!model || !sub) return KXERR_ILLEGAL_NULL_POINTER;
  *sub = nullptr;
  // If memory runs out before the model is created, *sub stays null; later it holds a model the
  // caller must still free.
  try {
    return build(model, sub);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
