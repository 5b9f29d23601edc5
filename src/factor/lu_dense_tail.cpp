// Dense tail of the nucleus: once the active submatrix is dense, its rows are copied
// into one dense array and the elimination goes on there, which costs the
// multiply-adds alone instead of the searches, marks and column appends of the sparse
// files.  The pivot rule is the nucleus's: among the rows and the columns of least
// count (as many of each as the search takes candidates), the entry of least
// Markowitz cost that passes the threshold test by rows (|a_ij| >= u max_k |a_ik|) and
// lies above the pivot floor.  Each entry is updated with the arithmetic of the sparse
// elimination (a - l p, dropped when at or below eps_nonz; a fill -p l kept only above
// eps_nonz), and the results go where the sparse code puts them: the pivot row's
// entries to its U row in the row file, the multipliers to one eta per pivot.
//
// The live block is kept in the leading k x k corner: a pivot's row and column change
// places with the last live ones, so every row update runs over contiguous entries.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "factor/lu_core.h"

namespace {

// Largest block the dense tail takes on (its array holds kMaxDense^2 doubles).
constexpr int kMaxDense = 2500;
// Smallest block worth the copy.
constexpr int kMinDense = 24;
// Share of nonzeros in the active block from which it is taken as dense.
constexpr double kDenseShare = 0.3;

struct DenseTail {
  int d = 0;
  std::vector<double> a;  // d x d, live row s at rowp[s]
  std::vector<double *> rowp;
  std::vector<int> rowid, colid;  // row and column of the factor at each place
  std::vector<int> rc;            // nonzeros per live row
  std::vector<double> cc;         // nonzeros per live column (exact small integers)
  std::vector<double> rmax;       // largest |entry| per live row
  std::vector<int> start, byc, byr;  // live columns and rows sorted by count
};

void swap_cols(DenseTail &t, int k, int x, int y) {
  if (x == y) return;
  for (int s = 0; s < k; ++s) std::swap(t.rowp[s][x], t.rowp[s][y]);
  std::swap(t.colid[x], t.colid[y]);
  std::swap(t.cc[x], t.cc[y]);
}

void swap_rows(DenseTail &t, int x, int y) {
  if (x == y) return;
  std::swap(t.rowp[x], t.rowp[y]);
  std::swap(t.rowid[x], t.rowid[y]);
  std::swap(t.rc[x], t.rc[y]);
  std::swap(t.rmax[x], t.rmax[y]);
}

// Sorts the places 0 .. k-1 by their counts (which lie in 0 .. k) into out.
template <typename Count>
void sort_by_count(int *start, int k, Count count, int *out) {
  std::fill(start, start + k + 2, 0);
  for (int x = 0; x < k; ++x) ++start[count(x) + 1];
  for (int v = 0; v <= k; ++v) start[v + 1] += start[v];
  for (int x = 0; x < k; ++x) out[start[count(x)]++] = x;
}

// The pivot of the live k x k block; the first found among equal costs is kept.
// Returns false when no live entry passes the tests.
bool search(const LuCore *c, DenseTail &t, int k, int ncand, int *ps, int *pt) {
  const double u = c->piv_tol, floor = c->eps_pivabs;
  sort_by_count(t.start.data(), k, [&](int x) { return static_cast<int>(t.cc[x]); }, t.byc.data());
  sort_by_count(t.start.data(), k, [&](int s) { return t.rc[s]; }, t.byr.data());
  long long best = LLONG_MAX;
  int bs = -1, bt = -1;
  auto consider = [&](int s, int x) {
    const double v = std::fabs(t.rowp[s][x]);
    if (v == 0.0 || v < u * t.rmax[s] || v <= floor) return;
    const long long cost = static_cast<long long>(t.rc[s] - 1) * (static_cast<int>(t.cc[x]) - 1);
    if (cost < best) {
      best = cost;
      bs = s;
      bt = x;
    }
  };
  int seen = 0;
  for (int q = 0; q < k && (seen < ncand || bs < 0); ++q) {
    const int s = t.byr[q];
    if (t.rc[s] == 0) continue;
    ++seen;
    for (int x = 0; x < k; ++x) consider(s, x);
  }
  seen = 0;
  for (int q = 0; q < k && seen < ncand; ++q) {
    const int x = t.byc[q];
    if (t.cc[x] == 0.0) continue;
    ++seen;
    for (int s = 0; s < k; ++s) consider(s, x);
  }
  if (bs < 0) return false;
  *ps = bs;
  *pt = bt;
  return true;
}

// row[0 .. n) -= l pr[0 .. n), an updated entry at or below eps dropped to zero;
// the column counts follow the entries that appear or vanish.  Returns the row's
// nonzero count and sets its largest magnitude.
int update_row(double *row, const double *pr, int n, double l, double eps, double *cc,
               double *rmax) {
  int x = 0;
  double cnt = 0.0, mx = 0.0;
#if defined(__SSE2__)
  const __m128d vl = _mm_set1_pd(l), veps = _mm_set1_pd(eps), zero = _mm_setzero_pd();
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d absmask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
  __m128d vcnt = zero, vmx = zero;
  for (; x + 2 <= n; x += 2) {
    const __m128d old = _mm_loadu_pd(row + x);
    const __m128d pv = _mm_loadu_pd(pr + x);
    __m128d a = _mm_sub_pd(old, _mm_mul_pd(vl, pv));
    const __m128d absa = _mm_and_pd(a, absmask);
    const __m128d drop = _mm_and_pd(_mm_cmpneq_pd(pv, zero), _mm_cmple_pd(absa, veps));
    a = _mm_andnot_pd(drop, a);
    _mm_storeu_pd(row + x, a);
    const __m128d nzn = _mm_and_pd(_mm_cmpneq_pd(a, zero), one);
    const __m128d nzo = _mm_and_pd(_mm_cmpneq_pd(old, zero), one);
    _mm_storeu_pd(cc + x, _mm_add_pd(_mm_loadu_pd(cc + x), _mm_sub_pd(nzn, nzo)));
    vcnt = _mm_add_pd(vcnt, nzn);
    vmx = _mm_max_pd(vmx, _mm_andnot_pd(drop, absa));
  }
  double lanes[2];
  _mm_storeu_pd(lanes, vcnt);
  cnt = lanes[0] + lanes[1];
  _mm_storeu_pd(lanes, vmx);
  mx = std::max(lanes[0], lanes[1]);
#endif
  for (; x < n; ++x) {
    const double old = row[x], pv = pr[x];
    double a = old - l * pv;
    if (pv != 0.0 && std::fabs(a) <= eps) a = 0.0;
    row[x] = a;
    cc[x] += static_cast<double>(a != 0.0) - static_cast<double>(old != 0.0);
    cnt += a != 0.0;
    mx = std::max(mx, std::fabs(a));
  }
  *rmax = mx;
  return static_cast<int>(cnt);
}

// The same update over the listed places idx[0 .. ni) alone (those where pr is
// nonzero): the other entries stay as they are.  Returns the change of the row's
// nonzero count and sets the largest magnitude over the row's places 0 .. n-1;
// `gone` is the magnitude of the row's entry in the pivot column, which has left the
// live block.  The largest magnitude is known without a sweep unless an entry that
// held it (a listed one or the gone one) has shrunk below it and no updated entry
// reaches it: then the row is swept.
int update_row_listed(double *row, const double *pr, const int *idx, int ni, int n, double l,
                      double eps, double gone, double *cc, double *rmax) {
  const double before = *rmax;
  bool held = gone == before;
  double top = 0.0;
  int delta = 0;
  for (int q = 0; q < ni; ++q) {
    const int x = idx[q];
    const double old = row[x];
    double a = old - l * pr[x];
    if (std::fabs(a) <= eps) a = 0.0;
    row[x] = a;
    const int d = static_cast<int>(a != 0.0) - static_cast<int>(old != 0.0);
    cc[x] += d;
    delta += d;
    held |= std::fabs(old) == before;
    top = std::max(top, std::fabs(a));
  }
  if (top >= before || !held) {
    *rmax = std::max(top, before);
    return delta;
  }
  int x = 0;
  double mx = 0.0;
#if defined(__SSE2__)
  const __m128d absmask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
  __m128d vmx = _mm_setzero_pd();
  for (; x + 2 <= n; x += 2) vmx = _mm_max_pd(vmx, _mm_and_pd(_mm_loadu_pd(row + x), absmask));
  double lanes[2];
  _mm_storeu_pd(lanes, vmx);
  mx = std::max(lanes[0], lanes[1]);
#endif
  for (; x < n; ++x) mx = std::max(mx, std::fabs(row[x]));
  *rmax = mx;
  return delta;
}

// Writes the entries of live row s over places 0 .. k-1 to the row file.  Returns
// false when memory runs out.
bool store_row(LuCore *c, const DenseTail &t, int s, int k) {
  const int r = t.rowid[s];
  const double *row = t.rowp[s];
  int n = 0;
  for (int x = 0; x < k; ++x) n += row[x] != 0.0;
  if (n > c->rcap[r] && lu_grow_row(c, r, n)) return false;
  int *ri = c->rind.data() + c->rstart[r];
  double *rv = c->rval.data() + c->rstart[r];
  int q = 0;
  for (int x = 0; x < k; ++x) {
    if (row[x] == 0.0) continue;
    ri[q] = t.colid[x];
    rv[q] = row[x];
    ++q;
  }
  c->rcount[r] = n;
  return true;
}

// Copies the active rows into the block.  False (nothing changed) when the memory is
// not there or the active part is not a d x d block of active rows and columns.
bool load_block(LuCore *c, DenseTail &t, int d) {
  try {
    t.d = d;
    t.a.assign(static_cast<size_t>(d) * d, 0.0);
    t.rowp.resize(d);
    t.rowid.resize(d);
    t.colid.resize(d);
    t.rc.assign(d, 0);
    t.cc.assign(d, 0.0);
    t.rmax.assign(d, 0.0);
    t.start.resize(static_cast<size_t>(d) + 2);
    t.byc.resize(d);
    t.byr.resize(d);
  } catch (const std::exception &) {
    return false;
  }
  int *place = c->iwork.data();  // column -> place in the block
  int nc = 0, nr = 0;
  for (int j = 0; j < c->m; ++j) {
    if (c->pos_of_col[j] != LU_MARK_ACTIVE) continue;
    if (nc == d) return false;
    t.colid[nc] = j;
    place[j] = nc++;
  }
  if (nc != d) return false;
  for (int r = 0; r < c->m; ++r) {
    if (c->pos_of_row[r] != LU_MARK_ACTIVE) continue;
    if (nr == d) return false;
    double *row = t.a.data() + static_cast<size_t>(nr) * d;
    t.rowp[nr] = row;
    t.rowid[nr] = r;
    const int *ri = c->rind.data() + c->rstart[r];
    const double *rv = c->rval.data() + c->rstart[r];
    double mx = 0.0;
    for (int q = 0; q < c->rcount[r]; ++q) {
      const int j = ri[q];
      if (c->pos_of_col[j] != LU_MARK_ACTIVE) return false;
      row[place[j]] = rv[q];
      mx = std::max(mx, std::fabs(rv[q]));
      t.cc[place[j]] += 1.0;
    }
    t.rc[nr] = c->rcount[r];
    t.rmax[nr] = mx;
    ++nr;
  }
  return nr == d;
}

// Eliminates the pivot at the last live place (k-1, k-1) from the other live rows.
// Returns false when memory runs out.
bool eliminate(LuCore *c, DenseTail &t, int k) {
  const int p = k - 1;
  const double *pr = t.rowp[p];
  const double v = pr[p];
  lu_record_pivot(c, t.rowid[p], t.colid[p], v);
  if (!store_row(c, t, p, p)) return false;
  double *cc = t.cc.data();
  for (int x = 0; x < p; ++x) cc[x] -= static_cast<double>(pr[x] != 0.0);
  int ne = 0;
  for (int s = 0; s < p; ++s) ne += t.rowp[s][p] != 0.0;
  if (ne == 0) return true;
  const int est = lu_new_eta(c, ne, t.rowid[p]);
  if (est < 0) return false;
  // A pivot row with few nonzeros updates the other rows at its nonzeros only.
  int *idx = t.byr.data();
  int ni = 0;
  for (int x = 0; x < p; ++x)
    if (pr[x] != 0.0) idx[ni++] = x;
  const bool listed = 3 * ni < p;
  int e = est;
  for (int s = 0; s < p; ++s) {
    double *row = t.rowp[s];
    if (row[p] == 0.0) continue;
    const double l = row[p] / v;
    const double gone = std::fabs(row[p]);
    c->eta_ind[e] = t.rowid[s];
    c->eta_val[e] = l;
    ++e;
    row[p] = 0.0;
    if (listed)
      t.rc[s] += update_row_listed(row, pr, idx, ni, p, l, c->eps_nonz, gone, cc, &t.rmax[s]) - 1;
    else
      t.rc[s] = update_row(row, pr, p, l, c->eps_nonz, cc, &t.rmax[s]);
  }
  c->eta_start[c->n_etas] = e;
  c->eta_used = e;
  return true;
}

}  // namespace

