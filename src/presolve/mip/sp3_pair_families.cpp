// Families of two-column rows on one column x: rows x <= beta_t - alpha_t y_t (the upper
// side) or x >= beta_t - alpha_t y_t (the lower side) over binary partners y_t.  A set
// row over the partners says how many of them are 1, which bounds x: with at least K
// partners at 1 that each lower x's upper bound, x is at most the K-th largest of those
// bounds; with at most K partners at 1 that each raise it, x is at most the (K+1)-th
// smallest bound of the partners at 0; the lower side mirrors both.  A pair row that a
// row linking x with the partners implies goes, and so does a linking row that the
// pair rows imply; the pair rows of partners of one set-packing row become one row;
// and a column without cost tied to two binaries only by x <= l1, x <= l2 and
// x >= l1 + l2 - 1 is their minimum and leaves the model.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "presolve/mip/dual.h"
#include "presolve/mip/sp3.h"

int mpre_sp3_collect_pair_rows(const MipPresolveCtx *ctx, int j, int side, std::vector<MpreSp3PairRec> &recs) {
  recs.clear();
  for (const MpreEntry &ce : ctx->lp->colMatrix[j]) {
    MpreSp3Pair p;
    if (ce.value == 0.0 || !mpre_sp3_pair(ctx, ce.index, j, &p)) continue;
    if ((side == 0) != (p.tx > 0) || !mpre_sp3_binary(ctx, p.o)) continue;
    // t_x x + t_o y <= sb: x <= (sb - t_o y) / t_x for t_x > 0, x >= it for t_x < 0.
    for (const MpreSp3PairRec &r : recs)
      if (r.y == p.o) return 0;
    recs.push_back({p.o, p.row, p.to / p.tx, p.sb / p.tx});
  }
  return recs.size() >= 2 ? 1 : 0;
}

namespace {

// Set rows over the partners only (one coefficient for all): the least and the most
// number of them at 1.
struct Count {
  int row;
  double least, most;
};

std::vector<Count> set_rows(const MipPresolveCtx *ctx, const std::vector<MpreSp3PairRec> &recs) {
  std::vector<char> isPartner(static_cast<size_t>(ctx->n), 0);
  for (const MpreSp3PairRec &r : recs) isPartner[r.y] = 1;
  std::vector<Count> out;
  for (const MpreEntry &ce : ctx->lp->colMatrix[recs.front().y]) {
    const int i = ce.index;
    if (mpre_row_removed(ctx, i) || (ctx->lp->rowFlags[i] & BB_ROW_NONLINEAR)) continue;
    const auto &row = ctx->lp->rowMatrix[i];
    if (row.size() < 2 || row.size() > recs.size()) continue;
    const double c = row.front().value;
    bool ok = c != 0.0;
    for (const MpreEntry &e : row) ok = ok && isPartner[e.index] && e.value == c;
    if (!ok) continue;
    const int s = c > 0 ? ctx->lp->rowSense[i] : -ctx->lp->rowSense[i];
    const double K = ctx->rhs[i] / c;
    if (std::fabs(K - std::round(K)) > 1e-9) continue;
    // Only the partners in the row count; the row must hold all of them.
    if (row.size() != recs.size()) continue;
    Count cnt{i, 0.0, static_cast<double>(recs.size())};
    if (s == MPRE_SENSE_E) cnt.least = cnt.most = std::round(K);
    else if (s == MPRE_SENSE_G) cnt.least = std::round(K);
    else if (s == MPRE_SENSE_L) cnt.most = std::round(K);
    else continue;
    out.push_back(cnt);
  }
  return out;
}

int apply_ub(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, double v) {
  if (!(std::fabs(v) < 1e8)) return 0;
  if (mpre_is_int(ctx, j)) v = std::floor(v + 1e-9 * (1.0 + std::fabs(v)));
  else v += 1e-9 * (1.0 + std::fabs(v));
  if (!(v < ctx->ub[j] - std::max(1e-6, mpre_feas_tol(ctx)))) return 0;
  if (v < ctx->lb[j] - mpre_feas_tol(ctx)) return MPRE_INFEASIBLE;
  mpre_set_ub(ctx, j, std::max(v, ctx->lb[j]));
  ctx->boundsChanged = 1;
  if (ctx->ub[j] - ctx->lb[j] <= mpre_zero_tol(ctx) && !mpre_fix_at(ctx, j, ctx->lb[j], counts)) return MPRE_NO_MEMORY;
  return 1;
}

int apply_lb(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, double v) {
  if (!(std::fabs(v) < 1e8)) return 0;
  if (mpre_is_int(ctx, j)) v = std::ceil(v - 1e-9 * (1.0 + std::fabs(v)));
  else v -= 1e-9 * (1.0 + std::fabs(v));
  if (!(v > ctx->lb[j] + std::max(1e-6, mpre_feas_tol(ctx)))) return 0;
  if (v > ctx->ub[j] + mpre_feas_tol(ctx)) return MPRE_INFEASIBLE;
  mpre_set_lb(ctx, j, std::min(v, ctx->ub[j]));
  ctx->boundsChanged = 1;
  if (ctx->ub[j] - ctx->lb[j] <= mpre_zero_tol(ctx) && !mpre_fix_at(ctx, j, ctx->lb[j], counts)) return MPRE_NO_MEMORY;
  return 1;
}

// The K-th value of vals in the given order (1-based), or none.
bool kth(std::vector<double> vals, int K, bool largest, double *v) {
  if (K < 1 || K > static_cast<int>(vals.size())) return false;
  if (largest) std::sort(vals.begin(), vals.end(), std::greater<double>());
  else std::sort(vals.begin(), vals.end());
  *v = vals[K - 1];
  return true;
}

}  // namespace

