// Flow models of the flow cover tests: a dense model with column types and its binary
// columns, and the flow LP of a binary point (the model with its binaries fixed).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api_support.h"

namespace flowtest {

struct Model {
  kxtest::DenseLp lp;
  std::string types;
  std::vector<int> bins;  // the binary columns
};

// The flow LP of a binary point: min (or max) obj over the model with the binaries fixed.
struct FlowLp {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  const Model &model;
  explicit FlowLp(const Model &md) : model(md) {
    int err = 0;
    env = KXcreateEnv(&err);
    m = KXcreateModel(env, &err);
    kxtest::DenseLp lp = md.lp;
    lp.sense = KX_MIN;
    EXPECT_EQ(kxtest::load(m, lp), 0);
  }
  ~FlowLp() {
    KXdeleteModel(&m);
    KXdeleteEnv(&env);
  }
  // The optimum over the binary point y (values of model.bins) of the objective c with
  // sense; false when infeasible.
  bool solve(const std::vector<double> &y, const std::vector<double> &c, int sense, double *obj,
             std::vector<double> *x) {
    const int nb = static_cast<int>(model.bins.size());
    EXPECT_EQ(KXmodifyLowerBounds(m, nb, model.bins.data(), y.data()), 0);
    EXPECT_EQ(KXmodifyUpperBounds(m, nb, model.bins.data(), y.data()), 0);
    // The model minimises: a maximum is the negated minimum of the negated objective.
    const double sgn = sense == KX_MAX ? -1.0 : 1.0;
    std::vector<int> all(c.size());
    std::vector<double> cc(c.size());
    for (size_t j = 0; j < c.size(); ++j) all[j] = static_cast<int>(j), cc[j] = sgn * c[j];
    EXPECT_EQ(KXmodifyObjective(m, static_cast<int>(c.size()), all.data(), cc.data()), 0);
    int status = 0;
    if (KXoptimize(m, 0, &status) != 0) return false;
    if (status != KX_STATUS_OPTIMAL && status != KX_STATUS_BASIC_OPTIMAL) return false;
    EXPECT_EQ(KXgetInfo(m, KX_DINFO_POBJ, obj), 0);
    *obj *= sgn;
    if (x) {
      x->assign(c.size(), 0.0);
      EXPECT_EQ(KXgetPrimalSolution(m, x->data()), 0);
    }
    return true;
  }
};

// The largest amount by which the inequality sum val[k] x_{idx[k]} (<= rhs for sense > 0,
// >= rhs otherwise) fails over the flow polytope of any binary point of the model
// (-1e300 when no binary point is feasible).
inline double worst_excess(const Model &md, FlowLp &flp, const std::vector<int> &idx, const std::vector<double> &val,
                           double rhs, int sense) {
  const int nb = static_cast<int>(md.bins.size());
  std::vector<double> c(md.lp.c.size(), 0.0);
  for (size_t k = 0; k < idx.size(); ++k) c[static_cast<size_t>(idx[k])] += val[k];
  double worst = -1e300;
  for (long p = 0; p < (1L << nb); ++p) {
    std::vector<double> y(static_cast<size_t>(nb));
    for (int b = 0; b < nb; ++b) y[static_cast<size_t>(b)] = static_cast<double>((p >> b) & 1);
    double best = 0.0;
    if (!flp.solve(y, c, sense > 0 ? KX_MAX : KX_MIN, &best, nullptr)) continue;
    worst = std::max(worst, sense > 0 ? best - rhs : rhs - best);
  }
  return worst;
}

}  // namespace flowtest
