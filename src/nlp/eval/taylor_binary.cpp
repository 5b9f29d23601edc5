// The two-argument Taylor rule, f = G(u, w), over the union of the operands' positions,
// and its one-operand forms for a constant left or right operand.  The partial
// derivatives of G at (U, W) come from one table per operator code; coefficients of a
// position outside an operand's list count as 0.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"
#include "nlp/special/special.h"

namespace {

// Replaces the vector of level L with that of f = G(u, w), where u stands in level L and w in
// level M. der_taylor_two_arg evaluates the operator's partials up to order three at the two
// values and then picks a path: no coefficients when both sides are constant, the one-operand rule
// when one side is, or the full chain rule over the merged positions. Orders are formed from the
// highest down because row L is both input and output; the value, kind and merged list follow
// last. The constant-operand entry points write neither value nor lists.
struct Partials {
  double g;
  double u, w;
  double uu, uw, ww;
  double uuu, uuw, uww, www;
};

// The smoothed step of the comparisons: h1, h2, h3 at d = U - W - t.
void step(double d, double s, Partials *f) {
  // sg4 is sg2 squared. h1, h2 and h3 are the successive derivatives in d of -s * exp(-d * d / (2
  // * sg2)), so a change to sg2 must be carried into sg4.
  const double sg2 = 0.0025, sg4 = 6.25e-06;
  const double e = std::exp(-d * d / (2.0 * sg2));
  const double h1 = s * (d / sg2) * e, h2 = -s * ((d * d - sg2) / sg4) * e,
               h3 = -s * (d / sg4) * (3.0 - d * d / sg2) * e;
  // d falls as W grows, so each differentiation by w brings a factor -1: an odd number of w's
  // flips the sign, an even number keeps it.
  f->u = h1;
  f->w = -h1;
  f->uu = f->ww = h2;
  f->uw = -h2;
  f->uuu = f->uww = h3;
  f->uuw = f->www = -h3;
}

// Returns false only for a code without a case, which the callers report as a syntax error. The
// reset to zero lets a case set just its nonvanishing partials: EP_PLUS leaves all second and
// third orders at 0.
bool partials(int code, double U, double W, Partials *f) {
  *f = Partials{};
  switch (code) {
    case EP_PLUS:
      f->g = U + W;
      f->u = f->w = 1.0;
      return true;
    case EP_MINUS:
      f->g = U - W;
      f->u = 1.0;
      f->w = -1.0;
      return true;
    case EP_MULTIPLY:
      f->g = U * W;
      f->u = W;
      f->w = U;
      f->uw = 1.0;
      return true;
    case EP_DIVIDE:
      f->g = U / W;
      f->u = 1.0 / W;
      f->w = -U / (W * W);
      f->uw = -1.0 / (W * W);
      f->ww = 2.0 * U / (W * W * W);
      f->uww = 2.0 / (W * W * W);
      f->www = -6.0 * U / (W * W * W * W);
      return true;
    case EP_POWER: {
      // The logarithm is taken only for U > 0; otherwise a is 0. With U = -2, W = 3 the value is
      // still -8 and f->u is 3 * -8 / -2 = 12, while f->w is 0.
      const double p = std::pow(U, W), a = U > 0 ? std::log(U) : 0.0;
      f->g = p;
      f->u = W * p / U;
      f->w = U > 0 ? p * a : 0.0;
      f->uu = W * (W - 1.0) * std::pow(U, W - 2.0);
      f->uw = (p / U) * (1.0 + W * a);
      f->ww = U > 0 ? p * a * a : 0.0;
      f->uuu = W * (W - 1.0) * (W - 2.0) * std::pow(U, W - 3.0);
      f->uuw = std::pow(U, W - 2.0) * ((2.0 * W - 1.0) + W * (W - 1.0) * a);
      f->uww = std::pow(U, W - 1.0) * a * (2.0 + W * a);
      f->www = p * a * a * a;
      return true;
    }
    case EP_ATAN2: {
      const double r = 1.0 / (U * U + W * W);
      // The second operand is passed first, so the partials are those of arctan(W / U). For U = 3,
      // W = 4, r is 0.04, f->u is -0.16 and f->w is 0.12.
      f->g = ev_atan2(W, U);
      f->u = -W * r;
      f->w = U * r;
      f->uu = 2.0 * U * W * r * r;
      f->uw = (W * W - U * U) * r * r;
      f->ww = -2.0 * U * W * r * r;
      f->uuu = 2.0 * W * (W * W - 3.0 * U * U) * r * r * r;
      f->uuw = 2.0 * U * (U * U - 3.0 * W * W) * r * r * r;
      f->uww = -2.0 * W * (W * W - 3.0 * U * U) * r * r * r;
      f->www = -2.0 * U * (U * U - 3.0 * W * W) * r * r * r;
      return true;
    }
    case EP_LOGB: {
      const double a = std::log(U), b = std::log(W);
      f->g = a / b;
      f->u = 1.0 / (U * b);
      f->w = -a / (W * b * b);
      f->uu = -1.0 / (U * U * b);
      f->uw = -1.0 / (U * W * b * b);
      f->ww = a * (b + 2.0) / (W * W * b * b * b);
      f->uuu = 2.0 / (U * U * U * b);
      f->uuw = 1.0 / (U * U * W * b * b);
      f->uww = (b + 2.0) / (U * W * W * b * b * b);
      f->www = -a * (2.0 * b * b + 6.0 * b + 6.0) / (W * W * W * b * b * b * b);
      return true;
    }
    // In the comparisons g is the exact 0 or 1 and only the derivatives are smoothed. For EP_EQUAL
    // with U == W, d is 0, so g = 1, h1 = 0 and h2 = -400.
    case EP_EQUAL: f->g = U == W ? 1.0 : 0.0; step(U - W, -1.0, f); return true;
    case EP_NOT_EQUAL: f->g = U != W ? 1.0 : 0.0; step(U - W, 1.0, f); return true;
    case EP_LTOREQ: f->g = U <= W ? 1.0 : 0.0; step(U - W - 0.05, 1.0, f); return true;
    case EP_GTOREQ: f->g = U >= W ? 1.0 : 0.0; step(U - W - 0.05, -1.0, f); return true;
    case EP_LTHAN: f->g = U < W ? 1.0 : 0.0; step(U - W - 0.05, 1.0, f); return true;
    case EP_GTHAN: f->g = U > W ? 1.0 : 0.0; step(U - W - 0.05, -1.0, f); return true;
    default:
      return false;
  }
}

const EvalWorkspace *work(KXmodel m) { return m->pInstructList->pEvalWork; }
double *row(KXmodel m, int level) { return work(m)->evTaylorWork.ppRows[level]; }
int head(KXmodel m, int level) { return m->pInstructList->evVarListHead.pData[level]; }

// One coefficient of an operand restricted to its own positions.
struct Operand {
  KXmodel m;
  int level;
  const std::vector<char> *in;  // membership by position, null: every position counts
  double c(int p, int q = -1, int r = -1) const {
    // A row is written only at listed positions, so entries outside the list may hold leftovers
    // from earlier work. The membership test keeps them out of the sums.
    if (in && (!(*in)[p] || (q >= 0 && !(*in)[q]) || (r >= 0 && !(*in)[r]))) return 0.0;
    double v = 0.0;
    der_taylor_coef(m, level, p, q, r, &v);
    return v;
  }
};

// The one-operand form: coefficients of g(v) with g', g'', g''' given, the operand's
// vector src and its list, written into dst; orders as der_taylor_const_right takes.
int one_operand(KXmodel m, int dst, int src, double g1, double g2, double g3, int order) {
  if (order == 0 || order == -1) return 0;
  // Order 2 gives hi = 2, lo = 1 and forms both orders; order -2 gives hi = lo = 2 and forms
  // second-order coefficients alone. Positive orders above 3 are cut to 3.
  const int hi = order < 0 ? -order : std::min(order, 3), lo = order < 0 ? -order : 1;
  const int n = work(m)->nPatternCount;
  InstructionList *il = m->pInstructList;
  const int *next = il->evNodeNext.pData, *pos = il->evNodeVar.pData;
  double *t = row(m, dst);
  auto u = [&](int p, int q, int r) {
    double v = 0.0;
    der_taylor_coef(m, src, p, q, r, &v);
    return v;
  };
  const int h = head(m, src);
  if (hi >= 3 && lo <= 3)
    for (int a = h; a >= 0; a = next[a])
      for (int b = a; b >= 0; b = next[b])
        for (int c = b; c >= 0; c = next[c]) {
          // The inner loops start at the outer node, so a list in decreasing position order yields
          // p >= q >= r, which der_index3 requires.
          const int p = pos[a], q = pos[b], r = pos[c];
          if (p < 0 || q < 0 || r < 0) continue;  // flagged positions
          t[der_index3(n, p, q, r)] =
              g1 * u(p, q, r) + g2 * (u(p, q, -1) * u(r, -1, -1) + u(p, r, -1) * u(q, -1, -1) +
                                      u(q, r, -1) * u(p, -1, -1)) +
              g3 * u(p, -1, -1) * u(q, -1, -1) * u(r, -1, -1);
        }
  if (hi >= 2 && lo <= 2)
    for (int a = h; a >= 0; a = next[a])
      for (int b = a; b >= 0; b = next[b]) {
        const int p = pos[a], q = pos[b];
        if (p < 0 || q < 0) continue;
        t[der_index2(n, p, q)] = g1 * u(p, q, -1) + g2 * u(p, -1, -1) * u(q, -1, -1);
      }
  if (hi >= 1 && lo <= 1)
    for (int a = h; a >= 0; a = next[a])
      if (pos[a] >= 0) t[2 + pos[a]] = g1 * u(pos[a], -1, -1);
  // The kind changes only after the loops, because with dst == src the reader still decodes the
  // operand through t[0]. A negative order leaves the kind alone.
  if (order >= 1) t[0] = TV_KIND_GENERAL;
  return 0;
}

bool kinds_ok(KXmodel m, int L, int M) { return row(m, L)[0] >= 0 && row(m, M)[0] >= 0; }
// An empty variable list also counts as constant: an operator applied to two constants leaves a
// general kind but no variables.
bool constant(KXmodel m, int level) { return row(m, level)[0] == TV_KIND_CONSTANT || head(m, level) < 0; }

}  // namespace

