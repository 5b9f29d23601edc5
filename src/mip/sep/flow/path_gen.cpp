// The generators of the path-flow cuts: the flow-cover substitution of a path row, its
// coefficient tightening, and the adding of a path cut to the pool.
//
// Flow-cover substitution.  In >= form, with every column shifted to x - lb, the row
// reads  sum(arcs) a x + sum(other) t >= b  where the other terms are non-negative
// (positive columns, slacks, negative columns moved to their upper bound) or
// non-positive (negative columns, which are dropped).  When the arcs of a set C of
// binaries vanish with their binaries, the row implies  sum(other) t + d sum(C) y >= d
// for d = b: if a binary of C is on the left side is at least d, otherwise the arcs are
// 0 and the other terms alone reach b.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/vbound.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/flow/flow.h"
#include "mip/sep/flow/flow_internal.h"
#include "mip/sep/flow/path_flow.h"

using flowsep::View;

namespace {

// Strengthens an aggregated path row in place and passes finished cuts to the pool. The
// substitution sorts the row's terms into the kinds below, chooses a demand and a cover on local
// copies, and writes the row in its last step, so a return of 0 leaves the row untouched. The
// tightening edits the row as it goes, guided by the gap between the right-hand side and the row's
// extreme activity. Both mark a zeroed column by negating its entry in posmap, where a positive
// entry is a 1-based position. The adding routines take plain arrays and need slacks replaced by
// columns first.
enum Kind { kOther = 0, kNeg = 1, kArc = 2 };

// Terms run parallel to the positions of the row. The fields from bin on are filled for kArc
// alone, and moved is set for kNeg columns measured from their upper bound.
struct Term {
  int kind = kOther;
  bool moved = false;
  int bin = -1;        // the arc's binary column
  bool comp = false;   // the arc vanishes with 1 - y
  double yv = 0.0;     // literal value at the point
  double flow = 0.0, cap = 0.0;
};

// Arcs of one binary face the demand together, because the cut charges d * y once for them. With b
// = 8 and y = 0.5, flows 3 and 4 each miss 4, but their sum 7 exceeds it. A dropped group stays in
// the vector so that the indices in groupOf remain valid.
struct Group {
  int bin;
  bool comp;
  double yv, flow, cap;
  std::vector<int> terms;
  bool dropped = false;
};

}  // namespace

