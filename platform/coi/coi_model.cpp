// The model of one run of the nonlinear-solver layer: what READMATRIX describes, checked
// and indexed by row, and its evaluation through FDEVAL, 2DLAGR and 2DDIR with the
// values of one point kept until the point changes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/coi/coi_internal.h"

namespace {

// Second-derivative pairs of the 2DDIR road beyond this are not built: the layer then
// approximates the Hessian instead.
constexpr long long kMaxDirPairs = 20000000;

// The row sits in the high 32 bits, so plain integer order is row first, then column: (1,5) sorts
// before (2,1). The casts through 32 unsigned bits keep the column from spilling into the row's
// half.
std::uint64_t pair_key(int row, int col) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
         static_cast<std::uint32_t>(col);
}

// Unique sorted keys into the pattern (row >= column) and the position of every key.
void build_pattern(std::vector<std::uint64_t> keys, std::vector<int> *rows,
                   std::vector<int> *cols) {
  std::sort(keys.begin(), keys.end());
  // A pair named by several rows or entries becomes one pattern position; the callers map each of
  // their entries to it and add the values up there.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  rows->resize(keys.size());
  cols->resize(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) {
    (*rows)[k] = static_cast<int>(keys[k] >> 32);
    (*cols)[k] = static_cast<int>(keys[k] & 0xffffffffu);
  }
}

// Binary search for the first position not below (r, c). The pair must be in the pattern with r >=
// c, since for an absent pair the result is merely the place where it would be inserted.
int position_of(const std::vector<int> &rows, const std::vector<int> &cols, int r, int c) {
  // The pattern is sorted by row, then column.
  size_t lo = 0, hi = rows.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (rows[mid] < r || (rows[mid] == r && cols[mid] < c)) lo = mid + 1;
    else hi = mid;
  }
  return static_cast<int>(lo);
}

}  // namespace

