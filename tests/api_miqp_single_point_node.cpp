// Convex binary MIQPs whose search reaches a node where branching has fixed every
// column and a row holds with equality there: the node's feasible set is one point.
// The barrier has no interior to work in on such a node and may give up with numerical
// trouble; the search still has to settle the node and prove the incumbent optimal.
// Each optimum is checked against the enumeration of all binary points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

struct BinaryMiqp {
  const char *name;
  int sense;
  std::vector<double> c, qdiag;  // objective c'x + sum qdiag_j x_j^2 / 2
  std::string types;
  std::vector<double> b;
  std::vector<std::vector<double>> a;
};

// Best objective over the binary points that satisfy the rows; false when there is none.
bool enumerate(const BinaryMiqp &p, double *best) {
  const int n = static_cast<int>(p.c.size());
  bool found = false;
  for (int mask = 0; mask < (1 << n); ++mask) {
    bool ok = true;
    for (size_t i = 0; i < p.b.size() && ok; ++i) {
      double act = 0.0;
      for (int j = 0; j < n; ++j) act += p.a[i][j] * ((mask >> j) & 1);
      if (p.types[i] == 'L') ok = act <= p.b[i] + 1e-9;
      else if (p.types[i] == 'G') ok = act >= p.b[i] - 1e-9;
      else ok = std::fabs(act - p.b[i]) <= 1e-9;
    }
    if (!ok) continue;
    double f = 0.0;
    for (int j = 0; j < n; ++j)
      if ((mask >> j) & 1) f += p.c[j] + 0.5 * p.qdiag[j];
    if (!found || (p.sense == KX_MIN ? f < *best : f > *best)) *best = f;
    found = true;
  }
  return found;
}

void load(KXmodel m, const BinaryMiqp &p) {
  kxtest::DenseLp lp;
  lp.sense = p.sense;
  lp.c = p.c;
  lp.l.assign(p.c.size(), 0.0);
  lp.u.assign(p.c.size(), 1.0);
  lp.types = p.types;
  lp.b = p.b;
  lp.a = p.a;
  ASSERT_EQ(kxtest::load(m, lp), 0);
  std::vector<kxtest::QuadTerm> terms;
  for (int j = 0; j < static_cast<int>(p.qdiag.size()); ++j) terms.push_back({-1, j, j, p.qdiag[j]});
  ASSERT_EQ(kxtest::load_quad_terms(m, terms), 0);
  ASSERT_EQ(KXloadVarType(m, std::string(p.c.size(), 'B').c_str()), 0);
}

TEST(ApiMiqpSinglePointNode, SearchProvesTheOptimumPastAOnePointNode) {
  // min -3x0 - 5x1 - x2 + x3 + 1.5 sum x^2 over x0+x1+x2+x3 <= 1, 2x0 + 2x3 <= 8,
  // x0 - x1 + x2 + x3 >= 0: x1 = 1 breaks the last row, so the optimum is x0 = 1, -1.5.
  // The relaxation's branching leaves the node x = (0, 1, 0) of the reduced model (x1
  // fixed at 1 on the tight row), where the barrier gave up and the run ended with 2019.
  const BinaryMiqp fourBinaries = {"four binaries", KX_MIN, {-3, -5, -1, 1}, {3, 3, 3, 3}, "LLG",
                                   {1, 8, 0}, {{1, 1, 1, 1}, {2, 0, 0, 2}, {1, -1, 1, 1}}};
  // The same model after the MIP presolve: the one-row model the search works on.
  const BinaryMiqp reduced = {"presolved form", KX_MIN, {-3, -1, 1}, {3, 3, 3}, "L", {1}, {{1, 1, 1}}};
  // The same search in the maximising sense (objective and curvature negated).
  const BinaryMiqp maximised = {"maximised", KX_MAX, {3, 5, 1, -1}, {-3, -3, -3, -3}, "LLG",
                                {1, 8, 0}, {{1, 1, 1, 1}, {2, 0, 0, 2}, {1, -1, 1, 1}}};
  for (const BinaryMiqp *p : {&fourBinaries, &reduced, &maximised}) {
    double best = 0.0;
    ASSERT_TRUE(enumerate(*p, &best)) << p->name;
    for (int preLevel : {-1, 0}) {
      SCOPED_TRACE(std::string(p->name) + (preLevel ? ", MIP presolve default" : ", MIP presolve off"));
      EnvModel em;
      load(em.model, *p);
      if (preLevel == 0) {
        ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_MIP_PRELEVEL, 0), 0);
      }
      int status = -1;
      EXPECT_EQ(KXsolveMIP(em.model, &status), 0);
      EXPECT_EQ(status, KX_STATUS_OPTIMAL);
      const int n = static_cast<int>(p->c.size());
      std::vector<double> x(n, -1.0);
      double obj = 0.0;
      ASSERT_EQ(KXgetMIPSolution(em.model, &obj, x.data()), 0);
      EXPECT_NEAR(obj, best, 1e-6);
      // The point is binary, satisfies the rows and has the reported objective.
      double f = 0.0;
      for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(x[j], std::round(x[j]), 1e-6) << "column " << j;
        f += p->c[j] * x[j] + 0.5 * p->qdiag[j] * x[j] * x[j];
      }
      EXPECT_NEAR(f, obj, 1e-6);
      for (size_t i = 0; i < p->b.size(); ++i) {
        double act = 0.0;
        for (int j = 0; j < n; ++j) act += p->a[i][j] * x[j];
        if (p->types[i] != 'G') {
          EXPECT_LE(act, p->b[i] + 1e-6) << "row " << i;
        }
        if (p->types[i] != 'L') {
          EXPECT_GE(act, p->b[i] - 1e-6) << "row " << i;
        }
      }
      double bound = 0.0;
      ASSERT_EQ(KXgetInfo(em.model, KX_DINFO_MIP_BESTBOUND, &bound), 0);
      EXPECT_NEAR(bound, best, 1e-6 * (1.0 + std::fabs(best)));
    }
  }
}

}  // namespace
