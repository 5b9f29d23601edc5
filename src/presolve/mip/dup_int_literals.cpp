// Binaries of one pattern in ratio +-1, read as literals.  When a_p = r a_q in every row
// with r = +-1, the literals L_p = x_p and L_q = x_q (r = 1), or x_p and 1 - x_q
// (r = -1), or the complements of both, enter every row with the same coefficient.  A
// point with the dearer literal at 1 and the cheaper at 0 then swaps the two at no worse
// cost, and a point with both at 1 either cannot occur (a row forbids it) or may drop
// the dearer one when its cost is not negative and no row needs it beside the other.
// The set-row dominance of a pattern group and the oriented dominance of a class of
// parallel columns both end in this pair step.
#include <cmath>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/dup.h"

namespace {

bool binary_col(const MipPresolveCtx *ctx, int j) {
  return ctx->colCount[j] >= 0 && mpre_is_int(ctx, j) && ctx->lb[j] == 0.0 && ctx->ub[j] == 1.0;
}

// Row i read as s * row <= s * rhs: whether every live entry is a binary with a unit
// coefficient, with the counts of positive and negative ones.
bool unit_counts(const MipPresolveCtx *ctx, int i, double s, int *nPos, int *nNeg) {
  *nPos = *nNeg = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i]) {
    const int c = e.index;
    if (e.value == 0.0 || ctx->colCount[c] < 0) continue;
    if (c >= ctx->n || !binary_col(ctx, c) || std::fabs(std::fabs(e.value) - 1.0) > 1e-9) return false;
    (s * e.value > 0 ? *nPos : *nNeg) += 1;
  }
  return true;
}

// sum_pos x - sum_neg x <= b reads sum of literals <= b + nNeg (literals x and 1 - x),
// and as -row >= -b, sum of literals (1 - x and x) >= nPos - b.
bool covering_form(const MipPresolveCtx *ctx, int i, double s) {
  int nPos, nNeg;
  return unit_counts(ctx, i, s, &nPos, &nNeg) && nPos - s * ctx->rhs[i] <= 1.0 + 1e-9;
}

// The reading of row i as s * row <= s * rhs over binary literals with unit
// coefficients: 1 a set row (at most one literal true), 2 a covering row (at least one
// true, or nothing asked), 0 neither.
int literal_form(const MipPresolveCtx *ctx, int i, double s) {
  int nPos, nNeg;
  if (!unit_counts(ctx, i, s, &nPos, &nNeg)) return 0;
  const double b = s * ctx->rhs[i];
  if (std::fabs(b + nNeg - 1.0) <= 1e-9) return 1;
  if (nPos - b <= 1.0 + 1e-9) return 2;
  return 0;
}

// The signs s under which a row of sense code sense reads as "<=".
bool reads_as(int sense, double s) {
  return sense == BB_SENSE_E || (sense == BB_SENSE_L && s > 0) || (sense == BB_SENSE_G && s < 0);
}

bool usable_row(const MipPresolveCtx *ctx, int i) {
  return !mpre_row_removed(ctx, i) && ctx->lp->rowSense[i] != BB_SENSE_N &&
         !(ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR);
}

// Whether the literal of column p read with d (x_p for 1, 1 - x_p for -1) enters its
// rows as the mode asks.  Mode 1: as a true literal of every row, each read as a set
// row or a covering row.  Mode 2 (no equalities): as a true literal of every covering
// row, and in every other row so that raising it uses the row up.
bool orientation_fits(const MipPresolveCtx *ctx, const std::vector<MpreEntry> &ep, int d, int mode) {
  for (const MpreEntry &e : ep) {
    const int i = e.index;
    if (!usable_row(ctx, i) || e.value == 0.0) continue;
    const int sense = ctx->lp->rowSense[i];
    if (mode == 2 && sense == BB_SENSE_E) return false;
    bool fits = false;
    for (double s : {1.0, -1.0}) {
      if (!reads_as(sense, s)) continue;
      // A > 0: raising the literal raises s * row, as a true literal of a set row does;
      // a true literal of a covering row enters with A < 0.
      const double A = d * s * e.value;
      const int form = literal_form(ctx, i, s);
      if (mode == 1 && ((form == 1 && A > 0) || (form == 2 && A < 0))) fits = true;
      if (mode == 2 && (form == 2 ? A < 0 : A > 0)) fits = true;
    }
    if (!fits) return false;
  }
  return true;
}

// Pairs of live binaries of list in ratio +-1 go through the literal pair step; removed
// members leave list.  0, 1 or 3.
int literal_sweep(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &list, const MprbColumns &cols,
                  int mode) {
  const double tol = mpre_zero_tol(ctx);
  int changed = 0;
  long long budget = 2000000;  // entries read by the parallel tests
  for (size_t a = 0; a < list.size() && budget > 0; ++a) {
    for (size_t b = a + 1; b < list.size() && budget > 0; ++b) {
      const int p = list[a], q = list[b];
      if (!binary_col(ctx, p)) break;
      if (!binary_col(ctx, q)) continue;
      budget -= static_cast<long long>(cols.ents[p].size());
      double r;
      if (!mprb_cols_parallel(cols.ents[p], cols.ents[q], tol, &r) || std::fabs(std::fabs(r) - 1.0) >= tol)
        continue;
      const int s = mprb_dup_literal_pair(ctx, counts, p, q, r > 0 ? 1.0 : -1.0, cols.ents[p], mode);
      if (s < 0 || s >= 3) return s;
      if (s == 1) changed = 1;
    }
  }
  if (changed) {
    size_t w = 0;
    for (int c : list)
      if (ctx->colCount[c] >= 0) list[w++] = c;
    list.resize(w);
  }
  return changed;
}

}  // namespace

