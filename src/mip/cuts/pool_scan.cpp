// Scans of the cut pool at an LP point: violated inactive cuts to switch on, slack
// cuts to switch off or throw away, cuts of one class, and two maintenance scans (the
// bound slack of each cut and the removal of fixed columns from the newest cuts).
//
// A scan that folds fixed columns into a stored cut does so only for columns fixed in
// the global bounds that the caller hands over; a column fixed only at the node enters
// the activity with its value and the cut stays as stored, so that a globally valid
// cut stays valid everywhere.
#include <algorithm>
#include <cmath>

#include "mip/cuts/add_cut.h"
#include "mip/cuts/pool_internal.h"
#include "model/solution.h"

using namespace cutpool;

namespace {

// Walks the cut pool in index order and tests stored cuts against an LP point or against column
// bounds. The list scans filter by state, flags, length and basis status, measure what is left,
// and return through finish with the indices in the caller's array and their number in countOut. A
// positive measure is a violation, a negative one is slack. Measuring with fold bounds changes the
// pool as a side effect: it zeroes entries and moves right-hand sides, and pool_fold_fixed_columns
// later squeezes such zeros out of the row storage.
struct Measure {
  double violation;
  double scaled;
};

// Row basis status of cut k: 1 basic, -1 nonbasic, 0 when the model holds no basis.
int row_basis(KXmodel m, int k) {
  const LpNlpSolution *s = m->pSolution;
  if (!s || s->nBasisStatus == KX_STATUS_UNLOADED || !s->panRstatus) return 0;
  // Pool cuts follow the model's own rows in the status array: with nCons = 100, cut 7 is row 107.
  // A row beyond the basis capacity gives 0, like a missing basis. The slack tests still accept a
  // cut with 0, while pool_list_removable skips an active one.
  const int r = m->nCons + k;
  if (r >= s->nConsCap) return 0;
  return s->panRstatus[r] >= 0 ? 1 : -1;
}

int length(const CutPool *p, int k) { return row_end(p, k) - row_begin(p, k); }

// Activity and violation of cut k at x, scaled by S1 (wide = false) or S2 (true).  With
// fold bounds, entries on columns fixed both at the node (lb, ub) and globally are
// moved into the stored right-hand side.
Measure measure(KXmodel m, CutPool *p, int k, const double *x, bool wide, const double *lb,
                const double *ub, const CutFoldBounds *global) {
  // Take 3x + 4y <= 5 at (1, 1): the activity is 7 and the violation 2, which is 2/4 = 0.5 in the
  // narrow scale and 2/max(1, 5, 4) = 0.4 in the wide one. With y folded at 1 the right-hand side
  // becomes 1 and the activity 3, so the violation stays 2 but the narrow scale drops to 3.
  LMatrix *r = p->rows;
  double act = 0.0, M = wide ? 1e-16 : 0.0;
  bool folded = false;
  // A marked cut is still measured, but its entries and right-hand side stay as stored.
  const bool mayFold = lb && ub && global && global->lb && global->ub &&
                       !(p->flags[k] & CUT_FLAG_MARKED);
  for (int e = row_begin(p, k); e < row_end(p, k); ++e) {
    const double a = r->value[e];
    if (a == 0.0) continue;
    const int j = r->index[e];
    if (mayFold && j >= 0 && j < m->nVars && lb[j] == ub[j] && global->lb[j] == global->ub[j] &&
        global->lb[j] == lb[j]) {
      // Both halves of the fold belong together. The entry is zeroed rather than removed, so row
      // starts and length() do not move while a scan is running.
      p->rhs[k] -= a * lb[j];
      r->value[e] = 0.0;
      folded = true;
      continue;
    }
    act += a * x[j];
    M = std::max(M, std::fabs(a));
  }
  // The stored bound slack belonged to the old right-hand side; 1e30 is the value that
  // pool_update_bound_slack also writes for an unbounded slack.
  if (folded) {
    p->boundSlack[k] = 1e30;
    m->nCutPoolMergeCurrent = 0;
  }
  const double rhs = p->rhs[k];
  const double v = p->sense[k] == 'L' ? act - rhs : rhs - act;
  const double S = wide ? std::max({1.0, std::fabs(rhs), M}) : std::max(1.0, M);
  return {v, v / S};
}

bool excluded(const CutPool *p, int k) {
  return (p->flags[k] & (CUT_FLAG_SKIP | CUT_FLAG_MARKED)) != 0 || p->sense[k] == 'E';
}

int finish(int *countOut, int count) {
  if (countOut) *countOut = count;
  return count > 0 ? 1 : 0;
}

}  // namespace

