// The cut formation of the coefficient-reduction separator: integer rounding of an
// all-integral covering row, and the reduction of the coefficients of integral entries
// that reach the right-hand side (such an entry, when nonzero, covers the row alone).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/bb_context.h"
#include "mip/sep/cofr.h"
#include "mip/sep/knap_gcd.h"
#include "mip/sep/row_entry.h"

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

// Sets the right-hand side to rho and each live position to the magnitude
// level(|c_k|); a zero level takes the position out of the cut.
template <typename Level>
void rewrite(CofrRow &R, double rho, Level level) {
  R.rho = rho;
  for (int k = 0; k < R.n; ++k) {
    if (!live(R, k)) continue;
    const double nv = level(std::fabs(R.c[k]));
    if (nv == 0.0) R.c[k] = 0.0;
    else put(R, k, nv);
  }
}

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
  rewrite(R, K, [&](double w) {
    if (w < q - ez) return dropSmall ? 0.0 : 1.0;
    return w >= beta - ez ? K : K - 1.0;
  });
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
  rewrite(R, m, [&](double w) {
    if (w >= bigThr) return m;
    if (split && w > cfrac) {
      const double K = std::trunc(w / cfrac + e0);
      return w / cfrac - e0 > K ? K + 1.0 : K;
    }
    return 1.0;
  });
  R.rounded = true;
  return 1;
}

// What the reduction pass of the coefficient reduction found, for the special finishes.
struct Reduction {
  std::vector<char> reduced;  // positions whose coefficient was cut down
  double contMax = 0.0, sumRed = 0.0, minRed = 0.0, minKeep = 0.0, P = 0.0;
  int unb = 0, redCnt = 0, semiCnt = 0;
  double grpV = 0.0, grpD = 0.0;
  int grpCnt = 0;
};

// Lifting of removed binaries: when covering beta plus the coefficient of a removed
// binary needs every reduced entry nonzero, that binary away from its fixed side forces
// the reduced part up to nBig times beta, and it enters the cut with the surplus.  Two
// lifted binaries are taken only when they cannot both be away from their sides.
void lift_removed_binaries(CofrRow &R, const Reduction &D) {
  const double beta = R.beta, tol = (std::fabs(beta) + 1.0) * 1e-5;
  const double thr2 = D.sumRed - D.minRed + D.contMax + tol;
  const bool unit = D.contMax <= 0.0;
  R.lifted = true;
  if (unit) R.rho = 1.0;
  int nBig = 0;
  for (int k = 0; k < R.n; ++k) {
    if (!live(R, k) || !D.reduced[k]) continue;
    ++nBig;
    if (unit) put(R, k, 1.0);
  }
  auto removed_binary = [&](int k) {
    return !live(R, k) && R.a[k] != 0.0 && R.integral[k] && R.d[k] == 1.0;
  };
  int chosen = -1;
  double bestClose = 0.0;
  for (int k = 0; k < R.n; ++k) {
    if (!removed_binary(k) || !(beta + std::fabs(R.a[k]) >= thr2)) continue;
    const double close = R.a[k] > 0.0 ? 1.0 - R.y[k] : R.y[k];
    if (chosen < 0 || close > bestClose || (close == bestClose && std::fabs(R.a[k]) > std::fabs(R.a[chosen]))) {
      chosen = k;
      bestClose = close;
    }
  }
  if (chosen < 0 || nBig <= 1) return;
  const double e = nBig - 1.0;
  const double base = D.sumRed + D.contMax - std::min(D.minRed, D.minKeep) + tol;
  double mu = std::fabs(R.a[chosen]);
  std::vector<double> lift(static_cast<size_t>(R.n), 0.0);
  for (int k = 0; k < R.n; ++k) {
    if (!removed_binary(k)) continue;
    const double w = std::fabs(R.a[k]);
    if (k != chosen && !(beta + w > thr2 && beta + mu + w > D.sumRed + D.contMax + tol)) continue;
    mu = std::min(mu, w);
    double v = unit ? e : e * beta;
    if (!unit && w + beta > base) v += D.contMax;
    lift[k] = v;
  }
  // Written after the scan, which reads the removed positions as c = 0.
  for (int k = 0; k < R.n; ++k) {
    if (lift[k] == 0.0) continue;
    if (R.a[k] > 0.0) {
      R.c[k] = lift[k];
      R.rho += lift[k];
    } else {
      R.c[k] = -lift[k];
    }
  }
}

// Group rounding: the reduced entries and one group of equal coefficients v, the group
// counting in units of v.  0 when the rounding changes nothing.
int group_rounding(CofrRow &R, const Reduction &D) {
  const double beta = R.beta, V = D.grpD * D.grpV;
  const double unit = beta - (std::fabs(beta) + 1.0) * 1e-5 > V ? 0.0 : 1.0;
  double K = std::trunc(beta / D.grpV);
  if (beta - (beta + 1.0) * 1e-5 > D.grpV * K) K += 1.0;
  if (std::fabs(K - beta) <= 1e-10) return 0;
  rewrite(R, K, [&](double w) { return w >= beta - 1e-10 ? K : unit; });
  R.lifted = true;
  return 1;
}