bool lu_dense_tail_ready(const LuCore *c) {
  const int d = c->m - c->npiv;
  if (d < kMinDense || d > kMaxDense || c->status != LU_OK) return false;
  // Between searches every active row sits in the bucket of its count (2 .. d).  The
  // buckets are walked from the longest rows down; once the rows not yet met could not
  // bring the count to the dense share even at the current count each, the answer is
  // no, and the sparse rows below (most of them, when the block is sparse) are skipped.
  const double need = kDenseShare * d * static_cast<double>(d);
  long long nnz = 0;
  int rows = 0;
  for (int k = d; k >= 2; --k) {
    if (rows > d) return false;
    if (static_cast<double>(nnz + static_cast<long long>(d - rows) * k) < need) return false;
    const int h = c->m + k;
    for (int r = c->rb_next[h]; r != h; r = c->rb_next[r]) {
      nnz += k;
      ++rows;
    }
  }
  return rows == d && static_cast<double>(nnz) >= need;
}

bool lu_dense_tail_possible(const LuCore *c) {
  const int d = c->m - c->npiv;
  if (d < kMinDense || d > kMaxDense || c->status != LU_OK) return false;
  return static_cast<double>(c->active_nnz) >= kDenseShare * d * static_cast<double>(d);
}

int lu_dense_tail(LuCore *c) {
  const int d = c->m - c->npiv;
  DenseTail t;
  if (!load_block(c, t, d)) return 1;
  c->dense_order = d;
  // The block holds the rows and columns now: they leave their buckets.
  for (int s = 0; s < d; ++s) {
    lu_dl_unlink(c->rb_next.data(), c->rb_prev.data(), t.rowid[s]);
    lu_dl_unlink(c->cb_next.data(), c->cb_prev.data(), t.colid[s]);
  }
  const int ncand = std::max(1, c->num_candits);
  for (int k = d; k > 0; --k) {
    int s, x;
    if (!search(c, t, k, ncand, &s, &x)) {
      // What is left cannot be pivoted: its rows go back to the row file, still
      // active, and the factor is singular.
      for (int q = 0; q < k; ++q)
        if (!store_row(c, t, q, k)) {
          c->status = LU_NOMEM;
          return 0;
        }
      c->status = LU_SINGULAR;
      return 0;
    }
    swap_cols(t, k, x, k - 1);
    swap_rows(t, s, k - 1);
    if (!eliminate(c, t, k)) {
      c->status = LU_NOMEM;
      return 0;
    }
  }
  return 0;
}
