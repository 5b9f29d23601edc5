// Working data of the pre-relaxation heuristic: the model check, the classification of
// continuous columns (group columns, singletons, equality-owned columns) and rows,
// both matrix orientations, the binary records with their pair relations and the
// continuous parts of the free rows.
#include <algorithm>
#include <cmath>
#include <new>

#include "env/options/lp_options.h"
#include "mip/heur/prerelax/prerelax.h"
#include "model/model.h"

namespace {

// Column limit for pair_relations, whose table takes one byte per pair: 14000 binaries already
// need 14000 * 13999 / 2, about 98 million bytes.
constexpr int kPairTableCols = 14000;

// Row-wise copy from the model's column-wise arrays (entries at or below 1e-11 left
// out), and the column-wise copy rebuilt from it so that both list ascending indices.
void build_matrices(PreRelaxData *d, const int *beg, const int *len, const int *rowIdx,
                    const double *val) {
  const int n = d->ncols, m = d->nrows;
  PreRelaxMatrix &R = d->rows, &C = d->cols;
  // Counts go one slot past their row, so the running sum turns them into start positions: rows of
  // 2 and 3 entries give 0, 2, 3 and then 0, 2, 5.
  R.begin.assign(static_cast<size_t>(m) + 1, 0);
  for (int j = 0; j < n; ++j)
    for (int p = beg[j]; p < beg[j] + len[j]; ++p)
      if (std::fabs(val[p]) > 1e-11 && rowIdx[p] >= 0 && rowIdx[p] < m) R.begin[rowIdx[p] + 1] += 1;
  for (int i = 0; i < m; ++i) R.begin[i + 1] += R.begin[i];
  const int nz = R.begin[m];
  R.index.assign(static_cast<size_t>(nz), 0);
  R.value.assign(static_cast<size_t>(nz), 0.0);
  // Next free slot of each row, kept apart so that the starts stay intact. The filter below must
  // equal the counting one, or entries would run into the next row.
  std::vector<int> pos(R.begin.begin(), R.begin.end() - 1);
  for (int j = 0; j < n; ++j)
    for (int p = beg[j]; p < beg[j] + len[j]; ++p)
      if (std::fabs(val[p]) > 1e-11 && rowIdx[p] >= 0 && rowIdx[p] < m) {
        const int q = pos[rowIdx[p]]++;
        R.index[q] = j;
        R.value[q] = val[p];
      }
  C.begin.assign(static_cast<size_t>(n) + 1, 0);
  for (int q = 0; q < nz; ++q) C.begin[R.index[q] + 1] += 1;
  for (int j = 0; j < n; ++j) C.begin[j + 1] += C.begin[j];
  C.index.assign(static_cast<size_t>(nz), 0);
  C.value.assign(static_cast<size_t>(nz), 0.0);
  std::vector<int> cp(C.begin.begin(), C.begin.end() - 1);
  for (int i = 0; i < m; ++i)
    for (int q = R.begin[i]; q < R.begin[i + 1]; ++q) {
      const int t = cp[R.index[q]]++;
      C.index[t] = i;
      C.value[t] = R.value[q];
    }
}

// Fills a triangular table from all rows, then copies the related pairs into the binary records.
// Relies on ascending column indices within a row, so that the second column of a pair is the
// larger one.
void pair_relations(PreRelaxData *d) {
  const int n = d->ncols;
  // Relation of each pair of binaries, by column: 2 none, 1 equal signs, -1 opposite, 0 both.
  std::vector<std::vector<signed char>> rel(static_cast<size_t>(n));
  // The row of column j covers only the columns after it, so columns 3 and 7 meet at rel[3][3].
  // Continuous columns keep an empty vector and must be skipped before indexing.
  for (int j = 0; j < n; ++j)
    if (d->col_type[j] != 'C') rel[j].assign(static_cast<size_t>(n - 1 - j), 2);
  for (int i = 0; i < d->nrows; ++i)
    for (int p = d->rows.begin[i]; p < d->rows.begin[i + 1]; ++p) {
      const int j = d->rows.index[p];
      if (d->col_type[j] == 'C') continue;
      for (int q = p + 1; q < d->rows.begin[i + 1]; ++q) {
        const int k = d->rows.index[q];
        if (d->col_type[k] == 'C') continue;
        const bool same = (d->rows.value[p] > 0) == (d->rows.value[q] > 0);
        signed char &r = rel[j][k - j - 1];
        // 0 is final, as no branch leaves it. Coefficients 2 and 5 in one row give 1; -1 and 4 in
        // a later row turn that into 0.
        if (r == 2) r = same ? 1 : -1;
        else if (r == 1 && !same) r = 0;
        else if (r == -1 && same) r = 0;
      }
    }
  for (PreRelaxBinRecord &b : d->bin) {
    // Each pair is recorded once, with its lower column; a lookup from the higher column finds
    // nothing in that column's own list.
    const int j = b.col;
    for (int k = j + 1; k < n; ++k) {
      if (d->col_type[k] == 'C') continue;
      const int r = rel[j][k - j - 1];
      if (r == 2) continue;
      b.nbr.push_back(k);
      b.nbr_rel.push_back(r);
    }
  }
}

}  // namespace

