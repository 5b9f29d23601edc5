// Refinement of the column classes: rows that are redundant once the one-sided
// columns (class 3 or 4) sit at their preferred bounds are flagged 0x2000 (nearly
// redundant ones 0x200 for the length of the call), and columns with mixed locks that
// lock only through the remaining rows get a dual class.
#include <cmath>
#include <vector>

#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/row_class.h"

namespace {

constexpr unsigned kVisited = 8, kNearly = 0x200;

bool one_sided(int cls) { return cls == COLCLASS_LOCK_UP || cls == COLCLASS_LOCK_DOWN; }

// Tests row i with its one-sided columns at their preferred bounds; returns the flag
// to set (0x2000, 0x200 or 0).
unsigned test_row(const BbLpData *d, int i, const short *colClass, const int *colActive,
                  const double *lower, const double *upper) {
  const int s = d->rowSense[i], T = d->termCount[i];
  int k = 0;
  double w = 0.0, R = s == BB_SENSE_G ? d->minResidual[i] : d->maxResidual[i];
  int cnt = s == BB_SENSE_G ? d->minCount[i] : d->maxCount[i];
  for (const BbEntry &e : d->rowMatrix[i]) {
    const int c = e.index;
    const double a = e.value;
    if (a == 0.0 || !one_sided(colClass[c]) || (colActive && colActive[c] < 1)) continue;
    ++k;
    const double l = lower[c], u = upper[c];
    // Binding side of 'G' is the minimum, of 'L' the maximum: take the column's share on
    // that side out and add its share at the opposite bound.
    double bind, other;
    if (s == BB_SENSE_G) {
      bind = a > 0.0 ? l : u;
      other = a > 0.0 ? u : l;
    } else {
      bind = a > 0.0 ? u : l;
      other = a > 0.0 ? l : u;
    }
    if (bind > -BB_ACT_INF && bind < BB_ACT_INF) {
      R += a * bind;
      --cnt;
    }
    w += a * other;
  }
  if (T - k - 1 != cnt) return 0;
  if (s == BB_SENSE_G) {
    if (w + 1e-10 >= R) return ROWF_BOUND_REDUNDANT;
    if (w > (std::fabs(R) + 1.0) * 1e-4) return kNearly;
  } else {
    if (R >= w - 1e-10) return ROWF_BOUND_REDUNDANT;
    if (w < -(std::fabs(R) + 1.0) * 1e-4) return kNearly;
  }
  return 0;
}

}  // namespace

int prop_mark_bound_rows(KXmodel model, BbLpData *d, short *colClass, unsigned char *rowClass,
                         int *colActive, double *lower, double *upper, double *cost) {
  const int n = d->nCols, m = d->nRows;
  std::vector<double> c;
  if (!cost) {
    c.assign(static_cast<size_t>(n) + 1, 0.0);
    if (model) (void)KXgetLPData(model, nullptr, nullptr, c.data(), nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr);
    cost = c.data();
  }
  if (!rowClass) rowClass = d->rowClass.data();
  for (int i = 0; i < m; ++i) d->rowFlags[i] &= ~(ROWF_BOUND_REDUNDANT | kVisited);
  int count = 0;
  for (int j = 0; j < n; ++j) {
    const int cls = colClass[j];
    if (!one_sided(cls) || (colActive && colActive[j] < 1)) continue;
    prop_for_column(d, j, [&](int i, double a) {
      unsigned &f = d->rowFlags[i];
      if (f & (ROWF_DOMINATED | ROWF_BOUND_REDUNDANT | ROWF_NONLINEAR | kVisited | ROWF_REMOVED))
        return;
      const int s = d->rowSense[i];
      if ((s != 1 && s != -1) || a == 0.0) return;
      f |= kVisited;
      if ((cls == COLCLASS_LOCK_UP && lower[j] <= -BB_INF) ||
          (cls == COLCLASS_LOCK_DOWN && upper[j] >= BB_INF)) {
        f |= ROWF_BOUND_REDUNDANT;
        ++count;
        return;
      }
      if (f & ROWF_INEXACT) return;
      const unsigned flag = test_row(d, i, colClass, colActive, lower, upper);
      if (flag) {
        f |= flag;
        ++count;
      }
    });
  }
  if (count > 0) {
    for (int j = 0; j < n; ++j) {
      const int cls = colClass[j];
      if ((colActive && colActive[j] < 1) || (d->colFlags[j] & BB_COL_NONLINEAR)) continue;
      if (cls != COLCLASS_MIXED && cls != 23 && cls != 24) continue;
      int all = 0, up = 0, down = 0, allO = 0, upO = 0, downO = 0;
      prop_for_column(d, j, [&](int i, double a) {
        const int s = d->rowSense[i];
        if (rowClass[i] == ROWCLASS_REDUNDANT || s == BB_SENSE_N || a == 0.0 ||
            (d->rowFlags[i] & ROWF_BOUND_REDUNDANT))
          return;
        const double sa = s * a;
        const bool outside = !(d->rowFlags[i] & kNearly);
        ++all;
        if (outside) ++allO;
        if (sa > 0.0) {
          ++up;
          if (outside) ++upO;
        } else if (sa < 0.0) {
          ++down;
          if (outside) ++downO;
        }
      });
      const double cs = cost[j] * d->objSign;
      if (all == 0) {
        colClass[j] = cs >= 0.0 ? COLCLASS_DUAL_UP : COLCLASS_DUAL_DOWN;
        d->colFlags[j] |= COLF_DUAL_EMPTY;
      } else if (up == all) {
        colClass[j] = COLCLASS_DUAL_UP;
      } else if (down == all) {
        colClass[j] = COLCLASS_DUAL_DOWN;
      } else if (allO == 0) {
        colClass[j] = cs < 0.0 ? COLCLASS_DUAL_DOWN_WEAK : COLCLASS_DUAL_UP_WEAK;
      } else if (upO == allO) {
        colClass[j] = COLCLASS_DUAL_UP_WEAK;
      } else if (downO == allO) {
        colClass[j] = COLCLASS_DUAL_DOWN_WEAK;
      }
    }
  }
  for (int i = 0; i < m; ++i) d->rowFlags[i] &= ~(kVisited | kNearly);
  return count;
}
