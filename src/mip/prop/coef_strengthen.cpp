// Coefficient and right-hand-side strengthening of inequality rows: first the
// variable-bound step, then the classic integer coefficient tightening (a row that can
// only be binding with an integer column at one of its bounds gets a coefficient that
// keeps every integer solution but cuts off fractional ones), then the big coefficient
// of a switch row's binary lowered to what a second row lets the switched columns
// reach.  Changed rows are flagged inexact and rebuilt before they are read again.  A
// working-model edit that the model refuses gives 2015.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/propagate.h"
#include "mip/prop/row_class.h"
#include "mip/prop/set_row_util.h"

namespace {

const int kIntUpInf = 2147483645;

bool skip_class(int c) {
  switch (c) {
    case 1: case 3: case 6: case 15: case 26: case 28: return true;
    default: return false;
  }
}
bool confirm_exempt(int c) {
  switch (c) {
    case 1: case 2: case 3: case 4: case 6: case 14: case 15: case 22: case 23: case 25: case 28: return true;
    default: return false;
  }
}

struct Candidate {
  bool ok = false;
  double a2 = 0.0, delta = 0.0;
};

// Steps 2 and 3 for column x (bounds L, U) in row r: the candidate coefficient.
Candidate candidate(const BbLpData &lp, int r, double a, int phase, int L, int U, bool Lf, bool Uf) {
  Candidate c;
  int cmin = lp.minCount[r], cmax = lp.maxCount[r];
  double Rmin = lp.minResidual[r], Rmax = lp.maxResidual[r];
  const int T = lp.termCount[r];
  if (Lf) {
    if (a > 0.0) { cmin -= 1; Rmin += a * L; }
    else { cmax -= 1; Rmax += a * L; }
  }
  if (Uf) {
    if (a > 0.0) { cmax -= 1; Rmax += a * U; }
    else { cmin -= 1; Rmin += a * U; }
  }
  const double w = static_cast<double>(U) - static_cast<double>(L);
  const int sense = lp.rowSense[r];
  if (sense == BB_SENSE_L && cmax != T - 2) return c;
  if (sense == BB_SENSE_G && cmin != T - 2) return c;
  double d;
  if (phase == 1) {
    if (sense == BB_SENSE_L) {
      d = Rmax - a * L;
      if (!(d > a)) return c;
      if (a >= 0.0) {
        if (!(Uf && d > a * w)) return c;
        c.a2 = d / w;
      } else {
        c.a2 = std::min(d, 0.0);
      }
    } else {
      d = Rmin - a * L;
      if (!(d < a)) return c;
      if (a <= 0.0) {
        if (!(Uf && d < a * w)) return c;
        c.a2 = d / w;
      } else {
        c.a2 = std::max(d, 0.0);
      }
    }
  } else {
    if (sense == BB_SENSE_L) {
      d = a * U - Rmax;
      if (!(d < a)) return c;
      if (a <= 0.0) {
        if (!(Lf && d < a * w)) return c;
        c.a2 = d / w;
      } else {
        c.a2 = std::max(d, 0.0);
      }
    } else {
      d = Rmin - a * U;
      if (!(d < -a)) return c;
      if (a >= 0.0) {
        if (!(Lf && d < -a * w)) return c;
        c.a2 = -d / w;
      } else {
        c.a2 = std::min(-d, 0.0);
      }
    }
  }
  c.ok = true;
  return c;
}

// The acceptance tests on a candidate: the new coefficient to write, or false when the row is
// left alone.
bool accepted(const Candidate &c, double a, int rowClass, double zeroTol, double t10, double t100,
              double t1000, double *out) {
  double a2 = c.a2;
  const double A = std::fabs(a);
  double A2 = std::fabs(a2);
  if (!(A2 < 1e8 || 10.0 * A2 < A)) return false;
  if (!(std::fabs(A - A2) > t1000 * (A2 + 1.0) ||
        (rowClass == ROWCLASS_VARBOUND && std::fabs(A - A2) > t100 * (A2 + 1.0))))
    return false;
  if (a * a2 >= 0.0 && std::fabs(a2 - a) > 1e6 && A2 < 1000.0 && A2 < A) {
    a2 = a <= 0.0 ? a + 1e6 : a - 1e6;
    A2 = std::fabs(a2);
  }
  if (A2 <= zeroTol) {
    a2 = 0.0;
  } else if (A2 < t10 || std::fabs(a2 - a) < (A + 1.0) * 1e-5) {
    return false;
  }
  *out = a2;
  return true;
}

// The new right-hand side of row r when column x's coefficient a becomes a2 with the
// reference bound beta (phase 1: beta = L, the other bound U; phase 2: beta = U, the
// other L).  The step (a2 - a) * beta cancels large terms (a big-M coefficient against a
// fractional right-hand side), and a2 itself comes from rounded sums; the result is then
// checked where the new row has to give way: at x = beta it must allow what the old row
// allowed, and at the integer next to beta and at the other bound, where the old row is
// slack for every value of the other columns, it must hold with them at their extreme.
// A miss found there (in extended precision) moves the right-hand side outward by it.
double new_rhs(const BbLpData &lp, const BbIpData &ip, const double *lb, const double *ub, int r, int x,
               double rhs, double a, double a2, int phase, int L, int U, bool Lf, bool Uf) {
  const int sense = lp.rowSense[r];
  const double beta = phase == 1 ? L : U;
  double out = rhs + (a2 - a) * beta;
  // The other columns at the extreme that works against the row.
  long double rest = 0.0L;
  for (const BbEntry &e : lp.rowMatrix[r]) {
    const int j = e.index >= 0 ? e.index : -1 - e.index;  // entries may carry a mark
    if (j == x || e.value == 0.0) continue;
    double l, u;
    prop_col_bounds(j, lb, ub, ip.colToInt, ip.intLower, ip.intUpper, &l, &u);
    const double v = (sense == BB_SENSE_G) == (e.value > 0.0) ? l : u;
    if (!(std::fabs(v) < BB_ACT_INF)) return out;
    rest += static_cast<long double>(e.value) * v;
  }
  const double step = phase == 1 ? 1.0 : -1.0;
  const double other = phase == 1 ? U : L;
  const bool otherFinite = phase == 1 ? Uf : Lf;
  // Amount by which the row with right-hand side b is tighter than allowed ('G': b too
  // high, 'L': b too low); positive is a miss.
  const auto miss = [&](double b) {
    const long double sg = sense == BB_SENSE_G ? 1.0L : -1.0L;
    const long double eq = sg * ((static_cast<long double>(b) - static_cast<long double>(a2) * beta) -
                                 (static_cast<long double>(rhs) - static_cast<long double>(a) * beta));
    long double worst = eq;
    const auto at = [&](double v) {
      worst = std::max(worst, sg * ((static_cast<long double>(b) - static_cast<long double>(a2) * v) - rest));
    };
    at(beta + step);
    if (otherFinite) at(other);
    return worst;
  };
  const double toward = sense == BB_SENSE_G ? -BB_INF : BB_INF;
  long double m = miss(out);
  for (int t = 0; t < 4 && m > 0.0L; ++t) {
    out = std::nextafter(static_cast<double>(out - (sense == BB_SENSE_G ? m : -m)), toward);
    m = miss(out);
  }
  return out;
}

BbEntry *row_entry(BbLpData &lp, int r, int j) {
  for (BbEntry &e : lp.rowMatrix[r])
    if (e.index == j) return &e;
  return nullptr;
}

struct Change {
  int row;
  double value;
};

int send(BnbContext *ctx, int col, std::vector<Change> &list) {
  if (list.empty()) return 0;
  ctx->rowChangeCountB += static_cast<int>(list.size());
  std::vector<int> rows, zero;
  std::vector<double> vals;
  for (const Change &c : list) {
    if (c.value != 0.0) {
      rows.push_back(c.row);
      vals.push_back(c.value);
    } else {
      zero.push_back(c.row);
    }
  }
  list.clear();
  int err = 0;
  if (!zero.empty())
    err = prop_edit_code(prop_delete_col_entries(ctx, col, static_cast<int>(zero.size()), zero.data()));
  if (!rows.empty()) {
    const int e = prop_edit_code(
        prop_modify_row_coefs(ctx, col, static_cast<int>(rows.size()), rows.data(), vals.data(), 1));
    if (e && err != KXERR_NOT_ENOUGH_MEMORY) err = e;
  }
  return err;
}

}  // namespace

