// Propagation of one column's bound change through its rows, as probing runs it after
// each tentative fixing: set rows fix their other members, switching rows close their
// switched columns, binary knapsack rows fix the binaries that no longer fit, and every
// other row tightens the bounds of its other columns by the single-row rule.  With the
// two-column dual step, the objective's pull on the column turns its one blocking
// two-column row into a bound on that row's other column.
#include <algorithm>
#include <cmath>

#include "mip/bb_context.h"
#include "mip/prop/col_access.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "model/model.h"

namespace {

int decode(int index) { return index >= 0 ? index : -1 - index; }

struct Prop {
  BnbContext *ctx;
  double *lb, *ub;
  const double *lbAct, *ubAct;

  BbLpData &lp() const { return ctx->lpdata; }
  BbIpData &ip() const { return ctx->ipdata; }
  int slot(int j) const { return ip().colToInt[j]; }
  void recompute_if_inexact(int r) const {
    BbLpData &d = lp();
    if ((d.rowFlags[r] & BB_ROW_INEXACT) && r < static_cast<int>(d.rowMatrix.size()))
      prop_activity_row_recompute(ctx->work_model, &d, lbAct ? lbAct : ctx->col_lb, ubAct ? ubAct : ctx->col_ub,
                                  ctx->row_rhs, ip().colToInt, ip().intLower, ip().intUpper, r);
  }
  void int_lower(int j, int v) const {
    const int k = slot(j);
    prop_int_lb_changed(&lp(), j, ip().intLower[k], v);
    ip().intLower[k] = v;
  }
  void int_upper(int j, int v) const {
    const int k = slot(j);
    prop_int_ub_changed(&lp(), j, ip().intUpper[k], v);
    ip().intUpper[k] = v;
  }
  void cont_lower(int j, double v) const {
    prop_lb_changed(&lp(), j, lb[j], v);
    lb[j] = v;
  }
  void cont_upper(int j, double v) const {
    prop_ub_changed(&lp(), j, ub[j], v);
    ub[j] = v;
  }
};

bool lo_finite(int v) { return v >= -2147483645; }
bool up_finite(int v) { return v < 2147483645; }

// The single-row rule for column k (coefficient b) in row r: the bounds the rest of
// the row leaves k from each side, when every other term is finite.
struct RowRule {
  bool haveUpper = false, haveLower = false;
  double upper = 0.0, lower = 0.0;
  bool upperFromMin = false, lowerFromMin = false;
};

RowRule single_row_rule(const Prop &P, int r, double b, double l, double u) {
  const BbLpData &d = P.lp();
  RowRule out;
  const int s = d.rowSense[r], T = d.termCount[r];
  const bool lf = l > -BB_ACT_INF, uf = u < BB_ACT_INF;
  if (s >= 0 && std::fabs(d.minResidual[r]) < 1e8) {
    double R = d.minResidual[r];
    int C = d.minCount[r];
    if (b < 0 && uf) { --C; R += b * u; }
    if (b > 0 && lf) { --C; R += b * l; }
    if (C == T - 1) {
      const double v = R / b;
      if (b > 0) { out.haveUpper = true; out.upper = v; out.upperFromMin = true; }
      else { out.haveLower = true; out.lower = v; out.lowerFromMin = true; }
    }
  }
  if (s <= 0 && std::fabs(d.maxResidual[r]) < 1e8) {
    double R = d.maxResidual[r];
    int C = d.maxCount[r];
    if (b > 0 && uf) { --C; R += b * u; }
    if (b < 0 && lf) { --C; R += b * l; }
    if (C == T - 1) {
      const double v = R / b;
      if (b > 0 && (!out.haveLower || v > out.lower)) { out.haveLower = true; out.lower = v; out.lowerFromMin = false; }
      if (b < 0 && (!out.haveUpper || v < out.upper)) { out.haveUpper = true; out.upper = v; out.upperFromMin = false; }
    }
  }
  return out;
}

// Set rows (classes 3, 15, 6): the column's literal up pushes every other member down.
int set_row_step(const Prop &P, int col, int r, double a, int cls, int *queue, int *count) {
  const BbLpData &d = P.lp();
  BbIpData &I = P.ip();
  const int kc = P.slot(col);
  if (kc < 0 || I.intLower[kc] != I.intUpper[kc]) return 0;
  const int v = I.intLower[kc];
  const int g = cls == ROWCLASS_SETPACK_COMP || d.rowSense[r] == BB_SENSE_G ? -1 : 1;
  if (!((v == 1 && a * g > 0) || (v == 0 && a * g < 0))) return 0;
  // A unit of a variable-upper-bound row pushes only the large member.
  const bool small = cls == ROWCLASS_BIN_VUB && std::fabs(a) < 1.5;
  for (const BbEntry &e : d.rowMatrix[r]) {
    const int z = decode(e.index), kz = P.slot(z);
    const double b = e.value;
    if (z == col || kz < 0 || b == 0.0 || (small && std::fabs(b) <= 1.5)) continue;
    if (I.intLower[kz] < I.intUpper[kz]) {
      if (g * b < 0) P.int_lower(z, I.intUpper[kz]);
      else P.int_upper(z, I.intLower[kz]);
      *count += 2;
      if (P.ctx->prelevel_tree & 128u) {
        const int c = prop_implied_fixings(P.ctx, z, queue);
        if (c < 0) return c;
        *count += c;
      }
    } else if (P.ctx->col_lb[z] != P.ctx->col_ub[z] &&
               ((I.intUpper[kz] == 0 && g * b < 0) || (I.intLower[kz] == 1 && g * b > 0))) {
      return -1;
    }
  }
  return 0;
}

// Switching rows (classes 7, 27, 19): the binary off closes every switched column.
int switch_row_step(const Prop &P, int col, int r, double a, int *count) {
  const BbLpData &d = P.lp();
  BbIpData &I = P.ip();
  const int kc = P.slot(col), s = d.rowSense[r];
  if (kc < 0 || !P.lb || !P.ub || P.ctx->col_lb[col] != 0.0 || P.ctx->col_ub[col] != 1.0 ||
      I.intLower[kc] != I.intUpper[kc])
    return 0;
  const int v = I.intLower[kc];
  if (!((a * s > 0 && v == 1) || (a * s < 0 && v == 0))) return 0;
  // The other columns are forced to 0 only when this binary is the row's switch: every
  // other entry pushes the row towards its bound, and with the binary at v no room is
  // left.  A column that became binary after the row was classed (a general integer
  // whose range shrank to [0, 1]) fails the test and closes nothing.
  const double room = s * (P.ctx->row_rhs[r] - a * v);
  if (room > P.ctx->feas_tol) return 0;
  for (const BbEntry &e : d.rowMatrix[r]) {
    const int z = decode(e.index);
    if (z != col && s * e.value < 0.0) return 0;
  }
  for (const BbEntry &e : d.rowMatrix[r]) {
    const int z = decode(e.index), kz = P.slot(z);
    if (z == col || e.value == 0.0) continue;
    if (kz < 0) {
      if (P.lb[z] > P.ctx->feas_tol) return -1;
      if (P.lb[z] == 0.0 && P.ub[z] != 0.0) {
        P.cont_upper(z, 0.0);
        *count += 1;
      }
    } else {
      if (I.intLower[kz] != 0) return -1;
      if (I.intUpper[kz] != 0) {
        P.int_upper(z, 0);
        *count += 1;
      }
    }
  }
  return 0;
}

// Binary knapsack rows (classes 2, 23): binaries that no longer fit are fixed.
int knapsack_step(const Prop &P, int col, int r, double a, int *count) {
  const BbLpData &d = P.lp();
  BbIpData &I = P.ip();
  const int kc = P.slot(col), s = d.rowSense[r];
  if (kc < 0) return 0;
  if (!(s == 0 || (a * s > 0 && I.intLower[kc] == 1) || (a * s < 0 && I.intUpper[kc] == 0))) return 0;
  const double itol = std::max(1e-5, P.ctx->int_tol);
  for (const BbEntry &e : d.rowMatrix[r]) {
    const int k = decode(e.index), kk = P.slot(k);
    const double b = e.value;
    if (k == col || kk < 0 || I.intLower[kk] >= I.intUpper[kk] || !(std::fabs(b) > 1e-8)) continue;
    const int T = d.termCount[r];
    for (int side = 0; side < 2; ++side) {
      if (I.intLower[kk] >= I.intUpper[kk]) break;
      const bool minSide = side == 0;
      if (minSide ? s < 0 : s > 0) continue;
      const double R = minSide ? d.minResidual[r] : d.maxResidual[r];
      // The side must be complete (an inequality's slack counts on the side it bounds).
      if (!(std::fabs(R) < 1e8) || (minSide ? d.minCount[r] : d.maxCount[r]) != T) continue;
      // On the minimum side a positive coefficient cannot go up, a negative one must
      // not stay down; the maximum side mirrors it.
      const bool toZero = minSide ? b > 0 : b < 0;
      const double v = toZero ? R / b : (R + b) / b;
      if (toZero && v < 1 - itol) {
        if (v < -itol) return -1;
        P.int_upper(k, 0);
        *count += 1;
      } else if (!toZero && v > itol) {
        if (v > 1 + itol) return -1;
        P.int_lower(k, 1);
        *count += 1;
      }
    }
  }
  return 0;
}

// General rows: the single-row rule tightens every other column of the row.
int general_row_step(const Prop &P, int col, int r, int maxColumnLength, int *count) {
  const BbLpData &d = P.lp();
  BbIpData &I = P.ip();
  const BnbContext *ctx = P.ctx;
  const double itol = std::max(1e-5, ctx->int_tol), ftol = std::max(1e-5, ctx->feas_tol);
  const double ft = ctx->feas_tol, zt = ctx->zero_tol;
  for (const BbEntry &e : d.rowMatrix[r]) {
    const int k = decode(e.index), kk = P.slot(k);
    const double b = e.value;
    if (k == col || !(std::fabs(b) > 1e-8)) continue;
    if (kk < 0) {
      if (!P.lb || !P.ub || P.lb[k] == P.ub[k]) continue;
      if (maxColumnLength > 0 && prop_col_length(&d, k) >= maxColumnLength) continue;
      const double l = P.lb[k], u = P.ub[k];
      const RowRule rr = single_row_rule(P, r, b, l, u);
      if (rr.haveUpper && rr.upper < u - ftol) {
        double v = rr.upper;
        if (rr.upperFromMin) {
          if (std::fabs(v - l) <= zt || (l - ftol <= v && v < l)) v = l;
          else if (v > -ftol && v < 0 && l < 0 && 0 < u) v = 0.0;
        }
        if (v < l - ft) return -1;
        P.cont_upper(k, std::max(v, l));
        *count += 1;
      }
      const double l2 = P.lb[k], u2 = P.ub[k];
      if (rr.haveLower && rr.lower > l2 + ftol) {
        double v = rr.lower;
        if (rr.lowerFromMin) {
          if (std::fabs(v - u2) <= zt || (u2 < v && v <= u2 + ftol)) v = u2;
          else if (v > 0 && v < ftol && l2 < 0 && 0 < u2) v = 0.0;
          if (v >= u2 + ftol) return -1;
        } else if (u2 < v - ft) {
          return -1;
        }
        P.cont_lower(k, std::min(v, u2));
        *count += 1;
      }
      continue;
    }
    if (I.intLower[kk] >= I.intUpper[kk]) continue;
    const int L = I.intLower[kk], U = I.intUpper[kk];
    const RowRule rr = single_row_rule(P, r, b, lo_finite(L) ? L : -1e30, up_finite(U) ? U : 1e30);
    int nl = L, nu = U;
    if (rr.haveLower && (!lo_finite(L) || rr.lower > L + itol) && rr.lower < 2147483645.0) {
      if (up_finite(U) && rr.lower > U + itol) return -1;
      nl = static_cast<int>(std::max(std::ceil(rr.lower - itol), -2147483645.0));
    }
    if (rr.haveUpper && (!up_finite(U) || rr.upper < U - itol) && rr.upper > -2147483645.0) {
      if (lo_finite(L) && rr.upper < L - itol) return -1;
      nu = static_cast<int>(std::min(std::floor(rr.upper + itol), 2147483644.0));
    }
    if (nl > nu) return -1;
    if (nl > L) { P.int_lower(k, nl); *count += 1; }
    if (nu < U) { P.int_upper(k, nu); *count += 1; }
  }
  return 0;
}

}  // namespace