// With ownCoefOk zero, a column marked CUT_VB_COEF_UPPER stays an ordinary term. The row may grow
// by covered binaries it lacked; existing positions do not shift, but a length read before the
// call can be out of date.
int flow_path_vb_subst(BnbContext *ctx, CutWorkspace *work, const double *x, const double *, PathRow &row,
                       std::vector<int> *posmap, double tolA, double eps, double delta, int ownCoefOk) {
  if (!ctx || !work || !x || !work->vubLiteral) return 0;
  View v(ctx, work);
  const int n = v.n, m = v.m;
  int poolCount = 0;
  pool_get_count(ctx->work_model, &poolCount, nullptr);
  const int K = static_cast<int>(row.idx.size());
  // The >= form.
  const double sg = row.sense > 0 ? -1.0 : 1.0;
  std::vector<double> a(static_cast<size_t>(K));
  for (int i = 0; i < K; ++i) a[i] = sg * row.coef[i];
  double b = sg * row.rhs;
  std::vector<Term> T(static_cast<size_t>(K));
  int N = 0;
  double Rmax = 0.0, Rmin = -1.0;
  bool anyArc = false;
  // 1. Scan.
  for (int i = 0; i < K; ++i) {
    const int j = row.idx[i];
    const double c = a[i];
    if (c == 0.0) continue;
    Term &t = T[i];
    if (j < n) {
      const double l = v.lb[j], u = v.ub[j];
      if (l > -1e30) b -= c * l;
      if (c <= 0.0) {
        // The lower bound makes the shifted term non-positive, so that it can be dropped; the
        // finite upper bound is what a later move measures from.
        if (u >= 1e8 || l <= -1e30) return 0;
        t.kind = kNeg;
        ++N;
        continue;
      }
      if (l <= -1e8) return 0;
      const int lit = work->vubLiteral[j];
      const bool own = (work->colMark[j] & CUT_VB_COEF_UPPER) != 0;
      // An arc vanishes with its literal: it needs a lower bound of 0 or above.
      if (u < 1e8 && l >= 0.0 && lit >= 1 && lit <= 2 * n && (!own || ownCoefOk)) {
        const int y = v.literal_column(lit);
        const bool comp = lit > n;
        const bool bounds = v.lb[y] == 0.0 && (own && !comp ? v.ub[y] >= 1.0 : v.ub[y] == 1.0);
        const double yv = v.literal_value(lit, x);
        // A literal at or near 1 would bring d * y up to d by itself, so covering its arc could
        // not yield a violated cut.
        if (bounds && v.integer(y) && yv < 1.0 - delta) {
          t.kind = kArc;
          t.bin = y;
          t.comp = comp;
          t.yv = yv;
          t.flow = c * x[j];
          t.cap = c * (own && work->vubCoef ? work->vubCoef[j] : u);
          anyArc = true;
          if (yv > delta) {
            // Flow exceeds d * y exactly when d is below this ratio: flow 6 at y = 0.5 allows
            // demands under 12. Rmax therefore caps the useful demand, and Rmin is the smallest
            // ratio that is not negligible.
            const double r = c * x[j] / yv;
            Rmax = std::max(Rmax, r);
            if (r > eps / 10.0 && (Rmin < 0.0 || r < Rmin)) Rmin = r;
          }
          continue;
        }
      }
      t.kind = kOther;
      continue;
    }
    const int r = j - n;
    if (r >= m + poolCount) return 0;
    const double su = v.slack_ub(r);
    // The slack of a '>=' row enters with the opposite sign, so the coefficient is turned before
    // its sign decides the kind.
    const double cs = v.row_sense(r) < 0 ? -c : c;
    if (cs <= 0.0) {
      if (su >= 1e8) return 0;
      t.kind = kNeg;
    } else {
      t.kind = kOther;
    }
  }
  // 2.
  if (!anyArc || Rmax <= tolA) return 0;
  if (Rmin < 0.0) Rmin = Rmax;
  // The value of a negative column term above its lower bound, and its move.
  auto negative_columns = [&](bool upperHalf, double limit, std::vector<std::pair<double, int>> &out) {
    out.clear();
    for (int i = 0; i < K; ++i) {
      const int j = row.idx[i];
      if (T[i].kind != kNeg || T[i].moved || j >= n || !(v.ub[j] < 1e8)) continue;
      const double l = v.lb[j], u = v.ub[j];
      if (upperHalf && !(x[j] - l > 0.5 * (u - l))) continue;
      if (!(b - a[i] * (u - l) < limit)) continue;
      out.emplace_back(upperHalf ? -a[i] * (u - x[j]) : u - x[j], i);
    }
  };
  std::vector<std::pair<double, int>> cand;
  // 3. Demand lift from below.
  if (b < delta && N >= 1 && Rmax > delta) {
    negative_columns(false, Rmax - 1.0, cand);
    if (!cand.empty() && cand.size() <= 10) {
      std::stable_sort(cand.begin(), cand.end(),
                       [](const std::pair<double, int> &p, const std::pair<double, int> &q) { return p.first < q.first; });
      bool first = true;
      for (const auto &e : cand) {
        const int i = e.second, j = row.idx[i];
        const double nb = b - a[i] * (v.ub[j] - v.lb[j]);
        // Earlier moves have raised b, so the limit is tested again; the first candidate passed it
        // with this same b. For a = -3 on [0, 4], b = -2 becomes 10, which needs Rmax above 11.
        if (!first && !(nb < Rmax - 1.0)) continue;
        first = false;
        b = nb;
        T[i].moved = true;
        if (b > std::max(eps, Rmin - delta)) break;
      }
    }
  }
  // 4. Window.
  if (!(tolA < b && b < Rmax - delta)) return 0;
  // 5. Cover: every arc pooled by its binary and orientation.
  std::vector<Group> G;
  std::vector<int> groupOf(static_cast<size_t>(K), -1);
  for (int i = 0; i < K; ++i) {
    if (T[i].kind != kArc) continue;
    int g = -1;
    bool conflict = false;
    for (size_t q = 0; q < G.size(); ++q)
      if (G[q].bin == T[i].bin) {
        if (G[q].comp != T[i].comp) conflict = true;
        else g = static_cast<int>(q);
      }
    // A binary is covered in one orientation, that of its first arc. An arc of the other
    // orientation keeps groupOf at -1 and so stays in the cut as a non-negative term.
    if (conflict) continue;
    if (g < 0) {
      G.push_back(Group{T[i].bin, T[i].comp, T[i].yv, 0.0, 0.0, {}});
      g = static_cast<int>(G.size()) - 1;
    }
    G[g].flow += T[i].flow;
    G[g].cap += T[i].cap;
    G[g].terms.push_back(i);
    groupOf[i] = g;
  }
  auto ysum = [&]() {
    double s = 0.0;
    for (const Group &g : G)
      if (!g.dropped) s += g.yv;
    return s;
  };
  // Once the covered literals sum to 1, d * Y reaches d and the cut holds at the point. Groups
  // that do not help go first, then those with the least excess flow - b * y until the sum is
  // below 1.
  if (ysum() >= 1.0 - delta) {
    for (Group &g : G)
      if (g.flow < b * g.yv || !(g.cap - delta > b)) g.dropped = true;
    while (ysum() >= 1.0 - delta) {
      int pick = -1;
      for (size_t q = 0; q < G.size(); ++q) {
        const Group &g = G[q];
        if (g.dropped || g.yv < delta) continue;
        const double ex = g.flow - b * g.yv;
        if (pick < 0) {
          pick = static_cast<int>(q);
          continue;
        }
        const Group &p = G[pick];
        const double pex = p.flow - b * p.yv;
        // Among equal excesses the larger literal goes, which lowers the sum faster.
        if (ex < pex - delta || (std::fabs(ex - pex) <= delta && g.yv > p.yv)) pick = static_cast<int>(q);
      }
      if (pick < 0) break;
      G[pick].dropped = true;
    }
  }
  double F = 0.0, Y = 0.0, cmin = 1e300;
  std::vector<char> covered(G.size(), 0);
  for (size_t q = 0; q < G.size(); ++q) {
    Group &g = G[q];
    if (g.dropped) continue;
    // The test is repeated because the pruning above is skipped when the literals already sum to
    // less than 1.
    if (g.flow >= b * g.yv && g.cap - delta >= b) {
      covered[q] = 1;
      F += g.flow;
      Y += g.yv;
      cmin = std::min(cmin, g.cap);
    }
  }
  // The violation test further down uses the demand before the lift. That is enough, since a lift
  // is accepted only when it increases the violation.
  const double b5 = b;
  double bY = b5 * Y;
  if (Y == 0.0 && F == 0.0) return 0;
  // 6. Demand lift from above.
  if (Y <= 1.0 - delta && cmin - 100.0 * delta > b && N >= 1) {
    negative_columns(true, cmin - 1.0, cand);
    if (!cand.empty() && cand.size() <= 10) {
      std::stable_sort(cand.begin(), cand.end(),
                       [](const std::pair<double, int> &p, const std::pair<double, int> &q) { return p.first < q.first; });
      for (const auto &e : cand) {
        const int i = e.second, j = row.idx[i];
        const double nb = b - a[i] * (v.ub[j] - v.lb[j]);
        // Raising the demand gains (nb - b) * (1 - Y) and costs the value of the moved term. With
        // b = 5, Y = 0.4, a = -2 on [0, 3] and x = 2.5, nb is 11: the gain 3.6 beats the cost 1.
        if (nb < cmin - 1.0 && (nb - b) * (1.0 - Y) > -a[i] * (v.ub[j] - x[j])) {
          b = nb;
          T[i].moved = true;
        }
      }
    }
  }
  // 7. Rewrite when the inequality is violated at the point.
  bool any = false;
  for (char c : covered) any = any || c;
  if (!any || !(F - eps / 10.0 > bY) || !(Y <= 1.0 - delta)) return 0;
  const double d = b;
  double rhsOut = b;
  for (int i = 0; i < K; ++i) {
    const int j = row.idx[i];
    if (a[i] == 0.0) continue;
    const Term &t = T[i];
    const bool cov = t.kind == kArc && groupOf[i] >= 0 && covered[groupOf[i]];
    if (cov) {
      a[i] = 0.0;
      continue;
    }
    if (j >= n) {
      if (t.kind == kNeg) a[i] = 0.0;
      continue;
    }
    if (t.kind == kNeg) {
      if (t.moved) {
        // Undoes the move: the term was -a * (u - x), so a * u returns to the right. In the
        // example of a = -3 on [0, 4], 10 - 12 gives back -2.
        rhsOut += a[i] * v.ub[j];
      } else {
        a[i] = 0.0;
        if (posmap && (*posmap)[j] > 0) (*posmap)[j] = -(*posmap)[j];
      }
      continue;
    }
    // Kept columns, uncovered arcs among them, return from x - l to x.
    if (v.lb[j] > -1e30) rhsOut += a[i] * v.lb[j];
  }
  // The covered binaries, added to a coefficient of their own in the row.
  for (size_t q = 0; q < G.size(); ++q) {
    if (!covered[q]) continue;
    const int y = G[q].bin;
    const double cy = G[q].comp ? -d : d;
    // A complemented binary contributes d * (1 - y), whose constant moves to the right.
    if (G[q].comp) rhsOut -= d;
    int at = -1;
    for (int i = 0; i < static_cast<int>(row.idx.size()); ++i)
      if (row.idx[i] == y) at = i;
    if (at >= 0) {
      a[at] += cy;
      // The binary may have been dropped above as a negative column; its coefficient is live
      // again, so the mark is taken back.
      if (posmap && (*posmap)[y] < 0) (*posmap)[y] = -(*posmap)[y];
    } else {
      row.idx.push_back(y);
      a.push_back(cy);
      if (posmap) (*posmap)[y] = static_cast<int>(row.idx.size());
    }
  }
  row.coef.resize(a.size());
  for (size_t i = 0; i < a.size(); ++i) row.coef[i] = sg * a[i];
  // sg is its own inverse, so the same factor restores the row's original sense.
  row.rhs = sg * rhsOut;
  return 1;
}

