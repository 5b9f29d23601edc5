// The conflict-graph pair step 'sgc': each live binary x_j with conflict-graph
// neighbours is confronted, neighbour by neighbour, with the rows it shares with them.
// What the edges alone prove (fixings, equal or complementary pairs) comes first; then
// each row holding both columns is read through the pair tables; then the set rows the
// neighbours fill and the tightening of j's rows.  Equal and complementary pairs are
// substituted out at the end, at most SGC_MAX_PAIRS in one call.
#include <algorithm>
#include <new>
#include <vector>

#include "mip/prop/row_class.h"
#include "presolve/mip/gub_sgc.h"

double sgc_coef_j(SgcRun *R, int i) {
  const auto &col = R->ctx->lp->colMatrix[static_cast<size_t>(R->j)];
  const int p = R->pos[static_cast<size_t>(i)] - 1;
  if (p >= 0 && p < static_cast<int>(col.size()) && col[static_cast<size_t>(p)].index == i)
    return col[static_cast<size_t>(p)].value;
  // Entries that left column j moved the later ones: find the row again.
  for (size_t q = 0; q < col.size(); ++q)
    if (col[q].index == i) {
      if (p >= 0) R->pos[static_cast<size_t>(i)] = static_cast<int>(q) + 1;
      return col[q].value;
    }
  return 0.0;
}

SgcKind sgc_row_kind(SgcRun *R, int i, int *rho) {
  const size_t r = static_cast<size_t>(i);
  if (R->kindEpoch[r] != R->epoch) {
    const MipPresolveCtx *ctx = R->ctx;
    const int cls = ctx->lp->rowClass[r];
    SgcKind kind = SGC_GENERAL;
    int o = 1;
    // A class is trusted only while the row still has the literal form of that class.
    if (cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP) {
      o = gub_set_row_orientation(ctx, i);
      if (o != 0) kind = SGC_SET;
    } else if ((cls == ROWCLASS_SETCOVER || cls == ROWCLASS_SETCOVER_COMP) && ctx->lp->rowSense[r] != MPRE_SENSE_E) {
      o = gub_cover_row_orientation(ctx, i);
      if (o == (cls == ROWCLASS_SETCOVER ? 1 : -1)) kind = SGC_COVER;
    }
    R->kindEpoch[r] = R->epoch;
    R->kindOf[r] = static_cast<signed char>(kind);
    R->kindRho[r] = static_cast<signed char>(kind == SGC_GENERAL ? 1 : o);
  }
  *rho = R->kindRho[r];
  return static_cast<SgcKind>(R->kindOf[r]);
}

int sgc_fix(SgcRun *R, int k, double v) {
  MipPresolveCtx *ctx = R->ctx;
  // A column gone, or moved off the value by a reduction since, is left as it is.
  if (ctx->colCount[static_cast<size_t>(k)] < 0 || v < ctx->lb[k] || v > ctx->ub[k]) return 1;
  if (gub_fix(ctx, R->counts, k, v) != 1) return MPRE_NO_MEMORY;
  R->changed = 1;
  sgc_touch(R);
  return 1;
}

void sgc_pend_fix(SgcRun *R, int k, double v) {
  if (R->fixCol < 0) R->fixCol = k, R->fixVal = v;
}

void sgc_flag(SgcRun *R, int kind) {
  if (!R->flag) R->flag = kind;
}

