// Information items read from result records filled the way the solvers fill them:
// the LP/NLP solution, the integer solution and its statistics, the global result
// and the IIS/IUS analyses, with the conversions and availability rules of each item.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "api_support.h"
#include "driver/info/items.h"
#include "driver/info/names.h"
#include "env/options/gop_options.h"
#include "kavor.h"
#include "model/model.h"
#include "model/solution.h"
#include "driver/info/model_stats.h"
#include "runtime/mem.h"
#include "env/options/lp_options.h"

namespace {

class InfoRecords : public OneRowLpFixture {
 protected:
  int geti(int item, int *code = nullptr) {
    int v = 0x5A5A5A5A;
    const int rc = KXgetInfo(model, item, &v);
    if (code) *code = rc;
    return v;
  }
  double getd(int item, int *code = nullptr) {
    double v = 12345.5;
    const int rc = KXgetInfo(model, item, &v);
    if (code) *code = rc;
    return v;
  }
};

TEST_F(InfoRecords, NameTableHoldsEveryPublicItemOnce) {
  int n = 0;
  const InfoName *names = opt_info_names(&n);
  ASSERT_EQ(n, 173);
  std::set<int> ids;
  std::set<std::string> seen;
  for (int i = 0; i < n; ++i) {
    // Ordered by identifier: the kind of an item is found by a binary search.
    if (i > 0) {
      EXPECT_LT(names[i - 1].id, names[i].id) << names[i].name;
    }
    ids.insert(names[i].id);
    seen.insert(names[i].name);
    int id = -1;
    EXPECT_EQ(opt_info_name_lookup(names[i].name, &id), 1);
    EXPECT_EQ(id, names[i].id);
    // Every item answers without writing beyond its kind: an int item leaves the
    // bytes after its first four alone.
    alignas(double) unsigned char buf[256];
    std::memset(buf, 0xAB, sizeof(buf));
    (void)KXgetInfo(model, names[i].id, buf);
    const bool isDouble = std::strstr(names[i].name, "DINFO") != nullptr;
    for (std::size_t k = isDouble ? 8 : 4; k < sizeof(buf); ++k)
      ASSERT_EQ(buf[k], 0xAB) << names[i].name;
  }
  EXPECT_EQ(ids.size(), 173u);
  EXPECT_EQ(seen.size(), 173u);
  int id = 77;
  EXPECT_EQ(opt_info_name_lookup("KX_SINFO_MODEL_FILENAME", &id), 0);
  EXPECT_EQ(id, 77);
  int ns = 0;
  const InfoName *strings = opt_info_string_names(&ns);
  ASSERT_EQ(ns, 1);
  EXPECT_EQ(strings[0].id, KX_SINFO_STOC_FILENAME);
}

TEST_F(InfoRecords, LpSolutionItems) {
  ASSERT_EQ(mdl_init_lp_solution(model), 0);
  LpNlpSolution *s = model->pSolution;
  s->nMethodPlus1 = 3;  // dual simplex
  s->dPobj = 7.5;
  s->dDobj = 7.25;
  s->dPinfeas = 1e-9;
  s->dDinfeas = 2e-9;
  s->dIpmPobj = 8.5;
  s->dIpmDobj = 8.25;
  s->dIpmPinfeas = 3e-9;
  s->dIpmDinfeas = 4e-9;
  s->nModelStatus = KX_STATUS_BASIC_OPTIMAL;
  s->nPrimalStatus = KX_STATUS_BASIC_OPTIMAL;
  s->nDualStatus = KX_STATUS_BASIC_OPTIMAL;
  s->nBasisStatus = KX_STATUS_BASIC_OPTIMAL;
  s->dSimIter = 12.9;
  s->dBarIter = 3e9;  // beyond the int range: the truncation is not saturating
  s->dNlpIter = 0.0;
  s->tsElapsed = TimeStamp{4, 999};
  s->nMswPass = 2;
  s->dMswPobj = -3.0;
  s->anSpxCount[0] = 5;
  s->anSpxCount[2] = 9;
  int code = -1;
  EXPECT_EQ(geti(KX_IINFO_METHOD), 2);
  EXPECT_EQ(getd(KX_DINFO_POBJ), 7.5);
  EXPECT_EQ(getd(KX_DINFO_DOBJ), 7.25);
  EXPECT_EQ(getd(KX_DINFO_PINFEAS), 1e-9);
  EXPECT_EQ(getd(KX_DINFO_DINFEAS), 2e-9);
  EXPECT_EQ(geti(KX_IINFO_MODEL_STATUS), KX_STATUS_BASIC_OPTIMAL);
  EXPECT_EQ(geti(KX_IINFO_SIM_ITER), 12);
  EXPECT_EQ(geti(KX_IINFO_BAR_ITER), INT_MIN);
  EXPECT_EQ(getd(KX_DINFO_BAR_ITER), 3e9);
  EXPECT_EQ(geti(KX_IINFO_ELAPSED_TIME), 4);
  EXPECT_EQ(geti(KX_IINFO_MSW_PASS), 2);
  EXPECT_EQ(getd(KX_DINFO_MSW_POBJ), -3.0);
  EXPECT_EQ(geti(KX_IINFO_REFACTOR_OK), 5);
  EXPECT_EQ(geti(KX_IINFO_REFACTOR_TOTAL), 9);
  EXPECT_EQ(geti(KX_IINFO_NLP_LAST_STATUS), KX_STATUS_UNKNOWN);

  // Interior-point items: nothing recorded yet, so the defaults with 2009.
  EXPECT_EQ(getd(KX_DINFO_IPM_POBJ, &code), 1e30);
  EXPECT_EQ(code, KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(getd(KX_DINFO_IPM_DOBJ, &code), -1e30);
  EXPECT_EQ(code, KXERR_INFORMATION_NOT_AVAILABLE);
  // An interior-point status: the linear road reads the second group for the primal
  // objective and the first for the others.
  s->nIpmStatus = KX_STATUS_OPTIMAL;
  EXPECT_EQ(geti(KX_IINFO_IPM_STATUS), KX_STATUS_OPTIMAL);
  EXPECT_EQ(getd(KX_DINFO_IPM_POBJ), 8.5);
  EXPECT_EQ(getd(KX_DINFO_IPM_DOBJ), 7.25);
  EXPECT_EQ(getd(KX_DINFO_IPM_PINFEAS), 1e-9);
  // KX_IPARAM_SOLVER_IPMSOL switches to the quadratic road: the other groups.
  ASSERT_EQ(KXsetModelIntParameter(model, KX_IPARAM_SOLVER_IPMSOL, 1), 0);
  EXPECT_EQ(geti(KX_IINFO_IPM_STATUS), KX_STATUS_BASIC_OPTIMAL);
  EXPECT_EQ(getd(KX_DINFO_IPM_POBJ), 7.5);
  EXPECT_EQ(getd(KX_DINFO_IPM_DOBJ), 8.25);
  EXPECT_EQ(getd(KX_DINFO_IPM_DINFEAS), 4e-9);

  // The concurrent-optimizer item: positive returned, negative 0, zero unavailable.
  s->nConcurrentWinner = 3;
  EXPECT_EQ(geti(KX_IINFO_CONCURRENT_OPTIMIZER), 3);
  s->nConcurrentWinner = -1;
  EXPECT_EQ(geti(KX_IINFO_CONCURRENT_OPTIMIZER, &code), 0);
  EXPECT_EQ(code, 0);
  s->nConcurrentWinner = 0;
  EXPECT_EQ(geti(KX_IINFO_CONCURRENT_OPTIMIZER, &code), 0x5A5A5A5A);
  EXPECT_EQ(code, KXERR_INFORMATION_NOT_AVAILABLE);

  // The reduced sizes come from the LP record without a MIP record.
  s->nRdCons = 1;
  s->nRdVars = 2;
  EXPECT_EQ(geti(KX_IINFO_NUM_RDCONS), 1);
  EXPECT_EQ(geti(KX_IINFO_NUM_RDVARS), 2);
  EXPECT_EQ(geti(KX_IINFO_NUM_RDINT), 0);
  model->nCbLocation = -1;
  EXPECT_EQ(geti(KX_IINFO_NUM_RDCONS, &code), 0x5A5A5A5A);
  EXPECT_EQ(code, KXERR_INFORMATION_NOT_AVAILABLE);
}

TEST_F(InfoRecords, SolutionInfoSummary) {
  ASSERT_EQ(mdl_init_lp_solution(model), 0);
  LpNlpSolution *s = model->pSolution;
  int method = -7, elapsed = -7, sim = -7, bar = -7, nlp = -7, ps = -7, ds = -7, bs = -7;
  double pobj = -7, dobj = -7, pinf = -7, dinf = -7;
  // A fresh record (primal status 13, no solve): unavailable, nothing written.
  EXPECT_EQ(KXgetSolutionInfo(model, &method, &elapsed, &sim, &bar, &nlp, &ps, &ds, &bs, &pobj,
                              &dobj, &pinf, &dinf),
            KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(method, -7);
  // The method field -1 marks a solve that made no solution: the no-solve values.
  s->nMethodPlus1 = -1;
  s->tsElapsed = TimeStamp{2, 500};
  EXPECT_EQ(KXgetSolutionInfo(model, &method, &elapsed, &sim, &bar, &nlp, &ps, &ds, &bs, &pobj,
                              &dobj, &pinf, &dinf),
            0);
  EXPECT_EQ(method, -1);
  EXPECT_EQ(elapsed, 2);
  EXPECT_EQ(sim + bar + nlp, 0);
  EXPECT_EQ(ps, KX_STATUS_UNLOADED);
  EXPECT_EQ(ds, KX_STATUS_UNLOADED);
  EXPECT_EQ(bs, KX_STATUS_UNLOADED);
  EXPECT_EQ(pobj + dobj + pinf + dinf, 0.0);
  // A solve that ended with status 12 and method field 3 reports method 2.
  s->nPrimalStatus = KX_STATUS_UNKNOWN;
  s->nMethodPlus1 = 3;
  s->dSimIter = 41.7;
  s->dPobj = 3.5;
  EXPECT_EQ(KXgetSolutionInfo(model, &method, nullptr, &sim, nullptr, nullptr, &ps, nullptr,
                              nullptr, &pobj, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(method, 2);
  EXPECT_EQ(sim, 41);
  EXPECT_EQ(ps, KX_STATUS_UNKNOWN);
  EXPECT_EQ(pobj, 3.5);
}

TEST_F(InfoRecords, MipItems) {
  ASSERT_EQ(mdl_init_mip_solution(model), 0);
  MipSolution *s = model->pMipSolution;
  int code = -1;
  // Current status 12 with three incumbents found: a feasible solution.
  s->nMipStatus = KX_STATUS_UNKNOWN;
  s->nSolCount = 3;
  s->dMipObj = 105.0;
  s->dBestBound = 100.0;
  s->dPfeas = 1e-8;
  EXPECT_EQ(geti(KX_IINFO_MIP_STATUS), KX_STATUS_FEASIBLE);
  EXPECT_EQ(getd(KX_DINFO_MIP_OBJ), 105.0);
  EXPECT_DOUBLE_EQ(getd(1358), 5.0 / 105.0);
  EXPECT_EQ(getd(KX_DINFO_MIP_PFEAS), 1e-8);
  // Saturating and truncating conversions of the iteration counts.
  s->dSimIter = 3e9;
  s->dBarIter = 3e9;
  s->dNlpIter = 17.9;
  EXPECT_EQ(geti(KX_IINFO_MIP_SIM_ITER), INT_MAX);
  EXPECT_EQ(geti(KX_IINFO_MIP_BAR_ITER), INT_MIN);
  EXPECT_EQ(geti(KX_IINFO_MIP_NLP_ITER), 17);
  // Time to stop: truncated when not negative.
  s->dTimeToStop = 12.8;
  EXPECT_EQ(geti(KX_IINFO_MIP_AOPTTIMETOSTOP), 12);
  s->dTimeToStop = -0.5;
  EXPECT_EQ(geti(KX_IINFO_MIP_AOPTTIMETOSTOP), -1);
  // No solution: the objective item gives the primal bound with 2009, the gap 1e30.
  s->nSolCount = 1;
  EXPECT_EQ(getd(KX_DINFO_MIP_OBJ, &code), 1e30);
  EXPECT_EQ(code, KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(getd(KX_DINFO_MIP_INTPFEAS, &code), 1e30);
  EXPECT_EQ(code, KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(getd(1358, &code), 1e30);
  EXPECT_EQ(code, 0);
  // A saved status replaces the current one; a saved status without a solution gives
  // 2009 with nothing written.
  s->nSavedFlag = 1;
  s->nSavedStatus = KX_STATUS_OPTIMAL;
  s->dMipObjSaved = 101.0;
  s->dPfeasSaved = 2e-8;
  EXPECT_EQ(geti(KX_IINFO_MIP_STATUS), KX_STATUS_OPTIMAL);
  EXPECT_EQ(getd(KX_DINFO_MIP_OBJ), 101.0);
  EXPECT_EQ(getd(KX_DINFO_MIP_PFEAS), 2e-8);
  s->nSavedStatus = KX_STATUS_INFEASIBLE;
  EXPECT_EQ(getd(KX_DINFO_MIP_OBJ, &code), 12345.5);
  EXPECT_EQ(code, KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(getd(KX_DINFO_MIP_PFEAS, &code), 12345.5);
  EXPECT_EQ(code, KXERR_INFORMATION_NOT_AVAILABLE);
  s->nSavedFlag = 0;
  // The last branch: -1 unavailable; its objective only for optimal statuses.
  EXPECT_EQ(geti(KX_IINFO_MIP_SOLSTATUS_LAST_BRANCH, &code), 0x5A5A5A5A);
  EXPECT_EQ(code, KXERR_INFORMATION_NOT_AVAILABLE);
  s->nLastBranchStatus = KX_STATUS_LOCAL_OPTIMAL;
  s->dLastBranchObj = 9.0;
  EXPECT_EQ(getd(KX_DINFO_MIP_SOLOBJVAL_LAST_BRANCH), 9.0);
  s->nLastBranchStatus = KX_STATUS_FEASIBLE;
  EXPECT_EQ(getd(KX_DINFO_MIP_SOLOBJVAL_LAST_BRANCH, &code), 12345.5);
  EXPECT_EQ(code, KXERR_INFORMATION_NOT_AVAILABLE);
  // Time stamps: hundredths, and seconds with milliseconds.
  s->tsTotTime = TimeStamp{3, 456};
  s->tsRoot = TimeStamp{1, 250};
  EXPECT_DOUBLE_EQ(getd(KX_DINFO_MIP_TOT_TIME), 3.45);
  EXPECT_DOUBLE_EQ(getd(1359), 1.25);
}

TEST_F(InfoRecords, MipCutCountersAndStage) {
  ASSERT_EQ(mdl_init_mip_solution(model), 0);
  MipSolution *s = model->pMipSolution;
  for (int i = 0; i < 14; ++i) s->anCutCount[i] = i + 1;  // 1 .. 14, total 105
  for (int i = 0; i < 9; ++i) s->anConClassCount[i] = 10 * (i + 1);
  EXPECT_EQ(geti(KX_IINFO_MIP_NUM_TOTAL_CUTS), 105);
  EXPECT_EQ(geti(KX_IINFO_MIP_CONTRA_CUTS), 105);
  EXPECT_EQ(geti(KX_IINFO_MIP_BASIS_CUTS), 0);
  EXPECT_EQ(geti(KX_IINFO_MIP_OBJ_CUT), 1);
  EXPECT_EQ(geti(KX_IINFO_MIP_GUB_COVER_CUTS), 3);
  EXPECT_EQ(geti(KX_IINFO_MIP_FLOW_COVER_CUTS), 5);
  EXPECT_EQ(geti(KX_IINFO_MIP_CLIQUE_CUTS), 8);
  EXPECT_EQ(geti(KX_IINFO_MIP_COEF_REDC_CUTS), 8);
  EXPECT_EQ(geti(KX_IINFO_MIP_KNAPSUR_COVER_CUTS), 13);
  EXPECT_EQ(geti(KX_IINFO_MIP_CARDGUB_CUTS), 14);
  EXPECT_EQ(geti(KX_IINFO_MIP_GUB_CONS), 10);
  EXPECT_EQ(geti(KX_IINFO_MIP_CONT_CONS), 90);

  // A sub-MIP's record links to the outermost one, which holds the statistics.
  MipSolution outer;
  std::memset(&outer, 0, sizeof(outer));
  outer.anCutCount[5] = 42;
  s->pOuterMip = &outer;
  EXPECT_EQ(geti(KX_IINFO_MIP_GOMORY_CUTS), 42);
  EXPECT_EQ(geti(KX_IINFO_MIP_NUM_TOTAL_CUTS), 42);
  s->pOuterMip = nullptr;

  // The twelve cut counts of the summary: counters 2, 1, 3, ..., 12.
  int cuts[12];
  for (int &c : cuts) c = -1;
  EXPECT_EQ(KXgetCurrentMIPSolutionInfo(model, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, &cuts[0], &cuts[1], &cuts[2],
                                        &cuts[3], &cuts[4], &cuts[5], &cuts[6], &cuts[7],
                                        &cuts[8], &cuts[9], &cuts[10], &cuts[11]),
            0);
  const int expect[12] = {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(cuts[i], expect[i]) << i;

  // The stage item exists only on a branch-and-bound working model.
  int code = -1;
  EXPECT_EQ(geti(1355, &code), 0x5A5A5A5A);
  EXPECT_EQ(code, KXERR_INFORMATION_NOT_AVAILABLE);
  model->pLpOptions->nBnbMode = 1;
  EXPECT_EQ(geti(1355), 6);
  s->nCutPassCount = 1;
  EXPECT_EQ(geti(1355), 4);
  s->nCutPassCount = 3;
  EXPECT_EQ(geti(1355), 5);
  s->nKnapSubMark = 1;
  EXPECT_EQ(geti(1355), 3);
  s->nFpMark = 1;
  EXPECT_EQ(geti(1355), 1);
  s->nHeuLevel = 2;
  EXPECT_EQ(geti(1355), 2);
  model->pLpOptions->nBnbMode = 0;

  // An unloaded model has no cut counters to report.
  model->nLoadState = KX_STATUS_UNLOADED;
  EXPECT_EQ(geti(KX_IINFO_MIP_NUM_TOTAL_CUTS, &code), 0x5A5A5A5A);
  EXPECT_EQ(code, KXERR_INFORMATION_NOT_AVAILABLE);
  model->nLoadState = KX_STATUS_LOADED;
}

TEST_F(InfoRecords, GlobalItemsAndTheWorkingModelRedirection) {
  int rc = -1;
  KXmodel work = KXcreateModel(env, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(mdl_alloc_gop_solution(model), 0);
  GopSolution *g = model->pGopSolution;
  g->nGopStatus = KX_STATUS_OPTIMAL;
  g->dObj = 2.5;
  g->dSimIter = 3e9;   // saturates through the negative conversion result
  g->dBarIter = 10.0;
  g->dNlpIter = 5.0;
  g->dLpCount = 7.0;
  // A working model of the global optimiser without a result of its own answers from
  // its parent, for the global items only.
  work->pParentModel = model;
  work->pGopOptions->flg_in_gop = 1;
  double obj = 0;
  int sim = 0, sub = 0, lp = 0;
  EXPECT_EQ(KXgetInfo(work, KX_DINFO_GOP_OBJ, &obj), 0);
  EXPECT_EQ(obj, 2.5);
  EXPECT_EQ(KXgetInfo(work, KX_IINFO_GOP_SIM_ITER, &sim), 0);
  EXPECT_EQ(sim, INT_MAX);
  EXPECT_EQ(KXgetInfo(work, KX_IINFO_GOP_SUBITER, &sub), 0);
  EXPECT_EQ(sub, INT_MAX);
  EXPECT_EQ(KXgetInfo(work, KX_IINFO_GOP_LPCOUNT, &lp), 0);
  EXPECT_EQ(lp, 7);
  KXmodel parent = nullptr;
  EXPECT_EQ(KXgetInfo(work, -99999, &parent), 0);
  EXPECT_EQ(parent, model);
  // Without the working-model mark the model answers for itself.
  work->pGopOptions->flg_in_gop = 0;
  obj = 0;
  EXPECT_EQ(KXgetInfo(work, KX_DINFO_GOP_OBJ, &obj), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(obj, 1e30);
  work->pParentModel = nullptr;
  KXdeleteModel(&work);
  // The objective needs a solution status.
  int code = -1;
  g->nGopStatus = KX_STATUS_INFEASIBLE;
  EXPECT_EQ(getd(KX_DINFO_GOP_OBJ, &code), 1e30);
  EXPECT_EQ(code, KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(getd(KX_DINFO_GOP_SUBITER), 3e9 + 15.0);
}

TEST_F(InfoRecords, IisItemsFallBackToTheParent) {
  int rc = -1;
  KXmodel child = KXcreateModel(env, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(mdl_alloc_iis_record(model), 0);
  IisResult *r = model->pIisResult;
  r->nSufRows = 4;
  r->nIisRows = 2;
  r->nActiveNodes = 6;
  r->dSimIter = 99.9;
  r->tsElapsed = TimeStamp{8, 10};  // the duration of the run
  child->pParentModel = model;
  int v = -1;
  EXPECT_EQ(KXgetInfo(child, KX_IINFO_NUM_IIS_ROWS, &v), 0);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(KXgetInfo(child, KX_IINFO_IIS_SIM_ITER, &v), 0);
  EXPECT_EQ(v, 99);
  EXPECT_EQ(KXgetInfo(child, KX_IINFO_IIS_TOT_TIME, &v), 0);
  EXPECT_EQ(v, 8);
  // The active-node count only while the analysis runs.
  EXPECT_EQ(KXgetInfo(child, KX_IINFO_IIS_ACT_NODE, &v), 0);
  EXPECT_EQ(v, 0);
  r->nDone = 1;
  EXPECT_EQ(KXgetInfo(child, KX_IINFO_IIS_ACT_NODE, &v), 0);
  EXPECT_EQ(v, 6);
  // No IUS record on either model.
  v = -1;
  EXPECT_EQ(KXgetInfo(child, KX_IINFO_NUM_IUS_COLS, &v), KXERR_INFORMATION_NOT_AVAILABLE);
  EXPECT_EQ(v, -1);
  child->pParentModel = nullptr;
  KXdeleteModel(&child);
}

TEST_F(InfoRecords, ModelClassAndInstructionCounts) {
  int v = -1;
  // Integer columns make a linear model class 15.
  char *types = nullptr;
  ASSERT_EQ(mem_calloc_chars(&types, 2, MEM_HERE), 0);
  types[0] = 'I';
  types[1] = 'C';
  mem_free(&model->pachVarTypes);
  model->pachVarTypes = types;
  model->pModelStats->nStatsValid = 0;
  EXPECT_EQ(KXgetInfo(model, KX_IINFO_MODEL_TYPE, &v), 0);
  EXPECT_EQ(v, 15);
  model->nGopInfoCache = 19;
  EXPECT_EQ(KXgetInfo(model, KX_IINFO_MODEL_TYPE_GOP, &v), 0);
  EXPECT_EQ(v, 19);
  // Analysed instruction-list figures.
  model->nInstructAnalysed = 1;
  model->dInstMinCoef = 0.25;
  model->nInstMaxCoefCon = 3;
  double d = 0;
  EXPECT_EQ(KXgetInfo(model, KX_DINFO_INST_VAL_MIN_COEF, &d), 0);
  EXPECT_EQ(d, 0.25);
  EXPECT_EQ(KXgetInfo(model, KX_IINFO_INST_CONNDX_MAX_COEF, &v), 0);
  EXPECT_EQ(v, 3);
  // The evaluation counts need the instruction list itself.
  EXPECT_EQ(KXgetInfo(model, KX_IINFO_NLP_CALL_FUN, &v), KXERR_INFORMATION_NOT_AVAILABLE);
  model->nInstructAnalysed = 0;
  // The last error.
  model->nLastError = 2016;
  EXPECT_EQ(KXgetInfo(model, KX_IINFO_ERR_OPTIM, &v), 0);
  EXPECT_EQ(v, 2016);
}

TEST_F(InfoRecords, ModelFileNameIsCopiedWithinItsField) {
  // A file name that fills its whole field without a terminating zero still gives a
  // terminated text of at most 255 characters.
  std::memset(model->szModelFileName, 'a', sizeof(model->szModelFileName));
  char text[256];
  std::memset(text, 'z', sizeof(text));
  EXPECT_EQ(KXgetInfo(model, KX_SINFO_MODEL_FILENAME, text), 0);
  EXPECT_EQ(std::strlen(text), sizeof(model->szModelFileName));
  std::strcpy(model->szModelFileName, "afiro.mps");
  EXPECT_EQ(KXgetInfo(model, KX_SINFO_MODEL_FILENAME, text), 0);
  EXPECT_STREQ(text, "afiro.mps");
}

}  // namespace

// The factor's counters run over its whole life, and the tree search re-solves node
// after node on one factor: each solve must add only its own factorisations, or the
// total grows with the square of the node count (and overflowed on larger searches).
TEST(InfoRefactorCounts, MipTotalsCountEachFactorisationOnce) {
  EnvModel em;
  ASSERT_EQ(KXreadMPSFile(em.model, (std::string(KAVOR_TEST_DATA) + "/p0033.mps").c_str(), 0), 0);
  int st = -1;
  ASSERT_EQ(KXsolveMIP(em.model, &st), 0);
  ASSERT_EQ(st, KX_STATUS_OPTIMAL);
  double obj = 0.0;
  ASSERT_EQ(KXgetMIPSolution(em.model, &obj, nullptr), 0);
  EXPECT_NEAR(obj, 3089.0, 1e-6);
  int refactors = -1, lps = -1;
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_REFACTOR_OK, &refactors), 0);
  ASSERT_EQ(KXgetInfo(em.model, KX_IINFO_MIP_LPCOUNT, &lps), 0);
  ASSERT_GT(lps, 10);
  EXPECT_GE(refactors, 1);
  EXPECT_LE(refactors, 20 * lps);
}
