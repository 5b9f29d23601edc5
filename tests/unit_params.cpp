// The option-block constructors, the parameter table and the block-set access routine.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "env/env.h"
#include "env/param_table.h"
#include "env/params.h"
#include "env/options/gop_options.h"
#include "env/options/iis_options.h"
#include "env/options/mip_options.h"
#include "env/options/nlp_options.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"

namespace {

// Checks the parameter layer from the bottom up: the constructors that fill each option block, the
// table that describes the parameters, and the routines that read or write one by identifier.
// Those routines work on a ParamBlocks, a set of pointers that the test fills with blocks it made
// through the constructors. The tests share no state; each block is created, checked and released
// inside the test that uses it.
TEST(OptionBlocks, ConstructorsFillTheDefaults) {
  LpOptions *lp = nullptr;
  ASSERT_EQ(spx_default_options(nullptr, &lp), 0);
  ASSERT_NE(lp, nullptr);
  EXPECT_EQ(lp->nPreLevel, 126);
  EXPECT_EQ(lp->nPreElimFill, 1000);
  EXPECT_EQ(lp->dIterLimit, -1.0);
  EXPECT_EQ(lp->nPAlloc, 5);
  EXPECT_EQ(lp->nRefacFreq, 200);
  EXPECT_EQ(lp->dBoundInf, 1e15);
  EXPECT_EQ(lp->dPertFeasTol, 1e-12);
  EXPECT_EQ(lp->dPerturbThreshold, 1e-10);
  EXPECT_EQ(lp->nRatioRange, 7);
  EXPECT_EQ(lp->dCutoff, -1e30);
  EXPECT_EQ(lp->nPricingSwitch, 1);
  EXPECT_EQ(lp->nMpsObjStyle, 2);
  EXPECT_EQ(lp->nLuPrintLevel, 2);
  EXPECT_EQ(lp->dLuSpvTolFtran, 0.2);
  EXPECT_EQ(lp->nDecompositionType, 1);
  EXPECT_EQ(lp->nBnbMode, 0);
  EXPECT_EQ(lp->nRandSeeded, 0);
  mem_free(&lp);

  MipOptions *mip = reinterpret_cast<MipOptions *>(1);
  ASSERT_EQ(mip_options_create(&mip), 0);
  ASSERT_NE(mip, nullptr);
  EXPECT_EQ(mip->dTimeLimit, -1.0);
  EXPECT_EQ(mip->nPreLevelTree, 686);
  EXPECT_EQ(mip->dRelIntTol, 8e-6);
  EXPECT_EQ(mip->dZeroTol, 1e-10);
  EXPECT_EQ(mip->dPivotTol, 1e-7);
  EXPECT_EQ(mip->dBranchFraction, 0.5);
  EXPECT_EQ(mip->dPseudocostWeight, 6.25);
  EXPECT_EQ(mip->nNodePoolCapacity, 32000);
  EXPECT_EQ(mip->dAddCutObjTol, 1.5625e-5);
  EXPECT_EQ(mip->nNodeSolverMode, 2);
  EXPECT_EQ(mip->nCutLevelTree, 20478);
  EXPECT_EQ(mip->dFpTimeLimit, 1800.0);
  EXPECT_EQ(mip->nScalingBound, 10000);
  EXPECT_EQ(mip->nNlpConvex, 1);
  EXPECT_EQ(mip->dLBigM, 100000.0);
  EXPECT_EQ(mip->nPreHeuTcIterLim, 20000000);
  EXPECT_EQ(mip->nPreHeuVarSeq, -1);
  mem_free(&mip);

  NlpOptions *nlp = nullptr;
  ASSERT_EQ(nlp_options_create(nullptr, &nlp), 0);
  EXPECT_EQ(nlp->dIterLimit, 20000.0);
  EXPECT_EQ(nlp->eval_error_allowance, 5);
  EXPECT_EQ(nlp->elastic_penalty, 256.0);
  EXPECT_EQ(nlp->infinite_bound, 1e20);
  EXPECT_EQ(nlp->max_local_passes, 5.0);
  EXPECT_EQ(nlp->option_countdown, 12);
  EXPECT_EQ(nlp->option_count, 12);
  EXPECT_EQ(nlp->rel_obj_tol, 1e-8);
  EXPECT_EQ(nlp->nStallIterLimit, 100);
  EXPECT_EQ(nlp->nStartPoint, 1);
  EXPECT_EQ(nlp->nFeasChk, 1);
  EXPECT_EQ(nlp->nMaxSup, -1);
  mem_free(&nlp);

  GopOptions *gop = nullptr;
  ASSERT_EQ(gop_options_create(&gop), 0);
  EXPECT_EQ(gop->sol_dist_tol, 0.05);
  EXPECT_EQ(gop->rep_rat, 0.6);
  EXPECT_EQ(gop->prop_red_ratio, 0.9999);
  EXPECT_EQ(gop->obj_ubn_limit, 1e30);
  EXPECT_EQ(gop->obj_lbn_limit, -1e30);
  EXPECT_EQ(gop->nOptChkMd, 2);
  EXPECT_EQ(gop->nBranchMd, 5);
  EXPECT_EQ(gop->nAlgReformMd, 18);
  EXPECT_EQ(gop->lp_solver_type, 2);
  EXPECT_EQ(gop->local_solve_method, 4);
  EXPECT_EQ(gop->flg_in_gop, 0);
  EXPECT_EQ(gop->dBranchLimit, -1.0);
  EXPECT_EQ(gop->dIterLimitNlp, -1.0);
  mem_free(&gop);

  IisOptions *iis = nullptr;
  ASSERT_EQ(iis_options_create(&iis), 0);
  EXPECT_EQ(iis->nPrintLevel, 2);
  EXPECT_EQ(iis->nUseSFilter, 1);
  EXPECT_EQ(iis->dIterLimit, -1.0);
  EXPECT_EQ(iis->nTimeLimit, -1);
  EXPECT_EQ(iis->nIisAnalyzeLevel, 1);
  EXPECT_EQ(iis->nIusAnalyzeLevel, 2);
  mem_free(&iis);
}

// par_count_params gives the number of records as its result and, through the pointer, the summed
// name lengths with each name counted as at least 12. KX_IPARAM_OBJSENSE adds its 18 characters; a
// name of 9 would add 12.
TEST(ParamTable, RecordsInCatalogueOrder) {
  const ParamInfo *t = par_param_table();
  int total = 0;
  int n = par_count_params(&total);
  // A record added to or taken from the table changes this count, so the number here has to move
  // with it.
  EXPECT_EQ(n, 296);
  EXPECT_EQ(t[0].id, KX_IPARAM_OBJSENSE);
  EXPECT_STREQ(t[0].name, "KX_IPARAM_OBJSENSE");
  EXPECT_EQ(t[n - 1].id, KX_IPARAM_VER_NUMBER);
  // Reading t[n] is valid because the table ends in a record of zeros and null pointers, which
  // also lets a loop stop without knowing the count.
  EXPECT_EQ(t[n].id, 0);
  EXPECT_EQ(t[n].name, nullptr);
  EXPECT_EQ(t[n].description, nullptr);
  EXPECT_EQ(t[n].size, 0);

  int sum = 0;
  std::set<int> ids;
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(t[i].name);
    ASSERT_NE(t[i].name, nullptr);
    ASSERT_NE(t[i].description, nullptr);
    // insert reports false for an identifier already in the set, so two records sharing one fail
    // here.
    EXPECT_TRUE(ids.insert(t[i].id).second);
    // The first ten characters of the name decide the expected size: an int takes 4 bytes, and any
    // other prefix must belong to a double of 8.
    const bool isInt = std::strncmp(t[i].name, "KX_IPARAM_", 10) == 0;
    EXPECT_EQ(t[i].size, isInt ? 4 : 8);
    // par_find returns a ParamDef, a different type from the table's ParamInfo, so this catches
    // the two disagreeing about a name.
    const ParamDef *d = par_find(t[i].id);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, t[i].name);
    sum += std::max(static_cast<int>(std::strlen(t[i].name)), 12);
  }
  EXPECT_EQ(total, sum);

  // Descriptions are kept exactly, trailing blanks included.
  auto description = [&](int id) -> std::string {
    for (int i = 0; i < n; ++i)
      if (t[i].id == id) return t[i].description;
    // A missing identifier gives "?", which cannot be mistaken for the text "None" that one record
    // really holds.
    return "?";
  };
  EXPECT_EQ(description(KX_IPARAM_PROB_TO_SOLVE), "Option LP model orientation (primal vs dual) ");
  EXPECT_EQ(description(KX_IPARAM_MIP_ENUM_HEUMODE), "Option MIP enumeration heuristic level  ");
  EXPECT_EQ(description(KX_IPARAM_LP_PALLOC), "None");
  EXPECT_EQ(description(KX_IPARAM_IIS_TOPOPT), "Option IIS Optimizatio method at root node ");

  // Identifiers without a record are known to the access routine only.
  for (int id : {KX_DPARAM_MIP_CUTOFFOBJ, KX_IPARAM_CORRIND_701, KX_DPARAM_CORRIND_707, 4064,
                 4073}) {
    // A result from par_find therefore does not mean that the table has a record for the
    // identifier.
    EXPECT_EQ(ids.count(id), 0u) << id;
    EXPECT_NE(par_find(id), nullptr) << id;
  }
}

