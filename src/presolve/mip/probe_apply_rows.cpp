// Rows of a column k that a side x_j = s of the probe of the binary j fixes at 0.
//
// Rewrites: a variable-bound row r of k says "k > 0 only when the binary c takes one
// value", and a row r2 says "k > 0 only when x_j = 1 - s".  When the probe shows that
// x_j = s fixes c at the value where r keeps k at 0, r2 says nothing more than r with
// the set row of j and c: r2 goes (or becomes that set row, or loses k in a switch row).
// When the other side x_j = 1 - s fixes c at the value where r lets k go, r says
// nothing more than r2 with the set row: r goes (or becomes the set row, or loses k).
// Linking: a row of j that holds j's switch over other columns takes k as one more
// switched column, which states the finding x_j = s => k = 0.
//
// Each step checks on the rows themselves that the rows it drops or weakens are implied
// by what stays (the row classes may be older than the rows).
#include <algorithm>
#include <cmath>

#include "mip/prop/row_class.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/dual_set_rows.h"
#include "presolve/mip/probe.h"

namespace {

constexpr double kTol = 1e-9;

double sense_sign(const MipPresolveCtx *ctx, int r) { return ctx->lp->rowSense[r] == MPRE_SENSE_G ? -1.0 : 1.0; }

bool inequality(const MipPresolveCtx *ctx, int r) {
  const int s = ctx->lp->rowSense[r];
  return (s == MPRE_SENSE_L || s == MPRE_SENSE_G) && !mpre_row_removed(ctx, r) &&
         !(ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR);
}

// Row r read as sum_i (sigma a_i) x_i <= sigma rhs with `fixedCol` at `fixedVal` and the
// columns of `skip` left out: the smallest and largest activity of the other live
// columns under the bounds outside the probe (1e30 when unbounded).
struct RowRange {
  double lo = 0.0, hi = 0.0, rhs = 0.0;
};
RowRange row_range(const ProbeState &S, int r, int fixedCol, double fixedVal, int skip1, int skip2) {
  const MipPresolveCtx *ctx = S.ctx;
  const double sg = sense_sign(ctx, r);
  RowRange R;
  R.rhs = sg * ctx->rhs[r];
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    const int c = e.index;
    if (e.value == 0.0 || ctx->colCount[c] < 0 || c == skip1 || c == skip2) continue;
    const double a = sg * e.value;
    if (c == fixedCol) {
      R.rhs -= a * fixedVal;
      continue;
    }
    const double l = S.savedLb[c], u = S.savedUb[c];
    const double lo = a > 0 ? (l <= -1e28 ? -1e30 : a * l) : (u >= 1e28 ? -1e30 : a * u);
    const double hi = a > 0 ? (u >= 1e28 ? 1e30 : a * u) : (l <= -1e28 ? 1e30 : a * l);
    R.lo = (R.lo <= -1e30 || lo <= -1e30) ? -1e30 : R.lo + lo;
    R.hi = (R.hi >= 1e30 || hi >= 1e30) ? 1e30 : R.hi + hi;
  }
  return R;
}

// With col at val, r reads exactly "k <= 0" for k (lower bound 0, positive coefficient
// in r's sense): the others at their smallest activity use up the right-hand side.
bool keeps_zero(const ProbeState &S, int r, int k, int col, double val) {
  const double ak = sense_sign(S.ctx, r) * mpre_coef(S.ctx, r, k);
  if (ak <= 0.0 || S.savedLb[k] != 0.0) return false;
  const RowRange R = row_range(S, r, col, val, k, -1);
  return R.lo > -1e30 && std::fabs(R.rhs - R.lo) <= kTol * std::max(1.0, std::fabs(R.rhs));
}

// With col at val, every point within the bounds meets r.
bool loose_at(const ProbeState &S, int r, int col, double val) {
  const RowRange R = row_range(S, r, col, val, -1, -1);
  return R.hi < 1e30 && R.hi <= R.rhs + kTol * std::max(1.0, std::fabs(R.rhs));
}

int live_entries(const MipPresolveCtx *ctx, int r) {
  int n = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) n += e.value != 0.0 && ctx->colCount[e.index] >= 0;
  return n;
}

// The literal of column c that a side sets to 1 when it fixes c at w: x_c for w = 1,
// 1 - x_c for w = 0 (as a sign).  The set row of "x_j = t => x_c = w" is
// l_j + l_c <= 1 with l_j the literal that is 1 at x_j = t and l_c the literal that is
// 0 at x_c = w.
int lit_one_at(double v) { return v > 0.5 ? 1 : -1; }

