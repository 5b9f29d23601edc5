// Tangent, secant, gradient and plane rows of nonlinear terms, and the cut adders that
// evaluate a term at a point before they emit its tangent as an instruction-list row and
// as an LP row of the model.
#include <cmath>
#include <vector>

#include "env/options/gop_options.h"
#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/cuts.h"
#include "runtime/mem.h"

CutTols cut_tols(KXmodel m) {
  const GopOptions *g = m->pGopOptions;
  return CutTols{g ? g->dFltTol : 1e-10, g ? g->dBoxTol : 1e-6};
}

namespace {

constexpr double kValueLimit = 1e29, kSlopeLimit = 1e22, kSecantLimit = 1e19;

struct Out {
  CodeBlock *b;
  NumberTable *t;
  int rc = 0;
  void var(int v) {
    if (!rc) rc = lin_emit(b, EP_PUSH_VAR, v);
  }
  void num(double v) {
    if (!rc) rc = lin_emit_push_number(b, t, v);
  }
  void op(int code) {
    if (!rc) rc = lin_emit(b, code, 0);
  }
  int close(char side) { return rc ? rc : lin_add_function(b, side); }
};

char side_of(int code) { return code == 1 ? 'G' : 'L'; }

CodeBlock *rows_of(KXmodel m) { return m && m->pInstructList ? m->pInstructList->pRows : nullptr; }
NumberTable *numbers_of(KXmodel m) { return m && m->pInstructList ? m->pInstructList->pNumbers : nullptr; }

// Evaluation at a point in mode 2 with respect to variable v.
int eval_at(KXmodel m, int set, int begin, int end, const double *point, int v, double *f,
            double *g) {
  return KXexecuteInstruct(m, g ? 2 : 1, set, -1, g ? v : -1, begin, end, point, nullptr, nullptr,
                           f, g, nullptr, nullptr);
}

// Emits the tangent and its LP row; status 11 counts as 0.
int tangent_with_lp(KXmodel target, int w, int x, double x0, double f, double g, char side) {
  CodeBlock *b = rows_of(target);
  const int before = b->nFuncs;
  int rc = lin_emit_tangent_row(b, numbers_of(target), w, x, x0, f, g, side);
  if (rc == 11) rc = 0;
  if (rc || b->nFuncs != before + 1) return rc;
  const int cols[2] = {w, x};
  const double coefs[2] = {1.0, -g};
  return lin_add_lp_cut_row(target, b, side, 2, cols, coefs, f - g * x0);
}

}  // namespace

int lin_emit_tangent_row(CodeBlock *block, NumberTable *table, int w, int x, double x0, double f,
                         double g, char side) {
  if (!block || !table) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(std::fabs(f) <= kValueLimit) || !(std::fabs(g) <= kSlopeLimit)) return 0;
  Out o{block, table};
  o.var(w), o.num(f), o.op(EP_MINUS), o.num(g), o.var(x), o.num(x0), o.op(EP_MINUS),
      o.op(EP_MULTIPLY), o.op(EP_MINUS);
  return o.close(side);
}

int lin_emit_secant_row(CodeBlock *block, NumberTable *table, double widthTol, int w, int x,
                        double l, double fl, double u, double fu, char side) {
  if (!block || !table) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(std::fabs(fl) <= kValueLimit) || !(std::fabs(fu) <= kValueLimit)) return 0;
  if (!(std::fabs(u - l) > widthTol)) return 0;
  const double s = (fu - fl) / (u - l);
  if (!(std::fabs(s) <= kSecantLimit)) return 0;
  // The intercept is taken through one end, c = f(p) - s p, not as (fl u - fu l) / (u - l):
  // on a narrow box far from 0 that difference cancels, and its error divided by u - l
  // can move the line past the graph.  Through the end nearer 0 the constant is off by a
  // few roundings of its two terms only, and the line still meets both ends to rounding.
  const bool atLower = std::fabs(l) <= std::fabs(u);
  const double p = atLower ? l : u, fp = atLower ? fl : fu;
  // With s·p far above f(p) (a steep line through an end where the function is small,
  // as exp over [-13, 30]) those roundings are as large as f(p) itself, and a bounding
  // line that they move inward cuts the graph off at that end.  The rounding errors of
  // the product and of the difference are found exactly (fma and the two-sum), and when
  // they leave the constant on the inner side it is moved out past the exact value.  A
  // constant computed without error stays as it is.
  const double sp = s * p, c0 = fp - sp;
  const double e1 = std::fma(s, p, -sp);  // s·p = sp + e1
  const double z = c0 - fp, e2 = (fp - (c0 - z)) + (-sp - z);  // fp - sp = c0 + e2
  const double err = e2 - e1;  // fp - s·p = c0 + err
  double c = c0;
  if (side == 'L' && err > 0.0) c = std::nextafter(c0 + err, HUGE_VAL);
  if (side == 'G' && err < 0.0) c = std::nextafter(c0 + err, -HUGE_VAL);
  Out o{block, table};
  o.var(w), o.num(s), o.var(x), o.op(EP_MULTIPLY), o.op(EP_MINUS), o.num(c), o.op(EP_MINUS);
  return o.close(side);
}

