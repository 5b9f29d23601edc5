// The counted aggregates: SUM, AVG, MIN, MAX, NPV, VAND and VOR.  A count word after
// the code gives the number n of operands, the top n levels in push order; the result
// replaces the lowest, f, and the top becomes f.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "global/interval/interval.h"
#include "model/model.h"
#include "nlp/eval/eval_ops.h"
#include "nlp/eval/taylor.h"
#include "runtime/mem.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;

// The count word of the case and the lowest operand level; 2067 when the word is
// missing or the stack does not hold n >= 1 operands.
int counted(EvalCall &c, int *n, int *f) {
  long long k = 0;
  if (ev_count_word(c, &k)) return kBad;
  if (k < 1 || k - 1 > c.top) return kBad;
  ++c.pos;
  *n = static_cast<int>(k);
  *f = c.top - *n + 1;
  return 0;
}

// Faults of levels f + 1 .. last into f, kinds folded with the code.
void combine_range(EvalCall &c, int f, int last, int code) {
  for (int j = f + 1; j <= last; ++j) ev_combine(c, f, j, code);
}

// A tape node over levels f .. f + n - 1.
int node_over(EvalCall &c, int f, int n, const double *partials) {
  std::vector<int> levels(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) levels[k] = f + k;
  return ev_tape_node(c, n, levels.data(), partials, f);
}

// The symbolic step of a nonlinear aggregate with variable operands.
int nonlinear_all(EvalCall &c, int code, int n, int f) {
  const int last = c.top;
  if (int rc = ev_nonlinear_top(c, code, n, f)) return rc;
  combine_range(c, f, last, code);
  return 0;
}

}  // namespace

int ev_op_sum(EvalCall &c, int n) {
  if (c.set > 1) return KXERR_ERROR_IN_INPUT;
  InstructionList *il = c.il;
  const int last = c.top, f = last - n + 1;
  if (c.work != EV_WORK_NONE) {
    // From the last operand towards the first, as the operands add up.
    for (int k = 1; k < n; ++k) {
      const int T = c.top;
      if (c.symbolic()) {
        int *q = c.link(), *vl = c.vlist();
        if (c.quadCheck && !(c.nl && !c.quad) && (q[T - 1] >= 0 || q[T] >= 0))
          if (int rc = ev_add_quadratic_terms(c.work, c.nl, c.quad, &q[T - 1], &q[T], vl[T - 1], vl[T],
                                              c.val()[T - 1], c.val()[T], il))
            return rc;
        if (vl[T - 1] >= 0 || vl[T] >= 0) {
          int merged = -1;
          if (ev_merge_var_lists(&c.opflag, &vl[T - 1], &vl[T], &merged, il)) return KXERR_INTERNAL_ERROR;
          vl[T - 1] = merged;
          vl[T] = -1;
        }
      }
      c.val()[T - 1] += c.val()[T];
      if (c.forward()) c.der()[T - 1] += c.der()[T];
      c.top = T - 1;
    }
    combine_range(c, f, last, EP_SUM);
    if (c.reverse()) {
      const std::vector<double> ones(static_cast<size_t>(n), 1.0);
      if (int rc = node_over(c, f, n, ones.data())) return rc;
    }
    if (c.taylor())
      for (int k = 1; k < n; ++k)
        if (int rc = der_taylor_two_arg(c.m, f, f + k, EP_PLUS, c.order)) return rc;
  }
  c.top = f;
  if (c.interval) ia_sum(c.lower() + f, c.upper() + f, n, &c.lower()[f], &c.upper()[f]);
  return 0;
}

int ev_op_sum_case(EvalCall &c, int) {
  int n = 0, f = 0;
  if (counted(c, &n, &f)) return kBad;
  return ev_op_sum(c, n);
}

