// Devex pricing of the primal method: reference weights approximate the steepest-edge
// norms; the entering variable comes from a band of candidates whose scores d^2 / w lie
// in the top power-of-two range.
#include <cmath>

#include "simplex/primal.h"

namespace {

// A column is attractive when moving off its bound lowers the objective: up from the lower bound
// with d < 0, or down from the upper with d > 0. Basic and fixed columns never pass.
bool bounded_candidate(int st, double d, double ceps) {
  return (st == SPX_ATLO && d < -ceps) || (st == SPX_ATUP && d > ceps);
}

double score(const SimplexWork *w, int j) {
  const double d = w->padDj[j];
  // The floor keeps the division defined for a zero weight, the value that a reset gives basic
  // columns.
  const double wt = w->padDevex[j] > 1e-12 ? w->padDevex[j] : 1e-12;
  return d * d / wt;
}

// Largest k with t[k] < s.
int level_of(const SimplexWork *w, double s) {
  // The thresholds must ascend. With t[5] = 1, t[6] = 2 and t[7] = 4, a score of 3 gives level 6
  // and a score of exactly 2 gives 5. The cap at 58 keeps the callers' read of t[level + 1] at
  // index 59 or below.
  int k = 0;
  while (k < 58 && w->padThresh[k + 1] < s) ++k;
  return k;
}

// Expects a band that is already filled and leaves its choice in nDevexPreset, or -1 if no member
// qualifies. Free columns compete by |d| and bounded ones by score, so the two winners are
// compared only at the end.
void choose_from_band(SimplexWork *w) {
  int bestj = -1, freej = -1;
  double bestScore = 0.0, freeVal = 0.0;
  const double ceps = w->dOptTol;
  for (int k = 0; k < w->nBandCount; ++k) {
    const int j = w->paiCand[k];
    const int st = w->panStatus[j];
    const double d = w->padDj[j];
    if (st == SPX_FREE) {
      if (std::fabs(d) > ceps && std::fabs(d) > freeVal) {
        freeVal = std::fabs(d);
        freej = j;
      }
    } else if (bounded_candidate(st, d, ceps)) {
      const double s = score(w, j);
      if (bestj < 0 || s > bestScore) {
        bestScore = s;
        bestj = j;
      }
    }
  }
  w->nDevexPreset = bestj;
  if (freej >= 0) {
    // A free column wins unless it is weak on both counts. With bestScore = 50 and freeVal = 0.3
    // the bounded column stays if nPinfCount is 0, as 0.3 <= 0.5; with a nonzero count and a small
    // tolerance the free one is taken, as 0.3 > 1e-4.
    const bool keepBounded = bestj >= 0 && freeVal <= bestScore / 100.0 &&
                             (w->nPinfCount == 0 || freeVal <= std::max(ceps, 1e-4));
    if (!keepBounded) w->nDevexPreset = freej;
  }
}

}  // namespace

// Makes the current nonbasic columns the reference set. The zero given to basic columns matters
// later: spx_devex_update_weights counts only basic columns with a positive weight.
void spx_devex_reset_weights(SimplexWork *w) {
  const int nm = w->n + w->m;
  for (int j = 0; j < nm; ++j) w->padDevex[j] = w->panStatus[j] >= 0 ? 0.0 : 1.0;
}

void spx_devex_choose(SimplexWork *w) {
  const int nm = w->n + w->m;
  const double ceps = w->dOptTol;
  w->nDevexLevel = 0;
  w->nBandCount = 0;
  bool freeSeen = false;
  int *band = w->paiCand;
  for (int j = 0; j < nm; ++j) {
    const int st = w->panStatus[j];
    const double d = w->padDj[j];
    if (st == SPX_FREE && std::fabs(d) > ceps) {
      // The first free candidate lifts the level to 58 and drops the bounded columns gathered so
      // far; after that a bounded column needs a score above t[58] to join.
      if (!freeSeen) {
        freeSeen = true;
        w->nDevexLevel = 58;
        w->nBandCount = 0;
      }
      band[w->nBandCount++] = j;
    } else if (bounded_candidate(st, d, ceps)) {
      const double s = score(w, j);
      if (s <= w->padThresh[w->nDevexLevel]) continue;
      // A score at or above the upper threshold opens a higher band, and the members so far, all
      // scoring lower, are discarded.
      if (s >= w->padThresh[w->nDevexLevel + 1]) {
        w->nDevexLevel = level_of(w, s);
        w->nBandCount = 0;
      }
      band[w->nBandCount++] = j;
    }
  }
  w->nDevexPreset = -1;
  if (w->nBandCount > 0) choose_from_band(w);
}

