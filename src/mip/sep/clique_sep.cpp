// The clique separator of the cut rounds.  At the root the set-row cliques run first.
// Then every fractional binary serves as a base literal, positive (largest values first)
// and complemented (smallest values first): its conflict-graph neighbours give pair cuts
// below the top of the tree, conflict cuts with general integer columns, and the good
// neighbours (value above thr) from which a larger clique is completed from a set row or
// grown.  The rows whose coefficients force literals apart end the call.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cgraph.h"
#include "mip/cuts/workspace.h"
#include "mip/prop/col_access.h"
#include "mip/prop/row_class.h"
#include "mip/sep/clique.h"
#include "model/model.h"

namespace {

// Literals of set rows (and of rows read like them) that hold the base literal: they
// conflict with it and join the neighbour list when their column is not listed yet.
void clique_row_neighbours(CliqueRun &R, int j, int p, std::vector<int> &lits) {
  BnbContext *ctx = R.ctx;
  const BbLpData &lp = ctx->lpdata;
  prop_for_column(&lp, j, [&](int r, double a) {
    if (a == 0.0) return;
    const int sg = clq_row_read_sign(ctx, r);
    if (sg == 0) return;
    if (!(p == 0 ? sg * a > 0.0 : sg * a < 0.0)) return;
    const bool unit = lp.rowClass[r] == ROWCLASS_BIN_VUB && std::fabs(a) == 1.0;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int c = e.index;
      if (c < 0 || c >= R.n || c == j || e.value == 0.0 || !R.binary(c) || R.S[c] != 0 || R.U[c] != 0) continue;
      if (unit && !(std::fabs(e.value) > 1.5)) continue;
      const int o = sg * e.value > 0.0 ? 1 : -1;
      const int l = o > 0 ? c : R.n + c;
      R.S[c] = (R.value(l) > R.thr ? 2 : 1) * o;
      lits.push_back(l);
    }
  });
}

// The conflict cut of base binary j (orientation p) with a literal l of the general
// integer column c, range r = u - l: x_j = 1 (or 0) holds c at its bound.  0 when no cut
// was offered, else the add's result.
int integer_conflict_cut(CliqueRun &R, int j, int p, int l) {
  const int c = R.column(l);
  // The graph's literals of c mean what they meant under the global bounds c had when
  // they were found, and the global bounds only tighten since: a column that is binary
  // there has binary literals (n + c is x_c = 0, not x_c below u_c), however wide the
  // bounds the round separates under.  The range is read from both.
  const BnbContext *ctx = R.ctx;
  const double lo = ctx->col_lb ? std::max(R.lb[c], ctx->col_lb[c]) : R.lb[c];
  const double up = ctx->col_ub ? std::min(R.ub[c], ctx->col_ub[c]) : R.ub[c];
  const double r = up - lo;
  if (!(r > 1.5) || !(std::fabs(lo) < 1e28) || !(std::fabs(up) < 1e28)) return 0;
  const bool above = l < R.n;  // literal: x_c above its lower bound
  const double aj = p == 0 ? r : -r, ac = above ? 1.0 : -1.0;
  double rhs;
  if (p == 0) rhs = above ? up : -lo;
  else rhs = above ? lo : -up;
  const double viol = aj * R.x[j] + ac * R.x[c] - rhs;
  if (!(viol >= R.ctx->cut_tol && viol > R.viol)) return 0;
  int idx[2] = {j, c};
  double val[2] = {aj, ac};
  if (c < j) std::swap(idx[0], idx[1]), std::swap(val[0], val[1]);
  R.ctx->lpdata.colFlags[j] |= CLQ_COL_IN_CLIQUE_CUT;
  R.ctx->lpdata.colFlags[c] |= CLQ_COL_IN_CLIQUE_CUT;
  return cut_add_cut(R.ctx, R.limit, 1, R.ctx->zero_tol, rhs, 2, idx, val, R.count, 0, nullptr, 0, "CLIQUE2");
}

