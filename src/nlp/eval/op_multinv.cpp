// The inverse of a discrete distribution given in the instruction list: m probabilities
// with their values and a level p; the result is the first value whose cumulative
// probability reaches p.  MULTINV reads p first, MLTNMINV last.  For derivatives the
// step function counts as piecewise linear between neighbouring values, and the result
// follows the value it selects.
#include <vector>

#include "model/model.h"
#include "nlp/eval/eval_ops.h"

namespace {

constexpr int kBad = KXERR_INSTRUCTION_LIST_SYNTAX_ERROR;
constexpr double kFault = 1e30;

// A tape node over the n operands with `partial` for level `at`, and 1 for level
// `unit` when that is an operand level (the selected value passes through unchanged).
int node_with_one(EvalCall &c, int f, int n, int at, double partial, int unit = -1) {
  std::vector<int> levels(static_cast<size_t>(n));
  std::vector<double> partials(static_cast<size_t>(n), 0.0);
  for (int k = 0; k < n; ++k) levels[k] = f + k;
  partials[at - f] = partial;
  if (unit >= f && unit < f + n) partials[unit - f] += 1.0;
  return ev_tape_node(c, n, levels.data(), partials.data(), f);
}

}  // namespace

int ev_op_multinv(EvalCall &c, int code) {
  long long count = 0;
  if (ev_count_word(c, &count) || count < 5 || count % 2 == 0 || count - 1 > c.top) return kBad;
  ++c.pos;
  // The inverse has no Taylor rule: coefficients through it would not describe it.
  if (c.taylor()) return kBad;
  const int n = static_cast<int>(count), m = (n - 1) / 2, f = c.top - n + 1, last = c.top;
  const bool first = code == EP_MULTINV;
  const int pLevel = first ? f : f + 2 * m, probs = first ? f + 1 : f, values = probs + m;
  if (c.symbolic() && ev_any_vars(c, f, last)) {
    if (int rc = ev_nonlinear_top(c, code, n, f)) return rc;
    for (int j = f + 1; j <= last; ++j) ev_combine(c, f, j, code);
    return 0;
  }
  c.top = f;
  if (c.work != EV_WORK_NONE) {
    const double *val = c.val();
    const double p = val[pLevel];
    if (!(p >= 0.0 && p <= 1.0)) {
      // A level outside [0, 1] (or NaN) is a domain fault.
      if (c.forward()) c.der()[f] = kFault * c.der()[pLevel];
      if (c.reverse())
        if (int rc = node_with_one(c, f, n, pLevel, kFault)) return rc;
      const int faults = c.fault()[f] + 1;
      for (int j = f + 1; j <= last; ++j) c.kind()[f] = inl_string_operands_ok(c.kind()[f], c.kind()[j], code);
      c.val()[f] = kFault;
      c.fault()[f] = faults;
    } else {
      // The first value whose cumulative probability reaches p; p = 0 takes x_0, the
      // limit from the right, with the slope of the first step.
      double s = 0.0, x = val[values], slope = (val[values + 1] - val[values]) * (1.0 / val[probs + 1]);
      int K = 0;
      for (int k = 0; k < m && p > s; ++k) {
        s += val[probs + k];
        x = val[values + k];
        slope = k == 0 ? (val[values + 1] - val[values]) * (1.0 / val[probs + 1])
                       : (val[values + k] - val[values + k - 1]) * (1.0 / val[probs + k]);
        K = k + 1;
      }
      const int selected = values + (K > 0 ? K - 1 : 0);
      const int lastProb = probs + (K < m - 1 ? K : m - 1);
      // The result is the selected value itself, so it moves with that value as well
      // as with p (through the slope).
      if (c.forward()) c.der()[f] = slope * c.der()[pLevel] + c.der()[selected];
      if (c.reverse())
        if (int rc = node_with_one(c, f, n, pLevel, slope, selected)) return rc;
      // The faults and kinds of the probabilities read, of the value selected and of p.
      std::vector<int> used;
      for (int j = probs; j <= lastProb; ++j) used.push_back(j);
      used.push_back(selected);
      if (!first) used.push_back(pLevel);
      for (const int j : used)
        if (j != f) ev_combine(c, f, j, code);
      c.val()[f] = x;
    }
  }
  if (c.interval) {
    c.lower()[f] = -1e30;
    c.upper()[f] = 1e30;
  }
  return 0;
}
