// Repair pass of the second presolve rounding search: one sweep over the rows, each
// row getting, in order of preference, its class-11 column set from the right-hand
// side, one column moved exactly onto the residual within the range its other rows
// allow, a 0/1 flip chosen by the rows it breaks and repairs, or a continuous shift.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/heur/presolve_round/presolve_round.h"

namespace {

bool set_like(int cls) { return cls == 15 || cls == 3 || cls == 1 || cls == 4 || cls == 22; }

bool row_holds(int sense, double r, double tol) {
  if (sense == BB_SENSE_E) return std::fabs(r) <= tol;
  return sense * r >= -tol;
}

struct Candidate {
  int pos = -1;  // entry position in the row
  int net = 0;
};

struct Pass {
  const BbLpData *lp;
  const BbIpData *ip;
  const double *lb, *ub, *rhs;
  double tol;
  const int *colMark, *downLocks, *upLocks, *skipRows;
  double *x, *R;
  int openMode, limit;
  int *tabu, *moveList;
  const int *rowFixer;
  int listed = 0;
  int count = 0;

  bool zero_one(int c) const { return rnd_int_index(ip, c) >= 0 && lb[c] == 0.0 && ub[c] == 1.0; }
  bool is_int(int c) const { return rnd_int_index(ip, c) >= 0; }

  // Tabu mark and list entry of a moved column.
  void mark(int c) {
    if (!tabu || tabu[c]) return;
    tabu[c] = 1;
    moveList[listed++] = c;
  }

  // Class-11 row: its first column set from the right-hand side.  True with a move.
  bool class11(int r) {
    const std::vector<BbEntry> &row = lp->rowMatrix[r];
    if (row.empty()) return false;
    const int c = row[0].index;
    const double a = row[0].value;
    if (a == 0.0) return false;
    const double v = rhs[r] / a, q = R[r] * a;
    double vr = v;
    if (is_int(c)) {
      vr = std::floor(v + tol);
      if (lp->rowSense[r] != BB_SENSE_E && q > 0 && vr < v - tol) vr += 1.0;
    }
    if (q > 0) {
      const double w = std::min(ub[c], vr);
      if (!(w > x[c] + tol)) return false;
      rnd_pre_set_value(lp, x, R, w, c);
    } else {
      const double w = std::max(lb[c], vr);
      if (!(w < x[c] - tol)) return false;
      rnd_pre_set_value(lp, x, R, w, c);
    }
    ++count;
    return true;
  }

  // Exact move of entry (c, a) of row r: 0 no move, 1 moved, 2 moved and row r holds.
  int exact_move(int r, int c, double a, int e) {
    const int entries = static_cast<int>(lp->colMatrix[c].size());
    if (downLocks[c] + upLocks[c] + skipRows[c] + e != entries) return 0;
    double lo = 0.0, hi = 0.0;
    if (!rnd_pre_feasible_range(lp, ip, lb, ub, x, R, c, &lo, &hi, tol, 1, r)) return 0;
    const double q = a * R[r];
    if (!((q > 0 && x[c] < hi - tol) || (q < 0 && x[c] > lo + tol))) return 0;
    const double v = (R[r] + a * x[c]) / a;
    double vr = v;
    if (is_int(c)) {
      const double hiI = std::floor(hi + tol);
      double loI = std::floor(lo + tol);
      if (loI < lo - tol) loI += 1.0;
      if (hiI < loI) return 0;
      vr = std::floor(v + tol);
      if (lp->rowSense[r] != BB_SENSE_E && q > 0 && vr < v - tol) vr += 1.0;
      lo = loI;
      hi = hiI;
    }
    double w;
    if (q <= 0) {
      w = std::max(lo, vr);
      if (!(w < x[c] - tol)) return 0;
    } else {
      w = std::min(hi, vr);
      if (!(w > x[c] + tol)) return 0;
    }
    rnd_pre_set_value(lp, x, R, w, c);
    mark(c);
    ++count;
    if (row_holds(lp->rowSense[r], R[r], tol)) {
      ++count;
      return 2;
    }
    return 1;
  }

  // Shift of the continuous candidate onto the residual of row r.
  void shift(int r, const Candidate &cont) {
    const BbEntry &en = lp->rowMatrix[r][cont.pos];
    const int c = en.index;
    const double a = en.value;
    const double v = (a * x[c] + R[r]) / a;
    if (!(lb[c] - tol < v && v <= ub[c] + tol)) return;
    rnd_pre_set_value(lp, x, R, v, c);
    ++count;
    mark(c);
  }