// One base literal: the neighbour scan, then the growth; *result as the separator
// returns it.
void base_literal(CliqueRun &R, int j, int p, CutCandidate *recorder, int *result) {
  BnbContext *ctx = R.ctx;
  const ConflictGraph *g = ctx->conflict_graph;
  const int n = R.n;
  const int b = p ? n + j : j;
  const double v = R.value(b);
  std::vector<int> lits;
  if (g) {
    int first = -1;
    const int *next = nullptr, *target = nullptr;
    cgraph_raw_access(g, b, &first, &next, &target);
    for (int s = first; s >= 0; s = next[s])
      if (target[s] >= 0 && target[s] < 2 * n) lits.push_back(target[s]);
  }
  const bool top = R.depth < 2;
  const unsigned flagJ = ctx->lpdata.colFlags[j] & CLQ_COL_IN_CLIQUE_CUT;
  int good = 0;
  for (size_t pos = 0; pos < lits.size(); ++pos) {
    const int l = lits[pos];
    const int c = R.column(l);
    if (c == j) continue;
    const double w = R.value(l);
    if (R.fixed(c)) {
      const bool atOne = l < n ? R.lb[c] == 1.0 : R.ub[c] == 0.0;
      if (atOne && recorder) {
        // The base literal conflicts with a literal fixed at 1: it is 0.
        int idx = j;
        double val = p == 0 ? 1.0 : -1.0;
        (void)cut_record_candidate(recorder, 1, 1, &idx, &val, p == 0 ? 0.0 : -1.0, "GUB", 1.0, R.viol,
                                   ctx->zero_tol, ctx->int_tol, R.lb, R.ub, R.x, nullptr, n, 1, ctx);
        good = 0;
        break;
      }
      continue;
    }
    if (!R.integer(c)) continue;
    const bool flagged = flagJ && (ctx->lpdata.colFlags[c] & CLQ_COL_IN_CLIQUE_CUT);
    if (R.binary(c) && R.U[c] == 0 && !flagged) {
      const int o = l < n ? 1 : -1;
      if (std::abs(R.S[c]) != 2) R.S[c] = o;
      if (top) {
        if (w > R.thr && std::abs(R.S[c]) != 2) {
          R.S[c] = 2 * o;
          std::swap(lits[pos], lits[static_cast<size_t>(good)]);
          ++good;
        }
      } else if (v + w - 1.0 >= R.viol) {
        R.U[j] = R.U[c] = 1;
        const int pair[2] = {b, l};
        if (clq_violation(R, pair, 2) > R.viol) {
          clq_flag_columns(R, pair, 2);
          if (clq_add_clique(R, pair, 2) == CUT_ADD_ADDED) *result = 1;
        }
      }
      continue;
    }
    const int got = integer_conflict_cut(R, j, p, l);
    if (got != 0) {
      // A refused conflict cut ends the scan; the failure stands until a later cut.
      *result = got == CUT_ADD_ADDED ? 1 : -1;
      if (got != CUT_ADD_ADDED) break;
    }
  }
  const bool grow = good > 0 || (top && v > std::max(0.1, R.viol)) || v >= 0.25;
  if (grow) {
    const size_t fromGraph = lits.size();
    clique_row_neighbours(R, j, p, lits);
    // Without a conflict graph the set rows alone give the base literal's neighbours:
    // their good ones lead the growth.
    if (!g && good == 0)
      for (size_t q = fromGraph; q < lits.size(); ++q)
        if (std::abs(R.S[R.column(lits[q])]) == 2) std::swap(lits[q], lits[static_cast<size_t>(good++)]);
    bool done = false;
    if (!lits.empty() && (top || v >= 0.25) && clique_from_set_row(R, j, p, lits)) {
      *result = 1;
      R.U[j] = 1;
      done = true;
    }
    if (!done && good > 0 && clique_grow_greedy(R, j, p, good, lits)) {
      *result = 1;
      R.U[j] = 1;
    }
  }
  for (int l : lits) R.S[R.column(l)] = 0;
  R.S[j] = 0;
}