namespace {

void run_init(SgcRun *R, MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  R->ctx = ctx;
  R->counts = counts;
  R->g = ctx->conflicts;
  R->N = R->g->n;
  R->tau = mpre_feas_tol(ctx);
  R->zeta = mpre_zero_tol(ctx);
  const size_t m = static_cast<size_t>(ctx->m), n = static_cast<size_t>(ctx->n);
  R->pos.assign(m, 0);
  R->sideX.assign(m, 0);
  R->sideNX.assign(m, 0);
  R->setCount.assign(m, 0);
  R->kindEpoch.assign(m, 0);
  R->kindOf.assign(m, 0);
  R->kindRho.assign(m, 0);
  R->bits.assign(n, 0);
}

// A column-singleton reduction of column k once its live count has dropped to 1; 0, or
// a failing status.
int singleton(SgcRun *R, int k) {
  const int s = pre_col_singleton(R->ctx, R->counts, k, 0);
  if (s < 0 || s > 2) return s;
  if (s > 0) {
    R->changed = 1;
    sgc_touch(R);
  }
  return 0;
}

// Neighbour c of column j: the edges' own deductions, then the rows holding c; 0, or a
// failing status.
int treat_neighbour(SgcRun *R, int c) {
  MipPresolveCtx *ctx = R->ctx;
  const int j = R->j, B = R->bits[static_cast<size_t>(c)];
  R->fixCol = -1, R->flag = 0, R->edgeBit = 0;
  if ((B & SGC_B2) && (B & SGC_B4)) sgc_pend_fix(R, j, 0.0);
  else if ((B & SGC_B2) && (B & SGC_B8)) sgc_pend_fix(R, c, 0.0);
  else if ((B & SGC_B2) && (B & SGC_B16)) sgc_flag(R, SGC_COMPLEMENT);
  else if ((B & SGC_B4) && (B & SGC_B8)) sgc_flag(R, SGC_EQUAL);
  else if ((B & SGC_B4) && (B & SGC_B16)) sgc_pend_fix(R, c, 1.0);
  else if ((B & SGC_B8) && (B & SGC_B16)) sgc_pend_fix(R, j, 1.0);
  const int nj = ctx->colCount[static_cast<size_t>(j)], nc = ctx->colCount[static_cast<size_t>(c)];
  if (R->fixCol < 0) {
    // Rows of c change only where c's own rows are edited; a copy keeps the walk steady.
    const std::vector<MpreEntry> rows = ctx->lp->colMatrix[static_cast<size_t>(c)];
    for (const MpreEntry &e : rows) {
      const int i = e.index;
      if (i >= ctx->m || e.value == 0.0 || mpre_row_removed(ctx, i)) continue;
      if (!R->pos[static_cast<size_t>(i)]) {
        const int cls = ctx->lp->rowClass[static_cast<size_t>(i)];
        if ((cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP) && R->setCount[static_cast<size_t>(i)]++ == 0)
          R->setList.push_back(i);
        continue;
      }
      if (B & (SGC_B2 | SGC_B4)) ++R->sideX[static_cast<size_t>(i)];
      if (B & (SGC_B8 | SGC_B16)) ++R->sideNX[static_cast<size_t>(i)];
      // A pair is read against its rows once, from the smaller column.
      if (j > c) continue;
      const double a = sgc_coef_j(R, i);
      if (a == 0.0) continue;
      int rho = 1;
      const SgcKind kind = sgc_row_kind(R, i, &rho);
      const int end = kind == SGC_SET     ? sgc_set_row_pair(R, i, c, a, e.value, B, rho)
                      : kind == SGC_COVER ? sgc_cover_row_pair(R, i, c, a, e.value, B, rho)
                                          : sgc_general_row_pair(R, i, c, a, e.value, B);
      if (end) break;
    }
  }
  // Columns the scan left with one entry.
  for (const int k : {j, c}) {
    const int before = k == j ? nj : nc;
    if (ctx->colCount[static_cast<size_t>(k)] == before || ctx->colCount[static_cast<size_t>(k)] != 1) continue;
    if (const int s = singleton(R, k)) return s;
    if (ctx->colCount[static_cast<size_t>(k)] < 0 && R->fixCol == k) R->fixCol = -1;
  }
  if (R->fixCol >= 0) return sgc_fix(R, R->fixCol, R->fixVal) == 1 ? 0 : MPRE_NO_MEMORY;
  if (!R->flag) {
    // The first edge a set row states goes from the graph.
    const int N = R->N;
    if (R->edgeBit & SGC_B2) cgraph_delete_edge(R->g, j, c);
    else if (R->edgeBit & SGC_B4) cgraph_delete_edge(R->g, j, c + N);
    else if (R->edgeBit & SGC_B8) cgraph_delete_edge(R->g, j + N, c);
    else if (R->edgeBit & SGC_B16) cgraph_delete_edge(R->g, j + N, c + N);
  } else {
    R->subst.push_back(R->flag == SGC_EQUAL ? c : -1 - c);
  }
  return 0;
}

bool cone_column(const MipPresolveCtx *ctx, int k) {
  const auto &f = ctx->lp->colFlags;
  return static_cast<size_t>(k) < f.size() && (f[k] & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER));
}

