// Completion of a Farkas ray whose columns are not all balanced.  Row multipliers y (a
// positive y_i leans on the row's lower bound, a negative one on its upper) prove that
// the LP has no point when every column's combination d_j = (A'y)_j has the sign its
// bounds can carry (d_j > 0 an upper bound, d_j < 0 a lower one) and the rows' bound
// y'b exceeds what the columns' bounds give.  The rays of the simplex, of the barrier
// and of the elastic form often leave a column a remainder of the wrong sign at the
// level of rounding, 8.4e-11 of a single term, which no check can tell from a column
// that runs away: no proof.  Another row of the right sign can often cancel it at a
// cost to the gain of the same size.  The completion moves, column by column, the one
// row multiplier that cancels the column's remainder and makes no other column worse,
// the move that keeps the most gain (on small models: after the moves that raise the
// gain again, see Ray::improve); sums in long double.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/msk/bound_sides.h"
#include "platform/msk/farkas_complete.h"

namespace ipm {

namespace {

// A column's remainder below this share of its terms is rounding of the cancellation.
constexpr long double kRounding = 1e-12L;
// Moves of a completion, at most this many per column that needs one.
constexpr int kMovesPerColumn = 4;

using Sides = BoundSides;

double col_upper(const Problem &p, int j) { return p.colType[j] == kFixed ? p.blx[j] : p.bux[j]; }
double row_upper(const Problem &p, int i) { return p.rowType[i] == kFixed ? p.blc[i] : p.buc[i]; }

// What of d_j its bounds cannot carry (zero when they can).
long double remainder(const Sides &s, int j, long double d) {
  if (d > 0.0L && !s.colUp[j]) return d;
  if (d < 0.0L && !s.colLo[j]) return d;
  return 0.0L;
}

// The share of the gain the column's bounds take: sup of d_j x_j over them (its
// remainder excepted).
long double column_take(const Problem &p, const Sides &s, int j, long double d) {
  if (d > 0.0L && s.colUp[j]) return d * col_upper(p, j);
  if (d < 0.0L && s.colLo[j]) return d * p.blx[j];
  return 0.0L;
}

long double row_give(const Problem &p, int i, long double y) {
  return y > 0.0L ? y * p.blc[i] : y < 0.0L ? y * row_upper(p, i) : 0.0L;
}

bool sign_allowed(const Sides &s, int i, long double y) {
  return y == 0.0L || (y > 0.0L ? s.rowLo[i] : s.rowUp[i]);
}

}  // namespace

FarkasMeasure farkas_measure(const Problem &p, const std::vector<double> &y) {
  FarkasMeasure f;
  const Sides s = bound_sides_of(p);
  long double gain = 0.0L;
  for (int i = 0; i < p.m; ++i) {
    if (!sign_allowed(s, i, y[i])) {
      f.signsHold = false;
      continue;
    }
    gain += row_give(p, i, y[i]);
  }
  for (int j = 0; j < p.n; ++j) {
    long double d = 0.0L, terms = 0.0L;
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
      const long double t = static_cast<long double>(p.a.value[k]) * y[p.a.rowIndex[k]];
      d += t;
      terms += std::fabs(t);
    }
    gain -= column_take(p, s, j, d);
    const long double r = std::fabs(remainder(s, j, d));
    if (r > 0.0L) f.worst = std::max(f.worst, static_cast<double>(r / terms));
  }
  f.gain = static_cast<double>(gain);
  return f;
}

namespace {

// The model's entries by row, for the columns a move of a row multiplier touches.
struct ByRow {
  std::vector<int> start, col;
  std::vector<double> val;
};

ByRow by_row(const Problem &p) {
  ByRow r;
  r.start.assign(static_cast<size_t>(p.m) + 1, 0);
  for (int k = 0; k < p.a.colStart[p.n]; ++k) ++r.start[p.a.rowIndex[k] + 1];
  for (int i = 0; i < p.m; ++i) r.start[i + 1] += r.start[i];
  r.col.resize(r.start[p.m]), r.val.resize(r.start[p.m]);
  std::vector<int> at(r.start.begin(), r.start.end() - 1);
  for (int j = 0; j < p.n; ++j)
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
      const int i = p.a.rowIndex[k];
      r.col[at[i]] = j, r.val[at[i]++] = p.a.value[k];
    }
  return r;
}

// Row multipliers with their columns' combinations d = A'y and terms sum |a_ij y_i|.
class Ray {
 public:
  Ray(const Problem &p, const Sides &s, const ByRow &r, const std::vector<double> &y)
      : pp_(&p), sp_(&s), rp_(&r), y_(y), d_(static_cast<size_t>(p.n)), terms_(d_) {
    for (int j = 0; j < p.n; ++j) measure(j);
  }
  const std::vector<double> &y() const { return y_; }
  long double remainder_of(int j) const { return remainder(*sp_, j, d_[j]); }
  bool needs(int j) const { return std::fabs(remainder_of(j)) > kRounding * terms_[j]; }

  long double gain() const {
    long double g = 0.0L;
    for (int i = 0; i < pp_->m; ++i) g += row_give(*pp_, i, y_[i]);
    for (int j = 0; j < pp_->n; ++j) g -= column_take(*pp_, *sp_, j, d_[j]);
    return g;
  }