namespace {

// The family in terms of X = sx x (sx = 1 upper side, -1 lower side): rows
// X <= beta - alpha y over the live records.
struct Fam {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  int j, sx;
  std::vector<MpreSp3PairRec> recs;
  double Xlo, Xhi;
};

Fam make_fam(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j, int sx, const std::vector<MpreSp3PairRec> &recs) {
  Fam F{ctx, counts, j, sx, {}, 0.0, 0.0};
  for (MpreSp3PairRec r : recs) {
    if (mpre_row_removed(ctx, r.row)) continue;
    if (sx < 0) r.alpha = -r.alpha, r.beta = -r.beta;
    F.recs.push_back(r);
  }
  const double l = ctx->lb[j], u = ctx->ub[j];
  F.Xlo = sx > 0 ? (l > -1e28 ? l : -1e30) : (u < 1e28 ? -u : -1e30);
  F.Xhi = sx > 0 ? (u < 1e28 ? u : 1e30) : (l > -1e28 ? -l : 1e30);
  return F;
}

int rec_of(const Fam &F, int y) {
  for (size_t t = 0; t < F.recs.size(); ++t)
    if (F.recs[t].y == y) return static_cast<int>(t);
  return -1;
}

// A row of x other than the pair rows whose other entries are all partners, in the
// orientations a_X X + sum a_c y_c <= b.
struct Link {
  int row;
  std::vector<std::pair<int, double>> ys;
  double aX;
  std::vector<std::pair<double, double>> forms;  // (orientation, b)
};

bool link_row(const Fam &F, int r, Link *L) {
  MipPresolveCtx *ctx = F.ctx;
  if (mpre_row_removed(ctx, r) || (ctx->lp->rowFlags[r] & BB_ROW_NONLINEAR)) return false;
  const int s = ctx->lp->rowSense[r];
  if (s == MPRE_SENSE_N || ctx->lp->rowMatrix[r].size() < 3 || ctx->lp->rowMatrix[r].size() > 13) return false;
  L->row = r;
  L->ys.clear();
  L->forms.clear();
  L->aX = 0.0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    if (e.index == F.j) {
      L->aX = e.value * F.sx;
      continue;
    }
    if (rec_of(F, e.index) < 0) return false;
    L->ys.push_back({e.index, e.value});
  }
  if (L->aX == 0.0 || L->ys.size() < 2) return false;
  if (s != MPRE_SENSE_G) L->forms.push_back({1.0, ctx->rhs[r]});
  if (s != MPRE_SENSE_L) L->forms.push_back({-1.0, -ctx->rhs[r]});
  return true;
}

