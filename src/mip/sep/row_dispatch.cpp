// The per-row separation dispatcher: a row from any source runs the knapsack cover
// separator as it comes, is shifted to nonnegative variables, goes through the enabled
// separators of the row separation chain in a fixed order, and the best cut found is
// rewritten in the unshifted columns and slacks.
#include <cmath>
#include <new>

#include "mip/bb_context.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/row_sep.h"
#include "mip/sep/sep_pending.h"

namespace {

// Runs the cut separators that work on a single row and supplies scratch arrays to callers that
// have none. The knapsack cover call sees the row unshifted, so a cut it offers needs no
// rewriting, while the chain writes its cuts by position over shifted variables and they are
// translated at the end. Between those two points the caller's coefs and x and the workspace's
// lower bounds are altered in place, and a scope guard puts them back. A shared violation value
// and a recorded flag carry results from one chain call to the next and help decide which later
// separators still run.
constexpr unsigned kKnapsack = 8, kLattice = 0x80, kGomory = 0x100, kCoefficient = 0x200, kGcd = 0x400,
                   kMixedGomory = 0x4000;

// The row's reflections and slack signs are undone on every way out.
struct Restore {
  const BnbContext *ctx;
  double *lb;
  const double *ub;
  double *x;
  const double *ranges;
  int length;
  const int *indices;
  double *coefs;
  int n;
  // Cleared by the first now(), so that the destructor does not undo the sign changes a second
  // time after an explicit call.
  bool armed = true;
  void now() {
    if (!armed) return;
    gmry_restore_bound_form(ctx, lb, ub, x, ranges, length, indices, coefs, n);
    armed = false;
  }
  ~Restore() { now(); }
};

}  // namespace

int tab_separate_base_row(int direction, double *coefs, double *ranges, double *x, const double *slack, double rhs,
                          int length, int *indices, double *cutCoefs, double *work2, int rowLimit, int work2Capacity,
                          int *iwork1, int *iwork2, int iwork1Capacity, int iwork2Capacity, unsigned mask,
                          double minViolation, double cutTol, int n, BnbContext *ctx, CutCandidate *cand,
                          int variant, int exclusive, int sourceRow, CutWorkspace *work, int) {
  if (!ctx || !work || !work->lb || !work->ub || length < 0) return 0;
  bool knapsack = false;
  if (mask & kKnapsack) {
    if (cand && length > 0)
      (void)knap_separate_cover(ctx, work, x, length, direction, rhs, indices, coefs, cutCoefs, iwork1, iwork1Capacity,
                                iwork2, iwork2Capacity, ranges, rowLimit, work2, work2Capacity, cutTol, minViolation,
                                cand, sourceRow);
    knapsack = true;
  }
  if (length > rowLimit || length == 0) return 0;
  double *lb = const_cast<double *>(work->lb);
  const double *ub = work->ub;
  double shifted = rhs;
  const int ok = gmry_to_bound_form(ctx, lb, ub, x, ranges, &shifted, length, indices, coefs, 1, n);
  // Built before the result is tested: a shift that gives up may already have reflected some
  // columns, and those must be undone too.
  Restore restore{ctx, lb, ub, x, ranges, length, indices, coefs, n};
  if (!ok) return 0;
  const int nc = ctx->lpdata.nCols;
  const BbIpData &ip = ctx->ipdata;
  int integers = 0, nonUnit = 0, nonBinary = 0, linked = 0;
  for (int k = 0; k < length; ++k) {
    const int j = indices[k];
    const bool column = n < 0 || j < n;
    const bool integer = ip.colToInt && j < ip.colMapCapacity && ip.colToInt[j] >= 0;
    if (integer) {
      ++integers;
      if (std::fabs(coefs[k]) != 1.0) ++nonUnit;
      if (!column || ranges[k] != 1.0) ++nonBinary;
      continue;
    }
    ++nonBinary;
    // A continuous column at lower bound 0 whose variable lower and upper bounds hang on the same
    // literal. With direction 0 the product is 0, so such a row never counts a linked column.
    if (column && j < nc && lb[j] == 0.0 && work->vlbLiteral && work->vubLiteral && work->colMark &&
        work->vlbLiteral[j] > 0 && work->vlbLiteral[j] == work->vubLiteral[j] && !(work->colMark[j] & 2u) &&
        coefs[k] * direction > 0.0)
      ++linked;
  }
  if (integers == 0) {
    // Without integer entries the row is only worth keeping for linked columns, and then only for
    // these three separators.
    if (linked == 0 || !(mask & (kGomory | kCoefficient | kMixedGomory))) return 0;
    mask &= kGomory | kCoefficient | kMixedGomory;
  }
  if (nonUnit == 0 && std::fabs(shifted) > 1e8) return 0;
  const int s = direction > 0 ? 1 : -1;
  const int freeLength = rowLimit - length;
  double *work1 = ranges + length;
  double violation = 0.0;
  bool recorded = false;
  auto chain = [&](int dir, int mode) {
    const int r = tab_row_separation_chain(dir, coefs, work1, x, slack, shifted, length, indices, cutCoefs, ranges,
                                           work2, freeLength, work2Capacity, minViolation, cutTol, n, ctx, cand,
                                           mode, &violation, sourceRow, variant, work);
    if (r) recorded = true;
    return r != 0;
  };
  if (nonBinary == 0 && knapsack) chain(s, 1);
  if ((mask & kLattice) && variant) chain(0, 6);
  bool byGomory = false;
  if (mask & kGomory) byGomory = chain(s, 2);
  bool byMixed = false;
  // Variant 2 tries this separator early, as a fallback when mode 2 recorded nothing; variant 1
  // leaves it for last. With exclusive set, a success of either one skips modes 3 and 4.
  if ((mask & kMixedGomory) && variant == 2 && !byGomory) byMixed = chain(s, 5);
  if (!(exclusive && (byGomory || byMixed))) {
    if (mask & kCoefficient) chain(s, 3);
    if (mask & kGcd) chain(s, 4);
  }
  if ((mask & kMixedGomory) && variant == 1 && !(recorded && violation >= 0.5)) chain(s, 5);
  // A cover cut offered at the top does not set recorded, so the result can be 0 although cand was
  // changed.
  if (!recorded || !cand) return 0;
  for (int k = 0; k < length; ++k) cand->indices[k] = indices[k];
  // The translation reads the lower bounds, so the reflected ones must be back in their own form
  // before it runs.
  restore.now();
  gmry_from_bound_form(ctx, n, ctx->lpdata.nRows, lb, ub, &cand->rhs, cand->nnz, cand->indices, cand->values);
  return 1;
}

