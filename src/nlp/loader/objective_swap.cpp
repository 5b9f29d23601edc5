// The objective of an instruction-list model replaced by the constant zero for the
// analysis of infeasible models, and put back afterwards.  After each change of the
// objective's code the model's linear objective (costs and constant) and its list of
// columns with nonlinear objective terms are reloaded from the objective by the
// loader's own extraction, so that the code and the linear data agree.
#include <algorithm>
#include <new>
#include <numeric>
#include <vector>

#include "env/options/nlp_options.h"
#include "model/model.h"
#include "model/nlp_pattern.h"
#include "nlp/eval/evaluator.h"
#include "nlp/loader/loader.h"
#include "runtime/mem.h"

namespace {

// The two words that push the built-in 0.0.
constexpr int kZeroWords[2] = {EP_PUSH_NUM, -8};

bool quad_check_on(KXmodel m) { return m->pNlpOptions && m->pNlpOptions->nQuadChk != 0; }

void release_work(InstructionList *il) {
  inl_free_work(&il->objEntryCount);
  inl_free_work(&il->objVarStarts);
  inl_free_work(&il->varCursor);
  inl_free_work(&il->objPartVar);
  inl_free_work(&il->objPartMark);
  inl_free_work(&il->objPartCoef);
  inl_free_work(&il->objCosts);
  inl_free_work(&il->objConstants);
  inl_free_work(&il->quadRows);
  inl_free_work(&il->quadFirst);
  inl_free_work(&il->quadSecond);
  inl_free_work(&il->quadCoef);
  inl_free_work(&il->varNonlinear);
  inl_free_work(&il->nlpObjCols);
  il->nQuadTerms = 0;
}

int size_work(InstructionList *il, int n) {
  const int objCap = std::max(il->pObjectives->nCap, 1);
  int rc = inl_alloc_work(&il->objEntryCount, objCap);
  rc = rc ? rc : inl_alloc_work(&il->objVarStarts, n + 1);
  rc = rc ? rc : inl_alloc_work(&il->varCursor, n + 1);
  rc = rc ? rc : inl_alloc_work(&il->objPartVar, 100);
  rc = rc ? rc : inl_alloc_work(&il->objPartMark, 100);
  rc = rc ? rc : inl_alloc_work(&il->objPartCoef, 100);
  rc = rc ? rc : inl_alloc_work(&il->objCosts, std::max(n, 1));
  rc = rc ? rc : inl_alloc_work(&il->objConstants, objCap);
  rc = rc ? rc : inl_alloc_work(&il->quadRows, 100);
  rc = rc ? rc : inl_alloc_work(&il->quadFirst, 100);
  rc = rc ? rc : inl_alloc_work(&il->quadSecond, 100);
  rc = rc ? rc : inl_alloc_work(&il->quadCoef, 100);
  rc = rc ? rc : inl_alloc_work(&il->varNonlinear, n + 1);
  if (!rc && !il->evNodeNext.pData) {
    rc = ev_size_work_lists(il->pVars, &il->evNodeCoef, &il->evNodeAux, &il->evNodeVar,
                            &il->evNodeNext);
    if (!rc) il->nFreeHead = 0;
  }
  if (rc) return KXERR_NOT_ENOUGH_MEMORY;
  il->nQuadTerms = 0;
  il->nObjEntries = 0;
  il->nObjNlOcc = 0;
  return 0;
}

// Columns that occur nonlinearly in a matrix entry or in the objective.
int count_nonlinear_columns(KXmodel m) {
  int count = 0;
  for (int j = 0; j < m->nVars; ++j)
    if ((m->panNLPcols && m->panNLPcols[j] > 0) || (m->paiNLPobjPos && m->paiNLPobjPos[j] > 0))
      ++count;
  return count;
}

int reload_body(KXmodel m) {
  InstructionList *il = m->pInstructList;
  const int n = std::min(il->pVars->nCount, m->nVars);
  std::vector<int> columns(static_cast<size_t>(std::max(n, 1)));
  std::iota(columns.begin(), columns.end(), 0);
  if (size_work(il, n)) return KXERR_NOT_ENOUGH_MEMORY;

  // The extraction counts the function into the load statistics of the model; a
  // reload of one objective leaves them as the load left them.
  const int nlVars = m->nNLPVars, nlCons = m->nNLPCons, total = m->nGenNonzTotal,
            totalNl = m->nGenNonzNl;
  const double percent = m->dGenPercent;
  int rc = inl_extract_lp_part(m, 0);
  m->nNLPVars = nlVars;
  m->nNLPCons = nlCons;
  m->nGenNonzTotal = total;
  m->nGenNonzNl = totalNl;
  m->dGenPercent = percent;
  if (rc) return rc;
  const double c = -il->objConstants.pData[0];

  inl_sort_var_occurrences(n, 1, il->objEntryCount.pData, il->objVarStarts.pData,
                           il->objPartVar.pData, il->objPartMark.pData, il->objPartCoef.pData,
                           il->varCursor.pData);
  for (int e = 0; e < il->nObjEntries; ++e)
    if (il->objPartMark.pData[e]) il->objPartCoef.pData[e] = 0.0;
  for (int j = 0; j < n; ++j) {
    const int s = il->objVarStarts.pData[j];
    il->objCosts.pData[j] = il->objVarStarts.pData[j + 1] > s ? il->objPartCoef.pData[s] : 0.0;
  }
  // The data follow the code here, not the other way round.
  const int loading = m->nInstructLoading;
  m->nInstructLoading = 1;
  (void)KXmodifyObjConstant(m, c);
  if (n > 0) (void)KXmodifyObjective(m, n, columns.data(), il->objCosts.pData);
  m->nInstructLoading = loading;

  if (il->nObjNlOcc == 0 && m->nNLPobj == 0) return 0;
  if (inl_alloc_work(&il->nlpObjCols, std::max(il->nObjNlOcc, 1))) return KXERR_NOT_ENOUGH_MEMORY;
  int count = 0;
  for (int j = 0; j < n; ++j) {
    const int s = il->objVarStarts.pData[j];
    if (il->objVarStarts.pData[j + 1] - s == 1 && il->objPartMark.pData[s] &&
        count < il->nlpObjCols.nCap)
      il->nlpObjCols.pData[count++] = j;
  }
  rc = mdl_load_nlp_objective_columns(m, count, il->nlpObjCols.pData, nullptr);
  if (rc) return rc;
  m->nNLPobj = count;
  m->nNLPVars = count_nonlinear_columns(m);
  return 0;
}

// Reloads the model's linear objective and nonlinear objective columns from the
// objective's current code.
int reload(KXmodel m) {
  int rc = 0;
  try {
    rc = reload_body(m);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (rc == EV_DOMAIN_FAULT || rc == KXERR_INSTRUCTION_LIST_SYNTAX_ERROR ||
      rc == KXERR_ILLEGAL_STRING_OPERATION)
    m->pInstructList->nFailingFunc = -1;
  release_work(m->pInstructList);
  return rc;
}

bool has_objective(KXmodel m) {
  return m && m->pInstructList && m->pInstructList->pObjectives &&
         m->pInstructList->pObjectives->nFuncs > 0 && m->pInstructList->pVars;
}

}  // namespace

int inl_objective_to_lp(KXmodel model, int keep) {
  if (!has_objective(model)) return KXERR_ILLEGAL_NULL_POINTER;
  if (quad_check_on(model)) return KXERR_INTERNAL_ERROR;
  CodeBlock *obj = model->pInstructList->pObjectives;
  // The objective's code is owned once it is kept; a borrowed array is copied first.
  if (obj->nCodeBorrowed) return KXERR_INTERNAL_ERROR;
  const int s = keep ? obj->paiEnd[0] : 0;
  if (s < 0 || s > 0x7ffffff0) return KXERR_INTERNAL_ERROR;
  if (obj->nCodeCap < s + 2 || !obj->paiCode) {
    if (mem_realloc_ints(&obj->paiCode, s + 2, MEM_HERE)) return KXERR_NOT_ENOUGH_MEMORY;
    obj->nCodeCap = s + 2;
  }
  obj->paiBegin[0] = s;
  obj->paiEnd[0] = s + 2;
  obj->panLength[0] = 2;
  obj->paiCode[s] = kZeroWords[0];
  obj->paiCode[s + 1] = kZeroWords[1];
  obj->nCodeUsed = s + 2;
  return reload(model);
}

int inl_objective_to_lp_reset(KXmodel model) {
  if (!has_objective(model)) return KXERR_ILLEGAL_NULL_POINTER;
  CodeBlock *obj = model->pInstructList->pObjectives;
  const int b = obj->paiBegin[0];
  if (b < 1) return 0;
  if (quad_check_on(model)) return KXERR_INTERNAL_ERROR;
  obj->paiBegin[0] = 0;
  obj->paiEnd[0] = b;
  obj->panLength[0] = b;
  obj->nCodeUsed = b;
  return reload(model);
}
