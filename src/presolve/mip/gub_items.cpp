// GUB items: the cliques of binaries of the working copy.  Every live set row is one
// item; in a class-6 row the key column (the first binary with a coefficient other
// than +-1) forms one item with each unit binary of the row.  Per binary column the
// items that hold it are listed in increasing item order.
#include <cmath>

#include "presolve/mip/gub.h"
#include "mip/prop/row_class.h"

namespace {

bool binary(const MipPresolveCtx *ctx, int j) {
  return ctx->colCount[j] >= 0 && mpre_is_int(ctx, j) && ctx->lb[j] == 0.0 && ctx->ub[j] == 1.0;
}

int key_column(const MipPresolveCtx *ctx, int r) {
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.value != 0.0 && std::fabs(e.value) != 1.0 && binary(ctx, e.index)) return e.index;
  return -1;
}

bool unit_binary(const MipPresolveCtx *ctx, const MpreEntry &e) {
  return std::fabs(e.value) == 1.0 && binary(ctx, e.index);
}

bool live_row(const MipPresolveCtx *ctx, int r) { return !(ctx->lp->rowFlags[r] & BB_ROW_REMOVED); }

}  // namespace

int gub_items_build(const MipPresolveCtx *ctx, int *total, std::vector<int> *itemRow,
                    std::vector<int> *colItemBegin) {
  const BbLpData *lp = ctx->lp;
  itemRow->clear();
  colItemBegin->assign(static_cast<size_t>(ctx->n) + 1, 0);
  std::vector<int> &cb = *colItemBegin;
  *total = 0;
  for (int r = 0; r < ctx->m; ++r) {
    if (!live_row(ctx, r)) continue;
    const int cls = lp->rowClass[r];
    if (cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP) {
      itemRow->push_back(r);
      for (const MpreEntry &e : lp->rowMatrix[r])
        if (unit_binary(ctx, e)) cb[e.index + 1] += 1, *total += 1;
    } else if (cls == ROWCLASS_BIN_VUB) {
      const int y = key_column(ctx, r);
      if (y < 0) continue;
      int items = 0;
      for (const MpreEntry &e : lp->rowMatrix[r])
        if (unit_binary(ctx, e)) itemRow->push_back(-1 - r), cb[e.index + 1] += 1, ++items;
      cb[y + 1] += items;
      *total += 2 * items;
    }
  }
  for (int j = 0; j < ctx->n; ++j) cb[j + 1] += cb[j];
  return static_cast<int>(itemRow->size());
}

void gub_items_fill(const MipPresolveCtx *ctx, const std::vector<int> &itemRow,
                    std::vector<int> *colItemBegin, std::vector<int> *colItems) {
  const BbLpData *lp = ctx->lp;
  std::vector<int> &cb = *colItemBegin;
  colItems->assign(static_cast<size_t>(cb[ctx->n]), 0);
  // cb[j + 1] serves as the insertion point of column j while the items are entered.
  for (int j = ctx->n; j > 0; --j) cb[j] = cb[j - 1];
  cb[0] = 0;
  const int K = static_cast<int>(itemRow.size());
  for (int k = 0; k < K;) {
    const int code = itemRow[k];
    if (code >= 0) {
      for (const MpreEntry &e : lp->rowMatrix[code])
        if (unit_binary(ctx, e)) (*colItems)[cb[e.index + 1]++] = k;
      ++k;
      continue;
    }
    // The run of items of class-6 row r: one per unit binary, in row order.
    const int r = -1 - code, y = key_column(ctx, r);
    int run = 0, given = 0;
    while (k + run < K && itemRow[k + run] == code) ++run;
    for (const MpreEntry &e : lp->rowMatrix[r]) {
      if (given == run || y < 0 || !unit_binary(ctx, e)) continue;
      (*colItems)[cb[e.index + 1]++] = k + given;
      (*colItems)[cb[y + 1]++] = k + given;
      ++given;
    }
    k += run;
  }
}

int gub_vub_links_build(const MipPresolveCtx *ctx, std::vector<int> *vubLink, const std::vector<int> &colItemBegin) {
  const BbLpData *lp = ctx->lp;
  const double tol = mpre_zero_tol(ctx);
  vubLink->assign(static_cast<size_t>(ctx->n) + 1, 0);
  std::vector<int> &link = *vubLink;
  auto items_of = [&](int y) { return colItemBegin[y + 1] - colItemBegin[y]; };
  int linked = 0;
  for (int r = 0; r < ctx->m; ++r) {
    const int s = lp->rowSense[r], cls = lp->rowClass[r];
    if (!live_row(ctx, r) || (s != MPRE_SENSE_L && s != MPRE_SENSE_G)) continue;
    if (cls != ROWCLASS_SWITCH && cls != ROWCLASS_VARBOUND && cls != ROWCLASS_SWITCH_TIGHT &&
        cls != ROWCLASS_SWITCH_LOOSE)
      continue;
    int y = -1;
    double ay = 0.0;
    bool reject = false;
    for (const MpreEntry &e : lp->rowMatrix[r]) {
      const int j = e.index;
      if (e.value == 0.0 || ctx->colCount[j] < 0) continue;
      if (ctx->lb[j] != 0.0) reject = true;
      else if (mpre_is_int(ctx, j) && ctx->ub[j] == 1.0) {
        if (y >= 0) reject = true;
        y = j, ay = e.value;
      } else if (ctx->ub[j] > 1e7 || s * e.value < 0) {
        reject = true;
      }
      if (reject) break;
    }
    if (reject || y < 0 || items_of(y) == 0) continue;
    const double c = s * ay, b = ctx->rhs[r];
    int lit;
    if (c < 0 && std::fabs(b) <= tol) lit = y + 1;        // the others only when y = 1
    else if (c > 0 && std::fabs(b - ay) <= tol) lit = -(y + 1);  // only when y = 0
    else continue;
    for (const MpreEntry &e : lp->rowMatrix[r]) {
      const int x = e.index;
      if (x == y || e.value == 0.0 || ctx->colCount[x] < 0) continue;
      if (link[x] == 0) {
        link[x] = lit;
        ++linked;
      } else if (items_of(y) > items_of(std::abs(link[x]) - 1)) {
        link[x] = lit;
      }
    }
  }
  return linked;
}
