// The cut family dispatcher: one separation pass of a cut round.  The pre-phase (GUB
// covers, cliques), the disaggregation group, one pass over the ordered rows in which
// every row is handed to the row families until one takes a cut from it, the families
// that work on the whole model after the row pass, and the variable-lower-bound cuts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/sep/clique.h"
#include "mip/sep/gub.h"
#include "mip/sep/implication.h"
#include "mip/sep/planloc.h"
#include "mip/sep/pool_lists.h"
#include "mip/sep/row_cut_pass.h"
#include "mip/sep/row_sep.h"
#include "mip/sep/sep_pending.h"
#include "model/model.h"

namespace {

// Growth of the round count across one family call goes to stats index idx.
struct Growth {
  int *R;
  int before;
  explicit Growth(int *r) : R(r), before(*r) {}
  int value() const { return *R - before; }
};

void add_stat(CutStats *stats, int idx, int v) {
  if (stats && v > 0 && idx >= 0 && idx < CUT_STATS_COUNT) stats->count[idx] += static_cast<unsigned>(v);
}

int stat_of_tag(const char *tag) {
  static const struct {
    const char *tag;
    int idx;
  } kMap[] = {{"LATC", 15}, {"GMRY", 8}, {"MIGC", 9}, {"COFR", 16}, {"GCDC", 10},
              {"LIFT", 3},  {"COV", 17}, {"FLOS", 5}, {"FLOW", 4},  {"FLOP", 6}};
  for (const auto &e : kMap)
    if (std::strcmp(tag, e.tag) == 0) return e.idx;
  return -1;
}

// Every non-fixed column of the row belongs to the current tree of a decomposed search
// (the column-mark filter with the trees as marks).
bool row_in_tree(const BnbContext *ctx, const std::vector<BbEntry> &row, const double *lb, const double *ub) {
  for (const BbEntry &e : row) {
    const int j = e.index;
    if (j < 0 || j >= ctx->lpdata.nCols || lb[j] == ub[j] || e.value == 0.0) continue;
    if (ctx->col_tree[j] != ctx->cur_tree + 1) return false;
  }
  return true;
}

bool is_binary(const BnbContext *ctx, const double *lb, const double *ub, int j) {
  const BbIpData &ip = ctx->ipdata;
  return ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0 && lb[j] == 0.0 && ub[j] == 1.0;
}

SepCall make_call(int row, int len, const int *cols, const double *coefs, double rhs, int dir,
                  const double *x, int *count, int limit, double tol, int mask, CutWorkspace *work,
                  CutCandidate *cand, CutStats *stats, int *error) {
  SepCall c;
  c.row = row, c.len = len, c.cols = cols, c.coefs = coefs, c.rhs = rhs, c.direction = dir;
  c.x = x, c.count = count, c.limit = limit, c.tol = tol, c.mask = mask, c.mode = 0;
  c.work = work, c.cand = cand, c.stats = stats, c.error = error;
  return c;
}

// The variable-lower-bound cuts w * literal <= x_j of the workspace's bounds.
void vlb_cuts(BnbContext *ctx, CutWorkspace *work, const double *x, int *R, int K, double minViol,
              CutStats *stats) {
  if (!work->vlbCoef || !work->vlbLiteral) return;
  const int n = ctx->lpdata.nCols;
  const double *lb = work->lb, *ub = work->ub;
  for (int j = 0; j < n; ++j) {
    if (ctx->lpdata.colFlags[j] & 0x1000u) continue;
    const double w = work->vlbCoef[j];
    const int t = work->vlbLiteral[j];
    if (!(w > 0.0) || lb[j] != 0.0 || t < 1) continue;
    const bool plain = t - 1 < n;
    const int k = plain ? t - 1 : t - 1 - n;
    if (k < 0 || k >= n || k == j || lb[k] != 0.0 || ub[k] != 1.0) continue;
    const double lit = plain ? x[k] : 1.0 - x[k];
    if (!(w * lit > x[j] + minViol)) continue;
    const double ck = plain ? w : -w, rhs = plain ? 0.0 : -w;
    int idx[2];
    double val[2];
    if (k < j) idx[0] = k, val[0] = ck, idx[1] = j, val[1] = -1.0;
    else idx[0] = j, val[0] = -1.0, idx[1] = k, val[1] = ck;
    if (cut_add_cut(ctx, K, 1, ctx->zero_tol, rhs, 2, idx, val, R, 0, nullptr, 0, "DISAGG") != CUT_ADD_ADDED)
      break;
    add_stat(stats, 13, 1);
  }
}

}  // namespace

