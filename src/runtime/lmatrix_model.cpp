/*
 * Turns a model's columns into matrices, either kept by column or regrouped by row. The
 * column-wise copy appends the kept entries as it reads. The row-wise builders read the model
 * twice: the first pass counts entries per row to fix the row starts, the second drops entries
 * into the slots counted for them, so both passes must see the same entries. ColumnReader holds
 * one column at a time and decides, for the two full copies, which entries survive. A builder that
 * fails frees any matrix it has made and returns null.
 */
#include "runtime/lmatrix_model.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

LMatrix *util_lmat_nlp_rows(KXmodel model, int withValues) {
  int nVars = 0, nCons = 0, nNonz = 0;
  if (KXgetDimensions(model, &nVars, &nCons, nullptr, &nNonz, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr) != 0 ||
      nCons <= 0)
    return nullptr;
  try {
    // These buffers take one column at a time and have one slot per row, which is why the first
    // pass refuses a column longer than nCons.
    std::vector<int> rows(static_cast<size_t>(nCons));
    std::vector<double> coef(static_cast<size_t>(nCons));
    std::vector<int> rowLen(static_cast<size_t>(nCons), 0);
    // First pass: nonlinear entries per row.
    int total = 0;
    for (int j = 0; j < nVars; ++j) {
      int n = 0;
      if (KXgetNLPVariableDataj(model, j, &n, nullptr, nullptr) != 0 || n > nCons) return nullptr;
      if (n == 0) continue;
      if (KXgetNLPVariableDataj(model, j, &n, rows.data(), nullptr) != 0) return nullptr;
      for (int k = 0; k < n; ++k) {
        if (rows[k] < 0 || rows[k] >= nCons) return nullptr;
        ++rowLen[rows[k]];
      }
      total += n;
    }
    // The capacity is at least the model's reported entry count, so the arrays may be larger than
    // the nonlinear entries need.
    const int cap = total > nNonz ? total : nNonz;
    // The fill positions are made before the matrix: a failure then leaves nothing
    // behind.
    std::vector<int> fill(static_cast<size_t>(nCons));
    LMatrix *m = withValues ? util_lmat_create(nCons, nCons, cap)
                            : util_lmat_create_pattern(nCons, nCons, cap);
    if (!m) return nullptr;
    // Creation zeroed begin, so begin[0] is already 0. Row lengths 2, 0, 1 give begin {0, 2, 2,
    // 3}, and fill then starts at 0, 2, 2.
    for (int i = 0; i < nCons; ++i) m->begin[i + 1] = m->begin[i] + rowLen[i];
    std::copy(m->begin, m->begin + nCons, fill.begin());
    // Second pass: place the columns row by row, in column order.
    for (int j = 0; j < nVars; ++j) {
      int n = 0;
      if (KXgetNLPVariableDataj(model, j, &n, rows.data(), withValues ? coef.data() : nullptr) !=
          0) {
        util_lmat_free(&m);
        return nullptr;
      }
      for (int k = 0; k < n; ++k) {
        // fill[i] is the next free slot of row i. Since j rises in the outer loop, each row
        // receives its columns in ascending order.
        const int pos = fill[rows[k]]++;
        m->index[pos] = j;
        if (withValues) m->value[pos] = coef[k];
      }
    }
    return m;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

namespace {

// Reads the model column by column through the public getters and applies the keep
// rule shared by the two model copies.
class ColumnReader {
 public:
  ColumnReader(KXmodel model, int nVars, int nCons, double tol, int nlpFlag)
      : model_(model), nVars_(nVars), tol_(tol), nlpFlag_(nlpFlag),
        rows_(static_cast<std::size_t>(nCons) + 1), vals_(static_cast<std::size_t>(nCons) + 1),
        nlpRows_(static_cast<std::size_t>(nCons) + 1),
        nlpMark_(static_cast<std::size_t>(nCons), -1) {}

  // Loads column j; false when the model cannot be read or the column is malformed.
  bool load(int j) {
    // The first call asks for the length alone, so that it can be checked against the buffers
    // before the second call fills them.
    int n = 0;
    if (KXgetLPVariableDataj(model_, j, nullptr, nullptr, nullptr, nullptr, &n, nullptr,
                             nullptr) != 0 ||
        n < 0 || n > static_cast<int>(rows_.size()))
      return false;
    if (n > 0 && KXgetLPVariableDataj(model_, j, nullptr, nullptr, nullptr, nullptr, &n,
                                      rows_.data(), vals_.data()) != 0)
      return false;
    len_ = n;
    const int nCons = static_cast<int>(nlpMark_.size());
    // The rows are checked here because nonlinear and the row-wise builder use them directly as
    // array subscripts.
    for (int k = 0; k < n; ++k)
      if (rows_[k] < 0 || rows_[k] >= nCons) return false;
    // With tol 0 and nlpFlag 0, keep accepts an entry without consulting the marks, so the
    // nonlinear lookup is skipped. A lookup that fails does not fail the load; the marks simply
    // stay as they were.
    if (nlpFlag_ || tol_ > 0.0) {
      int nn = 0;
      if (KXgetNLPVariableDataj(model_, j, &nn, nullptr, nullptr) == 0 && nn > 0 &&
          nn <= nCons &&
          KXgetNLPVariableDataj(model_, j, &nn, nlpRows_.data(), nullptr) == 0) {
        for (int k = 0; k < nn; ++k)
          if (nlpRows_[k] >= 0 && nlpRows_[k] < nCons) nlpMark_[nlpRows_[k]] = j;
      }
    }
    return true;
  }

  int length() const { return len_; }
  int row(int k) const { return rows_[k]; }
  double value(int k) const { return vals_[k]; }
  // j must be the column loaded last, as k is looked up in its rows.
  bool nonlinear(int k, int j) const { return nlpMark_[rows_[k]] == j; }

  // With tol 1e-9, a stored 0.0 survives in a nonlinear row and is dropped in a linear one. With
  // tol 0 and nlpFlag 0, explicit zeros are kept too.
  bool keep(int k, int j) const {
    if (std::fabs(vals_[k]) > tol_) return true;
    if (tol_ == 0.0 && nlpFlag_ == 0) return true;
    return nonlinear(k, j);
  }

  int columns() const { return nVars_; }

 private:
  KXmodel model_;
  int nVars_;
  double tol_;
  int nlpFlag_;
  std::vector<int> rows_;
  std::vector<double> vals_;
  std::vector<int> nlpRows_;
  // Stamping rows with the column number saves clearing between columns: a row marked 7 no longer
  // counts once column 8 is loaded. The initial -1 matches no column.
  std::vector<int> nlpMark_;  // column whose nonlinear rows were marked last
  int len_ = 0;
};

}  // namespace

LMatrix *util_lmat_from_model(KXmodel model, int extraCols, double tol, int extraNonz,
                              int onesFlag, int nlpFlag, int *dropped) {
  // Cleared first, so a caller that gets null back reads 0 here.
  if (dropped) *dropped = 0;
  int nVars = 0, nCons = 0, nNonz = 0;
  if (KXgetDimensions(model, &nVars, &nCons, nullptr, &nNonz, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr) != 0 ||
      nVars <= 0 || extraCols < 0 || extraNonz < 0)
    return nullptr;
  LMatrix *m = nullptr;
  try {
    ColumnReader reader(model, nVars, nCons, tol, nlpFlag);
    m = util_lmat_create(nVars, nVars + extraCols, nNonz + extraNonz);
    if (!m) return nullptr;
    int pos = 0;
    int drop = 0;
    for (int j = 0; j < nVars; ++j) {
      m->begin[j] = pos;
      // A model whose columns hold more entries than it reports is inconsistent.
      if (!reader.load(j) || pos + reader.length() > m->nzCapacity) {
        util_lmat_free(&m);
        return nullptr;
      }
      for (int k = 0; k < reader.length(); ++k) {
        if (!reader.keep(k, j)) {
          ++drop;
          continue;
        }
        double v = reader.value(k);
        // A nonlinear entry can have a value of 0 at the moment; the 1.0 keeps its place visible
        // to code that looks at values, such as util_lmat_compact, which would remove a zero.
        if (onesFlag && std::fabs(v) <= tol && reader.nonlinear(k, j)) v = 1.0;
        m->index[pos] = reader.row(k);
        m->value[pos] = v;
        ++pos;
      }
    }
    // Closes the last column. The starts of the extra columns stay 0 until util_lmat_set_count or
    // util_lmat_grow_vectors sets them to the end of the entries in use.
    m->begin[nVars] = pos;
    if (dropped) *dropped = drop;
    return m;
  } catch (const std::bad_alloc &) {
    util_lmat_free(&m);
    return nullptr;
  }
}

LMatrix *util_lmat_rows_from_model(KXmodel model, int extraRows, int extraNonz, int withValues,
                                   double tol, int nlpFlag) {
  int nVars = 0, nCons = 0, nNonz = 0;
  if (KXgetDimensions(model, &nVars, &nCons, nullptr, &nNonz, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr) != 0 ||
      nCons < 0 || extraRows < 0 || extraNonz < 0)
    return nullptr;
  LMatrix *m = nullptr;
  try {
    ColumnReader reader(model, nVars, nCons, tol, nlpFlag);
    // Only kept entries are counted, with the same keep test as in the filling pass below; a
    // differing test would push entries into the next row's slots.
    std::vector<int> rowLen(static_cast<std::size_t>(nCons), 0);
    long long total = 0;
    for (int j = 0; j < nVars; ++j) {
      if (!reader.load(j)) return nullptr;
      for (int k = 0; k < reader.length(); ++k)
        if (reader.keep(k, j)) ++rowLen[reader.row(k)], ++total;
    }
    // The matrix is created with exactly this capacity, so the kept entries must fit before any is
    // placed.
    if (total > static_cast<long long>(nNonz) + extraNonz) return nullptr;
    m = withValues ? util_lmat_create(nCons, nCons + extraRows, nNonz + extraNonz)
                   : util_lmat_create_pattern(nCons, nCons + extraRows, nNonz + extraNonz);
    if (!m) return nullptr;
    for (int i = 0; i < nCons; ++i) m->begin[i + 1] = m->begin[i] + rowLen[i];
    std::vector<int> fill(m->begin, m->begin + nCons);
    for (int j = 0; j < nVars; ++j) {
      if (!reader.load(j)) {
        util_lmat_free(&m);
        return nullptr;
      }
      for (int k = 0; k < reader.length(); ++k) {
        if (!reader.keep(k, j)) continue;
        const int pos = fill[reader.row(k)]++;
        m->index[pos] = j;
        if (withValues) m->value[pos] = reader.value(k);
      }
    }
    return m;
  } catch (const std::bad_alloc &) {
    // fill is allocated after the matrix, so a failure there arrives with m already set; before
    // that point m is null and the call does nothing.
    util_lmat_free(&m);
    return nullptr;
  }
}
