// Building and releasing the simplex work context.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "driver/lp_scaling.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/timestamp.h"
#include "simplex/simplex.h"
#include "simplex/spx_alloc.h"

namespace {

// Gives a sparse work vector room for cap entries.
bool alloc_vector(SpxVector *v, int cap, bool withValues) {
  v->count = 0;
  v->capacity = cap;
  v->nDenseSolves = 0;
  v->nSparseSolves = 0;
  // If an allocation fails, what was already obtained stays in the vector and is released by
  // free_vector. Without values the pointer keeps the null it got from the zeroed context.
  if (!spx_alloc(&v->indices, cap)) return false;
  if (withValues && !spx_alloc(&v->values, cap)) return false;
  return true;
}

void free_vector(SpxVector *v) {
  std::free(v->indices);
  std::free(v->values);
  v->indices = nullptr;
  v->values = nullptr;
  v->count = 0;
}

// Converts the limit to int without an out-of-range cast, which would be undefined. The negated
// test sends NaN as well as negative values to -1; 1234.9 becomes 1234 and 1e12 becomes INT_MAX.
int iteration_limit(double limit) {
  if (!(limit >= 0.0)) return -1;
  if (limit >= 2147483647.0) return INT_MAX;
  return static_cast<int>(limit);
}

// The candidate-list size: max(max(20, m^0.7), min(m/4, refactorisation frequency)).
int candidate_list_size(int m, int refacFreq) {
  // With m = 1000 and a frequency of 100, the power gives 125 and the second term min(250, 100) =
  // 100, so the result is 125. With m = 10000 and a frequency of 1000 it is max(630, 1000) = 1000.
  // The floor of 20 also covers m = 0.
  const int a = std::max(20, static_cast<int>(std::floor(std::pow(static_cast<double>(m), 0.7))));
  const int b = std::min(m / 4, refacFreq);
  return std::max(a, b);
}

// The context works on its own copy of the options, so later changes stay local: scale_work
// multiplies dBigM, and the driver lowers dPivTol for its finer runs and puts it back.
void copy_options(SimplexWork *w, const LpOptions *o) {
  w->nIterLimit = iteration_limit(o->dIterLimit);
  w->nTrace = o->nSpxTrace;
  w->nOprFree = o->nOprFree;
  w->nPAlloc = o->nPAlloc;
  w->nScaleMode = o->nScale;
  w->nRefacFreq = o->nRefacFreq;
  w->nPrimalPricing = o->nPrimalPricing;
  w->nDualPricing = o->nDualPricing;
  w->nPartialMode = o->nPartialPricing;
  w->nSwitch = o->nDualPrimalSwitch;
  // Bounds at or beyond the infinity value are infinite.  An infinity given as the
  // floating-point infinity itself is held as the largest finite double: the same
  // bounds count as infinite, and the branch-free sums over bounds (0 times the
  // distance to an infinite bound) stay numbers instead of turning into NaN.
  w->dInf = std::fmin(o->dInfinity, std::numeric_limits<double>::max());
  w->dBndInf = o->dBoundInf;
  w->dFeasTol = o->dFeasTol;
  w->dOptTol = o->dOptTol;
  w->dMinOptTol = o->dMinOptTol;
  w->dPhase1RowTol = 0.0;
  w->nUnprovenDualInf = 0;
  w->dMaxOptTol = o->dMaxOptTol;
  w->dMinFeasTol = o->dMinFeasTol;
  w->dMaxFeasTol = o->dMaxFeasTol;
  w->dPivTol = o->dPivZeroTol;
  w->dPertThreshold = o->dPerturbThreshold;
  w->dPivBigTol = o->dPivBigTol;
  w->dAijZeroTol = o->dAijZeroTol;
  w->nRatioType = o->nRatioRange;
  w->dBigM = o->dBigM;
  w->nIuSol = o->nIuSol;
  w->nUseCutoff = o->nUseCutoff;
  w->dCutoff = o->dCutoff;
  w->nPricingSwitch = o->nPricingSwitch;
  w->nDphase = o->nDualPhase;
  // Starts equal to dOptTol; scale_work divides it by 100 when the scaled costs spread very
  // widely.
  w->dCepsScaled = o->dOptTol;
}

// The chain stops at the first failure and leaves the remaining pointers null, which spx_free_work
// accepts. Arrays of length nm hold the n structurals first and then the m logicals. The row-wise
// copy is not made here but by spx_build_row_copy on first use.
bool allocate_arrays(SimplexWork *w) {
  const int m = w->m, n = w->n, nm = n + m;
  const int pool = w->nColPoolCap;
  return spx_alloc(&w->paiColStart, nm + 1) && spx_alloc(&w->panColCount, nm) &&
         spx_alloc(&w->paiColIndex, pool) && spx_alloc(&w->padColValue, pool) &&
         spx_alloc(&w->padCost, nm) && spx_alloc(&w->padRhs, m) &&
         spx_alloc(&w->padLower, nm) && spx_alloc(&w->padUpper, nm) &&
         spx_alloc(&w->pachRowType, m) && spx_alloc(&w->panStatus, nm) &&
         spx_alloc(&w->padX, nm) && spx_alloc(&w->padDj, nm) &&
         spx_alloc(&w->paiRowWork, m) && spx_alloc(&w->paiHead, m) &&
         spx_alloc(&w->padXB, m + 1) && spx_alloc(&w->padBasBounds, 2 * m + 2) &&
         spx_alloc(&w->pachCode, m) &&
         alloc_vector(&w->vecPivRow, nm + 1, true) && alloc_vector(&w->vecPivCol, m + 1, true) &&
         alloc_vector(&w->vecBinvi, m + 1, true) && alloc_vector(&w->vecWork, nm + 1, true) &&
         alloc_vector(&w->vecRow1, m + 1, true) && alloc_vector(&w->vecRow2, m + 1, true) &&
         alloc_vector(&w->vecRow3, m + 1, true) && alloc_vector(&w->vecCol1, n + 1, true) &&
         alloc_vector(&w->vecCol2, n + 1, true) && alloc_vector(&w->vecCol3, n + 1, false) &&
         spx_alloc(&w->paiMark, nm) && spx_alloc(&w->padAccum, nm) &&
         spx_alloc(&w->paiWork2, 2 * nm + 2) && spx_alloc(&w->paiFlip, n) &&
         spx_alloc(&w->paiFlipped, nm) && spx_alloc(&w->paiPrefPos, nm);
}

// Copies the model's columns (zeros dropped, repeated rows summed) and appends the
// logicals.  Returns false on inconsistent data.
bool load_matrix(SimplexWork *w, const int *colStart, const int *colLen, const int *rowIdx,
                 const double *values, const char *rowTypes) {
  const int m = w->m, n = w->n;
  int *mark = w->paiMark;  // position + 1 of a row's entry in the current column
  int pos = 0;
  for (int j = 0; j < n; ++j) {
    const int beg = colStart[j];
    // Without colLen the columns are taken as packed, each ending where the next one starts, so
    // colStart then needs n + 1 entries.
    const int len = colLen ? colLen[j] : colStart[j + 1] - colStart[j];
    if (beg < 0 || len < 0) return false;
    w->paiColStart[j] = pos;
    const int first = pos;
    for (int k = beg; k < beg + len; ++k) {
      const int i = rowIdx[k];
      if (i < 0 || i >= m) {
        // Marks set for this column are cleared before giving up, so paiMark is all zero again on
        // this exit too.
        for (int q = first; q < pos; ++q) mark[w->paiColIndex[q]] = 0;
        return false;
      }
      const double v = values[k];
      // The mark holds position + 1 so that 0 can mean "row not seen yet". If row 5 was stored at
      // position 7, mark[5] is 8 and a second entry for row 5 is added to slot 7.
      if (mark[i]) {
        w->padColValue[mark[i] - 1] += v;
      } else if (v != 0.0) {
        mark[i] = pos + 1;
        w->paiColIndex[pos] = i;
        w->padColValue[pos] = v;
        ++pos;
      }
    }
    // Drop entries that summed to zero and clear the marks.
    int keep = first;
    // Compacts the column in place. keep never passes q, so no entry is overwritten before it is
    // read, and each mark is cleared through the index at q before that slot can be reused.
    // Entries 3 and -3 in the same row sum to 0 and vanish here.
    for (int q = first; q < pos; ++q) {
      mark[w->paiColIndex[q]] = 0;
      if (w->padColValue[q] != 0.0) {
        w->paiColIndex[keep] = w->paiColIndex[q];
        w->padColValue[keep] = w->padColValue[q];
        ++keep;
      }
    }
    // Moving pos back closes the gap, so the next column starts right behind the kept entries.
    pos = keep;
    w->panColCount[j] = pos - first;
  }
  // The logical of row i sits at nNonzStruct + i; rows_to_columns counts on the same layout when
  // it rebuilds the columns.
  w->nNonzStruct = pos;
  w->nNonzAll = pos + m;
  for (int i = 0; i < m; ++i) {
    const char t = rowTypes[i];
    if (t != 'L' && t != 'G' && t != 'E' && t != 'N') return false;
    const int j = n + i;
    const int at = pos + i;
    w->paiColStart[j] = at;
    w->panColCount[j] = 1;
    w->paiColIndex[at] = i;
    // The coefficient is -1 for a G row and +1 for the other types. load_vectors later derives the
    // logical's bounds from the same letter, so the two belong together.
    w->padColValue[at] = t == 'G' ? -1.0 : 1.0;
    w->pachRowType[i] = t;
  }
  w->paiColStart[n + m] = pos + m;
  return true;
}

// Brings the objective to minimisation form: maximising 3x is held as cost -3, and the constant
// changes sign too. It must run after load_matrix, which fills the pachRowType read here.
void load_vectors(SimplexWork *w, const double *cost, double objConst, const double *rhs,
                  const double *lower, const double *upper) {
  const int m = w->m, n = w->n;
  const double inf = w->dInf;
  const double sign = w->nSense == -1 ? -1.0 : 1.0;
  for (int j = 0; j < n; ++j) {
    const double lo = lower[j], up = upper[j];
    // Bounds are clamped to exactly plus or minus dInf, so later code can recognise an infinite
    // bound by comparing with that value. With dInf at 1e20, an upper bound of 1e30 is held as
    // 1e20.
    w->padLower[j] = lo < -inf ? -inf : std::min(inf, lo);
    w->padUpper[j] = up > inf ? inf : std::max(-inf, up);
    w->padCost[j] = sign * cost[j];
  }
  w->dObjConst = sign * objConst;
  for (int i = 0; i < m; ++i) {
    const int j = n + i;
    w->padCost[j] = 0.0;
    w->padRhs[i] = rhs[i];
    spx_logical_bounds(w->pachRowType[i], rhs[i], inf, &w->padLower[j], &w->padUpper[j]);
    w->pachCode[i] = 'N';
  }
}

// Columns with only a finite upper bound are held negated.
void flip_columns(SimplexWork *w) {
  // Replaces x by -x: bounds (-inf, 5] become [-5, inf), and cost and column entries change sign,
  // which leaves the row activities and right-hand sides as they were. Afterwards no structural
  // has only an upper bound. paiFlip lists the columns so that spx_compute_primal_values can
  // negate their values back.
  const double inf = w->dInf;
  w->nFlip = 0;
  for (int j = 0; j < w->n; ++j) {
    if (w->padLower[j] <= -inf && w->padUpper[j] < inf) {
      w->paiFlip[w->nFlip++] = j;
      w->paiFlipped[j] = 1;
      const double up = w->padUpper[j];
      w->padLower[j] = -up;
      w->padUpper[j] = inf;
      w->padCost[j] = -w->padCost[j];
      const int beg = w->paiColStart[j], end = beg + w->panColCount[j];
      for (int q = beg; q < end; ++q) w->padColValue[q] = -w->padColValue[q];
    }
  }
}

// Largest |c_j| over the structurals, and the smallest |c_j| not below t = (sqrt(cmax)
// + 1) 1e-10 (1e50 when there is none).
void cost_range(const SimplexWork *w, double *cmax, double *cmin) {
  double hi = 0.0;
  for (int j = 0; j < w->n; ++j) hi = std::max(hi, std::fabs(w->padCost[j]));
  // The threshold ignores costs that are tiny beside the largest. For costs 1e4, 2 and 1e-9 it is
  // (100 + 1) * 1e-10 = 1.01e-8, so 1e-9 is skipped and the smallest reported is 2.
  const double t = (std::sqrt(hi) + 1.0) * 1e-10;
  double lo = 1e50;
  for (int j = 0; j < w->n; ++j) {
    const double a = std::fabs(w->padCost[j]);
    if (a >= t && a < lo) lo = a;
  }
  *cmax = hi;
  *cmin = lo;
}

// Scaling of matrix, bounds, right-hand sides and costs, then the penalty weight.
bool scale_work(SimplexWork *w, KXmodel model) {
  LpOptions *o = model->pLpOptions;
  w->dCostScale = 1.0;
  int scaled = 0;
  if (w->nScaleMode > 0) {
    const int mode = w->nScaleMode;
    // Mode 1 scales rows and columns, 2 rows only and 3 columns only; other positive modes still
    // call the scaler, with both flags off.
    const int rowFlag = (mode == 1 || mode == 2) ? 1 : 0;
    const int colFlag = (mode == 1 || mode == 3) ? 1 : 0;
    double sigma = 1.0;
    double ratio = 0.0;
    const int r = opt_scale_lp(w->m, w->n, w->paiColStart, w->panColCount, w->paiColIndex,
                               w->padColValue, w->padLower, w->padUpper, w->padRhs,
                               w->padCost, &w->padRowScale, &w->padColScale, &sigma, w->dInf,
                               o->nPrintLevel, rowFlag, colFlag, &ratio, model);
    if (r < 0) return false;
    w->dUnscaledRatio = ratio;
    w->dCostScale = sigma;
    scaled = 1;
  }
  double cmax, lo;
  cost_range(w, &cmax, &lo);
  if (scaled) {
    // With no costs cost_range returns 1e50 as the smallest; the minimum turns that into cmax,
    // here 0.
    lo = std::min(cmax, lo);
    double s = 1.0;
    bool first = false;
    // A very wide range is centred on its geometric mean. For cmax = 1e6 and lo = 1e-4 the test is
    // 1e6 > 1e4, s is 1 / sqrt(100) = 0.1, and the costs end up between 1e-5 and 1e5. Otherwise
    // the largest cost is brought to 1.
    if (cmax > 1e8 * lo) {
      s = 1.0 / std::sqrt(cmax * lo);
      first = true;
    } else if (cmax != 0.0) {
      s = 1.0 / cmax;
    }
    // The factor is raised by tens until it is at least 1e-6, so huge costs are not shrunk all the
    // way: cmax = 5e8 gives s = 2e-9, then 2e-6, and a largest cost of 1000. With all costs zero
    // nothing is multiplied.
    if (cmax != 0.0 || first) {
      while (s < 1e-6) s *= 10.0;
      for (int j = 0; j < w->n; ++j) w->padCost[j] *= s;
      // dCostScale collects the product of the scaler's cost factor and this one.
      w->dCostScale *= s;
      if (first) lo *= s;
    }
    // Without costs the penalty weight keeps a positive value.
    const double cs = cmax == 0.0 ? 0.01 : cmax * s;
    w->dBigM *= cs;
    // The penalty weight grows further when the costs are spread out. Continuing with cs = 1e5 and
    // lo = 1e-5, the first case fails on cs < 1000 and the second holds (1e5 > 1), so dBigM gains
    // another factor of 100. nObjScaled is written to the model's options, not to the context.
    if (cs > 1e7 * lo && cs < 1000.0) {
      w->dBigM *= 10000.0;
      w->dCepsScaled /= 100.0;
      o->nObjScaled = 1;
    } else if (cs > 1e5 * lo && lo < 100.0) {
      w->dBigM *= 100.0;
      o->nObjScaled = 0;
    } else {
      o->nObjScaled = 0;
    }
  } else {
    // The floor of 0.01 keeps the penalty weight from becoming zero when there are no costs. With
    // cmax = 500 and lo = 0.001 the weight is multiplied by 500 and, since 500 > 100, by 1000
    // more.
    cmax = std::max(0.01, cmax);
    lo = std::min(cmax, lo);
    w->dBigM *= cmax;
    if (cmax > 1e5 * lo && lo < 100.0) w->dBigM *= 1000.0;
    o->nObjScaled = 0;
  }
  // The maximum is taken again because the costs may have been multiplied since cost_range and
  // cmax may have been raised to its floor.
  double hi = 0.0;
  for (int j = 0; j < w->n; ++j) hi = std::max(hi, std::fabs(w->padCost[j]));
  w->dCostMax = hi;
  return true;
}

// Hands the factorisation one column without copying it: the pointers lead straight into the
// context's column pool. They become stale when rows_to_columns replaces that pool. Column numbers
// from n upward are logicals with a single entry.
int lu_column(void *context, int column, const int **rows, const double **values) {
  const SimplexWork *w = static_cast<const SimplexWork *>(context);
  const int beg = w->paiColStart[column];
  *rows = w->paiColIndex + beg;
  *values = w->padColValue + beg;
  return w->panColCount[column];
}

}  // namespace

