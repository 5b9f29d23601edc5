// Unit moves of an integer point: integer columns moved one unit the way their cost
// prefers, a move that breaks exactly one row repaired inside that row by flips of
// other 0/1 columns while the whole change still gains.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/heur/round/round.h"
#include "mip/heur/round/unit_moves.h"
#include "mip/mip_pending.h"

namespace {

// Improves a rounded point in place by stepping integer columns in the direction that lowers their
// weighted cost. Each try first counts the rows the step would break: none leads to a plain move,
// one to a search for compensating flips inside that row, two to no change. A last stage flips
// groups of 0/1 columns and pays for the rows they break with flips that cost objective. The
// solution x, the row residuals r and the objective are shared through UnitEnv and updated
// together by rnd_move_column, so a change is either tested in full before its first move or
// undone afterwards.
struct UnitEnv {
  BnbContext *ctx;
  double *x, *r, *obj;
  double tol, objTol, zt;
  double sigma;
};

// The factor objSign lets all tests below read a negative weighted change as a gain, whichever way
// the model optimises.
double weight(const UnitEnv &E, int j) { return E.sigma * rnd_cost(E.ctx, j); }

bool is01(const BnbContext *ctx, int j) { return rnd_lb(ctx, j) == 0.0 && rnd_ub(ctx, j) == 1.0; }

// Check sign of a row: 0 for a row that no move may touch, else the side that holds.
int check_sign(const BnbContext *ctx, int q) {
  const unsigned f = rnd_row_flags(ctx, q);
  int s = (f & 0x20u) ? 0 : rnd_sense(ctx, q);
  // These two bits are read after 0x20 and override its zero, and 0x80 wins when both are set, so
  // the order of the tests matters.
  if (f & 0x100u) s = 1;
  if (f & 0x80u) s = -1;
  return s;
}

// Sign 0 counts as violated whatever the residual is, so a move touching such a row can never take
// the plain path.
bool violated(const BnbContext *ctx, int q, double rq, double tol) {
  const int s = check_sign(ctx, q);
  return s == 0 || (s > 0 && rq < -tol) || (s < 0 && rq > tol);
}

// Coefficient of column j in row q (0 when j is not in the row).
double coef_in(const BnbContext *ctx, int j, int q) {
  double a = 0.0;
  rnd_for_col(ctx, j, [&](int i, double v) {
    if (i == q) a = v;
  });
  return a;
}

// Rows of j that moving it to t would violate: the count (stopping at two) and the
// first one with its position and coefficient.
int violated_rows(const UnitEnv &E, int j, double t, int *row, int *pos, double *coef) {
  int n = 0, p = 0;
  const double d = t - E.x[j];
  rnd_for_col(E.ctx, j, [&](int q, double a) {
    // The position advances before any entry is passed over, so it remains a true index into j's
    // entries.
    const int k = p++;
    if (n >= 2 || rnd_sense(E.ctx, q) == BB_SENSE_N) return;
    // Moving j by d lowers the residual by a * d: with r = 3, a = 2 and d = 1 the row is left with
    // 1.
    if (violated(E.ctx, q, E.r[q] - a * d, E.tol)) {
      if (n == 0) {
        *row = q;
        *pos = k;
        *coef = a;
      }
      ++n;
    }
  });
  return n;
}

// One tried move of j to t with the three outcomes of the row check.
int try_move(const UnitEnv &E, int j, double t) {
  int q = -1, pos = 0;
  double a = 0.0;
  const int nv = violated_rows(E, j, t, &q, &pos, &a);
  if (nv == 0) {
    if (weight(E, j) * (t - E.x[j]) < -E.zt) {
      rnd_move_column(j, t, E.ctx, E.x, E.r, E.obj);
      return 1;
    }
    return 0;
  }
  // Nothing has been moved yet: the repair computes its own residuals from x[j] at the old value
  // and moves j itself on success.
  if (nv == 1) return rnd_repair_one_row(q, j, pos, a, t, E.ctx, E.x, E.r, E.obj, E.tol, E.objTol);
  return 0;
}

// Halves go toward zero: 2.5 gives 2 and -2.5 gives -2, while 2.7 gives 3.
double nearest_int(double x) {
  double v = std::trunc(x);
  if (x > v + 0.5) v += 1.0;
  else if (x < v - 0.5) v -= 1.0;
  return v;
}

struct Cand {
  int col;
  double e;      // change of the row's residual
  double delta;  // objective change of the flip (w (v - x))
  double score;
};

// Looks first for one flip that restores the row on its own, collecting the other affordable flips
// on the way, and then combines those greedily by cost per unit of residual. Dj is the weighted
// change of moving j, normally negative, and every flip is paid out of it. Nothing is moved before
// a complete repair is known, so a return of 0 leaves x, r and the objective as they were.
int repair_inequality(const UnitEnv &E, int i, int j, double a, double t, double Dj) {
  BnbContext *ctx = E.ctx;
  const int sc = rnd_sense(ctx, i);
  if ((sc != 1 && sc != -1) || (rnd_row_flags(ctx, i) & 0x20u)) return 0;
  if (rnd_row_class(ctx, i) == 6 && std::fabs(a) > 1.5) return 0;
  const int s = check_sign(ctx, i);
  const double r0 = E.r[i] - a * (t - E.x[j]);
  std::vector<Cand> cand;
  for (const BbEntry &en : rnd_row(ctx, i)) {
    const int m = en.index;
    if (m < 0 || m == j || en.value == 0.0 || !rnd_is_int(ctx, m) || !is01(ctx, m)) continue;
    const int cls = rnd_col_class(ctx, m);
    const double wm = weight(E, m), xm = E.x[m];
    // Either case asks that j's move and this flip together still gain more than objTol. With Dj =
    // -5, a class 3 column at 1 with weight -3 costs 3 to flip, and -3 - objTol > -5 holds, for a
    // net change of -2.
    const bool ok = (cls == 3 && xm == 1.0 && wm - E.objTol > Dj) ||
                    (cls == 4 && xm == 0.0 && -(wm + E.objTol) > Dj);
    if (!ok) continue;
    const double vm = 1.0 - xm;
    const double e = (xm - vm) * en.value;
    // A single flip that makes the row hold ends the search.
    if ((s > 0 && r0 + e >= -E.tol) || (s < 0 && r0 + e <= E.tol)) {
      rnd_move_column(j, t, ctx, E.x, E.r, E.obj);
      rnd_move_column(m, vm, ctx, E.x, E.r, E.obj);
      return 1;
    }
    // The cap limits the combined repair to the first 20 candidates, but later entries of the row
    // are still tried as single repairs.
    if (cand.size() < 20) cand.push_back({m, e, wm * (vm - xm), std::fabs(wm) / std::fabs(en.value)});
  }
  const size_t n = cand.size();
  if (n == 0) return 0;
  double sumE = 0.0, sumD = 0.0;
  for (const Cand &c : cand) {
    sumE += c.e;
    sumD += c.delta;
  }
  // No candidate was enough alone, so with two of them both are needed and their summed cost must
  // leave a gain.
  if (n <= 2 && !(-sumD - E.objTol > Dj)) return 0;
  // Even all the candidates together must carry the residual past zero by more than 0.1, otherwise
  // the sort and the greedy pass are not worth starting.
  if (!((s > 0 && r0 + sumE > 0.1) || (s < 0 && r0 + sumE < -0.1))) return 0;
  if (n > 2)
    std::stable_sort(cand.begin(), cand.end(), [](const Cand &p, const Cand &q) { return p.score < q.score; });
  double rr = r0, q = 0.0;
  size_t used = 0;
  for (;;) {
    // q is minus the cost spent so far, so this gives up once the flips have cost over objTol more
    // than j gains. The strict test for a gain comes after the loop.
    if (Dj - E.objTol > q || used >= n) return 0;
    rr += cand[used].e;
    q += -cand[used].delta;
    ++used;
    if ((s > 0 && rr >= -E.tol) || (s < 0 && rr <= E.tol)) break;
  }
  if (!(q - E.objTol > Dj)) return 0;
  rnd_move_column(j, t, ctx, E.x, E.r, E.obj);
  for (size_t k = 0; k < used; ++k) {
    const int m = cand[k].col;
    rnd_move_column(m, 1.0 - E.x[m], ctx, E.x, E.r, E.obj);
  }
  return 1;
}

// Repairs the row by a swap: a partner takes over the value that j gives up, which keeps the row's
// total. With coefficients of 1 and j going from 0 to 1, off is 1 and on is 0, so a partner at 1
// is sought and sent to 0. For a negative g the partner's values are mirrored, and class 15 rows
// have all their signs turned by sp first.
int repair_set_row(const UnitEnv &E, int i, int j, double a, double t, double Dj) {
  BnbContext *ctx = E.ctx;
  const double sp = rnd_row_class(ctx, i) == 15 ? -1.0 : 1.0;
  const double off = ((sp * a > 0 && t == 0.0) || (sp * a < 0 && t == 1.0)) ? 0.0 : 1.0;
  const double on = 1.0 - off;
  int repairs = 0;
  for (const BbEntry &en : rnd_row(ctx, i)) {
    const int m = en.index;
    if (m < 0 || m == j || en.value == 0.0 || rnd_lb(ctx, m) == rnd_ub(ctx, m)) continue;
    const double g = sp * en.value, xm = E.x[m], wm = weight(E, m);
    const bool partner = (g > 0 && std::fabs(xm - off) <= E.tol) || (g < 0 && std::fabs(xm - on) <= E.tol);
    if (!partner) continue;
    const double nm = g > 0 ? on : off;
    const double pairDelta = Dj + wm * (nm - xm);
    const int cls = rnd_col_class(ctx, m);
    if ((cls == 3 && wm - E.objTol > Dj && off == 1.0) || (cls == 4 && -(wm + E.objTol) > Dj && off == 0.0)) {
      rnd_move_column(j, t, ctx, E.x, E.r, E.obj);
      rnd_move_column(m, 1.0 - off, ctx, E.x, E.r, E.obj);
      return repairs + 1;
    }
    if (!(pairDelta < -E.objTol)) continue;
    // The other rows of m after the pair's move.
    int firstBad = -1;
    double firstR = 0.0;
    rnd_for_col(ctx, m, [&](int q, double aq) {
      if (firstBad >= 0 || q == i || rnd_sense(ctx, q) == BB_SENSE_N) return;
      // The residual must reflect both moves, since a row holding m and j could look broken by one
      // and be balanced by the other. Rows of j without m need no look here, because the caller
      // found row i to be the one row that j breaks.
      double rq = E.r[q] + aq * (xm - nm);
      const double aj = coef_in(ctx, j, q);
      if (aj != 0.0) rq -= aj * (t - E.x[j]);
      if (violated(ctx, q, rq, E.tol)) {
        firstBad = q;
        firstR = rq;
      }
    });
    if (firstBad < 0) {
      rnd_move_column(j, t, ctx, E.x, E.r, E.obj);
      rnd_move_column(m, nm, ctx, E.x, E.r, E.obj);
      return repairs + 1;
    }
    const int sq = check_sign(ctx, firstBad);
    // The scan above stops at the first bad row. A column of length 2 has no entry beyond row i
    // and that one, so no further bad row of m can have been passed over.
    if (sq != 0 && rnd_sense(ctx, firstBad) != 0 && rnd_col_len(ctx, m) == 2) {
      // A third column of that row whose flip makes it hold within the pair's gain.
      for (const BbEntry &ew : rnd_row(ctx, firstBad)) {
        const int c = ew.index;
        if (c < 0 || c == j || c == m || ew.value == 0.0 || !is01(ctx, c)) continue;
        const int cw = rnd_col_class(ctx, c);
        const double ww = weight(E, c), xw = E.x[c];
        if (!((cw == 3 && xw == 1.0 && ww - E.objTol > pairDelta) ||
              (cw == 4 && xw == 0.0 && -(ww + E.objTol) > pairDelta)))
          continue;
        // Flipping c from 1 to 0 with coefficient 2 raises the residual by 2, from -1 to 1 for
        // instance.
        const double rq = firstR + ew.value * (xw - (1.0 - xw));
        if (violated(ctx, firstBad, rq, E.tol)) continue;
        rnd_move_column(j, t, ctx, E.x, E.r, E.obj);
        rnd_move_column(m, nm, ctx, E.x, E.r, E.obj);
        rnd_move_column(c, 1.0 - xw, ctx, E.x, E.r, E.obj);
        return repairs + 1;
      }
    }
    // A partner that stood at 1 and could not be used ends the search, while one that stood at 0
    // lets it go on along the row.
    if ((g > 0 && off == 1.0) || (g < 0 && off == 0.0)) return repairs;
  }
  return repairs;
}

// The tolerance scales with the objective but tightens near the incumbent. An objective of 999
// gives 1e-3, and with an incumbent of 1000 and objSign 1 the distance of 1 brings it down to
// 2e-6.
double objective_tol(const BnbContext *ctx, double obj) {
  double t = (std::fabs(obj) + 1.0) * 1e-6;
  if (ctx->incumbent_val < 1e30)
    t = std::min(t, (std::fabs(ctx->lpdata.objSign * obj - ctx->incumbent_val) + 1.0) * 1e-6);
  return t;
}

// The exchange stage: objective-improving 0/1 flips taken together, the rows they break
// repaired by objective-worsening flips within the pending gain.  Every flip that is not
// committed is undone, so no row is left violated.
void exchange_stage(const UnitEnv &E) {
  BnbContext *ctx = E.ctx;
  const BbLpData &lp = ctx->lpdata;
  const int n = rnd_ncols(ctx);
  if (ctx->rowmat_rows != lp.nRows || lp.objClassOf.empty() || lp.colsByObjClass.empty() ||
      !(ctx->obj_step > 0.0))
    return;
  const std::vector<int> &order = lp.colsByObjClass;
  const int len = std::min(n, static_cast<int>(order.size()));
  // A gaining column is one whose flip lowers the weighted cost, such as class 3 at 0 with a
  // negative weight. The other list takes the same classes at the opposite value, where a flip
  // costs objective.
  auto qualifies = [&](int j, bool gaining) {
    if (j < 0 || j >= n || !rnd_is_int(ctx, j) || !is01(ctx, j) || !rnd_in_block(ctx, j)) return false;
    const int cls = rnd_col_class(ctx, j);
    const double w = weight(E, j), x = E.x[j];
    const double lowX = gaining ? 0.0 : 1.0, highX = gaining ? 1.0 : 0.0;
    return (cls == 3 && x == lowX && w < -E.zt) || (cls == 4 && x == highX && w > E.zt);
  };
  std::vector<int> G, P;
  for (int p = len - 1; p >= 0; --p)
    if (qualifies(order[p], true)) G.push_back(order[p]);
  for (int p = 0; p < len; ++p)
    if (qualifies(order[p], false)) P.push_back(order[p]);
  if (G.empty() || P.empty()) return;
  auto maxViol = [&]() { return mpre_max_row_violation(E.r, &lp, 0); };
  auto flip = [&](int j) { rnd_move_column(j, 1.0 - E.x[j], ctx, E.x, E.r, E.obj); };
  std::vector<char> used(P.size(), 0);
  std::vector<int> pending, repairs;
  double g = 0.0;
  for (int a : G) {
    g += weight(E, a) * (1.0 - 2.0 * E.x[a]);
    flip(a);
    pending.push_back(a);
    if (maxViol() <= E.tol) {
      pending.clear();
      g = 0.0;
      continue;
    }
    // B is what repairs may cost while the pending flips still gain objTol: g = -5 with objTol =
    // 0.001 leaves 4.999.
    const double B = -(g + E.objTol);
    double u = 0.0;
    repairs.clear();
    for (int sweep = 0; sweep < 20; ++sweep) {
      int choice = -1, choiceF = 0;
      double choiceK = 0.0;
      for (size_t p = 0; p < P.size(); ++p) {
        if (used[p]) continue;
        const int b = P[p];
        const double dir = 1.0 - 2.0 * E.x[b];
        const double kb = weight(E, b) * dir;
        // This ends the scan instead of passing over one column, so the order of colsByObjClass
        // decides which repairs are ever considered.
        if (u + kb > B) break;
        int nb = 0, fb = 0;
        rnd_for_col(ctx, b, [&](int q, double aq) {
          const int code = rnd_sense(ctx, q);
          if (code != 1 && code != -1) return;
          const double cr = code * E.r[q];
          if (!(cr < -E.tol)) return;
          ++nb;
          if (cr - code * dir * aq >= -E.tol) ++fb;
        });
        if (fb == 0) continue;
        // A column that mends every violated row it touches is taken at once. Otherwise one that
        // mends more rows replaces the choice if it costs less than 1.1 times as much: against a
        // cost of 10, anything under 11.
        const bool take = choice < 0 || fb == nb || (fb > choiceF && kb < 1.1 * choiceK);
        if (!take) continue;
        choice = static_cast<int>(p);
        choiceF = fb;
        choiceK = kb;
        if (fb == nb) break;
      }
      if (choice < 0) break;
      flip(P[choice]);
      u += choiceK;
      used[choice] = 1;
      repairs.push_back(choice);
      if (maxViol() < E.tol) break;
    }
    if (maxViol() <= E.tol) {
      pending.clear();
      g = 0.0;
      continue;
    }
    // The repairs are withdrawn but the gaining flips stay pending, so the next column of G adds
    // its gain to the budget for another attempt. After three pending flips without success the
    // group is dropped.
    for (auto it = repairs.rbegin(); it != repairs.rend(); ++it) {
      flip(P[*it]);
      used[*it] = 0;
    }
    if (pending.size() >= 3) {
      for (auto it = pending.rbegin(); it != pending.rend(); ++it) flip(*it);
      pending.clear();
      g = 0.0;
    }
  }
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) flip(*it);
}

}  // namespace

