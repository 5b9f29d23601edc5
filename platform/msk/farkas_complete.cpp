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
// the move that keeps the most gain; sums in long double.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/msk/farkas_complete.h"

namespace ipm {

namespace {

constexpr double kInfinite = 1e20;  // bounds from here on carry nothing
// A column's remainder below this share of its terms is rounding of the cancellation.
constexpr long double kRounding = 1e-12L;
// Moves of a completion, at most this many per column that needs one.
constexpr int kMovesPerColumn = 4;

bool has_lower(BoundType t, double v) {
  return (t == kLower || t == kRanged || t == kFixed) && std::fabs(v) < kInfinite;
}
bool has_upper(BoundType t, double v, double lo) {
  if (t == kFixed) return std::fabs(lo) < kInfinite;
  return (t == kUpper || t == kRanged) && std::fabs(v) < kInfinite;
}

struct Sides {
  std::vector<char> rowLo, rowUp, colLo, colUp;
};

Sides sides_of(const Problem &p) {
  Sides s;
  for (int i = 0; i < p.m; ++i) {
    s.rowLo.push_back(has_lower(p.rowType[i], p.blc[i]));
    s.rowUp.push_back(has_upper(p.rowType[i], p.buc[i], p.blc[i]));
  }
  for (int j = 0; j < p.n; ++j) {
    s.colLo.push_back(has_lower(p.colType[j], p.blx[j]));
    s.colUp.push_back(has_upper(p.colType[j], p.bux[j], p.blx[j]));
  }
  return s;
}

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
  const Sides s = sides_of(p);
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

bool complete_farkas(const Problem &p, std::vector<double> &y) {
  if (p.a.colStart.empty() || y.size() != static_cast<size_t>(p.m)) return false;
  const Sides s = sides_of(p);
  // A multiplier of a sign its row does not allow leans on no bound: it goes.
  bool moved = false;
  for (int i = 0; i < p.m; ++i)
    if (!sign_allowed(s, i, y[i])) y[i] = 0.0, moved = true;
  // The rows' entries by row, for the columns a move touches.
  std::vector<int> rowStart(static_cast<size_t>(p.m) + 1, 0), rowCol;
  std::vector<double> rowVal;
  for (int k = 0; k < p.a.colStart[p.n]; ++k) ++rowStart[p.a.rowIndex[k] + 1];
  for (int i = 0; i < p.m; ++i) rowStart[i + 1] += rowStart[i];
  rowCol.resize(rowStart[p.m]), rowVal.resize(rowStart[p.m]);
  {
    std::vector<int> at(rowStart.begin(), rowStart.end() - 1);
    for (int j = 0; j < p.n; ++j)
      for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
        const int i = p.a.rowIndex[k];
        rowCol[at[i]] = j, rowVal[at[i]++] = p.a.value[k];
      }
  }
  std::vector<long double> d(static_cast<size_t>(p.n), 0.0L), terms(d);
  auto measure = [&](int j) {
    d[j] = terms[j] = 0.0L;
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
      const long double t = static_cast<long double>(p.a.value[k]) * y[p.a.rowIndex[k]];
      d[j] += t;
      terms[j] += std::fabs(t);
    }
  };
  auto needs = [&](int j) { return std::fabs(remainder(s, j, d[j])) > kRounding * terms[j]; };
  for (int j = 0; j < p.n; ++j) measure(j);
  std::vector<int> open;
  for (int j = 0; j < p.n; ++j)
    if (needs(j)) open.push_back(j);
  if (open.empty()) return moved;
  int budget = kMovesPerColumn * static_cast<int>(open.size());
  for (size_t q = 0; q < open.size() && budget > 0; ++q) {
    const int j = open[q];
    if (!needs(j)) continue;
    const long double w = remainder(s, j, d[j]);
    // The row whose move cancels w, keeps its own sign rule, leaves no other column a
    // larger remainder, and costs the least gain.
    int best = -1;
    long double bestDelta = 0.0L, bestCost = 0.0L;
    for (int k = p.a.colStart[j]; k < p.a.colStart[j + 1]; ++k) {
      const int i = p.a.rowIndex[k];
      const long double delta = -w / p.a.value[k];
      const long double yi = y[i] + delta;
      if (!sign_allowed(s, i, yi)) continue;
      long double cost = row_give(p, i, y[i]) - row_give(p, i, yi);
      bool worse = false;
      for (int r = rowStart[i]; r < rowStart[i + 1] && !worse; ++r) {
        const int c = rowCol[r];
        const long double dc = d[c] + rowVal[r] * delta;
        if (c != j && std::fabs(remainder(s, c, dc)) > std::fabs(remainder(s, c, d[c])) &&
            std::fabs(remainder(s, c, dc)) > kRounding * terms[c])
          worse = true;
        cost += column_take(p, s, c, dc) - column_take(p, s, c, d[c]);
      }
      if (worse) continue;
      if (best < 0 || cost < bestCost) best = i, bestDelta = delta, bestCost = cost;
    }
    if (best < 0) return false;  // no row cancels it: no completion
    y[best] = static_cast<double>(y[best] + bestDelta);
    moved = true;
    --budget;
    for (int r = rowStart[best]; r < rowStart[best + 1]; ++r) {
      const int c = rowCol[r];
      measure(c);
      if (c != j && needs(c)) open.push_back(c);
    }
  }
  return moved;
}

}  // namespace ipm
