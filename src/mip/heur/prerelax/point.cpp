// Points of the pre-relaxation heuristic: the starting point with every binary at 0,
// the greedy least-cost fill of a free row's continuous part, the group columns and
// the linked rows kept up to date move by move, and the store of a finished point as
// the model's MIP solution.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "env/options/mip_options.h"
#include "mip/heur/prerelax/prerelax.h"
#include "model/hook_forward.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/guard.h"

namespace {

// Infeasibilities up to this size count as satisfied in the linked-row test.
constexpr double kTiny = 1e-11;
// Start value for a minimum over row limits; the column's range cuts it down when no row limits
// it.
constexpr double kBig = 1e16;

// Distance by which activity a misses side b for row type t: 'E' with 3 against 5 gives 2, 'L'
// with the same values gives 0. Other types are never violated.
double linked_inf(char t, double a, double b) {
  if (t == 'E') return a != b ? std::fabs(a - b) : 0.0;
  if (t == 'L') return a > b ? a - b : 0.0;
  if (t == 'G') return a < b ? b - a : 0.0;
  return 0.0;
}

// Adds sign * value * coefficient of entry column col to act of its linked rows.
void linked_contrib(const PreRelaxData *d, int col, double delta, PreRelaxPoint *p) {
  for (int q = d->cols.begin[col]; q < d->cols.begin[col + 1]; ++q) {
    const int i = d->cols.index[q];
    // Only linked rows carry continuous columns in act. Free rows keep the binaries' part alone
    // there, which their evaluation relies on.
    if (d->row_class[i] == -2) p->act[i] += d->cols.value[q] * delta;
  }
}

// Fills a run of entries [from, to) toward the residual s (s of the run's sign):
// returns the index of the entry left partly used (or to) and the rest of s in *rest.
int fill_half(const PreRelaxData *d, PreRelaxPoint *p, int from, int to, double s, double *rest) {
  // Takes the entries in stored order, each to its full range while that fits. For s = 7, an entry
  // of range 3 and coefficient 2 uses 6, and the next with coefficient 4 and range 5 gets 1 / 4 =
  // 0.25; its index is returned so that the pairing can go on from there.
  int k = from;
  for (; k < to && s != 0.0; ++k) {
    const PreRelaxRowEntry &e = d->entries[k];
    const double contrib = e.range * e.coef;
    if ((s > 0 && contrib <= s) || (s < 0 && contrib >= s)) {
      p->x[e.col] = e.range;
      s -= contrib;
    } else {
      p->x[e.col] = s / e.coef;
      s = 0.0;
      break;
    }
  }
  *rest = s;
  return k;
}

// Raises entries of both halves together while their summed cost is negative.
void pair_halves(const PreRelaxData *d, PreRelaxPoint *p, int a, int aEnd, int b, int bEnd) {
  while (a < aEnd && b < bEnd) {
    const PreRelaxRowEntry &ea = d->entries[a], &eb = d->entries[b];
    if (ea.cost + eb.cost >= 0.0) break;
    // The room left is measured in row activity. It starts from the current x because the first
    // entry may already be partly used by the fill.
    const double pa = (ea.range - p->x[ea.col]) * std::fabs(ea.coef);
    const double pb = (eb.range - p->x[eb.col]) * std::fabs(eb.coef);
    const double t = std::min(pa, pb);
    // The halves have coefficients of opposite sign, so equal steps in activity cancel and the row
    // stays met.
    p->x[ea.col] += t / std::fabs(ea.coef);
    p->x[eb.col] += t / std::fabs(eb.coef);
    // The exhausted side moves on, both on a tie: rooms of 4 and 6 step by 4 and advance only a,
    // leaving 2 for b.
    if (pa <= pb) ++a;
    if (pb <= pa) ++b;
  }
}

// Value of the group column at which row r holds with equality, the other columns contributing ga:
// side 10, ga 4 and coefficient 2 give 3. The coefficient must not be zero.
double row_requirement(const PreRelaxData *d, int r, double a, double ga) {
  return (d->rhs[r] - ga) / a;
}

}  // namespace

// Accepts a null model or a missing relay and then drops the text, which lets the entry report a
// bad level before it has checked the model.
void prerelax_log(KXmodel model, const char *text) {
  if (model && model->pfLogRelay) model->pfLogRelay(model, text, model->pvLogData);
}

