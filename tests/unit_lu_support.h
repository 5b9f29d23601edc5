// Helpers shared by the basis LU tests: a pool of sparse columns served through the
// factor's column callback, random basis generators and residual checks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "factor/lu.h"
#include "factor/lu_core.h"

namespace lutest {

// Columns by identifier; the basis header names which column sits at each position.
struct ColumnPool {
  int m = 0;
  std::vector<std::vector<int>> rows;
  std::vector<std::vector<double>> vals;

  int add(std::vector<int> r, std::vector<double> v) {
    rows.push_back(std::move(r));
    vals.push_back(std::move(v));
    return static_cast<int>(rows.size()) - 1;
  }
  int add_unit(int row, double v = 1.0) { return add({row}, {v}); }
  // Adds a column from a dense vector (zeros left out).
  int add_dense(const std::vector<double> &d) {
    std::vector<int> r;
    std::vector<double> v;
    for (int i = 0; i < static_cast<int>(d.size()); ++i)
      if (d[i] != 0.0) {
        r.push_back(i);
        v.push_back(d[i]);
      }
    return add(r, v);
  }

  static int callback(void *ctx, int col, const int **r, const double **v) {
    ColumnPool *p = static_cast<ColumnPool *>(ctx);
    *r = p->rows[col].data();
    *v = p->vals[col].data();
    return static_cast<int>(p->rows[col].size());
  }

