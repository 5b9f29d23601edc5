// A ten-row LP whose column 4 rests at a bound of 1e20 (another column lies within
// 1e25): terms of its rows reach 2e25, so basic values recomputed from a factor are
// good only to about 1e9.  Its optimum, by two independent simplex codes, is
// -42562209.1854.  The primal re-solve after the parallel-column pass once flipped
// that column between its bounds for ever, and both simplex methods then took the
// rounding left in the basic values for an infeasibility.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "kavor.h"

namespace kxtest {

// An LP as the column arrays of KXloadLPData.
struct SparseLp {
  int sense = KX_MIN;
  std::vector<double> c, l, u, b;
  std::string types;
  std::vector<int> begin, count, index;
  std::vector<double> value;
};

// A model with the optimum an exact rational simplex gives for it.
struct OptimumCase {
  const char *name;
  double optimum;
  SparseLp lp;
};

inline int load(KXmodel model, const SparseLp &lp) {
  return KXloadLPData(model, static_cast<int>(lp.b.size()), static_cast<int>(lp.c.size()), lp.sense, 0.0,
                      lp.c.data(), lp.b.data(), lp.types.data(), static_cast<int>(lp.value.size()),
                      lp.begin.data(), lp.count.data(), lp.value.data(), lp.index.data(), lp.l.data(),
                      lp.u.data());
}

// A 9x8 LP whose row 6 has a right-hand side of 4.8e23 and whose row 0, with an entry of
// 7.7e6, is scaled by 2.3e-10: the optimum, by exact rational vertex enumeration, is
// 4339.54988353013.  The primal once ended unbounded and the dual "infeasible or
// unbounded" on it.
constexpr double kRowScaledFarDownOptimum = 4339.54988353013;
inline const SparseLp &row_scaled_far_down_lp() {
  static const SparseLp lp = {KX_MIN,
       {175.49307422531541, 0.16074852518302241, -14.731999459785612, 1.2449596685313894e-11, 0, 866.4263659387035, -1.00176632703824e-09, 5.3979251185695114},
       {0, -1.814823851804708e+21, 0, 0, 1.5035167058723147, 0, -12.38011863150993, 0},
       {1e+30, 1.0557387011739689e+29, 1e+30, 1e+30, 1.5035167058723147, 1e+30, 1.678466876782445e+19, 1e+30},
       {197075968.16509017, -36268888.330561846, -3006.393513711052, -33624855.561744682, 456114567.37542176, -452.13127588696671, 4.7788206714177971e+23, 3207.3401505605111, -24898780.125768036},
       "GLGLLLLLL",
       {0, 4, 8, 15, 19, 22, 26, 32, 38},
       {4, 4, 7, 4, 3, 4, 6, 6},
       {0, 1, 2, 3, 1, 2, 4, 8, 0, 1, 2, 3, 6, 7, 8, 2, 4, 5, 8, 3, 7, 8, 0, 2, 7, 8, 0, 2, 4, 5, 6, 7, 0, 1, 3, 6, 7, 8},
       {7669051.307607282, -292.00024089331839, 0.35824075787843779, -4.0221394202583737e-16, 3.1270466256103244, 2.0893292535156762, -1.412620504462056e-15, -4.6904700612312347, -6.2499241768408753, -542839.50876372587, -3.3840610860609952, -502824.34457317862, 0.20701723689642706, 52.714723019787336, -0.077418161867605154, -1.8261050898378193, 0.012923476221652628, -11.100984026841044, -11.111147714992166, -4.254566897839358, -5.2504398399370995, -16560364.483448431, -0.39106591966869675, 0.023546199771694545, -5.1206235072694302, 2.0657392299542836e-14, -0.35003790118943018, -77.573678149489027, 12848363.798164729, -12.741797360593937, 0.01141320105975125, -8.1532616005701861, -0.011658185272613805, 52.25879835952248, -165.81052800284809, -134.66972591963338, -0.11785236534226878, -0.34473061592233323}};
  return lp;
}

// Largest miss of x against the model's bounds and rows, each relative to the size of
// its terms (1 + |b| + sum |a_ij x_j| for a row, 1 + |x_j| for a bound).
inline double relative_miss(const SparseLp &lp, const std::vector<double> &x) {
  double worst = 0.0;
  std::vector<double> act(lp.b.size(), 0.0), size(lp.b.size(), 0.0);
  for (size_t j = 0; j < lp.c.size(); ++j) {
    const double s = 1.0 + std::fabs(x[j]);
    worst = std::max({worst, (lp.l[j] - x[j]) / s, (x[j] - lp.u[j]) / s});
    for (int q = lp.begin[j]; q < lp.begin[j] + lp.count[j]; ++q) {
      const double t = lp.value[q] * x[j];
      act[lp.index[q]] += t;
      size[lp.index[q]] += std::fabs(t);
    }
  }
  for (size_t i = 0; i < lp.b.size(); ++i) {
    const double r = act[i] - lp.b[i], s = 1.0 + size[i] + std::fabs(lp.b[i]);
    const double v = lp.types[i] == 'L' ? r : lp.types[i] == 'G' ? -r : std::fabs(r);
    worst = std::max(worst, v / s);
  }
  return worst;
}

// The model's own data of a loaded model into lp; false when it cannot be read.
inline bool model_lp(KXmodel m, SparseLp *out) {
  int n = 0, rows = 0, nz = 0, sense = 0;
  double constant = 0.0;
  if (KXgetInfo(m, KX_IINFO_NUM_VARS, &n) || KXgetInfo(m, KX_IINFO_NUM_CONS, &rows) ||
      KXgetInfo(m, KX_IINFO_NUM_NONZ, &nz))
    return false;
  SparseLp &lp = *out;
  lp.c.resize(n);
  lp.l.resize(n);
  lp.u.resize(n);
  lp.b.resize(rows);
  lp.types.assign(rows, ' ');
  lp.begin.resize(n + 1);
  lp.count.resize(n);
  lp.index.resize(nz);
  lp.value.resize(nz);
  return KXgetLPData(m, &sense, &constant, lp.c.data(), lp.b.data(), &lp.types[0], lp.begin.data(),
                     lp.count.data(), lp.value.data(), lp.index.data(), lp.l.data(), lp.u.data()) == 0;
}

// The relative miss of x against a loaded model's own data.
inline double model_relative_miss(KXmodel m, const std::vector<double> &x) {
  SparseLp lp;
  return model_lp(m, &lp) ? relative_miss(lp, x) : HUGE_VAL;
}

// The objective of m's last solve is the optimum (to 1e-9) and its point misses the
// model's own rows and bounds by less than missTol relative.
inline void expect_model_optimum(KXmodel m, double optimum, double missTol) {
  double obj = 0.0;
  ASSERT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
  EXPECT_NEAR(obj, optimum, 1e-9);
  int n = 0;
  ASSERT_EQ(0, KXgetInfo(m, KX_IINFO_NUM_VARS, &n));
  std::vector<double> x(n);
  ASSERT_EQ(0, KXgetPrimalSolution(m, x.data()));
  EXPECT_LT(model_relative_miss(m, x), missTol);
}

// The objective of m's last solve is the case's optimum within objTol and its point
// misses the case's own rows and bounds by less than 1e-9 relative.
inline void expect_case_optimum(KXmodel m, const OptimumCase &oc, double objTol) {
  double obj = 0.0;
  ASSERT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
  EXPECT_NEAR(obj, oc.optimum, objTol);
  std::vector<double> x(oc.lp.c.size());
  ASSERT_EQ(0, KXgetPrimalSolution(m, x.data()));
  EXPECT_LT(relative_miss(oc.lp, x), 1e-9);
}

// Solves lp in a fresh environment by each method at each LP presolve level and hands
// every run's model, return code and status to check, under a trace of the settings.
template <class Check>
void solve_each(const SparseLp &lp, std::initializer_list<int> methods, std::initializer_list<int> levels,
                Check check) {
  for (int method : methods) {
    for (int level : levels) {
      SCOPED_TRACE("method " + std::to_string(method) + " presolve " + std::to_string(level));
      int err = 0;
      KXenv env = KXcreateEnv(&err);
      KXmodel m = env ? KXcreateModel(env, &err) : nullptr;
      if (!m || load(m, lp) != 0 || KXsetModelIntParameter(m, KX_IPARAM_LP_PRELEVEL, level) != 0) {
        ADD_FAILURE() << "the model could not be set up";
      } else {
        int status = -1;
        const int rc = KXoptimize(m, method, &status);
        check(m, rc, status);
      }
      if (m) KXdeleteModel(&m);
      if (env) KXdeleteEnv(&env);
    }
  }
}

// Solves lp by each method at each LP presolve level and expects a basic optimum at
// `optimum`, within 1e-9 of max(1, |optimum|): the reported objective, the objective
// c.x of the point, and a relative miss of the point below 1e-9.
inline void expect_optimum_each(const SparseLp &lp, std::initializer_list<int> methods,
                                std::initializer_list<int> levels, double optimum) {
  const double scale = std::max(1.0, std::fabs(optimum));
  solve_each(lp, methods, levels, [&](KXmodel m, int rc, int status) {
    ASSERT_EQ(0, rc);
    ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
    double obj = 0.0;
    ASSERT_EQ(0, KXgetInfo(m, KX_DINFO_POBJ, &obj));
    EXPECT_NEAR(obj, optimum, 1e-9 * scale);
    std::vector<double> x(lp.c.size());
    ASSERT_EQ(0, KXgetPrimalSolution(m, x.data()));
    EXPECT_LT(relative_miss(lp, x), 1e-9);
    double cx = 0.0;
    for (size_t j = 0; j < x.size(); ++j) cx += lp.c[j] * x[j];
    EXPECT_NEAR(cx, obj, 1e-9 * scale);
  });
}

constexpr double kFarColumnLpOptimum = -42562209.1854;

inline SparseLp far_column_lp() {
  SparseLp lp;
  lp.c = {-0.0062265805424183513, 10450.851523066493, -16.625266215554944, 31993.624802776016, -2136.266258560483, 12986.05479734499};
  lp.l = {203.01833312519526, -1e30, -17943815484588.668, -46.6134759044403, -1e+20, -1.0000000000000001e+25};
  lp.u = {203.01833312519526, 1e30, 1e30, -46.6134759044403, 1e+20, 1.0000000000000001e+25};
  lp.b = {2375.9954062315919, 8244639.8008782901, -4172133.2081465721, -5195.0309441549252, -27869.107410971468, -4.9213265647926709, -726.20085690197743, -12366.862633002962, -991201.49427322671, -1.7828270627556253};
  lp.types = "GGGGGLGGLG";
  lp.begin = {0, 8, 13, 18, 22, 28, 34};
  lp.count = {8, 5, 5, 4, 6, 6};
  lp.index = {0, 1, 2, 3, 4, 5, 7, 8, 4, 5, 6, 7, 8, 1, 2, 5, 7, 8, 1, 2, 5, 8, 0, 1, 2, 3, 4, 7, 0, 1, 2, 3, 4, 7};
  lp.value = {-9.3856749730843578, 11996.113162430644, -11800.11264181293, -11.841887820920281, 92.220708552066512, -0.042617272913055691, -10.904633248293067, -7508.6967320118174, -0.028787376771285695, 0.0032506206271429167, 16.491667680347145, 0.018821284990741975, 15.955617542482107, -0.4231344148692297, -0.53550075233774053, -1.7675781297999885e-05, 0.00028447607778696001, 0.010346441137784223, 0.27698387849076417, 10.693215058590871, -0.00061158858052243637, -15.456345685765728, -153.99781039802119, -232726.65129117889, 15841.717509144377, 38.299396165397305, 1190.6195728772052, 244.17448627986104, 936.13050175094884, 1414711.7824658945, -96299.51829901262, -232.81651119847641, -7237.6048417267648, -1484.3015219837414};
  return lp;
}

}  // namespace kxtest
