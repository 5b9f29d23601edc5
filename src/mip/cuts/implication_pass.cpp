// The root implication-cut pass: structural cuts derived from the separator row lists
// (plant-location pairs first) enter the pool as active rows before the ordinary rounds;
// the root relaxation is re-solved, and the cuts that ended up slack are removed again.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/vbound.h"
#include "mip/sep/clique.h"
#include "mip/sep/implication.h"
#include "mip/sep/planloc.h"
#include "mip/sep/sep_pending.h"
#include "mip/tree/search.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"

namespace {

// 1 when column j has exactly one matrix entry (*row its row).
bool column_single_entry(const BnbContext *ctx, int j, int *row) {
  const BbLpData &lp = ctx->lpdata;
  *row = -1;
  if (j < static_cast<int>(lp.colMatrix.size())) {
    if (lp.colMatrix[j].size() != 1) return false;
    *row = lp.colMatrix[j][0].index;
    return true;
  }
  const KXmodel w = ctx->work_model;
  const int len = w->panAcols ? w->panAcols[j] : w->paiAcols[j + 1] - w->paiAcols[j];
  if (len != 1) return false;
  *row = w->paiArows[w->paiAcols[j]];
  return true;
}

// Removes the slack cuts of this pass (positions from k0 on), re-solves; the number
// deleted.  pairs (may be null): the pair counters, moved back for deleted pair cuts.
int implication_cleanup(BnbContext *ctx, int *cutsAdded, int *cutLimit, int k0, int *pairCount) {
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols, m = ctx->lpdata.nRows;
  const int c = cut_pool_count(ctx);
  std::vector<CutSlackPair> pairs(static_cast<size_t>(n + m + c) + 1);
  int k = 0;
  (void)pool_list_slack_active(w, ctx->node_lp.x, w->padL, w->padU, pairs.data(), &k, n + m + c, ctx->feas_tol, 0,
                               nullptr);
  std::vector<int> list;
  for (int i = 0; i < k; ++i)
    if (pairs[i].index >= k0) list.push_back(pairs[i].index);
  if (list.empty()) return 0;
  int cls = 0;
  std::vector<int> kept;
  for (int q : list) {
    int nnz = 0;
    const int *idx = nullptr;
    pool_peek_cut(w, q, nullptr, nullptr, &cls, &nnz, &idx, nullptr, nullptr);
    kept.push_back(q);
    if (pairCount && nnz == 2 && idx) {
      int *pc = pairCount[2 * idx[0] + 1]   ? pairCount + 2 * idx[0]
                : pairCount[2 * idx[1] + 1] ? pairCount + 2 * idx[1]
                                            : nullptr;
      if (pc && pc[0] < 0) pc[0] += 1;
      else if (pc && pc[0] > 0) pc[0] -= 1;
    }
  }
  std::vector<int> scratch(kept.size() + 1);
  int down = 0, up = 0;
  const int d = cut_delete_keep_basis(ctx, scratch.data(), &down, &up, ctx->node_lp.x, 0.0, kept.data(),
                                      static_cast<int>(kept.size()));
  *cutLimit += d;
  *cutsAdded -= d;
  return d;
}

}  // namespace

