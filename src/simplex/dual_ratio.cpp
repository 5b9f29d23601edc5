// Ratio tests of the dual simplex: given the leaving row, its direction and the
// pivot row, they choose the entering column, the dual step and the pivot
// element, and the long-step (bound-flipping) tests also decide which boxed
// columns flip to their other bound on the way.  KX_IPARAM_LP_DRATIO 1 and 2
// select the long step of the current mode, any other value the two-pass
// textbook test.
//
// Conventions.  In mode 3 the pivot row already carries that mode's signs (a
// reduced cost d' >= 0 moves as d' + t alpha' for a step t >= 0, so only alpha'
// < 0 limits the step).  In the other modes a = -alpha when the leaving column
// goes to its lower bound and a = alpha when it goes to its upper bound, and a
// reduced cost moves as d - t a.
//
// Breakpoint heap: pops move the root to the end of the array, so that after k
// pops the last k slots hold the popped breakpoints, the most recent one in
// front.
#include <algorithm>
#include <cmath>

#include "model/model.h"
#include "simplex/dual_internal.h"
#include "simplex/scratch_solve.h"

namespace {

// ---- Heap of breakpoints: a min-heap by ratio, or a max-heap in mode 3.
// ----------------

inline bool above(double a, double b, bool maxHeap) { return maxHeap ? a > b : a < b; }

// Inlined into the breakpoint builders: a push is called for most pivot-row entries.
inline __attribute__((always_inline)) void heap_push(SpxBreakpoint *heap, int *count,
                                                      SpxBreakpoint e, bool maxHeap) {
  int i = (*count)++;
  while (i > 0) {
    const int parent = (i - 1) / 2;
    if (!above(e.ratio, heap[parent].ratio, maxHeap)) break;
    heap[i] = heap[parent];
    i = parent;
  }
  heap[i] = e;
}

// Removes the root into the slot that the last entry leaves.
SpxBreakpoint heap_pop(SpxBreakpoint *heap, int *count, bool maxHeap) {
  const SpxBreakpoint root = heap[0];
  const int n = --(*count);
  const SpxBreakpoint last = heap[n];
  if (n > 0) {
    int i = 0;
    for (;;) {
      const int l = 2 * i + 1, r = l + 1;
      if (l >= n) break;
      if (r < n) {
        const bool rightBetter =
            heap[r].ratio == heap[l].ratio || above(heap[r].ratio, heap[l].ratio, maxHeap);
        const int c = rightBetter ? r : l;
        if (!above(heap[c].ratio, last.ratio, maxHeap)) break;
        heap[i] = heap[c];
        i = c;
      } else {
        if (!above(heap[l].ratio, last.ratio, maxHeap)) break;
        heap[i] = heap[l];
        i = l;
      }
    }
    heap[i] = last;
  }
  heap[n] = root;
  return root;
}

// Heap of the long step of dual phase 2: a min-heap in a total order - by ratio, on
// equal ratios the larger pivot-row entry first, then the earlier position in the
// row - so that the order in which breakpoints pop does not depend on which other
// breakpoints the heap holds.
struct BreakOrder {
  const double *alpha;  // pivot-row values by position
  bool operator()(const SpxBreakpoint &a, const SpxBreakpoint &b) const {
    if (a.ratio != b.ratio) return a.ratio < b.ratio;
    const double x = std::fabs(alpha[a.index]), y = std::fabs(alpha[b.index]);
    return x != y ? x > y : a.index < b.index;
  }
};

inline __attribute__((always_inline)) void heap_push_ordered(SpxBreakpoint *heap, int *count,
                                                              SpxBreakpoint e, BreakOrder before) {
  int i = (*count)++;
  while (i > 0) {
    const int parent = (i - 1) / 2;
    if (!before(e, heap[parent])) break;
    heap[i] = heap[parent];
    i = parent;
  }
  heap[i] = e;
}

SpxBreakpoint heap_pop_ordered(SpxBreakpoint *heap, int *count, BreakOrder before) {
  const SpxBreakpoint root = heap[0];
  const int n = --(*count);
  const SpxBreakpoint last = heap[n];
  if (n > 0) {
    int i = 0;
    for (;;) {
      const int l = 2 * i + 1, r = l + 1;
      if (l >= n) break;
      const int c = r < n && before(heap[r], heap[l]) ? r : l;
      if (!before(heap[c], last)) break;
      heap[i] = heap[c];
      i = c;
    }
    heap[i] = last;
  }
  heap[n] = root;
  return root;
}

// Calls f(index, column, alpha) for every entry of the pivot row.
template <typename F>
void for_each_entry(const SimplexWork *w, F f) {
  const SpxVector &row = w->vecPivRow;
  for (int k = 0; k < row.count; ++k) f(k, row.indices[k], row.values[k]);
}

inline double entry_alpha(const SimplexWork *w, int index) {
  return w->vecPivRow.values[index];
}

// Breakpoints of the fixed logicals, when the row gave none: the leaving column
// is a fixed structural and some fixed logicals have an entry in the pivot row.
void fixed_logical_fallback(SimplexWork *w, int nFixedLogicals, double t, int *count,
                            bool maxHeap, bool ordered = false) {
  if (*count > 0 || nFixedLogicals <= 0) return;
  const int leave = w->paiHead[w->pivi];
  if (leave >= w->n || w->padLower[leave] != w->padUpper[leave]) return;
  double largest = -1e300;
  for_each_entry(w, [&](int, int, double a) { largest = std::max(largest, a); });
  if (!(largest > 1e-10)) return;
  for_each_entry(w, [&](int idx, int j, double a) {
    if (j < w->n || w->panStatus[j] != SPX_FIXED || std::fabs(a) <= w->dPivTol) return;
    const SpxBreakpoint b{idx, (std::fabs(w->padDj[j]) + t) / std::fabs(a)};
    if (ordered)
      heap_push_ordered(w->pHeap, count, b, BreakOrder{w->vecPivRow.values});
    else
      heap_push(w->pHeap, count, b, maxHeap);
  });
}

// No breakpoint: the row proves primal infeasibility, accepted on a fresh
// factor only.
int no_breakpoint(SimplexWork *w, bool withPert, bool phase1) {
  const int psize = spx_lu_update_count(w);
  if (psize == 0 && !(withPert && w->nPert)) {
    w->nStat = dual_no_breakpoint_status(w);
  } else if (psize == 0) {
    w->nWfact = 5;
    if (w->nTrace != 0) {
      if (phase1)
        dual_print(
            "\nEnding perturbation. psize_=%d, wfact=%d, stat=%d, "
            "npinf=%d, ncinf=%d",
            0, 5, w->nStat, w->nPinfCount, w->nCandCount);
      else
        dual_print("\nEnding perturbation. psize_=%d, wfact=%d, stat=%d, npinf=%d", 0, 5, w->nStat,
                   w->nPinfCount);
    }
    w->nDphase = 0;
    w->nPert = 0;
  } else {
    w->nWfact = 5;
  }
  w->pivj = -1;
  return 2;
}

// Pivot-size safeguard of the long steps of the natural modes: a tiny pivot
// element is replaced by an earlier popped breakpoint with a larger one.
void pivot_safeguard(SimplexWork *w, int total) {
  const double limit = w->dPivBigTol / 10.0;
  const double prevPiv = w->dPivCoeMax, prevStep = std::fabs(w->dDstep);
  bool changed = false;
  for (int i = w->nSwing - 1; i >= 1 && std::fabs(w->dPivCoeMax) <= limit; --i) {
    const SpxBreakpoint &b = w->pHeap[total - i];
    const double a = entry_alpha(w, b.index);
    if (std::fabs(a) > std::fabs(w->dPivCoeMax)) {
      w->pivj = dual_break_column(w, b.index);
      w->dPivCoeMax = a;
      w->dDstep = w->nLeaveDir == 0 ? -b.ratio : b.ratio;
      w->nSwing = i;
      changed = true;
    }
  }
  if (changed && w->nTrace != 0)
    dual_print("\n@iter=%6g: New pivj=%d, smax=%e (%e), mrat=%e (%e)", w->dPivots, w->pivj,
               w->dPivCoeMax, prevPiv, std::fabs(w->dDstep), prevStep);
}

}  // namespace

