// The 'eli' pass: columns are substituted out through equality rows (Gaussian
// elimination on the working matrix) while the growth of the matrix (fill-in) stays
// under a limit that is raised step by step.  Inside the pass:
//   - a live equality row with one live entry fixes its column (or proves the model
//     infeasible);
//   - a column whose pivot row is an equality with two live entries is substituted
//     out, its bounds moving onto the other column of the row;
//   - a free or implied-free column is substituted out through an equality row that
//     passes the pivot and fill-in tests.
// The row phase works through the candidate list of short equality rows; the column
// phase tries columns ordered by a fill or Markowitz score.  Limits start small (fill
// 10, column count 2) so that the cheap eliminations come first.
#include <algorithm>
#include <cmath>
#include <new>

#include "presolve/pass_eli_kernel.h"

namespace {

constexpr double kBig = 1e28;

struct EliPass {
  LpPresolveCtx *ctx = nullptr;
  BbLpData *w = nullptr;
  EliWork wk;
  int firstMode = 0;
  int elimCount = 0;
  int *infeasible = nullptr;
  bool pushFailed = false;
  EliVec rowI;   // the candidate row of the row phase
};

bool col_excluded(const LpPresolveCtx *ctx, int c) {
  return (ctx->work->colFlags[c] & BB_ROW_NONLINEAR) || (ctx->isInt && ctx->isInt[c]) ||
         ctx->lb[c] == ctx->ub[c];
}

// Counters of the rows of column c (entries in cols) after pre_fix_col_lp took c out
// at value v: the writer leaves the rows flagged inexact and their counters as they
// were; here the entry's shares leave the counters and the residuals follow the new
// right-hand side, so that the rows stay usable for the rest of the pass.
void counters_after_fix(BbLpData *w, const EliVec &col, const std::vector<unsigned> &flagsBefore,
                        double lo, double hi, double v, int skipRow) {
  for (int t = 0; t < col.size(); ++t) {
    const int r = col.index[t];
    if (r == skipRow) continue;
    w->rowFlags[r] = (w->rowFlags[r] & ~static_cast<unsigned>(BB_ROW_INEXACT)) |
                     (flagsBefore[t] & BB_ROW_INEXACT);
    const double a = col.value[t];
    pre_row_activity_remove(w, r, a, lo, hi, lo > -kBig, hi < kBig);
    w->minResidual[r] -= a * v;
    w->maxResidual[r] -= a * v;
  }
}

// Fixes column c at lb[c] with record 3 (rows R1 = R2 = srcRow as the source of its
// bounds, -1 for none).  False when the push failed.
bool fix_column(EliPass &s, int c, int srcRow, double L, double U) {
  LpPresolveCtx *ctx = s.ctx;
  EliVec &col = s.wk.other;
  pre_eli_gather_col(ctx, &s.wk, c, &col, false);
  std::vector<unsigned> flags(col.size());
  for (int t = 0; t < col.size(); ++t) flags[t] = s.w->rowFlags[col.index[t]];
  const double lo = ctx->lb[c], hi = ctx->ub[c];
  if (!pre_fix_col_lp(ctx, ctx->record, c, &ctx->counts, srcRow, srcRow, L, U, 0, -1))
    return false;
  counters_after_fix(s.w, col, flags, lo, hi, lo, srcRow);
  return true;
}

void take_out(EliPass &s, size_t idx) {
  std::vector<int> &list = s.wk.rowList;
  s.w->rowFlags[list[idx]] &= ~static_cast<unsigned>(ELI_ROW_LISTED);
  list[idx] = list.back();
  list.pop_back();
}

// Substitutes column c (gathered in col with its map) out through row p (gathered in
// row), with the undo records.  1 done, or a push failure code.
int eliminate(EliPass &s, int p, int c, const EliVec &col, const EliVec &row, double apc,
              int isFree, int done) {
  LpPresolveCtx *ctx = s.ctx;
  int k = -1;
  if (row.size() == 2 && !isFree) k = row.index[0] == c ? row.index[1] : row.index[0];
  if (!pre_push_col_from_row(ctx, ctx->record, p, c, k))
    return done ? ELI_R_PUSH_AFTER : ELI_R_PUSH_BEFORE;
  s.elimCount += 1;
  int fixCand = -1;
  pre_eli_substitute(ctx, &s.wk, p, c, col, row, apc, isFree, &fixCand);
  ctx->counts.cols -= 1;
  if (!pre_remove_row_lp(p, ctx, ctx->record, &ctx->counts, 0)) return ELI_R_PUSH_AFTER;
  // The partner's bounds met, but their gap stands for c's range magnified by the
  // ratio of the row's entries: where that range is not negligible the partner stays in
  // the model on its narrow box (fixed at its lower end, a column of range 0.16 behind a
  // pivot of 2e-9 came back at 0 with the basis saying otherwise).
  if (fixCand >= 0) {
    const double ak = row.index[0] == fixCand ? row.value[0] : row.value[1];
    const double gap = std::fabs(ctx->ub[fixCand] - ctx->lb[fixCand]) * std::fabs(ak / apc);
    if (gap > ctx->feasTol) fixCand = -1;
  }
  if (fixCand >= 0 && !fix_column(s, fixCand, -1, ctx->lb[fixCand], ctx->ub[fixCand]))
    return ELI_R_PUSH_AFTER;
  return ELI_R_DONE;
}

// Tries column c through the pivot its choice gives; col holds c with its map.  Sets
// *eliminated when it went; a negative result is a failed push.
int try_column(EliPass &s, int c, const EliVec &col, int maxRowLen, int fillBase,
               int fillLimit, int countLimit, bool rowPhase, int done, int *pivotOut,
               bool *eliminated) {
  LpPresolveCtx *ctx = s.ctx;
  EliWork &wk = s.wk;
  *eliminated = false;
  int isFree = 0, p = -1;
  if (!pre_eli_choose_pivot(ctx, &wk, c, col, maxRowLen, fillBase, 0.001, countLimit, &isFree,
                            &p))
    return ELI_R_NONE;
  *pivotOut = p;
  EliVec &row = wk.row;
  pre_eli_gather_row(ctx, &wk, p, &row);
  if (rowPhase && s.firstMode && row.size() > 2) return ELI_R_NONE;
  const int pos = wk.colPos[p];
  if (!pos) return ELI_R_NONE;
  const double apc = col.value[pos - 1];
  // A bounded column goes only through a doubleton row (its bounds move onto the other
  // column); the counters and the gathered row must agree on that.
  if (!isFree && row.size() != 2) return ELI_R_NONE;
  int fill = 0, need = 0;
  if (!pre_eli_check(ctx, &wk, p, c, &fill, &need, col, row, apc, isFree)) {
    wk.colMark[c] |= ELI_COL_REFUSED;
    return ELI_R_NONE;
  }
  if (fill > fillLimit) {
    wk.colMark[c] |= ELI_COL_FILL;
    wk.fillNeed[c] = fill;
    return ELI_R_NONE;
  }
  const int r = eliminate(s, p, c, col, row, apc, isFree, done);
  if (r < 0) return r;
  *eliminated = true;
  return ELI_R_DONE;
}

int row_phase(EliPass &s, int fillLimit, int countLimit) {
  LpPresolveCtx *ctx = s.ctx;
  BbLpData *w = s.w;
  EliWork &wk = s.wk;
  std::vector<int> &list = wk.rowList;
  int done = 0;
  size_t idx = 0;
  while (idx < list.size()) {
    const int i = list[idx];
    const bool dead = (w->rowFlags[i] & BB_ROW_REMOVED) != 0;
    if (!dead) pre_eli_gather_row(ctx, &wk, i, &s.rowI);
    if (dead || s.rowI.size() < 1 || s.rowI.size() > 2) {
      take_out(s, idx);
      continue;
    }
    if (s.rowI.size() == 1) {
      const int c = s.rowI.index[0];
      const double a = s.rowI.value[0];
      // A column of quadratic terms keeps its row: fixing it would need its terms.
      if ((w->colFlags[c] & BB_ROW_NONLINEAR) || (ctx->isInt && ctx->isInt[c])) {
        take_out(s, idx);
        continue;
      }
      double x = ctx->rhs[i] / a;
      const double L = ctx->lb[c], U = ctx->ub[c];
      if ((x < L - wk.ft || x > U + wk.ft) &&
          !(std::fabs(a) * (x < L ? L - x : x - U) <= wk.ft * (1.0 + pre_row_term_size(ctx, i)))) {
        // Within the tolerance relative to the row's terms the miss is the rounding of
        // the terms taken into the right-hand side (a slack of -1.3e-7 beside terms of
        // 2e5): the column takes the bound.
        *s.infeasible = 1;
        return done;
      }
      done = 1;
      x = std::min(std::max(x, L), U);
      ctx->lb[c] = x;
      if (x != L) prop_lb_changed(w, c, L, x);
      ctx->ub[c] = x;
      if (x != U) prop_ub_changed(w, c, U, x);
      if (!fix_column(s, c, i, L, U)) return ELI_R_POOL_BEFORE;
      if (!pre_remove_row_lp(i, ctx, ctx->record, &ctx->counts, 0)) return ELI_R_POOL_BEFORE;
      take_out(s, idx);
      continue;
    }
    const int cols[2] = {s.rowI.index[0], s.rowI.index[1]};
    bool eliminated = false;
    for (const int c : cols) {
      if (ctx->colCount[c] < 0 || col_excluded(ctx, c)) continue;
      EliVec &col = wk.col;
      pre_eli_gather_col(ctx, &wk, c, &col, true);
      int p = -1;
      const int r =
          try_column(s, c, col, 2, 4 * fillLimit, fillLimit, countLimit, true, done, &p, &eliminated);
      pre_eli_clear_map(&wk, col);
      if (r < 0) return r;
      if (eliminated) {
        done = 1;
        break;
      }
    }
    // After an elimination the row is looked at again (it is taken out once removed).
    if (!eliminated) ++idx;
  }
  return done;
}

// Markowitz score of column j with cnt entries.
int markowitz(const LpPresolveCtx *ctx, int j, int cnt, int n, int m) {
  const BbLpData *w = ctx->work;
  int r = n;
  for (const BbEntry &e : w->colMatrix[j]) {
    if (e.value == 0.0 || (w->rowFlags[e.index] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR))) continue;
    r = std::min(r, w->termCount[e.index]);
  }
  long long score = r >= 4 ? static_cast<long long>(cnt - 1) * (r - 1) : r;
  score = std::min<long long>(score, m);
  return static_cast<int>(std::max<long long>(score, 1));
}

