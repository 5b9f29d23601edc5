// The derivative routines give no partial for a column whose bounds are equal (the
// solver moves no such column), but a fixed column's reduced cost or tangent needs its
// partials.  While an object of this class lives, the model's bounds are replaced by
// copies in which the fixed columns are free; the other columns keep their bounds, so
// that differences stay in the domain their functions were built for.  The constructor
// throws std::bad_alloc.
#pragma once

#include <vector>

#include "model/model.h"

class OpenFixedColumns {
 public:
  explicit OpenFixedColumns(KXmodel m) : m_(m) {
    const int n = m->nVars;
    bool any = false;
    for (int j = 0; j < n && !any; ++j) any = m->padL[j] >= m->padU[j];
    if (!any) return;
    lo_.assign(m->padL, m->padL + n);
    up_.assign(m->padU, m->padU + n);
    for (int j = 0; j < n; ++j)
      if (lo_[j] >= up_[j]) {
        lo_[j] = -kInf;
        up_[j] = kInf;
      }
    keptL_ = m->padL;
    keptU_ = m->padU;
    m->padL = lo_.data();
    m->padU = up_.data();
  }
  ~OpenFixedColumns() {
    if (!keptL_) return;
    m_->padL = keptL_;
    m_->padU = keptU_;
  }
  OpenFixedColumns(const OpenFixedColumns &) = delete;
  OpenFixedColumns &operator=(const OpenFixedColumns &) = delete;

 private:
  static constexpr double kInf = 1e30;
  KXmodel m_;
  std::vector<double> lo_, up_;
  double *keptL_ = nullptr, *keptU_ = nullptr;
};