// Row r becomes the set row l_a + l_b <= 1 (signs sa, sb: +1 x, -1 1 - x).
void rewrite_to_set_row(ProbeState &S, int r, int a, int sa, int b, int sb) {
  MipPresolveCtx *ctx = S.ctx;
  for (const MpreEntry &e : std::vector<MpreEntry>(ctx->lp->rowMatrix[r]))
    if (e.index != a && e.index != b && e.value != 0.0) mpre_set_coef(ctx, S.counts, r, e.index, 0.0);
  mpre_set_coef(ctx, S.counts, r, a, sa);
  mpre_set_coef(ctx, S.counts, r, b, sb);
  ctx->rhs[r] = 1.0 - (sa < 0) - (sb < 0);
  mpre_set_sense(ctx, r, MPRE_SENSE_L);
  ctx->lp->rowClass[r] = ROWCLASS_SETPACK;
  mpre_refresh_row(ctx, r);
  mprb_refresh_row_max(S, r);
  mprb_note_set_changed(S, r);
}

// k's entry of r folded into the binary p: the row keeps what it says at p's value pOff
// (where k is 0 by other rows) and, at p's other value, stays implied by the bounds as
// it was.  False (nothing changed) when the fold would not keep that.
bool fold_out(ProbeState &S, int r, int k, int p, double pOff) {
  MipPresolveCtx *ctx = S.ctx;
  const double sg = sense_sign(ctx, r);
  const double ak = mpre_coef(ctx, r, k), ap = mpre_coef(ctx, r, p);
  if (ak == 0.0 || ap == 0.0 || sg * ak <= 0.0 || S.savedLb[k] != 0.0 || S.savedUb[k] >= 1e28) return false;
  const double U = std::fabs(ak) * S.savedUb[k];
  const double apNew = ap > 0 ? ap - U : ap + U;
  const double rhsNew = sg * ap > 0 ? ctx->rhs[r] - U : ctx->rhs[r];
  if ((ap > 0) != (apNew > 0) || std::fabs(apNew) < kTol) return false;
  // At pOff the folded row must read as the old one with k at 0.
  const double oldOff = sg * (ctx->rhs[r] - ap * pOff), newOff = sg * (rhsNew - apNew * pOff);
  if (std::fabs(oldOff - newOff) > kTol * std::max(1.0, std::fabs(oldOff))) return false;
  // At the other value both rows hold at every point within the bounds.
  const double pOn = 1.0 - pOff;
  const RowRange R = row_range(S, r, p, pOn, k, -1);
  const double newOn = sg * (rhsNew - apNew * pOn);
  if (!loose_at(S, r, p, pOn) || R.hi >= 1e30 || R.hi > newOn + kTol * std::max(1.0, std::fabs(newOn))) return false;
  mpre_set_coef(ctx, S.counts, r, k, 0.0);
  mpre_set_coef(ctx, S.counts, r, p, apNew);
  ctx->rhs[r] = rhsNew;
  mpre_refresh_row(ctx, r);
  mprb_refresh_row_max(S, r);
  return true;
}

void mark_row(ProbeState &S, int r, unsigned char bit) {
  if (!S.applyMark[r]) S.applyRows.push_back(r);
  S.applyMark[r] |= bit;
}

bool holds(const MipPresolveCtx *ctx, int r, int j) {
  for (const MpreEntry &e : ctx->lp->rowMatrix[r])
    if (e.index == j && e.value != 0.0) return true;
  return false;
}

bool spare_room(const ProbeState &S) { return S.counts->nnz < 1.25 * S.nnzStart; }

// Bit 1 of the row marks: the rows of j, marked once for all columns of j's findings.
// The rows of j that linking could use are counted on the way.
void mark_rows_of(ProbeState &S, int j) {
  if (S.applyJ == j) return;
  mprb_clear_apply_marks(S);
  S.applyJ = j;
  const BbLpData *lp = S.ctx->lp;
  for (const MpreEntry &e : lp->colMatrix[j]) {
    if (e.value == 0.0) continue;
    mark_row(S, e.index, 1);
    const int cls = lp->rowClass[e.index];
    S.applyLinkRows += cls == ROWCLASS_VARBOUND || cls == ROWCLASS_SWITCH_TIGHT;
  }
}

}  // namespace

