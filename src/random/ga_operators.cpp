// The evolutionary operators of the genetic search: random initialisation, decoding
// of bit strings, evaluation with the constraint violation, constrained dominance,
// binary tournaments, simulated binary and two-point crossover, polynomial and
// bit-flip mutation, and the merge of parents and children.  Every random number comes
// from the instance's generator, in a fixed order.
#include <algorithm>
#include <cmath>

#include "random/ga.h"

namespace {

// Results repeat for a given seed only while the number and order of draws stay the same; an
// added, removed or reordered draw shifts all later ones.
double draw(GaInstance *ga) { return KXgetDoubleRV(ga->rg); }

}  // namespace

void ga_init_ind(GaInstance *ga, GaIndividual &ind) {
  // A draw of 0.25 between bounds -1 and 3 gives -1 + 0.25 * 4 = 0.
  for (int j = 0; j < ga->nreal; ++j)
    ind.real[j] = ga->min_real[j] + draw(ga) * (ga->max_real[j] - ga->min_real[j]);
  for (int j = 0; j < ga->nbin; ++j)
    for (int &b : ind.bits[j]) b = draw(ga) > 0.5 ? 1 : 0;
}

int ga_init_pop(GaInstance *ga, GaPopulation pop) {
  if (!ga || !pop) return KXERR_ILLEGAL_NULL_POINTER;
  if (!ga->eval) return KXERR_USER_FUNCTION_NOT_SUPPLIED;
  for (GaIndividual &ind : pop->ind) ga_init_ind(ga, ind);
  return 0;
}

// The first bit weighs most. With three bits 1 0 1 the sum is 4 + 1 = 5, and bounds 0 and 14 give
// 5 * 14 / 7 = 10. All zeros give the lower bound and all ones the upper. The sum is a double, so
// long bit strings cannot overflow an integer.
void ga_decode_ind(GaInstance *ga, GaIndividual &ind) {
  for (int j = 0; j < ga->nbin; ++j) {
    const int m = ga->nbits[j];
    double sum = 0;
    for (int k = 0; k < m; ++k)
      if (ind.bits[j][k]) sum += std::ldexp(1.0, m - 1 - k);
    ind.decoded[j] = ga->min_bin[j] + sum * (ga->max_bin[j] - ga->min_bin[j]) / (std::ldexp(1.0, m) - 1.0);
  }
}

void ga_decode_pop(GaInstance *ga, GaPopulation pop) {
  ga_msg(ga, 2, "\nDecoding population...");
  for (GaIndividual &ind : pop->ind) ga_decode_ind(ga, ind);
}

// Bit strings must be decoded first, as the callback receives the decoded values as well as the
// raw bits.
int ga_evaluate_ind(GaInstance *ga, GaIndividual &ind) {
  const int rc = ga->eval(ga, ind.real.data(), ind.decoded.data(), ind.bits, ind.obj.data(), ind.con.data(),
                          ga->eval_data);
  // Any negative return ends the search under this one code; zero and positive returns go on with
  // the values the callback wrote.
  if (rc < 0) return KXERR_USER_INTERRUPT;
  // Children reuse their storage from the generation before, so the old sum must be cleared. With
  // a threshold of 1e-6, constraint values -2, 3 and -0.5 give -2.5: the further below zero, the
  // worse.
  ind.violation = 0;
  for (int j = 0; j < ga->ncon; ++j)
    if (ind.con[j] < ga->feas_threshold) ind.violation += ind.con[j];
  return 0;
}

int ga_evaluate_pop(GaInstance *ga, GaPopulation pop) {
  ga_msg(ga, 2, "\nEvaluating population...");
  for (GaIndividual &ind : pop->ind) {
    const int rc = ga_evaluate_ind(ga, ind);
    if (rc) return rc;
  }
  return 0;
}

// Returns 1 when a is better, -1 when b is, and 0 when neither dominates. Smaller objectives are
// better.
int ga_check_dominance(const GaIndividual &a, const GaIndividual &b) {
  const double va = a.violation, vb = b.violation;
  // Between two violating individuals the sum nearer zero wins, so -1 beats -3 whatever their
  // objectives.
  if (va < 0 && vb < 0) return va > vb ? 1 : (va < vb ? -1 : 0);
  if (va < 0 && vb == 0) return -1;
  if (va == 0 && vb < 0) return 1;
  bool aBetter = false, bBetter = false;
  // Objectives (1, 5) dominate (2, 5), but (1, 5) and (2, 3) are each better once, which gives 0.
  for (std::size_t k = 0; k < a.obj.size(); ++k) {
    if (a.obj[k] < b.obj[k]) aBetter = true;
    if (b.obj[k] < a.obj[k]) bBetter = true;
  }
  if (aBetter && !bBetter) return 1;
  if (bBetter && !aBetter) return -1;
  return 0;
}