// Two integral entries with incommensurable coefficients: the most violated facet of
// their two-variable lattice, when it is violated.
void lattice_facet(CofrRow &R) {
  const double beta = R.beta;
  int p1 = -1, p2 = -1;
  for (int k = 0; k < R.n; ++k)
    if (live(R, k)) (p1 < 0 ? p1 : p2) = k;
  const double c1 = std::fabs(R.c[p1]), c2 = std::fabs(R.c[p2]);
  if (knap_gcd_real(c1, c2, 1e-7) != 0.0) return;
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
  if (!have || !(best > 0.0)) return;
  R.rho = b0;
  put(R, p1, b1);
  put(R, p2, b2);
  R.lifted = true;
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
  Reduction D;
  D.reduced.assign(static_cast<size_t>(R.n), 0);
  D.minRed = D.minKeep = R.M;
  R.rho = beta;
  auto keep = [&](int k, double w) {
    if (R.d[k] < 1e30) D.contMax += w * R.d[k];
    else ++D.unb;
  };
  for (int k = 0; k < R.n; ++k) {
    if (!live(R, k)) {
      if (R.column(k) && R.a[k] > 0.0 && R.d[k] == 1.0 && rs_integer_col(R.ctx, R.indices[k]))
        D.P = std::max(D.P, R.a[k]);
      continue;
    }
    const double w = std::fabs(R.c[k]);
    bool judged = false;
    if (R.kind[k] != 0 && R.a[k] > 0.0 && (R.kind[k] == 2 || R.mult[k] > 1.0)) {
      // A semi-integer or linked entry, when nonzero, brings at least c times its least
      // value.
      if (w * R.mult[k] >= thrR) {
        R.c[k] = (beta + R.eps1) / R.mult[k];
        D.reduced[k] = 1;
        ++D.semiCnt;
        judged = true;
      } else if (R.kind[k] == 2) {
        D.minKeep = 0.0;
        keep(k, w);
        judged = true;
      }
    }
    if (!judged) {
      if (R.integral[k]) {
        if (w >= thrR) {
          R.c[k] = R.c[k] < 0.0 ? -beta : beta;
          D.reduced[k] = 1;
          ++D.redCnt;
          D.sumRed += w * R.d[k];
          D.minRed = std::min(D.minRed, w);
        } else {
          D.minKeep = std::min(D.minKeep, w);
          keep(k, w);
          if (D.grpCnt == 0 || std::fabs(w - D.grpV) <= 1e-10) {
            D.grpV = w;
            ++D.grpCnt;
            D.grpD += R.d[k];
          }
        }
      } else {
        D.minKeep = 0.0;
        keep(k, w);
      }
    }
    if (R.c[k] < 0.0) R.rho += R.c[k] * R.d[k];
  }
  if (D.redCnt + D.semiCnt == 0) return 0;
  if (cofr_set_row_strengthen(R)) return 1;
  int cnt = 0, icnt = 0;
  for (int k = 0; k < R.n; ++k)
    if (live(R, k)) {
      ++cnt;
      if (R.integral[k]) ++icnt;
    }
  const double tolB = (std::fabs(beta) + 1.0) * 1e-5;
  if (D.unb == 0 && D.contMax > 0.0 && D.contMax < beta - tolB) {
    // The unreduced entries cannot cover beta: one reduced entry must be nonzero.
    for (int k = 0; k < R.n; ++k) {
      if (!live(R, k) || D.reduced[k]) continue;
      if (R.c[k] < 0.0) R.rho -= R.c[k] * R.d[k];
      R.c[k] = 0.0;
    }
    return 1;
  }
  if (D.unb == 0 && D.semiCnt == 0 && D.P + beta > D.contMax - std::min(D.minRed, D.minKeep) + D.sumRed + tolB) {
    lift_removed_binaries(R, D);
    return 1;
  }
  if (icnt == cnt && cnt - D.grpCnt == D.redCnt && cnt > 2) {
    if (D.grpCnt > 1) (void)group_rounding(R, D);
    return 1;
  }
  if (cnt == 2 && icnt == 2 && beta > 1e-5) lattice_facet(R);
  return 1;
}

}  // namespace

int cofr_form_cut(CofrRow &R) {
  const double tiny = R.tiny();
  if (R.beta <= tiny) return 0;
  bool special = false;
  for (int k = 0; k < R.n; ++k)
    if (live(R, k) && R.kind[k] != 0) special = true;
  if (R.cnt == R.icnt && !special) {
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
