// The watches of the nonlinear-solver layer over the solver's iterations: a restoration
// phase that has nothing left to give, a feasible point that stands still out towards an
// infinite bound, and a line search that no longer finds a step.
#include <algorithm>
#include <cmath>

#include "platform/coi/coi_internal.h"

bool CoiRestorationStall::step(bool restoration, double objective, double infPr, double feasTol) {
  if (!restoration) {
    count = stuck = 0;
    return false;
  }
  if (infPr > feasTol) {
    count = 0;
    if (stuck == 0 || infPr < 0.99 * least) {
      least = infPr;
      stuck = 1;
      return false;
    }
    if (++stuck < infeasibleLimit) return false;
    infeasible = true;
    return true;
  }
  stuck = 0;
  if (count > 0 && std::fabs(objective - obj) > 1e-9 * std::max(1.0, std::fabs(obj))) count = 0;
  if (count++ == 0) obj = objective;
  return count >= limit;
}

bool CoiStandstill::step(bool restoration, double objective, double infPr, double infDu,
                         double feasTol, bool farOut) {
  const bool still = !restoration && farOut && infPr <= feasTol && count > 0 && obj != 0.0 &&
                     std::fabs(objective - obj) <= 1e-12 * std::fabs(obj) &&
                     !(infDu < 0.99 * leastDu);
  if (!still) {
    count = restoration || !farOut || infPr > feasTol ? 0 : 1;
    obj = objective;
    leastDu = infDu;
    return false;
  }
  obj = objective;
  leastDu = std::min(leastDu, infDu);
  if (++count <= limit) return false;
  stopped = true;
  return true;
}

bool CoiLineSearchStall::step(bool restoration, double objective, double infPr, double feasTol,
                              double alpha, double direction, const double *x, int n) {
  if (restoration || infPr > feasTol) {
    count = 0;
    haveBest = haveStalled = false;
    return false;
  }
  double scale = 1.0;
  for (int j = 0; x && j < n; ++j) scale = std::max(scale, std::fabs(x[j]));
  const bool tiny = alpha <= kCutBack && alpha * direction <= kTinyStep * scale;
  if (!haveBest || objective < best) {
    // A new best point resets the count unless the step that reached it was tiny.
    if (!tiny) {
      count = 0;
      haveStalled = false;
    }
    best = objective;
    haveBest = true;
  }
  if (tiny) {
    ++count;
    if (!haveStalled || objective < bestStalled) bestStalled = objective;
    haveStalled = true;
  }
  if (count < limit) return false;
  // Near the kink of |x| the tiny steps move the objective by a few units of its last
  // place each, and the solver's watchdog trials lead it from one stalled point to the
  // next (1e-8 from the kink, then 2e-8 from it) without coming back to the best one:
  // the solve ends as well at a stalled point as good as the best of the stalled points,
  // and after `giveUpLimit` tiny steps without a real improvement at any stalled point:
  // each stalled point the trials reach there lies a little above the one before, by
  // more than the tolerance after a few rounds (7e-8 on an objective of 3.3).
  const auto within = [this](double v, double ref) {
    return v - ref <= sameObjective * std::max(1.0, std::fabs(ref));
  };
  if (!within(objective, best) &&
      !(tiny && (within(objective, bestStalled) || count >= giveUpLimit)))
    return false;
  stopped = true;
  return true;
}

bool CoiCrawl::step(bool restoration, double objective, double infPr, double du, double feasTol,
                    double alpha, double dNorm) {
  const auto same = [](double a, double b, double share) {
    return std::fabs(a - b) <= share * std::max(std::fabs(a), std::fabs(b));
  };
  const double f = obj - objective;
  const bool crawl = have && !restoration && infPr <= feasTol && alpha >= 1.0 && dNorm > 0.0 &&
                     f > 0.0 && same(dNorm, length, 1e-9) && same(du, infDu, 1e-9) &&
                     (count == 0 || same(f, fall, 1e-6));
  count = crawl ? count + 1 : 0;
  have = !restoration;
  obj = objective;
  fall = f;
  length = dNorm;
  infDu = du;
  if (count < limit) return false;
  stopped = true;
  return true;
}
