// The complemented mixed-integer rounding cut of one equation row in bound form: the
// row is divided by the common divisor of its integer coefficients, variables are
// complemented one by one to move the fractional part of the right-hand side towards
// 1/2, and the Gomory mixed-integer cut sum c v >= 1 is formed; a pure-integer cut is
// scaled to integer coefficients.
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

struct Frac {
  double z;
  double floor_tol(double q) const {
    double t = std::trunc(std::fabs(q) + z);
    if (q < 0.0) t = -t;
    if (t > q + z / 2.0) t -= 1.0;
    return t;
  }
  double frac(double q) const { return std::max(q - floor_tol(q), 0.0); }
  double balance(double b) const {
    const double f = frac(b);
    return std::min(f, 1.0 - f);
  }
};

// The group size (at least 2) that integer column j stands for, 0 when none.
double group_size(const BnbContext *ctx, int j) {
  if (!ctx->int_group_size || !rs_integer_col(ctx, j)) return 0.0;
  const int s = ctx->int_group_size[ctx->ipdata.colToInt[j]];
  return s >= 2 ? s : 0.0;
}

// The bound factor of column j at lower bound 0: the column is 0 or at least this much
// (its integer group size, or the link coefficient of a column tied to one literal from
// both sides); 0 when it has none.
double bound_factor(const BnbContext *ctx, const CutWorkspace *w, int n, int j) {
  if (!rs_is_column(n, j) || j < 0 || j >= ctx->lpdata.nCols || w->lb[j] != 0.0) return 0.0;
  const double g = group_size(ctx, j);
  return g > 0.0 ? g : rs_link_coef(w, j);
}

// Writes the cut sum c v >= r, stated over the complemented variables, in the row's own
// variables.
int emit_cut(TabChainRow *row, std::vector<double> &c, const std::vector<char> &comp, double r) {
  for (int k = 0; k < row->length; ++k) {
    if (!comp[k]) continue;
    c[k] = -c[k];
    r += row->ranges[k] * c[k];
  }
  for (int k = 0; k < row->length; ++k) row->cutCoefs[k] = c[k];
  *row->cutRhs = r;
  *row->sense = -1;
  return 1;
}

// The shortcut for a row whose only variable strictly inside its range, v, is 0 or at
// least B: the other variables are moved to the bound they lie near, and the two sides
// of v's disjunction give sum (s a / p) x over one sign of terms and sum (-s a / q) x over
// the other, one of which reaches 1.  Returns 1 with the cut written, 0 when the row
// goes on to the general path (the moves kept, *b updated).
int shortcut(const BnbContext *ctx, TabChainRow *row, int v, double B, int intCols, const Frac &F,
             std::vector<double> &a, std::vector<char> &comp, const std::vector<char> &live,
             const std::vector<double> &val, const std::vector<double> &factor, double *b) {
  const int len = row->length, n = row->n;
  const double z = ctx->zero_tol, eps = ctx->feas_tol, *rho = row->ranges;
  const double x = val[v];
  if (!(x > 1e-4 && x < B - (1.0 + B) * 1e-4)) return 0;
  const double f0 = F.frac(*b);
  const bool unitCoef = std::fabs(a[v]) == 1.0;
  if (!((unitCoef && (intCols == 0 || f0 <= 1e-5 || 1.0 - f0 < 1e-5)) || (!unitCoef && intCols == 0))) return 0;
  const double s = intCols == 0 ? 1.0 : -1.0;
  auto small = [&](int k, double coef) { return !(std::fabs(coef) > std::min(1e-6, (1.0 + rho[k]) * z)); };
  for (int k = 0; k < len; ++k) {
    if (k == v || !live[k] || small(k, a[k]) || !(rho[k] < 1e30)) continue;
    const double dist = comp[k] ? rho[k] - val[k] : val[k];
    if (!(dist >= rho[k] / 2.0)) continue;
    *b -= rho[k] * a[k];
    a[k] = -a[k];
    comp[k] = !comp[k];
  }
  double p = s * *b;
  // With v's coefficient below 1 in size, v at B moves the others by only a_v B.
  const double reach = s > 0.0 && a[v] > 0.0 ? std::min(1.0, a[v]) * B : B;
  double q = reach - p;
  if (p <= 1e-4 || q <= 1e-4) return 0;
  double kappa = 1.0;
  const double d = knap_gcd_real(p, q, 1e-7);
  if (d > 1.0) {
    p /= d;
    q /= d;
    kappa = d;
  }
  std::vector<double> c(static_cast<size_t>(len), 0.0);
  for (int k = 0; k < len; ++k) {
    const double sa = s * a[k];
    if (k == v || !live[k] || small(k, sa) || !(rho[k] > 0.0)) continue;
    double coef = sa > 0.0 ? sa / p : -sa / q;
    const int j = row->indices[k];
    // A variable that is 0 or at least m reaches kappa with coefficient kappa / m.
    if (!comp[k] && factor[k] > 0.0 && coef * factor[k] > kappa) coef = (kappa + eps) / factor[k];
    if (rs_integer_col(ctx, j) && rs_is_column(n, j)) coef = std::min(coef, kappa);
    c[k] = coef;
  }
  return emit_cut(row, c, comp, 1.0);
}

}  // namespace

