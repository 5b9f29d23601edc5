// Partial pricing of the primal method: the entering variable is taken from a moving
// window of the candidate list (modes 1 and 2) or from buckets ordered by reduced
// cost (mode 3); only a short stretch of variables is priced per iteration.
#include <cmath>

#include "simplex/primal.h"

namespace {

// Basic columns (status 0 or more) and fixed ones fail this test, and so does SPX_FREE2.
bool priced(int st) { return st == SPX_ATLO || st == SPX_ATUP || st == SPX_FREE; }

struct Choice {
  int bestj = -1;
  // Has no initialiser: a chooser must set it before pricing, and only a bounded column strictly
  // below it is taken.
  double best;        // best bounded dd (starts at -Ceps)
  int freej = -1;
  double freeVal = 0.0;
  int freeDir = 0;
  // In the window scans this equals the number of marks set, and reorganise sizes the next window
  // by it.
  int counted = 0;
};

// Full pass over all variables (modes 1 and 2): the attractive ones open the list.
void full_pass(SimplexWork *w, Choice *c) {
  const int nm = w->n + w->m;
  const double ceps = w->dOptTol;
  // The list is filled from both ends and stays a permutation of all n + m columns, which mode 1
  // needs because it scans past the attractive front to the end.
  int front = 0, back = nm;
  int *cand = w->paiCand;
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    if (!priced(st)) {
      cand[--back] = j;
      continue;
    }
    const double d = spx_primal_reduced_cost(w, j);
    const double dd = st == SPX_ATUP ? -d : d;
    if (st == SPX_FREE && std::fabs(dd) > ceps) {
      cand[front++] = j;
      if (std::fabs(dd) > c->freeVal) {
        c->freeVal = std::fabs(dd);
        c->freej = j;
        c->freeDir = dd > 0.0 ? 1 : 0;
      }
      // Reduced costs are stored with their true sign for every variable.
      w->padDj[j] = d;
      continue;
    }
    w->padDj[j] = d;
    if (dd < -ceps) {
      cand[front++] = j;
      if (dd < c->best) {
        c->best = dd;
        c->bestj = j;
      }
    } else {
      cand[--back] = j;
    }
  }
  w->nWinStart = 0;
  w->nWinEnd = front;
}

// The free candidate against the bounded one after a full pass.
double pick_after_full(SimplexWork *w, const Choice &c) {
  // A free column wins when no bounded one was found, when infeasibilities remain and it exceeds
  // thr, or when it reaches a hundredth of the bounded best: against -5, a free 0.06 wins because
  // 0.05 is enough. A return of 0 means that pivj keeps the caller's -1.
  const double thr = std::max(1e-4, w->dOptTol);
  if (c.freej >= 0 &&
      (c.bestj < 0 || (w->nPinfCount > 0 && c.freeVal > thr) || c.freeVal >= std::fabs(c.best) / 100.0)) {
    w->pivj = c.freej;
    w->nEnterDir = c.freeDir;
    return -c.freeVal;
  }
  if (c.bestj >= 0) {
    w->pivj = c.bestj;
    return c.best;
  }
  return 0.0;
}

// Same rule as pick_after_full, but the caller sets the floor: while infeasibilities remain, mode
// 2 prefers free columns from 1e-6 on, the other modes from 1e-4.
double pick_after_scan(SimplexWork *w, const Choice &c, double thr) {
  if (c.freej >= 0 &&
      (c.bestj < 0 || (w->nPinfCount > 0 && c.freeVal > thr) || c.freeVal >= std::fabs(c.best) / 100.0)) {
    w->pivj = c.freej;
    w->nEnterDir = c.freeDir;
    return -c.freeVal;
  }
  if (c.bestj >= 0) {
    w->pivj = c.bestj;
    return c.best;
  }
  return 0.0;
}

