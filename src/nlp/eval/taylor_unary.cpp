// Taylor coefficient vectors: the reader of one coefficient, the reset to zero, and the
// rule of the one-argument operators, f = g(u), applied in place from the highest order
// down so that every formula still reads the operand's coefficients.
#include <cmath>

#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"

namespace {

// Applies f = g(u) to the vector of one stack level and gives access to single coefficients.
// der_taylor_unary takes g and its first three derivatives at the operand's value from unary_rule,
// then walks the level's variable list and rewrites each coefficient by the chain rule. It reads
// the operand through der_taylor_coef, which hides whether the vector is constant, a single
// variable or general. Value and kind are replaced last, since the derivatives and the reader
// depend on the old ones.
struct Derivs {
  double g, g1, g2, g3;
};

bool unary_rule(int code, double x, Derivs *d) {
  const double ln10 = std::log(10.0);
  switch (code) {
    case EP_ABS: {
      // The slope at 0 is taken as 0, and the higher derivatives are 0 everywhere, so the kink
      // adds no curvature.
      const double s = x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
      *d = {std::fabs(x), s, 0.0, 0.0};
      return true;
    }
    case EP_SQRT:
      *d = {std::sqrt(x), 0.5 / std::sqrt(x), -0.25 * std::pow(x, -1.5), 0.375 * std::pow(x, -2.5)};
      return true;
    case EP_LOG:
      *d = {std::log(x) / ln10, 1.0 / (x * ln10), -1.0 / (x * x * ln10), 2.0 / (x * x * x * ln10)};
      return true;
    case EP_LN:
      *d = {std::log(x), 1.0 / x, -1.0 / (x * x), 2.0 / (x * x * x)};
      return true;
    case EP_SIN:
      *d = {std::sin(x), std::cos(x), -std::sin(x), -std::cos(x)};
      return true;
    case EP_COS:
      *d = {std::cos(x), -std::sin(x), -std::cos(x), std::sin(x)};
      return true;
    case EP_TAN: {
      const double t = std::tan(x), s = 1.0 / (std::cos(x) * std::cos(x));
      *d = {t, s, 2.0 * t * s, 2.0 * s * (s + 2.0 * t * t)};
      return true;
    }
    case EP_ATAN: {
      const double q = 1.0 + x * x;
      *d = {std::atan(x), 1.0 / q, -2.0 * x / (q * q), (6.0 * x * x - 2.0) / (q * q * q)};
      return true;
    }
    case EP_ASIN:
    case EP_ACOS: {
      // The arccosine's derivatives are the negated ones of the arcsine, so s carries the only
      // difference beyond the value itself.
      const double q = 1.0 - x * x, s = code == EP_ASIN ? 1.0 : -1.0;
      *d = {code == EP_ASIN ? std::asin(x) : std::acos(x), s * std::pow(q, -0.5),
            s * x * std::pow(q, -1.5), s * (1.0 + 2.0 * x * x) * std::pow(q, -2.5)};
      return true;
    }
    case EP_EXP: {
      const double e = std::exp(x);
      *d = {e, e, e, e};
      return true;
    }
    case EP_SQR:
      *d = {x * x, 2.0 * x, 2.0, 0.0};
      return true;
    case EP_SINH:
      *d = {std::sinh(x), std::cosh(x), std::sinh(x), std::cosh(x)};
      return true;
    case EP_COSH:
      *d = {std::cosh(x), std::sinh(x), std::cosh(x), std::sinh(x)};
      return true;
    case EP_TANH: {
      // The third derivative uses ch * ch = 1 + s * s to reduce 6 * s * s - 2 * ch * ch to 4 * s *
      // s - 2; at x = 0 it is -2.
      const double s = std::sinh(x), ch = std::cosh(x);
      *d = {s / ch, 1.0 / (ch * ch), -2.0 * s / (ch * ch * ch), (4.0 * s * s - 2.0) / (ch * ch * ch * ch)};
      return true;
    }
    case EP_ASINH: {
      const double q = 1.0 + x * x;
      *d = {std::asinh(x), std::pow(q, -0.5), -x * std::pow(q, -1.5), (2.0 * x * x - 1.0) * std::pow(q, -2.5)};
      return true;
    }
    case EP_ACOSH: {
      const double q = x * x - 1.0;
      *d = {std::acosh(x), std::pow(q, -0.5), -x * std::pow(q, -1.5), (2.0 * x * x + 1.0) * std::pow(q, -2.5)};
      return true;
    }
    case EP_ATANH: {
      const double q = 1.0 - x * x;
      *d = {std::atanh(x), 1.0 / q, 2.0 * x / (q * q), (2.0 + 6.0 * x * x) / (q * q * q)};
      return true;
    }
    case EP_LOGX:
      *d = {x * std::log(x) / ln10, (std::log(x) + 1.0) / ln10, 1.0 / (x * ln10), -1.0 / (x * x * ln10)};
      return true;
    case EP_LNX:
      *d = {x * std::log(x), std::log(x) + 1.0, 1.0 / x, -1.0 / (x * x)};
      return true;
    default:
      return false;
  }
}

}  // namespace

