// The cover search of the knapsack cover separator (greedy, reduction, ratio and exact
// knapsack steps), the residual-capacity cut and the (1,2)-configuration cut, with
// their cut builders.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "decomp/knapsack.h"
#include "mip/bb_context.h"
#include "mip/cuts/candidate.h"
#include "mip/cuts/cut_util.h"
#include "mip/cuts/strengthen.h"
#include "mip/cuts/workspace.h"
#include "mip/sep/knap_cover.h"

namespace {

// The sort hands these records to cut_cmp_fscore_dval as raw bytes, so the field order and sizes
// are fixed: an int, a float key and the double weight. The key is rounded to float for ordering
// only; sums are taken from K.y and K.a through the item index.
struct YRec {
  int item;
  float y;
  double a;
};
static_assert(sizeof(YRec) == 16, "record layout of the comparator");

// Minimises sum c_k z_k over binaries with sum a_k z_k <= b (dir >= 0) or >= b.
int solve(BnbContext *ctx, int dir, const std::vector<double> &a, double b, const std::vector<double> &c,
          std::vector<double> &z, double *obj, int *status) {
  const int n = static_cast<int>(a.size());
  z.assign(static_cast<size_t>(n), 0.0);
  std::vector<double> real(static_cast<size_t>(2 * n + 4000));
  std::vector<int> ints(static_cast<size_t>(2 * n + 4000));
  return dec_solve_knapsack(ctx->work_model, dir, n, a.data(), b, c.data(), nullptr, z.data(), real.data(),
                            ints.data(), static_cast<int>(real.size()), static_cast<int>(ints.size()), obj, status,
                            -2.0, ctx->zero_tol, ctx->feas_tol, ctx->int_tol, ctx->start_stamp, 0, 0.0);
}

// A weight of zero is the mark of a removed item: later steps skip it by that test. The old weight
// stays in saved, from which the improvement, residual and configuration steps restore it, and the
// distance is recomputed there from the LP value.
void remove_item(KnapItems &K, int k) {
  K.saved[k] = K.a[k];
  K.fracSum -= K.a[k];
  K.a[k] = 0.0;
  K.y[k] = 1.0;
}

// Undoes complementing and the shift to the lower bound of one written term.
void write_term(const KnapItems &K, int k, double alpha, std::vector<int> &cols, std::vector<double> &coefs,
                double *rhs) {
  // A complemented term is alpha * (1 - x), so alpha moves to the right-hand side and the
  // coefficient turns negative; the shift x - lb then adds c * lb. With alpha = 3, lb = 2 and a
  // complemented item, the coefficient is -3 and the right-hand side changes by -3 - 6 = -9.
  const int j = K.column(k);
  double c = alpha;
  if (K.complemented(k)) {
    c = -alpha;
    *rhs -= alpha;
  }
  if (K.lb[j] != 0.0) *rhs += c * K.lb[j];
  cols.push_back(j);
  coefs.push_back(c);
}

}  // namespace

