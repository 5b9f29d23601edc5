// Pair-row star aggregation: pair rows (set rows of two live binaries) that all hold one
// pivot literal l0 and each one more literal lk say l0 + lk <= 1.  From five of them on,
// the base pair row R takes their sum p l0 + l1 + ... + lp <= p (the same 0-1 points)
// and the other star rows go.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub.h"

namespace {

// Working state of one call: candidates are listed through the columns of the literals found so
// far, and slots 0 to p - 1 of cands hold the accepted rows with the base row first. The mark
// vectors start at zero for each call, so no exit path has to reset them.
struct Star {
  MipPresolveCtx *ctx;
  std::vector<int> litMark;  // per column: +-k, the literal's sign and the rows holding it
  std::vector<int> rowMark;  // per row: 1 candidate, -1 rejected, 0 not listed
  std::vector<int> lits, cands;

  bool usable(const MpreEntry &e, int minCount) const {
    const int j = e.index;
    return e.value != 0.0 && ctx->colCount[j] >= minCount && ctx->lb[j] != ctx->ub[j];
  }
  int orient(int r) const {
    const int c = ctx->lp->rowClass[r];
    return c == ROWCLASS_SETPACK ? 1 : c == ROWCLASS_SETPACK_COMP ? -1 : 0;
  }
  int abs_sense(int r) const { return std::abs(ctx->lp->rowSense[r]); }
  // Lists the set rows of column j like R (both inequalities or both equalities).
  void gather(int j, int R, bool limit) {
    // Without the limit the mark counts shared base columns and stops at 2, which also keeps the
    // base row from being listed again. With the limit only unmarked rows enter, so a rejected row
    // never returns.
    for (const MpreEntry &e : ctx->lp->colMatrix[j]) {
      const int i = e.index;
      if (limit && cands.size() >= 100) return;
      if (mpre_row_removed(ctx, i) || orient(i) == 0 || abs_sense(i) != abs_sense(R)) continue;
      if (!limit && (rowMark[i] == 0 || rowMark[i] == 1)) {
        if (rowMark[i] == 0) cands.push_back(i);
        ++rowMark[i];
      } else if (limit && rowMark[i] == 0) {
        cands.push_back(i);
        rowMark[i] = 1;
      }
    }
  }
  int live_count(int r) const {
    int k = 0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[r]) k += e.value != 0.0 && ctx->colCount[e.index] >= 0;
    return k;
  }
};

}  // namespace

