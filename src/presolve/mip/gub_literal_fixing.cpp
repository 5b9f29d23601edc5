// Literal fixing between two set rows and the extension of a set row by literals.
// A set row of class 15 is stored negated (orientation -1), one of class 3 is not;
// column j enters a row as x_j when the coefficient times the orientation is positive
// and as 1 - x_j otherwise.  Fixing a literal to 0 moves its column to the bound that
// makes the literal 0 and takes the column out of the model with its undo record.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/dup.h"
#include "presolve/mip/gub.h"

namespace {

// The literal of column j whose coefficient times the orientation is as is set to 0;
// 1, or 3 when the undo record cannot be pushed.
int fix_literal_zero(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, double as, int *marks,
                     int *listCount, int *list) {
  if (gub_set_literal(ctx, counts, j, as, 0) != 1) return MPRE_NO_MEMORY;
  marks[j] = 0;
  list[(*listCount)++] = j;
  return 1;
}

// A fixing takes its column out of the rows, which moves the later entries of r1: its
// live columns get their marks -(p + 1) again.
void remark_first(const MipPresolveCtx *ctx, int r1, int *marks) {
  const auto &row = ctx->lp->rowMatrix[static_cast<size_t>(r1)];
  for (size_t p = 0; p < row.size(); ++p)
    if (ctx->colCount[static_cast<size_t>(row[p].index)] >= 0) marks[row[p].index] = -static_cast<int>(p + 1);
}

}  // namespace

int gub_set_literal(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, double as, int value) {
  // x_j at 1 makes a positive literal 1; a complement is 1 with x_j at 0.
  const bool up = (as > 0) == (value != 0);
  const double v = up ? ctx->ub[j] : ctx->lb[j];
  if (up) mpre_set_lb(ctx, j, v);
  else mpre_set_ub(ctx, j, v);
  return gub_fix(ctx, counts, j, v) == 1 ? 1 : MPRE_NO_MEMORY;
}

int gub_live_length(const MipPresolveCtx *ctx, int r) {
  int n = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(r)])
    n += e.value != 0.0 && ctx->colCount[static_cast<size_t>(e.index)] >= 0;
  return n;
}

int gub_fix_shared_literals(int r1, int r2, MipPresolveCtx *ctx, MipPresolveCounts *counts, int *marks,
                            int *listCount, int *list) {
  const double s1 = gub_set_row_sign(ctx, r1), s2 = gub_set_row_sign(ctx, r2);
  // A fixing takes the column out of r1 and r2: walk a copy of r2.
  const std::vector<MpreEntry> second = ctx->lp->rowMatrix[static_cast<size_t>(r2)];
  const std::vector<MpreEntry> &first = ctx->lp->rowMatrix[static_cast<size_t>(r1)];
  std::vector<int> same;
  int result = 0;
  for (const MpreEntry &e : second) {
    if (!gub_entry_usable(ctx, e) || marks[e.index] >= 0) continue;
    result = 1;
    const double a1 = first[static_cast<size_t>(-marks[e.index] - 1)].value;
    if (e.value * s1 * s2 * a1 > 0) same.push_back(e.index);
  }
  // The positions in r1 stay valid until the first fixing; the values to fix come
  // from r2's copy.
  for (int j : same) {
    double b = 0.0;
    for (const MpreEntry &e : second)
      if (e.index == j) b = e.value;
    if (ctx->colCount[static_cast<size_t>(j)] < 0) continue;
    const int s = fix_literal_zero(ctx, counts, j, b * s2, marks, listCount, list);
    if (s != 1) return s;
  }
  if (!same.empty()) remark_first(ctx, r1, marks);
  return result;
}