int prop_propagate_column(int column, int direction, BnbContext *ctx, int *queue, double *lb,
                          double *ub, double *lbAct, double *ubAct, int maxColumnLength) {
  if (ctx->col_lb[column] == ctx->col_ub[column]) return 0;
  BbLpData &d = ctx->lpdata;
  BbIpData &I = ctx->ipdata;
  const Prop P{ctx, lb, ub, lbAct, ubAct};
  const int kc = I.colToInt[column];
  int count = 0;
  if ((ctx->prelevel_tree & 128u) && kc >= 0 && I.intLower[kc] == I.intUpper[kc]) {
    const int c = prop_implied_fixings(ctx, column, queue);
    if (c < 0) return c;
    count += c;
  }
  if (kc >= 0 && I.intLower[kc] < I.intUpper[kc] && ctx->congruence_coef && ctx->congruence_coef[column] >= 1) {
    int lo = I.intLower[kc], up = I.intUpper[kc];
    prop_round_bounds_to_divisor2(ctx, column, ctx->congruence_coef[column], ctx->congruence_modulus[column], &lo,
                                  &up);
    if (lo > up) return -1;
    if (lo > I.intLower[kc]) { P.int_lower(column, lo); ++count; }
    if (up < I.intUpper[kc]) { P.int_upper(column, up); ++count; }
  }
  if (ctx->prelevel_tree & 32u) {
    const int t = prop_two_column_dual(column, direction, ctx, lb, ub, lbAct, ubAct);
    if (t < 0) return -1;
    count += t;
  }
  std::vector<int> rows;
  std::vector<double> coefs;
  prop_col_terms(&d, column, &rows, &coefs);
  for (size_t t = 0; t < rows.size(); ++t) {
    const int r = rows[t];
    const double a = coefs[t];
    if (r < 0 || r >= d.nRows || r >= static_cast<int>(d.rowMatrix.size()) || a == 0.0) continue;
    const int s = d.rowSense[r];
    if (s == BB_SENSE_N || (d.rowFlags[r] & (BB_ROW_REMOVED | BB_ROW_NONLINEAR))) continue;
    P.recompute_if_inexact(r);
    int rc = 0;
    switch (d.rowClass[r]) {
      case ROWCLASS_SETPACK_COMP: case ROWCLASS_SETPACK: case ROWCLASS_BIN_VUB:
        rc = set_row_step(P, column, r, a, d.rowClass[r], queue, &count);
        break;
      case ROWCLASS_SWITCH: case ROWCLASS_SWITCH_LOOSE: case ROWCLASS_SWITCH_TIGHT:
        rc = switch_row_step(P, column, r, a, &count);
        break;
      case ROWCLASS_BIN_KNAP: case ROWCLASS_BIN_ONE_BIG:
        rc = knapsack_step(P, column, r, a, &count);
        break;
      case ROWCLASS_INT_GENERAL: case ROWCLASS_MIXED: case ROWCLASS_INT_CONT_MULTI:
      case ROWCLASS_MIXED_BIN: case ROWCLASS_VARBOUND: case ROWCLASS_INT_CONT_PAIR:
      case ROWCLASS_FORCING_BIN: case 21: {
        bool moved = s == 0;
        if (kc >= 0) {
          moved = moved || (a * s > 0 && I.intLower[kc] > ctx->col_lb[column]) ||
                  (a * s < 0 && I.intUpper[kc] < ctx->col_ub[column]);
        } else if (lb && ub) {
          moved = moved || (a * s > 0 && lb[column] > ctx->col_lb[column]) ||
                  (a * s < 0 && ub[column] < ctx->col_ub[column]);
        }
        if (moved) rc = general_row_step(P, column, r, maxColumnLength, &count);
        break;
      }
      default:
        break;
    }
    if (rc < 0) return rc;
  }
  return count;
}

