// Depth-first enumeration of the pre-relaxation heuristic (level 3): binaries of
// negative cost complemented, values chosen by a vote of the rows, forced values
// propagated through the rows of binaries only, the continuous parts settled by the
// greedy fill, pruning by the best objective, chronological backtracking.  With rows
// linked to equality-owned columns the search looks for one feasible assignment and
// prunes a partial one as soon as a linked row whose columns all have values fails.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "env/options/mip_options.h"
#include "mip/heur/prerelax/prerelax.h"
#include "model/model.h"
#include "runtime/callback.h"

namespace {

constexpr double kTol = 1e-11;
constexpr double kBranched = -1e16;
constexpr double kForced = 1e16;

struct DfeState {
  std::vector<int> branch_state, fixed;
  std::vector<double> marker;
  std::vector<int> path, queue;
  std::vector<int> visits;
  std::vector<double> max_pot, min_pot, act;
  double obj = 0.0;      // binaries' part; the continuous part lives in pt.obj
  double best_obj = 1e16;
  PreRelaxPoint pt;      // values of every column and the marked rows' fill
  std::vector<char> pure;
  // With linked rows: per marked row its binaries without a value, per linked row its
  // binaries and equality-owned columns without a value; the rows waiting to be
  // settled after a change; whether a marked row's continuous part is filled.
  std::vector<int> row_count;
  std::vector<int> pending;
  std::vector<char> pending_flag, settled;
};

struct Dfe {
  KXmodel model;
  PreRelaxData *d;
  DfeState s;
  std::vector<char> comp;
  double constant = 0.0;
  std::vector<double> best;
  bool has_best = false;
};

void reset_state(Dfe &e) {
  PreRelaxData *d = e.d;
  DfeState &s = e.s;
  const int n = d->ncols, m = d->nrows;
  std::fill(s.branch_state.begin(), s.branch_state.end(), 0);
  std::fill(s.fixed.begin(), s.fixed.end(), 0);
  std::fill(s.marker.begin(), s.marker.end(), 0.0);
  for (size_t p = 0; p < d->bin.size(); ++p) d->col_flag[d->bin[p].col] = static_cast<int>(p);
  PreRelaxPoint &pt = s.pt;
  std::fill(pt.x.begin(), pt.x.end(), 0.0);
  std::fill(pt.row_inf.begin(), pt.row_inf.end(), 0.0);
  std::fill(pt.act.begin(), pt.act.end(), 0.0);
  std::fill(pt.row_cost.begin(), pt.row_cost.end(), 0.0);
  std::fill(pt.group_act.begin(), pt.group_act.end(), 0.0);
  pt.obj = pt.tot_inf = 0.0;
  pt.ninf = 0;
  std::fill(s.act.begin(), s.act.end(), 0.0);
  s.obj = 0.0;
  for (int r = 0; r < m; ++r) {
    s.max_pot[r] = s.min_pot[r] = 0.0;
    if (!s.pure[r]) continue;
    for (int q = d->rows.begin[r]; q < d->rows.begin[r + 1]; ++q) {
      const double a = d->rows.value[q];
      if (a > 0) s.max_pot[r] += a;
      else s.min_pot[r] -= a;
    }
  }
  s.path.clear();
  s.queue.clear();
  if (d->n_linked_rows > 0) {
    for (int r = 0; r < m; ++r) {
      s.row_count[r] = 0;
      s.settled[r] = 0;
      s.pending_flag[r] = 0;
      const int cls = d->row_class[r];
      if (cls != -2 && cls != n) continue;
      for (int q = d->rows.begin[r]; q < d->rows.begin[r + 1]; ++q) {
        const int j = d->rows.index[q];
        if (d->col_type[j] != 'C' || (cls == -2 && d->col_class[j] == 2)) ++s.row_count[r];
      }
    }
    s.pending.clear();
  }
}

bool tracked_row(const PreRelaxData *d, int r) {
  return d->row_class[r] == -2 || d->row_class[r] == d->ncols;
}

void add_pending(DfeState &s, int r) {
  if (s.pending_flag[r]) return;
  s.pending_flag[r] = 1;
  s.pending.push_back(r);
}

// Bookkeeping of the linked and marked rows of binary j when it gets (delta -1) or
// loses (delta +1) its value, or (delta 0) changes it.
void count_rows(Dfe &e, int j, int delta);

void set_value(Dfe &e, int j, double v) {
  PreRelaxData *d = e.d;
  DfeState &s = e.s;
  const double old = s.pt.x[j];
  s.pt.x[j] = v;
  s.obj += d->cost[j] * (v - old);
  for (int q = d->cols.begin[j]; q < d->cols.begin[j + 1]; ++q) s.act[d->cols.index[q]] += d->cols.value[q] * (v - old);
}

void leave_potentials(Dfe &e, int j, double sign) {
  PreRelaxData *d = e.d;
  for (int q = d->cols.begin[j]; q < d->cols.begin[j + 1]; ++q) {
    const int r = d->cols.index[q];
    if (!e.s.pure[r]) continue;
    const double a = d->cols.value[q];
    if (a > 0) e.s.max_pot[r] -= sign * a;
    else e.s.min_pot[r] += sign * a;
  }
}

// The linked rows of the equality-owned entries of marked row r count (delta) and, when
// their values may have changed, wait to be tested.
void entry_links(Dfe &e, int r, int delta, bool queue) {
  PreRelaxData *d = e.d;
  DfeState &s = e.s;
  const int n = d->ncols;
  for (int k = d->entry_start[r]; k < d->entry_start[r + 1]; ++k) {
    const PreRelaxRowEntry &en = d->entries[k];
    if (en.col >= n || en.nlinked == 0) continue;
    for (int q = d->cols.begin[en.col]; q < d->cols.begin[en.col + 1]; ++q) {
      const int i = d->cols.index[q];
      if (d->row_class[i] != -2) continue;
      s.row_count[i] += delta;
      if (queue) add_pending(s, i);
    }
  }
}

void count_rows(Dfe &e, int j, int delta) {
  PreRelaxData *d = e.d;
  DfeState &s = e.s;
  if (d->n_linked_rows == 0) return;
  for (int q = d->cols.begin[j]; q < d->cols.begin[j + 1]; ++q) {
    const int r = d->cols.index[q];
    if (!tracked_row(d, r)) continue;
    s.row_count[r] += delta;
    if (delta <= 0) {
      add_pending(s, r);
    } else if (d->row_class[r] == d->ncols && s.settled[r]) {
      // The row's continuous part no longer follows from valued binaries.
      s.settled[r] = 0;
      entry_links(e, r, 1, false);
    }
  }
}

// With linked rows: fills the continuous part of every pending marked row whose
// binaries all have values, then tests every pending linked row whose columns all have
// values.  0 when one of them is violated, else 1.  The pending list is emptied.
int settle_rows(Dfe &e) {
  PreRelaxData *d = e.d;
  DfeState &s = e.s;
  const int n = d->ncols;
  for (size_t p = 0; p < s.pending.size(); ++p) {
    const int r = s.pending[p];
    if (d->row_class[r] != n || s.row_count[r] != 0) continue;
    s.pt.act[r] = s.act[r];
    prerelax_eval_free_row(e.model, r, d, &s.pt);
    entry_links(e, r, s.settled[r] ? 0 : -1, true);
    s.settled[r] = 1;
  }
  int ok = 1;
  for (const int r : s.pending) {
    s.pending_flag[r] = 0;
    if (!ok || d->row_class[r] != -2 || s.row_count[r] != 0) continue;
    // Binary activity plus the continuous part that the fills put into pt.act.
    const double a = s.act[r] + s.pt.act[r], b = d->rhs[r];
    const double tol = 1e-9 * std::max(1.0, std::fabs(b));
    const char t = d->row_type[r];
    if ((t == 'E' && std::fabs(a - b) > tol) || (t == 'G' && a < b - tol) || (t == 'L' && a > b + tol)) ok = 0;
  }
  s.pending.clear();
  return ok;
}

void choose_value(Dfe &e, int j) {
  PreRelaxData *d = e.d;
  DfeState &s = e.s;
  int vote = 0;
  for (int q = d->cols.begin[j]; q < d->cols.begin[j + 1]; ++q) {
    const int r = d->cols.index[q];
    if (!s.pure[r]) continue;
    const double a = d->cols.value[q], A = s.act[r], b = d->rhs[r];
    const char t = d->row_type[r];
    if (t == 'E') {
      const double w = std::fabs(A + a - b), o = std::fabs(A - b);
      vote += w < o ? 1 : w > o ? -1 : 0;
    } else if (t == 'L') {
      if (A > b) vote += a < 0 ? 1 : a > 0 ? -1 : 0;
      else if (A + a > b) --vote;
    } else if (t == 'G') {
      if (A < b) vote += a > 0 ? 1 : a < 0 ? -1 : 0;
      else if (A + a < b) --vote;
    }
  }
  leave_potentials(e, j, 1.0);
  if (vote > 0) set_value(e, j, 1.0);
  s.marker[j] = kBranched;
  s.fixed[j] = 1;
  s.branch_state[j] = 1;
  count_rows(e, j, -1);
}

void fix(Dfe &e, int k, double v) {
  DfeState &s = e.s;
  if (s.fixed[k]) return;
  leave_potentials(e, k, 1.0);
  set_value(e, k, v);
  s.marker[k] = kForced;
  s.fixed[k] = 1;
  s.path.push_back(k);
  s.queue.push_back(k);
  count_rows(e, k, -1);
}

void pop_top(Dfe &e) {
  DfeState &s = e.s;
  const int j = s.path.back();
  s.path.pop_back();
  set_value(e, j, 0.0);
  leave_potentials(e, j, -1.0);
  s.fixed[j] = 0;
  s.branch_state[j] = 0;
  count_rows(e, j, 1);
}

// 2 infeasible, 1 something fixed, 0 nothing.
int propagate(Dfe &e, int j) {
  PreRelaxData *d = e.d;
  DfeState &s = e.s;
  int any = 0;
  s.queue.clear();
  s.queue.push_back(j);
  while (!s.queue.empty()) {
    const int c = s.queue.back();
    s.queue.pop_back();
    for (int q = d->cols.begin[c]; q < d->cols.begin[c + 1]; ++q) {
      const int r = d->cols.index[q];
      if (!s.pure[r]) continue;
      const double A = s.act[r], b = d->rhs[r], P = s.max_pot[r], N = s.min_pot[r];
      const char t = d->row_type[r];
      const double S = A + P - b, R = b - (A - N), span = P + N;
      int dir = 0;  // 1 raise every open binary, -1 lower
      double raiseAbove = 1e300, lowerAbove = 1e300;
      if (t == 'E') {
        if (-S > kTol || -R > kTol) {
          s.queue.clear();
          return 2;
        }
        if (std::fabs(S) < kTol) dir = 1;
        else if (std::fabs(R) < kTol) dir = -1;
        if (!dir && !d->unit_row[r] && span > kTol && std::max(S, R) / span > 0.9) {
          raiseAbove = S;
          lowerAbove = R;
        }
      } else if (t == 'G') {
        if (-S > kTol) {
          s.queue.clear();
          return 2;
        }
        if (std::fabs(S) < kTol) dir = 1;
        else if (!d->unit_row[r] && span > kTol && R / span > 0.9) raiseAbove = S;
      } else if (t == 'L') {
        if (-R > kTol) {
          s.queue.clear();
          return 2;
        }
        if (std::fabs(R) < kTol) dir = -1;
        else if (!d->unit_row[r] && span > kTol && S / span > 0.9) lowerAbove = R;
      } else {
        continue;
      }
      if (!dir && raiseAbove == 1e300 && lowerAbove == 1e300) continue;
      for (int p = d->rows.begin[r]; p < d->rows.begin[r + 1]; ++p) {
        const int k = d->rows.index[p];
        if (s.fixed[k]) continue;
        const double a = d->rows.value[p];
        bool up = false, down = false;
        if (dir == 1) up = true;
        else if (dir == -1) down = true;
        else if (std::fabs(a) > raiseAbove) up = true;
        else if (std::fabs(a) > lowerAbove) down = true;
        if (up) fix(e, k, a > 0 ? 1.0 : 0.0);
        else if (down) fix(e, k, a > 0 ? 0.0 : 1.0);
        else continue;
        any = 1;
      }
    }
  }
  return any;
}

// Continuous parts and group columns at the current values.
void evaluate(Dfe &e) {
  PreRelaxData *d = e.d;
  DfeState &s = e.s;
  for (int r : d->dfe_rows) {
    s.pt.act[r] = s.act[r];
    prerelax_eval_free_row(e.model, r, d, &s.pt);
  }
  for (int g = 0; g < d->ngroups; ++g) {
    const int j = d->group_col[g];
    for (int r : d->group_rows[g]) {
      double ga = 0.0;
      for (int q = d->rows.begin[r]; q < d->rows.begin[r + 1]; ++q)
        if (d->rows.index[q] != j) ga += d->rows.value[q] * s.pt.x[d->rows.index[q]];
      s.pt.group_act[r] = ga;
    }
    int bind = -1;
    const double v = prerelax_group_value(d, g, &s.pt, &bind);
    s.pt.obj += d->cost[j] * (v - s.pt.x[j]);
    s.pt.x[j] = v;
  }
}

// The model's point of the current values (complements undone, lower bounds added).
void model_point(const Dfe &e, std::vector<double> &x) {
  const PreRelaxData *d = e.d;
  const int n = d->ncols;
  x.assign(e.s.pt.x.begin(), e.s.pt.x.begin() + n);
  for (int j = 0; j < n; ++j) {
    if (e.comp[j]) x[j] = 1.0 - x[j];
    if (d->col_type[j] == 'C' && std::fabs(d->lb[j]) > 1e-11) x[j] += d->lb[j];
  }
}

void complement(Dfe &e) {
  PreRelaxData *d = e.d;
  const int n = d->ncols;
  for (int j = 0; j < n; ++j) {
    if (d->col_type[j] == 'C' || !(d->cost[j] < 0)) continue;
    e.comp[j] = 1;
    e.constant += d->cost[j];
    d->cost[j] = -d->cost[j];
    for (int q = d->cols.begin[j]; q < d->cols.begin[j + 1]; ++q) {
      d->rhs[d->cols.index[q]] -= d->cols.value[q];
      d->cols.value[q] = -d->cols.value[q];
    }
  }
  for (int r = 0; r < d->nrows; ++r)
    for (int q = d->rows.begin[r]; q < d->rows.begin[r + 1]; ++q)
      if (e.comp[d->rows.index[q]]) d->rows.value[q] = -d->rows.value[q];
  for (PreRelaxBinRecord &b : d->bin) b.cost = d->cost[b.col];
}

void uncomplement(Dfe &e) {
  PreRelaxData *d = e.d;
  for (int j = 0; j < d->ncols; ++j) {
    if (!e.comp[j]) continue;
    for (int q = d->cols.begin[j]; q < d->cols.begin[j + 1]; ++q) {
      d->cols.value[q] = -d->cols.value[q];
      d->rhs[d->cols.index[q]] += d->cols.value[q];
    }
    d->cost[j] = -d->cost[j];
  }
  for (int r = 0; r < d->nrows; ++r)
    for (int q = d->rows.begin[r]; q < d->rows.begin[r + 1]; ++q)
      if (e.comp[d->rows.index[q]]) d->rows.value[q] = -d->rows.value[q];
}

void order_binaries(Dfe &e) {
  PreRelaxData *d = e.d;
  const int n = d->ncols, m = d->nrows;
  std::vector<int> inPure(static_cast<size_t>(n), 0);
  bool single = true;
  for (int r = 0; r < m && single; ++r) {
    if (!e.s.pure[r]) continue;
    for (int q = d->rows.begin[r]; q < d->rows.begin[r + 1]; ++q)
      if (++inPure[d->rows.index[q]] > 1) single = false;
  }
  if (single) {
    std::vector<PreRelaxBinRecord> order;
    order.reserve(d->bin.size());
    std::vector<char> placed(static_cast<size_t>(n), 0);
    for (int r = 0; r < m; ++r) {
      if (!e.s.pure[r]) continue;
      for (int q = d->rows.begin[r]; q < d->rows.begin[r + 1]; ++q) {
        const int j = d->rows.index[q];
        if (placed[j] || d->col_type[j] == 'C') continue;
        placed[j] = 1;
        order.push_back(PreRelaxBinRecord{d->cost[j], j, {}, {}, 0.0});
      }
    }
    // Binaries of no pure row follow in column order.
    for (const PreRelaxBinRecord &b : d->bin)
      if (!placed[b.col]) order.push_back(PreRelaxBinRecord{b.cost, b.col, {}, {}, 0.0});
    d->bin.swap(order);
  }
  int seq = e.model->pMipOptions ? e.model->pMipOptions->nPreHeuVarSeq : -1;
  if (seq != 0 && seq != 1) seq = -1;
  for (size_t p = 0; p < d->bin.size(); ++p) d->bin[p].key = static_cast<double>(seq) * static_cast<double>(p);
  std::stable_sort(d->bin.begin(), d->bin.end(),
                   [](const PreRelaxBinRecord &a, const PreRelaxBinRecord &b) { return a.key < b.key; });
}

// One pass of the search; 0 go on with another pass, 1 the enumeration ends, 2023.
int pass(Dfe &e, int passNo, int printLevel, bool linked) {
  PreRelaxData *d = e.d;
  DfeState &s = e.s;
  const int nb = static_cast<int>(d->bin.size());
  const int vstlim = e.model->pMipOptions ? e.model->pMipOptions->nPreHeuDfeVstLim : 200;
  reset_state(e);
  if (!linked) {
    evaluate(e);
  } else {
    // Rows whose counted columns are all continuous are settled once, before any
    // binary gets a value.
    for (int r = 0; r < d->nrows; ++r)
      if (tracked_row(d, r) && s.row_count[r] == 0) add_pending(s, r);
    if (!settle_rows(e)) return 1;
  }
  int place = 0;
  while (place < nb && s.fixed[d->bin[place].col]) ++place;
  if (place >= nb) return 1;
  for (;;) {
    if (env_user_break_flag()) {
      env_install_break_handler();
      return KXERR_USER_INTERRUPT;
    }
    const int j = d->bin[place].col;
    if (linked) {
      for (const int r : s.pending) s.pending_flag[r] = 0;
      s.pending.clear();
    }
    if (s.branch_state[j] == 0) {
      choose_value(e, j);
    } else {
      set_value(e, j, 1.0 - s.pt.x[j]);
      s.marker[j] = kBranched;
      s.branch_state[j] = 2;
      count_rows(e, j, 0);
    }
    if (++s.visits[j] > vstlim) return 1;
    s.path.push_back(j);
    bool back = propagate(e, j) == 2;
    if (!back && !linked) {
      evaluate(e);
      back = s.obj + s.pt.obj >= s.best_obj;
    } else if (!back) {
      back = settle_rows(e) == 0;
    }
    if (!back) {
      int next = place + 1;
      while (next < nb && s.fixed[d->bin[next].col]) ++next;
      if (next >= nb) {
        // A complete assignment: taken only when every row holds.
        evaluate(e);
        // Checked in the complemented data the search works on, stored in the model's.
        std::vector<double> x, xc;
        model_point(e, x);
        xc = x;
        for (int j = 0; j < d->ncols; ++j)
          if (e.comp[j]) xc[j] = 1.0 - x[j];
        if (prerelax_point_valid(e.model, d, xc.data())) {
          s.best_obj = s.obj + s.pt.obj;
          e.best = x;
          e.has_best = true;
          if (printLevel > 1) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "\n Pass %d ----- Obj Val = %f\n", passNo,
                          e.constant + s.best_obj);
            prerelax_log(e.model, buf);
          }
          return linked ? 1 : 0;
        }
        back = true;
      } else {
        place = next;
        continue;
      }
    }
    // Backtrack to the last branched column with one value tried.
    bool resumed = false;
    while (!s.path.empty()) {
      const int top = s.path.back();
      if (s.marker[top] == kForced || s.branch_state[top] == 2) {
        pop_top(e);
        continue;
      }
      s.path.pop_back();
      place = d->col_flag[top];
      resumed = true;
      break;
    }
    if (!resumed) return 1;
  }
}

}  // namespace

