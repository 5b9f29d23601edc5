// The variable-bound rules by row class, shared by the full build, the refresh
// between rounds and the node rebuild, with the two-column flow rows and the merge of
// the probing store.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "mip/cuts/vbound_internal.h"

namespace cutvb {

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
}  // namespace

int literal_column(int lit, int n) { return lit > n ? lit - n - 1 : lit - 1; }

double dual_norm(const BnbContext *ctx) {
  const NodeLpSolution &sol = ctx->node_lp;
  if (!sol.duals) return 1.0;
  double norm = 0.0;
  for (int i = 0; i < std::min(ctx->lpdata.nRows, sol.m); ++i) norm += sol.duals[i] * sol.duals[i];
  return std::fmax(1.0, std::sqrt(norm));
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

// Two columns z (a binary) and y.  The node rebuild compares literal values only and
// overwrites lower literals; wherever it stores a lower literal it stores the
// coefficient this row implies with it, so that no literal is read with a coefficient
// another rule left for another literal.
void Rules::class12(int r) {
  CutWorkspace *w = v.w;
  TwoColumns t;
  if (!two_columns(v, r, &View::binary, &t)) return;
  const bool build = mode == Mode::Build, node = mode == Mode::Node;
  const int z = t.z, y = t.y;
  const double az = t.az, ay = t.ay, tz = t.tz, ty = t.ty, b = t.b;
  const int n = v.n;
  const unsigned char noIntLower = static_cast<unsigned char>(~CUT_VB_INT_LOWER);
  // 1: y <= ub_y x_z.
  if (std::fabs(b) <= v.feasTol && tz < 0 && ty > 0 && v.ub[y] < (mode == Mode::Refresh ? 1e8 : 1e28) &&
      v.ub[y] + (az - b) / ay < v.zeroTol) {
    if (build) w->rowLiteral[r] = z + 1;
    // The current coefficient bound is measured against ub_y here.
    const int cur = w->vubLiteral[y];
    double beta = v.val(cur);
    if (!v.plain && (w->colMark[y] & CUT_VB_COEF_UPPER) && w->vubCoef && cur >= 1 && cur <= n)
      beta = w->vubCoef[y] * v.x[cur - 1] / v.ub[y];
    if (cur <= 0 || beta > v.x[z]) v.set_upper(y, z + 1, 0, node);
    if (build && v.column_length(z) == 1 && v.integer(y) && v.lb[y] == 0.0 &&
        w->vlbLiteral[y] == 0 && v.lp.objSign * cost_of(v, z) > 0 && w->vlbCoef) {
      w->vlbCoef[y] = 1.0;
      w->vlbLiteral[y] = z + 1;
      lowerCoef = true;
    }
    return;
  }
  // 2: y <= ub_y (1 - x_z).
  if (std::fabs(b - az) <= v.feasTol && tz > 0 && ty > 0 && v.ub[y] < 1e8 &&
      v.ub[y] - b / ay < v.zeroTol) {
    if (build) w->rowLiteral[r] = n + z + 1;
    v.offer_upper(y, n + z + 1, 1.0 - v.x[z], 0, node);
    return;
  }
  // 3: y >= (-a_z / a_y) x_z.
  if (b == 0.0 && tz > 0 && ty < 0 && v.lb[y] > -1e28 && (b - az * v.lb[z]) / ay >= v.lb[y]) {
    const double q = -az / ay;
    if (node) {
      w->vlbLiteral[y] = v.lb[z] == 0.0 ? z + 1 : -(r + 1);
      if (v.lb[z] == 0.0 && w->vlbCoef) {
        w->colMark[y] &= noIntLower;
        w->vlbCoef[y] = q;
      }
    } else if (v.lb[z] == 0.0 && w->vlbCoef) {
      // The refresh replaces a lower bound only by a larger coefficient.
      if (mode == Mode::Refresh && w->vlbLiteral[y] >= 1 && !(q > w->vlbCoef[y])) return;
      w->colMark[y] &= noIntLower;
      w->vlbCoef[y] = q;
      w->vlbLiteral[y] = z + 1;
      lowerCoef = true;
    } else if (w->vlbLiteral[y] < 1) {
      w->vlbLiteral[y] = -(r + 1);
    }
    return;
  }
  if (v.integer(y)) return;
  if (tz < 0 && ty > 0) {
    if (w->vubLiteral[y] <= 0) w->vubLiteral[y] = -(r + 1);
    return;
  }
  if (tz > 0 && ty < 0) {
    if (node || w->vlbLiteral[y] <= 0) w->vlbLiteral[y] = -(r + 1);
    return;
  }
  // 6: y >= (a_z / a_y)(1 - x_z), the positive coefficient the row implies.
  const bool atZero = build ? v.lb[y] == 0.0 : v.lb[z] == 0.0;
  if (tz < 0 && ty < 0 && atZero && v.ub[y] == 1.0 && std::fabs(b - az) < v.zeroTol &&
      (w->vlbCoef || node)) {
    if (mode == Mode::Refresh && w->vlbLiteral[y] >= 1) return;
    w->colMark[y] &= noIntLower;
    w->vlbLiteral[y] = n + z + 1;
    if (w->vlbCoef) {
      w->vlbCoef[y] = az / ay;
      if (!node) lowerCoef = true;
    }
  }
}

// An integer column z and a continuous column y.
void Rules::class17(int r) {
  CutWorkspace *w = v.w;
  TwoColumns t;
  if (!two_columns(v, r, &View::integer, &t)) return;
  const int z = t.z, y = t.y;
  const double az = t.az, ay = t.ay, tz = t.tz, ty = t.ty, b = t.b;
  const double q = std::fabs(az / ay);
  if (mode == Mode::Build) {
    if (b == 0.0 && w->vubCoef && tz < 0 && ty > 0 && v.lb[z] == 0.0 && v.lb[y] == 0.0 && q < 1e8) {
      w->rowMark[r] |= CUT_VB_ROW_COEF;
      if (v.offer_upper_coef(y, z, q)) upperCoef = true;
    } else if (tz > 0 && ty < 0 && q < 1e8 && v.lb[y] > -1e28 &&
               (b - v.lb[z] * az) / ay >= v.lb[y]) {
      if (w->vlbLiteral[y] < 1) w->vlbLiteral[y] = -(r + 1);
    }
    return;
  }
  if (mode == Mode::Refresh) {
    if (!(b == 0.0 && v.lb[z] == 0.0 && v.lb[y] == 0.0 && std::fabs(ay) * v.ub[y] > std::fabs(az)) ||
        !(q < 1e8))
      return;
    if (tz < 0 && ty > 0 && w->vubCoef) {
      // Only a better coefficient bound replaces an upper literal y already has.
      if (w->vubLiteral[y] > 0 && v.offer_upper_coef(y, z, q)) upperCoef = true;
    } else if (tz > 0 && ty < 0 && w->vlbCoef && w->vlbLiteral[y] < 1) {
      w->vlbLiteral[y] = z + 1;
      w->colMark[y] |= CUT_VB_INT_LOWER;
      w->vlbCoef[y] = q;
      lowerCoef = true;
    }
    return;
  }
  // Node rebuild: literals and row references only.
  if (tz < 0 && ty > 0 && v.ub[z] < 1e8 && v.ub[y] >= b / ay - (az / ay) * v.ub[z]) {
    if (b == 0.0 && std::fabs(v.ub[y] + (az / ay) * v.ub[z]) <= v.zeroTol) {
      // y <= (ub_y / ub_z) z <= ub_y z: a plain bound, whatever coefficient y had.
      v.set_upper(y, z + 1, 0, true);
    } else if (w->vubLiteral[y] < 1) {
      w->vubLiteral[y] = -(r + 1);
    }
  } else if (tz > 0 && ty < 0 && v.lb[z] > -1e28 && (b - az * v.lb[z]) / ay >= v.lb[y]) {
    w->vlbLiteral[y] = -(r + 1);
  }
}

// Several columns switched by one binary.  Row fields only in the build; the node
// rebuild leaves vubSetRow alone.
void Rules::switched(int r) {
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
  const bool rowFields = mode == Mode::Build;
  bool unit = true;
  if (rowFields) {
    w->rowLiteral[r] = z + 1;
    w->rowBinaryPos[r] = pos + 1;
  }
  for (size_t q = 0; q < row.size(); ++q) {
    const int k = row[q].index;
    if (k == z) continue;
    if (s * row[q].value != 1.0) unit = false;
    if (v.fixed(k) || !(v.ub[k] < 1e8)) continue;
    v.offer_upper(k, lit, lambda, v.cls(r) == 27 ? r + 1 : 0, mode == Mode::Node);
  }
  if (rowFields && unit) w->rowBinaryPos[r] = -w->rowBinaryPos[r];
}

// One binary and one continuous column on the other side: a lower bound of that column.
void Rules::class8(int r) {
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
void Rules::class33(int r) {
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

// Rows with two or more binaries whose activity bound switches the other columns.
void Rules::activity(int r) {
  const BbLpData &lp = v.lp;
  if (lp.rowFlags[r] & 2u) return;  // inexact activity: no switch is read from it
  // The residuals are taken under the bounds the switches are read with: the row's
  // activity counters follow the propagated bounds, which can be tighter (a raised
  // lower bound), and a switch read from them would force a column to a bound it does
  // not have here.  The sums take every column, the fixed ones with their value, so
  // they are measured against the row's own right-hand side: the workspace's copy has
  // the fixed columns' share moved out already, and a fixed column counted there and
  // here would shift both residuals by its share.
  const int sense = lp.rowSense[r];
  bool minFinite = true, maxFinite = true;
  double minAct = 0.0, maxAct = 0.0;
  for (const BbEntry &e : lp.rowMatrix[r]) {
    const int k = e.index;
    const double a = e.value;
    if (a == 0.0) continue;
    const double lo = v.lb[k], hi = v.ub[k];
    const bool loFinite = lo > -BB_ACT_INF, hiFinite = hi < BB_ACT_INF;
    if (a > 0.0 ? loFinite : hiFinite) minAct += a * (a > 0.0 ? lo : hi);
    else minFinite = false;
    if (a > 0.0 ? hiFinite : loFinite) maxAct += a * (a > 0.0 ? hi : lo);
    else maxFinite = false;
  }
  const bool side1 = minFinite && (sense == BB_SENSE_L || sense == BB_SENSE_E);
  const bool side2 = maxFinite && (sense == BB_SENSE_G || sense == BB_SENSE_E);
  if (!side1 && !side2) return;
  const double b = v.own_rhs(r);
  const double RL = b - minAct, RU = b - maxAct;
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

void Rules::flow_rows() {
  CutWorkspace *w = v.w;
  const bool node = mode == Mode::Node;
  for (int j = 0; j < v.n; ++j) {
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
      // y_j <= c y_k and y_k <= ub_k val(lit) give y_j <= ub_j val(lit).
      if (w->vubLiteral[k] < 1 || (!node && (w->colMark[k] & CUT_VB_COEF_UPPER))) return;
      if (!node) w->rowLiteral[i] = w->vubLiteral[k];
      if (w->vubLiteral[j] <= 0 || v.val(w->vubLiteral[j]) > v.val(w->vubLiteral[k])) {
        w->vubLiteral[j] = w->vubLiteral[k];
        if (!node) w->vubSetRow[j] = 0;
      }
    });
  }
}

// A store entry y >= c val(literal) raises the coefficient of the same literal, or
// replaces the bound when its literal is a binary; a larger coefficient on another
// literal says nothing about the bound y has.
void Rules::merge_probe_store() {
  CutWorkspace *w = v.w;
  const double *coef = v.ctx->probe_vlb_coef;
  const int *literal = v.ctx->probe_vlb_literal;
  if (!coef || !literal || !w->vlbCoef) return;
  for (int j = 0; j < v.n; ++j) {
    if (!(coef[j] > w->vlbCoef[j])) continue;
    const int lit = literal[j];
    if (lit >= 1 && w->vlbLiteral[j] == lit) {
      w->vlbCoef[j] = coef[j];
      lowerCoef = true;
      continue;
    }
    if (lit >= 1 && lit <= 2 * v.n && v.binary(literal_column(lit, v.n))) {
      w->vlbLiteral[j] = lit;
      w->vlbCoef[j] = coef[j];
      w->colMark[j] &= static_cast<unsigned char>(~CUT_VB_INT_LOWER);
      lowerCoef = true;
    }
  }
}

}  // namespace cutvb