void dual_breakpoint_push(SpxBreakpoint *heap, int *count, SpxBreakpoint entry) {
  heap_push(heap, count, entry, false);
}

// ---- Textbook test
// -----------------------------------------------------------------------

int dual_min_ratio1(SimplexWork *w, double *theta, int *ncand) {
  const double inf = w->dInf, pv = w->dPivTol, ceps = w->dOptTol;
  double th = -inf;
  int k = 0;
  int *cand = w->paiWork2;
  for_each_entry(w, [&](int idx, int j, double alpha) {
    double a, d;
    bool freeCol;
    if (!dual_textbook_entry(w, j, alpha, &a, &d, &freeCol) || !(a < -pv)) return;
    if (freeCol) {
      if (-std::fabs(d) < th * a) {
        cand[k++] = idx;
        th = std::max(th, (ceps - std::fabs(d)) / a);
      }
    } else if (d < th * a) {
      cand[k++] = idx;
      th = std::max(th, (d + ceps) / a);
    }
  });
  *theta = th;
  *ncand = k;
  if (th <= -inf) {
    if (spx_lu_update_count(w) == 0)
      w->nStat = dual_no_breakpoint_status(w);
    else
      w->nWfact = 5;
    w->pivj = -1;
    return 2;
  }
  return 0;
}