// Largest X the pair rows and X's bounds allow with the partners in vals (partner index
// -> value, -1 free).
double x_max(const Fam &F, const std::vector<int> &val) {
  double m = F.Xhi;
  for (size_t t = 0; t < F.recs.size(); ++t) {
    const MpreSp3PairRec &r = F.recs[t];
    const double b = val[t] < 0 ? std::max(r.beta, r.beta - r.alpha) : r.beta - r.alpha * val[t];
    m = std::min(m, b);
  }
  return m;
}

// Pair rows implied by a linking row (with the partner at either value, the largest X
// the linking row and X's bounds allow is within the pair row's bound) go.
int implied_pair_rows(Fam &F, const Link &L) {
  int changed = 0;
  const double tol = 1e-9;
  for (const auto &yc : L.ys) {
    const int t = rec_of(F, yc.first);
    if (t < 0) continue;
    bool implied = true;
    for (int v = 0; v < 2 && implied; ++v) {
      double best = F.Xhi;
      for (const auto &form : L.forms) {
        const double aX = form.first * L.aX;
        if (aX <= 0) continue;
        double rest = form.second - form.first * yc.second * v;
        for (const auto &o : L.ys)
          if (o.first != yc.first) rest -= std::min(0.0, form.first * o.second);
        best = std::min(best, rest / aX);
      }
      const MpreSp3PairRec &r = F.recs[t];
      // As for the linking row below: a big beta may not widen the slack past the
      // feasibility tolerance, since the pair row is not checked again once it went.
      const double slack = std::min(tol * (1.0 + std::fabs(r.beta)), mpre_feas_tol(F.ctx));
      implied = best <= r.beta - r.alpha * v + slack;
    }
    if (!implied) continue;
    pre_remove_row(F.ctx, F.recs[t].row, F.counts);
    F.recs.erase(F.recs.begin() + t);
    changed = 1;
  }
  return changed;
}

// An equality linking row over every partner of the family that holds exactly where
// the pair rows all hold with equality: the pair rows become equalities and it goes.
int equal_link_row(Fam &F, const Link &L) {
  const int K = static_cast<int>(L.ys.size());
  if (K != static_cast<int>(F.recs.size()) || K > 12) return 0;
  const double aX = L.aX, b = L.forms[0].second, tol = 1e-9;
  std::vector<int> val(F.recs.size(), 0);
  for (int mask = 0; mask < (1 << K); ++mask) {
    double rest = b;
    for (int q = 0; q < K; ++q) {
      const int t = rec_of(F, L.ys[q].first);
      val[t] = (mask >> q) & 1;
      rest -= L.ys[q].second * val[t];
    }
    // The linking row's X, and whether the pair rows and bounds admit it.
    const double xL = rest / aX;
    const bool inA = xL <= x_max(F, val) + tol && xL >= F.Xlo - tol && xL <= F.Xhi + tol;
    // The pair rows as equalities: one common X within the bounds.
    double x0 = F.recs[0].beta - F.recs[0].alpha * val[0];
    bool inB = x0 >= F.Xlo - tol && x0 <= F.Xhi + tol;
    for (size_t t = 1; t < F.recs.size(); ++t)
      inB &= std::fabs(F.recs[t].beta - F.recs[t].alpha * val[t] - x0) <= tol;
    if (inA != inB || (inA && std::fabs(xL - x0) > tol)) return 0;
  }
  for (const MpreSp3PairRec &r : F.recs) mpre_set_sense(F.ctx, r.row, MPRE_SENSE_E);
  pre_remove_row(F.ctx, L.row, F.counts);
  return 1;
}

