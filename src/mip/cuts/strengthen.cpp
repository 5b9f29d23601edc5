// Coefficient strengthening of a cut in place: coefficients too small to keep are
// relaxed into the right-hand side; on all-integer cuts the coefficients are rounded to
// a few integer levels, reduced to the gap, or divided by their common step, and the
// room above the right-hand side gives implied bounds of integer columns.
#include <cmath>
#include <cstring>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cut_pool.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/integral_entry.h"
#include "mip/cuts/strengthen.h"
#include "mip/cuts/workspace.h"
#include "model/model.h"

namespace {

struct Cut {
  BnbContext *ctx;
  CutWorkspace *w;
  int nnz;
  double *a;
  const int *idx;
  const double *ranges;
  int n, m;

  bool structural(int i) const { return idx[i] < n; }
  // With per-entry ranges the cut is over variables already shifted to lower bound 0.
  double lb(int i) const { return structural(i) && !ranges ? w->lb[idx[i]] : 0.0; }
  double ub(int i) const { return structural(i) ? w->ub[idx[i]] : 1e30; }
  // The column's own lower bound, also when the cut is over shifted variables: bounds
  // implied for the column and the group rule (the column is 0 or at least s) read it.
  double own_lb(int i) const { return structural(i) ? w->lb[idx[i]] : 0.0; }
  // A column whose shifted variable measures its distance from its upper bound (no
  // lower bound): bounds implied for the variable are not the column's.
  bool reflected(int i) const { return ranges && structural(i) && ranges[i] >= 1e28 && w->ub[idx[i]] < 1e28; }
  // The column's own lower bound also when the cut is over shifted variables: the shift
  // keeps integrality only when that bound is whole.
  bool integer(int i) const {
    return cut_entry_integral(ctx, n, idx[i], structural(i) ? w->lb[idx[i]] : 0.0, range(i));
  }
  // Range of entry i: the column's, a pool cut's bound slack, or a model row's (0 for
  // equality rows and tight rows, infinite otherwise).
  double range(int i) const {
    if (ranges) return ranges[i];
    if (structural(i)) return w->ub[idx[i]] - w->lb[idx[i]];
    const int r = idx[i] - n;
    if (r >= m) return pool_get_bound_slack(ctx->work_model, r - m);
    if (ctx->lpdata.rowSense[r] == BB_SENSE_E) return 0.0;
    const std::vector<unsigned> &flags = ctx->lpdata.rowFlags;
    return r < static_cast<int>(flags.size()) && (flags[r] & BB_ROW_TIGHT) ? 0.0 : 1e30;
  }
  // Size s > 1 of the group that structural entry i stands for (the column is 0 or at
  // least s), or 0: the context's group size of the integer column, else a lower bound
  // y >= s * literal on the literal that also bounds the column from above.
  double group(int i) const {
    if (!structural(i)) return 0.0;
    const int j = idx[i];
    const BbIpData &ip = ctx->ipdata;
    if (ctx->int_group_size && ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0 &&
        ctx->int_group_size[ip.colToInt[j]] > 1)
      return ctx->int_group_size[ip.colToInt[j]];
    if (w->vlbCoef && w->vlbLiteral && w->vubLiteral && w->colMark) {
      const int lit = w->vlbLiteral[j];
      if (lit >= 1 && lit == w->vubLiteral[j] && !(w->colMark[j] & 2u) && w->vlbCoef[j] > 1.0)
        return w->vlbCoef[j];
    }
    return 0.0;
  }
  // Sense of the row behind slack entry i ('G', 'L', 'E').
  char slack_sense(int i) const {
    const int r = idx[i] - n;
    if (r >= m) {
      char s = 'L';
      const int k = r - m;
      pool_get_senses(ctx->work_model, 1, &k, &s);
      return s;
    }
    return prop_type_of_sense(ctx->lpdata.rowSense[r]);
  }
};

}  // namespace

