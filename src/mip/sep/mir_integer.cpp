// Pure-integer rounding: a row whose complemented form has no continuous term with a
// positive coefficient gives the cut sum ceil(a_i / d) z_i >= ceil(beta / d), strongest
// when beta / d lies a little above an integer.  The divisor is first moved to such a
// place, then a short sequence of divisors (roughly halving) is searched for the most
// violated cut, with a one-step lowering of the first one.
#include <cmath>
#include <cstring>

#include "mip/bb_context.h"
#include "mip/sep/mir_engine.h"

namespace mir {

namespace {

// The next divisor of the search: beta / d lands just above an odd integer.
double next_divisor(const Row &r, double beta, double F, double M, bool *firstZero) {
  auto s_of = [&](double d0) { return std::fmax(0.001, 10.0 * round_slack(r.needsRound, r.t, M, d0)); };
  if (beta > 0.0) {
    const double d0 = beta / ((F - 1.0) + 0.001 + F);
    // beta / d becomes 2F - 1 + s, which rounds up to 2F: beta = 7 with d = 2 has F = 4, and the
    // next divisor is 7 / 7.001 at s = 0.001. d0 is only an estimate for s, since the slack itself
    // depends on the divisor.
    return beta / ((F - 1.0) + F + s_of(d0));
  }
  const double aF = std::fabs(F);
  // Doubling 0 gives 0 again, so the first time beta / d is set just above -2, which rounds up to
  // -1; the flag keeps this from being repeated.
  if (F == 0.0 && *firstZero) {
    *firstZero = false;
    return -beta / (2.0 - s_of(-beta / 1.999));
  }
  const double d0 = -F > 1.0 ? -beta / (2.0 * aF - 0.001) : -beta / (2.0 * aF + 0.999);
  const double s = s_of(d0);
  // For F = -3, beta / d becomes -6 + s and rounds up to -5; for F = -1 it becomes -3 + s and
  // rounds up to -2.
  return -F > 2.0 ? -beta / (2.0 * aF - s) : -beta / (1.0 - s + 2.0 * aF);
}

void copy(double *to, const double *from, int n) { std::memcpy(to, from, sizeof(double) * static_cast<size_t>(n)); }

// The common start of the two divisor moves: delta raised to its floor, the division of
// beta by it and the rounding slack m; keep when beta / delta already lies where the
// move would put it.
struct DivisorStart {
  double delta, m, s;
  Division dv;
  bool keep;
};

DivisorStart divisor_start(double beta, double delta, double M, double t, bool flag) {
  DivisorStart d{};
  const double dmin = std::fmin(std::fmax(M / 1e6, 1e-6), 0.01);
  d.delta = std::fmax(delta, dmin);
  d.dv = divide(beta, d.delta, eps_r(M, d.delta, t));
  d.m = round_slack(flag, t, M, d.delta);
  // The gap is near 1 when beta / delta lies just above an integer; within m of that integer it is
  // too close to round reliably.
  d.keep = 1.0 - 10.0 * d.m <= d.dv.gap && d.dv.gap < 1.0 - d.m;
  d.s = std::fmax(0.001, 10.0 * d.m);
  return d;
}

}  // namespace

double divisor_up(double beta, double delta, double M, double t, int side, bool flag) {
  const DivisorStart st = divisor_start(beta, delta, M, t, flag);
  delta = st.delta;
  if (st.keep) return delta;
  const double s = st.s;
  const double F1 = std::fmax(st.dv.F, 1.0);
  // beta = 5 and delta = 2 have F1 = 3: the quotient is put at 2 + s, which still rounds up to 3
  // but with a larger divisor, 5 / 2.001 at s = 0.001. Side 1 takes it; otherwise the result is
  // the smaller 5 / 3.001, which rounds up to 4.
  if (side == 1) return std::fmax(delta, beta / (F1 - 1.0 + s));
  const double d = beta / (F1 - 1.0 + s);
  return d < delta ? d : beta / (F1 + s);
}

double divisor_down(double beta, double delta, double M, double t, int side, bool flag) {
  const DivisorStart st = divisor_start(beta, delta, M, t, flag);
  delta = st.delta;
  if (st.keep) return delta;
  const double s = st.s, m = st.m;
  const double F = st.dv.F;
  const Division dv = st.dv;
  // beta = -5 and delta = 2 have F = -2: d2 = 5 / 2.999 at s = 0.001 puts the quotient just above
  // -3 and keeps the rounded value -2, while the other formula below, 5 / 1.999, puts it just
  // above -2 and gives -1.
  const double d2 = -beta / (1.0 - F - s);
  const bool K = F <= -1.0 && std::fmax(m, 0.001) > dv.gap;
  if (side == 1) {
    if (delta <= d2) return d2;
    // With F = 0 the second quotient is not positive, and the maximum falls back to delta.
    if (K || F <= -2.0 || flag) return std::fmax(delta, -beta / (-(F + s)));
    return delta;
  }
  if (!K && F > -2.0 && !flag) return std::fmin(d2, delta);
  return std::fmax(delta, -beta / (-(F + s)));
}

// Judges the new divisor against the current cut in r.c and writes r.c, *rhs and *delta only once
// it has passed, so a false return leaves the cut as it was.
bool integer_try(const Row &r, double beta, double B, double M, double *rhs, double *delta) {
  if (B < r.zt) B = 0.0;
  double dP = kInf, dN = kInf;
  bool pos = false, neg = false;
  auto qualifies = [&](int i, double *ap) {
    const double c = r.c[i];
    if (c == 0.0 || !r.integer(i) || !(r.w(i) > 0.0)) return false;
    *ap = std::fmin(r.a[i], B);
    return *ap != 0.0;
  };
  for (int i = 0; i < r.count; ++i) {
    double ap = 0.0;
    if (!qualifies(i, &ap)) continue;
    const double c = r.c[i];
    if (std::fabs(c) >= 1e8) return false;
    if (c > 1.0) {
      // The divisor at which this coefficient has just dropped by one: ap = 5 and c = 3 give 5 /
      // 1.999, where ceil(ap / d) is 2.
      dP = std::fmin(dP, ap / ((c - 1.0) - 0.001));
      pos = true;
    } else if (c <= -1.0) {
      // Just below the divisor beyond which this negative coefficient would round up and weaken
      // the cut: ap = -5 and c = -2 give 5 / 2.001. The new divisor is therefore capped at dN.
      dN = std::fmin(dN, ap / (c - 0.001));
      neg = true;
    }
  }
  if (!pos || (neg && !(dP < dN)) || !(dP > 0.0)) return false;
  const double F = std::fmax(ceil_t(beta / dP, eps_r(M, dP, r.tol)), 1.0);
  const double s = std::fmax(0.001, 10.0 * round_slack(r.needsRound, r.t, M, dP));
  double d2 = beta / (F - 1.0 + s);
  if (neg && dN <= d2) d2 = dN;
  if (!(d2 > 0.0)) return false;
  double G = 0.0;
  for (int i = 0; i < r.count; ++i) {
    double ap = 0.0;
    if (!qualifies(i, &ap)) continue;
    const double c = r.c[i];
    // G is the fall in the activity at the point; the test below takes the divisor only if G
    // exceeds the fall in the right-hand side by more than tol.
    if (c > 1.0 && c < 1e8) G += r.w(i) * (c - std::ceil(ap / d2 - r.tol));
  }
  const double e2 = eps_r(M, d2, r.tol);
  const Division v2 = divide(beta, d2, e2);
  if (!usable(v2, e2, round_slack(r.needsRound, r.t, M, d2)) || !(r.tol - v2.F + *rhs < G)) return false;
  *delta = d2;
  *rhs = v2.F;
  CoefOut unused;
  cut_coefs(r, d2, B, v2.f0, true, 0, false, &unused);
  return true;
}

Search integer_search(const Row &r, double delta, double beta, double B, double M, bool fastForward, int *kRecord,
                      double *work, int *senseOut) {
  Search best;
  double recorded = 0.0;
  int k = 1;
  bool first = true, firstZero = true;
  int lastSense = 0;
  double lastRhs = 0.0, lastDelta = 0.0;
  *senseOut = 0;
  if (fastForward && beta >= 0.0) {
    // Replays the divisor sequence without building cuts until the multiplier reaches the record:
    // a record of 4 skips two divisors.
    while (k < *kRecord) {
      const Division dv = divide(beta, delta, eps_r(M, delta, r.tol));
      const double dn = next_divisor(r, beta, dv.F, M, &firstZero);
      if (!(dn > 0.0)) break;
      delta = dn;
      k *= 2;
      first = false;
    }
  }
  while (true) {
    double e = eps_r(M, delta, r.tol);
    Division dv = divide(beta, delta, e);
    double m = round_slack(r.needsRound, r.t, M, delta);
    if (dv.gap <= e || std::fabs(dv.f0) < m) {
      // Both forms put beta / delta 10 m above an integer, for beta <= 0 the one just below F, so
      // the rounded right-hand side stays F with a wide gap. This is tried once; if the gap or f0
      // still fails, the search ends.
      delta = beta <= 0.0 ? -beta / ((1.0 - dv.F) - 10.0 * m) : beta / (std::fmax(dv.F, 1.0) - 1.0 + 10.0 * m);
      if (!work) *kRecord = k;
      if (!(delta > 0.0)) break;
      e = eps_r(M, delta, r.tol);
      dv = divide(beta, delta, e);
      if (dv.gap <= e) break;
      m = round_slack(r.needsRound, r.t, M, delta);
    }
    if (std::fabs(dv.f0) < m) break;
    double rhs = dv.F;
    double dn = next_divisor(r, beta, dv.F, M, &firstZero);
    CoefOut co;
    cut_coefs(r, delta, B, dv.f0, first, 0, true, &co);
    // A nearby divisor that rounds the cut more tightly.
    bool tookUp = false, tookDown = false;
    auto take = [&](double d2) -> bool {
      const double e2 = eps_r(M, d2, r.tol);
      const Division v2 = divide(beta, d2, e2);
      if (!usable(v2, e2, round_slack(r.needsRound, r.t, M, d2))) return false;
      double gain = 0.0;
      if (!divisor_gain(r, B, d2, v2.F - rhs, &gain)) return false;
      rhs = v2.F;
      delta = d2;
      dv = v2;
      bool fz = firstZero;
      dn = next_divisor(r, beta, v2.F, M, &fz);
      CoefOut unused;
      cut_coefs(r, delta, B, v2.f0, first, 0, false, &unused);
      return true;
    };
    if (co.up > delta + r.tol && co.up > delta) tookUp = take(co.up);
    if (!tookUp && co.down > 0.0 && co.down < delta - r.tol) tookDown = take(co.down);
    lastSense = -1;
    lastRhs = rhs;
    lastDelta = delta;
    bool stop = false;
    if (work) {
      const double eff = cut_efficacy(r, -1, r.c, rhs);
      const bool keep = !best.found || (best.eff <= 0.0 && eff > 0.0) || (recorded < delta && eff > best.eff) ||
                        (recorded > delta && co.ratioMax < 2.0 && eff >= best.eff);
      if (keep) {
        best.found = true;
        best.eff = eff;
        best.rhs = rhs;
        best.delta = delta;
        recorded = delta;
        if (!fastForward) *kRecord = k;
        copy(work, r.c, r.count);
      } else if (!first && (tookUp || (tookDown && (co.ratioMin >= 2.0 || co.ratioMax > 2.0)))) {
        stop = true;
      }
    } else {
      recorded = delta;
      if (co.ratioMax > 2.0 || co.ratioMin >= 2.0) stop = true;
    }
    if (!stop && first && beta >= 0.0 && rhs > 2.0 && k == 1) {
      double d2 = delta;
      if (integer_try(r, beta, B, M, &rhs, &d2)) {
        delta = d2;
        lastRhs = rhs;
        lastDelta = delta;
        if (work) {
          best.found = true;
          best.eff = cut_efficacy(r, -1, r.c, rhs);
          best.rhs = rhs;
          best.delta = delta;
          recorded = delta;
          copy(work, r.c, r.count);
        }
        if (rhs <= 1.0) stop = true;
      }
    }
    if (stop || !(dn > 0.0) || (beta < 0.0 && !work)) break;
    first = false;
    // k runs through 1, 2, 4 and 8, so at most four divisors are cut.
    k *= 2;
    delta = dn;
    if (k > 8) break;
  }
  // With work the result is the best cut, in work, and r.c holds whatever was built last; without
  // it the result is the last cut, in r.c, and best.eff stays 0.
  if (work) {
    if (best.found) *senseOut = -1;
    return best;
  }
  *senseOut = lastSense;
  best.found = lastSense != 0;
  best.rhs = lastRhs;
  best.delta = lastDelta;
  return best;
}

}  // namespace mir