void prerelax_alloc_point(const PreRelaxData *d, PreRelaxPoint *p) {
  const size_t n = static_cast<size_t>(d->ncols), m = static_cast<size_t>(d->nrows);
  // The m extra places hold the slacks, numbered from n.
  p->x.assign(n + m, 0.0);
  p->row_inf.assign(m, 0.0);
  p->act.assign(m, 0.0);
  p->row_cost.assign(m, 0.0);
  p->weight.assign(m, 1.0);
  p->group_act.assign(m, 0.0);
  // Sized by the number of groups, so the groups must be final before a point is allocated.
  p->bind_row.assign(static_cast<size_t>(d->ngroups), -1);
}

double prerelax_linked_test(const PreRelaxData *d, int q, PreRelaxPoint *p) {
  const double nw = linked_inf(d->row_type[q], p->act[q], d->rhs[q]);
  const double old = p->row_inf[q];
  // The row is already counted as infeasible: the total takes the difference, and the count drops
  // only if the row is now within the tolerance. From 2 to 0.5 the total falls by 1.5 and ninf
  // stays.
  if (old > kTiny) {
    p->row_inf[q] = nw;
    p->tot_inf += nw - old;
    if (nw <= kTiny) --p->ninf;
    return nw - old;
  }
  if (nw > kTiny) {
    p->row_inf[q] = nw;
    p->tot_inf += nw - old;
    ++p->ninf;
    return nw - old;
  }
  return 0.0;
}

// Finds the continuous part of free row r anew for the current binaries. Old contributions to
// linked rows come out first, the entries are refilled from 0, and then cost, infeasibility and
// linked rows are brought up to date by differences. It can be called repeatedly, since it
// replaces the row's earlier result.
void prerelax_eval_free_row(KXmodel, int r, PreRelaxData *d, PreRelaxPoint *p) {
  const int s0 = d->entry_start[r], sp = d->entry_split[r], s1 = d->entry_start[r + 1];
  const int n = d->ncols;
  const bool linked = d->n_linked_rows > 0;
  // Must run before the entries are zeroed below, as it needs their old values to take them out of
  // the linked rows.
  if (linked)
    for (int k = s0; k < s1; ++k) {
      const PreRelaxRowEntry &e = d->entries[k];
      if (e.col < n && e.nlinked > 0) linked_contrib(d, e.col, -p->x[e.col], p);
    }
  // What the binaries leave for the continuous columns and the slack to supply.
  double s = d->rhs[r] - p->act[r];
  for (int k = s0; k < s1; ++k) p->x[d->entries[k].col] = 0.0;
  const double old = p->row_inf[r];
  double nw = 0.0;
  // Outside [cont_min, cont_max] no filling can meet the row, so the half that pulls towards s
  // goes to full range. With cont_min = -3 and s = -5 the negative half is full and the row misses
  // by 2.
  if (d->cont_min[r] > s || s > d->cont_max[r]) {
    const bool low = d->cont_min[r] > s;
    const int a = low ? sp : s0, ae = low ? s1 : sp;
    for (int k = a; k < ae; ++k) p->x[d->entries[k].col] = d->entries[k].range;
    nw = low ? d->cont_min[r] - s : s - d->cont_max[r];
    // Counted only when the row was satisfied before; otherwise just the size of the violation
    // changes.
    if (old == 0.0) ++p->ninf;
    p->tot_inf += nw - old;
  } else {
    if (old != 0.0) {
      p->tot_inf -= old;
      --p->ninf;
    }
    double rest = 0.0;
    // Entries up to the split raise the activity and those after it lower it. The half with the
    // sign of s meets the row, and the pairing then raises both halves without disturbing it.
    if (s >= 0) {
      const int k = fill_half(d, p, s0, sp, s, &rest);
      pair_halves(d, p, k, sp, sp, s1);
    } else {
      const int k = fill_half(d, p, sp, s1, s, &rest);
      pair_halves(d, p, k, s1, s0, sp);
    }
  }
  p->row_inf[r] = nw;
  double cost = 0.0;
  for (int k = s0; k < s1; ++k) cost += p->x[d->entries[k].col] * d->entries[k].cost;
  // Only the change against the row's stored cost enters the objective, so the row's cost is never
  // counted twice.
  p->obj += cost - p->row_cost[r];
  p->row_cost[r] = cost;
  if (linked)
    for (int k = s0; k < s1; ++k) {
      const PreRelaxRowEntry &e = d->entries[k];
      if (e.col >= n || e.nlinked == 0) continue;
      // Puts the new values back and tests the linked rows after each column. A row fed by several
      // columns may pass through intermediate values, but each test replaces the last, so the
      // final one stands.
      linked_contrib(d, e.col, p->x[e.col], p);
      for (int q = d->cols.begin[e.col]; q < d->cols.begin[e.col + 1]; ++q) {
        const int i = d->cols.index[q];
        if (d->row_class[i] == -2) (void)prerelax_linked_test(d, i, p);
      }
    }
}

