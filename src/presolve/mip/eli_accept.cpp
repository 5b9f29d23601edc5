// Acceptance of a pivot of the elimination pass: the coefficients that substituting
// x_j = (b_r - sum_{k != j} a_rk x_k) / a_rj would write into j's other rows must be
// neither tiny nor huge beside their rows, the net fill is counted, and pivots that
// would break set-row, variable-bound or knapsack structure that later passes rely on
// are refused.  Also the loading of live rows and columns into work vectors.
#include <algorithm>
#include <cmath>

#include "presolve/mip/eli.h"

// A negative colCount marks a column that is gone, which yields an empty vector. The entries are
// copies, so later changes to the matrix do not reach them.
void mprb_eli_load_col(EliPass *P, int j, std::vector<MpreEntry> *vec) {
  vec->clear();
  const MipPresolveCtx *ctx = P->ctx;
  if (ctx->colCount[j] < 0) return;
  for (const MpreEntry &e : ctx->lp->colMatrix[j])
    if (e.value != 0.0 && !mpre_row_removed(ctx, e.index)) vec->push_back(e);
}

void mprb_eli_load_row(EliPass *P, int i, std::vector<MpreEntry> *vec, double *max) {
  vec->clear();
  const MipPresolveCtx *ctx = P->ctx;
  double mx = 0.0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0) {
      vec->push_back(e);
      mx = std::max(mx, std::fabs(e.value));
    }
  if (max) *max = mx;
}

// Counts by scanning, so cancelled entries and removed columns drop out. x + y <= 4 has length 3
// and x + y = 4 has length 2; callers that want nonzeros must take the slack off.
int mprb_eli_row_len(EliPass *P, int i) {
  const MipPresolveCtx *ctx = P->ctx;
  int n = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i]) n += e.value != 0.0 && ctx->colCount[e.index] >= 0;
  return n + (ctx->lp->rowSense[i] != MPRE_SENSE_E ? 1 : 0);
}

// Positions are stored plus one so that 0 can mean absent. Clearing visits only A's present
// entries, so A must not be reloaded between setting and clearing.
void mprb_eli_index_A(EliPass *P, bool set) {
  for (size_t t = 0; t < P->A.size(); ++t) P->rowPos[P->A[t].index] = set ? static_cast<int>(t) + 1 : 0;
}

// The row and column copies of each coefficient are changed together to keep them equal. The sense
// is left alone, so factor must be positive. Work vectors that hold the row are the caller's to
// rescale.
void mprb_eli_scale_row(EliPass *P, int i, double factor) {
  MipPresolveCtx *ctx = P->ctx;
  double mx = 0.0;
  for (MpreEntry &e : ctx->lp->rowMatrix[i]) {
    e.value /= factor;
    for (MpreEntry &c : ctx->lp->colMatrix[e.index])
      if (c.index == i) c.value = e.value;
    if (ctx->colCount[e.index] >= 0) mx = std::max(mx, std::fabs(e.value));
  }
  ctx->rhs[i] /= factor;
  mpre_note_row_scale(ctx, i, 1.0 / factor);
  P->rowMax[i] = mx;
  ctx->lp->rowFlags[i] |= BB_ROW_INEXACT;
}

namespace {

enum Size { NEGLIGIBLE, TOO_SMALL, TOO_BIG, FINE };

bool set_class(int c) { return c == 3 || c == 15; }
bool special_class(int c) { return c == 6 || c == 20 || c == 21 || c == 27 || c == 7 || c == 19; }

// Running verdict on one pivot: refused is never reset once set, and fill gathers the net change
// in nonzeros over the rows touched.
struct Check {
  EliPass *P;
  int r, j;
  double arj;
  int fill = 0, special = 0;
  bool refused = false;

  // Nonzeros of row i (slack left out).
  int nz(int i) const { return mprb_eli_row_len(P, i) - (P->ctx->lp->rowSense[i] != MPRE_SENSE_E ? 1 : 0); }

