// The elimination pass 'eli': columns substituted out through equality rows (or
// inequality rows an optimum leaves tight), x_j = (b_r - sum_{k != j} a_rk x_k) / a_rj,
// each leaving with its row and a record from which postsolve computes it.  Cheap
// eliminations come first: the pass runs sweeps over the doubleton equality rows and
// over the columns ranked by an estimate of their fill, with limits on the column
// length and the fill that start small and grow while sweeps find little.
#include <algorithm>
#include <cmath>

#include "presolve/mip/eli.h"

namespace {

bool is_binary(const MipPresolveCtx *ctx, int j) {
  return mpre_is_int(ctx, j) && ctx->lb[j] == 0.0 && ctx->ub[j] == 1.0;
}

// Rows of sense N bound nothing and nonlinear rows cannot be substituted through, so both are left
// out of the counts and estimates made here.
bool live_linear(const MipPresolveCtx *ctx, int i) {
  return !(ctx->lp->rowFlags[i] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR)) && ctx->lp->rowSense[i] != MPRE_SENSE_N;
}

// Entries of row i over live columns with a nonzero coefficient and unequal bounds.
void open_entries(EliPass *P, int i, std::vector<MpreEntry> *out) {
  out->clear();
  const MipPresolveCtx *ctx = P->ctx;
  for (const MpreEntry &e : ctx->lp->rowMatrix[i])
    if (e.value != 0.0 && ctx->colCount[e.index] > 0 && ctx->lb[e.index] != ctx->ub[e.index]) out->push_back(e);
}

}  // namespace

// Rows that keep variable-bound structure: an equality row that links counted
// variable-bound columns with others of both signs (1), and the class-12 rows of a
// binary all of whose rows are variable-bound rows (2).  They serve as pivot rows only
// for columns with two live entries.
void mprb_eli_mark_vub_rows(EliPass *P) {
  MipPresolveCtx *ctx = P->ctx;
  const BbLpData *lp = ctx->lp;
  // counter[j] counts the variable-bound rows found for column j. The first loop fills it and the
  // two later loops only read it.
  std::vector<int> counter(static_cast<size_t>(P->n), 0);
  std::vector<MpreEntry> row;
  bool raised = false;
  for (int i = 0; i < P->m; ++i) {
    const int s = lp->rowSense[i];
    if (!live_linear(ctx, i) || s == MPRE_SENSE_E) continue;
    const int cls = lp->rowClass[i];
    if (cls != 12 && cls != 19 && cls != 27 && cls != 7 && cls != 20) continue;
    open_entries(P, i, &row);
    if (cls == 12) {
      int nb = 0;
      for (const MpreEntry &e : row) nb += is_binary(ctx, e.index);
      if (nb != 1) continue;
      for (const MpreEntry &e : row)
        if (!is_binary(ctx, e.index)) counter[e.index] += 1, raised = true;
      continue;
    }
    int b = -1, k = -1;
    double ab = 0.0, ak = 0.0;
    for (const MpreEntry &e : row) {
      if (is_binary(ctx, e.index)) b = e.index, ab = e.value;
      else k = e.index, ak = e.value;
    }
    if (b < 0 || k < 0) continue;
    const double r = ctx->rhs[i];
    // A row x - 5y <= 0 with binary y has s = 1, ak = 1, ab = -5 and r = 0, so the first form
    // holds: y = 0 keeps x at or below 0. Both columns are then counted.
    if (s * ak > 0 && ((s * ab < 0 && std::fabs(r) < P->ztol) || (s * ab > 0 && std::fabs(r - s * ab) < P->ztol))) {
      counter[b] += 1, counter[k] += 1;
      raised = true;
    }
  }
  // With no column counted, neither later loop could mark a row, so rowMark keeps the zeros the
  // caller assigned.
  if (!raised) return;
  static const int kSkip[] = {1, 2, 3, 4, 5, 6, 13, 15, 22, 23, 26};
  for (int i = 0; i < P->m; ++i) {
    if (!live_linear(ctx, i) || lp->rowSense[i] != MPRE_SENSE_E) continue;
    if (std::find(std::begin(kSkip), std::end(kSkip), static_cast<int>(lp->rowClass[i])) != std::end(kSkip)) continue;
    const int len = mprb_eli_row_len(P, i);
    if (len < 3 || len > 10) continue;
    open_entries(P, i, &row);
    int p1 = 0, n1 = 0, p2 = 0, n2 = 0;
    bool eligible = true;
    for (const MpreEntry &e : row) {
      // A column whose only live entry is in this row rules the row out for mark 1.
      if (ctx->colCount[e.index] == 1) eligible = false;
      // A binary goes with the other columns even when it has a count, so p1 and n1 hold counted
      // non-binary columns only.
      const bool counted = counter[e.index] > 0 && !is_binary(ctx, e.index);
      if (counted) (e.value > 0 ? p1 : n1) += 1;
      else (e.value > 0 ? p2 : n2) += 1;
    }
    // For x + y - z = 0 with only x counted, p1 = 1, p2 = 1 and n2 = 1, so the row is marked. For
    // x - y - z = 0, p2 and n1 are both 0 and it stays open as a pivot row.
    if (eligible && ((p1 > 0 && n1 + n2 > 0 && p2 > 0) || (n1 > 0 && p1 + p2 > 0 && n2 > 0))) P->rowMark[i] = 1;
  }
  for (int j = 0; j < P->n; ++j) {
    if (!is_binary(ctx, j) || ctx->colCount[j] <= 1 || counter[j] != ctx->colCount[j]) continue;
    for (const MpreEntry &e : lp->colMatrix[j])
      if (e.value != 0.0 && !mpre_row_removed(ctx, e.index) && lp->rowClass[e.index] == 12) P->rowMark[e.index] = 2;
  }
}

