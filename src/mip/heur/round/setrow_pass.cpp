// The set-row rounding pass of the rounding driver: the fractional binaries of a
// relaxation point are rounded over the set rows of the model by choosing columns to
// switch on while every other column sharing a set row with a chosen one is switched
// off: an independent-set stage when the fractional columns cost the same, a packing
// stage by score, and a fill stage for set rows no chosen column covers.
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

// Working state of one run of the pass. x starts as a copy of x0, and set keeps v in step with
// each single change. cm and rm are scratch arrays owned by the context, and the meaning of their
// values differs by stage: stage 2 takes over the marks of stage 1 and zeroes them, stage 4 reads
// those stage 3 left. They must be zero again when the pass ends, whichever way it leaves.
struct Pass {
  BnbContext *ctx;
  const double *x0;
  double *x;
  double v = 0.0;
  int n = 0, m = 0;
  double zt = 0.0, eps = 0.0;
  int *cm = nullptr, *rm = nullptr;  // col_mark, row_mark

  bool set_row(int i) const {
    const int c = rnd_row_class(ctx, i);
    return c == 3 || c == 15;
  }
  bool removed(int i) const { return rnd_row_class(ctx, i) == 10; }
  bool free_col(int j) const { return rnd_lb(ctx, j) != rnd_ub(ctx, j); }
  int cls(int j) const { return rnd_col_class(ctx, j); }
  // Class 4 columns are treated as complemented: such a column is on at 0, so its cost changes
  // sign and its value counts as 1 - x0. At 0.2 with cost 3 it has signed value 0.8 and signed
  // cost -3.
  double on_value(int j) const { return cls(j) == 3 ? 1.0 : 0.0; }
  double off_value(int j) const { return 1.0 - on_value(j); }
  double signed_cost(int j) const { return cls(j) == 4 ? -rnd_cost(ctx, j) : rnd_cost(ctx, j); }
  double signed_value(int j) const { return cls(j) == 4 ? 1.0 - x0[j] : x0[j]; }
  // Only the difference to the present value is charged, so setting a column twice does not count
  // its cost twice: with cost 5, going from 0.4 to 1 adds 3, and going on to 0 takes 5 away.
  void set(int j, double val) {
    v += rnd_cost(ctx, j) * (val - x[j]);
    x[j] = val;
  }
  // Rows numbered m or higher are passed over, so callers can index rm with i without a check of
  // their own.
  template <typename F> void rows_of(int j, F f) const {
    rnd_for_col(ctx, j, [&](int i, double a) {
      if (i < m) f(i, a);
    });
  }
};

// The point offered when it beats the incumbent and holds every row.
int offer(Pass &P, int *found, double *resid) {
  BnbContext *ctx = P.ctx;
  const KXmodel w = ctx->work_model;
  const double so = ctx->lpdata.objSign;
  int status = 0;
  // objSign turns both tests into minimisation: with sign -1, a value of 12 against an incumbent
  // of 10 compares -12 with -10 and passes. The incumbent must be beaten strictly, while a value
  // equal to the cutoff is let through. Block mode skips both tests.
  if (!rnd_block_mode(ctx)) {
    if (ctx->bnb_status != 0 && !(P.v * so < ctx->incumbent_obj * so)) return 0;
    if (ctx->use_cutoff && !(P.v * so <= ctx->cutoff_value * so)) return 0;
  }
  for (int j = 0; j < P.n; ++j) {
    if (P.x[j] < rnd_lb(ctx, j) - ctx->feas_tol || P.x[j] > rnd_ub(ctx, j) + ctx->feas_tol) return 0;
    if (rnd_is_int(ctx, j) && std::fabs(P.x[j] - std::floor(P.x[j] + 0.5)) > ctx->int_tol) return 0;
  }
  int nErr = 0;
  prop_row_residuals(ctx, P.x, resid, &nErr, 0, 0);
  if (nErr) return 0;
  double rel = 0.0;
  if (!(mpre_row_violation_norms(w, resid, &ctx->lpdata, &rel, 0) < P.eps)) return 0;
  if (rnd_block_mode(ctx)) {
    (void)bnb_store_incumbent(ctx, P.x, 0.0, 4, 1, &status, ctx->time_limit, 1);
  } else {
    int err = 0;
    // The value handed on is computed afresh from the point; v is a running sum and serves only
    // the early tests above.
    const double val = nlp_objective_value(w, P.x, &err);
    if (err) return 0;
    (void)bnb_new_solution(ctx, P.x, val, -1, 1, 0, 0, -1.0, &status, 4);
  }
  if (ctx->solution_count != 0 || ctx->bnb_status == 3) *found = 1;
  return status;
}