// A cover is violated when the distances of its items sum to less than 1, so the search minimises
// total distance subject to total weight of at least b. It sorts by distance, takes a greedy
// prefix, removes items that cannot help, and goes on to the ratio order and the knapsack solver
// only when few items remain and the prefix does not settle the matter. Removed items stay zeroed
// in K after the return.
int knap_find_cover(KnapItems &K, double b, double *value, int *error) {
  *error = 0;
  *value = 1.0;
  const int m = K.m;
  std::fill(K.choice.begin(), K.choice.begin() + m, 0.0);
  if (m <= 0) return 1;
  if (m == 1) {
    K.choice[0] = 1.0;
    *value = K.y[0];
    return 0;
  }
  std::vector<YRec> list(static_cast<size_t>(m));
  for (int k = 0; k < m; ++k) list[k] = {k, static_cast<float>(K.y[k]), K.a[k]};
  if (!list.empty()) std::qsort(list.data(), list.size(), sizeof(YRec), cut_cmp_fscore_dval);
  // Greedy prefix.
  double W = 0.0, Y = 0.0;
  int g = 0;
  // With b = 10, weights 6, 5, 4 and distances 0.1, 0.2, 0.6, the prefix stops after two items
  // with W = 11 and Y = 0.3. Reaching Y = 1 also stops it, since no violation is left.
  while (g < m && W < b - K.epsB && Y < 1.0) {
    W += K.a[list[g].item];
    Y += K.y[list[g].item];
    ++g;
  }
  // Reduction: items that no violated minimal cover needs.
  int removed = 0;
  // Only positions from g on can be removed, so the greedy prefix keeps its weights and may still
  // be returned afterwards.
  if (K.hasSaved && g <= m - 1) {
    const double y0 = K.y[list[0].item];
    for (int p = m - 1; p >= g; --p) {
      const int j = list[p].item;
      const double aj = K.a[j], yj = K.y[j];
      // An item farther away than the whole prefix is useless once the prefix covers. The other
      // test looks at an item whose distance, added to the smallest one, already reaches 1: no
      // violated cover can hold it together with another item.
      bool drop = (yj > Y && W >= b) ||
                  ((aj < b - (std::fabs(b) + 1.0) * K.epsB || Y < 1.0) && y0 + yj > 1.0 - K.epsA);
      if (!drop && Y < 1.0 && g > 0 && yj > 0.0) {
        double addA = 0.0, addY = 0.0;
        int q = 0;
        // Some leading prefix items may match this item's weight at a smaller total distance. An
        // item with weight 5 and distance 0.4 is dropped when the first two prefix items, (3, 0.1)
        // and (2, 0.1), give 5 and 0.2, provided the prefix has a further item.
        while (q < g && addA < aj && addY < yj) {
          addA += K.a[list[q].item];
          addY += K.y[list[q].item];
          ++q;
        }
        drop = addA >= aj && addY < yj && q < g;
      }
      if (drop) {
        remove_item(K, j);
        ++removed;
      }
    }
  }
  // Even all remaining items together stay below the capacity, so no cover exists.
  if (K.fracSum < b) return 1;
  const int r = m - removed;
  auto take_prefix = [&](int count) {
    double v = 0.0;
    for (int q = 0; q < count; ++q) {
      K.choice[list[q].item] = 1.0;
      v += K.y[list[q].item];
    }
    *value = v;
    return 0;
  };
  // With more than ten items left the greedy result is final, which keeps the exact solver to
  // small problems.
  if (r > 10) {
    if (Y < 1.0 - K.minViol) return take_prefix(g);
    return 1;
  }
  if (r == 1) return take_prefix(1);
  if (!((1 < g && g < r - 1) || Y >= 1.0 - K.minViol)) return take_prefix(g);
  // Exact path: the items by distance per unit weight.
  std::vector<YRec> ratio;
  for (int k = 0; k < m; ++k)
    if (K.a[k] != 0.0) ratio.push_back({k, static_cast<float>(K.y[k] / K.a[k]), K.a[k]});
  if (!ratio.empty()) std::qsort(ratio.data(), ratio.size(), sizeof(YRec), cut_cmp_fscore_dval);
  const int L = static_cast<int>(ratio.size());
  double Wp = 0.0, Yp = 0.0;
  int p = 0;
  // Filling by distance per weight solves the continuous relaxation. The item at p is the first to
  // reach b; taken fractionally it gives the lower bound, taken whole it gives a real cover with
  // distance Yint. For b = 10 and items (6, 0.1), (5, 0.3) the bound is 0.1 + 4/5 * 0.3 = 0.34 and
  // Yint is 0.4.
  while (p < L && Wp + K.a[ratio[p].item] < b - K.epsB) {
    Wp += K.a[ratio[p].item];
    Yp += K.y[ratio[p].item];
    ++p;
  }
  if (p >= L) return 1;
  const int crit = ratio[p].item;
  const double bound = Yp + (b - Wp) / K.a[crit] * K.y[crit];
  const double Yint = Yp + K.y[crit];
  auto take_ratio = [&]() {
    double v = 0.0;
    for (int q = 0; q <= p; ++q) {
      K.choice[ratio[q].item] = 1.0;
      v += K.y[ratio[q].item];
    }
    *value = v;
    return 0;
  };
  // The solver is skipped when the bound shows that no cover reaches the wanted violation, or when
  // the rounded cover is already violated clearly enough. In the first case the returned cover is
  // not a violated one, so the caller must look at *value.
  if (bound >= 1.0 - K.minViol || Yint <= 1.0 - 4.0 * K.minViol) return take_ratio();
  const bool remembered = Yint <= 1.0;
  std::vector<double> a(static_cast<size_t>(L)), c(static_cast<size_t>(L)), z;
  for (int q = 0; q < L; ++q) {
    a[q] = K.a[ratio[q].item];
    c[q] = K.y[ratio[q].item];
  }
  double obj = 0.0;
  int status = 0;
  const int rc = solve(K.ctx, -1, a, b, c, z, &obj, &status);
  if (rc != 0) {
    *error = rc;
    return 1;
  }
  // Without a solution from the solver, the rounded ratio cover still serves if its distance is at
  // most 1.
  if (status != 0) {
    if (remembered) return take_ratio();
    return 1;
  }
  double v = 0.0;
  for (int q = 0; q < L; ++q)
    if (z[q] > 0.5) {
      K.choice[ratio[q].item] = 1.0;
      v += K.y[ratio[q].item];
    }
  *value = v;
  return 0;
}