int gub_fix_first_only_literals(int r1, int r2, MipPresolveCtx *ctx, MipPresolveCounts *counts, int *marks,
                                int *listCount, int *list) {
  const double s1 = gub_set_row_sign(ctx, r1);
  const std::vector<MpreEntry> &second = ctx->lp->rowMatrix[static_cast<size_t>(r2)];
  std::vector<int> shared;
  for (const MpreEntry &e : second)
    if (gub_entry_usable(ctx, e) && marks[e.index] < 0) marks[e.index] = -marks[e.index], shared.push_back(e.index);
  const std::vector<MpreEntry> first = ctx->lp->rowMatrix[static_cast<size_t>(r1)];
  int result = 0;
  for (const MpreEntry &e : first) {
    if (!gub_entry_usable(ctx, e) || marks[e.index] >= 0) continue;
    const int s = fix_literal_zero(ctx, counts, e.index, e.value * s1, marks, listCount, list);
    if (s != 1) return s;
    result = 1;
  }
  for (int j : shared)
    if (marks[j] > 0) marks[j] = -marks[j];
  if (result) remark_first(ctx, r1, marks);
  return result;
}

int gub_fix_second_only_literals(int, int r2, MipPresolveCtx *ctx, MipPresolveCounts *counts, int *marks,
                                 int *listCount, int *list) {
  const double s2 = gub_set_row_sign(ctx, r2);
  const std::vector<MpreEntry> second = ctx->lp->rowMatrix[static_cast<size_t>(r2)];
  int result = 0;
  for (const MpreEntry &e : second) {
    if (!gub_entry_usable(ctx, e) || marks[e.index] < 0) continue;
    const int s = fix_literal_zero(ctx, counts, e.index, e.value * s2, marks, listCount, list);
    if (s != 1) return s;
    result = 1;
  }
  return result;
}

int gub_row_add_literals(MipPresolveCtx *ctx, int r, int *marks, int *lits, int n, MipPresolveCounts *counts) {
  BbLpData *lp = ctx->lp;
  auto &row = lp->rowMatrix[static_cast<size_t>(r)];
  if (n < 0) return 0;
  if (n > 1) std::qsort(lits, static_cast<size_t>(n), sizeof(int), mprb_cmp_literal_abs);
  // Refuse a list that would break the row: a removed, repeated or present column.
  for (int k = 0; k < n; ++k) {
    const int j = lits[k] >= 0 ? lits[k] : -1 - lits[k];
    if (j >= ctx->n || ctx->colCount[static_cast<size_t>(j)] < 0) return 0;
    if (k > 0 && j == (lits[k - 1] >= 0 ? lits[k - 1] : -1 - lits[k - 1])) return 0;
    for (const MpreEntry &e : row)
      if (e.index == j) return 0;
  }
  // Room in both copies first, so that the two always hold the same entries.
  try {
    row.reserve(row.size() + static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      auto &col = lp->colMatrix[static_cast<size_t>(lits[k] >= 0 ? lits[k] : -1 - lits[k])];
      col.reserve(col.size() + 1);
    }
  } catch (const std::bad_alloc &) {
    return 0;
  }
  const double s = gub_set_row_sign(ctx, r);
  // The live entries first; zero entries and those of removed columns leave the row.
  // They are not live, so no count follows.
  for (size_t p = row.size(); p-- > 0;) {
    const MpreEntry e = row[p];
    if (e.value != 0.0 && ctx->colCount[static_cast<size_t>(e.index)] >= 0) continue;
    row.erase(row.begin() + static_cast<long>(p));
    auto &col = lp->colMatrix[static_cast<size_t>(e.index)];
    col.erase(std::remove_if(col.begin(), col.end(), [r](const MpreEntry &f) { return f.index == r; }), col.end());
  }
  lp->rowFlags[static_cast<size_t>(r)] |= BB_ROW_INEXACT;
  for (int k = 0; k < n; ++k) {
    const int sigma = lits[k] >= 0 ? 1 : -1;
    const int j = sigma > 0 ? lits[k] : -1 - lits[k];
    mpre_set_coef(ctx, counts, r, j, s * sigma);
    if (sigma < 0) ctx->rhs[static_cast<size_t>(r)] -= s;
    if (!lp->termCount.empty()) lp->termCount[static_cast<size_t>(r)] += 1;
  }
  if (marks)
    for (size_t p = 0; p < row.size(); ++p)
      if (row[p].value != 0.0 && ctx->colCount[static_cast<size_t>(row[p].index)] >= 0)
        marks[row[p].index] = -static_cast<int>(p + 1);
  return 1;
}
