// Column locks and tight rows.  For every column the rows that keep it from
// decreasing are counted; from these counts and the costs, inequality rows that some
// optimal solution meets with equality are marked ROWF_TIGHT, so that propagation can
// treat them as equalities.
#include <cmath>
#include <vector>

#include "mip/prop/col_access.h"
#include "mip/prop/row_class.h"

namespace {

struct LockCtx {
  BbLpData *d;
  const unsigned char *rowClass;
  const short *colClass;
  double tol;
  const int *colToInt;
  const int *colLive;
  const double *cost;
  const double *lb;
  const double *ub;
  const double *rhs;
  const int *locks;
  std::vector<int> len;  // entries per column

  int entries(int c) const { return colLive ? colLive[c] : len[c]; }
  int up_locks(int c) const { return entries(c) - locks[c]; }
  double cmin(int c) const { return d->objSign * (cost ? cost[c] : 0.0); }
  bool binary(int c) const {
    return colToInt && colToInt[c] >= 0 && lb[c] == 0.0 && ub[c] == 1.0;
  }
  // The cost test shared by both row forms: a column without down-locks that gains by
  // rising, or a column locked downward by every row that gains by falling, fails.
  bool cost_fails(int c) const {
    const double cc = cmin(c);
    return (locks[c] == 0 && cc < -tol) || (locks[c] == entries(c) && cc > tol);
  }
};

bool nonlinear_col(const BbLpData *d, int j) {
  return static_cast<size_t>(j) < d->colFlags.size() && (d->colFlags[j] & BB_COL_NONLINEAR);
}

void mark(BbLpData *d, int i, int *nMarked) {
  if (d->rowFlags[i] & ROWF_TIGHT) return;
  d->rowFlags[i] |= ROWF_TIGHT;
  *nMarked += 1;
}

// A mixed row with one continuous singleton and otherwise binaries.
bool mixed_row_tight(const LockCtx &L, int i, int s) {
  const BbLpData *d = L.d;
  int k = -1;
  for (const BbEntry &e : d->rowMatrix[i]) {
    const int c = e.index;
    if (L.colLive && L.colLive[c] < 0) continue;
    if (L.binary(c)) continue;
    if (k < 0 && L.len[c] == 1) {
      k = c;
      continue;
    }
    return false;
  }
  if (k < 0 || (L.colToInt && L.colToInt[k] >= 0)) return false;
  // v: the right-hand side less the other terms at the bounds that leave the most room
  // for k, so v / ak is the value at which k makes the row tight whatever the other
  // columns take.
  double v = L.rhs[i], ak = 0.0;
  int nInt = 0;
  for (const BbEntry &e : d->rowMatrix[i]) {
    const int c = e.index;
    const double a = e.value;
    if (c == k) {
      ak = a;
      continue;
    }
    if (L.locks[c] < 0) {
      if (L.locks[c] == -2) return false;
      continue;
    }
    if (L.colToInt && L.colToInt[c] >= 0) ++nInt;
    if (L.cost_fails(c)) return false;
    const double p = s * a, cc = L.cmin(c);
    if (p > 0.0) {
      v -= L.lb[c] * a;
      const int up = L.up_locks(c);
      if (up > 1) return false;
      if (up != 1 && !(L.colLive && L.colLive[c] == 1)) return false;
      if (cc > L.tol) return false;
    } else if (p < 0.0) {
      v -= L.ub[c] * a;
      if (L.locks[c] != 1) return false;
      if (cc < -L.tol) return false;
    }
  }
  if (ak == 0.0) return false;
  const int rowLen = static_cast<int>(d->rowMatrix[i].size());
  const double r = std::fabs(L.rhs[i]);
  const bool intOk = nInt == 0 || (nInt == rowLen - 1 && (d->rowFlags[i] & ROWF_INTEGRAL) &&
                                   std::fabs(std::round(r) - r) < L.tol);
  if (!intOk) return false;
  // k moves towards the row's bound (its cost does not hold it back) and reaches it
  // before its own bound for every value of the other columns; a bound that can stop it
  // first leaves the row slack at some optima (x1 = 1, k <= 0.75 in 4k - 4x1 <= 0).
  const double ck = L.cmin(k);
  return (s * ak > 0.0 && ck < L.tol && v / ak <= L.ub[k]) ||
         (s * ak < 0.0 && ck > -L.tol && v / ak >= L.lb[k]);
}

// A binary row with unit coefficients or a set row.
bool binary_row_tight(const LockCtx &L, int i, int s) {
  int n = 0;
  for (const BbEntry &e : L.d->rowMatrix[i]) {
    const int c = e.index;
    const double a = e.value;
    if (L.locks[c] < -1) return false;
    if (L.locks[c] == -1) continue;
    if (L.cost_fails(c)) return false;
    const double p = a * s, cc = L.cmin(c);
    if (p < 0.0) {
      if (L.locks[c] > 1) return false;
      if (L.locks[c] == 1) {
        if (cc < -L.tol) return false;
        n += 1;
      } else {
        n -= 1;
      }
    } else if (p > 0.0) {
      const int up = L.up_locks(c);
      if (up > 1) return false;
      if (up == 1 || (L.colLive && L.colLive[c] == 1)) {
        if (cc > L.tol) return false;
        n += 1;
      } else {
        n -= 1;
      }
    }
  }
  // Unit coefficients over binaries give whole activities: a fractional right-hand
  // side is never met with equality.
  const double r = L.rhs[i];
  if (std::fabs(r - std::round(r)) > L.tol) return false;
  return s * r <= n;
}

}  // namespace

