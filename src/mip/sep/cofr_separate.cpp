// The coefficient-reduction separator: normalisation of the row to '>=' form, the
// classification of its entries into live, dropped and fixed ones, and the output of
// the cut in the row's own direction.
#include <algorithm>
#include <cmath>
#include <new>

#include "mip/bb_context.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/cofr.h"
#include "mip/sep/row_entry.h"
#include "mip/sep/sep_pending.h"

// Only a column at lower bound exactly 0 can be of either kind. The semi-integer test runs first,
// so a column that qualifies for both is reported as 1; on a return of 0, *mult is left untouched.
int cofr_entry_kind(const BnbContext *ctx, const CutWorkspace *work, int j, double *mult) {
  const double *lb = work->lb;
  if (j < 0 || j >= ctx->lpdata.nCols || lb[j] != 0.0) return 0;
  const BbIpData &ip = ctx->ipdata;
  if (rs_integer_col(ctx, j) && ip.semicontLower &&
      !(ip.intColFlags && (ip.intColFlags[j] & BB_COLF_NO_SEMICONT))) {
    const int least = ip.semicontLower[ip.colToInt[j]];
    // A least value of 1 says no more than integrality does, so such a column falls through to the
    // link test.
    if (least >= 2) {
      *mult = least;
      return 1;
    }
  }
  const double L = rs_link_coef(work, j);
  if (L > 0.0) {
    *mult = L;
    return 2;
  }
  return 0;
}

