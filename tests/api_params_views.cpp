// Parameter access at environment level, beyond the catalogue sweep: conversions
// between the int and double views, cutoff switches, checks and codes, independent
// environments, version numbers and the range queries.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "api_params_catalogue.h"
#include "kavor.h"

namespace {

using namespace kxparams;

// Each row sets setId through the typed setter of setKind and reads getId through the getter of
// getKind, so a row can cross from one view to the other. All rows share one environment, and a
// value set by one row stays for the next.
TEST_F(EnvParams, ConversionsBetweenViews) {
  for (const Conversion &c : kConversions) {
    SCOPED_TRACE(c.what);
    int rc = c.setKind == 'I' ? KXsetEnvIntParameter(env, c.setId, static_cast<int>(c.value))
                              : KXsetEnvDouParameter(env, c.setId, c.value);
    ASSERT_EQ(rc, 0);
    if (c.getKind == 'I')
      EXPECT_EQ(getI(c.getId), static_cast<int>(c.expected));
    else
      EXPECT_EQ(getD(c.getId), c.expected);
  }
}

// Takes the flag through its states in order, each step relying on the one before: off in a new
// environment, on after the value is set, off again after 0. The value can be read only in the
// middle state.
TEST_F(EnvParams, CutoffSwitchesOnlyTurnOff) {
  double d = 0.0;
  EXPECT_EQ(KXgetEnvDouParameter(env, KX_DPARAM_MIP_CUTOFFOBJ, &d),
            KXERR_INFORMATION_NOT_AVAILABLE);
  // The flag cannot be switched on by itself.
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_MIP_USECUTOFFOBJ, 1), 0);
  EXPECT_EQ(getI(KX_IPARAM_MIP_USECUTOFFOBJ), 0);
  // Setting the value switches it on.
  EXPECT_EQ(KXsetEnvDouParameter(env, KX_DPARAM_MIP_CUTOFFOBJ, -42.5), 0);
  EXPECT_EQ(getI(KX_IPARAM_MIP_USECUTOFFOBJ), 1);
  EXPECT_EQ(getD(KX_DPARAM_MIP_CUTOFFOBJ), -42.5);
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_MIP_USECUTOFFOBJ, 7), 0);
  EXPECT_EQ(getI(KX_IPARAM_MIP_USECUTOFFOBJ), 1);
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_MIP_USECUTOFFOBJ, 0), 0);
  EXPECT_EQ(getI(KX_IPARAM_MIP_USECUTOFFOBJ), 0);
  EXPECT_EQ(KXgetEnvDouParameter(env, KX_DPARAM_MIP_CUTOFFOBJ, &d),
            KXERR_INFORMATION_NOT_AVAILABLE);

  // The LP cutoff value is a model parameter; its switch exists at both levels.
  EXPECT_EQ(KXsetEnvDouParameter(env, KX_DPARAM_SOLVER_CUTOFFVAL, 10.0),
            KXERR_PARAMETER_CANNOT_BE_SET);
  // The value is refused at this level, so nothing in this test can turn the flag on: 1 is
  // accepted and the flag stays 0.
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_SOLVER_USECUTOFFVAL, 1), 0);
  EXPECT_EQ(getI(KX_IPARAM_SOLVER_USECUTOFFVAL), 0);
}

