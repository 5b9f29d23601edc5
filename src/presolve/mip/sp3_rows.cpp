// Row routines of the 'sp3' group: switching rows of one binary y, sum t_k x_k <= T y
// over nonnegative columns.  With y = 0 such a row forces its columns to 0; with y = 1
// it holds at the columns' bounds when T covers them.  A row of that kind whose
// columns the other switching rows of y already force to 0 adds nothing and goes; a
// column that another row of y forces to 0 leaves such a row, whose T drops by the
// column's share.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/mip/dual.h"
#include "presolve/mip/sp3.h"

namespace {

struct Switching {
  int row;
  std::vector<int> cols;
  bool slackAtOne;  // with y = 1 the row holds at its columns' bounds
  double T = 0.0, most = 0.0;
};

// Row r as a switching row of y: zero right-hand side, y's term negative in the form
// sum t x + t_y y <= 0, every other column nonnegative with a positive term.
bool switching_row(const MipPresolveCtx *ctx, int r, int y, double z, Switching *sw) {
  if (mpre_row_removed(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) return false;
  const int s = ctx->lp->rowSense[r];
  if ((s != MPRE_SENSE_L && s != MPRE_SENSE_G) || std::fabs(ctx->rhs[r]) > z) return false;
  double ty = 0.0, most = 0.0;
  sw->row = r;
  sw->cols.clear();
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    const double t = s * e.value;
    if (e.index == y) {
      ty = t;
      continue;
    }
    if (t <= 0 || ctx->lb[e.index] < 0) return false;
    most += ctx->ub[e.index] < 1e28 ? t * ctx->ub[e.index] : 1e30;
    sw->cols.push_back(e.index);
  }
  if (!(ty < 0) || sw->cols.empty()) return false;
  sw->slackAtOne = -ty >= most - z * (1.0 + most);
  sw->T = -ty;
  sw->most = most;
  return true;
}

std::vector<Switching> switching_rows(const MipPresolveCtx *ctx, int y, double z) {
  std::vector<Switching> rows;
  for (const MpreEntry &ce : ctx->lp->colMatrix[y]) {
    Switching sw;
    if (ce.value != 0.0 && switching_row(ctx, ce.index, y, z, &sw)) rows.push_back(sw);
  }
  return rows;
}

}  // namespace

int mpre_sp3_dominated_rows(MipPresolveCtx *ctx, MipPresolveCounts *counts, int y) {
  const double z = mpre_zero_tol(ctx);
  std::vector<Switching> rows;
  for (const MpreEntry &ce : ctx->lp->colMatrix[y]) {
    Switching sw;
    if (ce.value != 0.0 && switching_row(ctx, ce.index, y, z, &sw)) rows.push_back(sw);
  }
  if (rows.size() < 2) return 0;
  // How many switching rows force each column to 0 with y.
  std::vector<int> occ(static_cast<size_t>(ctx->n), 0);
  for (const Switching &sw : rows)
    for (int k : sw.cols) occ[k] += 1;
  // Rows with fewer columns first: they are the ones the others cover.
  std::vector<size_t> order(rows.size());
  for (size_t t = 0; t < rows.size(); ++t) order[t] = t;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rows[a].cols.size() < rows[b].cols.size(); });
  int changed = 0;
  for (size_t t : order) {
    const Switching &sw = rows[t];
    if (!sw.slackAtOne) continue;
    bool covered = true;
    for (int k : sw.cols) covered &= occ[k] >= 2;
    if (!covered) continue;
    for (int k : sw.cols) occ[k] -= 1;
    pre_remove_row(ctx, sw.row, counts);
    changed = 1;
  }
  if (changed || rows.size() > 64) return changed;
  // Covers: the other switching rows bound the columns of row Q.  Each column of Q that
  // a row r holds with at least Q's coefficient is covered by r; with y = 1 the covered
  // part of Q is at most the sum S of the covering rows' T, the rest at its bounds, and
  // with y = 0 the covering rows force the covered columns to 0.  Q with every column
  // covered and S within its T adds nothing and goes; otherwise its T comes down to S.
  const double t = std::max(mpre_feas_tol(ctx), 1e-6);
  for (const Switching &Q : rows) {
    if (mpre_row_removed(ctx, Q.row)) continue;
    const int sq = ctx->lp->rowSense[Q.row];
    std::vector<char> covered(Q.cols.size(), 0);
    double S = 0.0;
    for (const Switching &R : rows) {
      if (R.row == Q.row || mpre_row_removed(ctx, R.row)) continue;
      const int sr = ctx->lp->rowSense[R.row];
      bool any = false;
      for (size_t c = 0; c < Q.cols.size(); ++c) {
        if (covered[c]) continue;
        const double tr = sr * mpre_coef(ctx, R.row, Q.cols[c]);
        if (tr > 0.0 && tr >= sq * mpre_coef(ctx, Q.row, Q.cols[c]) - z) covered[c] = 1, any = true;
      }
      if (any) S += R.T;
    }
    bool all = true, open = false;
    for (size_t c = 0; c < Q.cols.size(); ++c) {
      if (covered[c]) continue;
      all = false;
      const int k = Q.cols[c];
      if (!(ctx->ub[k] < 1e28)) open = true;
      else S += sq * mpre_coef(ctx, Q.row, k) * ctx->ub[k];
    }
    if (open || S == 0.0 || S > Q.T + z) continue;
    mpre_keep_row_bounds(ctx, Q.row);
    if (all) {
      pre_remove_row(ctx, Q.row, counts);
      changed = 1;
    } else if (Q.T - (Q.T + 1.0) * t > S) {
      mpre_set_coef(ctx, counts, Q.row, y, -sq * S);
      ctx->lp->rowClass[Q.row] = 27;
      mpre_refresh_row(ctx, Q.row);
      changed = 1;
    }
  }
  return changed;
}

