// The pool of open boxes: parallel per-box arrays grown by doubling, the three search
// orders, and the filter that thins the pool of incumbents out at the end of a run.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "global/box_pool.h"
#include "kavor.h"
#include "runtime/mem.h"

namespace {

constexpr double kTie = 1e-10;

size_t row(const GopBoxPool *p, int k) { return static_cast<size_t>(k) * p->nvars; }

int grow_to(GopBoxPool *p, int cap) {
  const size_t n = static_cast<size_t>(cap) * std::max(p->nvars, 1);
  const size_t nl = static_cast<size_t>(cap) * std::max(p->list_cap, 1);
  if (mem_realloc_ints(&p->node_id, cap, MEM_HERE) || mem_realloc_doubles(&p->floorval, cap, MEM_HERE) ||
      mem_realloc_doubles(&p->lower, n, MEM_HERE) || mem_realloc_doubles(&p->upper, n, MEM_HERE) ||
      mem_realloc_doubles(&p->point, n, MEM_HERE) || mem_realloc_doubles(&p->objval, cap, MEM_HERE) ||
      mem_realloc_doubles(&p->pt_infeas, cap, MEM_HERE) ||
      mem_realloc_ints(&p->boxpttyp, cap, MEM_HERE) || mem_realloc_ints(&p->list_len, cap, MEM_HERE) ||
      mem_realloc_ints(&p->list, nl, MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  p->capacity = cap;
  return 0;
}

// Entry j of src into entry k of dst (same nvars); the list is copied as far as dst's
// row holds it.
void copy_entry(const GopBoxPool *src, int j, GopBoxPool *dst, int k) {
  dst->node_id[k] = src->node_id[j];
  dst->floorval[k] = src->floorval[j];
  dst->objval[k] = src->objval[j];
  dst->pt_infeas[k] = src->pt_infeas[j];
  dst->boxpttyp[k] = src->boxpttyp[j];
  const size_t n = static_cast<size_t>(src->nvars);
  if (n) {
    std::memcpy(dst->lower + row(dst, k), src->lower + row(src, j), n * sizeof(double));
    std::memcpy(dst->upper + row(dst, k), src->upper + row(src, j), n * sizeof(double));
    std::memcpy(dst->point + row(dst, k), src->point + row(src, j), n * sizeof(double));
  }
  const int len = std::min(src->list_len[j], dst->list_cap);
  dst->list_len[k] = src->list_len[j];
  if (len > 0)
    std::memcpy(dst->list + static_cast<size_t>(k) * dst->list_cap,
                src->list + static_cast<size_t>(j) * src->list_cap, len * sizeof(int));
}

int fit_list(GopBoxPool *box, int len) {
  if (len <= box->list_cap) return 0;
  if (mem_realloc_ints(&box->list, static_cast<size_t>(len) * box->capacity, MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  box->list_cap = len;
  return 0;
}

// Takes entry j out of the pool into the box and closes the gap.
int take_out(GopBoxPool *pool, GopBox *box, int j) {
  if (!pool || !box || j < 0 || j > pool->box_ndx) return KXERR_INTERNAL_ERROR;
  if (box->nvars != pool->nvars || box->capacity < 1) {
    // A box of another size is rebuilt for the pool's variables.
    const int nc = box->node_count, md = box->max_depth;
    GopBoxPool fresh{};
    if (gop_boxpool_init(&fresh, 1, pool->nvars)) return KXERR_NOT_ENOUGH_MEMORY;
    GopBoxPool old = *box;
    *box = fresh;
    box->node_count = nc;
    box->max_depth = md;
    old.capacity = 0;
    mem_free(&old.node_id); mem_free(&old.floorval); mem_free(&old.lower); mem_free(&old.upper);
    mem_free(&old.point); mem_free(&old.objval); mem_free(&old.pt_infeas); mem_free(&old.boxpttyp);
    mem_free(&old.list_len); mem_free(&old.list);
  }
  if (fit_list(box, pool->list_len[j])) return KXERR_NOT_ENOUGH_MEMORY;
  box->capacity = 1;
  box->box_ndx = 0;
  copy_entry(pool, j, box, 0);
  for (int i = j + 1; i <= pool->box_ndx; ++i) copy_entry(pool, i, pool, i - 1);
  --pool->box_ndx;
  return 0;
}

}  // namespace

GopBoxPool *gop_boxpool_new(int capacity, int nvars) {
  char *raw = nullptr;
  if (mem_calloc_chars(&raw, sizeof(GopBoxPool), MEM_HERE)) return nullptr;
  GopBoxPool *p = reinterpret_cast<GopBoxPool *>(raw);
  if (gop_boxpool_init(p, capacity, nvars)) {
    gop_boxpool_free(p);
    return nullptr;
  }
  return p;
}

int gop_boxpool_init(GopBoxPool *p, int capacity, int nvars) {
  if (!p) return KXERR_ILLEGAL_NULL_POINTER;
  capacity = std::max(capacity, 1);
  p->capacity = capacity;
  p->nvars = std::max(nvars, 0);
  p->box_ndx = -1;
  p->node_count = 0;
  p->max_depth = 0;
  p->list_cap = 100;
  const size_t n = static_cast<size_t>(capacity) * std::max(p->nvars, 1);
  if (mem_calloc_ints(&p->node_id, capacity, MEM_HERE) ||
      mem_calloc_doubles(&p->floorval, capacity, MEM_HERE) || mem_calloc_doubles(&p->lower, n, MEM_HERE) ||
      mem_calloc_doubles(&p->upper, n, MEM_HERE) || mem_calloc_doubles(&p->point, n, MEM_HERE) ||
      mem_calloc_doubles(&p->objval, capacity, MEM_HERE) ||
      mem_calloc_doubles(&p->pt_infeas, capacity, MEM_HERE) ||
      mem_calloc_ints(&p->boxpttyp, capacity, MEM_HERE) || mem_calloc_ints(&p->list_len, capacity, MEM_HERE) ||
      mem_calloc_ints(&p->list, static_cast<size_t>(capacity) * p->list_cap, MEM_HERE))
    return KXERR_NOT_ENOUGH_MEMORY;
  return 0;
}

int gop_boxpool_grow(GopBoxPool *p, int capacity) {
  if (!p) return KXERR_ILLEGAL_NULL_POINTER;
  return grow_to(p, std::max(capacity, 1));
}

int gop_boxpool_free(GopBoxPool *p) {
  if (!p) return 0;
  mem_free(&p->node_id); mem_free(&p->floorval); mem_free(&p->lower); mem_free(&p->upper);
  mem_free(&p->point); mem_free(&p->objval); mem_free(&p->pt_infeas); mem_free(&p->boxpttyp);
  mem_free(&p->list_len); mem_free(&p->list);
  mem_free(&p);
  return 0;
}

int gop_box_init(GopBox *b, int nvars, const int *id, const double *floorval, const double *lower,
                 const double *upper, const double *point, const double *objval,
                 const double *pt_infeas, const int *boxpttyp) {
  if (!b) return KXERR_ILLEGAL_NULL_POINTER;
  b->box_ndx = 0;
  b->capacity = 1;
  b->node_count = 1;
  b->max_depth = 1;
  b->nvars = nvars;
  b->node_id[0] = id ? *id : 0;
  b->floorval[0] = floorval ? *floorval : -1e30;
  b->objval[0] = objval ? *objval : 1e30;
  b->pt_infeas[0] = pt_infeas ? *pt_infeas : 1e30;
  b->boxpttyp[0] = boxpttyp ? *boxpttyp : 0;
  const size_t n = static_cast<size_t>(std::max(nvars, 0)) * sizeof(double);
  if (n && lower) std::memcpy(b->lower, lower, n);
  if (n && upper) std::memcpy(b->upper, upper, n);
  if (n && point) std::memcpy(b->point, point, n);
  return 0;
}

int gop_box_copy(const GopBox *src, GopBox *dst) {
  if (!src || !dst) return KXERR_ILLEGAL_NULL_POINTER;
  if (dst->nvars != src->nvars) return KXERR_INTERNAL_ERROR;
  if (fit_list(dst, src->list_len[0])) return KXERR_NOT_ENOUGH_MEMORY;
  dst->capacity = src->capacity;
  dst->box_ndx = src->box_ndx;
  dst->node_count = src->node_count;
  dst->max_depth = src->max_depth;
  copy_entry(src, 0, dst, 0);
  return 0;
}

int gop_box_push(GopBoxPool *pool, GopBox *box, int movePoint) {
  if (!pool || !box) return KXERR_ILLEGAL_NULL_POINTER;
  if (box->nvars != pool->nvars) return KXERR_INTERNAL_ERROR;
  if (pool->box_ndx + 2 > pool->capacity) {
    const int cap = pool->capacity * 2;
    if (grow_to(pool, cap)) return KXERR_NOT_ENOUGH_MEMORY;
  }
  if (movePoint) gop_pull_point_into_box(box);
  const int k = pool->box_ndx + 1;
  if (box->list_len[0] > pool->list_cap) {
    // Wider list rows: move the rows to the new stride, last row first.
    const int oldCap = pool->list_cap, newCap = box->list_cap;
    if (mem_realloc_ints(&pool->list, static_cast<size_t>(newCap) * pool->capacity, MEM_HERE))
      return KXERR_NOT_ENOUGH_MEMORY;
    for (int r = k - 1; r >= 1; --r)
      for (int e = oldCap - 1; e >= 0; --e)
        pool->list[static_cast<size_t>(r) * newCap + e] = pool->list[static_cast<size_t>(r) * oldCap + e];
    pool->list_cap = newCap;
  }
  copy_entry(box, 0, pool, k);
  pool->box_ndx = k;
  pool->node_count += 1;
  pool->node_id[k] = pool->node_count;
  pool->max_depth = std::max(pool->max_depth, k + 1);
  return 0;
}

int gop_box_pop_lifo(GopBoxPool *pool, GopBox *box) {
  if (!pool || pool->box_ndx < 0) return KXERR_INTERNAL_ERROR;
  return take_out(pool, box, pool->box_ndx);
}

int gop_box_pop_best(GopBoxPool *pool, GopBox *box) {
  if (!pool || pool->box_ndx < 0) return KXERR_INTERNAL_ERROR;
  double best = 1e30, key = 1e4;
  int j = 0;
  for (int i = 0; i <= pool->box_ndx; ++i) {
    const double f = pool->floorval[i];
    if (f > best + kTie) continue;
    if (f <= best - kTie) {
      best = f;
      key = std::min(std::fabs(pool->pt_infeas[i]), 1e4);
      j = i;
    } else if (std::fabs(pool->pt_infeas[i]) < key) {
      j = i;
      key = std::fabs(pool->pt_infeas[i]);
    }
  }
  return take_out(pool, box, j);
}

int gop_box_pop_worst(GopBoxPool *pool, GopBox *box) {
  if (!pool || pool->box_ndx < 0) return KXERR_INTERNAL_ERROR;
  double best = -1e30, key = 1e30;
  int j = 0;
  for (int i = 0; i <= pool->box_ndx; ++i) {
    const double f = pool->floorval[i];
    if (f < best - kTie) continue;
    if (f >= best + kTie) {
      best = f;
      key = pool->pt_infeas[i];
      j = i;
    } else if (pool->pt_infeas[i] < key) {
      j = i;
      key = pool->pt_infeas[i];
    }
  }
  for (int i = 0; i <= pool->box_ndx; ++i)
    if (i != j && pool->floorval[i] <= best - kTie && std::fabs(pool->pt_infeas[i] - key) < kTie)
      pool->pt_infeas[i] = -pool->pt_infeas[i];
  pool->pt_infeas[j] = std::fabs(pool->pt_infeas[j]);
  return take_out(pool, box, j);
}

int gop_box_pop_at(GopBoxPool *pool, GopBox *box, int j) {
  if (!pool || j < 0 || j > pool->box_ndx) return KXERR_INTERNAL_ERROR;
  for (int i = 0; i <= pool->box_ndx; ++i)
    if (i != j && pool->floorval[i] <= 1e30 && std::fabs(pool->pt_infeas[i] - 1e30) < kTie)
      pool->pt_infeas[i] = -pool->pt_infeas[i];
  pool->pt_infeas[j] = std::fabs(pool->pt_infeas[j]);
  return take_out(pool, box, j);
}

static int contains(const GopBox *b, const double *x, int *index, double slack) {
  if (index) *index = -1;
  for (int j = 0; j < b->nvars; ++j)
    if (x[j] < b->lower[j] - slack || x[j] > b->upper[j] + slack) {
      if (index) *index = j;
      return 0;
    }
  return 1;
}

int gop_box_contains(const GopBox *b, const double *x, int *index) { return contains(b, x, index, 0.0); }
int gop_box_contains_tol(const GopBox *b, const double *x, int *index) {
  return contains(b, x, index, 1e-15);
}

void gop_box_extend(GopBox *b, const double *x) {
  if (!b || !x) return;
  for (int j = 0; j < b->nvars; ++j) {
    if (x[j] > b->upper[j])
      b->upper[j] = x[j];
    else
      b->lower[j] = std::min(b->lower[j], x[j]);
  }
}

int gop_mem_probe(int n) {
  double *a = nullptr, *b = nullptr, *c = nullptr;
  const size_t m = static_cast<size_t>(200) * std::max(n, 1);
  const int fail = mem_malloc_doubles(&a, m, MEM_HERE) || mem_malloc_doubles(&b, m, MEM_HERE) ||
                   mem_malloc_doubles(&c, m, MEM_HERE);
  mem_free(&a); mem_free(&b); mem_free(&c);
  return fail ? 1 : 0;
}

int gop_pull_point_into_box(GopBox *b) {
  if (!b) return 0;
  for (int j = 0; j < b->nvars; ++j) {
    const double lo = b->lower[j], up = b->upper[j];
    double &p = b->point[j];
    if (lo > p && p > lo - 1e-10) {
      p = lo;
    } else if (up < p && p < up + 1e-10) {
      p = up;
    } else if (p > up || p < lo) {
      p = 0.5 * (lo + up);
      if (b->boxpttyp[0] == 4) b->boxpttyp[0] = 3;
      else if (b->boxpttyp[0] == 2) b->boxpttyp[0] = 1;
    }
  }
  return 0;
}

namespace {

double measure(int mode, double v, double best, double tol) {
  const double d = v - best;
  const double m = std::max(std::fabs(v), std::fabs(best));
  if (mode == 0) return std::fabs(d);
  const double r = m >= tol ? d / m : d;
  if (mode == 1) return std::fabs(r);
  return std::fabs(std::fabs(r) <= std::fabs(d) ? r : d);
}

double scaled_distance(const GopBoxPool *p, int a, int b) {
  if (p->nvars <= 0) return 0.0;
  double s = 0.0;
  for (int j = 0; j < p->nvars; ++j) {
    const double x = p->point[row(p, a) + j], y = p->point[row(p, b) + j];
    const double q = (x - y) / std::max({std::fabs(x), std::fabs(y), 1.0});
    s += q * q;
  }
  return std::sqrt(s / p->nvars);
}

}  // namespace

int gop_solpool_filter(GopBoxPool *pool, int *count, double best, int mode, double opttol,
                       double disttol, double tol) {
  if (!pool || !count) return KXERR_ILLEGAL_NULL_POINTER;
  const int n = std::min(*count, pool->box_ndx + 1);
  std::vector<int> kept;
  int first = n;
  for (int i = 0; i < n; ++i) {
    if (measure(mode, pool->objval[i], best, tol) <= tol + 10.0 * opttol && pool->boxpttyp[i] == 4) {
      first = i;
      break;
    }
    pool->floorval[i] = 1e30;
  }
  if (first < n) kept.push_back(first);
  for (int j = first + 1; j < n; ++j) {
    if (measure(mode, pool->floorval[j], best, tol) > opttol ||
        measure(mode, pool->objval[j], best, tol) > 10.0 * opttol || pool->boxpttyp[j] != 4) {
      pool->floorval[j] = 1e30;
      continue;
    }
    bool dup = false;
    for (int &k : kept) {
      if (scaled_distance(pool, j, k) < disttol) {
        dup = true;
        if (pool->objval[k] <= pool->objval[j]) {
          pool->floorval[j] = 1e30;
        } else {
          pool->floorval[k] = 1e30;
          k = j;
        }
        break;
      }
    }
    if (!dup) kept.push_back(j);
  }
  pool->box_ndx = -1;
  for (int i = 0; i < n; ++i) {
    if (pool->floorval[i] >= 1e30) continue;
    const int k = ++pool->box_ndx;
    if (k == i) continue;
    pool->node_id[k] = pool->node_id[i];
    pool->floorval[k] = pool->floorval[i];
    pool->objval[k] = pool->objval[i];
    pool->boxpttyp[k] = pool->boxpttyp[i];
    const size_t nv = static_cast<size_t>(pool->nvars) * sizeof(double);
    std::memmove(pool->lower + row(pool, k), pool->lower + row(pool, i), nv);
    std::memmove(pool->upper + row(pool, k), pool->upper + row(pool, i), nv);
    std::memmove(pool->point + row(pool, k), pool->point + row(pool, i), nv);
  }
  *count = pool->box_ndx + 1;
  return 0;
}