int lin_emit_multivar_tangent_row(CodeBlock *block, NumberTable *table, int w, int n,
                                  const int *vars, const double *point, double f, const double *g,
                                  char side) {
  if (!block || !table || (n > 0 && (!vars || !point || !g))) return KXERR_ILLEGAL_NULL_POINTER;
  if (!(std::fabs(f) <= kValueLimit)) return 0;
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(g[i]) <= kSlopeLimit)) return 0;
  Out o{block, table};
  o.var(w), o.num(f), o.op(EP_MINUS);
  for (int i = 0; i < n; ++i)
    o.num(g[i]), o.var(vars[i]), o.num(point[vars[i]]), o.op(EP_MINUS), o.op(EP_MULTIPLY),
        o.op(EP_MINUS);
  return o.close(side);
}

int lin_emit_linear_pieces(CodeBlock *block, NumberTable *table, const double *xs,
                           const double *ys, const double *F, int w, int x, int y, int upper) {
  if (!block || !table || !xs || !ys || !F) return KXERR_ILLEGAL_NULL_POINTER;
  const double X0 = xs[0], X1 = xs[2], Y0 = ys[0], Y1 = ys[1];
  const double D = (X1 - X0) * (Y1 - Y0);
  const double E = F[0] - F[1] - F[2] + F[3];
  const double G = (F[2] - F[0]) * Y1 + (F[1] - F[3]) * Y0;
  const double H = (F[2] - F[3]) * X0 - (F[0] - F[1]) * X1;
  const double K = (F[0] * Y1 - F[1] * Y0) * X1 + (F[3] * Y0 - F[2] * Y1) * X0;
  // Upper planes at (X1, Y1) and (X0, Y0), lower ones at (X0, Y1) and (X1, Y0).
  const double corners[2][2] = {{upper ? X1 : X0, Y1}, {upper ? X0 : X1, Y0}};
  const char side = upper ? 'G' : 'L';
  for (const auto &c : corners) {
    const double xs0 = c[0], ys0 = c[1];
    Out o{block, table};
    o.var(w), o.num((G + E * ys0) / D), o.var(x), o.op(EP_MULTIPLY), o.op(EP_MINUS),
        o.num((H + E * xs0) / D), o.var(y), o.op(EP_MULTIPLY), o.op(EP_MINUS),
        o.num((K - E * xs0 * ys0) / D), o.op(EP_MINUS);
    if (int rc = o.close(side)) return rc;
  }
  return 0;
}

int lin_add_lp_cut_row(KXmodel target, CodeBlock *b, char side, int n, const int *cols,
                       const double *coefs, double rhs) {
  const char type[2] = {side, 0};
  const int starts[2] = {0, n};
  int rc = KXaddConstraints(target, 1, type, nullptr, starts, coefs, cols, &rhs);
  if (rc) return rc;
  if (!b->padConstant) {
    if (mem_calloc_doubles(&b->padConstant, static_cast<mem_count_t>(b->nCap) + 1, MEM_HERE))
      return KXERR_NOT_ENOUGH_MEMORY;
  }
  b->padConstant[b->nFuncs - 1] = rhs;
  return 0;
}

int lin_add_tangent_cut(KXmodel target, KXmodel evalModel, int set, int begin, int end,
                        double *point, int w, int x, double lower, double upper, int side) {
  if (!rows_of(target) || !point) return KXERR_ILLEGAL_NULL_POINTER;
  if (!lin_is_variable(evalModel, x)) return KXERR_ERROR_IN_INPUT;
  const double x0 = point[x];
  if (x0 < lower || x0 > upper) return 0;
  double f = 0.0, g = 0.0;
  if (eval_at(evalModel, set, begin, end, point, x, &f, &g)) return 0;
  return tangent_with_lp(target, w, x, x0, f, g, side_of(side));
}

double lin_round_near(double v, double tol) {
  double whole = 0.0;
  const double frac = std::modf(v, &whole);
  if (std::fabs(frac) >= 1.0 - tol) whole += v < 0 ? -1.0 : 1.0;
  return whole;
}

