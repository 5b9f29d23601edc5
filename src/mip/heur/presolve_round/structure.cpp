// Preparation of the presolve rounding: one-direction columns extended through rows
// that a one-direction column at its preferred bound can no longer violate, rows that
// hold at the point nearest zero flagged, and the model's structure reduced to one
// code that selects the first search.
#include <algorithm>
#include <cmath>

#include "env/options/mip_options.h"
#include "mip/heur/presolve_round/presolve_round.h"
#include "mip/prop/col_class.h"

namespace {

// Exact comparison without a tolerance: a column whose bounds differ by 1e-12 still counts as free
// to move in each of the tests below.
bool fixed(const PresolveRoundModel &pm, int j) { return pm.lb[j] == pm.ub[j]; }
bool one_dir(int cls) { return cls == 3 || cls == 4; }
bool active(const BbLpData *lp, int i) {
  return lp->rowSense[i] > BB_SENSE_N && !(lp->rowFlags[i] & BB_ROW_REMOVED) && lp->rowClass[i] != BB_ROWCLASS_REMOVED;
}
bool set_row(int cls) { return cls == 15 || cls == 3; }
// Returns the point of [lb, ub] closest to zero: [2, 5] gives 2, [-5, -2] gives -2 and [-1, 5]
// gives 0.
double near_zero(const PresolveRoundModel &pm, int j) {
  if (fixed(pm, j)) return pm.lb[j];
  if (pm.lb[j] <= 0.0 && 0.0 <= pm.ub[j]) return 0.0;
  return pm.lb[j] > 0.0 ? pm.lb[j] : pm.ub[j];
}

}  // namespace

// Puts column j at its preferred bound v and looks for rows that the row activity data then show
// to be satisfied. In such a row, a class 6 or 16 column whose sole blocking row in one direction
// is this one becomes one-directional and joins the queue. Returns how many columns changed class;
// colClass, queue and queueLen are updated in place, while down and up are only read.
int rnd_lock_release(const PresolveRoundModel &pm, int *down, int *up, int j, int *queue, int *queueLen,
                     double tol) {
  BbLpData *lp = pm.lp;
  const int cls = lp->colClass[j];
  // The preferred bound is the upper one for class 4 and PRND_CLASS_UP and the lower one for other
  // classes, so j must already have a one-direction class when it arrives here.
  const double v = (cls == 4 || cls == PRND_CLASS_UP) ? pm.ub[j] : pm.lb[j];
  int changed = 0;
  for (const BbEntry &e : lp->colMatrix[j]) {
    const int i = e.index;
    const double a = e.value;
    const unsigned f = lp->rowFlags[i];
    // Rows whose activity data are inexact are left out: no release is claimed.
    if (f & BB_ROW_INEXACT) continue;
    const int s = lp->rowSense[i];
    if ((s != 1 && s != -1) || (f & BB_ROW_NONLINEAR) || (f & BB_ROW_REMOVED)) continue;
    // An infinite preferred bound releases the row at once, without looking at its residual.
    bool released = std::fabs(v) >= 1e28;
    if (!released) {
      if (s == BB_SENSE_L) {
        double slack = lp->maxResidual[i];
        int cnt = lp->maxCount[i];
        const double bd = a > 0 ? pm.ub[j] : pm.lb[j];
        // Trades j's term at the bound that maximizes a * x for its term at v. With a = 2, ub = 5
        // and v = 1 the slack grows by (5 - 1) * 2 = 8. An infinite bound has no finite term to
        // trade, so the count is adjusted instead.
        if (a > 0 ? bd < 1e28 : bd > -1e28) slack += (bd - v) * a;
        else ++cnt;
        released = cnt == lp->termCount[i] - 1 && slack >= -tol;
      } else {
        // Mirror of the branch above for the other sense: the minimizing bound is replaced by v,
        // and the sign of the final test flips.
        double slack = lp->minResidual[i];
        int cnt = lp->minCount[i];
        const double bd = a < 0 ? pm.ub[j] : pm.lb[j];
        if (a < 0 ? bd < 1e28 : bd > -1e28) slack += (bd - v) * a;
        else ++cnt;
        released = cnt == lp->termCount[i] - 1 && slack <= tol;
      }
    }
    if (!released) continue;
    for (const BbEntry &r : lp->rowMatrix[i]) {
      const int k = r.index;
      if (k < 0 || k == j) continue;
      const int ck = lp->colClass[k];
      if (ck != 6 && ck != 16) continue;
      // The two counts must cover the column's full length. A column with an entry in a row that
      // was not counted, such as an equality without the flags tested by the caller, may be
      // blocked there and is passed over.
      if (down[k] + up[k] != static_cast<int>(lp->colMatrix[k].size())) continue;
      // Multiplying by the sense makes a positive t mean that raising k works against the row,
      // whichever way the inequality points.
      const double t = r.value * s;
      if (t > 0 && up[k] == 1) lp->colClass[k] = PRND_CLASS_UP;
      else if (t < 0 && down[k] == 1) lp->colClass[k] = PRND_CLASS_DOWN;
      else continue;
      // The queue has n slots. A column fits in once because its new class no longer passes the 6
      // or 16 test, so those two values must stay distinct from PRND_CLASS_UP and PRND_CLASS_DOWN.
      queue[(*queueLen)++] = k;
      ++changed;
    }
  }
  return changed;
}

