// Inner storage of the basis LU factor and the internal routines that share it.
//
// Positions: the k-th pivot pairs pivot row prow[k] with basis position pcol[k];
// pos_of_row / pos_of_col are the inverse maps (negative marks for rows and columns
// without a pivot during factorization).  U is upper triangular in position order:
// row r of the row file holds the off-diagonal entries of U row r, the column file
// the off-diagonal entries of U by basis position; the diagonal is kept only as its
// inverse dinv[row].  The eta file holds the columns of L (factorization etas) and
// then the etas of updates.
#pragma once

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "factor/index_search.h"
#include "factor/lu.h"

// Marks in pos_of_row / pos_of_col for rows and columns without a pivot.
enum {
  LU_MARK_ACTIVE = -5,
  LU_MARK_SHARED_ROW = -2,  // singleton column whose row was already taken
  LU_MARK_EMPTY = -3,       // empty, or an expected entry was missing
  LU_MARK_REJECTED = -4     // rejected at the start of the nucleus / emptied row
};

// Stored instead of an exact zero inside a sparse pattern, so that "nonzero" and
// "in the pattern" stay the same thing.
constexpr double LU_TINY = 1e-100;
inline double lu_nonzero(double v) { return v == 0.0 ? LU_TINY : v; }

// Storage of the row and column files: growing them leaves the new room uninitialised
// (every slot is written before it is read), so that a growth costs the entries moved
// and not a clearing of the whole new capacity.
template <typename T> struct LuNoInitAllocator : std::allocator<T> {
  template <typename U> struct rebind {
    using other = LuNoInitAllocator<U>;
  };
  LuNoInitAllocator() = default;
  template <typename U> LuNoInitAllocator(const LuNoInitAllocator<U> &) noexcept {}
  template <typename U> void construct(U *p) noexcept {
    ::new (static_cast<void *>(p)) U;
  }
  template <typename U, typename... Args> void construct(U *p, Args &&...args) {
    ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
  }
};
template <typename T> using LuFileVec = std::vector<T, LuNoInitAllocator<T>>;

struct LuCore {
  // Sizes and results.
  int m = 0;
  int status = LU_NOROWS;
  bool bad_input = false;  // the last load met malformed columns
  int npiv = 0;
  int u_nnz = 0;       // U entries including the diagonal
  int l_nnz = 0;       // L entries
  double bmax = 1.0;   // largest |entry| of B
  double umax = 1.0;   // largest off-diagonal |entry| of U

  // Pivot sequence.
  std::vector<int> prow, pos_of_row, pcol, pos_of_col;
  std::vector<int> frozen_prow, frozen_pos_of_row;  // as the last factorization left them
  std::vector<double> dinv;                         // 1 / diagonal, by row

  // Row file.
  std::vector<int> rstart, rcount, rcap;
  LuFileVec<int> rind;
  LuFileVec<double> rval;
  int rfile_cap = 500, rused = 0;
  std::vector<int> rnext, rprev;  // storage order, head m
  // Second buffer of the row file: after a factorization the rows are copied into it in
  // pivot order and the two change places.
  LuFileVec<int> rind_spare;
  LuFileVec<double> rval_spare;

  // Cross-links between the two files, kept while the basis is loaded and through the
  // singleton cascades (nnz entries each): rcross[q] is the column-file slot of row-file
  // entry q, ccross[q] the row-file slot of column-file entry q.  They let the cascades
  // find an entry in the other file at once instead of searching a long row or column.
  std::vector<int> rcross, ccross;

  // Column file.
  std::vector<int> cstart, clen, ccap, cactive;
  LuFileVec<int> cind;
  LuFileVec<double> cval;
  int cfile_cap = 500, cused = 0;
  std::vector<int> cnext, cprev;  // storage order, head m

  // Eta file.
  std::vector<int> eta_start;  // eta_cap + 1 starts
  std::vector<int> eta_prow;   // eta_cap pivot rows (basis positions for type-0 etas)
  std::vector<int> eta_ind;
  std::vector<double> eta_val;
  int eta_cap = 0, eta_entry_cap = 500;
  int n_fact_etas = 0, n_etas = 0, eta_used = 0;
  std::vector<int> eta_of_row;  // factorization eta whose pivot row is r, or -1

  // Row-wise copy of L: row i holds (pivot row p, l) for every L entry (i, l) of the
  // eta with pivot row p.
  std::vector<int> lr_start, lr_prow;
  std::vector<double> lr_val;
  // The same entries grouped by their pivot row p, for the transposed solve to gather
  // into y[p]: segment t (t = 0 .. m-1) belongs to the pivot row of position m-1-t and
  // holds (row i, l) for every entry, the rows in the order in which the sweep over the
  // row-wise copy meets them (descending position).  lg_ok is false when an entry's row
  // does not lie after its pivot row (the gather then has no final value to read).
  std::vector<int> lg_start, lg_row;
  std::vector<double> lg_val;
  bool lg_ok = false;

