// The objective that one more simplex step from the crossover's final basis would gain
// on the model as given (see crossover_checks.h).  The simplex's optimality test weighs
// each reduced cost against its tolerance alone: a row dual of the wrong sign of 5e-11
// passes it, and still leaves 1.8e9 of objective on the table when the basic column it
// moves meets its bound only after a step of 3.6e19.  Each nonbasic entry whose reduced
// cost has the wrong sign, by more than the rounding of its terms (or by less, where
// its value from the duals and from the transformed column agree), is priced once more
// with a factor of the basis, and its ratio test over the basic values gives the length
// of its step: reduced cost times length is the gain.
#include <klu.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <CoinFinite.hpp>

#include "platform/msk/crossover_checks.h"
#include "platform/msk/klu_factor.h"

namespace ipm {

namespace {

// A reduced cost below this share of the terms it is summed from is rounding.
constexpr double kRoundingShare = 1e-9;
// Below kRoundingShare but above this share a reduced cost counts when its two
// computations agree: from the duals (one solve with B') and from the transformed
// column (one solve with B).  Their errors are those of two different solves, and a
// reduced cost that both give to within kAgreement is no rounding of either: beside
// rows of entries 7.7e9 and 1.5e10 a row dual of 7.1e-10 leaves a reduced cost of
// -7.1e-10 against terms of 6, and the steps it allows (of 1.5e8 and 4.9e11) take the
// crossover's "optimum" of -232.5 to the model's, -584.5.
constexpr double kAgreedShare = 1e-13;
constexpr double kAgreement = 1e-3;
// Entries priced at most: each is one solve with the factor.
constexpr int kMaxPriced = 200;

}  // namespace

double gaining_step(ClpSimplex &model, const double *costs, const std::vector<double> &cl,
                    const std::vector<double> &cu, const std::vector<double> &rl,
                    const std::vector<double> &ru, GainStep *step, bool freeOnly) {
  const int n = model.numberColumns(), m = model.numberRows();
  if (m <= 0) return 0.0;
  const double *xs = model.primalColumnSolution();
  const double *rs = model.primalRowSolution();
  const CoinPackedMatrix *a = model.matrix();
  const int *start = a->getVectorStarts(), *len = a->getVectorLengths(), *row = a->getIndices();
  const double *val = a->getElements();
  // Entries 0..n-1 are the columns, n..n+m-1 the row activities r = A x; the rows read
  // A x - r = 0, so a row activity's column is -e_i and its cost 0.
  auto basic = [&](int k) {
    return k < n ? model.getColumnStatus(k) == ClpSimplex::basic
                 : model.getRowStatus(k - n) == ClpSimplex::basic;
  };
  auto value = [&](int k) { return k < n ? xs[k] : rs[k - n]; };
  auto lower = [&](int k) { return k < n ? cl[k] : rl[k - n]; };
  auto upper = [&](int k) { return k < n ? cu[k] : ru[k - n]; };
  auto cost = [&](int k) { return k < n ? costs[k] : 0.0; };

  // The basis matrix, column by column, in the order of its heading.
  std::vector<int> head, Ap(1, 0), Ai;
  std::vector<double> Ax;
  for (int k = 0; k < n + m; ++k) {
    if (!basic(k)) continue;
    head.push_back(k);
    if (k < n) {
      for (int q = start[k]; q < start[k] + len[k]; ++q) {
        Ai.push_back(row[q]);
        Ax.push_back(val[q]);
      }
    } else {
      Ai.push_back(k - n);
      Ax.push_back(-1.0);
    }
    Ap.push_back(static_cast<int>(Ai.size()));
  }
  if (static_cast<int>(head.size()) != m) return 0.0;
  KluFactor lu;
  lu.symbolic = klu_analyze(m, Ap.data(), Ai.data(), &lu.common);
  if (!lu.symbolic) return 0.0;
  lu.numeric = klu_factor(Ap.data(), Ai.data(), Ax.data(), lu.symbolic, &lu.common);
  if (!lu.numeric || lu.common.status != KLU_OK) return 0.0;

  // The duals of the basis, B^T y = c_B, from the factor: the simplex's own ones are
  // those of its scaled copy, and round a dual of -1.3e-13 that allows a step of 2.6e19
  // to 0.
  std::vector<double> y(static_cast<size_t>(m));
  for (int p = 0; p < m; ++p) y[p] = cost(head[p]);
  if (!klu_tsolve(lu.symbolic, lu.numeric, m, 1, y.data(), &lu.common)) return 0.0;

  // The direction (+1 up, -1 down) in which the reduced cost lowers the
  // objective, where the entry has room that way and the cost is more than rounding.
  // clear: above the rounding share; otherwise d is the reduced cost from the duals
  // that the one from the transformed column has to agree with.
  struct Candidate {
    int k;
    double dir;
    bool clear;
    double d;
  };
  std::vector<Candidate> cand;
  int clearCount = 0, agreedCount = 0;
  for (int k = 0; k < n + m && clearCount < kMaxPriced; ++k) {
    if (basic(k)) continue;
    const double l = lower(k), u = upper(k), v = value(k);
    if (l == u) continue;
    if (freeOnly && (l > -COIN_DBL_MAX || u < COIN_DBL_MAX)) continue;
    double d, terms;
    if (k < n) {
      d = costs[k];
      terms = std::fabs(d);
      for (int q = start[k]; q < start[k] + len[k]; ++q) {
        d -= val[q] * y[row[q]];
        terms += std::fabs(val[q] * y[row[q]]);
      }
    } else {
      d = y[k - n];
      terms = std::fabs(d);
    }
    const bool clear = std::fabs(d) > kRoundingShare * terms;
    if (!clear && !(std::fabs(d) > kAgreedShare * terms)) continue;
    double dir = 0.0;
    if (d < 0.0 && (!(u < COIN_DBL_MAX) || v < u))
      dir = 1.0;
    else if (d > 0.0 && (!(l > -COIN_DBL_MAX) || v > l))
      dir = -1.0;
    else
      continue;
    // The entries that need the agreement have a budget of their own, so that they
    // take no solve from the clear ones.
    if (clear)
      ++clearCount;
    else if (++agreedCount > kMaxPriced)
      continue;
    cand.push_back({k, dir, clear, d});
  }
  if (cand.empty()) return 0.0;
  double best = 0.0;
  std::vector<double> w(static_cast<size_t>(m));
  if (step) *step = GainStep();
  for (const Candidate &c : cand) {
    std::fill(w.begin(), w.end(), 0.0);
    if (c.k < n) {
      for (int q = start[c.k]; q < start[c.k] + len[c.k]; ++q) w[row[q]] += val[q];
    } else {
      w[c.k - n] = -1.0;
    }
    if (!klu_solve(lu.symbolic, lu.numeric, m, 1, w.data(), &lu.common)) return best;
    // The reduced cost again from the transformed column, c_k - c_B B^-1 a_k, with the
    // size of its terms: one that is only their rounding, or of the other sign, is no
    // step.
    double dd = cost(c.k), ddTerms = std::fabs(dd);
    for (int p = 0; p < m; ++p) {
      const double t = cost(head[p]) * w[p];
      dd -= t;
      ddTerms += std::fabs(t);
    }
    // A row's dual is its reduced cost and is clear by its own terms; its size against
    // the terms of the transformed column decides.
    if (!(dd * c.dir < 0.0)) continue;
    const bool clear = c.clear && std::fabs(dd) > kRoundingShare * ddTerms;
    const bool agreed = std::fabs(dd) > kAgreedShare * ddTerms &&
                        std::fabs(dd - c.d) <= kAgreement * std::fabs(c.d);
    if (!clear && !agreed) continue;
    // Ratio test: the entry's own range, then every basic value that moves (by -w per
    // unit of the entry's move).
    // Of equal ratios, the entry that moves most leaves: the larger pivot.
    double theta = std::numeric_limits<double>::infinity(), pivot = 0.0, largest = 0.0;
    int leave = -1;
    bool leaveUp = false;
    const double l = lower(c.k), u = upper(c.k), v = value(c.k);
    if (c.dir > 0.0 && u < COIN_DBL_MAX) theta = std::max(0.0, u - v);
    if (c.dir < 0.0 && l > -COIN_DBL_MAX) theta = std::max(0.0, v - l);
    for (int p = 0; p < m; ++p) {
      if (w[p] == 0.0) continue;
      largest = std::max(largest, std::fabs(w[p]));
      const int b = head[p];
      const double move = -c.dir * w[p], bl = lower(b), bu = upper(b), bv = value(b);
      double t;
      if (move < 0.0 && bl > -COIN_DBL_MAX)
        t = std::max(0.0, bv - bl) / -move;
      else if (move > 0.0 && bu < COIN_DBL_MAX)
        t = std::max(0.0, bu - bv) / move;
      else
        continue;
      if (t < theta || (t == theta && leave >= 0 && std::fabs(move) > pivot)) {
        theta = t, leave = b, leaveUp = move > 0.0, pivot = std::fabs(move);
      }
    }
    // A step without end is a ray or no step at all: the ray checks judge it.
    if (!std::isfinite(theta)) continue;
    const double gain = std::fabs(dd) * theta;
    if (gain > best) {
      best = gain;
      if (step) *step = GainStep{c.k, c.dir, leave, leaveUp, theta, pivot, largest, gain};
    }
  }
  return best;
}

}  // namespace ipm
