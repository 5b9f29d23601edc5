// Branch and bound on a two-stage program whose first-stage columns the root fixes, so
// that the search falls apart into one tree per scenario block and moves between
// those trees.  Moving to another tree puts the columns of the trees left behind back
// to their start bounds; the row activities that node probing derives bounds from
// must follow those changes from the bounds they describe, or probing at the next
// tree's root proves bounds that cut off the optimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_mps_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

// The model as read, for checking a point against it.
struct Data {
  int n = 0, m = 0, sense = 1;
  double c0 = 0.0;
  std::vector<double> c, b, l, u, a;
  std::vector<char> types, vtypes;
  std::vector<int> starts, lens, rows;

  void read(KXmodel model) {
    int nz = 0;
    ASSERT_EQ(KXgetDimensions(model, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
              0);
    c.resize(n);
    b.resize(m);
    l.resize(n);
    u.resize(n);
    a.resize(nz);
    rows.resize(nz);
    types.resize(m + 1);
    vtypes.resize(n + 1);
    starts.resize(n + 1);
    lens.resize(n);
    ASSERT_EQ(KXgetLPData(model, &sense, &c0, c.data(), b.data(), types.data(), starts.data(),
                          lens.data(), a.data(), rows.data(), l.data(), u.data()),
              0);
    ASSERT_EQ(KXgetVarType(model, vtypes.data()), 0);
  }

  double objective(const std::vector<double> &x) const {
    double v = c0;
    for (int j = 0; j < n; ++j) v += c[j] * x[j];
    return v;
  }

  // Largest violation of a row (relative to 1 + |rhs|), a bound or integrality.
  double violation(const std::vector<double> &x) const {
    std::vector<double> act(m, 0.0);
    double v = 0.0;
    for (int j = 0; j < n; ++j) {
      v = std::max({v, l[j] - x[j], x[j] - u[j]});
      if (vtypes[j] == 'I' || vtypes[j] == 'B') v = std::max(v, std::fabs(x[j] - std::round(x[j])));
      for (int k = starts[j]; k < starts[j] + lens[j]; ++k) act[rows[k]] += a[k] * x[j];
    }
    for (int i = 0; i < m; ++i) {
      double d = 0.0;
      if (types[i] == 'L') d = act[i] - b[i];
      else if (types[i] == 'G') d = b[i] - act[i];
      else if (types[i] == 'E') d = std::fabs(act[i] - b[i]);
      v = std::max(v, d / (1.0 + std::fabs(b[i])));
    }
    return v;
  }
};

struct Setting {
  const char *name;
  int lpPre, mipPre, cutTop, heuristics;  // -1 keeps the default
};

// The deterministic equivalent of a sampled two-stage program with general integers
// and continuous recourse (tests/data/README.md).  Its optimum 162.4052199143 is what
// the default solve and a stochastic solve of the same program reach; with presolve
// off the search once stopped at 162.5245622418, a point with the same integers whose
// recourse in one block was not optimal.
TEST(MipTreeSwitchBounds, BlockTreesKeepTheOptimum) {
  const double optimum = 162.4052199143;
  const Setting settings[] = {
      {"defaults", -1, -1, -1, -1},
      {"presolve off", 0, 0, -1, -1},
      {"presolve off, root cuts off", 0, 0, 0, -1},
      {"presolve off, heuristics off", 0, 0, -1, 0},
      {"MIP presolve off", -1, 0, -1, -1},
  };
  for (const Setting &s : settings) {
    EnvModel em;
    ASSERT_EQ(KXreadMPSFile(em.model, mpstest::data_path("mip_de_tree_switch.mps").c_str(), 0), 0);
    Data d;
    d.read(em.model);
    const int params[][2] = {{KX_IPARAM_LP_PRELEVEL, s.lpPre},
                             {KX_IPARAM_MIP_PRELEVEL, s.mipPre},
                             {KX_IPARAM_MIP_CUTLEVEL_TOP, s.cutTop},
                             {KX_IPARAM_MIP_HEULEVEL, s.heuristics}};
    for (const auto &p : params) {
      if (p[1] >= 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, p[0], p[1]), 0) << s.name;
      }
    }
    int status = -1;
    ASSERT_EQ(KXsolveMIP(em.model, &status), 0) << s.name;
    EXPECT_EQ(status, KX_STATUS_OPTIMAL) << s.name;
    std::vector<double> x(d.n, 0.0);
    double obj = 0.0;
    ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0) << s.name;
    EXPECT_NEAR(obj, optimum, 1e-6 * optimum) << s.name;
    EXPECT_NEAR(d.objective(x), obj, 1e-7 * optimum) << s.name;
    EXPECT_LE(d.violation(x), 1e-6) << s.name;
  }
}

}  // namespace
