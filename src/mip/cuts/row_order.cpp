// Column scores and the separation row order: other rows, then flow rows, then bound
// rows, each segment sorted by how much its columns interest a separator at the node
// point.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mip/cuts/vbound_internal.h"

using cutvb::View;

namespace {

// qsort moves these records byte by byte and the comparators below cast raw pointers back to them,
// so Pair and Triple must stay trivially copyable and each must be passed with its own comparator.
struct Pair {
  int row;
  int score;
};
struct Triple {
  int row;
  int score;
  float key;
};

// The last non-fixed column other than j of row r, or -1.
int other_column(const View &v, int r, int j) {
  int c = -1;
  for (const BbEntry &e : v.lp.rowMatrix[r])
    if (e.index != j && !v.fixed(e.index)) c = e.index;
  return c;
}

// Fixed columns and scores up to int_tol add nothing. Unfixed scores of 0.05, 0.3 and 0 give 1 + 2
// + 0 = 3.
int other_score(const View &v, int r) {
  if (v.lp.rowSense[r] == BB_SENSE_N) return 0;
  const double intTol = v.ctx->int_tol;
  int s = 0;
  for (const BbEntry &e : v.lp.rowMatrix[r]) {
    const double cs = v.w->colScore[e.index];
    if (v.fixed(e.index) || !(cs > intTol)) continue;
    s += cs > 0.1 ? 2 : 1;
  }
  return s;
}

int flow_score(const View &v, int r) {
  const double intTol = v.ctx->int_tol;
  int s = 0;
  for (const BbEntry &e : v.lp.rowMatrix[r]) {
    const int j = e.index;
    const double cs = v.w->colScore[j];
    if (v.fixed(j) || !(cs > intTol)) continue;
    s += 1;
    // An integer column is worth 1 to 3 points: 0.005 gives 1, 0.05 gives 2 and 0.3 gives 3. A
    // continuous one stays at 1.
    if (v.integer(j)) s += (cs > 0.01 ? 1 : 0) + (cs > 0.25 ? 1 : 0);
  }
  return s;
}

// A smaller key sorts earlier. A dual beyond the tolerance pulls the row forward in proportion to
// its size, while a zero dual pushes it back by 1 plus half the absolute slack. w->dualNorm is a
// divisor here, so it must be set before any keyed sort.
float flow_key(const View &v, int r, int score) {
  const double tol5 = std::fmax(1e-5, v.feasTol);
  const NodeLpSolution &sol = v.ctx->node_lp;
  // score / 10 is an integer division: score 27 in a row of 5 entries with n = 100 gives (2 + 5) /
  // 100 = 0.07.
  double key = static_cast<double>(score / 10 + static_cast<int>(v.lp.rowMatrix[r].size())) / v.n;
  // Rows beyond the node solution's row count are treated as having dual 0 and get no slack term.
  const double dual = sol.duals && r < sol.m ? sol.duals[r] : 0.0;
  if (std::fabs(dual) > tol5) {
    key -= 0.1 * std::fabs(dual) / v.w->dualNorm;
  } else {
    key += 1.0;
    if (sol.slacks && r < sol.m) key += 0.5 * std::fabs(sol.slacks[r]);
  }
  return static_cast<float>(key);
}

// Other rows of classes 25 and 28 go to the end of their segment, both groups in order.
void last_25_28(const View &v, int *rows, int count) {
  std::stable_partition(rows, rows + count, [&](int r) { return v.cls(r) != 25 && v.cls(r) != 28; });
}

void sort_keyed(const View &v, int *rows, int count) {
  if (count < 2) return;
  std::vector<Triple> t(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int sc = flow_score(v, rows[i]);
    t[i] = {rows[i], sc, flow_key(v, rows[i], sc)};
  }
  std::qsort(t.data(), t.size(), sizeof(Triple), cut_row_key_cmp);
  for (int i = 0; i < count; ++i) rows[i] = t[i].row;
}

void sort_other(const View &v, int *rows, int count) {
  if (count >= 2) {
    std::vector<Pair> p(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) p[i] = {rows[i], other_score(v, rows[i])};
    std::qsort(p.data(), p.size(), sizeof(Pair), cut_row_pair_cmp);
    for (int i = 0; i < count; ++i) rows[i] = p[i].row;
  }
  // Partitioning after the sort, and stably, keeps the score order inside both groups.
  last_25_28(v, rows, count);
}

}  // namespace

