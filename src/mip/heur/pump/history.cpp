// The pump's history of targets: each target is kept sparsely (its integer columns
// away from their lower bound) with the objective weight and distance that went with
// it, its visit count and the "HEU" row added against it, so that the loops can tell a
// cycle.  A propagation that changes bounds empties the stored points.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/heur/pump/pump.h"
#include "mip/prop/propagate.h"
#include "model/model.h"
#include "runtime/mem.h"

namespace {

// Both versions zero the slots from oldCount on and return 1 for success and 0 for failure, the
// reverse of the mem_ calls they wrap.
template <typename T>
int grow(T **p, int oldCount, int newCount);

template <>
int grow<int>(int **p, int oldCount, int newCount) {
  if (mem_realloc_ints(p, newCount, MEM_HERE) != 0) return 0;
  std::fill(*p + oldCount, *p + newCount, 0);
  return 1;
}
template <>
int grow<double>(double **p, int oldCount, int newCount) {
  if (mem_realloc_doubles(p, newCount, MEM_HERE) != 0) return 0;
  std::fill(*p + oldCount, *p + newCount, 0.0);
  return 1;
}

}  // namespace

// The reset drops whatever h held without freeing it. On failure the arrays allocated so far are
// released and 0 is returned.
int heu_fp_history_create(FpHistory *h, int capacity, int nzCapacity) {
  *h = FpHistory();
  capacity = std::max(capacity, 1);
  nzCapacity = std::max(nzCapacity, 1);
  // Entry e spans starts[e] up to starts[e + 1], so starts needs one slot more than the other
  // per-entry arrays.
  if (mem_calloc_ints(&h->starts, capacity + 1, MEM_HERE) != 0 ||
      mem_calloc_ints(&h->row, capacity, MEM_HERE) != 0 ||
      mem_calloc_ints(&h->visits, capacity, MEM_HERE) != 0 ||
      mem_calloc_doubles(&h->alpha, capacity, MEM_HERE) != 0 ||
      mem_calloc_doubles(&h->dist, capacity, MEM_HERE) != 0 ||
      mem_calloc_ints(&h->cols, nzCapacity, MEM_HERE) != 0 ||
      mem_calloc_ints(&h->vals, nzCapacity, MEM_HERE) != 0) {
    heu_fp_history_free(h);
    return 0;
  }
  h->capacity = capacity;
  h->nzCapacity = nzCapacity;
  return 1;
}

void heu_fp_history_free(FpHistory *h) {
  mem_free(&h->starts);
  mem_free(&h->row);
  mem_free(&h->visits);
  mem_free(&h->alpha);
  mem_free(&h->dist);
  mem_free(&h->cols);
  mem_free(&h->vals);
  *h = FpHistory();
}

// Returns 0 for a new target, -1 when memory runs out and e + 1 for a match with entry e, so
// callers subtract 1 to index the arrays. work must hold 2 * nInt ints: positions among the
// integer columns first, then their values.
int heu_fp_history_store(const BnbContext *ctx, FpHistory *h, const double *target,
                         double alpha, double dist, double *prevAlpha, double *prevDist,
                         int *work, int all) {
  const int nInt = ctx->ipdata.nIntCols;
  int *wc = work, *wv = work + nInt;
  int n = 0;
  for (int k = 0; k < nInt; ++k) {
    const int l = fp_lo(ctx, k);
    const double t = std::max(static_cast<double>(l), target[k]);
    const double tv = std::trunc(t);
    // Larger values are capped first, since casting them to int would be undefined.
    const int v = tv >= 2147483647.0 ? 2147483647 : static_cast<int>(tv);
    if (v == l) continue;
    wc[n] = k;
    wv[n] = v;
    ++n;
  }
  for (int e = h->count - 1; e >= 0; --e) {
    const int b = h->starts[e], len = h->starts[e + 1] - b;
    if (len != n) continue;
    bool same = true;
    for (int p = 0; p < n && same; ++p) {
      const int k = wc[p];
      // With all = 0 only binaries are compared by value. A general integer just has to be off its
      // lower bound in both targets, so with lower bound 0 the values 3 and 5 count as the same.
      if (h->cols[b + p] != k) same = false;
      else if ((all || fp_binary(ctx, k)) && h->vals[b + p] != wv[p]) same = false;
    }
    if (!same) continue;
    *prevAlpha = h->alpha[e];
    *prevDist = h->dist[e];
    // The caller has received the figures of the previous visit; the entry now takes this visit's,
    // so a later match is compared with the latest one.
    h->alpha[e] = alpha;
    h->dist[e] = dist;
    ++h->visits[e];
    return e + 1;
  }
  *prevAlpha = *prevDist = 0.0;
  if (h->count >= h->capacity) {
    const int c = h->capacity, nc = c + c / 4 + 1000;
    if (!grow(&h->alpha, c, nc) || !grow(&h->dist, c, nc) || !grow(&h->row, c, nc) ||
        !grow(&h->visits, c, nc) || !grow(&h->starts, c + 1, nc + 1))
      return -1;
    h->capacity = nc;
  }
  const int end = h->starts[h->count];
  if (end + n >= h->nzCapacity) {
    // Counting n in makes one long target fit in a single step: c = 100 and n = 8 give 8 + 100 +
    // 25 + 1000 = 1133.
    const int c = h->nzCapacity, nc = n + c + c / 4 + 1000;
    if (!grow(&h->cols, c, nc) || !grow(&h->vals, c, nc)) return -1;
    h->nzCapacity = nc;
  }
  std::memcpy(h->cols + end, wc, sizeof(int) * static_cast<size_t>(n));
  std::memcpy(h->vals + end, wv, sizeof(int) * static_cast<size_t>(n));
  h->visits[h->count] = 1;
  h->row[h->count] = 0;
  h->alpha[h->count] = alpha;
  h->dist[h->count] = dist;
  h->starts[h->count + 1] = end + n;
  ++h->count;
  return 0;
}

int heu_fp_propagate(BnbContext *ctx, FpHistory *h, const double *savedCost) {
  KXmodel w = ctx->work_model;
  const int n = ctx->lpdata.nCols;
  // The propagation runs with the model's own objective in place.
  std::vector<double> cur(w->padC, w->padC + n);
  const double curConst = w->dObjConst;
  std::vector<int> index(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) index[j] = j;
  (void)KXmodifyObjective(w, n, index.data(), savedCost);
  (void)KXmodifyObjConstant(w, ctx->lpdata.objConstant);
  int err = 0;
  const int r = prop_node_tighten(ctx, &err, 0);
  (void)KXmodifyObjective(w, n, index.data(), cur.data());
  (void)KXmodifyObjConstant(w, curConst);
  // The pump's costs are back in place by now, on the error path too.
  if (err) return -1;
  // Only the spans are cleared. The count, visits and row numbers stay, so entry numbers already
  // handed out remain valid and new points are written from offset 0 again.
  if (r > 0 && h)
    for (int e = 0; e <= h->count; ++e) h->starts[e] = 0;
  return r;
}