// The candidates of a column sweep, by priority (estimated fill) and then index.
std::vector<int> mprb_eli_order_columns(EliPass *P, int F, int Lint, int Lcont) {
  MipPresolveCtx *ctx = P->ctx;
  const BbLpData *lp = ctx->lp;
  const int m = std::max(1, P->m);
  // Rows that lost a coefficient make their short columns eligible again.
  for (int i = 0; i < P->m; ++i) {
    // The flag is consumed even if the row proves removed or has 11 or more entries; such a change
    // reopens no column later.
    if (!P->rowChanged[i]) continue;
    P->rowChanged[i] = 0;
    if (mpre_row_removed(ctx, i) || mprb_eli_row_len(P, i) >= 11) continue;
    for (const MpreEntry &e : lp->rowMatrix[i]) {
      const int k = e.index;
      if (e.value == 0.0 || ctx->colCount[k] < 0 || P->colFill[k] > 10) continue;
      ctx->colInfo[k].word[0] &= ~ELI_WORD_ROWS_SEEN;
      // colFill keeps its old value, but the ranking below reads it only together with
      // ELI_COL_FILL, so the column is estimated afresh.
      P->colMark[k] &= static_cast<unsigned char>(~(ELI_COL_SEEN | ELI_COL_FILL | ELI_COL_REFUSED));
    }
  }
  // Priority 0 means that the column is no candidate; real priorities run from 1 to m, which keeps
  // every bucket index in range.
  std::vector<int> prio(static_cast<size_t>(P->n), 0);
  std::vector<int> bucket(static_cast<size_t>(m) + 2, 0);
  for (int j = 0; j < P->n; ++j) {
    const int c = ctx->colCount[j];
    const unsigned mk = P->colMark[j];
    // ELI_WORD_FILL_LIMIT lives in ctx rather than in P, so a column of more than two entries that
    // an earlier call marked stays out here too.
    if (c < 1 || (c > 2 && (ctx->colInfo[j].word[0] & ELI_WORD_FILL_LIMIT))) continue;
    if ((c > Lint && mprb_eli_int_like(P, j)) || c > Lcont) continue;
    if (ctx->lb[j] == ctx->ub[j] || !mpre_col_reducible(ctx, j)) continue;
    if (P->mode > 1 && mprb_eli_int_like(P, j)) continue;
    if (c > 2 && (mk & ELI_COL_SEEN) && !(mk & ELI_COL_ELIGIBLE)) continue;
    if (c >= 4 && (mk & ELI_COL_SEEN) && (mk & ELI_COL_REFUSED) && !(mk & ELI_COL_FILL)) continue;
    // The column waits for a higher limit: a recorded fill of 24 is passed over at F = 10 and
    // ranked again once F reaches 40.
    if (c >= 4 && (mk & ELI_COL_SEEN) && (mk & ELI_COL_FILL) && P->colFill[j] > F) continue;
    int p;
    if ((mk & ELI_COL_FILL) && P->colFill[j] <= F) {
      // A measured fill replaces the estimate. With c = 5 and colFill = 24 the priority is 25, if
      // m allows it.
      p = std::min(std::max(c, P->colFill[j] + 1), m);
    } else if (c < 4) {
      p = c;
    } else {
      long s = P->n;
      for (const MpreEntry &e : lp->colMatrix[j])
        if (e.value != 0.0 && live_linear(ctx, e.index)) s = std::min<long>(s, mprb_eli_row_len(P, e.index));
      // The shortest live linear row, equality or not, gives the estimate: c = 5 and s = 4 give 4
      // * 3 = 12. Below four entries the row length itself is the priority.
      if (s >= 4) s = static_cast<long>(c - 1) * (s - 1);
      p = static_cast<int>(std::max<long>(1, std::min<long>(s, m)));
    }
    prio[j] = p;
    bucket[p] += 1;
  }
  // Counting sort over the priorities 1 .. m, stable in the column index.
  int total = 0;
  for (int p = 1; p <= m; ++p) {
    const int c = bucket[p];
    // Counts become start positions: buckets 2, 0, 3 turn into 0, 2, 2 with a total of 5.
    bucket[p] = total;
    total += c;
  }
  std::vector<int> out(static_cast<size_t>(total));
  for (int j = 0; j < P->n; ++j)
    if (prio[j] > 0) out[bucket[prio[j]]++] = j;
  return out;
}

