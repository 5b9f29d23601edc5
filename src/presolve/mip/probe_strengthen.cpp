// Row strengthening after one probe side of an integer column j: a row that the side
// leaves slack by delta may be made tighter by delta where j is on the probed side and
// stay the same where j takes the other end value; delta moves into j's coefficient and
// the right-hand side.  New coefficients of j in rows without j are only counted on the
// first pass over a column (the counter in its ProbeRecord) and inserted together at the
// end of a later pass.  Without strengthening (a dry run) nothing is changed: j only
// gets PROBE_FLAG_COEF where a change was possible.
//
// The side's bounds must follow from the rows alone (no dual argument), and the split
// must be at an end of j's range (d = lb on the up side, d = ub - 1 on the down side):
// the strengthened row is then valid for every value of j.
#include <algorithm>
#include <cmath>

#include "mip/prop/row_class.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/probe.h"

namespace {

constexpr int kMaxPending = 100;

bool is01(double lb, double ub) { return lb == 0.0 && ub == 1.0; }

// Classes that keep no coefficient of a general integer j.
bool general_excluded(int cls) {
  switch (cls) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 15: case 19: case 22: case 26: case 27:
      return true;
    default:
      return false;
  }
}

int live_entries(const MipPresolveCtx *ctx, int r) {
  int n = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.value != 0.0 && ctx->colCount[e.index] >= 0) ++n;
  return n;
}

void grow_requests(ProbeState &S) {
  if (S.rowRequests.size() < static_cast<size_t>(S.ctx->m)) S.rowRequests.resize(static_cast<size_t>(S.ctx->m), 0);
}

}  // namespace

int mprb_adjust_coef(ProbeState &S, int j, int r, double c, double dr, int *counter,
                     std::vector<MprbPendingCoef> &pending) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  if (live_entries(ctx, r) < 2) return 0;
  const int cls = lp->rowClass[r];
  const double a = mpre_coef(ctx, r, j);
  ProbeRecord &rec = ctx->probeRecords[j];
  if (a != 0.0) {
    const bool allowed = cls != 15 && cls != 3 && cls != 4 && cls != 22 && std::fabs(a + c) <= 1e8 &&
                         !(std::fabs(dr) > 0.0 && cls == ROWCLASS_VARBOUND);
    if (!allowed) return 0;
    if (!S.strengthen) {
      rec.flags |= PROBE_FLAG_COEF;
      return 0;
    }
    if (std::fabs(c) < std::min(1e-4, 1e-6 * std::fabs(a))) return 0;
    int result = 1;
    double v = a + c;
    if (std::fabs(v) < S.z) {
      v = 0.0;
      result = 2;
      if (ctx->colCount[j] - 1 < 2) S.reductionsWanted |= 4;
      if (live_entries(ctx, r) - 1 < 2) S.reductionsWanted |= 2;
    }
    mpre_set_coef(ctx, S.counts, r, j, v);
    ctx->rhs[r] += dr;
    if (cls != ROWCLASS_BIN_KNAP && cls != ROWCLASS_VARBOUND) lp->rowClass[r] = 9;
    mpre_refresh_row(ctx, r);
    mprb_refresh_row_max(S, r);
    return result;
  }
  const double epsC = std::max(1e-5, 100.0 * S.ft);
  if (cls == ROWCLASS_VARBOUND || cls == 7 || cls == 27 || cls == 19 || std::fabs(c) < epsC || std::fabs(c) > 1e8)
    return 0;
  if (!S.strengthen) rec.flags |= PROBE_FLAG_COEF;
  if (counter) {
    ++*counter;
    return -2;
  }
  if (!S.strengthen) return 0;
  pending.push_back(MprbPendingCoef{j, r, c, dr});
  return 0;
}

int mprb_insert_pending(ProbeState &S, const std::vector<MprbPendingCoef> &pending, double lb, double ub) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  for (const MprbPendingCoef &p : pending) {
    const int r = p.row;
    if (mpre_row_removed(ctx, r) || mpre_coef(ctx, r, p.col) != 0.0) continue;
    const int cls = lp->rowClass[r];
    mpre_set_coef(ctx, S.counts, r, p.col, p.coef);
    mprb_note_set_changed(S, r);
    ctx->rhs[r] += p.drhs;
    mpre_refresh_row(ctx, r);
    mprb_refresh_row_max(S, r);
    // Classes that stay what they were with the new entry.
    const double c = p.coef;
    int next = 9;
    if (cls == ROWCLASS_BIN_KNAP || cls == 15 || cls == 3) next = cls;
    else if ((cls == 1 || cls == 14) && std::fabs(c) == 1.0) next = cls;
    else if (cls == 4 && c == 1.0 && p.drhs == 0.0) next = cls;
    else if (cls == 22 && c == -1.0 && p.drhs == 0.0) next = cls;
    else if (cls == 6 && is01(lb, ub)) next = ROWCLASS_BIN_KNAP;
    lp->rowClass[r] = static_cast<unsigned char>(next);
  }
  return 1;
}