LuColumnFn spx_lu_column_fn() { return lu_column; }

// Builds a complete context from the model's arrays, starting on the slack basis, and passes
// ownership to the caller, who releases it with spx_free_work. Null covers bad input as well as
// lack of memory. The order matters: options set the array-independent limits, the matrix supplies
// row types to the vectors, and flipping precedes both the initial statuses and the scaling.
SimplexWork *spx_setup_work(KXmodel model, int sense, int m, int n, const double *cost,
                            double objConst, const int *colStart, const int *colLen,
                            const int *rowIdx, const double *values, const double *rhs,
                            const double *lower, const double *upper, const char *rowTypes) {
  if (!model || !model->pLpOptions || m < 0 || n < 0) return nullptr;
  if ((n > 0 && (!cost || !colStart || !lower || !upper)) || (m > 0 && (!rhs || !rowTypes)))
    return nullptr;
  // The zeroed block makes every pointer null, so each later failure can call spx_free_work on a
  // half-built context.
  SimplexWork *w = static_cast<SimplexWork *>(std::calloc(1, sizeof(SimplexWork)));
  if (!w) return nullptr;
  w->tsStart = tim_now();
  w->pModel = model;
  w->nSense = sense == -1 ? -1 : 1;
  w->m = m;
  w->n = n;
  const LpOptions *o = model->pLpOptions;
  copy_options(w, o);
  w->dTimeLimit = model->pdTimeLimit ? *model->pdTimeLimit : -1.0;
  w->dIterOffset = model->pSolution ? model->pSolution->dSimIterSum : 0.0;

  // Fixed initial values.
  w->nStat = SPX_STAT_RUNNING;
  w->nWfact = 1;
  w->nFactorStale = 2;  // no factorisation yet
  w->nPinfCount = -1;
  w->dPrimalProgress = 1e30;
  w->dMaxPinf = 1e30;
  w->dPtval = 0.0002;
  w->nMinUpdates = 50;
  w->nColdStart = 1;
  w->nSlackBasis = 1;
  w->nRetainedRow = -1;
  w->pivi = 0;
  w->pivj = -1;
  w->nDevexPreset = -1;
  w->nPsize = candidate_list_size(m, w->nRefacFreq);
  w->nPsizeNominal = w->nPsize;
  w->nPsizeCap = w->nPsize;

  // The structural pool needs at most the model's entry count.
  long long nnz = 0;
  // The total is summed in long long, and the start is widened before subtracting, so large models
  // cannot overflow int before the size check below.
  for (int j = 0; j < n; ++j) {
    const long long len = colLen ? colLen[j] : static_cast<long long>(colStart[j + 1]) - colStart[j];
    if (len < 0) {
      spx_free_work(w);
      return nullptr;
    }
    nnz += len;
  }
  if (nnz + m >= INT_MAX / 2) {
    spx_free_work(w);
    return nullptr;
  }
  // Tested only now because the entry count is needed: a model without entries may pass null for
  // both arrays.
  if (nnz > 0 && (!rowIdx || !values)) {
    spx_free_work(w);
    return nullptr;
  }
  w->nColPoolCap = static_cast<int>(nnz) + m;
  if (!allocate_arrays(w) || spx_lu_create(w) != 0) {
    spx_free_work(w);
    return nullptr;
  }
  if (!load_matrix(w, colStart, colLen, rowIdx, values, rowTypes)) {
    spx_free_work(w);
    return nullptr;
  }
  load_vectors(w, cost, objConst, rhs, lower, upper);
  flip_columns(w);

  // Slack basis until a method sets up its own.
  for (int j = 0; j < n; ++j) {
    // Bounds [4, 4] give SPX_FIXED, [0, 10] gives SPX_ATLO and an infinite lower bound gives
    // SPX_FREE. No upper-bound status is needed since flip_columns has already turned those
    // columns round.
    const double lo = w->padLower[j], up = w->padUpper[j];
    w->panStatus[j] = lo == up ? SPX_FIXED : (lo > -w->dInf ? SPX_ATLO : SPX_FREE);
    w->paiPrefPos[j] = w->panStatus[j] == SPX_FREE ? SPX_FREE : SPX_ATLO;
  }
  // A status of zero or more is a position in the basis, and paiHead is the inverse map from
  // position to variable. Both must change together; spx_compute_primal_values uses the status as
  // an index into padXB.
  for (int i = 0; i < m; ++i) {
    w->panStatus[n + i] = i;
    w->paiHead[i] = n + i;
    w->paiPrefPos[n + i] = i;
  }

  // Scaling works on the flipped columns, so spx_compute_primal_values undoes the steps in
  // reverse: it removes the scale factors first and the sign changes last.
  if (!scale_work(w, model)) {
    spx_free_work(w);
    return nullptr;
  }
  return w;
}