int prop_two_column_dual(int column, int direction, BnbContext *ctx, double *lb, double *ub,
                         double *lbAct, double *ubAct) {
  BbLpData &d = ctx->lpdata;
  BbIpData &I = ctx->ipdata;
  const KXmodel w = ctx->work_model;
  const int kc = I.colToInt[column];
  if (kc < 0 || !w || !w->padC) return 0;
  // The argument rests on a constant objective pull: a column of a quadratic term, a
  // cone or the nonlinear pattern has none (its cost changes with its value).
  if (static_cast<size_t>(column) < d.colFlags.size() && (d.colFlags[column] & BB_COL_NONLINEAR)) return 0;
  const double itol = std::max(1e-4, ctx->int_tol), zt = ctx->zero_tol;
  const double c = w->padC[column] * d.objSign;
  int nPush = 0, nRelieve = 0, pushRow = -1, relieveRow = -1;
  double pushA = 0.0, relieveA = 0.0;
  bool bad = false;
  prop_for_column(&d, column, [&](int r, double a) {
    if (bad || a == 0.0 || (d.rowFlags[r] & BB_ROW_REMOVED) || d.rowSense[r] == BB_SENSE_N) return;
    if ((d.rowFlags[r] & BB_ROW_NONLINEAR) || d.rowSense[r] == BB_SENSE_E) {
      bad = true;
      return;
    }
    if (d.rowSense[r] * a > 0) { ++nPush; pushRow = r; pushA = a; }
    else { ++nRelieve; relieveRow = r; relieveA = a; }
  });
  if (bad) return 0;
  int r = -1;
  double a = 0.0, step = 0.0;
  if (c < -zt) {
    // The objective drives the column up and one row alone holds it.
    if (nPush != 1 || nRelieve < 1 || direction == 0 || !up_finite(I.intUpper[kc])) return 0;
    if (ctx->col_ub[column] < I.intUpper[kc] + 1.0) return 0;
    r = pushRow; a = pushA; step = I.intUpper[kc] + 1.0;
  } else if (c > zt) {
    if (nRelieve != 1 || nPush < 1 || direction != 0 || !lo_finite(I.intLower[kc])) return 0;
    if (ctx->col_lb[column] > I.intLower[kc] - 1.0) return 0;
    r = relieveRow; a = relieveA; step = I.intLower[kc] - 1.0;
  } else {
    return 0;
  }
  if (r >= static_cast<int>(d.rowMatrix.size()) || d.termCount[r] != 3) return 0;
  int k = -1;
  double bk = 0.0;
  for (const BbEntry &e : d.rowMatrix[r]) {
    const int z = decode(e.index);
    if (z != column && e.value != 0.0) { k = z; bk = e.value; }
  }
  if (k < 0) return 0;
  const int s = d.rowSense[r];
  const double a1 = s * a, b1 = s * bk;
  // Moving the column one step further would break the row, so the other column
  // stays strictly beyond v.
  const double v = (s * ctx->row_rhs[r] - a1 * step) / b1;
  const bool newLower = b1 > 0;
  const int kk = I.colToInt[k];
  if (kk >= 0) {
    const int L = I.intLower[kk], U = I.intUpper[kk];
    const bool integral = std::fabs(v - std::round(v)) <= zt;
    if (newLower) {
      if (!(v > -2147483645.0 && v < 2147483645.0)) return 0;
      const double t = integral ? std::round(v) + 1.0 : std::ceil(v - itol);
      if (lo_finite(L) && t <= L) return 0;
      if (up_finite(U) && t > U) return -1;
      prop_int_lb_changed(&d, k, L, static_cast<int>(t));
      I.intLower[kk] = static_cast<int>(t);
    } else {
      if (!(v > -2147483645.0 && v < 2147483645.0)) return 0;
      const double t = integral ? std::round(v) - 1.0 : std::floor(v + itol);
      if (up_finite(U) && t >= U) return 0;
      if (lo_finite(L) && t < L) return -1;
      prop_int_ub_changed(&d, k, U, static_cast<int>(t));
      I.intUpper[kk] = static_cast<int>(t);
    }
    return 1;
  }
  if (!lb || !ub) return 0;
  const double *la = lbAct ? lbAct : lb, *ua = ubAct ? ubAct : ub;
  const double ft = ctx->feas_tol;
  if (newLower) {
    if (!(v > -1000.0) || !(v > lb[k] + 1e-5)) return 0;
    const double other = ua[k];
    if (v > other + (std::fabs(other) + 1) * ft) return -1;
    const double nv = std::min(v, other);
    prop_lb_changed(&d, k, la[k], nv);
    lb[k] = nv;
    if (lbAct) lbAct[k] = nv;
  } else {
    if (!(v < 1000.0) || !(v < ub[k] - 1e-5)) return 0;
    const double other = la[k];
    if (v < other - (std::fabs(other) + 1) * ft) return -1;
    const double nv = std::max(v, other);
    prop_ub_changed(&d, k, ua[k], nv);
    ub[k] = nv;
    if (ubAct) ubAct[k] = nv;
  }
  return 1;
}
