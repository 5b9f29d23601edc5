// The divisor rounding cut of the row separation chain ("GCDC"): a common divisor of
// the row's integer coefficients divides the row, the right-hand side is rounded up and
// the terms that do not fit the divisor are rounded in the mixed-integer way; a row
// without a common divisor and with an integral right-hand side is first made even.
#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/knap_gcd.h"
#include "mip/sep/row_entry.h"
#include "mip/sep/sep_pending.h"

namespace {

// The ceiling of q, a value within (|q| + 1) 1e-6 of an integer counting as it.
double ceil_tol(double q) {
  const double tol = (std::fabs(q) + 1.0) * 1e-6;
  double t = std::trunc(q);
  if (t - q > tol) t -= 1.0;
  if (q - t > tol) t += 1.0;
  return t;
}

bool near_integer(double a, double tol) { return std::fabs(a - std::floor(a + 0.5)) <= tol; }

// The smallest multiple of d that is not below a.  The tolerant ceiling alone would
// take a coefficient just above a multiple down to that multiple; in the '>=' form a
// smaller coefficient on a nonnegative variable makes the row tighter, and the cut
// would cut off points of the row (a point at the row's bound, for one).
double multiple_at_least(double a, double d) {
  double r = ceil_tol(a / d) * d;
  if (r < a) r = std::ceil(a / d) * d;
  if (r < a) r += d;
  return r;
}

}  // namespace

namespace {

int run_gcd_cut(BnbContext *ctx, TabChainRow *row) {
  int *sense = row->sense;
  *sense = 0;
  const int len = row->length;
  const int maxLen = 2 * row->work2Capacity;
  if (len < 1 || len > maxLen || !row->work || !row->work->lb) return 0;
  const int n = row->n;
  double *a = row->coefs;
  double *c = row->cutCoefs;
  const int *idx = row->indices;
  const double *lb = row->work->lb;
  const bool flip = row->direction >= 0;
  double b = row->rhs;
  // The work arrays come first, so that a failed allocation leaves the row untouched.
  std::vector<int> status(static_cast<size_t>(len), 0);
  std::vector<char> intv(static_cast<size_t>(len), 0);
  if (flip) {
    for (int k = 0; k < len; ++k) a[k] = -a[k];
    b = -b;
  }
  long long g = 0;
  int k2 = 0, integralCount = 0;
  bool frac = false, stop = false;
  for (int k = 0; k < len && !stop; ++k) {
    c[k] = a[k];
    if (a[k] == 0.0) continue;
    const int j = idx[k];
    if (!rs_integer_valued(ctx, n, j, lb, row->ranges[k])) continue;
    intv[k] = 1;
    const double m = std::fabs(a[k]);
    if (m >= 1e8) {
      stop = true;
      break;
    }
    if (!near_integer(m, 1e-10)) {
      const double dist = rs_distance(n, j, row->x, row->slack, lb);
      if (a[k] < 0.0 && (dist < 0.01 || m < 1.0)) {
        c[k] = 0.0;
      } else {
        status[k] = 2;
        frac = true;
      }
    } else {
      g = knap_gcd_int(g, static_cast<long long>(std::floor(m + 0.5)));
      ++integralCount;
    }
    ++k2;
  }
  double cutRhs = 0.0;
  int result = 0;
  auto finish_continuous = [&](double alpha) {
    for (int k = 0; k < len; ++k)
      if (!intv[k] && a[k] != 0.0) c[k] = a[k] > 0.0 ? alpha * a[k] : 0.0;
  };
  if (!stop) {
    bool doneA = false;
    if ((g == 1 || frac) && k2 >= 1 && integralCount >= 1) {
      long long d = 0;
      for (int k = 0; k < len; ++k) {
        if (!intv[k] || status[k] != 0 || c[k] == 0.0) continue;
        const double m = std::fabs(c[k]);
        if (!near_integer(m, 1e-10) || m >= 1e8) continue;
        const long long v = static_cast<long long>(std::floor(m + 0.5));
        if (v == 1) {
          status[k] = 3;
          continue;
        }
        d = knap_gcd_int(d, v);
      }
      if (d >= 2) {
        const double q = b / d;
        const double rTop = std::fabs(q) < 1e8 ? ceil_tol(q) : q;
        const double f = rTop - q;
        if (0.001 < f && f < 0.9999) {
          const double alpha = 1.0 / (1.0 - f);
          finish_continuous(alpha);
          for (int k = 0; k < len; ++k) {
            if (!intv[k] || c[k] == 0.0 || (status[k] != 2 && status[k] != 3)) continue;
            const double r = multiple_at_least(c[k], static_cast<double>(d));
            c[k] = c[k] > 0.0 ? std::fmin(r, alpha * c[k]) : r;
          }
          cutRhs = rTop * d;
          result = -1;
          doneA = true;
        }
      }
    }
    if (!doneA && g >= 1 && !frac) {
      double d = static_cast<double>(g);
      bool ok = true;
      if (k2 < 2 && g >= 1000) ok = false;
      if (ok && k2 >= 2 && g == 1) {
        const double rTop = ceil_tol(b);
        if (rTop - b <= 0.001) {
          for (int k = 0; k < len; ++k) {
            if (!intv[k] || c[k] == 0.0) continue;
            const double ak = c[k];
            const long long v = static_cast<long long>(std::floor(std::fabs(ak) + 0.5));
            if (v % 2 == 0) continue;
            const double ap = ak > 0.0 ? std::fabs(ak) + 1.0 : -(std::fabs(ak) - 1.0);
            const double dist = rs_distance(n, idx[k], row->x, row->slack, lb);
            const double rho = row->ranges[k];
            if (std::fabs(ak) * 0.001 > std::fabs(ap - ak) || dist < 0.001) {
              c[k] = ap;
            } else if (rho < 1e8 && dist + 0.001 > rho) {
              c[k] = ak > 0.0 ? ap : 0.0;
            } else if (rho < 1e8 && ak > 0.0) {
              b -= ak * rho;
              c[k] = 0.0;
            } else if (rho >= 1e8 && ak > 0.0) {
              c[k] = ap;
            } else {
              c[k] = 0.0;
            }
          }
          d = 2.0;
        } else {
          d = 1.0;
        }
      }
      if (ok) {
        const double q = b / d;
        const double rTop = std::fabs(q) < 1e8 ? ceil_tol(q) : q;
        const double f = rTop - q;
        if (0.001 < f && f < 0.9999) {
          finish_continuous(1.0 / (1.0 - f));
          cutRhs = rTop * d;
          result = -1;
        }
      }
    }
  }
  if (flip) {
    for (int k = 0; k < len; ++k) {
      a[k] = -a[k];
      c[k] = -c[k];
    }
    cutRhs = -cutRhs;
    result = -result;
  }
  if (result != 0) *row->cutRhs = cutRhs;
  *sense = result;
  return result != 0;
}

}  // namespace

int tab_gcd_cut(BnbContext *ctx, TabChainRow *row) {
  try {
    return run_gcd_cut(ctx, row);
  } catch (const std::bad_alloc &) {
    *row->sense = 0;
    return 0;
  }
}
