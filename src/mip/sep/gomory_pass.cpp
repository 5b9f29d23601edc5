// The Gomory (tableau) pass of one cut round: a clean-up of a dense pool at the root, an
// LP re-solve when the working model holds no simplex basis, the ranking of fractional
// basic columns, and for each in turn its tableau row (BTRAN multipliers) handed to the
// row dispatch, within a row budget and the stop rules; the best cut the generators held
// back is added at the end when the pass found few.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cut_rounds.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/gomory.h"
#include "mip/sep/row_sep.h"
#include "mip/tree/tree.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/callback.h"
#include "runtime/timestamp.h"

namespace {

// One basic column worth a tableau row, with the keys it is ranked by. The keys are floats, so
// values that differ only in double precision tie. The array is sorted as raw memory by
// cut_cmp_gomory_candidate, so the fields and their order must stay in step with that comparator.
struct Candidate {
  int col;
  float frac;
  float prio;
  float weight;
};
static_assert(sizeof(Candidate) == 16, "comparator layout");

// Distance to the nearest integer of a fractional part, sign dropped: 0.7 gives 0.3 and -0.2 gives
// 0.2. The argument is expected to lie within -1 and 1.
double fold(double f) {
  f = std::fabs(f);
  return f > 0.5 ? 1.0 - f : f;
}

bool solved(int st) { return st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL || st == RELAX_UNTRUSTED; }

// Only out of memory, the iteration limit and a user interrupt travel up as errors. Every other
// failed status becomes 0, which ends the pass quietly and lets the cut round go on.
int fatal_or_zero(int st) {
  return st == KXERR_NOT_ENOUGH_MEMORY || st == KXERR_ITERATION_LIMIT_REACHED || st == KXERR_USER_INTERRUPT ? st : 0;
}

double elapsed(const BnbContext *ctx) { return tim_to_seconds(tim_diff(tim_now(), ctx->start_stamp)); }

// Reads the column matrix once it is built, and otherwise takes the count held by the working
// model.
int column_length(const BnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.colMatrixReady && j < static_cast<int>(lp.colMatrix.size()))
    return static_cast<int>(lp.colMatrix[j].size());
  return ctx->work_model->panAcols[j];
}

// State shared by the pass and its two preparation steps. added points at the caller's running
// count, so room() sees each cut as soon as it is counted.
struct Pass {
  BnbContext *ctx;
  KXmodel w;
  CutWorkspace *work;
  int n, m;
  int cutLimit, cutsAtStart;
  int *added;
  bool room() const { return cutLimit - cutsAtStart - *added >= 1; }
};

