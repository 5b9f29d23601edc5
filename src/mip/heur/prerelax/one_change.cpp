// One-change local search of the pre-relaxation heuristic: single binary flips kept
// when they lower the total infeasibility, then the number of infeasible rows, then
// the objective; and the dual price adjustment, which weights the rows that stay
// infeasible and searches on the weighted infeasibility.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "env/options/mip_options.h"
#include "mip/heur/prerelax/prerelax.h"
#include "runtime/callback.h"

namespace {

constexpr double kTiny = 1e-11;

// The mark keeps each row in the list once, however many moved columns reach it. Marks and list
// must be cleared together, or a later move would skip the row.
void touch(PreRelaxData *d, int r) {
  if (d->row_mark[r]) return;
  d->row_mark[r] = 1;
  d->touched_rows.push_back(r);
}

// Moves the listed binaries to 1 - value together.
void apply_move(KXmodel model, PreRelaxData *d, const int *cols, int count, const PreRelaxPoint *ref,
                PreRelaxPoint *trial, bool withWeights) {
  // Works in a fixed order: collect the rows that can change, take out their weighted
  // infeasibility, move the binaries, re-evaluate the rows, add the weighted part back, then
  // update the groups. The change lists must be empty on entry, because a row still marked from an
  // earlier move would not be listed after first and so not be re-evaluated.
  const int n = d->ncols;
  const size_t first = d->touched_rows.size();
  for (int c = 0; c < count; ++c) {
    const int j = cols[c];
    d->moved_cols.push_back(j);
    for (int q = d->cols.begin[j]; q < d->cols.begin[j + 1]; ++q) {
      const int r = d->cols.index[q];
      touch(d, r);
      if (d->row_class[r] != -1) continue;
      for (int e = d->entry_start[r]; e < d->entry_start[r + 1]; ++e) {
        const PreRelaxRowEntry &en = d->entries[e];
        if (en.col >= n || en.nlinked == 0) continue;
        // Refilling a free row moves its continuous columns, which changes the linked rows those
        // columns enter. They are listed now so that weights and copies cover them too. Slacks,
        // numbered from n, have no matrix column and are passed over.
        for (int t = d->cols.begin[en.col]; t < d->cols.begin[en.col + 1]; ++t)
          if (d->row_class[d->cols.index[t]] == -2) touch(d, d->cols.index[t]);
      }
    }
  }
  if (withWeights)
    for (size_t t = first; t < d->touched_rows.size(); ++t) {
      const int r = d->touched_rows[t];
      trial->w_inf -= trial->weight[r] * trial->row_inf[r];
    }
  // Activities first (a shared row gets both changes), then the rows re-evaluated once.
  for (int c = 0; c < count; ++c) {
    const int j = cols[c];
    // The flip is relative to the trial's value, so delta is +1 or -1 and flipping the same column
    // twice restores it.
    const double nv = 1.0 - trial->x[j];
    const double delta = nv - trial->x[j];
    trial->x[j] = nv;
    trial->obj += delta * d->cost[j];
    for (int q = d->cols.begin[j]; q < d->cols.begin[j + 1]; ++q) trial->act[d->cols.index[q]] += delta * d->cols.value[q];
  }
  for (size_t t = first; t < d->touched_rows.size(); ++t) {
    const int r = d->touched_rows[t];
    bool own = false;
    for (int c = 0; c < count && !own; ++c)
      for (int q = d->cols.begin[cols[c]]; q < d->cols.begin[cols[c] + 1]; ++q)
        if (d->cols.index[q] == r) {
          own = true;
          break;
        }
    // A linked row that holds none of the moved binaries was listed only through a free row, and
    // the evaluation of that free row already updates its activity and infeasibility.
    if (!own) continue;
    if (d->row_class[r] == -1) prerelax_eval_free_row(model, r, d, trial);
    else if (d->row_class[r] == -2) (void)prerelax_linked_test(d, r, trial);
  }
  if (withWeights)
    for (size_t t = first; t < d->touched_rows.size(); ++t) {
      const int r = d->touched_rows[t];
      trial->w_inf += trial->weight[r] * trial->row_inf[r];
    }
  // Groups come last because their activities depend on the continuous values the free rows have
  // just received.
  if (d->ngroups > 0) {
    if (count == 1) prerelax_update_groups(model, d, cols[0], ref, trial);
    else prerelax_update_groups_pair(model, d, cols[0], cols[1], ref, trial);
  }
}

// Running totals carry rounding: two totals closer than this count as equal, so that a
// flip and its reverse can never both look better.
double near(double a, double b) { return 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b))); }