int clique_cuts(BnbContext *ctx, CutWorkspace *work, const double *lb, const double *ub, int *count, int limit,
                double viol, const double *x, CutCandidate *recorder) {
  if (!ctx || !ctx->work_model || !lb || !ub || !x || !count) return 0;
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  if (ctx->fwork_size < n || !lp.rowMatrixReady || static_cast<int>(lp.rowMatrix.size()) < m) return 0;
  CliqueRun R(ctx, lb, ub, x, count, limit, viol);
  R.thr = std::max(0.01, ctx->cut_tol);
  const double thr2 = std::max(0.1, R.thr);
  R.depth = ctx->cut_node_depth;
  int result = 0;
  std::vector<int> setRowMark(static_cast<size_t>(n), 0);
  KXmodel w = ctx->work_model;
  // The rows' right-hand sides as the working model holds them; the routines move the
  // fixed columns over.
  std::vector<double> modelRhs(w->padB, w->padB + m);
  modelRhs.push_back(0.0);
  if (R.depth == 0) {
    const double *slacks = ctx->node_lp.slacks;
    if (sep_gub_clique_cuts(R, modelRhs.data(), slacks, setRowMark) != 0) result = 1;
  }
  // A graph of other dimensions is no graph of this model; without one the set rows
  // alone give the neighbourhoods.
  if (ctx->conflict_graph && ctx->conflict_graph->n != n) return result;
  if (ctx->is_submip && ctx->submip_mode < 2) return result;
  R.S.assign(static_cast<size_t>(n), 0);
  R.U.assign(static_cast<size_t>(n), 0);
  R.P.assign(static_cast<size_t>(n), 0);
  R.rowMark.assign(static_cast<size_t>(m), 0);
  R.rowCount.assign(static_cast<size_t>(m), 0);
  R.rowSum.assign(static_cast<size_t>(m), 0.0);
  struct Cand {
    int col;
    float score;
  };
  std::vector<Cand> cand;
  const BbIpData &ip = ctx->ipdata;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    if (j >= 0 && j < n && R.binary(j) && x[j] > thr2 && x[j] < 1.0 - thr2)
      cand.push_back(Cand{j, static_cast<float>(std::fabs(x[j]))});
  }
  std::sort(cand.begin(), cand.end(), [](const Cand &a, const Cand &b) { return a.score < b.score; });
  for (size_t k = cand.size(); k-- > 0;) {
    const int j = cand[k].col;
    if (!R.binary(j) || R.U[j] != 0 || !(x[j] > thr2) || setRowMark[static_cast<size_t>(j)]) continue;
    base_literal(R, j, 0, recorder, &result);
  }
  for (size_t k = 0; k < cand.size(); ++k) {
    const int j = cand[k].col;
    if (!R.binary(j) || R.U[j] != 0 || !(x[j] < 1.0 - thr2) || setRowMark[static_cast<size_t>(j)]) continue;
    base_literal(R, j, 1, recorder, &result);
  }
  // Rows whose coefficients force literals apart.
  for (int i = 0; i < m; ++i) {
    if (work && work->rowUsed && work->rowUsed[i] != 0) continue;
    if (lp.rowClass[i] != ROWCLASS_BIN_KNAP || static_cast<int>(lp.rowFlags2.size()) <= i ||
        !(lp.rowFlags2[i] & CLQ_ROW_CLIQUE_CANDIDATE))
      continue;
    const int r = clique_row_cuts(ctx, i, modelRhs.data(), false, lb, ub, x, count, limit, viol, 1);
    if (r < 0) return result;
    if (r > 0 && work && work->rowUsed) work->rowUsed[i] = 1;
  }
  return result;
}

}  // namespace

int sep_clique_cuts(BnbContext *ctx, CutWorkspace *work, const double *lb, const double *ub, int *count, int limit,
                    double viol, const double *x, CutCandidate *recorder) {
  try {
    return clique_cuts(ctx, work, lb, ub, count, limit, viol, x, recorder);
  } catch (const std::bad_alloc &) {
    return 0;
  }
}