// Items inside the set keep their weight, those outside get max(0, a - R). With capacity 10,
// inside weights 5 and 3 and R = 2, an outside item of weight 6 gets 4: 5 x1 + 3 x2 + 4 x3 <= 8.
// Setting x3 = 1 leaves 4 for the others, just as the row does.
int knap_build_residual_cut(const KnapItems &K, double R, std::vector<int> &cols, std::vector<double> &coefs,
                            double *rhs) {
  cols.clear();
  coefs.clear();
  *rhs = K.bFull - R;
  for (int k = 0; k < K.N; ++k) {
    const bool in = k < K.m ? K.choice[k] == 1.0 : K.y[k] == 0.0;
    const double alpha = in ? K.a[k] : std::max(0.0, K.a[k] - R);
    if (!in && alpha <= K.zeroTol) continue;
    write_term(K, k, alpha, cols, coefs, rhs);
  }
  return static_cast<int>(cols.size());
}

int knap_build_config_cut(const KnapItems &K, const std::vector<char> &chosen, int pivot, int kappa,
                          const std::vector<char> &marked, std::vector<int> &cols, std::vector<double> &coefs,
                          double *rhs) {
  cols.clear();
  coefs.clear();
  *rhs = 0.0;
  int S = 0;
  for (int k = 0; k < K.m; ++k)
    if (chosen[k] && K.a[k] != 0.0) ++S;
  // For S = 4 chosen items the cut reads z1 + z2 + z3 + z4 + 3 z_pivot <= 4: with the pivot at
  // one, only one chosen item may be at one.
  const double big = S - 1.0;
  for (int k = 0; k < K.N; ++k) {
    if (k < K.m) {
      if (chosen[k] && K.a[k] != 0.0) write_term(K, k, 1.0, cols, coefs, rhs);
      else if (k == pivot || marked[k]) write_term(K, k, big, cols, coefs, rhs);
    } else if (K.y[k] == 0.0) {
      // The same amount goes on both sides, so the term cancels while the item is at one and
      // loosens the cut when the item drops to zero.
      write_term(K, k, kappa * big, cols, coefs, rhs);
      *rhs += kappa * big;
    }
  }
  *rhs += S;
  return static_cast<int>(cols.size());
}