// Consumes vecPivRow: its entries are subtracted from the reduced costs unscaled, so they must
// already be the changes in d, and its count is zeroed afterwards. Columns that changed are
// collected apart from the old band and merged at the end.
void spx_devex_update_choose(SimplexWork *w) {
  const int m = w->m, n = w->n, nm = n + m;
  const double ceps = w->dOptTol;
  const double delta = 10.0 * w->dAijZeroTol;
  int *change = w->paiWork2;
  int *onList = w->paiMark;
  int nChange = 0;
  w->nDevexWork += 40;
  SpxVector *row = &w->vecPivRow;
  auto apply = [&](int j, double v) {
    w->padDj[j] -= v;
    if (std::fabs(v) <= delta) return;
    const int st = w->panStatus[j];
    const double d = w->padDj[j];
    if (onList[j]) return;
    if (st == SPX_FREE && std::fabs(d) > ceps) {
      change[nChange++] = j;
      onList[j] = 1;
    } else if (bounded_candidate(st, d, ceps)) {
      const double s = score(w, j);
      if (s <= w->padThresh[w->nDevexLevel]) return;
      if (s >= w->padThresh[w->nDevexLevel + 1]) {
        w->nDevexLevel = level_of(w, s);
        // The marks must go before the list is forgotten: paiMark is shared with spx_row_product,
        // which relies on finding it all zero.
        for (int k = 0; k < nChange; ++k) onList[change[k]] = 0;
        nChange = 0;
        w->nBandCount = 0;
      }
      change[nChange++] = j;
      onList[j] = 1;
    }
  };
  if (row->count < 0) {
    for (int j = 0; j < nm; ++j) {
      const double v = row->values[j];
      if (std::fabs(v) > delta) {
        ++w->nDevexWork;
        apply(j, v);
      }
    }
  } else {
    w->nDevexWork += row->count;
    for (int k = 0; k < row->count; ++k) apply(row->indices[k], row->values[k]);
  }
  row->count = 0;
  // Each call costs 40 plus the row entries handled. For m = 100 and n = 200 the limit is 6000, so
  // calls with 60 sparse entries reach the reset on the 61st. The rescan then replaces the band,
  // as every score has changed with the weights.
  if (w->nDevexWork > 10 * (4 * m + n)) {
    for (int k = 0; k < nChange; ++k) onList[change[k]] = 0;
    spx_devex_reset_weights(w);
    w->nDevexWork = 0;
    spx_devex_choose(w);
    w->nDualState = 1;
    return;
  }
  // Keep the band members that are still candidates, then add the changed ones.
  int kept = 0;
  int *band = w->paiCand;
  for (int k = 0; k < w->nBandCount; ++k) {
    const int j = band[k];
    // Marked columns come back from the change list below; keeping them here as well would enter
    // them twice.
    if (onList[j]) continue;
    const int st = w->panStatus[j];
    const double d = w->padDj[j];
    if ((st == SPX_FREE && std::fabs(d) > ceps) ||
        (bounded_candidate(st, d, ceps) && score(w, j) > w->padThresh[w->nDevexLevel]))
      band[kept++] = j;
  }
  for (int k = 0; k < nChange; ++k) {
    band[kept++] = change[k];
    onList[change[k]] = 0;
  }
  w->nBandCount = kept;
  // Candidates below the current level were never stored, so an empty band does not prove that
  // none exist. Only the full scan can settle that.
  if (kept == 0)
    spx_devex_choose(w);
  else
    choose_from_band(w);
  w->nDualState = 1;
}

