// The duplicate-row pass 'drp': rows are split into their pattern part (columns that
// occur in other rows too) and their singleton entries, grouped by the pattern part,
// and within each group redundant rows go, opposite inequalities merge into an
// equality and contradicting rows make the model infeasible.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "mip/sep/knap_gcd.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/dup.h"

namespace {

bool cone_col(const MipPresolveCtx *ctx, int j) {
  const unsigned f = static_cast<size_t>(j) < ctx->lp->colFlags.size() ? ctx->lp->colFlags[j] : 0u;
  return (f & (BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER)) != 0;
}

bool row_usable(const MipPresolveCtx *ctx, int i) {
  return !mpre_row_removed(ctx, i) && !(ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR) &&
         ctx->lp->rowSense[i] >= MPRE_SENSE_G;
}

}  // namespace

int mprb_dup_rows_pass(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  const int m = ctx->m;
  const double ft = mpre_feas_tol(ctx);
  for (int j = 0; j < ctx->n; ++j)
    if (ctx->colCount[j] >= 0 && ctx->lb[j] > ctx->ub[j] + ft) return MPRE_INFEASIBLE;
  MprbRowParts parts;
  parts.pattern.resize(static_cast<size_t>(m));
  parts.singles.resize(static_cast<size_t>(m));
  parts.ns.assign(static_cast<size_t>(m), 0);
  std::vector<std::pair<std::uint64_t, int>> keys;
  for (int i = 0; i < m; ++i) {
    if (!row_usable(ctx, i)) continue;
    for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
      if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
      if (ctx->colCount[e.index] == 1 && !cone_col(ctx, e.index)) parts.singles[i].push_back(e);
      else parts.pattern[i].push_back(e);
    }
    auto &p = parts.pattern[i];
    std::sort(p.begin(), p.end(), [](const MpreEntry &a, const MpreEntry &b) { return a.index < b.index; });
    parts.ns[i] = static_cast<int>(parts.singles[i].size());
    if (!p.empty()) keys.push_back({mprb_pattern_hash(p), i});
  }
  int changed = 0;
  std::vector<int> L;
  const int r = mprb_for_pattern_groups(
      keys, [&](int i) -> const std::vector<MpreEntry> & { return parts.pattern[i]; },
      [&](const std::vector<int> &group) {
        if (group.size() < 2) return 0;
        L = group;
        const int c = mprb_dup_rows_by_class(ctx, counts, L, parts);
        if (c == 3) return static_cast<int>(MPRE_NO_MEMORY);
        if (c == 1 || c == 2) {
          changed = 1;
          L.erase(std::remove_if(L.begin(), L.end(), [&](int q) { return q < 0 || mpre_row_removed(ctx, q); }),
                  L.end());
          if (L.size() < 2) return 0;
        }
        const int p = mprb_parallel_rows(ctx, counts, L, parts);
        if (p < 0) return static_cast<int>(MPRE_INFEASIBLE);
        if (p >= 3) return p;
        if (p > 0) changed = 1;
        return 0;
      });
  if (r) return r;
  return changed;
}

int mprb_dup_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts) { return mprb_dup_rows_pass(ctx, counts); }