int pool_select_violated(KXmodel m, const double *x, const double *lb, const double *ub,
                         int *list, int *countOut, int limit, double tol, int maxLength,
                         const CutFoldBounds *global) {
  CutPool *p = pool_of(m);
  int c = 0;
  if (!p || !x) return finish(countOut, 0);
  for (int k = 0; k < p->count; ++k) {
    if (p->state[k] != 0 || (p->flags[k] & CUT_FLAG_SKIP)) continue;
    if (c >= limit) break;
    const double v = measure(m, p, k, x, false, lb, ub, global).scaled;
    // Length decides the threshold. With tol = 0.001 and maxLength = 100, a cut of 40 entries
    // comes in at 0.002, while one of 150 entries needs more than 0.0055625. A negative maxLength
    // turns the length rule off.
    if ((v > tol && (maxLength < 0 || length(p, k) < maxLength)) || v > std::max(tol, 0.0055625))
      list[c++] = k;
  }
  return finish(countOut, c);
}

int pool_cut_is_slack(KXmodel m, const double *x, int k, int force, double tol1, double tol2) {
  CutPool *p = pool_of(m);
  if (!in_range(p, k) || !x) return 0;
  if (p->state[k] == 0 && !force) return 0;
  if (excluded(p, k)) return 0;
  const int basis = row_basis(m, k);
  if (basis < 0) return 0;
  const double v = measure(m, p, k, x, true, nullptr, nullptr, nullptr).scaled;
  // The cap makes a tol1 above 1e-4 act as 1e-4, so a scaled slack of 0.0002 is enough even when
  // no basis is known. A smaller slack counts only if it reaches tol2 and the row is basic.
  if (v < -std::min(tol1, 1e-4)) return 1;
  return v <= -tol2 && basis > 0 ? 1 : 0;
}

int pool_list_slack_active(KXmodel m, const double *x, const double *lb, const double *ub,
                           CutSlackPair *pairs, int *countOut, int limit, double tol,
                           int minLength, const CutFoldBounds *global) {
  CutPool *p = pool_of(m);
  int c = 0;
  if (!p || !x) return finish(countOut, 0);
  for (int k = 0; k < p->count; ++k) {
    if (p->state[k] <= 0) continue;
    const bool clique = (p->flags[k] & CUT_FLAG_CLIQUE) != 0;
    if (length(p, k) < minLength && !clique && p->cutClass[k] != CUT_CLASS_IBOU) continue;
    if (excluded(p, k)) continue;
    const int basis = row_basis(m, k);
    if (basis < 0) continue;
    if (c >= limit) break;
    const double v = measure(m, p, k, x, true, lb, ub, global).scaled;
    // A basic clique cut is listed whatever its measure; other cuts need a scaled slack above
    // min(tol, 1e-4).
    if (v < -std::min(tol, 1e-4) || ((v < -tol || clique) && basis > 0)) {
      pairs[c].index = k;
      pairs[c].magnitude = std::fabs(v);
      ++c;
    }
  }
  return finish(countOut, c);
}

int pool_list_slack_inactive(KXmodel m, int *list, int *countOut, int limit, int minLength,
                             const double *x, double tol) {
  CutPool *p = pool_of(m);
  int c = 0;
  if (!p || !x) return finish(countOut, 0);
  for (int k = 0; k < p->count; ++k) {
    if (p->state[k] != 0 || length(p, k) < minLength) continue;
    if (!(p->flags[k] & CUT_FLAG_COUNTED) || excluded(p, k)) continue;
    if (c >= limit) break;
    if (measure(m, p, k, x, true, nullptr, nullptr, nullptr).scaled < -tol) list[c++] = k;
  }
  return finish(countOut, c);
}

int pool_select_loose_cuts(KXmodel m, int *list, int *countOut, int limit, int minLength, int, const double *x,
                           double tol) {
  CutPool *p = pool_of(m);
  int c = 0;
  if (!p || !x) return finish(countOut, 0);
  for (int k = 0; k < p->count && c < limit; ++k) {
    if (p->state[k] != 0 || length(p, k) < minLength) continue;
    // These filters and the test below pick the same cuts, in the same order, as
    // pool_list_slack_inactive.
    if (!(p->flags[k] & CUT_FLAG_COUNTED) || excluded(p, k)) continue;
    // The slack, normalised by max(1, |rhs|, max |a|), is the negated scaled violation.
    if (-measure(m, p, k, x, true, nullptr, nullptr, nullptr).scaled > tol) list[c++] = k;
  }
  return finish(countOut, c);
}

