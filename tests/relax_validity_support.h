// The validity check of convex relaxations over a box of several columns: the
// relaxation's minimum of f lies at or below the least sampled value of f, its maximum
// at or above the largest, and with the columns fixed at sampled points the relaxed
// minimum and maximum enclose f there (the graph lies in the relaxation).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "kavor.h"

namespace kxvalid {

// An environment whose models load with the given convex-relaxation kind.
struct Env {
  KXenv env = nullptr;
  Env() {
    int err = 0;
    env = KXcreateEnv(&err);
  }
  ~Env() { KXdeleteEnv(&env); }
  KXmodel model(int relax) {
    int err = 0;
    KXmodel m = KXcreateModel(env, &err);
    EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_NLP_CONVEXRELAX, relax), 0);
    return m;
  }
};

struct ModelGuard {
  KXmodel m;
  ~ModelGuard() {
    if (m) KXdeleteModel(&m);
  }
};

struct Box {
  std::vector<double> lo, hi;
  std::string types;  // 'C' or 'I' per column; empty: all continuous
};

// Builds the relaxation of opt f for the sense (KX_MIN or KX_MAX); null on failure.
using MakeRelaxation = std::function<KXmodel(int sense)>;
using Function = std::function<double(const std::vector<double> &)>;

inline bool has_integers(KXmodel m) {
  int n = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
  std::vector<char> t(n + 1, 'C');
  EXPECT_EQ(KXgetVarType(m, t.data()), 0);
  for (int j = 0; j < n; ++j)
    if (t[j] != 'C') return true;
  return false;
}

// One solve: the optimum, infinite when unbounded, NaN when infeasible.
inline double solve_once(KXmodel m, int sense, bool mip) {
  int status = 0;
  double obj = NAN;
  if (mip) {
    EXPECT_EQ(KXsolveMIP(m, &status), 0);
    if (status == KX_STATUS_OPTIMAL) {
      EXPECT_EQ(KXgetInfo(m, KX_DINFO_MIP_OBJ, &obj), 0);
    }
  } else {
    // The primal simplex: the dual one misreads steep tangent rows as infeasible.
    EXPECT_EQ(KXoptimize(m, KX_METHOD_PRIMAL_SIMPLEX, &status), 0);
    EXPECT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &obj), 0);
  }
  if (status == KX_STATUS_UNBOUNDED || status == KX_STATUS_INFORUNB)
    return sense == KX_MIN ? -INFINITY : INFINITY;
  if (status == KX_STATUS_INFEASIBLE) return NAN;
  EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL ||
              status == KX_STATUS_LOCAL_OPTIMAL)
      << "status " << status;
  return obj;
}

// The optimum of the relaxation.  A MIP is solved with and without MIP presolve, and
// both roads must agree: a held point reaches the search whatever status the
// pre-relaxation pass gives it, so neither road loses the optimum; a relaxation that
// cuts off a point fails on both.
inline double solve(KXmodel m, int sense, bool mip) {
  if (!mip) return solve_once(m, sense, false);
  int level = 0;
  EXPECT_EQ(KXgetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, &level), 0);
  const double a = solve_once(m, sense, true);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, 0), 0);
  const double b = solve_once(m, sense, true);
  EXPECT_EQ(KXsetModelIntParameter(m, KX_IPARAM_MIP_PRELEVEL, level), 0);
  EXPECT_FALSE(std::isnan(a)) << "with MIP presolve";
  EXPECT_FALSE(std::isnan(b)) << "without MIP presolve";
  EXPECT_NEAR(a, b, 1e-6 * std::fmax(1.0, std::fabs(a))) << "with and without MIP presolve";
  return a;
}

class Sampler {
 public:
  Sampler(const Box &b, unsigned seed) : box_(b), rng_(seed) {}
  std::vector<double> point() {
    std::vector<double> x(box_.lo.size());
    for (size_t j = 0; j < x.size(); ++j) {
      std::uniform_real_distribution<double> d(box_.lo[j], box_.hi[j]);
      x[j] = d(rng_);
      if (!box_.types.empty() && box_.types[j] != 'C')
        x[j] = std::fmin(std::floor(box_.hi[j]), std::fmax(std::ceil(box_.lo[j]), std::round(x[j])));
    }
    return x;
  }

 private:
  Box box_;
  std::mt19937 rng_;
};

// f at a point, NaN outside its domain.
inline void check(const MakeRelaxation &make, const Box &box, const Function &f,
                  unsigned seed = 75, int samples = 1000, int graphPoints = 50,
                  double relTol = 1e-9) {
  Sampler s(box, seed);
  double fmin = INFINITY, fmax = -INFINITY;
  std::vector<std::vector<double>> graph;
  for (int k = 0; k < samples; ++k) {
    const std::vector<double> x = s.point();
    const double v = f(x);
    if (!std::isfinite(v)) continue;
    fmin = std::fmin(fmin, v);
    fmax = std::fmax(fmax, v);
    if (static_cast<int>(graph.size()) < graphPoints) graph.push_back(x);
  }
  ASSERT_TRUE(std::isfinite(fmin)) << "no sample in the domain";
  for (const int sense : {KX_MIN, KX_MAX}) {
    KXmodel m = make(sense);
    ASSERT_NE(m, nullptr);
    const bool mip = has_integers(m);
    const double z = solve(m, sense, mip);
    const double target = sense == KX_MIN ? fmin : fmax;
    const double tol = relTol * std::fmax(1.0, std::fabs(target));
    EXPECT_FALSE(std::isnan(z)) << "relaxation infeasible";
    if (sense == KX_MIN) {
      EXPECT_LE(z, fmin + tol);
    } else {
      EXPECT_GE(z, fmax - tol);
    }
    for (const std::vector<double> &x : graph) {
      for (int j = 0; j < static_cast<int>(x.size()); ++j) {
        ASSERT_EQ(KXmodifyLowerBounds(m, 1, &j, &x[j]), 0);
        ASSERT_EQ(KXmodifyUpperBounds(m, 1, &j, &x[j]), 0);
      }
      const double fx = f(x);
      const double zx = solve(m, sense, mip);
      const double t = relTol * std::fmax(1.0, std::fabs(fx));
      std::string at;
      for (double v : x) at += std::to_string(v) + " ";
      EXPECT_FALSE(std::isnan(zx)) << "graph point cut off at " << at;
      if (sense == KX_MIN) {
        EXPECT_LE(zx, fx + t) << "at " << at;
      } else {
        EXPECT_GE(zx, fx - t) << "at " << at;
      }
    }
    KXdeleteModel(&m);
  }
}

// The relaxation (kind 2) of opt objective over the box, the columns starting at the
// box's middle.
inline MakeRelaxation objective_relaxation(Env &e, const kxinst::Code &objective,
                                           const std::vector<double> &numbers, const Box &box) {
  return [&e, objective, numbers, box](int sense) {
    KXmodel m = e.model(2);
    kxinst::InstModel im;
    im.nVars = static_cast<int>(box.lo.size());
    im.sense = sense;
    im.objective = objective;
    im.numbers = numbers;
    im.lower = box.lo;
    im.upper = box.hi;
    im.varTypes = box.types;
    for (int j = 0; j < im.nVars; ++j) im.start.push_back(0.5 * (box.lo[j] + box.hi[j]));
    const int rc = im.load(m);
    EXPECT_EQ(rc, 0);
    if (rc) KXdeleteModel(&m);
    return m;
  };
}

}  // namespace kxvalid