// Steps 9 to 12: a primal (then dual) simplex re-solve within a time budget when the
// working model holds no simplex basis.  0 to go on, 1 to end the pass with *rc.
int simplex_resolve(Pass &P, int *rc) {
  BnbContext *ctx = P.ctx;
  KXmodel w = P.w;
  const int rows = mdl_lp_row_count(w);
  // The extra element keeps data() usable when there are no rows or columns.
  std::vector<int> cstat(static_cast<size_t>(P.n) + 1), rstat(static_cast<size_t>(rows) + 1);
  // Kept so that a failed solve can put the model back on the basis it had on entry.
  const bool saved = KXgetBasis(w, cstat.data(), rstat.data()) == 0;
  double timeLimit = -1.0, feasTol = 0.0;
  (void)KXgetModelDouParameter(w, KX_DPARAM_SOLVER_TIMLMT, &timeLimit);
  (void)KXgetModelDouParameter(w, KX_DPARAM_SOLVER_FEASTOL, &feasTol);
  const TimeStamp now = tim_now();
  const double since = elapsed(ctx);
  const double longest = tim_to_seconds(ctx->root_lp_time);
  // The re-solve may take one second more than the recorded root LP time, and no more than what is
  // left of the global limit. With 4 s recorded the budget is 5 s, or 3 s when only 3 s remain.
  double remaining = -1.0, budget = longest + 1.0;
  if (ctx->has_time_limit && ctx->time_limit > -1.0) {
    remaining = ctx->time_limit - since;
    budget = std::min(remaining, longest + 1.0);
  }
  (void)KXsetModelDouParameter(w, KX_DPARAM_SOLVER_TIMLMT, budget);
  int res = bnb_optimize(ctx, KX_METHOD_PRIMAL_SIMPLEX, since + budget, 1, 1, 1);
  int st = 13;
  if (KXgetSolutionStatus(w, &st) != 0) st = 13;
  // A solve that returns no error but no basic optimum either counts as a failure, because the
  // tableau rows need an optimal basis.
  if (st != KX_STATUS_BASIC_OPTIMAL && res == 0) res = KXERR_NUMERICAL_INSTABILITY;
  // The dual simplex gets a second try only after a timeout, and only with no global limit or more
  // than twice the budget left, so that the two tries together fit. It starts from the saved
  // basis, not from where the primal stopped.
  if (res == KXERR_TIME_LIMIT_REACHED && (remaining < 0.0 || remaining > 2.0 * budget)) {
    if (saved) (void)KXloadBasis(w, cstat.data(), rstat.data());
    res = bnb_optimize(ctx, KX_METHOD_DUAL_SIMPLEX, since + budget, 1, 1, 1);
  }
  (void)KXsetModelDouParameter(w, KX_DPARAM_SOLVER_TIMLMT, timeLimit);
  (void)KXsetModelDouParameter(w, KX_DPARAM_SOLVER_FEASTOL, feasTol);
  // Read again because the dual run may have replaced the primal's status. Both parameters are
  // already restored here, so neither exit leaks the temporary time limit.
  if (KXgetSolutionStatus(w, &st) != 0) st = 13;
  if (res != 0 || st != KX_STATUS_BASIC_OPTIMAL) {
    if (saved) (void)KXloadBasis(w, cstat.data(), rstat.data());
    *rc = res == KXERR_USER_INTERRUPT ? res : 0;
    return 1;
  }
  // Charges the time of this re-solve to the accumulated relaxation time.
  ctx->relax_stamp = tim_add(ctx->relax_stamp, tim_diff(tim_now(), now));
  (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
  return 0;
}

// Step 4: at the root, pool propagation and the loose-cut purge with their re-solves.
// 0 to go on, 1 to end the pass with *rc.
int root_cleanup(Pass &P, int *result, int *rc, double nnz0, double A) {
  BnbContext *ctx = P.ctx;
  CutWorkspace *work = P.work;
  int out = 0;
  // A negative return ends the pass with *result = -1, zero means nothing to redo, and a positive
  // one requires the LP to be solved again before its solution is read.
  const int pr = cut_pool_propagate(ctx, 0, 1, &out, &P.cutLimit);
  if (pr != 0) {
    (void)cut_rhs_minus_fixed(ctx, work->rhs, work->lb, work->ub);
    const BbIpData &ip = ctx->ipdata;
    // An integer column whose bounds are now 0 and 1 loses its variable-bound literals. Step 5
    // then counts it as a plain binary, and Step 14 no longer sends it to the variable-bound
    // branches.
    for (int k = 0; k < ip.nIntCols; ++k) {
      const int j = ip.intCols[k];
      if (work->lb[j] == 0.0 && work->ub[j] == 1.0) work->vlbLiteral[j] = work->vubLiteral[j] = 0;
    }
    if (pr < 0) {
      *result = -1;
      *rc = 0;
      return 1;
    }
    ctx->cut_resolve_mode = 1;
    const int st = cut_solve(ctx, 101);
    if (!solved(st)) {
      *rc = fatal_or_zero(st);
      return 1;
    }
    (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
  }
  // Tested again because the solve above lies between this point and the caller's test.
  if (ctx->tree_started) return 0;
  const double Q = ctx->counted_cuts, E = ctx->counted_cut_nnz;
  // The purge runs when the counted cuts average more than 100 nonzeros, or together exceed 4/3 of
  // the model's nonzeros scaled by A. With 10 cuts the first test needs more than 1000 nonzeros.
  if (!(E > 100.0 * Q || E > 4.0 * nnz0 * A / 3.0)) return 0;
  int p = 0;
  pool_get_count(P.w, &p, nullptr);
  std::vector<int> basis(static_cast<size_t>(P.n) + P.m + p + 1), list(static_cast<size_t>(std::max(P.m, P.n)) + 1);
  int st = 0;
  if (tab_purge_loose_cuts(ctx, basis.data(), list.data(), &P.cutLimit, &st) > 0) {
    if (!solved(st)) {
      *rc = fatal_or_zero(st);
      return 1;
    }
    (void)cut_fetch_lp_solution(&ctx->node_lp, ctx, 1, nullptr);
  }
  return 0;
}

int gomory_pass(BnbContext *ctx, CutWorkspace *work, int cutLimit, int cutsAtStart, int *added, int capV, int capI,
                double *valueArea, int *indexArea, double minEff, CutStats *stats, int *result, int mask,
                CutCandidate *roundCand) {
  Pass P{ctx, ctx->work_model, work, ctx->lpdata.nCols, ctx->lpdata.nRows, cutLimit, cutsAtStart, added};
  const int n = P.n, m = P.m;
  KXmodel w = P.w;
  // Step 1.
  const double tol = std::fmax(std::fmin(0.01, 100.0 * ctx->int_tol), 0.001);
  // Snapshot on entry. The stop rules compare E() with it to measure how far the pool has grown
  // during this pass.
  const double E0 = ctx->counted_cut_nnz;
  const double A = ctx->add_cut_per;
  const double nnz0 = ctx->lpdata.nNonzeros, N = ctx->lpdata.nNonzeros;
  const bool light = ctx->is_submip && ctx->submip_mode <= 1;
  // Q and E are lambdas so that every use reads the live counters, which the clean-up and added
  // cuts can change.
  auto Q = [&]() { return static_cast<double>(ctx->counted_cuts); };
  auto E = [&]() { return static_cast<double>(ctx->counted_cut_nnz); };
  const int depth = ctx->cut_node_depth;
  // Steps 2 and 3.
  if (depth == 0 && E() > 50.0 * Q() && E() > 2.0 * nnz0 * A / 3.0) return 0;
  if (ctx->is_nonlinear) return 0;
  // Step 4.
  if (depth == 0 && *added == 0 && !ctx->tree_started && (E() > 100.0 * Q() || E() > 4.0 * nnz0 * A / 3.0)) {
    int rc = 0;
    if (root_cleanup(P, result, &rc, nnz0, A)) return rc;
  }
  // Step 5: the cut-length limit on models with many variable upper bounds.
  int lim = -1;
  if (nnz0 < 10.0 * n + 10.0) {
    int Pn = 0, B = 0;
    const BbIpData &ip = ctx->ipdata;
    for (int j = 0; j < n; ++j) {
      if (work->vubLiteral[j] > 0) ++Pn;
      else if (ip.colToInt[j] >= 0 && work->lb[j] == 0.0 && work->ub[j] == 1.0) ++B;
    }
    // Integer average of nonzeros per column, at most 9 under the test above. With 500 nonzeros
    // and 99 columns it is 5, which limits cuts to 50 entries, or 25 in a sub-MIP. Otherwise lim
    // stays -1, meaning no limit.
    const int per = static_cast<int>(nnz0) / (n + 1);
    if (B < 2 * Pn) lim = ctx->is_submip ? std::max(10, 5 * per) : std::max(30, 10 * per);
  }
  // Steps 6 and 7.
  if (E() > 100.0 * Q() && light && E() > 4.0 * nnz0 * A / 3.0) return 0;
  const int nint = ctx->ipdata.nIntCols;
  // Row budget from the shape of the model, capped at twice the integer columns. For n = 1000 and
  // m = 200 the shape gives 200, and 30 integer columns cut it to 60.
  int R = n <= 2 * m ? m / 10 : n <= 4 * m ? m / 2 : m;
  R = std::min(R, 2 * nint);
  // Steps 9 to 12.
  if (!mdl_simplex_basis_available(w)) {
    int rc = 0;
    if (simplex_resolve(P, &rc)) return rc;
  }
  // Step 8 (after the re-solves, which may change the pool): sizes.
  int p = 0;
  pool_get_count(w, &p, nullptr);
  const int rows = mdl_lp_row_count(w);
  // Room for the cuts this pass may add keeps the areas large enough as the pool grows.
  const int D = n + m + p + std::max(cutLimit - cutsAtStart - *added, 0) + 16;
  // The first n integers of the index area hold the column marks and the rest goes to the row
  // dispatch. With n = 100 and D = 216 this asks for 1296 doubles and 812 integers. Areas that are
  // null or smaller are replaced by local vectors, which must live until the pass returns.
  const long long needV = 8LL * n + 2LL * D + 64, needI = static_cast<long long>(n) + 3LL * D + 64;
  std::vector<double> ownV;
  std::vector<int> ownI;
  if (!valueArea || !indexArea || capV < needV || capI < needI) {
    ownV.assign(static_cast<size_t>(needV), 0.0);
    ownI.assign(static_cast<size_t>(needI), 0);
    valueArea = ownV.data();
    indexArea = ownI.data();
    capV = static_cast<int>(needV);
    capI = static_cast<int>(needI);
  } else {
    std::fill(valueArea, valueArea + std::max(D, 3 * n), 0.0);
  }
  int *marks = indexArea;
  std::fill(marks, marks + n, 0);
  std::vector<int> cstat(static_cast<size_t>(n) + 1), rstat(static_cast<size_t>(rows) + 1);
  std::vector<int> btIdx(static_cast<size_t>(rows) + 1), rowMarks(static_cast<size_t>(rows) + 1);
  std::vector<double> btVal(static_cast<size_t>(rows) + 1);
  std::vector<int> heldIdx(static_cast<size_t>(D) + 1);
  std::vector<double> heldVal(static_cast<size_t>(D) + 1);
  CutCandidate held{};
  held.indices = heldIdx.data();
  held.values = heldVal.data();
  // Step 13.
  *result = 0;
  // From here on cstat[j] >= 0 means column j is basic and is the position handed to BTRAN; a
  // negative value means nonbasic. Without a basis there are no rows to read, so the pass ends
  // with no cuts.
  if (KXgetBasis(w, cstat.data(), rstat.data()) != 0) return 0;
  const double *x0 = ctx->node_lp.x;
  double *x = ctx->node_lp.x;
  const double *d = ctx->node_lp.reduced_costs;
  std::vector<double> rowScores;
  if (ctx->ipdata.nBinFirst > 0 && d) {
    rowScores.assign(static_cast<size_t>(m) + 1, 0.0);
    tab_row_activity_scores(ctx, work, x0, d, rowScores.data());
  }
  std::vector<float> frac(static_cast<size_t>(nint) + 1);
  tab_int_frac_parts(ctx, x0, cstat.data(), frac.data());
  // Step 14: the candidates.
  const BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  const double *lb = work->lb, *ub = work->ub;
  const int *link1 = ctx->bin_link, *link2 = ctx->root.binLink2;
  bool impliedAll = false;
  {
    int cont = 0, flagged = 0;
    for (int j = 0; j < n; ++j)
      if (ip.colToInt[j] < 0) {
        ++cont;
        if (lp.colFlags[j] & 8u) ++flagged;
      }
    // True when there is at least one column outside the integer list and all of them carry flag
    // 8. Such columns are then judged by their own fractional part, like integer ones.
    impliedAll = cont > 0 && flagged == cont;
  }
  // Links are stored one-based with a sign, and 0 means none: -5 gives column 4, while 0 or an
  // out-of-range link gives -1.
  auto partner = [&](const int *link, int j) -> int {
    if (!link) return -1;
    const int a = std::abs(link[j]);
    return a >= 1 && a <= n ? a - 1 : -1;
  };
  // Value of a literal: codes 1 to n name a column, n + 1 to 2n its complement. With n = 10, code
  // 3 reads x0[2] and code 13 reads 1 - x0[2].
  auto linked_value = [&](int code) {
    const int k = code - 1;
    if (k < n) return x0[k];
    return 1.0 - x0[k - n];
  };
  // col_tree is one-based and cur_tree zero-based, hence the + 1 where they are compared.
  const bool component = ctx->tree_count > 0 && ctx->col_tree && ctx->cur_tree >= 0;
  const double sense = lp.objSign;
  std::vector<Candidate> cand;
  cand.reserve(static_cast<size_t>(nint) + 16);
  for (int j = 0; j < n; ++j) {
    if (cstat[j] < 0 || lb[j] == ub[j]) continue;
    if (component && ctx->col_tree[j] != ctx->cur_tree + 1) continue;
    const double xj = x0[j];
    const int k = ip.colToInt[j];
    const double cost = w->padC ? w->padC[j] * sense : 0.0;
    double f = 0.0, pr = 0.0;
    bool take = false;
    const int vl = work->vlbLiteral[j], vu = work->vubLiteral[j];
    const double Mt = k >= 0 && ip.semicontLower ? ip.semicontLower[k] : 0.0;
    // The order of the branches matters, since the first match decides how fractionality is
    // measured. Here it is the distance to the nearer of 0 and Mt, relative to Mt: with Mt = 10, x
    // = 3 gives 0.3 and x = 8 gives 0.2.
    if (k >= 0 && Mt > 1.0 && tol < xj && xj < (1.0 - tol) * Mt) {
      f = std::fmin(xj, Mt - xj) / Mt;
      take = true;
    } else if (vu > 0 && vu == vl && !(work->colMark[j] & 2u) && work->vlbCoef && tol < xj &&
               xj < (1.0 - tol) * work->vlbCoef[j]) {
      const double U = work->vlbCoef[j];
      f = std::fmin(xj, U - xj) / U;
      take = true;
    } else if (k >= 0) {
      f = fold(xj - std::trunc(xj));
      take = f > tol;
      // Integer columns with a bound range of exactly 1 get a priority of at least 1; all other
      // candidates keep 0.
      if (ub[j] - lb[j] == 1.0) pr = 1.0 + (rowScores.empty() ? 0.0 : tab_column_row_score(ctx, j, rowScores.data()));
    } else if (impliedAll) {
      if (lp.colFlags[j] & 8u) {
        f = fold(xj - std::trunc(xj));
        take = f > tol;
      }
    } else if (partner(link1, j) >= 0 && partner(link2, j) >= 0) {
      const int k1 = partner(link1, j), k2 = partner(link2, j);
      f = ub[j] > 0.0 && ub[j] < 1e28 ? fold(xj / ub[j]) : 0.0;
      take = f > tol && x0[k1] + x0[k2] < 1.1 && std::max(x0[k1], x0[k2]) < 0.99;
    } else if (vu > 0 && vu != vl && !(work->colMark[j] & 2u)) {
      const double v = linked_value(vu);
      const int kk = vu - 1 < n ? vu - 1 : vu - 1 - n;
      f = kk >= 0 && kk < n ? fold(x0[kk] - std::trunc(x0[kk])) : 0.0;
      // The column qualifies only when its literal is fractional and it sits almost at its
      // variable bound. With ub = 100, v = 0.4 and tol = 0.001 it must exceed 39.5.
      take = f > tol && ub[j] < 1e28 && xj > (0.99 * v - tol) * ub[j];
    }
    if (take) cand.push_back({j, static_cast<float>(f), static_cast<float>(pr), static_cast<float>(cost)});
  }
  // Steps 15 and 16.
  if (cand.size() > 1) std::qsort(cand.data(), cand.size(), sizeof(Candidate), cut_cmp_gomory_candidate);
  // When the objective has a single column, its row comes first whatever its rank. The others move
  // back one place in unchanged order: 7, 3, 9 with objective column 9 becomes 9, 7, 3.
  if (lp.objCount == 1 && !lp.objIndex.empty()) {
    const int o = lp.objIndex[0];
    for (size_t q = 0; q < cand.size(); ++q)
      if (cand[q].col == o) {
        const Candidate c = cand[q];
        for (size_t r = q; r > 0; --r) cand[r] = cand[r - 1];
        cand[0] = c;
        break;
      }
  }
  // The main loop.
  int objFlag = 0, nnzAdded = 0, S = 0, mainCalls = 0, rowReport = 0;
  double effSum = 0.0;
  long long L = 0;
  bool saturated = false;
  // The round holds pointers to locals of this function, so none of the vectors behind them may be
  // resized while the loop runs.
  TabRowRound rr{};
  rr.ctx = ctx;
  rr.work = work;
  rr.x = x;
  rr.colStatus = cstat.data();
  rr.rowStatus = rstat.data();
  rr.colMarks = marks;
  rr.rowMarks = rowMarks.data();
  rr.minEff = minEff;
  rr.added = added;
  rr.limit = cutLimit - cutsAtStart;
  rr.stats = stats;
  rr.held = &held;
  rr.effSum = &effSum;
  rr.roundCand = roundCand;
  rr.objectiveFlag = &objFlag;
  rr.lengthLimit = lim;
  rr.maxRowLength = 10000;
  rr.nnzAdded = &nnzAdded;
  int *dIdx = indexArea + n;
  const int dCapI = capI - n;
  const int lim10 = std::min(10 * m, 1000);
  // A candidate that is skipped leaves s as it was, so the stop rules below then use the value of
  // the row before it, or 0.25 at the start.
  double s = 0.25;
  const int nc = static_cast<int>(cand.size());
  for (int i = 0; i < nc; ++i) {
    const int j = cand[i].col;
    // Step 17.
    if (tab_gomory_poll_due(i)) {
      const int cb = env_callback_dispatch(w, ctx->start_stamp, ctx->has_time_limit ? ctx->time_limit : -1.0,
                                           KX_LOC_MIP, 0);
      if (cb > 0) return KXERR_TIME_LIMIT_REACHED;
      if (cb < 0) return KXERR_USER_INTERRUPT;
    }
    // Step 18: the tableau row.
    bool skip = lb[j] == ub[j] || cstat[j] < 0;
    int K = 0;
    bool pair = false;
    if (!skip) {
      const int k1 = partner(link1, j), k2 = partner(link2, j);
      // When both linked partners are basic, their two rows are added into one and used in place
      // of the column's own row.
      pair = k1 >= 0 && k2 >= 0 && cstat[k1] >= 0 && cstat[k2] >= 0;
      const int r1 = pair ? cstat[k1] : cstat[j], r2 = pair ? cstat[k2] : -1;
      if (tab_btran_rows(ctx, r1, r2, &K, btIdx.data(), btVal.data()) != 0) skip = true;
    }
    if (!skip) {
      // Step 19: clean multipliers.
      long long lengthSum = 0;
      int kept = 0;
      for (int q = 0; q < K; ++q) {
        const int r = btIdx[q];
        double v = btVal[q];
        // p was read before the loop, so multipliers beyond the rows known then are dropped along
        // with the negligible ones.
        if (!(std::fabs(v) > ctx->zero_tol) || r < 0 || r >= m + p) continue;
        int len = 0;
        if (r < m) {
          len = static_cast<int>(lp.rowMatrix[r].size());
          // Free rows and inactive cuts bound nothing, so their multipliers are removed; their
          // length still enters lengthSum.
          if (lp.rowSense[r] == BB_SENSE_N) v = 0.0;
        } else {
          int state = 0;
          char cs = 'N';
          pool_peek_cut(w, r - m, &state, &cs, nullptr, &len, nullptr, nullptr, nullptr);
          if (state <= 0 || cs == 'N') v = 0.0;
        }
        lengthSum += len;
        if (v == 0.0) continue;
        // Compacts in place; kept never passes q, so no unread entry is overwritten.
        btIdx[kept] = r;
        btVal[kept] = v;
        ++kept;
      }
      K = kept;
      const long long Lr = std::min<long long>(lengthSum, n);
      // Step 20: the score.
      const int k = ip.colToInt[j];
      if (k >= 0 || (lp.colFlags[j] & 8u)) s = fold(x0[j] - std::trunc(x0[j]));
      else if (work->vubLiteral[j] > 0) {
        const double v = linked_value(work->vubLiteral[j]);
        s = fold(v - std::trunc(v));
      } else s = 0.0;
      // Step 21: the mode.
      const bool alternate = K > lim10 || (K > 100 && ((Lr > 10000 && mainCalls >= 10 && s <= 0.49) || saturated));
      rr.position = i;
      rr.column = j;
      rr.successes = S;
      rr.mask = mask;
      auto dispatch = [&](int mode, int lengthLimit) {
        rr.lengthLimit = lengthLimit;
        return tab_gomory_row_dispatch(rr, K, btIdx.data(), btVal.data(), capV, dCapI, dIdx, valueArea, mode,
                                       pair ? 1 : 0, pair ? cstat[partner(link1, j)] : cstat[j],
                                       pair ? cstat[partner(link2, j)] : -1, &rowReport);
      };
      int res = 0;
      bool ran = false, mainMode = false;
      if (!alternate) {
        ++mainCalls;
        res = dispatch(0, lim);
        ran = mainMode = true;
      } else if (!impliedAll && !pair && !saturated && column_length(ctx, j) <= 10) {
        res = dispatch(1, lim);
        ran = true;
      }
      if (ran) {
        L += rowReport;
        *result = res;
        // Step 22.
        for (int again = 0; again < 2; ++again) {
          // -2 ends the pass as if nothing was found, while other negative codes stay in *result
          // for the caller. Both leave before the held cut is considered.
          if (res == -2) {
            *result = 0;
            return 0;
          }
          if (res < 0) return 0;
          // This outcome does not use up the row budget, so the loop may look at one more
          // candidate.
          if (res == 2 && mainMode) ++R;
          if (res == 1) {
            if (!P.room()) return 0;
            ++S;
          }
          if (again == 0 && res == 0 && mainMode && rowReport < 1000 && lim == -1 && !impliedAll && !pair &&
              !saturated && column_length(ctx, j) <= 50) {
            const int keepReport = rowReport;
            res = dispatch(1, -1);
            rowReport = keepReport;
            *result = res;
            continue;
          }
          break;
        }
      }
    }
    // Step 23: stop rules.
    const double F = nnzAdded;
    // L is the work reported by the dispatches, limited to three times the model's nonzeros.
    if (i > R || static_cast<double>(L) > 3.0 * N) break;
    char go = 'c';
    // go is 'c' while undecided, 'd' when the added cuts are heavy for so little fractionality,
    // 'e' to continue. With N = 1000, F = 250, S = 6 and s = 0.25 it stays 'c' here and becomes
    // 'd' below, so the pool growth limit applies.
    if (N <= 10.0 * F && S > 5) {
      if (!light) {
        if (s < 0.05) break;
        if (s < 0.1 && E() - E0 > N / 2 && S > 10) break;
      }
      go = s < 0.2 ? 'd' : 'c';
    }
    if (go == 'c') go = ((N <= 5.0 * F && s < 0.3) || N <= 2.0 * F) ? 'd' : 'e';
    if (go == 'd') {
      if (E() - E0 > std::max(std::floor(N / 10.0), 10.0 * m)) break;
      if (light) break;
    }
    if (objFlag) break;
    // Never reset within the pass. Once set, rows with more than 100 multipliers are passed over
    // and the mode 1 retry is off.
    if ((((N <= 5.0 * F || 5.0 * N < L) && s < 0.3) || N <= 2.0 * F || 2.0 * N < L)) saturated = true;
  }
  // Steps 25 and 26: the held cut.
  for (int q = 0; q < held.implied.count; ++q)
    cut_implied_store(&roundCand->implied, held.implied.codes[q], held.implied.values[q]);
  const double e = held.violation;
  const int len = held.nnz;
  // The held cut is a fallback: it needs no successes, or at most 5 and a violation above 0.25. In
  // a light sub-MIP a long cut must also be strong for its length: 144 entries need a violation
  // above 6.
  if (len > 0 && held.sense != 0 && (lim == -1 || len <= lim) && (S == 0 || (S <= 5 && e > std::fmax(minEff, 0.25))) &&
      e > minEff && P.room() && !(light && len >= 100 && e <= 0.5 * std::sqrt(static_cast<double>(len)))) {
    tab_weaken_cut_at_bounds(ctx, held.sense, &held.rhs, len, held.indices, held.values, x0, lb, ub, nullptr);
    if (cut_add_cut(ctx, cutLimit - cutsAtStart, held.sense, ctx->zero_tol, held.rhs, len, held.indices, held.values,
                    added, 0, work->rhs, 1, held.tag) == CUT_ADD_ADDED) {
      const int st = tab_counter_of_tag(held.tag);
      if (stats && st >= 0) stats->count[st] += 1;
      *result += 1;
    }
  }
  return 0;
}

}  // namespace

int tab_counter_of_tag(const char *tag) {
  // Only the first four characters count for this tag, so any suffix still maps to 7. The tags in
  // the table must match exactly, and an unknown one gives -1, which the caller leaves uncounted.
  if (std::strncmp(tag, "GMRY", 4) == 0) return 7;
  static const struct {
    const char *tag;
    int idx;
  } kMap[] = {{"FLOS", 21}, {"FLOW", 20}, {"MIGC", 18}, {"LIFT", 19}, {"COV", 25}, {"COFR", 24}, {"GCDC", 22}};
  for (const auto &e : kMap)
    if (std::strcmp(tag, e.tag) == 0) return e.idx;
  return -1;
}

int tab_gomory_driver(BnbContext *ctx, CutWorkspace *work, int cutLimit, int cutsAtStart, int *added, void *,
                      int capV, int capI, double *valueArea, int *indexArea, double minEff, CutStats *stats,
                      int *result, int mask, CutCandidate *roundCand, int, int) {
  if (!ctx || !work || !added || !result || !roundCand || !ctx->work_model || !work->lb || !work->ub) return 0;
  // The pass allocates through vectors, so running out of memory arrives as an exception and is
  // turned into a return code here.
  try {
    return gomory_pass(ctx, work, cutLimit, cutsAtStart, added, capV, capI, valueArea, indexArea, minEff, stats,
                       result, mask, roundCand);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
