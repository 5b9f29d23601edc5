// Starting basis of the primal simplex: a given basis made consistent with the bounds,
// or a crash from the slack basis that moves bounded columns to their upper bounds
// where that lowers the infeasibility, and covers equality rows with column
// singletons and a triangular crash.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "simplex/simplex.h"

// Comparison callback in the form qsort takes: both pointers must address doubles, and smaller
// values sort first. Comparing rather than subtracting keeps the sign of differences below 1,
// which a conversion to int would lose.
int spx_compare_keys(const void *a, const void *b) {
  const double x = *static_cast<const double *>(a), y = *static_cast<const double *>(b);
  return x > y ? 1 : (x < y ? -1 : 0);
}

namespace {

// Reads the variable from paiHead[p], so the head entry has to be in place before the call. The
// code depends on the lower bound alone: a variable with only a finite upper bound gets 'F'.
void set_range_and_code(SimplexWork *w, int p) {
  const int j = w->paiHead[p];
  const double lo = w->padLower[j], up = w->padUpper[j];
  w->padRange[p] = spx_basic_range(lo, up, w->dInf);
  w->pachCode[p] = lo > -w->dInf ? 'N' : 'F';
}

// Equal bounds take precedence, and a boxed column starts at its lower bound, which is what makes
// it a candidate for the upper-bound step of crash_cold.
int nonbasic_status(const SimplexWork *w, int j) {
  const double lo = w->padLower[j], up = w->padUpper[j], inf = w->dInf;
  if (lo == up) return SPX_FIXED;
  if (lo > -inf) return SPX_ATLO;
  if (up < inf) return SPX_ATUP;
  return SPX_FREE;
}

// In panStatus a value of 0 or more is a basis position and a negative one a nonbasic code. Of a
// basic entry in the given basis only the sign counts; positions are dealt out anew in column
// order, so basic columns 2, 5 and 7 get positions 0, 1 and 2.
void crash_given(SimplexWork *w, const int *basis) {
  const int n = w->n, m = w->m, nm = n + m;
  const double inf = w->dInf;
  w->nColdStart = 0;
  int k = 0;
  for (int j = 0; j < nm; ++j) {
    const int s = basis[j];
    const double lo = w->padLower[j], up = w->padUpper[j];
    if (s < 0) {
      if (lo == up)
        w->panStatus[j] = SPX_FIXED;
      else if (lo > -inf || up < inf)
        w->panStatus[j] = (s == SPX_ATUP && up >= inf) ? SPX_ATLO
                          : (s == SPX_ATLO && lo <= -inf) ? SPX_ATUP
                          : (s == SPX_ATLO || s == SPX_ATUP) ? s
                                                             : nonbasic_status(w, j);
      else
        w->panStatus[j] = SPX_FREE;
    } else if (k < m) {
      w->panStatus[j] = k;
      w->paiHead[k] = j;
      ++k;
    } else {
      // All m positions are taken, so a surplus basic entry becomes nonbasic.
      w->panStatus[j] = nonbasic_status(w, j);
    }
  }
  // Positions left open by a short basis take nonbasic logicals; the factorisation
  // repairs whatever singularity that leaves.
  for (int i = 0; i < m && k < m; ++i) {
    const int j = n + i;
    // This always fills the basis: k basic variables include at most k logicals, so at least m - k
    // logicals are still nonbasic.
    if (w->panStatus[j] < 0) {
      w->panStatus[j] = k;
      w->paiHead[k] = j;
      ++k;
    }
  }
  for (int p = 0; p < m; ++p) set_range_and_code(w, p);
}

// Infeasibility of a basic value s of a variable with lower bound lo and range R.
double infeas(double s, double lo, double range, double inf) {
  // Here lo only tells whether there is a lower side; the value itself is measured against 0 and
  // range. With range 4, s = 6 gives 2 and s = -3 gives 3.
  if (lo > -inf && s < 0.0) return -s;
  if (spx_range_finite(range, inf) && s > range) return s - range;
  return 0.0;
}

void crash_cold(SimplexWork *w) {
  const int n = w->n, m = w->m;
  const double inf = w->dInf;
  w->nColdStart = 1;
  double *v = w->padXB;  // residuals b - A x of the rows
  for (int j = 0; j < n; ++j) w->panStatus[j] = nonbasic_status(w, j);
  for (int i = 0; i < m; ++i) {
    w->panStatus[n + i] = i;
    w->paiHead[i] = n + i;
    set_range_and_code(w, i);
    v[i] = w->padRhs[i];
  }
  for (int j = 0; j < n; ++j) {
    const int s = w->panStatus[j];
    if (s != SPX_ATLO && s != SPX_FIXED) continue;
    const double lo = w->padLower[j];
    if (lo == 0.0) continue;
    for (int q = w->paiColStart[j], e = q + w->panColCount[j]; q < e; ++q)
      v[w->paiColIndex[q]] -= w->padColValue[q] * lo;
  }
  // The slack of row i has coefficient e_i, so its value is e_i v_i.
  auto slack_sign = [&](int i) { return w->padColValue[w->paiColStart[n + i]]; };

  // Columns to their upper bounds where that lowers the infeasibility.
  std::vector<int> cand;
  std::vector<double> key;
  for (int j = 0; j < n; ++j) {
    if (w->panStatus[j] == SPX_ATLO && w->padUpper[j] < inf && w->padLower[j] != w->padUpper[j])
      cand.push_back(j);
  }
  key.resize(static_cast<std::size_t>(n) + 1);
  // The key is the cost change of going to the upper bound, indexed by column: cost -3 over a span
  // of 4 gives -12. Ascending order lets the moves that save most go first.
  for (int j : cand) key[j] = (w->padUpper[j] - w->padLower[j]) * w->padCost[j];
  std::sort(cand.begin(), cand.end(), [&](int a, int b) { return key[a] < key[b]; });
  for (int j : cand) {
    const double R = w->padUpper[j] - w->padLower[j];
    const int beg = w->paiColStart[j], cnt = w->panColCount[j];
    if (cnt == 0) {
      if (w->padCost[j] < 0.0) w->panStatus[j] = SPX_ATUP;
      continue;
    }
    double gain = 0.0;
    for (int q = beg; q < beg + cnt; ++q) {
      const int i = w->paiColIndex[q];
      // Every head is still a slack here, so this step has to run before the singleton crash,
      // which replaces heads.
      const int h = w->paiHead[i];
      const double e = slack_sign(i);
      const double before = e * v[i];
      const double after = e * (v[i] - w->padColValue[q] * R);
      // For a slack with coefficient 1, lower bound 0 and infinite range, v = -6, a = -2 and R = 2
      // take the infeasibility from 6 to 2, a gain of 4.
      gain += infeas(before, w->padLower[h], w->padRange[i], inf) -
              infeas(after, w->padLower[h], w->padRange[i], inf);
    }
    if (gain > 0.0 || (gain == 0.0 && w->padCost[j] < 0.0)) {
      w->panStatus[j] = SPX_ATUP;
      // The residuals change at once, so later candidates are judged with this move in place.
      for (int q = beg; q < beg + cnt; ++q) v[w->paiColIndex[q]] -= w->padColValue[q] * R;
    }
  }

  // Column singletons for the equality rows.
  for (int pass = 0; pass < 2; ++pass) {
    for (int j = 0; j < n; ++j) {
      if (w->panColCount[j] != 1 || w->padUpper[j] < inf || w->panStatus[j] >= 0) continue;
      const int q = w->paiColStart[j];
      const int r = w->paiColIndex[q];
      if (w->padRange[r] != 0.0) continue;
      w->nColdStart = 0;
      const double a = w->padColValue[q];
      const bool freeCol = w->padLower[j] <= -inf;
      // Made basic, the column takes its lower bound plus v[r] / a. The first pass accepts it only
      // if that does not fall below the bound: a = -2 and v = -6 put it 3 above. The second pass
      // takes either sign for the rows still left.
      if (pass == 0 && !(freeCol || (a > 0.0 && v[r] >= 0.0) || (a < 0.0 && v[r] <= 0.0))) continue;
      const int slack = w->paiHead[r];
      w->panStatus[slack] = SPX_FIXED;
      w->panStatus[j] = r;
      w->paiHead[r] = j;
      w->pachCode[r] = freeCol ? 'F' : 'N';
      // The column has no finite upper bound, hence the infinite range, which also makes the
      // range-0 test turn away later singletons of row r.
      w->padRange[r] = inf;
    }
  }

  // Triangular crash for the equality rows still covered by their fixed slack.
  if (!w->paiRowStart) return;
  std::vector<int> uncovered(static_cast<std::size_t>(n), 0);
  std::vector<char> covered(static_cast<std::size_t>(m), 1);
  for (int i = 0; i < m; ++i) covered[i] = w->padRange[i] == 0.0 && w->paiHead[i] >= n ? 0 : 1;
  std::vector<std::vector<int>> byLength(10);
  for (int j = n - 1; j >= 0; --j) {
    const int cnt = w->panColCount[j];
    if (w->panStatus[j] >= 0 || w->panStatus[j] == SPX_FIXED || cnt >= 10 || cnt < 1) continue;
    int u = 0;
    for (int q = w->paiColStart[j], e = q + cnt; q < e; ++q) u += covered[w->paiColIndex[q]] ? 0 : 1;
    if (u < 1) continue;
    uncovered[j] = u;
    byLength[cnt].push_back(j);
  }
  for (int L = 1; L <= 9; ++L) {
    // Short columns go first, and within one length those with few open rows: for L = 3 the rounds
    // admit up to 1, 2 and 3. The counts are read live, as each placement lowers them.
    for (int k = 0; k < L; ++k) {
      for (int j : byLength[L]) {
        const int u = uncovered[j];
        if (u < 1 || u > k + 1 || w->panStatus[j] >= 0) continue;
        int best = -1;
        double bestAbs = 0.0;
        for (int q = w->paiColStart[j], e = q + L; q < e; ++q) {
          const int i = w->paiColIndex[q];
          if (covered[i]) continue;
          const double a = std::fabs(w->padColValue[q]);
          if (a > bestAbs) {
            bestAbs = a;
            best = i;
          }
        }
        if (best < 0) continue;
        const int slack = w->paiHead[best];
        w->panStatus[slack] = SPX_FIXED;
        w->panStatus[j] = best;
        w->paiHead[best] = j;
        w->pachCode[best] = w->padLower[j] <= -inf ? 'F' : 'N';
        w->padRange[best] = spx_basic_range(w->padLower[j], w->padUpper[j], inf);
        w->nColdStart = 0;
        // Closes every open row of the column, not just its pivot row. A later column therefore
        // pivots in a row where no earlier one has an entry, which keeps the chosen columns
        // triangular. The other closed rows keep their slacks.
        for (int q = w->paiColStart[j], e = q + L; q < e; ++q) {
          const int i = w->paiColIndex[q];
          if (covered[i]) continue;
          covered[i] = 1;
          for (int t = w->paiRowStart[i], te = t + w->panRowCount[i]; t < te; ++t) {
            const int c = w->paiRowIndex[t];
            if (c < n && uncovered[c] > 0) --uncovered[c];
          }
        }
      }
    }
  }
}

}  // namespace

// A null basis selects the cold crash; otherwise basis must hold n + m entries, logicals last.
void spx_crash_basis(SimplexWork *w, const int *basis) {
  try {
    if (basis)
      crash_given(w, basis);
    else
      crash_cold(w);
  } catch (const std::bad_alloc &) {
    // The basis built so far stands; weights start cold.
    w->nColdStart = 1;
  }
}