int mpre_sp3_merge_partner(MipPresolveCtx *ctx, MipPresolveCounts *counts, int y, int partners, int pivots) {
  const double z = mpre_zero_tol(ctx);
  int changed = 0;
  std::vector<Switching> rows = switching_rows(ctx, y, z);
  if (rows.size() < 2) return 0;
  std::vector<int> cols;
  for (const Switching &sw : rows) cols.insert(cols.end(), sw.cols.begin(), sw.cols.end());
  std::sort(cols.begin(), cols.end());
  cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
  for (int k : cols) {
    if (ctx->colCount[k] < 0 || !(ctx->ub[k] < 1e28) || ctx->lb[k] != 0.0) continue;
    rows = switching_rows(ctx, y, z);
    std::vector<size_t> with;
    for (size_t t = 0; t < rows.size(); ++t)
      if (std::find(rows[t].cols.begin(), rows[t].cols.end(), k) != rows[t].cols.end()) with.push_back(t);
    if (with.size() < 2) continue;
    // The row that keeps forcing x_k to 0: its own bound row x_k <= u_k y, else a row
    // whose T does not cover its columns (it cannot lose a column), else the first.
    int keeper = -1;
    for (size_t t : with)
      if (rows[t].cols.size() == 1 && keeper < 0) keeper = static_cast<int>(t);
    if (keeper >= 0 ? !partners : !pivots) continue;
    if (keeper < 0) {
      for (size_t t : with)
        if (!rows[t].slackAtOne && keeper < 0) keeper = static_cast<int>(t);
      if (keeper < 0) keeper = static_cast<int>(with.front());
    }
    for (size_t t : with) {
      if (static_cast<int>(t) == keeper || !rows[t].slackAtOne) continue;
      const int r = rows[t].row;
      const double ak = mpre_coef(ctx, r, k), ay = mpre_coef(ctx, r, y);
      // sum t x <= T y loses t_k x_k; T drops by t_k u_k and still covers the rest.
      mpre_keep_row_bounds(ctx, r);
      mpre_set_coef(ctx, counts, r, k, 0.0);
      if (rows[t].cols.size() == 1) {
        pre_remove_row(ctx, r, counts);
      } else {
        double na = ay + ak * ctx->ub[k];
        if (std::fabs(na) <= z) na = 0.0;
        mpre_set_coef(ctx, counts, r, y, na);
        mpre_refresh_row(ctx, r);
      }
      changed = 1;
    }
  }
  return changed;
}

int mpre_sp3_subst_by_set_row(MipPresolveCtx *ctx, MipPresolveCounts *counts, int y, int vr, int k, int i2) {
  const double z = mpre_zero_tol(ctx);
  if (ctx->colCount[y] != 2 || std::fabs(ctx->cost[y]) >= z || ctx->lp->rowSense[i2] != MPRE_SENSE_E) return 0;
  const auto &set = ctx->lp->rowMatrix[i2];
  if (set.size() != 3 || mpre_coef(ctx, i2, k) != 0.0) return 0;
  for (const MpreEntry &e : set)
    if (std::fabs(std::fabs(e.value) - 1.0) > z || !mpre_sp3_binary(ctx, e.index)) return 0;
  const double ay = mpre_coef(ctx, i2, y), b2 = ctx->rhs[i2], avy = mpre_coef(ctx, vr, y);
  if (ay == 0.0 || avy == 0.0) return 0;
  // Row vr: ... + avy y <= b with y = (b2 - sum a_c c) / ay.
  const std::vector<MpreEntry> others = set;
  mpre_set_coef(ctx, counts, vr, y, 0.0);
  for (const MpreEntry &e : others)
    if (e.index != y) mpre_set_coef(ctx, counts, vr, e.index, mpre_coef(ctx, vr, e.index) - avy * e.value / ay);
  ctx->rhs[vr] -= avy * b2 / ay;
  ctx->lp->rowClass[vr] = 9;
  mpre_refresh_row(ctx, vr);
  if (!pre_push_row_record(ctx, counts, i2, y, 1)) return MPRE_NO_MEMORY;
  // y <= 1 stays: sum a_c c >= b2 - ay for ay > 0, <= for ay < 0.  y >= 0 follows
  // from x_k <= u y with x_k >= 0.
  ctx->rhs[i2] = b2 - ay;
  mpre_set_sense(ctx, i2, ay > 0 ? MPRE_SENSE_G : MPRE_SENSE_L);
  return 1;
}