int lin_add_tangent_cuts_at_integers(KXmodel target, KXmodel evalModel, int set, int begin,
                                     int end, double *point, int w, int x, double lower,
                                     double upper, int side) {
  if (!rows_of(target) || !point || !evalModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (!lin_is_variable(evalModel, x)) return KXERR_ERROR_IN_INPUT;
  const double t = evalModel->pGopOptions ? evalModel->pGopOptions->dFltTol : 1e-10;
  const double entry = point[x];
  const double r0 = lin_round_near(entry, t);
  const NlpVarData *v = target->pInstructList->pVars;
  if (r0 < lower || r0 > upper || !v || x < 0 || x >= v->nCount ||
      (v->pachType[x] != 'I' && v->pachType[x] != 'B'))
    return 0;
  double rl = lin_round_near(lower, t);
  if (lower > rl && rl + 1 >= lower && upper >= rl + 1) rl += 1;
  const double ru = lin_round_near(upper, t);
  if (!(r0 - 1 > rl && ru > r0 + 1)) return 0;
  const char s = side_of(side);
  int rc = 0;
  double f0 = 0.0, fm = 0.0, fp = 0.0;
  point[x] = r0;
  rc = eval_at(evalModel, set, begin, end, point, -1, &f0, nullptr);
  if (!rc) {
    point[x] = r0 - 1;
    rc = eval_at(evalModel, set, begin, end, point, -1, &fm, nullptr);
  }
  point[x] = entry;
  if (!rc) rc = tangent_with_lp(target, w, x, r0, f0, f0 - fm, s);
  if (!rc) {
    point[x] = r0 + 1;
    rc = eval_at(evalModel, set, begin, end, point, -1, &fp, nullptr);
    point[x] = entry;
    if (!rc) rc = tangent_with_lp(target, w, x, r0, f0, fp - f0, s);
  }
  point[x] = entry;
  return rc == 11 ? 0 : rc;
}

namespace {

// Value and gradient of the term over the n variables; false when an evaluation fails.
bool gradient(KXmodel m, int set, int begin, int end, const double *point, int n, const int *vars,
              double *f, double *g) {
  for (int i = 0; i < n; ++i)
    if (eval_at(m, set, begin, end, point, vars[i], f, &g[i])) return false;
  return true;
}

bool inside_box(KXmodel m, const double *point, int n, const int *vars, const double *lo,
                const double *up) {
  for (int i = 0; i < n; ++i)
    if (!lin_is_variable(m, vars[i]) || point[vars[i]] < lo[i] || point[vars[i]] > up[i])
      return false;
  return true;
}

}  // namespace

int lin_add_multivar_tangent_cut(KXmodel target, KXmodel evalModel, int set, int begin, int end,
                                 double *point, int w, int n, const int *vars,
                                 const double *lower, const double *upper, int side) {
  CodeBlock *b = rows_of(target);
  if (!b || !point || n < 0 || (n > 0 && (!vars || !lower || !upper)))
    return KXERR_ILLEGAL_NULL_POINTER;
  if (!inside_box(evalModel, point, n, vars, lower, upper)) return 0;
  std::vector<double> g(static_cast<size_t>(n) + 1, 0.0);
  std::vector<int> cols(static_cast<size_t>(n) + 1, 0);
  double f = 0.0;
  if (!gradient(evalModel, set, begin, end, point, n, vars, &f, g.data())) return 0;
  const int before = b->nFuncs;
  int rc = lin_emit_multivar_tangent_row(b, numbers_of(target), w, n, vars, point, f, g.data(),
                                         side_of(side));
  if (rc == 11) rc = 0;
  if (rc || b->nFuncs != before + 1) return rc;
  std::vector<double> coefs(static_cast<size_t>(n) + 1);
  double rhs = f;
  for (int i = 0; i < n; ++i) {
    cols[i] = vars[i];
    coefs[i] = -g[i];
    rhs -= g[i] * point[vars[i]];
  }
  cols[n] = w;
  coefs[n] = 1.0;
  return lin_add_lp_cut_row(target, b, side_of(side), n + 1, cols.data(), coefs.data(), rhs);
}

int lin_add_multivar_tangent_row(KXmodel model, int set, int begin, int end, double *point, int w,
                                 int n, const int *vars, const double *lower, const double *upper,
                                 int side) {
  CodeBlock *b = rows_of(model);
  if (!b || !point || n < 0 || (n > 0 && (!vars || !lower || !upper)))
    return KXERR_ILLEGAL_NULL_POINTER;
  if (!inside_box(model, point, n, vars, lower, upper)) return 0;
  std::vector<double> g(static_cast<size_t>(n) + 1, 0.0);
  double f = 0.0;
  if (!gradient(model, set, begin, end, point, n, vars, &f, g.data())) return 0;
  const int rc = lin_emit_multivar_tangent_row(b, numbers_of(model), w, n, vars, point, f,
                                               g.data(), side_of(side));
  return rc == 11 ? 0 : rc;
}

bool lin_is_variable(KXmodel m, int v) {
  const NlpVarData *vars = m && m->pInstructList ? m->pInstructList->pVars : nullptr;
  return vars && v >= 0 && v < vars->nCount;
}

int lin_term_eval(const LinTerm &t, double at, double *f, double *g) {
  if (!lin_is_variable(t.model, t.x)) return KXERR_ERROR_IN_INPUT;
  NlpVarData *v = t.model->pInstructList->pVars;
  double *pt = v->padStart;
  const double kept = pt[t.x];
  pt[t.x] = at;
  double val = 0.0, der = 0.0;
  const int rc = eval_at(t.model, t.set, t.begin, t.end, pt, t.x, &val, g ? &der : nullptr);
  pt[t.x] = kept;
  if (f) *f = val;
  if (g) *g = der;
  return rc;
}