// One set row under work. The weight sums the contributions of the listed columns in the row and
// stays 0 for a row recorded only because of its residual.
struct SetRec {
  int row;
  float weight;
};

// Stage 2: an independent set of equal-cost columns over the set rows and the rows
// just outside them.  Returns the offer's status (0 without one).
int independent_set(Pass &P, std::vector<SetRec> &recs, const int *list, int nlist, double ref, int *found,
                    double *resid) {
  BnbContext *ctx = P.ctx;
  int *cm = P.cm, *rm = P.rm;
  std::vector<int> cand, kept, nearList, accepted, extra, touched;
  // Counts in cm[k] how many of the given rows hold column k, and returns each column once, when
  // its count leaves 0. Columns with a negative mark are skipped, which keeps the listed columns
  // and those already taken out of the count. The caller has to reset every count before the next
  // scan.
  auto count_candidates = [&](const std::vector<int> &rowsToScan) {
    std::vector<int> fresh;
    for (int i : rowsToScan)
      for (const BbEntry &e : rnd_row(ctx, i)) {
        const int k = e.index;
        if (k < 0 || k >= P.n || e.value == 0.0 || cm[k] < 0 || !P.free_col(k)) continue;
        if (std::fabs(P.signed_cost(k) - ref) > P.zt) continue;
        if (cm[k] == 0) fresh.push_back(k);
        ++cm[k];
      }
    return fresh;
  };
  std::vector<int> recRows;
  for (const SetRec &r : recs) recRows.push_back(r.row);
  cand = count_candidates(recRows);
  for (int k : cand) {
    const int nk = rnd_col_len(ctx, k);
    // A count equal to the column length means that every row of the column is recorded. One less
    // means a single row lies outside: with 3 rows and a count of 2 the column is near, and it can
    // still join if its third row is taken in below.
    if (cm[k] == nk) {
      cm[k] = -1;
      kept.push_back(k);
    } else if (cm[k] == nk - 1) {
      cm[k] = 0;
      nearList.push_back(k);
    } else {
      cm[k] = 0;
    }
  }
  int neg = 0;
  for (int k : nearList)
    P.rows_of(k, [&](int i, double) {
      if (rm[i] == 0 && !P.removed(i)) {
        // The negative number marks the row as proposed. It differs from 0, so the test of a
        // picked column below accepts recorded and proposed rows alike.
        rm[i] = --neg;
        extra.push_back(i);
      }
    });
  std::vector<int> extraKept;
  for (int i : extra) {
    int pick = -1;
    for (const BbEntry &e : rnd_row(ctx, i)) {
      const int k = e.index;
      if (k < 0 || k >= P.n || e.value == 0.0 || cm[k] != 0 || !P.free_col(k)) continue;
      if (std::fabs(P.signed_cost(k) - ref) > P.zt) continue;
      const int c = P.cls(k);
      // Only a column that the relaxation already has fully on can vouch for an extra row.
      if (!((c == 3 && P.x0[k] == 1.0) || (c == 4 && P.x0[k] == 0.0))) continue;
      pick = k;
      break;
    }
    bool ok = pick >= 0;
    // Every row of the pick must be recorded, kept or still proposed. The rows are judged in
    // order, so one dropped earlier, with its mark back at 0, rules out later picks that touch it.
    if (ok) P.rows_of(pick, [&](int q, double) { ok = ok && rm[q] != 0; });
    if (ok) {
      rm[i] = 1;
      extraKept.push_back(i);
      cm[pick] = -1;
      accepted.push_back(pick);
    } else {
      rm[i] = 0;
    }
  }
  if (!accepted.empty())
    for (int k : accepted)
      P.rows_of(k, [&](int i, double) {
        // A row that was still proposed when the column was picked may have been dropped since. It
        // is put back here, so that the rows of an accepted column are all part of the second
        // scan.
        if (rm[i] == 0 && !P.removed(i)) {
          rm[i] = 1;
          extraKept.push_back(i);
        }
      });
  std::vector<int> all = recRows;
  all.insert(all.end(), extraKept.begin(), extraKept.end());
  // The second scan runs over the enlarged row set and brings in near columns whose missing row
  // was kept.
  for (int k : count_candidates(all)) {
    if (cm[k] == rnd_col_len(ctx, k)) {
      cm[k] = -1;
      kept.push_back(k);
    } else {
      cm[k] = 0;
    }
  }
  // Members, their degrees, then the selection.
  std::vector<int> members;
  for (int k : kept) members.push_back(k);
  for (int k : accepted) members.push_back(k);
  for (int t = 0; t < nlist; ++t)
    if (list[t] >= 0 && list[t] < P.n && rnd_in_block(ctx, list[t])) members.push_back(list[t]);
  // From here on a positive cm means membership. Clearing first and marking on first sight removes
  // duplicates between the three sources.
  for (int k : members) cm[k] = 0;
  std::vector<int> uniq;
  for (int k : members)
    if (cm[k] == 0) {
      cm[k] = 1;
      uniq.push_back(k);
    }
  members.swap(uniq);
  const int M = static_cast<int>(members.size());
  std::vector<int> degree(static_cast<size_t>(M), 0), seen(static_cast<size_t>(P.n), -1);
  for (int p = 0; p < M; ++p) {
    const int k = members[static_cast<size_t>(p)];
    P.rows_of(k, [&](int i, double) {
      if (P.removed(i)) return;
      for (const BbEntry &e : rnd_row(ctx, i)) {
        const int o = e.index;
        // The degree counts distinct neighbours: two columns that share several rows conflict
        // once, because seen holds the position p that last counted o.
        if (o < 0 || o >= P.n || o == k || cm[o] <= 0 || !P.free_col(o) || seen[o] == p) continue;
        seen[o] = p;
        ++degree[static_cast<size_t>(p)];
      }
    });
  }
  // Storing position + 1 lets the elimination step go from a column straight to its degree entry,
  // while the value stays positive for a live member.
  for (int p = 0; p < M; ++p) cm[members[static_cast<size_t>(p)]] = p + 1;
  std::vector<int> selected;
  std::vector<int> lastSeen(static_cast<size_t>(P.n), -1);
  for (int round = 0;; ++round) {
    int best = -1;
    for (int p = 0; p < M; ++p) {
      const int k = members[static_cast<size_t>(p)];
      if (cm[k] <= 0) continue;
      // The member with the fewest live conflicts goes first, and on equal degree the one with the
      // larger relaxation value. In a chain a-b-c the degrees are 1, 2, 1: a is taken, b is
      // eliminated, c drops to degree 0 and is taken next.
      if (best < 0 || degree[static_cast<size_t>(p)] < degree[static_cast<size_t>(best)] ||
          (degree[static_cast<size_t>(p)] == degree[static_cast<size_t>(best)] &&
           P.x0[k] > P.x0[members[static_cast<size_t>(best)]] + P.eps))
        best = p;
    }
    if (best < 0) break;
    const int j = members[static_cast<size_t>(best)];
    cm[j] = -2;
    selected.push_back(j);
    std::vector<int> elim;
    P.rows_of(j, [&](int i, double) {
      if (P.removed(i)) return;
      if (rm[i] == 0) touched.push_back(i);
      // The rows of the chosen column are marked -1 for this round only. Their live members are
      // all eliminated here, so the degree update below can skip these rows.
      rm[i] = -1;
      for (const BbEntry &e : rnd_row(ctx, i)) {
        const int o = e.index;
        if (o < 0 || o >= P.n || o == j || cm[o] <= 0 || !P.free_col(o)) continue;
        cm[o] = -1;
        elim.push_back(o);
      }
    });
    for (size_t q = 0; q < elim.size(); ++q) {
      const int o = elim[q];
      // The tag is unique to one eliminated column in one round, so a neighbour sharing several
      // rows with that column loses one degree and not several.
      const int tag = round * P.n + static_cast<int>(q);
      P.rows_of(o, [&](int i, double) {
        if (rm[i] < 0 || P.removed(i)) return;
        for (const BbEntry &e : rnd_row(ctx, i)) {
          const int u = e.index;
          if (u < 0 || u >= P.n || u == o || cm[u] <= 0 || !P.free_col(u) || lastSeen[u] == tag) continue;
          lastSeen[u] = tag;
          --degree[static_cast<size_t>(cm[u] - 1)];
        }
      });
    }
    P.rows_of(j, [&](int i, double) {
      if (!P.removed(i)) rm[i] = 1;
    });
  }
  // All marks go back to 0, including those on rows touched only during the selection, because the
  // caller sets up fresh marks for stage 3.
  for (int k : members) cm[k] = 0;
  for (const SetRec &r : recs) rm[r.row] = 0;
  for (int i : extra) rm[i] = 0;
  for (int i : extraKept) rm[i] = 0;
  for (int i : touched) rm[i] = 0;
  for (int k : selected) P.rows_of(k, [&](int i, double) { rm[i] = 0; });
  for (int k : accepted) P.rows_of(k, [&](int i, double) { rm[i] = 0; });
  int status = 0;
  // A selection no larger than the set of accepted columns is not offered.
  if (!selected.empty() && selected.size() > accepted.size()) {
    const double v0 = P.v;
    std::vector<char> isSel(static_cast<size_t>(P.n), 0);
    for (int k : selected) isSel[static_cast<size_t>(k)] = 1;
    // All members are switched off before the selected ones go on. Free columns outside the member
    // set that share a row with a selected one are then switched off as well.
    for (int k : members) P.set(k, P.off_value(k));
    for (int k : selected) {
      P.set(k, P.on_value(k));
      P.rows_of(k, [&](int i, double) {
        for (const BbEntry &e : rnd_row(ctx, i)) {
          const int o = e.index;
          if (o < 0 || o >= P.n || e.value == 0.0 || isSel[static_cast<size_t>(o)] || !P.free_col(o)) continue;
          P.set(o, P.off_value(o));
        }
      });
    }
    status = offer(P, found, resid);
    // Stage 3 has to start from the relaxation point again, so both the point and its running
    // objective are restored, even after a successful offer.
    std::memcpy(P.x, P.x0, sizeof(double) * static_cast<size_t>(P.n));
    P.v = v0;
  }
  return status;
}