int der_taylor_const_right(KXmodel m, int L, double c, int code, int order) {
  Partials f;
  const double U = row(m, L)[1];
  if (!partials(code, U, c, &f)) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  if (row(m, L)[0] < 0) return KXERR_INTERNAL_ERROR;
  if (code == EP_POWER) {
    // A constant exponent: finite at U = 0 wherever the power's exponent is not negative.
    f.u = c * std::pow(U, c - 1.0);
    // For U = 0, c = 3 these give f.u = 0, f.uu = 0 and f.uuu = 6, where the general form W * p /
    // U would be 0 / 0.
    f.uu = c * (c - 1.0) * std::pow(U, c - 2.0);
    f.uuu = c * (c - 1.0) * (c - 2.0) * std::pow(U, c - 3.0);
  }
  return one_operand(m, L, L, f.u, f.uu, f.uuu, order);
}

int der_taylor_const_left(KXmodel m, int L, int M, int code, int order) {
  Partials f;
  const double C = row(m, L)[1], W = row(m, M)[1];
  if (!partials(code, C, W, &f)) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  if (row(m, M)[0] < 0) return KXERR_INTERNAL_ERROR;
  if (code == EP_POWER) {
    // A constant base: powers of ln c, 0 for c <= 0.
    const double p = std::pow(C, W), a = C > 0 ? std::log(C) : 0.0;
    f.w = C > 0 ? p * a : 0.0;
    f.ww = C > 0 ? p * a * a : 0.0;
    f.www = C > 0 ? p * a * a * a : 0.0;
  }
  // Reads level M but writes level L, using the partials by w because the left operand is fixed.
  // For 2 to the power 3, f.w is 8 * ln 2, about 5.545.
  return one_operand(m, L, M, f.w, f.ww, f.www, order);
}

