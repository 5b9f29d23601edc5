// Callback registration and the callback queries on a model that no solver is
// running on: the queries then give the stored information items.
#include <gtest/gtest.h>

#include <string>

#include "api_support.h"
#include "kavor.h"

namespace {

// Loads min x0 + 2 x1 subject to x0 + 3 x1 <= 4 and x0 >= 1, and returns the loader's code so that
// each test can assert on it before querying. Tests below depend on its size of two rows, so a
// change here must be carried into the row count they expect.
int load_small_lp(KXmodel m) {
  const double c[] = {1.0, 2.0};
  const double b[] = {4.0, 1.0};
  const int starts[] = {0, 2, 3};
  // Column j owns the entries from starts[j] up to, not including, starts[j + 1]: column 0 has
  // entries 0 and 1 (rows 0 and 1), column 1 has entry 2 (row 0, coefficient 3). The last value,
  // 3, must equal the nonzero count passed to the loader.
  const int rows[] = {0, 1, 0};
  const double coef[] = {1.0, 1.0, 3.0};
  return KXloadLPData(m, 2, 2, KX_MIN, 0.0, c, b, "LG", 3, starts, nullptr, coef, rows, nullptr,
                      nullptr);
}

// These stubs supply functions of the exact signatures the setters take. They ignore their
// arguments and return 0, since the tests here check what the setters and queries return and start
// no solve.
int progress(KXmodel, int, void *) { return 0; }
int mip_cb(KXmodel, void *, double, double *) { return 0; }
int funcalc(KXmodel, void *, int, double *, int, double, double *, void *) { return 0; }
int gradcalc(KXmodel, void *, int, double *, double *, double *, int, int, int *, double *) {
  return 0;
}
int hessdc(KXmodel, void *, int, double *, double *, double *, double *, int, int, int *,
           double *) {
  return 0;
}
int fde(KXmodel, void *, int, int, int, double *, int, int *, int, double *, double *, int *) {
  return 0;
}
int usercalc(KXmodel, int, double *, void *, double *) { return 0; }

// No problem is loaded into the model here, so registration has to succeed before there are any
// rows or columns.
TEST(Callbacks, SettersRegisterAndUnregister) {
  EnvModel em;
  int data = 0;
  int rows[] = {0, -1};
  // Registering and then unregistering every kind of callback succeeds.
  EXPECT_EQ(KXsetCallback(em.model, progress, &data), 0);
  // A null function is the request to unregister, and it must return 0 just as the registration
  // did.
  EXPECT_EQ(KXsetCallback(em.model, nullptr, nullptr), 0);
  EXPECT_EQ(KXsetMIPCallback(em.model, mip_cb, &data), 0);
  EXPECT_EQ(KXsetMIPCallback(em.model, nullptr, nullptr), 0);
  EXPECT_EQ(KXsetGOPCallback(em.model, mip_cb, &data), 0);
  EXPECT_EQ(KXsetGOPCallback(em.model, nullptr, nullptr), 0);
  EXPECT_EQ(KXsetFuncalc(em.model, funcalc, &data), 0);
  EXPECT_EQ(KXsetFuncalc(em.model, nullptr, nullptr), 0);
  // The count 2 is the length of rows; the matching unregister call passes a count of 0 with a
  // null array.
  EXPECT_EQ(KXsetGradcalc(em.model, gradcalc, &data, 2, rows), 0);
  EXPECT_EQ(KXsetGradcalc(em.model, nullptr, nullptr, 0, nullptr), 0);
  EXPECT_EQ(KXsetGradcalcFullPartial(em.model, gradcalc, &data, 2, rows), 0);
  EXPECT_EQ(KXsetGradcalcFullPartial(em.model, nullptr, nullptr, 0, nullptr), 0);
  EXPECT_EQ(KXsetHessdccalc(em.model, hessdc, &data), 0);
  // Here the user data stays non-null while the function is null: the call must still succeed.
  EXPECT_EQ(KXsetHessdccalc(em.model, nullptr, &data), 0);
  EXPECT_EQ(KXsetFDECallback(em.model, fde, &data), 0);
  EXPECT_EQ(KXsetFDECallback(em.model, nullptr, nullptr), 0);
  EXPECT_EQ(KXsetUsercalc(em.model, usercalc, &data), 0);
  EXPECT_EQ(KXsetUsercalc(em.model, nullptr, nullptr), 0);
}

// The callbacks and output pointers passed are valid, which leaves the null model as the reason
// for the error code.
TEST(Callbacks, NullModelIsRefusedEverywhere) {
  int v = 0;
  const int e = KXERR_ILLEGAL_NULL_POINTER;
  EXPECT_EQ(KXsetCallback(nullptr, progress, nullptr), e);
  EXPECT_EQ(KXsetMIPCallback(nullptr, mip_cb, nullptr), e);
  EXPECT_EQ(KXsetGOPCallback(nullptr, mip_cb, nullptr), e);
  EXPECT_EQ(KXsetFuncalc(nullptr, funcalc, nullptr), e);
  EXPECT_EQ(KXsetGradcalc(nullptr, gradcalc, nullptr, 0, nullptr), e);
  EXPECT_EQ(KXsetGradcalcFullPartial(nullptr, gradcalc, nullptr, 0, nullptr), e);
  EXPECT_EQ(KXsetHessdccalc(nullptr, hessdc, nullptr), e);
  EXPECT_EQ(KXsetFDECallback(nullptr, fde, nullptr), e);
  EXPECT_EQ(KXsetUsercalc(nullptr, usercalc, nullptr), e);
  EXPECT_EQ(KXgetCallbackInfo(nullptr, 0, KX_IINFO_SIM_ITER, &v), e);
  EXPECT_EQ(KXgetMIPCallbackInfo(nullptr, KX_IINFO_MIP_STATUS, &v), e);
  EXPECT_EQ(KXgetQuickbackInfo(nullptr, 0, KX_IINFO_CUR_ITER, &v), e);
  EXPECT_EQ(KXgetProgressInfo(nullptr, 0, KX_IINFO_CUR_ITER, &v), e);
}

// Outside a solve the callback query of every location that has no running-work
// correction equals the stored item.
TEST(CallbackInfo, StoredItemsOutsideASolve) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  const int items[] = {KX_IINFO_NUM_CONS, KX_IINFO_MODEL_STATUS, KX_IINFO_SIM_ITER,
                       KX_IINFO_MIP_SIM_ITER, KX_IINFO_GOP_SIM_ITER, KX_IINFO_NUM_VARS};
  for (int loc : {KX_LOC_GOP, KX_LOC_SOLVE_END, KX_LOC_IIS, KX_LOC_SP, KX_LOC_SP_BENCHMARK,
                  KX_LOC_MIP, KX_LOC_MULTISTART, KX_LOC_LOCAL_NLP}) {
    for (int item : items) {
      SCOPED_TRACE("location " + std::to_string(loc) + " item " + std::to_string(item));
      // Both outputs start at the same value, so the comparison also holds for an item that
      // neither query writes, and fails if just one of them writes something else.
      int stored = -7, viaCallback = -7;
      // The stored query's code is kept rather than asserted to be 0: an item that is unavailable
      // must be refused with the same code through the callback query.
      const int rcStored = KXgetInfo(em.model, item, &stored);
      EXPECT_EQ(KXgetCallbackInfo(em.model, loc, item, &viaCallback), rcStored);
      EXPECT_EQ(viaCallback, stored);
    }
  }
  double pobj = 0, viaCallback = 0;
  EXPECT_EQ(KXgetCallbackInfo(em.model, KX_LOC_SOLVE_END, KX_DINFO_POBJ, &viaCallback),
            KXgetInfo(em.model, KX_DINFO_POBJ, &pobj));
  EXPECT_EQ(viaCallback, pobj);
}

