// Copies of models built from instruction lists after rows were appended to them: the
// appended rows are linear rows of the model's data, not functions of the lists, and a
// copy must keep them with their types, right-hand sides, coefficients and names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_instruct_support.h"
#include "api_support.h"
#include "kavor.h"

namespace {

struct Solved {
  int status = -1;
  double obj = 0.0;
  std::vector<double> x;
};

Solved solve_nlp(KXmodel m) {
  Solved s;
  EXPECT_EQ(KXoptimize(m, KX_METHOD_NLP, &s.status), 0);
  EXPECT_EQ(KXgetInfo(m, KX_DINFO_POBJ, &s.obj), 0);
  int n = 0;
  EXPECT_EQ(KXgetInfo(m, KX_IINFO_NUM_VARS, &n), 0);
  s.x.assign(static_cast<size_t>(n), 0.0);
  EXPECT_EQ(KXgetPrimalSolution(m, s.x.data()), 0);
  return s;
}

bool optimal(int status) {
  return status == KX_STATUS_OPTIMAL || status == KX_STATUS_BASIC_OPTIMAL ||
         status == KX_STATUS_LOCAL_OPTIMAL;
}

// One appended row per case; the source's optimum moves because of it, and the copy
// must hold the row and reach the same optimum.
struct AppendedRow {
  const char *label;
  char type;
  std::vector<int> cols;
  std::vector<double> vals;
  double rhs;
};

TEST(ModelCopyLists, AppendedLinearRowsAreCopied) {
  const std::vector<AppendedRow> cases = {
      {"x0 + x2 >= 2.5", 'G', {0, 2}, {1.0, 1.0}, 2.5},
      {"x1 - x0 = 1.5", 'E', {0, 1}, {-1.0, 1.0}, 1.5},
      {"x0 + 2 x1 <= 1", 'L', {0, 1}, {1.0, 2.0}, 1.0},
  };
  for (const AppendedRow &t : cases) {
    SCOPED_TRACE(t.label);
    EnvModel em;
    ASSERT_EQ(kxinst::load_two_row_nlp(em.model), 0);
    const Solved before = solve_nlp(em.model);
    ASSERT_TRUE(optimal(before.status));

    int starts[2] = {0, static_cast<int>(t.cols.size())};
    char rowName[] = "added";
    char *names[1] = {rowName};
    char type[2] = {t.type, 0};
    ASSERT_EQ(KXaddConstraints(em.model, 1, type, names, starts, t.vals.data(), t.cols.data(),
                               &t.rhs),
              0);
    const Solved src = solve_nlp(em.model);
    ASSERT_TRUE(optimal(src.status));
    // The appended row binds at the source's optimum.
    ASSERT_GT(std::fabs(src.obj - before.obj), 1e-3);

    int err = -1;
    KXmodel copy = KXcopyModel(em.model, &err);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(err, 0);

    int rows = 0;
    ASSERT_EQ(KXgetInfo(copy, KX_IINFO_NUM_CONS, &rows), 0);
    ASSERT_EQ(rows, 3);
    char ct = 0;
    double rhs = 0.0;
    int nnz = 0;
    int vars[3] = {-1, -1, -1};
    double coef[3] = {0, 0, 0};
    ASSERT_EQ(KXgetLPConstraintDatai(copy, 2, &ct, &rhs, &nnz, vars, coef), 0);
    EXPECT_EQ(ct, t.type);
    EXPECT_DOUBLE_EQ(rhs, t.rhs);
    ASSERT_EQ(nnz, static_cast<int>(t.cols.size()));
    for (int k = 0; k < nnz; ++k) {
      EXPECT_EQ(vars[k], t.cols[k]);
      EXPECT_DOUBLE_EQ(coef[k], t.vals[k]);
    }
    char name[64] = "";
    ASSERT_EQ(KXgetConstraintNamei(copy, 2, name), 0);
    EXPECT_STREQ(name, "added");

    // The copy outlives its source and still solves to the source's optimum, at a
    // point that meets the appended row.
    ASSERT_EQ(KXdeleteModel(&em.model), 0);
    const Solved cp = solve_nlp(copy);
    EXPECT_TRUE(optimal(cp.status));
    EXPECT_NEAR(cp.obj, src.obj, 1e-6);
    double lhs = 0.0;
    for (size_t k = 0; k < t.cols.size(); ++k) lhs += t.vals[k] * cp.x[t.cols[k]];
    if (t.type == 'G') {
      EXPECT_GE(lhs, t.rhs - 1e-6);
    } else if (t.type == 'L') {
      EXPECT_LE(lhs, t.rhs + 1e-6);
    } else {
      EXPECT_NEAR(lhs, t.rhs, 1e-6);
    }
    KXdeleteModel(&copy);
  }
}

// x0 + x2 <= -2.5 leaves no point: x0 <= -2.5 forces x1 <= 2 - 6.25 by r0, and then r1
// needs x2 >= 7.25 - x0 while the new row allows at most -2.5 - x0.  The copy must not
// find an optimum that the source does not have.
TEST(ModelCopyLists, AppendedRowThatLeavesNoPointStaysInTheCopy) {
  EnvModel em;
  ASSERT_EQ(kxinst::load_two_row_nlp(em.model), 0);
  int starts[2] = {0, 2}, cols[2] = {0, 2};
  double vals[2] = {1.0, 1.0}, rhs = -2.5;
  ASSERT_EQ(KXaddConstraints(em.model, 1, "L", nullptr, starts, vals, cols, &rhs), 0);
  int err = -1;
  KXmodel copy = KXcopyModel(em.model, &err);
  ASSERT_NE(copy, nullptr);
  for (KXmodel m : {em.model, copy}) {
    int status = -1;
    ASSERT_EQ(KXoptimize(m, KX_METHOD_NLP, &status), 0);
    EXPECT_FALSE(optimal(status)) << "status " << status;
  }
  KXdeleteModel(&copy);
}

}  // namespace
