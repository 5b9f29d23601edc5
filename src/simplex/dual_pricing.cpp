// The pricing state of the dual simplex: row pricing states, the candidate-row
// list sorted by score, the dual pricing weights (dual steepest edge or a
// cheaper rule), the basic values the scores come from, and the objectives and
// infeasibility counts after each fresh factor.
//
// The score of an infeasible row is delta^2 / w.  The candidate list is kept
// sorted by score, largest first; a pivot reclassifies only the rows it touches
// (a touched infeasible row leaves the list as state '2' until the next
// refresh), so one pivot costs time in the entries of the pivot column, not in
// m.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "simplex/dual_internal.h"

namespace {

// Heap sort of list[0 .. k) by score, largest first: a min-heap is built and
// its root is repeatedly swapped to the end.
void sift_down(int *list, int k, int at, const double *score) {
  const int item = list[at];
  const double s = score[item];
  for (;;) {
    int child = 2 * at + 1;
    if (child >= k) break;
    if (child + 1 < k && score[list[child + 1]] < score[list[child]]) ++child;
    if (score[list[child]] >= s) break;
    list[at] = list[child];
    at = child;
  }
  list[at] = item;
}

void heap_sort_desc(int *list, int k, const double *score) {
  for (int i = k / 2 - 1; i >= 0; --i) sift_down(list, k, i, score);
  for (int end = k - 1; end > 0; --end) {
    std::swap(list[0], list[end]);
    sift_down(list, end, 0, score);
  }
}

inline double row_score(const SimplexWork *w, int i, double delta) {
  const double wt = w->padDualWeight[i];
  return delta * delta / (wt > 0.0 ? wt : 1.0);
}

// The m values of a solve result (dense or packed) into dst.
void to_dense(const SpxVector &v, double *dst, int m) {
  if (v.count < 0) {
    std::memcpy(dst, v.values, sizeof(double) * static_cast<std::size_t>(m));
  } else {
    std::memset(dst, 0, sizeof(double) * static_cast<std::size_t>(m));
    for (int k = 0; k < v.count; ++k) dst[v.indices[k]] = v.values[k];
  }
}

// Phase-1 values v = B^-1 (sum of the columns of the negative list minus those
// of the positive list), one dense FTRAN.
void compute_phase1_values(SimplexWork *w) {
  const int m = w->m;
  double *r = w->vecWork.values;
  std::memset(r, 0, sizeof(double) * static_cast<std::size_t>(m));
  for (int pass = 0; pass < 2; ++pass) {
    const SpxVector &list = pass == 0 ? w->vecCol1 : w->vecCol2;
    const double sign = pass == 0 ? 1.0 : -1.0;
    for (int k = 0; k < list.count; ++k) {
      const int j = list.indices[k];
      if (j < 0) continue;
      const int beg = w->paiColStart[j], end = beg + w->panColCount[j];
      for (int q = beg; q < end; ++q) r[w->paiColIndex[q]] += sign * w->padColValue[q];
    }
  }
  w->vecWork.count = -1;
  spx_ftran(w, &w->vecWork, &w->vecRow2, 0);
  to_dense(w->vecRow2, w->padPhase1, m);
}

// Exact dual steepest-edge weights: w_i = ||e_i^T B^-1||^2, one BTRAN per row.
void exact_weights(SimplexWork *w) {
  const int m = w->m;
  for (int i = 0; i < m; ++i) {
    w->vecWork.count = 1;
    w->vecWork.indices[0] = i;
    w->vecWork.values[0] = 1.0;
    spx_btran(w, &w->vecWork, &w->vecRow2);
    const SpxVector &r = w->vecRow2;
    double s = 0.0;
    if (r.count < 0) {
      for (int k = 0; k < m; ++k) s += r.values[k] * r.values[k];
    } else {
      for (int k = 0; k < r.count; ++k) s += r.values[k] * r.values[k];
    }
    w->padDualWeight[i] = std::max(s, 1e-8);
  }
  w->vecWork.count = 0;
}

// Gives a row touched by a pivot its state anew: '2' (and one off the candidate
// counter) when infeasible, '1' otherwise, without a branch on the outcome.  Under
// full pricing (dense selection) the state only tells rejected rows from the others
// and the counter is not read, so the row just stops being rejected.
inline void reclassify(SimplexWork *w, int i, bool listed) {
  if (!listed) {
    w->pachCode[i] = '1';
    return;
  }
  const int infeasible = dual_row_measure(w, i) > 0.0;
  w->pachCode[i] = static_cast<char>('1' + infeasible);
  w->nCandCounter -= infeasible;
}

}  // namespace