int ev_op_avg(EvalCall &c, int) {
  int n = 0, f = 0;
  if (counted(c, &n, &f)) return kBad;
  const double dn = n;
  const bool interval = c.interval != 0;
  c.interval = 0;  // the sum's interval is replaced by the average's
  int rc = ev_op_sum(c, n);
  c.interval = interval;
  if (rc) return rc;
  if (c.work != EV_WORK_NONE) {
    c.val()[f] /= dn;
    if (c.forward()) c.der()[f] /= dn;
    if (c.reverse()) {
      // The sum's node gets the weights 1 / n.
      double *partial = c.il->evDerivStack.pData;
      for (int k = 0; k < n; ++k) partial[c.tape - n + k] = 1.0 / dn;
    }
    if (c.taylor())
      for (int k = 1; k < c.L; ++k) c.tv(f)[k] /= dn;
    if (c.symbolic()) {
      if (c.quadCheck && !(c.nl && !c.quad) && c.link()[f] >= 0)
        ev_scale_quadratic_terms(1.0 / dn, c.link()[f], c.il);
      for (int k = c.vlist()[f]; k >= 0; k = c.il->evNodeNext.pData[k]) c.il->evNodeCoef.pData[k] /= dn;
    }
  }
  if (c.interval) ia_avg(c.lower() + f, c.upper() + f, n, &c.lower()[f], &c.upper()[f]);
  return 0;
}

int ev_op_minmax(EvalCall &c, int code) {
  int n = 0, f = 0;
  if (counted(c, &n, &f)) return kBad;
  const int last = c.top;
  if (c.symbolic() && n == 1) return 0;
  if (c.symbolic() && ev_any_vars(c, f, last)) return nonlinear_all(c, code, n, f);
  const bool isMin = code == EP_MIN;
  if (c.work != EV_WORK_NONE) {
    double best = isMin ? 1e99 : -1e99;
    int sel = -1;
    for (int j = f; j <= last; ++j) {
      const double v = c.val()[j];
      if (isMin ? v < best : v > best) {
        best = v;
        sel = j;
      }
    }
    if (c.forward()) c.der()[f] = sel >= 0 ? c.der()[sel] : 0.0;
    if (c.reverse()) {
      std::vector<double> p(static_cast<size_t>(n), 0.0);
      if (sel >= 0) p[sel - f] = 1.0;
      if (int rc = node_over(c, f, n, p.data())) return rc;
    }
    if (c.taylor()) {
      // The selected operand's vector and positions become the result's.
      for (int j = f; j <= last; ++j)
        if (j != sel) ev_release_list(c, j);
      if (sel < 0) {
        ev_taylor_constant(c, f, f, best);
      } else {
        const double *src = c.tv(sel);
        const int kind = static_cast<int>(src[0]);
        double *dst = c.tv(f);
        if (kind == TV_KIND_GENERAL) {
          if (sel != f) std::copy(src, src + c.L, dst);
        } else {
          const double v = src[1], coef = kind >= 2 && kind < c.L ? src[kind] : 0.0;
          der_taylor_zero(c.m, f);
          dst[1] = v;
          if (kind >= 2 && kind < c.L) dst[kind] = coef;
        }
        dst[0] = TV_KIND_GENERAL;
        if (sel != f) {
          c.vlist()[f] = c.vlist()[sel];
          c.vlist()[sel] = -1;
        }
      }
    }
    c.val()[f] = best;
    combine_range(c, f, last, code);
  }
  c.top = f;
  if (c.interval) {
    if (isMin)
      ia_min(c.lower() + f, c.upper() + f, n, &c.lower()[f], &c.upper()[f]);
    else
      ia_max(c.lower() + f, c.upper() + f, n, &c.lower()[f], &c.upper()[f]);
  }
  return 0;
}

