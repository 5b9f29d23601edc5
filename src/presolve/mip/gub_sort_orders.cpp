// Comparators of the GUB passes for the runtime sort: int pairs (first int, then the
// key) and real records (two ints, then the key), each returning -1, 0 or +1.
#include <cmath>

#include "presolve/mip/gub.h"

namespace {

const int *pair_of(const void *p) { return static_cast<const int *>(p); }
const GubRealRecord *rec_of(const void *p) { return static_cast<const GubRealRecord *>(p); }

int cmp_int(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

int gub_cmp_flagged_first(const void *a, const void *b) {
  const int *x = pair_of(a), *y = pair_of(b);
  const bool fx = x[0] < 0, fy = y[0] < 0;
  if (fx != fy) return fx ? -1 : 1;
  return cmp_int(x[1], y[1]);
}

int gub_cmp_second_desc(const void *a, const void *b) {
  const int kx = pair_of(a)[1], ky = pair_of(b)[1];
  const bool nx = kx < 0, ny = ky < 0;
  if (nx != ny) return nx ? -1 : 1;
  return cmp_int(ky, kx);
}

int gub_cmp_second_asc(const void *a, const void *b) { return cmp_int(pair_of(a)[1], pair_of(b)[1]); }

int gub_cmp_real_asc(const void *a, const void *b) {
  const double x = rec_of(a)->key, y = rec_of(b)->key;
  // A NaN compares equal to everything.
  return x < y ? -1 : x > y ? 1 : 0;
}

int gub_cmp_cost_then_count(const void *a, const void *b) {
  const GubRealRecord *x = rec_of(a), *y = rec_of(b);
  if (x->key < y->key - 1e-10) return -1;
  if (x->key > y->key + 1e-10) return 1;
  return x->second < y->second ? -1 : 0;
}