// Strict lexicographic order: total infeasibility, then number of infeasible rows, then objective.
// With totals of 5 and 5.000000001 the margin is about 5e-9, so they tie and the row count
// decides.
bool beats(const PreRelaxPoint &t, const PreRelaxPoint &q) {
  const double e = near(t.tot_inf, q.tot_inf);
  if (t.tot_inf < q.tot_inf - e) return true;
  if (t.tot_inf > q.tot_inf + e) return false;
  if (t.ninf < q.ninf) return true;
  if (t.ninf > q.ninf) return false;
  return t.obj < q.obj - kTiny;
}

}  // namespace

void prerelax_flip(KXmodel model, PreRelaxData *d, int j, const PreRelaxPoint *ref, PreRelaxPoint *trial,
                   bool withWeights) {
  apply_move(model, d, &j, 1, ref, trial, withWeights);
}

void prerelax_flip_pair(KXmodel model, PreRelaxData *d, int j, int k, const PreRelaxPoint *ref,
                        PreRelaxPoint *trial) {
  const int cols[2] = {j, k};
  apply_move(model, d, cols, 2, ref, trial, false);
}

// Undoes the marks by walking the lists instead of whole arrays, so the cost follows the size of
// the move. The row marks of a group must be reset before its list is emptied.
void prerelax_clear_changes(PreRelaxData *d) {
  for (int r : d->touched_rows) d->row_mark[r] = 0;
  d->touched_rows.clear();
  d->moved_cols.clear();
  for (int h : d->groups_touched) {
    for (int r : d->group_changed[h]) d->row_changed[r] = 0;
    d->group_changed[h].clear();
    d->group_nchanged[h] = 0;
    d->group_bind_changed[h] = 0;
  }
  d->groups_touched.clear();
}

// Serves both outcomes of a flip: trial to reference accepts it, reference to trial takes it back.
// The two points must have been equal before the move, since only the listed parts are copied. The
// column arguments are not read; moved_cols supplies the binaries.
void prerelax_copy_move(PreRelaxData *d, const int *, int, const PreRelaxPoint *from, PreRelaxPoint *to,
                        bool withWeights) {
  const int n = d->ncols;
  to->obj = from->obj;
  to->tot_inf = from->tot_inf;
  to->ninf = from->ninf;
  if (withWeights) to->w_inf = from->w_inf;
  for (int j : d->moved_cols) to->x[j] = from->x[j];
  for (int r : d->touched_rows) {
    to->act[r] = from->act[r];
    to->row_inf[r] = from->row_inf[r];
    to->row_cost[r] = from->row_cost[r];
    // A refilled free row may have changed any of its entries, slacks included, so all of them are
    // copied.
    if (d->row_class[r] == -1)
      for (int e = d->entry_start[r]; e < d->entry_start[r + 1]; ++e) to->x[d->entries[e].col] = from->x[d->entries[e].col];
  }
  for (int h : d->groups_touched) {
    to->x[d->group_col[h]] = from->x[d->group_col[h]];
    to->bind_row[h] = from->bind_row[h];
    for (int r : d->group_changed[h]) to->group_act[r] = from->group_act[r];
  }
  (void)n;
  // The lists are needed until here. Afterwards both points agree and the next flip can start.
  prerelax_clear_changes(d);
}

