// Parts of the primal simplex tested on their own: the crash basis, basis repair, the
// Harris ratio test, and the driver's interplay with the host (interrupts, log lines,
// trace output).
#include <string>

#include "simplex/primal.h"
#include "unit_simplex_support.h"

using namespace spxtest;

namespace {

class SimplexParts : public SimplexFixture {
 protected:
  // Work context of an LP without scaling, as the driver would build it.
  SimplexWork *setup(const Lp &lp) {
    load(lp);
    EXPECT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_SCALE, 0), 0);
    return spx_setup_work(model, lp.sense == KX_MAX ? -1 : 1, lp.m, lp.n, lp.c.data(), 0.0,
                          lp.beg.data(), nullptr, lp.row.data(), lp.val.data(), lp.b.data(),
                          lp.l.data(), lp.u.data(), lp.types.c_str());
  }
};

TEST_F(SimplexParts, CrashKeepsSlackBasisForInequalities) {
  Lp lp = Lp::from_rows({{1, 1}, {1, -1}}, "LG", {4, -1}, {-1, -2}, {0, 0}, {1, 1});
  SimplexWork *w = setup(lp);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(plpini(w, nullptr), 0);
  EXPECT_EQ(w->nColdStart, 1);
  EXPECT_EQ(w->paiHead[0], 2);
  EXPECT_EQ(w->paiHead[1], 3);
  // Moving both bounded columns to their upper bounds lowers the cost and keeps the
  // rows feasible.
  EXPECT_EQ(w->panStatus[0], SPX_ATUP);
  EXPECT_EQ(w->panStatus[1], SPX_ATUP);
  spx_primal_free_arrays(w);
  spx_free_work(w);
}

TEST_F(SimplexParts, CrashCoversEqualityRows) {
  // Row 0 (E) has a free singleton column 0; row 1 (E) is covered by the triangular
  // crash with column 1 (3 entries); column 2 has 10 entries and never enters.
  std::vector<std::vector<double>> A(11, std::vector<double>(3, 0.0));
  A[0][0] = 2.0;
  A[1][1] = 4.0;
  A[2][1] = 1.0;
  A[3][1] = 1.0;
  for (int i = 1; i <= 10; ++i) A[i][2] = 1.0;
  std::string types = "EE" + std::string(9, 'L');
  Lp lp = Lp::from_rows(A, types, std::vector<double>(11, 1.0), {1, 1, 1}, {-INF, 0, 0},
                        {INF, 5, INF});
  SimplexWork *w = setup(lp);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(plpini(w, nullptr), 0);
  EXPECT_EQ(w->nColdStart, 0);
  EXPECT_EQ(w->panStatus[0], 0);
  EXPECT_EQ(w->paiHead[0], 0);
  EXPECT_EQ(w->pachCode[0], 'F');
  EXPECT_EQ(w->panStatus[3 + 0], SPX_FIXED);
  EXPECT_EQ(w->panStatus[1], 1);
  EXPECT_EQ(w->paiHead[1], 1);
  EXPECT_LT(w->panStatus[2], 0);
  spx_primal_free_arrays(w);
  spx_free_work(w);
}

TEST_F(SimplexParts, SingularBasisIsRepairedWithLogicals) {
  // Columns 0 and 1 are equal; both basic makes the basis singular.
  Lp lp = Lp::from_rows({{1, 1, 1}, {2, 2, 0}}, "LL", {4, 4}, {1, 1, 1}, {0, 0, 0},
                        {INF, INF, INF});
  SimplexWork *w = setup(lp);
  ASSERT_NE(w, nullptr);
  w->panStatus[0] = 0;
  w->panStatus[1] = 1;
  w->panStatus[3] = SPX_ATLO;
  w->panStatus[4] = SPX_ATLO;
  w->paiHead[0] = 0;
  w->paiHead[1] = 1;
  w->nColdStart = 0;
  w->nWfact = 1;
  EXPECT_EQ(bupdate(w), 0);
  int basicStruct = 0, basicLogical = 0;
  for (int p = 0; p < 2; ++p) (w->paiHead[p] < 3 ? basicStruct : basicLogical)++;
  EXPECT_EQ(basicStruct, 1);
  EXPECT_EQ(basicLogical, 1);
  const int left = w->panStatus[0] < 0 ? 0 : 1;
  EXPECT_EQ(w->panStatus[left], SPX_ATLO);
  EXPECT_EQ(w->nDataChanged, 1);
  EXPECT_EQ(spx_lu_status(w), 0);
  spx_free_work(w);
}