TEST(CallbackInfo, MipQueryServesOnlyItsItems) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  double obj = 0, stored = 0;
  EXPECT_EQ(KXgetMIPCallbackInfo(em.model, KX_DINFO_MIP_OBJ, &obj),
            KXgetInfo(em.model, KX_DINFO_MIP_OBJ, &stored));
  EXPECT_EQ(obj, stored);  // the primal bound of a model without integer solution
  int v = -7;
  // An ordinary simplex count is refused by this query, and the refusal must leave v at -7.
  EXPECT_EQ(KXgetMIPCallbackInfo(em.model, KX_IINFO_SIM_ITER, &v), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(v, -7);
  // Since v still holds -7 from the refused query, reading -1 afterwards shows that this call
  // wrote it.
  EXPECT_EQ(KXgetMIPCallbackInfo(em.model, KX_IINFO_MIP_AOPTTIMETOSTOP, &v), 0);
  EXPECT_EQ(v, -1);
}

TEST(CallbackInfo, LoadingAndPresolveLocations) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  int v = -7;
  EXPECT_EQ(KXgetCallbackInfo(em.model, KX_LOC_INSTR_LOAD_END, KX_IINFO_GEN_ROW_NL, &v), 0);
  EXPECT_EQ(v, 0);
  // The successful query above wrote 0, so v is set back to -7; without this the check for an
  // untouched output would fail.
  v = -7;
  EXPECT_EQ(KXgetCallbackInfo(em.model, KX_LOC_INSTR_LOAD_BEGIN, KX_IINFO_NUM_CONS, &v),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(v, -7);
  // No presolve runs: its progress items are not available.
  EXPECT_EQ(KXgetCallbackInfo(em.model, KX_LOC_PRESOLVE, KX_IINFO_PRE_PASS, &v),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(v, -7);
}

TEST(ProgressInfo, StoredProgressOfAnUnsolvedModel) {
  EnvModel em;
  ASSERT_EQ(load_small_lp(em.model), 0);
  int status = -7;
  EXPECT_EQ(KXgetQuickbackInfo(em.model, KX_LOC_PRIMAL, KX_IINFO_CUR_STATUS, &status), 0);
  EXPECT_EQ(status, KX_STATUS_LOADED);
  int active = -7;
  EXPECT_EQ(KXgetProgressInfo(em.model, KX_LOC_PRIMAL, KX_IINFO_CUR_ACTIVE_COUNT, &active), 0);
  EXPECT_EQ(active, 0);
  // Without a solution record the objective is the item's default.
  double obj = 0;
  // The error code alone does not tell whether the output was written: the objective is refused
  // yet set to 1e30, while the best bound below is refused with the same code and keeps its 5.0.
  EXPECT_EQ(KXgetQuickbackInfo(em.model, KX_LOC_PRIMAL, KX_DINFO_CUR_OBJ, &obj),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(obj, 1e30);
  double bound = 5.0;
  EXPECT_EQ(KXgetQuickbackInfo(em.model, KX_LOC_PRIMAL, KX_DINFO_CUR_BEST_BOUND, &bound),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(bound, 5.0);
  // Items that are no progress items pass through to the stored query.
  int rows = -7;
  EXPECT_EQ(KXgetQuickbackInfo(em.model, KX_LOC_PRIMAL, KX_IINFO_NUM_CONS, &rows), 0);
  // The two rows are those of load_small_lp.
  EXPECT_EQ(rows, 2);
}

}  // namespace
