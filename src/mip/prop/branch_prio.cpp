// Branching priorities from the row structure: in set-like and small integer rows one
// column per row is pushed below every other priority, and rows whose columns carry the
// lowest priority and one other value are levelled first.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/prop/bb_ipdata.h"
#include "mip/prop/col_access.h"
#include "mip/prop/col_class.h"
#include "mip/prop/root_marks.h"
#include "mip/prop/row_class.h"

namespace {

// Rows with this flag bit are passed over in pass 1; pass 2 does not test it.
constexpr unsigned kNoPriorityRow = 0x200000;

// The leading column of one pass 1 row. len has no default and must be set before the scan; the
// caller uses m + 1, longer than a column with one entry per row.
struct Best {
  double f = 1.0;
  int len;
  double cost = 0.0;
  long long range = 0;
  int col = -1;
};

bool pass1_class(int c) {
  switch (c) {
    case 1: case 2: case 3: case 5: case 6: case 15: case 23: case 25: case 26: case 28: return true;
    default: return false;
  }
}

}  // namespace

// Works in place on priority, so row order matters: a value changed for one row is what later rows
// and pass 2 read. base and low are fixed at the start and not recomputed.
void prop_branch_priorities_from_rows(BbLpData *d, BbIpData *ip, double *lower, double *upper,
                                      KXmodel model, unsigned char *rowClass, int *priority,
                                      double *x) {
  if (!priority) return;
  const int n = d->nCols, m = d->nRows;
  // Must come before priority[0] is read below.
  if (n == 0) return;
  if (!rowClass) rowClass = d->rowClass.data();
  const double sigma = d->objSign;
  const double *c = model && model->padC ? model->padC : nullptr;
  std::vector<int> len(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) len[j] = prop_col_length(d, j);
  int base = priority[0];
  for (int j = 1; j < n; ++j) base = std::min(base, priority[j]);
  // One below the smallest priority given: for 0, 0, 5 base is 0 and low is -1.
  const int low = base - 1;
  auto cost = [&](int j) { return c ? c[j] * sigma : 0.0; };
  auto range = [&](int j) -> long long {
    const int k = ip && ip->colToInt ? ip->colToInt[j] : -1;
    // Widened before subtracting, because int32 bounds near both ends of the range would overflow
    // an int.
    return k >= 0 ? static_cast<long long>(ip->intUpper[k]) - ip->intLower[k] : 0;
  };
  auto frac = [&](int j) {
    if (!x) return 0.0;
    // For x in [0, 1] this is the distance to the nearer end, so 0.7 gives 0.3.
    return x[j] > 0.5 ? 1.0 - x[j] : x[j];
  };
  // Pass 1: equality and tight rows.
  for (int i = 0; i < m; ++i) {
    const int cls = rowClass[i];
    if (!(d->rowSense[i] == BB_SENSE_E || (d->rowFlags[i] & ROWF_TIGHT))) continue;
    if ((d->rowFlags[i] & kNoPriorityRow) || !pass1_class(cls)) continue;
    const bool setRow = cls == ROWCLASS_SETPACK || cls == ROWCLASS_SETPACK_COMP;
    const double g = cls == ROWCLASS_SETPACK_COMP ? -1.0 : 1.0;
    int nOpen = 0, nBase = 0, nLow = 0, nNeg = 0, nOther = 0;
    bool haveV = false;
    int v = 0;
    Best best;
    best.len = m + 1;
    std::vector<int> cands;
    for (const BbEntry &e : d->rowMatrix[i]) {
      const int j = e.index;
      const double a = e.value;
      if (lower[j] == upper[j] || a == 0.0) continue;
      if ((cls == 6 || cls == 23 || cls == 26) && std::fabs(a) > 1.5) continue;
      cands.push_back(j);
      ++nOpen;
      const int p = priority[j];
      if (p == base) ++nBase;
      else if (p == low) ++nLow;
      else if (p < 0) ++nNeg;
      else if (!haveV) {
        haveV = true;
        v = p;
        ++nOther;
      } else if (p == v) {
        ++nOther;
      }
      double f = frac(j);
      // In set rows f is the value of the literal instead: x, or 1 - x where the coefficient has
      // the negated sign, with signs reversed in the complemented class.
      if (setRow && x) f = g * a >= 0.0 ? x[j] : 1.0 - x[j];
      const double cj = std::fabs(cost(j));
      const long long rj = range(j);
      // A wider integer range wins outright, whatever the column's priority or coefficient. The
      // tests below only choose among columns of equal range.
      bool take = rj > best.range;
      if (!take) {
        if (!x) {
          take = (len[j] < best.len || (len[j] == best.len && cj > best.cost)) && p != low &&
                 std::fabs(a) == 1.0 && rj == best.range;
        } else {
          bool tie;
          // An f that is no smaller can still win within 1e-4, by a larger cost or, at equal cost,
          // a shorter column. In the other branch a smaller f alone is not enough: the column must
          // be shorter, or cost more within that margin.
          if (f >= best.f)
            tie = ((len[j] < best.len && cj == best.cost) || cj > best.cost) &&
                  std::fabs(f - best.f) < 1e-4;
          else
            tie = len[j] < best.len || (cj > best.cost && std::fabs(f - best.f) < 1e-4);
          take = tie && f > 1e-5 && p != low && std::fabs(a) == 1.0 && rj == best.range;
        }
      }
      if (take) {
        best.f = f;
        best.len = len[j];
        best.cost = cj;
        best.range = rj;
        best.col = j;
      }
    }
    if (nOther >= 1 && nOpen == nLow + nBase + nOther) {
      if (nNeg != 0) continue;
      // Levels the row: with base 0, priorities 0, 0, 5 become 5, 5, 5. Adding nOther to nBase
      // then makes the count test below hold, so the same row also gets its low column.
      for (int j : cands)
        if (priority[j] == base) priority[j] = v;
      nBase += nOther;
    }
    if (nNeg == 0 && nOpen == nLow + nBase && best.col >= 0) priority[best.col] = low;
  }
  // Pass 2: inequality rows over integers.
  for (int i = 0; i < m; ++i) {
    const int cls = rowClass[i];
    if (d->rowSense[i] == BB_SENSE_E || (d->rowFlags[i] & ROWF_TIGHT)) continue;
    if (cls != ROWCLASS_INT_GENERAL && cls != ROWCLASS_INT_UNIT) continue;
    int nCnt = 0, nBase = 0, nOther = 0, lastBase = -1, chosen = -1, v = 0;
    bool haveV = false, ended = false;
    double bestF = 0.0, bestCost = 0.0;
    for (const BbEntry &e : d->rowMatrix[i]) {
      const int j = e.index;
      if (lower[j] == upper[j] || e.value == 0.0) continue;
      const int p = priority[j];
      // A row that already has a column at low is dropped, so this pass does not push a second
      // one.
      if (p == low) {
        ended = true;
        break;
      }
      const int cc = d->colClass.empty() ? 0 : d->colClass[j];
      if (cc != COLCLASS_LOCK_UP && cc != COLCLASS_LOCK_DOWN) continue;
      ++nCnt;
      if (p == base) {
        ++nBase;
        lastBase = j;
      } else if (!haveV) {
        haveV = true;
        v = p;
        ++nOther;
      } else if (p == v) {
        ++nOther;
      }
      // Columns with other coefficients still count towards the row's shape but cannot be chosen.
      if (std::fabs(e.value) != 1.0) continue;
      const double cj = cost(j), f = frac(j);
      bool take = chosen < 0;
      if (!take) {
        if (!x)
          take = len[j] < len[chosen] || (len[j] == len[chosen] && std::fabs(cj) > std::fabs(bestCost));
        else
          take = f < bestF ||
                 (f == bestF && ((len[j] < len[chosen] && cj == bestCost) || cj > bestCost));
      }
      if (take) {
        chosen = j;
        bestF = f;
        bestCost = cj;
      }
    }
    if (ended || chosen < 0) continue;
    // The counted columns must share one priority, or be at most one base column among columns of
    // value v.
    const bool shape = (nBase < 2 && nCnt == nOther + nBase) || nBase == nCnt || nOther == nCnt;
    const bool integer = ip && ip->colToInt && ip->colToInt[chosen] >= 0;
    // A range above 1 leaves binaries out.
    if (shape && len[chosen] <= 2 && integer && range(chosen) > 1) {
      // The lone base column may be the chosen one, so low has to be written last. With counted
      // priorities 5, 5, 0 and base 0, the third rises to 5 and then the chosen column drops to
      // -1.
      if (nBase == 1 && nOther != 0 && lastBase >= 0) priority[lastBase] = v;
      priority[chosen] = low;
    }
  }
}
