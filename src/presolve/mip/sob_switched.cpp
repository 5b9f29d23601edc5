// Switched parallel columns: continuous columns y that a binary of their own switches
// on (its only row reads y <= M x or y <= M (1 - x)) and that are parallel in every
// other row.  Columns that a cheaper or dearer member dominates are fixed, a switched
// member dearer in rate and indicator gives way to a cheaper one (when that one can
// take its whole amount), and among those with equal cost per unit a dearer indicator implies a
// cheaper one (when the cheaper column can take the dearer one's amount), and three or
// more with equal indicator costs and bounds merge into one column for their total and
// one general integer counter of the members switched on (record 14, from which
// postsolve shares both out again).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/cuts/cgraph.h"
#include "model/model.h"
#include "presolve/mip/dual.h"
#include "presolve/mip/dup.h"
#include "presolve/mip/sob.h"

namespace {

// The single live row of column j with a nonzero coefficient, or -1.
int only_row(const MipPresolveCtx *ctx, int j) {
  for (const MpreEntry &e : ctx->lp->colMatrix[j])
    if (e.value != 0.0 && !mpre_row_removed(ctx, e.index)) return e.index;
  return -1;
}

bool nonlinear(const MipPresolveCtx *ctx, int j) {
  return static_cast<size_t>(j) < ctx->lp->colFlags.size() && (ctx->lp->colFlags[j] & BB_COL_NONLINEAR);
}

struct Switched {
  MipPresolveCtx *ctx;
  MipPresolveCounts *counts;
  double tol;
  std::vector<int> count, lit;   // switch rows per column, the last one's literal
  std::vector<std::vector<MpreEntry>> rest;  // each column's entries outside switch rows

  // Objective change, in minimisation terms, of literal l (j + 1 or -(j + 1)) becoming true.
  double K(int l) const {
    const int j = std::abs(l) - 1;
    return (l > 0 ? 1.0 : -1.0) * ctx->lp->objSign * ctx->cost[j];
  }
  // The conflict-graph literal of l, and of its complement.
  int graph_lit(int l, bool complement) const {
    const int j = std::abs(l) - 1, N = ctx->conflicts ? ctx->conflicts->n : 0;
    return (l > 0) != complement ? j : N + j;
  }
  // l1 true implies l2 true: l1 and the complement of l2 are not both true.
  int imply(int l1, int l2) {
    ConflictGraph *g = ctx->conflicts;
    if (!g || std::abs(l1) > g->n || std::abs(l2) > g->n) return 0;
    return cgraph_add_edge(g, graph_lit(l1, false), graph_lit(l2, true), 1, 0) == 1;
  }
  bool switched(int c) const {
    const int n = ctx->n;
    return ctx->colCount[c] >= 0 && count[c] == 1 && lit[c] != 0 && std::abs(lit[c]) <= n && ctx->lb[c] == 0.0;
  }