int mprb_find_vub_row(ProbeState &S, int j, int k, int side) {
  MipPresolveCtx *ctx = S.ctx;
  // A row of k and j that keeps k at 0 at x_j = side and lets it go at the other value.
  for (const MpreEntry &e : ctx->lp->colMatrix[k]) {
    const int r = e.index;
    if (e.value == 0.0 || !inequality(ctx, r)) continue;
    const int cls = ctx->lp->rowClass[r];
    if (cls != ROWCLASS_VARBOUND && cls != ROWCLASS_SWITCH_TIGHT) continue;
    if (!holds(ctx, r, j) || !keeps_zero(S, r, k, j, side) || !loose_at(S, r, j, 1.0 - side)) continue;
    return r + 1;
  }
  return 0;
}

int mprb_share_set_row(ProbeState &S, int a, int b, int signA, int signB) {
  MipPresolveCtx *ctx = S.ctx;
  MprbSetRow R;
  for (const MpreEntry &e : ctx->lp->colMatrix[a]) {
    if (e.value == 0.0 || !mprb_read_packing(S, e.index, &R)) continue;
    if (mprb_literal_of(R, a).sign == signA && mprb_literal_of(R, b).sign == signB) return 1;
  }
  return 0;
}

int mprb_apply_rows(ProbeState &S, int j, int k, int side, bool *walkedAll) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  if (S.applyMark.size() < static_cast<size_t>(ctx->m)) S.applyMark.assign(static_cast<size_t>(ctx->m), 0);
  mark_rows_of(S, j);
  const unsigned char bit = side ? 2 : 4;
  const unsigned char here0 = side ? 2 : 8, here1 = side ? 4 : 16;   // this side fixes c at 0 / 1
  const unsigned char other0 = side ? 8 : 2, other1 = side ? 16 : 4;  // the other side
  int result = 0;
  *walkedAll = true;
  // The walk edits k's column: it goes over a copy.  The row of k and j that keeps k at
  // 0 (mprb_find_vub_row) is looked up once until a row changes (-2: not yet).
  std::vector<MpreEntry> &rows = S.entryScratch;
  for (int restart = 0; restart < 8; ++restart) {
    bool again = false;
    int vub = -2;
    rows.assign(lp->colMatrix[k].begin(), lp->colMatrix[k].end());
    for (const MpreEntry &ek : rows) {
      const int r = ek.index;
      if (ek.value == 0.0 || !inequality(ctx, r) || mpre_coef(ctx, r, k) == 0.0) continue;
      const int cls = lp->rowClass[r];
      static const int kinds[] = {12, 20, 21, 7, 19, 27, 6, 26, 3, 15, 2, 1, 14, 23};
      if (std::find(std::begin(kinds), std::end(kinds), cls) == std::end(kinds)) continue;
      if (S.applyMark[r] & (1 | bit)) {
        *walkedAll = false;
        return result;
      }
      if (cls != 12 && cls != 19 && cls != 27 && cls != 20 && cls != 21 && cls != 7) continue;
      const double sg = sense_sign(ctx, r);
      // Every change to r ends the scan of r, so its entries are read in place.
      for (const MpreEntry &ec : lp->rowMatrix[r]) {
        const int c = ec.index;
        if (ec.value == 0.0 || c == j || c == k || ctx->colCount[c] < 0 || mpre_row_removed(ctx, r)) continue;
        if (!mprb_is01(ctx, c, S.savedLb.data(), S.savedUb.data())) continue;
        const double ac = sg * ec.value;
        const unsigned char mk = S.implMark[c];
        // Same side: x_j = side fixes c at w where r keeps k at 0; other side: x_j =
        // 1 - side fixes c at w where r lets k go.
        int kind = 0;
        double w = 0.0;
        if ((mk & here0) && ac < 0) kind = 1, w = 0.0;
        else if ((mk & here1) && ac > 0) kind = 1, w = 1.0;
        else if ((mk & other0) && ac > 0) kind = 2, w = 0.0;
        else if ((mk & other1) && ac < 0) kind = 2, w = 1.0;
        if (!kind) continue;
        // Set row of the implication: j's literal that is 1 at its value, c's literal
        // that is 0 at w.
        const double t = kind == 1 ? side : 1.0 - side;
        const int sj = lit_one_at(t), sc = -lit_one_at(w);
        const bool twoEntries = live_entries(ctx, r) == 2;
        if ((cls == 12 || cls == 19) && vub == -2) vub = mprb_find_vub_row(S, j, k, side) - 1;
        const int r2 = (cls == 12 || cls == 19) ? vub : -1;
        if (kind == 1) {
          // r keeps k at 0 at c = w, and r2 keeps it at 0 at x_j = side: r2 follows
          // from r and the set row when it says nothing at the other value of j.
          if (r2 < 0 || !keeps_zero(S, r, k, c, w)) {
            *walkedAll = false;
            return result;
          }
          const bool shared = mprb_share_set_row(S, j, c, sj, sc) != 0;
          if (live_entries(ctx, r2) == 2 && lp->rowClass[r2] == ROWCLASS_VARBOUND && spare_room(S)) {
            if (shared) {
              pre_remove_row(ctx, r2, S.counts);
              result = std::max(result, 1);
            } else {
              rewrite_to_set_row(S, r2, j, sj, c, sc);
              result = 2, again = true;
              break;
            }
          } else if (shared && fold_out(S, r2, k, j, side)) {
            result = 2;
          }
          mark_row(S, r, bit);
          *walkedAll = false;
          return result;
        }
        // Other side: r lets k go at c = w and keeps it at 0 at c = 1 - w, where the
        // set row gives x_j = side and r2 keeps k at 0.
        if (r2 < 0 || !keeps_zero(S, r, k, c, 1.0 - w)) continue;
        const bool shared = mprb_share_set_row(S, j, c, sj, sc) != 0;
        if (cls == ROWCLASS_VARBOUND && twoEntries && loose_at(S, r, c, w) && spare_room(S)) {
          if (shared) {
            pre_remove_row(ctx, r, S.counts);
            result = std::max(result, 1);
            vub = -2;
          } else {
            rewrite_to_set_row(S, r, c, sc, j, sj);
            result = 2, again = true;
          }
          break;
        }
        if (cls == ROWCLASS_SWITCH_TIGHT && shared && fold_out(S, r, k, c, 1.0 - w)) {
          result = 2, vub = -2;
          break;
        }
      }
      if (again) break;
    }
    if (!again) return result;
  }
  return result;
}