// Returns 0, or one code for a model that contradicts itself and another for memory running out.
// The sizes are checked before anything is allocated, and the matrix before anything is indexed by
// its contents.
int CoiModel::read() {
  n_ = c_.numvar;
  m_ = c_.numcon;
  nz_ = c_.numnz;
  if (n_ < 1 || m_ < 1 || nz_ < 0 || c_.objcon < 0 || c_.objcon >= m_ || !c_.readmatrix ||
      c_.numnlnz > nz_)
    return COI_ERR_DEFINITION;
  // With fvforall set, rowValue calls the evaluation callback for linear rows too, so the callback
  // is required even when there are no nonlinear entries.
  if ((c_.numnlnz > 0 || c_.fvforall) && !c_.fdeval) return COI_ERR_DEFINITION;
  try {
    // Defaults go in before the callback runs, so whatever it leaves untouched still has a defined
    // value: bounds of -1e30 and 1e30, start values and coefficients of 0.
    lower_.assign(n_, -1e30);
    upper_.assign(n_, 1e30);
    curr_.assign(n_, 0.0);
    vsta_.assign(n_, 0);
    type_.assign(m_, 0);
    rhs_.assign(m_, 0.0);
    esta_.assign(m_, 0);
    colsta_.assign(static_cast<size_t>(n_) + 1, 0);
    rowno_.assign(nz_ > 0 ? nz_ : 1, 0);
    value_.assign(rowno_.size(), 0.0);
    nlflag_.assign(rowno_.size(), 0);
    x_.assign(n_, 0.0);
    last_.assign(n_, 0.0);
    jac_.assign(n_, 0.0);
    rowVal_.assign(m_, 0.0);
    valStamp_.assign(m_, 0);
    derStamp_.assign(m_, 0);
    valOk_.assign(m_, 0);
    derOk_.assign(m_, 0);
  } catch (const std::bad_alloc &) {
    return COI_ERR_MEMORY_MODEL;
  }
  if (c_.readmatrix(lower_.data(), curr_.data(), upper_.data(), vsta_.data(), type_.data(),
                    rhs_.data(), esta_.data(), colsta_.data(), rowno_.data(), value_.data(),
                    nlflag_.data(), n_, m_, nz_, c_.usrmem) != 0)
    return COI_ERR_DEFINITION;

  // The matrix must be what the counts said, without repeated entries in a column.
  if (colsta_[0] != 0 || colsta_[n_] != nz_) return COI_ERR_DEFINITION;
  // Together with the two ends checked above, non-decreasing starts keep every entry index of the
  // loops below within 0 to nz_ - 1.
  for (int j = 0; j < n_; ++j)
    if (colsta_[j + 1] < colsta_[j]) return COI_ERR_DEFINITION;
  for (int i = 0; i < m_; ++i)
    if (type_[i] < 0 || type_[i] > 3) return COI_ERR_DEFINITION;
  // The negated comparison also rejects a bound that is NaN, which lower > upper would let
  // through.
  for (int j = 0; j < n_; ++j)
    if (!(lower_[j] <= upper_[j])) return COI_ERR_DEFINITION;
  try {
    // seen[r] holds the last column in which row r occurred, so finding the current column there
    // means a repeated entry. Nothing has to be reset between columns.
    std::vector<int> seen(m_, -1), nlCount(m_, 0), linCount(m_, 0);
    std::vector<char> colNl(n_, 0);
    for (int j = 0; j < n_; ++j)
      for (int e = colsta_[j]; e < colsta_[j + 1]; ++e) {
        const int r = rowno_[e];
        if (r < 0 || r >= m_ || seen[r] == j) return COI_ERR_DEFINITION;
        seen[r] = j;
        if (nlflag_[e]) {
          ++nlCount[r];
          colNl[j] = 1;
        } else {
          ++linCount[r];
        }
      }
    nlStart_.assign(static_cast<size_t>(m_) + 1, 0);
    linStart_.assign(static_cast<size_t>(m_) + 1, 0);
    // Running sums of the counts give each row its range: nonlinear counts of 2, 0, 3 give starts
    // 0, 2, 2, 5, and the empty row gets an empty range.
    for (int i = 0; i < m_; ++i) {
      nlStart_[i + 1] = nlStart_[i] + nlCount[i];
      linStart_[i + 1] = linStart_[i] + linCount[i];
    }
    nlCols_.assign(nlStart_[m_], 0);
    nlEntry_.assign(nlStart_[m_], 0);
    deriv_.assign(nlStart_[m_] > 0 ? nlStart_[m_] : 1, 0.0);
    linCols_.assign(linStart_[m_], 0);
    linVals_.assign(linStart_[m_], 0.0);
    entryNl_.assign(rowno_.size(), -1);
    // Write cursors, one per row, that begin at the row's start and advance with every entry
    // placed.
    std::vector<int> nlFill(nlStart_.begin(), nlStart_.end() - 1);
    std::vector<int> linFill(linStart_.begin(), linStart_.end() - 1);
    // Columns in ascending order make every row's lists ascending.
    for (int j = 0; j < n_; ++j)
      for (int e = colsta_[j]; e < colsta_[j + 1]; ++e) {
        const int r = rowno_[e];
        if (nlflag_[e]) {
          const int p = nlFill[r]++;
          nlCols_[p] = j;
          nlEntry_[p] = e;
          // Links the matrix entry to its place in the row-wise derivative array; linear entries
          // keep -1.
          entryNl_[e] = p;
        } else {
          const int p = linFill[r]++;
          linCols_[p] = j;
          linVals_[p] = value_[e];
        }
      }
    nlColumns_.clear();
    for (int j = 0; j < n_; ++j)
      if (colNl[j]) nlColumns_.push_back(j);
  } catch (const std::bad_alloc &) {
    return COI_ERR_MEMORY_MODEL;
  }
  return 0;
}

