// The last stages of one column j of the conflict-graph step: the set rows that its
// neighbours fill (fixings, extensions by a literal of x_j, conflict edges from
// equality rows) and the tightening of j's own rows by what x_j = 1 and x_j = 0 force
// on its neighbours.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/gub_sgc.h"

namespace {

bool live_entry(const MipPresolveCtx *ctx, const MpreEntry &e) {
  return e.value != 0.0 && ctx->colCount[static_cast<size_t>(e.index)] >= 0;
}

// Literal counts of a set row against x_j: T literals walked, X clashing with x_j, Y
// clashing with ~x_j, P implied by x_j, Q implied by ~x_j (the last such columns in
// pCol, qCol); free counts the literals of columns without relation bits, the last of
// them in freeCol with its sign.
struct Census {
  int T = 0, X = 0, Y = 0, P = 0, Q = 0, free = 0;
  int pCol = -1, qCol = -1, freeCol = -1;
  bool freePositive = false;
};

Census census(const SgcRun *R, int i, int rho, bool stopAtFree) {
  Census s;
  for (const MpreEntry &e : R->ctx->lp->rowMatrix[static_cast<size_t>(i)]) {
    if (!live_entry(R->ctx, e)) continue;
    const int k = e.index, B = k < static_cast<int>(R->bits.size()) ? R->bits[static_cast<size_t>(k)] : 0;
    const bool pos = e.value * rho > 0;
    ++s.T;
    if (!B) {
      ++s.free;
      s.freeCol = k, s.freePositive = pos;
      if (stopAtFree) return s;
      continue;
    }
    if (((B & SGC_B2) && pos) || ((B & SGC_B4) && !pos)) ++s.X;
    if (((B & SGC_B8) && pos) || ((B & SGC_B16) && !pos)) ++s.Y;
    if (((B & SGC_B2) && !pos) || ((B & SGC_B4) && pos)) ++s.P, s.pCol = k;
    if (((B & SGC_B8) && !pos) || ((B & SGC_B16) && pos)) ++s.Q, s.qCol = k;
  }
  return s;
}

// Every literal of row i outside columns p and q is set false; 1, or 3.
int fix_others_false(SgcRun *R, int i, int rho, int p, int q) {
  const std::vector<MpreEntry> row = R->ctx->lp->rowMatrix[static_cast<size_t>(i)];
  for (const MpreEntry &e : row) {
    if (!live_entry(R->ctx, e) || e.index == p || e.index == q) continue;
    if (sgc_fix(R, e.index, e.value * rho > 0 ? 0.0 : 1.0) != 1) return MPRE_NO_MEMORY;
  }
  return 1;
}

// The new coefficient c of x_j kept off the tiny range: 0 below the zero tolerance, and
// no change (false) for a nonzero value of magnitude below 1e-4.
bool usable_coef(double *c, double zeta) {
  if (std::fabs(*c) < zeta) *c = 0.0;
  return *c == 0.0 || std::fabs(*c) >= 1e-4;
}

}  // namespace

int sgc_column_set_rows(SgcRun *R) {
  MipPresolveCtx *ctx = R->ctx;
  const int j = R->j;
  for (int i : R->setList) {
    const int cnt = R->setCount[static_cast<size_t>(i)];
    R->setCount[static_cast<size_t>(i)] = 0;
    if (ctx->colCount[static_cast<size_t>(j)] < 0) continue;
    const int rho = gub_set_row_orientation(ctx, i);
    if (rho == 0 || mpre_coef(ctx, i, j) != 0.0) continue;
    int live = 0;
    for (const MpreEntry &e : ctx->lp->rowMatrix[static_cast<size_t>(i)]) live += live_entry(ctx, e);
    const bool eq = ctx->lp->rowSense[static_cast<size_t>(i)] == MPRE_SENSE_E;
    if (cnt == live) {
      const Census s = census(R, i, rho, true);
      if (s.free) continue;
      int st = 1;
      if (s.X == s.T) {
        // Every literal is false with x_j = 1.
        if (eq) st = sgc_fix(R, j, 0.0);
        else R->ext.push_back(i);
      } else if (s.Y == s.T) {
        if (eq) st = sgc_fix(R, j, 1.0);
        else R->ext.push_back(-1 - i);
      } else if (s.P < 2 && s.Q < 2) {
        // One literal true with x_j = 1, another with x_j = 0: the rest are false.
        if (s.P > 0 && s.Q > 0) st = fix_others_false(R, i, rho, s.pCol, s.qCol);
      } else {
        st = sgc_fix(R, j, s.P >= 2 ? 0.0 : 1.0);
      }
      if (st != 1) return st;
    } else if (eq && cnt == live - 1) {
      // One literal l off the neighbourhood: when every other literal clashes with x_j
      // (or ~x_j), that literal implies l.
      const Census s = census(R, i, rho, false);
      if (s.free != 1 || s.freeCol >= R->N) continue;
      const int notL = s.freePositive ? s.freeCol + R->N : s.freeCol;
      if (s.X == s.T - 1) (void)cgraph_add_edge(R->g, notL, j, 1, 3 * ctx->n);
      else if (s.Y == s.T - 1) (void)cgraph_add_edge(R->g, notL, j + R->N, 1, 3 * ctx->n);
    }
  }
  R->setList.clear();
  if (!R->ext.empty() && ctx->colCount[static_cast<size_t>(j)] >= 0 &&
      gub_setrows_add_column(ctx, R->counts, j, static_cast<int>(R->ext.size()), R->ext.data()) == 1) {
    R->changed = 1;
    sgc_touch(R);
  }
  R->ext.clear();
  return 0;
}