int der_taylor_two_arg(KXmodel m, int L, int M, int code, int order) {
  Partials f;
  const double U = row(m, L)[1], W = row(m, M)[1];
  if (!partials(code, U, W, &f)) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  EvalWorkspace *ws = m->pInstructList->pEvalWork;
  // Room is secured before t is taken, and row() fetches the pointer anew on each call, so no row
  // pointer is held across the growth.
  if (der_grow_taylor_work(ws, L + 1, ws->evTaylorWork.nCols)) return KXERR_NOT_ENOUGH_MEMORY;
  if (!kinds_ok(m, L, M)) return KXERR_INTERNAL_ERROR;
  InstructionList *il = m->pInstructList;
  const bool cl = constant(m, L), cr = constant(m, M);
  int rc = 0;
  if (cl && cr) {
  } else if (cl) {
    rc = der_taylor_const_left(m, L, M, code, order);
  } else if (cr) {
    rc = der_taylor_const_right(m, L, W, code, order);
  } else {
    // The union of both lists, decreasing, with membership of each operand.
    const int n = ws->nPatternCount;
    std::vector<int> uni;
    std::vector<char> inA(static_cast<size_t>(n), 0), inB(static_cast<size_t>(n), 0);
    const int *next = il->evNodeNext.pData, *pos = il->evNodeVar.pData;
    for (int k = head(m, L); k >= 0; k = next[k]) inA[pos[k]] = 1;
    for (int k = head(m, M); k >= 0; k = next[k]) inB[pos[k]] = 1;
    // Walking positions downward makes uni strictly decreasing and free of duplicates, so i <= j
    // <= l below means p >= q >= r.
    for (int p = n - 1; p >= 0; --p)
      if (inA[p] || inB[p]) uni.push_back(p);
    const Operand a{m, L, &inA}, b{m, M, &inB};
    double *t = row(m, L);
    const size_t k = uni.size();
    if (order >= 3)
      for (size_t i = 0; i < k; ++i)
        for (size_t j = i; j < k; ++j)
          for (size_t l = j; l < k; ++l) {
            const int p = uni[i], q = uni[j], r = uni[l];
            const double up = a.c(p), uq = a.c(q), ur = a.c(r), wp = b.c(p), wq = b.c(q), wr = b.c(r);
            const double upq = a.c(p, q), upr = a.c(p, r), uqr = a.c(q, r);
            const double wpq = b.c(p, q), wpr = b.c(p, r), wqr = b.c(q, r);
            // Each second-order partial meets the three ways of splitting p, q, r into a pair and
            // a single; f.uw takes them twice, since the pair may come from either operand.
            t[der_index3(n, p, q, r)] =
                f.u * a.c(p, q, r) + f.w * b.c(p, q, r) +
                f.uu * (upq * ur + upr * uq + uqr * up) +
                f.uw * (upq * wr + upr * wq + uqr * wp + wpq * ur + wpr * uq + wqr * up) +
                f.ww * (wpq * wr + wpr * wq + wqr * wp) + f.uuu * up * uq * ur +
                f.uuw * (up * uq * wr + up * wq * ur + wp * uq * ur) +
                f.uww * (up * wq * wr + wp * uq * wr + wp * wq * ur) + f.www * wp * wq * wr;
          }
    if (order >= 2)
      for (size_t i = 0; i < k; ++i)
        for (size_t j = i; j < k; ++j) {
          const int p = uni[i], q = uni[j];
          const double up = a.c(p), uq = a.c(q), wp = b.c(p), wq = b.c(q);
          // For f = u * w with both operands the variable x, up, uq, wp and wq are 1 and f.uw is
          // 1, giving 1 + 1 = 2, the second derivative of x * x.
          t[der_index2(n, p, q)] = f.u * a.c(p, q) + f.w * b.c(p, q) + f.uu * up * uq +
                                    f.uw * (up * wq + uq * wp) + f.ww * wp * wq;
        }
    if (order >= 1)
      for (const int p : uni) t[2 + p] = f.u * a.c(p) + f.w * b.c(p);
  }
  if (rc) return rc;
  double *t = row(m, L);
  // The value waits until here because the constant-operand functions read their operands' values
  // from entry 1 of the rows.
  t[1] = f.g;
  t[0] = TV_KIND_GENERAL;
  int *vl = il->evVarListHead.pData;
  // Merging comes after the coefficients, which walk the two separate lists. Level L then owns the
  // union and level M is emptied; with two empty lists there is nothing to merge.
  if (vl[L] >= 0 || vl[M] >= 0) {
    int mark = 1, merged = -1;
    if (ev_merge_var_lists(&mark, &vl[L], &vl[M], &merged, il)) return KXERR_INTERNAL_ERROR;
    vl[L] = merged;
    vl[M] = -1;
  }
  return 0;
}