  // Nucleus work: count buckets (nodes 0..m-1, list heads m+k for count k).
  std::vector<int> rb_next, rb_prev, cb_next, cb_prev;
  std::vector<double> rmax;   // cached row maxima, -1 = unknown
  std::vector<double> pw;     // pivot-row values by column
  std::vector<int> cmark;     // 1 = in the pivot row and not yet met
  long long active_nnz = 0;   // entries of the active rows, kept by the nucleus

  // Singular results.
  std::vector<int> unpiv_pos, unpiv_row;
  int n_unpiv = 0;
  int n_rej_cols = 0, n_rej_rows = 0;

  // Options copied from the factor.
  double eps_nonz = 0, eps_diag = 0, piv_tol = 0, eps_pivabs = 0;
  double spvtol_update = 0, spvtol_ftran = 0, spvtol_btran = 0;
  int num_candits = 0, print_level = 0, mem_exp = 0, update_type = 1, max_updates = 0;
  double pivcol_value = 0.0;  // item 2001
  int pivcol_sign = 0;        // item 1003
  int grow_row = 5, grow_col = 5, grow_eta = 1;
  bool dense_tail = true;
  int dense_order = 0;  // order of the block the last pass finished densely, 0 for none
  void *context = nullptr;
  LuColumnFn column_fn = nullptr;
  const int *header = nullptr;
  // The nonzeros of the basis columns, copied when lu_factor reads them through the
  // callback: column k at col_ind / col_val [col_start[k], col_start[k+1]), in the
  // callback's order.  The passes of one lu_factor call work from this copy.
  // The copy is written before it is read, so its arrays are not cleared when they grow.
  std::vector<int> col_start;
  LuFileVec<int> col_ind;
  LuFileVec<double> col_val;
  bool cols_read = false;

  // Scratch (m+1 each).
  std::vector<int> iwork, heap;
  // The vectors of a joint U sweep interleaved by row (3 (m+1)).
  std::vector<double> joint_w;

  // Depth-first searches of the sparse solves: visit marks (a node is marked when its
  // entry equals dfs_stamp), the search stack (node, next and end of its neighbour
  // range) and the postorder of the nodes reached.
  std::vector<int> dfs_mark, dfs_node, dfs_pos, dfs_end, dfs_list;
  int dfs_stamp = 0;
  // Running means of the result share of the sparse solve parts, which choose between
  // the depth-first path and the sweep.
  double dens_l_ftran = 0.0, dens_u_ftran = 0.0, dens_u_btran = 0.0, dens_l_btran = 0.0;
};

// Storage.
int lu_core_alloc(LuCore *c);
void lu_core_free(LuCore **c);
int lu_size_files(LuCore *c, long long nnz);
int lu_new_eta(LuCore *c, int need, int pivot_row);
int lu_grow_row(LuCore *c, int row, int new_cap);
int lu_grow_pattern_column(LuCore *c, int col, int new_cap);
int lu_grow_column(LuCore *c, int col, int new_cap);
int lu_alloc_l_rows(LuCore *c, int entries);
int lu_build_u_files(LuCore *c);
void lu_clear_work(LuCore *c, double *dense, const int *map, int count, const int *list, int row);

// Factorization.
void lu_factor_pass(LuCore *c);
void lu_load_basis(LuCore *c);
void lu_col_singletons(LuCore *c);
void lu_row_singletons(LuCore *c);
void lu_nucleus(LuCore *c);
void lu_list_unpivoted(LuCore *c);
// The dense tail of the nucleus: whether the active block is dense enough for it
// (asked between searches), and the elimination of the whole block in a dense array,
// which returns 1, having changed nothing, when the block cannot be set up.
bool lu_dense_tail_ready(const LuCore *c);
// Whether the active block's entry count (active_nnz) reaches the dense share at all:
// the cheap test that spares the walk of lu_dense_tail_ready while the block is sparse.
bool lu_dense_tail_possible(const LuCore *c);
int lu_dense_tail(LuCore *c);
double lu_stability(const LuCore *c);

// Records pivot k = npiv: row `row` with basis position `col` and pivot value `value`.
inline void lu_record_pivot(LuCore *c, int row, int col, double value) {
  const int k = c->npiv++;
  c->prow[k] = row;
  c->pcol[k] = col;
  c->pos_of_row[row] = k;
  c->pos_of_col[col] = k;
  c->dinv[row] = 1.0 / value;
  const double a = std::fabs(1.0 / value);
  if (a > c->umax) c->umax = a;
}

// Heaps over an int array (root at index 0).
void lu_heap_push_max(int *h, int *n, int v);
int lu_heap_pop_max(int *h, int *n);
void lu_heap_push_min(int *h, int *n, int v);
int lu_heap_pop_min(int *h, int *n);