const GaIndividual &ga_tournament(GaInstance *ga, const GaIndividual &a, const GaIndividual &b) {
  const int flag = ga_check_dominance(a, b);
  if (flag == 1) return a;
  if (flag == -1) return b;
  if (a.crowd > b.crowd) return a;
  if (b.crowd > a.crowd) return b;
  // Drawn only on a full tie, so the number of draws depends on the individuals compared.
  return draw(ga) <= 0.5 ? a : b;
}

// The two populations must be distinct, because parents are read by reference while children are
// written. Each of two shuffled orders puts every parent into one tournament, so a parent competes
// twice and can win at most two places.
void ga_selection(GaInstance *ga, GaPopulation from, GaPopulation to) {
  ga_msg(ga, 2, "\nTournament selection...");
  const int n = static_cast<int>(from->ind.size());
  std::vector<int> A(n), B(n);
  for (int i = 0; i < n; ++i) A[i] = B[i] = i;
  // Position i swaps with a random position from i to n - 1, which shuffles each order in place.
  for (int i = 0; i < n; ++i) {
    std::swap(A[KXgetInt32RV(ga->rg, i, n - 1)], A[i]);
    std::swap(B[KXgetInt32RV(ga->rg, i, n - 1)], B[i]);
  }
  const auto &P = from->ind;
  auto &C = to->ind;
  // Eight tournament places, four from each order, yield four children. The population size is a
  // multiple of four, so no child slot is left unfilled.
  for (int i = 0; i + 3 < n; i += 4) {
    const GaIndividual &p1 = ga_tournament(ga, P[A[i]], P[A[i + 1]]);
    const GaIndividual &p2 = ga_tournament(ga, P[A[i + 2]], P[A[i + 3]]);
    ga_crossover(ga, p1, p2, C[i], C[i + 1]);
    const GaIndividual &q1 = ga_tournament(ga, P[B[i]], P[B[i + 1]]);
    const GaIndividual &q2 = ga_tournament(ga, P[B[i + 2]], P[B[i + 3]]);
    ga_crossover(ga, q1, q2, C[i + 2], C[i + 3]);
  }
}

namespace {

// The spread factor of simulated binary crossover for one side.
double betaq_of(double beta, double r, double e) {
  // A parent on its bound has beta = 1 and alpha = 1, so the factor stays at or below 1 and the
  // child does not pass the bound. Far from the bound alpha nears 2, and r = 0.5 gives a factor
  // near 1, which puts the child at the parent.
  const double alpha = 2.0 - std::pow(beta, -(e + 1.0));
  if (r <= 1.0 / alpha) return std::pow(r * alpha, 1.0 / (e + 1.0));
  return std::pow(1.0 / (2.0 - r * alpha), 1.0 / (e + 1.0));
}

void real_cross(GaInstance *ga, const GaIndividual &x, const GaIndividual &y, GaIndividual &c, GaIndividual &d) {
  if (draw(ga) > ga->pcross_real) {
    c.real = x.real;
    d.real = y.real;
    return;
  }
  ++ga->nrealcross;
  const double e = ga->eta_c;
  for (int j = 0; j < ga->nreal; ++j) {
    // The draw stands first so that it is made for every variable. The distance test keeps y2 -
    // y1, the divisor below, from being zero.
    if (draw(ga) > 0.5 || std::fabs(x.real[j] - y.real[j]) <= ga->epsilon) {
      c.real[j] = x.real[j];
      d.real[j] = y.real[j];
      continue;
    }
    const double y1 = std::min(x.real[j], y.real[j]), y2 = std::max(x.real[j], y.real[j]);
    const double yl = ga->min_real[j], yu = ga->max_real[j];
    const double r = draw(ga);
    // With parents 2 and 4, a factor of 1 gives back 2, and 0.5 gives 0.5 * (6 - 1) = 2.5.
    double c1 = 0.5 * ((y1 + y2) - betaq_of(1.0 + 2.0 * (y1 - yl) / (y2 - y1), r, e) * (y2 - y1));
    double c2 = 0.5 * ((y1 + y2) + betaq_of(1.0 + 2.0 * (yu - y2) / (y2 - y1), r, e) * (y2 - y1));
    c1 = std::min(std::max(c1, yl), yu);
    c2 = std::min(std::max(c2, yl), yu);
    // Random assignment keeps the first child from always receiving the lower value.
    if (draw(ga) > 0.5) {
      c.real[j] = c1;
      d.real[j] = c2;
    } else {
      c.real[j] = c2;
      d.real[j] = c1;
    }
  }
}

void bin_cross(GaInstance *ga, const GaIndividual &x, const GaIndividual &y, GaIndividual &c, GaIndividual &d) {
  for (int j = 0; j < ga->nbin; ++j) {
    const int m = ga->nbits[j];
    if (draw(ga) <= ga->pcross_bin) {
      ++ga->nbincross;
      int s1 = KXgetInt32RV(ga->rg, 0, m - 1);
      int s2 = KXgetInt32RV(ga->rg, 0, m - 1);
      if (s1 > s2) std::swap(s1, s2);
      for (int k = 0; k < m; ++k) {
        // With five bits, s1 = 1 and s2 = 3, bits 1 and 2 are exchanged. Equal points exchange
        // nothing, yet the crossover is counted.
        const bool middle = k >= s1 && k < s2;
        c.bits[j][k] = middle ? y.bits[j][k] : x.bits[j][k];
        d.bits[j][k] = middle ? x.bits[j][k] : y.bits[j][k];
      }
    } else {
      c.bits[j] = x.bits[j];
      d.bits[j] = y.bits[j];
    }
  }
}

}  // namespace

