// Second phase of the integer-row pass: continuous columns that some optimal point
// takes integral, found jointly from the states of their rows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/sep/knap_gcd.h"
#include "presolve/mip/mip_presolve.h"
#include "presolve/mip_int_rows.h"

namespace {

// Second phase: row states from the rows' marked parts, column states propagated from
// them, and a joint selection of the columns that some optimal point takes integral.
struct RowScan {
  MipPresolveCtx *ctx;
  char *mark;
  int allowScale;
  double tolZ;
  int *scaled;
  std::vector<int> count, rowState, colState, cand;
  std::vector<char> rescaled;
  // A continuous column rescaled while its rows are prepared is kept rescaled only when
  // the scan marks it integral: a scale above one would otherwise just widen, in the
  // loaded model's units, every tolerance the reduced model is solved under.
  struct Tentative {
    int col;
    size_t realAt;  // the scale's word in the real stack
    double lb, ub, cost;
    std::vector<double> values;  // the column's entries before the scale
    std::vector<int> classes;    // the classes of their rows before the scale
    std::vector<size_t> divAt;   // per entry: divisions its row had had before the scale
    bool pinned;                 // shifted after the scale: kept
    bool counts;                 // a kept scale reports the model changed
  };
  std::vector<Tentative> tentative;
  std::vector<std::vector<double>> rowDivisors;  // divisors applied to each row, in order

  int scale_tentatively(int c, double f, bool counts);  // MPRE_NO_MEMORY on failure
  void divide_row(int r, double sf) {
    pre_divide_row(ctx, r, sf);
    rowDivisors[static_cast<size_t>(r)].push_back(sf);
  }
  void pin(int c) {
    for (Tentative &t : tentative)
      if (t.col == c) t.pinned = true;
  }
  int revert_unmarked();  // the number of kept scales that report a change

