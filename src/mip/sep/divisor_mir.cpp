// The divisor mixed-integer rounding cut of one equation row in bound form: columns
// far from their lower bound are complemented, the row is scaled so that its integer
// coefficients become integers, and either a covering cut of small weights (a pure
// integer row with integral data), a Gomory mixed-integer cut over the continuous terms
// (after division by the gcd of the integer coefficients) or a rounding cut with a
// divisor chosen among the coefficients of fractional variables is formed.  Cuts read
// sum c v >= r.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/knap_gcd.h"
#include "mip/sep/row_entry.h"
#include "mip/sep/sep_pending.h"

namespace {

// The tolerance is absolute, whatever the size of v.
bool integral(double v, double tol) { return std::fabs(v - std::floor(v + 0.5)) <= tol; }

}  // namespace

namespace {

// The outcome is in *sense: -1 when a cut was written, 0 otherwise. The return value is 1 only for
// the rounding cut, so 0 does not mean that no cut was found.
int run_divisor_mir(BnbContext *ctx, TabChainRow *row) {
  int *sense = row->sense;
  *sense = 0;
  const int len = row->length;
  const int n = row->n;
  if (len < 1 || len > 1000 || len > row->freeLength || !row->work || !row->work->lb) return 0;
  const double z = ctx->zero_tol, eps = std::max(1e-4, ctx->feas_tol);
  const double mu = row->minViolation, tau = row->cutTol;
  const double *lb = row->work->lb, *rho = row->ranges;
  // Floor that lifts values within z below an integer: 2.9999999999 gives 3 for z = 1e-9, while
  // -1.5 gives -2.
  auto floor_tol = [&](double q) {
    double t = std::trunc(q + z);
    if (t > q + z) t -= 1.0;
    return t;
  };
  // The right side must already be measured from the lower bounds, since the values below are
  // distances and nothing here shifts it for them.
  double b = row->rhs;
  std::vector<double> c(static_cast<size_t>(len), 0.0), val(static_cast<size_t>(len), 0.0);
  std::vector<char> comp(static_cast<size_t>(len), 0), intv(static_cast<size_t>(len), 0);
  int nz = 0;
  for (int k = 0; k < len; ++k) {
    const int j = row->indices[k];
    const double a = row->coefs[k];
    // Negligible or fixed entries keep c = 0, which the later loops use as the skip mark.
    if (!(std::fabs(a) > z) || !(rho[k] > 0.0)) continue;
    c[k] = a;
    ++nz;
    const double v = rs_distance(n, j, row->x, row->slack, lb);
    val[k] = v;
    // Replaces v by rho - v: with a = 3, rho = 4, v = 3.5 and b = 10, the entry becomes c = -3 at
    // value 0.5 and b becomes -2.
    if (rs_is_column(n, j) && rho[k] < 1e30 && v > rho[k] / 2.0) {
      comp[k] = 1;
      c[k] = -a;
      b -= rho[k] * a;
      val[k] = rho[k] - v;
    }
    intv[k] = rs_integer_valued(ctx, n, j, lb, rho[k]);
  }
  if (std::fabs(b) < eps || nz > 100) return 0;
  double cMax = 0.0, cMin = 1e300;
  int iv = 0, cont = 0;
  std::vector<int> listed;
  bool allIntegral = true;
  for (int k = 0; k < len; ++k) {
    if (c[k] == 0.0) continue;
    if (!intv[k]) {
      ++cont;
      allIntegral = false;
      continue;
    }
    if (!integral(c[k], z)) allIntegral = false;
    cMax = std::max(cMax, std::fabs(c[k]));
    cMin = std::min(cMin, std::fabs(c[k]));
    ++iv;
    // Fractionality is judged on the distance before complementing. The list holds positions in
    // the row, not column indices.
    const double raw = comp[k] ? rho[k] - val[k] : val[k];
    const double phi = std::fabs(raw - std::trunc(raw));
    if (std::min(phi, 1.0 - phi) > tau) listed.push_back(k);
  }
  // A pure integer row needs coefficients that differ enough: 2 and 3 stop here, since 3 is not
  // above 1.5 * 2.
  if (iv < 2 || listed.empty() || !(cMax > 1.5 * cMin || cont > 0)) return 0;
  // Scaling of the integer coefficients to integers.
  double delta = 1.0;
  if (!allIntegral) {
    if (!(0.1 < cMin && cMin < 1e6)) return 0;
    bool intsIntegral = integral(cMin, z);
    for (int k = 0; k < len && intsIntegral; ++k)
      if (c[k] != 0.0 && intv[k] && !integral(c[k], z)) intsIntegral = false;
    // The smallest coefficient is the first unit, refined by a small even factor when another is
    // no multiple of it. For 1.5 and 2.5 the factor 6 gives delta = 0.25 and coefficients 6 and
    // 10. Refining keeps earlier multiples intact, and the last loop checks them all again.
    if (!intsIntegral) {
      delta = cMin;
      for (int k = 0; k < len; ++k) {
        if (c[k] == 0.0 || !intv[k] || integral(std::fabs(c[k]) / delta, 1e-9)) continue;
        if (cont > 0 || delta >= 1000.0) return 0;
        bool found = false;
        for (int m2 : {2, 4, 6, 8, 10})
          if (integral(std::fabs(c[k]) / delta * m2, 1e-9)) {
            delta /= m2;
            found = true;
            break;
          }
        if (!found) return 0;
      }
      for (int k = 0; k < len; ++k)
        if (c[k] != 0.0 && intv[k] && !integral(std::fabs(c[k]) / delta, 1e-6)) return 0;
    }
  }
  b /= delta;
  for (int k = 0; k < len; ++k) {
    c[k] /= delta;
    // Snapping removes rounding noise, because the tests below compare a coefficient with its
    // floor exactly.
    if (intv[k] && c[k] != 0.0 && integral(c[k], 1e-9)) c[k] = std::floor(c[k] + 0.5);
  }
  cMin /= delta;
  std::vector<double> out(static_cast<size_t>(len), 0.0);
  double cutRhs = 0.0;
  bool cut = false;
  // A pure integer row with integral data: the covering cut first.
  if (cont == 0 && 2 * len <= row->work2Capacity) {
    bool whole = true;
    for (int k = 0; k < len && whole; ++k) whole = c[k] == std::floor(c[k]);
    if (whole) {
      // Integer coefficients with a fractional right side end the attempt here.
      if (!integral(b, z)) return 0;
      cut = tab_divisor_covering_cut(len, c.data(), val.data(), rho, b, mu, z, ctx->lpdata.nCols, out.data(),
                                     &cutRhs);
    }
  }
  // The gcd of the integer coefficients (none when one of them is not integral).
  long long g = 0, g1 = 0;
  bool intCoefs = true;
  for (int k = 0; k < len; ++k)
    if (c[k] != 0.0 && intv[k] && c[k] != std::floor(c[k])) intCoefs = false;
  // g covers all integer entries, g1 leaves out those of size 1: for 1, 6 and 9, g = 1 and g1 = 3.
  for (int k = 0; k < len && intCoefs; ++k) {
    if (c[k] == 0.0 || !intv[k]) continue;
    const long long t = static_cast<long long>(std::trunc(std::fabs(c[k]) + z));
    g = knap_gcd_int(g, t);
    if (t != 1) g1 = knap_gcd_int(g1, t);
  }
  int result = 0;
  // The Gomory mixed-integer cut over the continuous terms.
  if (!cut && cont > 0 && (cont < iv || nz < 10) && intCoefs && g >= 1) {
    // Integer terms with negative coefficients are counted from their upper bounds, which must be
    // finite and integral. They get no weight in the cut, so nothing has to be shifted back.
    double bp = b;
    bool bounded = true;
    for (int k = 0; k < len; ++k)
      if (c[k] < 0.0 && intv[k]) {
        if (!(rho[k] < 1e8) || !integral(rho[k], 1e-9)) bounded = false;
        bp -= rho[k] * c[k];
      }
    const double q = bp / static_cast<double>(g);
    if (bounded && q > mu) {
      // The integer terms divided by g sum to an integer, so the continuous ones must supply the
      // fraction f. For 4 v1 + 6 v2 + s = 9, g = 2, q = 4.5 and f = 0.5 give s >= 1.
      const double f = std::max(0.0, q - floor_tol(q));
      if (f > mu && f < 1.0 - mu) {
        double lhs = 0.0;
        for (int k = 0; k < len; ++k) {
          if (c[k] == 0.0 || intv[k]) continue;
          const double cg = c[k] / static_cast<double>(g);
          out[k] = cg > 0.0 ? cg / f : -cg / (1.0 - f);
          lhs += out[k] * val[k];
        }
        if (1.0 - lhs > mu) {
          cutRhs = 1.0;
          cut = true;
        }
      }
    }
  }
  // The rounding cut with a divisor among the coefficients of fractional variables.
  if (!cut && integral(b, z)) {
    // A Gomory attempt that was not violated may have left weights here.
    std::fill(out.begin(), out.end(), 0.0);
    const double ab = std::fabs(b);
    double d = 0.0, r = 0.0, best = -1.0;
    long long gL = 0;
    for (int k : listed) {
      const double ck = std::fabs(c[k]);
      if (c[k] == 0.0 || !(100.0 * ck < 1e8) || !(ck > 1.5)) continue;
      gL = knap_gcd_int(gL, static_cast<long long>(std::trunc(ck + z)));
      const double rr = ab - std::trunc(ab / ck + z) * ck;
      // Among usable divisors the largest (d - r) * r wins, which is also the cut's right side:
      // with |b| = 7, divisor 3 scores 2 and divisor 5 scores 6.
      if (rr >= 1.0 && rr <= ck - 1.0 && (ck - rr) * rr < 1e8 && (best < 0.0 || (ck - rr) * rr > best)) {
        best = (ck - rr) * rr;
        d = ck;
        r = rr;
      }
    }
    auto remainder = [&](double dd) { return ab - std::trunc(ab / dd + z) * dd; };
    // A gcd that leaves a remainder of at least 1 and at most itself less 1 replaces the single
    // coefficient chosen above. g1 is tried first, then the gcd of the fractional entries if it is
    // larger.
    if (gL >= 2 && intCoefs) {
      const double r1 = g1 > 1 ? remainder(static_cast<double>(g1)) : 0.0;
      if (g1 > 1 && r1 >= 1.0 && r1 <= g1 - 1.0) {
        d = static_cast<double>(g1);
        r = r1;
      } else if (gL > g1) {
        const double rL = remainder(static_cast<double>(gL));
        if (rL >= 1.0 && rL <= gL - 1.0) {
          d = static_cast<double>(gL);
          r = rL;
        }
      }
    }
    if (d > 0.0 && 100.0 * std::max(b, cMin) / d < 1e8 && (d - r) * r < 1e8) {
      // The sign turns the equation so that its right side is |b|, to which r belongs.
      const double s = b < 0.0 ? -1.0 : 1.0;
      double lhs = 0.0, big = 1.0;
      for (int k = 0; k < len; ++k) {
        if (c[k] == 0.0) continue;
        const double cp = s * c[k];
        double coef;
        if (!intv[k]) {
          coef = cp > 0.0 ? cp * (d - r) : -cp * r;
        } else {
          // For 5 v1 + 3 v2 = 7 with d = 5 and r = 2, v1 gets 0 and v2 gets min(3 * 3, 2 * 2) = 4,
          // so the cut is 4 v2 >= 6. A negative multiple of d comes out with rem = d, which the
          // test against z also maps to 0.
          double kk = floor_tol(std::fabs(cp) / d);
          if (cp <= 0.0) kk = -(kk + 1.0);
          const double rem = cp - kk * d;
          coef = std::min(rem, d - rem) < z ? 0.0 : std::min(rem * (d - r), (d - rem) * r);
        }
        out[k] = coef;
        lhs += coef * val[k];
        big = std::max(big, std::fabs(coef));
      }
      // Dividing by the largest weight, at least 1, keeps large coefficients from inflating the
      // violation.
      if (((d - r) * r - lhs) / big > mu) {
        cutRhs = (d - r) * r;
        cut = true;
        result = 1;
      }
    }
  }
  if (!cut) return 0;
  // Returns complemented entries to their original distance: weight 4 with rho = 3 and right side
  // 6 becomes -4 v >= -6. The scaling by delta needs no such step, as it changed the equation but
  // not the variables.
  for (int k = 0; k < len; ++k) {
    if (comp[k]) {
      cutRhs -= out[k] * rho[k];
      out[k] = -out[k];
    }
    row->cutCoefs[k] = out[k];
  }
  *row->cutRhs = cutRhs;
  *sense = -1;
  return result;
}

}  // namespace

int tab_divisor_mir_cut(BnbContext *ctx, TabChainRow *row) {
  try {
    // Running out of memory is reported as no cut found instead of reaching the caller as an
    // exception.
    return run_divisor_mir(ctx, row);
  } catch (const std::bad_alloc &) {
    *row->sense = 0;
    return 0;
  }
}