int mprb_dup_literal_pair(MipPresolveCtx *ctx, MipPresolveCounts *counts, int p, int q, double r,
                          const std::vector<MpreEntry> &ep, int mode) {
  if (!binary_col(ctx, p) || !binary_col(ctx, q) || p == q) return 0;
  const double tol = mpre_zero_tol(ctx), ft = mpre_feas_tol(ctx), sigma = ctx->lp->objSign;
  const int rs = r > 0 ? 1 : -1;
  for (const MpreEntry &e : ep)
    if (!mpre_row_removed(ctx, e.index) && (ctx->lp->rowFlags[e.index] & BB_ROW_NONLINEAR)) return 0;
  // d = 1 reads L_p = x_p, d = -1 reads L_p = 1 - x_p; L_q follows with d * r.
  for (int d : {1, -1}) {
    if (!orientation_fits(ctx, ep, d, mode)) continue;
    const int dp = d, dq = d * rs;
    const double cp = sigma * ctx->cost[p] * dp, cq = sigma * ctx->cost[q] * dq;
    const bool keepP = cp <= cq;
    const int keep = keepP ? p : q, fix = keepP ? q : p;
    const int dk = keepP ? dp : dq, df = keepP ? dq : dp;
    const double cf = keepP ? cq : cp;
    bool forbid = false, lowerOk = true;
    for (const MpreEntry &e : ep) {
      const int i = e.index;
      if (!usable_row(ctx, i) || e.value == 0.0) continue;
      const double ap = e.value, aq = ap * rs;  // a_q = a_p / r
      const double ak = keepP ? ap : aq, af = keepP ? aq : ap;
      const int sense = ctx->lp->rowSense[i];
      for (double s : {1.0, -1.0}) {
        if (!reads_as(sense, s)) continue;
        const double Ak = s * ak, Af = s * af, B = s * ctx->rhs[i];
        double rest;
        if (mprb_row_least_rest(ctx, i, s, keep, fix, &rest)) {
          const double xk = dk > 0 ? 1.0 : 0.0, xf = df > 0 ? 1.0 : 0.0;
          if (rest + Ak * xk + Af * xf > B + (1.0 + std::fabs(B)) * ft) forbid = true;
        }
        // Lowering the literal of fix moves s * row by -df * Af.
        if (df * Af >= 0.0) continue;
        // Then the row must be a covering row, in whose reading that literal (1 - x for
        // a positive coefficient, x for a negative one) is the one lowered; the other
        // literal of the pair, at 1, still covers it.
        if (!covering_form(ctx, i, s)) lowerOk = false;
      }
    }
    if (!forbid && !(lowerOk && cf >= 0.0)) continue;
    if (std::fabs(cp - cq) < tol && ctx->conflicts && keep < ctx->conflicts->n)
      cgraph_delete_literal_edges(ctx->conflicts, keep, 1);
    const int st = mprb_fix_at_bound(ctx, counts, fix, df > 0 ? 0.0 : 1.0);
    return st == 1 ? 1 : st;
  }
  return 0;
}

int mprb_dup_int_set_dominance(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &members,
                               const MprbColumns &cols) {
  if (members.size() < 2) return 0;
  // Every live row of the pattern reads as a set row or a covering row of literals.
  int rows = 0;
  for (const MpreEntry &e : cols.ents[members[0]]) {
    const int i = e.index;
    if (mpre_row_removed(ctx, i) || e.value == 0.0) continue;
    if (!usable_row(ctx, i)) return 0;
    const int sense = ctx->lp->rowSense[i];
    bool reads = false;
    for (double s : {1.0, -1.0})
      if (reads_as(sense, s) && literal_form(ctx, i, s) != 0) reads = true;
    if (!reads) return 0;
    ++rows;
  }
  if (rows == 0) return 0;
  return literal_sweep(ctx, counts, members, cols, 1);
}

int mprb_dup_int_oriented_dominance(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &cls,
                                    const MprbColumns &cols) {
  if (cls.size() < 2) return 0;
  // The first member's live, linear rows hold a covering row and no equality.
  bool cover = false;
  for (const MpreEntry &e : cols.ents[cls[0]]) {
    const int i = e.index;
    if (mpre_row_removed(ctx, i) || e.value == 0.0) continue;
    if (!usable_row(ctx, i)) return 0;
    const int sense = ctx->lp->rowSense[i];
    if (sense == BB_SENSE_E) return 0;
    if (literal_form(ctx, i, sense == BB_SENSE_L ? 1.0 : -1.0) == 2) cover = true;
  }
  if (!cover) return 0;
  return literal_sweep(ctx, counts, cls, cols, 2);
}
