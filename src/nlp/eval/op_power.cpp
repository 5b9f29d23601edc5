// The power operator a^b.  The symbolic pass keeps x^1 linear and forms the quadratic
// terms of a linear form squared; the value and partials come from the guarded power
// routine, whose domain faults give H and one fault on the level; the interval of a
// power term of the global optimiser's derived models may be tightened by an embedded
// global solve and is clamped in the optimiser's modes 2 and -2.
#include <algorithm>
#include <cmath>

#include "env/options/gop_options.h"
#include "env/options/nlp_options.h"
#include "global/interval/interval.h"
#include "global/reldiff.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"
#include "nlp/reform/lin_services.h"
#include "nlp/special/special.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

// x^2 of a linear form under the quadratic check: its quadratic terms, the base's
// variables marked nonlinear.
int square_terms(EvalCall &c, int i, int j) {
  int head = -1;
  const double a = c.val()[i];
  if (int rc = ev_quad_product(c.vlist()[i], c.vlist()[i], a, a, &head, c.il)) return rc;
  c.quad = 0;  // the other levels' quadratic terms stay
  const int rc = ev_nonlinear_pair(c, i, j, EP_POWER);
  c.link()[i] = head;
  c.quad = 1;
  return rc;
}

int symbolic(EvalCall &c, int i, int j, bool *done) {
  const double b = c.val()[j];
  const bool baseVars = ev_has_vars(c, i), expVars = ev_has_vars(c, j);
  *done = true;
  if (b == 1.0 && !expVars) return 0;
  if (!baseVars && !expVars) {
    *done = false;
    return 0;
  }
  double whole = 0.0;
  const double frac = std::modf(b, &whole);
  if ((!c.nl || c.quad) && frac == 0.0 && whole == 2.0 && baseVars && !expVars &&
      c.link()[i] < 0 && c.quadCheck)
    return square_terms(c, i, j);
  return ev_nonlinear_pair(c, i, j, EP_POWER);
}

// The embedded tightening: the term w^1 of an auxiliary variable w of the global
// optimiser's derived model, whose range is still wide.
void tighten(EvalCall &c, int i) {
  const CodeBlock *rows = c.il->pRows;
  if (c.rawMode != -3 || c.m->nInstructLoaded != 1 || !rows || rows->nAuxFirst < 0 ||
      rows->nAuxMark < 0 || c.pos < 4)
    return;
  const int *w = c.code + c.pos - 4;
  if (w[0] != EP_PUSH_VAR || w[2] != EP_PUSH_NUM || w[3] != -6 || w[1] < rows->nAuxFirst) return;
  const double fltTol = c.m->pGopOptions ? c.m->pGopOptions->dFltTol : 1e-10;
  const double widTol = c.m->pGopOptions ? c.m->pGopOptions->dWidTol : 1e-4;
  double *lo = c.lower(), *up = c.upper();
  if (!(std::fabs(gop_reldiff(2, up[i], lo[i], fltTol)) > widTol)) return;
  NlpOptions *nlp = c.m->pNlpOptions;
  const int kept = nlp ? nlp->nConvexRelax : 0;
  if (nlp) nlp->nConvexRelax = 0;
  double l = lo[i], u = up[i];
  if (lin_solve_embedded_gop(c.m, w[1], &l, &u) == 0) {
    lo[i] = l;
    up[i] = u;
  }
  if (nlp) nlp->nConvexRelax = kept;
}

int interval(EvalCall &c, int i, int j) {
  double *lo = c.lower(), *up = c.upper();
  const double baseUp = up[i], expLo = lo[j], expUp = up[j];
  if (int rc = ia_pow(lo[i], up[i], lo[j], up[j], &lo[i], &up[i])) return rc;
  if (expLo == 1.0 && expUp == 1.0) tighten(c, i);
  const int mode = c.m->pGopOptions ? c.m->pGopOptions->opt_model_mode : 1;
  if ((mode == 2 || mode == -2) && baseUp >= 1e30 && expLo >= 0.0 && expLo <= 1.0 &&
      expUp >= 0.0 && expUp <= 1.0)
    up[i] = 1e30;
  if (mode == 2) {
    if (lo[i] >= 1e30) lo[i] = up[i] = 1e30;
    up[i] = std::min(up[i], 1e30);
    if (up[i] <= -1e30) lo[i] = up[i] = -1e30;
    lo[i] = std::max(lo[i], -1e30);
  } else if (mode == -2) {
    if (lo[i] >= 1e30)
      lo[i] = up[i] = 1e30;
    else if (up[i] <= -1e30)
      lo[i] = up[i] = -1e30;
  }
  return 0;
}

}  // namespace

int ev_op_power(EvalCall &c, int code) {
  if (c.top < 1) return kBad;
  const int i = --c.top, j = i + 1;
  if (c.symbolic()) {
    bool done = false;
    if (int rc = symbolic(c, i, j, &done)) return rc;
    if (done) return 0;
  }
  if (c.work != EV_WORK_NONE) {
    const double a = c.val()[i], b = c.val()[j];
    const double da = c.forward() ? c.der()[i] : 1.0, db = c.forward() ? c.der()[j] : 1.0;
    double v = 0.0, d = 0.0, pa = 0.0, pb = 0.0;
    const int status = ev_pow_deriv(c.work, a, b, da, db, ev_constants(c), &v, &d, &pa, &pb);
    if (status == 0) {
      if (c.forward()) c.der()[i] = d;
      if (c.reverse())
        if (int rc = der_tape_push(c.m, 2, i, &c.tape, pa, pb)) return rc;
      if (c.taylor())
        if (int rc = der_taylor_two_arg(c.m, i, j, code, c.order)) return rc;
      c.val()[i] = v;
      ev_combine(c, i, j, code);
    } else if (status == EV_DOMAIN_FAULT) {
      if (int rc = ev_binary_fault(c, i, j)) return rc;
      c.fault()[i] += 1;
      c.kind()[i] = inl_string_operands_ok(c.kind()[i], c.kind()[j], code);
    } else {
      return status;
    }
  }
  if (c.interval) return interval(c, i, j);
  return 0;
}
