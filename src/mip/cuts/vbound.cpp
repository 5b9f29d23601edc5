// The full build of the variable bounds: the rules by row class, the activity rule,
// two-column flow rows, propagation, then scores and the separation row order.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "mip/cuts/vbound_internal.h"
#include "runtime/mem.h"

using cutvb::View;

namespace {

// The first two non-fixed columns of row r (-1 when missing) with their coefficients.
struct Pair {
  int j1 = -1, j2 = -1;
  double a1 = 0.0, a2 = 0.0;
};

Pair first_two(const View &v, int r) {
  Pair p;
  for (const BbEntry &e : v.lp.rowMatrix[r]) {
    if (v.fixed(e.index) || e.value == 0.0) continue;
    if (p.j1 < 0) {
      p.j1 = e.index;
      p.a1 = e.value;
    } else {
      p.j2 = e.index;
      p.a2 = e.value;
      break;
    }
  }
  return p;
}

// A two-column row r read as z (the column that passes zFirst, else the second) and y:
// the coefficients, the coefficients signed by the row's sense and the right-hand side.
// False when the row has fewer than two non-fixed columns.
struct TwoColumns {
  int z = -1, y = -1;
  double az = 0.0, ay = 0.0, tz = 0.0, ty = 0.0, b = 0.0;
};

bool two_columns(const View &v, int r, bool (View::*zFirst)(int) const, TwoColumns *t) {
  const Pair p = first_two(v, r);
  if (p.j2 < 0) return false;
  t->z = p.j1;
  t->y = p.j2;
  t->az = p.a1;
  t->ay = p.a2;
  if (!(v.*zFirst)(t->z)) {
    std::swap(t->z, t->y);
    std::swap(t->az, t->ay);
  }
  const double s = v.s_of(r);
  t->tz = s * t->az;
  t->ty = s * t->ay;
  t->b = v.b(r);
  return true;
}

double cost_of(const View &v, int j) {
  KXmodel md = v.ctx->work_model;
  return md && md->padC ? md->padC[j] : 0.0;
}

struct Rules {
  View &v;
  bool lowerCoef = false, upperCoef = false;  // a rule produced a coefficient bound

  void class12(int r, bool node) {
    CutWorkspace *w = v.w;
    TwoColumns t;
    if (!two_columns(v, r, &View::binary, &t)) return;
    const int z = t.z, y = t.y;
    const double az = t.az, ay = t.ay, tz = t.tz, ty = t.ty, b = t.b;
    const int n = v.n;
    if (std::fabs(b) <= v.feasTol && tz < 0 && ty > 0 && v.ub[y] < 1e28 &&
        v.ub[y] + (az - b) / ay < v.zeroTol) {
      if (!node) w->rowLiteral[r] = z + 1;
      v.offer_upper(y, z + 1, v.x[z], 0);
      if (!node && v.column_length(z) == 1 && v.integer(y) && v.lb[y] == 0.0 && w->vlbLiteral[y] == 0 &&
          v.lp.objSign * cost_of(v, z) > 0 && w->vlbCoef) {
        w->vlbCoef[y] = 1.0;
        w->vlbLiteral[y] = z + 1;
        lowerCoef = true;
      }
      return;
    }
    if (std::fabs(b - az) <= v.feasTol && tz > 0 && ty > 0 && v.ub[y] < 1e8 &&
        v.ub[y] - b / ay < v.zeroTol) {
      if (!node) w->rowLiteral[r] = n + z + 1;
      v.offer_upper(y, n + z + 1, 1.0 - v.x[z], 0);
      return;
    }
    if (b == 0.0 && tz > 0 && ty < 0 && v.lb[y] > -1e28 && (b - az * v.lb[z]) / ay >= v.lb[y]) {
      if (v.lb[z] == 0.0 && w->vlbCoef && !node) {
        w->colMark[y] &= static_cast<unsigned char>(~CUT_VB_INT_LOWER);
        w->vlbCoef[y] = -az / ay;
        w->vlbLiteral[y] = z + 1;
        lowerCoef = true;
      } else if (node) {
        w->vlbLiteral[y] = v.lb[z] == 0.0 ? z + 1 : -(r + 1);
      } else if (w->vlbLiteral[y] < 1) {
        w->vlbLiteral[y] = -(r + 1);
      }
      return;
    }
    if (v.integer(y)) return;
    if (tz < 0 && ty > 0) {
      if (w->vubLiteral[y] <= 0) w->vubLiteral[y] = -(r + 1);
    } else if (tz > 0 && ty < 0) {
      if (node || w->vlbLiteral[y] <= 0) w->vlbLiteral[y] = -(r + 1);
    } else if (tz < 0 && ty < 0 && v.lb[y] == 0.0 && v.ub[y] == 1.0 && std::fabs(b - az) < v.zeroTol &&
               (w->vlbCoef || node)) {
      // y >= (a_z / a_y)(1 - x_z): the positive coefficient that the row implies.
      w->colMark[y] &= static_cast<unsigned char>(~CUT_VB_INT_LOWER);
      w->vlbLiteral[y] = n + z + 1;
      if (w->vlbCoef && !node) {
        w->vlbCoef[y] = az / ay;
        lowerCoef = true;
      }
    }
  }