// A linking row that the pair rows and the bounds imply for every value of its
// partners goes (an equality only when the pair rows can become equalities).
int implied_link_row(Fam &F, const Link &L) {
  if (L.forms.size() == 2) return equal_link_row(F, L);
  if (L.forms.size() != 1) return 0;
  const double o = L.forms[0].first, b = L.forms[0].second, aX = o * L.aX;
  const int K = static_cast<int>(L.ys.size());
  std::vector<int> val(F.recs.size(), -1), idx;
  for (const auto &yc : L.ys) idx.push_back(rec_of(F, yc.first));
  double worst = -1e300;
  for (int mask = 0; mask < (1 << K); ++mask) {
    double lhs = 0.0;
    for (int q = 0; q < K; ++q) {
      val[idx[q]] = (mask >> q) & 1;
      lhs += o * L.ys[q].second * val[idx[q]];
    }
    const double X = aX > 0 ? x_max(F, val) : F.Xlo;
    if (!(std::fabs(X) < 1e28)) return 0;
    // Assignments that no X allows are no points.
    if (x_max(F, val) < F.Xlo - 1e-9) continue;
    worst = std::max(worst, lhs + aX * X);
  }
  // The rounding allowed grows with b only up to the feasibility tolerance: the row
  // goes for good, and on a big-M row 1e-9 |b| is far more than a point may break it by.
  const double slack = std::min(1e-9 * (1.0 + std::fabs(b)), mpre_feas_tol(F.ctx));
  if (!(worst <= b + slack)) return 0;
  pre_remove_row(F.ctx, L.row, F.counts);
  return 1;
}

// Partners of one set-packing row that each lower X's bound when 1 (alpha > 0): at most
// one of them is 1, and their pair rows are together X + sum c_t y_t <= v with v the
// smallest beta and c_t = max(0, alpha_t + v - beta_t).
int aggregate_over_set_rows(Fam &F) {
  MipPresolveCtx *ctx = F.ctx;
  const double z = mpre_zero_tol(ctx);
  std::vector<int> rows;
  for (const MpreSp3PairRec &r : F.recs)
    for (const MpreEntry &ce : ctx->lp->colMatrix[r.y]) rows.push_back(ce.index);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int P : rows) {
    if (mpre_row_removed(ctx, P) || (ctx->lp->rowFlags[P] & BB_ROW_NONLINEAR)) continue;
    const int s = ctx->lp->rowSense[P];
    if ((s != MPRE_SENSE_L && s != MPRE_SENSE_E) || ctx->rhs[P] != 1.0) continue;
    bool packing = true;
    std::vector<int> T;
    for (const MpreEntry &e : ctx->lp->rowMatrix[P]) {
      if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
      packing &= e.value == 1.0 && mpre_sp3_binary(ctx, e.index);
      const int t = rec_of(F, e.index);
      if (t >= 0 && F.recs[t].alpha > 0) T.push_back(t);
    }
    if (!packing || T.size() < 2) continue;
    double v = 1e300;
    for (int t : T) v = std::min(v, F.recs[t].beta);
    const int keep = F.recs[T[0]].row;
    for (size_t q = 1; q < T.size(); ++q) pre_remove_row(ctx, F.recs[T[q]].row, F.counts);
    std::vector<int> cols;
    for (const MpreEntry &e : ctx->lp->rowMatrix[keep]) cols.push_back(e.index);
    for (int c : cols) mpre_set_coef(ctx, F.counts, keep, c, 0.0);
    mpre_set_coef(ctx, F.counts, keep, F.j, static_cast<double>(F.sx));
    for (int t : T) {
      const double c = std::max(0.0, F.recs[t].alpha + v - F.recs[t].beta);
      if (c > z) mpre_set_coef(ctx, F.counts, keep, F.recs[t].y, c);
    }
    ctx->rhs[keep] = v;
    ctx->lp->rowClass[keep] = 9;
    mpre_set_sense(ctx, keep, MPRE_SENSE_L);
    return 1;
  }
  return 0;
}

