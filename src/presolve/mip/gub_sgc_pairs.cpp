// The pair tables of the conflict-graph step: what a row holding x_j (coefficient a)
// and x_c (coefficient b) gives together with the relation bits B of the pair.  A set
// row or a cover row is read through the literal signs of the two columns; a general
// row through the room its other columns leave at their minimum (Smin) and maximum
// (Smax) activity.  Fixings are left pending for the driver; they end the scan of c's
// rows, as do rewritten rows and changed coefficients of general rows.
#include <algorithm>
#include <cmath>

#include "presolve/mip/gub_sgc.h"

namespace {

// The first relation bit present in the order 4, 8, 16, 2 (0 for none).
int first_bit(int B) {
  for (int b : {SGC_B4, SGC_B8, SGC_B16, SGC_B2})
    if (B & b) return b;
  return 0;
}

int live_entries(const MipPresolveCtx *ctx, int i) {
  int n = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(i)])
    n += e.value != 0.0 && ctx->colCount[static_cast<size_t>(e.index)] >= 0;
  return n;
}

// The literal of column k (stored coefficient v) leaves cover row i of orientation
// rho: a complemented literal, now false, moves its coefficient into the right-hand side.
void drop_literal(SgcRun *R, int i, int k, double v, int rho) {
  MipPresolveCtx *ctx = R->ctx;
  if (v * rho < 0) ctx->rhs[static_cast<size_t>(i)] -= v;
  mpre_set_coef(ctx, R->counts, i, k, 0.0);
  if (k == R->j) R->pos[static_cast<size_t>(i)] = 0;
  R->changed = R->removed = 1;
  sgc_touch(R);
}

void pair_row(SgcRun *R, int i, int c, double va, double vb, double rhs) {
  gub_row_make_pair_row(R->ctx, R->counts, i, R->j, c, va, vb, rhs);
  R->pos[static_cast<size_t>(i)] = 0;
  R->changed = R->removed = 1;
  sgc_touch(R);
}

}  // namespace

bool sgc_min_finite(const MpreRowAct &act) {
  return act.sense == MPRE_SENSE_G ? act.nlo == act.n - 1 : act.nlo == act.n;
}
bool sgc_max_finite(const MpreRowAct &act) {
  return act.sense == MPRE_SENSE_L ? act.nhi == act.n - 1 : act.nhi == act.n;
}

int sgc_set_row_pair(SgcRun *R, int, int c, double a, double b, int B, int rho) {
  const int j = R->j, sel = first_bit(B);
  const bool pj = a * rho > 0, pc = b * rho > 0;
  // Per line (x_j, x_c signs) the action of bits 4, 8, 16, 2: fix (column, value), a
  // flag, or the edge the row states.
  auto fix = [&](int k, double v) {
    sgc_pend_fix(R, k, v);
    return 1;
  };
  auto edge = [&](int bit) {
    R->edgeBit |= bit;
    return 0;
  };
  auto flag = [&](int kind) {
    sgc_flag(R, kind);
    return 0;
  };
  if (pj && pc) {  // at most one of x_j, x_c
    if (sel == SGC_B4) return fix(j, 0.0);
    if (sel == SGC_B8) return fix(c, 0.0);
    if (sel == SGC_B16) return flag(SGC_COMPLEMENT);
    if (sel == SGC_B2) return edge(SGC_B2);
  } else if (pj) {  // x_j <= x_c
    if (sel == SGC_B4) return edge(SGC_B4);
    if (sel == SGC_B8) return flag(SGC_EQUAL);
    if (sel == SGC_B16) return fix(c, 1.0);
    if (sel == SGC_B2) return fix(j, 0.0);
  } else if (!pc) {  // x_j + x_c >= 1
    if (sel == SGC_B4) return fix(c, 1.0);
    if (sel == SGC_B8) return fix(j, 1.0);
    if (sel == SGC_B16) return edge(SGC_B16);
    if (sel == SGC_B2) return flag(SGC_COMPLEMENT);
  } else {  // x_c <= x_j; the edge of bit 8 is the row's own and stays
    if (sel == SGC_B4) return flag(SGC_EQUAL);
    if (sel == SGC_B16) return fix(j, 1.0);
    if (sel == SGC_B2) return fix(c, 0.0);
  }
  return 0;
}

int sgc_cover_row_pair(SgcRun *R, int i, int c, double a, double b, int B, int rho) {
  const int j = R->j, sel = first_bit(B);
  const bool pj = a * rho > 0, pc = b * rho > 0;
  enum { NONE, DROP_J, DROP_C, PAIR } act = NONE;
  if (pj && pc) act = sel == SGC_B4 ? DROP_J : sel == SGC_B8 ? DROP_C : sel == SGC_B16 ? PAIR : NONE;
  else if (pj) act = sel == SGC_B8 ? PAIR : sel == SGC_B16 ? DROP_C : sel == SGC_B2 ? DROP_J : NONE;
  else if (!pc) act = sel == SGC_B4 ? DROP_C : sel == SGC_B8 ? DROP_J : sel == SGC_B2 ? PAIR : NONE;
  else act = sel == SGC_B4 ? PAIR : sel == SGC_B16 ? DROP_J : sel == SGC_B2 ? DROP_C : NONE;
  if (act == DROP_J) drop_literal(R, i, j, a, rho);
  else if (act == DROP_C) drop_literal(R, i, c, b, rho);
  else if (act == PAIR && live_entries(R->ctx, i) >= 3) {
    gub_row_keep_pair(R->ctx, R->counts, i, j, c, rho);
    R->pos[static_cast<size_t>(i)] = 0;
    R->changed = R->removed = 1;
    sgc_touch(R);
  }
  return 0;
}