int cut_strengthen_cut(int nnz, double *values, const double *x, const double *slackValues,
                       const double *ranges,
                       double *rhsInOut, const int *indices, int senseCode, double minGap,
                       const char *tag, BnbContext *ctx, CutWorkspace *work, int orientSlacks) {
  if (senseCode == 0 || nnz <= 0 || !values || !rhsInOut || !ctx || !work) return 0;
  Cut c{ctx, work, nnz, values, indices, ranges, ctx->lpdata.nCols, ctx->lpdata.nRows};
  double *a = values;
  double &b = *rhsInOut;
  const double sigma = senseCode >= 0 ? 1.0 : -1.0;
  bool changed = false;

  // 1-2: tiny coefficients.
  double M = std::fabs(b), mu = 1.0;
  for (int i = 0; i < nnz; ++i)
    if (a[i] != 0.0) {
      M = std::fmax(M, std::fabs(a[i]));
      mu = std::fmin(mu, std::fabs(a[i]));
    }
  if ((mu < 1e-6 && mu < 1e-8 * M) || (mu < 1e-5 && mu < 1e-5 * M && M < 10)) {
    const double tiny = std::fmin(1e-9, 1e-10 * M);
    const double small = M < 10 ? std::fmax(1e-6, 1e-6 * M) : std::fmin(1e-6, 1e-8 * M);
    for (int i = 0; i < nnz; ++i) {
      const double ai = a[i];
      if (ai == 0.0 || !(std::fabs(ai) < small) || (!ranges && !c.structural(i))) continue;
      const double sa = sigma * ai;
      if (ranges && sa > 0) {
        a[i] = 0.0;
        changed = true;
        continue;
      }
      const double u = ranges ? ranges[i] : c.ub(i), l = c.lb(i);
      if (sa < 0 && u < 1e30 && std::fabs(ai * u) < 100 * small) {
        b -= ai * u;
        a[i] = 0.0;
        changed = true;
      } else if (sa > 0 && l > -1e30 && (l == 0.0 || std::fabs(ai * l) < 100 * small)) {
        b -= ai * l;
        a[i] = 0.0;
        changed = true;
      } else if (std::fabs(ai) < tiny) {
        a[i] = 0.0;
      }
    }
  }

  // 3-4: the >= form, slacks of 'G' rows oriented.
  auto flip_all = [&]() {
    for (int i = 0; i < nnz; ++i) a[i] = -a[i];
    b = -b;
  };
  if (senseCode > 0) flip_all();
  std::vector<int> flipped;
  if (!ranges && orientSlacks)
    for (int i = 0; i < nnz; ++i)
      if (!c.structural(i) && a[i] != 0.0 && c.slack_sense(i) == 'G') {
        a[i] = -a[i];
        flipped.push_back(i);
      }
  auto finish = [&](bool restoreSlacks) {
    if (restoreSlacks)
      for (int i : flipped) a[i] = -a[i];
    if (senseCode > 0) flip_all();
    return changed ? 1 : 0;
  };

  // 5-6: the gaps g = b' - min activity and h = max activity - b' over the shifted
  // columns, and the integer measures.
  double bShift = b, minAct = 0.0, maxAct = 0.0;
  bool minInf = false, maxInf = false, allInt = true, shifted = false;
  double muI = 1e300, AI = 0.0;
  int nonzero = 0, multiples = 0;
  bool allStructural = true;
  for (int i = 0; i < nnz; ++i) {
    const double ai = a[i];
    if (!(std::fabs(ai) > 1e-10)) continue;
    ++nonzero;
    if (!c.structural(i)) allStructural = false;
    const double l = c.lb(i);
    if (std::fabs(l) > 1e8) return finish(true);
    if (l != 0.0) {
      bShift -= ai * l;
      shifted = true;
    }
    const double r = c.range(i);
    const bool intCol = c.integer(i);
    if (!intCol) allInt = false;
    // A reflected integer column (no lower bound) has a finite upper bound but an
    // infinite range: its shifted variable is unbounded.
    const bool infinite = r >= 1e8 || (intCol && std::fabs(c.ub(i)) >= 1e8);
    if (ai < 0) {
      if (infinite) minInf = true;
      else minAct += ai * r;
    } else {
      if (infinite) maxInf = true;
      else maxAct += ai * r;
    }
    if (intCol) {
      muI = std::fmin(muI, std::fabs(ai));
      AI = std::fmax(AI, std::fabs(ai));
      // A group at lower bound 0 moves by at least s units at once.
      if (ai > 0 && c.own_lb(i) == 0.0) AI = std::fmax(AI, ai * c.group(i));
    }
  }
  if (minInf && maxInf) return finish(true);
  for (int i = 0; i < nnz; ++i)
    if (std::fabs(a[i]) > 1e-10 && c.integer(i)) {
      const double q = std::fabs(a[i]) / muI;
      if (std::fabs(q - std::round(q)) <= 1e-10) ++multiples;
    }
  const double g = minInf ? 1e30 : bShift - minAct;
  const bool gFinite = !minInf;
  const double intTol = ctx->int_tol, tau = std::fmax(1e-6, ctx->feas_tol);

  // 7: two-level rounding on the lower side.
  if (gFinite && allInt && nonzero > 0 && g > std::fmax(AI, 10000.0) * 1e-8 &&
      !(tag && std::strcmp(tag, "COFR") == 0)) {
    double m1 = 1e300;
    for (int i = 0; i < nnz; ++i)
      if (std::fabs(a[i]) > 1e-10) m1 = std::fmin(m1, std::fabs(a[i]));
    if (m1 > 1e-4 * g) {
      double k = std::trunc(g / m1 + intTol);
      if (g > k * m1) k += 1.0;
      const double smallTop = k < 2 ? 1e30 : g / (k - 1) - tau;
      const double medLow = g * (k - 1) / k;
      int nSmall = 0, nMed = 0, nBig = 0;
      bool fits = true, moves = false, smallRange = true;
      std::vector<double> level(static_cast<size_t>(nnz), 0.0);
      for (int i = 0; i < nnz && fits; ++i) {
        const double aa = std::fabs(a[i]);
        if (!(aa > 1e-10)) continue;
        double lv;
        if (aa >= g - tau) {
          lv = k;
          ++nBig;
        } else if (aa >= medLow) {
          lv = k - 1;
          ++nMed;
        } else if (aa < smallTop) {
          lv = 1;
          ++nSmall;
          if (c.range(i) > 1.5) smallRange = false;
        } else {
          fits = false;
          break;
        }
        level[i] = lv;
        if (std::fabs(aa - lv) > (aa + 1) * tau) moves = true;
      }
      const bool gOff = std::fabs(g - std::round(g)) > std::fmax(1e-5, ctx->feas_tol) * (std::fabs(g) + 1);
      if (fits && (moves || gOff) && nSmall + nMed + nBig >= 2 && k >= 3) {
        const bool dropSmall = nSmall < k && nMed == 0 && smallRange;
        double nb = k;
        for (int i = 0; i < nnz; ++i) {
          if (!(std::fabs(a[i]) > 1e-10)) {
            a[i] = 0.0;
            continue;
          }
          double lv = level[i];
          if (lv == 1 && dropSmall) lv = 0;
          if (a[i] < 0 && lv != 0) {
            a[i] = -lv;
            nb -= lv * c.range(i);
          } else {
            a[i] = lv;
          }
        }
        if (!ranges)
          for (int i = 0; i < nnz; ++i)
            if (c.structural(i) && c.lb(i) != 0.0) nb += a[i] * c.lb(i);
        b = nb;
        if (senseCode > 0) flip_all();
        return changed ? 1 : 0;
      }
    }
  }

  const double h = maxInf ? 1e30 : maxAct - bShift;

  // 8a: rounding on the upper side: the complemented columns form a knapsack of
  // capacity h whose items are rounded to the levels 1, k - 1 and k.
  if (!maxInf && allInt && nonzero > 0 && h > std::fmax(1e-5, std::fmax(AI, 10000.0) * 1e-8)) {
    double m1 = 1e300;
    for (int i = 0; i < nnz; ++i)
      if (std::fabs(a[i]) > 1e-10) m1 = std::fmin(m1, std::fabs(a[i]));
    double k = std::trunc(h / m1 + intTol);
    if (h >= (k + 1) * m1) k += 1.0;
    if (m1 > 1e-4 * h && h * AI > 1e-6 && k >= 1) {
      const double u = h / k, medTop = h * (k - 1) / k;
      auto widened = [&](double t) { return t + (std::fabs(t) + 1) * tau; };
      const double bigMin = widened(h - m1), medMin = widened(std::fmax(h - 2 * m1, h / 2)),
                   smallMin = widened(h / (k + 1));
      std::vector<double> level(static_cast<size_t>(nnz), 0.0);
      bool passes = true, moves = false;
      for (int i = 0; i < nnz && passes; ++i) {
        const double aa = std::fabs(a[i]);
        if (!(aa > 1e-10)) continue;
        if (aa > h + tau) {
          // The column sits at the bound its sign favours.
          if (c.structural(i) && !c.reflected(i)) {
            if (a[i] < 0) cut_record_bound_change(work, 1, indices[i], c.own_lb(i), ctx);
            else cut_record_bound_change(work, 0, indices[i], c.ub(i), ctx);
          }
          passes = false;
          break;
        }
        double lv;
        if (aa <= u) {
          lv = 1;
          if (aa <= smallMin) passes = false;
        } else if (aa > medTop) {
          lv = k;
          if (aa <= bigMin) passes = false;
        } else {
          lv = k - 1;
          if (aa <= medMin) passes = false;
        }
        level[i] = lv;
        if (std::fabs(aa - lv) > tau) moves = true;
      }
      if (passes && moves) {
        double nb = k;
        for (int i = 0; i < nnz; ++i) {
          if (!(std::fabs(a[i]) > 1e-10)) {
            a[i] = 0.0;
            continue;
          }
          if (a[i] > 0) {
            a[i] = -level[i];
            nb -= level[i] * c.range(i);
          } else {
            a[i] = level[i];
          }
        }
        if (!ranges)
          for (int i = 0; i < nnz; ++i)
            if (c.structural(i) && c.lb(i) != 0.0) nb += a[i] * c.lb(i);
        for (int i = 0; i < nnz; ++i) a[i] = -a[i];
        b = -nb;
        if (senseCode > 0) flip_all();
        return changed ? 1 : 0;
      }
    }
  }

  // 8b: knapsack cover rewrite: when the entries that cannot close the gap alone
  // cannot close it together either, one of the others must leave its bound.
  if (gFinite && allInt && allStructural && x && nonzero > 0 && nonzero <= 10 &&
      g > std::fmax(AI, 10000.0) * 1e-8) {
    const double gapLess = g - (g + 1) * 1e-5;
    double W = 0.0, D = 0.0;
    int nBig = 0;
    bool fits = true;
    for (int i = 0; i < nnz && fits; ++i) {
      const double aa = std::fabs(a[i]);
      if (!(aa > 1e-10)) continue;
      if (aa >= g) {
        ++nBig;
        continue;
      }
      if (aa > gapLess) {
        fits = false;
        break;
      }
      const double r = c.range(i), moved = x[indices[i]] - c.own_lb(i);
      W += aa * r;
      const double d = a[i] > 0 ? moved : r - moved;
      if (d > 0.01) D += d;
    }
    if (fits && nBig > 0 && D > 0.25 && W <= gapLess &&
        cut_knapsack_cover_rewrite(nnz, a, x, slackValues, ranges, &b, indices, ctx, work, g,
                                   gapLess, W, D, 0.01)) {
      if (senseCode > 0) flip_all();
      return changed ? 1 : 0;
    }
  }

  // 8c: coefficient reduction to the gap.
  if (gFinite && g > std::fmax(minGap, 1e-4) &&
      (AI > g + minGap || (std::fabs(g - std::trunc(g + 1e-5)) < ctx->zero_tol && AI > g))) {
    for (int i = 0; i < nnz; ++i) {
      const double ai = a[i];
      if (!c.integer(i)) continue;
      const double s = ai > 0 && c.own_lb(i) == 0.0 ? c.group(i) : 0.0;
      if (s > 1.0) {
        // A group closes the gap whenever it is not 0.
        if (ai * s > g - 1e-10) {
          a[i] = g / s;
          changed = true;
        }
        continue;
      }
      if (!(std::fabs(ai) > g - 1e-10 + 1e-12) || !(c.range(i) > 0)) continue;
      const double na = g < minGap / 100 ? 0.0 : std::copysign(g, ai);
      if (ai < 0) b -= c.range(i) * (ai - na);
      if (c.lb(i) != 0.0) b -= c.lb(i) * (ai - na);
      a[i] = na;
      changed = true;
    }
    return finish(true);
  }

  // 8d: bounds implied by the room h above the right-hand side.
  if (!maxInf && h > minGap) {
    double widest = 0.0;
    for (int i = 0; i < nnz; ++i)
      if (std::fabs(a[i]) > 1e-10 && c.integer(i))
        widest = std::fmax(widest, std::fabs(a[i]) * c.range(i));
    if (widest > minGap + h) {
      const double hw = h + (std::fabs(h) + 1) * minGap;
      for (int i = 0; i < nnz; ++i) {
        const double ai = a[i];
        if (!(std::fabs(ai) > 1e-10) || !c.structural(i) || !c.integer(i)) continue;
        // l and top bound the cut's variable, L and u the column.
        const double l = c.lb(i), u = c.ub(i), r = c.range(i), L = c.own_lb(i);
        const double top = ranges ? r : u;
        // A group below the right-hand side by more than the room stays at 0.
        if (ai < 0 && L == 0.0 && -c.group(i) * ai > minGap + hw)
          cut_record_bound_change(work, 1, indices[i], 0.0, ctx);
        if (!(std::fabs(l) < 1e6) || !(std::fabs(L) < 1e6) || !(r > 0) || !(r * std::fabs(ai) > hw)) continue;
        if (c.reflected(i)) continue;
        const int j = indices[i];
        if (ai > 0) {
          if (ai > hw) {
            cut_record_bound_change(work, 0, j, u, ctx);
            b -= ai * top;
            a[i] = 0.0;
            changed = true;
          } else {
            cut_record_bound_change(work, 0, j, u - std::trunc(hw / ai + minGap), ctx);
          }
        } else if (-ai > hw) {
          cut_record_bound_change(work, 1, j, L, ctx);
          b -= ai * l;
          a[i] = 0.0;
          changed = true;
        } else {
          cut_record_bound_change(work, 1, j, L + std::trunc(-hw / ai + minGap), ctx);
        }
      }
    }
  }

  if (allInt && !shifted && !changed && nonzero > 0 && multiples == nonzero && muI > 1e-10 &&
      muI != 1.0) {
    // 8e: division by the common step, the right-hand side rounded up.
    const double q = b / muI;
    if (std::fabs(q - std::round(q)) > minGap) {
      for (int i = 0; i < nnz; ++i)
        if (std::fabs(a[i]) > 1e-10) a[i] /= muI;
      b = q < 0 ? std::fmax(q, std::trunc(q - minGap)) : std::trunc(1 - minGap + q);
      changed = true;
    }
  }
  return finish(true);
}