namespace {

int run_cmir(BnbContext *ctx, TabChainRow *row) {
  int *sense = row->sense;
  *sense = 0;
  const int len = row->length;
  const int n = row->n;
  const int maxLen = 2 * row->work2Capacity;
  double b = row->rhs;
  if (len < 1 || len > maxLen || std::fabs(b) > 1e8 || !row->work || !row->work->lb) return 0;
  const double z = ctx->zero_tol, eps = ctx->feas_tol;
  const Frac F{z};
  const double *lb = row->work->lb;
  const double *rho = row->ranges;
  std::vector<double> a(row->coefs, row->coefs + len), val(static_cast<size_t>(len));
  std::vector<char> comp(static_cast<size_t>(len), 0), live(static_cast<size_t>(len), 0), intv(static_cast<size_t>(len), 0);
  std::vector<double> factor(static_cast<size_t>(len), 0.0);
  double D = 0.0;
  bool firstD = true;
  int intCols = 0, interior = 0, interiorPos = -1;
  double fm = F.balance(b);
  for (int k = 0; k < len; ++k) {
    const int j = row->indices[k];
    val[k] = rs_distance(n, j, row->x, row->slack, lb);
    if (!(std::fabs(a[k]) > z) || !(rho[k] > 0.0)) continue;
    live[k] = 1;
    intv[k] = rs_integer_valued(ctx, n, j, lb, rho[k]);
    factor[k] = bound_factor(ctx, row->work, n, j);
    const double margin = (std::fabs(val[k]) + 1.0) * eps;
    if (val[k] > margin && val[k] < rho[k] - margin) {
      ++interior;
      if (interiorPos < 0) interiorPos = k;
    }
    if (rs_integer_col(ctx, j)) {
      ++intCols;
      if (firstD) {
        D = std::fabs(a[k]);
        firstD = false;
      } else if (D >= 0.01) {
        D = knap_gcd_real(D, std::fabs(a[k]), 1e-7);
      }
    }
    if (2.0 * val[k] >= rho[k] && rho[k] < 1e30 && !(factor[k] > 0.0 && val[k] < factor[k])) {
      const double b2 = b - rho[k] * a[k];
      if (F.balance(b2) >= 1.01 * fm) {
        a[k] = -a[k];
        b = b2;
        fm = F.balance(b);
        comp[k] = 1;
      }
    }
  }
  if (interior == 1 && !comp[interiorPos] && factor[interiorPos] > 0.0) {
    if (shortcut(ctx, row, interiorPos, factor[interiorPos], intCols, F, a, comp, live, val, factor, &b)) return 1;
  }
  double scale = 1.0;
  if (D >= 0.01 && D > 1.0) {
    scale = D;
    b /= D;
  }
  double f0 = F.frac(b);
  fm = F.balance(b);
  auto try_complement = [&](int k, double factor) {
    if (comp[k] || !live[k] || !(rho[k] > 0.0 && rho[k] < 1e8) || !(2.0 * val[k] >= rho[k])) return false;
    const double b2 = b - rho[k] * a[k] / scale;
    if (F.balance(b2) >= factor * fm) {
      a[k] = -a[k];
      b = b2;
      f0 = F.frac(b);
      fm = F.balance(b);
      comp[k] = 1;
      return true;
    }
    return false;
  };
  // Near-integral right-hand side.
  bool repaired = false;
  const bool nearWhole = f0 > 1e-4 && 1.0 - f0 < 1e-4;
  if (nearWhole)
    for (int k = 0; k < len; ++k)
      if (std::fabs(a[k] / scale) > std::min(1e-6, (1.0 + rho[k]) * z) && try_complement(k, 1.0)) repaired = true;
  for (int k = 0; k < len; ++k)
    if (live[k] && intv[k] && std::fabs(a[k] / scale) > 1e8) return 0;
  // A whole largest coefficient M becomes the divisor: the row is read divided by M, and
  // complementing moves the new fractional part towards 1/2.
  if (!repaired && !nearWhole) {
    double M = 0.0;
    for (int k = 0; k < len; ++k)
      if (live[k]) M = std::max(M, std::fabs(a[k] / scale));
    const double T = std::trunc(M + z);
    if (T > 1.0001 && T < 1e8 && std::fabs(M - T) <= z) {
      b /= T;
      scale *= T;
      f0 = F.frac(b);
      fm = F.balance(b);
      for (int k = 0; k < len; ++k)
        if (std::fabs(a[k] / scale) > z) try_complement(k, 1.01);
    }
  }
  // Sorted complementing towards a fractional right-hand side.
  if (fm < 1e-4) {
    struct Rec {
      int k;
      double key;
    };
    std::vector<Rec> recs;
    for (int k = 0; k < len && recs.size() < 100; ++k) {
      if (comp[k] || !live[k] || !(std::fabs(a[k] / scale) > std::min(1e-5, (1.0 + rho[k]) * z))) continue;
      if (!(rho[k] > 0.0 && rho[k] < 1e8)) continue;
      const double f2 = F.balance(b - rho[k] * a[k] / scale);
      if (f2 > 1.01 * fm) recs.push_back({k, f2});
    }
    std::stable_sort(recs.begin(), recs.end(), [](const Rec &p, const Rec &q) { return p.key > q.key; });
    for (const Rec &r : recs) {
      if (fm > 0.1) break;
      const int k = r.k;
      const double b2 = b - rho[k] * a[k] / scale;
      if (F.balance(b2) > 1.01 * fm) {
        a[k] = -a[k];
        b = b2;
        f0 = F.frac(b);
        fm = F.balance(b);
        comp[k] = 1;
      }
    }
    if (fm < 1e-4) return 0;
  }
  // The mixed-integer rounding coefficients over the (complemented) variables.
  std::vector<double> c(static_cast<size_t>(len), 0.0);
  int factorCols = 0;
  // The rounding function of the cut at a multiple q of a unit of the right-hand side.
  auto gmi = [&](double q) {
    const double p = F.frac(q);
    return p <= f0 ? p / f0 : (1.0 - p) / (1.0 - f0);
  };
  for (int k = 0; k < len; ++k) {
    if (!live[k]) continue;
    const double ck = a[k] / scale;
    const int j = row->indices[k];
    // A column at its lower bound 0 that is 0 or at least m, and at most u: its term
    // counts as m units of the rounded row plus what lies beyond m, which allows a
    // smaller coefficient (the same term at u).
    const bool plain = !comp[k] && rs_is_column(n, j) && j >= 0 && j < ctx->lpdata.nCols && lb[j] == 0.0;
    const double u = rho[k];
    const double link = plain ? rs_link_coef(row->work, j) : 0.0;
    double coef;
    if (intv[k]) {
      const double phi = std::fabs(ck) > 1e8 ? 0.0 : F.frac(ck);
      double delta = 0.0;
      if (plain && u < 1e8) {
        double m = group_size(ctx, j);
        if (m == 0.0 && link > 1.0 && link == std::floor(link) && std::fabs(ck) * link < 1e8) m = link;
        if (m >= 2.0) {
          const double g1 = gmi(m * ck);
          const double g0 = phi < f0 ? m * phi / f0 : (1.0 - phi) / (1.0 - f0);
          if (g0 > g1) delta = (g1 - g0) / u * (phi < f0 ? f0 : 1.0 - f0);
        }
      }
      if (std::fabs(phi - f0) < z) coef = std::max(f0 + delta, 0.0) / f0;
      else if (phi > f0) coef = std::max(1.0 - phi + delta, 0.0) / (1.0 - f0);
      else coef = std::max(phi + delta, 0.0) / f0;
    } else if (ck > 0.0) {
      coef = ck;
      const double c1 = link * ck;
      if (plain && u < 1e8 && link > 0.0 && c1 > 1.0) {
        const double p1 = c1 > 1e8 ? 0.0 : F.frac(c1);
        coef = f0 >= p1 ? std::max(0.0, ck + std::min(0.0, (p1 - c1) / u))
                        : std::max(0.0, ck + std::min(0.0, ((1.0 - p1) * f0 / (1.0 - f0) - c1) / u));
      }
      coef /= f0;
    } else {
      coef = -ck;
      const double c1 = link * ck;
      if (plain && u < 1e8 && link > 0.0 && c1 < -1.0) {
        const double p1 = F.frac(c1);
        coef = f0 >= p1 ? std::max(0.0, std::min(0.0, (c1 + p1 * (1.0 - f0) / f0) / u) - ck)
                        : std::max(0.0, std::min(0.0, (1.0 - c1 - p1) / u) - ck);
      }
      coef /= 1.0 - f0;
    }
    c[k] = std::fabs(coef) <= z ? 0.0 : coef;
    // Every coefficient is nonnegative and the right-hand side 1, so a variable that is 0
    // or at least m needs no more than 1/m.
    if (!comp[k] && factor[k] > 0.0) {
      ++factorCols;
      if (c[k] * factor[k] > 1.0) c[k] = (1.0 + eps) / factor[k];
    }
  }
  // Without an integer column the rounding only restates the row unless a variable that
  // is 0 or at least its factor took part.
  if (intCols == 0 && factorCols == 0) return 0;
  double r = 1.0;
  // Pure-integer finishing.
  bool pure = true;
  for (int k = 0; k < len; ++k)
    if (c[k] != 0.0 && !intv[k]) pure = false;
  if (pure) {
    double mu = 2.0, lambda = 0.0;
    bool have = false;
    for (int k = 0; k < len; ++k) {
      if (c[k] == 0.0) continue;
      if (c[k] >= 0.9999) {
        c[k] = 1.0;
        continue;
      }
      have = true;
      mu = std::min(mu, c[k]);
      lambda = std::max(lambda, c[k]);
    }
    if (have) {
      double omega = 0.0;
      for (int k = 0; k < len; ++k)
        if (c[k] != 0.0 && c[k] < 1.0 && c[k] <= 1e-5) omega += c[k] * rho[k];
      if (lambda + omega < 1.0 - std::max(1e-6, eps) && omega > 0.0) {
        mu = 2.0;
        for (int k = 0; k < len; ++k) {
          if (c[k] == 0.0) continue;
          if (c[k] < 1.0 && c[k] <= 1e-5) {
            c[k] = 0.0;
            continue;
          }
          if (c[k] < 1.0) {
            c[k] /= 1.0 - omega;
            if (c[k] >= 1.0 - eps) c[k] = 1.0;
          }
          if (c[k] < 1.0) mu = std::min(mu, c[k]);
        }
        if (mu > 1.0) have = false;
      }
      if (have && std::max(eps, 1e-5) <= mu && mu <= 0.01) {
        const double K = std::max(std::trunc(1.0 / mu + 0.999), 1.0);
        r = K;
        for (int k = 0; k < len; ++k) {
          if (c[k] == 0.0) continue;
          if (c[k] == 1.0) c[k] = K;
          else if (c[k] + mu >= 1.0 - eps) c[k] = K - 1.0;
          else {
            double t = std::trunc(z + c[k] * K);
            if (c[k] * K - eps > t) t += 1.0;
            c[k] = t;
          }
        }
      }
    }
  }
  return emit_cut(row, c, comp, r);
}

}  // namespace

int tab_cmir_cut(BnbContext *ctx, TabChainRow *row) {
  try {
    return run_cmir(ctx, row);
  } catch (const std::bad_alloc &) {
    *row->sense = 0;
    return 0;
  }
}
