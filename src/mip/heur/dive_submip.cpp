// The dive's sub-MIP step: on top of a dive's fixings, further integer columns are
// fixed at the incumbent's values where the node relaxation agrees with it, and the
// rest is solved as a sub-MIP.  The fixing rule walks the set rows and the columns
// without implications; everything it fixes is undone before the step returns.
#include "mip/heur/dive_submip.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/bb_context.h"
#include "mip/heur/tree_fixing.h"
#include "mip/heur/tree_submip.h"

namespace {

struct IncRecord {
  int key;  // r >= 0 a set row, -1 - j a column
  float score;
};
// Callers pass the buffer untyped and size it at 8 bytes a record, so a larger struct would run
// past its end.
static_assert(sizeof(IncRecord) == 8, "records are 8 bytes");

bool set_row(const BbLpData &lp, int i) {
  const int cls = lp.rowClass[static_cast<size_t>(i)];
  return (cls == 3 || cls == 15) && lp.rowSense[static_cast<size_t>(i)] != BB_SENSE_N;
}

}  // namespace

// Works in two stages: candidates are collected and sorted by score, then walked and fixed one by
// one. *listLength is reset here, but *nf is added to, so the caller must set it beforehand.
int heu_fix_by_incumbent(BnbContext *ctx, const double *y, void *records, int recordCapacity, int *nf,
                         const int *L0, const int *U0, const double *x, int *listLength, HeuFixEntry *list,
                         int *marks, int limit) {
  BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  *listLength = 0;
  IncRecord *rec = static_cast<IncRecord *>(records);
  int nRec = 0;
  // Row records carry just the row, so the walk finds the column here; -1 means the row has no
  // candidate.
  std::vector<int> chosen(static_cast<size_t>(lp.nRows), -1);
  // Set rows: every column on the incumbent's one side is a candidate of its row.
  bool full = recordCapacity <= 0;
  if (!lp.rowMatrix.empty()) {
    for (int r = 0; r < lp.nRows && !full; ++r) {
      if (!set_row(lp, r)) continue;
      const int s = heu_row_orientation(&lp, r);
      for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)]) {
        const int j = e.index;
        const double d = s * e.value;
        if (marks[j] != 0 || ip.colToInt[j] < 0) continue;
        if (!((d > 0 && x[j] > 0.5) || (d < 0 && x[j] < 0.5))) continue;
        if (nRec >= recordCapacity) {
          full = true;
          break;
        }
        // The temporary -1 stops a later set row from taking the same column. It is cleared after
        // the row pass, because the column pass and the walk accept unmarked columns only.
        marks[j] = -1;
        chosen[static_cast<size_t>(r)] = j;
        // The score is how far the node point leans to the column's one side: y = 0.9 with d > 0
        // and y = 0.1 with d < 0 both score 0.9.
        rec[nRec++] = IncRecord{r, static_cast<float>(d >= 0 ? y[j] : 1.0 - y[j])};
      }
    }
  }
  for (int r = 0; r < lp.nRows; ++r)
    if (chosen[static_cast<size_t>(r)] >= 0) marks[chosen[static_cast<size_t>(r)]] = 0;
  // Columns without implications that the incumbent holds at a bound.
  std::vector<int> taken;
  for (int k = 0; k < ip.nIntCols && !full; ++k) {
    const int j = ip.intCols[k];
    if (marks[j] != 0 || heu_implication_count(ctx, j) != 0) continue;
    // The lower bound is tried first, then the upper. The remaining distance, at most 1e-5,
    // becomes the score, so in descending order a set row with a larger score goes ahead.
    double dist = std::fabs(ip.intLower[k] - x[j]);
    if (dist > 1e-5) dist = std::fabs(ip.intUpper[k] - x[j]);
    if (dist > 1e-5) continue;
    if (nRec >= recordCapacity) break;
    marks[j] = 1;
    taken.push_back(j);
    rec[nRec++] = IncRecord{-1 - j, static_cast<float>(dist)};
  }
  // Leaves the caller's own exclusions as the marks that the walk sees.
  for (int j : taken) marks[j] = 0;
  if (nRec > 1) std::qsort(rec, static_cast<size_t>(nRec), sizeof(IncRecord), prop_cmp_f32_desc);
  std::vector<int> queue(static_cast<size_t>(ip.nIntCols) + 1);
  for (int p = 0; p < nRec; ++p) {
    int j, value = 0;
    bool ok = false, upper = false;
    if (rec[p].key >= 0) {
      const int r = rec[p].key;
      j = chosen[static_cast<size_t>(r)];
      const int k = j >= 0 ? ip.colToInt[j] : -1;
      // The bounds are tested again because the implications of an earlier record may have fixed
      // this column since it was collected.
      if (k >= 0 && marks[j] == 0 && ip.intLower[k] != ip.intUpper[k]) {
        double a = 0.0;
        for (const BbEntry &e : lp.rowMatrix[static_cast<size_t>(r)])
          if (e.index == j) a = e.value;
        const double d = heu_row_orientation(&lp, r) * a;
        // An incumbent value of 1 agrees with y = 0.7 but not with y = 0.55, which is 0.45 away.
        if (((d > 0 && x[j] > 0.5) || (d < 0 && x[j] < 0.5)) && std::fabs(y[j] - x[j]) < 0.4) {
          ok = true;
          upper = d > 0;
          value = upper ? ip.intUpper[k] : ip.intLower[k];
        }
      }
    } else {
      j = -1 - rec[p].key;
      const int k = ip.colToInt[j];
      if (k >= 0 && marks[j] == 0 && ip.intLower[k] != ip.intUpper[k] && std::fabs(y[j] - x[j]) <= 0.4) {
        if (std::fabs(ip.intLower[k] - x[j]) <= 1e-5) {
          ok = true;
          value = ip.intLower[k];
        } else if (std::fabs(ip.intUpper[k] - x[j]) <= 1e-5) {
          ok = true;
          upper = true;
          value = ip.intUpper[k];
        }
      }
    }
    if (ok) {
      const int k = ip.colToInt[j];
      ++*nf;
      // The fixing is listed and counted before its implications are tried, so both outputs still
      // include j when a conflict ends the walk.
      list[(*listLength)++] = upper ? HeuFixEntry::atUpper(j) : HeuFixEntry::atLower(j);
      heu_set_int_lower(ctx, k, value);
      heu_set_int_upper(ctx, k, value);
      const int r = heu_fix_binary_implied(ctx, j, nullptr, nullptr, queue.data(), y, 0);
      if (r < 0) {
        heu_repair_conflict(ctx, j, L0, U0);
        return 1;
      }
      *nf += r;
    }
    if (*nf >= limit) break;
  }
  return 1;
}

