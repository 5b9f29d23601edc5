// Parallel columns and rows of the MIP presolve working copy: the aggregation record
// and the tests shared by the column merges, the duplicate-column pass 'dcp' with its
// continuous and integer classes, the merging of column singletons of one row, the
// duplicate-row pass 'drp' with its parallel pairs, and the parallel doubleton rows
// through one column.
//
// Statuses: 0 nothing changed, 1 changed, 2 changed and a row went (or the matrix was
// rearranged), 3 an undo record could not be pushed, -1 infeasible, -2 a column must
// move to an infinite bound (unbounded).  Callers pass every value below 0 or above 2
// up at once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "presolve/mip/mip_presolve.h"

// ---- Aggregation record, implied-free test, comparators ------------------------------
// Record 8: column s (= k, stored as ~k for an integer pair) stands for x_k + r x_j from
// now on; the bounds of j and k are read from lb and ub now, and both columns are
// marked touched.  1, or 0 when the undo stack cannot grow.
int mprb_push_aggregation(int j, int k, int s, int isInteger, double r, const double *lb,
                          const double *ub, PresolveRecord *record);
// Whether column j's bounds are needed, from its rows' activity counters: lowerNeeded 0
// when the bound is infinite or some row implies one at least as tight (likewise
// upper); the tightest implied bounds found (the column's own otherwise).
void mprb_col_implied_free(MipPresolveCtx *ctx, int j, int *lowerNeeded, int *upperNeeded,
                           double *impliedLower, double *impliedUpper);

// Records of the merge lists: a column, its position in the caller's list and a key.
struct MprbKeyRec {
  int col;
  int pos;
  double key;
};
// Records of the row comparisons: an index (a column or a literal) and a key.
struct MprbIndexKey {
  int index;
  double key;
};
// qsort comparators.  Keys within 1e-10 are equal; key_then_index then orders by the
// index.  literal_abs orders literals (j or ~j) by their column.
int mprb_cmp_key_then_index(const void *a, const void *b);
int mprb_cmp_literal_abs(const void *a, const void *b);
int mprb_cmp_key_asc(const void *a, const void *b);

// ---- Shared steps of the column merges -------------------------------------------
// Column j joins column k, which stands for x_k + r x_j from now on (record 8; integer
// pairs get their merged bounds rounded inward).  j leaves the model; k's bounds,
// integer bounds, binary mark and rows follow.  1, or 3 when the record cannot be
// pushed.
int mprb_merge_into(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, int k, double r);
// Fixes live column j at v (a bound of it): -2 when v is infinite, 3 on memory failure,
// else 1.
int mprb_fix_at_bound(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, double v);
// After class bounds moved: fixes the live members of cls whose bounds met, and drops
// the removed members from cls except keep (-1: none).  1, or 3 on memory failure.
int mprb_fix_met_members(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &cls, int keep);
// The bounds of column j as the merges read them: integer columns through their integer
// bounds, infinite ones as -1e30 / 1e30.
void mprb_col_bounds(const MipPresolveCtx *ctx, int j, double *l, double *u);

// ---- Singleton columns of one row ------------------------------------------------
// Merges, fixes and bounds the listed column singletons of one row (cols is reordered);
// work / workSize (in records) serve the continuous kernel, which does nothing without.
int mprb_merge_singleton_cols(MipPresolveCtx *ctx, MipPresolveCounts *counts, int n, int *cols,
                              MprbKeyRec *work, int workSize);
int mprb_merge_int_singletons(MipPresolveCtx *ctx, MipPresolveCounts *counts, int n, int *cols);
int mprb_merge_cont_singletons(MipPresolveCtx *ctx, MipPresolveCounts *counts, int n, int *cols,
                               MprbKeyRec *work, int workSize);
// Fixes listed singletons of an inequality row at the bound the objective prefers while
// the row stays satisfiable; work holds n records sorted by key.  0, 1 or 3.
int mprb_singleton_row_dual_fix(MipPresolveCtx *ctx, MipPresolveCounts *counts, int n,
                                MprbKeyRec *work);

