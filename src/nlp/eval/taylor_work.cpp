// What Taylor work adds to a call of the interpreter: the set-up (the function's
// pattern, cached by key; room for the vectors; the quadratic cache of second-order
// requests), the delivery of the result vector into the workspace's output vector, and
// the gradient of order-1 work, completed from the linear coefficients in the model's
// LP data.
#include <algorithm>
#include <vector>

#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"

namespace {

// The pattern key: 0 the objective, row + 1 a row; a code stretch has its own key and
// builds its pattern every time.
constexpr int kStretchKey = -3;

int key_of(const EvalCall &c) {
  if (c.index < 0) return kStretchKey;
  return c.set == 0 ? 0 : c.index + 1;
}

}  // namespace

int ev_taylor_setup(EvalCall &c, int *done) {
  EvalWorkspace *ws = c.ws;
  *done = 0;
  const int key = key_of(c);
  if (key != ws->nPatternOwner || key == kStretchKey) {
    if (int rc = der_size_variable_lists(c.m)) return rc;
    for (int k = 0; k < ws->nPatternCount && k < ws->evPatternVars.nCap; ++k) {
      const int v = ws->evPatternVars.pData[k];
      if (v >= 0 && v < ws->evPatternMap.nCap) ws->evPatternMap.pData[v] = -1;
    }
    ws->nPatternCount = 0;
    ws->nPatternOwner = -2;
    int n = 0;
    if (int rc = der_function_hessian_pattern(c.m, c.index, c.set, c.begin, c.end, c.x, &n))
      return rc;
    ws->nPatternOwner = key;
  }
  const long long L = der_taylor_length(c.order, ws->nPatternCount);
  if (L > 0x3fffffffLL) return KXERR_NOT_ENOUGH_MEMORY;
  c.L = static_cast<int>(L);
  if (der_grow_taylor_work(ws, 10, c.L)) return KXERR_NOT_ENOUGH_MEMORY;
  if (c.order >= 2 && c.index >= 0 && ev_function_class(ws, c.set, c.index) != EV_CLASS_LINEAR) {
    int quadratic = 0;
    if (int rc = der_quadratic_check(c.m, c.index, c.set, 1, &quadratic)) return rc;
    if (quadratic) {
      const double *v = ws->evTaylorWork.ppRows[0];
      std::copy(v, v + c.L, ws->evTaylorOut.padData);
      *done = 1;
    }
  }
  return 0;
}

int ev_taylor_deliver(EvalCall &c, double *gradient) {
  EvalWorkspace *ws = c.ws;
  InstructionList *il = c.il;
  const int res = c.top;
  const double *t = c.tv(res);
  double *out = ws->evTaylorOut.padData;
  const int kind = static_cast<int>(t[0]);
  const int n = ws->nPatternCount;
  if (kind == TV_KIND_GENERAL) {
    std::copy(t, t + c.L, out);
    // Coefficients of positions the result does not depend on are not maintained in
    // the vector: they are 0.
    std::vector<char> in(static_cast<size_t>(n), 0);
    int count = 0;
    for (int k = c.vlist()[res]; k >= 0; k = il->evNodeNext.pData[k]) {
      const int p = il->evNodeVar.pData[k];
      if (p >= 0 && p < n && !in[p]) {
        in[p] = 1;
        ++count;
      }
    }
    if (count < n) {
      for (int p = 0; p < n; ++p) {
        if (c.order >= 1 && !in[p]) out[2 + p] = 0.0;
        for (int q = 0; c.order >= 2 && q <= p; ++q) {
          if (!in[p] || !in[q]) out[der_index2(n, p, q)] = 0.0;
          for (int r = 0; c.order >= 3 && r <= q; ++r)
            if (!in[p] || !in[q] || !in[r]) out[der_index3(n, p, q, r)] = 0.0;
        }
      }
    }
  } else {
    std::fill(out, out + c.L, 0.0);
    out[0] = t[0];
    out[1] = t[1];
    if (kind >= 2 && kind < c.L) out[kind] = t[kind];
  }
  int rc = 0;
  if (c.order == 1 && gradient) {
    // The whole gradient: entries that neither the pattern nor the LP data name are 0.
    std::fill(gradient, gradient + c.nVars, 0.0);
    rc = der_taylor_gradient_out(c.m, c.set, c.index, gradient);
  }
  if (c.top == 0) {
    ev_free_node_list(c.vlist()[0], &il->nFreeHead, il->evNodeNext.pData);
    c.vlist()[0] = -1;
  }
  return rc;
}

int der_taylor_gradient_out(KXmodel m, int set, int index, double *gradient) {
  if (!gradient) return 0;
  const EvalWorkspace *ws = m->pInstructList->pEvalWork;
  const int n = ws->nPatternCount;
  const double *out = ws->evTaylorOut.padData;
  const int *vars = ws->evPatternVars.pData;
  for (int k = 0; k < n; ++k) gradient[vars[k]] = out[k + 2];
  if (set > 1 || index < 0 || !ws->nLinCols || !ws->derLinHead.pData) return 0;
  const int cols = ws->nLinCols;
  const int slot = set == 0 ? 0 : index + 1;
  if (slot >= ws->derLinHead.nCap) return 0;
  const int *map = ws->evPatternMap.pData;
  // A pattern variable's derivative is whole in the Taylor vector already.
  auto in_pattern = [&](int j) { return j < ws->evPatternMap.nCap && map[j] >= 0; };
  // Entry number e: the cost of column e - 1 in the objective's list, matrix element
  // e - 1 (stored after the columns) in a row's.
  const int base = set == 0 ? 0 : cols;
  for (int e = ws->derLinHead.pData[slot]; e > 0; e = ws->derLinNext.pData[base + e - 1]) {
    const int col = ws->derLinCol.pData[base + e - 1];
    if (set == 0) {
      if (!in_pattern(col)) gradient[col] = m->padC[col];
    } else {
      const int el = e - 1;
      if (m->paiArows[el] != index) return KXERR_INTERNAL_ERROR;
      if (!in_pattern(col)) gradient[col] = m->padAcoef[el];
    }
  }
  return 0;
}