  // Limits follow the row's largest entry R. With ztol 1e-10 and R = 1, values below 1e-15 count
  // as zero, those below 1e-7 are too small, and those from 1e4 are too big. Rows of at most three
  // nonzeros tolerate values up to 1e8.
  Size size_of(int i, double v) const {
    const double R = P->rowMax[i], z = P->ztol;
    v = std::fabs(v);
    if (v < std::min(std::sqrt(z) * R, 1.0) * z) return NEGLIGIBLE;
    if (v < std::min(R, 1.0) * 1000.0 * z) return TOO_SMALL;
    if (v >= 100.0 * std::max(R, 10.0) && v >= 1e4 && !(nz(i) <= 3 && v <= 1e8)) return TOO_BIG;
    return FINE;
  }
  // An updated coefficient of row i (had: a nonzero stood there).
  void update(int i, double v, bool had) {
    const Size s = size_of(i, v);
    if (s == TOO_SMALL || s == TOO_BIG) refused = true;
    else if (s == NEGLIGIBLE && had) --fill;
    else if (s == FINE && !had) ++fill;
  }
};

}  // namespace

// Needs A to hold all live entries of column j and B those of row r, pivot included. Numerical
// checks come first, then row structure, then the bounds passed to a lone partner. A refusal
// leaves *fill unwritten, though *otherRow may already be set.
int mprb_eli_check_pivot(EliPass *P, int r, int j, double arj, int setPair, int *fill, int *otherRow) {
  MipPresolveCtx *ctx = P->ctx;
  BbLpData *lp = ctx->lp;
  Check K{P, r, j, arj};
  const std::vector<MpreEntry> &A = P->A, &B = P->B;
  // Row r and column j vanish, and their shared pivot must be counted once: with 3 entries in A
  // and 4 in B the start is 1 - 3 - 4 = -6.
  K.fill = 1 - static_cast<int>(A.size()) - static_cast<int>(B.size());
  *otherRow = -1;
  const int lenR = mprb_eli_row_len(P, r), clsR = lp->rowClass[r];
  int sigmaR = 0;
  // Sign of j in a set row, reversed for class 15 so that both set classes compare directly. Zero
  // means that r is no set row or is too short.
  if (lenR >= 3 && set_class(clsR)) sigmaR = (arj > 0 ? 1 : -1) * (clsR == 15 ? -1 : 1);
  const bool knapR = lenR >= 3 && (clsR == 25 || clsR == 28);
  // Columns of the nonlinear parts stay out of the substitution.
  for (const MpreEntry &e : B)
    if (e.index != j && mprb_eli_nonlinear_col(P, e.index)) return 0;
  std::vector<int> &mark = P->colScratch;
  const int c = static_cast<int>(A.size());
  // With a single other row, one walk over that row replaces the scan of every column of r further
  // down.
  if (c == 2) {
    const int i = A[0].index == r ? A[1].index : A[0].index;
    double aij = A[0].index == r ? A[1].value : A[0].value;
    *otherRow = i;
    mprb_eli_load_row(P, i, &P->W, nullptr);
    // Marks hold the position in B plus one. They turn negative when row i has the column too, so
    // those still positive afterwards are the columns that will fill in.
    for (size_t t = 0; t < B.size(); ++t)
      if (B[t].index != j) mark[B[t].index] = static_cast<int>(t) + 1;
    int outside = 0, outsideOne = 0, lastOne = -1, inB = 0;
    double outsideMin = BB_INF, outsideA = 0.0;
    for (const MpreEntry &e : P->W) {
      const int k = e.index;
      if (k == j) continue;
      if (mark[k] <= 0) {
        ++outside;
        outsideMin = std::min(outsideMin, std::fabs(e.value));
        if (ctx->colCount[k] == 1) ++outsideOne, lastOne = k, outsideA = e.value;
        continue;
      }
      ++inB;
      // For a_ik = 3, a_ij = 2, a_rk = 6 and a_rj = 4 the new value is 3 - 2 * 6 / 4 = 0, which
      // removes a nonzero.
      K.update(i, e.value - aij * B[mark[k] - 1].value / arj, true);
      if (special_class(lp->rowClass[i])) ++K.special;
      mark[k] = -mark[k];
    }
    // Row i with one continuous column singleton beside j and a large right-hand side
    // is brought to a unit coefficient of j first.
    if (!K.refused && outside == 1 && outsideOne == 1 && !mpre_is_int(ctx, lastOne) && inB == 0 &&
        std::fabs(aij) >= 10 && std::fabs(aij) < 1e4 && std::fabs(ctx->rhs[i]) > 1e6 &&
        std::fabs(outsideA) * 1e4 / std::fabs(aij) > 0.99999999) {
      bool smallMul = false;
      for (const MpreEntry &e : B)
        if (e.index != j && std::fabs(e.value / arj) < 0.1) smallMul = true;
      // The scaling stays in the model even if the pivot is refused later. A and W are copies, so
      // they are divided as well, and aij becomes 1 or -1 before the fill-in is measured.
      if (!smallMul) {
        const double f = std::fabs(aij);
        mprb_eli_scale_row(P, i, f);
        for (MpreEntry &e : P->A)
          if (e.index == i) e.value /= f;
        for (MpreEntry &e : P->W) e.value /= f;
        aij /= f;
      }
    }
    // Columns of r that row i lacks come in.
    for (const MpreEntry &e : B) {
      const int k = e.index;
      if (k == j) continue;
      if (mark[k] > 0) K.update(i, -aij * e.value / arj, false);
      // Resets every mark, met or not, before the refusal test, because colScratch must be zero
      // for its next user.
      mark[k] = 0;
    }
    if (K.refused) return 0;
  }
  int nOne = 0, nIntB = 0, nContB = 0, nPosMul = 0;
  mprb_eli_index_A(P, true);
  std::vector<char> visited(A.size(), 0);
  for (const MpreEntry &e : B) {
    const int k = e.index;
    if (k == j) continue;
    nOne += ctx->colCount[k] == 1;
    if (mpre_is_int(ctx, k)) ++nIntB;
    else ++nContB;
    nPosMul += e.value / arj > 0;
    // The tallies above are needed for every column, but the coefficients were already checked if
    // j has just one other row. A refusal skips ahead instead of returning, so that the index map
    // still gets cleared.
    if (*otherRow >= 0 || ctx->colCount[k] <= 0 || K.refused) continue;
    const double mk = e.value / arj;
    std::fill(visited.begin(), visited.end(), 0);
    for (const MpreEntry &ce : lp->colMatrix[k]) {
      const int i = ce.index;
      if (i == r || ce.value == 0.0 || mpre_row_removed(ctx, i)) continue;
      // Tested before the lookup in A, so a row marked 2 blocks the pivot even when j does not
      // appear in it.
      if (P->rowMark[i] == 2) K.refused = true;
      const int pos = P->rowPos[i];
      if (pos == 0) continue;
      K.update(i, ce.value - A[pos - 1].value * mk, true);
      if (special_class(lp->rowClass[i])) ++K.special;
      visited[pos - 1] = 1;
    }
    // Rows of j that column k was not found in receive a new entry.
    for (size_t t = 0; t < A.size(); ++t)
      if (!visited[t] && A[t].index != r) K.update(A[t].index, -A[t].value * mk, false);
  }
  mprb_eli_index_A(P, false);
  if (K.refused) return 0;
  // Structure of j's other rows.
  int up12 = 0, down12 = 0, nonSet = 0, same = 0, opposite = 0, longSet = 0, linked = 0;
  int maxSum = 0, minLen = 1 << 30;
  for (const MpreEntry &e : A) {
    const int i = e.index;
    if (i == r) continue;
    const int cls = lp->rowClass[i], s = lp->rowSense[i], len = mprb_eli_row_len(P, i);
    if (cls == 12 && s != MPRE_SENSE_E) (s * e.value > 0 ? up12 : down12) += 1;
    if (special_class(cls) && cls != 20) ++K.special;
    if (lenR != 2) {
      // A knapsack-type pivot row is accepted only if j's other rows are all of classes 25, 28, 1
      // or 2.
      if (knapR && cls != 25 && cls != 28 && cls != 1 && cls != 2) return 0;
      if (clsR != 1 && clsR != 2 && (cls == 25 || cls == 28)) {
        if (sigmaR == 0) return 0;
        ++linked, ++nonSet;
        continue;
      }
    }
    if (sigmaR != 0) {
      // Rows are sorted by whether j has the same sign as in r, after the class 15 reversal. With
      // j at +1 in a class 3 pivot row, -1 in a class 3 row is opposite, but -1 in a class 15 row
      // is the same.
      if (!set_class(cls)) ++nonSet;
      else if ((e.value > 0 ? 1 : -1) * (cls == 15 ? -1 : 1) == sigmaR) ++same;
      else {
        ++opposite;
        maxSum = std::max(maxSum, len + lenR - 2);
        minLen = std::min(minLen, len);
      }
    } else if (set_class(cls) && len - std::abs(s) > 2) {
      ++longSet;
    }
  }
  const int nB = static_cast<int>(B.size());
  const bool jCont = !mpre_is_int(ctx, j);
  // For a continuous j with several other rows, one integer and one continuous partner pass (1 * 1
  // = 1), but two and one do not. A column singleton among the partners also refuses the pivot.
  if (jCont && c > 2 && nB > 2 && (nOne > 0 || (nIntB > 0 && nContB > 0 && nIntB * nContB >= 2))) return 0;
  if (up12 == 1 && down12 == 1 && jCont && c > 3) return 0;
  if (linked > 0 && ((opposite == 0 && nonSet == 0) || lenR > 3)) return 0;
  if (sigmaR != 0 && (same > 0 || nonSet > 0 || (opposite > 1 && maxSum > 49 && minLen < 49)) && lenR > 2 && c > 2 &&
      (nonSet + opposite + same != c - 1 || opposite == 0) && (lenR > 3 || opposite == 0))
    return 0;
  if (set_class(clsR) && opposite == 0 && c == 2 && lenR > 3 && !setPair) return 0;
  // Long set rows accept a longer pivot row only from class 1, and beyond three columns only if
  // all multipliers share a sign. With five columns there are four multipliers, so 1 to 3 positive
  // ones mean mixed signs.
  if (sigmaR == 0 && longSet > 0 && nB > 2 && (clsR != 1 || (nB > 3 && nPosMul >= 1 && nPosMul <= nB - 2)))
    return 0;
  // Special rows keep only a pivot that writes x_j as a nonnegative combination.
  if (K.special > 0) {
    if (std::fabs(ctx->rhs[r]) >= P->ztol) return 0;
    bool anyPos = false, allPos = true;
    for (const MpreEntry &e : B)
      if (e.index != j) anyPos |= e.value > 0, allPos &= e.value > 0;
    // For example, -2 x_j + y + 4 z = 0 gives x_j = 0.5 y + 2 z and passes; one coefficient of the
    // other sign would bring in a subtraction.
    if (!((allPos && arj < 0) || (!anyPos && arj > 0))) return 0;
  }
  // A pivot row of two columns hands j's bounds to the other one.
  if (nB == 2) {
    const MpreEntry &ke = B[0].index == j ? B[1] : B[0];
    const int k = ke.index;
    const double ark = ke.value, b = ctx->rhs[r];
    const bool kInt = mpre_is_int(ctx, k);
    const double lk = ctx->lb[k], uk = ctx->ub[k], lj = ctx->lb[j], uj = ctx->ub[j];
    const bool kFinite = lk > -BB_ACT_INF && uk < BB_ACT_INF;
    if (!(kFinite && !kInt)) {
      // x_k = (b - a_rj x_j) / a_rk.
      const bool ljFin = lj > -BB_ACT_INF, ujFin = uj < BB_ACT_INF;
      const double vl = (b - arj * lj) / ark, vu = (b - arj * uj) / ark;
      double lo = -BB_INF, hi = BB_INF;
      bool gotLo = false, gotHi = false;
      // The signs decide which bound of j limits k from which side. With 2 x_j + x_k = 10 and x_j
      // in [0, 3], the lower bound gives x_k <= 10 and the upper one x_k >= 4.
      if (arj * ark > 0) {
        if (ljFin) hi = vl, gotHi = true;
        if (ujFin) lo = vu, gotLo = true;
      } else {
        if (ljFin) lo = vl, gotLo = true;
        if (ujFin) hi = vu, gotHi = true;
      }
      if (kInt && ((gotHi && hi > 1e8) || (gotLo && lo < -1e8))) return 0;
      const double ilo = std::max(lo, lk), ihi = std::min(hi, uk);
      // Ranges up to 1000 pass this test. A wider one is refused if it reaches beyond ten times
      // j's own bounds or exceeds 1e6: with uj = 50, an upper end of 2000 is past 500.
      if (ihi - ilo > 1000 && (std::max(lk, 10 * lj) > ilo || ihi > std::min(10 * uj, uk) || ihi - ilo > 1e6))
        return 0;
      // A partner without a bound on one side may not inherit one there that lies beyond 1000 in
      // magnitude.
      if (lk <= -BB_ACT_INF && gotLo && lo < -1000) return 0;
      if (uk >= BB_ACT_INF && gotHi && hi > 1000) return 0;
      if (mprb_eli_nonlinear_col(P, k) && (gotLo || gotHi)) return 0;
    }
  }
  *fill = K.fill;
  return 1;
}