// The result tells whether something changed or a step failed; infeasibility comes back only
// through *infeasible, so a caller has to read both.
int mprb_eliminate(MipPresolveCtx *ctx, MipPresolveCounts *counts, int mode, int fillMax, int mostlyContinuous,
                   int classFlag, int *infeasible) {
  *infeasible = 0;
  BbLpData *lp = ctx->lp;
  if (lp->nNonlinearRows > 0 || lp->minCount.empty()) return MPRE_NONE;
  const int n = ctx->n, m = ctx->m;
  fillMax = std::max(0, fillMax);
  EliPass P;
  P.ctx = ctx, P.counts = counts, P.mode = mode, P.fillMax = fillMax, P.classFlag = classFlag;
  P.mostlyContinuous = mostlyContinuous, P.n = n, P.m = m;
  P.ztol = mpre_zero_tol(ctx), P.ftol = mpre_feas_tol(ctx), P.itol = mpre_int_tol(ctx);
  // Quick candidates: doubleton equality rows and columns with one or two entries.
  bool quick = false;
  for (int i = 0; i < m && !quick; ++i)
    quick = live_linear(ctx, i) && lp->rowSense[i] == MPRE_SENSE_E && mprb_eli_row_len(&P, i) == 2;
  for (int j = 0; j < n && !quick; ++j)
    quick = (ctx->colCount[j] == 1 || ctx->colCount[j] == 2) && !mprb_eli_nonlinear_col(&P, j);
  if (!quick && mode == 1 && !mostlyContinuous) return MPRE_NONE;
  P.colMark.assign(static_cast<size_t>(n), 0);
  P.colFill.assign(static_cast<size_t>(n), 0);
  P.colScratch.assign(static_cast<size_t>(n), 0);
  P.rowMark.assign(static_cast<size_t>(m), 0);
  P.rowMax.assign(static_cast<size_t>(m), 0.0);
  P.inDbl.assign(static_cast<size_t>(m), 0);
  P.rowChanged.assign(static_cast<size_t>(m), 0);
  P.rowPos.assign(static_cast<size_t>(m), 0);
  P.rowPref.assign(static_cast<size_t>(m), 0);
  // This must follow the assignment of rowMark, since only nonzero marks are written, and precede
  // the sweeps, whose pivot choice reads them.
  mprb_eli_mark_vub_rows(&P);
  std::vector<MpreEntry> row;
  for (int i = 0; i < m; ++i) {
    if (mpre_row_removed(ctx, i)) continue;
    // The pivot choice measures coefficients against a fraction of rowMax, so each remaining row
    // needs its maximum before the first sweep.
    mprb_eli_load_row(&P, i, &row, &P.rowMax[i]);
    if (live_linear(ctx, i) && lp->rowSense[i] == MPRE_SENSE_E && row.size() == 2) P.dbl.push_back(i), P.inDbl[i] = 1;
  }
  int Lint = 2, Lcont = 2, F = std::min(10, fillMax), sweeps = 0, result = 0, E0 = 0;
  bool stop = false;
  size_t lastDbl = 0;
  // With m = 200, Q is 50 and Lcap 32; with m = 40 both are 10.
  const int Fcap = std::min(fillMax, 100), Q = m / 4, Lcap = std::min(Q, 32);
  for (;;) {
    // A row sweep repeats only while it alters the length of the list: 5 rows reduced to 3 are
    // swept again, and if 3 remain the columns get their turn. Without this test, doubleton rows
    // that refuse every pivot would hold the loop forever.
    const bool rowSweep = !P.dbl.empty() && P.dbl.size() != lastDbl;
    int k;
    if (rowSweep) {
      lastDbl = P.dbl.size();
      k = mprb_eli_doubleton_rows(&P, F);
    } else {
      if (mode == 1) Lint = 1;
      // Lcont may run ahead of Lint only for a mostlyContinuous problem; otherwise both are equal
      // at the start of each column sweep.
      if (!(mostlyContinuous && Lcont >= Lint)) Lcont = Lint;
      E0 = P.E;
      const std::vector<int> cand = mprb_eli_order_columns(&P, F, Lint, Lcont);
      // In mode 0 an empty first list counts as a sweep that found nothing, so the limits can
      // still grow and admit longer columns.
      if (cand.empty() && (sweeps > 0 || mode != 0)) break;
      k = cand.empty() ? 0 : mprb_eli_columns(&P, cand, F, Lint, Lcont);
    }
    if (P.infeasible) {
      if (k > 0) result = std::max(result, 1);
      break;
    }
    // Both -2 and -3 from a kernel end the pass this way, whether or not columns were already
    // substituted.
    if (k < 0) result = MPRE_NO_MEMORY, stop = true;
    else if (k == 1 || k == 2) result = std::max(result, 1);
    if (stop) break;
    if (rowSweep) {
      if (k > 1) break;
      // The limits below grow only after column sweeps, and doubleton rows are looked at again
      // first.
      continue;
    }
    const int R = counts->ncons;
    if (mode == 0) {
      int step;
      if (k == 0 || k > 2) {
        if (Lint > 16 && F == fillMax) stop = true;
        step = Lint > Lcap ? 7 : 6;
      } else if (Lint > Lcap) {
        step = 7;
      } else if (k == 1 && Lint != 1 && P.E - E0 > 50) {
        // More than 50 substitutions in this sweep earn another with the same limits. It is not
        // counted in sweeps, but each repeat uses up over 50 columns, so the repetition ends.
        step = 8;
      } else if (k == 1 && Lint == 1) {
        Lint = 4;
        step = 8;
      } else {
        step = 6;
      }
      if (step == 6) {
        if (F < Fcap && Lint > 8) {
          // Length grows before fill. With m = 200, fillMax = 200 and sweeps that find nothing,
          // Lint goes 2, 8, 32, then F goes 10, 40, 100, and then Lint becomes 128, which leads to
          // step 7.
          F = std::min(std::min(4 * F, 100), fillMax);
          if (result > 1) break;
        } else {
          Lint = 4 * Lint;
        }
      } else if (step == 7) {
        // The first arrival with F below fillMax only raises F; Lint is widened to a quarter of
        // the rows when F was already there.
        if (F == fillMax) Lint = std::max(Lint, Q);
        // The test amounts to 19 * E > R: with R = 1000 it holds from 53 eliminations on.
        if (20 * P.E > P.E + R && fillMax > 100) stop = true;
        sweeps += 1;
        F = fillMax;
      }
      if (result > 1 || sweeps > 9 || stop) break;
    } else {
      auto grow = [&]() {
        // As for Lint in mode 0, the fill limit moves only once the length limit is above 8.
        if (F < Fcap && Lcont > 8) F = std::min(std::min(4 * F, 100), fillMax);
        else Lcont = 4 * Lcont;
      };
      if (Lcont < 16) {
        if (k == 1 && Lcont == 1) Lcont = 4;
        else if (!(k == 1 && P.E - E0 > 50)) grow();
      } else if (k == 0 && Lcont < 20) {
        Lcont *= 2;
        F = fillMax;
      }
      // Every column sweep counts here, unlike mode 0, where only step 7 does.
      sweeps += 1;
      if (20 * P.E > P.E + R && F > 100) stop = true;
      const bool more = (k == 1 || (k == 0 && mostlyContinuous && Lcont < 3)) && sweeps <= 9 && !stop;
      if (!more) break;
    }
  }
  *infeasible = P.infeasible;
  // An infeasible pass goes on even with result 0, so the column flags and activities are still
  // brought up to date.
  if (result == 0 && !P.infeasible) return MPRE_NONE;
  for (int j = 0; j < n; ++j)
    if (ctx->colCount[j] >= 0 && (P.colMark[j] & ELI_COL_FILL) && !(P.colMark[j] & ELI_COL_REFUSED) &&
        P.colFill[j] >= fillMax)
      ctx->colInfo[j].word[0] |= ELI_WORD_FILL_LIMIT;
  // Activities from scratch after many eliminations, else only where flagged inexact.
  if (mode != 1 && P.E > std::min(counts->nvars / 10, 100) + 1)
    for (int i = 0; i < m; ++i)
      if (live_linear(ctx, i)) lp->rowFlags[i] |= BB_ROW_INEXACT;
  // The inexact flags must be set before this call. With nvars = 500 the threshold is min(50, 100)
  // + 1 = 51, so 52 eliminations flag all live linear rows, except in mode 1.
  mpre_refresh_activities(ctx);
  return result;
}
