// Substitution of a free continuous column with two live entries: j is solved from one
// row B (which leaves) and substituted into the other row A, whose entries shared with
// B must cancel exactly, so that A loses them and gains B's other entries.
#include <cmath>
#include <new>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub_groups.h"

namespace {

bool live_col(const MipPresolveCtx *ctx, int c) { return ctx->colCount[static_cast<size_t>(c)] >= 0; }

void clear_marks(const std::vector<MpreEntry> &row, int *colWork) {
  for (const MpreEntry &e : row) colWork[e.index] = 0;
}

}  // namespace

int gub_col_doubleton_substitute(int j, MipPresolveCtx *ctx, MipPresolveCounts *counts, int *colWork,
                                 int *colPos, int r) {
  BbLpData *lp = ctx->lp;
  const double zt = mpre_zero_tol(ctx);
  if ((lp->colFlags[static_cast<size_t>(j)] & BB_COL_NONLINEAR) || ctx->colCount[static_cast<size_t>(j)] != 2 ||
      mpre_is_int(ctx, j))
    return 0;
  int r1 = -1, r2 = -1;
  double c1 = 0.0, c2 = 0.0;
  for (const MpreEntry &e : lp->colMatrix[static_cast<size_t>(j)]) {
    if (e.value == 0.0 || (lp->rowFlags[static_cast<size_t>(e.index)] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)))
      continue;
    if (r1 < 0) r1 = e.index, c1 = e.value;
    else r2 = e.index, c2 = e.value;
  }
  if (r2 < 0) return 0;
  // A absorbs j, B is solved for it; an equality with fewer terms is the one solved.
  int A = r1, B = r2;
  double cA = c1, cB = c2;
  const bool eq1 = lp->rowSense[static_cast<size_t>(r1)] == MPRE_SENSE_E;
  const bool eq2 = lp->rowSense[static_cast<size_t>(r2)] == MPRE_SENSE_E;
  if (eq1 && (!eq2 || lp->termCount[static_cast<size_t>(r1)] < lp->termCount[static_cast<size_t>(r2)]))
    A = r2, B = r1, cA = c2, cB = c1;
  const double rho = cA / cB;
  const std::vector<MpreEntry> &rowA = lp->rowMatrix[static_cast<size_t>(A)];
  for (size_t p = 0; p < rowA.size(); ++p) {
    const MpreEntry &e = rowA[p];
    if (e.value != 0.0 && e.index != j && live_col(ctx, e.index)) colWork[e.index] = static_cast<int>(p + 1);
  }
  // B's other entries: a shared column must cancel, a new one must not be negligible.
  const std::vector<MpreEntry> rowB = lp->rowMatrix[static_cast<size_t>(B)];
  std::vector<int> entering;
  bool ok = true;
  for (const MpreEntry &e : rowB) {
    if (e.value == 0.0 || e.index == j || !live_col(ctx, e.index)) continue;
    const int mark = colWork[e.index];
    if (mark == 0) {
      if (std::fabs(rho * e.value) < 1e-6) {
        ok = false;
        break;
      }
      entering.push_back(e.index);
    } else if (std::fabs(rowA[static_cast<size_t>(mark - 1)].value - rho * e.value) > zt) {
      ok = false;
      break;
    }
  }
  if (!ok || !gub_room_for_entries(ctx, counts, A, entering, 1)) {
    clear_marks(rowA, colWork);
    return 0;
  }
  // The marks stay on A's columns until the end: a marked column of B cancels.
  // The record comes first, so that a failure leaves the model as it was.  It computes
  // j from B, folds j's cost into B's other columns and the objective constant, and
  // removes B with its entries.
  const double rhsB = ctx->rhs[static_cast<size_t>(B)];
  if (!pre_push_row_record(ctx, counts, B, j, 0)) {
    clear_marks(rowA, colWork);
    return MPRE_NO_MEMORY;
  }
  for (const MpreEntry &e : lp->rowMatrix[static_cast<size_t>(r)]) colPos[e.index] = 0;
  const std::vector<MpreEntry> oldA = rowA;
  // j's entry in A goes with the column.
  auto &a = lp->rowMatrix[static_cast<size_t>(A)];
  for (size_t p = 0; p < a.size(); ++p)
    if (a[p].index == j) {
      a.erase(a.begin() + static_cast<std::ptrdiff_t>(p));
      if (counts) counts->nnz -= 1;
      break;
    }
  // The shared entries cancel, B's other entries enter scaled by -rho, in index order.
  for (const MpreEntry &e : rowB) {
    if (e.value == 0.0 || e.index == j || !live_col(ctx, e.index)) continue;
    mpre_set_coef(ctx, counts, A, e.index, colWork[e.index] != 0 ? 0.0 : -rho * e.value);
  }
  clear_marks(oldA, colWork);
  ctx->rhs[static_cast<size_t>(A)] -= rho * rhsB;
  lp->rowClass[static_cast<size_t>(A)] = ROWCLASS_MIXED;
  lp->rowFlags[static_cast<size_t>(A)] |= BB_ROW_INEXACT;
  return 2;
}

// The nonzero budget of the working copy is its loaded nonzeros and its room for
// added ones.  The vectors are reserved before anything is written, so that the
// inserts that follow cannot fail.
bool gub_room_for_entries(MipPresolveCtx *ctx, MipPresolveCounts *counts, int A, const std::vector<int> &entering,
                          int spare) {
  const long long budget = static_cast<long long>(ctx->nzL) + ctx->XNZ;
  const long long used = counts ? counts->nnz : 0;
  if (budget - used < static_cast<long long>(entering.size()) + spare) return false;
  try {
    BbLpData *lp = ctx->lp;
    auto &row = lp->rowMatrix[static_cast<size_t>(A)];
    row.reserve(row.size() + entering.size());
    for (int c : entering) {
      auto &col = lp->colMatrix[static_cast<size_t>(c)];
      col.reserve(col.size() + 1);
    }
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}