int mprb_strengthen_row(ProbeState &S, int r, int j, int upSide, double lb, double ub, int *counter,
                        std::vector<MprbPendingCoef> &pending) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  if (mpre_row_removed(ctx, r) || (lp->rowFlags[r] & BB_ROW_NONLINEAR)) return 0;
  if (static_cast<int>(lp->rowFlags2.size()) > r && (lp->rowFlags2[r] & BB_ROW_NONLINEAR)) return 0;
  const int s = lp->rowSense[r];
  if (s != MPRE_SENSE_L && s != MPRE_SENSE_G) return 0;
  if (!is01(lb, ub) && general_excluded(lp->rowClass[r])) return 0;
  const double eps = std::max(1e-5, S.ft);
  // The row as the side leaves it (an exact scan: the counters may have drifted).
  const MprbRowScan sc = mprb_scan_row(ctx, r, -1);
  const int n = sc.n;
  const double w = ub - lb >= 2.0 ? ub - lb : 1.0;
  double c = 0.0, dr = 0.0;
  bool slack = false;
  if (s == MPRE_SENSE_G) {
    if (sc.rmin < -eps && sc.fmin == n - 1 && (sc.fmax != n || sc.rmax < sc.rmin + S.z)) {
      const double delta = -sc.rmin;
      c = upSide ? -delta / w : delta / w;
      dr = upSide ? -lb * delta / w : ub * delta / w;
      slack = true;
    }
  } else if (sc.rmax > eps && sc.fmax == n - 1 && (sc.fmin != n || sc.rmax < sc.rmin + S.z)) {
    const double delta = sc.rmax;
    c = upSide ? delta / w : -delta / w;
    dr = upSide ? lb * delta / w : -ub * delta / w;
    slack = true;
  }
  const size_t pendingBefore = pending.size();
  if (slack) {
    const int res = mprb_adjust_coef(S, j, r, c, dr, counter, pending);
    if (res != 0) return res;
  }
  // A row whose binaries a set row of j governs becomes a row between its fixed columns
  // and j (the set-row extension of such rows runs over the side's rows afterwards).
  if (pending.size() == pendingBefore && is01(lb, ub)) return mprb_vub_rewrite(S, r, j, upSide);
  return 0;
}

int mprb_strengthen_rows(ProbeState &S, const std::vector<int> &rows, int j, int upSide, double lb, double ub) {
  MipPresolveCtx *ctx = S.ctx;
  ProbeRecord &rec = ctx->probeRecords[j];
  grow_requests(S);
  const int cnt = rec.strengthCount;
  int local = 0;
  int *counter = cnt == 0 ? &local : nullptr;
  if (!counter && 2 * S.strengthenLimit < cnt - 1) return 0;
  std::vector<MprbPendingCoef> pending;
  int best = 0, wanted = 0;
  const std::vector<int> list = rows;
  for (const int r : list) {
    if (r < 0 || r >= ctx->m || mpre_row_removed(ctx, r)) continue;
    const size_t n0 = ctx->lp->rowMatrix[r].size();
    const int res = mprb_strengthen_row(S, r, j, upSide, lb, ub, counter, pending);
    best = std::max(best, res);
    // At most kMaxPending insertions wait; a further one takes the last place.
    if (static_cast<int>(pending.size()) > kMaxPending) pending.erase(pending.end() - 2);
    short &req = S.rowRequests[static_cast<size_t>(r)];
    if (res != 0 && mpre_row_removed(ctx, r)) req = 0;
    else if (res < 0) ++req, ++wanted;
    else if (req > 0 && ctx->lp->rowMatrix[r].size() > n0) --req;
    if (!counter && !S.strengthen && (rec.flags & PROBE_FLAG_COEF)) break;
  }
  if (cnt == 0) rec.strengthCount = static_cast<signed char>(std::min(wanted + 1, 126));
  if (pending.empty()) {
    if (S.strengthen) rec.strengthCount = 1;
    return best;
  }
  const int k = static_cast<int>(pending.size());
  mprb_insert_pending(S, pending, lb, ub);
  rec.strengthCount = static_cast<signed char>(std::min(std::max(rec.strengthCount - k, 1), 126));
  for (const MprbPendingCoef &p : pending) {
    short &req = S.rowRequests[static_cast<size_t>(p.row)];
    if (req > 0) --req;
  }
  return 2;
}