TEST(ParamTable, KindsAndForwarding) {
  EXPECT_TRUE(par_is_int_param(KX_IPARAM_LP_SCALE));
  EXPECT_FALSE(par_is_double_param(KX_IPARAM_LP_SCALE));
  EXPECT_TRUE(par_is_double_param(KX_DPARAM_MIP_CUTOFFOBJ));
  EXPECT_TRUE(par_is_int_param(4073));
  EXPECT_TRUE(par_is_int_param(4075));
  EXPECT_TRUE(par_is_double_param(4064));
  EXPECT_TRUE(par_is_double_param(4065));
  EXPECT_TRUE(par_is_int_param(KX_IPARAM_CORRIND_706));
  EXPECT_TRUE(par_is_int_param(KX_IPARAM_VER_NUMBER));
  // The prefix of the name does not settle the kind: this identifier is not an int to the query,
  // and the next is not a double. A false answer from one query must not be read as a true one
  // from the other.
  EXPECT_FALSE(par_is_int_param(KX_IPARAM_STOC_NSAMPLE_SPAR));
  EXPECT_FALSE(par_is_double_param(KX_DPARAM_STOC_TIME_LIM));
  EXPECT_TRUE(par_is_int_param(KX_IPARAM_LP_PPARTIAL));
  EXPECT_FALSE(par_is_int_param(12345));

  const std::set<int> forwarded = {22, 23, 29, 30, 31, 32, 34, 35, 37, 40, 41,
                                   51, 52, 53, 54, 56, 57, 58, 59, 60, 61, 62};
  // The loop runs past both ends of the set, so the gaps (33, 36, 55) and negative identifiers
  // must answer 0 as well. The set and the routine have to be changed together.
  for (int id = -2; id < 70; ++id) EXPECT_EQ(par_is_forwarded(id), forwarded.count(id) ? 1 : 0) << id;
  EXPECT_EQ(par_is_forwarded(4072), 0);
}

