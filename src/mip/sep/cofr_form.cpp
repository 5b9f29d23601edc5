// The cut formation of the coefficient-reduction separator: integer rounding of an
// all-integral covering row, and the reduction of the coefficients of integral entries
// that reach the right-hand side (such an entry, when nonzero, covers the row alone).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mip/bb_context.h"
#include "mip/sep/cofr.h"
#include "mip/sep/knap_gcd.h"

namespace {

// Writes the new magnitude w of live position k, complemented entries moved to y.
void put(CofrRow &R, int k, double w) {
  if (R.a[k] < 0.0) {
    R.c[k] = -w;
    R.rho -= w * R.d[k];
  } else {
    R.c[k] = w;
  }
}

bool live(const CofrRow &R, int k) { return R.c[k] != 0.0; }

// Rounding by the smallest coefficient; 1 when it gave the cut.
int round_smallest(CofrRow &R) {
  const double beta = R.beta, ez = std::max(1e-6, R.eps1);
  double cmin = 0.0;
  for (int k = 0; k < R.n; ++k)
    if (live(R, k)) cmin = cmin == 0.0 ? std::fabs(R.c[k]) : std::min(cmin, std::fabs(R.c[k]));
  if (cmin == 0.0 || cmin <= beta * 1e-4) return 0;
  const double tolr = std::max(1e-5, R.eps1) * (std::fabs(beta) + 1.0);
  const double k0 = std::trunc(beta / cmin + R.intTol);
  bool changed = std::fabs(beta - k0) > tolr;
  const double K = beta > cmin * k0 ? k0 + 1.0 : k0;
  const double q = K > 1.0 ? beta / (K - 1.0) : 1e30, r = beta * (K - 1.0) / K;
  int small = 0, middle = 0, count = 0;
  bool binary = true;
  for (int k = 0; k < R.n; ++k) {
    if (!live(R, k)) continue;
    ++count;
    const double w = std::fabs(R.c[k]);
    double nv;
    if (w < q - ez) {
      nv = 1.0;
      ++small;
      if (R.d[k] > 1.5) binary = false;
    } else if (w < r) {
      return 0;
    } else if (w >= beta - ez) {
      nv = K;
    } else {
      nv = K - 1.0;
      ++middle;
    }
    if (std::fabs(nv - w) > (w + 1.0) * ez) changed = true;
  }
  if (!changed || (small == 0 && middle == 0) || count < 2 || K < 3.0) return 0;
  const bool dropSmall = small < K && middle == 0 && binary;
  R.rho = K;
  for (int k = 0; k < R.n; ++k) {
    if (!live(R, k)) continue;
    const double w = std::fabs(R.c[k]);
    double nv = w < q - ez ? 1.0 : w >= beta - ez ? K : K - 1.0;
    if (w < q - ez && dropSmall) nv = 0.0;
    if (nv == 0.0) {
      R.c[k] = 0.0;
      continue;
    }
    put(R, k, nv);
  }
  R.rounded = true;
  return 1;
}

// Rounding by the largest small coefficient; 1 when it gave the cut.
int round_largest_small(CofrRow &R) {
  const double beta = R.beta, ez = std::max(1e-6, R.eps1), e0 = R.zeroTol;
  const double bigThr = beta - std::max(beta, 1.0) * ez;
  double cmax = 0.0, cfrac = 0.0, sSmall = 0.0, sBig = 0.0;
  int small = 0;
  for (int k = 0; k < R.n; ++k) {
    if (!live(R, k)) continue;
    const double w = std::fabs(R.c[k]), zk = R.z(k);
    if (w < bigThr) {
      ++small;
      sSmall += zk;
      cmax = std::max(cmax, w);
      if (zk > R.t) cfrac = std::max(cfrac, w);
    } else {
      sBig += zk;
    }
  }
  auto ceil_eps = [&](double u) {
    const double K = std::trunc(u + e0);
    return u - ez > K ? K + 1.0 : K;
  };
  double m = 1.0;
  bool split = false;
  if (small > 0) {
    m = ceil_eps(beta / cmax);
    if (cfrac != 0.0) {
      const double m2 = ceil_eps(beta / cfrac);
      split = m != m2;
      m = m2;
    }
  }
  if (small == 0 || m <= 1.0 || ((1.0 - sBig) * m - sSmall) / m <= R.t) return 0;
  R.rho = m;
  for (int k = 0; k < R.n; ++k) {
    if (!live(R, k)) continue;
    const double w = std::fabs(R.c[k]);
    double nv;
    if (w >= bigThr) {
      nv = m;
    } else if (split && w > cfrac) {
      const double K = std::trunc(w / cfrac + e0);
      nv = w / cfrac - e0 > K ? K + 1.0 : K;
    } else {
      nv = 1.0;
    }
    put(R, k, nv);
  }
  R.rounded = true;
  return 1;
}

int reduce(CofrRow &R) {
  if (!(R.M > R.beta + 1e-5) || !(R.beta < 1e8)) return 0;
  // Small terms that together hardly matter leave the row.
  const double theta = std::min(std::fabs(R.beta), 1e4) * 1e-4;
  double sum = 0.0;
  for (int k = 0; k < R.n; ++k)
    if (live(R, k) && R.d[k] < 1e8 && std::fabs(R.c[k]) * R.d[k] < theta) sum += std::fabs(R.c[k]) * R.d[k];
  if (sum != 0.0 && sum <= 5.0 * theta) {
    for (int k = 0; k < R.n; ++k)
      if (live(R, k) && R.d[k] < 1e8 && std::fabs(R.c[k]) * R.d[k] < theta) {
        R.beta -= std::fabs(R.a[k]) * R.d[k];
        R.c[k] = 0.0;
      }
    if (R.beta <= R.tiny()) return 0;
    if (!(R.M > R.beta + 1e-5)) return 0;
  }
  const double beta = R.beta, thrR = beta - (std::fabs(beta) + 1.0) * 1e-8;
  double contMax = 0.0, grpV = 0.0, grpD = 0.0;
  int unb = 0, reduced = 0, grpCnt = 0;
  for (int k = 0; k < R.n; ++k) {
    if (!live(R, k)) continue;
    const double w = std::fabs(R.c[k]);
    if (R.integral[k] && w >= thrR) {
      R.c[k] = R.c[k] < 0.0 ? -beta : beta;
      ++reduced;
      continue;
    }
    if (R.d[k] < 1e30) contMax += w * R.d[k];
    else ++unb;
    if (R.integral[k] && (grpCnt == 0 || std::fabs(w - grpV) <= 1e-10)) {
      grpV = w;
      ++grpCnt;
      grpD += R.d[k];
    }
  }
  if (reduced == 0) return 0;
  int cnt = 0, icnt = 0;
  for (int k = 0; k < R.n; ++k)
    if (live(R, k)) {
      ++cnt;
      if (R.integral[k]) ++icnt;
    }
  const bool dropUnreduced = unb == 0 && contMax > 0.0 && contMax < beta - (std::fabs(beta) + 1.0) * 1e-5;
  if (!dropUnreduced && icnt == cnt && cnt - grpCnt == reduced && cnt > 2 && grpCnt > 1) {
    // Group rounding: the reduced entries and one group of equal coefficients.
    const double V = grpD * grpV;
    const double unit = beta - (std::fabs(beta) + 1.0) * 1e-5 > V ? 0.0 : 1.0;
    double K = std::trunc(beta / grpV);
    if (beta - (beta + 1.0) * 1e-5 > grpV * K) K += 1.0;
    if (std::fabs(K - beta) > 1e-10) {
      R.rho = K;
      for (int k = 0; k < R.n; ++k) {
        if (!live(R, k)) continue;
        const double w = std::fabs(R.c[k]) >= beta - 1e-10 ? K : unit;
        if (w == 0.0) {
          R.c[k] = 0.0;
          continue;
        }
        put(R, k, w);
      }
      R.lifted = true;
      return 1;
    }
  }
  if (!dropUnreduced && cnt == 2 && icnt == 2 && beta > 1e-5) {
    // Two integral entries with incommensurable coefficients: the most violated facet of
    // their two-variable lattice.
    int p1 = -1, p2 = -1;
    for (int k = 0; k < R.n; ++k)
      if (live(R, k)) (p1 < 0 ? p1 : p2) = k;
    const double c1 = std::fabs(R.c[p1]), c2 = std::fabs(R.c[p2]);
    if (knap_gcd_real(c1, c2, 1e-7) == 0.0) {
      const bool firstA = c1 >= c2;
      const double A = firstA ? c1 : c2, B = firstA ? c2 : c1;
      const double z1 = R.z(p1), z2 = R.z(p2);
      int s = 0, kA = 0, kB = 0, k0 = 0, guard = 0;
      double best = 0.0;
      int b1 = 0, b2 = 0, b0 = 0;
      bool have = false;
      while (guard++ < 100000 && cofr_lattice_next_facet(A, B, beta, &s, &kA, &kB, &k0, 1e-5)) {
        const int k1 = firstA ? kA : kB, k2 = firstA ? kB : kA;
        const double score = k0 - k1 * z1 - k2 * z2;
        if (!have || score > best) {
          best = score;
          b1 = k1;
          b2 = k2;
          b0 = k0;
          have = true;
        }
        if (s == 0) break;
      }
      if (have && best > 0.0) {
        R.rho = b0;
        put(R, p1, b1);
        put(R, p2, b2);
        R.lifted = true;
        return 1;
      }
    }
  }
  R.rho = beta;
  for (int k = 0; k < R.n; ++k) {
    if (!live(R, k)) continue;
    const double w = std::fabs(R.c[k]);
    const bool isReduced = R.integral[k] && w == beta;
    if (dropUnreduced && !isReduced) {
      R.c[k] = 0.0;
      continue;
    }
    put(R, k, w);
  }
  return 1;
}

}  // namespace

