// Work layout of the presolve rounding: the segments its phases carve from the two
// arrays the caller lends, the sort records' comparators and the row terms that every
// phase shares.
#include <algorithm>
#include <cmath>

#include "mip/heur/presolve_round/presolve_round.h"

namespace {
// -1, 0, 1 for a < b, a == b (within 1e-10), a > b.
int cmp_value(double a, double b) {
  // Values within 1e-10 count as equal, so the comparators below go on to the count, or end in a
  // tie, instead of ordering by rounding noise.
  if (std::fabs(a - b) <= 1e-10) return 0;
  return a < b ? -1 : 1;
}
}  // namespace

bool rnd_cmp_value_count(const PresolveRoundEntry &a, const PresolveRoundEntry &b) {
  const int c = cmp_value(a.value, b.value);
  if (c) return c < 0;
  return a.count < b.count;
}

// Records with a negative count come first, whatever their value; inside each group the value
// decides, then the count.
bool rnd_cmp_negcount_value(const PresolveRoundEntry &a, const PresolveRoundEntry &b) {
  const bool na = a.count < 0, nb = b.count < 0;
  if (na != nb) return na;
  const int c = cmp_value(a.value, b.value);
  if (c) return c < 0;
  return a.count < b.count;
}

bool rnd_cmp_count_value(const PresolveRoundEntry &a, const PresolveRoundEntry &b) {
  if (a.count != b.count) return a.count < b.count;
  return cmp_value(a.value, b.value) < 0;
}

// Sums are formed in long long so that large models do not overflow int. For n = 10 and m = 30
// both arrays need 70 elements, and iwork also needs 20 + 60 + 3 = 83.
int rnd_work_fits(int n, int m, int ndwork, int niwork) {
  const long long need = static_cast<long long>(m) + 4LL * n;
  if (ndwork < need || niwork < need) return 0;
  if (niwork < 2LL * n + 2LL * std::max(n, m) + 3) return 0;
  return 1;
}

// The double array is split into x (n), row_resid (m), sort_buf (2n) and sort_out (n), which is
// the 4n + m checked by rnd_work_fits. The segments borrow the caller's memory, so nothing here is
// to be freed.
PresolveRoundWork rnd_carve_work(int n, int m, double *dwork, int *iwork) {
  PresolveRoundWork w;
  w.x = dwork;
  w.row_resid = dwork + n;
  w.sort_buf = reinterpret_cast<PresolveRoundEntry *>(dwork + n + m);
  w.sort_out = reinterpret_cast<int *>(dwork + 3 * n + m);
  w.col_state = iwork;
  w.col_list = iwork + n;
  w.row_cnt = iwork + 2 * n;
  w.iwork_tail = iwork + 2 * n + m;
  // Shares its start with row_cnt: writing one destroys the other, so a phase may rely on just one
  // of them at a time.
  w.buckets = iwork + 2 * n;
  return w;
}

// A row index outside rowFlags2 yields no flags, so a shorter or empty flag array means that no
// row is excused.
unsigned rnd_pre_side_flags(const BbLpData *lp, int i) {
  if (i < 0 || static_cast<size_t>(i) >= lp->rowFlags2.size()) return 0u;
  return lp->rowFlags2[i] & (PRND_SIDE_LE | PRND_SIDE_GE);
}

// With both flags set, each residual is excused on one side or the other.
bool rnd_pre_excused(const BbLpData *lp, int i, double r, double tol) {
  const unsigned f = rnd_pre_side_flags(lp, i);
  return ((f & PRND_SIDE_LE) && r >= -tol) || ((f & PRND_SIDE_GE) && r <= tol);
}

bool rnd_pre_counted_row(const BbLpData *lp, int i) {
  return lp->rowSense[i] != BB_SENSE_N && lp->rowClass[i] != BB_ROWCLASS_REMOVED &&
         !(lp->rowFlags[i] & BB_ROW_REMOVED);
}

bool rnd_pre_tracked_row(const BbLpData *lp, int i) {
  return rnd_pre_counted_row(lp, i) && !(lp->rowFlags[i] & PRND_ROW_BOUND_OK);
}

bool rnd_pre_side_violated(const BbLpData *lp, int i, double r, double tol) {
  return !rnd_pre_excused(lp, i, r, tol) && !rnd_pre_row_ok(lp->rowSense[i], r, tol);
}

// r is right-hand side minus activity. Multiplying by the sense folds both inequalities into one
// test: sense 1 accepts r >= -tol and sense -1 accepts r <= tol.
bool rnd_pre_row_ok(int sense, double r, double tol) {
  if (sense == BB_SENSE_E) return std::fabs(r) <= tol;
  return sense * r >= -tol;
}

int rnd_int_index(const BbIpData *ip, int j) {
  if (!ip || !ip->colToInt || j < 0 || j >= ip->colMapCapacity) return -1;
  return ip->colToInt[j];
}