// The substitution pairs of column j, while the call has room for them.
void record_pairs(SgcRun *R) {
  const MipPresolveCtx *ctx = R->ctx;
  const int j = R->j;
  if (ctx->colCount[static_cast<size_t>(j)] > 0)
    for (const int s : R->subst) {
      const int c = s >= 0 ? s : -1 - s;
      if (static_cast<int>(R->pairs.size()) >= SGC_MAX_PAIRS || ctx->colCount[static_cast<size_t>(c)] <= 0 ||
          cone_column(ctx, j) || cone_column(ctx, c))
        continue;
      // The edges alone give the same pair again from c's side: one record will do.
      const long long key = static_cast<long long>(std::min(j, c)) * ctx->n + std::max(j, c);
      if (!R->recorded.insert(key).second) continue;
      R->pairs.push_back(SgcPair{j, c, s >= 0 ? SGC_EQUAL : SGC_COMPLEMENT});
    }
  R->subst.clear();
}

// Column j with its neighbours; 0, or a failing status.
int treat_column(SgcRun *R, int j) {
  MipPresolveCtx *ctx = R->ctx;
  const ConflictGraph *g = R->g;
  if (g->head[j] < 0 && g->head[j + g->n] < 0) return 0;
  R->j = j;
  // Relation bits: x_j's neighbours give 2 (x_c) or 4 (~x_c), ~x_j's 8 or 16.
  for (int side = 0; side < 2; ++side)
    for (int s = g->head[side == 0 ? j : j + g->n]; s != -1; s = g->next[s]) {
      const int t = g->target[s];
      const int c = t < g->n ? t : t - g->n;
      if (c == j || !gub_is_binary(ctx, c)) continue;
      const int bit = side == 0 ? (t < g->n ? SGC_B2 : SGC_B4) : (t < g->n ? SGC_B8 : SGC_B16);
      if (!R->bits[static_cast<size_t>(c)]) R->nbrs.push_back(c);
      R->bits[static_cast<size_t>(c)] |= bit;
    }
  if (R->nbrs.empty()) return 0;
  const auto &col = ctx->lp->colMatrix[static_cast<size_t>(j)];
  for (size_t p = 0; p < col.size(); ++p) {
    const int i = col[p].index;
    if (i >= ctx->m || col[p].value == 0.0 ||
        (ctx->lp->rowFlags[static_cast<size_t>(i)] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)))
      continue;
    R->pos[static_cast<size_t>(i)] = static_cast<int>(p) + 1;
    R->sideX[static_cast<size_t>(i)] = R->sideNX[static_cast<size_t>(i)] = 0;
    R->marked.push_back(i);
  }
  for (const int c : R->nbrs) {
    if (ctx->colCount[static_cast<size_t>(j)] < 0) break;
    if (!gub_is_binary(ctx, c)) continue;
    if (const int s = treat_neighbour(R, c)) return s;
  }
  record_pairs(R);
  if (const int s = sgc_column_set_rows(R)) return s;
  if (ctx->colCount[static_cast<size_t>(j)] >= 0)
    if (const int s = sgc_column_tighten(R)) return s;
  for (const int i : R->marked) R->pos[static_cast<size_t>(i)] = R->sideX[static_cast<size_t>(i)] = R->sideNX[static_cast<size_t>(i)] = 0;
  R->marked.clear();
  if (ctx->colCount[static_cast<size_t>(j)] == 1)
    if (const int s = singleton(R, j)) return s;
  for (const int c : R->nbrs) R->bits[static_cast<size_t>(c)] = 0;
  R->nbrs.clear();
  return 0;
}