// Makes x the current point. The comparison is by bytes, so 0.0 against -0.0 counts as a move,
// which costs only a new evaluation. Raising the stamp outdates the kept values and derivatives of
// all rows at once, without touching the rows.
void CoiModel::setPoint(const double *x) {
  if (!haveLast_ || std::memcmp(x, last_.data(), sizeof(double) * static_cast<size_t>(n_)) != 0) {
    std::memcpy(last_.data(), x, sizeof(double) * static_cast<size_t>(n_));
    haveLast_ = true;
    newPoint_ = true;
    ++stamp_;
  }
  // The callbacks may move single entries and put them back: they get their own copy.
  std::memcpy(x_.data(), last_.data(), sizeof(double) * static_cast<size_t>(n_));
}

// The flag is handed out once per point, to whichever of FDEVAL or 2DDIR is called first; later
// calls at the same point get 0.
int CoiModel::takeNewPointFlag() {
  const int flag = newPoint_ ? 1 : 0;
  newPoint_ = false;
  return flag;
}

void CoiModel::evaluationError(int row, const char *text) {
  ++errors_;
  if (c_.errmsg)
    c_.errmsg(row, -1, -1, static_cast<int>(std::strlen(text)), c_.usrmem, text);
}

// Evaluates row i, with mode 1 for the value and mode 2 for the derivatives. jac_ is indexed by
// column over all n_ columns, but only this row's nonlinear columns are cleared, so an entry the
// callback leaves out reads as 0 while other columns may hold leftovers of other rows.
bool CoiModel::fdeval(int i, int mode, double *value) {
  const int nj = nlEnd(i) - nlBegin(i);
  const int *cols = nlCols_.data() + nlBegin(i);
  if (mode & 2)
    for (int k = 0; k < nj; ++k) jac_[cols[k]] = 0.0;
  int err = 0;
  double g = 0.0;
  const int newpt = takeNewPointFlag();
  c_.fdeval(x_.data(), &g, jac_.data(), i, cols, mode, 0, &err, newpt, n_, nj, c_.usrmem);
  if (err > 0) {
    evaluationError(i, mode == 1 ? "The function value cannot be computed"
                                 : "The derivatives cannot be computed");
    return false;
  }
  if (value) *value = g;
  return true;
}

bool CoiModel::rowValue(int i, double *value) {
  if (valStamp_[i] != stamp_ || stamp_ == 0) {
    // Stamped before the evaluation, so a failure is kept as well: asking again at the same point
    // returns false without another call or a second error report.
    valStamp_[i] = stamp_;
    double v = 0.0;
    bool ok = true;
    // The linear terms are added here unless the callback ran and already includes them. With a
    // linear term 2*x, x = 3 and a callback result of 5, the row is 11 without fvinclin and 5 with
    // it.
    const bool linearPart = !(rowNonlinear(i) || c_.fvforall) || !c_.fvinclin;
    if (rowNonlinear(i) || c_.fvforall) ok = fdeval(i, 1, &v);
    if (ok && linearPart)
      for (int p = linStart_[i]; p < linStart_[i + 1]; ++p) v += linVals_[p] * x_[linCols_[p]];
    if (ok && !std::isfinite(v)) {
      evaluationError(i, "The function value is not a finite number");
      ok = false;
    }
    rowVal_[i] = v;
    valOk_[i] = ok ? 1 : 0;
  }
  *value = rowVal_[i];
  return valOk_[i] != 0;
}

// Points *deriv at the row's nonlinear derivatives, in the order of its ascending column list.
// Linear coefficients are not among them, so a purely linear row succeeds with nothing to read.
// After a false return the numbers may be partly from an earlier point and must not be used.
bool CoiModel::rowDerivatives(int i, const double **deriv) {
  *deriv = deriv_.data() + nlBegin(i);
  if (!rowNonlinear(i)) return true;
  if (derStamp_[i] != stamp_ || stamp_ == 0) {
    derStamp_[i] = stamp_;
    bool ok = fdeval(i, 2, nullptr);
    for (int p = nlBegin(i); ok && p < nlEnd(i); ++p) {
      const double d = jac_[nlCols_[p]];
      if (!std::isfinite(d) || std::fabs(d) > s_.maxDerivative) {
        evaluationError(i, "A derivative is not a finite number or too large");
        ok = false;
      }
      deriv_[p] = d;
    }
    derOk_[i] = ok ? 1 : 0;
  }
  return derOk_[i] != 0;
}