// Needs the dimensions and column counts set beforehand, and must run before prerelax_setup, which
// writes into these arrays without sizing them.
int prerelax_alloc_data(PreRelaxData *d, int) {
  try {
    const size_t n = static_cast<size_t>(d->ncols), m = static_cast<size_t>(d->nrows);
    // Enough for setup: a continuous column enters at most one free row, and each row adds at most
    // one slack.
    d->entries.reserve(static_cast<size_t>(d->ncont) + m);
    d->bin.reserve(static_cast<size_t>(d->nbin));
    d->entry_start.assign(m + 1, 0);
    d->entry_split.assign(m + 1, 0);
    d->col_flag.assign(n, 0);
    d->unit_row.assign(m, 0);
    d->cont_max.assign(m, 0.0);
    d->cont_min.assign(m, 0.0);
    d->row_changed.assign(m, 0);
    d->row_class.assign(m, -1);
    d->col_class.assign(n, 0);
    d->col_group.assign(n, -1);
    d->lb_activity.assign(m, 0.0);
    d->row_mark.assign(m, 0);
    d->touched_rows.reserve(m);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

// Puts every field back to that of a newly built object, so prerelax_alloc_data has to run again
// before another setup.
void prerelax_free_data(PreRelaxData *d, int) { *d = PreRelaxData(); }

// Returns 0 when the heuristic can handle the model, else -1. Row classes: -3 free of any role, -1
// free row, -2 linked to an equality-owned column, 0 and up the group number. Column classes: 1
// group column, 2 equality-owned, 0 the rest. Groups are formed first, since the later steps only
// look at what they leave.
int prerelax_check_model(KXmodel model, PreRelaxData *d, int printLevel) {
  const int n = d->ncols, m = d->nrows;
  // Binaries of either type must have the bounds 0 and 1: a binary fixed by its
  // bounds would otherwise be moved off them.
  for (int j = 0; j < n; ++j) {
    if (d->col_type[j] == 'C') continue;
    if (d->lb[j] != 0.0 || d->ub[j] != 1.0) {
      if (printLevel >= 1) prerelax_log(model, "\nModel has illegal integer variables\n");
      return -1;
    }
  }
  // Continuous values are kept as offsets from their lower bounds, which must be finite.
  for (int j = 0; j < n; ++j)
    if (d->col_type[j] == 'C' && (d->lb[j] <= -d->bnd_inf || d->lb[j] <= -1e30 || d->ub[j] < d->lb[j])) {
      if (printLevel >= 1) prerelax_log(model, "\nModel has illegal continuous variables\n");
      return -1;
    }
  d->ngroups = 0;
  // Free ('N') rows take no part in the search.
  for (int i = 0; i < m; ++i) d->row_class[i] = d->row_type[i] == 'N' ? -3 : -1;
  const PreRelaxMatrix &C = d->cols;
  for (int j = 0; j < n; ++j) {
    if (d->col_type[j] != 'C') continue;
    int pg = 0, ng = 0, pl = 0, nl = 0, other = 0;
    for (int p = C.begin[j]; p < C.begin[j + 1]; ++p) {
      const int i = C.index[p];
      // Rows already taken by an earlier group no longer count, so the grouping depends on column
      // order.
      if (d->row_class[i] != -1) continue;
      const char t = d->row_type[i];
      const bool pos = C.value[p] > 0;
      if (t == 'G') (pos ? pg : ng) += 1;
      else if (t == 'L') (pos ? pl : nl) += 1;
      else ++other;
    }
    const double c = d->cost[j];
    // A coefficient of 2 in a 'G' row and -1 in an 'L' row give pg = 1 and nl = 1, hence up. Both
    // flags cannot hold at once, since each needs the other's counts to be zero.
    const bool up = ng == 0 && pl == 0 && pg + nl >= 2;    // rows ask the column to be large
    const bool down = pg == 0 && nl == 0 && ng + pl >= 2;  // rows limit it from above
    bool group = false;
    // An equality row rules a group out. Otherwise the cost must pull against the rows, so that
    // the best value is the tightest one they allow; at zero cost either direction will do.
    if (other == 0) {
      if (c > 0) group = up;
      else if (c < 0) group = down;
      else group = up || down;
    }
    if (!group) continue;
    const int g = d->ngroups++;
    d->group_col.push_back(j);
    d->col_class[j] = 1;
    d->col_group[j] = g;
    d->group_up.push_back(c > 0 || (c == 0 && up) ? 1 : 0);
    for (int p = C.begin[j]; p < C.begin[j + 1]; ++p)
      if (d->row_class[C.index[p]] == -1) d->row_class[C.index[p]] = g;
  }
  d->group_rows.assign(static_cast<size_t>(d->ngroups), {});
  for (int i = 0; i < m; ++i)
    if (d->row_class[i] >= 0) d->group_rows[d->row_class[i]].push_back(i);
  d->group_changed.assign(static_cast<size_t>(d->ngroups), {});
  for (int g = 0; g < d->ngroups; ++g) d->group_changed[g].reserve(d->group_rows[g].size());
  d->group_nchanged.assign(static_cast<size_t>(d->ngroups), 0);
  d->group_bind_changed.assign(static_cast<size_t>(d->ngroups), 0);
  d->n_simple_cont = 0;
  d->n_linked_rows = 0;
  for (int j = 0; j < n; ++j) {
    if (d->col_type[j] != 'C' || d->col_class[j] != 0) continue;
    // Counts rows of every class, 'N' and group rows included, unlike the counts above.
    const int nnz = C.begin[j + 1] - C.begin[j];
    if (nnz == 1) {
      ++d->n_simple_cont;
      continue;
    }
    int eq = 0;
    for (int p = C.begin[j]; p < C.begin[j + 1]; ++p) eq += d->row_type[C.index[p]] == 'E';
    // With exactly one equality row, that row's fill determines the column's value, and the other
    // rows can only be tested afterwards.
    if (nnz < 2 || eq != 1) continue;
    ++d->n_simple_cont;
    d->col_class[j] = 2;
    for (int p = C.begin[j]; p < C.begin[j + 1]; ++p) {
      const int i = C.index[p];
      // Rows of a group, 'N' rows and rows already linked keep their class, so a row shared by two
      // such columns is counted once.
      if (d->row_type[i] == 'E' || d->row_class[i] != -1) continue;
      d->row_class[i] = -2;
      ++d->n_linked_rows;
    }
  }
  // Every continuous column must have found a role. With 5 of them, 1 group and 3 simple ones, the
  // sum is 4 and the model is refused.
  if (d->n_simple_cont + d->ngroups != d->ncont) {
    if (printLevel >= 1) prerelax_log(model, "\nModel has illegal continuous variables\n");
    return -1;
  }
  return 0;
}

// Loads the model, classifies it and builds the row entries. Returns 0, the error of KXgetLPData,
// -1 for an unsuitable model, or the memory error.
int prerelax_setup(KXmodel model, PreRelaxData *d, int level, int printLevel) {
  const int n = d->ncols, m = d->nrows;
  try {
    d->bnd_inf = model->pLpOptions ? model->pLpOptions->dBoundInf : 1e30;
    int sense = KX_MIN;
    d->cost.assign(static_cast<size_t>(n), 0.0);
    d->lb.assign(static_cast<size_t>(n), 0.0);
    d->ub.assign(static_cast<size_t>(n), 0.0);
    d->rhs.assign(static_cast<size_t>(m), 0.0);
    d->row_type.assign(static_cast<size_t>(m), 'N');
    d->col_type.assign(static_cast<size_t>(n), 'C');
    std::vector<int> beg(static_cast<size_t>(n) + 1, 0), len(static_cast<size_t>(n), 0);
    const int nz = model->nNonz;
    // At least one element, so that data() points to real storage even without nonzeros.
    std::vector<int> idx(static_cast<size_t>(std::max(nz, 1)), 0);
    std::vector<double> val(static_cast<size_t>(std::max(nz, 1)), 0.0);
    const int e = KXgetLPData(model, &sense, &d->obj_const, d->cost.data(), d->rhs.data(), d->row_type.data(),
                              beg.data(), len.data(), val.data(), idx.data(), d->lb.data(), d->ub.data());
    if (e) return e;
    if (KXgetVarType(model, d->col_type.data()) != 0) std::fill(d->col_type.begin(), d->col_type.end(), 'C');
    // From here on everything is minimised: a cost of 3 under maximisation becomes -3. Multiplying
    // by sense again restores the model's cost.
    d->sense = sense == KX_MAX ? -1.0 : 1.0;
    for (double &c : d->cost) c *= d->sense;
    build_matrices(d, beg.data(), len.data(), idx.data(), val.data());
    const int rc = prerelax_check_model(model, d, printLevel);
    if (rc) return rc;
    for (int j = 0; j < n; ++j)
      if (d->col_type[j] != 'C') d->bin.push_back(PreRelaxBinRecord{d->cost[j], j, {}, {}, 0.0});
    for (int i = 0; i < m; ++i) {
      // Looks at all columns of the row, continuous ones too; an empty row counts as unit.
      bool unit = true;
      for (int p = d->rows.begin[i]; p < d->rows.begin[i + 1]; ++p)
        if (std::fabs(d->rows.value[p]) != 1.0) unit = false;
      d->unit_row[i] = unit;
    }
    if (level == 2 && n <= kPairTableCols) pair_relations(d);
    // Continuous parts of the free rows; every row loses the activity of its continuous
    // columns at their lower bounds.
    d->lb_obj = 0.0;
    int total = 0;
    int nslack = 0;
    for (int r = 0; r < m; ++r) {
      // Example: 2x + y >= 10 with continuous x >= 3 loses 6, leaving a right-hand side of 4 for
      // the offset of x.
      double lba = 0.0;
      for (int p = d->rows.begin[r]; p < d->rows.begin[r + 1]; ++p) {
        const int j = d->rows.index[p];
        if (d->col_type[j] == 'C' && d->lb[j] != 0.0) lba += d->rows.value[p] * d->lb[j];
      }
      d->lb_activity[r] = lba;
      d->rhs[r] -= lba;
      d->entry_start[r] = total;
      // Such rows get an empty entry range, though their right-hand side has been shifted like the
      // others.
      if (d->row_class[r] != -1) {
        d->entry_split[r] = total;
        continue;
      }
      std::vector<PreRelaxRowEntry> F, S;
      const char t = d->row_type[r];
      // Slacks are numbered from n upwards, which is how later code tells them from real columns.
      // F collects entries that raise the activity, S those that lower it.
      if (t == 'L') F.push_back(PreRelaxRowEntry{d->bnd_inf, 0.0, 1.0, n + nslack++, 0});
      else if (t == 'G') S.push_back(PreRelaxRowEntry{d->bnd_inf, 0.0, -1.0, n + nslack++, 0});
      for (int p = d->rows.begin[r]; p < d->rows.begin[r + 1]; ++p) {
        const int j = d->rows.index[p];
        if (d->col_type[j] != 'C') continue;
        const double l = d->lb[j], u = d->ub[j];
        const double range = l == 0.0 ? u : u - l;
        // Added once per column, because a continuous column lies in at most one free row.
        if (l != 0.0) d->lb_obj += d->cost[j] * l;
        const PreRelaxRowEntry en{std::min(range, d->bnd_inf), d->cost[j], d->rows.value[p], j, 0};
        (d->rows.value[p] > 0 ? F : S).push_back(en);
      }
      // Cheapest first for the greedy fill. The sort is stable, so the slack, pushed first, stays
      // ahead of other entries of zero cost.
      auto cheaper = [](const PreRelaxRowEntry &a, const PreRelaxRowEntry &b) { return a.cost < b.cost; };
      std::stable_sort(F.begin(), F.end(), cheaper);
      std::stable_sort(S.begin(), S.end(), cheaper);
      // Largest rise and deepest fall the continuous part can reach: ranges 4 and 3 with
      // coefficients 2 and 1 give cmax = 11. cmin is never positive.
      double cmax = 0.0, cmin = 0.0;
      for (const PreRelaxRowEntry &en : F) cmax += en.range * en.coef;
      for (const PreRelaxRowEntry &en : S) cmin += en.range * en.coef;
      d->cont_max[r] = cmax;
      d->cont_min[r] = cmin;
      // Raising entries lie from entry_start to entry_split, lowering ones from there to the next
      // row's start.
      d->entry_split[r] = total + static_cast<int>(F.size());
      d->entries.insert(d->entries.end(), F.begin(), F.end());
      d->entries.insert(d->entries.end(), S.begin(), S.end());
      total += static_cast<int>(F.size() + S.size());
    }
    d->entry_start[m] = d->entry_split[m] = total;
    for (PreRelaxRowEntry &en : d->entries) {
      // Slacks have no column in the matrix, so indexing it with their number would run past its
      // end.
      if (en.col >= n) continue;
      int k = 0;
      for (int p = d->cols.begin[en.col]; p < d->cols.begin[en.col + 1]; ++p) k += d->row_class[d->cols.index[p]] == -2;
      en.nlinked = k;
    }
    d->groups_touched.reserve(static_cast<size_t>(d->ngroups));
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}