  void class17(int r) {
    CutWorkspace *w = v.w;
    TwoColumns t;
    if (!two_columns(v, r, &View::integer, &t)) return;
    const int z = t.z, y = t.y;
    const double az = t.az, ay = t.ay, tz = t.tz, ty = t.ty, b = t.b;
    const double q = std::fabs(az / ay);
    if (b == 0.0 && w->vubCoef && tz < 0 && ty > 0 && v.lb[z] == 0.0 && v.lb[y] == 0.0 && q < 1e8) {
      w->rowMark[r] |= CUT_VB_ROW_COEF;
      if (v.offer_upper_coef(y, z, q)) upperCoef = true;
    } else if (tz > 0 && ty < 0 && q < 1e8 && v.lb[y] > -1e28 && (b - v.lb[z] * az) / ay >= v.lb[y]) {
      if (w->vlbLiteral[y] < 1) w->vlbLiteral[y] = -(r + 1);
    }
  }

  // Classes 19, 27, 20: several columns switched by one binary.
  void switched(int r, bool writeRowFields) {
    CutWorkspace *w = v.w;
    const int sense = v.lp.rowSense[r];
    if (sense != BB_SENSE_L && sense != BB_SENSE_G) return;
    const auto &row = v.lp.rowMatrix[r];
    int z = -1, pos = -1;
    double az = 0.0;
    for (size_t q = 0; q < row.size(); ++q)
      if (v.binary(row[q].index)) {
        z = row[q].index;
        az = row[q].value;
        pos = static_cast<int>(q);
        break;
      }
    if (z < 0) return;
    const double s = v.s_of(r), t = s * az, b = v.b(r);
    int lit;
    double lambda;
    if (t <= 0 && std::fabs(b) < v.zeroTol) {
      lit = z + 1;
      lambda = v.x[z];
    } else if (t > 0 && std::fabs(b - az) < v.zeroTol) {
      lit = v.n + z + 1;
      lambda = 1.0 - v.x[z];
    } else {
      return;
    }
    bool unit = true;
    if (writeRowFields) {
      w->rowLiteral[r] = z + 1;
      w->rowBinaryPos[r] = pos + 1;
    }
    for (size_t q = 0; q < row.size(); ++q) {
      const int k = row[q].index;
      if (k == z) continue;
      if (s * row[q].value != 1.0) unit = false;
      if (v.fixed(k) || !(v.ub[k] < 1e8)) continue;
      v.offer_upper(k, lit, lambda, v.cls(r) == 27 ? r + 1 : 0, !writeRowFields);
    }
    if (writeRowFields && unit) w->rowBinaryPos[r] = -w->rowBinaryPos[r];
  }

  void class8(int r) {
    CutWorkspace *w = v.w;
    if (!w->vlbCoef) return;
    const double s = v.s_of(r);
    double bp = v.b(r), az = 0.0, ay = 0.0;
    int z = -1, y = -1;
    for (const BbEntry &e : v.lp.rowMatrix[r]) {
      const int k = e.index;
      if (v.fixed(k)) continue;
      if (v.lb[k] < -1e6) return;
      if (v.binary(k)) {
        if (z >= 0) return;
        z = k;
        az = e.value;
        continue;
      }
      if (v.lb[k] != 0.0) bp -= e.value * v.lb[k];
      if (s * e.value <= 0) {
        if (y >= 0 || v.lb[k] != 0.0) return;
        y = k;
        ay = e.value;
      }
    }
    if (z < 0 || y < 0) return;
    const double g = s * bp, h = s * az, kp = -s * ay;
    if (!((h - g > 0.01 && h - g > 0.01 * kp && kp > 0.01) || (h < 0 && -g > 0.01))) return;
    if (h > 0) {
      const double q = (h - g) / kp;
      const int cur = w->vlbLiteral[y];
      if (cur >= 1 && cur <= v.n && !(v.x[z] * q > w->vlbCoef[y] * v.x[cur - 1])) return;
      w->vlbCoef[y] = q;
      w->vlbLiteral[y] = z + 1;
      lowerCoef = true;
    } else if (w->vlbLiteral[y] == 0) {
      w->vlbCoef[y] = -g / kp;
      w->vlbLiteral[y] = v.n + z + 1;
      lowerCoef = true;
    }
  }