int cut_planloc_pairs(BnbContext *ctx, int row, int limit, int *count, int direction) {
  const BbLpData &lp = ctx->lpdata;
  KXmodel w = ctx->work_model;
  if (row < 0 || row >= lp.nRows || static_cast<int>(lp.rowMatrix.size()) <= row) return 0;
  const double s = direction >= 0 ? 1.0 : -1.0;
  std::vector<int> cols;
  std::vector<double> vals;
  int plant = -1;
  for (const BbEntry &e : lp.rowMatrix[row]) {
    const int j = e.index;
    if (j < 0 || j >= lp.nCols || w->padL[j] == w->padU[j] || e.value == 0.0) continue;
    if (std::fabs(e.value) != 1.0) {
      if (plant >= 0) return 0;
      plant = static_cast<int>(cols.size());
    }
    cols.push_back(j);
    vals.push_back(e.value);
  }
  if (plant < 0 || cols.size() < 2) return 0;
  const int y = cols[plant];
  const BbIpData &ip = ctx->ipdata;
  if (!(ip.colToInt && y < ip.colMapCapacity && ip.colToInt[y] >= 0) || w->padL[y] < 0.0 || w->padU[y] > 1.0)
    return 0;
  ctx->lpdata.colFlags[y] |= CUT_COLF_USED;
  // The row's right-hand side (the working model's, which the root's reductions edit
  // with the row) with the fixed columns moved over.
  double rhs = w->padB[row];
  for (const BbEntry &e : lp.rowMatrix[row])
    if (e.index >= 0 && e.index < lp.nCols && w->padL[e.index] == w->padU[e.index]) rhs -= e.value * w->padL[e.index];
  const int len = static_cast<int>(cols.size());
  const double cy = s * vals[plant] > 0.0 ? 1.0 : -1.0;
  for (int i = 0; i < len; ++i) {
    if (i == plant) continue;
    const int j = cols[i];
    if (w->padL[j] < 0.0 || w->padU[j] > 1.0) continue;
    if (!sep_planloc_pair_valid(ctx, len, cols.data(), vals.data(), s, rhs, i, plant)) continue;
    const double cj = s * vals[i] > 0.0 ? 1.0 : -1.0;
    const double r = 1.0 - (cj < 0 ? 1.0 : 0.0) - (cy < 0 ? 1.0 : 0.0);
    int idx[2];
    double val[2];
    if (j < y) idx[0] = j, val[0] = cj, idx[1] = y, val[1] = cy;
    else idx[0] = y, val[0] = cy, idx[1] = j, val[1] = cj;
    if (cut_add_cut(ctx, limit, 1, ctx->zero_tol, r, 2, idx, val, count, 0, nullptr, 0, "PLANLOC") != CUT_ADD_ADDED)
      break;
  }
  return 0;
}

