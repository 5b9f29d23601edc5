// Objective tightening through linking rows.  With an incumbent the objective may rise
// above its least value at the current bounds only by the room.  A column x that stands
// in rows holding exactly one objective column each (an objective row) drives those
// objective columns in their costly direction as it rises, each at least at a slope p
// beyond an intercept q; summing the links bounds x from above.  The same links bound
// the members of a switch row, whose binary's big coefficient then shrinks to what the
// members can reach.  The bounds hold for every solution that beats the incumbent.  A
// working-model edit that the model refuses gives 2015.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/bb_context.h"
#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/tree/node.h"
#include "model/model.h"

namespace {

// One row's lower estimate of an objective column's cost: cost * y >= p * x - q, in the internal
// sign where less is better. For the row 3x - 2y <= 4 with y costing 6, y >= (3x - 4) / 2 gives p
// = 9 and q = 12. The ratio is then 12 / 9, so links with a small intercept for their slope sort
// first.
struct Link {
  int col;        // the objective column
  double p;       // slope
  double q;       // intercept
  double ratio;   // |q / p|, the sort key (fourth field of the record)
};

// Working state of prop_objective_link_tighten. In colMark, 1 is a column already handled as x and
// 2 an objective column already in the current sum. In rowMark, 1 is a switch row still to be
// tried and 2 one that was tried. Both arrays are borrowed from the context, must be zero on entry
// and are zeroed again before the return.
struct Linker {
  BnbContext *ctx;
  BbLpData &lp;
  const BbIpData &ip;
  double *lb, *ub;
  std::vector<double> cost;        // internal objective coefficient per column
  // objCol and objCoef describe a row only while its objCount is 1, so test obj_row() before
  // reading them.
  std::vector<int> objCount, objCol;
  std::vector<double> objCoef;
  int *colMark, *rowMark;
  int err = 0;

  bool fixed(int j) const {
    const int k = ip.colToInt[j];
    return k >= 0 ? ip.intLower[k] == ip.intUpper[k] : lb[j] == ub[j];
  }
  // The minimum-side bound of objective column j, when finite.
  bool beta(int j, double *v) const {
    // The least-cost side is the lower bound for a nonnegative cost and the upper bound for a
    // negative one. Integer columns answer from their int bounds, where values at the ends of the
    // int range stand for infinity.
    const int k = ip.colToInt[j];
    if (cost[j] >= 0.0) {
      if (k >= 0) { *v = ip.intLower[k]; return ip.intLower[k] > -2147483646; }
      *v = lb[j];
      return lb[j] > -BB_ACT_INF;
    }
    if (k >= 0) { *v = ip.intUpper[k]; return ip.intUpper[k] < 2147483645; }
    *v = ub[j];
    return ub[j] < BB_ACT_INF;
  }
  bool obj_row(int r) const { return r < lp.nRows && objCount[r] == 1; }
  // Min-side contribution of coefficient a on column j, when finite.
  bool min_contrib(int j, double a, double *v) const {
    const int k = ip.colToInt[j];
    double l = lb[j], u = ub[j];
    if (k >= 0) {
      // The int sentinels become +-1e30 here; passed on as they are, they would count as finite
      // bounds of about two billion.
      l = ip.intLower[k] > -2147483646 ? ip.intLower[k] : -1e30;
      u = ip.intUpper[k] < 2147483645 ? ip.intUpper[k] : 1e30;
    }
    return prop_min_contrib(a, l, u, v);
  }
  // The link of column x (coefficient w) through objective row r3.
  bool link(int x, double w, int r3, bool forSwitch, Link *out) {
    const int j3 = objCol[r3];
    const double a3 = objCoef[r3], c3 = cost[j3];
    const int sense = lp.rowSense[r3];
    // An objective column may enter a sum only once, because its rise uses up the room only once.
    // The sign tests keep rows in which a rising x pushes the objective column in its costly
    // direction.
    if (j3 == x || colMark[j3] != 0 || c3 * a3 > 0.0 || !(w > 0.0) || (sense != BB_SENSE_E && sense != BB_SENSE_L))
      return false;
    if (forSwitch && rowMark[r3] != 0) return false;
    // The counts and the residual below are read directly, so a row flagged inexact has to be
    // recomputed first.
    if (lp.rowFlags[r3] & ROWF_INEXACT)
      prop_activity_row_recompute(ctx->work_model, &lp, lb, ub, ctx->row_rhs, ip.colToInt, ip.intLower,
                                  ip.intUpper, r3);
    int cnt = lp.minCount[r3], tc = lp.termCount[r3];
    double res = lp.minResidual[r3];
    if (sense == BB_SENSE_L) {
      cnt -= 1;
      tc -= 1;
    }
    double v;
    // The residual is the right-hand side less the finite minimum contributions. Adding back those
    // of the objective column and of x leaves what the other terms allow, and an infinite
    // contribution of either was never subtracted.
    if (min_contrib(j3, a3, &v)) { cnt -= 1; res += v; }
    if (min_contrib(x, w, &v)) { cnt -= 1; res += v; }
    // Apart from these two columns, every term must have a finite minimum contribution; otherwise
    // the residual bounds nothing and there is no link.
    if (tc != cnt + 2 || a3 == 0.0) return false;
    out->col = j3;
    out->p = -w * c3 / a3;
    out->q = -res * c3 / a3;
    out->ratio = out->p != 0.0 ? std::fabs(out->q / out->p) : 1e300;
    return out->p > 0.0;
  }
};

}  // namespace

