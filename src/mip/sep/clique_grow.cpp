// Clique growing around one base literal.  The separator hands over the base literal's
// neighbour list with the state S of its columns (sign the orientation of the literal in
// the list, magnitude 1 for a neighbour, 2 for a good one whose value exceeds thr).  The
// base is completed by the set row that holds most of its good neighbours, or grown
// greedily through the conflict graph: levels of S above 2 mark, during a growth, the
// neighbours adjacent to the second member (3) and the members (size + 1).  A clique
// is finally lifted by the literals that lie in a set row of every member.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/bb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cgraph.h"
#include "mip/prop/col_access.h"
#include "mip/prop/row_class.h"
#include "mip/sep/clique.h"

namespace {

constexpr int kMemberMark = 1 << 20;  // lifting mark of a member, beyond any count
// Bounds the common neighbours collected for one pair, the set rows collected in one lift, and the
// clique size at which a lift stops adding literals.
constexpr int kMaxList = 1000;

int sign_of(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
int orient_of(const CliqueRun &R, int l) { return l < R.n ? 1 : -1; }
int literal(const CliqueRun &R, int col, int orient) { return orient > 0 ? col : R.n + col; }

const ConflictGraph *graph(const CliqueRun &R) {
  const ConflictGraph *g = R.ctx->conflict_graph;
  // A graph built for another column count is ignored: complemented literals start at n, so with a
  // different n its indices would name other literals. Callers then rely on the rows alone.
  return g && g->n == R.n ? g : nullptr;
}

// Calls f for the literals in conflict with lit until f returns false. Without a usable graph f is
// not called at all.
template <typename F> void for_graph_neighbours(const CliqueRun &R, int lit, F f) {
  const ConflictGraph *g = graph(R);
  if (!g) return;
  int slot = -1;
  const int *next = nullptr, *target = nullptr;
  cgraph_raw_access(g, lit, &slot, &next, &target);
  for (; slot >= 0; slot = next[slot])
    if (!f(target[slot])) return;
}

// Adds the clique when its violation exceeds viol: flags, then the add; 1 when added.
int add_if_violated(CliqueRun &R, const std::vector<int> &lits) {
  if (!(clq_violation(R, lits.data(), static_cast<int>(lits.size())) > R.viol)) return 0;
  // The columns are flagged before the add, so they stay flagged when the add is refused.
  clq_flag_columns(R, lits.data(), static_cast<int>(lits.size()));
  return clq_add_clique(R, lits.data(), static_cast<int>(lits.size())) == CUT_ADD_ADDED ? 1 : 0;
}

void mark_used(CliqueRun &R, const std::vector<int> &lits) {
  for (int l : lits) R.U[R.column(l)] = 1;
}

}  // namespace

// Tries base literal plus set row: the row makes its literals conflict pairwise and the neighbour
// list makes each conflict with the base, so together they form a clique. Expects rowCount to be
// zero on entry and S to hold the state of the columns in lits. Returns 1 only when a cut was
// added, and 0 when the row scratch is shorter than m.
int clique_from_set_row(CliqueRun &R, int j, int p, const std::vector<int> &lits) {
  BnbContext *ctx = R.ctx;
  const BbLpData &lp = ctx->lpdata;
  if (static_cast<int>(R.rowCount.size()) < R.m || static_cast<int>(R.rowSum.size()) < R.m) return 0;
  const double v = p ? 1.0 - R.x[j] : R.x[j];
  std::vector<int> own, listed;
  prop_for_column(&lp, j, [&](int r, double a) {
    if (a == 0.0 || R.rowCount[r] < 0) return;
    // Rows that contain the base column get -1, which takes them out of the count below. The sign
    // also keeps a row from entering own twice.
    R.rowCount[r] = -1;
    own.push_back(r);
  });
  for (int l : lits) {
    const int c = R.column(l);
    // Only fractional columns vote for a row. Neighbours near 0 or 1 can still join the cut later
    // through S.
    if (!(R.x[c] > R.thr && R.x[c] < 1.0 - R.thr)) continue;
    const double w = R.value(l);
    const int o = orient_of(R, l);
    prop_for_column(&lp, c, [&](int r, double a) {
      if (a == 0.0 || R.rowCount[r] < 0 || R.rowMark[r] != 0) return;
      const int sg = clq_set_row_sign(ctx, r);
      // The literal must appear in the row with its own orientation. With row sign +1, a
      // coefficient of +1 matches x_c and a coefficient of -1 matches its complement.
      if (sg == 0 || sg * a * o <= 0.0) return;
      if (R.rowCount[r] == 0) {
        R.rowSum[r] = 0.0;
        listed.push_back(r);
      }
      R.rowSum[r] += w;
      R.rowCount[r] += 1;
    });
  }
  int best = -1;
  double bestVal = std::max(0.1, R.viol);
  for (int r : listed) {
    // This is the violation of base plus counted literals. With v = 0.5 and two neighbours of 0.4
    // in the row, it is 0.8 + 0.5 - 1 = 0.3, which beats the starting bar of 0.1 if viol is below
    // 0.3.
    const double val = R.rowSum[r] + v - 1.0;
    if (R.rowCount[r] >= 2 && val > bestVal) {
      bestVal = val;
      best = r;
    }
  }
  int result = 0;
  if (best >= 0) {
    const int sg = clq_set_row_sign(ctx, best);
    std::vector<int> cut;
    cut.push_back(p ? R.n + j : j);
    for (const BbEntry &e : lp.rowMatrix[best]) {
      const int c = e.index;
      if (c < 0 || c >= R.n || c == j || e.value == 0.0 || !R.binary(c)) continue;
      const double sb = sg * e.value;
      // S is nonzero for neighbours of the base, good or not, and its sign must agree with the
      // row's. Any other column of the row has no known conflict with the base and would make the
      // cut invalid.
      if (R.S[c] == 0 || R.S[c] * sb <= 0.0) continue;
      cut.push_back(literal(R, c, sb > 0.0 ? 1 : -1));
    }
    if (cut.size() >= 2 && clq_add_clique(R, cut.data(), static_cast<int>(cut.size())) == CUT_ADD_ADDED) {
      // The mark keeps later calls from choosing this row again. It survives a lift, which resets
      // only the marks it set itself.
      R.rowMark[best] = 1;
      mark_used(R, cut);
      result = 1;
    }
  }
  // Both lists must be zeroed on the way out, since the next call reads rowCount as its starting
  // state.
  for (int r : listed) R.rowCount[r] = 0;
  for (int r : own) R.rowCount[r] = 0;
  return result;
}

// Collects the good neighbours of the base (level 2 in S) that also conflict with c, and reports
// the one with the largest value in best, or -1 if there is none. The levels it raises to 3 stay
// raised; the caller has to put them back.
int clique_common_neighbours(CliqueRun &R, int c, int j, int orient, std::vector<int> *list, int *best) {
  BnbContext *ctx = R.ctx;
  const BbLpData &lp = ctx->lpdata;
  list->clear();
  *best = -1;
  double bestVal = -1.0;
  R.S[c] = 3 * orient;
  const int lc = literal(R, c, orient);
  const double w = R.value(lc);
  auto take = [&](int t) {
    const int d = R.column(t);
    list->push_back(t);
    // Raising the level from 2 to 3 also removes duplicates: a literal met again in the graph or
    // in another row no longer matches level 2.
    R.S[d] = 3 * orient_of(R, t);
    const double val = R.value(t);
    if (val > bestVal) {
      bestVal = val;
      *best = t;
    }
  };
  for_graph_neighbours(R, lc, [&](int t) {
    if (t < 0 || t >= 2 * R.n) return true;
    const int d = R.column(t);
    if (d == j || d == c || R.U[d] != 0) return true;
    if (R.S[d] == 2 * orient_of(R, t)) take(t);
    return static_cast<int>(list->size()) < kMaxList;
  });
  // Rows are searched only if c is not almost 1. With thr = 0.01 the bound is 0.99; above it, the
  // other literals of a set row have next to no value left.
  if (static_cast<int>(list->size()) < kMaxList && w <= 1.0 - std::min(0.01, 100.0 * R.thr)) {
    prop_for_column(&lp, c, [&](int r, double a) {
      if (a == 0.0 || static_cast<int>(list->size()) >= kMaxList) return;
      const int cls = lp.rowClass[r];
      if (cls != ROWCLASS_SETPACK && cls != ROWCLASS_SETPACK_COMP && cls != ROWCLASS_BIN_VUB) return;
      const int sg = clq_row_read_sign(ctx, r);
      if (sg == 0 || sg * a * orient <= 0.0) return;
      const bool unit = cls == ROWCLASS_BIN_VUB && std::fabs(a) == 1.0;
      for (const BbEntry &e : lp.rowMatrix[r]) {
        if (static_cast<int>(list->size()) >= kMaxList) break;
        const int d = e.index;
        if (d < 0 || d >= R.n || d == j || d == c || e.value == 0.0 || R.fixed(d) || R.U[d] != 0) continue;
        // In this row class two coefficients of size 1 are not taken as a conflict, so a unit
        // entry of c needs a partner above 1.5.
        if (unit && !(std::fabs(e.value) > 1.5)) continue;
        const int o = sg * e.value > 0.0 ? 1 : -1;
        if (R.S[d] == 2 * o) take(literal(R, d, o));
      }
    });
  }
  return static_cast<int>(list->size());
}

// Tests whether literal t conflicts with all k members. The base is not counted, because t comes
// from its neighbour list, so k - 1 hits are needed. On success the members are left one level
// higher, ready for size k + 1; on a partial count they are put back.
int clique_adjacent_to_all(CliqueRun &R, int t, int j, int orient, int k) {
  BnbContext *ctx = R.ctx;
  const BbLpData &lp = ctx->lpdata;
  const int need = k - 1;
  std::vector<int> moved;
  auto count_col = [&](int d, int o) {
    if (static_cast<int>(moved.size()) >= need) return;
    // Members sit at level k + 1 and move to k + 2 when hit, so a member found in both graph and
    // row counts once. For k = 3, two members must go from 4 to 5.
    if (R.S[d] == (k + 1) * o) {
      R.S[d] = (k + 2) * o;
      moved.push_back(d);
    }
  };
  const int lt = literal(R, t, orient);
  for_graph_neighbours(R, lt, [&](int u) {
    if (u < 0 || u >= 2 * R.n) return true;
    const int d = R.column(u);
    if (d != j && d != t) count_col(d, orient_of(R, u));
    return static_cast<int>(moved.size()) < need;
  });
  if (static_cast<int>(moved.size()) < need) {
    prop_for_column(&lp, t, [&](int r, double a) {
      if (a == 0.0 || static_cast<int>(moved.size()) >= need) return;
      const int cls = lp.rowClass[r];
      const bool setRow = cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP;
      if (!setRow && !(cls == ROWCLASS_BIN_VUB && std::fabs(a) > 1.5)) return;
      const int sg = clq_row_read_sign(ctx, r);
      if (sg == 0 || sg * a * orient <= 0.0) return;
      for (const BbEntry &e : lp.rowMatrix[r]) {
        const int d = e.index;
        if (d < 0 || d >= R.n || d == j || d == t || e.value == 0.0 || R.fixed(d)) continue;
        count_col(d, sg * e.value > 0.0 ? 1 : -1);
      }
    });
  }
  const int found = static_cast<int>(moved.size());
  if (found > 0 && found < need)
    for (int d : moved) R.S[d] = (k + 1) * sign_of(R.S[d]);
  return found;
}

// Adds literals that share a set row with every member and also share one row among themselves. P
// needs no preparation and is left dirty, member marks included, so other users must clear it
// first.
int clique_lift_by_rows(CliqueRun &R, std::vector<int> &lits) {
  BnbContext *ctx = R.ctx;
  const BbLpData &lp = ctx->lpdata;
  const int k = static_cast<int>(lits.size());
  if (k == 0) return 0;
  std::vector<std::vector<int>> rowsOf(static_cast<size_t>(k));
  std::vector<int> listed;
  auto cleanup = [&]() {
    for (int r : listed) R.rowMark[r] = 0;
  };
  auto clear_row = [&](int r) {
    for (const BbEntry &e : lp.rowMatrix[r])
      if (e.index >= 0 && e.index < R.n) R.P[e.index] = 0;
  };
  // 1. The set rows of every member, with the member's orientation.
  for (int i = 0; i < k; ++i) {
    const int col = R.column(lits[static_cast<size_t>(i)]);
    const int o = orient_of(R, lits[static_cast<size_t>(i)]);
    prop_for_column(&lp, col, [&](int r, double a) {
      const int sg = clq_set_row_sign(ctx, r);
      if (a == 0.0 || sg == 0 || sg * a * o <= 0.0) return;
      if (R.rowMark[r] == 0) {
        if (static_cast<int>(listed.size()) >= kMaxList) return;
        R.rowMark[r] = 2;
        listed.push_back(r);
      }
      // Every collected row starts from clean counts, also one marked before the call
      // reached it.
      clear_row(r);
      rowsOf[static_cast<size_t>(i)].push_back(r);
    });
    // A member without a set row of its orientation can share none, so nothing could join.
    if (rowsOf[static_cast<size_t>(i)].empty()) {
      cleanup();
      return 0;
    }
  }
  // 2. Members carry a mark beyond any count.
  for (int l : lits) R.P[R.column(l)] = kMemberMark * orient_of(R, l);
  // 3. Counting: a column advances for member i when every earlier member counted it
  // with the same orientation.
  auto advance = [&](int r, int i) {
    const int sg = clq_set_row_sign(ctx, r);
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int d = e.index;
      if (d < 0 || d >= R.n || e.value == 0.0 || R.fixed(d)) continue;
      int &P = R.P[d];
      // P counts the members matched so far, so only a column at exactly i may advance, and only
      // once per member. For k = 2, a column seen positive in a row of member 0 gets 1 and, seen
      // positive again for member 1, gets 2 = k. Seen complemented the second time, it stays at 1
      // and drops out.
      if (std::abs(P) >= kMemberMark || std::abs(P) != i) continue;
      const int dir = sg * e.value > 0.0 ? 1 : -1;
      if (P == 0) P = dir;
      else if (sign_of(P) == dir) P += dir;
    }
  };
  for (int i = 0; i < k; ++i)
    for (int r : rowsOf[static_cast<size_t>(i)]) advance(r, i);
  auto shared_in = [&](int r) {
    const int sg = clq_set_row_sign(ctx, r);
    int c = 0;
    for (const BbEntry &e : lp.rowMatrix[r]) {
      const int d = e.index;
      if (d < 0 || d >= R.n || e.value == 0.0) continue;
      const int P = R.P[d];
      if (std::abs(P) == k && sign_of(P) == (sg * e.value > 0.0 ? 1 : -1)) ++c;
    }
    return c;
  };
  bool any = false;
  // A column reaches k only through a row of the last member, so checking those rows is enough.
  for (int r : rowsOf[static_cast<size_t>(k - 1)])
    if (shared_in(r) > 0) any = true;
  if (!any) {
    cleanup();
    return 0;
  }
  // 4. One row per member: the one sharing most of those columns.
  std::vector<int> chosen(static_cast<size_t>(k), -1);
  int smallest = 1 << 30;
  for (int i = 0; i < k; ++i) {
    int bestCount = 0;
    // The first count let a column use different rows for the same member, so two such columns
    // need not conflict with each other. Fixing one row per member puts all joining columns in the
    // same rows, where they exclude one another.
    for (int r : rowsOf[static_cast<size_t>(i)]) {
      const int c = shared_in(r);
      if (c > bestCount) {
        bestCount = c;
        chosen[static_cast<size_t>(i)] = r;
      }
    }
    if (bestCount == 0) {
      cleanup();
      return 0;
    }
    smallest = std::min(smallest, bestCount);
  }
  // 5. Count again over the chosen rows; the columns in all of them join.
  for (int r : chosen) clear_row(r);
  // Clearing the chosen rows also wiped the marks of members lying in them, so they are set again
  // before the recount.
  for (int l : lits) R.P[R.column(l)] = kMemberMark * orient_of(R, l);
  for (int i = 0; i < k; ++i) advance(chosen[static_cast<size_t>(i)], i);
  bool joined = false;
  const int last = chosen[static_cast<size_t>(k - 1)];
  for (const BbEntry &e : lp.rowMatrix[last]) {
    if (static_cast<int>(lits.size()) >= kMaxList) break;
    const int d = e.index;
    if (d < 0 || d >= R.n || e.value == 0.0) continue;
    const int P = R.P[d];
    if (std::abs(P) != k) continue;
    const int l = literal(R, d, sign_of(P));
    // When every chosen row shares 100 columns or more, zero-valued literals are left out: they
    // lengthen the cut without adding violation.
    if (smallest >= 100 && !(R.value(l) > 0.0)) continue;
    lits.push_back(l);
    // Clearing the count keeps a repeated entry of the column from joining twice.
    R.P[d] = 0;
    joined = true;
  }
  cleanup();
  return joined ? 1 : 0;
}

