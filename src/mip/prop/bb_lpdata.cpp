// Building the row-activity record from a model, its release, the nonlinear marks and
// the objective classes.
#include "mip/prop/bb_lpdata.h"
#include "mip/prop/col_access.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "mip/prop/col_access.h"
#include "model/col_infinity.h"
#include "model/model.h"
#include "model/queries.h"
#include "runtime/lmatrix_model.h"

// Reads a model once into a record that holds the matrix by columns and by rows, then keeps per
// row the least and greatest activity its column bounds allow. prop_lpdata_build clears the
// record, fills it through build and clears it again on failure. The activity arrays are only
// sized there; prop_activity_compute fills them, after which prop_lb_changed and prop_ub_changed
// adjust them per bound move and prop_row_activity_remove reads them with one column taken out.
// Each side of a row is a residual, the right-hand side minus the finite shares, plus a count of
// those shares, so infinite bounds never enter the sums.
int prop_cmp_key_asc(const void *a, const void *b);

namespace {

// Reads rowFlags2, the lasting copy of the row marks, and stops at its end because the array may
// be shorter than nRows before ensure_flag_arrays has run.
int count_marked_rows(const BbLpData *d) {
  int n = 0;
  for (int i = 0; i < d->nRows && i < static_cast<int>(d->rowFlags2.size()); ++i)
    if (d->rowFlags2[i] & BB_ROW_NONLINEAR) ++n;
  return n;
}

// Only grows the arrays, with zeros, so marks already set survive repeated calls. nCols,
// extraCols, nRows and rowCapacity must be set first, since the sizes come from them.
void ensure_flag_arrays(BbLpData *d) {
  const size_t nc = static_cast<size_t>(d->nCols) + d->extraCols + 1;
  const size_t nr = static_cast<size_t>(std::max(d->rowCapacity, d->nRows)) + 1;
  if (d->colFlags.size() < nc) d->colFlags.resize(nc, 0u);
  if (d->rowFlags2.size() < nr) d->rowFlags2.resize(nr, 0u);
  if (d->rowFlags.size() < nr) d->rowFlags.resize(nr, 0u);
}

// Sets the mark in both arrays: count_marked_rows counts from rowFlags2, and
// prop_activity_reset_row restores the bit in rowFlags from there.
void mark_row(BbLpData *d, int i) {
  d->rowFlags2[i] |= BB_ROW_NONLINEAR;
  d->rowFlags[i] |= BB_ROW_NONLINEAR;
}

// Column-wise matrix from an LMatrix copy of the model.
void take_columns(BbLpData *d, const LMatrix *m) {
  d->colMatrix.assign(static_cast<size_t>(d->nCols), {});
  // Room for the extra columns lets that many be appended without moving the existing ones.
  d->colMatrix.reserve(static_cast<size_t>(d->nCols) + d->extraCols);
  if (!m) return;
  for (int j = 0; j < d->nCols; ++j) {
    auto &c = d->colMatrix[j];
    c.reserve(static_cast<size_t>(m->begin[j + 1] - m->begin[j]));
    for (int q = m->begin[j]; q < m->begin[j + 1]; ++q) c.push_back({m->index[q], m->value[q]});
  }
}

// Objective classes: columns grouped by the magnitude of their objective coefficient
// (keys compared in single precision), classes numbered upward with the magnitude;
// columns without an objective nonzero are class 0.
void build_obj_classes(BbLpData *d, const std::vector<double> &cost, double tol) {
  const int n = d->nCols;
  d->objClassOf.assign(static_cast<size_t>(n) + d->extraCols, 0);
  d->colsByObjClass.assign(static_cast<size_t>(n) + d->extraCols, 0);
  if (n == 0) return;
  const int K = std::max(n, 1000);
  struct Pair {
    int col;
    float key;
  };
  std::vector<Pair> pairs(static_cast<size_t>(n));
  std::vector<int> first(static_cast<size_t>(K), -1), cnt(static_cast<size_t>(K), 0);
  int front = 0, back = n;
  size_t oi = 0;
  // Splits the columns in one pass: those without an objective nonzero fill pairs from the front,
  // the others from the back and so in descending column order. The walk over objIndex relies on
  // it being ascending, as build stores it.
  for (int j = 0; j < n; ++j) {
    const bool nz = oi < d->objIndex.size() && d->objIndex[oi] == j;
    if (!nz) {
      pairs[front++] = {j, 0.0f};
      continue;
    }
    ++oi;
    pairs[--back] = {j, static_cast<float>(std::fabs(cost[j]))};
    d->objClassOf[j] = -1;
  }
  const int z = front;
  // Integral keys below K: one representative per value goes into the sort.
  int kept = z;
  std::vector<Pair> sorted(pairs.begin(), pairs.begin() + z);
  for (int p = back; p < n; ++p) {
    const Pair pr = pairs[p];
    const double dv = pr.key;
    // The 1e8 guard keeps the cast within int range, and 1e-6 lifts a key just under an integer,
    // such as 2.9999998, to 3 instead of truncating it to 2. The tolerance test that follows
    // decides whether the key really counts as that integer.
    const int k = std::fabs(dv) < 1e8 ? static_cast<int>(dv + 1e-6) : -1;
    if (k >= 0 && std::fabs(k - dv) <= tol && k < K) {
      if (first[k] >= 0) {
        // A repeated integral key is not sorted; it stores its representative's column as -1 -
        // column, which is negative even for column 0. Representative 7 gives -8, and -1 - (-8)
        // gives 7 back.
        d->objClassOf[pr.col] = -1 - first[k];
        ++cnt[k];
        continue;
      }
      first[k] = pr.col;
      ++cnt[k];
      sorted.push_back({pr.col, static_cast<float>(k)});
    } else {
      // Fractional keys and those of K or more all go into the sort, where equal ones end up
      // adjacent.
      sorted.push_back(pr);
    }
    ++kept;
  }
  std::qsort(sorted.data() + z, static_cast<size_t>(kept - z), sizeof(Pair), prop_cmp_key_asc);
  // With columns of zero cost present the reference starts at 0, so the smallest nonzero magnitude
  // opens class 1. With none, it starts at the smallest key, and that magnitude takes class 0.
  double r = sorted.empty() ? 0.0 : sorted[0].key;
  int c = 0;
  for (int p = z; p < kept; ++p) {
    // Compares with the key that opened the class, not with the previous key, so a chain of small
    // steps cannot stretch a class beyond tol.
    if (std::fabs(r - sorted[p].key) > tol) {
      ++c;
      r = sorted[p].key;
    }
    d->objClassOf[sorted[p].col] = c;
  }
  // Resolves the deferred columns, which works because each representative got its class in the
  // loop above. Costs {0, 5, -2, 5} make column 3 the representative of 5 and store -4 for column
  // 1; column 2 gets class 1, column 3 class 2, and column 1 copies class 2, giving {0, 2, 1, 2}.
  for (int j = 0; j < n; ++j) {
    const int v = d->objClassOf[j];
    if (v < 0) d->objClassOf[j] = d->objClassOf[-1 - v];
  }
  d->nObjClasses = c + 1;
  // Counting sort: counts are shifted by one slot so that the prefix sums give each class's first
  // position, which then serves as its write cursor. Classes {0, 2, 1, 0} give starts 0, 2, 3 and
  // the order 0, 3, 2, 1, ascending within a class.
  std::vector<int> start(static_cast<size_t>(c) + 2, 0);
  for (int j = 0; j < n; ++j) ++start[d->objClassOf[j] + 1];
  for (int k = 0; k <= c; ++k) start[k + 1] += start[k];
  for (int j = 0; j < n; ++j) d->colsByObjClass[start[d->objClassOf[j]]++] = j;
}

// Expects a freshly cleared record, because objCount, nConeMembers and the nonlinear counters are
// added to without being reset. An error return leaves the record half filled; prop_lpdata_build
// then clears it.
int build(KXmodel model, int copyBounds, int withActivities, BbLpData *d, int extraRows,
          int extraCols, int extraNonzeros, double coefTol, int unitNonlinear,
          int withObjClasses) {
  // The floor applies to objective coefficients only; the matrix copy receives coefTol as given.
  const double tol = std::max(coefTol, 1e-10);
  d->convex = 1;
  d->coefTol = coefTol;
  d->model = model;
  int nnz = 0, nQc = 0, nConeNz = 0, nNl = 0, nNlObj = 0;
  int r = KXgetDimensions(model, &d->nCols, &d->nRows, &d->nCones, &nnz, &nQc, &nConeNz, &nNl,
                          &nNlObj, nullptr, nullptr, nullptr);
  if (r) return r;
  // These three sizes must be in place before any marking, which sizes the flag arrays and checks
  // column indices with them.
  d->nModelCols = d->nCols;
  d->rowCapacity = d->nRows + extraRows;
  d->extraCols = extraCols;
  if (nQc != 0 || nNl != 0 || nNlObj != 0) {
    // The parameter is asked for only when the model has nonlinear parts; if the query fails,
    // convex stays 1.
    int cv = 1;
    if (KXgetModelIntParameter(model, KX_IPARAM_NLP_CONVEX, &cv) == 0) d->convex = cv;
  }
  if (nQc > 0) {
    r = prop_lpdata_mark_quadratic(model, d);
    if (r) return r;
  }
  if (d->nCones != 0) {
    ensure_flag_arrays(d);
    std::vector<int> members(static_cast<size_t>(d->nCols) + 1);
    for (int k = 0; k < d->nCones; ++k) {
      char type = 0;
      int cnt = 0;
      if (KXgetConeDatai(model, k, &type, &cnt, members.data()) != 0) continue;
      for (int p = 0; p < cnt; ++p) {
        const int j = members[p];
        if (j < 0 || j >= d->nCols) continue;
        // A 'Q' cone has one head, its first member, and an 'R' cone two. Members 4, 7, 9 give
        // head 4 under 'Q', but heads 4 and 7 under 'R'.
        const bool head = (p == 0 && (type == 'Q' || type == 'R')) || (p == 1 && type == 'R');
        d->colFlags[j] |= BB_COL_NONLINEAR | (head ? BB_COL_CONE_HEAD : BB_COL_CONE_MEMBER);
        ++d->nConeMembers;
      }
    }
    d->nonlinearMarked = 1;
  }
  d->objSign = 1.0;
  const size_t nc = static_cast<size_t>(d->nCols) + extraCols;
  std::vector<double> cost(static_cast<size_t>(d->nCols) + 1, 0.0);
  if (copyBounds) {
    // The extra columns keep these defaults, lower bound 0 and no upper bound, because the model
    // only overwrites its own columns.
    d->lower.assign(nc, 0.0);
    d->upper.assign(nc, BB_INF);
    d->rhs.assign(static_cast<size_t>(d->nRows), 0.0);
    d->rowTypes.assign(static_cast<size_t>(d->rowCapacity) + 1, 0);
  }
  if (KXgetLPData(model, &d->objSense, &d->objConstant, cost.data(),
                  copyBounds ? d->rhs.data() : nullptr, copyBounds ? d->rowTypes.data() : nullptr,
                  nullptr, nullptr, nullptr, nullptr, copyBounds ? d->lower.data() : nullptr,
                  copyBounds ? d->upper.data() : nullptr) != 0)
    return KXERR_INTERNAL_ERROR;
  // The records take BB_INF for the infinity: bounds at or beyond the model's infinity
  // are held there.
  if (copyBounds) mdl_fold_col_bounds(model, d->nCols, d->lower.data(), d->upper.data());
  ensure_flag_arrays(d);
  for (int j = 0; j < d->nCols; ++j) {
    const double a = std::fabs(cost[j]);
    // Written as a negation so that a NaN coefficient is skipped too. The loop that fills objIndex
    // uses the same threshold, so objCount matches its length.
    if (!(a > tol)) continue;
    ++d->objCount;
    d->objMaxAbs = std::max(d->objMaxAbs, a);
    d->objLastAbs = a;
  }
  // Only the sign is recorded; objValue keeps the coefficients as the model states them, so users
  // of the record must apply objSign themselves.
  if (d->objSense == KX_MAX) d->objSign = -1.0;
  const size_t rc = static_cast<size_t>(d->rowCapacity);
  if (withActivities) {
    d->maxResidual.assign(rc + 1, 0.0);
    d->minResidual.assign(rc + 1, 0.0);
    d->maxCount.assign(rc, 0);
    d->minCount.assign(rc, 0);
    d->termCount.assign(rc, 0);
  }
  d->rowSense.assign(rc, BB_SENSE_E);
  d->colClass.assign(nc + 1, 0);
  d->rowClass.assign(rc + 1, 0);
  d->objIndex.reserve(static_cast<size_t>(d->objCount));
  d->objValue.reserve(static_cast<size_t>(d->objCount));
  for (int j = 0; j < d->nCols; ++j)
    if (std::fabs(cost[j]) > tol) {
      d->objIndex.push_back(j);
      d->objValue.push_back(cost[j]);
    }
  d->objOverride = nullptr;
  d->objModel = model;
  std::vector<char> types(rc + 1, 0);
  // Read separately from the earlier call because rowTypes is filled only with copyBounds, while
  // rowClass and rowSense are needed in either case.
  if (d->nRows > 0) {
    r = KXgetLPData(model, nullptr, nullptr, nullptr, nullptr, types.data(), nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr);
    if (r) return r;
  }
  for (int i = 0; i < d->nRows; ++i) d->rowClass[i] = static_cast<unsigned char>(types[i]);
  if (d->nCols > 0) {
    LMatrix *m = util_lmat_from_model(model, extraCols, coefTol, extraNonzeros, unitNonlinear,
                                      1, &d->nDropped);
    if (!m) return KXERR_NOT_ENOUGH_MEMORY;
    // The matrix is freed also when the copy into the columns runs out of memory.
    try {
      take_columns(d, m);
    } catch (...) {
      util_lmat_free(&m);
      throw;
    }
    util_lmat_free(&m);
  }
  d->rowMatrix.assign(static_cast<size_t>(d->nRows), {});
  // Transposing twice orders both matrices: rows come out ascending by column, and the columns
  // rebuilt from them ascending by row, whatever order the model's copy had.
  prop_rows_from_cols(d);
  prop_cols_from_rows(d);
  d->rowMatrixReady = d->colMatrixReady = 1;
  d->nNonzeros = 0;
  for (const auto &c : d->colMatrix) d->nNonzeros += static_cast<int>(c.size());
  d->nonzerosReady = 1;
  if (nNl != 0 || nNlObj != 0) {
    r = prop_lpdata_mark_nlp(model, d);
    if (r) return r;
  }
  for (int i = 0; i < d->nRows; ++i) d->rowSense[i] = prop_sense_of_type(types[i]);
  // Must follow the filling of objIndex, which tells the classes which columns have a cost.
  if (withObjClasses) build_obj_classes(d, cost, tol);
  return 0;
}

}  // namespace