// Returns 1 when R was rewritten and 0 when nothing changed; the selection only reads the model,
// so giving up late costs no undo.
int gub_sg2_merge_pair_star(MipPresolveCtx *ctx, MipPresolveCounts *counts, int R) {
  BbLpData *lp = ctx->lp;
  if (R < 0 || R >= ctx->m || mpre_row_removed(ctx, R) || lp->rowMatrix[R].size() != 2) return 0;
  Star S{ctx, std::vector<int>(static_cast<size_t>(ctx->n), 0), std::vector<int>(static_cast<size_t>(ctx->m), 0), {}, {}};
  const int fR = S.orient(R);
  if (fR == 0 || S.live_count(R) != 2) return 0;
  S.cands.push_back(R);
  S.rowMark[R] = 2;
  for (const MpreEntry &e : lp->rowMatrix[R]) {
    if (!S.usable(e, 0)) continue;
    S.lits.push_back(e.index);
    S.litMark[e.index] = e.value * fR < 0 ? -1 : 1;
    S.gather(e.index, R, false);
  }
  // The counts served only the listing; from here a positive mark means still eligible.
  for (int i : S.cands) S.rowMark[i] = 1;
  size_t p = 1;
  int pivot = -1;
  while (S.cands.size() > 1 && p < S.cands.size()) {
    int win = -1, winNew = 0, winMatch = -1;
    for (size_t q = p; q < S.cands.size(); ++q) {
      const int i = S.cands[q];
      if (S.rowMark[i] <= 0) continue;
      const int f = S.orient(i);
      int fresh = 0, match = -1;
      bool rejected = f == 0;
      for (const MpreEntry &e : lp->rowMatrix[i]) {
        if (rejected || !S.usable(e, 1)) continue;
        const int sign = e.value * f > 0 ? 1 : -1, mk = S.litMark[e.index];
        // Exactly one literal may match, with the same sign, and it must be the pivot once that is
        // known. A second row on both literals of R is therefore rejected, as is a row joining two
        // outer literals.
        if (mk == 0) ++fresh;
        else if ((mk > 0) != (sign > 0) || match >= 0 || (pivot >= 0 && e.index != pivot)) rejected = true;
        else match = e.index;
      }
      if (rejected) {
        S.rowMark[i] = -1;
        continue;
      }
      if (match < 0) continue;
      // Fewest new literals win, so pair rows come before longer ones; ties go to the shorter
      // matched column.
      if (win < 0 || fresh < winNew ||
          (fresh == winNew && lp->colMatrix[match].size() < lp->colMatrix[winMatch].size()))
        win = static_cast<int>(q), winNew = fresh, winMatch = match;
    }
    if (win < 0) break;
    const int w = S.cands[win], f = S.orient(w);
    for (const MpreEntry &e : lp->rowMatrix[w]) {
      if (!S.usable(e, 1)) continue;
      int &mk = S.litMark[e.index];
      if (mk == 0) {
        mk = e.value * f > 0 ? 1 : -1;
        S.lits.push_back(e.index);
        S.gather(e.index, R, true);
      } else {
        mk += mk > 0 ? 1 : -1;
      }
    }
    // The first accepted row settles the pivot, since later winners can match nothing else.
    pivot = winMatch;
    std::swap(S.cands[win], S.cands[p]);
    ++p;
  }
  int result = 0;
  int eqs = 0, pairs = 0;
  for (size_t q = 0; q < p; ++q) {
    eqs += lp->rowSense[S.cands[q]] == MPRE_SENSE_E;
    pairs += S.live_count(S.cands[q]) == 2;
  }
  // One longer row among the accepted ones leaves the model unchanged.
  if (p >= 5 && (eqs == 0 || eqs == static_cast<int>(p)) && pairs == static_cast<int>(p)) {
    std::sort(S.lits.begin(), S.lits.end());
    for (size_t q = 1; q < p; ++q) pre_remove_row(ctx, S.cands[q], counts);
    // With p = 5, l0 = 1 uses up the whole right side and forces the other five to 0, while l0 = 0
    // leaves them free, or all 1 in an equality.
    double acc = static_cast<double>(p);
    std::vector<double> v(S.lits.size());
    for (size_t k = 0; k < S.lits.size(); ++k) {
      const int j = S.lits[k];
      v[k] = j == pivot ? static_cast<double>(p) : 1.0;
      // A negative mark stands for 1 - x, so its constant moves to the right side: a complemented
      // pivot with p = 5 gives -5 x0 + x1 + ... + x5 <= 0.
      if (S.litMark[j] < 0) acc -= v[k], v[k] = -v[k];
    }
    // The loop runs over a copy because the calls edit this very row.
    for (const MpreEntry &e : std::vector<MpreEntry>(lp->rowMatrix[R])) mpre_set_coef(ctx, counts, R, e.index, 0.0);
    for (size_t k = 0; k < S.lits.size(); ++k) mpre_set_coef(ctx, counts, R, S.lits[k], v[k]);
    ctx->rhs[R] = acc;
    lp->rowClass[R] = ROWCLASS_MIXED;
    // The new coefficients are in "<=" form whatever the orientation of R was, so an inequality
    // must take that sense.
    if (lp->rowSense[R] != MPRE_SENSE_E) lp->rowSense[R] = MPRE_SENSE_L;
    mpre_refresh_row(ctx, R);
    result = 1;
  }
  return result;
}