int cut_vb_disagg_row(BnbContext *ctx, int row, int limit, int *count, CutVbWarmStart *ws) {
  const BbLpData &lp = ctx->lpdata;
  KXmodel w = ctx->work_model;
  const double *lb = cut_sep_lb(ctx), *ub = cut_sep_ub(ctx);
  if (!lb || !ub || row < 0 || row >= lp.nRows || static_cast<int>(lp.rowMatrix.size()) <= row) return 0;
  const int sense = lp.rowSense[row];
  if (sense == BB_SENSE_N) return 0;
  const double s = sense >= 0 ? 1.0 : -1.0, t = std::max(1e-6, ctx->feas_tol);
  // The working model's right-hand side, which the root's reductions edit with the row.
  double rhs = w->padB[row];
  std::vector<int> cols;
  std::vector<double> vals;
  int y = -1, yPos = -1;
  const BbIpData &ip = ctx->ipdata;
  for (const BbEntry &e : lp.rowMatrix[row]) {
    const int j = e.index;
    if (j < 0 || j >= lp.nCols || e.value == 0.0) continue;
    if (lb[j] == ub[j]) {
      rhs -= e.value * lb[j];
      continue;
    }
    const bool isInt = ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
    if (isInt && ub[j] - lb[j] == 1.0) {
      if (y >= 0) return 0;  // two switch candidates
      y = j;
      yPos = static_cast<int>(cols.size());
    }
    cols.push_back(j);
    vals.push_back(s * e.value);
  }
  const double b = s * rhs;
  if (y < 0 || lb[y] != 0.0) return 0;
  const int len = static_cast<int>(cols.size());
  const double ay = vals[yPos];
  // The literal of the switch that leaves the row tight: y = 0 when its term is negative.
  const double yOff = ay < 0.0 ? 0.0 : 1.0;
  // The warm start: the switch leaves its bound the way the cuts pull it, or a basic
  // switch of one matrix entry trades places with that entry's nonbasic row.
  bool handled = false;
  if (ws && ws->colStatus) {
    int &sy = ws->colStatus[y];
    int r0 = -1;
    const bool single = column_single_entry(ctx, y, &r0);
    handled = sy != KX_BASTYPE_BAS || single;
    if (sy == KX_BASTYPE_ATLO && ay < 0.0) sy = KX_BASTYPE_ATUP;
    else if (sy == KX_BASTYPE_ATUP && ay > 0.0) sy = KX_BASTYPE_ATLO;
    else if (sy == KX_BASTYPE_BAS && single && r0 >= 0 && ws->rowStatus && ws->rowStatus[r0] != KX_BASTYPE_BAS) {
      ws->rowStatus[r0] = KX_BASTYPE_BAS;
      sy = ay < 0.0 ? KX_BASTYPE_ATUP : KX_BASTYPE_ATLO;
    }
  }
  int last = 1;
  for (int i = 0; i < len; ++i) {
    if (i == yPos || !(vals[i] > 0.0)) continue;
    const int j = cols[i];
    if (ctx->lpdata.colFlags[j] & 0x1000u) continue;
    if (!(ub[j] < 1e28) || std::fabs(vals[i]) * ub[j] >= std::fabs(ay) - t) continue;
    // A column whose chosen variable-bound row has another switch gets its cut there.
    if (ws && ws->switchMarks && ws->switchMarks[j] != y + 1) continue;
    // The cut x_j <= ub_j (y or 1 - y) holds when the row, with the switch off, leaves no
    // room for a positive x_j: b - a_y yOff - (least activity of the others) <= 0.
    double room = b - ay * yOff;
    bool finite = true;
    for (int k = 0; k < len && finite; ++k) {
      if (k == i || k == yPos) continue;
      const double a = vals[k], v = a > 0.0 ? lb[cols[k]] : ub[cols[k]];
      if (std::fabs(v) >= 1e28) finite = false;
      else room -= a * v;
    }
    if (!finite || room > 1e-9 * (1.0 + std::fabs(b))) continue;
    if (ws && ws->colStatus) {
      int &sj = ws->colStatus[j];
      int r0 = -1;
      const int kind = j < static_cast<int>(ctx->lpdata.colClass.size()) ? ctx->lpdata.colClass[j] : 0;
      if (!handled && sj == KX_BASTYPE_ATUP && (column_single_entry(ctx, j, &r0) || kind == 3 || kind == 14))
        sj = KX_BASTYPE_ATLO;
    }
    const bool continuous = !(ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0);
    if (ws && ws->pairs && continuous) {
      const int sj = ws->colStatus ? ws->colStatus[j] : KX_BASTYPE_BAS;
      ws->pairs[2 * j + 1] = 1;
      ws->pairs[2 * j] += sj == KX_BASTYPE_BAS || sj == KX_BASTYPE_ATLO ? 1 : -1;
    }
    // x_j <= ub_j * literal, with the literal y (a_y < 0) or 1 - y (a_y > 0); further
    // columns of the same switch that share a row x_j + sum x_c <= ub_j with it join.
    std::vector<int> ext;
    if (ws && ws->extend) sep_disagg_extend(ctx, lb, ub, j, y, ay > 0.0 ? 1 : 0, ctx->node_lp.x, ext);
    std::vector<std::pair<int, double>> terms;
    const double cy = ay < 0.0 ? -ub[j] : ub[j], r = ay < 0.0 ? 0.0 : ub[j];
    terms.emplace_back(j, 1.0);
    terms.emplace_back(y, cy);
    for (int c : ext)
      if (c != j && c != y && !(ctx->lpdata.colFlags[c] & 0x1000u)) terms.emplace_back(c, 1.0);
    std::sort(terms.begin(), terms.end());
    std::vector<int> idx;
    std::vector<double> val;
    for (const auto &tm : terms) idx.push_back(tm.first), val.push_back(tm.second);
    for (const auto &tm : terms)
      if (tm.first != y) ctx->lpdata.colFlags[tm.first] |= 0x1000u;
    last = cut_add_cut(ctx, limit, 1, ctx->zero_tol, r, static_cast<int>(idx.size()), idx.data(), val.data(), count,
                       0, nullptr, 0, "DISAGG");
    if (last != CUT_ADD_ADDED) break;
    if (ws && ws->switchMarks)
      for (const auto &tm : terms)
        if (tm.first != y && ws->switchMarks[tm.first] > 0) ws->switchMarks[tm.first] = -ws->switchMarks[tm.first];
    const int k = cut_pool_count(ctx) - 1, flag = 2;
    pool_set_flags(w, 1, &k, &flag);
  }
  return last;
}