int cofr_form_cut(CofrRow &R) {
  const double tiny = R.tiny();
  if (R.beta <= tiny) return 0;
  if (R.cnt == R.icnt) {
    // Linked and semi-integer columns are not integral entries here, so an integral row
    // holds neither.
    if (round_smallest(R)) return 1;
    if (round_largest_small(R)) return 1;
  }
  return reduce(R);
}

int cofr_lattice_next_facet(double A, double B, double b, int *s, int *kA, int *kB, int *k0, double tau) {
  auto T = [&](int p) { return static_cast<int>(std::trunc((b - p * A) / B + 1.0 - tau)); };
  const int P = static_cast<int>(std::trunc(b / A + 1.0 - tau));
  const int s0 = *s;
  int best = -1;
  double slope = 0.0;
  for (int p = s0 + 1; p <= P; ++p) {
    const double sl = static_cast<double>(T(s0) - T(p)) / (p - s0);
    if (best < 0 || sl >= slope) {
      best = p;
      slope = sl;
    }
  }
  *s = best < 0 ? 0 : best;
  if (best < 0) return 0;
  int a = T(s0) - T(best), bb = best - s0, c = s0 * a + T(s0) * bb;
  const long long g = knap_gcd_int(std::abs(a), std::abs(bb));
  if (g > 1) {
    a /= static_cast<int>(g);
    bb /= static_cast<int>(g);
    c /= static_cast<int>(g);
  }
  *kA = a;
  *kB = bb;
  *k0 = c;
  return 1;
}
