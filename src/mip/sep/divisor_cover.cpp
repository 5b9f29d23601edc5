// The small-weight covering cut of an integral equation sum c v = b over integer
// variables v >= 0 measured from their bounds.  With beta = |b| and c_s = sign(b) c, an
// entry of value beta reaches beta alone and weighs 6; an entry that reaches beta with
// one partner entry (of value beta - c_s) weighs 3; every other entry needs at least
// two more units and weighs 2.  Every point of the equation then has sum w v >= 6.
// When that is not violated and the row's LP point leaves little room, the coarser cut
// sum w2 v >= 2 (2 for entries of value at least beta, 1 for the smaller positive ones)
// is tried.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/sep/sep_pending.h"

namespace {

struct Buckets {
  int top;                    // largest |value| held
  std::vector<int> count, at;  // per value in [-top, top]: entries, position + 1 of one
  explicit Buckets(int t) : top(t), count(2 * static_cast<size_t>(t) + 1, 0), at(count.size(), 0) {}
  bool holds(long long v) const { return v >= -top && v <= top; }
  int &n(long long v) { return count[static_cast<size_t>(v + top)]; }
  int &pos(long long v) { return at[static_cast<size_t>(v + top)]; }
};

}  // namespace

bool tab_divisor_covering_cut(int len, const double *c, const double *val, const double *rho, double b,
                              double mu, double z, int colCount, double *out, double *rhsOut) {
  if (!(std::fabs(b - std::round(b)) <= z)) return false;
  const long long beta = std::llround(std::fabs(b));
  if (beta == 0) return false;
  const double sigma = b < 0.0 ? -1.0 : 1.0;
  std::vector<long long> cs(static_cast<size_t>(len), 0);
  long long top = 0;
  for (int k = 0; k < len; ++k) {
    cs[k] = std::llround(sigma * c[k]);
    top = std::max(top, std::llabs(cs[k]));
  }
  // The value table holds values up to half the column count in each sign.
  if (2 * top >= colCount) return false;
  Buckets B(static_cast<int>(top));
  double pos = 0.0, atTop = 0.0;
  for (int k = 0; k < len; ++k) {
    if (cs[k] == 0) continue;
    B.n(cs[k]) += 1;
    B.pos(cs[k]) = k + 1;
    if (cs[k] > 0) pos += val[k];
    if (cs[k] >= beta) atTop += val[k];
  }
  std::vector<double> w(static_cast<size_t>(len), 0.0);
  for (int k = 0; k < len; ++k) {
    const long long v = cs[k];
    if (v == 0) continue;
    if (v == beta) {
      w[k] = 6.0;
      continue;
    }
    const long long u = beta - v;
    if (!B.holds(u)) {
      w[k] = 2.0;
    } else if (u == v) {
      w[k] = rho[k] > 1.5 || B.n(u) > 1 ? 3.0 : 2.0;
    } else {
      w[k] = B.n(u) > 0 ? 3.0 : 2.0;
    }
  }
  // An entry whose only partner lies closer to its bound leaves the weight to it: the
  // pair still reaches 6, and the cut cuts deeper.
  for (int k = 0; k < len; ++k) {
    const long long v = cs[k];
    if (w[k] != 3.0 || v == beta) continue;
    const long long u = beta - v;
    if (!B.holds(u) || u == v || u == 0 || B.n(u) != 1) continue;
    const int p = B.pos(u) - 1;
    if (val[k] - val[p] > 1e-4) {
      w[k] = 2.0;
      w[p] = 4.0;
      B.n(u) = 0;
    }
  }
  double lhs = 0.0;
  for (int k = 0; k < len; ++k) lhs += w[k] * val[k];
  if (6.0 - lhs > 6.0 * mu) {
    for (int k = 0; k < len; ++k) out[k] = w[k];
    *rhsOut = 6.0;
    return true;
  }
  if (pos + atTop < 2.0 - 2.0 * mu) {
    lhs = 0.0;
    for (int k = 0; k < len; ++k) {
      w[k] = cs[k] >= beta ? 2.0 : cs[k] > 0 ? 1.0 : 0.0;
      lhs += w[k] * val[k];
    }
    if (2.0 - lhs > 2.0 * mu) {
      for (int k = 0; k < len; ++k) out[k] = w[k];
      *rhsOut = 2.0;
      return true;
    }
  }
  return false;
}