double prerelax_group_value(const PreRelaxData *d, int g, const PreRelaxPoint *p, int *bind) {
  const int j = d->group_col[g];
  const bool up = d->group_up[g] != 0;
  // A column that is pushed up starts at 0 and takes the largest requirement; one that is limited
  // starts high and takes the smallest limit.
  double v = up ? 0.0 : kBig;
  *bind = -1;
  for (int q = d->cols.begin[j]; q < d->cols.begin[j + 1]; ++q) {
    const int r = d->cols.index[q];
    if (d->row_class[r] != g) continue;
    const double a = d->cols.value[q];
    // True when the row sets a lower limit on the column: a 'G' row with a positive coefficient,
    // or an 'L' row with a negative one, because dividing by a negative number turns the
    // inequality.
    const bool req = (d->row_type[r] == 'G') == (a > 0);
    const double t = row_requirement(d, r, a, p->group_act[r]);
    if (up && req && t > v) {
      v = t;
      *bind = r;
    } else if (!up && !req && t < v) {
      v = t;
      *bind = r;
    }
  }
  const double range = d->ub[j] - d->lb[j];
  // The result is an offset from the lower bound, kept in 0..range: requirements of 3 and 5 with a
  // range of 4 give 4. bind still names the row that asked for 5.
  return std::max(0.0, std::min(v, range));
}

// Builds the first point with all binaries at 0 and sets up every running total that later moves
// update. The order matters: linked rows first, then free rows, then groups, each step using the
// values of the one before. Weights are left alone.
void prerelax_initial_point(KXmodel model, PreRelaxData *d, PreRelaxPoint *p) {
  const int n = d->ncols, m = d->nrows;
  std::fill(p->row_inf.begin(), p->row_inf.end(), 0.0);
  std::fill(p->act.begin(), p->act.end(), 0.0);
  std::fill(p->row_cost.begin(), p->row_cost.end(), 0.0);
  std::fill(p->group_act.begin(), p->group_act.end(), 0.0);
  std::fill(p->x.begin(), p->x.end(), 0.0);
  p->ninf = 0;
  p->obj = p->tot_inf = p->w_inf = 0.0;
  for (int r = 0; r < m; ++r) {
    if (d->row_class[r] != -2) continue;
    // Linked rows are scored at zero activity before any free row is filled, since the fill
    // corrects these infeasibilities by differences.
    const double inf = linked_inf(d->row_type[r], 0.0, d->rhs[r]);
    if (inf > kTiny) {
      p->row_inf[r] = inf;
      p->tot_inf += inf;
      ++p->ninf;
    }
  }
  for (int r = 0; r < m; ++r)
    if (d->row_class[r] == -1 && d->row_type[r] != 'N') prerelax_eval_free_row(model, r, d, p);
  for (int g = d->ngroups - 1; g >= 0; --g) {
    const int j = d->group_col[g];
    for (int r : d->group_rows[g]) {
      // The activity leaves out the group column itself, so that the row can be solved for it.
      double ga = 0.0;
      for (int q = d->rows.begin[r]; q < d->rows.begin[r + 1]; ++q)
        if (d->rows.index[q] != j) ga += d->rows.value[q] * p->x[d->rows.index[q]];
      p->group_act[r] = ga;
    }
    int bind = -1;
    p->x[j] = prerelax_group_value(d, g, p, &bind);
    p->bind_row[g] = bind;
    // The cost of the free rows' columns has already been added by their evaluation; group columns
    // add theirs here.
    p->obj += d->cost[j] * p->x[j];
  }
  (void)n;
}

