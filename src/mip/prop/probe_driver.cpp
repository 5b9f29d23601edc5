// The probing driver: chooses the integer columns worth probing at a node from its
// relaxation point (fractional ones, scored by the rows they share with other
// fractional columns), runs the set-row reductions and the set-row pass, hands the
// sorted candidates to the probing engine, applies the coefficient strengthening the
// probes found and re-solves the relaxation when asked to.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/bb_context.h"
#include "mip/bnb.h"
#include "mip/cuts/cgraph.h"
#include "mip/prop/col_access.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/tree/tree.h"

namespace {

// Candidates are handed by address to prop_cmp_probe_candidates, which sets the probing order.
// frac is folded to the distance from the nearest integer, so it stays within 0 to 0.5.
struct Candidate {
  int col;
  float score;
  float frac;
};
static_assert(sizeof(Candidate) == 12, "candidate records hold three 4-byte fields");

// A tenth of n, held between 50 and 1000: 300 columns give 50, 4000 give 400 and 20000 give 1000.
int clamp_limit(int n) { return std::min(std::max(n / 10, 50), 1000); }

// Score of column j from the rows it shares with the other fractional columns.
float candidate_score(const BnbContext *ctx, int j, const std::vector<int> &rowCount) {
  const BbLpData &lp = ctx->lpdata;
  const double *slack = ctx->node_lp.slacks;
  const int m = std::min(lp.nRows, ctx->node_lp.m);
  float s = 0.0f;
  int len = 0;
  // rowCount includes column j itself, so a count above 1 means that at least one other fractional
  // column is in the row. Without slacks, or for a row beyond the relaxation's row count, the row
  // is simply not tight.
  prop_for_column(&lp, j, [&](int i, double a) {
    ++len;
    const int cnt = rowCount[i];
    const bool tight = slack && i < m && std::fabs(slack[i]) <= ctx->feas_tol;
    const int cls = lp.rowClass[i];
    if (cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP) {
      if (cnt > 1) s += static_cast<float>(cnt);
    } else if (cls == 6) {
      if (cnt > 1) s += std::fabs(a) > 1.5 ? static_cast<float>(cnt) : tight ? 1.0f : 0.0f;
    } else if (cnt > 1 && tight) {
      s += 1.0f;
    }
  });
  // Long columns are damped, since they share rows with many others just by their length: a raw
  // score of 12 becomes 3 with 60 entries and 1.2 with more than 100.
  if (len > 100) s /= 10.0f;
  else if (len > 50) s *= 0.25f;
  else if (len > 20) s *= 0.5f;
  return s;
}

float candidate_frac(const BnbContext *ctx, int j, int k) {
  const double xj = ctx->node_lp.x[j];
  // Above 1e8 in magnitude the value counts as integral. trunc keeps the sign, so -2.3 gives -0.3,
  // and the folding at the end turns both that and 0.7 into 0.3.
  double f = std::fabs(xj) > 1e8 ? 0.0 : xj - std::trunc(xj);
  const BbIpData &ip = ctx->ipdata;
  // A value strictly between 0 and the threshold t is scored by its share of t, even when it is
  // integral: x = 2 with t = 8 gives 0.25 instead of 0.
  if (ip.semicontLower && !(ip.intColFlags && (ip.intColFlags[j] & BB_COLF_NO_SEMICONT))) {
    const double t = ip.semicontLower[k];
    if (t > 0.0 && xj > 0.0 && xj < t) f = xj / t;
  }
  const double a = std::fabs(f);
  return static_cast<float>(a <= 0.5 ? a : 1.0 - a);
}

// Reference value of the slack-row cost test.
double cost_reference(const BnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const double s = lp.objSign;
  if (lp.objCount == 0 && !lp.nonlinearMarked) return lp.objConstant;
  if (ctx->bnb_status == 3) {
    double v = ctx->incumbent_obj;
    // Multiplying by the sign lets one comparison serve both senses. With sign 1, incumbent 120
    // and cutoff 100 the cutoff is taken; with sign -1 a cutoff of 130 replaces an incumbent of
    // 120. The caller uses only the magnitude of the result.
    if (ctx->use_cutoff && ctx->cutoff_value * s < v * s) v = ctx->cutoff_value;
    return v * s;
  }
  return ctx->use_cutoff ? ctx->cutoff_value : 0.0;
}

}  // namespace