int prerelax_dfe(KXmodel model, PreRelaxData *d, int printLevel, int *status) {
  const int n = d->ncols, m = d->nrows;
  Dfe e{model, d, {}, {}, 0.0, {}, false};
  DfeState &s = e.s;
  s.branch_state.assign(static_cast<size_t>(n), 0);
  s.fixed.assign(static_cast<size_t>(n), 0);
  s.marker.assign(static_cast<size_t>(n), 0.0);
  s.visits.assign(static_cast<size_t>(n), 0);
  s.max_pot.assign(static_cast<size_t>(m), 0.0);
  s.min_pot.assign(static_cast<size_t>(m), 0.0);
  s.act.assign(static_cast<size_t>(m), 0.0);
  s.pure.assign(static_cast<size_t>(m), 0);
  s.row_count.assign(static_cast<size_t>(m), 0);
  s.pending_flag.assign(static_cast<size_t>(m), 0);
  s.settled.assign(static_cast<size_t>(m), 0);
  s.pending.reserve(static_cast<size_t>(m));
  prerelax_alloc_point(d, &s.pt);
  e.comp.assign(static_cast<size_t>(n), 0);
  // Marked rows: free rows with a real continuous part; the other free rows are pure.
  d->dfe_rows.clear();
  for (int r = 0; r < m; ++r) {
    if (d->row_class[r] != -1) continue;
    const int cnt = d->entry_start[r + 1] - d->entry_start[r];
    const char t = d->row_type[r];
    if ((t == 'E' && cnt >= 1) || ((t == 'G' || t == 'L') && cnt >= 2)) {
      d->row_class[r] = n;
      d->dfe_rows.push_back(r);
    } else {
      s.pure[r] = 1;
    }
  }
  order_binaries(e);
  complement(e);
  const bool linked = d->n_linked_rows > 0;
  int rc = 0;
  for (int p = 1;; ++p) {
    rc = pass(e, p, printLevel, linked);
    if (rc != 0 || linked) break;
  }
  uncomplement(e);
  if (rc == KXERR_USER_INTERRUPT) return rc;
  if (e.has_best) {
    double obj = d->obj_const;
    for (int j = 0; j < n; ++j) obj += d->sense * d->cost[j] * e.best[j];
    return prerelax_store_solution(model, e.best.data(), obj, status);
  }
  return 0;
}
