// Sparsification by short equality set rows: an equality set row i of three to five
// members says that exactly one of its literals is 1, so any multiple of it may be added
// to another row r without changing the points of the model.  When r holds every column
// of i, the multiple that cancels most of r's coefficients on them is added; when r is a
// row of unit binaries that misses one column q of i and has one coefficient on the
// others, those coefficients are replaced by one on q (on rows over binaries).  The columns of i left with one
// entry then go to the column-singleton reduction.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub.h"

namespace {

struct Value {
  int col;
  double v;  // a * s(col)
};

bool usable_row(const MipPresolveCtx *ctx, int r) {
  return !(ctx->lp->rowFlags[r] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR));
}

// The multiple of i (in literal form) that r gets on a full overlap; false for none.
bool full_overlap_multiple(const MipPresolveCtx *ctx, std::vector<Value> vals, double tol, double *lambda) {
  std::sort(vals.begin(), vals.end(), [](const Value &a, const Value &b) { return a.v < b.v; });
  size_t bestLen = 1, best = 0;
  for (size_t s = 0; s < vals.size();) {
    size_t e = s + 1;
    while (e < vals.size() && vals[e].v - vals[s].v <= tol) ++e;
    if (e - s > bestLen) bestLen = e - s, best = s;
    s = e;
  }
  if (bestLen >= 2) {
    *lambda = vals[best].v;
    return true;
  }
  // No run: the value of a column of two entries (it may then leave as a singleton), else
  // the smallest magnitude, and only one of magnitude one at least.
  const Value *pick = nullptr;
  for (const Value &x : vals)
    if (ctx->colCount[x.col] == 2) {
      pick = &x;
      break;
    }
  if (!pick)
    for (const Value &x : vals)
      if (!pick || std::fabs(x.v) < std::fabs(pick->v)) pick = &x;
  if (!pick || std::fabs(pick->v) < 1.0 - tol) return false;
  *lambda = pick->v;
  return true;
}

double coef(const MipPresolveCtx *ctx, int r, int j) {
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.index == j) return e.value;
  return 0.0;
}

}  // namespace

int gub_sparsify(GubRun *R) {
  MipPresolveCtx *ctx = R->ctx;
  BbLpData *lp = ctx->lp;
  const double tol = R->tau, feas = mpre_feas_tol(ctx);
  const int m = ctx->m;
  std::vector<int> overlap(static_cast<size_t>(m), 0), listed, cols;
  std::vector<int> mark(static_cast<size_t>(ctx->n), 0);
  for (int i = 0; i < m; ++i) {
    if (lp->rowSense[i] != MPRE_SENSE_E) continue;
    const int rho = gub_set_rho(R, i);
    if (rho == 0) continue;
    cols.clear();
    for (const MpreEntry &e : lp->rowMatrix[i])
      if (e.value != 0.0 && ctx->colCount[e.index] >= 0) cols.push_back(e.index);
    const int k = static_cast<int>(cols.size());
    if (k < 3 || k > 5) continue;
    for (int j : cols) mark[j] = rho * coef(ctx, i, j) > 0 ? 1 : -1;
    for (int j : cols)
      for (const MpreEntry &e : lp->colMatrix[j]) {
        const int r = e.index;
        if (r == i || e.value == 0.0 || r >= m || !usable_row(ctx, r)) continue;
        if (overlap[r]++ == 0) listed.push_back(r);
      }
    const double bi = rho * ctx->rhs[i];  // the literal form: sum of s(j) x_j = bi
    for (int r : listed) {
      const int c = overlap[r];
      overlap[r] = 0;
      if (c < 2 || !usable_row(ctx, r)) continue;
      std::vector<Value> vals;
      for (const MpreEntry &e : lp->rowMatrix[r])
        if (e.value != 0.0 && mark[e.index] != 0 && ctx->colCount[e.index] >= 0)
          vals.push_back({e.index, e.value * mark[e.index]});
      if (c == k && static_cast<int>(vals.size()) == k) {
        double lambda = 0.0;
        if (!full_overlap_multiple(ctx, vals, tol, &lambda) || lambda == 0.0) continue;
        // r - lambda * (literal form of i).
        const int cls = lp->rowClass[r];
        int zeroed = 0;
        for (const Value &x : vals) {
          double a = coef(ctx, r, x.col) - mark[x.col] * lambda;
          if (std::fabs(a) < tol) a = 0.0, ++zeroed;
          mpre_set_coef(ctx, R->counts, r, x.col, a);
        }
        ctx->rhs[r] -= lambda * bi;
        R->changed = 1;
        lp->rowClass[r] = ROWCLASS_MIXED;  // classified again at the next refresh
        mpre_refresh_row(ctx, r);
        if (zeroed == k) {
          if (cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP) {
            // What is left of a set row around a whole equality set row is at its bound.
            const int f = pre_forcing_row(ctx, R->counts, r);
            if (f == MPRE_NO_MEMORY) return f;
          } else if (cls == ROWCLASS_SETCOVER || cls == ROWCLASS_SETCOVER_COMP) {
            double lo, hi;
            int nlo, nhi;
            pre_row_activity(ctx, r, &lo, &hi, &nlo, &nhi);
            const int s = lp->rowSense[r];
            if ((s == MPRE_SENSE_L && nhi == 0 && hi <= ctx->rhs[r] + feas) ||
                (s == MPRE_SENSE_G && nlo == 0 && lo >= ctx->rhs[r] - feas))
              pre_remove_row(ctx, r, R->counts);
          }
        }
      } else if (c == k - 1 && (lp->rowClass[r] == ROWCLASS_BIN_UNIT || lp->rowClass[r] == ROWCLASS_BIN_KNAP) &&
                 static_cast<int>(vals.size()) == k - 1) {
        // One coefficient lambda on all but one column q of i: sum over those of
        // s(j) x_j = bi - s(q) x_q.
        const double lambda = vals[0].v;
        bool equal = true;
        for (const Value &x : vals) equal = equal && std::fabs(x.v - lambda) <= tol;
        int size = 0;
        for (const MpreEntry &e : lp->rowMatrix[r]) size += e.value != 0.0 && ctx->colCount[e.index] >= 0;
        if (!equal || size > 10) continue;
        int q = -1;
        for (int j : cols) {
          bool inR = false;
          for (const Value &x : vals) inR = inR || x.col == j;
          if (!inR) q = j;
        }
        if (q < 0 || ctx->colCount[q] <= 1) continue;
        for (const Value &x : vals) mpre_set_coef(ctx, R->counts, r, x.col, 0.0);
        mpre_set_coef(ctx, R->counts, r, q, -lambda * mark[q]);
        ctx->rhs[r] -= lambda * bi;
        R->changed = 1;
        lp->rowClass[r] = ROWCLASS_MIXED;
        mpre_refresh_row(ctx, r);
      }
    }
    listed.clear();
    for (int j : cols) mark[j] = 0;
    for (int j : cols) {
      if (ctx->colCount[j] != 1) continue;
      const int s = pre_col_singleton(ctx, R->counts, j, 0);
      if (s < 0 || s > 2) return s;
      if (s != 0) R->changed = 1;
    }
  }
  return 0;
}
