// The external simplex engine (KX_IPARAM_SPLEX_USE_EXTERNAL) on rows whose right-hand
// side lies at the infinity.  The engine handed 1e30 to its layer as a finite bound: a
// row that bounds nothing ('L' at 1e30, 'G' at -1e30) stopped the unbounded models
// with 2019 or at "unbounded" only after walking to 1e29, and a row that no finite point
// meets ('L' at -1e30, 'G' at 1e30, 'E' at either) gave "optimal" at 1e30 or
// "unbounded"; with presolve a singleton 'E' row at the infinity fixed its column at
// 5e29.  Also the engine's FTRAN gave the entry of a basic 'G' row's slack with the
// layer's sign, not the model's, so the ranges it served were wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "test_paths.h"

namespace {

std::string data_file(const char *name) { return std::string(KAVOR_TEST_DATA) + "/" + name; }

// Reads the file into the session's model and routes its simplex solves to the
// external engine.
void load_external(EnvModel &s, const char *file, int presolve) {
  ASSERT_NE(s.model, nullptr);
  ASSERT_EQ(0, KXreadMPSFile(s.model, data_file(file).c_str(), 0));
  ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_SPLEX_USE_EXTERNAL, 1));
  ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, presolve));
}

// An unbounded verdict of the dual method may come as "infeasible or unbounded", and
// so may an infeasible one.
bool status_matches(int want, int got) {
  const bool either = want == KX_STATUS_UNBOUNDED || want == KX_STATUS_INFEASIBLE;
  return got == want || (either && got == KX_STATUS_INFORUNB);
}

struct Case {
  const char *file;
  int status;
};

// The capped model has its optimum -8 at x = (0, 4) (its finite row x0 + x1 <= 4 and the
// costs -1, -2); the others are unbounded along a column the rows at the infinity do not
// bound, or have a row that no finite point meets and so no point.
const Case kCases[] = {
    {"lp_rows_rhs_at_infinity.mps", KX_STATUS_UNBOUNDED},
    {"lp_rows_rhs_at_infinity_capped.mps", KX_STATUS_BASIC_OPTIMAL},
    {"lp_rows_rhs_at_infinity_singleton.mps", KX_STATUS_UNBOUNDED},
    {"lp_rows_rhs_at_infinity_free_column.mps", KX_STATUS_UNBOUNDED},
    {"lp_ray_check_row_at_infinity.mps", KX_STATUS_UNBOUNDED},
    {"lp_rows_rhs_never_met_le.mps", KX_STATUS_INFEASIBLE},
    {"lp_rows_rhs_never_met_ge.mps", KX_STATUS_INFEASIBLE},
    {"lp_rows_rhs_never_met_eq_singleton.mps", KX_STATUS_INFEASIBLE},
    {"lp_rows_rhs_never_met_eq_below.mps", KX_STATUS_INFEASIBLE},
    {"lp_rows_rhs_never_met_ranged.mps", KX_STATUS_INFEASIBLE},
};

void expect_capped_optimum(KXmodel m) {
  double obj = 0.0, x[2] = {0.0, 0.0};
  EXPECT_EQ(0, KXgetObjective(m, &obj));
  EXPECT_NEAR(-8.0, obj, 1e-9);
  EXPECT_EQ(0, KXgetPrimalSolution(m, x));
  EXPECT_NEAR(0.0, x[0], 1e-9);
  EXPECT_NEAR(4.0, x[1], 1e-9);
}

TEST(ExtSimplexRowsAtInfinity, VerdictsOverTheFixtures) {
  for (const Case &c : kCases) {
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_AUTO}) {
      for (int level : {0, 2, 126}) {
        SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(method) + " presolve " +
                     std::to_string(level));
        EnvModel s;
        load_external(s, c.file, level);
        int status = -1;
        EXPECT_EQ(0, KXoptimize(s.model, method, &status));
        EXPECT_TRUE(status_matches(c.status, status)) << "status " << status;
        if (c.status == KX_STATUS_BASIC_OPTIMAL && status == c.status) expect_capped_optimum(s.model);
      }
    }
  }
}