  bool live_unmarked(int j) const { return ctx->colCount[j] >= 0 && !mark[j]; }
  int sense_weight(int r) const { return ctx->lp->rowSense[r] == BB_SENSE_E ? 0 : 1; }
  int unmarked(int r) const { return count[r] - sense_weight(r); }
  // The state of a row with one unmarked column c (coefficient a): 2 when c is integral
  // once the marked columns are, 1 when a c is, else 0.  Read only.
  int one_item_state(int r, int c, double a) const {
    const double pa = std::fabs(a), b0 = ctx->rhs[r];
    if (!integral(std::fabs(b0), tolZ)) return 0;
    bool ratios = integral(std::fabs(b0 / pa), tolZ);
    for (const MpreEntry &e : ctx->lp->rowMatrix[r]) {
      if (e.index == c || e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
      if (!integral(std::fabs(e.value), tolZ)) return 0;
      // A ratio that rounds to 0 (1 beside 3.578e10) is no whole multiple: each unit
      // step of that column moves c by a fraction.
      const double ratio = std::fabs(e.value) / pa;
      if (ratio < 0.5 || !integral(ratio, tolZ)) ratios = false;
    }
    return std::fabs(pa - 1.0) <= tolZ || ratios ? 2 : 1;
  }
  int first_unmarked(int r, double *a) const {
    for (const MpreEntry &e : ctx->lp->rowMatrix[r])
      if (e.value != 0.0 && live_unmarked(e.index)) {
        *a = e.value;
        return e.index;
      }
    return -1;
  }
  int prepare_row(int r);  // 3 on memory failure
  bool bound_ok(int j) const {
    const double l = ctx->lb[j], u = ctx->ub[j];
    return (!(l > -2147483646.0) || integral(l, tolZ)) && (!(u < 2147483645.0) || integral(u, tolZ));
  }
  bool poison_row(int r) {
    const bool was = rowState[r] != -1;
    rowState[r] = -1;
    return was;
  }
};

int RowScan::prepare_row(int r) {
  BbLpData *lp = ctx->lp;
  for (int pass = 0; pass < 4; ++pass) {
    double a = 0.0;
    const int c = first_unmarked(r, &a);
    if (c < 0) return 0;
    double pa = std::fabs(a);
    const bool rhsInt = integral(std::fabs(ctx->rhs[r]), tolZ);
    int nFrac = 0;
    double bmin = 0.0, gr = rescaled[c] || pa < 1.0 ? pa : 0.0;
    bool first = gr == 0.0, ratioFrac = false;
    for (const MpreEntry &e : lp->rowMatrix[r]) {
      if (e.index == c || e.value == 0.0 || ctx->colCount[e.index] < 0 || !mark[e.index]) continue;
      const double b = std::fabs(e.value);
      if (!integral(b, tolZ)) ++nFrac;
      if (!integral(b / pa, tolZ)) ratioFrac = true;
      bmin = bmin == 0.0 ? b : std::min(bmin, b);
      gr = first ? b : (gr != 0.0 ? knap_gcd_real(gr, b, 1e-7) : 0.0);
      first = false;
    }
    bool tryScale = false;
    if (rhsInt && nFrac == 0) {
      if (lp->colMatrix[c].size() == 1 && pa < 1000 && !rescaled[c] && ratioFrac) {
        rescaled[c] = 1;
        if (scale_tentatively(c, 1.0 / pa, false) != 0) return MPRE_NO_MEMORY;
        continue;  // treat the row again
      }
      tryScale = pa < 1.0;
    } else if (rhsInt) {
      tryScale = true;
    } else if (nFrac == 0 && integral(pa, tolZ) && std::fabs(ctx->rhs[r]) < 1e8) {
      const double b0 = ctx->rhs[r], r0 = b0 >= 0 ? std::floor(b0 + 0.5) : std::ceil(b0 - 0.5);
      if (pre_scale_shift_col(ctx, c, (r0 - b0) / (-a), 1.0) != 0) return MPRE_NO_MEMORY;
      pin(c);
      continue;
    } else {
      tryScale = true;
    }
    if (tryScale && allowScale && bmin > 1e-5 && gr != 0.0 && !(lp->colFlags[c] & BB_COL_NONLINEAR)) {
      const double sf = std::min(gr, bmin);
      bool ok = integral(std::fabs(ctx->rhs[r]) / sf, tolZ);
      for (const MpreEntry &e : lp->rowMatrix[r]) {
        if (!ok) break;
        if (e.index == c || e.value == 0.0 || ctx->colCount[e.index] < 0) continue;
        const double q = std::fabs(e.value) / sf;
        ok = q <= 1e8 && integral_rel(q, tolZ);
      }
      if (ok) {
        const double f = sf / pa;
        if (f > 1e-4 && f < 1e4 && !rescaled[c] && (f < 1.0 || std::fabs(ctx->cost[c] * f) < 1e7)) {
          rescaled[c] = 1;
          if (f != 1.0 && scale_tentatively(c, f, true) != 0) return MPRE_NO_MEMORY;
          pa *= f;
        }
        if (integral(pa / sf, tolZ) && sf >= 1e-4 && sf < 1.0) divide_row(r, sf);
      }
    }
    return 0;
  }
  return 0;
}

int RowScan::scale_tentatively(int c, double f, bool counts) {
  Tentative t{c, static_cast<size_t>(ctx->record->realTop), ctx->lb[c], ctx->ub[c], ctx->cost[c], {}, {}, {}, false, counts};
  for (const MpreEntry &e : ctx->lp->colMatrix[c]) {
    t.values.push_back(e.value);
    t.classes.push_back(ctx->lp->rowClass[e.index]);
    t.divAt.push_back(rowDivisors[static_cast<size_t>(e.index)].size());
  }
  if (pre_scale_shift_col(ctx, c, 0.0, f) != 0) return MPRE_NO_MEMORY;
  tentative.push_back(std::move(t));
  return 0;
}

// Unmarked columns get their entries, bounds and cost back as they would stand without
// the scale (the row divisions made since the scale replayed on the entries), and their scale record
// becomes the identity.
int RowScan::revert_unmarked() {
  int kept = 0;
  // Rows of kept scales keep the class the scale gave them.
  std::vector<char> keptRow(static_cast<size_t>(ctx->m), 0);
  for (const Tentative &t : tentative) {
    if (!mark[t.col] && !t.pinned) continue;
    kept += t.counts;
    for (const MpreEntry &e : ctx->lp->colMatrix[t.col]) keptRow[static_cast<size_t>(e.index)] = 1;
  }
  // Newest first, so that a row shared by two reverted columns ends with its first class.
  for (auto it = tentative.rbegin(); it != tentative.rend(); ++it) {
    const Tentative &t = *it;
    if (mark[t.col] || t.pinned) continue;
    auto &col = ctx->lp->colMatrix[t.col];
    for (size_t k = 0; k < col.size() && k < t.values.size(); ++k) {
      MpreEntry &e = col[k];
      if (!keptRow[static_cast<size_t>(e.index)]) ctx->lp->rowClass[e.index] = t.classes[k];
      if (e.value == 0.0 || mpre_row_removed(ctx, e.index)) continue;
      // The saved value already carries the row's earlier divisions; replay the later ones.
      double v = t.values[k];
      const std::vector<double> &div = rowDivisors[static_cast<size_t>(e.index)];
      for (size_t q = t.divAt[k]; q < div.size(); ++q) v /= div[q];
      e.value = v;
      for (MpreEntry &re : ctx->lp->rowMatrix[e.index])
        if (re.index == t.col && re.value != 0.0) {
          re.value = v;
          break;
        }
    }
    ctx->lb[t.col] = t.lb;
    ctx->ub[t.col] = t.ub;
    ctx->cost[t.col] = t.cost;
    ctx->record->realStack[t.realAt + 1] = 1.0;
  }
  return kept;
}

}  // namespace

int pre_integer_row_scan(MipPresolveCtx *ctx, char *mark, int allowScale, int *scaled, int *status) {
  *status = 0;
  BbLpData *lp = ctx->lp;
  if (lp->nNonlinearRows > 0 || lp->nQuadTerms > 0 || lp->nConeMembers > 0 || lp->nlpData) return 0;
  const int m = ctx->m, n = ctx->n;
  RowScan S{ctx, mark, allowScale, std::max(1e-9, mpre_zero_tol(ctx)), scaled, {}, {}, {}, {}, {}, {}, {}};
  S.count.assign(static_cast<size_t>(m), 0);
  S.rowState.assign(static_cast<size_t>(m), 0);
  S.cand.assign(static_cast<size_t>(m), 0);
  S.colState.assign(static_cast<size_t>(n), 0);
  S.rescaled.assign(static_cast<size_t>(n), 0);
  S.rowDivisors.assign(static_cast<size_t>(m), {});
  for (int r = 0; r < m; ++r)
    if (!mpre_row_removed(ctx, r)) S.count[r] = S.sense_weight(r);
  for (int j = 0; j < n; ++j)
    if (S.live_unmarked(j))
      for (const MpreEntry &e : lp->colMatrix[j])
        if (!mpre_row_removed(ctx, e.index)) ++S.count[e.index];
  // Rows with one unmarked column may first be shifted or rescaled into integral form;
  // the states are then read from the final data.
  for (int r = 0; r < m; ++r) {
    if (mpre_row_removed(ctx, r) || S.unmarked(r) != 1) continue;
    if (S.prepare_row(r) != 0) {
      *status = MPRE_NO_MEMORY;
      return 0;
    }
  }
  for (int r = 0; r < m; ++r) {
    if (mpre_row_removed(ctx, r)) continue;
    const int u = S.unmarked(r);
    if (u == 1) {
      double a = 0.0;
      const int c = S.first_unmarked(r, &a);
      S.rowState[r] = c >= 0 ? S.one_item_state(r, c, a) : 0;
    } else if (u >= 2) {
      bool ok = integral(std::fabs(ctx->rhs[r]), S.tolZ);
      for (const MpreEntry &e : lp->rowMatrix[r]) {
        if (!ok) break;
        if (e.value == 0.0 || ctx->colCount[e.index] < 0 || !mark[e.index]) continue;
        ok = std::fabs(e.value) <= 1e8 && integral(std::fabs(e.value), S.tolZ);
      }
      S.rowState[r] = ok ? 1 : 0;
    }
  }
  // Column propagation.
  for (bool changed = true; changed;) {
    changed = false;
    for (int j = 0; j < n; ++j) {
      if (ctx->colCount[j] < 1 || mark[j] || S.colState[j] == -1) continue;
      const auto &col = lp->colMatrix[j];
      auto poison_all = [&]() {
        S.colState[j] = -1;
        for (const MpreEntry &e : col) changed |= S.poison_row(e.index);
      };
      if (col.size() == 1) {
        const int r = col[0].index;
        const double a = col[0].value;
        bool freeLo = false, freeUp = false;
        if (S.rowState[r] == 2 && lp->rowSense[r] != BB_SENSE_E) {
          const double sg = lp->rowSense[r] * a, d = lp->objSign * ctx->cost[j];
          freeLo = sg > 0 && d <= 0;
          freeUp = sg < 0 && d >= 0;
        }
        if (std::fabs(std::fabs(a) - 1.0) <= S.tolZ && S.rowState[r] >= 1) {
          const double l = ctx->lb[j], u = ctx->ub[j];
          const bool badLo = !freeLo && l > -2147483646.0 && !integral(l, S.tolZ);
          const bool badUp = !freeUp && u < 2147483645.0 && !integral(u, S.tolZ);
          if (badLo || badUp) poison_all();
          else S.colState[j] = 1;
        } else {
          poison_all();
        }
        continue;
      }
      bool bad = !S.bound_ok(j);
      for (const MpreEntry &e : col) {
        if (bad) break;
        const bool unit = std::fabs(std::fabs(e.value) - 1.0) <= S.tolZ;
        bad = (!unit && S.rowState[e.index] < 2) || (unit && S.rowState[e.index] < 1);
      }
      if (bad) poison_all();
    }
  }
  // Joint selection among the columns still at state 0.
  for (int j = 0; j < n; ++j) {
    if (ctx->colCount[j] < 1 || mark[j] || S.colState[j] != 0) continue;
    for (const MpreEntry &e : lp->colMatrix[j]) ++S.cand[e.index];
  }
  for (int j = 0; j < n; ++j) {
    if (ctx->colCount[j] < 1 || mark[j] || S.colState[j] != 0) continue;
    int shared = 0;
    for (const MpreEntry &e : lp->colMatrix[j]) shared += S.cand[e.index] >= 2;
    if (shared != 1) continue;
    S.colState[j] = 3;
    for (const MpreEntry &e : lp->colMatrix[j])
      if (S.cand[e.index] > 1) --S.cand[e.index];
  }
  bool poisoned = false;
  for (int j = 0; j < n; ++j) {
    if (ctx->colCount[j] < 1 || mark[j] || S.colState[j] != 0) continue;
    bool crowded = false;
    for (const MpreEntry &e : lp->colMatrix[j]) crowded |= S.cand[e.index] > 1;
    if (!crowded) {
      S.colState[j] = 2;
      continue;
    }
    for (const MpreEntry &e : lp->colMatrix[j]) S.poison_row(e.index);
    poisoned = true;
  }
  if (poisoned) {
    for (int j = 0; j < n; ++j) {
      if (ctx->colCount[j] < 1 || mark[j] || S.colState[j] != 1) continue;
      for (const MpreEntry &e : lp->colMatrix[j])
        if (S.cand[e.index] > 1 || S.rowState[e.index] < 0) S.colState[j] = -1;
      for (const MpreEntry &e : lp->colMatrix[j]) S.poison_row(e.index);
    }
  }
  int marked = 0;
  for (int j = 0; j < n; ++j) {
    if (ctx->colCount[j] < 1 || mark[j] || S.colState[j] <= 0) continue;
    // A column of quadratic terms or cones stays continuous: its integral values cannot
    // be argued from linear costs.
    if (static_cast<size_t>(j) < lp->colFlags.size() &&
        (lp->colFlags[j] & (BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER)))
      continue;
    bool rowsOk = true;
    for (const MpreEntry &e : lp->colMatrix[j]) rowsOk &= S.rowState[e.index] >= 0;
    if (!rowsOk) continue;
    mark[j] = 1;
    ++marked;
  }
  if (S.revert_unmarked() > 0) *scaled = 1;
  return marked;
}

