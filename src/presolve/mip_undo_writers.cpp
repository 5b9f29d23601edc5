// Writers of the MIP undo records.  Each reserves its ints and reals first, so a
// stack that cannot grow leaves both stacks as they were.
#include <cstdlib>
#include <cstring>

#include "mip/cuts/cgraph.h"
#include "presolve/mip/mip_presolve.h"

namespace {

// Reserves ni ints and nr reals together; both stacks unchanged on failure.
bool reserve(PresolveRecord *r, int ni, int nr, int **ip, double **rp) {
  // Both tops are saved before either push, so a failed real push can also give back the ints
  // already taken. Callers fill the slots only after this returns true.
  const int it = r->intTop, rt = r->realTop;
  *ip = pre_stack_push_ints(r, ni);
  if (!*ip) return false;
  *rp = nullptr;
  // With nr of 0 the real stack is not touched and *rp stays null, so an int-only record must not
  // write through it.
  if (nr > 0) {
    *rp = pre_stack_push_reals(r, nr);
    if (!*rp) {
      r->intTop = it;
      r->realTop = rt;
      return false;
    }
  }
  return true;
}

// Marks column j by or-ing in one bit, which keeps the other bits of its entry. A negative j or an
// absent array is ignored.
void touch(PresolveRecord *r, int j) {
  if (r->touchedCols && j >= 0) r->touchedCols[j] |= 64u;
}

// The bound against the graph's own n skips columns it does not cover; a null context or graph
// makes this a no-op.
void drop_edges(MipPresolveCtx *ctx, int j) {
  if (ctx && ctx->conflicts && j >= 0 && j < ctx->conflicts->n)
    cgraph_delete_literal_edges(ctx->conflicts, j, 1);
}

}  // namespace

int pre_push_fix_real(PresolveRecord *r, int j, double v) {
  int *ip;
  double *rp;
  if (!reserve(r, 2, 1, &ip, &rp)) return 0;
  ip[0] = j;
  ip[1] = MIP_UNDO_FIX_REAL;
  rp[0] = v;
  // Marked only after the reservation succeeded, so a failed push leaves the marks alone too.
  touch(r, j);
  return 1;
}

int pre_push_fix_int(PresolveRecord *r, int j, int v) {
  int *ip;
  double *rp;
  if (!reserve(r, 3, 0, &ip, &rp)) return 0;
  ip[0] = v;
  ip[1] = j;
  // The record kind is the last int written, hence on top of the int stack, where a reader going
  // downwards meets it before the payload.
  ip[2] = MIP_UNDO_FIX_INT;
  touch(r, j);
  return 1;
}

int pre_push_shift(int j, double s, PresolveRecord *r, MipPresolveCtx *ctx) {
  // Set ahead of the reservation, so it stays set even when the push returns 0.
  if (ctx) ctx->shiftedCols = 1;
  int *ip;
  double *rp;
  if (!reserve(r, 2, 1, &ip, &rp)) return 0;
  ip[0] = j;
  ip[1] = MIP_UNDO_SHIFT;
  rp[0] = s;
  touch(r, j);
  return 1;
}

int pre_push_scale_shift(PresolveRecord *r, int j, double shift, double scale) {
  int *ip;
  double *rp;
  if (!reserve(r, 2, 2, &ip, &rp)) return 0;
  ip[0] = j;
  ip[1] = MIP_UNDO_SCALE_SHIFT;
  rp[0] = shift;
  rp[1] = scale;
  touch(r, j);
  return 1;
}

int pre_push_scale(PresolveRecord *r, int j, double s) {
  int *ip;
  double *rp;
  if (!reserve(r, 2, 1, &ip, &rp)) return 0;
  ip[0] = j;
  ip[1] = MIP_UNDO_SCALE;
  rp[0] = s;
  touch(r, j);
  return 1;
}

int pre_push_bound(PresolveRecord *r, int code, double v) {
  int *ip;
  double *rp;
  if (!reserve(r, 2, 1, &ip, &rp)) return 0;
  // Stored as given; no column is marked for this record.
  ip[0] = code;
  ip[1] = MIP_UNDO_BOUND;
  rp[0] = v;
  return 1;
}