int cut_implication_pass(BnbContext *ctx, CutWorkspace *work, int *cutsAdded, int *extraAdded, int *cutLimit,
                         int *cutLimit2, int mask, int heuLevel, CutStats *stats, int *outcome, int *lpStatus) {
  if (work && work->boundChangeList) work->boundChangeList->count = 0;
  const int k0 = cut_pool_count(ctx);
  *outcome = 0;
  const int m = ctx->lpdata.nRows, n = ctx->lpdata.nCols;
  if (work && work->rowUsed) std::fill(work->rowUsed, work->rowUsed + m, 0);
  if (ctx->ipdata.nIntCols == 0 || !(mask & (CUT_MASK_PLANLOC | CUT_MASK_IBOU))) return 0;
  CutRowLists &rl = ctx->cut_rows;
  if (rl.planlocCount == 0 && rl.disaggCount == 0) return 0;
  if (cut_point_integral(ctx, ctx->node_lp.x)) return 0;
  int Q = 0, E = 0, O = 0;
  KXmodel w = ctx->work_model;
  // The statuses at entry, which the variable-bound step adjusts for the warm start, and
  // the pair counters of the cuts on continuous columns.
  const bool withBasis = !ctx->is_nonlinear;
  std::vector<int> savedCols, savedRows, pairs, curCols, curRows;
  int R0 = 0;
  CutVbWarmStart ws{nullptr, nullptr, nullptr, 0};
  try {
    if (withBasis) {
      R0 = mdl_lp_row_count(w);
      savedCols.assign(static_cast<size_t>(w->nVars) + 1, 0);
      savedRows.assign(static_cast<size_t>(R0) + 1, 0);
      pairs.assign(2 * static_cast<size_t>(n) + 2, 0);
    }
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (withBasis && KXgetBasis(w, savedCols.data(), savedRows.data()) == 0) {
    ws.colStatus = savedCols.data();
    ws.rowStatus = savedRows.data();
  }
  if (withBasis) ws.pairs = pairs.data();
  // The switch of each column: the binary of its chosen variable-bound row.
  std::vector<int> switchMarks;
  if (rl.disaggCount > 0 && work && work->lb && work->ub) {
    sep_vub_switch_marks(ctx, work->lb, work->ub, ctx->node_lp.x, switchMarks);
    if (static_cast<int>(switchMarks.size()) >= n) ws.switchMarks = switchMarks.data();
  }
  // Plant-location pairs.
  if (mask & CUT_MASK_PLANLOC) {
    for (int e = 0; e < rl.planlocCount; ++e) {
      int &mark = rl.planlocRows[2 * e + 1];
      if (mark < 0) continue;
      const int r = rl.planlocRows[2 * e];
      if (r < 0 || r >= m) continue;
      const int cls = ctx->lpdata.rowClass[r];
      if (cls != 6 && cls != 26) continue;
      int dir = ctx->lpdata.rowSense[r];
      if (dir == BB_SENSE_E) dir = cls == 26 ? -1 : 1;
      const int before = Q;
      (void)cut_planloc_pairs(ctx, r, *cutLimit, &Q, dir);
      mark = Q - before;
      if (stats) stats->count[14] += static_cast<unsigned>(Q - before);
    }
  }
  // Clique cuts of the class-2 rows marked for them.
  if ((mask & CUT_MASK_PLANLOC) && !ctx->lpdata.rowFlags2.empty()) {
    const double *lbs = work && work->lb ? work->lb : w->padL, *ubs = work && work->ub ? work->ub : w->padU;
    // The rows' right-hand sides as the working model holds them: the routine moves the
    // fixed columns over.
    std::vector<double> rowRhs(w->padB, w->padB + m);
    rowRhs.push_back(0.0);
    for (int r = 0; r < m && r < static_cast<int>(ctx->lpdata.rowFlags2.size()); ++r) {
      if (ctx->lpdata.rowClass[r] != 2 || !(ctx->lpdata.rowFlags2[r] & 8u)) continue;
      if (clique_row_cuts(ctx, r, rowRhs.data(), false, lbs, ubs, ctx->node_lp.x, &Q, *cutLimit, CUT_PASS_VIOL, -1) < 0)
        break;
    }
  }
  // The disaggregation, clique and ONEBIN families of the pass.
  if (mask & CUT_MASK_IBOU) {
    SepCall call{};
    call.row = -1, call.direction = 1, call.x = ctx->node_lp.x, call.count = &Q, call.limit = *cutLimit;
    call.tol = CUT_PASS_VIOL, call.mask = mask, call.work = work, call.stats = stats, call.error = &E;
    const int before = Q;
    // No room for the demand rows of the flow cuts here: the disaggregation cuts only.
    call.mode = -1;
    if (flow_disagg_flow_cuts(ctx, &call) && stats) stats->count[13] += static_cast<unsigned>(Q - before);
    call.mode = 2;
    (void)sep_implication_driver(ctx, &call);
    (void)sep_disagg_cuts(ctx, &call);
    // Columns that received a cut here count as used up for the variable-bound step.
    if (Q > before && ws.switchMarks)
      for (int j = 0; j < n; ++j)
        if (ws.switchMarks[j] > 0 && (ctx->lpdata.colFlags[j] & 0x1000u)) ws.switchMarks[j] = -1;
    if (E) return E;
    // The extension of the disaggregation cuts runs when some row is marked for it.
    for (int i = 0; i < m && !ws.extend; ++i)
      if (ctx->lpdata.rowFlags[i] & 0x20000u) ws.extend = 1;
    // Variable-bound disaggregation of the second list.
    for (int e = 0; e < rl.disaggCount; ++e) {
      int &mark = rl.disaggRows[2 * e + 1];
      if (mark < 0) continue;
      const int r = rl.disaggRows[2 * e];
      if (r < 0 || r >= m) continue;
      const int cls = ctx->lpdata.rowClass[r];
      const double rb = w->padB[r];
      if (!(cls == 27 || cls == 19 || cls == 7 || (cls == 20 && std::fabs(rb) < ctx->zero_tol))) continue;
      const int q0 = Q;
      (void)cut_vb_disagg_row(ctx, r, *cutLimit, &Q, &ws);
      mark = Q - q0;
      if (stats) stats->count[13] += static_cast<unsigned>(Q - q0);
    }
    ws.extend = 0;
    // ONEBIN cuts of the rows that hold one binary.
    for (int r = 0; r < m; ++r) {
      const int cls = ctx->lpdata.rowClass[r];
      if (!(cls == 9 || cls == 33 || cls == 8 || cls == 21)) continue;
      if (r >= static_cast<int>(ctx->lpdata.rowMatrix.size())) break;
      const double sg = ctx->lpdata.rowSense[r] >= 0 ? 1.0 : -1.0;
      double rhs = sg * w->padB[r];
      std::vector<int> cols;
      std::vector<double> vals;
      int binaries = 0, U = 0;
      for (const BbEntry &en : ctx->lpdata.rowMatrix[r]) {
        const int j = en.index;
        if (j < 0 || j >= n || en.value == 0.0) continue;
        if (w->padL[j] == w->padU[j]) {
          rhs -= sg * en.value * w->padL[j];
          continue;
        }
        cols.push_back(j);
        vals.push_back(sg * en.value);
        const bool isInt = ctx->ipdata.colToInt && j < ctx->ipdata.colMapCapacity && ctx->ipdata.colToInt[j] >= 0;
        if (isInt && w->padL[j] == 0.0 && w->padU[j] == 1.0) ++binaries;
        if (isInt && w->padU[j] - w->padL[j] == 1.0) U = static_cast<int>(cols.size());
      }
      if (U == 0 || binaries == 0) continue;
      const int q0 = Q;
      SepCall one{};
      one.row = r, one.len = static_cast<int>(cols.size()), one.cols = cols.data(), one.coefs = vals.data();
      one.rhs = rhs, one.direction = 1, one.x = ctx->node_lp.x, one.count = &Q, one.limit = *cutLimit;
      one.tol = CUT_PASS_VIOL, one.mask = mask, one.work = work, one.stats = stats, one.error = &E;
      if (sep_onebin_cuts(ctx, &one) == 1) {
        if (stats) stats->count[13] += static_cast<unsigned>(Q - q0);
        O += Q - q0;
      }
    }
    call.mode = -2;
    (void)sep_implication_driver(ctx, &call);
    if (E) return E;
  }
  for (int j = 0; j < n; ++j) ctx->lpdata.colFlags[j] &= ~CUT_COLF_USED;
  if (Q < 1 && (!work || !work->boundChangeList || work->boundChangeList->count < 1)) return 0;
  E = prop_work_grow(ctx) != 0 ? KXERR_NOT_ENOUGH_MEMORY : 0;
  // The warm start: the adjusted statuses at entry for the columns and the model's rows,
  // the current ones for the new cut rows; both copies then hold the statuses read now.
  if (ws.colStatus) {
    const int R = mdl_lp_row_count(w);
    try {
      curCols.assign(static_cast<size_t>(w->nVars) + 1, 0);
      curRows.assign(static_cast<size_t>(R) + 1, 0);
    } catch (const std::bad_alloc &) {
      curCols.clear();
    }
    if (!curCols.empty() && KXgetBasis(w, curCols.data(), curRows.data()) == 0) {
      bool differ = false;
      const int mr = std::min({m, R, R0});
      for (int j = 0; j < w->nVars; ++j)
        if (savedCols[j] != curCols[j]) std::swap(savedCols[j], curCols[j]), differ = true;
      for (int i = 0; i < mr; ++i)
        if (savedRows[i] != curRows[i]) std::swap(savedRows[i], curRows[i]), differ = true;
      if (differ) {
        (void)KXloadBasis(w, curCols.data(), curRows.data());
        ctx->lp_solution_valid = 1;
      }
      for (int j = 0; j < w->nVars; ++j) curCols[j] = savedCols[j];
      for (int i = 0; i < mr; ++i) curRows[i] = savedRows[i];
    } else {
      curCols.clear();
    }
  }
  ctx->cut_resolve_mode = 2;
  if (ctx->top_opt == KX_METHOD_BARRIER && (n / (m + 1) > 100 || Q > 1000)) ctx->cut_resolve_mode = 0;
  for (int j = 0; j < n; ++j) ctx->lpdata.colFlags[j] &= ~0x1000u;
  const double s = ctx->lpdata.objSign;
  bool tail = false;
  for (int i = 0;; ++i) {
    const int S = cut_solve(ctx, 112);
    if (S == KXERR_USER_INTERRUPT || S == KXERR_TIME_LIMIT_REACHED) {
      *lpStatus = S;
      if (i == 0) {
        *cutsAdded += Q, *cutLimit -= Q, *cutLimit2 += O - Q, *extraAdded += Q - O;
        Q = 0;
      }
      return S;
    }
    if (S == 1 || S == 2) {
      *lpStatus = S;
      if (i == 0) *cutsAdded += Q, *cutLimit -= Q, *cutLimit2 -= Q, *extraAdded += Q;
      if (const int r = cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr)) return r;
      if (E) return E;
      (void)mip_set_best_bound(ctx, s * ctx->node_lp.objective, ctx->node_lp.x, 0, -1.0, 0, 0, 11);
      if (s * ctx->node_lp.objective > ctx->incumbent_val) {
        *outcome = 1;
        return 0;
      }
      if (!curCols.empty() && KXgetBasis(w, curCols.data(), nullptr) == 0) {
        // The statuses of the last good solve are the roll-back's warm start.
        const int R = mdl_lp_row_count(w);
        if (static_cast<int>(curRows.size()) < R + 1) curRows.resize(static_cast<size_t>(R) + 1);
        (void)KXgetBasis(w, nullptr, curRows.data());
      }
      int nFrac = 0;
      if (prop_frac_violations(&ctx->ipdata, ctx->node_lp.x, ctx->int_tol, ctx->rel_int_tol, &nFrac)) {
        int err = 0;
        (void)bnb_new_solution(ctx, ctx->node_lp.x, ctx->node_lp.objective, -1, 1, 0, 0, -1.0, &err, 6);
        *outcome = 1;
        return err;
      }
    }
    if (!(S == 1 || S == 2 || S == 12 || S == RELAX_UNTRUSTED)) {
      if (S == RELAX_CUTOFF || S == RELAX_INFEASIBLE) {
        *outcome = 1;
        return E;
      }
      // An unusable answer: the pass's cuts are taken out again and the last good
      // statuses restart the solve.
      std::vector<int> list(static_cast<size_t>(Q) + 1);
      (void)cut_newest_cut_indices(ctx, Q, list.data());
      ctx->cut_resolve_mode = 2;
      if (!curCols.empty() && mdl_lp_row_count(w) + 1 <= static_cast<int>(curRows.size())) {
        (void)KXloadBasis(w, curCols.data(), curRows.data());
        ctx->lp_solution_valid = 1;
      }
      const int S2 = cut_solve(ctx, 113);
      if (S2 == 1 || S2 == 2) (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
      *lpStatus = S2;
      if (i > 0) *cutsAdded -= Q, *cutLimit += Q, *cutLimit2 += Q, *extraAdded -= Q;
      Q = 0;
      return E;
    }
    if (heuLevel != 0 && (S == 1 || S == 2)) {
      int nFrac = 0;
      (void)prop_frac_violations(&ctx->ipdata, ctx->node_lp.x, ctx->int_tol, ctx->rel_int_tol, &nFrac);
      int found = 0;
      (void)rnd_round_heuristic(ctx, ctx->node_lp.x, ctx->node_lp.objective, nFrac, 20, &found);
    }
    if (Q < 1) {
      tail = true;
      break;
    }
    if (bnb_gap_satisfied(ctx)) {
      *outcome = 2;
      break;
    }
    if (i >= 10 || !(S == 1 || S == 2)) break;
    // Implied-bound cuts at the new point while they keep coming.
    if (work) cut_vb_build(ctx, work, ctx->node_lp.x, 0);
    SepCall ib{};
    int got = 0;
    ib.row = -1, ib.direction = 1, ib.x = ctx->node_lp.x, ib.count = &got, ib.limit = *cutLimit;
    ib.tol = ctx->cut_tol, ib.mask = mask, ib.work = work, ib.stats = stats, ib.error = &E;
    if (sep_implied_bound_cuts(ctx, &ib) == 0) break;
    Q += got;
    *cutsAdded += got, *cutLimit -= got, *cutLimit2 -= got, *extraAdded += got;
    for (int j = 0; j < n; ++j) ctx->lpdata.colFlags[j] &= ~0x1000u;
    ctx->cut_resolve_mode = 2;
  }
  if (Q > 0 && !tail) {
    const int d = implication_cleanup(ctx, cutsAdded, cutLimit, k0, ws.pairs);
    Q -= d;
    *cutLimit2 += d;
    *extraAdded -= d;
    *cutLimit2 = std::min(*cutLimit2, *cutLimit);
    if (d > 0) (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
  }
  if (Q != 0) {
    const bool quiet = ctx->is_submip && ctx->submip_mode <= 1;
    if (!quiet)
      if (MipSolution *ms = w->pMipSolution) ms->nCutPassCount += 1;
    ctx->cut_pass_count += 1;
    for (int j = 0; j < n; ++j) ctx->lpdata.colFlags[j] &= ~0x1000u;
    if (ctx->print_level > 1 && !quiet && w->pfLogRelay) {
      ctx->cut_line_active = 1;
      ctx->cut_line_count = cut_pool_count(ctx);
      const int r = bnb_log_progress(ctx, 0, ctx->has_time_limit ? ctx->time_limit : -1.0, 207);
      ctx->cut_line_active = 0;
      if (r) E = r;
    }
  }
  return E;
}