// Copies neither weight nor w_inf; a caller that needs them must set them itself.
void prerelax_copy_point(const PreRelaxPoint *from, PreRelaxPoint *to) {
  to->x = from->x;
  to->row_inf = from->row_inf;
  to->act = from->act;
  to->row_cost = from->row_cost;
  to->group_act = from->group_act;
  to->obj = from->obj;
  to->tot_inf = from->tot_inf;
  to->ninf = from->ninf;
  to->bind_row = from->bind_row;
}

void prerelax_table_row(KXmodel model, int *counter, const PreRelaxPoint *p, bool dot) {
  char buf[160];
  if (!dot) {
    *counter += 1;
    // The heading is repeated before rows 1, 41, 81 and so on. Dotted rows do not advance the
    // counter.
    if (*counter % 40 == 1) {
      std::snprintf(buf, sizeof buf, "\n%-8s%-20s%-15s%-10s\n", "#", "Obj. Val.", "#Infea Rows", "Infeasibility");
      prerelax_log(model, buf);
    }
    std::snprintf(buf, sizeof buf, "%-8d%-20e%-15d%-10f\n", *counter, p->obj, p->ninf, p->tot_inf);
  } else {
    std::snprintf(buf, sizeof buf, "%-8d%-20e%-15d%-10f.\n", *counter, p->obj, p->ninf, p->tot_inf);
  }
  prerelax_log(model, buf);
}

// Keeps q as the best point and trial equal to it between flips. An accepted flip is the base of
// the next one at once, within the same pass. q must be fully evaluated on entry, since all later
// values are differences from it.
int prerelax_one_change(KXmodel model, PreRelaxData *d, int varSeq, int printLevel, PreRelaxPoint *trial,
                        PreRelaxPoint *b, PreRelaxPoint *q, int *counter) {
  prerelax_copy_point(q, trial);
  const int nb = static_cast<int>(d->bin.size());
  // Sequences other than 0 and 1 visit the binaries from the last to the first.
  if (varSeq != 0 && varSeq != 1) varSeq = -1;
  // A pass without an accepted flip means that no visited flip improves q, which ends the search;
  // the pass limit bounds it otherwise.
  bool kept = true;
  for (int pass = 0; kept && nb > 0 && pass < 100000; ++pass) {
    kept = false;
    for (int v = 0; v < nb; ++v) {
      if (env_user_break_flag()) {
        env_install_break_handler();
        // Leaves no marks behind for a later move; q still holds the best point found so far.
        prerelax_clear_changes(d);
        return KXERR_USER_INTERRUPT;
      }
      // With three binaries, sequence -1 visits positions 2, 1, 0 and sequence 1 visits 0, 1, 2.
      const int pos = varSeq == -1 ? nb - 1 - v : varSeq == 1 ? v : 0;
      const int j = d->bin[pos].col;
      prerelax_flip(model, d, j, q, trial, false);
      if (beats(*trial, *q)) {
        if (printLevel > 1) prerelax_table_row(model, counter, trial, false);
        prerelax_copy_move(d, nullptr, 0, trial, q, false);
        kept = true;
      } else {
        prerelax_copy_move(d, nullptr, 0, q, trial, false);
      }
    }
  }
  // Only an infeasible q needs the weighted search. b becomes its moving point, which may get
  // worse by the unweighted measure, while q changes only for a point that beats it.
  if (q->ninf > 0) {
    prerelax_copy_point(q, b);
    prerelax_copy_point(q, trial);
    prerelax_dual_price_adjust(model, d, printLevel, trial, b, q);
    if (printLevel > 1) prerelax_table_row(model, counter, q, true);
  }
  return 0;
}