// The same routine serves a model's copies: model-level ranges, model-only fields,
// reserved identifiers and environment-only parameters.
TEST(ParamBlocks, ModelLevelSet) {
  LpOptions *lp = nullptr;
  MipOptions *mip = nullptr;
  ASSERT_EQ(spx_default_options(nullptr, &lp), 0);
  ASSERT_EQ(mip_options_create(&mip), 0);
  double timeLimit = -1.0;
  int objSense = 1;
  // The set holds only pointers, so the blocks and the two locals must outlive every call that
  // uses it. nlp is left unset for now; the KX_IPARAM_NLP_SOLVER calls further down depend on
  // that.
  ParamBlocks b = ParamBlocks();
  b.level = PAR_LEVEL_MODEL;
  b.timeLimit = &timeLimit;
  b.lp = lp;
  b.mip = mip;
  b.model.objSense = &objSense;

  int i = 5;
  EXPECT_EQ(par_set_value(&b, KX_IPARAM_SPLEX_DPRICING, &i), 0);  // model range -1..5
  EXPECT_EQ(lp->nDualPricing, 5);
  // Zero is neither sense and gets an error code of its own instead of the general out-of-range
  // one.
  i = 0;
  EXPECT_EQ(par_set_value(&b, KX_IPARAM_OBJSENSE, &i), KXERR_INVALID_OBJECTIVE_SENSE);
  i = -1;
  EXPECT_EQ(par_set_value(&b, KX_IPARAM_OBJSENSE, &i), 0);
  EXPECT_EQ(objSense, -1);
  // The lower end belongs to the range, so exactly 0 is accepted.
  double d = 0.0;
  EXPECT_EQ(par_set_value(&b, KX_DPARAM_MIP_LBIGM, &d), 0);  // model range [0, 1e30]
  d = 1e-17;
  EXPECT_EQ(par_set_value(&b, KX_DPARAM_SOLVER_FEASTOL, &d), KXERR_PARAMETER_OUT_OF_RANGE);
  d = 7.0;
  EXPECT_EQ(par_set_value(&b, KX_DPARAM_SOLVER_CUTOFFVAL, &d), 0);
  EXPECT_EQ(lp->dCutoff, 7.0);
  // Storing a cutoff also switches its use on; no second call is needed.
  EXPECT_EQ(lp->nUseCutoff, 1);
  i = 1;
  // Reserved identifiers give the same code for writing and reading, although 4073 and 4075 count
  // as int parameters. KX_IPARAM_CORRIND_701 gives a different code for each direction.
  EXPECT_EQ(par_set_value(&b, 4073, &i), KXERR_FEATURE_NOT_YET_SUPPORTED);
  EXPECT_EQ(par_get_value(&b, 4075, &i), KXERR_FEATURE_NOT_YET_SUPPORTED);
  EXPECT_EQ(par_set_value(&b, KX_IPARAM_CORRIND_701, &i), KXERR_PARAMETER_CANNOT_BE_SET);
  EXPECT_EQ(par_get_value(&b, KX_IPARAM_CORRIND_701, &i), KXERR_INFORMATION_NOT_AVAILABLE);
  // A missing record answers as if the parameter had no handler.
  EXPECT_EQ(par_get_value(&b, KX_IPARAM_NLP_SOLVER, &i), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(par_set_value(&b, KX_IPARAM_NLP_SOLVER, &i), KXERR_PARAMETER_CANNOT_BE_SET);
  // This is the code that a missing block gives too, so a caller cannot tell the two cases apart.
  EXPECT_EQ(par_get_value(&b, KX_IPARAM_STRING_LENLMT, &i), KXERR_INFORMATION_NOT_AVAILABLE);
  // The superbasic limit reads as stored at model level.
  NlpOptions *nlp = nullptr;
  ASSERT_EQ(nlp_options_create(nullptr, &nlp), 0);
  // From here the same set answers for NLP parameters, as the block is looked up on each call.
  b.nlp = nlp;
  EXPECT_EQ(par_get_value(&b, KX_IPARAM_NLP_MAXSUP, &i), 0);
  EXPECT_EQ(i, -1);
  // b.nlp is a separate copy of the pointer and is not cleared by this, so b must not be used for
  // NLP parameters after it.
  mem_free(&nlp);

  // The lookups return the address of the field inside the given block, so writing through it
  // changes lp directly, with no range check. They give null for a parameter of the other kind and
  // for one that lives in another block, such as the double KX_DPARAM_MIP_INTTOL, so a caller has
  // to test the result before using it.
  EXPECT_EQ(par_lp_double_field(lp, KX_DPARAM_IPM_TOL_PFEAS), &lp->dIpmTolPfeas);
  EXPECT_EQ(par_lp_int_field(lp, KX_IPARAM_IPM_MAX_ITERATIONS), &lp->nIpmMaxIterations);
  EXPECT_EQ(par_lp_double_field(lp, KX_IPARAM_IPM_MAX_ITERATIONS), nullptr);
  EXPECT_EQ(par_lp_double_field(lp, KX_DPARAM_MIP_INTTOL), nullptr);
  mem_free(&lp);
  mem_free(&mip);
}

}  // namespace