int prop_column_locks(BbLpData *d, unsigned char *rowClass, short *colClass, BbIpData *,
                      double tol, int nCand, int, int, int *colToInt, int *candCols,
                      int *nMarked, int *colLive, double *cost, double *lb, double *ub,
                      double *rhs, int *locks) {
  const int n = d->nCols, m = d->nRows;
  int marked = 0;
  if (!rowClass) rowClass = d->rowClass.data();
  LockCtx L{d, rowClass, colClass, tol, colToInt, colLive, cost, lb, ub, rhs, locks, {}};
  L.len.assign(static_cast<size_t>(n) + 1, 0);
  for (int j = 0; j < n; ++j) L.len[j] = prop_col_length(d, j);
  // Phase 1: the locks.
  for (int j = 0; j < n; ++j) {
    if (lb[j] == ub[j] || (colLive && colLive[j] < 1)) {
      locks[j] = -1;
      continue;
    }
    const int cls = colClass ? colClass[j] : 0;
    // A column with quadratic or nonlinear terms: its cost alone does not tell which way
    // an optimal point moves it, so it counts as locked both ways.
    if (cls == 2 || cls == 5 || cls == 7 || cls == 16 || nonlinear_col(d, j)) {
      locks[j] = -2;
      continue;
    }
    if (cls == 3) {
      locks[j] = 0;
      continue;
    }
    if (cls == 4) {
      locks[j] = colLive && colLive[j] ? colLive[j] : L.len[j];
      continue;
    }
    int k = 0;
    bool both = false;
    prop_for_column(d, j, [&](int r, double a) {
      if (both || a == 0.0 || (d->rowFlags[r] & ROWF_REMOVED)) return;
      const int s = d->rowSense[r];
      if (s == 0 || (d->rowFlags[r] & ROWF_NONLINEAR)) {
        both = true;
        return;
      }
      if (a * s < 0.0) ++k;
    });
    locks[j] = both ? -2 : k;
  }
  // Phase 2: rows.
  for (int i = 0; i < m; ++i) d->rowFlags[i] &= ~ROWF_TIGHT;
  for (int i = 0; i < m; ++i) {
    const int sense = d->rowSense[i], cls = rowClass[i];
    if (sense == 0 || cls == ROWCLASS_NONLINEAR || cls == ROWCLASS_REDUNDANT) continue;
    const int s = sense == BB_SENSE_L ? 1 : -1;
    bool tight = false;
    if (cls == ROWCLASS_MIXED || cls == ROWCLASS_INT_CONT_MULTI) tight = mixed_row_tight(L, i, s);
    else if (cls == 1 || cls == 3 || cls == 4 || cls == 15 || cls == 22)
      tight = binary_row_tight(L, i, s);
    if (tight) mark(d, i, &marked);
  }
  // Phase 3: columns held by a single set row in their cheaper direction.  Raising (or
  // lowering) such a column while the row has room improves the point, so some optimal
  // point meets the row; a fixed column cannot move, and its row may keep room.
  for (int t = 0; t < nCand && candCols; ++t) {
    const int j = candCols[t];
    if ((colLive && colLive[j] < 2) || lb[j] == ub[j]) continue;
    const int cls = colClass ? colClass[j] : 0;
    if (cls == 2 || cls == 3 || cls == 4 || cls == 5 || nonlinear_col(d, j)) continue;
    int nDown = 0, nUp = 0, rd = -1, ru = -1;
    bool stop = false;
    prop_for_column(d, j, [&](int r, double a) {
      if (stop || a == 0.0 || (d->rowFlags[r] & ROWF_REMOVED)) return;
      const int s = d->rowSense[r];
      if (s == 0) {
        stop = true;
        return;
      }
      if (a * s < 0.0) {
        ++nDown;
        rd = r;
      } else {
        ++nUp;
        ru = r;
      }
    });
    if (stop) continue;
    const double cj = L.cmin(j);
    if (nDown == 1 && (rowClass[rd] == 3 || rowClass[rd] == 15) && cj > tol) {
      mark(d, rd, &marked);
      continue;
    }
    if (nUp == 1 && (rowClass[ru] == 3 || rowClass[ru] == 15) && cj < -tol) mark(d, ru, &marked);
  }
  if (nMarked) *nMarked = marked;
  return 0;
}
