// The pivot row of the dual simplex: rho = e_r^T B^-1 by one BTRAN, then
// alpha_j = rho^T a_j for every column that may enter (nonbasic and not fixed).
//
// The sparse form accumulates the row-wise product over the active part of the
// rows that rho touches and keeps the entries above the coefficient zero
// tolerance in the order first met.  The dense form keeps every nonzero entry
// in column order; it is computed in one of two ways:
//   - rho held dense with most of its entries in use: column by column over
//     the nonbasic columns (each a_j read once, no accumulator to clear);
//   - otherwise the row-wise product into the dense accumulator, which one
//     sweep over all columns packs and clears.
// With a dense rho both ways add the rows' terms in ascending row order (the
// column records are ordered by row), so their entries agree to the last bit.
// A packed rho keeps the row-wise product: its entries come in the order of the
// solve, and adding them in another order would change the last bits and with
// them the path of the method.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "simplex/dual_internal.h"

namespace {

// Share of the rows of a dense rho above which the column-wise product is used.
constexpr double kColumnWiseShare = 0.3;

bool in_active_part(int status) {
  return status == SPX_ATLO || status == SPX_ATUP || status == SPX_FREE;
}

// The bits of |v| as an unsigned integer.  For numbers that are not NaN the order of
// these integers is the order of the magnitudes.
inline std::uint64_t magnitude_bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b & 0x7fffffffffffffffULL;
}

struct PivotRowScope {
  SimplexWork *w;
  int n, m, nm, leave;
  bool fixedLeave;
  double tol, keepAbove;
};

// Column-wise product with a dense rho; entries of rho at or below the
// tolerance take no part.  Returns the number of entries packed.
int column_wise(const PivotRowScope &c, const SpxVector &rho, double *norm, int *nFixedLogicals) {
  SimplexWork *w = c.w;
  const double *rv = rho.values;
  const double tol = c.tol;
  double nrm = 0.0;
  for (int i = 0; i < c.m; ++i) {
    const double ri = rv[i];
    if (std::fabs(ri) > tol) {
      nrm += ri * ri;
      if (c.fixedLeave && w->panStatus[c.n + i] == SPX_FIXED) ++*nFixedLogicals;
    }
  }
  *norm = nrm;
  const int *st = w->panStatus;
  const int *cstart = w->paiColStart, *ccount = w->panColCount, *cidx = w->paiColIndex;
  const double *cval = w->padColValue;
  SpxVector &row = w->vecPivRow;
  int *pat = row.indices;
  double *val = row.values;
  int kept = 0;
  for (int j = 0; j < c.nm; ++j) {
    const int s = st[j];
    double v;
    if (in_active_part(s)) {
      v = 0.0;
      const int beg = cstart[j], end = beg + ccount[j];
      for (int p = beg; p < end; ++p) {
        const double ri = rv[cidx[p]];
        if (std::fabs(ri) > tol) v += cval[p] * ri;
      }
    } else if (j == c.leave) {
      v = 1.0;
    } else if (c.fixedLeave && j >= c.n && s == SPX_FIXED && std::fabs(rv[j - c.n]) > tol) {
      v = rv[j - c.n];
    } else {
      continue;
    }
    if (v != 0.0 && std::fabs(v) > c.keepAbove) {
      pat[kept] = j;
      val[kept] = v;
      ++kept;
    }
  }
  return kept;
}

}  // namespace

int spx_dual_pivot_row(SimplexWork *w, int *nFixedLogicals) {
  SpxVector &in = w->vecWork;
  in.count = 1;
  in.indices[0] = w->pivi;
  in.values[0] = 1.0;
  spx_btran(w, &in, &w->vecBinvi);
  in.count = 0;
  spx_dual_row_product(w, nFixedLogicals);
  return 0;
}

