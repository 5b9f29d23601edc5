#include "runtime/lmatrix_model.h"

#include <new>
#include <vector>

LMatrix *util_lmat_nlp_rows(KXmodel model, int withValues) {
  int nVars = 0, nCons = 0, nNonz = 0;
  if (KXgetDimensions(model, &nVars, &nCons, nullptr, &nNonz, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr) != 0 ||
      nCons <= 0)
    return nullptr;
  try {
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
    const int cap = total > nNonz ? total : nNonz;
    LMatrix *m = withValues ? util_lmat_create(nCons, nCons, cap)
                            : util_lmat_create_pattern(nCons, nCons, cap);
    if (!m) return nullptr;
    for (int i = 0; i < nCons; ++i) m->begin[i + 1] = m->begin[i] + rowLen[i];
    std::vector<int> fill(m->begin, m->begin + nCons);
    // Second pass: place the columns row by row, in column order.
    for (int j = 0; j < nVars; ++j) {
      int n = 0;
      if (KXgetNLPVariableDataj(model, j, &n, rows.data(), withValues ? coef.data() : nullptr) !=
          0) {
        util_lmat_free(&m);
        return nullptr;
      }
      for (int k = 0; k < n; ++k) {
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