  // Continuous and integer columns against one general integer.
  void class33(int r) {
    CutWorkspace *w = v.w;
    if (!w->vubCoef && !w->vlbCoef) return;
    struct Side {
      int gen = 0, cont = 0, total = 0, last = -1;
      double lastAbs = 0.0;
    } side[2];  // 0 positive, 1 negative
    double sp = v.lp.rowSense[r] < 0 ? -1.0 : 1.0;
    for (const BbEntry &e : v.lp.rowMatrix[r]) {
      const int j = e.index;
      if (v.fixed(j)) continue;
      if (v.lb[j] != 0.0) return;  // a shifted column: the bounds below would not hold
      Side &sd = side[sp * e.value > 0 ? 0 : 1];
      if (v.general(j)) ++sd.gen;
      if (!v.integer(j)) ++sd.cont;
      ++sd.total;
      sd.last = j;
      sd.lastAbs = std::fabs(e.value);
    }
    bool upper = true;
    if (v.lp.rowSense[r] == BB_SENSE_E) {
      if (side[1].gen == 0) {
        upper = false;
      } else if (side[1].cont == 0 && (side[0].gen > 0 || side[0].cont > 0)) {
        std::swap(side[0], side[1]);
        sp = -sp;
      }
    }
    if (!(std::fabs(v.b(r)) < v.zeroTol)) return;
    const Side &pos = side[0], &neg = side[1];
    if (upper && w->vubCoef && neg.total == 1 && neg.gen == 1 && (pos.cont >= 1 || pos.gen >= 2)) {
      const int wcol = neg.last;
      for (const BbEntry &e : v.lp.rowMatrix[r]) {
        const int j = e.index;
        if (v.fixed(j) || !(sp * e.value > 0) || (v.integer(j) && v.ub[j] - v.lb[j] <= 1.5)) continue;
        w->rowMark[r] |= CUT_VB_ROW_COEF;
        if (v.offer_upper_coef(j, wcol, neg.lastAbs / std::fabs(e.value))) upperCoef = true;
      }
    }
    // The lower bound y >= (a_w / a_y) w holds for a single column on the other side.
    if (w->vlbCoef && pos.total == 1 && pos.gen == 1 && neg.total == 1 && neg.cont + neg.gen >= 1) {
      const int wcol = pos.last;
      for (const BbEntry &e : v.lp.rowMatrix[r]) {
        const int j = e.index;
        if (v.fixed(j) || !(sp * e.value < 0) || (v.integer(j) && v.ub[j] - v.lb[j] <= 1.5)) continue;
        w->rowMark[r] |= CUT_VB_ROW_COEF;
        if (w->vlbLiteral[j] < 1) {
          w->vlbCoef[j] = pos.lastAbs / std::fabs(e.value);
          w->vlbLiteral[j] = wcol + 1;
          w->colMark[j] |= CUT_VB_INT_LOWER;
          lowerCoef = true;
        }
      }
    }
  }