  int merge(const std::vector<int> &cols, const std::vector<int> &lits, const std::vector<double> &ratios);
  int dominance(const std::vector<MprbKeyRec> &recs);
  int reduce(const std::vector<int> &members);
};

// Dominance along the sorted members.  A column c without a switch row whose bound on
// the side it would give up is not needed hands its amount to a cheaper switched
// column d (d to its upper bound, when d's indicator costs nothing and its switch row
// lets it get there) or takes the amount of a dearer one (d to 0).  A switched c dearer
// in both its rate and its indicator than a cheaper switched d gives way to d: c on
// implies d on, when d can take c's whole amount.  0, 1 changed, 3 memory.
int Switched::dominance(const std::vector<MprbKeyRec> &recs) {
  const int m = static_cast<int>(recs.size());
  const double tol10 = 10.0 * tol, sigma = ctx->lp->objSign;
  int changed = 0;
  auto ratio = [&](int c, int d) { return rest[c][0].value / rest[d][0].value; };
  auto delta = [&](int c, int d) { return (ctx->cost[c] - ratio(c, d) * ctx->cost[d]) * sigma; };
  auto indicator = [&](int d) { return switched(d) ? mprb_indicator_literal(ctx, std::abs(lit[d]) - 1, d) : 0; };
  for (int p = 0; p < m; ++p) {
    const int c = recs[p].col;
    if (ctx->colCount[c] < 0) continue;
    int lowerNeeded = 1, upperNeeded = 1;
    double il, iu;
    mprb_col_implied_free(ctx, c, &lowerNeeded, &upperNeeded, &il, &iu);
    const double ac = rest[c][0].value;
    const bool plain = count[c] == 0;
    if (p >= 2 && ((plain && ((upperNeeded == 0 && ac < 0) || (lowerNeeded == 0 && ac > 0))) ||
                   (count[c] == 1 && lit[c] != 0))) {
      for (int q = 0; q <= p - 2; ++q) {
        const int d = recs[q].col;
        if (ctx->colCount[d] < 0) continue;
        if (delta(c, d) <= tol10) break;
        if (ratio(c, d) <= 0) continue;
        const int ld = indicator(d);
        if (ld == 0) continue;
        if (plain) {
          if (K(ld) > 0 || lowerNeeded != 0 || ctx->ub[d] >= 1e28) continue;
          if (!mpre_fix_at(ctx, d, ctx->ub[d], counts)) return MPRE_NO_MEMORY;
          changed = 1;
        } else if (switched(c) && ctx->lb[d] == 0.0 && K(lit[c]) - tol10 >= K(ld) &&
                   ratio(c, d) * ctx->ub[c] <= ctx->ub[d] + tol10) {
          changed |= imply(lit[c], ld);
        }
      }
    }
    if (plain && ((upperNeeded == 0 && ac > 0) || (lowerNeeded == 0 && ac < 0))) {
      for (int q = m - 1; q > p; --q) {
        const int d = recs[q].col;
        if (ctx->colCount[d] < 0) continue;
        if (delta(c, d) >= -tol10) break;
        if (ratio(c, d) <= 0 || !switched(d) || K(lit[d]) <= 0 || upperNeeded != 0) continue;
        if (!mpre_fix_at(ctx, d, ctx->lb[d], counts)) return MPRE_NO_MEMORY;
        changed = 1;
      }
    }
  }
  return changed;
}

// Merges the group (leader first): the leader holds the total in its units, its binary
// the number of members switched on.
int Switched::merge(const std::vector<int> &cols, const std::vector<int> &lits, const std::vector<double> &ratios) {
  BbLpData *lp = ctx->lp;
  const int m = static_cast<int>(cols.size());
  std::vector<double> ubs;
  for (int c : cols) ubs.push_back(ctx->ub[c]);
  if (!pre_push_split(ctx->record, cols, lits, ratios, ubs)) return MPRE_NO_MEMORY;
  for (int t = 1; t < m; ++t) {
    const int c = cols[t], b = std::abs(lits[t]) - 1, r = only_row(ctx, b);
    pre_remove_fixed_col_mip(ctx, c, 0.0, counts);
    if (lits[t] < 0) lp->objConstant += ctx->cost[b];
    ctx->cost[c] = ctx->cost[b] = 0.0;
    if (r >= 0) pre_remove_row(ctx, r, counts);
    pre_remove_fixed_col_mip(ctx, b, 0.0, counts);
    ctx->isBinary[b] = 0;
    counts->nint -= 1, counts->nbin -= 1, counts->nvars -= 2;
  }
  const int c0 = cols[0], b0 = std::abs(lits[0]) - 1, r0 = only_row(ctx, b0);
  const double u = ctx->ub[c0];
  mpre_set_ub(ctx, c0, m * u);
  for (const MpreEntry &e : lp->colMatrix[c0]) lp->rowFlags[e.index] |= BB_ROW_INEXACT;
  // The counter: a general integer on [0, m], with no edges of a binary.
  if (ctx->conflicts && b0 < ctx->conflicts->n) cgraph_delete_literal_edges(ctx->conflicts, b0, 1);
  ctx->isBinary[b0] = 0;
  counts->nbin -= 1;
  mpre_set_ub(ctx, b0, static_cast<double>(m));
  if (r0 >= 0) {
    const int s = lp->rowSense[r0];
    const double a0 = std::fabs(mpre_coef(ctx, r0, c0));
    ctx->rhs[r0] = 0.0;
    lp->rowClass[r0] = 9;
    if (lits[0] < 0) {
      lp->objConstant += ctx->cost[b0];
      ctx->cost[b0] = -ctx->cost[b0];
    }
    // s (a0 y + a z) <= 0 with a = -u s a0: y <= u z.
    mpre_set_coef(ctx, counts, r0, b0, -u * s * a0);
    mpre_refresh_row(ctx, r0);
  }
  return 1;
}

// The continuous members of one parallel class: 0, 1 changed, 3 memory.
int Switched::reduce(const std::vector<int> &members) {
  const int m = static_cast<int>(members.size());
  if (m < 2) return 0;
  const double tol10 = 10.0 * tol, sigma = ctx->lp->objSign;
  std::vector<MprbKeyRec> recs;
  for (int t = 0; t < m; ++t) {
    const int c = members[t];
    recs.push_back({c, t, ctx->cost[c] * sigma / rest[c][0].value});
  }
  std::qsort(recs.data(), recs.size(), sizeof(MprbKeyRec), mprb_cmp_key_asc);
  int changed = 0;
  if (m < 100) {
    changed = dominance(recs);
    if (changed == MPRE_NO_MEMORY) return changed;
  }
  for (int p = 0; p < m;) {
    const int c = recs[p].col;
    const int lc = switched(c) ? mprb_indicator_literal(ctx, std::abs(lit[c]) - 1, c) : 0;
    if (lc == 0) {
      ++p;
      continue;
    }
    std::vector<int> cols{c}, lits{lc};
    std::vector<double> ratios{1.0};
    int q = p + 1;
    for (; q < m; ++q) {
      const int d = recs[q].col;
      if (ctx->colCount[d] < 0) continue;
      const double r = rest[c][0].value / rest[d][0].value;
      const double delta = (ctx->cost[c] - r * ctx->cost[d]) * sigma;
      if (std::fabs(delta) > tol) break;
      if (r <= 0 || !switched(d)) continue;
      const int ld = mprb_indicator_literal(ctx, std::abs(lit[d]) - 1, d);
      if (ld == 0) continue;
      const double kd = K(ld), kc = K(lc);
      if (std::fabs(kd - kc) > tol10) {
        // The dearer literal implies the cheaper one when the cheaper column can take
        // the dearer one's whole amount (x_c = x_d / r).
        if (kd > kc && ctx->ub[d] / r <= ctx->ub[c] + tol10) changed |= imply(ld, lc);
        else if (kd < kc && ctx->ub[c] * r <= ctx->ub[d] + tol10) changed |= imply(lc, ld);
      } else if (std::fabs(ctx->ub[c] - ctx->ub[d] / r) <= tol10) {
        cols.push_back(d), lits.push_back(ld), ratios.push_back(r);
      }
    }
    if (cols.size() >= 3) {
      if (merge(cols, lits, ratios) == MPRE_NO_MEMORY) return MPRE_NO_MEMORY;
      changed = 1;
    }
    if (q >= m) break;
    p = q + 1;
  }
  return changed;
}

}  // namespace