int spx_dual_list_build(SimplexWork *w) {
  const int m = w->m;
  double *score = w->padAccum;
  int *list = w->paiCandRows;
  int k = 0;
  for (int i = 0; i < m; ++i) {
    if (w->pachCode[i] == '3') continue;
    const double delta = dual_row_measure(w, i);
    if (delta > 0.0) {
      w->pachCode[i] = '0';
      score[i] = row_score(w, i, delta);
      list[k++] = i;
    } else {
      w->pachCode[i] = '1';
    }
  }
  heap_sort_desc(list, k, score);
  for (int q = 0; q < k; ++q) score[list[q]] = 0.0;
  w->nCandCount = k;
  return k;
}

int spx_dual_list_refresh(SimplexWork *w) {
  const int m = w->m;
  double *score = w->padAccum;
  int *list = w->paiCandRows;
  int *tail = w->paiRowWork;
  // 1. States and scores.
  for (int i = 0; i < m; ++i) {
    const char s = w->pachCode[i];
    if (s == '3') continue;
    const double delta = dual_row_measure(w, i);
    if (delta > 0.0) {
      score[i] = row_score(w, i, delta);
      if (s != '0') w->pachCode[i] = '2';
    } else {
      w->pachCode[i] = '1';
    }
  }
  // 2. Keep the old members still listed while their scores do not increase.
  int kept = 0, nt = 0;
  double last = 0.0;
  for (int q = 0; q < w->nCandCount; ++q) {
    const int i = list[q];
    if (w->pachCode[i] != '0') continue;
    if (kept > 0 && score[i] > last) {
      tail[nt++] = i;
      continue;
    }
    list[kept++] = i;
    last = score[i];
  }
  for (int i = 0; i < m; ++i) {
    if (w->pachCode[i] == '2') {
      w->pachCode[i] = '0';
      tail[nt++] = i;
    }
  }
  // 3. Sort the tail and merge it into the kept prefix, from the back.
  heap_sort_desc(tail, nt, score);
  int a = kept - 1, b = nt - 1, out = kept + nt - 1;
  while (b >= 0) {
    if (a >= 0 && score[list[a]] < score[tail[b]])
      list[out--] = list[a--];
    else
      list[out--] = tail[b--];
  }
  const int k = kept + nt;
  for (int q = 0; q < k; ++q) score[list[q]] = 0.0;
  w->nCandCount = k;
  return k;
}

void spx_dual_pricing_init(SimplexWork *w) {
  const int m = w->m;
  const int mode = w->nDphase;
  const bool primalRule = mode == 2 || mode == 3;
  spx_dual_position_bounds(w);

  // 1. Dense selection for problems whose pivot columns are dense.
  if (w->nDpickrow == 0 && 10.0 * w->dPcolal > m) {
    w->nDpickrow = 1;
    int ps = std::max(20, static_cast<int>(std::floor(std::pow(static_cast<double>(m), 0.6))));
    if (primalRule) ps = std::min(ps, w->nPsizeCap);
    if (w->nTrace > 0) {
      if (mode == 3)
        dual_print("\nSwitch to DENSE selection of row psize_=%u", static_cast<unsigned>(ps));
      else
        dual_print("\nSwitch to DENSE selection of row (pcolal = %f, m=%d)", w->dPcolal, m);
    }
    w->nPsize = ps;
    w->nPsizeNominal = ps;
  }

  // 2. Basic values, or the phase-1 values.
  if (primalRule) {
    w->nXBRelative = 0;
    spx_compute_basic_values(w);
  } else {
    compute_phase1_values(w);
  }

  // 3. Counters.
  w->nCandCounter = w->nPsize;
  w->nCandBudget = 40;

  // 4. Weights.  After a switch from phase 1 (request 8) the weights kept up to
  // date by the pivots stay as they are.
  const bool reset = w->nWfact == 1 || (mode == 2 && w->nWfact == 8);
  if (reset && !(mode == 2 && w->nWfact == 8 && w->nDualRuleInUse == 1)) {
    if (w->nColdStart) {
      for (int i = 0; i < m; ++i) w->padDualWeight[i] = 1.0;
    } else if (w->nDualRuleInUse == 1) {
      exact_weights(w);
    } else if (w->nDualRuleInUse == 4) {
      for (int i = 0; i < m; ++i) w->padDualWeight[i] = std::max(1.0, 1.0 * w->panRowCount[i]);
    } else {
      for (int i = 0; i < m; ++i) w->padDualWeight[i] = 1.0;
    }
  }

  // 5. Candidates.
  if (w->nDpickrow == 0) {
    if (reset)
      spx_dual_list_build(w);
    else
      spx_dual_list_refresh(w);
  } else {
    int k = 0;
    for (int i = 0; i < m; ++i)
      if (w->pachCode[i] != '3' && dual_row_measure(w, i) > 0.0) ++k;
    w->nCandCount = k;
  }
  if (w->nCandCount == 0 && w->nTrace > 0 && !primalRule)
    dual_print("\nWarning: pivot row candidate list is empty (%d)", mode);
  w->nCandCursor = 0;
}