int dual_min_ratio2(SimplexWork *w, double theta, int ncand) {
  w->pivj = -1;
  w->dPivCoeMax = 0.0;
  const int *cand = w->paiWork2;
  double best = 0.0;
  int bestIdx = -1;
  for (int q = 0; q < ncand; ++q) {
    const int idx = cand[q];
    const int j = dual_break_column(w, idx);
    const double alpha = entry_alpha(w, idx);
    double a, d;
    bool freeCol;
    if (!dual_textbook_entry(w, j, alpha, &a, &d, &freeCol)) continue;
    const double dd = freeCol ? -std::fabs(d) : d;
    if (dd / a > theta && (bestIdx < 0 || a < best)) {
      best = a;
      bestIdx = idx;
    }
  }
  if (bestIdx < 0) {
    if (w->nTrace > 0) {
      dual_print("\nDual min-ratio2 failed (ifixed=%d,l=%d)", 0, ncand);
      dual_print("\nReturning numeric error. Try rejecting pivi=%d", w->pivi);
    }
    return 1;
  }
  const int q = dual_break_column(w, bestIdx);
  const double alpha = entry_alpha(w, bestIdx);
  w->pivj = q;
  w->dPivCoeMax = alpha;
  w->dDstep = w->padDj[q] / alpha;
  w->nSwing = 1;
  w->nBreakCount = 0;
  return 0;
}

// ---- Long step, mode 3
// ------------------------------------------------------------------

int dual_long_step_artificial(SimplexWork *w, int nFixedLogicals) {
  SpxBreakpoint *heap = w->pHeap;
  const double pv = w->dPivTol, inf = w->dInf, tb = w->dBndInf;
  const double t = std::max(w->dOptTol, 1e-8);
  int count = 0;
  for_each_entry(w, [&](int idx, int j, double a) {
    if (!(a < -pv) || !dual_movable(w->panStatus[j])) return;
    const double d = w->padDj[j];
    const double ratio = w->panStatus[j] == SPX_FREE ? (t - std::fabs(d)) / a : (d + t) / a;
    heap_push(heap, &count, SpxBreakpoint{idx, ratio}, true);
  });
  fixed_logical_fallback(w, nFixedLogicals, t, &count, true);
  const int total = count;

  w->dDstep = -inf;
  const int leave = w->paiHead[w->pivi];
  const double xr = w->padXB[w->pivi];
  double delta = w->nLeaveDir == 0 ? xr - w->padLower[leave] : w->padUpper[leave] - xr;
  int popped = 0;
  while (count > 0) {
    const SpxBreakpoint b = heap_pop(heap, &count, true);
    ++popped;
    const int j = dual_break_column(w, b.index);
    const double a = entry_alpha(w, b.index);
    const double range = w->padUpper[j] - w->padLower[j];
    const double x = std::fabs(delta / a);
    if (count == 0 || (x != range && (x < range || x >= tb / 100.0))) {
      w->pivj = j;
      w->dPivCoeMax = a;
      w->dDstep = b.ratio;
      break;
    }
    // The column flips to its other bound; the infeasibility left shrinks.
    delta -= a * range;
  }
  w->nBreakCount = total;
  w->nSwing = popped;
  if (w->dDstep <= -inf) {
    if (spx_lu_update_count(w) == 0)
      w->nStat = dual_no_breakpoint_status(w);
    else
      w->nWfact = 5;
    w->pivj = -1;
    return 2;
  }
  return 0;
}

