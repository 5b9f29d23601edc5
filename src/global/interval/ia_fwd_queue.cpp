// Ranges of the Erlang loss and waiting probabilities, the Poisson distribution
// function and the two present values.  Each is monotone in both operands, so each end
// is the operator's own function at one corner of the box clipped to the domain
// [0, 1e30].
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "global/interval/ia_ends.h"
#include "global/interval/interval.h"
#include "kavor.h"
#include "nlp/special/special.h"

namespace {

// What differs between the five operators.
struct Rule {
  double aNeg[2];     // the range when the first operand lies below 0
  double bNeg[2];     // the range when the second operand lies below 0
  double clipped[2];  // the range when a clipped operand is empty
  bool lowAtAHigh;    // the lower end is taken at a'_hi (else at a'_lo)
  bool lowAtBHigh;    // the lower end is taken at b'_hi (else at b'_lo)
  const char *trace;  // the trace's name, or null
};

constexpr double kCap = 1e30;

// The queueing sums stop at negligible terms and switch to approximations for large
// arguments: their ends get 1e-9 relative and 1e-12 absolute of room on top of the
// outward rounding.
double loose_low(double v) {
  const double t = v - (1e-9 * std::fabs(v) + 1e-12);
  return v >= 0.0 && t < 0.0 ? 0.0 : t;
}
// (An upper end of exactly 0 is a load of 0 or a vanishing sum: it stays.)
double loose_high(double v) { return v == 0.0 ? 0.0 : v + (1e-9 * std::fabs(v) + 1e-12); }

double erlang(int code, double a, double s, double fallback) {
  double v = 0.0;
  const int rc = code == EP_PEB ? ev_op_peb(1, &a, &s, nullptr, nullptr, &v, nullptr)
                                : ev_op_pel(1, &a, &s, nullptr, nullptr, &v, nullptr);
  return rc ? fallback : v;
}

// The Poisson distribution function at the count truncated to an integer, as the
// evaluator takes it.
double poisson(double a, double b, double fallback) {
  const double k = std::trunc(b);
  if (!(k >= 0.0 && k <= 2147483647.0)) return fallback;
  double v = 0.0;
  const int rc = KXcalcCdfPoisson(static_cast<int>(k), a, &v);
  return rc == 0 || rc == KXERR_DISTRIBUTION_VALUE_TRUNCATED ? v : fallback;
}

double fpa(double r, double n) { return r == 0.0 ? n : (1.0 - std::pow(1.0 + r, -n)) / r; }
double fpl(double r, double n) { return r == 0.0 || n == 0.0 ? 1.0 : std::pow(1.0 + r, -n); }

double corner(int code, double a, double b, double fallback) {
  switch (code) {
    case EP_PEB: case EP_PEL: return erlang(code, a, b, fallback);
    case EP_PPS: return poisson(a, b, fallback);
    case EP_FPA: return fpa(a, b);
    default: return fpl(a, b);
  }
}

void two_operands(int code, const Rule &r, double la, double ua, double lb, double ub,
                  double *lo, double *up) {
  // Ranges entirely below 0 hold no point of the domain: the marker ranges.  (A range
  // reaching 0 holds the point 0, which the corner values below cover.)
  if (ua < 0.0) return ia_finish(r.aNeg[0], r.aNeg[1], lo, up);
  if (ub < 0.0) return ia_finish(r.bNeg[0], r.bNeg[1], lo, up);
  if (code == EP_PEB && la > ub) return ia_finish(1.0, 1.0, lo, up);
  double al = 0.0, au = 0.0, bl = 0.0, bu = 0.0;
  if (ia_intersect(la, ua, 0.0, kCap, &al, &au) || ia_intersect(lb, ub, 0.0, kCap, &bl, &bu))
    return ia_finish(r.clipped[0], r.clipped[1], lo, up);
  const bool queue = code == EP_PEB || code == EP_PEL || code == EP_PPS;
  double l = corner(code, r.lowAtAHigh ? au : al, r.lowAtBHigh ? bu : bl, 0.0);
  double u = corner(code, r.lowAtAHigh ? al : au, r.lowAtBHigh ? bl : bu, 1.0);
  if (r.trace && u < l) {
    std::printf("%s: x1lb=%20.18f x1ub=%20.18f x2lb=%20.18f x2ub=%20.18f dlb=%20.18f dub=%20.18f\n",
                r.trace, al, au, bl, bu, l, u);
    std::fflush(stdout);
    std::swap(l, u);
  }
  if (queue) return ia_finish(loose_low(l), loose_high(u), lo, up);
  if (code == EP_FPA) {
    // 1 - (1 + r)^-n cancels for small rates, and 1 + r is rounded: the quotient by r
    // is off by up to about 2^-52 (n + 1) / r, against the rate's direction.  It stays
    // within [0, 2n + 2] whatever the rate.
    const double m = al > 0.0 ? 1e-15 * (bu + 1.0) / al : kIaCap;
    const double cl = l - m - 1e-15 * std::fabs(l), cu = u + m + 1e-15 * std::fabs(u);
    return ia_finish(std::max(cl, 0.0), std::min(cu, std::max(u, 2.0 * bu + 2.0)), lo, up);
  }
  ia_finish(l, u, lo, up);
}

}  // namespace

void ia_peb(double la, double ua, double lb, double ub, double *lo, double *up) {
  static const Rule r{{0, 0}, {1, 1}, {0, 1}, false, true, nullptr};
  two_operands(EP_PEB, r, la, ua, lb, ub, lo, up);
}

void ia_pel(double la, double ua, double lb, double ub, double *lo, double *up) {
  static const Rule r{{0, 0}, {1, 1}, {0, 1}, false, true, nullptr};
  two_operands(EP_PEL, r, la, ua, lb, ub, lo, up);
}

void ia_pps(double la, double ua, double lb, double ub, double *lo, double *up) {
  static const Rule r{{0, 0}, {1, 1}, {0, 1}, true, false, "Pps"};
  two_operands(EP_PPS, r, la, ua, lb, ub, lo, up);
}

void ia_fpa(double la, double ua, double lb, double ub, double *lo, double *up) {
  static const Rule r{{kIaCap, kIaCap}, {-kIaCap, -kIaCap}, {0, kIaCap}, true, false, "Fpa"};
  two_operands(EP_FPA, r, la, ua, lb, ub, lo, up);
}

void ia_fpl(double la, double ua, double lb, double ub, double *lo, double *up) {
  static const Rule r{{1, 1}, {1, 1}, {0, 0}, true, true, "Fpl"};
  two_operands(EP_FPL, r, la, ua, lb, ub, lo, up);
}