int prop_coef_strengthen(BnbContext *ctx, double *lb, double *ub, double *rhs, int *intArea,
                         int intSize, double *dblArea, int dblSize) {
  BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  if (!ctx->caller_model && lp.fullColMatrix.empty()) return 0;
  const int m = lp.nRows;
  if (static_cast<int>(lp.rowMatrix.size()) < m) return 0;
  const int v = prop_vub_coef_strengthen(ctx, lb, ub, rhs, intArea, dblArea, intSize, dblSize);
  if (v > 2) return v;
  bool changed = v != 0, compact = v > 1;
  const double tol = std::max(ctx->feas_tol, 1e-6), t10 = std::max(10 * tol, 1e-6);
  const double t100 = 100 * tol, t1000 = 1000 * tol;
  const size_t cap = static_cast<size_t>(std::max(0, std::min(intSize, dblSize)));
  int removed = 0, err = 0;
  std::vector<Change> list;
  std::vector<int> rows;
  std::vector<double> coefs;
  for (int i = 0; i < ip.nIntCols && !err; ++i) {
    const int x = ip.intCols[i];
    const int L = ip.intLower[i], U = ip.intUpper[i];
    if (L == U) continue;
    const bool Lf = L >= -2147483645, Uf = U < kIntUpInf;
    for (int phase = 1; phase <= 2 && !err; ++phase) {
      if ((phase == 1 && !Lf) || (phase == 2 && !Uf)) continue;
      prop_col_terms(&lp, x, &rows, &coefs);
      for (size_t t = 0; t < rows.size(); ++t) {
        const int r = rows[t];
        if (r >= m) continue;
        BbEntry *ex = row_entry(lp, r, x);
        if (!ex || ex->value == 0.0) continue;
        const double a = ex->value;
        const int sense = lp.rowSense[r];
        const unsigned fl = lp.rowFlags[r];
        if (sense == BB_SENSE_N || sense == BB_SENSE_E) continue;
        if ((fl & 0x100000u) && !(L == 0 && U == 1 && !(ctx->bin_link && ctx->bin_link[x] != 0))) continue;
        if ((fl & (0x80000u | ROWF_TIGHT | ROWF_REMOVED | ROWF_NONLINEAR)) || skip_class(lp.rowClass[r])) continue;
        bool rebuilt = false;
        if (fl & ROWF_INEXACT) {
          prop_activity_row_recompute(ctx->work_model, &lp, lb, ub, rhs, ip.colToInt, ip.intLower, ip.intUpper, r);
          rebuilt = true;
        }
        Candidate c = candidate(lp, r, a, phase, L, U, Lf, Uf);
        if (!c.ok) continue;
        const int T = lp.termCount[r];
        if (!rebuilt && ((lp.rowFlags[r] & ROWF_DELICATE) || T < 20) && !(lp.rowFlags[r] & ROWF_INTEGRAL) &&
            !confirm_exempt(lp.rowClass[r])) {
          prop_activity_row_recompute(ctx->work_model, &lp, lb, ub, rhs, ip.colToInt, ip.intLower, ip.intUpper, r);
          rebuilt = true;
          c = candidate(lp, r, a, phase, L, U, Lf, Uf);
          if (!c.ok) continue;
        }
        double a2 = 0.0;
        if (!accepted(c, a, lp.rowClass[r], ctx->zero_tol, t10, t100, t1000, &a2)) continue;
        // The kept residuals are running sums: a bound that moved from far away (a
        // general integer tightened from +-1e5 to +-1, say) leaves rounding in them
        // that a small new coefficient and its right-hand side would carry into the row
        // for good, cutting off the very point the row is tight at.  The change is made
        // from the row summed afresh over the current bounds.
        if (!rebuilt) {
          prop_activity_row_recompute(ctx->work_model, &lp, lb, ub, rhs, ip.colToInt, ip.intLower, ip.intUpper, r);
          c = candidate(lp, r, a, phase, L, U, Lf, Uf);
          if (!c.ok || !accepted(c, a, lp.rowClass[r], ctx->zero_tol, t10, t100, t1000, &a2)) continue;
        }
        prop_clear_row_duals(ctx, r);
        if (list.size() >= cap) break;
        list.push_back(Change{r, a2});
        const double b2 = new_rhs(lp, ip, lb, ub, r, x, rhs[r], a, a2, phase, L, U, Lf, Uf);
        if (b2 != rhs[r]) {
          rhs[r] = b2;
          if (const int e = prop_edit_code(KXmodifyRHS(ctx->work_model, 1, &r, &rhs[r]))) err = e;
        }
        if (a2 == 0.0) {
          ++removed;
          compact = true;
        }
        if (ctx->row_slack_mark) ctx->row_slack_mark[r] = 1e30;
        ex->value = a2;
        lp.rowFlags[r] |= ROWF_INEXACT;
        changed = true;
        if (err) break;
      }
      if (!err) err = send(ctx, x, list);
      list.clear();
    }
  }
  // Switch-row pairs: the binary's coefficient in the switch row r2 lowered to what r1
  // lets the switched columns reach.
  const int *pairs = ctx->root.linkPairs;
  int *mark = ctx->iwork2;
  for (int p = 0; p < ctx->root.nLinkPairs && pairs && mark && !err; ++p) {
    const int r1 = pairs[2 * p], r2 = pairs[2 * p + 1];
    if (r1 < 0 || r2 < 0 || r1 >= m || r2 >= m || r1 == r2) continue;
    if (lp.rowSense[r1] == BB_SENSE_N || lp.rowSense[r2] == BB_SENSE_N) continue;
    if ((lp.rowFlags[r1] | lp.rowFlags[r2]) & ROWF_NONLINEAR) continue;
    int y = -1, nMembers = 0;
    double b = 0.0, Amax = 0.0;
    bool ok = true;
    std::vector<int> members;
    for (const BbEntry &e : lp.rowMatrix[r2]) {
      const int j = e.index;
      if (e.value == 0.0) continue;
      if (ip.colToInt[j] >= 0 && ctx->col_lb[j] == 0.0 && ctx->col_ub[j] == 1.0) {
        if (y >= 0) { ok = false; break; }
        y = j;
        b = e.value;
      } else if (ctx->col_ub[j] != 0.0) {
        // The bound below assumes the switched columns cannot go negative.
        if (ctx->col_lb[j] < 0.0) { ok = false; break; }
        mark[j] = 1;
        members.push_back(j);
        ++nMembers;
        Amax = std::max(Amax, std::fabs(e.value));
      }
    }
    const int s2 = lp.rowSense[r2];
    if (ok && y >= 0) {
      ok = (s2 * b < 0.0 && std::fabs(rhs[r2]) <= ctx->zero_tol) ||
           (s2 * b > 0.0 && std::fabs(rhs[r2] - b) <= ctx->zero_tol);
    } else {
      ok = false;
    }
    double sigma = lp.rowSense[r1];
    if (ok && sigma == 0.0) {
      sigma = 1.0;
      for (const BbEntry &e : lp.rowMatrix[r1])
        if (mark[e.index] == 1) sigma = e.value >= 0.0 ? 1.0 : -1.0;
    }
    double tmin = 1e300, S = 0.0;
    int found = 0;
    if (ok) {
      for (const BbEntry &e : lp.rowMatrix[r1]) {
        const int c = e.index;
        const double tt = sigma * e.value;
        if (e.value == 0.0) continue;
        if (mark[c] == 1) {
          if (tt < 0.0) { ok = false; break; }
          tmin = std::min(tmin, tt);
          ++found;
        } else if (tt >= 0.0) {
          if (ctx->col_lb[c] <= -BB_ACT_INF) { ok = false; break; }
          S += -tt * ctx->col_lb[c];
        } else {
          if (ctx->col_ub[c] >= 1e30) { ok = false; break; }
          S += -tt * ctx->col_ub[c];
        }
      }
    }
    for (int j : members) mark[j] = 0;
    if (!ok || found != nMembers || nMembers == 0 || !(tmin > 0.0)) continue;
    const double Mp = std::max(0.0, Amax * (sigma * rhs[r1] + S) / tmin);
    const double absB = std::fabs(s2 * b);
    if (!(Mp > t10 && Mp < absB - (absB + 1.0) * t10)) continue;
    const double b2 = b > 0.0 ? Mp : -Mp;
    if (s2 * b > 0.0) {
      rhs[r2] += b2 - b;
      if (const int e = prop_edit_code(KXmodifyRHS(ctx->work_model, 1, &r2, &rhs[r2])))
        if (err != KXERR_NOT_ENOUGH_MEMORY) err = e;
    }
    lp.rowClass[r2] = ROWCLASS_SWITCH_LOOSE;
    if (ctx->row_slack_mark) ctx->row_slack_mark[r2] = 1e30;
    if (BbEntry *ey = row_entry(lp, r2, y)) ey->value = b2;
    lp.rowFlags[r2] |= ROWF_INEXACT;
    double nb = b2;
    int rr = r2;
    if (const int e = prop_edit_code(prop_modify_row_coefs(ctx, y, 1, &rr, &nb, 1)))
      if (err != KXERR_NOT_ENOUGH_MEMORY) err = e;
    changed = true;
  }
  ctx->rowChangeCountA += removed;
  if (compact) prop_compact_rows(ctx);
  if (err) return err;
  return (changed ? 1 : 0) + (compact ? 1 : 0);
}