// Returns 0 for no change or an error, 1 when something was tightened and 2 when row coefficients
// were changed. *result receives the engine's count, or -1 when probing proves the node
// infeasible, and *lpStatus stays -1 unless the relaxation is solved again here.
int prop_probe_binaries(BnbContext *ctx, int doProbe, int repeat, int resolve, int flags, int *result,
                        int *error, int *lpStatus) {
  (void)flags;
  if (lpStatus) *lpStatus = -1;
  *error = 0;
  *result = 0;
  int v = 0;
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols, m = lp.nRows, nInt = ip.nIntCols;
  const unsigned level = ctx->prelevel_tree;
  std::vector<ChangeRecord> list;
  int capacity = 0;
  if (!repeat) {
    if (level & 0x200u) {
      long long N = 0;
      for (const auto &row : lp.rowMatrix) N += static_cast<long long>(row.size());
      // Room for one record per ten matrix entries, between 100 and 10000. If the allocation fails
      // the capacity drops to 0, which turns coefficient strengthening off but lets the probing
      // itself go on.
      capacity = static_cast<int>(std::min<long long>(std::max<long long>(N / 10, 100), 10000));
      try {
        list.assign(static_cast<size_t>(capacity), ChangeRecord{0, 0, 0.0, 0.0});
      } catch (const std::bad_alloc &) {
        capacity = 0;
        list.clear();
      }
    }
    if (doProbe) ctx->probe_incumbent_obj = ctx->incumbent_val;
  }
  // The slack-row cost test.
  const double eps = std::max(1e-4, 100.0 * ctx->feas_tol);
  const bool linearEmpty = lp.objCount == 0 && !lp.nonlinearMarked;
  const int costTest = (ctx->bnb_status == 3 || ctx->use_cutoff > 0 || linearEmpty) && ctx->root_redcost_valid &&
                       ctx->redcost_fix_cutoff > 0.0 && ctx->row_dual_est && (!lp.nonlinearMarked || lp.convex);
  const double R = cost_reference(ctx);
  const double g = std::fabs(ctx->cutoff_reference - ctx->root_lp_objective);
  // The cost slack lies between 1e-5 and 0.1, because the quotient under the root is raised to at
  // least 1.
  const double e = std::min(0.1, 1e-5 * std::sqrt(std::max(1.0, ctx->root_lp_obj / (n + 1.0))));
  const double ratio = g / (std::fabs(R) + 1.0);
  // The closer the gap is to zero relative to R, the smaller the factor and the larger a row dual
  // must be to exclude a value. With g = 0.05 and R = 100 the ratio is about 0.0005 and the factor
  // 0.9.
  const double f = ratio < 1e-4 ? 0.85 : ratio < 1e-3 ? 0.9 : ratio < 1e-2 ? 0.95 : 0.99;

  int rho = 0, nRecords = 0;
  std::vector<int> rowMark, rowRecordIndex, colMark;
  // The integer workspace is carved into nInt saved lower bounds, nInt saved upper bounds, m
  // entries and then the queue. The size test therefore leaves the queue at least n + 16 entries.
  const bool ready = ctx->node_lp.x && ctx->iwork && m <= static_cast<int>(lp.rowMatrix.size()) &&
                     ctx->iwork_size >= 2 * nInt + m + n + 16;
  if (doProbe && (level & 4u) && ready && nInt > 0) {
    const double *x = ctx->node_lp.x;
    int *savedLower = ctx->iwork, *savedUpper = ctx->iwork + nInt;
    int *queue = ctx->iwork + 2 * nInt + m;
    const int queueLength = ctx->iwork_size - m - 2 * nInt;
    std::vector<int> work(static_cast<size_t>(2 * n + m + 2), 0);
    std::vector<int> rowWork(static_cast<size_t>(m + 1), 0);
    const int red = prop_reduce_set_rows(ctx, x, capacity ? list.data() : nullptr, capacity, work.data(),
                                         rowWork.data());
    // The two error codes are tested first, because a positive result otherwise counts as a
    // reduction.
    if (red == KXERR_INTERNAL_ERROR || red == KXERR_NOT_ENOUGH_MEMORY) {
      *error = red;
      return 0;
    }
    if (red > 0) v = 1;
    std::vector<double> mergeSaved, probeLower, probeUpper;
    std::vector<int> mergeList, setRowMarks, literals, fracList;
    try {
      mergeSaved.assign(static_cast<size_t>(2 * n + 2), 0.0);
      mergeList.assign(static_cast<size_t>(n + 1), 0);
      setRowMarks.assign(static_cast<size_t>(m + 1), 0);
      literals.assign(static_cast<size_t>(2 * n + 2), 0);
      rowMark.assign(static_cast<size_t>(m + 1), 0);
      rowRecordIndex.assign(static_cast<size_t>(m + 1), 0);
      colMark.assign(static_cast<size_t>(n + 1), 0);
      fracList.assign(static_cast<size_t>(nInt + 1), 0);
    } catch (const std::bad_alloc &) {
      return 0;
    }
    bool openCont = false;
    // Private bound arrays are needed only when some continuous column is still open. Without
    // them, or when their allocation fails, the engine gets null pointers and works on the node's
    // own bounds.
    for (int j = 0; j < n && !openCont; ++j) openCont = ip.colToInt[j] < 0 && ctx->col_lb[j] != ctx->col_ub[j];
    if (openCont) {
      try {
        probeLower.assign(ctx->col_lb, ctx->col_lb + n);
        probeUpper.assign(ctx->col_ub, ctx->col_ub + n);
      } catch (const std::bad_alloc &) {
        probeLower.clear();
        probeUpper.clear();
      }
    }
    // The copy is taken after the set-row reductions, so undoing a probe returns to the bounds as
    // they stand now and not to those before that step.
    std::copy(ip.intLower, ip.intLower + nInt, savedLower);
    std::copy(ip.intUpper, ip.intUpper + nInt, savedUpper);
    if (prop_probe_set_rows(ctx, savedLower, savedUpper, repeat, setRowMarks.data(), error) > 0) v = 1;
    if (*error) return 0;
    int marginal = 0, fixedFrac = 0;
    const int c = prop_int_infeas_count(&ip, x, fracList.data(), &marginal, &fixedFrac, ctx->int_tol,
                                        ctx->rel_int_tol);
    if (ip.fracCols) std::copy(fracList.begin(), fracList.begin() + c, ip.fracCols);
    int L1 = std::min(clamp_limit(n), c);
    if (ctx->is_submip && ctx->submip_mode < 2) L1 = std::min(L1, 200);
    // The last marginal entries are left out when the others fill the limit alone. With 1000
    // columns the limit is 100: 130 fractional columns of which 20 are marginal leave 110, but 105
    // with 20 marginal keep all 105.
    const int considered = c - marginal >= L1 ? c - marginal : c;
    std::vector<int> rowCount(static_cast<size_t>(m + 1), 0);
    for (int t = 0; t < c; ++t) prop_for_column(&lp, fracList[t], [&](int i, double) { rowCount[i] += 1; });
    std::vector<Candidate> cand;
    std::vector<char> marked(static_cast<size_t>(n + 1), 0);
    for (int t = 0; t < considered; ++t) {
      const int j = fracList[t];
      if (ctx->col_lb[j] == ctx->col_ub[j]) continue;
      // The mark is set before the repeat test, so a column probed in an earlier pass still counts
      // as a neighbour in the conflict test below.
      marked[j] = 1;
      if (repeat && j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & 4u)) continue;
      cand.push_back(Candidate{j, candidate_score(ctx, j, rowCount), candidate_frac(ctx, j, ip.colToInt[j])});
    }
    // A binary whose both values conflict with other candidates is left to their probes.
    if (ctx->conflict_graph && !cand.empty()) {
      std::vector<int> nb(static_cast<size_t>(2 * n + 2), 0);
      auto hits = [&](int lit) {
        int cnt = 0;
        cgraph_neighbours(ctx->conflict_graph, lit, &cnt, nb.data());
        for (int p = 0; p < cnt; ++p) {
          // Literal j stands for the column at 1 and j + n for its complement, so both map back to
          // the same column. Marks are not cleared when a candidate is dropped, which keeps the
          // outcome independent of the order.
          const int col = nb[p] < n ? nb[p] : nb[p] - n;
          if (col >= 0 && col < n && marked[col]) return true;
        }
        return false;
      };
      size_t kept = 0;
      for (size_t p = 0; p < cand.size(); ++p) {
        const int j = cand[p].col;
        const bool drop = ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0 && hits(j) && hits(j + n);
        if (!drop) cand[kept++] = cand[p];
      }
      cand.resize(kept);
    }
    if (cand.size() >= 2)
      std::stable_sort(cand.begin(), cand.end(), [](const Candidate &a, const Candidate &b) {
        return prop_cmp_probe_candidates(&a, &b) < 0;
      });
    // The spare entry keeps the pointer usable with no candidates; the engine is called even then,
    // because it also handles long continuous columns.
    std::vector<int> cols(cand.size() + 1, 0);
    for (size_t p = 0; p < cand.size(); ++p) cols[p] = cand[p].col;
    const int nCand = static_cast<int>(cand.size());
    // Only the first L2 sorted candidates are planned, but the engine may raise that limit up to
    // nCand as it skips sides.
    const int L2 = std::min(clamp_limit(n), nCand);
    int changed = 0;
    rho = prop_probe_columns(ctx, L2, nCand, cols.data(), &nRecords, rowMark.data(), rowRecordIndex.data(),
                             colMark.data(), queue, queueLength, literals.data(), capacity ? list.data() : nullptr,
                             capacity, probeLower.empty() ? nullptr : probeLower.data(),
                             probeUpper.empty() ? nullptr : probeUpper.data(), savedLower, savedUpper, &changed,
                             mergeList.data(), mergeSaved.data(), repeat, costTest, g, f, e, eps,
                             setRowMarks.data(), error, ctx->fwork);
    if (changed) v = 1;
  }
  // Records of rows and columns that are still open.
  int nKept = 0;
  // Later probes may have fixed a record's column after it was written, so the list is filtered
  // and compacted in place; nKept never passes the read position.
  if (capacity && *error == 0 && nRecords > 0) {
    for (int p = 0; p < nRecords; ++p) {
      const ChangeRecord &r = list[p];
      if (ctx->col_lb[r.col] == ctx->col_ub[r.col] || (lp.rowFlags[r.row] & ROWF_TIGHT) ||
          lp.rowSense[r.row] == BB_SENSE_N)
        continue;
      list[nKept++] = r;
    }
  }
  auto resolveNow = [&]() {
    int st = 0, violated = 0;
    bnb_solve_relaxation(ctx, lpStatus ? lpStatus : &st, ctx->has_time_limit ? ctx->time_limit : -1.0, -1, 4,
                         ctx->fwork, 0, &violated, 1, mip_best_bound(ctx), 1, 0);
  };
  bool strengthen = *error == 0;
  // After bound changes the records are applied only if the new relaxation solves to optimality.
  // With no records left there is nothing to strengthen, and the solve is skipped too.
  if (strengthen && resolve && rho != 0) {
    if (nKept == 0) {
      strengthen = false;
    } else {
      resolveNow();
      const int st = lpStatus ? *lpStatus : 0;
      strengthen = st == RELAX_OPTIMAL || st == RELAX_BASIC_OPTIMAL;
    }
  }
  const bool haveModel = ctx->caller_model || !lp.fullColMatrix.empty();
  if (strengthen && nKept > 0 && haveModel && !lp.nonlinearMarked && !repeat && (level & 0x200u)) {
    std::vector<int> rw(static_cast<size_t>(m + 1), 0), cw(static_cast<size_t>(n + 1), 0);
    const int a = prop_apply_row_changes(ctx, nKept, list.data(), rw.data(), cw.data(), 1, nullptr);
    if (a > 1) {  // 2001 or 2015
      *error = a;
    } else if (a > 0) {
      // The rows have changed, so the set-row reductions run again before the relaxation is
      // solved, and an error there cancels the solve.
      v = 2;
      if (resolve) {
        const int red = prop_reduce_set_rows(ctx, ctx->node_lp.x, nullptr, 0, nullptr, nullptr);
        if (red == KXERR_INTERNAL_ERROR || red == KXERR_NOT_ENOUGH_MEMORY) *error = red;
        else resolveNow();
      }
    }
  }
  if (v == 0 && rho != 0) v = 1;
  *result = rho;
  return *error == 0 ? v : 0;
}