void spx_dual_position_bounds(SimplexWork *w) {
  const int m = w->m;
  const int *head = w->paiHead;
  double *bb = w->padBasBounds;
  for (int i = 0; i < m; ++i) {
    bb[2 * i] = w->padLower[head[i]];
    bb[2 * i + 1] = w->padUpper[head[i]];
  }
}

void spx_dual_pricing_step(SimplexWork *w) {
  const int m = w->m;
  const int r = w->pivi;
  const int mode = w->nDphase;
  const SpxVector &col = w->vecPivCol;
  const bool denseCol = col.count < 0;
  const double aijTol = w->dAijZeroTol;
  const double ar = w->dColPivot;
  const bool listed = w->nDpickrow == 0;

  // 1. Basic values (or phase-1 values) after the pivot.
  if (mode == 2 || mode == 3) {
    const int leave = w->nLeaving;
    const int q = w->pivj;
    const double bound = w->nLeaveDir == 1 ? w->padUpper[leave] : w->padLower[leave];
    const double theta = (w->padXB[r] - bound) / ar;
    const int prev = w->nEnterPrevStatus;
    const double eb = prev == SPX_ATUP                          ? w->padUpper[q]
                      : (prev == SPX_ATLO || prev == SPX_FIXED) ? w->padLower[q]
                                                                : 0.0;
    double *xb = w->padXB;
    xb[r] = eb + theta;
    // Under full pricing the rows only stop being rejected: the arrays are held in
    // locals, since the state stores (chars) would make the compiler read every
    // pointer of the work context again at each entry.
    const double *cv = col.values;
    const int *ci = col.indices;
    const int cnt = col.count;
    if (!listed) {
      char *code = w->pachCode;
      if (denseCol) {
        for (int i = 0; i < m; ++i) {
          const double a = cv[i];
          if (i == r || std::fabs(a) <= aijTol) continue;
          xb[i] -= a * theta;
          code[i] = '1';
        }
      } else {
        for (int k = 0; k < cnt; ++k) {
          const int i = ci[k];
          xb[i] -= cv[k] * theta;
          code[i] = '1';
        }
      }
      code[r] = '1';
    } else {
      // The classification of reclassify, with the counter kept in a local.
      char *code = w->pachCode;
      const double *bb = w->padBasBounds;
      const double ftol = w->dFeasTol, inf = w->dInf;
      int newlyInfeasible = 0;
      auto classify = [&](int i) {
        const int infeasible = dual_infeas_of(xb[i], bb[2 * i], bb[2 * i + 1], ftol, inf) > 0.0;
        code[i] = static_cast<char>('1' + infeasible);
        newlyInfeasible += infeasible;
      };
      if (denseCol) {
        for (int i = 0; i < m; ++i) {
          const double a = cv[i];
          if (i == r || std::fabs(a) <= aijTol) continue;
          xb[i] -= a * theta;
          classify(i);
        }
      } else {
        for (int k = 0; k < cnt; ++k) {
          const int i = ci[k];
          xb[i] -= cv[k] * theta;
          classify(i);
        }
      }
      classify(r);
      w->nCandCounter -= newlyInfeasible;
    }
  } else {
    // v := E (v + B^-1 delta), delta the change of the auxiliary right-hand
    // side made by the columns whose dual infeasibility changed, E the eta of
    // the pivot.
    double *v = w->padPhase1;
    int *mark = w->paiMark;
    int *touched = w->paiRowWork;
    int nt = 0;
    auto touch = [&](int i) {
      if (!mark[i]) {
        mark[i] = 1;
        touched[nt++] = i;
      }
    };
    double *acc = w->padAccum;
    int *di = w->vecWork.indices;
    double *dv = w->vecWork.values;
    int nd = 0;
    for (int pass = 0; pass < 2; ++pass) {
      const SpxVector &list = pass == 0 ? w->vecCol1 : w->vecCol2;
      const double sign = pass == 0 ? 1.0 : -1.0;
      for (int k = 0; k < list.count; ++k) {
        int j = list.indices[k];
        double s = sign;
        if (j < 0) {
          j = -1 - j;
          s = -s;
        }
        const int beg = w->paiColStart[j], end = beg + w->panColCount[j];
        for (int p = beg; p < end; ++p) {
          const int i = w->paiColIndex[p];
          if (!mark[i]) {
            mark[i] = 1;
            di[nd++] = i;
          }
          acc[i] += s * w->padColValue[p];
        }
      }
    }
    int kept = 0;
    for (int k = 0; k < nd; ++k) {
      const int i = di[k];
      mark[i] = 0;
      const double val = acc[i];
      acc[i] = 0.0;
      if (val != 0.0) {
        di[kept] = i;
        dv[kept] = val;
        ++kept;
      }
    }
    if (kept > 0) {
      w->vecWork.count = kept;
      spx_ftran(w, &w->vecWork, &w->vecRow2, 0);
      w->vecWork.count = 0;
      const SpxVector &dw = w->vecRow2;
      if (dw.count < 0) {
        for (int i = 0; i < m; ++i)
          if (dw.values[i] != 0.0) {
            v[i] += dw.values[i];
            touch(i);
          }
      } else {
        for (int k = 0; k < dw.count; ++k) {
          v[dw.indices[k]] += dw.values[k];
          touch(dw.indices[k]);
        }
      }
    }
    const double theta = v[r] / ar;
    v[r] = theta;
    if (denseCol) {
      for (int i = 0; i < m; ++i) {
        const double a = col.values[i];
        if (i == r || std::fabs(a) <= aijTol) continue;
        v[i] -= a * theta;
        touch(i);
      }
    } else {
      for (int k = 0; k < col.count; ++k) {
        const int i = col.indices[k];
        v[i] -= col.values[k] * theta;
        touch(i);
      }
    }
    touch(r);
    for (int k = 0; k < nt; ++k) {
      mark[touched[k]] = 0;
      reclassify(w, touched[k], listed);
    }
  }

  // 2. Running mean of the pivot column's entry count.
  if (w->nDpickrow == 0) {
    const double c = denseCol ? m / 2.0 : static_cast<double>(col.count);
    const double k = w->nUpdSinceFactor;
    w->dPcolal = (c + k * w->dPcolal) / (k + 1.0);
  }

  // 3. Rejected rows come back.
  if (w->vecCol3.count > 0) spx_reset_rejected_rows(w);

  // 4. Weights.
  const int rule = w->nDualRuleInUse;
  double *wt = w->padDualWeight;
  const double beta = w->dBetaR;
  if (rule == 1 || rule == 3 || rule == 4) {
    double *tau = w->padAccum;
    const SpxVector &t = w->vecBinvi;
    const bool tauDense = t.count < 0;
    if (rule == 1 && !tauDense)
      for (int k = 0; k < t.count; ++k) tau[t.indices[k]] = t.values[k];
    // A lower bound of the new exact weight: the new row i of the inverse meets
    // the leaving column a_p in -rho_i, so ||row||^2 >= rho_i^2 / ||a_p||^2.
    double apNorm2 = 0.0;
    if (rule == 1) {
      const int leave = w->nLeaving;
      const int beg = w->paiColStart[leave], end = beg + w->panColCount[leave];
      for (int p = beg; p < end; ++p) apNorm2 += w->padColValue[p] * w->padColValue[p];
      if (!(apNorm2 > 0.0)) apNorm2 = 1.0;
    }
    // One loop per rule, so that each loop body is inlined.
    auto over_column = [&](auto update) {
      if (denseCol) {
        for (int i = 0; i < m; ++i) {
          const double a = col.values[i];
          if (i == r || std::fabs(a) <= aijTol) continue;
          update(i, a);
        }
      } else {
        for (int k = 0; k < col.count; ++k) update(col.indices[k], col.values[k]);
      }
    };
    if (rule == 1) {
      const double *tv = tauDense ? t.values : tau;
      over_column([&](int i, double ai) {
        const double rho = ai / ar;
        double nw = wt[i] - 2.0 * rho * tv[i] + rho * rho * beta;
        // The bound rarely wins; a product with a margin tells when it cannot, so
        // that only the other entries pay for the division.
        const double r2 = rho * rho;
        if (!(nw * apNorm2 > r2 * (1.0 + 1e-12))) nw = std::max(nw, r2 / apNorm2);
        wt[i] = std::max(nw, 1e-8);
      });
    } else if (rule == 3) {
      over_column([&](int i, double ai) {
        const double rho = ai / ar;
        double nw = std::max(wt[i], beta * rho * rho);
        if (nw < 1e-8) nw = 1.00000001;
        wt[i] = nw;
      });
    } else {
      over_column([&](int i, double ai) {
        const double rho = ai / ar;
        wt[i] = std::max(wt[i], beta * rho * rho - 2.0 * ai * ai);
      });
    }
    if (rule == 1 && !tauDense)
      for (int k = 0; k < t.count; ++k) tau[t.indices[k]] = 0.0;
    const double wr = beta / (ar * ar);
    if (rule == 1)
      wt[r] = std::max(wr, 1e-8);
    else if (rule == 3)
      wt[r] = std::max(1.0, wr);
    else
      wt[r] = std::max(wt[r], wr);
  }

  // 5. An exhausted candidate-list counter refreshes the list.
  if (w->nDpickrow == 0 && w->nCandCounter < 0) {
    --w->nCandBudget;
    if (w->nCandBudget < 0) {
      w->nWfact = 3;
      return;
    }
    w->nCandCounter = w->nPsize;
    w->nCandCursor = 0;
    spx_dual_list_refresh(w);
  }
}

