// Divisor choice and mixed rounding: the divisor from the integer coefficients of the
// complemented base row, the coefficient builder of the rounding cut (with lifting on
// variable-bound links), the gain test of a nearby divisor, and the search of divisors
// for rows with continuous terms.
#include <cmath>
#include <cstring>

#include "mip/bb_context.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/mir_engine.h"

namespace mir {

// A ceiling that forgives e: with e = 1e-6, 2.3 gives 3 but 2.0000005 gives 2, and -2.3 gives -2.
// From 1e8 in size v comes back unchanged, so divide finds a gap of 0 and usable refuses the
// divisor.
double ceil_t(double v, double e) {
  if (v >= 0.0 && v < 1e8) return std::trunc(v + 1.0 - e);
  if (v < 0.0 && v > -1e8) return -std::trunc(std::fabs(v - e));
  return v;
}

double eps_r(double M, double delta, double tol) { return std::fmin(std::fmax(1.0, M / delta) * tol, 0.0009); }

double round_slack(bool flag, double t, double M, double delta) {
  const double s = std::fmax(std::fabs(M) / delta, 1.0);
  if (!flag && M / delta < 1e6) return std::fmin(t * s / 100.0, 0.0009);
  return std::fmin(t * s, 0.0009);
}

Division divide(double beta, double delta, double epsr) {
  Division d;
  d.f = beta / delta;
  d.F = ceil_t(d.f, epsr);
  d.gap = d.F - d.f;
  d.f0 = 1.0 - d.gap;
  return d;
}

// f0 later divides continuous coefficients, so a tiny one would blow them up, and a gap near 0
// means rounding gains nothing. beta = 7 with delta = 2 gives f = 3.5, F = 4 and f0 = 0.5; beta =
// 6 leaves no gap and is refused.
bool usable(const Division &d, double epsr, double margin) {
  return d.gap > epsr && std::fabs(d.f0) >= margin && d.F < 1e8;
}

namespace {

// Rounded-up quotient of the cut builder (ceil(q - eps) in range).
double up_round(double q, double eps) {
  if (std::fabs(q) >= 1e8) return q;
  if (q == 0.0) return 0.0;
  return std::ceil(q - eps);
}

}  // namespace

// Divides the >= row by delta and writes the rounded coefficients over c, so earlier ones must be
// copied first if they are still wanted. flagB 0 drops unlinked negative continuous terms, 1 keeps
// them, 2 drops the continuous terms altogether. up and down return nearby divisors at which some
// coefficient would round one lower; a value equal to delta means none was found.
void cut_coefs(const Row &r, double delta, double B, double f0, bool flagA, int flagB, bool ratios, CoefOut *out) {
  if (B < r.zt) B = 0.0;
  out->up = out->down = delta;
  out->ratioMax = 0.0;
  out->ratioMin = 10.0 * delta;
  bool capped = false, linkedNegative = false;
  for (int i = 0; i < r.count; ++i) {
    const double a = r.a[i];
    if (std::fabs(a) <= r.zt || r.u[i] <= 0.0 || (!flagA && r.c[i] == 0.0 && a >= 0.0)) {
      r.c[i] = 0.0;
      continue;
    }
    const double prev = r.c[i];
    double m = 0.0;
    const bool usableLink = r.link_usable(i, &m);
    if (r.integer(i)) {
      double ap = a;
      // B is the right-hand side plus the most the negative integer terms can take away, so one
      // unit of size B already satisfies the row. With B = 5 and delta = 2, a = 9 is cut to 5 and
      // rounds to 3 instead of 5.
      if (B < kInf && B < ap) ap = B, capped = true;
      const double g = r.group_size(i);
      const bool eligible = r.link_eligible(i);
      double mm = usableLink && m > 1.0 ? m : (g > 1.0 ? g : 0.0);
      if (eligible && ap > 0.0 && mm > 0.0 && B < kInf && ap * mm > B) {
        ap = B / mm;
        capped = true;
      }
      const double q = ap / delta;
      double F = up_round(q, r.eps0);
      // Rounding down within the tolerance drops (q - F) z from the cut; across a long
      // range that loss is not small and the cut would remove feasible points.
      if (F < q && (q - F) * r.u[i] > r.ft) F = std::ceil(q);
      // The lifting takes the column as 0 or ml plus a whole number: an integer column
      // linked at a fractional m is 0 or at least ceil(m), and lifting on m itself
      // would cut off its smallest nonzero values.
      double ml = usableLink && m > 1.5 ? std::ceil(m - r.ft) : (g != 0.0 ? g : 0.0);
      // q = 0.4 with ml = 3 and ub = 3 has F = 1, yet three units together need only ceil(1.2) =
      // 2, so Fp = (2 - 3) / 3 + 1 = 2/3. A lower coefficient makes the >= cut stronger, so Fp is
      // taken when it is below F.
      if (eligible && q > 0.0 && ml != 0.0) {
        const double qm = q * ml;
        const double F2 = qm >= 1e8 ? qm : std::ceil(qm - r.eps0);
        const double ub = r.link_ub(i);
        const double Fp = (F2 - ml * F) / ub + F;
        if (Fp < F) F = std::fmax(Fp, 0.0);
      }
      r.c[i] = F;
      // q lies just above a whole number, so a slight change of delta rounds it one lower: a =
      // 4.0004 with delta = 2 has q = 2.0002 and F = 3, while a divisor of 2.0003 brings it to 2.
      // Negative terms need a smaller divisor instead.
      if (F - q >= 0.9991) {
        const double sigma = std::fmin((std::fabs(F) + 1.0) * std::fmax(1e-5, r.tol), 0.0009);
        if (a <= 0.0) {
          const double d = -a / (sigma - (F - 1.0));
          out->down = std::fmin(out->down, d);
        } else if (F > 1.0) {
          const double d = std::fmin(a, B) / (F - 1.0 - sigma);
          out->up = std::fmax(out->up, d);
        }
      }
      if (!flagA && ratios && F != 0.0 && prev != 0.0 && F < 1e8 && r.w(i) > r.tol) {
        const double ratio = F <= 0.0 ? prev / F : F / prev;
        out->ratioMax = std::fmax(out->ratioMax, ratio);
        out->ratioMin = std::fmin(out->ratioMin, ratio);
      }
      continue;
    }
    // Mixed rounding divides a continuous coefficient by delta * f0: a = 1, delta = 2 and f0 = 0.5
    // give 1. mixed_search sets flagB when it has moved a shift out of beta, and negative terms
    // then take this branch too.
    if (a > 0.0 || flagB != 0) {
      if (flagB == 2) {
        r.c[i] = 0.0;
      } else if (usableLink && flagB == 0 && a > 0.0) {
        double ai = a;
        if (B < ai * m) ai = (r.ft + B) / m, capped = true;
        const double c0 = ai / (delta * f0);
        const double q = (ai / delta) * m;
        const double ub = r.link_ub(i);
        r.c[i] = q >= 1e8 ? q : std::fmin(c0, (std::ceil(q - r.eps0) - q / f0) / ub + c0);
      } else {
        r.c[i] = a / (delta * f0);
      }
    } else if (usableLink && a < 0.0) {
      const double q = std::fabs(a * m / delta);
      const double ub = r.link_ub(i);
      r.c[i] = q >= 1e8 ? -q / ub : -std::trunc(q + r.eps0) / ub;
      if (r.c[i] != 0.0) linkedNegative = true;
    } else {
      r.c[i] = 0.0;
    }
  }
  // Capping at B relies on R, which divisor_cut sums over integer terms alone. A negative
  // continuous term kept beside a capped one could take away more than B allows for, so such terms
  // are cleared; with z >= 0 that only weakens the cut.
  if (capped && linkedNegative)
    for (int i = 0; i < r.count; ++i)
      if (!r.integer(i) && r.c[i] < 0.0) r.c[i] = 0.0;
}

// r.c must hold the current cut. The gain is the change in violation from the right-hand side and
// the integer terms if delta became the divisor: dRhs = -1 and one coefficient falling from 3 to 2
// at w = 1.5 give 0.5. Link lifting is ignored, so this is an estimate.
bool divisor_gain(const Row &r, double B, double delta, double dRhs, double *gain) {
  if (B < r.zt) B = 0.0;
  const double eps = std::fmin(r.tol, r.eps0);
  double g = dRhs;
  int pos = 0, other = 0;
  for (int i = 0; i < r.count; ++i) {
    if (!r.integer(i) || r.a[i] == 0.0) continue;
    const double ap = std::fmin(r.a[i], B);
    const double F = up_round(ap / delta, eps);
    const double d = r.c[i] - F;
    if (d == 0.0) continue;
    g += r.w(i) * d;
    if (d > 0.0) ++pos;
    else ++other;
  }
  *gain = g;
  return g > 0.0 || (g == 0.0 && pos > 0 && other == 0);
}

bool choose_divisor(const Row &r, double beta, double M, double R, double B, DivisorChoice *ch) {
  double mn = kInf, mp = kInf, Sn = 0.0, Sp = 0.0;
  bool neg = false, pos = false;
  ch->Sc = 0.0;
  ch->hasPositiveCont = false;
  ch->alternative = false;
  for (int i = 0; i < r.count; ++i) {
    const double a = r.a[i], u = r.u[i];
    if (std::fabs(a) < r.zt || !(u > 0.0)) continue;
    const double w = r.w(i);
    if (!r.integer(i)) {
      if (a > 0.0) {
        ch->hasPositiveCont = true;
        ch->Sc += a * w;
      }
      continue;
    }
    const double aa = std::fabs(a);
    if (a < 0.0 && R < kInf && B < -a && w < u && u < 1e8) ch->alternative = true;
    if (!((w * aa > r.t / 10.0 || (w > 0.0 && aa > 1e-5)) && std::fabs(beta) <= 1e8 * aa)) continue;
    if (a < 0.0) {
      // A new smallest size restarts its sum, so Sn and Sp cover only the terms that share the
      // final minimum.
      if (!neg || aa < mn) mn = aa, Sn = 0.0;
      neg = true;
      if (aa == mn) Sn += aa * w;
    } else {
      if (!pos || aa < mp) mp = aa, Sp = 0.0;
      pos = true;
      if (aa == mp) Sp += aa * w;
    }
  }
  double delta = 0.0;
  int side = 0;
  auto both = [&]() {
    delta = std::fmin(mn, mp);
    const double tau = r.zt * (mn + 1.0);
    // side 0 stands for the smallest negative size, 1 for the smallest positive one. Sizes within
    // tau count as equal and the larger sum decides, equal sums going to side 1.
    side = (mn < mp - tau || (std::fabs(mn - mp) < tau && Sp < Sn)) ? 0 : 1;
  };
  if (!neg || mn >= 1e7) {
    if (!pos || mp >= 1e7) return false;
    if (neg) both();
    else delta = mp, side = 1;
  } else if (!pos) {
    delta = mn, side = 0;
  } else {
    both();
  }
  if (beta < 0.0) side = 1;
  ch->tieUsable = false;
  if (neg && pos && mn == mp && Sn == Sp) {
    const double e = eps_r(M, delta, r.tol);
    ch->tieUsable = usable(divide(beta, delta, e), e, round_slack(r.needsRound, r.t, M, delta));
  }
  // delta and side are not set on a false return, so the caller must test the result before
  // reading them.
  if (std::fabs(beta / delta) >= 1e8) return false;
  ch->delta = delta;
  ch->side = side;
  return true;
}

DivisorCut divisor_cut(const Row &r, double beta, double M, double *scratch, int scratchLength, bool keep,
                       int *kRecord, bool allowAlternative) {
  DivisorCut out;
  if (!keep) *kRecord = 1;
  // With too little scratch, mixed_search gets null, skips its efficacy loop and leaves its one
  // cut in r.c, so nothing has to be copied back.
  double *work = r.count <= scratchLength ? scratch : nullptr;
  if (std::fabs(beta) < 1e-4) return out;
  M = std::fmax(M, std::fabs(beta));
  double R = 0.0;
  for (int i = 0; i < r.count; ++i) {
    const double a = r.a[i], u = r.u[i];
    if (!r.integer(i) || std::fabs(a) < r.zt || !(u > 0.0) || a >= 0.0) continue;
    if (u >= 1e8) {
      R = kInf;
      break;
    }
    R -= a * u;
  }
  double B = beta + R;
  // When even the full ranges of the negative integer terms leave B at about zero or below,
  // nothing forces a positive term up and no cut follows: beta = -4 with R = 3 gives -1.
  if (B <= r.ft) return out;
  DivisorChoice ch;
  const bool ok = choose_divisor(r, beta, M, R, B, &ch);
  if (allowAlternative) out.alternative = ch.alternative;
  if (!ok) return out;
  if (R >= kInf) B = kInf;
  Search s;
  double delta = ch.delta;
  if (!ch.hasPositiveCont) {
    out.improve = true;
    if (!ch.tieUsable)
      delta = beta > 0.0 ? divisor_up(beta, delta, M, r.t, ch.side, r.needsRound)
                         : divisor_down(beta, delta, M, r.t, ch.side, r.needsRound);
    int sense = 0;
    s = integer_search(r, delta, beta, B, M, keep, kRecord, work, &sense);
    if (!work) {
      out.sense = sense;
      out.rhs = s.rhs;
      out.delta = s.delta;
      return out;
    }
  } else {
    s = mixed_search(r, delta, ch.side, beta, B, M, ch.Sc, true, work);
    if (!work) {
      out.sense = s.found ? -1 : 0;
      out.rhs = s.rhs;
      out.delta = s.delta;
      return out;
    }
  }
  if (s.found) {
    // The last trial in r.c may have been a rejected one, so the winning coefficients are brought
    // back from work.
    std::memcpy(r.c, work, sizeof(double) * static_cast<size_t>(r.count));
    out.rhs = s.rhs;
    out.delta = s.delta;
    out.sense = -1;
  }
  return out;
}

Search mixed_search(const Row &r, double delta, int side, double beta, double B, double M, double Sc,
                    bool useNegative, double *work) {
  Search best;
  int nNeg = 0;
  double sNeg = 0.0, betaMax = beta, betaMin = beta;
  bool maxInf = false, minInf = false;
  for (int i = 0; i < r.count; ++i) {
    const double a = r.a[i], u = r.u[i];
    if (std::fabs(a) < r.zt || !(u > 0.0)) continue;
    if (!r.integer(i)) {
      if (a < 0.0) ++nNeg, sNeg += a * r.w(i);
      continue;
    }
    if (a <= 0.0) {
      if (u >= kInf) maxInf = true;
      else betaMax -= a * u;
    } else {
      if (u >= kInf) minInf = true;
      else betaMin -= a * u;
    }
  }
  if (maxInf) betaMax = kInf;
  if (minInf) betaMin = -kInf;
  if (r.callerFlag && betaMax < Sc && std::fabs(beta - betaMax) > 1e-4) return best;
  double shift = 0.0;
  int flagB = 0;
  // Moving betaMin out lets negative continuous terms stay in the cut: beta = -1 with one positive
  // integer term a = 2, u = 3 gives betaMin = -7 and a new beta of 6. B must move by the same
  // amount, and rhs gets shift / (delta * f0) back.
  if (useNegative && nNeg > 0 && betaMin > -kInf && betaMin < 0.0 && std::fabs(beta - betaMin) > 1e-4 &&
      beta < 0.0) {
    Sc += sNeg;
    shift = betaMin;
    beta -= betaMin;
    flagB = 1;
  } else if (betaMin >= 0.0 && (sNeg < 0.0 || (beta > 0.0 && beta - betaMin > 1e-4))) {
    return best;
  }
  B -= shift;
  double e = eps_r(M, delta, r.tol);
  Division dv = divide(beta, delta, e);
  double margin = std::fmax(round_slack(r.needsRound, r.t, M, delta), 1e-4);
  // The quotient is too close to a whole number from one side or the other, so delta is reset to
  // bring f0 to about 0.99. beta = 6 with delta = 2 divides evenly; side 0 then takes 6 / 3.99 and
  // side 1 takes 6 / 2.99.
  if (dv.gap > e && std::fabs(dv.f0) < margin) {
    delta = beta <= 0.0 ? -beta / (1.01 - dv.F) : beta / (std::fmax(dv.F, 1.0) + 0.99);
  } else if (dv.gap <= e) {
    if (beta <= 0.0) delta = -beta / (0.01 - dv.F);
    else if (side == 0) delta = beta / (std::fmax(dv.F, 1.0) + 0.99);
    else delta = beta / (std::fmax(dv.F, 1.0) - 0.01);
  }
  if (!(delta > 0.0)) return best;
  e = eps_r(M, delta, r.tol);
  dv = divide(beta, delta, e);
  margin = std::fmax(round_slack(r.needsRound, r.t, M, delta), 1e-4);
  if (!usable(dv, e, margin)) return best;
  double rhs = shift / (delta * dv.f0) + dv.F;
  CoefOut co;
  cut_coefs(r, delta, B, dv.f0, true, flagB, false, &co);
  // A larger divisor, else a smaller one, when it pays.
  auto try_divisor = [&](double d2) -> bool {
    const double e2 = eps_r(M, d2, r.tol);
    const Division v2 = divide(beta, d2, e2);
    if (!usable(v2, e2, std::fmax(round_slack(r.needsRound, r.t, M, d2), 1e-4))) return false;
    const double rhs2 = v2.F + shift / (d2 * v2.f0);
    double gain = 0.0;
    if (!divisor_gain(r, B, d2, rhs2 - rhs, &gain)) return false;
    // Sc / (f0 * delta) is the weight of the continuous terms in the cut, so the integer gain must
    // exceed its rise. After acceptance c is rebuilt, because divisor_gain measures against it.
    if (!(Sc / (v2.f0 * d2) - Sc / (dv.f0 * delta) < gain)) return false;
    delta = d2;
    dv = v2;
    rhs = rhs2;
    CoefOut unused;
    cut_coefs(r, delta, B, dv.f0, true, flagB, false, &unused);
    return true;
  };
  const double up = co.up, down = co.down;
  bool took = false;
  if (up > delta + r.tol && up > delta) took = try_divisor(up);
  if (!took && down < delta - r.tol && down > 0.0 && down < delta) (void)try_divisor(down);
  best.delta = delta;
  best.rhs = rhs;
  if (!work) {
    best.found = true;
    return best;
  }
  best.eff = cut_efficacy(r, -1, r.c, rhs);
  best.found = true;
  std::memcpy(work, r.c, sizeof(double) * static_cast<size_t>(r.count));
  // Up to four rounds shift the fraction by halves: from beta = 7, F = 4 and f0 = 0.5, side 0
  // takes 7 / 3.75 for f0 = 0.75 and side 1 takes 7 / 4.25 for f0 = 0.25. The first round without
  // a better efficacy ends the search.
  for (int k = 0; k < 4; ++k) {
    double d2;
    if (beta <= 0.0) d2 = -beta / ((1.0 - dv.f0) / 2.0 - dv.F);
    else if (side == 0) d2 = beta / (std::fmax(dv.F, 1.0) - dv.f0 / 2.0);
    else d2 = beta / (dv.F + dv.f0 / 2.0);
    if (!(d2 > 0.0) || !std::isfinite(d2)) break;
    const double e2 = eps_r(M, d2, r.tol);
    const Division v2 = divide(beta, d2, e2);
    const double rhs2 = shift / (d2 * v2.f0) + v2.F;
    if (v2.gap <= e2 || std::fabs(v2.f0) <= round_slack(r.needsRound, r.t, M, d2)) break;
    CoefOut unused;
    cut_coefs(r, d2, B, v2.f0, true, flagB, false, &unused);
    const double eff = cut_efficacy(r, -1, r.c, rhs2);
    if (!(eff > best.eff)) break;
    delta = d2;
    dv = v2;
    best.eff = eff;
    best.rhs = rhs2;
    best.delta = d2;
    std::memcpy(work, r.c, sizeof(double) * static_cast<size_t>(r.count));
  }
  return best;
}

}  // namespace mir