int pool_list_removable(KXmodel m, int start, int *list, int *countOut, int limit, int minLength,
                        int longLength, int minAge, const double *x, double tol) {
  CutPool *p = pool_of(m);
  int c = 0;
  const int s = std::max(start, 0);
  if (!p || !x || p->count < s) return finish(countOut, 0);
  // Cuts before start are looked at only when an age limit is given, and must be older than it. If
  // they fill the list, the newer cuts from start on are not reached.
  if (minAge >= 1)
    for (int k = 0; k < s; ++k) {
      const bool active = p->state[k] > 0;
      if (active && row_basis(m, k) <= 0) continue;
      if (length(p, k) < minLength && p->cutClass[k] != CUT_CLASS_IBOU) continue;
      if (excluded(p, k) || p->age[k] <= minAge) continue;
      if (c >= limit) return finish(countOut, c);
      if (active || measure(m, p, k, x, true, nullptr, nullptr, nullptr).scaled <= -tol) list[c++] = k;
    }
  for (int k = s; k < p->count; ++k) {
    const bool active = p->state[k] > 0;
    if (active && row_basis(m, k) <= 0) continue;
    if (length(p, k) < minLength || excluded(p, k)) continue;
    if (c >= limit) break;
    // A long or IBOU cut whose row is basic goes without being measured; shorter ones must show
    // slack at the point.
    if (active && (length(p, k) > longLength || p->cutClass[k] == CUT_CLASS_IBOU)) {
      list[c++] = k;
      continue;
    }
    if (measure(m, p, k, x, true, nullptr, nullptr, nullptr).scaled < -tol) list[c++] = k;
  }
  return finish(countOut, c);
}

int pool_list_class_cuts(KXmodel m, int *list, int *countOut, int limit, int mode,
                         const double *x, double tol, int cutClass) {
  CutPool *p = pool_of(m);
  int c = 0;
  if (!p) return finish(countOut, 0);
  for (int k = 0; k < p->count; ++k) {
    if (p->cutClass[k] != cutClass) continue;
    const bool active = p->state[k] > 0;
    const int basis = active ? row_basis(m, k) : 0;
    if (active && mode < 2 && basis <= 0) continue;
    if (excluded(p, k)) continue;
    if (c >= limit) break;
    // Any mode but 0 lists inactive cuts of the class unmeasured, so this part works without x.
    // Modes below 2 have already dropped active cuts that are not known to be basic.
    if (!active && mode != 0) {
      list[c++] = k;
      continue;
    }
    if (!x) continue;
    const double v = measure(m, p, k, x, true, nullptr, nullptr, nullptr).scaled;
    if (v <= -tol || (active && basis > 0 && v <= 1e-7)) list[c++] = k;
  }
  return finish(countOut, c);
}

void pool_update_bound_slack(KXmodel m, int from, const double *lb, const double *ub) {
  CutPool *p = pool_of(m);
  if (!p || !lb || !ub) return;
  const LMatrix *r = p->rows;
  for (int k = std::max(from, 0); k < p->count; ++k) {
    const char t = p->sense[k];
    if (t == 'E') {
      p->boundSlack[k] = 0.0;
      continue;
    }
    if (t != 'L' && t != 'G') continue;
    const double sigma = t == 'L' ? 1.0 : -1.0;
    // v ends as the right-hand side minus the least activity within the bounds, the largest slack
    // the cut can have. For 2x - 3y <= 4 with x in [0, 1] and y in [0, 2] the least activity is
    // -6, so v = 10. Sigma turns a >= cut into this form.
    double v = sigma * p->rhs[k];
    bool infinite = false;
    for (int e = row_begin(p, k); e < row_end(p, k) && !infinite; ++e) {
      const double cf = sigma * r->value[e];
      const int j = r->index[e];
      if (cf > 0.0) {
        if (lb[j] <= -1e28) infinite = true;
        else v -= cf * lb[j];
      } else if (cf < 0.0) {
        if (ub[j] >= 1e28) infinite = true;
        else v -= cf * ub[j];
      }
    }
    p->boundSlack[k] = infinite || v >= 1e8 ? 1e30 : v;
  }
}

int pool_fold_fixed_columns(KXmodel m, int newest, const double *lb, const double *ub,
                            const int *columnStatus, int keep) {
  CutPool *p = pool_of(m);
  if (!p || p->count == 0 || !lb || !ub) return 0;
  LMatrix *r = p->rows;
  const int first = newest >= p->count ? 0 : p->count - std::max(newest, 0);
  bool any = false;
  int pos = r->begin[first];
  for (int k = first; k < p->count; ++k) {
    // Both ends are read before begin[k] is overwritten. The write position cannot pass the read
    // position, so compacting in place loses no entry.
    const int b = r->begin[k], e = r->begin[k + 1];
    r->begin[k] = pos;
    for (int i = b; i < e; ++i) {
      const double a = r->value[i];
      const int j = r->index[i];
      bool drop = false;
      // Cut keep is copied unchanged but still shifts down. In an active cut a fixed column goes
      // only if its status is negative, so a null columnStatus leaves those entries in place.
      if (k != keep) {
        if (a == 0.0) {
          drop = true;
        } else if (j >= 0 && j < m->nVars && lb[j] == ub[j] &&
                   (p->state[k] == 0 || (columnStatus && columnStatus[j] < 0))) {
          p->rhs[k] -= a * lb[j];
          drop = true;
        }
      }
      if (drop) {
        any = true;
        continue;
      }
      r->index[pos] = j;
      r->value[pos] = a;
      ++pos;
    }
  }
  r->begin[p->count] = pos;
  if (any) {
    m->nCutPoolMergeCurrent = 0;
    KXfreeSolverMemory(m);
  }
  return any ? 1 : 0;
}