int mprb_link_column(ProbeState &S, int j, int k, int side) {
  MipPresolveCtx *ctx = S.ctx;
  BbLpData *lp = ctx->lp;
  const double z = S.z, z8 = std::max(1e-8, S.ft);
  const double U = S.savedUb[k];
  if (std::fabs(S.savedLb[k]) > z || U >= 1e30 || (mpre_is_int(ctx, k) && U - S.savedLb[k] <= 1.1)) return 0;
  if (!spare_room(S)) return 0;
  // j's column is only edited right before the return, so it is read in place.
  for (const MpreEntry &e : lp->colMatrix[j]) {
    const int r = e.index;
    const double aj = e.value;
    const int cls = lp->rowClass[r];
    if (cls != ROWCLASS_VARBOUND && cls != ROWCLASS_SWITCH_TIGHT) continue;
    if (aj == 0.0 || !inequality(ctx, r) || holds(ctx, r, k)) continue;
    const double o = sense_sign(ctx, r);
    if (std::max(std::fabs(aj), U) >= 1e6) continue;
    bool use = false;
    if (cls == ROWCLASS_VARBOUND && std::fabs(ctx->rhs[r]) < z8 && S.strengthen >= 2 && side == 0 && aj * o < 0 &&
        live_entries(ctx, r) == 2) {
      for (const MpreEntry &f : lp->rowMatrix[r])
        if (f.index != j && f.value != 0.0 && ctx->colCount[f.index] >= 0 && f.value * o > 0 &&
            std::fabs(aj / f.value + S.savedUb[f.index]) < z8)
          use = true;
    } else if (cls == ROWCLASS_SWITCH_TIGHT && ((aj * o < 0 && side == 0) || (aj * o > 0 && side == 1))) {
      use = true;
    }
    // The row must switch its other columns: at x_j = side it keeps them at their
    // smallest activity, at the other value the bounds already meet it.  Otherwise the
    // larger coefficient of j would leave it weaker there.
    if (!use || !loose_at(S, r, j, 1.0 - side)) continue;
    const RowRange off = row_range(S, r, j, side, -1, -1);
    if (off.lo <= -1e30 || std::fabs(off.rhs - off.lo) > kTol * std::max(1.0, std::fabs(off.rhs))) continue;
    // j's coefficient moves away from zero by U, and k enters with the row's sense.
    mpre_set_coef(ctx, S.counts, r, j, aj < 0 ? aj - U : aj + U);
    if (side == 1) ctx->rhs[r] += U * o;
    mpre_set_coef(ctx, S.counts, r, k, o);
    if (cls == ROWCLASS_VARBOUND) lp->rowClass[r] = ROWCLASS_SWITCH;
    mpre_refresh_row(ctx, r);
    mprb_refresh_row_max(S, r);
    return 2;
  }
  return 0;
}

void mprb_clear_apply_marks(ProbeState &S) {
  for (const int r : S.applyRows) S.applyMark[r] = 0;
  S.applyRows.clear();
  S.applyJ = -1;
  S.applyLinkRows = 0;
}