int sgc_column_tighten(SgcRun *R) {
  MipPresolveCtx *ctx = R->ctx;
  const int j = R->j;
  const double tau = R->tau;
  std::vector<int> rows;
  for (const MpreEntry &e : ctx->lp->colMatrix[static_cast<size_t>(j)]) rows.push_back(e.index);
  for (int i : rows) {
    if (ctx->colCount[static_cast<size_t>(j)] < 0) break;
    if (i >= ctx->m || !R->pos[static_cast<size_t>(i)]) continue;
    const int nx = R->sideX[static_cast<size_t>(i)], nnx = R->sideNX[static_cast<size_t>(i)];
    const int cls = ctx->lp->rowClass[static_cast<size_t>(i)];
    if ((nx <= 0 && nnx <= 0) || cls == 3 || cls == 15 || cls == 6) continue;
    MpreRowAct act;
    if (!mpre_row_act(ctx, i, &act) || act.sense == MPRE_SENSE_N) continue;
    const int s = act.sense;
    const bool fmin = sgc_min_finite(act), fmax = sgc_max_finite(act);
    if ((s == MPRE_SENSE_L && !fmin) || (s == MPRE_SENSE_G && !fmax) || (s == MPRE_SENSE_E && !fmin && !fmax))
      continue;
    const double a = sgc_coef_j(R, i);
    if (a == 0.0) continue;
    const std::vector<MpreEntry> &row = ctx->lp->rowMatrix[static_cast<size_t>(i)];
    const bool leRow = s == MPRE_SENSE_L || s == MPRE_SENSE_E, geRow = s == MPRE_SENSE_G || s == MPRE_SENSE_E;
    double nc = a;   // the new coefficient of x_j
    bool done = false;
    if (nx > 0) {
      // With x_j = 1 the columns of bit 4 are 1 and those of bit 2 alone are 0.
      double S1 = a, M = act.rmax, Mp = act.rmin;
      for (const MpreEntry &e : row) {
        if (!live_entry(ctx, e) || e.index == j) continue;
        const int B = R->bits[static_cast<size_t>(e.index)];
        if (B & SGC_B4) S1 += e.value;
        else if (B & SGC_B2) (e.value > 0 ? M : Mp) += e.value;
      }
      if (leRow && fmin && S1 > Mp + (std::fabs(Mp) + 1.0) * tau) return sgc_fix(R, j, 0.0) == 1 ? 0 : 3;
      if (s == MPRE_SENSE_L && fmax) {
        const double d = a + M - S1;
        if (d >= a + (std::fabs(a) + 1.0) * tau) {
          double v = a >= 0 ? std::max(a, d) : std::min(std::max(a, d), 0.0);
          if (usable_coef(&v, R->zeta) && a != -1e-4) nc = v;
        }
      }
      if (!done && nc == a && geRow) {
        if (fmax && S1 < M - (std::fabs(M) + 1.0) * tau) return sgc_fix(R, j, 0.0) == 1 ? 0 : 3;
        if (s == MPRE_SENSE_G && fmin) {
          const double d = Mp + a - S1;
          if (d <= a - (std::fabs(a) + 1.0) * tau) {
            double v = a <= 0 ? std::min(a, d) : std::max(std::min(a, d), 0.0);
            if (usable_coef(&v, R->zeta) && a != 1e-4) nc = v;
            else done = true;
          }
        }
      }
    }
    double rhsShift = 0.0;
    if (!done && nc == a && nnx > 0) {
      // With x_j = 0 the columns of bit 16 are 1 and those of bit 8 are 0; the row is
      // read in y = 1 - x_j, whose coefficient is -a.
      double M = act.rmax, Mp = act.rmin, S2 = 0.0;
      for (const MpreEntry &e : row) {
        if (!live_entry(ctx, e)) continue;
        const int B = e.index == j ? 0 : R->bits[static_cast<size_t>(e.index)];
        if (e.index != j && !(B & (SGC_B8 | SGC_B16))) continue;
        (e.value > 0 ? M : Mp) += e.value;
        if (B & SGC_B16) S2 += e.value;
      }
      double y = -a;
      if (leRow && fmin && S2 > Mp + (std::fabs(Mp) + 1.0) * tau) return sgc_fix(R, j, 1.0) == 1 ? 0 : 3;
      if (s == MPRE_SENSE_L && fmax && (std::fabs(a) + 1.0) * tau <= M - S2) {
        const double d = M - a - S2;
        double v = -a >= 0 ? std::max(d, -a) : std::min(std::max(-a, d), 0.0);
        if (usable_coef(&v, R->zeta) && -a != -1e-4) y = v;
      } else if (geRow && fmax && S2 < M - (std::fabs(Mp) + 1.0) * tau) {
        return sgc_fix(R, j, 1.0) == 1 ? 0 : 3;
      } else if (s == MPRE_SENSE_G && fmin) {
        const double d = Mp - a - S2;
        if (d <= -a - (std::fabs(a) + 1.0) * tau) {
          double v = -a <= 0 ? std::min(-a, d) : std::max(std::min(-a, d), 0.0);
          if (usable_coef(&v, R->zeta) && -a != 1e-4) y = v;
        }
      }
      if (y != -a) {
        // y' (1 - x_j) + rest <= b - a: x_j's coefficient -y', right-hand side b - a - y'.
        rhsShift = -a - y;
        nc = -y;
      }
    }
    if (nc == a) continue;
    ctx->rhs[static_cast<size_t>(i)] += rhsShift;
    mpre_set_coef(ctx, R->counts, i, j, nc);
    if (nc == 0.0) R->removed = 1;
    R->pos[static_cast<size_t>(i)] = 0;
    R->changed = 1;
    sgc_touch(R);
  }
  return 0;
}
