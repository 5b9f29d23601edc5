// Knapsack reduction of a component: every active row but one is an equality owned by a
// costly continuous column, which the integer columns of the row then determine; the
// remaining row (an inequality, or an equality with a costless slack) links the
// integer columns.  Substituting the owners into the objective leaves one bounded
// integer knapsack, solved exactly by the knapsack core.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>
#include "decomp/decomp.h"
#include "mip/bb_context.h"
#include "mip/prop/col_access.h"
#include "model/model.h"

namespace {

constexpr double kInf = 1e28;

}  // namespace

int dec_solve_component_knapsack(BnbContext *ctx, const double *rhs, const double *lower,
                                 const double *upper, const double *cost, double *x,
                                 double *objective, int k, int *status, double timeLimit) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.nCols, m = lp.nRows;
  const double s = lp.objSign, zTol = std::max(ctx->zero_tol, 1e-12), tol = ctx->feas_tol;
  const int *colToInt = ctx->ipdata.colToInt;
  *objective = 0.0;
  *status = 3;
  auto isInt = [&](int j) { return colToInt && colToInt[j] >= 0; };
  auto fixed = [&](int j) { return lower[j] == upper[j]; };
  try {
    // 1. Roles.  Rows count when an unfixed column has an entry in them; 'N' rows are
    // no constraints and are left out.  A stored zero keeps its row active (the row is
    // still checked) but gives the column no role in it: a column whose entries are all
    // zeros is a free costless column, never a slack or owner to divide by.
    std::vector<int> owner(static_cast<size_t>(m), -1);
    std::vector<char> active(static_cast<size_t>(m), 0);
    int activeRows = 0, owners = 0, linkRow = -1, linkSlack = -1;
    auto rowIn = [&](int r) { return lp.rowSense[r] != BB_SENSE_N; };
    for (int j = 0; j < n; ++j) {
      if (fixed(j)) continue;
      int nnz = 0, r0 = -1;
      prop_for_column(&lp, j, [&](int r, double a) {
        if (!rowIn(r)) return;
        if (!active[r]) {
          active[r] = 1;
          ++activeRows;
        }
        if (a == 0.0) return;
        ++nnz;
        r0 = r;
      });
      if (isInt(j)) {
        // Integer columns from zero only: a nonzero lower bound would have to be moved
        // into the capacity and the owners' rows.
        if (lower[j] != 0.0) return 0;
        continue;
      }
      const bool costly = std::fabs(cost[j]) > zTol;
      const int e = nnz + (costly ? 1 : 0);
      if (e > 2) return 0;
      if (e == 0) continue;
      if (costly && nnz == 0) {
        *status = 12;
        return 0;
      }
      if (costly) {  // nnz == 1: the owner of its row
        if (owner[r0] >= 0 || upper[j] < kInf) {
          *status = 12;
          return 0;
        }
        owner[r0] = j;
        ++owners;
      } else if (nnz == 1) {
        if (linkSlack >= 0) {
          *status = 12;
          return 0;
        }
        linkSlack = j;
      } else {
        return 0;  // a costless column joining two rows is not handled
      }
    }
    for (int r = 0; r < m; ++r) {
      if (!active[r] || lp.rowSense[r] == BB_SENSE_E) continue;
      if (linkRow >= 0) {
        *status = 12;
        return 0;
      }
      linkRow = r;
    }
    if (linkRow >= 0 && linkSlack >= 0) {
      *status = 12;
      return 0;
    }
    if (activeRows != owners + 1) return 0;
    // Without a link the one row no column owns is an equality: its knapsack is solved
    // with <= and the point kept only when it meets the row exactly.
    const bool noLink = linkRow < 0 && linkSlack < 0;
    if (noLink)
      for (int r = 0; r < m && linkRow < 0; ++r)
        if (active[r] && owner[r] < 0) linkRow = r;
    if (linkRow < 0 && linkSlack < 0) return 0;
    // 2. The linking row Sum w x <= b.
    double a0 = 0.0, sign = 1.0, b = 0.0;
    int lr = linkRow;
    if (linkSlack >= 0) {
      prop_for_column(&lp, linkSlack, [&](int r, double a) {
        if (rowIn(r) && a != 0.0) {
          lr = r;
          a0 = a;
        }
      });
      if (owner[lr] >= 0) return 0;
      const double l0 = lower[linkSlack];
      if (l0 <= -kInf) {
        *status = 4;
        return 0;
      }
      // a x + a0 y = rhs with y >= l0: a x <= rhs - a0 l0 (a0 > 0), or >= (a0 < 0).  A
      // finite upper bound of y is the other side of the row: the point is checked
      // against it after the knapsack.
      sign = a0 > 0.0 ? 1.0 : -1.0;
      b = sign * (rhs[lr] - a0 * l0);
    } else {
      if (owner[lr] >= 0) return 0;
      sign = lp.rowSense[lr] == BB_SENSE_G ? -1.0 : 1.0;
      b = sign * rhs[lr];
    }
    // 4. Weights and profits of the integer columns.
    std::vector<double> w(static_cast<size_t>(n), 0.0), p(static_cast<size_t>(n), 0.0);
    std::vector<int> ints;
    for (int j = 0; j < n; ++j) {
      if (fixed(j) || !isInt(j)) continue;
      bool bad = false;
      double pj = std::fabs(cost[j]) > zTol ? -s * cost[j] : 0.0, wj = 0.0;
      prop_for_column(&lp, j, [&](int r, double a) {
        if (!rowIn(r)) return;
        if (r == lr) {
          wj += sign * a;
        } else if (owner[r] >= 0) {
          const int o = owner[r];
          double ao = 0.0;
          prop_for_column(&lp, o, [&](int rr, double v) {
            if (rr == r) ao = v;
          });
          if (ao == 0.0) bad = true;
          else pj += s * cost[o] * a / ao;
        } else {
          bad = true;
        }
      });
      if (bad) return 0;
      w[j] = wj;
      p[j] = pj;
      ints.push_back(j);
    }
    // 5. Items, complemented items and fixed columns.
    const int nc = static_cast<int>(ints.size());
    std::vector<int> mult(static_cast<size_t>(n), 0), list, cnt(static_cast<size_t>(n), 0);
    std::vector<char> comp(static_cast<size_t>(n), 0);
    std::vector<double> fixv(static_cast<size_t>(n), 0.0);
    std::vector<char> isFixed(static_cast<size_t>(n), 0);
    std::vector<double> wk(static_cast<size_t>(n), 0.0), pk(static_cast<size_t>(n), 0.0);
    for (int t = nc - 1; t >= 0; --t) {
      const int j = ints[t];
      const double u = upper[j];
      auto multOf = [&](double range) {
        return range >= 2147483645.0 || u > 2147483645.0 ? 2147483647 : static_cast<int>(range);
      };
      if (w[j] > 0.0 && p[j] > 0.0) {
        mult[j] = multOf(u);
        wk[j] = w[j];
        pk[j] = p[j];
        list.push_back(j);
      } else if (w[j] < 0.0 && p[j] < 0.0) {
        if (u >= kInf) {
          *status = 6;
          return 0;
        }
        comp[j] = 1;
        mult[j] = multOf(u);
        wk[j] = -w[j];
        pk[j] = -p[j];
        b -= w[j] * u;
        list.push_back(j);
      } else {
        double v;
        if (w[j] < 0.0 || p[j] > 0.0) {
          if (u >= kInf) {
            *status = p[j] > 0.0 ? 3 : 8;
            return 0;
          }
          v = u;
        } else {
          v = 0.0;
        }
        if (std::fabs(v) > 2147482647.0) {
          *status = 8;
          return 0;
        }
        isFixed[j] = 1;
        fixv[j] = v;
        b -= w[j] * v;
      }
    }
    const double tw = std::min(2e-6 * (std::fabs(b) + 1.0), 1e-4);
    if (b < -tw) {
      *status = 1;  // every item weighs at least zero: no point meets the row
      return 0;
    }
    // 6. The knapsack.
    const double T = ctx->has_time_limit ? timeLimit : -1.0;
    {
      const int r = dec_poll(ctx->work_model, ctx->start_stamp, T);
      if (r) return r;
    }
    const int slots = std::max(1000, 150000 * std::max(1, k) / 2);
    std::vector<double> stateReal(2 * static_cast<size_t>(slots));
    std::vector<int> stateInt(2 * static_cast<size_t>(slots));
    double best = 0.0, bound = 0.0;
    const int rc = dec_knapsack_core(ctx->work_model, static_cast<int>(list.size()), std::max(b, 0.0),
                                     wk.data(), pk.data(), mult.data(), list.data(), cnt.data(), &best,
                                     &bound, slots, stateReal.data(), stateInt.data(), ctx->start_stamp,
                                     T, tol, ctx->int_tol, nullptr, 0.0);
    if (rc) return rc;
    if (best == -1.0) {
      *status = 1;
      return 0;
    }
    // 7. The point, checked against the rows.
    for (int j = 0; j < n; ++j) {
      if (fixed(j)) x[j] = lower[j];
      else if (!isInt(j)) x[j] = lower[j] > -kInf ? lower[j] : upper[j] < kInf ? upper[j] : 0.0;
    }
    for (int j : ints) x[j] = isFixed[j] ? fixv[j] : comp[j] ? upper[j] - cnt[j] : cnt[j];
    double lhs = 0.0;
    for (int j : ints) lhs += w[j] * x[j];
    const double bLink = linkSlack >= 0 ? sign * (rhs[lr] - a0 * lower[linkSlack]) : sign * rhs[lr];
    if (bLink - lhs < -tw || (noLink && std::fabs(bLink - lhs) > tw)) {
      *status = 8;
      return 0;
    }
    if (linkSlack >= 0) {
      double act = 0.0;
      for (int j : ints)
        prop_for_column(&lp, j, [&](int r, double a) {
          if (r == lr) act += a * x[j];
        });
      x[linkSlack] = (rhs[lr] - act) / a0;
      if (x[linkSlack] < lower[linkSlack] - tw || x[linkSlack] > upper[linkSlack] + 1e-4) {
        *status = 3;
        return 0;
      }
    }
    std::vector<double> act(static_cast<size_t>(m), 0.0);
    for (int j : ints)
      prop_for_column(&lp, j, [&](int r, double a) {
        if (owner[r] >= 0) act[r] += a * x[j];
      });
    for (int r = 0; r < m; ++r) {
      const int o = owner[r];
      if (o < 0) continue;
      double ao = 0.0;
      prop_for_column(&lp, o, [&](int rr, double v) {
        if (rr == r) ao = v;
      });
      x[o] = (rhs[r] - act[r]) / ao;
      if (x[o] < lower[o] - std::max(tol, 1e-9) * (1.0 + std::fabs(x[o]))) {
        *status = 3;  // the owner's lower bound is not part of the knapsack
        return 0;
      }
    }
    double obj = 0.0;
    for (int j = 0; j < n; ++j) obj += cost[j] * x[j];
    *objective = obj;
    *status = 0;
    return 0;
  } catch (const std::bad_alloc &) {
    *status = 9;
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}