// The residual-capacity cut of a cover that the LP point satisfies: 1 when a cut was
// built (recorded or not), 0 when none applies.  Works on its own copy of the items.
int knap_try_residual(const KnapItems &K0, const double *x, CutCandidate *cand) {
  KnapItems K = K0;
  BnbContext *ctx = K.ctx;
  for (int k = 0; k < K.m; ++k) {
    if (K.a[k] == 0.0 && K.saved[k] != 0.0) {
      K.a[k] = K.saved[k];
      K.saved[k] = 0.0;
    }
    K.y[k] = 1.0 - K.value(k);
  }
  const double lim = 1.0 - K.minViol;
  // Zsum is the LP value lying outside the set. On a tight row whose outside items weigh at least
  // R, the violation is R * (1 - Zsum), so Zsum must stay below 1.
  double Zsum = 0.0;
  for (int k = 0; k < K.m; ++k)
    if (K.choice[k] != 1.0) Zsum += 1.0 - K.y[k];
  if (!(Zsum < lim)) return 0;
  double R = K.rhsP;
  struct Listed {
    int item;
    double xbar, a;
  };
  std::vector<Listed> listed;
  for (int k = 0; k < K.m; ++k)
    if (K.choice[k] == 1.0) {
      R -= K.a[k];
      if (Zsum + (1.0 - K.y[k]) < lim) listed.push_back({k, 1.0 - K.y[k], K.a[k]});
    }
  std::stable_sort(listed.begin(), listed.end(), [](const Listed &p, const Listed &q) {
    return p.xbar < q.xbar || (p.xbar == q.xbar && p.a > q.a);
  });
  double mu = 1e8, last = 1e8;
  for (const Listed &e : listed) {
    last = e.a;
    // The new R must stay below the smallest weight moved out, so that moved items keep a positive
    // coefficient a - R. As mm is at most e.a, this also needs a negative R: items leave only
    // while the set overfills the capacity. With R = -1, moving out a weight of 6 gives R = 5.
    const double mm = std::min(mu, e.a);
    if (Zsum + e.xbar < lim && R + e.a < mm - (std::fabs(mm) + 1.0) * K.epsA) {
      if (mu == 1e8 || e.a < mu) mu = e.a;
      Zsum += e.xbar;
      R += e.a;
      K.choice[e.item] = 0.0;
    }
  }
  const double muP = listed.empty() ? mu : std::min(mu, last);
  for (int k = 0; k < K.N; ++k) {
    const bool outside = k < K.m ? K.choice[k] == 0.0 : K.y[k] == 1.0;
    if (!outside || !(K.a[k] < R - (std::fabs(muP) + 1.0) * K.epsA)) continue;
    const double p = K.value(k), q = p + 1.0 - Zsum;
    if ((q + p) * (R - K.a[k]) > R * q) {
      if (k < K.m) K.choice[k] = 1.0;
      else K.y[k] = 0.0;
      Zsum += p;
      R -= K.a[k];
    }
  }
  if (!(R > K.minViol && (1.0 - Zsum) * R > K.minViol)) return 0;
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 0.0;
  const int terms = knap_build_residual_cut(K, R, cols, coefs, &rhs);
  if (terms <= 0) return 1;
  (void)cut_strengthen_cut(terms, coefs.data(), x, nullptr, nullptr, &rhs, cols.data(), 1, K.cutTol, "COVER", ctx,
                           K.work, 0);
  // Strengthening may have changed coefficients and right-hand side, so the violation is measured
  // on the final cut.
  double viol = 0.0;
  knap_cut_violation(terms, 1, coefs.data(), rhs, x, K.lb, K.ub, cols.data(), &viol, 1);
  if (viol > K.minViol)
    (void)cut_record_candidate(cand, 1, terms, cols.data(), coefs.data(), rhs, "COV", viol, K.minViol, K.zeroTol,
                               ctx->int_tol, K.lb, K.ub, x, nullptr, ctx->lpdata.nCols, 1, ctx);
  return 1;
}