// Each pass raises the weights of the rows still infeasible in b and then flips binaries while the
// weighted infeasibility falls. This lets the search leave a point where no single flip helps the
// plain total. b is the current point, trial the flipped one, q the best by the unweighted order.
void prerelax_dual_price_adjust(KXmodel model, PreRelaxData *d, int printLevel, PreRelaxPoint *trial,
                                PreRelaxPoint *b, PreRelaxPoint *q) {
  if (printLevel > 0) prerelax_log(model, "\nBegin dual price adjustment procedure...\n");
  const int m = d->nrows;
  std::fill(b->weight.begin(), b->weight.end(), 1.0);
  // With linked rows present the procedure stops here, leaving q as it was and the weights of b at
  // 1.
  if (d->n_linked_rows > 0) return;
  double f = 1e7;
  int table = 0;
  char buf[200];
  const int nb = static_cast<int>(d->bin.size());
  bool passKept = true;
  for (int pass = 0; pass < 21 && passKept; ++pass) {
    passKept = false;
    b->w_inf = 0.0;
    for (int r = 0; r < m; ++r)
      if (b->row_inf[r] > kTiny) {
        // In the first pass a row short by 2 goes from weight 1 to 20000001 and adds 40000002 to
        // w_inf. The factor then shrinks by a tenth per pass: 1e7, 9e6, 8.1e6.
        b->weight[r] += f * b->row_inf[r];
        b->w_inf += b->weight[r] * b->row_inf[r];
      }
    // Flips read the weights from trial, so it must carry the same ones as b or the two w_inf
    // values could not be compared.
    trial->weight = b->weight;
    trial->w_inf = b->w_inf;
    f *= 0.9;
    for (PreRelaxBinRecord &rec : d->bin) {
      double key = 0.0;
      for (int t = d->cols.begin[rec.col]; t < d->cols.begin[rec.col + 1]; ++t) {
        const int r = d->cols.index[t];
        // The key favours binaries in badly violated, short rows: a row short by 0.5 with 4
        // entries gives 4999.5 - 4 = 4995.5. A binary whose rows are all satisfied stays at 0.
        key = std::max(key, 9999.0 * b->row_inf[r] - (d->rows.begin[r + 1] - d->rows.begin[r]));
      }
      rec.key = key;
    }
    // Sorted ascending and walked from the end, so the largest key comes first. The order of
    // d->bin stays changed after the call, so positions in it must not be kept across it.
    std::stable_sort(d->bin.begin(), d->bin.end(),
                     [](const PreRelaxBinRecord &x, const PreRelaxBinRecord &y) { return x.key < y.key; });
    bool sweepKept = true;
    for (int sweep = 0; sweepKept && sweep < 100000; ++sweep) {
      sweepKept = false;
      for (int v = nb - 1; v >= 0; --v) {
        const int j = d->bin[v].col;
        prerelax_flip(model, d, j, b, trial, true);
        const double ew = std::max(kTiny, near(trial->w_inf, b->w_inf));
        const double et = std::max(kTiny, near(trial->tot_inf, b->tot_inf));
        // Weighted infeasibility decides first; within its margin the plain total, then the row
        // count, then the objective break the tie.
        bool better = trial->w_inf < b->w_inf - ew;
        if (!better && std::fabs(trial->w_inf - b->w_inf) <= ew) {
          if (trial->tot_inf < b->tot_inf - et) better = true;
          else if (std::fabs(trial->tot_inf - b->tot_inf) <= et)
            better = trial->ninf < b->ninf || (trial->ninf == b->ninf && trial->obj < b->obj - kTiny);
        }
        if (better) {
          if (printLevel >= 3) {
            ++table;
            if (table % 40 == 1) {
              std::snprintf(buf, sizeof buf, "\n%-8s%-20s%-15s%-16s%-15s\n", "#", "Obj. Val.", "#Infea Rows",
                            "Infeasibility", "WeightedInfeasibility");
              prerelax_log(model, buf);
            }
            std::snprintf(buf, sizeof buf, "%-8d%-20e%-15d%-16f%-15f\n", table, trial->obj, trial->ninf,
                          trial->tot_inf, trial->w_inf);
            prerelax_log(model, buf);
          }
          prerelax_copy_move(d, nullptr, 0, trial, b, true);
          // b may be many moves away from q, so the whole point is copied, not just the last move.
          // The change lists are already empty here.
          if (beats(*trial, *q)) prerelax_copy_point(trial, q);
          // An accepted flip asks for another sweep and also for another pass with new weights.
          sweepKept = passKept = true;
        } else {
          prerelax_copy_move(d, nullptr, 0, b, trial, true);
        }
      }
    }
  }
}
