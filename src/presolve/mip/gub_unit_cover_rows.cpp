// Unit rows and cover rows against the equality set rows they contain (all of their
// columns, or all but one).  A cover row that such a set row implies goes, literals of
// it that cannot matter leave, and in the marked pass the set row's literals in it are
// replaced by the complement of its one missing column.  A row of unit coefficients
// takes a multiple of such a set row that cancels their shared entries.
#include <cmath>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub_groups.h"

namespace {

struct Scan {
  int agree = 0, oppose = 0, missing = 0, count = 0, m = -1;
  double am = 0.0;  // R's coefficient of the missing column
};

double coef_in(const MipPresolveCtx *ctx, int r, int j) {
  for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(r)])
    if (e.index == j) return e.value;
  return 0.0;
}

bool open_col(const MipPresolveCtx *ctx, int j) {
  return ctx->colCount[static_cast<size_t>(j)] >= 0 && ctx->lb[j] != ctx->ub[j];
}

// R's entries on live, open columns against r (sign s on the agreement test).
Scan scan(const MipPresolveCtx *ctx, const GubItemLists &L, int r, int R, double s) {
  Scan c;
  for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(R)]) {
    if (e.value == 0.0 || !open_col(ctx, e.index)) continue;
    ++c.count;
    if (L.colPos[e.index] < 0) {
      if (e.value * s * coef_in(ctx, r, e.index) > 0) ++c.agree;
      else ++c.oppose;
    } else {
      ++c.missing;
      c.m = e.index;
      c.am = e.value;
    }
  }
  return c;
}

// The live entries of R, counted as its activity terms (R is an equality).
int live_terms(const MipPresolveCtx *ctx, int R) {
  int t = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(R)])
    t += e.value != 0.0 && ctx->colCount[static_cast<size_t>(e.index)] >= 0;
  return t;
}

bool usable_item(const MipPresolveCtx *ctx, const GubItemLists &L, int it, int r) {
  const int R = L.itemRow[it];
  return R >= 0 && R != r && !mpre_row_removed(ctx, R) && L.itemHits[it] > 0;
}

// Column j left r: the hits of its valid items drop.
void drop_hits(const MipPresolveCtx *ctx, const GubItemLists &L, int j, int r) {
  for (int t = L.colItemBegin[j]; t < L.colItemBegin[j + 1]; ++t) {
    const int it = L.colItems[t], code = L.itemRow[it], R = code >= 0 ? code : -1 - code;
    if (R == r || mpre_row_removed(ctx, R)) continue;
    const int cls = ctx->lp->rowClass[static_cast<size_t>(R)];
    if (cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP || cls == ROWCLASS_BIN_VUB ||
        cls == ROWCLASS_BIN_VUB_COMP)
      L.itemHits[it] -= 1;
  }
}

// Entry j of r goes (both copies), with its kind.
void drop_entry(MipPresolveCtx *ctx, MipPresolveCounts *counts, const GubItemLists &L, int r, int j) {
  const auto &row = ctx->lp->rowMatrix[static_cast<size_t>(r)];
  for (size_t p = 0; p < row.size(); ++p)
    if (row[p].index == j) {
      if (L.entryKind && p < L.entryKind->size()) L.entryKind->erase(L.entryKind->begin() + static_cast<std::ptrdiff_t>(p));
      break;
    }
  mpre_set_coef(ctx, counts, r, j, 0.0);
}

// Column j enters r with value v at its place, with kind 0.
void add_entry(MipPresolveCtx *ctx, MipPresolveCounts *counts, const GubItemLists &L, int r, int j, double v) {
  mpre_set_coef(ctx, counts, r, j, v);
  const auto &row = ctx->lp->rowMatrix[static_cast<size_t>(r)];
  for (size_t p = 0; p < row.size(); ++p)
    if (row[p].index == j && L.entryKind && p <= L.entryKind->size())
      L.entryKind->insert(L.entryKind->begin() + static_cast<std::ptrdiff_t>(p), 0);
}

