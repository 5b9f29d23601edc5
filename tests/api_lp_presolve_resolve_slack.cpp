// After presolve, a postsolved optimum that fails the check of the full model is solved
// again from the record's basis.  On badly scaled random LPs (five rows, two of them
// parallel to 1e-7 in every column; ten rows of entries from 1e-6 to 1.5e6) that basis
// held the primal and the dual in a cycle of singular factors through all their recovery
// passes, and the solve ended in error 2019, where the model without presolve solves to
// its optimum in a few pivots from the slack basis.  The re-solve must reach the optimum.
// Exact optima from a rational simplex (Clp's primal comes within 1e-8 of them).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

struct Case {
  const char *file;
  double optimum;  // minimisation
  int level;       // a presolve level that led into the cycle
};

// One solve, checked against the optimum and for the rows and bounds of the model.
void check_solve(const Case &k, int method) {
  EnvModel em;
  const std::string path = std::string(KAVOR_TEST_DATA) + "/" + k.file;
  ASSERT_EQ(KXreadMPSFile(em.model, path.c_str(), 0), 0);
  int n = 0, m = 0, nz = 0, sense = 0;
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_VARS, &n), 0);
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_CONS, &m), 0);
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_NUM_NONZ, &nz), 0);
  std::vector<double> c(n), l(n), u(n), b(m), val(nz + 1);
  std::vector<int> beg(n + 1), cnt(n), idx(nz + 1);
  std::vector<char> types(m + 1);
  double constant = 0.0;
  ASSERT_EQ(KXgetLPData(em.model, &sense, &constant, c.data(), b.data(), types.data(),
                        beg.data(), cnt.data(), val.data(), idx.data(), l.data(), u.data()),
            0);
  ASSERT_EQ(KXsetModelIntParameter(em.model, KX_IPARAM_LP_PRELEVEL, k.level), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(em.model, method, &status), 0);
  ASSERT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  std::vector<double> x(n);
  ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
  double cx = constant;
  std::vector<double> act(m, 0.0), size(m, 0.0);
  for (int j = 0; j < n; ++j) {
    cx += c[j] * x[j];
    EXPECT_GE(x[j], l[j] - 1e-7) << "column " << j;
    EXPECT_LE(x[j], u[j] + 1e-7) << "column " << j;
    for (int q = beg[j]; q < beg[j] + cnt[j]; ++q) {
      act[idx[q]] += val[q] * x[j];
      size[idx[q]] += std::fabs(val[q] * x[j]);
    }
  }
  EXPECT_NEAR(cx, k.optimum, 1e-8 * std::fabs(k.optimum));
  // Rows met within the rounding of their terms (entries of 5e6 times values of 1e4).
  for (int i = 0; i < m; ++i) {
    const double miss = types[i] == 'L'   ? act[i] - b[i]
                        : types[i] == 'G' ? b[i] - act[i]
                                          : std::fabs(act[i] - b[i]);
    EXPECT_LE(miss, 1e-7 + 1e-12 * size[i]) << "row " << i;
  }
}

TEST(LpPresolveResolveSlack, NumericalFailureFromRecordBasisSolvesFromSlack) {
  const Case cases[] = {
      {"lp_record_basis_cycle_five_rows.mps", -82181129774.70642, 16},
      {"lp_record_basis_cycle_five_rows.mps", -82181129774.70642, 126},
      {"lp_record_basis_cycle_ten_rows.mps", -286827.0982424246, 2},
      {"lp_record_basis_cycle_ten_rows.mps", -286827.0982424246, 126},
  };
  for (const Case &k : cases) {
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
      SCOPED_TRACE(std::string(k.file) + ", level " + std::to_string(k.level) + ", method " +
                   std::to_string(method));
      check_solve(k, method);
    }
  }
}

}  // namespace