// Writes one coefficient to the column copy, the row copy and the working model, so that all three
// agree. An entry absent from a copy is not added there. The row's activity data is not refreshed,
// which is why the caller flags the row inexact. The result is the model's return code.
int prop_set_coefficient(BnbContext *ctx, int row, int col, double value) {
  BbLpData &lp = ctx->lpdata;
  if (col >= 0 && col < static_cast<int>(lp.colMatrix.size()))
    for (BbEntry &e : lp.colMatrix[col])
      if (e.index == row) {
        e.value = value;
        break;
      }
  if (row >= 0 && row < static_cast<int>(lp.rowMatrix.size()))
    for (BbEntry &e : lp.rowMatrix[row])
      if (e.index == col) {
        e.value = value;
        break;
      }
  const int rc = KXmodifyAj(ctx->work_model, col, 1, &row, &value);
  if (rc == 0) prop_end_integral_slacks(ctx, col, 1, &row, &value);
  return rc;
}

// Returns 0 when nothing changed, 1 when a bound or a coefficient was tightened, or an error code,
// which takes precedence over 1. The rows are scanned once, so a bound tightened late does not
// lead back to columns already handled.
int prop_objective_link_tighten(BnbContext *ctx, int *, double *, double *lb, double *ub, double U) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int n = lp.nCols, m = lp.nRows;
  if (U >= 1e30 || lp.objCount < 2 || n < 2 * lp.objCount) return 0;
  if (static_cast<int>(lp.rowMatrix.size()) < m || !ctx->work_model || !ctx->work_model->padC) return 0;
  if (lp.objFlags & ROWF_INEXACT)
    prop_objective_activity(&lp, lb, ub, ip.colToInt, ip.intLower, ip.intUpper, nullptr);
  const double k0 = lp.objConstant, mn = -lp.objMinResidual, mx = -lp.objMaxResidual;
  double room;
  // Room is the gap between the limit and the least objective value, and exists only if every
  // objective term is finite on its least-cost side. With U = 50, constant 2 and least activity 40
  // the room is 8. For a negative objSign the greatest activity takes the place of the least.
  if (lp.objSign > 0) {
    if (lp.objMinCount != lp.objTermCount) return 0;
    room = U - k0 - mn;
  } else {
    if (lp.objMaxCount != lp.objTermCount) return 0;
    room = mx + k0 - U;
  }
  if (ctx->bnb_status != 3 || !ctx->iwork2 || !ctx->iwork2_tail) return 0;
  const double tolInt = std::max(1e-4, 10 * ctx->int_tol);
  const double tolF = std::min(1e-4, std::max(1e-6, ctx->feas_tol));
  const double ztol = ctx->zero_tol;
  Linker L{ctx, lp, ip, lb, ub, {}, {}, {}, {}, ctx->iwork2, ctx->iwork2_tail};
  L.cost.assign(static_cast<size_t>(n), 0.0);
  // Multiplying by objSign turns both directions into minimization, so the code below needs only
  // one set of sign rules.
  for (int j = 0; j < n; ++j) L.cost[j] = ctx->work_model->padC[j] * lp.objSign;
  // B. Switch rows with a binary and equal-coefficient members starting at 0.
  bool anySwitch = false;
  for (int i = 0; i < m; ++i) {
    const int cls = lp.rowClass[i];
    if ((cls != ROWCLASS_SWITCH && cls != ROWCLASS_SWITCH_TIGHT && cls != ROWCLASS_SWITCH_LOOSE) ||
        lp.termCount[i] > 12 || lp.rowSense[i] == BB_SENSE_N)
      continue;
    bool ok = true, haveBin = false, haveRef = false;
    double ref = 0.0;
    int members = 0;
    for (const BbEntry &e : lp.rowMatrix[i]) {
      const int j = e.index;
      if (e.value == 0.0) continue;
      // A column fixed at 0 adds nothing to the row. One fixed elsewhere, or one whose lower bound
      // is not 0, would shift the members' sum and rules the row out.
      if (ctx->col_lb[j] == ctx->col_ub[j]) {
        if (ctx->col_lb[j] != 0.0) ok = false;
      } else if (ctx->col_lb[j] != 0.0) {
        ok = false;
      } else if (ip.colToInt[j] >= 0 && ctx->col_ub[j] == 1.0) {
        // Two forms pass: 2x + 2y - 10b <= 0, where b = 0 closes the members, and 2x + 2y + 10b <=
        // 10, where b = 1 does. The right-hand side must therefore be 0 or equal the binary's
        // coefficient.
        const double t = lp.rowSense[i] * e.value;
        if (haveBin || (t < 0.0 && std::fabs(ctx->row_rhs[i]) > ztol) ||
            (t > 0.0 && std::fabs(ctx->row_rhs[i] - e.value) > ztol) || t == 0.0)
          ok = false;
        haveBin = true;
      } else {
        if (!haveRef) {
          ref = e.value;
          haveRef = true;
        } else if (std::fabs(e.value - ref) > ztol) {
          ok = false;
        }
        ++members;
      }
      if (!ok) break;
    }
    if (ok && members > 0) {
      L.rowMark[i] = 1;
      anySwitch = true;
    }
  }
  // C. Objective rows: rows holding exactly one objective column.
  L.objCount.assign(static_cast<size_t>(m), 0);
  L.objCol.assign(static_cast<size_t>(m), -1);
  L.objCoef.assign(static_cast<size_t>(m), 0.0);
  std::vector<int> objRows;
  std::vector<int> rows;
  std::vector<double> coefs;
  for (int p = 0; p < lp.objCount; ++p) {
    int j = lp.objIndex[p];
    // A negative entry encodes column -1 - j: -1 is column 0 and -4 is column 3.
    if (j < 0) j = -1 - j;
    if (j >= n || lb[j] == ub[j] || std::fabs(L.cost[j]) <= ztol) continue;
    prop_col_terms(&lp, j, &rows, &coefs);
    for (size_t t = 0; t < rows.size(); ++t) {
      const int r = rows[t];
      if (r >= m || coefs[t] == 0.0) continue;
      // Only the first objective column of a row is stored, but every one is counted, so a second
      // one disqualifies the row.
      if (L.objCount[r] == 0) {
        objRows.push_back(r);
        L.objCol[r] = j;
        L.objCoef[r] = coefs[t];
      }
      L.objCount[r] += 1;
    }
  }
  size_t kept = 0;
  for (int r : objRows) {
    if (L.objCount[r] == 1) objRows[kept++] = r;
    else L.objCount[r] = 0;
  }
  objRows.resize(kept);
  int result = 0;
  std::vector<int> handled;
  // Both tightenings need two links on different objective columns. Each objective row holds just
  // one, so fewer than two rows cannot succeed.
  if (kept >= 2) {
    std::vector<int> cand;
    std::vector<Link> links;
    for (int r : objRows) {
      const int jr = L.objCol[r];
      for (const BbEntry &e : lp.rowMatrix[r]) {
        const int x = e.index;
        if (x == jr || e.value == 0.0 || L.fixed(x) || L.colMark[x] != 0) continue;
        // D.1: count the linked rows and collect candidate switch rows.
        prop_col_terms(&lp, x, &rows, &coefs);
        // This count is a cheap filter on signs alone. link() also demands finite activities and
        // unused objective columns, so the number of links really built is checked again below.
        int linked = 0;
        cand.clear();
        for (size_t t = 0; t < rows.size(); ++t) {
          const int r2 = rows[t];
          const double v = coefs[t];
          if (r2 >= m) continue;
          if (L.obj_row(r2) && L.objCol[r2] != x) {
            const int s2 = lp.rowSense[r2];
            const double sigma = L.cost[L.objCol[r2]] * L.objCoef[r2] > 0.0 ? -1.0 : 1.0;
            if ((s2 == 0 && sigma * v > 0.0) || (sigma * s2 > 0.0 && s2 * v > 0.0)) ++linked;
          } else if (L.rowMark[r2] == 1 && cand.size() < 50) {
            cand.push_back(r2);
          }
        }
        // F. Switch rows whose members are all linked.
        if (!cand.empty() && linked >= 1) {
          for (int q : cand) {
            if (L.rowMark[q] != 1) continue;
            // Marked before the attempt, so a switch row is tried once per call whether or not it
            // succeeds.
            L.rowMark[q] = 2;
            int bin = -1, nMembers = 0, intMembers = 0;
            double absA = 0.0, ab = 0.0;
            bool ok = true;
            links.clear();
            // Separate buffers are needed here: rows and coefs still hold the terms of x for the
            // bound step further down.
            std::vector<int> r3s;
            std::vector<double> c3s;
            for (const BbEntry &f : lp.rowMatrix[q]) {
              const int c = f.index;
              if (f.value == 0.0 || ctx->col_lb[c] == ctx->col_ub[c]) continue;
              if (ip.colToInt[c] >= 0 && ctx->col_lb[c] == 0.0 && ctx->col_ub[c] == 1.0) {
                if (bin >= 0) { ok = false; break; }
                bin = c;
                ab = f.value;
                continue;
              }
              ++nMembers;
              if (ip.colToInt[c] >= 0) ++intMembers;
              absA = std::fabs(f.value);
              prop_col_terms(&lp, c, &r3s, &c3s);
              if (r3s.empty()) { ok = false; break; }
              Link best{};
              bool have = false;
              for (size_t t = 0; t < r3s.size(); ++t) {
                const int r3 = r3s[t];
                if (r3 >= m || !L.obj_row(r3)) continue;
                Link lk;
                if (!L.link(c, c3s[t], r3, true, &lk)) continue;
                // Each member contributes one link, the one with the smallest ratio.
                if (!have || lk.ratio < best.ratio) {
                  best = lk;
                  have = true;
                }
              }
              if (!have || best.ratio == 0.0) { ok = false; break; }
              // Reserves the objective column so that the next member must find another one. Each
              // reserved column is also in links, through which the marks are released even after
              // an early break.
              L.colMark[best.col] = 2;
              links.push_back(best);
            }
            if (ok && bin >= 0 && links.size() >= 2) {
              // Summing the links gives sum(p * x) <= S + B, where B is the room plus the least
              // cost of the objective columns used. The members are nonnegative, so the smallest
              // slope P may replace each p. With links (p 3, q 6) and (p 5, q 2) and B = 10, the
              // members sum to at most 18 / 3 = 6; with coefficient 2 they reach 12, and a
              // coefficient of -20 on the binary can become -12.
              double S = 0.0, P = 1e300, B = room;
              for (const Link &lk : links) {
                S += lk.q;
                P = std::min(P, lk.p);
                double bv;
                if (L.beta(lk.col, &bv)) B += L.cost[lk.col] * bv;
              }
              double t = (S + B) / P * absA;
              // With integer members and an integral coefficient the reachable sum is integral.
              // The small addition keeps 6.9999 from being cut to 6, while 6.9 still becomes 6.
              if (intMembers == nMembers && std::fabs(std::trunc(absA) - absA) <= ztol && t > 0.0)
                t = std::trunc(t + std::min(0.001, std::fabs(t) * (tolInt + tolF)));
              // The sign test admits only the form with right-hand side 0. In the other form the
              // right-hand side equals the coefficient and would have to change along with it.
              if (t < std::fabs(ab) - tolF && t > 0.0 && lp.rowSense[q] * ab < 0.0) {
                if (prop_set_coefficient(ctx, q, bin, ab > 0.0 ? t : -t) != 0 && !L.err)
                  L.err = KXERR_INTERNAL_ERROR;
                lp.rowFlags[q] |= ROWF_INEXACT;
                lp.rowClass[q] = ROWCLASS_SWITCH_LOOSE;
                result = 1;
              }
            }
            for (const Link &lk : links) L.colMark[lk.col] = 0;
          }
        }
        // E. The column's upper bound from two or more links.
        if (linked >= 2) {
          links.clear();
          for (size_t t = 0; t < rows.size() && links.size() < 50; ++t) {
            const int r2 = rows[t];
            if (r2 >= m || !L.obj_row(r2) || L.objCol[r2] == x) continue;
            Link lk;
            if (!L.link(x, coefs[t], r2, false, &lk)) continue;
            L.colMark[lk.col] = 2;
            links.push_back(lk);
          }
          if (links.size() >= 2) {
            // The order matters only from three links on, since the first two are always used
            // together.
            if (links.size() > 2)
              std::stable_sort(links.begin(), links.end(),
                               [](const Link &a, const Link &b) { return a.ratio < b.ratio; });
            double P = links[0].p + links[1].p, S = links[0].q + links[1].q, B = room, bv;
            for (int e2 = 0; e2 < 2; ++e2)
              if (L.beta(links[e2].col, &bv)) B += L.cost[links[e2].col] * bv;
            double best = (S + B) / P;
            // Every prefix of two or more links gives a valid bound, because an objective column
            // left out still costs at least its least value. A link with a large intercept can
            // weaken the result: (4, 0) and (2, 2) with B = 10 give 12 / 6 = 2, while adding (1,
            // 20) gives 32 / 7, so the minimum over the prefixes is kept.
            for (size_t e2 = 2; e2 < links.size(); ++e2) {
              P += links[e2].p;
              S += links[e2].q;
              if (L.beta(links[e2].col, &bv)) B += L.cost[links[e2].col] * bv;
              best = std::min(best, (S + B) / P);
            }
            const int kx = ip.colToInt[x];
            if (kx < 0) {
              if (best < ub[x] - tolF) {
                // The activity update takes the old and the new bound, so it must run before the
                // bound is overwritten.
                prop_ub_changed(&lp, x, ub[x], best);
                ub[x] = best;
                result = 1;
              }
            } else if (best < ip.intUpper[kx] - tolInt) {
              // Rounds down, but lets a value just short of an integer count as that integer. With
              // tolInt = 1e-4, 3.99995 gives 4 and 3.9 gives 3.
              double nb = std::floor(best + 1e-5);
              if (nb + 1.0 < best + tolInt) nb += 1.0;
              if (nb < ip.intUpper[kx] && nb > -2147483646.0) {
                const int ni = static_cast<int>(nb);
                prop_int_ub_changed(&lp, x, ip.intUpper[kx], ni);
                ctx->ipdata.intUpper[kx] = ni;
                // An integer bound is also handed to the node and stored in col_ub. A failure is
                // remembered rather than returned at once, so that the marks are still cleared at
                // the end.
                if (node_modify_upper_bounds(ctx, 1, &x, &nb) != 0 && !L.err) L.err = KXERR_INTERNAL_ERROR;
                ctx->col_ub[x] = nb;
                result = 1;
              }
            }
          }
          for (const Link &lk : links) L.colMark[lk.col] = 0;
        }
        L.colMark[x] = 1;
        handled.push_back(x);
      }
    }
  }
  // The mark arrays belong to the context, and prop_vub_conflicts uses iwork2 as well, so they go
  // back to zero before either return.
  for (int x : handled) L.colMark[x] = 0;
  if (anySwitch) std::fill(L.rowMark, L.rowMark + m, 0);
  if (L.err) return L.err;
  return result;
}