// Lower scores come first. The row index breaks ties, so the order does not depend on how qsort
// treats equal elements.
int cut_row_pair_cmp(const void *p, const void *q) {
  const Pair *a = static_cast<const Pair *>(p), *b = static_cast<const Pair *>(q);
  if (a->score != b->score) return a->score < b->score ? -1 : 1;
  return a->row < b->row ? -1 : a->row > b->row ? 1 : 0;
}

int cut_row_key_cmp(const void *p, const void *q) {
  const Triple *a = static_cast<const Triple *>(p), *b = static_cast<const Triple *>(q);
  if (a->key != b->key) return a->key < b->key ? -1 : 1;
  // On equal keys the higher score goes first, which brings back the units the division by 10
  // dropped: with equal row sizes and duals, 27 precedes 21.
  if (a->score != b->score) return a->score > b->score ? -1 : 1;
  return 0;
}

int cut_column_scores(BnbContext *ctx, CutWorkspace *w, const double *x) {
  View v(ctx, w, x);
  const double tol5 = std::fmax(1e-5, v.feasTol);
  const int n = v.n;
  for (int j = 0; j < n; ++j) {
    double &sc = w->colScore[j];
    const double xj = x[j], l = v.lb[j], u = v.ub[j];
    if (v.fixed(j)) {
      sc = 0.0;
      continue;
    }
    if (v.integer(j)) {
      // The 1e-5 nudge makes a value just under an integer count as that integer. 2.7 gives f =
      // 0.7 and score 0.3; 2.999995 gives f = -0.000005, wrapped to 0.999995, and a score near 0.
      double f = xj - std::trunc(xj + 1e-5);
      if (f < 0) f += 1.0;
      sc = f > 0.5 ? 1.0 - f : f;
      continue;
    }
    const int ul = w->vubLiteral[j], ll = w->vlbLiteral[j];
    if (ul == 0 && ll == 0) {
      // Without a variable bound the score is the distance to the nearer bound, and 1e30 marks a
      // column free on both sides.
      sc = l <= -1e28 && u >= 1e28 ? 1e30 : std::fmin(std::fabs(xj - l), std::fabs(u - xj));
      continue;
    }
    // 1e30 means that side has no say, so the final minimum takes the other side's value.
    double us = 1e30, ls = 1e30;
    bool flag = false;
    if (ul > 0) {
      const double val = v.val(ul), rd = std::trunc(val + 0.5);
      if (std::fabs(rd - val) < 1e-5) {
        const double c = (w->colMark[j] & CUT_VB_COEF_UPPER) && w->vubCoef ? w->vubCoef[j] : u;
        // With the literal at a whole value the score only tells whether x is clear of the bound:
        // literal 1, coefficient 10 and x = 4 give 1, x = 10 gives 0. A fractional literal scores
        // its distance to the nearest integer instead.
        us = val * c - tol5 > xj ? 1.0 : 0.0;
      } else {
        us = std::fabs(val - rd);
      }
    } else if (ul < 0) {
      // A negative entry encodes a row as -(row + 1), so -3 means row 2; the row's other unfixed
      // column then plays the literal's part.
      const int c = other_column(v, -ul - 1, j);
      if (c >= 0) {
        // This rounds up for nearly all fractions, unlike the lower side, which rounds to nearest:
        // t = 0.3 gives rt = 1 and a score of 0.7.
        const double t = x[c], rt = std::trunc(t + 0.999);
        if (std::fabs(rt - t) < 1e-5) {
          us = 0.0;
          flag = true;
        } else {
          us = std::fabs(t - rt);
        }
      } else {
        us = u - xj;
      }
    } else if (u < 1e28) {
      us = u - tol5 > xj ? 1.0 : 0.0;
    }
    if (ll > 0) {
      const double val = v.val(ll), rd = std::trunc(val + 0.5);
      if (std::fabs(rd - val) < 1e-5)
        ls = (w->vlbCoef ? xj > val * w->vlbCoef[j] + tol5 : xj > l + tol5) ? 1.0 : 0.0;
      else
        ls = std::fabs(val - rd);
    } else if (ll < 0) {
      const int c = other_column(v, -ll - 1, j);
      if (c >= 0) {
        const double t = x[c], rt = std::trunc(t + 0.5);
        ls = std::fabs(rt - t) < 1e-5 ? (xj > l + tol5 ? 1.0 : 0.0) : std::fabs(t - rt);
      } else {
        ls = xj - l;
      }
    } else if (l > -1e28 && flag) {
      ls = xj > l + tol5 ? 1.0 : 0.0;
    }
    sc = std::fmin(us, ls);
  }
  return n;
}