// The sparsity pattern of a list of entries (its indices in order): a hash that groups
// equal patterns, and the exact comparison behind it.
inline std::uint64_t mprb_pattern_hash(const std::vector<MpreEntry> &e) {
  std::uint64_t h = 1469598103934665603ull ^ e.size();
  for (const MpreEntry &x : e) {
    h ^= static_cast<std::uint64_t>(x.index) + 0x9e3779b97f4a7c15ull;
    h *= 1099511628211ull;
  }
  return h;
}
inline bool mprb_same_pattern(const std::vector<MpreEntry> &a, const std::vector<MpreEntry> &b) {
  if (a.size() != b.size()) return false;
  for (size_t t = 0; t < a.size(); ++t)
    if (a[t].index != b[t].index) return false;
  return true;
}
// Walks the groups of items with one exact pattern: keys (hash, item) are sorted by hash,
// and within a hash value the groups come in the order of their first item.
// visit(group) answers 0 to go on; any other answer ends the walk and is returned.
template <typename Pattern, typename Visit>
int mprb_for_pattern_groups(std::vector<std::pair<std::uint64_t, int>> &keys, Pattern pattern, Visit visit) {
  std::sort(keys.begin(), keys.end());
  std::vector<char> used(keys.size(), 0);
  std::vector<int> group;
  for (size_t a = 0; a < keys.size();) {
    size_t b = a;
    while (b < keys.size() && keys[b].first == keys[a].first) ++b;
    for (size_t h = a; h < b; ++h) {
      if (used[h]) continue;
      const std::vector<MpreEntry> &head = pattern(keys[h].second);
      group.clear();
      for (size_t t = h; t < b; ++t) {
        if (used[t] || !mprb_same_pattern(head, pattern(keys[t].second))) continue;
        used[t] = 1;
        group.push_back(keys[t].second);
      }
      if (const int r = visit(group)) return r;
    }
    a = b;
  }
  return 0;
}

// ---- Duplicate columns ('dcp') ---------------------------------------------------
// run: earlier runs of the pass in this presolve (the pair test runs on the first).
int mprb_dup_columns_pass(MipPresolveCtx *ctx, MipPresolveCounts *counts, int run);
// The kernels over the members of one pattern group.  ents[j] holds column j's live
// entries in row order.
struct MprbColumns {
  std::vector<std::vector<MpreEntry>> ents;
};
int mprb_dup_cont_group(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &members,
                        const MprbColumns &cols);
// Merges and dominance fixings inside one class of parallel columns (continuous, or
// integer in ratio +-1).  0, 1, 3 or -2.
// acoef[p] is the first coefficient of cls[p] (the same row for every member).
int mprb_cont_class_reduce(MipPresolveCtx *ctx, MipPresolveCounts *counts, const std::vector<int> &cls,
                           const std::vector<double> &acoef);
// With pairCols (the entries of the pass), pairs of binaries left unmerged also go
// through the pair dominance of two binaries of one pattern.
int mprb_int_class_reduce(MipPresolveCtx *ctx, MipPresolveCounts *counts, const std::vector<int> &cls,
                          const std::vector<double> &acoef, const MprbColumns *pairCols = nullptr);
// Members 0..m-1 of cls in ratio +-1 to the seed (cls[0], entries seed), all
// continuous or all integer: the bounds that the seed's rows put on their signed sum
// (rounded inward for integers) move onto the cheapest (dearest) members; members whose
// bounds meet are fixed and leave cls.  0, 1 or 3.
int mprb_dup_unit_class_bounds(MipPresolveCtx *ctx, MipPresolveCounts *counts, int m, std::vector<int> &cls,
                               const std::vector<MpreEntry> &seed);
// The class cls of parallel continuous columns (seed first, its entries seed): the
// dearest member per unit of the class's sum gets at most what the rows let the sum
// take beyond the others' largest contributions, the cheapest at least what the sum
// must reach above the others' least ones; members whose bounds meet are fixed and
// leave cls.  0, 1 or 3.
int mprb_dup_class_bounds(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &cls,
                          const std::vector<MpreEntry> &seed);