// Runs the stages on a copy of x held in dwork. obj must be the objective at x, as v only adds
// differences to it. The result is the status of the last offer, or that of stage 2 when the last
// one is 0.
int pass(BnbContext *ctx, const double *x, const double *resid, double obj, int nlist, const int *list,
         int *found, double *dwork, int niwork, int ndwork, double eps) {
  const int n = rnd_ncols(ctx), m = rnd_nrows(ctx), nint = ctx->ipdata.nIntCols;
  if (ndwork < nlist + 2 * m + n || niwork < 3 * nint) return 0;
  Pass P{ctx, x, dwork};
  P.v = obj;
  P.n = n;
  P.m = m;
  P.zt = ctx->zero_tol;
  P.eps = eps;
  P.cm = ctx->col_mark;
  P.rm = ctx->row_mark;
  int *cm = P.cm, *rm = P.rm;
  std::memcpy(P.x, x, sizeof(double) * static_cast<size_t>(n));
  std::vector<double> rv(static_cast<size_t>(std::max(m, ctx->work_model->nCons)) + 1, 0.0);

  // Stage 1: the set-row records.
  std::vector<int> cols;
  for (int t = 0; t < nlist; ++t)
    if (list[t] >= 0 && list[t] < n && rnd_in_block(ctx, list[t])) cols.push_back(list[t]);
  // All costs are compared with that of the first listed column. One deviation beyond zt makes the
  // list mixed, which rules out stage 2 and weights the contributions by relaxation value.
  const double ref = cols.empty() ? 0.0 : P.signed_cost(cols[0]);
  bool mixed = false;
  for (int j : cols) {
    cm[j] = 1;
    if (std::fabs(P.signed_cost(j) - ref) > P.zt) mixed = true;
  }
  std::memset(rm, 0, sizeof(int) * static_cast<size_t>(m));
  std::vector<SetRec> recs;
  for (int j : cols) {
    cm[j] = -1;
    P.rows_of(j, [&](int i, double) {
      if (!P.set_row(i)) return;
      if (rm[i] == 0) {
        recs.push_back({i, 0.0f});
        // The mark is the record's index + 1, so that 0 can mean no record.
        rm[i] = static_cast<int>(recs.size());
      }
      const double add = mixed ? P.signed_value(j) * P.signed_cost(j) : P.signed_cost(j);
      recs[static_cast<size_t>(rm[i] - 1)].weight += static_cast<float>(add);
    });
  }
  // Set rows without a listed column are recorded too when their residual exceeds 0.5. Stage 3 has
  // no listed column to cover them, so they are left to stage 4.
  if (resid)
    for (int i = 0; i < m; ++i)
      if (P.set_row(i) && rm[i] == 0 && std::fabs(resid[i]) > 0.5) {
        recs.push_back({i, 0.0f});
        rm[i] = static_cast<int>(recs.size());
      }
  int status = 0;
  if (!mixed && nlist >= 2 && nlist <= 100 && m + n + nint <= ndwork - m - n)
    status = independent_set(P, recs, list, nlist, ref, found, rv.data());
  for (int j : cols) cm[j] = 0;
  for (const SetRec &r : recs) rm[r.row] = 0;

  // Stage 3: packing by score.
  for (int j : cols) cm[j] = 1;
  for (size_t s = 0; s < recs.size(); ++s) rm[recs[s].row] = static_cast<int>(s) + 1;
  struct Score {
    int col;
    float score;
  };
  std::vector<Score> sc;
  for (int j : cols) {
    // The score is the column's signed cost less what the other listed columns contribute in its
    // rows. With three columns of cost 2 in one row the weight is 6, and each scores 2 + (2 - 6) =
    // -2.
    double s = P.signed_cost(j);
    P.rows_of(j, [&](int i, double) {
      if (!P.set_row(i) || rm[i] <= 0) return;
      const double wgt = recs[static_cast<size_t>(rm[i] - 1)].weight;
      s += (mixed ? P.signed_value(j) * P.signed_cost(j) : P.signed_cost(j)) - wgt;
    });
    sc.push_back({j, static_cast<float>(s)});
  }
  // The stable sort keeps columns of equal score in list order.
  std::stable_sort(sc.begin(), sc.end(), [](const Score &a, const Score &b) { return a.score > b.score; });
  for (const Score &q : sc) {
    const int j = q.col;
    // Column marks in this stage: 1 is undecided, 2 switched on, 3 switched off by a chosen
    // neighbour.
    if (cm[j] != 1) continue;
    P.set(j, P.on_value(j));
    cm[j] = 2;
    P.rows_of(j, [&](int i, double) {
      if (!P.set_row(i)) return;
      // A negative mark means covered. The test keeps a second chosen column in the same row from
      // turning it positive again.
      if (rm[i] > 0) rm[i] = -rm[i];
      for (const BbEntry &e : rnd_row(ctx, i)) {
        const int k = e.index;
        if (k < 0 || k >= n || k == j || cm[k] != 1 || !P.free_col(k)) continue;
        P.set(k, P.off_value(k));
        cm[k] = 3;
      }
    });
  }

  // Stage 4: rows left uncovered get the open column of least conflict.
  std::vector<int> cand;
  if (!rnd_block_mode(ctx)) {
    for (const SetRec &r : recs) {
      const int i = r.row;
      if (rm[i] <= 0) continue;
      int open = 0;
      for (const BbEntry &e : rnd_row(ctx, i)) {
        const int k = e.index;
        if (k < 0 || k >= n || e.value == 0.0 || !P.free_col(k)) continue;
        if (cm[k] < 0) {
          // cm holds -1 - u, where u is the number of uncovered recorded rows of the column. It is
          // open when u equals its length: with 2 rows, both uncovered, the mark is -3 and -1 -
          // (-3) = 2.
          if (-1 - cm[k] == rnd_col_len(ctx, k)) ++open;
          continue;
        }
        if (cm[k] != 3 && cm[k] != 0) continue;
        int u = 0;
        P.rows_of(k, [&](int q, double) {
          if (rm[q] > 0) ++u;
        });
        cand.push_back(k);
        cm[k] = -1 - u;
        if (u == rnd_col_len(ctx, k)) ++open;
      }
      // The record index is replaced by 1 + the number of open columns. The mark stays positive
      // even without an open one, so the row still counts as uncovered for the rows that follow.
      rm[i] = 1 + open;
    }
    std::vector<int> live;
    for (int k : cand) {
      if (-1 - cm[k] == rnd_col_len(ctx, k)) live.push_back(k);
      else cm[k] = 0;
    }
    while (!live.empty()) {
      int best = -1;
      double bestConflict = 0.0;
      for (size_t q = 0; q < live.size(); ++q) {
        double conflict = 0.0;
        P.rows_of(live[q], [&](int i, double) {
          // A mark of 1 + open minus 2 gives the open columns other than this one: a mark of 4
          // stands for 3 open columns, thus 2 conflicts.
          if (rm[i] >= 1) conflict += rm[i] - 2;
        });
        if (best < 0 || conflict < bestConflict) {
          best = static_cast<int>(q);
          bestConflict = conflict;
        }
      }
      const int j = live[static_cast<size_t>(best)];
      P.set(j, P.on_value(j));
      cm[j] = 0;
      P.rows_of(j, [&](int i, double) {
        if (!P.set_row(i)) return;
        if (rm[i] > 0) rm[i] = -rm[i];
        for (const BbEntry &e : rnd_row(ctx, i)) {
          const int k = e.index;
          if (k < 0 || k >= n || k == j || cm[k] >= 0 || !P.free_col(k)) continue;
          P.set(k, P.off_value(k));
          cm[k] = 0;
          // The column is no longer open, so its rows still uncovered lose one from their count,
          // which keeps their marks at 1 + open for the next choice.
          P.rows_of(k, [&](int q, double) {
            if (rm[q] > 0) --rm[q];
          });
        }
      });
      // The chosen column has mark 0 by now, so the live list shrinks in every round and the loop
      // ends.
      std::vector<int> rest;
      for (int k : live)
        if (cm[k] < 0) rest.push_back(k);
      live.swap(rest);
    }
  }

  // Stage 5: clean-up and the offer.
  for (int j : cols) cm[j] = 0;
  for (int k : cand) cm[k] = 0;
  for (const SetRec &r : recs) rm[r.row] = 0;
  const int st = offer(P, found, rv.data());
  return st ? st : status;
}

}  // namespace

int rnd_set_row_pass(BnbContext *ctx, const double *x, const double *resid, void *, double obj, int nlist, int,
                     int, const int *list, int *found, int *, double *dwork, int niwork, int ndwork, double eps) {
  if (!ctx || !x || !dwork || !ctx->work_model || !rnd_ensure_marks(ctx)) return 0;
  if (nlist > 0 && !list) return 0;
  try {
    return pass(ctx, x, resid, obj, nlist, list, found, dwork, niwork, ndwork, eps);
  } catch (const std::bad_alloc &) {
    // An allocation can fail at a point where marks are set. Both arrays are cleared in full,
    // since the lists of what was marked are gone with the unwound stack.
    std::memset(ctx->col_mark, 0, sizeof(int) * static_cast<size_t>(rnd_ncols(ctx)));
    std::memset(ctx->row_mark, 0, sizeof(int) * static_cast<size_t>(rnd_nrows(ctx)));
    return 0;
  }
}