int mprb_indicator_literal(const MipPresolveCtx *ctx, int j, int y) {
  const double tol = mpre_zero_tol(ctx);
  if (ctx->colCount[j] != 1 || ctx->lb[j] != 0.0 || ctx->ub[j] != 1.0) return 0;
  const int r = only_row(ctx, j);
  if (r < 0 || std::abs(ctx->lp->rowSense[r]) != 1) return 0;
  const int s = ctx->lp->rowSense[r];
  double aj = 0.0, ay = 0.0;
  int n = 0;
  for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
    if (e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
    ++n;
    if (e.index == j) aj = s * e.value;
    else if (e.index == y) ay = s * e.value;
    else return 0;
  }
  if (n != 2 || ay <= 0.0) return 0;
  const double b = ctx->rhs[r];
  // The switch row must not cut into y's range: its big M is at least ub(y).
  if (aj < 0 && std::fabs(b) <= tol) return ctx->ub[y] <= -aj / ay + tol ? j + 1 : 0;
  if (aj > 0 && std::fabs(s * b - aj) < tol) return ctx->ub[y] <= aj / ay + tol ? -(j + 1) : 0;
  return 0;
}

int mprb_sob_switched_cols(MipPresolveCtx *ctx, MipPresolveCounts *counts) {
  const int n = ctx->n, m = ctx->m;
  if (!ctx->ip || ctx->ip->nIntCols == 0 || n <= 0) return 0;
  if (ctx->model && (ctx->model->nSets > 0 || ctx->model->nSCVars > 0)) return 0;
  Switched S{ctx, counts, mpre_zero_tol(ctx), std::vector<int>(n, 0), std::vector<int>(n, 0), {}};
  std::vector<char> switchRow(static_cast<size_t>(m), 0);
  int found = 0;
  const BbLpData *lp = ctx->lp;
  for (int t = 0; t < ctx->ip->nIntCols; ++t) {
    const int j = ctx->ip->intCols[t];
    if (j < 0 || j >= n || ctx->colCount[j] != 1 || nonlinear(ctx, j) || ctx->lb[j] != 0.0 || ctx->ub[j] != 1.0)
      continue;
    const int r = only_row(ctx, j);
    if (r < 0 || lp->rowClass[r] != 12 || std::abs(lp->rowSense[r]) != 1) continue;
    const int s = lp->rowSense[r];
    double aj = 0.0, ao = 0.0;
    int o = -1;
    for (const MpreEntry &e : lp->rowMatrix[r]) {
      if (e.value == 0.0 || ctx->colCount[e.index] <= 0 || nonlinear(ctx, e.index)) continue;
      if (e.index == j) aj = s * e.value;
      else ao = s * e.value, o = e.index;
    }
    if (o < 0 || ao <= 0.0) continue;
    int l;
    if (aj < 0 && std::fabs(ctx->rhs[r]) < S.tol) l = j + 1;
    else if (aj > 0 && std::fabs(s * ctx->rhs[r] - aj) < S.tol) l = -(j + 1);
    else continue;
    S.lit[o] = l;
    S.count[o] += 1;
    switchRow[r] = 1;
    ++found;
  }
  if (found <= 10 || found >= m) return 0;
  // The columns restricted to the other rows, grouped by pattern and then by ratio.
  S.rest.resize(static_cast<size_t>(n));
  std::vector<std::pair<std::uint64_t, int>> keys;
  for (int j = 0; j < n; ++j) {
    if (ctx->colCount[j] <= 0 || !mpre_col_reducible(ctx, j)) continue;
    auto &e = S.rest[j];
    for (const MpreEntry &x : lp->colMatrix[j])
      if (x.value != 0.0 && !mpre_row_removed(ctx, x.index) && !switchRow[x.index]) e.push_back(x);
    if (e.empty()) continue;
    std::sort(e.begin(), e.end(), [](const MpreEntry &a, const MpreEntry &b) { return a.index < b.index; });
    keys.push_back({mprb_pattern_hash(e), j});
  }
  int changed = 0;
  const int r = mprb_for_pattern_groups(
      keys, [&](int j) -> const std::vector<MpreEntry> & { return S.rest[j]; },
      [&](const std::vector<int> &group) {
        std::vector<char> taken(group.size(), 0);
        for (size_t h = 0; h < group.size(); ++h) {
          if (taken[h] || mpre_is_int(ctx, group[h])) continue;
          std::vector<int> members{group[h]};
          bool anySwitched = S.count[group[h]] != 0;
          for (size_t t = h + 1; t < group.size(); ++t) {
            double q;
            if (taken[t] || mpre_is_int(ctx, group[t]) ||
                !mprb_cols_parallel(S.rest[group[h]], S.rest[group[t]], S.tol, &q))
              continue;
            taken[t] = 1;
            members.push_back(group[t]);
            anySwitched |= S.count[group[t]] != 0;
          }
          if (members.size() < 2 || !anySwitched) continue;
          const int k = S.reduce(members);
          if (k == MPRE_NO_MEMORY) return k;
          if (k > 0) changed = 1;
        }
        return 0;
      });
  if (r) return r;
  return changed;
}