// The pairs as two-entry rows after the model's rows, x_c = a x_j - b (a = 1, b = 0
// for an equal pair; a = -1, b = -1 for a complementary one), handed to the
// substitution as many at a time as the rows after the model's rows hold; 0, or 3.
int substitute_pairs(SgcRun *R) {
  MipPresolveCtx *ctx = R->ctx;
  BbLpData *lp = ctx->lp;
  const int m = ctx->m;
  const int room = static_cast<int>(std::min(ctx->rhs.size(), lp->rowSense.size())) - m;
  if (room <= 0) return 0;
  const size_t rows0 = lp->rowMatrix.size();
  for (size_t first = 0; first < R->pairs.size(); first += static_cast<size_t>(room)) {
    int placed = 0, handed = 0;
    for (size_t k = first; k < R->pairs.size() && placed < room; ++k) {
      const SgcPair &p = R->pairs[k];
      const size_t r = static_cast<size_t>(m + placed);
      if (lp->rowMatrix.size() <= r) lp->rowMatrix.resize(r + 1);
      const bool eq = p.kind == SGC_EQUAL;
      lp->rowMatrix[r] = {{p.j, eq ? 1.0 : -1.0}, {p.c, -1.0}};
      lp->rowSense[r] = MPRE_SENSE_E;
      ctx->rhs[r] = eq ? 0.0 : -1.0;
      ++placed;
      if (ctx->colCount[static_cast<size_t>(p.j)] > 0 && ctx->colCount[static_cast<size_t>(p.c)] > 0) handed = placed;
    }
    const int res = handed ? mprb_substitute_pairs(ctx, R->counts, handed) : 0;
    for (int k = 0; k < placed; ++k) {
      lp->rowMatrix[static_cast<size_t>(m + k)].clear();
      lp->rowSense[static_cast<size_t>(m + k)] = MPRE_SENSE_E;
      ctx->rhs[static_cast<size_t>(m + k)] = 0.0;
    }
    if (lp->rowMatrix.size() > rows0) lp->rowMatrix.resize(std::max(rows0, static_cast<size_t>(m)));
    if (res == 2) return MPRE_NO_MEMORY;
    if (res != 0) R->changed = 1;
  }
  return 0;
}

int run(MipPresolveCtx *ctx, MipPresolveCounts *counts, int refresh) {
  if (refresh)
    if (const int s = gub_refresh(ctx)) return s;
  if (!ctx->conflicts || !ctx->ip || !ctx->ip->intCols || ctx->lp->minCount.empty() || counts->nint <= 0) return 0;
  SgcRun R;
  run_init(&R, ctx, counts);
  const std::vector<int> ints(ctx->ip->intCols, ctx->ip->intCols + ctx->ip->nIntCols);
  for (const int j : ints) {
    if (j < 0 || j >= R.N || !gub_is_binary(ctx, j)) continue;
    if (const int s = treat_column(&R, j)) return s;
  }
  if (!R.pairs.empty())
    if (const int s = substitute_pairs(&R)) return s;
  return (R.changed || R.removed ? 1 : 0) + (R.removed ? 1 : 0);
}

}  // namespace

int gub_conflict_set_pass(MipPresolveCtx *ctx, MipPresolveCounts *counts, int refresh) {
  try {
    return run(ctx, counts, refresh);
  } catch (const std::bad_alloc &) {
    return MPRE_NO_MEMORY;
  }
}