int mprb_dup_int_set_dominance(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &members,
                               const MprbColumns &cols);
int mprb_dup_int_group(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &members,
                       const MprbColumns &cols, int passCount);
// Parallel test of two columns of one pattern: *r = a_j / a_k on the first entries.
bool mprb_cols_parallel(const std::vector<MpreEntry> &aj, const std::vector<MpreEntry> &ak, double tol,
                        double *r);

// The least activity of row i, read as "<=" with sign s (s times the row), over its
// live columns other than j and k; false when it is not finite.
bool mprb_row_least_rest(const MipPresolveCtx *ctx, int i, double s, int j, int k, double *v);
// Two binaries p, q of one pattern in ratio r = +-1 (a_p = r a_q in every row), read as
// literals L_p = x_p, L_q = x_q (or both complemented when r = 1, crossed when r = -1):
// the literals swap freely in every row.  The dearer literal goes to 0 when a row
// forbids both at 1, or when its cost is not negative and lowering it beside the other
// at 1 keeps every row (the row gains from it, or is a covering row).  Only readings
// where the literals enter their rows as mode asks are tried: 1, true literals of set
// and covering rows; 2, true literals of the covering rows that use up every other
// row.  1 a column was fixed, 0 nothing, 3 memory.
int mprb_dup_literal_pair(MipPresolveCtx *ctx, MipPresolveCounts *counts, int p, int q, double r,
                          const std::vector<MpreEntry> &ep, int mode);
// Binaries of a class of parallel columns whose rows hold a covering row and no
// equality: of the members whose literal only helps the covering rows and only burdens
// the others, every one not cheaper than the cheapest and of cost not negative goes to
// the literal's 0.  0, 1 or 3; removed members leave cls.
int mprb_dup_int_oriented_dominance(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &cls,
                                    const MprbColumns &cols);

// ---- Duplicate rows ('drp') --------------------------------------------------------
int mprb_dup_rows_pass(MipPresolveCtx *ctx, MipPresolveCounts *counts);
// Per row of one pass run: the pattern part (entries of columns in other rows too, in
// row order) and the singleton entries.
struct MprbRowParts {
  std::vector<std::vector<MpreEntry>> pattern, singles;
  std::vector<int> ns;
};
// The rows of group L (one pattern): redundant parallel rows removed, opposite ones
// merged into equalities, infeasible pairs found.  0, 1, negative infeasible, 3.
int mprb_parallel_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &L,
                       MprbRowParts &parts);
// A parallel pair p = lambda q on the pattern with singleton entries: *hi the row to
// remove, *lo the row to drop from the block (-1: none).  0, 1, 3, or -1 - index when
// infeasible.
int mprb_parallel_pair_singletons(MipPresolveCtx *ctx, MipPresolveCounts *counts, MprbRowParts &parts,
                                  int p, int q, double lambda, int *hi, int *lo);
// Row-class rules inside one group (rows with singleton entries are left alone); rows
// removed or rewritten are marked in L (-1 - row).  0, 1, 2 (a row rewritten around
// its second column), 3.
int mprb_dup_rows_by_class(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &L,
                           MprbRowParts &parts);
// The rows of one binary and several other columns among the first m of group L: a
// row goes (or is replaced by a tightened partner) only where another row implies it
// at both values of the binary.  0 nothing, 1 changed.
int mprb_one_binary_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts, std::vector<int> &L, int m,
                         MprbRowParts &parts);
// A live integer column on [0, 1].
bool mprb_is_binary_col(const MipPresolveCtx *ctx, int j);
// Marks row in group L (its entry becomes -1 - row).
void mprb_mark_in_group(std::vector<int> &L, int row);

// ---- Parallel doubleton rows through one column -----------------------------------
// 0 nothing, 1 a row removed or made an equality, -1 infeasible.
int mprb_parallel_doubletons(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j);