// Needs the variable-bound literals and column scores of the current build, and w->dualNorm. It
// reads no point, hence the null x in the views.
void cut_order_rows_build(BnbContext *ctx, CutWorkspace *w, const signed char *kind,
                          int firstFlowCount) {
  View v(ctx, w, nullptr);
  const int n = v.n, m = v.m;
  // The counters live behind the n column entries of the literal arrays, so both arrays need room
  // for n + m ints, and the column part must stay intact while it is read below.
  int *upTail = w->vubLiteral + n, *downTail = w->vlbLiteral + n;
  for (int r = 0; r < m; ++r) upTail[r] = downTail[r] = 0;
  for (int r = 0; r < m; ++r) {
    if (!(kind[r] == 1 || (kind[r] == 2 && (v.cls(r) == 25 || v.cls(r) == 28)))) continue;
    const int s = v.lp.rowSense[r];
    for (const BbEntry &e : v.lp.rowMatrix[r]) {
      const int j = e.index;
      if (v.fixed(j)) continue;
      const bool up = w->vubLiteral[j] != 0, down = w->vlbLiteral[j] != 0;
      // An equality row is tested for both directions, so a column with both literals adds one to
      // each counter.
      if ((s == BB_SENSE_G || s == BB_SENSE_E) && ((up && e.value > 0) || (down && e.value < 0))) ++downTail[r];
      if ((s == BB_SENSE_L || s == BB_SENSE_E) && ((up && e.value < 0) || (down && e.value > 0))) ++upTail[r];
    }
  }
  int *order = w->rowOrder, at = 0;
  // Each pass appends one kind, making three adjacent segments whose lengths locate them later.
  // Kinds {2, 1, 3, 0, 2} give rows 0, 4, 1, 2 with counts 2, 1, 1 before sorting; other kinds are
  // left out.
  for (int r = 0; r < m; ++r)
    if (kind[r] == 2) order[at++] = r;
  w->nOtherRows = at;
  // With a zero count the kind 1 rows are left out of the order altogether, and the bound segment
  // follows the other rows directly.
  if (firstFlowCount > 0)
    for (int r = 0; r < m; ++r)
      if (kind[r] == 1) order[at++] = r;
  w->nFlowRows = at - w->nOtherRows;
  for (int r = 0; r < m; ++r)
    if (kind[r] == 3) order[at++] = r;
  w->nBoundRows = at - w->nOtherRows - w->nFlowRows;
  // Scores need the columns' scores of this build.
  View sv(ctx, w, nullptr);
  sort_other(sv, order, w->nOtherRows);
  sort_keyed(sv, order + w->nOtherRows, w->nFlowRows);
  sort_keyed(sv, order + w->nOtherRows + w->nFlowRows, w->nBoundRows);
}

// Re-sorts inside the segments laid out by cut_order_rows_build, using the present column scores
// and node duals. Membership and counts stay, so that build must have run first, and new scores
// must be computed before this call to have an effect.
void cut_order_rows_refresh(BnbContext *ctx, CutWorkspace *w) {
  View v(ctx, w, nullptr);
  int *order = w->rowOrder;
  if (w->nOtherRows >= 2) sort_other(v, order, w->nOtherRows);
  sort_keyed(v, order + w->nOtherRows, w->nFlowRows);
  sort_keyed(v, order + w->nOtherRows + w->nFlowRows, w->nBoundRows);
}