// Returns 0 for a model with cones, before anything is changed, and 1 otherwise. A result of 1
// does not tell whether the extension ran: with fewer than 3n integers of work space it is
// skipped, and just the zero-point flags are set.
int rnd_extend_one_direction(const PresolveRoundModel &pm, int *iwork, int niwork) {
  BbLpData *lp = pm.lp;
  if (lp->nCones > 0 || lp->nConeMembers > 0) return 0;
  const int n = pm.n, m = pm.m;
  (void)prop_mark_bound_rows(nullptr, lp, lp->colClass.data(), lp->rowClass.data(), nullptr, pm.lb, pm.ub, pm.cost);
  const double tol = std::min(pm.feas_tol, 1e-6);
  if (3LL * n <= niwork) {
    int *queue = iwork, *down = iwork + n, *up = iwork + 2 * n;
    // One fill clears both counters, since up starts where down ends. The queue needs no clearing
    // because len bounds what is read from it.
    std::fill(down, down + 2 * n, 0);
    for (int j = 0; j < n; ++j)
      for (const BbEntry &e : lp->colMatrix[j]) {
        const int i = e.index, s = lp->rowSense[i];
        const unsigned f = lp->rowFlags[i];
        // Equality rows count only if they carry one of the two flags; the rest leave down + up
        // short of the column length, which bars the column from release.
        if (!(s == 1 || s == -1 || (s == 0 && (f & (0x80u | 0x100u))))) continue;
        const double o = (s < 0 || (f & 0x80u)) ? -1.0 : 1.0;
        if (o * e.value > 0) ++up[j];
        else ++down[j];
      }
    int len = 0;
    for (int j = 0; j < n; ++j)
      if (!fixed(pm, j) && one_dir(lp->colClass[j])) (void)rnd_lock_release(pm, down, up, j, queue, &len, tol);
    // The call can raise len while the loop runs, so columns released here are themselves
    // processed later, until no new one turns up.
    for (int q = 0; q < len; ++q) (void)rnd_lock_release(pm, down, up, queue[q], queue, &len, tol);
  }
  for (int i = 0; i < m; ++i) {
    const int s = lp->rowSense[i], cls = lp->rowClass[i];
    if (!active(lp, i) || cls == 11 || cls == 18) continue;
    // z is the right-hand side minus the activity at the point nearest zero. For 2x + 3y <= 10
    // with x in [1, 4] and y in [-1, 5], z = 10 - 2 - 0 = 8, so the row is flagged. The flag is
    // set here but not cleared for rows that fail.
    double z = pm.rhs[i];
    for (const BbEntry &e : lp->rowMatrix[i])
      if (e.index >= 0) z -= e.value * near_zero(pm, e.index);
    if ((s == 0 && std::fabs(z) <= tol) || (s == -1 && z <= tol) || (s == 1 && z >= -tol))
      lp->rowFlags[i] |= PRND_ROW_ZERO_POINT;
  }
  return 1;
}