namespace {

// Row s lies within the pattern of r in ratio a_0 / b_0 position by position.
bool rows_parallel(const std::vector<MpreEntry> &a, const std::vector<MpreEntry> &b, double z) {
  if (a.empty() || a.size() != b.size() || a[0].value == 0.0 || b[0].value == 0.0) return false;
  const double q = a[0].value / b[0].value, qi = b[0].value / a[0].value;
  for (size_t t = 0; t < a.size(); ++t) {
    if (a[t].index != b[t].index || a[t].value == 0.0 || b[t].value == 0.0) return false;
    const double eps = std::min(1e-7, z * std::max(1.0, std::fabs(a[t].value)));
    if (std::fabs(a[t].value - q * b[t].value) > eps || std::fabs(qi * a[t].value - b[t].value) > eps) return false;
  }
  return true;
}

// Which of two inequalities over the same columns, with the same orientation of every
// coefficient, implies the other once each column is measured from the bound its
// contribution needs: 1 r implies s, 2 s implies r, 0 neither, -1 not comparable (a
// coefficient of the other orientation, or a bound too large to measure from).
int dominating_row(const MipPresolveCtx *ctx, int r, int s, const std::vector<MpreEntry> &a,
                   const std::vector<MpreEntry> &b, double z) {
  const double sr = ctx->lp->rowSense[r], ss = ctx->lp->rowSense[s];
  double Sr = sr * ctx->rhs[r], Ss = ss * ctx->rhs[s];
  double rhoRS = 1e300, rhoSR = 1e300;
  for (size_t t = 0; t < a.size(); ++t) {
    const int c = a[t].index;
    const double at = a[t].value, bt = b[t].value;
    if (sr * ss * at * bt < 0) return -1;
    const double bound = sr * at >= 0 ? ctx->lb[c] : ctx->ub[c];
    if (sr * at >= 0 ? !(bound > -1e8) : !(bound < 1e8)) return -1;
    Sr -= sr * at * bound;
    Ss -= ss * bt * bound;
    rhoRS = std::min(rhoRS, std::fabs(bt / at));
    rhoSR = std::min(rhoSR, std::fabs(at / bt));
  }
  // Measured from those bounds both rows read sum |coef| w <= S over w >= 0: the one
  // whose largest w-step fits the other's room implies it.
  if (Sr <= rhoSR * Ss + std::min(0.01, (1.0 + std::fabs(Ss)) * z)) return 1;
  if (Ss <= rhoRS * Sr + std::min(0.01, (1.0 + std::fabs(Sr)) * z)) return 2;
  return 0;
}

// Two inequality rows r, s over the same two columns, not parallel.  Column k has
// coefficients of one orientation in both rows (read as "<="), column m, integral,
// opposite ones, so that the rows hold m between two lines in x_k:
//   L(x_k) = c1 - s1 x_k <= x_m <= U(x_k) = c2 - s2 x_k.
// When both lines meet at lb_k at a fractional value, x_k must move up until one of
// them reaches an integer, the one below or the one above: its lower bound rises to the
// nearer of the two points.  Then, when k is continuous and in these rows only, it is
// measured in units of the common divisor of the rows' steps (x_k = lb_k + g y).
// 1 a bound moved or k was rescaled, 0 nothing, 3 memory.
int two_column_rows(MipPresolveCtx *ctx, int r, int s, const std::vector<MpreEntry> &a,
                    const std::vector<MpreEntry> &b) {
  if (a.size() != 2 || b.size() != 2) return 0;
  const double z = mpre_zero_tol(ctx), btol = std::max(1e-5, mpre_feas_tol(ctx));
  const double itol = std::min(0.1, std::max(1e-5, 10.0 * mpre_int_tol(ctx)));
  const double sr = ctx->lp->rowSense[r], ss = ctx->lp->rowSense[s], sg = sr * ss;
  int tk, tm;
  if (sg * (a[0].value / b[0].value) > 0) tk = 0, tm = 1;
  else if (sg * (a[1].value / b[1].value) > 0) tk = 1, tm = 0;
  else return 0;
  const int k = a[tk].index, m = a[tm].index;
  auto implied_int = [ctx](int j) { return static_cast<size_t>(j) < ctx->impliedInt.size() && ctx->impliedInt[j]; };
  if (!(ctx->lb[k] > -1e6) || !(mpre_is_int(ctx, m) || implied_int(m))) return 0;
  const double ak = a[tk].value, am = a[tm].value, bk = b[tk].value, bm = b[tm].value;
  int changed = 0;
  const double aam = std::fabs(am);
  if (sg * (am / bm) < 0 && std::fabs(std::trunc(aam + 1e-6) - aam) < z) {
    double c1, s1, c2, s2;
    if (sr * am > 0) {
      c1 = -ss * ctx->rhs[s] / std::fabs(bm), s1 = -ss * bk / std::fabs(bm);
      c2 = sr * ctx->rhs[r] / aam, s2 = sr * ak / aam;
    } else {
      c1 = -sr * ctx->rhs[r] / aam, s1 = -sr * ak / aam;
      c2 = ss * ctx->rhs[s] / std::fabs(bm), s2 = ss * bk / std::fabs(bm);
    }
    const double lk = ctx->lb[k], L0 = c1 - s1 * lk, U0 = c2 - s2 * lk;
    const double aL = std::fabs(L0), N0 = std::trunc(aL + 0.1);
    // s1 > 0 > s2: the band [L, U] widens as x_k rises.  (With s1 < 0 < s2 it narrows,
    // and no x_k above lb_k has any point; that is left to the other passes.)
    if (std::fabs(L0 - U0) < z && std::fabs(N0 - aL) > itol && s1 > 0 && s2 < 0) {
      const double N = L0 < 0 ? -N0 : N0;
      const double lo = L0 > N ? N : N - 1.0, hi = lo + 1.0;
      // L reaches lo at (c1 - lo) / s1, U reaches hi at (c2 - hi) / s2.
      double v = std::max(lk, std::min((c1 - lo) / s1, (c2 - hi) / s2));
      if (mpre_is_int(ctx, k)) {
        const double t = std::trunc(v);
        v = v - itol > t ? t + 1.0 : t;
      }
      if (v > lk + btol && v <= ctx->ub[k]) {
        mpre_keep_col_bounds(ctx, k);
        mpre_set_lb(ctx, k, v);
        ctx->boundsChanged = 1;
        changed = 1;
      }
    }
  }
  // Continuous k in these two rows only: a change of unit, which keeps every point.  Not
  // for a column of quadratic terms or cones: the change rewrites its rows, bounds and
  // cost but not those terms, which would then measure the new unit as the old one.
  const bool nonlinearK = static_cast<size_t>(k) < ctx->lp->colFlags.size() &&
                          (ctx->lp->colFlags[k] & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER));
  if (!mpre_is_int(ctx, k) && !implied_int(k) && ctx->colCount[k] == 2 && !nonlinearK) {
    const double lk = ctx->lb[k];
    const double g1 = knap_gcd_real(std::fabs(ctx->rhs[r] - ak * lk) / std::fabs(ak), aam, 1e-7);
    const double q = am / bm;
    const double g2 = knap_gcd_real(std::fabs(q * (ctx->rhs[s] - bk * lk)) / std::fabs(bk * q), aam, 1e-7);
    // A divisor of 0 says that none was found.
    const double g = g1 > 0.0 && g2 > 0.0 ? knap_gcd_real(g1, g2, 1e-7) : 0.0;
    if (g > 1.0 && std::fabs(g - 1.0) > btol) {
      if (pre_scale_shift_col(ctx, k, lk, g) != 0) return MPRE_NO_MEMORY;
      changed = 1;
    }
  }
  return changed;
}