int select_columns(EliPass &s, int fillLimit, int countLimit, std::vector<int> *out) {
  LpPresolveCtx *ctx = s.ctx;
  BbLpData *w = s.w;
  EliWork &wk = s.wk;
  const int n = w->nCols, m = w->nRows;
  out->clear();
  if (m < 1) return 0;
  // Rows that lost a coefficient may have made refused columns worth another look.
  for (int i = 0; i < m; ++i) {
    if (!(w->rowFlags[i] & ELI_ROW_DROPPED)) continue;
    w->rowFlags[i] &= ~static_cast<unsigned>(ELI_ROW_DROPPED);
    if (w->termCount[i] > 10) continue;
    for (const BbEntry &e : w->rowMatrix[i])
      if (e.value != 0.0 && ctx->colCount[e.index] >= 0 && wk.fillNeed[e.index] <= 10)
        wk.colMark[e.index] &=
            static_cast<unsigned char>(~(ELI_COL_EXAMINED | ELI_COL_FILL | ELI_COL_REFUSED));
  }
  std::vector<int> score(n, -1);
  auto fill_score = [&](int j, int cnt) {
    if (wk.fillNeed[j] <= fillLimit) return std::min(std::max(wk.fillNeed[j] + 1, cnt), m);
    return cnt < 4 ? cnt : markowitz(ctx, j, cnt, n, m);
  };
  for (int j = 0; j < n; ++j) {
    const int cnt = ctx->colCount[j];
    if (cnt < 1 || cnt > countLimit || ctx->lb[j] == ctx->ub[j] ||
        (w->colFlags[j] & BB_ROW_NONLINEAR))
      continue;
    const unsigned char mk = wk.colMark[j];
    int sc = -1;
    if (!(mk & ELI_COL_EXAMINED)) {
      if (mk & ELI_COL_FILL) sc = fill_score(j, cnt);
      else sc = cnt < 4 ? cnt : markowitz(ctx, j, cnt, n, m);
    } else if (!(mk & ELI_COL_FREE)) {
      sc = -1;
    } else if (cnt < 4) {
      sc = (mk & ELI_COL_FILL) ? fill_score(j, cnt) : cnt;
    } else if (mk & ELI_COL_FILL) {
      sc = wk.fillNeed[j] > fillLimit ? -1 : fill_score(j, cnt);
    } else if (mk & ELI_COL_REFUSED) {
      sc = -1;
    } else {
      sc = markowitz(ctx, j, cnt, n, m);
    }
    if (sc >= 0) score[j] = std::min(std::max(sc, 1), m);
  }
  // Counting sort on the score, ties in ascending column index.
  std::vector<int> start(m + 2, 0);
  for (int j = 0; j < n; ++j)
    if (score[j] >= 1) ++start[score[j] + 1];
  for (int v = 1; v <= m + 1; ++v) start[v] += start[v - 1];
  out->resize(start[m + 1]);
  for (int j = 0; j < n; ++j)
    if (score[j] >= 1) (*out)[start[score[j]]++] = j;
  return static_cast<int>(out->size());
}