int heu_dive_submip_step(BnbContext *ctx, int *marks, int diveCount, const HeuFixEntry *dive, const double *x,
                         int *, int iworkSize, int *status) {
  BbIpData &ip = ctx->ipdata;
  const int nInt = ip.nIntCols, n = ctx->lpdata.nCols;
  // The product is formed in 64 bits so that a large nInt cannot overflow it. The work array
  // itself is not used, only its size is tested.
  if (2LL * nInt > iworkSize || ctx->bnb_status != 3 || !x || !ctx->node_lp.x) return 0;
  for (int j = 0; j < n; ++j) marks[j] = 0;
  int c1 = 0;
  for (int k = 0; k < nInt; ++k)
    if (heu_implication_count(ctx, ip.intCols[k]) > 0) ++c1;
  // More than a quarter of the integer columns must have implications: of 100 columns, 25 are too
  // few and 26 are enough.
  if (4 * c1 <= nInt) return 0;
  // These copies are taken after the dive, so going back to them undoes this step's fixings and
  // keeps the dive's.
  const std::vector<int> L0(ip.intLower, ip.intLower + nInt), U0(ip.intUpper, ip.intUpper + nInt);
  // Any nonzero mark excludes a column; p + 1 keeps the first fixing from being marked 0.
  for (int p = 0; p < diveCount; ++p) marks[dive[p].column()] = p + 1;
  // One record per qualifying set-row nonzero or column at most.
  const size_t cap = ctx->lpdata.nNonzeros > 0 ? static_cast<size_t>(ctx->lpdata.nNonzeros) + nInt : nInt + 1;
  std::vector<long long> records(cap);
  std::vector<HeuFixEntry> list(static_cast<size_t>(nInt) + 1);
  int nf = 0, len = 0;
  (void)heu_fix_by_incumbent(ctx, ctx->node_lp.x, records.data(), static_cast<int>(cap), &nf, L0.data(), U0.data(),
                             x, &len, list.data(), marks, 0);
  for (int p = 0; p < diveCount; ++p) marks[dive[p].column()] = 0;
  const int F = diveCount;
  // With nInt = 200 and 30 dive fixings the bar is max(min(20, 30), 15) = 20, so 21 new fixings
  // are needed; with 60 dive fixings it is 30.
  if (nf <= std::max(std::min(nInt / 10, F), F / 2)) {
    heu_restore_int_bounds(ctx, L0.data(), U0.data());
    return 0;
  }
  double T = 0, R = 0;
  heu_setrow_budget(ctx, nf, 0, 0, 0, &T, &R, nullptr);
  heu_push_fixings(ctx, L0.data(), U0.data());
  HeuSubmipFlags flags;
  // The call's result is dropped: returning 1 says that the sub-MIP ran, not that it found
  // anything.
  heu_run_submip(ctx, 1, T, R, R, nf, status, &flags, L0.data(), U0.data(), ctx->node_lp.x, 1);
  heu_pull_saved(ctx, L0.data(), U0.data());
  return 1;
}