// Asks the callback twice, first for the number of entries and then for their positions;
// hessianValues later makes the third kind of call, for the values. The arrays keep the callback's
// own order, and lMap_ leads from there to the sorted pattern.
bool CoiModel::lagrPattern() {
  int nodrv = 0, nh = 0;
  c_.lagr2d(x_.data(), nullptr, nullptr, nullptr, nullptr, &nodrv, n_, m_, &nh, 1, c_.usrmem);
  if (nodrv || nh < 0) return false;
  lRow_.assign(nh > 0 ? nh : 1, 0);
  lCol_.assign(lRow_.size(), 0);
  lVal_.assign(lRow_.size(), 0.0);
  lMap_.assign(lRow_.size(), 0);
  if (nh > 0) {
    c_.lagr2d(x_.data(), nullptr, lRow_.data(), lCol_.data(), lVal_.data(), &nodrv, n_, m_, &nh,
              2, c_.usrmem);
    // The arrays were sized from the first answer, so a different count in the second one ends
    // this road.
    if (nodrv || nh != static_cast<int>(lRow_.size())) return false;
  }
  std::vector<std::uint64_t> keys;
  keys.reserve(static_cast<size_t>(nh));
  for (int e = 0; e < nh; ++e) {
    int r = lRow_[e], c = lCol_[e];
    if (r < 0 || r >= n_ || c < 0 || c >= n_) return false;
    // Entries are folded into the lower triangle: (1,3) is stored as (3,1).
    if (r < c) std::swap(r, c);
    keys.push_back(pair_key(r, c));
  }
  build_pattern(keys, &hRow_, &hCol_);
  for (int e = 0; e < nh; ++e) {
    const int r = std::max(lRow_[e], lCol_[e]), c = std::min(lRow_[e], lCol_[e]);
    lMap_[e] = position_of(hRow_, hCol_, r, c);
  }
  return true;
}

// Builds the pattern from every pair of nonlinear columns within a row, as nothing tells which
// pairs are really present. A row with 3 such columns gives 3*4/2 = 6 pairs.
bool CoiModel::dirPattern() {
  long long pairs = 0;
  for (int i = 0; i < m_; ++i) {
    const long long nj = nlEnd(i) - nlBegin(i);
    pairs += nj * (nj + 1) / 2;
  }
  // The limit also keeps the pair count within the int offsets of dStart_.
  if (pairs > kMaxDirPairs) return false;
  std::vector<std::uint64_t> keys;
  keys.reserve(static_cast<size_t>(pairs));
  dStart_.assign(static_cast<size_t>(m_) + 1, 0);
  for (int i = 0; i < m_; ++i) {
    const int b = nlBegin(i), e = nlEnd(i);
    // The column lists ascend, so q >= k yields row >= column. The loop that fills dMap_ and the
    // one in hessianValues must visit the pairs in this same order, because the map is read by a
    // running index.
    for (int k = b; k < e; ++k)
      for (int q = k; q < e; ++q) keys.push_back(pair_key(nlCols_[q], nlCols_[k]));
    dStart_[i + 1] = static_cast<int>(keys.size());
  }
  dMap_.assign(keys.size() > 0 ? keys.size() : 1, 0);
  build_pattern(keys, &hRow_, &hCol_);
  int p = 0;
  for (int i = 0; i < m_; ++i) {
    const int b = nlBegin(i), e = nlEnd(i);
    for (int k = b; k < e; ++k)
      for (int q = k; q < e; ++q) dMap_[p++] = position_of(hRow_, hCol_, nlCols_[q], nlCols_[k]);
  }
  dir_.assign(n_, 0.0);
  d2g_.assign(n_, 0.0);
  // A first product at the start point tells whether the caller has second derivatives.
  for (int i = 0; i < m_; ++i) {
    // Only the first nonlinear row is tried; the product itself is dropped and just nodrv counts.
    // The direction entry is set back to 0 because dir_ has to be all zero between calls.
    if (!rowNonlinear(i)) continue;
    const int nj = nlEnd(i) - nlBegin(i);
    const int *cols = nlCols_.data() + nlBegin(i);
    int nodrv = 0;
    dir_[cols[0]] = 1.0;
    c_.dir2d(x_.data(), dir_.data(), d2g_.data(), i, cols, takeNewPointFlag(), &nodrv, n_, nj,
             c_.usrmem);
    dir_[cols[0]] = 0.0;
    return nodrv == 0;
  }
  return true;
}