// The position marks of r's live columns after its entries moved.
void remark(const MipPresolveCtx *ctx, const GubItemLists &L, int r) {
  const auto &row = ctx->lp->rowMatrix[static_cast<size_t>(r)];
  for (size_t p = 0; p < row.size(); ++p)
    if (L.colPos[row[p].index] < 0) L.colPos[row[p].index] = -static_cast<int>(p + 1);
}

int remove_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, const GubItemLists &L, int r) {
  for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(r)]) L.colPos[e.index] = 0;
  pre_remove_row(ctx, r, counts);
  return 2;
}

}  // namespace

int gub_covering_row_reduce(int r, MipPresolveCtx *ctx, MipPresolveCounts *counts, const GubItemLists &L,
                            int marked, int *markedRows, int *rewritten) {
  BbLpData *lp = ctx->lp;
  const int cls = lp->rowClass[static_cast<size_t>(r)];
  if (cls != ROWCLASS_SETCOVER && cls != ROWCLASS_SETCOVER_COMP) return 0;
  const double sigma = cls == ROWCLASS_SETCOVER ? 1.0 : -1.0;
  for (int t = 0; t < L.nItems; ++t) {
    const int it = L.items[t];
    if (!usable_item(ctx, L, it, r)) continue;
    const int R = L.itemRow[it];
    if (lp->rowSense[static_cast<size_t>(R)] != MPRE_SENSE_E) continue;
    const int terms = live_terms(ctx, R);
    if (!(terms > 2 && terms <= L.itemHits[it] + 1)) continue;
    const double sR = lp->rowClass[static_cast<size_t>(R)] == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0;
    const double s = sR * sigma;
    const Scan c = scan(ctx, L, r, R, s);
    if (c.oppose >= 2 || (c.oppose == 0 && c.missing == 0)) return remove_row(ctx, counts, L, r);
    if (c.oppose == 1 && c.agree >= 1 && !marked) {
      // When an agreeing literal is 1 the opposing one is 1 too: the agreeing ones go.
      std::vector<int> gone;
      for (const MpreEntry &e : lp->rowMatrix[static_cast<size_t>(R)])
        if (e.value != 0.0 && open_col(ctx, e.index) && L.colPos[e.index] < 0 &&
            e.value * s * coef_in(ctx, r, e.index) > 0)
          gone.push_back(e.index);
      for (int j : gone) {
        if (sigma * coef_in(ctx, r, j) < 0) ctx->rhs[static_cast<size_t>(r)] += sigma;
        drop_entry(ctx, counts, L, r, j);
        L.colPos[j] = 0;
        drop_hits(ctx, L, j, r);
      }
      lp->rowFlags[static_cast<size_t>(r)] |= BB_ROW_INEXACT;
      remark(ctx, L, r);
      return 1;
    }
    if (c.oppose == 0 && c.missing == 1) {
      if (!marked) {
        lp->rowFlags[static_cast<size_t>(r)] |= GUB_ROW_MARKED;
        if (markedRows) *markedRows += 1;
        continue;
      }
      // R's literals in r are one minus the missing literal: r takes its complement.
      std::vector<int> gone;
      for (const MpreEntry &e : lp->rowMatrix[static_cast<size_t>(R)])
        if (e.value != 0.0 && open_col(ctx, e.index) && L.colPos[e.index] < 0) gone.push_back(e.index);
      for (int j : gone) {
        drop_entry(ctx, counts, L, r, j);
        L.colPos[j] = 0;
      }
      ctx->rhs[static_cast<size_t>(r)] -= s * ctx->rhs[static_cast<size_t>(R)];
      add_entry(ctx, counts, L, r, c.m, -s * c.am);
      L.colPos[c.m] = -1;
      lp->rowFlags[static_cast<size_t>(r)] |= BB_ROW_INEXACT;
      remark(ctx, L, r);
      *rewritten = 1;
      return 0;
    }
  }
  return 0;
}