int column_phase(EliPass &s, const std::vector<int> &list, int fillLimit, int countLimit) {
  LpPresolveCtx *ctx = s.ctx;
  EliWork &wk = s.wk;
  const int n = s.w->nCols;
  int done = 0;
  for (const int j : list) {
    if (ctx->colCount[j] <= 0) continue;
    // Counts grow by fill-in after the list was made: the rest of it is stale.
    if (ctx->colCount[j] > countLimit) return done;
    if (col_excluded(ctx, j)) continue;
    EliVec &col = wk.col;
    pre_eli_gather_col(ctx, &wk, j, &col, true);
    int p = -1;
    bool eliminated = false;
    const int r =
        try_column(s, j, col, n, 2 * fillLimit, fillLimit, countLimit, false, done, &p, &eliminated);
    pre_eli_clear_map(&wk, col);
    if (r < 0) return r;
    if (eliminated) done = 1;
  }
  return done;
}

}  // namespace

int pre_eliminate(LpPresolveCtx *ctx, int firstMode, int compactFirst, int fillParam,
                  int *infeasibleOut) {
  BbLpData *w = ctx->work;
  int infeasible = 0;
  if (infeasibleOut) *infeasibleOut = 0;
  // Compacted, with both copies listing ascending indices.
  if (compactFirst) pre_eli_merge(ctx);

  EliPass s;
  s.ctx = ctx;
  s.w = w;
  try {
    pre_eli_work_init(ctx, &s.wk);
  } catch (const std::bad_alloc &) {
    // Nothing has changed: the row-wise copy is rebuilt and the pass does nothing.
    pre_rebuild_rows(ctx);
    return 0;
  }
  s.firstMode = firstMode;
  s.infeasible = &infeasible;
  const int m = w->nRows;

  // Candidate rows: live linear equalities with one or two live entries.
  for (int i = 0; i < m; ++i) {
    if (w->rowFlags[i] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) continue;
    int live = 0;
    for (const BbEntry &e : w->rowMatrix[i])
      if (e.value != 0.0 && ctx->colCount[e.index] >= 0) ++live;
    if ((live == 1 || live == 2) && prop_row_type(w, i) == 'E') {
      w->rowFlags[i] |= ELI_ROW_LISTED;
      s.wk.rowList.push_back(i);
    }
  }

  // Schedule of limits.
  int fillLimit = 10, countLimit = 2, escalations = 0;
  const int countLimitMax = std::min(32, m / 4), fillLimitMax = std::min(100, fillParam);
  bool stop = false, changed = false;
  size_t lastRowListLen = 0;
  std::vector<int> candidates;
  auto limit_step = [&] {
    if (countLimit <= 8) {
      countLimit *= 4;
    } else {
      fillLimit = std::min(4 * fillLimit, 100);
      if (fillLimit >= fillParam) fillLimit = fillParam;
    }
  };
  auto escalate = [&] {
    if (fillLimit == fillParam) countLimit = std::max(countLimit, m / 4);
    else fillLimit = fillParam;
    if (20LL * s.elimCount > s.elimCount + ctx->counts.rows && fillLimit > 100) stop = true;
    ++escalations;
  };
  for (;;) {
    if (s.wk.rowList.size() != lastRowListLen) {
      lastRowListLen = s.wk.rowList.size();
      const int r = row_phase(s, fillLimit, countLimit);
      if (r == ELI_R_DONE) changed = true;
      if (infeasible) break;
      if (r == ELI_R_DONE) continue;
      if (r == ELI_R_NONE) continue;
      if (r == ELI_R_POOL_AFTER) { changed = true; break; }
      if (r == ELI_R_POOL_BEFORE) {
        // Only a failed push while fixing a singleton's column gives this here; the
        // column's bounds were already fixed.
        changed = true;
        s.pushFailed = true;
        break;
      }
      if (r == ELI_R_PUSH_AFTER) changed = true;
      s.pushFailed = true;
      stop = true;
      break;
    }
    if (firstMode) countLimit = 1;
    const int elimStart = s.elimCount;
    const int nc = select_columns(s, fillLimit, countLimit, &candidates);
    int r = ELI_R_NONE;
    bool progress = false;
    if (nc == 0) {
      if (firstMode || escalations >= 1) break;
    } else {
      r = column_phase(s, candidates, fillLimit, countLimit);
      if (r == ELI_R_DONE || r == ELI_R_POOL_AFTER) changed = true;
      if (r < 0) {
        if (r == ELI_R_PUSH_AFTER) changed = true;
        s.pushFailed = true;
        stop = true;
      }
      if (firstMode) {
        if (r == ELI_R_DONE) continue;
        break;
      }
      progress = r == ELI_R_DONE || r == ELI_R_POOL_AFTER || r < 0;
    }
    bool escalated = false;
    if (progress) {
      if (countLimit > countLimitMax) {
        escalate();
        escalated = true;
      } else if (r == ELI_R_DONE) {
        if (countLimit == 1) countLimit *= 4;
        else if (s.elimCount - elimStart > 50) {}
        else if (fillLimit < fillLimitMax) limit_step();
        else countLimit *= 4;
      } else {
        if (fillLimit < fillLimitMax) limit_step();
        else countLimit *= 4;
      }
    } else {
      if (countLimit > 16 && fillLimit == fillParam) stop = true;
      if (countLimit > countLimitMax) {
        escalate();
        escalated = true;
      } else if (fillLimit < fillLimitMax) {
        limit_step();
      } else {
        countLimit *= 4;
      }
    }
    if (r > 1) break;
    if (escalated && escalations >= 10) break;
    if (stop) break;
  }

  // Finish.
  for (const int i : s.wk.rowList) w->rowFlags[i] &= ~static_cast<unsigned>(ELI_ROW_LISTED);
  for (int i = 0; i < m; ++i) w->rowFlags[i] &= ~static_cast<unsigned>(ELI_ROW_DROPPED);
  if (changed) {
    pre_eli_merge(ctx);
    long long nnz = 0;
    for (int j = 0; j < w->nCols; ++j) nnz += static_cast<long long>(w->colMatrix[j].size());
    ctx->counts.nnz = static_cast<int>(nnz);
    const int nv = ctx->counts.cols;
    const bool all = !firstMode && s.elimCount > std::min(nv / 10, 100) + 1;
    for (int i = 0; i < m; ++i) {
      if (w->rowFlags[i] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) continue;
      if (all || std::fabs(w->maxResidual[i]) > 1e8 || std::fabs(w->minResidual[i]) > 1e8)
        prop_activity_reset_row(w, i, ctx->rhs.data(), ctx->colCount);
    }
  } else {
    pre_rebuild_rows(ctx);
  }
  if (infeasibleOut) *infeasibleOut = infeasible;
  if (s.pushFailed) return PRE_R_NOMEM;
  return changed ? 1 : 0;
}