// Settles the mode: 1 for Lagrangian values, 2 for directional products, 0 for no exact Hessian,
// on which coi_set_options picks the limited-memory approximation. A Lagrangian callback that
// declines is not followed by a try of the directional one.
void CoiModel::prepareHessian() {
  hessMode_ = 0;
  try {
    if (c_.lagr2d) {
      if (lagrPattern()) hessMode_ = 1;
    } else if (c_.dir2d) {
      if (dirPattern()) hessMode_ = 2;
    }
  } catch (const std::bad_alloc &) {
    hessMode_ = 0;
  }
  // dirPattern can fail after it has built the pattern, so the remains are removed to keep mode 0
  // and an empty pattern together.
  if (hessMode_ == 0) {
    hRow_.clear();
    hCol_.clear();
  }
}

// Writes the Hessian of the rows weighted by u, one weight per row, at the point last given to
// setPoint. values needs room for the whole pattern, and prepareHessian must have run before.
bool CoiModel::hessianValues(const double *u, double *values) {
  const size_t np = hRow_.size();
  std::fill(values, values + np, 0.0);
  int nodrv = 0;
  if (hessMode_ == 1) {
    int nh = static_cast<int>(lMap_.size());
    // With no entries the arrays are still one element long, so nh would be 1 here; returning
    // first avoids asking for an entry that does not exist.
    if (hRow_.empty()) return true;
    std::fill(lVal_.begin(), lVal_.end(), 0.0);
    c_.lagr2d(x_.data(), u, lRow_.data(), lCol_.data(), lVal_.data(), &nodrv, n_, m_, &nh, 3,
              c_.usrmem);
    if (nodrv) return false;
    for (size_t e = 0; e < lMap_.size(); ++e) values[lMap_[e]] += lVal_[e];
  } else if (hessMode_ == 2) {
    for (int i = 0; i < m_; ++i) {
      // A row of weight 0 adds nothing, and skipping it saves one callback call per nonlinear
      // column.
      if (!rowNonlinear(i) || u[i] == 0.0) continue;
      const int b = nlBegin(i), e = nlEnd(i), nj = e - b;
      const int *cols = nlCols_.data() + b;
      // Taken from dStart_ rather than carried over from the previous row, since skipped rows do
      // not advance the index.
      int p = dStart_[i];
      for (int k = b; k < e; ++k) {
        for (int q = 0; q < nj; ++q) d2g_[cols[q]] = 0.0;
        dir_[nlCols_[k]] = 1.0;
        nodrv = 0;
        c_.dir2d(x_.data(), dir_.data(), d2g_.data(), i, cols, takeNewPointFlag(), &nodrv, n_, nj,
                 c_.usrmem);
        dir_[nlCols_[k]] = 0.0;
        if (nodrv) return false;
        // A unit direction along column k yields column k of the row's Hessian, of which only the
        // part from the diagonal down is used. For 3 columns the passes add 3, 2 and 1 values.
        for (int q = k; q < e; ++q) values[dMap_[p++]] += u[i] * d2g_[nlCols_[q]];
      }
    }
  } else {
    return false;
  }
  // A single NaN or infinity fails the whole Hessian; unlike in rowValue, no error is reported or
  // counted for it.
  for (size_t k = 0; k < np; ++k)
    if (!std::isfinite(values[k])) return false;
  return true;
}