int cut_family_dispatcher(BnbContext *ctx, CutScratch *scratch, int *roundCuts, int *extraCuts,
                          int *cutLimit, int *baseCuts, int skipGubCover, int mask, int aggLevel,
                          double minViolation, double gubViolation, CutStats *stats, const double *x,
                          CutWorkspace *work, int *gubCoverCount, int toleranceCut,
                          CutCandidate *cand, int *error, double flowRef, int flowEnabled,
                          int gubEnabled, int, int) {
  *error = 0;
  cut_workspace_bind_bounds(work, ctx);
  const int K = *cutLimit;
  if (K == 0) return 0;
  // Without tree-wide bounds below the root nothing is separated.
  if (!work->lb || !work->ub) return 0;
  BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  int *R = roundCuts;
  const int B = *baseCuts;
  // The add-cut rules compare the round count with the room left after earlier rounds.
  const int limit = K - B;
  auto room = [&]() { return K - B - *R; };
  int result = 0;
  if (work->rowUsed) std::fill(work->rowUsed, work->rowUsed + m, 0);
  cut_list_pool_cliques(ctx, work, stats);
  if (ctx->bin_link) cut_map_vb_pool_cuts(ctx, work, x);
  if (gubCoverCount) *gubCoverCount = 0;
  int G = -1, Q = 0;
  const double *lb = work->lb, *ub = work->ub;
  const bool treeFilter = ctx->tree_count > 0 && ctx->cur_tree >= 0 && ctx->col_tree != nullptr;
  SepCall whole = make_call(-1, 0, nullptr, nullptr, 0.0, 1, x, R, limit, minViolation, mask, work, cand,
                            stats, error);

  // Pre-phase.
  if (mask & CUT_MASK_CLIQUE) {
    // The GUBs are the pool's clique cuts and the set rows of the model.
    if (work->cliqueCutCount + ctx->root.nGub != 0 && !skipGubCover && K - B >= 1 && !toleranceCut && gubEnabled) {
      G = sep_gub_cover_cuts(ctx, work, x, limit, R, gubViolation, minViolation);
      if (G > 0) {
        if (gubCoverCount) *gubCoverCount = G;
        add_stat(stats, 2, G);
      }
    }
    Growth g(R);
    if (sep_clique_cuts(ctx, work, lb, ub, R, limit, minViolation, x, cand)) {
      Q = g.value();
      add_stat(stats, 12, Q);
    }
    Growth g2(R);
    if (sep_glb_cuts(ctx, &whole)) add_stat(stats, 2, g2.value());
    if (mask == CUT_MASK_CLIQUE) return 1;
  }
  // Disaggregation group.
  if (mask & CUT_MASK_IBOU) {
    int (*const fams[])(BnbContext *, SepCall *) = {flow_disagg_flow_cuts, sep_disagg_cuts4, sep_disagg_cuts3,
                                                    sep_wh_cuts};
    for (auto f : fams) {
      Growth g(R);
      if (f(ctx, &whole)) add_stat(stats, 13, g.value());
    }
  }

  // Row pass.
  if (!lp.rowMatrixReady || static_cast<int>(lp.rowMatrix.size()) < m) return result;
  const int order = std::min(work->nOtherRows, m);
  const bool ordered = work->rowOrder != nullptr && order > 0;
  const int rowsToScan = ordered ? order : m;
  // Scratch layout: the row vector from position 0 (ints and doubles), a second
  // double block from n + 1, and the backup of a two-sided row behind them (ints from
  // m + n + 1, doubles from 2n + 2).
  int *cols = scratch->ints;
  double *vals = scratch->doubles;
  double *aux = scratch->doubles + n + 1;
  int *backCols = scratch->ints + m + n + 1;
  double *backVals = scratch->doubles + 2 * n + 2;
  const long long freeInts = static_cast<long long>(scratch->intCapacity) - n - m - 1;
  const long long freeDoubles = static_cast<long long>(scratch->doubleCapacity) - 2LL * n - 2;
  int lastOutcome = 0;
  int P = m;  // position of the first GKNAP or GINVAR row in the order
  CutRowBounds rb{lb, ub, nullptr};
  // Work arrays of the per-row separation dispatcher, for rows of up to n entries.
  TabRowBuffers rowBuffers(n + 1);
  double *xm = const_cast<double *>(x);
  for (int k = 0; k < rowsToScan; ++k) {
    const int r = ordered ? work->rowOrder[k] : k;
    if (r < 0 || r >= m) continue;
    lastOutcome = 0;
    const int sense = lp.rowSense[r];
    if (sense == BB_SENSE_N) continue;
    const int cls = static_cast<signed char>(lp.rowClass[r]);
    if ((cls == 25 || cls == 28) && P == m) P = k;
    if ((cls < 0 && G > 10) || cls == 1 || cls == 3 || cls == 4 || cls == 11 || cls == 15 || cls == 22) continue;
    // A row with quadratic or nonlinear terms (class 18) holds only its linear part in
    // the row matrix, which is no inequality of the model: an instruction-list row
    // keeps even its constant in the list.  The row order never lists such rows; the
    // scan over all rows, used when there is no order, passes them by as well.
    if (cls == 18 || (lp.rowFlags[r] & BB_ROW_NONLINEAR)) continue;
    const bool twoSided = sense == BB_SENSE_E || (lp.rowFlags[r] & BB_ROW_TIGHT);
    double s = 1.0;
    const double dual = ctx->node_lp.duals ? ctx->node_lp.duals[r] : 0.0;
    if (twoSided && dual < -1e-6) s = -1.0;
    else if (sense == BB_SENSE_G && !(lp.rowFlags[r] & BB_ROW_TIGHT)) s = -1.0;
    double rhs = s * work->rhs[r];
    // In a decomposed search only rows that lie wholly in the current tree are cut.
    if (treeFilter && !row_in_tree(ctx, lp.rowMatrix[r], lb, ub)) continue;
    int c = 0, b = 0, u = 0;
    double amax = 0.0, amin = 0.0;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int j = e.index;
      if (j < 0 || j >= n || lb[j] == ub[j] || e.value == 0.0) continue;
      cols[c] = j;
      vals[c] = s * e.value;
      if (is_binary(ctx, lb, ub, j)) ++b;
      const double a = std::fabs(e.value);
      if (a == 1.0) ++u;
      amax = std::max(amax, a);
      amin = c == 0 ? a : std::min(amin, a);
      ++c;
    }
    if (c == 0) continue;
    SepCall rc = make_call(r, c, cols, vals, rhs, 1, x, R, limit, std::max(1e-5, ctx->cut_tol), mask, work,
                           cand, stats, error);
    if (cls != 6 && cls != 26) {
      int got = sep_implication_cuts(ctx, &rc);
      if (got <= 0 && twoSided) {
        rc.direction = -1;
        got = sep_implication_cuts(ctx, &rc);
      }
      if (got > 0) {
        work->rowUsed[r] = 1;
        continue;
      }
    }
    cand->violation = 0.0;
    cand->sense = 0;
    cand->nnz = 0;
    bool planloc = false;
    if (b >= 1 && b < c && (mask & CUT_MASK_IBOU)) {
      Growth g(R);
      rc.direction = 1;
      int got = sep_onebin_cuts(ctx, &rc);
      if (!got && twoSided) {
        rc.direction = -1;
        got = sep_onebin_cuts(ctx, &rc);
      }
      if (got) {
        add_stat(stats, 13, g.value());
        work->rowUsed[r] = 1;
        continue;
      }
      planloc = cls == 6 || cls == 26;
    } else if (b == c && u != c && cls != 6 && cls != 26 && (mask & CUT_MASK_PLANLOC) && Q == 0) {
      Growth g(R);
      int got = sep_knapsack_clique_cuts(ctx, &rb, c, cols, vals, aux, rhs, 1, x, minViolation, R, limit,
                                         nullptr, cand, r);
      if (got != 1 && twoSided)
        got = sep_knapsack_clique_cuts(ctx, &rb, c, cols, vals, aux, rhs, -1, x, minViolation, R, limit,
                                       nullptr, cand, r);
      if (got == 1) {
        add_stat(stats, 14, g.value());
        work->rowUsed[r] = 1;
        continue;
      }
    } else {
      planloc = cls == 6 || cls == 26;
    }
    if (planloc && (mask & CUT_MASK_PLANLOC)) {
      const bool run = (cls == 6 && s > 0) || (cls == 26 && s < 0) || (sense < 0 && s < 0);
      if (run) {
        Growth g(R);
        // The row vector already carries s, so it is read in less-or-equal form.
        if (sep_planloc_cuts(ctx, limit, c, cols, vals, x, R, minViolation / 100.0, 1, rhs) == 1) {
          work->rowUsed[r] = 1;
          add_stat(stats, 14, g.value());
          if (B > 0 && extraCuts) *extraCuts += g.value();
          continue;
        }
      }
    }
    // Flow section.  An all-binary row with huge coefficients reaches these families
    // divided by 100 and without its row id (it no longer is the model's row).
    if (!(cls == 15 || cls == 3 || cls == 22 || cls == 4 || cls == 1) && room() > 0) {
      SepCall fc = rc;
      if (b == c && amax > 1e6 && amin > 1000.0) {
        for (int q = 0; q < c; ++q) vals[q] /= 100.0;
        rhs /= 100.0;
        fc.rhs = rhs;
        fc.row = -1;
      }
      if ((mask & CUT_MASK_COVER) && 2LL * c <= freeDoubles && sep_knapsack_cover_row(ctx, &fc) > 0) {
        work->rowUsed[r] = 1;
        continue;
      }
      if (flow_basis_flow_cuts(ctx, &fc)) {
        work->rowUsed[r] = 1;
        continue;
      }
    }
    // Knapsack and tableau section.
    const bool gubHeavy = (cls == 2 || cls == 5 || cls == 6 || cls == 23 || cls == 26) && G >= 10;
    if (room() >= 1 && c > b && cls != 15 && cls != 3 && !gubHeavy) {
      // The row vector carries s, so it reads as less-or-equal (direction +1); the other
      // side of a two-sided row reads it as greater-or-equal (-1).  The substitution
      // rewrites the vector in place: a two-sided row keeps a backup for its other side
      // when the backup fits the free scratch.
      rc.direction = 1;
      const bool backup = twoSided && c <= freeInts && c <= freeDoubles;
      if (backup) {
        std::copy(cols, cols + c, backCols);
        std::copy(vals, vals + c, backVals);
      }
      int len = c;
      double subRhs = rhs;
      if (sep_knapsack_row_subst(ctx, &len, rc.direction, cols, vals, &subRhs, work, x, r, nullptr) == 0 && len > 0) {
        rc.len = len;
        rc.rhs = subRhs;
        (void)rowBuffers.separate(rc.direction, vals, xm, nullptr, rc.rhs, rc.len, cols, static_cast<unsigned>(mask),
                                  minViolation, ctx->cut_tol, n, ctx, cand, 0, 0, r, work, 13);
      }
      if (backup && !(cand->sense != 0 && cand->violation >= minViolation)) {
        // The other side of the row, from the row vector as it was built.
        std::copy(backCols, backCols + c, cols);
        std::copy(backVals, backVals + c, vals);
        len = c;
        subRhs = rhs;
        SepCall back = make_call(r, c, cols, vals, rhs, -rc.direction, x, R, limit, std::max(1e-5, ctx->cut_tol),
                                 mask, work, cand, stats, error);
        if (sep_knapsack_row_subst(ctx, &len, back.direction, cols, vals, &subRhs, work, x, r, nullptr) == 0 &&
            len > 0) {
          back.len = len;
          back.rhs = subRhs;
          (void)rowBuffers.separate(back.direction, vals, xm, nullptr, back.rhs, back.len, cols,
                                    static_cast<unsigned>(mask), minViolation, ctx->cut_tol, n, ctx, cand, 0, 0, r,
                                    work, 13);
        }
      }
    }
    // Candidate.
    if (cand->sense != 0 && cand->violation >= minViolation && cand->nnz > 0) {
      work->rowUsed[r] = 1;
      const int before = *R;
      const int got = cut_add_cut(ctx, limit, cand->sense, ctx->zero_tol, cand->rhs, cand->nnz, cand->indices,
                                  cand->values, R, 0, work->rhs, 0, cand->tag);
      if (got == CUT_ADD_REFUSED) lastOutcome = -1;
      else if (got == CUT_ADD_ADDED) {
        lastOutcome = 1;
        add_stat(stats, stat_of_tag(cand->tag), *R - before);
      } else {
        lastOutcome = 2;
      }
    } else {
      lastOutcome = 2;
    }
  }
  for (int j = 0; j < n; ++j) lp.colFlags[j] &= ~CUT_COLF_USED;
  if (lastOutcome != -1) {
    // After the row pass.
    if (mask & CUT_MASK_COEF) {
      Growth g(R);
      if (sep_coef_cuts(ctx, &whole)) {
        result = 1;
        add_stat(stats, 16, g.value());
      }
    }
    int D = 0;
    if (mask & CUT_MASK_IBOU) {
      // The whole-model families take their row count in len and their mode in mode.
      SepCall rows = whole;
      if (!toleranceCut) {
        Growth g(R);
        rows.len = std::min(order, P);
        rows.mode = 1;
        if (sep_implication_driver(ctx, &rows) > 0 && B > 0 && extraCuts) *extraCuts += g.value();
        if (*error) return 0;
        // The group disaggregation cuts every violated group here (mode 1), the late
        // call below only the most violated group of a row.
        (void)sep_disagg_cuts(ctx, &rows);
        rows.mode = 0;
        Growth gd(R);
        rows.len = order + work->nFlowRows;
        (void)sep_disagg_agg_cuts(ctx, &rows);
        D = gd.value();
      }
      Growth g(R);
      rows.len = order;
      rows.mode = 0;
      if (sep_implication_driver(ctx, &rows) > 0 && B > 0 && extraCuts) *extraCuts += g.value();
      if (*error) return 0;
    }
    if ((mask & CUT_MASK_COEF) && work->selectedCount > 0) {
      const int H = flow_path_flow_cuts2(ctx, &whole);
      if (H > 0 && B > 0 && extraCuts) *extraCuts += H;
      if (*error) return 0;
    }
    {
      // The row cut pass over the rows behind the ones examined here; its path-flow
      // separator starts at the first row of class 25 or 28.
      int P = m;
      for (int k = 0; k < rowsToScan && P == m; ++k) {
        const int r = ordered ? work->rowOrder[k] : k;
        if (r >= 0 && r < m && (lp.rowClass[r] == 25 || lp.rowClass[r] == 28)) P = k;
      }
      const int end = ordered ? std::min(m, work->nOtherRows + work->nFlowRows + work->nBoundRows) : m;
      int base = B;
      (void)tab_row_cut_pass(ctx, rowsToScan, P, R, cutLimit, &base, mask, 0, 0, minViolation, stats, nullptr,
                             nullptr, x, work, nullptr, nullptr, end, cand, error, 0);
    }
    // The aggregated-flow loop: levels rise while the family keeps finding cuts.
    int trend = 0;
    if (*R - D < 500) {
      FlowAggRound fr{};
      fr.level = flowEnabled ? 0 : -1;
      fr.hint = *R > 200 ? 5 : -1;
      fr.aggLimit = ctx->cut_agg_limit > 0 ? ctx->cut_agg_limit : 100;
      fr.passFlag = aggLevel;
      fr.flowRef = flowRef;
      const int S = *R;
      for (int i = 0;; ++i) {
        fr.iteration = i;
        const int got = flow_aggregated_flow_cuts(ctx, &whole, &fr);
        trend = fr.trend;
        if (*error) return 0;
        const int g = *R - D;
        if (got && g >= 5 && (*R - S > 1 || i > 0)) break;
        if (ctx->cut_flow_stop) break;
        if (fr.level >= 3) break;
        if (g >= 5 && (i > 0 || *R != S)) {
          if (10.0 * flowRef <= minViolation || fr.level != 0 || g >= 10) break;
        } else if (fr.level < 0) {
          break;
        }
        fr.level += 1;
        fr.toggle = 1 - fr.toggle;
        if (fr.found == 0 && fr.level == 1) fr.level = 2;
        if (fr.level > 3 && (minViolation > flowRef || ctx->cut_flow_stop || g != 0)) break;
      }
    }
    // The aggregation limit follows the trend of the aggregated-flow family.
    {
      int &lim = ctx->cut_agg_limit;
      if (lim <= 0) lim = 100;
      if (trend > 0 && lim < 50) lim *= 2;
      else if (trend < 0 && lim > 10) lim /= 2;
    }
    if ((mask & CUT_MASK_IBOU) && !toleranceCut) {
      SepCall late = whole;
      late.len = order;
      (void)sep_disagg_cuts(ctx, &late);
    }
    // The disaggregation pass over the variable-bound rows at the tail of the order.
    if ((mask & CUT_MASK_IBOU) && ordered && room() > 0) {
      const int first = work->nOtherRows + work->nFlowRows;
      const int last = std::min(m, first + work->nBoundRows);
      int reached = first;
      if (first < last) (void)sep_disagg_row_pass(ctx, work, first, last, R, limit, minViolation, stats, x, &reached);
    }
    // The variable bounds come from the node's own analysis: their cuts at the root only.
    if (ctx->cut_node_depth == 0) vlb_cuts(ctx, work, x, R, limit, minViolation, stats);
  }
  if (*R != 0)
    for (int j = 0; j < n; ++j) lp.colFlags[j] &= ~0x1000u;
  for (int i = 0; i < m; ++i) work->rowMark[i] &= static_cast<std::uint8_t>(~(4u | 8u));
  return result;
}