// Modes: 0 lets any eligible term be eliminated, 2 those within tol of their lower bound (slacks:
// of zero), other values none. x is read in mode 2 alone; slack may be null.
int flow_path_tighten_row(BnbContext *ctx, CutWorkspace *work, const double *x, const double *slack, PathRow &row,
                          std::vector<int> *posmap, int *eliminated, int mode, double tol) {
  if (eliminated) *eliminated = 0;
  if (!ctx || !work) return 0;
  View v(ctx, work);
  const int n = v.n, m = v.m;
  const double sigma = row.sense < 0 ? -1.0 : 1.0;
  const int K = static_cast<int>(row.idx.size());
  int elim = 0, changes = 0;
  auto eliminate = [&](int i) {
    row.coef[i] = 0.0;
    const int j = row.idx[i];
    if (posmap && j < n && (*posmap)[j] > 0) (*posmap)[j] = -(*posmap)[j];
    ++elim;
  };
  auto close = [&](int i) {
    const int j = row.idx[i];
    if (mode != 2) return mode == 0;
    if (j < n) return std::fabs(x[j] - v.lb[j]) < tol;
    const double s = slack ? slack[j - n] : v.slack_value(j - n, x);
    return std::fabs(s) < tol;
  };
  // Slack coefficients of 'G' rows are read for the non-negative slack variable.
  auto scoef = [&](int i) {
    const int r = row.idx[i] - n;
    return v.row_sense(r) < 0 ? -row.coef[i] : row.coef[i];
  };
  // After the bound pass g is the right-hand side minus the activity with each term at its worst
  // bound. For a '<=' row a negative g is the amount by which the row can be exceeded.
  double g = row.rhs;
  bool abort = false;
  // 1. Bound pass.
  for (int i = 0; i < K && !abort; ++i) {
    const int j = row.idx[i];
    const double a = row.coef[i];
    if (a == 0.0) continue;
    if (j < n) {
      const double l = v.lb[j], u = v.ub[j];
      if (l > -1e30) g -= a * l;
      if (sigma * a <= 0.0) {
        if (l <= -1e30) abort = true;
        continue;
      }
      if (u < 1e8) {
        g -= l <= -1e30 ? a * u : a * (u - l);
        continue;
      }
      if (!v.treated_integer(j) && l >= 0.0 && close(i)) {
        // Since x >= l, the term is at least a * l in the row's direction, so the rest must
        // satisfy the reduced right-hand side. An infinite upper bound would otherwise leave g
        // without a value.
        row.rhs -= a * l;
        eliminate(i);
      } else {
        abort = true;
      }
      continue;
    }
    const int r = j - n;
    if (r >= m) {
      abort = true;
      break;
    }
    const double as = scoef(i);
    if (sigma * as > 0.0) {
      const double su = v.slack_ub(r);
      if (su >= 1e8) {
        if (close(i)) eliminate(i);
        else abort = true;
      } else {
        g -= as * su;
      }
    }
  }
  if (abort) {
    // Eliminations made before the abort remain in the row and are reported here, although the
    // return value is 0.
    if (eliminated) *eliminated = elim;
    return 0;
  }
  // 2. Drop pass: the terms whose sign only helps the row.
  for (int i = 0; i < K; ++i) {
    const int j = row.idx[i];
    const double a = row.coef[i];
    if (a == 0.0) continue;
    if (j >= n) {
      const double as = scoef(i);
      if (sigma * as > 0.0 && close(i)) {
        g += as * v.slack_ub(j - n);
        eliminate(i);
      }
      continue;
    }
    if (!(sigma * a > 0.0) || v.fixed(j)) continue;
    const double l = v.lb[j], u = v.ub[j];
    if (!(l >= 0.0) || !(std::fabs((u - l) * a) < 1e8) || !close(i)) continue;
    row.rhs -= a * l;
    // The right side fell by a * l and the worst activity by a * u, so the gap grows by the
    // difference.
    g += a * (u - l);
    if (v.treated_integer(j)) {
      // A dropped integer column is counted neither in eliminated nor in the return value.
      row.coef[i] = 0.0;
      if (posmap && (*posmap)[j] > 0) (*posmap)[j] = -(*posmap)[j];
    } else {
      eliminate(i);
    }
  }
  // 3. Tighten pass on the integer columns.
  for (int i = 0; i < K; ++i) {
    const int j = row.idx[i];
    const double a = row.coef[i];
    if (a == 0.0 || j >= n || v.fixed(j)) continue;
    const bool intCol = (v.integer(j) && v.lb[j] > -1e30) || v.treated_integer(j);
    if (!intCol) continue;
    const double G = sigma * g;
    const double l = v.lb[j], u = v.ub[j];
    auto snapped = [&](double nw, double old) {
      // With practically no excess the term is not needed and goes to zero; between the two
      // tolerances the gap is too small to trust as a coefficient, so the old one stays.
      if (G > -ctx->zero_tol) return 0.0;
      if (G > -ctx->feas_tol) return old;
      return nw;
    };
    // One unit above l already makes the row redundant, so the coefficient need only cover the
    // excess: a = -10 with G = -4 becomes -4. The right side shifts by l * (nw - a), which leaves
    // the row unchanged at x = l.
    if (sigma * a < 0.0 && std::fabs(a) > std::fabs(G) && G <= 0.0 && G > -1e8) {
      const double nw = snapped(sigma * G, a);
      if (std::fabs(nw - a) > (std::fabs(a) + 1.0) * 1e-4) {
        if (l != 0.0) row.rhs += l * (nw - a);
        row.coef[i] = nw;
        ++changes;
      }
    } else if (sigma * a > 0.0 && u < 1e30 && sigma * a > -G && G < 0.0 && G > -1e8) {
      const double nw = snapped(-sigma * G, a);
      if (std::fabs(nw - a) > (std::fabs(a) + 1.0) * 1e-4) {
        g -= (u - l) * (a - nw);
        // The right side falls by u * (a - nw), keeping the row the same at x = u. For a = 10 on
        // [0, 1], G = -4 and right side 12, the result is 4 and 6: at x = 1 the others still have
        // 2.
        row.rhs -= (u - l) * (a - nw) + l * (a - nw);
        row.coef[i] = nw;
        ++changes;
      }
    }
  }
  if (eliminated) *eliminated = elim;
  return changes + elim;
}