// ---- Long step, dual phase 2
// ---------------------------------------------------------------

namespace {
// Both bounds finite: the column can flip from one to the other.
inline bool boxed(double lower, double upper, double inf) { return lower > -inf && upper < inf; }
}  // namespace

int dual_long_step_phase2(SimplexWork *w, int nFixedLogicals) {
  SpxBreakpoint *heap = w->pHeap;
  const double pv = w->dPivTol, inf = w->dInf, ceps = w->dOptTol, reps = w->dFeasTol;
  const double t = 0.995 * ceps;
  const double sg = dual_dir_sign(w);
  const int leave = w->paiHead[w->pivi];
  const double xr = w->padXB[w->pivi];
  const double delta0 = w->nLeaveDir == 1 ? xr - w->padUpper[leave] : w->padLower[leave] - xr;
  // The infeasibility left only shrinks while breakpoints pop (and stays above reps
  // after the first), so a popped column whose range exceeds |delta0| / pv always
  // ends the pass.  A breakpoint later in the heap order than such a column never
  // pops, and is not pushed.
  const double stopRange = pv > 0.0 ? std::fabs(delta0) / pv : inf;
  const BreakOrder before{w->vecPivRow.values};
  SpxBreakpoint stopAt{-1, inf};
  int count = 0;
  // The arrays in locals: the heap stores in the loop would otherwise make the
  // compiler read them again from the work context at every entry.
  const int *status = w->panStatus;
  const double *dj = w->padDj, *lower = w->padLower, *upper = w->padUpper;
  for_each_entry(w, [&](int idx, int j, double alpha) {
    const int s = status[j];
    if (!dual_movable(s)) return;
    const double a = sg * alpha;
    if (std::fabs(a) <= pv) return;
    const double d = dj[j];
    double ratio;
    if (s == SPX_ATLO) {
      if (a > 0.0)
        ratio = d >= -ceps ? (d + t) / a : 0.0;
      else if (d < -ceps)
        ratio = 0.0;
      else
        return;
    } else if (s == SPX_ATUP) {
      if (a > 0.0) {
        if (d > ceps)
          ratio = 0.0;
        else
          return;
      } else {
        ratio = d <= ceps ? (d - t) / a : 0.0;
      }
    } else {
      if (std::fabs(d) > ceps)
        ratio = 0.0;
      else
        ratio = a > 0.0 ? (d + t) / a : (d - t) / a;
    }
    const SpxBreakpoint b{idx, ratio};
    if (stopAt.index >= 0 && before(stopAt, b)) return;
    if (!boxed(lower[j], upper[j], inf) || upper[j] - lower[j] > stopRange) stopAt = b;
    heap_push_ordered(heap, &count, b, before);
  });
  fixed_logical_fallback(w, nFixedLogicals, t, &count, false, true);
  const int total = count;

  w->nSwing = 0;
  w->nBreakCount = 0;
  w->dDstep = -inf;
  if (total > 0) {
    double delta = delta0;
    int popped = 0;
    SpxBreakpoint last{};
    do {
      last = heap_pop_ordered(heap, &count, before);
      ++popped;
      const int j = dual_break_column(w, last.index);
      const double a = entry_alpha(w, last.index);
      // A column without a second bound ends the pass: however large the step, it has
      // no other bound to flip to (a step of 1e36 beyond a range of 1e30 once left a
      // row's logical at its infinite upper bound).
      if (!boxed(w->padLower[j], w->padUpper[j], inf)) break;
      const double range = w->padUpper[j] - w->padLower[j];
      const double x = std::fabs(delta / a);
      if (x <= range && (x != range || count == 0)) break;
      delta -= std::fabs(a) * range;
    } while (delta > reps && count > 0);
    w->pivj = dual_break_column(w, last.index);
    w->dDstep = w->nLeaveDir == 0 ? -last.ratio : last.ratio;
    w->nBreakCount = total;
    w->nSwing = popped;
    w->dPivCoeMax = entry_alpha(w, last.index);
    pivot_safeguard(w, total);
  }
  if (w->dDstep <= -inf) return no_breakpoint(w, true, false);
  return 0;
}