// Works in stages, each of which may overwrite the code of the one before: column classes give 0
// or 1, the mix of row classes gives 3 to 8 or 12, and the set-row test gives 9. Both mark arrays
// are incremented from what they hold, so they must arrive zeroed; they are zeroed again before
// the return. A model without rows returns 0.
int rnd_structure_code(const PresolveRoundModel &pm, int *colMark, int *rowMark) {
  const BbLpData *lp = pm.lp;
  const int n = pm.n, m = pm.m;
  if (m == 0) return 0;
  int code = 1;
  bool marked = false;
  for (int j = 0; j < n; ++j) {
    if (fixed(pm, j)) continue;
    if (!one_dir(lp->colClass[j])) {
      code = 0;
      break;
    }
    // Counts the singleton columns of each row; the set-row test below leaves out rows with such a
    // mark.
    if (lp->colMatrix[j].size() == 1) {
      rowMark[lp->colMatrix[j][0].index] += 1;
      marked = true;
    }
  }
  int c28 = 0, c1 = 0, sets = 0, c4 = 0, c11 = 0, other = 0;
  bool reached = true;
  for (int i = 0; i < m; ++i) {
    if (lp->rowFlags[i] & BB_ROW_NONLINEAR) {
      reached = false;
      break;
    }
    if (!active(lp, i)) continue;
    const int cls = lp->rowClass[i];
    if (cls == 28) ++c28;
    else if (cls == 1) ++c1;
    else if (set_row(cls)) ++sets;
    else if (cls == 4 || cls == 22) ++c4;
    else if (cls == 11) ++c11;
    else ++other;
  }
  // One class 11 row, one row outside the listed classes or one nonlinear row keeps the code from
  // the column loop.
  if (reached && c11 == 0 && other == 0) {
    bool allFree = true, freeOrOne = true;
    for (int j = 0; j < n; ++j) {
      if (fixed(pm, j)) continue;
      int pos = 0, neg = 0, eq = 0;
      for (const BbEntry &e : lp->colMatrix[j]) {
        const int i = e.index;
        if (!active(lp, i)) continue;
        // Class 15 rows are counted with the sign reversed, like rows of negative sense, so pos
        // and neg compare directions across row kinds.
        const double o = (lp->rowClass[i] == 15 || lp->rowSense[i] < 0) ? -1.0 : 1.0;
        (o * e.value > 0 ? pos : neg) += 1;
        eq += lp->rowSense[i] == BB_SENSE_E;
      }
      const bool oneSign = pos == 0 || neg == 0;
      // Free means one direction and no equality row; isOne allows exactly one equality. A column
      // without active rows has all counts at zero and is free.
      const bool isFree = oneSign && eq == 0, isOne = oneSign && eq == 1;
      if (!isFree) allFree = false;
      if (!isFree && !isOne) freeOrOne = false;
    }
    if (c1 == 0 && sets == 0 && c28 == 0 && allFree) code = 12;
    else if (c1 == 0 && c28 == 0 && c4 == 0) code = allFree ? 5 : freeOrOne ? 8 : 3;
    else if (c28 > 0) code = allFree ? 7 : freeOrOne ? 8 : 4;
    else code = allFree ? 6 : freeOrOne ? 8 : 3;
  }
  bool ranCode9 = false;
  // Tries for code 9 only when set rows exist and the earlier stages found no more specific code
  // than 0, 1, 3 or 4.
  if (sets > 0 && (code == 0 || code == 1 || code == 3 || code == 4)) {
    ranCode9 = true;
    bool reach = true;
    for (int i = 0; i < m && reach; ++i) {
      if (lp->rowFlags[i] & BB_ROW_NONLINEAR) {
        reach = false;
        break;
      }
      if (!active(lp, i) || !set_row(lp->rowClass[i])) continue;
      // colMark[k] becomes the number of active set rows that hold the unfixed column k with a
      // nonzero coefficient.
      for (const BbEntry &e : lp->rowMatrix[i])
        if (e.index >= 0 && e.value != 0.0 && !fixed(pm, e.index)) colMark[e.index] += 1;
    }
    bool all = reach;
    // The first integer column that fails ends the loop. With no unfixed integer column the test
    // passes and the code becomes 9.
    for (int t = 0; all && t < pm.ip->nIntCols; ++t) {
      const int k = pm.ip->intCols[t];
      if (k < 0 || k >= n || fixed(pm, k)) continue;
      const int c = colMark[k];
      const int cls = lp->colClass[k];
      int ups = 0, downs = 0, eqs = 0, upRow = -1, downRow = -1, eqRow = -1;
      bool pass = false, fail = false;
      if (c >= 2) {
        for (const BbEntry &e : lp->colMatrix[k]) {
          const int i = e.index;
          if ((lp->rowFlags[i] & BB_ROW_REMOVED) || lp->rowSense[i] <= BB_SENSE_N || e.value == 0.0) continue;
          if (lp->rowSense[i] == BB_SENSE_E) {
            // A class 11 equality accepts the column at once, provided that no earlier entry has
            // already rejected it; entry order therefore matters.
            if (lp->rowClass[i] == 11) {
              pass = true;
              break;
            }
            if (++eqs > 1) {
              fail = true;
              break;
            }
            eqRow = i;
            continue;
          }
          if (lp->rowSense[i] * e.value > 0) {
            ++ups;
            upRow = i;
          } else {
            ++downs;
            downRow = i;
          }
          if (ups && downs && (eqs || (ups >= 2 && downs >= 2))) {
            fail = true;
            break;
          }
        }
        if (!pass && !fail) {
          // Decides by the row that stands alone. One up row of a set class against three down
          // rows passes through that up row. Three up rows against one down row of another class
          // fail, because the lone down row is not a set row.
          if (eqs == 1) pass = set_row(lp->rowClass[eqRow]);
          else if (ups == 1 && set_row(lp->rowClass[upRow])) pass = true;
          else if (downs == 1) pass = (eqs == 0 && ups == 0) || set_row(lp->rowClass[downRow]);
          else pass = !(eqs || (ups && downs));
        }
      } else if (c == 1 || !one_dir(cls)) {
        pass = true;
        for (const BbEntry &e : lp->colMatrix[k]) {
          const int i = e.index;
          if ((lp->rowFlags[i] & BB_ROW_REMOVED) || lp->rowSense[i] <= BB_SENSE_N || e.value == 0.0) continue;
          if (set_row(lp->rowClass[i])) continue;
          if (lp->rowSense[i] == BB_SENSE_E) {
            if (lp->rowClass[i] != 11) pass = false;
            break;
          }
          if ((lp->rowFlags[i] & PRND_ROW_BOUND_OK) || rowMark[i] != 0) continue;
          (lp->rowSense[i] * e.value > 0 ? ups : downs) += 1;
          // A column in exactly one set row may have a single row against it: 1 up and 4 down
          // passes with c = 1 but fails with c = 0.
          if (ups && downs && (c != 1 || (ups > 1 && downs > 1))) {
            pass = false;
            break;
          }
        }
      } else {
        pass = true;
      }
      if (!pass) all = false;
    }
    if (all) code = 9;
  }
  if (ranCode9) std::fill(colMark, colMark + n, 0);
  if (marked) std::fill(rowMark, rowMark + m, 0);
  return code;
}