  // y := B x for x by basis position.
  std::vector<double> times(const std::vector<int> &header, const std::vector<double> &x) const {
    std::vector<double> y(m, 0.0);
    for (int k = 0; k < m; ++k) {
      const int c = header[k];
      for (size_t q = 0; q < rows[c].size(); ++q) y[rows[c][q]] += vals[c][q] * x[k];
    }
    return y;
  }
  // z := y B for y by row (z by basis position).
  std::vector<double> times_left(const std::vector<int> &header, const std::vector<double> &y) const {
    std::vector<double> z(m, 0.0);
    for (int k = 0; k < m; ++k) {
      const int c = header[k];
      for (size_t q = 0; q < rows[c].size(); ++q) z[k] += vals[c][q] * y[rows[c][q]];
    }
    return z;
  }
  double norm_inf(const std::vector<int> &header) const {  // max row sum of |B|
    std::vector<double> s(m, 0.0);
    for (int k = 0; k < m; ++k) {
      const int c = header[k];
      for (size_t q = 0; q < rows[c].size(); ++q) s[rows[c][q]] += std::fabs(vals[c][q]);
    }
    return m ? *std::max_element(s.begin(), s.end()) : 0.0;
  }
};

inline double max_abs(const std::vector<double> &v) {
  double a = 0.0;
  for (double x : v) a = std::max(a, std::fabs(x));
  return a;
}

// Relative residual |B x - a| / (|B| |x| + |a|) in the max norm.
inline double ftran_residual(const ColumnPool &p, const std::vector<int> &h,
                             const std::vector<double> &x, const std::vector<double> &a) {
  std::vector<double> bx = p.times(h, x);
  double r = 0.0;
  for (int i = 0; i < p.m; ++i) r = std::max(r, std::fabs(bx[i] - a[i]));
  double den = p.norm_inf(h) * max_abs(x) + max_abs(a);
  return den > 0 ? r / den : r;
}

inline double btran_residual(const ColumnPool &p, const std::vector<int> &h,
                             const std::vector<double> &y, const std::vector<double> &c) {
  std::vector<double> yb = p.times_left(h, y);
  double r = 0.0;
  for (int i = 0; i < p.m; ++i) r = std::max(r, std::fabs(yb[i] - c[i]));
  // |B^T|_inf is the largest column sum; bound it by m times the largest entry.
  double bmax = 0.0;
  for (int k = 0; k < p.m; ++k)
    for (double v : p.vals[h[k]]) bmax = std::max(bmax, std::fabs(v));
  double den = bmax * p.m * max_abs(y) + max_abs(c);
  return den > 0 ? r / den : r;
}

// Solves with packed (sparse) input and returns the dense result.
inline int ftran_sparse(LuFactor *f, const std::vector<double> &a, std::vector<double> *x,
                        int keep = 0) {
  const int m = f->m;
  std::vector<int> ii, oi(m + 1);
  std::vector<double> iv, ov(m + 1);
  for (int i = 0; i < m; ++i)
    if (a[i] != 0.0) {
      ii.push_back(i);
      iv.push_back(a[i]);
    }
  ii.resize(std::max<size_t>(ii.size(), m + 1));
  LuVector in{0, ii.data(), iv.data()};
  in.count = static_cast<int>(iv.size());
  LuVector out{0, oi.data(), ov.data()};
  int rc = lu_ftran(f, &in, &out, keep);
  x->assign(m, 0.0);
  for (int k = 0; k < out.count; ++k) (*x)[oi[k]] += ov[k];
  return rc;
}

inline int btran_sparse(LuFactor *f, const std::vector<double> &c, std::vector<double> *y) {
  const int m = f->m;
  std::vector<int> ii, oi(m + 1);
  std::vector<double> iv, ov(m + 1);
  for (int i = 0; i < m; ++i)
    if (c[i] != 0.0) {
      ii.push_back(i);
      iv.push_back(c[i]);
    }
  ii.resize(std::max<size_t>(ii.size(), m + 1));
  LuVector in{0, ii.data(), iv.data()};
  in.count = static_cast<int>(iv.size());
  LuVector out{0, oi.data(), ov.data()};
  int rc = lu_btran(f, &in, &out);
  y->assign(m, 0.0);
  for (int k = 0; k < out.count; ++k) (*y)[oi[k]] += ov[k];
  return rc;
}

inline int ftran_dense(LuFactor *f, std::vector<double> a, std::vector<double> *x) {
  x->assign(f->m, 0.0);
  LuVector in{-1, nullptr, a.data()};
  LuVector out{0, nullptr, x->data()};
  return lu_ftran(f, &in, &out, 0);
}

inline int btran_dense(LuFactor *f, std::vector<double> c, std::vector<double> *y) {
  y->assign(f->m, 0.0);
  LuVector in{-1, nullptr, c.data()};
  LuVector out{0, nullptr, y->data()};
  return lu_btran(f, &in, &out);
}

// A random basis of the kind a simplex meets: a share of slack columns, the rest
// structural columns with a few random entries plus one entry on a random matching,
// so that the basis is structurally nonsingular.
inline void random_basis(ColumnPool *p, std::vector<int> *header, int m, double density,
                         double slack_share, uint32_t seed, int per_col_min = 1) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> val(-1.0, 1.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  p->m = m;
  p->rows.clear();
  p->vals.clear();
  header->assign(m, 0);
  std::vector<int> perm(m);
  for (int i = 0; i < m; ++i) perm[i] = i;
  std::shuffle(perm.begin(), perm.end(), rng);
  std::vector<int> stamp(m, -1);
  int extra = std::max(per_col_min, static_cast<int>(density * m));
  for (int k = 0; k < m; ++k) {
    std::vector<int> r;
    std::vector<double> v;
    const int d = perm[k];
    if (unit(rng) < slack_share) {
      r.push_back(d);
      v.push_back(1.0);
    } else {
      r.push_back(d);
      v.push_back(val(rng) > 0 ? 1.0 + unit(rng) : -1.0 - unit(rng));
      stamp[d] = k;
      std::uniform_int_distribution<int> cnt(per_col_min, 2 * extra);
      int n = cnt(rng);
      for (int q = 0; q < n; ++q) {
        int i = std::uniform_int_distribution<int>(0, m - 1)(rng);
        if (stamp[i] == k) continue;
        stamp[i] = k;
        r.push_back(i);
        v.push_back(val(rng));
      }
    }
    (*header)[k] = p->add(r, v);
  }
}

// A random sparse column (for entering columns of updates).
inline int random_column(ColumnPool *p, std::mt19937 &rng, int nnz) {
  std::uniform_real_distribution<double> val(-1.0, 1.0);
  std::vector<int> r;
  std::vector<double> v;
  std::vector<char> used(p->m, 0);
  for (int q = 0; q < nnz; ++q) {
    int i = std::uniform_int_distribution<int>(0, p->m - 1)(rng);
    if (used[i]) continue;
    used[i] = 1;
    r.push_back(i);
    v.push_back(val(rng) * 2.0);
  }
  return p->add(r, v);
}

// The largest residual of FTRAN and BTRAN over every unit vector, for the basis the
// header names; a solve that fails gives infinity.
inline double worst_unit_residual(LuFactor *f, const ColumnPool &pool, const std::vector<int> &header) {
  double worst = 0.0;
  for (int r = 0; r < pool.m; ++r) {
    std::vector<double> e(pool.m, 0.0), x;
    e[r] = 1.0;
    if (ftran_sparse(f, e, &x) != LU_OK) return HUGE_VAL;
    worst = std::max(worst, ftran_residual(pool, header, x, e));
    if (btran_sparse(f, e, &x) != LU_OK) return HUGE_VAL;
    worst = std::max(worst, btran_residual(pool, header, x, e));
  }
  return worst;
}

}  // namespace lutest