void make_equality(MipPresolveCtx *ctx, int p) { mpre_set_sense(ctx, p, MPRE_SENSE_E); }

// The sense rules of a parallel pair without singleton entries: 1 remove p, 2 remove q,
// 3 p becomes an equality and q goes, 0 nothing, -1 infeasible.
int pair_rule(const MipPresolveCtx *ctx, int p, int q, double lambda) {
  const double z = mpre_zero_tol(ctx), f = mpre_feas_tol(ctx);
  const double bp = ctx->rhs[p], bq = ctx->rhs[q];
  const double d = (bq * lambda - bp) / lambda, d2 = -d * lambda;
  const double tq = (1.0 + std::fabs(bq)) * f, tp = (1.0 + std::fabs(bp)) * f;
  const int sp = ctx->lp->rowSense[p], sq = ctx->lp->rowSense[q];
  const bool pos = lambda > 0;
  auto equality = [&](bool infeasible) {
    if (!(std::min(lambda, 1.0 / lambda) > 1e-4)) return 0;
    if (infeasible) return -1;
    return std::fabs(d) <= z ? 3 : 0;
  };
  using S = int;
  const S E = MPRE_SENSE_E, Lr = MPRE_SENSE_L, G = MPRE_SENSE_G;
  if (sp == E && sq == E) {
    if (std::fabs(d) > tq) return -1;
    return std::fabs(bq) > std::fabs(bp) ? 1 : 2;
  }
  if (sp == E && sq == Lr) return d < -tq ? -1 : 2;
  if (sp == E && sq == G) return d > tq ? -1 : 2;
  if (sp == Lr && sq == E) return d2 < -tp ? -1 : 1;
  if (sp == G && sq == E) return d2 > tp ? -1 : 1;
  if (sp == Lr && sq == Lr && pos) return d >= 0 ? 2 : 1;
  if (sp == G && sq == G && pos) return d <= 0 ? 2 : 1;
  if (sp == Lr && sq == G && !pos) return d <= 0 ? 2 : 1;
  if (sp == G && sq == Lr && !pos) return d >= 0 ? 2 : 1;
  // Opposite inequalities: a range (4) or one equality.
  if (sp == Lr && sq == G && pos) return d < -z ? 4 : equality(d > tq);
  if (sp == G && sq == Lr && pos) return d > z ? 4 : equality(d < -tq);
  if (sp == Lr && sq == Lr && !pos) return d > z ? 4 : equality(false);
  if (sp == G && sq == G && !pos) return d < -z ? 4 : equality(false);
  return 0;
}

