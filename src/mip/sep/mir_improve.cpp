// Two optional steps of the rounding routine after the divisor choice: the improvement
// pass, which complements integer terms one at a time and keeps each change that makes
// the cut more violated, and the alternative cut, which tightens large negative integer
// coefficients of the base row to the row's slack and rounds the tightened row again.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "mip/bb_context.h"
#include "mip/cuts/cut_util.h"
#include "mip/sep/mir_engine.h"

namespace mir {

namespace {

// qsort passes these to cut_cmp_dval_asc as raw memory, so field order and types have to stay what
// that comparator reads.
struct PosScore {
  int pos;
  double score;
};

constexpr int kMaxCandidates = 100;

// Sum of -a u over the negative integer terms (kInf once a range reaches 1e8).
double negative_range(const Row &r, const double *a) {
  // With no negative continuous term, beta + R is the most the positive terms ever have to supply.
  // Terms -2 z with z <= 3 and -z with z <= 4 give R = 10.
  double R = 0.0;
  for (int i = 0; i < r.count; ++i) {
    if (!r.integer(i) || std::fabs(a[i]) < r.zt || !(r.u[i] > 0.0) || a[i] >= 0.0) continue;
    if (r.u[i] >= 1e8) return kInf;
    R -= a[i] * r.u[i];
  }
  return R;
}

}  // namespace

bool improve_cut(Row &r, double *beta, int *kRecord, double M, double *rhs, double *delta, double *scratch,
                 int scratchLength, double minEff) {
  (void)minEff;
  double e = cut_efficacy(r, -1, r.c, *rhs);
  if (e < r.tol / 10.0 || scratchLength < 2 * r.count) return false;
  // Complementing an integer term of range below 1e8 moves u|a| between beta and the negative
  // range, so their sum stays the same and one cap serves every candidate.
  const double Bp = std::fmax(r.zt, negative_range(r, r.a) + *beta);
  PosScore cand[kMaxCandidates];
  int nc = 0;
  for (int i = 0; i < r.count; ++i) {
    const double a = r.a[i], u = r.u[i];
    if (!(u > 0.0) || std::fabs(a) <= r.zt || !(u < 1e28)) continue;
    const double au = std::fabs(a) * u;
    if (!(au < 1e8) || !(10.0 * au > 1e-4) || !r.column(i) || !r.integer(i)) continue;
    const double v = r.base(i);
    if (!(v > 0.0 && v < u)) continue;
    // Ninety-nine candidates fit; one more abandons the pass with the cut and the row as they
    // were.
    if (nc >= kMaxCandidates - 1) return false;
    cand[nc].pos = i;
    cand[nc].score = -std::fabs(r.w(i) - u / 2.0);
    ++nc;
  }
  if (nc == 0) return false;
  if (nc >= 2) std::qsort(cand, static_cast<size_t>(nc), sizeof(PosScore), cut_cmp_dval_asc);
  const double m = round_slack(r.needsRound, r.t, M, *delta);
  bool accepted = false;
  double *trial = scratch;
  for (int k = 0; k < nc; ++k) {
    const int t = cand[k].pos;
    const double er = eps_r(M, *delta, r.tol);
    // The right-hand side after complementing, as in Row::complement: a = 3.5, u = 1 and beta =
    // 9.6 give 6.1.
    const double b2 = *beta - r.u[t] * r.a[t];
    const Division dv = divide(b2, *delta, er);
    if (!(std::fabs(b2) > 1e-4) || !(*beta * b2 > 0.0) || !(std::fabs(b2) < 1e8) || !(dv.gap > er) ||
        !(std::fabs(1.0 - dv.gap) > m))
      continue;
    const double Ft = std::ceil(std::fmin(-r.a[t], Bp) / *delta - r.eps0);
    const double w = r.w(t), u = r.u[t];
    // Change of the unscaled violation when only this term is rewritten. Continuing the numbers
    // with divisor 1 and w = 0.5, the right-hand side goes from 10 to 7 and the coefficient from 4
    // to -3, so the gain is -3 + 2 + 1.5 = 0.5.
    if (Ft < 1e8 && (dv.F - *rhs) + r.c[t] * w - (u - w) * Ft > r.ft) {
      r.c[t] = Ft;
      r.a[t] = -r.a[t];
      r.idx[t] = ~r.idx[t];
      *beta = b2;
      *rhs = dv.F;
      e = cut_efficacy(r, -1, r.c, *rhs);
      accepted = true;
      continue;
    }
    double b3 = *beta;
    r.complement(t, &b3);
    std::memcpy(trial, r.c, sizeof(double) * static_cast<size_t>(r.count));
    // tr shares a and idx with r, so it sees the complemented term, while its own c keeps the
    // current cut intact until the trial wins.
    Row tr = r;
    tr.c = trial;
    int rec = *kRecord;
    const DivisorCut dc = divisor_cut(tr, b3, M, nullptr, 0, true, &rec, false);
    const double e2 = dc.sense != 0 ? cut_efficacy(tr, -1, trial, dc.rhs) : -kInf;
    if (dc.sense != 0 && e2 > e) {
      std::memcpy(r.c, trial, sizeof(double) * static_cast<size_t>(r.count));
      *rhs = dc.rhs;
      *delta = dc.delta;
      *beta = b3;
      e = e2;
      accepted = true;
    } else {
      // Complementing twice restores a and idx; *beta was not changed by the trial, so the value
      // in undo is dropped.
      double undo = b3;
      r.complement(t, &undo);
    }
  }
  return accepted;
}

int alt_cut(const Row &r, double beta, double M, double *scratch, int scratchLength, double *rhs) {
  const int n = r.count;
  // Scratch layout: the cut in [0, n), the tightened row in [n, 2n) and, if there is room for 3n,
  // the best cut of the search in [2n, 3n).
  if (scratchLength - n < n) return 0;
  double R = negative_range(r, r.a);
  if (R >= kInf) return 0;
  const double B0 = beta + R;
  if (B0 <= r.zt) return 0;
  double *tight = scratch + n;
  std::memcpy(tight, r.a, sizeof(double) * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = r.a[i], u = r.u[i];
    if (!r.integer(i) || !(a < 0.0) || !(u > 0.0) || !(u < 1e8) || !((r.tol + 1.0) * B0 < -a)) continue;
    // For -10 z + y >= -6 with z <= 1, R = 10 and B0 = 4, giving -4 z + y >= 0: still y >= 4 at z
    // = 1, but y >= 0 instead of -6 at z = 0. Beta plus the negative range stays B0, so one value
    // serves all terms in whatever order.
    tight[i] = -B0;
    beta += u * (-a - B0);
  }
  double S = 0.0;
  for (int i = 0; i < n; ++i)
    if (std::fabs(r.a[i]) >= r.zt && r.u[i] > 0.0) S -= tight[i] * r.w(i);
  if (beta + S > 0.0) return 0;
  if (std::fabs(beta) < 1e-4) return 0;
  Row tr = r;
  tr.a = tight;
  tr.c = scratch;
  tr.callerFlag = false;
  R = negative_range(tr, tight);
  if (R >= kInf || beta + R <= r.ft) return 0;
  const double B = beta + R;
  M = std::fmax(M, std::fabs(beta));
  DivisorChoice ch;
  if (!choose_divisor(tr, beta, M, R, B, &ch)) return 0;
  double *work = scratchLength >= 3 * n ? scratch + 2 * n : nullptr;
  Search s;
  int sense = 0;
  if (ch.hasPositiveCont) {
    s = mixed_search(tr, ch.delta, ch.side, beta, B, M, ch.Sc, false, work);
    sense = s.found ? -1 : 0;
  } else {
    double delta = ch.delta;
    if (!ch.tieUsable)
      delta = beta > 0.0 ? divisor_up(beta, delta, M, r.t, ch.side, r.needsRound)
                         : divisor_down(beta, delta, M, r.t, ch.side, r.needsRound);
    int k = 1;
    s = integer_search(tr, delta, beta, B, M, false, &k, work, &sense);
  }
  if (sense == 0) return 0;
  if (work) std::memcpy(scratch, work, sizeof(double) * static_cast<size_t>(n));
  *rhs = s.rhs;
  return -1;
}

}  // namespace mir
