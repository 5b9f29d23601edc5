// The objective branching trial: a row over the integer columns of one objective group
// (each with the sign of its objective coefficient) moves with the objective in whole
// steps.  With the row's relaxation value k + f, the sides row <= k and row >= k + 1
// are solved in turn; the trial then advises branching on the row, reports a side
// proved infeasible (the row is fixed to the other one), or gives up and deletes the
// row.  Objective values of the sides are in the model's sense.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "mip/cut_pool.h"
#include "mip/tree/branch_driver.h"

namespace {

// Turns the objective's integer columns into one candidate branching row and compares it with
// strong branching on a single column. Trial gathers columns into groups and keeps each group's
// distance from its cheapest corner, from which the right-hand sides are derived. obj_branch_trial
// gates the work, fills the groups, picks one, enters its row in the cut pool and solves both
// sides. The node's basis is saved before the row is entered and reloaded around the solves.
// Either the row survives with both right-hand sides in the result, or it is deleted and the
// result's row index is -1.
constexpr int kGroups = 11;

// Integer bounds within two of the int extremes count as infinite, so a bound shifted slightly off
// the extreme is still recognised.
bool lo_inf(int v) { return v <= -2147483646; }
bool up_inf(int v) { return v >= 2147483645; }

// Distance of y from the nearest whole number.
double dist_int(double y) {
  // The fraction's sign is dropped, so 2.7 and -2.7 both give 0.3; the result lies in 0 to 0.5.
  const double g = std::fabs(y - std::trunc(y));
  return g > 0.5 ? 1.0 - g : g;
}

// For the row with coefficients +1 and -1 by cost sign, cst is its value with each member at the
// bound its cost prefers, and dist is how far the relaxation point lies above that. The row's
// value is therefore cst + dist. A member with a negative cost, upper bound 3 and x = 2.1 adds -3
// to cst and 0.9 to dist, together -2.1.
struct Group {
  int count = 0;
  double value = 0.0, dist = 0.0, cst = 0.0;
};

struct Trial {
  BnbContext *ctx = nullptr;
  double s = 1.0, tol = 0.0;
  const double *c = nullptr;
  const double *x = nullptr;
  Group g[kGroups];
  // Parallel to memberOf: entry p of both describes the same column, so they must be changed
  // together.
  std::vector<int> members;    // columns in scan order
  std::vector<int> memberOf;   // their groups
  int nonempty = 0;
  // Group that holds the branching column, or -1 while that column is in none.
  int sel = -1;
  double maxAbs = 0.0;

  // Bounds of column j: its integer bounds for an integer column, else its f64 bounds.
  void bounds(int j, double *l, double *u) const {
    const BbIpData &ip = ctx->ipdata;
    const int k = ip.colToInt[j];
    if (k >= 0) {
      *l = ip.intLower[k];
      *u = ip.intUpper[k];
    } else {
      *l = ctx->col_lb[j];
      *u = ctx->col_ub[j];
    }
  }
  // Needs finite bounds, because they go straight into the sums; the scans test for infinite ones
  // first. With list false only the totals change and the caller keeps the column list itself.
  void add(int gi, int j, bool list = true) {
    double l = 0.0, u = 0.0;
    bounds(j, &l, &u);
    Group &G = g[gi];
    if (G.count == 0) ++nonempty;
    ++G.count;
    if (c[j] * s > 0.0) {
      G.dist += x[j] - l;
      G.cst += l;
    } else {
      G.dist += u - x[j];
      G.cst -= u;
    }
    if (list) {
      members.push_back(j);
      memberOf.push_back(gi);
    }
  }
  // Exact reverse of add for the totals only: nonempty, members and memberOf stay as they are, so
  // the caller drops the column from its own list.
  void remove(int gi, int j) {
    double l = 0.0, u = 0.0;
    bounds(j, &l, &u);
    Group &G = g[gi];
    --G.count;
    if (c[j] * s > 0.0) {
      G.dist -= x[j] - l;
      G.cst -= l;
    } else {
      G.dist -= u - x[j];
      G.cst += u;
    }
  }
};

// The number of distinct nonzero objective magnitudes, and the class of column j
// among them (-1 for a column without a cost).
int nonzero_classes(const BbLpData &lp) {
  // When fewer columns have a cost than there are columns, one class is taken up by the zero cost
  // and is not counted.
  const bool zeroClass = lp.objCount < lp.nCols;
  return std::max(0, lp.nObjClasses - (zeroClass ? 1 : 0));
}
int class_of(const BbLpData &lp, int j) {
  if (j >= static_cast<int>(lp.objClassOf.size())) return -1;
  const bool zeroClass = lp.objCount < lp.nCols;
  // Shifts the index down past the zero class, so a column without a cost gets -1 and the first
  // nonzero class gets 0.
  return lp.objClassOf[j] - (zeroClass ? 1 : 0);
}

}  // namespace