// Solves on the core (dense: lu_solve.cpp, sparse: lu_solve_sparse.cpp).
void lu_ftran_dense(LuCore *c, double *x, double *b);
void lu_btran_dense(LuCore *c, double *y, double *cv);
// With update type 1 and a non-null `packed`, the result goes straight to out_list /
// packed (values[k] belongs to out_list[k]) and x is not touched.
int lu_ftran_sparse(LuCore *c, double eps, double *x, int *out_list, double *w, int *list,
                    int count, LuWorkVector *keep, double *packed = nullptr);
int lu_usolve_sparse(LuCore *c, double *x, int *out_list, double *w, int *start, int nstart,
                     double eps, double *packed = nullptr);
int lu_btran_sparse(LuCore *c, double eps, double *y, int *out_list, double *cv, int *list,
                    int count);

// Pieces of the sparse solves shared with the solves of several right-hand sides
// (lu_solve_multi.cpp).  The result share of each part is followed by a running mean
// (weight 0.1 for the newest result); a part takes the depth-first path while the
// right-hand side and that mean stay below the part's threshold, and lu_reach_limit
// gives the largest reach it accepts, or -1 for the sweep.
inline void lu_note_density(double *mean, int count, int m) {
  *mean = 0.9 * *mean + 0.1 * static_cast<double>(count) / m;
}
inline int lu_reach_limit(const LuCore *c, int count, double mean, double threshold) {
  const double lim = threshold * c->m;
  if (count > lim || mean > threshold) return -1;
  return lim >= c->m ? c->m : static_cast<int>(lim) + 1;
}
void lu_ftran_l(LuCore *c, double eps, double *w, int *list, int *count);
// FTRAN of k (2 or 3) scattered right-hand sides w[v] with patterns list[v][0 ..
// count[v]) under update type 1: the parts that every one of them would sweep are swept
// once for all, the others are solved one by one.  Results go packed to out_idx[v] /
// out_val[v] with their counts in n[v]; keep receives the spike of the first.
void lu_ftran_sparse_multi(LuCore *c, double eps, int k, double *const *w, int *const *list,
                           int *count, LuWorkVector *keep, int *const *out_idx,
                           double *const *out_val, int *n);

// Updates.
int lu_update_pfi(LuCore *c, int r, double *kept_values, int *kept_list, int count);
int lu_update_pfi_pivcol(LuCore *c, int r, double *kept_values, int *kept_list, int count);
int lu_update_ft(LuCore *c, int r, double *spike, int count, int *spike_list);
int lu_ft_eliminate(LuCore *c, int t, int s, double *w, int *heap);

// Doubly linked circular lists over int arrays; an unlinked node points at itself.
inline void lu_dl_unlink(int *nx, int *pv, int i) {
  int a = pv[i], b = nx[i];
  nx[a] = b;
  pv[b] = a;
  nx[i] = i;
  pv[i] = i;
}
inline void lu_dl_push_front(int *nx, int *pv, int head, int i) {
  int b = nx[head];
  nx[i] = b;
  pv[i] = head;
  nx[head] = i;
  pv[b] = i;
}
inline void lu_dl_push_back(int *nx, int *pv, int head, int i) {
  int a = pv[head];
  nx[i] = head;
  pv[i] = a;
  nx[a] = i;
  pv[head] = i;
}

// Row and column segment edits shared by the singleton phases and the nucleus.
// Finds col in row's segment, searching from its end; -1 when missing.
inline int lu_find_in_row(const LuCore *c, int row, int col) {
  return lu_find_last(c->rind.data() + c->rstart[row], c->rcount[row], col);
}

// Removes slot q of a row (its last entry takes the slot).
inline void lu_remove_row_slot(LuCore *c, int row, int q) {
  int st = c->rstart[row];
  int last = st + --c->rcount[row];
  c->rind[st + q] = c->rind[last];
  c->rval[st + q] = c->rval[last];
}

// lu_remove_row_slot that keeps the cross-links of the moved entry (loading and the
// singleton cascades).
inline void lu_remove_row_slot_linked(LuCore *c, int row, int q) {
  const int st = c->rstart[row];
  const int last = st + --c->rcount[row];
  c->rind[st + q] = c->rind[last];
  c->rval[st + q] = c->rval[last];
  const int cq = c->rcross[last];
  c->rcross[st + q] = cq;
  c->ccross[cq] = st + q;
}

// Moves row r out of the active part of column j into its part of rows pivoted
// earlier.  Returns false when r is not among the active entries.
inline bool lu_deactivate_in_column(LuCore *c, int j, int r) {
  int a = c->cactive[j];
  int first = c->cstart[j] + c->clen[j] - a;
  int *ci = c->cind.data();
  const int f = lu_find_first(ci + first, a, r);
  if (f < 0) return false;
  ci[first + f] = ci[first];
  ci[first] = r;
  c->cactive[j] = a - 1;
  return true;
}