// ---- Long step, dual phase 1
// -----------------------------------------------------------------

int dual_long_step_phase1(SimplexWork *w, int nFixedLogicals) {
  SpxBreakpoint *heap = w->pHeap;
  const double pv = w->dPivTol, inf = w->dInf, ceps = w->dOptTol;
  const double t = 0.995 * ceps;
  const double sg = dual_dir_sign(w);
  int count = 0;
  for_each_entry(w, [&](int idx, int j, double alpha) {
    const int s = w->panStatus[j];
    if (!dual_movable(s)) return;
    const double a = sg * alpha;
    if (std::fabs(a) <= pv) return;
    const double d = w->padDj[j];
    double ratio;
    if (s == SPX_ATLO) {
      if (a > 0.0 ? d >= -ceps : d < -ceps)
        ratio = (d + t) / a;
      else
        return;
    } else if (s == SPX_ATUP) {
      if (a < 0.0 && d <= ceps)
        ratio = (d - t) / a;
      else
        return;
    } else {
      if (a > 0.0) {
        if (d > ceps)
          ratio = (d - t) / a;
        else if (d >= -ceps)
          ratio = (d + t) / a;
        else
          return;
      } else {
        if (d < -ceps)
          ratio = (d + t) / a;
        else if (d <= ceps)
          ratio = (d - t) / a;
        else
          return;
      }
    }
    heap_push(heap, &count, SpxBreakpoint{idx, ratio}, false);
  });
  fixed_logical_fallback(w, nFixedLogicals, t, &count, false);
  const int total = count;

  double s = -std::fabs(w->padPhase1[w->pivi]);
  w->nSwing = 0;
  w->nBreakCount = 0;
  w->dDstep = -inf;
  if (total > 0) {
    int popped = 0;
    SpxBreakpoint last{};
    int lastPop = 0;
    // The free column met last, its |alpha|, |ratio| and pop number.
    int remIdx = -1, remPop = 0;
    double remAlpha = 0.0, remRatio = 0.0, remBreak = 0.0;
    bool remPassed = false, chosenRem = false;
    do {
      const SpxBreakpoint b = heap_pop(heap, &count, false);
      ++popped;
      if (remIdx >= 0 && !remPassed && std::fabs(b.ratio) > remRatio) {
        s += remAlpha;
        if (s >= -ceps) {
          chosenRem = true;
          break;
        }
        remPassed = true;
      }
      last = b;
      lastPop = popped;
      const int j = dual_break_column(w, b.index);
      const double a = std::fabs(entry_alpha(w, b.index));
      const int st = w->panStatus[j];
      if (st == SPX_ATLO) {
        if (w->padUpper[j] >= inf) s += a;
      } else if (st == SPX_ATUP) {
        // no change of the slope
      } else if (st == SPX_FREE) {
        s += a;
        remIdx = b.index;
        remAlpha = a;
        remRatio = std::fabs(b.ratio);
        remBreak = b.ratio;
        remPop = popped;
        remPassed = false;
      } else {
        s += a;
      }
    } while (s < -ceps && count > 0);
    int idx = last.index, pops = lastPop;
    double ratio = last.ratio;
    if (chosenRem || (remIdx >= 0 && remPassed)) {
      idx = remIdx;
      pops = remPop;
      ratio = remBreak;
    }
    w->pivj = dual_break_column(w, idx);
    w->dDstep = w->nLeaveDir == 0 ? -ratio : ratio;
    w->nBreakCount = total;
    w->nSwing = pops;
    w->dPivCoeMax = entry_alpha(w, idx);
    pivot_safeguard(w, total);
  }
  if (w->dDstep <= -inf) return no_breakpoint(w, true, true);
  return 0;
}