namespace {

void note_group_row(PreRelaxData *d, int r, const PreRelaxPoint *trial) {
  const int h = d->row_class[r];
  // Rows of no group are ignored, including negative classes and markers beyond the last group.
  if (h < 0 || h >= d->ngroups) return;
  if (!d->row_changed[r]) {
    d->row_changed[r] = 1;
    // The group enters the list only at its first recorded change, so it is recomputed once per
    // move.
    if (d->group_nchanged[h] == 0 && !d->group_bind_changed[h]) d->groups_touched.push_back(h);
    d->group_changed[h].push_back(r);
    d->group_nchanged[h] += 1;
  }
  // A change in the binding row is recorded separately, because it may loosen the limit and force
  // a full scan.
  if (trial->bind_row[h] == r && !d->group_bind_changed[h]) {
    if (d->group_nchanged[h] == 0) d->groups_touched.push_back(h);
    d->group_bind_changed[h] = 1;
  }
}

// Group rows reached from column col (a binary or an entry column) whose value moved by delta.
void spread_to_groups(PreRelaxData *d, int col, double delta, PreRelaxPoint *trial) {
  if (delta == 0.0) return;
  for (int q = d->cols.begin[col]; q < d->cols.begin[col + 1]; ++q) {
    const int r = d->cols.index[q];
    if (d->row_class[r] < 0 || d->row_class[r] >= d->ngroups) continue;
    // group_act excludes the group's own column, so a change of that column must not be added to
    // it.
    if (d->group_col[d->row_class[r]] == col) continue;
    trial->group_act[r] += d->cols.value[q] * delta;
    note_group_row(d, r, trial);
  }
}

// Recomputes each touched group's column from the changed activities. It looks at the changed rows
// alone where that is enough and rescans the whole group otherwise. All changes must have been
// spread first, since every row is solved with its final group_act.
void regroup(PreRelaxData *d, const PreRelaxPoint *ref, PreRelaxPoint *trial) {
  for (int h : d->groups_touched) {
    const int j = d->group_col[h];
    const bool up = d->group_up[h] != 0;
    const double u = ref->x[j];
    double v = trial->x[j];
    const double range = d->ub[j] - d->lb[j];
    auto row_t = [&](int r, bool *req) {
      double a = 0.0;
      for (int q = d->rows.begin[r]; q < d->rows.begin[r + 1]; ++q)
        if (d->rows.index[q] == j) a = d->rows.value[q];
      *req = (d->row_type[r] == 'G') == (a > 0);
      return row_requirement(d, r, a, trial->group_act[r]);
    };
    bool incremental = !d->group_bind_changed[h];
    if (!incremental && trial->bind_row[h] >= 0) {
      bool req = false;
      const double t = row_t(trial->bind_row[h], &req);
      // If the binding row still asks for at least as much, no unchanged row can take over. If its
      // requirement falls from 5 to 4, an unchanged row asking for 4.5 could now bind, so the
      // whole group must be scanned.
      incremental = up ? t >= v : t <= v;
    }
    if (incremental) {
      for (int r : d->group_changed[h]) {
        bool req = false;
        const double t = row_t(r, &req);
        if (up && req && t > v) {
          // Held within the column's range, as in the full computation, so both ways give the same
          // kind of value.
          v = std::min(t, range);
          trial->bind_row[h] = r;
        } else if (!up && !req && t < v) {
          v = std::max(t, 0.0);
          trial->bind_row[h] = r;
        }
      }
    } else {
      int bind = -1;
      v = prerelax_group_value(d, h, trial, &bind);
      trial->bind_row[h] = bind;
    }
    trial->x[j] = v;
    // ref still has the value from before the move, so the objective receives just the change.
    trial->obj += d->cost[j] * (v - u);
  }
}

// Passes on the flipped binary's own change, then the changes of the continuous columns in the
// free rows it enters. These are measured against ref, so ref must be the point before the flip
// and the free rows must already be refilled in trial.
void spread_rows(PreRelaxData *d, int j, double delta, const PreRelaxPoint *ref, PreRelaxPoint *trial) {
  spread_to_groups(d, j, delta, trial);
  const int n = d->ncols;
  for (int q = d->cols.begin[j]; q < d->cols.begin[j + 1]; ++q) {
    const int r = d->cols.index[q];
    if (d->row_class[r] != -1) continue;
    for (int k = d->entry_start[r]; k < d->entry_start[r + 1]; ++k) {
      const int c = d->entries[k].col;
      if (c < n) spread_to_groups(d, c, trial->x[c] - ref->x[c], trial);
    }
  }
}

}  // namespace

void prerelax_update_groups(KXmodel, PreRelaxData *d, int j, const PreRelaxPoint *ref, PreRelaxPoint *trial) {
  spread_rows(d, j, trial->x[j] - ref->x[j], ref, trial);
  // Runs after all spreading, when the activities are complete.
  regroup(d, ref, trial);
}

