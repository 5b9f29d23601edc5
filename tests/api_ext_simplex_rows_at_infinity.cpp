// The external simplex engine (KX_IPARAM_SPLEX_USE_EXTERNAL) on rows whose right-hand
// side lies at the infinity.  The engine handed 1e30 to its layer as a finite bound: a
// row that bounds nothing ('L' at 1e30, 'G' at -1e30) stopped the unbounded models
// with 2019 or at "unbounded" only after walking to 1e29, and a row that no finite point
// meets ('L' at -1e30, 'G' at 1e30, 'E' at either) gave "optimal" at 1e30 or
// "unbounded"; with presolve a singleton 'E' row at the infinity fixed its column at
// 5e29.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kavor.h"
#include "test_paths.h"

namespace {

struct Session {
  KXenv env = nullptr;
  KXmodel m = nullptr;
  Session() {
    int err = 0;
    env = KXcreateEnv(&err);
    if (env) m = KXcreateModel(env, &err);
  }
  ~Session() {
    if (m) KXdeleteModel(&m);
    if (env) KXdeleteEnv(&env);
  }
};

std::string data_file(const char *name) { return std::string(KAVOR_TEST_DATA) + "/" + name; }

// Reads the file into the session's model and routes its simplex solves to the
// external engine.
void load_external(Session &s, const char *file, int presolve) {
  ASSERT_NE(s.m, nullptr);
  ASSERT_EQ(0, KXreadMPSFile(s.m, data_file(file).c_str(), 0));
  ASSERT_EQ(0, KXsetModelIntParameter(s.m, KX_IPARAM_SPLEX_USE_EXTERNAL, 1));
  ASSERT_EQ(0, KXsetModelIntParameter(s.m, KX_IPARAM_LP_PRELEVEL, presolve));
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
        Session s;
        load_external(s, c.file, level);
        int status = -1;
        EXPECT_EQ(0, KXoptimize(s.m, method, &status));
        EXPECT_TRUE(status_matches(c.status, status)) << "status " << status;
        if (c.status == KX_STATUS_BASIC_OPTIMAL && status == c.status) expect_capped_optimum(s.m);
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
    Session s;
    load_external(s, "lp_rows_rhs_at_infinity.mps", 0);
    int status = -1;
    EXPECT_EQ(0, KXoptimize(s.m, method, &status));
    EXPECT_TRUE(status_matches(KX_STATUS_UNBOUNDED, status)) << "status " << status;
    int k = 0;
    for (const Step &st : steps) {
      SCOPED_TRACE("step " + std::to_string(k++));
      const int row = 0;
      if (st.type) {
        const char type[2] = {st.type, '\0'};
        ASSERT_EQ(0, KXmodifyConstraintType(s.m, 1, &row, type));
      }
      ASSERT_EQ(0, KXmodifyRHS(s.m, 1, &row, &st.rhs));
      EXPECT_EQ(0, KXoptimize(s.m, method, &status));
      EXPECT_TRUE(status_matches(st.status, status)) << "status " << status;
      if (st.status == KX_STATUS_BASIC_OPTIMAL && status == st.status) expect_capped_optimum(s.m);
    }
  }
}

}  // namespace