// The (1,2)-configuration cut around the pivot item; *error receives the knapsack
// solver's error code.  Works on its own copy of the items.
int knap_try_config(const KnapItems &K0, int pivot, double, int *error, CutCandidate *cand) {
  KnapItems K = K0;
  BnbContext *ctx = K.ctx;
  const int m = K.m;
  for (int k = 0; k < m; ++k) {
    if (K.a[k] == 0.0 && K.saved[k] != 0.0) {
      K.a[k] = K.saved[k];
      K.saved[k] = 0.0;
    }
    K.y[k] = 1.0 - K.value(k);
  }
  const double xt = 1.0 - K.y[pivot], at = K.a[pivot];
  std::vector<double> yp(static_cast<size_t>(m));
  std::vector<char> removed(static_cast<size_t>(m), 0);
  int left = 0;
  for (int k = 0; k < m; ++k) {
    // Summing x_k + xt - 1 over the chosen items and subtracting xt gives the violation of the
    // cut, so an item helps only if yp is negative. With xt = 0.5 and four items at 0.7, each yp
    // is -0.2 and the violation is 0.8 - 0.5 = 0.3, the same as 4 * 0.7 + 3 * 0.5 - 4.
    yp[k] = K.y[k] - xt;
    if (k == pivot || yp[k] >= -K.epsA || at + K.a[k] >= K.rhsP + K.epsB || K.a[k] >= at - K.epsA) {
      K.saved[k] = K.a[k];
      K.a[k] = 0.0;
      yp[k] = 1.0;
      removed[k] = 1;
    } else {
      ++left;
    }
  }
  if (left < 3) return 0;
  std::vector<int> order(static_cast<size_t>(m));
  for (int k = 0; k < m; ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](int p, int q) {
    return K.a[p] < K.a[q] || (K.a[p] == K.a[q] && yp[p] > yp[q]);
  });
  double sigma = 0.0;
  int i = 0;
  bool stopped = false;
  // The lightest items go until the pivot and the two lightest left reach bAdj; by the sort order,
  // any two remaining items then do so with the pivot. With at = 6, bAdj = 11 and weights 2, 2.5,
  // 3, 4, the 2 is dropped (10.5) and sigma becomes 2.5 + 3 = 5.5.
  for (; i <= m - 2; ++i) {
    const int k = order[i];
    if (K.a[k] == 0.0) continue;
    const double next = K.a[order[i + 1]];
    if (at + K.a[k] + next >= K.bAdj) {
      sigma = K.a[k] + next;
      stopped = true;
      break;
    }
    K.saved[k] = K.a[k];
    K.a[k] = 0.0;
    yp[k] = 1.0;
    removed[k] = 1;
  }
  if (!stopped || m - i < 3) return 0;
  std::vector<double> a(K.a.begin(), K.a.begin() + m), z;
  double obj = 0.0;
  int status = 0;
  const int rc = solve(ctx, 1, a, K.rhsP, yp, z, &obj, &status);
  if (rc != 0) {
    *error = rc;
    return 0;
  }
  if (status != 0) return 0;
  std::vector<char> chosen(static_cast<size_t>(m), 0);
  for (int k = 0; k < m; ++k) chosen[k] = z[k] > 0.5 && K.a[k] != 0.0;
  if (!(-obj > xt + K.minViol)) return 0;
  std::vector<char> marked(static_cast<size_t>(m), 0);
  int kappa = 1;
  if (sigma <= K.rhsP) {
    double mu = at;
    int count = 1;
    for (int k = 0; k < m; ++k) {
      if (k == pivot || !removed[k]) continue;
      const double ak = K.saved[k];
      // A removed item can act as a further pivot if it overfills the row with the lightest pivot
      // so far and also with the two lightest candidates.
      if (K.bAdj <= mu + ak && K.bAdj <= ak + sigma) {
        marked[k] = 1;
        mu = std::min(mu, ak);
        ++count;
      }
    }
    kappa = 1 + count;
    const double full = K.bFull + K.delta;
    if (kappa > 1 && ((kappa == 2 && full < at + mu) || full < 2.0 * mu)) kappa = 1;
  }
  // The removed items come back with their weights for writing the cut.
  for (int k = 0; k < m; ++k)
    if (removed[k] && K.a[k] == 0.0) K.a[k] = K.saved[k];
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 0.0;
  for (int k = 0; k < m; ++k)
    if (removed[k]) chosen[k] = 0;
  const int terms = knap_build_config_cut(K, chosen, pivot, kappa, marked, cols, coefs, &rhs);
  if (terms <= 0) return 0;
  double viol = -rhs;
  for (int q = 0; q < terms; ++q) viol += coefs[q] * K.x[cols[q]];
  if (viol > K.minViol)
    (void)cut_record_candidate(cand, 1, terms, cols.data(), coefs.data(), rhs, "COV", viol, K.minViol, K.zeroTol,
                               ctx->int_tol, K.lb, K.ub, K.x, nullptr, ctx->lpdata.nCols, 1, ctx);
  return 1;
}
