// Parameter access at environment level through the public interface: every
// parameter of the catalogue by level and kind, accepted and refused values, the
// new environment's defaults (the views, switches, codes and range queries are in
// api_params_views.cpp).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "api_params_catalogue.h"
#include "kavor.h"

namespace {

using namespace kxparams;

// Every row runs against the same environment and nothing is restored between rows, so a value set
// for one parameter is still in force when later rows are tested. The row's level decides which
// status codes are expected.
TEST_F(EnvParams, EveryParameterFollowsItsLevelAndKind) {
  for (const Row &r : kRows) {
    SCOPED_TRACE(r.name);
    // A mismatch here ends the whole test, not just this row, because the calls below that pass
    // r.id directly depend on it.
    ASSERT_EQ(r.number, r.id);
    // One double serves both kinds without loss: every 32-bit int, INT_MAX included, converts to
    // double exactly.
    double v = 0.0;
    switch (r.level) {
      case kBoth:
      case kEnvOnly: {
        // Each write is read back through the other route, typed then generic and the reverse. The
        // expected readings have their own columns, get1 and get2, so a row can expect a reading
        // that differs from the value set.
        EXPECT_EQ(setTyped(r, r.set1), 0);
        EXPECT_EQ(getGeneric(r, &v), 0);
        EXPECT_EQ(v, r.get1);
        EXPECT_EQ(setGeneric(r, r.set2), 0);
        EXPECT_EQ(getTyped(r, &v), 0);
        EXPECT_EQ(v, r.get2);
        // The typed wrappers of the other kind refuse the identifier.
        if (r.kind == 'I') {
          double d = 0.0;
          EXPECT_EQ(KXsetEnvDouParameter(env, r.id, 1.0), KXERR_PARAMETER_OUT_OF_RANGE);
          EXPECT_EQ(KXgetEnvDouParameter(env, r.id, &d), KXERR_PARAMETER_OUT_OF_RANGE);
        } else {
          int i = 0;
          EXPECT_EQ(KXsetEnvIntParameter(env, r.id, 1), KXERR_PARAMETER_OUT_OF_RANGE);
          EXPECT_EQ(KXgetEnvIntParameter(env, r.id, &i), KXERR_PARAMETER_OUT_OF_RANGE);
        }
        // Refused values change nothing, through either setter.
        for (int k = 0; k < r.nBad; ++k) {
          SCOPED_TRACE(r.bad[k]);
          double before = 0.0, after = 0.0;
          // Asserted rather than expected: if both reads failed, before and after would both stay
          // 0.0 and the comparison would pass without proving anything.
          ASSERT_EQ(getTyped(r, &before), 0);
          EXPECT_EQ(setTyped(r, r.bad[k]), KXERR_PARAMETER_OUT_OF_RANGE);
          EXPECT_EQ(setGeneric(r, r.bad[k]), KXERR_PARAMETER_OUT_OF_RANGE);
          ASSERT_EQ(getTyped(r, &after), 0);
          EXPECT_EQ(after, before);
        }
        break;
      }
      case kModelOnly: {
        EXPECT_EQ(setTyped(r, r.set1), KXERR_PARAMETER_CANNOT_BE_SET);
        EXPECT_EQ(setGeneric(r, r.set1), KXERR_PARAMETER_CANNOT_BE_SET);
        // Even a value listed as bad must give the cannot-be-set code, not out-of-range, so the
        // level takes precedence over the range. Rows without bad values have no bad[0] to try.
        if (r.nBad) {
          EXPECT_EQ(setTyped(r, r.bad[0]), KXERR_PARAMETER_CANNOT_BE_SET);
        }
        EXPECT_EQ(getTyped(r, &v), KXERR_INFORMATION_NOT_AVAILABLE);
        EXPECT_EQ(getGeneric(r, &v), KXERR_INFORMATION_NOT_AVAILABLE);
        break;
      }
      case kReadOnly:
        // The refused writes come first, so the reads after them also show that the fixed value
        // survived.
        EXPECT_EQ(setTyped(r, 1), KXERR_PARAMETER_CANNOT_BE_SET);
        EXPECT_EQ(setGeneric(r, 1), KXERR_PARAMETER_CANNOT_BE_SET);
        EXPECT_EQ(getTyped(r, &v), 0);
        EXPECT_EQ(v, r.get1);
        EXPECT_EQ(getGeneric(r, &v), 0);
        EXPECT_EQ(v, r.get1);
        break;
      case kStoc:
        // Stochastic parameters belong to a model's stochastic data.
        EXPECT_EQ(setTyped(r, 1), KXERR_PARAMETER_OUT_OF_RANGE);
        // The two routes report differently: typed calls answer as they do for an identifier of
        // the wrong kind, generic calls as they do for a model-only parameter.
        EXPECT_EQ(getTyped(r, &v), KXERR_PARAMETER_OUT_OF_RANGE);
        EXPECT_EQ(setGeneric(r, 1), KXERR_PARAMETER_CANNOT_BE_SET);
        EXPECT_EQ(getGeneric(r, &v), KXERR_INFORMATION_NOT_AVAILABLE);
        break;
      case kNoHome:
        EXPECT_EQ(setTyped(r, 1), KXERR_PARAMETER_CANNOT_BE_SET);
        EXPECT_EQ(getTyped(r, &v), KXERR_INFORMATION_NOT_AVAILABLE);
        break;
    }
  }
}

TEST_F(EnvParams, NewEnvironmentHoldsTheDefaults) {
  EXPECT_EQ(getD(KX_DPARAM_SOLVER_TIMLMT), -1.0);
  EXPECT_EQ(getI(KX_IPARAM_SOLVER_TIMLMT), -1);
  EXPECT_EQ(getI(KX_IPARAM_CORRIND_701), 5);
  EXPECT_EQ(getI(KX_IPARAM_CORRIND_703), -1);
  EXPECT_EQ(getD(KX_DPARAM_CORRIND_702), -1e30);
  EXPECT_EQ(getD(KX_DPARAM_CORRIND_704), 1e-6);
  EXPECT_EQ(getI(KX_IPARAM_CORRIND_705), 0);
  EXPECT_EQ(getI(KX_IPARAM_CORRIND_706), 100);
  EXPECT_EQ(getD(KX_DPARAM_CORRIND_707), 1e-7);

  EXPECT_EQ(getI(KX_IPARAM_LP_PRELEVEL), 126);
  EXPECT_EQ(getI(KX_IPARAM_SOLVER_PRE_ELIM_FILL), 1000);
  // The integer and double parameters of this name do not mirror each other, INT_MAX against -1.0,
  // while the NLP_ITRLMT pair below both read 20000.
  EXPECT_EQ(getI(KX_IPARAM_LP_ITRLMT), INT_MAX);
  EXPECT_EQ(getD(KX_DPARAM_LP_ITRLMT), -1.0);
  EXPECT_EQ(getI(KX_IPARAM_SPLEX_DPRICING), -1);
  EXPECT_EQ(getD(KX_DPARAM_SOLVER_FEASTOL), 1e-7);
  EXPECT_EQ(getD(KX_DPARAM_CALLBACKFREQ), 0.5);
  EXPECT_EQ(getI(KX_IPARAM_ALLOW_CNTRLBREAK), 1);
  EXPECT_EQ(getI(KX_IPARAM_SOLVER_USECUTOFFVAL), 0);
  // The comparison is exact, and DBL_EPSILON (about 2.220446049250313e-16) is a different double,
  // so it cannot replace this literal.
  EXPECT_EQ(getD(KX_DPARAM_LU_EPS_NONZ), 2.22044604925032e-16);
  EXPECT_EQ(getI(KX_IPARAM_LU_MAX_UPDATES), 500);

  EXPECT_EQ(getI(KX_IPARAM_NLP_SOLVER), 7);
  EXPECT_EQ(getI(KX_IPARAM_NLP_PRELEVEL), 126);
  EXPECT_EQ(getD(KX_DPARAM_NLP_PSTEP_FINITEDIFF), 5e-7);
  EXPECT_EQ(getI(KX_IPARAM_NLP_MAXSUP), INT_MAX);  // -1 reads as no limit here
  EXPECT_EQ(getI(KX_IPARAM_NLP_ITRLMT), 20000);
  EXPECT_EQ(getD(KX_DPARAM_NLP_ITRLMT), 20000.0);
  EXPECT_EQ(getI(KX_IPARAM_NLP_CONOPT_VER), 3);

  EXPECT_EQ(getI(KX_IPARAM_MIP_PRELEVEL), 1022);
  EXPECT_EQ(getD(KX_DPARAM_MIP_INTTOL), 1e-6);
  EXPECT_EQ(getI(KX_IPARAM_MIP_AOPTTIMLIM), 100);
  EXPECT_EQ(getD(KX_DPARAM_MIP_TIMLIM), -1.0);
  EXPECT_EQ(getI(KX_IPARAM_MIP_CUTLEVEL_TOP), 24574);
  EXPECT_EQ(getI(KX_IPARAM_MIP_PREHEU_VAR_SEQ), -1);

  EXPECT_EQ(getI(KX_IPARAM_GOP_BRANCH_LIMIT), INT_MAX);
  EXPECT_EQ(getI(KX_IPARAM_GOP_TIMLIM), -1);
  EXPECT_EQ(getI(KX_IPARAM_GOP_OPTCHKMD), 2);
  EXPECT_EQ(getD(KX_DPARAM_GOP_BNDLIM), 1e10);

  EXPECT_EQ(getI(KX_IPARAM_IIS_PRINT_LEVEL), 2);
  EXPECT_EQ(getI(KX_IPARAM_IIS_USE_SFILTER), 1);
  // Here -1 is read back unchanged, unlike NLP_MAXSUP above.
  EXPECT_EQ(getI(KX_IPARAM_IIS_ITER_LIMIT), -1);
  EXPECT_EQ(getI(KX_IPARAM_IIS_TIME_LIMIT), -1);

  // Called directly because the status is the result under test; d only supplies a valid pointer.
  double d = 0.0;
  EXPECT_EQ(KXgetEnvDouParameter(env, KX_DPARAM_MIP_CUTOFFOBJ, &d),
            KXERR_INFORMATION_NOT_AVAILABLE);
}

}  // namespace