// The codes show the order of the checks. The typed wrappers test the identifier's kind before the
// null pointers, so a null handle gives the range code with the unknown 12345 but the null code
// with a valid identifier.
TEST_F(EnvParams, ChecksAndCodes) {
  int i = 0;
  double d = 0.0;
  // Null handles and value pointers.
  EXPECT_EQ(KXsetEnvParameter(nullptr, KX_IPARAM_LP_SCALE, &i), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXsetEnvParameter(env, KX_IPARAM_LP_SCALE, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXgetEnvParameter(nullptr, KX_IPARAM_LP_SCALE, &i), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXgetEnvParameter(env, KX_IPARAM_LP_SCALE, nullptr), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXsetEnvIntParameter(nullptr, KX_IPARAM_LP_SCALE, 2), KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(KXgetEnvDouParameter(env, KX_DPARAM_SOLVER_FEASTOL, nullptr),
            KXERR_ILLEGAL_NULL_POINTER);
  // Unknown identifiers: the typed wrappers test the kind first.
  EXPECT_EQ(KXgetEnvParameter(env, 12345, &i), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(KXsetEnvParameter(env, 12345, &i), KXERR_PARAMETER_CANNOT_BE_SET);
  EXPECT_EQ(KXsetEnvIntParameter(env, 12345, 1), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetEnvIntParameter(nullptr, 12345, 1), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXgetEnvDouParameter(env, -1, &d), KXERR_PARAMETER_OUT_OF_RANGE);
  // The objective sense is a model field: any value is refused here.
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_OBJSENSE, 1), KXERR_PARAMETER_CANNOT_BE_SET);
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_OBJSENSE, 0), KXERR_PARAMETER_CANNOT_BE_SET);
  // Environment and model ranges differ; the environment's applies here.
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_LP_SCALE, 4), KXERR_PARAMETER_OUT_OF_RANGE);
  // A new environment holds 1, which the refused 4 must leave in place. 3 is accepted next, so
  // that is the highest value here.
  EXPECT_EQ(getI(KX_IPARAM_LP_SCALE), 1);
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_LP_SCALE, 3), 0);
  EXPECT_EQ(getI(KX_IPARAM_LP_SCALE), 3);
  // A model accepts the values tried in these four lines, so the same calls through the model's
  // setters would return 0.
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_SPLEX_DPRICING, 5), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_SOLVER_RESTART, 2), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetEnvDouParameter(env, KX_DPARAM_MIP_LBIGM, 0.0), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_NLP_FEASCHK, 3), KXERR_PARAMETER_OUT_OF_RANGE);
  // LU tolerances: below 1 except 0, negative asking for the package default.
  EXPECT_EQ(KXsetEnvDouParameter(env, KX_DPARAM_LU_EPS_PIVREL, 1.0), KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(KXsetEnvDouParameter(env, KX_DPARAM_LU_EPS_PIVREL, -1.0), 0);
  // NaN is no value.
  EXPECT_EQ(KXsetEnvDouParameter(env, KX_DPARAM_SOLVER_TIMLMT, std::nan("")),
            KXERR_PARAMETER_OUT_OF_RANGE);
  // NaN compares false with every bound, so a check of the form value < low or value > high would
  // let it pass. It takes an explicit test, or one that demands that the value lie inside the
  // range.
  EXPECT_EQ(KXsetEnvDouParameter(env, KX_DPARAM_MIP_INTTOL, std::nan("")),
            KXERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(getD(KX_DPARAM_SOLVER_TIMLMT), -1.0);
  // The user-break switch reinstalls the handler each time it is set to 1.
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_ALLOW_CNTRLBREAK, 1), 0);
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_ALLOW_CNTRLBREAK, 1), 0);
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_ALLOW_CNTRLBREAK, 2), KXERR_PARAMETER_OUT_OF_RANGE);
}

TEST_F(EnvParams, EnvironmentsAreIndependent) {
  int err = 0;
  // other is created before env is changed and is never set itself, so 1022 is the starting value
  // of this parameter. Storage shared between environments would read 4.
  KXenv other = KXcreateEnv(&err);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_MIP_PRELEVEL, 4), 0);
  int v = 0;
  EXPECT_EQ(KXgetEnvIntParameter(other, KX_IPARAM_MIP_PRELEVEL, &v), 0);
  EXPECT_EQ(v, 1022);
  KXdeleteEnv(&other);
}

TEST_F(EnvParams, VersionNumbers) {
  EXPECT_EQ(getI(KX_IPARAM_VER_MAJOR), 7);
  EXPECT_EQ(getI(KX_IPARAM_VER_MINOR), 0);
  EXPECT_EQ(getI(KX_IPARAM_VER_BUILD), 1);
  EXPECT_EQ(getI(KX_IPARAM_VER_REVISION), 97);
  EXPECT_EQ(getI(KX_IPARAM_VER_NUMBER), 700);
  // Even the value it already has is refused, so the refusal depends on the identifier and not on
  // the number.
  EXPECT_EQ(KXsetEnvIntParameter(env, KX_IPARAM_VER_MAJOR, 7), KXERR_PARAMETER_CANNOT_BE_SET);
}