// The range of a pair of opposite inequalities: p becomes an equality with a new
// column s in [0, w] (+1 in an 'L' row, -1 in a 'G' row) and q goes.  1 done, 0 when
// the pair stays (no room for a column, or a ratio or width out of range).
int add_range_column(MipPresolveCtx *ctx, MipPresolveCounts *counts, int p, int q, double lambda) {
  const double z = mpre_zero_tol(ctx), f = mpre_feas_tol(ctx);
  BbLpData *lp = ctx->lp;
  if (!(lambda >= 1e-5 && lambda <= 1e5)) return 0;
  const bool L = lp->rowSense[p] > 0;
  const double w = L ? ctx->rhs[p] - lambda * ctx->rhs[q] : lambda * ctx->rhs[q] - ctx->rhs[p];
  if (!(w <= z || w >= 1e-6)) return 0;
  if (mpre_append_column(ctx, counts, p, L ? 1.0 : -1.0, 0.0, w <= std::min(f, 1e-7) ? 0.0 : w) < 0) return 0;
  lp->rowSense[p] = MPRE_SENSE_E;
  lp->rowClass[p] = 9;
  lp->rowFlags[p] |= BB_ROW_INEXACT;
  mpre_refresh_row(ctx, p);
  pre_remove_row(ctx, q, counts);
  return 1;
}

}  // namespace

int mprb_parallel_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &L,
                       MprbRowParts &parts) {
  const double z = mpre_zero_tol(ctx);
  int changed = 0;
  size_t i = 0;
  std::vector<int> P;
  while (i < L.size()) {
    const int r = L[i];
    P.assign(1, r);
    size_t k = i + 1;
    bool rGone = false;
    for (size_t j = i + 1; j < L.size() && !rGone;) {
      const int s = L[j];
      if (rows_parallel(parts.pattern[r], parts.pattern[s], z)) {
        std::swap(L[j], L[k]);
        ++k;
        P.push_back(s);
        ++j;
        continue;
      }
      if (ctx->lp->rowSense[r] != MPRE_SENSE_E && ctx->lp->rowSense[s] != MPRE_SENSE_E && parts.ns[r] == 0 &&
          parts.ns[s] == 0) {
        const int w = dominating_row(ctx, r, s, parts.pattern[r], parts.pattern[s], z);
        if (w == 1) {
          pre_remove_row(ctx, s, counts);
          changed = 1;
          L[j] = L.back();
          L.pop_back();
          continue;
        }
        if (w == 2) {
          pre_remove_row(ctx, r, counts);
          changed = 1;
          rGone = true;
          break;
        }
        if (w < 0 && L.size() == 2) {
          const int t = two_column_rows(ctx, r, s, parts.pattern[r], parts.pattern[s]);
          if (t == MPRE_NO_MEMORY) return t;
          if (t > 0) changed = 1;
        }
      }
      ++j;
    }
    if (!rGone && P.size() >= 2) {
      // Pairs within the block of rows parallel to r.
      for (size_t ii = 0; ii < P.size(); ++ii) {
        const int p = P[ii];
        if (mpre_row_removed(ctx, p)) continue;
        for (size_t jj = ii + 1; jj < P.size();) {
          const int q = P[jj];
          if (mpre_row_removed(ctx, q)) {
            ++jj;
            continue;
          }
          const double lambda = parts.pattern[p][0].value / parts.pattern[q][0].value;
          int hi = -1, lo = -1;
          if (parts.ns[p] != 0 || parts.ns[q] != 0) {
            const int s = mprb_parallel_pair_singletons(ctx, counts, parts, p, q, lambda, &hi, &lo);
            if (s < 0 || s >= 3) return s;
            if (s > 0) changed = 1;
          } else {
            const int rule = pair_rule(ctx, p, q, lambda);
            if (rule < 0) return MPRE_INFEASIBLE;
            if (rule == 4) {
              if (add_range_column(ctx, counts, p, q, lambda)) {
                changed = 1;
                break;
              }
              ++jj;
              continue;
            }
            if (rule == 1) hi = p;
            if (rule == 2) hi = q;
            if (rule == 3) {
              make_equality(ctx, p);
              hi = q;
            }
          }
          if (hi >= 0) {
            pre_remove_row(ctx, hi, counts);
            changed = 1;
          }
          if (hi == p || lo == p) break;
          if (hi == q || lo == q) {
            P[jj] = P.back();
            P.pop_back();
            continue;
          }
          ++jj;
        }
      }
    }
    i = k;
  }
  return changed;
}