// The same rows in a MIP (both columns integer): the engine solves the root and the
// nodes, and a row that no finite point meets leaves no integer point either.  The
// capped model's optimum (0, 4) is integral, so it stays -8.
TEST(ExtSimplexRowsAtInfinity, IntegerColumns) {
  const Case cases[] = {
      {"lp_rows_rhs_at_infinity_capped.mps", KX_STATUS_BASIC_OPTIMAL},
      {"lp_rows_rhs_never_met_le.mps", KX_STATUS_INFEASIBLE},
      {"lp_rows_rhs_never_met_eq_singleton.mps", KX_STATUS_INFEASIBLE},
  };
  for (const Case &c : cases) {
    for (int level : {0, 126}) {
      SCOPED_TRACE(std::string(c.file) + " presolve " + std::to_string(level));
      EnvModel s;
      load_external(s, c.file, level);
      const int cols[2] = {0, 1};
      ASSERT_EQ(0, KXmodifyVariableType(s.model, 2, cols, "II"));
      int status = -1;
      EXPECT_EQ(0, KXoptimize(s.model, KX_METHOD_AUTO, &status));
      if (c.status == KX_STATUS_BASIC_OPTIMAL) {
        EXPECT_TRUE(status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL)
            << "status " << status;
        if (status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL)
          expect_capped_optimum(s.model);
      } else {
        EXPECT_TRUE(status_matches(c.status, status)) << "status " << status;
      }
    }
  }
}

// Edits of a solved model move a right-hand side or a row type to and from the
// infinity; the engine re-optimises its kept task, and each solve must give the verdict
// of the data as edited.
TEST(ExtSimplexRowsAtInfinity, EditsToAndFromInfinity) {
  struct Step {
    double rhs;    // new right-hand side of row UP (x0 + x1, an 'L' row)
    char type;     // its new type, or 0 to keep it
    int status;
  };
  const Step steps[] = {
      {4.0, 0, KX_STATUS_BASIC_OPTIMAL},  // x0 + x1 <= 4: optimum -8 at (0, 4)
      {1e30, 0, KX_STATUS_UNBOUNDED},     // bounds nothing again
      {-1e30, 0, KX_STATUS_INFEASIBLE},   // x0 + x1 <= -1e30: no finite point
      {4.0, 0, KX_STATUS_BASIC_OPTIMAL},
      {1e30, 'G', KX_STATUS_INFEASIBLE},  // x0 + x1 >= 1e30
      {1e30, 'L', KX_STATUS_UNBOUNDED},
      {4.0, 0, KX_STATUS_BASIC_OPTIMAL},
  };
  for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX}) {
    SCOPED_TRACE("method " + std::to_string(method));
    EnvModel s;
    load_external(s, "lp_rows_rhs_at_infinity.mps", 0);
    int status = -1;
    EXPECT_EQ(0, KXoptimize(s.model, method, &status));
    EXPECT_TRUE(status_matches(KX_STATUS_UNBOUNDED, status)) << "status " << status;
    int k = 0;
    for (const Step &st : steps) {
      SCOPED_TRACE("step " + std::to_string(k++));
      const int row = 0;
      if (st.type) {
        const char type[2] = {st.type, '\0'};
        ASSERT_EQ(0, KXmodifyConstraintType(s.model, 1, &row, type));
      }
      ASSERT_EQ(0, KXmodifyRHS(s.model, 1, &row, &st.rhs));
      EXPECT_EQ(0, KXoptimize(s.model, method, &status));
      EXPECT_TRUE(status_matches(st.status, status)) << "status " << status;
      if (st.status == KX_STATUS_BASIC_OPTIMAL && status == st.status) expect_capped_optimum(s.model);
      // The verdict on a row that no point meets takes no iterations (not the count of
      // the solve before it).
      if (st.status == KX_STATUS_INFEASIBLE) {
        int iters = -1;
        EXPECT_EQ(0, KXgetInfo(s.model, KX_IINFO_SIM_ITER, &iters));
        EXPECT_EQ(0, iters);
      }
    }
  }
}

// Basis solves with the engine's optimal basis, each indexed by the variable basic at
// a position so that the positions' order does not matter: BTRAN of each position and
// FTRAN of each unit vector.
struct BasisSolves {
  std::vector<std::vector<double>> btran, ftran;
};