// Writes only the real values and bits of the children; their decoded values, objectives and
// violation are stale until decoding and evaluation.
void ga_crossover(GaInstance *ga, const GaIndividual &x, const GaIndividual &y, GaIndividual &c, GaIndividual &d) {
  if (ga->nreal > 0) real_cross(ga, x, y, c, d);
  if (ga->nbin > 0) bin_cross(ga, x, y, c, d);
}

void ga_mutate_ind(GaInstance *ga, GaIndividual &ind) {
  const double m = ga->eta_m;
  for (int j = 0; j < ga->nreal; ++j) {
    if (draw(ga) > ga->pmut_real) continue;
    const double y = ind.real[j], yl = ga->min_real[j], yu = ga->max_real[j];
    const double width = yu - yl;
    // A variable with equal bounds would divide by zero; its relative distances become 0 and the
    // step is multiplied by a zero width.
    const double d1 = width > 0 ? (y - yl) / width : 0.0, d2 = width > 0 ? (yu - y) / width : 0.0;
    const double r = draw(ga), p = 1.0 / (m + 1.0);
    double dq = 0;
    if (r <= 0.5) {
      // At r = 0.5 the step is 0. At r = 0 it is -d1, so a value of 3 between 0 and 10 moves by
      // -0.3 * 10 exactly to the lower bound; the other branch mirrors this towards the upper
      // bound.
      const double v = 2.0 * r + (1.0 - 2.0 * r) * std::pow(1.0 - d1, m + 1.0);
      dq = std::pow(v, p) - 1.0;
    } else {
      const double v = 2.0 * (1.0 - r) + 2.0 * (r - 0.5) * std::pow(1.0 - d2, m + 1.0);
      dq = 1.0 - std::pow(v, p);
    }
    // Rounding in pow could carry the result slightly past a bound.
    ind.real[j] = std::min(std::max(y + dq * width, yl), yu);
    ++ga->nrealmut;
  }
  for (int j = 0; j < ga->nbin; ++j)
    for (int &b : ind.bits[j])
      if (draw(ga) <= ga->pmut_bin) {
        b = 1 - b;
        ++ga->nbinmut;
      }
}

void ga_mutate_pop(GaInstance *ga, GaPopulation pop) {
  ga_msg(ga, 2, "\nMutating population...");
  for (GaIndividual &ind : pop->ind) ga_mutate_ind(ga, ind);
}

// The mixed population must already hold twice as many individuals as the parents. Whole
// individuals are copied, so survival can then overwrite the parents while reading from the mixed
// one.
void ga_merge(GaInstance *ga, GaPopulation parent, GaPopulation child, GaPopulation mixed) {
  ga_msg(ga, 2, "\nMerging two populations into a new...");
  const std::size_t n = parent->ind.size();
  for (std::size_t i = 0; i < n; ++i) {
    mixed->ind[i] = parent->ind[i];
    mixed->ind[n + i] = child->ind[i];
  }
}
