// Bound substitution of a base row: the continuous columns of a mixed row, and the
// integer columns with variable bounds, are replaced by simple bounds, by variable
// bounds on binary partners or by the definition of the column through a two-column
// row, always on the side that keeps the row valid in its less-or-equal reading.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cuts/vbound.h"
#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"
#include "mip/sep/sep_pending.h"

using flowsep::View;

namespace {

struct Rewrite {
  const View &v;
  int *cols;
  double *coefs;
  double *rhs;
  const double *x;
  std::vector<int> &pos;
  int count = 0;

  Rewrite(const View &view, int *c, double *a, double *b, const double *pt, std::vector<int> &p)
      : v(view), cols(c), coefs(a), rhs(b), x(pt), pos(p) {}

  // Column j with coefficient a joins the new row (added to its entry when present).
  void keep(int j, double a) {
    if (pos[static_cast<size_t>(j)] >= 0) {
      coefs[pos[static_cast<size_t>(j)]] += a;
      return;
    }
    pos[static_cast<size_t>(j)] = count;
    cols[count] = j;
    coefs[count] = a;
    ++count;
  }
  void append_slack(int j, double a) {
    cols[count] = j;
    coefs[count] = a;
    ++count;
  }
  // a x_j replaced by a c val(lit): the partner's coefficient gains a c, or for a
  // complemented partner the right-hand side and the coefficient lose a c.
  void substitute_link(int lit, double a, double c) {
    const int k = v.literal_column(lit);
    if (lit <= v.n) {
      keep(k, a * c);
    } else {
      *rhs -= a * c;
      keep(k, -a * c);
    }
  }
  void clear_marks() {
    for (int i = 0; i < count; ++i)
      if (cols[i] < v.n) pos[static_cast<size_t>(cols[i])] = -1;
  }
};

bool bit2(const View &v, int j) { return (v.w->colMark[j] & CUT_VB_COEF_UPPER) != 0; }
bool bit4(const View &v, int j) { return (v.w->colMark[j] & CUT_VB_INT_LOWER) != 0; }
double vlb_coef(const View &v, int j) { return v.w->vlbCoef ? v.w->vlbCoef[j] : 0.0; }
double vub_coef(const View &v, int j) { return v.w->vubCoef ? v.w->vubCoef[j] : 0.0; }

// A variable upper bound on partner column k (coefficient held) whose partner has a
// cost and stands in no other row: the column may leave the row at no loss.
bool free_cost_link(const View &v, int j) {
  const int up = v.w->vubLiteral[j];
  if (!(up >= 1 && up <= v.n) || !bit2(v, j)) return false;
  const int k = up - 1;
  const double c = v.ctx->work_model->padC ? v.ctx->work_model->padC[k] : 0.0;
  if (!(v.lp.objSign * c > v.zeroTol)) return false;
  int len = 0;
  v.for_column(k, [&](int, double a) { len += a != 0.0; });
  return len == 1;
}

// The definition of x_j through the two-column row r on the side the term needs
// (needUpper: an upper bound of x_j).  0 substituted or kept, -1 the link failed.
int two_column(Rewrite &rw, int r, int j, double a, bool needUpper) {
  const View &v = rw.v;
  if (r < 0 || r >= v.m) return -1;
  int freeCount = 0, k = -1;
  double arj = 0.0, ark = 0.0;
  for (const BbEntry &e : v.lp.rowMatrix[static_cast<size_t>(r)]) {
    if (e.index < 0 || e.index >= v.n || e.value == 0.0 || v.fixed(e.index)) continue;
    ++freeCount;
    if (e.index == j) arj = e.value;
    else k = e.index, ark = e.value;
  }
  if (freeCount == 1 && arj != 0.0) {
    rw.keep(j, a);
    return 0;
  }
  if (freeCount != 2 || arj == 0.0 || k < 0) return -1;
  // The row bounds x_j from above when its sense times a_rj is positive, from below
  // when negative; an equality both ways.  A row that bounds the other side leaves the
  // column in place.
  const int sigma = v.row_sense(r);
  if (sigma != 0 && ((sigma * arj > 0.0) != needUpper)) {
    rw.keep(j, a);
    return 0;
  }
  *rw.rhs -= a * v.row_rhs(r) / arj;
  rw.keep(k, -a * ark / arj);
  return 0;
}

int substitute(BnbContext *ctx, CutWorkspace *work, int *count, int s, int *cols, double *coefs, double *rhs,
               const double *x, int *positions, bool second, int mode, bool loosenFlag) {
  if (!ctx || !work || !count || !cols || !coefs || !rhs || !x || *count <= 0) return -1;
  if (!work->vlbLiteral || !work->vubLiteral || !work->colMark) return -1;
  View v(ctx, work);
  const int n = v.n, len = *count;
  const double tA = std::fmax(1e-4, v.intTol), tB = std::fmax(1e-5, v.feasTol);
  const int fail = s > 0 ? 2 : 3;
  const int *vlb = work->vlbLiteral, *vub = work->vubLiteral;
  const double *lb = v.lb, *ub = v.ub;

  // Check pass.
  int kept = 0, simple = 0, freeCost = 0;
  bool fixedSeen = false, slackSeen = false;
  double act = 0.0;
  for (int i = 0; i < len; ++i) {
    const int j = cols[i];
    const double a = coefs[i];
    if (j >= n) {
      ++kept;
      slackSeen = true;
      continue;
    }
    if (v.fixed(j)) {
      fixedSeen = true;
      continue;
    }
    act += a * x[j];
    const double d = s * a;
    const int lo = vlb[j], up = vub[j];
    if ((v.integer(j) && !lo && !up) || (lo && up)) {
      ++kept;
      continue;
    }
    if (!lo && !up) {
      ++simple;
      if (d <= 0.0 ? !(ub[j] < 1e8) : !(lb[j] > -1e8)) return fail;
      continue;
    }
    if (second && mode == 2 && d > 0.0 && !lo && free_cost_link(v, j)) {
      ++kept;
      ++freeCost;
      continue;
    }
    if (d < 0.0 && up && !lo) {
      if (!bit2(v, j)) {
        if (!(ub[j] < 1e28)) return fail;
      } else if (vub_coef(v, j) == 0.0) {
        return fail;
      }
      ++kept;
      continue;
    }
    if (d > 0.0 && lo && !up) {
      if (lb[j] > -1e28) {
        if (!bit4(v, j) && vlb_coef(v, j) == 0.0) return fail;
      } else if (!bit4(v, j)) {
        return fail;
      }
      ++kept;
      continue;
    }
    ++simple;
  }
  if (kept == 0) return 2;
  if (simple == 0 && !fixedSeen && kept == len) return -1;
  if (!slackSeen && (*rhs - act) * s < -tB) return -1;
  if (second && mode == 2 && freeCost == 0) return -1;

  // Rewrite pass.
  std::vector<int> &pos = flowsep::scratch(ctx).colPos;
  (void)positions;
  Rewrite rw(v, cols, coefs, rhs, x, pos);
  bool loosened = false;
  auto cleanup_fail = [&]() {
    rw.clear_marks();
    *count = 0;
    *rhs = 0.0;
    return 2;
  };
  for (int i = 0; i < len; ++i) {
    const int j = cols[i];
    const double a = coefs[i];
    if (j >= n) {
      rw.append_slack(j, a);
      continue;
    }
    if (v.fixed(j)) {
      // The row as given holds the fixed column's share: it moves to the right-hand side.
      *rhs -= a * lb[j];
      continue;
    }
    const double d = s * a, xj = x[j], l = lb[j], u = ub[j];
    const int lo = vlb[j], up = vub[j];
    if (v.integer(j) && !lo && !up) {
      rw.keep(j, a);
      continue;
    }
    if (d > 0.0 && lo < 0) {
      if (two_column(rw, -lo - 1, j, a, false) < 0) return cleanup_fail();
      continue;
    }
    if (d < 0.0 && up < 0) {
      if (two_column(rw, -up - 1, j, a, true) < 0) return cleanup_fail();
      continue;
    }
    if (d > 0.0 && lo > 0) {
      // The variable lower bound x_j >= c val(lo).
      const int k = v.literal_column(lo);
      const double c = vlb_coef(v, j), val = v.literal_value(lo, x);
      const bool partnerFixed = k < 0 || v.fixed(k);
      const double vv = c * val;
      bool sub;
      if (!second) sub = xj >= vv - tB && !partnerFixed;
      else sub = xj >= vv - tB && !partnerFixed && (mode != 1 || xj <= vv + tB);
      if (k >= 0 && sub) {
        rw.substitute_link(lo, a, c);
      } else if (l <= -1e8 || (xj > l + tB && (second ? mode == 1 : mode == 0))) {
        rw.keep(j, a);
      } else {
        if (!second && mode == 1 && xj > l + tB) loosened = true;
        *rhs -= a * l;
      }
      if (second && mode == 1 && xj > vv + tB) loosened = true;
      continue;
    }
    if (d < 0.0 && up > 0) {
      // The variable upper bound x_j <= c val(up).
      const int k = v.literal_column(up);
      const double c = bit2(v, j) && vub_coef(v, j) != 0.0 ? vub_coef(v, j) : u;
      const double val = v.literal_value(up, x);
      const bool partnerFixed = k < 0 || v.fixed(k);
      const double vv = c * val;
      bool sub;
      if (!second) sub = (xj <= vv + tB && !partnerFixed) || c >= 1e30;
      else sub = !(((xj > vv + tB || partnerFixed) && c < 1e30) || (mode == 1 && xj < vv - tB));
      // A link without a usable coefficient is never substituted.
      if (k < 0 || !(std::fabs(c) < 1e28)) sub = false;
      if (sub) {
        rw.substitute_link(up, a, c);
      } else if (!second) {
        if (u >= 1e8 || (mode == 0 && xj < u - tB)) {
          rw.keep(j, a);
        } else {
          if (mode == 1 && xj < u - tB) loosened = true;
          *rhs -= a * u;
        }
      } else {
        if (u < 1e8 && (xj >= u - tB || mode != 1)) *rhs -= a * u;
        else rw.keep(j, a);
      }
      if (second && mode == 1 && xj < vv - tB) loosened = true;
      continue;
    }
    if (d > 0.0 && up && !bit2(v, j)) {
      // Only an upper link: x_j >= ub (val - 1) with the partner near its upper bound
      // in mode 1 (valid for a column that is never negative), else the lower bound.
      const int k = v.literal_column(up);
      if (k >= 0 && mode == 1 && l >= 0.0 && u < 1e28) {
        const double val = v.literal_value(up, x);
        if (xj <= u * val + tB && ub[k] <= 1.0 && val >= ub[k] - tA && !v.fixed(k)) {
          if (up <= n) {
            *rhs += a * u;
            rw.keep(k, a * u);
          } else {
            rw.keep(k, -a * u);
          }
          continue;
        }
      }
      if (l <= -1e28) rw.keep(j, a);
      else *rhs -= a * l;
      continue;
    }
    if (d > 0.0) {
      // No variable bound on the needed side (no link, or an upper link with its own
      // coefficient).
      if (second && mode == 2 && !lo && free_cost_link(v, j) && l >= 0.0) continue;
      if (l <= -1e28) {
        rw.keep(j, a);
      } else if (!second) {
        if (xj > l + tB) rw.keep(j, a);
        else *rhs -= a * l;
      } else if (mode == 1 && xj > l + tB) {
        loosened = true;
        rw.keep(j, a);
      } else {
        *rhs -= a * l;
      }
      continue;
    }
    if (d < 0.0) {
      if (u >= 1e28) {
        rw.keep(j, a);
      } else if (!second) {
        if (xj < u - tB) rw.keep(j, a);
        else *rhs -= a * u;
      } else if (mode == 1 && xj < u - tB) {
        loosened = true;
        rw.keep(j, a);
      } else {
        *rhs -= a * u;
      }
      continue;
    }
    rw.keep(j, a);  // a zero coefficient: removed below
  }

  // Final pass.
  rw.clear_marks();
  int k = 0;
  for (int i = 0; i < rw.count; ++i) {
    if (!(std::fabs(coefs[i]) > v.zeroTol)) continue;
    cols[k] = cols[i];
    coefs[k] = coefs[i];
    ++k;
  }
  double smallest = 1e300, R = s * *rhs;
  bool unbounded = false;
  for (int i = 0; i < k; ++i) {
    const int j = cols[i];
    const double d = s * coefs[i];
    smallest = std::fmin(smallest, std::fabs(coefs[i]));
    const double l = v.term_lb(j), u = j < n ? ub[j] : 1e30;
    if (l <= -1e8) unbounded = true;
    else if (l != 0.0) R -= d * l;
    if (d < 0.0) {
      if (j >= n || u >= 1e8) unbounded = true;
      else R -= d * u;
    }
  }
  if (!unbounded && R >= 1.0) {
    if (second) R = std::fmin(R, 1e6);
    const double theta = std::fmin(1e-4, 1e-8 * R);
    const double dropAt = second ? std::fmin(1e-4, 1e-6 * R) : theta;
    if (smallest <= theta) {
      int q = 0;
      for (int i = 0; i < k; ++i) {
        const int j = cols[i];
        const double a = coefs[i];
        if (j < n) {
          const double range = (lb[j] < -1e8 || ub[j] >= 1e8) ? 1e30 : ub[j] - lb[j];
          if (range <= 1e8 && std::fabs(a) * std::fmax(0.1, range) <= dropAt) {
            *rhs -= s * a > 0.0 ? a * lb[j] : a * ub[j];
            continue;
          }
        }
        cols[q] = j;
        coefs[q] = a;
        ++q;
      }
      k = q;
    }
  }
  if (mode == 1 && !loosened && (second || loosenFlag)) {
    *count = 0;
    return -1;
  }
  *count = k;
  return 0;
}

}  // namespace

