// Start-point mapping and point expansion through hand-made undo stacks: slack columns
// take their rows' slack values, merged parallel columns fold together, the column map
// picks the reduced columns, a short work list is reported, and a reduced point is
// expanded back through computed and fixed columns.
#include <gtest/gtest.h>

#include <vector>

#include "unit_presolve_support.h"
#include "model/model.h"
#include "presolve/presolve_ctx.h"
#include "presolve/presolve_nl_forward.h"
#include "presolve/presolve_start_point.h"
#include "presolve/presolve_unwind.h"

namespace {

struct Stack : presolvetest::HandStack {
  Stack(int cols, int rows, int slacks, int reduced) {
    rec.nCols = cols;
    rec.nRows = rows;
    rec.slackCount = slacks;
    rec.nReducedCols = reduced;
  }
};

}  // namespace

TEST(PresolveStartPoint, SlacksMergedColumnsAndColumnMap) {
  // Row 0 'L' gets slack column 2, row 1 'G' slack column 3; a fixed column record with
  // reals sits between them; column 0 merges into column 1 with ratio 2; the reduced
  // model keeps columns 1, 2 and 3.
  Stack st(2, 2, 2, 3);
  st.ints({1, 0, 2, LPU_SLACK_ADDED});
  st.ints({-1, 1, 3, LPU_SLACK_ADDED});
  st.ints({1, -1, -1, 1, -1, 7, LPU_COL_FIXED});  // one entry, column 7 (not replayed)
  st.reals({4.0, 0.0, 1.0, 2.0, 0.5});
  st.ints({0, 1, LPU_COLS_MERGED});
  st.reals({9.0, 0.0, 1.0, 0.0, 2.0, 2.0});
  st.ints({1, 2, 3, 3, LPU_COL_MAP});
  const double x0[2] = {1.0, 3.0}, rowSlack[2] = {5.0, -4.0};
  std::vector<int> work(8);
  std::vector<double> real(4), out(3, -1.0);
  int count = 0;
  ASSERT_EQ(pre_map_start_point(&st.rec, out.data(), x0, rowSlack, work.data(), 8, real.data(),
                                &count), 1);
  EXPECT_EQ(count, 5);
  EXPECT_DOUBLE_EQ(out[0], 3.0 + 2.0 * 1.0);
  EXPECT_DOUBLE_EQ(out[1], 5.0);
  EXPECT_DOUBLE_EQ(out[2], 4.0);
  // A work list of two entries is too short.
  EXPECT_EQ(pre_map_start_point(&st.rec, out.data(), x0, rowSlack, work.data(), 2, real.data(),
                                &count), 0);
  EXPECT_EQ(count, 2);
}

TEST(PresolveStartPoint, WithoutColumnMapThePointStays) {
  Stack st(2, 1, 1, 2);
  st.ints({1, 0, 2, LPU_SLACK_ADDED});
  const double x0[2] = {1.5, -2.0}, rowSlack[1] = {3.0};
  std::vector<int> work(2);
  std::vector<double> real(3), out(2);
  int count = 0;
  ASSERT_EQ(pre_map_start_point(&st.rec, out.data(), x0, rowSlack, work.data(), 2, real.data(),
                                &count), 1);
  EXPECT_EQ(count, 1);
  EXPECT_DOUBLE_EQ(out[0], 1.5);
  EXPECT_DOUBLE_EQ(out[1], -2.0);
}