// Accepts null and partly built contexts, since freeing a null pointer does nothing. The list has
// to name each array the context owns, including those allocated later such as the row copy; an
// array added to the context but not here would leak.
void spx_free_work(SimplexWork *w) {
  if (!w) return;
  if (w->pLu) lu_free(&w->pLu);
  void *arrays[] = {w->paiColStart,   w->panColCount,  w->paiColIndex,   w->paiColCross,
                    w->padColValue,   w->padCost,      w->padRhs,        w->padLower,
                    w->padUpper,      w->pachRowType,  w->panStatus,     w->padX,
                    w->padDj,         w->paiRowStart,  w->panRowCount,   w->paiRowIndex,
                    w->paiRowCross,   w->padRowValue,  w->panRowActive,  w->paiRowWork,
                    w->paiHead,       w->padRowScale,  w->padColScale,   w->padXB,
                    w->pachCode,      w->paiMark,      w->padAccum,      w->paiWork2,
                    w->paiFlip,       w->padPertAmount, w->padDualWeight, w->paiCandRows,
                    w->paiFlipped,    w->paiPrefPos,   w->padY,          w->paiCand,
                    w->padRange,      w->padShift,     w->padDevex,      w->padThresh,
                    w->padDualWeight2, w->padPhase1,   w->pHeap,         w->padBasBounds,
                    w->paiFactorHead};
  for (void *p : arrays) std::free(p);
  SpxVector *vectors[] = {&w->vecPivRow, &w->vecPivCol, &w->vecBinvi, &w->vecWork, &w->vecRow1,
                          &w->vecRow2,   &w->vecRow3,   &w->vecCol1,  &w->vecCol2, &w->vecCol3};
  for (SpxVector *v : vectors) free_vector(v);
  std::free(w);
}

int spx_work_status(const SimplexWork *w) { return w ? w->nStat : 0; }

// One clock reading serves both stamps, so the model and an existing context agree exactly on the
// start time.
void spx_stamp_start_time(KXmodel model) {
  if (!model) return;
  const TimeStamp now = tim_now();
  if (model->pSimplexWork) model->pSimplexWork->tsStart = now;
  model->tsStart = now;
}