// Returns 1 when the cut was added, 2 when there was no row to add, and -1 on a full limit, a
// column outside the model or another refusal. Negligible coefficients are skipped before their
// index is checked.
int flow_path_add_cut(BnbContext *ctx, CutWorkspace *work, int cutLimit, int sense, double rhs, int count,
                      const int *idx, const double *coef, int *cutCount, const char *tag, CutStats *stats) {
  if (!ctx || !cutCount) return -1;
  const int n = ctx->lpdata.nCols;
  std::vector<int> ci;
  std::vector<double> cv;
  for (int i = 0; i < count; ++i) {
    if (!(std::fabs(coef[i]) > ctx->zero_tol)) continue;
    if (idx[i] < 0 || idx[i] >= n) return -1;
    ci.push_back(idx[i]);
    cv.push_back(coef[i]);
  }
  if (ci.empty()) return 2;
  if (*cutCount >= cutLimit) return -1;
  const int before = *cutCount;
  const int code = sense == 0 ? 0 : sense < 0 ? -1 : 1;
  const int got = cut_add_cut(ctx, cutLimit, code, ctx->zero_tol, rhs, static_cast<int>(ci.size()), ci.data(),
                              cv.data(), cutCount, 0, work ? work->rhs : nullptr, 0, tag);
  if (got == CUT_ADD_ADDED) {
    const int s = flowsep::stat_index(tag);
    if (stats && s >= 0) stats->count[s] += static_cast<unsigned>(*cutCount - before);
    return 1;
  }
  return got == CUT_ADD_NO_ROW ? 2 : -1;
}

int flow_path_add_cut_slack(BnbContext *ctx, CutWorkspace *work, double rhs, int count, const int *idx,
                            const double *coef, int sense, int cutLimit, const char *tag, int *cutCount,
                            CutStats *stats, const double *x) {
  if (!ctx || !work || !cutCount || count <= 0) return 0;
  const int n = ctx->lpdata.nCols;
  // The substitution works in place and may bring in columns the cut lacked, so the buffers have
  // room for a full row.
  const size_t cap = static_cast<size_t>(std::max(count, n)) + 1;
  std::vector<int> ci(cap, 0);
  std::vector<double> cv(cap, 0.0);
  std::copy(idx, idx + count, ci.begin());
  std::copy(coef, coef + count, cv.begin());
  int k = count;
  double r = rhs;
  flow_substitute_slack_terms(ctx, work, &r, &k, ci.data(), cv.data(), nullptr, nullptr, nullptr, sense, x);
  if (*cutCount >= cutLimit) return 0;
  // Results 2 and -1 both become 0 here.
  return flow_path_add_cut(ctx, work, cutLimit, sense, r, k, ci.data(), cv.data(), cutCount, tag, stats) == 1 ? 1 : 0;
}