namespace {

// Turns the row's coefficients back to the row's own direction when the separation is
// left by an exception: the caller's row buffer goes on to the other separators.
struct DirectionRestore {
  double *a;
  int len;
  bool armed;
  ~DirectionRestore() {
    if (armed)
      for (int k = 0; k < len; ++k) a[k] = -a[k];
  }
};

int separate(BnbContext *ctx, TabChainRow *row, bool candidate, bool threshold) {
  const int len = row->length;
  CofrRow R;
  R.candidateRoute = candidate;
  R.thresholdRoute = threshold;
  R.ctx = ctx;
  R.n = len;
  R.ncols = row->n;
  R.indices = row->indices;
  // R.a and R.c point into the row's own buffers: the sign flips below change the caller's
  // coefficients, and the cut is built in place in cutCoefs.
  R.a = row->coefs;
  R.d = row->ranges;
  R.c = row->cutCoefs;
  R.t = 0.01;
  R.v = row->minViolation / 2.0;
  R.eps1 = std::max(1e-6, ctx->feas_tol);
  R.intTol = ctx->int_tol;
  R.zeroTol = ctx->zero_tol;
  R.y.assign(static_cast<size_t>(len), 0.0);
  R.integral.assign(static_cast<size_t>(len), 0);
  R.marked.assign(static_cast<size_t>(len), 0);
  R.kind.assign(static_cast<size_t>(len), 0);
  R.mult.assign(static_cast<size_t>(len), 0.0);
  const double *lb = row->work->lb;
  R.lb = lb;
  const bool leq = row->direction >= 0;
  double b = row->rhs;
  // A '<=' row is negated: 3y <= 7 becomes -3y >= -7. The vectors above are sized before this, so
  // a failed allocation there leaves the coefficients unflipped.
  if (leq) {
    for (int k = 0; k < len; ++k) R.a[k] = -R.a[k];
    b = -b;
  }
  DirectionRestore restore{R.a, len, leq};
  R.beta = b;
  double smallest = 0.0;
  for (int k = 0; k < len; ++k)
    if (R.a[k] != 0.0 && R.d[k] != 0.0) {
      const double m = std::fabs(R.a[k]);
      smallest = smallest == 0.0 ? m : std::min(smallest, m);
    }
  // The limit only grows with the row's scale: a smallest coefficient of 5 gives 5e8, one of 0.01
  // keeps 1e8.
  R.BIG = 1e8 * std::max(1.0, smallest);
  const double t = R.t;
  for (int k = 0; k < len; ++k) {
    const int j = R.indices[k];
    R.y[k] = rs_distance(R.ncols, j, row->x, row->slack, lb);
    R.integral[k] = rs_integer_valued(ctx, R.ncols, j, lb, R.d[k]);
    if (R.column(k)) R.kind[k] = static_cast<signed char>(cofr_entry_kind(ctx, row->work, j, &R.mult[k]));
    const double a = R.a[k], d = R.d[k], y = R.y[k];
    R.c[k] = 0.0;
    if (a == 0.0) continue;
    if (a < 0.0) {
      // Leaving out a negative term can only raise the left side, so the row stays valid with beta
      // unchanged.
      if (y < t || d >= 1e8 || std::fabs(a * d) >= R.BIG) continue;
      if (y < 10.0 * t) R.G += y;
      const double zz = d - y;
      if (d > R.BIG || zz <= 5.0 * t) {
        R.Snear += zz;
      } else {
        // Wmid gathers the weight of entries farther than 5t, so beta - Wmid is the right-hand
        // side once they are all fixed at the top; Wlow is the share within 10t, which cofr_relax
        // can add back.
        R.Wmid += std::fabs(a) * d;
        if (zz <= 10.0 * t) {
          R.Zlow += zz;
          R.Wlow += std::fabs(a) * d;
        }
      }
      R.c[k] = a;
      // Complementing puts y = d - z: with a = -3, d = 2 the term -3y becomes 3z - 6, and beta
      // rises by 6. The negative sign kept in c marks the entry as complemented.
      R.beta += std::fabs(a) * d;
    } else if (a * d >= R.BIG || y < d - t) {
      if (y <= 5.0 * t || d >= R.BIG) {
        R.Snear += y;
      } else {
        R.Wmid += a * d;
        if (y <= 10.0 * t) {
          R.Zlow += y;
          R.Wlow += a * d;
        }
      }
      R.c[k] = a;
    } else {
      // An entry within t of its top is replaced by its maximum: a = 3, d = 2 lowers beta by 6.
      // Its c stays 0 and it is not counted as live.
      R.beta -= a * d;
      if (d - y < 10.0 * t) R.G += d - y;
      continue;
    }
    ++R.cnt;
    if (R.integral[k]) ++R.icnt;
    const double w = R.weight(k);
    if (w >= 0.0) {
      R.M = std::max(R.M, w);
      if (R.z(k) > t) R.Mfrac = std::max(R.Mfrac, w);
    }
  }
  // The relaxation must come first: it clears entries and lowers beta and the counts, from which
  // the cut formation chooses between rounding and reduction.
  cofr_relax(R);
  int found = cofr_form_cut(R);
  // Back to the row's direction.
  double rhs = R.rho;
  // Disarmed before the flip by hand, or the destructor would negate the coefficients a second
  // time.
  restore.armed = false;
  if (leq) {
    for (int k = 0; k < len; ++k) {
      R.a[k] = -R.a[k];
      R.c[k] = -R.c[k];
    }
    rhs = -rhs;
  }
  if (!found) {
    *row->sense = 0;
    // The cut buffer may still hold working coefficients here; the zero sense is what tells the
    // caller there is no cut.
    return 0;
  }
  int sense = leq ? 1 : -1;
  // A cut whose largest coefficient equals a small beta is scaled to unit size.
  if (!R.rounded && !R.lifted && R.beta < 0.1 && R.beta > 0.0) {
    double big = 0.0;
    for (int k = 0; k < len; ++k) big = std::max(big, std::fabs(R.c[k]));
    // The exact comparison can hold because the reduction assigns beta itself to the coefficients
    // it cuts down. With beta = 0.05, such entries become 1 and the right-hand side is divided by
    // 0.05 as well.
    if (big == R.beta) {
      for (int k = 0; k < len; ++k) R.c[k] /= R.beta;
      rhs /= R.beta;
    }
  }
  *row->cutRhs = rhs;
  *row->sense = sense;
  return 1;
}

}  // namespace

int cofr_separate_row(BnbContext *ctx, TabChainRow *row) {
  return cofr_separate_row_routes(ctx, row, kCofrCandidateRoute, kCofrThresholdRoute);
}

int cofr_separate_row_routes(BnbContext *ctx, TabChainRow *row, bool candidate, bool threshold) {
  *row->sense = 0;
  if (!ctx || !row->work || !row->work->lb || row->length < 1) return 0;
  try {
    return separate(ctx, row, candidate, threshold);
  } catch (const std::bad_alloc &) {
    // No cut; the row's coefficients are back in their own direction.
    *row->sense = 0;
    return 0;
  }
}