int ev_op_npv(EvalCall &c, int code) {
  int n = 0, f = 0;
  if (counted(c, &n, &f)) return kBad;
  // The present value has no Taylor rule: coefficients through it would not describe it.
  if (c.taylor()) return kBad;
  InstructionList *il = c.il;
  const int last = c.top;
  if (c.symbolic() && ev_has_vars(c, f)) {
    ev_mark_list_nonlinear(c.work, &c.nl, c.vlist()[f], il->evNodeAux.pData, il->evNodeNext.pData);
    return nonlinear_all(c, code, n, f);
  }
  if (c.work == EV_WORK_NONE) {
    c.top = f;
    if (c.interval) c.lower()[f] = -1e30, c.upper()[f] = 1e30;
    return 0;
  }
  const int m = n - 1;
  const double r = c.val()[f], q = 1.0 + r;
  double d = 1.0 / q;
  if (m != 1) d = std::pow(1.0 / q, m);
  // The factors come down from the last one by multiplying by q.  Where the last one
  // underflows (or overflows), that recurrence would carry 0 (or inf) to every cash
  // flow: a rate of 1 with 1100 flows gave 0.  Each factor is then taken on its own.
  const bool direct = q != 0.0 && !(std::fabs(d) >= std::numeric_limits<double>::min() &&
                                    std::fabs(d) <= std::numeric_limits<double>::max());
  double s = 0.0, ds = 0.0, rate = 0.0;
  double *partial = nullptr;
  if (c.reverse() && mem_calloc_doubles(&partial, n, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
  const double dr = c.forward() ? c.der()[f] : 0.0;
  for (int j = m; j >= 1; --j) {
    const int level = f + j;
    const double cj = c.val()[level];
    if (direct) d = std::pow(q, -static_cast<double>(j));
    if (c.symbolic()) {
      // A constant rate discounts the cash flows' linear terms.
      if (ev_has_vars(c, level)) {
        int *vl = c.vlist(), *link = c.link();
        for (int k = vl[level]; k >= 0; k = il->evNodeNext.pData[k]) il->evNodeCoef.pData[k] *= d;
        if (c.quadCheck && !(c.nl && !c.quad) && (link[f] >= 0 || link[level] >= 0)) {
          ev_scale_quadratic_terms(d, link[level], il);
          if (int rc = ev_add_quadratic_terms(c.work, c.nl, c.quad, &link[f], &link[level], vl[f],
                                              vl[level], s, d * cj, il))
            return rc;
        }
        int merged = -1, plain = 0;
        if (ev_merge_var_lists(&plain, &vl[f], &vl[level], &merged, il)) return KXERR_INTERNAL_ERROR;
        vl[f] = merged;
        vl[level] = -1;
      }
      s += d * cj;
    } else {
      s += d * cj;
      const double rj = -j * cj * d / q;
      if (c.forward()) ds += d * c.der()[level] + rj * dr;
      if (partial) {
        rate += rj;
        partial[j] = d;
      }
    }
    d *= q;
  }
  combine_range(c, f, last, code);
  // A rate of -1 is the pole of the discount factor, where the recurrence above leaves
  // inf * 0 = NaN, and rates next to it overflow the factor: the level becomes H with a
  // domain fault, its slopes H.  Without cash flows no factor is used: the value is 0.
  const double kMax = 1.7976931348623157e308;
  if (!c.symbolic() && ((m >= 1 && q == 0.0) || !(std::fabs(s) <= kMax) || !(std::fabs(ds) <= kMax) ||
                        !(std::fabs(rate) <= kMax))) {
    const double H = ev_huge(c);
    s = ds = rate = H;
    if (partial)
      for (int j = 1; j <= m; ++j) partial[j] = H;
    c.fault()[f] += 1;
  }
  c.val()[f] = s;
  if (c.forward()) c.der()[f] = ds;
  int rc = 0;
  if (partial) {
    partial[0] = rate;
    rc = node_over(c, f, n, partial);
    mem_free(&partial);
  }
  c.top = f;
  if (c.interval) {
    c.lower()[f] = -1e30;
    c.upper()[f] = 1e30;
  }
  return rc;
}

int ev_op_vand_vor(EvalCall &c, int code) {
  int n = 0, f = 0;
  if (counted(c, &n, &f)) return kBad;
  for (int k = 1; k < n; ++k) {
    const int i = --c.top;
    const int rc = code == EP_VAND ? ev_op_and(c, i, i + 1) : ev_op_or(c, i, i + 1);
    if (rc) return rc;
  }
  return 0;
}