void spx_dual_row_product(SimplexWork *w, int *nFixedLogicals) {
  const int n = w->n, m = w->m, nm = n + m;
  const int leave = w->paiHead[w->pivi];
  const SpxVector &rho = w->vecBinvi;
  double norm = 0.0;
  *nFixedLogicals = 0;
  const double tol = w->dAijZeroTol;
  const bool rhoDense = rho.count < 0;
  const bool useDense =
      rhoDense || rho.count == 0 ||
      static_cast<double>(n) * m <= 3.0 * rho.count * (static_cast<double>(w->nNonzStruct) + m);
  const bool fixedLeave = leave < n && w->padLower[leave] == w->padUpper[leave];
  SpxVector &row = w->vecPivRow;
  double *acc = w->padAccum;
  int *mark = w->paiMark;
  // Mode 3 drops the entries at or below the tolerance of the dense form.
  const PivotRowScope scope{w, n, m, nm, leave, fixedLeave, tol, w->nDphase == 3 ? tol : 0.0};

  int *pat = row.indices;
  int kept = 0;
  if (!useDense) {
    int np = 0;
    auto add = [&](int j, double v) {
      if (!mark[j]) {
        mark[j] = 1;
        pat[np++] = j;
      }
      acc[j] += v;
    };
    for (int k = 0; k < rho.count; ++k) {
      const int i = rho.indices[k];
      const double ri = rho.values[k];
      norm += ri * ri;
      const int beg = w->paiRowStart[i], end = beg + w->panRowActive[i];
      for (int p = beg; p < end; ++p) add(w->paiRowIndex[p], w->padRowValue[p] * ri);
      if (fixedLeave && w->panStatus[n + i] == SPX_FIXED) {
        add(n + i, ri);
        ++*nFixedLogicals;
      }
    }
    add(leave, 0.0);
    acc[leave] = 1.0;
    for (int q = 0; q < np; ++q) {
      const int j = pat[q];
      const double v = acc[j];
      acc[j] = 0.0;
      mark[j] = 0;
      if (std::fabs(v) > tol) {
        pat[kept] = j;
        row.values[kept] = v;
        ++kept;
      }
    }
  } else {
    int used = 0;
    if (rhoDense)
      for (int i = 0; i < m; ++i) used += std::fabs(rho.values[i]) > tol;
    if (rhoDense && used > kColumnWiseShare * m) {
      kept = column_wise(scope, rho, &norm, nFixedLogicals);
    } else {
      long long touched = 0;  // entries added: at least the nonzeros of the result
      auto add_row = [&](int i, double ri) {
        norm += ri * ri;
        const int beg = w->paiRowStart[i], end = beg + w->panRowActive[i];
        touched += end - beg;
        for (int p = beg; p < end; ++p) acc[w->paiRowIndex[p]] += w->padRowValue[p] * ri;
        if (fixedLeave && w->panStatus[n + i] == SPX_FIXED) {
          acc[n + i] += ri;
          ++*nFixedLogicals;
        }
      };
      if (rhoDense) {
        for (int i = 0; i < m; ++i)
          if (std::fabs(rho.values[i]) > tol) add_row(i, rho.values[i]);
      } else {
        for (int k = 0; k < rho.count; ++k) add_row(rho.indices[k], rho.values[k]);
      }
      acc[leave] = 1.0;
      // One sweep packs the accumulator in column order and clears it.  When the
      // terms added are many against the columns, a large share of them is
      // nonzero in no order a branch could follow: then every column is written
      // at the next free place and kept only when nonzero (above the tolerance in
      // mode 3); the vector has room for n + m + 1 entries.  Otherwise most
      // columns are zero and the plain test is cheaper.
      double *val = row.values;
      const double above = scope.keepAbove;
      if (touched > nm / 2) {
        // v is kept when bits(above) < bits(|v|) <= bits(infinity), the same as
        // v != 0 and |v| > above (a NaN is dropped by both): one unsigned range test
        // on the bits.
        const std::uint64_t low = magnitude_bits(above) + 1;
        const std::uint64_t span = 0x7ff0000000000000ULL - magnitude_bits(above);
        for (int j = 0; j < nm; ++j) {
          const double v = acc[j];
          acc[j] = 0.0;
          pat[kept] = j;
          val[kept] = v;
          kept += magnitude_bits(v) - low < span;
        }
      } else {
        for (int j = 0; j < nm; ++j) {
          const double v = acc[j];
          if (v == 0.0) continue;
          acc[j] = 0.0;
          if (std::fabs(v) > above) {
            pat[kept] = j;
            val[kept] = v;
            ++kept;
          }
        }
      }
    }
  }
  row.count = kept;

  // Mode 3: the signs under which only negative entries limit the step.
  if (w->nDphase == 3) {
    const int flipSide = w->nLeaveDir == 0 ? SPX_ATUP : SPX_ATLO;
    for (int k = 0; k < row.count; ++k) {
      const int s = w->panStatus[row.indices[k]];
      double &a = row.values[k];
      if (s == flipSide)
        a = -a;
      else if (s == SPX_FREE)
        a = -std::fabs(a);
    }
  }
  if (useDense)
    ++row.nDenseSolves;
  else
    ++row.nSparseSolves;
  w->dBetaR = norm;
}
