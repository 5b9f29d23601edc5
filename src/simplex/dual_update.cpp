// After the ratio test of the dual simplex: the bound flips of a long step move
// the basic values, and after the basis change the reduced costs move along the
// pivot row.  In dual phase 1 the update also keeps the dual infeasibility
// count and sum current and records in the two change lists which columns
// became or stopped being dual infeasible (j, or -1 - j), for the pricing of
// the auxiliary problem.
#include <cmath>

#include "simplex/dual_internal.h"

namespace {

// Calls f(column) for every column that the last long step flipped: the
// breakpoints popped before the entering one.
template <typename F>
void for_each_flip(const SimplexWork *w, F f) {
  const int total = w->nBreakCount, k = w->nSwing;
  for (int slot = total - 1; slot >= total - k + 1 && slot >= 0; --slot)
    f(dual_break_column(w, w->pHeap[slot].index));
}

}  // namespace

int spx_dual_flip_rhs(SimplexWork *w, SpxVector *rhs) {
  // Sum of range x column over the flipped columns, gathered sparse by row.
  double *acc = w->padAccum;
  int *mark = w->paiMark;
  int *pat = rhs->indices;
  int np = 0;
  for_each_flip(w, [&](int j) {
    const double range = w->padUpper[j] - w->padLower[j];
    const double delta = w->panStatus[j] == SPX_ATLO ? -range : range;
    if (delta == 0.0 || !std::isfinite(delta)) return;
    const int beg = w->paiColStart[j], end = beg + w->panColCount[j];
    for (int q = beg; q < end; ++q) {
      const int i = w->paiColIndex[q];
      if (!mark[i]) {
        mark[i] = 1;
        pat[np++] = i;
      }
      acc[i] += delta * w->padColValue[q];
    }
  });
  int kept = 0;
  double *val = rhs->values;
  for (int q = 0; q < np; ++q) {
    const int i = pat[q];
    const double v = acc[i];
    acc[i] = 0.0;
    mark[i] = 0;
    if (v != 0.0) {
      pat[kept] = i;
      val[kept] = v;
      ++kept;
    }
  }
  return kept;
}

int spx_dual_apply_flips(SimplexWork *w) {
  const int m = w->m;
  const int k = w->nSwing;
  const bool solved = w->nFlipsSolved != 0;
  w->nFlipsSolved = 0;
  if (k <= 1) return 0;
  // The column of the flips (unless it was solved with the pivot column), then the
  // flipped columns change sides.
  const int kept = solved ? 1 : spx_dual_flip_rhs(w, &w->vecWork);
  for_each_flip(w, [&](int j) {
    if (w->panStatus[j] == SPX_ATLO)
      w->panStatus[j] = SPX_ATUP;
    else if (w->panStatus[j] == SPX_ATUP)
      w->panStatus[j] = SPX_ATLO;
  });
  if (kept == 0) return 0;
  SpxVector &res = w->vecRow2;
  if (!solved) {
    w->vecWork.count = kept;
    spx_ftran(w, &w->vecWork, &res, 0);
    w->vecWork.count = 0;
  }
  // The rows' pricing states as after a pivot (full pricing only needs them not
  // rejected, see reclassify in dual_pricing.cpp).
  // The result's arrays in locals: the state stores (chars) would otherwise make
  // the compiler read them again from the work context at each entry.
  const double *rv = res.values;
  const int *ri = res.indices;
  const int rc = res.count;
  auto move_rows = [&](auto move) {
    if (rc < 0) {
      for (int i = 0; i < m; ++i)
        if (rv[i] != 0.0) move(i, rv[i]);
    } else {
      for (int q = 0; q < rc; ++q) move(ri[q], rv[q]);
    }
  };
  if (w->nDpickrow == 0) {
    move_rows([&](int i, double v) {
      w->padXB[i] += v;
      const int infeasible = dual_row_infeas_pos(w, i) > 0.0;
      w->pachCode[i] = static_cast<char>('1' + infeasible);
      w->nCandCounter -= infeasible;
    });
  } else {
    double *xb = w->padXB;
    char *code = w->pachCode;
    move_rows([&](int i, double v) {
      xb[i] += v;
      code[i] = '1';
    });
  }
  return 0;
}

