// Pairs of set rows that hold a binary x_j once as literal L and once as its
// complement: a literal in both rows can never be 1 (it would force L and not-L to 0);
// when the rows also share a second column with opposite literals M and not-M, exactly
// one of L and M is 1, every other literal of both rows is 0, the first row becomes
// the equality L + M = 1 and the second, which says the same, goes.  Any literal of
// the one row and any of the other (besides those of j) are not both 1, which the
// conflict graph learns while the context's edge flag is set.
#include "presolve/mip/gub.h"
#include "mip/cuts/cgraph.h"

namespace {

// Fixes column q so that its literal with sign s is 0; -1 when q is fixed already with
// that literal at 1 (the two rows then ask for both values).
int literal_to_zero(GubRun *R, int q, int s) {
  if (R->ctx->colCount[q] < 0) return (s > 0 ? R->ctx->lb[q] : 1.0 - R->ctx->lb[q]) > 0.5 ? MPRE_INFEASIBLE : 1;
  if (gub_fix(R->ctx, R->counts, q, s > 0 ? 0.0 : 1.0) != 1) return MPRE_NO_MEMORY;
  R->fixedList.push_back(q);
  return 1;
}

int literal_code(const MipPresolveCtx *ctx, int q, int s) { return s > 0 ? q : q + ctx->conflicts->n; }

}  // namespace

int gub_complement_fixing(GubRun *R, int j, const int *rows, int nRows) {
  MipPresolveCtx *ctx = R->ctx;
  BbLpData *lp = ctx->lp;
  int changed = 0;
  std::vector<int> &mark = R->colMark;
  for (int t0 = 0; t0 < nRows; ++t0) {
    const int r = rows[t0];
    if (r < 0 || R->rowMark[r]) continue;
    const int rhoR = gub_set_rho(R, r);
    if (rhoR == 0) continue;
    R->rowMark[r] = 1;
    R->visited.push_back(r);
    const std::vector<MpreEntry> rEntries = lp->rowMatrix[r];
    double arj = 0.0;
    for (const MpreEntry &e : rEntries) {
      if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
      mark[e.index] = rhoR * e.value > 0 ? 1 : -1;
      if (e.index == j) arj = e.value;
    }
    std::vector<int> partners;
    const std::vector<MpreEntry> jEntries = lp->colMatrix[j];
    for (const MpreEntry &pe : jEntries) {
      const int t = pe.index;
      if (t == r || pe.value == 0.0 || ctx->colCount[j] < 0 || mpre_row_removed(ctx, r)) continue;
      const int rhoT = gub_set_rho(R, t);
      if (rhoT == 0 || rhoR * arj * pe.value * rhoT >= 0) continue;
      partners.push_back(t);
      const std::vector<MpreEntry> tEntries = lp->rowMatrix[t];
      for (const MpreEntry &f : tEntries) {
        const int q = f.index;
        // Columns fixed since the copy was taken stay in: fixing them again checks that
        // the two rows do not ask for both of their values.
        if (f.value == 0.0 || q == j || mark[q] == 0) continue;
        if (mark[q] * rhoT * f.value > 0) {
          // q's literal stands in both rows.
          if (const int z = literal_to_zero(R, q, mark[q]); z != 1) return z;
          changed = 1;
          continue;
        }
        // Opposite literals of q as well: exactly one of L and M is 1, so every other
        // literal of both rows is 0.  The members are those of the rows as they were when
        // the pair was found: a member fixed on the way is checked against the value
        // its literal needs.
        for (const MpreEntry &e : rEntries) {
          const int p = e.index;
          if (p == j || p == q || e.value == 0.0) continue;
          if (const int z = literal_to_zero(R, p, rhoR * e.value > 0 ? 1 : -1); z != 1) return z;
        }
        if (lp->rowSense[r] != MPRE_SENSE_E) mpre_set_sense(ctx, r, MPRE_SENSE_E);
        for (const MpreEntry &e : tEntries) {
          const int p = e.index;
          if (p == j || p == q || e.value == 0.0) continue;
          if (const int z = literal_to_zero(R, p, rhoT * e.value > 0 ? 1 : -1); z != 1) return z;
        }
        pre_remove_row(ctx, t, R->counts);
        partners.pop_back();
        changed = 1;
        break;
      }
    }
    // Conflict edges between the other literals of the two rows.
    if (R->edges && ctx->conflicts && !mpre_row_removed(ctx, r)) {
      const int nr = static_cast<int>(lp->rowMatrix[r].size());
      for (int t : partners) {
        if (mpre_row_removed(ctx, t)) continue;
        const int rhoT = gub_set_rho(R, t);
        if (rhoT == 0 || (nr - 1) * (static_cast<int>(lp->rowMatrix[t].size()) - 1) > 100) continue;
        for (const MpreEntry &f : lp->rowMatrix[t]) {
          const int q = f.index;
          if (f.value == 0.0 || q == j || ctx->colCount[q] < 0 || mark[q] != 0) continue;
          for (const MpreEntry &e : lp->rowMatrix[r]) {
            const int p = e.index;
            if (p == j || p == q || e.value == 0.0 || ctx->colCount[p] < 0) continue;
            if (p >= ctx->conflicts->n || q >= ctx->conflicts->n) continue;
            cgraph_add_edge(ctx->conflicts, literal_code(ctx, p, rhoR * e.value > 0 ? 1 : -1),
                            literal_code(ctx, q, rhoT * f.value > 0 ? 1 : -1), 1, 3 * ctx->n);
          }
        }
      }
    }
    for (const MpreEntry &e : rEntries) mark[e.index] = 0;
  }
  return changed;
}
