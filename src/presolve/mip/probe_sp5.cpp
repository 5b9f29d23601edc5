// 'sp5': integer columns with exactly two live entries, one of them in an equality row
// of three entries.  The pass turns a three-member inequality set row into an
// equality where the column's cost closes its slack, fixes what a set row that
// repeats the equality on its other pair leaves no room for, cancels the pair out of
// rows parallel to the equality on it, and computes the column from its equality set
// row when another set row keeps the pair's literals to at most one.
#include <cmath>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/gub.h"
#include "presolve/mip/mip_presolve.h"

namespace {

struct Sp5 {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  double ztol;
  std::vector<signed char> colState;  // 0 free, 1 substituted, -1 cancelled
  std::vector<signed char> rowState;  // 0 untouched, 1 cancelled into, -1 substituted
  std::vector<double> markV;          // v's coefficient per row while a pair is examined
  std::vector<char> hasV;
  struct Pending {
    int j, R, rho;
  };
  std::vector<Pending> queue;
  bool changed = false;

  bool usable(int i) const {
    return i >= 0 && i < ctx->m && !(ctx->lp->rowFlags[i] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR));
  }
  int live_entries(int i) const {
    int k = 0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[i]) k += e.value != 0.0 && ctx->colCount[e.index] >= 0;
    return k;
  }
  // Contributions of row i to its activity: its live entries and the slack of an
  // inequality.
  int contributions(int i) const { return live_entries(i) + (ctx->lp->rowSense[i] == MPRE_SENSE_E ? 0 : 1); }
  // Set-row orientation of row i (0 when it is not a set row).
  int set_rho(int i) const { return gub_set_row_orientation(ctx, i); }
  // The first two live rows of column j with their coefficients.
  bool two_rows(int j, int *r1, double *a1, int *r2, double *a2) const {
    int k = 0;
    for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
      if (e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
      if (k == 0) *r1 = e.index, *a1 = e.value;
      else if (k == 1) *r2 = e.index, *a2 = e.value;
      ++k;
    }
    return k == 2;
  }
  // R's live columns other than j: exactly two, u first.
  bool pair_of(int R, int j, int *u, int *v) const {
    int k = 0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[R]) {
      if (e.index == j || e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
      if (k == 0) *u = e.index;
      else if (k == 1) *v = e.index;
      ++k;
    }
    return k == 2;
  }

  // Step 2: an inequality set row of three members becomes an equality where j's cost
  // and its other row push j towards closing the row's slack.  A set row of binaries
  // has slack 0 or 1, and j moving by one unit in its cheap direction closes it while
  // only loosening j's other row, so some optimal point keeps the row tight.
  void form_equality(int j, int r1, double a1, int r2, double a2) {
    BbLpData *lp = ctx->lp;
    const int s1 = lp->rowSense[r1], s2 = lp->rowSense[r2];
    if (s1 == MPRE_SENSE_E || s2 == MPRE_SENSE_E || s1 == MPRE_SENSE_N || s2 == MPRE_SENSE_N) return;
    const double c = ctx->cost[j] * lp->objSign;
    const double d1 = s1 * a1, d2 = s2 * a2;
    auto fits = [&](int r) { return set_rho(r) != 0 && contributions(r) == 4; };
    if (fits(r1) && ((c >= 0 && d1 < 0 && d2 > 0) || (c <= 0 && d1 > 0 && d2 < 0))) {
      mpre_set_sense(ctx, r1, MPRE_SENSE_E);
      changed = true;
    } else if (fits(r2) && ((c <= 0 && d1 < 0 && d2 > 0) || (c >= 0 && d1 > 0 && d2 < 0))) {
      mpre_set_sense(ctx, r2, MPRE_SENSE_E);
      changed = true;
    }
  }

  // Step 8: every row of u's column that also holds v and is parallel to R on the
  // pair loses R times a_ru / a_Ru.
  void cancel(int j, int R, int u, int v) {
    if (ctx->colCount[j] != 2 || colState[j] != 0) return;
    const double aRu = mpre_coef(ctx, R, u), aRv = mpre_coef(ctx, R, v), aRj = mpre_coef(ctx, R, j);
    const double bR = ctx->rhs[R];
    const std::vector<MpreEntry> rows = ctx->lp->colMatrix[u];
    bool any = false;
    for (const MpreEntry &e : rows) {
      const int q = e.index;
      if (q == R || e.value == 0.0 || !usable(q) || rowState[q] != 0) continue;
      const double aqv = mpre_coef(ctx, q, v);
      if (aqv == 0.0) continue;
      const double t = e.value / aRu;
      if (!(std::fabs(aqv - aRv * t) < ztol)) continue;
      mpre_set_coef(ctx, counts, q, u, 0.0);
      mpre_set_coef(ctx, counts, q, v, 0.0);
      double nj = mpre_coef(ctx, q, j) - t * aRj;
      if (std::fabs(nj) < ztol) nj = 0.0;
      mpre_set_coef(ctx, counts, q, j, nj);
      ctx->rhs[q] -= t * bR;
      ctx->lp->rowClass[q] = 9;
      mpre_refresh_row(ctx, q);
      rowState[q] = 1;
      any = true;
    }
    if (any) {
      colState[j] = -1;
      changed = true;
    }
  }

  // Fixes live column k at the bound that puts its literal of a set row with
  // orientation rho and coefficient a at 0.
  int fix_literal_zero(int k, double a, int rho) {
    if (ctx->colCount[k] < 0) return 0;
    const double v = a * rho <= 0 ? ctx->ub[k] : ctx->lb[k];
    return mpre_fix_at(ctx, k, v, counts) ? 0 : MPRE_NO_MEMORY;
  }

  // Step 6: Q is a set row holding u and v with R's literals.  With j's literal the
  // same in both, R's three literals already fill Q: Q's other columns go to literal 0
  // and Q leaves.  With j's literal complemented, Q reads 2 (1 - L_j) + rest <= 1, so
  // L_j = 1 and the pair's literals are 0; the rest of Q stays a set row of its own.
  int duplicate_pair(int j, int R, int Q, int u, int v, int sigma, int sigmaQ) {
    const bool same = mpre_coef(ctx, Q, j) * mpre_coef(ctx, R, j) * sigma * sigmaQ > 0;
    const std::vector<MpreEntry> q = ctx->lp->rowMatrix[Q];
    if (same) {
      for (const MpreEntry &e : q) {
        if (e.index == j || e.index == u || e.index == v || e.value == 0.0) continue;
        if (const int s = fix_literal_zero(e.index, e.value, sigmaQ)) return s;
      }
      pre_remove_row(ctx, Q, counts);
    } else {
      if (const int s = fix_literal_zero(u, mpre_coef(ctx, R, u), sigma)) return s;
      if (const int s = fix_literal_zero(v, mpre_coef(ctx, R, v), sigma)) return s;
      if (ctx->colCount[j] >= 0) {
        const double x = sigma * mpre_coef(ctx, R, j) >= 0 ? ctx->ub[j] : ctx->lb[j];
        if (!mpre_fix_at(ctx, j, x, counts)) return MPRE_NO_MEMORY;
      }
    }
    changed = true;
    return 0;
  }

  int column(int j) {
    BbLpData *lp = ctx->lp;
    if (ctx->colCount[j] != 2 || colState[j] != 0 || !mpre_col_reducible(ctx, j)) return 0;
    int r1 = -1, r2 = -1;
    double a1 = 0.0, a2 = 0.0;
    if (!two_rows(j, &r1, &a1, &r2, &a2)) return 0;
    form_equality(j, r1, a1, r2, a2);
    // Roles: R the equality of three entries, Q the other row.
    int R = r1, Q = r2;
    const bool r2Lin = !(lp->rowFlags[r2] & BB_ROW_NONLINEAR);
    if (r2Lin && lp->rowSense[r2] == MPRE_SENSE_E) {
      const int c2 = contributions(r2);
      const bool r1Worse = lp->rowSense[r1] != MPRE_SENSE_E || contributions(r1) > c2 || set_rho(r1) == 0;
      if (c2 == 3 || (c2 < 21 && set_rho(r2) != 0 && r1Worse)) R = r2, Q = r1;
    }
    if (!usable(R) || !usable(Q) || lp->rowSense[R] != MPRE_SENSE_E || contributions(R) != 3) return 0;
    const int sigma = set_rho(R);
    int u = -1, v = -1;
    if (!pair_of(R, j, &u, &v) || colState[u] != 0 || colState[v] != 0) return 0;
    const double aRu = mpre_coef(ctx, R, u), aRv = mpre_coef(ctx, R, v);
    for (const MpreEntry &e : lp->colMatrix[v])
      if (e.value != 0.0 && e.index != R && !mpre_row_removed(ctx, e.index)) hasV[e.index] = 1, markV[e.index] = e.value;
    int parallel = 0, matching = 0, lastMatch = -1;
    bool duplicate = false;
    for (const MpreEntry &e : lp->colMatrix[u]) {
      const int q = e.index;
      if (q == R || e.value == 0.0 || !usable(q) || !hasV[q]) continue;
      const double aqu = e.value, aqv = markV[q];
      const int sq = sigma != 0 ? set_rho(q) : 0;
      if (sigma != 0 && sq != 0 && aRu * sigma == aqu * sq && aRv * sigma == aqv * sq) {
        if (q == Q) {
          duplicate = true;
          break;
        }
        ++matching;
        lastMatch = q;
      } else if (std::fabs(aqv - aRv * aqu / aRu) < ztol) {
        ++parallel;
      }
    }
    for (const MpreEntry &e : lp->colMatrix[v]) hasV[e.index] = 0;
    if (duplicate) {
      if (const int s = duplicate_pair(j, R, Q, u, v, sigma, set_rho(Q))) return s;
      if (parallel + matching > 0) cancel(j, R, u, v);
      return 0;
    }
    const int P = parallel + matching;
    if (matching == 0 || sigma == 0 || P > 20) {
      if (P != 0) cancel(j, R, u, v);
    } else if (ctx->colCount[j] >= 0) {
      queue.push_back({j, R, lastMatch});
    }
    return 0;
  }

  // Step 9: j computed from its equality set row R.  The matching set row keeps the
  // pair's literals to at most one, so the computed j is 0 or 1.
  int substitute(const Pending &p) {
    const int j = p.j, R = p.R, rho = p.rho;
    if (colState[j] != 0 || ctx->colCount[j] != 2 || rowState[R] != 0 || !usable(R)) return 0;
    if (!usable(rho) || rowState[rho] != 0 || set_rho(rho) == 0 || set_rho(R) == 0) return 0;
    int u = -1, v = -1;
    if (!pair_of(R, j, &u, &v) || colState[u] != 0 || colState[v] != 0) return 0;
    // The pair must still sit in rho with R's literals.
    const int sR = set_rho(R), sQ = set_rho(rho);
    if (mpre_coef(ctx, R, u) * sR != mpre_coef(ctx, rho, u) * sQ ||
        mpre_coef(ctx, R, v) * sR != mpre_coef(ctx, rho, v) * sQ)
      return 0;
    int other = -1;
    for (const MpreEntry &e : ctx->lp->colMatrix[j])
      if (e.index != R && e.value != 0.0 && !mpre_row_removed(ctx, e.index)) other = e.index;
    // rho must not hold j: the reduced model keeps j's bounds only through rho.
    if (other < 0 || other == rho || !usable(other) || rowState[other] != 0) return 0;
    colState[j] = colState[u] = colState[v] = 1;
    rowState[R] = rowState[other] = -1;
    const bool wasBinary = ctx->isBinary[j] != 0;
    const int st = mprb_substitute_through_row(ctx, counts, R, j);
    if (st == MPRE_NO_MEMORY) return st;
    if (st == 0) return 0;
    if (wasBinary && ctx->conflicts && j < ctx->conflicts->n) cgraph_delete_literal_edges(ctx->conflicts, j, 1);
    ctx->lp->rowFlags[other] |= BB_ROW_INEXACT;
    changed = true;
    return 0;
  }
};

}  // namespace

int mpre_pass_sp5(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  if (!ctx->ip || ctx->ip->nIntCols <= 0 || ctx->lp->minCount.empty()) return MPRE_NONE;
  Sp5 S{ctx, counts, mpre_zero_tol(ctx), {}, {}, {}, {}, {}, false};
  try {
    S.colState.assign(static_cast<size_t>(ctx->n), 0);
    S.rowState.assign(static_cast<size_t>(ctx->m), 0);
    S.markV.assign(static_cast<size_t>(ctx->m), 0.0);
    S.hasV.assign(static_cast<size_t>(ctx->m), 0);
    for (int k = 0; k < ctx->ip->nIntCols; ++k) {
      const int j = ctx->ip->intCols[k];
      if (j < 0 || j >= ctx->n) continue;
      if (const int s = S.column(j)) return s;
    }
    for (const Sp5::Pending &p : S.queue)
      if (const int s = S.substitute(p)) return s;
  } catch (const std::bad_alloc &) {
    return MPRE_NO_MEMORY;
  }
  return S.changed ? MPRE_REDUCED : MPRE_NONE;
}