// Each row is put to both query functions, whatever its kind. A query of the wrong kind returns 0,
// not an error, so the code alone does not tell a caller that it got bounds. The int query then
// writes 0 and 0, while the double query leaves its arguments at the preset -7.
TEST_F(EnvParams, RangeQueriesForEveryParameter) {
  for (const Row &r : kRows) {
    SCOPED_TRACE(r.name);
    int ilo = -7, ihi = -7;
    double dlo = -7.0, dhi = -7.0;
    int irc = KXgetIntParameterRange(env, r.id, &ilo, &ihi);
    int drc = KXgetDouParameterRange(env, r.id, &dlo, &dhi);
    if (r.level == kStoc) {
      // Not a parameter of either kind here.
      EXPECT_EQ(irc, 0);
      EXPECT_EQ(drc, 0);
      EXPECT_EQ(ilo, 0);
      EXPECT_EQ(ihi, 0);
      EXPECT_EQ(dlo, -7.0);
      continue;
    }
    if (r.kind == 'I') {
      EXPECT_EQ(drc, 0);
      EXPECT_EQ(dlo, -7.0);
      EXPECT_EQ(dhi, -7.0);
      // Without a query the code is KXERR_INTERNAL_ERROR, yet the int bounds are still compared,
      // because the int query writes them even then.
      EXPECT_EQ(irc, r.hasQuery ? 0 : KXERR_INTERNAL_ERROR);
      EXPECT_EQ(ilo, static_cast<int>(r.queryLo));
      EXPECT_EQ(ihi, static_cast<int>(r.queryHi));
    } else {
      EXPECT_EQ(irc, 0);
      EXPECT_EQ(ilo, 0);
      EXPECT_EQ(ihi, 0);
      EXPECT_EQ(drc, r.hasQuery ? 0 : KXERR_INTERNAL_ERROR);
      // On failure the double query leaves both arguments at -7, unlike the int query.
      EXPECT_EQ(dlo, r.hasQuery ? r.queryLo : -7.0);
      EXPECT_EQ(dhi, r.hasQuery ? r.queryHi : -7.0);
    }
  }
}

TEST_F(EnvParams, RangeQueryEdges) {
  int lo = -7, hi = -7;
  double dlo = -7.0, dhi = -7.0;
  EXPECT_EQ(KXgetIntParameterRange(env, KX_IPARAM_STRING_LENLMT, &lo, &hi), 0);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 256);
  // lo and hi still hold 1 and 256 from the call before, so the zeros below prove that the failing
  // call overwrote them.
  EXPECT_EQ(KXgetIntParameterRange(env, KX_IPARAM_SPLEX_USE_EXTERNAL, &lo, &hi),
            KXERR_INTERNAL_ERROR);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  EXPECT_EQ(KXgetIntParameterRange(env, KX_IPARAM_MIP_TOPOPT, &lo, &hi), 0);
  EXPECT_EQ(hi, 3);
  EXPECT_EQ(KXgetIntParameterRange(env, KX_IPARAM_NLP_CONVEXRELAX, &lo, &hi), 0);
  EXPECT_EQ(lo, INT_MIN);
  EXPECT_EQ(hi, INT_MAX);
  EXPECT_EQ(KXgetIntParameterRange(env, 4073, &lo, &hi), KXERR_INTERNAL_ERROR);
  // Either bound may be left out.
  EXPECT_EQ(KXgetIntParameterRange(env, KX_IPARAM_SOLVER_TIMLMT, nullptr, &hi), 0);
  EXPECT_EQ(hi, INT_MAX);
  // The query reports 1e-16 although the environment's setter accepts 0 for this tolerance; it is
  // the model's setter that refuses 0 and 1e-17.
  EXPECT_EQ(KXgetDouParameterRange(env, KX_DPARAM_SOLVER_FEASTOL, &dlo, nullptr), 0);
  EXPECT_EQ(dlo, 1e-16);
  // A null handle counts only for identifiers of the right kind.
  lo = hi = -7;
  EXPECT_EQ(KXgetIntParameterRange(nullptr, KX_IPARAM_LP_SCALE, &lo, &hi),
            KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  // An identifier that is no int parameter is answered before the handle is tested, so the null
  // handle goes unreported and the code is 0.
  EXPECT_EQ(KXgetIntParameterRange(nullptr, KX_DPARAM_SOLVER_FEASTOL, &lo, &hi), 0);
  EXPECT_EQ(KXgetIntParameterRange(nullptr, 12345, &lo, &hi), 0);
  dlo = dhi = -7.0;
  EXPECT_EQ(KXgetDouParameterRange(nullptr, KX_DPARAM_SOLVER_FEASTOL, &dlo, &dhi),
            KXERR_ILLEGAL_NULL_POINTER);
  EXPECT_EQ(dlo, -7.0);
  EXPECT_EQ(KXgetDouParameterRange(nullptr, KX_IPARAM_LP_SCALE, &dlo, &dhi), 0);
  EXPECT_EQ(KXgetDouParameterRange(env, 4064, &dlo, &dhi), KXERR_INTERNAL_ERROR);
  EXPECT_EQ(dlo, -7.0);
}

}  // namespace