  void activity(int r) {
    const BbLpData &lp = v.lp;
    if (lp.rowFlags[r] & 2u) return;  // inexact activity: no switch is read from it
    if (static_cast<int>(lp.termCount.size()) <= r || static_cast<int>(lp.minResidual.size()) <= r)
      return;
    const int F = lp.termCount[r], sense = lp.rowSense[r];
    const bool side1 = lp.minCount[r] == F && (sense == BB_SENSE_L || sense == BB_SENSE_E);
    const bool side2 = lp.maxCount[r] == F && (sense == BB_SENSE_G || sense == BB_SENSE_E);
    if (!side1 && !side2) return;
    const double RL = lp.minResidual[r], RU = lp.maxResidual[r];
    struct Switch {
      int lit;
      int dir;
    };
    std::vector<Switch> sw;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int z = e.index;
      if (!v.binary(z)) continue;
      const double a = e.value;
      if (side1 && a > 0 && std::fabs(a - RL) < v.zeroTol) {
        sw.push_back({v.n + z + 1, 1});
        v.w->rowLiteral[r] = -(z + 1);
      } else if (side1 && a < 0 && std::fabs(RL) < v.zeroTol) {
        sw.push_back({z + 1, 1});
        v.w->rowLiteral[r] = z + 1;
      } else if (sw.empty() && side2 && a < 0 && std::fabs(RU - a) < v.zeroTol) {
        sw.push_back({v.n + z + 1, -1});
        v.w->rowLiteral[r] = -(z + 1);
      } else if (sw.empty() && side2 && a > 0 && std::fabs(RU) < v.zeroTol) {
        sw.push_back({z + 1, -1});
        v.w->rowLiteral[r] = z + 1;
      }
    }
    for (const Switch &s : sw) {
      const int z = s.lit > v.n ? s.lit - v.n - 1 : s.lit - 1;
      const double lambda = v.val(s.lit);
      for (const BbEntry &e : lp.rowMatrix[r]) {
        const int k = e.index;
        if (k == z || v.fixed(k) || !(v.ub[k] < 1e8) || v.lb[k] != 0.0) continue;
        if (v.binary(k) || (v.integer(k) && v.ub[k] == 1.0)) continue;
        if (s.dir * e.value > 0) v.offer_upper(k, s.lit, lambda, 0);
      }
    }
  }
};

// Kind of row r for the separation order (0 none, 1 flow, 2 other, 3 bound, -1 never).
signed char row_kind(const View &v, int r, int N, int B, bool *flowFirst) {
  if (N < 1) return 0;
  const int c = v.cls(r);
  const bool two = c == 12 || c == 17 || c == 7 || c == 27 || c == 19 || c == 20;
  const bool flowCls = c == 16 || c == 24 || c == 9 || c == 33 || c == 8 || c == 21;
  signed char k = 0;
  if (flowCls) k = 1;
  else if (!two && c != 10 && c != 18 && v.lp.rowSense[r] != BB_SENSE_N) k = 2;
  else if (two && N >= 2 && B >= 1 && v.lp.rowSense[r] != BB_SENSE_N) k = 2;
  *flowFirst = k == 1;
  if ((c == 7 || c == 27 || c == 19 || c == 20 || c == 8) && B == 1 && N >= 2) k = 3;
  if (c == 12 && B == 1 && N >= 2) k = -1;
  if (c == 17 && N >= 2) k = 1;
  return k;
}

}  // namespace

void cut_vb_drop_binaries(BnbContext *ctx, CutWorkspace *w) {
  View v(ctx, w, nullptr);
  for (int j = 0; j < v.n; ++j)
    if (v.binary(j)) w->vubLiteral[j] = w->vlbLiteral[j] = 0;
}