// Moves the marked entries of cand[oldStart .. last] to its end and opens the next
// window at them; clears the marks.
void reorganise(SimplexWork *w, int oldStart, int last, int counted, bool ranToEnd, int end) {
  int *cand = w->paiCand;
  int *mark = w->paiMark;
  if (ranToEnd) {
    // Leaves an empty window, so the next scan finds nothing and falls through to the full pass
    // unless *fullPass is already set.
    w->nWinStart = end;
  } else {
    // Example: positions 10 to 14 with marks at 11 and 14 give newStart 13. Position 13 is
    // unmarked and swaps with 11, 14 stays, and the next scan opens on both marked columns.
    const int newStart = last - counted + 1;
    int t = oldStart;
    for (int p = newStart; p <= last; ++p) {
      if (mark[cand[p]]) continue;
      while (t < newStart && !mark[cand[t]]) ++t;
      if (t >= newStart) break;
      const int tmp = cand[p];
      cand[p] = cand[t];
      cand[t] = tmp;
      ++t;
    }
    w->nWinStart = newStart < 0 ? 0 : newStart;
  }
  for (int p = oldStart; p <= last; ++p) mark[cand[p]] = 0;
}

// Window scan of modes 1 and 2.
double choose_scan(SimplexWork *w, int *fullPass, int mode) {
  spx_primal_duals(w, false);
  w->pivj = -1;
  w->nEnterDir = 0;
  const int nm = w->n + w->m;
  const double ceps = w->dOptTol;
  Choice c;
  c.best = -ceps;
  const int start = w->nWinStart;
  const int end = mode == 1 ? nm : std::min(w->nWinEnd, nm);
  int *cand = w->paiCand;
  int *mark = w->paiMark;
  int pos = start;
  bool stopped = false;
  bool freeTaken = false;
  for (; pos < end; ++pos) {
    const int j = cand[pos];
    const int st = w->panStatus[j];
    if (priced(st)) {
      const double d = spx_primal_reduced_cost(w, j);
      const double dd = st == SPX_ATUP ? -d : d;
      if (st == SPX_FREE && std::fabs(dd) > ceps) {
        if (c.freej < 0 || std::fabs(dd) > c.freeVal) {
          c.freej = j;
          c.freeVal = std::fabs(dd);
          c.freeDir = dd > 0.0 ? 1 : 0;
          w->padDj[j] = d;
        }
        if (mode == 2 && !mark[j]) {
          mark[j] = 1;
          ++c.counted;
        }
      } else {
        // The stored value is turned to the sign of dd. A column counts only while more than half
        // of its stored attraction is left: a stored -4 admits -2.5 but not -1.5. Mode 2 then
        // stores the -1.5, so the column can pass next time; mode 1 goes on comparing with -4.
        const double stored = w->padDj[j] * (st == SPX_ATUP ? -1.0 : 1.0);
        if (dd < -ceps && 2.0 * dd < stored) {
          if (!mark[j]) {
            mark[j] = 1;
            ++c.counted;
          }
          if (dd < c.best) {
            c.best = dd;
            c.bestj = j;
          }
          w->padDj[j] = d;
        } else if (mode == 2) {
          w->padDj[j] = d;
        }
      }
      // A free candidate exceeds ceps and best starts at -ceps, so while no bounded column is
      // found the first free one ends the scan.
      if (mode == 2 && c.freej >= 0 &&
          (c.freeVal > 1e-4 || c.freeVal >= std::fabs(c.best) / 100.0)) {
        freeTaken = true;
        stopped = true;
        break;
      }
    }
    // The limit binds only once something was counted; with nScanLimit 50 this test can stop at
    // the 51st entry at the earliest.
    if (pos - start >= w->nScanLimit && c.counted > 0) {
      stopped = true;
      break;
    }
  }
  // Last position looked at, inclusive; it lies below start when the window was empty.
  const int last = stopped ? pos : end - 1;
  double result = 0.0;
  if (freeTaken) {
    w->pivj = c.freej;
    w->nEnterDir = c.freeDir;
    result = -c.freeVal;
  } else {
    result = pick_after_scan(w, c, mode == 2 ? std::max(1e-6, ceps) : std::max(1e-4, ceps));
  }
  // *fullPass is read as well as set: if it is nonzero on entry, a scan that finds nothing returns
  // 0 without pricing everything.
  if (w->pivj >= 0 || *fullPass) {
    if (last >= start)
      reorganise(w, start, last, c.counted, !stopped, end);
    else
      w->nWinStart = end;
    return result;
  }
  for (int p = start; p <= last; ++p) mark[cand[p]] = 0;
  // Nothing attractive in the window: price everything once.
  *fullPass = 1;
  Choice f;
  f.best = -ceps;
  full_pass(w, &f);
  w->pivj = -1;
  w->nEnterDir = 0;
  return pick_after_full(w, f);
}

}  // namespace