int pre_push_literal_min(int j, int complementJ, int n, const int *columns, const int *sign,
                         PresolveRecord *r, MipPresolveCtx *) {
  int *ip;
  double *rp;
  if (n < 0 || !reserve(r, n + 3, 0, &ip, &rp)) return 0;
  for (int t = 0; t < n; ++t) {
    const int c = columns[t];
    // sign is indexed by column, not by position t, and null means no literal is complemented. ~c
    // keeps column 0 distinguishable: 0 becomes -1, 4 becomes -5.
    ip[t] = sign && sign[c] < 0 ? ~c : c;
  }
  // The count sits above the list, so the list's length is known before its entries are reached
  // from the top.
  ip[n] = n;
  ip[n + 1] = complementJ ? ~j : j;
  ip[n + 2] = MIP_UNDO_MIN_LITERALS;
  touch(r, j);
  return 1;
}

int pre_push_complement(MipPresolveCtx *ctx, PresolveRecord *r, int kEnc, int j) {
  // Undoes the ~ encoding, e.g. -4 gives 3. The record keeps kEnc itself, so the complement is not
  // lost.
  const int k = kEnc >= 0 ? kEnc : ~kEnc;
  drop_edges(ctx, k);
  int *ip;
  double *rp;
  if (!reserve(r, 3, 0, &ip, &rp)) return 0;
  ip[0] = j;
  ip[1] = kEnc;
  ip[2] = MIP_UNDO_EQUAL;
  touch(r, j);
  touch(r, k);
  return 1;
}

int pre_push_from_row(MipPresolveCtx *ctx, PresolveRecord *r, const double *lo, const double *hi,
                      double b, const std::vector<MpreEntry> &entries, int jEnc, double aj,
                      int tag) {
  const int j = jEnc >= 0 ? jEnc : ~jEnc;
  drop_edges(ctx, j);
  int k = 0;
  // Counts what the second loop will store; both filters must agree or the writes would not fit
  // the reserved k slots. A nonnegative jEnc leaves out j's own entry, an encoded one keeps it:
  // with nonzero entries in columns 2 and 7, jEnc 7 gives k = 1 and jEnc -8 gives k = 2.
  for (const MpreEntry &e : entries)
    if (e.value != 0.0 && !(jEnc >= 0 && e.index == j)) ++k;
  int *ip;
  double *rp;
  if (!reserve(r, k + 4, k + 4, &ip, &rp)) return 0;
  int t = 0;
  for (const MpreEntry &e : entries) {
    if (e.value == 0.0 || (jEnc >= 0 && e.index == j)) continue;
    ip[t] = e.index;
    rp[t] = e.value;
    touch(r, e.index);
    ++t;
  }
  ip[k] = k;
  ip[k + 1] = tag;
  ip[k + 2] = j;
  ip[k + 3] = MIP_UNDO_FROM_ROW;
  rp[k] = aj;
  rp[k + 1] = b;
  // Copies j's bounds as they stand at the call, so later changes to the arrays do not reach the
  // record.
  rp[k + 2] = lo[j];
  rp[k + 3] = hi[j];
  touch(r, j);
  return 1;
}

int pre_push_aggregate(PresolveRecord *r, int w, int u, int c, double lw, double uw, double lu,
                       double uu, double a) {
  int *ip;
  double *rp;
  if (!reserve(r, 4, 5, &ip, &rp)) return 0;
  ip[0] = w;
  ip[1] = u;
  ip[2] = c;
  ip[3] = MIP_UNDO_AGGREGATE;
  rp[0] = lw;
  rp[1] = uw;
  rp[2] = lu;
  rp[3] = uu;
  rp[4] = a;
  touch(r, w);
  touch(r, u);
  return 1;
}

// The other three vectors are read at the positions of cols and need at least as many elements.
int pre_push_split(PresolveRecord *r, const std::vector<int> &cols, const std::vector<int> &lits,
                   const std::vector<double> &ratios, const std::vector<double> &ubs) {
  const int m = static_cast<int>(cols.size());
  int *ip;
  double *rp;
  if (!reserve(r, 2 * m + 2, 2 * m, &ip, &rp)) return 0;
  // The leader's pair lies on top.
  for (int i = 0; i < m; ++i) {
    // Writes back to front: with m = 3, element 2 goes to slots 0 and 1, and element 0 to slots 4
    // and 5, just under the count.
    const int t = m - 1 - i;
    ip[2 * i] = cols[t];
    ip[2 * i + 1] = lits[t];
    rp[2 * i] = ratios[t];
    rp[2 * i + 1] = ubs[t];
    touch(r, cols[t]);
    // Literals here are signed and one-based, unlike the ~ form above: 5 and -5 both mark column
    // 4.
    touch(r, std::abs(lits[t]) - 1);
  }
  ip[2 * m] = m;
  ip[2 * m + 1] = MIP_UNDO_SPLIT;
  return 1;
}