void spx_dual_pricing_update(SimplexWork *w) {
  const int mode = w->nDphase;
  if (mode != 2 && mode != 3) {
    w->nWfact = 0;
    return;
  }
  const int n = w->n, m = w->m, nm = n + m;
  const double reps = w->dFeasTol, ceps = w->dOptTol, inf = w->dInf;
  const double *p = w->padPertAmount;
  const int *st = w->panStatus;
  // 1. Values and primal infeasibilities.
  double obj = 0.0, pobj = 0.0, pinf = 0.0;
  int npinf = 0;
  for (int j = 0; j < nm; ++j) {
    const int s = st[j];
    double x;
    if (s >= 0) {
      x = w->padXB[s];
      const double lo = w->padLower[j], up = w->padUpper[j];
      // A bound at the infinity is never violated.
      if (x < lo - reps && lo > -inf) {
        ++npinf;
        pinf += lo - x;
      } else if (x > up + reps && up < inf) {
        ++npinf;
        pinf += x - up;
      }
    } else if (s == SPX_ATLO || s == SPX_FIXED) {
      x = w->padLower[j];
    } else if (s == SPX_ATUP) {
      x = w->padUpper[j];
    } else {
      x = 0.0;
    }
    if (x != 0.0) {
      obj += w->padCost[j] * x;
      pobj += (w->padCost[j] + (w->nPert ? p[j] : 0.0)) * x;
    }
  }
  w->nPinfCount = npinf;
  w->nDualNpinf = npinf;
  w->dPinf = pinf;
  // 2. Objectives.
  w->dDualObjDual = obj / w->dCostScale + w->dObjConst;
  w->dPertObj = pobj / w->dCostScale + w->dObjConst;
  w->dDualObj = w->dDualObjDual * w->nSense;
  // 3. What the perturbation hides.
  w->nGinf2 = 0;
  w->nBasicPert = 0;
  if (w->nPert && w->nDinfCount == 0) {
    const double *d = w->padDj;
    for (int j = 0; j < nm; ++j) {
      const int s = st[j];
      if (s >= 0) {
        const bool big = std::fabs(p[j]) > ceps / 100.0;
        if (std::fabs(d[j]) > ceps || big) ++w->nGinf2;
        if (big) ++w->nBasicPert;
        continue;
      }
      if (s == SPX_ATLO) {
        if (d[j] - p[j] < -ceps) ++w->nGinf2;
      } else if (s == SPX_ATUP) {
        // Mode 3 holds the reduced cost of a column at its upper bound
        // reversed.
        if (mode == 3 ? (d[j] + p[j] < -ceps) : (d[j] - p[j] > ceps)) ++w->nGinf2;
      } else if (s == SPX_FREE) {
        const double v = mode == 3 ? d[j] : d[j] - p[j];
        if (std::fabs(v) > ceps) ++w->nGinf2;
      }
    }
  }
  // 4. Mode checks.
  if (mode == 3) {
    if (w->nWfact == 4 && w->nPinfCount != 0) w->nStat = SPX_STAT_NUMERIC;
  } else if (w->nCandCount == 0 && w->nPinfCount > 0 && w->nTrace > 0) {
    dual_print("\nWarning: pivot row candidate list is empty (%d)", mode);
  }
  w->nWfact = 0;
}