// Least value of a * x for x in [l, u]. Returns false, leaving v untouched, when the bound that
// decides it is infinite. For a = -2 and [1, 4] the upper bound decides and the share is -8.
bool prop_min_contrib(double a, double l, double u, double *v) {
  const double b = a > 0.0 ? l : u;
  if (!(b > -BB_ACT_INF && b < BB_ACT_INF)) return false;
  *v = a * b;
  return true;
}

// Mirror of prop_min_contrib: for a = -2 and [1, 4] the lower bound decides and the share is -2.
bool prop_max_contrib(double a, double l, double u, double *v) {
  const double b = a > 0.0 ? u : l;
  if (!(b > -BB_ACT_INF && b < BB_ACT_INF)) return false;
  *v = a * b;
  return true;
}

int prop_lpdata_build(KXmodel model, int copyBounds, int withActivities, BbLpData *record,
                      int extraRows, int extraCols, int extraNonzeros, double coefTol,
                      int unitNonlinear, int withObjClasses) {
  if (!model || !record) return KXERR_ILLEGAL_NULL_POINTER;
  // Clearing comes before the size checks, so apart from a null argument each failure leaves an
  // empty record, not the contents of an earlier build.
  prop_lpdata_free(record);
  if (extraRows < 0 || extraCols < 0 || extraNonzeros < 0) return KXERR_INTERNAL_ERROR;
  int r;
  try {
    r = build(model, copyBounds, withActivities, record, extraRows, extraCols, extraNonzeros,
              coefTol, unitNonlinear, withObjClasses);
  } catch (const std::bad_alloc &) {
    r = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (r) prop_lpdata_free(record);
  return r;
}

void prop_lpdata_free(BbLpData *record) {
  if (record) *record = BbLpData();
}

void prop_lpdata_free_matrices(BbLpData *record) {
  if (!record) return;
  // Swapping with a temporary gives the memory back, whereas clear() would keep the capacity.
  BbMatrix().swap(record->colMatrix);
  BbMatrix().swap(record->rowMatrix);
  record->colMatrixReady = record->rowMatrixReady = 0;
}

void prop_lpdata_free_rowmat(BbLpData *record) {
  if (!record) return;
  BbMatrix().swap(record->rowMatrix);
  record->rowMatrixReady = 0;
}

// Returns 1 when the rows are available and 0 on failure. Missing rows are read again from the
// model, so the model must still exist, and changes made only in the record's matrix do not come
// back.
int prop_lpdata_ensure_rowmat(BbLpData *record) {
  if (!record) return 0;
  if (!record->rowMatrix.empty() || record->nRows == 0) return 1;
  if (!record->model) return 0;
  LMatrix *m = util_lmat_rows_from_model(record->model, 0, 0, 1, 0.0, 1);
  if (!m) return 0;
  try {
    record->rowMatrix.assign(static_cast<size_t>(m->count), {});
    for (int i = 0; i < m->count; ++i)
      for (int q = m->begin[i]; q < m->begin[i + 1]; ++q)
        record->rowMatrix[i].push_back({m->index[q], m->value[q]});
  } catch (const std::bad_alloc &) {
    // A partly filled matrix must not stay: being non-empty, it would pass the test at the top of
    // the next call as complete.
    BbMatrix().swap(record->rowMatrix);
    util_lmat_free(&m);
    return 0;
  }
  util_lmat_free(&m);
  record->rowMatrixReady = 1;
  return 1;
}

// Counts, reserves, then fills. Scanning the columns in ascending order leaves each row sorted by
// column. Entry indices must lie in [0, nRows), as they are used unchecked.
void prop_rows_from_cols(BbLpData *w) {
  std::vector<int> len(static_cast<size_t>(w->nRows), 0);
  const int n = std::min(w->nCols, static_cast<int>(w->colMatrix.size()));
  if (static_cast<int>(w->rowMatrix.size()) < w->nRows) w->rowMatrix.resize(w->nRows);
  for (int j = 0; j < n; ++j)
    for (const BbEntry &e : w->colMatrix[j]) ++len[e.index];
  for (int i = 0; i < w->nRows; ++i) {
    w->rowMatrix[i].clear();
    w->rowMatrix[i].reserve(len[i]);
  }
  for (int j = 0; j < n; ++j)
    for (const BbEntry &e : w->colMatrix[j]) w->rowMatrix[e.index].push_back({j, e.value});
}

// Counterpart of prop_rows_from_cols; rowMatrix must already hold nRows rows, and each column
// comes out sorted by row.
void prop_cols_from_rows(BbLpData *w) {
  std::vector<int> len(static_cast<size_t>(w->nCols), 0);
  if (static_cast<int>(w->colMatrix.size()) < w->nCols) w->colMatrix.resize(w->nCols);
  for (int i = 0; i < w->nRows; ++i)
    for (const BbEntry &e : w->rowMatrix[i]) ++len[e.index];
  for (int j = 0; j < w->nCols; ++j) {
    w->colMatrix[j].clear();
    w->colMatrix[j].reserve(len[j]);
  }
  for (int i = 0; i < w->nRows; ++i)
    for (const BbEntry &e : w->rowMatrix[i]) w->colMatrix[e.index].push_back({i, e.value});
}

void prop_activity_reset_row(BbLpData *d, int i, const double *rhs,
                             const std::vector<int> &colCount) {
  int nnz = 0, fmin = 0, fmax = 0;
  double smin = 0.0, smax = 0.0;
  for (const BbEntry &e : d->rowMatrix[i]) {
    const int j = e.index;
    // A negative colCount takes the column out of the row altogether, including termCount, so it
    // does not make a side look incomplete.
    if (colCount[j] < 0 || e.value == 0.0) continue;
    ++nnz;
    double v;
    if (prop_min_contrib(e.value, d->lower[j], d->upper[j], &v)) { ++fmin; smin += v; }
    if (prop_max_contrib(e.value, d->lower[j], d->upper[j], &v)) { ++fmax; smax += v; }
  }
  // The implicit slack of an inequality row: 'L' adds [0, inf), 'G' adds (-inf, 0].
  if (d->rowSense[i] == BB_SENSE_L) { ++nnz; ++fmin; }
  if (d->rowSense[i] == BB_SENSE_G) { ++nnz; ++fmax; }
  // A side is complete when its finite count equals termCount. For 2x - 3y <= 10 with x in [0, 4]
  // and y in [1, inf), the slack makes 3 terms. The minimum side has 2 finite shares and residual
  // 10 - 0 = 10; the maximum side has 2 and residual 10 - (8 - 3) = 5.
  d->termCount[i] = nnz;
  d->minCount[i] = fmin;
  d->maxCount[i] = fmax;
  d->minResidual[i] = rhs[i] - smin;
  d->maxResidual[i] = rhs[i] - smax;
  // The sums were just formed afresh, so drift from earlier updates is gone.
  d->rowFlags[i] &= ~static_cast<unsigned>(BB_ROW_INEXACT);
  if (static_cast<int>(d->rowFlags2.size()) > i && (d->rowFlags2[i] & BB_ROW_NONLINEAR))
    d->rowFlags[i] |= BB_ROW_NONLINEAR;
}

// Needs the bounds, the row-wise matrix and the activity arrays in place. Indices are checked for
// removed rows too, though their activities stay as they were. On a bad index the rows before it
// have already been recomputed.
int prop_activity_compute(BbLpData *d, const double *rhs, const std::vector<int> &colCount) {
  for (int i = 0; i < d->nRows; ++i) {
    for (const BbEntry &e : d->rowMatrix[i])
      if (e.index < 0 || e.index >= d->nCols) return KXERR_INTERNAL_ERROR;
    if (!(d->rowFlags[i] & BB_ROW_REMOVED)) prop_activity_reset_row(d, i, rhs, colCount);
  }
  return 0;
}

namespace {

// Moves one side's share of an entry from the old to the new bound: the finite count
// and the residual follow; a large share that may cancel flags the row inexact.
void move_share(BbLpData *d, int i, bool minSide, double a, double oldB, double newB) {
  const bool oldF = oldB > -BB_ACT_INF && oldB < BB_ACT_INF;
  const bool newF = newB > -BB_ACT_INF && newB < BB_ACT_INF;
  int &cnt = minSide ? d->minCount[i] : d->maxCount[i];
  double &res = minSide ? d->minResidual[i] : d->maxResidual[i];
  // The residual is the right-hand side minus the shares, so the old share is added back and the
  // new one subtracted. With a = 2, raising a lower bound from 0 to 3 takes the minimum residual
  // from 10 to 4; coming from minus infinity, the count also rises by one.
  if (oldF) { --cnt; res += a * oldB; }
  if (newF) { ++cnt; res -= a * newB; }
  const double big = std::fmax(oldF ? std::fabs(a * oldB) : 0.0, newF ? std::fabs(a * newB) : 0.0);
  // A small remainder of large numbers has lost its digits: a share of 1e10 with a residual of 5
  // is flagged, since 5 is below 100. The flag stays until prop_activity_reset_row recomputes the
  // row.
  if (big > 1e8 && std::fabs(res) < 1e-8 * big) d->rowFlags[i] |= BB_ROW_INEXACT;
}

}  // namespace

// The lower bound of a column carries the minimum share of its positive entries and
// the maximum share of its negative ones; the upper bound the other way round.
// A record without its column-wise matrix reads the columns of its model.
void prop_lb_changed(BbLpData *d, int j, double oldLower, double newLower) {
  // oldLower must be the bound the activities currently contain, and the column one they count;
  // otherwise a share is removed that was never added. The record's own lower array is not written
  // here.
  prop_for_column(d, j, [&](int r, double a) {
    if (a == 0.0 || (d->rowFlags[r] & BB_ROW_REMOVED)) return;
    move_share(d, r, a > 0.0, a, oldLower, newLower);
  });
}

void prop_ub_changed(BbLpData *d, int j, double oldUpper, double newUpper) {
  // With a = -3, lowering an upper bound from 5 to 4 moves the minimum share from -15 to -12, so
  // the minimum residual drops by 3.
  prop_for_column(d, j, [&](int r, double a) {
    if (a == 0.0 || (d->rowFlags[r] & BB_ROW_REMOVED)) return;
    move_share(d, r, a < 0.0, a, oldUpper, newUpper);
  });
}

// Works on copies, leaving the record unchanged. The coefficient and bounds must be those with
// which the entry was counted.
BbRowRest prop_row_activity_remove(const BbLpData *d, int i, double a, double l, double u) {
  BbRowRest r;
  int fmin = d->minCount[i], fmax = d->maxCount[i];
  r.minResidual = d->minResidual[i];
  r.maxResidual = d->maxResidual[i];
  double v;
  if (prop_min_contrib(a, l, u, &v)) { --fmin; r.minResidual += v; }
  if (prop_max_contrib(a, l, u, &v)) { --fmax; r.maxResidual += v; }
  // termCount includes the implicit slack, so an 'L' row never reports a complete maximum side,
  // nor a 'G' row a complete minimum side. In 2x - 3y <= 10 with x in [0, 4] and y unbounded
  // above, removing y leaves 2 finite shares of 2, so the minimum side is complete and -3y <= 10
  // follows.
  const int rest = d->termCount[i] - 1;
  r.minComplete = fmin == rest;
  r.maxComplete = fmax == rest;
  return r;
}

int prop_lpdata_mark_quadratic(KXmodel model, BbLpData *d) {
  if (!model || !d) return KXERR_ILLEGAL_NULL_POINTER;
  QcTermList qt;
  const int rq = mdl_read_qc_terms(model, &qt);
  if (rq == KXERR_NOT_ENOUGH_MEMORY) return rq;
  if (rq != 0) return KXERR_INTERNAL_ERROR;
  const int nq = static_cast<int>(qt.row.size());
  if (nq <= 0) return 0;
  try {
    ensure_flag_arrays(d);
    const std::vector<int> &rows = qt.row, &c1 = qt.col1, &c2 = qt.col2;
    const int nCols = d->nModelCols > 0 ? d->nModelCols : d->nCols;
    for (int t = 0; t < nq; ++t) {
      // Row -1 stands for the objective. An index out of range ends the call with the earlier
      // terms already marked, so the record should be discarded or its marks cleared.
      if (c1[t] < 0 || c1[t] >= nCols || c2[t] < 0 || c2[t] >= nCols || rows[t] < -1 ||
          rows[t] >= d->nRows)
        return KXERR_INTERNAL_ERROR;
      if (rows[t] < 0) d->nonlinearObjTerms += 1;
      else mark_row(d, rows[t]);
      d->colFlags[c1[t]] |= BB_COL_NONLINEAR;
      d->colFlags[c2[t]] |= BB_COL_NONLINEAR;
    }
    // The term counts add up over calls, so marking again needs prop_lpdata_clear_nonlinear first;
    // the row count is recomputed because several terms can share a row.
    d->nQuadTerms += nq;
    d->nNonlinearRows = count_marked_rows(d);
    d->nonlinearMarked = 1;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

int prop_lpdata_mark_nlp(KXmodel model, BbLpData *d) {
  if (!model || !d) return KXERR_ILLEGAL_NULL_POINTER;
  int nNl = 0, nObj = 0;
  if (KXgetDimensions(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nNl, &nObj,
                      nullptr, nullptr, nullptr) != 0)
    return KXERR_INTERNAL_ERROR;
  if (nNl <= 0 && nObj <= 0) return 0;
  try {
    ensure_flag_arrays(d);
    const int nCols = d->nModelCols > 0 ? d->nModelCols : d->nCols;
    std::vector<int> rows(static_cast<size_t>(d->nRows > 0 ? d->nRows : 1));
    // With only a nonlinear objective the loop is skipped entirely.
    for (int j = 0; j < nCols && nNl > 0; ++j) {
      int cnt = 0;
      // The first call asks for the count alone; checking it against nRows before the second call
      // keeps the write inside rows.
      if (KXgetNLPVariableDataj(model, j, &cnt, nullptr, nullptr) != 0 || cnt < 0 ||
          cnt > d->nRows)
        return KXERR_INTERNAL_ERROR;
      if (cnt == 0) continue;
      if (KXgetNLPVariableDataj(model, j, &cnt, rows.data(), nullptr) != 0)
        return KXERR_INTERNAL_ERROR;
      d->colFlags[j] |= BB_COL_NONLINEAR;
      for (int k = 0; k < cnt; ++k) {
        if (rows[k] < 0 || rows[k] >= d->nRows) return KXERR_INTERNAL_ERROR;
        mark_row(d, rows[k]);
      }
    }
    if (nObj > 0) {
      std::vector<int> objCols(static_cast<size_t>(nObj));
      int cnt = 0;
      // The count must equal nObj, the size of objCols, before the second call fills that array;
      // the left-to-right evaluation guarantees this order.
      if (KXgetNLPObjectiveData(model, &cnt, nullptr, nullptr) != 0 || cnt != nObj ||
          KXgetNLPObjectiveData(model, &cnt, objCols.data(), nullptr) != 0)
        return KXERR_INTERNAL_ERROR;
      for (int k = 0; k < cnt; ++k) {
        if (objCols[k] < 0 || objCols[k] >= nCols) return KXERR_INTERNAL_ERROR;
        d->colFlags[objCols[k]] |= BB_COL_NONLINEAR;
      }
      // The objective count is added once, however often the pattern is marked.
      if (!d->nlpObjective) d->nonlinearObjTerms += nObj;
      d->nlpObjective = 1;
    }
    d->nNonlinearRows = count_marked_rows(d);
    d->nlpData = 1;
    d->nonlinearMarked = 1;
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

// Clears just the nonlinear and cone bits, leaving other flags alone, and zeroes the counters so
// the marking functions can start over. They do not bring back the cone marks, which build sets.
void prop_lpdata_clear_nonlinear(BbLpData *d) {
  const unsigned colBits = BB_COL_NONLINEAR | BB_COL_CONE_HEAD | BB_COL_CONE_MEMBER;
  for (unsigned &f : d->colFlags) f &= ~colBits;
  for (unsigned &f : d->rowFlags) f &= ~static_cast<unsigned>(BB_ROW_NONLINEAR);
  for (unsigned &f : d->rowFlags2) f &= ~static_cast<unsigned>(BB_ROW_NONLINEAR);
  d->nQuadTerms = d->nonlinearObjTerms = d->nNonlinearRows = d->nonlinearMarked = 0;
  d->nConeMembers = 0;
  d->nlpData = d->nlpObjective = 0;
}