TEST(SimplexRatio, HarrisPrefersTheLargerPivotWithinTheTolerance) {
  int idx[2] = {0, 1};
  double val[2] = {0.1, 10.0};
  LuVector a{2, idx, val};
  const double x[2] = {0.1, 10.000005};
  const double range[2] = {1e30, 1e30};
  const char code[2] = {'N', 'N'};
  int ib[4] = {0};
  double rb[4] = {0.0};
  double theta = 0.0;
  EXPECT_EQ(spx_primal_ratio_phase2(2, &a, x, range, code, 1e-7, 1e-9, 1e30, ib, rb, &theta, 0), 1);
  EXPECT_NEAR(theta, 1.0000005, 1e-15);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(ib[k], 0);
  // Free basic variables never block when falling, infinite ranges never when rising.
  const char fcode[2] = {'F', 'F'};
  EXPECT_EQ(spx_primal_ratio_phase2(2, &a, x, range, fcode, 1e-7, 1e-9, 1e30, ib, rb, &theta, 0), -1);
  double neg[2] = {-1.0, -2.0};
  LuVector b{2, idx, neg};
  EXPECT_EQ(spx_primal_ratio_phase2(2, &b, x, range, code, 1e-7, 1e-9, 1e30, ib, rb, &theta, 0), -1);
  // Phase 1: a variable below its lower bound blocks where it becomes feasible.
  const double xb[2] = {-2.0, 5.0};
  const char pcode[2] = {'B', 'N'};
  EXPECT_EQ(spx_primal_ratio_phase1(2, &b, xb, range, pcode, 1e-7, 1e-9, 1e30, ib, rb, &theta, 0), 0);
  EXPECT_NEAR(theta, 2.0, 1e-15);
  // Entries below the pivot tolerance never block.
  double tiny[2] = {1e-12, -1e-12};
  LuVector t{2, idx, tiny};
  EXPECT_EQ(spx_primal_ratio_phase1(2, &t, xb, range, pcode, 1e-7, 1e-9, 1e30, ib, rb, &theta, 0), -2);
}

int stop_at_once(KXmodel, int, void *) { return 1; }

TEST_F(SimplexParts, ProgressCallbackStopsTheSolve) {
  load(random_lp(40, 60, 0.1, 3));
  ASSERT_EQ(KXsetCallback(model, stop_at_once, nullptr), 0);
  ASSERT_EQ(KXsetModelDouParameter(model, KX_DPARAM_CALLBACKFREQ, 0.0), 0);
  EXPECT_EQ(solve(1), KXERR_USER_INTERRUPT);
  EXPECT_EQ(model->nLastError, KXERR_USER_INTERRUPT);
  EXPECT_EQ(sol().nModelStatus, KX_STATUS_LOADED);
  EXPECT_EQ(model->pLpOptions->nSpxNoResult, 1);
}

void collect(KXmodel, const char *line, void *data) { static_cast<std::string *>(data)->append(line); }

TEST_F(SimplexParts, ProgressLinesReachTheLogCallback) {
  load(random_lp(20, 30, 0.2, 5));
  std::string log;
  ASSERT_EQ(KXsetModelLogfunc(model, collect, &log), 0);
  // Nothing is logged at print level 0.
  ASSERT_EQ(solve(1), 0);
  EXPECT_EQ(log.find("(P)"), std::string::npos);
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRINTLEVEL, 1), 0);
  log.clear();
  ASSERT_EQ(solve(1), 0);
  EXPECT_NE(log.find("Prim obj"), std::string::npos);
  // The last progress line carries the mark of the optimal status.
  const size_t last = log.rfind("\n");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(log[last + 1], '*');
  EXPECT_NE(log.find("(P)", last), std::string::npos);
}

TEST_F(SimplexParts, TraceGoesToStandardOutput) {
  load(random_lp(20, 30, 0.2, 6));
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRTFG, 1), 0);
  testing::internal::CaptureStdout();
  ASSERT_EQ(solve(1), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Entering primal simplex."), std::string::npos);
  EXPECT_NE(out.find("#pivot = "), std::string::npos);
  EXPECT_NE(out.find("Exit status=2"), std::string::npos);
  // A level without a format prints no trace lines.
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_LP_PRTFG, 6), 0);
  testing::internal::CaptureStdout();
  ASSERT_EQ(solve(1), 0);
  const std::string quiet = testing::internal::GetCapturedStdout();
  EXPECT_EQ(quiet.find("\nP"), std::string::npos);
}

TEST_F(SimplexParts, FlippedColumnIsReportedAtItsUpperBound) {
  // x in [-inf, 4] is held negated inside; max x + y with x + y <= 10, y in [0, 1].
  Lp lp = Lp::from_rows({{1, 1}}, "L", {10}, {1, 1}, {-INF, 0}, {4, 1}, KX_MAX);
  load(lp);
  ASSERT_EQ(solve(1), 0);
  EXPECT_NEAR(sol().dPobj, 5.0, 1e-12);
  EXPECT_NEAR(sol().padX[0], 4.0, 1e-12);
  EXPECT_EQ(sol().panCstatus[0], KX_BASTYPE_ATUP);
  EXPECT_EQ(sol().panCstatus[1], KX_BASTYPE_ATUP);
  EXPECT_NEAR(sol().padDj[0], 1.0, 1e-12);
}

}  // namespace