TabRowBuffers::TabRowBuffers(int length) {
  if (length < 1) length = 1;
  try {
    // The chain's work area behind the ranges holds the lifted cover's items and its full
    // lifting table; work2 the rounding searches' work arrays.
    ranges.assign(4 * static_cast<size_t>(length) + 32, 0.0);
    cut.assign(static_cast<size_t>(length) + 16, 0.0);
    work2.assign(4 * static_cast<size_t>(length) + 64, 0.0);
    iwork1.assign(static_cast<size_t>(length) + 16, 0);
    iwork2.assign(static_cast<size_t>(length) + 16, 0);
    limit = static_cast<int>(ranges.size());
    ok = true;
  } catch (const std::bad_alloc &) {
    ok = false;
  }
}

int TabRowBuffers::separate(int direction, double *coefs, double *x, const double *slack, double rhs, int length,
                            int *indices, unsigned mask, double minViolation, double cutTol, int n, BnbContext *ctx,
                            CutCandidate *cand, int variant, int exclusive, int sourceRow, CutWorkspace *work,
                            int callNumber) {
  // The cut array is the tighter limit: buffers built for 10 entries have limit 72, which would
  // admit 28 entries, but the 26 places of cut admit only 10.
  if (!ok || 2 * length + 16 > limit || static_cast<size_t>(length) + 16 > cut.size()) return 0;
  return tab_separate_base_row(direction, coefs, ranges.data(), x, slack, rhs, length, indices, cut.data(),
                               work2.data(), limit, static_cast<int>(work2.size()), iwork1.data(), iwork2.data(),
                               static_cast<int>(iwork1.size()), static_cast<int>(iwork2.size()), mask, minViolation,
                               cutTol, n, ctx, cand, variant, exclusive, sourceRow, work, callNumber);
}