void spx_dual_update_duals(SimplexWork *w) {
  const int mode = w->nDphase;
  if (mode != 2 && mode != 3) {
    spx_dual_update_duals_phase1(w);
    return;
  }
  const SpxVector &row = w->vecPivRow;
  double *d = w->padDj;
  if (mode == 3) {
    if (w->nDegMarker == 0 && w->pivj >= 0) {
      const double sigma = -d[w->pivj] / w->dPivCoeMax;
      if (sigma != 0.0) {
        for (int k = 0; k < row.count; ++k) d[row.indices[k]] += sigma * row.values[k];
        const int leave = w->nLeaving;
        d[leave] = std::fabs(d[leave]);
      }
    }
    for_each_flip(w, [&](int j) { d[j] = std::fabs(d[j]); });
    return;
  }
  if (w->pivj >= 0 && w->dDstep != 0.0) {
    const double step = w->dDstep, tol = w->dAijZeroTol;
    for (int k = 0; k < row.count; ++k)
      if (std::fabs(row.values[k]) > tol) d[row.indices[k]] -= step * row.values[k];
    d[w->pivj] = 0.0;
  }
}

void spx_dual_update_duals_phase1(SimplexWork *w) {
  SpxVector &neg = w->vecCol1;
  SpxVector &pos = w->vecCol2;
  neg.count = 0;
  pos.count = 0;
  if (w->pivj < 0) return;
  if (w->dDstep == 0.0) {
    w->nDegMarker = 1;
    return;
  }
  const SpxVector &row = w->vecPivRow;
  const double step = w->dDstep, tol = w->dAijZeroTol, ceps = w->dOptTol, inf = w->dInf;
  const int q = w->pivj;
  const int prevQ = w->nEnterPrevStatus;
  double *d = w->padDj;
  int *st = w->panStatus;
  double sum = 0.0;
  int cnt = 0;
  auto one = [&](int j, double alpha) {
    if (std::fabs(alpha) <= tol) return;
    const double dold = d[j];
    const double dnew = dold - step * alpha;
    d[j] = dnew;
    const bool oldNeg = dold<-ceps, oldPos = dold> ceps;
    const bool newNeg = dnew<-ceps, newPos = dnew> ceps;
    const int s = st[j];
    if (s == SPX_ATUP) {
      if (newPos) st[j] = SPX_ATLO;
    } else if (s == SPX_ATLO) {
      if (!newNeg && oldNeg) {
        neg.indices[neg.count++] = -1 - j;
        --cnt;
        sum += dold;
      } else if (newNeg) {
        if (w->padUpper[j] < inf) {
          st[j] = SPX_ATUP;
        } else if (oldNeg) {
          sum += dold - dnew;
        } else {
          neg.indices[neg.count++] = j;
          ++cnt;
          sum -= dnew;
        }
      }
    } else if (s == SPX_FREE) {
      if (!newNeg && !newPos) {
        if (oldNeg) {
          neg.indices[neg.count++] = -1 - j;
          --cnt;
          sum += dold;
        } else if (oldPos) {
          pos.indices[pos.count++] = -1 - j;
          --cnt;
          sum -= dold;
        }
      } else if (newNeg) {
        if (!oldNeg && !oldPos) {
          neg.indices[neg.count++] = j;
          ++cnt;
          sum -= dnew;
        } else if (oldNeg) {
          sum += dold - dnew;
        } else {
          neg.indices[neg.count++] = j;
          pos.indices[pos.count++] = -1 - j;
          sum -= dnew + dold;
        }
      } else {
        if (!oldNeg && !oldPos) {
          pos.indices[pos.count++] = j;
          ++cnt;
          sum += dnew;
        } else if (oldPos) {
          sum += dnew - dold;
        } else {
          neg.indices[neg.count++] = -1 - j;
          pos.indices[pos.count++] = j;
          sum += dnew + dold;
        }
      }
    } else if (j == q) {
      if (oldNeg && (prevQ == SPX_ATLO || prevQ == SPX_FREE)) {
        neg.indices[neg.count++] = -1 - j;
        --cnt;
        sum += dold;
      } else if (oldPos && prevQ == SPX_FREE) {
        pos.indices[pos.count++] = -1 - j;
        --cnt;
        sum -= dold;
      }
    }
  };
  for (int k = 0; k < row.count; ++k) one(row.indices[k], row.values[k]);
  d[q] = 0.0;
  w->dDinf += sum;
  w->nDinfCount += cnt;
}