// The reduced point of a model whose x1 was computed from row 0 (x0 + 2 x1 = 4, x1 in
// [0, 10]) and whose x2 was fixed at 3 expands back: x1 = (4 - x0) / 2, the removed
// row's value is 0 and the other row takes the reduced row's value.
TEST(PresolveExpandPoint, ColumnFromRowFixedColumnAndMaps) {
  Stack st(3, 2, 0, 1);
  st.ints({1, -1, -1, 1, -1, 2, LPU_COL_FIXED});
  st.reals({7.0, 0.0, 5.0, 1.0, 3.0});
  st.ints({0, 1, 2, 1, 1, -1, 0, LPU_COL_FROM_ROW});
  st.reals({1, 2, 0.0, 4.0, 10.0, 0.0});
  st.ints({0, LPU_ROW_REMOVED});
  st.ints({0, 1, LPU_COL_MAP, 1, 1, LPU_ROW_MAP});
  const double red[1] = {1.0}, redRow[1] = {-0.5};
  double full[3] = {9, 9, 9}, rows[2] = {9, 9};
  ASSERT_EQ(pre_expand_point(&st.rec, nullptr, full, rows, red, redRow), 1);
  EXPECT_DOUBLE_EQ(full[0], 1.0);
  EXPECT_DOUBLE_EQ(full[1], 1.5);
  EXPECT_DOUBLE_EQ(full[2], 3.0);
  EXPECT_DOUBLE_EQ(rows[0], 0.0);
  EXPECT_DOUBLE_EQ(rows[1], -0.5);
  // A record type of MIP presolve stops the walk.
  st.ints({0, 4});
  EXPECT_EQ(pre_expand_point(&st.rec, nullptr, full, rows, red, redRow), 0);
}

// A start point loaded into a model that keeps a reduced model from presolve is mapped
// through the undo stack and loaded into the reduced model; when the stack cannot be
// walked, the reduced model and its record are dropped instead.
TEST(PresolveStartPoint, LoadedPointReachesTheKeptReducedModel) {
  EnvModel em;
  KXmodel m = em.model;
  ASSERT_NO_FATAL_FAILURE(presolvetest::solve_keeping_reduced(m));
  const PresolveRecord *rec = m->pPresolveRecord;
  const double x0[] = {1.5, 0.25, 1};
  // The point the mapping gives, from the rows' slacks at x0 (b - a x0).
  const double slack[] = {2 - (1.5 + 0.25 + 1), 1 - (1.5 - 0.25)};
  std::vector<int> ends((rec->intTop + 2) / 2 + 1);
  std::vector<double> work(rec->nCols + rec->slackCount), want(rec->nReducedCols);
  int count = 0;
  ASSERT_EQ(pre_map_start_point(rec, want.data(), x0, slack, ends.data(),
                                static_cast<int>(ends.size()), work.data(), &count), 1);
  ASSERT_EQ(KXloadVarStartPoint(m, x0), 0);
  ASSERT_NE(m->pPresolveRecord, nullptr);
  KXmodel red = m->pPresolvedModel;
  ASSERT_NE(red, nullptr);
  ASSERT_EQ(red->nVars, rec->nReducedCols);
  std::vector<double> got(red->nVars);
  ASSERT_EQ(KXgetVarStartPoint(red, got.data()), 0);
  for (int k = 0; k < red->nVars; ++k) EXPECT_DOUBLE_EQ(got[k], want[k]) << k;
  // The full model keeps the point as given, and the next solve reaches the optimum.
  std::vector<double> full(3);
  ASSERT_EQ(KXgetVarStartPoint(m, full.data()), 0);
  EXPECT_EQ(full[0], 1.5);
  int status = -1;
  ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
  EXPECT_EQ(status, KX_STATUS_BASIC_OPTIMAL);
  double obj = 0;
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  EXPECT_NEAR(obj, 2.0, 1e-9);

  // An unreadable stack: the reduced model goes, the point stays on the full model.
  if (m->pPresolveRecord) {
    PresolveRecord *r = m->pPresolveRecord;
    r->intStack[r->intTop - 1] = 99;
    ASSERT_EQ(KXloadVarStartPoint(m, x0), 0);
    EXPECT_EQ(m->pPresolveRecord, nullptr);
    EXPECT_EQ(m->pPresolvedModel, nullptr);
  }
}