// Each round takes the best unused good neighbour, collects what it has in common with the base
// and grows a clique from there. It stops at the first violated clique that is added. Pairs and
// triples violated as they stand are only remembered, and the best of them is tried at the end if
// nothing else was added.
int clique_grow_greedy(CliqueRun &R, int j, int p, int g, std::vector<int> &lits) {
  const int n = R.n;
  const int b = p ? n + j : j;
  const int bo = p ? -1 : 1;
  const double v = R.value(b);
  g = std::min(g, std::min(n, static_cast<int>(lits.size())));
  // 1. The good neighbours, one literal per column.
  std::vector<int> good;
  // P may hold marks of an earlier lift, so the entries are zeroed before they serve to drop
  // repeated columns.
  for (int k = 0; k < g; ++k) R.P[R.column(lits[static_cast<size_t>(k)])] = 0;
  for (int k = 0; k < g; ++k) {
    const int c = R.column(lits[static_cast<size_t>(k)]);
    if (R.P[c] != 0) continue;
    R.P[c] = 1;
    good.push_back(lits[static_cast<size_t>(k)]);
  }
  if (good.empty()) return 0;
  std::vector<int> fallback, common, clique, pair;
  double fallbackViol = 0.0;
  bool haveFallback = false, added = false;
  auto offer_fallback = [&](const std::vector<int> &cand, double viol) {
    if (!haveFallback || viol > fallbackViol) {
      fallback = cand;
      fallbackViol = viol;
      haveFallback = true;
    }
  };
  for (size_t round = 0; round < good.size(); ++round) {
    int pick = -1;
    double w = -1.0;
    for (int l : good) {
      const int c = R.column(l);
      // Picks already tried have S set to 0 and members of earlier cliques have U set, so each
      // round moves on to another column.
      if (R.U[c] != 0 || std::abs(R.S[c]) != 2) continue;
      if (R.value(l) > w) {
        w = R.value(l);
        pick = l;
      }
    }
    if (pick < 0) break;
    const int c = R.column(pick);
    const int co = orient_of(R, pick);
    int best = -1;
    const int nc = clique_common_neighbours(R, c, j, co, &common, &best);
    if (nc == 0) {
      R.S[c] = 0;
      if (v + w < 1.0 + R.viol) {
        // The pair alone is not violated, but lifting may make it so. With v = 0.4 and w = 0.3 the
        // sum is 0.7, so joining literals must bring more than 0.3 + viol.
        if (v <= 0.6 && w <= 0.6 && v + w >= 0.6) {
          pair = {b, pick};
          (void)clique_lift_by_rows(R, pair);
          if (pair.size() > 2) {
            mark_used(R, pair);
            if (add_if_violated(R, pair)) added = true;
          }
        }
      } else {
        offer_fallback({b, pick}, v + w - 1.0);
      }
      continue;
    }
    if (nc == 1) {
      const int t = common[0];
      const double u = R.value(t);
      R.S[c] = 0;
      // The single common neighbour goes back to level 2 so that later rounds can still pick it.
      R.S[R.column(t)] = 2 * orient_of(R, t);
      if (v + w + u >= 1.0 + R.viol) offer_fallback({b, pick, t}, v + w + u - 1.0);
      continue;
    }
    // Two or more common neighbours: greedy growth from {b, c, t0}.
    clique = {b, pick, best};
    // Level size + 1 = 4 marks the three starting members, the level that the adjacency test looks
    // for with k = 3.
    R.S[j] = 4 * bo;
    R.S[c] = 4 * co;
    R.S[R.column(best)] = 4 * orient_of(R, best);
    std::vector<char> considered(common.size(), 0);
    for (size_t q = 0; q < common.size(); ++q)
      if (common[q] == best) considered[q] = 1;
    int failures = 0;
    for (;;) {
      int at = -1;
      // Starting at 0 with a strict comparison leaves zero-valued neighbours out of the growth;
      // only the lift can still bring them in.
      double bestVal = 0.0;
      for (size_t q = 0; q < common.size(); ++q) {
        if (considered[q]) continue;
        const int t = common[q];
        if (std::abs(R.S[R.column(t)]) != 3) continue;
        const double val = R.value(t);
        if (val > bestVal) {
          bestVal = val;
          at = static_cast<int>(q);
        }
      }
      if (at < 0) break;
      considered[static_cast<size_t>(at)] = 1;
      const int t = common[static_cast<size_t>(at)];
      const int size = static_cast<int>(clique.size());
      const int found = clique_adjacent_to_all(R, R.column(t), j, orient_of(R, t), size);
      if (found == size - 1) {
        // The test has just raised the other members to size + 2, so the new member must enter at
        // that same level to be counted next time.
        R.S[R.column(t)] = (size + 2) * orient_of(R, t);
        clique.push_back(t);
        failures = 0;
      } else if (++failures == 3) {
        break;
      }
    }
    // Members and rejected candidates alike return to level 2; what keeps members out of later
    // rounds is the used mark set below.
    for (int t : common) R.S[R.column(t)] = 2 * orient_of(R, t);
    (void)clique_lift_by_rows(R, clique);
    // The columns count as used even if the clique turns out not to be violated, so later rounds
    // search elsewhere.
    mark_used(R, clique);
    const int got = add_if_violated(R, clique);
    R.S[c] = 0;
    R.S[j] = 0;
    if (got) return 1;
    if (added) return 1;
  }
  if (added) return 1;
  if (!haveFallback) return 0;
  (void)clique_lift_by_rows(R, fallback);
  mark_used(R, fallback);
  return add_if_violated(R, fallback);
}
