// The cover-row rounding pass of the rounding driver: the cover rows of the model (rows
// every one of whose columns covers it from one side) are treated as a set-covering
// problem over columns of one objective coefficient.  A greedy cover is built from the
// fractional columns and the equal-cost columns of the uncovered rows, completed by the
// columns already on their covering side, thinned, improved by swaps that bring one
// column in and take at least two out, and offered.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "mip/heur/round/round.h"
#include "mip/mip_pending.h"
#include "mip/tree/tree.h"
#include "nlp/nlp_eval.h"

namespace {

// Working state shared by the stages. x is the caller's work array and gets overwritten, while x0
// is only read. A dropped column stays in members with state -1, so a later walk over members has
// to test for state 1 before it treats the column as part of the cover.
struct Cover {
  BnbContext *ctx;
  const double *x0;
  double *x;
  double v = 0.0;
  int n = 0, m = 0;
  std::vector<int> cnt;      // per row: active members covering it
  std::vector<int> state;    // per column: 1 active member, -1 removed member, 0 none
  std::vector<int> members;  // the selected list, in order

  int cls(int j) const { return rnd_col_class(ctx, j); }
  bool cover_row(int i) const {
    const int c = rnd_row_class(ctx, i);
    return c == 4 || c == 22;
  }
  bool removed(int i) const { return rnd_row_class(ctx, i) == 10; }
  bool free_col(int j) const { return rnd_lb(ctx, j) != rnd_ub(ctx, j); }
  // This is the cost of going to the covering side, which is 1 for class 4 and 0 for class 3. A
  // class 3 column of cost -5 has signed cost 5, which is what going from 1 to 0 adds to the
  // objective.
  double signed_cost(int j) const { return cls(j) == 3 ? -rnd_cost(ctx, j) : rnd_cost(ctx, j); }
  double covering(int j) const { return cls(j) == 4 ? 1.0 : 0.0; }
  double non_covering(int j) const { return 1.0 - covering(j); }
  template <typename F> void rows_of(int j, F f) const {
    rnd_for_col(ctx, j, [&](int i, double a) {
      if (i < m) f(i, a);
    });
  }
  // Counts change in every row below m that is not of class 10, whether or not it is a cover row.
  // ones and twos skip the same rows, so the tallies agree.
  void add(int j, int d) {
    rows_of(j, [&](int i, double) {
      if (!removed(i)) cnt[static_cast<size_t>(i)] += d;
    });
  }
  // For an active member these are the rows it alone covers. For a column outside the cover they
  // are the rows its entry would lift from one cover to two, which may free the member covering
  // them now.
  int ones(int j) const {
    int k = 0;
    rows_of(j, [&](int i, double) {
      if (!removed(i) && cnt[static_cast<size_t>(i)] == 1) ++k;
    });
    return k;
  }
  int twos(int j) const {
    int k = 0;
    rows_of(j, [&](int i, double) {
      if (!removed(i) && cnt[static_cast<size_t>(i)] == 2) ++k;
    });
    return k;
  }
  // Holds only for a column already counted in cnt. Row counts 2 and 3 make it redundant; 1 and 3
  // do not, because dropping it would leave the first row with no cover.
  bool redundant(int j) const { return ones(j) == 0; }
  void drop(int j) {
    state[static_cast<size_t>(j)] = -1;
    add(j, -1);
  }
  void restore(int j) {
    state[static_cast<size_t>(j)] = 1;
    add(j, 1);
  }
  // v is carried along by differences, so it depends on the objective value the struct was started
  // with.
  void set(int j, double val) {
    v += rnd_cost(ctx, j) * (val - x[j]);
    x[j] = val;
  }
};

// Runs the cheap objective tests first, then bounds and integrality, then the row residuals. A
// point that fails one of them returns 0 without being handed to the tree.
int offer(Cover &C, int *found, double *resid, double eps) {
  BnbContext *ctx = C.ctx;
  const KXmodel w = ctx->work_model;
  const double so = ctx->lpdata.objSign;
  int status = 0;
  if (!rnd_block_mode(ctx)) {
    // Multiplying by so makes smaller better for either objective sense. The incumbent has to be
    // beaten strictly, whereas the cutoff may be equalled.
    if (ctx->bnb_status != 0 && !(C.v * so < ctx->incumbent_obj * so)) return 0;
    if (ctx->use_cutoff && !(C.v * so <= ctx->cutoff_value * so)) return 0;
  }
  for (int j = 0; j < C.n; ++j) {
    if (C.x[j] < rnd_lb(ctx, j) - ctx->feas_tol || C.x[j] > rnd_ub(ctx, j) + ctx->feas_tol) return 0;
    if (rnd_is_int(ctx, j) && std::fabs(C.x[j] - std::floor(C.x[j] + 0.5)) > ctx->int_tol) return 0;
  }
  int nErr = 0;
  prop_row_residuals(ctx, C.x, resid, &nErr, 0, 0);
  if (nErr) return 0;
  double rel = 0.0;
  // Written as a negated less-than, the test also turns away a NaN norm.
  if (!(mpre_row_violation_norms(w, resid, &ctx->lpdata, &rel, 0) < eps)) return 0;
  if (rnd_block_mode(ctx)) {
    (void)bnb_store_incumbent(ctx, C.x, 0.0, 4, 1, &status, ctx->time_limit, 1);
  } else {
    int err = 0;
    // The value handed on is evaluated afresh from the point; the running v serves only the two
    // tests at the top.
    const double val = nlp_objective_value(w, C.x, &err);
    if (err) return 0;
    (void)bnb_new_solution(ctx, C.x, val, -1, 1, 0, 0, -1.0, &status, 4);
  }
  if (ctx->solution_count != 0 || ctx->bnb_status == 3) *found = 1;
  return status;
}

// Stage 7: swaps that bring one column in and take at least two members out.
int swap_search(Cover &C) {
  int accepted = 0;
  bool secondUsed = false;
  // Only columns of state 0 are tried, so one that has entered or been dropped cannot come in
  // again and the sweeps cannot cycle.
  for (int sweep = 0; sweep < 10; ++sweep) {
    struct Cand {
      int col, key;
    };
    std::vector<Cand> cands;
    for (int j = 0; j < C.n; ++j) {
      if (C.state[static_cast<size_t>(j)] != 0 || !C.free_col(j)) continue;
      const int k = C.ones(j), nj = rnd_col_len(C.ctx, j);
      // A cheap filter ahead of the costly trial: a column of 10 rows needs more than 3 singly
      // covered ones while these are under half its rows, so 4 passes and 3 does not; a column of
      // 4 rows passes with 2.
      if (!((2 * k < nj && k > 3) || (2 * k >= nj && k > 1))) continue;
      // The column is added on trial to count the members that become redundant, then taken out
      // again. Each member is judged alone, so red can exceed the number that can leave together.
      C.add(j, 1);
      int red = 0;
      for (int q : C.members)
        if (C.state[static_cast<size_t>(q)] == 1 && C.redundant(q)) ++red;
      C.add(j, -1);
      if (red >= 2) cands.push_back({j, -red});
    }
    if (cands.empty()) break;
    // Keys are negated counts, so the column freeing the most members comes first and ties keep
    // column order.
    std::stable_sort(cands.begin(), cands.end(), [](const Cand &a, const Cand &b) { return a.key < b.key; });
    int here = 0;
    for (const Cand &cd : cands) {
      const int j = cd.col;
      // Swaps accepted earlier in this sweep have changed the counts, so the candidate is tested
      // again.
      if (C.state[static_cast<size_t>(j)] != 0 || C.ones(j) < 2) continue;
      C.add(j, 1);
      struct Red {
        int col, c;
      };
      std::vector<Red> L;
      for (int q : C.members)
        if (C.state[static_cast<size_t>(q)] == 1 && C.redundant(q)) L.push_back({q, C.twos(q)});
      if (L.size() < 2) {
        C.add(j, -1);
        continue;
      }
      std::vector<int> out;
      // Members sharing the fewest doubly covered rows go first, since each such row falls to one
      // cover and ties its other member to the cover. Redundancy is tested again before each drop
      // because earlier drops may have made the member necessary.
      for (size_t p = 0; p < L.size(); ++p) {
        size_t best = p;
        for (size_t q = p + 1; q < L.size(); ++q)
          if (L[q].c < L[best].c) best = q;
        std::swap(L[p], L[best]);
        if (C.redundant(L[p].col)) {
          C.drop(L[p].col);
          out.push_back(L[p].col);
        }
      }
      // Too few members left, so the drops and the trial add are reversed and cnt and state are as
      // before.
      if (out.size() < 2) {
        for (int q : out) C.restore(q);
        C.add(j, -1);
        continue;
      }
      C.state[static_cast<size_t>(j)] = 1;
      C.members.push_back(j);
      ++here;
    }
    // The fallback runs at most once per search, and only after a sweep without a swap. One member
    // leaving is enough here.
    if (here == 0 && !secondUsed) {
      secondUsed = true;
      int second = 0;
      for (const Cand &cd : cands) {
        const int j = cd.col;
        if (C.state[static_cast<size_t>(j)] != 0 || C.ones(j) < 2) continue;
        C.add(j, 1);
        // t is a budget of rows j shares with one other member, and each drop spends its own c.
        // With t = 5 and c values 1, 2 and 4, the first two go and leave t = 2, so the third is
        // kept.
        int t = C.twos(j);
        struct Red {
          int col, c;
        };
        std::vector<Red> L;
        for (int q : C.members)
          if (C.state[static_cast<size_t>(q)] == 1 && C.redundant(q)) {
            const int c = C.twos(q);
            if (c < t) L.push_back({q, c});
          }
        if (L.empty()) {
          C.add(j, -1);
          continue;
        }
        std::stable_sort(L.begin(), L.end(), [](const Red &a, const Red &b) { return a.c < b.c; });
        int removedHere = 0;
        for (const Red &r : L) {
          if (t < 2) break;
          if (!C.redundant(r.col) || !(r.c < t)) continue;
          C.drop(r.col);
          t -= r.c;
          ++removedHere;
        }
        if (removedHere == 0) {
          C.add(j, -1);
          continue;
        }
        C.state[static_cast<size_t>(j)] = 1;
        C.members.push_back(j);
        ++second;
      }
      // The fallback may leave redundant members behind, so they are cleared out here, one at a
      // time against current counts.
      if (second > 0)
        for (int q : C.members)
          if (C.state[static_cast<size_t>(q)] == 1 && C.redundant(q)) C.drop(q);
      here += second;
    }
    accepted += here;
    if (here == 0) break;
  }
  return accepted;
}

int pass(BnbContext *ctx, const double *x, double obj, int nlist, const int *list, int *found, double *dwork,
         int niwork, int ndwork, double eps) {
  const int n = rnd_ncols(ctx), m = rnd_nrows(ctx), nint = ctx->ipdata.nIntCols;
  if (ndwork < nlist + 2 * m + n || niwork < 3 * nint || n == 0) return 0;
  // obj must be the objective value of x, since v starts from it.
  Cover C{ctx, x, dwork, obj, 0, 0, {}, {}, {}};
  C.n = n;
  C.m = m;
  C.cnt.assign(static_cast<size_t>(m), 0);
  C.state.assign(static_cast<size_t>(n), 0);
  const double zt = ctx->zero_tol;
  // With int_tol 1e-5 and feas_tol 1e-6 this gives 1e-4, so a value of 0.9999 or more counts as 1
  // in stage 2.
  const double rtol = std::max(std::min(10.0 * ctx->int_tol, 0.5), std::max(ctx->feas_tol, 1e-6));
  // memcpy requires that dwork and x do not overlap.
  std::memcpy(C.x, x, sizeof(double) * static_cast<size_t>(n));

  // Stage 1: one cost for every listed column, and the cover rows they lie in.
  std::vector<int> cols;
  for (int t = 0; t < nlist; ++t)
    if (list && list[t] >= 0 && list[t] < n && rnd_in_block(ctx, list[t])) cols.push_back(list[t]);
  // Without a list, column 0 gives the reference cost. No rows are then collected, the greedy
  // stage adds nothing, and only the swaps can lead to an offer.
  const double ref = list && nlist > 0 ? C.signed_cost(list[0]) : C.signed_cost(0);
  // With one shared cost, a cover that uses fewer of these columns is cheaper, which is why the
  // greedy stage can compare coverage alone.
  for (int j : cols)
    if (std::fabs(C.signed_cost(j) - ref) > zt) return 0;
  std::vector<char> listed(static_cast<size_t>(n), 0), seenRow(static_cast<size_t>(m), 0);
  std::vector<int> recs;
  for (int j : cols) {
    listed[static_cast<size_t>(j)] = 1;
    C.rows_of(j, [&](int i, double) {
      if (C.cover_row(i) && !seenRow[static_cast<size_t>(i)]) {
        seenRow[static_cast<size_t>(i)] = 1;
        recs.push_back(i);
      }
    });
  }
  // Stage 2: rows a column already covers are dropped, that column set exactly.
  std::vector<int> kept;
  for (int i : recs) {
    bool done = false;
    // One unlisted free column at its covering value is enough to settle the row, so the scan
    // stops at the first.
    for (const BbEntry &e : rnd_row(ctx, i)) {
      const int k = e.index;
      if (k < 0 || k >= n || e.value == 0.0 || !C.free_col(k) || listed[static_cast<size_t>(k)]) continue;
      if (C.cls(k) == 4 && C.x[k] >= 1.0 - rtol) {
        C.x[k] = 1.0;
        done = true;
      } else if (C.cls(k) == 3 && C.x[k] <= rtol) {
        C.x[k] = 0.0;
        done = true;
      }
      if (done) break;
    }
    if (!done) kept.push_back(i);
  }
  // Stage 3: limits.
  const int cap = ctx->cut_node_depth != 0 ? 100 : 1000;
  // The work array must hold 2m + 2n + nint values: m = 200, n = 300 and nint = 100 need 1100.
  if (nlist > cap || m + n + nint > ndwork - m - n) return 0;
  // Stage 4: candidates and their coverage of the kept rows.
  std::vector<int> cand;
  std::vector<char> isCand(static_cast<size_t>(n), 0), keptRow(static_cast<size_t>(m), 0);
  for (int i : kept) {
    keptRow[static_cast<size_t>(i)] = 1;
    for (const BbEntry &e : rnd_row(ctx, i)) {
      const int k = e.index;
      if (k < 0 || k >= n || e.value == 0.0 || !C.free_col(k) || listed[static_cast<size_t>(k)] ||
          isCand[static_cast<size_t>(k)])
        continue;
      // An unlisted column of another cost is merely passed over, whereas a listed one ended the
      // pass in stage 1.
      if (std::fabs(C.signed_cost(k) - ref) > zt) continue;
      isCand[static_cast<size_t>(k)] = 1;
      cand.push_back(k);
    }
  }
  for (int j : cols)
    if (!isCand[static_cast<size_t>(j)]) {
      isCand[static_cast<size_t>(j)] = 1;
      cand.push_back(j);
    }
  // rmark is 0 for a row outside kept, one more than its number of candidates while it waits, and
  // -1 once covered. coverage counts the waiting rows a candidate lies in.
  std::vector<int> rmark(static_cast<size_t>(m), 0), coverage(static_cast<size_t>(n), 0);
  for (int i : kept) rmark[static_cast<size_t>(i)] = 1;
  for (int k : cand)
    C.rows_of(k, [&](int i, double) {
      if (rmark[static_cast<size_t>(i)] > 0) {
        ++rmark[static_cast<size_t>(i)];
        ++coverage[static_cast<size_t>(k)];
      }
    });
  std::vector<char> live(static_cast<size_t>(n), 0);
  for (int k : cand) live[static_cast<size_t>(k)] = 1;
  // Stage 5: greedy cover of the least covered rows first.
  int greedy = 0;
  // Each round takes one column out of live, so the loop ends. Rows with the fewest candidates go
  // first because they leave the least choice.
  for (;;) {
    int row = -1;
    for (int i : kept)
      if (rmark[static_cast<size_t>(i)] >= 0 && (row < 0 || rmark[static_cast<size_t>(i)] < rmark[static_cast<size_t>(row)]))
        row = i;
    if (row < 0) break;
    int best = -1;
    for (const BbEntry &e : rnd_row(ctx, row)) {
      const int k = e.index;
      if (k < 0 || k >= n || !live[static_cast<size_t>(k)] || !C.free_col(k)) continue;
      // Equal coverage is decided by the larger value in x, if it leads by more than eps.
      if (best < 0 || coverage[static_cast<size_t>(k)] > coverage[static_cast<size_t>(best)] ||
          (coverage[static_cast<size_t>(k)] == coverage[static_cast<size_t>(best)] && x[k] > x[best] + eps))
        best = k;
    }
    // Rows that no live candidate can cover stay uncovered here; the residual test in offer judges
    // the final point.
    if (best < 0 || coverage[static_cast<size_t>(best)] == 0) break;
    live[static_cast<size_t>(best)] = 0;
    C.members.push_back(best);
    ++greedy;
    C.rows_of(best, [&](int i, double) {
      if (C.removed(i) || rmark[static_cast<size_t>(i)] <= 0) return;
      rmark[static_cast<size_t>(i)] = -1;
      for (const BbEntry &e : rnd_row(ctx, i)) {
        const int k = e.index;
        if (k < 0 || k >= n || k == best || !live[static_cast<size_t>(k)] || !C.free_col(k)) continue;
        // A candidate stays live while it still covers a waiting row: with coverage 2 it survives
        // the first of its rows being covered and is retired at the second.
        if (--coverage[static_cast<size_t>(k)] < 1) live[static_cast<size_t>(k)] = 0;
      }
    });
  }
  // Stage 6: the cover completed by columns on their covering side, then thinned.
  for (int k : C.members) {
    C.state[static_cast<size_t>(k)] = 1;
    C.add(k, 1);
  }
  std::vector<int> extras;
  for (int j = 0; j < n; ++j) {
    // Candidates are left out because the greedy stage has already decided on them. A value of
    // exactly 0.5 belongs to neither side.
    if (isCand[static_cast<size_t>(j)] || !C.free_col(j)) continue;
    if (C.cls(j) == 4 && C.x[j] > 0.5) C.x[j] = 1.0;
    else if (C.cls(j) == 3 && C.x[j] < 0.5) C.x[j] = 0.0;
    else continue;
    extras.push_back(j);
    C.members.push_back(j);
    C.state[static_cast<size_t>(j)] = 1;
    C.add(j, 1);
  }
  // Counts the rows that still need j: three rows with counts 1, 2 and 4 give 3 - 2 = 1. At 0 the
  // column can go.
  auto essential = [&](int j) {
    int e = rnd_col_len(ctx, j);
    C.rows_of(j, [&](int i, double) {
      if (C.removed(i) || C.cnt[static_cast<size_t>(i)] > 1) --e;
    });
    return e;
  };
  std::vector<std::pair<int, int>> ess;
  for (int j : extras) ess.push_back({essential(j), j});
  std::stable_sort(ess.begin(), ess.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  size_t run = 0;
  while (run < ess.size() && ess[run].first == 0) ++run;
  // Only extras that nothing depends on are tried, shortest column first. Each is tested again,
  // since two extras covering the same row both start at 0 but only one may leave.
  for (size_t p = 0; p < run; ++p) {
    size_t best = p;
    for (size_t q = p + 1; q < run; ++q)
      if (rnd_col_len(ctx, ess[q].second) < rnd_col_len(ctx, ess[best].second)) best = q;
    std::swap(ess[p], ess[best]);
    const int j = ess[p].second;
    if (C.redundant(j)) C.drop(j);
  }
  // Stage 7.
  const int swaps = swap_search(C);
  // Stage 8: the point and the offer.
  int status = 0;
  if (greedy > 0 || swaps > 0) {
    // Candidates and extras are all set to the non-covering side first, and active members are
    // then set back. In the other order the members would be overwritten.
    for (int k : cand) C.set(k, C.non_covering(k));
    for (int k : extras) C.set(k, C.non_covering(k));
    for (int k : C.members)
      if (C.state[static_cast<size_t>(k)] == 1) C.set(k, C.covering(k));
    std::vector<double> rv(static_cast<size_t>(std::max(m, ctx->work_model->nCons)) + 1, 0.0);
    status = offer(C, found, rv.data(), eps);
    // The work point returns to x after the offer, whatever its outcome.
    std::memcpy(C.x, x, sizeof(double) * static_cast<size_t>(n));
  }
  return status;
}

}  // namespace

// Gives 0 both when a required pointer is null and when the vectors of the pass run out of memory,
// so no bad_alloc reaches the caller.
int rnd_cover_row_pass(BnbContext *ctx, const double *x, const double *, double obj, int nlist, int, int,
                       const int *list, int *found, int *, double *dwork, int niwork, int ndwork, double eps) {
  if (!ctx || !x || !dwork || !ctx->work_model) return 0;
  try {
    return pass(ctx, x, obj, nlist, list, found, dwork, niwork, ndwork, eps);
  } catch (const std::bad_alloc &) {
    return 0;
  }
}