int rnd_repair_one_row(int i, int j, int, double a, double t, BnbContext *ctx, double *x, double *r,
                       double *obj, double tol, double objTol) {
  UnitEnv E{ctx, x, r, obj, tol, objTol, ctx->zero_tol, ctx->lpdata.objSign};
  // Must be taken before any move, as it is the gain that all repair costs are measured against.
  const double Dj = weight(E, j) * (t - x[j]);
  if (i < 0 || i >= static_cast<int>(ctx->lpdata.rowMatrix.size())) return 0;
  const int cls = rnd_row_class(ctx, i);
  if (cls == 3 || cls == 15) return repair_set_row(E, i, j, a, t, Dj);
  return repair_inequality(E, i, j, a, t, Dj);
}

int rnd_unit_moves(BnbContext *ctx, double *x, double *r, double *obj, double tol) {
  // objTol is fixed from the starting objective and is not adjusted as moves improve it.
  UnitEnv E{ctx, x, r, obj, tol, objective_tol(ctx, *obj), ctx->zero_tol, ctx->lpdata.objSign};
  const BbIpData &ip = ctx->ipdata;
  int count = 0;
  for (int k = 0; k < ip.nIntCols; ++k) {
    const int j = ip.intCols[k];
    if (j < 0 || j >= rnd_ncols(ctx)) continue;
    const double w = weight(E, j);
    const int cls = rnd_col_class(ctx, j);
    const int len = rnd_col_len(ctx, j);
    // 0/1 flip.
    if (is01(ctx, j) && rnd_in_block(ctx, j)) {
      const double xj = x[j];
      const bool up = xj == 0.0 && w < -E.zt && (cls == 3 || (len == 2 && w < -E.objTol));
      const bool down = xj == 1.0 && w > E.zt && (cls == 4 || (len == 2 && w > E.objTol));
      if (up || down) count += try_move(E, j, w > E.zt ? 0.0 : 1.0);
    }
    // Unit step.
    const double xj = x[j], lb = rnd_lb(ctx, j), ub = rnd_ub(ctx, j);
    if (!((w > E.objTol && xj > lb + tol) || (w < -E.objTol && xj < ub))) continue;
    if (len <= 2 || cls == 2 || cls == 5 || cls == 7) continue;
    const double v = nearest_int(xj);
    const double t = w > E.zt ? std::max(lb, v - 1.0) : std::min(ub, v + 1.0);
    // A value such as 2.9999999 with an upper bound of 3 rounds to 3 and has no step left, so it
    // is passed over.
    if (std::fabs(t - v) <= tol) continue;
    count += try_move(E, j, t);
  }
  // Its flips are not counted, so a return of 0 does not prove that x is unchanged.
  exchange_stage(E);
  return count;
}
