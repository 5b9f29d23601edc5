// Cones of a conic quadratic sub-model: every quadratic block becomes a rotated cone
// ('R', with t and u = 0.5, 2tu >= sum of squares) or a second-order cone ('Q', head
// >= norm of the rest), members scaled by copies so that the cone holds exactly the
// block's terms, and no column in two cones.
#include <algorithm>
#include <cmath>

#include "global/qp_sub.h"
#include "model/model.h"

namespace {

constexpr double kInf = 1e30;

// The member standing for scale*x: x itself when the scale is 1 and x is in no cone
// yet, else a new column tied to it by the row w - scale*x = 0.
int member(QsubWork &w, int x, double scale) {
  if (scale == 1.0 && !w.inCone[x]) {
    w.inCone[x] = 1;
    return x;
  }
  const double lo = w.lb[x] <= -kInf ? -kInf : scale * w.lb[x];
  const double hi = w.ub[x] >= kInf ? kInf : scale * w.ub[x];
  const int y = w.add_column(0.0, lo, hi, 'C');
  const int r = w.add_row('E', 0.0);
  w.lin.push_back(QsubEntry{r, y, 0, 1.0});
  w.lin.push_back(QsubEntry{r, x, 0, -scale});
  w.inCone[y] = 1;
  return y;
}

double square_bound(const QsubWork &w, int x) {
  const double a = std::fabs(w.lb[x]), b = std::fabs(w.ub[x]);
  const double big = std::max(a, b);
  return big >= 1e15 ? kInf : big * big;
}

void close_cone(QsubWork &w, char type, const std::vector<int> &members) {
  w.coneType.push_back(type);
  for (int c : members) w.coneCols.push_back(c);
  w.coneBeg.push_back(static_cast<int>(w.coneCols.size()));
}

// Rotated cone of the block: t >= sum of the terms' values (each 0.5*q*y^2, or q*x*y
// for the one off-diagonal term a block may keep).
void rotated(QsubWork &w, const QsubBlock &b, bool minimise) {
  const int row = b.row;
  const int t = w.add_column(0.0, 0.0, kInf, 'C');
  const int u = w.add_column(0.0, 0.5, 0.5, 'C');
  w.inCone[t] = w.inCone[u] = 1;
  if (row >= 0) w.lin.push_back(QsubEntry{row, t, 0, w.rtype[row] == 'L' ? 1.0 : -1.0});
  else w.c[t] = minimise ? 1.0 : -1.0;
  std::vector<int> members{t, u};
  double cap = 0.0;
  for (const QsubEntry &q : b.terms) {
    const int y = member(w, q.i, std::sqrt(0.5 * std::fabs(q.q)));
    members.push_back(y);
    cap = cap >= kInf ? kInf : std::min(kInf, cap + square_bound(w, y));
  }
  w.ub[t] = cap;
  close_cone(w, 'R', members);
}

}  // namespace

void gop_qsub_make_cones(QsubWork &w, std::vector<QsubBlock> &blocks) {
  const bool minimise = w.model->nObjSense != KX_MAX;
  for (const QsubBlock &b : blocks) {
    // The block's terms leave the sub-model.
    w.quad.erase(std::remove_if(w.quad.begin(), w.quad.end(), [&](const QsubEntry &q) { return q.row == b.row; }),
                 w.quad.end());
    if (b.type == 'R' || b.row < 0) {
      rotated(w, b, minimise);
      continue;
    }
    const bool isL = w.rtype[b.row] == 'L';
    size_t h = 0;
    while (h < b.terms.size() && !(isL ? b.terms[h].q < 0 : b.terms[h].q > 0)) ++h;
    if (h == b.terms.size()) {
      rotated(w, b, minimise);
      continue;
    }
    const QsubEntry head = b.terms[h];
    const double qh = head.q;
    const int cone = static_cast<int>(w.coneType.size());
    std::vector<int> members;
    char type = 'Q';
    if (head.i != head.j) {
      // q*x_i*x_j on two nonnegative columns: 2*x_i*x_j >= the rest, a rotated cone.
      type = 'R';
      members.push_back(member(w, head.i, 1.0));
      members.push_back(member(w, head.j, 1.0));
    } else {
      members.push_back(member(w, head.i, 1.0));
    }
    for (size_t k = 0; k < b.terms.size(); ++k) {
      if (k == h) continue;
      const double ratio = b.terms[k].q / -qh;
      if (ratio <= 0.0) continue;
      members.push_back(member(w, b.terms[k].i, std::sqrt(ratio)));
    }
    const double rhs = w.rhs[b.row];
    if (rhs != 0.0) {
      const double v = std::sqrt(std::max(0.0, 2.0 * rhs / qh));
      const int f = w.add_column(0.0, v, v, 'C');
      w.inCone[f] = 1;
      members.push_back(f);
    }
    w.rhs[b.row] = 0.0;
    if (type == 'Q' && w.lb[members[0]] < 0) {
      w.headCol.push_back(members[0]);
      w.headCone.push_back(cone);
    }
    close_cone(w, type, members);
  }
}