void spx_row_product(SimplexWork *w, const LuVector *v) {
  const int m = w->m, n = w->n, nm = n + m;
  SpxVector *row = &w->vecPivRow;
  const double tol = w->dAijZeroTol;
  const long long k = v->count < 0 ? m : v->count;
  // The right side estimates the entries touched: k rows of average length nNonzAll / m, dense
  // once three times that reaches n. For n = 1000, m = 500 and 5000 nonzeros this happens from k =
  // 34. The 64-bit arithmetic keeps the products from overflowing int.
  const bool dense = v->count < 0 || static_cast<long long>(n) * m <= 3LL * w->nNonzAll * k;
  if (dense) {
    double *r = row->values;
    for (int j = 0; j < nm; ++j) r[j] = 0.0;
    auto addRow = [&](int i, double vi) {
      for (int t = w->paiRowStart[i], e = t + w->panRowCount[i]; t < e; ++t)
        r[w->paiRowIndex[t]] += vi * w->padRowValue[t];
    };
    if (v->count < 0) {
      for (int i = 0; i < m; ++i)
        if (std::fabs(v->values[i]) > tol) addRow(i, v->values[i]);
    } else {
      for (int q = 0; q < v->count; ++q) addRow(v->indices[q], v->values[q]);
    }
    // A count of -1 marks values as indexed by column; otherwise values[k] belongs to indices[k].
    // The dense form keeps tiny sums, so readers have to filter them.
    row->count = -1;
    return;
  }
  int *mark = w->paiMark;
  double *acc = w->padAccum;
  int cnt = 0;
  int *pat = row->indices;
  for (int q = 0; q < v->count; ++q) {
    const int i = v->indices[q];
    const double vi = v->values[q];
    for (int t = w->paiRowStart[i], e = t + w->panRowCount[i]; t < e; ++t) {
      const int j = w->paiRowIndex[t];
      // A separate mark is needed because a sum can cancel to 0 midway, and testing acc[j] would
      // then list the column twice.
      if (!mark[j]) {
        mark[j] = 1;
        pat[cnt++] = j;
      }
      acc[j] += vi * w->padRowValue[t];
    }
  }
  int kept = 0;
  for (int q = 0; q < cnt; ++q) {
    const int j = pat[q];
    const double a = acc[j];
    // Both work arrays return to zero here, including entries that are dropped, since the next
    // call adds onto them.
    acc[j] = 0.0;
    mark[j] = 0;
    if (std::fabs(a) > tol) {
      pat[kept] = j;
      row->values[kept] = a;
      ++kept;
    }
  }
  row->count = kept;
}

void spx_devex_update_weights(SimplexWork *w) {
  const int m = w->m;
  const int r = w->pivi;
  if (r < 0 || r >= m) return;
  // Row r of the inverse of the basis before the change.
  SpxVector *unit = &w->vecWork;
  unit->count = 1;
  unit->indices[0] = r;
  unit->values[0] = 1.0;
  SpxVector *rho = &w->vecBinvi;
  spx_btran_auto(w, unit, rho);
  unit->count = 0;
  spx_row_product(w, rho);
  const double ar = w->dPivot;
  const double tol = w->dAijZeroTol;
  // The pivot row's own share enters here, and only if the leaving variable carries a positive
  // weight.
  double gamma = (w->nLeaving >= 0 && w->padDevex[w->nLeaving] > 0.0) ? 1.0 + ar * ar : 1.0;
  const SpxVector *col = &w->vecPivCol;
  if (col->count < 0) {
    for (int i = 0; i < m; ++i) {
      const double a = col->values[i];
      if (i != r && std::fabs(a) > tol && w->padDevex[w->paiHead[i]] > 0.0) gamma += a * a;
    }
  } else {
    for (int k = 0; k < col->count; ++k) {
      const int i = col->indices[k];
      if (w->padDevex[w->paiHead[i]] > 0.0) gamma += col->values[k] * col->values[k];
    }
  }
  const double beta = gamma / (ar * ar);
  SpxVector *row = &w->vecPivRow;
  const int nm = w->n + m;
  if (row->count < 0) {
    for (int j = 0; j < nm; ++j) {
      const double a = row->values[j];
      // Weights only grow here. The leaving column has entry 1 in this row, so with ar = 2 and
      // gamma = 5 it gets at least 5 / 4 + 1 = 2.25.
      if (std::fabs(a) > tol) w->padDevex[j] = std::max(w->padDevex[j], beta * a * a + 1.0);
    }
  } else {
    for (int k = 0; k < row->count; ++k) {
      const double a = row->values[k];
      const int j = row->indices[k];
      if (std::fabs(a) > tol) w->padDevex[j] = std::max(w->padDevex[j], beta * a * a + 1.0);
    }
  }
  // Has to follow the loops, which also raise the entering column's weight through its entry in
  // the row.
  if (w->pivj >= 0) w->padDevex[w->pivj] = 1.0;
}