void cut_vb_build(BnbContext *ctx, CutWorkspace *w, const double *x, int skipActivity) {
  View v(ctx, w, x);
  const int n = v.n, m = v.m;
  const NodeLpSolution &sol = ctx->node_lp;
  double norm = 0.0;
  if (sol.duals) {
    for (int i = 0; i < std::min(m, sol.m); ++i) norm += sol.duals[i] * sol.duals[i];
    w->dualNorm = std::fmax(1.0, std::sqrt(norm));
  } else {
    w->dualNorm = 1.0;
  }
  for (int j = 0; j < n; ++j) {
    if (w->vlbCoef) w->vlbCoef[j] = 0.0;
    if (w->vubCoef) w->vubCoef[j] = 0.0;
    w->vlbLiteral[j] = w->vubLiteral[j] = 0;
    w->colMark[j] = 0;
  }
  Rules rules{v};
  std::vector<signed char> kind(static_cast<size_t>(m), 0);
  int firstFlow = 0;
  for (int r = 0; r < m; ++r) {
    int N = 0, B = 0;
    for (const BbEntry &e : v.lp.rowMatrix[r]) {
      if (v.fixed(e.index) || e.value == 0.0) continue;
      ++N;
      if (v.binary(e.index)) ++B;
    }
    w->rowLiteral[r] = 0;
    w->rowAux[r] = 0;
    bool flowFirst = false;
    kind[r] = row_kind(v, r, N, B, &flowFirst);
    if (flowFirst) ++firstFlow;
    const int c = v.cls(r);
    if (N >= 2) {
      if (c == 17) rules.class17(r);
      else if (B == 1 && c == 12) rules.class12(r, false);
      else if (B == 1 && (c == 19 || c == 27 || c == 20)) rules.switched(r, true);
      else if (B == 1 && c == 8) rules.class8(r);
    }
    if (c == 33) rules.class33(r);
    if (!skipActivity && N >= 2 && B >= 2 &&
        (c == 9 || c == 8 || c == 21 || (c == 20 && v.lp.rowSense[r] == BB_SENSE_E)))
      rules.activity(r);
  }
  // Two-column flow rows.
  for (int j = 0; j < n; ++j) {
    if (v.integer(j) || !(v.ub[j] < 1e8) || (w->colMark[j] & CUT_VB_COEF_UPPER)) continue;
    if (j < static_cast<int>(v.lp.colFlags.size()) && (v.lp.colFlags[j] & 16u)) continue;
    v.for_column(j, [&](int i, double aj) {
      if (v.lp.rowFlags[i] & (4u | 16u)) return;
      const auto &row = v.lp.rowMatrix[i];
      if (row.size() != 2 || (v.cls(i) != 16 && v.cls(i) != 24)) return;
      const BbEntry &o = row[0].index == j ? row[1] : row[0];
      const int k = o.index;
      if (v.fixed(k) || (w->vubLiteral[k] == 0 && w->vlbLiteral[k] == 0)) return;
      const double s = v.lp.rowSense[i] >= 0 ? 1.0 : -1.0;
      if (!(s * aj > 0 && s * o.value < 0 && std::fabs(v.b(i)) < v.zeroTol)) return;
      if (w->vubLiteral[k] < 1 || (w->colMark[k] & CUT_VB_COEF_UPPER)) return;
      w->rowLiteral[i] = w->vubLiteral[k];
      if (w->vubLiteral[j] <= 0 || v.val(w->vubLiteral[j]) > v.val(w->vubLiteral[k])) {
        w->vubLiteral[j] = w->vubLiteral[k];
        w->vubSetRow[j] = 0;
      }
    });
  }
  if (!rules.lowerCoef) mem_free(&w->vlbCoef);
  if (!rules.upperCoef) mem_free(&w->vubCoef);
  cut_vb_drop_binaries(ctx, w);
  std::vector<int> marks(static_cast<size_t>(m) + 1, 0);
  while (cut_vb_propagate(ctx, w, x, marks.data()) > 0) {
  }
  cut_column_scores(ctx, w, x);
  cut_order_rows_build(ctx, w, kind.data(), firstFlow);
  for (int j = 0; j < n; ++j) {
    if (v.lb[j] == 0.0) continue;
    if (w->vlbCoef) w->vlbCoef[j] = 0.0;
    if (w->vubCoef) w->vubCoef[j] = 0.0;
    w->vubLiteral[j] = w->vlbLiteral[j] = 0;
  }
}

namespace {

void set_dual_norm(BnbContext *ctx, CutWorkspace *w) {
  const NodeLpSolution &sol = ctx->node_lp;
  if (!sol.duals) {
    w->dualNorm = 1.0;
    return;
  }
  double norm = 0.0;
  for (int i = 0; i < std::min(ctx->lpdata.nRows, sol.m); ++i) norm += sol.duals[i] * sol.duals[i];
  w->dualNorm = std::fmax(1.0, std::sqrt(norm));
}

int literal_column(int lit, int n) { return lit > n ? lit - n - 1 : lit - 1; }

// Rows of the two-column and switched classes with at least two non-fixed columns.
template <typename F>
void for_bound_rows(View &v, bool oneBinary, F f) {
  for (int r = 0; r < v.m; ++r) {
    const int c = v.cls(r);
    if (c != 12 && c != 17 && c != 7 && c != 27 && c != 19 && c != 20) continue;
    int N = 0, B = 0;
    for (const BbEntry &e : v.lp.rowMatrix[r]) {
      if (v.fixed(e.index) || e.value == 0.0) continue;
      ++N;
      if (v.binary(e.index)) ++B;
    }
    if (N >= 2 && (!oneBinary || B == 1)) f(r, c);
  }
}

void clear_shifted(View &v) {
  CutWorkspace *w = v.w;
  for (int j = 0; j < v.n; ++j) {
    if (v.lb[j] == 0.0) continue;
    if (w->vlbCoef) w->vlbCoef[j] = 0.0;
    if (w->vubCoef) w->vubCoef[j] = 0.0;
    w->vubLiteral[j] = w->vlbLiteral[j] = 0;
  }
}

}  // namespace