int flow_check_flow_row(BnbContext *ctx, CutWorkspace *work, int *count, int orientation, int, int *cols,
                        double *coefs, double *rhs, const double *x, int *positions, int mode, int loosen) {
  return substitute(ctx, work, count, orientation < 0 ? -1 : 1, cols, coefs, rhs, x, positions, false,
                    mode == 1 ? 1 : 0, loosen != 0);
}

int flow_check_flow_row2(BnbContext *ctx, CutWorkspace *work, int *count, int orientation, int, int *cols,
                         double *coefs, double *rhs, const double *x, int *positions, int mode) {
  return substitute(ctx, work, count, orientation < 0 ? -1 : 1, cols, coefs, rhs, x, positions, true,
                    mode < 0 || mode > 2 ? 0 : mode, true);
}

// The row cut pass's form: attempt a runs mode a (the first routine with the loosening
// flag a).  A row that is not rewritten is emptied, since the pass has separated it as
// it stands already.
int flow_check_flow_row(BnbContext *ctx, CutWorkspace *work, int *length, int direction, int row, int *indices,
                        double *coefs, double *rhs, const double *x, int attempt) {
  const int a = attempt != 0 ? 1 : 0;
  const int got = flow_check_flow_row(ctx, work, length, direction, row, indices, coefs, rhs, x, nullptr, a, a);
  if (got != 0) *length = 0;
  return got;
}

int flow_check_flow_row2(BnbContext *ctx, CutWorkspace *work, int *length, int direction, int row, int *indices,
                         double *coefs, double *rhs, const double *x, int attempt) {
  const int got = flow_check_flow_row2(ctx, work, length, direction, row, indices, coefs, rhs, x, nullptr,
                                       attempt != 0 ? 1 : 0);
  if (got != 0) *length = 0;
  return got;
}