double spx_partial_choose_window(SimplexWork *w, int *fullPass) { return choose_scan(w, fullPass, 1); }

double spx_partial_choose_list(SimplexWork *w, int *fullPass) { return choose_scan(w, fullPass, 2); }

// Here paiCand holds each column's link to the next one in its bucket, with -1 ending the chain.
// The column must be in no chain when filed, as its link is cut.
void spx_partial_file(SimplexWork *w, int j, int b) {
  if (b < 1) b = 1;
  if (b > 100) b = 100;
  w->paiCand[j] = -1;
  if (w->aiBucketTail[b] < 0)
    w->aiBucketHead[b] = j;
  else
    w->paiCand[w->aiBucketTail[b]] = j;
  w->aiBucketTail[b] = j;
}

double spx_partial_choose_buckets(SimplexWork *w) {
  spx_primal_duals(w, false);
  w->pivj = -1;
  w->nEnterDir = 0;
  const double ceps = w->dOptTol;
  Choice c;
  c.best = -ceps;
  int *link = w->paiCand;
  // Visited columns leave their bucket and are chained through the same link array, which works
  // because a column is in one chain at a time.
  int visitedHead = -1, visitedTail = -1, visited = 0;
  int b = 100;
  while (b > 0 && w->aiBucketHead[b] < 0) --b;
  int stopBucket = 0;
  bool stopped = false;
  for (; b >= 1 && !stopped; --b) {
    while (w->aiBucketHead[b] >= 0) {
      const int j = w->aiBucketHead[b];
      w->aiBucketHead[b] = link[j];
      if (w->aiBucketHead[b] < 0) w->aiBucketTail[b] = -1;
      link[j] = -1;
      if (visitedTail < 0)
        visitedHead = j;
      else
        link[visitedTail] = j;
      visitedTail = j;
      ++visited;
      const int st = w->panStatus[j];
      if (priced(st)) {
        const double d = spx_primal_reduced_cost(w, j);
        const double dd = st == SPX_ATUP ? -d : d;
        if (st == SPX_FREE && std::fabs(dd) > ceps) {
          if (c.freej < 0 || std::fabs(dd) > c.freeVal) {
            c.freej = j;
            c.freeVal = std::fabs(dd);
            c.freeDir = dd > 0.0 ? 1 : 0;
            w->padDj[j] = d;
          }
        } else {
          w->padDj[j] = d;
          if (dd < -ceps) {
            ++c.counted;
            if (dd < c.best) {
              c.best = dd;
              c.bestj = j;
            }
          }
        }
      }
      if (visited > w->nScanLimit && c.counted > 0) {
        stopped = true;
        stopBucket = b;
        break;
      }
    }
  }
  // Buckets above the stopping one are empty now; age the lower ones now and then.
  if (stopped && stopBucket < 100 &&
      spx_lu_update_count(w) % w->nScanLimit == w->nScanLimit - 1) {
    // Lists move up one bucket, from the top so that none is overwritten: a stop in 3 moves 3 to
    // 4, 2 to 3 and 1 to 2. Bucket 4 was drained by the scan. Refiling must come later, or a
    // column filed in 4 would be lost.
    for (int k = stopBucket + 1; k > 1; --k) {
      w->aiBucketHead[k] = w->aiBucketHead[k - 1];
      w->aiBucketTail[k] = w->aiBucketTail[k - 1];
    }
    w->aiBucketHead[1] = w->aiBucketTail[1] = -1;
  }
  const double result = pick_after_scan(w, c, std::max(1e-4, ceps));
  // File the visited bounded variables again by their stored reduced cost.
  for (int j = visitedHead; j >= 0;) {
    // Read before filing, which overwrites the link of j.
    const int next = link[j];
    link[j] = -1;
    const int st = w->panStatus[j];
    if (j != w->pivj && (st == SPX_ATLO || st == SPX_ATUP))
      spx_partial_file(w, j, spx_bucket_of_rc(w->padDj[j]));
    j = next;
  }
  return result;
}