int cut_vb_refresh(BnbContext *ctx, CutWorkspace *w, const double *x) {
  View v(ctx, w, x);
  const int n = v.n;
  set_dual_norm(ctx, w);
  for (int j = 0; j < n; ++j) {
    if (v.binary(j)) {
      w->vubLiteral[j] = w->vlbLiteral[j] = 0;
      continue;
    }
    const int ul = w->vubLiteral[j], ll = w->vlbLiteral[j];
    if (ul >= 1 && ul <= 2 * n && v.fixed(literal_column(ul, n))) {
      w->vubLiteral[j] = 0;
      if (w->vubCoef) w->vubCoef[j] = 0.0;
      w->colMark[j] &= static_cast<unsigned char>(~CUT_VB_COEF_UPPER);
    }
    if (ll >= 1 && ll <= 2 * n && v.fixed(literal_column(ll, n))) {
      w->vlbLiteral[j] = 0;
      if (w->vlbCoef) w->vlbCoef[j] = 0.0;
      w->colMark[j] &= static_cast<unsigned char>(~CUT_VB_INT_LOWER);
    }
  }
  Rules rules{v};
  for_bound_rows(v, false, [&](int r, int c) {
    if (c == 17) rules.class17(r);
    else if (c == 12) rules.class12(r, false);
    else if (c != 7) rules.switched(r, false);
  });
  std::vector<int> marks(static_cast<size_t>(v.m) + 1, 0);
  while (cut_vb_propagate(ctx, w, x, marks.data()) > 0) {
  }
  cut_vb_drop_binaries(ctx, w);
  cut_column_scores(ctx, w, x);
  cut_order_rows_refresh(ctx, w);
  clear_shifted(v);
  return n;
}

int cut_vb_node_rebuild(BnbContext *ctx, CutWorkspace *w, const double *x, double *rowScratch) {
  View v(ctx, w, x);
  const int n = v.n, m = v.m;
  for (int j = 0; j < n; ++j) w->vubLiteral[j] = w->vlbLiteral[j] = 0;
  KXmodel md = ctx->work_model;
  for (int r = 0; r < m; ++r) rowScratch[r] = md->padB[r];
  for (int j = 0; j < n; ++j)
    if (v.fixed(j)) v.for_column(j, [&](int i, double a) { rowScratch[i] -= a * v.lb[j]; });
  // The rules read the node's right-hand sides and leave the coefficients alone.
  double *keptRhs = w->rhs;
  double *keptLower = w->vlbCoef, *keptUpper = w->vubCoef;
  w->rhs = rowScratch;
  w->vlbCoef = w->vubCoef = nullptr;
  Rules rules{v};
  for_bound_rows(v, true, [&](int r, int c) {
    if (c == 12) {
      rules.class12(r, true);
    } else if (c == 17) {
      // Only the row references of the coefficient bounds.
      TwoColumns t;
      if (!two_columns(v, r, &View::integer, &t)) return;
      const int z = t.z, y = t.y;
      const double az = t.az, ay = t.ay, tz = t.tz, ty = t.ty, b = t.b;
      if (tz < 0 && ty > 0 && v.ub[z] < 1e8 && v.ub[y] >= b / ay - (az / ay) * v.ub[z]) {
        if (b == 0.0 && std::fabs(v.ub[y] + (az / ay) * v.ub[z]) <= v.zeroTol) w->vubLiteral[y] = z + 1;
        else if (w->vubLiteral[y] < 1) w->vubLiteral[y] = -(r + 1);
      } else if (tz > 0 && ty < 0 && v.lb[z] > -1e28 && (b - az * v.lb[z]) / ay >= v.lb[y]) {
        w->vlbLiteral[y] = -(r + 1);
      }
    } else if (c != 7) {
      rules.switched(r, false);
    }
  });
  w->vlbCoef = keptLower;
  w->vubCoef = keptUpper;
  for (int j = 0; j < n; ++j)
    if (v.binary(j)) w->vubLiteral[j] = w->vlbLiteral[j] = 0;
  w->rhs = keptRhs;
  int *marks = reinterpret_cast<int *>(rowScratch);
  while (cut_vb_propagate(ctx, w, x, marks) > 0) {
  }
  clear_shifted(v);
  return n;
}
