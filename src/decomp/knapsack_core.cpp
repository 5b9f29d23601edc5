// Exact bounded-knapsack core: efficiency order, greedy with one improving swap, fixing
// by bound tests, and dynamic programming over (weight, profit) states kept in order of
// decreasing weight, with dominance, bound pruning and binary splitting of counts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "decomp/knapsack.h"

namespace {

struct SortRecord {
  double key;  // minus the efficiency p/w
  int item;
};
static_assert(sizeof(SortRecord) == 16, "sort records take two doubles");

// Marks of fixed items in the list: a kept mark (the greedy count stays) and a one-copy
// mark (the item gets one copy when the dynamic programme wins).
inline int mark_kept(int i) { return -1 - 2 * i; }
inline int mark_one_copy(int i) { return -2 - 2 * i; }
inline int mark_item(int v) { return v >= 0 ? v : (-1 - v) / 2; }
inline bool is_one_copy(int v) { return v < 0 && ((-1 - v) % 2) == 1; }

}  // namespace

int dec_knapsack_core(KXmodel model, int count, double capacity, const double *w,
                      const double *p, const int *u, int *list, int *xOut, double *best,
                      double *bound, int slots, double *stateReal, int *stateInt,
                      TimeStamp start, double timeLimit, double relTol, double roundOff,
                      int *boundTest, double threshold) {
  // 1.
  *bound = 0.0;
  const bool testBound = boundTest && *boundTest;
  if (boundTest) *boundTest = 0;
  if (count < 1) {
    *best = 0.0;
    return 0;
  }
  const bool polling = timeLimit > -2.0;
  auto mult = [&](int i) { return u ? static_cast<double>(u[i]) : 1.0; };
  // 2. Filter; items of no weight and positive profit are taken in full.
  SortRecord *rec = reinterpret_cast<SortRecord *>(stateReal);
  int m = count, nrec = 0;
  bool ordered = true;
  double lastKey = -1e30, zpre = 0.0;
  for (int k = 0; k < m;) {
    const int i = list[k];
    const bool drop = (u && u[i] < 1) || !(p[i] > 0.0);
    const bool free = !drop && !(w[i] > 0.0);
    if (drop || free) {
      xOut[i] = drop ? 0 : static_cast<int>(mult(i));
      if (free) {
        zpre += mult(i) * p[i];
        capacity -= mult(i) * w[i];
      }
      list[k] = list[m - 1];
      list[m - 1] = i;
      --m;
      continue;
    }
    if (slots <= nrec + 1) {
      *best = -1.0;
      return 0;
    }
    rec[nrec].key = -p[i] / w[i];
    rec[nrec].item = i;
    if (rec[nrec].key < lastKey) ordered = false;
    lastKey = rec[nrec].key;
    ++nrec;
    ++k;
  }
  *best = zpre;
  *bound = zpre;
  if (nrec == 0) return 0;
  // 3. Decreasing efficiency.
  if (!ordered)
    std::sort(rec, rec + nrec,
              [](const SortRecord &x, const SortRecord &y) { return x.key < y.key; });
  for (int k = 0; k < m; ++k) list[k] = rec[k].item;
  // 4.
  if (polling) {
    const int r = dec_poll(model, start, timeLimit);
    if (r) return r;
  }
  // 5. Greedy.
  const double t = (capacity + 10.0) * relTol;
  double r = capacity, z = 0.0, U = 0.0, Upre = 0.0, zB = 0.0, rB = 0.0, rho = 0.0;
  int B = 0;
  for (int k = 0; k < m; ++k) {
    const int i = list[k];
    const double mu = mult(i);
    double q;
    if (mu * w[i] <= r + t) {
      q = mu;
    } else {
      q = r / w[i];
      const int g = static_cast<int>(q + 0.5);
      // Rounding to the nearest count only absorbs round-off: a count clearly below q
      // would leave the LP bound U without the item's fractional part.
      if (g != 0 && w[i] * g <= r + t && w[i] * g >= r - t) {
        q = g;
        rB = 0.0;
      } else if (B == 0 && (!u || u[i] > 0)) {
        B = k + 1;
        zB = z;
        U = Upre + q * p[i];
        rho = p[i] / w[i];
        rB = r;
      }
    }
    const int xi = std::max(0, static_cast<int>(q + roundOff));
    xOut[i] = xi;
    z += xi * p[i];
    r -= xi * w[i];
    if (B == 0) Upre += xi * p[i];
  }
  // 6. Everything fitted.
  if (B == 0) {
    *bound = *best = zpre + z;
    return 0;
  }
  // 7. Bound test.
  *bound = zpre + U;
  if (testBound && U <= threshold) {
    *boundTest = 1;
    return 0;
  }
  // 8. One improving swap with the break item.
  if (B > 1) {
    const int b = list[B - 1];
    const double need = w[b] * (xOut[b] + 1) - rB;
    int jBest = -1;
    for (int k = 0; k <= B - 2; ++k) {
      const int j = list[k];
      if (w[j] >= need && xOut[j] > 0 && p[j] < p[b] && (jBest < 0 || p[j] < p[jBest])) jBest = j;
    }
    if (jBest >= 0 && zB + p[b] * (xOut[b] + 1) - p[jBest] >= z) {
      const int oldXb = xOut[b];
      xOut[jBest] -= 1;
      xOut[b] += 1;
      double rr = rB - xOut[b] * w[b] + w[jBest];
      z = zB + p[b] * (oldXb + 1) - p[jBest];
      for (int k = B; k < m; ++k) {
        const int i = list[k];
        double q = mult(i);
        if (rr < w[i] * q) q = rr / w[i];
        const int xi = std::max(0, static_cast<int>(q));
        xOut[i] = xi;
        if (xi != 0) {
          z += xi * p[i];
          rr -= xi * w[i];
        }
      }
    }
  }
  // 9. The greedy point is optimal.
  if (U <= z) {
    *best = zpre + z;
    return 0;
  }
  // 10. Reduction by bound tests; only items of multiplicity one are fixed, so that the
  // fixed weight and value are exactly those of the fixed copies.
  double zfix = 0.0, wfix = 0.0;
  for (int k = 0; k < m; ++k) {
    const int i = list[k];
    if (mult(i) != 1.0 || k == B - 1) continue;
    if (k <= B - 2) {
      if (U - p[i] + w[i] * rho < z + 1e-10) {
        list[k] = xOut[i] > 0 ? mark_kept(i) : mark_one_copy(i);
        zfix += p[i];
        wfix += w[i];
      }
    } else if (xOut[i] < 1 && U + p[i] - w[i] * rho < z) {
      list[k] = mark_kept(i);
    }
  }
  // 11. Compaction: open items first, in their order; the break item stays open.
  int f = 0, Bc = 0;
  {
    int *tmp = stateInt;  // the state ints are free until the states are built
    int nt = 0;
    for (int k = 0; k < m; ++k)
      if (list[k] >= 0) {
        if (k == B - 1) Bc = f + 1;
        list[f++] = list[k];
      } else {
        tmp[nt++] = list[k];
      }
    std::memcpy(list + f, tmp, sizeof(int) * static_cast<size_t>(nt));
  }
  // 12. Dynamic programming; states are numbered from 1, state 1 a dummy whose link is
  // the list head and state 2 the empty state.
  double *W = stateReal - 1, *P = stateReal + slots - 1;
  int *L = stateInt - 1, *T = stateInt + slots - 1;
  const double capD = capacity - wfix;
  const double capTol = capD + (std::fabs(capD) + 1.0) * relTol;
  const double target = z - zfix;
  const double pruneTol = 1e-9 * (std::fabs(target) + 1.0);
  int ns = 2, result = 0;
  bool failed = false;
  W[1] = 0.0;
  P[1] = 0.0;
  T[1] = 0;
  L[1] = 2;
  W[2] = 0.0;
  P[2] = 0.0;
  T[2] = 0;
  L[2] = 0;
  double Pacc = 0.0, Wacc = 0.0;
  *best = zpre + z;
  for (int k = 0; k < f && !failed; ++k) {
    const int i = list[k];
    if (polling && k % 100 == 0) {
      result = dec_poll(model, start, timeLimit);
      if (result) break;
    }
    double ratio, extra;
    if (k < Bc - 1) {
      ratio = rho;
      extra = (U - zfix - Pacc) - (capD - Wacc) * rho;
    } else {
      ratio = p[i] / w[i];
      extra = 0.0;
    }
    Pacc += mult(i) * p[i];
    Wacc += mult(i) * w[i];
    const int mi = static_cast<int>(std::min(mult(i), capD / w[i]));
    if (mi <= 0) continue;
    for (int pw = 1; pw <= mi && !failed; pw *= 2) {
      const int cc = std::min(pw, mi + 1 - pw);
      const double cw = cc * w[i], cp = cc * p[i];
      int prev = 1, cursor = L[1];
      for (int s = L[1]; s != 0; s = L[s]) {
        if ((capD - W[s]) * ratio + extra + P[s] + pruneTol >= target) {
          const double Wn = W[s] + cw;
          if (Wn <= capTol) {
            const double Pn = P[s] + cp;
            while (cursor != 0 && Wn < W[cursor]) {
              prev = cursor;
              cursor = L[cursor];
            }
            if (cursor == 0 || P[cursor] < Pn) {
              if (ns >= slots) {
                failed = true;
                break;
              }
              const int sn = ++ns;
              W[sn] = Wn;
              P[sn] = Pn;
              T[sn] = k + 1;
              L[sn] = cursor;
              L[prev] = sn;
              prev = sn;
            }
          }
        }
        if (W[s] == 0.0 && L[s] == 0) break;
      }
      if (pw > (1 << 29)) break;
    }
  }
  if (!result && !failed) {
    // 13. The best state and the point rebuilt from it.
    int bs = 0;
    double Pstar = -1e300;
    for (int s = L[1]; s != 0; s = L[s])
      if (P[s] > Pstar) {
        Pstar = P[s];
        bs = s;
      }
    if (Pstar > target) {
      for (int k = f; k < m; ++k)
        if (is_one_copy(list[k])) xOut[mark_item(list[k])] = 1;
      double Wt = W[bs], Pt = P[bs];
      int nxt = L[bs], st = T[bs];
      const double A = 1.0 / (std::fabs(Wt) + 1.0), Bn = 1.0 / (std::fabs(Pt) + 1.0);
      for (int k = f - 1; k >= 0 && !failed; --k) {
        const int i = list[k];
        xOut[i] = 0;
        if (k != st - 1 || Wt == 0.0) continue;
        const int mi = static_cast<int>(std::min(mult(i), capD / w[i]));
        if (mi <= 0) continue;
        int tb = 0, jb = 0;
        double eb = 1e300;
        for (int s = nxt; s != 0; s = L[s]) {
          if (T[s] > k) continue;
          const double d = (Wt - W[s]) / w[i] + 0.9;
          if (!(d >= 0.0 && d < 2147482647.0)) continue;
          const int j0 = std::min(static_cast<int>(d + 1e-6), mi);
          bool exact = false;
          for (int j = j0; j > 0 && j > j0 - 3; --j) {
            const double e = std::max(0.0, (W[s] - Wt + j * w[i]) * A) +
                             std::max(0.0, (Pt - P[s] - j * p[i]) * Bn);
            if (tb == 0 || e < eb) {
              eb = e;
              tb = s;
              jb = j;
            }
            if (e <= 0.0) {
              exact = true;
              break;
            }
          }
          if (exact) break;
        }
        if (tb == 0) {
          failed = true;
          break;
        }
        xOut[i] = jb;
        Wt = W[tb];
        Pt = P[tb];
        nxt = L[tb];
        st = T[tb];
      }
      if (!failed) *best = zpre + zfix + Pstar;
    } else {
      *best = zpre + z;
    }
    if (!failed) *bound = *best;
  }
  if (failed) *best = -1.0;
  // 14. Plain item indices again.
  for (int k = 0; k < m; ++k) list[k] = mark_item(list[k]);
  return result;
}