BasisSolves basis_solves(KXmodel m) {
  BasisSolves out;
  int nv = 0, nc = 0;
  EXPECT_EQ(0, KXgetDimensions(m, &nv, &nc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr));
  std::vector<int> cs(nv), rs(nc), var(nc, -1);
  EXPECT_EQ(0, KXgetBasis(m, cs.data(), rs.data()));
  for (int j = 0; j < nv; ++j)
    if (cs[j] >= 0 && cs[j] < nc) var[cs[j]] = j;
  for (int i = 0; i < nc; ++i)
    if (rs[i] >= 0 && rs[i] < nc) var[rs[i]] = nv + i;
  for (int p = 0; p < nc; ++p) EXPECT_GE(var[p], 0) << "position " << p;
  out.btran.assign(nv + nc, std::vector<double>(nc, 0.0));
  out.ftran.assign(nc, std::vector<double>(nv + nc, 0.0));
  std::vector<int> idx(nc);
  std::vector<double> val(nc);
  for (int p = 0; p < nc; ++p) {
    int in = 1, at = p, n = 0;
    double one = 1.0;
    EXPECT_EQ(0, KXdoBTRAN(m, &in, &at, &one, &n, idx.data(), val.data()));
    if (var[p] >= 0)
      for (int k = 0; k < n; ++k) out.btran[var[p]][idx[k]] = val[k];
  }
  for (int i = 0; i < nc; ++i) {
    int in = 1, at = i, n = 0;
    double one = 1.0;
    EXPECT_EQ(0, KXdoFTRAN(m, &in, &at, &one, &n, idx.data(), val.data()));
    for (int k = 0; k < n; ++k)
      if (var[idx[k]] >= 0) out.ftran[i][var[idx[k]]] = val[k];
  }
  return out;
}

// On the model of 'G' rows min x0 + x1, x0 + 2 x1 >= 2, 3 x0 + x1 >= 3, x0 + x1 >= 0.5
// the optimum 1.4 lies at x = (0.8, 0.6), where the third row's slack is basic.  By hand:
// the first right-hand side may fall by 1 and rise by 4 (x1 = (3 b - 3) / 5 >= 0,
// x0 = (6 - b) / 5 >= 0), the third may rise by 0.9 (to 1.4) and fall without limit.
// Both engines' basis solves must agree, also where a 'G' row at -1e30 is free for the
// engine (the capped model).
TEST(ExtSimplexRowsAtInfinity, BasisSolvesAndRangesWithGRows) {
  for (const char *file : {"lp_g_rows_basis_solves.mps", "lp_rows_rhs_at_infinity_capped.mps"}) {
    SCOPED_TRACE(file);
    BasisSolves solves[2];
    for (int external : {0, 1}) {
      EnvModel s;
      load_external(s, file, 0);
      ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_SPLEX_USE_EXTERNAL, external));
      int status = -1;
      ASSERT_EQ(0, KXoptimize(s.model, KX_METHOD_DUAL_SIMPLEX, &status));
      ASSERT_EQ(KX_STATUS_BASIC_OPTIMAL, status);
      solves[external] = basis_solves(s.model);
      if (std::string(file) == "lp_g_rows_basis_solves.mps") {
        double obj = 0.0, dec[3] = {0, 0, 0}, inc[3] = {0, 0, 0};
        EXPECT_EQ(0, KXgetObjective(s.model, &obj));
        EXPECT_NEAR(1.4, obj, 1e-9);
        ASSERT_EQ(0, KXgetConstraintRanges(s.model, dec, inc));
        EXPECT_NEAR(1.0, dec[0], 1e-9) << "external " << external;
        EXPECT_NEAR(4.0, inc[0], 1e-9) << "external " << external;
        EXPECT_GE(dec[2], 1e30) << "external " << external;
        EXPECT_NEAR(0.9, inc[2], 1e-9) << "external " << external;
      }
    }
    for (size_t v = 0; v < solves[0].btran.size(); ++v)
      for (size_t i = 0; i < solves[0].btran[v].size(); ++i)
        EXPECT_NEAR(solves[0].btran[v][i], solves[1].btran[v][i], 1e-9)
            << "btran var " << v << " row " << i;
    for (size_t i = 0; i < solves[0].ftran.size(); ++i)
      for (size_t v = 0; v < solves[0].ftran[i].size(); ++v)
        EXPECT_NEAR(solves[0].ftran[i][v], solves[1].ftran[i][v], 1e-9)
            << "ftran e" << i << " var " << v;
  }
}

}  // namespace