// x without cost in exactly three rows over two binaries, each with x <= l_t (a
// literal of a binary) and a third row: when for every value of the two binaries the
// rows allow x = min(l1, l2), x is that minimum and leaves with its rows.
int product_column(Fam &F) {
  MipPresolveCtx *ctx = F.ctx;
  const int j = F.j;
  if (F.sx != 1 || ctx->colCount[j] != 3 || std::fabs(ctx->cost[j]) > mpre_zero_tol(ctx) || !mpre_col_reducible(ctx, j))
    return 0;
  // x <= y (beta 0, alpha -1) or x <= 1 - y (beta 1, alpha 1).
  std::vector<int> lits, sign;
  for (const MpreSp3PairRec &r : F.recs) {
    if (std::fabs(r.beta) < 1e-12 && std::fabs(r.alpha + 1.0) < 1e-12) lits.push_back(r.y), sign.push_back(1);
    else if (std::fabs(r.beta - 1.0) < 1e-12 && std::fabs(r.alpha - 1.0) < 1e-12) lits.push_back(r.y), sign.push_back(-1);
  }
  if (lits.size() != 2 || lits[0] == lits[1]) return 0;
  std::vector<int> rows;
  for (const MpreEntry &ce : ctx->lp->colMatrix[j])
    if (!mpre_row_removed(ctx, ce.index)) rows.push_back(ce.index);
  if (rows.size() != 3) return 0;
  for (int r : rows)
    for (const MpreEntry &e : ctx->lp->rowMatrix[r])
      if (e.value != 0.0 && e.index != j && e.index != lits[0] && e.index != lits[1]) return 0;
  for (int mask = 0; mask < 4; ++mask) {
    double yv[2] = {static_cast<double>(mask & 1), static_cast<double>(mask >> 1)};
    const double l0 = sign[0] > 0 ? yv[0] : 1 - yv[0], l1 = sign[1] > 0 ? yv[1] : 1 - yv[1];
    const double xv = std::min(l0, l1);
    if (xv < ctx->lb[j] || xv > ctx->ub[j]) return 0;
    for (int r : rows) {
      double act = 0.0;
      for (const MpreEntry &e : ctx->lp->rowMatrix[r])
        act += e.value * (e.index == j ? xv : e.index == lits[0] ? yv[0] : yv[1]);
      const int s = ctx->lp->rowSense[r];
      // Rounding only: x is replaced for good, and a big b may not hide a row that the
      // minimum breaks by more than the feasibility tolerance.
      const double b = ctx->rhs[r], t = std::min(1e-9 * (1.0 + std::fabs(b)), mpre_feas_tol(ctx));
      if ((s == MPRE_SENSE_L && act > b + t) || (s == MPRE_SENSE_G && act < b - t) ||
          (s == MPRE_SENSE_E && std::fabs(act - b) > t))
        return 0;
    }
  }
  // The literal codes of the minimum: ~c for c itself, c for 1 - c.
  const int neg[2] = {-1, -1};
  int order[2] = {lits[0], lits[1]};
  std::vector<int> signOf(static_cast<size_t>(ctx->n), 0);
  signOf[order[0]] = sign[0] > 0 ? neg[0] : 1;
  signOf[order[1]] = sign[1] > 0 ? neg[1] : 1;
  if (!pre_push_literal_min(j, 0, 2, order, signOf.data(), ctx->record, ctx)) return MPRE_NO_MEMORY;
  for (int r : rows) pre_remove_row(ctx, r, F.counts);
  ctx->lp->colMatrix[j].clear();
  ctx->colCount[j] = -1;
  F.counts->nvars -= 1;
  return 1;
}

