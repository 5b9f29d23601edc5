// The big-M of one linearised operator.  The rows of a linearisation are valid only
// when M bounds the magnitudes its operands (and their differences) can reach; the
// parameter's M (the constant slot) is used as long as it does, and a larger M is
// taken from the operands' range over the variables' bounds when they reach beyond it.
// With a range that is not finite the parameter's M stays: nothing better is known.
// ABS, MIN and MAX over such a range are not linearised at all (range_known): their
// rows would cut the model down to the operands' values within M, so that a solve
// could report an optimum of that smaller model, or a bounded one for a model without
// a bound, while the operator itself is a function the solvers evaluate directly.
#include <algorithm>
#include <cmath>

#include "model/model.h"
#include "nlp/reform/builders.h"
#include "nlp/reform/linearize.h"

namespace linz {

namespace {

// Ranges this large are treated as unknown: an M of that size would only give rows
// whose big-M terms swamp every other coefficient.
constexpr double kRangeCap = 1e15;

}  // namespace

bool range_of(const LinWalk &w, int from, int to, double *lo, double *hi) {
  if (!w.model || !w.vars || to <= from) return false;
  KXmodel m = w.model;
  const int loaded = m->nInstructLoaded;
  m->nInstructLoaded = 1;
  double l = 0.0, u = 0.0;
  const int rc = KXexecuteInstruct(m, 3, w.set, -1, 0, from, to, w.vars->padStart,
                                   w.vars->padLower, w.vars->padUpper, nullptr, nullptr, &l, &u);
  m->nInstructLoaded = loaded;
  if (rc || !std::isfinite(l) || !std::isfinite(u) || l > u) return false;
  if (std::fabs(l) >= kRangeCap || std::fabs(u) >= kRangeCap) return false;
  *lo = l;
  *hi = u;
  return true;
}

bool range_known(const LinWalk &w, int from, int to) {
  double lo = 0.0, hi = 0.0;
  return range_of(w, from, to, &lo, &hi);
}

double magnitude(const LinWalk &w, int from, int to) {
  double lo = 0.0, hi = 0.0;
  if (!range_of(w, from, to, &lo, &hi)) return HUGE_VAL;
  return std::max(std::fabs(lo), std::fabs(hi));
}

int size_big_m(LinWalk &w, double need, BigM *m) {
  m->value = bigM(w);
  m->operand = -1;
  if (!(need > m->value) || !std::isfinite(need) || need >= kRangeCap) return 0;
  int operand = -1;
  if (int rc = lin_add_number(w.numbers, need, &operand)) return rc;
  m->value = need;
  m->operand = operand;
  return 0;
}

}  // namespace linz