void prerelax_update_groups_pair(KXmodel, PreRelaxData *d, int j, int k, const PreRelaxPoint *ref,
                                 PreRelaxPoint *trial) {
  // Entry columns of a free row shared by both are spread once: the second walk finds
  // no further change once its deltas are taken against the trial's group rows.
  spread_to_groups(d, j, trial->x[j] - ref->x[j], trial);
  spread_to_groups(d, k, trial->x[k] - ref->x[k], trial);
  const int n = d->ncols;
  for (int pass = 0; pass < 2; ++pass) {
    const int c0 = pass == 0 ? j : k;
    for (int q = d->cols.begin[c0]; q < d->cols.begin[c0 + 1]; ++q) {
      const int r = d->cols.index[q];
      if (d->row_class[r] != -1) continue;
      if (pass == 1) {
        bool shared = false;
        // A free row holding both binaries was walked in the first pass. As the changes are taken
        // against ref, a second walk would add them again: a column moved by 3 with coefficient 2
        // would count 12 instead of 6.
        for (int t = d->cols.begin[j]; t < d->cols.begin[j + 1]; ++t) shared |= d->cols.index[t] == r;
        if (shared) continue;
      }
      for (int e = d->entry_start[r]; e < d->entry_start[r + 1]; ++e) {
        const int c = d->entries[e].col;
        if (c < n) spread_to_groups(d, c, trial->x[c] - ref->x[c], trial);
      }
    }
  }
  regroup(d, ref, trial);
}

// Tests x in the model's own coordinates, with lower bounds added back, and computes each activity
// afresh from the matrix. Binaries must be exactly 0 or 1; bounds get a small margin, and a value
// that is not finite fails.
bool prerelax_point_valid(KXmodel, const PreRelaxData *d, const double *x) {
  const int n = d->ncols, m = d->nrows;
  for (int j = 0; j < n; ++j) {
    if (!std::isfinite(x[j]) || x[j] < d->lb[j] - 1e-9 || x[j] > d->ub[j] + 1e-9) return false;
    if (d->col_type[j] != 'C' && x[j] != 0.0 && x[j] != 1.0) return false;
  }
  for (int r = 0; r < m; ++r) {
    double a = 0.0;
    for (int q = d->rows.begin[r]; q < d->rows.begin[r + 1]; ++q) a += d->rows.value[q] * x[d->rows.index[q]];
    // The set-up took the lower-bound activity out of the side; adding it back matches the
    // unshifted x.
    const double b = d->rhs[r] + d->lb_activity[r];
    // The row tolerance grows with the side: 1e-7 up to a side of 1, 5e-5 at 500.
    const double tol = 1e-7 * std::max(1.0, std::fabs(b));
    const char t = d->row_type[r];
    if ((t == 'E' && std::fabs(a - b) > tol) || (t == 'L' && a > b + tol) || (t == 'G' && a < b - tol))
      return false;
  }
  return true;
}

// Returns 0 whether or not the point is stored; only status 1 tells that it was. A point that is
// not stored leaves record, cutoff and status as they were.
int prerelax_store_solution(KXmodel model, const double *x, double objective, int *status) {
  MipSolution *s = model->pMipSolution;
  MipOptions *mo = model->pMipOptions;
  if (!s || !mo || !s->padX) return 0;
  // Turns both senses into minimisation for the comparisons below.
  const double sg = model->nObjSense == KX_MAX ? -1.0 : 1.0;
  const bool has = s->nMipStatus == KX_STATUS_OPTIMAL || s->nMipStatus == KX_STATUS_FEASIBLE;
  if (!(mo->dPivotTol > 0.0)) return 0;
  // The point must be strictly better than an active cutoff. When maximising with cutoff 10, an
  // objective of 12 compares -10 with -12 and passes, while 10 itself is turned down.
  if (mo->nUseCutoffObj != 0 && sg * mo->dCutoffObj <= sg * objective) return 0;
  // The same strict test against a solution already held, so an equal one is not replaced.
  if (has && sg * s->dMipObj <= sg * objective) return 0;
  if (status) *status = 1;
  std::memcpy(s->padX, x, sizeof(double) * static_cast<size_t>(model->nVars));
  s->dMipObj = objective;
  s->nMipStatus = KX_STATUS_FEASIBLE;
  s->dPfeas = s->dIntPfeas = 0.0;
  mo->nUseCutoffObj = 2;
  // The stored objective becomes the cutoff, so a later point offered here must improve on it.
  mo->dCutoffObj = objective;
  s->nLType = 9;
  // Called once the record and the cutoff are complete, so the host sees the new solution in its
  // final state.
  if (model->pfMIPCallback) {
    HostCallScope host(model);
    (void)mdl_call_incumbent_hook(model, objective, s->padX);
  }
  // The host may have released the solution record from its callback.
  if ((s = model->pMipSolution) != nullptr) {
    s->nNewIpSol = 1;
    s->nNewIpSol = 0;
  }
  return 0;
}