int gub_unit_row_aggregate(int r, MipPresolveCtx *ctx, MipPresolveCounts *counts, const GubItemLists &L, int marked,
                           int *rewritten) {
  BbLpData *lp = ctx->lp;
  if (lp->rowClass[static_cast<size_t>(r)] != ROWCLASS_BIN_UNIT) return 0;
  const double tol = mpre_zero_tol(ctx);
  int changed = 0;
  for (int t = 0; t < L.nItems; ++t) {
    const int it = L.items[t];
    if (!usable_item(ctx, L, it, r)) continue;
    const int R = L.itemRow[it];
    const int sense = lp->rowSense[static_cast<size_t>(R)];
    const int terms = live_terms(ctx, R);
    if (terms + std::abs(sense) > L.itemHits[it] + 1) continue;
    const int cls = lp->rowClass[static_cast<size_t>(R)];
    if (sense != MPRE_SENSE_E || (cls != ROWCLASS_SETPACK && cls != ROWCLASS_SETPACK_COMP)) continue;
    const Scan c = scan(ctx, L, r, R, 1.0);
    int agreeAll = terms;
    if (c.missing == 1) {
      agreeAll = terms - 1;
      if (terms < 3 || marked || (c.agree != 0 && c.agree != agreeAll)) continue;
      if (!gub_room_for_entries(ctx, counts, r, {c.m}, 1)) continue;
    } else if (c.missing > 1) {
      continue;
    }
    const double mu = 2 * c.agree > agreeAll ? -1.0 : 1.0;
    // The shared entries take mu times R's coefficient; those that cancel leave.
    std::vector<MpreEntry> shared;
    for (const MpreEntry &e : lp->rowMatrix[static_cast<size_t>(R)])
      if (e.value != 0.0 && open_col(ctx, e.index) && L.colPos[e.index] < 0) shared.push_back(e);
    for (const MpreEntry &e : shared) {
      const double nv = mu * e.value + coef_in(ctx, r, e.index);
      if (std::fabs(nv) > tol) {
        mpre_set_coef(ctx, counts, r, e.index, nv);
        if (std::fabs(nv) != 1.0) lp->rowClass[static_cast<size_t>(r)] = ROWCLASS_BIN_KNAP;
        continue;
      }
      drop_entry(ctx, counts, L, r, e.index);
      if (c.missing == 0 && !marked) {
        L.colPos[e.index] = 0;
        drop_hits(ctx, L, e.index, r);
      }
    }
    if (c.missing == 1) {
      add_entry(ctx, counts, L, r, c.m, mu * c.am);
      *rewritten = 1;
      for (const MpreEntry &e : shared) L.colPos[e.index] = 0;
      L.colPos[c.m] = -1;
    }
    remark(ctx, L, r);
    lp->rowFlags[static_cast<size_t>(r)] |= BB_ROW_INEXACT;
    ctx->rhs[static_cast<size_t>(r)] += mu * ctx->rhs[static_cast<size_t>(R)];
    changed = 1;
    const auto &row = lp->rowMatrix[static_cast<size_t>(r)];
    int live = 0, col = -1;
    for (const MpreEntry &e : row)
      if (e.value != 0.0 && ctx->colCount[static_cast<size_t>(e.index)] >= 0) {
        if (col < 0) col = e.index;
        ++live;
      }
    if (live == 1 && !marked) {
      // r is a bound of its one column now: the rows of that column are examined.
      const std::vector<MpreEntry> rows = lp->colMatrix[static_cast<size_t>(col)];
      const int st = pre_row_reductions(ctx, counts, -1, rows, 20);
      if (st < 0 || st > 2) return st;
      if (st != 0) return 2;
    }
    if (c.missing == 1) return 2;
    if (lp->rowClass[static_cast<size_t>(r)] != ROWCLASS_BIN_UNIT || marked) break;
  }
  return changed;
}