  void fallback(int r, const Candidate &flip, const Candidate &cont) {
    if (openMode != 0) return;
    if (cont.pos >= 0 && cont.net <= limit) {
      shift(r, cont);
      return;
    }
    if (flip.pos >= 0 && flip.net <= limit) {
      const int c = lp->rowMatrix[r][flip.pos].index;
      rnd_pre_set_value(lp, x, R, 1.0 - x[c], c);
      mark(c);
      ++count;
    }
  }

  void general(int r) {
    const std::vector<BbEntry> &row = lp->rowMatrix[r];
    const int sense = lp->rowSense[r];
    const int cls = lp->rowClass[r];
    const int e = sense == BB_SENSE_E ? 1 : 0;
    const int len = static_cast<int>(row.size());
    Candidate bestFlip, bestCont;
    int lastBin = -1;
    for (int k = 0; k < len; ++k) {
      const int c = row[k].index;
      const double a = row[k].value;
      if (colMark[c] < 0 || (tabu && tabu[c])) continue;
      const double ra = R[r] * a;
      if (!((ra > 0 && x[c] < ub[c] - tol) || (ra < 0 && x[c] > lb[c] + tol))) continue;
      if (exact_move(r, c, a, e) == 2) return;
      const bool bin = zero_one(c);
      int rep = 0;
      if (set_like(cls) || bin) {
        const int nv = rnd_pre_eval_move(lp, x, R, 1.0 - x[c], c, r, tol, &rep, 0);
        if (nv >= 0 && (bestFlip.pos < 0 || nv - rep < bestFlip.net)) bestFlip = Candidate{k, nv - rep};
      } else if (!is_int(c)) {
        const double v = (x[c] * a + R[r]) / a;
        if (lb[c] - tol < v && v <= ub[c] + tol) {
          const int nv = rnd_pre_eval_move(lp, x, R, v, c, r, tol, &rep, 0);
          if (nv >= 0 && (bestCont.pos < 0 || nv - rep < bestCont.net)) bestCont = Candidate{k, nv - rep};
        }
      }
      if ((cls == 12 || len <= 2) && bin) lastBin = k;
    }
    int pos;
    bool best;
    if (bestFlip.pos >= 0 && openMode == 0 && bestFlip.net <= 1 && set_like(cls)) {
      pos = bestFlip.pos;
      best = true;
    } else if (lastBin >= 0) {
      pos = lastBin;
      best = false;
    } else {
      fallback(r, bestFlip, bestCont);
      return;
    }
    const int c = row[pos].index;
    int cnt = rnd_pre_eval_move(lp, x, R, 1.0 - x[c], c, -1, tol, nullptr, 1);
    if (cnt < 0 && cls == 12) {
      // The pair shift moves the row's other column first.  It is defined only for a
      // row of exactly two entries: in a longer row there is no single other column.
      if (len == 2 && rowFixer) {
        const int other = row[1 - pos].index;
        if (rnd_pre_shift_pair(other, lp, lb, ub, tol, x, R, rowFixer) == 1) return;
        cnt = rnd_pre_eval_move(lp, x, R, 1.0 - x[c], c, -1, tol, nullptr, 1);
      }
    }
    if (cnt < 0) {
      fallback(r, bestFlip, bestCont);
      return;
    }
    const double before = x[c];
    rnd_pre_set_value(lp, x, R, 1.0 - before, c);
    if (best) {
      mark(c);
      ++count;
      return;
    }
    if (rnd_pre_move_ok(lp, x, R, x[c], c, -1, tol, 1)) {
      mark(c);
      ++count;
      return;
    }
    if (openMode == 1 || cnt == 1) return;
    rnd_pre_set_value(lp, x, R, before, c);
    if (bestCont.pos >= 0 && bestCont.net <= limit) shift(r, bestCont);
  }
};

}  // namespace

int rnd_pre_repair_pass(const BbLpData *lp, const BbIpData *ip, const double *lb, const double *ub,
                        const double *rhs, double tol, const int *colMark, const int *downLocks,
                        const int *upLocks, const int *skipRows, double *x, double *R, int openMode, int limit,
                        int *tabu, int *moveList, int keep, const int *rowFixer) {
  Pass p{lp, ip, lb, ub, rhs, tol, colMark, downLocks, upLocks, skipRows, x, R, openMode, limit,
         tabu && moveList ? tabu : nullptr, moveList, rowFixer};
  const bool counts = downLocks && upLocks && skipRows;
  const int m = lp->nRows;
  for (int r = 0; r < m; ++r) {
    if (lp->rowClass[r] == 11 && p.class11(r)) continue;
    if (counts) p.general(r);
  }
  if (p.tabu && keep == 0)
    for (int k = 0; k < p.listed; ++k) p.tabu[moveList[k]] = 0;
  return p.count;
}