int sgc_general_row_pair(SgcRun *R, int i, int c, double a, double b, int B) {
  MipPresolveCtx *ctx = R->ctx;
  MpreRowAct act;
  if (!mpre_row_act(ctx, i, &act) || act.sense == MPRE_SENSE_N) return 0;
  const bool fmin = sgc_min_finite(act), fmax = sgc_max_finite(act);
  const int s = act.sense;
  if ((s == MPRE_SENSE_L && !fmin) || (s == MPRE_SENSE_G && !fmax) || (s == MPRE_SENSE_E && !fmin && !fmax)) return 0;
  const int j = R->j;
  const double tau = R->tau, t10 = tau / 10.0;
  const double ap = std::max(a, 0.0), am = std::min(a, 0.0), bp = std::max(b, 0.0), bm = std::min(b, 0.0);
  const double Smin = act.rmin + am + bm, Smax = act.rmax + ap + bp;
  const double U = Smin + (std::fabs(Smin) + 10.0) * tau, L = Smax - (std::fabs(Smax) + 10.0) * tau;
  const bool le = s == MPRE_SENSE_L || (s == MPRE_SENSE_E && fmin);
  const bool ge = s == MPRE_SENSE_G || (s == MPRE_SENSE_E && fmax);
  // The tests on the other side: a <= row with a finite maximum, a >= row with a finite
  // minimum, never an equality.
  const bool otherLe = s == MPRE_SENSE_L && fmax, otherGe = s == MPRE_SENSE_G && fmin;
  auto fix = [&](int k, double v) {
    sgc_pend_fix(R, k, v);
    return 1;
  };
  auto pair = [&](double va, double vb, double r) {
    pair_row(R, i, c, va, vb, r);
    return 1;
  };
  auto leave = [&](int k) {
    mpre_set_coef(ctx, R->counts, i, k, 0.0);
    if (k == j) R->pos[static_cast<size_t>(i)] = 0;
    R->changed = R->removed = 1;
    sgc_touch(R);
    return 1;
  };
  if (B & SGC_B2) {  // x_j + x_c <= 1
    if (le) {
      if (a > U) return fix(j, 0.0);
      if (b > U) return fix(c, 0.0);
      if (Smin < -10.0 * tau) sgc_flag(R, SGC_COMPLEMENT);
      else if (otherLe && std::min(Smax - ap, Smax - bp) > t10) return pair(1.0, 1.0, 1.0);
    }
    if (ge) {
      if (a < L) return fix(j, 0.0);
      if (b < L) return fix(c, 0.0);
      if (Smax > 10.0 * tau) sgc_flag(R, SGC_COMPLEMENT);
      else if (otherGe && std::max(Smin - am, Smin - bm) < t10) return pair(1.0, 1.0, 1.0);
    }
  }
  if (B & SGC_B4) {  // x_j <= x_c
    if (le) {
      if (a + b > U) return fix(j, 0.0);
      if (Smin < -10.0 * tau) return fix(c, 1.0);
      if (otherLe && Smax - ap - b > -t10) {
        if (Smax > -t10) return pair(1.0, -1.0, 0.0);
        if (a < 0 && a < std::max(Smin + t10, 0.0)) return leave(j);
      }
    }
    if (ge) {
      if (a + b < L) return fix(j, 0.0);
      if (Smax > 10.0 * tau) return fix(c, 1.0);
      if (otherGe && Smin - am - b < t10) {
        if (Smin < t10) return pair(1.0, -1.0, 0.0);
        if (a > 0 && a > std::min(Smax - t10, 0.0)) return leave(j);
      }
    }
  }
  if (B & SGC_B8) {  // x_c <= x_j
    if (le) {
      if (a + b > U) return fix(c, 0.0);
      if (Smin < -10.0 * tau) return fix(j, 1.0);
      if (otherLe && Smax - a - bp > -t10) {
        if (Smax > -t10) return pair(-1.0, 1.0, 0.0);
        if (b < 0 && b < std::max(Smin + t10, 0.0)) return leave(c);
      }
    }
    if (ge) {
      if (a + b < L) return fix(c, 0.0);
      if (Smax > 10.0 * tau) return fix(j, 1.0);
      if (otherGe && Smin - a - bm < t10) {
        // The pair row here lets the scan of c's rows go on.
        if (Smin < t10) {
          pair(-1.0, 1.0, 0.0);
          return 0;
        }
        if (b > 0 && b > std::min(Smax - t10, 0.0)) return leave(c);
        // With x_j = 1 the row holds whatever x_c: x_c's coefficient only has to keep
        // it at x_c = 1, which d >= Smin - a does.
        const double d = std::max({Smin - a, Smax - a, Smax});
        if (d < (1.0 + tau) * b) {
          mpre_set_coef(ctx, R->counts, i, c, d);
          R->changed = 1;
          if (d == 0.0) R->removed = 1;
          sgc_touch(R);
          return 1;
        }
      }
    }
  }
  if (B & SGC_B16) {  // x_j + x_c >= 1
    if (le) {
      if (a > U) return fix(c, 1.0);
      if (b > U) return fix(j, 1.0);
      if (a + b > Smin + 10.0 * tau) sgc_flag(R, SGC_COMPLEMENT);
      else if (otherLe && std::min(Smax - ap - b, Smax - a - bp) > t10) return pair(-1.0, -1.0, -1.0);
    }
    if (ge) {
      if (a < L) return fix(c, 1.0);
      if (b < L) return fix(j, 1.0);
      if (a + b < Smax - 10.0 * tau) sgc_flag(R, SGC_COMPLEMENT);
      else if (otherGe && std::max(Smin - am - b, Smin - a - bm) < t10) return pair(-1.0, -1.0, -1.0);
    }
  }
  return 0;
}