// For n = 3 the lengths of orders 0 to 3 are 2, 5, 11 and 21. The last entry, p = q = r = 2, has
// index 2 + 3 + 6 + 4 + 3 + 2 = 20.
long long der_taylor_length(int order, long long n) {
  if (order <= 0) return 2;
  long long len = n + 2;
  if (order >= 2) len += n * (n + 1) / 2;
  if (order >= 3) len += n * (n + 1) * (n + 2) / 6;
  return len;
}

// The caller must pass p >= q >= r, as the order is not checked. A q or r outside 0 to n - 1 means
// that index is absent. A kind of 2 or more marks a single variable at position kind - 2: kind 4
// answers t[4] for p = 2 and 0 for any other p or higher order.
int der_taylor_coef(KXmodel m, int level, int p, int q, int r, double *out) {
  if (!out) return 0;
  const EvalWorkspace *ws = m->pInstructList->pEvalWork;
  const int n = ws->nPatternCount;
  if (p < 0 || p >= n) return KXERR_INTERNAL_ERROR;
  const double *t = ws->evTaylorWork.ppRows[level];
  const int kind = static_cast<int>(t[0]);
  if (kind < 0) return KXERR_INTERNAL_ERROR;
  const bool first = q < 0 || q >= n, second = !first && (r < 0 || r >= n);
  if (kind == TV_KIND_CONSTANT) {
    *out = 0.0;
  } else if (kind >= 2) {
    *out = first && p == kind - 2 ? t[kind] : 0.0;
  } else if (first) {
    *out = t[2 + p];
  } else if (second) {
    *out = t[der_index2(n, p, q)];
  } else {
    *out = t[der_index3(n, p, q, r)];
  }
  return 0;
}

int der_taylor_zero(KXmodel m, int level) {
  const EvalWorkspace *ws = m->pInstructList->pEvalWork;
  double *t = ws->evTaylorWork.ppRows[level];
  t[0] = TV_KIND_GENERAL;
  // Clears the full row width, not just the length of one order, so no leftover coefficient of any
  // order survives.
  for (int k = 1; k < ws->evTaylorWork.nCols; ++k) t[k] = 0.0;
  return 0;
}

int der_taylor_unary(KXmodel m, int level, int code, int order) {
  InstructionList *il = m->pInstructList;
  const EvalWorkspace *ws = il->pEvalWork;
  double *t = ws->evTaylorWork.ppRows[level];
  // A negative order only marks the vector general; value and coefficients stay as they are.
  if (order < 0) {
    t[0] = TV_KIND_GENERAL;
    return 0;
  }
  Derivs d{};
  if (!unary_rule(code, t[1], &d)) return KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
  const int n = ws->nPatternCount;
  const int *next = il->evNodeNext.pData, *pos = il->evNodeVar.pData;
  const int head = il->evVarListHead.pData[level];
  auto u = [&](int p, int q, int r, double *v) { return der_taylor_coef(m, level, p, q, r, v); };
  if (order >= 3) {
    for (int a = head; a >= 0; a = next[a])
      for (int b = a; b >= 0; b = next[b])
        for (int c = b; c >= 0; c = next[c]) {
          const int p = pos[a], q = pos[b], r = pos[c];
          double upqr, upq, upr, uqr, up, uq, ur;
          // All operand coefficients are read before the store, because t[der_index3(n, p, q, r)]
          // holds upqr itself. Lower orders are still the operand's at this point.
          if (u(p, q, r, &upqr) || u(p, q, -1, &upq) || u(p, r, -1, &upr) || u(q, r, -1, &uqr) ||
              u(p, -1, -1, &up) || u(q, -1, -1, &uq) || u(r, -1, -1, &ur))
            return KXERR_INTERNAL_ERROR;
          t[der_index3(n, p, q, r)] =
              d.g1 * upqr + d.g2 * (upq * ur + upr * uq + uqr * up) + d.g3 * up * uq * ur;
        }
  }
  if (order >= 2) {
    for (int a = head; a >= 0; a = next[a])
      for (int b = a; b >= 0; b = next[b]) {
        const int p = pos[a], q = pos[b];
        double upq, up, uq;
        if (u(p, q, -1, &upq) || u(p, -1, -1, &up) || u(q, -1, -1, &uq)) return KXERR_INTERNAL_ERROR;
        // Squaring a single variable at value 3 has g1 = 6 and g2 = 2, so with upq = 0 and up = uq
        // = 1 this gives 2, and the first-order step below gives 6.
        t[der_index2(n, p, q)] = d.g1 * upq + d.g2 * up * uq;
      }
  }
  if (order >= 1) {
    for (int a = head; a >= 0; a = next[a]) {
      double up;
      if (u(pos[a], -1, -1, &up)) return KXERR_INTERNAL_ERROR;
      t[2 + pos[a]] = d.g1 * up;
    }
  }
  t[1] = d.g;
  // Setting the general kind before the loops would make the reader take a single variable's unset
  // higher-order entries as coefficients. With order 0 only value and kind change.
  t[0] = TV_KIND_GENERAL;
  return 0;
}