// A forcing-row record (a dropped-row record with a marker and per-column sides) is
// stepped over whole: the merge above it is replayed on the right reals.
TEST(PresolveStartPoint, ForcingRowRecordIsSteppedOver) {
  Stack st(3, 1, 0, 2);
  const int cols[2] = {0, 2};
  const double coefs[2] = {1.0, -2.0}, sides[2] = {1.0, -1.0};
  ASSERT_EQ(pre_push_forcing_row(&st.rec, 0, FORCING_DUAL_NONPOS, cols, coefs, sides, 2), 1);
  int ni = 0, nr = 0;
  ASSERT_TRUE(pre_record_lengths(st.rec.intStack, st.rec.intTop, &ni, &nr));
  EXPECT_EQ(ni, 6);
  EXPECT_EQ(nr, 4);
  st.ints({0, 1, LPU_COLS_MERGED});
  st.reals({9.0, 0.0, 1.0, 0.0, 2.0, 3.0});
  st.ints({1, 2, 2, LPU_COL_MAP});
  const double x0[3] = {1.0, 2.0, 5.0}, rowSlack[1] = {0.0};
  std::vector<int> work(8);
  std::vector<double> real(3), out(2, -1.0);
  int count = 0;
  ASSERT_EQ(pre_map_start_point(&st.rec, out.data(), x0, rowSlack, work.data(), 8, real.data(),
                                &count), 1);
  EXPECT_EQ(count, 3);
  EXPECT_DOUBLE_EQ(out[0], 2.0 + 3.0 * 1.0);
  EXPECT_DOUBLE_EQ(out[1], 5.0);
}

// A quadratic model with a stored start point: the reduced model that presolve builds
// gets the point carried through the undo stack (kept columns their values, the slack
// of an inequality row its row's slack at the point).
TEST(PresolveStartPoint, ReducedQuadraticModelTakesTheMappedStartPoint) {
  int err = 0;
  KXenv env = KXcreateEnv(&err);
  KXmodel m = KXcreateModel(env, &err);
  // min x0^2 + x1^2 - x0 - x1 + x2  s.t.  x0 + x1 + x2 <= 4,  x2 = 1,  x in [0, 10].
  const double cost[] = {-1, -1, 1}, rhs[] = {4, 1}, lb[] = {0, 0, 0}, ub[] = {10, 10, 10};
  const char types[] = "LE";
  const int beg[] = {0, 1, 2, 4}, idx[] = {0, 0, 0, 1};
  const double val[] = {1, 1, 1, 1};
  ASSERT_EQ(KXloadLPData(m, 2, 3, KX_MIN, 0.0, cost, rhs, types, 4, beg, nullptr, val, idx, lb, ub), 0);
  const int qr[] = {-1, -1}, q1[] = {0, 1}, q2[] = {0, 1};
  const double qv[] = {2, 2};
  ASSERT_EQ(KXloadQCData(m, 2, qr, q1, q2, qv), 0);
  const double x0[] = {0.5, 0.25, 1};
  ASSERT_EQ(KXloadVarStartPoint(m, x0), 0);
  int status = -1;
  ASSERT_EQ(KXoptimize(m, KX_METHOD_AUTO, &status), 0);
  double obj = 0;
  ASSERT_EQ(KXgetObjective(m, &obj), 0);
  EXPECT_NEAR(obj, 0.5, 1e-6);  // x0 = x1 = 0.5, x2 = 1
  const PresolveRecord *rec = m->pPresolveRecord;
  ASSERT_NE(rec, nullptr);
  KXmodel red = m->pPresolvedModel;
  ASSERT_NE(red, nullptr);
  ASSERT_EQ(red->nVars, rec->nReducedCols);
  // The column map sits below the row map at the top of the stack.
  const int *s = rec->intStack;
  int top = rec->intTop;
  ASSERT_EQ(s[top - 1], LPU_ROW_MAP);
  top -= s[top - 2] + 2;
  ASSERT_EQ(s[top - 1], LPU_COL_MAP);
  const int cnt = s[top - 2];
  ASSERT_EQ(cnt, red->nVars);
  const int *map = s + top - 2 - cnt;
  std::vector<double> got(red->nVars);
  ASSERT_EQ(KXgetVarStartPoint(red, got.data()), 0);
  for (int k = 0; k < cnt; ++k) {
    const double want = map[k] < 3 ? x0[map[k]] : 4 - (0.5 + 0.25 + 1);
    EXPECT_DOUBLE_EQ(got[k], want) << k;
  }
  KXdeleteModel(&m);
  KXdeleteEnv(&env);
}