// Returns 0 for no advice, 1 for branching on the row, and 2 when one side is infeasible and the
// row is left active as the other side. sb may be null; otherwise sb[0] is the down child and
// sb[1] the up child of col.
int obj_branch_trial(BnbContext *ctx, int col, double frac, double z, const SbChildResult *sb, int isRoot,
                     int node, ObjBranchSides *out, int *err) {
  *out = ObjBranchSides();
  *err = 0;
  // Until a side is solved its objective is the node's own, meaning no change.
  out->obj_down = out->obj_up = z;
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  KXmodel w = ctx->work_model;
  const double s = lp.objSign, tol = ctx->zero_tol;
  const int n = lp.nCols, nint = ip.nIntCols;
  if (!ctx->node_lp.x || !w->padC) return 0;
  // 1. Gates.
  const double gap = std::fabs(z * s - ctx->incumbent_val);
  const float fA = static_cast<float>(std::min(0.99 * gap, 0.01 * (std::fabs(z) + 1.0)));
  const float fB = static_cast<float>(std::min(gap, std::fabs(z) + 1.0));
  const float f4 = static_cast<float>(0.01 * std::fabs(ctx->best_bound));
  const int K = nonzero_classes(lp);
  if (ctx->tree_count != 0 || (ctx->obj_step > 0.0 && K == 1)) return 0;
  // 2. Estimates of the column split.
  const int kc = ip.colToInt[col];
  float down, up;
  // A valid strong-branching result gives the real objective change; otherwise the distance to the
  // rounded value times the column's score stands in, or 0 without a score.
  if (sb && sb[0].valid) down = static_cast<float>(std::fabs(sb[0].objective - z));
  else down = static_cast<float>(std::fabs(frac)) * (kc >= 0 && ip.costScoreB ? ip.costScoreB[kc] : 0.0f);
  if (sb && sb[1].valid) up = static_cast<float>(std::fabs(sb[1].objective - z));
  else up = static_cast<float>(1.0 - std::fabs(frac)) * (kc >= 0 && ip.costScoreA ? ip.costScoreA[kc] : 0.0f);
  const float lo = std::min(down, up), hi = std::max(down, up);
  const bool promising = (hi > fA / 100.0f || ((ctx->bnb_status == 3 || ctx->use_cutoff) && lo >= fB)) &&
                         !isRoot && (lo >= 1e-6f || hi >= gap);
  const double maxc = ctx->root.maxIntObj;
  Trial T;
  T.ctx = ctx;
  T.s = s;
  T.tol = tol;
  T.c = w->padC;
  T.x = ctx->node_lp.x;
  bool lattice = ctx->objLatticeFlag != 0;
  bool integral = false;
  int chosen = -1;
  // 3. Path.
  if (!lattice && promising && std::max(fA, fB) / 10.0 > maxc) return 0;
  if (lattice) {
    // 4. Lattice path: the columns of generator a form group 0, the others group 1.
    for (int k = 0; k < nint; ++k) {
      if (ip.intLower[k] == ip.intUpper[k]) continue;
      const int j = ip.intCols[k];
      if (std::fabs(T.c[j]) <= tol) continue;
      // The first unbounded column ends the scan; the columns added before it stay in their
      // groups.
      if (lo_inf(ip.intLower[k]) || up_inf(ip.intUpper[k])) break;
      T.add(std::fabs(T.c[j]) == std::fabs(ctx->objLatticeA) ? 0 : 1, j);
    }
    const double dA = dist_int(T.g[0].dist), dB = dist_int(T.g[1].dist);
    // Both sums are within 0.01 of a whole number, so neither row would separate the point by a
    // useful amount.
    if (std::max(dA, dB) <= 0.01) return 0;
    chosen = dB > dA ? 1 : 0;
  } else {
    // 5.1 Gates and threshold of the general path.
    const bool classMode = K >= 1 && K <= 10 && nint > 2 * K;
    const bool haveList = !lp.colsByObjClass.empty();
    if (!classMode) {
      if ((ctx->is_submip && ctx->submip_mode <= 1 && K >= 50) || (gap <= 10.0 * hi && maxc <= 2.0 * gap) ||
          nint <= 20 || ctx->incumbent_val >= 1e30 ||
          (maxc <= std::min(10.0 * gap, std::max<double>(f4, 2.0 * gap)) && !haveList) || gap <= 0.5)
        return 0;
    }
    const double thr = std::max({maxc / 10.0, 2.0 * gap, static_cast<double>(f4)});
    if (!ctx->is_submip && ctx->submip_mode <= 1 && ctx->root.nSemicont > 0 && n > 10 * nint) {
      bool wide = false;
      for (int k = 0; k < nint && !wide; ++k) {
        const int j = ip.intCols[k];
        // A range above 1.5 means the column can take more than two neighbouring integer values;
        // one such column is enough to go on.
        wide = ctx->col_ub[j] - ctx->col_lb[j] > 1.5;
      }
      if (!wide) return 0;
    }
    // 5.2 Grouping.
    auto qualifies = [&](int j, bool allowFlag8) {
      const int k = ip.colToInt[j];
      const bool flag8 = j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & 8u);
      if (k >= 0 && ip.intLower[k] != ip.intUpper[k]) return true;
      // Columns outside the integer set, and integer ones with equal integer bounds, pass only if
      // their flag is set and their f64 bounds differ.
      return allowFlag8 && flag8 && ctx->col_lb[j] != ctx->col_ub[j];
    };
    auto infinite = [&](int j) {
      const int k = ip.colToInt[j];
      if (k >= 0) return lo_inf(ip.intLower[k]) || up_inf(ip.intUpper[k]);
      return ctx->col_lb[j] <= -1e30 || ctx->col_ub[j] >= 1e30;
    };
    auto to_group0 = [&](int j) {
      const double a = std::fabs(T.c[j]);
      T.maxAbs = std::max(T.maxAbs, a);
      // The group's value ends as the largest cost magnitude among its members, unlike class mode,
      // where the first member sets it.
      T.g[0].value = std::max(T.g[0].value, a);
      if (j == col) T.sel = 0;
      T.add(0, j);
    };
    if (classMode) {
      for (int k = 0; k < nint; ++k) {
        if (ip.intLower[k] == ip.intUpper[k]) continue;
        const int j = ip.intCols[k];
        const double a = std::fabs(T.c[j]);
        if (a <= tol) continue;
        if (lo_inf(ip.intLower[k]) || up_inf(ip.intUpper[k])) break;
        const int gi = class_of(lp, j);
        if (gi < 0 || gi >= kGroups) continue;
        if (T.g[gi].count == 0) T.g[gi].value = a;
        else if (std::fabs(a - T.g[gi].value) >= tol) continue;
        if (j == col) T.sel = gi;
        T.add(gi, j);
      }
    } else if (haveList) {
      const double thr2 = 5.0 * gap;
      for (int p = static_cast<int>(lp.colsByObjClass.size()) - 1; p >= 0; --p) {
        const int j = lp.colsByObjClass[p];
        if (j < 0 || j >= n || !qualifies(j, true) || infinite(j)) continue;
        if (std::fabs(T.c[j]) <= thr2) continue;
        to_group0(j);
        // Stops as soon as two or more columns add up to a fractional distance, which keeps the
        // row short.
        if (dist_int(T.g[0].dist) > 0.001 && T.g[0].count > 1) break;
      }
    } else {
      for (int k = 0; k < nint; ++k) {
        const int j = ip.intCols[k];
        const bool differ = ip.intLower[k] != ip.intUpper[k];
        const bool flag8 = j < static_cast<int>(lp.colFlags.size()) && (lp.colFlags[j] & 8u);
        const double a = std::fabs(T.c[j]);
        const bool ok = (differ && a > tol) || (!differ && flag8 && ctx->col_lb[j] != ctx->col_ub[j] && a > tol);
        if (!ok || infinite(j) || a <= thr) continue;
        to_group0(j);
      }
      // Two-level refinement.
      if (T.maxAbs > 4.0 * thr) {
        // With thr = 10 and a largest cost of 100, thr3 is max(20, 25) = 25: costs above 25 go to
        // group 1 and those above 1 up to 25 to group 2.
        const double thr3 = std::max(2.0 * thr, 0.25 * T.maxAbs);
        const int before = T.nonempty;
        std::vector<int> m1, m2;
        int sel1 = -1;
        for (int k = 0; k < nint; ++k) {
          const int j = ip.intCols[k];
          const double a = std::fabs(T.c[j]);
          if (ip.intLower[k] == ip.intUpper[k] || a <= tol || lo_inf(ip.intLower[k]) || up_inf(ip.intUpper[k]))
            continue;
          if (a > thr3) {
            T.g[1].value = std::max(T.g[1].value, a);
            T.add(1, j, false);
            m1.push_back(j);
            if (j == col) sel1 = 1;
          } else if (thr / 10.0 < a) {
            T.g[2].value = std::max(T.g[2].value, a);
            T.add(2, j, false);
            m2.push_back(j);
          }
        }
        if (T.g[1].count >= 2) {
          const double d1 = dist_int(T.g[1].dist), d2 = dist_int(T.g[2].dist);
          const std::vector<int> *take = nullptr;
          int from = 0;
          if (d1 > 0.001 || before == 1) {
            take = &m1;
            from = 1;
          } else if (T.g[2].count > 0 && d2 > 0.001) {
            take = &m2;
            from = 2;
          }
          if (take) {
            // The totals and the column list move together, because group 1 and 2 were summed
            // without being listed.
            T.g[0] = T.g[from];
            T.members = *take;
            T.memberOf.assign(take->size(), 0);
          }
          T.g[1] = Group();
          T.g[2] = Group();
          T.nonempty = 1;
          // The member list was replaced, so the branching column's membership has to be looked up
          // again.
          T.sel = std::find(T.members.begin(), T.members.end(), col) != T.members.end() ? 0 : -1;
        } else if (sel1 == 1) {
          T.sel = 1;
        }
      }
    }
    // 5.3 Group choice.
    int best1 = -1, best2 = -1;
    double s1b = 0.0, s2b = 0.0, dsel = 0.0;
    for (int gi = 0; gi < kGroups; ++gi) {
      const Group &G = T.g[gi];
      if (G.count == 0) continue;
      const double d = dist_int(G.dist);
      if (gi == T.sel) dsel = d;
      // A single column would repeat ordinary branching, and a nearly whole sum gives two sides
      // that hardly move the point.
      if (G.count <= 1 || d <= 1e-4) continue;
      // The two scores estimate the objective change of the longer and the shorter step to a whole
      // row value: value 10 and d = 0.1 give 9 and 1.
      const double s1 = std::fabs((1.0 - d) * G.value), s2 = std::fabs(d * G.value);
      if (best1 < 0 || s1 > s1b || (std::fabs(s1 - s1b) <= 0.001 && G.count > T.g[best1].count)) {
        best1 = gi;
        s1b = s1;
      }
      if (best2 < 0 || s2 > s2b || (std::fabs(s2 - s2b) <= 0.001 && G.count > T.g[best2].count)) {
        best2 = gi;
        s2b = s2;
      }
    }
    // The shorter step decides unless the longer one alone looks strong enough. With gap 4, a
    // group of value 10 and d = 0.1 scores 9 > 8, while the best shorter step, value 3 and d =
    // 0.5, reaches only 1.5 < 2, so the first group wins.
    chosen = best2;
    if (best1 >= 0 && best2 >= 0 && s1b > 2.0 * gap &&
        0.5 * gap > std::fabs((1.0 - dist_int(T.g[best2].dist)) * T.g[best2].value))
      chosen = best1;
    if (chosen < 0) return 0;
    // The branching column's own group is preferred when it is fractional and either lies less
    // than one step from its corner or passes the comparison of distances below.
    if (T.sel >= 0 && T.sel != chosen && dsel > 0.001) {
      const Group &S = T.g[T.sel], &C = T.g[chosen];
      if (std::trunc(S.dist + 1e-5) == 0.0 ||
          (dsel > 0.5 * dist_int(C.dist) && T.sel > chosen && C.dist > 2.0 * S.dist))
        chosen = T.sel;
    }
    // The row value is practically whole here, so sides k and k + 1 would not both move the point;
    // the trial then leaves out the middle value.
    integral = dist_int(T.g[chosen].dist) < 0.001;
  }
  // The row's entries (4.3 / 5.4).
  std::vector<int> entries;
  int dropAt = -1;
  double dropD = 0.0;
  for (size_t p = 0; p < T.members.size(); ++p) {
    const int j = T.members[p];
    if (lattice) {
      if (T.memberOf[p] != chosen) continue;
    } else if (T.nonempty > 1 && std::fabs(std::fabs(T.c[j]) - T.g[chosen].value) >= tol) {
      continue;
    }
    // A coefficient of -1 is coded as -1 - j, so column 0 can carry a sign too: column 4 becomes
    // -5.
    entries.push_back(lattice ? (T.c[j] * s < 0.0 ? -1 - j : j) : (T.c[j] * s <= 0.0 ? -1 - j : j));
    if (integral) {
      const double d = dist_int(T.x[j]);
      // Remembers the fractional member closest to a whole number, as the candidate to leave out
      // of a whole-valued row.
      if (d > 1e-4 && (dropAt < 0 || d < dropD)) {
        dropAt = static_cast<int>(entries.size()) - 1;
        dropD = d;
      }
    }
  }
  if (!lattice && integral && dropAt >= 0 && ctx->obj_row_integral && T.nonempty > 1) {
    const int e = entries[dropAt];
    // Taking out a member with a fractional value makes the remaining sum fractional, so the
    // ordinary pair of sides applies. The totals must change before the right-hand side is
    // computed from them.
    T.remove(chosen, e >= 0 ? e : -1 - e);
    entries.erase(entries.begin() + dropAt);
    integral = false;
  }
  const Group &G = T.g[chosen];
  // Truncation is applied to dist, not to the row value, which may be negative. Take x = 1.4 with
  // lower bound 0 and a positive cost, and x = 2.1 with upper bound 3 and a negative one: dist is
  // 2.3 and cst -3, so the sides are row <= -1 and row >= 0 around the value -0.7.
  out->rhs_down = G.cst + std::trunc(G.dist + (lattice ? 0.0 : 1e-5));
  // With no whole step above the corner, the down side holds the members at the bounds their costs
  // prefer.
  if (!lattice && std::trunc(G.dist + 1e-5) == 0.0) out->down_at_corner = 1;
  if (entries.size() < 2) return 0;
  // Must be built before the row is added and solved, since the later reloads restore the node's
  // basis from it.
  const branchx::BasisKeeper keeper(ctx);
  int row = -1;
  if (!branch_cut_add(ctx, static_cast<int>(entries.size()), entries.data(), &row)) return 0;
  out->row = row;
  if (integral) {
    ctx->obj_row_integral = 1;
    // For dist 5.0005 and cst 0 the sides become row <= 4 and row >= 6. The value 5 belongs to
    // neither, so two feasible sides prove nothing and the trial later gives up.
    out->rhs_down -= 1.0;
  }
  // 6. Trial solves.
  std::vector<double> xs;
  try {
    xs.assign(static_cast<size_t>(n) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    *err = KXERR_NOT_ENOUGH_MEMORY;
    return 0;
  }
  int basisChanged = 0;
  // The pool row is reused for both sides: only its right-hand side and sense change before it is
  // activated.
  auto set_row = [&](double rhs, char sense) {
    (void)pool_set_rhs(w, 1, &row, &rhs);
    (void)pool_set_senses(w, 1, &row, &sense);
    (void)pool_activate_cuts(w, 1, &row);
  };
  auto give_up = [&]() {
    obj_branch_reload_basis(ctx, node, basisChanged, keeper);
    *err = 0;
    (void)pool_delete_cuts(w, 1, &row);
    // The index is dead once the row is deleted and must not reach the caller.
    out->row = -1;
    return 0;
  };
  auto solve = [&](double *obj) {
    int frac = 0;
    return obj_branch_solve(ctx, obj, xs.data(), &frac, &basisChanged, err);
  };
  double obj = z;
  set_row(out->rhs_down, 'L');
  int r = solve(&obj);
  if (*err == KXERR_NOT_ENOUGH_MEMORY) return 0;
  if (r < -1 || *err) return give_up();
  if (r == -1) {
    if (!integral) {
      // No point has row <= k, so the row stays active as row >= k + 1 and the node goes on with
      // it.
      set_row(out->rhs_down + 1.0, 'G');
      obj_branch_reload_basis(ctx, node, basisChanged, keeper);
      return 2;
    }
    if (T.sel != chosen) return give_up();
    out->continue_down = 1;
    out->down_equal = 1;
    // The lower side was empty, so the middle value joins the down side: in the example above, row
    // <= 4 becomes row <= 5. It contains the relaxation's value, hence the unchanged objective z,
    // and the up side stays at 6.
    out->rhs_down += 1.0;
    out->obj_down = z;
    integral = false;
  } else {
    obj_branch_reload_basis(ctx, node, basisChanged, keeper);
    // Only a trusted optimum supplies an objective; an untrusted one counts as no change.
    out->obj_down = r == 0 ? obj : z;
  }
  // The extra step applies only while the middle value is still left out.
  out->rhs_up = out->rhs_down + 1.0 + (integral ? 1.0 : 0.0);
  set_row(out->rhs_up, 'G');
  obj = z;
  r = solve(&obj);
  if (*err == KXERR_NOT_ENOUGH_MEMORY) return 0;
  if (r < -1 || *err) return give_up();
  if (r == -1) {
    // An up side that fails settles nothing if the down side was only assumed or the middle value
    // was left out.
    if (!lattice && (out->down_equal || integral)) return give_up();
    set_row(out->rhs_up - 1.0, 'L');
    obj_branch_reload_basis(ctx, node, basisChanged, keeper);
    return 2;
  }
  if (!lattice && integral) return give_up();
  obj_branch_reload_basis(ctx, node, basisChanged, keeper);
  out->obj_up = r == 0 ? obj : z;
  (void)pool_deactivate_cuts(w, 1, &row);
  // 7. Decision.
  const float gDown = static_cast<float>(out->obj_down - z), gUp = static_cast<float>(out->obj_up - z);
  const double rlo = std::min(gDown, gUp), rhi = std::max(gDown, gUp);
  bool accept;
  if (lattice) {
    // Neither change may be smaller than the column's, and at least one must be larger by a
    // relative 1e-5, so ties stay with the column.
    accept = rlo >= lo && rhi >= hi && (rlo > 1.00001 * lo || rhi > 1.00001 * hi);
  } else {
    const bool forced = !out->down_equal && !out->up_equal && out->down_at_corner && T.sel == chosen;
    const double w1 = ctx->pc_weight_1, w2 = ctx->pc_weight_2;
    // Both splits get the same weighted score, sV for the column and sR for the row. With w1 = 1,
    // w2 = 4, lo = 1, hi = 5 and gap 10, sV starts at 9 and the correction adds 0.9 * (8 - 4),
    // giving 12.6.
    double sV = w2 * lo + w1 * hi, sR = w2 * rlo + w1 * rhi;
    // The correction divides by the gap, so it is skipped when there is no finite one.
    if (gap < 1e30) {
      sV += 0.9 * (hi * (hi - lo) * w2 / gap - (hi - lo) * w1);
      sR += 0.9 * (rhi * (rhi - rlo) * w2 / gap - (rhi - rlo) * w1);
    }
    // The tests run in order and the first that holds decides; these acceptances therefore come
    // before the rejection of a row that moves neither side.
    if (forced || (2.0 * hi > gap && hi > 2.0 * rhi) || tol > sV || sR - 1e-6 > sV ||
        (rhi > std::max({2.0 * hi, 1e-4, 5.0 * static_cast<double>(lo)}) && (!ctx->is_submip || ctx->submip_mode > 1))) {
      accept = true;
    } else if (rhi <= 1e-6) {
      accept = false;
    } else if (rhi > hi && (out->up_equal || out->down_equal || (std::fabs(lo - rlo) < 1e-6 && hi > 1e-6))) {
      accept = true;
    } else if (rhi < hi || rlo + 1e-8 < lo) {
      accept = false;
    } else {
      accept = rhi > 1.00001 * hi || rlo > 1.00001 * lo;
    }
  }
  if (!accept) {
    (void)pool_delete_cuts(w, 1, &row);
    out->row = -1;
    return 0;
  }
  if (!out->continue_down && !out->continue_up) {
    // When the row's weaker side falls far behind the column's, the search is pointed to the side
    // with the smaller change; the branch below picks the larger one. With lo = 1, changes of 3
    // down and 0.2 up give continue_up.
    if (lo > 2.0 * rlo) {
      if (rhi > gUp) out->continue_up = 1;
      else out->continue_down = 1;
    } else if (rlo > 1.05 * lo && hi > rhi) {
      if (gUp >= rhi) out->continue_up = 1;
      else out->continue_down = 1;
    }
  }
  // The accepted row stays in the pool, inactive and still set as the up side; rhs_down and rhs_up
  // carry what is needed to set either side.
  return 1;
}