// The family steps: pair rows and linking rows that imply each other, the pair rows
// over a set-packing row, the product column.  1 changed, 3 memory.
int family_steps(Fam &F) {
  int changed = 0;
  for (const MpreEntry &ce : std::vector<MpreEntry>(F.ctx->lp->colMatrix[F.j])) {
    Link L;
    if (F.ctx->colCount[F.j] < 0 || !link_row(F, ce.index, &L)) continue;
    changed |= implied_pair_rows(F, L);
    if (link_row(F, ce.index, &L)) changed |= implied_link_row(F, L);
  }
  if (F.ctx->colCount[F.j] < 0) return changed;
  const int p = product_column(F);
  if (p == MPRE_NO_MEMORY) return p;
  if (p) return 1;
  changed |= aggregate_over_set_rows(F);
  return changed;
}

}  // namespace

int mpre_sp3_upper_family(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j,
                          const std::vector<MpreSp3PairRec> &recs) {
  int changed = 0;
  for (const Count &c : set_rows(ctx, recs)) {
    if (ctx->colCount[j] < 0) break;
    bool allLower = true, allRaise = true;
    std::vector<double> at1, at0;
    for (const MpreSp3PairRec &r : recs) {
      allLower &= r.alpha > 0;
      allRaise &= r.alpha < 0;
      at1.push_back(r.beta - r.alpha);
      at0.push_back(r.beta);
    }
    double v;
    // At least `least` partners at 1, each lowering x's bound.
    if (allLower && kth(at1, static_cast<int>(c.least), true, &v)) {
      const int a = apply_ub(ctx, counts, j, v);
      if (a < 0 || a > 2) return a;
      changed |= a;
    }
    // At most `most` at 1, each raising it: x is bounded by the partners left at 0.
    if (allRaise && kth(at0, static_cast<int>(c.most) + 1, false, &v)) {
      const int a = apply_ub(ctx, counts, j, v);
      if (a < 0 || a > 2) return a;
      changed |= a;
    }
  }
  if (ctx->colCount[j] < 0) return changed;
  Fam F = make_fam(ctx, counts, j, 1, recs);
  const int f = family_steps(F);
  return f == MPRE_NO_MEMORY ? f : (changed | f);
}

int mpre_sp3_lower_family(MipPresolveCtx *ctx, MipPresolveCounts *counts, int j,
                          const std::vector<MpreSp3PairRec> &recs) {
  int changed = 0;
  for (const Count &c : set_rows(ctx, recs)) {
    if (ctx->colCount[j] < 0) break;
    bool allRaise = true, allLower = true;
    std::vector<double> at1, at0;
    for (const MpreSp3PairRec &r : recs) {
      allRaise &= r.alpha < 0;
      allLower &= r.alpha > 0;
      at1.push_back(r.beta - r.alpha);
      at0.push_back(r.beta);
    }
    double v;
    // x >= beta - alpha y: at least `least` partners at 1 raising it.
    if (allRaise && kth(at1, static_cast<int>(c.least), false, &v)) {
      const int a = apply_lb(ctx, counts, j, v);
      if (a < 0 || a > 2) return a;
      changed |= a;
    }
    if (allLower && kth(at0, static_cast<int>(c.most) + 1, true, &v)) {
      const int a = apply_lb(ctx, counts, j, v);
      if (a < 0 || a > 2) return a;
      changed |= a;
    }
  }
  if (ctx->colCount[j] < 0) return changed;
  Fam F = make_fam(ctx, counts, j, -1, recs);
  const int f = family_steps(F);
  return f == MPRE_NO_MEMORY ? f : (changed | f);
}