  // The gain a move of y_i by delta costs; false when y_i would take a sign its row does
  // not allow or a column other than `own` would be left a larger remainder.
  bool move_cost(int i, long double delta, int own, long double *cost) const {
    const long double yi = y_[i] + delta;
    if (!sign_allowed(*sp_, i, yi)) return false;
    long double c = row_give(*pp_, i, y_[i]) - row_give(*pp_, i, yi);
    for (int k = rp_->start[i]; k < rp_->start[i + 1]; ++k) {
      const int j = rp_->col[k];
      const long double dj = d_[j] + rp_->val[k] * delta;
      const long double now = std::fabs(remainder(*sp_, j, dj));
      if (j != own && now > std::fabs(remainder_of(j)) && now > kRounding * terms_[j])
        return false;
      c += column_take(*pp_, *sp_, j, dj) - column_take(*pp_, *sp_, j, d_[j]);
    }
    *cost = c;
    return true;
  }

  void apply(int i, long double delta) {
    y_[i] = static_cast<double>(y_[i] + delta);
    for (int k = rp_->start[i]; k < rp_->start[i + 1]; ++k) measure(rp_->col[k]);
  }

  // Moves that raise the gain: a column whose bounds take a share of it has its
  // combination cancelled by a row whose own share costs less; the best such move each
  // time, at most `moves` of them.
  void improve(int moves) {
    for (int m = 0; m < moves; ++m) {
      int bestRow = -1;
      long double bestDelta = 0.0L, bestCost = 0.0L;
      for (int j = 0; j < pp_->n; ++j) {
        if (!(column_take(*pp_, *sp_, j, d_[j]) > 0.0L)) continue;
        for (int k = pp_->a.colStart[j]; k < pp_->a.colStart[j + 1]; ++k) {
          const int i = pp_->a.rowIndex[k];
          const long double delta = -d_[j] / pp_->a.value[k];
          long double cost = 0.0L;
          if (move_cost(i, delta, j, &cost) && cost < bestCost)
            bestRow = i, bestDelta = delta, bestCost = cost;
        }
      }
      if (bestRow < 0) return;
      apply(bestRow, bestDelta);
    }
  }

 private:
  void measure(int j) {
    d_[j] = terms_[j] = 0.0L;
    for (int k = pp_->a.colStart[j]; k < pp_->a.colStart[j + 1]; ++k) {
      const long double t = static_cast<long double>(pp_->a.value[k]) * y_[pp_->a.rowIndex[k]];
      d_[j] += t;
      terms_[j] += std::fabs(t);
    }
  }

  const Problem *pp_;
  const Sides *sp_;
  const ByRow *rp_;
  std::vector<double> y_;
  std::vector<long double> d_, terms_;
};

// Models up to this many entries weigh each cancelling move by the gain after the
// improving moves that follow it (a move that costs much at first may be the one that
// lets the rest be taken back); larger ones take the move that costs least.
constexpr int kLookaheadEntries = 5000;
constexpr int kImprovingMoves = 8;

}  // namespace

bool complete_farkas(const Problem &p, std::vector<double> &y) {
  if (p.a.colStart.empty() || y.size() != static_cast<size_t>(p.m)) return false;
  const Sides s = bound_sides_of(p);
  // A multiplier of a sign its row does not allow leans on no bound: it goes.
  bool moved = false;
  for (int i = 0; i < p.m; ++i)
    if (!sign_allowed(s, i, y[i])) y[i] = 0.0, moved = true;
  const ByRow rows = by_row(p);
  Ray ray(p, s, rows, y);
  std::vector<int> open;
  for (int j = 0; j < p.n; ++j)
    if (ray.needs(j)) open.push_back(j);
  if (open.empty()) {
    if (moved) y = ray.y();
    return moved;
  }
  const bool lookahead = p.a.colStart[p.n] <= kLookaheadEntries;
  int budget = kMovesPerColumn * static_cast<int>(open.size());
  for (size_t q = 0; q < open.size() && budget > 0; ++q) {
    const int j = open[q];
    if (!ray.needs(j)) continue;
    const long double w = ray.remainder_of(j);
    // The row whose move cancels w, keeps its own sign rule and leaves no other column
    // a larger remainder; of those, the one that keeps the most gain.
    Ray best(ray);
    bool found = false;
    long double bestGain = 0.0L;
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
      const int i = p.a.rowIndex[k];
      const long double delta = -w / p.a.value[k];
      long double cost = 0.0L;
      if (!ray.move_cost(i, delta, j, &cost)) continue;
      Ray trial(ray);
      trial.apply(i, delta);
      if (lookahead) trial.improve(kImprovingMoves);
      const long double g = lookahead ? trial.gain() : -cost;
      if (!found || g > bestGain) best = trial, bestGain = g, found = true;
    }
    if (!found) return false;  // no row cancels it: no completion
    ray = best;
    moved = true;
    --budget;
    for (int c = 0; c < p.n; ++c)
      if (c != j && ray.needs(c) && std::find(open.begin(), open.end(), c) == open.end())
        open.push_back(c);
  }
  if (lookahead) ray.improve(kImprovingMoves);
  y = ray.y();
  return moved;
}

}  // namespace ipm