namespace {

// Row r as sum_U y_u - M w <= 0 over binaries with unit terms (oriented): U and w.
bool unit_switching(const MipPresolveCtx *ctx, int r, std::vector<int> *U, int *w, double *M) {
  if (mpre_row_removed(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) return false;
  const int s = ctx->lp->rowSense[r];
  if ((s != MPRE_SENSE_L && s != MPRE_SENSE_G) || ctx->rhs[r] != 0.0) return false;
  U->clear();
  *w = -1;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    if (!mpre_sp3_binary(ctx, e.index)) return false;
    const double t = s * e.value;
    if (t == 1.0) {
      U->push_back(e.index);
    } else if (t < 0 && *w < 0) {
      *w = e.index;
      *M = -t;
    } else {
      return false;
    }
  }
  return *w >= 0 && U->size() >= 2 && *M == static_cast<double>(U->size());
}

// Row r cannot hold with the columns of C at 1, w at 1 and every other column at the
// value easiest for it.
bool refutes_all_ones(const MipPresolveCtx *ctx, int r, const std::vector<char> &inC, int w) {
  const int s = ctx->lp->rowSense[r];
  if (s == MPRE_SENSE_N || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) return false;
  double fixedPart = 0.0, lo = 0.0, hi = 0.0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    const int k = e.index;
    if (e.value == 0.0 || ctx->colCount[k] < 0) continue;
    if (inC[k] || k == w) {
      fixedPart += e.value;
      continue;
    }
    const double l = ctx->lb[k], u = ctx->ub[k];
    if (!(l > -1e28) || !(u < 1e28)) {
      if (e.value > 0 ? !(l > -1e28) : !(u < 1e28)) lo = -1e30;
      if (e.value > 0 ? !(u < 1e28) : !(l > -1e28)) hi = 1e30;
      continue;
    }
    if (lo > -1e30) lo += std::min(e.value * l, e.value * u);
    if (hi < 1e30) hi += std::max(e.value * l, e.value * u);
  }
  const double b = ctx->rhs[r], tol = 1e-9 * (1.0 + std::fabs(b));
  const bool tooLow = hi < 1e30 && fixedPart + hi < b - tol;   // a 'G' or 'E' row fails
  const bool tooHigh = lo > -1e30 && fixedPart + lo > b + tol;  // an 'L' or 'E' row fails
  return (s != MPRE_SENSE_G && tooHigh) || (s != MPRE_SENSE_L && tooLow);
}

}  // namespace

int mpre_sp3_reduce_single(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j) {
  int changed = 0;
  std::vector<char> inC(static_cast<size_t>(ctx->n), 0);
  for (const MpreEntry &ce : std::vector<MpreEntry>(ctx->lp->colMatrix[j])) {
    const int r1 = ce.index;
    std::vector<int> U;
    int w = -1;
    double M = 0.0;
    if (ce.value == 0.0 || !unit_switching(ctx, r1, &U, &w, &M)) continue;
    for (int k : U) inC[k] = 1;
    bool refuted = false;
    for (const MpreEntry &c2 : ctx->lp->colMatrix[j]) {
      const int r2 = c2.index;
      if (r2 == r1 || c2.value == 0.0 || mpre_row_removed(ctx, r2) || ctx->lp->rowMatrix[r2].size() > 50) continue;
      // Only U's columns in r2 are set to 1; the rest of U stays out of it.
      std::vector<char> common(static_cast<size_t>(ctx->n), 0);
      int nCommon = 0;
      for (const MpreEntry &e : ctx->lp->rowMatrix[r2])
        if (e.value != 0.0 && inC[e.index]) common[e.index] = 1, ++nCommon;
      if (nCommon >= 2 && refutes_all_ones(ctx, r2, common, w)) {
        refuted = true;
        break;
      }
    }
    for (int k : U) inC[k] = 0;
    if (!refuted) continue;
    // Not every column of U is 1: sum_U y <= (|U| - 1) w.
    const int s = ctx->lp->rowSense[r1];
    mpre_set_coef(ctx, counts, r1, w, -s * (M - 1.0));
    ctx->lp->rowClass[r1] = 9;
    mpre_refresh_row(ctx, r1);
    changed = 1;
  }
  return changed;
}
