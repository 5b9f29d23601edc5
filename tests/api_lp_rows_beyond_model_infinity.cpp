// A right-hand side at or beyond the model's numeric infinity (KX_DPARAM_LP_INFINITY,
// here 1e20) is infinite, as a bound there is.  On the row's open side it bounds
// nothing; on its closed side no finite point meets the row and the model is
// infeasible.  The simplex freed the logical of an open row under the model's
// infinity, but the verdict on a row never met was taken at the fixed 1e30: 'L' at
// -1e25 and 'G' at 1e25 ended "unbounded" (or infeasible-or-unbounded), and an
// equality at +-1e25 "optimal" at +-1e25 with its column at +-5e24, a point beyond the
// infinity.  The models are those of the rows at 1e30 with that right-hand side moved
// to 1e25 or -1e25; their verdicts are the same as at 1e30 under the default infinity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"
#include "test_paths.h"

namespace {

struct BeyondCase {
  const char *file;
  int nRows;       // right-hand sides moved beyond the infinity
  int rows[2];
  double rhs[2];
  int status;      // expected LP status
  double objective;  // optimum when the status is basic optimal
};

const BeyondCase kCases[] = {
    // Open rows: the fixture's UP and DOWN at 1e25 and -1e25.
    {"lp_ranges_rows_at_model_infinity.mps", 0, {0, 0}, {0, 0}, KX_STATUS_BASIC_OPTIMAL, -8.0},
    {"lp_rows_rhs_at_infinity.mps", 2, {0, 1}, {1e25, -1e25}, KX_STATUS_UNBOUNDED, 0.0},
    {"lp_rows_rhs_at_infinity_singleton.mps", 1, {0, 0}, {1e25, 0}, KX_STATUS_UNBOUNDED, 0.0},
    // Rows that no finite point meets.
    {"lp_rows_rhs_never_met_le.mps", 1, {1, 0}, {-1e25, 0}, KX_STATUS_INFEASIBLE, 0.0},
    {"lp_rows_rhs_never_met_ge.mps", 1, {1, 0}, {1e25, 0}, KX_STATUS_INFEASIBLE, 0.0},
    {"lp_rows_rhs_never_met_eq_singleton.mps", 1, {1, 0}, {1e25, 0}, KX_STATUS_INFEASIBLE, 0.0},
    {"lp_rows_rhs_never_met_eq_below.mps", 1, {1, 0}, {-1e25, 0}, KX_STATUS_INFEASIBLE, 0.0},
    {"lp_rows_rhs_never_met_ranged.mps", 1, {1, 0}, {1e25, 0}, KX_STATUS_INFEASIBLE, 0.0},
};

bool load(EnvModel &s, const BeyondCase &c) {
  if (!s.model) return false;
  if (KXreadMPSFile(s.model, (std::string(KAVOR_TEST_DATA) + "/" + c.file).c_str(), 0)) return false;
  if (KXsetModelDouParameter(s.model, KX_DPARAM_LP_INFINITY, 1e20)) return false;
  return c.nRows == 0 || KXmodifyRHS(s.model, c.nRows, c.rows, c.rhs) == 0;
}

// With the library's own simplex and with the external simplex engine; an infeasible
// verdict of the dual method may come as "infeasible or unbounded" from the engine.
TEST(LpRowsBeyondModelInfinity, LpVerdicts) {
  for (const BeyondCase &c : kCases) {
    for (int method : {KX_METHOD_PRIMAL_SIMPLEX, KX_METHOD_DUAL_SIMPLEX, KX_METHOD_BARRIER,
                       KX_METHOD_AUTO}) {
      for (int external : {0, 1}) {
        if (external && method == KX_METHOD_BARRIER) continue;
        for (int level : {0, -1}) {  // -1: the default presolve level
          SCOPED_TRACE(std::string(c.file) + " method " + std::to_string(method) + " external " +
                       std::to_string(external) + " presolve " + std::to_string(level));
          EnvModel s;
          ASSERT_TRUE(load(s, c));
          ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_SPLEX_USE_EXTERNAL, external));
          if (level >= 0) {
            ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_LP_PRELEVEL, level));
          }
          int status = -1;
          EXPECT_EQ(0, KXoptimize(s.model, method, &status));
          const bool either = external && c.status == KX_STATUS_INFEASIBLE &&
                              status == KX_STATUS_INFORUNB;
          EXPECT_TRUE(either || lp_status_matches(c.status, status)) << "status " << status;
          if (c.status == KX_STATUS_BASIC_OPTIMAL && status == c.status) {
            double obj = 0.0;
            EXPECT_EQ(0, KXgetObjective(s.model, &obj));
            EXPECT_NEAR(c.objective, obj, 1e-6);
          }
        }
      }
    }
  }
}

// The branch and bound takes the same verdict on the rows never met, with x0 integer.
TEST(LpRowsBeyondModelInfinity, MipVerdicts) {
  for (const BeyondCase &c : kCases) {
    if (c.status != KX_STATUS_INFEASIBLE) continue;
    SCOPED_TRACE(c.file);
    EnvModel s;
    ASSERT_TRUE(load(s, c));
    int n = 0;
    ASSERT_EQ(0, KXgetInfo(s.model, KX_IINFO_NUM_VARS, &n));
    std::string types(static_cast<size_t>(n), 'C');
    types[0] = 'I';
    ASSERT_EQ(0, KXloadVarType(s.model, types.c_str()));
    int status = -1;
    EXPECT_EQ(0, KXsolveMIP(s.model, &status));
    EXPECT_EQ(KX_STATUS_INFEASIBLE, status);
  }
}

// The infeasibility analysis answers with the row never met alone (the model without it
// has points), as it does for such a row at 1e30.
TEST(LpRowsBeyondModelInfinity, IisIsTheRowAlone) {
  for (const BeyondCase &c : kCases) {
    if (c.status != KX_STATUS_INFEASIBLE) continue;
    SCOPED_TRACE(c.file);
    EnvModel s;
    ASSERT_TRUE(load(s, c));
    ASSERT_EQ(0, KXsetModelIntParameter(s.model, KX_IPARAM_IIS_PRINT_LEVEL, 0));
    int status = -1;
    EXPECT_EQ(0, KXoptimize(s.model, KX_METHOD_DUAL_SIMPLEX, &status));
    ASSERT_EQ(KX_STATUS_INFEASIBLE, status);
    ASSERT_EQ(0, KXfindIIS(s.model, 1));
    int suf = -1, nIis = 0, sufB = -1, nB = -1;
    std::vector<int> rows(8), cols(8), types(8);
    ASSERT_EQ(0, KXgetIIS(s.model, &suf, &nIis, rows.data(), &sufB, &nB, cols.data(), types.data()));
    rows.resize(static_cast<size_t>(nIis));
    EXPECT_EQ(std::vector<int>{1}, rows);
    EXPECT_EQ(0, nB);
  }
}

}  // namespace
